// A project whose switch comes from a published PLECS file: zephalon-driver
// calc gives the sine-PWM losses at 100 kW that integrating the file's curves by hand
// gives (the curves at the preset's 125 °C, energies scaled from the file's
// 600 V to the 700 V of the preset).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "datafiles/plecsfile.h"
#include "datafiles/projectfile.h"
#include "driver_run.h"
#include "engine/curves.h"
#include "support.h"

using namespace testdata;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPower = 100000;  // W

// Linear interpolation in a table of points (x ascending).
double Table(const std::vector<double>& x, const std::vector<double>& y, double at) {
  const auto it = std::upper_bound(x.begin(), x.end(), at);
  const size_t k = std::clamp<size_t>(static_cast<size_t>(it - x.begin()), 1, x.size() - 1);
  return y[k - 1] + (y[k] - y[k - 1]) * (at - x[k - 1]) / (x[k] - x[k - 1]);
}

// (1/2π) ∫0..π f(θ) dθ by Simpson's rule.
template <class F>
double HalfWaveMean(F f) {
  const int n = 20000;
  double s = f(0) + f(kPi);
  for (int k = 1; k < n; ++k) s += (k % 2 ? 4 : 2) * f(kPi * k / n);
  return s * (kPi / n) / 3 / (2 * kPi);
}

}  // namespace

TEST(DriverPlecs, SinePwmLossesOfAPublishedIgbt) {
  const std::string dir = ScratchDir("driver-plecs");
  TDevice igbt;
  {
    HostScope scope;
    OpenProjectFile(std::string(ZEPHALON_TEST_DATA) + "/losses/sine_pwm.zpj");
    TDevice& d = Engine().Devices[0];
    ASSERT_EQ(d.DeviceType, DeviceIGBT);
    d.ConductionLossTrendlineMethod = 0;  // the logarithmic fit suits the knee of the curve
    ImportPLECSFile(std::string(ZEPHALON_TEST_DATA) + "/plecs/Fuji_2MBI300XBE120-50_switch.xml", d);
    igbt = d;
    // Near the switch's rating, where a fit over its whole current range holds.
    Engine().CircuitData[0].DCAC.Pacmax = kPower;
    Engine().CircuitData[0].DCAC.Pac = kPower;
    SaveProjectFile(dir + "/plecs.zpj", ',');
  }
  const driver_test::Result r = driver_test::Run({"calc", dir + "/plecs.zpj"});
  ASSERT_EQ(r.status, 0) << r.err;
  const driver_test::Value T = driver_test::Parse(r.out)["devices"][size_t(0)];

  // 100 kW on three phases of 230 V from 700 V DC at 16 kHz, cos phi 1: the
  // switch conducts in the positive half wave with the duty (1 + M sin θ) / 2.
  const double I = std::numbers::sqrt2 * kPower / 3 / 230;
  const double M = std::numbers::sqrt2 * std::numbers::sqrt3 * 230 / 700;
  const double fsw = 16000, voltageScale = 700.0 / 600;
  auto at125 = [](const auto& family) {
    const auto it = std::find_if(family.begin(), family.end(), [](const auto& s) { return s.Temperature == 125; });
    EXPECT_NE(it, family.end());
    return *it;
  };
  const TConductionLosses c = at125(igbt.ConductionLosses);
  const TSwitchingOnLosses on = at125(igbt.SwitchingOnLosses);
  const TSwitchingOffLosses off = at125(igbt.SwitchingOffLosses);

  struct Way {
    const char* name;
    std::function<double(double)> uce, eon, eoff;
    double tolerance;
  };
  const Way ways[] = {
      // The fitted curves, as the calculation evaluates them.
      {"fits", [&](double i) { return CalcVoltageDrop(c.Coefficients, false, i); },
       [&](double i) { return CalcEnergy(on.Coefficients[0], i); },
       [&](double i) { return CalcEnergy(off.Coefficients[0], i); }, 0.005},
      // The file's tables, interpolated linearly: what a fit of them may differ by.
      {"tables", [&](double i) { return Table(c.Currents, c.VoltageDrops, i); },
       [&](double i) { return Table(on.Currents[0], on.Eon[0], i); },
       [&](double i) { return Table(off.Currents[0], off.Eoff[0], i); }, 0.05},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    const double Pc = HalfWaveMean([&](double th) {
      const double i = I * std::sin(th);
      return w.uce(i) * i * (1 + M * std::sin(th)) / 2;
    });
    const double Pon = fsw * voltageScale * HalfWaveMean([&](double th) { return w.eon(I * std::sin(th)); });
    const double Poff = fsw * voltageScale * HalfWaveMean([&](double th) { return w.eoff(I * std::sin(th)); });
    EXPECT_NEAR(T["conduction"].num(), Pc, w.tolerance * Pc);
    EXPECT_NEAR(T["switchOn"].num(), Pon, w.tolerance * Pon);
    EXPECT_NEAR(T["switchOff"].num(), Poff, w.tolerance * Poff);
  }
}
