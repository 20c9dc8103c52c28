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

// ---------------------------------------------------------------- the 12-device preset

TCoefficients Line(double a, double b, double xmax) {
  TCoefficients c;
  c.Alpha = a;
  c.Beta = b;
  c.Gamma = b * 1e-4;
  c.LeftX = 0;
  c.dxLeft = 1;
  c.dyLeft = b;
  c.RightX = xmax;
  c.dxRight = 1;
  c.dyRight = b;
  return c;
}

template <class Rec>
Rec Energies(int32_t T, double k) {
  Rec r;
  r.Temperature = T;
  if constexpr (requires { r.GateOffResistor; }) r.GateOffResistor = 5;
  else r.GateOnResistor = 5;
  r.Voltages = {400, 600};
  for (double v : {400.0, 600.0}) {
    std::vector<double> e = {0, k * v / 600 * 200};
    r.Currents.push_back({0, 200});
    if constexpr (requires { r.Eon; }) r.Eon.push_back(e);
    else if constexpr (requires { r.Eoff; }) r.Eoff.push_back(e);
    else r.Erec.push_back(e);
    r.Coefficients.push_back(Line(0, k * v / 600, 200));
  }
  return r;
}

template <class Rec>
Rec Gate(int32_t T) {
  Rec r;
  r.Temperature = T;
  r.Resistors = {1, 20};
  if constexpr (requires { r.Eon; }) r.Eon = {1e-3, 2e-3};
  else if constexpr (requires { r.Eoff; }) r.Eoff = {1e-3, 2e-3};
  else r.Erec = {1e-3, 2e-3};
  r.Coefficients = Line(1e-3, 5e-5, 20);
  return r;
}

TConductionLosses Conduction(int32_t T, double V0, double r) {
  TConductionLosses c;
  c.Temperature = T;
  c.Currents = {0, 200};
  c.VoltageDrops = {V0, V0 + 200 * r};
  c.Coefficients = Line(V0, r, 200);
  return c;
}

TLossFraction Fraction(bool diode) {
  TLossFraction lf;
  lf.ID = Guid::New();
  lf.Description = diode ? "Diode" : "Schalter";
  lf.TypeOfModulation = 2;
  lf.DeviceCurrentType = 4;
  lf.DeviceCurrentScale = 1;
  lf.DutyCycleScale = 0.5;
  lf.UseLevelNumber = 1;
  lf.Inverted = diode;
  lf.CalcConductionLosses = true;
  lf.ScaleConductionLosses = 1;
  lf.CalcSwitchingOnLosses = lf.CalcSwitchingOffLosses = lf.CalcSwitchingRecLosses = true;
  lf.ScaleSwitchingOnLosses = lf.ScaleSwitchingOffLosses = lf.ScaleSwitchingRecLosses = 1;
  lf.SwitchingVoltage = "Uin/2";
  lf.SwitchingFrequency = "fsw_ac";
  lf.CurrentRipple = "rac";
  lf.UseRth1 = lf.UseRth2 = true;
  // Just inside the half period, so that every sample carries current.
  lf.IntegrationBorderL = 0.01;
  lf.IntegrationBorderR = kPi - 0.01;
  return lf;
}

void BuildThreeLevel12() {
  EngineState& e = Engine();
  e.Reset();
  TCircuitData c;
  c.ID = Guid::New();
  c.Description = "3L NPC";
  c.DCAC.Pacmax = 30000;
  c.DCAC.Pderate = 100;
  c.DCAC.Uin = 800;
  c.DCAC.Uinmin = 600;
  c.DCAC.Uinmax = 1000;
  c.DCAC.Uac_rms = 230;
  c.DCAC.fsw_ac = 16000;
  c.DCAC.Lac = "0.0005";
  c.DCAC.rac = 20;
  c.DCAC.cosphi = 1;
  c.General.NrOfVoltageLevels = 3;
  c.General.NrOfPhases = 3;
  c.General.LevelVoltages = {"0", "Uin/2", "Uin"};
  for (int i = 0; i < 12; ++i) {
    const bool diode = i % 2 == 1;
    TDevice d;
    d.ID = Guid::New();
    d.DeviceType = diode ? DeviceDiode : DeviceIGBT;
    d.Identifier = (diode ? "D" : "T") + std::to_string(i / 2 + 1);
    d.NumberOfParallelChipsPerModule = 2;
    d.ConductionLossTrendlineMethod = 1;
    d.lossmultiplicator = 1;
    d.MaxJunctionTemperature = 175;
    d.Rth1 = 0.1;
    d.Rth2 = 0.05;
    d.GateOnResistor = d.GateOffResistor = d.GateRecResistor = 4;
    d.ConductionLosses = {Conduction(25, 0.8, 0.010), Conduction(150, 0.7, 0.014)};
    if (diode) {
      d.SwitchingRecLosses = {Energies<TSwitchingRecLosses>(25, 8e-6), Energies<TSwitchingRecLosses>(150, 1.2e-5)};
      d.SwitchingRecRgLosses = {Gate<TSwitchingRecRgLosses>(25), Gate<TSwitchingRecRgLosses>(150)};
    } else {
      d.SwitchingOnLosses = {Energies<TSwitchingOnLosses>(25, 2e-5), Energies<TSwitchingOnLosses>(150, 3e-5)};
      d.SwitchingOffLosses = {Energies<TSwitchingOffLosses>(25, 2.5e-5), Energies<TSwitchingOffLosses>(150, 3.5e-5)};
      d.SwitchingOnRgLosses = {Gate<TSwitchingOnRgLosses>(25), Gate<TSwitchingOnRgLosses>(150)};
      d.SwitchingOffRgLosses = {Gate<TSwitchingOffRgLosses>(25), Gate<TSwitchingOffRgLosses>(150)};
    }
    d.LossFractions = {Fraction(diode)};
    c.DeviceSetups.push_back({d.ID, 1, 1.0, 125});
    e.Devices.push_back(std::move(d));
  }
  e.CircuitData.push_back(std::move(c));
  e.CalcSettings.IntegrationSteps = 100;
}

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
  BuildThreeLevel12();
  CalcPoint(state);
}
void BM_ThreeLevel12Bare(benchmark::State& state) {
  BuildThreeLevel12();
  BarePoint(state);
}

}  // namespace

BENCHMARK(BM_SinePwmProject)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SinePwmProjectBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeLevel12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeLevel12Bare)->Unit(benchmark::kMicrosecond);
