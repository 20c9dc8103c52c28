/*
 * Derives the AC values and level voltages of a circuit and offers them to text formulas as named
 * parser parameters. CalcCircuitValues publishes the values, evaluates the formulas that need them
 * and publishes again. Formulas evaluated later see the state of the last SetCircuitVariables
 * call. Grid frequency and period come from the global engine settings, not from an argument.
 */
#include "engine/pending_deps.h"

#include <cmath>

#include "engine/state.h"
#include "platform/formula/parser.h"

double GetMaxDCVoltage(const TCircuitData& Circuit) {
  double u = Circuit.DCAC.Uin;
  for (double v : Circuit.General.LevelVoltagesValues)
    if (v > u) u = v;
  return u;
}

// Adds the inductor's voltage drop X to the grid voltage as vectors: a lies along the grid
// voltage, b at right angles to it. With cosphi 1, 230 V and X = 10 V the result is about 230.2 V.
// Lac_v and Iac_rms must be current beforehand.
double CalcUacFeedin(const TCircuitData& Circuit) {
  const auto& ac = Circuit.DCAC;
  const double phi = std::acos(ac.cosphi);
  const double X = 2 * M_PI * Engine().CalcSettings.GridFrequency * ac.Lac_v * ac.Iac_rms;
  const double a = ac.Uac_rms - X * std::sin(phi);
  const double b = X * ac.cosphi;
  return std::sqrt(a * a + b * b);
}

// Rebuilds the whole parameter list. DC/DC names are numbered from 1, as in Pdc1, while the AC
// names carry no number. t must stay the last parameter, because the evaluation routines below
// address it by that position.
void SetCircuitVariables(const TCircuitData& c, FormulaParser& p, double t) {
  p.ClearParameters();
  for (size_t n = 0; n < c.DCDCs.size(); ++n) {
    const auto& s = c.DCDCs[n];
    const std::string k = std::to_string(n + 1);
    const double v[8] = {s.Pdc_v, s.Uin_v, s.Uout_v, s.Iin, s.Iout, s.fsw_dc_v, s.Ldc_v, s.Ddc};
    const char* names[8] = {"Pdc", "Uin", "Uout", "Iin", "Iout", "fsw_dc", "Ldc", "Ddc"};
    for (int i = 0; i < 8; ++i) p.SetParameter(p.AddParameter(names[i] + k), v[i]);
  }
  const auto& a = c.DCAC;
  const std::pair<const char*, double> ac[] = {
      {"Pac", a.Pac},         {"Uin", a.Uin},           {"Uin_min", a.Uinmin},   {"Uin_max", a.Uinmax},
      {"Umpp_max", a.Umppmax}, {"Uac_rms", a.Uac_rms},  {"Uac_peak", a.Uac_peak}, {"Ugrid", a.Ugrid},
      {"Uac_feedin", a.Uac_feedin}, {"Iac_rms", a.Iac_rms}, {"Iac_peak", a.Iac_peak}, {"fsw_ac", a.fsw_ac},
      {"Lac", a.Lac_v},       {"rac", a.rac},           {"Mac", a.Mac},          {"cosphi", a.cosphi},
      {"t_cosphi", a.t_cosphi}, {"DeltaAC", a.DeltaAC}};
  for (const auto& [n, v] : ac) p.SetParameter(p.AddParameter(n), v);
  for (int k = 0; k < 8; ++k) p.SetParameter(p.AddParameter("var" + std::to_string(k + 1)), c.General.Variables[k]);
  p.SetParameter(p.AddParameter("t"), t);
}

// Accepts a decimal comma: "0,5" is evaluated as 0.5. Every comma is replaced, so none can serve
// as a separator.
double EvalFormula(const std::string& Text, FormulaParser& Parser) {
  std::string s = Text;
  for (char& c : s)
    if (c == ',') c = '.';
  return Parser.Evaluate(s);
}

double EvalFormulaAt(const std::string& Text, FormulaParser& Parser, double t) {
  if (Parser.ParameterCount() > 0) Parser.SetParameter(Parser.ParameterCount() - 1, t);
  return EvalFormula(Text, Parser);
}

// Evaluates at t = 0. The ripple is entered in percent and stored as a fraction, so 20 becomes
// 0.2.
void EvalLossFractionValues(TLossFraction& lf, FormulaParser& p) {
  if (p.ParameterCount() > 0) p.SetParameter(p.ParameterCount() - 1, 0);
  lf.SwitchingVoltageValue = EvalFormula(lf.SwitchingVoltage, p);
  lf.SwitchingFrequencyValue = EvalFormula(lf.SwitchingFrequency, p);
  lf.CurrentRippleValue = EvalFormula(lf.CurrentRipple, p) / 100;
}

// The AC part and the level voltages only; no DC/DC stages, no automatic inductors.
void CalcCircuitValues(TCircuitData& c, FormulaParser& p) {
  auto& a = c.DCAC;
  const auto& s = Engine().CalcSettings;
  a.Pac = a.Pacmax;
  a.Uac_peak = std::sqrt(2.0) * a.Uac_rms;
  a.Ugrid = std::nearbyint(std::sqrt(3.0) * a.Uac_rms);
  a.Iac_rms = a.Pac / c.General.NrOfPhases / a.Uac_rms;
  a.Iac_peak = std::sqrt(2.0) * a.Pac / c.General.NrOfPhases / a.Uac_rms;
  // Phase angle as a time shift, negative when capacitive: cosphi 0 at a 0.02 s period gives 5 ms.
  a.t_cosphi = std::acos(a.cosphi) * s.GridPeriod / 2 / M_PI * (a.cosphi_cap ? -1 : 1);
  SetCircuitVariables(c, p, 0);
  a.Lac_v = EvalFormula(a.Lac, p);
  auto& g = c.General;
  g.LevelVoltagesValues.resize(g.LevelVoltages.size());
  // Level 0 is the reference and is set to 0 below without evaluating its text. Other levels
  // default to Uin and are not allowed below 0.
  for (size_t i = 1; i < g.LevelVoltages.size(); ++i) {
    if (g.LevelVoltages[i].empty()) g.LevelVoltages[i] = "Uin";
    g.LevelVoltagesValues[i] = std::max(0.0, EvalFormula(g.LevelVoltages[i], p));
  }
  if (!g.LevelVoltagesValues.empty()) g.LevelVoltagesValues[0] = 0;
  a.Uac_feedin = CalcUacFeedin(c);
  // Relates the peak voltage, line to line unless there is one phase, to the highest DC voltage:
  // 230 V in three phases at 800 V gives about 0.70.
  const double k = g.NrOfPhases == 1 ? std::sqrt(2.0) : std::sqrt(6.0);
  a.Mac = k * a.Uac_feedin / GetMaxDCVoltage(c);
  SetCircuitVariables(c, p, 0);
}

// Returns a copy. An unknown device first gets an entry in the circuit with one chip in series,
// one in parallel and 140 °C, so the call can change the circuit.
TDeviceSetup GetDeviceSetup(TCircuitData& c, const TDevice& d) {
  for (const auto& s : c.DeviceSetups)
    if (s.DeviceID == d.ID) return s;
  c.DeviceSetups.push_back({d.ID, 1, 1.0, 140});
  return c.DeviceSetups.back();
}
