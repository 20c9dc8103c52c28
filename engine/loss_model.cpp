/*
 * Calculates the conduction loss of one device at an instant and the energies of one switching
 * event, for one loss fraction of a circuit. The constructor fixes what does not change with time:
 * chip counts, junction temperature, the conduction curve pair and the constants of the sine.
 * ConductionAt and EnergiesAt derive the current from DeviceCurrentType, break it down to one
 * chip, read the curves at the current of a whole module and scale the result up to all chips.
 * Switching curves, plug-in arguments and report texts are built at first need and kept, so even
 * asking for a value can change the object.
 */
#include "engine/loss_model.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "engine/curves.h"
#include "engine/devices.h"
#include "engine/helpers.h"
#include "engine/lookups.h"
#include "engine/lossplugins.h"
#include "engine/circuitvalues.h"
#include "engine/formulavars.h"
#include "engine/state.h"
#include "engine/waveforms.h"
#include "engine/waveforms_detail.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "platform/translation.h"

namespace {

bool IsCurveDevice(uint8_t type) { return type == DeviceIGBT || type == DeviceMOSFET || type == DeviceDiode; }

// Null when the fraction names a stage the circuit does not have; the callers then end up with a
// loss of 0.
const TDCDC* StageOf(const TCircuitData& c, const TLossFraction& lf) {
  return lf.UseDCDCNumber < c.DCDCs.size() ? &c.DCDCs[lf.UseDCDCNumber] : nullptr;
}

}  // namespace

// Setup is read only here: the chip counts and the temperature are taken over, so a later change
// of the setup needs a new model. Reports made before any instant is known carry the time -1.0.
FractionLossModel::FractionLossModel(const TCircuitData& Circuit, const TDevice& Device,
                                     const TLossFraction& LossFraction, const TDeviceSetup& Setup,
                                     FormulaParser& Parser, const TCalcSettings& Settings)
    : C_(Circuit), D_(Device), LF_(LossFraction), P_(Parser), S_(Settings), duty_(Circuit, LossFraction, Settings) {
  isSwitch_ = D_.DeviceType == DeviceIGBT || D_.DeviceType == DeviceMOSFET;
  isDiode_ = D_.DeviceType == DeviceDiode;
  isResistor_ = D_.DeviceType == DeviceResistor;
  n_ = ::ChipsPerModule(D_);
  if (D_.NumberOfParallelChipsPerModule == 0 && ReportingEnabled()) {
    // Refused where it is entered; a file may still carry it.
    Report(-1.0, zt("Anzahl der Chips pro Modul ist 0; es wird mit 1 gerechnet."), ReportWarning);
  }
  if (!duty_.HasLevels() && LF_.TypeOfModulation != 0 && ReportingEnabled())
    Report(-1.0, zt("Das Schaltungspreset hat weniger als zwei Spannungslevel; das Tastverhältnis ist 0."),
           ReportWarning);
  s_ = Setup.UsedChipsInSerial;
  // A device current is split over c_ parallel chips, while the curves hold for a module of n_
  // chips. With 100 A, c_ = 4 and n_ = 2 one chip carries 25 A and the curves are read at 50 A.
  c_ = CountedParallelChips(D_, Setup.UsedChipsInParallel, S_.UseRealModules);
  perChip_ = 1 / c_;
  T_ = Setup.JunctionTemperature;
  // Without curves both indices become -1, which ConductionAt checks before every curve access.
  if (IsCurveDevice(D_.DeviceType)) GetSurroundingConductionCurves(D_, T_, condUpper_, condLower_);
  omega_ = 2 * std::numbers::pi * S_.GridFrequency;
  // The lag is constant, so its cosine and sine are taken once; AcAt uses them only under this
  // same condition.
  if (C_.DCAC.t_cosphi != 0) {
    cosLag_ = std::cos(omega_ * C_.DCAC.t_cosphi);
    sinLag_ = std::sin(omega_ * C_.DCAC.t_cosphi);
  }
  const int levels = C_.General.NrOfVoltageLevels;
  // Two levels give harmonic 1 with sign +1, three levels harmonic 2 with sign -1; RippleHalfWidth
  // builds the ripple envelope from them.
  rippleHarmonic_ = std::abs(levels - 1);
  rippleSign_ = levels % 2 == 0 ? 1.0 : -1.0;
}

