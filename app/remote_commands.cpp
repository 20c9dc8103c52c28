#include "app/remote_commands.h"

#include <cmath>
#include <string>

#include "platform/calcerror.h"

namespace {

bool IsTemperature(double v) { return v >= kRemoteMinTemperature && v <= kRemoteMaxTemperature; }

double Finite(double v, const TDevice& d, const char* what) {
  if (!std::isfinite(v))
    throw CalcError(CalcError::Kind::NotFinite, std::string(what) + " of device " + d.ID.ToString() + " is not finite");
  return v;
}

}  // namespace

void ExecuteZPCommands(std::span<const TZPCommand> commands, IRemoteTarget& target,
                       const std::function<void(const std::vector<TZPLosses>&)>& send) {
  for (const TZPCommand& c : commands) {
    const double v = c.Value;
    if (c.Command == cmdCalculate) {
      send(target.CalculateAndAnswer());
      continue;
    }
    if (!std::isfinite(v)) continue;
    switch (c.Command) {
      case cmdUin: target.SetUin(v); break;
      case cmdIinMax: target.SetIinMax(v); break;
      case cmdUoutrms: target.SetUoutrms(v); break;
      case cmdPout: target.SetPout(v); break;
      case cmdHeatsinkTemp:
        if (IsTemperature(v)) target.SetHeatsinkTemperature(v);
        break;
      case cmdCosphi:
        if (std::fabs(v) <= 1.0) target.SetCosphi(std::fabs(v), v < 0);
        break;
      case cmdGridFrequency: target.SetGridFrequency(v >= kRemoteMinGridFrequency ? v : kRemoteMinGridFrequency); break;
      case cmdJunctionTemperature:
        if (IsTemperature(v)) target.SetJunctionTemperature(c.ID, v);
        break;
      default: break;
    }
  }
}

std::vector<TZPLosses> BuildZPAnswer(const TDeviceList& devices) {
  std::vector<TZPLosses> out;
  out.reserve(devices.size());
  for (const TDevice& d : devices) {
    const double m = d.lossmultiplicator;
    TZPLosses r;
    r.DeviceID = d.ID;
    r.DeviceType = d.DeviceType;
    r.DeviceName = d.Name;
    r.DeviceManufacturer = d.Manufacturer;
    r.DeviceIdentifier = d.Identifier;
    r.ConductionLosses = Finite(d.ConductionLossValue * m, d, "conduction loss");
    r.SwitchOnLosses = Finite(d.SwitchOnLossValue * m, d, "switch-on loss");
    r.SwitchOffLosses = Finite(d.SwitchOffLossValue * m, d, "switch-off loss");
    r.SwitchRecLosses = Finite(d.SwitchRecLossValue * m, d, "recovery loss");
    r.JunctionTemperature = Finite(d.CalculatedJunctionTemperature, d, "junction temperature");
    out.push_back(std::move(r));
  }
  return out;
}
