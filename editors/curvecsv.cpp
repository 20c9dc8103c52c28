/*
 * Turns one device into a semicolon-separated text and writes that text to a file. CurveCsvText
 * fills a single Csv in order, first the head data and thermal terms, then the families picked by
 * the diode option, and passes that Csv to a helper for each record shape. The helpers only
 * append, so the order of calls is the order of the text, and Take hands it out at the end.
 * Leading empty fields act as indentation: two mark the curve of a single voltage or current.
 */
#include "editors/curvecsv.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/filenames.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "platform/xml/xml.h"

namespace {

class Csv {
 public:
  explicit Csv(const CurveCsvOptions& o) : o_(o) {}
  // An empty list gives a bare CR LF, which is how the blank lines between blocks are made; a
  // leading "" before other fields leaves the first column empty.
  void Line(std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& f : fields) {
      if (!first) text_ += ';';
      text_ += f;
      first = false;
    }
    text_ += "\r\n";
  }
  // Rounds before the cast, because the cast alone cuts the fraction off: 599.9 has to be listed
  // as 600, not 599.
  std::string Int(double v) const { return FormatInt(static_cast<long long>(RoundHalfEven(v))); }
  std::string F(double v, int decimals) const { return FormatFixed(v, 15, decimals, o_.decimalSeparator); }
  std::string E3(double v) const { return FormatExponent(v, 3, 3, o_.decimalSeparator); }
  // Scales from joules: 0.0125 becomes 12.5 in mJ or 12500 in µJ. EnergyHead tests the same
  // option, so a column's head and its values agree.
  std::string Energy(double joule) const { return F(joule * (o_.microJoule ? 1e6 : 1e3), 8); }
  std::string EnergyHead() const { return std::string("Energy [") + (o_.microJoule ? "µJ" : "mJ") + "]"; }
  void Coefficients(const TCoefficients& c, bool indented) {
    if (indented) {
      Line({"", "", "Coefficients"});
      Line({"", "", "Alpha", "Beta", "Gamma"});
      Line({"", "", E3(c.Alpha), E3(c.Beta), E3(c.Gamma)});
    } else {
      Line({"", "Coefficients"});
      Line({"", "Alpha", "Beta", "Gamma"});
      Line({"", E3(c.Alpha), E3(c.Beta), E3(c.Gamma)});
    }
  }
  std::string Take() { return std::move(text_); }

 private:
  // Held by reference, so the options have to outlive the Csv; in CurveCsvText both last for the
  // call.
  const CurveCsvOptions& o_;
  std::string text_;
};

// Lets callers read rows that are fewer than the voltages or currents: an index past the end gives
// an empty row or default coefficients. That default is static, so the returned reference stays
// valid after the call.
template <class T>
const T& At(const std::vector<T>& v, size_t i) {
  static const T none{};
  return i < v.size() ? v[i] : none;
}

void Conduction(Csv& c, const TDevice& d) {
  for (const TConductionLosses& r : d.ConductionLosses) {
    c.Line({"", "Temperature", c.Int(r.Temperature), "°C"});
    c.Line({"", "Gate-Voltage", c.F(r.GateVoltage, 1), "V"});
    c.Line({"", "Interpolation points"});
    c.Line({"", "Current [A]", "VoltageDrop [V]"});
    for (size_t i = 0; i < std::min(r.Currents.size(), r.VoltageDrops.size()); ++i)
      c.Line({"", c.F(r.Currents[i], 8), c.F(r.VoltageDrops[i], 8)});
    c.Coefficients(r.Coefficients, false);
    c.Line({});
  }
}

struct HeadLine {
  const char* name;
  double value;
  int decimals;
  const char* unit;
};

// A set with rows per voltage: its head lines, then the rows.
template <class Rec>
void RowsPerVoltage(Csv& c, const Rec& r, const std::vector<std::vector<double>>& energies,
                    std::initializer_list<HeadLine> head) {
  c.Line({"", "Temperature", c.Int(r.Temperature), "°C"});
  for (const HeadLine& h : head) c.Line({"", h.name, c.F(h.value, h.decimals), h.unit});
  // The voltages lead: with 3 voltages and 2 energy rows the third block still appears, with its
  // heads and coefficients but without points.
  for (size_t l = 0; l < r.Voltages.size(); ++l) {
    c.Line({"", "Voltage", c.Int(r.Voltages[l]), "V"});
    c.Line({"", "", "Interpolation points"});
    c.Line({"", "", "Current [A]", c.EnergyHead()});
    const auto& x = At(r.Currents, l);
    const auto& y = At(energies, l);
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) c.Line({"", "", c.F(x[i], 8), c.Energy(y[i])});
    c.Coefficients(At(r.Coefficients, l), true);
    c.Line({});
  }
}

// A record here holds one curve over the gate resistor, so voltage and current are head lines and
// the coefficients use the unindented form.
template <class Rec>
void OverResistor(Csv& c, const Rec& r, const std::vector<double>& energies, std::initializer_list<HeadLine> head) {
  c.Line({"", "Temperature", c.Int(r.Temperature), "°C"});
  c.Line({"", "Voltage", c.Int(r.Voltage), "V"});
  c.Line({"", "Current", c.Int(r.Current), "A"});
  for (const HeadLine& h : head) c.Line({"", h.name, c.F(h.value, h.decimals), h.unit});
  c.Line({"", "Interpolation points"});
  c.Line({"", "Resistor [Ohm]", c.EnergyHead()});
  for (size_t i = 0; i < std::min(r.Resistors.size(), energies.size()); ++i)
    c.Line({"", c.F(r.Resistors[i], 8), c.Energy(energies[i])});
  c.Coefficients(r.Coefficients, false);
  c.Line({});
}