// Defined here, where PluginCallArgs is a complete type, so that pluginArgs_ can be destroyed.
FractionLossModel::~FractionLossModel() = default;

// ---------------------------------------------------------------- plug-ins

PluginCallArgs& FractionLossModel::PluginArgs() {
  // Built at the first plug-in call and used again for the later ones, so fractions without
  // plug-ins never pay for it.
  if (!pluginArgs_) pluginArgs_ = std::make_unique<PluginCallArgs>(C_, D_, LF_, S_);
  return *pluginArgs_;
}

// A value that is no finite number counts as 0, with a report.
double FractionLossModel::PluginResult(double v, double t) {
  // Negative values pass; ConductionAt and EnergiesAt cut them to 0 after the last plug-in has
  // been called.
  if (std::isfinite(v)) return v;
  if (ReportingEnabled()) Report(t, zt("Plugin lieferte keinen gültigen Wert; es wird 0 verwendet."), ReportError);
  return 0.0;
}

// ---------------------------------------------------------------- reports

LossReportTexts::LossReportTexts(const TCircuitData& Circuit)
    : cosphi(FormatFixed(Circuit.DCAC.cosphi, 9, 2, UserDecimalSeparator())),
      uin(FormatInt(RoundToInt64(Circuit.DCAC.Uin)) + "V"),
      pac(FormatInt(RoundToInt64(Circuit.DCAC.Pac)) + "W") {}

// The texts that are the same for every report of this model are formatted at the first report and
// then reused. This method does not ask whether reporting is enabled; its callers do so first.
void FractionLossModel::Report(double t, const std::string& message, uint8_t kind) {
  if (!ctx_) ctx_.emplace(ReportContext{DeviceReportText(D_), LF_.Description, LossReportTexts(C_)});
  AddReport(t, ctx_->device, ctx_->fraction, C_.Description, ctx_->point.cosphi, ctx_->point.uin,
            ctx_->point.pac, message, kind);
}

void FractionLossModel::ReportMissing(double t, const char* curveName, uint8_t kind) {
  if (ReportingEnabled()) Report(t, MissingCurveMessage(curveName), kind);
}

// ---------------------------------------------------------------- conduction

double FractionLossModel::CurveVoltageDrop(double chipCurrent) const {
  // Needs both curve indices to be valid. The coefficients are passed upper first but the
  // temperatures lower first; swapping one pair alone would attach each curve to the wrong
  // temperature.
  const TConductionLosses& A = D_.ConductionLosses[condUpper_];
  const TConductionLosses& B = D_.ConductionLosses[condLower_];
  return CalcInterpolatedVoltageDrop(T_, A.Coefficients, B.Coefficients, D_.ConductionLossTrendlineMethod,
                                     B.Temperature, A.Temperature, n_ * chipCurrent);
}

double FractionLossModel::Resistance() {
  // T_ is fixed for the life of the model, so one calculation serves all instants.
  if (!resistance_) resistance_ = CalcResistance(D_, T_);
  return *resistance_;
}

double FractionLossModel::DutyAt(double t) const { return duty_.At(t); }

FractionLossModel::AcPoint FractionLossModel::AcAt(double t, double& s, double& c) const {
  // s and c return the sine and cosine of wt without the lag; EnergiesAt passes c on to
  // RippleHalfWidth. The current lags, the duty cycle does not: at 50 Hz, t = 5 ms and t_cosphi =
  // 2 ms, s is 1, while the current is cos(0.2 pi) = 0.809 times its peak.
  sincos(omega_ * t, &s, &c);
  AcPoint p;
  // sin(w (t - t_cosphi)) = sin(wt) cos(w t_cosphi) - cos(wt) sin(w t_cosphi)
  const double lagged = C_.DCAC.t_cosphi == 0 ? s : s * cosLag_ - c * sinLag_;
  p.current = C_.DCAC.Iac_peak * lagged;
  // A shifted duty cycle needs the sine at its own instant, so the one already calculated cannot
  // be used for it.
  if (duty_.Shifts()) {
    const double tp = duty_.Shifted(t);
    p.duty = duty_.OfSine(tp, std::sin(omega_ * tp));
  } else {
    p.duty = duty_.OfSine(t, s);
  }
  return p;
}

