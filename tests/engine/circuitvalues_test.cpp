/*
 * Checks how a preset's electrical values are derived from its inputs and formula texts, comparing
 * them with values worked out by hand. Tests start from a plain three-phase preset, change a few
 * inputs or add DC/DC stages, call CalcCircuitValues and read the results from the same preset.
 * Since formulas can refer to other derived values, the derivation repeats until the values
 * settle, and several tests cover this with references between stages or with a preset that never
 * settles. The last tests separate faults that leave a report in the engine from those that end
 * the derivation with an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/circuitvalues.h"
#include "engine/formulavars.h"
#include "engine/headless_host.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/formula/parser.h"

namespace {

class Derived : public ::testing::Test {
 protected:
  void SetUp() override { Engine().Reset(); }

  // Three phases, 6900 W at 400 V, 10 A per phase, no derating, Lac 1 mH,
  // one level voltage "Uin", no automatic inductors.
  static TCircuitData Bare() {
    TCircuitData c;
    c.Description = "Test";
    TDCAC& a = c.DCAC;
    a.Pacmax = 6900;
    a.Pderate = 100;
    a.Uin = 400;
    a.Uinmin = 400;
    a.Uinmax = 1000;
    a.Umppmax = 0;
    a.Uac_rms = 230;
    a.fsw_ac = 3000;
    a.rac = 20;
    // A decimal comma here and a decimal point in Num: the tests rely on the parser reading both.
    a.Lac = "0,001";
    a.cosphi = 1;
    c.General.NrOfVoltageLevels = 2;
    c.General.NrOfPhases = 3;
    c.General.LevelVoltages = {"", "Uin"};
    return c;
  }

  static std::string Num(double x) { return FormatGeneral(x, '.'); }

  // Inputs are stored as formula text, not as numbers, so a test can replace one with a reference
  // such as Uout1.
  static TDCDC Stage(const char* type, double P, double Uin, double Uout, double f = 1e4, double L = 1e-3) {
    TDCDC s;
    s.Description = "S";
    s.DCDCType = type;
    s.Pdc = Num(P);
    s.Uin = Num(Uin);
    s.Uout = Num(Uout);
    s.fsw_dc = Num(f);
    s.Ldc = Num(L);
    return s;
  }

  // Shared by the derivations of a test, so variables left by one derivation are still there when
  // the next one begins.
  FormulaParser parser;
};

TEST_F(Derived, AcSide) {
  TCircuitData c = Bare();
  c.DCAC.cosphi = 0.8;
  CalcCircuitValues(c, parser);
  const TDCAC& a = c.DCAC;
  EXPECT_EQ(a.Pac, 6900);
  EXPECT_NEAR(a.Uac_peak, 325.2691193458119, 1e-12);
  // 230 V · sqrt(3) is 398.37 V, expected as a whole number.
  EXPECT_EQ(a.Ugrid, 398);
  // 6900 W / (3 · 230 V) = 10 A; the power factor of 0.8 does not raise the current.
  EXPECT_NEAR(a.Iac_rms, 10, 1e-13);
  EXPECT_NEAR(a.Iac_peak, 10 * std::sqrt(2.0), 1e-13);
  // acos(0.8) / (2π · 50 Hz) = 0.6435 / 314.16, about 2.05 ms.
  EXPECT_NEAR(a.t_cosphi, 0.002048327646991334, 1e-17);
  // At 50 Hz, 1 mH has 0.314 ohms and drops 3.14 V at 10 A. With cosphi 0.8 this splits into 1.885
  // V along the grid voltage and 2.513 V across it, so the result is sqrt(228.115² + 2.513²) =
  // 228.129 V.
  EXPECT_NEAR(a.Uac_feedin, 228.12888907810492, 1e-10);
  EXPECT_NEAR(a.DeltaAC, 0.011017127098916774, 1e-14);
  // sqrt(6) · 228.129 / 400 = 1.397.
  EXPECT_NEAR(a.Mac, 1.3969984345733482, 1e-12);
  EXPECT_EQ(a.Lac_v, 0.001);
  EXPECT_EQ(c.General.LevelVoltagesValues, (std::vector<double>{0, 400}));

  c.DCAC.cosphi_cap = true;
  CalcCircuitValues(c, parser);
  // A capacitive load turns the sign of the time shift, while the feed-in voltage is expected to
  // stay the same.
  EXPECT_NEAR(c.DCAC.t_cosphi, -0.002048327646991334, 1e-17);
  EXPECT_NEAR(c.DCAC.Uac_feedin, 228.12888907810492, 1e-10);

  // Single phase: sqrt(2) instead of sqrt(6), the whole power in one phase.
  c.General.NrOfPhases = 1;
  c.DCAC.cosphi = 1;
  c.DCAC.Lac = "0";
  CalcCircuitValues(c, parser);
  // 6900 W / 230 V = 30 A. With no inductance there is no voltage drop, so the modulation below
  // uses the plain 230 V.
  EXPECT_NEAR(c.DCAC.Iac_rms, 30, 1e-12);
  EXPECT_NEAR(c.DCAC.Mac, std::sqrt(2.0) * 230 / 400, 1e-14);

  // X·sin(phi) above Uac_rms: the load angle goes past 90 degrees.
  c = Bare();
  c.DCAC.cosphi = 0.8;
  c.DCAC.Lac = "1";
  CalcCircuitValues(c, parser);
  // The part along the grid voltage is 230 - 1885 = -1655 V and the part across it 2513 V. An
  // arctangent of the bare quotient would lose the quadrant and give -0.988 instead of 2.153.
  EXPECT_NEAR(c.DCAC.DeltaAC, 2.15311392393386, 1e-12);
}

// The power is capped by Iinmax · Uin, where 0 means no limit, and falls on a straight line from
// 100 % at Umppmax to Pderate percent at Uinmax. At 925 V, halfway between 850 and 1000 V, a
// Pderate of 50 leaves 75 %, which is 7500 W. At 1300 V the line would give -50 %, so the result
// is held at 0.
TEST_F(Derived, CurrentLimitAndDerating) {
  struct Case {
    double Iinmax, Umppmax, Uinmax, Pderate, Uin, Pac;
  } cases[] = {
      {20, 850, 1000, 100, 400, 8000},  // 20 A < 25 A: limited
      {30, 850, 1000, 100, 400, 10000},
      {0, 850, 1000, 50, 400, 10000},
      {0, 850, 1000, 50, 850, 10000},  // at the knee
      {0, 850, 1000, 50, 925, 7500},
      {0, 850, 1000, 50, 1000, 5000},
      {0, 850, 1000, 50, 1100, 1666.666666666666},  // the line goes on beyond Uinmax
      {0, 850, 1000, 50, 1300, 0},                  // never negative
      {0, 850, 1000, 150, 925, 10000},              // never above Pacmax
      {0, 0, 1000, 50, 925, 10000},                 // Umppmax 0: no derating
      {0, 850, 850, 50, 900, 5000},                 // equal limits: no division by zero
      {0, 850, 850, 50, 850, 10000},
  };
  for (const auto& k : cases) {
    TCircuitData c = Bare();
    c.DCAC.Pacmax = 10000;
    c.DCAC.Iinmax = k.Iinmax;
    c.DCAC.Umppmax = k.Umppmax;
    c.DCAC.Uinmax = k.Uinmax;
    c.DCAC.Pderate = k.Pderate;
    c.DCAC.Uin = k.Uin;
    CalcCircuitValues(c, parser);
    EXPECT_NEAR(c.DCAC.Pac, k.Pac, 1e-9) << k.Uin << " " << k.Pderate;
  }
}

// Covers the duty cycle of each stage type in continuous and discontinuous mode. A boost from 400
// to 800 V has 1 - 400/800 = 0.5 while its output current is above Ib. At 800 W it carries 1 A,
// below the 5 A, and the duty becomes sqrt(0.05) = 0.2236. The _ccm types keep the continuous duty
// at any load. Extreme ratios are capped: 4 to 800 V would give 0.995 and ends at 0.99, and
// bipolar stops at 0.95.
TEST_F(Derived, StageDutyCyclesAndModes) {
  struct Case {
    const char* type;
    double P, Uin, Uout;
    double Ddc;
    bool dcm;
    double L = 1e-3;
  } cases[] = {
      // boost: Ib = 5 A at 400 -> 800 V, 10 kHz, 1 mH
      {"boost", 8000, 400, 800, 0.5, false},
      {"boost", 800, 400, 800, 0.22360679774997896, true},
      {"Boost", 800, 400, 800, 0.22360679774997896, true},
      {"boost_ccm", 800, 400, 800, 0.5, false},
      {"BOOST_CCM", 800, 4, 800, 0.99, false},
      // buck: Ib = 5 A at 400 -> 200 V
      {"buck", 2000, 400, 200, 0.5, false},
      {"buck", 200, 400, 200, 0.22360679774997896, true},
      {"buck_ccm", 200, 400, 200, 0.5, false},
      // bipolar: Ib = 0.703 A at 300 -> 800 V, 1.17 A at 500 -> 800 V
      {"bipolar", 8000, 300, 800, 0.625, false},
      {"bipolar", 400, 300, 800, 0.605409255338946, true},
      {"bipolar", 400, 500, 800, 0.2449489742783178, true},
      {"bipolar_ccm", 400, 300, 800, 0.625, false},
      {"bipolar_ccm", 400, 20, 800, 0.95, false},
      // dualx: Ib = 7.5 A at 600 -> 800 V; the discontinuous duty solves D³ - 2D² + 0.05 = 0
      {"dualx", 8000, 600, 800, 0.5, false},
      {"dualx", 800, 600, 800, 0.16507282586514196, true},
      {"dualx_ccm", 800, 600, 800, 0.5, false},
      // no current: duty 0 for buck, boost and bipolar, continuous dualx
      {"boost", 0, 400, 800, 0, false},
      {"buck", 0, 400, 200, 0, false},
      {"bipolar", 0, 300, 800, 0, false},
      {"dualx", 0, 600, 800, 0.5, false},
      // no inductance: the continuous duty
      {"boost", 800, 400, 800, 0.5, false, 0},
      {"buck", 200, 400, 200, 0.5, false, 0},
  };
  for (const auto& k : cases) {
    // Runs with both earlier states of the flag, because the derivation must set it as well as
    // clear it, whatever the preset held before.
    for (bool flagBefore : {false, true}) {
      TCircuitData c = Bare();
      c.DCDCs.push_back(Stage(k.type, k.P, k.Uin, k.Uout, 1e4, k.L));
      c.DCDCs[0].DiscontinuousCurrentModeEnabled = flagBefore;
      CalcCircuitValues(c, parser);
      const TDCDC& s = c.DCDCs[0];
      EXPECT_NEAR(s.Ddc, k.Ddc, 1e-14) << k.type << " P=" << k.P << " Uin=" << k.Uin;
      EXPECT_EQ(s.DiscontinuousCurrentModeEnabled, k.dcm) << k.type << " P=" << k.P << " Uin=" << k.Uin;
      EXPECT_EQ(s.Uout_v, k.Uout);
      EXPECT_DOUBLE_EQ(s.Iin, k.P / k.Uin);
      EXPECT_DOUBLE_EQ(s.Iout, k.P / k.Uout);
    }
  }
}

// Even 2000 W means just 2.5 A at 800 V, below the 7.5 A boundary, so all four powers are
// discontinuous.
TEST_F(Derived, DualxRootSolvesTheCubic) {
  for (double P : {50.0, 200.0, 800.0, 2000.0}) {
    TCircuitData c = Bare();
    c.DCDCs.push_back(Stage("dualx", P, 600, 800));
    CalcCircuitValues(c, parser);
    // The factor 10 is 10 kHz · 1 mH, 800 / (P / 800) is the load resistance and 200 the
    // difference between output and input voltage. At 800 W this gives 16000 / 320000 = 0.05.
    const double K = 2 * 800 * 10 / ((800 / (P / 800)) * 200 * 2);
    const double D = c.DCDCs[0].Ddc;
    EXPECT_TRUE(c.DCDCs[0].DiscontinuousCurrentModeEnabled) << P;
    // The cubic is K at D = 0 and K - 1 at D = 1, so for these values of K it has a root in
    // between. It also has a negative root and one above 1, which would pass the equation check
    // but are no duty cycles.
    EXPECT_GT(D, 0) << P;
    EXPECT_LT(D, 1) << P;
    EXPECT_NEAR(D * D * D - 2 * D * D + K, 0, 1e-14) << P;
  }
}

// A step-up stage whose input is not below its output setting, or a buck whose input is below it,
// passes the input through. The switch then rests at duty 0 or 1, and output voltage and current
// equal those of the input.
TEST_F(Derived, PassThroughStages) {
  struct Case {
    const char* type;
    double Uin, Uout, Ddc;
  } cases[] = {
      {"boost", 800, 700, 0}, {"boost_ccm", 800, 800, 0}, {"dualx", 800, 700, 0},
      {"bipolar", 800, 700, 0}, {"buck", 300, 400, 1}, {"buck_ccm", 300, 400, 1},
  };
  for (const auto& k : cases) {
    TCircuitData c = Bare();
    c.General.LevelVoltages = {"", "Uout1"};
    c.DCDCs.push_back(Stage(k.type, 1000, k.Uin, k.Uout));
    // Set beforehand, so that the check below proves the flag is cleared and not just left alone.
    c.DCDCs[0].DiscontinuousCurrentModeEnabled = true;
    CalcCircuitValues(c, parser);
    const TDCDC& s = c.DCDCs[0];
    EXPECT_EQ(s.Ddc, k.Ddc) << k.type;
    EXPECT_EQ(s.Uout_v, k.Uin) << k.type;
    EXPECT_EQ(s.Iout, s.Iin) << k.type;
    EXPECT_FALSE(s.DiscontinuousCurrentModeEnabled) << k.type;
    // the level voltage reads the stage's own output formula, before the pass-through
    EXPECT_EQ(c.General.LevelVoltagesValues[1], k.Uout) << k.type;
  }
}

// A type without a duty rule must keep what the user entered. Automatic inductors are switched on
// to show that its inductor formula is not replaced either.
TEST_F(Derived, OtherTypeKeepsDutyAndFlag) {
  TCircuitData c = Bare();
  c.General.AutoCalcDCInductors = true;
  c.DCDCs.push_back(Stage("flyback", 1000, 400, 800));
  c.DCDCs[0].Ddc = 0.3;
  c.DCDCs[0].DiscontinuousCurrentModeEnabled = true;
  CalcCircuitValues(c, parser);
  EXPECT_EQ(c.DCDCs[0].Ddc, 0.3);
  EXPECT_TRUE(c.DCDCs[0].DiscontinuousCurrentModeEnabled);
  EXPECT_EQ(c.DCDCs[0].Ldc, "0.001");  // no generated formula for it
  EXPECT_EQ(c.DCDCs[0].Ldc_v, 0.001);
}

TEST_F(Derived, GeneratedInductorFormulas) {
  TCircuitData c = Bare();
  c.General.AutoCalcACInductor = true;
  c.General.AutoCalcDCInductors = true;
  // Three levels put 3 - 1 = 2 as the first factor into the AC formula.
  c.General.NrOfVoltageLevels = 3;
  c.DCAC.Uinmin = 400;
  c.DCAC.Uinmax = 1000;
  for (const char* t : {"boost", "dualx_ccm", "bipolar", "BUCK", "other"}) c.DCDCs.push_back(Stage(t, 1000, 400, 800));
  // The other stages step up to 800 V; the buck needs an output below its 400 V input.
  c.DCDCs[3].Uout = "200";
  CalcCircuitValues(c, parser);
  // The generated text replaces the typed formula and is then evaluated like one. Stage variables
  // are numbered from 1, so DCDCs[0] uses Uout1 and Pdc1.
  EXPECT_EQ(c.DCAC.Lac, "Uin_max/(2*8*fsw_ac*(rac/100)*sqrt(2)*Iac_rms)");
  EXPECT_NEAR(c.DCAC.Lac_v, 1000 / (2 * 8 * 3000 * 0.2 * std::sqrt(2.0) * 10), 1e-15);
  EXPECT_EQ(c.DCDCs[0].Ldc, "Uout1/(4*fsw_dc1*0.4*Pdc1/Uin_min)");
  EXPECT_EQ(c.DCDCs[1].Ldc, "Uout2/(8*fsw_dc2*0.4*Pdc2/Uin_min)");
  EXPECT_EQ(c.DCDCs[2].Ldc, "Uout3/(16*fsw_dc3*0.4*Pdc3/Uin_min)");
  // The upper-case type name still gets the buck formula, so the case of the name does not matter
  // here.
  EXPECT_EQ(c.DCDCs[3].Ldc, "(Uout4*(1-(Uout4/Uin_max)))/(fsw_dc4*0.4*Pdc4/Uout4)");
  EXPECT_EQ(c.DCDCs[4].Ldc, "0.001");
  // 800 / (4 · 10 kHz · 0.4 · 1000 W / 400 V)
  EXPECT_NEAR(c.DCDCs[0].Ldc_v, 800.0 / 40000, 1e-15);
  // 200 · (1 - 0.2) / (10 kHz · 0.4 · 1000 W / 200 V)
  EXPECT_NEAR(c.DCDCs[3].Ldc_v, 160.0 / 20000, 1e-15);

  // Levels minus one is signed: no level gives -1 and an inductance of 0.
  c.General.NrOfVoltageLevels = 0;
  CalcCircuitValues(c, parser);
  EXPECT_EQ(c.DCAC.Lac, "Uin_max/(-1*8*fsw_ac*(rac/100)*sqrt(2)*Iac_rms)");
  // The factor -1 makes the quotient negative, and the stored value is held at 0.
  EXPECT_EQ(c.DCAC.Lac_v, 0);
}

TEST_F(Derived, LevelVoltages) {
  TCircuitData c = Bare();
  c.General.LevelVoltages = {"", "", "Uin/2", "-5"};
  CalcCircuitValues(c, parser);
  // An empty entry after the first is filled in with "Uin", while the first stays empty and counts
  // as 0 V. The negative "-5" is raised to 0.
  EXPECT_EQ(c.General.LevelVoltages[1], "Uin");
  EXPECT_EQ(c.General.LevelVoltagesValues, (std::vector<double>{0, 400, 200, 0}));
  EXPECT_EQ(GetMaxDCVoltage(c), 400);
  c.General.LevelVoltages = {"", "1200"};
  CalcCircuitValues(c, parser);
  EXPECT_EQ(GetMaxDCVoltage(c), 1200);
  c.General.LevelVoltages.clear();
  // Stale values must go when there are no formulas. The maximum then falls back to the present
  // Uin of 400 V, not to Uinmax, which is 1000 V in Bare.
  c.General.LevelVoltagesValues = {1, 2};
  CalcCircuitValues(c, parser);
  EXPECT_TRUE(c.General.LevelVoltagesValues.empty());
  EXPECT_EQ(GetMaxDCVoltage(c), 400);
}

TEST_F(Derived, SettlesWhateverTheHistory) {
  HeadlessHost host;
  SetHost(&host);
  // The new preset has already been derived when it is copied below, so a further derivation with
  // the same inputs must change nothing.
  AddCircuitPreset();
  SetHost(nullptr);
  const TCircuitData once = Engine().CircuitData[0];
  // first derivation of a fresh preset already gives the settled values
  EXPECT_NEAR(once.DCAC.Mac, 0.7183434147802886, 1e-12);

  TCircuitData twice = once;
  CalcCircuitValues(twice, parser);
  EXPECT_EQ(twice, once);

  // another operating point in between, then back
  TCircuitData other = once;
  other.DCAC.Uin = 600;
  other.DCAC.Pacmax = 5000;
  other.DCAC.cosphi = 0.8;
  CalcCircuitValues(other, parser);
  // Makes sure the detour really moved the values; otherwise coming back to the same result would
  // prove nothing.
  EXPECT_NE(other.DCAC.Mac, once.DCAC.Mac);
  other.DCAC.Uin = 400;
  other.DCAC.Pacmax = 10000;
  other.DCAC.cosphi = 1;
  CalcCircuitValues(other, parser);
  EXPECT_EQ(other, once);

  // the evaluator holds the final values
  EXPECT_EQ(EvalFormula("Mac", parser), once.DCAC.Mac);
  EXPECT_EQ(EvalFormula("Ldc1", parser), once.DCDCs[0].Ldc_v);
}

TEST_F(Derived, LaterStageSeesEarlierStageOfThisDerivation) {
  // Stage formulas see the variables loaded before the stages are evaluated, so
  // a reference to another stage reads that stage's value of the last pass.
  TCircuitData c = Bare();
  c.DCDCs.push_back(Stage("boost_ccm", 1000, 400, 800));
  c.DCDCs.push_back(Stage("buck_ccm", 1000, 500, 400));
  CalcCircuitValues(c, parser);
  c.DCDCs[1].Uin = "Uout1";
  c.DCDCs[0].Uout = "1000";
  CalcCircuitValues(c, parser);
  // Stage 1 now gives 1000 V, and stage 2 must see this new value instead of the 800 V from the
  // derivation before. Its duty is then 400 / 1000 = 0.4.
  EXPECT_EQ(c.DCDCs[1].Uin_v, 1000);
  EXPECT_EQ(c.DCDCs[1].Ddc, 0.4);
  c.DCDCs[0].Uin = "Uout2/2+100";  // refers forward
  c.DCDCs[1].Uout = "500";
  CalcCircuitValues(c, parser);
  // 500 / 2 + 100 = 350 V. The first stage refers to one evaluated after it, so a single pass
  // would still see the old 400 V and give 300 V.
  EXPECT_EQ(c.DCDCs[0].Uin_v, 350);
  EXPECT_EQ(c.DCDCs[0].Ddc, 1 - 350.0 / 1000);
}

TEST_F(Derived, ChainDerivesOnItsFirstDerivation) {
  // A second stage fed by the first: before the first pass the first stage's
  // output is still 0, which must not end the derivation.
  TCircuitData c = Bare();
  c.DCDCs.push_back(Stage("boost_ccm", 1000, 400, 800));
  // The 0 V input is a placeholder, replaced on the next line.
  c.DCDCs.push_back(Stage("buck_ccm", 1000, 0, 400));
  c.DCDCs[1].Uin = "Uout1";
  CalcCircuitValues(c, parser);
  EXPECT_EQ(c.DCDCs[1].Uin_v, 800);
  EXPECT_EQ(c.DCDCs[1].Iin, 1000.0 / 800);
  EXPECT_EQ(c.DCDCs[1].Ddc, 0.5);
  // a voltage that stays 0 still ends the derivation
  c.DCDCs[1].Uin = "0";
  // The zero is tolerated while the passes are still settling, but not once it turns out to be the
  // final input voltage.
  EXPECT_THROW(CalcCircuitValues(c, parser), CalcError);
}

TEST_F(Derived, UnsettledPresetIsReported) {
  TCircuitData c = Bare();
  c.DCDCs.push_back(Stage("boost", 1000, 400, 800));
  // The stage's input refers to itself and grows by 1 V in each pass. Starting from 0, it stands
  // at 10 V after ten passes, and that last value is kept with a warning instead of an exception.
  c.DCDCs[0].Uin = "Uin1+1";
  CalcCircuitValues(c, parser);
  ASSERT_EQ(Engine().Reports.size(), 1u);
  const TReport& r = Engine().Reports[0];
  EXPECT_EQ(r.Messagetext, "Die berechneten Schaltungswerte ändern sich nach 10 Durchläufen noch");
  EXPECT_EQ(r.MessageType, ReportWarning);
  EXPECT_EQ(c.DCDCs[0].Uin_v, 10);
}

TEST_F(Derived, InductorFormulaErrorsAreReported) {
  TCircuitData c = Bare();
  c.DCAC.Pacmax = 10000;
  c.DCDCs.push_back(Stage("boost", 1000, 400, 800));
  c.DCDCs.push_back(Stage("boost", 1000, 400, 800));
  c.DCDCs[0].Description = "Hochsetzer";
  for (auto& s : c.DCDCs) {
    // There is no third stage, so the name is unknown. The 0.002 set next to it shows that a
    // failed formula leaves the earlier inductance in place.
    s.Ldc = "Uout3";
    s.Ldc_v = 0.002;
  }
  Engine().ReportingDisabled = true;
  CalcCircuitValues(c, parser);
  EXPECT_TRUE(Engine().Reports.empty());
  Engine().ReportingDisabled = false;
  CalcCircuitValues(c, parser);
  // One report per faulty stage, although the derivation makes several passes.
  ASSERT_EQ(Engine().Reports.size(), 2u);
  const TReport& r = Engine().Reports[0];
  EXPECT_EQ(r.t, -1.0);
  EXPECT_EQ(r.Device, "Drosselberechnung");
  EXPECT_EQ(r.LossFraction, "n/a");
  EXPECT_EQ(r.CircuitDataDescription, "Test");
  EXPECT_EQ(r.cosphi, "1,00");
  EXPECT_EQ(r.Uin, "400V");
  EXPECT_EQ(r.Pac, "10000W");
  EXPECT_EQ(r.Messagetext,
            "Fehler bei Berechnung der DC/DC-Drossel für Hochsetzer (FormulaError / Unbekannter Name \"Uout3\", "
            "Position 1)");
  EXPECT_EQ(r.MessageType, ReportCritical);
  EXPECT_EQ(c.DCDCs[0].Ldc_v, 0.002);
  EXPECT_EQ(c.DCDCs[1].Ldc_v, 0.002);
}

// No power means no AC current, and the generated formula divides by it. This must end in a report
// with the earlier inductance kept, not in an exception.
TEST_F(Derived, AutomaticAcInductorWithoutPower) {
  TCircuitData c = Bare();
  c.DCAC.Pacmax = 0;
  c.DCAC.Lac_v = 0.004;
  c.General.AutoCalcACInductor = true;
  c.DCDCs.push_back(Stage("boost", 0, 400, 800));
  c.DCDCs[0].Pdc = "Pac";
  ASSERT_NO_THROW(CalcCircuitValues(c, parser));
  EXPECT_EQ(c.DCAC.Lac_v, 0.004);
  EXPECT_EQ(c.DCAC.Iac_rms, 0);
  EXPECT_EQ(c.DCDCs[0].Ddc, 0);
  ASSERT_EQ(Engine().Reports.size(), 1u);
  // Position 8 is the division sign right after "Uin_max", counted from 1.
  EXPECT_EQ(Engine().Reports[0].Messagetext,
            "Fehler bei Berechnung der AC-Drossel (DivisionByZero / Division durch Null, Position 8)");
  EXPECT_EQ(Engine().Reports[0].Pac, "0W");
}

TEST_F(Derived, ZeroInductanceIsReported) {
  TCircuitData c = Bare();
  c.DCDCs.push_back(Stage("bipolar", 400, 300, 800, 1e4, 0));
  CalcCircuitValues(c, parser);
  // Without an inductance there is no current limit to compare with, so the continuous duty 1 -
  // 300/800 = 0.625 is used and a warning added.
  EXPECT_EQ(c.DCDCs[0].Ddc, 0.625);
  ASSERT_EQ(Engine().Reports.size(), 1u);
  EXPECT_EQ(Engine().Reports[0].Device, "Tastgradberechnung");
  EXPECT_EQ(Engine().Reports[0].MessageType, ReportWarning);
}

// Unlike a faulty DC inductor formula, these inputs leave no usable result and must throw. The AC
// inductor formula in the last row is typed in by hand; the generated one with no power is
// reported instead.
TEST_F(Derived, OtherFaultsEndTheDerivation) {
  struct Case {
    const char* what;
    void (*change)(TCircuitData&);
  } cases[] = {
      {"Uac_rms 0", [](TCircuitData& c) { c.DCAC.Uac_rms = 0; }},
      {"no phases", [](TCircuitData& c) { c.General.NrOfPhases = 0; }},
      {"cosphi above 1", [](TCircuitData& c) { c.DCAC.cosphi = 1.5; }},
      {"stage input 0 V", [](TCircuitData& c) { c.DCDCs[0].Uin = "0"; }},
      {"bad stage formula", [](TCircuitData& c) { c.DCDCs[0].Pdc = "Pac*"; }},
      {"bad level formula", [](TCircuitData& c) { c.General.LevelVoltages[1] = "Uout9"; }},
      {"bad AC inductor formula", [](TCircuitData& c) { c.DCAC.Lac = "1/0"; }},
  };
  for (const auto& k : cases) {
    // Each case starts from a fresh preset, so one fault cannot hide behind the one before.
    TCircuitData c = Bare();
    c.DCDCs.push_back(Stage("boost", 1000, 400, 800));
    k.change(c);
    EXPECT_THROW(CalcCircuitValues(c, parser), ZephalonError) << k.what;
  }
}

}  // namespace
