// A curve view of the device editors repainted as a drag does it (mouse held:
// no mesh) and as a still view (with mesh), at supersampling factor 2, for a
// family of 6 temperature sets × 3 voltages (Eon(Ic)) and a conduction family
// of 6 sets.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "editors/curveview.h"
#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/devices.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_editor_curveview";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

std::vector<double> Row(double scale) {
  std::vector<double> y;
  for (int i = 0; i < 8; ++i) y.push_back(scale * (0.3 + 0.01 * i + 0.0005 * i * i));
  return y;
}

const std::vector<double> kX = {0, 25, 50, 100, 150, 200, 300, 400};

TDevice Family6x3() {
  TDevice d = NewDevice(DeviceIGBT);
  for (int s = 0; s < 6; ++s) {
    const int t = 25 + 25 * s;
    d.ConductionLosses.push_back({t, 15, kX, Row(3), {}});
    TSwitchingOnLosses on;
    on.Temperature = t;
    for (uint16_t u : {400, 600, 800}) {
      on.Voltages.push_back(u);
      on.Currents.push_back(kX);
      on.Eon.push_back(Row(u * 1e-5 * (1 + s * 0.1)));
    }
    d.SwitchingOnLosses.push_back(on);
  }
  CalcSwitchCoefficients(d);
  return d;
}

// Arg 0: kind (0 Eon(Ic), 1 Uce(Ic)); arg 1: mouse held (drag).
void BM_RepaintCurveView(benchmark::State& state) {
  App();
  const TDevice d = Family6x3();
  const CurveViewKind kind = state.range(0) == 0 ? CurveViewKind::SwitchOn : CurveViewKind::Conduction;
  DiagramKit kit;
  DiagramViewState view;
  view.MouseIsDown = state.range(1) != 0;
  CurveViewSettings o;
  TStuetzpunkte orange;
  for (auto _ : state) {
    view.PaintPosition = (view.PaintPosition + 1) % 90;
    PaintCurveView(kit, nullptr, QSize(520, 420), 2, d, kind, o, view, orange);
    benchmark::DoNotOptimize(kit.Picture().constBits());
  }
}
BENCHMARK(BM_RepaintCurveView)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);

}  // namespace
