#pragma once
// The diode editor, shown modally: it edits the diode `Device` in place (the
// caller keeps a copy and restores it unless the editor ends with OK); a
// device file named in ZephalonFileToLoad is read when it is shown. Head,
// thermal and comment pages, four curve-family tabs ("Uf(If)", "Erec(If)",
// "Erec(Rg)", "Qrr(dIfdt)") with the datasheet digitiser and the scaling by
// temperature, the display options of the curve views, and the overwrite of
// the device file last taken from the database.
#include <QDialog>
#include <string>

#include "editors/curvefamilytab.h"
#include "editors/curvefitcache.h"
#include "editors/curveimport.h"
#include "editors/deviceeditparts.h"
#include "engine/model.h"
#include "platform/gui/diagram/diagram.h"
#include "platform/gui/retranslatable.h"

class QCheckBox;
class QMenu;
class QTimer;

class TDiodeEditForm : public QDialog, public Retranslatable, public CurveTabHost {
  Q_OBJECT
 public:
  explicit TDiodeEditForm(QWidget* parent = nullptr);
  ~TDiodeEditForm() override;
  void Retranslate() override;

  PDevice Device = nullptr;
  std::string ZephalonFileToLoad;
  // The device file last loaded from the database menu in this run.
  std::string LastPreConfigurationFile;

  // Writes the whole device into the controls and redraws the view.
  void RefreshGUI() override;
  // Default selections of the set lists and the enabled states.
  void UpdateControlStates() override;
  // Refits every curve of the diode, then RefreshGUI and UpdateControlStates.
  void RecalcAndRefresh() override;
  void SortCurves() override;
  // Redraws the view of the current curve tab once the running command has ended.
  void PaintGraph() override;
  void PaintNow();
  bool Updating() const override { return GUIUpdate; }

  // Reads a diode file into the device (all or nothing) and refreshes; a
  // file without a diode is refused with a message.
  void LoadDeviceFile(const std::string& path);
  // Reads the conduction and recovery curves of a loss export (all or nothing).
  void ImportLossExportFile(const std::string& path);
  // Reads a PLECS semiconductor description into the diode (all or nothing).
  void ImportPLECSFile(const std::string& path);
  // Energies shown in µJ (true) or mJ.
  double EnergyFactor() const;

  // Commands.
  void OKBtnClick();
  void CopyCoeffToGUI();
  // "Import aus Verlustkurve..." and "...(Tj) auswerten..." of a curve tab.
  void ImportClick(TCurveFamilyTab* tab);
  void ScaleClick(TCurveFamilyTab* tab);
  // "Aktuelle Zephalon-Datei überschreiben...".
  void OverwriteDeviceFileClick();
  // Exchange commands of the head page's buttons.
  void ImportausZephalonDatei1Click();
  void ImportausQuorvelDatei1Click();
  void ImportausPLECSDatei1Click();
  void ExportinZephalonDatei1Click();
  void ExportinPLECSDatei1Click();
  void ExportinCSVDatei1Click();
  void ExportCoefficientsBtnClick();
  void ExportAsMetafileBtnClick();
  // Refills the database menu from the diode database folder.
  void DatabaseMenuPopup();
  // A file of the database menu: loaded, then remembered as the last loaded file.
  void DatabaseMenuItemClick(const QString& path);

  DeviceHeadPages Head;
  // Shorthands into Head.
  QTabWidget* UpperPages;
  QLineEdit* DeviceManufacturerEdit;
  QLineEdit* DeviceNameEdit;
  QLineEdit* DeviceBezeichnungEdit;
  QSpinBox* CurrentEdit;
  QSpinBox* VoltageEdit;
  QSpinBox* ChipCountEdit;
  QDoubleSpinBox* ChipAreaEdit;
  QLineEdit* DeviceIDEdit;
  QDoubleSpinBox* Rth1Edit;
  QDoubleSpinBox* Rth2Edit;
  QDoubleSpinBox* Rth3Edit;
  QTableWidget* ZthGrid;
  QPushButton* ZthAddBtn;
  QPushButton* ZthRemoveBtn;
  QPlainTextEdit* commentonlossesdatamemo;
  QPushButton* DatabaseBtn;
  QPushButton* importlossesdatabtn;
  QPushButton* exportlossesdatabtn;
  QMenu* DatabaseMenu;
  QMenu* ImportMenu;
  QMenu* ExportMenu;
  QAction* OverwriteDeviceFileItem;

  // Lower page control: tabs 0..3 the families, 4 the formulas.
  QTabWidget* PageControl;
  TCurveFamilyTab* ConductionTab;
  TCurveFamilyTab* SwitchRecTab;
  TCurveFamilyTab* SwitchRecRgTab;
  TCurveFamilyTab* QrrTab;
  QCheckBox* UseAlternativeInterpolationMethodCheckbox;

  CurveViewOptions Options;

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
  void BuildFamilyTabs();
  TCurveFamilyTab* CurrentFamilyTab() const;
  // The curve the tab has selected, for the digitisers.
  CurveTarget Target(const TCurveFamilyTab* tab) const;
  void PaintTab(TCurveFamilyTab* tab);
  void TimerTick();
  // Takes over a device read from a file and shows it.
  void TakeDevice(TDevice&& device);
  template <class F>
  void OnDevice(F&& body);
  bool paintPending_ = false;
};

extern TDiodeEditForm* DiodeEditForm;
