/*
 * Checks how devices are deleted, found, copied and sorted, and how parallel chips are counted.
 * Small builders fill devices with values that are easy to recognise, and the fixture loads three
 * of them, IDs 1 to 3, into the shared engine state before each of its tests. Several tests copy
 * the state before the call, edit that copy into the expected result and compare whole devices, so
 * a field that changes unexpectedly shows up too. The chip counting at the end loads nothing into
 * the engine and therefore stands outside the fixture.
 */
#include "engine/devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/state.h"

namespace {

// The number goes into Data1 and the rest stays zero, so equal numbers give equal IDs and SetupIds
// can read the number back.
Guid Id(uint32_t n) {
  Guid g{};
  g.Data1 = n;
  return g;
}

// Alpha works as a tag: after a copy or a sort it tells which coefficient set ended up where.
TCoefficients Coef(double alpha) {
  TCoefficients c;
  c.Alpha = alpha;
  return c;
}

// Fractions differ in ID and Description only; the other fields are the same for each call.
TLossFraction Fraction(uint32_t id, const char* name) {
  TLossFraction f;
  f.ID = Id(id);
  f.Description = name;
  f.SwitchingVoltage = "Uin";
  f.ScaleSwitchingOnLosses = 1.5;
  return f;
}

// A device with data in every family and every field set.
TDevice Full(uint32_t id, const std::string& name) {
  // The texts are built from the name ("A" gives "Maker A" and "SA"), while the numbers are the
  // same for each device. A test that needs two devices to differ elsewhere has to change one of
  // them itself.
  TDevice d;
  d.ID = Id(id);
  d.DeviceType = DeviceIGBT;
  d.Name = name;
  d.Manufacturer = "Maker " + name;
  d.Identifier = "S" + name;
  d.Current = 100;
  d.Voltage = 1200;
  d.NumberOfParallelChipsPerModule = 2;
  d.Chiparea = 30;
  d.Rth1 = 0.1;
  d.Rth2 = 0.05;
  d.Rth3 = 0.01;
  d.Zth_r = {0.02, 0.08};
  d.Zth_tau = {1e-3, 1e-1};
  d.OnResistance = 0.01;
  d.CommentOnLossesData = "from datasheet " + name;
  d.ConductionLossTrendlineMethod = 1;
  d.ConductionLosses.resize(1);
  d.ConductionLosses[0].Temperature = 125;
  d.ConductionLosses[0].Currents = {0, 100};
  d.ConductionLosses[0].VoltageDrops = {0.7, 1.9};
  d.ConductionLosses[0].Coefficients = Coef(1);
  d.SwitchingOnLosses.resize(1);
  d.SwitchingOnLosses[0].Temperature = 125;
  d.SwitchingOnLosses[0].Voltages = {600};
  // The outer index of Currents, Eon and Coefficients is the index into Voltages: one voltage, so
  // one row in each.
  d.SwitchingOnLosses[0].Currents = {{10, 100}};
  d.SwitchingOnLosses[0].Eon = {{1e-3, 1e-2}};
  d.SwitchingOnLosses[0].Coefficients = {Coef(2)};
  // The remaining curve families get one default record each, so that they are not empty when a
  // copy is compared.
  d.SwitchingOnRgLosses.resize(1);
  d.SwitchingOffLosses.resize(1);
  d.SwitchingOffRgLosses.resize(1);
  d.SwitchingRecLosses.resize(1);
  d.SwitchingRecRgLosses.resize(1);
  d.SwitchingReverseRecoveryCharges.resize(1);
  d.ResistorLosses.Length = 3;
  // The device ID is part of the fraction IDs: device 1 gets 11 and 12, device 2 gets 21 and 22.
  // This shows from which device a copied fraction came.
  d.LossFractions = {Fraction(id * 10 + 1, "on"), Fraction(id * 10 + 2, "off")};
  d.GateOnResistor = 2.2;
  d.GateOffResistor = 3.3;
  d.GateRecResistor = 4.4;
  d.dIfdt = 2e9;
  d.lossmultiplicator = 6;
  d.MaxJunctionTemperature = 175;
  d.X = 10;
  d.Y = 20;
  d.Xoldpos = 1;
  d.Yoldpos = 2;
  d.Selected = true;
  d.ConductionLossValue = 11;
  d.SwitchOnLossValue = 12;
  d.SwitchOffLossValue = 13;
  d.SwitchRecLossValue = 14;
  d.CalculatedJunctionTemperature = 99;
  return d;
}

// The serial count makes a setup recognisable beyond its device ID after it has been moved.
TDeviceSetup SetupOf(uint32_t id, uint16_t serial) {
  TDeviceSetup s;
  s.DeviceID = Id(id);
  s.UsedChipsInSerial = serial;
  return s;
}

// Gives the names in storage order, so a comparison checks the order as well as the content.
std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (const TDevice& d : Engine().Devices) out.push_back(d.Name);
  return out;
}

