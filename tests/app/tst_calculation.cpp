// The calculation commands: "System berechnen", recalculation on changes, the
// loss table, European and CEC efficiency and the status bar's report button.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/floatedit.h"
#include "app/losstablefrm.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "app/progressfrm.h"
#include "app/stringgrid.h"
#include "app/support/program.h"
#include "app/support/projects.h"
#include "engine/helpers.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/prompts.h"
#include "platform/gui/ribbon/statusbar.h"
#include "views/plotterfrm.h"

namespace {

// The loss table as text, one row a line, cells separated by "|".
QStringList Table() {
  QStringList rows;
  // The form is a global, so the tests call this only once StartProgram() has run.
  const TStringGrid* g = losstableform->StringGrid1;
  for (int r = 0; r < g->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < g->columnCount(); ++c) cells << g->Cell(r, c);
    rows << cells.join('|');
  }
  return rows;
}

// The captions are kept in the header items and so do not show up in the rows that Table()
// returns.
QStringList Header() {
  QStringList h;
  for (int c = 0; c < losstableform->StringGrid1->columnCount(); ++c)
    h << losstableform->StringGrid1->horizontalHeaderItem(c)->text();
  return h;
}

// Takes the losses in plain W, before the multiplier is applied, as the engine's own result rows
// hold them: 0.01234 here is shown as "12,34 mW".
TDeviceLosses Row(const char* device, const char* fraction, double cond, double on, double off, double rec,
                  uint16_t multiplier) {
  TDeviceLosses d;
  d.DeviceName = device;
  d.LossFractionName = fraction;
  d.ConductionLosses = cond;
  d.SwitchOnLosses = on;
  d.SwitchOffLosses = off;
  d.SwitchRecLosses = rec;
  d.LossMultiplicator = multiplier;
  return d;
}

// Total loss in W of the last calculation, multipliers applied.
double TotalLoss() {
  // Adds the four kinds of loss first and multiplies per row. With the rows of LossTableCells:
  // (0.01234 + 0 + 1500 + 0.000002) * 2 + 1 * 3 = 3003.02 W, which the table rounds to "3,00 kW".
  double sum = 0;
  for (const TDeviceLosses& d : Engine().DeviceLosses)
    sum += (d.ConductionLosses + d.SwitchOnLosses + d.SwitchOffLosses + d.SwitchRecLosses) * d.LossMultiplicator;
  return sum;
}

bool ReportButtonShown(Tmainform& m) { return m.dxRibbonStatusBar1->PanelVisible(1); }

}  // namespace

