/*
 * Converts a device's eight families of loss curves to and from XML elements, and checks and
 * refits them after a read. The readers append records through ReadFamily, which takes the
 * temperature from each set's element name and hands the set's children to a lambda for that
 * family. Grouped families pair a list of keys with rows of x and y values by position alone, so
 * reading does not notice a missing row. ValidateDeviceCurves finds it, and has to run before
 * RefitAndSortDevice, which sizes the coefficient lists to the keys and then fits and sorts.
 */
#include "datafiles/curvexml.h"

#include <cmath>

#include "engine/curves.h"
#include "engine/devices.h"
#include "engine/helpers.h"
#include "datafiles/xmlvalues.h"
#include "platform/translation.h"

namespace {

// ------------------------------------------------------------------ writing

void WriteValues(XmlElement& parent, const char* list, const char* item,
                 const std::vector<double>& values, char sep) {
  // The list element is added even for an empty vector, so the reader meets an empty row there and
  // later rows keep their position. Items are numbered from i + 1, so three values get the numbers
  // 1, 2 and 3.
  XmlElement& l = parent.Add(list);
  for (size_t i = 0; i < values.size(); ++i) AddFloat(l, Numbered(item, i + 1), values[i], sep);
}

// Stores the three fit parameters and leaves out the edge values of TCoefficients. In a grouped
// family this element is ignored on reading, because RefitAndSortDevice builds those lists again.
void WriteCoefficients(XmlElement& parent, const TCoefficients& c, char sep) {
  XmlElement& e = parent.Add("Coefficients");
  AddFloat(e, "Alpha", c.Alpha, sep);
  AddFloat(e, "Beta", c.Beta, sep);
  AddFloat(e, "Gamma", c.Gamma, sep);
}

// Bounds-checked access for lists that should run parallel to the keys but may be shorter, such as
// coefficients that were not calculated yet. With two voltages and one coefficient entry, index 1
// yields a default TCoefficients instead of reading past the end.
template <typename T>
const T& At(const std::vector<T>& v, size_t i) {
  // Static because the function returns a reference, which a local object would not outlive. There
  // is one such object for each T, and being const it can be shared by all calls.
  static const T empty{};
  return i < v.size() ? v[i] : empty;
}

// Groups of a voltage-grouped record: Voltage, Currents, energies, Coefficients.
template <typename Rec>
void WriteVoltageGroups(XmlElement& set, const Rec& r, const std::vector<std::vector<double>>& e,
                        const char* energies, const char* item, char sep) {
  // The groups are not nested: the four kinds of element follow each other as siblings under
  // Voltages, once per voltage. ReadVoltageGroups relies on that order, matching the second
  // Currents element to the second Voltage.
  XmlElement& v = set.Add("Voltages");
  // Text only marks the empty list. ReadVoltageGroups looks at child elements, so the 0 does not
  // come back as a voltage.
  if (r.Voltages.empty()) v.SetText("0");
  for (size_t j = 0; j < r.Voltages.size(); ++j) {
    AddInt(v, "Voltage", r.Voltages[j]);
    // A missing row is written as an empty list rather than skipped, since skipping it would move
    // the rows of later voltages to the wrong key.
    WriteValues(v, "Currents", "Current", At(r.Currents, j), sep);
    WriteValues(v, energies, item, At(e, j), sep);
    WriteCoefficients(v, At(r.Coefficients, j), sep);
  }
}

// The temperature is the element's name and is not repeated inside the set; a set for 125 °C is
// named from the text 125. ReadFamily gets the number back with TemperatureFromName.
std::string SetName(int32_t temperature) { return std::to_string(temperature); }

// ------------------------------------------------------------------ reading

void AppendValues(std::vector<double>& out, const XmlElement& list) {
  // Item names are not looked at; document order alone decides the index of a value. Values are
  // added behind those already in the vector, so a list element that occurs twice in one set is
  // joined, not replaced.
  out.reserve(out.size() + list.ChildCount());
  for (size_t i = 0; i < list.ChildCount(); ++i) out.push_back(StrictFloat(list.Child(i)));
}

// Builds a new vector per call, as grouped families need one row for each key. The flat families
// call AppendValues on the record's own vector instead.
std::vector<double> ReadRow(const XmlElement& list) {
  std::vector<double> row;
  AppendValues(row, list);
  return row;
}

// "voltages" of a grouped record: emptied, then voltage / currents / energy rows.
template <typename Rec>
void ReadVoltageGroups(Rec& r, std::vector<std::vector<double>>& energy, const char* energyName,
                       const XmlElement& groups) {
  // All four lists are emptied together because they are parallel; a second Voltages element in
  // the same set thus replaces the first completely. Coefficients are not read here and stay empty
  // until RefitAndSortDevice, a state that the check in Grouped accepts.
  r.Voltages.clear();
  r.Currents.clear();
  energy.clear();
  r.Coefficients.clear();
  for (size_t i = 0; i < groups.ChildCount(); ++i) {
    const XmlElement& g = groups.Child(i);
    // The name is lowered before comparing, so energyName has to be passed in lower case, such as
    // "onenergies"; a capital letter in it would never match.
    const std::string n = LowerName(g.Name());
    // Each kind of element goes to the end of its own list, without regard to its neighbours. Two
    // Voltage elements with one Currents element give sizes 2 and 1, which Grouped rejects later.
    if (n == "voltage") r.Voltages.push_back(StrictField<uint16_t>(g));
    else if (n == "currents") r.Currents.push_back(ReadRow(g));
    else if (n == energyName) energy.push_back(ReadRow(g));
  }
}

// Fields without an element keep the value the record already has, and unknown names are passed
// over. If a name occurs twice, the later value stays.
void ReadCoefficientFields(TCoefficients& c, const XmlElement& e) {
  for (size_t i = 0; i < e.ChildCount(); ++i) {
    const XmlElement& k = e.Child(i);
    const std::string n = LowerName(k.Name());
    if (n == "alpha") c.Alpha = StrictFloat(k);
    else if (n == "beta") c.Beta = StrictFloat(k);
    else if (n == "gamma") c.Gamma = StrictFloat(k);
    else if (n == "dyleft") c.dyLeft = StrictFloat(k);
    else if (n == "dxleft") c.dxLeft = StrictFloat(k);
    else if (n == "rightx") c.RightX = StrictFloat(k);
    else if (n == "dyright") c.dyRight = StrictFloat(k);
    else if (n == "dxright") c.dxRight = StrictFloat(k);
  }
}

// Calls read(record, child, lowerName) for every child of every set; each set
// is appended before its children are read, so the sets before a failure stay.
template <typename Rec, typename Fn>
void ReadFamily(std::vector<Rec>& list, const XmlElement& family, Fn read) {
  list.reserve(list.size() + family.ChildCount());
  for (size_t i = 0; i < family.ChildCount(); ++i) {
    const XmlElement& set = family.Child(i);
    // The record is in the list before its name is converted, so a name that fails leaves a
    // default record at the end. ReadDeviceFile and ImportLossExport read into a scratch copy and
    // throw it away in that case.
    list.emplace_back();
    list.back().Temperature = TemperatureFromName(set);
    for (size_t k = 0; k < set.ChildCount(); ++k) {
      const XmlElement& c = set.Child(k);
      // The lambdas receive the name already in lower case and have to compare with lower-case
      // literals. A name they do not handle is ignored without a message.
      read(list.back(), c, LowerName(c.Name()));
    }
  }
}

}  // namespace

