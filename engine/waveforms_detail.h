#pragma once
// The duty cycle of one loss fraction with everything that does not change
// with t taken once, so the loss model samples it cheaply and can hand in the
// sine it has computed for the current already. CalcDutyCycleAt is this plan
// made and used for one instant.
#include <cstdint>

#include "engine/model.h"

class DutyCyclePlan {
 public:
  DutyCyclePlan(const TCircuitData& Circuit, const TLossFraction& LossFraction, const TCalcSettings& Settings);
  // The instant the fraction's gating and modulation look at: t, or half a
  // grid period earlier for the negative half-wave.
  double Shifted(double t) const { return t - shift_; }
  bool Shifts() const { return shift_ != 0; }
  // False when the preset has fewer than two level voltages: then the duty
  // cycle is 1 for modulation type 0 and 0 for every other type.
  bool HasLevels() const { return valid_; }
  // The duty cycle at t.
  double At(double t) const;
  // The duty cycle at the shifted instant tp, given sin(omega tp).
  double OfSine(double tp, double sinWtp) const;

 private:
  const TCircuitData* circuit_;
  const TCalcSettings* settings_;
  bool valid_ = false;
  double low_ = 0, high_ = 0, perSpan_ = 0, umax_ = 0, steps_ = 1, mac_ = 0;
  uint8_t gating_ = 0, type_ = 0;
  bool evenFirstLevel_ = false, aboveOneToZero_ = false, inverted_ = false;
  double scale_ = 1, offset_ = 0, shift_ = 0;
};
