// The resistor editor: controls write the device in place, the material
// presets, the preview of the resistance, negative resistances, stored values
// that survive opening, and Enter / Escape.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "editors/resistoreditfrm.h"
#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/helpers.h"
#include "platform/gui/prompts.h"
#include "platform/translation.h"

namespace {

// Each test builds its own device here, points the form's Device at it, and then shows the form,
// runs it or calls RefreshGUI() before using a control. Changes go through the widgets, and the
// results are read from the same TDevice, the preview labels or the recorded prompts. The form
// holds only a pointer, so the device is declared before the form and outlives it. The active
// catalogue and the default locale are shared by all tests, so they are set in initTestCase() and
// init() rather than in the single tests.
TDevice Resistor() {
  TDevice d = NewDevice(DeviceResistor);
  d.Name = "Drossel";
  d.Identifier = "L1";
  TResistorLosses& r = d.ResistorLosses;
  r.Length = 1;
  r.Area = 1;
  r.Rho = 0.01678;
  r.Coefficient = 0.00393;
  r.Temperature = 20;
  r.UseACLossEstimation = false;
  r.PercentOfDCLosses = 20;
  return d;
}

// Gives the number text in the form the labels use, with three decimals and a comma, so that a
// result can be searched for inside a label.
QString Eng(double v) { return QString::fromStdString(FormatEngineering(3, false, v, ',')); }

}  // namespace

class ResistorEditorTest : public QObject {
  Q_OBJECT
 private slots:
  // Set before any form exists, because a default locale reaches only the QLocale objects and
  // widgets created after it.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  // Runs before every test and every data row. The expected texts are German, and a failed check
  // in Grabs() returns before its own reset, which would leave English active.
  void init() { SetActiveCatalogue(nullptr); }

  void ControlsWriteTheDevice() {
    TDevice d = Resistor();
    Tresistoreditform e;
    e.Device = &d;
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    struct Case {
      const char* name;
      std::function<void()> act;
      std::function<void(TDevice&)> expect;
    };
    // The cases share one device and one form, so their changes add up. Each value must differ
    // from the one already set, because Qt's setters emit no change signal for an equal value.
    const std::vector<Case> cases = {
        {"name", [&] { e.DeviceNameEdit->setText("Spule"); }, [](TDevice& x) { x.Name = "Spule"; }},
        {"identifier", [&] { e.DeviceBezeichnungEdit->setText("L2"); }, [](TDevice& x) { x.Identifier = "L2"; }},
        {"length", [&] { e.LengthEdit->setValue(2.5); }, [](TDevice& x) { x.ResistorLosses.Length = 2.5; }},
        {"area", [&] { e.AreaEdit->setValue(4); }, [](TDevice& x) { x.ResistorLosses.Area = 4; }},
        {"rho", [&] { e.RhoEdit->setValue(0.0265); }, [](TDevice& x) { x.ResistorLosses.Rho = 0.0265; }},
        {"coefficient", [&] { e.CoefficientEdit->setValue(0.0039); }, [](TDevice& x) { x.ResistorLosses.Coefficient = 0.0039; }},
        {"temperature", [&] { e.TemperatureEdit->setValue(25); }, [](TDevice& x) { x.ResistorLosses.Temperature = 25; }},
        {"AC estimate", [&] { e.UseACLossEstimationCheckbox->setChecked(true); }, [](TDevice& x) { x.ResistorLosses.UseACLossEstimation = true; }},
        {"AC share", [&] { e.PercentOfLossesEdit->setValue(12.5); }, [](TDevice& x) { x.ResistorLosses.PercentOfDCLosses = 12.5; }},
    };
    for (const Case& c : cases) {
      // Starting from the present state keeps the earlier cases in the expectation: at "length"
      // the copy already has the name Spule and the identifier L2.
      TDevice expected = d;
      c.expect(expected);
      c.act();
      // The whole device is compared, so a control that also writes a foreign field fails here.
      QVERIFY2(d == expected, c.name);
    }
  }

  // Limits of the edits: length and area from 0.01, the AC share 0 to 100 %.
  void EditLimits() {
    TDevice d = Resistor();
    Tresistoreditform e;
    e.Device = &d;
    e.RefreshGUI();
    // A spin box clamps setValue() to its range, so 0 and -3 both arrive as 0.01 and -5 arrives as
    // 0.
    e.LengthEdit->setValue(0);
    e.AreaEdit->setValue(-3);
    e.PercentOfLossesEdit->setValue(-5);
    QCOMPARE(d.ResistorLosses.Length, 0.01);
    QCOMPARE(d.ResistorLosses.Area, 0.01);
    QCOMPARE(d.ResistorLosses.PercentOfDCLosses, 0.0);
    e.PercentOfLossesEdit->setValue(150);
    QCOMPARE(d.ResistorLosses.PercentOfDCLosses, 100.0);
  }

