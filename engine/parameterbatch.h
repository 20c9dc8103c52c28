#pragma once
// Many operating points of one preset at once (the CSV parameter batch): each
// point on its own copy of the preset with its own input voltage, current
// limit, grid voltage, power, heat-sink temperature, power factor and grid
// frequency, on worker threads that take the points in turn; the results are
// in input order.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/model.h"
#include "platform/calcerror.h"

struct TParameterPoint {
  double Uin = 0, Iinmax = 0, Uac_rms = 0;
  double PacKW = 0;           // AC power, kW (0 or less: 1 W)
  double Heatsink = 0;        // °C, rounded
  double Cosphi = 1;          // magnitude
  bool Capacitive = false;
  double GridFrequency = 50;  // Hz
};

// Per device of the list: the four losses before the loss multiplier and the
// junction temperature (a device without chips: 0 W at the heat-sink temperature).
struct TPointDeviceResult {
  double Conduction = 0, SwitchOn = 0, SwitchOff = 0, Recovery = 0, Tj = 0;
};

// The error of a point, with the point's index (from 0).
class ParameterPointError : public ZephalonError {
 public:
  ParameterPointError(size_t index, const std::string& what) : ZephalonError(what), index_(index) {}
  size_t index() const { return index_; }

 private:
  size_t index_;
};

// The preset and settings with one point set, as the main window's inputs set them.
void ApplyParameterPoint(const TParameterPoint& Point, TCircuitData& Preset, TCalcSettings& Settings);

// Calculates every point on up to Threads threads (0: the machine's cores).
// Poll is called on the calling thread about every 100 ms with the number of
// points done; true stops the run, which then gives nullopt. Reporting is off
// meanwhile. The error of the first failing point ends the run and reaches
// the caller as ParameterPointError.
std::optional<std::vector<std::vector<TPointDeviceResult>>> CalcParameterPoints(
    const TCircuitData& Preset, const TDeviceList& Devices, const TCalcSettings& Settings,
    const std::vector<TParameterPoint>& Points, unsigned Threads, const std::function<bool(size_t)>& Poll);
