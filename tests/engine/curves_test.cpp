/*
 * Covers the life of a loss curve: fitting support points into TCoefficients, evaluating them
 * inside and beyond the fitted range, interpolating between two curves, and refitting the records
 * of a device. Most evaluation tests build their coefficients by hand, so a fault in the fit can't
 * hide one in the evaluation. Warnings collect in the shared Engine() and are counted by routine
 * tag, which is why many loops reset it before each case. Results that would be negative are
 * expected as 0 plus one report, except where the raw polynomial value is asked for.
 */
#include "engine/curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/state.h"
#include "platform/calcerror.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Count follows x here; some cases overwrite it afterwards to disagree with the arrays.
TStuetzpunkte Points(std::vector<double> x, std::vector<double> y) {
  TStuetzpunkte p;
  p.Count = static_cast<uint16_t>(x.size());
  p.X = std::move(x);
  p.Y = std::move(y);
  return p;
}

// A curve with explicit end data.
TCoefficients Curve(double a, double b, double g, double leftX, double dxL, double dyL,
                    double rightX, double dxR, double dyR) {
  // The dx/dy pairs are the steps at each end of the range. Their quotient is the slope used
  // beyond it: dxR = 90 with dyR = 0.8 continues at 0.8 / 90 per unit of x.
  TCoefficients c;
  c.Alpha = a;
  c.Beta = b;
  c.Gamma = g;
  c.LeftX = leftX;
  c.dxLeft = dxL;
  c.dyLeft = dyL;
  c.RightX = rightX;
  c.dxRight = dxR;
  c.dyRight = dyR;
  return c;
}

// y = a + b x on [0, 1000], steps matching the line.
TCoefficients Line(double a, double b) { return Curve(a, b, 0, 0, 1, b, 1000, 1, b); }

// The routines put their own name into LossFraction, so one routine's warnings can be counted even
// when others reported too.
size_t ReportsTagged(const std::string& tag) {
  size_t n = 0;
  for (const TReport& r : Engine().Reports)
    if (r.LossFraction == tag) ++n;
  return n;
}

// Engine() outlives a single test, so it is reset on both sides to keep leftover reports out of
// the next count.
class Curves : public ::testing::Test {
 protected:
  void SetUp() override { Engine().Reset(); }
  void TearDown() override { Engine().Reset(); }
};

// ---------------------------------------------------------------- polynomial fit

TEST_F(Curves, PolynomialFitRecoversQuadratics) {
  struct Case {
    double a, b, g;
    std::vector<double> x;
  } cases[] = {
      {0.001, 2e-5, 3e-8, {10, 50, 100, 200, 400}},
      {-1.5, 0.25, -0.01, {-20, -5, 0, 7, 30}},
      {5, 0, 0, {1, 2, 3}},
      {2e-3, -1e-5, 4e-9, {1000, 300, 1500, 600, 100}},  // entered out of order
      {1e-7, 1e-15, 1e-24, {1e8, 2e8, 5e8, 1e9}},        // charge over dIf/dt
  };
  for (const auto& c : cases) {
    std::vector<double> y;
    double ymax = 0;
    for (double x : c.x) {
      y.push_back(c.a + c.b * x + c.g * x * x);
      // The tolerance follows the largest ordinate because the cases span many magnitudes. The
      // charge case peaks at 2.1e-6, where a fixed 1e-10 would accept an error of about 5e-5
      // relative.
      ymax = std::max(ymax, std::fabs(y.back()));
    }
    const TCoefficients k = FitPolynomialTrendline(Points(c.x, y));
    for (double x : c.x) {
      const double want = c.a + c.b * x + c.g * x * x;
      EXPECT_NEAR(k.Alpha + k.Beta * x + k.Gamma * x * x, want, 1e-10 * ymax) << c.a << " at " << x;
    }
    // Alpha is the value at x = 0, which can lie well outside the points (the charge case starts
    // at 1e8), so it gets ten times the tolerance of the fitted values.
    EXPECT_NEAR(k.Alpha, c.a, 1e-9 * ymax) << c.a;
  }
  EXPECT_TRUE(Engine().Reports.empty());
}

TEST_F(Curves, FitEndDataComeFromPointsOrderedByX) {
  // Entered as 100, 0, 10: the ends are those of 0, 10, 100.
  const TStuetzpunkte p = Points({100, 0, 10}, {1.8, 0.6, 1.0});
  // Both fits must deliver the same end data: left step 10 - 0 with 1.0 - 0.6 = 0.4, right step
  // 100 - 10 with 1.8 - 1.0 = 0.8.
  for (const TCoefficients& k : {FitPolynomialTrendline(p), FitLogarithmicTrendline(p)}) {
    EXPECT_EQ(k.LeftX, 0);
    EXPECT_DOUBLE_EQ(k.dxLeft, 10);
    EXPECT_DOUBLE_EQ(k.dyLeft, 0.4);
    EXPECT_EQ(k.RightX, 100);
    EXPECT_DOUBLE_EQ(k.dxRight, 90);
    EXPECT_DOUBLE_EQ(k.dyRight, 0.8);
  }
  EXPECT_EQ(p.X[0], 100);  // the stored order stays
}

