#pragma once
// The device refits of the editors (every curve of every family, as
// CalcSwitchCoefficients and CalcDiodeCoefficients do them), with each
// curve's fit kept by its points and model: a refit after one point edit
// fits only the curve that changed, and gives the same coefficients.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/model.h"

class CurveFitCache {
 public:
  // The fit of one curve (polynomial or logarithmic model).
  TCoefficients Fit(const std::vector<double>& x, const std::vector<double>& y, bool polynomial);
  // Every curve of a switch: conduction, energies over current and over gate resistor.
  void RefitSwitch(TDevice& device);
  // Every curve of a diode: conduction, recovery energies, recovery charges.
  void RefitDiode(TDevice& device);

 private:
  struct Key {
    std::vector<double> x, y;
    bool polynomial;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const noexcept;
  };
  std::unordered_map<Key, TCoefficients, KeyHash> fits_;
};
