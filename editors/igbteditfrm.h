#pragma once
// The IGBT editor, shown modally: it edits the switch `Device` in place (the
// caller keeps a copy and restores it unless the editor ends with OK); a
// device file named in ZephalonFileToLoad is read when it is shown. Head,
// thermal and comment fields, five curve-family tabs, the display options of
// the curve views.
#include <string>

#include "editors/deviceeditform.h"
#include "editors/deviceeditparts.h"

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QToolButton;

class TIGBTEditForm : public TDeviceEditFormBase {
  Q_OBJECT
 public:
  explicit TIGBTEditForm(QWidget* parent = nullptr);
  ~TIGBTEditForm() override;

  // Writes the whole device into the controls and redraws the view.
  void RefreshGUI() override;
  // Default selections of the set lists and the enabled states.
  void UpdateControlStates() override;

  // Reads a PLECS semiconductor description into the device (all or nothing).
  void ImportPLECSFile(const std::string& path) override;

  // File commands of the head tab.
  void ImportausZephalonDatei1Click();
  void ImportausQuorvelDatei1Click();
  void AktuelleDateiberschreiben1Click();
  // The coefficients of the orange curve to the clipboard.
  void ExportCoefficientsBtnClick();
  // Refills the database menu from the IGBT database folder.
  void DatabaseMenuPopup();
  // "µJ" or "mJ", as EnergyFactor.
  QString EnergyUnit() const;

  // Commands.
  void NoGridCheckboxClick();
  void InsertZeroPointCurrent();  // "0A/0mJ am Anfang eintragen (Nur aktuell)"
  void InsertZeroPointAll();      // "0A/0mJ am Anfang eintragen (Alle)"
  void CopyCoeffToGUI();

  // Upper page control (its other controls are the base's).
  QToolButton* DatabaseBtn;
  QToolButton* importlossesdatabtn;
  QToolButton* exportlossesdatabtn;

  // Lower page control: tabs 0..4 the families, 5 the formulas.
  TCurveFamilyTab* SwitchOnTab;
  TCurveFamilyTab* SwitchOnRgTab;
  TCurveFamilyTab* SwitchOffTab;
  TCurveFamilyTab* SwitchOffRgTab;
  QMenu* EoffMenu;

  // Display options.
  QSpinBox* EndvalueXAxisEdit;
  QSpinBox* ResolutionFitCurvesEdit;
  QRadioButton* ShowPointCurveCheckbox;
  QRadioButton* ShowFitCurveCheckbox;
  QSpinBox* InterpolateTemperatureEdit;
  QSpinBox* FittingCurveVoltageEdit;
  QCheckBox* ShowOnlyCurrentTemperatureCheckbox;
  QCheckBox* ShowNoPointsCheckbox;
  QCheckBox* NoGridCheckbox;

 private:
  QWidget* BuildHeadTab();
  DeviceEditHooks Hooks();
  QWidget* BuildThermalTab();
  QWidget* BuildCommentTab();
  QWidget* BuildFormulasTab();
  QWidget* BuildOptions();
  void BuildFamilyTabs();
  // Draws the curve view of `tab`.
  void PaintTab(TCurveFamilyTab* tab) override;
  void RefreshZth();
  // The base's, after every curve is checked to hold two points.
  void TakeDevice(TDevice&& device) override;
};

extern TIGBTEditForm* IGBTEditForm;
