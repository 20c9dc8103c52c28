#pragma once
// Instantaneous quantities that the loss integrations sample: grid voltage, AC
// current and power, the ripple envelopes, the converter voltage and its space
// vector, the DC/DC branch currents within a switching period, and the duty
// cycle of a loss fraction. All are pure functions of the preset (after
// CalcCircuitValues), the loss fraction (after EvalLossFractionValues), the
// settings and t; none allocates.
#include <array>

#include "engine/model.h"

class FormulaParser;

// The two shapes the plotter and the loss routines take by reference. The
// device is carried along for the plotter and not read here.
using TTimeFunction = double (*)(const TCircuitData& Circuit, const TDevice& Device,
                                 const TLossFraction& LossFraction, double t,
                                 const TCalcSettings& Settings);
using TParserTimeFunction = double (*)(const TCircuitData& Circuit, const TDevice& Device,
                                       const TLossFraction& LossFraction, double t,
                                       FormulaParser& Parser, const TCalcSettings& Settings);

// One grid period of the 60-degree flat-top modulation in steps of 1/320 period.
extern const std::array<double, 320> D_60deg_Table;

// ---------------------------------------------------------------- AC side

double GridVoltageAt(const TCircuitData& Circuit, const TDevice& Device,
                     const TLossFraction& LossFraction, double t, const TCalcSettings& Settings);
double ACCurrentAt(const TCircuitData& Circuit, const TDevice& Device,
                   const TLossFraction& LossFraction, double t, const TCalcSettings& Settings);
double ACPowerAt(const TCircuitData& Circuit, const TDevice& Device,
                 const TLossFraction& LossFraction, double t, const TCalcSettings& Settings);
double ConverterVoltageAt(const TCircuitData& Circuit, const TDevice& Device,
                          const TLossFraction& LossFraction, double t,
                          const TCalcSettings& Settings);
double ConverterVoltageAlphaAt(const TCircuitData& Circuit, const TDevice& Device,
                               const TLossFraction& LossFraction, double t,
                               const TCalcSettings& Settings);
double ConverterVoltageBetaAt(const TCircuitData& Circuit, const TDevice& Device,
                              const TLossFraction& LossFraction, double t,
                              const TCalcSettings& Settings);
// Throw CalcError when Mac is 0.
double ACCurrentUpperEnvelopeAt(const TCircuitData& Circuit, const TDevice& Device,
                                const TLossFraction& LossFraction, double t,
                                const TCalcSettings& Settings);
double ACCurrentLowerEnvelopeAt(const TCircuitData& Circuit, const TDevice& Device,
                                const TLossFraction& LossFraction, double t,
                                const TCalcSettings& Settings);

// ---------------------------------------------------------------- DC/DC stage

// Currents of stage UseDCDCNumber within the fraction's switching period. 0 when
// the stage is missing or its type unknown. Throw CalcError for a switching
// frequency or inductance of 0 where the current depends on it; the fraction's
// own DC formula may throw the evaluator's errors.
double DCDCSwitchCurrentAt(const TCircuitData& Circuit, const TDevice& Device,
                           const TLossFraction& LossFraction, double t, FormulaParser& Parser,
                           const TCalcSettings& Settings);
double DCDCDiodeCurrentAt(const TCircuitData& Circuit, const TDevice& Device,
                          const TLossFraction& LossFraction, double t, FormulaParser& Parser,
                          const TCalcSettings& Settings);
double DCDCInductorCurrentAt(const TCircuitData& Circuit, const TDevice& Device,
                             const TLossFraction& LossFraction, double t, FormulaParser& Parser,
                             const TCalcSettings& Settings);

// ---------------------------------------------------------------- duty cycle

// Relative on-time 0..1 of the loss fraction at t: gating by the voltage
// levels, one of twelve modulation schemes, scale, offset, limits, inversion.
double CalcDutyCycleAt(const TCircuitData& Circuit, const TDevice& Device,
                       const TLossFraction& LossFraction, double t, const TCalcSettings& Settings);

double SineModulationAt(double t, const TCalcSettings& Settings);
double ThirdHarmonicModulationAt(double t, const TCalcSettings& Settings);

// Space vector of the converter voltage; Type is the fraction's modulation type
// (4..10) and picks the share of the zero vectors.
int SpaceVectorSectorAt(const TCircuitData& Circuit, double t, const TCalcSettings& Settings);
double SpaceVectorMagnitudeAt(const TCircuitData& Circuit, double t, const TCalcSettings& Settings);
double SpaceVectorAngleAt(const TCircuitData& Circuit, double t, const TCalcSettings& Settings);
// In [-1, 1]; throws CalcError when the largest DC voltage is 0.
double SpaceVectorDutyAt(const TCircuitData& Circuit, uint8_t Type, double t,
                         const TCalcSettings& Settings);

// 60-degree flat-top modulation.
double FlattopEnvelopePart1(const TCircuitData& Circuit, double x, const TCalcSettings& Settings);
double FlattopEnvelopePart2(const TCircuitData& Circuit, double x, const TCalcSettings& Settings);
double FlattopEnvelopeAt(const TCircuitData& Circuit, double x, const TCalcSettings& Settings);
// Throws CalcError when the grid period is not positive.
double FlattopDutyAt(const TCircuitData& Circuit, double t, const TCalcSettings& Settings);

// x - y * trunc(x / y).
double FloatMod(double x, double y);
