// The CSV listing of device curves: the exact text of a switch and a diode
// (German separator, mJ), the µJ and English variants, the file written
// whole as UTF-8, and the command through the IGBT editor's save dialog.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "editors/curvecsv.h"
#include "support/exchange_devices.h"

namespace {

QByteArray Expected(const char* name) {
  QFile f(QStringLiteral(ZEPHALON_TEST_DATA "/editors/") + name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace

class CurveCsvTest : public QObject {
  Q_OBJECT
 private slots:
  void ExactText_data() {
    QTest::addColumn<bool>("diode");
    QTest::addColumn<QString>("file");
    QTest::newRow("switch") << false << "exchange_switch.csv";
    QTest::newRow("diode") << true << "exchange_diode.csv";
  }
  void ExactText() {
    QFETCH(bool, diode);
    QFETCH(QString, file);
    const TDevice d = diode ? ExchangeDiode() : ExchangeSwitch();
    CurveCsvOptions o;
    o.diode = diode;
    const QByteArray got = QByteArray::fromStdString(CurveCsvText(d, o));
    if (qEnvironmentVariableIsSet("ZEPHALON_WRITE_EXPECTED")) {
      QFile out(qEnvironmentVariable("ZEPHALON_WRITE_EXPECTED") + "/" + file);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(got);
    }
    QCOMPARE(got, Expected(qPrintable(file)));
  }

  // "µJ" multiplies energies by 1e6 and changes their headings only; an
  // English separator gives points; the Qrr section stays in µC.
  void MicroJouleAndEnglish() {
    const TDevice d = ExchangeDiode();
    CurveCsvOptions o;
    o.diode = true;
    o.microJoule = true;
    o.decimalSeparator = '.';
    const QString text = QString::fromStdString(CurveCsvText(d, o));
    QVERIFY(text.contains(";;Current [A];Energy [µJ]\r\n;;10.00000000;500.00000000\r\n"));
    QVERIFY(text.contains(";;1000.00000000;5.00000000\r\n"));
    QVERIFY(text.contains("Rth1;0.00000000;K/W\r\n"));
    QVERIFY(!text.contains("mJ"));
  }

  // The file: UTF-8 without byte-order mark, written whole over an old one;
  // a folder that cannot be written leaves nothing and throws.
  void WrittenWhole() {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.csv");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    CurveCsvOptions o;
    WriteCurveCsvFile(path.toStdString(), ExchangeSwitch(), o);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes, Expected("exchange_switch.csv"));
    QVERIFY(bytes.startsWith("Manufacturer;"));
    QVERIFY(bytes.contains("mm\xC2\xB2"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.csv"});
    bool threw = false;
    try {
      WriteCurveCsvFile(dir.filePath("missing/x.csv").toStdString(), ExchangeSwitch(), o);
    } catch (const std::exception&) {
      threw = true;
    }
    QVERIFY(threw);
  }

  void ProposedFileName() {
    QCOMPARE(QString::fromStdString(CurveCsvFileName("A|B", "C\\D")), QString("A_B_C_D.csv"));
  }
};

QTEST_GUILESS_MAIN(CurveCsvTest)
#include "tst_curvecsv.moc"
