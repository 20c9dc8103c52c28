// User settings survive a restart, read values are clamped, the global
// calculation settings follow their edits.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/remote_server.h"
#include "app/support/program.h"
#include "engine/state.h"
#include "platform/gui/prompts.h"
#include "platform/gui/ribbon/appmenu.h"
#include "platform/gui/ribbon/ribbon.h"
#include "views/benchmarkfrm.h"

namespace {

// Closes the window with a No already queued for a question asked during close(). The prompts
// object must exist before the call and stay alive until it returns. A failing QVERIFY here leaves
// only this helper, and the calling test goes on.
void CloseWithoutSaving(Tmainform& m) {
  ScriptedPrompts prompts;
  prompts.QueueResult(mrNo);
  QVERIFY(m.close());
}

// Opens the store that the program itself uses, so tests can inspect or plant values without a
// window. Format, scope and both names must match the program's. QSettings cannot be copied, so it
// has to be returned as a temporary.
QSettings Raw() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "Brenlow", "Zephalon"); }

// Port 0 lets the system choose a free port. The local server closes on return, which releases the
// number for the caller to use.
quint16 FreePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

}  // namespace

// Drives the settings through the widgets and checks where they arrive: in the main window's
// fields, in Engine().CalcSettings and in the stored file. Starting a program reads the store and
// closing its window writes it, so a test plants values before a start and inspects them after a
// close.
class SettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RemoveSettings(); }

  void DesignValuesWithoutSettingsAndAllWrittenOnClose() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    QVERIFY(!m.LessMessagesCheckbox->isChecked());
    QVERIFY(!m.LessMessages);
    QVERIFY(m.AntialiasingCheckbox->isChecked());
    QCOMPARE(m.AntiAliasMode, uint8_t(2));
    QVERIFY(m.CalculateOnChangesCheckbox->isChecked());
    QVERIFY(!m.MultiDeviceChangeCheckbox->isChecked());
    QCOMPARE(m.SkinBox->currentIndex(), 1);
    QVERIFY(m.SetSwitchOffLossToZeroCheckbox->isChecked());
    QVERIFY(!m.TCPServerEnabledCheckbox->isChecked());
    QCOMPARE(m.AppMenu()->RecentCount(), 0);
    // No edit has been touched yet, so this shows that the design value reaches the engine during
    // start-up.
    QCOMPARE(Engine().CalcSettings.IntegrationSteps, m.IntegrationStepsEdit->value());
    CloseWithoutSaving(m);
    QSettings raw = Raw();
    const QStringList names{"RecentDocumentCount", "LessMessages", "Antialiasing", "CalculateImmediatly",
                            "MultiDeviceChange", "Skin", "SetSwitchOffLossToZeroOnZeroCurrent", "TCPServerEnabled"};
    for (const QString& n : names) QVERIFY2(raw.contains(n), qPrintable(n));
    QCOMPARE(raw.value("Skin").toInt(), 1);
    QCOMPARE(raw.value("LessMessages").toInt(), 0);
  }

  void SettingsSurviveARestart() {
    const quint16 port = FreePort();
    {
      // The braces destroy this program before the second one is created, as in a real restart.
      auto program = StartProgram();
      Tmainform& m = program->main();
      m.LessMessagesCheckbox->setChecked(true);
      m.AntialiasingCheckbox->setChecked(false);
      m.CalculateOnChangesCheckbox->setChecked(false);
      m.MultiDeviceChangeCheckbox->setChecked(true);
      m.SkinBox->setCurrentIndex(2);
      m.SetSwitchOffLossToZeroCheckbox->setChecked(false);
      // The port has to be in the edit before the box is checked, because checking it starts the
      // server at once.
      m.TCPPortEdit->setText(QString::number(port));
      m.TCPServerEnabledCheckbox->setChecked(true);
      QVERIFY(m.tcpserver->IsListening());
      m.AddRecentDocument("/p/eins.zpj");
      m.AddRecentDocument(QString::fromUtf8("/p/zwei ä.zpj"));
      CloseWithoutSaving(m);
      // Closing must also stop the server, since the second program listens on the same port.
      QVERIFY(!m.tcpserver->IsListening());
    }
    // CreateProgram leaves the window unshown. That gives the test the chance to enter the port
    // before show() brings up the server from the stored check box.
    auto program = CreateProgram();
    Tmainform& m = program->main();
    m.TCPPortEdit->setText(QString::number(port));  // the port is not stored
    m.show();
    QVERIFY(m.LessMessagesCheckbox->isChecked());
    QVERIFY(m.LessMessages);
    QVERIFY(!m.AntialiasingCheckbox->isChecked());
    // The mode is 1 with antialiasing off and 2 with it on, as the design values test shows.
    QCOMPARE(m.AntiAliasMode, uint8_t(1));
    QVERIFY(!m.CalculateOnChangesCheckbox->isChecked());
    QVERIFY(m.MultiDeviceChangeCheckbox->isChecked());
    QCOMPARE(m.SkinBox->currentIndex(), 2);
    QCOMPARE(m.Toolbar->Style(), RibbonStyle::Office2013);
    QVERIFY(!m.SetSwitchOffLossToZeroCheckbox->isChecked());
    QVERIFY(!Engine().CalcSettings.SetSwitchOffLossToZeroOnZeroCurrent);
    QVERIFY(m.TCPServerEnabledCheckbox->isChecked());
    QVERIFY(m.tcpserver->IsListening());
    QCOMPARE(m.tcpserver->Port(), port);
    QCOMPARE(m.AppMenu()->RecentCount(), 2);
    QCOMPARE(m.AppMenu()->RecentText(1), QString::fromUtf8("/p/zwei ä.zpj"));
    // The operating system completes the connection from the listen queue, so waiting here works
    // without running the server's event loop.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(2000));
  }

  void StoredValuesAreClamped() {
    {
      QSettings raw = Raw();
      // Each value breaks its range or type: skin 9 is cut to index 2, the count 100000 to 100,
      // and a text that is no truth value leaves the box unchecked.
      raw.setValue("Skin", 9);
      raw.setValue("RecentDocumentCount", 100000);
      raw.setValue("RecentDocument0", "/p/a.zpj");
      raw.setValue("LessMessages", "vielleicht");
      raw.sync();
    }
    auto program = StartProgram();
    Tmainform& m = program->main();
    QCOMPARE(m.SkinBox->currentIndex(), 2);
    QCOMPARE(m.AppMenu()->RecentCount(), 100);
    QCOMPARE(m.AppMenu()->RecentText(0), QString("/p/a.zpj"));
    // Only RecentDocument0 was stored, so the remaining entries up to the count are empty texts.
    QCOMPARE(m.AppMenu()->RecentText(1), QString());
    QVERIFY(!m.LessMessagesCheckbox->isChecked());
    {
      QSettings raw = Raw();
      // The lower ends: skin -3 becomes 0 and a count of -1 gives an empty list.
      raw.setValue("Skin", -3);
      raw.setValue("RecentDocumentCount", -1);
      raw.sync();
    }
    auto again = StartProgram();
    QCOMPARE(again->main().SkinBox->currentIndex(), 0);
    QCOMPARE(again->main().AppMenu()->RecentCount(), 0);
  }

  void BadPortIsAnError() {
    // Declared before the program, so it is destroyed after it and also catches prompts raised
    // during start and teardown.
    ScriptedPrompts prompts;
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.TCPPortEdit->setText("22x90");
    m.TCPServerEnabledCheckbox->setChecked(true);
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    QVERIFY(!m.tcpserver->IsListening());
    // The failed start must clear the box again. Otherwise the setChecked(true) below would be no
    // change and would trigger nothing.
    QVERIFY(!m.TCPServerEnabledCheckbox->isChecked());
    // Starting twice is harmless.
    m.TCPPortEdit->setText(QString::number(FreePort()));
    m.TCPServerEnabledCheckbox->setChecked(true);
    // Called directly because checking an already checked box sends no signal. The error count
    // below stays at 1, so the second start reports nothing.
    m.TCPServerEnabledCheckboxChange();
    QVERIFY(m.tcpserver->IsListening());
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
  }

  void GlobalSettingsFollowTheEdits() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    struct Case {
      int steps;
      double frequency;
      int heatsink;
      int wantSteps;
      double wantFrequency;
    } cases[] = {
        {51, 60, 80, 52, 60},  // odd counts are raised by one
        {50, 50, 95, 50, 50},
        {99999, 16.7, 1, 100000, 16.7},
        {10, 1.5, 40, 10, 2},  // the grid frequency has a lower bound of 2 Hz
    };
    for (const auto& c : cases) {
      m.IntegrationStepsEdit->setValue(c.steps);
      m.GridFrequencyEdit->setValue(c.frequency);
      m.HeatsinkTempEdit->setValue(c.heatsink);
      const TCalcSettings& s = Engine().CalcSettings;
      QCOMPARE(s.IntegrationSteps, c.wantSteps);
      QCOMPARE(s.GridFrequency, c.wantFrequency);
      // The period comes from the bounded frequency: an entry of 1.5 Hz counts as 2 Hz and gives
      // 0.5 s.
      QCOMPARE(s.GridPeriod, 1.0 / c.wantFrequency);
      QCOMPARE(s.HeatsinkTemperature, c.heatsink);
      // The benchmark window mirrors the entered number, not the engine's: for 51 it shows 51
      // while the engine calculates with 52.
      QCOMPARE(benchmarkform->IntegrationStepsEdit->value(), c.steps);
    }
    m.UseRealModulesCheckbox->setChecked(true);
    QVERIFY(Engine().CalcSettings.UseRealModules);
  }
};

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
