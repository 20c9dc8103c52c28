// The loss calculation of one operating point and its three integration
// schemes, and the public per-instant routines built on the same model.
#include <cmath>
#include <numbers>

#include "engine/curves.h"
#include "engine/loss_model.h"
#include "engine/losses.h"
#include "engine/pending_deps.h"
#include "platform/calcerror.h"
#include "platform/numeric.h"
#include "platform/translation.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Composite Simpson needs an even number of intervals, at least two.
int EvenSteps(int32_t n) {
  if (n < 2) return 2;
  return n % 2 == 0 ? n : n + 1;
}

void CheckSettings(const TCalcSettings& s) {
  if (!(s.GridFrequency > 0) || !std::isfinite(s.GridFrequency) || !(s.GridPeriod > 0) ||
      !std::isfinite(s.GridPeriod))
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Netzfrequenz muss größer als 0 sein, damit Verluste berechnet werden können."));
}

struct Scheme {
  const TCircuitData& C;
  const TLossFraction& lf;
  const TCalcSettings& S;
  FormulaParser& P;
  FractionLossModel& m;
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
      double odd = 0, even = 0;
      const double s0 = m.ConductionAt(t1);
      const double sN = m.ConductionAt(t2);
      for (int j = 1; j < N; ++j) {
        const double s = m.ConductionAt(t1 + static_cast<double>(j) / N * (t2 - t1));
        (j % 2 ? odd : even) += s;
      }
      const double sum = s0 + sN + 4 * odd + 2 * even;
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

TFractionLosses FractionLosses(const TCircuitData& C, const TDevice& D, const TLossFraction& lf,
                               const TDeviceSetup& setup, FormulaParser& P, const TCalcSettings& S) {
  FractionLossModel model(C, D, lf, setup, P, S);
  Scheme scheme{C, lf, S, P, model, EvenSteps(S.IntegrationSteps)};
  TFractionLosses L;
  if (lf.DeviceCurrentType < 4 && lf.DeviceCurrentUseOwnDCEquation) L = scheme.OwnDcModulation();
  else if (lf.DeviceCurrentType < 4) L = scheme.SwitchingPeriod();
  else L = scheme.GridPeriod();
  if (D.DeviceType == DeviceResistor && D.ResistorLosses.UseACLossEstimation) {
    L.SwitchOn = D.ResistorLosses.PercentOfDCLosses / 100 * L.Conduction;
    L.SwitchOff = L.Recovery = 0;
  }
  if (!std::isfinite(L.Conduction) || !std::isfinite(L.SwitchOn) || !std::isfinite(L.SwitchOff) ||
      !std::isfinite(L.Recovery))
    throw CalcError(CalcError::Kind::NotFinite, zt("Verlustberechnung ergab keinen endlichen Wert für ") +
                                                    D.Identifier + " / " + lf.Description);
  return L;
}

}  // namespace

double CalcConductionLoss(const TCircuitData& Circuit, const TDevice& Device, const TLossFraction& LossFraction,
                          double t, const TDeviceSetup& Setup, FormulaParser& Parser,
                          const TCalcSettings& Settings) {
  FractionLossModel model(Circuit, Device, LossFraction, Setup, Parser, Settings);
  return model.ConductionAt(t);
}

void CalcSwitchingEnergies(const TCircuitData& Circuit, const TDevice& Device, const TLossFraction& LossFraction,
                           double tev, double tend, const TDeviceSetup& Setup, FormulaParser& Parser,
                           TSwitchingEnergies& Energies, const TCalcSettings& Settings) {
  FractionLossModel model(Circuit, Device, LossFraction, Setup, Parser, Settings);
  Energies = model.EnergiesAt(tev, tend);
}

double CalcTemperatureRise(const TDevice& Device, const TLossFraction& LossFraction, const TDeviceSetup& Setup,
                           double P, const TCalcSettings& Settings) {
  const TLossFraction& lf = LossFraction;
  const double n = Device.NumberOfParallelChipsPerModule == 0 ? 1.0 : Device.NumberOfParallelChipsPerModule;
  double Rth = 0;
  if (lf.UseRth1) Rth += Device.Rth1 * (lf.ScaleRth1 ? n : 1.0);
  if (lf.UseRth2) Rth += Device.Rth2 * (lf.ScaleRth2 ? n : 1.0);
  if (lf.UseRth3) Rth += Device.Rth3 * (lf.ScaleRth3 ? n : 1.0);
  if (lf.UseZth) Rth += CalcPeriodicZth(Device, 1, 1) * (lf.ScaleZth ? n : 1.0);
  const double p = Setup.UsedChipsInParallel;
  const double m = Setup.UsedChipsInSerial * (Settings.UseRealModules ? std::ceil(p / n) * n : p);
  if (m == 0)
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Bauteil ohne Chips in der Schaltung: Temperaturerhöhung nicht berechenbar"));
  return P / m * Rth;
}

double CalcOperatingPoint(TCircuitData& Circuit, const TDeviceList& Devices, const TCalcSettings& Settings,
                          FormulaParser& Parser, ILossSink& Sink) {
  CheckSettings(Settings);
  CalcCircuitValues(Circuit, Parser);
  double total = 0;
  for (size_t i = 0; i < Devices.size(); ++i) {
    const TDevice& device = Devices[i];
    const TDeviceSetup setup = GetDeviceSetup(Circuit, device);
    if (setup.UsedChipsInSerial == 0 || setup.UsedChipsInParallel == 0.0) {
      Sink.DeviceSkipped(i, setup);
      continue;
    }
    Sink.DeviceStarted(i, setup);
    const bool curveDevice = device.DeviceType == DeviceIGBT || device.DeviceType == DeviceMOSFET ||
                             device.DeviceType == DeviceDiode;
    TFractionLosses sums;
    double tj = 0;
    for (TLossFraction& lf : Sink.LossFractions(i)) {
      EvalLossFractionValues(lf, Parser);
      const TFractionLosses L = FractionLosses(Circuit, device, lf, setup, Parser, Settings);
      Sink.FractionDone(i, lf, L);
      sums.Conduction += L.Conduction;
      sums.SwitchOn += L.SwitchOn;
      sums.SwitchOff += L.SwitchOff;
      sums.Recovery += L.Recovery;
      if (curveDevice) tj += CalcTemperatureRise(device, lf, setup, L.Sum(), Settings);
      total += L.Sum() * device.lossmultiplicator;
    }
    if (curveDevice) tj += Settings.HeatsinkTemperature;
    else if (device.DeviceType == DeviceResistor) tj = setup.JunctionTemperature;
    Sink.DeviceDone(i, sums, tj);
  }
  return total;
}
