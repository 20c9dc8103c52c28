/*
 * Calculates the data for efficiency curves and time plots, without drawing anything.
 * RunEfficiencySweep takes a fresh copy of the preset for each curve, lets ApplySweepParameter
 * change one parameter in it, and then stores the efficiency at a series of AC powers.
 * RangesAfterSweep derives axis limits from the curves. SampleTimeFunction tabulates a function of
 * time, while the loss callbacks return values at one time t, divided by the number of chips in
 * series.
 */
#include "views/plotter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/circuitvalues.h"
#include "engine/efficiency.h"
#include "engine/helpers.h"
#include "engine/losses.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/format.h"

namespace {

// Casting NaN or a value beyond int is undefined, so non-finite input becomes 0 and the rest is
// held within ±1e9 before the cast.
int Whole(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

}  // namespace

// Spreads k values evenly with both ends included, i counting from 0: 300 to 600 with k = 4 gives
// 300, 400, 500, 600. A single curve uses the start value, which also avoids dividing by zero.
double SweepValue(const PlotterSweep& s, int i, int k) {
  if (k <= 1) return s.start;
  return s.start + (s.end - s.start) / (k - 1) * i;
}

// Changes only the copy and labels the curve with the value used. Frequencies are labelled in
// thousandths of the value set, the other parameters unscaled. The frequency and variable cases
// return early because they fill in the label themselves; the cases that break share the
// assignments at the end.
void ApplySweepParameter(const PlotterSweep& s, int i, int k, TCircuitData& copy, TWirkungsgradkurve& curve,
                         const TDeviceList& devices) {
  const double v = SweepValue(s, i, k);
  switch (s.parameter) {
    case SweepACFrequency:
      copy.DCAC.fsw_ac = v;
      curve.Parameter = v / 1000;
      curve.ParameterName = s.parameterText;
      return;
    case SweepDCFrequency: {
      curve.ParameterName = s.parameterText;
      if (s.device < 0 || s.device >= static_cast<int>(devices.size())) return;
      const TDevice& d = devices[static_cast<size_t>(s.device)];
      if (s.lossFraction < 0 || s.lossFraction >= static_cast<int>(d.LossFractions.size())) return;
      // The DC frequency belongs to a stage, which is found through the selected device's loss
      // fraction. Both indices are checked first, and a selection outside the lists leaves the
      // copy unchanged.
      const size_t stage = d.LossFractions[static_cast<size_t>(s.lossFraction)].UseDCDCNumber;
      if (stage >= copy.DCDCs.size()) {
        curve.Parameter = 3;
        return;
      }
      const double step = k <= 1 ? 0 : (s.end - s.start) / (k - 1) * i;
      // Start and step are rounded separately, so the frequency is a whole number: 16000 to 20000
      // with k = 4 and i = 1 gives 16000 + 1333 = 17333, labelled 17.333. fsw_dc holds text, hence
      // to_string.
      const long long f = static_cast<long long>(Whole(s.start)) + Whole(step);
      copy.DCDCs[stage].fsw_dc = std::to_string(f);
      curve.Parameter = static_cast<double>(f) / 1000;
      return;
    }
    case SweepInputVoltage:
      copy.DCAC.Uin = v;
      break;
    case SweepOutputVoltage:
      copy.DCAC.Uac_rms = v;
      break;
    case SweepCosphi:
      copy.DCAC.cosphi = v;
      break;
    default:
      // Eight consecutive parameter numbers map to Variables[0] to Variables[7]; the curve takes
      // the variable's own name instead of parameterText.
      if (s.parameter >= SweepVariable1 && s.parameter < SweepVariable1 + 8) {
        const size_t n = static_cast<size_t>(s.parameter - SweepVariable1);
        copy.General.Variables[n] = v;
        curve.Parameter = v;
        curve.ParameterName = copy.General.VariablesNames[n];
      }
      return;
  }
  curve.Parameter = v;
  curve.ParameterName = s.parameterText;
}

// Returns false when cancelled. The curves then stay partly filled: points not reached in the
// current curve are 0 and later curves are empty, so the caller must not treat them as results.
bool RunEfficiencySweep(const PlotterSweep& s, const TCircuitData& preset, std::vector<TWirkungsgradkurve>& curves,
                        FormulaParser& parser, const SweepProgress& progress) {
  const int k = std::max(0, Whole(s.curves));
  const int n = std::max(0, Whole(s.points));
  const double e = s.maxPowerPercent;
  curves.assign(static_cast<size_t>(k), TWirkungsgradkurve{});
  for (int i = 0; i < k; ++i) {
    if (progress.cancelled && progress.cancelled()) return false;
    TCircuitData copy;
    CopyCircuitData(preset, copy, true);
    TWirkungsgradkurve& curve = curves[static_cast<size_t>(i)];
    if (s.parameter >= 0) ApplySweepParameter(s, i, k, copy, curve, Engine().Devices);
    curve.Pac.assign(static_cast<size_t>(n), 0);
    curve.Eta.assign(static_cast<size_t>(n), 0);
    // Must be read before the point loop, which overwrites Pacmax with the power of each point;
    // otherwise every point would scale from the one before.
    const double pmax = copy.DCAC.Pacmax;
    for (int j = 1; j <= n; ++j) {
      if (progress.cancelled && progress.cancelled()) return false;
      // With e = 110, n = 20 and pmax = 10000 W, point j = 5 passes 2750 W as the even step and
      // 11000 W as the upper end.
      const double pac = GetPacStep(s.pacMode, e / 100 * (static_cast<double>(j) / n) * pmax, e / 100 * pmax);
      curve.Pac[static_cast<size_t>(j - 1)] = pac;
      copy.DCAC.Pacmax = pac;
      CalcCircuitValues(copy, parser);
      // Lets a cancel request arrive during a long sweep; the check at the top of the loop picks
      // it up before the next point.
      if (progress.processEvents) progress.processEvents();
      curve.Eta[static_cast<size_t>(j - 1)] = CalcEfficiency(copy);
      if (j % 4 == 0 && progress.every4th) progress.every4th(i, j);
    }
  }
  return true;
}

EfficiencyRanges RangesAfterSweep(const std::vector<TWirkungsgradkurve>& curves, double presetPac,
                                  double maxPowerPercent) {
  EfficiencyRanges r;
  r.xMin = 0;
  r.xMax = presetPac / 1000 * maxPowerPercent / 100;
  // The limits start reversed, so the first efficiency between 0 and 100 replaces both.
  double lo = 100, hi = 0;
  double plo = 1e10, phi = 0;
  for (const auto& c : curves) {
    for (double eta : c.Eta) {
      lo = std::min(lo, eta);
      hi = std::max(hi, eta);
    }
    plo = std::min(plo, c.Parameter);
    phi = std::max(phi, c.Parameter);
  }
  // Leaves a margin of 0.05 within 0 to 100: efficiencies from 96.2 to 98.1 give an axis from
  // 96.15 to 98.15. If no efficiency is above 0, the axis falls back to 95 to 100.
  r.yMin = std::max(0.0, lo - 0.05);
  r.yMax = std::min(100.0, hi + 0.05);
  if (hi == 0) {
    r.yMin = 95;
    r.yMax = 100;
  }
  r.zMin = plo * 0.75;
  r.zMax = phi * 1.25;
  return r;
}

// Returns steps + 1 points, both ends included: 0 to 20 with 4 steps gives t = 0, 5, 10, 15, 20.
// Each t is computed from k, so rounding errors do not add up.
std::vector<std::array<double, 2>> SampleTimeFunction(double xMin, double xMax, int steps,
                                                      const std::function<double(double)>& f, double scale,
                                                      bool clamp) {
  std::vector<std::array<double, 2>> r;
  steps = std::clamp(steps, 1, 100000);
  r.reserve(static_cast<size_t>(steps) + 1);
  for (int k = 0; k <= steps; ++k) {
    const double t = xMin + static_cast<double>(k) / steps * (xMax - xMin);
    double v;
    try {
      v = scale * f(t);
      if (clamp) v = PositiveOrZero(v);
    } catch (const std::exception&) {
      // A failing formula costs only this point; NaN marks it, and the list keeps its length and
      // times.
      v = std::numeric_limits<double>::quiet_NaN();
    }
    r.push_back({t, v});
  }
  return r;
}

namespace {

// Returns 0 without calling value when no chips are in use, which also prevents the division by
// zero. Only the serial count divides the result: 6 with two chips in series gives 3. The parallel
// count is just checked here.
template <class F>
double PerChip(const TCircuitData& c, const TDevice& d, F value) {
  const TDeviceSetup setup = LookupDeviceSetup(c, d);
  if (setup.UsedChipsInSerial == 0 || !(setup.UsedChipsInParallel > 0)) return 0;
  return value(setup) / setup.UsedChipsInSerial;
}

// The three switching callbacks share this call and each picks one field of the result.
TSwitchingEnergies Energies(const TCircuitData& c, const TDevice& d, const TLossFraction& lf, double t,
                            const TDeviceSetup& setup, FormulaParser& parser, const TCalcSettings& settings) {
  TSwitchingEnergies e;
  CalcSwitchingEnergies(c, d, lf, t, -1, setup, parser, e, settings);
  return e;
}

}  // namespace

double ConductionLossCallback(const TCircuitData& c, const TDevice& d, const TLossFraction& lf, double t,
                              FormulaParser& parser, const TCalcSettings& settings) {
  return PerChip(c, d, [&](const TDeviceSetup& s) { return CalcConductionLoss(c, d, lf, t, s, parser, settings); });
}

double SwitchOnLossCallback(const TCircuitData& c, const TDevice& d, const TLossFraction& lf, double t,
                            FormulaParser& parser, const TCalcSettings& settings) {
  return PerChip(c, d, [&](const TDeviceSetup& s) { return Energies(c, d, lf, t, s, parser, settings).Eon; });
}

double SwitchOffLossCallback(const TCircuitData& c, const TDevice& d, const TLossFraction& lf, double t,
                             FormulaParser& parser, const TCalcSettings& settings) {
  return PerChip(c, d, [&](const TDeviceSetup& s) { return Energies(c, d, lf, t, s, parser, settings).Eoff; });
}

double RecoveryLossCallback(const TCircuitData& c, const TDevice& d, const TLossFraction& lf, double t,
                            FormulaParser& parser, const TCalcSettings& settings) {
  return PerChip(c, d, [&](const TDeviceSetup& s) { return Energies(c, d, lf, t, s, parser, settings).Erec; });
}
