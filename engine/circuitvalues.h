#pragma once
// Derived values of a circuit preset: AC power after current limit and
// derating, AC voltages and currents, load angle and modulation index, the
// values of all formula fields, the DC/DC stages' currents and duty cycles
// (with discontinuous current mode), the automatic inductor formulas and the
// level voltages.
#include "engine/model.h"

class FormulaParser;

// Derives every computed field of the preset and leaves the evaluator loaded
// with the final values. The steps read values of the previous derivation
// (inductance, level voltages, other stages' variables), so they are repeated
// until the derived values no longer change (at most 10 passes; a preset that
// does not settle is reported). An inductor formula that fails is reported and
// keeps its old value; every other formula error or arithmetic fault ends the
// derivation and reaches the caller.
void CalcCircuitValues(TCircuitData& Circuit, FormulaParser& Parser);
// The same with the given settings (grid frequency and period) in place of
// Engine().CalcSettings, for calculations on a snapshot.
void CalcCircuitValues(TCircuitData& Circuit, FormulaParser& Parser, const TCalcSettings& Settings);

// The largest of DCAC.Uin and the level voltage values.
double GetMaxDCVoltage(const TCircuitData& Circuit);
// Converter voltage behind the AC inductor, rms.
double CalcUacFeedin(const TCircuitData& Circuit);
double CalcUacFeedin(const TCircuitData& Circuit, const TCalcSettings& Settings);
// Load angle between grid voltage and converter voltage, rad.
double CalcDeltaAC(const TCircuitData& Circuit);
double CalcDeltaAC(const TCircuitData& Circuit, const TCalcSettings& Settings);
double CalcModulationIndex(const TCircuitData& Circuit);
double CalcModulationIndex(const TCircuitData& Circuit, const TCalcSettings& Settings);

// Duty cycles of stages that may run in discontinuous current mode; each sets
// the stage's DiscontinuousCurrentModeEnabled where it decides the mode.
// Zero output current gives duty 0 (mode continuous) for buck, boost and
// bipolar and the continuous duty for dualx; zero inductance or switching
// frequency gives the continuous duty.
double CalcBuckDutyCycle(TDCDC& Stage);
double CalcBoostDutyCycle(TDCDC& Stage);
double CalcBipolarDutyCycle(TDCDC& Stage);
double CalcDualxDutyCycle(TDCDC& Stage);
