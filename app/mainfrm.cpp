/*
 * Builds the main window and takes it from start-up to closing. The constructor sets the host and
 * language, shows the splash, creates the ribbon, panels and status bar, and leaves an engine
 * state with one default preset. The first show then loads the settings, opens a file named on the
 * command line and fills the controls; until it ends, firstStart_ holds back automatic
 * calculations. Closing asks about saving, stores the settings and emits Closed. Long runs are
 * counted, and the ribbon and client area stay disabled until the count returns to zero.
 */
#include "app/floatedit.h"
#include "app/mainfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QLayout>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/buildinfo.h"
#include "app/devicetreepanel.h"
#include "app/errorreportfrm.h"
#include "app/fileaction.h"
#include "app/globalsettingsgroup.h"
#include "app/mainfrm_remote.h"
#include "app/mainhost.h"
#include "app/presetpanel.h"
#include "app/progress2frm.h"
#include "app/progressfrm.h"
#include "app/remote_server.h"
#include "app/splashscreenfrm.h"
#include "editors/diodeeditfrm.h"
#include "editors/igbteditfrm.h"
#include "engine/plugins.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/formula/parser.h"
#include "platform/gui/command.h"
#include "platform/gui/images.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/gui/ribbon/ribbon.h"
#include "platform/gui/ribbon/statusbar.h"
#include "platform/gui/taskbar.h"
#include "platform/numeric.h"
#include "views/benchmarkfrm.h"
#include "views/operationareafrm.h"
#include "views/plotterfrm.h"

Tmainform* mainform = nullptr;

namespace {

const char* const kFontFiles[] = {"lmroman12-regular.otf", "lmroman17-regular.otf"};

}  // namespace

QString Tmainform::ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString Tmainform::LocaleFolder() { return QDir(ProgramFolder()).filePath(QStringLiteral("locale")); }

