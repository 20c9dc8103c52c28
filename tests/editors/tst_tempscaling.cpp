// Scaling a curve by a value-over-temperature diagram: the arithmetic, every
// refusal (nothing changes), the selection dialog's lists and the whole flow.
#include <QDir>
#include <QGroupBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "editors/curveimport.h"
#include "editors/importtemperaturefrm.h"
#include "editors/selectfrm.h"
#include "platform/format.h"
#include "platform/gui/qtext.h"
#include "platform/gui/prompts.h"
#include "platform/language.h"

namespace {

// Conduction records at 25 °C (reference, 8 points) and 150 °C (current, 6 points);
// switch-on records with rows 400 V and 600 V.
TDevice Device() {
  TDevice d;
  d.ConductionLosses.resize(2);
  d.ConductionLosses[0].Temperature = 25;
  d.ConductionLosses[0].Currents = {10, 20, 30, 40, 50, 60, 70, 80};
  // The drops count up from 1, so after scaling, point n holds n times the ratio.
  d.ConductionLosses[0].VoltageDrops = {1, 2, 3, 4, 5, 6, 7, 8};
  d.ConductionLosses[1].Temperature = 150;
  d.ConductionLosses[1].Currents = {1, 2, 3, 4, 5, 6};
  // A different length and a constant 9 make it obvious whether the old curve was replaced.
  d.ConductionLosses[1].VoltageDrops = {9, 9, 9, 9, 9, 9};
  d.SwitchingOnLosses.resize(2);
  d.SwitchingOnLosses[0].Temperature = 25;
  d.SwitchingOnLosses[0].Voltages = {400, 600};
  d.SwitchingOnLosses[0].Currents = {{10, 20}, {30, 40}};
  d.SwitchingOnLosses[0].Eon = {{0.001, 0.002}, {0.003, 0.004}};
  d.SwitchingOnLosses[1].Temperature = 150;
  d.SwitchingOnLosses[1].Voltages = {400, 600};
  d.SwitchingOnLosses[1].Currents = {{5}, {6}};
  d.SwitchingOnLosses[1].Eon = {{0.5}, {0.6}};
  d.SwitchingReverseRecoveryCharges.resize(1);
  d.SwitchingReverseRecoveryCharges[0].Temperature = 125;
  d.SwitchingReverseRecoveryCharges[0].Currents = {10, 20};
  return d;
}

// Family, record and row: the 150 °C record, with -1 because conduction curves have no voltage
// rows.
const CurveTarget Conduction150{CurveFamily::Conduction, 1, -1};

}  // namespace

class TempScalingTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { SetUserDecimalSeparator(','); }

  void WorkedExample() {
    // The slope is 0.5 / 100 = 0.005 per degree, so 150 °C lies beyond the second point and gives
    // 1.5 + 125 * 0.005 = 2.125.
    QCOMPARE(LinearThroughTwoPoints(25, 1.5, 125, 2.0, 150), 2.125);
    QCOMPARE(LinearThroughTwoPoints(25, 1.5, 125, 2.0, 25), 1.5);
    TDevice d = Device();
    // An empty string means success; a refusal returns its reason as text. The two zeros are the
    // reference record and its row.
    QCOMPARE(ApplyTemperatureScaling(d, Conduction150, 0, 0, {{25, 1.5}, {125, 2.0}}), QString());
    const auto& c = d.ConductionLosses[1];
    QCOMPARE(c.Temperature, 150);
    QCOMPARE(c.Currents, Device().ConductionLosses[0].Currents);  // 8 points now
    QCOMPARE(c.VoltageDrops.size(), size_t(8));
    // Each drop is the reference drop times the line at the target temperature over the line at
    // the reference temperature, here 1 * 2.125 / 1.5 = 1.4167.
    QVERIFY(qFuzzyCompare(c.VoltageDrops[0], 2.125 / 1.5));
    QVERIFY(qFuzzyCompare(c.VoltageDrops[1], 2 * 2.125 / 1.5));
    QVERIFY(d.ConductionLosses[0] == Device().ConductionLosses[0]);
  }

  void TemperaturesAreRoundedHalfToEven() {
    // 24.5 -> 24 and 125.5 -> 126: the line through (24, 1) and (126, 2).
    TDevice d = Device();
    QCOMPARE(ApplyTemperatureScaling(d, Conduction150, 0, 0, {{24.5, 1}, {125.5, 2}}), QString());
    // The line gives 1 + 126 / 102 = 2.2353 at 150 °C and 1 + 1 / 102 = 1.0098 at 25 °C. Rounding
    // 24.5 up to 25 would give 2.2376 and 1 instead, so the check tells the two roundings apart.
    const double ratio = LinearThroughTwoPoints(24, 1, 126, 2, 150) / LinearThroughTwoPoints(24, 1, 126, 2, 25);
    QVERIFY(qFuzzyCompare(d.ConductionLosses[1].VoltageDrops[0], ratio));
  }

  void RowOfAVoltageFamilyKeepsItsLabel() {
    // The 400 V row of 25 °C into the 600 V row of 150 °C.
    TDevice d = Device();
    const CurveTarget t{CurveFamily::SwitchOn, 1, 1};
    QCOMPARE(ApplyTemperatureScaling(d, t, 0, 0, {{25, 1}, {125, 2}}), QString());
    const auto& r = d.SwitchingOnLosses[1];
    // Currents and energies come from the 400 V reference row, but the target row stays labelled
    // 600 V.
    QCOMPARE(r.Voltages, (std::vector<uint16_t>{400, 600}));
    QCOMPARE(r.Currents[1], (std::vector<double>{10, 20}));
    // The other row of the target record keeps its single point.
    QCOMPARE(r.Currents[0], (std::vector<double>{5}));
    // The line is 2.25 at 150 °C and 1 at 25 °C, so 0.002 becomes 0.0045.
    QVERIFY(qFuzzyCompare(r.Eon[1][1], 0.002 * 2.25));
  }

  void RefusalsChangeNothing_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("refRecord");
    QTest::addColumn<int>("refRow");
    QTest::addColumn<double>("t1");
    QTest::addColumn<double>("v1");
    QTest::addColumn<double>("t2");
    QTest::addColumn<double>("v2");
    QTest::addColumn<QString>("says");
    // The families travel as int columns and are cast back in RefusalsChangeNothing().
    const int C = int(CurveFamily::Conduction), On = int(CurveFamily::SwitchOn);
    QTest::newRow("equal temperatures") << C << 1 << -1 << 0 << 0 << 100.0 << 1.0 << 100.0 << 2.0 << "dieselbe";
    // Both temperatures round to 100, so the comparison has to come after the rounding.
    QTest::newRow("equal once rounded") << C << 1 << -1 << 0 << 0 << 99.6 << 1.0 << 100.4 << 2.0 << "dieselbe";
    // The value at the reference temperature is the divisor of the ratio, so it must not be 0.
    QTest::newRow("zero at the reference") << C << 1 << -1 << 0 << 0 << 25.0 << 0.0 << 125.0 << 2.0 << "null";
    // The line reaches -1.5 at 150 °C, which would turn the whole curve negative.
    QTest::newRow("negative ratio") << C << 1 << -1 << 0 << 0 << 25.0 << 1.0 << 125.0 << -1.0 << "keine positive";
    // The line falls by 0.01 per degree and is exactly 0 at 150 °C.
    QTest::newRow("zero ratio") << C << 1 << -1 << 0 << 0 << 50.0 << 1.0 << 100.0 << 0.5 << "keine positive";
    // Both inputs are finite, but the line rises by about 5e306 per degree and exceeds the range
    // of a double at 150 °C.
    QTest::newRow("overflowing ratio") << C << 1 << -1 << 0 << 0 << 24.0 << 1.0 << 26.0 << 1e307 << "keine positive";
    QTest::newRow("not finite") << C << 1 << -1 << 0 << 0 << 25.0 << qInf() << 125.0 << 1.0 << "null";
    QTest::newRow("missing reference") << C << 1 << -1 << 5 << 0 << 25.0 << 1.0 << 125.0 << 2.0 << "nicht vorhanden";
    // Rows count from 0 and the record has two, so row 2 is the first one missing.
    QTest::newRow("missing target row") << On << 1 << 2 << 0 << 0 << 25.0 << 1.0 << 125.0 << 2.0 << "nicht vorhanden";
    QTest::newRow("missing reference row") << On << 1 << 0 << 0 << 3 << 25.0 << 1.0 << 125.0 << 2.0 << "nicht vorhanden";
  }

  void RefusalsChangeNothing() {
    QFETCH(int, family);
    QFETCH(int, record);
    QFETCH(int, row);
    QFETCH(int, refRecord);
    QFETCH(int, refRow);
    QFETCH(double, t1);
    QFETCH(double, v1);
    QFETCH(double, t2);
    QFETCH(double, v2);
    QFETCH(QString, says);
    TDevice d = Device();
    const QString why =
        ApplyTemperatureScaling(d, {CurveFamily(family), record, row}, refRecord, refRow, {{t1, v1}, {t2, v2}});
    QVERIFY2(why.contains(says), qPrintable(why));
    // Comparing with a fresh device shows that a refusal leaves no half-written curve behind.
    QVERIFY(d == Device());
  }

  void SelectionListsAndOk() {
    Tselectform sel;
    TDevice d = Device();
    sel.Device = &d;
    // Tells the dialog which records the rows of ListBox1 stand for, so it is set before a row is
    // chosen.
    sel.TypeOfLosses = "SwitchingOnLosses";
    sel.ListBox1->addItems({"25°C", "150°C"});
    // Choosing a record fills the second list with that record's voltages.
    sel.ListBox1->setCurrentRow(0);
    QCOMPARE(sel.ListBox2->count(), 2);
    QCOMPARE(sel.ListBox2->item(1)->text(), QStringLiteral("600V"));
    QVERIFY(!sel.OKBtn->isEnabled());  // no row chosen yet
    sel.ListBox2->setCurrentRow(1);
    QVERIFY(sel.OKBtn->isEnabled());

    sel.TypeOfLosses = "SwitchingReverseRecoveryCharges";
    sel.ListBox1->clear();
    sel.ListBox1->addItem("125°C");
    sel.ListBox1->setCurrentRow(0);
    // For this family the second list offers the record's currents instead of voltages.
    QCOMPARE(sel.ListBox2->item(0)->text(), QStringLiteral("10,0000A"));

    sel.GroupBox2->hide();
    sel.ListBox1->setCurrentRow(-1);
    QVERIFY(!sel.OKBtn->isEnabled());
    // Calling accept() directly bypasses the disabled button; without a choice the dialog must
    // still not be accepted.
    sel.accept();
    QCOMPARE(sel.result(), int(QDialog::Rejected));
  }

  void WholeFlow() {
    Tselectform sel;
    Timporttemperatureform form;
    ScriptedPrompts prompts;
    TDevice d = Device();
    QStringList items;
    // ScaleCurveByTemperature() blocks in its dialogs, so the inputs for both are queued before
    // the call.
    QTimer::singleShot(0, &sel, [&] {
      for (int i = 0; i < sel.ListBox1->count(); ++i) items << sel.ListBox1->item(i)->text();
      // A conduction record has no voltage rows to choose from, so the second group is hidden.
      QVERIFY(sel.GroupBox2->isHidden());
      sel.ListBox1->setCurrentRow(0);
      sel.OKBtn->click();
    });
    prompts.QueueResult(mrCancel);  // "&Letzte Datei"
    // The delay lets the selection finish first, so that these steps meet the open digitiser.
    QTimer::singleShot(100, &form, [&] {
      // X 0..150 °C over 300 px, Y 0..2 over 400 px: points (25 °C, 1.5) and (125 °C, 2.0).
      DigitiserCalibration& c = form.Calibration();
      c.MoveZero({20, 572});
      c.MoveRight({320, 572});
      c.MoveTop({20, 172});
      // The x values 270 and 70 read (270 - 20) / 300 * 150 = 125 °C and 25 °C; the y values 172
      // and 272 read 2.0 and (572 - 272) / 400 * 2 = 1.5.
      c.Points = {{270, 172}, {70, 272}};  // out of order: OK sorts them
      form.OKBtnClick();
    });
    QVERIFY(ScaleCurveByTemperature(d, Conduction150, &sel, &form));
    QCOMPARE(items, (QStringList{"25°C", "150°C < Aktuell >"}));
    QCOMPARE(form.InputUnit, QStringLiteral("°C"));
    QCOMPARE(form.OutputUnit, QStringLiteral("V"));
    const auto msgs = prompts.Of(ScriptedPrompts::Kind::Message);
    QCOMPARE(msgs.size(), size_t(1));
    QCOMPARE(msgs[0].text, QString::fromUtf8("Bitte öffnen Sie nun den Kurvenverlauf für \"Uce(Temperatur)\""));
    // The eighth point exists only because the 8-point reference replaced the 6-point curve.
    QVERIFY(qFuzzyCompare(d.ConductionLosses[1].VoltageDrops[7], 8 * 2.125 / 1.5));

    // The current record as reference: nothing happens, nothing is asked.
    const TDevice after = d;
    prompts.Clear();
    // Row 1 is the target record itself, so the call must end before the digitiser or any prompt
    // appears.
    QTimer::singleShot(0, &sel, [&] {
      sel.ListBox1->setCurrentRow(1);
      sel.OKBtn->click();
    });
    QVERIFY(!ScaleCurveByTemperature(d, Conduction150, &sel, &form));
    QVERIFY(d == after);
    QVERIFY(prompts.asked().empty());

    // A refusal from the digitised points is shown and changes nothing.
    prompts.QueueResult(mrCancel);
    QTimer::singleShot(0, &sel, [&] {
      sel.ListBox1->setCurrentRow(0);
      sel.OKBtn->click();
    });
    QTimer::singleShot(100, &form, [&] {
      // Only the points are replaced; reading x = 70 as 25 °C relies on the axes placed in the
      // first run.
      form.Calibration().Points = {{70, 272}, {70, 172}};  // both at 25 °C
      form.OKBtnClick();
    });
    QVERIFY(!ScaleCurveByTemperature(d, Conduction150, &sel, &form));
    QVERIFY(d == after);
    const auto warnings = prompts.Of(ScriptedPrompts::Kind::MessageDlg);
    QCOMPARE(warnings.size(), size_t(2));  // the source dialog, then the refusal
    QVERIFY(warnings[1].text.contains("dieselbe"));
  }

  void GrabTemperatureDigitiserAndSelection() {
    QTemporaryDir dir;
    // Without the variable the pictures go to the temporary folder and are deleted along with it.
    const QString out = qEnvironmentVariable("ZEPHALON_GRAB_DIR", dir.path());
    // A value-over-temperature diagram as a picture file.
    QImage pic(840, 1184, QImage::Format_RGB32);
    pic.fill(Qt::white);
    {
      // The inner block ends the painter before the image is saved.
      QPainter p(&pic);
      p.setPen(QPen(Qt::black, 3));
      p.drawRect(100, 300, 600, 500);
      p.setPen(QPen(Qt::darkBlue, 4));
      p.drawLine(100, 700, 700, 400);
    }
    QVERIFY(pic.save(dir.filePath("t.png")));
    for (const char* lang : {"de", "en"}) {
      // The language is switched before the forms are built, so that they are created with its
      // texts.
      QVERIFY(SwitchLanguage(lang, ZEPHALON_BIN_DIR "/locale"));
      Timporttemperatureform form;
      Tselectform sel;
      ScriptedPrompts prompts;
      form.InputUnit = QStringLiteral("°C");
      form.OutputUnit = QStringLiteral("V");
      QVERIFY(form.OpenPicture(dir.filePath("t.png")));
      form.show();
      QCoreApplication::processEvents();
      DigitiserCalibration& c = form.Calibration();
      // These are the picture's coordinates halved: the frame corner (100, 800) becomes (50, 400),
      // and (160, 670) on the blue line becomes the point (80, 335).
      c.MoveZero({50, 400});
      c.MoveTop({50, 150});
      c.MoveRight({350, 400});
      c.Points = {{80, 335}, {320, 215}};
      form.ShowValues(200, 300);
      QCoreApplication::processEvents();
      QVERIFY(form.grab().save(QDir(out).filePath(QStringLiteral("tempdigitiser-%1.png").arg(lang))));
      form.hide();

      TDevice d = Device();
      sel.Device = &d;
      sel.TypeOfLosses = "SwitchingOnLosses";
      // The dialog is shown here without ScaleCurveByTemperature(), so the test supplies the group
      // titles and list entries itself.
      BindText(sel.GroupBox1, " Bitte Referenztemperatur auswählen... ");
      BindText(sel.GroupBox2, " Bitte Referenzspannung auswählen... ");
      sel.ListBox1->addItems({"25°C", "150°C" + qzt(" < Aktuell >")});
      sel.show();
      sel.ListBox1->setCurrentRow(0);
      QCoreApplication::processEvents();
      QVERIFY(sel.grab().save(QDir(out).filePath(QStringLiteral("select-%1.png").arg(lang))));
    }
    // The language is shared by the whole program, and the texts expected in the other tests are
    // German.
    QVERIFY(SwitchLanguage("de", ZEPHALON_BIN_DIR "/locale"));
  }
};

QTEST_MAIN(TempScalingTest)
#include "tst_tempscaling.moc"
