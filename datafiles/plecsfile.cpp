/*
 * Reads a PLECS semiconductor library into a device, either as a switch or as a diode. OpenPackage
 * loads the file and finds the package, its data and its class; the import refuses a class that
 * does not fit, then fills a copy of the device through TakeCommon and the switching tables of its
 * kind. The table readers take the axes first and refuse rows whose length differs from them. The
 * copy replaces the caller's device after validation, refit and sort, so an import that throws
 * leaves the device as it was.
 */
#include "datafiles/plecsfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "datafiles/curvexml.h"
#include "datafiles/xmlvalues.h"
#include "engine/devices.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "platform/translation.h"
#include "platform/xml/xml.h"

namespace {

// Entries of one value list before a file is refused.
constexpr size_t kMaxListEntries = 100000;
constexpr size_t kMaxThermalTerms = 1000;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Never returns, so callers may use the checked value directly after it; with an element given,
// the message names its place in the file.
[[noreturn]] void Refuse(const std::string& what, const XmlElement* at = nullptr) {
  throw DataFileError(at ? Subst(zt("PLECS-Datei, %1: %2"), {at->Location(), what})
                         : Subst(zt("PLECS-Datei: %1"), {what}));
}

const XmlElement* Child(const XmlElement& e, std::string_view name) { return e.Find(name); }

const XmlElement& Need(const XmlElement& e, std::string_view name) {
  const XmlElement* c = e.Find(name);
  if (!c) Refuse(Subst(zt("das Element \"%1\" fehlt"), {name}), &e);
  return *c;
}

// Attribute names match in either case; a missing attribute and an empty one both give an empty
// text.
std::string AttributeOf(const XmlElement& e, std::string_view name) {
  for (const auto& [key, value] : e.Attributes())
    if (Lower(key) == Lower(std::string(name))) return value;
  return {};
}

// A value list: numbers with "." as decimal separator, split on any white space.
std::vector<double> Values(const XmlElement& e) {
  std::vector<double> out;
  const std::string_view t = e.Text();
  size_t i = 0;
  // i moves to the start of a token and j behind its end; trailing white space leaves j == i, so
  // no empty token is parsed.
  while (i < t.size()) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    size_t j = i;
    while (j < t.size() && !std::isspace(static_cast<unsigned char>(t[j]))) ++j;
    if (j > i) {
      const auto v = ParseFloat(t.substr(i, j - i), ".");
      if (!v || !std::isfinite(*v))
        Refuse(Subst(zt("\"%1\" ist keine Zahl"), {t.substr(i, j - i)}), &e);
      out.push_back(*v);
      if (out.size() > kMaxListEntries) Refuse(zt("zu viele Werte"), &e);
    }
    i = j;
  }
  return out;
}

// A list with exactly as many entries as its axis.
std::vector<double> Row(const XmlElement& e, size_t axisLength) {
  std::vector<double> v = Values(e);
  if (v.size() != axisLength)
    Refuse(Subst(zt("%1 Werte, die Achse hat %2"), {std::to_string(v.size()), std::to_string(axisLength)}), &e);
  return v;
}

// A table row times the table's scale.
std::vector<double> ScaledRow(const XmlElement& e, size_t axisLength, double scale) {
  std::vector<double> v = Row(e, axisLength);
  for (double& x : v) x *= scale;
  return v;
}

// An axis of at least `minimum` entries.
std::vector<double> Axis(const XmlElement& table, std::string_view name, size_t minimum) {
  const XmlElement& a = Need(table, name);
  std::vector<double> v = Values(a);
  if (v.size() < minimum)
    Refuse(Subst(zt("die Achse hat %1 Werte, mindestens %2 sind nötig"),
                 {std::to_string(v.size()), std::to_string(minimum)}),
           &a);
  return v;
}

int32_t WholeTemperature(double v, const XmlElement& at) {
  const double r = RoundHalfEven(v);
  // Compared before the cast, since converting a double outside the int32_t range is undefined.
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    Refuse(zt("Temperatur außerhalb des Wertebereichs"), &at);
  return static_cast<int32_t>(r);
}

uint16_t WholeVoltage(double v, const XmlElement& at) {
  // The sign is dropped because the diode export negates its voltage axis: -600 is read as 600.
  // The limit applies after rounding, so 65535.4 still fits.
  const double r = RoundHalfEven(std::fabs(v));
  if (!(r <= 65535)) Refuse(zt("Spannung außerhalb des Wertebereichs"), &at);
  return static_cast<uint16_t>(r);
}

double Scale(const XmlElement& e) {
  const std::string s = AttributeOf(e, "scale");
  // A missing scale counts as 1, while 0 is refused because it would wipe out the whole table.
  if (s.empty()) return 1;
  const auto v = ParseFloat(s, ".");
  if (!v || !std::isfinite(*v) || *v == 0) Refuse(Subst(zt("ungültiger Faktor \"%1\""), {s}), &e);
  return *v;
}

