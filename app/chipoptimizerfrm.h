/*
 * Declares a dialog whose public controls hold the inputs of the chip optimiser and whose Settings
 * method packs them into one value.
 */
#pragma once
// The chip optimiser dialog: the settings of the chip-count optimisation.
#include <QDialog>

#include "engine/chipoptimization.h"
#include "platform/gui/retranslatable.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

class Tchipoptimizerform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tchipoptimizerform(QWidget* parent = nullptr);
  void Retranslate() override;

  // The optimisation settings as the controls hold them, for PresetIndex.
  TChipOptimisationSettings Settings(int PresetIndex) const;

  QCheckBox* AllowChipPartsCheckbox;
  QDoubleSpinBox* ChipPartsFineEdit;
  QCheckBox* LinkDiodesAndSwitchesCheckbox;
  QRadioButton* CalcAllCircuits;
  QRadioButton* CalcCurrentCircuit;
  // Read by index, 0 to 2, because the entry texts change with the language.
  QComboBox* PacVerteilungCombobox;
  QDoubleSpinBox* MaxCosphiEdit;
  QDoubleSpinBox* MinCosphiEdit;
  QSpinBox* cosphiStepCountEdit;
  QSpinBox* UinStepCountEdit;
  QSpinBox* PacStepCountEdit;
  QSpinBox* MaxIterationStepsEdit;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Called by the constructor and by Retranslate, as the entries of the combo box are not bound
  // texts.
  void SetItemTexts();
};

extern Tchipoptimizerform* chipoptimizerform;
