#pragma once
// Efficiency of a preset at its operating point, the European and CEC weighted
// efficiencies, and the spacing of power sweep points.
#include <optional>

#include "engine/model.h"

// Power spacing of a sweep (the power-distribution choice).
enum PacSpacing : int {
  PacSpacingLinear = 0,  // "Linear"
  PacSpacingMedium = 1,  // "Nichtlinear (Mittel)"
  PacSpacingStrong = 2,  // "Nichtlinear (Stark)"
};

// The power of the sweep point whose linear position is P on an axis ending at
// Pmax. Mode 1 crowds the points towards low power, roughly as
// Pmax·(10^(P/Pmax) − 1)/9, mode 2 much more strongly; every other mode is
// linear. The result lies in [0, Pmax] (0 when Pmax is not above 0 or an
// argument is no number); P at or beyond Pmax gives Pmax.
double GetPacStep(int Mode, double P, double Pmax);
// Point k of n (k = 1..n) on the axis: GetPacStep at P = k / n · Pmax, and
// exactly Pmax for k = n.
double GetPacStepAt(int Mode, int k, int n, double Pmax);

// Efficiency in percent at the preset's operating point: the losses of
// CalcSystemLosses (which derives the preset first) against the derived Pac,
// limited below at 0. A derived Pac of 0 or less gives 0 and a report.
double CalcEfficiency(TCircuitData& Circuit);

// The efficiency from a power and its losses: (Pac − Ploss) / Pac × 100,
// limited below at 0; 0 when Pac is 0 or less.
double EfficiencyOf(double Pac, double Ploss);

// European and CEC weighted efficiencies in percent, each from six operating
// points at fractions of the preset's Pacmax, with the calculation progress
// window. The preset is not changed. nullopt when the user cancelled.
std::optional<double> CalcEuroEta(const TCircuitData& Circuit);
std::optional<double> CalcCecEta(const TCircuitData& Circuit);

// The weights and power fractions of the two rules.
struct EtaWeighting {
  double share;   // of Pacmax
  double weight;
};
extern const EtaWeighting kEuroWeighting[6];
extern const EtaWeighting kCecWeighting[6];
