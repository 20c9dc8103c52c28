/*
 * Checks how the values of a preset become named parameters of a FormulaParser and how formulas
 * are evaluated with them. The parameter list holds eight entries for each DC/DC stage, then 18
 * for the DC/AC stage, eight free variables and finally the time t. Its order matters because
 * parameters are also read by index. The list has to be loaded before a formula can use a variable
 * or be evaluated at a given time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formulavars.h"
#include "platform/formula/parser.h"

namespace {

// Each variable gets its own number, so a mixed-up name or position shows in the value: Uout of
// the second stage is 203, var8 is 28.
TCircuitData PresetWithStages(int n) {
  TCircuitData c;
  for (int i = 0; i < n; ++i) {
    TDCDC s;
    const double b = 100 * (i + 1);  // stage i: values b+1 .. b+8
    s.Pdc_v = b + 1, s.Uin_v = b + 2, s.Uout_v = b + 3, s.Iin = b + 4, s.Iout = b + 5;
    s.fsw_dc_v = b + 6, s.Ldc_v = b + 7, s.Ddc = b + 8;
    c.DCDCs.push_back(s);
  }
  TDCAC& a = c.DCAC;
  a.Pac = 1, a.Uin = 2, a.Uinmin = 3, a.Uinmax = 4, a.Umppmax = 5, a.Uac_rms = 6, a.Uac_peak = 7;
  a.Ugrid = 8, a.Uac_feedin = 9, a.Iac_rms = 10, a.Iac_peak = 11, a.fsw_ac = 12, a.Lac_v = 13;
  a.rac = 14, a.Mac = 15, a.cosphi = 16, a.t_cosphi = 17, a.DeltaAC = 18;
  // not variables
  a.Pacmax = -1, a.Pderate = -1, a.Iinmax = -1;
  for (int k = 0; k < 8; ++k) c.General.Variables[k] = 21 + k;
  return c;
}

TEST(FormulaVariables, ListOrderNamesAndValues) {
  for (int n : {0, 1, 2, 3}) {
    const TCircuitData c = PresetWithStages(n);
    FormulaParser p;
    p.AddParameter("stale");  // a previous list is replaced
    SetCircuitVariables(c, p, 0.25);
    // 27 is 18 DC/AC values, 8 free variables and t, so two stages give 43. The test stops on a
    // mismatch because the loop below indexes the expected list by this count.
    ASSERT_EQ(p.ParameterCount(), 8 * n + 27) << n;
    std::vector<std::pair<std::string, double>> want;
    for (int s = 1; s <= n; ++s) {
      const char* names[] = {"Pdc", "Uin", "Uout", "Iin", "Iout", "fsw_dc", "Ldc", "Ddc"};
      for (int k = 0; k < 8; ++k) want.push_back({names[k] + std::to_string(s), 100.0 * s + k + 1});
    }
    const char* ac[] = {"Pac",        "Uin",     "Uin_min", "Uin_max", "Umpp_max", "Uac_rms",
                        "Uac_peak",   "Ugrid",   "Uac_feedin", "Iac_rms", "Iac_peak", "fsw_ac",
                        "Lac",        "rac",     "Mac",     "cosphi",  "t_cosphi", "DeltaAC"};
    for (int k = 0; k < 18; ++k) want.push_back({ac[k], k + 1.0});
    for (int k = 1; k <= 8; ++k) want.push_back({"var" + std::to_string(k), 20.0 + k});
    want.push_back({"t", 0.25});
    for (int i = 0; i < p.ParameterCount(); ++i) {
      EXPECT_EQ(p.ParameterName(i), want[i].first) << n << " @" << i;
      EXPECT_EQ(p.Parameter(i), want[i].second) << n << " @" << i;
    }
  }
}

TEST(FormulaVariables, StageSuffixAndDcacUinAreDistinct) {
  const TCircuitData c = PresetWithStages(2);
  FormulaParser p;
  SetCircuitVariables(c, p, 0);
  // Without a number Uin means the DC/AC stage; a stage value needs its suffix, counted from 1.
  EXPECT_EQ(EvalFormula("Uin", p), 2);
  EXPECT_EQ(EvalFormula("Uin1", p), 102);
  // The lower-case name finds Uout2, so case does not matter.
  EXPECT_EQ(EvalFormula("uout2+var8", p), 203 + 28);
  EXPECT_THROW(EvalFormula("Pdc3", p), FormulaError);
  const TCircuitData none = PresetWithStages(0);
  // The same parser is loaded again. The stage entries must disappear, which moves Pac to index 0
  // and t to index 26.
  SetCircuitVariables(none, p, 0);
  EXPECT_EQ(p.ParameterName(0), "Pac");
  EXPECT_EQ(p.ParameterName(26), "t");
  EXPECT_THROW(EvalFormula("Pdc1", p), FormulaError);
}

TEST(FormulaVariables, CommasReadAsPoints) {
  const TCircuitData c = PresetWithStages(0);  // Uin = 2
  FormulaParser p;
  SetCircuitVariables(c, p, 0);
  EXPECT_DOUBLE_EQ(EvalFormula("1,5*Uin", p), 3);
  EXPECT_DOUBLE_EQ(EvalFormula("0,000160", p), 0.00016);
  EXPECT_DOUBLE_EQ(EvalFormulaAt("t*1,5", p, 2), 3);
  // a comma meant as an argument separator becomes a point as well
  EXPECT_THROW(EvalFormula("sin(1,2,3)", p), FormulaError);
}

TEST(FormulaVariables, TimeIsResetForPlainEvaluation) {
  const TCircuitData c = PresetWithStages(1);
  FormulaParser p;
  SetCircuitVariables(c, p, 0);
  EXPECT_EQ(EvalFormulaAt("t*2", p, 0.5), 1);
  // The time 0.5 of the previous call must not leak into this one; plain evaluation uses t = 0.
  EXPECT_EQ(EvalFormula("t*2", p), 0);
  EXPECT_EQ(EvalFormulaAt("t", p, 0.01), 0.01);
  TLossFraction lf;
  lf.SwitchingVoltage = "Uin1+t";
  lf.SwitchingFrequency = "fsw_ac";
  lf.CurrentRipple = "20";
  // Evaluates the three texts at t = 0 even though the last call used 0.01, hence exactly 102. The
  // ripple is entered in percent, so 20 becomes 0.2.
  EvalLossFractionValues(lf, p);
  EXPECT_EQ(lf.SwitchingVoltageValue, 102);
  EXPECT_EQ(lf.SwitchingFrequencyValue, 12);
  EXPECT_DOUBLE_EQ(lf.CurrentRippleValue, 0.2);
}

TEST(FormulaVariables, PeakOverTwentyMilliseconds) {
  const TCircuitData c = PresetWithStages(0);
  FormulaParser p;
  SetCircuitVariables(c, p, 0);
  struct Case {
    const char* text;
    double peak;
  } cases[] = {{"-5", 0}, {"10*sin(2*pi*50*t)", 10}, {"t", 0.02}, {"100*t-1", 1}, {"-10*sin(2*pi*50*t)", 10}};
  for (const auto& c : cases) EXPECT_NEAR(FormulaPeakValue(c.text, p), c.peak, 1e-12) << c.text;
}

TEST(FormulaVariables, TimeNeedsALoadedList) {
  FormulaParser p;
  // Even a constant formula fails without a loaded list, because t itself is missing; plain
  // evaluation does not need it.
  EXPECT_THROW(EvalFormulaAt("1", p, 0), FormulaError);
  EXPECT_THROW(FormulaPeakValue("1", p), FormulaError);
  EXPECT_EQ(EvalFormula("1,5", p), 1.5);
}

}  // namespace
