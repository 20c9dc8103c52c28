/*
 * Binary interface of Zephalon loss plug-ins.
 *
 * A plug-in is a shared library (file name ending in ".so") in the program's
 * "Plugins" folder. It runs inside the program, with the program's rights.
 * The program looks up the entry points below by name; every one is optional.
 *
 *   DLLGetName      once after loading; the display name (UTF-8, zero
 *                   terminated; the program reads at most ZP_NAME_MAX bytes)
 *   DLLCreate       once after the look-ups, with the message callback
 *   DLLDestroy      once before the library is released
 *   DLLConfigure    the user clicked the plug-in's "configuration" item
 *   DLLAbout        the user clicked the plug-in's "info" item
 *   DLLCalcPcond    conduction loss in W of the whole device at t
 *   DLLCalcPswon    switch-on energy in J of the whole device at the event t
 *   DLLCalcPswoff   switch-off energy in J
 *   DLLCalcPswrec   recovery energy in J
 *   DLLSendMessage  looked up and kept, never called
 *
 * The loss entry points are called only for loss fractions with
 * DeviceCurrentType 6 and only while the user has enabled the plug-in. They are
 * called from the GUI thread and, during a benchmark run, from several worker
 * threads at the same time: they must be reentrant. Negative results count as
 * 0; a result that is not a finite number counts as 0 and is reported.
 *
 * The records passed are read-only copies of the program's records, valid for
 * the duration of the call only. t is the instant in seconds within the
 * calculated period. Values are those of the moment of the call: the preset's
 * derived values and the loss fraction's formula values are current.
 *
 * Layout: the program's records mirrored in field order with natural
 * alignment (64-bit C ABI, little-endian). Texts are UTF-8 with a byte length
 * (zero-terminated as well), dynamic arrays a pointer and an element count,
 * Booleans one byte (0 false, 1 true).
 *
 * The message callback may be called from any thread; the program shows the
 * message on its GUI thread (from another thread it is queued and the call
 * returns at once). Data1 and Data2 may be NULL (shown as empty).
 */
#ifndef ZEPHALON_PLUGIN_API_H
#define ZEPHALON_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define ZP_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ZP_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define ZP_EXPORT __attribute__((visibility("default")))
#define ZP_NAME_MAX 256

typedef uint8_t ZPBool;

typedef struct ZPString {
  const char* Text; /* never NULL: "" for the empty text */
  uint64_t Length;  /* bytes, without the terminating zero */
} ZPString;

typedef struct ZPGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} ZPGuid;

typedef struct ZPDoubleArray {
  const double* Items; /* NULL when Count is 0 */
  uint64_t Count;
} ZPDoubleArray;

typedef struct ZPWordArray {
  const uint16_t* Items;
  uint64_t Count;
} ZPWordArray;

typedef struct ZPDoubleArrays {
  const ZPDoubleArray* Items;
  uint64_t Count;
} ZPDoubleArrays;

typedef struct ZPStringArray {
  const ZPString* Items;
  uint64_t Count;
} ZPStringArray;

/* ------------------------------------------------------------ settings */

typedef struct ZPCalcSettings {
  int32_t IntegrationSteps;
  double GridFrequency; /* Hz */
  double GridPeriod;    /* s */
  int32_t HeatsinkTemperature; /* degrees C */
  ZPBool UseRealModules;
  ZPBool SetSwitchOffLossToZeroOnZeroCurrent;
} ZPCalcSettings;

/* ------------------------------------------------------------ curves */

typedef struct ZPCoefficients {
  double Alpha, Beta, Gamma;
  double LeftX, dyLeft, dxLeft;
  double RightX, dyRight, dxRight;
} ZPCoefficients;

typedef struct ZPCoefficientsArray {
  const ZPCoefficients* Items;
  uint64_t Count;
} ZPCoefficientsArray;

typedef struct ZPConductionLosses {
  int32_t Temperature;
  double GateVoltage;
  ZPDoubleArray Currents;
  ZPDoubleArray VoltageDrops;
  ZPCoefficients Coefficients;
} ZPConductionLosses;

typedef struct ZPSwitchingOnLosses {
  int32_t Temperature;
  double GateOnResistor;
  double GateOnVoltage;
  double GateOffVoltage;
  ZPWordArray Voltages;
  ZPDoubleArrays Currents;
  ZPDoubleArrays Eon; /* J */
  ZPCoefficientsArray Coefficients;
} ZPSwitchingOnLosses;

typedef struct ZPSwitchingOffLosses {
  int32_t Temperature;
  double GateOffResistor;
  double GateOnVoltage;
  double GateOffVoltage;
  ZPWordArray Voltages;
  ZPDoubleArrays Currents;
  ZPDoubleArrays Eoff; /* J */
  ZPCoefficientsArray Coefficients;
} ZPSwitchingOffLosses;

