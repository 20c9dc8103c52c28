/* ZephalonLib: drives a calculation of a running Zephalon over its remote-control
 * server on 127.0.0.1. Load libZephalonLib.so (link it or dlopen it) and call the
 * functions from one thread at a time, in this order: ZPInit, optionally ZPConfig,
 * ZPCalcSetup with the number of devices in Zephalon's project, ZPCalc as often as
 * needed, ZPClose. ZPAbout may be called at any time. No function lets an error
 * reach the caller; each ends with its own result. */
#ifndef ZEPHALONLIB_H
#define ZEPHALONLIB_H

#if defined(ZEPHALONLIB_BUILD)
#define ZEPHALONLIB_API __attribute__((visibility("default")))
#else
#define ZEPHALONLIB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the list of device IDs from the settings and connects to the server on
 * `port` (truncated toward zero; 1..65535). A second call first releases the
 * state of the first, as ZPClose does. */
ZEPHALONLIB_API void ZPInit(double port);

/* The number of devices in Zephalon's device list, which is the number of records
 * every answer holds (truncated toward zero). ZPCalc refuses to run until it has
 * been set to 1 or more. */
ZEPHALONLIB_API void ZPCalcSetup(double deviceCount);

/* One calculation. `inputs` holds 7 + n values, n being the number of device IDs in
 * the list: DC input voltage (V), maximum input current (A), RMS grid voltage (V),
 * AC output power (kW), heatsink temperature (°C), power factor (negative:
 * capacitive), grid frequency (Hz), then one junction temperature (°C) per listed
 * device. `outputs` receives 5 values per listed device among the first
 * `deviceCount` lines: conduction, switch-on, switch-off and recovery losses (W)
 * and junction temperature (°C). A positive `inputCount` or `outputCount` gives the
 * length of the array; the call then never reads or writes past it and refuses
 * arrays shorter than the list needs. 0 means "not given".
 * Result: 1.0 when every one of the first `deviceCount` listed devices was found
 * in the answer, -2.0 when some were not (the found ones are written all the
 * same), -1.0 when nothing could be calculated (no set-up, a list line that is
 * not a braced GUID, an array too short, no connection, no complete answer in
 * time); outputs are then unchanged. */
ZEPHALONLIB_API double ZPCalc(const double* inputs, double inputCount, double* outputs, double outputCount);

/* Shows the configuration window (the device-ID list) modally; returns 1.0. */
ZEPHALONLIB_API double ZPConfig(void);

/* Shows the about window modally. */
ZEPHALONLIB_API void ZPAbout(void);

/* Closes the connection and stores the device-ID list. */
ZEPHALONLIB_API void ZPClose(void);

/* Function types for hosts that look the functions up with dlsym(). */
typedef void (*ZPInitFunc)(double);
typedef void (*ZPCalcSetupFunc)(double);
typedef double (*ZPCalcFunc)(const double*, double, double*, double);
typedef double (*ZPConfigFunc)(void);
typedef void (*ZPAboutFunc)(void);
typedef void (*ZPCloseFunc)(void);

#ifdef __cplusplus
}
#endif

#endif
