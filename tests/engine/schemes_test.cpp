#include "engine/loss_schemes.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <vector>

#include "engine/state.h"
#include "loss_fixtures.h"
#include "platform/formula/parser.h"

using namespace fixtures;

namespace {

constexpr double kPi = std::numbers::pi;

// Records where the schemes sample and which events they ask for.
struct RecordingModel {
  std::function<double(double)> conduction = [](double) { return 1.0; };
  TSwitchingEnergies energies{1e-3, 2e-3, 3e-3};
  std::vector<double> samples;
  std::vector<std::pair<double, double>> events;

  double ConductionAt(double t) {
    samples.push_back(t);
    return conduction(t);
  }
  TSwitchingEnergies EnergiesAt(double tev, double tend) {
    events.emplace_back(tev, tend);
    return energies;
  }
};

class Schemes : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    parser.AddParameter("t");
    circuit.DCDCs.resize(1);
    circuit.DCDCs[0].Ddc = 0.6;
  }
  TFractionLosses Run(const TLossFraction& lf) { return IntegrateFraction(circuit, lf, settings, parser, model); }
  TCircuitData circuit = Preset();
  TCalcSettings settings;
  FormulaParser parser;
  RecordingModel model;
};

TLossFraction GridFraction(double fsw = 3000) {
  TLossFraction lf = AcFraction();
  lf.SwitchingFrequencyValue = fsw;
  return lf;
}

TLossFraction DcFraction(uint8_t type, double fsw) {
  TLossFraction lf = AcFraction();
  lf.DeviceCurrentType = type;
  lf.SwitchingFrequencyValue = fsw;
  lf.IntegrationBorderR = 2 * kPi;
  return lf;
}

}  // namespace

TEST_F(Schemes, GridPeriodDefaults) {
  settings.IntegrationSteps = 50;
  const TFractionLosses L = Run(GridFraction());
  // 51 samples over the first half period, events in the middle of the
  // switching periods k = 1..30.
  ASSERT_EQ(model.samples.size(), 51u);
  for (int j = 0; j <= 50; ++j) EXPECT_NEAR(model.samples[j], j / 50.0 * 0.01, 1e-15) << j;
  ASSERT_EQ(model.events.size(), 30u);
  for (int k = 1; k <= 30; ++k) {
    EXPECT_NEAR(model.events[k - 1].first, (k - 0.5) / 3000, 1e-15) << k;
    EXPECT_EQ(model.events[k - 1].second, -1);
  }
  // A constant 1 W over half the period, averaged over the whole one.
  EXPECT_NEAR(L.Conduction, 0.5, 1e-12);
  EXPECT_NEAR(L.SwitchOn, 30 * 1e-3 * 50, 1e-12);
  EXPECT_NEAR(L.SwitchOff, 30 * 2e-3 * 50, 1e-12);
  EXPECT_NEAR(L.Recovery, 30 * 3e-3 * 50, 1e-12);
}

TEST_F(Schemes, GridPeriodBordersAndSimpson) {
  struct Case {
    const char* name;
    double left, right;
    int32_t steps;
    size_t samples;
    double conduction;  // of v(t) = 1 + t / T
    size_t events;
  } cases[] = {
      // Simpson is exact for a straight line: the mean of 1 + t / T over [t1, t2],
      // times the share of the period.
      {"whole period", 0, 2 * kPi, 50, 51, 1.5, 60},
      {"first half", 0, kPi, 50, 51, 0.5 * 1.25, 30},
      {"second half", kPi, 2 * kPi, 50, 51, 0.5 * 1.75, 30},
      {"two intervals", 0, 2 * kPi, 2, 3, 1.5, 60},
      {"odd steps made even", 0, 2 * kPi, 3, 5, 1.5, 60},
      {"no steps", 0, 2 * kPi, 0, 3, 1.5, 60},
      {"empty interval", 1, 1, 50, 51, 0, 0},
  };
  for (const auto& k : cases) {
    model = RecordingModel{};
    model.conduction = [](double t) { return 1 + t / 0.02; };
    settings.IntegrationSteps = k.steps;
    TLossFraction lf = GridFraction();
    lf.IntegrationBorderL = k.left;
    lf.IntegrationBorderR = k.right;
    const TFractionLosses L = Run(lf);
    EXPECT_EQ(model.samples.size(), k.samples) << k.name;
    EXPECT_NEAR(L.Conduction, k.conduction, 1e-12) << k.name;
    EXPECT_EQ(model.events.size(), k.events) << k.name;
  }
  // N = 2 weighs the samples 1, 4, 1.
  model = RecordingModel{};
  model.conduction = [](double t) { return t < 0.005 ? 3.0 : t < 0.015 ? 5.0 : 11.0; };
  settings.IntegrationSteps = 2;
  TLossFraction lf = GridFraction();
  lf.IntegrationBorderR = 2 * kPi;
  EXPECT_NEAR(Run(lf).Conduction, (3 + 4 * 5 + 11) / 3.0 * 0.02 / 2 * 50, 1e-12);
}

