// The main window's ribbon: tabs, groups and items, and their handlers.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>

#include "app/floatedit.h"
#include "app/globalsettingsgroup.h"
#include "app/graphicviewfrm.h"
#include "app/losstablefrm.h"
#include "app/mainfrm.h"
#include "app/remote_server.h"
#include "app/varbrowserfrm.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/images.h"
#include "platform/gui/qtext.h"
#include "platform/gui/ribbon/appmenu.h"
#include "platform/gui/ribbon/ribbon.h"
#include "platform/gui/ribbon/skin.h"
#include "app/batchruns.h"
#include "app/csvexports.h"
#include "app/presetfiles.h"
#include "views/benchmarkfrm.h"
#include "views/plotterfrm.h"

namespace {

// Ribbon commands and whether they are built: a button whose command is not
// built yet stays disabled (its shortcut too). Set the flag when the command
// lands.
struct RibbonCommand {
  // A pointer to member names the button without needing a window, so the table can be a
  // compile-time constant. It is resolved with this->* once a main window exists.
  QToolButton* Tmainform::*button;
  bool built;
};
// BuildRibbon reads the table to enable the buttons, and CommandBuilt reads it to answer for a
// single one. The order of the entries does not matter, but each button named here must have been
// created by the time BuildRibbon reaches its last loop.
constexpr RibbonCommand kRibbonCommands[] = {
    {&Tmainform::PlotterRibbonBtn, true},                // function plotter
    {&Tmainform::BenchmarkRibbonBtn, true},              // benchmark window
    {&Tmainform::OptimizeChipsBtn, true},                // chip optimiser
    {&Tmainform::OptimizeAndCalcByFrequencyBtn, true},   // parameter sweep
    {&Tmainform::BatchProcessingBtn, true},              // batch run
    {&Tmainform::ExportEtaCurveCSVBtn, true},            // CSV efficiency curve
    {&Tmainform::ExportAllPresetsBtn, true},             // preset file export
    {&Tmainform::ImportParallelChipsBtn, true},          // preset file import
    {&Tmainform::ImportCSVParameterBtn, true},           // CSV parameter batch
};

}  // namespace

// Looks the button up by its address. One that is not in the table, such as CalcPLossBtn, counts
// as built, so only commands that may be switched off need an entry.
bool Tmainform::CommandBuilt(const QToolButton* button) const {
  for (const RibbonCommand& c : kRibbonCommands)
    if (this->*c.button == button) return c.built;
  return true;
}

