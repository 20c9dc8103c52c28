/*
 * Fills the computed fields of a circuit preset in place by repeating one derivation pass until
 * its numbers stand still. A pass works out the AC side first, then loads the parser with it,
 * evaluates the stage and inductor formulas, applies the duty rules and ends with the level
 * voltages. The AC side needs the inductance and level voltages that come later in the same pass,
 * so it works with those of the pass before, and this is why one pass is not enough. Snapshots of
 * the derived values decide when to stop. Messages are collected per pass and go out once, after
 * the last pass or just before an error travels on to the caller.
 */
#include "engine/circuitvalues.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/complexmath.h"
#include "engine/formulavars.h"
#include "engine/helpers.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/formula/parser.h"
#include "platform/numeric.h"
#include "platform/translation.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSqrt2 = std::numbers::sqrt2;
constexpr double kSqrt3 = std::numbers::sqrt3;
// The warning text in CalcCircuitValues spells this number out, so the two have to be changed
// together.
constexpr int kMaxPasses = 10;
// Relative to the larger of the two compared values: at 800 V a difference of up to 8e-10 V counts
// as unchanged.
constexpr double kSettleTolerance = 1e-12;

// ---------------------------------------------------------------- checked arithmetic

[[noreturn]] void Fault(CalcError::Kind kind, const char* german) { throw CalcError(kind, zt(german)); }

// Returns its argument so that it can wrap an expression. NaN is told from infinity only after the
// first test has failed, which leaves one test for ordinary values.
double Finite(double x) {
  if (!std::isfinite(x)) [[unlikely]] {
    if (std::isnan(x)) Fault(CalcError::Kind::InvalidOperation, "Ungültige Rechenoperation");
    Fault(CalcError::Kind::Overflow, "Überlauf");
  }
  return x;
}

// The divisor is tested before dividing, so x/0 and 0/0 both count as division by zero; left to
// Finite they would come out as overflow and invalid operation.
double Quot(double a, double b) {
  if (b == 0) Fault(CalcError::Kind::DivisionByZero, "Division durch Null");
  return Finite(a / b);
}

// The negated range test also catches NaN, which fails both comparisons.
double ArcCos(double x) {
  if (!(x >= -1 && x <= 1)) Fault(CalcError::Kind::InvalidOperation, "Ungültige Rechenoperation");
  return std::acos(x);
}

// Limited below at 0, no upper bound.
double NotBelowZero(double v) { return LimitValue(v, 0, -1); }

// φ = arccos(cosphi) and X = ω·Lac·Iac_rms of the AC side.
struct AcPhasor {
  // X is a voltage, the drop across the inductor. Since arccos lies in 0..π, sinphi is not
  // negative: cosphi 0.8 gives 0.6. Within a pass Iac_rms is already new here, while Lac_v is
  // still that of the previous pass.
  double sinphi, X;
  AcPhasor(const TCircuitData& c, const TCalcSettings& s) {
    const TDCAC& a = c.DCAC;
    sinphi = std::sin(ArcCos(a.cosphi));
    X = Finite(2 * kPi * s.GridFrequency * a.Lac_v * a.Iac_rms);
  }
};

// ---------------------------------------------------------------- stage types

enum class StageKind { Other, Boost, Buck, Dualx, Bipolar };

struct StageType {
  StageKind kind = StageKind::Other;
  bool ccm = false;
};

// Compares without regard to ASCII case, so "Boost_CCM" gives Boost with ccm set. A text that
// names no known stage ends as Other with ccm cleared, even if it carried the suffix.
StageType ParseType(const std::string& text) {
  std::string t;
  t.reserve(text.size());
  for (char c : text) t.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  StageType r;
  constexpr std::string_view suffix = "_ccm";
  if (t.size() > suffix.size() && t.ends_with(suffix)) {
    r.ccm = true;
    t.resize(t.size() - suffix.size());
  }
  if (t == "boost") r.kind = StageKind::Boost;
  else if (t == "buck") r.kind = StageKind::Buck;
  else if (t == "dualx") r.kind = StageKind::Dualx;
  else if (t == "bipolar") r.kind = StageKind::Bipolar;
  else r.ccm = false;
  return r;
}

