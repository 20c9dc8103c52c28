// Stored values outside the edits' ranges or finer than their decimals go
// through the real window unchanged: opened, calculated and saved, the project
// keeps its bytes and its losses equal the driver's; only an edit the user
// changes applies its range.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/devicetreepanel.h"
#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "app/support/projects.h"
#include "app/stringgrid.h"
#include "datafiles/driver_run.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/prompts.h"

namespace {

// rac 0, Pderate 0, fsw_ac 16000.4 Hz, Pacmax 5000.4 W, cosphi 0.8660254,
// Uin 700.1234567 V, a third level voltage in a two-level leg, var1
// 0.123456789, gate resistors of 2.345 Ohm, dIf/dt 600.0004 A/us, grid
// frequency 50.004 Hz, 201 integration steps.
QString Fixture() { return TestData("app/stored_values.zpj"); }

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file without its fitted coefficients (a project stores them as fitted
// when it was read).
QString WithoutCoefficients(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  text.replace(QRegularExpression(QStringLiteral("<Coefficients>.*?</Coefficients>"),
                                  QRegularExpression::DotMatchesEverythingOption),
               QStringLiteral("<Coefficients/>"));
  return text;
}

// The first line that differs, for messages.
QString FirstDifference(const QString& a, const QString& b) {
  const QStringList la = a.split('\n'), lb = b.split('\n');
  for (qsizetype i = 0; i < std::min(la.size(), lb.size()); ++i)
    if (la[i] != lb[i]) return QStringLiteral("line %1: %2 / %3").arg(i + 1).arg(la[i], lb[i]);
  return QStringLiteral("lengths %1 / %2").arg(la.size()).arg(lb.size());
}

void Open(Tmainform& m, const QString& path) {
  ScriptedPrompts prompts;
  prompts.QueueText(path);
  m.OpenProjectRibbonBtn->click();
  QCOMPARE(m.CurrentProjectfile, path);
}

QString SaveAs(Tmainform& m, const QString& path) {
  ScriptedPrompts prompts;
  prompts.QueueText(path);
  m.SaveAsRibbonBtnClick();
  return WithoutCoefficients(Read(path));
}

// Types `text` into an edit and confirms it with Enter.
void Type(TFloatEdit* edit, const QString& text, bool enter = true) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  if (enter) QTest::keyClick(edit, Qt::Key_Return);
}

// A number with the edit's decimal separator.
QString Number(const TFloatEdit* edit, const char* text) {
  return QString::fromLatin1(text).replace('.', edit->locale().decimalPoint());
}

}  // namespace

class StoredValuesTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void init() { RemoveSettings(); }

  void OpenCalculateSaveKeepsTheFile() {
    const QString path = dir_.filePath("gespeichert.zpj");
    QVERIFY(QFile::copy(Fixture(), path));
    UseGermanLocale();  // the fixture's decimal comma
    auto program = StartProgram();
    Tmainform& m = program->main();
    Open(m, path);
    TPresetPanel& p = *m.PresetPanel;

    // The edits show the stored values themselves.
    const struct {
      TFloatEdit* edit;
      const char* text;
    } shown[] = {{p.CurrentRippelACEdit, "0"},          {p.PderateEdit, "0"},
                 {p.SwitchFrequencyACEdit, "16000.4"},  {p.PoutEdit, "5.0004"},
                 {p.cosphiEdit, "0.8660254"},           {p.UinEdit, "700.1234567"},
                 {m.GridFrequencyEdit, "50.004"},       {m.IntegrationStepsEdit, "201"}};
    for (const auto& s : shown) QCOMPARE(s.edit->text(), Number(s.edit, s.text));
    QCOMPARE(p.VoltageLevelGrid->rowCount(), 2);

    // The device panel shows both devices; then "System berechnen".
    SelectNode(m, DeviceNode(m, 0));
    QCOMPARE(m.DeviceTreePanel->RgonEdit->text(), Number(m.DeviceTreePanel->RgonEdit, "2.345"));
    SelectNode(m, DeviceNode(m, 1));
    QCOMPARE(m.DeviceTreePanel->difdtEdit->text(), Number(m.DeviceTreePanel->difdtEdit, "600.0004"));
    m.CalcPLossBtn->click();

    const TCircuitList file = PresetsOfFile(Fixture());
    QVERIFY2(CurrentPreset(m) == file[0], qPrintable(PresetDifferences(CurrentPreset(m), file[0])));
    QCOMPARE(Engine().CalcSettings.IntegrationSteps, 202);
    QCOMPARE(Engine().CalcSettings.GridFrequency, 50.004);

    // The losses are the driver's.
    const driver_test::Result r = driver_test::Run({"calc", Fixture().toStdString()});
    QCOMPARE(r.status, 0);
    const driver_test::Value j = driver_test::Parse(r.out);
    const auto& devices = j["devices"].arr();
    QCOMPARE(devices.size(), Engine().Devices.size());
    for (size_t i = 0; i < devices.size(); ++i) {
      const TDevice& d = Engine().Devices[i];
      QCOMPARE(QString::fromStdString(devices[i]["id"].str()), QString::fromStdString(d.ID.ToString()));
      QCOMPARE(d.ConductionLossValue, devices[i]["conduction"].num());
      QCOMPARE(d.SwitchOnLossValue, devices[i]["switchOn"].num());
      QCOMPARE(d.SwitchOffLossValue, devices[i]["switchOff"].num());
      QCOMPARE(d.SwitchRecLossValue, devices[i]["recovery"].num());
      QCOMPARE(d.CalculatedJunctionTemperature, devices[i]["junctionTemperature"].num());
    }

    // Saved, the file is what it was.
    const QString expected = WithoutCoefficients(Read(Fixture()));
    const QString saved = SaveAs(m, dir_.filePath("wieder.zpj"));
    QVERIFY2(saved == expected, qPrintable(FirstDifference(saved, expected)));
  }

  void AChangedEditAloneTakesItsRange() {
    const QString path = dir_.filePath("geaendert.zpj");
    QVERIFY(QFile::copy(Fixture(), path));
    auto program = StartProgram();
    Tmainform& m = program->main();
    Open(m, path);
    TPresetPanel& p = *m.PresetPanel;
    const TDCAC before = CurrentPreset(m).DCAC;
    auto inputs = [](const TDCAC& a) {
      return std::vector<double>{a.rac, a.Pacmax, a.Pderate, a.fsw_ac, a.cosphi, a.Uin, a.Uac_rms};
    };

    // Typed below the edit's minimum of 1 %: the minimum.
    Type(p.CurrentRippelACEdit, Number(p.CurrentRippelACEdit, "0.5"));
    TDCAC expected = before;
    expected.rac = 1;
    QVERIFY(inputs(CurrentPreset(m).DCAC) == inputs(expected));

    // Typed finer than the edit's 3 decimals: rounded; the rest stays.
    Type(p.PoutEdit, Number(p.PoutEdit, "7.12345"));
    expected.Pacmax = 7123;
    QVERIFY(inputs(CurrentPreset(m).DCAC) == inputs(expected));

    // Typing the shown text again is no change.
    Type(p.PderateEdit, QStringLiteral("0"));
    QCOMPARE(CurrentPreset(m).DCAC.Pderate, 0.0);
    QCOMPARE(CurrentPreset(m).DCAC.fsw_ac, 16000.4);
    // A changed level count sizes the level list anew.
    Type(p.NrOfVoltageLevelsEdit, QStringLiteral("5"));
    QCOMPARE(CurrentPreset(m).General.LevelVoltages, (std::vector<std::string>{"0", "Uin", "Uin/2"}));
    Type(p.NrOfVoltageLevelsEdit, QStringLiteral("2"));
    QCOMPARE(CurrentPreset(m).General.LevelVoltages, (std::vector<std::string>{"0", "Uin"}));
  }

  // What the panel converts on reading (Pacmax of 0 kW or less is 1 W, the
  // phase item) applies to a changed control only.
  void ConversionsOfChangedControlsOnly() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    Open(m, Fixture());
    TPresetPanel& p = *m.PresetPanel;
    CurrentPreset(m).DCAC.Pacmax = 0;
    CurrentPreset(m).General.NrOfPhases = 2;
    m.WriteCircuitToGUI();
    m.CalcPLossBtn->click();
    QCOMPARE(CurrentPreset(m).DCAC.Pacmax, 0.0);
    QCOMPARE(int(CurrentPreset(m).General.NrOfPhases), 2);
    QCOMPARE(p.NumberOfPhasesEdit->currentIndex(), 1);

    p.PoutEdit->ChangeValue(0.5);
    Type(p.PoutEdit, QStringLiteral("0"));
    QCOMPARE(CurrentPreset(m).DCAC.Pacmax, 1.0);
    p.NumberOfPhasesEdit->setCurrentIndex(0);
    p.NumberOfPhasesEdit->setCurrentIndex(1);
    QCOMPARE(int(CurrentPreset(m).General.NrOfPhases), 3);
  }

  void DevicePanelTypingCalculatesOnce() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    Open(m, Fixture());
    SelectNode(m, DeviceNode(m, 0));
    TFloatEdit* edit = m.DeviceTreePanel->ParallelChipsEdit;
    QVERIFY(edit->isEnabled());
    AddReport(0, "T1", "", "", "", "", "", "von vorher", ReportWarning);
    TDevice& d = Engine().Devices[0];
    d.ConductionLossValue = -1;  // no calculation wrote it yet

    // Keys alone calculate nothing and store nothing.
    Type(edit, Number(edit, "0.45"), false);
    QCOMPARE(d.ConductionLossValue, -1.0);
    QCOMPARE(LookupDeviceSetup(CurrentPreset(m), d).UsedChipsInParallel, 1.0);

    // Enter: one calculation with the new value and only its reports.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(LookupDeviceSetup(CurrentPreset(m), d).UsedChipsInParallel, 0.45);
    QVERIFY(d.ConductionLossValue > 0);
    const double loss = d.ConductionLossValue;
    std::vector<std::string> reports;
    for (const TReport& r : Engine().Reports) reports.push_back(r.Messagetext);
    QVERIFY(std::find(reports.begin(), reports.end(), "von vorher") == reports.end());
    m.CalcPLossBtn->click();
    QCOMPARE(d.ConductionLossValue, loss);
    std::vector<std::string> again;
    for (const TReport& r : Engine().Reports) again.push_back(r.Messagetext);
    QVERIFY(reports == again);
  }
};

QTEST_MAIN(StoredValuesTest)
#include "tst_storedvalues.moc"
