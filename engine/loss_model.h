#pragma once
// One device under one loss fraction in one preset, prepared for sampling: the
// chip counts, the neighbouring curves around the junction temperature and
// switching voltage, and the gate-resistor ratios are found once, so a sample
// costs the waveform and the curve evaluations only. Used by the public
// CalcConductionLoss / CalcSwitchingEnergies and by the operating point.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/lossplugins.h"
#include "engine/losses.h"
#include "engine/model.h"
#include "engine/waveforms_detail.h"

class FormulaParser;

// The operating-point fields of the loss reports: cos phi with two decimals,
// input voltage and AC power as whole numbers followed by "V" and "W".
struct LossReportTexts {
  std::string cosphi, uin, pac;
  explicit LossReportTexts(const TCircuitData& Circuit);
};

class FractionLossModel {
 public:
  FractionLossModel(const TCircuitData& Circuit, const TDevice& Device, const TLossFraction& LossFraction,
                    const TDeviceSetup& Setup, FormulaParser& Parser, const TCalcSettings& Settings);
  ~FractionLossModel();
  FractionLossModel(const FractionLossModel&) = delete;
  FractionLossModel& operator=(const FractionLossModel&) = delete;

  // Conduction loss in W at t, never negative.
  double ConductionAt(double t);
  // Switching energies of the event at tev (tend: end of the on-time, or -1).
  TSwitchingEnergies EnergiesAt(double tev, double tend);

  // Chips that share the current, chips in series, chips per module.
  double SharingChips() const { return c_; }
  double SerialChips() const { return s_; }
  double ChipsPerModule() const { return n_; }

 private:
  // Neighbouring records of one energy kind around T and, in each, the voltage
  // sets around Vs.
  struct EnergyCurves {
    bool found = false;      // both temperature records
    bool rows = false;       // voltage sets in both records
    int32_t upper = -1, lower = -1;
    int32_t upperHi = -1, upperLo = -1;  // sets of the upper record
    int32_t lowerHi = -1, lowerLo = -1;  // sets of the lower record
    bool rgFound = false;    // both gate-resistor records
    double rgRatio = 1;      // energy at the device's resistor / at the curves' own
  };

  void PrepareSwitching();
  template <class Rec>
  void FindEnergyCurves(const std::vector<Rec>& family, EnergyCurves& k,
                        void (*temperatureLookup)(const TDevice&, int32_t, int32_t&, int32_t&),
                        void (*setLookup)(const TDevice&, int32_t, uint16_t, int32_t&, int32_t&));
  template <class Rec, class RgRec>
  void FindGateRatio(const std::vector<Rec>& family, const std::vector<RgRec>& rgFamily, EnergyCurves& k,
                     void (*rgLookup)(const TDevice&, int32_t, int32_t&, int32_t&), double deviceResistor,
                     double Rec::*curveResistor);
  template <class Rec>
  double KindEnergy(const std::vector<Rec>& family, const EnergyCurves& k, double chipCurrent,
                    double scale) const;
  double ChargeEnergy(double chipCurrent, double tev);

  double CurveVoltageDrop(double chipCurrent) const;
  double Resistance();
  double DutyAt(double t) const;

  // The AC quantities of one instant from one sine and cosine of omega t.
  struct AcPoint {
    double duty = 0;     // CalcDutyCycleAt
    double current = 0;  // ACCurrentAt
  };
  AcPoint AcAt(double t, double& s, double& c) const;
  // Half the ripple band (ACCurrentUpperEnvelopeAt - ACCurrentAt) from cos(omega t).
  double RippleHalfWidth(double c) const;

  // The plug-ins' view of this fraction, its records copied on the first call.
  PluginCallArgs& PluginArgs();
  double PluginResult(double v, double t);

  void Report(double t, const std::string& message, uint8_t kind);
  void ReportMissing(double t, const char* curveName, uint8_t kind);

  const TCircuitData& C_;
  const TDevice& D_;
  const TLossFraction& LF_;
  FormulaParser& P_;
  const TCalcSettings& S_;

  DutyCyclePlan duty_;
  double n_ = 1, c_ = 1, s_ = 1, perChip_ = 1;
  double omega_ = 0, cosLag_ = 1, sinLag_ = 0;
  int rippleHarmonic_ = 0;   // |levels - 1|: the ripple runs at 2 k times the grid
  double rippleSign_ = 1;    // +cos for even level counts, -cos for odd ones
  int32_t T_ = 0;
  bool isSwitch_ = false, isDiode_ = false, isResistor_ = false;
  int32_t condUpper_ = -1, condLower_ = -1;
  std::optional<double> resistance_;

  bool switchingPrepared_ = false;
  uint16_t Vs_ = 0;
  double eps_ = 1e-6;
  EnergyCurves on_, off_, rec_;

  struct ReportContext {
    std::string device, fraction;
    LossReportTexts point;
  };
  std::optional<ReportContext> ctx_;
  std::unique_ptr<PluginCallArgs> pluginArgs_;
};
