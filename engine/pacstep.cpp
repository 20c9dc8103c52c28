// Spacing of the power points of a sweep.
#include <cmath>

#include "engine/efficiency.h"

namespace {

double Clamp(double v, double Pmax) {
  if (!(v > 0)) return 0;  // also NaN
  return v < Pmax ? v : Pmax;
}

// Mode 1 as Pmax·(10^(P/Pmax) − 1)/9, stretched by P/(P − 1)·(Pmax − 1)/Pmax so
// that it ends at Pmax. The stretch has a pole at P = 1 W and turns back below
// 2 W, where its least value lies; there the unstretched curve is used, which
// keeps the points rising.
double Medium(double P, double Pmax) {
  if (P < 2) return Pmax * (std::pow(10.0, P / Pmax) - 1) / 9;
  return (std::pow(100.0, P / (2 * Pmax)) - 1) / (P - 1) * P / 9 * (Pmax - 1);
}

double Strong(double P, double Pmax) { return Pmax * std::log2((Pmax - P) / Pmax) / (-8); }

}  // namespace

double GetPacStep(int Mode, double P, double Pmax) {
  if (!std::isfinite(Pmax) || !(Pmax > 0) || std::isnan(P)) return 0;
  if (P >= Pmax) return Pmax;
  if (!(P > 0)) return 0;
  switch (Mode) {
    case PacSpacingMedium: return Clamp(Medium(P, Pmax), Pmax);
    case PacSpacingStrong: return Clamp(Strong(P, Pmax), Pmax);
    default: return P;
  }
}

double GetPacStepAt(int Mode, int k, int n, double Pmax) {
  if (n <= 0) return 0;
  if (k >= n) return GetPacStep(Mode, Pmax, Pmax);
  return GetPacStep(Mode, static_cast<double>(k) / n * Pmax, Pmax);
}