// Each test starts its own program, works the controls of the main form and then reads the outcome
// in two ways: Table() gives what the user sees, TotalLoss() and Engine().Reports give what the
// engine holds. Comparing the two catches a table that was not refreshed after a calculation.
class CalculationTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs this before every test function and every data row. Without it, settings left by
  // one program could change the ticked options of the next, and the expected texts need the
  // German decimal comma.
  void init() {
    RemoveSettings();
    UseGermanLocale();
  }

  void LossTableCells_data() {
    QTest::addColumn<std::vector<TDeviceLosses>>("rows");
    QTest::addColumn<QStringList>("table");
    // Even without devices there are two rows: a blank one (seven empty cells give six bars) and
    // the sum row.
    QTest::newRow("no device") << std::vector<TDeviceLosses>{}
                               << QStringList{"||||||", "Gesamtsumme||0,00 W|0,00 W|0,00 W|0,00 W|0,00 W"};
    // A device cell shows the value of one device with its multiplier behind it, while the sum row
    // has the multipliers worked in. Conduction: 0.01234 * 2 + 1 * 3 = 3.02 W; switching off: 1500
    // * 2 = 3.00 kW; recovery: 2 µW * 2 = 4 µW.
    QTest::newRow("prefixes and multipliers")
        << std::vector<TDeviceLosses>{Row("S1 (A B)", "oben", 0.01234, 0, 1500, 2e-6, 2),
                                      Row("D1 (A B)", "unten", 1, 0, 0, 0, 3)}
        << QStringList{"S1 (A B)|oben|12,34 mW x2|0,00 W x2|1,50 kW x2|2,00 µW x2|1,50 kW x2",
                       "D1 (A B)|unten|1,00 W x3|0,00 W x3|0,00 W x3|0,00 W x3|1,00 W x3", "||||||",
                       "Gesamtsumme||3,02 W|0,00 W|3,00 kW|4,00 µW|3,00 kW"};
  }
  void LossTableCells() {
    QFETCH(std::vector<TDeviceLosses>, rows);
    QFETCH(QStringList, table);
    auto program = StartProgram();
    // Feeds the rows straight to the form, so only layout, prefixes and sums are tested and no
    // calculation is involved.
    losstableform->Rebuild(rows);
    QCOMPARE(Header(), QStringList({"Bauteil", "Verlustanteil", "P_cond", "P_SwOn", "P_SwOff", "P_Rec", "Summe"}));
    QCOMPARE(Table(), table);
  }

  // Opening a project, choosing a preset and changing an input recalculate
  // the table, whatever the state of "Änderungen sofort neu berechnen".
  void InputChangeRecalculatesTheTable_data() {
    QTest::addColumn<bool>("immediate");
    QTest::newRow("immediate recalculation ticked") << true;
    QTest::newRow("unticked") << false;
  }
  void InputChangeRecalculatesTheTable() {
    QFETCH(bool, immediate);
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    m.CalculateOnChangesCheckbox->setChecked(immediate);
    SelectPreset(m, 1);
    m.CalcPLossBtn->click();
    const QStringList before = Table();
    // Three rows for the devices, then the blank row and the sum row.
    QCOMPARE(before.size(), 3 + 2);
    QVERIFY(before[0].startsWith("Halbleiterwerk HW600R12 (T1)|"));
    const double lossBefore = TotalLoss();
    QVERIFY(lossBefore > 0);

    // The edit takes kW while the preset stores W, hence 5000.0 below. No button is clicked after
    // this, so a new table can only come from the change itself.
    m.PresetPanel->PoutEdit->setValue(5);
    QCOMPARE(CurrentPreset(m).DCAC.Pacmax, 5000.0);
    const double lossAfter = TotalLoss();
    QVERIFY(lossAfter < lossBefore);
    const QStringList after = Table();
    QVERIFY(after != before);
    // Cell 6 is the last one, "Summe". Checking it against TotalLoss() ties the displayed text to
    // the engine's results of the same run.
    QCOMPARE(after.last().section('|', 6),
             QString::fromStdString(FormatEngineering(2, false, lossAfter, ',')) + "W");
  }

  void SystemCalculationClearsReportsAndRepeats() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    SelectPreset(m, 2);
    // A marker that no calculation produces. If it is still there after the click, the old reports
    // were not cleared.
    AddReport(0, "alt", "", "", "", "", "", "alter Bericht", ReportWarning);
    m.CalcPLossBtn->click();
    const QStringList first = Table();
    const auto reports = Engine().Reports.size();
    for (const TReport& r : Engine().Reports) QVERIFY(r.Device != "alt");
    // Holds whether or not this preset produces reports, so the test does not depend on their
    // number.
    QCOMPARE(ReportButtonShown(m), reports > 0);
    m.CalcPLossBtn->click();
    // The second run has the same inputs. A different table would mean that a run leaves something
    // behind that the next one picks up; a higher report count would mean that reports pile up.
    QCOMPARE(Table(), first);
    QCOMPARE(Engine().Reports.size(), reports);
  }

  // A change of a global setting recalculates only while immediate
  // recalculation is ticked, and keeps the reports of earlier runs.
  void GlobalSettingRecalculatesWhenTicked_data() {
    QTest::addColumn<bool>("immediate");
    QTest::newRow("ticked") << true;
    QTest::newRow("unticked") << false;
  }
  void GlobalSettingRecalculatesWhenTicked() {
    QFETCH(bool, immediate);
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    m.CalculateOnChangesCheckbox->setChecked(immediate);
    m.CalcPLossBtn->click();
    const QStringList results = Table();
    // Empties only the displayed table. If it fills again, a calculation has run; if it stays
    // empty, none has.
    losstableform->Rebuild({});
    const QStringList empty = Table();
    AddReport(0, "alt", "", "", "", "", "", "alter Bericht", ReportWarning);
    m.HeatsinkTempEdit->setValue(40);
    // The ticked case expects exactly the table from before the change, so the fixture's displayed
    // losses must come out the same at a heatsink temperature of 40.
    QCOMPARE(Table(), immediate ? results : empty);
    // The marker has to survive in both cases, unlike after a click on CalcPLossBtn, which removes
    // it.
    bool kept = false;
    for (const TReport& r : Engine().Reports) kept = kept || r.Device == "alt";
    QVERIFY(kept);
  }

  void ReportButtonFollowsTheReports() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    // This preset must calculate without any report at the project's own heatsink temperature,
    // otherwise the first half of the test fails.
    SelectPreset(m, 0);
    m.CalcPLossBtn->click();
    QVERIFY(Engine().Reports.empty());
    QVERIFY(!ReportButtonShown(m));
    // A junction temperature beyond the device's maximum is reported.
    m.HeatsinkTempEdit->setValue(200);
    // The explicit click makes the result independent of whether immediate recalculation is
    // ticked.
    m.CalcPLossBtn->click();
    QVERIFY(!Engine().Reports.empty());
    QVERIFY(ReportButtonShown(m));
    // A button narrower than its size hint would cut off its caption.
    QVERIFY(m.Button3->width() >= m.Button3->sizeHint().width());
  }

  // A calculation that fails leaves no results of earlier inputs in the table.
  void FailedCalculationEmptiesTheTable() {
    // Records the dialogs instead of showing them, so the expected error can be counted and does
    // not wait for a user.
    ScriptedPrompts prompts;
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    SelectPreset(m, 0);
    m.CalcPLossBtn->click();
    QCOMPARE(Table().size(), 5);
    // The trailing operator leaves an incomplete expression, which makes the calculation fail
    // after a good one has filled the table.
    Engine().Devices[0].LossFractions[0].SwitchingVoltage = "600*";
    m.CalcPLossBtn->click();
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    QCOMPARE(Table(), QStringList({"||||||", "Gesamtsumme||0,00 W|0,00 W|0,00 W|0,00 W|0,00 W"}));
  }

  // The weighted efficiencies against the operating points calculated one by
  // one through the panel: η_i = (Pac − losses) / Pac at each share of Pmax.
  void WeightedEfficiencies_data() {
    QTest::addColumn<bool>("cec");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QList<double>>("shares");
    QTest::addColumn<QList<double>>("weights");
    // Shares and weights belong together by index. The weights of each row add up to 1, so a
    // preset without losses gives 100 %.
    QTest::newRow("European") << false << QString::fromUtf8("EuroEta der aktuellen Schaltung: η_euro=")
                              << QList<double>{0.05, 0.10, 0.20, 0.30, 0.50, 1.00}
                              << QList<double>{0.03, 0.06, 0.13, 0.10, 0.48, 0.20};
    QTest::newRow("CEC") << true << QString::fromUtf8("CEC-Eta der aktuellen Schaltung: η_cec=")
                         << QList<double>{0.10, 0.20, 0.30, 0.50, 0.75, 1.00}
                         << QList<double>{0.04, 0.05, 0.12, 0.21, 0.53, 0.05};
  }
  void WeightedEfficiencies() {
    QFETCH(bool, cec);
    QFETCH(QString, prefix);
    QFETCH(QList<double>, shares);
    QFETCH(QList<double>, weights);
    ScriptedPrompts prompts;
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    SelectPreset(m, 0);
    // A copy, needed twice: to show that the run puts the preset back, and to keep the original
    // Pacmax, which the loop below overwrites through PoutEdit.
    const TCircuitData preset = CurrentPreset(m);
    (cec ? m.CalcCecEtaBtn : m.CalcEuroEtaBtn)->click();
    const auto messages = prompts.Of(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), size_t(1));
    const QString text = messages[0].text;
    QVERIFY2(text.startsWith(prefix) && text.endsWith('%'), qPrintable(text));
    const double shown = text.mid(prefix.size()).chopped(1).replace(',', '.').toDouble();
    QVERIFY(CurrentPreset(m) == preset);

    double expected = 0;
    for (int i = 0; i < shares.size(); ++i) {
      // The share is taken of the saved Pacmax and converted from W to kW for the edit.
      m.PresetPanel->PoutEdit->setValue(shares[i] * preset.DCAC.Pacmax / 1000);
      m.CalcPLossBtn->click();
      const double pac = CurrentPreset(m).DCAC.Pac;
      // With a Pac of 5000 W, losses of 100 W and a weight of 0.48, the point adds 0.48 * 98 =
      // 47.04.
      expected += weights[i] * (pac - TotalLoss()) / pac * 100;
    }
    QVERIFY(expected > 90 && expected < 100);
    QCOMPARE(text.mid(prefix.size()), QString::fromStdString(FormatFixed(expected, 7, 3, ',')) + '%');
    // Rounding to three decimals accounts for up to 0.0005; the rest is slack for floating-point
    // error.
    QVERIFY(std::abs(shown - expected) < 0.0006);
  }

  // A program started without a project has a preset without losses. Every point then has an
  // efficiency of 1, and the weights alone must add up to 100,000%.
  void LosslessPresetIsHundredPercent() {
    ScriptedPrompts prompts;
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.CalcEuroEtaBtn->click();
    m.CalcCecEtaBtn->click();
    const auto messages = prompts.Of(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), size_t(2));
    QCOMPARE(messages[0].text, QString::fromUtf8("EuroEta der aktuellen Schaltung: η_euro=100,000%"));
    QCOMPARE(messages[1].text, QString::fromUtf8("CEC-Eta der aktuellen Schaltung: η_cec=100,000%"));
  }

  // A cancelled run shows no efficiency; the current preset is calculated
  // again, so the results are its own and not those of a partial point.
  void CancelledRunShowsNoEfficiency() {
    ScriptedPrompts prompts;
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    SelectPreset(m, 0);
    m.CalcPLossBtn->click();
    const QStringList own = Table();
    const double ownLoss = TotalLoss();
    // Cleared so that the comparison at the end can only succeed if the preset was calculated
    // again after the cancellation.
    losstableform->Rebuild({});
    // The user presses "Berechnung abbrechen" once the run has begun.
    QTimer::singleShot(0, progressform, [] { progressform->Button1->click(); });
    // Returns when the run is over. The timer set above fires in between, while the run lets
    // events through.
    m.CalcEuroEtaBtn->click();
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Message).empty());
    // A flag left set would carry the cancellation over into a later run.
    QVERIFY(!progressform->CancelPressed);
    QVERIFY(!progressform->isVisible());
    QCOMPARE(Table(), own);
    QCOMPARE(TotalLoss(), ownLoss);
  }

  // A ribbon button whose command is not built is disabled, and so is its
  // shortcut; the built ones are enabled, also after a long run.
  void UnbuiltCommandsAreDisabled() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    // Entering and leaving a long run must bring back the same enabled states, so the pair comes
    // before the checks.
    m.BeginLongRun();
    m.EndLongRun();
    QToolButton* const built[] = {m.CalcPLossBtn, m.CalcEuroEtaBtn, m.CalcCecEtaBtn, m.VarBrowserRibbonBtn,
                                  m.GraphicViewRibbonBtn, m.LossTableRibbonBtn, m.ProjectMenuRibbonBtn,
                                  m.BenchmarkRibbonBtn, m.OptimizeChipsBtn, m.OptimizeAndCalcByFrequencyBtn,
                                  m.BatchProcessingBtn, m.ExportEtaCurveCSVBtn, m.ExportAllPresetsBtn,
                                  m.ImportParallelChipsBtn, m.ImportCSVParameterBtn};
    for (QToolButton* b : built) QVERIFY2(b->isEnabled() && m.CommandBuilt(b), qPrintable(b->objectName()));
    for (QToolButton* b : m.findChildren<QToolButton*>()) {
      if (m.CommandBuilt(b)) continue;
      QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
      b->click();  // nothing happens
    }
    // Applies only while the plotter command is not built. The form may not exist at all, hence
    // the null test before isVisible().
    if (!m.CommandBuilt(m.PlotterRibbonBtn)) {
      QTest::keyClick(&m, Qt::Key_F4, Qt::ControlModifier);
      QVERIFY(!plotterform || !plotterform->isVisible());
    }
  }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// below it.
QTEST_MAIN(CalculationTest)
#include "tst_calculation.moc"
