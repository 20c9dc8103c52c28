#include "engine/waveforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/formula/parser.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A preset with its derived values set by hand: 230 V grid, 800 V DC,
// two levels, three phases.
TCircuitData AcPreset() {
  TCircuitData c;
  c.DCAC.Uin = 800;
  c.DCAC.Uac_rms = 230;
  c.DCAC.Uac_peak = 230 * std::numbers::sqrt2;
  c.DCAC.Iac_peak = 20;
  c.DCAC.Iac_rms = 20 / std::numbers::sqrt2;
  c.DCAC.cosphi = 1;
  c.DCAC.Lac_v = 0;
  c.DCAC.Mac = 0.8;
  c.DCAC.rac = 20;
  c.General.NrOfVoltageLevels = 2;
  c.General.NrOfPhases = 3;
  c.General.LevelVoltagesValues = {0, 800};
  return c;
}

TLossFraction Fraction() {
  TLossFraction lf;
  lf.DeviceCurrentScale = 1;
  lf.DutyCycleScale = 1;
  lf.UseLevelNumber = 1;
  return lf;
}

const TDevice kDevice{};

}  // namespace

// ---------------------------------------------------------------- AC side

TEST(Waveforms, AcCurrentFollowsGridWithItsLag) {
  TCalcSettings s;
  TCircuitData c = AcPreset();
  const TLossFraction lf = Fraction();
  EXPECT_NEAR(ACCurrentAt(c, kDevice, lf, 0, s), 0, 1e-12);
  EXPECT_NEAR(ACCurrentAt(c, kDevice, lf, 0.005, s), 20, 1e-12);
  EXPECT_NEAR(GridVoltageAt(c, kDevice, lf, 0.005, s), 230 * std::numbers::sqrt2, 1e-9);
  EXPECT_NEAR(ACPowerAt(c, kDevice, lf, 0.005, s), 20 * 230 * std::numbers::sqrt2, 1e-9);
  // cos phi 0.8 inductive: 2.048 ms later.
  c.DCAC.t_cosphi = std::acos(0.8) * 0.02 / (2 * kPi);
  EXPECT_NEAR(c.DCAC.t_cosphi, 2.048e-3, 1e-6);
  EXPECT_NEAR(ACCurrentAt(c, kDevice, lf, 0.005 + c.DCAC.t_cosphi, s), 20, 1e-12);
  EXPECT_NEAR(ACCurrentAt(c, kDevice, lf, c.DCAC.t_cosphi, s), 0, 1e-12);
}

TEST(Waveforms, RippleEnvelopesWidenWithTheSwitchingRipple) {
  TCalcSettings s;
  const TLossFraction lf = Fraction();
  struct Case {
    int levels;
    double t;
    double halfWidth;  // in units of Iac_peak * rac / 100
  } cases[] = {
      {2, 0.0, 1.0},          // r = +1: full ripple
      {2, 0.005, 1 - 0.8},    // r = -1: (1 - Mac)
      {3, 0.0, 1 - 0.8},      // odd levels start at r = -1
      {3, 0.0025, 1.0},       // and reach +1 a quarter of their period later
  };
  for (const auto& k : cases) {
    TCircuitData c = AcPreset();
    c.General.NrOfVoltageLevels = static_cast<uint8_t>(k.levels);
    const double centre = ACCurrentAt(c, kDevice, lf, k.t, s);
    const double w = k.halfWidth * 20 * 20 / 100.0;
    EXPECT_NEAR(ACCurrentUpperEnvelopeAt(c, kDevice, lf, k.t, s) - centre, w, 1e-12) << k.levels << " " << k.t;
    EXPECT_NEAR(centre - ACCurrentLowerEnvelopeAt(c, kDevice, lf, k.t, s), w, 1e-12) << k.levels << " " << k.t;
  }
  TCircuitData c = AcPreset();
  c.DCAC.Mac = 0;
  EXPECT_THROW(ACCurrentUpperEnvelopeAt(c, kDevice, lf, 0.001, s), CalcError);
}

// ---------------------------------------------------------------- DC/DC stages