typedef struct ZPSwitchingOnRgLosses {
  int32_t Temperature;
  uint16_t Voltage;
  uint16_t Current;
  double GateOnVoltage;
  double GateOffVoltage;
  ZPDoubleArray Resistors;
  ZPDoubleArray Eon;
  ZPCoefficients Coefficients;
} ZPSwitchingOnRgLosses;

typedef struct ZPSwitchingOffRgLosses {
  int32_t Temperature;
  uint16_t Voltage;
  uint16_t Current;
  double GateOnVoltage;
  double GateOffVoltage;
  ZPDoubleArray Resistors;
  ZPDoubleArray Eoff;
  ZPCoefficients Coefficients;
} ZPSwitchingOffRgLosses;

typedef struct ZPSwitchingRecLosses {
  int32_t Temperature;
  double GateOnResistor;
  ZPWordArray Voltages;
  ZPDoubleArrays Currents;
  ZPDoubleArrays Erec;
  ZPCoefficientsArray Coefficients;
} ZPSwitchingRecLosses;

typedef struct ZPSwitchingRecRgLosses {
  int32_t Temperature;
  uint16_t Voltage;
  uint16_t Current;
  ZPDoubleArray Resistors;
  ZPDoubleArray Erec;
  ZPCoefficients Coefficients;
} ZPSwitchingRecRgLosses;

typedef struct ZPSwitchingReverseRecoveryCharges {
  int32_t Temperature;
  uint16_t Voltage;
  ZPWordArray Currents;
  ZPDoubleArrays dIfdt; /* A/s */
  ZPDoubleArrays Qrr;   /* C */
  ZPCoefficientsArray Coefficients;
} ZPSwitchingReverseRecoveryCharges;

typedef struct ZPResistorLosses {
  double Length;      /* m */
  double Area;        /* mm2 */
  double Rho;         /* Ohm mm2 / m */
  double Coefficient; /* 1/K */
  int32_t Temperature;
  ZPBool UseACLossEstimation;
  double PercentOfDCLosses;
} ZPResistorLosses;

#define ZP_ARRAY_OF(T) \
  typedef struct T##Array { \
    const T* Items; \
    uint64_t Count; \
  } T##Array

ZP_ARRAY_OF(ZPConductionLosses);
ZP_ARRAY_OF(ZPSwitchingOnLosses);
ZP_ARRAY_OF(ZPSwitchingOnRgLosses);
ZP_ARRAY_OF(ZPSwitchingOffLosses);
ZP_ARRAY_OF(ZPSwitchingOffRgLosses);
ZP_ARRAY_OF(ZPSwitchingRecLosses);
ZP_ARRAY_OF(ZPSwitchingRecRgLosses);
ZP_ARRAY_OF(ZPSwitchingReverseRecoveryCharges);

/* ------------------------------------------------------------ devices */

typedef struct ZPLossFraction {
  ZPGuid ID;
  ZPString Description;
  uint8_t TypeOfModulation;
  uint8_t TypeOfGating;
  ZPBool DuringNegativeHalfwave;
  ZPBool Inverted;
  uint8_t DeviceCurrentType; /* 6: losses from plug-ins */
  ZPString DeviceCurrentOwnEquation;
  ZPBool DeviceCurrentUseOwnDCEquation;
  ZPString DeviceCurrentOwnDCEquation;
  double DeviceCurrentScale;
  double DeviceCurrentOffset;
  double DutyCycleScale;
  double DutyCycleOffset;
  uint8_t UseLevelNumber;
  uint8_t UseDCDCNumber;
  ZPBool AboveOneToZero;
  ZPBool CalcSwitchingLossesForAllDC;
  ZPBool UseNegativeCurrent;
  ZPBool ExchangeSwitchOnOffCurrent;
  ZPBool CalcConductionLosses;
  double ScaleConductionLosses;
  ZPBool CalcSwitchingOnLosses;
  ZPBool CalcSwitchingOffLosses;
  ZPBool CalcSwitchingRecLosses;
  ZPString SwitchingVoltage;
  double SwitchingVoltageValue;   /* V */
  ZPString SwitchingFrequency;
  double SwitchingFrequencyValue; /* Hz */
  ZPString CurrentRipple;
  double CurrentRippleValue;      /* fraction */
  double ScaleSwitchingOnLosses;
  double ScaleSwitchingOffLosses;
  double ScaleSwitchingRecLosses;
  ZPBool UseRth1, UseRth2, UseRth3, UseZth;
  ZPBool ScaleRth1, ScaleRth2, ScaleRth3, ScaleZth;
  double IntegrationBorderL; /* rad */
  double IntegrationBorderR; /* rad */
} ZPLossFraction;

