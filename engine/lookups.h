#pragma once
// The two neighbouring curves of a curve family around a junction temperature,
// or inside one record around a DC voltage or forward current. The keys are
// expected in ascending order (SortDeviceCurves).
//
// For n keys k0..k(n-1): n >= 3 gives (n-1, n-2) above the last key, (1, 0)
// below the first, otherwise the first pair (i+1, i) with ki <= key <= k(i+1)
// (an inner key kj thus gives (j, j-1)); n = 2 gives (1, 0) for any key; n = 1
// gives (0, 0); n = 0 gives (-1, -1) and, where the family says so, an ERROR
// report "Keine Verlustdaten für "<curve>" gefunden!". Upper indexes curve A of
// the interpolation, Lower curve B.
//
// A set lookup counts only complete sets (key, both point rows and the
// coefficients present). No lookup keeps state; they report only while
// reporting is enabled.
#include <cstdint>
#include <string>

#include "engine/model.h"

void GetSurroundingConductionCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                                    int32_t& Lower);
void GetSurroundingSwitchOnCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                                  int32_t& Lower);
void GetSurroundingSwitchOnRgCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                                    int32_t& Lower);
void GetSurroundingSwitchOffCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                                   int32_t& Lower);
void GetSurroundingSwitchOffRgCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                                     int32_t& Lower);
// The recovery lookups report an empty family only when the device has no
// reverse-recovery charges either.
void GetSurroundingRecCurves(const TDevice& Device, int32_t T, int32_t& Upper, int32_t& Lower);
void GetSurroundingRecRgCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                               int32_t& Lower);
void GetSurroundingQrrCurves(const TDevice& Device, int32_t T, int32_t& Upper, int32_t& Lower);

// Sets of record RecordIndex. An invalid RecordIndex gives (-1, -1), reported
// by the switch-on and switch-off lookups only; GetSurroundingQrrCurrentCurves
// never reports.
void GetSurroundingSwitchOnVoltageCurves(const TDevice& Device, int32_t RecordIndex,
                                         uint16_t Key, int32_t& Upper, int32_t& Lower);
void GetSurroundingSwitchOffVoltageCurves(const TDevice& Device, int32_t RecordIndex,
                                          uint16_t Key, int32_t& Upper, int32_t& Lower);
void GetSurroundingRecVoltageCurves(const TDevice& Device, int32_t RecordIndex, uint16_t Key,
                                    int32_t& Upper, int32_t& Lower);
void GetSurroundingQrrCurrentCurves(const TDevice& Device, int32_t RecordIndex, uint16_t Key,
                                    int32_t& Upper, int32_t& Lower);

// The device text of the engine's reports: Identifier + " (" + Manufacturer +
// " " + Name + ")".
std::string DeviceReportText(const TDevice& Device);
// The translated "Keine Verlustdaten für "<curve>" gefunden!" for a curve name
// such as "Uce(Ic)" (the name is translated too).
std::string MissingCurveMessage(const char* curveName);
