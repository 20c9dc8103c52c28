// The benchmark grid, its partition into worker shares, the workers and the run.
#include "engine/benchmark.h"

#include <algorithm>
#include <exception>
#include <numeric>

#include "engine/circuitvalues.h"
#include "engine/efficiency.h"
#include "engine/loss_model.h"
#include "engine/losses.h"
#include "engine/plugins.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/formula/parser.h"
#include "platform/translation.h"

namespace {

// Taken by the constructor of TBenchmarkRun and released at the end of its destructor, which
// limits the program to one run at a time.
std::atomic<bool> g_runActive{false};

// How many power points a chunk of the queue holds at most: small enough that
// every thread gets several chunks, so the last chunks end close together.
constexpr size_t kMaxChunkPoints = 16;
constexpr size_t kChunksPerThread = 8;

}  // namespace

// ---------------------------------------------------------------- grid

void BuildScharValue(TScharValue& Point, const TCircuitData& Preset, double cosphi, double Uin, int PacSteps,
                     int PacSpacing, FormulaParser& Parser) {
  // Starts from an empty point, so that a reused one keeps no old device rows or results.
  Point = TScharValue{};
  Point.cosphi = cosphi;
  Point.Uin = Uin;
  // UinGrid keeps the voltage of the grid while Uin is held within the preset's limits: with
  // limits of 300 and 800, a grid value of 250 gives UinGrid 250 and Uin 300.
  Point.UinGrid = Uin;
  if (Point.Uin < Preset.DCAC.Uinmin) Point.Uin = Preset.DCAC.Uinmin;
  if (Point.Uin > Preset.DCAC.Uinmax) Point.Uin = Preset.DCAC.Uinmax;
  CopyCircuitData(Preset, Point.CircuitData, true);
  Point.CircuitData.DCAC.cosphi = Point.cosphi;
  Point.CircuitData.DCAC.Uin = Point.Uin;
  // Needs cosphi and Uin in place, and has to run before Pac is read as the point's highest power.
  CalcCircuitValues(Point.CircuitData, Parser);
  Point.Pacmax = Point.CircuitData.DCAC.Pac;

  // A step count of zero or less still gives one power step.
  const int n = std::max(PacSteps, 1);
  for (const TDevice& d : Engine().Devices) {
    // One entry per engine device, in the engine's order. The calculation later addresses devices
    // by this index alone.
    TThreadDevice& t = Point.ThreadDevices.emplace_back();
    t.ID = d.ID;
    t.LossFractions = d.LossFractions;
    t.ConductionLossValues.assign(n, 0);
    t.SwitchOnLossValues.assign(n, 0);
    t.SwitchOffLossValues.assign(n, 0);
    t.SwitchRecLossValues.assign(n, 0);
  }
  Point.CalcValues.resize(n);
  for (int k = 0; k < n; ++k) Point.CalcValues[k].Pac = GetPacStepAt(PacSpacing, k + 1, n, Point.Pacmax);
  for (int m = 0; m < 7; ++m) Point.CalcValuesEuroCecEta[m].Pac = kEuroCecShares[m] * Point.Pacmax;
}

// Divides the chosen presets into shares; an index of -1 stands for all rows or columns. With
// AllPresets and several presets in the grid, each preset is one share. Otherwise a preset with a
// single cosphi row is split by input voltage, any other by cosphi: 1 row of 5 voltages gives 5
// shares, 3 rows of 5 give 3.
std::vector<TWorkerShare> PartitionBenchmark(const TScharValues& Grid, const std::vector<int>& CalculatedPresets,
                                             bool AllPresets) {
  std::vector<TWorkerShare> shares;
  for (int p : CalculatedPresets) {
    // Numbers outside the grid are passed over, so there may be fewer shares than presets asked
    // for.
    if (p < 0 || static_cast<size_t>(p) >= Grid.size()) continue;
    const auto& rows = Grid[p];
    if (AllPresets && Grid.size() != 1) {
      shares.push_back({p, -1, -1, ShareKind::WholePreset});
    } else if (rows.size() == 1) {
      for (size_t u = 0; u < rows[0].size(); ++u)
        shares.push_back({p, 0, static_cast<int>(u), ShareKind::UinRow});
    } else {
      for (size_t c = 0; c < rows.size(); ++c) shares.push_back({p, static_cast<int>(c), -1, ShareKind::CosphiRow});
    }
  }
  return shares;
}

