// Project commands: save and open through the data files, a failed open, "Neu",
// files dropped on the window, recent documents and the project menu.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "app/projectmenu.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "app/support/projects.h"
#include "editors/diodeeditfrm.h"
#include "editors/igbteditfrm.h"
#include "engine/state.h"
#include "platform/gui/prompts.h"
#include "platform/gui/ribbon/appmenu.h"
#include "platform/gui/ribbon/statusbar.h"
#include "views/benchmarkfrm.h"

namespace {

// An unreadable file and an empty one both give an empty array, so the caller can't tell them
// apart.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing folders first, so a caller can build a whole tree from file paths alone. A
// failed open marks the test as failed but returns only from this helper; the caller goes on.
void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QStringList Items(Tmainform& m) {
  QStringList s;
  for (int i = 0; i < m.PresetBox->count(); ++i) s << m.PresetBox->itemText(i);
  return s;
}

// Drops the files on the main window as the file manager does.
void Drop(Tmainform& m, const QStringList& paths) {
  // The events keep only a pointer to this object. It can live on the stack because sendEvent
  // returns after the window has handled the event.
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  data.setUrls(urls);
  const QPoint at = m.rect().center();
  // The enter event goes first, as Qt sends a drop only to a widget that has accepted the drag.
  // Copy and link are both offered so that the window's choice can be checked below.
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&m, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&m, &drop);
  QVERIFY(drop.isAccepted());
  QCOMPARE(drop.dropAction(), Qt::LinkAction);
  // Lets work that the drop has queued run before the caller looks at the result.
  Pump(50);
}

// The menu's items as "name" or "folder/" with their items indented.
void Describe(const QMenu* menu, const QString& indent, QStringList& out) {
  // Walks depth first: a folder's line comes before its items, and each level adds two spaces, so
  // a file two folders deep is indented by four.
  for (QAction* a : menu->actions()) {
    if (a->menu()) {
      out << indent + a->text() + "/";
      Describe(a->menu(), indent + "  ", out);
    } else {
      out << indent + a->text();
    }
  }
}

}  // namespace