TEST_F(Curves, PolynomialFitWithFewPoints) {
  // The degree drops with the number of distinct x values: one gives the mean, (1 + 2 + 6) / 3 =
  // 3, and two give a line. Points (2, 1) and (4, 5) have slope 2 and intercept 1 - 2 * 2 = -3;
  // the doubled points average to the same two.
  struct Case {
    const char* what;
    TStuetzpunkte p;
    double a, b, g;
  } cases[] = {
      {"none", Points({}, {}), 0, 0, 0},
      {"one point", Points({5}, {2}), 2, 0, 0},
      {"one distinct x", Points({5, 5, 5}, {1, 2, 6}), 3, 0, 0},
      {"two points", Points({2, 4}, {1, 5}), -3, 2, 0},
      {"two distinct x", Points({2, 2, 4, 4}, {0, 2, 4, 6}), -3, 2, 0},
      {"count beyond the arrays", [] {
         TStuetzpunkte p = Points({2, 4}, {1, 5});
         // Count claims 50 points but the arrays hold 2; reading has to stop at the arrays' end.
         p.Count = 50;
         return p;
       }(),
       -3, 2, 0},
      {"count below the arrays", [] {
         TStuetzpunkte p = Points({2, 4, 6}, {1, 5, 100});
         // Here Count is the smaller limit, so the point (6, 100) must not influence the line.
         p.Count = 2;
         return p;
       }(),
       -3, 2, 0},
      {"non-finite points skipped", Points({2, kNaN, 4}, {1, 7, 5}), -3, 2, 0},
  };
  for (const auto& c : cases) {
    const TCoefficients k = FitPolynomialTrendline(c.p);
    EXPECT_NEAR(k.Alpha, c.a, 1e-12) << c.what;
    EXPECT_NEAR(k.Beta, c.b, 1e-12) << c.what;
    EXPECT_NEAR(k.Gamma, c.g, 1e-12) << c.what;
  }
}

// ---------------------------------------------------------------- logarithmic fit

TEST_F(Curves, LogarithmicFitRecoversLogCurves) {
  struct Case {
    double a, b, g;
    std::vector<double> x;
  } cases[] = {
      {0.4, 0.05, 0.004, {0, 10, 25, 50, 100, 200, 300, 400}},  // IGBT on-state
      {0.25, 2.0, 0.01, {0.5, 1, 2, 5, 10, 20, 40}},            // diode forward
      {1.0, 0.2, 0.0, {1, 3, 9, 27, 81}},
  };
  for (const auto& c : cases) {
    std::vector<double> y;
    for (double x : c.x) y.push_back(c.a * std::log(1 + c.b * x) + c.g * x);
    const TCoefficients k = FitLogarithmicTrendline(Points(c.x, y));
    for (double x : c.x) {
      const double want = c.a * std::log(1 + c.b * x) + c.g * x;
      // Curve values are compared and not the coefficients, since slightly different coefficient
      // sets can describe nearly the same curve. The 1e-9 keeps the tolerance above zero at x = 0,
      // where the expected value is 0.
      EXPECT_NEAR(CalcVoltageDrop(k, false, x), want, 1e-6 * want + 1e-9) << c.a << " at " << x;
    }
  }
  // No report under this tag means that the fit converged and the straight-line fallback was not
  // taken.
  EXPECT_EQ(ReportsTagged("<FitLogarithmicTrendline>"), 0u);
}

TEST_F(Curves, LogarithmicFitFallsBackToLineThroughOrigin) {
  // The fallback slope is sum(x y) / sum(x²): 10 * 2 / 100 = 0.2 for one point, (1 * 1 + 2 * 3) /
  // (1 + 4) = 7 / 5 for two. With no points at all the result is zero and nothing is reported.
  struct Case {
    const char* what;
    TStuetzpunkte p;
    double gamma;
    bool reported;
  } cases[] = {
      {"none", Points({}, {}), 0, false},
      {"one point", Points({10}, {2}), 0.2, true},
      {"two points", Points({1, 2}, {1, 3}), 7.0 / 5, true},
  };
  for (const auto& c : cases) {
    Engine().Reset();
    const TCoefficients k = FitLogarithmicTrendline(c.p);
    EXPECT_EQ(k.Alpha, 0) << c.what;
    EXPECT_EQ(k.Beta, 0) << c.what;
    EXPECT_NEAR(k.Gamma, c.gamma, 1e-12) << c.what;
    EXPECT_EQ(ReportsTagged("<FitLogarithmicTrendline>"), c.reported ? 1u : 0u) << c.what;
  }
}