// ---------------------------------------------------------------- worker

// A thread's private copy of the point it calculates: the preset and the
// loss fractions, which the calculation derives and evaluates in place, and
// the device sums of the power point calculated last.
struct TCalcThread::WorkingCopy {
  // The point this copy was taken from; null forces a new copy at the next Take.
  const TScharValue* source = nullptr;
  TCircuitData circuit;
  std::vector<std::deque<TLossFraction>> fractions;
  std::vector<TFractionLosses> sums;
  std::vector<double> junction;

  void Take(const TScharValue& p) {
    // Successive chunks of the same point reuse the copy. Only the address is compared, so the
    // grid must not be changed or moved during a run.
    if (source == &p) return;
    // Cleared until the copying is complete: if it throws, the next Take does not mistake a
    // partial copy for a valid one.
    source = nullptr;
    circuit = p.CircuitData;
    fractions.resize(p.ThreadDevices.size());
    for (size_t d = 0; d < fractions.size(); ++d) fractions[d] = p.ThreadDevices[d].LossFractions;
    sums.assign(fractions.size(), {});
    junction.assign(fractions.size(), 0);
    source = &p;
  }
};

namespace {

// Results of CalcOperatingPoint: per-step entries into the point's device
// rows (power step k; k < 0 is a weighted point, which has none), sums and
// temperatures into the working copy.
class ChunkSink : public ILossSink {
 public:
  ChunkSink(TScharValue& point, TCalcThread::WorkingCopy& copy, int k) : p_(point), c_(copy), k_(k) {}

  // Hands out the thread's own fractions, so the calculation can alter them while other threads
  // work on the same point.
  std::deque<TLossFraction>& LossFractions(size_t i) override { return c_.fractions[i]; }

  void DeviceStarted(size_t i, const TDeviceSetup&) override {
    if (k_ >= 0) {
      TThreadDevice& d = p_.ThreadDevices[i];
      // FractionDone adds to these entries, so they have to start from zero, also when a grid is
      // calculated a second time.
      d.ConductionLossValues[k_] = d.SwitchOnLossValues[k_] = 0;
      d.SwitchOffLossValues[k_] = d.SwitchRecLossValues[k_] = 0;
    }
  }

  // Threads that share a point write different steps k, that is different elements of the rows,
  // and so need no lock.
  void FractionDone(size_t i, const TLossFraction&, const TFractionLosses& L) override {
    if (k_ < 0) return;
    TThreadDevice& d = p_.ThreadDevices[i];
    d.ConductionLossValues[k_] += L.Conduction;
    d.SwitchOnLossValues[k_] += L.SwitchOn;
    d.SwitchOffLossValues[k_] += L.SwitchOff;
    d.SwitchRecLossValues[k_] += L.Recovery;
  }

  void DeviceDone(size_t i, const TFractionLosses& sums, double junctionTemperature) override {
    c_.sums[i] = sums;
    c_.junction[i] = junctionTemperature;
  }

 private:
  TScharValue& p_;
  TCalcThread::WorkingCopy& c_;
  const int k_;
};

}  // namespace

// The thread runs as soon as thread_ is constructed. Members are initialised in the order of their
// declaration, so whatever Execute uses has to be declared before thread_.
TCalcThread::TCalcThread(int ThreadIndex, TBenchmarkRun& Run)
    : FThreadIndex(ThreadIndex), run_(Run), thread_([this] { Execute(); }) {}

TCalcThread::~TCalcThread() { Join(); }

// May be called repeatedly: after the first join the thread is no longer joinable.
void TCalcThread::Join() {
  if (thread_.joinable()) thread_.join();
}

