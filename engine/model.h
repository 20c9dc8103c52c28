/*
 * Holds the data a loss calculation reads and writes. A device brings curve families and loss
 * fractions; a preset brings the operating point, its stages and, per device, chip counts and a
 * temperature. CalcOperatingPoint derives the preset's numbers first, then integrates the
 * fractions, and CalcSystemLosses puts the results into the device fields and TDeviceLosses rows.
 * The types enforce nothing themselves, so code that fills parallel vectors or paired fields must
 * keep them consistent.
 */
#pragma once
// The engine's records: devices with their curve families and loss fractions,
// circuit presets with their stages and device setups, settings, result rows
// and reports. Plain value types; copies are deep.
//
// Lists whose elements windows hold by pointer (devices, loss fractions,
// presets) are std::deque: appending or removing at the end never moves the
// other elements.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/guid.h"

// ---------------------------------------------------------------- curves

struct TCoefficients {
  double Alpha = 0, Beta = 0, Gamma = 0;
  double LeftX = 0, dyLeft = 0, dxLeft = 0;
  double RightX = 0, dyRight = 0, dxRight = 0;
  friend bool operator==(const TCoefficients&, const TCoefficients&) = default;
};

struct TStuetzpunkte {
  uint16_t Count = 0;
  std::vector<double> X, Y;
};

struct TStuetzpunkt {
  double X = 0, Y = 0;
};

struct TConductionLosses {
  int32_t Temperature = 0;
  double GateVoltage = 0;
  std::vector<double> Currents;
  std::vector<double> VoltageDrops;
  TCoefficients Coefficients;
  friend bool operator==(const TConductionLosses&, const TConductionLosses&) = default;
};

// Voltages[i], Currents[i], Eon[i] and Coefficients[i] form one set, so a set is added to or
// removed from all four. The loss model takes the records around the junction temperature and, in
// each, the sets around the switching voltage.
struct TSwitchingOnLosses {
  int32_t Temperature = 0;
  // Resistor at which this record's energies hold. The loss model scales them by the energy at the
  // device's resistor over that at this one: 12 mJ against 10 mJ gives 1.2.
  double GateOnResistor = 0;
  double GateOnVoltage = 0;
  double GateOffVoltage = 0;
  std::vector<uint16_t> Voltages;              // one per set
  std::vector<std::vector<double>> Currents;   // per set
  std::vector<std::vector<double>> Eon;        // per set, J
  std::vector<TCoefficients> Coefficients;     // per set
  friend bool operator==(const TSwitchingOnLosses&, const TSwitchingOnLosses&) = default;
};

struct TSwitchingOffLosses {
  int32_t Temperature = 0;
  double GateOffResistor = 0;
  double GateOnVoltage = 0;
  double GateOffVoltage = 0;
  std::vector<uint16_t> Voltages;
  std::vector<std::vector<double>> Currents;
  std::vector<std::vector<double>> Eoff;
  std::vector<TCoefficients> Coefficients;
  friend bool operator==(const TSwitchingOffLosses&, const TSwitchingOffLosses&) = default;
};

struct TSwitchingOnRgLosses {
  int32_t Temperature = 0;
  uint16_t Voltage = 0;
  uint16_t Current = 0;
  double GateOnVoltage = 0;
  double GateOffVoltage = 0;
  std::vector<double> Resistors;
  std::vector<double> Eon;
  TCoefficients Coefficients;
  friend bool operator==(const TSwitchingOnRgLosses&, const TSwitchingOnRgLosses&) = default;
};

struct TSwitchingOffRgLosses {
  int32_t Temperature = 0;
  uint16_t Voltage = 0;
  uint16_t Current = 0;
  double GateOnVoltage = 0;
  double GateOffVoltage = 0;
  std::vector<double> Resistors;
  std::vector<double> Eoff;
  TCoefficients Coefficients;
  friend bool operator==(const TSwitchingOffRgLosses&, const TSwitchingOffRgLosses&) = default;
};

struct TSwitchingRecLosses {
  int32_t Temperature = 0;
  double GateOnResistor = 0;
  std::vector<uint16_t> Voltages;
  std::vector<std::vector<double>> Currents;
  std::vector<std::vector<double>> Erec;
  std::vector<TCoefficients> Coefficients;
  friend bool operator==(const TSwitchingRecLosses&, const TSwitchingRecLosses&) = default;
};

