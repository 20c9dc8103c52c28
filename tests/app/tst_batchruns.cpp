// The parameter sweep and the batch run: each step a benchmark run with its
// export, the project's values given back, and the refusals.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/batchprocessingfrm.h"
#include "app/chipoptimizerfrm.h"
#include "app/mainfrm.h"
#include "app/paramsweepfrm.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/gui/prompts.h"
#include "views/benchmarkfrm.h"

namespace {

// The export lines of a run's file (after the title, empty and column lines).
QStringList DataLines(const QString& file) {
  // A file that cannot be opened gives an empty list, so a missing export shows up as a wrong line
  // count.
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // The empty line has already been dropped by the split, so only the title and the column line
  // are left to skip.
  return lines.mid(2);
}

// Row 0 of the grid is not a value row, so values start at row 1 and the grid gets one row more:
// three values make four rows. The grid takes ownership of the items.
void SetRows(QTableWidget* grid, const QStringList& values) {
  grid->setRowCount(values.size() + 1);
  for (int r = 0; r < values.size(); ++r) grid->setItem(r + 1, 0, new QTableWidgetItem(values[r]));
}

}  // namespace

// Each test builds its own program, and the global form pointers are used only after that. Dialog
// answers and prompt replies are prepared before the click that needs them, because the click
// returns only when the whole run is over.
class BatchRunsTest : public QObject {
  Q_OBJECT
  // Every run exports one line for all presets into dir/result.txt, on a small grid.
  static void SetUpExport(const QTemporaryDir& dir) {
    Tbenchmarkform& b = *benchmarkform;
    b.ExportCheckbox->setChecked(true);
    b.CreateOwnFileEachCircuitpresetCheckbox->setChecked(false);
    // The name is given without its extension; the results are read from result.txt.
    b.ExportFileEdit->setText(dir.filePath("result"));
    // The switching frequency stands between two tabs, so a test can search for the exact value
    // with a tab on both sides.
    b.ParseTextEdit->setText(QStringLiteral("%PS-1%%TB%%FA-1%%TB%%EE-1,0,0%"));
    b.PacStepCountEdit->setValue(2);
    b.JumpToPageBox->setCurrentIndex(Tbenchmarkform::Uebersicht);
    chipoptimizerform->UinStepCountEdit->setValue(2);
    chipoptimizerform->PacStepCountEdit->setValue(10);
    chipoptimizerform->MaxIterationStepsEdit->setValue(10);
    chipoptimizerform->AllowChipPartsCheckbox->setChecked(false);
  }

 private slots:
  // QtTest calls this before every test function and every data row, so no settings carry over
  // from one to the next.
  void init() { RemoveSettings(); }

