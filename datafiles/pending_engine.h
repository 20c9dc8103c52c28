#pragma once
// TEMPORARY stand-ins for engine routines that are being written on other
// branches: the curve sort and refits, the derived circuit values and the flag
// helpers. Delete this file (and pending_engine.cpp) once the engine provides
// them, and include the engine's headers instead.
#include <cstdint>

#include "engine/model.h"

class FormulaParser;

// Curve families ascending by temperature, sets inside by voltage / current.
void SortDeviceCurves(TDevice& Device);
// Refits of a switch (types 1, 2) and of a diode (type 3).
void CalcSwitchCoefficients(TDevice& Device);
void CalcDiodeCoefficients(TDevice& Device);
// Derives every computed field of a preset and loads the evaluator with it.
void CalcCircuitValues(TCircuitData& Circuit, FormulaParser& Parser);

// Stored form of Booleans: true is 255; read true when the low byte is 255.
inline uint8_t BoolToFlag(bool b) { return b ? 255 : 0; }
inline bool FlagToBool(long long n) { return (n & 0xFF) == 0xFF; }