// The order matters: the global pointer and the host are set before panels and engine calls that
// may use them, and the ribbon buttons must exist before ConnectPanelCommands connects them. The
// window registers itself for language switches as the last step.
Tmainform::Tmainform(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(arguments), mainParser_(std::make_unique<FormulaParser>()) {
  mainform = this;
  setObjectName(QStringLiteral("mainform"));
  setWindowTitle(QStringLiteral("Zephalon"));
  setWindowIcon(ZIcon("benchmark"));
  host_ = std::make_unique<TmainformHost>(*this);
  SetHost(host_.get());
  firstStart_ = true;
  {
    // The locale's first decimal-point character becomes the user's separator, for instance '.'
    // for US English and ',' for German; a locale without one gets the comma. This is separate
    // from formatSettings_, which keeps its comma.
    const QString point = QLocale().decimalPoint();
    SetUserDecimalSeparator(point.isEmpty() ? ',' : point[0].toLatin1());
  }

  RegisterFonts();
  // The language comes first, so the splash speaks it from its first text on.
  ChooseStartLanguage();

  splashscreenform = new Tsplashscreenform;
  splashscreenform->show();
  splashscreenform->raise();
  splashscreenform->Label3->setText(VersionText());
  splashscreenform->Label4->setText(LinkDateText());
  // Paints the splash although the message loop is not running yet. User input and socket activity
  // are held back, so neither is acted on while the window has no widgets.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  SetSplash(qzt("Initialisiere Anwendung..."), 0);

  Win7Taskbar = new TaskbarProgress(this);
  Win7Taskbar->SetWindow(this);
  tcpserver = new RemoteControlServer(this);
  remote_ = std::make_unique<TmainformRemote>(*this);
  // The server gets a plain pointer; remote_ keeps the ownership, so the destructor has to clear
  // the target.
  tcpserver->SetTarget(remote_.get());

  BuildRibbon();
  BuildClientArea();
  BuildStatusBar();
  ConnectCommands();
  ConnectPanelCommands();
  ApplySkinIndex(1);

  LessMessages = false;
  AntiAliasMode = 2;
  // The qualified call takes the base class's own colours and bypasses an override in
  // TmainformHost.
  ColorArray = host_->IHost::ColorArray();
  SetDatabaseFolders();

  EngineState& engine = Engine();
  // The engine state is global and outlives the window, so leftovers are cleared before the
  // default preset goes in. The preset box is cleared with it because its index doubles as the
  // index into CircuitData.
  engine.Devices.clear();
  engine.DeviceLosses.clear();
  engine.CircuitData.clear();
  host_->PresetBoxClear();
  AddNewCircuitPreset();
  engine.CalcSettings = TCalcSettings{};

  resize(992, 601);
  // Centres the window in the area left free by taskbars. With 1920 x 1040 available at the
  // origin, the centre is (959, 519); less the window's own centre (495, 300), this gives the
  // position (464, 219).
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

  // A failed command closes the progress windows it left open.
  cleanupId_ = AddCommandCleanup([this] {
    host_->CalcProgressClose();
    host_->ProcessingProgressClose();
  });

  SetSplash(qzt("Plugins laden..."), 5);
  LoadPlugins();
  RebuildDeviceTree();
  RegisterWindow(this, this);
}

// Plain pointers held elsewhere are withdrawn before their targets go. The cleanup callback uses
// host_, so it is removed first. The server is a child object that Qt deletes only after the
// members, remote_ included, are destroyed, so it is stopped and loses its target here.
Tmainform::~Tmainform() {
  RemoveCommandCleanup(cleanupId_);
  tcpserver->Stop();
  tcpserver->SetTarget(nullptr);
  RemoveFonts();
  if (splashscreenform) {
    delete splashscreenform;
    splashscreenform = nullptr;
  }
  SetHost(nullptr);
  if (mainform == this) mainform = nullptr;
}

void Tmainform::RegisterFonts() {
  const QDir fonts(QDir(ProgramFolder()).filePath(QStringLiteral("Fonts")));
  // All or nothing: if one font file is missing, none is registered, fontIds_ stays empty and
  // RemoveFonts has nothing to undo.
  for (const char* f : kFontFiles)
    if (!QFileInfo::exists(fonts.filePath(QLatin1String(f)))) return;
  for (const char* f : kFontFiles) {
    const int id = QFontDatabase::addApplicationFont(fonts.filePath(QLatin1String(f)));
    // Qt returns -1 for a font it cannot load; only valid ids are kept for removal.
    if (id >= 0) fontIds_.push_back(id);
  }
}

void Tmainform::RemoveFonts() {
  for (int id : fontIds_) QFontDatabase::removeApplicationFont(id);
  fontIds_.clear();
}

void Tmainform::SetDatabaseFolders() {
  // The database beside the program; where that cannot be written, the
  // user's data folder takes its place.
  QDir base(ProgramFolder());
  QString db = base.filePath(QStringLiteral("Database"));
  const QFileInfo info(db);
  // The folder beside the program is used if it is a writable directory, or if it does not exist
  // yet and the program folder is writable, so that it can be created below. An existing but
  // read-only Database folder therefore leads to the user's data folder.
  if (!(info.isDir() && info.isWritable()) && !(!info.exists() && QFileInfo(ProgramFolder()).isWritable())) {
    db = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
             .filePath(QStringLiteral("Zephalon/Database"));
  }
  // The closing slash is part of the path, because the subfolders are appended by plain
  // concatenation.
  DatabasePath = QDir(db).absolutePath() + QLatin1Char('/');
  IGBTDatabasePath = DatabasePath + QStringLiteral("IGBTs/");
  MOSFETDatabasePath = DatabasePath + QStringLiteral("MOSFETs/");
  DiodeDatabasePath = DatabasePath + QStringLiteral("Diodes/");
  CircuitDatabasePath = DatabasePath + QStringLiteral("Circuits/");
  ProjectDatabasePath = DatabasePath + QStringLiteral("Projects/");
  for (const QString& d : {IGBTDatabasePath, MOSFETDatabasePath, DiodeDatabasePath, CircuitDatabasePath,
                           ProjectDatabasePath})
    QDir().mkpath(d);
}

void Tmainform::BuildClientArea() {
  auto* central = new QWidget(this);
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(4, 4, 4, 2);
  Splitter1 = new QSplitter(Qt::Horizontal, central);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(5);
  DeviceTreePanel = new TDeviceTreePanel(*this, Splitter1);
  Panel5 = new QWidget(Splitter1);
  Panel5->setObjectName(QStringLiteral("Panel5"));
  auto* right = new QVBoxLayout(Panel5);
  right->setContentsMargins(0, 0, 0, 0);
  PresetPanel = new TPresetPanel(*this, Panel5);
  // PresetBox and the edits below are shortcuts to controls that the panels own; they must not be
  // deleted through these pointers.
  PresetBox = PresetPanel->PresetBox;
  right->addWidget(PresetPanel, 1);
  GlobalSettingsGroup = new TGlobalSettingsGroup(Panel5);
  IntegrationStepsEdit = GlobalSettingsGroup->IntegrationStepsEdit;
  GridFrequencyEdit = GlobalSettingsGroup->GridFrequencyEdit;
  HeatsinkTempEdit = GlobalSettingsGroup->HeatsinkTempEdit;
  UseRealModulesCheckbox = GlobalSettingsGroup->UseRealModulesCheckbox;
  right->addWidget(GlobalSettingsGroup);
  Splitter1->addWidget(DeviceTreePanel);
  Splitter1->addWidget(Panel5);
  // Only the device tree takes up extra width by stretching; ApplyPanelWidth sets the exact split
  // on each resize.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  v->addWidget(Splitter1, 1);
  setCentralWidget(central);
}

void Tmainform::BuildStatusBar() {
  dxRibbonStatusBar1 = new RibbonStatusBar(this);
  // UpdateReportButton addresses this panel by the fixed index 1, so a panel added before it would
  // break that method.
  const int panel = dxRibbonStatusBar1->AddContainerPanel(65);
  Button3 = new QToolButton(dxRibbonStatusBar1->Panel(panel));
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Button3->setIcon(ImageListIcon(img::ReportCritical));
  Button3->setAutoRaise(true);
  BindText(Button3, "Achtung!");
  dxRibbonStatusBar1->Panel(panel)->layout()->addWidget(Button3);
  dxRibbonStatusBar1->SetPanelVisible(panel, false);
  setStatusBar(dxRibbonStatusBar1);
}

void Tmainform::RegisterWindow(QWidget* window, Retranslatable* texts) { windows_.emplace_back(window, texts); }

// ------------------------------------------------------------------ splash

void Tmainform::SetSplash(const QString& NewText, int Percent) {
  // Logged before the check, so SplashLog also has the texts set after the splash has gone.
  splashLog_.emplace_back(NewText, Percent);
  if (!splashscreenform) return;
  splashscreenform->Label2->setText(NewText);
  splashscreenform->progressbar->setValue(Percent);
  if (splashscreenform->isVisible()) {
    // repaint() draws at once; update() would wait for the message loop, which is not reached
    // while start-up is still working.
    splashscreenform->Label2->repaint();
    splashscreenform->progressbar->repaint();
  }
}

// --------------------------------------------------------------- first show

void Tmainform::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored, and need no new set-up.
  if (event->spontaneous()) return;
  ApplyPanelWidth();
  FirstShow();
}

