// The loss calculation of one operating point and its three integration
// schemes, and the public per-instant routines built on the same model.
#include <cmath>
#include <numbers>

#include "engine/curves.h"
#include "engine/devices.h"
#include "engine/loss_model.h"
#include "engine/loss_schemes.h"
#include "engine/losses.h"
#include "engine/plugins.h"
#include "engine/circuitvalues.h"
#include "engine/formulavars.h"
#include "engine/presets.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "platform/translation.h"

namespace {

// Written as !(x > 0) so that NaN is refused along with zero and negative values; infinity passes
// that comparison and needs the isfinite test.
void CheckSettings(const TCalcSettings& s) {
  if (!(s.GridFrequency > 0) || !std::isfinite(s.GridFrequency) || !(s.GridPeriod > 0) ||
      !std::isfinite(s.GridPeriod))
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Netzfrequenz muss größer als 0 sein, damit Verluste berechnet werden können."));
}

std::string Named(const TDevice& D, const TLossFraction& lf) { return D.Identifier + " / " + lf.Description; }

void CheckBorders(const TDevice& D, const TLossFraction& lf) {
  const double L = lf.IntegrationBorderL, R = lf.IntegrationBorderR;
  if (IntegrationBordersValid(L, R)) return;
  throw CalcError(CalcError::Kind::InvalidOperation,
                  zt("Integrationsgrenzen außerhalb von 0 ≤ L ≤ R ≤ 2π für ") + Named(D, lf) + ": L = " +
                      FormatGeneral(L, ',') + ", R = " + FormatGeneral(R, ','));
}

void CheckFinite(double v, const TDevice& D, const TLossFraction& lf, const std::string& what) {
  if (std::isfinite(v)) return;
  throw CalcError(CalcError::Kind::NotFinite, what + Named(D, lf));
}

// Calculates one loss fraction: the borders are checked before any integration, the model then
// supplies the instantaneous values and IntegrateFraction applies the scheme. Every result
// returned is finite, otherwise a CalcError names the device and fraction.
TFractionLosses FractionLosses(const TCircuitData& C, const TDevice& D, const TLossFraction& lf,
                               const TDeviceSetup& setup, FormulaParser& P, const TCalcSettings& S) {
  CheckBorders(D, lf);
  FractionLossModel model(C, D, lf, setup, P, S);
  TFractionLosses L = IntegrateFraction(C, lf, S, P, model);
  // With the AC estimate a resistor's extra loss is a percentage of its conduction loss and is
  // carried in SwitchOn: 8 W of conduction at 25 % gives 2 W there. The other two parts are
  // cleared so that nothing from the integration is added to it.
  if (D.DeviceType == DeviceResistor && D.ResistorLosses.UseACLossEstimation) {
    L.SwitchOn = D.ResistorLosses.PercentOfDCLosses / 100 * L.Conduction;
    L.SwitchOff = L.Recovery = 0;
  }
  // The sum is tested as well as its parts, since finite values can overflow when added. The test
  // follows the resistor estimate so that it covers that product too.
  if (!std::isfinite(L.Conduction) || !std::isfinite(L.SwitchOn) || !std::isfinite(L.SwitchOff) ||
      !std::isfinite(L.Recovery) || !std::isfinite(L.Sum()))
    throw CalcError(CalcError::Kind::NotFinite, zt("Verlustberechnung ergab keinen endlichen Wert für ") +
                                                    Named(D, lf));
  return L;
}

}  // namespace

// Borders are in radians and L = R is allowed. The 1e-4 margin accepts a rounded 2π such as
// 6.2832, which lies slightly above the exact value. NaN fails the comparisons and so counts as
// invalid.
bool IntegrationBordersValid(double L, double R) {
  return L >= 0 && L <= R && R <= 2 * std::numbers::pi + 1e-4;
}

// Builds a model for this single instant, so a series of calls pays for the construction each
// time. CheckBorders and the finite check of FractionLosses are not run here.
double CalcConductionLoss(const TCircuitData& Circuit, const TDevice& Device, const TLossFraction& LossFraction,
                          double t, const TDeviceSetup& Setup, FormulaParser& Parser,
                          const TCalcSettings& Settings) {
  const PluginCalculationScope plugins;
  FractionLossModel model(Circuit, Device, LossFraction, Setup, Parser, Settings);
  return model.ConductionAt(t);
}

void CalcSwitchingEnergies(const TCircuitData& Circuit, const TDevice& Device, const TLossFraction& LossFraction,
                           double tev, double tend, const TDeviceSetup& Setup, FormulaParser& Parser,
                           TSwitchingEnergies& Energies, const TCalcSettings& Settings) {
  const PluginCalculationScope plugins;
  FractionLossModel model(Circuit, Device, LossFraction, Setup, Parser, Settings);
  Energies = model.EnergiesAt(tev, tend);
}