// ------------------------------------------------------------------ readers

void ReadConductionLossesXML(TDevice& d, const XmlElement& family) {
  // Here Voltages is a plain list of y values, the voltage drops belonging to Currents. In the
  // switching families the same element name holds groups, so the two must not share a reader.
  ReadFamily(d.ConductionLosses, family, [](TConductionLosses& r, const XmlElement& c, const std::string& n) {
    if (n == "gatevoltage") r.GateVoltage = StrictFloat(c);
    else if (n == "currents") AppendValues(r.Currents, c);
    else if (n == "voltages") AppendValues(r.VoltageDrops, c);
  });
}

// The gate resistor and gate voltages apply to the whole set, while each blocking voltage inside
// it has its own row of currents and energies. The energy name chooses which children of Voltages
// fill Eon.
void ReadSwitchOnLossesXML(TDevice& d, const XmlElement& family) {
  ReadFamily(d.SwitchingOnLosses, family, [](TSwitchingOnLosses& r, const XmlElement& c, const std::string& n) {
    if (n == "gateonresistor") r.GateOnResistor = StrictFloat(c);
    else if (n == "gateonvoltage") r.GateOnVoltage = StrictFloat(c);
    else if (n == "gateoffvoltage") r.GateOffVoltage = StrictFloat(c);
    else if (n == "voltages") ReadVoltageGroups(r, r.Eon, "onenergies", c);
  });
}

