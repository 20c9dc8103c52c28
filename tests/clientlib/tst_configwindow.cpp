// The configuration window on its own: OK stores the list, the memo round-trips it.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "dialogs.h"

// Both tests write to the user's stored settings, so each first puts DeviceIDs into a known state
// and does not rely on the other.
class TestConfigWindow : public QObject {
  Q_OBJECT
 private slots:
  void okStoresTheListWithCrLf() {
    QSettings(QStringLiteral("Haldra"), QStringLiteral("ZephalonLib")).remove("DeviceIDs");
    ConfigWindow w;
    w.SetIdText("{6B29FC40-CA47-1067-B31D-00DD010662DA}\r\n{00112233-4455-6677-8899-AABBCCDDEEFF}");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("idlist"));
    QVERIFY(memo);
    // The CR LF pair must count as one line break; two blocks show that no empty line arose
    // between the IDs.
    QCOMPARE(memo->blockCount(), 2);
    // Typing starts at the cursor, so it goes to the end first; Return then opens the third line.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "{F0E1D2C3-B4A5-9687-7869-5A4B3C2D1E0F}");

    QPushButton* ok = nullptr;
    // The button is found by its caption, so the test depends on the text "OK".
    for (auto* b : w.findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("OK")) ok = b;
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(QSettings(QStringLiteral("Haldra"), QStringLiteral("ZephalonLib")).value("DeviceIDs").toString(),
             QStringLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}\r\n{00112233-4455-6677-8899-AABBCCDDEEFF}\r\n"
                            "{F0E1D2C3-B4A5-9687-7869-5A4B3C2D1E0F}"));
    // The same three lines have two forms: joined by CR LF in the settings, by LF alone from
    // IdText.
    QCOMPARE(w.IdText(), std::string("{6B29FC40-CA47-1067-B31D-00DD010662DA}\n{00112233-4455-6677-8899-AABBCCDDEEFF}\n"
                                     "{F0E1D2C3-B4A5-9687-7869-5A4B3C2D1E0F}"));
  }

  void closingWithoutOkStoresNothing() {
    // The marker is no ID list, so any write by the window would replace it visibly.
    QSettings(QStringLiteral("Haldra"), QStringLiteral("ZephalonLib")).setValue("DeviceIDs", QStringLiteral("kept"));
    ConfigWindow w;
    w.SetIdText("{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.reject();
    QCOMPARE(QSettings(QStringLiteral("Haldra"), QStringLiteral("ZephalonLib")).value("DeviceIDs").toString(),
             QStringLiteral("kept"));
  }
};

QTEST_MAIN(TestConfigWindow)
#include "tst_configwindow.moc"
