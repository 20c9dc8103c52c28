/*
 * Builds two small devices with fixed numbers, a switch and a diode, by pushing literal curves
 * into the engine's record lists. Both builders take the same path: start from NewDevice, fill in
 * the name plate, append one record per temperature with one row per voltage, add gate-resistor
 * and thermal data, then fit and sort. The CSV test compares the listing of both devices byte for
 * byte with stored text, so changing a number here means renewing those expected files.
 */
#include "exchange_devices.h"

#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/devices.h"

TDevice ExchangeSwitch() {
  TDevice d = NewDevice(DeviceIGBT);
  d.Identifier = "S1";
  d.Name = "HB-1200";
  d.Manufacturer = "Beispiel";
  d.Current = 100;
  d.Voltage = 1200;
  d.NumberOfParallelChipsPerModule = 2;
  d.Chiparea = 12.5;
  d.Rth1 = 0.07;
  d.ConductionLossTrendlineMethod = 1;
  for (int t : {25, 150}) {
    TConductionLosses c;
    c.Temperature = t;
    c.GateVoltage = 15;
    c.Currents = {0, 50, 100, 200};
    // Only the second drop depends on temperature, 1.125 V at 25 and 1.25 V at 150, which keeps
    // the two records distinguishable.
    c.VoltageDrops = {0.6, 1.1 + t / 1000.0, 1.5, 2.2};
    d.ConductionLosses.push_back(c);
  }
  for (int t : {25, 150}) {
    TSwitchingOnLosses on;
    on.Temperature = t;
    on.GateOnResistor = 2.2;
    on.GateOnVoltage = 15;
    on.GateOffVoltage = -8;
    TSwitchingOffLosses off;
    off.Temperature = t;
    off.GateOffResistor = 3.3;
    off.GateOnVoltage = 15;
    off.GateOffVoltage = -8;
    for (uint16_t u : {600, 800}) {
      on.Voltages.push_back(u);
      on.Currents.push_back({10, 100, 200});
      // The first energy follows the voltage (0.001 J at 600 V, about 0.00133 J at 800 V), the
      // second the temperature.
      on.Eon.push_back({0.001 * u / 600, 0.004 + t / 1e5, 0.011});
      off.Voltages.push_back(u);
      off.Currents.push_back({10, 100, 200});
      off.Eoff.push_back({0.0008, 0.003, 0.007 * u / 600 + t / 1e5});
    }
    d.SwitchingOnLosses.push_back(on);
    d.SwitchingOffLosses.push_back(off);
  }
  TSwitchingOnRgLosses onRg;
  onRg.Temperature = 125;
  onRg.Voltage = 600;
  onRg.Current = 100;
  onRg.GateOnVoltage = 15;
  onRg.GateOffVoltage = -8;
  onRg.Resistors = {1, 5, 10};
  onRg.Eon = {0.004, 0.006, 0.009};
  d.SwitchingOnRgLosses.push_back(onRg);
  d.Zth_r = {0.01, 0.03};
  d.Zth_tau = {0.0012345, 0.05};
  // Runs after the last curve is appended; one added below would stay without a fit.
  CalcSwitchCoefficients(d);
  SortDeviceCurves(d);
  return d;
}

TDevice ExchangeDiode(bool smallEnergies) {
  // Applied to the Erec rows over current: the first energy at 400 V is 500 µJ by default and 0.5
  // µJ with smallEnergies.
  const double k = smallEnergies ? 1e-3 : 1;
  TDevice d = NewDevice(DeviceDiode);
  d.Identifier = "D1";
  d.Name = "FD-1200";
  d.Manufacturer = "Beispiel";
  d.Current = 100;
  d.Voltage = 1200;
  d.dIfdt = 2e9;
  for (int t : {25, 150}) {
    TConductionLosses c;
    c.Temperature = t;
    c.Currents = {1, 50, 100, 200};
    c.VoltageDrops = {0.8, 1.6, 2.0, 2.6 + t / 1000.0};
    d.ConductionLosses.push_back(c);
  }
  for (int t : {25, 125}) {
    TSwitchingRecLosses r;
    r.Temperature = t;
    r.GateOnResistor = 4.7;
    for (uint16_t u : {400, 600}) {
      r.Voltages.push_back(u);
      r.Currents.push_back({10, 100, 200});
      r.Erec.push_back({k * 0.0005 * u / 400, k * (0.002 + t / 1e5), k * 0.003});
    }
    d.SwitchingRecLosses.push_back(r);
  }
  TSwitchingRecRgLosses rg;
  rg.Temperature = 125;
  rg.Voltage = 600;
  rg.Current = 100;
  rg.Resistors = {1, 10};
  rg.Erec = {0.003, 0.002};
  d.SwitchingRecRgLosses.push_back(rg);
  TSwitchingReverseRecoveryCharges q;
  q.Temperature = 125;
  q.Voltage = 600;
  q.Currents = {50, 100};
  // One dIfdt row and one Qrr row per entry of Currents, matched by index.
  q.dIfdt = {{1e9, 2e9, 4e9}, {1e9, 2e9, 4e9}};
  q.Qrr = {{5e-6, 7e-6, 9e-6}, {8e-6, 11e-6, 14e-6}};
  d.SwitchingReverseRecoveryCharges.push_back(q);
  d.Zth_r = {0.05};
  d.Zth_tau = {0.02};
  CalcDiodeCoefficients(d);
  SortDeviceCurves(d);
  return d;
}
