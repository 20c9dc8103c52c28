// The IGBT editor through its window: the sets and sub-sets of every family
// tab, the selection rules, the grids under a German and an English locale,
// the refusals, the thermal grid, the coefficient copy, OK and Cancel.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include "datafiles/devicexml.h"
#include "editors/curvefitcache.h"
#include "editors/igbteditfrm.h"
#include "editors/importfrm.h"
#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/devices.h"
#include "engine/headless_host.h"
#include "platform/format.h"
#include "platform/gui/diagram/recorder.h"
#include "platform/gui/prompts.h"
#include "platform/language.h"
#include "platform/translation.h"

namespace {

using Kind = ScriptedPrompts::Kind;

// A switch with three conduction sets, two sets of each energy family over
// current (voltages 600 and 800 V) and two over gate resistor.
TDevice SampleDevice() {
  // Fields left unset here keep what NewDevice gives them. Many tests below hard-code numbers,
  // labels and set counts from this sample, so a change here has to be followed through them.
  TDevice d = NewDevice(DeviceIGBT);
  d.Identifier = "S1";
  d.Name = "HB-1200";
  d.Manufacturer = "Beispiel";
  d.Current = 300;
  d.Voltage = 1200;
  d.NumberOfParallelChipsPerModule = 2;
  for (int t : {25, 125, 150}) {
    TConductionLosses c;
    c.Temperature = t;
    c.GateVoltage = 15;
    c.Currents = {0, 50, 100, 200, 300};
    // Only the second point depends on the temperature, 0.825 V at 25 °C, 0.925 V at 125 °C and
    // 0.95 V at 150 °C, which is enough to make the three curves differ.
    c.VoltageDrops = {0, 0.8 + t / 1000.0, 1.1, 1.5, 1.9};
    d.ConductionLosses.push_back(c);
  }
  for (int t : {25, 150}) {
    TSwitchingOnLosses on;
    on.Temperature = t;
    on.GateOnResistor = 2.2;
    TSwitchingOffLosses off;
    off.Temperature = t;
    off.GateOffResistor = 3.3;
    // Voltages, Currents and the energies are parallel arrays: index i in each describes the same
    // sub-set, so every pass must push to all of them. The coefficients, one per sub-set, follow
    // from the fit at the end.
    for (uint16_t u : {600, 800}) {
      on.Voltages.push_back(u);
      on.Currents.push_back({10, 20, 40});
      // Energies are stored in joules. Only the first value varies with the voltage: 0.001 at 600
      // V and about 0.00133 at 800 V. The middle value stays 0.002 for each sub-set, so grid tests
      // can expect "2,00000" mJ in row 1 whichever voltage is selected.
      on.Eon.push_back({0.001 * u / 600, 0.002, 0.005});
      off.Voltages.push_back(u);
      off.Currents.push_back({10, 20, 40});
      off.Eoff.push_back({0.0008, 0.0017, 0.004 * u / 600});
    }
    d.SwitchingOnLosses.push_back(on);
    d.SwitchingOffLosses.push_back(off);
    // A gate-resistor set is a single curve per temperature: voltage and current are plain fields
    // of the set, not a list of sub-sets as above.
    TSwitchingOnRgLosses onRg;
    onRg.Temperature = t;
    onRg.Voltage = 600;
    onRg.Current = 300;
    onRg.Resistors = {1, 2, 5, 10};
    onRg.Eon = {0.01, 0.012, 0.02, 0.035};
    d.SwitchingOnRgLosses.push_back(onRg);
    TSwitchingOffRgLosses offRg;
    offRg.Temperature = t;
    offRg.Voltage = 600;
    offRg.Current = 300;
    offRg.Resistors = {1, 2, 5, 10};
    offRg.Eoff = {0.02, 0.021, 0.025, 0.03};
    d.SwitchingOffRgLosses.push_back(offRg);
  }
  d.Zth_r = {0.01, 0.03};
  d.Zth_tau = {0.001, 0.01};
  // OK refits and sorts the device. Doing both here puts the sample in that state already, so the
  // tests that compare the device before and after OK see only what the editor itself changed.
  CalcSwitchCoefficients(d);
  SortDeviceCurves(d);
  return d;
}

// Compares devices by what is stored: two devices whose files have the same bytes are equal as far
// as the file format goes. The function writes to path, so callers pass a name inside a temporary
// folder and use a different name for each side.
QByteArray DeviceFileBytes(const TDevice& d, const QString& path) {
  SaveDeviceFile(path.toStdString(), d, DeviceFileKind::IGBT, ',');
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Reduces the recorded prompts to their texts in the order asked, so one comparison with a list
// checks wording, order and count together.
QStringList Texts(const std::vector<ScriptedPrompts::Asked>& asked) {
  QStringList out;
  for (const auto& a : asked) out << a.text;
  return out;
}

QStringList Items(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// Types into a grid cell as the cell editor commits it.
void Type(QTableWidget* grid, int row, int column, const QString& text) { grid->item(row, column)->setText(text); }

// The refusal as shown in German, the language init() selects. It has to match the displayed text
// letter for letter.
const char* const kRefused =
    "Der eingegebene Wert ist ungültig oder bereits vorhanden. Bitte geben Sie einen neuen Wert ein...";

}  // namespace

// Each test function, and each data row of one, gets its own editor from init() and loses it in
// cleanup(). A test hands a device over with Open(), drives the widgets or queues answers in a
// ScriptedPrompts, then reads the result from device_.
class IGBTEditorTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TIGBTEditForm> editor_;
  // The editor holds a pointer to this object and writes into it while the user edits, so the
  // tests read results here. Open() assigns a new value instead of making a new object, which
  // keeps the address valid across several openings.
  TDevice device_;

  // The device must be in place before show(), because showing is when the editor takes over its
  // data. To open again within a test, close with OK first: show() on a window that is already
  // visible triggers nothing. The form object is then the same one, so its selections carry over.
  TIGBTEditForm& Open(const TDevice& d) {
    device_ = d;
    editor_->Device = &device_;
    editor_->show();
    return *editor_;
  }

  // The index equals the page index in PageControl, so one number serves both to show a page and
  // to reach its controls. Valid values are 0 to 4; page 5 holds the formulas and has no curve
  // tab.
  TCurveFamilyTab* Tab(int index) {
    TCurveFamilyTab* tabs[] = {editor_->ConductionTab, editor_->SwitchOnTab, editor_->SwitchOnRgTab,
                               editor_->SwitchOffTab, editor_->SwitchOffRgTab};
    return tabs[index];
  }

 private slots:
  void initTestCase() { SetUserDecimalSeparator(','); }

  // Runs before each data row too, so selection, zoom and the remembered database file cannot leak
  // from one test into the next. The language is set every time because Languages() may leave it
  // at English.
  void init() {
    editor_ = std::make_unique<TIGBTEditForm>();
    SwitchLanguage("de", ZEPHALON_BIN_DIR "/locale");
  }

  // The locale and the separator are put back here and not at the end of the tests that change
  // them: a failing QCOMPARE or QVERIFY returns from the test at once, but cleanup() still runs.
  void cleanup() {
    editor_->hide();
    editor_.reset();
    QLocale::setDefault(QLocale::c());
    SetUserDecimalSeparator(',');
  }

  // Opening, showing every tab and OK change no stored value, also values
  // outside an edit's range or finer than its decimals.
  void OpenAndOkKeepFileBytes() {
    TDevice d = SampleDevice();
    d.Chiparea = 1.234567891234;
    d.NumberOfParallelChipsPerModule = 0;
    // If merely showing the device wrote the displayed values back, 1e-9 would be lost to rounding
    // and the -0.5 below would be lifted to the edit's lower bound of 0.
    d.Rth1 = 1e-9;
    d.Rth2 = -0.5;
    d.ConductionLosses[0].GateVoltage = 15.25;
    d.SwitchingOnLosses[0].GateOnResistor = 2.345;
    d.SwitchingOnRgLosses[1].GateOnVoltage = 14.96;
    d.Zth_r[0] = 0.123456789012;
    // The memo works with plain line feeds while the device stores CR LF, so a two-line text also
    // checks that the conversion is undone exactly.
    d.CommentOnLossesData = "Zeile 1\r\nZeile 2";
    QTemporaryDir dir;
    const QByteArray before = DeviceFileBytes(d, dir.filePath("a.zpg"));
    TIGBTEditForm& e = Open(d);
    // Filling a page sets its widgets by program. Visiting each page once shows that none of these
    // changes is taken for user input and written to the device.
    for (int i = 0; i < 6; ++i) e.PageControl->setCurrentIndex(i);
    for (int i = 0; i < 3; ++i) e.UpperPages->setCurrentIndex(i);
    // The unit switch may change only the display; a rescaled stored energy would show up in the
    // byte comparison.
    e.UseMicroJoule->setChecked(true);
    e.OKBtn->click();
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QCOMPARE(DeviceFileBytes(device_, dir.filePath("b.zpg")), before);
  }

  // The fixture device file: read, open, OK, write gives the same bytes.
  void DeviceFileRoundTripThroughEditor() {
    TDevice d = NewDevice(DeviceIGBT);
    QVERIFY(ReadDeviceFile(ZEPHALON_TEST_DATA "/datafiles/igbt.zpg", d, DeviceFileKind::IGBT));
    QTemporaryDir dir;
    // The reference is the device written once before editing, not the fixture itself. Differences
    // in layout between the fixture and the writer therefore do not matter, only what the editor
    // changed.
    const QByteArray before = DeviceFileBytes(d, dir.filePath("a.zpg"));
    TIGBTEditForm& e = Open(d);
    e.OKBtn->click();
    QCOMPARE(DeviceFileBytes(device_, dir.filePath("b.zpg")), before);
  }

  // Cancel leaves the edits in the device; the caller restores its copy.
  void CancelLeavesRestoreToCaller() {
    TIGBTEditForm& e = Open(SampleDevice());
    const TDevice backup = device_;
    e.DeviceNameEdit->setText("Anders");
    // The new name is in the device before any button is pressed, so the Rejected result by itself
    // undoes nothing. That is why a caller needs the copy taken before the edit.
    QCOMPARE(device_.Name, std::string("Anders"));
    e.CancelBtn->click();
    QCOMPARE(e.result(), int(QDialog::Rejected));
    device_ = backup;
    QCOMPARE(device_.Name, std::string("HB-1200"));
  }

  // Enter in a head text edit ends with OK after a refit and a sort.
  void EnterInIdentifierIsOk() {
    TDevice d = SampleDevice();
    // The 25 °C set loses its coefficients and is then swapped to the back. Only a refit gives it
    // coefficients again and only a sort returns it to index 0, where both checks look for it.
    d.ConductionLosses[0].Coefficients = {};
    std::swap(d.ConductionLosses[0], d.ConductionLosses[2]);
    TIGBTEditForm& e = Open(d);
    QTest::keyClick(e.DeviceBezeichnungEdit, Qt::Key_Return);
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QCOMPARE(device_.ConductionLosses[0].Temperature, 25);
    QVERIFY(device_.ConductionLosses[0].Coefficients.Gamma != 0 || device_.ConductionLosses[0].Coefficients.Beta != 0);
  }

  // Each edit takes effect in the device at once, without OK. The memo's line feed arrives as CR
  // LF, and the ID is shown in braces but cannot be edited.
  void HeadFieldsWriteTheDevice() {
    TIGBTEditForm& e = Open(SampleDevice());
    e.DeviceManufacturerEdit->setText("Hersteller X");
    e.CurrentEdit->setValue(450);
    e.ChipAreaEdit->setValue(2.5);
    e.Rth3Edit->setValue(0.02);
    e.commentonlossesdatamemo->setPlainText("a\nb");
    QCOMPARE(device_.Manufacturer, std::string("Hersteller X"));
    QCOMPARE(int(device_.Current), 450);
    QCOMPARE(device_.Chiparea, 2.5);
    QCOMPARE(device_.Rth3, 0.02);
    QCOMPARE(device_.CommentOnLossesData, std::string("a\r\nb"));
    QVERIFY(e.DeviceIDEdit->isReadOnly());
    QCOMPARE(e.DeviceIDEdit->text(), QString::fromStdString(device_.ID.ToBracedString()));
  }

  // 16-bit fields, the Rth lower bound and the zoom are bounded.
  void EditsAreBounded() {
    TIGBTEditForm& e = Open(SampleDevice());
    for (QSpinBox* s : {e.CurrentEdit, e.VoltageEdit, e.ChipCountEdit}) {
      // The bound has to sit in the edit: 70000 cut down to 16 bits would be stored as 70000 -
      // 65536 = 4464, a plausible but wrong value.
      s->setValue(70000);
      QCOMPARE(s->value(), 65535);
    }
    QCOMPARE(int(device_.Current), 65535);
    e.Rth1Edit->setValue(-1);
    QCOMPARE(device_.Rth1, 0.0);
    e.PageControl->setCurrentIndex(2);
    // The edits for a set's own fields are looked up by object name. Renaming one makes findChild
    // return null, which the next check reports before the pointer is used.
    auto* rgVoltage = e.findChild<QDoubleSpinBox*>("SwitchOnRgVoltageEdit");
    QVERIFY(rgVoltage);
    rgVoltage->setValue(1e6);
    QCOMPARE(int(device_.SwitchingOnRgLosses[0].Voltage), 65535);

    QCOMPARE(e.ViewState.PaintScale, 100);
    // One step is an angle delta of 120, Qt's usual value for one wheel notch; negative steps turn
    // towards the user. sendEvent delivers directly, so the zoom can be read right after the call.
    auto wheel = [&e](int steps) {
      QWheelEvent ev(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(&e, &ev);
    };
    // Ten notches take the scale from 100 to 70, that is 3 per notch. A hundred more would lead
    // far below zero, so the scale has to stop at kMinPaintScale.
    for (int i = 0; i < 10; ++i) wheel(-1);
    QCOMPARE(e.ViewState.PaintScale, 70);
    for (int i = 0; i < 100; ++i) wheel(-1);
    QCOMPARE(e.ViewState.PaintScale, kMinPaintScale);
    // With -1 here the wheel no longer zooms: a notch upwards, which would otherwise raise the
    // scale from its minimum, leaves it where it is.
    e.ViewState.MouseOverPaintbox = -1;
    wheel(1);
    QCOMPARE(e.ViewState.PaintScale, kMinPaintScale);
  }

  // Adding a set on every tab: the temperature (and on the Ic energy tabs
  // the voltage) asked, six zero points, sorted and selected.
  void AddSet_data() {
    QTest::addColumn<int>("tab");
    for (int i = 0; i < 5; ++i) QTest::newRow(QByteArray::number(i)) << i;
  }
  void AddSet() {
    QFETCH(int, tab);
    TIGBTEditForm& e = Open(SampleDevice());
    TCurveFamilyTab* t = Tab(tab);
    e.PageControl->setCurrentIndex(tab);
    // The count is taken before the click, because the refused answers must not leave sets of
    // their own behind: after four temperature answers exactly one set is added.
    const int before = t->Family().SetCount();
    ScriptedPrompts prompts;
    // The answers are used up in order, one per question. 150 exists in each family of the sample,
    // so the same script fits all five tabs; 100 is free in each and ends the temperature
    // question.
    prompts.QueueText("150");  // exists: refused, asked again
    prompts.QueueText("-10000");  // the placeholder: refused
    prompts.QueueText("zehn");
    prompts.QueueText("100");
    // SubBox is null on the tabs without sub-sets, and there no voltage is asked. Queueing one
    // anyway would leave an answer over and fail the pending() check.
    if (t->SubBox) prompts.QueueText("700");
    t->AddBtn->click();
    // An empty queue proves that each refusal led to a new question, and that no question was
    // skipped.
    QCOMPARE(prompts.pending(), size_t(0));
    QCOMPARE(Texts(prompts.Of(Kind::Message)), QStringList({kRefused, kRefused, kRefused}));
    const auto inputs = prompts.Of(Kind::Input);
    QCOMPARE(inputs.front().text, QString("Bitte geben Sie eine Temperatur für diese Verlustdaten an..."));
    QCOMPARE(t->Family().SetCount(), before + 1);
    QCOMPARE(t->TemperatureBox->currentText(), QString("100°C"));
    // Sorting puts 100 between 25 and the next higher temperature, so the new set is not the last
    // one. The tab is asked for its selected index, which also checks that the selection followed
    // the set through the sort.
    const int s = t->SetIndex();
    QCOMPARE(t->Family().Temperature(s), 100);
    QCOMPARE(t->Family().X(s, t->SubIndex()), std::vector<double>(6, 0.0));
    QCOMPARE(t->Grid->rowCount(), 6);
    QCOMPARE(t->Grid->item(5, 1)->text(), QString("0,00000"));
    QCOMPARE(t->CountEdit->value(), 6);
    QCOMPARE(t->CoeffLabels[0]->text(), QString("0,000E+0"));
    if (t->SubBox) {
      QCOMPARE(inputs.back().text, QString("Bitte geben Sie eine Kommutierungsspannung für diese Verlustdaten an..."));
      // The sub-set list belongs to the selected set, and the new one has just the voltage entered
      // for it; the 600 V and 800 V of the other sets must not appear.
      QCOMPARE(Items(t->SubBox), QStringList({"700V"}));
    }
    for (int i = 1; i < t->Family().SetCount(); ++i)
      QVERIFY(t->Family().Temperature(i - 1) <= t->Family().Temperature(i));
  }

  // Cancel at any step adds nothing: no placeholder set stays behind.
  void CancelledAddLeavesNothing_data() {
    // One answered step means that the temperature was already accepted when the voltage question
    // is cancelled. The half-made set then has to be taken out again, which is the harder case.
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("answers");  // answered steps before the cancel
    QTest::newRow("conduction, temperature") << 0 << 0;
    QTest::newRow("Eon(Ic), temperature") << 1 << 0;
    QTest::newRow("Eon(Ic), voltage") << 1 << 1;
    QTest::newRow("Eoff(Ic), voltage") << 3 << 1;
    QTest::newRow("Eoff(Rg), temperature") << 4 << 0;
  }
  void CancelledAddLeavesNothing() {
    QFETCH(int, tab);
    QFETCH(int, answers);
    TIGBTEditForm& e = Open(SampleDevice());
    const TDevice before = device_;
    ScriptedPrompts prompts;
    // 75 is not used by any set of the sample, so it is accepted at the first try and the cancel
    // meets the voltage question.
    if (answers) prompts.QueueText("75");
    prompts.QueueCancel();
    Tab(tab)->AddBtn->click();
    QTemporaryDir dir;
    QCOMPARE(DeviceFileBytes(device_, dir.filePath("b.zpg")), DeviceFileBytes(before, dir.filePath("a.zpg")));
    QVERIFY(prompts.Of(Kind::Message).empty());
    (void)e;
  }

  void EditAndRemoveSet() {
    TIGBTEditForm& e = Open(SampleDevice());
    TCurveFamilyTab* t = e.ConductionTab;
    t->TemperatureBox->setCurrentIndex(1);
    ScriptedPrompts prompts;
    // Editing accepts a temperature that adding would refuse: the 125 °C set becomes a second 25
    // °C set and keeps its place at index 1.
    prompts.QueueText("25");  // no test against the other sets, no sort
    t->EditBtn->click();
    QCOMPARE(prompts.Of(Kind::Input).front().text,
             QString("Bitte geben Sie eine neue Temperatur für die aktuellen Verlustdaten an..."));
    QCOMPARE(Items(t->TemperatureBox), QStringList({"25°C", "25°C", "150°C"}));
    prompts.QueueCancel();
    t->EditBtn->click();
    QCOMPARE(Items(t->TemperatureBox), QStringList({"25°C", "25°C", "150°C"}));
    t->RemoveBtn->click();
    QCOMPARE(Items(t->TemperatureBox), QStringList({"25°C", "150°C"}));
    // The selection stays at index 1, which now means the 150 °C set that moved up. The next two
    // clicks remove that set and then the last 25 °C set, leaving the family empty.
    QCOMPARE(t->TemperatureBox->currentIndex(), 1);
    t->RemoveBtn->click();
    t->RemoveBtn->click();
    QCOMPARE(t->TemperatureBox->count(), 0);
    // Without a set, the controls that need one are disabled, while adding and the choice of the
    // fit method stay available. The grid keeps a single blank row instead of none.
    QVERIFY(!t->TemperatureBox->isEnabled());
    QVERIFY(!t->Grid->isEnabled());
    QVERIFY(!t->RemoveBtn->isEnabled());
    QVERIFY(t->AddBtn->isEnabled());
    QVERIFY(e.UseAlternativeInterpolationMethodCheckbox->isEnabled());
    QCOMPARE(t->Grid->rowCount(), 1);
    QCOMPARE(t->Grid->item(0, 0)->text(), QString());
  }

  // On every tab: a temperature changed, a point typed and refitted on
  // leaving the grid, the last set removed (rule A: the new last set; rule B:
  // the first).
  void EditRefitRemoveOnEveryTab_data() {
    // With only two sets, both rules end at 25 °C; the conduction row with its three sets is where
    // the new last set and the first one differ. SelectionRules() covers the other rule with three
    // sets.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("afterRemove");
    QTest::newRow("Uce(Ic)") << 0 << "125°C";
    QTest::newRow("Eon(Ic)") << 1 << "25°C";
    QTest::newRow("Eon(Rg)") << 2 << "25°C";
    QTest::newRow("Eoff(Ic)") << 3 << "25°C";
    QTest::newRow("Eoff(Rg)") << 4 << "25°C";
  }
  void EditRefitRemoveOnEveryTab() {
    QFETCH(int, tab);
    QFETCH(QString, afterRemove);
    TIGBTEditForm& e = Open(SampleDevice());
    TCurveFamilyTab* t = Tab(tab);
    e.PageControl->setCurrentIndex(tab);
    const int last = t->Family().SetCount() - 1;
    t->TemperatureBox->setCurrentIndex(last);
    ScriptedPrompts prompts;
    prompts.QueueText("175");
    t->EditBtn->click();
    QCOMPARE(t->Family().Temperature(last), 175);
    QCOMPARE(t->TemperatureBox->currentText(), QString("175°C"));

    const TCoefficients before = t->Family().Coefficients(last, t->SubIndex());
    Type(t->Grid, 1, 1, "7,5");
    // Typing stores the point but leaves the coefficients alone, so for a while the two do not
    // belong together. GridExit() closes that gap; it is called directly here, which spares the
    // test an active window.
    QCOMPARE(t->Family().Coefficients(last, t->SubIndex()), before);  // no refit while typing
    t->GridExit();
    QVERIFY(!(t->Family().Coefficients(last, t->SubIndex()) == before));
    // The engine's full refit of a copy must change nothing. This shows that the edited curve was
    // fitted as the engine does it, and that the coefficients of the other curves are still
    // current.
    TDevice refitted = device_;
    CalcSwitchCoefficients(refitted);
    QVERIFY(refitted == device_);
    QCOMPARE(t->CoeffLabels[0]->text(), CoefficientText(t->Family().Coefficients(last, t->SubIndex()).Alpha));

    t->RemoveBtn->click();
    QCOMPARE(t->Family().SetCount(), last);
    QCOMPARE(t->TemperatureBox->currentText(), afterRemove);
  }

  // Leaving the grid for another control of the window refits.
  void FocusLeavingTheGridRefits() {
    TIGBTEditForm& e = Open(SampleDevice());
    e.activateWindow();
    // Keyboard focus is given only within the active window, so the test has to wait for
    // activation before it can move the focus. The QTRY checks then let the event loop deliver the
    // focus changes.
    QVERIFY(QTest::qWaitForWindowActive(&e));
    TCurveFamilyTab* t = e.ConductionTab;
    t->Grid->setFocus();
    QTRY_VERIFY(t->Grid->hasFocus());
    Type(t->Grid, 2, 1, "1,4");
    const TCoefficients before = device_.ConductionLosses[0].Coefficients;
    t->CountEdit->setFocus();
    QTRY_VERIFY(!(device_.ConductionLosses[0].Coefficients == before));
  }

  void AutoRotation() {
    TIGBTEditForm& e = Open(SampleDevice());
    QVERIFY(e.Timer1->isActive());
    const int azimuth = e.ViewState.PaintPosition;
    // The timer is already running during this wait, yet the position stays the same: the checkbox
    // decides about the turning, not the timer. Hiding the window is what stops the timer.
    QTest::qWait(120);
    QCOMPARE(e.ViewState.PaintPosition, azimuth);
    e.AutoRotateCheckbox->setChecked(true);
    QTRY_VERIFY(e.ViewState.PaintPosition > azimuth);
    e.hide();
    QVERIFY(!e.Timer1->isActive());
  }

  // A set without a sub-set (from a file) leaves its grid and edits disabled.
  void SetWithoutSubSet() {
    TDevice d = SampleDevice();
    // The four arrays are parallel, one entry per sub-set, so they are emptied together; clearing
    // just some would make an inconsistent set rather than one without sub-sets.
    d.SwitchingOnLosses[0].Voltages.clear();
    d.SwitchingOnLosses[0].Currents.clear();
    d.SwitchingOnLosses[0].Eon.clear();
    d.SwitchingOnLosses[0].Coefficients.clear();
    TIGBTEditForm& e = Open(d);
    TCurveFamilyTab* t = e.SwitchOnTab;
    t->TemperatureBox->setCurrentIndex(0);
    // The set itself still exists: it can be removed or given a first sub-set. What needs a curve,
    // such as the grid, the sub-set list and the first field edit, is off until 600 V is added.
    QVERIFY(t->AddSubBtn->isEnabled());
    QVERIFY(t->RemoveBtn->isEnabled());
    QVERIFY(!t->Grid->isEnabled());
    QVERIFY(!t->SubBox->isEnabled());
    QVERIFY(!t->FieldEdits[0]->isEnabled());
    QCOMPARE(t->Grid->rowCount(), 1);
    ScriptedPrompts prompts;
    prompts.QueueText("600");
    t->AddSubBtn->click();
    QCOMPARE(Items(t->SubBox), QStringList({"600V"}));
    QVERIFY(t->Grid->isEnabled());
  }

  // Sub-sets of the energy tabs over current: add (sorted, selected),
  // refusals, edit, remove (never the last one).
  void SubSets_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("Eon(Ic)") << 1;
    QTest::newRow("Eoff(Ic)") << 3;
  }
  void SubSets() {
    QFETCH(int, tab);
    TIGBTEditForm& e = Open(SampleDevice());
    TCurveFamilyTab* t = Tab(tab);
    e.PageControl->setCurrentIndex(tab);
    t->TemperatureBox->setCurrentIndex(1);
    ScriptedPrompts prompts;
    prompts.QueueText("0");      // the new sub-set holds 0: refused
    // 66136 is chosen because 66136 - 65536 = 600: cut to 16 bits it would turn into a voltage
    // that already exists, so the range must be tested on the number as typed.
    prompts.QueueText("66136");  // beyond 16 bits: refused
    prompts.QueueText("600");    // exists: refused
    prompts.QueueText("400");
    t->AddSubBtn->click();
    QCOMPARE(prompts.Of(Kind::Message).size(), size_t(3));
    QCOMPARE(t->TemperatureBox->currentText(), QString("150°C"));
    // The new 400 V sub-set is sorted to the front and selected there, still within the 150 °C
    // set.
    QCOMPARE(Items(t->SubBox), QStringList({"400V", "600V", "800V"}));
    QCOMPARE(t->SubBox->currentText(), QString("400V"));
    QCOMPARE(t->Grid->rowCount(), 6);

    prompts.QueueText("650");
    t->EditSubBtn->click();
    // Editing does not sort: 650 V stays in front of 600 V. The 70000 that follows is refused, and
    // cancelling the repeated question keeps the 650.
    QCOMPARE(Items(t->SubBox), QStringList({"650V", "600V", "800V"}));
    prompts.QueueText("70000");
    prompts.QueueCancel();
    t->EditSubBtn->click();
    QCOMPARE(t->SubBox->currentText(), QString("650V"));

    prompts.QueueCancel();
    t->AddSubBtn->click();
    QCOMPARE(t->SubBox->count(), 3);

    // The 800 V sub-set now sits at index 2 with its original third current of 40 A, so adding and
    // sorting moved the points along with their voltage.
    t->SubBox->setCurrentIndex(2);
    QCOMPARE(t->Grid->item(2, 0)->text(), QString("40,00000"));
    t->RemoveSubBtn->click();
    t->RemoveSubBtn->click();
    QCOMPARE(t->SubBox->count(), 1);
    // With one sub-set left the click has no effect, so a set that has sub-sets cannot lose its
    // last one this way.
    t->RemoveSubBtn->click();
    QCOMPARE(t->SubBox->count(), 1);
    QCOMPARE(t->Family().SubSetCount(1), 1);
  }

  // Rule A (conduction, gate resistor) and rule B (energies over current),
  // also from one opening to the next.
  void SelectionRules() {
    TIGBTEditForm& e = Open(SampleDevice());
    e.ConductionTab->TemperatureBox->setCurrentIndex(2);
    e.SwitchOnTab->TemperatureBox->setCurrentIndex(1);
    e.SwitchOnTab->SubBox->setCurrentIndex(1);
    e.OKBtn->click();
    TDevice two = SampleDevice();
    // This drops the 150 °C conduction set, so index 2 from the first opening no longer exists and
    // the selection moves to the last set, 125 °C. The energy tab still has its index 1 in both
    // lists and keeps 150 °C and 800 V.
    two.ConductionLosses.pop_back();
    Open(two);
    QCOMPARE(e.ConductionTab->TemperatureBox->currentText(), QString("125°C"));
    QCOMPARE(e.SwitchOnTab->TemperatureBox->currentText(), QString("150°C"));
    QCOMPARE(e.SwitchOnTab->SubBox->currentText(), QString("800V"));
    e.OKBtn->click();

    TDevice three = SampleDevice();
    // A third energy set is needed to tell the rules apart: after 175 °C is removed, a choice of
    // the last set would give 150 °C, while the test expects the first, 25 °C. The sub-set index
    // is kept, hence still 800 V.
    TSwitchingOnLosses extra = three.SwitchingOnLosses[1];
    extra.Temperature = 175;
    three.SwitchingOnLosses.push_back(extra);
    Open(three);
    e.ConductionTab->TemperatureBox->setCurrentIndex(2);
    e.ConductionTab->RemoveBtn->click();
    QCOMPARE(e.ConductionTab->TemperatureBox->currentText(), QString("125°C"));
    e.SwitchOnTab->TemperatureBox->setCurrentIndex(2);
    e.SwitchOnTab->RemoveBtn->click();
    QCOMPARE(e.SwitchOnTab->TemperatureBox->currentText(), QString("25°C"));
    QCOMPARE(e.SwitchOnTab->SubBox->currentText(), QString("800V"));
  }

  // The grids read a decimal comma or point and write a comma, whatever the
  // locale; the coefficient labels follow the user's locale.
  void GridNumbers_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("German") << "de_DE";
    QTest::newRow("English") << "en_US";
  }
  void GridNumbers() {
    QFETCH(QString, locale);
    const bool german = locale.startsWith("de");
    // The Qt locale and the program's own separator are set together, as for a real user of that
    // language, so a grid that followed either of them would show a point in the English row.
    QLocale::setDefault(QLocale(locale));
    SetUserDecimalSeparator(german ? ',' : '.');
    TIGBTEditForm& e = Open(SampleDevice());
    TCurveFamilyTab* t = e.SwitchOnTab;
    e.PageControl->setCurrentIndex(1);
    QCOMPARE(t->Grid->horizontalHeaderItem(1)->text(), QString("Eon [mJ]"));
    QCOMPARE(t->Grid->item(1, 1)->text(), QString("2,00000"));
    Type(t->Grid, 0, 1, "1,5");
    // The grid shows energies in mJ and the device holds joules: 1,5 typed is stored as 1.5 / 1000
    // = 0.0015. Currents in column 0 are stored as typed.
    QCOMPARE(device_.SwitchingOnLosses[0].Eon[0][0], 0.0015);
    Type(t->Grid, 1, 1, "2.5");
    QCOMPARE(device_.SwitchingOnLosses[0].Eon[0][1], 0.0025);
    Type(t->Grid, 2, 0, "45");
    QCOMPARE(device_.SwitchingOnLosses[0].Currents[0][2], 45.0);

    e.UseMicroJoule->setChecked(true);
    QCOMPARE(t->Grid->horizontalHeaderItem(1)->text(), QString("Eon [µJ]"));
    // The same stored 0.0015 J reads 1500 in µJ. Typing 250 stores 0.00025 J, which then reads
    // 0,25 after the switch back to mJ, so the unit in force at typing decides the factor.
    QCOMPARE(t->Grid->item(0, 1)->text(), QString("1500,00000"));
    Type(t->Grid, 0, 1, "250");
    QCOMPARE(device_.SwitchingOnLosses[0].Eon[0][0], 0.00025);
    e.UseMicroJoule->setChecked(false);
    QCOMPARE(t->Grid->item(0, 1)->text(), QString("0,25000"));

    // A bad cell names itself and changes nothing.
    ScriptedPrompts prompts;
    // Four ways to fail: two separators, no number, a lone sign, and a number beyond the range of
    // a double. Each time the cell returns to the stored value, so the grid never shows something
    // the device does not hold.
    for (const char* bad : {"1,2,3", "abc", "-", "1e999"}) {
      Type(t->Grid, 1, 1, bad);
      QCOMPARE(device_.SwitchingOnLosses[0].Eon[0][1], 0.0025);
      QCOMPARE(t->Grid->item(1, 1)->text(), QString("2,50000"));
    }
    const auto errors = prompts.Of(Kind::Error);
    QCOMPARE(errors.size(), size_t(4));
    QVERIFY(errors[1].text.contains("\"abc\""));
    // The cell at row index 1 and column index 1 is number 2 for the user, counted from one, and
    // the message has to carry that number besides the typed text.
    QVERIFY(errors[1].text.contains("2"));
    Type(t->Grid, 1, 1, "");
    QCOMPARE(device_.SwitchingOnLosses[0].Eon[0][1], 0.0025);

    // Leaving the grid refits.
    const double gammaBefore = device_.SwitchingOnLosses[0].Coefficients[0].Gamma;
    t->GridExit();
    QVERIFY(device_.SwitchingOnLosses[0].Coefficients[0].Gamma != gammaBefore);
    const QString alpha = t->CoeffLabels[0]->text();
    // The coefficient label goes by the user's separator although the grid beside it keeps its
    // comma, so in the English row both notations are on screen together.
    QCOMPARE(alpha, QString::fromStdString(FormatExponent(device_.SwitchingOnLosses[0].Coefficients[0].Alpha, 4, 0,
                                                          german ? ',' : '.')));
    QVERIFY(alpha.contains(german ? ',' : '.'));
  }

