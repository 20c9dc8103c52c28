// The remote-control server on its own: framing of requests on each
// connection, the peer check, waiting while busy, the error report, and the
// value rules of the commands, against a stand-in for the main window.
#include <sys/socket.h>

#include <QNetworkInterface>
#include <QTcpSocket>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

#include "app/remote_commands.h"
#include "app/remote_server.h"
#include "app/support/program.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/remote/protocol.h"

namespace {

// The text of this id is spelled out again in FullLog and CommandValues_data; change them
// together.
const Guid kDevA = *Guid::Parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const Guid kDevB = *Guid::Parse("7A1C9E52-0B3D-4C8E-9F21-6D5E4B3A2C10");

// Records every call as a line of text.
class FakeTarget : public IRemoteTarget {
 public:
  bool busy = false;
  bool failCalculation = false;
  int failures = 0;
  // Numbers are formatted by QString::arg with six significant digits: 50.123456789 is logged as
  // 50.1235 and 1e6 as 1e+06. Finer differences do not show here.
  QStringList log;
  std::vector<TZPLosses> answer;

  bool Busy() const override { return busy; }
  // The number of devices comes from the prepared answer, so setting answer also changes how many
  // calculates the server accepts in a request.
  size_t DeviceCount() const override { return answer.size(); }
  // These limits fix the boundary rows of the data tables below, such as 1 to 1000 for the
  // heatsink and -273 to 300 for a junction. A change here shifts which rows are refused.
  RemoteRange Range(int32_t code) const override {
    switch (code) {
      case cmdUin:
      case cmdUoutrms: return {0.001, 1e9};
      case cmdHeatsinkTemp: return {1, 1000};
      case cmdCosphi: return {0, 1};
      case cmdGridFrequency: return {2, 1e6};
      case cmdJunctionTemperature: return {-273, 300};
      // Covers IinMax and Pout, where zero is allowed and negative values are not.
      default: return {0, 1e9};
    }
  }
  void SetUin(double v) override { log << QStringLiteral("Uin %1").arg(v); }
  void SetIinMax(double v) override { log << QStringLiteral("IinMax %1").arg(v); }
  void SetUoutrms(double v) override { log << QStringLiteral("Uoutrms %1").arg(v); }
  void SetPout(double v) override { log << QStringLiteral("Pout %1").arg(v); }
  void SetHeatsinkTemperature(double v) override { log << QStringLiteral("Heatsink %1").arg(v); }
  void SetCosphi(double v, bool cap) override {
    log << QStringLiteral("Cosphi %1%2").arg(v).arg(cap ? " kapazitiv" : "");
  }
  void SetGridFrequency(double v) override { log << QStringLiteral("Frequency %1").arg(v); }
  void SetJunctionTemperature(const Guid& d, double v) override {
    log << QStringLiteral("Tj %1 %2").arg(QString::fromStdString(d.ToString())).arg(v);
  }
  std::vector<TZPLosses> CalculateAndAnswer() override {
    // Logged before the possible throw, so a failed calculation still leaves its "Calc" in the
    // log.
    log << QStringLiteral("Calc");
    if (failCalculation) throw CalcError(CalcError::Kind::DivisionByZero, "Division durch Null");
    return answer;
  }
  void RequestFailed() override { ++failures; }
};

TZPCommand Cmd(int32_t code, double value = 0, Guid id = {}) {
  TZPCommand c;
  c.Command = code;
  c.ID = id;
  c.Value = value;
  return c;
}

// Each command takes 28 bytes on the wire, so two commands make 56. The framing tests cut requests
// at positions counted from this size.
QByteArray Wire(std::initializer_list<TZPCommand> commands) {
  const std::vector<TZPCommand> v(commands);
  const std::vector<uint8_t> b = EncodeZPCommands(v);
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// A request as the client library sends it.
QByteArray FullRequest(double uin) {
  // Nine commands, 252 bytes in all. The calculate command has to be last, since it is what
  // completes the request.
  return Wire({Cmd(cmdUin, uin), Cmd(cmdIinMax, 20), Cmd(cmdUoutrms, 230), Cmd(cmdPout, 10),
               Cmd(cmdHeatsinkTemp, 80), Cmd(cmdCosphi, 1), Cmd(cmdGridFrequency, 50),
               Cmd(cmdJunctionTemperature, 125, kDevA), Cmd(cmdCalculate)});
}

// Mirrors FullRequest command by command, in the order sent; both must change together.
QStringList FullLog(double uin) {
  return {QStringLiteral("Uin %1").arg(uin), "IinMax 20", "Uoutrms 230", "Pout 10", "Heatsink 80", "Cosphi 1",
          "Frequency 50", "Tj 3F2504E0-4F89-41D3-9A0C-0305E82C3301 125", "Calc"};
}

TZPLosses Losses(const Guid& id, double base) {
  TZPLosses r;
  r.DeviceID = id;
  r.DeviceType = 1;
  r.DeviceName = "Gerät";
  // The offsets give each field its own value, so swapped fields would show. A base of 10 gives 11
  // to 15, a base of 20 gives 21 to 25.
  r.ConductionLosses = base + 1;
  r.SwitchOnLosses = base + 2;
  r.SwitchOffLosses = base + 3;
  r.SwitchRecLosses = base + 4;
  r.JunctionTemperature = base + 5;
  return r;
}

// Collects what the server sends to one connection. Connect stores this in a lambda, so a Client
// must stay where it is once connected and must not be moved.
struct Client {
  std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
  QByteArray received;

  bool Connect(quint16 port) {
    QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
    socket->connectToHost(QHostAddress::LocalHost, port);
    // This succeeds once the TCP handshake is done, which the system completes for a listening
    // port even before the server has accepted. Tests that need the accepted connection wait for
    // ConnectionCount as well.
    return socket->waitForConnected(3000);
  }
  void Send(const QByteArray& bytes) {
    socket->write(bytes);
    socket->flush();
  }
};

// n records of `devices` devices each, as the fake target answers.
QByteArray Answers(const std::vector<TZPLosses>& devices, int n) {
  // Answers follow each other without a separator, so n answers to an unchanged target are the
  // same bytes n times; zero gives an empty array.
  const std::vector<uint8_t> one = EncodeZPLossesList(devices);
  return QByteArray(reinterpret_cast<const char*>(one.data()), static_cast<qsizetype>(one.size())).repeated(n);
}

std::vector<TZPLosses> ManyDevices(size_t n) {
  std::vector<TZPLosses> v;
  // The devices share one id because these tests are about the number of records; the rising base
  // still makes the records differ.
  for (size_t i = 0; i < n; ++i) v.push_back(Losses(kDevA, double(i)));
  return v;
}

}  // namespace

// The tests drive a real server through loopback sockets, while FakeTarget records what reaches
// the main window's side. The client sockets deliver through the event loop, so a check follows a
// Settle or a QTRY wait. Results are read from two places: target_.log for the commands carried
// out and Client::received for the answers.
class RemoteServerTest : public QObject {
  Q_OBJECT