// Triggers the project commands through the main window's buttons, menu entries and drop events,
// then checks the engine, the visible lists and the written files against each other. Answers to
// dialogs are queued in ScriptedPrompts before the command, and the recorded prompts show
// afterwards which messages appeared. Tests that expect a modal editor register OnNextModal before
// the trigger, because the editor's content is read while it is open.
class ProjectCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this before each data row as well as before each plain test, so no row starts
  // with settings left by another.
  void init() {
    RemoveSettings();
    UseGermanLocale();
  }

  // What is saved opens again as it was, and a second save writes the same bytes.
  void SaveReopenAndCompare() {
    QTemporaryDir dir;
    const QString file = dir.filePath("Gespeichert.zpj");
    ScriptedPrompts prompts;
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    // Preset 2 is changed before the button appends a fourth one, so the file has to carry both an
    // edited preset and a new one.
    SelectPreset(m, 2);
    m.PresetPanel->UinEdit->setValue(420);
    m.PresetPanel->PresetAddBtn->click();
    m.IntegrationStepsEdit->setValue(300);
    m.GridFrequencyEdit->setValue(60);
    m.HeatsinkTempEdit->setValue(70);
    FillGridColumn(benchmarkform->UinGrid, 3, "Uin [V]", {"300", "500"});
    benchmarkform->PacStepCountEdit->setValue(20);
    // Copies rather than references, since the new project and the reopened one replace the
    // engine's lists before the comparison.
    const TCircuitList presets = Engine().CircuitData;
    const TDeviceList devices = Engine().Devices;

    prompts.QueueText(file);
    m.SaveAsRibbonBtn->click();
    QCOMPARE(m.CurrentProjectfile, file);
    QCOMPARE(m.dxRibbonStatusBar1->PanelText(0), file);
    QCOMPARE(m.AppMenu()->RecentText(m.AppMenu()->RecentCount() - 1), file);

    prompts.QueueResult(mrNo);
    // Empties the project in between; without this step the checks after the open would also pass
    // on data that had never left memory.
    m.NewRibbonBtn->click();
    QCOMPARE(Items(m), QStringList({"Neues Schaltungspreset"}));
    QVERIFY(Engine().Devices.empty());
    QCOMPARE(GridCell(benchmarkform->UinGrid, 1), QString("200"));

    prompts.QueueText(file);
    m.OpenProjectRibbonBtn->click();
    QCOMPARE(m.CurrentProjectfile, file);
    QCOMPARE(Items(m), QStringList({"Ohne DC/DC", "Einstufig", "Dreistufig", "Neues Schaltungspreset"}));
    // A failed size check ends the test here, which keeps the index in the loop within range. The
    // preset loop relies in the same way on the item list compared above.
    QCOMPARE(Engine().Devices.size(), devices.size());
    for (size_t i = 0; i < devices.size(); ++i) {
      QCOMPARE(Engine().Devices[i].ID, devices[i].ID);
      QVERIFY(Engine().Devices[i].LossFractions == devices[i].LossFractions);
    }
    for (size_t i = 0; i < presets.size(); ++i) {
      // Inputs and setups as saved.
      const TCircuitData &a = Engine().CircuitData[i], &b = presets[i];
      QCOMPARE(a.ID, b.ID);
      QVERIFY(a.DCDCs.size() == b.DCDCs.size());
      for (size_t k = 0; k < a.DCDCs.size(); ++k) QCOMPARE(a.DCDCs[k].ID, b.DCDCs[k].ID);
      QCOMPARE(a.DCAC.Uin, b.DCAC.Uin);
      QVERIFY(a.General == b.General);
      QVERIFY(a.DeviceSetups == b.DeviceSetups);
    }
    QCOMPARE(Engine().CircuitData[2].DCAC.Uin, 420.0);
    QCOMPARE(m.IntegrationStepsEdit->value(), 300);
    QCOMPARE(m.GridFrequencyEdit->value(), 60.0);
    QCOMPARE(m.HeatsinkTempEdit->value(), 70);
    QCOMPARE(Engine().CalcSettings.HeatsinkTemperature, 70);
    QCOMPARE(benchmarkform->UinGrid->rowCount(), 3);
    QCOMPARE(GridCell(benchmarkform->UinGrid, 2), QString("500"));
    QCOMPARE(benchmarkform->PacStepCountEdit->value(), 20);

    // Taken before the second save overwrites the file. That save needs no queued path because it
    // writes to the current project file, and equal bytes show that loading and saving change
    // nothing.
    const QByteArray first = Bytes(file);
    m.SaveRibbonBtn->click();
    QCOMPARE(Bytes(file), first);
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
  }

  // A file that fails to open leaves the project, its path and the windows.
  void FailedOpenKeepsTheProject_data() {
    QTest::addColumn<QByteArray>("content");
    // Empty content stands for no file at all: the test body then skips the write, and the path it
    // opens doesn't exist.
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not XML") << QByteArray("Das ist keine Projektdatei");
    // The first 6000 bytes of a good project, so reading starts on valid data and fails only
    // later, when part of the project may already have been read.
    QTest::newRow("cut off") << Bytes(PanelProject()).left(6000);
  }
  void FailedOpenKeepsTheProject() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString bad = dir.filePath("Kaputt.zpj");
    if (!content.isEmpty()) Write(bad, content);
    ScriptedPrompts prompts;
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    // Not the first preset, so that a selection falling back to index 0 would be noticed.
    SelectPreset(m, 1);
    const TCircuitList presets = Engine().CircuitData;
    const auto devices = Engine().Devices.size();
    const int recent = m.AppMenu()->RecentCount();
    prompts.QueueText(bad);
    m.OpenProjectRibbonBtn->click();
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    QCOMPARE(m.CurrentProjectfile, PanelProject());
    QCOMPARE(m.dxRibbonStatusBar1->PanelText(0), PanelProject());
    // Compares the presets' contents and not just their number, so a partly replaced list fails
    // too.
    QVERIFY(Engine().CircuitData == presets);
    QCOMPARE(Engine().Devices.size(), devices);
    QCOMPARE(Items(m), QStringList({"Ohne DC/DC", "Einstufig", "Dreistufig"}));
    QCOMPARE(m.PresetBox->currentIndex(), 1);
    QCOMPARE(m.AppMenu()->RecentCount(), recent);
    // Saving afterwards writes the good project to its own file.
    QTemporaryDir out;
    prompts.QueueText(out.filePath("a.zpj"));
    m.SaveAsRibbonBtn->click();
    QCOMPARE(PresetsOfFile(out.filePath("a.zpj")).size(), size_t(3));
  }

  // The preset list is never empty: a project without presets gets the default.
  void ProjectWithoutPresetsGetsTheDefault() {
    QTemporaryDir dir;
    const QString file = dir.filePath("leer.zpj");
    // Well-formed XML with both lists empty, so the open succeeds and the preset has to come from
    // the program.
    Write(file, "<Zephalon><Devices/><CircuitData/></Zephalon>");
    ScriptedPrompts prompts;
    auto program = StartProgram();
    Tmainform& m = program->main();
    prompts.QueueText(file);
    m.OpenProjectRibbonBtn->click();
    QCOMPARE(m.CurrentProjectfile, file);
    QCOMPARE(Items(m), QStringList({"Neues Schaltungspreset"}));
    QCOMPARE(Engine().CircuitData.size(), size_t(1));
    QCOMPARE(m.PresetBox->currentIndex(), 0);
    // Calculates with the default preset to show that it can be used; the check is only that no
    // error is reported.
    m.CalcPLossBtn->click();
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
  }

  void NewProjectQuestion_data() {
    QTest::addColumn<int>("answer");
    // Tells whether the answer lets the new project go ahead; of the three answers only cancel
    // keeps the old one open.
    QTest::addColumn<bool>("renewed");
    QTest::newRow("cancel") << int(mrCancel) << false;
    QTest::newRow("no") << int(mrNo) << true;
    QTest::newRow("yes, saved") << int(mrYes) << true;
  }
  void NewProjectQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, renewed);
    QTemporaryDir dir;
    const QString file = dir.filePath("p.zpj");
    // Works on a copy because the answer yes writes to the file, and the shared project has to
    // stay as it is for other tests.
    QFile::copy(PanelProject(), file);
    ScriptedPrompts prompts;
    auto program = StartProgram({file});
    Tmainform& m = program->main();
    m.PresetPanel->UinEdit->setValue(640);
    prompts.QueueResult(answer);
    m.NewRibbonBtn->click();
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::MessageDlg)[0].text,
             QString("Soll das aktuelle Projekt gespeichert werden?"));
    QCOMPARE(Items(m).size(), renewed ? 1 : 3);
    QCOMPARE(m.CurrentProjectfile, renewed ? QString() : file);
    // Read back from disk: the edit to 640 is there only after yes. The 750 is the value of the
    // copied project, which no and cancel leave untouched.
    QCOMPARE(PresetsOfFile(file)[0].DCAC.Uin, answer == mrYes ? 640.0 : 750.0);
  }

  // A drop opens only the first file, chosen by its ending in any case.
  void DroppedFiles_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("message");
    QTest::newRow("project") << QStringList{"a.zpj"} << true << false;
    QTest::newRow("upper-case ending") << QStringList{"A.ZPJ"} << true << false;
    QTest::newRow("two files: the first counts") << QStringList{"a.zpj", "b.zpj"} << true << false;
    QTest::newRow("second file not looked at") << QStringList{"notiz.txt", "a.zpj"} << false << true;
    QTest::newRow("ending inside the name") << QStringList{"a.zpj.bak"} << false << true;
    QTest::newRow("mosfet: nothing, no message") << QStringList{"fet.zpm"} << false << false;
  }
  void DroppedFiles() {
    QFETCH(QStringList, names);
    QFETCH(bool, opens);
    QFETCH(bool, message);
    QTemporaryDir dir;
    QStringList paths;
    for (const QString& n : names) {
      paths << dir.filePath(n);
      // Each name gets the bytes of a valid project, even notiz.txt, so whether it opens depends
      // on the name alone.
      QFile::copy(PanelProject(), paths.last());
    }
    ScriptedPrompts prompts;
    auto program = StartProgram();
    Tmainform& m = program->main();
    Drop(m, paths);
    QCOMPARE(m.CurrentProjectfile, opens ? paths[0] : QString());
    // The project has three presets, while a freshly started program has its single default one.
    QCOMPARE(Items(m).size(), opens ? 3 : 1);
    QCOMPARE(m.AppMenu()->RecentCount(), opens ? 1 : 0);
    const auto messages = prompts.Of(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), size_t(message ? 1 : 0));
    if (message) QCOMPARE(messages[0].text, QString("Es werden lediglich Zephalon-Projektdateien unterstützt..."));
  }

  void DroppedDeviceFileOpensTheEditor() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Schalter.ZPG");
    QFile::copy(TestData("datafiles/igbt.zpg"), path);
    auto program = StartProgram();
    Tmainform& m = program->main();
    // "Neuer Schalter" creates an IGBT and opens its editor, which reads the file.
    std::string nameInEditor;
    // Registered before the drop, since the editor's fields have to be read while it is open. The
    // callback writes to nameInEditor by reference, so the variable must outlive the wait below.
    auto edited = OnNextModal(IGBTEditForm, [&] { nameInEditor = IGBTEditForm->Device->Name; }, true);
    Drop(m, {path});
    // The editor may open only after Drop has returned, so this waits and processes events until
    // the callback has run.
    QTRY_VERIFY(*edited);
    QCOMPARE(nameInEditor, std::string("HB-1200-300"));
    // The path has to be used up by this editor; left in place, it would still be pending when the
    // editor opens the next time.
    QVERIFY(IGBTEditForm->ZephalonFileToLoad.empty());
    QCOMPARE(Engine().Devices.size(), size_t(1));
    QCOMPARE(Engine().Devices[0].DeviceType, uint8_t(DeviceIGBT));
    QCOMPARE(Engine().Devices[0].Name, std::string("HB-1200-300"));
  }

  // A device file named on the command line opens in a new switch's editor with its data.
  void CommandLineDeviceFileOpensWithItsData() {
    QTemporaryDir dir;
    const QString path = dir.filePath("modul.zpg");
    QFile::copy(TestData("datafiles/igbt.zpg"), path);
    // Only creates the program, so the callback can be registered before show() brings up the
    // window and with it the editor for the named file.
    auto program = CreateProgram({path});
    std::string nameInEditor;
    auto edited = OnNextModal(IGBTEditForm, [&] { nameInEditor = IGBTEditForm->Device->Name; }, true);
    program->main().show();
    QTRY_VERIFY(*edited);
    QCOMPARE(nameInEditor, std::string("HB-1200-300"));
    QCOMPARE(Engine().Devices.size(), size_t(1));
    QCOMPARE(Engine().Devices[0].Name, std::string("HB-1200-300"));
    // Checks that the loss data arrived in the engine as well, not just the name.
    QCOMPARE(Engine().Devices[0].ConductionLosses.size(), size_t(2));
  }

  // A diode file dropped or named on the command line opens in a new diode's editor with its data.
  void DiodeFileOpensWithItsData_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("dropped") << true;
    QTest::newRow("command line") << false;
  }
  void DiodeFileOpensWithItsData() {
    QFETCH(bool, dropped);
    QTemporaryDir dir;
    const QString path = dir.filePath("Diode.zpw");
    QFile::copy(TestData("datafiles/diode.zpw"), path);
    // The two ways differ in their trigger: a drop needs a window that is already running, while
    // the file from the command line is opened once show() is called, after the callback is in
    // place.
    auto program = dropped ? StartProgram() : CreateProgram({path});
    std::string nameInEditor;
    auto edited = OnNextModal(DiodeEditForm, [&] { nameInEditor = DiodeEditForm->Device->Name; }, true);
    if (dropped) Drop(program->main(), {path});
    else program->main().show();
    QTRY_VERIFY(*edited);
    QCOMPARE(nameInEditor, std::string("FD-1200-300"));
    QVERIFY(DiodeEditForm->ZephalonFileToLoad.empty());
    QCOMPARE(Engine().Devices.size(), size_t(1));
    QCOMPARE(Engine().Devices[0].DeviceType, uint8_t(DeviceDiode));
    QCOMPARE(Engine().Devices[0].Name, std::string("FD-1200-300"));
    QCOMPARE(Engine().Devices[0].SwitchingRecLosses.empty(), false);
  }

  void RecentEntryOpensAnExistingFileOnly() {
    QTemporaryDir dir;
    const QString file = dir.filePath("r.zpj");
    QFile::copy(PanelProject(), file);
    ScriptedPrompts prompts;
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.AddRecentDocument(dir.filePath("weg.zpj"));
    m.AddRecentDocument(file);
    // Emits the menu's signal instead of calling the handler, so the connection between the two is
    // tested as well.
    emit m.AppMenu()->RecentClicked(0);
    QVERIFY(m.CurrentProjectfile.isEmpty());
    emit m.AppMenu()->RecentClicked(1);
    QCOMPARE(m.CurrentProjectfile, file);
    // The missing file keeps its entry, and opening the other one from the list doesn't add it
    // again.
    QCOMPARE(m.AppMenu()->RecentCount(), 2);
    QVERIFY(prompts.asked().empty());
  }

  // Every file of the project folder, sub-folders as sub-menus; hidden
  // entries, folders without files and links to folders are left out.
  void ProjectMenu() {
    QTemporaryDir dir;
    const QString root = dir.filePath("Projects");
    // Only this file holds a real project. The others contain a single letter, which is enough
    // because the menu lists files without looking at their content.
    Write(root + "/b.zpj", Bytes(PanelProject()));
    Write(root + "/A & B.zpj", "x");
    Write(root + "/notiz.txt", "x");
    Write(root + "/.versteckt.zpj", "x");
    Write(root + "/.ordner/c.zpj", "x");
    Write(root + "/Kunden/k1.zpj", "x");
    Write(root + "/Kunden/Alt/k0.zpj", "x");
    // Two kinds of folder without files: one empty, and one that holds just another empty folder.
    // Neither may appear.
    QDir().mkpath(root + "/leer");
    QDir().mkpath(root + "/nur Ordner/innen");
    // Points to a folder that is already listed; following the link would show k0.zpj and k1.zpj a
    // second time.
    QVERIFY(QFile::link(root + "/Kunden", root + "/Verweis"));
    ScriptedPrompts prompts;
    auto program = StartProgram();
    Tmainform& m = program->main();
    // Set before the click, so that the menu shows this folder.
    m.ProjectDatabasePath = root;
    m.ProjectMenuRibbonBtn->click();
    QMenu* menu = m.ProjectMenu()->Menu();
    QStringList shown;
    Describe(menu, "", shown);
    // Folders and files are sorted together by name, ignoring case. The ampersand is doubled
    // because a single one in a menu text marks the shortcut letter.
    QCOMPARE(shown, QStringList({"A && B.zpj", "b.zpj", "Kunden/", "  Alt/", "    k0.zpj", "  k1.zpj", "notiz.txt"}));
    menu->hide();

    // The indexes follow the list checked above: 1 is b.zpj, and 0, used further down, is the file
    // with the ampersand, whose content is no project.
    QAction* b = menu->actions()[1];
    b->trigger();
    QCOMPARE(m.CurrentProjectfile, root + "/b.zpj");
    QCOMPARE(m.AppMenu()->RecentText(0), root + "/b.zpj");
    QCOMPARE(Items(m).size(), 3);
    // A file that is no project gives the error and changes nothing.
    menu->actions()[0]->trigger();
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    QCOMPARE(m.CurrentProjectfile, root + "/b.zpj");
    // Still the one entry for b.zpj, as a failed open adds none.
    QCOMPARE(m.AppMenu()->RecentCount(), 1);
  }
};

QTEST_MAIN(ProjectCommandsTest)
#include "tst_projectcommands.moc"
