#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/losses.h"
#include "engine/waveforms.h"
#include "engine/state.h"
#include "loss_fixtures.h"
#include "platform/formula/parser.h"

using namespace fixtures;

namespace {

constexpr double kPi = std::numbers::pi;

// Switch: Eon = 1e-3 + 1e-4 I, Eoff = 2e-3 + 2e-4 I; diode: Erec = 5e-4 + 5e-5 I
// (J, module current, 600 V); gate-resistor curves that leave them unscaled.
TDevice Switch() {
  TDevice d = Igbt();
  d.SwitchingOnLosses = {EnergyRecord<TSwitchingOnLosses>(125, 600, 1e-3, 1e-4, 5)};
  d.SwitchingOffLosses = {EnergyRecord<TSwitchingOffLosses>(125, 600, 2e-3, 2e-4, 5)};
  d.SwitchingOnRgLosses = {GateRecord<TSwitchingOnRgLosses>(125, 1e-4, 1e-5)};
  d.SwitchingOffRgLosses = {GateRecord<TSwitchingOffRgLosses>(125, 1e-4, 1e-5)};
  return d;
}
double Eon(double I) { return 1e-3 + 1e-4 * I; }
double Eoff(double I) { return 2e-3 + 2e-4 * I; }

TDevice RecoveryDiode() {
  TDevice d = Diode();
  d.SwitchingRecLosses = {EnergyRecord<TSwitchingRecLosses>(125, 600, 5e-4, 5e-5, 5)};
  d.SwitchingRecRgLosses = {GateRecord<TSwitchingRecRgLosses>(125, 1e-4, 1e-5)};
  return d;
}
double Erec(double I) { return 5e-4 + 5e-5 * I; }

// A boost stage at 10 kHz: the inductor current runs from 15 A to 35 A during
// the on-time (Ddc 0.5).
TCircuitData WithStage(double Ddc = 0.5, const char* type = "boost") {
  TCircuitData c = Preset();
  TDCDC st;
  st.DCDCType = type;
  st.Uin_v = 400;
  st.Uout_v = 800;
  st.Ldc_v = 1e-3;
  st.Ddc = Ddc;
  st.Iin = 25;
  st.Iout = 10;
  c.DCDCs = {st};
  return c;
}

// The AC current and its ripple envelope at t (two levels, Mac 0.8, 20 %).
double Iac(double t) { return 20 * std::sin(2 * kPi * 50 * t); }
double Ripple(double t) {
  const double r = std::cos(2 * 2 * kPi * 50 * t);
  return (0.5 * r + 0.5 + 0.25) * 0.8 * 20 * 0.2;
}

class Switching : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    ClearPlugins();
    parser.AddParameter("t");
  }
  void TearDown() override { ClearPlugins(); }
  TSwitchingEnergies At(const TCircuitData& c, const TDevice& d, const TLossFraction& lf, double tev,
                        double tend = -1) {
    TSwitchingEnergies e;
    CalcSwitchingEnergies(c, d, lf, tev, tend, SetupOf(d, serial, parallel), parser, e, settings);
    return e;
  }
  TCalcSettings settings;
  FormulaParser parser;
  uint16_t serial = 1;
  double parallel = 1;
};

struct EnergyCase {
  const char* name;
  bool diode;
  uint8_t currentType;
  double tev;
  double eon, eoff, erec;
  void (*tweak)(TLossFraction&) = nullptr;
  void (*tweakDevice)(TDevice&) = nullptr;
  const char* stageType = nullptr;  // preset with the boost stage
  double Ddc = 0.5;
};

const double kOn = Iac(0.0025) - Ripple(0.0025), kOff = Iac(0.0025) + Ripple(0.0025);

