// Remote-control requests in the main window: every command acts through the
// preset panel's edits, the global settings edits and the selected preset,
// the answer holds one record per device, requests wait while the program is
// busy, and a failed request is reported.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "app/remote_server.h"
#include "app/stringgrid.h"
#include "app/support/program.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/prompts.h"
#include "platform/gui/ribbon/statusbar.h"
#include "platform/remote/protocol.h"

namespace {

// The first test expects the number of device setups to stay the same after a temperature is
// written for each of these ids, so they must name devices that already have a setup in the loaded
// project.
const Guid kIgbt = *Guid::Parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const Guid kDiode = *Guid::Parse("7A1C9E52-0B3D-4C8E-9F21-6D5E4B3A2C10");
const Guid kShunt = *Guid::Parse("1B2C3D4E-5F60-4718-8A9B-0C1D2E3F4A5B");

// The defaults suit cmdCalculate, which needs neither a value nor a device id.
TZPCommand Cmd(int32_t code, double value = 0, Guid id = {}) {
  TZPCommand c;
  c.Command = code;
  c.ID = id;
  c.Value = value;
  return c;
}

QByteArray Wire(const std::vector<TZPCommand>& commands) {
  const std::vector<uint8_t> b = EncodeZPCommands(commands);
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// Port 0 lets the system choose. The listener closes when the function returns, so the number is
// free for the program to bind; use it soon after the call.
quint16 FreePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// The index of the preset box doubles as the index into CircuitData. A preset must be selected,
// because an index of -1 would turn into a huge size_t; init checks for index 0.
const TCircuitData& Current(const Tmainform& m) {
  return Engine().CircuitData[static_cast<size_t>(m.PresetBox->currentIndex())];
}

// INT32_MIN means that the preset has no setup for the device. It cannot be mistaken for a
// temperature these tests send.
int32_t Temperature(const Tmainform& m, const Guid& id) {
  for (const TDeviceSetup& s : Current(m).DeviceSetups)
    if (s.DeviceID == id) return s.JunctionTemperature;
  return INT32_MIN;
}

}  // namespace

// Tests run the whole program and talk to it as a TCP client on the loopback address. Bytes reach
// received_ only while the event loop runs, so a test has to wait through Answer, Pump or a QTRY
// macro before it looks at results.
class RemoteMainformTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Declared before program_, so that even implicit destruction takes the program down first and
  // its prompts afterwards.
  std::unique_ptr<ScriptedPrompts> prompts_;
  std::unique_ptr<ProgramWindows> program_;
  std::unique_ptr<QTcpSocket> client_;
  // Collects raw bytes across several readyRead signals. Answer empties it after a complete answer
  // and Reconnect empties it for a new connection.
  QByteArray received_;

  Tmainform& M() { return program_->main(); }

  void Send(const std::vector<TZPCommand>& commands) {
    client_->write(Wire(commands));
    client_->flush();
  }

  // The answer of `records` records; nothing more arrives after it.
  std::vector<TZPLosses> Answer(size_t records) {
    // Records have a fixed size, so their number gives the exact byte count: 3 records of 159
    // bytes make 477.
    const qsizetype n = static_cast<qsizetype>(records * kZPLossesSize);
    // A timeout gives an empty list, which then fails the caller's comparison with the expected
    // records.
    if (!QTest::qWaitFor([&] { return received_.size() >= n; }, 10000)) return {};
    // Gives surplus bytes, such as a second answer, time to arrive; the size check after it then
    // rejects them.
    Pump(100);
    if (received_.size() != n) return {};
    const auto list = DecodeZPLossesList(
        std::span(reinterpret_cast<const uint8_t*>(received_.constData()), static_cast<size_t>(n)));
    // Cleared only after decoding, since the span points into this buffer.
    received_.clear();
    return list.value_or(std::vector<TZPLosses>{});
  }

 private slots:
  // As a private slot this also runs as a test of its own, between init and cleanup. There it
  // replaces the connection that init has just made.
  void Reconnect() {
    received_.clear();
    client_ = std::make_unique<QTcpSocket>();
    // Connected before the connection is opened, so that no early bytes are missed.
    connect(client_.get(), &QTcpSocket::readyRead, this, [this] { received_ += client_->readAll(); });
    client_->connectToHost(QHostAddress::LocalHost, M().tcpserver->Port());
    QVERIFY(client_->waitForConnected(3000));
  }