// ---------------------------------------------------------------- duty cycles

// What a duty rule found beyond its result.
struct DutyNote {
  bool zeroInductance = false;  // L·f = 0 with current flowing: continuous duty taken
};

// Copies of the stage's inputs, so a duty rule can write the mode flag to the stage while it
// calculates with fixed numbers.
struct StageValues {
  double Uin, Uout, P, f, L;
  explicit StageValues(const TDCDC& s) : Uin(s.Uin_v), Uout(s.Uout_v), P(s.Pdc_v), f(s.fsw_dc_v), L(s.Ldc_v) {}
};

// Common head of the discontinuous rules: true when the rule is decided
// already (zero current or zero L·f) with `duty` set.
bool DecidedWithoutInductor(TDCDC& s, double Io, double zeroCurrentDuty, double dccm, double& duty,
                            DutyNote* note) {
  // Tested before the inductor: without current there is no ripple to compare, and L·f does not
  // matter.
  if (Io <= 0) {
    s.DiscontinuousCurrentModeEnabled = false;
    duty = zeroCurrentDuty;
    return true;
  }
  const StageValues v(s);
  // The boundary current of every rule divides by L·f, so this case has to be settled before it is
  // calculated. The note is optional, as the public duty functions pass none.
  if (v.L * v.f == 0) {
    s.DiscontinuousCurrentModeEnabled = false;
    if (note) note->zeroInductance = true;
    duty = dccm;
    return true;
  }
  return false;
}

double BuckDuty(TDCDC& s, DutyNote* note) {
  const StageValues v(s);
  // Returns before the ratio is formed and leaves the stage's mode flag as it was.
  if (v.Uin == 0) return 1;
  const double dccm = Quot(v.Uout, v.Uin);
  const double Io = Quot(v.P, v.Uout);
  double duty;
  if (!DecidedWithoutInductor(s, Io, 0, dccm, duty, note)) {
    // Ib is half the ripple current, the output current at which the inductor current just touches
    // zero. With Uin 800 V, Uout 400 V and L·f = 10 the continuous duty is 0.5 and Ib =
    // 0.5·400/10·0.5 = 10 A.
    const double Ib = Quot((1 - dccm) * v.Uout, v.L * v.f) * 0.5;
    if (Ib >= Io) {
      s.DiscontinuousCurrentModeEnabled = true;
      // Continues the example: at Io = 5 A the duty is 0.5·sqrt(8·10·5·400/(400·800)) = 0.354, and
      // at Io = 10 A it is 0.5, so it meets the continuous duty at the boundary. Uin = Uout does
      // not get here, because Ib is then 0 and Io is above 0.
      duty = 0.5 * RealSqrt(Quot(8 * v.L * v.f * Io * v.Uout, (v.Uin - v.Uout) * v.Uin));
    } else {
      s.DiscontinuousCurrentModeEnabled = false;
      duty = dccm;
    }
  }
  return LimitValue(duty, 0, 1);
}

double BoostDuty(TDCDC& s, DutyNote* note) {
  const StageValues v(s);
  if (v.Uout == 0) return 0;
  const double dccm = 1 - Quot(v.Uin, v.Uout);
  const double Io = Quot(v.P, v.Uout);
  double duty;
  if (!DecidedWithoutInductor(s, Io, 0, dccm, duty, note)) {
    // The boundary is expressed as output current, hence the second factor (1 - dccm). Uin 400 V,
    // Uout 800 V and L·f = 10 give dccm 0.5 and Ib = 0.25·0.5·800/10·0.5 = 5 A.
    const double Ib = Quot((1 - dccm) * (1 - dccm) * dccm * v.Uout, v.L * v.f) * 0.5;
    if (Ib >= Io) {
      s.DiscontinuousCurrentModeEnabled = true;
      // In that example 2.5 A gives sqrt(16000/128000) = 0.354 and 5 A gives 0.5, the continuous
      // duty. Uin = 0 does not reach this division: dccm is then 1 and Ib is 0.
      duty = RealSqrt(Quot(2 * v.f * v.L * v.Uout * (Quot(v.Uout, v.Uin) - 1), Quot(v.Uout, Io) * v.Uin));
    } else {
      s.DiscontinuousCurrentModeEnabled = false;
      duty = dccm;
    }
  }
  return LimitValue(duty, 0, 1);
}