void ReadSwitchOffLossesXML(TDevice& d, const XmlElement& family) {
  ReadFamily(d.SwitchingOffLosses, family, [](TSwitchingOffLosses& r, const XmlElement& c, const std::string& n) {
    if (n == "gateoffresistor") r.GateOffResistor = StrictFloat(c);
    else if (n == "gateonvoltage") r.GateOnVoltage = StrictFloat(c);
    else if (n == "gateoffvoltage") r.GateOffVoltage = StrictFloat(c);
    else if (n == "voltages") ReadVoltageGroups(r, r.Eoff, "offenergies", c);
  });
}

void ReadSwitchRecLossesXML(TDevice& d, const XmlElement& family) {
  ReadFamily(d.SwitchingRecLosses, family, [](TSwitchingRecLosses& r, const XmlElement& c, const std::string& n) {
    if (n == "gateonresistor") r.GateOnResistor = StrictFloat(c);
    else if (n == "voltages") ReadVoltageGroups(r, r.Erec, "recenergies", c);
  });
}

// A grouped family like the switching losses, but with other keys: the set has one voltage, and
// its groups are keyed by current. Within a group dIfdt is the x row and Qrr the y row.
void ReadReverseRecoveryXML(TDevice& d, const XmlElement& family) {
  ReadFamily(d.SwitchingReverseRecoveryCharges, family,
             [](TSwitchingReverseRecoveryCharges& r, const XmlElement& c, const std::string& n) {
               if (n == "voltage") {
                 r.Voltage = StrictField<uint16_t>(c);
               } else if (n == "currents") {
                 // Emptied for the same reason as in ReadVoltageGroups: keys, both rows and
                 // coefficients must come from one Currents element.
                 r.Currents.clear();
                 r.dIfdt.clear();
                 r.Qrr.clear();
                 r.Coefficients.clear();
                 for (size_t i = 0; i < c.ChildCount(); ++i) {
                   const XmlElement& g = c.Child(i);
                   const std::string gn = LowerName(g.Name());
                   // In this family a Current is an integer key, not a measured point of a curve,
                   // hence StrictField instead of StrictFloat.
                   if (gn == "current") r.Currents.push_back(StrictField<uint16_t>(g));
                   else if (gn == "difdts") r.dIfdt.push_back(ReadRow(g));
                   else if (gn == "qrrs") r.Qrr.push_back(ReadRow(g));
                 }
               }
             });
}

// The gate-resistor families are flat: voltage and current are fixed for the set, and one curve
// gives energy over resistance. Resistors and energies are paired by index and compared in length
// by CurveCheck::Curve.
void ReadSwitchOnRgLossesXML(TDevice& d, const XmlElement& family) {
  ReadFamily(d.SwitchingOnRgLosses, family, [](TSwitchingOnRgLosses& r, const XmlElement& c, const std::string& n) {
    if (n == "voltage") r.Voltage = StrictField<uint16_t>(c);
    else if (n == "current") r.Current = StrictField<uint16_t>(c);
    else if (n == "gateonvoltage") r.GateOnVoltage = StrictFloat(c);
    else if (n == "gateoffvoltage") r.GateOffVoltage = StrictFloat(c);
    else if (n == "resistors") AppendValues(r.Resistors, c);
    else if (n == "onenergies") AppendValues(r.Eon, c);
  });
}