// Half the width of the band the ripple forms around the AC current. The result runs from (1 -
// Mac) to 1 times Iac_peak * rac / 100. With Mac = 0.9, Iac_peak = 100 and rac = 20, r = 1 gives
// 20 A and r = -1 gives 2 A. A two-level circuit has the 20 A at the zero crossing of the sine and
// the 2 A at its peak.
double FractionLossModel::RippleHalfWidth(double c) const {
  const TDCAC& ac = C_.DCAC;
  if (ac.Mac == 0)
    throw CalcError(CalcError::Kind::DivisionByZero,
                    zt("Modulationsindex ist 0: Hüllkurve des AC-Stroms nicht berechenbar"));
  // r = sin(2 k wt + theta) = +-cos(2 k wt), by the Chebyshev recurrence on cos(2 wt).
  const double c2 = 2 * c * c - 1;
  // cur holds cos(2 n wt) and prev the harmonic before it. Harmonic 1 needs no pass, harmonic 2
  // one pass giving 2 c2 c2 - 1 = cos(4 wt), and harmonic 0 is the constant 1.
  double prev = 1, cur = c2;
  if (rippleHarmonic_ == 0) cur = 1;
  for (int n = 1; n < rippleHarmonic_; ++n) {
    const double next = 2 * c2 * cur - prev;
    prev = cur;
    cur = next;
  }
  const double r = rippleSign_ * cur;
  return (0.5 * r + 0.5 + (1 - ac.Mac) / ac.Mac) * ac.Mac * ac.Iac_peak * ac.rac / 100;
}

// Types 0 to 3 take a DC/DC current, 4 the AC sine, 5 a formula and 6 the plug-ins. For 0 to 3 the
// loss follows from the current at t alone; for 4 and 5 the curve loss is also weighted with the
// duty cycle.
double FractionLossModel::ConductionAt(double t) {
  const TLossFraction& lf = LF_;
  const bool curveDevice = IsCurveDevice(D_.DeviceType);
  double loss = 0;
  switch (lf.DeviceCurrentType) {
    case 0:
    case 1:
    case 2:
    case 3: {
      double I = 0;
      if (lf.DeviceCurrentType == 0)
        I = PositiveOrZero(DCDCSwitchCurrentAt(C_, D_, lf, t, P_, S_)) * lf.DeviceCurrentScale;
      else if (lf.DeviceCurrentType == 1)
        I = PositiveOrZero(DCDCDiodeCurrentAt(C_, D_, lf, t, P_, S_)) * lf.DeviceCurrentScale;
      else if (lf.DeviceCurrentType == 2)
        I = PositiveOrZero(DCDCInductorCurrentAt(C_, D_, lf, t, P_, S_)) * lf.DeviceCurrentScale;
      else if (const TDCDC* st = StageOf(C_, lf))
        I = st->Iout * lf.DeviceCurrentScale;
      if (curveDevice) {
        if (condUpper_ < 0 || condLower_ < 0) {
          ReportMissing(t, "Uce(Ic)", ReportError);
          return 0.0;
        }
        // Voltage drop times current of one chip, then times the c_ parallel and s_ serial chips:
        // 1.5 V at 25 A with c_ = 4 and s_ = 2 gives 300 W before the scale.
        const double chip = I * perChip_;
        loss = std::fabs(CurveVoltageDrop(chip) * chip * c_ * s_ * lf.ScaleConductionLosses);
      } else if (isResistor_) {
        loss = Resistance() * I * I * lf.ScaleConductionLosses;
      }
      break;
    }
    case 4:
    case 5: {
      double I, d;
      if (lf.DeviceCurrentType == 4) {
        double s, c;
        const AcPoint ac = AcAt(t, s, c);
        d = ac.duty;
        // Written as a negation so that NaN also ends here with a loss of 0.
        if (!(d > 0)) return 0.0;
        // For the sine the offset is a share of the peak: 0.1 at a peak of 100 A adds 10 A. For
        // the formula below it is added to the value as it is.
        I = (ac.current + C_.DCAC.Iac_peak * lf.DeviceCurrentOffset) * lf.DeviceCurrentScale;
      } else {
        // The duty cycle comes first, so the formula is not evaluated at instants without
        // conduction.
        d = DutyAt(t);
        if (!(d > 0)) return 0.0;
        I = (EvalFormulaAt(lf.DeviceCurrentOwnEquation, P_, t) + lf.DeviceCurrentOffset) * lf.DeviceCurrentScale;
      }
      if (curveDevice) {
        if (condUpper_ < 0 || condLower_ < 0) {
          ReportMissing(t, "Uce(Ic)", ReportError);
          return 0.0;
        }
        double i = I * perChip_;
        if (!(i >= 0)) i = 0;  // the other direction is a fraction of its own
        // The device conducts for the share d of a switching period: 1.5 V at 25 A with d = 0.5,
        // c_ = 4 and s_ = 1 gives 75 W.
        loss = std::fabs(CurveVoltageDrop(i) * i * d * c_ * s_ * lf.ScaleConductionLosses);
      } else if (isResistor_) {
        const double Ip = I > 0 ? I : 0.0;
        loss = Resistance() * Ip * Ip * lf.ScaleConductionLosses;
      }
      break;
    }
    case 6: {
      // The last enabled plug-in with the entry point decides.
      for (const auto& plugin : LossPlugins()) {
        // Every matching plug-in is called, but each result replaces the one before; nothing is
        // summed and the fraction's scale is not applied.
        if (!plugin->Enabled() || !plugin->Has(LossEntry::CalcPcond)) continue;
        loss = PluginResult(plugin->Call(LossEntry::CalcPcond, t, PluginArgs()), t);
      }
      break;
    }
    default:
      return 0.0;
  }
  return loss < 0 ? 0.0 : loss;  // NaN passes on to the caller's check
}

