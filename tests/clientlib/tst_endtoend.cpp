// The real program and the client library together: zephalon runs offscreen
// with a project and its remote-control server ticked on the default port
// (tests/clientlib/own_network.sh gives it a network of its own), and
// a C host program drives it through libZephalonLib.so. Every answer must equal
// what the driver calculates for the same project.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <map>

#include "datafiles/projectfile.h"
#include "engine/presets.h"
#include "engine/state.h"

namespace {

constexpr quint16 kDefaultPort = 22090;

QString Bits(double d) {
  quint64 u;
  std::memcpy(&u, &d, sizeof u);
  return QStringLiteral("%1").arg(u, 16, 16, QLatin1Char('0'));
}

double FromBits(const QString& hex) {
  const quint64 u = hex.toULongLong(nullptr, 16);
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

struct HostRun {
  double config = 0, result = 0;
  std::vector<double> out;
};

// One host session: ZPInit, ZPConfig, ZPCalcSetup, ZPCalc, ZPClose.
HostRun RunHost(int deviceCount, int outputs, const std::vector<double>& inputs) {
  QStringList args{ZEPHALONLIB_PATH, Bits(kDefaultPort), Bits(deviceCount), QString::number(outputs)};
  for (double v : inputs) args << Bits(v);
  QProcess p;
  p.start(ZP_HOST_PATH, args);
  HostRun r;
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    qWarning() << "host failed:" << p.readAllStandardError();
    return r;
  }
  for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split(' ');
    if (f.size() != 2) continue;
    if (f[0] == "config") r.config = FromBits(f[1]);
    else if (f[0] == "result") r.result = FromBits(f[1]);
    else if (f[0] == "out") r.out.push_back(FromBits(f[1]));
  }
  return r;
}

// The driver's device values of preset 0, by device ID.
std::map<QString, QJsonObject> RunDriver(const QString& project) {
  QProcess p;
  p.start(ZEPHALON_BIN_DIR "/zephalon-driver", {"calc", project});
  std::map<QString, QJsonObject> devices;
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    qWarning() << "driver failed:" << p.readAllStandardError();
    return devices;
  }
  const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  for (const QJsonValue& d : doc.value("devices").toArray())
    devices[d.toObject().value("id").toString()] = d.toObject();
  return devices;
}

// The operating point of preset 0 as the host hands it over, and one
// junction temperature per listed device.
std::vector<double> ProjectInputs(const std::vector<Guid>& listed) {
  const TCircuitData& c = Engine().CircuitData.front();
  std::vector<double> in{c.DCAC.Uin,
                         c.DCAC.Iinmax,
                         c.DCAC.Uac_rms,
                         c.DCAC.Pacmax / 1000,
                         ProjectGUI().HeatsinkTemperature,
                         c.DCAC.cosphi_cap ? -c.DCAC.cosphi : c.DCAC.cosphi,
                         ProjectGUI().GridFrequency};
  for (const Guid& id : listed)
    for (const TDevice& d : Engine().Devices)
      if (d.ID == id) in.push_back(LookupDeviceSetup(c, d).JunctionTemperature);
  return in;
}

bool PortFree(quint16 port) {
  QTcpServer s;
  return s.listen(QHostAddress::LocalHost, port);
}

