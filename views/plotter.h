#pragma once
// The function plotter's calculations, apart from its window: the sweep of a
// circuit parameter that gives a family of efficiency curves, the axis ranges
// of that family, the sampling of time functions, and the loss time functions.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/model.h"

class FormulaParser;

// Items of the parameter box of the sweep.
enum SweepParameter : int {
  SweepACFrequency = 0,
  SweepDCFrequency = 1,
  SweepInputVoltage = 2,
  SweepOutputVoltage = 3,
  SweepCosphi = 4,
  SweepVariable1 = 5,  // .. 12: Variable 8
};

struct PlotterSweep {
  int parameter = SweepInputVoltage;  // -1: none
  std::string parameterText;          // the item's text as shown
  double start = 400, end = 800;
  double curves = 4;    // taken to the nearest whole number
  double points = 20;   // per curve, likewise
  double maxPowerPercent = 100;
  int pacMode = 2;      // GetPacStep mode
  int device = -1, lossFraction = -1;  // the plotter's choice, for the DC frequency
};

// Value of the swept parameter for curve i of k. A family of one curve takes
// the start value (the step would divide by zero).
double SweepValue(const PlotterSweep& s, int i, int k);

// Sets the swept parameter of curve i of k in `copy` and the curve's
// Parameter and ParameterName.
void ApplySweepParameter(const PlotterSweep& s, int i, int k, TCircuitData& copy, TWirkungsgradkurve& curve,
                         const TDeviceList& devices);

// Progress of a sweep: the host's calculation progress window.
struct SweepProgress {
  std::function<bool()> cancelled;                 // polled before every curve and point
  std::function<void(int i, int j)> every4th;      // at points j = 4, 8, ... of curve i
  std::function<void()> processEvents;             // once per point
};

// The sweep over a copy of `preset` per curve: the family replaces `curves`
// (K curves, filled in place, so a repaint during the sweep shows them as far
// as they are). False when cancelled.
bool RunEfficiencySweep(const PlotterSweep& s, const TCircuitData& preset, std::vector<TWirkungsgradkurve>& curves,
                        FormulaParser& parser, const SweepProgress& progress);

struct EfficiencyRanges {
  double xMin = 0, xMax = 10, yMin = 0, yMax = 10, zMin = 0, zMax = 10;
};
// The axis edits after a sweep: power 0 to the preset's Pac (kW) × E/100,
// efficiency the family's range ± 0.05 within 0..100 (95..100 when all are
// 0), parameter 0.75 × smallest to 1.25 × largest.
EfficiencyRanges RangesAfterSweep(const std::vector<TWirkungsgradkurve>& curves, double presetPac,
                                  double maxPowerPercent);

// Samples t_k = xMin + k / steps × (xMax − xMin), k = 0..steps: scale × f(t_k),
// limited below at 0 when `clamp` is set; a sample whose function throws is
// not a number (a gap in the curve).
std::vector<std::array<double, 2>> SampleTimeFunction(double xMin, double xMax, int steps,
                                                      const std::function<double(double)>& f, double scale,
                                                      bool clamp);

// The loss time functions: conduction loss (W) and the switch-on, switch-off
// and recovery energies (J) of one event at t, each per chip in series; 0
// when the preset's setup of the device has no chips. The setup is looked up
// without being added to the preset.
double ConductionLossCallback(const TCircuitData& c, const TDevice& d, const TLossFraction& lf, double t,
                              FormulaParser& parser, const TCalcSettings& settings);
double SwitchOnLossCallback(const TCircuitData& c, const TDevice& d, const TLossFraction& lf, double t,
                            FormulaParser& parser, const TCalcSettings& settings);
double SwitchOffLossCallback(const TCircuitData& c, const TDevice& d, const TLossFraction& lf, double t,
                             FormulaParser& parser, const TCalcSettings& settings);
double RecoveryLossCallback(const TCircuitData& c, const TDevice& d, const TLossFraction& lf, double t,
                            FormulaParser& parser, const TCalcSettings& settings);
