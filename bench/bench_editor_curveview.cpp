// A curve view of the device editors repainted as a drag does it (mouse held:
// no mesh) and as a still view (with mesh), at supersampling factor 2, for a
// family of 6 temperature sets × 3 voltages (Eon(Ic)) and a conduction family
// of 6 sets.
#include <benchmark/benchmark.h>

#include "bench_app.h"
#include "editors/curveview.h"
#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/devices.h"

namespace {

// Rising energies over the currents of kX.
std::vector<double> Rising(double scale) {
  std::vector<double> y;
  for (int i = 0; i < 8; ++i) y.push_back(scale * (0.1 + 0.3 * i + 0.02 * i * i));
  return y;
}

const std::vector<double> kX = {0, 25, 50, 100, 150, 200, 300, 400};

TDevice Family6x3() {
  TDevice d = NewDevice(DeviceIGBT);
  for (int s = 0; s < 6; ++s) {
    const int t = 25 + 25 * s;
    d.ConductionLosses.push_back({t, 15, kX, Rising(0.5), {}});
    TSwitchingOnLosses on;
    on.Temperature = t;
    for (uint16_t u : {400, 600, 800}) {
      on.Voltages.push_back(u);
      on.Currents.push_back(kX);
      on.Eon.push_back(Rising(u * 1e-6 * (1 + s * 0.1)));
    }
    d.SwitchingOnLosses.push_back(on);
  }
  CalcSwitchCoefficients(d);
  return d;
}

// Arg 0: kind (0 Eon(Ic), 1 Uce(Ic)); arg 1: mouse held (drag); arg 2: paint box width
// (height 4/5 of it).
void BM_RepaintCurveView(benchmark::State& state) {
  OffscreenApp();
  const TDevice d = Family6x3();
  const CurveViewKind kind = state.range(0) == 0 ? CurveViewKind::SwitchOn : CurveViewKind::Conduction;
  DiagramKit kit;
  DiagramViewState view;
  view.MouseIsDown = state.range(1) != 0;
  CurveViewSettings o;
  const QSize size(int(state.range(2)), int(state.range(2) * 4 / 5));
  TStuetzpunkte orange;
  for (auto _ : state) {
    view.PaintPosition = (view.PaintPosition + 1) % 90;
    PaintCurveView(kit, nullptr, size, 2, d, kind, o, view, orange);
    benchmark::DoNotOptimize(kit.Picture().constBits());
  }
}
BENCHMARK(BM_RepaintCurveView)
    ->Args({0, 1, 520})
    ->Args({0, 0, 520})
    ->Args({1, 1, 520})
    ->Args({1, 0, 520})
    ->Args({0, 1, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