void Qrr(Csv& c, const TSwitchingReverseRecoveryCharges& r) {
  c.Line({"", "Temperature", c.Int(r.Temperature), "°C"});
  c.Line({"", "Voltage", c.F(r.Voltage, 8), "V"});
  for (size_t l = 0; l < r.Currents.size(); ++l) {
    c.Line({"", "Current", c.F(r.Currents[l], 3), "A"});
    c.Line({"", "", "Interpolation points"});
    c.Line({"", "", "dIfdt [A/µs]", "Qrr [µC]"});
    const auto& x = At(r.dIfdt, l);
    const auto& y = At(r.Qrr, l);
    // The records hold A/s and C, the heads promise A/µs and µC: 5e8 is listed as 500 and 2e-5 as
    // 20.
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
      c.Line({"", "", c.F(x[i] / 1e6, 8), c.F(y[i] * 1e6, 8)});
    c.Coefficients(At(r.Coefficients, l), true);
    c.Line({});
  }
}

}  // namespace

std::string CurveCsvText(const TDevice& d, const CurveCsvOptions& o) {
  Csv c(o);
  c.Line({"Manufacturer", d.Manufacturer});
  c.Line({"Name", d.Name});
  c.Line({"Voltage", c.Int(d.Voltage), "V"});
  c.Line({"Current", c.Int(d.Current), "A"});
  c.Line({"Number of Chips in parallel per Device", c.Int(d.NumberOfParallelChipsPerModule)});
  c.Line({"Chiparea", c.F(d.Chiparea, 8), "mm²"});
  c.Line({"Rth1", c.F(d.Rth1, 8), "K/W"});
  c.Line({"Rth2", c.F(d.Rth2, 8), "K/W"});
  c.Line({"Rth3", c.F(d.Rth3, 8), "K/W"});
  // Only complete r and tau pairs are listed, and the printed numbers start at 1, so index 0
  // becomes Zth_R1.
  for (size_t n = 0; n < std::min(d.Zth_r.size(), d.Zth_tau.size()); ++n) {
    const std::string i = FormatInt(static_cast<long long>(n + 1));
    c.Line({"Zth_R" + i, c.F(d.Zth_r[n], 8), "K/W"});
    c.Line({"Zth_tau" + i, c.F(d.Zth_tau[n], 8), "s"});
  }
  c.Line({});
  c.Line({"Conduction-Curves"});
  Conduction(c, d);
  // The option decides the families, not the device's own type. A section heading is written even
  // when its family is empty; since a record's block already ends with a blank line, a family with
  // records is followed by two.
  if (o.diode) {
    c.Line({});
    c.Line({"SwitchRec-Curves"});
    for (const auto& r : d.SwitchingRecLosses) RowsPerVoltage(c, r, r.Erec, {{"GateOnResistor", r.GateOnResistor, 8, "Ohm"}});
    c.Line({});
    c.Line({"SwitchRecRg-Curves"});
    for (const auto& r : d.SwitchingRecRgLosses) OverResistor(c, r, r.Erec, {});
    c.Line({});
    c.Line({"Qrr-Curves"});
    for (const auto& r : d.SwitchingReverseRecoveryCharges) Qrr(c, r);
  } else {
    c.Line({});
    c.Line({"SwitchOn-Curves"});
    for (const auto& r : d.SwitchingOnLosses)
      RowsPerVoltage(c, r, r.Eon,
                     {{"GateOnResistor", r.GateOnResistor, 8, "Ohm"},
                      {"GateOnVoltage", r.GateOnVoltage, 1, "V"},
                      {"GateOffVoltage", r.GateOffVoltage, 1, "V"}});
    c.Line({});
    c.Line({"SwitchOnRg-Curves"});
    for (const auto& r : d.SwitchingOnRgLosses)
      OverResistor(c, r, r.Eon, {{"GateOnVoltage", r.GateOnVoltage, 1, "V"}, {"GateOffVoltage", r.GateOffVoltage, 1, "V"}});
    c.Line({});
    c.Line({"SwitchOff-Curves"});
    for (const auto& r : d.SwitchingOffLosses)
      RowsPerVoltage(c, r, r.Eoff,
                     {{"GateOffResistor", r.GateOffResistor, 8, "Ohm"},
                      {"GateOnVoltage", r.GateOnVoltage, 1, "V"},
                      {"GateOffVoltage", r.GateOffVoltage, 1, "V"}});
    c.Line({});
    c.Line({"SwitchOffRg-Curves"});
    for (const auto& r : d.SwitchingOffRgLosses)
      OverResistor(c, r, r.Eoff, {{"GateOnVoltage", r.GateOnVoltage, 1, "V"}, {"GateOffVoltage", r.GateOffVoltage, 1, "V"}});
  }
  return c.Take();
}

std::string CurveCsvFileName(const std::string& manufacturer, const std::string& name) {
  return SanitizedFileName(manufacturer + "_" + name) + ".csv";
}

void WriteCurveCsvFile(const std::string& path, const TDevice& device, const CurveCsvOptions& options) {
  // The whole text is built before the write starts, so an exception while formatting leaves an
  // existing file at the path as it was.
  WriteFileReplacing(path, CurveCsvText(device, options));
}
