// The diode editor through its window: head and thermal pages, the four
// curve-family tabs with their sets and sub-sets, the grids' units, the
// refusals, the digitiser and the scaling by temperature, the coefficient
// copy, the overwrite of the last device file, OK and Cancel.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "datafiles/devicexml.h"
#include "editors/diodeeditfrm.h"
#include "editors/importfrm.h"
#include "editors/importtemperaturefrm.h"
#include "editors/selectfrm.h"
#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/devices.h"
#include "platform/format.h"
#include "platform/gui/diagram/recorder.h"
#include "platform/gui/prompts.h"
#include "platform/language.h"
#include "platform/translation.h"

namespace {

using Kind = ScriptedPrompts::Kind;

// A diode with conduction sets at 25 and 150 °C, recovery energies over
// current at 25 and 125 °C (voltages 400 and 600 V), over gate resistor at
// 25 and 125 °C, and recovery charges at 125 °C (currents 100 and 200 A).
TDevice SampleDiode() {
  // The fixture must already be in the state that OK leaves behind, because several tests compare
  // a stored device with what the editor hands back. Each test takes its own copy by value, so it
  // can change the sample freely.
  TDevice d = NewDevice(DeviceDiode);
  d.Identifier = "D1";
  d.Name = "FD-1200";
  d.Manufacturer = "Beispiel";
  d.Current = 300;
  d.Voltage = 1200;
  for (int t : {25, 150}) {
    TConductionLosses c;
    c.Temperature = t;
    c.Currents = {1, 10, 50, 100, 200, 300};
    // Only the last drop depends on temperature: 2.625 V at 25 °C and 2.75 V at 150 °C. The
    // divisor is a floating-point number because t / 1000 in integers would be 0 for both sets and
    // make the two curves identical.
    c.VoltageDrops = {0.8, 1.5, 1.8, 2.0, 2.3, 2.6 + t / 1000.0};
    d.ConductionLosses.push_back(c);
  }
  for (int t : {25, 125}) {
    TSwitchingRecLosses r;
    r.Temperature = t;
    r.GateOnResistor = 2.2;
    // Voltages, Currents and Erec grow together, so index j in all three describes one sub-set.
    // The set is a fresh object in each pass of the outer loop, so the vectors start empty for
    // each temperature.
    for (uint16_t u : {400, 600}) {
      r.Voltages.push_back(u);
      r.Currents.push_back({10, 50, 100, 200});
      // The first energy alone tells the two voltages apart: 0.001 * 400 / 600 is about 0.00067 J,
      // while 600 V gives 0.001 J. ScaleRecoveryEnergyBySubSet relies on this difference to see
      // which row was taken as reference.
      r.Erec.push_back({0.001 * u / 600, 0.0025, 0.004, 0.006});
    }
    d.SwitchingRecLosses.push_back(r);
    TSwitchingRecRgLosses g;
    g.Temperature = t;
    g.Voltage = 600;
    g.Current = 300;
    g.Resistors = {1, 2, 5, 10};
    g.Erec = {0.01, 0.009, 0.007, 0.005};
    d.SwitchingRecRgLosses.push_back(g);
  }
  TSwitchingReverseRecoveryCharges q;
  q.Temperature = 125;
  q.Voltage = 600;
  q.Currents = {100, 200};
  // Stored in A/s, with the charges below in C. The grid shows 4e8 as 400 A/µs and 2e-6 as 2 µC.
  q.dIfdt = {{4e8, 1e9, 2e9, 3e9}, {4e8, 1e9, 2e9, 3e9}};
  q.Qrr = {{2e-6, 3e-6, 4e-6, 5e-6}, {3e-6, 4e-6, 5e-6, 6e-6}};
  d.SwitchingReverseRecoveryCharges.push_back(q);
  d.Zth_r = {0.01, 0.03};
  d.Zth_tau = {0.001, 0.01};
  // Fit and sort come last, after all curves are filled. OK does the same two steps, so without
  // them here an untouched device would come back from OK with other coefficients or another
  // order.
  CalcDiodeCoefficients(d);
  SortDeviceCurves(d);
  return d;
}

QByteArray FileBytes(const QString& path) {
  // Opened without the text flag, so the bytes arrive as they are on disk and a changed line
  // ending would count as a difference.
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

QByteArray DeviceFileBytes(const TDevice& d, const QString& path) {
  // Comparing two devices through the file writer checks what would really be stored, at the
  // precision of the file. The bytes are already in memory on return, so nothing depends on the
  // file afterwards.
  SaveDeviceFile(path.toStdString(), d, DeviceFileKind::Diode, ',');
  return FileBytes(path);
}

QStringList Texts(const std::vector<ScriptedPrompts::Asked>& asked) {
  // Keeps the order in which the prompts appeared, so comparing the list with an expected one
  // checks number, order and wording at once.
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

// Invalid values and duplicates are refused with the same text, so the tests tell the cases apart
// by counting the messages. The wording is German and therefore needs the language that init()
// sets.
const char* const kRefused =
    "Der eingegebene Wert ist ungültig oder bereits vorhanden. Bitte geben Sie einen neuen Wert ein...";

// Calibration of the temperature digitiser: X 0..150 °C over 300 px from
// x = 20, Y 0..2 over 400 px from y = 572.
QPoint TemperaturePoint(double celsius, double value) {
  // Pixel y grows downwards, hence the minus. For 25 °C and 1.0 the result is x = 20 + 50 = 70 and
  // y = 572 - 200 = 372; 1.2 gives y = 332. The constants have to match the axis points that
  // Scale() sets.
  return {int(std::lround(20 + celsius * 2)), int(std::lround(572 - value * 200))};
}

}  // namespace

// Each test works on one editor and one device copy. The editor changes that copy in place through
// its pointer, so a test reads device_ directly after an input to see what was stored, without
// pressing OK first. The three dialogs for selection and digitising are globals shared by the
// whole run.
class DiodeEditorTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TDiodeEditForm> editor_;
  // The device being edited. It has to outlive the open editor, which holds its address; cleanup()
  // destroys the editor first.
  TDevice device_;

  // Copies the device and shows the form, in that order, because the form reads its Device while
  // it is being shown. A second call reuses the same form and overwrites device_, so references to
  // the form from an earlier call stay valid while the values in device_ are replaced.
  TDiodeEditForm& Open(const TDevice& d) {
    device_ = d;
    editor_->Device = &device_;
    editor_->show();
    return *editor_;
  }

  // The index is also the page number in PageControl for these four pages, which is why the tests
  // pass one number to both. Page 4 holds the formulas and has no curve family, so 0 to 3 is the
  // permitted range.
  TCurveFamilyTab* Tab(int index) {
    TCurveFamilyTab* tabs[] = {editor_->ConductionTab, editor_->SwitchRecTab, editor_->SwitchRecRgTab,
                               editor_->QrrTab};
    return tabs[index];
  }

  // Runs the scaling command of `tab` with the reference chosen at `refRow`
  // (and `subRow` in the second list) and the two digitised points; the
  // lists of the selection dialog go to `items` and `second`.
  void Scale(TCurveFamilyTab* tab, int refRow, int subRow, QPoint p0, QPoint p1, QStringList* items = nullptr,
             QStringList* second = nullptr) {
    QTimer poll;  // ends with the command, so no answer is left for a later one
    poll.setInterval(10);
    // The click at the end of this function returns only when the command is over, so the dialogs
    // have to be answered from inside their own event loops. Each tick looks at which dialog is
    // visible and answers that one; a tick between two dialogs does nothing.
    connect(&poll, &QTimer::timeout, this, [&] {
      if (selectform->isVisible()) {
        if (items)
          for (int i = 0; i < selectform->ListBox1->count(); ++i) *items << selectform->ListBox1->item(i)->text();
        // The order matters: the reference is chosen and its click handler run first, and only
        // then is the second list read, so that it shows the entries belonging to refRow.
        selectform->ListBox1->setCurrentRow(refRow);
        selectform->ListBox1Click();
        if (second)
          for (int i = 0; i < selectform->ListBox2->count(); ++i) *second << selectform->ListBox2->item(i)->text();
        // A subRow of -1 leaves the second list alone, for the families without sub-sets.
        if (subRow >= 0) selectform->ListBox2->setCurrentRow(subRow);
        selectform->OKBtn->click();
      } else if (importtemperatureform->isVisible()) {
        DigitiserCalibration& c = importtemperatureform->Calibration();
        // Zero, right and top place the axes at the pixels that TemperaturePoint() assumes: 300 px
        // to the right for 150 °C and 400 px upwards for 2. Moving one of them without adapting
        // that function would shift every digitised value.
        c.MoveZero({20, 572});
        c.MoveRight({320, 572});
        c.MoveTop({20, 172});
        // Replaces whatever points an earlier command left, because the dialog lives for the whole
        // run.
        c.Points = {p0, p1};
        importtemperatureform->OKBtnClick();
      }
    });
    poll.start();
    tab->ScaleBtn->click();
  }

 private slots:
  void initTestCase() {
    // Typed and displayed numbers use this separator. The expected texts such as "2,50000" depend
    // on it.
    SetUserDecimalSeparator(',');
    // The editor's commands reach these dialogs through global pointers, so they have to exist
    // before the first scaling or import command is clicked.
    selectform = new Tselectform;
    importtemperatureform = new Timporttemperatureform;
    importform = new Timportform;
  }

  void cleanupTestCase() {
    delete selectform;
    delete importtemperatureform;
    delete importform;
    // Cleared so that no global keeps the address of a deleted form.
    selectform = nullptr;
    importtemperatureform = nullptr;
    importform = nullptr;
  }

  void init() {
    // Qt Test calls this before each test function and again before each data row, so no
    // selection, check box or view state passes from one row to the next.
    editor_ = std::make_unique<TDiodeEditForm>();
    // Set anew each time because Languages() switches to English. It comes after construction but
    // before Open(), and the German texts are expected once the form is shown.
    SwitchLanguage("de", ZEPHALON_BIN_DIR "/locale");
  }

  void cleanup() {
    editor_->hide();
    editor_.reset();
    // Undoes the global settings a test may have changed: the default locale, and the separator
    // that CoefficientCopy() sets to a point.
    QLocale::setDefault(QLocale::c());
    SetUserDecimalSeparator(',');
  }

  // Opening, showing every tab and OK change no stored value, also values
  // outside an edit's range or finer than its decimals.
  void OpenAndOkKeepFileBytes() {
    TDevice d = SampleDiode();
    d.Chiparea = 1.234567891234;
    // 0 lies below the minimum of 1 that the chip count edit accepts. Loading the value clamps the
    // display, and this clamped 1 must not be written back; the same holds for the negative Rth2
    // below.
    d.NumberOfParallelChipsPerModule = 0;
    // Too small to show in the edit's decimals, so a write-back of the displayed number would lose
    // it.
    d.Rth1 = 1e-9;
    d.Rth2 = -0.5;
    d.ConductionLosses[0].GateVoltage = 15.25;
    d.SwitchingRecLosses[0].GateOnResistor = 2.345;
    // The grid shows five decimals in mJ, so reading this energy back from its cell would cut off
    // the last digits.
    d.SwitchingRecLosses[1].Erec[0][1] = 0.00123456789;
    d.SwitchingReverseRecoveryCharges[0].dIfdt[0][0] = 4.123456789e8;
    d.Zth_r[0] = 0.123456789012;
    // Stored line ends are CR LF while a text edit works with LF alone, so the conversion has to
    // be exact in both directions.
    d.CommentOnLossesData = "Zeile 1\r\nZeile 2";
    // The curve points were changed after SampleDiode() had fitted them. Without this refit, the
    // one done by OK would change the coefficients and the files would differ for a reason this
    // test is not about.
    CalcDiodeCoefficients(d);
    QTemporaryDir dir;
    const QByteArray before = DeviceFileBytes(d, dir.filePath("a.zpw"));
    TDiodeEditForm& e = Open(d);
    // Showing each page fills its edits and grids and makes them send change signals. None of
    // these signals may be taken for an input by the user.
    for (int i = 0; i < 5; ++i) e.PageControl->setCurrentIndex(i);
    for (int i = 0; i < 3; ++i) e.UpperPages->setCurrentIndex(i);
    // Rewrites the energy cells in the other unit, again without touching the stored values.
    e.UseMicroJoule->setChecked(true);
    e.OKBtn->click();
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QCOMPARE(DeviceFileBytes(device_, dir.filePath("b.zpw")), before);

    // The fixture file: read, open, OK, write gives the same bytes.
    TDevice f = NewDevice(DeviceDiode);
    QVERIFY(ReadDeviceFile(ZEPHALON_TEST_DATA "/datafiles/diode.zpw", f, DeviceFileKind::Diode));
    const QByteArray file = DeviceFileBytes(f, dir.filePath("c.zpw"));
    // The reference e still refers to this form, which is shown again with the second device. The
    // unit box stays checked from the first opening.
    Open(f);
    e.OKBtn->click();
    QCOMPARE(DeviceFileBytes(device_, dir.filePath("d.zpw")), file);
  }

  // Enter in a head text edit ends with OK after a refit and a sort; Esc and
  // Cancel end without either and leave the restoring to the caller.
  void OkAndCancel() {
    TDevice d = SampleDiode();
    // Two traces for OK to remove: the 25 °C set loses its coefficients and then moves to second
    // place. Afterwards index 0 must be the 25 °C set again, with an Alpha other than 0, which
    // shows both the refit and the sort.
    d.ConductionLosses[0].Coefficients = {};
    std::swap(d.ConductionLosses[0], d.ConductionLosses[1]);
    TDiodeEditForm& e = Open(d);
    QTest::keyClick(e.DeviceNameEdit, Qt::Key_Return);
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QCOMPARE(device_.ConductionLosses[0].Temperature, 25);
    QVERIFY(device_.ConductionLosses[0].Coefficients.Alpha != 0);

    // d itself was never edited, since Open() copies it, so the unsorted order with 150 °C first
    // is back.
    Open(d);
    e.DeviceNameEdit->setText("Anders");
    // The name is stored while typing, not on OK. After Esc it therefore stays in the device, and
    // the caller has to keep its own copy for restoring.
    QCOMPARE(device_.Name, std::string("Anders"));
    QTest::keyClick(e.DeviceManufacturerEdit, Qt::Key_Escape);
    QCOMPARE(e.result(), int(QDialog::Rejected));
    QCOMPARE(device_.ConductionLosses[0].Temperature, 150);  // not sorted
    Open(d);
    e.CancelBtn->click();
    QCOMPARE(e.result(), int(QDialog::Rejected));
  }

  void HeadFields() {
    TDiodeEditForm& e = Open(SampleDiode());
    QCOMPARE(e.windowTitle(), QString("Eigenschaften von Diode"));
    QCOMPARE(e.CurrentEdit->toolTip(), QString("Diodennennstrom"));
    QCOMPARE(e.Options.InterpolateTemperatureEdit->value(), 125);
    QCOMPARE(e.Options.FittingCurveVoltageEdit->suffix(), QString(" V / A"));
    e.DeviceManufacturerEdit->setText("Hersteller X");
    e.DeviceBezeichnungEdit->setText("D7");
    e.CurrentEdit->setValue(450);
    e.ChipAreaEdit->setValue(2.5);
    e.Rth3Edit->setValue(0.02);
    // The edit joins lines with LF; the device receives CR LF, as the comparison below expects.
    e.commentonlossesdatamemo->setPlainText("a\nb");
    QCOMPARE(device_.Manufacturer, std::string("Hersteller X"));
    QCOMPARE(device_.Identifier, std::string("D7"));
    QCOMPARE(int(device_.Current), 450);
    QCOMPARE(device_.Chiparea, 2.5);
    QCOMPARE(device_.Rth3, 0.02);
    QCOMPARE(device_.CommentOnLossesData, std::string("a\r\nb"));
    QVERIFY(e.DeviceIDEdit->isReadOnly());
    QCOMPARE(e.DeviceIDEdit->text(), QString::fromStdString(device_.ID.ToBracedString()));
    // 16-bit fields are bounded, the chip count is at least 1.
    for (QSpinBox* s : {e.CurrentEdit, e.VoltageEdit, e.ChipCountEdit}) {
      // Without the bound, 70000 stored in 16 bits would wrap round to 70000 - 65536 = 4464, a
      // value that looks plausible and would go unnoticed.
      s->setValue(70000);
      QCOMPARE(s->value(), 65535);
    }
    QCOMPARE(int(device_.Voltage), 65535);
    e.ChipCountEdit->setValue(0);
    QCOMPARE(int(device_.NumberOfParallelChipsPerModule), 1);
    // Fields belonging to a curve set are created with an object name and looked up by it. They
    // write into the set selected on their tab, here the first one.
    auto* qrrVoltage = e.findChild<QDoubleSpinBox*>("QrrVoltageEdit");
    qrrVoltage->setValue(1e6);
    QCOMPARE(int(device_.SwitchingReverseRecoveryCharges[0].Voltage), 65535);
    auto* rgCurrent = e.findChild<QDoubleSpinBox*>("SwitchRecRgCurrentEdit");
    rgCurrent->setValue(151);
    QCOMPARE(int(device_.SwitchingRecRgLosses[0].Current), 151);
  }

  void ThermalGrid() {
    TDevice d = SampleDiode();
    // Both lists have to be cleared together, because entry i of one belongs to entry i of the
    // other.
    d.Zth_r.clear();
    d.Zth_tau.clear();
    TDiodeEditForm& e = Open(d);
    QTableWidget* g = e.ZthGrid;
    QCOMPARE(g->item(0, 0)->text(), QString("Zth(t)"));
    QCOMPARE(g->item(2, 0)->text(), QString("τ_i [s]"));
    // With no terms the grid still has one column for values, which holds placeholders and is
    // disabled so that nothing can be typed into it.
    QCOMPARE(g->item(1, 1)->text(), QString("-"));
    QVERIFY(!g->isEnabled());
    e.ZthRemoveBtn->click();  // nothing to remove
    QVERIFY(device_.Zth_r.empty());
    // Appends one term with r and tau both 0 to the two lists and enables the grid.
    e.ZthAddBtn->click();
    QVERIFY(g->isEnabled());
    QCOMPARE(g->item(0, 1)->text(), QString("i=1"));
    QCOMPARE(g->item(1, 1)->text(), QString("0,00000000"));
    e.ZthAddBtn->click();
    // Column 0 holds the headings, so column i belongs to list index i - 1: row 1 is Zth_r, row 2
    // is Zth_tau. Cell (2, 2) therefore ends up in Zth_tau[1]. One input uses a comma and the
    // other a point, and both are read.
    Type(g, 1, 1, "0,35");
    Type(g, 2, 2, "0.02");
    QCOMPARE(device_.Zth_r[0], 0.35);
    QCOMPARE(device_.Zth_tau[1], 0.02);
    ScriptedPrompts prompts;
    // A number followed by other characters is refused as a whole instead of being read as 0,1.
    // The cell then shows the stored value again.
    Type(g, 1, 2, "0,1x");
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(1));
    QCOMPARE(device_.Zth_r[1], 0.0);
    QCOMPARE(g->item(1, 2)->text(), QString("0,00000000"));
    // Removes the last term from both lists. The remaining tau is 0 because only the r of the
    // first term was typed in.
    e.ZthRemoveBtn->click();
    QCOMPARE(device_.Zth_r, std::vector<double>({0.35}));
    QCOMPARE(device_.Zth_tau, std::vector<double>({0}));
    // A stored value finer than the grid shows is kept when the grid is left.
    device_.Zth_r[0] = 0.123456789012;
    e.RefreshGUI();
    // Focus can only move to widgets on a visible page of an active window. The test needs a real
    // change of focus here, because leaving the grid is the event under test, so it waits for each
    // step to take effect.
    e.UpperPages->setCurrentIndex(1);
    e.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    g->setFocus();
    QTRY_VERIFY(g->hasFocus());
    e.Rth1Edit->setFocus();
    QTRY_VERIFY(e.Rth1Edit->hasFocus());
    QCOMPARE(device_.Zth_r[0], 0.123456789012);
  }

