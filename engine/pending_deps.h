#pragma once
// Stand-ins for routines of the formula layer that are not merged yet.
// Removed when they land.
#include <string>

#include "engine/helpers.h"
#include "engine/model.h"

class FormulaParser;

double GetMaxDCVoltage(const TCircuitData& Circuit);
double CalcUacFeedin(const TCircuitData& Circuit);
void SetCircuitVariables(const TCircuitData& Circuit, FormulaParser& Parser, double t);
double EvalFormula(const std::string& Text, FormulaParser& Parser);
double EvalFormulaAt(const std::string& Text, FormulaParser& Parser, double t);
void EvalLossFractionValues(TLossFraction& LossFraction, FormulaParser& Parser);
void CalcCircuitValues(TCircuitData& Circuit, FormulaParser& Parser);
TDeviceSetup GetDeviceSetup(TCircuitData& Circuit, const TDevice& Device);
