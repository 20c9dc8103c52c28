// The CSV efficiency curve and the CSV parameter batch.
#include <QCheckBox>
#include <cmath>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/csvexports.h"
#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/mainfrm_remote.h"
#include "app/presetpanel.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "datafiles/driver_run.h"
#include "datafiles/projectfile.h"
#include "engine/circuitvalues.h"
#include "engine/efficiency.h"
#include "engine/host.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"

namespace {

// Splits at CRLF, as the exports end their lines, and drops the empty piece after the last one.
// Blank lines in between are kept. An unreadable file gives an empty list, which the size checks
// of the tests then report.
QStringList Lines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList l = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
  if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
  return l;
}

// QVERIFY leaves only this helper when it fails, not the calling test. The file is closed when f
// goes out of scope, so the text is on disk before the batch reads it.
void Write(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QString Fixed(double v, int d) { return QString::fromStdString(FormatFixed(v, 15, d, UserDecimalSeparator())); }

// Empty when a number of a written file equals `expected` to its written
// decimals, else what differs.
QString Differs(const QString& text, double expected, int decimals, const char* what) {
  bool ok = false;
  const double v = QString(text).replace(QChar(UserDecimalSeparator()), '.').toDouble(&ok);
  // Half a unit of the last written decimal, plus slack that grows with the size of the number.
  // With 3 decimals, 98.1234 written as 98,123 is off by 0.0004 and passes, while 98,124 is off by
  // 0.0006 and fails.
  const double tolerance = 0.5 * std::pow(10.0, -decimals) + 1e-12 * std::max(1.0, std::fabs(expected));
  if (ok && std::fabs(v - expected) <= tolerance) return {};
  return QStringLiteral("%1: %2 against %3").arg(QString::fromUtf8(what), text).arg(expected, 0, 'g', 17);
}
// A macro, because QVERIFY2 returns from the function it stands in: used here, it ends the test
// itself. The loop that runs once makes it a single statement.
#define COMPARE_WRITTEN(text, expected, decimals, what)                       \
  do {                                                                        \
    const QString differs_ = Differs((text), (expected), (decimals), (what)); \
    QVERIFY2(differs_.isEmpty(), qPrintable(differs_));                       \
  } while (0)

// One operating point of the loss fixture's preset, in the units of the model.
struct OperatingPoint {
  // Power is in W here, but in kW in the lines of a parameter file. cosphi is stored without sign;
  // the flag after it says whether it is capacitive.
  double uin, iinmax, uac, pacmax, ths, cosphi;
  bool capacitive;
  double f;
};

// The fixture with the point written into a copy through the project writer.
void WriteProjectAt(const QString& file, const OperatingPoint& p) {
  XmlDocument in;
  in.LoadFromFile(LossProjectFile().toStdString());
  TProjectContent c = ReadProjectXML(in, TProjectGUI{});
  // A reference into the copy, so the assignments reach the project that is written below. Only
  // the first preset is changed.
  TDCAC& a = c.CircuitData[0].DCAC;
  a.Uin = p.uin;
  a.Iinmax = p.iinmax;
  a.Uac_rms = p.uac;
  a.Pacmax = p.pacmax;
  a.cosphi = p.cosphi;
  a.cosphi_cap = p.capacitive;
  // Heatsink temperature and grid frequency belong to the project as a whole and not to a preset.
  c.GUI.HeatsinkTemperature = p.ths;
  c.GUI.GridFrequency = p.f;
  XmlDocument out;
  WriteProjectXML(out, c.Devices, c.CircuitData, c.GUI, ',');
  out.SaveToFile(file.toStdString());
}

// Runs one driver command on a project file and parses its output. A function that returns a value
// cannot use QVERIFY, so a failed run is thrown as an exception with the driver's own error text.
driver_test::Value Driver(const char* command, const QString& project) {
  const driver_test::Result r = driver_test::Run({command, project.toStdString()});
  if (r.status != 0) throw std::runtime_error("zephalon-driver " + std::string(command) + ": " + r.err);
  return driver_test::Parse(r.out);
}

}  // namespace

