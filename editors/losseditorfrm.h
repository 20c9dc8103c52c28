#pragma once
// The loss-fraction editor, shown modally on a working copy of a loss fraction.
#include <QDialog>
#include "engine/model.h"

#include "platform/gui/retranslatable.h"

class Tlosseditorform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tlosseditorform(QWidget* parent = nullptr);
  void Retranslate() override;

  PCircuitData CircuitData = nullptr;
  PDevice Device = nullptr;
  PLossFraction LossFraction = nullptr;
  bool GUIUpdate = false;
};

extern Tlosseditorform* losseditorform;