double BipolarDuty(TDCDC& s, DutyNote* note) {
  const StageValues v(s);
  // Equal voltages need no boost. The mode flag keeps its value on this return.
  if (v.Uout == 0 || v.Uout == v.Uin) return 0;
  const double dccm = 1 - Quot(v.Uin, v.Uout);
  const double Io = Quot(v.P, v.Uout);
  double duty;
  if (!DecidedWithoutInductor(s, Io, 0, dccm, duty, note)) {
    double Ib, ddcm;
    const double Lf = v.L * v.f;
    // Splits at a continuous duty of 0.5. For Uin 300 V, Uout 800 V and L·f = 10, dccm is 0.625
    // and Ib about 0.703 A; at that current the root below is 0.125, and adding 0.5 gives 0.625
    // again, so the duty has no step where the mode changes.
    if (v.Uout / 2 >= v.Uin) {
      Ib = Quot((1 - dccm) * (1 - dccm) * (dccm - 0.5) * v.Uout, Lf) * 0.5;
      ddcm = Ib >= Io ? RealSqrt(Quot(2 * Lf * v.Uout * (v.Uout / 2 - v.Uin),
                                      v.Uin * v.Uin * Quot(v.Uout, Io))) + 0.5
                      : 0;
    } else {
      Ib = Quot(v.Uout * dccm * (0.5 - dccm) * (1 - dccm), Lf) * 0.5;
      ddcm = Ib >= Io ? 2 * RealSqrt(Quot(Lf * v.Uout * (v.Uin - v.Uout),
                                          Quot(v.Uout, Io) * v.Uin * (v.Uout - 2 * v.Uin)))
                      : 0;
    }
    s.DiscontinuousCurrentModeEnabled = Ib >= Io;
    duty = Ib >= Io ? ddcm : dccm;
  }
  return LimitValue(duty, 0, 1);
}

// Root of D³ - 2·D² + K = 0 by Cardano's formula with principal roots.
double DualxCardano(double K) {
  // 8/27, left over from substituting D = t + 2/3, which removes the squared term from the cubic.
  const double c827 = 0.2962962962962963;
  const double c23 = 2.0 / 3.0;
  const double c13 = 1.0 / 3.0;
  // For K between 0 and 32/27 the radicand is negative although all three roots are real, so the
  // way to them leads through complex numbers.
  const TComplex S = zdsqrt(zdcplx(K * K / 4 - 8 * K / 27, 0));
  const TComplex A = zdpow(zdadd(S, zdcplx(c827 - K / 2, 0)), zdcplx(c13, 0));
  const TComplex nineA = zdmul(zdcplx(9, 0), A);
  const TComplex twoOver9A = zddiv(zdcplx(2, 0), nineA);
  const TComplex fourOver9A = zddiv(zdcplx(4, 0), nineA);
  const TComplex halfA = zdmul(A, zdcplx(0.5, 0));
  // This sign of the rotated term picks the root that runs from 0 to 1 while K runs from 0 to 1. K
  // = 0.375 gives D = 0.5: 0.125 - 0.5 + 0.375 = 0. In that range the imaginary part of D is only
  // rounding residue and is dropped.
  const TComplex rot = zdmul(zdcplx(0, kSqrt3 / 2), zdsub(A, fourOver9A));
  const TComplex D = zdsub(zdsub(zdsub(zdcplx(c23, 0), halfA), twoOver9A), rot);
  return D.re;
}

