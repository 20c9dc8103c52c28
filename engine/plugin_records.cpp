/*
 * Converts the program's circuit, device, loss fraction and settings records into C structs that a
 * plug-in reads through plain pointers and counts. The constructor creates a Store and lets it
 * convert the first three records, while the settings hold only scalars and are copied directly.
 * Numbers, flags and IDs land in the structs themselves; texts and variable-length arrays are
 * copied into pools of the Store, and the structs keep only a pointer and a length. Nested data is
 * stored from the inside out, so an outer array is moved into its pool once its elements are
 * complete. All pointers therefore stay valid exactly as long as the PluginRecords object that
 * owns the Store.
 */
#include "engine/plugin_records.h"

#include <deque>
#include <string>

namespace {

// Normalises a flag to 1 or 0, so the C side never depends on how C++ represents a bool.
ZPBool B(bool b) { return b ? 1 : 0; }

// Copies an ID member by member instead of as raw memory, so the two structs need not share layout
// or padding.
ZPGuid G(const Guid& g) {
  ZPGuid r{};
  r.Data1 = g.Data1;
  r.Data2 = g.Data2;
  r.Data3 = g.Data3;
  // Relies on Data4 having eight elements on both sides.
  for (size_t i = 0; i < 8; ++i) r.Data4[i] = g.Data4[i];
  return r;
}

// Fills the struct by position, so this list must follow the declaration order of ZPCoefficients.
// Two swapped fields of the same type would still compile and give the plug-in wrong curves. Note
// that each side lists its X first, then dy, then dx.
ZPCoefficients C(const TCoefficients& c) {
  return {c.Alpha, c.Beta, c.Gamma, c.LeftX, c.dyLeft, c.dxLeft, c.RightX, c.dyRight, c.dxRight};
}

}  // namespace

// Owns every text and array the copies point to. Elements of the deques never
// move, and a vector's buffer stays where it is while the vector object lives.
struct PluginRecords::Store {
  // Has to be a deque: a growing vector would move its strings, and a short string can keep its
  // characters inside the string object, so pointers from c_str() would dangle.
  std::deque<std::string> texts;
  // Holds plain number lists as well as the single rows of two-dimensional tables.
  std::deque<std::vector<double>> doubles;
  std::deque<std::vector<uint16_t>> words;
  // Holds only row headers (pointer and count); the numbers they point to lie in doubles.
  std::deque<std::vector<ZPDoubleArray>> doubleArrays;
  std::deque<std::vector<ZPString>> stringArrays;
  // Used for records with a list of coefficient sets. Records with a single set carry it by value
  // and need no entry here.
  std::deque<std::vector<ZPCoefficients>> coefficients;
  std::deque<std::vector<ZPConductionLosses>> conduction;
  std::deque<std::vector<ZPSwitchingOnLosses>> on;
  std::deque<std::vector<ZPSwitchingOnRgLosses>> onRg;
  std::deque<std::vector<ZPSwitchingOffLosses>> off;
  std::deque<std::vector<ZPSwitchingOffRgLosses>> offRg;
  std::deque<std::vector<ZPSwitchingRecLosses>> rec;
  std::deque<std::vector<ZPSwitchingRecRgLosses>> recRg;
  std::deque<std::vector<ZPSwitchingReverseRecoveryCharges>> qrr;
  std::deque<std::vector<ZPLossFraction>> fractions;
  std::deque<std::vector<ZPDCDC>> stages;
  std::deque<std::vector<ZPDeviceSetup>> setups;

  // Stores a copy and returns its address and its length in bytes without the terminator: "Uin"
  // gives length 3. An empty text still yields a valid pointer to a terminator with length 0,
  // unlike an empty array from Keep.
  ZPString Text(const std::string& s) {
    // The pointer must come from the stored copy, not from s, whose lifetime the Store does not
    // control.
    const std::string& kept = texts.emplace_back(s);
    return {kept.c_str(), kept.size()};
  }

