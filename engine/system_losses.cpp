// The operating point of a preset of the program: results into DeviceLosses
// and the devices' result fields, junction temperatures checked.
#include <utility>
#include <vector>

#include "engine/host.h"
#include "engine/loss_model.h"
#include "engine/losses.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/translation.h"

namespace {

bool IsCurveDevice(uint8_t type) { return type == DeviceIGBT || type == DeviceMOSFET || type == DeviceDiode; }

// Gives at most one report per call. With a limit of 175, a tj of 176 is critical, 172 is a
// warning and exactly 170 gives none, as both comparisons are strict.
void CheckJunctionTemperature(const TCircuitData& circuit, const TDevice& device, double tj) {
  if (!ReportingEnabled()) return;
  const int32_t max = device.MaxJunctionTemperature;
  const char* text = nullptr;
  uint8_t kind = ReportWarning;
  if (tj > max) {
    text = "Bauteiltemperatur übersteigt maximale Junction-Temperatur von";
    kind = ReportCritical;
  } else if (tj > static_cast<double>(max) - 5) {
    text = "Bauteiltemperatur nahe der maximalen Junction-Temperatur von";
  }
  if (!text) return;
  const LossReportTexts point(circuit);
  AddReport(-1.0, device.Identifier, "", circuit.Description, point.cosphi, point.uin, point.pac,
            zt(text) + " " + FormatInt(max) + "°C", kind);
}

// Buffers what CalcOperatingPoint delivers in rows_ and results_, so the devices' result fields
// change only in Commit. Loss fractions are the exception: they are handed out by reference into
// the state's own lists. The sink refers to state and circuit, so both must outlive it.
class SystemSink : public ILossSink {
 public:
  SystemSink(EngineState& state, const TCircuitData& circuit) : state_(state), circuit_(circuit) {}

  std::deque<TLossFraction>& LossFractions(size_t i) override { return state_.Devices[i].LossFractions; }

  // A skipped device gets no loss row but still a result at heatsink temperature, so Commit
  // replaces the values of an earlier run instead of leaving them.
  void DeviceSkipped(size_t i, const TDeviceSetup&) override {
    results_.push_back({i, {}, static_cast<double>(state_.CalcSettings.HeatsinkTemperature)});
  }

  void FractionDone(size_t i, const TLossFraction& lf, const TFractionLosses& L) override {
    const TDevice& d = state_.Devices[i];
    TDeviceLosses row;
    row.DeviceID = d.ID;
    row.DeviceName = d.Manufacturer + " " + d.Name + " (" + d.Identifier + ")";
    row.LossFractionID = lf.ID;
    row.LossFractionName = lf.Description;
    row.DeviceType = d.DeviceType;
    row.ConductionLosses = L.Conduction;
    row.SwitchOnLosses = L.SwitchOn;
    row.SwitchOffLosses = L.SwitchOff;
    row.SwitchRecLosses = L.Recovery;
    row.LossMultiplicator = d.lossmultiplicator;
    rows_.push_back(std::move(row));
  }

  // The temperature check runs here and not in Commit, so its report stays in the list even if a
  // later device ends the calculation with an exception.
  void DeviceDone(size_t i, const TFractionLosses& sums, double tj) override {
    results_.push_back({i, sums, tj});
    const TDevice& d = state_.Devices[i];
    if (IsCurveDevice(d.DeviceType)) CheckJunctionTemperature(circuit_, d, tj);
  }

  // Publishes the results once the whole operating point has been calculated.
  void Commit() {
    state_.DeviceLosses = std::move(rows_);
    for (const auto& r : results_) {
      // The index is a position in Devices, so the list must keep its order between the
      // calculation and Commit.
      TDevice& d = state_.Devices[r.device];
      d.ConductionLossValue = r.sums.Conduction;
      d.SwitchOnLossValue = r.sums.SwitchOn;
      d.SwitchOffLossValue = r.sums.SwitchOff;
      d.SwitchRecLossValue = r.sums.Recovery;
      d.CalculatedJunctionTemperature = r.tj;
    }
  }

 private:
  struct Result {
    size_t device;
    TFractionLosses sums;
    double tj;
  };
  EngineState& state_;
  const TCircuitData& circuit_;
  std::vector<TDeviceLosses> rows_;
  std::vector<Result> results_;
};

}  // namespace

double CalcSystemLosses(TCircuitData& Circuit) {
  EngineState& state = Engine();
  // An exception from CalcOperatingPoint skips Commit: DeviceLosses then stays empty, while the
  // devices keep the result values of their last completed run.
  state.DeviceLosses.clear();
  SystemSink sink(state, Circuit);
  const double total = CalcOperatingPoint(Circuit, state.Devices, state.CalcSettings, Host().MainParser(), sink);
  sink.Commit();
  return total;
}
