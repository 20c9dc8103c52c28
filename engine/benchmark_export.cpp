/*
 * Turns an export template into one line of text for a preset and, when asked, adds that line to a
 * text file. Evaluation runs in two passes: the first hands the text between paired percent signs
 * to Evaluator, which reads the grid, the presets and the devices, and the second puts the
 * collected values in place. Exporting to a file evaluates first, then reads the existing lines or
 * starts new ones, appends and rewrites the whole file. TExportRun remembers the files it has
 * written, so one object has to serve all presets of a run.
 */
#include "engine/benchmark_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/benchmark_texts.h"
#include "engine/presets.h"
#include "platform/calcerror.h"
#include "platform/cp1252.h"
#include "platform/format.h"
#include "platform/translation.h"
#include "platform/xml/xml.h"
#include "platform/xml/xml_text.h"

// Gives 33 columns: eight for the preset, then five for each of the first five input-voltage rows
// of power-factor row 0. A row that the grid lacks yields "n/a", so the column count stays the
// same.
const char* const kDefaultExportTemplate =
    "%PS-1%%TB%%FD-1,0%%TB%%LD-1,0%%TB%%FA-1%%TB%%LA-1%%TB%%AS-1%%TB%%AD-1%%TB%%GT-1%%TB%"
    "%UI-1,0,0%%TB%%PL-1,0,0%%TB%%ME-1,0,0%%TB%%EE-1,0,0%%TB%%CE-1,0,0%%TB%"
    "%UI-1,0,1%%TB%%PL-1,0,1%%TB%%ME-1,0,1%%TB%%EE-1,0,1%%TB%%CE-1,0,1%%TB%"
    "%UI-1,0,2%%TB%%PL-1,0,2%%TB%%ME-1,0,2%%TB%%EE-1,0,2%%TB%%CE-1,0,2%%TB%"
    "%UI-1,0,3%%TB%%PL-1,0,3%%TB%%ME-1,0,3%%TB%%EE-1,0,3%%TB%%CE-1,0,3%%TB%"
    "%UI-1,0,4%%TB%%PL-1,0,4%%TB%%ME-1,0,4%%TB%%EE-1,0,4%%TB%%CE-1,0,4%";

namespace {

// Returns the text unchanged, so that a static table can hold the German original. ExportHelpText
// passes it to zt on each call; calling zt inside the table would keep the result of the first
// call.
constexpr const char* zt_noop(const char* german) { return german; }

// Export files that are appended to are read whole; larger ones are refused.
constexpr size_t kMaxExportFileBytes = size_t(64) << 20;

// Folds ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The search text must not be empty: it would match at each position without moving i, and the
// loop would not end.
std::string ReplaceAllNoCase(const std::string& s, std::string_view what, const std::string& with) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    if (i + what.size() <= s.size() && EqualNoCase(std::string_view(s).substr(i, what.size()), what)) {
      out += with;
      i += what.size();
    } else {
      out += s[i++];
    }
  }
  return out;
}

// Parses as long long and checks the range before narrowing, so 4294967295 is refused instead of
// wrapping to -1, which would select the current preset.
int Index(const std::string& text) {
  const std::optional<long long> v = ParseInt(text);
  if (!v || *v < -2147483648LL || *v > 2147483647LL)
    throw ConversionError(XmlSubst(zt("„%1“ ist keine gültige Ganzzahl."), {text}));
  return static_cast<int>(*v);
}

enum class Form { None, Tab, One, Two, Three };

// The comparison is case-sensitive, so "%ps-1%" has no value of its own. EvaluateExportString
// still replaces it when "%PS-1%" is recognised elsewhere in the template.
Form FormOf(std::string_view letters) {
  static const struct {
    const char* letters;
    Form form;
  } table[] = {{"TB", Form::Tab},   {"PS", Form::One},   {"AS", Form::One},   {"AD", Form::One},
               {"GT", Form::One},   {"FA", Form::One},   {"LA", Form::One},   {"FD", Form::Two},
               {"LD", Form::Two},   {"PL", Form::Three}, {"EE", Form::Three}, {"CE", Form::Three},
               {"ME", Form::Three}, {"CP", Form::Three}, {"UI", Form::Three}, {"PM", Form::Three}};
  for (const auto& e : table)
    if (letters == e.letters) return e.form;
  return Form::None;
}

// Holds references to the caller's grid and lists, so it must not outlive them;
// EvaluateExportString keeps it as a local.
struct Evaluator {
  int circuit;
  const TScharValues& grid;
  const TCircuitList& presets;
  const TDeviceList& devices;
  char sep;