// ---------------------------------------------------------------- switching

template <class Rec>
void FractionLossModel::FindEnergyCurves(const std::vector<Rec>& family, EnergyCurves& k,
                                         void (*temperatureLookup)(const TDevice&, int32_t, int32_t&, int32_t&),
                                         void (*setLookup)(const TDevice&, int32_t, uint16_t, int32_t&,
                                                           int32_t&)) {
  // Leaves before the lookup, which would report an empty family itself. EnergiesAt reports it
  // instead, with the instant, and only for an event that needs the curve.
  if (family.empty()) return;
  temperatureLookup(D_, T_, k.upper, k.lower);
  k.found = k.upper >= 0 && k.lower >= 0;
  if (!k.found) return;
  // The two temperature records may hold different voltages, so each gets its own pair of sets;
  // four curves take part in the interpolation.
  setLookup(D_, k.upper, Vs_, k.upperHi, k.upperLo);
  setLookup(D_, k.lower, Vs_, k.lowerHi, k.lowerLo);
  k.rows = k.upperHi >= 0 && k.upperLo >= 0 && k.lowerHi >= 0 && k.lowerLo >= 0;
}

template <class Rec, class RgRec>
void FractionLossModel::FindGateRatio(const std::vector<Rec>& family, const std::vector<RgRec>& rgFamily,
                                      EnergyCurves& k,
                                      void (*rgLookup)(const TDevice&, int32_t, int32_t&, int32_t&),
                                      double deviceResistor, double Rec::*curveResistor) {
  if (rgFamily.empty()) return;
  int32_t u = -1, l = -1;
  rgLookup(D_, T_, u, l);
  // Kept even if the energy curves are missing, because EnergiesAt reads it for its warning. The
  // ratio itself needs family[k.upper], so FindEnergyCurves must have filled k before.
  k.rgFound = u >= 0 && l >= 0;
  if (!k.rgFound || !k.found) return;
  const RgRec& A = rgFamily[u];
  const RgRec& B = rgFamily[l];
  // Independent of the current: one ratio serves every event of the fraction.
  const double num =
      CalcInterpolatedEnergyRg(T_, A.Coefficients, B.Coefficients, B.Temperature, A.Temperature, deviceResistor);
  const double den = CalcInterpolatedEnergyRg(T_, A.Coefficients, B.Coefficients, B.Temperature, A.Temperature,
                                              family[k.upper].*curveResistor);
  // The energy at the device's gate resistor relative to the one the curve was recorded with: 12
  // mJ against 10 mJ gives 1.2. A denominator that is zero, negative or NaN leaves the energies
  // unscaled.
  k.rgRatio = den > 0 ? num / den : 1.0;
}

