// The benchmark run as the window performs it, driven through a recording view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "efficiency_fixtures.h"
#include "engine/benchmark_session.h"
#include "engine/headless_host.h"
#include "engine/losses.h"
#include "engine/state.h"
#include "platform/calcerror.h"

using namespace efficiency_fixtures;

namespace {

namespace fs = std::filesystem;

// Stands in for the main window's host services. longRuns rises and falls with the begin and end
// calls, so a value of 0 after a run shows that the two were balanced; a surplus end call would
// leave -1.
class CountingHost : public HeadlessHost {
 public:
  void LongRunBegin() override { ++longRuns; }
  void LongRunEnd() override { --longRuns; }
  bool LongRunActive() const override { return longRuns > 0; }
  void TaskbarProgressIndeterminate() override { taskbar = "busy"; }
  void TaskbarProgressValue(int v) override { taskbar = std::to_string(v); }
  void TaskbarProgressReset() override { taskbar = "none"; }
  std::string CurrentProjectfile() const override { return project; }
  int longRuns = 0;
  std::string taskbar = "none", project;
};

// Keeps the last value of each display state, and in log the order of the running, idle and
// view-preparation calls, so that a test can check both the final picture and the sequence.
class RecordingView : public IBenchmarkView {
 public:
  // The stop button follows the running state here, so going idle also clears stopEnabled without
  // a separate SetStopEnabled call.
  void SetRunning(bool r) override {
    running = r;
    stopEnabled = r;
    log.push_back(r ? "running" : "idle");
  }
  void SetStopEnabled(bool e) override { stopEnabled = e; }
  void SetResultTabsEnabled(bool e) override { tabs = e; }
  // A bar number other than 1 lands in bar2, while the upper limit of 100 is checked for bar 2
  // alone.
  void SetProgress(int bar, int p) override {
    (bar == 1 ? bar1 : bar2) = p;
    if (bar == 2) {
      EXPECT_LE(p, 100);
    }
  }
  void SetTimeLeft(const std::string& t) override { timeLeft = t; }
  // The counter is raised before the callback, so onPoll sees polls == 1 during the first poll;
  // StopMidway depends on this order.
  void Poll() override {
    ++polls;
    if (onPoll) onPoll();
  }
  void ShowMessage(const std::string& t) override { messages.push_back(t); }
  void ResultTextsChanged() override { ++textsShown; }
  void SetClipboardLine(const std::string& l) override { line = l; }
  void CopyClipboardLine() override { clipboard = line; }
  void PrepareViews() override { log.push_back("views"); }
  // Flattens the call to "picture:preset:path", for example "4:-1:_Export MaxPloss.bmp", so that a
  // whole list can be compared at once.
  void SavePicture(TBenchmarkPicture w, int preset, const std::string& path) override {
    pictures.push_back(std::to_string(static_cast<int>(w)) + ":" + std::to_string(preset) + ":" + path);
  }
  void JumpToPage(int p) override { page = p; }

  bool running = false, stopEnabled = false, tabs = false;
  // -1 means "never set"; page stays at -1 when a run ends without changing the tab.
  int bar1 = -1, bar2 = -1, polls = 0, textsShown = 0, page = -1;
  std::string timeLeft = "...", line, clipboard;
  std::vector<std::string> messages, log, pictures;
  std::function<void()> onPoll;
};

class BenchmarkSession : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    SetHost(&host);
    Engine().CircuitData.push_back(Inverter("A"));
    Engine().CircuitData.push_back(Inverter("B"));
    // The two presets differ in power, which lets a test tell from Pacmax which one a grid point
    // was built from.
    Engine().CircuitData[1].DCAC.Pacmax = 8000;
    AddSwitchAndDiode();
    host.PresetBoxAdd("A");
    host.PresetBoxAdd("B");
    // Makes B the current preset, so a run with AllPresets off has to calculate index 1 and leave
    // index 0 alone.
    host.PresetBoxSetItemIndex(1);
    in.UinCells = {"400", "800", "1000"};
    in.CosphiCells = {"1,00", "0.95", "0,90"};  // either separator
    in.PacSteps = 20;
    in.PacSpacing = 0;
    in.Threads = 3;
    in.Export.Template = "%PS-1%%TB%%EE-1,0,0%";
  }
  void TearDown() override {
    // The host is a member of this fixture, so the global pointer to it has to go before the
    // fixture is destroyed.
    SetHost(nullptr);
    Engine().Reset();
  }

  // What a run switches on must be taken back however it ends: completed, stopped, refused because
  // of its input, or left by an exception.
  void ExpectIdle() {
    EXPECT_FALSE(session.Running());
    EXPECT_FALSE(view.running);
    EXPECT_FALSE(view.stopEnabled);
    EXPECT_EQ(host.longRuns, 0);
    EXPECT_EQ(host.taskbar, "none");
    EXPECT_FALSE(Engine().ReportingDisabled);
    EXPECT_FALSE(TBenchmarkRun::Active());
  }

  CountingHost host;
  RecordingView view;
  // Members are built in declaration order and destroyed in reverse, so view has to stand before
  // the session that is given it.
  TBenchmarkSession session{view};
  TBenchmarkInputs in;
};

