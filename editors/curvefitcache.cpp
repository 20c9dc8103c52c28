/*
 * Fits trendline coefficients for the curves of a switch or diode and remembers the results by
 * curve content. RefitSwitch and RefitDiode pass the device's record lists to helpers, which call
 * Fit for each curve and store the result in its record. Since the key holds both value vectors
 * and the method, an edited curve simply misses the cache and nothing has to be invalidated.
 */
#include "editors/curvefitcache.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/curves.h"
#include "platform/numeric.h"

namespace {

constexpr size_t kMaxEntries = 4096;

template <class Rec>
void FitRecords(CurveFitCache& cache, std::vector<Rec>& recs, std::vector<double> Rec::*xs,
                std::vector<double> Rec::*ys) {
  for (Rec& r : recs) r.Coefficients = cache.Fit(r.*xs, r.*ys, true);
}

template <class Rec, class Key>
void FitSets(CurveFitCache& cache, std::vector<Rec>& recs, std::vector<Key> Rec::*keys,
             std::vector<std::vector<double>> Rec::*xs, std::vector<std::vector<double>> Rec::*ys) {
  static const std::vector<double> kEmpty;
  for (Rec& r : recs) {
    // The key list sets the number of curves. With three voltages but two current lists, the third
    // curve is fitted with empty x data instead of reading past the end.
    const size_t n = (r.*keys).size();
    r.Coefficients.resize(n);
    for (size_t i = 0; i < n; ++i)
      r.Coefficients[i] = cache.Fit(i < (r.*xs).size() ? (r.*xs)[i] : kEmpty,
                                    i < (r.*ys).size() ? (r.*ys)[i] : kEmpty, true);
  }
}

void FitConduction(CurveFitCache& cache, TDevice& d) {
  // Only conduction curves follow this device setting: 0 means logarithmic, anything else
  // polynomial.
  const bool polynomial = d.ConductionLossTrendlineMethod != 0;
  for (TConductionLosses& r : d.ConductionLosses) r.Coefficients = cache.Fit(r.Currents, r.VoltageDrops, polynomial);
}

}  // namespace

size_t CurveFitCache::KeyHash::operator()(const Key& k) const noexcept {
  uint64_t h = k.polynomial ? 0x9e3779b97f4a7c15ull : 0x7f4a7c159e3779b9ull;
  auto mix = [&h](double v) { h = (h ^ std::bit_cast<uint64_t>(v)) * 1099511628211ull; };
  for (double v : k.x) mix(v);
  // Mixing in the length of x marks where x ends: without it {1, 2} with {3} and {1} with {2, 3}
  // would hash alike.
  h ^= k.x.size() << 1;
  for (double v : k.y) mix(v);
  return static_cast<size_t>(h ^ (h >> 29));
}

TCoefficients CurveFitCache::Fit(const std::vector<double>& x, const std::vector<double>& y, bool polynomial) {
  Key key{x, y, polynomial};
  if (auto it = fits_.find(key); it != fits_.end()) return it->second;
  TStuetzpunkte p;
  p.Count = ClampToWord(static_cast<int64_t>(std::min(x.size(), y.size())));
  p.X = x;
  p.Y = y;
  const TCoefficients c = polynomial ? FitPolynomialTrendline(p) : FitLogarithmicTrendline(p);
  // A full cache is emptied as a whole before the insert, so this method never grows it beyond
  // 4096 fits; dropped ones are computed again when needed.
  if (fits_.size() >= kMaxEntries) fits_.clear();
  fits_.emplace(std::move(key), c);
  return c;
}

void CurveFitCache::RefitSwitch(TDevice& d) {
  FitConduction(*this, d);
  FitSets(*this, d.SwitchingOnLosses, &TSwitchingOnLosses::Voltages, &TSwitchingOnLosses::Currents,
          &TSwitchingOnLosses::Eon);
  FitRecords(*this, d.SwitchingOnRgLosses, &TSwitchingOnRgLosses::Resistors, &TSwitchingOnRgLosses::Eon);
  FitSets(*this, d.SwitchingOffLosses, &TSwitchingOffLosses::Voltages, &TSwitchingOffLosses::Currents,
          &TSwitchingOffLosses::Eoff);
  FitRecords(*this, d.SwitchingOffRgLosses, &TSwitchingOffRgLosses::Resistors, &TSwitchingOffRgLosses::Eoff);
}

void CurveFitCache::RefitDiode(TDevice& d) {
  FitConduction(*this, d);
  FitSets(*this, d.SwitchingRecLosses, &TSwitchingRecLosses::Voltages, &TSwitchingRecLosses::Currents,
          &TSwitchingRecLosses::Erec);
  FitRecords(*this, d.SwitchingRecRgLosses, &TSwitchingRecRgLosses::Resistors, &TSwitchingRecRgLosses::Erec);
  // Here the currents are the keys, with one curve of Qrr over dIfdt for each.
  FitSets(*this, d.SwitchingReverseRecoveryCharges, &TSwitchingReverseRecoveryCharges::Currents,
          &TSwitchingReverseRecoveryCharges::dIfdt, &TSwitchingReverseRecoveryCharges::Qrr);
}
