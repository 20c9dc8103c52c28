#pragma once
// The three integration schemes of a loss fraction over its period, written
// over any model with ConductionAt(t) -> W and EnergiesAt(tev, tend) ->
// TSwitchingEnergies (FractionLossModel in the calculation).
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/losses.h"
#include "engine/model.h"
#include "engine/formulavars.h"
#include "platform/numeric.h"

namespace loss_schemes {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Composite Simpson needs an even number of intervals, at least two.
inline int EvenSteps(int32_t n) {
  if (n < 2) return 2;
  return n % 2 == 0 ? n : n + 1;
}

template <class Model>
struct Scheme {
  const TCircuitData& C;
  const TLossFraction& lf;
  const TCalcSettings& S;
  FormulaParser& P;
  Model& m;
  int N;

  // Own DC modulation: switching period by switching period over one grid
  // period, 11 conduction samples where the fraction's current flows.
  TFractionLosses OwnDcModulation() {
    TFractionLosses L;
    const double fsw = lf.SwitchingFrequencyValue, f = S.GridFrequency;
    const int64_t K = RoundToInt64(fsw / f);
    if (K <= 0) return L;
    if (lf.UseDCDCNumber >= C.DCDCs.size()) return L;  // no stage, no on-time
    const double Ddc = C.DCDCs[lf.UseDCDCNumber].Ddc;
    const double period = 1 / fsw;
    static constexpr double xs[11] = {0.0001, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.9999};
    for (int64_t k = 1; k <= K; ++k) {
      const double t0 = static_cast<double>(k - 1) / fsw;
      const double d = EvalFormulaAt(lf.DeviceCurrentOwnDCEquation, P, t0);
      const double ton = Ddc * d / fsw;
      const double tend = t0 + 0.9999 * ton;
      if (lf.CalcConductionLosses) {
        double a = t0, w = period;  // inductor and DC-link current: the whole period
        if (lf.DeviceCurrentType == 0) w = ton;
        else if (lf.DeviceCurrentType == 1) a = t0 + ton, w = period - ton;
        if (w > 0) {
          double sum = 0;
          for (int j = 0; j < 11; ++j) {
            const double s = m.ConductionAt(a + w * xs[j]);
            sum += (j == 0 || j == 10) ? s / 2 : s;
          }
          const double Pk = fsw * (w / 10) * sum;
          L.Conduction += Pk / (fsw / f);
        }
      }
      const TSwitchingEnergies E = m.EnergiesAt(t0, tend);
      L.SwitchOn += E.Eon * f;
      L.SwitchOff += E.Eoff * f;
      L.Recovery += E.Erec * f;
    }
    return L;
  }

  // DC currents: one switching period stands for all, in time normalised to it.
  TFractionLosses SwitchingPeriod() {
    TFractionLosses L;
    const double fsw = lf.SwitchingFrequencyValue;
    const double x1 = lf.IntegrationBorderL / kTwoPi, x2 = lf.IntegrationBorderR / kTwoPi;
    if (lf.CalcConductionLosses) {
      double sum = 0;
      for (int j = 0; j <= N; ++j) {
        const double x = x1 + static_cast<double>(j) / N * (x2 - x1);
        const double s = m.ConductionAt(fsw > 0 ? x / fsw : x);
        sum += (j == 0 || j == N) ? s / 2 : s;
      }
      L.Conduction = (x2 - x1) / N * sum;
    }
    if (fsw > 0) {
      const TSwitchingEnergies E = m.EnergiesAt(0, -1);
      L.SwitchOn = E.Eon * fsw;
      L.SwitchOff = E.Eoff * fsw;
      L.Recovery = E.Erec * fsw;
    }
    return L;
  }

  // AC and other currents: the grid period, Simpson's rule and one event in
  // the middle of every switching period between the borders.
  TFractionLosses GridPeriod() {
    TFractionLosses L;
    const double fsw = lf.SwitchingFrequencyValue, f = S.GridFrequency, T = S.GridPeriod;
    const double t1 = lf.IntegrationBorderL / kTwoPi * T, t2 = lf.IntegrationBorderR / kTwoPi * T;
    if (lf.CalcConductionLosses) {
      double ends = 0, odd = 0, even = 0;
      for (int j = 0; j <= N; ++j) {
        const double s = m.ConductionAt(t1 + static_cast<double>(j) / N * (t2 - t1));
        (j == 0 || j == N ? ends : j % 2 ? odd : even) += s;
      }
      const double sum = ends + 4 * odd + 2 * even;
      L.Conduction = sum / 3 * (t2 - t1) / N * f;
    }
    if (fsw > 0) {
      const int64_t k1 = RoundToInt64(t1 * fsw + 1), k2 = RoundToInt64(t2 * fsw);
      for (int64_t k = k1; k <= k2; ++k) {
        const TSwitchingEnergies E = m.EnergiesAt((static_cast<double>(k) - 0.5) / fsw, -1);
        L.SwitchOn += E.Eon * f;
        L.SwitchOff += E.Eoff * f;
        L.Recovery += E.Erec * f;
      }
    }
    return L;
  }
};

}  // namespace loss_schemes

// Own DC modulation (DC current types with DeviceCurrentUseOwnDCEquation):
// every switching period of one grid period; other DC current types: one
// switching period; AC and other current types: the grid period.
template <class Model>
TFractionLosses IntegrateFraction(const TCircuitData& C, const TLossFraction& lf, const TCalcSettings& S,
                                  FormulaParser& P, Model& m) {
  loss_schemes::Scheme<Model> scheme{C, lf, S, P, m, loss_schemes::EvenSteps(S.IntegrationSteps)};
  if (lf.DeviceCurrentType < 4 && lf.DeviceCurrentUseOwnDCEquation) return scheme.OwnDcModulation();
  if (lf.DeviceCurrentType < 4) return scheme.SwitchingPeriod();
  return scheme.GridPeriod();
}
