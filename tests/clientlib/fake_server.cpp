/*
 * Accepts loopback connections on one thread and serves each on a thread of its own, which gathers
 * bytes into a request, records it and sends the handler's reply in pieces. The counters, the
 * request list and the thread list are shared under mutex_, and changed_ wakes the waiting tests
 * when a connection starts or ends. Both loops poll for 20 ms at a time so that they notice stop_.
 */
#include "fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

FakeServer::FakeServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port stays 0 from the initialisation, so bind picks a free one; getsockname then reads it
  // back into addr.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listenFd_, 8) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("fake server cannot listen");
  port_ = ntohs(addr.sin_port);
  // Started last, when the socket listens and port_ is set.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

FakeServer::~FakeServer() {
  stop_ = true;
  changed_.notify_all();
  acceptThread_.join();
  // With the accept thread joined, nothing appends to threads_ any more, so it can be walked
  // without the lock.
  for (auto& t : threads_) t.join();
  close(listenFd_);
}

void FakeServer::AcceptLoop() {
  while (!stop_) {
    if (!accepting_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    pollfd p{listenFd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    const int index = connections_++;
    threads_.emplace_back([this, fd, index] { Serve(fd, index); });
    changed_.notify_all();
  }
}

// Returns true after the full time and false once the server stops. Other events also notify
// changed_, but the predicate looks at stop_ alone, so they do not shorten the pause.
bool FakeServer::Pause(int ms) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

void FakeServer::Serve(int fd, int connection) {
  std::vector<uint8_t> buffer;
  while (!stop_) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    uint8_t chunk[4096];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    buffer.insert(buffer.end(), chunk, chunk + n);
    {
      std::lock_guard lock(mutex_);
      bytes_ += static_cast<size_t>(n);
    }
    // The size test must come first: with less than one command in the buffer, the subtraction
    // would point before its start.
    if (buffer.size() % kZPCommandSize != 0 ||
        DecodeZPCommand(buffer.data() + buffer.size() - kZPCommandSize).Command != cmdCalculate)
      continue;
    const auto commands = *DecodeZPCommands(buffer);
    int index;
    {
      std::lock_guard lock(mutex_);
      index = static_cast<int>(requests_.size());
      requests_.push_back({connection, buffer});
    }
    buffer.clear();
    // Called without the lock, so a handler may itself use Requests() or the counters.
    const Reply reply = handler_(commands, index);
    bool go = true;
    for (size_t i = 0; go && i < reply.pieces.size(); ++i) {
      if (i > 0 && reply.pauseMs > 0) go = Pause(reply.pauseMs);
      // MSG_NOSIGNAL keeps a client that has already hung up from ending the test process with
      // SIGPIPE.
      if (go && !reply.pieces[i].empty()) send(fd, reply.pieces[i].data(), reply.pieces[i].size(), MSG_NOSIGNAL);
    }
    if (reply.close) break;
  }
  close(fd);
  std::lock_guard lock(mutex_);
  ++closed_;
  changed_.notify_all();
}

int FakeServer::Connections() {
  std::lock_guard lock(mutex_);
  return connections_;
}

size_t FakeServer::BytesReceived() {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::vector<FakeServer::Request> FakeServer::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool FakeServer::WaitConnections(int count, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return connections_ >= count; });
}

bool FakeServer::WaitClosed(int count, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return closed_ >= count; });
}

std::vector<uint8_t> FakeServer::Answer(const std::vector<std::pair<Guid, double>>& devices) {
  std::vector<TZPLosses> records;
  // A base of 10 gives the losses 11 to 14 and the temperature 15; bases at least 5 apart keep all
  // values distinct, so a mix-up shows.
  for (const auto& [id, base] : devices) {
    TZPLosses r;
    r.DeviceID = id;
    r.DeviceType = 1;
    r.DeviceName = "Device " + id.ToString().substr(0, 8);
    r.ConductionLosses = base + 1;
    r.SwitchOnLosses = base + 2;
    r.SwitchOffLosses = base + 3;
    r.SwitchRecLosses = base + 4;
    r.JunctionTemperature = base + 5;
    records.push_back(r);
  }
  return EncodeZPLossesList(records);
}
