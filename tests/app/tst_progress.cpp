// The calculation progress window: a press of its button reaches the running
// loop, the estimate follows the lower bar, the taskbar progress is reset.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/mainfrm.h"
#include "app/progress2frm.h"
#include "app/progressfrm.h"
#include "app/support/program.h"
#include "engine/host.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/taskbar.h"

// Drives the progress windows through the Host() calls that a calculation uses, then checks the
// forms, the main window's title and long-run state, and the taskbar. A run is bracketed by a
// start call and a close call, with updates and cancel polls in between; one test leaves the run
// by a throw inside RunCommand instead. Every test but RemainingTime starts a program first,
// because the forms it reads are globals that belong to the running application.
class ProgressTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RemoveSettings(); }

  void CancelReachesTheRunningLoop() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    IHost& host = Host();
    host.CalcProgressStart(" Wirkungsgradberechnung wird durchgeführt... ", "Berechne Wirkungsgrad");
    QVERIFY(progressform->isVisible());
    QCOMPARE(progressform->GroupBox1->title(), QString::fromUtf8(" Wirkungsgradberechnung wird durchgeführt... "));
    QCOMPARE(QApplication::activeModalWidget(), progressform);
    // The press arrives as an event while the loop runs.
    QTimer::singleShot(30, progressform->Button1, [] { QTest::mouseClick(progressform->Button1, Qt::LeftButton); });
    // Declared outside the loop because its final value tells the two endings apart: a seen press
    // breaks out with step below steps, a missed one leaves them equal.
    int step = 0;
    const int steps = 100000;
    // The test never processes events itself, so the timer's click arrives only if the host calls
    // in this loop do. At 200 µs a pass the loop lasts about 20 s, far longer than the 30 ms
    // before the click.
    for (; step < steps; ++step) {
      if (host.CalcProgressCancelPressed()) break;
      host.CalcProgressUpdate(step % 101, step * 100 / steps);
      QThread::usleep(200);
    }
    QVERIFY2(step < steps, "the loop never saw the cancel button");
    // A press is only reported to the loop; the run counts as active until the close call ends it.
    QVERIFY(m.LongRunActive());
    host.CalcProgressClose();
    QVERIFY(!progressform->isVisible());
    QVERIFY(!m.LongRunActive());
    QCOMPARE(m.Win7Taskbar->state(), TaskbarProgress::State::NoProgress);

    // The next run starts with the flag cleared.
    host.CalcProgressStart("x", "y");
    QVERIFY(!host.CalcProgressCancelPressed());
    host.CalcProgressClose();
  }

  void BarsLabelsAndTaskbar() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    IHost& host = Host();
    host.CalcProgressStart("a", "b");
    QCOMPARE(m.Win7Taskbar->state(), TaskbarProgress::State::Normal);
    host.CalcProgressUpdate(40, 73);
    QCOMPARE(progressform->ProgressLbl1->text(), QString("40%"));
    QCOMPARE(progressform->ProgressLbl2->text(), QString("73%"));
    // The taskbar and the title follow the second value. 40 and 73 differ so that swapped bars
    // would show up here.
    QCOMPARE(m.Win7Taskbar->value(), 73);
    QVERIFY(m.windowTitle().contains("73%"));
    host.CalcProgressClose();
    QCOMPARE(m.windowTitle(), QString("Zephalon"));

    host.ProcessingProgressStart("Projekt wird geöffnet...");
    QVERIFY(progress2form->isVisible());
    host.ProcessingProgressUpdate(33);
    QCOMPARE(progress2form->ProgressLbl1->text(), QString("33%"));
    QCOMPARE(m.Win7Taskbar->value(), 33);
    host.ProcessingProgressClose();
    QVERIFY(!progress2form->isVisible());
    QCOMPARE(m.Win7Taskbar->state(), TaskbarProgress::State::NoProgress);
  }

  void RemainingTime() {
    // The expected texts fit remaining = elapsed * (100 - position) / position, in seconds. For 25
    // s at 20 that is 25 * 80 / 20 = 100 s, shown as 1 min 40 s. Leading units that are zero are
    // left out.
    struct Case {
      double elapsed;
      int position;
      const char* text;
    } cases[] = {
        {10, 0, ""},  // no estimate while the bar stands at 0
        {10, 100, "Verbleibende Berechnungszeit: 0 s"},
        {10, 50, "Verbleibende Berechnungszeit: 10 s"},
        {25, 20, "Verbleibende Berechnungszeit: 1 min 40 s"},
        {2.5, 50, "Verbleibende Berechnungszeit: 2 s"},  // 2.5 s: halves to even
        {3725, 50, "Verbleibende Berechnungszeit: 1 h 2 min 5 s"},
        {90061, 50, "Verbleibende Berechnungszeit: 1 Tage 1 h 1 min 1 s"},
    };
    for (const auto& c : cases) QCOMPARE(RemainingTimeText(c.elapsed, c.position, 100), QString(c.text));
  }

  void EstimateKeepsTextAtZero() {
    auto program = StartProgram();
    // A marker text tells a label that was left alone from one that was cleared, since the
    // estimate itself is empty at position 0.
    progressform->Label2->setText("...");
    progressform->Start();
    progressform->Progressbar2->setValue(0);
    progressform->myRefresh();
    QCOMPARE(progressform->Label2->text(), QString("..."));
    // With a full bar the remaining time is 0 whatever has elapsed, so the expected text doesn't
    // depend on how fast the test runs.
    progressform->Progressbar2->setValue(100);
    progressform->myRefresh();
    QCOMPARE(progressform->Label2->text(), QString("Verbleibende Berechnungszeit: 0 s"));
  }

  void FailedCommandClosesProgress() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    ScriptedPrompts prompts;
    RunCommand([] {
      Host().CalcProgressStart("a", "b");
      // The throw skips any CalcProgressClose, so the window and the long-run state checked below
      // have to be reset by the failure handling in RunCommand.
      throw std::runtime_error("Abbruch");
    });
    QVERIFY(!progressform->isVisible());
    QVERIFY(!m.LongRunActive());
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
  }
};

QTEST_MAIN(ProgressTest)
#include "tst_progress.moc"