std::vector<uint32_t> SetupIds(const TCircuitData& c) {
  std::vector<uint32_t> out;
  for (const TDeviceSetup& s : c.DeviceSetups) out.push_back(s.DeviceID.Data1);
  return out;
}

// Engine() outlives a single test, so the state is reset before the devices are loaded and once
// more at the end; neither presets nor devices are meant to carry over.
class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    Engine().Devices = {Full(1, "A"), Full(2, "B"), Full(3, "C")};
  }
  void TearDown() override { Engine().Reset(); }
};

// ---------------------------------------------------------------- delete

TEST_F(Devices, DeleteMovesTheLastDeviceIntoTheGap) {
  // Deleting index 0 from A, B, C puts C into slot 0 and leaves C, B. Deleting the last index only
  // shortens the list. Code that holds indices must therefore expect the last device to change its
  // index.
  const struct {
    int index;
    std::vector<std::string> left;
  } cases[] = {{0, {"C", "B"}}, {1, {"A", "C"}}, {2, {"A", "B"}}};
  for (const auto& c : cases) {
    // The previous case left two devices, so the list is loaded again. The address below is taken
    // after this assignment, because assigning to a vector may move its storage.
    Engine().Devices = {Full(1, "A"), Full(2, "B"), Full(3, "C")};
    const TDevice* first = &Engine().Devices[0];
    // Kept by value, because the last element no longer exists after the deletion.
    const TDevice expected = Engine().Devices.back();
    DeleteDevice(&Engine().Devices[c.index]);
    EXPECT_EQ(Names(), c.left) << c.index;
    // With index 2 the list ends at index 1, so there is no element in the gap to compare.
    if (c.index != 2) {
      EXPECT_EQ(Engine().Devices[c.index], expected) << "whole device, ID included";
    }
    EXPECT_EQ(&Engine().Devices[0], first) << "the storage does not move";
  }
}

TEST_F(Devices, DeleteRemovesTheSetupFromEveryPreset) {
  Engine().CircuitData.resize(3);
  // The serial count equals the device number. In this preset the setup of device 1 is first, so
  // the setup of device 3 takes its place and the order becomes 3, 2.
  Engine().CircuitData[0].DeviceSetups = {SetupOf(1, 1), SetupOf(2, 2), SetupOf(3, 3)};
  Engine().CircuitData[1].DeviceSetups = {SetupOf(2, 2), SetupOf(3, 3)};
  Engine().CircuitData[2].DeviceSetups = {SetupOf(3, 3), SetupOf(1, 1)};
  DeleteDevice(&Engine().Devices[0]);
  EXPECT_EQ(SetupIds(Engine().CircuitData[0]), (std::vector<uint32_t>{3, 2}));
  // The count 3 proves that the whole setup was moved and not just its device ID.
  EXPECT_EQ(Engine().CircuitData[0].DeviceSetups[0].UsedChipsInSerial, 3);
  // A preset without a setup for the deleted device keeps its setups and their order.
  EXPECT_EQ(SetupIds(Engine().CircuitData[1]), (std::vector<uint32_t>{2, 3}));
  // Here the removed setup was the last one, so nothing has to move.
  EXPECT_EQ(SetupIds(Engine().CircuitData[2]), (std::vector<uint32_t>{3}));
}

TEST_F(Devices, DeleteOfAForeignDeviceChangesNothing) {
  // It has the same ID as the stored device A. That it is still ignored shows that a device must
  // be an element of the list to be deleted; a matching ID is not enough.
  TDevice outside = Full(1, "A");
  Engine().CircuitData.resize(1);
  Engine().CircuitData[0].DeviceSetups = {SetupOf(1, 1)};
  DeleteDevice(&outside);
  // A null pointer is accepted and has no effect.
  DeleteDevice(nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Engine().CircuitData[0].DeviceSetups.size(), 1u);
}

