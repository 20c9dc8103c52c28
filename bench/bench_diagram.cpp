// Drawing speed of the diagram kit: a 3-D mesh while the view is dragged and
// a 2-D diagram of many curves, each including the reduction onto the box.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>

#include "platform/gui/diagram/diagram.h"

namespace {

// Times a rotating 3-D mesh, a 2-D diagram of ten curves, and the image reduction by itself. The
// two drawing benchmarks reuse one kit and go through the same order for each frame: prepare the
// diagram, set pens and draw lines, then finish it before reading the picture. Each benchmark
// calls EnsureApp first, which creates the application once and selects the offscreen platform
// before constructing it.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "bench_diagram";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

// The largest value in the drawn range is 16 + 2 = 18 at x = 100 and y = 150, just below the axis
// end of 20.
double Surface(double x, double y) { return 0.001 * x * x * (0.6 + y / 150) + 0.02 * x; }

void Mesh3D(benchmark::State& state) {
  EnsureApp();
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  DiagramKit kit;
  DiagramViewState v;
  Frame3DSpec f;
  f.title = "Verluste";
  f.xCaption = "Bauteilstrom [A]";
  f.yCaption = "Temperatur [°C]";
  f.zCaption = "Eon [mJ]";
  f.xMax = 100;
  f.yMin = 25;
  f.yMax = 150;
  f.zMax = 20;
  // Brings the axes to comparable lengths: 100 / 125 = 0.8 stretches the y span to 100 like x, and
  // 100 / 20 / 2 = 2.5 makes z half as long.
  f.yFactor = f.xMax / (f.yMax - f.yMin);
  f.zFactor = f.xMax / f.zMax / 2;
  for (auto _ : state) {
    v.PaintPosition = (v.PaintPosition + 1) % 360;
    kit.Prepare3DDiagram(QSize(800, 600), m, f, v);
    kit.SetPen(QColor(128, 128, 128), m);
    // The first pass draws lines along x at fixed y, the second lines along y at fixed x; together
    // 5,000 points for n = 50.
    for (int pass = 0; pass < 2; ++pass)
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const double a = 100.0 * i / (n - 1), b = 25 + 125.0 * j / (n - 1);
          const double x = pass ? b * 100 / 150 : a, y = pass ? 25 + a * 1.25 : b;
          // Each line starts with a move, otherwise it would be joined to the end of the previous
          // one.
          if (i == 0) kit.MoveTo3D(x, y, Surface(x, y));
          else kit.DrawTo3D(x, y, Surface(x, y));
        }
      }
    kit.FinishDiagram(nullptr);
    benchmark::DoNotOptimize(kit.Picture().constBits());
  }
}
BENCHMARK(Mesh3D)->Args({50, 2})->Args({50, 1})->Unit(benchmark::kMillisecond);

void Curves2D(benchmark::State& state) {
  EnsureApp();
  DiagramKit kit;
  Frame2DSpec f;
  f.title = "Wirkungsgrad";
  f.xCaption = "Pout [kW]";
  f.yCaption = "η [%]";
  f.xMax = 100;
  f.yMax = 100;
  for (auto _ : state) {
    kit.Prepare2DDiagram(QSize(800, 600), 2, f);
    for (int c = 0; c < 10; ++c) {
      kit.SetPen(QColor::fromHsv(c * 36, 255, 200), 4);
      for (int i = 0; i < 500; ++i) {
        // Every curve approaches 98, more slowly as c grows, and so stays below the axis end of
        // 100.
        const double x = i * 0.2, y = 98 * (1 - std::exp(-x / (3.0 + c)));
        if (i == 0) kit.MoveTo(x, y);
        else kit.DrawTo(x, y);
      }
      kit.LegendEntry(QString::number(c));
    }
    kit.FinishDiagram(nullptr);
    benchmark::DoNotOptimize(kit.Picture().constBits());
  }
}
BENCHMARK(Curves2D)->Unit(benchmark::kMillisecond);

void Reduction(benchmark::State& state) {
  EnsureApp();
  QImage big(1600, 1200, QImage::Format_RGB32);
  big.fill(Qt::white);
  for (auto _ : state) benchmark::DoNotOptimize(ReduceImage(big, 2).constBits());
}
BENCHMARK(Reduction)->Unit(benchmark::kMillisecond);

}  // namespace
