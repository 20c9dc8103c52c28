/*
 * Writes an efficiency curve of the current preset to a CSV file and calculates a list of
 * operating points read from another. Both commands read the engine's preset list, show a progress
 * window that can cancel them, and write their output in one go at the end, so a cancelled run
 * leaves no partial file. The parameter batch works in two passes: it first parses and checks all
 * lines, then calculates all points. Errors in the input are thrown as ConversionError with the
 * line number of the file.
 */
#include "app/csvexports.h"

#include <QCheckBox>
#include <cmath>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/mainfrm_remote.h"
#include "app/presetpanel.h"
#include "engine/benchmark_export.h"
#include "engine/circuitvalues.h"
#include "engine/efficiency.h"
#include "engine/host.h"
#include "engine/parameterbatch.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"
#include "platform/xml/xml.h"

namespace {

// The calculation progress window for the length of a command.
struct Progress {
  Progress() {
    Host().CalcProgressStart(zt(" Verlustberechnung wird durchgeführt... "), "...");
  }
  ~Progress() { Host().CalcProgressClose(); }
  bool Cancelled() {
    if (!Host().CalcProgressCancelPressed()) return false;
    // The press is used up here, so a second call would return false: a caller that gets true has
    // to stop at once.
    Host().CalcProgressResetCancel();
    return true;
  }
};

// Writes with the user's decimal separator, while Number reads its input with a fixed comma.
std::string Fixed(double v, int decimals) { return FormatFixed(v, 15, decimals, UserDecimalSeparator()); }

void WriteLines(const QString& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  WriteFileReplacing(path.toStdString(), bytes);
}

FileDialogSpec CsvDialog(const Tmainform& m, const char* filter) {
  FileDialogSpec spec;
  spec.folder = m.CircuitDatabasePath;
  spec.filter = qzt(filter);
  spec.defaultExt = QStringLiteral("csv");
  spec.overwritePrompt = true;
  return spec;
}

[[noreturn]] void LineError(int line, const std::string& what) {
  throw ConversionError(zt("Zeile ") + std::to_string(line) + ": " + what);
}

double Number(const QString& field, int line) {
  const auto v = ParseFloat(field.toStdString(), ",");
  if (!v) LineError(line, "\"" + field.toStdString() + "\" " + zt("ist keine gültige Gleitkommazahl."));
  return *v;
}

// The value into an edit; a value the edit cannot hold is an error of the line.
double InRange(const QDoubleSpinBox* e, double v, int line) {
  // The limits come from the edit itself, so the file accepts the same values as the user can type
  // there.
  if (v < e->minimum() || v > e->maximum())
    LineError(line, FormatGeneral(v, ',') + " " + zt("liegt außerhalb des zulässigen Bereichs."));
  return v;
}

}  // namespace

