// Curve evaluation and interpolated lookups: the inner loop of every loss
// calculation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/curves.h"
#include "engine/lookups.h"
#include "engine/state.h"

namespace {

// Times trendline fits, single curve evaluations and the interpolated lookups built on them, all
// with synthetic curves. Points samples a closed formula, Energy and Conduction fit the samples,
// and Sweep supplies the currents that the evaluating benchmarks cycle through. Curves and devices
// are built ahead of the timed loops, so a fit is timed only in the two benchmarks that are about
// fitting. The evaluating benchmarks hold a Quiet, which switches a flag in the shared engine
// state for as long as they run.
TStuetzpunkte Points(const std::vector<double>& x, double a, double b, double g, bool log) {
  TStuetzpunkte p;
  p.Count = static_cast<uint16_t>(x.size());
  p.X = x;
  // The quadratic form with Energy(1)'s factors gives 1e-3 + 5e-3 + 2e-4 = 6.2e-3 at 100.
  for (double v : x) p.Y.push_back(log ? a * std::log(1 + b * v) + g * v : a + b * v + g * v * v);
  return p;
}

const std::vector<double> kCurrents = {5, 25, 50, 100, 150, 200, 300, 400};

// Currents that sweep the curve, a few past its right end.
std::vector<double> Sweep() {
  std::vector<double> x;
  // The count must stay 256, because the callers wrap their index with & 255. The values run from
  // 1 to 409: the first three lie below the first support point of 5, the last six above the last
  // one of 400.
  for (int i = 0; i < 256; ++i) x.push_back(1 + i * 1.6);
  return x;
}

// All three factors carry the scale, so the sampled curve is stretched as a whole and two scales
// give curves of the same shape.
TCoefficients Energy(double scale) {
  return FitPolynomialTrendline(Points(kCurrents, 1e-3 * scale, 5e-5 * scale, 2e-8 * scale, false));
}

// The factor 0.05 stays unscaled because it sits inside the logarithm; scaling the other two
// already multiplies every sample by the scale.
TCoefficients Conduction(double scale) {
  return FitLogarithmicTrendline(Points(kCurrents, 0.4 * scale, 0.05, 0.004 * scale, true));
}

// Sets the flag for the lifetime of the object. The destructor writes false rather than the
// earlier value, so an inner Quiet would end the effect of an outer one.
struct Quiet {
  Quiet() { Engine().ReportingDisabled = true; }
  ~Quiet() { Engine().ReportingDisabled = false; }
};

void BM_CalcEnergy(benchmark::State& state) {
  Quiet quiet;
  const TCoefficients c = Energy(1);
  const std::vector<double> x = Sweep();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalcEnergy(c, x[i++ & 255]));
  }
}
BENCHMARK(BM_CalcEnergy);

void BM_CalcVoltageDropLogarithmic(benchmark::State& state) {
  Quiet quiet;
  const TCoefficients c = Conduction(1);
  const std::vector<double> x = Sweep();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalcVoltageDrop(c, false, x[i++ & 255]));
  }
}
BENCHMARK(BM_CalcVoltageDropLogarithmic);

void BM_CalcInterpolatedEnergy(benchmark::State& state) {
  Quiet quiet;
  const TCoefficients a = Energy(1.5), b = Energy(1);
  const std::vector<double> x = Sweep();
  size_t i = 0;
  for (auto _ : state) {
    // The higher curve comes before the lower one, but the lower voltage before the higher; 450
    // lies halfway between the two.
    benchmark::DoNotOptimize(CalcInterpolatedEnergy(450, a, b, 300, 600, x[i++ & 255]));
  }
}
BENCHMARK(BM_CalcInterpolatedEnergy);

void BM_CalcInterpolatedVoltageDrop(benchmark::State& state) {
  Quiet quiet;
  const TCoefficients a = Conduction(1.2), b = Conduction(1);
  const std::vector<double> x = Sweep();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalcInterpolatedVoltageDrop(100, a, b, 0, 25, 150, x[i++ & 255]));
  }
}
BENCHMARK(BM_CalcInterpolatedVoltageDrop);