const EnergyCase kEnergyCases[] = {
    // AC current: on at the lower, off and recovery at the upper ripple envelope.
    {"ac switch", false, 4, 0.0025, Eon(kOn), Eoff(kOff), 0},
    {"ac diode", true, 4, 0.0025, 0, 0, Erec(kOff)},
    {"ac, scaled", false, 4, 0.0025, 0.5 * Eon(kOn), 2 * Eoff(kOff), 0,
     [](TLossFraction& lf) { lf.ScaleSwitchingOnLosses = 0.5; lf.ScaleSwitchingOffLosses = 2; }},
    {"ac, switch-off only", false, 4, 0.0025, 0, Eoff(kOff), 0,
     [](TLossFraction& lf) { lf.CalcSwitchingOnLosses = false; }},
    // Energies scale with the switching voltage: 900 V on 600 V curves.
    {"ac, 900 V", false, 4, 0.0025, 1.5 * Eon(kOn), 1.5 * Eoff(kOff), 0,
     [](TLossFraction& lf) { lf.SwitchingVoltageValue = 900; }},
    // Negative AC current: no switching in this fraction.
    {"ac negative", false, 4, 0.0125, 0, 0, 0},
    {"ac negative diode", true, 4, 0.0125, 0, 0, 0},
    // Duty exactly 1 (flat-top sector): no switching unless asked for.
    {"flat-top sector", false, 4, 0.005, 0, 0, 0, [](TLossFraction& lf) { lf.TypeOfModulation = 11; }},
    {"flat-top sector, all duty cycles", false, 4, 0.005, Eon(20 - Ripple(0.005)), Eoff(20 + Ripple(0.005)), 0,
     [](TLossFraction& lf) {
       lf.TypeOfModulation = 11;
       lf.CalcSwitchingLossesForAllDC = true;
     }},
    {"own formula", false, 5, 0.0025, Eon(12), Eoff(12), 0, [](TLossFraction& lf) {
       lf.DeviceCurrentOwnEquation = "10";
       lf.DeviceCurrentOffset = 2;
     }},
    // DC link with 20 % ripple around 10 A: on at 9 A, off and recovery at 11 A.
    {"dc link switch", false, 3, 0.0, Eon(9), Eoff(11), 0, nullptr, nullptr, "boost"},
    {"dc link diode", true, 3, 0.0, 0, 0, Erec(11), nullptr, nullptr, "boost"},
    {"dc link, stage duty 1", false, 3, 0.0, 0, 0, 0, nullptr, nullptr, "boost", 1.0},
    {"dc link without stage", false, 3, 0.0, 0, 0, 0},
    // Inductor current: on at the start of the on-time, off at its end.
    {"inductor", false, 2, 0.0, Eon(15), Eoff(15 + 20 * 0.9999), 0, nullptr, nullptr, "boost"},
    {"inductor exchanged", false, 2, 0.0, Eon(15 + 20 * 0.9999), Eoff(15), 0,
     [](TLossFraction& lf) { lf.ExchangeSwitchOnOffCurrent = true; }, nullptr, "boost"},
    // Synchronous rectifier: the negative inductor current, mirrored by the scale.
    {"inductor negative branch", false, 2, 0.0, Eon(0), Eoff(15), 0,
     [](TLossFraction& lf) {
       lf.UseNegativeCurrent = true;
       lf.DeviceCurrentScale = -1;
     },
     nullptr, "boost_ccm"},
    {"switch current, diode energies from it", true, 0, 0.0, 0, 0, Erec(15), nullptr, nullptr, "boost"},
    {"switch current, stage duty 1", false, 0, 0.0, 0, 0, 0, nullptr, nullptr, "boost", 1.0},
    // At duty 1 the current does not ripple: the input current throughout.
    {"switch current, stage duty 1, all", false, 0, 0.0, Eon(25), Eoff(25), 0,
     [](TLossFraction& lf) { lf.CalcSwitchingLossesForAllDC = true; }, nullptr, "boost", 1.0},
    {"switch current, stage beyond list", false, 0, 0.0, 0, 0, 0,
     [](TLossFraction& lf) { lf.UseDCDCNumber = 1; }, nullptr, "boost"},
    // Own DC modulation: the caller gives the start and the end of the on-time.
    {"own dc modulation", false, 2, 20e-6, Eon(15 + 20 * 0.4), Eoff(15 + 20 * 0.9999 * 40 / 50), 0,
     [](TLossFraction& lf) { lf.DeviceCurrentUseOwnDCEquation = true; lf.DeviceCurrentOwnDCEquation = "1"; },
     nullptr, "boost"},
    // Gate resistor 10 Ohm on curves taken at 5 Ohm: (1e-4 + 1e-4) / (1e-4 + 5e-5).
    {"gate resistor", false, 4, 0.0025, Eon(kOn) * 4 / 3, Eoff(kOff), 0, nullptr,
     [](TDevice& d) { d.GateOnResistor = 10; }},
    {"resistor", false, 4, 0.0025, 0, 0, 0, nullptr, [](TDevice& d) { d.DeviceType = DeviceResistor; }},
    {"no switching frequency", false, 4, 0.0025, 0, 0, 0, [](TLossFraction& lf) { lf.SwitchingFrequencyValue = 0; }},
    {"no current type", false, 7, 0.0025, 0, 0, 0},
};

}  // namespace

