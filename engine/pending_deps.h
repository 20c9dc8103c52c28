#pragma once
// Stand-ins for routines of the curve and formula layers that are not merged
// yet. Removed when they land.
#include <string>

#include "engine/helpers.h"
#include "engine/model.h"

class FormulaParser;

double GetMaxDCVoltage(const TCircuitData& Circuit);
double CalcUacFeedin(const TCircuitData& Circuit);
double EvalFormulaAt(const std::string& Text, FormulaParser& Parser, double t);