// Runs once, at the first event that needs curves, so its lookups and their reports are not
// repeated for every event.
void FractionLossModel::PrepareSwitching() {
  if (switchingPrepared_) return;
  switchingPrepared_ = true;
  // The duty cycle must lie between eps_ and 1 - eps_. With 1e-6 a constantly on or off device has
  // no switching losses; with -2.0 the range is -2 to 3, so 0 and 1 pass too.
  eps_ = LF_.CalcSwitchingLossesForAllDC ? -2.0 : 1e-6;
  // The serial chips share the voltage, and the set keys are whole volts: 1201 V over 2 chips is
  // 600.5 and becomes 600.
  const double v = RoundHalfEven(LF_.SwitchingVoltageValue / s_);
  if (v >= 0 && v <= 65535) {
    Vs_ = static_cast<uint16_t>(v);
  } else {
    // Converting a double outside the range to uint16_t is undefined, so it is limited first. NaN
    // fails both comparisons and becomes 0.
    Vs_ = v > 65535 ? 65535 : 0;
    if (ReportingEnabled())
      Report(-1.0, zt("Schaltspannung pro Chip liegt außerhalb von 0 bis 65535 V und wurde begrenzt."),
             ReportWarning);
  }
  if (isSwitch_) {
    FindEnergyCurves(D_.SwitchingOnLosses, on_, &GetSurroundingSwitchOnCurves, &GetSurroundingSwitchOnVoltageCurves);
    FindGateRatio(D_.SwitchingOnLosses, D_.SwitchingOnRgLosses, on_, &GetSurroundingSwitchOnRgCurves,
                  D_.GateOnResistor, &TSwitchingOnLosses::GateOnResistor);
    FindEnergyCurves(D_.SwitchingOffLosses, off_, &GetSurroundingSwitchOffCurves,
                     &GetSurroundingSwitchOffVoltageCurves);
    FindGateRatio(D_.SwitchingOffLosses, D_.SwitchingOffRgLosses, off_, &GetSurroundingSwitchOffRgCurves,
                  D_.GateOffResistor, &TSwitchingOffLosses::GateOffResistor);
  } else if (isDiode_) {
    FindEnergyCurves(D_.SwitchingRecLosses, rec_, &GetSurroundingRecCurves, &GetSurroundingRecVoltageCurves);
    // The gate ratio matters only with recovery curves; the energy calculated from charges does
    // not use it.
    if (rec_.found)
      FindGateRatio(D_.SwitchingRecLosses, D_.SwitchingRecRgLosses, rec_, &GetSurroundingRecRgCurves,
                    D_.GateRecResistor, &TSwitchingRecLosses::GateOnResistor);
  }
}

template <class Rec>
double FractionLossModel::KindEnergy(const std::vector<Rec>& family, const EnergyCurves& k, double chipCurrent,
                                     double scale) const {
  // A record without voltage sets has been reported by its lookup.
  if (!k.rows) return 0.0;
  const Rec& U = family[k.upper];
  const Rec& L = family[k.lower];
  const double x = n_ * chipCurrent;
  // First across the voltage within each temperature record, then across the temperature between
  // the two results. With n_ = 2, a chip current of 25 A reads the curves at 50 A; if they give 10
  // mJ, c_ = 4 and s_ = 2 make 10 * 4 * 2 / 2 = 40 mJ for the device.
  const double eU = CalcInterpolatedEnergy(Vs_, U.Coefficients[k.upperHi], U.Coefficients[k.upperLo],
                                           U.Voltages[k.upperLo], U.Voltages[k.upperHi], x);
  const double eL = CalcInterpolatedEnergy(Vs_, L.Coefficients[k.lowerHi], L.Coefficients[k.lowerLo],
                                           L.Voltages[k.lowerLo], L.Voltages[k.lowerHi], x);
  // Per chip: the module's energy / n, scaled to the gate resistor; the device: c s scale times that.
  return std::fabs(CalcInterpolatedValue(T_, U.Temperature, L.Temperature, eU, eL) *
                   (c_ * s_ * scale * k.rgRatio / n_));
}

double FractionLossModel::ChargeEnergy(double chipCurrent, double tev) {
  const double I = n_ * chipCurrent;
  // The rounded key only decides on the report; the current is passed on unrounded, and so is the
  // voltage per chip, unlike Vs_.
  const double key = RoundHalfEven(I);
  if (!(key >= 0 && key <= 65535) && ReportingEnabled())
    Report(tev, zt("Durchlassstrom liegt außerhalb von 0 bis 65535 A und wurde für die Qrr-Kurven begrenzt."),
           ReportWarning);
  const double E = CalcRecoveryEnergyFromQrr(T_, D_, LF_.SwitchingVoltageValue / s_, I) / n_;
  return std::fabs(c_ * E * s_ * LF_.ScaleSwitchingRecLosses);
}