struct TSwitchingRecRgLosses {
  int32_t Temperature = 0;
  uint16_t Voltage = 0;
  uint16_t Current = 0;
  std::vector<double> Resistors;
  std::vector<double> Erec;
  TCoefficients Coefficients;
  friend bool operator==(const TSwitchingRecRgLosses&, const TSwitchingRecRgLosses&) = default;
};

// Sets differ by forward current here, not by voltage: the record has one Voltage, and dIfdt is
// the axis of each Qrr curve.
struct TSwitchingReverseRecoveryCharges {
  int32_t Temperature = 0;
  uint16_t Voltage = 0;
  std::vector<uint16_t> Currents;             // forward current of each set
  std::vector<std::vector<double>> dIfdt;     // per set, A/s
  std::vector<std::vector<double>> Qrr;       // per set, C
  std::vector<TCoefficients> Coefficients;    // per set
  friend bool operator==(const TSwitchingReverseRecoveryCharges&,
                         const TSwitchingReverseRecoveryCharges&) = default;
};

// The units give ohms as Rho * Length / Area: 0.02 Ω·mm²/m, 3 m and 10 mm² make 0.006 Ω at
// Temperature. As a divisor, Area must not be zero.
struct TResistorLosses {
  double Length = 0;       // m
  double Area = 0;         // mm²
  double Rho = 0;          // Ω·mm²/m at Temperature
  double Coefficient = 0;  // 1/K
  int32_t Temperature = 0; // °C
  bool UseACLossEstimation = false;
  double PercentOfDCLosses = 0;
  friend bool operator==(const TResistorLosses&, const TResistorLosses&) = default;
};

// ---------------------------------------------------------------- devices

enum DeviceTypeCode : uint8_t {
  DeviceIGBT = 1,
  DeviceMOSFET = 2,
  DeviceDiode = 3,
  DeviceResistor = 64,
};

struct TLossFraction {
  Guid ID;
  std::string Description;
  uint8_t TypeOfModulation = 0;   // 0..11
  uint8_t TypeOfGating = 0;       // 0..3
  bool DuringNegativeHalfwave = false;
  bool Inverted = false;
  // Selects the integration scheme: below 4 the current is DC and handled by switching periods,
  // from 4 up the grid period is integrated. With an own DC equation, type 0 conducts during the
  // on-time, 1 during the rest of the period, 2 and 3 throughout.
  uint8_t DeviceCurrentType = 0;  // 0..6
  std::string DeviceCurrentOwnEquation;
  bool DeviceCurrentUseOwnDCEquation = false;
  std::string DeviceCurrentOwnDCEquation;
  double DeviceCurrentScale = 0;
  double DeviceCurrentOffset = 0;
  double DutyCycleScale = 0;
  double DutyCycleOffset = 0;
  uint8_t UseLevelNumber = 0;
  // Zero-based position in the preset's DCDCs, not an ID, so removing or reordering stages
  // redirects the fraction. Own DC modulation yields zero losses for a position out of range.
  uint8_t UseDCDCNumber = 0;
  bool AboveOneToZero = false;
  bool CalcSwitchingLossesForAllDC = false;
  bool UseNegativeCurrent = false;
  bool ExchangeSwitchOnOffCurrent = false;
  bool CalcConductionLosses = false;
  double ScaleConductionLosses = 0;
  bool CalcSwitchingOnLosses = false;
  bool CalcSwitchingOffLosses = false;
  bool CalcSwitchingRecLosses = false;
  std::string SwitchingVoltage;
  double SwitchingVoltageValue = 0;
  std::string SwitchingFrequency;
  // In Hz. At 0 no scheme counts switching energy, and own DC modulation yields no conduction loss
  // either. With 16000 Hz on a 50 Hz grid, own DC modulation steps through 320 switching periods.
  double SwitchingFrequencyValue = 0;
  std::string CurrentRipple;
  double CurrentRippleValue = 0;
  double ScaleSwitchingOnLosses = 0;
  double ScaleSwitchingOffLosses = 0;
  double ScaleSwitchingRecLosses = 0;
  bool UseRth1 = false, UseRth2 = false, UseRth3 = false, UseZth = false;
  bool ScaleRth1 = false, ScaleRth2 = false, ScaleRth3 = false, ScaleZth = false;
  // For current types from 4 up, 0 to pi at 50 Hz and 16 kHz covers 0 to 10 ms and 160 switching
  // events, the first at 31.25 µs. For DC types the borders limit conduction only, within one
  // switching period; own DC modulation does not read them.
  double IntegrationBorderL = 0;  // rad
  double IntegrationBorderR = 0;  // rad
  friend bool operator==(const TLossFraction&, const TLossFraction&) = default;
};
using PLossFraction = TLossFraction*;

