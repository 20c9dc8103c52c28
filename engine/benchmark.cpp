// The benchmark grid, its partition into worker shares, the workers and the run.
#include "engine/benchmark.h"

#include <algorithm>
#include <exception>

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

std::atomic<bool> g_runActive{false};

// Results of CalcOperatingPoint into one point's device entries: the power
// step k (k < 0: a weighted point, which has no per-step entries).
class PointSink : public ILossSink {
 public:
  PointSink(TScharValue& point, int k) : p_(point), k_(k) {}

  std::deque<TLossFraction>& LossFractions(size_t i) override { return p_.ThreadDevices[i].LossFractions; }

  void DeviceStarted(size_t i, const TDeviceSetup&) override {
    TThreadDevice& d = p_.ThreadDevices[i];
    if (k_ >= 0) {
      d.ConductionLossValues[k_] = d.SwitchOnLossValues[k_] = 0;
      d.SwitchOffLossValues[k_] = d.SwitchRecLossValues[k_] = 0;
    }
    d.ConductionLossSum = d.SwitchOnLossSum = d.SwitchOffLossSum = d.SwitchRecLossSum = 0;
    d.CalculatedJunctionTemperature = 0;
  }

  void FractionDone(size_t i, const TLossFraction&, const TFractionLosses& L) override {
    TThreadDevice& d = p_.ThreadDevices[i];
    if (k_ >= 0) {
      d.ConductionLossValues[k_] += L.Conduction;
      d.SwitchOnLossValues[k_] += L.SwitchOn;
      d.SwitchOffLossValues[k_] += L.SwitchOff;
      d.SwitchRecLossValues[k_] += L.Recovery;
    }
    d.ConductionLossSum += L.Conduction;
    d.SwitchOnLossSum += L.SwitchOn;
    d.SwitchOffLossSum += L.SwitchOff;
    d.SwitchRecLossSum += L.Recovery;
  }

  void DeviceDone(size_t i, const TFractionLosses&, double junctionTemperature) override {
    p_.ThreadDevices[i].CalculatedJunctionTemperature = junctionTemperature;
  }

 private:
  TScharValue& p_;
  const int k_;
};

double ShareFraction(ShareKind kind, double c, double u, double p, double C, double U) {
  double f = 0;
  switch (kind) {
    case ShareKind::WholePreset: f = c + u / C + p / (C * U); break;
    case ShareKind::CosphiRow: f = u + p / U; break;
    case ShareKind::UinRow: f = p; break;
  }
  return std::min(f, 1.0);
}

}  // namespace

// ---------------------------------------------------------------- grid