// The element children of `e` named `name`, in order.
std::vector<const XmlElement*> Children(const XmlElement& e, std::string_view name) {
  std::vector<const XmlElement*> out;
  for (size_t i = 0; i < e.ChildCount(); ++i)
    if (e.Child(i).NameIs(name)) out.push_back(&e.Child(i));
  return out;
}

// The "Temperature" children of a table, one per entry of its temperature axis.
std::vector<const XmlElement*> PerTemperature(const XmlElement& e, size_t temperatures) {
  // Rows and axis are matched by position, so a differing count would pair a row with the wrong
  // temperature.
  auto rows = Children(e, "Temperature");
  if (rows.size() != temperatures)
    Refuse(Subst(zt("%1 Temperaturen, die Achse hat %2"), {std::to_string(rows.size()), std::to_string(temperatures)}),
           &e);
  return rows;
}

void ReadConduction(const XmlElement& table, TDevice& d) {
  // A curve needs at least two currents, while a single temperature is enough.
  const std::vector<double> currents = Axis(table, "CurrentAxis", 2);
  const std::vector<double> temps = Axis(table, "TemperatureAxis", 1);
  const XmlElement& drops = Need(table, "VoltageDrop");
  const double scale = Scale(drops);
  const auto rows = PerTemperature(drops, temps.size());
  for (size_t k = 0; k < temps.size(); ++k) {
    TConductionLosses c;
    c.Temperature = WholeTemperature(temps[k], table);
    c.Currents = currents;
    c.VoltageDrops = ScaledRow(*rows[k], currents.size(), scale);
    d.ConductionLosses.push_back(std::move(c));
  }
}

// A table whose temperature elements all lack voltage rows holds no data
// when `emptyIsNone` (the diode export writes such a table for a diode
// without recovery curves).
template <class Rec>
void ReadSwitching(const XmlElement& table, std::vector<Rec>& family, std::vector<std::vector<double>> Rec::*energies,
                   bool emptyIsNone = false) {
  const std::vector<double> currents = Axis(table, "CurrentAxis", 2);
  const std::vector<double> voltages = Axis(table, "VoltageAxis", 1);
  const std::vector<double> temps = Axis(table, "TemperatureAxis", 1);
  const XmlElement& energy = Need(table, "Energy");
  const double scale = Scale(energy);
  const auto perTemperature = PerTemperature(energy, temps.size());
  // Has to come before the count of voltage rows below, which would refuse a bare temperature
  // element. With one row present anywhere the table counts as filled, and a temperature without
  // rows is then refused.
  if (emptyIsNone && std::all_of(perTemperature.begin(), perTemperature.end(),
                                 [](const XmlElement* t) { return Children(*t, "Voltage").empty(); }))
    return;
  for (size_t k = 0; k < temps.size(); ++k) {
    Rec r;
    r.Temperature = WholeTemperature(temps[k], table);
    const auto perVoltage = Children(*perTemperature[k], "Voltage");
    if (perVoltage.size() != voltages.size())
      Refuse(Subst(zt("%1 Spannungen, die Achse hat %2"),
                   {std::to_string(perVoltage.size()), std::to_string(voltages.size())}),
             perTemperature[k]);
    for (size_t l = 0; l < voltages.size(); ++l) {
      // The arrays grow together, so index l means the same voltage in each; the currents are
      // stored again per voltage because the record holds a separate current list for each set.
      r.Voltages.push_back(WholeVoltage(voltages[l], table));
      r.Currents.push_back(currents);
      (r.*energies).push_back(ScaledRow(*perVoltage[l], currents.size(), scale));
    }
    r.Coefficients.resize(r.Voltages.size());
    family.push_back(std::move(r));
  }
}

void ReadThermal(const XmlElement& model, TDevice& d) {
  if (model.ChildCount() == 0) Refuse(zt("das Wärmemodell ist leer"), &model);
  // The first child is taken as the branch, whatever its name, and further ones are ignored. A
  // missing type is refused like a wrong one.
  const XmlElement& branch = model.Child(0);
  const std::string type = Lower(AttributeOf(branch, "type"));
  if (type != "foster")
    Refuse(Subst(zt("das Wärmemodell vom Typ \"%1\" wird nicht übernommen; nur Foster-Ketten (R, Tau) werden gelesen"),
                 {AttributeOf(branch, "type")}),
           &branch);
  for (size_t i = 0; i < branch.ChildCount(); ++i) {
    const XmlElement& term = branch.Child(i);
    auto number = [&](std::string_view name) {
      const std::string s = AttributeOf(term, name);
      const auto v = ParseFloat(s, ".");
      if (!v || !std::isfinite(*v) || *v < 0) Refuse(Subst(zt("ungültiger Wert %1 = \"%2\""), {name, s}), &term);
      return *v;
    };
    d.Zth_r.push_back(number("R"));
    d.Zth_tau.push_back(number("Tau"));
    // Tested after the push, so 1000 terms pass and the next one is refused.
    if (d.Zth_r.size() > kMaxThermalTerms) Refuse(zt("zu viele Glieder"), &branch);
  }
}

}  // namespace

