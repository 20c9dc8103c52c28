/*
 * Computes voltages, currents, modulation references and duty cycles at a time t from a preset, a
 * loss fraction and the calculation settings. The AC values are sines of the grid frequency. The
 * DC/DC currents first turn the stage into a StagePoint and then evaluate straight ramps within
 * one switching period. A DutyCyclePlan gathers once what does not depend on time and then, for an
 * instant, applies gating, reference, level mapping and limits in that order, calling the space
 * vector or flat-top functions for their types. GridPeriod has to be the inverse of GridFrequency,
 * since both are used for the same angle.
 */
#include "engine/waveforms.h"

#include <cmath>
#include <numbers>
#include <string_view>

#include "engine/circuitvalues.h"
#include "engine/formulavars.h"
#include "engine/helpers.h"
#include "engine/waveforms_detail.h"
#include "platform/calcerror.h"
#include "platform/translation.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSqrt2 = std::numbers::sqrt2;
constexpr double kSqrt3 = std::numbers::sqrt3;

// First half period; the second half is the same negated.
constexpr double kFlattopHalf[160] = {
    0.01174932, 0.03375424, 0.05574615, 0.08501049, 0.11641306, 0.14738524, 0.17791508, 0.20799081,
    0.23760083, 0.26673374, 0.29537830, 0.32352346, 0.35115838, 0.37827240, 0.40485508, 0.43089615,
    0.45638559, 0.48131356, 0.50567046, 0.52944689, 0.55263369, 0.57522193, 0.59720288, 0.61856808,
    0.63930930, 0.65941852, 0.67888802, 0.69771026, 0.71587801, 0.73338426, 0.75022225, 0.76638550,
    0.78186777, 0.79666310, 0.81076578, 0.82417038, 0.83687172, 0.84886491, 0.86014534, 0.87070864,
    0.88055074, 0.88966786, 0.89805648, 0.90571336, 0.91263555, 0.91882038, 0.92426547, 0.92896872,
    0.93292832, 0.93614273, 0.93861073, 0.95036645, 0.96185389, 0.97297052, 0.98371205, 0.99407434,
    1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
    1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
    1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
    1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
    1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
    1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
    0.99338524, 0.98299716, 0.97223012, 0.96108826, 0.94957589, 0.93846730, 0.93594877, 0.93268389,
    0.92867392, 0.92392042, 0.91842520, 0.91219040, 0.90521841, 0.89751192, 0.88907391, 0.87990762,
    0.87001659, 0.85940464, 0.84807585, 0.83603459, 0.82328550, 0.80983350, 0.79568378, 0.78084179,
    0.76531325, 0.74910414, 0.73222073, 0.71466951, 0.69645725, 0.67759098, 0.65807796, 0.63792572,
    0.61714203, 0.59573490, 0.57371259, 0.55108358, 0.52785659, 0.50404059, 0.47964475, 0.45467849,
    0.42915141, 0.40307337, 0.37645442, 0.34930482, 0.32163504, 0.29345574, 0.26477779, 0.23561224,
    0.20597034, 0.17586352, 0.14530338, 0.11430170, 0.08287044, 0.05425869, 0.03226563, 0.01026013,
};

// Sample k + 160 is sample k negated, so the 320 entries cover one grid period and the halves
// cannot drift apart when a value is edited.
constexpr std::array<double, 320> MakeFlattopTable() {
  std::array<double, 320> t{};
  for (int k = 0; k < 160; ++k) {
    t[k] = kFlattopHalf[k];
    t[k + 160] = -kFlattopHalf[k];
  }
  return t;
}

double Omega(const TCalcSettings& s) { return 2 * kPi * s.GridFrequency; }

// A NaN fails both comparisons and comes back unchanged.
double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// ---------------------------------------------------------------- DC/DC

enum class StageKind { Unknown, Buck, Boost, Dualx, Bipolar };

// Folds only ASCII letters of text, independent of the locale; lower must already be in lower
// case.
bool EqualsLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

struct StageType {
  StageKind kind = StageKind::Unknown;
  bool ccm = false;
};

// Accepts a stage name in any case, alone or followed by _ccm: "Boost_CCM" gives Boost with ccm
// set. Other text, such as "buck_dcm", gives Unknown, and the stage's currents are then 0.
StageType ClassifyStage(const std::string& type) {
  static constexpr struct {
    std::string_view name;
    StageKind kind;
  } names[] = {{"buck", StageKind::Buck},
               {"boost", StageKind::Boost},
               {"dualx", StageKind::Dualx},
               {"bipolar", StageKind::Bipolar}};
  for (const auto& n : names) {
    if (EqualsLower(type, n.name)) return {n.kind, false};
    // The length is compared first, so both substr calls stay inside the text.
    if (type.size() == n.name.size() + 4 && EqualsLower(std::string_view(type).substr(0, n.name.size()), n.name) &&
        EqualsLower(std::string_view(type).substr(n.name.size()), "_ccm"))
      return {n.kind, true};
  }
  return {};
}