  // Moves a finished vector into its pool and describes it as pointer and count. Nothing may be
  // appended to the vector afterwards, since growth could move the buffer. Arr appears only as the
  // return type and cannot be deduced, which is why callers name the template arguments; it must
  // accept {pointer, count} in that order.
  template <class T, class Arr>
  Arr Keep(std::deque<std::vector<T>>& pool, std::vector<T>&& items) {
    // An empty array takes no pool entry and reaches the plug-in as a null pointer with count 0,
    // so readers have to go by the count.
    if (items.empty()) return {nullptr, 0};
    const std::vector<T>& kept = pool.emplace_back(std::move(items));
    return {kept.data(), kept.size()};
  }

  // Keep consumes its argument, so an explicit copy is passed and the source record stays
  // untouched.
  ZPDoubleArray Doubles(const std::vector<double>& v) {
    return Keep<double, ZPDoubleArray>(doubles, std::vector<double>(v));
  }
  ZPWordArray Words(const std::vector<uint16_t>& v) {
    return Keep<uint16_t, ZPWordArray>(words, std::vector<uint16_t>(v));
  }
  // Builds a two-level array: each row goes into doubles first, then the list of row headers is
  // kept. For {{1, 2}, {}} the result has count 2, its first row points to two numbers and its
  // second is {nullptr, 0}. Rows may differ in length.
  ZPDoubleArrays Rows(const std::vector<std::vector<double>>& v) {
    std::vector<ZPDoubleArray> rows;
    rows.reserve(v.size());
    // The local list of headers may be moved later without harm, because the headers point to
    // buffers owned by the pool and not to each other.
    for (const auto& r : v) rows.push_back(Doubles(r));
    return Keep<ZPDoubleArray, ZPDoubleArrays>(doubleArrays, std::move(rows));
  }
  ZPCoefficientsArray Coefficients(const std::vector<TCoefficients>& v) {
    std::vector<ZPCoefficients> c;
    c.reserve(v.size());
    for (const auto& x : v) c.push_back(C(x));
    return Keep<ZPCoefficients, ZPCoefficientsArray>(coefficients, std::move(c));
  }

  // Converts a list of records in source order, so index i of the result matches index i of src.
  // The converter may store nested texts and arrays in other pools along the way; the outer array
  // enters its own pool only after the last conversion.
  template <class Src, class Dst, class Arr, class Fn>
  Arr Records(std::deque<std::vector<Dst>>& pool, const std::vector<Src>& src, Fn convert) {
    std::vector<Dst> out;
    out.reserve(src.size());
    for (const Src& s : src) out.push_back(convert(s));
    return Keep<Dst, Arr>(pool, std::move(out));
  }

