#pragma once
// A preset that derives cleanly (no DC/DC stage, no AC inductance) with a
// switch and a diode whose curves give real losses, for the efficiency, chip
// optimisation and benchmark tests.
#include "engine/model.h"
#include "engine/state.h"
#include "loss_fixtures.h"

namespace efficiency_fixtures {

using fixtures::Inverter;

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
