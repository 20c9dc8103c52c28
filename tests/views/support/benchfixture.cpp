/*
 * Builds a results grid with predictable numbers and fills the engine's device and preset lists.
 * Build copies one loss entry per device from Engine().Devices into every grid point, so
 * SetupEngine has to run first if the points are to carry device losses. A preset listed as
 * missing keeps its voltages and power points but gets no efficiencies, zero device losses and no
 * Calculated mark.
 */
#include "benchfixture.h"

#include <algorithm>

#include "engine/defaults.h"
#include "engine/state.h"

TScharValues BenchFixture::Build(int n, int r, int m, int k, const std::vector<int>& missing) {
  TScharValues g(n);
  for (int i = 0; i < n; ++i) {
    const bool calc = std::find(missing.begin(), missing.end(), i) == missing.end();
    g[i].resize(r);
    for (int c = 0; c < r; ++c) {
      g[i][c].resize(m);
      for (int u = 0; u < m; ++u) {
        TScharValue& v = g[i][c][u];
        v.cosphi = 1 - 0.1 * c;
        v.UinGrid = 300 + 100 * u;
        // UinGrid keeps the voltage asked for, Uin the one used: 300 V becomes 350 V, and a fourth
        // point at 600 V becomes 500 V, equal to the third.
        v.Uin = std::clamp(v.UinGrid, 350.0, 500.0);
        v.Pacmax = 10000;
        v.CircuitData.Description = "Preset " + std::to_string(i);
        v.CircuitData.DCAC.Uinmin = 350;
        v.CircuitData.DCAC.Uinmax = 500;
        v.CalcValues.resize(k);
        for (int j = 0; j < k; ++j) {
          v.CalcValues[j].Pac = 10000.0 * (j + 1) / k;
          if (calc) {
            v.CalcValues[j].Eta = 90 + j;
            v.CalcValues[j].Ploss = 100 * (j + 1);
            v.CalcValues[j].Calculated = true;
          }
        }
        for (const TDevice& d : Engine().Devices) {
          TThreadDevice& t = v.ThreadDevices.emplace_back();
          t.ID = d.ID;
          t.ConductionLossValues.assign(k, calc ? 100 : 0);
          t.SwitchOnLossValues.assign(k, calc ? 50 : 0);
          t.SwitchOffLossValues.assign(k, calc ? 25 : 0);
          t.SwitchRecLossValues.assign(k, calc ? 10 : 0);
          t.CalculatedJunctionTemperature = 80.5;
        }
        if (calc) {
          v.EtaMax = 95 + i + 0.1 * u;
          v.EuroEta = v.EtaMax - 0.5;
          v.CecEta = v.EtaMax - 0.3;
          v.PlossMax = 1000.0 * (i + 1) + 10 * u;
          v.Calculated = true;
        }
      }
    }
  }
  return g;
}

void BenchFixture::SetupEngine(int n) {
  Engine().Reset();
  TDevice igbt = NewDevice(DeviceIGBT);
  igbt.Identifier = "T1";
  igbt.Manufacturer = "Maker";
  igbt.Name = "Switch";
  igbt.Chiparea = 10;
  igbt.lossmultiplicator = 2;
  TDevice diode = NewDevice(DeviceDiode);
  diode.Identifier = "D1";
  diode.Manufacturer = "Maker";
  diode.Name = "Diode";
  diode.Chiparea = 5;
  diode.lossmultiplicator = 1;
  Engine().Devices.push_back(igbt);
  Engine().Devices.push_back(diode);
  for (int i = 0; i < n; ++i) {
    TCircuitData c;
    c.Description = "Preset " + std::to_string(i);
    c.DCAC.Uinmin = 350;
    c.DCAC.Uinmax = 500;
    // The IGBT share of a preset is 10 mm² * 2 * 3 * multiplier 2 = 120 mm², the 1.2 cm² the chart
    // test expects.
    c.DeviceSetups.push_back({igbt.ID, 2, 3, 125});
    c.DeviceSetups.push_back({diode.ID, 1, 1, 125});
    Engine().CircuitData.push_back(c);
  }
}
