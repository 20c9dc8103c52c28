// Chip optimisation over the operating range.
#include "engine/chipoptimization.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/circuitvalues.h"
#include "engine/devices.h"
#include "engine/efficiency.h"
#include "engine/host.h"
#include "engine/lookups.h"
#include "engine/losses.h"
#include "engine/plugins.h"
#include "engine/presets.h"
#include "engine/progress_guard.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "platform/translation.h"

namespace {

bool IsChipDevice(uint8_t type) { return type == DeviceIGBT || type == DeviceMOSFET || type == DeviceDiode; }

// Sets ReportingDisabled and gives it back its value, however the run ends.
class ReportingOff {
 public:
  // exchange returns the former value, so a nested use finds true and leaves true behind.
  ReportingOff() : before_(Engine().ReportingDisabled.exchange(true)) {}
  ~ReportingOff() { Engine().ReportingDisabled.store(before_); }
  ReportingOff(const ReportingOff&) = delete;
  ReportingOff& operator=(const ReportingOff&) = delete;

 private:
  bool before_;
};

std::string WholeNumber(double x, const char* unit) { return FormatInt(RoundToInt64(x)) + unit; }

// Finds the parallel chip counts a preset needs to stay below its junction temperature limits. It
// works on a copy W: the counts start low, Sweep visits the operating points, and Point raises the
// devices that are too hot. Counts carry over from point to point and never fall within a sweep,
// so they end at what the hardest point demanded. The preset itself is written at the very end, so
// a cancel leaves it as it was.
class Optimiser {
 public:
  explicit Optimiser(const TChipOptimisationSettings& s) : s_(s) {
    nc_ = std::max(1, s.CosphiSteps);
    nu_ = std::max(1, s.UinSteps);
    np_ = std::max(1, s.PacSteps);
    // Has to match the step in FineIterationLimit, or the limit would not fit the climb. NaN or
    // infinity gives 0.05.
    step_ = std::clamp(std::isfinite(s.FineStep) ? s.FineStep : 0.05, 0.001, 0.5);
    maxCoarse_ = std::max(1, s.MaxIterations);
    maxFine_ = FineIterationLimit(s);
    passes_ = s.AllowChipFractions ? 2 : 1;
  }

  bool Run() {
    auto& presets = Engine().CircuitData;
    N_ = static_cast<int>(presets.size());
    for (int i = 0; i < N_; ++i) {
      // An index that matches no preset optimises nothing and still ends with true.
      if (s_.PresetIndex != -1 && s_.PresetIndex != i) continue;
      if (!OptimisePreset(i)) return false;
    }
    Host().CalcProgressUpdate(100, 100);
    return true;
  }

 private:
  enum class Pass { Coarse, Fine };

  bool All() const { return s_.PresetIndex == -1; }

  std::string Opening(Pass pass) const {
    return pass == Pass::Coarse ? zt("Chipoptimierung für \"") : zt("Fein-Optimierung für \"");
  }

  // Parallel chips of every switch and diode of W that has chips: f(count).
  template <class F>
  void ForChipSetups(TCircuitData& W, F f) {
    // Loops over a copy, because SetDeviceSetup writes to the setups of W while the loop runs.
    for (const TDeviceSetup& setup : std::vector<TDeviceSetup>(W.DeviceSetups)) {
      const int k = FindDeviceIndex(setup.DeviceID);
      if (k < 0) continue;
      const TDevice& d = Engine().Devices[k];
      // A device without chips is not part of the circuit and must not gain any; the negated test
      // also skips NaN.
      if (!IsChipDevice(d.DeviceType) || !(setup.UsedChipsInParallel > 0)) continue;
      SetDeviceSetup(W, d, std::nullopt, f(setup.UsedChipsInParallel), std::nullopt);
    }
  }

  bool OptimisePreset(int i) {
    const TCircuitData& preset = Engine().CircuitData[i];
    description_ = preset.Description;
    Host().CalcProgressSetLabel(Opening(Pass::Coarse) + description_ + "\"...");
    TCircuitData W;
    CopyCircuitData(preset, W, true);
    // Sweep overwrites these three in W, so they are kept here and put back before W is copied to
    // the preset.
    const double cosphi = W.DCAC.cosphi, uin = W.DCAC.Uin, pacmax = W.DCAC.Pacmax;

    // Starting from one chip lets the result also fall below the counts the preset had before.
    ForChipSetups(W, [](double) { return 1.0; });
    if (!Sweep(W, i, pacmax, Pass::Coarse)) return false;

    if (s_.AllowChipFractions) {
      // Where the coarse pass left the overall bar; the fine pass over all presets counts on from
      // here.
      bar0_ = bar2_;
      // Starts just above the next lower whole count: 3 becomes 2.001. Subtracting a full 1 would
      // turn 1 into 0, and Point would then skip the device as unused.
      ForChipSetups(W, [](double c) { return c - 0.999; });
      if (!Sweep(W, i, pacmax, Pass::Fine)) return false;
      // Every device in use gets one step more than the sweep reached, raised or not: with a step
      // of 0.05, 2.151 becomes 2.201.
      for (const TDevice& d : Engine().Devices) {
        const TDeviceSetup setup = GetDeviceSetup(W, d);
        if (IsChipDevice(d.DeviceType) && setup.UsedChipsInParallel > 0)
          SetDeviceSetup(W, d, std::nullopt, setup.UsedChipsInParallel + step_, std::nullopt);
      }
    }

    if (s_.LinkSwitchesAndDiodes) Link(W);

    W.DCAC.cosphi = cosphi;
    W.DCAC.Uin = uin;
    W.DCAC.Pacmax = pacmax;
    TCircuitData& target = Engine().CircuitData[i];
    CopyCircuitData(W, target, true);
    // Comes after the operating point is restored, since the sweep left W at its last point.
    CalcCircuitValues(target, Host().MainParser());
    return true;
  }