TEST_F(Curves, LogarithmicFitStaysFiniteAndDefinedOnItsPoints) {
  // Degenerate or badly scaled inputs where no particular fit is expected, only usable
  // coefficients.
  const TStuetzpunkte cases[] = {
      Points({0, 0, 0, 0}, {1, 1, 1, 1}),
      Points({5, 5, 5}, {1, 2, 3}),
      Points({0, 10, 100}, {1.8, 1.0, 0.6}),  // falling
      Points({-50, -10, 0, 10, 50}, {-2, -1, 0, 1, 2}),
      Points({1, 2, 3, 4}, {1e30, -1e30, 1e30, -1e30}),
      Points({1e-9, 2e-9, 3e-9}, {1e-12, 5e-12, 4e-12}),
  };
  for (const auto& p : cases) {
    const TCoefficients k = FitLogarithmicTrendline(p);
    EXPECT_TRUE(std::isfinite(k.Alpha) && std::isfinite(k.Beta) && std::isfinite(k.Gamma))
        << p.X[0];
    // 1 + Beta x is the argument of the logarithm and must stay positive at each support point.
    // With x from -50 to 50 that confines Beta to between -0.02 and 0.02.
    for (double x : p.X) EXPECT_GT(1 + k.Beta * x, 0) << p.X[0];
  }
}

// ---------------------------------------------------------------- evaluation

TEST_F(Curves, EvaluationExtrapolatesPastBothEnds) {
  // f(x) = 0.6 + 0.05 x - 0.0003 x^2 through (0, 0.6), (10, 1.07), (100, 2.6)...
  // with chosen end steps.
  const TCoefficients rising = Curve(0.6, 0.05, -0.0003, 0, 10, 0.4, 100, 90, 0.8);
  // The right end uses the magnitude of its step, so dyR = -0.8 still climbs: at x = 150 the value
  // is 2.6 + 0.8 / 90 * 50, about 3.04, the same as for the rising curve.
  const TCoefficients falling = Curve(0.6, 0.05, -0.0003, 0, 10, 0.4, 100, 90, -0.8);
  // A zero step width gives no slope; the value at the right end is held, which also avoids
  // dividing by zero.
  const TCoefficients flatRight = Curve(0.6, 0.05, -0.0003, 0, 10, 0.4, 100, 0, 0.8);
  // Unlike the right end, the left end keeps the sign of its slope: at x = 5 the value is f(10) -
  // 0.04 * 5 = 1.07 - 0.2 = 0.87.
  const TCoefficients steepLeft = Curve(0.6, 0.05, -0.0003, 10, 10, 0.4, 100, 90, 0.8);
  auto f = [](double x) { return 0.6 + 0.05 * x - 0.0003 * x * x; };
  struct Case {
    const char* what;
    TCoefficients c;
    double x, want;
    bool outside;
  } cases[] = {
      {"inside", rising, 50, f(50), false},
      {"right end exactly", rising, 100, f(100), false},
      {"left end exactly", rising, 0, f(0), false},
      {"past the right end", rising, 150, f(100) + 0.8 / 90 * 50, true},
      {"falling end still rises", falling, 150, f(100) + 0.8 / 90 * 50, true},
      {"no right step", flatRight, 150, f(100), true},
      {"below the left end, signed slope", steepLeft, 5, f(10) + 0.4 / 10 * -5, true},
  };
  // Both end points count as inside and stay silent; outside, each evaluator reports once under
  // its own tag.
  for (const auto& c : cases) {
    Engine().Reset();
    EXPECT_NEAR(CalcEnergy(c.c, c.x), c.want, 1e-12) << c.what;
    EXPECT_EQ(ReportsTagged("<CalcEnergy>"), c.outside ? 1u : 0u) << c.what;
    Engine().Reset();
    EXPECT_NEAR(CalcVoltageDrop(c.c, true, c.x), c.want, 1e-12) << c.what;
    EXPECT_EQ(ReportsTagged("<CalcVoltageDrop>"), c.outside ? 1u : 0u) << c.what;
    EXPECT_NEAR(CalcPolynomialValue(c.c, c.x), c.want, 1e-12) << c.what;
  }
}

TEST_F(Curves, FittedConductionCurvePastItsEnd) {
  // Three points determine the quadratic exactly, so the fit returns 1.8 at 100. Beyond that the
  // slope comes from the last two points, (1.8 - 1.0) / 90, and not from the derivative of the
  // fitted curve.
  const TCoefficients k = FitPolynomialTrendline(Points({0, 10, 100}, {0.6, 1.0, 1.8}));
  const double f100 = CalcPolynomialValue(k, 100);
  EXPECT_NEAR(f100, 1.8, 1e-12);
  EXPECT_NEAR(CalcVoltageDrop(k, true, 150), f100 + 0.8 / 90 * 50, 1e-12);
  EXPECT_EQ(ReportsTagged("<CalcVoltageDrop>"), 1u);
  // With no catalogue active the key itself comes back. The text must match character for
  // character, because a changed key no longer finds its translation.
  EXPECT_EQ(Engine().Reports[0].Messagetext,
            "Zu berechnender Wert liegt außerhalb der hinterlegten Stützpunkte, sodass "
            "Koeffizientenberechnung instabil werden kann. Korrektur wurde anwegandt.");
  EXPECT_EQ(Engine().Reports[0].Device, "<Unbekannt>");
  EXPECT_EQ(Engine().Reports[0].Pac, "n/a");
  EXPECT_EQ(Engine().Reports[0].MessageType, ReportWarning);
}

