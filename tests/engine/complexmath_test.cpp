/*
 * Pins the numeric results of the complex arithmetic, root and power functions and of a few real
 * wrappers. A table pairs each call with a hand-computed value and sends it through ExpectNear,
 * while signed zeros and saturated results are compared directly. The last test covers inputs that
 * have to raise CalcError instead of returning infinity or NaN.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

#include "engine/complexmath.h"
#include "platform/calcerror.h"

namespace {

void ExpectNear(TComplex got, TComplex want, const char* what) {
  // Absolute 1e-14 for results up to magnitude 1, relative above that: a root near 1e5 gets about
  // 1e-9 for both parts.
  const double tol = 1e-14 * std::max(1.0, std::hypot(want.re, want.im));
  EXPECT_NEAR(got.re, want.re, tol) << what;
  EXPECT_NEAR(got.im, want.im, tol) << what;
}

const TComplex I{0, 1};
// The principal cube root of -8 is 2 (cos 60° + i sin 60°) = 1 + i sqrt(3), not the real root -2.
const double kSqrt3 = std::sqrt(3.0);

TEST(Complex, ArithmeticAndRoots) {
  struct Case {
    const char* what;
    TComplex got, want;
  } cases[] = {
      {"i*i", zdmul(I, I), {-1, 0}},
      {"(1+2i)(3-i)", zdmul({1, 2}, {3, -1}), {5, 5}},
      {"1/i", zddiv({1, 0}, I), {0, -1}},
      {"(5+5i)/(3-i)", zddiv({5, 5}, {3, -1}), {1, 2}},
      {"add", zdadd({1, 2}, {3, -5}), {4, -3}},
      {"sub", zdsub({1, 2}, {3, -5}), {-2, 7}},
      {"sqrt(3+4i)", zdsqrt({3, 4}), {2, 1}},
      {"sqrt(3-4i)", zdsqrt({3, -4}), {2, -1}},
      {"sqrt(-3+4i)", zdsqrt({-3, 4}), {1, 2}},
      {"sqrt(-3-4i)", zdsqrt({-3, -4}), {1, -2}},
      {"sqrt(9)", zdsqrt({9, 0}), {3, 0}},
      {"sqrt(-4)", zdsqrt({-4, 0}), {0, 2}},
      {"sqrt(-4-0i)", zdsqrt({-4, -0.0}), {0, -2}},
      {"sqrt(0)", zdsqrt({0, 0}), {0, 0}},
      // close to the real axis: the small part keeps its precision
      {"sqrt(1e10+i)", zdsqrt({1e10, 1}), {std::sqrt(1e10 + 0.25e-10), 1 / (2 * std::sqrt(1e10))}},
      {"sqrt(-1e10+i)", zdsqrt({-1e10, 1}), {1 / (2 * std::sqrt(1e10)), std::sqrt(1e10)}},
      {"(-8)^(1/3)", zdpow({-8, 0}, {1.0 / 3, 0}), {1, kSqrt3}},
      {"(-8-0i)^(1/3)", zdpow({-8, -0.0}, {1.0 / 3, 0}), {1, kSqrt3}},
      {"(8i)^(1/3)", zdpow({0, 8}, {1.0 / 3, 0}), {kSqrt3, 1}},
      {"27^(1/3)", zdpow({27, 0}, {1.0 / 3, 0}), {3, 0}},
      {"i^2", zdpow(I, {2, 0}), {-1, 0}},
      {"(1+i)^2", zdpow({1, 1}, {2, 0}), {0, 2}},
      {"e^(i pi)", zdpow({std::numbers::e, 0}, {0, std::numbers::pi}), {-1, 0}},
      {"0^0", zdpow({0, 0}, {0, 0}), {1, 0}},
      {"5^0", zdpow({5, 3}, {0, 0}), {1, 0}},
      {"0^(1/3)", zdpow({0, 0}, {1.0 / 3, 0}), {0, 0}},
  };
  for (const auto& c : cases) ExpectNear(c.got, c.want, c.what);
  // The imaginary part of a root follows the sign of a zero imaginary input.
  EXPECT_TRUE(std::signbit(zdsqrt({9, -0.0}).im));
  // A zero base with a negative real or a nonzero imaginary exponent saturates to DBL_MAX and does
  // not raise.
  EXPECT_EQ(zdpow({0, 0}, {-1, 0}), (TComplex{DBL_MAX, 0}));
  EXPECT_EQ(zdpow({0, 0}, {1, -1}), (TComplex{DBL_MAX, 0}));
  EXPECT_EQ(zdcplx(1.5, -2), (TComplex{1.5, -2}));
}

TEST(Complex, FaultsRaise) {
  EXPECT_THROW(zddiv({1, 1}, {0, 0}), CalcError);
  // 1e200 squared is 1e400, past the double range, so overflow has to surface as an exception.
  EXPECT_THROW(zdmul({1e200, 0}, {1e200, 0}), CalcError);
  EXPECT_THROW(zdpow({1e300, 0}, {10, 0}), CalcError);
  EXPECT_THROW(RealSqrt(-1), CalcError);
  EXPECT_DOUBLE_EQ(RealSqrt(2.25), 1.5);
  EXPECT_DOUBLE_EQ(RealAbs(-2), 2);
  EXPECT_NEAR(RealSin(std::numbers::pi / 6), 0.5, 1e-15);
}

}  // namespace
