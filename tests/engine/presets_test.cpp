/*
 * Checks how circuit presets are created, copied and deleted, and how the device setups inside a
 * preset are looked up, added and changed. Presets live in the list of the global engine state, so
 * the fixture resets that state before a test and the tests then read the list directly. A host
 * object without a screen stands in for the user interface and reports what the preset box shows.
 * The setup tests need no list: they work on a local circuit and find entries by device ID.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/headless_host.h"
#include "engine/presets.h"
#include "engine/state.h"

namespace {

class Presets : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    SetHost(&host);
  }
  // The host is a member of the fixture and dies with it, so the global pointer is cleared first
  // and cannot outlive the object.
  void TearDown() override { SetHost(nullptr); }
  // Only the ID is filled in, because setups are matched by it; a new Guid per call keeps two
  // devices apart.
  static TDevice Device() {
    TDevice d;
    d.ID = Guid::New();
    return d;
  }
  HeadlessHost host;
};

TEST_F(Presets, NewPresetDefaultsAndBox) {
  AddCircuitPreset();
  AddCircuitPreset();
  auto& list = Engine().CircuitData;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(host.PresetBoxCount(), 2);
  EXPECT_EQ(host.PresetBoxItemIndex(), 1);
  EXPECT_EQ(host.PresetBoxItem(1), "Neues Schaltungspreset");
  EXPECT_NE(list[0].ID, list[1].ID);

  const TCircuitData& c = list[1];
  EXPECT_EQ(c.Description, "Neues Schaltungspreset");
  // Stops the test here if the stage is absent, since the reference below would otherwise index an
  // empty list.
  ASSERT_EQ(c.DCDCs.size(), 1u);
  const TDCDC& s = c.DCDCs[0];
  EXPECT_EQ(s.Description, "Neu");
  EXPECT_EQ(s.DCDCType, "Boost");
  EXPECT_EQ(s.Pdc, "Pac");
  EXPECT_EQ(s.Uin, "Uin");
  EXPECT_EQ(s.Uout, "800");
  EXPECT_EQ(s.fsw_dc, "3000");
  EXPECT_FALSE(s.ID.IsNull());
  EXPECT_NE(s.ID, list[0].DCDCs[0].ID);
  // the generated inductor formulas replace the defaults
  EXPECT_EQ(c.DCAC.Lac, "Uin_max/(1*8*fsw_ac*(rac/100)*sqrt(2)*Iac_rms)");
  EXPECT_EQ(s.Ldc, "Uout1/(4*fsw_dc1*0.4*Pdc1/Uin_min)");
  EXPECT_EQ(c.DCAC.Pacmax, 10000);
  EXPECT_EQ(c.DCAC.Umppmax, 850);
  EXPECT_EQ(c.General.NrOfVoltageLevels, 2);
  EXPECT_EQ(c.General.NrOfPhases, 3);
  EXPECT_EQ(c.General.LevelVoltages, (std::vector<std::string>{"", "Uout1"}));
  EXPECT_EQ(c.General.VariablesNames[0], "Variable 1");
  EXPECT_EQ(c.General.VariablesNames[7], "Variable 8");
  EXPECT_TRUE(c.General.AutoCalcACInductor);
  EXPECT_TRUE(c.General.AutoCalcDCInductors);
  EXPECT_TRUE(c.DeviceSetups.empty());
  // derived once, settled: the level voltage (800 V) is the modulation's reference
  EXPECT_NEAR(c.DCAC.Mac, 0.7183434147802886, 1e-12);
  EXPECT_NEAR(c.DCAC.Lac_v, 0.01016465997955662, 1e-15);
  // In the formula 4 * 3000 * 0.4 is 4800, so the denominator 120000 corresponds to Pdc1/Uin_min =
  // 25, giving about 6.67 mH.
  EXPECT_NEAR(s.Ldc_v, 800.0 / 120000, 1e-15);
  EXPECT_EQ(s.Ddc, 0.5);
  EXPECT_EQ(c.DCAC.Ugrid, 398);
}

TEST_F(Presets, CopyKeepsOrRenewsStageIds) {
  AddCircuitPreset();
  TCircuitData& src = Engine().CircuitData[0];
  // Set on the source so that a false in the copy shows the flag was left out, not merely equal.
  src.DCDCs[0].DiscontinuousCurrentModeEnabled = true;
  TDevice d = Device();
  // Called for its side effect: it stores a setup, so the later comparison of DeviceSetups is not
  // between two empty lists.
  GetDeviceSetup(src, d);

  TCircuitData fresh;
  CopyCircuitData(src, fresh, false);
  EXPECT_EQ(fresh.ID, src.ID);
  EXPECT_EQ(fresh.Description, src.Description);
  EXPECT_NE(fresh.DCDCs[0].ID, src.DCDCs[0].ID);
  EXPECT_EQ(fresh.DCDCs[0].Ldc, src.DCDCs[0].Ldc);
  EXPECT_EQ(fresh.DCDCs[0].Ddc, src.DCDCs[0].Ddc);
  EXPECT_FALSE(fresh.DCDCs[0].DiscontinuousCurrentModeEnabled);  // derived: not copied
  EXPECT_EQ(fresh.DCAC.Pac, 0);                                  // derived: not copied
  EXPECT_EQ(fresh.DCAC.Mac, src.DCAC.Mac);
  EXPECT_EQ(fresh.General, src.General);
  EXPECT_EQ(fresh.DeviceSetups, src.DeviceSetups);

  // A target with its own content: the two surplus stages must go, while its derived values, such
  // as the 123, must survive the copy.
  TCircuitData reused;
  reused.DCAC.Pac = 123;
  reused.DCDCs.resize(3);
  reused.DCDCs[0].DiscontinuousCurrentModeEnabled = true;
  CopyCircuitData(src, reused, true);
  EXPECT_EQ(reused.DCDCs.size(), 1u);
  EXPECT_EQ(reused.DCDCs[0].ID, src.DCDCs[0].ID);
  EXPECT_EQ(reused.DCAC.Pac, 123);
  EXPECT_TRUE(reused.DCDCs[0].DiscontinuousCurrentModeEnabled);
}

TEST_F(Presets, DeleteMovesLaterEntriesAndRefusesBadIndex) {
  for (int i = 0; i < 3; ++i) AddCircuitPreset();
  auto& list = Engine().CircuitData;
  // Copied by value, because deleting shifts entries and a reference into the list would then show
  // a different preset.
  const Guid id1 = list[1].ID, id2 = list[2].ID, stage1 = list[1].DCDCs[0].ID;
  list[1].Description = "B";
  const TCircuitData* slot0 = &list[0];

  // Just below the range, exactly the size, and far beyond it; a refused call must leave all three
  // entries in place.
  for (int bad : {-1, 3, 100}) EXPECT_FALSE(DeleteCircuitPreset(bad)) << bad;
  EXPECT_EQ(list.size(), 3u);

  EXPECT_TRUE(DeleteCircuitPreset(0));
  ASSERT_EQ(list.size(), 2u);
  // The slot keeps its address and takes over the content of the next entry, so code holding a
  // pointer to it now sees another preset.
  EXPECT_EQ(&list[0], slot0);
  EXPECT_EQ(list[0].ID, id1);
  EXPECT_EQ(list[0].Description, "B");
  EXPECT_EQ(list[0].DCDCs[0].ID, stage1);
  EXPECT_EQ(list[1].ID, id2);

  EXPECT_TRUE(DeleteCircuitPreset(1));  // the last one: only shrinks
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].ID, id1);
  EXPECT_TRUE(DeleteCircuitPreset(0));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(DeleteCircuitPreset(0));
}

TEST_F(Presets, GetAppendsOnceLookupNever) {
  TCircuitData c;
  const TDevice a = Device(), b = Device();
  const TDeviceSetup def{a.ID, 1, 1.0, 140};
  // Lookup answers with the defaults for an unknown device but stores nothing, unlike
  // GetDeviceSetup, which appends them once.
  EXPECT_EQ(LookupDeviceSetup(c, a), def);
  EXPECT_TRUE(c.DeviceSetups.empty());
  EXPECT_EQ(GetDeviceSetup(c, a), def);
  EXPECT_EQ(GetDeviceSetup(c, a), def);
  EXPECT_EQ(c.DeviceSetups.size(), 1u);
  GetDeviceSetup(c, b);
  ASSERT_EQ(c.DeviceSetups.size(), 2u);
  EXPECT_EQ(c.DeviceSetups[1].DeviceID, b.ID);
  // Differs from the default 140, so both functions can only return it by reading the stored
  // entry.
  c.DeviceSetups[0].JunctionTemperature = 99;
  EXPECT_EQ(LookupDeviceSetup(c, a).JunctionTemperature, 99);
  EXPECT_EQ(GetDeviceSetup(c, a).JunctionTemperature, 99);
}

TEST_F(Presets, SetWritesGivenValuesRoundedAndClamped) {
  using O = std::optional<double>;
  // Absent is not the same as zero: absent leaves the value alone, zero is written.
  const O none;
  struct Case {
    O serial, parallel, temperature;
    // The count is limited before it is narrowed: 70000 becomes 65535, where a 16-bit wrap would
    // give 4464.
    uint16_t wantSerial;
    double wantParallel;
    int32_t wantTemperature;
  } cases[] = {
      {none, none, none, 1, 1.0, 140},  // a new setup gets the defaults, stays in use
      {2.5, none, none, 2, 1.0, 140},   // halves to even
      {3.5, 2.5, none, 4, 2.5, 140},    // parallel keeps fractions
      {none, none, -40, 1, 1.0, -40},   // cold junctions can be set
      {none, none, -1, 1, 1.0, -1},
      {none, none, 24.5, 1, 1.0, 24},
      {0, 0, none, 0, 0.0, 140},        // zero takes the device out
      {-3, -1, none, 0, 0.0, 140},      // clamped to the ranges
      {70000, none, 3e9, 65535, 1.0, INT32_MAX},
  };
  for (const auto& k : cases) {
    // A fresh circuit per case, so absent values fall back to the defaults and not to the previous
    // case's result.
    TCircuitData c;
    const TDevice d = Device();
    SetDeviceSetup(c, d, k.serial, k.parallel, k.temperature);
    ASSERT_EQ(c.DeviceSetups.size(), 1u);
    const TDeviceSetup& s = c.DeviceSetups[0];
    EXPECT_EQ(s.DeviceID, d.ID);
    EXPECT_EQ(s.UsedChipsInSerial, k.wantSerial);
    EXPECT_EQ(s.UsedChipsInParallel, k.wantParallel);
    EXPECT_EQ(s.JunctionTemperature, k.wantTemperature);
  }
  // An existing setup: absent values stay.
  TCircuitData c;
  const TDevice d = Device();
  SetDeviceSetup(c, d, 3, 1.5, 125);
  // The entry goes from 3, 1.5, 125 to 3, 1.5, 100 here, and to 3, 0.75, 100 with the next call,
  // without a second entry for the device.
  SetDeviceSetup(c, d, none, none, 100);
  SetDeviceSetup(c, d, none, 0.75, none);
  ASSERT_EQ(c.DeviceSetups.size(), 1u);
  EXPECT_EQ(c.DeviceSetups[0], (TDeviceSetup{d.ID, 3, 0.75, 100}));
}

}  // namespace
