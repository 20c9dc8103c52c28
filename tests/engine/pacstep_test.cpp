#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/efficiency.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(GetPacStep, Values) {
  struct Case {
    int mode;
    double P, Pmax, expect;
  } cases[] = {
      {0, 500, 1000, 500},   {2, 1000, 1000, 1000}, {2, 500, 1000, 125},  {1, 1000, 1000, 1000},
      {-1, 300, 1000, 300},  {3, 300, 1000, 300},   {0, 1200, 1000, 1000}, {2, 1200, 1000, 1000},
      {1, 1200, 1000, 1000}, {0, -5, 1000, 0},      {2, -5, 1000, 0},     {1, -5, 1000, 0},
      {0, 0, 1000, 0},       {1, 0, 1000, 0},       {0, 500, 0, 0},       {2, 500, -10, 0},
      {0, kNaN, 1000, 0},    {1, 500, kNaN, 0},
      // Above 255/256 of Pmax the strong curve would pass Pmax.
      {2, 999.9, 1000, 1000},
      // Medium spacing well above 1 W: the stretched curve.
      {1, 500, 1000, (std::pow(10.0, 0.5) - 1) / 499 * 500 / 9 * 999},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(GetPacStep(c.mode, c.P, c.Pmax), c.expect) << c.mode << " " << c.P << " " << c.Pmax;
}

TEST(GetPacStep, StrongSpacingOfTenSteps) {
  const double expect[] = {0.019, 0.040, 0.064, 0.092, 0.125, 0.165, 0.217, 0.290, 0.415, 1};
  for (int k = 1; k <= 10; ++k)
    EXPECT_NEAR(GetPacStepAt(PacSpacingStrong, k, 10, 1), expect[k - 1], 0.0005) << k;
}

TEST(GetPacStep, MediumSpacingAroundOneWatt) {
  // The stretched curve has a pole at 1 W: there, and below 2 W, the plain
  // curve gives the value.
  const double at1 = GetPacStep(PacSpacingMedium, 1, 1000);
  EXPECT_TRUE(std::isfinite(at1));
  EXPECT_NEAR(at1, 1000 * (std::pow(10.0, 0.001) - 1) / 9, 1e-12);
  EXPECT_GT(GetPacStep(PacSpacingMedium, 0.5, 1000), 0);
  EXPECT_LT(GetPacStep(PacSpacingMedium, 1.999, 1000), GetPacStep(PacSpacingMedium, 2, 1000));
  // An axis shorter than 2 W uses the plain curve throughout and still ends at Pmax.
  EXPECT_NEAR(GetPacStep(PacSpacingMedium, 1.5 * (1 - 1e-12), 1.5), 1.5, 1e-9);
}

// Every spacing over many steps: inside [0, Pmax], never falling, first step
// above 0, last step exactly Pmax.
TEST(GetPacStep, SweepsStayOnTheAxis) {
  for (int n : {2, 10, 1000, 5000})
    for (double Pmax : {1.5, 1000.0, 5000.0, 12345.6, 250000.0})
      for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " Pmax " << Pmax << " mode " << mode);
        double last = 0;
        for (int k = 1; k <= n; ++k) {
          const double p = GetPacStepAt(mode, k, n, Pmax);
          ASSERT_TRUE(std::isfinite(p)) << k;
          ASSERT_GE(p, last) << k;
          ASSERT_LE(p, Pmax) << k;
          last = p;
        }
        EXPECT_GT(GetPacStepAt(mode, 1, n, Pmax), 0);
        EXPECT_EQ(last, Pmax);
      }
}

TEST(GetPacStep, LastStepByIndexWhereTheProductMissesPmax) {
  // 0.7 · 3 / 3 is not 0.7 in binary; the last step is Pmax all the same.
  const double Pmax = 0.7;
  ASSERT_NE(Pmax * 3 / 3, Pmax);
  for (int mode : {0, 1, 2}) EXPECT_EQ(GetPacStepAt(mode, 3, 3, Pmax), Pmax) << mode;
}

}  // namespace