  void CountOfPoints() {
    TIGBTEditForm& e = Open(SampleDevice());
    TCurveFamilyTab* t = e.SwitchOnRgTab;
    e.PageControl->setCurrentIndex(2);
    QCOMPARE(t->CountEdit->value(), 4);
    // Growing from 4 to 8 adds points of zero, and resistors and energies grow together. Going
    // down to 5 cuts from the end, leaving the four original resistors and one of the added zeros.
    t->CountEdit->setValue(8);
    QCOMPARE(device_.SwitchingOnRgLosses[0].Resistors.size(), size_t(8));
    QCOMPARE(device_.SwitchingOnRgLosses[0].Eon[7], 0.0);
    QCOMPARE(t->Grid->rowCount(), 8);
    t->CountEdit->setValue(5);
    QCOMPARE(device_.SwitchingOnRgLosses[0].Resistors, std::vector<double>({1, 2, 5, 10, 0}));

    // A curve of fewer points than the edit's minimum is shown, not resized.
    TDevice d = SampleDevice();
    d.ConductionLosses[0].Currents = {0, 100};
    d.ConductionLosses[0].VoltageDrops = {0, 1};
    // The window must be closed before the next Open(), or show() would not load the shorter
    // curve.
    e.OKBtn->click();
    Open(d);
    e.ConductionTab->TemperatureBox->setCurrentIndex(0);
    // The edit shows 2 although it would not let a user enter so few. If showing the count counted
    // as an edit, the curve would be stretched and padded with zero points.
    QCOMPARE(e.ConductionTab->CountEdit->value(), 2);
    QCOMPARE(device_.ConductionLosses[0].Currents.size(), size_t(2));
  }