  FakeTarget target_;
  // Declared after target_, to which it holds a pointer, so that the server is destroyed first.
  std::unique_ptr<RemoteControlServer> server_;

  // Lets the server see what was sent (and longer than the quiet time when asked).
  static void Settle(int ms = 100) { Pump(ms); }

  // The request failed: one report, no answer, and the server closed the connection.
  void ExpectRefused(Client& client) {
    // Waiting for the close comes first, because the checks after it assume that the handling has
    // ended. A failing check here returns only from this helper, not from the calling test.
    QTRY_COMPARE_WITH_TIMEOUT(client.socket->state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(target_.failures, 1);
    QCOMPARE(Engine().Reports.size(), size_t(1));
    QCOMPARE(Engine().Reports.front().Messagetext, std::string("Fehler bei TCP-Verarbeitung"));
    QVERIFY(client.received.isEmpty());
  }

 private slots:
  void init() {
    // ExpectRefused counts exactly one report, and the engine is shared by the whole process, so
    // its state must start fresh. QtTest calls init before every data row too.
    Engine().Reset();
    target_ = FakeTarget{};
    // Two records, so an answer has 318 bytes unless a test replaces this.
    target_.answer = {Losses(kDevA, 10), Losses(kDevB, 20)};
    server_ = std::make_unique<RemoteControlServer>();
    // The target is set before listening starts, so that no request can come in without one.
    server_->SetTarget(&target_);
    // Port 0 lets the system pick a free port; clients ask Port() for it.
    QVERIFY(server_->Start(0));
  }
  void cleanup() { server_.reset(); }

  // The rows show two ways for commands to take effect. Commands up to a 255 run as soon as they
  // are complete. What stays without a 255 waits for the quiet time; then it is set if it consists
  // of whole commands and dropped if it does not.
  void Framing_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("atOnce");  // executed before the quiet time has passed
    QTest::addColumn<QStringList>("later");   // executed once it has
    QTest::addColumn<int>("answers");
    const QByteArray full = FullRequest(400);
    const QByteArray next = FullRequest(500);
    const QByteArray uin = Wire({Cmd(cmdUin, 300)});
    const QStringList none;
    // One byte short of a command: dropped without a failure, and the connection stays usable.
    QTest::newRow("27 bytes") << QList<QByteArray>{uin.left(27)} << none << none << 0;
    // One byte too many discards the complete command before it as well, because the length is no
    // multiple of 28.
    QTest::newRow("29 bytes") << QList<QByteArray>{uin + QByteArray(1, '\0')} << none << none << 0;
    QTest::newRow("56 bytes with 255")
        << QList<QByteArray>{Wire({Cmd(cmdUin, 300), Cmd(cmdCalculate)})} << QStringList{"Uin 300", "Calc"} << none
        << 1;
    QTest::newRow("56 bytes without 255: values set after the quiet time")
        << QList<QByteArray>{Wire({Cmd(cmdUin, 300), Cmd(cmdPout, 5)})} << none << QStringList{"Uin 300", "Pout 5"}
        << 0;
    // The cuts at bytes 10 and 100 both fall inside a command; 100 is three commands and 16 bytes.
    QTest::newRow("request in three pieces")
        << QList<QByteArray>{full.left(10), full.mid(10, 90), full.mid(100)} << FullLog(400) << none << 1;
    // The first two pieces hold whole commands and would be valid input on their own. They must
    // still wait for the rest, not be set as soon as they arrive.
    QTest::newRow("pieces that end on a command boundary")
        << QList<QByteArray>{full.left(56), full.mid(56, 56), full.mid(112)} << FullLog(400) << none << 1;
    QTest::newRow("two requests back to back in one write")
        << QList<QByteArray>{full + next} << FullLog(400) + FullLog(500) << none << 2;
    // The 30 bytes are one command and two bytes of the second.
    QTest::newRow("two requests, the second in two pieces")
        << QList<QByteArray>{full + next.left(30), next.mid(30)} << FullLog(400) + FullLog(500) << none << 2;
    // The same 30 bytes without their continuation: Uin 500 is complete in them but is dropped
    // along with the two loose bytes.
    QTest::newRow("a request and part of the next: the part is dropped")
        << QList<QByteArray>{full + next.left(30)} << FullLog(400) << none << 1;
    QTest::newRow("a request and whole commands of the next: those are set later")
        << QList<QByteArray>{full + next.left(56)} << FullLog(400) << QStringList{"Uin 500", "IinMax 20"} << 1;
    // The limit of 64 calculates is counted for each request. A value command after a 255 begins a
    // new request, so 200 calculates in one write are accepted.
    QTest::newRow("200 requests in one write")
        << QList<QByteArray>{Wire({Cmd(cmdUin, 1), Cmd(cmdCalculate)}).repeated(200)}
        << [] {
             QStringList l;
             for (int i = 0; i < 200; ++i) l << "Uin 1" << "Calc";
             return l;
           }()
        << none << 200;
    QTest::newRow("two 255s")
        << QList<QByteArray>{Wire({Cmd(cmdUin, 1), Cmd(cmdCalculate), Cmd(cmdUin, 2), Cmd(cmdCalculate)})}
        << QStringList{"Uin 1", "Calc", "Uin 2", "Calc"} << none << 2;
    // Consecutive 255s belong to one request, and each of them calculates and answers.
    QTest::newRow("a calculate run")
        << QList<QByteArray>{Wire({Cmd(cmdUin, 1), Cmd(cmdCalculate), Cmd(cmdCalculate), Cmd(cmdCalculate)})}
        << QStringList{"Uin 1", "Calc", "Calc", "Calc"} << none << 3;
    QTest::newRow("commands after the 255 wait for the quiet time")
        << QList<QByteArray>{Wire({Cmd(cmdUin, 1), Cmd(cmdCalculate), Cmd(cmdUin, 2)})}
        << QStringList{"Uin 1", "Calc"} << QStringList{"Uin 2"} << 1;
    // 251 bytes are eight complete commands and 27 bytes of the calculate. None of the eight may
    // be set.
    QTest::newRow("a torn request is dropped whole")
        << QList<QByteArray>{full.left(full.size() - 1)} << none << none << 0;
  }

