/*
 * Turns measured device points into fitted curves and reads values back from them. A fit sorts the
 * points, stores the ends and end slopes beside the coefficients, then tries an ALGLIB fit and
 * falls back to a straight line if that fails. CalcSwitchCoefficients and CalcDiodeCoefficients do
 * this for a whole device and have to run before the evaluation functions are used on its curves.
 * Evaluation takes the model inside the fitted range, a straight line outside it, and interpolates
 * between two neighbouring curves. Results that are negative or NaN become 0 with a warning,
 * except in CalcPolynomialValue, which passes them on.
 */
#include "engine/curves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/lookups.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/numeric.h"
#include "platform/translation.h"

#include <interpolation.h>
#include <optimization.h>

namespace {

// ---------------------------------------------------------------- reports

constexpr const char* kOutsideText =
    "Zu berechnender Wert liegt außerhalb der hinterlegten Stützpunkte, sodass "
    "Koeffizientenberechnung instabil werden kann. Korrektur wurde anwegandt.";
constexpr const char* kNegativeVoltageDropText =
    "Negative Werte für Durchlassspannung erkannt! Durchlassspannung wurde für diesen Punkt "
    "automatisch auf 0 gesetzt!";
constexpr const char* kNegativeForwardVoltageText =
    "Negative Werte für Flussspannung erkannt! Flussspannung wurde für diesen Punkt automatisch "
    "auf 0 gesetzt!";
constexpr const char* kNegativeEnergyText =
    "Negative Werte für Schaltenergie erkannt! Schaltenergie wurde für diesen Punkt automatisch "
    "auf 0 gesetzt!";
constexpr const char* kNegativeValueText =
    "Negative Werte für interpolierten Wert erkannt! Wert wurde für diesen Punkt automatisch auf "
    "0 gesetzt!";
constexpr const char* kLogFitFallbackText =
    "Logarithmische Kurvenanpassung nicht konvergiert! Stattdessen wurde eine Ursprungsgerade "
    "angepasst.";

// A warning of the curve routines; built only when reporting is on.
[[gnu::cold, gnu::noinline]] void CurveWarning(const char* tag, const char* message) {
  if (!ReportingEnabled()) return;
  AddReport(0.0, zt("<Unbekannt>"), zt(tag), "n/a", "n/a", "n/a", "n/a", zt(message),
            ReportWarning);
}

// ---------------------------------------------------------------- models

inline double PolyModel(const TCoefficients& c, double x) {
  return c.Alpha + c.Beta * x + c.Gamma * x * x;
}

// Defined only while 1 + Beta·x is above 0, and 0 at x = 0 for any coefficients. With Beta = 0 the
// logarithm vanishes and Gamma·x remains, which is how the fallback line is stored.
inline double LogModel(const TCoefficients& c, double x) {
  return c.Alpha * std::log(1 + c.Beta * x) + c.Gamma * x;
}

// The curve at x, extrapolated linearly past its ends. The model is evaluated
// only at the x actually used.
template <double (*F)(const TCoefficients&, double)>
inline double Evaluate(const TCoefficients& c, double x, bool& outside) {
  if (x >= c.LeftX && x <= c.RightX) {
    outside = false;
    return F(c, x);
  }
  outside = true;
  // Starts from the model's value at the end point and goes on with the slope between the last two
  // data points, not with the model's own derivative. If the model gives 2.38 at the last x of 120
  // and the last points rise by 0.4 over 20, x = 150 gives 2.38 + 0.02·30 = 2.98. Two end points
  // with equal x give no slope, and the end value is held.
  if (x >= c.LeftX) {
    double y = F(c, c.RightX);
    if (c.dxRight != 0) y += std::fabs(c.dyRight) / c.dxRight * (x - c.RightX);
    return y;
  }
  // A NaN x also arrives here, since it fails both comparisons; the result is then NaN.
  double y = F(c, c.LeftX);
  if (c.dxLeft != 0) y += c.dyLeft / c.dxLeft * (x - c.LeftX);
  return y;
}

// ---------------------------------------------------------------- fit input

struct Point {
  double x, y;
};

// The finite points of a list, ordered by x (points of equal x keep their order).
std::vector<Point> OrderedPoints(const TStuetzpunkte& points) {
  // Takes the shortest of the stated count and the two lists, so a count that is too large cannot
  // read past their ends.
  const size_t n = std::min<size_t>({points.Count, points.X.size(), points.Y.size()});
  std::vector<Point> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (std::isfinite(points.X[i]) && std::isfinite(points.Y[i]))
      out.push_back({points.X[i], points.Y[i]});
  // Dropping NaN beforehand is necessary for the sort, whose comparison would not be a valid
  // ordering with it.
  std::stable_sort(out.begin(), out.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
  return out;
}

// Expects ordered points. A single point sets both ends to the same x and leaves the slope fields
// untouched.
void SetEndData(TCoefficients& c, const std::vector<Point>& p) {
  if (p.empty()) return;
  const size_t n = p.size();
  c.LeftX = p.front().x;
  c.RightX = p.back().x;
  if (n >= 2) {
    c.dxLeft = p[1].x - p[0].x;
    c.dyLeft = p[1].y - p[0].y;
    c.dxRight = p[n - 1].x - p[n - 2].x;
    c.dyRight = p[n - 1].y - p[n - 2].y;
  }
}

bool AllFinite(const TCoefficients& c) {
  return std::isfinite(c.Alpha) && std::isfinite(c.Beta) && std::isfinite(c.Gamma);
}

// ---------------------------------------------------------------- logarithmic fit

// ALGLIB's step criterion is absolute (|scaled step| <= EpsX): a loose value
// stops the optimiser long before the least-squares minimum.
constexpr double kLogFitEpsX = 1e-9;
// Reaching this count gives termination type 5, which LevenbergMarquardt treats as a failed fit.
constexpr int kLogFitMaxIterations = 1000;

void LogResiduals(const alglib::real_1d_array& c, alglib::real_1d_array& fi, void* ptr) {
  // The pointer is the point list that was given to minlmoptimize; fi has one entry per point.
  const auto& p = *static_cast<const std::vector<Point>*>(ptr);
  for (size_t i = 0; i < p.size(); ++i)
    fi[i] = c[0] * std::log(1 + c[1] * p[i].x) + c[2] * p[i].x - p[i].y;
}

void LogJacobian(const alglib::real_1d_array& c, alglib::real_1d_array& fi,
                 alglib::real_2d_array& jac, void* ptr) {
  const auto& p = *static_cast<const std::vector<Point>*>(ptr);
  for (size_t i = 0; i < p.size(); ++i) {
    const double x = p[i].x;
    const double l = std::log(1 + c[1] * x);
    fi[i] = c[0] * l + c[2] * x - p[i].y;
    // The columns are the derivatives by Alpha, Beta and Gamma and must keep the order of c. A
    // wrong column would raise no error, it would just lead the optimiser astray.
    jac[i][0] = l;
    jac[i][1] = c[0] * x / (c[1] * x + 1);
    jac[i][2] = x;
  }
}

// Least-squares slope through the origin.
double OriginSlope(const std::vector<Point>& p) {
  double sxy = 0, sxx = 0;
  for (const Point& q : p) {
    sxy += q.x * q.y;
    sxx += q.x * q.x;
  }
  // If every x is 0 no slope can be found, and 0 is taken. The points (1, 2) and (2, 4.2) give
  // 10.4/5 = 2.08.
  const double g = sxx != 0 ? sxy / sxx : 0;
  // Sums that overflow end as slope 0 and not as infinity or NaN.
  return std::isfinite(g) ? g : 0;
}

// Runs the optimiser; false when it fails, does not converge or leaves the model.
bool LevenbergMarquardt(const std::vector<Point>& p, TCoefficients& out) {
  // Needs a non-empty, ordered list, because the first and last points serve as the extremes.
  double xmin = p.front().x, xmax = p.back().x;
  // Keep 1 + Beta * x > 0 at every point, so the model stays defined on the data.
  constexpr double kMargin = 1 - 1e-9;
  double betaLo = -std::numeric_limits<double>::infinity();
  double betaHi = std::numeric_limits<double>::infinity();
  // The largest positive x limits Beta from below and the most negative x from above: data from 0
  // to 200 A allow Beta down to just above -0.005 and set no upper limit. The margin keeps the
  // logarithm's argument off zero itself.
  if (xmax > 0) betaLo = -kMargin / xmax;
  if (xmin < 0) betaHi = kMargin / -xmin;
  try {
    alglib::real_1d_array c;
    c.setlength(3);
    c[0] = 0.4;
    // The start value must lie within the bounds. It changes only when the data reach below x =
    // -1: xmin = -2 gives an upper bound, and so a start, of about 0.5.
    c[1] = std::clamp(1.0, betaLo, betaHi);
    c[2] = 0.001;
    alglib::real_1d_array lo, hi;
    lo.setlength(3);
    hi.setlength(3);
    // Alpha and Gamma are unbounded; the box constraint serves Beta alone.
    lo[0] = lo[2] = alglib::fp_neginf;
    hi[0] = hi[2] = alglib::fp_posinf;
    lo[1] = betaLo;
    hi[1] = betaHi;
    alglib::minlmstate state;
    // The suffix vj means that the optimiser is given the residual vector and its Jacobian, so
    // both callbacks are needed.
    alglib::minlmcreatevj(3, static_cast<alglib::ae_int_t>(p.size()), c, state);
    alglib::minlmsetcond(state, kLogFitEpsX, kLogFitMaxIterations);
    alglib::minlmsetbc(state, lo, hi);
    alglib::minlmoptimize(state, LogResiduals, LogJacobian, nullptr,
                          const_cast<std::vector<Point>*>(&p));
    alglib::minlmreport rep;
    alglib::minlmresults(state, c, rep);
    // Zero and negative types are errors, 5 is the iteration limit and 8 a stop on request.
    // Coefficients from such a run may lie far from the minimum, so they are not taken.
    if (rep.terminationtype <= 0 || rep.terminationtype == 5 || rep.terminationtype == 8)
      return false;
    out.Alpha = c[0];
    out.Beta = c[1];
    out.Gamma = c[2];
  } catch (const alglib::ap_error&) {
    // Library errors end here as a failed fit, so a bad data set leads to the fallback line and
    // does not abort the caller.
    return false;
  }
  // From here on false can be returned with out already overwritten; the caller has to set all
  // three coefficients again.
  if (!AllFinite(out)) return false;
  for (const Point& q : p)
    if (!(1 + out.Beta * q.x > 0)) return false;
  return true;
}

// ---------------------------------------------------------------- polynomial fit

void FitStraightLine(const std::vector<Point>& p, TCoefficients& c) {
  // Sums are taken about the means, which keeps precision when the x values are large and close
  // together. The list must not be empty, as its size is a divisor.
  double mx = 0, my = 0;
  for (const Point& q : p) {
    mx += q.x;
    my += q.y;
  }
  mx /= static_cast<double>(p.size());
  my /= static_cast<double>(p.size());
  double sxy = 0, sxx = 0;
  for (const Point& q : p) {
    sxy += (q.x - mx) * (q.y - my);
    sxx += (q.x - mx) * (q.x - mx);
  }
  const double slope = sxx != 0 ? sxy / sxx : 0;
  c.Alpha = my - slope * mx;
  c.Beta = slope;
  c.Gamma = 0;
  // If the sums overflow, the line becomes a constant at the mean, or at 0 if the mean is not
  // finite either.
  if (!AllFinite(c)) {
    c.Alpha = std::isfinite(my) ? my : 0;
    c.Beta = c.Gamma = 0;
  }
}

bool FitQuadratic(const std::vector<Point>& p, TCoefficients& c) {
  try {
    alglib::real_1d_array x, y;
    x.setlength(static_cast<alglib::ae_int_t>(p.size()));
    y.setlength(static_cast<alglib::ae_int_t>(p.size()));
    for (size_t i = 0; i < p.size(); ++i) {
      x[i] = p[i].x;
      y[i] = p[i].y;
    }
    alglib::ae_int_t info = 0;
    alglib::barycentricinterpolant poly;
    alglib::polynomialfitreport rep;
    // The 3 is the number of basis functions, so the polynomial has degree 2.
    alglib::polynomialfit(x, y, static_cast<alglib::ae_int_t>(p.size()), 3, info, poly, rep);
    if (info <= 0) return false;
    double f = 0, df = 0, d2f = 0;
    // The library returns the polynomial in barycentric form. Its value and derivatives at 0 give
    // the plain coefficients: 5 + 2x + 3x² yields 5, 2 and 6, and half of the last is Gamma = 3.
    alglib::barycentricdiff2(poly, 0.0, f, df, d2f);
    c.Alpha = f;
    c.Beta = df;
    c.Gamma = d2f / 2;
  } catch (const alglib::ap_error&) {
    return false;
  }
  return AllFinite(c);
}

// Compares neighbours only, so the points must be ordered. The x values 1, 1, 2 count as two.
size_t DistinctX(const std::vector<Point>& p) {
  size_t n = 0;
  for (size_t i = 0; i < p.size(); ++i)
    if (i == 0 || p[i].x != p[i - 1].x) ++n;
  return n;
}

// ---------------------------------------------------------------- refits

TStuetzpunkte MakePoints(const std::vector<double>& x, const std::vector<double>& y) {
  TStuetzpunkte p;
  // The shorter list decides, so a value without a partner is not fitted.
  p.Count = ClampToWord(static_cast<int64_t>(std::min(x.size(), y.size())));
  p.X = x;
  p.Y = y;
  return p;
}

TCoefficients FitPoints(const std::vector<double>& x, const std::vector<double>& y,
                        bool polynomial) {
  // The list of points is rebuilt for every fit; the device keeps its x and y values as separate
  // vectors.
  const TStuetzpunkte p = MakePoints(x, y);
  return polynomial ? FitPolynomialTrendline(p) : FitLogarithmicTrendline(p);
}

// For records with one curve each. The member pointers say which vectors hold x and y, so the same
// loop serves all the gate resistor tables.
template <class Rec>
void FitRecords(std::vector<Rec>& recs, std::vector<double> Rec::*xs, std::vector<double> Rec::*ys) {
  for (Rec& r : recs) r.Coefficients = FitPoints(r.*xs, r.*ys, true);
}

// For records with one curve per key, such as a voltage. The coefficient list gets exactly one
// entry per key, so an index found in the key list also fits here.
template <class Rec, class Key>
void FitSets(std::vector<Rec>& recs, std::vector<Key> Rec::*keys,
             std::vector<std::vector<double>> Rec::*xs, std::vector<std::vector<double>> Rec::*ys) {
  static const std::vector<double> kEmpty;
  for (Rec& r : recs) {
    const size_t n = (r.*keys).size();
    r.Coefficients.resize(n);
    for (size_t i = 0; i < n; ++i) {
      // A key without data is fitted from an empty list and gets default coefficients; skipping it
      // would shift nothing but leave coefficients from an earlier run in place.
      const auto& x = i < (r.*xs).size() ? (r.*xs)[i] : kEmpty;
      const auto& y = i < (r.*ys).size() ? (r.*ys)[i] : kEmpty;
      r.Coefficients[i] = FitPoints(x, y, true);
    }
  }
}

void FitConduction(TDevice& d) {
  // Method 0 is the logarithmic model. Evaluation has to be given the same method, because the
  // three coefficients mean different things in the two models.
  const bool polynomial = d.ConductionLossTrendlineMethod != 0;
  for (TConductionLosses& r : d.ConductionLosses)
    r.Coefficients = FitPoints(r.Currents, r.VoltageDrops, polynomial);
}

inline double Lerp(double P, double PA, double PB, double yA, double yB) {
  return yB + (yA - yB) * (P - PB) / (PA - PB);
}

}  // namespace

// ---------------------------------------------------------------- fits

TCoefficients FitLogarithmicTrendline(const TStuetzpunkte& Points) {
  TCoefficients c;
  const std::vector<Point> p = OrderedPoints(Points);
  if (p.empty()) return c;
  // Set before the fit, because the fallback line needs the range and end slopes as much as the
  // fitted model does.
  SetEndData(c, p);
  // Three coefficients need at least three points.
  if (p.size() >= 3 && LevenbergMarquardt(p, c)) return c;
  // A failed optimiser run may have left values behind, so all three are set again. Beta = 0
  // switches the logarithm off.
  c.Alpha = 0;
  c.Beta = 0;
  c.Gamma = OriginSlope(p);
  CurveWarning("<FitLogarithmicTrendline>", kLogFitFallbackText);
  return c;
}

TCoefficients FitPolynomialTrendline(const TStuetzpunkte& Points) {
  TCoefficients c;
  const std::vector<Point> p = OrderedPoints(Points);
  if (p.empty()) return c;
  SetEndData(c, p);
  // Distinct x values count here, not points: repeated measurements at two currents do not
  // determine a parabola.
  const size_t distinct = DistinctX(p);
  if (distinct >= 3 && FitQuadratic(p, c)) return c;
  FitStraightLine(p, c);  // one distinct x: the slope is 0, Alpha the mean
  return c;
}

void CalcSwitchCoefficients(TDevice& Device) {
  // Conduction curves follow the device's chosen trendline method, while the energy curves below
  // are always polynomials.
  FitConduction(Device);
  FitSets(Device.SwitchingOnLosses, &TSwitchingOnLosses::Voltages, &TSwitchingOnLosses::Currents,
          &TSwitchingOnLosses::Eon);
  FitRecords(Device.SwitchingOnRgLosses, &TSwitchingOnRgLosses::Resistors,
             &TSwitchingOnRgLosses::Eon);
  FitSets(Device.SwitchingOffLosses, &TSwitchingOffLosses::Voltages,
          &TSwitchingOffLosses::Currents, &TSwitchingOffLosses::Eoff);
  FitRecords(Device.SwitchingOffRgLosses, &TSwitchingOffRgLosses::Resistors,
             &TSwitchingOffRgLosses::Eoff);
}

void CalcDiodeCoefficients(TDevice& Device) {
  FitConduction(Device);
  FitSets(Device.SwitchingRecLosses, &TSwitchingRecLosses::Voltages,
          &TSwitchingRecLosses::Currents, &TSwitchingRecLosses::Erec);
  FitRecords(Device.SwitchingRecRgLosses, &TSwitchingRecRgLosses::Resistors,
             &TSwitchingRecRgLosses::Erec);
  // This table is keyed by current and has dIf/dt as its x axis, whereas the recovery energies
  // above are keyed by voltage with current as x.
  FitSets(Device.SwitchingReverseRecoveryCharges, &TSwitchingReverseRecoveryCharges::Currents,
          &TSwitchingReverseRecoveryCharges::dIfdt, &TSwitchingReverseRecoveryCharges::Qrr);
}

// ---------------------------------------------------------------- evaluation

double CalcVoltageDrop(const TCoefficients& Coefficients, bool Polynomial, double x) {
  bool outside;
  const double y = Polynomial ? Evaluate<PolyModel>(Coefficients, x, outside)
                              : Evaluate<LogModel>(Coefficients, x, outside);
  if (outside) CurveWarning("<CalcVoltageDrop>", kOutsideText);
  // The negated test also turns a NaN into 0. A point outside the range keeps its extrapolated
  // value, so one call can give both warnings.
  if (!(y >= 0)) {
    CurveWarning("<CalcVoltageDrop>", kNegativeVoltageDropText);
    return 0;
  }
  return y;
}

double CalcEnergy(const TCoefficients& Coefficients, double x) {
  bool outside;
  const double y = Evaluate<PolyModel>(Coefficients, x, outside);
  if (outside) CurveWarning("<CalcEnergy>", kOutsideText);
  if (!(y >= 0)) {
    CurveWarning("<CalcEnergy>", kNegativeEnergyText);
    return 0;
  }
  return y;
}

// Neither limits nor warns; CalcInterpolatedQrr checks the sign after interpolating.
double CalcPolynomialValue(const TCoefficients& Coefficients, double x) {
  bool outside;
  return Evaluate<PolyModel>(Coefficients, x, outside);
}

// ---------------------------------------------------------------- interpolation

double CalcInterpolatedVoltageDrop(int32_t P, const TCoefficients& A, const TCoefficients& B,
                                   uint8_t Method, int32_t PB, int32_t PA, double x) {
  const bool polynomial = Method != 0;
  double y;
  // With equal keys there is nothing to interpolate between, and B is ignored.
  if (PA == PB) {
    y = CalcVoltageDrop(A, polynomial, x);
  } else {
    const double yA = CalcVoltageDrop(A, polynomial, x);
    const double yB = CalcVoltageDrop(B, polynomial, x);
    // yA and yB are each at least 0 here, but P outside PA..PB extrapolates and can still give a
    // negative value, hence the second test below.
    y = Lerp(P, PA, PB, yA, yB);
  }
  if (!(y >= 0)) {
    CurveWarning("<CalcInterpolatedVoltageDrop>", kNegativeForwardVoltageText);
    return 0;
  }
  return y;
}

double CalcInterpolatedEnergy(uint16_t P, const TCoefficients& A, const TCoefficients& B,
                              uint16_t PB, uint16_t PA, double x) {
  double y;
  if (PA == PB) {
    y = CalcEnergy(A, x);
    // With a single curve the energy is taken as proportional to P: 2 mJ at 600 becomes 1.5 mJ at
    // 450. A key of 0 allows no such scaling and leaves the value alone. The multiplication comes
    // first and is done in double, so no integer division takes place.
    if (PA != 0) y = y * P / PA;
  } else {
    const double yA = CalcEnergy(A, x);
    const double yB = CalcEnergy(B, x);
    y = Lerp(P, PA, PB, yA, yB);
  }
  if (!(y >= 0)) {
    CurveWarning("<CalcInterpolatedEnergy>", kNegativeEnergyText);
    return 0;
  }
  return y;
}

double CalcInterpolatedEnergyRg(int32_t P, const TCoefficients& A, const TCoefficients& B,
                                int32_t PB, int32_t PA, double x) {
  double y;
  if (PA == PB) {
    // Unlike in CalcInterpolatedEnergy, a single curve is used as it is, without scaling to P.
    y = CalcEnergy(A, x);
  } else {
    const double yA = CalcEnergy(A, x);
    const double yB = CalcEnergy(B, x);
    y = Lerp(P, PA, PB, yA, yB);
  }
  if (!(y >= 0)) {
    CurveWarning("<CalcInterpolatedEnergyRg>", kNegativeEnergyText);
    return 0;
  }
  return y;
}

// The argument order differs from the functions above: PA comes before PB, and P follows them. The
// types convert silently, so a mix-up compiles.
double CalcInterpolatedQrr(const TCoefficients& A, const TCoefficients& B, uint16_t PA,
                           uint16_t PB, double P, double x) {
  double y;
  if (PA == PB) {
    y = CalcPolynomialValue(A, x);
  } else {
    const double yA = CalcPolynomialValue(A, x);
    const double yB = CalcPolynomialValue(B, x);
    y = Lerp(P, PA, PB, yA, yB);
  }
  if (!(y >= 0)) {
    CurveWarning("<CalcInterpolatedQrr>", kNegativeEnergyText);
    return 0;
  }
  return y;
}

double CalcInterpolatedValue(int32_t P, int32_t PA, int32_t PB, double yA, double yB) {
  // Equal values are returned directly, which spares rounding and also covers the case of equal
  // keys with a zero divisor.
  const double y = (yA == yB || PA == PB) ? yA : Lerp(P, PA, PB, yA, yB);
  if (!(y >= 0)) {
    CurveWarning("<CalcInterpolatedValue>", kNegativeValueText);
    return 0;
  }
  return y;
}

double CalcRecoveryEnergyFromQrr(int32_t T, const TDevice& Device, double V, double I) {
  int32_t upper = -1, lower = -1;
  GetSurroundingQrrCurves(Device, T, upper, lower);
  // Without a curve on both sides the energy is 0, and no warning is given.
  if (upper < 0 || lower < 0) return 0;
  const uint16_t key = RoundToWord(I);
  int32_t uu = -1, ul = -1, lu = -1, ll = -1;
  GetSurroundingQrrCurrentCurves(Device, upper, key, uu, ul);
  GetSurroundingQrrCurrentCurves(Device, lower, key, lu, ll);
  if (uu < 0 || ul < 0 || lu < 0 || ll < 0) return 0;
  const auto& ru = Device.SwitchingReverseRecoveryCharges[upper];
  const auto& rl = Device.SwitchingReverseRecoveryCharges[lower];
  // First between currents within each temperature, then between the two temperatures. Each curve
  // is read at the device's dIf/dt.
  const double qU = CalcInterpolatedQrr(ru.Coefficients[uu], ru.Coefficients[ul], ru.Currents[uu],
                                        ru.Currents[ul], I, Device.dIfdt);
  const double qL = CalcInterpolatedQrr(rl.Coefficients[lu], rl.Coefficients[ll], rl.Currents[lu],
                                        rl.Currents[ll], I, Device.dIfdt);
  // Charge times voltage is the energy: 10 µC at 600 V gives 6 mJ.
  return CalcInterpolatedValue(T, ru.Temperature, rl.Temperature, qU, qL) * V;
}

// ---------------------------------------------------------------- others

double CalcResistance(const TDevice& Device, int32_t T) {
  const TResistorLosses& r = Device.ResistorLosses;
  if (r.Area == 0)
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Widerstandsberechnung: Division durch Null (Querschnitt 0 mm²)"));
  // Converted before subtracting, so the difference cannot overflow in integers.
  const double dT = static_cast<double>(T) - static_cast<double>(r.Temperature);
  // The resistivity rises linearly from its reference temperature: Rho 0.0178, Coefficient 0.004
  // and 50 degrees give 0.02136, and with Length 2 and Area 10 the result is 0.00427.
  const double R = (r.Rho + r.Rho * r.Coefficient * dT) * r.Length / r.Area;
  if (!std::isfinite(R))
    throw CalcError(CalcError::Kind::NotFinite,
                    zt("Widerstandsberechnung: Ergebnis ist keine endliche Zahl"));
  return R;
}

double CalcPeriodicZth(const TDevice& Device, double D, double f) {
  // An r without its tau, or the reverse, is left out.
  const size_t n = std::min(Device.Zth_r.size(), Device.Zth_tau.size());
  double z = 0;
  for (size_t i = 0; i < n; ++i) {
    // The time constant measured in periods. For D = 0.5 and a = 1 the factor is 0.393/0.632 =
    // 0.62; for a long time constant it approaches D, and for D = 1 it is 1, the full steady-state
    // resistance.
    const double a = f * Device.Zth_tau[i];
    // A zero frequency or time constant would divide by zero, so the term adds nothing.
    if (a == 0) continue;
    // (1 - e^(-D/a)) / (1 - e^(-1/a)), written with expm1 so long time
    // constants (a large) keep their precision.
    z += Device.Zth_r[i] * std::expm1(-D / a) / std::expm1(-1 / a);
  }
  return z;
}
