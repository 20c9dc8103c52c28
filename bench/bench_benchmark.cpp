// The benchmark run on worker threads, and the weighted efficiencies.
//
//   Run/G/T     one run of the 12-device preset on T threads over grid G:
//               G 0: about 1,000 operating points, 3 power-factor rows of one
//                    input voltage (three shares of equal size);
//               G 1: 3 power factors x 3 input voltages x 20 power steps
//                    (243 operating points, three shares).
//               "points_per_s" counts operating points (power steps and
//               weighted points), "speedup" compares with one thread on the
//               same grid, "per_thread" is speedup / T (target at least 0.85
//               up to the machine's cores). "cpu_per_point" is the processor
//               time of all threads per point in µs: it stays flat when the
//               threads do not slow each other down, whatever else loads the
//               machine (target within 10 % of the one-thread figure).
//   EuroCec12   European plus CEC efficiency of the 12-device preset (target
//               below 20 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

#include "engine/benchmark.h"
#include "engine/efficiency.h"
#include "engine/headless_host.h"
#include "engine/state.h"
#include "three_level12.h"

namespace {

HeadlessHost& Headless() {
  static HeadlessHost host;
  return host;
}

TScharValues Grid(int kind) {
  const TCircuitData& preset = Engine().CircuitData[0];
  const std::vector<double> cosphis = {1.0, 0.95, 0.9};
  const std::vector<double> uins = kind == 0 ? std::vector<double>{800} : std::vector<double>{600, 800, 1000};
  const int steps = kind == 0 ? 1000 / 3 - 7 : 20;
  TScharValues grid(1);
  grid[0].resize(cosphis.size());
  for (size_t c = 0; c < cosphis.size(); ++c) {
    grid[0][c].resize(uins.size());
    for (size_t u = 0; u < uins.size(); ++u)
      BuildScharValue(grid[0][c][u], preset, cosphis[c], uins[u], steps, PacSpacingLinear, Headless().MainParser());
  }
  return grid;
}

long PointsOf(const TScharValues& grid) {
  long n = 0;
  for (const auto& row : grid[0])
    for (const TScharValue& p : row) n += static_cast<long>(p.CalcValues.size() + p.CalcValuesEuroCecEta.size());
  return n;
}

// Seconds of one run over the grid.
double RunOnce(TScharValues& grid, unsigned threads) {
  const auto t0 = std::chrono::steady_clock::now();
  TBenchmarkRun run;
  run.Start(grid, PartitionBenchmark(grid, {0}, false), threads);
  run.WaitFinished(std::chrono::hours(1));
  run.Finish();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Seconds of a run on one thread, per grid, measured once.
double SingleThreadSeconds(int kind) {
  static std::map<int, double> seconds;
  if (!seconds.count(kind)) {
    TScharValues grid = Grid(kind);
    RunOnce(grid, 1);  // warm-up
    double best = 1e9;
    for (int i = 0; i < 3; ++i) best = std::min(best, RunOnce(grid, 1));
    seconds[kind] = best;
  }
  return seconds[kind];
}

void BM_Run(benchmark::State& state) {
  SetHost(&Headless());
  bench_presets::BuildThreeLevel12();
  const int kind = static_cast<int>(state.range(0));
  const unsigned threads = static_cast<unsigned>(state.range(1));
  TScharValues grid = Grid(kind);
  const long points = PointsOf(grid);
  const double single = SingleThreadSeconds(kind);
  double total = 0;
  long runs = 0;
  const std::clock_t cpu0 = std::clock();
  for (auto _ : state) {
    const double s = RunOnce(grid, threads);
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  const double speedup = single / (total / static_cast<double>(runs));
  state.counters["points"] = static_cast<double>(points);
  state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(runs * points), benchmark::Counter::kIsRate);
  state.counters["speedup"] = speedup;
  state.counters["per_thread"] = speedup / threads;
  state.counters["cpu_per_point"] = benchmark::Counter(
      static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC / static_cast<double>(runs * points) * 1e6);
  SetHost(nullptr);
}

void BM_EuroCec12(benchmark::State& state) {
  SetHost(&Headless());
  bench_presets::BuildThreeLevel12();
  const TCircuitData preset = Engine().CircuitData[0];
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalcEuroEta(preset));
    benchmark::DoNotOptimize(CalcCecEta(preset));
  }
  SetHost(nullptr);
}

void GridsAndThreads(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(TBenchmarkRun::Cores());
  for (int kind : {0, 1}) {
    for (int t : {1, 2, 4})
      if (t <= cores) b->Args({kind, t});
    if (cores > 4) b->Args({kind, cores});
  }
}

}  // namespace

BENCHMARK(BM_Run)->Apply(GridsAndThreads)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EuroCec12)->Unit(benchmark::kMillisecond);