ZP_ARRAY_OF(ZPLossFraction);

/* DeviceType: 1 IGBT, 2 MOSFET, 3 diode, 64 resistor */
typedef struct ZPDevice {
  ZPGuid ID;
  uint8_t DeviceType;
  ZPString Name;
  ZPString Manufacturer;
  ZPString Identifier;
  uint16_t Current;
  uint16_t Voltage;
  uint16_t NumberOfParallelChipsPerModule;
  double Chiparea; /* mm2 */
  double Rth1, Rth2, Rth3;
  ZPDoubleArray Zth_r;
  ZPDoubleArray Zth_tau;
  double OnResistance;
  ZPString CommentOnLossesData;
  uint8_t ConductionLossTrendlineMethod;
  ZPConductionLossesArray ConductionLosses;
  ZPSwitchingOnLossesArray SwitchingOnLosses;
  ZPSwitchingOnRgLossesArray SwitchingOnRgLosses;
  ZPSwitchingOffLossesArray SwitchingOffLosses;
  ZPSwitchingOffRgLossesArray SwitchingOffRgLosses;
  ZPSwitchingRecLossesArray SwitchingRecLosses;
  ZPSwitchingRecRgLossesArray SwitchingRecRgLosses;
  ZPSwitchingReverseRecoveryChargesArray SwitchingReverseRecoveryCharges;
  ZPResistorLosses ResistorLosses;
  ZPLossFractionArray LossFractions;
  double GateOnResistor;
  double GateOffResistor;
  double GateRecResistor;
  double dIfdt; /* A/s */
  uint16_t lossmultiplicator;
  int32_t MaxJunctionTemperature;
  int32_t X, Y, Xoldpos, Yoldpos;
  ZPBool Selected;
  double ConductionLossValue;
  double SwitchOnLossValue;
  double SwitchOffLossValue;
  double SwitchRecLossValue;
  double CalculatedJunctionTemperature;
} ZPDevice;

/* ------------------------------------------------------------ presets */

typedef struct ZPDCDC {
  ZPGuid ID;
  ZPString Description;
  ZPString DCDCType;
  ZPString Pdc;
  double Pdc_v;
  ZPString Uin;
  double Uin_v;
  ZPString Uout;
  double Uout_v;
  double Iin;
  double Iout;
  ZPString fsw_dc;
  double fsw_dc_v;
  ZPString Ldc;
  double Ldc_v;
  double Ddc;
  ZPBool DiscontinuousCurrentModeEnabled;
} ZPDCDC;

ZP_ARRAY_OF(ZPDCDC);

typedef struct ZPDCAC {
  double Pacmax, Pac, Pderate;
  double Uin, Uinmin, Uinmax, Umppmax, Iinmax;
  double Uac_rms, Uac_peak, Ugrid, Uac_feedin;
  double Iac_rms, Iac_peak;
  double fsw_ac;
  ZPString Lac;
  double Lac_v, rac, Mac, cosphi;
  ZPBool cosphi_cap;
  double t_cosphi, DeltaAC;
} ZPDCAC;

typedef struct ZPGeneral {
  uint8_t NrOfVoltageLevels;
  uint8_t NrOfPhases;
  ZPStringArray LevelVoltages;
  ZPDoubleArray LevelVoltagesValues;
  double Variables[8];        /* var1 .. var8 */
  ZPString VariablesNames[8];
  ZPBool AutoCalcACInductor;
  ZPBool AutoCalcDCInductors;
} ZPGeneral;

typedef struct ZPDeviceSetup {
  ZPGuid DeviceID;
  uint16_t UsedChipsInSerial;
  double UsedChipsInParallel;
  int32_t JunctionTemperature;
} ZPDeviceSetup;

ZP_ARRAY_OF(ZPDeviceSetup);

typedef struct ZPCircuitData {
  ZPGuid ID;
  ZPString Description;
  ZPDCDCArray DCDCs;
  ZPDCAC DCAC;
  ZPGeneral General;
  ZPDeviceSetupArray DeviceSetups;
} ZPCircuitData;

/* ------------------------------------------------------------ messages */

enum {
  ZP_VARIANT_EMPTY = 0,
  ZP_VARIANT_NULL = 1,
  ZP_VARIANT_INTEGER = 2,
  ZP_VARIANT_REAL = 3,
  ZP_VARIANT_TEXT = 4,
  ZP_VARIANT_BOOLEAN = 5
};