// Runs at each show that the program itself causes, but settings, benchmark grids, the
// command-line file and the splash belong to the first one only. Later shows just refresh the
// status text and the circuit controls.
void Tmainform::FirstShow() {
  const bool first = firstStart_;
  if (first) {
    RunCommand([this] { LoadSettings(); });
    ResetBenchmarkGrids();
    // Two or more arguments are ignored, in line with main(), which also hands over a file only
    // when it is the single argument.
    if (arguments_.size() == 1) {
      // An error here is shown, and the first show still completes.
      const QString path = arguments_.front();
      RunCommand([this, &path] { OpenCommandLineFile(path); });
    }
  }
  SetStatusProjectText(CurrentProjectfile);
  if (first) SetSplash(qzt("Aktualisiere Werte..."), 96);
  RunCommand([this] {
    // The first write selects a preset and fills the controls, the read takes them back and
    // derives the dependent values, and the second write shows those.
    WriteCircuitToGUI();
    ReadCircuitFromGUI();
    WriteCircuitToGUI();
    GridFrequencyEdit->ShowValue(Engine().CalcSettings.GridFrequency);
  });
  if (first) {
    SetSplash(qzt("Fertig."), 100);
    if (splashscreenform) splashscreenform->StartFadeOut();
  }
  // Cleared last, so none of the writes above starts a calculation through
  // CalculateOnChangesCheckbox.
  firstStart_ = false;
}

