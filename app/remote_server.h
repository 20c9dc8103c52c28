#pragma once
// The remote-control server: listens on the loopback address only, on the
// port of the settings, while "TCP-Server aktiv" is ticked, and refuses any
// peer whose address is not a loopback one.
//
// Each connection keeps a receive buffer. As soon as it holds whole 28-byte
// commands up to a command 255 (with the commands 255 right after it), those
// run as one request, one request per turn of the event loop, and the bytes
// after them stay for the next; what remains runs (whole commands, no 255) or
// is dropped once nothing has arrived for the quiet time. The answers of a request
// are sent only when all of it succeeded; a request that fails is reported and
// closes its connection. While the target is busy, requests wait in their
// buffers; a client that closes its side meanwhile is taken as gone and its
// requests are dropped, otherwise the answers are sent before the server closes
// its side too.
//
// Limits: connections (further ones are closed at once), bytes waiting per
// connection and in all, unsent answers per connection (reading from it stops
// until the client reads), the idle time of a connection.
#include <QHostAddress>
#include <QObject>
#include <memory>
#include <vector>

class IRemoteTarget;
class QTcpServer;
class QTimer;

// True for a peer the server accepts: a loopback address (IPv4 127/8, ::1 or
// an IPv4-mapped 127/8).
bool IsAcceptedPeer(const QHostAddress& peer);

class RemoteControlServer : public QObject {
  Q_OBJECT
 public:
  static constexpr int kQuietMs = 500;
  static constexpr qsizetype kBufferLimit = 1 << 20;
  // How often waiting requests look whether the target has become free.
  static constexpr int kRetryMs = 50;

  struct Limits {
    int connections = 64;
    qsizetype buffer = kBufferLimit;      // bytes waiting on one connection
    qsizetype totalBuffer = 16 << 20;     // bytes waiting on all connections
    qsizetype unsent = 256 << 10;         // unsent answers before reading stops
    int idleMs = 60000;                   // nothing received or sent
  };

  explicit RemoteControlServer(QObject* parent = nullptr);
  ~RemoteControlServer() override;

  // What requests act on; without one, requests are read and dropped.
  void SetTarget(IRemoteTarget* target) { target_ = target; }
  void SetLimits(const Limits& limits) { limits_ = limits; }
  const Limits& GetLimits() const { return limits_; }

  // Starts listening on 127.0.0.1:port; listening again on the same port
  // changes nothing, another port restarts the server. False when the port
  // cannot be opened. Port 0 takes a free one (tests).
  bool Start(quint16 port);
  // Stops listening and closes every connection.
  void Stop();
  bool IsListening() const;
  quint16 Port() const;
  QString ErrorString() const;
  int ConnectionCount() const;

 private:
  struct Connection;
  class Listener;
  void OnIncoming(qintptr fd);
  void OnReadable(Connection* c);
  bool ReadAvailable(Connection* c);
  void Flush(Connection* c);
  void UpdateReading(Connection* c);
  void Process(Connection* c);
  void ProcessAll();
  bool Execute(Connection* c, const QByteArray& bytes);
  void Close(Connection* c);
  void Sweep();
  qsizetype Buffered() const;

  Listener* server_;
  QTimer* retry_;
  IRemoteTarget* target_ = nullptr;
  Limits limits_;
  std::vector<std::unique_ptr<Connection>> connections_;
  bool handling_ = false;
};
