/*
 * Checks that the surrounding-curve lookups turn a requested temperature, voltage or current into
 * an upper and a lower index, and what they return and report when there is nothing to choose
 * from. Two tables pair the lookups with their curve labels, and small builders make devices whose
 * records or sets carry given keys, so one loop body covers a whole group of families. Messages
 * land in the global engine's report list, which the fixture resets around each test, so a count
 * covers only that test's calls.
 */
#include "engine/lookups.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/state.h"

namespace {

using Lookup = std::function<void(const TDevice&, int32_t, int32_t&, int32_t&)>;
using SetLookup = std::function<void(const TDevice&, int32_t, uint16_t, int32_t&, int32_t&)>;

TDevice Named() {
  TDevice d;
  d.Identifier = "S1";
  d.Manufacturer = "Maker";
  d.Name = "Part";
  return d;
}

// A device whose every temperature family holds records at the given temperatures.
TDevice WithTemperatures(const std::vector<int32_t>& temps) {
  // The records keep the order of temps and nothing here sorts them, so callers pass rising
  // temperatures, duplicates allowed. The sets inside the records stay empty; a test of set
  // lookups needs WithSetKeys.
  TDevice d = Named();
  for (int32_t t : temps) {
    d.ConductionLosses.push_back({});
    d.ConductionLosses.back().Temperature = t;
    d.SwitchingOnLosses.push_back({});
    d.SwitchingOnLosses.back().Temperature = t;
    d.SwitchingOnRgLosses.push_back({});
    d.SwitchingOnRgLosses.back().Temperature = t;
    d.SwitchingOffLosses.push_back({});
    d.SwitchingOffLosses.back().Temperature = t;
    d.SwitchingOffRgLosses.push_back({});
    d.SwitchingOffRgLosses.back().Temperature = t;
    d.SwitchingRecLosses.push_back({});
    d.SwitchingRecLosses.back().Temperature = t;
    d.SwitchingRecRgLosses.push_back({});
    d.SwitchingRecRgLosses.back().Temperature = t;
    d.SwitchingReverseRecoveryCharges.push_back({});
    d.SwitchingReverseRecoveryCharges.back().Temperature = t;
  }
  return d;
}

// Complete sets with the given keys in record 0 of each family with sets.
TDevice WithSetKeys(const std::vector<uint16_t>& keys) {
  TDevice d = WithTemperatures({25});
  const size_t n = keys.size();
  // A set is complete when it has a key, x values, y values and a coefficient entry, so all four
  // arrays get the same length n. The keys are assigned outside because their field differs:
  // Voltages for the energies, Currents for the charges.
  auto fill = [&](auto& r, auto& xs, auto& ys) {
    xs.assign(n, {1, 2});
    ys.assign(n, {1, 2});
    r.Coefficients.assign(n, TCoefficients{});
  };
  auto& on = d.SwitchingOnLosses[0];
  on.Voltages = keys;
  fill(on, on.Currents, on.Eon);
  auto& off = d.SwitchingOffLosses[0];
  off.Voltages = keys;
  fill(off, off.Currents, off.Eoff);
  auto& rec = d.SwitchingRecLosses[0];
  rec.Voltages = keys;
  fill(rec, rec.Currents, rec.Erec);
  auto& qrr = d.SwitchingReverseRecoveryCharges[0];
  qrr.Currents = keys;
  fill(qrr, qrr.dIfdt, qrr.Qrr);
  return d;
}

// The name labels failure output and is also compared in EmptyTemperatureFamilies, so renaming the
// recovery or charges entries changes which families are expected to stay silent. The curve is the
// text quoted in the report.
struct Family {
  const char* name;
  Lookup lookup;
  const char* curve;
};

const Family kTemperatureFamilies[] = {
    {"conduction", GetSurroundingConductionCurves, "Uce(Ic)"},
    {"switch-on", GetSurroundingSwitchOnCurves, "Eon(Ic)"},
    {"switch-on Rg", GetSurroundingSwitchOnRgCurves, "Eon(Rg)"},
    {"switch-off", GetSurroundingSwitchOffCurves, "Eoff(Ic)"},
    {"switch-off Rg", GetSurroundingSwitchOffRgCurves, "Eoff(Rg)"},
    {"recovery", GetSurroundingRecCurves, "Erec(Ic)"},
    {"recovery Rg", GetSurroundingRecRgCurves, "Erec(Rg)"},
    {"charges", GetSurroundingQrrCurves, "Qrr(dIfdt)"},
};

// reportsBadIndex tells whether a record index out of range leaves a report, reportsEmpty whether
// an existing record without sets does. Both hold for devices from WithSetKeys, which have a
// charge record; RecoverySetsOfADiodeWithoutCharges covers recovery without one.
struct SetFamily {
  const char* name;
  SetLookup lookup;
  const char* curve;
  bool reportsBadIndex, reportsEmpty;
};

const SetFamily kSetFamilies[] = {
    {"switch-on", GetSurroundingSwitchOnVoltageCurves, "Eon(Ic)", true, true},
    {"switch-off", GetSurroundingSwitchOffVoltageCurves, "Eoff(Ic)", true, true},
    {"recovery", GetSurroundingRecVoltageCurves, "Erec(Ic)", false, false},  // has charges
    {"charges", GetSurroundingQrrCurrentCurves, "Qrr(dIfdt)", false, false},
};

struct PairCase {
  std::vector<int32_t> keys;
  int32_t key;
  int32_t upper, lower;
};

// In these rows upper is the first index from 1 up whose temperature is not below the key, capped
// at the last record, and lower is the one before it. So 125 in {25, 125, 150} gives 1 and 0, 140
// gives 2 and 1, and 175 beyond the end still gives 2 and 1. A single record serves as both.
const PairCase kPairCases[] = {
    {{25, 125, 150}, 175, 2, 1},  {{25, 125, 150}, 0, 1, 0},   {{25, 125, 150}, 125, 1, 0},
    {{25, 125, 150}, 25, 1, 0},   {{25, 125, 150}, 140, 2, 1}, {{25, 125, 150}, 150, 2, 1},
    {{25, 125}, 10, 1, 0},        {{25, 125}, 80, 1, 0},       {{25, 125}, 200, 1, 0},
    {{125}, -40, 0, 0},           {{125}, 500, 0, 0},          {{25, 25, 125}, 25, 1, 0},
    {{25, 100, 125, 150}, 130, 3, 2},
};

class Lookups : public ::testing::Test {
 protected:
  void SetUp() override { Engine().Reset(); }
  void TearDown() override { Engine().Reset(); }
};

TEST_F(Lookups, TemperaturePairs) {
  for (const Family& f : kTemperatureFamilies) {
    for (const PairCase& c : kPairCases) {
      const TDevice d = WithTemperatures(c.keys);
      // 7 is neither -1 nor an index expected in the table, so a lookup that leaves an output
      // untouched fails the check.
      int32_t u = 7, l = 7;
      f.lookup(d, c.key, u, l);
      EXPECT_EQ(u, c.upper) << f.name << " T=" << c.key << " n=" << c.keys.size();
      EXPECT_EQ(l, c.lower) << f.name << " T=" << c.key << " n=" << c.keys.size();
    }
    // Negative temperatures.
    const TDevice cold = WithTemperatures({-40, -10, 25});
    int32_t u, l;
    f.lookup(cold, -20, u, l);
    EXPECT_EQ(u, 1) << f.name;
    EXPECT_EQ(l, 0) << f.name;
    f.lookup(cold, -55, u, l);
    EXPECT_EQ(u, 1) << f.name;
    EXPECT_EQ(l, 0) << f.name;
  }
  EXPECT_TRUE(Engine().Reports.empty());
}

TEST_F(Lookups, SetPairsCompareUnsignedWords) {
  // The pair rule is the same as for temperatures, on 16-bit keys. Key 65535 above {300, 600, 900}
  // must give 2 and 1; read as a signed word it would be -1, fall below 300 and give 1 and 0.
  const struct {
    std::vector<uint16_t> keys;
    uint16_t key;
    int32_t upper, lower;
  } cases[] = {
      {{300, 600, 900}, 450, 1, 0},   {{300, 600, 900}, 600, 1, 0},  {{300, 600, 900}, 1000, 2, 1},
      {{300, 600, 900}, 0, 1, 0},     {{300, 600, 900}, 65535, 2, 1}, {{300, 600}, 5, 1, 0},
      {{400}, 800, 0, 0},             {{10, 40000, 65535}, 50000, 2, 1},
  };
  for (const SetFamily& f : kSetFamilies) {
    for (const auto& c : cases) {
      const TDevice d = WithSetKeys(c.keys);
      int32_t u = 7, l = 7;
      f.lookup(d, 0, c.key, u, l);
      EXPECT_EQ(u, c.upper) << f.name << " key=" << c.key;
      EXPECT_EQ(l, c.lower) << f.name << " key=" << c.key;
    }
  }
  EXPECT_TRUE(Engine().Reports.empty());
}

TEST_F(Lookups, EmptyConductionFamilyReportsError) {
  const TDevice d = Named();
  int32_t u = 7, l = 7;
  GetSurroundingConductionCurves(d, 25, u, l);
  EXPECT_EQ(u, -1);
  EXPECT_EQ(l, -1);
  ASSERT_EQ(Engine().Reports.size(), 1u);
  const TReport& r = Engine().Reports[0];
  EXPECT_EQ(r.Device, "S1 (Maker Part)");
  EXPECT_EQ(r.LossFraction, "<GetSurroundingCurves>");
  EXPECT_EQ(r.Messagetext, "Keine Verlustdaten für \"Uce(Ic)\" gefunden!");
  EXPECT_EQ(r.MessageType, ReportError);
  EXPECT_EQ(r.t, 0);
  EXPECT_EQ(r.CircuitDataDescription, "n/a");
  EXPECT_EQ(r.cosphi, "n/a");
  EXPECT_EQ(r.Uin, "n/a");
  EXPECT_EQ(r.Pac, "n/a");
}

TEST_F(Lookups, EmptyTemperatureFamilies) {
  // The recovery families stay silent while reverse-recovery charges can stand in.
  TDevice withCharges = Named();
  withCharges.SwitchingReverseRecoveryCharges.resize(1);
  for (const Family& f : kTemperatureFamilies) {
    const bool isCharges = std::string(f.name) == "charges";
    const bool isRecovery = std::string(f.name) == "recovery" || std::string(f.name) == "recovery Rg";
    for (bool charges : {false, true}) {
      if (charges && isCharges) continue;
      Engine().Reset();
      int32_t u = 7, l = 7;
      f.lookup(charges ? withCharges : Named(), 25, u, l);
      EXPECT_EQ(u, -1) << f.name;
      EXPECT_EQ(l, -1) << f.name;
      // Charges silence only the two recovery families; the others report regardless. The indices
      // are -1 in either case, so a caller recognises an empty family by the index, not by the
      // report.
      const bool reported = !(charges && isRecovery);
      ASSERT_EQ(Engine().Reports.size(), reported ? 1u : 0u) << f.name << " charges=" << charges;
      if (reported) {
        EXPECT_EQ(Engine().Reports[0].Messagetext,
                  std::string("Keine Verlustdaten für \"") + f.curve + "\" gefunden!");
      }
    }
  }
}

TEST_F(Lookups, SetLookupsOfMissingRecordsAndEmptySets) {
  for (const SetFamily& f : kSetFamilies) {
    const TDevice d = WithSetKeys({300, 600});
    // Each family has exactly one record here, so -1 and 1 are the nearest invalid indices on
    // either side.
    for (int32_t index : {-1, 1, 1000}) {
      Engine().Reset();
      int32_t u = 7, l = 7;
      f.lookup(d, index, 300, u, l);
      EXPECT_EQ(u, -1) << f.name << " index " << index;
      EXPECT_EQ(l, -1) << f.name << " index " << index;
      ASSERT_EQ(Engine().Reports.size(), f.reportsBadIndex ? 1u : 0u) << f.name;
      if (f.reportsBadIndex) {
        EXPECT_EQ(Engine().Reports[0].Messagetext,
                  std::string("Keine Verlustdaten für \"") + f.curve + "\" gefunden!");
      }
    }
    Engine().Reset();
    const TDevice empty = WithSetKeys({});
    int32_t u = 7, l = 7;
    f.lookup(empty, 0, 300, u, l);
    EXPECT_EQ(u, -1) << f.name;
    EXPECT_EQ(l, -1) << f.name;
    EXPECT_EQ(Engine().Reports.size(), f.reportsEmpty ? 1u : 0u) << f.name;
  }
}

TEST_F(Lookups, RecoverySetsOfADiodeWithoutCharges) {
  // Without a charge record nothing can stand in for the recovery energies, so the empty sets are
  // reported, unlike the recovery row in kSetFamilies.
  TDevice d = WithSetKeys({});
  d.SwitchingReverseRecoveryCharges.clear();
  int32_t u, l;
  GetSurroundingRecVoltageCurves(d, 0, 300, u, l);
  EXPECT_EQ(u, -1);
  ASSERT_EQ(Engine().Reports.size(), 1u);
  EXPECT_EQ(Engine().Reports[0].Messagetext, "Keine Verlustdaten für \"Erec(Ic)\" gefunden!");
  GetSurroundingRecVoltageCurves(d, 5, 300, u, l);  // bad index: never reported
  EXPECT_EQ(Engine().Reports.size(), 1u);
}

TEST_F(Lookups, IncompleteSetsDoNotCount) {
  TDevice d = WithSetKeys({300, 600, 900});
  // Only two switch-on sets remain complete, so 1000 picks 1 and 0 instead of the 2 and 1 that
  // three sets would give. Switch-off keeps a single energy curve below, so both of its indices
  // are 0 although three voltages are listed.
  d.SwitchingOnLosses[0].Coefficients.resize(2);  // not refitted after a set was added
  d.SwitchingOffLosses[0].Eoff.resize(1);
  int32_t u, l;
  GetSurroundingSwitchOnVoltageCurves(d, 0, 1000, u, l);
  EXPECT_EQ(u, 1);
  EXPECT_EQ(l, 0);
  GetSurroundingSwitchOffVoltageCurves(d, 0, 1000, u, l);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(l, 0);
}

TEST_F(Lookups, DisabledReportingGivesTheSameIndices) {
  // The flag may suppress messages but not change results: the empty and bad-index cases still
  // give -1, and 175 in {25, 125, 150} still gives 2 and 1.
  Engine().ReportingDisabled = true;
  const TDevice empty = Named();
  for (const Family& f : kTemperatureFamilies) {
    int32_t u = 7, l = 7;
    f.lookup(empty, 25, u, l);
    EXPECT_EQ(u, -1);
    EXPECT_EQ(l, -1);
  }
  for (const SetFamily& f : kSetFamilies) {
    int32_t u = 7, l = 7;
    f.lookup(empty, -1, 300, u, l);
    EXPECT_EQ(u, -1);
    EXPECT_EQ(l, -1);
  }
  const TDevice three = WithTemperatures({25, 125, 150});
  int32_t u, l;
  GetSurroundingConductionCurves(three, 175, u, l);
  EXPECT_EQ(u, 2);
  EXPECT_EQ(l, 1);
  EXPECT_TRUE(Engine().Reports.empty());
}

}  // namespace