namespace {

struct StageCase {
  const char* name;
  const char* type;
  bool dcm;
  double Uin, Uout, Ddc, Iin, Iout;
  double tau;       // within the period, s
  double sw, di;    // expected switch and diode current, A
};

// f = 10 kHz, L = 1 mH. Expected values worked out from the stage equations:
// boost 400 -> 800 V at d 0.5 has a ripple of 20 A, buck 800 -> 400 V too;
// dualx 500 -> 800 V at d 0.75 has 7.5 A; bipolar 500 -> 800 V (d 0.375) and
// 300 -> 800 V (d 0.625) have 3.75 A.
const StageCase kStageCases[] = {
    {"boost ccm start", "boost", false, 400, 800, 0.5, 25, 12.5, 5e-6, 17, 0},
    {"boost ccm mid-on", "boost", false, 400, 800, 0.5, 25, 12.5, 25e-6, 25, 0},
    {"boost ccm late on", "boost", false, 400, 800, 0.5, 25, 12.5, 40e-6, 31, 0},
    {"boost ccm off", "boost", false, 400, 800, 0.5, 25, 12.5, 60e-6, 0, 31},
    {"boost dcm on", "boost", true, 400, 800, 0.5, 25, 12.5, 25e-6, 10, 0},
    {"boost dcm off", "boost", true, 400, 800, 0.5, 25, 12.5, 60e-6, 0, 16},
    {"buck ccm start", "buck", false, 800, 400, 0.5, 12.5, 25, 5e-6, 17, 0},
    {"buck ccm off", "buck", false, 800, 400, 0.5, 12.5, 25, 60e-6, 0, 31},
    {"buck dcm on", "buck", true, 800, 400, 0.5, 12.5, 25, 25e-6, 10, 0},
    {"buck dcm off", "buck", true, 800, 400, 0.5, 12.5, 25, 60e-6, 0, 16},
    {"dualx ccm start", "dualx", false, 500, 800, 0.75, 20, 12.5, 5e-6, 6.75, 0},
    {"dualx ccm off", "dualx", false, 500, 800, 0.75, 20, 12.5, 80e-6, 0, 12.25},
    {"dualx dcm on", "dualx", true, 500, 800, 0.75, 20, 12.5, 37.5e-6, 3.75, 0},
    {"dualx dcm off", "dualx", true, 500, 800, 0.75, 20, 12.5, 80e-6, 0, 6},
    {"bipolar low d ccm start", "bipolar", false, 500, 800, 0.375, 20, 12.5, 5e-6, 18.625, 0},
    {"bipolar low d ccm first diode", "bipolar", false, 500, 800, 0.375, 20, 12.5, 40e-6, 0, 21.125},
    {"bipolar low d ccm second diode", "bipolar", false, 500, 800, 0.375, 20, 12.5, 60e-6, 0, 19.125},
    {"bipolar low d ccm third diode", "bipolar", false, 500, 800, 0.375, 20, 12.5, 97.5e-6, 0, 18.875},
    {"bipolar low d dcm on", "bipolar", true, 500, 800, 0.375, 20, 12.5, 18.75e-6, 1.875, 0},
    {"bipolar low d dcm first diode", "bipolar", true, 500, 800, 0.375, 20, 12.5, 40e-6, 0, 3},
    {"bipolar low d dcm second diode", "bipolar", true, 500, 800, 0.375, 20, 12.5, 60e-6, 0, 1},
    {"bipolar low d dcm third diode", "bipolar", true, 500, 800, 0.375, 20, 12.5, 97.5e-6, 0, 0.75},
    {"bipolar high d ccm first", "bipolar", false, 300, 800, 0.625, 20, 7.5, 2.5e-6, 18.875, 0},
    {"bipolar high d ccm middle", "bipolar", false, 300, 800, 0.625, 20, 7.5, 20e-6, 21.125, 0},
    {"bipolar high d ccm last", "bipolar", false, 300, 800, 0.625, 20, 7.5, 60e-6, 21.125, 0},
    {"bipolar high d ccm diode", "bipolar", false, 300, 800, 0.625, 20, 7.5, 70e-6, 0, 21.125},
    {"bipolar high d dcm first", "bipolar", true, 300, 800, 0.625, 20, 7.5, 2.5e-6, 0.75, 0},
    {"bipolar high d dcm middle", "bipolar", true, 300, 800, 0.625, 20, 7.5, 20e-6, 3, 0},
    {"bipolar high d dcm last", "bipolar", true, 300, 800, 0.625, 20, 7.5, 60e-6, 3, 0},
    {"bipolar high d dcm diode", "bipolar", true, 300, 800, 0.625, 20, 7.5, 70e-6, 0, 3},
    // Pass-through: the stage hands its current on unchanged.
    {"boost pass-through", "boost", false, 800, 800, 0, 10, 10, 30e-6, 0, 10},
    {"buck pass-through", "buck", false, 300, 300, 1, 10, 10, 30e-6, 10, 0},
    {"bipolar pass-through", "bipolar", true, 800, 800, 0, 10, 10, 30e-6, 0, 10},
    {"dualx pass-through", "dualx", false, 800, 800, 0, 10, 10, 30e-6, 0, 5},
    // Type names compare without regard to case, "_ccm" alike.
    {"Boost_CCM", "Boost_CCM", false, 400, 800, 0.5, 25, 12.5, 25e-6, 25, 0},
    {"unknown type", "flyback", false, 400, 800, 0.5, 25, 12.5, 25e-6, 0, 0},
};

TCircuitData StagePreset(const StageCase& k) {
  TCircuitData c = AcPreset();
  TDCDC s;
  s.DCDCType = k.type;
  s.DiscontinuousCurrentModeEnabled = k.dcm;
  s.Uin_v = k.Uin;
  s.Uout_v = k.Uout;
  s.Ddc = k.Ddc;
  s.Iin = k.Iin;
  s.Iout = k.Iout;
  s.Ldc_v = 1e-3;
  c.DCDCs.push_back(s);
  return c;
}

TLossFraction StageFraction() {
  TLossFraction lf = Fraction();
  lf.SwitchingFrequencyValue = 10000;
  return lf;
}

}  // namespace