bool Accepts(quint16 port) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  return s.waitForConnected(200);
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QProcess program_;

  // Compares the host's outputs for the listed devices with the driver's
  // values of `project`, the losses times each device's loss multiplier.
  void CompareWithDriver(const HostRun& run, const std::vector<Guid>& listed, const QString& project) {
    const auto driver = RunDriver(project);
    QCOMPARE(driver.size(), Engine().Devices.size());
    QCOMPARE(run.result, 1.0);
    QCOMPARE(run.out.size(), 5 * listed.size());
    for (size_t k = 0; k < listed.size(); ++k) {
      const QString id = QString::fromStdString(listed[k].ToString());
      double m = 0;
      for (const TDevice& d : Engine().Devices)
        if (d.ID == listed[k]) m = d.lossmultiplicator;
      QVERIFY2(driver.count(id), qPrintable(id));
      const QJsonObject& d = driver.at(id);
      const double want[] = {d["conduction"].toDouble() * m, d["switchOn"].toDouble() * m,
                             d["switchOff"].toDouble() * m, d["recovery"].toDouble() * m,
                             d["junctionTemperature"].toDouble()};
      for (size_t j = 0; j < 5; ++j) {
        const QString what = id + QStringLiteral(" value %1").arg(j);
        QVERIFY2(qFuzzyCompare(run.out[5 * k + j] + 1.0, want[j] + 1.0),
                 qPrintable(what + QStringLiteral(": %1 != %2").arg(run.out[5 * k + j], 0, 'g', 17)
                                       .arg(want[j], 0, 'g', 17)));
      }
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // The program's port is the default one (the port text is not stored), so
    // the test cannot move: a taken port is a failure with its reason.
    if (!PortFree(kDefaultPort))
      QFAIL("port 22090 on 127.0.0.1 is in use by another program; the test needs it free "
            "(ctest runs it in a network namespace of its own where the machine allows that)");
  }

  void cleanupTestCase() {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(5000);
    }
  }

  void HostDrivesTheRunningProgram() {
    const QString project = dir_.filePath("projekt.zpj");
    QVERIFY(QFile::copy(ZEPHALON_TEST_DATA "/datafiles/project.zpj", project));
    Engine().Reset();
    OpenProjectFile(project.toStdString());
    const TDeviceList& devices = Engine().Devices;
    QVERIFY(devices.size() >= 3);
    bool multiplied = false;
    for (const TDevice& d : devices) multiplied |= d.lossmultiplicator > 1;
    QVERIFY2(multiplied, "the fixture needs a device with a loss multiplier above 1");

    // The host lists the devices in reverse order; they are found by their IDs.
    std::vector<Guid> listed;
    QString lines;
    for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
      listed.push_back(it->ID);
      lines += QString::fromStdString(it->ID.ToBracedString()) + "\r\n";
    }
    {
      QSettings lib(QStringLiteral("Haldra"), QStringLiteral("ZephalonLib"));
      lib.setValue("DeviceIDs", lines);
      QSettings program(QSettings::IniFormat, QSettings::UserScope, "Brenlow", "Zephalon");
      program.setValue("TCPServerEnabled", 1);
    }

    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(ZEPHALON_BIN_DIR "/zephalon", {project});
    QVERIFY(program_.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(Accepts(kDefaultPort), 30000);

    const int count = static_cast<int>(devices.size());
    const int outputs = 5 * count;

    // The project's own operating point.
    const HostRun own = RunHost(count, outputs, ProjectInputs(listed));
    QCOMPARE(own.config, 1.0);
    CompareWithDriver(own, listed, project);

    // Other inputs: the answer equals the driver's on a copy saved with them.
    TCircuitData& c = Engine().CircuitData.front();
    c.DCAC.Uin = 350;
    c.DCAC.Uac_rms = 220;
    c.DCAC.Pacmax = 7500;
    c.DCAC.cosphi = 0.9;
    c.DCAC.cosphi_cap = true;
    ProjectGUI().HeatsinkTemperature = 70;
    ProjectGUI().GridFrequency = 60;
    const double temperatures[] = {110, -5, 99.5};
    for (size_t k = 0; k < listed.size(); ++k)
      for (const TDevice& d : devices)
        if (d.ID == listed[k]) SetDeviceSetup(c, d, std::nullopt, std::nullopt, temperatures[k % 3]);
    std::vector<double> inputs = ProjectInputs(listed);
    // The host sends the unrounded temperature; the program rounds it halves to even.
    inputs[7 + 2] = temperatures[2];
    const QString changed = dir_.filePath("geaendert.zpj");
    SaveProjectFile(changed.toStdString(), ',');
    const HostRun other = RunHost(count, outputs, inputs);
    CompareWithDriver(other, listed, changed);
    QVERIFY(other.out != own.out);

    // A heatsink temperature outside its edit's range (1..1000 °C) is refused:
    // the program closes the connection, so the call ends with -1 at once and
    // the outputs stay as they were.
    std::vector<double> refused = inputs;
    refused[4] = 0;
    QElapsedTimer t;
    t.start();
    const HostRun none = RunHost(count, outputs, refused);
    QCOMPARE(none.result, -1.0);
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(none.out, std::vector<double>(size_t(outputs), -777.0));
    // The program goes on serving.
    CompareWithDriver(RunHost(count, outputs, inputs), listed, changed);

    program_.kill();
    QVERIFY(program_.waitForFinished(10000));
  }

  void StoredValuesReachTheAnswerUnchanged() {
    // Values outside the edits' ranges and finer than their decimals (rac 0,
    // fsw_ac 16000.4 Hz, Pacmax 5000.4 W, cosphi 0.8660254, ...): the host
    // sends the project's own operating point and junction temperatures of
    // 125.25 degrees, which the program rounds to the stored 125.
    const QString project = dir_.filePath("gespeichert.zpj");
    QVERIFY(QFile::copy(ZEPHALON_TEST_DATA "/app/stored_values.zpj", project));
    Engine().Reset();
    OpenProjectFile(project.toStdString());
    std::vector<Guid> listed;
    QString lines;
    for (const TDevice& d : Engine().Devices) {
      listed.push_back(d.ID);
      lines += QString::fromStdString(d.ID.ToBracedString()) + "\r\n";
    }
    {
      QSettings lib(QStringLiteral("Haldra"), QStringLiteral("ZephalonLib"));
      lib.setValue("DeviceIDs", lines);
      QSettings program(QSettings::IniFormat, QSettings::UserScope, "Brenlow", "Zephalon");
      program.setValue("TCPServerEnabled", 1);
    }
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(ZEPHALON_BIN_DIR "/zephalon", {project});
    QVERIFY(program_.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(Accepts(kDefaultPort), 30000);

    std::vector<double> inputs = ProjectInputs(listed);
    for (size_t k = 7; k < inputs.size(); ++k) {
      QCOMPARE(inputs[k], 125.0);
      inputs[k] = 125.25;
    }
    const int count = static_cast<int>(listed.size());
    const HostRun run = RunHost(count, 5 * count, inputs);
    CompareWithDriver(run, listed, project);

    program_.kill();
    QVERIFY(program_.waitForFinished(10000));
  }
};

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
