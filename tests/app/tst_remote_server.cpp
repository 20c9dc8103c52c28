// The remote-control server on its own: framing of requests on each
// connection, the peer check, waiting while busy, the error report, and the
// value rules of the commands, against a stand-in for the main window.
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

const Guid kDevA = *Guid::Parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const Guid kDevB = *Guid::Parse("7A1C9E52-0B3D-4C8E-9F21-6D5E4B3A2C10");

// Records every call as a line of text.
class FakeTarget : public IRemoteTarget {
 public:
  bool busy = false;
  bool failCalculation = false;
  int failures = 0;
  QStringList log;
  std::vector<TZPLosses> answer;

  bool Busy() const override { return busy; }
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

QByteArray Wire(std::initializer_list<TZPCommand> commands) {
  const std::vector<TZPCommand> v(commands);
  const std::vector<uint8_t> b = EncodeZPCommands(v);
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// A request as the client library sends it.
QByteArray FullRequest(double uin) {
  return Wire({Cmd(cmdUin, uin), Cmd(cmdIinMax, 20), Cmd(cmdUoutrms, 230), Cmd(cmdPout, 10),
               Cmd(cmdHeatsinkTemp, 80), Cmd(cmdCosphi, 1), Cmd(cmdGridFrequency, 50),
               Cmd(cmdJunctionTemperature, 125, kDevA), Cmd(cmdCalculate)});
}

QStringList FullLog(double uin) {
  return {QStringLiteral("Uin %1").arg(uin), "IinMax 20", "Uoutrms 230", "Pout 10", "Heatsink 80", "Cosphi 1",
          "Frequency 50", "Tj 3F2504E0-4F89-41D3-9A0C-0305E82C3301 125", "Calc"};
}

TZPLosses Losses(const Guid& id, double base) {
  TZPLosses r;
  r.DeviceID = id;
  r.DeviceType = 1;
  r.DeviceName = "Gerät";
  r.ConductionLosses = base + 1;
  r.SwitchOnLosses = base + 2;
  r.SwitchOffLosses = base + 3;
  r.SwitchRecLosses = base + 4;
  r.JunctionTemperature = base + 5;
  return r;
}

struct Client {
  std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
  QByteArray received;

  bool Connect(quint16 port) {
    QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket->waitForConnected(3000);
  }
  void Send(const QByteArray& bytes) {
    socket->write(bytes);
    socket->flush();
  }
};

}  // namespace

class RemoteServerTest : public QObject {
  Q_OBJECT

  FakeTarget target_;
  std::unique_ptr<RemoteControlServer> server_;

  // Lets the server see what was sent (and longer than the quiet time when asked).
  static void Settle(int ms = 100) { Pump(ms); }

 private slots:
  void init() {
    Engine().Reset();
    target_ = FakeTarget{};
    target_.answer = {Losses(kDevA, 10), Losses(kDevB, 20)};
    server_ = std::make_unique<RemoteControlServer>();
    server_->SetTarget(&target_);
    QVERIFY(server_->Start(0));
  }
  void cleanup() { server_.reset(); }

