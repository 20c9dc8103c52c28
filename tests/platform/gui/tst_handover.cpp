// Hand-over of a file to the running instance over the user's local socket.
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>
#include <future>
#include <thread>

#include "platform/gui/single_instance.h"

namespace {

// The sender runs on its own thread while this one serves the receiver.
std::future<bool> SendAsync(const QString& path, int timeoutMs) {
  // launch::async forces a real thread. A deferred call would not start by itself, and Ready would
  // never see it finish. The path is captured by value so that the thread doesn't depend on the
  // caller's string.
  return std::async(std::launch::async, [path, timeoutMs] { return HandOverToRunningInstance(path, timeoutMs); });
}

// Waiting zero seconds turns the wait into a poll that doesn't block the event loop.
bool Ready(const std::future<bool>& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

}  // namespace

// Sender and receiver live in one process: the blocking sender runs on a worker thread while the
// test's event loop serves the receiver.
class HandOverTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test and clears the shared socket path, so a leftover from one test can't
  // answer the next.
  void init() { QLocalServer::removeServer(InstanceSocketPath()); }

  void SocketIsPerUser() {
    QVERIFY(InstanceSocketPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
  }

  void PathArrivesUnchangedAfterAcknowledgement_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/home/a/project.zpj";
    QTest::newRow("non-ascii and blanks") << QString::fromUtf8("/home/ä/Prüfung Ω 10 kW.zpj");
    QTest::newRow("empty") << QString();
  }

  void PathArrivesUnchangedAfterAcknowledgement() {
    QFETCH(QString, path);
    InstanceReceiver receiver;
    QVERIFY(receiver.Listen());
    QStringList got;
    bool ackedBeforeSignal = false;
    // Starting before the connect loses nothing, as the receiver handles the message only once the
    // event loop runs below.
    std::future<bool> sent = SendAsync(path, 5000);
    connect(&receiver, &InstanceReceiver::FileReceived, this, [&](const QString& p) {
      // This wait blocks the receiver's own thread. If the acknowledgement were still pending, the
      // sender couldn't finish and the flag would stay false.
      got << p;
      // The queued call runs after the acknowledgement went out.
      ackedBeforeSignal = sent.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    });
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 5000);
    QCOMPARE(got.front(), path);
    QVERIFY(ackedBeforeSignal);
    QVERIFY(sent.get());
  }

  void NoInstanceMeansNoHandOver() {
    QElapsedTimer t;
    t.start();
    QVERIFY(!HandOverToRunningInstance("/a.zpj", 3000));
    // Must fail well before the 3000 ms timeout, because there is nothing to wait for.
    QVERIFY(t.elapsed() < 2000);
  }

  void StaleSocketIsReplaced() {
    {
      // A socket file whose server is gone.
      QLocalServer dead;
      dead.setSocketOptions(QLocalServer::UserAccessOption);
      QVERIFY(dead.listen(InstanceSocketPath()));
      dead.close();
    }
    QFile marker(InstanceSocketPath());
    // Closing the server may already have removed its socket file, so a plain file takes its place
    // and the path is occupied either way.
    if (!marker.exists()) {
      QVERIFY(marker.open(QIODevice::WriteOnly));
      marker.close();
    }
    QVERIFY(!HandOverToRunningInstance("/a.zpj", 1000));
    InstanceReceiver receiver;
    QVERIFY(receiver.Listen());
    QSignalSpy spy(&receiver, &InstanceReceiver::FileReceived);
    std::future<bool> sent = SendAsync("/b.zpj", 5000);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    QVERIFY(sent.get());
  }

  void SilentInstanceTimesOut() {
    QLocalServer silent;
    // Accepts connections at the socket level but never replies, so only the sender's 400 ms
    // timeout can end the hand-over.
    QVERIFY(silent.listen(InstanceSocketPath()));
    std::future<bool> sent = SendAsync("/a.zpj", 400);
    QElapsedTimer t;
    t.start();
    while (!Ready(sent) && t.elapsed() < 5000) QTest::qWait(20);
    QVERIFY(Ready(sent));
    QVERIFY(!sent.get());
    // A live instance keeps its socket: a second receiver does not take it.
    InstanceReceiver second;
    QVERIFY(!second.Listen());
    QVERIFY(silent.isListening());
  }

  void MalformedMessageIsDropped() {
    InstanceReceiver receiver;
    QVERIFY(receiver.Listen());
    QSignalSpy spy(&receiver, &InstanceReceiver::FileReceived);
    QLocalSocket s;
    s.connectToServer(InstanceSocketPath());
    QVERIFY(s.waitForConnected(1000));
    s.write("HELLO WORLD, THIS IS NOT A HAND-OVER");
    s.flush();
    // The receiver has to drop the connection itself, and no signal may be emitted for the text.
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QLocalSocket::UnconnectedState, 3000);
    QCOMPARE(spy.count(), 0);
  }
};

QTEST_MAIN(HandOverTest)
#include "tst_handover.moc"
