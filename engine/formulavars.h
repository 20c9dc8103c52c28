#pragma once
// The formula variables of a preset and the evaluation of formula texts
// against them. Every formula of a preset sees one positional list: eight
// variables per DC/DC stage (suffix = stage number from 1), the DC/AC
// quantities, var1..var8 and "t" last (8·N + 27 entries).
#include <string_view>

#include "engine/model.h"

class FormulaParser;

// Loads the preset's variable list into the evaluator, "t" set to t.
void SetCircuitVariables(const TCircuitData& Circuit, FormulaParser& Parser, double t);

// Evaluates a formula text with the loaded values; commas read as decimal
// points. Sets "t" (the last variable, when it is named so) to 0 first.
// FormulaError / CalcError reach the caller.
double EvalFormula(std::string_view Text, FormulaParser& Parser);

// As EvalFormula with the last variable ("t") set to t. An evaluator without
// variables raises FormulaError.
double EvalFormulaAt(std::string_view Text, FormulaParser& Parser, double t);

// Largest value of the formula at t = i / 1000 · 0.02 s, i = 0..1000; never below 0.
double FormulaPeakValue(std::string_view Text, FormulaParser& Parser);

// Evaluates the loss fraction's switching voltage, switching frequency and
// current ripple (percent -> fraction) into their value fields; t is 0.
void EvalLossFractionValues(TLossFraction& LossFraction, FormulaParser& Parser);
