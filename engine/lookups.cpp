/*
 * Finds, for a junction temperature or for a key inside one record, the two list positions whose
 * curves a loss value is interpolated from. Each GetSurrounding function only picks the curve
 * family, the curve name and the reporting rule; ByTemperature or BySet does the work, and both
 * leave the choice of the pair to Surrounding. A caller asks for the temperature pair first and
 * then hands each of the two record indices to a set lookup. An index of -1 means nothing was
 * found and must be ruled out before it is used as a subscript.
 */
#include "engine/lookups.h"

#include <algorithm>
#include <vector>

#include "engine/state.h"
#include "platform/translation.h"

namespace {

// The neighbouring pair of a key in an ascending list of n keys.
template <class Key, class KeyAt>
void Surrounding(size_t n, KeyAt keyAt, Key key, int32_t& Upper, int32_t& Lower) {
  // Only an empty list leaves these at -1; with ascending keys the loop below finds a pair for
  // every key between the first and the last.
  Upper = Lower = -1;
  if (n >= 3) {
    // Outside the range the two outermost curves are given, so the caller still gets two different
    // ones: keys 25, 125, 150 give (2, 1) for key 175 and (1, 0) for key -40.
    if (key > keyAt(n - 1)) {
      Upper = static_cast<int32_t>(n - 1);
      Lower = static_cast<int32_t>(n - 2);
    } else if (key < keyAt(0)) {
      Upper = 1;
      Lower = 0;
    } else {
      // Both ends of a pair count as inside and the first hit wins. With keys 25, 125, 150, key
      // 140 fails at i = 0 because 140 > 125 and gives (2, 1) at i = 1.
      for (size_t i = 0; i + 1 < n; ++i) {
        if (keyAt(i) <= key && key <= keyAt(i + 1)) {
          Upper = static_cast<int32_t>(i + 1);
          Lower = static_cast<int32_t>(i);
          return;
        }
      }
    }
  } else if (n == 2) {
    Upper = 1;
    Lower = 0;
  } else if (n == 1) {
    // The single curve is both neighbours, so the caller gets two equal keys with a difference of
    // 0.
    Upper = Lower = 0;
  }
}

// Kept out of line so that the string building does not weigh on the lookups. A lookup knows the
// device but no instant or operating point, hence time 0.0 and the "n/a" fields.
[[gnu::cold, gnu::noinline]] void ReportMissing(const TDevice& device, const char* curveName) {
  AddReport(0.0, DeviceReportText(device), zt("<GetSurroundingCurves>"), "n/a", "n/a", "n/a",
            "n/a", MissingCurveMessage(curveName), ReportError);
}

template <class Rec>
void ByTemperature(const TDevice& device, const std::vector<Rec>& recs, int32_t T,
                   int32_t& Upper, int32_t& Lower, const char* curveName, bool reportEmpty) {
  Surrounding(recs.size(), [&](size_t i) { return recs[i].Temperature; }, T, Upper, Lower);
  if (recs.empty() && reportEmpty && ReportingEnabled()) ReportMissing(device, curveName);
}

// Number of complete sets of a record: key, both rows and coefficients present.
template <class Rec, class Key>
size_t CompleteSets(const Rec& r, const std::vector<Key> Rec::*keys,
                    const std::vector<std::vector<double>> Rec::*xs,
                    const std::vector<std::vector<double>> Rec::*ys) {
  // The shortest list sets the count, so an index below it is valid in all four lists: 3 keys and
  // 3 of each row but 2 coefficient sets give 2.
  return std::min({(r.*keys).size(), (r.*xs).size(), (r.*ys).size(), r.Coefficients.size()});
}

template <class Rec>
void BySet(const TDevice& device, const std::vector<Rec>& recs, int32_t index, uint16_t key,
           int32_t& Upper, int32_t& Lower, const char* curveName, bool reportBadIndex,
           bool reportEmpty, const std::vector<uint16_t> Rec::*keys,
           const std::vector<std::vector<double>> Rec::*xs,
           const std::vector<std::vector<double>> Rec::*ys) {
  // Set before the index check, because the early return must also leave (-1, -1). A negative
  // index arrives here when the temperature lookup found no record.
  Upper = Lower = -1;
  if (index < 0 || static_cast<size_t>(index) >= recs.size()) {
    if (reportBadIndex && ReportingEnabled()) ReportMissing(device, curveName);
    return;
  }
  const Rec& r = recs[index];
  const size_t n = CompleteSets(r, keys, xs, ys);
  Surrounding(n, [&](size_t i) { return (r.*keys)[i]; }, key, Upper, Lower);
  if (n == 0 && reportEmpty && ReportingEnabled()) ReportMissing(device, curveName);
}

}  // namespace

