/*
 * Calculates a list of operating points on a pool of threads that draw indices from a shared
 * atomic counter. Each worker owns a parser and its loss fractions, and writes only to the result
 * row of the point it holds, so results need no lock. The mutex guards the recorded failure and
 * the count of ended workers, while the calling thread polls until all have ended.
 */
#include "engine/parameterbatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/benchmark.h"
#include "engine/circuitvalues.h"
#include "engine/losses.h"
#include "engine/plugins.h"
#include "engine/state.h"
#include "platform/formula/parser.h"
#include "platform/numeric.h"

namespace {

// Collects one point's results by device index. It holds references only, so the fractions and the
// result row must outlive it.
class PointSink : public ILossSink {
 public:
  PointSink(std::vector<std::deque<TLossFraction>>& fractions, std::vector<TPointDeviceResult>& out, double heatsink)
      : fractions_(fractions), out_(out), heatsink_(heatsink) {}
  std::deque<TLossFraction>& LossFractions(size_t i) override { return fractions_[i]; }
  void DeviceSkipped(size_t i, const TDeviceSetup&) override { out_[i] = {0, 0, 0, 0, heatsink_}; }
  void DeviceDone(size_t i, const TFractionLosses& s, double tj) override {
    out_[i] = {s.Conduction, s.SwitchOn, s.SwitchOff, s.Recovery, tj};
  }

 private:
  std::vector<std::deque<TLossFraction>>& fractions_;
  std::vector<TPointDeviceResult>& out_;
  double heatsink_;
};

}  // namespace

// Frequency and period are set together because the calculation reads both: 50 Hz gives 0.02 s.
void ApplyParameterPoint(const TParameterPoint& p, TCircuitData& c, TCalcSettings& s) {
  TDCAC& a = c.DCAC;
  a.Uin = p.Uin;
  a.Iinmax = p.Iinmax;
  a.Uac_rms = p.Uac_rms;
  a.Pacmax = p.PacKW > 0 ? p.PacKW * 1000 : 1.0;
  a.cosphi = p.Cosphi;
  a.cosphi_cap = p.Capacitive;
  s.HeatsinkTemperature = RoundToInt(p.Heatsink);
  s.GridFrequency = p.GridFrequency;
  s.GridPeriod = 1.0 / p.GridFrequency;
}

std::optional<std::vector<std::vector<TPointDeviceResult>>> CalcParameterPoints(
    const TCircuitData& Preset, const TDeviceList& Devices, const TCalcSettings& Settings,
    const std::vector<TParameterPoint>& Points, unsigned Threads, const std::function<bool(size_t)>& Poll) {
  std::vector<std::vector<TPointDeviceResult>> results(Points.size(),
                                                       std::vector<TPointDeviceResult>(Devices.size()));
  // Puts the previous reporting state back on every way out, including the throw of a failure.
  struct Restore {
    bool before = Engine().ReportingDisabled.exchange(true);
    ~Restore() { Engine().ReportingDisabled.store(before); }
  } restore;
  const PluginCalculationScope plugins;

  std::atomic<size_t> next{0}, done{0};
  std::atomic<bool> stop{false};
  std::mutex m;
  std::condition_variable cv;
  size_t ended = 0;
  std::optional<ParameterPointError> failure;
  const size_t threads = std::min<size_t>(Threads ? Threads : TBenchmarkRun::Cores(), Points.size());
  auto work = [&] {
    t_ReportsSuppressed = true;
    FormulaParser parser;
    std::vector<std::deque<TLossFraction>> fractions(Devices.size());
    for (;;) {
      // Tested only before a point is taken; a point already taken is finished.
      if (stop.load()) break;
      const size_t i = next.fetch_add(1);
      if (i >= Points.size()) break;
      try {
        TCircuitData c = Preset;
        TCalcSettings s = Settings;
        ApplyParameterPoint(Points[i], c, s);
        // Fresh copies for each point, since the calculation writes evaluated values into the
        // fractions.
        for (size_t d = 0; d < Devices.size(); ++d) fractions[d] = Devices[d].LossFractions;
        CalcCircuitValues(c, parser, s);
        PointSink sink(fractions, results[i], s.HeatsinkTemperature);
        CalcOperatingPoint(c, Devices, s, parser, sink);
      } catch (const std::exception& e) {
        std::lock_guard lock(m);
        // The lowest index wins. Indices are handed out in order and taken points are finished, so
        // if points 7 and 4 both fail, 4 is reported whichever thread ends first.
        if (!failure || failure->index() > i) failure.emplace(i, e.what());
        stop = true;
      }
      done.fetch_add(1);
    }
    std::lock_guard lock(m);
    ++ended;
    cv.notify_all();
  };
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
  bool cancelled = false;
  {
    std::unique_lock lock(m);
    while (ended < threads) {
      // Poll runs without the mutex, so a slow callback does not hold up workers that are ending
      // or recording a failure.
      lock.unlock();
      if (!cancelled && Poll && Poll(done.load())) {
        cancelled = true;
        stop = true;
      }
      lock.lock();
      cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return ended >= threads; });
    }
  }
  for (std::thread& t : pool) t.join();
  // A failure takes precedence over a cancellation.
  if (failure) throw *failure;
  if (cancelled) return std::nullopt;
  return results;
}
