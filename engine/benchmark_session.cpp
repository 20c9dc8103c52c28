/*
 * Carries one benchmark from typed grid entries to texts, export and pictures. Run builds the grid
 * of operating points, Calculate hands it to worker threads and polls the view until they have
 * finished, and Present writes the results out. The order is fixed, since the later phases read
 * the ScharValues and CalculatedPresets that Run has filled. Stop ends nothing by itself: it sets
 * cancel_ and tells the threads, and the phases notice it at their own checks. As cancel_ and
 * running_ are plain bools, Stop belongs on the thread that executes Run, for instance inside
 * Poll.
 */
#include "engine/benchmark_session.h"

#include <cmath>

#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "platform/translation.h"

using namespace std::chrono_literals;

namespace {

// Hands the literal back unchanged. The static table in Present is initialised once, so its names
// stay untranslated there and pass through zt when a path is built.
constexpr const char* zt_noop(const char* german) { return german; }

constexpr int kMinPacSteps = 2, kMaxPacSteps = 5000;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

TBenchmarkSession::~TBenchmarkSession() {
  if (run_) run_->Stop();
  run_.reset();
}

bool TBenchmarkSession::BuildGrid(const TBenchmarkInputs& Inputs, char Sep, TScharValues& Grid,
                                  const std::function<void(int)>& Progress) {
  // The user's separator, and the other one: the default grids are written
  // with a comma whatever the locale, and no entry has a thousands separator.
  const std::string seps = std::string(1, Sep) + (Sep == ',' ? '.' : ',');
  std::vector<double> cosphis, uins;
  for (const std::string& cell : Inputs.CosphiCells) {
    const std::optional<double> v = ParseFloat(cell, seps);
    if (!v || !std::isfinite(*v) || !(*v > 0) || *v > 1) return false;
    cosphis.push_back(*v);
  }
  for (const std::string& cell : Inputs.UinCells) {
    const std::optional<double> v = ParseFloat(cell, seps);
    if (!v || !std::isfinite(*v)) return false;
    uins.push_back(*v);
  }
  // An empty grid of entries is refused, but an empty preset list is not: the loops below then do
  // nothing and an empty result is returned with true.
  if (cosphis.empty() || uins.empty()) return false;
  const double steps = RoundHalfEven(Inputs.PacSteps);
  // The clamp works on the double, before the cast, so a huge entry cannot overflow int: 7000
  // gives 5000 and 1 gives 2. NaN and infinity give 2 as well.
  const int n = std::isfinite(steps) ? static_cast<int>(std::clamp<double>(steps, kMinPacSteps, kMaxPacSteps))
                                     : kMinPacSteps;
  const TCircuitList& presets = Engine().CircuitData;
  const double P = static_cast<double>(presets.size()), C = static_cast<double>(cosphis.size()),
               U = static_cast<double>(uins.size());
  TScharValues grid(presets.size());
  try {
    for (size_t i = 0; i < presets.size(); ++i) {
      grid[i].resize(cosphis.size());
      for (size_t c = 0; c < cosphis.size(); ++c) {
        grid[i][c].resize(uins.size());
        for (size_t u = 0; u < uins.size(); ++u) {
          // Reported before the point is built. With 2 presets, 2 power factors and 5 voltages,
          // i=1, c=1, u=0 gives 50 + 25 + 0 = 75. The final 100 is set by Run.
          if (Progress) Progress(RoundToInt(100 * (i / P + c / (P * C) + u / (P * C * U))));
          BuildScharValue(grid[i][c][u], presets[i], cosphis[c], uins[u], n, Inputs.PacSpacing, Host().MainParser());
        }
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  Grid = std::move(grid);
  return true;
}

bool TBenchmarkSession::Run(const TBenchmarkInputs& Inputs) {
  if (running_ || TBenchmarkRun::Active()) return false;
  running_ = true;
  cancel_ = false;
  Host().LongRunBegin();
  // The end of every run, however it ends.
  struct End {
    TBenchmarkSession& s;
    // The order matters: the run goes first, so the window is unlocked with no calculation left,
    // and running_ falls last, so a start requested during these calls is still refused.
    ~End() {
      s.run_.reset();
      s.view_.SetRunning(false);
      Host().TaskbarProgressReset();
      Host().LongRunEnd();
      s.running_ = false;
    }
  } end{*this};

  view_.SetResultTabsEnabled(false);
  // The maxima start low and the minima high, so that real values can replace them.
  temp_plossmax = 0;
  temp_plossmin = 1000000000;
  temp_etamax = 0;
  temp_etamin = 100;
  temp_pacmax = 1;
  run_ = std::make_unique<TBenchmarkRun>();  // reporting off
  start_ = std::chrono::steady_clock::now();
  // Cleared before the entries are checked, so refused entries leave the session without the
  // former results.
  ScharValues.clear();
  CalculatedPresets.clear();
  view_.SetRunning(true);
  view_.SetProgress(1, 0);
  view_.SetProgress(2, 0);
  Host().TaskbarProgressIndeterminate();

  // The grid is built aside and taken over only when it is complete.
  TScharValues grid;
  if (!BuildGrid(Inputs, UserDecimalSeparator(), grid, [this](int v) { view_.SetProgress(1, v); })) {
    view_.ShowMessage(zt("Bitte korrigieren Sie die Eingaben für die Scharparameter Uin und/oder cosφ."));
    return true;
  }
  ScharValues = std::move(grid);
  global_circuitdata_index = Host().PresetBoxItemIndex();
  view_.SetProgress(1, 100);
  Host().TaskbarProgressValue(0);

  // When a single preset is wanted but the selected index is out of range, the list stays empty
  // and the run continues with nothing to calculate.
  if (Inputs.AllPresets) {
    for (size_t i = 0; i < ScharValues.size(); ++i) CalculatedPresets.push_back(static_cast<int>(i));
  } else if (global_circuitdata_index >= 0 && static_cast<size_t>(global_circuitdata_index) < ScharValues.size()) {
    CalculatedPresets.push_back(global_circuitdata_index);
  }
  Calculate(Inputs);
  Present(Inputs);
  return true;
}

// Runs on the caller's thread beside the workers. A cancel does not leave the loop early: it ends
// when AllFinished reports true, and Finish is called after that.
void TBenchmarkSession::Calculate(const TBenchmarkInputs& Inputs) {
  run_->Start(ScharValues, PartitionBenchmark(ScharValues, CalculatedPresets, Inputs.AllPresets), Inputs.Threads);
  for (;;) {
    const int q = std::clamp(RoundToInt(100 * run_->Progress()), 0, 100);
    view_.SetProgress(2, q);
    // Guards the division by q. With 30 s elapsed at q = 25 the text shows 120 s in total and 90 s
    // left.
    if (q > 0) {
      const double t = Seconds(start_);
      view_.SetTimeLeft(SecondsToText(RoundToInt(t * 100 / q)) + " " + zt("(noch ") +
                        SecondsToText(RoundToInt(t * (100 - q) / q)) + ")");
    }
    // Stop has already reset the taskbar; another value would bring the progress display back.
    if (!cancel_) Host().TaskbarProgressValue(q);
    view_.Poll();
    run_->WaitFinished(100ms);
    if (run_->AllFinished()) break;
  }
  const std::vector<std::string> failures = run_->Finish();
  if (!failures.empty()) {
    std::string text;
    for (const std::string& f : failures) text += (text.empty() ? "" : "\n") + f;
    view_.ShowMessage(text);
  }
}

void TBenchmarkSession::Present(const TBenchmarkInputs& Inputs) {
  Host().TaskbarProgressIndeterminate();
  const char sep = UserDecimalSeparator();
  BeginResultTexts(Texts);
  {
    // The view shows the texts as far as they came, also when the export fails.
    struct Shown {
      IBenchmarkView& v;
      ~Shown() { v.ResultTextsChanged(); }
    } shown{view_};
    TExportRun exporter(Inputs.Export, Host().CurrentProjectfile());
    for (int p : CalculatedPresets) {
      // After a Stop during the calculation the first preset still gets its table rows, then the
      // first check returns false. That skips its export, the pictures and the page change.
      if (!AppendPresetResults(Texts, p, ScharValues, Engine().CircuitData, Engine().Devices, sep,
                               [this] { return cancel_; }))
        return;
      view_.SetClipboardLine(exporter.ExportPresetData(p, ScharValues, Engine().CircuitData, Engine().Devices, sep));
    }
  }
  if (Inputs.Export.CopyToClipboardAuto) view_.CopyClipboardLine();
  if (!ScharValues.empty() && !ScharValues[0].empty() && !ScharValues[0][0].empty()) view_.PrepareViews();
  view_.SetResultTabsEnabled(true);

  const std::string base = ExportBaseName(Inputs.Export.FileName, Host().CurrentProjectfile());
  if (Inputs.ExportChipareaGraph) view_.SavePicture(TBenchmarkPicture::Chiparea, -1, base);
  // Goes through the whole preset list, not just CalculatedPresets.
  if (Inputs.ExportLossdistributionGraph)
    for (size_t i = 0; i < Engine().CircuitData.size(); ++i)
      view_.SavePicture(TBenchmarkPicture::Lossdistribution, static_cast<int>(i), base);
  if (Inputs.ExportCircuitComparisonGraph) view_.SavePicture(TBenchmarkPicture::CircuitComparison, -1, base);
  static const struct {
    TBenchmarkPicture picture;
    const char* name;
  } surfaces[4] = {{TBenchmarkPicture::SurfaceMaxEta, zt_noop("MaxEta")},
                   {TBenchmarkPicture::SurfaceMaxPloss, zt_noop("MaxPloss")},
                   {TBenchmarkPicture::SurfaceEuroEta, zt_noop("EuroEta")},
                   {TBenchmarkPicture::SurfaceCecEta, zt_noop("CecEta")}};
  // The index links check box and picture, so surfaces must keep the order of ExportSurfaceGraph.
  for (int k = 0; k < 4; ++k)
    if (Inputs.ExportSurfaceGraph[k])
      view_.SavePicture(surfaces[k].picture, -1, base + " " + zt(surfaces[k].name) + ".bmp");

  view_.JumpToPage(Inputs.JumpToPage);
  view_.SetProgress(2, 100);
  view_.SetTimeLeft(FormatInt(RoundToInt(Seconds(start_))) + "s");
}

// A second press does nothing. The result tabs are enabled here because a cancelled Present
// returns before it does so, and run_ is still null while Run is preparing.
void TBenchmarkSession::Stop() {
  if (!running_ || cancel_) return;
  cancel_ = true;
  view_.SetResultTabsEnabled(true);
  Host().TaskbarProgressReset();
  if (run_) run_->Stop();
  view_.SetStopEnabled(false);
}
