#pragma once
// Executing one remote-control request: what each command writes, and the
// answer of one record per device. The commands act on an IRemoteTarget (the
// main window's edits and its selected preset); tests give a stand-in.
#include <functional>
#include <span>
#include <vector>

#include "engine/model.h"
#include "platform/remote/protocol.h"

class IRemoteTarget {
 public:
  virtual ~IRemoteTarget() = default;

  // True while requests must wait in their buffers (a long run, a modal
  // window, the first show not yet done).
  virtual bool Busy() const = 0;

  // The values arrive finite; a value outside what the edit holds leaves it
  // unchanged.
  virtual void SetUin(double volts) = 0;
  virtual void SetIinMax(double amperes) = 0;
  virtual void SetUoutrms(double volts) = 0;
  virtual void SetPout(double kilowatts) = 0;
  virtual void SetHeatsinkTemperature(double celsius) = 0;
  // `magnitude` 0..1; `capacitive` ticks "Kapazitiv".
  virtual void SetCosphi(double magnitude, bool capacitive) = 0;
  virtual void SetGridFrequency(double hertz) = 0;
  // In the selected preset; a device that the list does not hold, or no
  // selected preset, changes nothing.
  virtual void SetJunctionTemperature(const Guid& device, double celsius) = 0;
  // "System berechnen", then the answer: one record per device of the list.
  virtual std::vector<TZPLosses> CalculateAndAnswer() = 0;

  // A request failed and its report was added.
  virtual void RequestFailed() {}
};

// Temperatures a request may set (heatsink, junction), °C.
inline constexpr double kRemoteMinTemperature = -273.0;
inline constexpr double kRemoteMaxTemperature = 1000.0;
// Grid frequencies below this are raised to it, Hz.
inline constexpr double kRemoteMinGridFrequency = 2.0;

// Executes the commands in order. A non-finite or out-of-range value skips its
// command, unknown codes are skipped; every command 255 calculates and hands
// its answer to `send`. Errors of the target propagate.
void ExecuteZPCommands(std::span<const TZPCommand> commands, IRemoteTarget& target,
                       const std::function<void(const std::vector<TZPLosses>&)>& send);

// One record per device in list order, the losses times the device's loss
// multiplier. A value that is not finite throws CalcError.
std::vector<TZPLosses> BuildZPAnswer(const TDeviceList& devices);
