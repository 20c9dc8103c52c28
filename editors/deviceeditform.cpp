/*
 * Carries the behaviour common to the device editors: edits change the device inside a command,
 * and the controls are then filled from it again. Files are read into a copy that replaces the
 * device's contents only once the reading has succeeded. Repaint requests set a flag and end in
 * one deferred drawing of the current curve tab. The derived form supplies the pages, the drawing
 * of a tab and the device itself.
 */
#include "editors/deviceeditform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

#include "editors/deviceeditparts.h"
#include "datafiles/xmlvalues.h"
#include "editors/curvefamilies.h"
#include "engine/devices.h"
#include "platform/gui/qtext.h"

TDeviceEditFormBase::TDeviceEditFormBase(const DeviceEditKind& kind, QWidget* parent)
    : QDialog(parent), kind_(kind) {}

TDeviceEditFormBase::~TDeviceEditFormBase() = default;

void TDeviceEditFormBase::BuildBottomBar(QBoxLayout* outer) {
  const EditorBottomBar bottom = BuildEditorBottomBar(
      this, outer,
      [this] {
        // While the form fills its controls a toggle must not start another refresh from within
        // the first.
        if (GUIUpdate || !Device) return;
        RunCommand([this] {
          RefreshGUI();
          UpdateControlStates();
        });
      },
      [this] { OKBtnClick(); });
  AutoRotateCheckbox = bottom.AutoRotateCheckbox;
  UseMicroJoule = bottom.UseMicroJoule;
  OKBtn = bottom.OKBtn;
  CancelBtn = bottom.CancelBtn;

  Timer1 = new QTimer(this);
  // 50 ms gives at most 20 rotation steps a second. The timer runs from showEvent to hideEvent.
  Timer1->setInterval(50);
  connect(Timer1, &QTimer::timeout, this, [this] { TimerTick(); });

  NoDefaultButtons(this);
}

void TDeviceEditFormBase::Retranslate() {
  RetranslateBound(this);
  if (Device) RefreshGUI();
}

// Factor from joules to the shown unit: 0.002 J becomes 2 (mJ) or 2000 (µJ).
double TDeviceEditFormBase::EnergyFactor() const { return UseMicroJoule->isChecked() ? 1e6 : 1e3; }

void TDeviceEditFormBase::BuildConductionTab(CurveFamilySpec conduction) {
  conduction.fields = {{"ConductionGateVoltageEdit", zt_noop("U_Gate:"), "V",
                        zt_noop("Gate-Emitter-Spannung für diesen Datensatz"), 1, 0.1}};
  ConductionTab = new TCurveFamilyTab(
      conduction,
      std::make_unique<SingleCurveFamily<TConductionLosses>>(
          Device, &TDevice::ConductionLosses, &TConductionLosses::Currents, &TConductionLosses::VoltageDrops,
          std::vector<CurveField<TConductionLosses>>{DoubleCurveField(&TConductionLosses::GateVoltage)}),
      *this, ViewState, PageControl);
  UseAlternativeInterpolationMethodCheckbox = new QCheckBox(ConductionTab);
  UseAlternativeInterpolationMethodCheckbox->setObjectName(QStringLiteral("UseAlternativeInterpolationMethodCheckbox"));
  BindText(UseAlternativeInterpolationMethodCheckbox, "Nutze polynomische Interpolation");
  ConductionTab->AddPanelWidget(UseAlternativeInterpolationMethodCheckbox);
  connect(UseAlternativeInterpolationMethodCheckbox, &QCheckBox::toggled, this, [this](bool on) {
    OnDevice([&](TDevice& d) {
      // The refit belongs to the same command, so the curves match the stored method when the view
      // is drawn again.
      d.ConductionLossTrendlineMethod = on ? 1 : 0;
      RecalcAndRefresh();
    });
  });
}

TCurveFamilyTab* TDeviceEditFormBase::CurrentFamilyTab() const {
  // Gives nullptr on a page that is no curve tab, such as the formulas; PaintNow then draws
  // nothing.
  return qobject_cast<TCurveFamilyTab*>(PageControl->currentWidget());
}

void TDeviceEditFormBase::PaintGraph() {
  // The first request queues a zero timer and later ones return here until PaintNow has run, so
  // three requests in one command give one drawing.
  if (paintPending_) return;
  paintPending_ = true;
  QTimer::singleShot(0, this, [this] { PaintNow(); });
}

void TDeviceEditFormBase::PaintNow() {
  // Cleared before the drawing, so a request made meanwhile queues a new one instead of being
  // lost.
  paintPending_ = false;
  if (TCurveFamilyTab* tab = CurrentFamilyTab()) PaintTab(tab);
}

