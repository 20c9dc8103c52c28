#pragma once
// Devices with straight-line curves, a preset with its derived values set by
// hand and plug-in doubles, for the loss tests.
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <numbers>
#include <vector>

#include "engine/lossplugins.h"
#include "engine/model.h"

namespace fixtures {

// y = a + b x on 0..xmax, extrapolated with the same slope.
inline TCoefficients Line(double a, double b, double xmax = 1e4) {
  TCoefficients c;
  c.Alpha = a;
  c.Beta = b;
  c.Gamma = 0;
  c.LeftX = 0;
  c.dxLeft = 1;
  c.dyLeft = b;
  c.RightX = xmax;
  c.dxRight = 1;
  c.dyRight = b;
  return c;
}

inline TConductionLosses Conduction(int32_t T, double V0, double r) {
  TConductionLosses rec;
  rec.Temperature = T;
  rec.Currents = {0, 100};
  rec.VoltageDrops = {V0, V0 + 100 * r};
  rec.Coefficients = Line(V0, r);
  return rec;
}

// One voltage set at V: energy E0 + k I.
template <class Rec>
Rec EnergyRecord(int32_t T, uint16_t V, double E0, double k, double gateResistor) {
  Rec rec;
  rec.Temperature = T;
  if constexpr (requires { rec.GateOffResistor; }) rec.GateOffResistor = gateResistor;
  else rec.GateOnResistor = gateResistor;
  rec.Voltages = {V};
  rec.Currents = {{0, 100}};
  std::vector<double> e = {E0, E0 + 100 * k};
  if constexpr (requires { rec.Eon; }) rec.Eon = {e};
  else if constexpr (requires { rec.Eoff; }) rec.Eoff = {e};
  else rec.Erec = {e};
  rec.Coefficients = {Line(E0, k)};
  return rec;
}

// Energy over gate resistor: a + b R.
template <class Rec>
Rec GateRecord(int32_t T, double a, double b) {
  Rec rec;
  rec.Temperature = T;
  rec.Resistors = {1, 50};
  std::vector<double> e = {a + b, a + 50 * b};
  if constexpr (requires { rec.Eon; }) rec.Eon = e;
  else if constexpr (requires { rec.Eoff; }) rec.Eoff = e;
  else rec.Erec = e;
  rec.Coefficients = Line(a, b, 100);
  return rec;
}

inline TDevice Igbt() {
  TDevice d;
  d.ID = Guid::New();
  d.DeviceType = DeviceIGBT;
  d.Identifier = "S1";
  d.Manufacturer = "Maker";
  d.Name = "Part";
  d.NumberOfParallelChipsPerModule = 1;
  d.ConductionLossTrendlineMethod = 1;
  d.lossmultiplicator = 1;
  d.MaxJunctionTemperature = 150;
  d.ConductionLosses = {Conduction(125, 1.0, 0.01)};
  d.SwitchingOnLosses = {EnergyRecord<TSwitchingOnLosses>(125, 600, 0, 1e-4, 5)};
  d.SwitchingOffLosses = {EnergyRecord<TSwitchingOffLosses>(125, 600, 0, 2e-4, 5)};
  d.GateOnResistor = d.GateOffResistor = d.GateRecResistor = 5;
  return d;
}

inline TDevice Diode() {
  TDevice d = Igbt();
  d.DeviceType = DeviceDiode;
  d.Identifier = "D1";
  d.SwitchingOnLosses.clear();
  d.SwitchingOffLosses.clear();
  d.ConductionLosses = {Conduction(125, 0.8, 0.02)};
  d.SwitchingRecLosses = {EnergyRecord<TSwitchingRecLosses>(125, 600, 0, 5e-5, 5)};
  return d;
}

inline TDevice Resistor() {
  TDevice d;
  d.ID = Guid::New();
  d.DeviceType = DeviceResistor;
  d.Identifier = "R1";
  d.NumberOfParallelChipsPerModule = 1;
  d.lossmultiplicator = 1;
  d.ResistorLosses.Length = 1;
  d.ResistorLosses.Area = 1;
  d.ResistorLosses.Rho = 0.1;
  d.ResistorLosses.Coefficient = 0.004;
  d.ResistorLosses.Temperature = 25;
  return d;
}

inline TDeviceSetup SetupOf(const TDevice& d, uint16_t serial = 1, double parallel = 1, int32_t T = 125) {
  return {d.ID, serial, parallel, T};
}

// 230 V / 20 A peak, 800 V DC on two levels, Mac 0.8, ripple 20 %, derived by hand.
inline TCircuitData Preset() {
  TCircuitData c;
  c.Description = "Preset";
  c.DCAC.Uin = 400.4;
  c.DCAC.Pac = 10000.5;
  c.DCAC.Uac_rms = 230;
  c.DCAC.Uac_peak = 230 * std::numbers::sqrt2;
  c.DCAC.Iac_peak = 20;
  c.DCAC.Iac_rms = 20 / std::numbers::sqrt2;
  c.DCAC.cosphi = 1;
  c.DCAC.Mac = 0.8;
  c.DCAC.rac = 20;
  c.General.NrOfVoltageLevels = 2;
  c.General.NrOfPhases = 3;
  c.General.LevelVoltages = {"0", "800"};
  c.General.LevelVoltagesValues = {0, 800};
  return c;
}

// A two-level three-phase inverter whose derived values are simple: no DC/DC
// stage, no AC inductance.
inline TCircuitData Inverter(const char* description = "Inverter") {
  TCircuitData c;
  c.ID = Guid::New();
  c.Description = description;
  c.DCAC.Pacmax = 10000;
  c.DCAC.Pderate = 100;
  c.DCAC.Uin = 800;
  c.DCAC.Uinmin = 400;
  c.DCAC.Uinmax = 1000;
  c.DCAC.Uac_rms = 230;
  c.DCAC.fsw_ac = 3000;
  c.DCAC.Lac = "0";
  c.DCAC.rac = 20;
  c.DCAC.cosphi = 1;
  c.General.NrOfVoltageLevels = 2;
  c.General.NrOfPhases = 3;
  c.General.LevelVoltages = {"0", "Uin"};
  return c;
}

// A fraction of the AC output current with sine modulation, everything on.
inline TLossFraction AcFraction() {
  TLossFraction lf;
  lf.ID = Guid::New();
  lf.Description = "LF";
  lf.TypeOfModulation = 2;
  lf.DeviceCurrentType = 4;
  lf.DeviceCurrentScale = 1;
  lf.DutyCycleScale = 1;
  lf.UseLevelNumber = 1;
  lf.AboveOneToZero = true;
  lf.CalcConductionLosses = true;
  lf.ScaleConductionLosses = 1;
  lf.CalcSwitchingOnLosses = lf.CalcSwitchingOffLosses = lf.CalcSwitchingRecLosses = true;
  lf.ScaleSwitchingOnLosses = lf.ScaleSwitchingOffLosses = lf.ScaleSwitchingRecLosses = 1;
  lf.SwitchingVoltage = "600";
  lf.SwitchingVoltageValue = 600;
  lf.SwitchingFrequency = "3000";
  lf.SwitchingFrequencyValue = 3000;
  lf.CurrentRipple = "20";
  lf.CurrentRippleValue = 0.2;
  lf.UseRth1 = true;
  lf.IntegrationBorderL = 0;
  lf.IntegrationBorderR = std::numbers::pi;
  return lf;
}

// Plug-in doubles: up to four entries of the calculation's plug-in list whose
// entry points answer with the given functions of t and record the instants
// they were asked at.
class FakePlugin : public ILossPlugin {
 public:
  std::atomic<bool> enabled{true};
  std::function<double(double)> value[4];  // CalcPcond, CalcPswon, CalcPswoff, CalcPswrec
  std::vector<double> calls;

