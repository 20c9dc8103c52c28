/*
 * Loads the quantities of a preset into a formula evaluator as named variables and evaluates the
 * preset's formula texts against them. SetCircuitVariables has to run first for a preset; the
 * evaluation functions then only change the time and pass the text on with decimal commas
 * replaced. The evaluator holds the shared state, so values stay loaded until the next
 * SetCircuitVariables, and the time must remain the last entry.
 */
#include "engine/formulavars.h"

#include <charconv>
#include <string>

#include "platform/formula/parser.h"
#include "platform/translation.h"

namespace {

void Add(FormulaParser& p, std::string_view name, double value) { p.SetParameter(p.AddParameter(name), value); }

// name followed by the number n, without allocating
void AddNumbered(FormulaParser& p, std::string_view base, int n, double value) {
  // The copy below has no bounds check, so base must stay short: the longest in use, "fsw_dc",
  // leaves 26 characters for the number. No terminator is written; the view carries the length.
  char buf[32];
  base.copy(buf, base.size());
  auto res = std::to_chars(buf + base.size(), buf + sizeof buf, n);
  Add(p, std::string_view(buf, res.ptr - buf), value);
}

// Commas read as decimal points.
double EvaluatePrepared(std::string_view text, FormulaParser& p) {
  if (text.find(',') == std::string_view::npos) return p.Evaluate(text);
  // One buffer per thread, kept between calls so that its memory is reused. "1,5*Uin1" is
  // evaluated as "1.5*Uin1".
  thread_local std::string prepared;
  prepared.assign(text);
  for (char& c : prepared)
    if (c == ',') c = '.';
  return p.Evaluate(prepared);
}

void ResetTime(FormulaParser& p) {
  const int last = p.ParameterCount() - 1;
  if (last < 0) return;
  const std::string& name = p.ParameterName(last);
  // The name is checked because the evaluator may hold some other list, whose last value must not
  // be overwritten.
  if (name.size() == 1 && (name[0] == 't' || name[0] == 'T')) p.SetParameter(last, 0);
}

}  // namespace

void SetCircuitVariables(const TCircuitData& Circuit, FormulaParser& Parser, double t) {
  Parser.ClearParameters();
  int n = 0;
  for (const TDCDC& s : Circuit.DCDCs) {
    ++n;
    AddNumbered(Parser, "Pdc", n, s.Pdc_v);
    AddNumbered(Parser, "Uin", n, s.Uin_v);
    AddNumbered(Parser, "Uout", n, s.Uout_v);
    AddNumbered(Parser, "Iin", n, s.Iin);
    AddNumbered(Parser, "Iout", n, s.Iout);
    AddNumbered(Parser, "fsw_dc", n, s.fsw_dc_v);
    AddNumbered(Parser, "Ldc", n, s.Ldc_v);
    AddNumbered(Parser, "Ddc", n, s.Ddc);
  }
  const TDCAC& a = Circuit.DCAC;
  Add(Parser, "Pac", a.Pac);
  Add(Parser, "Uin", a.Uin);
  Add(Parser, "Uin_min", a.Uinmin);
  Add(Parser, "Uin_max", a.Uinmax);
  Add(Parser, "Umpp_max", a.Umppmax);
  Add(Parser, "Uac_rms", a.Uac_rms);
  Add(Parser, "Uac_peak", a.Uac_peak);
  Add(Parser, "Ugrid", a.Ugrid);
  Add(Parser, "Uac_feedin", a.Uac_feedin);
  Add(Parser, "Iac_rms", a.Iac_rms);
  Add(Parser, "Iac_peak", a.Iac_peak);
  Add(Parser, "fsw_ac", a.fsw_ac);
  Add(Parser, "Lac", a.Lac_v);
  Add(Parser, "rac", a.rac);
  Add(Parser, "Mac", a.Mac);
  Add(Parser, "cosphi", a.cosphi);
  Add(Parser, "t_cosphi", a.t_cosphi);
  Add(Parser, "DeltaAC", a.DeltaAC);
  for (int k = 1; k <= 8; ++k) AddNumbered(Parser, "var", k, Circuit.General.Variables[k - 1]);
  // Must stay the last entry: EvalFormulaAt writes to the last position without checking its name.
  // With two DC/DC stages it is entry 42 of 0..42.
  Add(Parser, "t", t);
}

double EvalFormula(std::string_view Text, FormulaParser& Parser) {
  ResetTime(Parser);
  return EvaluatePrepared(Text, Parser);
}

double EvalFormulaAt(std::string_view Text, FormulaParser& Parser, double t) {
  const int last = Parser.ParameterCount() - 1;
  if (last < 0)
    throw FormulaError(zt("Ohne geladene Variablen gibt es keine Zeit t für die Formel"), 0,
                       FormulaError::Kind::UnknownName);
  Parser.SetParameter(last, t);
  return EvaluatePrepared(Text, Parser);
}

double FormulaPeakValue(std::string_view Text, FormulaParser& Parser) {
  // Starting at 0 keeps negative results out, and a result that is no number fails the comparison
  // below and is skipped.
  double peak = 0;
  for (int i = 0; i <= 1000; ++i) {
    // 1001 samples from 0 to 0.02 s; i = 250 is 0.005 s. The last time stays set in the evaluator
    // afterwards.
    const double v = EvalFormulaAt(Text, Parser, i / 1000.0 * 0.02);
    if (v > peak) peak = v;
  }
  return peak;
}

void EvalLossFractionValues(TLossFraction& LossFraction, FormulaParser& Parser) {
  // The fields are filled in order, so when a formula throws, the earlier ones are already new and
  // the later ones keep their old values.
  LossFraction.SwitchingVoltageValue = EvalFormula(LossFraction.SwitchingVoltage, Parser);
  LossFraction.SwitchingFrequencyValue = EvalFormula(LossFraction.SwitchingFrequency, Parser);
  LossFraction.CurrentRippleValue = EvalFormula(LossFraction.CurrentRipple, Parser) / 100;
}