// Checks the written CSV files against calculations made by other routes: the engine's functions,
// the main form's own calculation and the driver. ParameterBatch and AgainstTheDriver reopen the
// project before a batch or a reference calculation, because a batch leaves its last point in the
// inputs.
class CsvExportsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RemoveSettings(); }

  void EfficiencyCurve() {
    QTemporaryDir dir;
    auto program = StartProgram();
    Tmainform& m = program->main();
    OpenLossProject(m);
    ScriptedPrompts prompts;
    // A copy from before the export, used as reference and to show at the end that the export left
    // Pacmax alone.
    const TCircuitData preset = Engine().CircuitData[0];
    const QString file = dir.filePath("curve.csv");
    // Answers the save dialog that the button opens.
    prompts.QueueText(file);
    m.ExportEtaCurveCSVBtn->click();
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::SaveFile)[0].file.fileName,
             QString::fromStdString(preset.Description) + " - Wirkungsgrad.csv");
    const QStringList l = Lines(file);
    QCOMPARE(l.size(), 106);
    QCOMPARE(l[0], "Schaltungsname;" + QString::fromStdString(preset.Description));
    QVERIFY(l[2].startsWith("EuroEta;" + Fixed(*CalcEuroEta(preset), 3)));
    QCOMPARE(l[5], QStringLiteral("Leistung [kW];Wirkungsgrad [%]"));
    // The last point at the preset's maximum power, as its own calculation gives it.
    TCircuitData c = preset;
    // Run on another copy, because the calculation puts its results into the circuit it is given.
    CalcCircuitValues(c, Host().MainParser());
    const double eta = CalcEfficiency(c);
    QCOMPARE(l[105], Fixed(preset.DCAC.Pacmax / 1000, 8) + ";" + Fixed(eta, 8));
    // The first point is 1 % of Pacmax, converted from W to kW.
    QCOMPARE(l[6].split(';')[0], Fixed(preset.DCAC.Pacmax / 100 / 1000, 8));
    QCOMPARE(Engine().CircuitData[0].DCAC.Pacmax, preset.DCAC.Pacmax);  // the preset is unchanged
  }

  void ParameterBatch() {
    QTemporaryDir dir;
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.OpenAndShowProject(LossProjectFile(), false);
    ScriptedPrompts prompts;
    const QString in = dir.filePath("points.csv");
    // Covers the accepted notations in one file: decimal comma, negative cosphi for capacitive, a
    // quoted number, a blank line and a grid frequency of 0.
    Write(in, "Uin;Iin;Uac;Pac;Ths;cosphi;f\r\n400;0;230;10;60;-0,95;50\r\n\r\n\"600\";0;230;5;40;1;0\r\n");
    RunCommand([&] { CsvExports::RunParameterFile(m, in); });
    QVERIFY2(prompts.Of(ScriptedPrompts::Kind::Error).empty(),
             qPrintable(prompts.asked().empty() ? QString() : prompts.asked().back().text));
    const QStringList out = Lines(in + " - ZPOutput.csv");
    QCOMPARE(out.size(), 3);  // the blank line is skipped
    const int devices = static_cast<int>(Engine().Devices.size());
    // Eight columns per device, side by side in one line per point.
    QCOMPARE(out[0].split(';').size(), 8 * devices);
    QVERIFY(out[0].startsWith(QStringLiteral("Manufacturer1;Name1;Identifier1;Pcond1;Pswon1;Pswoff1;Prec1;TJ1")));
    for (int i = 1; i < 3; ++i) QCOMPARE(out[i].split(';').size(), 8 * devices);
    // Equal lines would mean that the second point was not applied.
    QVERIFY(out[1] != out[2]);
    // The last point stays in the inputs; a grid frequency of 0 becomes 2 Hz.
    QCOMPARE(m.PresetPanel->UinEdit->value(), 600.0);
    QCOMPARE(m.PresetPanel->PoutEdit->value(), 5.0);
    // The first point ticked this with its negative cosphi; the second, with cosphi 1, has to
    // clear it again.
    QVERIFY(!m.PresetPanel->KapazitiveBlindleistungCheckbox->isChecked());
    QCOMPARE(m.GridFrequencyEdit->value(), 2.0);
    // Each line equals "System berechnen" at its point in the project as opened.
    const struct {
      // The same two points as in the file, with the second frequency entered as the 2 Hz that the
      // batch makes of 0.
      double uin, pac, ths, cosphi, f;
    } points[] = {{400, 10, 60, -0.95, 50}, {600, 5, 40, 1, 2}};
    for (int i = 0; i < 2; ++i) {
      const auto& p = points[i];
      // Reopened for each point, so that nothing of the batch or of the previous point enters the
      // reference.
      m.OpenAndShowProject(LossProjectFile(), false);
      TmainformRemote inputs(m);
      inputs.SetUin(p.uin);
      inputs.SetIinMax(0);
      inputs.SetUoutrms(230);
      inputs.SetPout(p.pac);
      inputs.SetHeatsinkTemperature(p.ths);
      // Splits the signed value as the file notation means it: -0.95 becomes 0.95 and capacitive.
      inputs.SetCosphi(std::fabs(p.cosphi), p.cosphi < 0);
      inputs.SetGridFrequency(p.f);
      m.CalcPLossBtnClick();
      const QStringList f = out[i + 1].split(';');
      for (int d = 0; d < devices; ++d) {
        const TDevice& dev = Engine().Devices[static_cast<size_t>(d)];
        // The file holds losses with the multiplier applied, while the device values are without
        // it. The junction temperature is not multiplied.
        const double k = dev.lossmultiplicator;
        // Columns 0 to 2 of a block name the device, 3 to 6 are its losses and 7 its temperature.
        // For the second device (d = 1) conduction is therefore in column 11.
        QCOMPARE(f[8 * d + 3], Fixed(dev.ConductionLossValue * k, 6));
        QCOMPARE(f[8 * d + 4], Fixed(dev.SwitchOnLossValue * k, 6));
        QCOMPARE(f[8 * d + 5], Fixed(dev.SwitchOffLossValue * k, 6));
        QCOMPARE(f[8 * d + 6], Fixed(dev.SwitchRecLossValue * k, 6));
        QCOMPARE(f[8 * d + 7], Fixed(dev.CalculatedJunctionTemperature, 1));
      }
    }
  }

  // Both files against the driver's single-point calculations of the same points.
  void AgainstTheDriver() {
    QTemporaryDir dir;
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.OpenAndShowProject(LossProjectFile(), false);
    ScriptedPrompts prompts;
    const TDCAC fixture = Engine().CircuitData[0].DCAC;
    // The point as the project stores it. The driver projects for the curve differ from it only in
    // power.
    const OperatingPoint asStored = {fixture.Uin,    fixture.Iinmax,
                                     fixture.Uac_rms, fixture.Pacmax,
                                     ProjectGUI().HeatsinkTemperature, fixture.cosphi,
                                     fixture.cosphi_cap, ProjectGUI().GridFrequency};

    // The curve: European and CEC efficiency and the points k % of Pacmax.
    const QString curve = dir.filePath("curve.csv");
    prompts.QueueText(curve);
    m.ExportEtaCurveCSVBtn->click();
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
    const QStringList l = Lines(curve);
    QCOMPARE(l.size(), 106);
    const QString stored = dir.filePath("stored.zpj");
    WriteProjectAt(stored, asStored);
    const driver_test::Value eta = Driver("eta", stored);
    COMPARE_WRITTEN(l[2].split(';')[1], eta["euro"].num(), 3, "EuroEta");
    COMPARE_WRITTEN(l[3].split(';')[1], eta["cec"].num(), 3, "CecEta");
    // Both ends of the curve and one point between them, each needing a project file and a driver
    // run of its own.
    for (int k : {1, 37, 100}) {
      OperatingPoint p = asStored;
      p.pacmax = fixture.Pacmax * k / 100;
      const QString project = dir.filePath(QStringLiteral("curve%1.zpj").arg(k));
      WriteProjectAt(project, p);
      const double total = Driver("calc", project)["total"].num();
      const QStringList f = l[5 + k].split(';');
      COMPARE_WRITTEN(f[0], p.pacmax / 1000, 8, "power");
      // The driver reports losses, so the efficiency is worked out here: with 1000 W and losses of
      // 20 W it is 98 %.
      COMPARE_WRITTEN(f[1], (p.pacmax - total) / p.pacmax * 100, 8, "efficiency");
    }

    // The batch: each line's losses and junction temperatures.
    const struct {
      // The same point in two notations, which must be kept in step: "15" in kW is 15000 W,
      // "-0,95" is 0.95 with the capacitive flag, and a frequency of 0 is entered as 2.
      const char* line;
      OperatingPoint p;
    } points[] = {
        {"700;0;230;15;80;1;50", {700, 0, 230, 15000, 80, 1, false, 50}},
        {"400;0;230;10;60;-0,95;50", {400, 0, 230, 10000, 60, 0.95, true, 50}},
        {"700;12,5;230;15;40;0,8;60", {700, 12.5, 230, 15000, 40, 0.8, false, 60}},  // current limit
        {"\"650\";0;220;3,5;95;-0,7;0", {650, 0, 220, 3500, 95, 0.7, true, 2}},
    };
    QByteArray text = "Uin;Iin;Uac;Pac;Ths;cosphi;f\r\n";
    for (const auto& p : points) text += QByteArray(p.line) + "\r\n";
    const QString in = dir.filePath("points.csv");
    Write(in, text);
    // The batch has to start from the stored project, as the driver's files do.
    m.OpenAndShowProject(LossProjectFile(), false);
    RunCommand([&] { CsvExports::RunParameterFile(m, in); });
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
    const QStringList out = Lines(in + " - ZPOutput.csv");
    QCOMPARE(out.size(), 1 + static_cast<int>(std::size(points)));
    const TDeviceList& devices = Engine().Devices;
    for (size_t i = 0; i < std::size(points); ++i) {
      const QString project = dir.filePath(QStringLiteral("point%1.zpj").arg(i));
      WriteProjectAt(project, points[i].p);
      const driver_test::Value calc = Driver("calc", project);
      const auto& answer = calc["devices"].arr();
      // Devices are matched by position. The equal count here and the name check below make sure
      // that both sides mean the same one.
      QCOMPARE(answer.size(), devices.size());
      const QStringList f = out[static_cast<int>(i) + 1].split(';');
      QCOMPARE(f.size(), 8 * static_cast<int>(devices.size()));
      for (size_t d = 0; d < devices.size(); ++d) {
        const double k = devices[d].lossmultiplicator;
        const int b = 8 * static_cast<int>(d);
        QCOMPARE(f[b + 1], QString::fromStdString(answer[d]["name"].str()));
        // The line of the file serves as label, so a failure shows which point differs.
        COMPARE_WRITTEN(f[b + 3], answer[d]["conduction"].num() * k, 6, points[i].line);
        COMPARE_WRITTEN(f[b + 4], answer[d]["switchOn"].num() * k, 6, points[i].line);
        COMPARE_WRITTEN(f[b + 5], answer[d]["switchOff"].num() * k, 6, points[i].line);
        COMPARE_WRITTEN(f[b + 6], answer[d]["recovery"].num() * k, 6, points[i].line);
        COMPARE_WRITTEN(f[b + 7], answer[d]["junctionTemperature"].num(), 1, points[i].line);
      }
    }
  }

  void ParameterBatchRefusals() {
    QTemporaryDir dir;
    auto program = StartProgram();
    Tmainform& m = program->main();
    OpenLossProject(m);
    ScriptedPrompts prompts;
    const struct {
      QByteArray text;
      const char* error;
    } cases[] = {
        {"h\r\n400;0;230;10;60;0,95;50\r\n400;0;230;10.5;60;1;50\r\n", "Zeile 3: "},
        {"h\r\n400;0;230;10;60;1\r\n", "Zeile 2: "},
        {"h\r\n400;0;230;10;60;1,5;50\r\n", "Zeile 2: "},
    };
    for (const auto& c : cases) {
      const QString in = dir.filePath("bad.csv");
      Write(in, c.text);
      // Drops the errors of the previous case, so that exactly one is expected each time.
      prompts.Clear();
      RunCommand([&] { CsvExports::RunParameterFile(m, in); });
      const auto errors = prompts.Of(ScriptedPrompts::Kind::Error);
      QVERIFY2(errors.size() == 1, c.text.constData());
      QVERIFY2(errors[0].text.contains(QString::fromLatin1(c.error)), qPrintable(errors[0].text));
      // All cases share one file name, so output left by any of them would show up here.
      QVERIFY(!QFile::exists(in + " - ZPOutput.csv"));
    }
    // Only the header: only the output header.
    const QString in = dir.filePath("empty.csv");
    // A file without points is no error, unlike the cases above.
    Write(in, "h\r\n");
    RunCommand([&] { CsvExports::RunParameterFile(m, in); });
    QCOMPARE(Lines(in + " - ZPOutput.csv").size(), 1);
  }
};

QTEST_MAIN(CsvExportsTest)
#include "tst_csvexports.moc"
