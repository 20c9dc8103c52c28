#pragma once
// A stand-in for the program's remote-control server: listens on 127.0.0.1 on
// an ephemeral port, collects each request (whole commands ending with 255) and
// answers it as the test's handler says.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/remote/protocol.h"

class FakeServer {
 public:
  struct Reply {
    std::vector<std::vector<uint8_t>> pieces;  // sent one after another
    int pauseMs = 0;                           // before every piece after the first
    bool close = false;                        // close the connection afterwards
  };
  struct Request {
    int connection;
    std::vector<uint8_t> bytes;
  };
  // Called for every request with its running number from 0.
  using Handler = std::function<Reply(const std::vector<TZPCommand>& commands, int request)>;

  explicit FakeServer(Handler handler);
  ~FakeServer();

  uint16_t port() const { return port_; }
  // While false, connections wait in the listen queue (8 places) unaccepted.
  void SetAccepting(bool on) { accepting_ = on; }
  int Connections();
  size_t BytesReceived();
  std::vector<Request> Requests();
  // Wait until `count` connections have been accepted, or have ended.
  bool WaitConnections(int count, int timeoutMs = 3000);
  bool WaitClosed(int count, int timeoutMs = 3000);

  // One answer record per device, in order; device k gets the losses base+1..base+4
  // and the junction temperature base+5.
  static std::vector<uint8_t> Answer(const std::vector<std::pair<Guid, double>>& devices);

 private:
  void AcceptLoop();
  void Serve(int fd, int connection);
  bool Pause(int ms);

  Handler handler_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> accepting_{true};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
  std::vector<Request> requests_;
  int connections_ = 0;
  int closed_ = 0;
  size_t bytes_ = 0;
};
