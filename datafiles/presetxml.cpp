/*
 * Converts circuit presets between TCircuitData records and XML elements, and reads and writes
 * files of such presets. ReadCircuitDataXML walks the children of one preset element and passes
 * the DC/DC stages, the DC/AC part and the general part to helpers; WriteCircuitDataXML writes the
 * same element names back. Names are matched in lower case and unknown ones are skipped. An absent
 * element mostly leaves its field as the passed record had it, so that record supplies the
 * defaults. ReadPresetFile collects into a local list under a ReaderJournal, so a throw changes
 * neither the caller's list nor the report list.
 */
#include "datafiles/presetxml.h"

#include "engine/helpers.h"
#include "datafiles/xmlvalues.h"
#include "engine/host.h"
#include "platform/format.h"
#include "platform/xml/xml_text.h"
#include "platform/translation.h"

namespace {

const char kPresetRoot[] = "ZephalonCircuitPresets";
// Stored as formula text and evaluated later with the preset's other values. rac counts in
// percent: with Uin_max 800, fsw_ac 16000, rac 20 and Iac_rms 100 it gives
// 800/(8*16000*0.2*1.414*100), about 0.00022.
const char kDefaultLac[] = "Uin_max/(8*fsw_ac*(rac/100)*sqrt(2)*Iac_rms)";

// Older files stored the AC inductance as a number in exponent form.
bool IsOldNumericInductance(std::string_view text) {
  // The exponent letter is what marks the old form: "2.5E-4" is replaced, while a plain "0.00025"
  // has no E and stays as a valid formula. A formula that merely contains an e fails the parse in
  // the next step and stays too.
  if (text.find_first_of("Ee") == std::string::npos) return false;
  return ParseFloat(text, kReadSeparators).has_value();
}

// The electrical fields are formulas and are copied unparsed, so a faulty one surfaces only when
// the preset is calculated. What can throw here is an element name that is no GUID.
void ReadStage(TDCDC& s, const XmlElement& e) {
  s.ID = GuidFromName(e);
  for (size_t i = 0; i < e.ChildCount(); ++i) {
    const XmlElement& c = e.Child(i);
    const std::string n = LowerName(c.Name());
    if (n == "description") s.Description = c.Text();
    else if (n == "type") s.DCDCType = c.Text();
    else if (n == "pdc") s.Pdc = c.Text();
    else if (n == "uin") s.Uin = c.Text();
    else if (n == "uout") s.Uout = c.Text();
    else if (n == "fsw_dc") s.fsw_dc = c.Text();
    else if (n == "ldc") s.Ldc = c.Text();
  }
}

// Every field but Lac is converted strictly, so one bad number rejects the whole preset. If an
// element occurs twice, the later one wins.
void ReadDCAC(TDCAC& a, const XmlElement& e) {
  for (size_t i = 0; i < e.ChildCount(); ++i) {
    const XmlElement& c = e.Child(i);
    const std::string n = LowerName(c.Name());
    if (n == "pac") a.Pacmax = StrictFloat(c);
    else if (n == "pderate") a.Pderate = StrictFloat(c);
    else if (n == "uin") a.Uin = StrictFloat(c);
    else if (n == "uin_min") a.Uinmin = StrictFloat(c);
    else if (n == "uin_max") a.Uinmax = StrictFloat(c);
    else if (n == "umpp_max") a.Umppmax = StrictFloat(c);
    else if (n == "iin_max") a.Iinmax = StrictFloat(c);
    else if (n == "uac_rms") a.Uac_rms = StrictFloat(c);
    else if (n == "fsw_ac") a.fsw_ac = StrictFloat(c);
    else if (n == "rac") a.rac = StrictFloat(c);
    else if (n == "cosphi") a.cosphi = StrictFloat(c);
    else if (n == "cosphi_cap") a.cosphi_cap = StrictFlag(c);
    else if (n == "lac") {
      if (IsOldNumericInductance(c.Text())) {
        a.Lac = kDefaultLac;
        // Goes through the journal when one is active, so the user sees it only if the whole read
        // succeeds.
        ShowReaderMessage(
            zt("Altes Datenformat für AC-Induktivität erkannt und durch Formel ersetzt. Bitte diese "
               "sofort überprüfen und ggfs. korrigieren."));
      } else {
        a.Lac = c.Text();
      }
    }
  }
}

// Rebuilds the list from "Count" and the numbered siblings ID0, UsedChipsInSerial0 and so on;
// whatever `setups` held before is discarded.
void ReadDeviceSetups(std::vector<TDeviceSetup>& setups, const XmlElement& e) {
  const XmlElement* countEl = e.Find("Count");
  // Without "Count" the list ends up empty. Each setup needs an ID child of its own, so a count
  // above the number of children cannot be right; rejecting it here also bounds the allocation
  // below.
  const long long n = StrictIntegerTextIn(countEl ? countEl->Text() : std::string_view("0"), countEl ? *countEl : e, 0,
                                          static_cast<long long>(e.ChildCount()));
  setups.assign(size_t(n), TDeviceSetup{});
  // Each lookup scans the children once and leaves a null pointer where setup k lacks the element.
  // Only the ID is mandatory; the other three fall back to defaults.
  const auto ids = NumberedChildren(e, "ID", size_t(n));
  const auto serials = NumberedChildren(e, "UsedChipsInSerial", size_t(n));
  const auto parallels = NumberedChildren(e, "UsedChipsInParallel", size_t(n));
  const auto temperatures = NumberedChildren(e, "JunctionTemperature", size_t(n));
  for (size_t k = 0; k < size_t(n); ++k) {
    TDeviceSetup& s = setups[k];
    const XmlElement* id = ids[k];
    if (!id)
      throw ConversionError(Subst(zt("Der Bauteileinstellung %1 fehlt das Element „%2“ (%3)."),
                                  {std::to_string(k), Numbered("ID", k), e.Location()}));
    s.DeviceID = GuidFromText(id->Text(), *id);
    // A missing value takes its default text, converted like a present one.
    auto field = [&](const XmlElement* f, const char* def) -> std::pair<std::string, const XmlElement*> {
      // The element travels with its text so that a conversion error can name its place; for a
      // default text the enclosing element stands in.
      if (f) return {std::string(f->Text()), f};
      return {def, &e};
    };
    auto [serial, serialAt] = field(serials[k], "1");
    // The limits match the 16-bit field, so the cast cannot cut the value.
    s.UsedChipsInSerial = static_cast<uint16_t>(StrictIntegerTextIn(serial, *serialAt, 0, UINT16_MAX));
    auto [parallel, parallelAt] = field(parallels[k], "1");
    s.UsedChipsInParallel = StrictFloatText(parallel, *parallelAt);
    // As the device panel takes it: 0 and above.
    if (!(s.UsedChipsInParallel >= 0)) {
      ReportDataFile(zt("<Unbekannt>"), Subst(zt("Die Anzahl paralleler Chips %1 ist negativ; es gilt 0 (%2)."),
                                              {XmlShorten(parallel), parallelAt->Location()}));
      s.UsedChipsInParallel = 0;
    }
    auto [tj, tjAt] = field(temperatures[k], "140");
    s.JunctionTemperature = static_cast<int32_t>(StrictIntegerTextIn(tj, *tjAt, INT32_MIN, INT32_MAX));
  }
}

void ReadGeneral(TGeneral& g, std::vector<TDeviceSetup>& setups, const XmlElement& e) {
  for (size_t i = 0; i < e.ChildCount(); ++i) {
    const XmlElement& c = e.Child(i);
    const std::string n = LowerName(c.Name());
    if (n == "numberofvoltagelevels") g.NrOfVoltageLevels = StrictField<uint8_t>(c);
    else if (n == "numberofphases") g.NrOfPhases = StrictField<uint8_t>(c);
    else if (n == "autocalcacinductor") g.AutoCalcACInductor = StrictFlag(c);
    else if (n == "autocalcdcinductors") g.AutoCalcDCInductors = StrictFlag(c);
    else if (n == "levelvoltages") {
      // Entries go by position; the child names are not looked at, so the order in the file
      // decides which level a voltage belongs to.
      g.LevelVoltages.resize(c.ChildCount());
      for (size_t j = 0; j < c.ChildCount(); ++j) g.LevelVoltages[j] = c.Child(j).Text();
    } else if (n == "devicesetups") {
      ReadDeviceSetups(setups, c);
    } else {
      // The file counts variables from 1, the arrays from 0: "Variable3" lands in Variables[2] and
      // "VariableName3" in VariablesNames[2]. Numbers above 8 match nothing and are ignored.
      for (size_t k = 1; k <= 8; ++k) {
        if (n == Numbered("variablename", k)) g.VariablesNames[k - 1] = c.Text();
        else if (n == Numbered("variable", k)) g.Variables[k - 1] = StrictFloat(c);
      }
    }
  }
}

// With two "CircuitData" children of three presets each, `all` yields six records, otherwise two,
// the first of each.
void ReadPresetFile(const std::string& path, bool all, std::vector<TCircuitData>& out) {
  // Must exist before the first conversion: if anything below throws, its destructor takes back
  // the reports made so far and drops the waiting messages.
  ReaderJournal journal;
  std::vector<TCircuitData> read;
  XmlDocument doc;
  doc.LoadFromFile(path);
  for (size_t i = 0; i < doc.Root().ChildCount(); ++i) {
    const XmlElement& c = doc.Root().Child(i);
    if (!c.NameIs("CircuitData")) continue;
    if (c.ChildCount() == 0) {
      ReportDataFile(zt("<Unbekannt>"),
                     Subst(zt("Das Element %1 enthält kein Schaltungspreset und wird übergangen."),
                           {c.Location()}));
      continue;
    }
    const size_t n = all ? c.ChildCount() : 1;
    for (size_t k = 0; k < n; ++k) {
      read.emplace_back();
      ReadCircuitDataXML(read.back(), c.Child(k), true);
    }
  }
  // Reached only when every preset was read. The commit comes last, so messages appear once the
  // result is complete.
  for (auto& p : read) out.push_back(std::move(p));
  journal.Commit();
}

}  // namespace