void Tmainform::OpenCommandLineFile(const QString& path) {
  const QString name = QLatin1Char('"') + QFileInfo(path).fileName() + QStringLiteral("\"...");
  switch (ActionByEnding(path)) {
    case FileAction::Project:
      SetSplash(qzt("Öffne Projektdatei") + ' ' + name, 93);
      OpenAndShowProject(path, true);
      break;
    case FileAction::IGBT:
      SetSplash(qzt("Öffne IGBT-Verluste") + ' ' + name, 93);
      // The path has to be in the form before the button's handler runs, because the handler
      // itself receives no file name.
      if (IGBTEditForm) IGBTEditForm->ZephalonFileToLoad = path.toStdString();
      IGBTAddBtnClick();
      break;
    case FileAction::MOSFET:
      SetSplash(qzt("Öffne MOSFET-Verluste") + ' ' + name, 93);
      break;
    case FileAction::Diode:
      SetSplash(qzt("Öffne Dioden-Verluste") + ' ' + name, 93);
      if (DiodeEditForm) DiodeEditForm->ZephalonFileToLoad = path.toStdString();
      DiodeAddBtnClick();
      break;
    case FileAction::None:
      break;
  }
}

void Tmainform::ResetBenchmarkGrids() {
  if (!benchmarkform) return;
  FillGridColumn(benchmarkform->UinGrid, 4, QStringLiteral("Uin [V]"),
                 {QStringLiteral("200"), QStringLiteral("400"), QStringLiteral("600")});
  FillGridColumn(benchmarkform->CosphiGrid, 4, QStringLiteral("cosφ"),
                 {QStringLiteral("1,00"), QStringLiteral("0,90"), QStringLiteral("0,80")});
}

// ------------------------------------------------------------------ resize

void Tmainform::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ApplyPanelWidth();
}

// Gives the right-hand panel 35.8 % of the window width and the tree the rest. At a width of 992
// the panel gets 355; with margins of 4 on both sides 984 remain, so the tree gets 984 - 355 - 5 =
// 624. In a very narrow window the tree's share stops at 0.
void Tmainform::ApplyPanelWidth() {
  const int panel = static_cast<int>(RoundHalfEven(width() * 0.358));
  // Pending layout changes are applied first, otherwise the splitter would still report its old
  // width.
  if (QLayout* l = centralWidget()->layout()) l->activate();
  int total = Splitter1->width();
  // Before the first show the splitter has no size of its own yet.
  if (!Splitter1->isVisible() || total <= panel) {
    const QMargins m = centralWidget()->layout()->contentsMargins();
    total = width() - m.left() - m.right();
  }
  Splitter1->setSizes({std::max(0, total - panel - Splitter1->handleWidth()), panel});
}

// ------------------------------------------------------------------- close

void Tmainform::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  if (LongRunActive()) {
    Prompts().ShowMessage(qzt("Die laufende Berechnung muss erst beendet sein, bevor Zephalon geschlossen werden kann."));
    event->ignore();
    return;
  }
  const int answer = MessageDlgCaptions(qzt("Soll das aktuelle Projekt vor dem Beenden gespeichert werden?"),
                                        MsgDlgType::Confirmation, mb::YesNoCancel,
                                        {qzt("&Ja"), qzt("&Nein"), qzt("&Abbrechen")});
  if (answer == mrYes) {
    if (!SaveProject()) {
      event->ignore();
      return;
    }
  } else if (answer != mrNo) {
    event->ignore();
    return;
  }
  RunCommand([this] { SaveSettings(); });
  tcpserver->Stop();
  RunCommand([] { UnloadPlugins(); });
  closed_ = true;
  event->accept();
  // main() switches off Qt's quit on the last closed window, so this signal is what ends the
  // message loop.
  emit Closed();
}