  void SetFieldsAndFitMethod() {
    TIGBTEditForm& e = Open(SampleDevice());
    auto* gate = e.findChild<QDoubleSpinBox*>("ConductionGateVoltageEdit");
    gate->setValue(12.5);
    QCOMPARE(device_.ConductionLosses[0].GateVoltage, 12.5);
    auto* rg = e.findChild<QDoubleSpinBox*>("SwitchOffGateOffResistorEdit");
    e.SwitchOffTab->TemperatureBox->setCurrentIndex(1);
    rg->setValue(4.7);
    QCOMPARE(device_.SwitchingOffLosses[1].GateOffResistor, 4.7);
    auto* current = e.findChild<QDoubleSpinBox*>("SwitchOffRgCurrentEdit");
    current->setValue(150);
    QCOMPARE(int(device_.SwitchingOffRgLosses[0].Current), 150);

    // The fit method refits every curve at once, the switching curves included.
    for (auto& s : device_.SwitchingOffLosses) s.Coefficients.assign(s.Coefficients.size(), TCoefficients{});
    const TCoefficients logFit = device_.ConductionLosses[1].Coefficients;
    e.UseAlternativeInterpolationMethodCheckbox->setChecked(true);
    QCOMPARE(int(device_.ConductionLossTrendlineMethod), 1);
    QVERIFY(device_.ConductionLosses[1].Coefficients.Alpha != logFit.Alpha);
    QVERIFY(device_.SwitchingOffLosses[0].Coefficients[0].Gamma != 0);
  }

