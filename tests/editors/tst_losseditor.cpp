// The loss-fraction editor on its own: every control's effect on the working
// copy, stored values that survive opening, the formula dialogs, the border
// edits and drags, the thermal preview, and the four views against the
// engine's time functions.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <numbers>

#include "editors/losseditorfrm.h"
#include "engine/circuitvalues.h"
#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/formulavars.h"
#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/losses.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "engine/waveforms.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/diagram/recorder.h"
#include "platform/format.h"
#include "platform/gui/prompts.h"
#include "platform/translation.h"

namespace {

// The border edits and the view axis count in units of π while the working copy stores radians, so
// expected borders are multiplied by this: an edit value of 0.5 is stored as 0.5 * pi.
constexpr double pi = std::numbers::pi;

// The preset, device and working copy an editor opens on.
struct Scene {
  // Points into the engine's circuit list, not into the scene, so returning a Scene by value keeps
  // it valid. Clearing the list or adding another circuit can leave it dangling.
  TCircuitData* circuit = nullptr;
  TDevice device;
  TLossFraction work;
};

// The engine and the host outlive a single test, so circuits, settings and preset entries left by
// the previous one have to go first. The loop deletes entry 0 until the box reports none, so it
// relies on each deletion shrinking the count.
void ResetEngine() {
  Engine().CircuitData.clear();
  Engine().CalcSettings = TCalcSettings{};
  while (Host().PresetBoxCount() > 0) Host().PresetBoxDelete(0);
}

// The reset has to come before the preset is added, and the preset before back() is read, since
// back() is then the circuit that was just appended. The device values are set by hand so that the
// thermal labels have known results.
Scene MakeScene() {
  ResetEngine();
  AddCircuitPreset();
  Scene s;
  s.circuit = &Engine().CircuitData.back();
  s.device = NewDevice(DeviceIGBT);
  s.device.Rth1 = 0.2;
  s.device.Rth2 = 0.05;
  s.device.Rth3 = 0.01;
  s.device.NumberOfParallelChipsPerModule = 2;
  // The third pair has a time constant of 0, and its 0.5 is left out of the sum that
  // ThermalPreview expects: 0.1 + 0.02 = 0.12 K/W.
  s.device.Zth_r = {0.1, 0.02, 0.5};
  s.device.Zth_tau = {0.01, 0.1, 0};
  s.work = NewLossFraction();
  return s;
}

// Runs the engine's own calculation on the scene's circuit. StoredValuesSurviveOpening needs it
// before evaluating the fraction's formulas, so that the variables they read are up to date.
void Derive(Scene& s) { CalcCircuitValues(*s.circuit, Host().MainParser(), Engine().CalcSettings); }

// What the main window's edit command does before it shows the editor.
void Open(Tlosseditorform& e, Scene& s) {
  // The editor gets raw pointers to the scene's device and working copy, so the scene must outlive
  // it. The tests declare the Scene before the editor, which makes it the last of the two to be
  // destroyed.
  TLossFraction& w = s.work;
  e.CircuitData = s.circuit;
  e.Device = &s.device;
  e.LossFraction = &w;
  {
    // The flag stays up for the whole fill and then returns to its earlier value, not simply to
    // false, so a caller that had already raised it keeps it. The explicit ValueChanged()
    // afterwards sees the complete form.
    const bool was = e.GUIUpdate;
    e.GUIUpdate = true;
    e.SemiconductorLevelBox->clear();
    // The list starts at k=1, so the item index is one less than the level number: three levels
    // give the two entries k=1 and k=2, at index 0 and 1.
    for (size_t k = 1; k < s.circuit->General.LevelVoltages.size(); ++k)
      e.SemiconductorLevelBox->addItem(QStringLiteral("U[%1] | k=%1").arg(k));
    // A stored number without an entry selects nothing instead of the nearest entry. Level 9 with
    // fewer levels gives index -1, and the stored 9 can survive the opening.
    e.SemiconductorLevelBox->setCurrentIndex(w.UseLevelNumber - 1 < e.SemiconductorLevelBox->count() ? w.UseLevelNumber - 1 : -1);
    e.DCDCNumberBox->clear();
    for (size_t k = 0; k < s.circuit->DCDCs.size(); ++k)
      e.DCDCNumberBox->addItem(QString::number(k + 1) + ' ' + QString::fromStdString(s.circuit->DCDCs[k].Description));
    // Stages are stored counting from 0 but labelled from 1, so stage 0 appears as "1" and its
    // description. Here the stored number is the index itself, unlike the level number above.
    e.DCDCNumberBox->setCurrentIndex(w.UseDCDCNumber < e.DCDCNumberBox->count() ? w.UseDCDCNumber : -1);
    e.DescriptionEdit->setText(QString::fromStdString(w.Description));
    e.modulationbox->setCurrentIndex(w.TypeOfModulation);
    e.gatebox->setCurrentIndex(w.TypeOfGating);
    e.DuringNegativeHalfwaveCheckbox->setChecked(w.DuringNegativeHalfwave);
    e.InvertModulationCheck->setChecked(w.Inverted);
    e.DeviceCurrentBox->setCurrentIndex(w.DeviceCurrentType);
    e.UseOwnDCModulationCheckbox->setChecked(w.DeviceCurrentUseOwnDCEquation);
    e.DeviceCurrentScaleEdit->setValue(w.DeviceCurrentScale);
    e.DeviceCurrentOffsetEdit->setValue(w.DeviceCurrentOffset);
    e.DutyCycleScaleEdit->setValue(w.DutyCycleScale);
    e.DutyCycleOffsetEdit->setValue(w.DutyCycleOffset);
    e.AboveOneToZeroCheckbox->setChecked(w.AboveOneToZero);
    e.CalcSwitchingLossesForAllDCCheckBox->setChecked(w.CalcSwitchingLossesForAllDC);
    e.UseNegativeCurrentCheckbox->setChecked(w.UseNegativeCurrent);
    e.ExchangeSwOnOffCurrentCheckbox->setChecked(w.ExchangeSwitchOnOffCurrent);
    e.CalcConductionLossesCheckbox->setChecked(w.CalcConductionLosses);
    e.ConductionLossScaleEdit->setValue(w.ScaleConductionLosses);
    e.CalcSwitchingOnLossesCheckbox->setChecked(w.CalcSwitchingOnLosses);
    e.CalcSwitchingOffLossesCheckbox->setChecked(w.CalcSwitchingOffLosses);
    e.CalcSwitchingRecLossesCheckbox->setChecked(w.CalcSwitchingRecLosses);
    // QLineEdit::setText does not emit editingFinished, so filling the three formula edits does
    // not set off the check that runs when a user leaves them.
    e.SwitchingVoltageEdit->setText(QString::fromStdString(w.SwitchingVoltage));
    e.SwitchingFrequencyEdit->setText(QString::fromStdString(w.SwitchingFrequency));
    e.CurrentRippleEdit->setText(QString::fromStdString(w.CurrentRipple));
    e.SwitchingOnLossScaleEdit->setValue(w.ScaleSwitchingOnLosses);
    e.SwitchingOffLossScaleEdit->setValue(w.ScaleSwitchingOffLosses);
    e.SwitchingRecLossScaleEdit->setValue(w.ScaleSwitchingRecLosses);
    e.rth1checkbox->setChecked(w.UseRth1);
    e.rth2checkbox->setChecked(w.UseRth2);
    e.rth3checkbox->setChecked(w.UseRth3);
    e.zthcheckbox->setChecked(w.UseZth);
    e.scalerth1checkbox->setChecked(w.ScaleRth1);
    e.scalerth2checkbox->setChecked(w.ScaleRth2);
    e.scalerth3checkbox->setChecked(w.ScaleRth3);
    e.scalezthcheckbox->setChecked(w.ScaleZth);
    // Radians become multiples of π here. The edit may round or limit what it is given, so its
    // value can differ from the stored border; 2.5 * pi cannot be shown and still has to stay in
    // the working copy.
    e.BorderLEdit->setValue(w.IntegrationBorderL / pi);
    e.BorderREdit->setValue(w.IntegrationBorderR / pi);
    e.GUIUpdate = was;
  }
  // Several tests read the last views and the evaluated formula values directly after Open, with
  // neither show() nor a paint in between, so both must be up to date when this returns.
  e.ValueChanged();
}

// An editor with a fixed view size, shown offscreen.
struct Editor {
  Tlosseditorform e;
  Editor() {
    // Fixed sizes make pixel positions predictable: 600 less a margin of 20 on either side leaves
    // 560 pixels for the axis from -π to 3π, or 140 per π. The heights differ on purpose in
    // effect: a vertical position worked out for one box does not fit the other.
    e.PaintBox1->setFixedSize(600, 200);
    e.PaintBox2->setFixedSize(600, 250);
  }
};

}  // namespace

