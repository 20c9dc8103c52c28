#pragma once
// The variable browser: the formula variables of the current preset.
#include <QWidget>

#include "platform/gui/retranslatable.h"

class Tvarbrowserform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tvarbrowserform(QWidget* parent = nullptr);
  void Retranslate() override;
};

extern Tvarbrowserform* varbrowserform;
