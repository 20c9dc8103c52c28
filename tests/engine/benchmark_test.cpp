/*
 * Checks the threaded benchmark run without a window and holds its numbers against the
 * single-point calculation. The tests build a grid of presets, power factors and input voltages,
 * split it into shares, start a run on them, wait for its end and then read the grid, which the
 * workers fill in place. A run object switches ReportingDisabled on while it exists and gives the
 * former value back, and a second one cannot be created meanwhile; several tests therefore keep
 * the run in a block of its own and look at the engine afterwards. For the stop test a plug-in
 * double holds one worker at a known step, so that the outcome does not depend on timing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <thread>

#include "efficiency_fixtures.h"
#include "engine/benchmark.h"
#include "engine/efficiency.h"
#include "engine/headless_host.h"
#include "engine/lossplugins.h"
#include "engine/losses.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/calcerror.h"

using namespace efficiency_fixtures;
using namespace std::chrono_literals;

namespace {

class Benchmark : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    SetHost(&host);
    Engine().CircuitData.push_back(Inverter());
    AddSwitchAndDiode();
  }
  void TearDown() override {
    // The plug-in list is global, so a gate left in it would also be called by the tests that
    // follow.
    SetLossPlugins({});
    SetHost(nullptr);
    Engine().Reset();
  }

  // The grid of the run: every preset × the power factors × the input voltages.
  void Build(const std::vector<double>& cosphis, const std::vector<double>& uins, int steps, int spacing = 0) {
    // The index order is preset, power factor, voltage, the same as in a worker share. Assigning
    // empty presets first drops the results of an earlier Build.
    grid.assign(Engine().CircuitData.size(), {});
    for (size_t i = 0; i < grid.size(); ++i) {
      grid[i].resize(cosphis.size());
      for (size_t c = 0; c < cosphis.size(); ++c) {
        grid[i][c].resize(uins.size());
        for (size_t u = 0; u < uins.size(); ++u)
          BuildScharValue(grid[i][c][u], Engine().CircuitData[i], cosphis[c], uins[u], steps, spacing,
                          host.MainParser());
      }
    }
  }
  void RunToEnd(TBenchmarkRun& run, const std::vector<int>& presets, bool all, unsigned threads = 0) {
    // The workers write their results into this grid, so it must not be rebuilt or resized before
    // the run has ended.
    run.Start(grid, PartitionBenchmark(grid, presets, all), threads);
    // A fatal assertion in a helper leaves the helper only; after a timeout the calling test
    // carries on.
    ASSERT_TRUE(run.WaitFinished(60s));
  }

  // The losses of CalcSystemLosses at a point's power step, on a copy of preset i.
  double SystemLossesAt(int i, const TScharValue& p, double pac) {
    TCircuitData c = Engine().CircuitData[i];
    c.DCAC.cosphi = p.cosphi;
    c.DCAC.Uin = p.Uin;
    // The step's power takes the place of Pacmax. If a derating to 50 % acted once more at 1000 V,
    // a step of 5000 W would be calculated at 2500 W.
    c.DCAC.Pacmax = pac;
    c.DCAC.Pderate = 100;  // the limits acted on the grid's powers already
    c.DCAC.Iinmax = 0;
    // The call also leaves its per-device results in Engine().DeviceLosses and Engine().Devices,
    // where the point-by-point test picks them up before the next call replaces them.
    return CalcSystemLosses(c);
  }

  HeadlessHost host;
  TScharValues grid;
};

// A share reduced to its indices and kind, with -1 for an index over which the share runs
// completely. The defaulted comparison lets whole vectors be compared.
struct Expect {
  int p, c, u;
  ShareKind kind;
  friend bool operator==(const Expect&, const Expect&) = default;
};

// Several presets are shared out whole. A single one is split by power factor, and with only one
// power factor by input voltage, so that there is still work for more than one thread. An index
// beyond the preset list yields no share.
TEST(BenchmarkPartition, WorkersPerShare) {
  // The points stay empty because the split depends on the dimensions only.
  auto grid = [](size_t presets, size_t C, size_t U) {
    return TScharValues(presets, std::vector<std::vector<TScharValue>>(C, std::vector<TScharValue>(U)));
  };
  struct Case {
    const char* name;
    TScharValues g;
    std::vector<int> presets;
    bool all;
    std::vector<Expect> expect;
  } cases[] = {
      {"one power factor, current preset", grid(1, 1, 3), {0}, false,
       {{0, 0, 0, ShareKind::UinRow}, {0, 0, 1, ShareKind::UinRow}, {0, 0, 2, ShareKind::UinRow}}},
      {"two presets, all", grid(2, 3, 3), {0, 1}, true,
       {{0, -1, -1, ShareKind::WholePreset}, {1, -1, -1, ShareKind::WholePreset}}},
      {"one preset, all, three power factors", grid(1, 3, 2), {0}, true,
       {{0, 0, -1, ShareKind::CosphiRow}, {0, 1, -1, ShareKind::CosphiRow}, {0, 2, -1, ShareKind::CosphiRow}}},
      {"second of two presets only", grid(2, 2, 4), {1}, false,
       {{1, 0, -1, ShareKind::CosphiRow}, {1, 1, -1, ShareKind::CosphiRow}}},
      {"nothing selected", grid(2, 2, 2), {}, false, {}},
      {"selection outside the list", grid(1, 2, 2), {3}, false, {}},
      {"no preset", grid(0, 0, 0), {}, true, {}},
  };
  for (const Case& k : cases) {
    std::vector<Expect> got;
    for (const TWorkerShare& s : PartitionBenchmark(k.g, k.presets, k.all))
      got.push_back({s.ScharValueIndex, s.CosphiIndex, s.UinIndex, s.Kind});
    EXPECT_EQ(got, k.expect) << k.name;
  }
}

TEST_F(Benchmark, GridPoints) {
  Engine().CircuitData[0].DCAC.Umppmax = 700;  // derated above 700 V to half at 1000 V
  Engine().CircuitData[0].DCAC.Pderate = 50;
  // 300 V and 1200 V lie outside the preset's range of 400 to 1000 V, one on each side.
  Build({0.9}, {300, 1000, 1200}, 4);
  const auto& row = grid[0][0];
  EXPECT_EQ(row[0].Uin, 400);  // clamped into the preset's range
  EXPECT_EQ(row[1].Uin, 1000);
  EXPECT_EQ(row[2].Uin, 1000);
  // The voltage the grid asked for stays known (the views mark such points).
  EXPECT_EQ(row[0].UinGrid, 300);
  EXPECT_EQ(row[1].UinGrid, 1000);
  EXPECT_EQ(row[2].UinGrid, 1200);
  // 400 V is below Umppmax, so the full 10000 W remain; at 1000 V Pderate leaves 50 % of it.
  EXPECT_EQ(row[0].Pacmax, 10000);
  EXPECT_NEAR(row[1].Pacmax, 5000, 1e-9);
  // The steps divide the derated power, not the nominal one: 5000 W / 4 = 1250 W, and the last
  // step is the limit itself.
  const double steps[] = {1250, 2500, 3750, 5000};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(row[1].CalcValues[k].Pac, steps[k], 1e-9);
  // The weighted points are shares of the same derated power: the first is 5 % of 5000 W, and
  // index 6 is 100 %.
  EXPECT_NEAR(row[1].CalcValuesEuroCecEta[0].Pac, 250, 1e-9);
  EXPECT_NEAR(row[1].CalcValuesEuroCecEta[6].Pac, 5000, 1e-9);
  EXPECT_EQ(row[1].CircuitData.DCAC.cosphi, 0.9);
  ASSERT_EQ(row[1].ThreadDevices.size(), 2u);
  EXPECT_EQ(row[1].ThreadDevices[1].ID, Engine().Devices[1].ID);
  EXPECT_EQ(row[1].ThreadDevices[1].LossFractions, Engine().Devices[1].LossFractions);
  // The loss lists get one zero per power step at build time, so each step has its slot before a
  // worker starts.
  EXPECT_EQ(row[1].ThreadDevices[1].SwitchRecLossValues, std::vector<double>(4, 0.0));
}

TEST_F(Benchmark, ResultsEqualTheSystemLossesPointByPoint) {
  Build({1.0, 0.95, 0.9}, {400, 800, 1000}, 20);
  {
    // The block ends the life of the run, which is what gives ReportingDisabled back before it is
    // checked below.
    TBenchmarkRun run;
    EXPECT_TRUE(Engine().ReportingDisabled);
    RunToEnd(run, {0}, false, 4);
    ASSERT_EQ(run.WorkerCount(), 3u);  // one share per power-factor row
    // The thread count is limited by the processor's cores, not by the number of shares: with
    // eight cores, four threads are started for three shares.
    EXPECT_EQ(run.ThreadCount(), std::min(4u, TBenchmarkRun::Cores()));
    EXPECT_TRUE(run.Finish().empty());
    for (size_t w = 0; w < 3; ++w) {
      EXPECT_TRUE(run.CalcThreadsFinished(w));
      EXPECT_EQ(run.WorkerProgress(w), 1.0);
    }
    EXPECT_EQ(run.Progress(), 1.0);
  }
  EXPECT_FALSE(Engine().ReportingDisabled);
  EXPECT_TRUE(Engine().Reports.empty());

  for (const auto& row : grid[0])
    for (const TScharValue& p : row) {
      SCOPED_TRACE(testing::Message() << "cosphi " << p.cosphi << " Uin " << p.Uin);
      EXPECT_TRUE(p.Calculated);
      double etaMax = 0, plossMax = 0;
      for (size_t k = 0; k < p.CalcValues.size(); ++k) {
        const TCalcValues& cv = p.CalcValues[k];
        EXPECT_TRUE(cv.Calculated);
        const double expect = SystemLossesAt(0, p, cv.Pac);
        ASSERT_NEAR(cv.Ploss, expect, 1e-9 * expect) << k;
        // Efficiency is the output power less the losses, relative to the output power; 5000 W
        // with 100 W of losses gives 98 %.
        EXPECT_NEAR(cv.Eta, (cv.Pac - expect) / cv.Pac * 100, 1e-9);
        for (size_t d = 0; d < 2; ++d) {
          // These are the results of the SystemLossesAt call just above, so no other loss
          // calculation may come between the two.
          const TDeviceLosses& r = Engine().DeviceLosses[d];
          EXPECT_NEAR(p.ThreadDevices[d].ConductionLossValues[k], r.ConductionLosses, 1e-12);
          EXPECT_NEAR(p.ThreadDevices[d].SwitchOffLossValues[k], r.SwitchOffLosses, 1e-12);
          EXPECT_NEAR(p.ThreadDevices[d].SwitchRecLossValues[k], r.SwitchRecLosses, 1e-12);
        }
        etaMax = std::max(etaMax, static_cast<double>(cv.Eta));
        plossMax = std::max(plossMax, static_cast<double>(cv.Ploss));
      }
      // Exact equality holds because the maxima are picked from the stored step values. The
      // weighted points do not take part.
      EXPECT_EQ(p.EtaMax, etaMax);
      EXPECT_EQ(p.PlossMax, plossMax);
      // The sums and temperatures are those of the 100 % weighted point.
      SystemLossesAt(0, p, p.Pacmax);
      EXPECT_NEAR(p.ThreadDevices[0].SwitchOnLossSum, Engine().Devices[0].SwitchOnLossValue, 1e-12);
      EXPECT_NEAR(p.ThreadDevices[1].CalculatedJunctionTemperature,
                  Engine().Devices[1].CalculatedJunctionTemperature, 1e-12);
      double euro = 0;
      // The weights add up to 1, so equal efficiencies at all six loads would give that same
      // value. For 10000 W the first term is taken at 500 W and counts 3 %.
      const double shares[6] = {0.05, 0.10, 0.20, 0.30, 0.50, 1.00}, w[6] = {0.03, 0.06, 0.13, 0.10, 0.48, 0.20};
      for (int i = 0; i < 6; ++i) {
        const double pac = shares[i] * p.Pacmax;
        euro += w[i] * (pac - SystemLossesAt(0, p, pac)) / pac * 100;
      }
      EXPECT_NEAR(p.EuroEta, euro, 1e-9);
      EXPECT_GT(p.CecEta, 0);
    }
}

TEST_F(Benchmark, WeightedEfficienciesAgreeWithTheSingleRun) {
  // CalcEuroEta and CalcCecEta take the preset as it stands, so the only grid point has to match
  // the preset's own power factor and voltage.
  Build({1.0}, {800}, 2);
  TBenchmarkRun run;
  RunToEnd(run, {0}, false);
  run.Finish();
  const TScharValue& p = grid[0][0][0];
  EXPECT_NEAR(p.EuroEta, CalcEuroEta(Engine().CircuitData[0]).value(), 1e-9);
  EXPECT_NEAR(p.CecEta, CalcCecEta(Engine().CircuitData[0]).value(), 1e-9);
}

TEST_F(Benchmark, LossesAtExactlyTheRecordedPowerUnderDerating) {
  TCircuitData& preset = Engine().CircuitData[0];
  preset.DCAC.Umppmax = 700;
  preset.DCAC.Pderate = 50;
  preset.DCAC.Iinmax = 12;  // binds at 400 V: 4800 W
  Build({1.0}, {400, 1000}, 5);
  TBenchmarkRun run;
  RunToEnd(run, {0}, false);
  run.Finish();
  for (const TScharValue& p : grid[0][0]) {
    SCOPED_TRACE(p.Uin);
    // At 400 V the current limit decides: 12 A × 400 V = 4800 W. At 1000 V the same current would
    // allow 12000 W, so the derating to 5000 W is the lower limit.
    EXPECT_NEAR(p.Pacmax, p.Uin == 400 ? 4800 : 5000, 1e-9);
    for (const TCalcValues& cv : p.CalcValues) {
      const double expect = SystemLossesAt(0, p, cv.Pac);
      EXPECT_NEAR(cv.Ploss, expect, 1e-9 * expect);
      EXPECT_NEAR(cv.Eta, (cv.Pac - expect) / cv.Pac * 100, 1e-9);
    }
    // The copy was derived at the last weighted point's power and keeps its limits.
    EXPECT_NEAR(p.CircuitData.DCAC.Pac, p.Pacmax, 1e-9);
    EXPECT_EQ(p.CircuitData.DCAC.Pderate, 50);
    EXPECT_EQ(p.CircuitData.DCAC.Iinmax, 12);
  }
}

// A plug-in double that holds the worker at one power step until released.
class GatePlugin : public ILossPlugin {
 public:
  bool Enabled() const override { return true; }
  // The gate offers a single entry.
  bool Has(LossEntry e) const override { return e == LossEntry::CalcPcond; }
  double Call(LossEntry, double, const TCircuitData& Circuit, const TDevice&, const TLossFraction&,
              const TCalcSettings&) override {
    // Exact comparison of doubles works here because the test copies the three values from the
    // grid point itself. Calls for other points return at once without taking the mutex, so the
    // other workers are not held up.
    if (Circuit.DCAC.Pacmax == holdAt && Circuit.DCAC.Uin == holdUin && Circuit.DCAC.cosphi == holdCosphi) {
      std::unique_lock lock(m);
      reached = true;
      cv.notify_all();
      // Waiting gives the mutex up, which lets WaitReached and Release take it. The predicate
      // covers a release that came first, and released stays true, so a later call for the same
      // point passes straight through.
      cv.wait(lock, [this] { return released; });
    }
    return 1.0;
  }
  void WaitReached() {
    std::unique_lock lock(m);
    // The time limit turns a gate that is never called into a failed test instead of a hanging
    // one.
    ASSERT_TRUE(cv.wait_for(lock, 60s, [this] { return reached; }));
  }
  void Release() {
    std::lock_guard lock(m);
    released = true;
    cv.notify_all();
  }
  // Negative values match no grid point of these tests, so the gate holds nobody until a test sets
  // all three.
  double holdAt = -1, holdUin = -1, holdCosphi = -1;
  std::mutex m;
  std::condition_variable cv;
  bool reached = false, released = false;
};

TEST_F(Benchmark, StopDuringTheThirdPowerStep) {
  auto gate = std::make_shared<GatePlugin>();
  SetLossPlugins({gate});
  TDevice& s = Engine().Devices[0];
  TLossFraction lf = fixtures::AcFraction();
  lf.DeviceCurrentType = 6;
  lf.Description = "plugin";
  // Added before Build, because each grid point takes its own copy of the devices' loss fractions.
  s.LossFractions.push_back(lf);
  Build({1.0, 0.95, 0.9}, {400, 800, 1000}, 20);
  // One thread is held in the power-factor row 1, column 1, at step 2.
  const auto& row = grid[0][1];
  const TScharValue& held = row[1];
  // The third of 20 steps, 1500 W for a Pacmax of 10000 W. The gate's settings must be in place
  // before Start, since the workers read them without a lock.
  gate->holdAt = held.CalcValues[2].Pac;
  gate->holdUin = held.Uin;
  gate->holdCosphi = held.cosphi;

  TBenchmarkRun run;
  // Three threads for three shares: one can be held while the other two finish their rows.
  run.Start(grid, PartitionBenchmark(grid, {0}, false), 3);
  ASSERT_EQ(run.WorkerCount(), 3u);
  gate->WaitReached();
  // The workers read a snapshot: changing the devices now changes nothing.
  s.lossmultiplicator = 50;
  // The other threads work off the rest of the queue; the held share cannot end.
  while (!(run.CalcThreadsFinished(0) && run.CalcThreadsFinished(2))) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(run.CalcThreadsFinished(1));
  EXPECT_LT(run.WorkerProgress(1), 1.0);
  EXPECT_FALSE(run.AllFinished());
  EXPECT_FALSE(run.WaitFinished(1ms));
  // Stop has to come before Release; the other way round the worker could go on past step 2 before
  // it sees the request.
  run.Stop();
  gate->Release();
  ASSERT_TRUE(run.WaitFinished(60s));
  EXPECT_TRUE(run.Finish().empty());
  EXPECT_TRUE(run.AllFinished());
  // A share that was stopped counts as done, so the progress reaches 1 although points are
  // missing.
  EXPECT_EQ(run.Progress(), 1.0);
  // SystemLossesAt reads the engine's own devices, so the old factor must be back before the
  // comparisons below.
  s.lossmultiplicator = 1;

  // The step under way completes; its chunk goes no further.
  EXPECT_TRUE(held.CalcValues[2].Calculated);
  EXPECT_GT(held.CalcValues[2].Ploss, 0);
  EXPECT_FALSE(held.CalcValues[3].Calculated);
  EXPECT_FALSE(held.Calculated);
  EXPECT_EQ(held.EtaMax, 0.0);
  EXPECT_EQ(held.EuroEta, 0.0);
  // The junction temperature comes from the 100 % weighted point, so it is set exactly when that
  // point was calculated.
  EXPECT_EQ(held.ThreadDevices[0].CalculatedJunctionTemperature != 0, held.CalcValuesEuroCecEta[6].Calculated);
  // Every point holds its result, computed with the devices as they were at
  // the start, or zeros with its flag clear.
  for (const auto& r : grid[0])
    for (const TScharValue& p : r) {
      for (const TCalcValues& cv : p.CalcValues) {
        if (cv.Calculated) {
          const double expect = SystemLossesAt(0, p, cv.Pac);
          EXPECT_NEAR(cv.Ploss, expect, 1e-9 * expect);
        } else {
          EXPECT_EQ(cv.Ploss, 0.0);
          EXPECT_EQ(cv.Eta, 0.0);
        }
      }
      // Compares addresses to find the held row. The other two were finished before the stop, so
      // each of their points must be complete.
      if (&r != &row) {
        EXPECT_TRUE(p.Calculated);
      }
      if (!p.Calculated) {
        EXPECT_EQ(p.CecEta, 0.0);
      }
    }
}

TEST_F(Benchmark, FailingWorkerIsReportedAfterAllEnd) {
  // The divisor is 0 at 400 V only. With one power factor each voltage is a share of its own, so
  // the other two shares are unaffected.
  Engine().Devices[0].LossFractions[0].SwitchingFrequency = "3000/(Uin-400)";
  Build({1.0}, {400, 800, 1000}, 5);
  {
    TBenchmarkRun run;
    RunToEnd(run, {0}, false);
    // A share that ended with an error counts as finished too; otherwise waiting for the run would
    // never succeed.
    for (size_t w = 0; w < 3; ++w) EXPECT_TRUE(run.CalcThreadsFinished(w)) << w;
    const auto& failures = run.Finish();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("Benchmark-Berechnung fehlgeschlagen: ", 0), 0u) << failures[0];
  }
  EXPECT_FALSE(Engine().ReportingDisabled);
  ASSERT_EQ(Engine().Reports.size(), 1u);
  const TReport& r = Engine().Reports[0];
  EXPECT_EQ(r.LossFraction, "<TCalcThread>");
  EXPECT_EQ(r.Uin, "400V");
  EXPECT_EQ(r.MessageType, ReportError);
  EXPECT_EQ(grid[0][0][0].CalcValues[0].Ploss, 0.0);
  // The last of the five steps has a result, so the 800 V share ran to its end despite the failure
  // beside it.
  EXPECT_GT(grid[0][0][1].CalcValues[4].Ploss, 0);
  EXPECT_GT(grid[0][0][2].EuroEta, 0);
}

TEST_F(Benchmark, NoPowerGivesZeroEfficiencyAndAReport) {
  // With no power each step is 0 W, and the efficiency would be a division by zero.
  Engine().CircuitData[0].DCAC.Pacmax = 0;
  Build({1.0}, {800}, 3);
  {
    TBenchmarkRun run;
    RunToEnd(run, {0}, false);
    EXPECT_TRUE(run.Finish().empty());
  }
  const TScharValue& p = grid[0][0][0];
  for (const TCalcValues& cv : p.CalcValues) EXPECT_EQ(cv.Eta, 0.0);
  EXPECT_EQ(p.EuroEta, 0.0);
  // Three steps and the weighted points run into the same condition, yet a single report is left.
  ASSERT_EQ(Engine().Reports.size(), 1u);
  EXPECT_EQ(Engine().Reports[0].Messagetext,
            "Die AC-Leistung ist 0 oder kleiner; der Wirkungsgrad wird mit 0 angegeben.");
}

TEST_F(Benchmark, OneRunAtATime) {
  Engine().ReportingDisabled = true;  // given back as it was
  {
    TBenchmarkRun run;
    EXPECT_TRUE(TBenchmarkRun::Active());
    // The first run is still alive here, so the constructor of the second has to throw.
    EXPECT_THROW({ TBenchmarkRun second; }, ZephalonError);
    Build({1.0}, {800}, 2);
    run.Start(grid, {});  // nothing selected: no worker
    EXPECT_TRUE(run.AllFinished());
    // Without shares the run is finished at once but its progress stays 0, unlike a stopped run,
    // which shows 1.
    EXPECT_EQ(run.Progress(), 0.0);
  }
  EXPECT_FALSE(TBenchmarkRun::Active());
  EXPECT_TRUE(Engine().ReportingDisabled);
  // A grid built for another device list is refused before any worker starts.
  Engine().Devices.pop_back();
  TBenchmarkRun run;
  // The grid points hold copies of two devices while the engine now has one, so the results could
  // no longer be assigned.
  EXPECT_THROW(run.Start(grid, PartitionBenchmark(grid, {0}, false)), ZephalonError);
}

}  // namespace