// Qt Test runs init() before each test and repeats a test for each row of the _data slot that
// bears its name. The engine, the host and the active catalogue are shared by the whole process,
// so tests that need a circuit build a new scene instead of continuing from an earlier one.
class LossEditorTest : public QObject {
  Q_OBJECT
 private slots:
  // Expected texts such as "0,00" and "Rth1 = 0,20000 K/W" use the decimal comma, so the default
  // locale is set before the first editor is built.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

  void init() {
    // Without a catalogue the texts stay in the German they are written in, which is what the
    // expected prompts and titles compare against.
    SetActiveCatalogue(nullptr);
    // GuardedViews sets the grid frequency and period to 0 in these shared settings; new defaults
    // keep that from reaching the next test.
    Engine().CalcSettings = TCalcSettings{};
  }

  // Each control writes its field, and only its field.
  void ControlsWriteTheWorkingCopy() {
    Scene s = MakeScene();
    Editor ed;
    Tlosseditorform& e = ed.e;
    Open(e, s);
    // One control and its effect: act operates the control, expect makes the same change on a
    // plain copy of the fraction, and name is what a failure reports.
    struct Case {
      const char* name;
      std::function<void()> act;
      std::function<void(TLossFraction&)> expect;
    };
    // The cases build on each other, since nothing is undone between them. The formula edits need
    // editingFinished emitted by hand, as setText alone does not send it. The ripple is typed in
    // percent and evaluated as a fraction: "10" becomes 0.1.
    const std::vector<Case> cases = {
        {"description", [&] { e.DescriptionEdit->setText("Diode oben"); }, [](TLossFraction& f) { f.Description = "Diode oben"; }},
        {"modulation", [&] { e.modulationbox->setCurrentIndex(5); }, [](TLossFraction& f) { f.TypeOfModulation = 5; }},
        {"gating", [&] { e.gatebox->setCurrentIndex(2); }, [](TLossFraction& f) { f.TypeOfGating = 2; }},
        {"negative half-wave", [&] { e.DuringNegativeHalfwaveCheckbox->setChecked(true); }, [](TLossFraction& f) { f.DuringNegativeHalfwave = true; }},
        {"inverted", [&] { e.InvertModulationCheck->setChecked(true); }, [](TLossFraction& f) { f.Inverted = true; }},
        {"current scale", [&] { e.DeviceCurrentScaleEdit->setValue(2.5); }, [](TLossFraction& f) { f.DeviceCurrentScale = 2.5; }},
        {"current offset", [&] { e.DeviceCurrentOffsetEdit->setValue(-0.25); }, [](TLossFraction& f) { f.DeviceCurrentOffset = -0.25; }},
        {"duty scale", [&] { e.DutyCycleScaleEdit->setValue(0.9); }, [](TLossFraction& f) { f.DutyCycleScale = 0.9; }},
        {"duty offset", [&] { e.DutyCycleOffsetEdit->setValue(0.1); }, [](TLossFraction& f) { f.DutyCycleOffset = 0.1; }},
        {"above one to zero", [&] { e.AboveOneToZeroCheckbox->setChecked(false); }, [](TLossFraction& f) { f.AboveOneToZero = false; }},
        {"switching at 0 and 1", [&] { e.CalcSwitchingLossesForAllDCCheckBox->setChecked(true); }, [](TLossFraction& f) { f.CalcSwitchingLossesForAllDC = true; }},
        {"exchange on/off", [&] { e.ExchangeSwOnOffCurrentCheckbox->setChecked(true); }, [](TLossFraction& f) { f.ExchangeSwitchOnOffCurrent = true; }},
        {"own DC modulation", [&] { e.UseOwnDCModulationCheckbox->setChecked(true); }, [](TLossFraction& f) { f.DeviceCurrentUseOwnDCEquation = true; }},
        {"conduction", [&] { e.CalcConductionLossesCheckbox->setChecked(false); }, [](TLossFraction& f) { f.CalcConductionLosses = false; }},
        {"conduction scale", [&] { e.ConductionLossScaleEdit->setValue(1.5); }, [](TLossFraction& f) { f.ScaleConductionLosses = 1.5; }},
        {"switch-on", [&] { e.CalcSwitchingOnLossesCheckbox->setChecked(false); }, [](TLossFraction& f) { f.CalcSwitchingOnLosses = false; }},
        {"switch-off", [&] { e.CalcSwitchingOffLossesCheckbox->setChecked(false); }, [](TLossFraction& f) { f.CalcSwitchingOffLosses = false; }},
        {"recovery", [&] { e.CalcSwitchingRecLossesCheckbox->setChecked(false); }, [](TLossFraction& f) { f.CalcSwitchingRecLosses = false; }},
        {"switch-on scale", [&] { e.SwitchingOnLossScaleEdit->setValue(1.1234); }, [](TLossFraction& f) { f.ScaleSwitchingOnLosses = 1.1234; }},
        {"switch-off scale", [&] { e.SwitchingOffLossScaleEdit->setValue(0.5); }, [](TLossFraction& f) { f.ScaleSwitchingOffLosses = 0.5; }},
        {"recovery scale", [&] { e.SwitchingRecLossScaleEdit->setValue(3); }, [](TLossFraction& f) { f.ScaleSwitchingRecLosses = 3; }},
        {"Rth1", [&] { e.rth1checkbox->setChecked(false); }, [](TLossFraction& f) { f.UseRth1 = false; }},
        {"Rth2", [&] { e.rth2checkbox->setChecked(false); }, [](TLossFraction& f) { f.UseRth2 = false; }},
        {"Rth3", [&] { e.rth3checkbox->setChecked(false); }, [](TLossFraction& f) { f.UseRth3 = false; }},
        {"Zth", [&] { e.zthcheckbox->setChecked(true); }, [](TLossFraction& f) { f.UseZth = true; }},
        {"scale Rth1", [&] { e.scalerth1checkbox->setChecked(false); }, [](TLossFraction& f) { f.ScaleRth1 = false; }},
        {"scale Rth2", [&] { e.scalerth2checkbox->setChecked(false); }, [](TLossFraction& f) { f.ScaleRth2 = false; }},
        {"scale Rth3", [&] { e.scalerth3checkbox->setChecked(false); }, [](TLossFraction& f) { f.ScaleRth3 = false; }},
        {"scale Zth", [&] { e.scalezthcheckbox->setChecked(true); }, [](TLossFraction& f) { f.ScaleZth = true; }},
        {"left border", [&] { e.BorderLEdit->setValue(0.5); }, [](TLossFraction& f) { f.IntegrationBorderL = 0.5 * pi; }},
        {"right border", [&] { e.BorderREdit->setValue(1.75); }, [](TLossFraction& f) { f.IntegrationBorderR = 1.75 * pi; }},
        {"switching voltage", [&] { e.SwitchingVoltageEdit->setText("Uin/2"); emit e.SwitchingVoltageEdit->editingFinished(); },
         [](TLossFraction& f) { f.SwitchingVoltage = "Uin/2"; f.SwitchingVoltageValue = f.SwitchingVoltageValue / 2; }},
        {"switching frequency", [&] { e.SwitchingFrequencyEdit->setText("2*fsw_ac"); emit e.SwitchingFrequencyEdit->editingFinished(); },
         [](TLossFraction& f) { f.SwitchingFrequency = "2*fsw_ac"; f.SwitchingFrequencyValue *= 2; }},
        {"ripple", [&] { e.CurrentRippleEdit->setText("10"); emit e.CurrentRippleEdit->editingFinished(); },
         [](TLossFraction& f) { f.CurrentRipple = "10"; f.CurrentRippleValue = 0.1; }},
        {"current", [&] { e.DeviceCurrentBox->setCurrentIndex(3); }, [](TLossFraction& f) { f.DeviceCurrentType = 3; }},
    };
    for (const Case& c : cases) {
      // The copy is taken before the control is used and holds the effects of earlier cases.
      // Comparing whole fractions then also catches a control that changes a second field.
      TLossFraction expected = s.work;
      c.expect(expected);
      c.act();
      QVERIFY2(s.work == expected, c.name);
    }
    // The cases above express these two values relative to the earlier ones, which would also hold
    // if both were 0. The absolute numbers rule that out: 400 / 2 = 200 and 2 * 3000 = 6000.
    QCOMPARE(s.work.SwitchingVoltageValue, 200.0);
    QCOMPARE(s.work.SwitchingFrequencyValue, 6000.0);
  }