  // Adding a set on every tab: refusals asked again, six zero points,
  // sorted and selected; on the tabs with sub-sets the second value.
  void AddSet_data() {
    // "existing" is a temperature the sample already has on that tab. The two sub-set columns stay
    // empty for the families whose sets have no sub-sets.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("subPrompt");
    QTest::addColumn<QString>("subItem");
    QTest::newRow("Uf(If)") << 0 << "150" << QString() << QString();
    QTest::newRow("Erec(If)") << 1 << "125"
                              << "Bitte geben Sie eine Kommutierungsspannung für diese Verlustdaten an..." << "700V";
    QTest::newRow("Erec(Rg)") << 2 << "25" << QString() << QString();
    QTest::newRow("Qrr(dIfdt)") << 3 << "125" << "Bitte geben Sie einen Diodenstrom für diese Verlustdaten an..."
                                << "700A";
  }
  void AddSet() {
    QFETCH(int, tab);
    QFETCH(QString, existing);
    QFETCH(QString, subPrompt);
    QFETCH(QString, subItem);
    TDiodeEditForm& e = Open(SampleDiode());
    TCurveFamilyTab* t = Tab(tab);
    e.PageControl->setCurrentIndex(tab);
    const int before = t->Family().SetCount();
    ScriptedPrompts prompts;
    // The first three answers are refused in turn: a duplicate, the placeholder, and a value that
    // is not a whole number. The fourth, 100, is accepted.
    prompts.QueueText(existing);
    prompts.QueueText("-10000");  // the placeholder
    prompts.QueueText("1,5");
    prompts.QueueText("100");
    if (t->SubBox) {
      // As a 16-bit number this would become 4464 and be accepted, so the check has to come before
      // the conversion.
      prompts.QueueText("70000");  // beyond 16 bits
      prompts.QueueText("700");
    }
    t->AddBtn->click();
    // An empty queue shows that each refusal led to another question instead of ending the
    // command.
    QCOMPARE(prompts.pending(), size_t(0));
    const auto inputs = prompts.Of(Kind::Input);
    QCOMPARE(inputs.front().text, QString("Bitte geben Sie eine Temperatur für diese Verlustdaten an..."));
    // A list of equal texts: three refusals for the temperature, plus one for the sub-set value
    // where there is one.
    QCOMPARE(Texts(prompts.Of(Kind::Message)), QStringList(t->SubBox ? 4 : 3, kRefused));
    QCOMPARE(t->Family().SetCount(), before + 1);
    const int added = 100;
    QCOMPARE(t->TemperatureBox->currentText(), QString::number(added) + "°C");
    // The new set need not be last: on the Uf(If) tab the order becomes 25, 100, 150 °C and the
    // new set sits at index 1. The selection has to follow it through the sort.
    const int s = t->SetIndex();
    QCOMPARE(t->Family().Temperature(s), added);
    QCOMPARE(t->Family().X(s, t->SubIndex()), std::vector<double>(6, 0.0));
    QCOMPARE(t->Grid->rowCount(), 6);
    QCOMPARE(t->Grid->item(5, 1)->text(), QString("0,00000"));
    QCOMPARE(t->CountEdit->value(), 6);
    if (t->SubBox) {
      QCOMPARE(inputs.back().text, subPrompt);
      // The new set starts with exactly the sub-set that was asked for and takes none over from
      // the other sets.
      QCOMPARE(Items(t->SubBox), QStringList({subItem}));
    }
    for (int i = 1; i < t->Family().SetCount(); ++i)
      QVERIFY(t->Family().Temperature(i - 1) <= t->Family().Temperature(i));

    // Cancel at either question adds nothing.
    const TDevice kept = device_;
    for (int answers = 0; answers < (t->SubBox ? 2 : 1); ++answers) {
      prompts.Clear();
      // In the second pass the temperature is accepted and the second question cancelled. The
      // device must still be unchanged, so nothing may be inserted before both answers are known.
      if (answers) prompts.QueueText("75");
      prompts.QueueCancel();
      t->AddBtn->click();
      QVERIFY(device_ == kept);
    }
  }