// Creates the widgets that ConnectCommands, LoadSettings and SaveSettings use through the members,
// so it has to run before them. Apart from the quick access buttons, nothing is connected here.
void Tmainform::BuildRibbon() {
  Toolbar = new Ribbon(this);
  Toolbar->setObjectName(QStringLiteral("Toolbar"));
  // Takes the place of the menu bar in the QMainWindow, which becomes the owner of the ribbon.
  setMenuWidget(Toolbar);

  RibbonAppMenu* menu = Toolbar->AppMenu();
  NewRibbonBtn = menu->AddCommand("Neu", ZIcon("new"), QStringLiteral("NewRibbonBtn"));
  OpenProjectRibbonBtn = menu->AddCommand("Öffnen...", ZIcon("open"), QStringLiteral("OpenProjectRibbonBtn"));
  SaveRibbonBtn = menu->AddCommand("Speichern", ZIcon("save"), QStringLiteral("SaveRibbonBtn"));
  SaveAsRibbonBtn = menu->AddCommand("Speichern unter...", ZIcon("saveas"), QStringLiteral("SaveAsRibbonBtn"));
  InfoRibbonBtn = menu->AddBottomButton("Info...", ZIcon("info"), QStringLiteral("InfoRibbonBtn"));
  ExitRibbonBtn = menu->AddBottomButton("Programm beenden", ZIcon("exit"), QStringLiteral("ExitRibbonBtn"));

  // The quick access buttons are connected on the spot because no member keeps them. They call the
  // same handlers as the menu commands, so both ways behave alike.
  connect(Toolbar->AddQuickAccess("Neu", ZIcon("new")), &QToolButton::clicked, this,
          Command([this] { NewRibbonBtnClick(); }));
  connect(Toolbar->AddQuickAccess("Öffnen...", ZIcon("open")), &QToolButton::clicked, this,
          Command([this] { OpenProjectRibbonBtnClick(); }));
  connect(Toolbar->AddQuickAccess("Speichern", ZIcon("save")), &QToolButton::clicked, this,
          Command([this] { SaveRibbonBtnClick(); }));
  connect(Toolbar->AddQuickAccess("Info...", ZIcon("info")), &QToolButton::clicked, this,
          Command([this] { InfoRibbonBtnClick(); }));

  // Start
  RibbonTab* start = Toolbar->AddTab("Start", QStringLiteral("StartTab"));
  RibbonGroup* db = start->AddGroup("Datenbank");
  ProjectMenuRibbonBtn = db->AddLargeButton("Projekte", ZIcon("projects"), QStringLiteral("ProjectMenuRibbonBtn"));
  BindTip(ProjectMenuRibbonBtn, "Projekte aus Datenbank öffnen");
  RibbonGroup* parts = start->AddGroup("Programmteile");
  VarBrowserRibbonBtn = parts->AddLargeButton("Variablen Browser", ZIcon("varbrowser"), QStringLiteral("VarBrowserRibbonBtn"));
  GraphicViewRibbonBtn = parts->AddLargeButton("Grafische Ansicht", ZIcon("graphicview"), QStringLiteral("GraphicViewRibbonBtn"));
  LossTableRibbonBtn = parts->AddLargeButton("Verlust- tabelle", ZIcon("losstable"), QStringLiteral("LossTableRibbonBtn"));
  PlotterRibbonBtn = parts->AddLargeButton("Funktions- plotter", ZIcon("plotter"), QStringLiteral("PlotterRibbonBtn"));
  BenchmarkRibbonBtn = parts->AddLargeButton("Benchmark- tool", ZIcon("benchmark"), QStringLiteral("BenchmarkRibbonBtn"));
  RibbonGroup* direct = start->AddGroup("Direkte Berechnungen");
  CalcPLossBtn = direct->AddLargeButton("System berechnen", ZIcon("calc"), QStringLiteral("CalcPLossBtn"));
  CalcEuroEtaBtn = direct->AddLargeButton("EuroEta berechnen", ZIcon("euroeta"), QStringLiteral("CalcEuroEtaBtn"));
  CalcCecEtaBtn = direct->AddLargeButton("CecEta berechnen", ZIcon("ceceta"), QStringLiteral("CalcCecEtaBtn"));
  RibbonGroup* optimize = start->AddGroup("Optimierung und Analyse");
  OptimizeChipsBtn = optimize->AddLargeButton("Parallele Chipanzahl", ZIcon("chips"), QStringLiteral("OptimizeChipsBtn"));
  OptimizeAndCalcByFrequencyBtn =
      optimize->AddLargeButton("Parameter- sweep", ZIcon("sweep"), QStringLiteral("OptimizeAndCalcByFrequencyBtn"));
  BatchProcessingBtn = optimize->AddLargeButton("Stapel- verarbeitung", ZIcon("batch"), QStringLiteral("BatchProcessingBtn"));

  // Import/Export
  RibbonTab* io = Toolbar->AddTab("Import/Export", QStringLiteral("ImportExportTab"));
  ExportEtaCurveCSVBtn = io->AddGroup("Wirkungsgradkurve")
                             ->AddLargeButton("Export in CSV-Datei", ZIcon("csvexport"), QStringLiteral("ExportEtaCurveCSVBtn"));
  ExportAllPresetsBtn = io->AddGroup("Export")->AddLargeButton("Alle Schaltungspresets", ZIcon("presetexport"),
                                                                QStringLiteral("ExportAllPresetsBtn"));
  RibbonGroup* import = io->AddGroup("Import");
  ImportParallelChipsBtn =
      import->AddLargeButton("Anzahl paralleler Halbleiter", ZIcon("chipimport"), QStringLiteral("ImportParallelChipsBtn"));
  ImportCSVParameterBtn = import->AddLargeButton("CSV-Parameterdatei", ZIcon("csvimport"), QStringLiteral("ImportCSVParameterBtn"));

  // Plugins
  RibbonTab* plugins = Toolbar->AddTab("Plugins", QStringLiteral("PluginsTab"));
  // The group gets no items here. The member keeps it reachable for adding buttons afterwards.
  PluginsRibbonGroup = plugins->AddGroup("Installierte Plugins", QStringLiteral("PluginsRibbonGroup"));

  // Einstellungen
  RibbonTab* settings = Toolbar->AddTab("Einstellungen", QStringLiteral("SettingsTab"));
  RibbonGroup* language = settings->AddGroup("Sprache");
  GermanLanguageBtn = language->AddLargeButton("Deutsch", ZIcon("flag_de"), QStringLiteral("GermanLanguageBtn"));
  EnglishLanguageBtn = language->AddLargeButton("English", ZIcon("flag_en"), QStringLiteral("EnglishLanguageBtn"));
  RibbonGroup* more = settings->AddGroup("Weitere Einstellungen");
  LessMessagesCheckbox = more->AddCheckBox("Weniger Hinweismeldungen", QStringLiteral("LessMessagesCheckbox"));
  AntialiasingCheckbox = more->AddCheckBox("Antialiasing in Graphen", QStringLiteral("AntialiasingCheckbox"));
  CalculateOnChangesCheckbox =
      more->AddCheckBox("Änderungen sofort neu berechnen", QStringLiteral("CalculateOnChangesCheckbox"));
  SkinBox = new QComboBox;
  SkinBox->addItems({QStringLiteral("Office 2007"), QStringLiteral("Office 2010"), QStringLiteral("Office 2013")});
  more->AddEdit("Aussehen", SkinBox, QStringLiteral("SkinBox"));
  MultiDeviceChangeCheckbox =
      more->AddCheckBox("Multi-Bauteil-Änderungen erlauben", QStringLiteral("MultiDeviceChangeCheckbox"));
  SetSwitchOffLossToZeroCheckbox =
      more->AddCheckBox("Setze Abschaltverluste bei 0A auf 0mJ", QStringLiteral("SetSwitchOffLossToZeroCheckbox"));
  InfoSettingsRibbonBtn = settings->AddGroup("Info")->AddLargeButton("Info...", ZIcon("info"), QStringLiteral("InfoSettingsRibbonBtn"));
  RibbonGroup* network = settings->AddGroup("Netzwerk");
  // A plain text field accepts any input, so the number is checked only when the server is
  // switched on, in TCPServerEnabledCheckboxChange.
  TCPPortEdit = new QLineEdit(QStringLiteral("22090"));
  TCPPortEdit->setMaximumWidth(70);
  network->AddEdit("TCP-Port", TCPPortEdit, QStringLiteral("TCPPortEdit"));
  TCPServerEnabledCheckbox = network->AddCheckBox("TCP-Server aktiv", QStringLiteral("TCPServerEnabledCheckbox"));
  BindTip(TCPServerEnabledCheckbox, "Aktiviert den TCP-Server, um Zephalon von externen Programmen zu steuern");

  // Design states.
  SkinBox->setCurrentIndex(1);
  LessMessagesCheckbox->setChecked(false);
  AntialiasingCheckbox->setChecked(true);
  CalculateOnChangesCheckbox->setChecked(true);
  MultiDeviceChangeCheckbox->setChecked(false);
  SetSwitchOffLossToZeroCheckbox->setChecked(true);
  TCPServerEnabledCheckbox->setChecked(false);
  Toolbar->SetCurrentTab(0);
  // Must come after the last button is created, since it dereferences the member of each table
  // entry.
  for (const RibbonCommand& c : kRibbonCommands) (this->*c.button)->setEnabled(c.built);
}

