#include "app/remote_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <span>
#include <utility>

#include "app/remote_commands.h"
#include "engine/state.h"
#include "platform/remote/protocol.h"
#include "platform/translation.h"

bool IsAcceptedPeer(const QHostAddress& peer) {
  bool v4 = false;
  const quint32 ip = peer.toIPv4Address(&v4);
  if (v4) return (ip >> 24) == 127;
  return peer.protocol() == QAbstractSocket::IPv6Protocol && peer.isEqual(QHostAddress(QHostAddress::LocalHostIPv6));
}

// Accepted sockets are handled on their descriptors, so the server decides
// when its side closes (Qt closes a socket as soon as the peer closes its side).
class RemoteControlServer::Listener : public QTcpServer {
 public:
  explicit Listener(RemoteControlServer* owner) : QTcpServer(owner), owner_(owner) {}

 protected:
  void incomingConnection(qintptr fd) override { owner_->OnIncoming(fd); }

 private:
  RemoteControlServer* owner_;
};

struct RemoteControlServer::Connection {
  int fd = -1;
  std::unique_ptr<QObject> holder;  // parent of the notifiers and timers
  QSocketNotifier* readable = nullptr;
  QSocketNotifier* writable = nullptr;
  QTimer* quiet = nullptr;
  QTimer* idle = nullptr;
  QByteArray in;   // received, not yet handled
  QByteArray out;  // answers not yet sent
  bool peerDone = false;     // the client has closed its side
  bool waited = false;       // a complete request waited for the busy target
  bool quietPassed = false;
  bool closing = false;      // close once the answers are sent
  bool dead = false;
};

namespace {

constexpr qsizetype kCommand = static_cast<qsizetype>(kZPCommandSize);

std::span<const uint8_t> Bytes(const QByteArray& b) {
  return {reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size())};
}

// The length of the first request in the buffer: whole commands up to a
// command 255 and the commands 255 right after it, as far as they have arrived.
qsizetype CompleteLength(const QByteArray& b) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.constData());
  const qsizetype whole = b.size() / kCommand * kCommand;
  const auto calculate = [p](qsizetype at) { return DecodeZPCommand(p + at).Command == cmdCalculate; };
  qsizetype at = 0;
  while (at < whole && !calculate(at)) at += kCommand;
  if (at == whole) return 0;
  while (at < whole && calculate(at)) at += kCommand;
  return at;
}

// The client has closed its side (and sent nothing after what was read), or
// the connection failed.
bool PeerClosed(int fd) {
  char b;
  for (;;) {
    const ssize_t n = ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return false;
    if (n == 0) return true;
    if (errno == EINTR) continue;
    return errno != EAGAIN && errno != EWOULDBLOCK;
  }
}

QHostAddress PeerOf(int fd) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return {};
  return QHostAddress(reinterpret_cast<const sockaddr*>(&ss));
}

}  // namespace

RemoteControlServer::RemoteControlServer(QObject* parent)
    : QObject(parent), server_(new Listener(this)), retry_(new QTimer(this)) {
  retry_->setSingleShot(true);
  retry_->setInterval(kRetryMs);
  connect(retry_, &QTimer::timeout, this, &RemoteControlServer::ProcessAll);
}

RemoteControlServer::~RemoteControlServer() {
  Stop();
  handling_ = false;
  connections_.clear();
}

bool RemoteControlServer::Start(quint16 port) {
  if (server_->isListening()) {
    if (port != 0 && server_->serverPort() == port) return true;
    Stop();
  }
  return server_->listen(QHostAddress::LocalHost, port);
}

void RemoteControlServer::Stop() {
  server_->close();
  for (auto& c : connections_) Close(c.get());
}

bool RemoteControlServer::IsListening() const { return server_->isListening(); }
quint16 RemoteControlServer::Port() const { return server_->serverPort(); }
QString RemoteControlServer::ErrorString() const { return server_->errorString(); }

int RemoteControlServer::ConnectionCount() const {
  return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                        [](const std::unique_ptr<Connection>& c) { return !c->dead; }));
}

qsizetype RemoteControlServer::Buffered() const {
  qsizetype n = 0;
  for (const auto& c : connections_) n += c->in.size();
  return n;
}