  // Serves both the loss fraction under calculation and the list inside a device. The struct can
  // be returned by value because its text pointers lead into the Store, not into the struct.
  ZPLossFraction Fraction(const TLossFraction& f) {
    // Starting from zero leaves no indeterminate value in a field that is not assigned below.
    ZPLossFraction r{};
    r.ID = G(f.ID);
    r.Description = Text(f.Description);
    r.TypeOfModulation = f.TypeOfModulation;
    r.TypeOfGating = f.TypeOfGating;
    r.DuringNegativeHalfwave = B(f.DuringNegativeHalfwave);
    r.Inverted = B(f.Inverted);
    r.DeviceCurrentType = f.DeviceCurrentType;
    r.DeviceCurrentOwnEquation = Text(f.DeviceCurrentOwnEquation);
    r.DeviceCurrentUseOwnDCEquation = B(f.DeviceCurrentUseOwnDCEquation);
    r.DeviceCurrentOwnDCEquation = Text(f.DeviceCurrentOwnDCEquation);
    r.DeviceCurrentScale = f.DeviceCurrentScale;
    r.DeviceCurrentOffset = f.DeviceCurrentOffset;
    r.DutyCycleScale = f.DutyCycleScale;
    r.DutyCycleOffset = f.DutyCycleOffset;
    r.UseLevelNumber = f.UseLevelNumber;
    r.UseDCDCNumber = f.UseDCDCNumber;
    r.AboveOneToZero = B(f.AboveOneToZero);
    r.CalcSwitchingLossesForAllDC = B(f.CalcSwitchingLossesForAllDC);
    r.UseNegativeCurrent = B(f.UseNegativeCurrent);
    r.ExchangeSwitchOnOffCurrent = B(f.ExchangeSwitchOnOffCurrent);
    r.CalcConductionLosses = B(f.CalcConductionLosses);
    r.ScaleConductionLosses = f.ScaleConductionLosses;
    r.CalcSwitchingOnLosses = B(f.CalcSwitchingOnLosses);
    r.CalcSwitchingOffLosses = B(f.CalcSwitchingOffLosses);
    r.CalcSwitchingRecLosses = B(f.CalcSwitchingRecLosses);
    // The text and its number are copied as a pair just as they stand; nothing is evaluated here,
    // so the number is only as current as the source record.
    r.SwitchingVoltage = Text(f.SwitchingVoltage);
    r.SwitchingVoltageValue = f.SwitchingVoltageValue;
    r.SwitchingFrequency = Text(f.SwitchingFrequency);
    r.SwitchingFrequencyValue = f.SwitchingFrequencyValue;
    r.CurrentRipple = Text(f.CurrentRipple);
    r.CurrentRippleValue = f.CurrentRippleValue;
    r.ScaleSwitchingOnLosses = f.ScaleSwitchingOnLosses;
    r.ScaleSwitchingOffLosses = f.ScaleSwitchingOffLosses;
    r.ScaleSwitchingRecLosses = f.ScaleSwitchingRecLosses;
    r.UseRth1 = B(f.UseRth1);
    r.UseRth2 = B(f.UseRth2);
    r.UseRth3 = B(f.UseRth3);
    r.UseZth = B(f.UseZth);
    // These four pass through B and arrive as 0 or 1, whereas ScaleSwitchingOnLosses and its
    // siblings keep their numeric value.
    r.ScaleRth1 = B(f.ScaleRth1);
    r.ScaleRth2 = B(f.ScaleRth2);
    r.ScaleRth3 = B(f.ScaleRth3);
    r.ScaleZth = B(f.ScaleZth);
    r.IntegrationBorderL = f.IntegrationBorderL;
    r.IntegrationBorderR = f.IntegrationBorderR;
    return r;
  }

