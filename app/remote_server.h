#pragma once
// The remote-control server: listens on the loopback address only, on the
// port of the settings, while "TCP-Server aktiv" is ticked. Requests are
// handled by OnClientRead.
#include <QObject>
#include <QPointer>
#include <vector>

class QTcpServer;
class QTcpSocket;

class RemoteControlServer : public QObject {
  Q_OBJECT
 public:
  explicit RemoteControlServer(QObject* parent = nullptr);
  ~RemoteControlServer() override;

  // Starts listening on 127.0.0.1:port; listening again on the same port
  // changes nothing, another port restarts the server. False when the port
  // cannot be opened.
  bool Start(quint16 port);
  // Stops listening and closes every connection.
  void Stop();
  bool IsListening() const;
  quint16 Port() const;
  QString ErrorString() const;

 protected:
  // A request arrived on `socket`.
  virtual void OnClientRead(QTcpSocket* socket);

 private:
  void OnNewConnection();
  QTcpServer* server_;
  std::vector<QPointer<QTcpSocket>> clients_;
};
