// Start-up: every window in its order with the splash texts, the first show
// with the command-line file, and the hand-over between two program starts.
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <future>

#include "app/errorreportfrm.h"
#include "app/mainfrm.h"
#include "app/splashscreenfrm.h"
#include "app/support/program.h"
#include "editors/igbteditfrm.h"
#include "engine/state.h"
#include "platform/gui/prompts.h"
#include "platform/gui/ribbon/appmenu.h"
#include "platform/gui/single_instance.h"
#include "views/benchmarkfrm.h"

namespace {

// Looks through the whole log for an entry where both text and percentage match exactly. A step is
// therefore found even after later ones have replaced it on the splash window.
bool Logged(const Tmainform& m, const QString& text, int percent) {
  for (const auto& [t, p] : m.SplashLog())
    if (t == text && p == percent) return true;
  return false;
}

// Path of the built program, for the test that needs a real second process. The directory is a
// macro that must be defined as a string literal, since it is joined to the name at compile time.
QString ProgramPath() { return QStringLiteral(ZEPHALON_BIN_DIR "/zephalon"); }

}  // namespace

// Checks start-up in stages. CreateProgram builds the windows and logs splash steps up to 90;
// StartProgram adds the first show, with 93 for a command-line file, 96 for the values and 100 at
// the end, after which the splash fades. Files handed over later go through HandOverFile, which
// holds them back while the program is busy. SecondStart launches the real program as a separate
// process and plays the running instance itself at InstanceSocketPath().
class StartupTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    RemoveSettings();
    // Runs before each data row too. SecondStart kills its process and also puts a plain file at
    // this path, and a leftover there would make the next listen fail.
    QLocalServer::removeServer(InstanceSocketPath());
  }

  void CreatesEveryWindowInOrderWithSplashTexts() {
    auto program = CreateProgram();
    const QStringList order = {
        "Tmainform",          "Terrorreportform",       "Tprogressform",   "Tprogress2form",  "Tselectform",
        "Taboutform",         "TIGBTEditForm",          "TMosfetEditForm", "TDiodeEditForm",  "Tresistoreditform",
        "Tlosseditorform",    "Timportform",            "Timporttemperatureform",             "Tvarbrowserform",
        "Tgraphicviewform",   "Tlosstableform",         "Tplotterform",    "Tbenchmarkform",  "Tchipoptimizerform",
        "Tparamsweepform",    "Tbatchprocessingform",   "Toperationareaform"};
    QCOMPARE(program->CreationOrder(), order);
    // Texts and windows do not pair off one to one: the two progress windows share the entry at
    // 14, and the entries at 0, 5 and 90 name none of the secondary windows.
    const std::vector<std::pair<QString, int>> splash = {
        {"Initialisiere Anwendung...", 0},
        {"Plugins laden...", 5},
        {"Starte Fehlerreport...", 10},
        {"Starte Fortschrittsanzeige...", 14},
        {"Starte Auswahlfeld...", 18},
        {"Starte Infodialog...", 22},
        {"Starte IGBT-Editor...", 26},
        {"Starte MOSFET-Editor...", 30},
        {"Starte Diodeneditor...", 34},
        {"Starte Widerstands-Editor...", 38},
        {"Starte Verlustanteil-Editor...", 42},
        {"Starte Daten-Importer...", 46},
        {"Starte Temperatur-Importer...", 50},
        {"Starte Variablenbrowser...", 54},
        {"Starte Grafische Ansicht...", 58},
        {"Starte Verlusttabelle...", 62},
        {"Starte Funktionsplotter...", 66},
        {"Starte Benchmark-Anzeige...", 70},
        {"Starte Chipoptimizer...", 74},
        {"Starte Parametersweep...", 78},
        {"Starte Batchprocessing...", 82},
        {"Starte Operation Area Display...", 84},
        {"Starte Zephalon...", 90},
    };
    // The whole log is compared, so an added, dropped or reordered step fails. A new window needs
    // its place in both lists above.
    QCOMPARE(program->main().SplashLog(), splash);
    QCOMPARE(splashscreenform->progressbar->value(), 90);
    QCOMPARE(splashscreenform->Label2->text(), QString("Starte Zephalon..."));
    QVERIFY(splashscreenform->Label3->text().startsWith("Version " ZEPHALON_VERSION));
    // Still true, because the windows are created but the main window has not been shown.
    QVERIFY(program->main().FirstStart());
    // The main window holds one new preset, selected.
    QCOMPARE(Engine().CircuitData.size(), size_t(1));
    QCOMPARE(program->main().PresetBox->currentText(), QString("Neues Schaltungspreset"));
  }

  void FirstShowCompletesAndFadesTheSplash() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    QVERIFY(!m.FirstStart());
    QVERIFY(Logged(m, "Aktualisiere Werte...", 96));
    QCOMPARE(m.SplashLog().back(), std::make_pair(QString("Fertig."), 100));
    // The first entry of each list is the grid's heading cell; the values follow in rows 1 to 3.
    const QStringList uin{"Uin [V]", "200", "400", "600"}, cosphi{"cosφ", "1,00", "0,90", "0,80"};
    for (int r = 0; r < 4; ++r) {
      QCOMPARE(GridCell(benchmarkform->UinGrid, r), uin[r]);
      QCOMPARE(GridCell(benchmarkform->CosphiGrid, r), cosphi[r]);
    }
    QCOMPARE(benchmarkform->UinGrid->rowCount(), 4);
    // The fade is driven by a timer, so the check has to keep the event loop running until the
    // splash is hidden.
    QTRY_VERIFY_WITH_TIMEOUT(!splashscreenform->isVisible(), 3000);
    QCOMPARE(splashscreenform->AlphaBlendValue(), 0);
    // The circuit panel takes 35.8 % of the window's width, also after a resize.
    for (int width : {992, 1400}) {
      m.resize(width, 650);
      // Lets the resize and the layout take effect before the width is read. Expected are 355 of
      // 992 pixels (355.136 rounded) and 501 of 1400 (501.2).
      QCoreApplication::processEvents();
      QCOMPARE(m.Panel5->width(), qRound(width * 0.358));
    }
    // A later show repeats none of the first-show steps.
    const size_t logged = m.SplashLog().size();
    m.hide();
    m.show();
    QCOMPARE(m.SplashLog().size(), logged);
  }

  void SplashFadesInSeventeenTicks() {
    Tsplashscreenform splash;
    splash.show();
    int ticks = 0;
    // The handler is called by hand and no event loop runs in between, so the count does not
    // depend on the timer's pace. The limit of 100 ends the loop if the window never hides.
    while (splash.isVisible() && ticks < 100) {
      splash.FadeOutTimerTimer();
      ++ticks;
    }
    QCOMPARE(ticks, 17);
  }

  // Each row names a file, the splash text expected at 93 (empty for none) and whether it becomes
  // the current project. Only the ending at the very end of the name counts, in either case of
  // letters. A .zpm file is announced but leaves project, recent list and presets alone.
  void CommandLineFileByEnding_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("splash");
    QTest::addColumn<bool>("opened");
    QTest::newRow("project") << "Wechselrichter.zpj" << QString::fromUtf8("Öffne Projektdatei \"Wechselrichter.zpj\"...")
                             << true;
    QTest::newRow("mosfet") << "Fet.zpm" << QString::fromUtf8("Öffne MOSFET-Verluste \"Fet.zpm\"...") << false;
    QTest::newRow("upper-case ending")
        << "Wechselrichter.ZPJ" << QString::fromUtf8("Öffne Projektdatei \"Wechselrichter.ZPJ\"...") << true;
    QTest::newRow("ending inside the name") << "Wechselrichter.zpj.bak" << QString() << false;
    QTest::newRow("other ending") << "notiz.txt" << QString() << false;
  }

  void CommandLineFileByEnding() {
    QFETCH(QString, name);
    QFETCH(QString, splash);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Every row writes a valid project with two presets, whatever the ending. A file opened by
    // mistake would therefore show up as two presets where one is expected.
    WriteProject(path, 2);
    ScriptedPrompts prompts;
    auto program = StartProgram({path});
    Tmainform& m = program->main();
    if (!splash.isEmpty()) QVERIFY(Logged(m, splash, 93));
    for (const auto& [t, p] : m.SplashLog())
      if (splash.isEmpty()) QVERIFY(p != 93);
    QCOMPARE(m.CurrentProjectfile, opened ? path : QString());
    QCOMPARE(m.AppMenu()->RecentCount(), opened ? 1 : 0);
    // Opening replaces the preset created at start-up: the two from the file remain, not three.
    QCOMPARE(Engine().CircuitData.size(), size_t(opened ? 2 : 1));
    QCOMPARE(m.PresetBox->count(), opened ? 2 : 1);
    QCOMPARE(m.PresetBox->currentIndex(), 0);
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
    QVERIFY(!m.FirstStart());
  }

  void FailedCommandLineOpenIsShownAndStartFinishes() {
    // Must exist before the start, because the failing open happens during the first show and its
    // error has to be recorded there.
    ScriptedPrompts prompts;
    auto program = StartProgram({"/nonexistent/folder/a.zpj"});
    Tmainform& m = program->main();
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    QVERIFY(!m.FirstStart());
    QCOMPARE(m.SplashLog().back(), std::make_pair(QString("Fertig."), 100));
    QTRY_VERIFY_WITH_TIMEOUT(!splashscreenform->isVisible(), 3000);
    QVERIFY(m.CurrentProjectfile.isEmpty());
  }

  void HandedOverFileWaitsForModalWindow() {
    QTemporaryDir dir;
    const QString path = dir.filePath("b.zpj");
    const QString second = dir.filePath("c.zpj");
    WriteProject(path);
    WriteProject(second);
    auto program = StartProgram();
    Tmainform& m = program->main();
    bool openedWhileModal = false;
    // The zero timer fires only once exec() below runs its event loop, so the body executes while
    // the editor is modal.
    QTimer::singleShot(0, [&] {
      m.HandOverFile(path);
      QTest::qWait(600);
      // Only noted here and checked after exec(). A failing QVERIFY inside the lambda would return
      // before reject() and leave the modal window open.
      openedWhileModal = !m.CurrentProjectfile.isEmpty();
      IGBTEditForm->reject();
    });
    IGBTEditForm->exec();
    QVERIFY(!openedWhileModal);
    // Nothing hands the file over again; the waiting one must open by itself once the modal window
    // is gone.
    QTRY_COMPARE_WITH_TIMEOUT(m.CurrentProjectfile, path, 3000);
    // During a long run the file waits as well.
    m.BeginLongRun();
    // A different file from the one already open, so that an unchanged path proves it is still
    // waiting.
    m.HandOverFile(second);
    QTest::qWait(400);
    QCOMPARE(m.CurrentProjectfile, path);
    m.EndLongRun();
    QTRY_COMPARE_WITH_TIMEOUT(m.CurrentProjectfile, second, 3000);
  }

  // The second start gives its file away and exits only if it has exactly one file and the
  // instance answers. In all other rows it must carry on as a normal program.
  void SecondStart_data() {
    QTest::addColumn<QString>("instance");  // "acks", "silent", "stale"
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("handsOver");
    // Umlauts and a space check that the path survives both the process arguments and the socket
    // unchanged.
    const QString path = QString::fromUtf8("/home/ü/Prüfung 1.zpj");
    QTest::newRow("one file, instance answers") << "acks" << QStringList{path} << true;
    QTest::newRow("two files, instance answers") << "acks" << QStringList{path, "/b.zpj"} << false;
    QTest::newRow("no file, instance answers") << "acks" << QStringList{} << false;
    QTest::newRow("one file, instance silent") << "silent" << QStringList{path} << false;
    QTest::newRow("one file, stale socket") << "stale" << QStringList{path} << false;
  }

  void SecondStart() {
    QFETCH(QString, instance);
    QFETCH(QStringList, arguments);
    QFETCH(bool, handsOver);
    InstanceReceiver receiver;
    QLocalServer silent;
    QStringList received;
    if (instance == "acks") {
      QVERIFY(receiver.Listen());
      connect(&receiver, &InstanceReceiver::FileReceived, this, [&](const QString& p) { received << p; });
    } else if (instance == "silent") {
      // The connection succeeds, but nobody reads or answers, so the second start has to give up
      // waiting by itself.
      QVERIFY(silent.listen(InstanceSocketPath()));
    } else {
      // A plain file at the socket's path with nobody listening behind it.
      QFile stale(InstanceSocketPath());
      QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    QProcess second;
    second.start(ProgramPath(), arguments);
    QVERIFY(second.waitForStarted(5000));
    if (handsOver) {
      // Polling keeps this process's event loop running, so the receiver here can answer while the
      // second start waits for it.
      QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
      QCOMPARE(second.exitCode(), 0);
      QTRY_COMPARE_WITH_TIMEOUT(received, arguments, 3000);
      return;
    }
    // A normal start: the program keeps running (past the hand-over's wait).
    QTest::qWait(instance == "silent" ? 4500 : 1500);
    QCOMPARE(second.state(), QProcess::Running);
    QVERIFY(received.isEmpty());
    if (instance == "stale") {
      // It took the socket over and now receives files itself.
      auto sent = std::async(std::launch::async, [] { return HandOverToRunningInstance("/x.txt", 5000); });
      QVERIFY(sent.get());
    }
    // A normally started program does not end by itself. Waiting afterwards makes sure it is gone
    // before the QProcess object is destroyed.
    second.kill();
    second.waitForFinished(5000);
  }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
