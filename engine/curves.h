#pragma once
// Curve fits, evaluation of fitted curves, interpolation between neighbouring
// curves, the resistance of a resistor device and the periodic thermal
// impedance.
//
// Models of TCoefficients:
//   logarithmic: y = Alpha * ln(1 + Beta * x) + Gamma * x
//   polynomial:  y = Alpha + Beta * x + Gamma * x^2
// LeftX/RightX and the end steps (dx, dy of the first two and the last two
// points, taken from the points ordered by x) serve the linear extrapolation
// past the ends.
//
// The evaluation and interpolation routines keep no state and may run on
// several threads at once; they allocate nothing, and report (through
// AddReport) only while reporting is enabled.
#include <cstdint>

#include "engine/model.h"

// ---------------------------------------------------------------- fits
// Both fits read min(Count, X.size(), Y.size()) points, skip points that are not
// finite, work on the points ordered by x and always give finite coefficients
// of their own model.
//
// Levenberg-Marquardt fit of the logarithmic model. With no points all zeros;
// with fewer than three points, or when the optimiser fails or does not
// converge, Alpha = Beta = 0 and Gamma = the least-squares slope through the
// origin, and a warning is reported.
TCoefficients FitLogarithmicTrendline(const TStuetzpunkte& Points);

// Linear least-squares fit of the polynomial model (degree 2). With no points
// all zeros; one point or one distinct x gives the constant mean of y; two
// distinct x give the least-squares straight line.
TCoefficients FitPolynomialTrendline(const TStuetzpunkte& Points);

// Refit of every curve of a switch (types 1, 2): conduction curves by the
// device's trendline method, switch-on and switch-off energies over current and
// over gate resistor. Coefficient arrays are resized to the number of sets.
void CalcSwitchCoefficients(TDevice& Device);
// Refit of a diode (type 3): conduction curves, recovery energies over current
// and over gate resistor, reverse-recovery charges.
void CalcDiodeCoefficients(TDevice& Device);

// ---------------------------------------------------------------- evaluation
// The fitted curve at x, extrapolated linearly past its ends (past the right
// end always rising with |dyRight| / dxRight). CalcVoltageDrop and CalcEnergy
// report an x outside [LeftX, RightX] and give 0 (with a report) for a result
// that is not >= 0; CalcPolynomialValue neither reports nor clamps.
double CalcVoltageDrop(const TCoefficients& Coefficients, bool Polynomial, double x);
double CalcEnergy(const TCoefficients& Coefficients, double x);
double CalcPolynomialValue(const TCoefficients& Coefficients, double x);

// ---------------------------------------------------------------- interpolation
// Linear interpolation at parameter P between curve A (measured at PA) and
// curve B (measured at PB), extended past them; PA = PB gives curve A. A result
// that is not >= 0 is reported and becomes 0. Callers pass the curve of the
// higher index of a lookup as A, the lower one as B.

// Voltage drop at current x, junction temperature P; Method is the device's
// ConductionLossTrendlineMethod (0 logarithmic, otherwise polynomial).
double CalcInterpolatedVoltageDrop(int32_t P, const TCoefficients& A, const TCoefficients& B,
                                   uint8_t Method, int32_t PB, int32_t PA, double x);
// Switching energy at current x, DC voltage P. With PA = PB the energy of A is
// scaled by P / PA (unscaled when PA = 0).
double CalcInterpolatedEnergy(uint16_t P, const TCoefficients& A, const TCoefficients& B,
                              uint16_t PB, uint16_t PA, double x);
// Switching energy at gate resistor x, junction temperature P.
double CalcInterpolatedEnergyRg(int32_t P, const TCoefficients& A, const TCoefficients& B,
                                int32_t PB, int32_t PA, double x);
// Reverse-recovery charge at dIf/dt x, forward current P, between the sets of
// forward currents PA and PB (curves by CalcPolynomialValue).
double CalcInterpolatedQrr(const TCoefficients& A, const TCoefficients& B, uint16_t PA,
                           uint16_t PB, double P, double x);
// Interpolates two values already computed: yA at PA, yB at PB. Equal values or
// PA = PB give yA.
double CalcInterpolatedValue(int32_t P, int32_t PA, int32_t PB, double yA, double yB);

// Recovery energy (J) of one module from the reverse-recovery charges: the
// charge interpolated at forward current I (A, module current) and the device's
// dIfdt between the sets around I, then between the temperatures around T,
// times the voltage V (per chip in series). 0 when a lookup finds no curve.
double CalcRecoveryEnergyFromQrr(int32_t T, const TDevice& Device, double V, double I);

// ---------------------------------------------------------------- others
// Resistance (Ohm) of a resistor device at T (degrees C) from its
// ResistorLosses. Throws CalcError for a zero area or a result that is not finite.
double CalcResistance(const TDevice& Device, int32_t T);

// Thermal impedance junction to case (K/W) of a periodic pulse train with duty
// cycle D at frequency f (Hz), summed over the Foster terms; terms with
// f * tau = 0 are skipped. D = 1 gives the static sum.
double CalcPeriodicZth(const TDevice& Device, double D, double f);