// Takes chunks from the common queue until it is empty or the run is stopped. Exceptions are
// caught per chunk, because one that left the thread function would end the program.
void TCalcThread::Execute() {
  t_ReportsSuppressed = true;
  {
    FormulaParser parser;
    WorkingCopy copy;
    while (!run_.stopped_.load(std::memory_order_relaxed)) {
      // Each index goes to exactly one thread. Relaxed order is enough, as the queue itself is
      // complete before the first thread starts.
      const size_t i = run_.nextChunk_.fetch_add(1, std::memory_order_relaxed);
      if (i >= run_.chunks_.size()) break;
      const size_t share = run_.points_[run_.chunks_[i].point].share;
      try {
        CalcChunk(i, parser, copy);
      } catch (const std::exception& e) {
        MarkFailed(share, e.what(), copy);
      } catch (...) {
        MarkFailed(share, zt("Unbekannter Fehler"), copy);
      }
      // Counted for failed and skipped chunks too; otherwise the share's count would not reach
      // zero.
      run_.ChunkEnded(share);
    }
  }
  // Comes after the inner block, so parser and working copy are already destroyed when the thread
  // reports its end.
  run_.ThreadEnded();
}

void TCalcThread::MarkFailed(size_t Share, const std::string& Error, WorkingCopy& Copy) {
  TBenchmarkRun::ShareState& s = run_.shares_[Share];
  // Several threads can fail in the same share. The exchange lets only the first one write error
  // and failedAt, which are not atomic; Finish reads them after joining the threads.
  if (!s.failed.exchange(true, std::memory_order_acq_rel)) {
    s.error = Error;
    const LossReportTexts texts(Copy.circuit);
    s.failedAt = {Copy.circuit.Description, texts.cosphi, texts.uin, texts.pac};
  }
  Copy.source = nullptr;  // left half-derived
}

// Calculates the power points first to last - 1 of one grid point. Numbers below n are the power
// steps, the rest the weighted points: with n = 10, j = 3 is CalcValues[3] and j = 12 is
// CalcValuesEuroCecEta[2].
void TCalcThread::CalcChunk(size_t ChunkIndex, FormulaParser& Parser, WorkingCopy& Copy) {
  const TBenchmarkRun::ChunkRef& c = run_.chunks_[ChunkIndex];
  TBenchmarkRun::PointState& ps = run_.points_[c.point];
  TBenchmarkRun::ShareState& share = run_.shares_[ps.share];
  // Once a share has failed, its remaining chunks are passed over and their points stay
  // unfinished.
  if (share.failed.load(std::memory_order_acquire)) return;
  TScharValue& P = *ps.point;
  Copy.Take(P);
  const size_t n = P.CalcValues.size();
  const TBenchmarkRun::Snapshot& snap = *run_.snapshot_;
  for (size_t j = c.first; j < c.last; ++j) {
    if (run_.stopped_.load(std::memory_order_relaxed)) return;
    const bool step = j < n;
    TCalcValues& cv = step ? P.CalcValues[j] : P.CalcValuesEuroCecEta[j - n];
    TDCAC& ac = Copy.circuit.DCAC;
    // The calculation derives values within the working copy, so the inputs are set anew for each
    // power point.
    ac.cosphi = P.cosphi;
    ac.Uin = P.Uin;
    ac.Pacmax = cv.Pac;
    // The input-current limit and the derating acted when the grid was built:
    // the losses belong to exactly this power.
    ac.Iinmax = 0;
    ac.Pderate = 100;
    ChunkSink sink(P, Copy, step ? static_cast<int>(j) : -1);
    std::fill(Copy.sums.begin(), Copy.sums.end(), TFractionLosses{});
    std::fill(Copy.junction.begin(), Copy.junction.end(), 0.0);
    const double Ploss = CalcOperatingPoint(Copy.circuit, snap.Devices, snap.Settings, Parser, sink);
    cv.Ploss = Ploss;
    cv.Eta = EfficiencyOf(cv.Pac, Ploss);
    cv.Calculated = true;
    // Written as a negation so that NaN is caught as well. The exchange yields one note per grid
    // point, whichever thread comes first.
    if (!(cv.Pac > 0) && !ps.noPower.exchange(true, std::memory_order_relaxed)) {
      const LossReportTexts texts(Copy.circuit);
      // The list belongs to this thread and needs no lock; c.point later restores the grid order.
      noPower_.push_back({Copy.circuit.Description, texts.cosphi, texts.uin, texts.pac, c.point});
    }
    // The point's device sums and junction temperatures are those of the last weighted point, j =
    // 16 for n = 10. They are stored before that power point is counted off below, so they are
    // there when FinishPoint runs.
    if (j + 1 == n + P.CalcValuesEuroCecEta.size()) {
      for (size_t d = 0; d < P.ThreadDevices.size(); ++d) {
        TThreadDevice& t = P.ThreadDevices[d];
        t.ConductionLossSum = Copy.sums[d].Conduction;
        t.SwitchOnLossSum = Copy.sums[d].SwitchOn;
        t.SwitchOffLossSum = Copy.sums[d].SwitchOff;
        t.SwitchRecLossSum = Copy.sums[d].Recovery;
        t.CalculatedJunctionTemperature = Copy.junction[d];
      }
    }
    share.done.fetch_add(1, std::memory_order_relaxed);
    // The thread that counts the last power point off finishes the grid point. The acquire-release
    // order makes the results of the other threads visible to it.
    if (ps.left.fetch_sub(1, std::memory_order_acq_rel) == 1) FinishPoint(P);
  }
}

