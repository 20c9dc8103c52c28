// The main window's project commands carry the window settings through the
// project file and keep the open project when an open fails.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/support/program.h"
#include "datafiles/projectfile.h"
#include "engine/state.h"
#include "platform/gui/prompts.h"
#include "platform/gui/ribbon/appmenu.h"
#include "platform/gui/ribbon/statusbar.h"
#include "views/benchmarkfrm.h"

// Runs the main window's save, new, open and recent commands on project files in temporary folders
// and compares the edits, the engine state and the recent list afterwards. A setting travels from
// its edit into the saved file and, on open, back into the edit and on to Engine().CalcSettings.
// Dialogs are answered from a ScriptedPrompts queue, so an answer has to be queued before the
// command that asks for it.
class ProjectTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RemoveSettings(); }

  void SettingsTravelWithTheProject() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.zpj");
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.IntegrationStepsEdit->setValue(61);
    m.GridFrequencyEdit->setValue(60);
    m.HeatsinkTempEdit->setValue(80);
    FillGridColumn(benchmarkform->UinGrid, 3, "Uin [V]", {"350", "700"});
    benchmarkform->PacStepCountEdit->setValue(20);
    m.AddNewCircuitPreset();
    ScriptedPrompts prompts;
    prompts.QueueText(path);
    QVERIFY(m.SaveAsRibbonBtnClick());
    QCOMPARE(m.CurrentProjectfile, path);
    QCOMPARE(m.dxRibbonStatusBar1->PanelText(0), path);
    QCOMPARE(m.AppMenu()->RecentText(0), path);

    // Answers the question whether to save the current project, so the new project replaces it
    // without another write to the file.
    prompts.QueueResult(mrNo);
    m.NewRibbonBtnClick();
    // Other values than the saved ones, so that the 61 and 60 expected after the open can only
    // come from the file.
    m.IntegrationStepsEdit->setValue(200);
    m.GridFrequencyEdit->setValue(50);
    QCOMPARE(Engine().CircuitData.size(), size_t(1));
    QCOMPARE(GridCell(benchmarkform->UinGrid, 1), QString("200"));

    prompts.QueueText(path);
    m.OpenProjectRibbonBtnClick();
    QCOMPARE(m.CurrentProjectfile, path);
    QCOMPARE(Engine().CircuitData.size(), size_t(2));
    QCOMPARE(m.PresetBox->count(), 2);
    QCOMPARE(m.PresetBox->currentIndex(), 0);
    QCOMPARE(m.IntegrationStepsEdit->value(), 61);
    // The edit keeps the 61 that was entered while the engine works with 62, so the two are
    // expected to differ here.
    QCOMPARE(Engine().CalcSettings.IntegrationSteps, 62);
    QCOMPARE(Engine().CalcSettings.GridFrequency, 60.0);
    QCOMPARE(Engine().CalcSettings.HeatsinkTemperature, 80);
    QCOMPARE(benchmarkform->UinGrid->rowCount(), 3);
    QCOMPARE(GridCell(benchmarkform->UinGrid, 2), QString("700"));
    QCOMPARE(benchmarkform->PacStepCountEdit->value(), 20);
    // The count is two although the save and the open used the same path; picking a recent entry,
    // in contrast, adds nothing.
    QCOMPARE(m.AppMenu()->RecentCount(), 2);
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
  }

  void GridFrequencyFromAFileBelowTheEditsRange() {
    // The edit's lower bound limits what is typed; the file's value is kept.
    QTemporaryDir dir;
    const QString path = dir.filePath("f.zpj");
    auto program = StartProgram();
    Tmainform& m = program->main();
    // Written to the project settings directly, because the edit would raise the value to its
    // lower bound.
    ProjectGUI().GridFrequency = 1.0;  // as an older or edited file may hold it
    SaveProjectFile(path.toStdString(), ',');
    ScriptedPrompts prompts;
    prompts.QueueText(path);
    m.OpenProjectRibbonBtn->click();
    QCOMPARE(m.CurrentProjectfile, path);
    QCOMPARE(m.GridFrequencyEdit->text(), QString("1"));
    QCOMPARE(Engine().CalcSettings.GridFrequency, 1.0);
    QCOMPARE(Engine().CalcSettings.GridPeriod, 1.0);
    // Typed, the range applies.
    m.GridFrequencyEdit->ChangeValue(1.5);
    // 1.5 is lifted to the lower bound 2.0 before it reaches the engine, unlike the 1.0 that came
    // from the file.
    QCOMPARE(Engine().CalcSettings.GridFrequency, 2.0);
  }

  void FailedOpenKeepsTheProject() {
    QTemporaryDir dir;
    const QString good = dir.filePath("gut.zpj"), bad = dir.filePath("kaputt.zpj");
    // Three presets can't be mistaken for the single one of a new project, so the count shows
    // whether the old project survived.
    WriteProject(good, 3);
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Breaks off inside a tag, so the file can be opened but not parsed.
    f.write("<Zephalon><Devices><kaputt");
    // Closing flushes the buffered bytes; without it the program might read a file that is still
    // empty.
    f.close();
    auto program = StartProgram({good});
    Tmainform& m = program->main();
    QCOMPARE(Engine().CircuitData.size(), size_t(3));
    ScriptedPrompts prompts;
    prompts.QueueText(bad);
    m.OpenProjectRibbonBtn->click();
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    QCOMPARE(m.CurrentProjectfile, good);
    QCOMPARE(Engine().CircuitData.size(), size_t(3));
    QCOMPARE(m.PresetBox->count(), 3);
    QCOMPARE(m.AppMenu()->RecentCount(), 1);
    QVERIFY(!m.LongRunActive());
  }

  void RecentEntries() {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.zpj");
    WriteProject(path, 2);
    auto program = StartProgram();
    Tmainform& m = program->main();
    // Entries keep the order in which they are added: index 0 is the missing file, index 1 the
    // existing one.
    m.AddRecentDocument(dir.filePath("gibt es nicht.zpj"));
    m.AddRecentDocument(path);
    ScriptedPrompts prompts;
    m.AppMenuExtraPaneItemClick(0);  // a file that is gone: nothing
    QVERIFY(m.CurrentProjectfile.isEmpty());
    m.AppMenuExtraPaneItemClick(1);
    QCOMPARE(m.CurrentProjectfile, path);
    QCOMPARE(Engine().CircuitData.size(), size_t(2));
    QCOMPARE(m.AppMenu()->RecentCount(), 2);  // not added again
    QVERIFY(prompts.asked().empty());
  }
};

QTEST_MAIN(ProjectTest)
#include "tst_project.moc"