void WriteCircuitDataXML(const TCircuitData& p, XmlElement& parent, char sep) {
  // The GUID is the element's name, not a child; ReadCircuitDataXML recovers it from there when
  // takeIdFromName is set.
  XmlElement& e = parent.Add(p.ID.ToString());
  AddText(e, "Description", p.Description);
  // The count is written as the element's text, but the reader ignores it and goes by the number
  // of children. The same holds for "LevelVoltages" below.
  XmlElement& dcdcs = e.Add("DCDCs", FormatInt(static_cast<long long>(p.DCDCs.size())));
  for (const auto& s : p.DCDCs) {
    XmlElement& st = dcdcs.Add(s.ID.ToString());
    AddText(st, "Description", s.Description);
    AddText(st, "Type", s.DCDCType);
    AddText(st, "Pdc", s.Pdc);
    AddText(st, "Uin", s.Uin);
    AddText(st, "Uout", s.Uout);
    AddText(st, "fsw_dc", s.fsw_dc);
    AddText(st, "Ldc", s.Ldc);
  }
  XmlElement& a = e.Add("DCAC");
  AddFloat(a, "Pac", p.DCAC.Pacmax, sep);
  AddFloat(a, "Pderate", p.DCAC.Pderate, sep);
  AddFloat(a, "Uin", p.DCAC.Uin, sep);
  AddFloat(a, "Uin_min", p.DCAC.Uinmin, sep);
  AddFloat(a, "Uin_max", p.DCAC.Uinmax, sep);
  AddFloat(a, "Umpp_max", p.DCAC.Umppmax, sep);
  AddFloat(a, "Iin_max", p.DCAC.Iinmax, sep);
  AddFloat(a, "Uac_rms", p.DCAC.Uac_rms, sep);
  AddFloat(a, "fsw_ac", p.DCAC.fsw_ac, sep);
  AddText(a, "Lac", p.DCAC.Lac);
  AddFloat(a, "rac", p.DCAC.rac, sep);
  AddFloat(a, "cosphi", p.DCAC.cosphi, sep);
  AddFlag(a, "cosphi_cap", p.DCAC.cosphi_cap);
  XmlElement& g = e.Add("General");
  AddInt(g, "NumberOfVoltageLevels", p.General.NrOfVoltageLevels);
  AddInt(g, "NumberOfPhases", p.General.NrOfPhases);
  AddFlag(g, "AutoCalcACInductor", p.General.AutoCalcACInductor);
  AddFlag(g, "AutoCalcDCInductors", p.General.AutoCalcDCInductors);
  XmlElement& lv =
      g.Add("LevelVoltages", FormatInt(static_cast<long long>(p.General.LevelVoltages.size())));
  for (size_t j = 0; j < p.General.LevelVoltages.size(); ++j)
    AddText(lv, Numbered("Voltage", j), p.General.LevelVoltages[j]);
  for (size_t k = 1; k <= 8; ++k) {
    AddText(g, Numbered("VariableName", k), p.General.VariablesNames[k - 1]);
    AddFloat(g, Numbered("Variable", k), p.General.Variables[k - 1], sep);
  }
  XmlElement& ds = g.Add("DeviceSetups");
  // Unlike the counts above, this one is needed: the setups lie flat as numbered siblings, and
  // ReadDeviceSetups reads an absent count as 0.
  AddInt(ds, "Count", static_cast<int64_t>(p.DeviceSetups.size()));
  for (size_t k = 0; k < p.DeviceSetups.size(); ++k) {
    const TDeviceSetup& s = p.DeviceSetups[k];
    AddText(ds, Numbered("ID", k), s.DeviceID.ToString());
    AddInt(ds, Numbered("UsedChipsInSerial", k), s.UsedChipsInSerial);
    AddFloat(ds, Numbered("UsedChipsInParallel", k), s.UsedChipsInParallel, sep);
    AddInt(ds, Numbered("JunctionTemperature", k), s.JunctionTemperature);
  }
}