  // Changing a temperature, a voltage or a current refuses a value that
  // another set (sub-set) has; the set keeps its place until OK sorts.
  void EditRefusesDuplicates() {
    TDiodeEditForm& e = Open(SampleDiode());
    TCurveFamilyTab* t = e.SwitchRecTab;
    e.PageControl->setCurrentIndex(1);
    t->TemperatureBox->setCurrentIndex(0);
    ScriptedPrompts prompts;
    // Both answers serve one click: the first is refused and asked again, the second ends the
    // command.
    prompts.QueueText("125");  // the other set's
    prompts.QueueText("25");   // its own: allowed
    t->EditBtn->click();
    QCOMPARE(Texts(prompts.Of(Kind::Message)), QStringList({kRefused}));
    QCOMPARE(Items(t->TemperatureBox), QStringList({"25°C", "125°C"}));
    prompts.Clear();
    // 175 °C stays in first place in front of 125 °C. Sorting at this point would move the set
    // under the user's selection.
    prompts.QueueText("175");
    t->EditBtn->click();
    QCOMPARE(Items(t->TemperatureBox), QStringList({"175°C", "125°C"}));
    QCOMPARE(prompts.Of(Kind::Input).front().text,
             QString("Bitte geben Sie eine neue Temperatur für die aktuellen Verlustdaten an..."));

    // Selects 600 V. Its neighbour's 400 is refused and 800 takes its place.
    t->SubBox->setCurrentIndex(1);
    prompts.Clear();
    prompts.QueueText("400");
    prompts.QueueText("800");
    t->EditSubBtn->click();
    QCOMPARE(Texts(prompts.Of(Kind::Message)), QStringList({kRefused}));
    QCOMPARE(Items(t->SubBox), QStringList({"400V", "800V"}));

    TCurveFamilyTab* q = e.QrrTab;
    e.PageControl->setCurrentIndex(3);
    prompts.Clear();
    prompts.QueueText("200");
    // Cancelling after a refusal leaves the current at 100 A.
    prompts.QueueCancel();
    q->EditSubBtn->click();
    QCOMPARE(prompts.Of(Kind::Input).front().text,
             QString("Bitte geben Sie einen neue Vorwärtsstrom für die aktuellen Verlustdaten an..."));
    QCOMPARE(Items(q->SubBox), QStringList({"100A", "200A"}));
    e.OKBtn->click();
    // The sort done by OK brings 125 °C in front of the set that was changed to 175 °C.
    QCOMPARE(device_.SwitchingRecLosses[0].Temperature, 125);
  }