  void Framing_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("atOnce");  // executed before the quiet time has passed
    const QByteArray full = FullRequest(400);
    const QByteArray uin = Wire({Cmd(cmdUin, 300)});
    QTest::newRow("27 bytes") << QList<QByteArray>{uin.left(27)} << QStringList{} << 0 << false;
    QTest::newRow("29 bytes") << QList<QByteArray>{uin + QByteArray(1, '\0')} << QStringList{} << 0 << false;
    QTest::newRow("56 bytes with 255")
        << QList<QByteArray>{Wire({Cmd(cmdUin, 300), Cmd(cmdCalculate)})} << QStringList{"Uin 300", "Calc"} << 1
        << true;
    QTest::newRow("56 bytes without 255: values set after the quiet time")
        << QList<QByteArray>{Wire({Cmd(cmdUin, 300), Cmd(cmdPout, 5)})} << QStringList{"Uin 300", "Pout 5"} << 0
        << false;
    QTest::newRow("request in three pieces")
        << QList<QByteArray>{full.left(10), full.mid(10, 90), full.mid(100)} << FullLog(400) << 1 << true;
    QTest::newRow("pieces that end on a command boundary")
        << QList<QByteArray>{full.left(56), full.mid(56, 56), full.mid(112)} << FullLog(400) << 1 << true;
    QTest::newRow("two requests back to back")
        << QList<QByteArray>{full + FullRequest(500)} << FullLog(400) + FullLog(500) << 2 << true;
    QTest::newRow("two requests, the second in two pieces")
        << QList<QByteArray>{full + FullRequest(500).left(30), FullRequest(500).mid(30)}
        << FullLog(400) + FullLog(500) << 2 << true;
    QTest::newRow("two 255s")
        << QList<QByteArray>{Wire({Cmd(cmdUin, 1), Cmd(cmdCalculate), Cmd(cmdUin, 2), Cmd(cmdCalculate)})}
        << QStringList{"Uin 1", "Calc", "Uin 2", "Calc"} << 2 << true;
    QTest::newRow("commands after the 255 wait for the quiet time")
        << QList<QByteArray>{Wire({Cmd(cmdUin, 1), Cmd(cmdCalculate), Cmd(cmdUin, 2)})}
        << QStringList{"Uin 1", "Calc", "Uin 2"} << 1 << false;
    QTest::newRow("a torn request is dropped whole")
        << QList<QByteArray>{full.left(full.size() - 1)} << QStringList{} << 0 << false;
  }