  bool Sweep(TCircuitData& W, int i, double pacmax, Pass pass) {
    const size_t n = Engine().Devices.size();
    for (int p = 0; p < nc_; ++p) {
      // Runs from the largest power factor down: 0.8 to 1 in 3 steps gives 1, 0.9, 0.8. A single
      // step takes the maximum and avoids dividing by zero.
      W.DCAC.cosphi = nc_ == 1 ? s_.CosphiMax
                               : s_.CosphiMin + (s_.CosphiMax - s_.CosphiMin) * (nc_ - 1 - p) / (nc_ - 1);
      for (int q = 0; q < nu_; ++q) {
        // Runs upwards from Uinmin: 300 to 500 in 3 steps gives 300, 400, 500. A single step stays
        // at Uinmin.
        W.DCAC.Uin = nu_ == 1 ? W.DCAC.Uinmin
                              : W.DCAC.Uinmin + (W.DCAC.Uinmax - W.DCAC.Uinmin) * q / (nu_ - 1);
        for (int r = 0; r < np_; ++r) {
          Host().ProcessEvents();
          if (Host().CalcProgressCancelPressed()) {
            // The request is used up here, so that it does not end the next calculation too.
            Host().CalcProgressResetCancel();
            return false;
          }
          // Derived from the preset's own maximum, passed in as pacmax, because W.DCAC.Pacmax
          // already holds the previous step.
          W.DCAC.Pacmax = GetPacStepAt(s_.PacSpacing, r + 1, np_, pacmax);
          Host().CalcProgressSetLabel(Opening(pass) + description_ + "\" (cosφ=" +
                                      FormatFixed(W.DCAC.cosphi, 15, 2, UserDecimalSeparator()) + "/Uin=" +
                                      FormatInt(RoundToInt64(W.DCAC.Uin)) + "V)...");
          Point(W, pass, n);
          // Step 0 is included, so the bars move at least once for each voltage.
          if (r % 20 == 0) Progress(i, p, q, r, pass);
        }
      }
    }
    return true;
  }

  // Raises the chips of every device that is too hot until none is, or until
  // a device has been raised more often than the limit.
  void Point(TCircuitData& W, Pass pass, size_t n) {
    const double add = pass == Pass::Coarse ? 1.0 : step_;
    const int limit = pass == Pass::Coarse ? maxCoarse_ : maxFine_;
    // Counted per device and anew at each operating point, so earlier raises do not use up the
    // limit.
    std::vector<int> raises(n, 0);
    bool failed = false;
    for (;;) {
      Host().ProcessEvents();
      bool raised = false;
      // Refreshes the junction temperatures in the shared device list, which the loop below reads.
      // All hot devices are raised in one round before the losses are calculated again.
      CalcSystemLosses(W);
      for (size_t k = 0; k < n; ++k) {
        const TDevice& d = Engine().Devices[k];
        // Reaching the maximum exactly already counts as too hot, and so does a NaN temperature,
        // for which the comparison is false.
        if (!IsChipDevice(d.DeviceType) || d.CalculatedJunctionTemperature < d.MaxJunctionTemperature) continue;
        const TDeviceSetup setup = GetDeviceSetup(W, d);
        if (!(setup.UsedChipsInParallel > 0)) continue;
        SetDeviceSetup(W, d, std::nullopt, setup.UsedChipsInParallel + add, std::nullopt);
        raised = true;
        // With a limit of 3 the fourth raise fails the point. The round is still completed for the
        // other devices.
        if (++raises[k] > limit) failed = true;
      }
      if (failed || !raised) break;
    }
    // A failed point does not end the sweep; the next one goes on with the counts reached here.
    if (!failed) return;
    // Given up: report the devices that were raised past the limit and are still too hot with the counts reached.
    CalcSystemLosses(W);
    for (size_t k = 0; k < n; ++k) {
      const TDevice& d = Engine().Devices[k];
      if (raises[k] <= limit || d.CalculatedJunctionTemperature < d.MaxJunctionTemperature) continue;
      AddReport(-1.0, DeviceReportText(d),
                pass == Pass::Coarse ? zt("<OptimizeChipUtilisation.Std>") : zt("<OptimizeChipUtilisation.Fine>"),
                description_, FormatFixed(W.DCAC.cosphi, 15, 2, UserDecimalSeparator()),
                WholeNumber(W.DCAC.Uin, "V"), WholeNumber(W.DCAC.Pac, "W"),
                zt("Chipoptimierung fehlgeschlagen: Iterationsschritte übersteigt Maximum von ") + FormatInt(limit) +
                    zt(" Schritten"),
                ReportCritical);
    }
  }