void ReadSwitchOffRgLossesXML(TDevice& d, const XmlElement& family) {
  ReadFamily(d.SwitchingOffRgLosses, family, [](TSwitchingOffRgLosses& r, const XmlElement& c, const std::string& n) {
    if (n == "voltage") r.Voltage = StrictField<uint16_t>(c);
    else if (n == "current") r.Current = StrictField<uint16_t>(c);
    else if (n == "gateonvoltage") r.GateOnVoltage = StrictFloat(c);
    else if (n == "gateoffvoltage") r.GateOffVoltage = StrictFloat(c);
    else if (n == "resistors") AppendValues(r.Resistors, c);
    else if (n == "offenergies") AppendValues(r.Eoff, c);
    else if (n == "coefficients") ReadCoefficientFields(r.Coefficients, c);
  });
}

void ReadSwitchRecRgLossesXML(TDevice& d, const XmlElement& family) {
  ReadFamily(d.SwitchingRecRgLosses, family, [](TSwitchingRecRgLosses& r, const XmlElement& c, const std::string& n) {
    if (n == "voltage") r.Voltage = StrictField<uint16_t>(c);
    else if (n == "current") r.Current = StrictField<uint16_t>(c);
    else if (n == "resistors") AppendValues(r.Resistors, c);
    else if (n == "recenergies") AppendValues(r.Erec, c);
    else if (n == "coefficients") ReadCoefficientFields(r.Coefficients, c);
  });
}

// ------------------------------------------------------------------ writer

