/*
 * Turns a device's fitted loss curves into a PLECS semiconductor library. BuildPLECSDocument works
 * on a copy of the device, drops curve records without data, lays the fixed grid over current,
 * voltage and temperature, and evaluates the curves at the grid points. FamilyEnergy does this for
 * families with rows per voltage: it finds the surrounding temperatures, then the surrounding
 * voltages in each, and interpolates between them. The empty records must go before the first
 * lookup, because the lookups yield indexes into these families. The file is saved after the
 * document is complete, so a refused device writes nothing.
 */
#include "datafiles/plecsexport.h"

#include <algorithm>
#include <functional>

#include "datafiles/xmlvalues.h"
#include "engine/curves.h"
#include "engine/lookups.h"
#include "platform/filenames.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "platform/translation.h"

namespace {

// Points per axis; the divisors 9 and 11 in PlecsExportGrid are tied to this count.
constexpr int kGrid = 10;
constexpr const char* kNamespace = "http://www.plexim.com/xml/semiconductors/";

// Energies in mJ: 6 decimals (1 nJ), so the recovery energy of a small diode
// does not round to 0.
std::string EnergyText(double mJ) { return FormatFixed(mJ, 15, 6, '.'); }
std::string DropText(double v) { return FormatFixed(v, 15, 3, '.'); }
std::string ThermalText(double v) { return FormatFixed(v, 15, 8, '.'); }

// A value list: every value preceded by one blank.
template <class T, class F>
std::string List(const std::vector<T>& values, F text) {
  std::string s;
  for (const T& v : values) (s += ' ') += text(v);
  return s;
}

std::string IntText(double v) { return FormatInt(static_cast<long long>(RoundHalfEven(v))); }

// Sets without voltage rows carry no energies: left out before the lookups.
template <class Rec>
void DropEmptySets(std::vector<Rec>& family) {
  // A set with fewer coefficient records than voltages goes too, because FamilyEnergy uses one row
  // index for both arrays.
  std::erase_if(family, [](const Rec& r) { return r.Voltages.empty() || r.Coefficients.size() < r.Voltages.size(); });
}

using SetLookup = void (*)(const TDevice&, int32_t, int32_t&, int32_t&);
using RowLookup = void (*)(const TDevice&, int32_t, uint16_t, int32_t&, int32_t&);

// Energy (J) at temperature T, voltage V and current I of a family with rows
// per voltage; 0 when the lookups find nothing.
template <class Rec>
double FamilyEnergy(const TDevice& d, const std::vector<Rec>& family, SetLookup sets, RowLookup rows, int32_t T,
                    uint16_t V, double I) {
  // -1 stands for not found, so a lookup that leaves its results untouched ends in energy 0.
  int32_t up = -1, lo = -1;
  sets(d, T, up, lo);
  if (up < 0 || lo < 0 || up >= static_cast<int32_t>(family.size()) || lo >= static_cast<int32_t>(family.size()))
    return 0;
  auto inSet = [&](int32_t s) {
    const Rec& r = family[s];
    int32_t hi = -1, low = -1;
    rows(d, s, V, hi, low);
    const auto n = static_cast<int32_t>(r.Voltages.size());
    if (hi < 0 || low < 0 || hi >= n || low >= n) return 0.0;
    // Mind the order: the coefficients go in upper row first, the voltages lower row first.
    return CalcInterpolatedEnergy(V, r.Coefficients[hi], r.Coefficients[low], r.Voltages[low], r.Voltages[hi], I);
  };
  const double eU = inSet(up), eL = inSet(lo);
  // Interpolates the two set energies over temperature; a negative result of the fits is cut off
  // at 0.
  return std::max(0.0, CalcInterpolatedValue(T, family[up].Temperature, family[lo].Temperature, eU, eL));
}

void AddAxes(XmlElement& table, const PlecsGrid& g, bool voltageAxis, bool negateVoltages) {
  table.Add("ComputationMethod", "Table only");
  table.Add("CurrentAxis", List(g.currents, IntText));
  if (voltageAxis)
    table.Add("VoltageAxis", List(g.voltages, [&](uint16_t v) {
                // For a diode 600 V is written as -600; WholeVoltage in the import drops the sign
                // again.
                return FormatInt(negateVoltages ? -static_cast<long long>(v) : v);
              }));
  table.Add("TemperatureAxis", List(g.temperatures, [](int32_t t) { return FormatInt(t); }));
}

// An energy table; `energy` is empty for a family without data (temperature
// elements without voltage rows).
using EnergyAt = std::function<double(int32_t T, uint16_t V, double I)>;

void AddEnergyTable(XmlElement& table, const PlecsGrid& g, bool negateVoltages, const EnergyAt& energy) {
  AddAxes(table, g, true, negateVoltages);
  XmlElement& e = table.Add("Energy");
  e.SetAttribute("scale", "0.001");
  for (int32_t T : g.temperatures) {
    // Added before the test for data, so the number of temperature elements matches the axis even
    // for an empty family; the import refuses a different count.
    XmlElement& perT = e.Add("Temperature");
    if (!energy) continue;
    for (uint16_t V : g.voltages) {
      std::vector<double> row;
      // Joules to millijoules: 0.0125 J is written as 12.5, and the scale 0.001 turns it back.
      for (double I : g.currents) row.push_back(energy(T, V, I) * 1000);
      perT.Add("Voltage", List(row, EnergyText));
    }
  }
}

}  // namespace

