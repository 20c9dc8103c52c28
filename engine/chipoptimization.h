#pragma once
// Chip optimisation: per preset, the smallest number of chips in parallel of
// every switch and diode that keeps its junction temperature below its maximum
// over a sweep of power factor, input voltage and AC power.

struct TChipOptimisationSettings {
  int PresetIndex = -1;            // -1: every preset, else the one preset
  int CosphiSteps = 1;             // power-factor steps, at least 1
  int UinSteps = 2;                // input-voltage steps, at least 2
  double FineStep = 0.05;          // chips added per fine iteration, 0.001 .. 0.5
  int MaxIterations = 100;         // per operating point of the coarse pass, 10 .. 5000
  bool LinkSwitchesAndDiodes = false;
  bool AllowChipFractions = false;  // run the fine pass
  int PacSpacing = 0;               // GetPacStep mode
  int PacSteps = 10;                // power steps, at least 10
  double CosphiMax = 1;
  double CosphiMin = 1;
};

// Runs on the GUI thread with the calculation progress window and writes the
// chip counts into the presets' device setups. Reporting is off while it runs
// (its own failure reports excepted) and back as it was afterwards, however it
// ends. Returns false when the user cancelled: presets finished before keep
// their new counts, the one under way keeps its old ones. Errors of the loss
// calculation reach the caller.
bool OptimizeChipUtilisation(const TChipOptimisationSettings& Settings);

// The iteration limit per operating point of the fine pass: enough for a
// device to climb the chip it was lowered by in steps of FineStep, and not
// below the coarse pass's limit.
int FineIterationLimit(const TChipOptimisationSettings& Settings);