TEST_F(Devices, DeleteOfTheOnlyDevice) {
  // Keeps A alone, so the deleted device is first and last at once and there is no other device to
  // fill the gap.
  Engine().Devices.resize(1);
  DeleteDevice(&Engine().Devices[0]);
  EXPECT_TRUE(Engine().Devices.empty());
}

// ---------------------------------------------------------------- find

TEST_F(Devices, FindDeviceIndex) {
  // The second device with ID 2 sits at index 3 and is not reached, as the lowest index wins.
  Engine().Devices.push_back(Full(2, "B2"));
  EXPECT_EQ(FindDeviceIndex(Id(1)), 0);
  EXPECT_EQ(FindDeviceIndex(Id(2)), 1);  // the first of two with this ID
  EXPECT_EQ(FindDeviceIndex(Id(3)), 2);
  // An unknown ID gives -1, and so does an empty list below. Callers must check for it before they
  // use the result as an index.
  EXPECT_EQ(FindDeviceIndex(Id(99)), -1);
  Engine().Devices.clear();
  EXPECT_EQ(FindDeviceIndex(Id(1)), -1);
}

// ---------------------------------------------------------------- copies

TEST_F(Devices, CopyDeviceKeepsOrTakesTheID) {
  const TDevice src = Full(1, "A");
  for (bool copyId : {false, true}) {
    TDevice dst = Full(2, "B");
    CopyDevice(src, dst, copyId);
    TDevice expect = src;
    // Without copyId the target stays device 2 and takes over everything else from A.
    if (!copyId) expect.ID = Id(2);
    EXPECT_EQ(dst, expect) << copyId;
    // Stops the test here if the list is too short, since the next check reads element 0.
    ASSERT_EQ(dst.LossFractions.size(), 2u);
    EXPECT_EQ(dst.LossFractions[0].ID, Id(11));  // the fractions keep the source's IDs
  }
}

TEST_F(Devices, CopiesOntoThemselvesChangeNothing) {
  TDevice d = Full(1, "A");
  const TDevice before = d;
  // Source and destination are the same object. A copy that cleared or resized the destination
  // before reading the source would lose its data here.
  CopyDevice(d, d, false);
  CopyDevice(d, d, true);
  CopyDeviceLossData(d, d);
  CopyLossFraction(d.LossFractions[0], d.LossFractions[0], false);
  // The argument order changes here: whole devices and fractions are copied as (source,
  // destination), the curve records as (destination, source, destination index, source index).
  CopyConductionLosses(d, d, 0, 0);
  CopySwitchingOnLosses(d, d, 0, 0);
  CopySwitchingOnLossesRow(d, d, 0, 0, 0, 0);
  EXPECT_EQ(d, before);
}

TEST_F(Devices, CopyDeviceLossDataTakesTheDatasheetPartOnly) {
  const TDevice src = Full(1, "A");
  TDevice dst = Full(2, "B");
  // The destination gets more conduction records (3 against 1) and fewer Zth entries (1 against 2)
  // than the source, so the copy has to shrink one list and grow the others.
  dst.ConductionLosses.resize(3);
  dst.Zth_r = {9};
  dst.Zth_tau = {9};
  const TDevice before = dst;
  CopyDeviceLossData(src, dst);

  // The expectation starts from the old destination and takes over one field after another.
  // Whoever adds a field to the set that CopyDeviceLossData copies must add it here too, otherwise
  // the comparison fails as soon as the two devices differ in it.
  TDevice expect = before;  // the application part stays
  expect.CommentOnLossesData = src.CommentOnLossesData;
  expect.ConductionLossTrendlineMethod = src.ConductionLossTrendlineMethod;
  expect.Name = src.Name;
  expect.Manufacturer = src.Manufacturer;
  expect.Current = src.Current;
  expect.Voltage = src.Voltage;
  expect.NumberOfParallelChipsPerModule = src.NumberOfParallelChipsPerModule;
  expect.Chiparea = src.Chiparea;
  expect.Rth1 = src.Rth1;
  expect.Rth2 = src.Rth2;
  expect.Rth3 = src.Rth3;
  expect.Zth_r = src.Zth_r;
  expect.Zth_tau = src.Zth_tau;
  expect.OnResistance = src.OnResistance;
  expect.ConductionLosses = src.ConductionLosses;
  expect.SwitchingOnLosses = src.SwitchingOnLosses;
  expect.SwitchingOnRgLosses = src.SwitchingOnRgLosses;
  expect.SwitchingOffLosses = src.SwitchingOffLosses;
  expect.SwitchingOffRgLosses = src.SwitchingOffRgLosses;
  expect.SwitchingRecLosses = src.SwitchingRecLosses;
  expect.SwitchingRecRgLosses = src.SwitchingRecRgLosses;
  expect.SwitchingReverseRecoveryCharges = src.SwitchingReverseRecoveryCharges;
  expect.ResistorLosses = src.ResistorLosses;
  EXPECT_EQ(dst, expect);
  // Identifier stays with the destination although Name and Manufacturer are replaced.
  EXPECT_EQ(dst.Identifier, "SB");
  // Loss fractions belong to the part that stays: device B keeps its own with the IDs 21 and 22.
  EXPECT_EQ(dst.LossFractions, before.LossFractions);
  EXPECT_EQ(dst.GateOnResistor, 2.2);
  EXPECT_EQ(dst.X, 10);
}

