#pragma once
// What the diode and the IGBT editor share: the edited device, the file to
// read when shown, the head, curve-tab and bottom-bar controls, the curve
// view's state with its timer, and the handlers that act on these alone
// (show, hide, wheel, auto-rotation, coalesced repaint, OK).
#include <QDialog>
#include <string>

#include "editors/curvefamilytab.h"
#include "editors/curvefitcache.h"
#include "datafiles/devicexml.h"
#include "editors/deviceexchange.h"
#include "engine/model.h"
#include "platform/gui/command.h"
#include "platform/gui/diagram/diagram.h"
#include "platform/gui/retranslatable.h"

class QBoxLayout;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;

// The device kind a form edits, and its texts for a refused device file
// (zt_noop texts with %1 for the path).
struct DeviceEditKind {
  DeviceFileKind file;
  ExchangeEditor exchange;
  uint8_t deviceType;
  const char* noDataText;
  const char* wrongTypeText;
};

class TDeviceEditFormBase : public QDialog, public Retranslatable, public CurveTabHost {
  Q_OBJECT
 public:
  TDeviceEditFormBase(const DeviceEditKind& kind, QWidget* parent);
  ~TDeviceEditFormBase() override;
  void Retranslate() override;
  // Refits every curve of the device (through the fit memo), then RefreshGUI
  // and UpdateControlStates.
  void RecalcAndRefresh() override;
  void SortCurves() override;

  PDevice Device = nullptr;
  std::string ZephalonFileToLoad;
  // The device file last loaded from the database menu in this run.
  std::string LastPreConfigurationFile;

  // Redraws the view of the current curve tab once the running command has
  // ended (several requests of one command give one drawing).
  void PaintGraph() override;
  // Redraws it at once.
  void PaintNow();
  bool Updating() const override { return GUIUpdate; }

  // Reads a device file into the device (all or nothing) and refreshes; a
  // file without data or with another device kind is refused with a message.
  void LoadDeviceFile(const std::string& path);
  // Reads the curve families of a loss export into the device (all or nothing).
  void ImportLossExportFile(const std::string& path);
  // Reads a PLECS semiconductor description into the device (all or nothing).
  virtual void ImportPLECSFile(const std::string& path) = 0;
  // Energies shown in µJ (true) or mJ.
  double EnergyFactor() const;

  // Refits and sorts the curves, then closes with OK (the dialog stays open
  // when that fails).
  void OKBtnClick();
  // Exchange commands of the head page's buttons.
  void ImportausPLECSDatei1Click();
  void ExportinZephalonDatei1Click();
  void ExportinPLECSDatei1Click();
  void ExportinCSVDatei1Click();
  // The picture of the shown curve view.
  void ExportAsMetafileBtnClick();
  // A file of the database menu: loaded, then remembered as the last loaded file.
  void DatabaseMenuItemClick(const QString& path);

  // Upper page control.
  QTabWidget* UpperPages = nullptr;
  QLineEdit* DeviceManufacturerEdit = nullptr;
  QLineEdit* DeviceNameEdit = nullptr;
  QLineEdit* DeviceBezeichnungEdit = nullptr;
  QSpinBox* CurrentEdit = nullptr;
  QSpinBox* VoltageEdit = nullptr;
  QSpinBox* ChipCountEdit = nullptr;
  QDoubleSpinBox* ChipAreaEdit = nullptr;
  QLineEdit* DeviceIDEdit = nullptr;
  QDoubleSpinBox* Rth1Edit = nullptr;
  QDoubleSpinBox* Rth2Edit = nullptr;
  QDoubleSpinBox* Rth3Edit = nullptr;
  QTableWidget* ZthGrid = nullptr;
  QPushButton* ZthAddBtn = nullptr;
  QPushButton* ZthRemoveBtn = nullptr;
  QPlainTextEdit* commentonlossesdatamemo = nullptr;
  QMenu* DatabaseMenu = nullptr;
  QMenu* ImportMenu = nullptr;
  QMenu* ExportMenu = nullptr;

  // Lower page control: the curve families, then the formulas.
  QTabWidget* PageControl = nullptr;
  TCurveFamilyTab* ConductionTab = nullptr;
  QCheckBox* UseAlternativeInterpolationMethodCheckbox = nullptr;

  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QCheckBox* AutoRotateCheckbox = nullptr;
  QCheckBox* UseMicroJoule = nullptr;
  QTimer* Timer1 = nullptr;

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

  // The bottom row into `outer` (a click on "µJ" refreshes the controls),
  // the auto-rotation timer, and no default button (call last in the form's
  // constructor).
  void BuildBottomBar(QBoxLayout* outer);
  TCurveFamilyTab* CurrentFamilyTab() const;
  // ConductionTab from `conduction` (its gate-voltage field added) with the
  // check box of the polynomial interpolation.
  void BuildConductionTab(CurveFamilySpec conduction);
  // Draws the curve view of `tab`.
  virtual void PaintTab(TCurveFamilyTab* tab) = 0;
  // Takes over a device read from a file and shows it.
  virtual void TakeDevice(TDevice&& device);
  // Runs a change of the device as a command; nothing while the form fills
  // its controls or has no device.
  template <class F>
  void OnDevice(F&& body) {
    if (GUIUpdate || !Device) return;
    RunCommand([&] { body(*Device); });
  }

 private:
  void TimerTick();
  const DeviceEditKind kind_;
  bool paintPending_ = false;
};
