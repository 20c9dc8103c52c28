// Many operating points of one preset on worker threads, each equal to the
// single calculation of that point.
#include <gtest/gtest.h>

#include "efficiency_fixtures.h"
#include "engine/circuitvalues.h"
#include "engine/headless_host.h"
#include "engine/losses.h"
#include "engine/parameterbatch.h"
#include "engine/state.h"

using namespace efficiency_fixtures;

namespace {

class BenchmarkParameterPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    SetHost(&host);
    Engine().CircuitData.push_back(Inverter());
    AddSwitchAndDiode();
  }
  void TearDown() override {
    // The host is a member of the fixture, so it is detached before the fixture is destroyed.
    SetHost(nullptr);
    Engine().Reset();
  }
  HeadlessHost host;
};

TEST_F(BenchmarkParameterPoints, EqualTheSingleCalculationInInputOrder) {
  std::vector<TParameterPoint> points;
  // The points differ from one another: the first value runs from 400 to 975, the flag is set for
  // every third point and the last value alternates between 50 and 60, so results stored under a
  // wrong index show up.
  for (int i = 0; i < 24; ++i)
    points.push_back({400.0 + 25 * i, 0, 230, 2.0 + 0.5 * i, 40.0 + i, 1.0 - 0.01 * i, i % 3 == 0, 50.0 + i % 2 * 10});
  const TCircuitData preset = Engine().CircuitData[0];
  const TCalcSettings settings = Engine().CalcSettings;
  const auto results = CalcParameterPoints(preset, Engine().Devices, settings, points, 4, {});
  ASSERT_TRUE(results);
  ASSERT_EQ(results->size(), points.size());
  EXPECT_FALSE(Engine().ReportingDisabled);
  for (size_t i = 0; i < points.size(); ++i) {
    TCircuitData c = preset;
    // Each single calculation starts from the saved settings, since the previous point has
    // overwritten the engine's. Then the point is applied, the derived values are computed and the
    // losses follow from them.
    Engine().CalcSettings = settings;
    ApplyParameterPoint(points[i], c, Engine().CalcSettings);
    CalcCircuitValues(c, host.MainParser());
    CalcSystemLosses(c);
    for (size_t d = 0; d < Engine().Devices.size(); ++d) {
      const TDevice& dev = Engine().Devices[d];
      const TPointDeviceResult& r = (*results)[i][d];
      EXPECT_EQ(r.Conduction, dev.ConductionLossValue) << i;
      EXPECT_EQ(r.SwitchOn, dev.SwitchOnLossValue) << i;
      EXPECT_EQ(r.SwitchOff, dev.SwitchOffLossValue) << i;
      EXPECT_EQ(r.Recovery, dev.SwitchRecLossValue) << i;
      EXPECT_EQ(r.Tj, dev.CalculatedJunctionTemperature) << i;
    }
  }
}

TEST_F(BenchmarkParameterPoints, FirstFailingPointAndCancel) {
  // Uin 600 gives 3000/100 = 30, while 500 makes the divisor zero. Points 5 and 9 both fail, and
  // the error must name 5, whichever worker finishes first.
  Engine().Devices[0].LossFractions[0].SwitchingFrequency = "3000/(Uin-500)";
  std::vector<TParameterPoint> points(12, {600, 0, 230, 5, 40, 1, false, 50});
  points[5].Uin = points[9].Uin = 500;  // division by zero
  try {
    CalcParameterPoints(Engine().CircuitData[0], Engine().Devices, Engine().CalcSettings, points, 3, {});
    FAIL() << "no error";
  } catch (const ParameterPointError& e) {
    EXPECT_EQ(e.index(), 5u);
  }
  EXPECT_FALSE(Engine().ReportingDisabled);
  points[5].Uin = points[9].Uin = 600;
  // A callback that returns true stops the batch, which then returns no result.
  EXPECT_FALSE(CalcParameterPoints(Engine().CircuitData[0], Engine().Devices, Engine().CalcSettings, points, 2,
                                   [](size_t) { return true; }));
}

}  // namespace
