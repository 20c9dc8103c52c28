// The benchmark window's settings tab (grid prompts, step count, live
// previews during a run, Stop) and its efficiency and loss diagrams, through
// the running program and the diagram kit's recording back end.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <QGroupBox>
#include <QtTest>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "app/support/projects.h"
#include "engine/benchmark.h"
#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/diagram/recorder.h"
#include "platform/gui/prompts.h"
#include "views/benchmarkfrm.h"

namespace {

// Drives a calculation window through its own buttons, fields and grids, then compares cells,
// labels, recorded drawing items and pixels with expected values. Fixture starts the program,
// loads the project and fills the grids; a click on the start button puts its results into
// Session().ScharValues, and the previews and the diagram are painted from there. A recorder has
// to be attached to a kit before the repaint whose items are read, and Lines then picks the curves
// out of the last paint by pen width. The start click returns only when the run has ended, so the
// state during a run is seen from timer callbacks. Row 0 of both grids holds the caption, so
// Column reads from row 1.
QStringList Column(const QTableWidget* g) {
  QStringList l;
  for (int r = 1; r < g->rowCount(); ++r) l << GridCell(g, r);
  return l;
}

// Each grid gets one row more than it has values, because the caption takes row 0; three voltages
// make four rows. The cells are text as a user would type it, so fractions carry a decimal comma.
void SetGrids(Tbenchmarkform& b, const QStringList& uin, const QStringList& cosphi) {
  FillGridColumn(b.UinGrid, static_cast<int>(uin.size()) + 1, QStringLiteral("Uin [V]"), uin);
  FillGridColumn(b.CosphiGrid, static_cast<int>(cosphi.size()) + 1, QStringLiteral("cosφ"), cosphi);
}

// Turns the packed colour that GetPlotColor returns into a QColor, so that it can be compared
// directly with the colour of a recorded item.
QColor Colour(uint32_t packed) {
  uint8_t r = 0, g = 0, bl = 0;
  UnpackRGB(packed, r, g, bl);
  return QColor(r, g, bl);
}

// Lines of the last paint drawn with the given role and pen width.
std::vector<DiagramItem> Lines(const DiagramRecorder& rec, double width) {
  std::vector<DiagramItem> r;
  for (const DiagramItem& i : rec.LastPaint())
    if (i.role == QLatin1String("curve") && i.kind == DiagramItem::Line && i.width == width) r.push_back(i);
  return r;
}

// The program with the loss fixture, the benchmark window shown, a 3 x 2 grid.
struct Fixture {
  // Members are initialised in the order they are declared, so program has to stay first: m is
  // taken from it, and benchmarkform is dereferenced only after StartProgram has run.
  std::unique_ptr<ProgramWindows> program = StartProgram();
  Tmainform& m = program->main();
  Tbenchmarkform& b = *benchmarkform;
  Fixture(int steps = 10) {
    OpenLossProject(m);
    m.ShowView(&b);
    // Three voltages times two power factors give 6 points, the number of curves the diagram tests
    // count on.
    SetGrids(b, {QStringLiteral("300"), QStringLiteral("400"), QStringLiteral("500")},
             {QStringLiteral("1,00"), QStringLiteral("0,90")});
    b.PacStepCountEdit->setValue(steps);
    b.resize(1300, 850);
    Pump(20);
  }
};

// Without the environment variable the result lies inside tmp, which deletes its folder when it is
// destroyed, so the caller has to keep tmp alive while it writes there.
QString GrabDir(QTemporaryDir& tmp) {
  return qEnvironmentVariableIsSet("ZEPHALON_KEEP_GRABS") ? qEnvironmentVariable("ZEPHALON_KEEP_GRABS") : tmp.path();
}

}  // namespace

class BenchmarkWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls init before every test function, so settings stored by one test do not reach the
  // next.
  void init() { RemoveSettings(); }

  void OpensFromRibbonAndShortcut() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    QVERIFY(!benchmarkform->isVisible());
    QVERIFY(!benchmarkform->parentWidget());  // a top-level window of its own
    QVERIFY(m.BenchmarkRibbonBtn->isEnabled());
    // Qt matches a window shortcut only while its window is the active one, so the main window is
    // activated before the key is sent.
    QApplication::setActiveWindow(&m);
    QTest::keyClick(&m, Qt::Key_F5, Qt::ControlModifier);
    QVERIFY(benchmarkform->isVisible());
    // manhattanLength is |dx| + |dy|, which leaves room for rounding when the centres are
    // computed: an offset of 1 by 3 pixels passes, 3 by 2 does not.
    QVERIFY((benchmarkform->geometry().center() - m.geometry().center()).manhattanLength() <= 4);
    QCOMPARE(benchmarkform->windowTitle(), QStringLiteral("Benchmark Tool"));
    // The diagram's texts follow the language until the user changes them.
    benchmarkform->AchsentextXEdit->setText(QStringLiteral("P [kW]"));
    m.EnglishLanguageBtn->click();
    QCOMPARE(benchmarkform->AchsentextZEdit->text(), QStringLiteral("Input voltage [V]"));
    QCOMPARE(benchmarkform->TitelEdit->text(), QStringLiteral("Eta over Pac and Uin"));
    QCOMPARE(benchmarkform->AchsentextXEdit->text(), QStringLiteral("P [kW]"));
  }

  // Every case starts from the same grid, queues one answer, clicks the button and then looks at
  // both the grid and the prompts that were shown. An answer reads first value, last value, number
  // of rows.
  void VoltageGridByPrompt() {
    Fixture f;
    Tbenchmarkform& b = f.b;
    // Taken once before the loop; it restores the grid for each case and is also what an unchanged
    // grid is compared with.
    const QStringList before = Column(b.UinGrid);
    struct Case {
      const char* answer;  // nullptr: Cancel
      QStringList rows;    // empty: unchanged
      bool invalid = false, error = false;
    };
    // The values are evenly spaced and shown rounded: 0,10,4 has a step of 3.33, so 3.33 and 6.67
    // appear as 3 and 7. A first value above the last counts down. Row counts of 1 and 1001 bring
    // a message, while a wrong separator, a fourth part or a non-number brings an error; in both
    // situations the grid stays as it was.
    const Case cases[] = {
        {"200,600,3", {"200", "400", "600"}},
        {"0,10,4", {"0", "3", "7", "10"}},
        {"600,200,3", {"600", "400", "200"}},
        {"200,600,1", {}, true},
        {"200,600,1001", {}, true},
        {"1,2,1000", {}},  // the most rows
        {nullptr, {}},
        {"200;600;3", {}, false, true},
        {"200,600,3,4", {}, false, true},
        {"200,6x0,3", {}, false, true},
    };
    for (const Case& c : cases) {
      SetGrids(b, before, Column(b.CosphiGrid));
      // A new object per case, so the prompts counted below belong to this case alone.
      ScriptedPrompts prompts;
      if (c.answer) prompts.QueueText(QString::fromLatin1(c.answer));
      else prompts.QueueCancel();
      b.UinAdd2Btn->click();
      const QString what = QString::fromLatin1(c.answer ? c.answer : "Cancel");
      const auto inputs = prompts.Of(ScriptedPrompts::Kind::Input);
      QVERIFY2(inputs.size() == 1, qPrintable(what));
      if (QLatin1String(c.answer ? c.answer : "") == QLatin1String("1,2,1000")) {
        // 1000 values plus the caption row. This case has no expected rows in the table, so it
        // must not reach the "unchanged" comparison in the other branch.
        QCOMPARE(b.UinGrid->rowCount(), 1001);
      } else {
        QCOMPARE(Column(b.UinGrid), c.rows.isEmpty() ? before : c.rows);
      }
      QCOMPARE(GridCell(b.UinGrid, 0), QStringLiteral("Uin [V]"));
      const auto messages = prompts.Of(ScriptedPrompts::Kind::Message);
      QVERIFY2(messages.size() == (c.invalid ? 1u : 0u), qPrintable(what));
      if (c.invalid) QCOMPARE(messages[0].text, QStringLiteral("Eingabe ungültig."));
      QVERIFY2(prompts.Of(ScriptedPrompts::Kind::Error).size() == (c.error ? 1u : 0u), qPrintable(what));
    }
  }

  // The label shows a product: Pac steps x voltages x power factors x loss fractions summed over
  // the devices x integration steps, and x presets when all circuits are chosen. The test changes
  // one factor at a time and scales the expected number to match.
  void GridButtonsAndStepCount() {
    auto program = StartProgram({PanelProject()});  // three presets
    Tmainform& m = program->main();
    Tbenchmarkform& b = *benchmarkform;
    m.ShowView(&b);
    SetGrids(b, {QStringLiteral("400"), QStringLiteral("600"), QStringLiteral("800")},
             {QStringLiteral("1"), QStringLiteral("0,9"), QStringLiteral("0,8")});
    b.CalcCurrentCircuit->setChecked(true);
    b.PacStepCountEdit->setValue(50);
    b.IntegrationStepsEdit->setValue(100);
    // Summed from the loaded project rather than written as a constant, so the expected count
    // follows the devices in PanelProject.
    double fractions = 0;
    for (const TDevice& d : Engine().Devices) fractions += static_cast<double>(d.LossFractions.size());
    auto label = [](double steps) {
      return QString::fromStdString(FormatEngineering(1, false, steps, UserDecimalSeparator())) + " Schritte";
    };
    // 50 * 3 * 3 * 100 = 45000 steps per loss fraction for a single preset.
    const double one = 50.0 * 3 * 3 * fractions * 100;
    QCOMPARE(b.NrOfCalcStepsLbl->text(), label(one));
    b.CalcAllCircuits->setChecked(true);
    QCOMPARE(b.NrOfCalcStepsLbl->text(), label(3 * one));
    // Typing into a grid does not recount; the buttons do.
    b.UinAddBtn->click();
    QCOMPARE(b.UinGrid->rowCount(), 5);
    QVERIFY(GridCell(b.UinGrid, 4).isEmpty());
    // The new row counts although it is still empty: three presets with 4 instead of 3 voltages
    // give 3 * one * 4 / 3 = 4 * one.
    QCOMPARE(b.NrOfCalcStepsLbl->text(), label(4 * one));
    // Four data rows and five clicks: three clicks delete, the other two find only one row left
    // and change nothing.
    for (int i = 0; i < 5; ++i) b.UinDeleteBtn->click();
    QCOMPARE(Column(b.UinGrid), QStringList{"400"});  // the last data row stays
    b.CosphiAddBtn->click();
    b.CosphiRemoveBtn->click();
    b.CosphiRemoveBtn->click();
    QCOMPARE(Column(b.CosphiGrid), (QStringList{"1", "0,9"}));
    // One voltage instead of three divides by 3, two power factors instead of three multiply by 2
    // / 3, so the result is 2 / 3 of one.
    QCOMPARE(b.NrOfCalcStepsLbl->text(), label(3 * one / 3 * 2 / 3));
    // The integration steps reach the main window and its settings.
    b.IntegrationStepsEdit->setValue(200);
    QCOMPARE(m.IntegrationStepsEdit->Value(), 200.0);
    QCOMPARE(Engine().CalcSettings.IntegrationSteps, 200);
  }

  // The start click blocks until the run is over, yet the run lets events through, so a timer can
  // inspect the window and press Stop in the middle of it. Ten voltages, three power factors and
  // 5000 steps keep the run going long enough for that.
  void RunWithLivePreviewsAndStop() {
    Fixture f(5000);
    Tbenchmarkform& b = f.b;
    ScriptedPrompts prompts;
    QStringList uins;
    for (int u = 300; u <= 750; u += 50) uins << QString::number(u);
    SetGrids(b, uins, {QStringLiteral("1"), QStringLiteral("0,9"), QStringLiteral("0,8")});
    DiagramRecorder eta, loss;
    b.Preview1Kit().SetRecorder(&eta);
    b.Preview2Kit().SetRecorder(&loss);
    // Before any run: empty axes with usable ranges.
    b.PaintBox2Paint();
    b.PaintBox3Paint();
    for (DiagramRecorder* r : {&eta, &loss}) {
      QVERIFY(r->Texts("tick-x").size() >= 2);
      QVERIFY(r->Texts("tick-y").size() >= 2);
      QCOMPARE(Lines(*r, 4).size(), size_t(0));
    }
    QVERIFY(eta.Texts("caption-y").contains(QStringLiteral("Wirkungsgrad [%]")));
    QVERIFY(loss.Texts("caption-y").contains(QStringLiteral("Verlustleistung [kW]")));
    // Drops the paints made before the run, so that the starts counted from here on come from the
    // run itself.
    eta.Clear();
    int polls = 0, paintsWithCurves = 0;
    bool lockedSeen = false, firstPoll = true;
    QTimer poller;
    // A failed QVERIFY in here leaves only the lambda, not the test function. lockedSeen is
    // therefore set after the lock checks and verified once the run has returned.
    QObject::connect(&poller, &QTimer::timeout, &b, [&] {
      ++polls;
      if (firstPoll) {
        firstPoll = false;
        QVERIFY(!b.IntegrationStepsEdit->isEnabled());
        QVERIFY(!b.UinAdd2Btn->isEnabled());
        QVERIFY(f.m.LongRunActive());
        lockedSeen = true;
        // The reset ranges still give usable axes.
        QVERIFY(eta.Texts("tick-y").size() >= 2);
      }
      // Counts polls at which the latest paint held a curve, not paints; the same paint may be
      // counted more than once.
      if (!Lines(eta, 2.0 * Host().AntiAliasMode()).empty()) ++paintsWithCurves;
      // Stop waits for the second paint, which is what makes the check for at least two paints
      // after the run hold.
      if (eta.starts >= 2 && b.StopCalcBtn->isEnabled()) b.StopCalcBtn->click();
    });
    poller.start(10);
    b.StartCalcBtn->click();
    poller.stop();
    QVERIFY(lockedSeen);
    QVERIFY(b.Session().CancelPressed());
    QVERIFY(b.IntegrationStepsEdit->isEnabled());
    QVERIFY(b.StartCalcBtn->isEnabled());
    QVERIFY(!f.m.LongRunActive());
    QVERIFY(eta.starts >= 2);  // repainted at the polls
    QVERIFY(paintsWithCurves >= 1);
    // Points not calculated are left out, never drawn as 0.
    for (const DiagramItem& i : Lines(eta, 2.0 * Host().AntiAliasMode()))
      for (const auto& d : i.data) QVERIFY(d[1] > 0);
    QVERIFY(!b.PaintBox4->Picture().isNull());
  }

  // One share per input voltage (a single power factor): bars separated by
  // gaps up to 9 shares, of H / N pixels overlapping by one from 20 on.
  void WorkerBars() {
    // Four steps per point are enough, since only the finished bars are looked at.
    Fixture f(4);
    Tbenchmarkform& b = f.b;
    ScriptedPrompts prompts;
    for (int n : {9, 20}) {
      QStringList uins;
      for (int u = 0; u < n; ++u) uins << QString::number(300 + 10 * u);
      SetGrids(b, uins, {QStringLiteral("1")});
      b.StartCalcBtn->click();
      const QImage bars = b.PaintBox4->Picture();
      const int h = bars.height(), x = bars.width() / 2;
      for (int i = 0; i < n; ++i) {
        // With n = 9 and a height of 184 the pitch is 20: bar 1 runs from 24 to 40, and white
        // follows until bar 2 starts at 44. With n = 20 and a height of 200, bar 1 runs from 9 to
        // 20 and bar 2 starts at 19, hence the overlap.
        const double top = n <= 9 ? (h - 4.0) / n * i + 4 : i * double(h) / n - 1;
        const double bottom = n <= 9 ? (h - 4.0) / n * (i + 1) : (i + 1) * double(h) / n;
        const int t = qRound(top), bt = qRound(bottom);
        // Sampled halfway down the bar, where rounding of its edges cannot matter.
        QCOMPARE(bars.pixelColor(x, (t + bt) / 2), QColor(0, 255, 0));
        if (n <= 9) QCOMPARE(bars.pixelColor(x, bt + 1), QColor(Qt::white));  // the gap below
      }
      // Row 2 lies in the 4 pixel margin above the first bar.
      if (n <= 9) QCOMPARE(bars.pixelColor(x, 2), QColor(Qt::white));
    }
  }

  // One run supplies the results for everything below, and the steps build on each other: check
  // boxes are clicked back after use, and the changes to the results themselves come only after
  // the diagrams that need them whole.
  void CompleteRunAndDiagrams() {
    Fixture f(10);
    Tbenchmarkform& b = f.b;
    ScriptedPrompts prompts;
    b.StartCalcBtn->click();
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
    // The indexes are preset, power factor, voltage, so rows[1][0] is power factor 0.90 at 300 V.
    // This is a reference into the session, not a copy.
    const auto& rows = b.Session().ScharValues[0];
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].size(), size_t(3));
    const int m = Host().AntiAliasMode();

    // Worker bars: every share finished, a full-length lime-green bar.
    const QImage bars = b.PaintBox4->Picture();
    QCOMPARE(bars.pixelColor(bars.width() - 6, 8), QColor(0, 255, 0));

    // Previews after the run: the last run's curves, one per point.
    DiagramRecorder eta;
    b.Preview1Kit().SetRecorder(&eta);
    b.PaintBox2Paint();
    QCOMPARE(Lines(eta, 2.0 * m).size(), size_t(6));
    // Preview curves are coloured by point number, so the sixth curve has plot colour 5.
    QCOMPARE(Lines(eta, 2.0 * m)[5].color, Colour(GetPlotColor(5)));

    b.PageControl1->setCurrentIndex(Tbenchmarkform::Diagramme);
    Pump(20);
    DiagramRecorder rec;
    b.Kit().SetRecorder(&rec);
    // 3-D efficiency after the run: one curve per point, blue to red by power-factor row.
    QVERIFY(b.use3dcheckbox->isChecked());
    QVERIFY(b.RadioButton1->isChecked());
    b.RepaintGraph();
    auto curves = Lines(rec, 2.0 * m);
    QCOMPARE(curves.size(), size_t(6));
    QCOMPARE(curves[0].color, QColor(0, 0, 255));
    QCOMPARE(curves[5].color, QColor(255, 0, 0));
    QCOMPARE(curves[0].data.size(), size_t(10));
    const QString sep(QChar::fromLatin1(UserDecimalSeparator()));
    QCOMPARE(rec.Texts("legend"), (QStringList{"cosphi=1" + sep + "00", "cosphi=0" + sep + "90"}));
    // Grid lines between neighbouring voltage rows end with 10 points: one per point.
    QCOMPARE(Lines(rec, m).size(), size_t(2 * 2 * 10));
    b.nogridcheckbox->click();
    QCOMPARE(Lines(rec, m).size(), size_t(0));
    // The second click brings the grid lines back for the steps that follow.
    b.nogridcheckbox->click();
    // Efficiency ranges: smallest and largest efficiency +- 0.05.
    double etaMax = 0;
    // The extremes are searched in the results again, so the axis fields are checked against the
    // data and not against the window's own range calculation.
    for (const auto& row : rows)
      for (const TScharValue& p : row)
        for (const TCalcValues& v : p.CalcValues) etaMax = std::max(etaMax, static_cast<double>(v.Eta));
    QVERIFY(qAbs(b.AchseYMaxEdit->value() - (etaMax + 0.05)) < 1e-5);
    // The voltage axis leaves 15 % on either side: 500 V gives 575 and 300 V gives 255.
    QVERIFY(qAbs(b.AchseZMaxEdit->value() - rows[0][2].Uin * 1.15) < 1e-5);
    QVERIFY(qAbs(b.AchseZMinEdit->value() - rows[0][0].Uin * 0.85) < 1e-5);

    // Losses: the y axis to 1.15 x the largest loss, from 0; the first marker red.
    b.DrawSymbolsCheckbox->click();
    b.RadioButton2->click();
    QCOMPARE(b.TitelEdit->text(), QStringLiteral("Ploss über Pac und Uin"));
    double plossMax = 0;
    for (const auto& row : rows)
      for (const TScharValue& p : row)
        for (const TCalcValues& v : p.CalcValues) plossMax = std::max(plossMax, static_cast<double>(v.Ploss));
    QVERIFY(qAbs(b.AchseYMaxEdit->value() - plossMax * 1.15) < 1e-5);
    QCOMPARE(b.AchseYMinEdit->value(), 0.0);
    std::vector<DiagramItem> markers;
    for (const DiagramItem& i : rec.LastPaint())
      if (i.kind == DiagramItem::Marker) markers.push_back(i);
    // Six curves with 10 points each. Only the first marker of the curve is red; the second
    // already has the curve's blue.
    QCOMPARE(markers.size(), size_t(6 * 10));
    QCOMPARE(markers[0].color, QColor(Qt::red));
    QCOMPARE(markers[1].color, QColor(0, 0, 255));
    b.DrawSymbolsCheckbox->click();

    // One device's switch-on losses.
    b.DeviceSelectBoxDropDown();
    QCOMPARE(b.DeviceSelectBox->count(), int(Engine().Devices.size()));
    // Entry 1 stands for the switch-on losses, as the comparison with SwitchOnLossValues below
    // shows. It is chosen before the radio button, whose click then draws with it.
    b.SemiconductorLossCombobox->setCurrentIndex(1);
    b.RadioButton6->click();
    QCOMPARE(b.TitelEdit->text(), QStringLiteral("Halbleiterverluste über Pac und Uin"));
    double onMax = 0;
    for (const auto& row : rows)
      for (const TScharValue& p : row)
        for (double v : p.ThreadDevices[0].SwitchOnLossValues) onMax = std::max(onMax, v);
    QVERIFY(onMax > 0);
    QVERIFY(qAbs(b.AchseYMaxEdit->value() - onMax * 1.15) < 1e-5);
    curves = Lines(rec, 2.0 * m);
    QCOMPARE(curves.size(), size_t(6));
    // In the 3-D items the drawn value is the third coordinate, although its axis fields are
    // called AchseY.
    QCOMPARE(curves[0].data[3][2], rows[0][0].ThreadDevices[0].SwitchOnLossValues[3]);

    // 2-D "Nur Uin", second power factor: one curve per voltage in plot colours 0, 1, 2.
    b.RadioButton1->click();
    b.use3dcheckbox->click();
    // isVisibleTo asks whether the group would be visible with the window shown, so the answer
    // does not depend on the window being on screen.
    QVERIFY(!b.Group3D->isVisibleTo(&b));
    QVERIFY(b.Group2D->isVisibleTo(&b));
    b.RadioButton5->click();
    b.cosphiuinselector->setCurrentIndex(1);
    b.RepaintGraph();
    curves = Lines(rec, 2.0 * m);
    QCOMPARE(curves.size(), size_t(3));
    for (int i = 0; i < 3; ++i) QCOMPARE(curves[static_cast<size_t>(i)].color, Colour(GetPlotColor(i)));
    const char s = UserDecimalSeparator();
    QCOMPARE(rec.LastPaint().empty(), false);
    QStringList legend;
    for (const DiagramItem& i : rec.LastPaint())
      if (i.role == QLatin1String("legend") && i.kind == DiagramItem::Text) legend << i.text;
    // The first entry belongs to the second power factor at the lowest voltage, since the selector
    // is at index 1 and the voltages run in grid order.
    QCOMPARE(legend.first(),
             QString::fromStdString(FormatFixed(rows[1][0].cosphi, 15, 2, s) + "/" + FormatGeneral(rows[1][0].Uin, s) + "V"));
    // "cosφ und Uin": all six curves.
    b.RadioButton3->click();
    QCOMPARE(Lines(rec, 2.0 * m).size(), size_t(6));
    QVERIFY(!b.cosphiuinselector->isEnabled());

    // Points without the flag are left out of the diagram.
    auto& p = b.Session().ScharValues[0][0][0];
    for (size_t k = 5; k < p.CalcValues.size(); ++k) p.CalcValues[k].Calculated = false;
    b.RepaintGraph();
    QCOMPARE(Lines(rec, 2.0 * m)[0].data.size(), size_t(5));

    // A preset index outside the results: nothing in 2-D, the placeholder in 3-D.
    b.Session().global_circuitdata_index = 5;
    rec.Clear();
    b.RepaintGraph();
    // Zero starts means that no paint was begun at all, which is stricter than finding no curves.
    QCOMPARE(rec.starts, 0);
    b.use3dcheckbox->click();
    QVERIFY(rec.Texts("caption-x").contains(QStringLiteral("n/a [n/a]")) ||
            rec.Texts("caption-z").contains(QStringLiteral("n/a [n/a]")));
    QCOMPARE(Lines(rec, 2.0 * m).size(), size_t(0));
    b.Kit().SetRecorder(nullptr);

    // Picture export: BMP and metafile (SVG) through the save dialog; Cancel writes nothing.
    QTemporaryDir tmp;
    const QString bmp = QDir(tmp.path()).filePath(QStringLiteral("d.bmp"));
    const QString wmf = QDir(tmp.path()).filePath(QStringLiteral("d.wmf"));
    // Answers are used up in the order they are queued, so the three must match the three triggers
    // below: BMP, metafile, and a second BMP that is cancelled.
    prompts.Clear();
    prompts.QueueText(bmp);
    prompts.QueueText(wmf);
    prompts.QueueCancel();
    b.DiagramExportFileMenu->actions()[0]->trigger();
    b.DiagramExportFileMenu->actions()[1]->trigger();
    b.DiagramExportFileMenu->actions()[0]->trigger();
    const auto saves = prompts.Of(ScriptedPrompts::Kind::SaveFile);
    // The cancelled dialog is recorded too, hence three entries but only two files.
    QCOMPARE(saves.size(), size_t(3));
    QCOMPARE(saves[0].file.fileName, QStringLiteral("Diagramm.bmp"));
    QCOMPARE(saves[1].file.filter, QStringLiteral("Windows-Meta-Datei (*.wmf)|*.wmf|Alle Dateien (*.*)|*.*"));
    // QImage stays null with a width of 0 when a file cannot be loaded, so this proves a readable
    // picture.
    QVERIFY(QImage(bmp).width() > 0);
    QFile svg(QDir(tmp.path()).filePath(QStringLiteral("d.svg")));  // a metafile is written as SVG
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Message).empty());
    // Exactly d.bmp and d.svg: nothing may be left under the .wmf name that was entered, nor from
    // the cancelled export.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files).size(), 2);
  }

  // The window during and after a run in both languages, grabbed into a
  // temporary folder (or the folder named by ZEPHALON_KEEP_GRABS) for a look.
  void Grabs() {
    QTemporaryDir tmp;
    const QString dir = GrabDir(tmp);
    for (const char* lang : {"de", "en"}) {
      // Each language gets a newly started program, so the second pass does not inherit the tab,
      // diagram type or texts of the first.
      Fixture f(3000);
      Tbenchmarkform& b = f.b;
      ScriptedPrompts prompts;
      SetGrids(b, {QStringLiteral("400"), QStringLiteral("600"), QStringLiteral("800")},
               {QStringLiteral("1"), QStringLiteral("0,9"), QStringLiteral("0,8")});
      if (QString(lang) == "en") f.m.EnglishLanguageBtn->click();
      b.PageControl1->setCurrentIndex(Tbenchmarkform::Einstellungen);
      int polls = 0;
      QTimer poller;
      QObject::connect(&poller, &QTimer::timeout, &b, [&] {
        // The picture is taken once, at the second tick, while the start click below is still
        // running. A run that ends sooner leaves no such picture, and the test does not require
        // one.
        if (++polls == 2) b.grab().save(QDir(dir).filePath(QStringLiteral("benchwin_%1_run.png").arg(lang)));
      });
      poller.start(10);
      b.StartCalcBtn->click();
      poller.stop();
      // Selected again so that the "after" picture shows the settings tab whatever page the run
      // has left open.
      b.PageControl1->setCurrentIndex(Tbenchmarkform::Einstellungen);
      Pump(20);
      QVERIFY(b.grab().save(QDir(dir).filePath(QStringLiteral("benchwin_%1_after.png").arg(lang))));
      b.PageControl1->setCurrentIndex(Tbenchmarkform::Diagramme);
      Pump(20);
      QVERIFY(b.grab().save(QDir(dir).filePath(QStringLiteral("benchwin_%1_3d.png").arg(lang))));
      // Two changes go into the last picture: losses instead of efficiency, and 2-D instead of
      // 3-D.
      b.RadioButton2->click();
      b.use3dcheckbox->click();
      Pump(20);
      QVERIFY(b.grab().save(QDir(dir).filePath(QStringLiteral("benchwin_%1_2d.png").arg(lang))));
    }
  }
};

// Creates the QApplication the widgets need and runs the private slots. The class is declared in a
// .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(BenchmarkWindowTest)
#include "tst_benchmarkwindow.moc"
