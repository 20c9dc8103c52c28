#pragma once
// Executing one remote-control request: what each command writes, and the
// answer of one record per device. The commands act on an IRemoteTarget (the
// main window's edits and its selected preset); tests give a stand-in.
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "engine/model.h"
#include "platform/calcerror.h"
#include "platform/remote/protocol.h"

// The range of the edit that a command writes.
struct RemoteRange {
  double minimum;
  double maximum;
};

class IRemoteTarget {
 public:
  virtual ~IRemoteTarget() = default;

  // True while requests must wait in their buffers (a long run, a modal
  // window, the first show not yet done).
  virtual bool Busy() const = 0;

  // The number of records an answer holds (the devices of the list).
  virtual size_t DeviceCount() const = 0;
  // The range of the edit that command 1..8 writes.
  virtual RemoteRange Range(int32_t command) const = 0;

  // The values arrive checked against Range.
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

// A request the server refuses as a whole.
class RemoteRequestError : public ZephalonError {
 public:
  using ZephalonError::ZephalonError;
};

// Grid frequencies below this are raised to it, Hz.
inline constexpr double kRemoteMinGridFrequency = 2.0;
// The answers of one request stay below this many bytes...
inline constexpr size_t kRemoteMaxAnswerBytes = size_t{1} << 20;
// ...and one request calculates at most this often.
inline constexpr size_t kRemoteMaxCalculates = 64;

// How many calculate commands one request may hold with `devices` records per
// answer (0 when even one answer would be too long).
size_t MaxCalculatesPerRequest(size_t devices);

// The value command `code` writes for `value`: rounded for the whole-number
// edits (5, 8), the magnitude for 6, at least 2 Hz for 7.
double EffectiveValue(int32_t code, double value);

// Checks the whole request first, then executes it in order: every command
// 255 calculates and hands its answer to `send`; unknown codes are skipped.
// Throws RemoteRequestError, before anything is written, for a value that is
// not finite or lies outside its edit's range and for more calculate commands
// than MaxCalculatesPerRequest; errors of the target propagate.
void ExecuteZPCommands(std::span<const TZPCommand> commands, IRemoteTarget& target,
                       const std::function<void(const std::vector<TZPLosses>&)>& send);

// One record per device in list order, the losses times the device's loss
// multiplier. A value that is not finite throws CalcError.
std::vector<TZPLosses> BuildZPAnswer(const TDeviceList& devices);