void RemoteControlServer::OnIncoming(qintptr descriptor) {
  const int fd = static_cast<int>(descriptor);
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 || !IsAcceptedPeer(PeerOf(fd)) ||
      ConnectionCount() >= limits_.connections) {
    ::close(fd);
    return;
  }
  auto owned = std::make_unique<Connection>();
  Connection* c = owned.get();
  c->fd = fd;
  c->holder = std::make_unique<QObject>();
  c->readable = new QSocketNotifier(fd, QSocketNotifier::Read, c->holder.get());
  c->writable = new QSocketNotifier(fd, QSocketNotifier::Write, c->holder.get());
  c->writable->setEnabled(false);
  c->quiet = new QTimer(c->holder.get());
  c->quiet->setSingleShot(true);
  c->quiet->setInterval(kQuietMs);
  c->idle = new QTimer(c->holder.get());
  c->idle->setSingleShot(true);
  c->idle->setInterval(limits_.idleMs);
  connections_.push_back(std::move(owned));
  connect(c->readable, &QSocketNotifier::activated, this, [this, c] { OnReadable(c); });
  connect(c->writable, &QSocketNotifier::activated, this, [this, c] {
    if (c->dead) return;
    Flush(c);
    if (!c->dead && !c->in.isEmpty() && !retry_->isActive()) retry_->start();
  });
  connect(c->quiet, &QTimer::timeout, this, [this, c] {
    if (c->dead) return;
    // While the server has stopped reading, the bytes that would complete the
    // rest may be waiting unread; the quiet time counts again once it reads.
    if (!c->readable->isEnabled() && !c->peerDone) return;
    c->quietPassed = true;
    Process(c);
  });
  connect(c->idle, &QTimer::timeout, this, [this, c] {
    if (c->dead) return;
    if (c->waited)
      c->idle->start();  // its request waits for the busy program
    else
      Close(c);
  });
  c->idle->start();
}

void RemoteControlServer::OnReadable(Connection* c) {
  if (c->dead || !ReadAvailable(c)) return;
  Process(c);
}

// False when the connection closed (limit passed, reset by the client).
bool RemoteControlServer::ReadAvailable(Connection* c) {
  if (c->peerDone || c->closing) return true;
  char chunk[1 << 16];
  bool received = false;
  // A complete request runs before more is read.
  while (CompleteLength(c->in) == 0) {
    const ssize_t n = ::recv(c->fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      if (c->in.size() + n > limits_.buffer || Buffered() + n > limits_.totalBuffer) {
        Close(c);
        return false;
      }
      c->in.append(chunk, static_cast<qsizetype>(n));
      received = true;
    } else if (n == 0) {
      c->peerDone = true;
      c->readable->setEnabled(false);
      break;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      break;
    } else {
      Close(c);
      return false;
    }
  }
  if (received) {
    c->quietPassed = false;
    c->quiet->start();
    c->idle->start();
  }
  return true;
}

