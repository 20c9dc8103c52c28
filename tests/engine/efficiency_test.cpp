/*
 * Checks the efficiency of a preset at one operating point and the euro and CEC averages over six
 * points. The fixture installs a recording host and adds one inverter preset; tests that need
 * losses then call AddSwitchAndDiode, which has to come after the preset because it gives setups
 * only to presets that already exist. The recorded progress shows whether a run steps through its
 * points and closes its window, even after a cancel or an exception.
 */
#include <gtest/gtest.h>

#include <vector>

#include "efficiency_fixtures.h"
#include "engine/efficiency.h"
#include "engine/headless_host.h"
#include "engine/losses.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/calcerror.h"

using namespace efficiency_fixtures;

namespace {

// Progress updates still reach HeadlessHost, so recording the bars adds to its behaviour and does
// not replace it.
class BarHost : public HeadlessHost {
 public:
  void CalcProgressUpdate(int bar1, int bar2) override {
    HeadlessHost::CalcProgressUpdate(bar1, bar2);
    bars.emplace_back(bar1, bar2);
  }
  void ProcessEvents() override { ++events; }
  std::vector<std::pair<int, int>> bars;
  int events = 0;
};

class Efficiency : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    SetHost(&host);
    Engine().CircuitData.push_back(Inverter());
  }
  void TearDown() override {
    // The host is a member of the fixture, so it must be unregistered before it is destroyed.
    SetHost(nullptr);
    Engine().Reset();
  }
  TCircuitData& Preset() { return Engine().CircuitData[0]; }

  BarHost host;
};

TEST_F(Efficiency, LosslessPresetGivesHundred) {
  EXPECT_NEAR(CalcEfficiency(Preset()), 100, 1e-12);
  EXPECT_NEAR(CalcEuroEta(Preset()).value(), 100, 1e-12);
  EXPECT_NEAR(CalcCecEta(Preset()).value(), 100, 1e-12);
}

TEST_F(Efficiency, WeightedSumOfSixOperatingPoints) {
  AddSwitchAndDiode();
  const TCircuitData before = Preset();
  struct Rule {
    const char* name;
    std::optional<double> (*run)(const TCircuitData&);
    // Each weight row adds up to 1, so a lossless preset gives exactly 100 percent.
    double share[6], weight[6];
  } rules[] = {
      {"euro", CalcEuroEta, {0.05, 0.10, 0.20, 0.30, 0.50, 1.00}, {0.03, 0.06, 0.13, 0.10, 0.48, 0.20}},
      {"cec", CalcCecEta, {0.10, 0.20, 0.30, 0.50, 0.75, 1.00}, {0.04, 0.05, 0.12, 0.21, 0.53, 0.05}},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.name);
    double expect = 0;
    for (int i = 0; i < 6; ++i) {
      TCircuitData point = before;
      point.DCAC.Pacmax = r.share[i] * before.DCAC.Pacmax;
      // This call must come before Pac is read: it works on the modified copy, and the formula
      // below uses the Pac found there afterwards.
      const double losses = CalcSystemLosses(point);
      ASSERT_GT(losses, 0);
      expect += r.weight[i] * (point.DCAC.Pac - losses) / point.DCAC.Pac * 100;
    }
    host.bars.clear();
    const std::optional<double> eta = r.run(Preset());
    ASSERT_TRUE(eta);
    EXPECT_NEAR(*eta, expect, 1e-9);
    EXPECT_LT(*eta, 100);
    EXPECT_EQ(Preset(), before);
    // The bars show the finished share of six points in whole percent: 1/6 is 16.7 and becomes 17,
    // 2/6 is 33.3 and becomes 33.
    const std::vector<std::pair<int, int>> bars = {{17, 17}, {33, 33}, {50, 50}, {67, 67}, {83, 83}, {100, 100}};
    EXPECT_EQ(host.bars, bars);
    EXPECT_FALSE(host.calcProgressOpen);
  }
  // One reset for each of the two runs.
  EXPECT_EQ(host.taskbarResets, 2);
  // The loss rows are those of the last point, 100 % of Pacmax.
  TCircuitData full = before;
  CalcSystemLosses(full);
  const double lastRow = Engine().DeviceLosses[0].ConductionLosses;
  CalcCecEta(Preset());
  EXPECT_DOUBLE_EQ(Engine().DeviceLosses[0].ConductionLosses, lastRow);
}

TEST_F(Efficiency, CancelBeforeTheThirdPoint) {
  AddSwitchAndDiode();
  const TCircuitData before = Preset();
  host.cancelAfter = [](int updates) { return updates >= 2; };
  EXPECT_EQ(CalcEuroEta(Preset()), std::nullopt);
  EXPECT_EQ(host.bars.size(), 2u);
  EXPECT_EQ(host.events, 3);  // the cancel button is serviced before every point
  EXPECT_FALSE(host.calcProgressOpen);
  EXPECT_EQ(host.taskbarResets, 1);
  EXPECT_EQ(Preset(), before);
  host.cancelAfter = nullptr;
  EXPECT_FALSE(host.CalcProgressCancelPressed());  // the flag was reset
  EXPECT_TRUE(CalcCecEta(Preset()).has_value());
}

TEST_F(Efficiency, ErrorClosesTheProgressWindow) {
  AddSwitchAndDiode();
  // The divisor becomes zero at Uin = 800. The error must reach the caller, but only after the
  // progress display has been closed.
  Engine().Devices[0].LossFractions[0].SwitchingFrequency = "3000/(Uin-800)";
  EXPECT_THROW(CalcEuroEta(Preset()), CalcError);
  EXPECT_FALSE(host.calcProgressOpen);
  EXPECT_EQ(host.taskbarResets, 1);
}

TEST_F(Efficiency, NoPowerAndExcessLossesGiveZero) {
  AddSwitchAndDiode();
  Preset().DCAC.Pacmax = 0;
  EXPECT_EQ(CalcEfficiency(Preset()), 0.0);
  ASSERT_FALSE(Engine().Reports.empty());
  const TReport& r = Engine().Reports.back();
  EXPECT_EQ(r.LossFraction, "<CalcEfficiency>");
  EXPECT_EQ(r.Messagetext, "Die AC-Leistung ist 0 oder kleiner; der Wirkungsgrad wird mit 0 angegeben.");
  EXPECT_EQ(r.Pac, "0W");

  Engine().Reports.clear();
  // Disabling reports suppresses the message only; the result is still 0.
  Engine().ReportingDisabled = true;
  EXPECT_EQ(CalcEfficiency(Preset()), 0.0);
  EXPECT_TRUE(Engine().Reports.empty());

  Preset().DCAC.Pacmax = 10000;
  // The power is positive again, but the huge multiplier lifts the losses above it. The result is
  // limited to 0 and does not turn negative.
  Engine().Devices[0].lossmultiplicator = 60000;
  EXPECT_EQ(CalcEfficiency(Preset()), 0.0);
}

}  // namespace
