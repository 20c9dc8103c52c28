#pragma once
// The library's state between ZPInit and ZPClose and the request of ZPCalc.
// No Qt here: the windows only read and replace the ID list text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection.h"
#include "platform/guid.h"
#include "platform/remote/protocol.h"

// The device IDs of the list text, one braced GUID per line (LF or CR LF);
// empty lines at the end are ignored. nullopt when another line is no braced GUID.
std::optional<std::vector<Guid>> ParseIdList(std::string_view text);

class ZPSession {
 public:
  static constexpr int kConnectTimeoutMs = 5000;
  // The time limit of one ZPCalc call as a whole.
  static constexpr int kAnswerTimeoutMs = 10000;
  // Upper bound of the device count, which sizes the answer buffer.
  static constexpr int kMaxDeviceCount = 100000;

  explicit ZPSession(std::string idText) : idText_(std::move(idText)) {}

  // Port truncated toward zero; outside 1..65535 nothing is connected.
  void Connect(double port);
  // Truncated toward zero; outside 1..kMaxDeviceCount the count is 0 and ZPCalc refuses.
  void SetDeviceCount(double count);
  double Calc(const double* inputs, double inputCount, double* outputs, double outputCount);

  const std::string& IdText() const { return idText_; }
  void SetIdText(std::string text) { idText_ = std::move(text); }

 private:
  bool EnsureConnected(int timeoutMs);

  std::string idText_;
  ZPConnection connection_;
  int port_ = 0;
  bool wasConnected_ = false;
  int devCount_ = 0;
  std::vector<TZPLosses> losses_;  // the last complete answer
};