// Gives the energies of one event, not a power. tev is the instant of the event; tend is used only
// for DC/DC currents with an own equation.
TSwitchingEnergies FractionLossModel::EnergiesAt(double tev, double tend) {
  TSwitchingEnergies E;
  const TLossFraction& lf = LF_;
  if (isResistor_) return E;
  // Without a switching frequency there are no switching events.
  if (!(lf.SwitchingFrequencyValue > 0)) return E;
  const uint8_t type = lf.DeviceCurrentType;

  // Handled before PrepareSwitching, so plug-in fractions search no curves and report none as
  // missing. Unlike in ConductionAt, an enabled plug-in without the entry point still resets the
  // result to 0.
  if (type == 6) {
    // Every enabled plug-in clears all three; the last one decides.
    for (const auto& plugin : LossPlugins()) {
      if (!plugin->Enabled()) continue;
      E = {};
      if (isSwitch_ && lf.CalcSwitchingOnLosses && plugin->Has(LossEntry::CalcPswon))
        E.Eon = PluginResult(plugin->Call(LossEntry::CalcPswon, tev, PluginArgs()), tev);
      if (isSwitch_ && lf.CalcSwitchingOffLosses && plugin->Has(LossEntry::CalcPswoff))
        E.Eoff = PluginResult(plugin->Call(LossEntry::CalcPswoff, tev, PluginArgs()), tev);
      if (isDiode_ && lf.CalcSwitchingRecLosses && plugin->Has(LossEntry::CalcPswrec))
        E.Erec = PluginResult(plugin->Call(LossEntry::CalcPswrec, tev, PluginArgs()), tev);
    }
    E.Eon = E.Eon < 0 ? 0 : E.Eon;
    E.Eoff = E.Eoff < 0 ? 0 : E.Eoff;
    E.Erec = E.Erec < 0 ? 0 : E.Erec;
    return E;
  }
  if (type > 6) return E;
  PrepareSwitching();

  const bool dcType = type <= 3;
  double Ion = 0, Ioff = 0, Irec = 0, Ic = 0;
  bool zeroOff = false, zeroRec = false;
  if (dcType) {
    const TDCDC* st = StageOf(C_, lf);
    // An unknown stage or a duty cycle outside the limits means no event, and nothing is reported.
    if (!st || !(eps_ < st->Ddc && st->Ddc < 1 - eps_)) return E;
    if (type <= 2) {
      auto IL = [&](double x) {
        const double v = DCDCInductorCurrentAt(C_, D_, lf, x, P_, S_) * lf.DeviceCurrentScale;
        return v > 0 ? v : 0.0;
      };
      double A, B;  // switch-off; switch-on and recovery
      if (!lf.DeviceCurrentUseOwnDCEquation) {
        if (!lf.UseNegativeCurrent) {
          // Just before the end of the on-time, so the current is not read at the switching
          // instant itself: Ddc = 0.4 at 20 kHz gives 19.998 us instead of 20 us.
          A = IL(0.9999 * st->Ddc / lf.SwitchingFrequencyValue);
          B = IL(0);
        } else {
          A = IL(0);
          B = 0;
        }
      } else if (!lf.UseNegativeCurrent) {
        // With an own equation the event's two instants take the place of the start and the end of
        // the on-time, and UseNegativeCurrent exchanges them.
        A = IL(tend);
        B = IL(tev);
      } else {
        A = IL(tev);
        B = IL(tend);
      }
      // Must come before the split into Ioff and Ion, so that the zero flags belong to the
      // exchanged currents.
      if (lf.ExchangeSwitchOnOffCurrent) std::swap(A, B);
      Ioff = A * perChip_;
      Ion = Irec = B * perChip_;
      zeroOff = Ioff == 0;
      zeroRec = Irec == 0;
    } else {
      // The ripple is a fraction of the mean: 100 A per chip with r = 0.2 switches on at 90 A and
      // off at 110 A. The zero flags look at the mean.
      const double I = st->Iout * lf.DeviceCurrentScale;
      const double r = lf.CurrentRippleValue;
      Ion = (1 - r / 2) * I * perChip_;
      Ioff = Irec = (1 + r / 2) * I * perChip_;
      zeroOff = zeroRec = I * perChip_ == 0;
    }
  } else {
    double Iu, Il;
    if (type == 4) {
      double s, c;
      const AcPoint ac = AcAt(tev, s, c);
      // Checked before the ripple is calculated, so a modulation index of 0 throws only for an
      // event that counts.
      if (!(eps_ < ac.duty && ac.duty < 1 - eps_)) return E;
      const double off = C_.DCAC.Iac_peak * lf.DeviceCurrentOffset;
      const double w = RippleHalfWidth(c);
      Ic = (ac.current + off) * lf.DeviceCurrentScale;
      Iu = (ac.current + w + off) * lf.DeviceCurrentScale;
      Il = (ac.current - w + off) * lf.DeviceCurrentScale;
    } else {
      const double d = DutyAt(tev);
      if (!(eps_ < d && d < 1 - eps_)) return E;
      Ic = Iu = Il = (EvalFormulaAt(lf.DeviceCurrentOwnEquation, P_, tev) + lf.DeviceCurrentOffset) *
                     lf.DeviceCurrentScale;
    }
    // The device switches on at the lower edge of the ripple band and off at the upper one. A
    // formula current has no band, so all three values are equal.
    Ion = Il * perChip_;
    Ioff = Irec = Iu * perChip_;
    // The mean decides: at Ic = -2 A and a half width of 5 A the upper edge is 3 A, yet the event
    // has no losses.
    if (!(Ic > 0)) Ion = Ioff = Irec = 0;
    zeroOff = Ioff == 0;
    zeroRec = Irec == 0;
  }
  const bool zeroRule = S_.SetSwitchOffLossToZeroOnZeroCurrent;

  // DC/DC events count even at 0 A, AC ones only above it. With Ic = 3 A and a half width of 5 A,
  // Ion is -2 A and is skipped, while Ioff is 8 A and counts.
  if (isSwitch_ && lf.CalcSwitchingOnLosses && (dcType || Ion > 0)) {
    if (on_.found) {
      if (!on_.rgFound) ReportMissing(tev, "Eon(Rg)", ReportWarning);
      E.Eon = KindEnergy(D_.SwitchingOnLosses, on_, Ion, lf.ScaleSwitchingOnLosses);
    } else {
      ReportMissing(tev, "Eon(Ic)", ReportError);
    }
  }
  if (isSwitch_ && lf.CalcSwitchingOffLosses && (dcType || Ioff > 0)) {
    if (off_.found) {
      // An energy curve need not pass through 0 at 0 A, so the setting suppresses the energy
      // explicitly. For AC types the condition above has already excluded zero current.
      if (!(dcType && zeroRule && zeroOff)) {
        if (!off_.rgFound) ReportMissing(tev, "Eoff(Rg)", ReportWarning);
        E.Eoff = KindEnergy(D_.SwitchingOffLosses, off_, Ioff, lf.ScaleSwitchingOffLosses);
      }
    } else {
      ReportMissing(tev, "Eoff(Ic)", ReportError);
    }
  }
  if (isDiode_ && lf.CalcSwitchingRecLosses) {
    const bool hasQrr = !D_.SwitchingReverseRecoveryCharges.empty();
    const bool fromCurves = dcType ? rec_.found : (rec_.found && Ic > 0);
    const bool fromCharge = !fromCurves && hasQrr && (dcType || Ic >= 0);
    // Curves take precedence over charges. If the zero rule suppresses their energy, the result
    // stays 0 and the charges are not tried.
    if (fromCurves) {
      if (!(zeroRule && zeroRec)) {
        // No warning when charges exist, in line with the recovery lookups.
        if (!rec_.rgFound && !hasQrr) ReportMissing(tev, "Erec(Rg)", ReportWarning);
        E.Erec = KindEnergy(D_.SwitchingRecLosses, rec_, Irec, lf.ScaleSwitchingRecLosses);
      }
    } else if (fromCharge) {
      if (!(zeroRule && zeroRec)) E.Erec = ChargeEnergy(Irec, tev);
    } else if (dcType) {
      ReportMissing(tev, "Erec(Ic) oder Erec(trr(dIfdt), Qrr(dIfdt))", ReportError);
    } else if (Ic > 0 && !hasQrr) {
      ReportMissing(tev, "Erec(Ic)", ReportError);
    }
  }
  // NaN is not below 0 and passes through unchanged.
  E.Eon = E.Eon < 0 ? 0 : E.Eon;
  E.Eoff = E.Eoff < 0 ? 0 : E.Eoff;
  E.Erec = E.Erec < 0 ? 0 : E.Erec;
  return E;
}