namespace CsvExports {

QStringList SplitDelimited(QChar delimiter, const QString& text) {
  QStringList out;
  for (QString f : text.split(delimiter)) {
    // The quotes are removed after splitting, and only from a piece that has both: "1,5" in quotes
    // becomes 1,5. A quoted field with a delimiter inside is still cut in two, and each half keeps
    // its one quote. The size check leaves a lone quote character as it is.
    if (f.size() >= 2 && f.startsWith('"') && f.endsWith('"')) f = f.mid(1, f.size() - 2);
    out << f;
  }
  return out;
}

void ExportExcelRibbonBtnClick(Tmainform& m) {
  const int index = Host().PresetBoxItemIndex();
  if (index < 0 || static_cast<size_t>(index) >= Engine().CircuitData.size()) return;
  const TCircuitData& preset = Engine().CircuitData[static_cast<size_t>(index)];
  FileDialogSpec spec = CsvDialog(m, zt_noop("Text-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*"));
  QString name = QString::fromStdString(FileNamePart(preset.Description) + " - " + zt("Wirkungsgrad") + ".csv");
  spec.fileName = name;
  const QString path = Prompts().SaveFileName(spec);
  if (path.isEmpty()) return;
  Progress progress;
  // The curve is calculated on a copy, so the preset keeps its own maximum power.
  TCircuitData copy;
  CopyCircuitData(preset, copy, true);
  const double P = copy.DCAC.Pacmax;
  std::vector<std::pair<double, double>> curve;
  for (int k = 1; k <= 100; ++k) {
    if (progress.Cancelled()) return;
    // Each step starts from the unchanged P, not from the previous step. With P = 5000 W, k = 50
    // gives 2500 W and the curve entry 2.5 kW.
    copy.DCAC.Pacmax = P * k / 100;
    CalcCircuitValues(copy, Host().MainParser());
    // Only every fourth point updates the window; the last update, at k = 100, shows 99.
    if (k % 4 == 0) {
      Host().CalcProgressSetLabel(zt("Berechne Wirkungsgrad"));
      Host().CalcProgressUpdate(k - 1, 0);
    }
    curve.emplace_back(P * k / 100 / 1000, CalcEfficiency(copy));
  }
  // Both figures are taken from the preset, not from the copy with its altered power. An empty
  // result ends the command before anything is written.
  const std::optional<double> euro = CalcEuroEta(preset);
  if (!euro) return;
  const std::optional<double> cec = CalcCecEta(preset);
  if (!cec) return;
  std::vector<std::string> lines = {zt("Schaltungsname") + ";" + preset.Description,
                                    "",
                                    zt("EuroEta") + ";" + Fixed(*euro, 3) + ";%",
                                    zt("CecEta") + ";" + Fixed(*cec, 3) + ";%",
                                    "",
                                    zt("Leistung [kW]") + ";" + zt("Wirkungsgrad [%]")};
  for (const auto& [pac, eta] : curve) lines.push_back(Fixed(pac, 8) + ";" + Fixed(eta, 8));
  WriteLines(path, lines);
}

void ImportParameterVectorRibbonBtnClick(Tmainform& m) {
  const QString path =
      Prompts().OpenFileName(CsvDialog(m, zt_noop("Parameter-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*")));
  if (path.isEmpty()) return;
  RunParameterFile(m, path);
}

void RunParameterFile(Tmainform& m, const QString& path) {
  const std::vector<std::string> input = ReadTextLines(path.toStdString());
  // Every line is checked before anything is calculated.
  TPresetPanel& panel = *m.PresetPanel;
  std::vector<TParameterPoint> points;
  std::vector<int> lineOf;
  for (size_t q = 1; q < input.size(); ++q) {
    const int line = static_cast<int>(q + 1);
    const QString text = QString::fromStdString(input[q]);
    if (text.trimmed().isEmpty()) continue;
    const QStringList f = SplitDelimited(';', text);
    // Further fields after the seventh are ignored.
    if (f.size() < 7) LineError(line, zt("Es werden mindestens sieben durch \";\" getrennte Werte erwartet."));
    double v[7];
    for (int i = 0; i < 7; ++i) v[i] = Number(f[i], line);
    TParameterPoint p;
    p.Uin = InRange(panel.UinEdit, v[0], line);
    p.Iinmax = InRange(panel.IinMaxEdit, v[1], line);
    p.Uac_rms = InRange(panel.UoutrmsEdit, v[2], line);
    p.PacKW = InRange(panel.PoutEdit, v[3], line);
    p.Heatsink = InRange(m.HeatsinkTempEdit, RoundHalfEven(v[4]), line);
    // The sign carries the kind of load: -0.9 becomes a cosphi of 0.9 with Capacitive set, 0.9 the
    // same without it.
    p.Cosphi = InRange(panel.cosphiEdit, std::fabs(v[5]), line);
    p.Capacitive = v[5] < 0;
    // Anything below 2 is raised to 2 before the range check, so an entry of 0 is accepted.
    p.GridFrequency = InRange(m.GridFrequencyEdit, v[6] >= 2 ? v[6] : 2, line);
    points.push_back(p);
    lineOf.push_back(line);
  }

  const TDeviceList& devices = Engine().Devices;
  std::string head;
  // Eight columns per device, numbered from 1. The rows built further down must keep this order.
  for (size_t d = 1; d <= devices.size(); ++d) {
    const std::string i = std::to_string(d);
    head += (d > 1 ? ";" : "") + ("Manufacturer" + i) + ";Name" + i + ";Identifier" + i + ";Pcond" + i + ";Pswon" +
            i + ";Pswoff" + i + ";Prec" + i + ";TJ" + i;
  }
  std::vector<std::string> out = {head};
  if (!points.empty()) {
    // The panel's other inputs count as they stand, as for "System berechnen".
    m.ReadCircuitFromGUI();
    const int index = Host().PresetBoxItemIndex();
    if (index < 0 || static_cast<size_t>(index) >= Engine().CircuitData.size()) return;
    Progress progress;
    const size_t n = points.size();
    std::optional<std::vector<std::vector<TPointDeviceResult>>> results;
    try {
      results = CalcParameterPoints(Engine().CircuitData[static_cast<size_t>(index)], devices, Engine().CalcSettings,
                                    points, 0, [&](size_t done) {
                                      // Called with the number of finished points; returning true
                                      // cancels the calculation. With 50 of 200 points done the
                                      // bar stands at 25.
                                      const int bar = static_cast<int>(RoundHalfEven(100.0 * done / n));
                                      Host().CalcProgressSetLabel(zt("Parameter ") + std::to_string(done) + zt(" von ") +
                                                                  std::to_string(n));
                                      Host().CalcProgressUpdate(bar, bar);
                                      return progress.Cancelled();
                                    });
    } catch (const ParameterPointError& e) {
      // The engine knows only the index of the point; lineOf turns it back into the line of the
      // file.
      LineError(lineOf[e.index()], e.what());
    }
    // No result means cancelled: neither the output file nor the inputs of the main window are
    // written.
    if (!results) return;
    for (const auto& row : *results) {
      std::string o;
      for (size_t d = 0; d < devices.size(); ++d) {
        const TDevice& dev = devices[d];
        const TPointDeviceResult& r = row[d];
        // The multiplier scales the four losses only; the junction temperature is written as
        // calculated.
        const double k = dev.lossmultiplicator;
        o += (d ? ";" : "") + dev.Manufacturer + ";" + dev.Name + ";" + dev.Identifier + ";" +
             Fixed(r.Conduction * k, 6) + ";" + Fixed(r.SwitchOn * k, 6) + ";" + Fixed(r.SwitchOff * k, 6) + ";" +
             Fixed(r.Recovery * k, 6) + ";" + Fixed(r.Tj, 1);
      }
      out.push_back(o);
    }
    // The last point stays in the inputs and the preset, as if calculated there.
    const TParameterPoint& last = points.back();
    TmainformRemote inputs(m);
    inputs.SetUin(last.Uin);
    inputs.SetIinMax(last.Iinmax);
    inputs.SetUoutrms(last.Uac_rms);
    inputs.SetPout(last.PacKW);
    inputs.SetHeatsinkTemperature(last.Heatsink);
    inputs.SetCosphi(last.Cosphi, last.Capacitive);
    inputs.SetGridFrequency(last.GridFrequency);
    m.CalcPLossBtnClick();
  }
  // The suffix follows the full name, so "points.csv" gives "points.csv - ZPOutput.csv" and the
  // input is not overwritten. Without any points the file holds just the header.
  WriteLines(path + " - ZPOutput.csv", out);
}

}  // namespace CsvExports
