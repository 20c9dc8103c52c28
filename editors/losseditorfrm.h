#pragma once
// The loss-fraction editor, shown modally on a working copy of a loss fraction.
// The caller sets CircuitData, Device and LossFraction, fills the controls
// under GUIUpdate, then calls ValueChanged and shows the window; every change
// of a control is written into the working copy at once.
#include <QDialog>
#include "engine/model.h"

#include "platform/gui/retranslatable.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class Tlosseditorform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tlosseditorform(QWidget* parent = nullptr);
  void Retranslate() override;

  PCircuitData CircuitData = nullptr;
  PDevice Device = nullptr;
  PLossFraction LossFraction = nullptr;
  // While set, ValueChanged does nothing (the caller is filling the controls).
  bool GUIUpdate = false;

  // Writes every control into LossFraction and evaluates its formulas with
  // the host's evaluator. A list without a selection (the preset has no
  // level or stage for the stored number) leaves that number as it is.
  void ValueChanged();
  // Enables the controls that apply to the chosen device current, then
  // ValueChanged.
  void DeviceCurrentBoxChange();

  // Item texts of the three fixed lists (German source texts).
  static const char* const kModulationItems[12];
  static const char* const kGatingItems[4];
  static const char* const kDeviceCurrentItems[7];

  QTabWidget* PageControl;
  // " Allgemeine Einstellungen "
  QLineEdit* DescriptionEdit;
  QComboBox* SemiconductorLevelBox;
  QComboBox* DCDCNumberBox;
  // " Bauteilstrom "
  QComboBox* DeviceCurrentBox;
  QDoubleSpinBox* DeviceCurrentScaleEdit;
  QDoubleSpinBox* DeviceCurrentOffsetEdit;
  QPushButton* EditOwnEquationBtn;
  QCheckBox* UseNegativeCurrentCheckbox;
  QCheckBox* ExchangeSwOnOffCurrentCheckbox;
  // " Modulationseinstellungen "
  QComboBox* modulationbox;
  QDoubleSpinBox* DutyCycleScaleEdit;
  QDoubleSpinBox* DutyCycleOffsetEdit;
  QCheckBox* UseOwnDCModulationCheckbox;
  QPushButton* EditOwnDCModulationBtn;
  // " Erweiterte Einstellungen "
  QCheckBox* InvertModulationCheck;
  QCheckBox* AboveOneToZeroCheckbox;
  QCheckBox* CalcSwitchingLossesForAllDCCheckBox;
  QCheckBox* DuringNegativeHalfwaveCheckbox;
  QComboBox* gatebox;
  // " Integrationseinstellungen "
  QGroupBox* GroupBox7;
  QDoubleSpinBox* BorderLEdit;
  QDoubleSpinBox* BorderREdit;
  // Tab "Erweiterte Einstellungen"
  QCheckBox* CalcConductionLossesCheckbox;
  QDoubleSpinBox* ConductionLossScaleEdit;
  QCheckBox* CalcSwitchingOnLossesCheckbox;
  QCheckBox* CalcSwitchingOffLossesCheckbox;
  QCheckBox* CalcSwitchingRecLossesCheckbox;
  QLineEdit* SwitchingVoltageEdit;
  QLineEdit* SwitchingFrequencyEdit;
  QLineEdit* CurrentRippleEdit;
  QDoubleSpinBox* SwitchingOnLossScaleEdit;
  QDoubleSpinBox* SwitchingOffLossScaleEdit;
  QDoubleSpinBox* SwitchingRecLossScaleEdit;
  QCheckBox *rth1checkbox, *rth2checkbox, *rth3checkbox, *zthcheckbox;
  QCheckBox *scalerth1checkbox, *scalerth2checkbox, *scalerth3checkbox, *scalezthcheckbox;
  // Bottom bar
  QLabel* LevelLbl;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  // Each opening shows the first tab and enables the controls for the
  // device current.
  void showEvent(QShowEvent* event) override;

 private:
  void BuildFirstTab(QWidget* page);
  void BuildSecondTab(QWidget* page);
  void FillFixedLists();
  void EditChanged();
  double BorderL_ = 0, BorderR_ = 1;
};

extern Tlosseditorform* losseditorform;
