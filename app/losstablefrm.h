#pragma once
// The loss table of the last calculation.
#include <QWidget>

#include "platform/gui/retranslatable.h"

class Tlosstableform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tlosstableform(QWidget* parent = nullptr);
  void Retranslate() override;
};

extern Tlosstableform* losstableform;
