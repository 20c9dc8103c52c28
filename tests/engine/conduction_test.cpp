#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/losses.h"
#include "engine/state.h"
#include "loss_fixtures.h"
#include "platform/formula/parser.h"

using namespace fixtures;

namespace {

constexpr double kPi = std::numbers::pi;

class ConductionLoss : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    ClearPlugins();
    parser.ClearParameters();
    parser.AddParameter("t");
  }
  void TearDown() override { ClearPlugins(); }
  double Loss(const TDevice& d, const TLossFraction& lf, double t, const TDeviceSetup& setup) {
    return CalcConductionLoss(circuit, d, lf, t, setup, parser, settings);
  }
  TCircuitData circuit = Preset();
  TCalcSettings settings;
  FormulaParser parser;
};

// Duty cycle of the sine fraction at t: 0.5 M Mac + 0.5.
double Duty(double t) { return 0.5 * std::sin(2 * kPi * 50 * t) * 0.8 + 0.5; }
double Iac(double t) { return 20 * std::sin(2 * kPi * 50 * t); }

}  // namespace

TEST_F(ConductionLoss, AcCurrentThroughChipsAndModules) {
  // IGBT curve V = 1 + 0.01 I per module of n chips; loss = V(n I / c) (I / c) d c s scale.
  struct Case {
    const char* name;
    uint16_t n, serial;
    double parallel;
    bool realModules;
    double c;  // chips that share the current
    double scale;
  } cases[] = {
      {"one chip", 1, 1, 1, false, 1, 1},
      {"three of two-chip modules", 2, 2, 3, false, 3, 1},
      {"whole modules", 2, 2, 3, true, 4, 1},
      {"fractional chips", 1, 1, 1.5, false, 1.5, 0.5},
  };
  for (const auto& k : cases) {
    TDevice d = Igbt();
    d.NumberOfParallelChipsPerModule = k.n;
    settings.UseRealModules = k.realModules;
    TLossFraction lf = AcFraction();
    lf.ScaleConductionLosses = k.scale;
    const double t = 0.0025, I = Iac(t);
    const double V = 1 + 0.01 * k.n * I / k.c;
    const double expected = V * (I / k.c) * Duty(t) * k.c * k.serial * k.scale;
    EXPECT_NEAR(Loss(d, lf, t, SetupOf(d, k.serial, k.parallel)), expected, 1e-12) << k.name;
  }
}

