#pragma once
// The benchmark run as the benchmark window performs it, as a plain class that
// tests drive without a window: the operating-point grid from the grid
// entries, the run on worker threads with progress every 100 ms, Stop, the
// result texts, the data export and the pictures. The window implements
// IBenchmarkView and binds its controls to it.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/benchmark.h"
#include "engine/benchmark_export.h"
#include "engine/benchmark_texts.h"
#include "engine/efficiency.h"

// The pictures saved after a run, each when its check box is ticked.
enum class TBenchmarkPicture {
  Chiparea,            // chip-area chart
  Lossdistribution,    // loss-distribution chart, once per preset
  CircuitComparison,   // circuit-comparison chart
  SurfaceMaxEta,       // contour plots "EtaMax(Schaltung, Uin)"...
  SurfaceMaxPloss,
  SurfaceEuroEta,
  SurfaceCecEta,
};

struct TBenchmarkInputs {
  // The data rows of the input-voltage and power-factor grids, as typed.
  std::vector<std::string> UinCells, CosphiCells;
  double PacSteps = 50;  // rounded, 2 to 5000
  int PacSpacing = PacSpacingStrong;
  bool AllPresets = true;  // else only the main window's current preset
  int JumpToPage = 5;      // tab selected after a complete run
  TExportSettings Export;
  bool ExportChipareaGraph = false, ExportLossdistributionGraph = false, ExportCircuitComparisonGraph = false;
  bool ExportSurfaceGraph[4] = {false, false, false, false};
  unsigned Threads = 0;  // 0: the machine's cores
};

// What the run needs of its window. Every method has a harmless default.
class IBenchmarkView {
 public:
  virtual ~IBenchmarkView() = default;
  // true: Start disabled, Stop enabled, the run's inputs locked; false: back.
  virtual void SetRunning(bool /*running*/) {}
  virtual void SetStopEnabled(bool /*enabled*/) {}
  // The tabs "Diagramme", "Schaltungsvergleich", "Verlustverteilung" and
  // "Oberflächendiagramm" with their contents.
  virtual void SetResultTabsEnabled(bool /*enabled*/) {}
  // Bar 1 ("Vorbereitungen") or 2 ("Berechnungsfortschritt") in percent; the
  // label shows the value followed by "%".
  virtual void SetProgress(int /*bar*/, int /*percent*/) {}
  virtual void SetTimeLeft(const std::string& /*text*/) {}
  // One polling cycle: repaint the live previews and deliver pending input
  // (Stop is pressed here).
  virtual void Poll() {}
  virtual void ShowMessage(const std::string& /*text*/) {}
  // The result table and texts were rebuilt (Texts of the session).
  virtual void ResultTextsChanged() {}
  // The last evaluated export line, and the copy of it to the clipboard.
  virtual void SetClipboardLine(const std::string& /*line*/) {}
  virtual void CopyClipboardLine() {}
  // The views' selections and ranges after a run that has operating points.
  virtual void PrepareViews() {}
  // Saves a picture; Preset is the preset of a loss-distribution picture.
  virtual void SavePicture(TBenchmarkPicture /*which*/, int /*preset*/, const std::string& /*path*/) {}
  virtual void JumpToPage(int /*page*/) {}
};

class TBenchmarkSession {
 public:
  explicit TBenchmarkSession(IBenchmarkView& View) : view_(View) {}
  // Stops a run under way and waits for its threads.
  ~TBenchmarkSession();
  TBenchmarkSession(const TBenchmarkSession&) = delete;
  TBenchmarkSession& operator=(const TBenchmarkSession&) = delete;

  // One run; returns when it has ended, however it ends. False without a run:
  // a run is in progress. An error of the export
  // step ends the run and is passed on.
  bool Run(const TBenchmarkInputs& Inputs);
  // Stop: the threads end before their next power point; the presentation
  // stops at its next check.
  void Stop();
  bool Running() const { return running_; }
  bool CancelPressed() const { return cancel_; }

  // The run while its threads calculate (for the per-share progress bars).
  const TBenchmarkRun* CurrentRun() const { return run_.get(); }

  // [preset][power-factor row][input-voltage row], kept until the next run.
  TScharValues ScharValues;
  // The presets calculated by the last run, in list order.
  std::vector<int> CalculatedPresets;
  TBenchmarkResultTexts Texts;
  // The preset that the previews draw and the views select first; -1 before a run.
  int global_circuitdata_index = -1;
  // Axis ranges of the live previews, reset by each run.
  double temp_plossmax = 0, temp_plossmin = 0, temp_etamax = 0, temp_etamin = 0, temp_pacmax = 0;

  // The grid of every preset from the grid entries; false (and Grid as it
  // was) when an entry is no number (with the user's decimal separator or the
  // other of "," and "."), a power factor is outside (0, 1], a grid has no
  // rows, or deriving a point fails.
  static bool BuildGrid(const TBenchmarkInputs& Inputs, char Sep, TScharValues& Grid,
                        const std::function<void(int)>& Progress = {});

 private:
  void Calculate(const TBenchmarkInputs& Inputs);
  void Present(const TBenchmarkInputs& Inputs);

  IBenchmarkView& view_;
  bool running_ = false;
  bool cancel_ = false;
  std::unique_ptr<TBenchmarkRun> run_;
  std::chrono::steady_clock::time_point start_;
};