struct TDevice {
  Guid ID;
  uint8_t DeviceType = 0;
  std::string Name;
  std::string Manufacturer;
  std::string Identifier;
  uint16_t Current = 0;
  uint16_t Voltage = 0;
  uint16_t NumberOfParallelChipsPerModule = 0;
  double Chiparea = 0;
  double Rth1 = 0, Rth2 = 0, Rth3 = 0;
  std::vector<double> Zth_r;
  std::vector<double> Zth_tau;
  double OnResistance = 0;
  std::string CommentOnLossesData;
  uint8_t ConductionLossTrendlineMethod = 0;  // 0 logarithmic, otherwise polynomial
  std::vector<TConductionLosses> ConductionLosses;
  std::vector<TSwitchingOnLosses> SwitchingOnLosses;
  std::vector<TSwitchingOnRgLosses> SwitchingOnRgLosses;
  std::vector<TSwitchingOffLosses> SwitchingOffLosses;
  std::vector<TSwitchingOffRgLosses> SwitchingOffRgLosses;
  std::vector<TSwitchingRecLosses> SwitchingRecLosses;
  std::vector<TSwitchingRecRgLosses> SwitchingRecRgLosses;
  std::vector<TSwitchingReverseRecoveryCharges> SwitchingReverseRecoveryCharges;
  TResistorLosses ResistorLosses;
  std::deque<TLossFraction> LossFractions;
  double GateOnResistor = 0;
  double GateOffResistor = 0;
  double GateRecResistor = 0;
  double dIfdt = 0;  // A/s
  // Weights the device in the total of CalcOperatingPoint: 3 turns 10 W into 30 W, and the default
  // 0 leaves the device out.
  uint16_t lossmultiplicator = 0;
  int32_t MaxJunctionTemperature = 0;
  int32_t X = 0, Y = 0, Xoldpos = 0, Yoldpos = 0;
  bool Selected = false;
  double ConductionLossValue = 0;
  double SwitchOnLossValue = 0;
  double SwitchOffLossValue = 0;
  double SwitchRecLossValue = 0;
  double CalculatedJunctionTemperature = 0;
  // Also compares positions, Selected and the result fields, so a calculation or a changed
  // selection can make a device differ from an earlier copy with the same data.
  friend bool operator==(const TDevice&, const TDevice&) = default;
};
using PDevice = TDevice*;
using TDeviceList = std::deque<TDevice>;

// One result row per device (with chips in the preset) and loss fraction.
struct TDeviceLosses {
  // IDs and names are copied, not pointed to, so a row stays readable after its device is renamed
  // or deleted.
  Guid DeviceID;
  std::string DeviceName;
  Guid LossFractionID;
  std::string LossFractionName;
  uint8_t DeviceType = 0;
  double ConductionLosses = 0;
  double SwitchOnLosses = 0;
  double SwitchOffLosses = 0;
  double SwitchRecLosses = 0;
  uint16_t LossMultiplicator = 0;
};

struct TWirkungsgradkurve {
  std::vector<double> Pac;
  std::vector<double> Eta;
  double Parameter = 0;
  std::string ParameterName;
};

// ---------------------------------------------------------------- presets

