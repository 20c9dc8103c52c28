// The PLECS exchange without windows: the export grid, the exported files
// read by Qt's XML reader, export -> import round trips of a switch and a
// diode, the diode import of the published files, and the refusals.
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <cmath>

#include "datafiles/plecsexport.h"
#include "datafiles/plecsfile.h"
#include "datafiles/xmlvalues.h"
#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/lookups.h"
#include "platform/format.h"
#include "support/exchange_devices.h"

namespace {

// The file as a tree read by QXmlStreamReader: element paths with their
// attributes and texts, in document order.
struct QtElement {
  // Local names from the root down, joined with '/', for example SemiconductorLibrary/Package.
  // Prefixes don't enter into it; the namespace is kept apart in ns.
  QString path;
  QString ns;
  QXmlStreamAttributes attributes;
  // The element's own characters only. The text of a child goes to the child, so a parent holds
  // just what stands between its children.
  QString text;
};

// Walks the token stream with two parallel stacks: the open names, which form the path, and the
// indices of the open elements in out. A file that can't be opened or isn't well-formed gives an
// empty list, so tests check for empty before they take element 0.
std::vector<QtElement> ReadWithQt(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader r(&f);
  std::vector<QtElement> out;
  QStringList stack;
  std::vector<size_t> open;
  while (!r.atEnd()) {
    switch (r.readNext()) {
      case QXmlStreamReader::StartElement:
        stack << r.name().toString();
        out.push_back({stack.join('/'), r.namespaceUri().toString(), r.attributes(), {}});
        // An index, not a pointer, because a later push_back may move the elements of out.
        open.push_back(out.size() - 1);
        break;
      case QXmlStreamReader::Characters:
        // Appended, since the reader may deliver one text in several pieces. Characters outside
        // the root have no open element and are dropped.
        if (!open.empty()) out[open.back()].text += r.text();
        break;
      case QXmlStreamReader::EndElement:
        stack.removeLast();
        open.pop_back();
        break;
      default:
        break;
    }
  }
  if (r.hasError()) qWarning() << r.errorString();
  return r.hasError() ? std::vector<QtElement>{} : out;
}

// Exact path match in document order. The result points into all, which must outlive it and stay
// unchanged; a path that doesn't occur gives an empty vector.
std::vector<const QtElement*> Elements(const std::vector<QtElement>& all, const QString& path) {
  std::vector<const QtElement*> v;
  for (const QtElement& e : all)
    if (e.path == path) v.push_back(&e);
  return v;
}

std::vector<double> Numbers(const QString& text) {
  std::vector<double> v;
  for (const QString& s : text.split(' ', Qt::SkipEmptyParts)) v.push_back(s.toDouble());
  return v;
}

// Ends with a slash, so a table's path is appended directly.
const QString kData = QStringLiteral("SemiconductorLibrary/Package/SemiconductorData/");

// The expected energy in J, calculated from the device's own curves. sets finds the two
// temperature sets around T, at() interpolates over the voltage within each, and the two results
// are interpolated over the temperature. A negative result becomes 0. The indices from sets and
// rows are used on family, so all three arguments must belong to the same loss type.
template <class Rec>
double Energy(const TDevice& d, const std::vector<Rec>& family, void (*sets)(const TDevice&, int32_t, int32_t&, int32_t&),
              void (*rows)(const TDevice&, int32_t, uint16_t, int32_t&, int32_t&), int32_t T, uint16_t V, double I) {
  int32_t up, lo;
  sets(d, T, up, lo);
  auto at = [&](int32_t s) {
    int32_t hi, low;
    rows(d, s, V, hi, low);
    const Rec& r = family[s];
    return CalcInterpolatedEnergy(V, r.Coefficients[hi], r.Coefficients[low], r.Voltages[low], r.Voltages[hi], I);
  };
  return std::max(0.0, CalcInterpolatedValue(T, family[up].Temperature, family[lo].Temperature, at(up), at(lo)));
}

// The expected voltage drop at temperature T and current I, from the two conduction curves around
// T. Mind the argument order: the coefficients go in upper first, the temperatures lower first.
double Drop(const TDevice& d, int32_t T, double I) {
  int32_t up, lo;
  GetSurroundingConductionCurves(d, T, up, lo);
  const auto& A = d.ConductionLosses[up];
  const auto& B = d.ConductionLosses[lo];
  return CalcInterpolatedVoltageDrop(T, A.Coefficients, B.Coefficients, d.ConductionLossTrendlineMethod, B.Temperature,
                                     A.Temperature, I);
}

}  // namespace

class PlecsExportTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every test function and data row. With a decimal comma set for the user, the
  // expected texts such as "0.01000000" also show that the files keep the point.
  void init() { SetUserDecimalSeparator(','); }

  void GridOfA100A1200VDevice() {
    TDevice d = ExchangeSwitch();
    QTemporaryDir dir;
    const QString file = dir.filePath("s.xml");
    ExportPLECSFile(file.toStdString(), d);
    const auto all = ReadWithQt(file);
    QVERIFY(!all.empty());
    // Ten even steps from 0 to 200 A, written as whole numbers: 200 / 9 = 22.2 becomes 22, and
    // three steps, 66.7, become 67.
    QCOMPARE(Elements(all, kData + "TurnOnLoss/CurrentAxis")[0]->text, QString(" 0 22 44 67 89 111 133 156 178 200"));
    // The voltages run from 2/11 to 11/11 of 1200 V: 1200 * 2 / 11 = 218.2 gives 218, 1200 * 6 /
    // 11 = 654.5 gives 655. There is no row at 0 V.
    QCOMPARE(Elements(all, kData + "TurnOnLoss/VoltageAxis")[0]->text,
             QString(" 218 327 436 545 655 764 873 982 1091 1200"));
    // Nine equal steps of 16.67 from 25 to 175 degrees, rounded: 41.67 becomes 42, 58.33 becomes
    // 58.
    QCOMPARE(Elements(all, kData + "ConductionLoss/TemperatureAxis")[0]->text,
             QString(" 25 42 58 75 92 108 125 142 158 175"));

    TDevice diode = ExchangeDiode();
    const QString dfile = dir.filePath("d.xml");
    ExportPLECSFile(dfile.toStdString(), diode);
    const auto dall = ReadWithQt(dfile);
    // A diode's blocking voltages are written negative; the size of the steps is the same as for
    // the switch.
    QCOMPARE(Elements(dall, kData + "TurnOffLoss/VoltageAxis")[0]->text,
             QString(" -218 -327 -436 -545 -655 -764 -873 -982 -1091 -1200"));
    // A diode has its losses in the TurnOffLoss table. Its turn-on table is only a placeholder
    // with the single current 0 and no leading space.
    QCOMPARE(Elements(dall, kData + "TurnOnLoss/CurrentAxis")[0]->text, QString("0"));
    QCOMPARE(Elements(dall, kData + "TurnOnLoss/Energy")[0]->attributes.value("scale").toString(), QString("1"));
  }

  // The switch's file read by Qt: structure, attributes, a Foster chain, the
  // cells equal to the device's curves; read back, the tables come again.
  void SwitchRoundTrip() {
    const TDevice d = ExchangeSwitch();
    QTemporaryDir dir;
    const QString file = dir.filePath("s.xml");
    ExportPLECSFile(file.toStdString(), d);
    const auto all = ReadWithQt(file);
    QVERIFY(!all.empty());
    QCOMPARE(all[0].path, QString("SemiconductorLibrary"));
    QVERIFY(all[0].ns.startsWith("http") && all[0].ns.endsWith("/xml/semiconductors/"));
    QCOMPARE(all[0].attributes.value("version").toString(), QString("1.1"));
    const QtElement& package = *Elements(all, "SemiconductorLibrary/Package")[0];
    QCOMPARE(package.attributes.value("class").toString(), QString("IGBT"));
    QCOMPARE(package.attributes.value("vendor").toString(), QString("Beispiel"));
    QCOMPARE(package.attributes.value("partnumber").toString(), QString("HB-1200"));
    QCOMPARE(Elements(all, "SemiconductorLibrary/Package/SemiconductorData")[0]->attributes.value("type").toString(),
             QString("IGBT"));
    const auto branch = Elements(all, "SemiconductorLibrary/Package/ThermalModel/Branch");
    QCOMPARE(branch.size(), size_t(1));
    QCOMPARE(branch[0]->attributes.value("type").toString(), QString("Foster"));
    const auto terms = Elements(all, "SemiconductorLibrary/Package/ThermalModel/Branch/RTauElement");
    QCOMPARE(terms.size(), size_t(2));
    // R and Tau are written with eight decimals. The exact comparison of Zth_r and Zth_tau after
    // the import relies on the test device's values fitting into them.
    QCOMPARE(terms[0]->attributes.value("R").toString(), QString("0.01000000"));
    QCOMPARE(terms[0]->attributes.value("Tau").toString(), QString("0.00123450"));
    QVERIFY(Elements(all, "SemiconductorLibrary/Package/ThermalModel/Branch/RCElement").empty());
    QCOMPARE(Elements(all, "SemiconductorLibrary/Package/Comment/Line")[0]->text, QString("Exported by Zephalon"));

    // The grid the exporter works on, needed here because the axis texts in the file are rounded.
    const PlecsGrid g = PlecsExportGrid(d);
    const auto on = Elements(all, kData + "TurnOnLoss/Energy/Temperature/Voltage");
    const auto drops = Elements(all, kData + "ConductionLoss/VoltageDrop/Temperature");
    // 10 temperatures times 10 voltages. In document order the row of temperature i and voltage j
    // is number i * 10 + j.
    QCOMPARE(on.size(), size_t(100));
    QCOMPARE(drops.size(), size_t(10));
    for (int i = 0; i < 10; ++i) {
      // Each row starts with a space and has none at its end.
      QVERIFY(drops[i]->text.startsWith(' ') && !drops[i]->text.endsWith(' '));
      const auto row = Numbers(drops[i]->text);
      QCOMPARE(row.size(), size_t(10));
      // Half a unit of the third decimal, in volts.
      for (int k = 0; k < 10; ++k) QVERIFY(std::fabs(row[k] - Drop(d, g.temperatures[i], g.currents[k])) <= 0.0005);
      for (int j = 0; j < 10; ++j) {
        const auto e = Numbers(on[i * 10 + j]->text);
        QCOMPARE(e.size(), size_t(10));
        for (int k = 0; k < 10; ++k) {
          const double want = Energy(d, d.SwitchingOnLosses, &GetSurroundingSwitchOnCurves,
                                     &GetSurroundingSwitchOnVoltageCurves, g.temperatures[i], g.voltages[j],
                                     g.currents[k]);
          // The file holds mJ and Energy gives J, hence the factor 1000. The tolerance is half a
          // unit of the sixth decimal of a mJ.
          QVERIFY2(std::fabs(e[k] - want * 1000) <= 5e-7, qPrintable(on[i * 10 + j]->text));
        }
      }
    }

    // A new device, so that the values compared below must have come out of the file.
    TDevice back = NewDevice(DeviceIGBT);
    ImportPLECSFile(file.toStdString(), back);
    QCOMPARE(back.Name, d.Name);
    QCOMPARE(back.Zth_r, d.Zth_r);
    QCOMPARE(back.Zth_tau, d.Zth_tau);
    QCOMPARE(back.ConductionLosses.size(), size_t(10));
    QCOMPARE(back.SwitchingOffLosses.size(), size_t(10));
    for (int i = 0; i < 10; ++i) {
      const auto& off = back.SwitchingOffLosses[i];
      QCOMPARE(off.Temperature, g.temperatures[i]);
      QCOMPARE(off.Voltages, g.voltages);
      for (int j = 0; j < 10; ++j)
        for (int k = 0; k < 10; ++k) {
          // The currents come back as the whole numbers of the axis, while the expected energy is
          // calculated at the grid's own current.
          QCOMPARE(off.Currents[j][k], std::nearbyint(g.currents[k]));
          const double want = Energy(d, d.SwitchingOffLosses, &GetSurroundingSwitchOffCurves,
                                     &GetSurroundingSwitchOffVoltageCurves, g.temperatures[i], g.voltages[j],
                                     g.currents[k]);
          // The 5e-7 mJ of the file are 5e-10 J; the small addition leaves room for floating point
          // error in the conversion.
          QVERIFY(std::fabs(off.Eoff[j][k] - want) <= 5.001e-10);
        }
      for (int k = 0; k < 10; ++k)
        QVERIFY(std::fabs(back.ConductionLosses[i].VoltageDrops[k] - Drop(d, g.temperatures[i], g.currents[k])) <=
                0.0005);
    }
  }

  // A diode exported and imported again: 10 conduction curves, 10 recovery
  // sets of 10 voltage rows, voltages positive, energies in J, also energies
  // of a few µJ.
  void DiodeRoundTrip_data() {
    // With small set, the test device has energies of a few µJ, where too few decimals in the file
    // would show first.
    QTest::addColumn<bool>("small");
    QTest::newRow("mJ") << false;
    QTest::newRow("µJ") << true;
  }
  void DiodeRoundTrip() {
    QFETCH(bool, small);
    const TDevice d = ExchangeDiode(small);
    QTemporaryDir dir;
    const QString file = dir.filePath("d.xml");
    ExportPLECSFile(file.toStdString(), d);
    QVERIFY(!ReadWithQt(file).empty());
    // The target is a filled diode, not a new one, so the test also sees what the import replaces
    // and what it leaves. The three-term thermal chain set next must be gone afterwards.
    TDevice back = ExchangeDiode();
    back.Zth_r = {1, 2, 3};
    back.Zth_tau = {1, 2, 3};
    ImportPLECSDiodeFile(file.toStdString(), back);
    QCOMPARE(back.DeviceType, uint8_t(DeviceDiode));
    QCOMPARE(back.Identifier, std::string("D?"));
    QCOMPARE(back.Zth_r, d.Zth_r);
    QCOMPARE(back.ConductionLosses.size(), size_t(10));
    QCOMPARE(back.SwitchingRecLosses.size(), size_t(10));
    QVERIFY(back.SwitchingRecRgLosses.empty());
    // The import leaves the charges of the target device alone.
    QCOMPARE(back.SwitchingReverseRecoveryCharges, d.SwitchingReverseRecoveryCharges);
    // The comment line from the file comes back with a line break in front of it.
    QCOMPARE(back.CommentOnLossesData, std::string("\r\nExported by Zephalon"));
    const PlecsGrid g = PlecsExportGrid(d);
    double largest = 0;
    for (int i = 0; i < 10; ++i) {
      const auto& r = back.SwitchingRecLosses[i];
      // The file has these voltages negative; the import turns them positive again.
      QCOMPARE(r.Voltages, g.voltages);
      QCOMPARE(r.Erec.size(), size_t(10));
      for (int j = 0; j < 10; ++j)
        for (int k = 0; k < 10; ++k) {
          const double want = Energy(d, d.SwitchingRecLosses, &GetSurroundingRecCurves,
                                     &GetSurroundingRecVoltageCurves, g.temperatures[i], g.voltages[j], g.currents[k]);
          QVERIFY(std::fabs(r.Erec[j][k] - want) <= 5.001e-10);
          largest = std::max(largest, r.Erec[j][k]);
        }
    }
    // Guards against a pass in which both the expected and the imported energies are zero
    // throughout.
    QVERIFY(largest > 0);
  }

  // Without Erec(If) curves the recovery energies come from the charges;
  // with neither, the temperature rows are empty and read back as no curves.
  void DiodeRecoveryFromChargesOrNone() {
    // First the energies are removed and the charges kept, then the charges are removed too, which
    // leaves the exporter no source for the table.
    TDevice d = ExchangeDiode();
    d.SwitchingRecLosses.clear();
    QTemporaryDir dir;
    const QString file = dir.filePath("q.xml");
    ExportPLECSFile(file.toStdString(), d);
    auto all = ReadWithQt(file);
    const auto rows = Elements(all, kData + "TurnOffLoss/Energy/Temperature/Voltage");
    QCOMPARE(rows.size(), size_t(100));
    const PlecsGrid g = PlecsExportGrid(d);
    // Row 53: temperature number 5 (108 degrees) and voltage number 3, counted from 0.
    const auto cells = Numbers(rows[5 * 10 + 3]->text);
    for (int k = 0; k < 10; ++k)
      QVERIFY(std::fabs(cells[k] - 1000 * CalcRecoveryEnergyFromQrr(g.temperatures[5], d, g.voltages[3], g.currents[k])) <
              5e-7);
    // The cell at the highest current must not be zero, or the comparison above would say little.
    QVERIFY(cells[9] > 0);

    d.SwitchingReverseRecoveryCharges.clear();
    ExportPLECSFile(file.toStdString(), d);
    // The assignment replaces the list that rows points into, so rows must not be used from here
    // on.
    all = ReadWithQt(file);
    QCOMPARE(Elements(all, kData + "TurnOffLoss/Energy/Temperature").size(), size_t(10));
    QVERIFY(Elements(all, kData + "TurnOffLoss/Energy/Temperature/Voltage").empty());
    // This diode starts with recovery curves, so an empty list afterwards shows that the import
    // cleared them.
    TDevice back = ExchangeDiode();
    ImportPLECSDiodeFile(file.toStdString(), back);
    QVERIFY(back.SwitchingRecLosses.empty());
    QCOMPARE(back.ConductionLosses.size(), size_t(10));
  }

  // A switch without energies over current writes empty temperature rows; a
  // device without conduction curves is refused and writes nothing.
  void EmptyFamilies() {
    TDevice d = ExchangeSwitch();
    d.SwitchingOnLosses.clear();
    // One turn-off set loses its voltages and the arrays that go with them, which must be emptied
    // together. The other sets still supply the table, so all 100 turn-off rows are expected,
    // while turn-on has no sets at all.
    d.SwitchingOffLosses[0].Voltages.clear();
    d.SwitchingOffLosses[0].Currents.clear();
    d.SwitchingOffLosses[0].Eoff.clear();
    d.SwitchingOffLosses[0].Coefficients.clear();
    QTemporaryDir dir;
    const QString file = dir.filePath("e.xml");
    ExportPLECSFile(file.toStdString(), d);
    const auto all = ReadWithQt(file);
    QCOMPARE(Elements(all, kData + "TurnOnLoss/Energy/Temperature").size(), size_t(10));
    QVERIFY(Elements(all, kData + "TurnOnLoss/Energy/Temperature/Voltage").empty());
    QCOMPARE(Elements(all, kData + "TurnOffLoss/Energy/Temperature/Voltage").size(), size_t(100));

    d.ConductionLosses.clear();
    // A name not used before, so that a file found there could only come from the refused export.
    const QString none = dir.filePath("none.xml");
    QVERIFY_THROWS_EXCEPTION(DataFileError, ExportPLECSFile(none.toStdString(), d));
    QVERIFY(!QFile::exists(none));
  }

  void ProposedFileName() {
    // Manufacturer and name are joined with '_', and '/', ':' and '?' each become '_' as well.
    QCOMPARE(QString::fromStdString(PlecsExportFileName("Bei/spiel", "HB:1200?")), QString("Bei_spiel_HB_1200_.xml"));
    // The dots disappear and the empty name adds nothing, so just the joining '_' remains before
    // the extension.
    QCOMPARE(QString::fromStdString(PlecsExportFileName("..", "")), QString("_.xml"));
    // Letters outside ASCII stay as they are.
    QCOMPARE(QString::fromStdString(PlecsExportFileName("Größe", "Ä")), QString("Größe_Ä.xml"));
  }

  // The published files through the diode import: the diode taken over with
  // the numbers of its tables; switch files and Cauer chains refused, the
  // device unchanged.
  void PublishedFilesIntoTheDiode_data() {
    QTest::addColumn<QString>("file");
    // Part of the expected error message; empty means that the file must be accepted.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Fuji diode") << "Fuji_2MBI300XBE120-50_diode.xml" << "";
    QTest::newRow("Fuji switch") << "Fuji_2MBI300XBE120-50_switch.xml" << "keine Diode";
    QTest::newRow("sample MOSFET") << "sample_plecs_switch.xml" << "keine Diode";
    QTest::newRow("SiC MOSFET") << "CAB425M12XM3.xml" << "keine Diode";
    QTest::newRow("Schottky, Cauer") << "C4D10120A.xml" << "Cauer";
    QTest::newRow("body diode, Cauer") << "CAB425M12XM3_bodydiode.xml" << "Cauer";
  }
  void PublishedFilesIntoTheDiode() {
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    const std::string path = ZEPHALON_TEST_DATA "/plecs/" + file.toStdString();
    const TDevice before = ExchangeDiode();
    TDevice d = before;
    if (!refusal.isEmpty()) {
      // Caught by hand because the message matters too: a switch and a Cauer chain have to be
      // refused for different reasons. QFAIL leaves the test function if nothing is thrown.
      try {
        ImportPLECSDiodeFile(path, d);
        QFAIL("not refused");
      } catch (const DataFileError& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(refusal), e.what());
      }
      // Compares the whole device, so a refusal may not leave half of an import behind.
      QVERIFY(d == before);
      return;
    }
    ImportPLECSDiodeFile(path, d);
    QCOMPARE(d.DeviceType, uint8_t(DeviceDiode));
    QCOMPARE(d.Manufacturer, std::string("Fuji Electric"));
    QCOMPARE(d.NumberOfParallelChipsPerModule, uint16_t(1));
    QCOMPARE(d.ConductionLosses.size(), size_t(4));
    QCOMPARE(d.SwitchingRecLosses.size(), size_t(4));
    QCOMPARE(d.SwitchingRecLosses[0].Voltages, std::vector<uint16_t>{600});
    QCOMPARE(d.SwitchingReverseRecoveryCharges, before.SwitchingReverseRecoveryCharges);
    QVERIFY(d.SwitchingRecRgLosses.empty());
    const auto all = ReadWithQt(QString::fromStdString(path));
    const auto rows = Elements(all, kData + "TurnOffLoss/Energy/Temperature/Voltage");
    // With a single voltage there is one row per temperature, so row 1 belongs to temperature set
    // 1 and its voltage 0.
    const auto e = Numbers(rows[1]->text);
    QCOMPARE(d.SwitchingRecLosses[1].Erec[0].size(), e.size());
    // The cells are in mJ and the device holds J.
    for (size_t k = 0; k < e.size(); ++k) QCOMPARE(d.SwitchingRecLosses[1].Erec[0][k], e[k] * 0.001);
  }

  // Short rows and a missing table are refused; the device stays.
  void BrokenDiodeFiles_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("reason");
    // The first temperature is complete, the second has two values for three currents. The message
    // must name both counts.
    QTest::newRow("short row") << "<Temperature><Voltage> 0 1 2</Voltage></Temperature>"
                                  "<Temperature><Voltage> 0 1</Voltage></Temperature>"
                               << "2 Werte, die Achse hat 3";
    // The axis has one voltage but the first temperature has no row, while the second has one.
    // This differs from a table in which all temperatures are empty, which is read as no curves.
    QTest::newRow("too few voltages") << "<Temperature></Temperature><Temperature><Voltage> 0 1 2</Voltage></Temperature>"
                                      << "Spannungen";
  }
  void BrokenDiodeFiles() {
    QFETCH(QString, table);
    QFETCH(QString, reason);
    // The smallest file that reaches the energy table: three currents, one voltage and two
    // temperatures, so a proper table has two Temperature elements with one row of three values
    // each.
    const QString xml =
        "<SemiconductorLibrary><Package class=\"Diode\" vendor=\"V\" partnumber=\"P\"><SemiconductorData type=\"Diode\">"
        "<TurnOffLoss><CurrentAxis> 0 10 20</CurrentAxis><VoltageAxis> -600</VoltageAxis><TemperatureAxis> 25 125"
        "</TemperatureAxis><Energy scale=\"0.001\">" +
        table +
        "</Energy></TurnOffLoss></SemiconductorData></Package></SemiconductorLibrary>";
    QTemporaryDir dir;
    QFile f(dir.filePath("b.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
    // Closing writes out the buffered text before the import opens the file by its name.
    f.close();
    const TDevice before = ExchangeDiode();
    TDevice d = before;
    try {
      ImportPLECSDiodeFile(f.fileName().toStdString(), d);
      QFAIL("not refused");
    } catch (const DataFileError& e) {
      QVERIFY2(QString::fromStdString(e.what()).contains(reason), e.what());
    }
    QVERIFY(d == before);
  }
};

// Starts the tests with a QCoreApplication, so they run without a display.
QTEST_GUILESS_MAIN(PlecsExportTest)
#include "tst_plecsexport.moc"