void WriteCurveFamiliesXML(const TDevice& d, XmlElement& parent, char sep) {
  {
    // Each family element is added before its loop, so a device without curves still produces all
    // eight, empty ones included. Their names must match those tested in ReadDeviceXML, apart from
    // upper and lower case.
    XmlElement& f = parent.Add("ConductionLosses");
    for (const auto& r : d.ConductionLosses) {
      XmlElement& s = f.Add(SetName(r.Temperature));
      AddFloat(s, "GateVoltage", r.GateVoltage, sep);
      WriteValues(s, "Currents", "Current", r.Currents, sep);
      // Written as Voltages although the field is VoltageDrops; ReadConductionLossesXML makes the
      // same translation back.
      WriteValues(s, "Voltages", "Voltage", r.VoltageDrops, sep);
      WriteCoefficients(s, r.Coefficients, sep);
    }
  }
  {
    XmlElement& f = parent.Add("SwitchOnLosses");
    for (const auto& r : d.SwitchingOnLosses) {
      XmlElement& s = f.Add(SetName(r.Temperature));
      AddFloat(s, "GateOnResistor", r.GateOnResistor, sep);
      AddFloat(s, "GateOnVoltage", r.GateOnVoltage, sep);
      AddFloat(s, "GateOffVoltage", r.GateOffVoltage, sep);
      // The list name passed here must equal, in lower case, the energyName that the reader of
      // this family gives to ReadVoltageGroups.
      WriteVoltageGroups(s, r, r.Eon, "OnEnergies", "Eon", sep);
    }
  }
  {
    XmlElement& f = parent.Add("SwitchOnRgLosses");
    for (const auto& r : d.SwitchingOnRgLosses) {
      XmlElement& s = f.Add(SetName(r.Temperature));
      AddInt(s, "Voltage", r.Voltage);
      AddInt(s, "Current", r.Current);
      AddFloat(s, "GateOnVoltage", r.GateOnVoltage, sep);
      AddFloat(s, "GateOffVoltage", r.GateOffVoltage, sep);
      WriteValues(s, "Resistors", "Resistor", r.Resistors, sep);
      WriteValues(s, "OnEnergies", "Eon", r.Eon, sep);
      WriteCoefficients(s, r.Coefficients, sep);
    }
  }
  {
    XmlElement& f = parent.Add("SwitchOffLosses");
    for (const auto& r : d.SwitchingOffLosses) {
      XmlElement& s = f.Add(SetName(r.Temperature));
      AddFloat(s, "GateOffResistor", r.GateOffResistor, sep);
      AddFloat(s, "GateOnVoltage", r.GateOnVoltage, sep);
      AddFloat(s, "GateOffVoltage", r.GateOffVoltage, sep);
      WriteVoltageGroups(s, r, r.Eoff, "OffEnergies", "Eoff", sep);
    }
  }
  {
    XmlElement& f = parent.Add("SwitchOffRgLosses");
    for (const auto& r : d.SwitchingOffRgLosses) {
      XmlElement& s = f.Add(SetName(r.Temperature));
      AddInt(s, "Voltage", r.Voltage);
      AddInt(s, "Current", r.Current);
      AddFloat(s, "GateOnVoltage", r.GateOnVoltage, sep);
      AddFloat(s, "GateOffVoltage", r.GateOffVoltage, sep);
      WriteValues(s, "Resistors", "Resistor", r.Resistors, sep);
      WriteValues(s, "OffEnergies", "Eoff", r.Eoff, sep);
      WriteCoefficients(s, r.Coefficients, sep);
    }
  }
  {
    XmlElement& f = parent.Add("SwitchRecLosses");
    for (const auto& r : d.SwitchingRecLosses) {
      XmlElement& s = f.Add(SetName(r.Temperature));
      AddFloat(s, "GateOnResistor", r.GateOnResistor, sep);
      WriteVoltageGroups(s, r, r.Erec, "RecEnergies", "Erec", sep);
    }
  }
  {
    XmlElement& f = parent.Add("SwitchRecRgLosses");
    for (const auto& r : d.SwitchingRecRgLosses) {
      XmlElement& s = f.Add(SetName(r.Temperature));
      AddInt(s, "Voltage", r.Voltage);
      AddInt(s, "Current", r.Current);
      WriteValues(s, "Resistors", "Resistor", r.Resistors, sep);
      WriteValues(s, "RecEnergies", "Erec", r.Erec, sep);
      WriteCoefficients(s, r.Coefficients, sep);
    }
  }
  {
    XmlElement& f = parent.Add("SwitchQrrLosses");
    for (const auto& r : d.SwitchingReverseRecoveryCharges) {
      XmlElement& s = f.Add(SetName(r.Temperature));
      AddInt(s, "Voltage", r.Voltage);
      // Same flat layout as WriteVoltageGroups, written out here because the key is the current
      // and two differently named rows follow it.
      XmlElement& c = s.Add("Currents");
      if (r.Currents.empty()) c.SetText("0");
      for (size_t j = 0; j < r.Currents.size(); ++j) {
        AddInt(c, "Current", r.Currents[j]);
        WriteValues(c, "dIfdts", "dIfdt", At(r.dIfdt, j), sep);
        WriteValues(c, "Qrrs", "Qrr", At(r.Qrr, j), sep);
        WriteCoefficients(c, At(r.Coefficients, j), sep);
      }
    }
  }
}

// ------------------------------------------------------------------ checks

std::string DeviceText(const TDevice& d) {
  std::string inner = d.Manufacturer;
  // The space is added only between two non-empty parts, so a device with just a name gets no
  // leading blank.
  if (!inner.empty() && !d.Name.empty()) inner += ' ';
  inner += d.Name;
  // With manufacturer M, name N and identifier T1 the result is "T1 (M N)"; without the identifier
  // it is "M N", without the other two "T1". If all three are empty, the translated placeholder
  // keeps messages from naming nothing.
  if (d.Identifier.empty()) return inner.empty() ? zt("<Unbekannt>") : inner;
  return inner.empty() ? d.Identifier : d.Identifier + " (" + inner + ")";
}

