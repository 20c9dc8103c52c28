// Closing asks whether to save; only a saved project (or "&Nein") lets the
// program end, and a running calculation holds it open.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainfrm.h"
#include "app/support/program.h"
#include "engine/host.h"
#include "platform/gui/prompts.h"
#include "platform/gui/ribbon/appmenu.h"

// The answers to the dialogs are queued in ScriptedPrompts before the form is closed, in the order
// in which the dialogs ask for them. Afterwards the tests check three things: which dialogs
// appeared, whether the form went away and what is on disk.
class CloseTest : public QObject {
  Q_OBJECT
 private slots:
  // CloseQuestion uses the existence of the settings file as evidence, so none may be left from an
  // earlier row.
  void init() { RemoveSettings(); }

  void CloseQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("project");    // "", "writable", "unwritable"
    QTest::addColumn<QString>("saveDialog");  // answer of the save dialog: "cancel", "file" or ""
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");
    QTest::newRow("yes, project has a file") << int(mrYes) << "writable" << "" << true << true;
    QTest::newRow("yes, new project, saved as") << int(mrYes) << "" << "file" << true << true;
    QTest::newRow("yes, new project, dialog cancelled") << int(mrYes) << "" << "cancel" << false << false;
    QTest::newRow("yes, save fails") << int(mrYes) << "unwritable" << "" << false << false;
    QTest::newRow("no") << int(mrNo) << "writable" << "" << true << false;
    QTest::newRow("cancel") << int(mrCancel) << "writable" << "" << false << false;
  }

  void CloseQuestion() {
    QFETCH(int, answer);
    QFETCH(QString, project);
    QFETCH(QString, saveDialog);
    QFETCH(bool, closes);
    QFETCH(bool, written);
    QTemporaryDir dir;
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.LessMessagesCheckbox->setChecked(true);
    // The parent folder is not created, so saving fails there whatever rights the user has.
    const QString file = project == "unwritable" ? dir.filePath("missing/folder/p.zpj") : dir.filePath("p.zpj");
    // Without a file name, a "yes" has to go through the save dialog first.
    if (!project.isEmpty()) m.CurrentProjectfile = file;
    const QString savedAs = dir.filePath("neu.zpj");
    ScriptedPrompts prompts;
    // The question comes before the save dialog, so its answer is queued first.
    prompts.QueueResult(answer);
    if (saveDialog == "cancel") prompts.QueueCancel();
    if (saveDialog == "file") prompts.QueueText(savedAs);

    QSignalSpy closed(&m, &Tmainform::Closed);
    // The return value, the Closed signal and the visibility must agree. A refused close may not
    // emit the signal.
    QCOMPARE(m.close(), closes);
    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(m.isVisible(), !closes);

    const auto questions = prompts.Of(ScriptedPrompts::Kind::MessageDlg);
    QCOMPARE(questions.size(), size_t(1));
    QCOMPARE(questions[0].text, QString("Soll das aktuelle Projekt vor dem Beenden gespeichert werden?"));
    QCOMPARE(questions[0].captions, QStringList({"&Ja", "&Nein", "&Abbrechen"}));
    QCOMPARE(questions[0].buttons, mb::YesNoCancel);
    // The save dialog may appear only for a project without a file.
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::SaveFile).size(), size_t(saveDialog.isEmpty() ? 0 : 1));
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(project == "unwritable" ? 1 : 0));

    const QString target = saveDialog == "file" ? savedAs : file;
    // Covers "no" as well: the program closes, yet the project file must not appear.
    QCOMPARE(QFileInfo::exists(target), written);
    if (saveDialog == "file") QCOMPARE(m.CurrentProjectfile, savedAs);
    if (!closes) {
      // The project is intact and nothing was written to the settings.
      QCOMPARE(m.CurrentProjectfile, project.isEmpty() ? QString() : file);
      QVERIFY(!QFile::exists(SettingsFile()));
    } else {
      // Settings are written only when the program really closes.
      QVERIFY(QFile::exists(SettingsFile()));
    }
  }

  void LongRunRefusesToClose() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    ScriptedPrompts prompts;
    // Starts a long run through the host without calculating anything, which is enough to set
    // LongRunActive().
    Host().CalcProgressStart(" Wirkungsgradberechnung wird durchgeführt... ", "Berechne Wirkungsgrad");
    QVERIFY(m.LongRunActive());
    QVERIFY(!m.close());
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Message).size(), size_t(1));
    // The refusal comes before the save question, so nothing has been queued for it up to here.
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::MessageDlg).empty());
    Host().CalcProgressClose();
    QVERIFY(!m.LongRunActive());
    // With the run ended, closing asks as usual and needs an answer.
    prompts.QueueResult(mrNo);
    QVERIFY(m.close());
  }

  void NewProjectAfterFailedSaveKeepsTheProject() {
    QTemporaryDir dir;
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.CurrentProjectfile = dir.filePath("no/such/folder/p.zpj");
    // A second preset makes the project distinguishable from a new one, which has a single preset.
    m.AddNewCircuitPreset();
    ScriptedPrompts prompts;
    prompts.QueueResult(mrYes);
    m.NewRibbonBtnClick();
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    // Although the user answered "yes", the failed save must stop the command before file name or
    // presets are reset.
    QCOMPARE(m.CurrentProjectfile, dir.filePath("no/such/folder/p.zpj"));
    QCOMPARE(Host().PresetBoxCount(), 2);
    // "No" discards the project without saving, so the same command now goes through.
    prompts.QueueResult(mrNo);
    m.NewRibbonBtnClick();
    QVERIFY(m.CurrentProjectfile.isEmpty());
    QCOMPARE(Host().PresetBoxCount(), 1);
  }
};

QTEST_MAIN(CloseTest)
#include "tst_close.moc"
