#pragma once
// Copies, delete, find and sort of devices and their curve records.
//
// Every copy is deep and alias-safe: source and destination may be the same
// device (or the same record), which leaves it unchanged. Element copies whose
// indices name no existing record or set do nothing.
#include <cstdint>

#include "engine/model.h"

// ---------------------------------------------------------------- element copies
// Record SrcIndex of Src's family into record DstIndex of Dst's family.
void CopyConductionLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex);
void CopySwitchingOnLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex);
void CopySwitchingOnRgLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex);
void CopySwitchingOffLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex);
void CopySwitchingOffRgLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex);
void CopySwitchingRecLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex);
void CopySwitchingRecRgLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex);
void CopyReverseRecoveryCharges(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex);

// One set (voltage or forward current, point arrays, coefficients) of record
// SrcRecord into set DstRow of record DstRecord. The destination set must exist.
void CopySwitchingOnLossesRow(TDevice& Dst, const TDevice& Src, int DstRecord, int DstRow,
                              int SrcRecord, int SrcRow);
void CopySwitchingOffLossesRow(TDevice& Dst, const TDevice& Src, int DstRecord, int DstRow,
                               int SrcRecord, int SrcRow);
void CopySwitchingRecLossesRow(TDevice& Dst, const TDevice& Src, int DstRecord, int DstRow,
                               int SrcRecord, int SrcRow);
void CopyReverseRecoveryChargesRow(TDevice& Dst, const TDevice& Src, int DstRecord, int DstRow,
                                   int SrcRecord, int SrcRow);

// ---------------------------------------------------------------- devices
// Makes Dst a complete copy of Src; Dst keeps its own ID unless CopyID is set.
// The loss fractions are copied with their IDs.
void CopyDevice(const TDevice& Src, TDevice& Dst, bool CopyID);

// Copies the datasheet part only: comment, trendline method, name, maker,
// ratings, chips and chip area, thermal data, on-resistance, all curve families
// and the resistor data. Identity, identifier, loss fractions, application
// values, view fields and results of Dst stay.
void CopyDeviceLossData(const TDevice& Src, TDevice& Dst);

// Copies every field; the ID only when CopyID is set.
void CopyLossFraction(const TLossFraction& Src, TLossFraction& Dst, bool CopyID);

// Removes Device (an element of Engine().Devices) and its setup from every
// preset of Engine().CircuitData. The last device of the list takes the
// deleted one's place (so a pointer to Device then refers to that device); no
// other device moves. A pointer that is no element of the list changes nothing.
void DeleteDevice(PDevice Device);

// Chips of one module of the device: NumberOfParallelChipsPerModule, with 0
// (a file may carry it) counted as 1.
double ChipsPerModule(const TDevice& Device);

// The chips in parallel that count: with RealModules whole modules, so the
// count rounded up to a multiple of ChipsPerModule; otherwise Parallel itself.
double CountedParallelChips(const TDevice& Device, double Parallel, bool RealModules);

// Position of the first device in Engine().Devices with this ID, -1 for none.
int FindDeviceIndex(const Guid& ID);

// Brings every curve family into ascending order of temperature and the sets
// inside each record into ascending order of DC voltage (reverse-recovery
// charges: of forward current). Whole records and whole sets move; equal keys
// keep their order. Support points are not sorted.
void SortDeviceCurves(TDevice& Device);
// Empties the conduction curves and the switch-on, switch-off and recovery
// families (energies over current and over gate resistor); the
// reverse-recovery charges stay.
void ClearLossCurves(TDevice& Device);