// Assigns into the existing object and keeps the pointer, so whoever holds the pointer sees the
// new contents.
void TDeviceEditFormBase::TakeDevice(TDevice&& device) {
  *Device = std::move(device);
  RefreshGUI();
  UpdateControlStates();
}

void TDeviceEditFormBase::LoadDeviceFile(const std::string& path) {
  if (!Device) return;
  // The device's comment is replaced by the file's (none when it has none).
  TDevice scratch = *Device;
  scratch.CommentOnLossesData.clear();
  // Both refusals throw before TakeDevice is reached, when only the copy has been changed.
  if (!ReadDeviceFile(path, scratch, kind_.file)) throw DataFileError(Subst(zt(kind_.noDataText), {path}));
  if (scratch.DeviceType != kind_.deviceType) throw DataFileError(Subst(zt(kind_.wrongTypeText), {path}));
  TakeDevice(std::move(scratch));
}

void TDeviceEditFormBase::ImportLossExportFile(const std::string& path) {
  if (!Device) return;
  TDevice scratch = *Device;
  ImportLossExport(path, scratch, kind_.file);
  TakeDevice(std::move(scratch));
}

void TDeviceEditFormBase::ImportausPLECSDatei1Click() {
  const QString path = AskPlecsFile();
  if (!path.isEmpty()) ImportPLECSFile(path.toStdString());
}

void TDeviceEditFormBase::ExportinZephalonDatei1Click() {
  if (Device) ExportDeviceFileCommand(*Device, kind_.exchange, DeviceManufacturerEdit->text(), DeviceNameEdit->text());
}

void TDeviceEditFormBase::ExportinPLECSDatei1Click() {
  if (Device) ExportPlecsCommand(*Device);
}

void TDeviceEditFormBase::ExportinCSVDatei1Click() {
  if (Device)
    ExportCsvCommand(*Device, kind_.exchange, DeviceManufacturerEdit->text(), DeviceNameEdit->text(),
                     UseMicroJoule->isChecked());
}

void TDeviceEditFormBase::ExportAsMetafileBtnClick() { ExportViewPictureCommand(Kit); }

void TDeviceEditFormBase::DatabaseMenuItemClick(const QString& path) {
  // Remembered only once loaded, so the overwrite never writes into a file
  // that was refused (one of another device kind, say).
  LoadDeviceFile(path.toStdString());
  LastPreConfigurationFile = path.toStdString();
}

void TDeviceEditFormBase::OKBtnClick() {
  if (!Device) {
    accept();
    return;
  }
  // RunCommand's result tells whether the body ran to its end; without that the dialog stays open
  // and the user can correct the data.
  if (RunCommand([this] {
        RecalcAndRefresh();
        SortCurves();
      }))
    accept();
}

void TDeviceEditFormBase::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  UpperPages->setCurrentIndex(0);
  PageControl->setCurrentIndex(0);
  ShowDeviceEditor(ZephalonFileToLoad, [this](const std::string& path) { LoadDeviceFile(path); },
                   [this] {
                     RefreshGUI();
                     UpdateControlStates();
                   });
  // Has to follow the refresh, because QLineEdit::setText drops a selection.
  DeviceBezeichnungEdit->setFocus();
  DeviceBezeichnungEdit->selectAll();
  Timer1->start();
}

void TDeviceEditFormBase::hideEvent(QHideEvent* e) {
  Timer1->stop();
  QDialog::hideEvent(e);
}

void TDeviceEditFormBase::wheelEvent(QWheelEvent* e) {
  // Qt reports eighths of a degree, and a usual wheel notch of 15 degrees is 120, so 240 gives 2
  // steps.
  const int steps = e->angleDelta().y() / 120;
  if (NavMouseWheel(ViewState, steps)) PaintGraph();
  e->accept();
}

void TDeviceEditFormBase::TimerTick() {
  // The timer keeps ticking with the box off, so switching it on takes effect at the next tick.
  if (!AutoRotateCheckbox->isChecked()) return;
  NavAutoRotate(ViewState);
  PaintGraph();
}

void TDeviceEditFormBase::RecalcAndRefresh() {
  if (!Device) return;
  // Decided by the form's own kind; LoadDeviceFile refuses files of another device type, so the
  // two stay in step.
  if (kind_.deviceType == DeviceDiode)
    Fits.RefitDiode(*Device);
  else
    Fits.RefitSwitch(*Device);
  RefreshGUI();
  UpdateControlStates();
}

void TDeviceEditFormBase::SortCurves() {
  if (Device) SortDeviceCurves(*Device);
}