// One switching energy as the loss calculation forms it: temperature records
// around T, voltage sets around Vs in both, energies at the current, and the
// interpolation over temperature.
void BM_SwitchOnEnergyLookup(benchmark::State& state) {
  Quiet quiet;
  TDevice d;
  // Three temperature records with three voltage sets each, so the lookups below have to choose
  // neighbours in both directions.
  for (int32_t t : {25, 125, 150}) {
    TSwitchingOnLosses r;
    r.Temperature = t;
    r.Voltages = {300, 600, 900};
    for (double s : {0.5, 1.0, 1.5}) {
      r.Currents.push_back(kCurrents);
      r.Eon.push_back(Points(kCurrents, 1e-3 * s, 5e-5 * s, 2e-8 * s, false).Y);
      // The fitted curve also grows with temperature: for s = 1 the scale is 1.625 at 125 and 1.75
      // at 150.
      r.Coefficients.push_back(Energy(s * (1 + t / 200.0)));
    }
    d.SwitchingOnLosses.push_back(r);
  }
  const std::vector<double> x = Sweep();
  size_t i = 0;
  for (auto _ : state) {
    int32_t up, lo, uu, ul, lu, ll;
    // The temperature search has to come first, since its two indices select the records whose
    // voltages are searched next. Each record has its own voltage list, hence two voltage
    // searches. 140 lies between the records 125 and 150, and 700 between the sets 600 and 900.
    GetSurroundingSwitchOnCurves(d, 140, up, lo);
    GetSurroundingSwitchOnVoltageCurves(d, up, 700, uu, ul);
    GetSurroundingSwitchOnVoltageCurves(d, lo, 700, lu, ll);
    const auto& ru = d.SwitchingOnLosses[up];
    const auto& rl = d.SwitchingOnLosses[lo];
    const double cur = x[i++ & 255];
    const double eU = CalcInterpolatedEnergy(700, ru.Coefficients[uu], ru.Coefficients[ul],
                                             ru.Voltages[ul], ru.Voltages[uu], cur);
    const double eL = CalcInterpolatedEnergy(700, rl.Coefficients[lu], rl.Coefficients[ll],
                                             rl.Voltages[ll], rl.Voltages[lu], cur);
    // Both energies already apply to 700, so only the temperature is left: 140 is 15 / 25 = 0.6 of
    // the way from 125 to 150.
    benchmark::DoNotOptimize(CalcInterpolatedValue(140, ru.Temperature, rl.Temperature, eU, eL));
  }
}
BENCHMARK(BM_SwitchOnEnergyLookup);

void BM_CalcRecoveryEnergyFromQrr(benchmark::State& state) {
  Quiet quiet;
  TDevice d;
  d.dIfdt = 2e9;
  // These curves run over the slope instead of the current, with one curve for each entry of
  // Currents. The device's 2e9 is itself a support point.
  const std::vector<double> slopes = {1e8, 5e8, 1e9, 2e9, 4e9};
  for (int32_t t : {25, 125}) {
    TSwitchingReverseRecoveryCharges r;
    r.Temperature = t;
    r.Currents = {10, 50, 100, 200};
    for (double s : {0.5, 1.0, 1.5, 2.0}) {
      r.dIfdt.push_back(slopes);
      r.Qrr.push_back(Points(slopes, 1e-7 * s, 1e-15 * s, 1e-25 * s, false).Y);
      r.Coefficients.push_back(FitPolynomialTrendline(Points(slopes, 1e-7 * s, 1e-15 * s, 1e-25 * s, false)));
    }
    d.SwitchingReverseRecoveryCharges.push_back(r);
  }
  const std::vector<double> x = Sweep();
  size_t i = 0;
  for (auto _ : state) {
    // Halving the sweep gives currents from 0.5 to 204.5, which cover the recorded 10 to 200 and
    // go slightly beyond both ends.
    benchmark::DoNotOptimize(CalcRecoveryEnergyFromQrr(100, d, 400, x[i++ & 255] / 2));
  }
}
BENCHMARK(BM_CalcRecoveryEnergyFromQrr);

void BM_FitPolynomialTrendline(benchmark::State& state) {
  const TStuetzpunkte p = Points(kCurrents, 1e-3, 5e-5, 2e-8, false);
  for (auto _ : state) benchmark::DoNotOptimize(FitPolynomialTrendline(p));
}
BENCHMARK(BM_FitPolynomialTrendline);

void BM_FitLogarithmicTrendline(benchmark::State& state) {
  const TStuetzpunkte p = Points(kCurrents, 0.4, 0.05, 0.004, true);
  for (auto _ : state) benchmark::DoNotOptimize(FitLogarithmicTrendline(p));
}
BENCHMARK(BM_FitLogarithmicTrendline);

}  // namespace