  std::string Num(double v) const { return FormatFixed(v, 15, 6, sep); }
  // The grid and the preset list are separate arguments and may differ in length, so each has its
  // own check. The sign is tested before the cast, because -1 as size_t would be a huge index.
  bool GridPreset(int x) const { return x >= 0 && static_cast<size_t>(x) < grid.size(); }
  bool Preset(int x) const { return x >= 0 && static_cast<size_t>(x) < presets.size(); }

  // The value of a token, or nullopt when it stays as written.
  std::optional<std::string> Value(const std::string& token) const {
    // The shortest token is "%TB%" with four characters. Shorter text such as "%%" must leave
    // here, before the substr calls below and the subtraction size() - 4, which would wrap.
    if (token.size() < 4) return std::nullopt;
    const std::string letters = token.substr(1, 2);
    const Form form = FormOf(letters);
    if (form == Form::None) return std::nullopt;
    if (form == Form::Tab) return std::string("\t");
    const std::string args = token.substr(3, token.size() - 4);
    int x = 0, y = 0, z = 0;
    if (form == Form::One) {
      x = Index(args);
    } else {
      // "%PL-1,0,2%" has the arguments "-1,0,2": x becomes -1, the rest "0,2" splits into y = 0
      // and z = 2. Where a comma is missing, Index gets an empty text for the number in front of
      // it.
      const size_t c1 = args.find(',');
      x = Index(c1 == std::string::npos ? std::string() : args.substr(0, c1));
      const std::string rest = args.substr(c1 + 1);
      if (form == Form::Two) {
        y = Index(rest);
      } else {
        const size_t c2 = rest.find(',');
        y = Index(c2 == std::string::npos ? std::string() : rest.substr(0, c2));
        z = Index(rest.substr(c2 + 1));
      }
    }
    // Only x has the automatic value; -1 for y or z counts as out of range below. circuit may
    // itself be -1, so the range checks must come after this line.
    if (x == -1) x = circuit;

    if (letters == "PS") {
      // x only has to name a preset of the grid. The description comes from circuit, the current
      // preset, as the help text says.
      if (!GridPreset(x) || !Preset(circuit)) return std::nullopt;
      return presets[circuit].Description;
    }
    if (letters == "AS" || letters == "AD" || letters == "GT") {
      if (!GridPreset(x) || !Preset(x)) return std::nullopt;
      const uint8_t type = letters == "AD" ? DeviceDiode : DeviceIGBT;
      double sum = 0;
      for (const TDevice& d : devices) {
        if (d.DeviceType != type) continue;
        const TDeviceSetup s = LookupDeviceSetup(presets[x], d);
        sum += letters == "GT" ? DeviceGateDrivers(d, s) : DeviceChipAreaCm2(d, s);
      }
      // The gate driver count is summed as double and loses any fraction here.
      return letters == "GT" ? FormatInt(static_cast<long long>(sum)) : Num(sum);
    }
    if (form == Form::Three) {
      // An index outside the grid gives "n/a" for the three-index tokens, while the other forms
      // return nullopt and stay in the line as written.
      if (!GridPreset(x) || y < 0 || z < 0 || static_cast<size_t>(y) >= grid[x].size() ||
          static_cast<size_t>(z) >= grid[x][y].size())
        return std::string("n/a");
      const TScharValue& p = grid[x][y][z];
      if (letters == "PL") return Num(p.PlossMax / 1000);
      if (letters == "EE") return Num(p.EuroEta);
      if (letters == "CE") return Num(p.CecEta);
      if (letters == "ME") return Num(p.EtaMax);
      if (letters == "CP") return Num(p.cosphi);
      if (letters == "UI") return Num(p.Uin);
      return Num(p.Pacmax / 1000);  // PM
    }
    if (!Preset(x)) return std::nullopt;
    const TCircuitData& c = presets[x];
    if (letters == "FA") return Num(c.DCAC.fsw_ac);
    if (letters == "LA") return Num(c.DCAC.Lac_v * 1000);
    // Only FD and LD get this far; for them y selects a DC/DC stage, not a power-factor row.
    if (y < 0 || static_cast<size_t>(y) >= c.DCDCs.size()) return std::nullopt;
    if (letters == "FD") return Num(c.DCDCs[y].fsw_dc_v);
    return Num(c.DCDCs[y].Ldc_v * 1000);  // LD
  }
};

// The template with every "%TB%" (any case) as a tab: the column line.
std::string ColumnLine(const std::string& Template) { return ReplaceAllNoCase(Template, "%TB%", "\t"); }