  void init() {
    RemoveSettings();
    // The scripted prompts must exist before the program starts and can ask something.
    prompts_ = std::make_unique<ScriptedPrompts>();
    program_ = StartProgram();
    M().OpenAndShowProject(QStringLiteral(ZEPHALON_TEST_DATA "/datafiles/project.zpj"), false);
    // The tests build on this state: Answer(3) expects one record for each of the three devices,
    // and Current reads the preset at index 0.
    QCOMPARE(Engine().Devices.size(), size_t(3));
    QCOMPARE(M().PresetBox->currentIndex(), 0);
    // The port must be in the edit before the box is ticked, because ticking starts the server
    // with the port found there.
    M().TCPPortEdit->setText(QString::number(FreePort()));
    M().TCPServerEnabledCheckbox->setChecked(true);
    QVERIFY(M().tcpserver->IsListening());
    Reconnect();
  }

  void cleanup() {
    client_.reset();
    if (program_) {
      // Queued before close(), so that a question asked while closing finds its answer and does
      // not hold up the test.
      prompts_->QueueResult(mrNo);
      M().close();
    }
    program_.reset();
    prompts_.reset();
  }

  void CommandsActThroughTheEditsAndThePreset() {
    Tmainform& m = M();
    const size_t setups = Current(m).DeviceSetups.size();
    const Guid unknown = *Guid::Parse("00000000-0000-0000-0000-0000000000AB");
    // The values are picked for their conversions. Pout 7.5 is stored as 7500, cosphi -0.95 splits
    // into 0.95 and the capacitive flag, frequency 1.5 is raised to 2, and the temperatures 125.5
    // and 124.5 become 126 and 124.
    Send({Cmd(cmdUin, 350), Cmd(cmdIinMax, 25), Cmd(cmdUoutrms, 220), Cmd(cmdPout, 7.5), Cmd(cmdHeatsinkTemp, 70),
          Cmd(cmdCosphi, -0.95), Cmd(cmdGridFrequency, 1.5), Cmd(cmdJunctionTemperature, 125.5, kIgbt),
          Cmd(cmdJunctionTemperature, 124.5, kDiode), Cmd(cmdJunctionTemperature, -3, kShunt),
          Cmd(cmdJunctionTemperature, 100, unknown), Cmd(cmdCalculate)});
    // The answer is also the sign that the whole request has run; the edits and the preset can be
    // read only after it.
    const std::vector<TZPLosses> answer = Answer(3);
    QCOMPARE(answer.size(), size_t(3));

    TPresetPanel& p = *m.PresetPanel;
    QCOMPARE(p.UinEdit->value(), 350.0);
    QCOMPARE(p.IinMaxEdit->value(), 25.0);
    QCOMPARE(p.UoutrmsEdit->value(), 220.0);
    QCOMPARE(p.PoutEdit->value(), 7.5);
    QCOMPARE(p.cosphiEdit->value(), 0.95);
    QVERIFY(p.KapazitiveBlindleistungCheckbox->isChecked());
    QCOMPARE(m.HeatsinkTempEdit->value(), 70);
    QCOMPARE(m.GridFrequencyEdit->value(), 2.0);
    // "System berechnen" committed the panel into the preset.
    const TCircuitData& c = Current(m);
    QCOMPARE(c.DCAC.Uin, 350.0);
    QCOMPARE(c.DCAC.Iinmax, 25.0);
    QCOMPARE(c.DCAC.Uac_rms, 220.0);
    QCOMPARE(c.DCAC.Pacmax, 7500.0);
    QCOMPARE(c.DCAC.cosphi, 0.95);
    QVERIFY(c.DCAC.cosphi_cap);
    QCOMPARE(Engine().CalcSettings.HeatsinkTemperature, 70);
    QCOMPARE(Engine().CalcSettings.GridFrequency, 2.0);
    // Halves to even; a negative temperature is a temperature; an unknown
    // device gets no setup.
    QCOMPARE(Temperature(m, kIgbt), 126);
    QCOMPARE(Temperature(m, kDiode), 124);
    QCOMPARE(Temperature(m, kShunt), -3);
    QCOMPARE(c.DeviceSetups.size(), setups);

    // One record per device in list order, the losses times the multiplier.
    for (size_t i = 0; i < 3; ++i) {
      const TDevice& d = Engine().Devices[i];
      const TZPLosses& r = answer[i];
      QCOMPARE(r.DeviceID, d.ID);
      QCOMPARE(r.DeviceType, int32_t(d.DeviceType));
      QCOMPARE(r.DeviceName, d.Name);
      QCOMPARE(r.DeviceManufacturer, d.Manufacturer);
      QCOMPARE(r.DeviceIdentifier, d.Identifier);
      const double k = d.lossmultiplicator;
      QCOMPARE(r.ConductionLosses, d.ConductionLossValue * k);
      QCOMPARE(r.SwitchOnLosses, d.SwitchOnLossValue * k);
      QCOMPARE(r.SwitchOffLosses, d.SwitchOffLossValue * k);
      QCOMPARE(r.SwitchRecLosses, d.SwitchRecLossValue * k);
      QCOMPARE(r.JunctionTemperature, d.CalculatedJunctionTemperature);
      // Without this, the comparisons above could pass on losses that are all zero.
      QVERIFY(r.ConductionLosses > 0);
    }
    // A multiplier other than 1 is needed to show that the losses are really multiplied.
    QCOMPARE(Engine().Devices[2].lossmultiplicator, uint16_t(3));

    // Only 255: the current inputs again.
    Send({Cmd(cmdCalculate)});
    // The equal answer shows that a calculation leaves its own inputs unchanged.
    QCOMPARE(Answer(3), answer);
  }

