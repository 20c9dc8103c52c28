#pragma once
// A preset that derives cleanly (no DC/DC stage, no AC inductance) with a
// switch and a diode whose curves give real losses, for the efficiency, chip
// optimisation and benchmark tests.
#include "engine/model.h"
#include "engine/state.h"
#include "loss_fixtures.h"

namespace efficiency_fixtures {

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

// Engine().Devices gets S1 (IGBT) and D1 (diode), each with one AC fraction;
// every preset of Engine().CircuitData gets their setups (1 in series, 1 in
// parallel, 125 °C).
inline void AddSwitchAndDiode() {
  TDevice s = fixtures::Igbt();
  s.Rth1 = 0.5;
  s.LossFractions = {fixtures::AcFraction()};
  TDevice d = fixtures::Diode();
  d.Rth1 = 0.8;
  TLossFraction lf = fixtures::AcFraction();
  lf.Description = "D";
  lf.Inverted = true;
  d.LossFractions = {lf};
  for (TCircuitData& c : Engine().CircuitData) {
    c.DeviceSetups.push_back(fixtures::SetupOf(s));
    c.DeviceSetups.push_back(fixtures::SetupOf(d));
  }
  Engine().Devices.push_back(std::move(s));
  Engine().Devices.push_back(std::move(d));
}

}  // namespace efficiency_fixtures
