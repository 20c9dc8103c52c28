// The benchmark run on worker threads, and the weighted efficiencies.
//
//   Run/W       a grid of about 1,000 operating points of the 12-device preset,
//               shaped so that the run has W workers (one power-factor row
//               each; one worker: a single row and column). "points_per_s"
//               counts operating points (power steps and weighted points),
//               "speedup" compares with one worker on the same number of
//               points, "per_worker" is speedup / W (target at least 0.85 up
//               to the machine's cores). "cpu_per_point" is the processor
//               time of all workers per point: it stays flat when the workers
//               do not slow each other down, whatever else loads the machine.
//   EuroCec12   European plus CEC efficiency of the 12-device preset (target
//               below 20 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "engine/benchmark.h"
#include "engine/efficiency.h"
#include "engine/headless_host.h"
#include "engine/state.h"
#include "three_level12.h"

namespace {

constexpr int kPoints = 1000;

HeadlessHost& Headless() {
  static HeadlessHost host;
  return host;
}

// W power-factor rows of one input voltage, each with kPoints / W − 7 power
// steps, so W · (steps + 7) is about kPoints.
TScharValues Grid(int workers) {
  TScharValues grid(1);
  const TCircuitData& preset = Engine().CircuitData[0];
  const int steps = std::max(2, kPoints / workers - 7);
  grid[0].resize(workers);
  for (int c = 0; c < workers; ++c) {
    grid[0][c].resize(1);
    BuildScharValue(grid[0][c][0], preset, 1.0 - 0.01 * c, 800, steps, PacSpacingLinear, Headless().MainParser());
  }
  return grid;
}

long PointsOf(const TScharValues& grid) {
  long n = 0;
  for (const auto& row : grid[0])
    for (const TScharValue& p : row) n += static_cast<long>(p.CalcValues.size()) + 7;
  return n;
}

// Seconds of one run over the grid.
double RunOnce(TScharValues& grid) {
  const auto t0 = std::chrono::steady_clock::now();
  TBenchmarkRun run;
  run.Start(grid, PartitionBenchmark(grid, {0}, false));
  run.WaitFinished(std::chrono::hours(1));
  run.Finish();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Seconds per operating point with one worker, measured once.
double SingleWorkerSecondsPerPoint() {
  static const double s = [] {
    TScharValues grid = Grid(1);
    RunOnce(grid);  // warm-up
    double best = 1e9;
    for (int i = 0; i < 3; ++i) best = std::min(best, RunOnce(grid));
    return best / static_cast<double>(PointsOf(grid));
  }();
  return s;
}

void BM_Run(benchmark::State& state) {
  SetHost(&Headless());
  bench_presets::BuildThreeLevel12();
  const int workers = static_cast<int>(state.range(0));
  TScharValues grid = Grid(workers);
  const long points = PointsOf(grid);
  const double single = SingleWorkerSecondsPerPoint() * static_cast<double>(points);
  double total = 0;
  long runs = 0;
  const std::clock_t cpu0 = std::clock();
  for (auto _ : state) {
    const double s = RunOnce(grid);
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  state.SetItemsProcessed(runs * points);
  const double speedup = single / (total / static_cast<double>(runs));
  state.counters["points"] = static_cast<double>(points);
  state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(runs * points), benchmark::Counter::kIsRate);
  state.counters["speedup"] = speedup;
  state.counters["per_worker"] = speedup / workers;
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

void WorkerCounts(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int w : {1, 2, 4})
    if (w <= cores) b->Arg(w);
  if (cores > 4) b->Arg(cores);
}

}  // namespace

BENCHMARK(BM_Run)->Apply(WorkerCounts)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EuroCec12)->Unit(benchmark::kMillisecond);
