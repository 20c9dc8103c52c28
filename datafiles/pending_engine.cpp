// TEMPORARY: see pending_engine.h.
#include "datafiles/pending_engine.h"

#include <algorithm>
#include <numeric>

namespace {

template <typename Rec>
void ByTemperature(std::vector<Rec>& v) {
  // Stable, so records of equal temperature keep their previous order.
  std::stable_sort(v.begin(), v.end(),
                   [](const Rec& a, const Rec& b) { return a.Temperature < b.Temperature; });
}

// Reorders the parallel set arrays of one record by key.
template <typename Key, typename... Arrays>
void SetsByKey(std::vector<Key>& keys, Arrays&... arrays) {
  // order[i] is the old index of the set that belongs at place i: keys 600, 300, 450 give 1, 2, 0.
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  auto apply = [&](auto& arr) {
    // An array with a different number of entries than the keys keeps its order, since indexing it
    // by `order` could run past its end.
    if (arr.size() != order.size()) return;
    auto copy = arr;
    for (size_t i = 0; i < order.size(); ++i) arr[i] = copy[order[i]];
  };
  (apply(arrays), ...);
  apply(keys);
}

template <typename Rec>
void ResizeCoefficients(std::vector<Rec>& v) {
  // One coefficient record per voltage row is the length SetsByKey needs to move the coefficients
  // along with their sets.
  for (auto& r : v) r.Coefficients.resize(r.Voltages.size());
}

}  // namespace

// The three Rg families get the temperature order alone. Elsewhere the parallel arrays of a record
// move with their key, so index i still means one set in each of them.
void SortDeviceCurves(TDevice& d) {
  ByTemperature(d.ConductionLosses);
  ByTemperature(d.SwitchingOnLosses);
  for (auto& r : d.SwitchingOnLosses) SetsByKey(r.Voltages, r.Currents, r.Eon, r.Coefficients);
  ByTemperature(d.SwitchingOnRgLosses);
  ByTemperature(d.SwitchingOffLosses);
  for (auto& r : d.SwitchingOffLosses) SetsByKey(r.Voltages, r.Currents, r.Eoff, r.Coefficients);
  ByTemperature(d.SwitchingOffRgLosses);
  ByTemperature(d.SwitchingRecLosses);
  for (auto& r : d.SwitchingRecLosses) SetsByKey(r.Voltages, r.Currents, r.Erec, r.Coefficients);
  ByTemperature(d.SwitchingRecRgLosses);
  ByTemperature(d.SwitchingReverseRecoveryCharges);
  for (auto& r : d.SwitchingReverseRecoveryCharges) SetsByKey(r.Currents, r.dIfdt, r.Qrr, r.Coefficients);
}

void CalcSwitchCoefficients(TDevice& d) {
  ResizeCoefficients(d.SwitchingOnLosses);
  ResizeCoefficients(d.SwitchingOffLosses);
}

void CalcDiodeCoefficients(TDevice& d) {
  ResizeCoefficients(d.SwitchingRecLosses);
  for (auto& r : d.SwitchingReverseRecoveryCharges) r.Coefficients.resize(r.Currents.size());
}

void CalcCircuitValues(TCircuitData&, FormulaParser&) {}
