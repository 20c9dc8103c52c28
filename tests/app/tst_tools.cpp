// The tools tab's calculators and the variable browser, through their widgets.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>
#include <limits>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "app/support/program.h"
#include "app/support/projects.h"
#include "app/toolscalculators.h"
#include "app/varbrowserfrm.h"
#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/state.h"

namespace {

// Name, formula, value and description of every node below `item`, depth first.
QStringList Rows(const QTreeWidgetItem* item, const QString& indent = {}) {
  // A leaf becomes one line "name|formula|value|description", a group one line "name/" followed by
  // its children two spaces deeper, so a single list comparison checks order, nesting and texts.
  // An item without children gives an empty list.
  QStringList out;
  for (int i = 0; i < item->childCount(); ++i) {
    const QTreeWidgetItem* c = item->child(i);
    // A childless node counts as a leaf only if it has a value or a description; an empty group
    // therefore still appears as "name/" and not as "name|||".
    if (c->childCount() > 0 || (c->text(2).isEmpty() && c->text(3).isEmpty())) {
      out << indent + c->text(0) + "/";
      out << Rows(c, indent + "  ");
    } else {
      out << indent + QStringList{c->text(0), c->text(1), c->text(2), c->text(3)}.join('|');
    }
  }
  return out;
}

// The same name can stand in several groups, so the search runs through all levels for an exact
// match in column 0 and then accepts only an item whose direct parent is `group`. The result is
// null if there is none; a top-level item has no parent and never matches.
QTreeWidgetItem* Find(QTreeWidget* tree, const QString& group, const QString& name) {
  for (QTreeWidgetItem* item : tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0))
    if (item->parent() && item->parent()->text(0) == group) return item;
  return nullptr;
}

}  // namespace