TEST_F(Devices, CopyLossFraction) {
  const TLossFraction src = Fraction(5, "src");
  TLossFraction dst = Fraction(6, "dst");
  CopyLossFraction(src, dst, false);
  // Without the flag the fraction keeps its own ID 6 while the contents come from the source.
  EXPECT_EQ(dst.ID, Id(6));
  EXPECT_EQ(dst.Description, "src");
  CopyLossFraction(src, dst, true);
  EXPECT_EQ(dst, src);
}

TEST_F(Devices, ElementCopiesBetweenRecordsOfOneDevice) {
  TDevice d = Full(1, "A");
  // Record 0 keeps its single set at 600; the new record 1 gets two sets with rows of different
  // length, so a copy that assumed equal lengths would show.
  d.SwitchingOnLosses.resize(2);
  d.SwitchingOnLosses[1].Voltages = {300, 900};
  d.SwitchingOnLosses[1].Currents = {{1}, {2, 3}};
  d.SwitchingOnLosses[1].Eon = {{4}, {5, 6}};
  d.SwitchingOnLosses[1].Coefficients = {Coef(7), Coef(8)};

  TDevice rows = d;
  CopySwitchingOnLossesRow(rows, d, 1, 0, 0, 0);  // set 0 of record 0 into set 0 of record 1
  // Only the first set of record 1 is replaced: 300 becomes 600, while 900 and its row {2, 3}
  // stay.
  EXPECT_EQ(rows.SwitchingOnLosses[1].Voltages, (std::vector<uint16_t>{600, 900}));
  EXPECT_EQ(rows.SwitchingOnLosses[1].Currents[0], (std::vector<double>{10, 100}));
  EXPECT_EQ(rows.SwitchingOnLosses[1].Eon[0], (std::vector<double>{1e-3, 1e-2}));
  EXPECT_EQ(rows.SwitchingOnLosses[1].Coefficients[0], Coef(2));
  EXPECT_EQ(rows.SwitchingOnLosses[1].Currents[1], (std::vector<double>{2, 3}));

  TDevice recs = d;
  // Source and destination are the same device but different records. Record 0 grows from one set
  // to two, and record 1 must survive as the source.
  CopySwitchingOnLosses(recs, recs, 0, 1);
  EXPECT_EQ(recs.SwitchingOnLosses[0], d.SwitchingOnLosses[1]);
  EXPECT_EQ(recs.SwitchingOnLosses[1], d.SwitchingOnLosses[1]);

  // Indices that name no record or set leave the destination alone.
  TDevice same = d;
  // The device has two on-loss records with at most two sets each, so 5, -1, 2 and 3 each point
  // outside.
  CopySwitchingOnLosses(same, d, 5, 0);
  CopySwitchingOnLosses(same, d, 0, -1);
  CopySwitchingOnLossesRow(same, d, 1, 2, 0, 0);
  CopySwitchingOnLossesRow(same, d, 1, 0, 0, 3);
  CopyReverseRecoveryChargesRow(same, d, 0, 0, 0, 0);  // the record has no sets
  EXPECT_EQ(same, d);
}