// The stage as the fraction sees it at one instant.
struct StagePoint {
  StageKind kind = StageKind::Unknown;
  bool ccmType = false;
  bool dcm = false;
  bool negate = false;
  double d = 0, f = 0, ton = 0, toff = 0, tau = 0;
  double Uin = 0, Uout = 0, L = 0, Iin = 0, Iout = 0;
};

// False when the preset lacks the stage or its type is unknown.
bool MakeStagePoint(const TCircuitData& c, const TLossFraction& lf, double t, FormulaParser& parser,
                    StagePoint& p) {
  if (lf.UseDCDCNumber >= c.DCDCs.size()) return false;
  const TDCDC& S = c.DCDCs[lf.UseDCDCNumber];
  const StageType type = ClassifyStage(S.DCDCType);
  if (type.kind == StageKind::Unknown) return false;
  // The fraction's own equation is a factor on the stage's duty cycle, evaluated anew for this
  // instant; without it the factor is 1.
  const double m =
      lf.DeviceCurrentUseOwnDCEquation ? EvalFormulaAt(lf.DeviceCurrentOwnDCEquation, parser, t) : 1.0;
  p.kind = type.kind;
  p.ccmType = type.ccm;
  p.dcm = S.DiscontinuousCurrentModeEnabled;
  p.negate = lf.UseNegativeCurrent;
  p.d = S.Ddc * m;
  p.f = lf.SwitchingFrequencyValue;
  p.Uin = S.Uin_v;
  p.Uout = S.Uout_v;
  p.L = S.Ldc_v;
  p.Iin = S.Iin;
  p.Iout = S.Iout;
  p.tau = t;  // replaced by RequireTiming
  return true;
}

// Switching period and inductance are needed from here on.
void RequireTiming(StagePoint& p, double t) {
  // Written as a negated comparison so that a NaN frequency is caught along with zero and negative
  // ones. Both checks must precede the divisions below and those by L in the callers.
  if (!(p.f > 0) || !std::isfinite(p.f))
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Schaltfrequenz des Verlustanteils ist 0: DC/DC-Ströme nicht berechenbar"));
  if (p.L == 0 || !std::isfinite(p.L))
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Induktivität der DC/DC-Stufe ist 0: DC/DC-Ströme nicht berechenbar"));
  p.ton = p.d / p.f;
  p.toff = (1 - p.d) / p.f;
  // Time since the start of the running switching period. At 20 kHz and t = 130 µs, t * f is 2.6,
  // two whole periods (100 µs) are taken off and tau is 30 µs; with d = 0.4 that lies behind ton =
  // 20 µs. Rounding down instead of towards zero also keeps tau from going negative for a negative
  // t.
  p.tau = t - std::floor(t * p.f) / p.f;
}

// Zero is left as it is, so no negative zero arises.
double Signed(const StagePoint& p, double v) { return p.negate && v != 0 ? -v : v; }

// 0 outside [0, 1].
double Unit(double y) { return (y > 1 || y < 0) ? 0.0 : y; }