// ----------------------------------------------------------------- reports

void Tmainform::UpdateReportButton() {
  // The panel fits the button's text in the current language and font.
  dxRibbonStatusBar1->Panel(1)->setFixedWidth(std::max(65, Button3->sizeHint().width() + 6));
  dxRibbonStatusBar1->SetPanelVisible(1, !Engine().Reports.empty());
}

void Tmainform::Button3Click() {
  if (errorreportform) errorreportform->ShowReports(this);
}

// --------------------------------------------------------- panels, commands

void Tmainform::RebuildDeviceTree() { DeviceTreePanel->RebuildDeviceTree(); }

void Tmainform::UpdateSelectionControls() { DeviceTreePanel->UpdateSelectionControls(); }

void Tmainform::VSTSelectDevice(const Guid& ID) { DeviceTreePanel->VSTSelectDevice(ID); }

void Tmainform::IGBTAddBtnClick() { DeviceTreePanel->IGBTAddBtnClick(); }

void Tmainform::DiodeAddBtnClick() { DeviceTreePanel->DiodeAddBtnClick(); }

void Tmainform::AddNewCircuitPreset() { AddCircuitPreset(); }

// A visible view keeps its place and only comes to the front, restored first if minimized; a
// hidden one is centred over the main window. A null view is ignored.
void Tmainform::ShowView(QWidget* view) {
  if (!view) return;
  if (view->isVisible()) {
    if (view->isMinimized()) view->showNormal();
    view->raise();
    view->activateWindow();
    return;
  }
  view->move(geometry().center() - view->rect().center());
  view->show();
  view->raise();
}

void Tmainform::GlobalValuesEditChange() {
  TCalcSettings& s = Engine().CalcSettings;
  // What the edits hold: the stored values while unchanged.
  int steps = static_cast<int>(RoundHalfEven(IntegrationStepsEdit->Value()));
  // The engine gets an even number of steps: 101 becomes 102, while 100 stays.
  if (steps % 2 != 0) ++steps;
  s.IntegrationSteps = steps;
  s.GridFrequency = GridFrequencyEdit->Value();
  // The period is stored next to the frequency and has to change with it: 50 gives 0.02.
  s.GridPeriod = 1.0 / s.GridFrequency;
  s.HeatsinkTemperature = RoundToInt(HeatsinkTempEdit->Value());
  s.UseRealModules = UseRealModulesCheckbox->isChecked();
  if (plotterform && plotterform->isVisible()) plotterform->RepaintGraph();
  if (benchmarkform) benchmarkform->IntegrationStepsEdit->setValue(RoundToInt(IntegrationStepsEdit->Value()));
  if (!firstStart_ && CalculateOnChangesCheckbox->isChecked()) CalcCurrentSystem();
  DeviceTreePanel->RepaintTree();
}

// -------------------------------------------------------------------- busy

void Tmainform::BeginLongRun() {
  // Runs may nest; only the outermost one disables and re-enables the window.
  if (longRuns_++ == 0) ShowBusy(true);
}

void Tmainform::EndLongRun() {
  // An end without a begin is ignored, so the count never becomes negative.
  if (longRuns_ == 0) return;
  if (--longRuns_ == 0) {
    ShowBusy(false);
    // Files handed over meanwhile open once the caller has finished.
    if (!pendingFiles_.isEmpty() && !pendingScheduled_) {
      pendingScheduled_ = true;
      // The timer is tied to the window, so the call is dropped if the window is destroyed first.
      QTimer::singleShot(0, this, [this] { ProcessPendingFiles(); });
    }
  }
}

// The status bar stays enabled. Keyboard shortcuts are not covered here; ConnectPanelCommands
// checks LongRunActive for its own.
void Tmainform::ShowBusy(bool busy) {
  Toolbar->setEnabled(!busy);
  centralWidget()->setEnabled(!busy);
}
