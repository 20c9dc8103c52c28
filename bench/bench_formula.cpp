#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/circuitvalues.h"
#include "engine/headless_host.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/formula/parser.h"

namespace {

// The variable list of a preset with two DC/DC stages (43 names).
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (int n = 1; n <= 2; ++n)
      for (const char* s : {"Pdc", "Uin", "Uout", "Iin", "Iout", "fsw_dc", "Ldc", "Ddc"})
        v.push_back(std::string(s) + std::to_string(n));
    for (const char* s : {"Pac", "Uin", "Uin_min", "Uin_max", "Umpp_max", "Uac_rms", "Uac_peak", "Ugrid",
                          "Uac_feedin", "Iac_rms", "Iac_peak", "fsw_ac", "Lac", "rac", "Mac", "cosphi",
                          "t_cosphi", "DeltaAC"})
      v.push_back(s);
    for (int k = 1; k <= 8; ++k) v.push_back("var" + std::to_string(k));
    v.push_back("t");
    return v;
  }();
  return names;
}

void LoadNames(FormulaParser& p) {
  p.ClearParameters();
  for (const auto& name : Names()) p.SetParameter(p.AddParameter(name), 1.0 + p.ParameterCount());
}

// About ten operations, the shape of the automatic AC inductor formula.
const char* const kLac = "Uin_max/(1*8*fsw_ac*(rac/100)*sqrt(2)*Iac_rms)";

void EvaluateCompiled(benchmark::State& state) {
  FormulaParser p;
  LoadNames(p);
  p.SetExpression("Uin_max/(8*fsw_ac*(rac/100)*sqrt(Uin)*Iac_rms)+Pac*cosphi-t*Mac");
  p.Compile();
  const int t = p.ParameterCount() - 1;
  double x = 0;
  for (auto _ : state) {
    p.SetParameter(t, x);
    x += 1e-6;
    benchmark::DoNotOptimize(p.Evaluate());
  }
}
BENCHMARK(EvaluateCompiled);

void EvaluateCompiledTenOperations(benchmark::State& state) {
  FormulaParser p;
  LoadNames(p);
  p.SetExpression(kLac);
  p.Compile();
  const int iac = 8 * 2 + 9;
  double x = 10;
  for (auto _ : state) {
    p.SetParameter(iac, x);
    x += 1e-6;
    benchmark::DoNotOptimize(p.Evaluate());
  }
}
BENCHMARK(EvaluateCompiledTenOperations);

// "Compile anew" of a text that is in the cache, then evaluate: the road of
// every formula evaluation of the engine.
void CompileCacheHitSameText(benchmark::State& state) {
  FormulaParser p;
  LoadNames(p);
  const std::string text = kLac;
  p.Evaluate(text);
  for (auto _ : state) {
    p.SetExpression(text);
    p.Compile();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CompileCacheHitSameText);

void CompileCacheHitRotating(benchmark::State& state) {
  FormulaParser p;
  LoadNames(p);
  const std::string texts[] = {kLac, "Uout1/(4*fsw_dc1*0.4*Pdc1/Uin_min)", "Pac", "800",
                               "(Uout2*(1-(Uout2/Uin_max)))/(fsw_dc2*0.4*Pdc2/Uout2)"};
  for (const auto& s : texts) p.Evaluate(s);
  size_t i = 0;
  for (auto _ : state) {
    p.SetExpression(texts[i]);
    p.Compile();
    i = (i + 1) % 5;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CompileCacheHitRotating);

// Reloading the same variable names (as every derivation does three times).
void ReloadSameNames(benchmark::State& state) {
  FormulaParser p;
  LoadNames(p);
  p.Evaluate(kLac);
  for (auto _ : state) {
    LoadNames(p);
    benchmark::DoNotOptimize(p.Evaluate(kLac));
  }
}
BENCHMARK(ReloadSameNames);

void CompileUncached(benchmark::State& state) {
  FormulaParser p;
  LoadNames(p);
  long k = 0;
  for (auto _ : state) {
    // A new text each time (the number changes), so nothing comes from the cache.
    benchmark::DoNotOptimize(p.Evaluate(std::string(kLac) + "+" + std::to_string(k++ % 100000)));
  }
}
BENCHMARK(CompileUncached);

// A new preset with a second stage (buck from the boost's output).
TCircuitData TwoStagePreset() {
  Engine().Reset();
  HeadlessHost host;
  SetHost(&host);
  AddCircuitPreset();
  SetHost(nullptr);
  TCircuitData c = Engine().CircuitData[0];
  TDCDC s = c.DCDCs[0];
  s.ID = Guid::New();
  s.DCDCType = "buck";
  s.Uin = "Uout1";
  s.Uout = "600";
  c.DCDCs.push_back(s);
  return c;
}

// Deriving a preset whose values stand (one pass and the check).
void CalcCircuitValuesTwoStages(benchmark::State& state) {
  TCircuitData c = TwoStagePreset();
  FormulaParser p;
  CalcCircuitValues(c, p);
  for (auto _ : state) {
    CalcCircuitValues(c, p);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CalcCircuitValuesTwoStages);

// A new operating point each time, as a sweep over input voltages derives.
void CalcCircuitValuesTwoStagesNewPoint(benchmark::State& state) {
  TCircuitData c = TwoStagePreset();
  FormulaParser p;
  int k = 0;
  for (auto _ : state) {
    c.DCAC.Uin = 400 + 50 * (k++ % 8);
    CalcCircuitValues(c, p);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CalcCircuitValuesTwoStagesNewPoint);

}  // namespace