std::string DeviceReportText(const TDevice& Device) {
  return Device.Identifier + " (" + Device.Manufacturer + " " + Device.Name + ")";
}

// The pieces are translated one by one and joined in this fixed order; the quotation marks stay
// outside the translation.
std::string MissingCurveMessage(const char* curveName) {
  return zt("Keine Verlustdaten für ") + "\"" + zt(curveName) + "\"" + zt(" gefunden!");
}

void GetSurroundingConductionCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                                    int32_t& Lower) {
  ByTemperature(Device, Device.ConductionLosses, T, Upper, Lower, "Uce(Ic)", true);
}

void GetSurroundingSwitchOnCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                                  int32_t& Lower) {
  ByTemperature(Device, Device.SwitchingOnLosses, T, Upper, Lower, "Eon(Ic)", true);
}

void GetSurroundingSwitchOnRgCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                                    int32_t& Lower) {
  ByTemperature(Device, Device.SwitchingOnRgLosses, T, Upper, Lower, "Eon(Rg)", true);
}

void GetSurroundingSwitchOffCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                                   int32_t& Lower) {
  ByTemperature(Device, Device.SwitchingOffLosses, T, Upper, Lower, "Eoff(Ic)", true);
}

void GetSurroundingSwitchOffRgCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                                     int32_t& Lower) {
  ByTemperature(Device, Device.SwitchingOffRgLosses, T, Upper, Lower, "Eoff(Rg)", true);
}

// An empty family is no error when charges exist, since the recovery energy can then be calculated
// from Qrr instead.
void GetSurroundingRecCurves(const TDevice& Device, int32_t T, int32_t& Upper, int32_t& Lower) {
  ByTemperature(Device, Device.SwitchingRecLosses, T, Upper, Lower, "Erec(Ic)",
                Device.SwitchingReverseRecoveryCharges.empty());
}

void GetSurroundingRecRgCurves(const TDevice& Device, int32_t T, int32_t& Upper,
                               int32_t& Lower) {
  ByTemperature(Device, Device.SwitchingRecRgLosses, T, Upper, Lower, "Erec(Rg)",
                Device.SwitchingReverseRecoveryCharges.empty());
}

void GetSurroundingQrrCurves(const TDevice& Device, int32_t T, int32_t& Upper, int32_t& Lower) {
  ByTemperature(Device, Device.SwitchingReverseRecoveryCharges, T, Upper, Lower, "Qrr(dIfdt)",
                true);
}

void GetSurroundingSwitchOnVoltageCurves(const TDevice& Device, int32_t RecordIndex,
                                         uint16_t Key, int32_t& Upper, int32_t& Lower) {
  BySet(Device, Device.SwitchingOnLosses, RecordIndex, Key, Upper, Lower, "Eon(Ic)", true, true,
        &TSwitchingOnLosses::Voltages, &TSwitchingOnLosses::Currents, &TSwitchingOnLosses::Eon);
}

void GetSurroundingSwitchOffVoltageCurves(const TDevice& Device, int32_t RecordIndex,
                                          uint16_t Key, int32_t& Upper, int32_t& Lower) {
  BySet(Device, Device.SwitchingOffLosses, RecordIndex, Key, Upper, Lower, "Eoff(Ic)", true,
        true, &TSwitchingOffLosses::Voltages, &TSwitchingOffLosses::Currents,
        &TSwitchingOffLosses::Eoff);
}

void GetSurroundingRecVoltageCurves(const TDevice& Device, int32_t RecordIndex, uint16_t Key,
                                    int32_t& Upper, int32_t& Lower) {
  BySet(Device, Device.SwitchingRecLosses, RecordIndex, Key, Upper, Lower, "Erec(Ic)", false,
        Device.SwitchingReverseRecoveryCharges.empty(), &TSwitchingRecLosses::Voltages,
        &TSwitchingRecLosses::Currents, &TSwitchingRecLosses::Erec);
}

// Here the key is a forward current and the point rows run over dIfdt, not over the current as in
// the other set lookups.
void GetSurroundingQrrCurrentCurves(const TDevice& Device, int32_t RecordIndex, uint16_t Key,
                                    int32_t& Upper, int32_t& Lower) {
  BySet(Device, Device.SwitchingReverseRecoveryCharges, RecordIndex, Key, Upper, Lower,
        "Qrr(dIfdt)", false, false, &TSwitchingReverseRecoveryCharges::Currents,
        &TSwitchingReverseRecoveryCharges::dIfdt, &TSwitchingReverseRecoveryCharges::Qrr);
}