void BuildScharValue(TScharValue& Point, const TCircuitData& Preset, double cosphi, double Uin, int PacSteps,
                     int PacSpacing, FormulaParser& Parser) {
  Point = TScharValue{};
  Point.cosphi = cosphi;
  Point.Uin = Uin;
  if (Point.Uin < Preset.DCAC.Uinmin) Point.Uin = Preset.DCAC.Uinmin;
  if (Point.Uin > Preset.DCAC.Uinmax) Point.Uin = Preset.DCAC.Uinmax;
  CopyCircuitData(Preset, Point.CircuitData, true);
  Point.CircuitData.DCAC.cosphi = Point.cosphi;
  Point.CircuitData.DCAC.Uin = Point.Uin;
  CalcCircuitValues(Point.CircuitData, Parser);
  Point.Pacmax = Point.CircuitData.DCAC.Pac;

  const int n = std::max(PacSteps, 1);
  for (const TDevice& d : Engine().Devices) {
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

std::vector<TWorkerShare> PartitionBenchmark(const TScharValues& Grid, const std::vector<int>& CalculatedPresets,
                                             bool AllPresets) {
  std::vector<TWorkerShare> shares;
  for (int p : CalculatedPresets) {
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

TCalcThread::TCalcThread(int ThreadIndex, int ScharValueIndex, int CosphiIndex, int UinIndex, TBenchmarkRun& Run)
    : FThreadIndex(ThreadIndex),
      FScharValueIndex(ScharValueIndex),
      FcosphiIndex(CosphiIndex),
      FUinIndex(UinIndex),
      run_(Run),
      thread_([this] { Execute(); }) {}

TCalcThread::~TCalcThread() {
  Terminate();
  Join();
}

void TCalcThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TCalcThread::Execute() {
  t_ReportsSuppressed = true;
  FPercentageCosPhi = FPercentageUin = FPercentagePac = 0;
  try {
    CalcScharValues();
  } catch (const std::exception& e) {
    failed_ = true;
    error_ = e.what();
  } catch (...) {
    failed_ = true;
    error_ = zt("Unbekannter Fehler");
  }
  FFinished = true;
  FPercentageCosPhi = FPercentageUin = FPercentagePac = 1;
  PublishProgress();
  run_.WorkerEnded();
}

void TCalcThread::PublishProgress() {
  run_.cos_[FThreadIndex].store(FPercentageCosPhi, std::memory_order_relaxed);
  run_.uin_[FThreadIndex].store(FPercentageUin, std::memory_order_relaxed);
  run_.pac_[FThreadIndex].store(FPercentagePac, std::memory_order_relaxed);
  run_.finished_[FThreadIndex].store(FFinished, std::memory_order_release);
}

void TCalcThread::CalcScharValues() {
  FormulaParser parser;
  auto& rows = (*run_.grid_)[FScharValueIndex];
  for (size_t i = 0; i < rows.size(); ++i) {
    if (FcosphiIndex < 0) {
      FPercentageCosPhi = static_cast<double>(i) / rows.size();
    } else {
      FPercentageCosPhi = 0;
      if (static_cast<int>(i) != FcosphiIndex) continue;
    }
    for (size_t j = 0; j < rows[i].size(); ++j) {
      if (FUinIndex < 0) {
        FPercentageUin = static_cast<double>(j) / rows[i].size();
      } else {
        FPercentageUin = 0;
        if (static_cast<int>(j) != FUinIndex) continue;
      }
      TScharValue& P = rows[i][j];
      bool noPower = false;
      auto calc = [&](int k, TCalcValues& cv) {
        const double Ploss = CalcOperatingPointLosses(k, P, parser, cv);
        cv.Ploss = Ploss;
        cv.Eta = EfficiencyOf(cv.Pac, Ploss);
        if (!(cv.Pac > 0)) noPower = true;
      };
      const size_t n = P.CalcValues.size();
      for (size_t k = 0; k < n; ++k) {
        FPercentagePac = static_cast<double>(k) / n;
        PublishProgress();
        if (terminate_.load(std::memory_order_relaxed)) return;
        calc(static_cast<int>(k), P.CalcValues[k]);
      }
      for (TCalcValues& cv : P.CalcValuesEuroCecEta) calc(-1, cv);

      double plossMax = 0, etaMax = 0;
      for (const TCalcValues& cv : P.CalcValues) {
        if (cv.Ploss > plossMax) plossMax = cv.Ploss;
        if (cv.Eta > etaMax) etaMax = cv.Eta;
      }
      P.PlossMax = plossMax;
      P.EtaMax = etaMax;
      const auto& e = P.CalcValuesEuroCecEta;
      P.EuroEta = 0.03 * e[0].Eta + 0.06 * e[1].Eta + 0.13 * e[2].Eta + 0.10 * e[3].Eta + 0.48 * e[4].Eta +
                  0.20 * e[6].Eta;
      P.CecEta = 0.04 * e[1].Eta + 0.05 * e[2].Eta + 0.12 * e[3].Eta + 0.21 * e[4].Eta + 0.53 * e[5].Eta +
                 0.05 * e[6].Eta;
      if (noPower) {
        const LossReportTexts texts(P.CircuitData);
        noPower_.push_back({P.CircuitData.Description, texts.cosphi, texts.uin, texts.pac});
      }
    }
  }
}

double TCalcThread::CalcOperatingPointLosses(int k, TScharValue& Point, FormulaParser& Parser,
                                             TCalcValues& CalcValue) {
  TDCAC& ac = Point.CircuitData.DCAC;
  ac.cosphi = Point.cosphi;
  ac.Uin = Point.Uin;
  ac.Pacmax = CalcValue.Pac;
  // The input-current limit and the derating acted when the grid was built:
  // the losses belong to exactly this power.
  struct Limits {
    TDCAC& ac;
    double iinmax, pderate;
    ~Limits() {
      ac.Iinmax = iinmax;
      ac.Pderate = pderate;
    }
  } limits{ac, ac.Iinmax, ac.Pderate};
  ac.Iinmax = 0;
  ac.Pderate = 100;
  PointSink sink(Point, k);
  try {
    return CalcOperatingPoint(Point.CircuitData, run_.snapshot_->Devices, run_.snapshot_->Settings, Parser, sink);
  } catch (...) {
    const LossReportTexts texts(Point.CircuitData);
    failedAt_ = {Point.CircuitData.Description, texts.cosphi, texts.uin, texts.pac};
    throw;
  }
}

// ---------------------------------------------------------------- run

TBenchmarkRun::TBenchmarkRun() {
  if (g_runActive.exchange(true)) throw ZephalonError(zt("Eine Benchmark-Berechnung läuft bereits."));
  reportingBefore_ = Engine().ReportingDisabled.exchange(true);
  plugins_ = std::make_unique<PluginCalculationScope>();
}

TBenchmarkRun::~TBenchmarkRun() {
  Stop();
  try {
    Finish();
  } catch (...) {
    // A report that cannot be added must not end the program.
  }
  g_runActive.store(false);
}

bool TBenchmarkRun::Active() { return g_runActive.load(); }

void TBenchmarkRun::Start(TScharValues& Grid, std::vector<TWorkerShare> Shares) {
  if (grid_ || finishedRun_) throw ZephalonError("benchmark run started twice");
  const size_t devices = Engine().Devices.size();
  for (const TWorkerShare& s : Shares) {
    if (s.ScharValueIndex < 0 || static_cast<size_t>(s.ScharValueIndex) >= Grid.size())
      throw ZephalonError("benchmark share outside the grid");
    for (const auto& row : Grid[s.ScharValueIndex])
      for (const TScharValue& p : row)
        if (p.ThreadDevices.size() != devices)
          throw ZephalonError("benchmark grid built for another device list");
  }
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->Devices = Engine().Devices;
  snapshot->Settings = Engine().CalcSettings;
  snapshot_ = std::move(snapshot);
  grid_ = &Grid;
  shares_ = std::move(Shares);
  const size_t n = shares_.size();
  cos_ = std::make_unique<std::atomic<double>[]>(n);
  uin_ = std::make_unique<std::atomic<double>[]>(n);
  pac_ = std::make_unique<std::atomic<double>[]>(n);
  finished_ = std::make_unique<std::atomic<bool>[]>(n);
  for (size_t w = 0; w < n; ++w) {
    cos_[w] = uin_[w] = pac_[w] = 0;
    finished_[w] = false;
  }
  workers_.reserve(n);
  for (size_t w = 0; w < n; ++w) {
    const TWorkerShare& s = shares_[w];
    workers_.push_back(
        std::make_unique<TCalcThread>(static_cast<int>(w), s.ScharValueIndex, s.CosphiIndex, s.UinIndex, *this));
  }
}

double TBenchmarkRun::WorkerProgress(size_t w) const {
  const TWorkerShare& s = shares_[w];
  const auto& rows = (*grid_)[s.ScharValueIndex];
  const double C = static_cast<double>(rows.size());
  const double U = rows.empty() ? 0.0 : static_cast<double>(rows[0].size());
  if (CalcThreadsFinished(w)) return 1;
  return ShareFraction(s.Kind, CalcThreadsPercentageCosPhi(w), CalcThreadsPercentageUin(w),
                       CalcThreadsPercentagePac(w), C, U);
}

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

bool TBenchmarkRun::WaitFinished(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, timeout, [this] { return endedCount_ >= workers_.size(); });
}

void TBenchmarkRun::WorkerEnded() {
  {
    std::lock_guard lock(mutex_);
    ++endedCount_;
  }
  ended_.notify_all();
}

void TBenchmarkRun::Stop() {
  stopped_ = true;
  for (size_t w = 0; w < workers_.size(); ++w)
    if (!CalcThreadsFinished(w)) workers_[w]->Terminate();
}

const std::vector<std::string>& TBenchmarkRun::Finish() {
  if (finishedRun_) return failures_;
  for (auto& w : workers_) w->Join();
  struct Note {
    TCalcThread::PointNote point;
    std::string message;
    uint8_t kind;
  };
  std::vector<Note> notes;
  for (auto& w : workers_) {
    if (w->Failed()) {
      failures_.push_back(zt("Benchmark-Berechnung fehlgeschlagen: ") + w->Error());
      notes.push_back({w->failedAt_, failures_.back(), ReportError});
    }
    for (const auto& p : w->noPower_)
      notes.push_back(
          {p, zt("Die AC-Leistung ist 0 oder kleiner; der Wirkungsgrad wird mit 0 angegeben."), ReportWarning});
  }
  workers_.clear();
  plugins_.reset();
  Engine().ReportingDisabled.store(reportingBefore_);
  finishedRun_ = true;
  if (ReportingEnabled())
    for (const Note& n : notes)
      AddReport(-1.0, "n/a", "<TCalcThread>", n.point.description, n.point.cosphi, n.point.uin, n.point.pac,
                n.message, n.kind);
  return failures_;
}
