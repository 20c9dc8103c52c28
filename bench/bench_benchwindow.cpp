// The benchmark window's share of a run: one run of about 1,000 operating
// points (the 12-device preset, 3 power factors x 1 input voltage x 326 power
// steps plus the weighted points) through the window, which repaints its
// efficiency, loss and worker previews at every 100 ms poll.
//
//   RunWithPreviews   "gui_share" = processor time of the GUI thread / wall
//                     time of the run, grid building, result texts and views
//                     included; "gui_ms" that time per run; "polls" the
//                     preview paints per run; "paint_ms" one poll's repaint
//                     of the three previews after the run (all curves drawn)
//                     and "poll_share" = paint_ms / the 100 ms poll, the
//                     previews' share of the GUI thread while workers run
//                     (target below 0.05).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <ctime>
#include <memory>

#include "engine/benchmark.h"
#include "engine/headless_host.h"
#include "engine/state.h"
#include "platform/gui/diagram/diagram.h"
#include "platform/gui/diagram/recorder.h"
#include "platform/gui/prompts.h"
#include "three_level12.h"
#include "views/benchmarkfrm.h"

namespace {

// The main window's part: events are delivered at each poll.
class GuiHost : public HeadlessHost {
 public:
  void ProcessEvents() override { QCoreApplication::processEvents(); }
};

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

static void BM_RunWithPreviews(benchmark::State& state) {
  GuiHost host;
  SetHost(&host);
  bench_presets::BuildThreeLevel12();
  host.PresetBoxAdd(Engine().CircuitData[0].Description);
  host.PresetBoxSetItemIndex(0);
  Tbenchmarkform form;
  form.resize(1300, 850);
  form.show();
  QCoreApplication::processEvents();
  FillGridColumn(form.UinGrid, 2, QStringLiteral("Uin [V]"), {QStringLiteral("800")});
  FillGridColumn(form.CosphiGrid, 4, QStringLiteral("cosφ"),
                 {QStringLiteral("1"), QStringLiteral("0,95"), QStringLiteral("0,9")});
  form.PacStepCountEdit->setValue(1000 / 3 - 7);
  form.CalcCurrentCircuit->setChecked(true);
  DiagramRecorder paints;
  form.Preview1Kit().SetRecorder(&paints);
  double gui = 0, wall = 0;
  int runs = 0;
  for (auto _ : state) {
    paints.Clear();
    const double c0 = ThreadSeconds(), w0 = WallSeconds();
    form.StartCalc();
    gui += ThreadSeconds() - c0;
    wall += WallSeconds() - w0;
    ++runs;
  }
  form.Preview1Kit().SetRecorder(nullptr);
  const double p0 = ThreadSeconds();
  for (int i = 0; i < 20; ++i) {
    form.PaintBox2Paint();
    form.PaintBox3Paint();
    form.PaintBox4Paint();
  }
  const double paint = (ThreadSeconds() - p0) / 20;
  state.counters["paint_ms"] = paint * 1000;
  state.counters["poll_share"] = paint / 0.1;
  state.counters["gui_share"] = gui / wall;
  state.counters["gui_ms"] = gui * 1000 / runs;
  state.counters["polls"] = paints.starts;
  SetHost(nullptr);
}
BENCHMARK(BM_RunWithPreviews)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ScriptedPrompts prompts;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