// Current through the switch at t. When the voltages leave the stage nothing to convert, the
// answer comes before RequireTiming, so such a stage needs neither a switching frequency nor an
// inductance. Otherwise p gets its timing here, and the current is a ramp during ton and 0 after
// it.
double SwitchCurrent(StagePoint& p, double t) {
  const double Uin = p.Uin, Uout = p.Uout;
  switch (p.kind) {
    case StageKind::Buck:
      if (Uin <= Uout) return p.Iout;
      break;
    case StageKind::Boost:
    case StageKind::Dualx:
    case StageKind::Bipolar:
      if (Uin >= Uout) return 0.0;
      break;
    case StageKind::Unknown:
      return 0.0;
  }
  RequireTiming(p, t);
  const double L = p.L, ton = p.ton, toff = p.toff, tau = p.tau, f = p.f, d = p.d;
  // Above d = 0.5 the on-time has three pieces: rising for t2, falling, and rising again for t2.
  // With d = 0.7 and a period of 50 µs, ton is 35 µs and t2 is 10 µs, so the pieces end at 10, 25
  // and 35 µs. Without dcm each piece starts where the one before ended, at Iin plus or minus dI /
  // 2.
  if (p.kind == StageKind::Bipolar && d > 0.5) {
    const double t2 = (d - 0.5) / f;
    const double dI = (d - 0.5) * Uin / (f * L);
    double v = 0;
    if (tau >= ton) {
      v = 0;
    } else if (tau <= t2) {
      const double y = Unit(tau / t2);
      v = p.dcm ? Uin / L * t2 * y : p.Iin - dI / 2 + dI * y;
    } else if (tau <= ton - t2) {
      const double y = Unit((tau - t2) / ((ton - t2) - t2));
      v = p.dcm ? Uin / L * t2 + (Uin - Uout / 2) / L * (ton - 2 * t2) * y : p.Iin + dI / 2 - dI * y;
    } else {
      const double y = Unit((tau - (ton - t2)) / t2);
      v = p.dcm ? Uin / L * t2 * y : p.Iin - dI / 2 + dI * y;
    }
    return Signed(p, v);
  }
  // The test for ton has to come before the division: a duty cycle of 0 gives a switch that never
  // conducts.
  if (ton <= 0 || tau > ton) return Signed(p, 0.0);
  const double x = tau / ton;
  double v = 0;
  switch (p.kind) {
    case StageKind::Buck: {
      // Without dcm the ramp is centred on the mean current, with dcm it starts at 0. For Uin =
      // 600, Uout = 400, L = 1 mH and ton = 20 µs, dI is 4 A: at Iout = 10 A the current runs from
      // 8 to 12 A, with dcm from 0 to 4 A.
      const double dI = (Uin - Uout) * ton / L;
      v = p.dcm ? (Uin - Uout) / L * ton * x : p.Iout - dI / 2 + dI * x;
      break;
    }
    case StageKind::Boost: {
      // The ripple is taken from the off-time here, and DiodeCurrent uses the same expression. The
      // switch ramp therefore ends at the value where the diode ramp begins; change both together.
      const double dI = (Uout - Uin) * toff / L;
      v = p.dcm ? Uin / L * ton * x : p.Iin - dI / 2 + dI * x;
      break;
    }
    case StageKind::Dualx: {
      // The mean of this ramp is half the input current, as in the Dualx case of DiodeCurrent.
      const double dI = (Uout - Uin) * toff / L;
      v = p.dcm ? (Uin - Uout / 2) / L * ton * x : p.Iin / 2 - dI / 2 + dI * x;
      break;
    }
    case StageKind::Bipolar: {
      const double dI = (Uin - Uout / 2) * d / (f * L);
      v = p.dcm ? (Uin - Uout / 2) / L * ton * x : p.Iin - dI / 2 + dI * x;
      break;
    }
    case StageKind::Unknown:
      break;
  }
  return Signed(p, v);
}

// Counterpart of SwitchCurrent for the rest of the period: 0 up to and including ton, then the
// falling part of the current. When there is nothing to convert, the diode of a boost or bipolar
// stage carries the whole input current, while that of a buck stage carries none.
double DiodeCurrent(StagePoint& p, double t) {
  const double Uin = p.Uin, Uout = p.Uout;
  switch (p.kind) {
    case StageKind::Buck:
      if (Uin <= Uout) return 0.0;
      break;
    case StageKind::Boost:
    case StageKind::Bipolar:
      if (Uin >= Uout) return p.Iin;
      break;
    case StageKind::Dualx:
      // toff > 0 exactly when d < 1; decided without the frequency.
      if (Uin >= Uout || !(1 - p.d > 0)) return (1 - p.d > 0) ? p.Iin / 2 : 0.0;
      break;
    case StageKind::Unknown:
      return 0.0;
  }
  RequireTiming(p, t);
  const double L = p.L, ton = p.ton, toff = p.toff, tau = p.tau, f = p.f, d = p.d;
  if (tau <= ton) return Signed(p, 0.0);
  // Up to d = 0.5 the time after ton has three pieces: falling until half the period, rising for
  // another ton, and falling to the end. With d = 0.3 and a period of 50 µs, ton is 15 µs and the
  // pieces end at 25, 40 and 50 µs.
  if (p.kind == StageKind::Bipolar && d <= 0.5) {
    const double h = 0.5 / f, e = (d + 0.5) / f;
    const double a = (Uin - Uout / 2) / L * ton;
    const double b = (Uin - Uout) / L * (0.5 - d) / f;
    const double dI = (Uin - Uout / 2) * d / (f * L);
    auto upto1 = [](double y) { return y > 1 ? 0.0 : y; };
    double v = 0;
    if (tau <= h) {
      const double y = upto1((tau - ton) / (h - ton));
      v = p.dcm ? a + b * y : p.Iin + dI / 2 - dI * y;
    } else if (tau <= e) {
      const double y = upto1((tau - h) / (e - h));
      v = p.dcm ? (Uin - Uout / 2) / L * ton * y : p.Iin - dI / 2 + dI * y;
    } else {
      const double y = upto1((tau - e) / (1 / f - e));
      v = p.dcm ? a + b * y : p.Iin + dI / 2 - dI * y;
    }
    return Signed(p, v);
  }
  // A duty cycle of 1 or more leaves no off-time, and the division below needs one.
  if (toff <= 0) return Signed(p, 0.0);
  double x = (tau - ton) / toff;
  if (x < 0) x = 0;
  double v = 0;
  switch (p.kind) {
    case StageKind::Buck: {
      const double dI = (Uin - Uout) * ton / L;
      // With dcm the ramp starts at the peak the switch reached at the end of ton and falls from
      // there; otherwise it runs from dI / 2 above the mean to dI / 2 below it.
      v = p.dcm ? (Uin - Uout) / L * ton - Uout / L * toff * x : p.Iout + dI / 2 - dI * x;
      break;
    }
    case StageKind::Boost: {
      const double dI = (Uout - Uin) * toff / L;
      v = p.dcm ? Uin / L * ton + (Uin - Uout) / L * toff * x : p.Iin + dI / 2 - dI * x;
      break;
    }
    case StageKind::Dualx: {
      const double dI = (Uout - Uin) * toff / L;
      v = p.dcm ? (Uin - Uout / 2) / L * ton + (Uin - Uout) / L * toff * x : p.Iin / 2 + dI / 2 - dI * x;
      break;
    }
    case StageKind::Bipolar: {
      const double t2 = (d - 0.5) / f;
      const double dI = (d - 0.5) * Uin / (f * L);
      v = p.dcm ? Uin / L * t2 + (Uin - Uout / 2) / L * toff * x : p.Iin + dI / 2 - dI * x;
      break;
    }
    case StageKind::Unknown:
      break;
  }
  return Signed(p, v);
}

