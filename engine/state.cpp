/*
 * Owns the program-wide EngineState, built on the first call of Engine(), and appends to its
 * report list while dropping recent repeats.
 */
#include "engine/state.h"

void EngineState::Reset() {
  Devices.clear();
  DeviceLosses.clear();
  Wirkungsgradkurven.clear();
  CircuitData.clear();
  CalcSettings = TCalcSettings{};
  Reports.clear();
  ReportingDisabled = false;
}

EngineState& Engine() {
  static EngineState state;
  return state;
}

void AddReport(double t, const std::string& Device, const std::string& LossFraction,
               const std::string& CircuitDataDescription, const std::string& cosphi,
               const std::string& Uin, const std::string& Pac, const std::string& Messagetext,
               uint8_t MessageType) {
  if (t_ReportsSuppressed) return;
  auto& reports = Engine().Reports;
  // The search starts with the fifth report, so one message sent over and over is stored four
  // times before it is dropped. Time and operating point are not compared: the same message for
  // the same device at another cosphi still counts as a repeat.
  if (reports.size() > 3) {
    for (size_t k = 0; k < 3; ++k) {
      const TReport& r = reports[reports.size() - 1 - k];
      if (r.Device == Device && r.LossFraction == LossFraction && r.Messagetext == Messagetext &&
          r.MessageType == MessageType)
        return;
    }
  }
  TReport r;
  r.Time = r.Date = std::chrono::system_clock::now();
  r.t = t;
  r.Device = Device;
  r.LossFraction = LossFraction;
  r.CircuitDataDescription = CircuitDataDescription;
  r.cosphi = cosphi;
  r.Uin = Uin;
  r.Pac = Pac;
  r.Messagetext = Messagetext;
  r.MessageType = MessageType;
  reports.push_back(std::move(r));
}
