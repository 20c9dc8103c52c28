#include "views/operationarea.h"

#include <algorithm>

namespace {
// Voltages in the divisions are held at 1 V or more, so an input range that
// reaches 0 V gives finite currents.
double AtLeastOneVolt(double u) { return std::max(u, 1.0); }
}  // namespace

OperatingArea::OperatingArea(const IHost::InputRange& r) : in(r) {
  const double p = in.Pout * 1000;
  U1 = in.Iinmax > 0 ? p / in.Iinmax : in.Uinmin;
  U2 = in.Umppmax > 0 ? in.Umppmax : in.Uinmax;
  Itop = in.Iinmax > 0 ? in.Iinmax : p / AtLeastOneVolt(in.Uinmin);
  I2 = p / AtLeastOneVolt(U2);
}

double OperatingArea::Power(double U, AreaRegion& region) const {
  const double p = in.Pout * 1000;
  if (in.Iinmax > 0 && in.Iinmax < p / AtLeastOneVolt(U)) {
    region = AreaRegion::CurrentLimit;
    return U * in.Iinmax;
  }
  if (U > in.Umppmax && in.Umppmax != 0) {
    region = AreaRegion::Derating;
    // An MPP end at or above Umax: the derated power already at Umax.
    const double span = in.Uinmax - in.Umppmax;
    const double f = span > 0 ? (U - in.Umppmax) / span : 1.0;
    return p - p * (100 - in.Pderate) / 100 * f;
  }
  region = AreaRegion::Mpp;
  return p;
}