// ---------------------------------------------------------------- space vector

// Alpha and beta of the converter voltage with peak `peak`; the phases a third
// of a period before and after are taken as angle offsets.
void AlphaBeta(double peak, double wt, double& alpha, double& beta) {
  // The three phases add up to 0, so alpha equals peak * sin(wt) and beta equals -peak * cos(wt).
  // The vector thus has the constant length peak and lies 90 degrees behind wt: at wt = 0 it is
  // (0, -peak).
  const double u0 = peak * std::sin(wt);
  const double um = peak * std::sin(wt - 2 * kPi / 3);
  const double up = peak * std::sin(wt + 2 * kPi / 3);
  alpha = (2 * u0 - um - up) / 3;
  beta = (um - up) / kSqrt3;
}

double ConverterPeak(const TCircuitData& c, const TCalcSettings& s) { return kSqrt2 * CalcUacFeedin(c, s); }

// Numbers the 60 degree sectors from 1 to 6 by the signs of three expressions, packed into A + 2B
// + 4C. For alpha = 0.87 and beta = 0.5, a vector at 30 degrees, A and B are 1 and C is 0, so the
// sum 3 gives sector 1. A zero vector sets no bit and gives 0.
int SectorOf(double alpha, double beta) {
  const int A = beta > 0 ? 1 : 0;
  const int B = kSqrt3 * alpha - beta > 0 ? 1 : 0;
  const int C = -kSqrt3 * alpha - beta > 0 ? 1 : 0;
  switch (A + 2 * B + 4 * C) {
    case 1: return 2;
    case 2: return 6;
    case 3: return 1;
    case 4: return 4;
    case 5: return 3;
    case 6: return 5;
    default: return 0;
  }
}

// Returns an angle in 0 to 2 pi. The arctangent covers only half a turn, so the result is doubled,
// and callers pass a vector taken at t / 2 to make up for it. At a quarter grid period that vector
// is at wt = 45 degrees, the arctangent is -45, and (-45 + 90) * 2 gives 90 degrees. An alpha of 0
// would divide by zero and counts as the start of the period.
double AngleOf(double alpha, double beta) {
  if (alpha == 0) return 0.0;
  double a = 2 * (std::atan(beta / alpha) + kPi / 2);
  if (a > 2 * kPi) a -= 2 * kPi;
  else if (a < 0) a += 2 * kPi;
  return a;
}

}  // namespace

const std::array<double, 320> D_60deg_Table = MakeFlattopTable();

// The result has the sign of x: FloatMod(7, 3) is 1 and FloatMod(-1, 3) is -1. SpaceVectorDutyAt
// passes only angles that are not negative and so gets 0 up to pi / 3.
double FloatMod(double x, double y) { return x - y * std::trunc(x / y); }

// ---------------------------------------------------------------- AC side

double GridVoltageAt(const TCircuitData& Circuit, const TDevice&, const TLossFraction&, double t,
                     const TCalcSettings& Settings) {
  return Circuit.DCAC.Uac_peak * std::sin(Omega(Settings) * t);
}

