/*
 * Example loss plug-in, built with the tests in three forms:
 *   full     every entry point;
 *   minimal  (ZP_EXAMPLE_MINIMAL) only DLLGetName and DLLCalcPcond;
 *   nan      (ZP_EXAMPLE_NAN) the full form whose DLLCalcPcond returns NaN.
 *
 * Conduction: an on-resistance carrying the AC current,
 *   p(t) = OnResistance * (Iac_peak * DeviceCurrentScale * sin(2 pi f (t - t_cosphi)))^2.
 * Switching: energies proportional to current and switching voltage,
 *   Eon = 1e-6 J/(A V) * |i(t)| * SwitchingVoltageValue, Eoff = 2 Eon, Erec = Eon / 2.
 * DLLConfigure sends message 7 with two empty values, DLLAbout message 8 with
 * a text and a number, DLLDestroy message 99.
 */
#include <math.h>
#include <stddef.h>

#include "engine/plugin_api.h"

#ifndef ZP_EXAMPLE_MINIMAL
static ZPMessageCallback g_callback = NULL;
#endif

static double Current(double t, const ZPCircuitData* c, const ZPLossFraction* lf, const ZPCalcSettings* s) {
  const double w = 2.0 * 3.14159265358979323846 * s->GridFrequency;
  return c->DCAC.Iac_peak * lf->DeviceCurrentScale * sin(w * (t - c->DCAC.t_cosphi));
}

const char* DLLGetName(void) {
#if defined(ZP_EXAMPLE_MINIMAL)
  return "Beispiel (minimal)";
#elif defined(ZP_EXAMPLE_NAN)
  return "Beispiel (NaN)";
#else
  return "Beispiel";
#endif
}

double DLLCalcPcond(double t, const ZPCircuitData* Circuit, const ZPDevice* Device,
                    const ZPLossFraction* LossFraction, const ZPCalcSettings* Settings) {
#ifdef ZP_EXAMPLE_NAN
  (void)t, (void)Circuit, (void)Device, (void)LossFraction, (void)Settings;
  return NAN;
#else
  const double i = Current(t, Circuit, LossFraction, Settings);
  return Device->OnResistance * i * i;
#endif
}

#ifndef ZP_EXAMPLE_MINIMAL

static double Eon(double t, const ZPCircuitData* c, const ZPLossFraction* lf, const ZPCalcSettings* s) {
  return 1e-6 * fabs(Current(t, c, lf, s)) * lf->SwitchingVoltageValue;
}

void DLLCreate(ZPMessageCallback Callback) { g_callback = Callback; }

void DLLDestroy(void) {
  if (g_callback) g_callback(99, NULL, NULL);
  g_callback = NULL;
}

void DLLConfigure(void) {
  ZPVariant empty;
  empty.Type = ZP_VARIANT_EMPTY;
  empty.Value.Integer = 0;
  if (g_callback) g_callback(7, &empty, &empty);
}

void DLLAbout(void) {
  ZPVariant text, number;
  text.Type = ZP_VARIANT_TEXT;
  text.Value.Text.Text = "Beispiel-Plugin";
  text.Value.Text.Length = 15;
  number.Type = ZP_VARIANT_REAL;
  number.Value.Real = 2.5;
  if (g_callback) g_callback(8, &text, &number);
}

double DLLCalcPswon(double t, const ZPCircuitData* Circuit, const ZPDevice* Device,
                    const ZPLossFraction* LossFraction, const ZPCalcSettings* Settings) {
  (void)Device;
  return Eon(t, Circuit, LossFraction, Settings);
}

double DLLCalcPswoff(double t, const ZPCircuitData* Circuit, const ZPDevice* Device,
                     const ZPLossFraction* LossFraction, const ZPCalcSettings* Settings) {
  (void)Device;
  return 2 * Eon(t, Circuit, LossFraction, Settings);
}

double DLLCalcPswrec(double t, const ZPCircuitData* Circuit, const ZPDevice* Device,
                     const ZPLossFraction* LossFraction, const ZPCalcSettings* Settings) {
  (void)Device;
  return 0.5 * Eon(t, Circuit, LossFraction, Settings);
}

#endif