  // Opening and writing back changes nothing, also for values finer than an
  // edit's decimals or outside its range.
  void StoredValuesSurviveOpening() {
    Scene s = MakeScene();
    TLossFraction& w = s.work;
    w.DeviceCurrentScale = 1.23456789;
    w.DeviceCurrentOffset = 1e-9;
    w.DutyCycleScale = -2;  // below the edit's minimum
    w.ScaleSwitchingOnLosses = 0.123456789;
    w.ScaleConductionLosses = 7.0000001;
    w.IntegrationBorderL = 0.1234567891 * pi;
    w.IntegrationBorderR = 2.5 * pi;  // beyond the edits' range
    w.UseLevelNumber = 9;             // no such level
    w.DeviceCurrentType = 2;
    w.UseNegativeCurrent = true;      // the stage is a plain boost
    Derive(s);
    {
      // Evaluates the formulas beforehand so that the copy in before already holds the derived
      // values. Otherwise opening would fill them in and the comparison would fail for a reason
      // that has nothing to do with the controls. The circuit's variables have to be set first, as
      // the formulas refer to them.
      FormulaParser& p = Host().MainParser();
      SetCircuitVariables(*s.circuit, p, 0);
      EvalLossFractionValues(w, p);
    }
    const TLossFraction before = w;
    // Created before the editor, so a question asked while it opens is recorded too. The negative
    // current stored for a stage without CCM must not raise one.
    ScriptedPrompts prompts;
    Editor ed;
    Open(ed.e, s);
    ed.e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed.e));
    // One real edit makes the form write back. Without it the comparison would only show that
    // nothing had been written, not that a write leaves the other fields alone.
    ed.e.DescriptionEdit->setText("Neu");
    TLossFraction expected = before;
    expected.Description = "Neu";
    QVERIFY(w == expected);
    QVERIFY(prompts.asked().empty());
  }

  void OkAndCancel_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Abbrechen") << false;
  }

  void OkAndCancel() {
    QFETCH(bool, ok);
    Scene s = MakeScene();
    Editor ed;
    Open(ed.e, s);
    // exec() blocks until the dialog closes, so the edit and the click are queued first and run
    // once its event loop starts. Capturing locals by reference works because exec() returns
    // before they go out of scope.
    QTimer::singleShot(0, &ed.e, [&] {
      ed.e.DescriptionEdit->setText("Geändert");
      (ok ? ed.e.OKBtn : ed.e.CancelBtn)->click();
    });
    const int result = ed.e.exec();
    QCOMPARE(result, ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // The working copy follows the controls either way; the caller decides.
    QCOMPARE(s.work.Description, std::string("Geändert"));
  }

  void FormulaDialogs_data() {
    QTest::addColumn<bool>("dc");
    QTest::addColumn<QStringList>("answers");  // "" cancels
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("errors");
    QTest::newRow("AC, valid") << false << QStringList{"20*sin(2*pi*50*t)"} << "20*sin(2*pi*50*t)" << 0;
    // The comma is accepted as a decimal separator, and the text is stored as typed, not rewritten
    // with a point.
    QTest::newRow("AC, decimal comma") << false << QStringList{"2,5*sin(2*pi*50*t)"} << "2,5*sin(2*pi*50*t)" << 0;
    // A refused formula raises one error and the input dialog comes back, so each further attempt
    // needs its own answer. Cancelling then leaves the formula the new fraction started with.
    QTest::newRow("AC, invalid then cancel") << false << QStringList{"20*sin(", ""} << "10*sin(2*pi*50*t)" << 1;
    QTest::newRow("AC, unknown name then valid") << false << QStringList{"Ixyz*t", "Iac_peak*sin(2*pi*50*t)"}
                                                 << "Iac_peak*sin(2*pi*50*t)" << 1;
    QTest::newRow("AC, cancel") << false << QStringList{""} << "10*sin(2*pi*50*t)" << 0;
    QTest::newRow("DC, valid") << true << QStringList{"0.5+0.5*sin(2*pi*100*t)"} << "0.5+0.5*sin(2*pi*100*t)" << 0;
    QTest::newRow("DC, invalid then cancel") << true << QStringList{"0.5+*t", ""} << "0.6+0.4*sin(2*pi*150*t)" << 1;
  }

  void FormulaDialogs() {
    QFETCH(bool, dc);
    QFETCH(QStringList, answers);
    QFETCH(QString, stored);
    QFETCH(int, errors);
    Scene s = MakeScene();
    // Item 5 is the current with its own AC formula; item 0 is one of the DC/DC stage's currents,
    // to which the DC modulation applies.
    s.work.DeviceCurrentType = dc ? 0 : 5;
    Editor ed;
    Open(ed.e, s);
    ScriptedPrompts prompts;
    // The dialogs run inside click(), so their answers must be queued before it.
    for (const QString& a : answers) {
      if (a.isEmpty()) prompts.QueueCancel();
      else prompts.QueueText(a);
    }
    (dc ? ed.e.EditOwnDCModulationBtn : ed.e.EditOwnEquationBtn)->setEnabled(true);
    (dc ? ed.e.EditOwnDCModulationBtn : ed.e.EditOwnEquationBtn)->click();
    const auto inputs = prompts.Of(ScriptedPrompts::Kind::Input);
    // Each answer is used by exactly one dialog; a larger count would mean an unexpected repeat, a
    // smaller one an answer that was not asked for.
    QCOMPARE(inputs.size(), size_t(answers.size()));
    QCOMPARE(inputs[0].text, dc ? QString("Bitte geben Sie eine Formel für eine eigene DC-Modulation an:")
                                : QString("Bitte geben Sie eine Formel für einen eigenen AC-Strom an:"));
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(errors));
    QCOMPARE(QString::fromStdString(dc ? s.work.DeviceCurrentOwnDCEquation : s.work.DeviceCurrentOwnEquation), stored);
    // The peak is worked out from the accepted formula and later scales the current view:
    // 20*sin(2*pi*50*t) reaches 20.
    if (!dc && stored.startsWith("20*")) QCOMPARE(ed.e.DeviceCurrentOwnEquationPeak, 20.0);
  }

  // A switching formula that does not compile is refused and never stored.
  void SwitchingFormulaRefused() {
    Scene s = MakeScene();
    Editor ed;
    Open(ed.e, s);
    ScriptedPrompts prompts;
    const TLossFraction before = s.work;
    ed.e.SwitchingFrequencyEdit->setText("fsw_ac*(2");
    emit ed.e.SwitchingFrequencyEdit->editingFinished();
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    // After the error the edit shows the stored formula again, not the rejected text.
    QCOMPARE(ed.e.SwitchingFrequencyEdit->text(), QString("fsw_ac"));
    // Another control before leaving the edit does not store it either.
    ed.e.SwitchingVoltageEdit->setText("Uin+");
    ed.e.zthcheckbox->setChecked(true);
    TLossFraction expected = before;
    expected.UseZth = true;
    QVERIFY(s.work == expected);
  }

  // The border being edited gives way and the other stays put. A gap of 0.000001 in units of π
  // remains between them: asking for 1.5 on the left with the right at 1.0 gives 1.0 - 0.000001 =
  // 0.999999.
  void BorderEditsStayOrdered_data() {
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<bool>("editLeft");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("leftAfter");
    QTest::addColumn<double>("rightAfter");
    QTest::newRow("left past right") << 0.0 << 1.0 << true << 1.5 << 0.999999 << 1.0;
    QTest::newRow("left onto right") << 0.0 << 1.0 << true << 1.0 << 0.999999 << 1.0;
    QTest::newRow("right below left") << 0.5 << 1.0 << false << 0.25 << 0.5 << 0.500001;
    QTest::newRow("right beyond 2") << 0.0 << 1.0 << false << 3.0 << 0.0 << 2.0;
    QTest::newRow("left below 0") << 0.5 << 1.0 << true << -1.0 << 0.0 << 1.0;
  }

  void BorderEditsStayOrdered() {
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(bool, editLeft);
    QFETCH(double, value);
    QFETCH(double, leftAfter);
    QFETCH(double, rightAfter);
    Scene s = MakeScene();
    s.work.IntegrationBorderL = left * pi;
    s.work.IntegrationBorderR = right * pi;
    Editor ed;
    Open(ed.e, s);
    (editLeft ? ed.e.BorderLEdit : ed.e.BorderREdit)->setValue(value);
    QCOMPARE(ed.e.BorderLEdit->value(), leftAfter);
    QCOMPARE(ed.e.BorderREdit->value(), rightAfter);
    // The working copy receives the limited value, not the one asked for, converted to radians.
    QCOMPARE(s.work.IntegrationBorderL, leftAfter * pi);
    QCOMPARE(s.work.IntegrationBorderR, rightAfter * pi);
  }

  // The drags start from borders at 0 and 1. The left button moves the grabbed border alone; the
  // right button moves both and keeps their distance.
  void BorderDrag_data() {
    QTest::addColumn<int>("grab");  // 1 left, 2 right
    QTest::addColumn<int>("button");
    QTest::addColumn<double>("to");  // pointer position in units of π
    QTest::addColumn<double>("leftAfter");
    QTest::addColumn<double>("rightAfter");
    QTest::newRow("left within") << 1 << int(Qt::LeftButton) << 0.25 << 0.25 << 1.0;
    QTest::newRow("left past right stops") << 1 << int(Qt::LeftButton) << 2.9 << 0.999999 << 1.0;
    QTest::newRow("left below 0 stops") << 1 << int(Qt::LeftButton) << -0.9 << 0.0 << 1.0;
    // The left border is pulled towards 2.9, but the pair stops as soon as the right one reaches
    // 2. The distance of 1 is kept, so the result is 1 and 2.
    QTest::newRow("both, right end at 2") << 1 << int(Qt::RightButton) << 2.9 << 1.0 << 2.0;
    QTest::newRow("right beyond 2 stops") << 2 << int(Qt::LeftButton) << 2.9 << 0.0 << 2.0;
    QTest::newRow("right below left stops") << 2 << int(Qt::LeftButton) << -0.5 << 0.0 << 0.000001;
    // Pulling the right border from 1 to 0.5 would take the left one from 0 to -0.5, so neither
    // moves.
    QTest::newRow("both, left end at 0") << 2 << int(Qt::RightButton) << 0.5 << 0.0 << 1.0;
    QTest::newRow("both, moved") << 2 << int(Qt::RightButton) << 1.5 << 0.5 << 1.5;
  }

  void BorderDrag() {
    QFETCH(int, grab);
    QFETCH(int, button);
    QFETCH(double, to);
    QFETCH(double, leftAfter);
    QFETCH(double, rightAfter);
    Scene s = MakeScene();
    Editor ed;
    Tlosseditorform& e = ed.e;
    Open(e, s);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    const LossViewGeometry g = e.ViewGeometry();
    QCOMPARE(g.Width, 600);
    // Pixels come from the editor's own geometry. At this width the left border at 0 lies at pixel
    // 20 + 140 = 160 and the right one at 1 lies at pixel 300.
    const QPoint at(g.ValueToPixel(grab == 1 ? 0.0 : 1.0), 100);
    QTest::mousePress(e.PaintBox2, Qt::MouseButton(button), Qt::NoModifier, at);
    QCOMPARE(e.MouseOnObject, grab);
    const QPoint dest(g.ValueToPixel(to), 100);
    // Built by hand so that it carries the held button: in a move event button() is NoButton and
    // the pressed buttons are in buttons().
    QMouseEvent move(QEvent::MouseMove, dest, e.PaintBox2->mapToGlobal(dest), Qt::NoButton,
                     Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(e.PaintBox2, &move);
    // Until the button is released the working copy keeps its borders.
    QCOMPARE(s.work.IntegrationBorderL, 0.0);
    QCOMPARE(s.work.IntegrationBorderR, pi);
    // This is expected even in rows where no border moves, such as "both, left end at 0", so the
    // label has to follow the pointer's travel and not the change of the border.
    QVERIFY(e.actualdvaluelbl->text() != "0,00");
    const double l = e.BorderLEdit->value(), r = e.BorderREdit->value();
    QCOMPARE(l, leftAfter);
    QCOMPARE(r, rightAfter);
    QVERIFY(0 <= l && l < r && r <= 2);
    QTest::mouseRelease(e.PaintBox2, Qt::MouseButton(button), Qt::NoModifier, dest);
    // Releasing the button ends the drag: the grabbed border is forgotten, the label returns to
    // zero and the borders are stored for the first time since the press.
    QCOMPARE(e.MouseOnObject, -1);
    QCOMPARE(e.actualdvaluelbl->text(), QString("0,00"));
    QCOMPARE(s.work.IntegrationBorderL, l * pi);
    QCOMPARE(s.work.IntegrationBorderR, r * pi);
  }

  void DragNeedsOneButtonWithoutKeys() {
    Scene s = MakeScene();
    Editor ed;
    Tlosseditorform& e = ed.e;
    Open(e, s);
    const LossViewGeometry g = e.ViewGeometry();
    const QPoint at(g.ValueToPixel(0), 100), dest(g.ValueToPixel(0.5), 100);
    // The handlers are called directly, so the window need not be shown and the buttons and keys
    // can be chosen freely.
    e.PaintBox2MouseDown(at);
    QCOMPARE(e.MouseOnObject, 1);
    e.PaintBox2MouseMove(dest, Qt::LeftButton, Qt::ShiftModifier);
    e.PaintBox2MouseMove(dest, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QCOMPARE(e.BorderLEdit->value(), 0.0);
    e.PaintBox2MouseUp();
    // Halfway between the borders, at pixel 230 and 70 pixels from either, a press takes hold of
    // nothing.
    e.PaintBox2MouseDown(QPoint(g.ValueToPixel(0.5), 100));
    QCOMPARE(e.MouseOnObject, -1);
  }

  void ViewGeometry_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("horizontal");
    QTest::newRow("299 x 99") << 299 << 99 << 5 << 3;
    QTest::newRow("300 x 100") << 300 << 100 << 9 << 5;
    QTest::newRow("600 x 150") << 600 << 150 << 17 << 5;
    QTest::newRow("1199 x 150") << 1199 << 150 << 17 << 5;
    QTest::newRow("1200 x 150") << 1200 << 150 << 21 << 5;
  }

  void ViewGeometry() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, vertical);
    QFETCH(int, horizontal);
    const LossViewGeometry g = LossViewGeometry::ForSize(width, height);
    QCOMPARE(g.NrOfVerIntervals, vertical);
    QCOMPARE(g.NrOfHorIntervals, horizontal);
    QCOMPARE(g.ValueToPixel(-1), 20);
    QCOMPARE(g.ValueToPixel(3), width - 20);
    // Half a pixel at most between a value and its pixel.
    QVERIFY(std::abs(g.PixelToValue(g.ValueToPixel(0))) <= 2.0 / g.AchsenLaenge);
  }

  void AxisLabels() {
    // The separator is passed in, so the labels do not depend on the default locale. A factor of
    // one is dropped and zero has no π: "π" and "0", not "1π" and "0π".
    const auto g = LossViewGeometry::ForSize(600, 200).AxisLabels(QLatin1Char(','));
    QCOMPARE(QStringList(g.begin(), g.end()).mid(0, 9),
             QStringList({"-π", "-0,75π", "-0,5π", "-0,25π", "0", "0,25π", "0,5π", "0,75π", "π"}));
    const auto h = LossViewGeometry::ForSize(299, 200).AxisLabels(QLatin1Char('.'));
    QCOMPARE(QStringList(h.begin(), h.end()), QStringList({"-π", "0", "π", "2π", "3π"}));
  }

  // The duty-cycle and AC current curves are the engine's at every column.
  void AcViewsFollowTheEngine_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("offset");
    QTest::newRow("AC current") << 4 << 1.0 << 0.0;
    QTest::newRow("AC current, scale 2") << 4 << 2.0 << 0.0;
    QTest::newRow("AC current, offset") << 4 << 1.0 << 0.1;
    QTest::newRow("own formula") << 5 << 1.0 << 0.0;
    QTest::newRow("own formula, scale 2") << 5 << 2.0 << 0.0;
  }

  void AcViewsFollowTheEngine() {
    QFETCH(int, item);
    QFETCH(double, scale);
    QFETCH(double, offset);
    Scene s = MakeScene();
    s.work.DeviceCurrentType = static_cast<uint8_t>(item);
    s.work.DeviceCurrentScale = scale;
    s.work.DeviceCurrentOffset = offset;
    s.work.DeviceCurrentOwnEquation = "30*sin(2*pi*50*t)";
    // Moves the left border off the zero crossing at 0, where its label would show no current
    // whatever the scale.
    s.work.IntegrationBorderL = 0.25 * pi;
    Editor ed;
    Tlosseditorform& e = ed.e;
    Open(e, s);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    const TCircuitData& c = *s.circuit;
    const TCalcSettings& st = Engine().CalcSettings;
    // The current curve is drawn relative to a peak: the own formula's amplitude for item 5, the
    // calculated AC peak for item 4.
    const double peak = item == 5 ? 30.0 : c.DCAC.Iac_peak;
    QVERIFY(c.DCAC.Iac_peak > 0);
    if (item == 5) QCOMPARE(e.DeviceCurrentOwnEquationPeak, 30.0);

    // What the two boxes draw, as the recording back end has it.
    DiagramRecorder duty, current;
    // One call to PaintBox2Paint fills both recorders. They are locals, so the editor's pointers
    // are cleared straight after; a later paint would otherwise write to destroyed objects.
    e.DutyCycleRecorder = &duty;
    e.CurrentRecorder = &current;
    e.PaintBox2Paint();
    e.DutyCycleRecorder = e.CurrentRecorder = nullptr;
    QCOMPARE(duty.Of("curve").size(), size_t(1));
    QCOMPARE(current.Of("curve").size(), size_t(1));
    const DiagramItem dc = duty.Of("curve")[0], cc = current.Of("curve")[0];
    QCOMPARE(dc.color, QColor(0, 0, 255));
    QCOMPARE(cc.color, QColor(255, 0, 0));
    // One value per pixel column between the margins, both ends included: 600 - 40 + 1 = 561.
    QCOMPARE(int(dc.data.size()), e.PaintBox1->width() - 40 + 1);
    QCOMPARE(cc.data.size(), dc.data.size());
    const LossViewGeometry g = e.ViewGeometry();
    FormulaParser& p = Host().MainParser();
    SetCircuitVariables(c, p, 0);
    for (size_t i : {size_t(0), size_t(100), size_t(160), size_t(250), size_t(400), dc.data.size() - 1}) {
      const double t = dc.data[i][0];
      // Column 0 of the curve is pixel 20 of the box, just inside the margin. The drawn points
      // have twice the box's resolution, so index 100 is pixel 120 and is drawn at x = 240.
      const int px = 20 + static_cast<int>(i);
      QCOMPARE(t, g.PixelToGridTime(px, st.GridPeriod));
      QCOMPARE(dc.points[static_cast<qsizetype>(i)].x(), 2.0 * px);
      const double D = CalcDutyCycleAt(c, s.device, s.work, t, st);
      QCOMPARE(dc.data[i][1], D);
      // PaintBox1 has its own height.
      const LossViewGeometry g1 = LossViewGeometry::ForSize(e.PaintBox1->width(), e.PaintBox1->height());
      QCOMPARE(dc.points[static_cast<qsizetype>(i)].y(), 2.0 * g1.YOf(D));
      // The offset means different things for the two items. For the AC current it is a share of
      // the peak, so 0.1 adds a tenth of Iac_peak; for the own formula it is added to the result
      // as it stands.
      const double I = item == 4 ? ACCurrentAt(c, s.device, s.work, t, st) + c.DCAC.Iac_peak * offset
                                 : EvalFormulaAt(s.work.DeviceCurrentOwnEquation, p, t) + offset;
      QCOMPARE(cc.data[i][0], t);
      // The clipping at zero comes before the scale. With D = 0.5 and the current at its peak the
      // curve is at 0.5, and a scale of 2 lifts it to 1; a negative product stays at 0.
      QVERIFY(std::abs(cc.data[i][1] - PositiveOrZero(D * I / peak) * scale) < 1e-12);
    }
    const DutyCycleView& d = e.LastDutyCycleView;
    const CurrentView& v = e.LastCurrentView;
    QCOMPARE(current.Texts("text"), QStringList({v.left.label, v.right.label}));
    QCOMPARE(duty.Texts("text"), QStringList({d.left.label, d.right.label}));
    QCOMPARE(current.Count("marker"), 2);
    QCOMPARE(current.Texts("tick-x").front(), QString("-π"));
    // The border at π/4 carries the current there, scaled.
    const double tb = 0.25 * st.GridPeriod / 2;
    const double Db = CalcDutyCycleAt(c, s.device, s.work, tb, st);
    const double Ib = item == 4 ? ACCurrentAt(c, s.device, s.work, tb, st) + c.DCAC.Iac_peak * offset
                                : 30 * std::sin(2 * pi * 50 * tb) + offset;
    QVERIFY(std::abs(v.left.current - PositiveOrZero(Db * Ib) * scale) < 1e-9);
    QCOMPARE(v.left.label, "L (" + QString::fromStdString(FormatEngineering(2, false, v.left.current, ',')) + "A)");
    QCOMPARE(d.left.label, "L (" + QString::fromStdString(FormatFixed(Db, 15, 3, ',')) + ")");
    QCOMPARE(v.S, peak);
    QCOMPARE(int(current.Texts("tick-y").size()), g.NrOfHorIntervals - 1);
    QCOMPARE(current.Texts("tick-y").front(), QString::fromStdString(FormatEngineering(2, false, peak, ',')) + "A");
  }

  // Items 0 to 3: the DC/DC stage's branch currents over the switching period.
  void DcViewsFollowTheEngine_data() {
    QTest::addColumn<int>("item");
    QTest::newRow("switch") << 0;
    QTest::newRow("diode") << 1;
    QTest::newRow("inductor") << 2;
    QTest::newRow("DC link") << 3;
  }

  void DcViewsFollowTheEngine() {
    QFETCH(int, item);
    Scene s = MakeScene();
    s.work.DeviceCurrentType = static_cast<uint8_t>(item);
    // Puts the fraction on the DC/DC stage's frequency, which also sets the time span of these
    // views.
    s.work.SwitchingFrequency = "fsw_dc1";
    s.work.DeviceCurrentScale = 1.5;
    Editor ed;
    Tlosseditorform& e = ed.e;
    Open(e, s);
    const TCircuitData& c = *s.circuit;
    const TDCDC& stage = c.DCDCs[0];
    const TCalcSettings& st = Engine().CalcSettings;
    const double f = s.work.SwitchingFrequencyValue;
    QCOMPARE(f, 3000.0);
    const CurrentView& v = e.LastCurrentView;
    FormulaParser& p = Host().MainParser();
    SetCircuitVariables(c, p, 0);
    // The scale is the inductor current at the time Ddc / f; with Ddc = 0.5 and 3000 Hz that would
    // be about 167 µs into the period. If it is not positive, the larger stage current times (2 *
    // ripple + 1.15) takes its place, so a ripple of 0.1 gives a factor of 1.35.
    const double Il = PositiveOrZero(DCDCInductorCurrentAt(c, s.device, s.work, stage.Ddc / f, p, st));
    QCOMPARE(v.Ipk, Il > 0 ? Il : (2 * s.work.CurrentRippleValue + 1.15) * std::max(stage.Iin, stage.Iout));
    QVERIFY(!v.curve.empty());
    QVERIFY(!e.LastDutyCycleView.content);
    for (size_t i : {size_t(0), size_t(137), size_t(300), v.curve.size() - 1}) {
      const WavePoint& pt = v.curve[i];
      // Stays at 1 for item 3, whose curve is constant; the branch below replaces it for the three
      // currents that vary over the period.
      double expected = 1;
      if (item <= 2) {
        QCOMPARE(pt.t, e.ViewGeometry().PixelToSwitchTime(pt.px, f));
        // The choice must match the item numbers: 0 switch, 1 diode, 2 inductor. All three are
        // divided by the same Ipk, so their curves are comparable.
        auto fn = item == 0 ? DCDCSwitchCurrentAt : item == 1 ? DCDCDiodeCurrentAt : DCDCInductorCurrentAt;
        expected = PositiveOrZero(fn(c, s.device, s.work, pt.t, p, st) / v.Ipk);
      }
      QVERIFY(std::abs(pt.value - expected * 1.5) < 1e-12);
    }
    if (item == 3) {
      // A flat line at the scale; the left label has no decimals.
      QCOMPARE(v.left.label, "L (" + QString::fromStdString(FormatEngineering(0, false, stage.Iout * 1.5, ',')) + "A)");
      QCOMPARE(v.right.label, "R (" + QString::fromStdString(FormatEngineering(2, false, stage.Iout * 1.5, ',')) + "A)");
    }
  }

  // Nothing to scale by, nothing to draw: no curve, no error box.
  void GuardedViews_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("no AC current") << "iac";
    QTest::newRow("own formula fails") << "formula";
    QTest::newRow("own formula never positive") << "negative";
    QTest::newRow("no switching frequency") << "fsw";
    QTest::newRow("no stage") << "stage";
    QTest::newRow("no grid frequency") << "grid";
  }

  void GuardedViews() {
    QFETCH(QString, what);
    Scene s = MakeScene();
    TLossFraction& w = s.work;
    if (what == "iac") s.circuit->DCAC.Iac_peak = 0;
    if (what == "formula") {
      w.DeviceCurrentType = 5;
      // The view covers only a few hundredths of a second around 0, so t-1 is negative throughout
      // and the logarithm has no value.
      w.DeviceCurrentOwnEquation = "ln(t-1)";
    }
    if (what == "negative") {
      w.DeviceCurrentType = 5;
      // Negative at all times in the view, so the formula evaluates but gives no positive peak to
      // divide by.
      w.DeviceCurrentOwnEquation = "-1-t";
    }
    if (what == "fsw") {
      w.DeviceCurrentType = 0;
      w.SwitchingFrequency = "0";
    }
    if (what == "stage") {
      w.DeviceCurrentType = 1;
      s.circuit->DCDCs.clear();
    }
    // Frequency and period are separate fields, so both are cleared. This has to follow MakeScene,
    // which restores the default settings.
    if (what == "grid") Engine().CalcSettings.GridFrequency = Engine().CalcSettings.GridPeriod = 0;
    ScriptedPrompts prompts;
    Editor ed;
    Tlosseditorform& e = ed.e;
    Open(e, s);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.PaintBox2Paint();
    QVERIFY(e.LastCurrentView.curve.empty());
    QVERIFY(e.LastCurrentView.scaleLabels.empty());
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
    // Even without a curve the box must have painted a picture.
    QVERIFY(!e.PaintBox2->Buffer.isNull());
  }

  void PluginCurrentShowsBordersOnly() {
    Scene s = MakeScene();
    s.work.DeviceCurrentType = 6;
    Editor ed;
    Open(ed.e, s);
    QVERIFY(!ed.e.LastDutyCycleView.content);
    const CurrentView& v = ed.e.LastCurrentView;
    QVERIFY(v.plugin && v.borders && v.curve.empty() && v.scaleLabels.empty());
    QCOMPARE(v.left.label, QString("L"));
    QCOMPARE(v.right.label, QString("R"));
    // Plug-in losses: current scale and offset and both duty-cycle edits off,
    // stage list and modulation on.
    ed.e.DeviceCurrentBoxChange();
    QVERIFY(!ed.e.DeviceCurrentScaleEdit->isEnabled() && !ed.e.DeviceCurrentOffsetEdit->isEnabled());
    QVERIFY(!ed.e.DutyCycleScaleEdit->isEnabled() && !ed.e.DutyCycleOffsetEdit->isEnabled());
    QVERIFY(ed.e.DCDCNumberBox->isEnabled() && ed.e.modulationbox->isEnabled());
  }

  void OwnDCModulationHidesTheBorders() {
    Scene s = MakeScene();
    s.work.DeviceCurrentType = 0;
    s.work.DeviceCurrentUseOwnDCEquation = true;
    Editor ed;
    Open(ed.e, s);
    ed.e.show();
    // A child of a hidden window counts as invisible, so without showing the editor the check that
    // the border group is hidden would pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowExposed(&ed.e));
    QVERIFY(!ed.e.LastCurrentView.borders);
    QVERIFY(!ed.e.GroupBox7->isVisible());
    ed.e.UseOwnDCModulationCheckbox->setChecked(false);
    QVERIFY(ed.e.GroupBox7->isVisible());
  }

  // The voltage view has D(t), D(t)*Mac and one curve for each level above 0, so 4 levels give 2 +
  // 3 = 5. The duty view covers half the levels, rounded down: 5 levels give k=1 and k=2.
  void LevelViews_data() {
    QTest::addColumn<int>("levels");
    QTest::addColumn<QList<double>>("voltages");
    QTest::addColumn<QStringList>("dutyLegends");
    QTest::addColumn<int>("voltageCurves");
    QTest::newRow("2 levels") << 2 << QList<double>{0, 800} << QStringList{"k=1"} << 3;
    QTest::newRow("4 levels") << 4 << QList<double>{0, 200, 400, 800} << QStringList{"k=1", "k=2"} << 5;
    QTest::newRow("5 levels") << 5 << QList<double>{0, 200, 400, 600, 800} << QStringList{"k=1", "k=2"} << 6;
    // The step for k=2 runs from 400 to 400, and its duty cycle would be divided by zero, so that
    // curve is left out while the voltage curves stay.
    QTest::newRow("equal level voltages") << 4 << QList<double>{0, 400, 400, 800} << QStringList{"k=1"} << 5;
    QTest::newRow("no level voltages") << 3 << QList<double>{} << QStringList{} << 0;
    QTest::newRow("highest level 0") << 2 << QList<double>{0, 0} << QStringList{} << 0;
  }

  void LevelViews() {
    QFETCH(int, levels);
    QFETCH(QList<double>, voltages);
    QFETCH(QStringList, dutyLegends);
    QFETCH(int, voltageCurves);
    Scene s = MakeScene();
    TGeneral& gen = s.circuit->General;
    gen.NrOfVoltageLevels = static_cast<uint8_t>(levels);
    gen.LevelVoltagesValues.assign(voltages.begin(), voltages.end());
    // The texts only give Open its number of list entries; the expected curves come from the
    // numeric values above.
    gen.LevelVoltages.assign(voltages.size(), "0");
    s.circuit->DCAC.Mac = 0.9;
    Editor ed;
    Open(ed.e, s);
    DiagramRecorder rec;
    // Painting is called directly because the tab is not open. The recorder is detached before it
    // goes out of scope, as the kit holds only a pointer to it.
    ed.e.LevelKit.SetRecorder(&rec);
    ed.e.PaintLevelViews();
    ed.e.LevelKit.SetRecorder(nullptr);
    const LevelView& u = ed.e.LastLevelVoltageView;
    const LevelView& d = ed.e.LastLevelDutyView;
    QCOMPARE(int(u.curves.size()), voltageCurves);
    QStringList legends;
    for (const LevelCurve& c : d.curves) legends << c.legend;
    QCOMPARE(legends, dutyLegends);
    QCOMPARE(d.xTitle, QString("Zeitachse"));
    const double T = Engine().CalcSettings.GridPeriod;
    if (voltageCurves > 0) {
      const double umax = voltages.back();
      QCOMPARE(u.maximum, umax);
      QCOMPARE(u.curves[0].legend, QString("D(t)"));
      QCOMPARE(u.curves[1].legend, QString("D(t)*Mac"));
      QCOMPARE(u.curves[2].legend, QString("U[1]"));
      // The curve covers one grid period in 500 steps plus the end point. Sample 125 is therefore
      // the positive crest, which reaches umax, and sample 375 the negative one, which is clipped
      // to 0.
      QCOMPARE(int(u.curves[0].t.size()), 501);
      QCOMPARE(u.curves[0].value[125], LimitValue(umax * std::sin(2 * pi * 50 * (125 / 500.0 * T)), 0, umax));
      QCOMPARE(u.curves[0].value[375], 0.0);
      QCOMPARE(u.curves[1].value[125], LimitValue(umax * std::sin(2 * pi * 50 * (125 / 500.0 * T)) * 0.9, 0, umax));
    }
    for (const LevelCurve& c : d.curves) {
      // Skips the "k=" of the legend to get the upper level of the step; the lower one is k - 1.
      const int i = c.legend.mid(2).toInt();
      for (int j : {0, 60, 125, 200}) {
        // The duty cycle is the reference's position between the two levels. With 800 V at the top
        // the crest is 800 * 0.9 = 720: for two levels that gives 720 / 800 = 0.9, while k=2
        // between 200 and 400 gives 520 / 200 = 2.6, which becomes 0.
        const double D = (voltages.back() * std::sin(2 * pi * 50 * c.t[j]) * 0.9 - voltages[i - 1]) /
                         (voltages[i] - voltages[i - 1]);
        QCOMPARE(c.value[j], LimitValueAboveToMin(D, 0, 1));  // the fraction sets values above 1 to 0
      }
    }
    // The kit drew what was computed: both paints, curve by curve, with
    // their legends, four bitmap pixels wide.
    QCOMPARE(rec.starts, 2);
    QStringList drawn;
    // The legends are expected in drawing order, the voltage view's first and the duty view's
    // after them.
    for (const LevelCurve& c : u.curves) drawn << c.legend;
    drawn << legends;
    QCOMPARE(rec.Texts("legend"), drawn);
    std::vector<const LevelCurve*> all;
    for (const LevelCurve& c : u.curves) all.push_back(&c);
    for (const LevelCurve& c : d.curves) all.push_back(&c);
    std::vector<DiagramItem> curves;
    // The width tells the level curves from anything else recorded as a curve; an extra item would
    // upset the pairing by position below.
    for (const DiagramItem& i : rec.Of("curve"))
      if (i.width == 4) curves.push_back(i);
    QCOMPARE(curves.size(), all.size());
    for (size_t k = 0; k < all.size(); ++k) {
      QCOMPARE(curves[k].color, all[k]->colour);
      QCOMPARE(curves[k].data.size(), all[k]->t.size());
      for (size_t j = 0; j < all[k]->t.size(); j += 50) {
        QCOMPARE(curves[k].data[j][0], all[k]->t[j]);
        QCOMPARE(curves[k].data[j][1], all[k]->value[j]);
      }
    }
    QVERIFY(!ed.e.PaintBox3->Picture().isNull() && !ed.e.PaintBox4->Picture().isNull());
  }

  // The level views are drawn when their tab opens, with what the controls
  // hold by then.
  void LevelViewsDrawnWhenTheirTabOpens() {
    Scene s = MakeScene();
    s.circuit->General.NrOfVoltageLevels = 3;
    s.circuit->General.LevelVoltagesValues = {0, 400, 800};
    Editor ed;
    Tlosseditorform& e = ed.e;
    Open(e, s);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    DiagramRecorder rec;
    // Attached after the window is exposed, so paints caused by showing it are not counted.
    e.LevelKit.SetRecorder(&rec);
    e.AboveOneToZeroCheckbox->setChecked(false);
    QCOMPARE(rec.starts, 0);
    // Opening the third tab draws both level views. The single duty curve fits three levels, and
    // it must already reflect the checkbox that was changed while the tab was closed.
    e.PageControl->setCurrentIndex(2);
    QCOMPARE(rec.starts, 2);
    QCOMPARE(e.LastLevelDutyView.curves.size(), size_t(1));
    // Without the limit to 0, values above 1 are held at 1.
    const auto& v = e.LastLevelDutyView.curves[0].value;
    QCOMPARE(*std::max_element(v.begin(), v.end()), 1.0);
    // Sample 125 is the crest. The step runs from 0 to 400 with 800 at the top, so the raw value
    // is 2 * Mac, and any Mac of 0.5 or more is held at 1.
    QCOMPARE(v[125], 1.0);
    e.LevelKit.SetRecorder(nullptr);
  }

  // The preview sums the thermal resistances by the calculation's own rule.
  void ThermalPreview_data() {
    QTest::addColumn<double>("parallel");
    QTest::addColumn<bool>("zth");
    QTest::addColumn<bool>("scale");
    QTest::newRow("one chip") << 1.0 << false << true;
    QTest::newRow("two chips, Zth") << 2.0 << true << true;
    QTest::newRow("three chips, unscaled") << 3.0 << true << false;
  }

  void ThermalPreview() {
    QFETCH(double, parallel);
    QFETCH(bool, zth);
    QFETCH(bool, scale);
    Scene s = MakeScene();
    SetDeviceSetup(*s.circuit, s.device, 1, parallel, std::nullopt);
    Editor ed;
    Open(ed.e, s);
    ed.e.zthcheckbox->setChecked(zth);
    ed.e.scalezthcheckbox->setChecked(scale);
    // The last row turns scaling off for Rth1 and Zth only; Rth2 and Rth3 stay scaled, so the sum
    // mixes both kinds.
    ed.e.scalerth1checkbox->setChecked(scale);
    QCOMPARE(ed.e.rth1lbl->text(), QString("Rth1 = 0,20000 K/W"));
    QCOMPARE(ed.e.rth3lbl->text(), QString("Rth3 = 0,01000 K/W"));
    QCOMPARE(ed.e.zth10slbl->text(), QString("Zth(oo s) = 0,12000 K/W"));
    // With 1.0 as the loss, the temperature rise has the same number as the total resistance, so
    // it can be compared with a label in K/W.
    const double rise =
        CalcTemperatureRise(s.device, s.work, GetDeviceSetup(*s.circuit, s.device), 1.0, Engine().CalcSettings);
    QCOMPARE(ed.e.rthsumlbl->text(), "Rth_sum = " + QString::fromStdString(FormatFixed(rise, 15, 5, ',')) + " K/W");
    // A hand-worked check beside the engine's own rule: with scaling on, each resistance counts
    // twice, matching the device's two chips per module, so the sum is 0.4 + 0.1 + 0.02 = 0.52.
    if (parallel == 1 && !zth && scale) QCOMPARE(rise, 0.2 * 2 + 0.05 * 2 + 0.01 * 2);
  }

  // Opening on a stage without CCM keeps a stored negative current silently;
  // choosing such a stage for it warns.
  void NegativeCurrentWarnsOnlyOnAUserChoice() {
    Scene s = MakeScene();
    TDCDC ccm = NewDCDCStage();
    ccm.DCDCType = "Boost_CCM";
    ccm.Description = "Zweiter";
    // The CCM stage becomes index 1 and the preset's own stage stays at 0, so the editor opens on
    // a stage that allows a negative current.
    s.circuit->DCDCs.push_back(ccm);
    s.work.DeviceCurrentType = 2;
    s.work.UseDCDCNumber = 1;
    s.work.UseNegativeCurrent = true;
    ScriptedPrompts prompts;
    Editor ed;
    Open(ed.e, s);
    QVERIFY(s.work.UseNegativeCurrent);
    // Leaving the CCM stage gives one message and clears the negative current in both the working
    // copy and the checkbox. The new stage itself is kept.
    ed.e.DCDCNumberBox->setCurrentIndex(0);
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Message).size(), size_t(1));
    QVERIFY(!s.work.UseNegativeCurrent);
    QVERIFY(!ed.e.UseNegativeCurrentCheckbox->isChecked());
    QCOMPARE(s.work.UseDCDCNumber, uint8_t(0));
  }

  // The window in German and English; pictures go to ZEPHALON_GRAB_DIR when set.
  void Grabs() {
    Scene s = MakeScene();
    s.circuit->General.NrOfVoltageLevels = 3;
    s.circuit->General.LevelVoltagesValues = {0, 400, 800};
    s.circuit->DCAC.Mac = 0.85;
    s.work.IntegrationBorderL = 0.2 * pi;
    s.work.IntegrationBorderR = 1.1 * pi;
    const QString dir = qEnvironmentVariable("ZEPHALON_GRAB_DIR");
    for (const char* lang : {"de", "en"}) {
      // German needs no catalogue because the texts are written in it; English comes from the
      // compiled file, and the test fails if that cannot be loaded.
      if (QByteArray(lang) == "en") {
        auto cat = std::make_shared<MoCatalogue>();
        QVERIFY(cat->Load(ZEPHALON_BIN_DIR "/locale/en/LC_MESSAGES/default.mo"));
        SetActiveCatalogue(cat);
      }
      // A new editor for each language. The catalogue has to be active before Retranslate, and the
      // lists are filled only afterwards.
      Tlosseditorform e;
      e.Retranslate();
      Open(e, s);
      e.show();
      QVERIFY(QTest::qWaitForWindowExposed(&e));
      for (int tab = 0; tab < 3; ++tab) {
        e.PageControl->setCurrentIndex(tab);
        // Lets the paints caused by the tab change run before the picture is taken.
        QApplication::processEvents();
        const QImage img = e.grab().toImage();
        QVERIFY(!img.isNull());
        // Without the environment variable the test still opens and grabs all three tabs but
        // writes nothing. With it the files are named like losseditor-de-0.png.
        if (!dir.isEmpty()) img.save(QDir(dir).filePath(QString("losseditor-%1-%2.png").arg(lang).arg(tab)));
      }
    }
    SetActiveCatalogue(nullptr);
  }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(LossEditorTest)
#include "tst_losseditor.moc"