double ACCurrentAt(const TCircuitData& Circuit, const TDevice&, const TLossFraction&, double t,
                   const TCalcSettings& Settings) {
  // t_cosphi is a time, not an angle; a positive value makes the current lag the voltage.
  return Circuit.DCAC.Iac_peak * std::sin(Omega(Settings) * (t - Circuit.DCAC.t_cosphi));
}

double ACPowerAt(const TCircuitData& Circuit, const TDevice& Device, const TLossFraction& LossFraction,
                 double t, const TCalcSettings& Settings) {
  return GridVoltageAt(Circuit, Device, LossFraction, t, Settings) *
         ACCurrentAt(Circuit, Device, LossFraction, t, Settings);
}

double ConverterVoltageAt(const TCircuitData& Circuit, const TDevice&, const TLossFraction&, double t,
                          const TCalcSettings& Settings) {
  return ConverterPeak(Circuit, Settings) * std::sin(Omega(Settings) * t);
}

double ConverterVoltageAlphaAt(const TCircuitData& Circuit, const TDevice&, const TLossFraction&,
                               double t, const TCalcSettings& Settings) {
  double a, b;
  AlphaBeta(ConverterPeak(Circuit, Settings), Omega(Settings) * t, a, b);
  return a;
}

double ConverterVoltageBetaAt(const TCircuitData& Circuit, const TDevice&, const TLossFraction&,
                              double t, const TCalcSettings& Settings) {
  double a, b;
  AlphaBeta(ConverterPeak(Circuit, Settings), Omega(Settings) * t, a, b);
  return b;
}

namespace {
// Half the distance between the envelopes. Multiplied out, it swings between (1 - Mac) and 1 times
// Iac_peak * rac / 100: with Mac = 0.8, 50 A and rac = 20 it stays between 2 and 10 A.
double RippleHalfWidth(const TCircuitData& c, double t, const TCalcSettings& s) {
  const auto& ac = c.DCAC;
  if (ac.Mac == 0)
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Modulationsindex ist 0: Hüllkurve des AC-Stroms nicht berechenbar"));
  const int levels = static_cast<int>(c.General.NrOfVoltageLevels);
  // The phase makes the width start at its maximum for an even number of levels and at its minimum
  // for an odd one. It runs through 2 * (levels - 1) cycles per grid period, for three levels 4.
  const double theta = levels % 2 == 0 ? kPi / 2 : 3 * kPi / 2;
  const double r = std::sin(2.0 * (levels - 1) * Omega(s) * t + theta);
  return (0.5 * r + 0.5 + (1 - ac.Mac) / ac.Mac) * ac.Mac * ac.Iac_peak * ac.rac / 100;
}
}  // namespace

double ACCurrentUpperEnvelopeAt(const TCircuitData& Circuit, const TDevice& Device,
                                const TLossFraction& LossFraction, double t,
                                const TCalcSettings& Settings) {
  return ACCurrentAt(Circuit, Device, LossFraction, t, Settings) + RippleHalfWidth(Circuit, t, Settings);
}

double ACCurrentLowerEnvelopeAt(const TCircuitData& Circuit, const TDevice& Device,
                                const TLossFraction& LossFraction, double t,
                                const TCalcSettings& Settings) {
  return ACCurrentAt(Circuit, Device, LossFraction, t, Settings) - RippleHalfWidth(Circuit, t, Settings);
}

// ---------------------------------------------------------------- DC/DC stage

double DCDCSwitchCurrentAt(const TCircuitData& Circuit, const TDevice&, const TLossFraction& LossFraction,
                           double t, FormulaParser& Parser, const TCalcSettings&) {
  StagePoint p;
  if (!MakeStagePoint(Circuit, LossFraction, t, Parser, p)) return 0.0;
  return SwitchCurrent(p, t);
}

double DCDCDiodeCurrentAt(const TCircuitData& Circuit, const TDevice&, const TLossFraction& LossFraction,
                          double t, FormulaParser& Parser, const TCalcSettings&) {
  StagePoint p;
  if (!MakeStagePoint(Circuit, LossFraction, t, Parser, p)) return 0.0;
  return DiodeCurrent(p, t);
}

double DCDCInductorCurrentAt(const TCircuitData& Circuit, const TDevice&, const TLossFraction& LossFraction,
                             double t, FormulaParser& Parser, const TCalcSettings&) {
  StagePoint p;
  if (!MakeStagePoint(Circuit, LossFraction, t, Parser, p)) return 0.0;
  // SwitchCurrent and DiodeCurrent write the timing into the point they are given, so each works
  // on its own.
  StagePoint q = p;
  const double sum = SwitchCurrent(p, t) + DiodeCurrent(q, t);
  // Only a type with _ccm may return a negative sum; for the others the current stops at 0.
  if (p.ccmType) return sum;
  return sum < 0 ? 0.0 : sum;
}

