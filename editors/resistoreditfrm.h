#pragma once
// The resistor editor, shown modally: it edits the resistor `Device` in place
// (name, identifier and conductor data) and previews its resistance at 25 °C
// and 100 °C. The caller keeps a copy and restores it unless the editor ends
// with OK.
#include <QDialog>

#include "engine/model.h"
#include "platform/gui/retranslatable.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class Tresistoreditform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tresistoreditform(QWidget* parent = nullptr);
  void Retranslate() override;

  PDevice Device = nullptr;

  // One material preset: resistivity (Ω·mm²/m), temperature coefficient (1/K)
  // and its reference temperature (°C); a header item has none.
  struct Material {
    const char* name;
    bool header;
    double rho, coefficient;
    int temperature;
  };
  static const Material kMaterials[19];

  // Writes the device into the controls and the preview.
  void RefreshGUI();
  // Writes the controls into the device, then RefreshGUI.
  void StoreGUIValues();
  void PresetBoxChange();
  // The resistance at 25 °C and 100 °C; false when it cannot be computed.
  bool Resistances(double& r25, double& r100) const;

  QLineEdit* DeviceNameEdit;
  QLineEdit* DeviceBezeichnungEdit;
  QDoubleSpinBox* LengthEdit;
  QDoubleSpinBox* AreaEdit;
  QComboBox* PresetBox;
  QDoubleSpinBox* RhoEdit;
  QDoubleSpinBox* CoefficientEdit;
  QSpinBox* TemperatureEdit;
  QCheckBox* UseACLossEstimationCheckbox;
  QDoubleSpinBox* PercentOfLossesEdit;
  QLabel* Label15;
  QLabel* Label16;
  // Says when the resistance turns negative between 25 °C and 100 °C.
  QLabel* NegativeLbl;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DeviceNameEditChange();
  void FillPresets();
  bool Negative() const;
  // Reports a resistance that has just turned negative in the shown range.
  void ReportNegative(bool wasNegative);
  bool UpdateGUI = false;
  bool choosingPreset_ = false;
};

extern Tresistoreditform* resistoreditform;