// Runs once all power points of P are calculated. The maxima cover the power steps only, not the
// weighted points, and do not fall below 0.
void TCalcThread::FinishPoint(TScharValue& P) {
  double plossMax = 0, etaMax = 0;
  for (const TCalcValues& cv : P.CalcValues) {
    plossMax = std::max(plossMax, static_cast<double>(cv.Ploss));
    etaMax = std::max(etaMax, static_cast<double>(cv.Eta));
  }
  P.PlossMax = plossMax;
  P.EtaMax = etaMax;
  // Each set of weights adds up to 1, so an Eta of 0.96 at all points gives 0.96 for both results.
  // EuroEta leaves out e[5], CecEta leaves out e[0].
  const auto& e = P.CalcValuesEuroCecEta;
  P.EuroEta =
      0.03 * e[0].Eta + 0.06 * e[1].Eta + 0.13 * e[2].Eta + 0.10 * e[3].Eta + 0.48 * e[4].Eta + 0.20 * e[6].Eta;
  P.CecEta =
      0.04 * e[1].Eta + 0.05 * e[2].Eta + 0.12 * e[3].Eta + 0.21 * e[4].Eta + 0.53 * e[5].Eta + 0.05 * e[6].Eta;
  P.Calculated = true;
}

// ---------------------------------------------------------------- run

TBenchmarkRun::TBenchmarkRun() {
  // When this throws, no destructor runs for the new object, so the flag stays with the run that
  // holds it.
  if (g_runActive.exchange(true)) throw ZephalonError(zt("Eine Benchmark-Berechnung läuft bereits."));
  reportingBefore_ = Engine().ReportingDisabled.exchange(true);
  plugins_ = std::make_unique<PluginCalculationScope>();
}

TBenchmarkRun::~TBenchmarkRun() {
  // Stopping first keeps Finish from waiting for the whole remaining queue. The threads refer to
  // this object and must be joined before it goes.
  Stop();
  try {
    Finish();
  } catch (...) {
    // A report that cannot be added must not end the program.
  }
  // Released last, after Finish has restored the engine's reporting state.
  g_runActive.store(false);
}

bool TBenchmarkRun::Active() { return g_runActive.load(); }