  // A value outside its edit's range fails the request before anything is
  // written: a report, no answer, and the connection closes at once.
  void ValuesTheEditsCannotHold_data() {
    // QtTest wants the exact column type in each row, hence 0.0 and not 0 for a double.
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("value");
    QTest::newRow("heatsink 0 °C") << 5 << 0.0;
    QTest::newRow("heatsink 1001 °C") << 5 << 1001.0;
    QTest::newRow("Uin 0") << 1 << 0.0;
    QTest::newRow("Uoutrms -230") << 3 << -230.0;
    QTest::newRow("Pout -1") << 4 << -1.0;
    QTest::newRow("cosphi -1.5") << 6 << -1.5;
    QTest::newRow("grid frequency 1e7") << 7 << 1e7;
    QTest::newRow("junction -300") << 8 << -300.0;
    QTest::newRow("junction 301") << 8 << 301.0;
    QTest::newRow("IinMax not a number") << 2 << std::numeric_limits<double>::quiet_NaN();
  }

  void ValuesTheEditsCannotHold() {
    QFETCH(int, code);
    QFETCH(double, value);
    Tmainform& m = M();
    TPresetPanel& p = *m.PresetPanel;
    const double uin = p.UinEdit->Value(), cosphi = p.cosphiEdit->Value(), frequency = m.GridFrequencyEdit->Value();
    const double heatsink = m.HeatsinkTempEdit->Value();
    const int32_t tj = Temperature(m, kIgbt);
    // Two valid values come before the bad one. If commands were written one by one as they are
    // checked, 333 and 60 would remain in the edits.
    Send({Cmd(cmdUin, 333), Cmd(cmdHeatsinkTemp, 60), Cmd(code, value, kIgbt), Cmd(cmdCalculate)});
    QTRY_COMPARE_WITH_TIMEOUT(client_->state(), QAbstractSocket::UnconnectedState, 5000);
    QVERIFY(received_.isEmpty());
    QCOMPARE(Engine().Reports.back().Messagetext, std::string("Fehler bei TCP-Verarbeitung"));
    QVERIFY(m.dxRibbonStatusBar1->PanelVisible(1));
    QCOMPARE(p.UinEdit->Value(), uin);
    QCOMPARE(p.cosphiEdit->Value(), cosphi);
    QCOMPARE(m.HeatsinkTempEdit->Value(), heatsink);
    QCOMPARE(m.GridFrequencyEdit->Value(), frequency);
    QCOMPARE(Temperature(m, kIgbt), tj);
  }

  // The grid frequency edit holds the value as sent.
  void GridFrequencyIsNotRounded() {
    Tmainform& m = M();
    Send({Cmd(cmdGridFrequency, 50.123456789), Cmd(cmdCalculate)});
    QCOMPARE(Answer(3).size(), size_t(3));
    QCOMPARE(m.GridFrequencyEdit->Value(), 50.123456789);
    // The edit may show a decimal comma, depending on the locale, so the text is normalised first.
    QCOMPARE(m.GridFrequencyEdit->text().replace(',', '.'), QStringLiteral("50.123456789"));
    QCOMPARE(Engine().CalcSettings.GridFrequency, 50.123456789);
    // The period is derived from the frequency and has to follow it.
    QCOMPARE(Engine().CalcSettings.GridPeriod, 1 / 50.123456789);
  }