TEST_F(BenchmarkSession, GridEntryErrors) {
  const struct {
    const char* name;
    std::vector<std::string> uin, cosphi;
  } cases[] = {
      {"empty cell", {"400", ""}, {"1,00"}},
      {"thousands separator", {"1.000,5"}, {"1"}},
      {"blank inside", {"4 00"}, {"1"}},
      {"power factor 0", {"400"}, {"0"}},
      {"power factor above 1", {"400"}, {"1,01"}},
      {"negative power factor", {"400"}, {"-0,9"}},
      {"no voltage rows", {}, {"1"}},
      {"no power-factor rows", {"400"}, {}},
      {"text", {"viel"}, {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view.messages.clear();
    in.UinCells = c.uin;
    in.CosphiCells = c.cosphi;
    // A refused entry still returns true; false is the answer to a call made while a run is under
    // way.
    EXPECT_TRUE(session.Run(in));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], "Bitte korrigieren Sie die Eingaben für die Scharparameter Uin und/oder cosφ.");
    EXPECT_EQ(view.polls, 0);  // no worker started
    EXPECT_TRUE(session.ScharValues.empty());
    EXPECT_FALSE(view.tabs);
    ExpectIdle();
  }
}

TEST_F(BenchmarkSession, RunOfTheCurrentPreset) {
  in.AllPresets = false;
  in.ExportSurfaceGraph[1] = true;
  in.Export.CopyToClipboardAuto = true;
  bool sawRunning = false;
  // Run returns only when the run is over, so its running state can be observed only from inside a
  // poll. sawRunning is overwritten each time, and the value checked later is that of the last
  // poll.
  view.onPoll = [&] {
    sawRunning = session.Running() && host.longRuns == 1 && Engine().ReportingDisabled && view.stopEnabled;
    // A second run cannot start inside one.
    EXPECT_FALSE(session.Run(in));
    ASSERT_NE(session.CurrentRun(), nullptr);
    // With a single preset to calculate, each of the three power factors becomes a share of its
    // own.
    EXPECT_EQ(session.CurrentRun()->WorkerCount(), 3u);
  };
  ASSERT_TRUE(session.Run(in));
  EXPECT_TRUE(sawRunning);
  ExpectIdle();
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(session.global_circuitdata_index, 1);
  EXPECT_EQ(session.CalculatedPresets, std::vector<int>{1});
  // Every preset has all points; only the current one is calculated.
  ASSERT_EQ(session.ScharValues.size(), 2u);
  EXPECT_FALSE(session.ScharValues[0][0][0].Calculated);
  EXPECT_EQ(session.ScharValues[0][0][0].EuroEta, 0.0);
  for (const auto& row : session.ScharValues[1])
    for (const TScharValue& p : row) {
      EXPECT_TRUE(p.Calculated);
      // At the point's own power, as CalcSystemLosses gives it.
      TCircuitData c = Engine().CircuitData[1];
      // The step's power goes in as Pacmax. For the 8000 W point, 20 even steps are 400 W apart,
      // so CalcValues[7] stands for 3200 W.
      c.DCAC.cosphi = p.cosphi;
      c.DCAC.Uin = p.Uin;
      c.DCAC.Pacmax = p.CalcValues[7].Pac;
      const double expect = CalcSystemLosses(c);
      EXPECT_NEAR(p.CalcValues[7].Ploss, expect, 1e-9 * expect);
    }
  EXPECT_EQ(session.ScharValues[1][0][0].Pacmax, 8000);
  // The texts hold the current preset only.
  EXPECT_EQ(session.Texts.ResultGrid.size(), 1 + 1 + 9 + 3 + 4u);
  EXPECT_EQ(session.Texts.ResultGrid[1][0], "B");
  EXPECT_EQ(view.textsShown, 1);
  // rfind with position 0 tests for a prefix; the template puts the preset's name and a tab first.
  EXPECT_EQ(view.line.rfind("B\t", 0), 0u);
  EXPECT_EQ(view.clipboard, view.line);
  EXPECT_EQ(view.log, (std::vector<std::string>{"running", "views", "idle"}));
  EXPECT_TRUE(view.tabs);
  EXPECT_EQ(view.pictures, std::vector<std::string>{"4:-1:_Export MaxPloss.bmp"});
  EXPECT_EQ(view.page, 5);
  EXPECT_EQ(view.bar1, 100);
  EXPECT_EQ(view.bar2, 100);
  // timeLeft starts as "...", so a final 's' shows that it was updated during the run.
  EXPECT_EQ(view.timeLeft.back(), 's');
  EXPECT_EQ(session.temp_plossmin, 1e9);
}