// Ignores case. An unknown or missing type gives Other, which both imports accept without changing
// the device's type and identifier.
PlecsDeviceClass PlecsClassOf(const std::string& typeText) {
  const std::string t = Lower(typeText);
  if (t == "igbt") return PlecsDeviceClass::IGBT;
  if (t == "mosfet") return PlecsDeviceClass::MOSFET;
  if (t == "diode") return PlecsDeviceClass::Diode;
  return PlecsDeviceClass::Other;
}

namespace {

// package and data point into doc, so they are valid only while this struct lives and doc is not
// loaded again.
struct PlecsPackage {
  XmlDocument doc;
  const XmlElement* package = nullptr;
  const XmlElement* data = nullptr;
  std::string typeText;
  PlecsDeviceClass cls = PlecsDeviceClass::Other;
};

void OpenPackage(const std::string& path, PlecsPackage& p) {
  p.doc.LoadFromFile(path);
  const XmlElement& root = p.doc.Root();
  if (!root.NameIs("SemiconductorLibrary")) Refuse(zt("das Wurzelelement ist nicht \"SemiconductorLibrary\""));
  if (root.ChildCount() == 0) Refuse(zt("die Datei enthält kein Bauteil"), &root);
  // Just the first package of a library is imported.
  p.package = &root.Child(0);
  p.data = &Need(*p.package, "SemiconductorData");
  p.typeText = AttributeOf(*p.data, "type");
  // The type on the data element wins; the package's class is the fallback.
  if (p.typeText.empty()) p.typeText = AttributeOf(*p.package, "class");
  p.cls = PlecsClassOf(p.typeText);
}

// What both imports take alike: every loss family but the reverse-recovery
// charges emptied, name and vendor, one chip per module, the Foster terms
// (none without a thermal model), the conduction curves and the comment.
void TakeCommon(const PlecsPackage& p, TDevice& d) {
  // Comes first because ReadConduction appends; old curves would otherwise mix with those from the
  // file.
  ClearLossCurves(d);
  d.Name = AttributeOf(*p.package, "partnumber");
  d.Manufacturer = AttributeOf(*p.package, "vendor");
  d.NumberOfParallelChipsPerModule = 1;
  // Cleared even without a thermal model, so the terms of the previous device do not stay behind.
  d.Zth_r.clear();
  d.Zth_tau.clear();
  if (const XmlElement* model = Child(*p.package, "ThermalModel")) ReadThermal(*model, d);
  if (const XmlElement* c = Child(*p.data, "ConductionLoss")) ReadConduction(*c, d);
  d.CommentOnLossesData.clear();
  // Each line is preceded by a line break, so a comment with any lines starts with a break.
  if (const XmlElement* comment = Child(*p.package, "Comment"))
    for (const XmlElement* line : Children(*comment, "Line")) (d.CommentOnLossesData += "\r\n") += line->Text();
}

}  // namespace

void ImportPLECSFile(const std::string& path, TDevice& device) {
  PlecsPackage p;
  OpenPackage(path, p);
  // Other passes: a file of unknown type is taken as a switch because the caller chose this
  // import.
  if (p.cls == PlecsDeviceClass::Diode || p.cls == PlecsDeviceClass::MOSFET)
    Refuse(Subst(zt("die Datei beschreibt ein Bauteil der Art \"%1\", keinen IGBT"), {p.typeText}));
  TDevice d = device;
  TakeCommon(p, d);
  if (p.cls == PlecsDeviceClass::IGBT) {
    d.DeviceType = DeviceIGBT;
    d.Identifier = "S?";
  }
  if (const XmlElement* on = Child(*p.data, "TurnOnLoss"))
    ReadSwitching(*on, d.SwitchingOnLosses, &TSwitchingOnLosses::Eon);
  if (const XmlElement* off = Child(*p.data, "TurnOffLoss"))
    ReadSwitching(*off, d.SwitchingOffLosses, &TSwitchingOffLosses::Eoff);
  ValidateDeviceCurves(d);
  RefitAndSortDevice(d, DeviceIGBT);
  device = std::move(d);
}

void ImportPLECSDiodeFile(const std::string& path, TDevice& device) {
  PlecsPackage p;
  OpenPackage(path, p);
  if (p.cls == PlecsDeviceClass::IGBT || p.cls == PlecsDeviceClass::MOSFET)
    Refuse(Subst(zt("die Datei beschreibt ein Bauteil der Art \"%1\", keine Diode"), {p.typeText}));
  TDevice d = device;
  TakeCommon(p, d);
  if (p.cls == PlecsDeviceClass::Diode) {
    d.DeviceType = DeviceDiode;
    d.Identifier = "D?";
  }
  // TurnOnLoss is not read for a diode: the table the export writes there has one current, fewer
  // than the two ReadSwitching asks for. Bare temperature elements are accepted here as no
  // recovery data.
  if (const XmlElement* off = Child(*p.data, "TurnOffLoss"))
    ReadSwitching(*off, d.SwitchingRecLosses, &TSwitchingRecLosses::Erec, true);
  ValidateDeviceCurves(d);
  // The kind is passed explicitly because a file of unknown type leaves DeviceType as it was.
  RefitAndSortDevice(d, DeviceDiode);
  device = std::move(d);
}