  void Refusals() {
    QTemporaryDir dir;
    auto program = StartProgram();
    Tmainform& m = program->main();
    OpenLossProject(m);
    ScriptedPrompts prompts;
    // Without the automatic export nothing runs; the benchmark window shows its export tab.
    benchmarkform->ExportCheckbox->setChecked(false);
    m.OptimizeAndCalcByFrequencyBtn->click();
    m.BatchProcessingBtn->click();
    const auto messages = prompts.Of(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), size_t(2));
    QVERIFY(messages[0].text.endsWith(QStringLiteral("starten Sie den Parameter-Sweep erneut.")));
    QVERIFY(messages[1].text.endsWith(QStringLiteral("starten Sie die Stapelverarbeitung erneut.")));
    QVERIFY(benchmarkform->isVisible());
    QCOMPARE(benchmarkform->PageControl1->currentIndex(), int(Tbenchmarkform::Datenexport));
    // Rows that are no positive whole number are refused before anything changes.
    SetUpExport(dir);
    // The value a sweep would change; it is compared after each refusal to show that the project
    // was left alone.
    const double fsw = Engine().CircuitData[0].DCAC.fsw_ac;
    // The bad entries are a non-number, zero and an empty text. In the first two sets a valid 1500
    // comes first, so a sweep that checked row by row while running would already have changed the
    // frequency.
    for (const QStringList& rows : {QStringList{"1500", "15x0"}, QStringList{"1500", "0"}, QStringList{""}}) {
      SetRows(paramsweepform->ParamGrid, rows);
      OnNextModal(paramsweepform, [] {}, true);
      m.OptimizeAndCalcByFrequencyBtn->click();
      QCOMPARE(Engine().CircuitData[0].DCAC.fsw_ac, fsw);
    }
    // One error for each of the three sets of rows.
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(3));
    // A project without a file is to be saved first; cancelling that ends the sweep.
    m.CurrentProjectfile.clear();
    SetRows(paramsweepform->ParamGrid, {"1500"});
    paramsweepform->StapleSweepCheckbox->setChecked(false);
    OnNextModal(paramsweepform, [] {}, true);
    // Queued for the file dialog that asks where to save; the parameter dialog before it is
    // accepted by OnNextModal.
    prompts.QueueCancel();
    m.OptimizeAndCalcByFrequencyBtn->click();
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::SaveFile).size(), size_t(1));
    QCOMPARE(Engine().CircuitData[0].DCAC.fsw_ac, fsw);
    QVERIFY(!QFile::exists(dir.filePath("result.txt")));
    QVERIFY(!m.LongRunActive());
  }

  void SweepOverThreeFrequencies_data() {
    QTest::addColumn<bool>("optimise");
    // Each row runs the test below once, with the same expectations for both.
    QTest::newRow("plain") << false;
    QTest::newRow("with chip optimisation") << true;
  }

  void SweepOverThreeFrequencies() {
    QFETCH(bool, optimise);
    QTemporaryDir dir;
    const QString project = dir.filePath("A.zpj");
    // The sweep writes files beside the project, so it works on a copy and leaves the fixture
    // folder as it is.
    QVERIFY(QFile::copy(LossProjectFile(), project));
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.OpenAndShowProject(project, false);
    SetUpExport(dir);
    ScriptedPrompts prompts;
    const double fsw = Engine().CircuitData[0].DCAC.fsw_ac;
    // A copy, not a reference, as the sweep works on the engine's own setups.
    const auto setups = Engine().CircuitData[0].DeviceSetups;
    Tparamsweepform& d = *paramsweepform;
    // Multiples of 1500, so that line i can be checked against 1500 * (i + 1).
    SetRows(d.ParamGrid, {"1500", "3000", "4500"});
    d.usechipoptimizercheckbox->setChecked(optimise);
    d.StapleSweepCheckbox->setChecked(false);
    OnNextModal(&d, [] {}, true);
    m.OptimizeAndCalcByFrequencyBtn->click();
    // On failure the text of the last prompt is shown as the reason.
    QVERIFY2(prompts.Of(ScriptedPrompts::Kind::Error).empty(),
             qPrintable(prompts.asked().empty() ? QString() : prompts.asked().back().text));
    // One export line per value, each with the value in force.
    const QStringList lines = DataLines(dir.filePath("result.txt"));
    QCOMPARE(lines.size(), 3);
    // With a decimal comma the first line must contain 1500,000000 between tabs. The separator is
    // asked for, so the check holds for either locale.
    for (int i = 0; i < 3; ++i) QVERIFY2(lines[i].contains("\t" + QString::number(1500 * (i + 1)) + QChar(UserDecimalSeparator()) + "000000\t"), qPrintable(lines[i]));
    // A project file per value beside the project, which stays the open one.
    for (const char* v : {"1500", "3000", "4500"})
      QVERIFY(QFile::exists(dir.filePath(QStringLiteral("A fswAC=%1Hz.zpj").arg(v))));
    QCOMPARE(m.CurrentProjectfile, project);
    // The project's values are given back.
    QCOMPARE(Engine().CircuitData[0].DCAC.fsw_ac, fsw);
    QCOMPARE(Engine().CircuitData[0].DeviceSetups, setups);
    // The page choice set in SetUpExport must survive the sweep as well.
    QCOMPARE(benchmarkform->JumpToPageBox->currentIndex(), int(Tbenchmarkform::Uebersicht));
    QVERIFY(!m.LongRunActive());
  }

  // An answer is first value, last value and count, with both ends included: 1500,18000,3 has a
  // step of (18000 - 1500) / 2 = 8250 and so gives 9750 in the middle.
  void SeriesInput() {
    auto program = StartProgram();
    ScriptedPrompts prompts;
    Tparamsweepform& d = *paramsweepform;
    const struct {
      const char* answer;
      QStringList rows;
    } cases[] = {
        {"1500,18000,3", {"1500", "9750", "18000"}},
        {"0,100,5", {"0", "25", "50", "75", "100"}},
        {"200,600,1", {"0", "25", "50", "75", "100"}},    // "Eingabe ungültig."
        {"1,2,6000", {"0", "25", "50", "75", "100"}},     // more rows than allowed
    };
    // The order of the cases matters: the two refused answers must leave the five rows of the case
    // before them.
    for (const auto& c : cases) {
      prompts.QueueText(QString::fromLatin1(c.answer));
      d.ParameterAdd2BtnClick();
      QCOMPARE(d.Values(), c.rows);
    }
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Message).size(), size_t(2));
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Message)[0].text, QStringLiteral("Eingabe ungültig."));
    prompts.QueueText(QStringLiteral("1,2"));
    // Two parts instead of three raise an exception. The handler is called directly, so the
    // exception reaches this check.
    QVERIFY_THROWS_EXCEPTION(ConversionError, d.ParameterAdd2BtnClick());
    d.ParameterDeleteBtnClick();
    // The failed input left the five rows in place, so one deletion leaves four.
    QCOMPARE(d.Values().size(), 4);
    SetRows(d.ParamGrid, {"1"});
    d.ParameterDeleteBtnClick();  // the last value row stays
    QCOMPARE(d.Values(), QStringList{"1"});
  }

  // The dialogs in both languages, grabbed into a temporary folder (or the
  // folder named by ZEPHALON_KEEP_GRABS) for a look.
  void Grabs() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    QTemporaryDir tmp;
    // The temporary folder is deleted at the end of the test; set the variable to keep the
    // pictures.
    const QString dir = qEnvironmentVariableIsSet("ZEPHALON_KEEP_GRABS") ? qEnvironmentVariable("ZEPHALON_KEEP_GRABS")
                                                                         : tmp.path();
    // German comes first because the program starts in it, so one click on the English button is
    // enough.
    for (const char* lang : {"de", "en"}) {
      if (QString(lang) == "en") m.EnglishLanguageBtn->click();
      for (QDialog* d : std::initializer_list<QDialog*>{chipoptimizerform, paramsweepform, batchprocessingform}) {
        // Text lengths differ between the languages, so the size is fitted anew before each
        // picture.
        d->adjustSize();
        QVERIFY(d->grab().save(QDir(dir).filePath(d->objectName() + "_" + lang + ".png")));
      }
    }
  }

  void BatchOverTwoProjects() {
    QTemporaryDir dir;
    const QString a = dir.filePath("A.zpj"), b = dir.filePath("B.zpj");
    QVERIFY(QFile::copy(LossProjectFile(), a));
    QVERIFY(QFile::copy(LossProjectFile(), b));
    auto program = StartProgram();
    Tmainform& m = program->main();
    SetUpExport(dir);
    ScriptedPrompts prompts;
    // Between the two projects stand a file that does not exist and an empty line. Both are passed
    // over without an error, so the export has two lines for four lines of input.
    batchprocessingform->StapleListMemo->setPlainText(a + "\n" + dir.filePath("fehlt.zpj") + "\n\n" + b);
    OnNextModal(batchprocessingform, [] {}, true);
    m.BatchProcessingBtn->click();
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
    QCOMPARE(DataLines(dir.filePath("result.txt")).size(), 2);
    QCOMPARE(m.CurrentProjectfile, b);  // the last project stays open
    QVERIFY(!m.LongRunActive());
  }
};

// Supplies main with the application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(BatchRunsTest)
#include "tst_batchruns.moc"