// ---------------------------------------------------------------- modulation

double SineModulationAt(double t, const TCalcSettings& Settings) { return std::sin(Omega(Settings) * t); }

double ThirdHarmonicModulationAt(double t, const TCalcSettings& Settings) {
  const double wt = Omega(Settings) * t;
  // The added harmonic lowers the crest: at a quarter period the value is 1 - 0.192 = 0.808
  // instead of 1. OfSine computes the same curve from the sine alone, so a change here belongs
  // there too.
  return std::sin(wt) + std::sin(3 * wt) / (3 * kSqrt3);
}

int SpaceVectorSectorAt(const TCircuitData& Circuit, double t, const TCalcSettings& Settings) {
  double a, b;
  AlphaBeta(ConverterPeak(Circuit, Settings), Omega(Settings) * t, a, b);
  return SectorOf(a, b);
}

double SpaceVectorMagnitudeAt(const TCircuitData& Circuit, double t, const TCalcSettings& Settings) {
  double a, b;
  AlphaBeta(ConverterPeak(Circuit, Settings), Omega(Settings) * t, a, b);
  return std::sqrt(a * a + b * b);
}

double SpaceVectorAngleAt(const TCircuitData& Circuit, double t, const TCalcSettings& Settings) {
  double a, b;
  // Half the time goes in because AngleOf doubles the angle; the result runs once from 0 to 2 pi
  // per grid period.
  AlphaBeta(ConverterPeak(Circuit, Settings), Omega(Settings) * (t / 2), a, b);
  return AngleOf(a, b);
}

// Share of on-time of one phase, mapped to -1..1. The times T1 and T2 of the two active vectors
// and the rest T0 add up to 1; the sector decides which of them the phase is on for, and Type
// which part of T0 is added. With magnitude / Um = 0.5, theta = 60 degrees and Type 4, T1 and T2
// are 0.433, T0 is 0.134 and the sector is 3, so on is 0.067 + 0.866 = 0.933 and the result 0.866.
double SpaceVectorDutyAt(const TCircuitData& Circuit, uint8_t Type, double t, const TCalcSettings& Settings) {
  const double peak = ConverterPeak(Circuit, Settings);
  const double w = Omega(Settings);
  double a, b;
  AlphaBeta(peak, w * (t / 2), a, b);
  const double theta = AngleOf(a, b);
  // Position inside the 60 degree sector, from 0 up to pi / 3. The quarter turn added here and the
  // half period added for the sector below lead to the same vector, 90 degrees ahead of theta, so
  // the two offsets must be changed together.
  const double thetaS = FloatMod(theta + kPi / 2, kPi / 3);
  AlphaBeta(peak, w * t, a, b);
  const double magnitude = std::sqrt(a * a + b * b);
  const double Um = GetMaxDCVoltage(Circuit);
  if (Um == 0)
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Maximale DC-Spannung ist 0: Raumzeigermodulation nicht berechenbar"));
  AlphaBeta(peak, w * (t + Settings.GridPeriod / 2), a, b);
  const int sector = SectorOf(a, b);
  const double T1 = kSqrt3 * (magnitude / Um) * std::sin(kPi / 3 - thetaS);
  const double T2 = kSqrt3 * (magnitude / Um) * std::sin(thetaS);
  // The active times swap places from one sector to the next, so R1 and R2 let the sector switch
  // below use one formula for both kinds.
  const bool odd = sector % 2 == 1;
  const double R1 = odd ? T1 : T2;
  const double R2 = odd ? T2 : T1;
  const double T0 = 1 - (R1 + R2);
  double share = 0;
  const bool midRange = (theta >= kPi / 3 && theta < 2 * kPi / 3) || (theta >= kPi && theta < 4 * kPi / 3) ||
                        (theta >= 5 * kPi / 3 && theta < 2 * kPi);
  // A share of 0 or 1 keeps the phase from switching in some sectors: share 1 in sector 3 gives T0
  // + R1 + R2 = 1, and share 0 in sector 1 gives 0, whatever the magnitude.
  switch (Type) {
    case 4: share = 0.5; break;
    case 5: share = 0; break;
    case 6: share = 1; break;
    case 7: share = odd ? 0 : 1; break;
    case 8: share = odd ? 1 : 0; break;
    case 9: share = midRange ? 1 : 0; break;
    case 10: share = midRange ? 0 : 1; break;
    default: share = 0; break;
  }
  const double z = share * T0;
  double on = 0;
  switch (sector) {
    case 1: case 6: on = z; break;
    case 2: case 5: on = z + R1; break;
    case 3: case 4: on = z + R1 + R2; break;
    default: on = 0; break;
  }
  return 2 * on - 1;
}