TEST(Waveforms, DcdcBranchCurrents) {
  TCalcSettings s;
  FormulaParser parser;
  for (const auto& k : kStageCases) {
    const TCircuitData c = StagePreset(k);
    TLossFraction lf = StageFraction();
    // Three periods later the same point of the period.
    for (double t : {k.tau, k.tau + 3e-4}) {
      EXPECT_NEAR(DCDCSwitchCurrentAt(c, kDevice, lf, t, parser, s), k.sw, 1e-9) << k.name << " t=" << t;
      EXPECT_NEAR(DCDCDiodeCurrentAt(c, kDevice, lf, t, parser, s), k.di, 1e-9) << k.name << " t=" << t;
    }
    // The negative branch mirrors every current but the pass-through values.
    lf.UseNegativeCurrent = true;
    const bool passThrough = std::string(k.name).find("pass-through") != std::string::npos;
    const double sign = passThrough ? 1 : -1;
    EXPECT_NEAR(DCDCSwitchCurrentAt(c, kDevice, lf, k.tau, parser, s), sign * k.sw, 1e-9) << k.name;
    EXPECT_NEAR(DCDCDiodeCurrentAt(c, kDevice, lf, k.tau, parser, s), sign * k.di, 1e-9) << k.name;
  }
}

TEST(Waveforms, InductorCurrentIsLimitedBelowUnlessContinuousType) {
  TCalcSettings s;
  FormulaParser parser;
  // Boost in discontinuous mode at d 0.25: the diode expression falls below 0
  // after a third of the off-time (10 A - 30 A * x).
  StageCase k{"dcm", "boost", true, 400, 800, 0.25, 10, 5, 62.5e-6, 0, -5};
  TCircuitData c = StagePreset(k);
  const TLossFraction lf = StageFraction();
  EXPECT_NEAR(DCDCDiodeCurrentAt(c, kDevice, lf, k.tau, parser, s), -5, 1e-9);
  EXPECT_EQ(DCDCInductorCurrentAt(c, kDevice, lf, k.tau, parser, s), 0.0);
  c.DCDCs[0].DCDCType = "boost_ccm";
  EXPECT_NEAR(DCDCInductorCurrentAt(c, kDevice, lf, k.tau, parser, s), -5, 1e-9);
  // In continuous mode the inductor current is the sum of both branches.
  const StageCase& ccm = kStageCases[1];
  const TCircuitData c2 = StagePreset(ccm);
  EXPECT_NEAR(DCDCInductorCurrentAt(c2, kDevice, lf, 25e-6, parser, s), 25, 1e-9);
  EXPECT_NEAR(DCDCInductorCurrentAt(c2, kDevice, lf, 75e-6, parser, s), 25, 1e-9);
}

