#pragma once
// The resistor editor, shown modally: it edits the resistor `Device` in place.
#include <QDialog>
#include "engine/model.h"

#include "platform/gui/retranslatable.h"

class Tresistoreditform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tresistoreditform(QWidget* parent = nullptr);
  void Retranslate() override;

  PDevice Device = nullptr;
};

extern Tresistoreditform* resistoreditform;