TEST_F(ConductionLoss, CurrentTypes) {
  TCircuitData withStage = circuit;
  TDCDC st;
  st.DCDCType = "boost";
  st.Uin_v = 400;
  st.Uout_v = 800;
  st.Ldc_v = 1e-3;
  st.Ddc = 0.5;
  st.Iin = 25;
  st.Iout = 12.5;
  withStage.DCDCs = {st};
  const TDevice igbt = Igbt(), diode = Diode(), resistor = Resistor();
  const double R = 0.1 * (1 + 0.004 * 100);  // at 125 degrees C
  struct Case {
    const char* name;
    const TDevice* device;
    uint8_t type;
    double t, scale, offset;
    bool stage;
    double expected;
    void (*tweak)(TLossFraction&) = nullptr;
  } cases[] = {
      // Negative current gives no loss here; the other direction is its own fraction.
      {"ac negative", &diode, 4, 0.0125, 1, 0, false, 0},
      {"ac negative mirrored", &diode, 4, 0.0125, -1, 0, false,
       (0.8 + 0.02 * 20 * std::sin(kPi / 4)) * 20 * std::sin(kPi / 4) * Duty(0.0125)},
      {"ac offset of the peak", &igbt, 4, 0.0025, 1, 0.1, false,
       (1 + 0.01 * (Iac(0.0025) + 2)) * (Iac(0.0025) + 2) * Duty(0.0025)},
      {"own formula, absolute offset", &igbt, 5, 0.0025, 1, 2, false, (1 + 0.01 * 12) * 12 * Duty(0.0025),
       [](TLossFraction& lf) { lf.DeviceCurrentOwnEquation = "10"; }},
      {"closed gate", &igbt, 4, 0.0025, 1, 0, false, 0, [](TLossFraction& lf) { lf.TypeOfGating = 3; }},
      // DC link: the stage's output current, no duty cycle.
      {"dc link", &igbt, 3, 0.0025, 2, 0, true, (1 + 0.01 * 25) * 25},
      {"dc link without the stage", &igbt, 3, 0.0025, 1, 0, false, 0},
      {"dc link, stage beyond the list", &igbt, 3, 0.0025, 1, 0, true, 0,
       [](TLossFraction& lf) { lf.UseDCDCNumber = 2; }},
      // Boost at 10 kHz: 17 A at 5 us into the on-time, 31 A at 60 us (diode).
      {"dc switch", &igbt, 0, 5e-6, 1, 0, true, (1 + 0.01 * 17) * 17,
       [](TLossFraction& lf) { lf.SwitchingFrequencyValue = 10000; }},
      {"dc diode", &diode, 1, 60e-6, 1, 0, true, (0.8 + 0.02 * 31) * 31,
       [](TLossFraction& lf) { lf.SwitchingFrequencyValue = 10000; }},
      {"dc inductor", &igbt, 2, 25e-6, 1, 0, true, (1 + 0.01 * 25) * 25,
       [](TLossFraction& lf) { lf.SwitchingFrequencyValue = 10000; }},
      // A negative scale turns the clamped branch current negative; the loss is its magnitude.
      {"dc switch, negative scale", &igbt, 0, 5e-6, -1, 0, true, std::fabs((1 - 0.01 * 17) * -17),
       [](TLossFraction& lf) { lf.SwitchingFrequencyValue = 10000; }},
      {"dc switch, stage missing", &igbt, 0, 5e-6, 1, 0, false, 0},
      // Resistor: R(T) I^2; the duty cycle only decides whether there is a loss.
      {"resistor ac", &resistor, 4, 0.0025, 1, 0, false, R * Iac(0.0025) * Iac(0.0025)},
      {"resistor ac negative", &resistor, 4, 0.0125, 1, 0, false, 0},
      {"resistor dc link", &resistor, 3, 0.0025, 1, 0, true, R * 12.5 * 12.5},
      {"no current type", &igbt, 9, 0.0025, 1, 0, false, 0},
  };
  for (const auto& k : cases) {
    TLossFraction lf = AcFraction();
    lf.DeviceCurrentType = k.type;
    lf.DeviceCurrentScale = k.scale;
    lf.DeviceCurrentOffset = k.offset;
    if (k.tweak) k.tweak(lf);
    const TCircuitData& c = k.stage ? withStage : circuit;
    EXPECT_NEAR(CalcConductionLoss(c, *k.device, lf, k.t, SetupOf(*k.device), parser, settings), k.expected, 1e-12)
        << k.name;
  }
}

TEST_F(ConductionLoss, InterpolatesBetweenTemperatures) {
  TDevice d = Igbt();
  d.ConductionLosses = {Conduction(25, 0.8, 0.008), Conduction(125, 1.0, 0.01), Conduction(150, 1.1, 0.011)};
  TLossFraction lf = AcFraction();
  lf.DeviceCurrentType = 3;
  TCircuitData c = circuit;
  c.DCDCs.resize(1);
  c.DCDCs[0].Iout = 10;
  // 100 degrees C lies between the 25 and 125 degree curves.
  const double v25 = 0.8 + 0.08, v125 = 1.0 + 0.1;
  EXPECT_NEAR(CalcConductionLoss(c, d, lf, 0, SetupOf(d, 1, 1, 100), parser, settings),
              (v25 + (v125 - v25) * 0.75) * 10, 1e-12);
}