// Temperature rise of one chip above the heat sink, caused by one fraction's loss P. P is divided
// by the counted chips and multiplied by the sum of the selected thermal resistances, where a
// Scale flag multiplies its resistance by the chips per module. With 120 W on 2 × 3 counted chips,
// Rth1 = 0.5 unscaled and Rth2 = 0.1 scaled by 2, this is 20 W × 0.7 = 14 K.
double CalcTemperatureRise(const TDevice& Device, const TLossFraction& LossFraction, const TDeviceSetup& Setup,
                           double P, const TCalcSettings& Settings) {
  const TLossFraction& lf = LossFraction;
  const double n = ChipsPerModule(Device);
  double Rth = 0;
  if (lf.UseRth1) Rth += Device.Rth1 * (lf.ScaleRth1 ? n : 1.0);
  if (lf.UseRth2) Rth += Device.Rth2 * (lf.ScaleRth2 ? n : 1.0);
  if (lf.UseRth3) Rth += Device.Rth3 * (lf.ScaleRth3 ? n : 1.0);
  if (lf.UseZth) Rth += CalcPeriodicZth(Device, 1, 1) * (lf.ScaleZth ? n : 1.0);
  const double m =
      Setup.UsedChipsInSerial * CountedParallelChips(Device, Setup.UsedChipsInParallel, Settings.UseRealModules);
  // Stops a zero, negative or NaN chip count before the division below.
  if (!(m > 0))
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Bauteil ohne Chips in der Schaltung: Temperaturerhöhung nicht berechenbar"));
  return P / m * Rth;
}

// Runs the whole operating point and returns the total loss including each device's multiplier.
// For each device the sink gets either DeviceSkipped alone, or DeviceStarted, one FractionDone per
// fraction and then DeviceDone. An error leaves by exception, so a sink may have received only
// part of the devices.
double CalcOperatingPoint(TCircuitData& Circuit, const TDeviceList& Devices, const TCalcSettings& Settings,
                          FormulaParser& Parser, ILossSink& Sink) {
  const PluginCalculationScope plugins;
  CheckSettings(Settings);
  CalcCircuitValues(Circuit, Parser, Settings);
  double total = 0;
  for (size_t i = 0; i < Devices.size(); ++i) {
    const TDevice& device = Devices[i];
    const TDeviceSetup setup = GetDeviceSetup(Circuit, device);
    // A count of 0 or below (or no number) means: not in the circuit.
    if (setup.UsedChipsInSerial == 0 || !(setup.UsedChipsInParallel > 0)) {
      Sink.DeviceSkipped(i, setup);
      continue;
    }
    Sink.DeviceStarted(i, setup);
    const bool curveDevice = device.DeviceType == DeviceIGBT || device.DeviceType == DeviceMOSFET ||
                             device.DeviceType == DeviceDiode;
    TFractionLosses sums;
    double tj = 0;
    // The fractions come from the sink, not from the device, and are taken by reference because
    // the evaluation below writes their formula values.
    for (TLossFraction& lf : Sink.LossFractions(i)) {
      EvalLossFractionValues(lf, Parser);
      const TFractionLosses L = FractionLosses(Circuit, device, lf, setup, Parser, Settings);
      Sink.FractionDone(i, lf, L);
      sums.Conduction += L.Conduction;
      sums.SwitchOn += L.SwitchOn;
      sums.SwitchOff += L.SwitchOff;
      sums.Recovery += L.Recovery;
      // Each fraction selects its own thermal resistances, so the rise is calculated per fraction
      // and added up: rises of 14 K and 6 K on an 80 °C heat sink give 100 °C.
      if (curveDevice) {
        const double rise = CalcTemperatureRise(device, lf, setup, L.Sum(), Settings);
        CheckFinite(rise, device, lf, zt("Sperrschichttemperatur ist kein endlicher Wert für "));
        tj += rise;
        CheckFinite(tj, device, lf, zt("Sperrschichttemperatur ist kein endlicher Wert für "));
      }
      // The multiplier enters only the total; the sums passed to DeviceDone stay without it. A
      // fraction of 50 W with multiplier 6 adds 300 W here.
      total += L.Sum() * device.lossmultiplicator;
      CheckFinite(total, device, lf, zt("Gesamtverlust ist kein endlicher Wert nach "));
    }
    // The heat-sink temperature is added once, after all rises. A resistor reports the temperature
    // entered in its setup instead, and other device types report 0.
    if (curveDevice) tj += Settings.HeatsinkTemperature;
    else if (device.DeviceType == DeviceResistor) tj = setup.JunctionTemperature;
    Sink.DeviceDone(i, sums, tj);
  }
  return total;
}