TEST_F(Switching, EnergiesByCurrentType) {
  for (const auto& k : kEnergyCases) {
    TDevice d = k.diode ? RecoveryDiode() : Switch();
    if (k.tweakDevice) k.tweakDevice(d);
    TLossFraction lf = AcFraction();
    lf.DeviceCurrentType = k.currentType;
    if (k.stageType) lf.SwitchingFrequencyValue = 10000;
    if (k.tweak) k.tweak(lf);
    const TCircuitData c = k.stageType ? WithStage(k.Ddc, k.stageType) : Preset();
    // The own DC modulation scheme passes the end of the on-time: 0.9999 * 40 us.
    const double tend = lf.DeviceCurrentUseOwnDCEquation ? 0.9999 * 40e-6 : -1;
    const TSwitchingEnergies e = At(c, d, lf, k.tev, tend);
    EXPECT_NEAR(e.Eon, k.eon, 1e-15) << k.name;
    EXPECT_NEAR(e.Eoff, k.eoff, 1e-15) << k.name;
    EXPECT_NEAR(e.Erec, k.erec, 1e-15) << k.name;
  }
  for (const auto& r : Engine().Reports) ADD_FAILURE() << r.Messagetext;
}

TEST_F(Switching, ChipsModulesAndVoltagePerChip) {
  // Two chips per module, 3 in parallel, 2 in series; 901 V over two chips is
  // 450.5 V, rounded to 450 V (halves to even): 0.75 of the 600 V curve.
  TDevice d = Switch();
  d.NumberOfParallelChipsPerModule = 2;
  serial = 2;
  parallel = 3;
  TLossFraction lf = AcFraction();
  lf.SwitchingVoltageValue = 901;
  for (bool realModules : {false, true}) {
    settings.UseRealModules = realModules;
    const double c = realModules ? 4 : 3;
    // Per chip: E(n I / c) / n at 450 V; device: c s times that.
    const double on = c * 2 * (1e-3 + 1e-4 * 2 * kOn / c) * 0.75 / 2;
    const TSwitchingEnergies e = At(Preset(), d, lf, 0.0025);
    EXPECT_NEAR(e.Eon, on, 1e-15) << realModules;
  }
}

TEST_F(Switching, ZeroCurrentRuleSparesSwitchOn) {
  TCircuitData c = WithStage();
  c.DCDCs[0].Iout = 0;
  TLossFraction lf = AcFraction();
  lf.DeviceCurrentType = 3;
  lf.SwitchingFrequencyValue = 10000;
  for (bool rule : {true, false}) {
    settings.SetSwitchOffLossToZeroOnZeroCurrent = rule;
    const TSwitchingEnergies s = At(c, Switch(), lf, 0);
    const TSwitchingEnergies r = At(c, RecoveryDiode(), lf, 0);
    EXPECT_NEAR(s.Eon, Eon(0), 1e-15);
    EXPECT_NEAR(s.Eoff, rule ? 0 : Eoff(0), 1e-15);
    EXPECT_NEAR(r.Erec, rule ? 0 : Erec(0), 1e-15);
  }
}