  bool Enabled() const override { return enabled; }
  bool Has(LossEntry e) const override { return static_cast<bool>(value[static_cast<int>(e)]); }
  double Call(LossEntry e, double t, const TCircuitData&, const TDevice&, const TLossFraction&,
              const TCalcSettings&) override {
    calls.push_back(t);
    return value[static_cast<int>(e)](t);
  }
};
inline FakePlugin g_plugins[4];
inline std::vector<std::shared_ptr<ILossPlugin>> g_pluginList;

inline void ClearPlugins() {
  g_pluginList.clear();
  SetLossPlugins({});
}

// Appends double number `slot` (0..3), enabled, with an entry point for every
// value given.
inline FakePlugin& AddPlugin(int slot, std::function<double(double)> pcond,
                             std::function<double(double)> pswon = {},
                             std::function<double(double)> pswoff = {},
                             std::function<double(double)> pswrec = {}) {
  FakePlugin& d = g_plugins[slot];
  d.enabled = true;
  d.calls.clear();
  d.value[0] = std::move(pcond);
  d.value[1] = std::move(pswon);
  d.value[2] = std::move(pswoff);
  d.value[3] = std::move(pswrec);
  g_pluginList.push_back(std::shared_ptr<ILossPlugin>(&d, [](ILossPlugin*) {}));
  SetLossPlugins(g_pluginList);
  return d;
}

}  // namespace fixtures
