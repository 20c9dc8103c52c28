/*
 * Checks the search for parallel chip counts by running it on a small inverter preset and then
 * recomputing the junction temperatures separately. The fixture fills the global engine with a
 * preset, a switch and a diode, and installs a headless host that records progress and can
 * simulate a cancel. Tests change temperature limits or settings, run the optimiser and read the
 * counts back from the preset. A second sweep over voltage and power then shows that the count
 * found cools the device and a smaller one does not. Reports, host state and the reporting flag
 * are checked on normal, cancelled and failing runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "efficiency_fixtures.h"
#include "engine/chipoptimization.h"
#include "engine/efficiency.h"
#include "engine/headless_host.h"
#include "engine/losses.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/calcerror.h"

using namespace efficiency_fixtures;

namespace {

class ChipOptimisation : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    SetHost(&host);
    Engine().CircuitData.push_back(Inverter());
    AddSwitchAndDiode();
    // Two voltage steps correspond to the two end voltages hard-coded in HottestOverSweep. With
    // another number the check would sweep other points than the optimiser.
    settings.UinSteps = 2;
    settings.PacSteps = 10;
  }
  // The host is a member of the fixture, so the global pointer to it has to be cleared before the
  // fixture is destroyed.
  void TearDown() override {
    SetHost(nullptr);
    Engine().Reset();
  }
  // Matches the type as well as the identifier, because one test gives a resistor the diode's
  // name. A missing device throws, since there is no element to refer to.
  static TDevice& Find(uint8_t type, const char* identifier) {
    for (TDevice& d : Engine().Devices)
      if (d.DeviceType == type && d.Identifier == identifier) return d;
    throw std::logic_error(identifier);
  }
  TDevice& S1() { return Find(DeviceIGBT, "S1"); }
  TDevice& D1() { return Find(DeviceDiode, "D1"); }
  TDeviceSetup SetupOf(int preset, const TDevice& d) {
    return LookupDeviceSetup(Engine().CircuitData[preset], d);
  }
  double Chips(const TDevice& d, int preset = 0) { return SetupOf(preset, d).UsedChipsInParallel; }

  // The highest junction temperature of the device over the sweep of `settings`
  // with the given parallel counts of S1 and D1.
  double HottestOverSweep(const TDevice& dev, double s1, double d1) {
    Engine().ReportingDisabled = true;
    // Works on a copy, so trial counts and operating points leave the stored preset alone. The
    // devices are not copied: dev must refer to the engine's own element, because the loop reads
    // the temperature from it after each loss calculation.
    TCircuitData W = Engine().CircuitData[0];
    SetDeviceSetup(W, S1(), std::nullopt, s1, std::nullopt);
    SetDeviceSetup(W, D1(), std::nullopt, d1, std::nullopt);
    // Kept apart because the loop overwrites Pacmax with each power step; stepping from the
    // overwritten value would shrink the range every time.
    const double pacmax = W.DCAC.Pacmax;
    double hottest = -1e9;
    for (double uin : {W.DCAC.Uinmin, W.DCAC.Uinmax})
      for (int r = 1; r <= settings.PacSteps; ++r) {
        W.DCAC.cosphi = settings.CosphiMax;
        W.DCAC.Uin = uin;
        W.DCAC.Pacmax = GetPacStepAt(settings.PacSpacing, r, settings.PacSteps, pacmax);
        CalcSystemLosses(W);
        hottest = std::max(hottest, dev.CalculatedJunctionTemperature);
      }
    Engine().ReportingDisabled = false;
    return hottest;
  }

  HeadlessHost host;
  TChipOptimisationSettings settings;
};

TEST_F(ChipOptimisation, SmallestWholeCountsThatCool) {
  // A limit of 97 needs at least two chips of both devices, which keeps s - 1 and d - 1 at one or
  // more in the checks below.
  S1().MaxJunctionTemperature = 97;
  D1().MaxJunctionTemperature = 97;
  TDevice r = fixtures::Resistor();
  // The parallel count is the fraction 2.5, so rounding would show as well as a real change.
  Engine().CircuitData[0].DeviceSetups.push_back({r.ID, 2, 2.5, 60});
  Engine().Devices.push_back(r);
  TDevice unused = fixtures::Igbt();
  unused.Identifier = "S9";
  unused.MaxJunctionTemperature = 50;
  Engine().CircuitData[0].DeviceSetups.push_back({unused.ID, 1, 0, 125});
  Engine().Devices.push_back(unused);
  const TCircuitData before = Engine().CircuitData[0];

  ASSERT_TRUE(OptimizeChipUtilisation(settings));
  EXPECT_TRUE(Engine().Reports.empty());
  const double s = Chips(S1()), d = Chips(D1());
  EXPECT_GE(s, 2);
  EXPECT_GE(d, 2);
  EXPECT_EQ(s, std::floor(s));
  EXPECT_LT(HottestOverSweep(S1(), s, d), 97);
  // One chip fewer, with the other device unchanged, has to reach the limit somewhere in the
  // sweep. This proves that the count is the smallest one and not just sufficient.
  EXPECT_GE(HottestOverSweep(S1(), s - 1, d), 97);
  EXPECT_LT(HottestOverSweep(D1(), s, d), 97);
  EXPECT_GE(HottestOverSweep(D1(), s, d - 1), 97);

  // The resistor and the device without chips keep their counts, the
  // operating point of the preset is as before.
  EXPECT_EQ(SetupOf(0, Engine().Devices[2]), before.DeviceSetups[2]);
  EXPECT_EQ(SetupOf(0, Engine().Devices[3]).UsedChipsInParallel, 0.0);
  const TCircuitData& after = Engine().CircuitData[0];
  EXPECT_EQ(after.DCAC.cosphi, before.DCAC.cosphi);
  EXPECT_EQ(after.DCAC.Uin, before.DCAC.Uin);
  EXPECT_EQ(after.DCAC.Pacmax, before.DCAC.Pacmax);
  EXPECT_EQ(after.DCAC.Pac, 10000);  // derived again
  EXPECT_FALSE(Engine().ReportingDisabled);
  EXPECT_FALSE(host.calcProgressOpen);
  EXPECT_EQ(host.lastBar2, 100);
}

TEST_F(ChipOptimisation, FinePassEndsOneStepAboveTheFirstCoolCount) {
  S1().MaxJunctionTemperature = 97;
  D1().MaxJunctionTemperature = 98;
  settings.AllowChipFractions = true;
  settings.FineStep = 0.1;
  ASSERT_TRUE(OptimizeChipUtilisation(settings));
  EXPECT_TRUE(Engine().Reports.empty());
  for (size_t k : {0, 1}) {
    SCOPED_TRACE(k);
    const TDevice& dev = Engine().Devices[k];
    const double c = Chips(dev);
    // 0.001 + n steps + one more step
    const double n = (c - 0.001) / 0.1 - 1;
    EXPECT_NEAR(n, std::nearbyint(n), 1e-9);
    const double cool = c - 0.1, hot = c - 0.2;
    // The device under test gets the trial count and the other one its final count, so a single
    // count varies in each comparison.
    const double s = k == 0 ? cool : Chips(S1()), d = k == 1 ? cool : Chips(D1());
    EXPECT_LT(HottestOverSweep(dev, s, d), dev.MaxJunctionTemperature);
    EXPECT_GE(HottestOverSweep(dev, k == 0 ? hot : s, k == 1 ? hot : d), dev.MaxJunctionTemperature);
  }
}

// No count brings the diode under its limit, so the search has to stop at the iteration limit,
// report it and still return true.
TEST_F(ChipOptimisation, DeviceThatCannotBeCooled) {
  D1().MaxJunctionTemperature = 90;  // below the heatsink
  settings.MaxIterations = 10;
  settings.PacSteps = 10;
  ASSERT_TRUE(OptimizeChipUtilisation(settings));
  ASSERT_FALSE(Engine().Reports.empty());
  for (const TReport& r : Engine().Reports) {
    EXPECT_EQ(r.Device, "D1 (Maker Part)");
    EXPECT_EQ(r.LossFraction, "<OptimizeChipUtilisation.Std>");
    EXPECT_EQ(r.CircuitDataDescription, "Inverter");
    EXPECT_EQ(r.cosphi, "1,00");
    EXPECT_EQ(r.Messagetext, "Chipoptimierung fehlgeschlagen: Iterationsschritte übersteigt Maximum von 10 Schritten");
    EXPECT_EQ(r.MessageType, ReportCritical);
    EXPECT_EQ(r.t, -1.0);
  }
  // The first report belongs to the first sweep point: 1000 W is the first of ten steps up to
  // 10000 W.
  EXPECT_EQ(Engine().Reports[0].Uin, "400V");
  EXPECT_EQ(Engine().Reports[0].Pac, "1000W");
  EXPECT_EQ(Chips(S1()), 1);  // cool with one chip: no report for it
  // Ten raises from one chip would end at 11; the diode has to go beyond that although it never
  // gets cool.
  EXPECT_GT(Chips(D1()), 11);
  EXPECT_FALSE(Engine().ReportingDisabled);

  // The fine pass names the limit it uses, larger than the configured one for a small step.
  Engine().Reports.clear();
  settings.AllowChipFractions = true;
  settings.FineStep = 0.05;
  // Steps of 0.05 need 20 raises to cover one whole chip, so the configured 10 would be too few;
  // the expected limit lies just above 20.
  ASSERT_EQ(FineIterationLimit(settings), 21);
  ASSERT_TRUE(OptimizeChipUtilisation(settings));
  // The loop skips reports of the other pass, so without this flag the test would succeed with no
  // fine report at all.
  bool fine = false;
  for (const TReport& r : Engine().Reports)
    if (r.LossFraction == "<OptimizeChipUtilisation.Fine>") {
      fine = true;
      EXPECT_EQ(r.Messagetext,
                "Chipoptimierung fehlgeschlagen: Iterationsschritte übersteigt Maximum von 21 Schritten");
    }
  EXPECT_TRUE(fine);
}

TEST_F(ChipOptimisation, CountJustReachedAtTheLimitIsNoFailure) {
  // Raised to the limit and one more: cool with the count reached, so no report.
  S1().MaxJunctionTemperature = 97;
  settings.MaxIterations = 1;  // S1 needs two raises from one chip to three
  ASSERT_TRUE(OptimizeChipUtilisation(settings));
  // The limit of 1 allows the raise from one to two, and the extra raise gives three, which is
  // cool.
  EXPECT_EQ(Chips(S1()), 3);
  EXPECT_TRUE(Engine().Reports.empty());
}

TEST_F(ChipOptimisation, LinkGivesTheLargerParallelCountOnly) {
  struct Case {
    const char* name;
    int32_t maxS1, maxD1;
  } cases[] = {{"switch has more", 97, 98}, {"diode has more", 99, 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest calls SetUp once per test, so each case calls it again to drop the devices and
    // counts of the one before. It does not touch the link setting, which the loop therefore
    // clears at its end.
    SetUp();
    S1().MaxJunctionTemperature = c.maxS1;
    D1().MaxJunctionTemperature = c.maxD1;
    SetDeviceSetup(Engine().CircuitData[0], D1(), 2, std::nullopt, 110);
    // A resistor named like the diode takes no part, though listed first.
    TDevice r = fixtures::Resistor();
    r.Identifier = "D1";
    Engine().CircuitData[0].DeviceSetups.push_back({r.ID, 1, 9, 60});
    Engine().Devices.push_front(r);

    TChipOptimisationSettings unlinked = settings;
    ASSERT_TRUE(OptimizeChipUtilisation(unlinked));
    const double s = Chips(S1()), d = Chips(D1());
    // Equal counts could not show which of the two the link picks.
    ASSERT_NE(s, d);
    // Back to one chip, so that the larger count checked below must come from the linked run.
    SetDeviceSetup(Engine().CircuitData[0], S1(), std::nullopt, 1, std::nullopt);
    SetDeviceSetup(Engine().CircuitData[0], D1(), std::nullopt, 1, std::nullopt);

    settings.LinkSwitchesAndDiodes = true;
    ASSERT_TRUE(OptimizeChipUtilisation(settings));
    EXPECT_EQ(Chips(S1()), std::max(s, d));
    EXPECT_EQ(Chips(D1()), std::max(s, d));
    // Serial count and junction temperature differ between the two setups, so copying a whole
    // setup instead of the parallel count would fail here.
    EXPECT_EQ(SetupOf(0, S1()).UsedChipsInSerial, 1);
    EXPECT_EQ(SetupOf(0, S1()).JunctionTemperature, 125);
    EXPECT_EQ(SetupOf(0, D1()).UsedChipsInSerial, 2);
    EXPECT_EQ(SetupOf(0, D1()).JunctionTemperature, 110);
    EXPECT_EQ(Chips(Find(DeviceResistor, "D1")), 9);
    settings.LinkSwitchesAndDiodes = false;
  }
}

TEST_F(ChipOptimisation, CancelInTheSecondOfThreePresets) {
  S1().MaxJunctionTemperature = 97;
  for (const char* name : {"B", "C"}) {
    TCircuitData c = Engine().CircuitData[0];
    c.Description = name;
    c.ID = Guid::New();
    Engine().CircuitData.push_back(c);
  }
  // Two progress updates per preset (one per input voltage): cancel after three.
  host.cancelAfter = [](int updates) { return updates >= 3; };
  EXPECT_FALSE(OptimizeChipUtilisation(settings));
  // The third update falls in the second preset. The first one is finished and keeps its result,
  // while the interrupted preset and the one after it still have one chip.
  EXPECT_EQ(Chips(S1(), 0), 3);
  EXPECT_EQ(Chips(S1(), 1), 1);
  EXPECT_EQ(Chips(S1(), 2), 1);
  EXPECT_FALSE(host.calcProgressOpen);
  EXPECT_FALSE(Engine().ReportingDisabled);
  EXPECT_EQ(host.taskbarResets, 1);
  host.cancelAfter = nullptr;
  EXPECT_FALSE(host.CalcProgressCancelPressed());  // the flag was reset

  // One preset selected: only that one changes.
  settings.PresetIndex = 2;
  ASSERT_TRUE(OptimizeChipUtilisation(settings));
  EXPECT_EQ(Chips(S1(), 1), 1);
  EXPECT_EQ(Chips(S1(), 2), 3);
}

TEST_F(ChipOptimisation, ErrorRestoresReportingAndProgress) {
  // The sweep includes 400 V, where this divisor becomes zero, so the loss calculation fails in
  // the middle of the run.
  Engine().Devices[0].LossFractions[0].SwitchingFrequency = "3000/(Uin-400)";
  Engine().ReportingDisabled = false;
  EXPECT_THROW(OptimizeChipUtilisation(settings), CalcError);
  EXPECT_FALSE(Engine().ReportingDisabled);
  EXPECT_FALSE(host.calcProgressOpen);
  EXPECT_EQ(host.taskbarResets, 1);
}

}  // namespace