// Expects the ribbon from BuildRibbon and also the edits and Button3, which are created elsewhere.
// The commands take no arguments: a handler for a toggled or changed signal reads the new state
// from the widget itself.
void Tmainform::ConnectCommands() {
  RibbonAppMenu* menu = Toolbar->AppMenu();
  connect(NewRibbonBtn, &QToolButton::clicked, this, Command([this] { NewRibbonBtnClick(); }));
  connect(OpenProjectRibbonBtn, &QToolButton::clicked, this, Command([this] { OpenProjectRibbonBtnClick(); }));
  connect(SaveRibbonBtn, &QToolButton::clicked, this, Command([this] { SaveRibbonBtnClick(); }));
  connect(SaveAsRibbonBtn, &QToolButton::clicked, this, Command([this] { SaveAsRibbonBtnClick(); }));
  connect(InfoRibbonBtn, &QToolButton::clicked, this, Command([this] { InfoRibbonBtnClick(); }));
  connect(InfoSettingsRibbonBtn, &QToolButton::clicked, this, Command([this] { InfoRibbonBtnClick(); }));
  connect(ExitRibbonBtn, &QToolButton::clicked, this, Command([this] { ExitRibbonBtnClick(); }));
  // The signal brings the index of the clicked entry, which the command needs, so the lambda takes
  // it and passes it on through RunCommand.
  connect(menu, &RibbonAppMenu::RecentClicked, this,
          [this](int i) { RunCommand([this, i] { AppMenuExtraPaneItemClick(i); }); });

  // Keys stay without effect while a long run keeps the window disabled.
  auto shortcut = [this](QKeySequence key, auto fn) {
    connect(new QShortcut(key, this), &QShortcut::activated, this, [this, fn] {
      if (!LongRunActive()) fn();
    });
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), Command([this] { NewRibbonBtnClick(); }));
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), Command([this] { OpenProjectRibbonBtnClick(); }));
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), Command([this] { SaveRibbonBtnClick(); }));
  shortcut(QKeySequence(Qt::Key_F1), Command([this] { InfoRibbonBtnClick(); }));

  // The form pointers in this and the next four commands are read at the click, not now, so the
  // forms may be created after the connections are made.
  connect(VarBrowserRibbonBtn, &QToolButton::clicked, this, Command([this] { ShowView(varbrowserform); }));
  connect(GraphicViewRibbonBtn, &QToolButton::clicked, this, Command([this] { ShowView(graphicviewform); }));
  connect(LossTableRibbonBtn, &QToolButton::clicked, this, Command([this] { ShowView(losstableform); }));
  connect(PlotterRibbonBtn, &QToolButton::clicked, this, Command([this] { ShowView(plotterform); }));
  connect(BenchmarkRibbonBtn, &QToolButton::clicked, this, Command([this] { ShowView(benchmarkform); }));
  connect(OptimizeChipsBtn, &QToolButton::clicked, this, Command([this] { BatchRuns::OptimizeChipareaBtnClick(*this); }));
  connect(OptimizeAndCalcByFrequencyBtn, &QToolButton::clicked, this,
          Command([this] { BatchRuns::OptimizeAndCalcByFrequencyBtnClick(*this); }));
  connect(BatchProcessingBtn, &QToolButton::clicked, this,
          Command([this] { BatchRuns::BatchProcessingBtnClick(*this); }));
  connect(ExportEtaCurveCSVBtn, &QToolButton::clicked, this,
          Command([this] { CsvExports::ExportExcelRibbonBtnClick(*this); }));
  connect(ImportCSVParameterBtn, &QToolButton::clicked, this,
          Command([this] { CsvExports::ImportParameterVectorRibbonBtnClick(*this); }));
  connect(ExportAllPresetsBtn, &QToolButton::clicked, this,
          Command([this] { PresetFiles::ExportAllDevicePresets(*this); }));
  connect(ImportParallelChipsBtn, &QToolButton::clicked, this,
          Command([this] { PresetFiles::ImportAllDevicePresets(*this); }));

  connect(GermanLanguageBtn, &QToolButton::clicked, this, Command([this] { ApplyLanguage(QStringLiteral("de")); }));
  connect(EnglishLanguageBtn, &QToolButton::clicked, this, Command([this] { ApplyLanguage(QStringLiteral("en")); }));
  // The signal comes only when the state really changes. Code that needs LessMessages to match the
  // checkbox regardless, as LoadSettings does, has to assign it as well.
  connect(LessMessagesCheckbox, &QCheckBox::toggled, this,
          Command([this] { LessMessages = LessMessagesCheckbox->isChecked(); }));
  connect(AntialiasingCheckbox, &QCheckBox::toggled, this, Command([this] {
            // The mode is 2 with antialiasing and 1 without it. The update asks an existing
            // plotter to repaint, so that its graph follows the new mode at once; without a
            // plotter form only the mode changes.
            AntiAliasMode = AntialiasingCheckbox->isChecked() ? 2 : 1;
            if (plotterform) plotterform->PaintBox1->update();
          }));
  connect(SetSwitchOffLossToZeroCheckbox, &QCheckBox::toggled, this, Command([this] {
            // Stores the choice in the engine's calculation settings, and does not start a
            // calculation itself.
            Engine().CalcSettings.SetSwitchOffLossToZeroOnZeroCurrent = SetSwitchOffLossToZeroCheckbox->isChecked();
          }));
  connect(SkinBox, &QComboBox::currentIndexChanged, this, Command([this] { ApplySkinIndex(SkinBox->currentIndex()); }));
  connect(TCPServerEnabledCheckbox, &QCheckBox::toggled, this, Command([this] { TCPServerEnabledCheckboxChange(); }));

  // One command serves three edits and the checkbox, so a change in any of them goes through
  // GlobalValuesEditChange. TmainformRemote::SetGridFrequency counts on this connection: it calls
  // the handler itself only if the edit sent no valueChanged.
  auto global = Command([this] { GlobalValuesEditChange(); });
  for (TFloatEdit* e : {IntegrationStepsEdit, GridFrequencyEdit, HeatsinkTempEdit})
    connect(e, &QDoubleSpinBox::valueChanged, this, global);
  connect(UseRealModulesCheckbox, &QCheckBox::toggled, this, global);

  connect(Button3, &QToolButton::clicked, this, Command([this] { Button3Click(); }));
}