  // Makes a deep copy of a device including all its loss tables, so the cost grows with the amount
  // of table data. The order of the assignments is free, since every array gets its own pool
  // entry.
  ZPDevice Device(const TDevice& d) {
    ZPDevice r{};
    r.ID = G(d.ID);
    r.DeviceType = d.DeviceType;
    r.Name = Text(d.Name);
    r.Manufacturer = Text(d.Manufacturer);
    r.Identifier = Text(d.Identifier);
    r.Current = d.Current;
    r.Voltage = d.Voltage;
    r.NumberOfParallelChipsPerModule = d.NumberOfParallelChipsPerModule;
    r.Chiparea = d.Chiparea;
    r.Rth1 = d.Rth1;
    r.Rth2 = d.Rth2;
    r.Rth3 = d.Rth3;
    // The two lists are copied independently; their lengths are not compared here.
    r.Zth_r = Doubles(d.Zth_r);
    r.Zth_tau = Doubles(d.Zth_tau);
    r.OnResistance = d.OnResistance;
    r.CommentOnLossesData = Text(d.CommentOnLossesData);
    r.ConductionLossTrendlineMethod = d.ConductionLossTrendlineMethod;
    // The lambda captures this because the nested arrays go into pools of the same Store while the
    // outer records are still being collected.
    r.ConductionLosses = Records<TConductionLosses, ZPConductionLosses, ZPConductionLossesArray>(
        conduction, d.ConductionLosses, [this](const TConductionLosses& s) {
          ZPConductionLosses x{};
          x.Temperature = s.Temperature;
          x.GateVoltage = s.GateVoltage;
          x.Currents = Doubles(s.Currents);
          x.VoltageDrops = Doubles(s.VoltageDrops);
          // One coefficient set per record, embedded by value; the switching loss records with
          // tables below carry a list of sets instead.
          x.Coefficients = C(s.Coefficients);
          return x;
        });
    r.SwitchingOnLosses = Records<TSwitchingOnLosses, ZPSwitchingOnLosses, ZPSwitchingOnLossesArray>(
        on, d.SwitchingOnLosses, [this](const TSwitchingOnLosses& s) {
          ZPSwitchingOnLosses x{};
          x.Temperature = s.Temperature;
          x.GateOnResistor = s.GateOnResistor;
          x.GateOnVoltage = s.GateOnVoltage;
          x.GateOffVoltage = s.GateOffVoltage;
          // A flat list of 16-bit values beside two tables made of rows. The number of rows is not
          // checked against the number of voltages.
          x.Voltages = Words(s.Voltages);
          x.Currents = Rows(s.Currents);
          x.Eon = Rows(s.Eon);
          x.Coefficients = Coefficients(s.Coefficients);
          return x;
        });
    r.SwitchingOnRgLosses = Records<TSwitchingOnRgLosses, ZPSwitchingOnRgLosses, ZPSwitchingOnRgLossesArray>(
        onRg, d.SwitchingOnRgLosses, [this](const TSwitchingOnRgLosses& s) {
          ZPSwitchingOnRgLosses x{};
          x.Temperature = s.Temperature;
          x.Voltage = s.Voltage;
          x.Current = s.Current;
          x.GateOnVoltage = s.GateOnVoltage;
          x.GateOffVoltage = s.GateOffVoltage;
          // Here voltage and current are single values for the whole record, so resistors and
          // energies are flat lists rather than rows.
          x.Resistors = Doubles(s.Resistors);
          x.Eon = Doubles(s.Eon);
          x.Coefficients = C(s.Coefficients);
          return x;
        });
    r.SwitchingOffLosses = Records<TSwitchingOffLosses, ZPSwitchingOffLosses, ZPSwitchingOffLossesArray>(
        off, d.SwitchingOffLosses, [this](const TSwitchingOffLosses& s) {
          ZPSwitchingOffLosses x{};
          x.Temperature = s.Temperature;
          x.GateOffResistor = s.GateOffResistor;
          x.GateOnVoltage = s.GateOnVoltage;
          x.GateOffVoltage = s.GateOffVoltage;
          x.Voltages = Words(s.Voltages);
          x.Currents = Rows(s.Currents);
          x.Eoff = Rows(s.Eoff);
          x.Coefficients = Coefficients(s.Coefficients);
          return x;
        });
    r.SwitchingOffRgLosses =
        Records<TSwitchingOffRgLosses, ZPSwitchingOffRgLosses, ZPSwitchingOffRgLossesArray>(
            offRg, d.SwitchingOffRgLosses, [this](const TSwitchingOffRgLosses& s) {
              ZPSwitchingOffRgLosses x{};
              x.Temperature = s.Temperature;
              x.Voltage = s.Voltage;
              x.Current = s.Current;
              x.GateOnVoltage = s.GateOnVoltage;
              x.GateOffVoltage = s.GateOffVoltage;
              x.Resistors = Doubles(s.Resistors);
              x.Eoff = Doubles(s.Eoff);
              x.Coefficients = C(s.Coefficients);
              return x;
            });
    r.SwitchingRecLosses = Records<TSwitchingRecLosses, ZPSwitchingRecLosses, ZPSwitchingRecLossesArray>(
        rec, d.SwitchingRecLosses, [this](const TSwitchingRecLosses& s) {
          ZPSwitchingRecLosses x{};
          x.Temperature = s.Temperature;
          x.GateOnResistor = s.GateOnResistor;
          x.Voltages = Words(s.Voltages);
          x.Currents = Rows(s.Currents);
          x.Erec = Rows(s.Erec);
          x.Coefficients = Coefficients(s.Coefficients);
          return x;
        });
    r.SwitchingRecRgLosses =
        Records<TSwitchingRecRgLosses, ZPSwitchingRecRgLosses, ZPSwitchingRecRgLossesArray>(
            recRg, d.SwitchingRecRgLosses, [this](const TSwitchingRecRgLosses& s) {
              ZPSwitchingRecRgLosses x{};
              x.Temperature = s.Temperature;
              x.Voltage = s.Voltage;
              x.Current = s.Current;
              x.Resistors = Doubles(s.Resistors);
              x.Erec = Doubles(s.Erec);
              x.Coefficients = C(s.Coefficients);
              return x;
            });
    r.SwitchingReverseRecoveryCharges =
        Records<TSwitchingReverseRecoveryCharges, ZPSwitchingReverseRecoveryCharges,
                ZPSwitchingReverseRecoveryChargesArray>(
            qrr, d.SwitchingReverseRecoveryCharges, [this](const TSwitchingReverseRecoveryCharges& s) {
              ZPSwitchingReverseRecoveryCharges x{};
              x.Temperature = s.Temperature;
              x.Voltage = s.Voltage;
              // The roles are reversed compared with the switching loss tables: the voltage is a
              // single value and the currents are the flat list of 16-bit values.
              x.Currents = Words(s.Currents);
              x.dIfdt = Rows(s.dIfdt);
              x.Qrr = Rows(s.Qrr);
              x.Coefficients = Coefficients(s.Coefficients);
              return x;
            });
    const TResistorLosses& rl = d.ResistorLosses;
    // Filled by position, so the order must match the declaration of ZPResistorLosses.
    r.ResistorLosses = {rl.Length,      rl.Area, rl.Rho, rl.Coefficient, rl.Temperature,
                        B(rl.UseACLossEstimation), rl.PercentOfDCLosses};
    // Same steps as in Records, with Fraction as the converter.
    std::vector<ZPLossFraction> lfs;
    lfs.reserve(d.LossFractions.size());
    for (const TLossFraction& f : d.LossFractions) lfs.push_back(Fraction(f));
    r.LossFractions = Keep<ZPLossFraction, ZPLossFractionArray>(fractions, std::move(lfs));
    r.GateOnResistor = d.GateOnResistor;
    r.GateOffResistor = d.GateOffResistor;
    r.GateRecResistor = d.GateRecResistor;
    r.dIfdt = d.dIfdt;
    r.lossmultiplicator = d.lossmultiplicator;
    r.MaxJunctionTemperature = d.MaxJunctionTemperature;
    r.X = d.X;
    r.Y = d.Y;
    r.Xoldpos = d.Xoldpos;
    r.Yoldpos = d.Yoldpos;
    r.Selected = B(d.Selected);
    // The result values are a snapshot from the time of the call; later changes to the program's
    // device do not show up in the copy.
    r.ConductionLossValue = d.ConductionLossValue;
    r.SwitchOnLossValue = d.SwitchOnLossValue;
    r.SwitchOffLossValue = d.SwitchOffLossValue;
    r.SwitchRecLossValue = d.SwitchRecLossValue;
    r.CalculatedJunctionTemperature = d.CalculatedJunctionTemperature;
    return r;
  }