TEST_F(Schemes, GridPeriodWithoutSwitchingOrConduction) {
  TLossFraction lf = GridFraction(0);
  lf.CalcConductionLosses = false;
  const TFractionLosses L = Run(lf);
  EXPECT_TRUE(model.samples.empty());
  EXPECT_TRUE(model.events.empty());
  EXPECT_EQ(L.Sum(), 0.0);
}

TEST_F(Schemes, SwitchingPeriod) {
  settings.IntegrationSteps = 4;
  model.conduction = [](double t) { return 1 + t * 1e4; };  // 1 .. 2 over a 10 kHz period
  TFractionLosses L = Run(DcFraction(3, 10000));
  ASSERT_EQ(model.samples.size(), 5u);
  for (int j = 0; j <= 4; ++j) EXPECT_NEAR(model.samples[j], j / 4.0 * 1e-4, 1e-18) << j;
  EXPECT_NEAR(L.Conduction, 1.5, 1e-12);  // trapezoid, exact for a line
  ASSERT_EQ(model.events.size(), 1u);
  EXPECT_EQ(model.events[0], std::make_pair(0.0, -1.0));
  EXPECT_NEAR(L.SwitchOn, 1e-3 * 1e4, 1e-12);
  EXPECT_NEAR(L.Recovery, 3e-3 * 1e4, 1e-12);

  // Borders are angles of the switching period.
  model = RecordingModel{};
  TLossFraction lf = DcFraction(3, 10000);
  lf.IntegrationBorderR = kPi;
  L = Run(lf);
  EXPECT_NEAR(model.samples.back(), 0.5e-4, 1e-18);
  EXPECT_NEAR(L.Conduction, 0.5, 1e-12);

  // Without a switching frequency: no events, the conduction loss averaged in
  // time normalised to the (missing) switching period.
  model = RecordingModel{};
  L = Run(DcFraction(3, 0));
  EXPECT_TRUE(model.events.empty());
  EXPECT_NEAR(L.Conduction, 1.0, 1e-12);
  EXPECT_EQ(L.SwitchOn + L.SwitchOff + L.Recovery, 0.0);
}

TEST_F(Schemes, OwnDcModulation) {
  // 20 kHz over a 50 Hz period: 400 switching periods, each with 11
  // conduction samples where the current flows and one event pair. The own
  // formula 0.5 on the stage's 0.6 gives an on-time of 0.3 periods.
  struct Case {
    const char* name;
    uint8_t type;
    double start, width;  // of the sampled interval, in switching periods
  } cases[] = {
      {"switch", 0, 0, 0.3},
      {"diode", 1, 0.3, 0.7},
      {"inductor", 2, 0, 1},
      {"dc link", 3, 0, 1},
  };
  const double fsw = 20000, T = 1 / fsw, ton = 0.3 * T;
  const double xs[11] = {0.0001, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.9999};
  for (const auto& k : cases) {
    model = RecordingModel{};
    model.conduction = [](double) { return 2.0; };
    TLossFraction lf = DcFraction(k.type, fsw);
    lf.DeviceCurrentUseOwnDCEquation = true;
    lf.DeviceCurrentOwnDCEquation = "0,5";
    const TFractionLosses L = Run(lf);
    ASSERT_EQ(model.events.size(), 400u) << k.name;
    ASSERT_EQ(model.samples.size(), 4400u) << k.name;
    for (int p : {0, 1, 217, 399}) {
      const double t0 = p * T;
      EXPECT_NEAR(model.events[p].first, t0, 1e-15) << k.name << p;
      EXPECT_NEAR(model.events[p].second, t0 + 0.9999 * ton, 1e-15) << k.name << p;
      for (int j = 0; j < 11; ++j)
        EXPECT_NEAR(model.samples[p * 11 + j], t0 + (k.start + k.width * xs[j]) * T, 1e-15) << k.name << p << j;
    }
    // A constant loss while the current flows, averaged over the period.
    EXPECT_NEAR(L.Conduction, 2.0 * k.width, 1e-9) << k.name;
    EXPECT_NEAR(L.SwitchOn, 400 * 1e-3 * 50, 1e-9) << k.name;
  }
}

TEST_F(Schemes, OwnDcModulationPeriodCount) {
  struct Case {
    double fsw;
    size_t periods;
  } cases[] = {{3025, 60}, {3075, 62}, {20, 0}, {0, 0}};  // 60.5 and 61.5 round to even
  for (const auto& k : cases) {
    model = RecordingModel{};
    TLossFraction lf = DcFraction(2, k.fsw);
    lf.DeviceCurrentUseOwnDCEquation = true;
    lf.DeviceCurrentOwnDCEquation = "1";
    const TFractionLosses L = Run(lf);
    EXPECT_EQ(model.events.size(), k.periods) << k.fsw;
    if (k.periods == 0) {
      EXPECT_EQ(L.Sum(), 0.0) << k.fsw;
    }
  }
  // Without the stage there is no on-time to work with.
  model = RecordingModel{};
  circuit.DCDCs.clear();
  TLossFraction lf = DcFraction(0, 20000);
  lf.DeviceCurrentUseOwnDCEquation = true;
  lf.DeviceCurrentOwnDCEquation = "1";
  EXPECT_EQ(Run(lf).Sum(), 0.0);
  EXPECT_TRUE(model.samples.empty());
}
