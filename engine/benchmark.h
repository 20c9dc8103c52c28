#pragma once
// The benchmark: a grid of operating points (preset × power-factor row ×
// input-voltage row, each with its power steps and seven European/CEC points),
// the partition of the grid into worker shares, the workers (TCalcThread) and
// the run that owns them.
//
// The grid is built on the GUI thread before the run starts. The shares of
// the partition are the units of progress and of failure; the work itself is
// a queue of small chunks of power points that at most as many threads as the
// machine has cores take in turn, so no core idles while points remain. A
// thread calculates a chunk on its own working copy of the point's preset
// and loss fractions, writes only the chunk's power points and per-step
// device entries, reads an immutable snapshot of the devices and settings
// taken when the run starts, and has its own formula evaluator. The GUI
// thread may read the points' power, losses, efficiencies, "calculated" flags
// and the share progress while the run goes on (those are atomics);
// everything else only after the run has finished.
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

// A value that one thread writes while another may read it, copied like a
// plain value.
template <typename T>
class SharedValue {
 public:
  SharedValue(T v = T{}) : v_(v) {}
  SharedValue(const SharedValue& o) : v_(o) {}
  SharedValue& operator=(const SharedValue& o) { return *this = static_cast<T>(o); }
  SharedValue& operator=(T v) {
    v_.store(v, std::memory_order_release);
    return *this;
  }
  operator T() const { return v_.load(std::memory_order_acquire); }

 private:
  std::atomic<T> v_;
};
using SharedDouble = SharedValue<double>;
using SharedFlag = SharedValue<bool>;

// One power point.
struct TCalcValues {
  SharedDouble Pac;    // W, set when the grid is built
  SharedDouble Ploss;  // W, losses with the loss multipliers
  SharedDouble Eta;    // percent, limited below at 0
  SharedFlag Calculated;  // Ploss and Eta hold this point's results
};

// One device at one operating point (entry i belongs to device i of the list).
struct TThreadDevice {
  Guid ID;
  std::deque<TLossFraction> LossFractions;  // private copies, IDs kept
  // Per power step, W, before the loss multiplier.
  std::vector<double> ConductionLossValues, SwitchOnLossValues, SwitchOffLossValues, SwitchRecLossValues;
  // At the 100 % weighted point; 0 while that point is not calculated.
  double ConductionLossSum = 0, SwitchOnLossSum = 0, SwitchOffLossSum = 0, SwitchRecLossSum = 0;
  double CalculatedJunctionTemperature = 0;
};

// The power fractions of the weighted points 1 to 7.
inline constexpr double kEuroCecShares[7] = {0.05, 0.10, 0.20, 0.30, 0.50, 0.75, 1.00};

// One operating point: one preset, one power factor, one input voltage.
struct TScharValue {
  double cosphi = 0;
  double Uin = 0;     // V, inside the preset's input-voltage range
  double UinGrid = 0; // V, the grid's input voltage before that clamp
  double Pacmax = 0;  // W, the preset's AC power derived at this point
  std::vector<TCalcValues> CalcValues;               // the power steps
  std::array<TCalcValues, 7> CalcValuesEuroCecEta;   // points 1..7 at index 0..6
  TCircuitData CircuitData;                          // the point's own preset copy
  std::vector<TThreadDevice> ThreadDevices;          // one per device
  SharedDouble PlossMax, EtaMax, EuroEta, CecEta;
  // Every power step and weighted point is calculated, and the maxima, the
  // weighted efficiencies, the device sums and temperatures are set.
  SharedFlag Calculated;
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

// One thread of a run: takes chunks off the run's queue until the queue is
// empty or the run is stopped.
class TCalcThread {
 public:
  // Starts the thread at once.
  TCalcThread(int ThreadIndex, TBenchmarkRun& Run);
  // Waits for the thread (the run asks it to stop first).
  ~TCalcThread();
  TCalcThread(const TCalcThread&) = delete;
  TCalcThread& operator=(const TCalcThread&) = delete;

  void Join();

  // The thread's private copy of the point it calculates.
  struct WorkingCopy;

