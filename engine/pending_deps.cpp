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

double CalcUacFeedin(const TCircuitData& Circuit) {
  const auto& ac = Circuit.DCAC;
  const double phi = std::acos(ac.cosphi);
  const double X = 2 * M_PI * Engine().CalcSettings.GridFrequency * ac.Lac_v * ac.Iac_rms;
  const double a = ac.Uac_rms - X * std::sin(phi);
  const double b = X * ac.cosphi;
  return std::sqrt(a * a + b * b);
}

double EvalFormulaAt(const std::string& Text, FormulaParser& Parser, double t) {
  if (Parser.ParameterCount() > 0) Parser.SetParameter(Parser.ParameterCount() - 1, t);
  std::string s = Text;
  for (char& c : s)
    if (c == ',') c = '.';
  return Parser.Evaluate(s);
}
