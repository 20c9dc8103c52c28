#include "app/remote_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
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

struct RemoteControlServer::Connection {
  QPointer<QTcpSocket> socket;
  QTimer* quiet = nullptr;  // child of the socket
  QByteArray buffer;
  bool quietPassed = false;
  bool dead = false;
};

namespace {

std::span<const uint8_t> Bytes(const QByteArray& b) {
  return {reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size())};
}

// Whole commands, the last one command 255.
bool EndsWithCalculate(const QByteArray& b) {
  const auto n = static_cast<size_t>(b.size());
  if (n < kZPCommandSize || n % kZPCommandSize != 0) return false;
  return DecodeZPCommand(Bytes(b).data() + n - kZPCommandSize).Command == cmdCalculate;
}

}  // namespace

RemoteControlServer::RemoteControlServer(QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), retry_(new QTimer(this)) {
  retry_->setSingleShot(true);
  retry_->setInterval(kRetryMs);
  connect(server_, &QTcpServer::newConnection, this, &RemoteControlServer::OnNewConnection);
  connect(retry_, &QTimer::timeout, this, &RemoteControlServer::ProcessAll);
}

RemoteControlServer::~RemoteControlServer() { Stop(); }

bool RemoteControlServer::Start(quint16 port) {
  if (server_->isListening()) {
    if (port != 0 && server_->serverPort() == port) return true;
    Stop();
  }
  return server_->listen(QHostAddress::LocalHost, port);
}

void RemoteControlServer::Stop() {
  server_->close();
  for (auto& c : connections_) {
    c->dead = true;
    c->buffer.clear();
    if (c->socket) {
      c->socket->disconnect(this);
      c->socket->abort();
      c->socket->deleteLater();
    }
  }
  // A request being handled finds its connection marked and removes it.
  if (!handling_) connections_.clear();
}

bool RemoteControlServer::IsListening() const { return server_->isListening(); }
quint16 RemoteControlServer::Port() const { return server_->serverPort(); }
QString RemoteControlServer::ErrorString() const { return server_->errorString(); }

RemoteControlServer::Connection* RemoteControlServer::Find(const Connection* c) const {
  for (const auto& p : connections_)
    if (p.get() == c) return p.get();
  return nullptr;
}

void RemoteControlServer::OnNewConnection() {
  while (QTcpSocket* s = server_->nextPendingConnection()) {
    if (!IsAcceptedPeer(s->peerAddress())) {
      s->abort();
      s->deleteLater();
      continue;
    }
    auto c = std::make_unique<Connection>();
    Connection* raw = c.get();
    c->socket = s;
    c->quiet = new QTimer(s);
    c->quiet->setSingleShot(true);
    c->quiet->setInterval(kQuietMs);
    connections_.push_back(std::move(c));
    connect(s, &QTcpSocket::readyRead, this, [this, raw] { OnReadyRead(raw); });
    connect(s, &QTcpSocket::disconnected, this, [this, raw] {
      if (Find(raw)) Drop(raw);
    });
    connect(raw->quiet, &QTimer::timeout, this, [this, raw] {
      if (!Find(raw)) return;
      raw->quietPassed = true;
      Process(raw);
    });
  }
}

void RemoteControlServer::OnReadyRead(Connection* c) {
  if (!Find(c) || c->dead || !c->socket) return;
  const QByteArray data = c->socket->readAll();
  if (data.isEmpty()) return;
  if (c->buffer.size() + data.size() > kBufferLimit) {
    Drop(c);
    return;
  }
  c->buffer += data;
  c->quietPassed = false;
  c->quiet->start();
  Process(c);
}

void RemoteControlServer::Process(Connection* c) {
  if (c->dead || c->buffer.isEmpty()) return;
  if (!target_) {
    c->buffer.clear();
    return;
  }
  if (handling_ || target_->Busy()) {
    // The quiet time counts again from the end of the wait, so bytes that
    // were held back meanwhile join the request first.
    c->quietPassed = false;
    c->quiet->stop();
    if (!retry_->isActive()) retry_->start();
    return;
  }
  if (EndsWithCalculate(c->buffer)) {
    const QByteArray request = std::exchange(c->buffer, {});
    c->quiet->stop();
    Execute(c, request);
    return;
  }
  if (!c->quietPassed) {
    if (!c->quiet->isActive()) c->quiet->start();
    return;
  }
  const QByteArray request = std::exchange(c->buffer, {});
  c->quietPassed = false;
  if (request.size() % static_cast<qsizetype>(kZPCommandSize) == 0) Execute(c, request);
}

void RemoteControlServer::ProcessAll() {
  std::vector<Connection*> all;
  for (const auto& p : connections_) all.push_back(p.get());
  for (Connection* c : all)
    if (Find(c)) Process(c);
}

void RemoteControlServer::Execute(Connection* c, const QByteArray& bytes) {
  handling_ = true;
  const QPointer<QTcpSocket> socket = c->socket;
  try {
    const auto commands = DecodeZPCommands(Bytes(bytes));
    if (commands) {
      ExecuteZPCommands(*commands, *target_, [&](const std::vector<TZPLosses>& answer) {
        const std::vector<uint8_t> out = EncodeZPLossesList(answer);
        if (out.empty() || !socket || socket->state() != QAbstractSocket::ConnectedState) return;
        socket->write(reinterpret_cast<const char*>(out.data()), static_cast<qint64>(out.size()));
      });
    }
  } catch (...) {
    try {
      AddReport(0, "TCP-Server", "n/a", "n/a", "n/a", "n/a", "n/a", zt("Fehler bei TCP-Verarbeitung"), 2);
      target_->RequestFailed();
    } catch (...) {
    }
  }
  handling_ = false;
  // Connections that ended meanwhile go now; requests that arrived meanwhile
  // run next.
  std::erase_if(connections_, [](const std::unique_ptr<Connection>& p) { return p->dead; });
  for (const auto& p : connections_)
    if (!p->buffer.isEmpty()) {
      QTimer::singleShot(0, this, &RemoteControlServer::ProcessAll);
      break;
    }
}

void RemoteControlServer::Drop(Connection* c) {
  c->dead = true;
  c->buffer.clear();
  if (c->socket) {
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
  }
  if (!handling_)
    std::erase_if(connections_, [c](const std::unique_ptr<Connection>& p) { return p.get() == c; });
}