// Each test that needs the window starts its own program, keeps it in a local for the whole test
// and works on references into it, which must not outlive it.
class ToolsTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this before each test function and each data row. The texts compared below carry
  // a decimal comma, so the locale is set before StartProgram builds the edits.
  void init() {
    RemoveSettings();
    UseGermanLocale();
  }

  void CalculatorsWithTheirDefaults() {
    auto program = StartProgram();
    TToolsCalculators& t = *program->main().PresetPanel->Tools;
    // No input is touched here, so the results must already be calculated when StartProgram
    // returns.
    QCOMPARE(t.calc_ind1_resultedit->text(), QString("3,928 mH"));
    QCOMPARE(t.calc_ind2_resultedit->text(), QString("11,111 mH"));
    QCOMPARE(t.calc_cap1_resultedit->text(), QString::fromUtf8("53,052 µF"));
    QCOMPARE(t.calc_cap2_resultedit->text(), QString("11,568 mF"));
  }

  // Each result follows its inputs; zero denominators and results that are
  // no number show "DIV/0 or NaN".
  void CalculatorResults_data() {
    // `inputs` maps object names of edits to values, and `result` is the object name of the line
    // edit to read. A row names only what it changes; the other edits keep their defaults.
    QTest::addColumn<QVariantMap>("inputs");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("text");
    auto row = [](const char* name, QVariantMap inputs, const char* result, const QString& text) {
      QTest::newRow(name) << inputs << QString(result) << text;
    };
    const QString div0 = "DIV/0 or NaN";
    row("AC, fsw 0", {{"calc_ind1_fswedit", 0}}, "calc_ind1_resultedit", div0);
    row("AC, Irms 0", {{"calc_ind1_irmsedit", 0}}, "calc_ind1_resultedit", div0);
    // The default rac is 20; twice that halves the default result of 3,928 mH to 1,964 mH.
    row("AC, rac doubled", {{"calc_ind1_racedit", 40}}, "calc_ind1_resultedit", "1,964 mH");
    row("DC, buck", {{"calc_ind2_uinedit", 800}, {"calc_ind2_uoutedit", 400}}, "calc_ind2_resultedit", "11,111 mH");
    // The default output is 800 V, so this input alone makes both sides equal, a case with its own
    // text instead of the fault text.
    row("DC, equal voltages", {{"calc_ind2_uinedit", 800}}, "calc_ind2_resultedit", "Uin = Uout");
    // A voltage of 0 V on one side is a valid case that gives 0 H, unlike a zero Imean or rdc
    // below.
    row("DC, boost from 0 V", {{"calc_ind2_uinedit", 0}}, "calc_ind2_resultedit", "0,000 H");
    row("DC, buck to 0 V", {{"calc_ind2_uoutedit", 0}}, "calc_ind2_resultedit", "0,000 H");
    row("DC, Imean 0", {{"calc_ind2_imeanedit", 0}}, "calc_ind2_resultedit", div0);
    row("DC, rdc 0", {{"calc_ind2_rdcedit", 0}}, "calc_ind2_resultedit", div0);
    row("2 level, fsw 0", {{"calc_cap1_fswedit", 0}}, "calc_cap1_resultedit", div0);
    // This is twice the default result: 53,0515 µF, shown rounded as 53,052 µF, becomes 106,103
    // µF.
    row("2 level, 30 A", {{"calc_cap1_izkedit", 30}}, "calc_cap1_resultedit", QString::fromUtf8("106,103 µF"));
    row("3 level, f_3rd 0", {{"calc_cap2_f3rdedit", 0}}, "calc_cap2_resultedit", div0);
    row("3 level, 0 A", {{"calc_cap2_iphrmsedit", 0}}, "calc_cap2_resultedit", "0,000 F");
  }
  void CalculatorResults() {
    QFETCH(QVariantMap, inputs);
    QFETCH(QString, result);
    QFETCH(QString, text);
    auto program = StartProgram();
    TToolsCalculators& t = *program->main().PresetPanel->Tools;
    // QVariantMap iterates in key order: in the buck row uin becomes 800 first and equals the
    // output until uout becomes 400. Only the text after the last input counts.
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
      auto* edit = t.findChild<TFloatEdit*>(it.key());
      // A misspelt name in a row fails here with that name, before the null pointer would be used.
      QVERIFY2(edit, qPrintable(it.key()));
      edit->setValue(it.value().toDouble());
    }
    auto* shown = t.findChild<QLineEdit*>(result);
    QVERIFY(shown);
    QCOMPARE(shown->text(), text);
  }

  void FormulasCatchEveryFault() {
    // Below the edits' bounds too: no division by zero and no NaN gets through.
    QVERIFY(!calc::ACInductor(400, 1, 3000, 20, 15));
    QVERIFY(!calc::DCInductor(-1, 0, 3000, 40, 15));
    QVERIFY(!calc::TwoLevelCapacitor(15, 0, 3000));
    // No argument is zero here, but 1e-308 times 1e-308 underflows to zero and 1e308 divided by
    // 1e-308 overflows to infinity, so checking the arguments for zero would not be enough.
    QVERIFY(!calc::ThreeLevelCapacitor(1e308, 1e-308, 1e-308));
    // NaN compares unequal to everything, so a comparison with zero lets it through; it has to be
    // caught as such.
    QVERIFY(!calc::ACInductor(std::numeric_limits<double>::quiet_NaN(), 2, 3000, 20, 15));
  }

  // The buttons fill the inputs from the current preset; the results follow.
  void ButtonsFillFromThePreset() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TToolsCalculators& t = *m.PresetPanel->Tools;
    SelectPreset(m, 2);
    const TCircuitData& c = CurrentPreset(m);
    t.Button1->click();
    QCOMPARE(t.calc_ind1_uzkedit->value(), c.DCAC.Uinmax);
    QCOMPARE(t.calc_ind1_leveledit->value(), 5.0);
    QCOMPARE(t.calc_ind1_fswedit->value(), c.DCAC.fsw_ac);
    // The tolerance is half a unit of the fourth decimal, which admits a value rounded to four
    // decimals: 12,34567 held as 12,3457 is off by 0,00003.
    QVERIFY(std::abs(t.calc_ind1_irmsedit->value() - c.DCAC.Iac_rms) <= 5e-5);
    QCOMPARE(t.calc_ind2_uinedit->value(), c.DCAC.Uinmin);
    // With several stages the last one supplies the output side, while the input voltage comes
    // from the DC/AC stage.
    QCOMPARE(t.calc_ind2_uoutedit->value(), c.DCDCs.back().Uout_v);
    QCOMPARE(t.calc_ind2_fswedit->value(), c.DCDCs.back().fsw_dc_v);
    QCOMPARE(t.calc_ind2_rdcedit->value(), 40.0);
    // The expected value uses the current as the edit holds it, not the preset's Iac_rms;
    // otherwise the rounding of the edit could change the last digit of the compared text.
    const auto expected = calc::ACInductor(c.DCAC.Uinmax, 5, c.DCAC.fsw_ac, c.DCAC.rac, t.calc_ind1_irmsedit->value());
    QCOMPARE(t.calc_ind1_resultedit->text(),
             QString::fromStdString(FormatEngineering(3, false, *expected, ',')) + "H");
    t.Button2->click();
    QVERIFY(std::abs(t.calc_cap1_izkedit->value() - c.DCDCs.back().Pdc_v / c.DCDCs.back().Uout_v) <= 5e-5);
    QCOMPARE(t.calc_cap2_f3rdedit->value(), 150.0);
    QCOMPARE(t.calc_cap1_urippleedit->value(), 15.0);
    // Without stages: the DC/AC stage's current.
    SelectPreset(m, 0);
    t.Button2->click();
    QCOMPARE(t.calc_cap1_izkedit->value(), 16.0);  // 12 kW at 750 V
  }

  // A preset with two stages: every variable of the stages, the DC/AC stage
  // and the user variables, with formulas and values in the user's format.
  void BrowserShowsEveryVariable() {
    auto program = StartProgram({GoldenProject()});
    Tmainform& m = program->main();
    SelectPreset(m, 1);
    m.VarBrowserRibbonBtn->click();
    QVERIFY(varbrowserform->isVisible());
    QTreeWidget* tree = varbrowserform->VST;
    QCOMPARE(tree->topLevelItemCount(), 1);
    const QTreeWidgetItem* root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QString("Systemvariablen"));
    QStringList groups;
    for (int i = 0; i < root->childCount(); ++i) groups << root->child(i)->text(0);
    QCOMPARE(groups, QStringList({"DCDC1", "DCDC2", "DCAC", "Variablen"}));
    // The rows hang together: Pac is 5 kW, times 1,02 gives 5,1 kW; divided by 350 V that is
    // 14,571 A, by 650 V 7,846 A. The boost's duty cycle is 1 - 350/650 = 0,46154. The two
    // currents are calculated only and have no formula.
    QCOMPARE(Rows(root->child(0)),
             QStringList({"Pdc1|Pac*1.02|5,100 kW|DC-Leistung", "Uin1|Uin|350,000 V|DC-Eingangsspannung",
                          "Uout1|650|650,000 V|DC-Ausgangsspannung", "Iin1||14,571 A|DC-Eingangsstrom",
                          "Iout1||7,846 A|DC-Ausgangsstrom", "fsw_dc1|20000|20,000 kHz|DC-Schaltfrequenz",
                          "Ldc1|0,000160|160,000 µH|DC-Drossel", "Ddc1|Boost (Uin<Uout)|0,46154|DC-DutyCycle"}));
    QCOMPARE(Find(tree, "DCDC2", "Ddc2")->text(1), QString("Buck (Uin>=Uout)"));
    QCOMPARE(Find(tree, "DCDC2", "Uout2")->text(2), QString("315,000 V"));
    QCOMPARE(root->child(2)->childCount(), 18);
    QCOMPARE(Find(tree, "DCAC", "Pac")->text(2), QString("5,000 kW"));
    QCOMPARE(Find(tree, "DCAC", "Mac")->text(1), QString("(sqrt(2)*Uac_feedin)/Uin"));
    QCOMPARE(Find(tree, "DCAC", "rac")->text(2), QString("25 %"));
    QCOMPARE(Find(tree, "DCAC", "cosphi")->text(2), QString("0,9"));
    QCOMPARE(Find(tree, "DCAC", "Lac")->text(1), QString("0.0008"));
    QCOMPARE(Find(tree, "DCAC", "Uac_grid")->text(2), QString("398,000 V"));
    // Variables have no children, so Rows gives one line for each, even for one without value and
    // description.
    QCOMPARE(Rows(root->child(3)).size(), 8);
    QCOMPARE(Find(tree, "Variablen", "var8")->text(3), QString("Variable 8"));
    // The user's values, in the user's format.
    SelectPreset(m, 0);
    // Selecting the preset is enough to refill the visible browser; the test does not refresh it
    // itself.
    QCOMPARE(Find(tree, "Variablen", "var3")->text(2), QString("1,25"));
    QCOMPARE(Find(tree, "Variablen", "var8")->text(2), QString("-2,5"));
    QCOMPARE(Find(tree, "Variablen", "var3")->text(3), QString("Drosselfaktor"));
  }

  void BrowserSpecialCases() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    m.ShowView(varbrowserform);
    QTreeWidget* tree = varbrowserform->VST;
    // No stage: only the DC/AC stage and the variables.
    SelectPreset(m, 0);
    const QTreeWidgetItem* root = tree->topLevelItem(0);
    QCOMPARE(root->childCount(), 2);
    QCOMPARE(root->child(0)->text(0), QString("DCAC"));
    // A stage type that is none of the four: no formula and no value.
    SelectPreset(m, 2);
    // This writes to the preset directly, past the panel, so the browser has to be refreshed by
    // hand.
    CurrentPreset(m).DCDCs[1].DCDCType = "Flyback";
    varbrowserform->RefreshTreeview();
    // Looked up only after the refresh, because refilling the tree can delete items found earlier.
    const QTreeWidgetItem* ddc = Find(tree, "DCDC2", "Ddc2");
    QVERIFY(ddc->text(1).isEmpty() && ddc->text(2).isEmpty());
    QCOMPARE(ddc->text(3), QString("DC-DutyCycle"));
    // The unknown type of stage 2 must not keep the stage after it from being shown.
    QCOMPARE(Find(tree, "DCDC3", "Ddc3")->text(1), QString("DualX (Uin<Uout)"));
    // A boost whose input exceeds its output.
    CurrentPreset(m).DCDCs[0].Uin_v = 700;
    CurrentPreset(m).DCDCs[0].Uout_v = 700;
    varbrowserform->RefreshTreeview();
    // Both voltages are 700 V, so this checks the boundary: equality belongs to the ">=" text.
    QCOMPARE(Find(tree, "DCDC1", "Ddc1")->text(1), QString("Boost (Uin>=Uout)"));
    // Without a selected preset the tree is empty.
    Host().PresetBoxSetItemIndex(-1);
    varbrowserform->RefreshTreeview();
    QCOMPARE(tree->topLevelItemCount(), 0);
  }

  // The panel refreshes a showing browser when it commits the preset.
  void BrowserFollowsThePanel() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    m.ShowView(varbrowserform);
    SelectPreset(m, 1);
    // The test calls no RefreshTreeview after this, so the new text below can come only from the
    // panel's commit.
    m.PresetPanel->UinEdit->setValue(500);
    QCOMPARE(Find(varbrowserform->VST, "DCAC", "Uin")->text(2), QString("500,000 V"));
  }
};

// Widgets need the QApplication that this main creates. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ToolsTest)
#include "tst_tools.moc"
