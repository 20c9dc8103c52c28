#pragma once
// What a project stores of the main and benchmark windows: the three global
// calculation settings and the benchmark grid. The windows exchange these
// values with the project file through this object: they fill it before a
// save and take it over after an open.
#include <string>
#include <vector>

#include "engine/model.h"

struct TProjectGUI {
  // Main window: the global settings edits (values as the edits hold them).
  double IntegrationSteps = 100;    // 10 .. 99999
  double GridFrequency = 50;        // Hz, from 0.01
  double HeatsinkTemperature = 95;  // °C, from 1
  // Benchmark window: column 0 of the input-voltage and power-factor grids,
  // header row included (one entry per grid row), and the power-step edit.
  std::vector<std::string> UinColumn{"Uin [V]", "200", "400", "600"};
  std::vector<std::string> CosphiColumn{"cos\xCF\x86", "1,00", "0,90", "0,80"};
  double PacStepCount = 50;  // 2 .. 5000
};

// The program-wide instance.
TProjectGUI& ProjectGUI();

// What the main window's settings edits carry into the calculation settings:
// integration steps rounded and made even (an odd count is raised by one),
// the grid frequency and period, the heatsink temperature rounded.
void ApplyProjectGUIToCalcSettings(const TProjectGUI& gui, TCalcSettings& settings);