TEST_F(Switching, RecoveryFromCharges) {
  // Charges at 125 degrees: Q = 2e-7 C/A * If, sets at 10 and 30 A; at 25
  // degrees sets at 5 and 25 A with Q = 1e-7 C/A * If. dIf/dt is read at the
  // device's 5e8 A/s; the charges do not depend on it here.
  auto record = [](int32_t T, uint16_t i1, uint16_t i2, double perAmp) {
    TSwitchingReverseRecoveryCharges r;
    r.Temperature = T;
    r.Voltage = 600;
    r.Currents = {i1, i2};
    for (uint16_t i : {i1, i2}) {
      r.dIfdt.push_back({1e8, 1e9});
      r.Qrr.push_back({perAmp * i, perAmp * i});
      r.Coefficients.push_back(Line(perAmp * i, 0, 1e10));
    }
    return r;
  };
  TDevice d = Diode();
  d.SwitchingRecLosses.clear();
  d.dIfdt = 5e8;
  d.SwitchingReverseRecoveryCharges = {record(25, 5, 25, 1e-7), record(125, 10, 30, 2e-7)};
  TLossFraction lf = AcFraction();
  lf.SwitchingVoltageValue = 600.4;  // used unrounded
  const double I = kOff;
  // 125 degrees: the one record.
  d.SwitchingReverseRecoveryCharges.erase(d.SwitchingReverseRecoveryCharges.begin());
  EXPECT_NEAR(At(Preset(), d, lf, 0.0025).Erec, 2e-7 * I * 600.4, 1e-15);
  // 100 degrees: each record interpolated between its own sets, then in temperature.
  d.SwitchingReverseRecoveryCharges = {record(25, 5, 25, 1e-7), record(125, 10, 30, 2e-7)};
  TSwitchingEnergies e;
  CalcSwitchingEnergies(Preset(), d, lf, 0.0025, -1, SetupOf(d, 1, 1, 100), parser, e, settings);
  const double q25 = 1e-7 * I, q125 = 2e-7 * I;
  EXPECT_NEAR(e.Erec, (q25 + (q125 - q25) * 0.75) * 600.4, 1e-15);
  EXPECT_TRUE(Engine().Reports.empty()) << Engine().Reports[0].Messagetext;
}

TEST_F(Switching, MissingCurvesAreReported) {
  struct Case {
    const char* name;
    bool diode;
    uint8_t currentType;
    double tev;
    const char* message;  // nullptr: no report
    uint8_t kind;
  } cases[] = {
      {"switch-on gate resistor", false, 4, 0.0025, "Keine Verlustdaten für \"Eon(Rg)\" gefunden!", ReportWarning},
      {"switch-on energies", false, 3, 0.0, "Keine Verlustdaten für \"Eon(Ic)\" gefunden!", ReportError},
      {"switch-on energies, no current", false, 4, 0.0125, nullptr, 0},
      {"recovery, dc", true, 3, 0.0,
       "Keine Verlustdaten für \"Erec(Ic) oder Erec(trr(dIfdt), Qrr(dIfdt))\" gefunden!", ReportError},
      {"recovery, ac", true, 4, 0.0025, "Keine Verlustdaten für \"Erec(Ic)\" gefunden!", ReportError},
      {"recovery, ac without current", true, 4, 0.0125, nullptr, 0},
  };
  for (const auto& k : cases) {
    Engine().Reports.clear();
    TDevice d = k.diode ? Diode() : Switch();
    if (k.diode) d.SwitchingRecLosses.clear();
    else if (k.currentType == 4) d.SwitchingOnRgLosses.clear();
    else d.SwitchingOnLosses.clear();
    TLossFraction lf = AcFraction();
    lf.DeviceCurrentType = k.currentType;
    lf.SwitchingFrequencyValue = 10000;
    const TSwitchingEnergies e = At(WithStage(), d, lf, k.tev);
    bool seen = false;
    for (const auto& r : Engine().Reports) {
      if (!k.message || r.Messagetext != k.message) continue;
      seen = true;
      EXPECT_EQ(r.MessageType, k.kind) << k.name;
      EXPECT_EQ(r.t, k.tev) << k.name;
      EXPECT_EQ(r.LossFraction, "LF") << k.name;
    }
    if (k.message) EXPECT_TRUE(seen) << k.name;
    else EXPECT_TRUE(Engine().Reports.empty()) << k.name << ": " << Engine().Reports[0].Messagetext;
    if (k.message && k.kind == ReportWarning) {
      EXPECT_NEAR(e.Eon, Eon(kOn), 1e-15) << "unscaled";
    } else if (!k.diode) {
      EXPECT_EQ(e.Eon, 0.0) << k.name;
    }
  }
}