  // Copies the DC stages, the AC side, the general part and the device setups. Each formula text
  // travels next to its number, with no calculation in between.
  ZPCircuitData Circuit(const TCircuitData& c) {
    ZPCircuitData r{};
    r.ID = G(c.ID);
    r.Description = Text(c.Description);
    r.DCDCs = Records<TDCDC, ZPDCDC, ZPDCDCArray>(stages, c.DCDCs, [this](const TDCDC& s) {
      ZPDCDC x{};
      x.ID = G(s.ID);
      x.Description = Text(s.Description);
      x.DCDCType = Text(s.DCDCType);
      x.Pdc = Text(s.Pdc);
      x.Pdc_v = s.Pdc_v;
      x.Uin = Text(s.Uin);
      x.Uin_v = s.Uin_v;
      x.Uout = Text(s.Uout);
      x.Uout_v = s.Uout_v;
      x.Iin = s.Iin;
      x.Iout = s.Iout;
      x.fsw_dc = Text(s.fsw_dc);
      x.fsw_dc_v = s.fsw_dc_v;
      x.Ldc = Text(s.Ldc);
      x.Ldc_v = s.Ldc_v;
      x.Ddc = s.Ddc;
      x.DiscontinuousCurrentModeEnabled = B(s.DiscontinuousCurrentModeEnabled);
      return x;
    });
    const TDCAC& a = c.DCAC;
    // A reference into the result, so the assignments below write straight into r.
    ZPDCAC& z = r.DCAC;
    z.Pacmax = a.Pacmax;
    z.Pac = a.Pac;
    z.Pderate = a.Pderate;
    z.Uin = a.Uin;
    z.Uinmin = a.Uinmin;
    z.Uinmax = a.Uinmax;
    z.Umppmax = a.Umppmax;
    z.Iinmax = a.Iinmax;
    z.Uac_rms = a.Uac_rms;
    z.Uac_peak = a.Uac_peak;
    z.Ugrid = a.Ugrid;
    z.Uac_feedin = a.Uac_feedin;
    z.Iac_rms = a.Iac_rms;
    z.Iac_peak = a.Iac_peak;
    z.fsw_ac = a.fsw_ac;
    // The only text in this part and hence the only field here that needs the Store.
    z.Lac = Text(a.Lac);
    z.Lac_v = a.Lac_v;
    z.rac = a.rac;
    z.Mac = a.Mac;
    z.cosphi = a.cosphi;
    z.cosphi_cap = B(a.cosphi_cap);
    z.t_cosphi = a.t_cosphi;
    z.DeltaAC = a.DeltaAC;
    const TGeneral& g = c.General;
    ZPGeneral& h = r.General;
    h.NrOfVoltageLevels = g.NrOfVoltageLevels;
    h.NrOfPhases = g.NrOfPhases;
    // An empty level text keeps its place, so indexes stay aligned with the source: {"", "Uout1"}
    // gives two entries with lengths 0 and 5.
    std::vector<ZPString> levels;
    levels.reserve(g.LevelVoltages.size());
    for (const auto& s : g.LevelVoltages) levels.push_back(Text(s));
    h.LevelVoltages = Keep<ZPString, ZPStringArray>(stringArrays, std::move(levels));
    h.LevelVoltagesValues = Doubles(g.LevelVoltagesValues);
    // Both arrays have a fixed size of eight and lie inside the struct, so no count is passed;
    // only the characters of the names go into the Store.
    for (size_t i = 0; i < 8; ++i) {
      h.Variables[i] = g.Variables[i];
      h.VariablesNames[i] = Text(g.VariablesNames[i]);
    }
    h.AutoCalcACInductor = B(g.AutoCalcACInductor);
    h.AutoCalcDCInductors = B(g.AutoCalcDCInductors);
    // No capture is needed, because a setup consists of an ID and numbers and touches no pool.
    r.DeviceSetups = Records<TDeviceSetup, ZPDeviceSetup, ZPDeviceSetupArray>(
        setups, c.DeviceSetups, [](const TDeviceSetup& s) {
          ZPDeviceSetup x{};
          x.DeviceID = G(s.DeviceID);
          x.UsedChipsInSerial = s.UsedChipsInSerial;
          x.UsedChipsInParallel = s.UsedChipsInParallel;
          x.JunctionTemperature = s.JunctionTemperature;
          return x;
        });
    return r;
  }
};

// The Store is created in the initialiser list because the conversions in the body put their texts
// and arrays into it. The source records are needed only during construction.
PluginRecords::PluginRecords(const TCircuitData& Circuit, const TDevice& Device,
                             const TLossFraction& LossFraction, const TCalcSettings& Settings)
    : store_(std::make_unique<Store>()) {
  circuit_ = store_->Circuit(Circuit);
  device_ = store_->Device(Device);
  lossFraction_ = store_->Fraction(LossFraction);
  settings_.IntegrationSteps = Settings.IntegrationSteps;
  settings_.GridFrequency = Settings.GridFrequency;
  settings_.GridPeriod = Settings.GridPeriod;
  settings_.HeatsinkTemperature = Settings.HeatsinkTemperature;
  settings_.UseRealModules = B(Settings.UseRealModules);
  settings_.SetSwitchOffLossToZeroOnZeroCurrent = B(Settings.SetSwitchOffLossToZeroOnZeroCurrent);
}

// Defined here because Store is an incomplete type in the header, and unique_ptr can delete only a
// complete one. Pointers a plug-in took from the records end with this object.
PluginRecords::~PluginRecords() = default;
