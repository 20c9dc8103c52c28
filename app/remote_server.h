#pragma once
// The remote-control server: listens on the loopback address only, on the
// port of the settings, while "TCP-Server aktiv" is ticked, and refuses any
// peer whose address is not a loopback one.
//
// Each connection keeps a receive buffer. Buffered bytes that are a whole
// number of 28-byte commands ending with command 255 are executed at once as
// one request; otherwise the server waits until no byte has arrived for the
// quiet time, then executes a whole number of commands and drops anything
// else. A buffer past the size limit closes its connection. While the target
// is busy, requests wait in their buffers.
#include <QHostAddress>
#include <QObject>
#include <memory>
#include <vector>

class IRemoteTarget;
class QTcpServer;
class QTcpSocket;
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

  explicit RemoteControlServer(QObject* parent = nullptr);
  ~RemoteControlServer() override;

  // What requests act on; without one, requests are read and dropped.
  void SetTarget(IRemoteTarget* target) { target_ = target; }

  // Starts listening on 127.0.0.1:port; listening again on the same port
  // changes nothing, another port restarts the server. False when the port
  // cannot be opened. Port 0 takes a free one (tests).
  bool Start(quint16 port);
  // Stops listening and closes every connection.
  void Stop();
  bool IsListening() const;
  quint16 Port() const;
  QString ErrorString() const;
  int ConnectionCount() const { return static_cast<int>(connections_.size()); }

 private:
  struct Connection;
  void OnNewConnection();
  void OnReadyRead(Connection* c);
  void Process(Connection* c);
  void ProcessAll();
  void Execute(Connection* c, const QByteArray& bytes);
  void Drop(Connection* c);
  Connection* Find(const Connection* c) const;

  QTcpServer* server_;
  QTimer* retry_;
  IRemoteTarget* target_ = nullptr;
  std::vector<std::unique_ptr<Connection>> connections_;
  bool handling_ = false;
};
