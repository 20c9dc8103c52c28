#pragma once
// What the device editors call to fill a curve from a datasheet: the curve
// digitiser (ImportCurveFromDatasheet) and the scaling of an existing curve
// by a value-over-temperature diagram (ScaleCurveByTemperature). Both change
// the device only on success and return whether they did; the caller then
// refits (RecalcAndRefresh) and refreshes its window in every case.
#include <QString>
#include <vector>

#include "engine/model.h"

class Timportform;
class Timporttemperatureform;
class Tselectform;

enum class CurveFamily {
  Conduction,   // ConductionLosses: Currents [A] / VoltageDrops [V]
  SwitchOn,     // SwitchingOnLosses, per voltage row: Currents [A] / Eon [J, digitised in mJ]
  SwitchOff,    // SwitchingOffLosses, per voltage row: Currents / Eoff
  SwitchOnRg,   // SwitchingOnRgLosses: Resistors [Ω] / Eon
  SwitchOffRg,  // SwitchingOffRgLosses: Resistors / Eoff
  SwitchRec,    // SwitchingRecLosses, per voltage row: Currents / Erec
  SwitchRecRg,  // SwitchingRecRgLosses: Resistors / Erec
  Qrr,          // SwitchingReverseRecoveryCharges, per current row: dIfdt [A/s, digitised in A/µs] / Qrr [C, in µC]
};

// One curve of a device: the record the tab's temperature box selects and,
// for the families with rows (SwitchOn, SwitchOff, SwitchRec, Qrr), the row
// its voltage or current box selects.
struct CurveTarget {
  CurveFamily Family = CurveFamily::Conduction;
  int Record = -1;
  int Row = -1;
};

bool FamilyHasRows(CurveFamily family);
int RecordCount(const TDevice& device, CurveFamily family);
// Whether the target names an existing record (and row).
bool TargetExists(const TDevice& device, const CurveTarget& target);

// The digitiser's units for the family ("A"/"V", "A"/"mJ", "Ω"/"mJ", "A/µs"/"µC").
QString DigitiserInputUnit(CurveFamily family);
QString DigitiserOutputUnit(CurveFamily family);

// Writes digitised points (in the digitiser's units) into the target curve:
// both arrays take the points' count; energies mJ -> J, A/µs -> A/s, µC -> C.
// False (nothing changed) when the target does not exist.
bool StoreDigitisedCurve(TDevice& device, const CurveTarget& target, const std::vector<TStuetzpunkt>& points);

// The whole import: the hint "Bitte öffnen Sie nun den Kurvenverlauf für ..."
// (unless the host's LessMessages), the digitiser shown modally with the
// family's units, and on OK the converted points stored. Does nothing for a
// target that does not exist.
bool ImportCurveFromDatasheet(TDevice& device, const CurveTarget& target, Timportform* form = nullptr);

// V2 - (V2 - V1) / (T2 - T1) x (T2 - T).
double LinearThroughTwoPoints(double T1, double V1, double T2, double V2, double T);

// Replaces the target curve by the reference curve (record `refRecord`, row
// `refRow` for the families with rows) scaled by the ratio of the line
// through the two digitised (temperature, value) points at the target's and
// the reference's temperature. Returns the translated reason for refusing
// (nothing changed) or an empty text (done).
QString ApplyTemperatureScaling(TDevice& device, const CurveTarget& target, int refRecord, int refRow,
                                const std::vector<TStuetzpunkt>& points);

// The whole scaling flow: the reference chosen in the selection dialog, the
// hint (unless LessMessages), the temperature digitiser, and the scaling; a
// refusal is shown as a message. Null forms mean the program's windows.
bool ScaleCurveByTemperature(TDevice& device, const CurveTarget& target, Tselectform* select = nullptr,
                             Timporttemperatureform* form = nullptr);