  void RequestsWaitWhileTheProgramIsBusy() {
    Tmainform& m = M();
    // A long run.
    m.BeginLongRun();
    Send({Cmd(cmdUin, 310), Cmd(cmdCalculate)});
    // Longer than the quiet time, so neither the immediate nor the delayed handling may have
    // touched the request.
    Pump(RemoteControlServer::kQuietMs + 200);
    QVERIFY(received_.isEmpty());
    QVERIFY(m.PresetPanel->UinEdit->value() != 310.0);
    m.EndLongRun();
    QCOMPARE(Answer(3).size(), size_t(3));
    QCOMPARE(Current(m).DCAC.Uin, 310.0);
    // A modal window.
    QDialog dialog(&m);
    dialog.setModal(true);
    // Shown with show() because exec() would block in its own event loop and the test could not go
    // on.
    dialog.show();
    QCOMPARE(QApplication::activeModalWidget(), &dialog);
    Send({Cmd(cmdUin, 320), Cmd(cmdCalculate)});
    Pump(RemoteControlServer::kQuietMs + 200);
    QVERIFY(received_.isEmpty());
    dialog.close();
    QCOMPARE(Answer(3).size(), size_t(3));
    QCOMPARE(Current(m).DCAC.Uin, 320.0);
  }

  void FailedRequestIsReportedWithoutAnswer() {
    Tmainform& m = M();
    // A variable value that is not a number stops "System berechnen".
    m.PresetPanel->VariableGrid->SetCell(0, 2, QStringLiteral("zwei"));
    // 330 is within range, so the request passes the value check and fails only at the
    // calculation.
    Send({Cmd(cmdUin, 330), Cmd(cmdCalculate)});
    QTRY_VERIFY_WITH_TIMEOUT(!Engine().Reports.empty(), 5000);
    // The server closes the connection, so the client learns it at once.
    QTRY_COMPARE_WITH_TIMEOUT(client_->state(), QAbstractSocket::UnconnectedState, 3000);
    QVERIFY(received_.isEmpty());
    const TReport& r = Engine().Reports.back();
    QCOMPARE(r.Device, std::string("TCP-Server"));
    QCOMPARE(r.Messagetext, std::string("Fehler bei TCP-Verarbeitung"));
    QCOMPARE(r.MessageType, uint8_t(2));
    QVERIFY(m.dxRibbonStatusBar1->PanelVisible(1));
    QVERIFY(!m.GUIUpdate);
    // The error is not shown in a box, and the server goes on.
    QVERIFY(prompts_->Of(ScriptedPrompts::Kind::Error).empty());
    m.PresetPanel->VariableGrid->SetCell(0, 2, QStringLiteral("2,5"));
    // The server closed the old connection after the failure, so the next request needs a new one.
    Reconnect();
    Send({Cmd(cmdCalculate)});
    QCOMPARE(Answer(3).size(), size_t(3));
    QCOMPARE(Current(m).General.Variables[0], 2.5);
  }

  void ProjectWithoutDevicesAnswersNothing() {
    Tmainform& m = M();
    Engine().Devices.clear();
    m.RebuildDeviceTree();
    Send({Cmd(cmdUin, 340), Cmd(cmdCalculate)});
    // With no devices the answer has zero bytes and there is nothing to wait for on the socket.
    // The committed Uin shows that the request ran.
    QTRY_COMPARE_WITH_TIMEOUT(Current(m).DCAC.Uin, 340.0, 5000);
    Pump(300);
    QVERIFY(received_.isEmpty());
    // A failed request would have closed the connection, so the open one tells success from
    // failure.
    QCOMPARE(client_->state(), QAbstractSocket::ConnectedState);
  }

  void ListeningFailureUnticksWithAMessage() {
    Tmainform& m = M();
    // Holds its port for the whole test, so the program cannot bind the same one.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    m.TCPServerEnabledCheckbox->setChecked(false);
    QVERIFY(!m.tcpserver->IsListening());
    m.TCPPortEdit->setText(QString::number(other.serverPort()));
    m.TCPServerEnabledCheckbox->setChecked(true);
    QVERIFY(!m.TCPServerEnabledCheckbox->isChecked());
    QVERIFY(!m.tcpserver->IsListening());
    const auto errors = prompts_->Of(ScriptedPrompts::Kind::Error);
    QCOMPARE(errors.size(), size_t(1));
    QVERIFY(errors.front().text.contains(QStringLiteral("Der TCP-Server konnte nicht gestartet werden")));
    // Ports outside 1..65535 are refused the same way.
    for (const char* port : {"0", "65536", "-1"}) {
      m.TCPPortEdit->setText(QString::fromLatin1(port));
      m.TCPServerEnabledCheckbox->setChecked(true);
      QVERIFY2(!m.TCPServerEnabledCheckbox->isChecked(), port);
      QVERIFY(!m.tcpserver->IsListening());
    }
    // One error from the occupied port and three from the loop.
    QCOMPARE(prompts_->Of(ScriptedPrompts::Kind::Error).size(), size_t(4));
  }
};

// The test class is declared in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(RemoteMainformTest)
#include "tst_remote_mainform.moc"