  // Sub-sets: added (0, duplicates and 16-bit overflow refused), sorted and
  // selected; the last one of a set cannot be removed.
  void SubSets_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("Erec(If)") << 1;
    QTest::newRow("Qrr(dIfdt)") << 3;
  }
  void SubSets() {
    QFETCH(int, tab);
    TDiodeEditForm& e = Open(SampleDiode());
    TCurveFamilyTab* t = Tab(tab);
    e.PageControl->setCurrentIndex(tab);
    // The last set is the 125 °C one on both tabs, and it has two sub-sets to begin with.
    t->TemperatureBox->setCurrentIndex(t->Family().SetCount() - 1);
    const int set = t->SetIndex();
    const QString unit = tab == 1 ? "V" : "A";
    const int existing = t->Family().SubSetValue(set, 0);
    ScriptedPrompts prompts;
    prompts.QueueText("0");
    // 66136 - 65536 = 600, so without a range check this input would be stored as an ordinary
    // voltage or current.
    prompts.QueueText("66136");
    prompts.QueueText(QString::number(existing));
    prompts.QueueText("150");
    t->AddSubBtn->click();
    QCOMPARE(prompts.Of(Kind::Message).size(), size_t(3));
    QCOMPARE(t->SubBox->count(), 3);
    QCOMPARE(t->SubBox->currentText(), "150" + unit);
    QCOMPARE(t->Grid->rowCount(), 6);
    // Strictly ascending, which rules out equal values as well as a wrong order.
    for (int j = 1; j < 3; ++j) QVERIFY(t->Family().SubSetValue(set, j - 1) < t->Family().SubSetValue(set, j));
    // The two clicks bring the three sub-sets down to one. The next click must have no effect,
    // because a set keeps at least one sub-set.
    t->RemoveSubBtn->click();
    t->RemoveSubBtn->click();
    QCOMPARE(t->SubBox->count(), 1);
    t->RemoveSubBtn->click();  // the last one stays
    QCOMPARE(t->SubBox->count(), 1);
    QCOMPARE(t->Family().SubSetCount(set), 1);
  }

  // Units of the grids: mJ or µJ, A/µs and µC; a decimal comma or point is
  // read, a comma written; a bad cell is refused and keeps its value.
  void GridUnits() {
    TDiodeEditForm& e = Open(SampleDiode());
    TCurveFamilyTab* rec = e.SwitchRecTab;
    e.PageControl->setCurrentIndex(1);
    QCOMPARE(rec->Grid->horizontalHeaderItem(0)->text(), QString("If [A]"));
    QCOMPARE(rec->Grid->horizontalHeaderItem(1)->text(), QString("Erec [mJ]"));
    // Stored is 0.0025 J, shown as 2,5 in mJ and as 2500 in µJ. Switching the unit changes the
    // text and not the stored value.
    QCOMPARE(rec->Grid->item(1, 1)->text(), QString("2,50000"));
    e.UseMicroJoule->setChecked(true);
    QCOMPARE(rec->Grid->horizontalHeaderItem(1)->text(), QString("Erec [µJ]"));
    QCOMPARE(rec->Grid->item(1, 1)->text(), QString("2500,00000"));
    // Read in the unit that is shown at the moment: 1500 µJ is stored as 0.0015 J. With mJ
    // selected the same text would mean 1.5 J.
    Type(rec->Grid, 1, 1, "1500");
    QCOMPARE(device_.SwitchingRecLosses[0].Erec[0][1], 0.0015);
    // One check box serves both tabs that show energies, including the one that is not visible.
    QCOMPARE(e.SwitchRecRgTab->Grid->horizontalHeaderItem(1)->text(), QString("Erec [µJ]"));
    e.UseMicroJoule->setChecked(false);
    Type(rec->Grid, 2, 1, "3.5");
    QCOMPARE(device_.SwitchingRecLosses[0].Erec[0][2], 0.0035);

    TCurveFamilyTab* q = e.QrrTab;
    e.PageControl->setCurrentIndex(3);
    QCOMPARE(q->Grid->horizontalHeaderItem(0)->text(), QString("dIfdt [A/µs]"));
    QCOMPARE(q->Grid->horizontalHeaderItem(1)->text(), QString("Qrr [µC]"));
    QCOMPARE(q->Grid->item(0, 0)->text(), QString("400,00000"));
    QCOMPARE(q->Grid->item(0, 1)->text(), QString("2,00000"));
    Type(q->Grid, 1, 0, "123,4");  // stored as typed × 10^6, not ÷ 10^-6 (an ulp apart)
    Type(q->Grid, 1, 1, "3,5");
    QVERIFY(device_.SwitchingReverseRecoveryCharges[0].dIfdt[0][1] == 123400000.0);  // exact, not fuzzy
    QCOMPARE(device_.SwitchingReverseRecoveryCharges[0].Qrr[0][1], 3.5e-6);

    ScriptedPrompts prompts;
    // Two separators, no digits, a sign alone, and a number too large for a double. Each one
    // causes one error prompt and puts the old text back.
    for (const char* bad : {"1,2,3", "abc", "-", "1e999"}) {
      Type(q->Grid, 1, 1, bad);
      QCOMPARE(device_.SwitchingReverseRecoveryCharges[0].Qrr[0][1], 3.5e-6);
      QCOMPARE(q->Grid->item(1, 1)->text(), QString("3,50000"));
    }
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(4));
  }

  // On every tab: a point typed refits only when the grid is left, and the
  // refit is the engine's; removing the last set selects by the tab's rule.
  void RefitAndRemoveOnEveryTab_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("afterRemove");
    // The expected text after removing the last set: 25 °C where a second set remains, and empty
    // for the charges, which have one set only.
    QTest::newRow("Uf(If)") << 0 << "25°C";
    QTest::newRow("Erec(If)") << 1 << "25°C";
    QTest::newRow("Erec(Rg)") << 2 << "25°C";
    QTest::newRow("Qrr(dIfdt)") << 3 << "";
  }
  void RefitAndRemoveOnEveryTab() {
    QFETCH(int, tab);
    QFETCH(QString, afterRemove);
    TDiodeEditForm& e = Open(SampleDiode());
    TCurveFamilyTab* t = Tab(tab);
    e.PageControl->setCurrentIndex(tab);
    const int last = t->Family().SetCount() - 1;
    t->TemperatureBox->setCurrentIndex(last);
    const TCoefficients before = t->Family().Coefficients(last, t->SubIndex());
    // The point is stored at once but the coefficients are not, so the fit does not run on a curve
    // that is still being typed.
    Type(t->Grid, 1, 1, "7,5");
    QCOMPARE(t->Family().Coefficients(last, t->SubIndex()), before);
    // Called directly in place of a focus change, which would need an active window.
    t->GridExit();
    QVERIFY(!(t->Family().Coefficients(last, t->SubIndex()) == before));
    // Refitting a copy with the engine must change nothing. This compares the whole device, so it
    // also shows that the other curves still match their coefficients.
    TDevice refitted = device_;
    CalcDiodeCoefficients(refitted);
    QVERIFY(refitted == device_);
    QCOMPARE(t->CoeffLabels[0]->text(), CoefficientText(t->Family().Coefficients(last, t->SubIndex()).Alpha));
    t->RemoveBtn->click();
    QCOMPARE(t->Family().SetCount(), last);
    QCOMPARE(t->TemperatureBox->currentText(), afterRemove);
  }

  // A family without sets: empty disabled list, one empty grid row, every
  // command but "add" disabled.
  void EmptyFamily() {
    TDevice d = SampleDiode();
    d.SwitchingReverseRecoveryCharges.clear();
    TDiodeEditForm& e = Open(d);
    TCurveFamilyTab* q = e.QrrTab;
    e.PageControl->setCurrentIndex(3);
    QCOMPARE(q->TemperatureBox->count(), 0);
    QVERIFY(!q->TemperatureBox->isEnabled());
    QCOMPARE(q->Grid->rowCount(), 1);
    QCOMPARE(q->Grid->item(0, 0)->text(), QString());
    for (QWidget* w : std::initializer_list<QWidget*>{q->ImportBtn, q->ScaleBtn, q->EditBtn, q->RemoveBtn, q->AddSubBtn,
                                                      q->SubBox, q->Grid, q->CountEdit})
      QVERIFY(!w->isEnabled());
    QVERIFY(q->AddBtn->isEnabled());
    // click() on a disabled button does nothing, so no dialog opens and no prompt has to be
    // prepared.
    q->ScaleBtn->click();
    q->ImportBtn->click();
    QVERIFY(device_ == d);
  }

  // The count of points: 6 -> 8 appends zeros, back to 6 drops them; a
  // curve of fewer points than the edit's minimum shows its true count.
  void CountOfPoints() {
    TDevice d = SampleDiode();
    d.SwitchingRecRgLosses[0].Resistors = {1, 2};
    d.SwitchingRecRgLosses[0].Erec = {0.01, 0.009};
    TDiodeEditForm& e = Open(d);
    TCurveFamilyTab* t = e.ConductionTab;
    QCOMPARE(t->CountEdit->value(), 6);
    // Both columns of the curve grow together; the new points at index 6 and 7 are zero.
    t->CountEdit->setValue(8);
    QCOMPARE(device_.ConductionLosses[0].Currents.size(), size_t(8));
    QCOMPARE(device_.ConductionLosses[0].VoltageDrops[7], 0.0);
    QCOMPARE(t->Grid->rowCount(), 8);
    t->CountEdit->setValue(6);
    QCOMPARE(device_.ConductionLosses[0].Currents, d.ConductionLosses[0].Currents);
    e.PageControl->setCurrentIndex(2);
    e.SwitchRecRgTab->TemperatureBox->setCurrentIndex(0);
    // The edit would normally raise 2 to its minimum. It must show the true number, and displaying
    // it must not lengthen the stored curve, which the next line checks.
    QCOMPARE(e.SwitchRecRgTab->CountEdit->value(), 2);
    QCOMPARE(device_.SwitchingRecRgLosses[0].Resistors.size(), size_t(2));
  }

  void SetFieldsAndFitMethod() {
    TDiodeEditForm& e = Open(SampleDiode());
    e.findChild<QDoubleSpinBox*>("ConductionGateVoltageEdit")->setValue(12.5);
    QCOMPARE(device_.ConductionLosses[0].GateVoltage, 12.5);
    // The resistor edited next belongs to the set selected here, so the value lands at index 1.
    e.SwitchRecTab->TemperatureBox->setCurrentIndex(1);
    e.findChild<QDoubleSpinBox*>("SwitchRecGateOnResistorEdit")->setValue(4.7);
    QCOMPARE(device_.SwitchingRecLosses[1].GateOnResistor, 4.7);
    // The voltage is stored as a whole number, so 800.4 becomes 800.
    e.findChild<QDoubleSpinBox*>("SwitchRecRgVoltageEdit")->setValue(800.4);
    QCOMPARE(int(device_.SwitchingRecRgLosses[0].Voltage), 800);
    // The fit method refits every curve at once.
    for (auto& s : device_.SwitchingRecLosses) s.Coefficients.assign(s.Coefficients.size(), TCoefficients{});
    const TCoefficients logFit = device_.ConductionLosses[1].Coefficients;
    // The method concerns the conduction fit, yet the recovery coefficients cleared above must
    // come back too, which shows that the whole device was refitted.
    e.UseAlternativeInterpolationMethodCheckbox->setChecked(true);
    QCOMPARE(int(device_.ConductionLossTrendlineMethod), 1);
    QVERIFY(device_.ConductionLosses[1].Coefficients.Alpha != logFit.Alpha);
    QVERIFY(device_.SwitchingRecLosses[0].Coefficients[0].Gamma != 0);
    e.UseAlternativeInterpolationMethodCheckbox->setChecked(false);
    QCOMPARE(int(device_.ConductionLossTrendlineMethod), 0);
  }

  void CoefficientCopy() {
    // Makes the copied numbers use a point, as the expected Beta line does; cleanup() sets the
    // comma again.
    SetUserDecimalSeparator('.');
    TDiodeEditForm& e = Open(SampleDiode());
    e.PageControl->setCurrentIndex(3);
    e.QrrTab->SubBox->setCurrentIndex(1);
    ScriptedPrompts prompts;
    // A click on one label copies the complete set of coefficients, not just the one clicked.
    QTest::mouseClick(e.QrrTab->CoeffLabels[1], Qt::LeftButton);
    const TCoefficients c = device_.SwitchingReverseRecoveryCharges[0].Coefficients[1];
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QString("Methode: Polynomic"));
    // The temperature is followed by a line for the sub-set value where the family has one, which
    // puts Beta at index 4. For conduction, Alpha follows the temperature directly, as checked
    // further down.
    QCOMPARE(lines[1], QString("Temperature: 125°C"));
    QCOMPARE(lines[2], QString("Current: 200A"));
    QCOMPARE(lines[4], "Beta: " + QString::fromStdString(FormatExponent(c.Beta, 18, 0, '.')));
    QCOMPARE(Texts(prompts.Of(Kind::Message)), QStringList({"Daten wurden in die Zwischenablage kopiert."}));

    e.PageControl->setCurrentIndex(1);
    QTest::mouseClick(e.SwitchRecTab->CoeffLabels[0], Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().contains("\r\nVoltage: 400V\r\n"));
    e.PageControl->setCurrentIndex(0);
    QTest::mouseClick(e.ConductionTab->CoeffLabels[0], Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("Methode: Logarithmic\r\nTemperature: 25°C\r\nAlpha: "));

    // No curve selected: an error, the clipboard keeps its text.
    e.PageControl->setCurrentIndex(3);
    // Removes the only set of charges, so no curve is selected any more.
    e.QrrTab->RemoveBtn->click();
    // A known text, put in after the earlier copies, so that any write to the clipboard would
    // show.
    QGuiApplication::clipboard()->setText("vorher");
    prompts.Clear();
    QTest::mouseClick(e.QrrTab->CoeffLabels[2], Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("vorher"));
    QCOMPARE(Texts(prompts.Of(Kind::Message)), QStringList({"Fehler bei Export!"}));
  }

  // The datasheet digitiser fills the selected curve in stored units and refits.
  void ImportFromDigitiser() {
    TDiodeEditForm& e = Open(SampleDiode());
    e.PageControl->setCurrentIndex(3);
    e.QrrTab->SubBox->setCurrentIndex(1);
    ScriptedPrompts prompts;
    prompts.QueueResult(mrCancel);  // "&Letzte Datei"
    std::vector<TStuetzpunkt> digitised;
    // The import dialog runs inside the click below, so its answer has to be scheduled beforehand.
    // The captured variables are still alive then, because the click does not return before the
    // dialog is closed.
    QTimer::singleShot(50, importform, [&] {
      // The points are given out of order in x. Since the result is compared with the dialog's own
      // converted list, the test does not depend on how that list is ordered.
      importform->Calibration().Points = {{220, 20}, {20, 572}, {120, 300}, {420, 100}, {320, 200}, {70, 500}};
      importform->OKBtnClick();
      // Copied right after OK, to be compared with the stored curve later.
      digitised = importform->StuetzpunkteConverted;
    });
    e.QrrTab->ImportBtn->click();
    QCOMPARE(importform->InputUnit, QString("A/µs"));
    QCOMPARE(importform->OutputUnit, QString("µC"));
    QCOMPARE(Texts(prompts.Of(Kind::Message)),
             QStringList({"Bitte öffnen Sie nun den Kurvenverlauf für \"Qrr(dIfdt)\""}));
    QCOMPARE(digitised.size(), size_t(6));
    const auto& q = device_.SwitchingReverseRecoveryCharges[0];
    QCOMPARE(q.dIfdt[1].size(), size_t(6));
    // Back to stored units: A/µs times 10^6 gives A/s, and µC divided by 10^6 gives C.
    QCOMPARE(q.dIfdt[1][3], digitised[3].X * 1e6);
    QCOMPARE(q.Qrr[1][3], digitised[3].Y / 1e6);
    // The 100 A curve keeps its four points, so the import replaced the selected sub-set only.
    QCOMPARE(q.dIfdt[0].size(), size_t(4));
    TDevice refitted = device_;
    CalcDiodeCoefficients(refitted);
    QVERIFY(refitted == device_);
    QCOMPARE(e.QrrTab->Grid->rowCount(), 6);
  }

  // Worked example: reference 25 °C, target 125 °C, points (25 °C, 1.0) and
  // (125 °C, 1.2): the reference curve scaled by 1.2, then refitted.
  void ScaleByTemperature() {
    TDevice d = SampleDiode();
    d.ConductionLosses[1].Temperature = 125;
    // Eight points here against six in the target, so the length of the result shows that the
    // curve comes from the reference.
    d.ConductionLosses[0].Currents = {1, 10, 20, 40, 80, 160, 320, 400};
    d.ConductionLosses[0].VoltageDrops = {0.8, 1.5, 1.6, 1.7, 1.9, 2.2, 2.6, 2.8};
    TDiodeEditForm& e = Open(d);
    TCurveFamilyTab* t = e.ConductionTab;
    t->TemperatureBox->setCurrentIndex(1);
    ScriptedPrompts prompts;
    prompts.QueueResult(mrCancel);  // "&Letzte Datei"
    QStringList items;
    // Row 0 is the reference at 25 °C. There is no sub-set to choose, hence -1.
    Scale(t, 0, -1, TemperaturePoint(25, 1.0), TemperaturePoint(125, 1.2), &items);
    QCOMPARE(items, QStringList({"25°C", "125°C < Aktuell >"}));
    QCOMPARE(selectform->GroupBox1->title(), QString(" Bitte Referenztemperatur auswählen... "));
    QVERIFY(selectform->GroupBox2->isHidden());
    QCOMPARE(importtemperatureform->OutputUnit, QString("V"));
    QCOMPARE(Texts(prompts.Of(Kind::Message)),
             QStringList({"Bitte öffnen Sie nun den Kurvenverlauf für \"Uce(Temperatur)\""}));
    const auto& c = device_.ConductionLosses[1];
    QCOMPARE(c.Temperature, 125);
    QCOMPARE(c.Currents, d.ConductionLosses[0].Currents);
    QCOMPARE(c.VoltageDrops.size(), size_t(8));
    // 0.8 * 1.2 = 0.96, and 1.5 * 1.2 = 1.8 for the next point. Compared with a tolerance because
    // the factor is derived from pixel positions in floating point.
    QVERIFY(qFuzzyCompare(c.VoltageDrops[0], 0.96));
    QVERIFY(qFuzzyCompare(c.VoltageDrops[1], 1.8));
    // The 25 °C curve was changed above without a refit, so equality demands fresh coefficients
    // for it too and not just for the target.
    TDevice refitted = device_;
    CalcDiodeCoefficients(refitted);
    QVERIFY(refitted == device_);
    QCOMPARE(t->Grid->rowCount(), 8);

    // Points at 24 and 24.5 °C both count as 24 °C (halves to even): refused, nothing changes.
    const TDevice after = device_;
    prompts.Clear();
    prompts.QueueResult(mrCancel);
    Scale(t, 0, -1, TemperaturePoint(24, 1.0), TemperaturePoint(24.5, 1.2));
    QVERIFY(device_ == after);
    const auto warnings = prompts.Of(Kind::MessageDlg);
    // The first of the two is the question about the last file, answered with mrCancel. The second
    // is the warning about equal temperatures.
    QCOMPARE(warnings.size(), size_t(2));
    QVERIFY(warnings[1].text.contains("dieselbe"));

    // The target's own set as reference: nothing asked, nothing changed.
    prompts.Clear();
    // The empty points stand in for an answer that is not needed, since no digitising takes place.
    Scale(t, 1, -1, {}, {});
    QVERIFY(device_ == after);
    QVERIFY(prompts.asked().empty());
  }

  // "Erec(If)": the reference row is the one chosen among the reference set's voltages.
  void ScaleRecoveryEnergyBySubSet() {
    TDevice d = SampleDiode();
    // Voltages unlike those of the target, so the second list shows whose sub-sets it offers.
    d.SwitchingRecLosses[0].Voltages = {300, 900};
    TDiodeEditForm& e = Open(d);
    TCurveFamilyTab* t = e.SwitchRecTab;
    e.PageControl->setCurrentIndex(1);
    t->TemperatureBox->setCurrentIndex(1);
    t->SubBox->setCurrentIndex(0);
    ScriptedPrompts prompts;
    prompts.QueueResult(mrCancel);
    QStringList second;
    // Reference 25 °C and 900 V, target 125 °C and 400 V, factor 1.5. The first energy becomes
    // 0.001 * 1.5 = 0.0015 J; taking the 300 V row by mistake would give 0.001 J.
    Scale(t, 0, 1, TemperaturePoint(25, 1.0), TemperaturePoint(125, 1.5), nullptr, &second);
    QCOMPARE(second, QStringList({"300V", "900V"}));
    QCOMPARE(selectform->GroupBox2->title(), QString(" Bitte Referenzspannung auswählen... "));
    QCOMPARE(importtemperatureform->OutputUnit, QString("mJ"));
    const auto& target = device_.SwitchingRecLosses[1];
    // Only points are taken over; the target keeps its own voltages, and its 600 V row below stays
    // as it was.
    QCOMPARE(target.Voltages, std::vector<uint16_t>({400, 600}));
    QCOMPARE(target.Currents[0], d.SwitchingRecLosses[0].Currents[1]);
    for (size_t i = 0; i < target.Erec[0].size(); ++i)
      QVERIFY(qFuzzyCompare(target.Erec[0][i], d.SwitchingRecLosses[0].Erec[1][i] * 1.5));
    QCOMPARE(target.Erec[1], d.SwitchingRecLosses[1].Erec[1]);
    QCOMPARE(target.GateOnResistor, 2.2);
  }

  // Overwrite of the last database file: nothing without one; asks, and
  // writes only on "&Ja", the edited device into that file.
  void OverwriteLastFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Diode A.zpw");
    TDiodeEditForm& e = Open(SampleDiode());
    ScriptedPrompts prompts;
    // Without a remembered path the command ends before asking anything.
    e.OverwriteDeviceFileItem->trigger();
    QVERIFY(prompts.asked().empty());
    QVERIFY(!QFile::exists(path));

    e.LastPreConfigurationFile = path.toStdString();
    prompts.QueueResult(mrNo);
    e.OverwriteDeviceFileItem->trigger();
    const auto asked = prompts.Of(Kind::MessageDlg);
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0].text, "Sollen die Daten in die Datei \"" + path + "\" gespeichert werden?");
    QCOMPARE(asked[0].captions, QStringList({"&Ja", "&Nein"}));
    QCOMPARE(asked[0].type, MsgDlgType::Confirmation);
    QVERIFY(!QFile::exists(path));

    e.OKBtn->click();
    TDevice b = SampleDiode();
    b.Name = "Diode B";
    std::swap(b.ConductionLosses[0], b.ConductionLosses[1]);  // written as it is: no sort
    Open(b);
    prompts.QueueResult(mrYes);
    QVERIFY(e.ExportMenu->actions().contains(e.OverwriteDeviceFileItem));
    e.OverwriteDeviceFileItem->trigger();
    // The edited device is written straight from the open editor, before any OK, so the swapped
    // order of b has to appear in the file.
    QCOMPARE(FileBytes(path), DeviceFileBytes(b, dir.filePath("b.zpw")));
    QCOMPARE(e.LastPreConfigurationFile, path.toStdString());
  }

  // The file to load is read on show, before the refresh; a failed load is
  // told once and not repeated. Selections and view state carry over.
  void FileToLoadAndStateBetweenOpenings() {
    // Has to exist before Open(), because the load and its error prompt happen while the form is
    // being shown.
    ScriptedPrompts prompts;
    editor_->ZephalonFileToLoad = "/nonexistent/x.zpw";
    TDiodeEditForm& e = Open(SampleDiode());
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(1));
    // The path is cleared even though the load failed; otherwise each later opening would try
    // again and repeat the error.
    QVERIFY(e.ZephalonFileToLoad.empty());
    e.SwitchRecTab->SubBox->setCurrentIndex(1);
    e.UseMicroJoule->setChecked(true);
    e.ViewState.PaintScale = 70;
    e.PageControl->setCurrentIndex(2);
    e.OKBtn->click();
    e.ZephalonFileToLoad = ZEPHALON_TEST_DATA "/datafiles/diode.zpw";
    Open(SampleDiode());
    QCOMPARE(device_.Name, std::string("FD-1200-300"));
    QCOMPARE(e.DeviceNameEdit->text(), QString("FD-1200-300"));
    QVERIFY(e.ZephalonFileToLoad.empty());
    // Still the one error from the first opening, as the list covers the whole test.
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(1));
    // The pages start from the front again although page 2 was left open, while the energy unit
    // and the view scale are kept.
    QCOMPARE(e.PageControl->currentIndex(), 0);
    QCOMPARE(e.UpperPages->currentIndex(), 0);
    QVERIFY(e.UseMicroJoule->isChecked());
    QCOMPARE(e.ViewState.PaintScale, 70);
    // An IGBT file changes nothing.
    e.OKBtn->click();
    const TDevice before = SampleDiode();
    e.ZephalonFileToLoad = ZEPHALON_TEST_DATA "/datafiles/igbt.zpg";
    Open(before);
    QCOMPARE(device_.Name, before.Name);
  }

  // Each curve tab draws its frame with its captions.
  void ViewFrames_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("Uf(If)") << 0 << QStringList({"Vorwärtsstrom [A]", "Temperatur [°C]", "Spannungsabfall [V]"});
    QTest::newRow("Erec(If)") << 1 << QStringList({"Vorwärtsstrom [A]", "Sperrspannung [V]", "Erec [mJ]"});
    QTest::newRow("Erec(Rg)") << 2 << QStringList({"Gate-Widerstand [Ω]", "Temperatur [°C]", "Erec [mJ]"});
    QTest::newRow("Qrr(dIfdt)") << 3 << QStringList({"Stromänderung [A/µs]", "Vorwärtsstrom [A]", "Ladung [µC]"});
  }
  void ViewFrames() {
    QFETCH(int, tab);
    QFETCH(QStringList, captions);
    TDiodeEditForm& e = Open(SampleDiode());
    DiagramRecorder rec;
    e.Kit.SetRecorder(&rec);
    e.PageControl->setCurrentIndex(tab);
    // Lets the drawing caused by opening and changing the page finish, so that clearing the
    // recorder leaves only what the add command draws.
    QCoreApplication::processEvents();
    rec.Clear();
    ScriptedPrompts prompts;
    prompts.QueueText("99");
    // Used on the tabs that ask for a sub-set value; on the other two it stays in the queue.
    prompts.QueueText("500");
    Tab(tab)->AddBtn->click();
    QCoreApplication::processEvents();
    // One frame for the whole command, although it changes the data, the lists and the selection.
    QCOMPARE(rec.starts, 1);
    QCOMPARE(rec.Texts("caption-x"), QStringList({captions[0]}));
    QCOMPARE(rec.Texts("caption-y"), QStringList({captions[1]}));
    QCOMPARE(rec.Texts("caption-z"), QStringList({captions[2]}));
    // The recorder is a local object while the editor lives on until cleanup(), so the pointer has
    // to be withdrawn before this function ends.
    e.Kit.SetRecorder(nullptr);
  }

  // The texts in German and English; with ZEPHALON_GRAB_DIR set, a picture of every page.
  void Languages() {
    TDiodeEditForm& e = Open(SampleDiode());
    QCOMPARE(e.PageControl->tabText(4), QString("Verwendete Formeln"));
    QCOMPARE(e.QrrTab->ScaleBtn->text(), QString("Qrr(Tj) auswerten..."));
    QVERIFY(SwitchLanguage("en", ZEPHALON_BIN_DIR "/locale"));
    // Loading another language does not alter a form that is already open; its texts change with
    // this call.
    e.Retranslate();
    QVERIFY(e.windowTitle() != QString("Eigenschaften von Diode"));
    QVERIFY(e.PageControl->tabText(4) != QString("Verwendete Formeln"));
    QVERIFY(e.QrrTab->ScaleBtn->text() != QString("Qrr(Tj) auswerten..."));
    QVERIFY(e.CurrentEdit->toolTip() != QString("Diodennennstrom"));
    QCOMPARE(e.OverwriteDeviceFileItem->text(), QString("Overwrite current Zephalon file..."));
    e.PageControl->setCurrentIndex(1);
    // The comma stays in English too, since number format follows the user's separator and not the
    // language.
    QCOMPARE(e.SwitchRecTab->Grid->item(1, 1)->text(), QString("2,50000"));
    const QString dir = qEnvironmentVariable("ZEPHALON_GRAB_DIR");
    if (!dir.isEmpty()) {
      // German comes last, so the form is in German again for the picture of an empty device.
      for (const char* lang : {"en", "de"}) {
        SwitchLanguage(lang, ZEPHALON_BIN_DIR "/locale");
        e.Retranslate();
        for (int u = 0; u < 3; ++u) {
          e.UpperPages->setCurrentIndex(u);
          // Gives the page the chance to lay itself out and draw before it is captured.
          QCoreApplication::processEvents();
          e.grab().save(QString("%1/diode-%2-upper%3.png").arg(dir, lang).arg(u));
        }
        e.UpperPages->setCurrentIndex(0);
        for (int i = 0; i < 5; ++i) {
          e.PageControl->setCurrentIndex(i);
          QCoreApplication::processEvents();
          e.grab().save(QString("%1/diode-%2-tab%3.png").arg(dir, lang).arg(i));
        }
      }
      e.OKBtn->click();
      Open(NewDevice(DeviceDiode));
      e.PageControl->setCurrentIndex(3);
      QCoreApplication::processEvents();
      e.grab().save(QString("%1/diode-de-empty.png").arg(dir));
    }
  }
};

// Creates the application object that widgets need and runs the private slots. The moc output is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(DiodeEditorTest)
#include "tst_diodeeditor.moc"
