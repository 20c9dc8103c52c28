/*
 * Turns a calculated benchmark grid into a six-column table and three lists of tab-separated
 * lines. BeginResultTexts has to come first, as it drops the old contents and writes the heads;
 * AppendPresetResults then adds one preset per call, so the order of calls is the order of the
 * output. Grid and preset list are addressed by the same index, and the grid is taken to be
 * rectangular. Numbers are stored as finished text with the separator passed in, so another
 * separator needs a rebuild.
 */
#include "engine/benchmark_texts.h"

#include <cmath>

#include "engine/helpers.h"
#include "engine/presets.h"
#include "platform/format.h"
#include "platform/translation.h"

namespace {

constexpr char TAB = '\t';

// Puts tabs between the cells only, so three cells give two tabs, whereas the lines built with +=
// TAB elsewhere end in a tab.
std::string Join(const std::vector<std::string>& cells) {
  std::string s;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) s += TAB;
    s += cells[i];
  }
  return s;
}

// Binds the decimal separator once, so the floating-point numbers of one call are written alike. F
// takes the precision before the number of decimals.
struct Fmt {
  char sep;
  std::string F(double x, int p, int d) const { return FormatFixed(x, p, d, sep); }
  std::string G(double x) const { return FormatGeneral(x, sep); }
  std::string E(double x) const { return FormatEngineering(3, false, x, sep); }
};

// Lines 3 to 7 of the circuit information: AC values and the DC/DC stages.
std::vector<std::string> CircuitLines(const TCircuitData& c, const Fmt& f) {
  std::vector<std::string> lines;
  lines.push_back("Uac_rms [V]" + std::string(1, TAB) + f.F(c.DCAC.Uac_rms, 6, 2));
  lines.push_back("Ugrid [V]" + std::string(1, TAB) + f.F(c.DCAC.Ugrid, 6, 2));
  lines.push_back("fsw_ac [Hz]" + std::string(1, TAB) + f.F(c.DCAC.fsw_ac, 6, 2));
  // Names and frequencies grow in the same loop, which keeps each stage in one column. Without
  // stages both lines are still written, so the block keeps its five lines.
  std::string names = zt("DC/DC-Name") + TAB, fsw = "fsw_dc [Hz]" + std::string(1, TAB);
  for (const TDCDC& d : c.DCDCs) {
    names += d.Description + TAB;
    fsw += f.F(d.fsw_dc_v, 6, 2) + TAB;
  }
  lines.push_back(names);
  lines.push_back(fsw);
  return lines;
}

// The efficiency (Eta) or loss (Ploss) curves of one preset.
void CurveSection(std::vector<std::string>& memo, const std::string& title, bool losses, const TCircuitData& c,
                  const std::vector<std::vector<TScharValue>>& rows, const Fmt& f) {
  memo.push_back(title);
  memo.push_back(zt("Schaltungspreset") + ": " + c.Description);
  for (std::string& l : CircuitLines(c, f)) memo.push_back(std::move(l));
  memo.emplace_back();
  // The first point sets the number of Pac columns for the whole section; BuildGrid gives all
  // points the same number of steps. Without points it is 0 and the head has no Pac columns.
  const size_t n = rows.empty() || rows[0].empty() ? 0 : rows[0][0].CalcValues.size();
  std::string head = std::string(1, TAB) + "Pac [W]" + TAB;
  for (size_t k = 1; k <= n; ++k) head += "Pac" + std::to_string(k) + TAB;
  memo.push_back(head);
  // Heads the curve lines: its two labels stand over power factor and voltage, and the powers
  // stand over the values calculated for them.
  auto powerLine = [&](const TScharValue& p) {
    std::string l = "cosφ" + std::string(1, TAB) + "Uin [V]" + TAB;
    for (const TCalcValues& cv : p.CalcValues) l += f.G(cv.Pac) + TAB;
    return l;
  };
  // With an input current or voltage limit the powers are printed anew above each point, otherwise
  // once for all. A 3 by 4 grid gives 12 curve lines and either 12 power lines or one.
  const bool limits = c.DCAC.Iinmax > 0 || c.DCAC.Umppmax > 0;
  if (c.DCAC.Iinmax == 0 && c.DCAC.Umppmax == 0 && n > 0) memo.push_back(powerLine(rows[0][0]));
  for (const auto& row : rows)
    for (const TScharValue& p : row) {
      if (limits) memo.push_back(powerLine(p));
      std::string l = f.F(p.cosphi, 9, 2) + TAB + f.G(p.Uin) + TAB;
      for (const TCalcValues& cv : p.CalcValues) l += f.G(losses ? cv.Ploss : cv.Eta) + TAB;
      memo.push_back(l);
    }
  memo.emplace_back();
  memo.emplace_back();
}

}  // namespace