  // bar1 shows the current pass, bar2 the whole run. For one preset with two passes, halfway
  // through a pass gives bar1 = 50 and bar2 = 25 in the coarse pass or 75 in the fine one. Over
  // all presets bar0_ already contains the earlier presets and the coarse pass, so the fine pass
  // adds just its own share.
  void Progress(int i, int p, int q, int r, Pass pass) {
    const double nc = nc_, nu = nu_, np = np_, N = N_, P = passes_;
    const double f1 = p / nc + q / (nu * nc) + r / (np * nu * nc);
    const int bar1 = RoundToInt(f1 * 100);
    const double inner = p / (N * P * nc) + q / (N * P * nu * nc) + r / (np * N * P * nu * nc);
    if (pass == Pass::Coarse)
      bar2_ = All() ? RoundToInt((i / N + inner) * 100) : RoundToInt(bar1 / P);
    else
      bar2_ = All() ? RoundToInt(inner * 100) + bar0_ : RoundToInt(100 / P + bar1 / P);
    Host().CalcProgressUpdate(bar1, bar2_);
  }

  // Gives a switch S<x> and its diode D<x> (both switches or diodes) the larger
  // of their two parallel counts; serial counts and temperatures stay.
  void Link(TCircuitData& W) {
    const auto& devices = Engine().Devices;
    auto pairs = [](const TDevice& a, const TDevice& b) {
      // Must precede the access to the first character below.
      if (a.Identifier.empty() || b.Identifier.empty()) return false;
      if (!IsChipDevice(a.DeviceType) || !IsChipDevice(b.DeviceType)) return false;
      const char x = a.Identifier[0], y = b.Identifier[0];
      if (!((x == 'S' && y == 'D') || (x == 'D' && y == 'S'))) return false;
      // Everything after the first letter must agree: S12 pairs with D12 but not with D1.
      return a.Identifier.compare(1, std::string::npos, b.Identifier, 1, std::string::npos) == 0;
    };
    for (const TDevice& a : devices) {
      for (const TDevice& b : devices) {
        if (&a == &b || !pairs(a, b)) continue;
        const double ca = GetDeviceSetup(W, a).UsedChipsInParallel;
        const double cb = GetDeviceSetup(W, b).UsedChipsInParallel;
        if (!(ca > 0) || !(cb > 0)) continue;
        if (ca > cb) SetDeviceSetup(W, b, std::nullopt, ca, std::nullopt);
        else if (cb > ca) SetDeviceSetup(W, a, std::nullopt, cb, std::nullopt);
        // The first partner with chips settles the matter. When the pair comes up again with the
        // roles swapped, the counts are already equal and nothing changes.
        break;
      }
    }
  }

  // A reference, so the settings must outlive the optimiser.
  const TChipOptimisationSettings& s_;
  int nc_, nu_, np_, maxCoarse_, maxFine_, passes_, N_ = 0;
  double step_;
  int bar0_ = 0, bar2_ = 0;
  std::string description_;
};

}  // namespace

int FineIterationLimit(const TChipOptimisationSettings& Settings) {
  const double step = std::clamp(std::isfinite(Settings.FineStep) ? Settings.FineStep : 0.05, 0.001, 0.5);
  // Raises needed to climb back the 0.999 taken off before the fine pass, plus one: a step of 0.05
  // gives 19.98, rounded up to 20, so 21. The 1e-9 keeps a quotient that is whole but for rounding
  // error, such as 999 at a step of 0.001, from being rounded up once more.
  const int climb = static_cast<int>(std::ceil(0.999 / step - 1e-9)) + 1;
  return std::max({climb, Settings.MaxIterations, 1});
}

// False means cancelled; presets finished before that keep their new counts. The three guards
// cover the whole run and are released in reverse order, the progress display first.
bool OptimizeChipUtilisation(const TChipOptimisationSettings& Settings) {
  const ReportingOff reporting;
  const PluginCalculationScope plugins;
  const CalcProgressGuard progress(zt(" Automatische Systemoptimierung "), zt("Chipoptimierung..."));
  return Optimiser(Settings).Run();
}