double DualxDuty(TDCDC& s, DutyNote* note) {
  const StageValues v(s);
  if (v.Uout == 0 || v.Uin == v.Uout) return 0;
  // Runs from 1 at Uin = Uout/2 down to 0 at Uin = Uout. Below half the output voltage it exceeds
  // 1 and is limited at the end.
  const double dccm = 2 - Quot(v.Uin, v.Uout / 2);
  const double Io = Quot(v.P, v.Uout);
  double duty;
  // Handled ahead of the shared head because this topology keeps its continuous duty at zero
  // current, where the other rules return 0.
  if (Io <= 0) {
    s.DiscontinuousCurrentModeEnabled = false;
    duty = dccm;
  } else if (!DecidedWithoutInductor(s, Io, 0, dccm, duty, note)) {
    const double Lf = v.L * v.f;
    const double Ib = Quot(dccm * (1 - dccm) * v.Uin, Lf) * 0.5;
    if (Ib >= Io) {
      s.DiscontinuousCurrentModeEnabled = true;
      if (v.Uout / 2 == v.Uin) {
        duty = 1;
      } else {
        const double a = v.Uin - v.Uout / 2;
        // With Uin 600 V, Uout 800 V and L·f = 10, a is 200 and K = 0.05·Io. The boundary current
        // is 7.5 A, so K = 0.375 there and the cubic returns the continuous duty 0.5; 5 A gives K
        // = 0.25 and a duty of about 0.395.
        const double K = Quot(2 * v.Uout * Lf, Quot(v.Uout, Io) * a * (Quot(a, v.Uout - v.Uin) + 1));
        duty = DualxCardano(K);
      }
    } else {
      s.DiscontinuousCurrentModeEnabled = false;
      duty = dccm;
    }
  }
  return LimitValue(duty, 0, 1);
}

// ---------------------------------------------------------------- reports

struct PendingReport {
  // Holds just what differs between messages; the preset's operating point is added in Emit.
  std::string device;
  std::string message;
  uint8_t kind;
};

std::string WholeNumber(double x, const char* unit) { return FormatInt(RoundToInt64(x)) + unit; }

// Voltage, power and cosphi are read from the preset at this moment, so every message shows the
// state the derivation ended in, not the one in which it was raised.
void Emit(const TCircuitData& c, const std::vector<PendingReport>& reports) {
  if (!ReportingEnabled()) return;
  for (const auto& r : reports)
    AddReport(-1.0, r.device, "n/a", c.Description, FormatFixed(c.DCAC.cosphi, 15, 2, UserDecimalSeparator()),
              WholeNumber(c.DCAC.Uin, "V"), WholeNumber(c.DCAC.Pac, "W"), r.message, r.kind);
}

std::string ErrorText(const ZephalonError& e) { return std::string(" (") + e.KindName() + " / " + e.what() + ")"; }

// ---------------------------------------------------------------- one pass

double AcPower(const TDCAC& a) {
  // The current limit is active only when Iinmax is above 0. With Pacmax 100 kW at 500 V the input
  // would carry 200 A; an Iinmax of 150 A gives 75 kW. This return comes before the derating,
  // which then plays no part.
  if (a.Iinmax > 0 && a.Iinmax < Quot(a.Pacmax, a.Uin)) return a.Iinmax * a.Uin;
  if (a.Uin > a.Umppmax && a.Umppmax != 0) {
    double p;
    if (a.Uinmax == a.Umppmax)  // no range to derate over: the derated power at once
      p = a.Pacmax * a.Pderate / 100;
    else
      p = a.Pacmax - a.Pacmax * ((100 - a.Pderate) / 100) * ((a.Uin - a.Umppmax) / (a.Uinmax - a.Umppmax));
    // The straight line falls from Pacmax at Umppmax to Pderate percent at Uinmax: 100 kW, 60 %,
    // 800 V and 1000 V give 80 kW at 900 V. Past Uinmax it goes on falling and could turn
    // negative; if Uinmax lies below Umppmax it would rise above Pacmax. The two limits catch
    // both.
    return std::max(0.0, std::min(Finite(p), a.Pacmax));
  }
  return a.Pacmax;
}

// Returns text for the parser, so its names must match the variables SetCircuitVariables provides.
// The divisor contains the allowed ripple, rac percent of the peak current. Three levels give
// "Uin_max/(2*8*...".
std::string AcInductorFormula(int levels) {
  return "Uin_max/(" + std::to_string(levels - 1) + "*8*fsw_ac*(rac/100)*sqrt(2)*Iac_rms)";
}