  // "0A/0mJ am Anfang eintragen": one row, or every row of every set.
  void ZeroPointCommands() {
    TIGBTEditForm& e = Open(SampleDevice());
    e.PageControl->setCurrentIndex(3);
    e.SwitchOffTab->TemperatureBox->setCurrentIndex(1);
    e.SwitchOffTab->SubBox->setCurrentIndex(1);
    QCOMPARE(e.EoffMenu->actions().size(), 2);
    // The first command acts on the selected curve only, here 800 V at 150 °C; the 600 V curve of
    // the same set keeps its three points.
    e.EoffMenu->actions()[0]->trigger();
    QCOMPARE(device_.SwitchingOffLosses[1].Currents[1], std::vector<double>({0, 10, 20, 40}));
    QCOMPARE(device_.SwitchingOffLosses[1].Eoff[1][0], 0.0);
    QCOMPARE(device_.SwitchingOffLosses[1].Currents[0], std::vector<double>({10, 20, 40}));
    e.EoffMenu->actions()[0]->trigger();
    // The command does not look for a zero point that is already there, so using it twice gives
    // two.
    QCOMPARE(device_.SwitchingOffLosses[1].Currents[1], std::vector<double>({0, 0, 10, 20, 40}));
    e.EoffMenu->actions()[1]->trigger();
    QCOMPARE(device_.SwitchingOffLosses[0].Currents[0], std::vector<double>({0, 10, 20, 40}));
    // The selected curve had 3 points, got 2 from the single commands and 1 from the command for
    // all curves, which makes 6. Curves touched by the last command alone have 4.
    QCOMPARE(device_.SwitchingOffLosses[1].Currents[1].size(), size_t(6));
    QCOMPARE(e.SwitchOffTab->Grid->rowCount(), 6);
  }