void RemoteControlServer::Flush(Connection* c) {
  bool sent = false;
  while (!c->out.isEmpty()) {
    const ssize_t n = ::send(c->fd, c->out.constData(), static_cast<size_t>(c->out.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c->out.remove(0, static_cast<qsizetype>(n));
      sent = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      Close(c);
      return;
    }
  }
  if (sent) c->idle->start();
  c->writable->setEnabled(!c->out.isEmpty());
  if (c->out.isEmpty() && c->closing) {
    Close(c);
    return;
  }
  if (c->out.size() <= limits_.unsent && !c->readable->isEnabled()) {
    UpdateReading(c);
    if (!c->in.isEmpty()) QTimer::singleShot(0, this, &RemoteControlServer::ProcessAll);
  }
}

// Reading goes on while no complete request waits in the buffer and the
// client reads its answers.
void RemoteControlServer::UpdateReading(Connection* c) {
  if (c->dead) return;
  const bool read =
      !c->peerDone && !c->closing && c->out.size() <= limits_.unsent && CompleteLength(c->in) == 0;
  if (read == c->readable->isEnabled()) return;
  c->readable->setEnabled(read);
  if (read && !c->in.isEmpty()) {
    c->quietPassed = false;
    c->quiet->start();
  }
}

void RemoteControlServer::Process(Connection* c) {
  if (c->dead || c->closing) return;
  if (!target_) c->in.clear();
  const auto busy = [this] { return handling_ || target_->Busy(); };
  if (const qsizetype end = CompleteLength(c->in); end > 0) {
    if (busy()) {
      if (c->peerDone) {  // the client went while the program was busy
        Close(c);
        return;
      }
      c->waited = true;
      c->quietPassed = false;
      c->quiet->stop();
      if (!retry_->isActive()) retry_->start();
    } else if (c->out.size() <= limits_.unsent) {  // else it goes on when the client reads
      if (std::exchange(c->waited, false) && PeerClosed(c->fd)) {
        Close(c);  // the client of the waiting request has gone
        return;
      }
      const QByteArray request = c->in.left(end);
      c->in.remove(0, end);
      if (!Execute(c, request)) return;
      // One request per turn of the event loop, so the window stays responsive.
      if (CompleteLength(c->in) > 0) QTimer::singleShot(0, this, &RemoteControlServer::ProcessAll);
    }
    UpdateReading(c);
    if (CompleteLength(c->in) > 0) return;
  }
  UpdateReading(c);
  if (!c->in.isEmpty()) {
    if (!c->quietPassed && !c->peerDone) {
      if (!c->quiet->isActive()) c->quiet->start();
      return;
    }
    if (busy()) {
      if (c->peerDone) {
        Close(c);
        return;
      }
      // The quiet time counts again from the end of the wait, so bytes that
      // were held back meanwhile join the request first.
      c->quietPassed = false;
      c->quiet->stop();
      if (!retry_->isActive()) retry_->start();
      return;
    }
    const QByteArray rest = std::exchange(c->in, {});
    c->quietPassed = false;
    if (rest.size() % kCommand == 0 && !Execute(c, rest)) return;
  }
  if (c->peerDone) {
    // Answers first, then the server's side closes too.
    c->closing = true;
    Flush(c);
  }
}

void RemoteControlServer::ProcessAll() {
  std::vector<Connection*> all;
  for (const auto& p : connections_)
    if (!p->dead) all.push_back(p.get());
  for (Connection* c : all) Process(c);
}

// False when the request failed or its connection ended meanwhile.
bool RemoteControlServer::Execute(Connection* c, const QByteArray& bytes) {
  handling_ = true;
  QByteArray answers;
  bool ok = true;
  try {
    const auto commands = DecodeZPCommands(Bytes(bytes));
    if (commands) {
      ExecuteZPCommands(*commands, *target_, [&](const std::vector<TZPLosses>& answer) {
        const std::vector<uint8_t> out = EncodeZPLossesList(answer);
        answers.append(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
      });
    }
  } catch (...) {
    ok = false;
    try {
      AddReport(0, "TCP-Server", "n/a", "n/a", "n/a", "n/a", "n/a", zt("Fehler bei TCP-Verarbeitung"), 2);
      target_->RequestFailed();
    } catch (...) {
    }
  }
  handling_ = false;
  if (!c->dead) {
    if (ok) {
      c->out += answers;
    } else {
      // The client learns it at once: its connection closes.
      c->in.clear();
      c->closing = true;
      c->readable->setEnabled(false);
    }
    Flush(c);
  }
  // Connections that ended meanwhile go now; requests that arrived meanwhile
  // run next.
  QTimer::singleShot(0, this, &RemoteControlServer::Sweep);
  return ok && !c->dead;
}

void RemoteControlServer::Close(Connection* c) {
  if (c->dead) return;
  c->dead = true;
  c->readable->setEnabled(false);
  c->writable->setEnabled(false);
  c->quiet->stop();
  c->idle->stop();
  ::close(c->fd);
  c->fd = -1;
  c->in.clear();
  c->out.clear();
  c->holder.release()->deleteLater();
  QTimer::singleShot(0, this, &RemoteControlServer::Sweep);
}

void RemoteControlServer::Sweep() {
  if (handling_) return;  // the request being handled holds its connection
  std::erase_if(connections_, [](const std::unique_ptr<Connection>& p) { return p->dead; });
}
