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
    Host().CalcProgressResetCancel();
    return true;
  }
};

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
  if (v < e->minimum() || v > e->maximum())
    LineError(line, FormatGeneral(v, ',') + " " + zt("liegt außerhalb des zulässigen Bereichs."));
  return v;
}

}  // namespace

namespace CsvExports {

QStringList SplitDelimited(QChar delimiter, const QString& text) {
  QStringList out;
  for (QString f : text.split(delimiter)) {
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
  TCircuitData copy;
  CopyCircuitData(preset, copy, true);
  const double P = copy.DCAC.Pacmax;
  std::vector<std::pair<double, double>> curve;
  for (int k = 1; k <= 100; ++k) {
    if (progress.Cancelled()) return;
    copy.DCAC.Pacmax = P * k / 100;
    CalcCircuitValues(copy, Host().MainParser());
    if (k % 4 == 0) {
      Host().CalcProgressSetLabel(zt("Berechne Wirkungsgrad"));
      Host().CalcProgressUpdate(k - 1, 0);
    }
    curve.emplace_back(P * k / 100 / 1000, CalcEfficiency(copy));
  }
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
  Progress progress;
  const TDeviceList& devices = Engine().Devices;
  std::string head;
  for (size_t d = 1; d <= devices.size(); ++d) {
    const std::string i = std::to_string(d);
    head += (d > 1 ? ";" : "") + ("Manufacturer" + i) + ";Name" + i + ";Identifier" + i + ";Pcond" + i + ";Pswon" +
            i + ";Pswoff" + i + ";Prec" + i + ";TJ" + i;
  }
  std::vector<std::string> out = {head};
  const size_t n = input.size();
  const size_t every = std::max<size_t>(1, n / 100);
  TmainformRemote inputs(m);
  TPresetPanel& panel = *m.PresetPanel;
  for (size_t q = 1; q < n; ++q) {
    const int line = static_cast<int>(q + 1);
    if (progress.Cancelled()) return;
    if (q == 1 || q % every == 0) {
      const int bar = static_cast<int>(RoundHalfEven(static_cast<double>(q - 1) / static_cast<double>(n) * 100));
      Host().CalcProgressSetLabel(zt("Parameter ") + std::to_string(q) + zt(" von ") + std::to_string(n - 1));
      Host().CalcProgressUpdate(bar, bar);
    }
    const QString text = QString::fromStdString(input[q]);
    if (text.trimmed().isEmpty()) continue;
    const QStringList f = SplitDelimited(';', text);
    if (f.size() < 7) LineError(line, zt("Es werden mindestens sieben durch \";\" getrennte Werte erwartet."));
    double v[7];
    for (int i = 0; i < 7; ++i) v[i] = Number(f[i], line);
    inputs.SetUin(InRange(panel.UinEdit, v[0], line));
    inputs.SetIinMax(InRange(panel.IinMaxEdit, v[1], line));
    inputs.SetUoutrms(InRange(panel.UoutrmsEdit, v[2], line));
    inputs.SetPout(InRange(panel.PoutEdit, v[3], line));
    inputs.SetHeatsinkTemperature(InRange(m.HeatsinkTempEdit, RoundHalfEven(v[4]), line));
    inputs.SetCosphi(InRange(panel.cosphiEdit, std::fabs(v[5]), line), v[5] < 0);
    inputs.SetGridFrequency(InRange(m.GridFrequencyEdit, v[6] >= 2 ? v[6] : 2, line));
    m.CalcPLossBtnClick();
    std::string o;
    for (size_t d = 0; d < devices.size(); ++d) {
      const TDevice& dev = devices[d];
      const double k = dev.lossmultiplicator;
      o += (d ? ";" : "") + dev.Manufacturer + ";" + dev.Name + ";" + dev.Identifier + ";" +
           Fixed(dev.ConductionLossValue * k, 6) + ";" + Fixed(dev.SwitchOnLossValue * k, 6) + ";" +
           Fixed(dev.SwitchOffLossValue * k, 6) + ";" + Fixed(dev.SwitchRecLossValue * k, 6) + ";" +
           Fixed(dev.CalculatedJunctionTemperature, 1);
    }
    out.push_back(o);
  }
  WriteLines(path + " - ZPOutput.csv", out);
}

}  // namespace CsvExports
