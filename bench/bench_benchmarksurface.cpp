// Turning the benchmark's 3-D surface: one repaint of a 20 × 50 result matrix
// (20 input voltages × 50 power points) at supersampling factor 2, including
// the reduction onto the box — one tick of the rotation.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include "engine/state.h"
#include "platform/gui/diagram/diagrambox.h"
#include "views/benchmarksurface.h"

namespace {

// Times one redraw of a 3-D efficiency surface per iteration, turned a little each time. The data
// is synthetic: Grid fills one preset and one power factor, and RotateSurface passes its address
// to a shown widget. The application has to exist before that widget, and the grid is declared
// before it so that it outlives it.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "bench_benchmarksurface";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
}

TScharValues Grid(int points, int powers) {
  TScharValues g(1);
  g[0].resize(1);
  g[0][0].resize(points);
  for (int u = 0; u < points; ++u) {
    TScharValue& v = g[0][0][u];
    v.cosphi = 1;
    v.Uin = v.UinGrid = 300 + 10 * u;
    v.Pacmax = 10000;
    v.CalcValues.resize(powers);
    for (int k = 0; k < powers; ++k) {
      v.CalcValues[k].Pac = 10000.0 * (k + 1) / powers;
      // Efficiency rises with the root of the power and falls with the square of the voltage
      // index: the last power point gives 98 at u = 0 and about 97.28 at u = 19.
      v.CalcValues[k].Eta = 90 + 8 * std::sqrt((k + 1.0) / powers) - 0.002 * u * u;
      v.CalcValues[k].Calculated = true;
    }
    v.Calculated = true;
  }
  return g;
}

void RotateSurface(benchmark::State& state) {
  EnsureApp();
  Engine().Reset();
  TCircuitData c;
  c.Description = "B6";
  Engine().CircuitData.push_back(c);
  const TScharValues g = Grid(20, 50);
  TBenchmarkSurface s;
  s.resize(1160, 700);
  s.show();
  QApplication::processEvents();
  s.SetGrid(&g);
  s.SurfaceShownFunctionCombobox->setCurrentIndex(SfEta);
  s.PrepareSurface(0);
  for (auto _ : state) {
    s.angleZ -= 0.5;
    s.RepaintGraph();
  }
  state.counters["box_w"] = s.Plot->width();
  state.counters["box_h"] = s.Plot->height();
}
BENCHMARK(RotateSurface)->Unit(benchmark::kMillisecond);

}  // namespace