struct TDCDC {
  Guid ID;
  std::string Description;
  std::string DCDCType;  // "boost", "buck", "dualx", "bipolar", optionally "_ccm"
  std::string Pdc;
  // Number belonging to the text above, as with the other _v fields. Editing the text leaves it
  // stale until the preset's values are derived again.
  double Pdc_v = 0;
  std::string Uin;
  double Uin_v = 0;
  std::string Uout;
  double Uout_v = 0;
  double Iin = 0;
  double Iout = 0;
  std::string fsw_dc;
  double fsw_dc_v = 0;
  std::string Ldc;
  double Ldc_v = 0;
  // Own DC modulation multiplies this by the fraction's own equation to get the on-time: 0.4 times
  // 1 at 20 kHz is 20 µs.
  double Ddc = 0;
  bool DiscontinuousCurrentModeEnabled = false;
  friend bool operator==(const TDCDC&, const TDCDC&) = default;
};

struct TDCAC {
  double Pacmax = 0;
  double Pac = 0;
  double Pderate = 0;
  double Uin = 0;
  double Uinmin = 0;
  double Uinmax = 0;
  double Umppmax = 0;
  double Iinmax = 0;
  double Uac_rms = 0;
  double Uac_peak = 0;
  double Ugrid = 0;
  double Uac_feedin = 0;
  double Iac_rms = 0;
  double Iac_peak = 0;
  double fsw_ac = 0;
  std::string Lac;
  double Lac_v = 0;
  double rac = 0;
  double Mac = 0;
  double cosphi = 0;
  bool cosphi_cap = false;
  double t_cosphi = 0;
  double DeltaAC = 0;
  friend bool operator==(const TDCAC&, const TDCAC&) = default;
};

struct TGeneral {
  // Shapes the current ripple in the loss model: 3 levels give |3 - 1| = 2, a ripple at 4 times
  // the grid frequency, with -cos because the count is odd.
  uint8_t NrOfVoltageLevels = 0;
  uint8_t NrOfPhases = 0;
  std::vector<std::string> LevelVoltages;    // entry 0 unused by the calculation
  std::vector<double> LevelVoltagesValues;   // same length; entry 0 always 0
  // User variables "var1".."var8": index 0 holds var1, index 7 var8.
  std::array<double, 8> Variables{};
  std::array<std::string, 8> VariablesNames;
  bool AutoCalcACInductor = false;
  bool AutoCalcDCInductors = false;
  friend bool operator==(const TGeneral&, const TGeneral&) = default;
};

struct TDeviceSetup {
  Guid DeviceID;
  uint16_t UsedChipsInSerial = 0;
  // May be fractional, unlike UsedChipsInSerial; the loss functions require both to be non-zero.
  double UsedChipsInParallel = 0;
  int32_t JunctionTemperature = 0;
  friend bool operator==(const TDeviceSetup&, const TDeviceSetup&) = default;
};

struct TCircuitData {
  Guid ID;
  std::string Description;
  std::vector<TDCDC> DCDCs;
  TDCAC DCAC;
  TGeneral General;
  std::vector<TDeviceSetup> DeviceSetups;
  friend bool operator==(const TCircuitData&, const TCircuitData&) = default;
};
using PCircuitData = TCircuitData*;
using TCircuitList = std::deque<TCircuitData>;

// ---------------------------------------------------------------- settings

struct TCalcSettings {
  int32_t IntegrationSteps = 100;  // always even
  double GridFrequency = 50;       // Hz
  // Must stay the reciprocal of GridFrequency: the grid-period scheme takes its times from this
  // but averages with the frequency, so 60 Hz with 0.02 s left here would inflate conduction by
  // 1.2.
  double GridPeriod = 1.0 / 50;    // s
  int32_t HeatsinkTemperature = 95;
  bool UseRealModules = false;
  bool SetSwitchOffLossToZeroOnZeroCurrent = true;
};

// ---------------------------------------------------------------- reports

enum ReportKind : uint8_t { ReportUnknown = 0, ReportWarning = 1, ReportError = 2, ReportCritical = 3 };

struct TReport {
  std::chrono::system_clock::time_point Time;
  std::chrono::system_clock::time_point Date;
  double t = 0;
  std::string Device;
  std::string LossFraction;
  std::string CircuitDataDescription;
  // Ready-made texts in the form of LossReportTexts, so a report keeps its operating point when
  // the preset changes later.
  std::string cosphi;
  std::string Uin;
  std::string Pac;
  std::string Messagetext;
  uint8_t MessageType = 0;
};
