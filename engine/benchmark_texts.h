#pragma once
// The result table and the three tab-separated result texts of a benchmark
// run (for copying into a spreadsheet), built from the result grid and the
// presets and devices as they are now. Building them changes nothing.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/benchmark.h"

struct TBenchmarkResultTexts {
  // Six columns; row 0 is the head row.
  std::vector<std::array<std::string, 6>> ResultGrid;
  // The head row stays in view (set once a preset's rows are complete).
  bool HeadRowFixed = false;
  // "Übersicht" (circuit information), "Einzelwerte" efficiency and loss curves.
  std::vector<std::string> Memo1, Memo2, Memo3;
};

// Empties the table and the texts and writes their heads.
void BeginResultTexts(TBenchmarkResultTexts& Texts);

// Appends preset CircuitIndex's rows and sections. Cancelled is asked before
// each power-factor row, input-voltage row, device, DC/DC stage and phase of
// the circuit information; when it answers true the texts stay as far as
// they are and false is returned.
bool AppendPresetResults(TBenchmarkResultTexts& Texts, int CircuitIndex, const TScharValues& Grid,
                         const TCircuitList& Presets, const TDeviceList& Devices, char Sep,
                         const std::function<bool()>& Cancelled);

// Switch chip area in cm² and gate drivers of a device with a setup; the
// counts of the result texts and the export.
double DeviceChipAreaCm2(const TDevice& Device, const TDeviceSetup& Setup);
double DeviceGateDrivers(const TDevice& Device, const TDeviceSetup& Setup);