namespace {

// Binds the device and family name for the error text, so that the checks need just the
// temperature. It holds a reference and must not outlive the device; ValidateDeviceCurves makes a
// local one per family.
struct CurveCheck {
  const TDevice& device;
  const char* family;

  // Throws in every case. The checks below depend on that: after a failed comparison of sizes,
  // nothing goes on to index the rows.
  [[noreturn]] void Fail(int32_t temperature, const std::string& what) const {
    throw DataFileError(Subst(
        zt("Die Kennliniendaten von Bauteil „%1“ sind fehlerhaft: Kennlinienschar „%2“, Satz %3 °C: %4"),
        {DeviceText(device), family, std::to_string(temperature), what}));
  }

  // Rejects NaN and both infinities. An empty vector passes, since a curve without points is
  // allowed.
  static bool Finite(const std::vector<double>& v) {
    for (double x : v)
      if (!std::isfinite(x)) return false;
    return true;
  }
  static bool Finite(const TCoefficients& c) {
    // Covers all nine fields, also those that WriteCoefficients leaves out, because a reader or an
    // earlier fit may have set them.
    return Finite(std::vector<double>{c.Alpha, c.Beta, c.Gamma, c.LeftX, c.dyLeft, c.dxLeft,
                                      c.RightX, c.dyRight, c.dxRight});
  }

  void Curve(int32_t t, const std::vector<double>& x, const std::vector<double>& y) const {
    // Lengths come first, as points are paired by index: five currents with four energies are
    // reported as 5 and 4. Two empty lists pass.
    if (x.size() != y.size())
      Fail(t, Subst(zt("%1 x-Werte, aber %2 y-Werte"), {std::to_string(x.size()), std::to_string(y.size())}));
    if (!Finite(x) || !Finite(y)) Fail(t, zt("ungültiger Zahlenwert"));
  }

  void Scalars(int32_t t, std::initializer_list<double> values) const {
    // Tests for finite values only, so a negative gate voltage such as -15 is accepted.
    for (double v : values)
      if (!std::isfinite(v)) Fail(t, zt("ungültiger Zahlenwert"));
  }

  // Keys are counted but their values are not examined, which lets voltages and currents share
  // this check whatever their element type.
  template <typename Key>
  void Grouped(int32_t t, const std::vector<Key>& keys, const std::vector<std::vector<double>>& x,
               const std::vector<std::vector<double>>& y, const std::vector<TCoefficients>& c) const {
    // Must stay ahead of the loop over Curve, which indexes x and y up to the number of keys and
    // would run past a shorter list.
    if (x.size() != keys.size() || y.size() != keys.size())
      Fail(t, Subst(zt("%1 Sätze, aber %2 x-Reihen und %3 y-Reihen"),
                    {std::to_string(keys.size()), std::to_string(x.size()), std::to_string(y.size())}));
    // No coefficients at all is the normal state straight after a read. A partly filled list is an
    // error: for two keys, 0 or 2 entries pass and 1 fails.
    if (!c.empty() && c.size() != keys.size())
      Fail(t, Subst(zt("%1 Sätze, aber %2 Koeffizientensätze"),
                    {std::to_string(keys.size()), std::to_string(c.size())}));
    for (size_t j = 0; j < keys.size(); ++j) Curve(t, x[j], y[j]);
    for (const auto& k : c)
      if (!Finite(k)) Fail(t, zt("ungültiger Zahlenwert"));
  }
};

}  // namespace