TEST(Waveforms, DcdcEdgeCases) {
  TCalcSettings s;
  FormulaParser parser;
  const StageCase& k = kStageCases[1];
  TLossFraction lf = StageFraction();

  TCircuitData none = AcPreset();  // no stage at all
  EXPECT_EQ(DCDCSwitchCurrentAt(none, kDevice, lf, 1e-5, parser, s), 0.0);
  EXPECT_EQ(DCDCInductorCurrentAt(none, kDevice, lf, 1e-5, parser, s), 0.0);
  TCircuitData c = StagePreset(k);
  lf.UseDCDCNumber = 1;  // beyond the list
  EXPECT_EQ(DCDCDiodeCurrentAt(c, kDevice, lf, 7e-5, parser, s), 0.0);
  lf.UseDCDCNumber = 0;

  // No on-time, no off-time: no 0/0.
  c.DCDCs[0].Ddc = 0;
  EXPECT_EQ(DCDCSwitchCurrentAt(c, kDevice, lf, 0, parser, s), 0.0);
  c.DCDCs[0].Ddc = 1;
  EXPECT_EQ(DCDCDiodeCurrentAt(c, kDevice, lf, 5e-5, parser, s), 0.0);
  c.DCDCs[0].Ddc = 0.5;

  // An own DC formula of 0.5 halves the on-time; the stage's currents stay.
  // Boost at d 0.25: on-time 25 us, ripple (800 - 400) V * 75 us / 1 mH = 30 A.
  parser.ClearParameters();
  parser.AddParameter("t");
  lf.DeviceCurrentUseOwnDCEquation = true;
  lf.DeviceCurrentOwnDCEquation = "0,5";
  EXPECT_NEAR(DCDCSwitchCurrentAt(c, kDevice, lf, 10e-6, parser, s), 25 - 15 + 30 * 0.4, 1e-9);
  EXPECT_EQ(DCDCSwitchCurrentAt(c, kDevice, lf, 30e-6, parser, s), 0.0);
  EXPECT_NEAR(DCDCDiodeCurrentAt(c, kDevice, lf, 30e-6, parser, s), 25 + 15 - 30 * 5.0 / 75, 1e-9);
  lf.DeviceCurrentOwnDCEquation = "1/(t-t)";
  EXPECT_THROW(DCDCSwitchCurrentAt(c, kDevice, lf, 10e-6, parser, s), CalcError);
  lf.DeviceCurrentUseOwnDCEquation = false;

  // Without a switching frequency or an inductance there is no period.
  lf.SwitchingFrequencyValue = 0;
  EXPECT_THROW(DCDCSwitchCurrentAt(c, kDevice, lf, 1e-5, parser, s), CalcError);
  lf.SwitchingFrequencyValue = 10000;
  c.DCDCs[0].Ldc_v = 0;
  EXPECT_THROW(DCDCDiodeCurrentAt(c, kDevice, lf, 7e-5, parser, s), CalcError);
}

// ---------------------------------------------------------------- duty cycle

