/*
 * Complex and real arithmetic in which nearly every result is tested, so that an infinity or NaN
 * ends as a CalcError where it arises and does not travel on. Powers go through polar form:
 * Argument splits the angle of the base, zdpow scales it and Rotation turns it back into a pair.
 * The angle is carried as a count of eighth turns plus a small remainder, which keeps results on
 * the axes and diagonals free of the rounding that multiples of π would bring.
 */
#include "engine/complexmath.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "platform/calcerror.h"
#include "platform/numeric.h"
#include "platform/translation.h"

namespace {

[[noreturn]] void Fault(CalcError::Kind kind, const char* german) { throw CalcError(kind, zt(german)); }

double Checked(double x) {
  if (!std::isfinite(x)) [[unlikely]] {
    if (std::isnan(x)) Fault(CalcError::Kind::InvalidOperation, "Ungültige Rechenoperation");
    Fault(CalcError::Kind::Overflow, "Überlauf");
  }
  return x;
}

// The real part is tested first and so decides the kind of error when both parts are bad.
TComplex Checked(TComplex z) {
  Checked(z.re);
  Checked(z.im);
  return z;
}

constexpr double kOctant = std::numbers::pi / 4;

// cos and sin of k·pi/4 + r, |r| <= pi/8.
TComplex Rotation(long long k, double r) {
  // The remainder of a negative k is negative in C++, so 8 is added before the second one: k = -3
  // gives 5.
  int q = static_cast<int>(((k % 8) + 8) % 8);
  if (q & 1) {  // odd octant: one octant of it into r
    r += kOctant;
    --q;
  }
  const double c = std::cos(r), s = std::sin(r);
  // Quarter turns are done by swapping and negating, not by adding to the angle, so k = 4 with r =
  // 0 gives exactly -1.
  switch (q / 2) {
    case 0: return {c, s};
    case 1: return {-s, c};
    case 2: return {-c, -s};
    default: return {s, -c};
  }
}

// arg z as octants + remainder; exact on the axes and diagonals.
void Argument(const TComplex& z, double& octants, double& rem) {
  octants = 0;
  rem = 0;
  const double ar = std::fabs(z.re), ai = std::fabs(z.im);
  if (z.im == 0) {
    octants = z.re < 0 ? 4 : 0;  // arg in (-pi, pi]: a negative real axis is +pi
  } else if (z.re == 0) {
    octants = z.im > 0 ? 2 : -2;
  } else if (ar == ai) {
    octants = z.re > 0 ? (z.im > 0 ? 1 : -1) : (z.im > 0 ? 3 : -3);
  } else {
    // Any other direction stays wholly in the remainder, with the octant count at 0.
    rem = std::atan2(z.im, z.re);
  }
}

}  // namespace

TComplex zdcplx(double re, double im) { return {re, im}; }

TComplex zdadd(const TComplex& x, const TComplex& y) { return Checked(TComplex{x.re + y.re, x.im + y.im}); }

TComplex zdsub(const TComplex& x, const TComplex& y) { return Checked(TComplex{x.re - y.re, x.im - y.im}); }

TComplex zdmul(const TComplex& x, const TComplex& y) {
  return Checked(TComplex{x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re});
}

TComplex zddiv(const TComplex& x, const TComplex& y) {
  const double s = y.re * y.re + y.im * y.im;
  if (s == 0) Fault(CalcError::Kind::DivisionByZero, "Division durch Null");
  // An infinite s would make both quotients below 0 and the result a plausible zero, so it has to
  // be caught here.
  Checked(s);
  const double c = y.re / s, d = y.im / s;
  return Checked(TComplex{c * x.re + d * x.im, c * x.im - d * x.re});
}

TComplex zdsqrt(const TComplex& z) {
  const double re = z.re, im = z.im;
  // Hands back im itself so that a negative zero keeps its sign.
  if (re == 0 && im == 0) return {0, im};
  if (im == 0) {
    if (re > 0) return {Checked(std::sqrt(re)), im};
    return {0, std::copysign(Checked(std::sqrt(-re)), im)};
  }
  Checked(re);
  Checked(im);
  const double r = std::hypot(re, im);
  const double ar = std::fabs(re);
  double big, small;  // sqrt((r + |re|) / 2) and sqrt((r - |re|) / 2)
  big = std::sqrt((r + ar) / 2);
  // When re dominates, r and |re| agree in nearly all digits and their difference would be mostly
  // rounding error. Here q is below 1.5e-8, so three terms of the series suffice.
  if (ar > 8192 * std::fabs(im)) {
    // r - |re| = |re| (sqrt(1 + q) - 1) without the cancellation
    const double q = (im / re) * (im / re);
    const double d = ar * q * (0.5 - q * (0.125 - q * 0.0625));
    small = std::sqrt(d / 2);
  } else {
    small = std::sqrt((r - ar) / 2);
  }
  // The larger root belongs to the real part when re is not negative, else to the imaginary part:
  // 3+4i gives 2+i and -3+4i gives 1+2i.
  TComplex w = re >= 0 ? TComplex{big, small} : TComplex{small, big};
  w.im = std::copysign(w.im, im);
  return Checked(w);
}

TComplex zdpow(const TComplex& z, const TComplex& w) {
  if (w.re == 0 && w.im == 0) return {1, 0};
  if (z.re == 0 && z.im == 0) {
    if (w.re >= 0 && w.im >= 0) return {0, 0};
    return {DBL_MAX, 0};
  }
  Checked(z);
  Checked(w);
  const double absz = std::hypot(z.re, z.im);
  const double lnabs = std::log(absz);
  double octants, rem;
  Argument(z, octants, rem);
  const double arg = octants * kOctant + rem;

  // A real exponent takes pow directly, which avoids the extra rounding of going through the
  // logarithm.
  const double modulus =
      Checked(w.im == 0 ? std::pow(absz, w.re) : std::exp(w.re * lnabs - w.im * arg));

  // Result angle: w.re·octants octants plus the rest in radians; whole octants
  // are carried as a count, so angles on the axes and diagonals stay exact.
  const double scaled = w.re * octants;
  // The cube root of -8 starts with 4 octants: scaled is 1.333, k is 1 and a third of an octant
  // goes into r. Together that is 60 degrees, so the result is 1 + 1.732i, the principal root and
  // not -2.
  double k = RoundHalfEven(scaled);
  double r = (scaled - k) * kOctant + w.re * rem + w.im * lnabs;
  Checked(r);
  // The remainder may have grown past half an octant; whole octants move to k so that r meets
  // Rotation's range.
  const double j = RoundHalfEven(r / kOctant);
  r -= j * kOctant;
  k += j;
  // Near 2^53 a double no longer resolves single octants, so the direction would be meaningless.
  if (std::fabs(k) > 9e15) Fault(CalcError::Kind::Overflow, "Überlauf");
  const TComplex rot = Rotation(static_cast<long long>(k), r);
  return Checked(TComplex{modulus * rot.re, modulus * rot.im});
}

double RealAbs(double x) { return std::fabs(x); }

// The inner check reports an infinite argument as overflow; its sine would be NaN and show up as
// an invalid operation.
double RealSin(double x) { return Checked(std::sin(Checked(x))); }

double RealSqrt(double x) {
  // The negated test rejects NaN as well.
  if (!(x >= 0)) Fault(CalcError::Kind::InvalidOperation, "Wurzel aus einer negativen Zahl");
  return Checked(std::sqrt(x));
}
