// The CSV parameter batch on worker threads: 1,000 operating points of the
// 12-device preset. "lines_per_s" counts points; compare 1 thread with all cores.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/benchmark.h"
#include "engine/headless_host.h"
#include "engine/parameterbatch.h"
#include "engine/state.h"
#include "three_level12.h"

namespace {

void BM_ParameterBatch(benchmark::State& state) {
  // The host is static so that the pointer given to SetHost stays valid when the library calls
  // this function again with another iteration count or thread argument.
  static HeadlessHost host;
  SetHost(&host);
  bench_presets::BuildThreeLevel12();
  std::vector<TParameterPoint> points;
  // The fields cycle with periods 50, 20, 30, 10 and 2, so the 1,000 points hold 300 different
  // ones. The first field runs from 600 to 992 in steps of 8.
  for (int i = 0; i < 1000; ++i)
    points.push_back({600.0 + (i % 50) * 8, 0, 230, 5.0 + (i % 20) * 0.5, 40.0 + i % 30, 1.0 - (i % 10) * 0.02,
                      i % 2 == 0, 50});
  const unsigned threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(CalcParameterPoints(Engine().CircuitData[0], Engine().Devices, Engine().CalcSettings,
                                                 points, threads, {}));
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * points.size()), benchmark::Counter::kIsRate);
  SetHost(nullptr);
}

}  // namespace

// Rates need wall time here: the default CPU time is that of the main thread and would leave out
// the workers.
BENCHMARK(BM_ParameterBatch)->Arg(1)->Arg(static_cast<int>(TBenchmarkRun::Cores()))->UseRealTime()
    ->Unit(benchmark::kMillisecond);