// For 75 A and 1200 V the currents run from 0 to 150 A, the voltages from 2/11 * 1200 = 218 to
// 1200 V and the temperatures from 25 to 175 degrees, with 25 + 16.67 = 42 as the second one.
PlecsGrid PlecsExportGrid(const TDevice& d) {
  PlecsGrid g;
  for (int n = 0; n < kGrid; ++n) {
    g.currents.push_back(n / 9.0 * 2.0 * d.Current);
    g.voltages.push_back(RoundToWord((n + 2) / 11.0 * d.Voltage));
    g.temperatures.push_back(RoundToInt(25 + n / 9.0 * 150));
  }
  return g;
}

std::string PlecsExportFileName(const std::string& manufacturer, const std::string& name) {
  return SanitizedFileName(manufacturer + "_" + name) + ".xml";
}

void BuildPLECSDocument(const TDevice& device, XmlDocument& doc) {
  const bool diode = device.DeviceType == DeviceDiode;
  // The steps below erase records, so they work on a copy; the lookups get the same copy, which
  // keeps their indexes in step with the families.
  TDevice d = device;
  DropEmptySets(d.SwitchingOnLosses);
  DropEmptySets(d.SwitchingOffLosses);
  DropEmptySets(d.SwitchingRecLosses);
  std::erase_if(d.ConductionLosses, [](const TConductionLosses& c) { return c.Currents.empty(); });
  // Tested after the empty records are gone and before doc.Clear, so a refused device leaves the
  // document as it was.
  if (d.ConductionLosses.empty())
    throw DataFileError(Subst(zt("Das Bauteil „%1“ hat keine Durchlasskennlinie; die PLECS-Datei wird nicht geschrieben."),
                              {d.Manufacturer + " " + d.Name}));
  const PlecsGrid g = PlecsExportGrid(d);

  doc.Clear();
  XmlElement& root = doc.Root();
  root.SetName("SemiconductorLibrary");
  root.SetAttribute("xmlns", kNamespace);
  root.SetAttribute("version", "1.1");
  XmlElement& package = root.Add("Package");
  const char* cls = diode ? "Diode" : "IGBT";
  package.SetAttribute("class", cls);
  package.SetAttribute("vendor", d.Manufacturer);
  package.SetAttribute("partnumber", d.Name);
  package.Add("Variables");
  XmlElement& data = package.Add("SemiconductorData");
  data.SetAttribute("type", cls);

  if (diode) {
    XmlElement& on = data.Add("TurnOnLoss");
    on.Add("ComputationMethod", "Table only");
    on.Add("CurrentAxis", "0");
    on.Add("VoltageAxis", "0");
    on.Add("TemperatureAxis", "25");
    XmlElement& e = on.Add("Energy");
    e.SetAttribute("scale", "1");
    e.Add("Temperature").Add("Voltage", "0");
    XmlElement& off = data.Add("TurnOffLoss");
    // Erec curves win over Qrr charges when a device has both; the charges are used once no Erec
    // set with data is left.
    if (!d.SwitchingRecLosses.empty()) {
      auto rec = [&](int32_t T, uint16_t V, double I) {
        return FamilyEnergy(d, d.SwitchingRecLosses, &GetSurroundingRecCurves, &GetSurroundingRecVoltageCurves, T, V,
                            I);
      };
      AddEnergyTable(off, g, true, rec);
    } else if (!d.SwitchingReverseRecoveryCharges.empty()) {
      auto qrr = [&](int32_t T, uint16_t V, double I) { return CalcRecoveryEnergyFromQrr(T, d, V, I); };
      AddEnergyTable(off, g, true, qrr);
    } else {
      // An empty function makes AddEnergyTable write bare temperature elements, which the diode
      // import reads as no recovery data.
      AddEnergyTable(off, g, true, {});
    }
  } else {
    auto table = [&](const char* name, const auto& family, SetLookup sets, RowLookup rows) {
      XmlElement& t = data.Add(name);
      // Captures by reference, which holds because AddEnergyTable calls it before `table` returns.
      auto energy = [&](int32_t T, uint16_t V, double I) { return FamilyEnergy(d, family, sets, rows, T, V, I); };
      AddEnergyTable(t, g, false, family.empty() ? EnergyAt{} : EnergyAt(energy));
    };
    table("TurnOnLoss", d.SwitchingOnLosses, &GetSurroundingSwitchOnCurves, &GetSurroundingSwitchOnVoltageCurves);
    table("TurnOffLoss", d.SwitchingOffLosses, &GetSurroundingSwitchOffCurves, &GetSurroundingSwitchOffVoltageCurves);
  }

  XmlElement& cond = data.Add("ConductionLoss");
  AddAxes(cond, g, false, false);
  XmlElement& drops = cond.Add("VoltageDrop");
  drops.SetAttribute("scale", "1");
  for (int32_t T : g.temperatures) {
    int32_t up = -1, lo = -1;
    GetSurroundingConductionCurves(d, T, up, lo);
    std::vector<double> row;
    for (double I : g.currents) {
      double v = 0;
      if (up >= 0 && lo >= 0) {
        const TConductionLosses& A = d.ConductionLosses[up];
        const TConductionLosses& B = d.ConductionLosses[lo];
        // Here too the coefficients go in upper curve first and the temperatures lower first.
        v = CalcInterpolatedVoltageDrop(T, A.Coefficients, B.Coefficients, d.ConductionLossTrendlineMethod,
                                        B.Temperature, A.Temperature, I);
      }
      row.push_back(v);
    }
    drops.Add("Temperature", List(row, DropText));
  }

  XmlElement& branch = package.Add("ThermalModel").Add("Branch");
  branch.SetAttribute("type", "Foster");
  // R and Tau form pairs; a surplus entry in the longer list is left out.
  const size_t terms = std::min(d.Zth_r.size(), d.Zth_tau.size());
  for (size_t i = 0; i < terms; ++i) {
    XmlElement& t = branch.Add("RTauElement");
    t.SetAttribute("R", ThermalText(d.Zth_r[i]));
    t.SetAttribute("Tau", ThermalText(d.Zth_tau[i]));
  }
  package.Add("Comment").Add("Line", "Exported by Zephalon");
}

void ExportPLECSFile(const std::string& path, const TDevice& device) {
  XmlDocument doc;
  BuildPLECSDocument(device, doc);
  doc.SaveToFile(path);
}