  void ThermalGrid() {
    TDevice d = SampleDevice();
    d.Zth_r.clear();
    d.Zth_tau.clear();
    TIGBTEditForm& e = Open(d);
    QTableWidget* g = e.ZthGrid;
    QCOMPARE(g->item(0, 0)->text(), QString("Zth(t)"));
    QCOMPARE(g->item(1, 0)->text(), QString("R_i [K/W]"));
    QCOMPARE(g->item(2, 0)->text(), QString("τ_i [s]"));
    // Without thermal elements the grid shows a dash and is disabled. The first element takes the
    // place of this dash column, so the count after one click is 2: the row titles and i=1.
    QCOMPARE(g->item(1, 1)->text(), QString("-"));
    QVERIFY(!g->isEnabled());
    e.ZthAddBtn->click();
    QVERIFY(g->isEnabled());
    QCOMPARE(g->columnCount(), 2);
    QCOMPARE(g->item(0, 1)->text(), QString("i=1"));
    QCOMPARE(g->item(1, 1)->text(), QString("0,00000000"));
    e.ZthAddBtn->click();
    e.ZthAddBtn->click();
    Type(g, 1, 1, "0,35");
    // Column c holds element c - 1, with the resistance in row 1 and the time constant in row 2.
    // Row 2, column 2 is therefore Zth_tau[1].
    Type(g, 2, 2, "0.02");
    QCOMPARE(device_.Zth_r[0], 0.35);
    QCOMPARE(device_.Zth_tau[1], 0.02);
    ScriptedPrompts prompts;
    Type(g, 1, 3, "x");
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(1));
    QCOMPARE(device_.Zth_r[2], 0.0);
    // The current cell is put on the first element on purpose: the remove button takes the last
    // one regardless, so 0.35 survives and both arrays shrink together.
    g->setCurrentCell(1, 1);
    e.ZthRemoveBtn->click();
    QCOMPARE(device_.Zth_r, std::vector<double>({0.35, 0}));
    QCOMPARE(device_.Zth_tau, std::vector<double>({0, 0.02}));
  }

  void CoefficientCopy() {
    SetUserDecimalSeparator('.');
    TIGBTEditForm& e = Open(SampleDevice());
    QGuiApplication::clipboard()->setText("vorher");
    e.PageControl->setCurrentIndex(1);
    e.SwitchOnTab->TemperatureBox->setCurrentIndex(1);
    e.SwitchOnTab->SubBox->setCurrentIndex(0);
    ScriptedPrompts prompts;
    // A click on any one coefficient label copies the whole set of coefficients; here it is the
    // second label, and the text still starts with the method.
    QTest::mouseClick(e.SwitchOnTab->CoeffLabels[1], Qt::LeftButton);
    const TCoefficients c = device_.SwitchingOnLosses[1].Coefficients[0];
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    // The seven lines are method, temperature, voltage, three coefficients and a comment. The
    // conduction text further down has six, because a conduction set has no voltage to name.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QString("Methode: Polynomic"));
    QCOMPARE(lines[1], QString("Temperature: 150°C"));
    QCOMPARE(lines[2], QString("Voltage: 600V"));
    QCOMPARE(lines[4], "Beta: " + QString::fromStdString(FormatExponent(c.Beta, 18, 0, '.')));
    QVERIFY(lines[6].startsWith("Comment: All coefficients"));
    QCOMPARE(Texts(prompts.Of(Kind::Message)), QStringList({"Daten wurden in die Zwischenablage kopiert."}));

    e.PageControl->setCurrentIndex(0);
    // The method is set directly in the device so that the text's first line is known; it is read
    // at the click.
    device_.ConductionLossTrendlineMethod = 0;
    QTest::mouseClick(e.ConductionTab->CoeffLabels[0], Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text().split("\r\n").size(), 6);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("Methode: Logarithmic\r\nTemperature: 25°C\r\nAlpha: "));

    // No curve selected: the failure is told, the clipboard keeps its text.
    while (e.SwitchOffRgTab->Family().SetCount() > 0) e.SwitchOffRgTab->RemoveBtn->click();
    e.PageControl->setCurrentIndex(4);
    QGuiApplication::clipboard()->setText("vorher");
    // Drops the success messages of the two copies above, so the list compared below holds just
    // the failure.
    prompts.Clear();
    QTest::mouseClick(e.SwitchOffRgTab->CoeffLabels[2], Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("vorher"));
    QCOMPARE(Texts(prompts.Of(Kind::Message)), QStringList({"Fehler bei Export!"}));
  }

  // The file to load is taken before the load: a failed load is not repeated.
  void FileToLoadOnShow() {
    // The prompts must exist before Open(), since the load and its error message happen while the
    // window is being shown.
    ScriptedPrompts prompts;
    editor_->ZephalonFileToLoad = "/nonexistent/x.zpg";
    TIGBTEditForm& e = Open(SampleDevice());
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(1));
    QVERIFY(e.ZephalonFileToLoad.empty());
    QCOMPARE(device_.Name, std::string("HB-1200"));
    e.OKBtn->click();
    e.ZephalonFileToLoad = ZEPHALON_TEST_DATA "/datafiles/igbt.zpg";
    Open(SampleDevice());
    QCOMPARE(device_.Name, std::string("HB-1200-300"));
    QCOMPARE(e.DeviceNameEdit->text(), QString("HB-1200-300"));
    QVERIFY(e.ZephalonFileToLoad.empty());
    // Still the one error from the first opening: the failed path was not tried again when the
    // window was opened a second time.
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(1));
  }

  // Each curve tab draws its frame with its captions, once per command.
  void ViewFrames_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("Uce(Ic)") << 0 << QStringList({"Bauteilstrom [A]", "Temperatur [°C]", "Spannungsabfall [V]"});
    QTest::newRow("Eon(Ic)") << 1 << QStringList({"Bauteilstrom [A]", "Sperrspannung [V]", "Eon [mJ]"});
    QTest::newRow("Eon(Rg)") << 2 << QStringList({"Gate-Widerstand [Ω]", "Temperatur [°C]", "Eon [mJ]"});
    QTest::newRow("Eoff(Ic)") << 3 << QStringList({"Bauteilstrom [A]", "Sperrspannung [V]", "Eoff [mJ]"});
    QTest::newRow("Eoff(Rg)") << 4 << QStringList({"Gate-Widerstand [Ω]", "Temperatur [°C]", "Eoff [mJ]"});
  }
  void ViewFrames() {
    QFETCH(int, tab);
    QFETCH(QStringList, captions);
    TIGBTEditForm& e = Open(SampleDevice());
    DiagramRecorder rec;
    e.Kit.SetRecorder(&rec);
    e.PageControl->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    // The first frame of the shown page is drawn and thrown away, so the recorder counts only what
    // the add command causes. Although that command touches several widgets, the curves may be
    // drawn just once.
    rec.Clear();
    ScriptedPrompts prompts;
    prompts.QueueText("99");
    // The voltage is asked on the tabs over current only. On the others this answer stays in the
    // queue, which this test does not check.
    prompts.QueueText("500");
    Tab(tab)->AddBtn->click();
    QCoreApplication::processEvents();
    QCOMPARE(rec.starts, 1);
    QCOMPARE(rec.Texts("caption-x"), QStringList({captions[0]}));
    QCOMPARE(rec.Texts("caption-y"), QStringList({captions[1]}));
    QCOMPARE(rec.Texts("caption-z"), QStringList({captions[2]}));
    // The recorder is local to this test while the editor lives until cleanup(), so it has to be
    // detached before it goes out of scope.
    e.Kit.SetRecorder(nullptr);
  }

  // The editor's refit gives the engine's coefficients, also for a curve
  // edited back and forth and for sets whose arrays disagree in length.
  void RefitMatchesEngine() {
    TDevice d = SampleDevice();
    // These three lines damage the arrays in different ways: currents shorter than their voltages,
    // no coefficients at all, and voltage drops shorter than their currents. The cache has to
    // treat each as the engine does.
    d.SwitchingOnLosses[0].Currents.pop_back();
    d.SwitchingOffLosses[1].Coefficients.clear();
    d.ConductionLosses[2].VoltageDrops.pop_back();
    // One cache serves all three rounds, so later rounds meet results kept from earlier ones. The
    // last round returns to method 0 with other energies, where an outdated result would show.
    CurveFitCache cache;
    for (uint8_t method : {0, 1, 0}) {
      d.ConductionLossTrendlineMethod = method;
      TDevice viaEngine = d, viaCache = d;
      CalcSwitchCoefficients(viaEngine);
      cache.RefitSwitch(viaCache);
      QVERIFY(viaCache == viaEngine);
      // Changes a single energy by 1 mJ between rounds, so that one differing value must be enough
      // for the cache to fit that curve anew.
      d.SwitchingOnLosses[1].Eon[1][2] += 0.001;
    }
  }

  // Imports through the menu: a PLECS switch, a loss export and a device
  // file are taken over; a diode file of either kind is refused with a message
  // and changes nothing.
  void Imports_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("name");  // the device's name afterwards
    const QString plecs = ZEPHALON_TEST_DATA "/plecs/";
    const QString data = ZEPHALON_TEST_DATA "/datafiles/";
    QTest::newRow("PLECS IGBT") << "ImportausPLECSDatei1" << plecs + "Fuji_2MBI300XBE120-50_switch.xml" << true
                                << "Fuji_2MBI300XBE120-50";
    QTest::newRow("PLECS diode") << "ImportausPLECSDatei1" << plecs + "Fuji_2MBI300XBE120-50_diode.xml" << false
                                 << "HB-1200";
    QTest::newRow("PLECS MOSFET") << "ImportausPLECSDatei1" << plecs + "sample_plecs_switch.xml" << false << "HB-1200";
    QTest::newRow("loss export") << "ImportausQuorvelDatei1" << data + "lossexport.qvx" << true << "HB-1200";
    QTest::newRow("device file") << "ImportausZephalonDatei1" << data + "igbt.zpg" << true << "HB-1200-300";
    QTest::newRow("diode file") << "ImportausZephalonDatei1" << data + "diode.zpw" << false << "HB-1200";
    QTest::newRow("missing file") << "ImportausZephalonDatei1" << data + "weg.zpg" << false << "HB-1200";
  }
  void Imports() {
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(bool, taken);
    QFETCH(QString, name);
    TIGBTEditForm& e = Open(SampleDevice());
    const TDevice before = device_;
    QCOMPARE(e.ImportMenu->actions().size(), 5);  // three items, two dividers
    auto* a = e.ImportMenu->findChild<QAction*>(action);
    QVERIFY(a);
    ScriptedPrompts prompts;
    // A queued text also answers the file dialog; it is taken as the chosen path, so no real
    // dialog opens.
    prompts.QueueText(file);
    a->trigger();
    QCOMPARE(prompts.Of(Kind::OpenFile).size(), size_t(1));
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(taken ? 0 : 1));
    QCOMPARE(QString::fromStdString(device_.Name), name);
    QCOMPARE(e.DeviceNameEdit->text(), name);
    // A refusal must leave the whole device as it was, not just the name shown in the table of
    // cases; a partly applied import would fail here.
    if (!taken) QVERIFY(device_ == before);
    else QVERIFY(!(device_ == before));
    // The device keeps its own ID whichever file is taken over, so an import changes its contents
    // and not its identity.
    QCOMPARE(device_.ID, before.ID);
    prompts.QueueCancel();
    const TDevice after = device_;
    a->trigger();
    QVERIFY(device_ == after);
  }

  // A hand-made device file whose device is not a switch is refused.
  void DeviceFileOfAnotherType() {
    QFile in(ZEPHALON_TEST_DATA "/datafiles/igbt.zpg");
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // Guards the replacement below: without this text in the fixture nothing would be replaced,
    // and the test would import an ordinary switch file.
    QVERIFY(bytes.contains("<DeviceType>1</DeviceType>"));
    bytes.replace("<DeviceType>1</DeviceType>", "<DeviceType>3</DeviceType>");
    QTemporaryDir dir;
    QFile out(dir.filePath("d.zpg"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing writes out what is still buffered; the editor opens the same path by itself
    // afterwards.
    out.close();
    TIGBTEditForm& e = Open(SampleDevice());
    const TDevice before = device_;
    ScriptedPrompts prompts;
    prompts.QueueText(dir.filePath("d.zpg"));
    e.ImportMenu->findChild<QAction*>("ImportausZephalonDatei1")->trigger();
    const auto errors = prompts.Of(Kind::Error);
    QCOMPARE(errors.size(), size_t(1));
    QVERIFY(errors[0].text.contains("Schalter"));
    QVERIFY(device_ == before);
  }

  // A loss export with a curve of one point is refused as a whole.
  void LossExportWithAOnePointCurve() {
    QTemporaryDir dir;
    QFile out(dir.filePath("e.qvx"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("<?xml version=\"1.0\"?><LossExport><ConductionLosses><125><GateVoltage>15</GateVoltage>"
              "<Currents><Current1>100</Current1></Currents><Voltages><Voltage1>1,5</Voltage1></Voltages>"
              "</125></ConductionLosses></LossExport>");
    out.close();
    TIGBTEditForm& e = Open(SampleDevice());
    const TDevice before = device_;
    ScriptedPrompts prompts;
    prompts.QueueText(dir.filePath("e.qvx"));
    e.ImportMenu->findChild<QAction*>("ImportausQuorvelDatei1")->trigger();
    const auto errors = prompts.Of(Kind::Error);
    QCOMPARE(errors.size(), size_t(1));
    QVERIFY(errors[0].text.contains("Uce(Ic)"));
    QVERIFY(device_ == before);
  }

  void PlecsImportShowsTheFile() {
    TIGBTEditForm& e = Open(SampleDevice());
    ScriptedPrompts prompts;
    prompts.QueueText(ZEPHALON_TEST_DATA "/plecs/Fuji_2MBI300XBE120-50_switch.xml");
    e.ImportausPLECSDatei1Click();
    // The file's sets replace those of the sample instead of joining them, as the gate-resistor
    // tab shows: it had two sets and ends with none. The five thermal columns are the row titles
    // and four elements.
    QCOMPARE(Items(e.ConductionTab->TemperatureBox), QStringList({"25°C", "125°C", "150°C", "175°C"}));
    QCOMPARE(e.ConductionTab->Grid->rowCount(), 104);
    QCOMPARE(Items(e.SwitchOnTab->SubBox), QStringList({"600V"}));
    QCOMPARE(e.SwitchOnRgTab->TemperatureBox->count(), 0);
    QCOMPARE(e.ZthGrid->columnCount(), 5);
    QVERIFY(e.commentonlossesdatamemo->toPlainText().startsWith("\nExported from"));
    QCOMPARE(e.DeviceBezeichnungEdit->text(), QString("S?"));
  }

  // The database menu lists the files below the database folder; a chosen
  // file is loaded and remembered, and the overwrite command writes the
  // device then edited into it, also from a later opening.
  void DatabaseMenuAndOverwrite() {
    // Stands in for the application so that the database folder is a temporary one. The editor
    // asks for the path through the host, which must therefore be set before the menu is built.
    struct Host : HeadlessHost {
      std::string folder;
      std::string IGBTDatabasePath() const override { return folder; }
    } host;
    QTemporaryDir dir;
    host.folder = (dir.path() + "/").toStdString();
    QDir(dir.path()).mkpath("Hersteller A/leer");
    QFile::copy(ZEPHALON_TEST_DATA "/datafiles/igbt.zpg", dir.filePath("Hersteller A/modul.zpg"));
    QFile::copy(ZEPHALON_TEST_DATA "/datafiles/igbt.zpg", dir.filePath("b.zpg"));
    // A diode file under a switch file's name; diode files are not listed.
    QFile::copy(ZEPHALON_TEST_DATA "/datafiles/diode.zpw", dir.filePath("c.zpg"));
    QFile::copy(ZEPHALON_TEST_DATA "/datafiles/diode.zpw", dir.filePath("d.zpw"));
    SetHost(&host);
    TIGBTEditForm& e = Open(SampleDevice());
    e.DatabaseMenuPopup();
    QStringList top;
    for (QAction* a : e.DatabaseMenu->actions()) top << a->text();
    // Folders come before files. A file is listed by its extension alone, so the diode data named
    // c.zpg appears and is refused only when chosen, while d.zpw never shows up.
    QCOMPARE(top, QStringList({"Hersteller A", "b.zpg", "c.zpg"}));
    QMenu* sub = e.DatabaseMenu->actions()[0]->menu();
    QVERIFY(sub);
    QCOMPARE(sub->actions().size(), 1);  // the empty folder is left out
    ScriptedPrompts prompts;
    // A file that is refused is not remembered for the overwrite.
    e.DatabaseMenu->actions()[2]->trigger();
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(1));
    QVERIFY(e.LastPreConfigurationFile.empty());
    prompts.Clear();
    sub->actions()[0]->trigger();
    QCOMPARE(device_.Name, std::string("HB-1200-300"));
    const std::string target = dir.filePath("Hersteller A/modul.zpg").toStdString();
    QCOMPARE(e.LastPreConfigurationFile, target);
    e.OKBtn->click();

    TDevice other = SampleDevice();
    other.Name = "Zweites Modul";
    // Another device is now being edited, yet the remembered path from the previous opening still
    // applies, so a Yes will write this device over the database file.
    Open(other);
    prompts.QueueResult(mrNo);
    e.AktuelleDateiberschreiben1Click();
    const auto asked = prompts.Of(Kind::MessageDlg);
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0].text, "Sollen die Daten in die Datei \"" + QString::fromStdString(target) + "\" gespeichert werden?");
    QCOMPARE(asked[0].captions, QStringList({"&Ja", "&Nein"}));
    TDevice read = NewDevice(DeviceIGBT);
    QVERIFY(ReadDeviceFile(target, read, DeviceFileKind::IGBT));
    // After No the file still holds the device it was copied with; the question comes before
    // anything is written.
    QCOMPARE(read.Name, std::string("HB-1200-300"));
    prompts.QueueResult(mrYes);
    e.AktuelleDateiberschreiben1Click();
    QVERIFY(ReadDeviceFile(target, read, DeviceFileKind::IGBT));
    QCOMPARE(read.Name, std::string("Zweites Modul"));
    QVERIFY(prompts.Of(Kind::Error).empty());
    // The host is local to this test, so the global pointer to it is cleared before it goes out of
    // scope.
    SetHost(nullptr);
  }

  void ExportToDeviceFile() {
    TIGBTEditForm& e = Open(SampleDevice());
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    prompts.QueueText(dir.filePath("x.zpg"));
    e.ExportMenu->findChild<QAction*>("ExportinZephalonDatei1")->trigger();
    const auto asked = prompts.Of(Kind::SaveFile);
    QCOMPARE(asked.size(), size_t(1));
    // The proposed name is built from the manufacturer and the device name, joined by an
    // underscore.
    QCOMPARE(asked[0].file.fileName, QString("Beispiel_HB-1200.zpg"));
    QCOMPARE(asked[0].file.defaultExt, QString("zpg"));
    TDevice read = NewDevice(DeviceIGBT);
    QVERIFY(ReadDeviceFile(dir.filePath("x.zpg").toStdString(), read, DeviceFileKind::IGBT));
    QCOMPARE(read.ConductionLosses, device_.ConductionLosses);
    // Without a file loaded from the database the overwrite does nothing.
    e.AktuelleDateiberschreiben1Click();
    QVERIFY(prompts.Of(Kind::MessageDlg).empty());
  }

  // "Import aus Verlustkurve..." fills the selected curve from the datasheet
  // digitiser (energies digitised in mJ) and refits; Cancel changes nothing.
  void DatasheetImport() {
    Timportform form;
    // The editor reaches the digitiser window through this global pointer. It is set to the local
    // form for the test and back to null at the end, before the form is destroyed.
    importform = &form;
    TIGBTEditForm& e = Open(SampleDevice());
    e.PageControl->setCurrentIndex(3);
    e.SwitchOffTab->TemperatureBox->setCurrentIndex(1);
    e.SwitchOffTab->SubBox->setCurrentIndex(1);
    auto answer = [&form](bool ok) {
      // The click on the import button returns only once the dialog is finished, so the answer has
      // to be scheduled beforehand. The zero timer fires in the dialog's own event loop, supplies
      // the points and closes it.
      QTimer::singleShot(0, &form, [&form, ok] {
        form.StuetzpunkteConverted = {{10, 1}, {20, 2.5}, {30, 4}, {40, 6}};
        ok ? form.accept() : form.reject();
      });
    };
    ScriptedPrompts prompts;
    // The points are filled in for Cancel as well, so it is the dialog's result, not missing data,
    // that keeps the device unchanged.
    answer(false);
    const TDevice before = device_;
    e.SwitchOffTab->ImportBtn->click();
    QVERIFY(device_ == before);
    answer(true);
    e.SwitchOffTab->ImportBtn->click();
    QCOMPARE(form.InputUnit, QString("A"));
    QCOMPARE(form.OutputUnit, QString("mJ"));
    QCOMPARE(device_.SwitchingOffLosses[1].Currents[1], std::vector<double>({10, 20, 30, 40}));
    // The digitised 2.5 is in mJ and is stored as 0.0025 J. The four new points replace the three
    // old ones of the selected curve.
    QCOMPARE(device_.SwitchingOffLosses[1].Eoff[1][1], 0.0025);
    QCOMPARE(e.SwitchOffTab->Grid->rowCount(), 4);
    TDevice refitted = device_;
    CalcSwitchCoefficients(refitted);
    QVERIFY(refitted == device_);
    importform = nullptr;
  }

  // Every tab's texts in German and English.
  void Languages() {
    TIGBTEditForm& e = Open(SampleDevice());
    QCOMPARE(e.PageControl->tabText(5), QString("Verwendete Formeln"));
    QVERIFY(SwitchLanguage("en", ZEPHALON_BIN_DIR "/locale"));
    // Switching the language alone does not renew texts already on the widgets; Retranslate() sets
    // them again.
    e.Retranslate();
    QVERIFY(e.windowTitle() != QString("Eigenschaften von Schalter"));
    QVERIFY(e.PageControl->tabText(5) != QString("Verwendete Formeln"));
    QVERIFY(e.CancelBtn->text() != QString("Abbrechen"));
    e.PageControl->setCurrentIndex(1);
    QCOMPARE(e.SwitchOnTab->Grid->item(1, 1)->text(), QString("2,00000"));
    // Screenshots of each page are made only if this variable names a folder, and nothing about
    // them is checked. A normal run skips the block.
    const QString dir = qEnvironmentVariable("ZEPHALON_GRAB_DIR");
    if (!dir.isEmpty()) {
      // German comes last so that it is still active for the picture of the empty device below,
      // whose file name says "de".
      for (const char* lang : {"en", "de"}) {
        SwitchLanguage(lang, ZEPHALON_BIN_DIR "/locale");
        e.Retranslate();
        for (int u = 0; u < 3; ++u) {
          e.UpperPages->setCurrentIndex(u);
          // Lets pending layout and paint events run, so the picture shows the page just selected.
          QCoreApplication::processEvents();
          e.grab().save(QString("%1/igbt-%2-upper%3.png").arg(dir, lang).arg(u));
        }
        e.UpperPages->setCurrentIndex(0);
        for (int i = 0; i < 6; ++i) {
          e.PageControl->setCurrentIndex(i);
          QCoreApplication::processEvents();
          e.grab().save(QString("%1/igbt-%2-tab%3.png").arg(dir, lang).arg(i));
        }
      }
      e.OKBtn->click();
      Open(NewDevice(DeviceIGBT));
      e.PageControl->setCurrentIndex(1);
      QCoreApplication::processEvents();
      e.grab().save(QString("%1/igbt-de-empty.png").arg(dir));
    }
  }
};

// Provides main() with the application object the widgets need. The moc file has to be included
// below it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(IGBTEditorTest)
#include "tst_igbteditor.moc"