  void Framing() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, log);
    QFETCH(int, answers);
    QFETCH(bool, atOnce);
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    for (const QByteArray& p : pieces) {
      client.Send(p);
      Settle(40);
    }
    if (atOnce) {
      QTRY_COMPARE_WITH_TIMEOUT(target_.log, log, 3000);
    } else {
      // Nothing happens while the quiet time runs.
      QVERIFY(target_.log.isEmpty());
      Settle(RemoteControlServer::kQuietMs + 300);
      QCOMPARE(target_.log, log);
    }
    const QByteArray one = QByteArray(
        reinterpret_cast<const char*>(EncodeZPLossesList(target_.answer).data()), 2 * qsizetype(kZPLossesSize));
    QByteArray expected;
    for (int i = 0; i < answers; ++i) expected += one;
    QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), expected.size(), 3000);
    Settle();
    QCOMPARE(client.received, expected);
    // The connection stays open for the next request.
    client.received.clear();
    target_.log.clear();
    client.Send(Wire({Cmd(cmdCalculate)}));
    QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), one.size(), 3000);
  }

  void EachConnectionHasItsOwnBuffer() {
    Client a, b;
    QVERIFY(a.Connect(server_->Port()));
    QVERIFY(b.Connect(server_->Port()));
    const QByteArray full = FullRequest(400);
    a.Send(full.left(50));
    Settle(50);
    target_.answer = {Losses(kDevB, 7)};
    b.Send(FullRequest(600));
    QTRY_COMPARE_WITH_TIMEOUT(b.received.size(), qsizetype(kZPLossesSize), 3000);
    QCOMPARE(target_.log, FullLog(600));
    QVERIFY(a.received.isEmpty());
    a.Send(full.mid(50));
    QTRY_COMPARE_WITH_TIMEOUT(a.received.size(), qsizetype(kZPLossesSize), 3000);
    QCOMPARE(target_.log, FullLog(600) + FullLog(400));
  }

  void OversizedBufferClosesTheConnection() {
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    QTRY_COMPARE_WITH_TIMEOUT(server_->ConnectionCount(), 1, 3000);
    // Whole commands without a 255, more than the limit.
    const qsizetype n = RemoteControlServer::kBufferLimit / qsizetype(kZPCommandSize) + 1;
    client.Send(Wire({Cmd(cmdUin, 1)}).repeated(n));
    QTRY_COMPARE_WITH_TIMEOUT(client.socket->state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(server_->ConnectionCount(), 0);
    Settle(RemoteControlServer::kQuietMs + 200);
    QVERIFY(target_.log.isEmpty());
    QVERIFY(client.received.isEmpty());
  }

  void RequestsWaitWhileTheTargetIsBusy() {
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    target_.busy = true;
    const QByteArray full = FullRequest(400);
    client.Send(full.left(100));
    Settle(RemoteControlServer::kQuietMs + 200);
    client.Send(full.mid(100));
    Settle(RemoteControlServer::kQuietMs + 200);
    QVERIFY(target_.log.isEmpty());
    target_.busy = false;
    QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), 2 * qsizetype(kZPLossesSize), 3000);
    QCOMPARE(target_.log, FullLog(400));
  }

  void FailedRequestIsReportedAndGetsNoAnswer() {
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    Engine().ReportingDisabled = true;  // the report is added all the same
    target_.failCalculation = true;
    client.Send(Wire({Cmd(cmdUin, 300), Cmd(cmdCalculate), Cmd(cmdUin, 400)}));
    QTRY_COMPARE_WITH_TIMEOUT(target_.failures, 1, 3000);
    // The handling ends at the error: the command after it is not executed.
    Settle(RemoteControlServer::kQuietMs + 200);
    QCOMPARE(target_.log, (QStringList{"Uin 300", "Calc"}));
    QVERIFY(client.received.isEmpty());
    QCOMPARE(Engine().Reports.size(), size_t(1));
    const TReport& r = Engine().Reports.front();
    QCOMPARE(r.t, 0.0);
    QCOMPARE(r.Device, std::string("TCP-Server"));
    for (const std::string* s : {&r.LossFraction, &r.CircuitDataDescription, &r.cosphi, &r.Uin, &r.Pac})
      QCOMPARE(*s, std::string("n/a"));
    QCOMPARE(r.Messagetext, std::string("Fehler bei TCP-Verarbeitung"));
    QCOMPARE(r.MessageType, uint8_t(2));
    // The connection still serves the next request.
    target_.failCalculation = false;
    client.Send(Wire({Cmd(cmdCalculate)}));
    QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), 2 * qsizetype(kZPLossesSize), 3000);
    Engine().ReportingDisabled = false;
  }

  void StopClosesConnections() {
    Client client;
    QVERIFY(client.Connect(server_->Port()));
    QTRY_COMPARE_WITH_TIMEOUT(server_->ConnectionCount(), 1, 3000);
    client.Send(FullRequest(400).left(40));
    Settle();
    server_->Stop();
    QVERIFY(!server_->IsListening());
    QTRY_COMPARE_WITH_TIMEOUT(client.socket->state(), QAbstractSocket::UnconnectedState, 3000);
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
    QVERIFY(s.bind(source, 0));
    QByteArray received;
    connect(&s, &QTcpSocket::readyRead, [&] { received += s.readAll(); });
    s.connectToHost(QHostAddress::LocalHost, server_->Port());
    if (!s.waitForConnected(3000)) QSKIP("this machine does not route a local address to 127.0.0.1");
    QCOMPARE(s.localAddress(), source);
    s.write(FullRequest(400));
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QAbstractSocket::UnconnectedState, 3000);
    QCOMPARE(server_->ConnectionCount(), 0);
    QVERIFY(target_.log.isEmpty());
    QVERIFY(received.isEmpty());
  }

  void CommandValues_data() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("Uin") << 1 << 400.0 << QStringList{"Uin 400"};
    QTest::newRow("Uin not a number") << 1 << nan << QStringList{};
    QTest::newRow("Pout infinite") << 4 << inf << QStringList{};
    QTest::newRow("IinMax -inf") << 2 << -inf << QStringList{};
    QTest::newRow("cosphi -0.95 is capacitive") << 6 << -0.95 << QStringList{"Cosphi 0.95 kapazitiv"};
    QTest::newRow("cosphi 0") << 6 << 0.0 << QStringList{"Cosphi 0"};
    QTest::newRow("cosphi -1") << 6 << -1.0 << QStringList{"Cosphi 1 kapazitiv"};
    QTest::newRow("cosphi 1.5") << 6 << 1.5 << QStringList{};
    QTest::newRow("cosphi -1.01") << 6 << -1.01 << QStringList{};
    QTest::newRow("grid frequency 1.5 becomes 2") << 7 << 1.5 << QStringList{"Frequency 2"};
    QTest::newRow("grid frequency -50 becomes 2") << 7 << -50.0 << QStringList{"Frequency 2"};
    QTest::newRow("grid frequency 60") << 7 << 60.0 << QStringList{"Frequency 60"};
    QTest::newRow("heatsink -40") << 5 << -40.0 << QStringList{"Heatsink -40"};
    QTest::newRow("heatsink 1000.5") << 5 << 1000.5 << QStringList{};
    QTest::newRow("junction -3") << 8 << -3.0 << QStringList{"Tj 3F2504E0-4F89-41D3-9A0C-0305E82C3301 -3"};
    QTest::newRow("junction -1") << 8 << -1.0 << QStringList{"Tj 3F2504E0-4F89-41D3-9A0C-0305E82C3301 -1"};
    QTest::newRow("junction -273") << 8 << -273.0
                                   << QStringList{"Tj 3F2504E0-4F89-41D3-9A0C-0305E82C3301 -273"};
    QTest::newRow("junction -273.5") << 8 << -273.5 << QStringList{};
    QTest::newRow("junction 1000") << 8 << 1000.0 << QStringList{"Tj 3F2504E0-4F89-41D3-9A0C-0305E82C3301 1000"};
    QTest::newRow("junction 1e9") << 8 << 1e9 << QStringList{};
    QTest::newRow("junction not a number") << 8 << nan << QStringList{};
    QTest::newRow("unknown code 9") << 9 << 1.0 << QStringList{};
    QTest::newRow("unknown code 0") << 0 << 1.0 << QStringList{};
    QTest::newRow("unknown code -255") << -255 << 1.0 << QStringList{};
    QTest::newRow("255 with a value that is not a number") << 255 << nan << QStringList{"Calc"};
  }

  void CommandValues() {
    QFETCH(int, code);
    QFETCH(double, value);
    QFETCH(QStringList, log);
    int answers = 0;
    const TZPCommand c = Cmd(code, value, kDevA);
    ExecuteZPCommands(std::span(&c, 1), target_, [&](const std::vector<TZPLosses>&) { ++answers; });
    QCOMPARE(target_.log, log);
    QCOMPARE(answers, code == 255 ? 1 : 0);
  }

  void AnswerCarriesLossesTimesMultiplier() {
    TDeviceList devices(3);
    const char* names[] = {"IGBT mit einem Namen, der länger als 32 Zeichen ist", "Diode", "Shunt"};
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
      QCOMPARE(a[i].DeviceName, devices[i].Name);
      QCOMPARE(a[i].DeviceManufacturer, devices[i].Manufacturer);
      QCOMPARE(a[i].DeviceIdentifier, devices[i].Identifier);
      QCOMPARE(a[i].ConductionLosses, (1.5 + double(i)) * m);
      QCOMPARE(a[i].SwitchOnLosses, 2.25 * m);
      QCOMPARE(a[i].SwitchOffLosses, 0.125 * m);
      QCOMPARE(a[i].SwitchRecLosses, 3 * m);
      QCOMPARE(a[i].JunctionTemperature, 90.5 + double(i));  // no multiplier
    }
    QCOMPARE(EncodeZPLossesList(a).size(), size_t(477));
    devices[1].CalculatedJunctionTemperature = std::numeric_limits<double>::quiet_NaN();
    QVERIFY_THROWS_EXCEPTION(CalcError, BuildZPAnswer(devices));
  }
};

QTEST_MAIN(RemoteServerTest)
#include "tst_remote_server.moc"
