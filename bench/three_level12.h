/*
 * Fills the global engine state with one fixed circuit, so that a benchmark has curves, gate data
 * and loss fractions to work on. The small builders each turn a few numbers into one record whose
 * sample points and coefficients come from the same line parameters. BuildThreeLevel12 puts those
 * records into devices, appends the devices to the engine's list and lets the circuit refer to
 * them by ID alone.
 */
#pragma once
// A three-level three-phase preset with 12 devices (six switches, six
// diodes, two temperatures of curves each), for the benchmarks.
#include <numbers>
#include <string>

#include "engine/model.h"
#include "engine/state.h"

namespace bench_presets {

// Describes a line with intercept a and slope b between 0 and xmax; the slope at both ends is
// given as dy/dx = b/1. Gamma scales with b and stays small beside it: b = 0.010 gives 1e-6.
inline TCoefficients Line(double a, double b, double xmax) {
  TCoefficients c;
  c.Alpha = a;
  c.Beta = b;
  c.Gamma = b * 1e-4;
  c.LeftX = 0;
  c.dxLeft = 1;
  c.dyLeft = b;
  c.RightX = xmax;
  c.dxRight = 1;
  c.dyRight = b;
  return c;
}

template <class Rec>
inline Rec Energies(int32_t T, double k) {
  Rec r;
  r.Temperature = T;
  // The requires tests choose a member that Rec really has, and the discarded branch is not
  // instantiated, so one template fits record types with different fields.
  if constexpr (requires { r.GateOffResistor; }) r.GateOffResistor = 5;
  else r.GateOnResistor = 5;
  r.Voltages = {400, 600};
  // Currents, energies and coefficients each gain one entry per voltage, so index i in them
  // belongs to Voltages[i].
  for (double v : {400.0, 600.0}) {
    // k is the slope over current at 600 V and scales linearly with voltage: k = 2e-5 gives 4e-3
    // at 200 A and 600 V, and about 2.67e-3 at 400 V.
    std::vector<double> e = {0, k * v / 600 * 200};
    r.Currents.push_back({0, 200});
    if constexpr (requires { r.Eon; }) r.Eon.push_back(e);
    else if constexpr (requires { r.Eoff; }) r.Eoff.push_back(e);
    else r.Erec.push_back(e);
    r.Coefficients.push_back(Line(0, k * v / 600, 200));
  }
  return r;
}

template <class Rec>
inline Rec Gate(int32_t T) {
  Rec r;
  r.Temperature = T;
  r.Resistors = {1, 20};
  if constexpr (requires { r.Eon; }) r.Eon = {1e-3, 2e-3};
  else if constexpr (requires { r.Eoff; }) r.Eoff = {1e-3, 2e-3};
  else r.Erec = {1e-3, 2e-3};
  // At 20 the line reaches 1e-3 + 20 * 5e-5 = 2e-3, the second sample.
  r.Coefficients = Line(1e-3, 5e-5, 20);
  return r;
}

inline TConductionLosses Conduction(int32_t T, double V0, double r) {
  TConductionLosses c;
  c.Temperature = T;
  c.Currents = {0, 200};
  // V0 = 0.8 and r = 0.010 give 2.8 at 200 A, the end point of the line below.
  c.VoltageDrops = {V0, V0 + 200 * r};
  c.Coefficients = Line(V0, r, 200);
  return c;
}

inline TLossFraction Fraction(bool diode) {
  TLossFraction lf;
  lf.ID = Guid::New();
  lf.Description = diode ? "Diode" : "Schalter";
  lf.TypeOfModulation = 2;
  lf.DeviceCurrentType = 4;
  lf.DeviceCurrentScale = 1;
  lf.DutyCycleScale = 0.5;
  lf.UseLevelNumber = 1;
  lf.Inverted = diode;
  lf.CalcConductionLosses = true;
  lf.ScaleConductionLosses = 1;
  lf.CalcSwitchingOnLosses = lf.CalcSwitchingOffLosses = lf.CalcSwitchingRecLosses = true;
  lf.ScaleSwitchingOnLosses = lf.ScaleSwitchingOffLosses = lf.ScaleSwitchingRecLosses = 1;
  // These are texts, not numbers; the names in them match DCAC fields that BuildThreeLevel12 sets.
  lf.SwitchingVoltage = "Uin/2";
  lf.SwitchingFrequency = "fsw_ac";
  lf.CurrentRipple = "rac";
  lf.UseRth1 = lf.UseRth2 = true;
  // Just inside the half period, so that every sample carries current.
  lf.IntegrationBorderL = 0.01;
  lf.IntegrationBorderR = std::numbers::pi - 0.01;
  return lf;
}

// Engine() holds the preset and its devices afterwards.
inline void BuildThreeLevel12() {
  EngineState& e = Engine();
  // Comes before any filling, because devices and circuit are appended below.
  e.Reset();
  TCircuitData c;
  c.ID = Guid::New();
  c.Description = "3L NPC";
  c.DCAC.Pacmax = 30000;
  c.DCAC.Pderate = 100;
  c.DCAC.Uin = 800;
  c.DCAC.Uinmin = 600;
  c.DCAC.Uinmax = 1000;
  c.DCAC.Uac_rms = 230;
  c.DCAC.fsw_ac = 16000;
  c.DCAC.Lac = "0.0005";
  c.DCAC.rac = 20;
  c.DCAC.cosphi = 1;
  c.General.NrOfVoltageLevels = 3;
  c.General.NrOfPhases = 3;
  c.General.LevelVoltages = {"0", "Uin/2", "Uin"};
  for (int i = 0; i < 12; ++i) {
    const bool diode = i % 2 == 1;
    TDevice d;
    d.ID = Guid::New();
    d.DeviceType = diode ? DeviceDiode : DeviceIGBT;
    // Switch and diode alternate and share a number: i = 0 gives T1, i = 1 gives D1, i = 11 gives
    // D6.
    d.Identifier = (diode ? "D" : "T") + std::to_string(i / 2 + 1);
    d.NumberOfParallelChipsPerModule = 2;
    d.ConductionLossTrendlineMethod = 1;
    d.lossmultiplicator = 1;
    d.MaxJunctionTemperature = 175;
    d.Rth1 = 0.1;
    d.Rth2 = 0.05;
    d.GateOnResistor = d.GateOffResistor = d.GateRecResistor = 4;
    d.ConductionLosses = {Conduction(25, 0.8, 0.010), Conduction(150, 0.7, 0.014)};
    // Diodes get recovery curves only and switches get on and off curves only, although Fraction
    // enables all three kinds for both.
    if (diode) {
      d.SwitchingRecLosses = {Energies<TSwitchingRecLosses>(25, 8e-6), Energies<TSwitchingRecLosses>(150, 1.2e-5)};
      d.SwitchingRecRgLosses = {Gate<TSwitchingRecRgLosses>(25), Gate<TSwitchingRecRgLosses>(150)};
    } else {
      d.SwitchingOnLosses = {Energies<TSwitchingOnLosses>(25, 2e-5), Energies<TSwitchingOnLosses>(150, 3e-5)};
      d.SwitchingOffLosses = {Energies<TSwitchingOffLosses>(25, 2.5e-5), Energies<TSwitchingOffLosses>(150, 3.5e-5)};
      d.SwitchingOnRgLosses = {Gate<TSwitchingOnRgLosses>(25), Gate<TSwitchingOnRgLosses>(150)};
      d.SwitchingOffRgLosses = {Gate<TSwitchingOffRgLosses>(25), Gate<TSwitchingOffRgLosses>(150)};
    }
    d.LossFractions = {Fraction(diode)};
    // Must stay ahead of the next line, which moves d away.
    c.DeviceSetups.push_back({d.ID, 1, 1.0, 125});
    e.Devices.push_back(std::move(d));
  }
  e.CircuitData.push_back(std::move(c));
  e.CalcSettings.IntegrationSteps = 100;
}

}  // namespace bench_presets