namespace {

struct DutyCase {
  const char* name;
  int levels;                 // 2: {0, 800}; 3: {0, 400, 800}; 1: {0}
  uint8_t modulation, gating, level;
  double t;
  double expected;
  void (*tweak)(TLossFraction&) = nullptr;
};

const double kS = std::sin(kPi / 4);  // sin(wt) at 2.5 ms

const DutyCase kDutyCases[] = {
    // Always on, whatever scale, offset or inversion say; closed gate gives 0.
    {"on", 2, 0, 0, 1, 0.0025, 1},
    {"on inverted, scale 0", 2, 0, 0, 1, 0.0025, 1,
     [](TLossFraction& lf) { lf.Inverted = true; lf.DutyCycleScale = 0; }},
    {"on, closed gate", 3, 0, 3, 1, 0.001, 0},
    // DC: M = 1, then even-level offset, scale and offset.
    {"dc", 2, 1, 0, 1, 0.013, 1},
    {"dc halved", 2, 1, 0, 1, 0.013, 0.5, [](TLossFraction& lf) { lf.DutyCycleScale = 0.5; }},
    // Two levels, level 1: D = 0.5 M Mac + 0.5.
    {"sine", 2, 2, 0, 1, 0.0025, 0.5 * kS * 0.8 + 0.5},
    {"sine negative half-wave", 2, 2, 0, 1, 0.0125, 0.5 * -kS * 0.8 + 0.5},
    {"sine at its crest", 2, 2, 0, 1, 0.005, 0.5 * 0.8 + 0.5},
    {"sine shifted half-wave", 2, 2, 0, 1, 0.0125, 0.5 * kS * 0.8 + 0.5,
     [](TLossFraction& lf) { lf.DuringNegativeHalfwave = true; }},
    {"third harmonic", 2, 3, 0, 1, 0.0025,
     0.5 * (kS + std::sin(3 * kPi / 4) / (3 * std::numbers::sqrt3)) * 0.8 + 0.5},
    {"unknown modulation", 2, 12, 0, 1, 0.0025, 0.5},
    // Limits: 1.2 becomes 0 with AboveOneToZero, 1 without.
    {"above one to zero", 2, 1, 0, 1, 0.0025, 0, [](TLossFraction& lf) {
       lf.DutyCycleOffset = 0.2;
       lf.AboveOneToZero = true;
     }},
    {"above one limited", 2, 1, 0, 1, 0.0025, 1, [](TLossFraction& lf) { lf.DutyCycleOffset = 0.2; }},
    {"below zero limited", 2, 2, 0, 1, 0.0025, 0, [](TLossFraction& lf) { lf.DutyCycleOffset = -2; }},
    // Inversion: even levels at level 1 always 1 - D.
    {"inverted even", 2, 2, 0, 1, 0.0025, 1 - (0.5 * kS * 0.8 + 0.5),
     [](TLossFraction& lf) { lf.Inverted = true; }},
    // Three levels: U = 800 * sin * 0.8 = 452.5 V at 2.5 ms.
    {"3 levels, level 1 saturates", 3, 2, 0, 1, 0.0025, 1},
    {"3 levels, level 2", 3, 2, 0, 2, 0.0025, (800 * kS * 0.8 - 400) / 400},
    {"3 levels, level 2 inverted", 3, 2, 0, 2, 0.0025, 1 - (800 * kS * 0.8 - 400) / 400,
     [](TLossFraction& lf) { lf.Inverted = true; }},
    {"3 levels, inverted zero stays 0", 3, 2, 0, 2, 0.001, 0, [](TLossFraction& lf) { lf.Inverted = true; }},
    {"3 levels, level beyond the list", 3, 2, 0, 7, 0.0025, (800 * kS * 0.8 - 400) / 400},
    {"3 levels, level 0 reads level 1", 3, 2, 0, 0, 0.001, 800 * std::sin(0.1 * kPi) * 0.8 / 400},
    // Gates of level 2 (400..800 V), u = 800 sin(wt).
    {"gate band open", 3, 1, 1, 2, 0.0025, 1},
    {"gate band closed", 3, 1, 1, 2, 0.001, 0},
    {"gate below open", 3, 1, 2, 1, 0.001, 1},
    {"gate below closed", 3, 1, 2, 1, 0.0025, 0},
    {"gate below closed, negative", 3, 1, 2, 1, 0.015, 0},
    {"gate above open", 3, 1, 3, 1, 0.0025, 1},
    {"gate above closed", 3, 1, 3, 1, 0.001, 0},
    // Flat-top: the table is 1 around a quarter period, so is the envelope.
    {"flat-top flat", 2, 11, 0, 1, 0.005, 1},
    // Too few levels: nothing to gate or modulate between; "always on" needs none.
    {"one level", 1, 2, 0, 1, 0.0025, 0},
    {"one level, DC", 1, 1, 0, 1, 0.0025, 0},
    {"one level, always on", 1, 0, 0, 1, 0.0025, 1},
    {"one level, always on, gated", 1, 0, 1, 1, 0.0025, 1},
};

TCircuitData LevelPreset(int levels) {
  TCircuitData c = AcPreset();
  c.General.NrOfVoltageLevels = static_cast<uint8_t>(levels);
  if (levels == 1) c.General.LevelVoltagesValues = {0};
  if (levels == 3) c.General.LevelVoltagesValues = {0, 400, 800};
  return c;
}

}  // namespace

