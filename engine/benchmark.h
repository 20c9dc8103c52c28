#pragma once
// The benchmark: a grid of operating points (preset × power-factor row ×
// input-voltage row, each with its power steps and seven European/CEC points),
// the partition of the grid into worker shares, the workers (TCalcThread) and
// the run that owns them.
//
// The grid is built on the GUI thread before the workers start. Each worker
// then writes only the points of its share and its own progress slot, reads
// an immutable snapshot of the devices and settings taken when the run
// starts, and has its own formula evaluator. The GUI thread may read the
// points' power, losses and efficiencies and the progress slots while workers
// run (those are atomics); everything else only after the run has finished.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/model.h"

class FormulaParser;
class PluginCalculationScope;
class TBenchmarkRun;

// A Double that one thread writes while another may read it, copied like a
// plain value.
class SharedDouble {
 public:
  SharedDouble(double v = 0) : v_(v) {}
  SharedDouble(const SharedDouble& o) : v_(o) {}
  SharedDouble& operator=(const SharedDouble& o) { return *this = static_cast<double>(o); }
  SharedDouble& operator=(double v) {
    v_.store(v, std::memory_order_relaxed);
    return *this;
  }
  operator double() const { return v_.load(std::memory_order_relaxed); }

 private:
  std::atomic<double> v_;
};

// One power point.
struct TCalcValues {
  SharedDouble Pac;    // W, set when the grid is built
  SharedDouble Ploss;  // W, losses with the loss multipliers
  SharedDouble Eta;    // percent, limited below at 0
};

// One device at one operating point (entry i belongs to device i of the list).
struct TThreadDevice {
  Guid ID;
  std::deque<TLossFraction> LossFractions;  // private copies, IDs kept
  // Per power step, W, before the loss multiplier.
  std::vector<double> ConductionLossValues, SwitchOnLossValues, SwitchOffLossValues, SwitchRecLossValues;
  // At the point calculated last (after a complete run the 100 % weighted point).
  double ConductionLossSum = 0, SwitchOnLossSum = 0, SwitchOffLossSum = 0, SwitchRecLossSum = 0;
  double CalculatedJunctionTemperature = 0;
};

// The power fractions of the weighted points 1 to 7.
inline constexpr double kEuroCecShares[7] = {0.05, 0.10, 0.20, 0.30, 0.50, 0.75, 1.00};

// One operating point: one preset, one power factor, one input voltage.
struct TScharValue {
  double cosphi = 0;
  double Uin = 0;     // V, inside the preset's input-voltage range
  double Pacmax = 0;  // W, the preset's AC power derived at this point
  std::vector<TCalcValues> CalcValues;               // the power steps
  std::array<TCalcValues, 7> CalcValuesEuroCecEta;   // points 1..7 at index 0..6
  TCircuitData CircuitData;                          // the point's own preset copy
  std::vector<TThreadDevice> ThreadDevices;          // one per device
  SharedDouble PlossMax, EtaMax, EuroEta, CecEta;
};

// [preset][power-factor row][input-voltage row]
using TScharValues = std::vector<std::vector<std::vector<TScharValue>>>;

// Fills a point from a preset: a copy with its IDs kept, the power factor and
// the input voltage (clamped into the preset's range) set and derived with
// Parser; Pacmax := the derived AC power (input-current limit and derating act
// here, once); PacSteps power steps spaced by PacSpacing (GetPacStep) up to
// Pacmax; the seven weighted points; a TThreadDevice per device of
// Engine().Devices with copies of its loss fractions. Results are 0.
void BuildScharValue(TScharValue& Point, const TCircuitData& Preset, double cosphi, double Uin, int PacSteps,
                     int PacSpacing, FormulaParser& Parser);

// ---------------------------------------------------------------- shares

enum class ShareKind { WholePreset, CosphiRow, UinRow };

struct TWorkerShare {
  int ScharValueIndex = 0;
  int CosphiIndex = -1;  // -1: every row
  int UinIndex = -1;     // -1: every row
  ShareKind Kind = ShareKind::WholePreset;
};

// The workers of a run, in creation order: for every calculated preset (list
// order) one worker when all presets are calculated and there is more than
// one, otherwise one per input-voltage row when the preset has a single
// power-factor row, else one per power-factor row.
std::vector<TWorkerShare> PartitionBenchmark(const TScharValues& Grid, const std::vector<int>& CalculatedPresets,
                                             bool AllPresets);

// ---------------------------------------------------------------- worker

class TCalcThread {
 public:
  // Stores the indices and starts the thread at once.
  TCalcThread(int ThreadIndex, int ScharValueIndex, int CosphiIndex, int UinIndex, TBenchmarkRun& Run);
  // Asks the thread to stop and waits for it.
  ~TCalcThread();
  TCalcThread(const TCalcThread&) = delete;
  TCalcThread& operator=(const TCalcThread&) = delete;