TEST_F(Switching, VoltagePerChipIsClampedToItsRange) {
  TLossFraction lf = AcFraction();
  lf.SwitchingVoltageValue = 1e6;
  const TSwitchingEnergies e = At(Preset(), Switch(), lf, 0.0025);
  EXPECT_NEAR(e.Eon, Eon(kOn) * 65535 / 600, 1e-12);
  ASSERT_EQ(Engine().Reports.size(), 1u);
  EXPECT_EQ(Engine().Reports[0].MessageType, ReportWarning);

  // A forward current beyond the charge curves' 16-bit keys is reported as well.
  Engine().Reports.clear();
  TDevice d = Diode();
  d.SwitchingRecLosses.clear();
  TSwitchingReverseRecoveryCharges q;
  q.Temperature = 125;
  q.Currents = {10, 30};
  q.dIfdt = {{1e8, 1e9}, {1e8, 1e9}};
  q.Qrr = {{1e-6, 1e-6}, {3e-6, 3e-6}};
  q.Coefficients = {Line(1e-6, 0, 1e10), Line(3e-6, 0, 1e10)};
  d.SwitchingReverseRecoveryCharges = {q};
  lf = AcFraction();
  lf.DeviceCurrentScale = 1e4;  // some 160 kA
  At(Preset(), d, lf, 0.0025);
  ASSERT_FALSE(Engine().Reports.empty());
  EXPECT_EQ(Engine().Reports[0].MessageType, ReportWarning);
  EXPECT_EQ(Engine().Reports[0].Messagetext,
            "Durchlassstrom liegt außerhalb von 0 bis 65535 A und wurde für die Qrr-Kurven begrenzt.");
}

TEST_F(Switching, PluginEnergies) {
  auto one = [](double) { return 1.0; };
  auto two = [](double) { return 2.0; };
  AddPlugin(0, {}, one, two, two);
  FakePlugin& b = AddPlugin(1, {}, {}, [](double) { return 5.0; });
  TLossFraction lf = AcFraction();
  lf.DeviceCurrentType = 6;
  // The last enabled plug-in decides all three, also those it lacks.
  TSwitchingEnergies e = At(Preset(), Switch(), lf, 0.001);
  EXPECT_EQ(e.Eon, 0.0);
  EXPECT_EQ(e.Eoff, 5.0);
  EXPECT_EQ(e.Erec, 0.0);
  b.enabled = false;
  e = At(Preset(), Switch(), lf, 0.001);
  EXPECT_EQ(e.Eon, 1.0);
  EXPECT_EQ(e.Eoff, 2.0);
  EXPECT_EQ(e.Erec, 0.0);  // a switch asks for no recovery
  e = At(Preset(), RecoveryDiode(), lf, 0.001);
  EXPECT_EQ(e.Erec, 2.0);
  // A resistor asks no plug-in.
  g_plugins[0].calls.clear();
  e = At(Preset(), Resistor(), lf, 0.001);
  EXPECT_EQ(e.Eon + e.Eoff + e.Erec, 0.0);
  EXPECT_TRUE(g_plugins[0].calls.empty());
}

// The calculation takes duty cycle, current and ripple band of an event from
// one sine and cosine; the waveform functions compute each on its own.
TEST_F(Switching, EventCurrentsMatchTheWaveforms) {
  TDevice d = Switch();
  for (int levels : {2, 3, 4, 5}) {
    for (double lag : {0.0, 1.5e-3, -0.7e-3}) {
      for (bool negativeHalf : {false, true}) {
        TCircuitData c = Preset();
        c.General.NrOfVoltageLevels = static_cast<uint8_t>(levels);
        c.DCAC.t_cosphi = lag;
        TLossFraction lf = AcFraction();
        lf.DuringNegativeHalfwave = negativeHalf;
        lf.AboveOneToZero = false;
        for (double t = 0.0003; t < 0.02; t += 0.0011) {
          const double duty = CalcDutyCycleAt(c, d, lf, t, settings);
          const double Ic = ACCurrentAt(c, d, lf, t, settings);
          double on = 0, off = 0;
          if (duty > 1e-6 && duty < 1 - 1e-6 && Ic > 0) {
            const double lower = ACCurrentLowerEnvelopeAt(c, d, lf, t, settings);
            const double upper = ACCurrentUpperEnvelopeAt(c, d, lf, t, settings);
            on = lower > 0 ? Eon(lower) : 0;  // no switching at a current that is not positive
            off = upper > 0 ? Eoff(upper) : 0;
          }
          const TSwitchingEnergies e = At(c, d, lf, t);
          EXPECT_NEAR(e.Eon, on, 1e-15) << levels << " " << lag << " " << negativeHalf << " " << t;
          EXPECT_NEAR(e.Eoff, off, 1e-15) << levels << " " << lag << " " << negativeHalf << " " << t;
          // The conduction loss at the same instant: V(I) I d with V = 1 V + 10 mOhm I.
          const double cond = duty > 0 && Ic > 0 ? (1 + 0.01 * Ic) * Ic * duty : 0;
          EXPECT_NEAR(CalcConductionLoss(c, d, lf, t, SetupOf(d), parser, settings), cond, 1e-12) << t;
        }
      }
    }
  }
}
