/*
 * Turns one calculation into one exchange on the connection: the input values and a closing
 * calculate command go out, and devCount_ loss records come back and are matched to the list by
 * ID. The exchange has no resynchronisation, so a connection with missing or surplus bytes is
 * closed and the next call makes a new one. Outputs are written only after a complete answer, so a
 * result of -1.0 leaves them unchanged.
 */
#include "session.h"

#include <algorithm>
#include <chrono>
#include <cmath>

// All or nothing: a blank line between IDs rejects the whole list, while an empty text gives an
// empty list.
std::optional<std::vector<Guid>> ParseIdList(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  auto blank = [](std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; };
  while (!lines.empty() && blank(lines.back())) lines.pop_back();

  std::vector<Guid> ids;
  ids.reserve(lines.size());
  for (std::string_view line : lines) {
    // 38 is the 36 characters of a hyphenated GUID plus two braces; surrounding spaces are not
    // trimmed and make the line invalid.
    if (line.size() != 38 || line.front() != '{' || line.back() != '}') return std::nullopt;
    auto g = Guid::Parse(line);
    if (!g) return std::nullopt;
    ids.push_back(*g);
  }
  return ids;
}

void ZPSession::Connect(double port) {
  connection_.Close();
  wasConnected_ = false;
  port_ = 0;
  if (!(port >= 1.0 && port < 65536.0)) return;  // NaN fails too
  port_ = static_cast<int>(std::trunc(port));
  wasConnected_ = connection_.Connect(static_cast<uint16_t>(port_), kConnectTimeoutMs);
}

void ZPSession::SetDeviceCount(double count) {
  // The upper bound is tested before truncation, so 100000.7 still counts as 100000; NaN fails the
  // comparisons and gives 0.
  devCount_ = count >= 1.0 && count < kMaxDeviceCount + 1.0 ? static_cast<int>(std::trunc(count)) : 0;
}

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

bool ZPSession::EnsureConnected(int timeoutMs) {
  // Bytes waiting before a request are no answer to it: a fresh connection drops them.
  if (connection_.IsOpen() && connection_.HasPending()) connection_.Close();
  if (connection_.IsOpen()) return true;
  // Only a connection that ZPInit once established is made again.
  if (!wasConnected_ || port_ == 0) return false;
  // A failed attempt leaves wasConnected_ set, so the next call tries again.
  return connection_.Connect(static_cast<uint16_t>(port_), std::min(kConnectTimeoutMs, timeoutMs));
}

double ZPSession::Calc(const double* inputs, double inputCount, double* outputs, double outputCount) {
  // One time limit for the whole call: connecting again, sending and the answer.
  const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
  if (devCount_ < 1 || inputs == nullptr) return -1.0;
  const auto ids = ParseIdList(idText_);
  if (!ids) return -1.0;
  const size_t n = ids->size();
  const size_t lookedUp = std::min(n, static_cast<size_t>(devCount_));
  // The whole list counts here, even when devCount_ is smaller: 2 IDs need 9 inputs and 10
  // outputs.
  if (inputCount > 0 && std::trunc(inputCount) < static_cast<double>(7 + n)) return -1.0;
  if (outputCount > 0 && std::trunc(outputCount) < static_cast<double>(5 * n)) return -1.0;
  if (lookedUp > 0 && outputs == nullptr) return -1.0;
  if (!EnsureConnected(RemainingMs(deadline))) return -1.0;

  std::vector<TZPCommand> request;
  request.reserve(8 + n);
  // inputs[c - 1] relies on the command numbers starting at 1 and following the order of the
  // inputs.
  for (int32_t c = cmdUin; c <= cmdGridFrequency; ++c) request.push_back({c, Guid{}, inputs[c - 1]});
  for (size_t k = 0; k < n; ++k) request.push_back({cmdJunctionTemperature, (*ids)[k], inputs[7 + k]});
  request.push_back({cmdCalculate, Guid{}, 0.0});
  const auto bytes = EncodeZPCommands(request);
  if (!connection_.SendAll(bytes.data(), bytes.size(), RemainingMs(deadline))) {
    connection_.Close();
    return -1.0;
  }

  std::vector<uint8_t> answer(static_cast<size_t>(devCount_) * kZPLossesSize);
  if (connection_.ReceiveExact(answer.data(), answer.size(), RemainingMs(deadline)) !=
      ZPConnection::Received::Complete) {
    // The rest of a short or late answer must not become the next call's answer.
    connection_.Close();
    return -1.0;
  }
  // More bytes than expected: the device count is smaller than the server's list.
  if (connection_.HasPending()) connection_.Close();
  losses_ = *DecodeZPLossesList(answer);

  size_t hits = 0;
  for (size_t k = 0; k < lookedUp; ++k) {
    for (const TZPLosses& r : losses_) {
      if (r.DeviceID != (*ids)[k]) continue;
      // The place in outputs follows the ID list, not the order of the answer; a device that is
      // not found keeps the caller's old five values.
      double* out = outputs + 5 * k;
      out[0] = r.ConductionLosses;
      out[1] = r.SwitchOnLosses;
      out[2] = r.SwitchOffLosses;
      out[3] = r.SwitchRecLosses;
      out[4] = r.JunctionTemperature;
      ++hits;
      break;
    }
  }
  // With 3 IDs and a device count of 5 at most 3 hits are possible, so the result is -2.0.
  return hits == static_cast<size_t>(devCount_) ? 1.0 : -2.0;
}
