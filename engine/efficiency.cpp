// Efficiency of one operating point and the European and CEC weighted efficiencies.
#include "engine/efficiency.h"

#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/loss_model.h"
#include "engine/losses.h"
#include "engine/plugins.h"
#include "engine/presets.h"
#include "engine/progress_guard.h"
#include "engine/state.h"
#include "platform/numeric.h"
#include "platform/translation.h"

// The weights add up to 1 (0.03 + 0.06 + 0.13 + 0.10 + 0.48 + 0.20), as do those of the CEC table,
// so WeightedEta sums the products without dividing. Any changed row must keep that total.
const EtaWeighting kEuroWeighting[6] = {{0.05, 0.03}, {0.10, 0.06}, {0.20, 0.13},
                                        {0.30, 0.10}, {0.50, 0.48}, {1.00, 0.20}};
const EtaWeighting kCecWeighting[6] = {{0.10, 0.04}, {0.20, 0.05}, {0.30, 0.12},
                                       {0.50, 0.21}, {0.75, 0.53}, {1.00, 0.05}};

double EfficiencyOf(double Pac, double Ploss) {
  // Written as a negation so that a Pac that is no number also gives 0.
  if (!(Pac > 0)) return 0;
  return PositiveOrZero((Pac - Ploss) / Pac * 100);
}

double CalcEfficiency(TCircuitData& Circuit) {
  const double losses = CalcSystemLosses(Circuit);
  // Read only after CalcSystemLosses, which derives Pac from the preset; read earlier it could be
  // a stale value.
  const double Pac = Circuit.DCAC.Pac;
  if (!(Pac > 0) && ReportingEnabled()) {
    const LossReportTexts point(Circuit);
    AddReport(-1.0, "n/a", "<CalcEfficiency>", Circuit.Description, point.cosphi, point.uin, point.pac,
              zt("Die AC-Leistung ist 0 oder kleiner; der Wirkungsgrad wird mit 0 angegeben."), ReportWarning);
  }
  return EfficiencyOf(Pac, losses);
}

namespace {

std::optional<double> WeightedEta(const TCircuitData& Circuit, const EtaWeighting (&table)[6]) {
  const PluginCalculationScope plugins;
  const CalcProgressGuard progress(zt(" Wirkungsgradberechnung wird durchgeführt... "),
                                   zt("Berechne Wirkungsgrad"));
  double eta = 0;
  for (int i = 0; i < 6; ++i) {
    Host().ProcessEvents();
    if (Host().CalcProgressCancelPressed()) {
      Host().CalcProgressResetCancel();
      return std::nullopt;
    }
    // A fresh copy per point, because CalcEfficiency writes derived values into its argument. The
    // share is applied to the caller's Pacmax, so shares do not compound: 10000 gives 500, 1000,
    // 2000 and so on.
    TCircuitData point;
    CopyCircuitData(Circuit, point, true);
    point.DCAC.Pacmax = table[i].share * Circuit.DCAC.Pacmax;
    eta += table[i].weight * CalcEfficiency(point);
    // Six equal steps for both bars: 17 after the first point, 100 after the last.
    const int bar = RoundToInt((i + 1) * 16.666666666666668);
    Host().CalcProgressUpdate(bar, bar);
  }
  return eta;
}

}  // namespace

std::optional<double> CalcEuroEta(const TCircuitData& Circuit) { return WeightedEta(Circuit, kEuroWeighting); }
std::optional<double> CalcCecEta(const TCircuitData& Circuit) { return WeightedEta(Circuit, kCecWeighting); }
