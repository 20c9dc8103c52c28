/*
 * Creates, copies and deletes circuit presets and manages the device setups stored in each of
 * them. A setup is found by device ID; where none exists the defaults apply, and the functions
 * differ in whether they also store them. New presets are filled with start values before the
 * dependent values are calculated.
 */
#include "engine/presets.h"

#include <cmath>
#include <string>

#include "engine/circuitvalues.h"
#include "engine/defaults.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/numeric.h"
#include "platform/translation.h"

namespace {

TDeviceSetup DefaultSetup(const Guid& id) {
  TDeviceSetup s;
  s.DeviceID = id;
  s.UsedChipsInSerial = kDefaultChipsInSerial;
  s.UsedChipsInParallel = kDefaultChipsInParallel;
  s.JunctionTemperature = kDefaultJunctionTemperature;
  return s;
}

// Returns a pointer into the vector, valid only until DeviceSetups grows or shrinks.
TDeviceSetup* Find(TCircuitData& c, const Guid& id) {
  for (TDeviceSetup& s : c.DeviceSetups)
    if (s.DeviceID == id) return &s;
  return nullptr;
}

}  // namespace

void AddCircuitPreset() {
  auto& list = Engine().CircuitData;
  // Refers to the element in the list, so everything below edits the stored preset directly.
  TCircuitData& c = list.emplace_back();
  c.ID = Guid::New();
  c.Description = zt("Neues Schaltungspreset");
  IHost& host = Host();
  host.PresetBoxAdd(c.Description);
  host.PresetBoxSetItemIndex(host.PresetBoxCount() - 1);

  c.DCDCs.push_back(NewDCDCStage());

  TDCAC& a = c.DCAC;
  a.Pacmax = 10000;
  a.Pderate = 100;
  a.Uin = 400;
  a.Uinmin = 400;
  a.Uinmax = 1000;
  a.Umppmax = 850;
  a.Iinmax = 0;
  a.Uac_rms = 230;
  a.fsw_ac = 3000;
  a.rac = 20;
  a.Lac = "Uin_max/(8*fsw_ac*(rac/100)*sqrt(2)*Iac_rms)";
  a.Lac_v = 0.00016;
  a.cosphi = 1;
  a.cosphi_cap = false;

  TGeneral& g = c.General;
  g.NrOfVoltageLevels = 2;
  g.NrOfPhases = 3;
  g.LevelVoltages = {"", "Uout1"};
  // Names count from 1 and the arrays from 0: the name ending in 1 goes to index 0.
  for (int k = 1; k <= 8; ++k) {
    g.VariablesNames[k - 1] = zt("Variable") + " " + std::to_string(k);
    g.Variables[k - 1] = 0;
  }
  g.AutoCalcACInductor = true;
  g.AutoCalcDCInductors = true;

  // Comes last because it works on the inputs set above.
  CalcCircuitValues(c, host.MainParser());
}

void CopyCircuitData(const TCircuitData& Source, TCircuitData& Dest, bool KeepDCDCIDs) {
  // Copying onto itself changes no values; only the stage IDs are renewed if asked for.
  if (&Source == &Dest) {
    if (!KeepDCDCIDs)
      for (TDCDC& s : Dest.DCDCs) s.ID = Guid::New();
    return;
  }
  Dest.ID = Source.ID;
  Dest.Description = Source.Description;

  Dest.DCDCs.resize(Source.DCDCs.size());
  for (size_t i = 0; i < Source.DCDCs.size(); ++i) {
    const TDCDC& s = Source.DCDCs[i];
    TDCDC& d = Dest.DCDCs[i];
    // Fresh IDs keep the copied stages distinguishable from those of the source.
    d.ID = KeepDCDCIDs ? s.ID : Guid::New();
    d.Description = s.Description;
    d.DCDCType = s.DCDCType;
    d.Pdc = s.Pdc;
    d.Pdc_v = s.Pdc_v;
    d.Uin = s.Uin;
    d.Uin_v = s.Uin_v;
    d.Uout = s.Uout;
    d.Uout_v = s.Uout_v;
    d.Iin = s.Iin;
    d.Iout = s.Iout;
    d.fsw_dc = s.fsw_dc;
    d.fsw_dc_v = s.fsw_dc_v;
    d.Ldc = s.Ldc;
    d.Ldc_v = s.Ldc_v;
    d.Ddc = s.Ddc;
  }

  // The destination keeps its own Pac across the assignment of the whole struct: with 5000 here
  // and 8000 in the source it stays 5000.
  const double pac = Dest.DCAC.Pac;
  Dest.DCAC = Source.DCAC;
  Dest.DCAC.Pac = pac;

  TGeneral& g = Dest.General;
  const TGeneral& sg = Source.General;
  g.NrOfVoltageLevels = sg.NrOfVoltageLevels;
  g.NrOfPhases = sg.NrOfPhases;
  g.LevelVoltages = sg.LevelVoltages;
  g.LevelVoltagesValues = sg.LevelVoltagesValues;
  g.VariablesNames = sg.VariablesNames;
  g.Variables = sg.Variables;
  g.AutoCalcACInductor = sg.AutoCalcACInductor;
  g.AutoCalcDCInductors = sg.AutoCalcDCInductors;

  Dest.DeviceSetups = Source.DeviceSetups;
}

// With four entries and Index 1, entries 2 and 3 move to slots 1 and 2 and the last slot is
// dropped. An index out of range changes nothing.
bool DeleteCircuitPreset(int Index) {
  auto& list = Engine().CircuitData;
  if (Index < 0 || static_cast<size_t>(Index) >= list.size()) return false;
  // Move the later entries down slot by slot: every other slot keeps its address.
  for (size_t i = Index; i + 1 < list.size(); ++i) list[i] = std::move(list[i + 1]);
  list.pop_back();
  return true;
}

// Stores a default setup when the device has none. The result is a copy, so changes go through
// SetDeviceSetup.
TDeviceSetup GetDeviceSetup(TCircuitData& Circuit, const TDevice& Device) {
  if (TDeviceSetup* s = Find(Circuit, Device.ID)) return *s;
  Circuit.DeviceSetups.push_back(DefaultSetup(Device.ID));
  return Circuit.DeviceSetups.back();
}

// Leaves the circuit unchanged: a missing setup yields the defaults without being stored.
TDeviceSetup LookupDeviceSetup(const TCircuitData& Circuit, const TDevice& Device) {
  for (const TDeviceSetup& s : Circuit.DeviceSetups)
    if (s.DeviceID == Device.ID) return s;
  return DefaultSetup(Device.ID);
}

// Changes only the values given, but creates a default entry even if none is.
void SetDeviceSetup(TCircuitData& Circuit, const TDevice& Device, std::optional<double> Serial,
                    std::optional<double> Parallel, std::optional<double> Temperature) {
  TDeviceSetup* s = Find(Circuit, Device.ID);
  if (!s) {
    Circuit.DeviceSetups.push_back(DefaultSetup(Device.ID));
    s = &Circuit.DeviceSetups.back();
  }
  s->DeviceID = Device.ID;
  // A value that is not a number counts as not given.
  if (Serial && !std::isnan(*Serial)) s->UsedChipsInSerial = RoundToWord(*Serial);
  // Not rounded, unlike the serial count: 1.5 stays 1.5, while -2 becomes 0.
  if (Parallel && !std::isnan(*Parallel)) s->UsedChipsInParallel = *Parallel > 0 ? *Parallel : 0.0;
  if (Temperature && !std::isnan(*Temperature)) s->JunctionTemperature = RoundToInt(*Temperature);
}
