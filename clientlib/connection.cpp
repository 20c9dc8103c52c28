/*
 * Gives a non-blocking loopback socket the behaviour of a blocking one with time limits: each
 * transfer tries the call first and polls only when it would block. A timeout becomes a deadline
 * once, and each retry waits only for what is left, so interruptions and piecemeal data cannot
 * stretch it. A failed transfer leaves the socket open, possibly with part of the data through, so
 * the caller has to close it.
 */
#include "connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // The clamp matters because poll() takes a negative timeout as "wait forever".
  return left < 0 ? 0 : static_cast<int>(left);
}

bool ZPConnection::Wait(short events, int timeoutMs) const {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pollfd p{fd_, events, 0};
    const int r = poll(&p, 1, RemainingMs(deadline));
    if (r > 0) return true;  // ready, or an error the next call reports
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool ZPConnection::Connect(uint16_t port, int timeoutMs) {
  Close();
  // SOCK_NONBLOCK lets connect() return at once so that Wait can limit it; SOCK_CLOEXEC keeps the
  // socket out of programs the host starts.
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return false;
  const int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS || !Wait(POLLOUT, timeoutMs)) {
      Close();
      return false;
    }
    // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded or was,
    // say, refused.
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      Close();
      return false;
    }
  }
  return true;
}

void ZPConnection::Close() {
  if (fd_ >= 0) close(fd_);
  // The -1 makes a repeated Close harmless.
  fd_ = -1;
}

bool ZPConnection::SendAll(const uint8_t* data, size_t size, int timeoutMs) {
  if (fd_ < 0) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (size > 0) {
    // Without MSG_NOSIGNAL a closed peer would raise SIGPIPE, which by default ends the host
    // process.
    const ssize_t n = send(fd_, data, size, MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Wait(POLLOUT, RemainingMs(deadline))) return false;
    } else {
      return false;
    }
  }
  return true;
}

ZPConnection::Received ZPConnection::ReceiveExact(uint8_t* data, size_t size, int timeoutMs) {
  if (fd_ < 0) return Received::Failed;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (size > 0) {
    const ssize_t n = recv(fd_, data, size, 0);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n == 0) {
      // Also the result when the peer closes midway; data then holds only the first part.
      return Received::Closed;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!Wait(POLLIN, RemainingMs(deadline))) return Received::TimedOut;
    } else {
      return Received::Failed;
    }
  }
  return Received::Complete;
}

bool ZPConnection::HasPending() const {
  if (fd_ < 0) return false;
  uint8_t b;
  for (;;) {
    // MSG_PEEK leaves the byte in place for the next real read.
    const ssize_t n = recv(fd_, &b, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    return true;  // a byte, the peer's end, or a failed connection
  }
}
