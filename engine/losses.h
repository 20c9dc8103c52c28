#pragma once
// Conduction loss at an instant, switching energies at an event, the
// junction-temperature rise, and the loss calculation of one operating point.
//
// CalcOperatingPoint is the one implementation of the operating point: it
// works on the preset, device list, settings and evaluator it is given and
// hands every result to a sink. CalcSystemLosses runs it on the program's
// state with MainParser and fills DeviceLosses and the device result fields;
// the benchmark worker runs it on its private copies with a sink of its own.
#include <cstddef>
#include <deque>

#include "engine/model.h"

class FormulaParser;

struct TSwitchingEnergies {
  double Eon = 0;   // J
  double Eoff = 0;  // J
  double Erec = 0;  // J
};

// Conduction loss in W (never negative) of the device, as the setup uses it,
// under one loss fraction at t. The fraction's formula values and the preset's
// derived values must be current; both chip counts of the setup are non-zero.
// Missing curves give 0 and an ERROR report.
// Integration borders are angles within one period: 0 <= L <= R <= 2 pi
// (equal borders integrate nothing; a right border up to 1e-4 rad past 2 pi,
// as rounded typed values give, still counts as within).
bool IntegrationBordersValid(double L, double R);

double CalcConductionLoss(const TCircuitData& Circuit, const TDevice& Device,
                          const TLossFraction& LossFraction, double t, const TDeviceSetup& Setup,
                          FormulaParser& Parser, const TCalcSettings& Settings);

// Switch-on, switch-off and recovery energy (J, each never negative) of the
// device at the event tev. tend is the end of the on-time for the own DC
// modulation scheme, -1 otherwise.
void CalcSwitchingEnergies(const TCircuitData& Circuit, const TDevice& Device,
                           const TLossFraction& LossFraction, double tev, double tend,
                           const TDeviceSetup& Setup, FormulaParser& Parser,
                           TSwitchingEnergies& Energies, const TCalcSettings& Settings);

// Temperature rise in K of one chip carrying its share of the fraction's loss P
// (W, before the loss multiplier).
double CalcTemperatureRise(const TDevice& Device, const TLossFraction& LossFraction,
                           const TDeviceSetup& Setup, double P, const TCalcSettings& Settings);

// ---------------------------------------------------------------- operating point

// Average losses of one loss fraction over its period, W.
struct TFractionLosses {
  double Conduction = 0;
  double SwitchOn = 0;
  double SwitchOff = 0;
  double Recovery = 0;
  double Sum() const { return Conduction + SwitchOn + SwitchOff + Recovery; }
};

// Receives the results of CalcOperatingPoint, device by device in list order.
class ILossSink {
 public:
  virtual ~ILossSink() = default;
  // The loss fractions of device i to calculate: the device's own or private
  // copies. Their formula values are written.
  virtual std::deque<TLossFraction>& LossFractions(size_t i) = 0;
  // Device i has no chips in the preset: no fractions are calculated.
  virtual void DeviceSkipped(size_t /*i*/, const TDeviceSetup& /*setup*/) {}
  virtual void DeviceStarted(size_t /*i*/, const TDeviceSetup& /*setup*/) {}
  virtual void FractionDone(size_t /*i*/, const TLossFraction& /*fraction*/,
                            const TFractionLosses& /*losses*/) {}
  // Sums over the fractions (before the loss multiplier) and the junction
  // temperature: heatsink plus the rises for switches and diodes, the setup's
  // temperature for a resistor, 0 for other types.
  virtual void DeviceDone(size_t /*i*/, const TFractionLosses& /*sums*/,
                          double /*junctionTemperature*/) {}
};

// Derives the preset's values with Parser (leaving them in it), then calculates
// every device that has chips in the preset. Returns the total loss in W (each
// device's losses times its loss multiplier). Throws CalcError for settings
// without a grid period, results that are not finite and arithmetic faults;
// formula errors of the evaluator pass through.
double CalcOperatingPoint(TCircuitData& Circuit, const TDeviceList& Devices,
                          const TCalcSettings& Settings, FormulaParser& Parser, ILossSink& Sink);

// The operating point of a preset of the program: Engine().Devices and
// CalcSettings, the host's MainParser. Fills DeviceLosses (emptied first) and
// the devices' result fields; a device without chips in the preset gets 0 W and
// the heatsink temperature. Reports junction temperatures near or above the
// device's maximum. On an error DeviceLosses stays empty and the result fields
// keep their values.
double CalcSystemLosses(TCircuitData& Circuit);
