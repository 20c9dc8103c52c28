/*
 * Checks the system loss calculation from the device list to the total, the per-fraction rows, the
 * fields written back to the devices and the reports. Most tests run on the global engine state:
 * the fixture resets it, installs a plug-in double with constant losses and stores one preset,
 * then a test adds devices with matching setups, calculates and reads the results back. With 10 W
 * and 3 W known in advance, the expected figures can be worked out by hand. The temperature rise
 * is tested on its own without the engine, and the last test swaps the double for a loaded
 * library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "engine/headless_host.h"
#include "engine/host.h"
#include "engine/losses.h"
#include "engine/plugins.h"
#include "engine/state.h"
#include "loss_fixtures.h"
#include "platform/calcerror.h"

using namespace fixtures;

namespace {

constexpr double kPi = std::numbers::pi;

// A fraction whose losses come from the plug-in double: 10 W conduction at
// every instant over the whole period, 1 mJ per switch-on at 3 kHz (60 events
// of 50 Hz, so 3 W).
TLossFraction PluginFraction() {
  // The settings given as text are formulas that the calculation evaluates into the value fields,
  // so a test can also plant one that fails.
  TLossFraction lf = AcFraction();
  lf.DeviceCurrentType = 6;
  lf.SwitchingVoltage = "600";
  lf.SwitchingFrequency = "3000";
  lf.CurrentRipple = "20";
  lf.IntegrationBorderR = 2 * kPi;
  return lf;
}

class SystemLosses : public ::testing::Test {
 protected:
  // Called again by hand inside tests that need a fresh engine in mid-run. The reset comes first,
  // so that the preset pushed last is element 0, which Preset() returns.
  void SetUp() override {
    Engine().Reset();
    ClearPlugins();
    // The double has no switch-off or recovery function, so those losses stay 0 and a switch loses
    // 10 + 3 = 13 W.
    AddPlugin(0, [](double) { return 10.0; }, [](double) { return 1e-3; });
    Engine().CircuitData.push_back(Inverter("Plain"));
  }
  void TearDown() override { ClearPlugins(); }

  // Stores a device together with its setup; a serial or parallel count of 0 makes one the preset
  // does not use. The setup is built before the device is moved into the list, because the move
  // may empty the argument. The reference returned is to the stored device, so changes made
  // through it reach the calculation.
  TDevice& Add(TDevice d, uint16_t serial = 1, double parallel = 1, int32_t T = 125) {
    d.LossFractions = {PluginFraction()};
    Preset().DeviceSetups.push_back(SetupOf(d, serial, parallel, T));
    Engine().Devices.push_back(std::move(d));
    return Engine().Devices.back();
  }
  TCircuitData& Preset() { return Engine().CircuitData[0]; }
};

}  // namespace

TEST_F(SystemLosses, RowsFieldsAndTotal) {
  TDevice& s = Add(Igbt());
  s.lossmultiplicator = 2;
  s.Rth1 = 0.5;
  TDevice& r = Add(Resistor(), 1, 1, 60);
  r.ResistorLosses.UseACLossEstimation = true;
  r.ResistorLosses.PercentOfDCLosses = 20;
  Add(Igbt(), 0);  // not used by the preset
  // Leftovers of a supposed earlier run, which the calculation has to overwrite with 0 W and 95
  // degrees.
  Engine().Devices[2].ConductionLossValue = 7;
  Engine().Devices[2].CalculatedJunctionTemperature = 33;
  Add(Diode()).LossFractions.clear();

  const double total = CalcSystemLosses(Preset());
  // The switch counts twice; the resistor adds 20 % of its conduction loss.
  EXPECT_NEAR(total, 2 * 13 + 12, 1e-9);

  const auto& rows = Engine().DeviceLosses;
  // Neither the unused switch nor the diode without fractions gets a row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].DeviceID, Engine().Devices[0].ID);
  EXPECT_EQ(rows[0].DeviceName, "Maker Part (S1)");
  EXPECT_EQ(rows[0].LossFractionID, Engine().Devices[0].LossFractions[0].ID);
  EXPECT_EQ(rows[0].LossFractionName, "LF");
  EXPECT_EQ(rows[0].DeviceType, DeviceIGBT);
  // Rows hold the losses before the multiplier, which is passed along in its own field; only the
  // total contains 2 * 13 W.
  EXPECT_NEAR(rows[0].ConductionLosses, 10, 1e-9);
  EXPECT_NEAR(rows[0].SwitchOnLosses, 3, 1e-9);
  EXPECT_EQ(rows[0].SwitchOffLosses, 0.0);
  EXPECT_EQ(rows[0].LossMultiplicator, 2);
  EXPECT_NEAR(rows[1].ConductionLosses, 10, 1e-9);
  // The estimated AC loss of the resistor, 20 % of 10 W, is entered in the switch-on column.
  EXPECT_NEAR(rows[1].SwitchOnLosses, 2, 1e-9);

  const auto& d = Engine().Devices;
  EXPECT_NEAR(d[0].ConductionLossValue, 10, 1e-9);  // before the multiplier
  EXPECT_NEAR(d[0].SwitchOnLossValue, 3, 1e-9);
  // The multiplier does not heat the junction: 13 W, not 26 W, over 0.5 K/W give 101.5 degrees.
  EXPECT_NEAR(d[0].CalculatedJunctionTemperature, 95 + 13 * 0.5, 1e-9);
  EXPECT_EQ(d[1].CalculatedJunctionTemperature, 60);  // a resistor keeps its setup's temperature
  // Not used: 0 W and the heatsink, not what an earlier calculation left.
  EXPECT_EQ(d[2].ConductionLossValue, 0.0);
  EXPECT_EQ(d[2].CalculatedJunctionTemperature, 95);
  // A diode without fractions sits at the heatsink temperature.
  EXPECT_EQ(d[3].CalculatedJunctionTemperature, 95);
  // The fractions' formulas were evaluated into their value fields.
  EXPECT_EQ(d[0].LossFractions[0].SwitchingFrequencyValue, 3000);
  // The ripple is entered in percent and kept as a fraction: "20" becomes 0.2.
  EXPECT_EQ(d[0].LossFractions[0].CurrentRippleValue, 0.2);
  EXPECT_TRUE(Engine().Reports.empty());
}

TEST_F(SystemLosses, JunctionTemperatureReports) {
  // No thermal resistance: the junction sits at the heatsink temperature.
  struct Case {
    const char* name;
    int32_t tj;
    const char* message;
    uint8_t kind;
  } cases[] = {
      {"well below", 120, nullptr, 0},
      {"5 K below", 145, nullptr, 0},
      {"4 K below", 146, "Bauteiltemperatur nahe der maximalen Junction-Temperatur von 150°C", ReportWarning},
      {"3 K below", 147, "Bauteiltemperatur nahe der maximalen Junction-Temperatur von 150°C", ReportWarning},
      {"at the maximum", 150, "Bauteiltemperatur nahe der maximalen Junction-Temperatur von 150°C", ReportWarning},
      {"1 K above", 151, "Bauteiltemperatur übersteigt maximale Junction-Temperatur von 150°C", ReportCritical},
  };
  for (const auto& k : cases) {
    // The case before may have left its device, its reports and disabled reporting behind, any of
    // which would falsify this one.
    SetUp();
    Engine().CalcSettings.HeatsinkTemperature = k.tj;
    TDevice& d = Add(Igbt());
    CalcSystemLosses(Preset());
    EXPECT_EQ(d.CalculatedJunctionTemperature, k.tj) << k.name;
    if (!k.message) {
      EXPECT_TRUE(Engine().Reports.empty()) << k.name;
      continue;
    }
    ASSERT_EQ(Engine().Reports.size(), 1u) << k.name;
    const TReport& r = Engine().Reports[0];
    EXPECT_EQ(r.Messagetext, k.message) << k.name;
    EXPECT_EQ(r.MessageType, k.kind) << k.name;
    // The report concerns the device as a whole, so it carries no instant (-1) and no fraction
    // name.
    EXPECT_EQ(r.t, -1.0);
    EXPECT_EQ(r.Device, "S1");
    EXPECT_EQ(r.LossFraction, "");
    EXPECT_EQ(r.CircuitDataDescription, "Plain");
    EXPECT_EQ(r.Uin, "800V");
    EXPECT_EQ(r.Pac, "10000W");
    // Reporting off: the same temperature, no report.
    Engine().Reports.clear();
    Engine().ReportingDisabled = true;
    CalcSystemLosses(Preset());
    EXPECT_TRUE(Engine().Reports.empty()) << k.name;
  }
  // A device the preset does not use is not checked.
  SetUp();
  // The heatsink alone is hotter than 50 degrees, so a check of this device would report it.
  Add(Igbt(), 1, 0).MaxJunctionTemperature = 50;
  CalcSystemLosses(Preset());
  EXPECT_TRUE(Engine().Reports.empty());
}

TEST_F(SystemLosses, AnErrorLeavesNoPartialResults) {
  TDevice& a = Add(Igbt());
  TDevice& b = Add(Igbt());
  // The preset's Uin is 800 V, so this divides by zero, but only once the second device is
  // evaluated.
  b.LossFractions[0].SwitchingFrequency = "3000/(Uin-800)";
  a.ConductionLossValue = 7;
  // Three stale rows, to show that a failed run empties the list instead of leaving old results.
  Engine().DeviceLosses.resize(3);
  EXPECT_THROW(CalcSystemLosses(Preset()), CalcError);
  EXPECT_TRUE(Engine().DeviceLosses.empty());
  EXPECT_EQ(a.ConductionLossValue, 7);
}

TEST_F(SystemLosses, ImpossibleInputsRaiseNamingDeviceAndFraction) {
  // Data that does not come through a reader: borders outside one period and
  // curve data that makes the junction temperature no number.
  struct Case {
    const char* what;
    void (*change)(TDevice&);
    const char* needle;
  } cases[] = {
      {"borders reversed", [](TDevice& d) { d.LossFractions[0].IntegrationBorderL = kPi, d.LossFractions[0].IntegrationBorderR = 0; },
       "Integrationsgrenzen außerhalb von 0 ≤ L ≤ R ≤ 2π für T1 / "},
      {"borders over two periods", [](TDevice& d) { d.LossFractions[0].IntegrationBorderR = 4 * kPi; }, "R = 12,5663706143592"},
      {"border below zero", [](TDevice& d) { d.LossFractions[0].IntegrationBorderL = -0.1; }, "L = -0,1"},
      {"border no number", [](TDevice& d) { d.LossFractions[0].IntegrationBorderR = std::nan(""); }, "Integrationsgrenzen"},
      {"thermal impedance infinite",
       [](TDevice& d) {
         // Each term is finite, but their sum of 2e308 exceeds the range of a double and becomes
         // infinite.
         d.Zth_r = {1e308, 1e308};
         d.Zth_tau = {1, 1};
         d.LossFractions[0].UseZth = true;
       },
       "Sperrschichttemperatur ist kein endlicher Wert für T1 / "},
      {"thermal resistance infinite", [](TDevice& d) { d.Rth1 = INFINITY; }, "Sperrschichttemperatur"},
  };
  for (const auto& c : cases) {
    // Devices and setups are cleared together, since Add() appends to both.
    Engine().Devices.clear();
    Preset().DeviceSetups.clear();
    TDevice& d = Add(Igbt());
    d.Identifier = "T1";
    c.change(d);
    try {
      CalcSystemLosses(Preset());
      ADD_FAILURE() << c.what << ": calculated";
    } catch (const CalcError& e) {
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_TRUE(Engine().DeviceLosses.empty()) << c.what;
  }
  // Equal borders integrate nothing; the whole period is allowed.
  Engine().Devices.clear();
  Preset().DeviceSetups.clear();
  TDevice& d = Add(Igbt());
  d.LossFractions[0].IntegrationBorderL = d.LossFractions[0].IntegrationBorderR = 0;
  EXPECT_EQ(CalcSystemLosses(Preset()), 0);
  d.LossFractions[0].IntegrationBorderR = 2 * kPi;
  EXPECT_GT(CalcSystemLosses(Preset()), 0);
}

TEST_F(SystemLosses, ChipCountsOfZeroOrBelowAreNotInTheCircuit) {
  // NaN is listed because it compares false with everything, so a plain test for "zero or below"
  // would let it through.
  for (double parallel : {0.0, -2.0, std::nan("")}) {
    Engine().Devices.clear();
    Preset().DeviceSetups.clear();
    TDevice& d = Add(Igbt(), 1, parallel);
    // With a thermal resistance set, any loss still counted would lift the junction above the
    // heatsink.
    d.Rth1 = 0.5;
    EXPECT_EQ(CalcSystemLosses(Preset()), 0) << parallel;
    EXPECT_TRUE(Engine().DeviceLosses.empty()) << parallel;
    EXPECT_EQ(d.CalculatedJunctionTemperature, Engine().CalcSettings.HeatsinkTemperature) << parallel;
  }
}

TEST_F(SystemLosses, SettingsWithoutGridPeriodAreRefused) {
  Add(Igbt());
  // At 0 Hz the period 1/f has no value, so there is nothing to integrate over.
  Engine().CalcSettings.GridFrequency = 0;
  EXPECT_THROW(CalcSystemLosses(Preset()), CalcError);
}

TEST(TemperatureRise, ThermalPathsAndChips) {
  TDevice d = Igbt();
  d.NumberOfParallelChipsPerModule = 2;
  d.Rth1 = 0.1;
  d.Rth2 = 0.2;
  d.Rth3 = 0.4;
  d.Zth_r = {0.05, 0.03, 0.5};
  d.Zth_tau = {0.01, 0.1, 0};  // a term without time constant does not count
  struct Case {
    const char* name;
    // Both arrays run Rth1, Rth2, Rth3, Zth. Scaling turns a value per module into one per chip by
    // multiplying with the 2 chips per module: 0.1 * 2 + 0.2 = 0.4 K/W, and for the Foster terms
    // (0.05 + 0.03) * 2 = 0.16 K/W.
    bool use[4], scale[4];
    bool realModules;
    double rth;     // K/W of one chip
    double chips;   // that share the loss
  } cases[] = {
      {"case only", {true, false, false, false}, {false, false, false, false}, false, 0.1, 6},
      {"all three", {true, true, true, false}, {false, false, false, false}, false, 0.7, 6},
      {"per module to per chip", {true, true, false, false}, {true, false, false, false}, false, 0.4, 6},
      {"foster terms", {false, false, false, true}, {false, false, false, true}, false, 0.16, 6},
      {"whole modules", {true, false, false, false}, {false, false, false, false}, true, 0.1, 8},
  };
  for (const auto& k : cases) {
    TLossFraction lf;
    lf.UseRth1 = k.use[0], lf.UseRth2 = k.use[1], lf.UseRth3 = k.use[2], lf.UseZth = k.use[3];
    lf.ScaleRth1 = k.scale[0], lf.ScaleRth2 = k.scale[1], lf.ScaleRth3 = k.scale[2], lf.ScaleZth = k.scale[3];
    TCalcSettings s;
    // Real modules round the 3 parallel chips up to two modules of two, so 2 * 4 = 8 chips share
    // the loss instead of 6: 24 W / 8 * 0.1 K/W = 0.3 K.
    s.UseRealModules = k.realModules;
    // 2 in series, 3 in parallel (whole modules of two: 4).
    EXPECT_NEAR(CalcTemperatureRise(d, lf, SetupOf(d, 2, 3), 24, s), 24 / k.chips * k.rth, 1e-12) << k.name;
  }
}

// A real plug-in library in the calculation: the example plug-in's conduction
// loss is OnResistance (Iac_peak sin(wt))^2, its switch-off energy twice its
// switch-on energy.
TEST_F(SystemLosses, LoadedPluginSuppliesItsLosses) {
  namespace fs = std::filesystem;
  // Removes the double from SetUp(), so that the loaded library is the only source of losses.
  ClearPlugins();
  std::string tmpl = (fs::temp_directory_path() / "zp-losses-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so from here on the string names the new folder.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  HeadlessHost host;
  host.pluginFolder = tmpl;
  fs::copy_file(fs::path(ZEPHALON_BIN_DIR) / "libzp_example_plugin_full.so", fs::path(tmpl) / "example.so");
  // The host names the plug-in folder and therefore has to be set before loading.
  SetHost(&host);
  LoadPlugins();
  ASSERT_EQ(ZephalonPlugins().size(), 1u);
  ZephalonPlugins()[0]->Enabled = true;

  TDevice& d = Add(Igbt());
  d.OnResistance = 0.01;
  CalcSystemLosses(Preset());
  // Peak phase current of 10 kW over three phases at 230 V, about 20.5 A.
  const double I = std::numbers::sqrt2 * 10000 / 3 / 230;
  // sin squared averages to one half over the full period, hence the division by 2: about 2.1 W.
  EXPECT_NEAR(d.ConductionLossValue, 0.01 * I * I / 2, 1e-9);
  EXPECT_GT(d.SwitchOnLossValue, 0);
  EXPECT_NEAR(d.SwitchOffLossValue, 2 * d.SwitchOnLossValue, 1e-12);
  // Disabled: nothing.
  ZephalonPlugins()[0]->Enabled = false;
  CalcSystemLosses(Preset());
  EXPECT_EQ(d.ConductionLossValue + d.SwitchOnLossValue + d.SwitchOffLossValue, 0.0);

  UnloadPlugins();
  // The host is a local object, so the engine must let go of its address before the test returns.
  SetHost(nullptr);
  fs::remove_all(tmpl);
}