TEST(Waveforms, DutyCycleByModulationGatingAndLevel) {
  TCalcSettings s;
  for (const auto& k : kDutyCases) {
    const TCircuitData c = LevelPreset(k.levels);
    TLossFraction lf = Fraction();
    lf.TypeOfModulation = k.modulation;
    lf.TypeOfGating = k.gating;
    lf.UseLevelNumber = k.level;
    if (k.tweak) k.tweak(lf);
    EXPECT_NEAR(CalcDutyCycleAt(c, kDevice, lf, k.t, s), k.expected, 1e-12) << k.name;
  }
}

TEST(Waveforms, SpaceVectorDutyCyclesUseTheModulationWithoutMac) {
  TCalcSettings s;
  TLossFraction lf = Fraction();
  for (uint8_t type = 4; type <= 10; ++type) {
    lf.TypeOfModulation = type;
    TCircuitData c = AcPreset();
    const double M = SpaceVectorDutyAt(c, type, 0.0031, s);
    EXPECT_NEAR(CalcDutyCycleAt(c, kDevice, lf, 0.0031, s), 0.5 * M + 0.5, 1e-12) << int(type);
    // Single-phase: divided by the number of level steps first.
    c.General.NrOfPhases = 1;
    c.General.LevelVoltagesValues = {0, 400, 800};
    c.General.NrOfVoltageLevels = 3;
    EXPECT_NEAR(CalcDutyCycleAt(c, kDevice, lf, 0.0031, s), std::clamp(M, 0.0, 1.0), 1e-12) << int(type);
  }
}

// ---------------------------------------------------------------- space vector

namespace {
// Phase voltages of the symmetric three-phase system whose phase a is the
// converter voltage.
struct Phases {
  double a, max, min;
};
Phases PhasesAt(double peak, double t) {
  const double w = 2 * kPi * 50 * t;
  const double a = peak * std::sin(w), b = peak * std::sin(w - 2 * kPi / 3), c = peak * std::sin(w + 2 * kPi / 3);
  return {a, std::max({a, b, c}), std::min({a, b, c})};
}
}  // namespace

// Continuous space-vector modulation is the sine with min-max injection; the
// discontinuous ones clamp the phase to the lower or the upper DC rail.
TEST(Waveforms, SpaceVectorMatchesCarrierBasedEquivalents) {
  TCalcSettings s;
  const TCircuitData c = AcPreset();
  const double peak = 230 * std::numbers::sqrt2, Um = 800;
  for (int k = 0; k < 400; ++k) {
    const double t = (k + 0.37) * 0.02 / 400;
    const Phases p = PhasesAt(peak, t);
    const double centred = 2 * (p.a - (p.max + p.min) / 2) / Um;
    const double low = 2 * (p.a - p.min) / Um - 1;
    const double high = 1 - 2 * (p.max - p.a) / Um;
    EXPECT_NEAR(SpaceVectorDutyAt(c, 4, t, s), centred, 1e-12) << t;
    EXPECT_NEAR(SpaceVectorDutyAt(c, 5, t, s), low, 1e-12) << t;
    EXPECT_NEAR(SpaceVectorDutyAt(c, 6, t, s), high, 1e-12) << t;
    // The switching variants take one of the two, their inverse the other.
    const double v7 = SpaceVectorDutyAt(c, 7, t, s), v8 = SpaceVectorDutyAt(c, 8, t, s);
    const double v9 = SpaceVectorDutyAt(c, 9, t, s), v10 = SpaceVectorDutyAt(c, 10, t, s);
    const bool oddSector = SpaceVectorSectorAt(c, t + 0.01, s) % 2 == 1;
    EXPECT_NEAR(v7, oddSector ? low : high, 1e-12) << t;
    EXPECT_NEAR(v8, oddSector ? high : low, 1e-12) << t;
    const double theta = SpaceVectorAngleAt(c, t, s);
    const bool mid = std::fmod(theta, 2 * kPi / 3) >= kPi / 3;
    EXPECT_NEAR(v9, mid ? high : low, 1e-12) << t;
    EXPECT_NEAR(v10, mid ? low : high, 1e-12) << t;
    // Geometry: the angle runs with the grid, the magnitude is the peak.
    EXPECT_NEAR(theta, 2 * kPi * 50 * t, 1e-9) << t;
    EXPECT_NEAR(SpaceVectorMagnitudeAt(c, t, s), peak, 1e-9);
    EXPECT_NE(SpaceVectorSectorAt(c, t, s), 0);
  }
  // Sectors follow the angle of the vector half a period later.
  // Sector 1 spans vector angles 0..60 degrees; the vector lags the grid by 90.
  struct { double t; int sector; } sectors[] = {{0.0005, 5}, {0.004, 6}, {0.007, 1}, {0.0105, 2}, {0.014, 3}, {0.017, 4}};
  for (const auto& k : sectors) EXPECT_EQ(SpaceVectorSectorAt(c, k.t, s), k.sector) << k.t;
}