// hardware_concurrency may return 0 when the number is unknown.
unsigned TBenchmarkRun::Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Checks the shares and the grid, then builds points and queue, and starts the threads last. The
// points are addressed by pointer, so Grid has to outlive the threads and keep its size.
void TBenchmarkRun::Start(TScharValues& Grid, std::vector<TWorkerShare> Shares, unsigned Threads) {
  if (started_ || finishedRun_) throw ZephalonError("benchmark run started twice");
  const size_t devices = Engine().Devices.size();
  size_t pointCount = 0;
  auto inShare = [](const TWorkerShare& s, size_t c, size_t u) {
    return (s.CosphiIndex < 0 || static_cast<size_t>(s.CosphiIndex) == c) &&
           (s.UinIndex < 0 || static_cast<size_t>(s.UinIndex) == u);
  };
  for (const TWorkerShare& s : Shares) {
    if (s.ScharValueIndex < 0 || static_cast<size_t>(s.ScharValueIndex) >= Grid.size())
      throw ZephalonError("benchmark share outside the grid");
    const auto& rows = Grid[s.ScharValueIndex];
    for (size_t c = 0; c < rows.size(); ++c)
      for (size_t u = 0; u < rows[c].size(); ++u) {
        // The device index is used for the snapshot and for ThreadDevices alike, so both must have
        // the same length.
        if (rows[c][u].ThreadDevices.size() != devices)
          throw ZephalonError("benchmark grid built for another device list");
        if (inShare(s, c, u)) ++pointCount;
      }
  }
  // The threads calculate from this copy of devices and settings, so later edits in the engine do
  // not reach a run in progress.
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->Devices = Engine().Devices;
  snapshot->Settings = Engine().CalcSettings;
  snapshot_ = std::move(snapshot);
  grid_ = &Grid;
  started_ = true;

  // The points of every share in the order the share calculates them.
  shares_ = std::vector<ShareState>(Shares.size());
  // Created at full size, since elements with atomics cannot be moved when a vector grows.
  points_ = std::vector<PointState>(pointCount);
  size_t units = 0, pi = 0;
  for (size_t w = 0; w < Shares.size(); ++w) {
    ShareState& st = shares_[w];
    st.share = Shares[w];
    auto& rows = Grid[st.share.ScharValueIndex];
    for (size_t c = 0; c < rows.size(); ++c)
      for (size_t u = 0; u < rows[c].size(); ++u) {
        if (!inShare(st.share, c, u)) continue;
        TScharValue& p = rows[c][u];
        const size_t n = p.CalcValues.size() + p.CalcValuesEuroCecEta.size();
        points_[pi].point = &p;
        points_[pi].share = w;
        points_[pi].left.store(n, std::memory_order_relaxed);
        ++pi;
        st.total += n;
      }
    units += st.total;
  }

  // Chunks of each share's points, the shares taking turns in the queue.
  const size_t wanted = Threads == 0 ? Cores() : Threads;
  // With 4 threads the aim is 32 chunks: 200 power points give a size of 6, 2000 give 62 and are
  // cut to 16, and 10 give 0 and are raised to 1.
  const size_t size = std::clamp<size_t>(units / (wanted * kChunksPerThread), 1, kMaxChunkPoints);
  std::vector<std::vector<ChunkRef>> perShare(shares_.size());
  for (size_t i = 0; i < points_.size(); ++i) {
    const TScharValue& p = *points_[i].point;
    const size_t n = p.CalcValues.size() + p.CalcValuesEuroCecEta.size();
    // A chunk stays within one grid point: 17 power points at size 6 become 0 to 6, 6 to 12 and 12
    // to 17, the end excluded.
    for (size_t first = 0; first < n; first += size)
      perShare[points_[i].share].push_back({i, first, std::min(n, first + size)});
  }
  size_t longest = 0;
  for (size_t w = 0; w < shares_.size(); ++w) {
    shares_[w].chunksLeft.store(perShare[w].size(), std::memory_order_relaxed);
    // Without chunks ChunkEnded is never called for this share, so it is marked finished here.
    if (perShare[w].empty()) shares_[w].finished.store(true, std::memory_order_release);
    longest = std::max(longest, perShare[w].size());
  }
  // Takes one chunk of each share per round: shares with chunks A1 A2 A3 and B1 are queued as A1
  // B1 A2 A3, so all shares advance together.
  for (size_t r = 0; r < longest; ++r)
    for (const auto& list : perShare)
      if (r < list.size()) chunks_.push_back(list[r]);

  // Fixed before the first thread starts: threads compare their count with it.
  threadCount_ = std::min(wanted, chunks_.size());
  threads_.reserve(threadCount_);
  for (size_t t = 0; t < threadCount_; ++t) threads_.push_back(std::make_unique<TCalcThread>(static_cast<int>(t), *this));
}

