/*
 * Validates a remote request as a whole, then applies its commands to the target one by one, and
 * separately turns the device list into answer records. Check and the setters share
 * EffectiveValue's view of a value, so a range test concerns the converted number and not the one
 * received. Failures leave as exceptions.
 */
#include "app/remote_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/numeric.h"

namespace {

// Callers pass the finished product, so two finite factors that overflow when multiplied are
// caught too.
double Finite(double v, const TDevice& d, const char* what) {
  if (!std::isfinite(v))
    throw CalcError(CalcError::Kind::NotFinite, std::string(what) + " of device " + d.ID.ToString() + " is not finite");
  return v;
}

// Relies on the codes between these two being consecutive.
bool WritesAnEdit(int32_t code) { return code >= cmdUin && code <= cmdJunctionTemperature; }

void Check(std::span<const TZPCommand> commands, const IRemoteTarget& target) {
  size_t calculates = 0;
  for (const TZPCommand& c : commands) {
    if (c.Command == cmdCalculate) {
      ++calculates;
      continue;
    }
    // Unknown codes pass without a look at their value, since execution skips them.
    if (!WritesAnEdit(c.Command)) continue;
    const std::string what = "command " + std::to_string(c.Command);
    if (!std::isfinite(c.Value)) throw RemoteRequestError(what + ": the value is not a finite number");
    // A power factor of -0.9 is tested as 0.9, and a grid frequency of 0.5 as 2.
    const double v = EffectiveValue(c.Command, c.Value);
    const RemoteRange r = target.Range(c.Command);
    if (!(v >= r.minimum && v <= r.maximum)) throw RemoteRequestError(what + ": the value is outside its edit's range");
  }
  if (calculates > MaxCalculatesPerRequest(target.DeviceCount()))
    throw RemoteRequestError("the request holds too many calculate commands");
}

}  // namespace

size_t MaxCalculatesPerRequest(size_t devices) {
  // Answers without records take no bytes; this also avoids dividing by zero below.
  if (devices == 0) return kRemoteMaxCalculates;
  const size_t answer = devices * kZPLossesSize;
  // Subtracting one keeps the total strictly below the limit. Answers of 20000 bytes give 1048575
  // / 20000 = 52 calculations; small answers stop at 64.
  return std::min(kRemoteMaxCalculates, (kRemoteMaxAnswerBytes - 1) / answer);
}

double EffectiveValue(int32_t code, double value) {
  switch (code) {
    case cmdHeatsinkTemp:
    case cmdJunctionTemperature: return RoundHalfEven(value);
    case cmdCosphi: return std::fabs(value);
    case cmdGridFrequency: return std::max(value, kRemoteMinGridFrequency);
    default: return value;
  }
}

void ExecuteZPCommands(std::span<const TZPCommand> commands, IRemoteTarget& target,
                       const std::function<void(const std::vector<TZPLosses>&)>& send) {
  Check(commands, target);
  for (const TZPCommand& c : commands) {
    const double v = c.Value;
    switch (c.Command) {
      case cmdUin: target.SetUin(v); break;
      case cmdIinMax: target.SetIinMax(v); break;
      case cmdUoutrms: target.SetUoutrms(v); break;
      case cmdPout: target.SetPout(v); break;
      case cmdHeatsinkTemp: target.SetHeatsinkTemperature(v); break;
      // The sign carries the capacitive flag: -0.8 becomes 0.8 and true.
      case cmdCosphi: target.SetCosphi(std::fabs(v), v < 0); break;
      case cmdGridFrequency: target.SetGridFrequency(EffectiveValue(cmdGridFrequency, v)); break;
      case cmdJunctionTemperature: target.SetJunctionTemperature(c.ID, v); break;
      // Each answer goes out before the next command runs, so a later exception cannot take it
      // back; a caller wanting all or nothing must collect them.
      case cmdCalculate: send(target.CalculateAndAnswer()); break;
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
    // The multiplier scales losses only, not the temperature.
    r.JunctionTemperature = Finite(d.CalculatedJunctionTemperature, d, "junction temperature");
    out.push_back(std::move(r));
  }
  return out;
}
