// The benchmark window's run: the main window is busy while it goes on, Stop
// ends it, the results reach the table and texts, the export tab evaluates
// its template.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/mainfrm.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "engine/benchmark.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/prompts.h"
#include "views/benchmarkfrm.h"

namespace {

// Runs `body` once, in the first polling cycle of the run about to start.
void DuringTheRun(std::function<void()> body) { QTimer::singleShot(0, benchmarkform, std::move(body)); }

}  // namespace

class BenchmarkTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RemoveSettings(); }

  void RunBlocksTheProgramAndPresents() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    OpenLossProject(m);
    ScriptedPrompts prompts;
    Tbenchmarkform& b = *benchmarkform;
    m.BenchmarkRibbonBtn->click();
    QVERIFY(b.isVisible());
    b.PacStepCountEdit->setValue(10);
    bool checked = false;
    DuringTheRun([&] {
      QVERIFY(m.LongRunActive());
      QVERIFY(!b.StartCalcBtn->isEnabled());
      QVERIFY(b.StopCalcBtn->isEnabled());
      QVERIFY(!b.UinGrid->isEnabled());
      QVERIFY(!b.ParseTextEdit->isEnabled());
      // Neither window closes while the workers run.
      QVERIFY(!m.close());
      QVERIFY(!b.close());
      QVERIFY(b.isVisible());
      checked = true;
    });
    b.StartCalcBtn->click();
    QVERIFY(checked);
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Message).size(), size_t(2));  // the two refused closes
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
    QVERIFY(!m.LongRunActive());
    QVERIFY(!TBenchmarkRun::Active());
    QVERIFY(!Engine().ReportingDisabled);
    QVERIFY(b.StartCalcBtn->isEnabled());
    QVERIFY(!b.StopCalcBtn->isEnabled());
    QVERIFY(b.UinGrid->isEnabled());
    QCOMPARE(b.PageControl1->currentIndex(), int(Tbenchmarkform::Verlustverteilung));
    QVERIFY(b.PageControl1->isTabEnabled(Tbenchmarkform::Diagramme));
    QCOMPARE(b.Progressbar2->value(), 100);
    QVERIFY(b.timeleftlbl->text().endsWith('s'));
    // One preset, 3 x 3 points: preset row, 9 point rows, 3 gaps and 4 empty rows below the head.
    QCOMPARE(b.ResultGrid->rowCount(), 1 + 9 + 3 + 4);
    QCOMPARE(b.ResultGrid->horizontalHeaderItem(0)->text(), QStringLiteral("cosφ"));
    const double uin = b.Session().ScharValues[0][0][0].Uin;  // 200 V, clamped into the preset's range
    QCOMPARE(b.ResultGrid->item(1, 1)->text(), QString::fromStdString(FormatGeneral(uin, UserDecimalSeparator())) + " V");
    QVERIFY(b.Memo1->toPlainText().startsWith(QStringLiteral("Benchmarkergebnisse für Copy&Paste nach Excel:\n")));
    QVERIFY(b.Memo2->toPlainText().contains(QStringLiteral("\tPac [W]\tPac1\t")));
    // The last exported line is kept; clicking into a text copies all of it.
    QVERIFY(b.ClipboardCopyEdit->text().startsWith(
        QString::fromStdString(Engine().CircuitData[0].Description) + '\t'));
    b.PageControl1->setCurrentIndex(Tbenchmarkform::Einzelwerte);
    b.activateWindow();
    b.Memo3->setFocus();
    QApplication::sendEvent(b.Memo3, new QFocusEvent(QEvent::FocusIn));
    QCOMPARE(QApplication::clipboard()->text(), b.Memo3->toPlainText());
  }

  void StopEndsTheRun() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    OpenLossProject(m);
    ScriptedPrompts prompts;
    Tbenchmarkform& b = *benchmarkform;
    b.PacStepCountEdit->setValue(5000);
    b.JumpToPageBox->setCurrentIndex(Tbenchmarkform::Uebersicht);
    b.PageControl1->setCurrentIndex(Tbenchmarkform::Einstellungen);
    DuringTheRun([&] { b.StopCalcBtn->click(); });
    b.StartCalcBtn->click();
    QVERIFY(prompts.asked().empty());
    QVERIFY(b.Session().CancelPressed());
    QVERIFY(!m.LongRunActive());
    QVERIFY(b.StartCalcBtn->isEnabled());
    QVERIFY(!b.StopCalcBtn->isEnabled());
    QCOMPARE(b.PageControl1->currentIndex(), int(Tbenchmarkform::Einstellungen));  // no tab change
    QVERIFY(b.PageControl1->isTabEnabled(Tbenchmarkform::Diagramme));              // enabled by Stop
    QCOMPARE(b.ClipboardCopyEdit->text(), QStringLiteral("Clipboardcopy"));        // no export
  }

  void GridErrorAndExportTab() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    OpenLossProject(m);
    ScriptedPrompts prompts;
    Tbenchmarkform& b = *benchmarkform;
    b.CosphiGrid->setRowCount(5);  // a new, empty row
    b.StartCalcBtn->click();
    const auto messages = prompts.Of(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].text, QStringLiteral("Bitte korrigieren Sie die Eingaben für die Scharparameter Uin und/oder cosφ."));
    QVERIFY(b.StartCalcBtn->isEnabled());
    QVERIFY(!b.PageControl1->isTabEnabled(Tbenchmarkform::Diagramme));
    QVERIFY(!m.LongRunActive());

    // Before any run: the preset values only.
    b.ParseTextEdit->setText(QStringLiteral("%PS-1%|%FA-1%|%PL-1,0,0%"));
    b.ClipboardBtn->click();
    const QString fa = QString::fromStdString(FormatFixed(Engine().CircuitData[0].DCAC.fsw_ac, 15, 6, UserDecimalSeparator()));
    QCOMPARE(b.ClipboardCopyEdit->text(), "%PS-1%|" + fa + "|n/a");
    QCOMPARE(QApplication::clipboard()->text(), b.ClipboardCopyEdit->text());
    // A bad index reaches the error box and copies nothing.
    QApplication::clipboard()->clear();
    b.ParseTextEdit->setText(QStringLiteral("%PLa,0,0%"));
    b.ClipboardBtn->click();
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    QVERIFY(QApplication::clipboard()->text().isEmpty());
    b.ParseHelpBtn->click();
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Message).back().text.startsWith(QStringLiteral("Mögliche Befehle:")));
  }

  // The window in both languages, grabbed into a temporary folder (or the
  // folder named by ZEPHALON_KEEP_GRABS) for a look.
  void Grabs() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    OpenLossProject(m);
    ScriptedPrompts prompts;
    Tbenchmarkform& b = *benchmarkform;
    b.PacStepCountEdit->setValue(10);
    m.ShowView(&b);
    b.StartCalcBtn->click();
    QTemporaryDir tmp;
    const QString dir = qEnvironmentVariableIsSet("ZEPHALON_KEEP_GRABS") ? qEnvironmentVariable("ZEPHALON_KEEP_GRABS")
                                                                         : tmp.path();
    for (const char* lang : {"de", "en"}) {
      if (QString(lang) == "en") m.EnglishLanguageBtn->click();
      for (int page : {0, 1, 2, 3}) {
        b.PageControl1->setCurrentIndex(page);
        Pump(20);
        QVERIFY(b.grab().save(QDir(dir).filePath(QStringLiteral("benchmark_%1_%2.png").arg(lang).arg(page))));
      }
    }
  }
};

QTEST_MAIN(BenchmarkTest)
#include "tst_benchmark.moc"