// n is the one-based position of the stage and becomes part of the variable names, so stage 2
// reads Uout2, fsw_dc2 and Pdc2. The factor 0.4 sets the ripple to 40 % of a current: input
// current at the lowest input voltage for the three step-up kinds, output current for the buck.
std::string DcInductorFormula(StageKind kind, int n) {
  const std::string k = std::to_string(n);
  switch (kind) {
    case StageKind::Boost: return "Uout" + k + "/(4*fsw_dc" + k + "*0.4*Pdc" + k + "/Uin_min)";
    case StageKind::Dualx: return "Uout" + k + "/(8*fsw_dc" + k + "*0.4*Pdc" + k + "/Uin_min)";
    case StageKind::Bipolar: return "Uout" + k + "/(16*fsw_dc" + k + "*0.4*Pdc" + k + "/Uin_min)";
    case StageKind::Buck:
      return "(Uout" + k + "*(1-(Uout" + k + "/Uin_max)))/(fsw_dc" + k + "*0.4*Pdc" + k + "/Uout" + k + ")";
    default: return {};
  }
}

void SetIfDifferent(std::string& field, std::string text) {
  if (field != text) field = std::move(text);
}

// Must run after the stage currents and Ldc_v are set: a passing stage copies Iin, and the
// discontinuous rules read the inductance. Unknown stage types keep all their values.
void DutyCycle(TDCDC& s, std::vector<PendingReport>& reports) {
  const StageType type = ParseType(s.DCDCType);
  if (type.kind == StageKind::Other) return;
  // The stage does not switch and hands its input through, so the output voltage its formula gave
  // is replaced by the input voltage. The duty is 0 for step-up stages and 1 for the buck.
  auto passThrough = [&](double duty) {
    s.Ddc = duty;
    s.Uout_v = s.Uin_v;
    s.Iout = s.Iin;
    s.DiscontinuousCurrentModeEnabled = false;
  };
  DutyNote note;
  const double Uin = s.Uin_v, Uout = s.Uout_v;
  switch (type.kind) {
    case StageKind::Boost:
      if (Uin >= Uout) return passThrough(0);
      if (type.ccm) {
        s.Ddc = 1 - Quot(Uin, Uout);
        s.DiscontinuousCurrentModeEnabled = false;
      } else {
        s.Ddc = BoostDuty(s, &note);
      }
      // Tighter than the 0..1 of the rule itself: Uin 0 V at Uout 800 V gives a duty of 1, which
      // becomes 0.99 here.
      s.Ddc = LimitValue(s.Ddc, 0, 0.99);
      break;
    case StageKind::Dualx:
      if (Uin >= Uout) return passThrough(0);
      if (type.ccm) {
        // Uin 300 V at Uout 800 V gives 2 - 0.75 = 1.25, which the limit after the branch turns
        // into 1.
        s.Ddc = 2 - Quot(Uin, 0.5 * Uout);
        s.DiscontinuousCurrentModeEnabled = false;
      } else {
        s.Ddc = DualxDuty(s, &note);
      }
      s.Ddc = LimitValue(s.Ddc, 0, 1);
      break;
    case StageKind::Bipolar:
      if (Uin >= Uout) return passThrough(0);
      if (type.ccm) {
        s.Ddc = 1 - Quot(Uin, Uout);
        s.DiscontinuousCurrentModeEnabled = false;
      } else {
        s.Ddc = BipolarDuty(s, &note);
      }
      s.Ddc = LimitValue(s.Ddc, 0, 0.95);
      break;
    case StageKind::Buck:
      if (Uin < Uout) return passThrough(1);
      if (type.ccm) {
        s.Ddc = Quot(Uout, Uin);
        s.DiscontinuousCurrentModeEnabled = false;
      } else {
        s.Ddc = BuckDuty(s, &note);
      }
      s.Ddc = LimitValue(s.Ddc, 0, 1);
      break;
    case StageKind::Other: break;
  }
  if (note.zeroInductance)
    reports.push_back({zt("Tastgradberechnung"),
                       zt("Induktivität oder Schaltfrequenz 0, Tastgrad für nicht lückenden Strom bei") + " " +
                           s.Description,
                       ReportWarning});
}