TEST_F(Devices, ElementCopiesBetweenDevices) {
  TDevice src = Full(1, "A");
  src.SwitchingRecLosses[0].Voltages = {400, 800};
  src.SwitchingRecLosses[0].Currents = {{1, 2}, {3}};
  src.SwitchingRecLosses[0].Erec = {{4, 5}, {6}};
  src.SwitchingRecLosses[0].Coefficients = {Coef(1), Coef(2)};
  src.SwitchingReverseRecoveryCharges[0].Currents = {10};
  src.SwitchingReverseRecoveryCharges[0].dIfdt = {{1e8, 1e9}};
  src.SwitchingReverseRecoveryCharges[0].Qrr = {{1e-6, 2e-6}};
  src.SwitchingReverseRecoveryCharges[0].Coefficients = {Coef(3)};
  src.SwitchingOffRgLosses[0].Resistors = {1, 10};
  src.SwitchingOffRgLosses[0].Eoff = {1e-3, 5e-3};

  // A default device is given its records first, because a copy to an index without a record does
  // nothing. The copies fill existing records and do not append new ones.
  TDevice dst;
  dst.ConductionLosses.resize(2);
  dst.SwitchingOnLosses.resize(1);
  dst.SwitchingOffRgLosses.resize(1);
  dst.SwitchingRecLosses.resize(1);
  dst.SwitchingRecLosses[0].Voltages = {1, 2, 3};  // longer than the source: resized
  dst.SwitchingReverseRecoveryCharges.resize(1);
  // Copies record 0 of the source into record 1 of the destination; record 0 there must remain at
  // its defaults.
  CopyConductionLosses(dst, src, 1, 0);
  CopySwitchingOnLosses(dst, src, 0, 0);
  CopySwitchingOffRgLosses(dst, src, 0, 0);
  CopySwitchingRecLosses(dst, src, 0, 0);
  CopyReverseRecoveryCharges(dst, src, 0, 0);
  EXPECT_EQ(dst.ConductionLosses[1], src.ConductionLosses[0]);
  EXPECT_EQ(dst.ConductionLosses[0], TConductionLosses{});
  EXPECT_EQ(dst.SwitchingOnLosses[0], src.SwitchingOnLosses[0]);
  EXPECT_EQ(dst.SwitchingOffRgLosses[0], src.SwitchingOffRgLosses[0]);
  EXPECT_EQ(dst.SwitchingRecLosses[0], src.SwitchingRecLosses[0]);
  EXPECT_EQ(dst.SwitchingReverseRecoveryCharges[0], src.SwitchingReverseRecoveryCharges[0]);

  // A copy is deep: changing the source afterwards leaves the copy.
  src.SwitchingRecLosses[0].Currents[0][0] = 99;
  EXPECT_EQ(dst.SwitchingRecLosses[0].Currents[0][0], 1);
}

// ---------------------------------------------------------------- sort

TEST_F(Devices, SortOrdersRecordsByTemperature) {
  TDevice d;
  // Each record carries values computed from its temperature, for example gate voltage 12.5 and
  // Alpha 125 for 125, so a temperature that was moved without its record would be noticed.
  for (int32_t t : {150, 25, 125}) {
    TConductionLosses c;
    c.Temperature = t;
    c.GateVoltage = t / 10.0;
    c.Currents = {static_cast<double>(t)};
    c.Coefficients = Coef(t);
    d.ConductionLosses.push_back(c);
    TSwitchingRecRgLosses r;
    r.Temperature = t;
    // The list is descending, {150, 1} for instance, so any sorting inside it would be visible.
    r.Resistors = {static_cast<double>(t), 1};  // resistor lists are not sorted
    d.SwitchingRecRgLosses.push_back(r);
    TSwitchingReverseRecoveryCharges q;
    q.Temperature = t;
    d.SwitchingReverseRecoveryCharges.push_back(q);
  }
  SortDeviceCurves(d);
  for (size_t i = 0; i < 3; ++i) {
    const int32_t t = std::vector<int32_t>{25, 125, 150}[i];
    EXPECT_EQ(d.ConductionLosses[i].Temperature, t);
    // An exact comparison works because both sides compute the same expression t / 10.0.
    EXPECT_EQ(d.ConductionLosses[i].GateVoltage, t / 10.0);
    EXPECT_EQ(d.ConductionLosses[i].Coefficients, Coef(t));
    EXPECT_EQ(d.SwitchingRecRgLosses[i].Temperature, t);
    EXPECT_EQ(d.SwitchingRecRgLosses[i].Resistors, (std::vector<double>{static_cast<double>(t), 1}));
    EXPECT_EQ(d.SwitchingReverseRecoveryCharges[i].Temperature, t);
  }
}