TEST_F(ConductionLoss, MissingCurvesGiveZeroAndAnError) {
  TDevice d = Igbt();
  d.ConductionLosses.clear();
  EXPECT_EQ(Loss(d, AcFraction(), 0.0025, SetupOf(d)), 0.0);
  // The lookup reports under its own tag, then the loss routine with the instant.
  ASSERT_EQ(Engine().Reports.size(), 2u);
  const TReport& r = Engine().Reports[1];
  EXPECT_EQ(r.t, 0.0025);
  EXPECT_EQ(r.Device, "S1 (Maker Part)");
  EXPECT_EQ(r.LossFraction, "LF");
  EXPECT_EQ(r.CircuitDataDescription, "Preset");
  EXPECT_EQ(r.cosphi, "1,00");
  EXPECT_EQ(r.Uin, "400V");
  EXPECT_EQ(r.Pac, "10000W");  // 10000.5 rounds to even
  EXPECT_EQ(r.Messagetext, "Keine Verlustdaten für \"Uce(Ic)\" gefunden!");
  EXPECT_EQ(r.MessageType, ReportError);
  // Where the duty cycle is 0 nothing is looked at.
  Engine().Reports.clear();
  TLossFraction lf = AcFraction();
  lf.TypeOfGating = 3;
  EXPECT_EQ(Loss(d, lf, 0.0025, SetupOf(d)), 0.0);
  EXPECT_EQ(Engine().Reports.size(), 1u);  // the lookup only
  // With reporting off: the same loss, no reports.
  Engine().Reports.clear();
  Engine().ReportingDisabled = true;
  EXPECT_EQ(Loss(d, AcFraction(), 0.0025, SetupOf(d)), 0.0);
  EXPECT_TRUE(Engine().Reports.empty());
}

TEST_F(ConductionLoss, ZeroChipsPerModuleCountAsOne) {
  TDevice d = Igbt();
  d.NumberOfParallelChipsPerModule = 0;
  settings.UseRealModules = true;
  const double t = 0.0025, I = Iac(t);
  EXPECT_NEAR(Loss(d, AcFraction(), t, SetupOf(d, 1, 2)), (1 + 0.01 * I / 2) * I * Duty(t), 1e-12);
  ASSERT_FALSE(Engine().Reports.empty());
  EXPECT_EQ(Engine().Reports[0].MessageType, ReportWarning);
}

TEST_F(ConductionLoss, PluginLosses) {
  AddPlugin(0, [](double) { return 7.0; });
  AddPlugin(1, [](double t) { return t * 1000; });
  AddPlugin(2, [](double) { return 99.0; }).enabled = false;
  AddPlugin(3, {}, [](double) { return 5.0; });  // no conduction entry point
  TLossFraction lf = AcFraction();
  lf.DeviceCurrentType = 6;
  const TDevice d = Igbt();
  // The last enabled plug-in with the entry point decides; negative becomes 0.
  EXPECT_DOUBLE_EQ(Loss(d, lf, 0.004, SetupOf(d)), 4.0);
  EXPECT_EQ(Loss(d, lf, -0.004, SetupOf(d)), 0.0);
  EXPECT_EQ(g_plugins[0].calls.size(), 2u);
  EXPECT_TRUE(g_plugins[2].calls.empty());
  EXPECT_TRUE(g_plugins[3].calls.empty());
  // Not a number: 0 and a report.
  g_plugins[1].value[0] = [](double) { return std::nan(""); };
  EXPECT_EQ(Loss(d, lf, 0.004, SetupOf(d)), 0.0);
  ASSERT_EQ(Engine().Reports.size(), 1u);
  EXPECT_EQ(Engine().Reports[0].MessageType, ReportError);
  // No plug-in with the entry point: 0.
  ClearPlugins();
  AddPlugin(0, {}, [](double) { return 1.0; });
  EXPECT_EQ(Loss(d, lf, 0.004, SetupOf(d)), 0.0);
}