 private:
  friend class TBenchmarkRun;
  struct PointNote {
    std::string description, cosphi, uin, pac;
    size_t order = 0;  // the point's place in the run
  };

  void Execute();
  void CalcChunk(size_t ChunkIndex, FormulaParser& Parser, WorkingCopy& Copy);
  void MarkFailed(size_t Share, const std::string& Error, WorkingCopy& Copy);
  static void FinishPoint(TScharValue& P);

  const int FThreadIndex;
  TBenchmarkRun& run_;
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
  // Stops and waits for the threads that still run, then ends the run.
  ~TBenchmarkRun();
  TBenchmarkRun(const TBenchmarkRun&) = delete;
  TBenchmarkRun& operator=(const TBenchmarkRun&) = delete;

  // Takes the snapshot of Engine().Devices and CalcSettings, lays the shares'
  // points into a queue of small chunks and starts min(Threads, chunks)
  // threads (Threads 0: the machine's cores). The grid must stay in place,
  // unresized, until Finish. Throws when a share names no point of the grid
  // or a point's device entries do not match the device list.
  void Start(TScharValues& Grid, std::vector<TWorkerShare> Shares, unsigned Threads = 0);

  // The shares ("workers" of the progress display), in partition order.
  size_t WorkerCount() const { return shares_.size(); }
  const TWorkerShare& Share(size_t w) const { return shares_[w].share; }
  // Every point of the share is calculated, or the share failed, or the run
  // was stopped and no thread runs any more.
  bool CalcThreadsFinished(size_t w) const { return shares_[w].finished.load(std::memory_order_acquire); }
  // The share's calculated fraction of its power points (1 when finished).
  double WorkerProgress(size_t w) const;
  // The mean of the shares' fractions (0 without shares).
  double Progress() const;
  bool AllFinished() const;
  // The number of threads the run started.
  size_t ThreadCount() const { return threadCount_; }
  // Waits until every thread has ended or the time is up; true when all have.
  bool WaitFinished(std::chrono::milliseconds timeout);

  // Asks the threads to stop before their next power point.
  void Stop();
  bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

  // Waits for every thread, releases them and ends the run: reporting gets its
  // value back, then the failures of shares and the points whose power was 0
  // or less are reported (while reporting is on). Returns the failure texts,
  // one per failed share. Further calls return the same.
  const std::vector<std::string>& Finish();

  static bool Active();

  // The machine's cores (at least 1).
  static unsigned Cores();

 private:
  friend class TCalcThread;

  struct Snapshot {
    TDeviceList Devices;
    TCalcSettings Settings;
  };
  struct ShareState {
    TWorkerShare share;
    size_t total = 0;  // power points (steps and weighted points)
    std::atomic<size_t> done{0};
    std::atomic<size_t> chunksLeft{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> finished{false};
    std::string error;  // written once, by the thread that marks the failure
    TCalcThread::PointNote failedAt;
  };
  struct PointState {
    TScharValue* point = nullptr;
    size_t share = 0;
    std::atomic<size_t> left{0};  // power points not yet calculated
    std::atomic<bool> noPower{false};
  };
  struct ChunkRef {
    size_t point = 0;   // index into points_
    size_t first = 0;   // power points [first, last): steps, then weighted points
    size_t last = 0;
  };

  void ChunkEnded(size_t Share);
  void ThreadEnded();

  bool reportingBefore_ = false;
  std::unique_ptr<PluginCalculationScope> plugins_;
  TScharValues* grid_ = nullptr;
  std::shared_ptr<const Snapshot> snapshot_;
  std::vector<ShareState> shares_;  // sized once, never resized
  std::vector<PointState> points_;
  std::vector<ChunkRef> chunks_;
  std::atomic<size_t> nextChunk_{0};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable ended_;
  size_t threadCount_ = 0;
  size_t endedThreads_ = 0;
  bool started_ = false;
  bool finishedRun_ = false;
  std::vector<std::string> failures_;
  std::vector<std::unique_ptr<TCalcThread>> threads_;  // last: joined first
};