TEST(Waveforms, SpaceVectorNeedsADcVoltage) {
  TCalcSettings s;
  TCircuitData c = AcPreset();
  c.DCAC.Uin = 0;
  c.General.LevelVoltagesValues = {0, 0};
  EXPECT_THROW(SpaceVectorDutyAt(c, 4, 0.003, s), CalcError);
}

// ---------------------------------------------------------------- flat-top

TEST(Waveforms, FlattopTableAsStored) {
  struct { int k; double v; } entries[] = {{0, 0.01174932}, {3, 0.08501049}, {50, 0.93861073},
                                            {55, 0.99407434}, {56, 1.0}, {103, 1.0}, {104, 0.99338524},
                                            {159, 0.01026013}, {160, -0.01174932}, {263, -1.0},
                                            {319, -0.01026013}};
  for (const auto& e : entries) EXPECT_EQ(D_60deg_Table[e.k], e.v) << e.k;
  for (int k = 0; k < 160; ++k) EXPECT_EQ(D_60deg_Table[k + 160], -D_60deg_Table[k]) << k;
  // The rising part is a sine (within 5e-5 of 1.9415 sin(1.125 k + 30.6 deg) - 1);
  // its second differences catch a wrong digit down to the eighth decimal.
  const double c = 4 * std::pow(std::sin(1.125 * kPi / 360), 2);
  for (int k = 3; k <= 50; ++k) {
    EXPECT_NEAR(D_60deg_Table[k], 1.9415 * std::sin((1.125 * k + 30.6) * kPi / 180) - 1, 5e-5) << k;
    if (k > 3 && k < 50) {
      EXPECT_NEAR(D_60deg_Table[k - 1] - 2 * D_60deg_Table[k] + D_60deg_Table[k + 1], -c * (D_60deg_Table[k] + 1),
                  3e-8) << k;
    }
  }
}

TEST(Waveforms, FlattopEnvelopeAndDuty) {
  TCalcSettings s;
  const TCircuitData c = AcPreset();  // Mac 0.8
  const double T = s.GridPeriod;
  struct { double x, v; } env[] = {{0, 0.8},       {T / 6, 1},      {T / 4, 1},     {T / 3, 1},
                                   {T / 2, 0.8},   {2 * T / 3, 1},  {5 * T / 6, 1}, {T, 0},
                                   {-T / 10, 0}};
  for (const auto& e : env) EXPECT_NEAR(FlattopEnvelopeAt(c, e.x, s), e.v, 1e-12) << e.x / T;
  // Just past the joints the envelope falls from 1 steeply but without a jump.
  EXPECT_GT(FlattopEnvelopeAt(c, T / 3 + 1e-12, s), 0.9999);
  EXPECT_GT(FlattopEnvelopeAt(c, 5 * T / 6 + 1e-12, s), 0.9999);

  // Whole periods fold onto the first one.
  EXPECT_EQ(FlattopDutyAt(c, -T, s), FlattopDutyAt(c, 0, s));
  EXPECT_NEAR(FlattopDutyAt(c, 2 * T + 0.003, s), FlattopDutyAt(c, 0.003, s), 1e-12);
  EXPECT_NEAR(FlattopDutyAt(c, 0, s), 0.8 * 0.01174932, 1e-15);
  // Between entry 319 and entry 0 the table wraps round.
  const double x = 319.5 / 320 * T;
  EXPECT_NEAR(FlattopDutyAt(c, x, s),
              FlattopEnvelopeAt(c, x, s) * (D_60deg_Table[319] + D_60deg_Table[0]) / 2, 1e-15);
  TCalcSettings zero = s;
  zero.GridPeriod = 0;
  EXPECT_THROW(FlattopDutyAt(c, 0.001, zero), CalcError);
}
