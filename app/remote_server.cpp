#include "app/remote_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

RemoteControlServer::RemoteControlServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::newConnection, this, &RemoteControlServer::OnNewConnection);
}

RemoteControlServer::~RemoteControlServer() { Stop(); }

bool RemoteControlServer::Start(quint16 port) {
  if (server_->isListening()) {
    if (server_->serverPort() == port) return true;
    Stop();
  }
  return server_->listen(QHostAddress::LocalHost, port);
}

void RemoteControlServer::Stop() {
  server_->close();
  for (auto& c : clients_)
    if (c) c->abort();
  clients_.clear();
}

bool RemoteControlServer::IsListening() const { return server_->isListening(); }
quint16 RemoteControlServer::Port() const { return server_->serverPort(); }
QString RemoteControlServer::ErrorString() const { return server_->errorString(); }

void RemoteControlServer::OnNewConnection() {
  while (QTcpSocket* s = server_->nextPendingConnection()) {
    if (!s->peerAddress().isLoopback()) {
      s->abort();
      s->deleteLater();
      continue;
    }
    clients_.emplace_back(s);
    connect(s, &QTcpSocket::readyRead, this, [this, s] { OnClientRead(s); });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
  }
}

void RemoteControlServer::OnClientRead(QTcpSocket* socket) {
  // TEMPORARY: the protocol handler is built by a later step; requests are
  // read and dropped until then.
  socket->readAll();
}