// Stage currents of a pass. A stage input or output that is still 0 because it
// names another stage's value from before the first pass must not end the
// derivation: while `deferZero` is set, such a current is 0 and `zeroSeen` set;
// the pass that decides (strict) raises the division by zero.
double StageCurrent(double p, double u, bool deferZero, bool& zeroSeen) {
  // Power does not matter here: 0 W at 0 V also sets zeroSeen and also raises in the strict pass.
  if (u == 0 && deferZero) {
    zeroSeen = true;
    return 0;
  }
  return Quot(p, u);
}

// The order of the blocks matters, because each reads what the earlier ones wrote. Values that are
// written further down come from the previous pass or, in the first one, from the preset as it was
// handed in.
void DerivePass(TCircuitData& c, FormulaParser& p, const TCalcSettings& settings,
                std::vector<PendingReport>& reports, bool deferZero, bool& zeroSeen) {
  TDCAC& a = c.DCAC;
  TGeneral& g = c.General;

  // AC side
  a.Pac = AcPower(a);
  a.Uac_peak = kSqrt2 * a.Uac_rms;
  // Rounded to whole volts: 230 V per phase gives 398.4 and is stored as 398.
  a.Ugrid = RoundHalfEven(kSqrt3 * a.Uac_rms);
  a.Iac_rms = Quot(Quot(a.Pac, g.NrOfPhases), a.Uac_rms);
  a.Iac_peak = Quot(Quot(kSqrt2 * a.Pac, g.NrOfPhases), a.Uac_rms);
  // The phase angle as a time, its share of a full turn multiplied by the grid period. A cosphi of
  // 0.5 is 60 degrees, a sixth of the period, 3.33 ms at 20 ms.
  a.t_cosphi = ArcCos(a.cosphi) * settings.GridPeriod / 2 / kPi;
  if (a.cosphi_cap) a.t_cosphi = -a.t_cosphi;
  a.Uac_feedin = CalcUacFeedin(c, settings);
  // Needs Iac_rms from above, and divides by the largest level voltage of the previous pass.
  a.Mac = CalcModulationIndex(c, settings);
  a.DeltaAC = CalcDeltaAC(c, settings);

  // Stage formulas against the snapshot of the AC side
  SetCircuitVariables(c, p, 0);
  // The parser is not reloaded inside this loop, so a formula that names another stage sees that
  // stage's previous value, whatever the order of the stages. A chain of dependent stages
  // therefore needs several passes to carry a change to its end.
  for (TDCDC& s : c.DCDCs) {
    s.Pdc_v = NotBelowZero(EvalFormula(s.Pdc, p));
    s.Uin_v = NotBelowZero(EvalFormula(s.Uin, p));
    s.Uout_v = NotBelowZero(EvalFormula(s.Uout, p));
    s.fsw_dc_v = NotBelowZero(EvalFormula(s.fsw_dc, p));
    s.Iin = StageCurrent(s.Pdc_v, s.Uin_v, deferZero, zeroSeen);
    s.Iout = StageCurrent(s.Pdc_v, s.Uout_v, deferZero, zeroSeen);
  }

  // Inductors
  if (g.AutoCalcACInductor) {
    SetIfDifferent(a.Lac, AcInductorFormula(static_cast<int>(g.NrOfVoltageLevels)));
    try {
      // Assigned only once evaluation and limiting have succeeded, so after an error the old
      // inductance stands and the pass goes on.
      a.Lac_v = NotBelowZero(EvalFormula(a.Lac, p));
    } catch (const ZephalonError& e) {
      reports.push_back({zt("Drosselberechnung"), zt("Fehler bei Berechnung der AC-Drossel") + ErrorText(e),
                         ReportCritical});
    }
  } else {
    a.Lac_v = NotBelowZero(EvalFormula(a.Lac, p));
  }
  if (g.AutoCalcDCInductors) {
    int n = 0;
    for (TDCDC& s : c.DCDCs) {
      // Counts stages of unknown type too, so that the number matches the stage's variables.
      ++n;
      const StageType type = ParseType(s.DCDCType);
      if (type.kind != StageKind::Other) SetIfDifferent(s.Ldc, DcInductorFormula(type.kind, n));
    }
  }
  // Loads the stage values just derived and the new Lac_v; the inductor formulas below would
  // otherwise work with the voltages and powers of the previous pass.
  SetCircuitVariables(c, p, 0);
  for (TDCDC& s : c.DCDCs) {
    // A stage without power keeps its inductance. The automatic formulas have Pdc in the divisor
    // and would fail at 0.
    if (!(s.Pdc_v > 0)) continue;
    try {
      s.Ldc_v = NotBelowZero(EvalFormula(s.Ldc, p));
    } catch (const ZephalonError& e) {
      reports.push_back({zt("Drosselberechnung"),
                         zt("Fehler bei Berechnung der DC/DC-Drossel für") + " " + s.Description + ErrorText(e),
                         ReportCritical});
    }
  }

  for (TDCDC& s : c.DCDCs) DutyCycle(s, reports);

  // Level voltages, against the snapshot taken before the duty rules
  g.LevelVoltagesValues.resize(g.LevelVoltages.size());
  // Level 0 is the reference and is set to 0 below whatever its formula says. An empty formula at
  // a higher level is replaced in the preset itself, not just for this evaluation.
  for (size_t i = 1; i < g.LevelVoltages.size(); ++i) {
    if (g.LevelVoltages[i].empty()) g.LevelVoltages[i] = "Uin";
    g.LevelVoltagesValues[i] = NotBelowZero(EvalFormula(g.LevelVoltages[i], p));
  }
  if (!g.LevelVoltagesValues.empty()) g.LevelVoltagesValues[0] = 0;

  // The duty rules and level voltages have changed values since the last load; without this one
  // the caller would get a parser that still holds the older ones.
  SetCircuitVariables(c, p, 0);
}