void ReadCircuitDataXML(TCircuitData& p, const XmlElement& e, bool takeIdFromName) {
  // Otherwise the record keeps the ID it came with, and the element may have any name.
  if (takeIdFromName) p.ID = GuidFromName(e);
  for (size_t i = 0; i < e.ChildCount(); ++i) {
    const XmlElement& c = e.Child(i);
    const std::string n = LowerName(c.Name());
    if (n == "description") {
      p.Description = c.Text();
    } else if (n == "dcdcs") {
      p.DCDCs.resize(c.ChildCount());
      for (size_t j = 0; j < c.ChildCount(); ++j) ReadStage(p.DCDCs[j], c.Child(j));
    } else if (n == "dcac") {
      ReadDCAC(p.DCAC, c);
    } else if (n == "general") {
      ReadGeneral(p.General, p.DeviceSetups, c);
    }
  }
  // The level voltages stay as the file holds them, one entry per child; a
  // list shorter than its level count implies (n levels: n/2 + 1 entries, as
  // in older files without the element) is filled up with empty entries.
  TGeneral& g = p.General;
  // The integer division makes 3 levels need 2 entries and 5 levels need 3. A longer list is not
  // shortened.
  const size_t implied = size_t(g.NrOfVoltageLevels / 2) + 1;
  if (g.NrOfVoltageLevels > 0 && g.LevelVoltages.size() < implied) g.LevelVoltages.resize(implied);
  // Keeps one value slot per text entry; the slots are filled when the caller derives the values.
  g.LevelVoltagesValues.resize(g.LevelVoltages.size());
}

void SavePresetFile(const std::string& path, const std::vector<const TCircuitData*>& presets,
                    char sep) {
  XmlDocument doc;
  doc.Root().SetName(kPresetRoot);
  // All presets share a single "CircuitData" element, so ReadPresetFileAll returns every one of
  // them, while ReadPresetFileForImport takes just the first.
  XmlElement& list = doc.Root().Add("CircuitData");
  for (const TCircuitData* p : presets) WriteCircuitDataXML(*p, list, sep);
  doc.SaveToFile(path);
}

std::vector<TCircuitData> ReadPresetFileForImport(const std::string& path) {
  std::vector<TCircuitData> out;
  ReadPresetFile(path, false, out);
  return out;
}

std::vector<TCircuitData> ReadPresetFileAll(const std::string& path) {
  std::vector<TCircuitData> out;
  ReadPresetFile(path, true, out);
  return out;
}
