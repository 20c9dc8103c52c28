#pragma once
// The IGBT editor, shown modally: it edits the switch `Device` in place (the
// caller keeps a copy and restores it unless the editor ends with OK); a
// device file named in ZephalonFileToLoad is read when it is shown. Head,
// thermal and comment fields, five curve-family tabs, the display options of
// the curve views.
#include <QDialog>
#include <string>

#include "editors/curvefamilytab.h"
#include "editors/curvefitcache.h"
#include "editors/deviceeditparts.h"
#include "engine/model.h"
#include "platform/gui/diagram/diagram.h"
#include "platform/gui/retranslatable.h"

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

class TIGBTEditForm : public QDialog, public Retranslatable, public CurveTabHost {
  Q_OBJECT
 public:
  explicit TIGBTEditForm(QWidget* parent = nullptr);
  ~TIGBTEditForm() override;
  void Retranslate() override;

  PDevice Device = nullptr;
  std::string ZephalonFileToLoad;

  // Writes the whole device into the controls and redraws the view.
  void RefreshGUI() override;
  // Default selections of the set lists and the enabled states.
  void UpdateControlStates() override;
  // Refits every curve of the device, then RefreshGUI and UpdateControlStates.
  void RecalcAndRefresh() override;
  void SortCurves() override;
  // Redraws the view of the current curve tab once the running command has
  // ended (several requests of one command give one drawing).
  void PaintGraph() override;
  // Redraws it at once.
  void PaintNow();
  bool Updating() const override { return GUIUpdate; }

  // Reads a device file into the device (all or nothing) and refreshes; a
  // file without a switch is refused with a message.
  void LoadDeviceFile(const std::string& path);
  // Reads the curve families of a loss export into the device (all or nothing).
  void ImportLossExportFile(const std::string& path);
  // Reads a PLECS semiconductor description into the device (all or nothing).
  void ImportPLECSFile(const std::string& path);

  // File commands of the head tab.
  void ImportausZephalonDatei1Click();
  void ImportausQuorvelDatei1Click();
  void ImportausPLECSDatei1Click();
  void ExportinZephalonDatei1Click();
  void AktuelleDateiberschreiben1Click();
  void ExportinPLECSDatei1Click();
  void ExportinCSVDatei1Click();
  // The coefficients of the orange curve to the clipboard.
  void ExportCoefficientsBtnClick();
  // The picture of the shown curve view.
  void ExportAsMetafileBtnClick();
  // Refills the database menu from the IGBT database folder.
  void DatabaseMenuPopup();
  // A file of the database menu: loaded, then remembered as the last loaded file.
  void DatabaseMenuItemClick(const QString& path);
  // The device file last loaded from the database menu (kept for later devices).
  std::string LastPreConfigurationFile;
  // Energies shown in µJ (true) or mJ.
  double EnergyFactor() const;
  QString EnergyUnit() const;

  // Commands.
  void OKBtnClick();
  void NoGridCheckboxClick();
  void InsertZeroPointCurrent();  // "0A/0mJ am Anfang eintragen (Nur aktuell)"
  void InsertZeroPointAll();      // "0A/0mJ am Anfang eintragen (Alle)"
  void CopyCoeffToGUI();

  // Upper page control.
  QTabWidget* UpperPages;
  QLineEdit* DeviceManufacturerEdit;
  QLineEdit* DeviceNameEdit;
  QLineEdit* DeviceBezeichnungEdit;
  QSpinBox* CurrentEdit;
  QSpinBox* VoltageEdit;
  QSpinBox* ChipCountEdit;
  QDoubleSpinBox* ChipAreaEdit;
  QLineEdit* DeviceIDEdit;
  QToolButton* DatabaseBtn;
  QToolButton* importlossesdatabtn;
  QToolButton* exportlossesdatabtn;
  QMenu* DatabaseMenu;
  QMenu* ImportMenu;
  QMenu* ExportMenu;
  QDoubleSpinBox* Rth1Edit;
  QDoubleSpinBox* Rth2Edit;
  QDoubleSpinBox* Rth3Edit;
  QTableWidget* ZthGrid;
  QPushButton* ZthAddBtn;
  QPushButton* ZthRemoveBtn;
  QPlainTextEdit* commentonlossesdatamemo;

  // Lower page control: tabs 0..4 the families, 5 the formulas.
  QTabWidget* PageControl;
  TCurveFamilyTab* ConductionTab;
  TCurveFamilyTab* SwitchOnTab;
  TCurveFamilyTab* SwitchOnRgTab;
  TCurveFamilyTab* SwitchOffTab;
  TCurveFamilyTab* SwitchOffRgTab;
  QCheckBox* UseAlternativeInterpolationMethodCheckbox;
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

  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QCheckBox* AutoRotateCheckbox;
  QCheckBox* UseMicroJoule;
  QTimer* Timer1;

  DiagramViewState ViewState;
  DiagramKit Kit;
  CurveFitCache Fits;
  // The orange curve of the view drawn last, SI units (coefficient export).
  TStuetzpunkte StuetzpunkteForCoeffExport;
  bool GUIUpdate = false;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  QWidget* BuildHeadTab();
  DeviceEditHooks Hooks();
  QWidget* BuildThermalTab();
  QWidget* BuildCommentTab();
  QWidget* BuildFormulasTab();
  QWidget* BuildOptions();
  void BuildFamilyTabs();
  TCurveFamilyTab* CurrentFamilyTab() const;
  // Draws the curve view of `tab`.
  void PaintTab(TCurveFamilyTab* tab);
  void RefreshZth();
  // Takes over a device read from a file and shows it.
  void TakeDevice(TDevice&& device);
  void TimerTick();
  bool paintPending_ = false;
  template <class F>
  void OnDevice(F&& body);
};

extern TIGBTEditForm* IGBTEditForm;