typedef struct ZPVariant {
  int32_t Type; /* ZP_VARIANT_... */
  union {
    int64_t Integer;
    double Real;
    ZPString Text;
    ZPBool Boolean;
  } Value;
} ZPVariant;

typedef void (*ZPMessageCallback)(uint16_t Msg, const ZPVariant* Data1, const ZPVariant* Data2);

/* ------------------------------------------------------------ entry points */

typedef const char* (*ZPGetNameFn)(void);
typedef void (*ZPCreateFn)(ZPMessageCallback Callback);
typedef void (*ZPProcedureFn)(void);
typedef double (*ZPCalcFn)(double t, const ZPCircuitData* Circuit, const ZPDevice* Device,
                           const ZPLossFraction* LossFraction, const ZPCalcSettings* Settings);

ZP_EXPORT const char* DLLGetName(void);
ZP_EXPORT void DLLCreate(ZPMessageCallback Callback);
ZP_EXPORT void DLLDestroy(void);
ZP_EXPORT void DLLConfigure(void);
ZP_EXPORT void DLLAbout(void);
ZP_EXPORT double DLLCalcPcond(double t, const ZPCircuitData* Circuit, const ZPDevice* Device,
                              const ZPLossFraction* LossFraction, const ZPCalcSettings* Settings);
ZP_EXPORT double DLLCalcPswon(double t, const ZPCircuitData* Circuit, const ZPDevice* Device,
                              const ZPLossFraction* LossFraction, const ZPCalcSettings* Settings);
ZP_EXPORT double DLLCalcPswoff(double t, const ZPCircuitData* Circuit, const ZPDevice* Device,
                               const ZPLossFraction* LossFraction, const ZPCalcSettings* Settings);
ZP_EXPORT double DLLCalcPswrec(double t, const ZPCircuitData* Circuit, const ZPDevice* Device,
                               const ZPLossFraction* LossFraction, const ZPCalcSettings* Settings);

/* ------------------------------------------------------------ layout checks */

ZP_STATIC_ASSERT(sizeof(void*) == 8, "the plug-in interface is defined for 64-bit targets");
ZP_STATIC_ASSERT(sizeof(ZPString) == 16, "ZPString");
ZP_STATIC_ASSERT(sizeof(ZPGuid) == 16, "ZPGuid");
ZP_STATIC_ASSERT(sizeof(ZPCalcSettings) == 32, "ZPCalcSettings");
ZP_STATIC_ASSERT(sizeof(ZPCoefficients) == 72, "ZPCoefficients");
ZP_STATIC_ASSERT(sizeof(ZPConductionLosses) == 120, "ZPConductionLosses");
ZP_STATIC_ASSERT(sizeof(ZPSwitchingOnLosses) == 96, "ZPSwitchingOnLosses");
ZP_STATIC_ASSERT(sizeof(ZPSwitchingOffLosses) == 96, "ZPSwitchingOffLosses");
ZP_STATIC_ASSERT(sizeof(ZPSwitchingOnRgLosses) == 128, "ZPSwitchingOnRgLosses");
ZP_STATIC_ASSERT(sizeof(ZPSwitchingOffRgLosses) == 128, "ZPSwitchingOffRgLosses");
ZP_STATIC_ASSERT(sizeof(ZPSwitchingRecLosses) == 80, "ZPSwitchingRecLosses");
ZP_STATIC_ASSERT(sizeof(ZPSwitchingRecRgLosses) == 112, "ZPSwitchingRecRgLosses");
ZP_STATIC_ASSERT(sizeof(ZPSwitchingReverseRecoveryCharges) == 72, "ZPSwitchingReverseRecoveryCharges");
ZP_STATIC_ASSERT(sizeof(ZPResistorLosses) == 48, "ZPResistorLosses");
ZP_STATIC_ASSERT(sizeof(ZPLossFraction) == 256, "ZPLossFraction");
ZP_STATIC_ASSERT(sizeof(ZPDevice) == 472, "ZPDevice");
ZP_STATIC_ASSERT(sizeof(ZPDCDC) == 200, "ZPDCDC");
ZP_STATIC_ASSERT(sizeof(ZPDCAC) == 192, "ZPDCAC");
ZP_STATIC_ASSERT(sizeof(ZPGeneral) == 240, "ZPGeneral");
ZP_STATIC_ASSERT(sizeof(ZPDeviceSetup) == 40, "ZPDeviceSetup");
ZP_STATIC_ASSERT(sizeof(ZPCircuitData) == 496, "ZPCircuitData");
ZP_STATIC_ASSERT(sizeof(ZPVariant) == 24, "ZPVariant");

#ifdef __cplusplus
}
#endif

#endif /* ZEPHALON_PLUGIN_API_H */