// Dividing by 100 takes mm² to cm²: 50 mm² with 2 parallel, 1 serial and a multiplicator of 3
// gives 3 cm². The parallel count may be fractional.
double DeviceChipAreaCm2(const TDevice& Device, const TDeviceSetup& Setup) {
  return Device.Chiparea / 100 * Setup.UsedChipsInParallel * Setup.UsedChipsInSerial * Device.lossmultiplicator;
}

// Parallel chips are rounded up to whole modules, one driver each: 5 chips at 2 per module need 3,
// and with 2 in series and multiplicator 1 that makes 6. The lower bound of 1 avoids a division by
// zero.
double DeviceGateDrivers(const TDevice& Device, const TDeviceSetup& Setup) {
  const double perModule = std::max<double>(1, Device.NumberOfParallelChipsPerModule);
  return std::ceil(Setup.UsedChipsInParallel / perModule) * Setup.UsedChipsInSerial * Device.lossmultiplicator;
}

void BeginResultTexts(TBenchmarkResultTexts& Texts) {
  for (auto* memo : {&Texts.Memo1, &Texts.Memo2, &Texts.Memo3}) {
    memo->clear();
    memo->push_back(zt("Benchmarkergebnisse für Copy&Paste nach Excel:"));
    memo->emplace_back();
  }
  Texts.HeadRowFixed = false;
  Texts.ResultGrid.assign(1, {"cosφ", "Uin", "PlossMax", "EtaMax", "EuroEta", "CecEta"});
}

