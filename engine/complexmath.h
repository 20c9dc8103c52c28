#pragma once
// Complex arithmetic for the Cardano solution of the dualx duty cycle, and the
// real wrappers the waveform and loss routines use. Pure functions, any thread.
// Faults raise CalcError (division by zero, root of a negative real, overflow).

struct TComplex {
  double re = 0;
  double im = 0;
  friend bool operator==(const TComplex&, const TComplex&) = default;
};

TComplex zdcplx(double re, double im);
TComplex zdadd(const TComplex& x, const TComplex& y);
TComplex zdsub(const TComplex& x, const TComplex& y);
TComplex zdmul(const TComplex& x, const TComplex& y);
// y must not be zero.
TComplex zddiv(const TComplex& x, const TComplex& y);
// z to the power w, principal value: exp(w · Ln z), arg z in (-pi, pi].
// w = 0 gives 1 (also for z = 0); z = 0 gives 0 when neither part of w is
// negative, else the largest finite Double.
TComplex zdpow(const TComplex& z, const TComplex& w);
// Principal square root; the imaginary part takes the sign of z's imaginary
// part (also of a signed zero).
TComplex zdsqrt(const TComplex& z);

double RealAbs(double x);
double RealSin(double x);
// x < 0 raises CalcError.
double RealSqrt(double x);