  void Presets_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("rho");
    QTest::addColumn<double>("alpha");
    // The texts stop before the Ω that Presets() appends, so a value without a prefix keeps its
    // trailing blank, as in "7,992 ".
    QTest::addColumn<QString>("r25");
    QTest::addColumn<QString>("r100");
    QTest::addColumn<bool>("negative");
    // 1 m, 1 mm²: R(T) = rho (1 + alpha (T - 20)).
    QTest::newRow("Kupfer") << 4 << 0.01678 << 0.00393 << "17,110 m" << "22,056 m" << false;
    // At 25 °C 0.0265 * (1 + 0.0039 * 5) = 0.02701675, at 100 °C 0.0265 * 1.312 = 0.034768.
    QTest::newRow("Aluminium") << 1 << 0.0265 << 0.0039 << "27,017 m" << "34,768 m" << false;
    QTest::newRow("Konstantan") << 11 << 0.5 << 0.00005 << "500,125 m" << "502,000 m" << false;
    QTest::newRow("Graphit") << 16 << 8.0 << -0.0002 << "7,992 " << "7,872 " << false;
    // The factor is 1 - 0.048 * 5 = 0.76 at 25 °C but 1 - 0.048 * 80 = -2.84 at 100 °C, so only
    // the second resistance is negative.
    QTest::newRow("Germanium") << 17 << 460000.0 << -0.048 << "349,600 k" << "-1,306 M" << true;
    QTest::newRow("Silizium") << 18 << 625000000.0 << -0.075 << "390,625 M" << "-3,125 G" << true;
  }

  void Presets() {
    QFETCH(int, index);
    QFETCH(double, rho);
    QFETCH(double, alpha);
    QFETCH(QString, r25);
    QFETCH(QString, r100);
    QFETCH(bool, negative);
    TDevice d = Resistor();
    // None of the rows uses these three values, so the comparisons below pass only if the preset
    // wrote them. With a coefficient of 0 the resistance is also positive at opening and causes no
    // message.
    d.ResistorLosses.Rho = 1;
    d.ResistorLosses.Coefficient = 0;
    d.ResistorLosses.Temperature = 0;
    ScriptedPrompts prompts;
    Tresistoreditform e;
    e.Device = &d;
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    // Entry 0 is a header. Going there first makes the next selection a real change, without which
    // the combo box would emit no signal.
    e.PresetBox->setCurrentIndex(0);
    e.PresetBox->setCurrentIndex(index);
    QCOMPARE(d.ResistorLosses.Rho, rho);
    QCOMPARE(d.ResistorLosses.Coefficient, alpha);
    QCOMPARE(d.ResistorLosses.Temperature, 20);
    QCOMPARE(e.Label15->text(), "R(25°C, 1,00m, 1,00mm²) = " + r25 + "Ω");
    QCOMPARE(e.Label16->text(), "R(100°C, 1,00m, 1,00mm²) = " + r100 + "Ω");
    // Checks the hand-written text against the engine's own formula as well.
    QCOMPARE(e.Label15->text().contains(Eng(CalcResistance(d, 25))), true);
    // isVisible() needs a shown window, which is why this test shows the form instead of calling
    // RefreshGUI().
    QCOMPARE(e.NegativeLbl->isVisible(), negative);
    const auto messages = prompts.Of(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), size_t(negative ? 1 : 0));
    if (negative) QVERIFY(messages[0].text.startsWith("Der Widerstand wird zwischen 25 °C und 100 °C negativ!"));
  }

  void HeaderItemsChangeNothing() {
    TDevice d = Resistor();
    // Has many decimals, so that writing a rounded edit value back would show up as a difference.
    d.ResistorLosses.Rho = 0.123456789;
    Tresistoreditform e;
    e.Device = &d;
    e.RefreshGUI();
    const TDevice before = d;
    for (int header : {0, 10, 14}) {
      e.PresetBox->setCurrentIndex(header);
      QVERIFY(d == before);
    }
    // The list keeps its choice between openings and does not follow the device.
    Tresistoreditform::Material copper = Tresistoreditform::kMaterials[4];
    QCOMPARE(QString(copper.name), QString("Kupfer"));
    // Nineteen entries, headers included, match the indices in Presets_data(), which run up to 18.
    QCOMPARE(e.PresetBox->count(), 19);
  }

  // A negative resistance typed in is reported once, when it turns negative.
  void NegativeInputReportedOnce() {
    TDevice d = Resistor();
    ScriptedPrompts prompts;
    Tresistoreditform e;
    e.Device = &d;
    e.RefreshGUI();
    e.CoefficientEdit->setValue(-0.02);  // R(100) = rho (1 - 1.6) < 0
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Message).size(), size_t(1));
    // The resistance at 100 °C is still negative, and staying negative must not be reported again.
    e.LengthEdit->setValue(2);
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Message).size(), size_t(1));
    QVERIFY(e.Label16->text().contains("-"));
    // R(100) = rho (1 + 0.32) is positive again, so the next change to negative counts as a new
    // one.
    e.CoefficientEdit->setValue(0.004);
    QVERIFY(!e.NegativeLbl->isVisibleTo(&e));
    e.RhoEdit->setValue(-0.01);
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Message).size(), size_t(2));
  }

  // Values finer than an edit's decimals or outside its range stay as stored.
  void StoredValuesSurviveOpening() {
    TDevice d = Resistor();
    d.ResistorLosses.Length = 0.0012345;  // below the edit's minimum
    d.ResistorLosses.Area = 2.5000001;
    d.ResistorLosses.Rho = 0.0172123456;
    d.ResistorLosses.Coefficient = 0.0039123456;
    d.ResistorLosses.PercentOfDCLosses = 150;  // beyond the edit's maximum
    const TDevice before = d;
    Tresistoreditform e;
    e.Device = &d;
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    // A control may write just its own field. If a handler copied all edits back, the length would
    // become the minimum 0.01 and the AC share the maximum 100.
    e.DeviceNameEdit->setText("Neu");
    e.UseACLossEstimationCheckbox->setChecked(true);
    TDevice expected = before;
    expected.Name = "Neu";
    expected.ResistorLosses.UseACLossEstimation = true;
    QVERIFY(d == expected);
    // The preview shows the device, not the edits.
    double r25 = 0, r100 = 0;
    QVERIFY(e.Resistances(r25, r100));
    QCOMPARE(r25, CalcResistance(d, 25));
    // The stored 0.0012345 is shown as 0,00m; the edit, held at its minimum, would give 0,01m.
    QVERIFY(e.Label15->text().startsWith("R(25°C, 0,00m, 2,50mm²) = "));
  }

  void EnterAndEscape_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
  }

  void EnterAndEscape() {
    QFETCH(int, key);
    QFETCH(int, result);
    TDevice d = Resistor();
    Tresistoreditform e;
    e.Device = &d;
    bool focused = false;
    // exec() blocks, so the steps are queued beforehand and run once its event loop has started.
    QTimer::singleShot(0, &e, [&] {
      // The result is kept in a variable because QVERIFY inside the lambda would leave only the
      // lambda.
      focused = e.focusWidget() == e.DeviceBezeichnungEdit && e.DeviceBezeichnungEdit->selectedText() == "L1";
      // The key goes to a spin box, not to the dialog, so the edit has to let it through.
      QTest::keyClick(e.RhoEdit, Qt::Key(key));
      // Ends exec() if the key did not close the dialog; otherwise the test would hang.
      if (e.isVisible()) e.reject();
    });
    QCOMPARE(e.exec(), result);
    QVERIFY(focused);
  }

  void Grabs() {
    const QString dir = qEnvironmentVariable("ZEPHALON_GRAB_DIR");
    for (const char* lang : {"de", "en"}) {
      if (QByteArray(lang) == "en") {
        auto cat = std::make_shared<MoCatalogue>();
        QVERIFY(cat->Load(ZEPHALON_BIN_DIR "/locale/en/LC_MESSAGES/default.mo"));
        SetActiveCatalogue(cat);
      }
      TDevice d = Resistor();
      // R(100) = rho (1 - 4) is negative, so the picture includes the warning label.
      d.ResistorLosses.Coefficient = -0.05;
      ScriptedPrompts prompts;
      Tresistoreditform e;
      e.Retranslate();
      e.Device = &d;
      e.show();
      QVERIFY(QTest::qWaitForWindowExposed(&e));
      const QImage img = e.grab().toImage();
      QVERIFY(!img.isNull());
      // Without the environment variable the form is still drawn and checked, but no file is
      // written.
      if (!dir.isEmpty()) img.save(QDir(dir).filePath(QString("resistoreditor-%1.png").arg(lang)));
    }
    SetActiveCatalogue(nullptr);
  }
};

QTEST_MAIN(ResistorEditorTest)
#include "tst_resistoreditor.moc"
