#pragma once
// Hand-over of a file to the program's running instance. Each user has one
// local socket for the program; the running instance listens on it. A second
// start with one file argument sends the path, waits for the acknowledgement
// and ends; without one (no instance, a stale socket, an instance that does not
// answer in time) it starts normally, so no file is lost.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// Full path of the user's socket (in XDG_RUNTIME_DIR, else the temporary folder).
QString InstanceSocketPath();

// Sends `path` to the running instance; true once it has acknowledged within
// `timeoutMs`. Needs no application object.
bool HandOverToRunningInstance(const QString& path, int timeoutMs = 3000);

// The running instance's side.
class InstanceReceiver : public QObject {
  Q_OBJECT
 public:
  explicit InstanceReceiver(QObject* parent = nullptr);
  ~InstanceReceiver() override;

  // Starts listening. A stale socket left by an ended instance is replaced;
  // when another instance answers on it, this one does not listen (false).
  bool Listen(const QString& socketPath = InstanceSocketPath());
  bool IsListening() const;

 signals:
  // A handed-over path; emitted through a queued call after the sender has
  // been acknowledged.
  void FileReceived(const QString& path);

 private:
  void OnNewConnection();
  void OnReadyRead(QLocalSocket* socket);
  QLocalServer* server_;
};
