#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The loss calculation of one operating point, beside a bare loop that makes
// the same curve evaluations and nothing else.
//
//   SinePwmProject   the two-device test project (two levels, 16 kHz, N = 200)
//   ThreeLevel12     a three-level preset with 12 devices, N = 100, 16 kHz
//   *Bare            the curve evaluations of that operating point alone
//
// Time per iteration is the time per operating point; "per_sample" is the time
// per integration sample (conduction samples and switching events together);
// "allocs" counts the heap allocations of one operating point.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <string>

#include "datafiles/projectfile.h"
#include "engine/curves.h"
#include "engine/losses.h"
#include "engine/state.h"
#include "platform/numeric.h"
#include "three_level12.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kPi = std::numbers::pi;

bool LoadSinePwm() {
  Engine().Reset();
  try {
    OpenProjectFile(std::string(ZEPHALON_TEST_DATA) + "/losses/sine_pwm.zpj");
  } catch (const std::exception&) {
    return false;
  }
  return !Engine().CircuitData.empty();
}

// Conduction samples and switching events of one operating point of the
// preset: every fraction here takes N + 1 samples and one event per
// switching period between its borders.
struct PointShape {
  long samples = 0, events = 0;
};

PointShape ShapeOf() {
  const EngineState& e = Engine();
  PointShape s;
  int N = e.CalcSettings.IntegrationSteps;
  if (N < 2) N = 2;
  if (N % 2) ++N;
  for (const TDevice& d : e.Devices)
    for (const TLossFraction& lf : d.LossFractions) {
      const double T = e.CalcSettings.GridPeriod;
      const double fsw = lf.SwitchingFrequencyValue;
      const double t1 = lf.IntegrationBorderL / (2 * kPi) * T, t2 = lf.IntegrationBorderR / (2 * kPi) * T;
      s.samples += N + 1;
      s.events += static_cast<long>(RoundHalfEven(t2 * fsw) - RoundHalfEven(t1 * fsw + 1) + 1);
    }
  return s;
}

void Counters(benchmark::State& state, const PointShape& shape, long allocations) {
  state.counters["samples"] = static_cast<double>(shape.samples + shape.events);
  state.counters["per_sample"] = benchmark::Counter(static_cast<double>(shape.samples + shape.events),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void CalcPoint(benchmark::State& state) {
  TCircuitData& c = Engine().CircuitData[0];
  CalcSystemLosses(c);  // formula values and derived values in place
  const PointShape shape = ShapeOf();
  const long before = g_allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(CalcSystemLosses(c));
  Counters(state, shape, g_allocations.load() - before);
}

// The same number of curve evaluations as one operating point of the preset,
// and nothing else: per conduction sample one interpolated voltage drop, per
// switching event and computed energy kind two interpolated energies and one
// temperature interpolation, per fraction and kind the two gate-resistor
// evaluations. The currents follow the sine of the AC current.
void BarePoint(benchmark::State& state) {
  const EngineState& e = Engine();
  CalcSystemLosses(Engine().CircuitData[0]);
  const PointShape shape = ShapeOf();
  const double Ipeak = e.CircuitData[0].DCAC.Iac_peak;
  const long before = g_allocations.load();
  for (auto _ : state) {
    double sum = 0;
    for (const TDevice& d : e.Devices) {
      const TConductionLosses& A = d.ConductionLosses.back();
      const TConductionLosses& B = d.ConductionLosses.front();
      for (const TLossFraction& lf : d.LossFractions) {
        int N = e.CalcSettings.IntegrationSteps;
        if (N < 2) N = 2;
        if (N % 2) ++N;
        for (int j = 0; j <= N; ++j) {
          const double x = Ipeak * std::sin(kPi * j / N);
          sum += CalcInterpolatedVoltageDrop(125, A.Coefficients, B.Coefficients, d.ConductionLossTrendlineMethod,
                                             B.Temperature, A.Temperature, x);
        }
        const double T = e.CalcSettings.GridPeriod, fsw = lf.SwitchingFrequencyValue;
        const double t1 = lf.IntegrationBorderL / (2 * kPi) * T, t2 = lf.IntegrationBorderR / (2 * kPi) * T;
        const long k1 = static_cast<long>(RoundHalfEven(t1 * fsw + 1));
        const long k2 = static_cast<long>(RoundHalfEven(t2 * fsw));
        auto kind = [&](const auto& family, const auto& rg, double x) {
          const auto& U = family.back();
          const auto& L = family.front();
          const double eU = CalcInterpolatedEnergy(600, U.Coefficients.back(), U.Coefficients.front(),
                                                   U.Voltages.front(), U.Voltages.back(), x);
          const double eL = CalcInterpolatedEnergy(600, L.Coefficients.back(), L.Coefficients.front(),
                                                   L.Voltages.front(), L.Voltages.back(), x);
          (void)rg;
          return CalcInterpolatedValue(125, U.Temperature, L.Temperature, eU, eL);
        };
        auto gate = [&](const auto& rg) {
          if (rg.empty()) return 0.0;
          return CalcInterpolatedEnergyRg(125, rg.back().Coefficients, rg.front().Coefficients,
                                          rg.front().Temperature, rg.back().Temperature, 4.0) +
                 CalcInterpolatedEnergyRg(125, rg.back().Coefficients, rg.front().Coefficients,
                                          rg.front().Temperature, rg.back().Temperature, 5.0);
        };
        if (d.DeviceType == DeviceDiode) {
          sum += gate(d.SwitchingRecRgLosses);
        } else {
          sum += gate(d.SwitchingOnRgLosses) + gate(d.SwitchingOffRgLosses);
        }
        for (long k = k1; k <= k2; ++k) {
          const double x = Ipeak * std::sin(2 * kPi * 50 * (k - 0.5) / fsw);
          if (d.DeviceType == DeviceDiode) {
            sum += kind(d.SwitchingRecLosses, d.SwitchingRecRgLosses, x);
          } else {
            sum += kind(d.SwitchingOnLosses, d.SwitchingOnRgLosses, x);
            sum += kind(d.SwitchingOffLosses, d.SwitchingOffRgLosses, x);
          }
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  Counters(state, shape, g_allocations.load() - before);
}

void BM_SinePwmProject(benchmark::State& state) {
  if (!LoadSinePwm()) return state.SkipWithError("cannot read the test project");
  CalcPoint(state);
}
void BM_SinePwmProjectBare(benchmark::State& state) {
  if (!LoadSinePwm()) return state.SkipWithError("cannot read the test project");
  BarePoint(state);
}
void BM_ThreeLevel12(benchmark::State& state) {
  bench_presets::BuildThreeLevel12();
  CalcPoint(state);
}
void BM_ThreeLevel12Bare(benchmark::State& state) {
  bench_presets::BuildThreeLevel12();
  BarePoint(state);
}

}  // namespace

BENCHMARK(BM_SinePwmProject)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SinePwmProjectBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeLevel12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeLevel12Bare)->Unit(benchmark::kMicrosecond);