std::string Utf16ToUtf8(std::string_view b, bool big) {
  std::string out;
  auto unit = [&](size_t i) {
    return big ? static_cast<uint32_t>(static_cast<uint8_t>(b[i]) << 8 | static_cast<uint8_t>(b[i + 1]))
               : static_cast<uint32_t>(static_cast<uint8_t>(b[i + 1]) << 8 | static_cast<uint8_t>(b[i]));
  };
  // Steps by whole two-byte units; an odd last byte is dropped.
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    uint32_t cp = unit(i);
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < b.size()) {
      const uint32_t lo = unit(i + 2);
      if (lo >= 0xDC00 && lo < 0xE000) {
        // The units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of
        // i skips the low half.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    // Only unpaired surrogates are still in this range, since a joined pair is at least 0x10000;
    // they become the replacement character.
    if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
    XmlAppendUtf8(out, cp);
  }
  return out;
}

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  uint32_t cp = 0;
  while (i < s.size())
    if (!XmlDecodeUtf8(s, i, cp)) return false;
  return true;
}

}  // namespace

std::string EvaluateExportString(const std::string& Template, int CircuitIndex, const TScharValues& Grid,
                                 const TCircuitList& Presets, const TDeviceList& Devices, char Sep) {
  const Evaluator ev{CircuitIndex, Grid, Presets, Devices, Sep};
  // The recognised tokens, in the order the scanner meets them.
  std::vector<std::pair<std::string, std::string>> tokens;
  size_t pos = Template.find('%');
  while (pos != std::string::npos) {
    const size_t close = Template.find('%', pos + 1);
    if (close == std::string::npos) break;
    const std::string token = Template.substr(pos, close - pos + 1);
    if (std::optional<std::string> v = ev.Value(token)) {
      const bool known = std::any_of(tokens.begin(), tokens.end(),
                                     [&](const auto& t) { return EqualNoCase(t.first, token); });
      if (!known) tokens.emplace_back(token, std::move(*v));
    }
    // Unrecognised text uses up both its percent signs: in "5% %TB%" the scanner sees "% %" and
    // then a single sign, so it collects no token.
    pos = Template.find('%', close + 1);
  }
  if (tokens.empty()) return Template;
  // Every occurrence of a recognised token's text (any case) gets its value.
  std::string out;
  size_t i = 0;
  while (i < Template.size()) {
    if (Template[i] == '%') {
      const size_t close = Template.find('%', i + 1);
      if (close != std::string::npos) {
        const std::string_view text = std::string_view(Template).substr(i, close - i + 1);
        auto t = std::find_if(tokens.begin(), tokens.end(), [&](const auto& t) { return EqualNoCase(t.first, text); });
        if (t != tokens.end()) {
          out += t->second;
          i = close + 1;
          continue;
        }
      }
    }
    // Unlike the first pass, this one moves on by a single character. In "%TB%5% %TB%" the second
    // "%TB%" is therefore replaced too, because the first one was collected.
    out += Template[i++];
  }
  return out;
}

std::string ExportHelpText() {
  static const struct {
    const char* prefix;
    const char* meaning;
    bool gap;
  } lines[] = {
      {"%TB% =      ", zt_noop("Tabulator einfügen"), false},
      {"%PSx% =     ", zt_noop("Bezeichnung des aktuellen Presets einfügen"), false},
      {"%ASx% =     ", zt_noop("Chipfläche der Schalter in cm² einfügen"), false},
      {"%ADx% =     ", zt_noop("Chipfläche der Dioden in cm² einfügen"), false},
      {"%GTx% =     ", zt_noop("Anzahl Gatetreiber einfügen"), false},
      {"%PLx,y,z% = ", zt_noop("Maximale Verlustleistung in kW einfügen"), false},
      {"%EEx,y,z% = ", zt_noop("EuroEta in Prozent einfügen"), false},
      {"%CEx,y,z% = ", zt_noop("CecEta in Prozent einfügen"), false},
      {"%MEx,y,z% = ", zt_noop("Maximales Eta in Prozent einfügen"), true},
      {"%CPx,y,z% = ", zt_noop("Cosphi einfügen"), false},
      {"%UIx,y,z% = ", zt_noop("Eingangsspannung Uin in Volt einfügen"), true},
      {"%PMx,y,z% = ", zt_noop("Maximale AC-Leistung in kW einfügen"), true},
      {"%FAx% = ", zt_noop("AC-Schaltfrequenz einfügen"), false},
      {"%FDx,y% = ", zt_noop("DC-Schaltfrequenz für DC/DC y einfügen"), false},
      {"%LAx% =     ", zt_noop("AC-Drosselinduktivität in mH einfügen"), false},
      {"%LDx,y% =   ", zt_noop("DC-Drosselinduktivität in mH für DC/DC y einfügen"), true},
  };
  std::string s = zt("Mögliche Befehle:") + "\n\n";
  for (const auto& l : lines) {
    s += std::string(l.prefix) + zt(l.meaning) + "\n";
    if (l.gap) s += "\n";
  }
  s += zt("x = Index[0..x] des gewünschten Schaltungspresets, -1 für automatische Wahl") + "\n";
  s += zt("y = Index[0..y] des gewünschten cosphi") + "\n";
  s += zt("z = Index[0..z] des gewünschten Uin");
  return s;
}