void Tmainform::ApplySkinIndex(int index) {
  // The skin also supplies the splitter colour, which is kept in a member. QColor::name() turns it
  // into the form a style sheet takes, so red 191, green 219, blue 255 becomes "#bfdbff".
  splitterColor_ = ApplySkin(*Toolbar, index);
  Splitter1->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(splitterColor_.name()));
}

// Brings the server in line with the checkbox. It runs on a toggle and is also called directly by
// LoadSettings. Failures are reported by exception, and the checkbox is corrected before each
// throw so that it does not claim a server that is not running.
void Tmainform::TCPServerEnabledCheckboxChange() {
  if (!TCPServerEnabledCheckbox->isChecked()) {
    tcpserver->Stop();
    return;
  }
  const QString text = TCPPortEdit->text();
  const auto port = ParseInt(text.toStdString());
  // Accepts 1 to 65535, both included. Text without a number, 0 and 65536 are refused. The cast to
  // quint16 further down depends on this test, as 65536 would turn into 0 there.
  if (!port || *port < 1 || *port > 65535) {
    // Without the blocker, setChecked would send toggled and enter this method again, stopping the
    // server if the box was cleared. The blocker ends with its scope, also when the exception
    // leaves it.
    QSignalBlocker block(TCPServerEnabledCheckbox);
    // Shows what the server is really doing: the box stays ticked if it is still listening from an
    // earlier start, and is cleared otherwise.
    TCPServerEnabledCheckbox->setChecked(tcpserver->IsListening());
    // The message quotes the text as typed, so for the input abc it starts with "abc" in quotation
    // marks.
    throw ConversionError(("\"" + text + "\" ").toStdString() + zt("ist keine gültige Portnummer."));
  }
  // Start can fail with a valid number too, for instance when another program holds the port. The
  // box is then cleared and the server's own error text is added to the message.
  if (!tcpserver->Start(static_cast<quint16>(*port))) {
    QSignalBlocker block(TCPServerEnabledCheckbox);
    TCPServerEnabledCheckbox->setChecked(false);
    throw ZephalonError(zt("Der TCP-Server konnte nicht gestartet werden: ") + tcpserver->ErrorString().toStdString());
  }
}