TEST_F(Devices, SortOrdersSetsByVoltageAndCurrent) {
  TDevice d;
  TSwitchingOnLosses on;
  on.Temperature = 125;
  // The sets start in descending order and their rows repeat the voltage in small, so a row or
  // coefficient set that did not follow its voltage is easy to see.
  on.Voltages = {600, 300};
  on.Currents = {{6, 60}, {3, 30}};
  on.Eon = {{6e-3, 6e-2}, {3e-3, 3e-2}};
  on.Coefficients = {Coef(600), Coef(300)};
  d.SwitchingOnLosses = {on};
  TSwitchingOffLosses off;
  off.Voltages = {900, 300, 600};
  off.Currents = {{9}, {3}, {6}};
  off.Eoff = {{90}, {30}, {60}};
  off.Coefficients = {Coef(900), Coef(300), Coef(600)};
  d.SwitchingOffLosses = {off};
  TSwitchingRecLosses rec;
  // Voltages and rows must be sorted even though the coefficient list is empty, and the sort must
  // not read or create coefficients for these sets.
  rec.Voltages = {800, 400};
  rec.Currents = {{8}, {4}};
  rec.Erec = {{80}, {40}};
  d.SwitchingRecLosses = {rec};  // not yet fitted: no coefficients
  TSwitchingReverseRecoveryCharges qrr;
  // Reverse recovery charges have no voltages; their sets are ordered by current. The dIfdt rows
  // 1, 2, 3 record the original positions, so the order 10, 50, 100 gives 2, 3, 1.
  qrr.Currents = {100, 10, 50};
  qrr.dIfdt = {{1}, {2}, {3}};
  qrr.Qrr = {{100}, {10}, {50}};
  qrr.Coefficients = {Coef(100), Coef(10), Coef(50)};
  d.SwitchingReverseRecoveryCharges = {qrr};
  SortDeviceCurves(d);

  const auto& s = d.SwitchingOnLosses[0];
  EXPECT_EQ(s.Voltages, (std::vector<uint16_t>{300, 600}));
  EXPECT_EQ(s.Currents, (std::vector<std::vector<double>>{{3, 30}, {6, 60}}));
  EXPECT_EQ(s.Eon, (std::vector<std::vector<double>>{{3e-3, 3e-2}, {6e-3, 6e-2}}));
  EXPECT_EQ(s.Coefficients, (std::vector<TCoefficients>{Coef(300), Coef(600)}));
  const auto& o = d.SwitchingOffLosses[0];
  EXPECT_EQ(o.Voltages, (std::vector<uint16_t>{300, 600, 900}));
  EXPECT_EQ(o.Eoff, (std::vector<std::vector<double>>{{30}, {60}, {90}}));
  EXPECT_EQ(o.Coefficients, (std::vector<TCoefficients>{Coef(300), Coef(600), Coef(900)}));
  const auto& r = d.SwitchingRecLosses[0];
  EXPECT_EQ(r.Voltages, (std::vector<uint16_t>{400, 800}));
  EXPECT_EQ(r.Erec, (std::vector<std::vector<double>>{{40}, {80}}));
  EXPECT_TRUE(r.Coefficients.empty());
  const auto& q = d.SwitchingReverseRecoveryCharges[0];
  EXPECT_EQ(q.Currents, (std::vector<uint16_t>{10, 50, 100}));
  EXPECT_EQ(q.dIfdt, (std::vector<std::vector<double>>{{2}, {3}, {1}}));
  EXPECT_EQ(q.Coefficients, (std::vector<TCoefficients>{Coef(10), Coef(50), Coef(100)}));
}

