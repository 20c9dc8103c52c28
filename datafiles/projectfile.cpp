/*
 * Turns the whole project into one XML document and back. Saving runs from Engine() and
 * ProjectGUI() through WriteProjectXML to the file. Opening first builds a separate
 * TProjectContent and moves it into the engine only after the whole document has been read, so an
 * error on the way leaves the open project as it was. The takeover then runs in a fixed order:
 * devices and presets, the host's preset list, the settings, the file path, the held-back messages
 * and finally the derived values.
 */
#include "datafiles/projectfile.h"

#include <algorithm>
#include <unordered_set>

#include "datafiles/curvexml.h"
#include "datafiles/devicexml.h"
#include "engine/circuitvalues.h"
#include "datafiles/presetxml.h"
#include "datafiles/xmlvalues.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/numeric.h"
#include "platform/translation.h"

namespace {

const char kCrLf[] = "\r\n";

// A grid column as lines. The reader restores the rows from the row count and
// reads an empty line as a blank, so empty cells at the end are left out and
// an empty cell before a filled one is written as that blank: save, open and
// save again give the same bytes.
std::string JoinCells(const std::vector<std::string>& column) {
  // For {"Uin [V]", "", "400", ""} the count drops from 4 to 3 and the text becomes "Uin [V]", a
  // single blank and "400", each with a line break. The lost last row comes back through the
  // separately stored row count.
  size_t n = column.size();
  while (n > 0 && column[n - 1].empty()) --n;
  std::string s;
  for (size_t k = 0; k < n; ++k) s += (column[k].empty() ? std::string(" ") : column[k]) + kCrLf;
  return s;
}

// Lines as a string list splits a text: at CR LF, LF or CR; a line break at
// the end adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t b = 0;
  while (b < text.size()) {
    size_t e = text.find_first_of("\r\n", b);
    if (e == std::string::npos) {
      lines.push_back(text.substr(b));
      break;
    }
    lines.push_back(text.substr(b, e - b));
    // CR LF counts as one break; stepping by 1 there would yield an extra empty line between any
    // two lines. "a", CR LF, CR LF, "b" thus gives "a", an empty line and "b".
    b = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

// A grid column as the benchmark window takes it from the file: the row count
// first, then the lines from the top (an empty line becomes a blank, lines
// beyond the rows are dropped, rows beyond the lines stay empty).
std::vector<std::string> GridColumn(const XmlElement& form, const char* countName,
                                    const char* valuesName, const char* defValues) {
  // Text that is no integer is reported and counts as 4 rows, matching the four lines of the
  // default texts; a count outside 1 to 100000 throws.
  const long long rows = LenientInteger(form, countName, 4, 1, 100000);
  const std::vector<std::string> lines = SplitLines(form.LookupText(valuesName, defValues));
  std::vector<std::string> column(static_cast<size_t>(rows));
  for (size_t k = 0; k < column.size() && k < lines.size(); ++k)
    column[k] = lines[k].empty() ? " " : lines[k];
  return column;
}

void ReadMainForm(TProjectGUI& gui, const XmlElement& e) {
  // The clamp works on whatever the lenient read returns: 5 becomes 10, and an unreadable text
  // becomes 100 with a warning.
  gui.IntegrationSteps =
      double(std::clamp<long long>(LenientInteger(e, "IntegrationSteps", 100), 10, 99999));
  const XmlElement* f = e.Find("GridFrequency");
  // Unlike the two integers, an unreadable frequency throws. The lower bound keeps the grid period
  // finite, since ApplyProjectGUIToCalcSettings divides by this value: 0.01 gives a period of 100.
  gui.GridFrequency = std::max(0.01, StrictFloatText(f ? f->Text() : "50", f ? *f : e));
  gui.HeatsinkTemperature =
      double(std::clamp<long long>(LenientInteger(e, "HeatsinkTemperature", 95), 1, INT32_MAX));
}

void ReadBenchmarkForm(TProjectGUI& gui, const XmlElement& e) {
  gui.UinColumn = GridColumn(e, "UinRowCount", "UinValues", "Uin [V]\r\n200\r\n400\r\n600");
  gui.CosphiColumn =
      GridColumn(e, "cosphiRowCount", "cosphiValues", "cos\xCF\x86\r\n1,00\r\n0,90\r\n0,80");
  gui.PacStepCount = double(std::clamp<long long>(LenientInteger(e, "PacStepCount", 50), 2, 5000));
}

std::string OfText(size_t j, size_t m) { return std::to_string(j) + zt(" von ") + std::to_string(m); }

// Closes the processing progress window however the open ends.
struct ProgressWindow {
  ProgressWindow() { Host().ProcessingProgressStart(zt("Projekt wird geöffnet...XML wird dekodiert")); }
  ~ProgressWindow() { Host().ProcessingProgressClose(); }
  // A copy's destructor would close the window a second time.
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
};

}  // namespace

void WriteProjectXML(XmlDocument& doc, const TDeviceList& devices, const TCircuitList& presets,
                     const TProjectGUI& gui, char sep) {
  doc.Clear();
  XmlElement& root = doc.Root();
  root.SetName("Zephalon");
  // Meant for people who open the file in a text viewer; ReadProjectXML does not evaluate it.
  std::string info = zt("Zephalon Projektdatei") + kCrLf + kCrLf +
                     zt("Enthaltene Schaltungspresets:") + kCrLf + kCrLf;
  for (const auto& p : presets) info += p.Description + kCrLf;
  root.Add("Infotext", info);
  XmlElement& devs = root.Add("Devices");
  for (const auto& d : devices) WriteDeviceXML(d, devs, false, sep);
  XmlElement& circuits = root.Add("CircuitData");
  for (const auto& p : presets) WriteCircuitDataXML(p, circuits, sep);
  XmlElement& g = root.Add("GUI");
  XmlElement& mf = g.Add("MainForm");
  // The settings are doubles in memory but are read back as integers, so they are rounded on
  // writing. The grid frequency keeps its fraction.
  AddInt(mf, "IntegrationSteps", RoundToInt(gui.IntegrationSteps));
  AddFloat(mf, "GridFrequency", gui.GridFrequency, sep);
  AddInt(mf, "HeatsinkTemperature", RoundToInt(gui.HeatsinkTemperature));
  XmlElement& bf = g.Add("benchmarkform");
  // Has to be stored beside the values, because JoinCells drops empty cells at the end and the
  // text alone no longer tells the number of rows.
  AddInt(bf, "UinRowCount", static_cast<int64_t>(gui.UinColumn.size()));
  AddText(bf, "UinValues", JoinCells(gui.UinColumn));
  AddInt(bf, "cosphiRowCount", static_cast<int64_t>(gui.CosphiColumn.size()));
  AddText(bf, "cosphiValues", JoinCells(gui.CosphiColumn));
  AddInt(bf, "PacStepCount", RoundToInt(gui.PacStepCount));
}

TProjectContent ReadProjectXML(const XmlDocument& doc, const TProjectGUI& gui) {
  IHost& host = Host();
  TProjectContent c;
  // A form missing from the file keeps the caller's settings. Within a form that is present, a
  // missing element takes its fixed default instead, not the caller's value.
  c.GUI = gui;
  const XmlElement& root = doc.Root();
  const size_t n = root.ChildCount();
  for (size_t i = 0; i < n; ++i) {
    // Four root children give 0, 33, 67 and 100. A single child is handled apart, as n - 1 would
    // be a zero divisor.
    const int position = n > 1 ? RoundToInt(100.0 * double(i) / double(n - 1)) : 0;
    host.ProcessingProgressUpdate(position);
    const XmlElement& child = root.Child(i);
    const std::string name = LowerName(child.Name());
    if (name == "devices") {
      const size_t m = child.ChildCount();
      for (size_t j = 0; j < m; ++j) {
        host.ProcessingProgressSetLabel(zt("Projekt wird geöffnet...Bauteil ") + OfText(j + 1, m));
        const XmlElement& e = child.Child(j);
        if (e.ChildCount() == 0) {
          ReportDataFile(zt("<Unbekannt>"),
                         Subst(zt("Das Bauteil-Element %1 ist leer und wird übergangen."), {e.Location()}));
          continue;
        }
        // The record is read in place inside the list; if a later step throws, the whole
        // TProjectContent is discarded with it.
        TDevice& d = c.Devices.emplace_back();
        ReadDeviceXML(d, e, true, false);
        ValidateDeviceValues(d);
        ValidateDeviceCurves(d);
        RefitAndSortDevice(d, d.DeviceType);
      }
    } else if (name == "circuitdata") {
      const size_t m = child.ChildCount();
      for (size_t j = 0; j < m; ++j) {
        host.ProcessingProgressSetLabel(zt("Projekt wird geöffnet...Schaltungspreset ") + OfText(j + 1, m));
        ReadCircuitDataXML(c.CircuitData.emplace_back(), child.Child(j), true);
      }
    } else if (name == "gui") {
      host.ProcessingProgressSetLabel(zt("Projekt wird geöffnet...Variablen"));
      for (size_t k = 0; k < child.ChildCount(); ++k) {
        const XmlElement& form = child.Child(k);
        const std::string fn = LowerName(form.Name());
        if (fn == "mainform") {
          ReadMainForm(c.GUI, form);
          c.HasMainForm = true;
        } else if (fn == "benchmarkform") {
          ReadBenchmarkForm(c.GUI, form);
          c.HasBenchmarkForm = true;
        }
      }
    }
  }
  // Devices sharing a GUID are all kept. Each one after the first causes a warning, so three with
  // the same GUID give two.
  std::unordered_set<Guid> ids;
  for (const auto& d : c.Devices)
    if (!ids.insert(d.ID).second)
      ReportDataFile(DeviceText(d), Subst(zt("Das Projekt enthält mehrere Bauteile mit der GUID %1."),
                                          {d.ID.ToString()}));
  return c;
}

void SaveProjectFile(const std::string& fileName, char sep) {
  if (fileName.empty()) {
    Host().ProjectSaveAs();
    return;
  }
  XmlDocument doc;
  // Takes the settings from ProjectGUI() as they stand, so the windows must have filled it in
  // before this call.
  WriteProjectXML(doc, Engine().Devices, Engine().CircuitData, ProjectGUI(), sep);
  doc.SaveToFile(fileName);
}

void OpenProjectFile(const std::string& fileName) {
  // Declared outside the progress block, so on an error the progress window closes first and the
  // journal then takes back the reports.
  ReaderJournal journal;
  TProjectContent c;
  {
    // The block ends before the takeover, which closes the window before Commit shows any waiting
    // messages.
    ProgressWindow progress;
    XmlDocument doc;
    doc.LoadFromFile(fileName);
    c = ReadProjectXML(doc, ProjectGUI());
  }
  EngineState& engine = Engine();
  IHost& host = Host();
  // From here on the old project is being replaced; up to this point only the report list could
  // have changed, and the journal restores that.
  engine.Devices = std::move(c.Devices);
  engine.CircuitData = std::move(c.CircuitData);
  host.PresetBoxClear();
  for (const auto& p : engine.CircuitData) host.PresetBoxAdd(p.Description);
  // c.GUI started as a copy of ProjectGUI(), so assigning it whole leaves the settings of a
  // missing form unchanged.
  if (c.HasMainForm || c.HasBenchmarkForm) ProjectGUI() = c.GUI;
  if (c.HasMainForm) ApplyProjectGUIToCalcSettings(ProjectGUI(), engine.CalcSettings);
  host.SetCurrentProjectFile(fileName);
  // Placed after the takeover, so messages appear with the new project in place and its reports
  // stay even if a calculation below fails.
  journal.Commit();
  // Derived values; a formula that fails here fails again, with its message,
  // when the preset is calculated, so the project still opens.
  for (auto& p : engine.CircuitData) {
    // One try per preset, so a failing formula does not keep the remaining presets from being
    // calculated.
    try {
      CalcCircuitValues(p, host.MainParser());
    } catch (const ZephalonError& e) {
      if (ReportingEnabled())
        AddReport(0, zt("<Unbekannt>"), zt("Datei lesen"), p.Description, "n/a", "n/a", "n/a", e.what(),
                  ReportError);
    }
  }
}
