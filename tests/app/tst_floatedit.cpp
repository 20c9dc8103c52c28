// The number edit's rule: a stored value shows and reads back as it is until
// the edit is changed; then the range and decimals apply.
#include <QtTest>

#include "app/floatedit.h"

// Takes one edit through show, act and read for each data row. ShowValue puts a stored value in,
// the action word drives arrows, keys or code, and then Modified(), Value(), the valueChanged
// count and ReadChanged are compared. Without a change the stored number comes back as it was,
// even outside 1 to 100 or with more than 2 decimals. A second test covers text too wide for the
// edit.
class FloatEditTest : public QObject {
  Q_OBJECT
 private slots:
  void StoredUntilChanged_data() {
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("changes");
    // An edit from 1 to 100 with 2 decimals.
    QTest::newRow("shown only, below the range") << 0.0 << "" << false << 0.0 << 0;
    QTest::newRow("shown only, finer") << 2.345 << "" << false << 2.345 << 0;
    // Stepping up from 0 lands on the lower end 1, not on 2 as it would if the value were first
    // raised to 1 and then stepped.
    QTest::newRow("arrow up from below the range") << 0.0 << "up" << true << 1.0 << 1;
    // The step starts from the rounded 2.35, so a step of 1 gives 3.35 and not 3.345.
    QTest::newRow("arrow up from a finer value") << 2.345 << "up" << true << 3.35 << 1;
    QTest::newRow("arrow down at the range's end") << 0.5 << "down" << false << 0.5 << 0;
    QTest::newRow("arrow down within the range") << 3.0 << "down" << true << 2.0 << 1;
    QTest::newRow("typed, confirmed") << 2.345 << "type 7.5" << true << 7.5 << 1;
    QTest::newRow("typed below the range") << 2.345 << "type 0.5" << true << 1.0 << 1;
    // The third word leaves out the Return key: Value() already reads 7.5 from the text, but
    // valueChanged has not been sent.
    QTest::newRow("typed, not confirmed") << 2.345 << "type 7.5 open" << true << 7.5 << 0;
    QTest::newRow("the shown text typed again") << 0.5 << "type 0.5" << false << 0.5 << 0;
    // Rounding 2.345 would give 2.35; the expected 2.34 shows that a typed third decimal is
    // dropped instead.
    QTest::newRow("typed finer than the decimals") << 2.345 << "type 2.345" << true << 2.34 << 1;
    QTest::newRow("typed the rounded value") << 2.345 << "type 2.35" << true << 2.35 << 1;
    QTest::newRow("set by code") << 2.345 << "set 3" << true << 3.0 << 1;
    // ChangeValue compares with the stored 2.345, not with the rounded 2.35, which the next row
    // passes as a real change.
    QTest::newRow("changed to the stored value") << 2.345 << "change 2.345" << false << 2.345 << 0;
    QTest::newRow("changed to the shown value") << 2.345 << "change 2.35" << true << 2.35 << 1;
    QTest::newRow("changed below the range") << 50.0 << "change 0.1" << true << 1.0 << 1;
  }

  void StoredUntilChanged() {
    QFETCH(double, stored);
    QFETCH(QString, action);
    QFETCH(bool, modified);
    QFETCH(double, value);
    QFETCH(int, changes);
    QWidget window;
    TFloatEdit e(1, 100, 2, &window);
    e.setLocale(QLocale::c());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    e.ShowValue(stored);
    QCOMPARE(e.text(), QString::number(stored, 'g', 15));
    // Created after ShowValue, so that signals from showing the value are not counted.
    QSignalSpy spy(&e, &QDoubleSpinBox::valueChanged);
    const QStringList words = action.split(' ');
    if (words[0] == "up") e.stepUp();
    else if (words[0] == "down") e.stepDown();
    else if (words[0] == "set") e.setValue(words[1].toDouble());
    else if (words[0] == "change") e.ChangeValue(words[1].toDouble());
    else if (words[0] == "type") {
      e.setFocus();
      e.selectAll();
      QTest::keyClicks(&e, words[1]);
      if (words.size() < 3) QTest::keyClick(&e, Qt::Key_Return);
    }
    QCOMPARE(e.Modified(), modified);
    QCOMPARE(e.Value(), value);
    QCOMPARE(int(spy.count()), changes);
    double field = -1;
    // The field is written, through the conversion, only if the edit was modified: 7.5 gives 75,
    // otherwise the field keeps its -1.
    e.ReadChanged(field, [](double v) { return v * 10; });
    QCOMPARE(field, modified ? value * 10 : -1.0);
    // Shown again, the edit is unchanged.
    e.ShowValue(stored);
    QVERIFY(!e.Modified());
    QCOMPARE(e.Value(), stored);
  }

  // A stored value wider than the edit shows in full as the tooltip.
  void CutOffValuesAsTooltips() {
    QWidget window;
    TFloatEdit e(0, 1000, 2, &window);
    e.setLocale(QLocale::c());
    e.setFixedWidth(70);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    e.ShowValue(700.1234567);
    QCOMPARE(e.CutOffText(), QString("700.1234567"));
    e.ShowValue(400);
    QCOMPARE(e.CutOffText(), QString());
  }
};

QTEST_MAIN(FloatEditTest)
#include "tst_floatedit.moc"
