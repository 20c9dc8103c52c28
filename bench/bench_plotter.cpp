// The function plotter: a time-function repaint after a keystroke, and the
// sweep of a 4 × 20-point efficiency-curve family on the GUI thread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>

#include "datafiles/projectfile.h"
#include "engine/headless_host.h"
#include "engine/state.h"
#include "platform/format.h"
#include "views/plotterfrm.h"

namespace {

struct Fixture {
  HeadlessHost host;
  Tplotterform* form = nullptr;
  Fixture() {
    static int argc = 1;
    static char name[] = "bench_plotter";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    SetHost(&host);
    SetUserDecimalSeparator(',');
    OpenProjectFile(ZEPHALON_TEST_DATA "/datafiles/project.zpj");
    // A preset of twelve devices: the fixture's devices repeated.
    auto& devices = Engine().Devices;
    const size_t n = devices.size();
    for (size_t i = 0; devices.size() < 12; ++i) devices.push_back(devices[i % n]);
    host.PresetBoxSetItemIndex(0);
    form = new Tplotterform;
    form->resize(1000, 640);
    form->show();
    form->DeviceSelectBoxDropDown();
    form->DeviceSelectBox->setCurrentIndex(0);
    form->DeviceSelectBoxChange();
    form->LossFractionSelectBox->setCurrentIndex(0);
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void TimeFunctionRepaint(benchmark::State& state) {
  Fixture& f = F();
  f.form->DrawSelectBox->setCurrentIndex(static_cast<int>(state.range(0)));
  for (auto _ : state) f.form->RepaintGraph();
}
// 3 AC inductor current, 5 semiconductor losses, 6 duty cycle; 200 steps per curve.
BENCHMARK(TimeFunctionRepaint)->Arg(3)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

void EfficiencySweep(benchmark::State& state) {
  Fixture& f = F();
  f.form->ScharParameterSelectBox->setCurrentIndex(2);
  f.form->ScharStepsEdit->setValue(4);
  f.form->EtaStepCountEdit->setValue(20);
  for (auto _ : state) f.form->CalcEtasBtnClick();
}
BENCHMARK(EfficiencySweep)->Unit(benchmark::kMillisecond);

}  // namespace
