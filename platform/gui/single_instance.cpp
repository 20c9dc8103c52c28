/*
 * Passes a file path from a second program start to the instance already running, over a local
 * socket. The sender writes one framed message and blocks until a single acknowledgement byte
 * arrives or its time is up. The receiver collects the bytes in its event loop, checks the frame,
 * acknowledges it and then emits the path. Both sides share the frame layout and the size limit,
 * so they have to be changed together.
 */
#include "platform/gui/single_instance.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

namespace {

constexpr char kMagic[4] = {'Z', 'P', 'H', '1'};
constexpr char kAck = 0x06;
constexpr quint32 kMaxPathBytes = 64 * 1024;
constexpr int kHeader = 8;  // magic and length

// Four magic bytes, the length as four big-endian bytes, then the path in UTF-8. For "/a" that
// makes 10 bytes, with a length field of 00 00 00 02.
QByteArray Message(const QString& path) {
  const QByteArray utf8 = path.toUtf8();
  QByteArray m(kMagic, 4);
  char len[4];
  qToBigEndian<quint32>(static_cast<quint32>(utf8.size()), len);
  m.append(len, 4);
  m.append(utf8);
  return m;
}

}  // namespace

QString InstanceSocketPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
    return QDir(runtime).filePath(QStringLiteral("zephalon-instance"));
  // The temporary folder is shared between users, so the user id keeps their sockets apart.
  return QDir(QDir::tempPath()).filePath(QStringLiteral("zephalon-instance-%1").arg(getuid()));
}

bool HandOverToRunningInstance(const QString& path, int timeoutMs) {
  const QByteArray message = Message(path);
  if (message.size() - kHeader > static_cast<int>(kMaxPathBytes)) return false;
  // One deadline covers all steps: if connecting takes 1000 of 3000 ms, writing and waiting for
  // the answer have 2000 ms left.
  QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(InstanceSocketPath());
  if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) return false;
  socket.write(message);
  while (socket.bytesToWrite() > 0) {
    if (deadline.hasExpired() || !socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
      return false;
  }
  while (!deadline.hasExpired()) {
    // Looked at before waiting, because the answer may have come in already while the message was
    // being written.
    if (socket.bytesAvailable() > 0) {
      char c = 0;
      return socket.read(&c, 1) == 1 && c == kAck;
    }
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
  }
  return false;
}

InstanceReceiver::InstanceReceiver(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  // Has to be set before listen to take effect; it limits access to the socket to the same user.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &InstanceReceiver::OnNewConnection);
}

InstanceReceiver::~InstanceReceiver() { server_->close(); }

bool InstanceReceiver::Listen(const QString& socketPath) {
  if (server_->isListening()) return true;
  // Listening would replace the socket file silently, so ask first whether an
  // instance answers on it.
  if (QFileInfo::exists(socketPath)) {
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    if (probe.waitForConnected(500)) return false;
    QLocalServer::removeServer(socketPath);
  }
  return server_->listen(socketPath);
}

bool InstanceReceiver::IsListening() const { return server_->isListening(); }

void InstanceReceiver::OnNewConnection() {
  // Several connections can be pending for one signal, so the queue is emptied.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A sender that never completes its message is dropped.
    QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
    // Data that arrived before readyRead was connected would otherwise wait for a further signal.
    if (socket->bytesAvailable() > 0) OnReadyRead(socket);
  }
}

// Can run several times for one message, as bytes may arrive in pieces. The header is only peeked
// at until everything is there: a path of 20 bytes is read once 28 are available.
void InstanceReceiver::OnReadyRead(QLocalSocket* socket) {
  if (socket->property("done").toBool()) return;
  if (socket->bytesAvailable() < kHeader) return;
  const QByteArray head = socket->peek(kHeader);
  if (head.left(4) != QByteArray(kMagic, 4)) {
    socket->abort();
    return;
  }
  const quint32 len = qFromBigEndian<quint32>(head.constData() + 4);
  if (len > kMaxPathBytes) {
    socket->abort();
    return;
  }
  if (socket->bytesAvailable() < kHeader + static_cast<qint64>(len)) return;
  socket->read(kHeader);
  const QString path = QString::fromUtf8(socket->read(len));
  // Further data on this connection is ignored, so a connection delivers at most one path.
  socket->setProperty("done", true);
  socket->write(&kAck, 1);
  socket->flush();
  socket->disconnectFromServer();
  // The slot runs later from the event loop, so a slow one does not hold up the acknowledgement.
  // The path is captured by value because the socket may be gone by then.
  QMetaObject::invokeMethod(this, [this, path] { emit FileReceived(path); }, Qt::QueuedConnection);
}