  // Asks the thread to stop before its next power step.
  void Terminate() { terminate_.store(true, std::memory_order_relaxed); }
  void Join();

  // After Join: whether the worker ended with an error, and its text.
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }

 private:
  friend class TBenchmarkRun;
  struct PointNote {
    std::string description, cosphi, uin, pac;
  };

  void Execute();
  void CalcScharValues();
  void PublishProgress();
  double CalcOperatingPointLosses(int k, TScharValue& Point, FormulaParser& Parser, TCalcValues& CalcValue);

  const int FThreadIndex, FScharValueIndex, FcosphiIndex, FUinIndex;
  double FPercentageCosPhi = 0, FPercentageUin = 0, FPercentagePac = 0;
  bool FFinished = false;

  TBenchmarkRun& run_;
  std::atomic<bool> terminate_{false};
  bool failed_ = false;
  std::string error_;
  PointNote failedAt_;
  std::vector<PointNote> noPower_;  // points with a power step of 0 W or less
  std::thread thread_;  // last: starts when everything above is set
};

// ---------------------------------------------------------------- run

// One run, on the GUI thread:
//   TBenchmarkRun run;                       // reporting off
//   BuildScharValue(...) for every point;    // the grid
//   run.Start(grid, PartitionBenchmark(...));
//   while (!run.WaitFinished(100ms)) { show run.Progress(); process events; maybe run.Stop(); }
//   run.Finish();                            // reporting back, failures reported
class TBenchmarkRun {
 public:
  // Begins a run: reporting is switched off (and given back its value when the
  // run ends) and the plug-ins' enabled flags are fixed. Only one run may exist
  // at a time; a second one is refused with an error.
  TBenchmarkRun();
  // Stops and waits for the workers that still run, then ends the run.
  ~TBenchmarkRun();
  TBenchmarkRun(const TBenchmarkRun&) = delete;
  TBenchmarkRun& operator=(const TBenchmarkRun&) = delete;

  // Takes the snapshot of Engine().Devices and CalcSettings and starts one
  // worker per share at once. The grid must stay in place, unresized, until
  // Finish. Throws when a share names no point of the grid or a point's
  // device entries do not match the device list.
  void Start(TScharValues& Grid, std::vector<TWorkerShare> Shares);

  size_t WorkerCount() const { return shares_.size(); }
  const TWorkerShare& Share(size_t w) const { return shares_[w]; }
  // The worker's progress slots (fractions 0 to 1) and finished flag.
  double CalcThreadsPercentageCosPhi(size_t w) const { return cos_[w].load(std::memory_order_relaxed); }
  double CalcThreadsPercentageUin(size_t w) const { return uin_[w].load(std::memory_order_relaxed); }
  double CalcThreadsPercentagePac(size_t w) const { return pac_[w].load(std::memory_order_relaxed); }
  bool CalcThreadsFinished(size_t w) const { return finished_[w].load(std::memory_order_acquire); }
  // The worker's completed fraction by its kind of share, at most 1.
  double WorkerProgress(size_t w) const;
  // The mean of the workers' fractions (0 without workers).
  double Progress() const;
  bool AllFinished() const;
  // Waits until every worker has finished or the time is up; true when all have.
  bool WaitFinished(std::chrono::milliseconds timeout);

  // Asks every worker that has not finished to stop before its next power step.
  void Stop();
  bool Stopped() const { return stopped_; }

  // Waits for every worker, releases them and ends the run: reporting gets its
  // value back, then the failures of workers and the points whose power was 0
  // or less are reported (while reporting is on). Returns the failure texts,
  // one per failed worker. Further calls return the same.
  const std::vector<std::string>& Finish();

  static bool Active();

 private:
  friend class TCalcThread;
  void WorkerEnded();

  struct Snapshot {
    TDeviceList Devices;
    TCalcSettings Settings;
  };

  bool reportingBefore_ = false;
  std::unique_ptr<PluginCalculationScope> plugins_;
  TScharValues* grid_ = nullptr;
  std::shared_ptr<const Snapshot> snapshot_;
  std::vector<TWorkerShare> shares_;
  std::unique_ptr<std::atomic<double>[]> cos_, uin_, pac_;
  std::unique_ptr<std::atomic<bool>[]> finished_;
  std::mutex mutex_;
  std::condition_variable ended_;
  size_t endedCount_ = 0;
  bool stopped_ = false;
  bool finishedRun_ = false;
  std::vector<std::string> failures_;
  std::vector<std::unique_ptr<TCalcThread>> workers_;  // last: joined first
};