TEST_F(Devices, SortIsStable) {
  TDevice d;
  // Three records share the temperature 125 and differ by gate voltage. They are entered in
  // descending order, so ordering them by gate voltage as a second key would fail the test.
  for (double gate : {15.0, 12.0, 9.0}) {
    TConductionLosses c;
    c.Temperature = 125;
    c.GateVoltage = gate;
    d.ConductionLosses.push_back(c);
  }
  // Its gate voltage stays at the default, which is the 0 expected in front once the record at 25
  // has moved to the start.
  TConductionLosses cold;
  cold.Temperature = 25;
  d.ConductionLosses.push_back(cold);
  TSwitchingOnLosses on;
  // Each voltage occurs twice and the rows are numbered by position. The sets at 300 keep the
  // order 2, 4 and those at 600 the order 1, 3.
  on.Voltages = {600, 300, 600, 300};
  on.Currents = {{1}, {2}, {3}, {4}};
  on.Eon = {{1}, {2}, {3}, {4}};
  on.Coefficients = {Coef(1), Coef(2), Coef(3), Coef(4)};
  d.SwitchingOnLosses = {on};
  for (int round = 0; round < 2; ++round) {  // a second sort changes nothing
    SortDeviceCurves(d);
    std::vector<double> gates;
    for (const auto& c : d.ConductionLosses) gates.push_back(c.GateVoltage);
    EXPECT_EQ(gates, (std::vector<double>{0, 15, 12, 9}));
    EXPECT_EQ(d.SwitchingOnLosses[0].Voltages, (std::vector<uint16_t>{300, 300, 600, 600}));
    EXPECT_EQ(d.SwitchingOnLosses[0].Currents, (std::vector<std::vector<double>>{{2}, {4}, {1}, {3}}));
  }
}

TEST_F(Devices, SortLeavesSingleAndEmptyParts) {
  TDevice d;
  d.ConductionLosses.resize(1);
  d.ConductionLosses[0].Temperature = 150;
  d.ConductionLosses[0].Currents = {100, 0, 50};  // support points stay as entered
  d.SwitchingOnLosses.resize(2);
  // The two records are already in order by temperature, and neither has more than one set, so the
  // whole family must come back unchanged.
  d.SwitchingOnLosses[0].Temperature = 25;
  d.SwitchingOnLosses[0].Voltages = {600};
  d.SwitchingOnLosses[0].Currents = {{1}};
  d.SwitchingOnLosses[0].Eon = {{1}};
  d.SwitchingOnLosses[1].Temperature = 125;  // a record without sets
  // A set without its rows is incomplete and stays where it is.
  d.SwitchingOffLosses.resize(1);
  // Three voltages but only two rows: the complete sets 900 and 300 change places, while 100 stays
  // last although it is the smallest value.
  d.SwitchingOffLosses[0].Voltages = {900, 300, 100};
  d.SwitchingOffLosses[0].Currents = {{9}, {3}};
  d.SwitchingOffLosses[0].Eoff = {{90}, {30}};
  const TDevice before = d;
  SortDeviceCurves(d);
  EXPECT_EQ(d.ConductionLosses, before.ConductionLosses);
  EXPECT_EQ(d.SwitchingOnLosses, before.SwitchingOnLosses);
  EXPECT_EQ(d.SwitchingOffLosses[0].Voltages, (std::vector<uint16_t>{300, 900, 100}));
  EXPECT_EQ(d.SwitchingOffLosses[0].Currents, (std::vector<std::vector<double>>{{3}, {9}}));
}

}  // namespace

// With real modules the count is rounded up to full modules: 7.5 chips at 6 per module need 2
// modules and count as 12, while exactly 12 stays 12 and 0 stays 0. Without real modules the
// number passes through unchanged.
TEST(WholeModules, ParallelChipsThatCount) {
  struct Case {
    uint16_t perModule;
    double parallel;
    bool realModules;
    double counted;
  } cases[] = {
      {6, 7.5, true, 12},  {6, 7.5, false, 7.5}, {6, 12, true, 12}, {6, 0, true, 0},
      {1, 2.5, true, 3},   {0, 2.5, true, 3},    {0, 2.5, false, 2.5}, {0, 0, true, 0},
  };
  for (const Case& c : cases) {
    TDevice d;
    d.NumberOfParallelChipsPerModule = c.perModule;
    // A module size of 0 is treated as 1, so 2.5 parallel chips then count as 3.
    EXPECT_EQ(ChipsPerModule(d), c.perModule == 0 ? 1.0 : c.perModule);
    EXPECT_EQ(CountedParallelChips(d, c.parallel, c.realModules), c.counted)
        << c.perModule << " per module, " << c.parallel << " in parallel";
  }
}
