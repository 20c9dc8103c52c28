#pragma once
// The graphic view of the devices.
#include <QWidget>

#include "platform/gui/retranslatable.h"

class Tgraphicviewform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tgraphicviewform(QWidget* parent = nullptr);
  void Retranslate() override;
};

extern Tgraphicviewform* graphicviewform;