// Every value a pass reads from the previous one.
void TakeState(const TCircuitData& c, std::vector<double>& out) {
  // The buffer is reused from pass to pass. Settled compares by position, so the order of the
  // values must be the same in every call.
  out.clear();
  const TDCAC& a = c.DCAC;
  // A derived value that a later pass reads has to be listed here, or the loop could stop while it
  // is still changing.
  for (double v : {a.Pac, a.Uac_peak, a.Ugrid, a.Uac_feedin, a.Iac_rms, a.Iac_peak, a.Lac_v, a.Mac, a.t_cosphi,
                   a.DeltaAC})
    out.push_back(v);
  for (const TDCDC& s : c.DCDCs)
    for (double v : {s.Pdc_v, s.Uin_v, s.Uout_v, s.Iin, s.Iout, s.fsw_dc_v, s.Ldc_v, s.Ddc,
                     s.DiscontinuousCurrentModeEnabled ? 1.0 : 0.0})
      out.push_back(v);
  out.insert(out.end(), c.General.LevelVoltagesValues.begin(), c.General.LevelVoltagesValues.end());
}

bool Settled(const std::vector<double>& before, const std::vector<double>& after) {
  // The lengths differ when the pass has resized the level voltage values, which counts as a
  // change.
  if (before.size() != after.size()) return false;
  for (size_t i = 0; i < before.size(); ++i) {
    const double x = before[i], y = after[i];
    if (x == y) continue;
    // Written as a negation so that NaN counts as not settled. Because the bound is relative, a
    // move from exactly 0 to any other value is always a change.
    if (!(std::fabs(x - y) <= kSettleTolerance * std::max(std::fabs(x), std::fabs(y)))) return false;
  }
  return true;
}

}  // namespace

double GetMaxDCVoltage(const TCircuitData& Circuit) {
  // Starting from Uin gives a result for an empty level list as well.
  double m = Circuit.DCAC.Uin;
  for (double v : Circuit.General.LevelVoltagesValues)
    if (v > m) m = v;
  return m;
}

double CalcUacFeedin(const TCircuitData& Circuit) { return CalcUacFeedin(Circuit, Engine().CalcSettings); }

