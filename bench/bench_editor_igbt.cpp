// The IGBT editor on a device with every curve family filled (5 sets each):
// opening it and going through its tabs, and the refit after a point edit.
#include <benchmark/benchmark.h>

#include <QTabWidget>
#include <QTableWidget>

#include "bench_app.h"
#include "editors/igbteditfrm.h"
#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/devices.h"

namespace {

QApplication& App() { return OffscreenApp(); }

std::vector<double> Row(double scale) {
  std::vector<double> y;
  for (int i = 0; i < 8; ++i) y.push_back(scale * (0.3 + 0.01 * i + 0.0005 * i * i));
  return y;
}

const std::vector<double> kX = {0, 25, 50, 100, 150, 200, 300, 400};
const std::vector<double> kRg = {1, 2, 3, 5, 8, 12, 18, 25};

// Eight curve families of five sets each; the families over current hold
// three voltages per set.
TDevice FullDevice() {
  TDevice d = NewDevice(DeviceIGBT);
  for (int s = 0; s < 5; ++s) {
    const int t = 25 + 30 * s;
    TConductionLosses c{t, 15, kX, Row(3), {}};
    d.ConductionLosses.push_back(c);
    TSwitchingOnLosses on;
    on.Temperature = t;
    TSwitchingOffLosses off;
    off.Temperature = t;
    TSwitchingRecLosses rec;
    rec.Temperature = t;
    TSwitchingReverseRecoveryCharges qrr;
    qrr.Temperature = t;
    for (uint16_t u : {400, 600, 800}) {
      on.Voltages.push_back(u);
      on.Currents.push_back(kX);
      on.Eon.push_back(Row(u * 1e-5));
      off.Voltages.push_back(u);
      off.Currents.push_back(kX);
      off.Eoff.push_back(Row(u * 2e-5));
      rec.Voltages.push_back(u);
      rec.Currents.push_back(kX);
      rec.Erec.push_back(Row(u * 1e-6));
      qrr.Currents.push_back(u);
      qrr.dIfdt.push_back(Row(1e9));
      qrr.Qrr.push_back(Row(1e-6));
    }
    d.SwitchingOnLosses.push_back(on);
    d.SwitchingOffLosses.push_back(off);
    d.SwitchingRecLosses.push_back(rec);
    d.SwitchingReverseRecoveryCharges.push_back(qrr);
    TSwitchingOnRgLosses onRg;
    onRg.Temperature = t;
    onRg.Resistors = kRg;
    onRg.Eon = Row(0.01);
    d.SwitchingOnRgLosses.push_back(onRg);
    TSwitchingOffRgLosses offRg;
    offRg.Temperature = t;
    offRg.Resistors = kRg;
    offRg.Eoff = Row(0.02);
    d.SwitchingOffRgLosses.push_back(offRg);
    TSwitchingRecRgLosses recRg;
    recRg.Temperature = t;
    recRg.Resistors = kRg;
    recRg.Erec = Row(0.001);
    d.SwitchingRecRgLosses.push_back(recRg);
  }
  CalcSwitchCoefficients(d);
  SortDeviceCurves(d);
  return d;
}

// Opening the editor and showing each of its six curve tabs.
void BM_OpenAndSwitchTabs(benchmark::State& state) {
  App();
  TIGBTEditForm editor;
  TDevice device = FullDevice();
  editor.Device = &device;
  for (auto _ : state) {
    editor.show();
    for (int i = 0; i < editor.PageControl->count(); ++i) {
      editor.PageControl->setCurrentIndex(i);
      QApplication::processEvents();
    }
    editor.hide();
  }
}
BENCHMARK(BM_OpenAndSwitchTabs)->Unit(benchmark::kMillisecond);

// One point typed into a grid (argument: the tab, 0 the logarithmic conduction
// fit, 1 Eon(Ic)), then leaving the grid: the device refitted and the controls
// refreshed and the view redrawn.
void BM_RefitAfterPointEdit(benchmark::State& state) {
  App();
  TIGBTEditForm editor;
  TDevice device = FullDevice();
  editor.Device = &device;
  editor.show();
  const int tab = static_cast<int>(state.range(0));
  editor.PageControl->setCurrentIndex(tab);
  TCurveFamilyTab* family = tab == 0 ? editor.ConductionTab : editor.SwitchOnTab;
  QTableWidget* grid = family->Grid;
  int k = 0;
  for (auto _ : state) {
    // A value not typed before, so the edited curve is fitted anew.
    grid->item(3, 1)->setText(QStringLiteral("1,%1").arg(++k));
    family->GridExit();
    editor.PaintNow();  // the redrawing
  }
  editor.hide();
}
BENCHMARK(BM_RefitAfterPointEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