// ---------------------------------------------------------------- flat-top

namespace {
// Goes from Mac at y = 0 to 1 at y = 1 or -1; the even power makes the sign of y irrelevant. It
// stays close to Mac for most of the way: with Mac = 0.9 it is still about 0.9003 at y = 0.9.
double FlattopPiece(double mac, double y) {
  const double q = 1 - std::pow(y, 50);
  // q reaches 0 at the joints T/3 and 5T/6 (and rounding may push it below):
  // the envelope is 1 there, as on the flat pieces beside them.
  if (!(q > 0)) return 1.0;
  return 1 - std::sqrt(q) * (1 - mac);
}
}  // namespace

double FlattopEnvelopePart1(const TCircuitData& Circuit, double x, const TCalcSettings& Settings) {
  return FlattopPiece(Circuit.DCAC.Mac, x / (2 * Settings.GridPeriod) * 12);
}

double FlattopEnvelopePart2(const TCircuitData& Circuit, double x, const TCalcSettings& Settings) {
  // For x from 0 to T / 6, y runs from -1 to 0, so this piece falls from 1 to Mac, the mirror
  // image of part 1.
  return FlattopPiece(Circuit.DCAC.Mac, x / (2 * Settings.GridPeriod) * 12 - 1);
}

// Splits the period into six equal pieces: rise, flat at 1, fall, and the same again in the second
// half. An x outside 0 to T gives 0, so callers have to wrap the time first, as FlattopDutyAt
// does.
double FlattopEnvelopeAt(const TCircuitData& Circuit, double x, const TCalcSettings& Settings) {
  const double T = Settings.GridPeriod;
  const double T56 = (2 * T + T / 2) / 3;
  double v = 0;
  if (x >= 0 && x < T / 6) v = FlattopEnvelopePart1(Circuit, x, Settings);
  else if (x >= T / 6 && x < T / 3) v = 1;
  else if (x >= T / 3 && x < T / 2) v = FlattopEnvelopePart2(Circuit, x - T / 3, Settings);
  else if (x >= T / 2 && x < 2 * T / 3) v = FlattopEnvelopePart1(Circuit, x - T / 2, Settings);
  else if (x >= 2 * T / 3 && x < T56) v = 1;
  else if (x >= T56 && x < T) v = FlattopEnvelopePart2(Circuit, x - T56, Settings);
  return v < 0 ? 0.0 : v;
}

double FlattopDutyAt(const TCircuitData& Circuit, double t, const TCalcSettings& Settings) {
  const double T = Settings.GridPeriod;
  if (!(T > 0) || !std::isfinite(T))
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Netzperiode ist 0: Flattop-Modulation nicht berechenbar"));
  // Wraps t into one period: for T = 20 ms, 45 ms becomes 5 ms and -5 ms becomes 15 ms. A negative
  // whole multiple of T would give x = T, where the envelope is 0, and is therefore set to 0.
  double x = t;
  if (t >= T) {
    x = t - std::trunc(t / T) * T;
  } else if (t < 0) {
    const double a = std::fabs(t);
    x = T - (a - std::trunc(a / T) * T);
    if (x == T) x = 0;
  }
  // Linear interpolation between table entries, the last one leading back to the first. For x =
  // 0.1 ms of 20 ms, p is 1.6, so g lies 0.6 of the way from entry 1 to entry 2, about 0.047.
  const double p = x / T * 320;
  int i = static_cast<int>(std::trunc(p));
  if (i < 0) i = 0;
  if (i > 319) i = 319;
  const int j = i == 319 ? 0 : i + 1;
  const double g = D_60deg_Table[i] + (D_60deg_Table[j] - D_60deg_Table[i]) * (p - i);
  return FlattopEnvelopeAt(Circuit, x, Settings) * g;
}

// ---------------------------------------------------------------- duty cycle