// Stops at the first error, so one message is given per call. Integer fields need no test here
// because they cannot hold NaN or infinity.
void ValidateDeviceCurves(const TDevice& d) {
  {
    CurveCheck ck{d, "ConductionLosses"};
    for (const auto& r : d.ConductionLosses) {
      ck.Scalars(r.Temperature, {r.GateVoltage});
      ck.Curve(r.Temperature, r.Currents, r.VoltageDrops);
      if (!CurveCheck::Finite(r.Coefficients)) ck.Fail(r.Temperature, zt("ungültiger Zahlenwert"));
    }
  }
  {
    CurveCheck ck{d, "SwitchOnLosses"};
    for (const auto& r : d.SwitchingOnLosses) {
      ck.Scalars(r.Temperature, {r.GateOnResistor, r.GateOnVoltage, r.GateOffVoltage});
      ck.Grouped(r.Temperature, r.Voltages, r.Currents, r.Eon, r.Coefficients);
    }
  }
  {
    CurveCheck ck{d, "SwitchOnRgLosses"};
    for (const auto& r : d.SwitchingOnRgLosses) {
      ck.Scalars(r.Temperature, {r.GateOnVoltage, r.GateOffVoltage});
      ck.Curve(r.Temperature, r.Resistors, r.Eon);
      if (!CurveCheck::Finite(r.Coefficients)) ck.Fail(r.Temperature, zt("ungültiger Zahlenwert"));
    }
  }
  {
    CurveCheck ck{d, "SwitchOffLosses"};
    for (const auto& r : d.SwitchingOffLosses) {
      ck.Scalars(r.Temperature, {r.GateOffResistor, r.GateOnVoltage, r.GateOffVoltage});
      ck.Grouped(r.Temperature, r.Voltages, r.Currents, r.Eoff, r.Coefficients);
    }
  }
  {
    CurveCheck ck{d, "SwitchOffRgLosses"};
    for (const auto& r : d.SwitchingOffRgLosses) {
      ck.Scalars(r.Temperature, {r.GateOnVoltage, r.GateOffVoltage});
      ck.Curve(r.Temperature, r.Resistors, r.Eoff);
      if (!CurveCheck::Finite(r.Coefficients)) ck.Fail(r.Temperature, zt("ungültiger Zahlenwert"));
    }
  }
  {
    CurveCheck ck{d, "SwitchRecLosses"};
    for (const auto& r : d.SwitchingRecLosses) {
      ck.Scalars(r.Temperature, {r.GateOnResistor});
      ck.Grouped(r.Temperature, r.Voltages, r.Currents, r.Erec, r.Coefficients);
    }
  }
  {
    CurveCheck ck{d, "SwitchRecRgLosses"};
    for (const auto& r : d.SwitchingRecRgLosses) {
      ck.Curve(r.Temperature, r.Resistors, r.Erec);
      if (!CurveCheck::Finite(r.Coefficients)) ck.Fail(r.Temperature, zt("ungültiger Zahlenwert"));
    }
  }
  {
    CurveCheck ck{d, "SwitchQrrLosses"};
    // The currents are the keys and dIfdt takes the place of the x rows, so the counts in a
    // message refer to those lists.
    for (const auto& r : d.SwitchingReverseRecoveryCharges)
      ck.Grouped(r.Temperature, r.Currents, r.dIfdt, r.Qrr, r.Coefficients);
  }
}

void RefitAndSortDevice(TDevice& d, uint8_t refitAs) {
  // A generic lambda, because the three record types differ but all have Voltages and
  // Coefficients. Resizing adds default entries or cuts surplus ones, so after a read with three
  // voltages there are three default entries for the fit.
  auto perSet = [](auto& records) {
    for (auto& r : records) r.Coefficients.resize(r.Voltages.size());
  };
  perSet(d.SwitchingOnLosses);
  perSet(d.SwitchingOffLosses);
  perSet(d.SwitchingRecLosses);
  // Handled apart from the others because this family is keyed by Currents.
  for (auto& r : d.SwitchingReverseRecoveryCharges) r.Coefficients.resize(r.Currents.size());
  if (refitAs == DeviceIGBT || refitAs == DeviceMOSFET) CalcSwitchCoefficients(d);
  else if (refitAs == DeviceDiode) CalcDiodeCoefficients(d);
  // Runs for every device type, also when no fit was made.
  SortDeviceCurves(d);
}
