#pragma once
// Blocking TCP client connection to the loopback address, with time limits.
#include <chrono>
#include <cstddef>
#include <cstdint>

// Milliseconds left until `deadline`, 0 when it has passed.
int RemainingMs(std::chrono::steady_clock::time_point deadline);

class ZPConnection {
 public:
  ZPConnection() = default;
  ZPConnection(const ZPConnection&) = delete;
  ZPConnection& operator=(const ZPConnection&) = delete;
  ~ZPConnection() { Close(); }

  // Connects to 127.0.0.1:port; false when refused or not established in time.
  bool Connect(uint16_t port, int timeoutMs);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  bool SendAll(const uint8_t* data, size_t size, int timeoutMs);

  enum class Received { Complete, Closed, Failed, TimedOut };
  // Reads exactly `size` bytes within `timeoutMs` altogether.
  Received ReceiveExact(uint8_t* data, size_t size, int timeoutMs);

  // True when bytes are waiting unread or the peer has closed its side.
  bool HasPending() const;

 private:
  bool Wait(short events, int timeoutMs) const;
  int fd_ = -1;
};