double CalcUacFeedin(const TCircuitData& Circuit, const TCalcSettings& Settings) {
  const TDCAC& a = Circuit.DCAC;
  const AcPhasor ph(Circuit, Settings);
  // Vector sum of the grid voltage and the inductor drop, split along the grid voltage. At 230 V,
  // X = 23 V and cosphi 1 the parts are 230 and 23, which gives 231.1 V.
  const double re = a.Uac_rms - ph.X * ph.sinphi;
  const double im = ph.X * a.cosphi;
  return Finite(std::sqrt(re * re + im * im));
}

double CalcDeltaAC(const TCircuitData& Circuit) { return CalcDeltaAC(Circuit, Engine().CalcSettings); }

double CalcDeltaAC(const TCircuitData& Circuit, const TCalcSettings& Settings) {
  const TDCAC& a = Circuit.DCAC;
  const AcPhasor ph(Circuit, Settings);
  // The angle of the same vector, 0.0997 rad for 230 V and 23 V. atan2 also copes with a real part
  // that is zero or negative, where a plain quotient would fail or lose the quadrant.
  return std::atan2(ph.X * a.cosphi, a.Uac_rms - ph.X * ph.sinphi);
}

double CalcModulationIndex(const TCircuitData& Circuit) {
  return CalcModulationIndex(Circuit, Engine().CalcSettings);
}

double CalcModulationIndex(const TCircuitData& Circuit, const TCalcSettings& Settings) {
  // Turns the rms value into a peak: of the phase voltage for one phase, of the voltage between
  // phases for any other count. 230 V and 800 V DC give 1.414·230/800 = 0.41 or 2.449·230/800 =
  // 0.70.
  const double k = Circuit.General.NrOfPhases == 1 ? kSqrt2 : kSqrt3 * kSqrt2;
  return Quot(k * CalcUacFeedin(Circuit, Settings), GetMaxDCVoltage(Circuit));
}

// These four give the bare rule: limited to 0..1, without the tighter caps and the pass-through of
// DutyCycle, and without a message when L·f is 0.
double CalcBuckDutyCycle(TDCDC& Stage) { return BuckDuty(Stage, nullptr); }
double CalcBoostDutyCycle(TDCDC& Stage) { return BoostDuty(Stage, nullptr); }
double CalcBipolarDutyCycle(TDCDC& Stage) { return BipolarDuty(Stage, nullptr); }
double CalcDualxDutyCycle(TDCDC& Stage) { return DualxDuty(Stage, nullptr); }

void CalcCircuitValues(TCircuitData& Circuit, FormulaParser& Parser) {
  CalcCircuitValues(Circuit, Parser, Engine().CalcSettings);
}

void CalcCircuitValues(TCircuitData& Circuit, FormulaParser& Parser, const TCalcSettings& Settings) {
  std::vector<PendingReport> reports;
  std::vector<double> before, after;
  // Taken before the first pass, so a preset whose stored values are already right settles after
  // one pass.
  TakeState(Circuit, before);
  bool settled = false;
  try {
    bool zeroSeen = false;
    for (int pass = 0; pass < kMaxPasses && !settled; ++pass) {
      // Every pass starts with an empty list: a failure that repeats is reported once, and one
      // that occurred only while the values were still moving is dropped.
      reports.clear();
      zeroSeen = false;
      DerivePass(Circuit, Parser, Settings, reports, true, zeroSeen);
      TakeState(Circuit, after);
      settled = Settled(before, after);
      // The new state becomes the reference of the next pass; swapping spares a copy.
      before.swap(after);
    }
    // A stage voltage that stayed 0: derive once more strictly, which raises.
    if (zeroSeen) {
      // The strict pass finds the same messages again, so the earlier ones go first.
      reports.clear();
      DerivePass(Circuit, Parser, Settings, reports, false, zeroSeen);
    }
  } catch (...) {
    // Whatever the failing pass had gathered still goes out, as it may explain the error that
    // follows.
    Emit(Circuit, reports);
    throw;
  }
  if (!settled)
    reports.push_back({zt("Schaltungsberechnung"),
                       zt("Die berechneten Schaltungswerte ändern sich nach 10 Durchläufen noch"), ReportWarning});
  Emit(Circuit, reports);
}
