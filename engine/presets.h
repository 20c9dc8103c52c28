#pragma once
// Circuit presets in Engine().CircuitData, kept in step with the host's preset
// list box, and the per-device setups of a preset.
#include <optional>

#include "engine/model.h"

// Chips and junction temperature of a device the preset has not seen yet.
inline constexpr uint16_t kDefaultChipsInSerial = 1;
inline constexpr double kDefaultChipsInParallel = 1.0;
inline constexpr int32_t kDefaultJunctionTemperature = 140;

// Appends a preset with the defaults of a new one, adds its description to the
// host's preset box and selects it, then derives its values with the host's
// evaluator.
void AddCircuitPreset();

// Copies Source into Dest field by field. The derived Pac and the stages' mode
// flags are not copied (Dest has them right after its next derivation).
// KeepDCDCIDs false gives every stage of Dest a new GUID.
void CopyCircuitData(const TCircuitData& Source, TCircuitData& Dest, bool KeepDCDCIDs);

// Removes entry Index of CircuitData; the entries behind it move down one slot
// with their GUIDs. An index outside the list changes nothing and gives false.
// The caller updates the preset box.
bool DeleteCircuitPreset(int Index);

// The device's setup in the preset; a missing one is appended first with the
// defaults above (so the preset changes on a read).
TDeviceSetup GetDeviceSetup(TCircuitData& Circuit, const TDevice& Device);

// As GetDeviceSetup without appending: the defaults when the preset has none.
TDeviceSetup LookupDeviceSetup(const TCircuitData& Circuit, const TDevice& Device);

// Finds or appends the device's setup and writes the values given; an absent
// value (or one that is not a number) is left alone, and a new setup keeps the
// defaults there. Serial and Temperature are rounded halves to even; chip
// counts are clamped to their ranges (serial 0..65535, parallel not below 0).
void SetDeviceSetup(TCircuitData& Circuit, const TDevice& Device, std::optional<double> Serial,
                    std::optional<double> Parallel, std::optional<double> Temperature);