TEST_F(Curves, NegativeResultsBecomeZeroWithReport) {
  // At x = 5 the line gives -4, which CalcEnergy turns into 0 while CalcPolynomialValue returns it
  // as it is. At x = -3 the left slope of -1 gives 1 + 3 = 4, outside the range but positive, so
  // only the range is reported.
  const TCoefficients down = Curve(1, -1, 0, 0, 1, -1, 10, 1, -1);  // 1 - x
  struct Case {
    const char* what;
    double x;
    double energy, poly;
    size_t outside, negative;
  } cases[] = {
      {"inside, negative", 5, 0, -4, 0, 1},
      {"below the left end", -3, 4, 4, 1, 0},
      {"below, going negative", -0.5, 1.5, 1.5, 1, 0},
      {"not a number", kNaN, 0, kNaN, 1, 1},
  };
  for (const auto& c : cases) {
    Engine().Reset();
    EXPECT_EQ(CalcEnergy(down, c.x), c.energy) << c.what;
    // The total is compared, so an extra report from any source fails too. NaN has to count as
    // both outside and negative: it ends as energy 0 with two reports.
    ASSERT_EQ(Engine().Reports.size(), c.outside + c.negative) << c.what;
    if (c.negative) {
      // The range is reported before the sign, so the negative-value text is the last one.
      EXPECT_EQ(Engine().Reports.back().Messagetext,
                "Negative Werte für Schaltenergie erkannt! Schaltenergie wurde für diesen Punkt "
                "automatisch auf 0 gesetzt!");
    }
    const double p = CalcPolynomialValue(down, c.x);
    // NaN never compares equal, not even to itself, so it needs its own check.
    if (std::isnan(c.poly))
      EXPECT_TRUE(std::isnan(p)) << c.what;
    else
      EXPECT_EQ(p, c.poly) << c.what;
  }
  Engine().Reset();
  // The voltage drop is clamped in the same way but has its own message text.
  EXPECT_EQ(CalcVoltageDrop(down, true, 5), 0);
  EXPECT_EQ(Engine().Reports.back().Messagetext,
            "Negative Werte für Durchlassspannung erkannt! Durchlassspannung wurde für diesen "
            "Punkt automatisch auf 0 gesetzt!");
}

TEST_F(Curves, LogarithmicCurveIsEvaluatedOnlyWhereUsed) {
  // 1 + Beta x turns negative beyond x = 100; the curve ends at 50.
  const TCoefficients k = Curve(0.5, -0.01, 0.02, 0, 10, 0.3, 50, 10, 0.1);
  // At x = 200 the logarithm's argument would be 1 - 2 = -1. The curve must therefore be evaluated
  // at its end, where the argument is 0.5, and continued from there with slope 0.1 / 10.
  const double f50 = 0.5 * std::log(1 - 0.5) + 0.02 * 50;
  EXPECT_NEAR(CalcVoltageDrop(k, false, 200), f50 + 0.1 / 10 * 150, 1e-12);
  EXPECT_NEAR(CalcVoltageDrop(k, false, 25), 0.5 * std::log(0.75) + 0.5, 1e-12);
}

TEST_F(Curves, DisabledReportingChangesNoValue) {
  // The curve itself is 0 throughout, so the 5 at x = 150 comes from the end slope alone: 1 / 10 *
  // 50. Each of the four calls below would report if reporting were on.
  const TCoefficients rising = Curve(0, 0, 0, 0, 10, 1, 100, 10, 1);
  Engine().ReportingDisabled = true;
  EXPECT_NEAR(CalcEnergy(rising, 150), 5, 1e-12);
  EXPECT_EQ(CalcEnergy(Line(-1, 0), 5), 0);
  EXPECT_EQ(CalcInterpolatedValue(0, 10, 20, -1, -1), 0);
  EXPECT_EQ(FitLogarithmicTrendline(Points({1, 2}, {1, 2})).Gamma, 1);
  EXPECT_TRUE(Engine().Reports.empty());
}

// ---------------------------------------------------------------- interpolation