bool AppendPresetResults(TBenchmarkResultTexts& Texts, int CircuitIndex, const TScharValues& Grid,
                         const TCircuitList& Presets, const TDeviceList& Devices, char Sep,
                         const std::function<bool()>& Cancelled) {
  // An unknown index counts as done, not as cancelled: false would make the caller drop the
  // remaining presets.
  if (CircuitIndex < 0 || static_cast<size_t>(CircuitIndex) >= Grid.size() ||
      static_cast<size_t>(CircuitIndex) >= Presets.size())
    return true;
  const Fmt f{Sep};
  const auto& rows = Grid[CircuitIndex];
  const TCircuitData& c = Presets[CircuitIndex];
  const size_t C = rows.size(), U = C ? rows[0].size() : 0;
  auto cancelled = [&] { return Cancelled && Cancelled(); };

  // The table.
  auto& grid = Texts.ResultGrid;
  // The name comes from the circuit stored with the first point, and from the preset list when
  // there are no points.
  grid.push_back({C && U ? rows[0][0].CircuitData.Description : c.Description, "", "", "", "", ""});
  for (const auto& row : rows) {
    for (const TScharValue& p : row)
      grid.push_back({f.F(p.cosphi, 7, 2), f.G(p.Uin) + " V", f.E(p.PlossMax) + "W", f.E(p.EtaMax) + "%",
                      f.E(p.EuroEta) + "%", f.E(p.CecEta) + "%"});
    grid.emplace_back();
  }
  for (int i = 0; i < 4; ++i) grid.emplace_back();
  Texts.HeadRowFixed = true;

  // Circuit information.
  auto& m = Texts.Memo1;
  m.push_back(zt("Wirkungsgrad- und Verlustinformationen"));
  m.push_back(zt("Schaltungspreset") + ": " + c.Description);
  for (std::string& l : CircuitLines(c, f)) m.push_back(std::move(l));
  m.emplace_back();
  std::string cosLine(1, TAB);
  for (size_t ci = 0; ci < C; ++ci) {
    if (cancelled()) return false;
    // Each group fills four columns, as many as the results below it: an empty one, the label over
    // EtaMax, the value over EuroEta and another empty one.
    cosLine += std::string(1, TAB) + "cosφ=" + TAB + (U ? f.F(rows[ci][0].cosphi, 7, 2) : "") + TAB + TAB;
  }
  m.push_back(cosLine);
  std::string head = "Uin [V]" + std::string(1, TAB);
  for (size_t ci = 0; ci < C; ++ci)
    head += "PlossMax [W]" + std::string(1, TAB) + "EtaMax [%]" + TAB + "EuroEta [%]" + TAB + "CecEta [%]" + TAB;
  m.push_back(head);
  // Here voltages run down and power factors across, the reverse of the nesting in the grid, so
  // rows of unequal length would be read out of range.
  for (size_t u = 0; u < U; ++u) {
    if (cancelled()) return false;
    std::string l = f.G(rows[0][u].Uin) + TAB;
    for (size_t ci = 0; ci < C; ++ci) {
      const TScharValue& p = rows[ci][u];
      l += f.F(p.PlossMax, 15, 3) + TAB + f.F(p.EtaMax, 15, 3) + TAB + f.F(p.EuroEta, 15, 3) + TAB +
           f.F(p.CecEta, 15, 3) + TAB;
    }
    m.push_back(l);
  }
  m.emplace_back();
  m.emplace_back();
  m.push_back(zt("Halbleiteraufwand"));
  m.push_back(Join({zt("Bezeichnung"), zt("Hersteller"), zt("Bauteil"), zt("Parallele Chips pro realem Bauteil"),
                    zt("Verwendete Parallelschaltung"), zt("Verwendete Serienschaltung"),
                    zt("Berechnete Chipfläche [cm²]"), zt("Treiberanzahl"), zt("Anmerkungen")}));
  for (const TDevice& d : Devices) {
    if (cancelled()) return false;
    // Switches and diodes are listed, other device types skipped. A diode needs no gate driver and
    // gets "0".
    const bool sw = d.DeviceType == DeviceIGBT || d.DeviceType == DeviceMOSFET;
    if (!sw && d.DeviceType != DeviceDiode) continue;
    const TDeviceSetup s = LookupDeviceSetup(c, d);
    m.push_back(Join({d.Identifier, d.Manufacturer, d.Name, FormatInt(d.NumberOfParallelChipsPerModule),
                      f.F(s.UsedChipsInParallel, 9, 3), FormatInt(s.UsedChipsInSerial),
                      f.F(DeviceChipAreaCm2(d, s), 7, 2), sw ? f.G(DeviceGateDrivers(d, s)) : "0", "-"}));
  }
  m.emplace_back();
  m.emplace_back();
  m.push_back(zt("Drosselvolumen"));
  m.push_back(Join({zt("Schaltungsteil"), zt("Bezeichnung"), zt("Induktivität"), zt("Ideales Volumen"),
                    zt("Reales Volumen"), zt("Anmerkungen")}));
  auto inductor = [&](const std::string& part, const std::string& name, double L, double I) {
    // With 1 mH and 10 A the ideal volume is 1.414 * 0.001 * 100 = 0.141, and the real one, its
    // power of 0.7, is 0.254.
    const double V = std::sqrt(2.0) * L * I * I;
    m.push_back(Join({part, name, f.E(L) + "H", f.F(V, 7, 3), f.F(std::pow(V, 0.7), 7, 3),
                      zt("Volumen für einzelne Drossel")}));
  };
  for (size_t k = 0; k < c.DCDCs.size(); ++k) {
    if (cancelled()) return false;
    inductor(zt("DCDC") + std::to_string(k + 1), c.DCDCs[k].Description, c.DCDCs[k].Ldc_v, c.DCDCs[k].Iin);
  }
  // The phases share one inductance and current, so their lines differ only in the phase number.
  for (int k = 1; k <= c.General.NrOfPhases; ++k) {
    if (cancelled()) return false;
    inductor(zt("DCAC"), zt("Phase L") + std::to_string(k), c.DCAC.Lac_v, c.DCAC.Iac_rms);
  }
  m.emplace_back();
  m.emplace_back();

  // Cancelled is not asked from here on, so a preset cancelled earlier is missing from both curve
  // texts instead of standing there in part.
  CurveSection(Texts.Memo2, zt("Wirkungsgradkurven"), false, c, rows, f);
  CurveSection(Texts.Memo3, zt("Verlustleistungskurven"), true, c, rows, f);
  return true;
}
