#pragma once
// A small benchmark result grid built by hand: presets with descriptions and
// input-voltage ranges, an IGBT and a diode in the device list, and results
// whose values tell preset, row and point apart.
#include <string>
#include <vector>

#include "engine/benchmark.h"

struct BenchFixture {
  // n presets, r power-factor rows, m input-voltage points, k power points.
  // Point (i, c, u): Uin = 300 + 100 u, cosphi = 1 - 0.1 c, EtaMax = 95 + i +
  // 0.1 u, EuroEta = EtaMax - 0.5, CecEta = EtaMax - 0.3, PlossMax =
  // 1000 (i + 1) + 10 u, Eta of power point j = 90 + j; all calculated
  // unless listed in `missing` (preset indices).
  static TScharValues Build(int n, int r, int m, int k, const std::vector<int>& missing = {});
  // Engine().CircuitData: n presets "Preset 0"... (Uin range 350..500 V),
  // Engine().Devices: an IGBT (10 mm², 2 × 3 chips, multiplier 2 in every
  // preset) and a diode (5 mm², 1 × 1, multiplier 1).
  static void SetupEngine(int n);
};
