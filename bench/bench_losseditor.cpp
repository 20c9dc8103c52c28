// Repaint of the loss-fraction editor's waveform previews after a keystroke:
// a change of the current scale runs the editor's ValueChanged, which
// evaluates the working copy, computes the duty-cycle, current and level
// views and draws all four. N is the number of samples per period view (the
// pixel columns of the plot area).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTabWidget>

#include "editors/losseditorfrm.h"
#include "engine/defaults.h"
#include "engine/host.h"
#include "engine/presets.h"
#include "engine/state.h"

namespace {

void EnsureApp() {
  static int argc = 1;
  static char name[] = "bench_losseditor";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
}

struct Fixture {
  TDevice device = NewDevice(DeviceIGBT);
  TLossFraction work = NewLossFraction();
  Tlosseditorform editor;

  Fixture(int samples, int item) {
    Engine().CircuitData.clear();
    AddCircuitPreset();
    TCircuitData& c = Engine().CircuitData.back();
    c.General.NrOfVoltageLevels = 3;
    c.General.LevelVoltagesValues = {0, 400, 800};
    work.DeviceCurrentType = static_cast<uint8_t>(item);
    work.DeviceCurrentOwnEquation = "30*sin(2*pi*50*t)";
    work.SwitchingFrequency = "fsw_dc1";
    editor.CircuitData = &c;
    editor.Device = &device;
    editor.LossFraction = &work;
    // The plot area has width - 40 + 1 columns.
    editor.PaintBox1->setFixedSize(samples + 39, 200);
    editor.PaintBox2->setFixedSize(samples + 39, 250);
    editor.GUIUpdate = true;
    editor.DCDCNumberBox->addItem("1");
    editor.DCDCNumberBox->setCurrentIndex(0);
    editor.DeviceCurrentBox->setCurrentIndex(item);
    editor.SwitchingFrequencyEdit->setText("fsw_dc1");
    editor.GUIUpdate = false;
    editor.show();
    editor.DeviceCurrentOwnEquationPeak = 30;
    editor.ValueChanged();
  }
};

void KeystrokeRepaint(benchmark::State& state) {
  EnsureApp();
  Fixture f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Third argument 1: the level-view tab is showing and is redrawn as well.
  if (state.range(2)) f.editor.PageControl->setCurrentIndex(2);
  double scale = 1;
  for (auto _ : state) {
    scale = scale == 1 ? 1.5 : 1;
    f.editor.DeviceCurrentScaleEdit->setValue(scale);
    benchmark::DoNotOptimize(f.editor.LastCurrentView.curve.data());
  }
  state.counters["samples"] = static_cast<double>(f.editor.LastCurrentView.curve.size());
  state.SetLabel(f.editor.DeviceCurrentBox->currentText().toStdString());
}

// Items: 4 AC output current, 5 own AC formula, 0 DC/DC switch current.
BENCHMARK(KeystrokeRepaint)
    ->ArgsProduct({{1000}, {4, 5, 0}, {0}})
    ->Args({1000, 4, 1})
    ->Args({2000, 4, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