// "plan.zpj" turns "%ZPJ%_Export" into "plan_Export". A project path of four characters or fewer,
// such as an empty one, inserts nothing.
std::string ExportBaseName(const std::string& FileEdit, const std::string& ProjectFile) {
  const std::string project = ProjectFile.size() > 4 ? ProjectFile.substr(0, ProjectFile.size() - 4) : "";
  return ReplaceAllNoCase(FileEdit, "%ZPJ%", project);
}

std::string FileNamePart(const std::string& Text) {
  std::string s = Text;
  // Works on bytes. The cast keeps UTF-8 bytes from 0x80 up from comparing as negative, and so
  // below 0x20, where char is signed.
  for (char& c : s)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return s;
}

std::vector<std::string> ReadTextLines(const std::string& Path) {
  // Does not return: it throws, so the code after each call can rely on the check having passed.
  auto fail = [&](int err) {
    throw ZephalonError(XmlSubst(zt("Die Datei „%1“ kann nicht gelesen werden: %2"), {Path, std::strerror(err)}));
  };
  struct stat st {};
  if (stat(Path.c_str(), &st) != 0) fail(errno);
  if (!S_ISREG(st.st_mode)) fail(EISDIR);
  if (static_cast<size_t>(st.st_size) > kMaxExportFileBytes) fail(EFBIG);
  std::ifstream in(Path, std::ios::binary);
  if (!in) fail(errno ? errno : EIO);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size is checked again because the file may have grown since stat.
  if (in.bad() || bytes.size() > kMaxExportFileBytes) fail(EIO);
  std::string text;
  // Byte-order marks decide first. Without one, text that is not valid UTF-8 as a whole is taken
  // as Windows-1252.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) text = bytes.substr(3);
  else if (bytes.rfind("\xFF\xFE", 0) == 0) text = Utf16ToUtf8(std::string_view(bytes).substr(2), false);
  else if (bytes.rfind("\xFE\xFF", 0) == 0) text = Utf16ToUtf8(std::string_view(bytes).substr(2), true);
  else text = ValidUtf8(bytes) ? bytes : Windows1252ToUtf8(bytes);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      // CR LF counts as one line break, a lone CR or LF as one each; empty lines in between are
      // kept.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Keeps a last line without a line break. A break at the end of the file adds no empty line, so
  // repeated appending does not build up blank lines.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string TExportRun::FileNameOf(int Index, const TCircuitList& Presets) const {
  const std::string base = ExportBaseName(s_.FileName, project_);
  if (!s_.FilePerPreset) return base + ".txt";
  // An index outside the list gives empty brackets. Presets whose cleaned descriptions are equal
  // share one file.
  const std::string desc = Index >= 0 && static_cast<size_t>(Index) < Presets.size() ? Presets[Index].Description : "";
  return base + " [" + FileNamePart(desc) + "].txt";
}

std::string TExportRun::ExportPresetData(int Index, const TScharValues& Grid, const TCircuitList& Presets,
                                        const TDeviceList& Devices, char Sep) {
  // Evaluated before the file is touched, so a bad index throws while the old file is still
  // intact.
  const std::string line = EvaluateExportString(s_.Template, Index, Grid, Presets, Devices, Sep);
  if (!s_.ExportToFile) return line;
  const std::string file = FileNameOf(Index, Presets);
  struct stat st {};
  const bool exists = stat(file.c_str(), &st) == 0;
  // A file already written in this run is kept even in overwrite mode; one that has vanished in
  // the meantime is started anew.
  const bool keep = exists && (s_.Append || started_.count(file));
  std::vector<std::string> lines;
  if (keep) {
    lines = ReadTextLines(file);
  } else {
    lines = {zt("Zephalon Datenexport"), "", ColumnLine(s_.Template)};
  }
  // Also applies to a file just started, which then has the column line twice. The preset number
  // shown counts from 1.
  if (s_.InsertHeader) {
    const std::string desc = Index >= 0 && static_cast<size_t>(Index) < Presets.size() ? Presets[Index].Description : "";
    lines.push_back(zt("Schaltungspreset ") + std::to_string(Index + 1) + ": " + desc);
    lines.push_back(ColumnLine(s_.Template));
  }
  lines.push_back(line);
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  WriteFileReplacing(file, bytes);
  // Recorded only after the write has returned: if it throws, the next preset in overwrite mode
  // still starts this file anew.
  started_.insert(file);
  return line;
}
