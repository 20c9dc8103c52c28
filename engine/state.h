#pragma once
// The engine's shared state: one program-wide instance, reset by tests.
#include <atomic>
#include <string>
#include <vector>

#include "engine/model.h"

struct EngineState {
  TDeviceList Devices;
  std::vector<TDeviceLosses> DeviceLosses;
  std::vector<TWirkungsgradkurve> Wirkungsgradkurven;
  TCircuitList CircuitData;
  TCalcSettings CalcSettings;

  std::vector<TReport> Reports;
  // While set, no reporting site calls AddReport. Set by the long runs that
  // compute many operating points (also across worker threads).
  std::atomic<bool> ReportingDisabled{false};

  // Empties every list and restores the default settings.
  void Reset();
};

// The program-wide instance.
EngineState& Engine();

// Appends a report, stamped with the current time, unless the list holds more
// than three entries and one of the last three has the same device, loss
// fraction, message and kind. Does not test ReportingDisabled (callers do);
// does nothing on a thread whose reports are suppressed.
void AddReport(double t, const std::string& Device, const std::string& LossFraction,
               const std::string& CircuitDataDescription, const std::string& cosphi,
               const std::string& Uin, const std::string& Pac, const std::string& Messagetext,
               uint8_t MessageType);

// Set on a thread that never reports (a benchmark worker): ReportingEnabled()
// is false there whatever ReportingDisabled says, and AddReport does nothing.
inline thread_local bool t_ReportsSuppressed = false;

// True while reports may be added (ReportingDisabled is off).
inline bool ReportingEnabled() {
  return !t_ReportsSuppressed && !Engine().ReportingDisabled.load(std::memory_order_relaxed);
}