TEST_F(BenchmarkSession, StopMidway) {
  in.Export.ExportToFile = true;
  in.Export.FileName = (fs::path(testing::TempDir()) / "stopped").string();
  in.PacSteps = 400;  // long enough to be stopped in its first poll
  view.onPoll = [&] {
    // Stop is called once, from inside Run, while the workers still have most of 400 steps per
    // point ahead of them.
    if (view.polls == 1) session.Stop();
  };
  ASSERT_TRUE(session.Run(in));
  ExpectIdle();
  EXPECT_TRUE(session.CancelPressed());
  EXPECT_TRUE(view.tabs);  // enabled by Stop
  EXPECT_EQ(view.page, -1);  // no tab change
  EXPECT_TRUE(view.pictures.empty());
  EXPECT_TRUE(view.line.empty());  // no export
  EXPECT_FALSE(fs::exists(in.Export.FileName + " [A].txt"));
  // The table holds the head and the first preset's rows, Memo1 its lines 1 to 8.
  EXPECT_EQ(session.Texts.ResultGrid.size(), 1 + 1 + 9 + 3 + 4u);
  EXPECT_EQ(session.Texts.Memo1.size(), 2 + 8u);
  // Not everything was calculated, and what was not is marked.
  size_t calculated = 0, all = 0;
  for (const auto& preset : session.ScharValues)
    for (const auto& row : preset)
      for (const TScharValue& p : row)
        for (const TCalcValues& cv : p.CalcValues) {
          ++all;
          if (cv.Calculated) {
            ++calculated;
          } else {
            EXPECT_EQ(cv.Ploss, 0.0);
          }
        }
  // The grid has 2 presets × 9 points × 400 steps = 7200 entries; at least one of them must be
  // missing, or the stop came too late to test anything.
  EXPECT_LT(calculated, all);
}

TEST_F(BenchmarkSession, FailingShareIsReported) {
  // The divisor is 0 at 400 V, while 800 V gives 7.5 and 1000 V gives 5, so a share fails exactly
  // when it reaches the 400 V point.
  Engine().Devices[0].LossFractions[0].SwitchingFrequency = "3000/(Uin-400)";
  in.CosphiCells = {"1"};
  // All presets: one share each, and the share of A ends at its first point.
  ASSERT_TRUE(session.Run(in));
  ExpectIdle();
  ASSERT_EQ(view.messages.size(), 1u);  // one line for A and one for B
  EXPECT_EQ(view.messages[0].rfind("Benchmark-Berechnung fehlgeschlagen: ", 0), 0u);
  EXPECT_NE(view.messages[0].find("\nBenchmark-Berechnung fehlgeschlagen: "), std::string::npos);
  // Each failing share leaves its own report, although the user sees both failures joined in one
  // message.
  EXPECT_EQ(Engine().Reports.size(), 2u);
  EXPECT_EQ(view.page, 5);  // the run is presented all the same
  // The current preset alone: one share per input voltage, so only 400 V fails.
  in.AllPresets = false;
  view.messages.clear();
  ASSERT_TRUE(session.Run(in));
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].find('\n'), std::string::npos);
  const auto& row = session.ScharValues[1][0];
  EXPECT_FALSE(row[0].Calculated);
  EXPECT_TRUE(row[1].Calculated);
  EXPECT_TRUE(row[2].Calculated);
}

TEST_F(BenchmarkSession, ExportErrorEndsTheRunAndIsPassedOn) {
  // The x is no whole number, so evaluating the template throws once the first preset is exported.
  in.Export.Template = "%PLx,0,0%";
  // Asks for a picture, so that the empty picture list below shows the exception came before the
  // picture export.
  in.ExportChipareaGraph = true;
  EXPECT_THROW(session.Run(in), ConversionError);
  ExpectIdle();
  EXPECT_EQ(view.textsShown, 1);
  EXPECT_TRUE(view.pictures.empty());
  EXPECT_EQ(view.page, -1);
  // The next run starts as usual.
  in.Export.Template = "%TB%";
  EXPECT_TRUE(session.Run(in));
  EXPECT_EQ(view.page, 5);
}

TEST_F(BenchmarkSession, NoPresetOrNoneSelected) {
  in.AllPresets = false;
  host.PresetBoxSetItemIndex(-1);
  ASSERT_TRUE(session.Run(in));
  // A run without any share still polls once before it ends.
  EXPECT_EQ(view.polls, 1);
  // Only the head row is there, as no preset's results were appended.
  EXPECT_EQ(session.Texts.ResultGrid.size(), 1u);
  ExpectIdle();
  Engine().CircuitData.clear();
  in.AllPresets = true;
  view.log.clear();
  ASSERT_TRUE(session.Run(in));
  EXPECT_TRUE(session.ScharValues.empty());
  EXPECT_EQ(view.log, (std::vector<std::string>{"running", "idle"}));  // no view preparation
  ExpectIdle();
}

}  // namespace