  void Framing() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, atOnce);
    QFETCH(QStringList, later);
    QFETCH(int, answers);
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    for (const QByteArray& p : pieces) {
      client.Send(p);
      // Lets each piece arrive as a read of its own. The pause must stay well below the quiet
      // time, or the first pieces would be handled before the rest is sent.
      Settle(40);
    }
    // Before the quiet time has passed only the complete requests have run.
    QTRY_COMPARE_WITH_TIMEOUT(target_.log, atOnce, RemoteControlServer::kQuietMs * 4 / 5);
    Settle(RemoteControlServer::kQuietMs + 300);
    QCOMPARE(target_.log, atOnce + later);
    const QByteArray expected = Answers(target_.answer, answers);
    QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), expected.size(), 3000);
    // The size was reached above; bytes beyond the expected answers get time to arrive and would
    // break the comparison.
    Settle();
    QCOMPARE(client.received, expected);
    // The connection stays open for the next request.
    client.received.clear();
    target_.log.clear();
    // A single calculate also proves that nothing was left in the server's buffer. Remaining
    // bytes, such as the 27 of the first row, would shift this command and it would not be
    // recognised.
    client.Send(Wire({Cmd(cmdCalculate)}));
    QTRY_COMPARE_WITH_TIMEOUT(client.received, Answers(target_.answer, 1), 3000);
  }

  // Wherever TCP splits a request, it runs once, as soon as its last byte is in.
  void RequestSplitAtEveryByte() {
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    const QByteArray full = FullRequest(400);
    const QByteArray one = Answers(target_.answer, 1);
    // Runs through the 251 possible cuts of the 252 bytes, on one connection, so each round also
    // depends on the one before leaving no rest.
    for (qsizetype at = 1; at < full.size(); ++at) {
      client.Send(full.left(at));
      // Long enough for the first part to be read separately, short enough that the quiet time
      // does not pass and drop it.
      Settle(2);
      QVERIFY2(target_.log.isEmpty(), qPrintable(QStringLiteral("split at %1").arg(at)));
      client.Send(full.mid(at));
      QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), one.size(), 3000);
      QCOMPARE(target_.log, FullLog(400));
      QCOMPARE(client.received, one);
      client.received.clear();
      target_.log.clear();
    }
  }

  void EachConnectionHasItsOwnBuffer() {
    Client a, b;
    QVERIFY(a.Connect(server_->Port()));
    QVERIFY(b.Connect(server_->Port()));
    const QByteArray full = FullRequest(400);
    // One command and 22 bytes. If the connections shared a buffer, b's request would be appended
    // to this fragment and misread.
    a.Send(full.left(50));
    Settle(50);
    // A single record, so that either answer is complete at 159 bytes.
    target_.answer = {Losses(kDevB, 7)};
    b.Send(FullRequest(600));
    QTRY_COMPARE_WITH_TIMEOUT(b.received.size(), qsizetype(kZPLossesSize), 3000);
    QCOMPARE(target_.log, FullLog(600));
    QVERIFY(a.received.isEmpty());
    // The rest has to follow within the quiet time, or the server would have dropped the first 50
    // bytes.
    a.Send(full.mid(50));
    QTRY_COMPARE_WITH_TIMEOUT(a.received.size(), qsizetype(kZPLossesSize), 3000);
    QCOMPARE(target_.log, FullLog(600) + FullLog(400));
  }

  void OversizedBufferClosesTheConnection() {
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    // Waits for the server to accept; otherwise the count of 0 checked below might only mean that
    // it had not accepted yet.
    QTRY_COMPARE_WITH_TIMEOUT(server_->ConnectionCount(), 1, 3000);
    // Whole commands without a 255, more than the limit.
    const qsizetype n = RemoteControlServer::kBufferLimit / qsizetype(kZPCommandSize) + 1;
    client.Send(Wire({Cmd(cmdUin, 1)}).repeated(n));
    QTRY_COMPARE_WITH_TIMEOUT(client.socket->state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(server_->ConnectionCount(), 0);
    // Also outlasts the quiet time, which would otherwise set whole commands that carry no 255.
    // Those of a closed connection must not be set.
    Settle(RemoteControlServer::kQuietMs + 200);
    QVERIFY(target_.log.isEmpty());
    QVERIFY(client.received.isEmpty());
  }

  // All connections together hold at most the total limit: the one whose bytes
  // would pass it is closed, the others go on.
  void TotalBufferLimit() {
    RemoteControlServer::Limits limits;
    // Room for one part of 56,000 bytes but not for two, which make 112,000.
    limits.totalBuffer = 100000;
    server_->SetLimits(limits);
    Client a, b;
    QVERIFY(a.Connect(server_->Port()));
    QVERIFY(b.Connect(server_->Port()));
    const QByteArray part = Wire({Cmd(cmdUin, 1)}).repeated(2000);  // 56,000 bytes, no 255
    a.Send(part);
    // The bytes of a must already be held when b sends, so that b is the one to pass the limit.
    Settle(50);
    b.Send(part);
    QTRY_COMPARE_WITH_TIMEOUT(b.socket->state(), QAbstractSocket::UnconnectedState, 3000);
    QCOMPARE(a.socket->state(), QAbstractSocket::ConnectedState);
    a.Send(Wire({Cmd(cmdCalculate)}));
    QTRY_COMPARE_WITH_TIMEOUT(a.received, Answers(target_.answer, 1), 3000);
    // All 2000 commands of a were carried out, so closing b cost a none of its bytes.
    QCOMPARE(target_.log.count("Uin 1"), 2000);
  }

  // A request holds at most 64 calculate commands, and its answers stay below
  // 1 MiB; more is refused as a whole before anything runs.
  void CalculatesPerRequest_data() {
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("calculates");
    QTest::addColumn<bool>("refused");
    QTest::newRow("64 with 2 devices") << 2 << 64 << false;
    QTest::newRow("65 with 2 devices") << 2 << 65 << true;
    // With the Uin command in front this is 37,449 commands or 1,048,572 bytes, just under 1 MiB.
    QTest::newRow("37,448 in 1 MiB") << 2 << 37448 << true;
    // With no devices the answers are empty and their size sets no limit; the fixed maximum of 64
    // still applies.
    QTest::newRow("64 without devices") << 0 << 64 << false;
    QTest::newRow("65 without devices") << 0 << 65 << true;
    QTest::newRow("1 of 524 KB") << 3298 << 1 << false;
    // One answer of 3298 records has 524,382 bytes. Two make 1,048,764 and pass the 1,048,576 of 1
    // MiB, although two calculates are far below 64.
    QTest::newRow("2 of 524 KB") << 3298 << 2 << true;
  }

  void CalculatesPerRequest() {
    QFETCH(int, devices);
    QFETCH(int, calculates);
    QFETCH(bool, refused);
    target_.answer = ManyDevices(size_t(devices));
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    // The Uin in front shows whether a refusal covers the whole request: when refused, even this
    // valid command must not reach the log.
    client.Send(Wire({Cmd(cmdUin, 300)}) + Wire({Cmd(cmdCalculate)}).repeated(calculates));
    if (refused) {
      ExpectRefused(client);
      QVERIFY(target_.log.isEmpty());
      return;
    }
    const QByteArray expected = Answers(target_.answer, calculates);
    // Waits on the log and not on the socket, because without devices no bytes arrive that could
    // be waited for.
    QTRY_COMPARE_WITH_TIMEOUT(target_.log.count("Calc"), calculates, 5000);
    if (devices > 0) QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), expected.size(), 5000);
    QCOMPARE(client.received, expected);
    QCOMPARE(target_.failures, 0);
  }

  void CalculateLimit_data() {
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("limit");
    QTest::newRow("none") << 0 << 64;
    QTest::newRow("3") << 3 << 64;
    QTest::newRow("102: 64 answers of 16,218 bytes") << 102 << 64;
    QTest::newRow("103: 64 answers would pass 1 MiB") << 103 << 64;
    QTest::newRow("104") << 104 << 63;
    // The first count at which the answer size decides: 64 answers of 16,536 bytes would make
    // 1,058,304, while 63 make 1,041,768 and fit. For 103 devices, 64 answers come to 1,048,128
    // bytes and still fit.
    QTest::newRow("3298") << 3298 << 1;
    QTest::newRow("6594: 1,048,446 bytes") << 6594 << 1;
    // 6595 records have 1,048,605 bytes. A limit of 0 means that not even one calculate is
    // accepted.
    QTest::newRow("6595: one answer passes 1 MiB") << 6595 << 0;
  }

  void CalculateLimit() {
    QFETCH(int, devices);
    QFETCH(int, limit);
    QCOMPARE(MaxCalculatesPerRequest(size_t(devices)), size_t(limit));
    // Checks the limit against the bound itself, independently of the table. The bound is
    // exclusive, and a limit of 0 would tell nothing.
    if (limit > 0) QVERIFY(size_t(limit) * size_t(devices) * kZPLossesSize < kRemoteMaxAnswerBytes);
  }

  // A client that does not read its answers: the server stops taking its
  // requests once the unsent answers pass the bound, and goes on when it reads.
  void UnreadAnswersStopReading() {
    target_.answer = ManyDevices(100);  // 15,900 bytes an answer
    const int requests = 3000;          // 47.7 MB of answers, far beyond the socket buffers
    QTcpSocket client;
    // Once 4096 bytes are waiting, the client socket stops reading from the system. The system's
    // buffers then fill up, and the answers pile up in the server.
    client.setReadBufferSize(4096);
    client.connectToHost(QHostAddress::LocalHost, server_->Port());
    QVERIFY(client.waitForConnected(3000));
    client.write(Wire({Cmd(cmdUin, 1), Cmd(cmdCalculate)}).repeated(requests));
    client.flush();
    Settle(1500);
    const qsizetype ran = target_.log.count("Calc");
    // Both ends matter: some requests must have run, but not all of them, or the server would have
    // gone on without regard to the unread answers.
    QVERIFY2(ran > 0 && ran < requests, qPrintable(QString::number(ran)));
    Settle(300);
    // An unchanged count after another pause tells a server that has stopped from one that is
    // merely slow.
    QCOMPARE(target_.log.count("Calc"), ran);
    // Reading lets the rest run.
    client.setReadBufferSize(0);
    qsizetype received = 0;
    const qsizetype total = qsizetype(requests) * 100 * qsizetype(kZPLossesSize);
    QElapsedTimer t;
    t.start();
    // The loop has to read continuously to keep the server going, so it carries its own deadline
    // of 30 seconds.
    while (received < total && t.elapsed() < 30000) {
      Pump(5);
      received += client.readAll().size();
    }
    QCOMPARE(received, total);
    QCOMPARE(target_.log.count("Calc"), requests);
  }

  // At most 64 connections: further ones are closed at once; idle ones close
  // after the idle time; then new ones are served.
  void HundredIdleConnections() {
    RemoteControlServer::Limits limits;
    // Shortens only the idle time; the other limits keep their defaults, among them the 64
    // connections tested here.
    limits.idleMs = 1500;
    server_->SetLimits(limits);
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < 100; ++i) {
      sockets.push_back(std::make_unique<QTcpSocket>());
      sockets.back()->connectToHost(QHostAddress::LocalHost, server_->Port());
      // The first 64 are connected one after another, so that these are the ones the server keeps.
      // The later ones are not waited for, since they may be closed again at once.
      if (i < 64) QTRY_COMPARE_WITH_TIMEOUT(sockets.back()->state(), QAbstractSocket::ConnectedState, 3000);
    }
    const auto closed = [&] {
      return std::count_if(sockets.begin(), sockets.end(), [](const std::unique_ptr<QTcpSocket>& s) {
        return s->state() == QAbstractSocket::UnconnectedState;
      });
    };
    // 100 attempts less the 64 that may stay.
    QTRY_COMPARE_WITH_TIMEOUT(closed(), 36, 3000);
    QCOMPARE(server_->ConnectionCount(), 64);
    for (int i = 0; i < 64; ++i) QCOMPARE(sockets[size_t(i)]->state(), QAbstractSocket::ConnectedState);
    // A connection that sends something stays; the idle ones go.
    Settle(1000);
    sockets[0]->write(Wire({Cmd(cmdUin, 1)}));
    sockets[0]->flush();
    QTRY_COMPARE_WITH_TIMEOUT(closed(), 99, 3000);
    QCOMPARE(sockets[0]->state(), QAbstractSocket::ConnectedState);
    // Activity only postpones the end: after another idle time without data socket 0 is closed
    // too.
    QTRY_COMPARE_WITH_TIMEOUT(closed(), 100, 3000);
    QCOMPARE(server_->ConnectionCount(), 0);
    Client client;
    // Closed connections must have given their places back, or this client would be turned away.
    QVERIFY(client.Connect(server_->Port()));
    client.Send(FullRequest(400));
    QTRY_COMPARE_WITH_TIMEOUT(client.received, Answers(target_.answer, 1), 3000);
  }

  // A client that closes its sending side after the request gets all of its
  // answers, then the server closes too.
  void HalfClose_data() {
    QTest::addColumn<int>("devices");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("answers");
    QTest::newRow("one request") << 2 << FullRequest(400) << FullLog(400) << 1;
    // 6000 records make 954,000 bytes, so only one such answer fits under the limit of a request.
    // The Uin between the calculates splits them into two requests, which together answer with
    // 1,908,000 bytes.
    QTest::newRow("answers of 2 MB") << 6000 << Wire({Cmd(cmdCalculate), Cmd(cmdUin, 1), Cmd(cmdCalculate)})
                                     << QStringList{"Calc", "Uin 1", "Calc"} << 2;
    // The trailing command has no 255 and would normally wait for the quiet time. The end of the
    // client's data takes the place of that wait.
    QTest::newRow("whole commands after the request run at once")
        << 2 << FullRequest(400) + Wire({Cmd(cmdUin, 7)}) << FullLog(400) + QStringList{"Uin 7"} << 1;
  }

  void HalfClose() {
    QFETCH(int, devices);
    QFETCH(QByteArray, request);
    QFETCH(QStringList, log);
    QFETCH(int, answers);
    target_.answer = ManyDevices(size_t(devices));
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    client.Send(request);
    // Called on the descriptor because only the sending direction may close; the client still has
    // to receive its answers. Send has flushed the request before.
    QCOMPARE(::shutdown(int(client.socket->socketDescriptor()), SHUT_WR), 0);
    QTRY_COMPARE_WITH_TIMEOUT(client.socket->state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(target_.log, log);
    // Compared after the close, so this covers the whole stream: the server may not close before
    // its last answer byte is sent.
    QCOMPARE(client.received, Answers(target_.answer, answers));
    QTRY_COMPARE_WITH_TIMEOUT(server_->ConnectionCount(), 0, 1000);
  }

  void RequestsWaitWhileTheTargetIsBusy() {
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    target_.busy = true;
    const QByteArray full = FullRequest(400);
    // An incomplete request followed by more than the quiet time. An idle server would drop it;
    // while the target is busy it must be kept until the rest arrives.
    client.Send(full.left(100));
    Settle(RemoteControlServer::kQuietMs + 200);
    client.Send(full.mid(100));
    Settle(RemoteControlServer::kQuietMs + 200);
    QVERIFY(target_.log.isEmpty());
    // Nothing tells the server about this change. It has to find out by itself that the target is
    // free again.
    target_.busy = false;
    QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), 2 * qsizetype(kZPLossesSize), 3000);
    QCOMPARE(target_.log, FullLog(400));
  }

  // A client that went while the program was busy: its request is dropped;
  // one that stayed is answered.
  void ClientGoneWhileBusy_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("closes") << "close";
    QTest::newRow("closes its sending side") << "shutdown";
    QTest::newRow("resets") << "reset";
  }

  void ClientGoneWhileBusy() {
    QFETCH(QString, how);
    Client gone, stays;
    QVERIFY(gone.Connect(server_->Port()));
    QVERIFY(stays.Connect(server_->Port()));
    target_.busy = true;
    gone.Send(FullRequest(400));
    // Differs from the request of the other client, so the log shows whose commands were carried
    // out.
    stays.Send(Wire({Cmd(cmdUin, 600), Cmd(cmdCalculate)}));
    Settle(200);
    // Read before abort(), after which the socket no longer has a descriptor.
    const int fd = int(gone.socket->socketDescriptor());
    // Unlike in HalfClose, the sending side closes here while the request is still waiting, and
    // then the request is dropped, not answered.
    if (how == "shutdown") {
      ::shutdown(fd, SHUT_WR);
    } else {
      if (how == "reset") {
        // Lingering switched on with a time of zero makes the following close send a reset in
        // place of an orderly end. It must be set before abort().
        const linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      }
      gone.socket->abort();
    }
    // The server has to notice the departure while the target is still busy; only then is the
    // request still unexecuted.
    Settle(200);
    target_.busy = false;
    QTRY_COMPARE_WITH_TIMEOUT(stays.received, Answers(target_.answer, 1), 3000);
    Settle(RemoteControlServer::kQuietMs + 200);
    QCOMPARE(target_.log, (QStringList{"Uin 600", "Calc"}));
    QVERIFY(gone.received.isEmpty());
    QCOMPARE(server_->ConnectionCount(), 1);
  }

  void FailedRequestIsReportedAndGetsNoAnswer() {
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    Engine().ReportingDisabled = true;  // the report is added all the same
    target_.failCalculation = true;
    // Two requests in one write. The first one fails at its calculate, so the second must not
    // begin.
    client.Send(Wire({Cmd(cmdUin, 300), Cmd(cmdCalculate), Cmd(cmdUin, 400), Cmd(cmdCalculate)}));
    ExpectRefused(client);
    // The handling ends at the error: the commands after it are not executed.
    QCOMPARE(target_.log, (QStringList{"Uin 300", "Calc"}));
    const TReport& r = Engine().Reports.front();
    // The report belongs to no point of a calculation, so its time is 0 and the calculation
    // columns read "n/a".
    QCOMPARE(r.t, 0.0);
    QCOMPARE(r.Device, std::string("TCP-Server"));
    for (const std::string* s : {&r.LossFraction, &r.CircuitDataDescription, &r.cosphi, &r.Uin, &r.Pac})
      QCOMPARE(*s, std::string("n/a"));
    QCOMPARE(r.MessageType, uint8_t(2));
    Engine().ReportingDisabled = false;
    // A new connection is served.
    target_.failCalculation = false;
    Client next;
    QVERIFY(next.Connect(server_->Port()));
    next.Send(Wire({Cmd(cmdCalculate)}));
    QTRY_COMPARE_WITH_TIMEOUT(next.received, Answers(target_.answer, 1), 3000);
  }

  // A value outside its edit's range fails the whole request before anything
  // is written: a report, no answer, the connection closed.
  void OutOfRangeValues_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("value");
    QTest::newRow("heatsink 0") << 5 << 0.0;
    // The range is checked on the value rounded half to even: 0.5 becomes 0 and falls below 1.
    QTest::newRow("heatsink 0.5 rounds to 0") << 5 << 0.5;
    QTest::newRow("heatsink 1000.5 rounds to 1000") << 5 << 1000.5;  // halves to even: 1000 fits
    // Rounds to 1001, just above the limit, whereas 1000.5 rounds to the even 1000 and fits.
    QTest::newRow("heatsink 1000.6") << 5 << 1000.6;
    QTest::newRow("Uin 0") << 1 << 0.0;
    QTest::newRow("cosphi 1.01") << 6 << 1.01;
    QTest::newRow("grid frequency 1e7") << 7 << 1e7;
    QTest::newRow("junction 300.6") << 8 << 300.6;
    QTest::newRow("Uin not a number") << 1 << std::numeric_limits<double>::quiet_NaN();
  }

  void OutOfRangeValues() {
    QFETCH(int, code);
    QFETCH(double, value);
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    // The valid Uin comes first, so an empty log proves that the check of all values precedes the
    // first write.
    client.Send(Wire({Cmd(cmdUin, 300), Cmd(code, value, kDevA), Cmd(cmdCalculate)}));
    // The one row that is accepted. The target receives 1000.5 as sent, so the rounding serves
    // only the check.
    if (code == 5 && value == 1000.5) {
      QTRY_COMPARE_WITH_TIMEOUT(client.received, Answers(target_.answer, 1), 3000);
      QCOMPARE(target_.log, (QStringList{"Uin 300", "Heatsink 1000.5", "Calc"}));
      return;
    }
    ExpectRefused(client);
    QVERIFY(target_.log.isEmpty());
  }

  void StopClosesConnections() {
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    QTRY_COMPARE_WITH_TIMEOUT(server_->ConnectionCount(), 1, 3000);
    // One whole command and 12 bytes, so the connection has data pending when the server stops.
    client.Send(FullRequest(400).left(40));
    Settle();
    server_->Stop();
    QVERIFY(!server_->IsListening());
    QTRY_COMPARE_WITH_TIMEOUT(client.socket->state(), QAbstractSocket::UnconnectedState, 3000);
    // The quiet time of the stopped connection must not come due later and still act on the
    // target.
    Settle(RemoteControlServer::kQuietMs + 200);
    QVERIFY(target_.log.isEmpty());
  }

  void PeerCheck_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
    QTest::newRow("127.8.9.10") << "127.8.9.10" << true;
    QTest::newRow("::1") << "::1" << true;
    QTest::newRow("mapped 127.0.0.1") << "::ffff:127.0.0.1" << true;
    QTest::newRow("192.0.2.7") << "192.0.2.7" << false;
    QTest::newRow("10.0.0.1") << "10.0.0.1" << false;
    QTest::newRow("0.0.0.0") << "0.0.0.0" << false;
    QTest::newRow("128.0.0.1") << "128.0.0.1" << false;
    QTest::newRow("126.255.255.255") << "126.255.255.255" << false;
    QTest::newRow("mapped 10.0.0.1") << "::ffff:10.0.0.1" << false;
    QTest::newRow("::") << "::" << false;
    QTest::newRow("fe80::1") << "fe80::1" << false;
    QTest::newRow("2001:db8::1") << "2001:db8::1" << false;
    // An empty string gives a null QHostAddress, which must be refused.
    QTest::newRow("no address") << "" << false;
  }

  void PeerCheck() {
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    QCOMPARE(IsAcceptedPeer(QHostAddress(address)), accepted);
  }

  // A connection from a local address that is not a loopback one reaches
  // 127.0.0.1 on Linux and must be refused. ZEPHALON_TEST_PEER names the
  // address (the network-namespace run sets one up); otherwise any such
  // address of this machine is taken.
  void NonLoopbackPeerIsRefused() {
    QHostAddress source(qEnvironmentVariable("ZEPHALON_TEST_PEER"));
    if (source.isNull()) {
      for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
          source = a;
          break;
        }
    }
    if (source.isNull()) QSKIP("this machine has no IPv4 address besides the loopback one");
    QTcpSocket s;
    // Binding before connecting fixes the source address, which is the peer address the server
    // sees; port 0 leaves the port to the system.
    QVERIFY(s.bind(source, 0));
    QByteArray received;
    connect(&s, &QTcpSocket::readyRead, [&] { received += s.readAll(); });
    s.connectToHost(QHostAddress::LocalHost, server_->Port());
    if (!s.waitForConnected(3000)) QSKIP("this machine does not route a local address to 127.0.0.1");
    // Makes sure that the connection really comes from that address; from the loopback address the
    // rest would test nothing.
    QCOMPARE(s.localAddress(), source);
    s.write(FullRequest(400));
    // The connection itself succeeds, because the system accepts it. The refusal shows as a close
    // by the server, with no command run and no bytes sent.
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QAbstractSocket::UnconnectedState, 3000);
    QCOMPARE(server_->ConnectionCount(), 0);
    QVERIFY(target_.log.isEmpty());
    QVERIFY(received.isEmpty());
  }

  // The value each command writes, or the request refused (nullopt).
  void CommandValues_data() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QStringList>("log");  // empty: refused
    const QString tj = "Tj 3F2504E0-4F89-41D3-9A0C-0305E82C3301 ";
    QTest::newRow("Uin") << 1 << 400.0 << QStringList{"Uin 400"};
    QTest::newRow("Uin 0.001") << 1 << 0.001 << QStringList{"Uin 0.001"};
    QTest::newRow("Uin 0") << 1 << 0.0 << QStringList{};
    QTest::newRow("Uin not a number") << 1 << nan << QStringList{};
    QTest::newRow("Pout infinite") << 4 << inf << QStringList{};
    QTest::newRow("Pout -1") << 4 << -1.0 << QStringList{};
    QTest::newRow("IinMax -inf") << 2 << -inf << QStringList{};
    QTest::newRow("cosphi -0.95 is capacitive") << 6 << -0.95 << QStringList{"Cosphi 0.95 kapazitiv"};
    QTest::newRow("cosphi 0") << 6 << 0.0 << QStringList{"Cosphi 0"};
    QTest::newRow("cosphi -1") << 6 << -1.0 << QStringList{"Cosphi 1 kapazitiv"};
    QTest::newRow("cosphi 1.5") << 6 << 1.5 << QStringList{};
    QTest::newRow("cosphi -1.01") << 6 << -1.01 << QStringList{};
    // A finite frequency below the lower limit is raised to it and not refused. This differs from
    // the other commands, and above the upper limit a frequency is refused as well.
    QTest::newRow("grid frequency 1.5 becomes 2") << 7 << 1.5 << QStringList{"Frequency 2"};
    QTest::newRow("grid frequency -50 becomes 2") << 7 << -50.0 << QStringList{"Frequency 2"};
    QTest::newRow("grid frequency 50.123456789 unrounded") << 7 << 50.123456789 << QStringList{"Frequency 50.1235"};
    QTest::newRow("grid frequency 1e6") << 7 << 1e6 << QStringList{"Frequency 1e+06"};
    QTest::newRow("grid frequency 1.1e6") << 7 << 1.1e6 << QStringList{};
    // The check for a finite number comes before the raising, so -inf is refused although -50
    // becomes 2.
    QTest::newRow("grid frequency -inf") << 7 << -inf << QStringList{};
    QTest::newRow("heatsink 1") << 5 << 1.0 << QStringList{"Heatsink 1"};
    QTest::newRow("heatsink 0.5 rounds to 0") << 5 << 0.5 << QStringList{};
    QTest::newRow("heatsink 1.5 rounds to 2") << 5 << 1.5 << QStringList{"Heatsink 1.5"};
    QTest::newRow("heatsink -40") << 5 << -40.0 << QStringList{};
    QTest::newRow("heatsink 1000.5 rounds to 1000") << 5 << 1000.5 << QStringList{"Heatsink 1000.5"};
    QTest::newRow("heatsink 1001") << 5 << 1001.0 << QStringList{};
    QTest::newRow("junction -3") << 8 << -3.0 << QStringList{tj + "-3"};
    QTest::newRow("junction -273") << 8 << -273.0 << QStringList{tj + "-273"};
    // Halves go to the even neighbour, which is -274 here and lies below -273; 300.5 goes to 300
    // and stays in range.
    QTest::newRow("junction -273.5 rounds to -274") << 8 << -273.5 << QStringList{};
    QTest::newRow("junction 300") << 8 << 300.0 << QStringList{tj + "300"};
    QTest::newRow("junction 300.5 rounds to 300") << 8 << 300.5 << QStringList{tj + "300.5"};
    QTest::newRow("junction 301") << 8 << 301.0 << QStringList{};
    QTest::newRow("junction not a number") << 8 << nan << QStringList{};
    // An unknown code is passed over without a look at its value, so even a value that is not a
    // number causes no failure.
    QTest::newRow("unknown code 9") << 9 << nan << QStringList{"skipped"};
    QTest::newRow("unknown code 0") << 0 << 1.0 << QStringList{"skipped"};
    QTest::newRow("unknown code -255") << -255 << 1.0 << QStringList{"skipped"};
    // The calculate command ignores its value.
    QTest::newRow("255 with a value that is not a number") << 255 << nan << QStringList{"Calc"};
  }

  void CommandValues() {
    QFETCH(int, code);
    QFETCH(double, value);
    QFETCH(QStringList, log);
    int answers = 0;
    const TZPCommand c = Cmd(code, value, kDevA);
    const auto run = [&] {
      // Calls the command execution directly with a single command, without the server and its
      // framing.
      ExecuteZPCommands(std::span(&c, 1), target_, [&](const std::vector<TZPLosses>&) { ++answers; });
    };
    // An empty list in the table means refused. Commands that are ignored need the placeholder
    // "skipped", because they leave an empty log too but must not throw.
    if (log.isEmpty()) {
      QVERIFY_THROWS_EXCEPTION(RemoteRequestError, run());
      QVERIFY(target_.log.isEmpty());
      return;
    }
    run();
    // Turns the placeholder back into the empty log it stands for.
    QCOMPARE(target_.log, log == QStringList{"skipped"} ? QStringList{} : log);
    QCOMPARE(answers, code == 255 ? 1 : 0);
  }

  void AnswerCarriesLossesTimesMultiplier() {
    TDeviceList devices(3);
    const char* names[] = {"IGBT mit einem Namen, der länger als 32 Zeichen ist", "Diode", "Shunt"};
    // The 4 shows a real multiplication, for example (1.5 + 1) * 4 = 10 for the conduction losses
    // of the second device. The 0 shows that the factor is applied even when it wipes out the
    // losses.
    const uint16_t multipliers[] = {1, 4, 0};
    const uint8_t types[] = {1, 3, 64};
    for (size_t i = 0; i < 3; ++i) {
      TDevice& d = devices[i];
      d.ID = Guid::New();
      d.DeviceType = types[i];
      d.Name = names[i];
      d.Manufacturer = "Hersteller " + std::to_string(i);
      d.Identifier = "T" + std::to_string(i);
      d.lossmultiplicator = multipliers[i];
      d.ConductionLossValue = 1.5 + double(i);
      d.SwitchOnLossValue = 2.25;
      d.SwitchOffLossValue = 0.125;
      d.SwitchRecLossValue = 3;
      d.CalculatedJunctionTemperature = 90.5 + double(i);
    }
    const std::vector<TZPLosses> a = BuildZPAnswer(devices);
    QCOMPARE(a.size(), size_t(3));
    for (size_t i = 0; i < 3; ++i) {
      const double m = multipliers[i];
      QCOMPARE(a[i].DeviceID, devices[i].ID);
      QCOMPARE(a[i].DeviceType, int32_t(types[i]));
      // The full name is expected here, although it is longer than 32 characters: building the
      // answer does not shorten it.
      QCOMPARE(a[i].DeviceName, devices[i].Name);
      QCOMPARE(a[i].DeviceManufacturer, devices[i].Manufacturer);
      QCOMPARE(a[i].DeviceIdentifier, devices[i].Identifier);
      QCOMPARE(a[i].ConductionLosses, (1.5 + double(i)) * m);
      QCOMPARE(a[i].SwitchOnLosses, 2.25 * m);
      QCOMPARE(a[i].SwitchOffLosses, 0.125 * m);
      QCOMPARE(a[i].SwitchRecLosses, 3 * m);
      QCOMPARE(a[i].JunctionTemperature, 90.5 + double(i));  // no multiplier
    }
    // 3 records of 159 bytes. The long name does not make its record any larger.
    QCOMPARE(EncodeZPLossesList(a).size(), size_t(477));
    // A single value that is not a number, in one device of three, makes the whole answer fail; no
    // partial list is returned.
    devices[1].CalculatedJunctionTemperature = std::numeric_limits<double>::quiet_NaN();
    QVERIFY_THROWS_EXCEPTION(CalcError, BuildZPAnswer(devices));
  }
};

QTEST_MAIN(RemoteServerTest)
#include "tst_remote_server.moc"
