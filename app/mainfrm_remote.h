#pragma once
// What remote-control requests act on in the main window: the preset panel's
// edits, the global settings edits, the selected preset's device setups and
// the "System berechnen" command.
#include "app/remote_commands.h"

class Tmainform;

class TmainformRemote : public IRemoteTarget {
 public:
  explicit TmainformRemote(Tmainform& main) : main_(main) {}

  // The first show not yet done, a long run, or a modal window.
  bool Busy() const override;
  size_t DeviceCount() const override;
  // The range of the edit each command writes.
  RemoteRange Range(int32_t command) const override;
  void SetUin(double volts) override;
  void SetIinMax(double amperes) override;
  void SetUoutrms(double volts) override;
  void SetPout(double kilowatts) override;
  void SetHeatsinkTemperature(double celsius) override;
  void SetCosphi(double magnitude, bool capacitive) override;
  void SetGridFrequency(double hertz) override;
  void SetJunctionTemperature(const Guid& device, double celsius) override;
  std::vector<TZPLosses> CalculateAndAnswer() override;
  void RequestFailed() override;

 private:
  Tmainform& main_;
};