TEST_F(Curves, InterpolatedVoltageDropOverTemperature) {
  // Mind the argument order: the curve for A comes before the one for B, but the temperature PB
  // comes before PA. At 50 A the curves give 1.7 at 125 degrees and 1.4 at 25 degrees.
  const TCoefficients at125 = Line(1.2, 0.01), at25 = Line(1.0, 0.008);
  auto at = [](double a, double b, double x) { return a + b * x; };
  struct Case {
    const char* what;
    // The weight (P - PB) / (PA - PB) is not limited to 0..1: at 150 it is 1.25, giving 1.4 + 0.3
    // * 1.25 = 1.775. Equal temperatures would divide by zero, so curve A is taken alone.
    int32_t P, PB, PA;
    double want;
  } cases[] = {
      {"between", 75, 25, 125, (at(1.0, 0.008, 50) + at(1.2, 0.01, 50)) / 2},
      {"at A", 125, 25, 125, at(1.2, 0.01, 50)},
      {"above, extended", 150,  25, 125,
       at(1.0, 0.008, 50) + (at(1.2, 0.01, 50) - at(1.0, 0.008, 50)) * 1.25},
      {"negative temperatures", -10, -40, 25,
       at(1.0, 0.008, 50) + (at(1.2, 0.01, 50) - at(1.0, 0.008, 50)) * 30.0 / 65},
      {"below both, negative", -60, -40, 25,
       at(1.0, 0.008, 50) - (at(1.2, 0.01, 50) - at(1.0, 0.008, 50)) * 20.0 / 65},
      {"equal temperatures", 80, 25, 25, at(1.2, 0.01, 50)},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(CalcInterpolatedVoltageDrop(c.P, at125, at25, 1, c.PB, c.PA, 50), c.want, 1e-12)
        << c.what;
  EXPECT_TRUE(Engine().Reports.empty());

  // Extended far enough the line goes below 0.
  EXPECT_EQ(CalcInterpolatedVoltageDrop(-2000, Line(2, 0), Line(1, 0), 1, 25, 125, 50), 0);
  // The unclamped value would be 1 + (2 - 1) * (-2025 / 100) = -19.25.
  EXPECT_EQ(ReportsTagged("<CalcInterpolatedVoltageDrop>"), 1u);
  EXPECT_EQ(Engine().Reports.back().Messagetext,
            "Negative Werte für Flussspannung erkannt! Flussspannung wurde für diesen Punkt "
            "automatisch auf 0 gesetzt!");
}

TEST_F(Curves, InterpolatedVoltageDropUsesTheTrendlineMethod) {
  // Equal temperatures return the plain value of curve A, so only the method matters. Method 0
  // reads the coefficients as a logarithmic curve, 0.5 ln 2 + 0.1, and method 1 as a quadratic,
  // 0.5 + 1 + 1 = 2.5.
  const TCoefficients k = Curve(0.5, 0.1, 0.01, 0, 1, 1, 100, 1, 1);
  EXPECT_NEAR(CalcInterpolatedVoltageDrop(25, k, k, 0, 25, 25, 10), 0.5 * std::log(2) + 0.1,
              1e-12);
  EXPECT_NEAR(CalcInterpolatedVoltageDrop(25, k, k, 1, 25, 25, 10), 0.5 + 1 + 1, 1e-12);
}

TEST_F(Curves, InterpolatedEnergyOverVoltage) {
  const TCoefficients a = Line(0, 2e-4), b = Line(0, 1e-4);  // at 100 A: 20 mJ, 10 mJ
  struct Case {
    const char* what;
    // Two sets are joined by a line: 900 V gives 10 mJ + 10 mJ * 600 / 300 = 30 mJ. A single set
    // is scaled in proportion, 20 mJ * 600 / 400 = 30 mJ, unless its voltage is 0, where the ratio
    // would divide by zero.
    uint16_t P, PB, PA;
    double want;
  } cases[] = {
      {"between", 450, 300, 600, 0.015},
      {"above, extended", 900, 300, 600, 0.03},
      {"one set scales with the voltage", 600, 400, 400, 0.03},
      {"one set at 0 V is unscaled", 600, 0, 0, 0.02},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(CalcInterpolatedEnergy(c.P, a, b, c.PB, c.PA, 100), c.want, 1e-15) << c.what;
  // Extended down to 0 V the line gives 10 mJ - 10 mJ * 400 / 200 = -10 mJ, which is clamped.
  EXPECT_EQ(CalcInterpolatedEnergy(0, a, b, 400, 600, 100), 0);
  EXPECT_EQ(ReportsTagged("<CalcInterpolatedEnergy>"), 1u);
}

TEST_F(Curves, InterpolatedEnergyOverGateResistor) {
  // At x = 10 these give 0.02 and 0.015. Unlike the voltage variant, equal parameters return curve
  // A without scaling it by P.
  const TCoefficients hot = Line(0.01, 1e-3), cold = Line(0.005, 1e-3);
  struct Case {
    int32_t P, PB, PA;
    double want;
  } cases[] = {
      {75, 25, 125, 0.0175},
      {150, 25, 125, 0.02 + 0.005 * 0.25},
      {-40, -40, 25, 0.015},
      {10, 125, 125, 0.02},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(CalcInterpolatedEnergyRg(c.P, hot, cold, c.PB, c.PA, 10), c.want, 1e-15) << c.P;
  // Unclamped: 0.015 - 0.005 * 1025 / 100 = -0.03625.
  EXPECT_EQ(CalcInterpolatedEnergyRg(-1000, hot, cold, 25, 125, 10), 0);
  EXPECT_EQ(ReportsTagged("<CalcInterpolatedEnergyRg>"), 1u);
}

TEST_F(Curves, InterpolatedQrrOverForwardCurrent) {
  // Charge over dIf/dt, sets at 50 A (A) and 10 A (B); no clamping of the curves.
  const TCoefficients a = Line(2e-6, 1e-15), b = Line(1e-6, 1e-15);
  // Far beyond the range of Line, which ends at 1000, so the value comes from extrapolation; the
  // end slope equals Beta and the line simply goes on. A gives 3e-6 and B 2e-6.
  const double x = 1e9;  // 1000 A/us: +1e-6 C on both
  struct Case {
    // P is a double here: 12.5 A must give 2e-6 + 1e-6 * 2.5 / 40 = 2.0625e-6, which a current
    // rounded to whole amperes would miss.
    double P;
    uint16_t PA, PB;
    double want;
  } cases[] = {
      {30, 50, 10, 2.5e-6},
      {70, 50, 10, 3.5e-6},
      {12.5, 50, 10, 2.0625e-6},
      {20, 50, 50, 3e-6},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(CalcInterpolatedQrr(a, b, c.PA, c.PB, c.P, x), c.want, 1e-18) << c.P;
  // The arguments run PA, PB, P, unlike in the energy routines. At -200 A the line would reach
  // 2e-6 - 1e-6 * 210 / 40 = -3.25e-6.
  EXPECT_EQ(CalcInterpolatedQrr(a, b, 50, 10, -200, x), 0);
  EXPECT_EQ(ReportsTagged("<CalcInterpolatedQrr>"), 1u);
}

TEST_F(Curves, InterpolatedValue) {
  struct Case {
    // The order is P, PA, PB, yA, yB. Equal parameters return yA (the 4), and equal values stay 3
    // however far P is away.
    int32_t P, PA, PB;
    double yA, yB, want;
  } cases[] = {
      {75, 125, 25, 2, 1, 1.5},   {150, 125, 25, 2, 1, 2.25}, {-10, 25, -40, 2, 1, 1 + 30.0 / 65},
      {999, 125, 25, 3, 3, 3},    {10, 25, 25, 4, 1, 4},      {25, 125, 25, 2, 1, 1},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(CalcInterpolatedValue(c.P, c.PA, c.PB, c.yA, c.yB), c.want, 1e-15) << c.P;
  EXPECT_TRUE(Engine().Reports.empty());
  // Both ways to a negative result are clamped: extension, 1 - 525 / 100 = -4.25, and inputs that
  // are negative themselves.
  EXPECT_EQ(CalcInterpolatedValue(-500, 125, 25, 2, 1), 0);
  EXPECT_EQ(CalcInterpolatedValue(0, 125, 25, -1, -1), 0);
  EXPECT_EQ(ReportsTagged("<CalcInterpolatedValue>"), 2u);
  EXPECT_EQ(Engine().Reports.back().Messagetext,
            "Negative Werte für interpolierten Wert erkannt! Wert wurde für diesen Punkt "
            "automatisch auf 0 gesetzt!");
}

// ---------------------------------------------------------------- recovery energy from charges

TSwitchingReverseRecoveryCharges QrrRecord(int32_t T, double scale) {
  // Two current sets, 10 A and 50 A, with charges that do not depend on dIf/dt. The coefficients
  // are set directly, so no refit is involved, and scale sets the temperature records apart.
  TSwitchingReverseRecoveryCharges r;
  r.Temperature = T;
  r.Voltage = 400;
  r.Currents = {10, 50};
  r.dIfdt = {{1e8, 1e9}, {1e8, 1e9}};
  r.Qrr = {{1e-6, 1e-6}, {3e-6, 3e-6}};
  r.Coefficients = {Line(1e-6 * scale, 0), Line(3e-6 * scale, 0)};
  return r;
}

TEST_F(Curves, RecoveryEnergyFromCharges) {
  TDevice d;
  d.DeviceType = DeviceDiode;
  d.dIfdt = 5e8;
  d.SwitchingReverseRecoveryCharges = {QrrRecord(25, 1), QrrRecord(125, 2)};
  // At 30 A: 2 uC at 25 C, 4 uC at 125 C; at 75 C 3 uC; times 300 V.
  EXPECT_NEAR(CalcRecoveryEnergyFromQrr(75, d, 300, 30), 3e-6 * 300, 1e-15);
  // Below the lowest record the temperature line is extended: 2 uC - 2 uC * 50 / 100 = 1 uC.
  EXPECT_NEAR(CalcRecoveryEnergyFromQrr(-25, d, 300, 30), 1e-6 * 300, 1e-15);
  // Linear in the unrounded current.
  EXPECT_NEAR(CalcRecoveryEnergyFromQrr(25, d, 100, 30.5), (1e-6 + 2e-6 * 20.5 / 40) * 100, 1e-15);

  TDevice one = d;
  one.SwitchingReverseRecoveryCharges.resize(1);
  // A single record is used at any temperature without correction: 3 uC at 50 A although it was
  // taken at 25 degrees.
  EXPECT_NEAR(CalcRecoveryEnergyFromQrr(125, one, 100, 50), 3e-6 * 100, 1e-15);

  TDevice noSets = d;
  // One record without current sets is enough to make the interpolated result 0; the other record
  // does not step in.
  noSets.SwitchingReverseRecoveryCharges[1].Currents.clear();
  EXPECT_EQ(CalcRecoveryEnergyFromQrr(75, noSets, 300, 30), 0);
  TDevice none;
  EXPECT_EQ(CalcRecoveryEnergyFromQrr(75, none, 300, 30), 0);
  // A current beyond the word range picks its sets clamped to 65535, not wrapped.
  TDevice wide;
  wide.SwitchingReverseRecoveryCharges.resize(1);
  auto& r = wide.SwitchingReverseRecoveryCharges[0];
  r.Currents = {10, 5000, 6000};
  r.dIfdt = {{1e8}, {1e8}, {1e8}};
  r.Qrr = {{1e-6}, {2e-6}, {4e-6}};
  r.Coefficients = {Line(1e-6, 0), Line(2e-6, 0), Line(4e-6, 0)};
  // Wrapped to 16 bits, 70000 would become 4464 and pick the sets at 10 and 5000 A. Clamped, it
  // picks 5000 and 6000 A, and the line between them is then extended with the full current:
  // (70000 - 5000) / 1000 = 65 steps of 2e-6.
  EXPECT_NEAR(CalcRecoveryEnergyFromQrr(25, wide, 1, 70000), 2e-6 + 2e-6 * 65, 1e-15);
}

// ---------------------------------------------------------------- resistance and Zth

TEST_F(Curves, ResistanceOverTemperature) {
  TDevice d;
  d.DeviceType = DeviceResistor;
  d.ResistorLosses.Length = 2;
  d.ResistorLosses.Area = 4;
  d.ResistorLosses.Rho = 0.0178;
  d.ResistorLosses.Coefficient = 0.0039;
  d.ResistorLosses.Temperature = 20;
  // At the reference temperature the correction factor is 1, leaving Rho * Length / Area = 0.0089.
  EXPECT_NEAR(CalcResistance(d, 20), 0.0178 * 2 / 4, 1e-15);
  EXPECT_NEAR(CalcResistance(d, 100), 0.0178 * (1 + 0.0039 * 80) * 2 / 4, 1e-15);
  EXPECT_NEAR(CalcResistance(d, -30), 0.0178 * (1 - 0.0039 * 50) * 2 / 4, 1e-15);
  d.ResistorLosses.Area = 0;
  // A zero area must raise and not return an infinite resistance.
  EXPECT_THROW(CalcResistance(d, 20), CalcError);
}

TEST_F(Curves, PeriodicThermalImpedance) {
  TDevice d;
  d.Zth_r = {0.1, 0.2, 0.05};
  d.Zth_tau = {1e-3, 0.05, 0};  // the last term has no time constant
  // At full duty each term reduces to its r, so the sum is exact at any frequency. The third term,
  // with time constant 0, is left out: 0.3, not 0.35.
  EXPECT_EQ(CalcPeriodicZth(d, 1, 1), 0.1 + 0.2);
  EXPECT_NEAR(CalcPeriodicZth(d, 1, 10000), 0.1 + 0.2, 1e-15);
  auto term = [](double r, double tau, double D, double f) {
    // Peak of one RC term in the periodic steady state, for duty cycle D and frequency f.
    return r * (1 - std::exp(-D / (f * tau))) / (1 - std::exp(-1 / (f * tau)));
  };
  EXPECT_NEAR(CalcPeriodicZth(d, 0.3, 50), term(0.1, 1e-3, 0.3, 50) + term(0.2, 0.05, 0.3, 50),
              1e-12);
  EXPECT_EQ(CalcPeriodicZth(d, 0.5, 0), 0);
  // A time constant far above the period: each term tends to r * D.
  d.Zth_tau = {1e12, 1e12, 1e12};
  // Here 1 / (f tau) is 1e-21, and 1 - exp(-1e-21) rounds to 0 in double precision. The plain
  // quotient would be 0 / 0, so the limit r * D has to be reached another way.
  EXPECT_NEAR(CalcPeriodicZth(d, 0.25, 1e9), 0.35 * 0.25, 1e-9);
  EXPECT_EQ(CalcPeriodicZth(TDevice{}, 0.5, 50), 0);
}

// ---------------------------------------------------------------- refits

TEST_F(Curves, SwitchRefitCoversItsFamiliesOnly) {
  const std::vector<double> I = {10, 100, 200, 400};
  // Ordinates of an exact quadratic over I, so each refit can be checked against the coefficients
  // that went in.
  auto q = [&](double a, double b, double g) {
    std::vector<double> y;
    for (double x : I) y.push_back(a + b * x + g * x * x);
    return y;
  };
  TDevice d;
  d.DeviceType = DeviceIGBT;
  d.ConductionLossTrendlineMethod = 1;
  d.ConductionLosses.resize(1);
  d.ConductionLosses[0].Currents = I;
  d.ConductionLosses[0].VoltageDrops = q(0.8, 0.004, 1e-6);
  d.SwitchingOnLosses.resize(1);
  d.SwitchingOnLosses[0].Voltages = {300, 600};
  d.SwitchingOnLosses[0].Currents = {I, I};
  d.SwitchingOnLosses[0].Eon = {q(1e-3, 1e-5, 1e-8), q(2e-3, 2e-5, 2e-8)};
  d.SwitchingOffLosses.resize(1);
  d.SwitchingOffLosses[0].Voltages = {600};
  d.SwitchingOffLosses[0].Currents = {I};
  d.SwitchingOffLosses[0].Eoff = {q(0, 3e-5, 0)};
  d.SwitchingOffLosses[0].Coefficients.resize(4);  // stale: resized to the sets
  d.SwitchingOnRgLosses.resize(1);
  d.SwitchingOnRgLosses[0].Resistors = {1, 5, 10};
  d.SwitchingOnRgLosses[0].Eon = {0.01, 0.02, 0.04};
  d.SwitchingRecLosses.resize(1);
  d.SwitchingRecLosses[0].Voltages = {600};
  d.SwitchingRecLosses[0].Currents = {I};
  d.SwitchingRecLosses[0].Erec = {q(1, 1, 1)};
  CalcSwitchCoefficients(d);

  EXPECT_NEAR(d.ConductionLosses[0].Coefficients.Gamma, 1e-6, 1e-12);
  ASSERT_EQ(d.SwitchingOnLosses[0].Coefficients.size(), 2u);
  EXPECT_NEAR(d.SwitchingOnLosses[0].Coefficients[1].Beta, 2e-5, 1e-12);
  // The end data must be refreshed together with the coefficients, since evaluation beyond the
  // range relies on them.
  EXPECT_EQ(d.SwitchingOnLosses[0].Coefficients[1].RightX, 400);
  ASSERT_EQ(d.SwitchingOffLosses[0].Coefficients.size(), 1u);
  EXPECT_NEAR(d.SwitchingOffLosses[0].Coefficients[0].Beta, 3e-5, 1e-12);
  EXPECT_NEAR(CalcPolynomialValue(d.SwitchingOnRgLosses[0].Coefficients, 5), 0.02, 1e-12);
  EXPECT_TRUE(d.SwitchingRecLosses[0].Coefficients.empty());  // diode family left alone

  // The recovery curves, untouched so far, are filled only by the diode refit; a device with both
  // families needs both calls.
  CalcDiodeCoefficients(d);
  ASSERT_EQ(d.SwitchingRecLosses[0].Coefficients.size(), 1u);
  EXPECT_NEAR(d.SwitchingRecLosses[0].Coefficients[0].Gamma, 1, 1e-9);
}

TEST_F(Curves, RefitWithMissingRowsGivesEmptyFits) {
  TDevice d;
  d.SwitchingReverseRecoveryCharges.resize(1);
  d.SwitchingReverseRecoveryCharges[0].Currents = {10, 50, 100};
  d.SwitchingReverseRecoveryCharges[0].dIfdt = {{1e8, 1e9}};  // rows for one set only
  d.SwitchingReverseRecoveryCharges[0].Qrr = {{1e-6, 2e-6}};
  CalcDiodeCoefficients(d);
  const auto& c = d.SwitchingReverseRecoveryCharges[0].Coefficients;
  // One entry per current set even where rows are missing, so indices into Currents stay valid for
  // Coefficients. Sets without data keep default coefficients.
  ASSERT_EQ(c.size(), 3u);
  EXPECT_NEAR(CalcPolynomialValue(c[0], 1e9), 2e-6, 1e-18);
  EXPECT_EQ(c[2], TCoefficients{});
}

TEST_F(Curves, LogarithmicRefitOfConductionCurves) {
  TDevice d;
  d.ConductionLossTrendlineMethod = 0;
  d.ConductionLosses.resize(2);
  for (auto& r : d.ConductionLosses) {
    r.Currents = {0, 25, 50, 100, 200, 400};
    for (double x : r.Currents) r.VoltageDrops.push_back(0.5 * std::log(1 + 0.04 * x) + 0.003 * x);
  }
  d.ConductionLosses[1].Currents.push_back(800);  // a longer current row than voltage row
  CalcSwitchCoefficients(d);
  for (const auto& r : d.ConductionLosses) {
    // In the second record the 800 A entry has no voltage partner. It must be dropped, or the
    // right end would move to 800.
    EXPECT_EQ(r.Coefficients.RightX, 400);
    EXPECT_NEAR(CalcVoltageDrop(r.Coefficients, false, 150),
                0.5 * std::log(1 + 0.04 * 150) + 0.003 * 150, 1e-6);
  }
}

}  // namespace
