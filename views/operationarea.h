#pragma once
// The DC input operating area: the power the converter delivers at an input
// voltage, limited by the input current, full in the MPP range and derated
// above the highest MPP voltage.
#include "engine/host.h"

enum class AreaRegion { CurrentLimit, Mpp, Derating };

struct OperatingArea {
  explicit OperatingArea(const IHost::InputRange& in);

  // Power in W at U and the region that limits it.
  double Power(double U, AreaRegion& region) const;

  IHost::InputRange in;
  double U1 = 0;    // above it the full power fits under the current limit, V
  double U2 = 0;    // end of the MPP range, V
  double Itop = 0;  // top of the current axis, A
  double I2 = 0;    // current at U2 and full power, A
};