// The finished flag goes first, because a failed or stopped share ends with done below total and
// still has to show 1.
double TBenchmarkRun::WorkerProgress(size_t w) const {
  const ShareState& s = shares_[w];
  if (s.finished.load(std::memory_order_acquire) || s.total == 0) return 1;
  return std::min(1.0, static_cast<double>(s.done.load(std::memory_order_relaxed)) / static_cast<double>(s.total));
}

// The plain mean of the shares, whatever their size: 1 and 0.5 give 0.75.
double TBenchmarkRun::Progress() const {
  if (shares_.empty()) return 0;
  double sum = 0;
  for (size_t w = 0; w < shares_.size(); ++w) sum += WorkerProgress(w);
  return sum / static_cast<double>(shares_.size());
}

bool TBenchmarkRun::AllFinished() const {
  for (size_t w = 0; w < shares_.size(); ++w)
    if (!CalcThreadsFinished(w)) return false;
  return true;
}

// Returns false when the time runs out first. It waits for threads rather than shares, and with no
// threads to wait for it returns true at once.
bool TBenchmarkRun::WaitFinished(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, timeout, [this] { return endedThreads_ >= threadCount_; });
}

void TBenchmarkRun::ChunkEnded(size_t Share) {
  ShareState& s = shares_[Share];
  if (s.chunksLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) s.finished.store(true, std::memory_order_release);
}

void TBenchmarkRun::ThreadEnded() {
  {
    // WaitFinished tests the count under the same mutex, so the last increment cannot slip in
    // between its test and its wait.
    std::lock_guard lock(mutex_);
    // After the last thread no chunk is calculated any more: the shares a
    // stop left unfinished have ended too.
    if (++endedThreads_ == threadCount_)
      for (ShareState& s : shares_) s.finished.store(true, std::memory_order_release);
  }
  ended_.notify_all();
}

// Only sets the flag; a thread sees it after the power point it is working on.
void TBenchmarkRun::Stop() { stopped_.store(true, std::memory_order_relaxed); }

// Waits for the threads, collects failures and notes, and restores the engine's state. Later calls
// return the same list. Without a Stop before it, the rest of the queue is calculated first.
const std::vector<std::string>& TBenchmarkRun::Finish() {
  if (finishedRun_) return failures_;
  for (auto& t : threads_) t->Join();
  struct Note {
    TCalcThread::PointNote point;
    std::string message;
    uint8_t kind;
  };
  std::vector<Note> notes;
  for (ShareState& s : shares_)
    if (s.failed.load(std::memory_order_acquire)) {
      failures_.push_back(zt("Benchmark-Berechnung fehlgeschlagen: ") + s.error);
      notes.push_back({s.failedAt, failures_.back(), ReportError});
    }
  std::vector<TCalcThread::PointNote> noPower;
  for (auto& t : threads_) noPower.insert(noPower.end(), t->noPower_.begin(), t->noPower_.end());
  // Sorted by grid point, so the order of the warnings does not depend on which thread found them.
  std::sort(noPower.begin(), noPower.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  for (const auto& p : noPower)
    notes.push_back(
        {p, zt("Die AC-Leistung ist 0 oder kleiner; der Wirkungsgrad wird mit 0 angegeben."), ReportWarning});
  threads_.clear();
  plugins_.reset();
  Engine().ReportingDisabled.store(reportingBefore_);
  // Set before the reports are added: if one throws, the destructor's call to Finish returns at
  // once instead of collecting everything again.
  finishedRun_ = true;
  if (ReportingEnabled())
    for (const Note& n : notes)
      AddReport(-1.0, "n/a", "<TCalcThread>", n.point.description, n.point.cosphi, n.point.uin, n.point.pac,
                n.message, n.kind);
  return failures_;
}