DutyCyclePlan::DutyCyclePlan(const TCircuitData& Circuit, const TLossFraction& LossFraction,
                             const TCalcSettings& Settings)
    : circuit_(&Circuit), settings_(&Settings) {
  // The plan keeps pointers to the circuit and the settings, which must outlive it. The values of
  // the loss fraction are copied, so later changes to them need a new plan.
  const TLossFraction& lf = LossFraction;
  const auto& V = Circuit.General.LevelVoltagesValues;
  type_ = lf.TypeOfModulation;
  // Gating and modulation work between two level voltages; without them only
  // "always on" (type 0) has a duty cycle, 1.
  valid_ = V.size() >= 2;
  if (!valid_) return;
  // Picks the pair of neighbouring level voltages and limits the number to existing pairs. With
  // levels -400, 0 and 400, numbers 0 and 1 give -400 to 0, and 2 or more gives 0 to 400.
  size_t a = lf.UseLevelNumber;
  const size_t last = V.size() - 1;
  if (a > last) a = last;
  else if (a == 0) a = 1;
  low_ = V[a - 1];
  high_ = V[a];
  // Levels that coincide or descend get 0 instead of a division by zero or a negative slope.
  perSpan_ = high_ - low_ > 0 ? 1 / (high_ - low_) : 0.0;
  umax_ = GetMaxDCVoltage(Circuit);
  gating_ = lf.TypeOfGating;
  steps_ = Circuit.General.NrOfPhases == 1 ? static_cast<double>(V.size() - 1) : 1.0;
  mac_ = Circuit.DCAC.Mac;
  const bool evenLevels = Circuit.General.NrOfVoltageLevels % 2 == 0;
  evenFirstLevel_ = evenLevels && lf.UseLevelNumber == 1;
  scale_ = lf.DutyCycleScale;
  offset_ = lf.DutyCycleOffset;
  aboveOneToZero_ = lf.AboveOneToZero;
  inverted_ = lf.Inverted;
  shift_ = lf.DuringNegativeHalfwave ? Settings.GridPeriod / 2 : 0.0;
}

// sinWtp must be the sine at the same shifted time tp, as At passes it: gating and the sine
// references use the one, the space vector and flat-top types the other.
double DutyCyclePlan::OfSine(double tp, double sinWtp) const {
  if (!valid_) return type_ == 0 ? 1.0 : 0.0;
  const double sine = Clamp(sinWtp, -1, 1);
  const double u = sine * umax_;
  bool open = true;
  switch (gating_) {
    case 1: open = low_ < u && u <= high_; break;
    case 2: open = 0 <= u && u <= high_; break;
    case 3: open = u > high_; break;
    default: open = true; break;
  }
  // A closed gate returns before scale, offset and inversion, so none of them can turn the device
  // on outside its window.
  if (!open) return 0.0;

  const uint8_t type = type_;
  double M = 0;
  if (type <= 1) {
    M = 1;
  } else if (type == 2) {
    M = sine;
  } else if (type == 3) {
    M = sine + (3 * sine - 4 * sine * sine * sine) / (3 * kSqrt3);  // sin 3x from sin x
  } else if (type <= 10) {
    M = SpaceVectorDutyAt(*circuit_, type, tp, *settings_) / steps_;
  } else if (type == 11) {
    M = FlattopDutyAt(*circuit_, tp, *settings_);
  } else {
    M = 0;
  }
  M = Clamp(M, -1, 1);
  // Type 0 is fully on whenever its gate is open. Type 1 also starts from 1 but goes on through
  // scale, offset, limits and inversion.
  if (type == 0) return 1.0;

  // Types 4 to 11 are not scaled by Mac here; the flat-top envelope, for one, already contains it.
  const double U = (type >= 4 && type <= 11) ? umax_ * M : umax_ * M * mac_;
  double D = 0;
  // M = 1 asks for the full DC voltage (DC, space vector, flat-top); the sine
  // references reach 1 at their crest, where Mac still scales them.
  if (M == 1 && type != 2 && type != 3) {
    D = 1;
  } else {
    // Position of the wanted voltage between the two levels. With levels 0 and 400, umax_ = 400,
    // Mac = 0.9 and a sine of 0.5, U is 180 and D is 0.45. Values outside 0 to 1 are limited only
    // after scale and offset.
    D = (U - low_) * perSpan_;
  }
  // Maps -1..1 to 0..1, so a voltage at the lower level, D = 0, gives 0.5.
  if (evenFirstLevel_) D = 0.5 * D + 0.5;
  D = D * scale_ + offset_;
  D = aboveOneToZero_ ? LimitValueAboveToMin(D, 0, 1) : Clamp(D, 0, 1);
  if (inverted_) {
    if (evenFirstLevel_) D = 1 - D;
    else D = D > 0 ? 1 - D : 0.0;
  }
  return D;
}

double DutyCyclePlan::At(double t) const {
  const double tp = t - shift_;
  return OfSine(tp, std::sin(Omega(*settings_) * tp));
}

double CalcDutyCycleAt(const TCircuitData& Circuit, const TDevice&, const TLossFraction& LossFraction,
                       double t, const TCalcSettings& Settings) {
  // Builds a plan for a single instant; for many instants of one loss fraction, keep a plan and
  // call At.
  return DutyCyclePlan(Circuit, LossFraction, Settings).At(t);
}
