/*
 * Copies, deletes, finds and sorts devices and their loss curves. The copy functions for single
 * records and rows check their indices and hand over to the templates CopyRecord and CopySet; an
 * index out of range leaves the target as it was. Deleting and finding work on the shared device
 * list of Engine(), and deletion also removes the matching setup from the presets, which refer to
 * a device by its GUID. Sorting reorders records and sets in place, so indices taken before a sort
 * or a deletion have to be looked up again.
 */
#include "engine/devices.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "engine/state.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// The sign is tested before the cast, so a negative index never turns into a large unsigned one.
bool ValidIndex(int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

// Record j of src's family into record i of dst's family (a deep copy through
// a temporary, so the same record on both sides is harmless).
template <class Rec>
void CopyRecord(std::vector<Rec>& dst, const std::vector<Rec>& src, int i, int j) {
  // Copying never appends: the caller has to create the target record first, otherwise nothing
  // happens.
  if (!ValidIndex(i, dst.size()) || !ValidIndex(j, src.size())) return;
  Rec tmp = src[j];
  dst[i] = std::move(tmp);
}

// One set of a record with sets: key, x row, y row and coefficients.
template <class Rec, class Key>
void CopySet(Rec& d, const Rec& s, int dr, int sr, std::vector<Key> Rec::*keys, Rows Rec::*xs,
             Rows Rec::*ys) {
  // The key, x and y arrays may differ in length, so the set must exist in each of them. Source
  // and target are both checked before the first write, and a set is therefore copied whole or not
  // at all.
  if (!ValidIndex(sr, (s.*keys).size()) || !ValidIndex(sr, (s.*xs).size()) ||
      !ValidIndex(sr, (s.*ys).size()))
    return;
  if (!ValidIndex(dr, (d.*keys).size()) || !ValidIndex(dr, (d.*xs).size()) ||
      !ValidIndex(dr, (d.*ys).size()))
    return;
  // Everything is read into locals before the target is touched. With source and target in the
  // same record, the resize below could otherwise move the coefficients while they are still
  // needed.
  const Key key = (s.*keys)[sr];
  std::vector<double> x = (s.*xs)[sr];
  std::vector<double> y = (s.*ys)[sr];
  // A set that has no stored fit yet passes on value-initialised coefficients instead of blocking
  // the copy.
  const TCoefficients c =
      ValidIndex(sr, s.Coefficients.size()) ? s.Coefficients[sr] : TCoefficients{};
  (d.*keys)[dr] = key;
  (d.*xs)[dr] = std::move(x);
  (d.*ys)[dr] = std::move(y);
  // This can only grow the array, since dr was checked to be below the number of keys. With 3
  // keys, 1 coefficient entry and dr = 1 it grows to 3 entries; entry 1 is filled next and entry 2
  // keeps its default until a refit.
  if (d.Coefficients.size() <= static_cast<size_t>(dr)) d.Coefficients.resize((d.*keys).size());
  d.Coefficients[dr] = c;
}

template <class Rec>
void SortRecordsByTemperature(std::vector<Rec>& recs) {
  if (recs.size() < 2) return;
  // Stable, so records of equal temperature keep their relative order.
  std::stable_sort(recs.begin(), recs.end(),
                   [](const Rec& a, const Rec& b) { return a.Temperature < b.Temperature; });
}

// Sorts the complete sets of a record by key; the parallel arrays move together.
template <class Rec, class Key>
void SortSets(Rec& r, std::vector<Key> Rec::*keys, Rows Rec::*xs, Rows Rec::*ys) {
  auto& k = r.*keys;
  auto& x = r.*xs;
  auto& y = r.*ys;
  // Only sets present in all three arrays take part. With 4 keys, 3 x rows and 3 y rows, n is 3
  // and the fourth key stays where it is.
  const size_t n = std::min({k.size(), x.size(), y.size()});
  if (n < 2) return;
  std::vector<size_t> perm(n);
  std::iota(perm.begin(), perm.end(), size_t{0});
  // Sorts indices rather than data, so that one order can be applied to each parallel array. Keys
  // 600, 300, 450 give perm = 1, 2, 0, meaning that new position 0 takes old set 1. Equal keys
  // keep their order.
  std::stable_sort(perm.begin(), perm.end(), [&](size_t a, size_t b) { return k[a] < k[b]; });
  bool identity = true;
  for (size_t i = 0; i < n; ++i)
    if (perm[i] != i) identity = false;
  if (identity) return;
  // Rebuilds an array in the order of perm and appends the entries from n on unchanged. It needs
  // at least n elements, because perm holds each index below n.
  auto permute = [&](auto& v) {
    using V = std::decay_t<decltype(v)>;
    V out;
    out.reserve(v.size());
    for (size_t i = 0; i < n; ++i) out.push_back(std::move(v[perm[i]]));
    for (size_t i = n; i < v.size(); ++i) out.push_back(std::move(v[i]));
    v = std::move(out);
  };
  permute(k);
  permute(x);
  permute(y);
  // The fits move with their curves, so sorting alone calls for no refit. An array shorter than n
  // cannot be permuted, as perm would index past its end.
  if (r.Coefficients.size() >= n) permute(r.Coefficients);
}

}  // namespace

// ---------------------------------------------------------------- element copies

void CopyConductionLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex) {
  CopyRecord(Dst.ConductionLosses, Src.ConductionLosses, DstIndex, SrcIndex);
}
void CopySwitchingOnLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex) {
  CopyRecord(Dst.SwitchingOnLosses, Src.SwitchingOnLosses, DstIndex, SrcIndex);
}
void CopySwitchingOnRgLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex) {
  CopyRecord(Dst.SwitchingOnRgLosses, Src.SwitchingOnRgLosses, DstIndex, SrcIndex);
}
void CopySwitchingOffLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex) {
  CopyRecord(Dst.SwitchingOffLosses, Src.SwitchingOffLosses, DstIndex, SrcIndex);
}
void CopySwitchingOffRgLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex) {
  CopyRecord(Dst.SwitchingOffRgLosses, Src.SwitchingOffRgLosses, DstIndex, SrcIndex);
}
void CopySwitchingRecLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex) {
  CopyRecord(Dst.SwitchingRecLosses, Src.SwitchingRecLosses, DstIndex, SrcIndex);
}
void CopySwitchingRecRgLosses(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex) {
  CopyRecord(Dst.SwitchingRecRgLosses, Src.SwitchingRecRgLosses, DstIndex, SrcIndex);
}
void CopyReverseRecoveryCharges(TDevice& Dst, const TDevice& Src, int DstIndex, int SrcIndex) {
  CopyRecord(Dst.SwitchingReverseRecoveryCharges, Src.SwitchingReverseRecoveryCharges, DstIndex,
             SrcIndex);
}

// In the three switching families a set is keyed by voltage, with currents as its x row. The
// record indices are checked here, the row indices in CopySet.
void CopySwitchingOnLossesRow(TDevice& Dst, const TDevice& Src, int DstRecord, int DstRow,
                              int SrcRecord, int SrcRow) {
  if (!ValidIndex(DstRecord, Dst.SwitchingOnLosses.size()) ||
      !ValidIndex(SrcRecord, Src.SwitchingOnLosses.size()))
    return;
  CopySet(Dst.SwitchingOnLosses[DstRecord], Src.SwitchingOnLosses[SrcRecord], DstRow, SrcRow,
          &TSwitchingOnLosses::Voltages, &TSwitchingOnLosses::Currents, &TSwitchingOnLosses::Eon);
}

void CopySwitchingOffLossesRow(TDevice& Dst, const TDevice& Src, int DstRecord, int DstRow,
                               int SrcRecord, int SrcRow) {
  if (!ValidIndex(DstRecord, Dst.SwitchingOffLosses.size()) ||
      !ValidIndex(SrcRecord, Src.SwitchingOffLosses.size()))
    return;
  CopySet(Dst.SwitchingOffLosses[DstRecord], Src.SwitchingOffLosses[SrcRecord], DstRow, SrcRow,
          &TSwitchingOffLosses::Voltages, &TSwitchingOffLosses::Currents,
          &TSwitchingOffLosses::Eoff);
}

void CopySwitchingRecLossesRow(TDevice& Dst, const TDevice& Src, int DstRecord, int DstRow,
                               int SrcRecord, int SrcRow) {
  if (!ValidIndex(DstRecord, Dst.SwitchingRecLosses.size()) ||
      !ValidIndex(SrcRecord, Src.SwitchingRecLosses.size()))
    return;
  CopySet(Dst.SwitchingRecLosses[DstRecord], Src.SwitchingRecLosses[SrcRecord], DstRow, SrcRow,
          &TSwitchingRecLosses::Voltages, &TSwitchingRecLosses::Currents,
          &TSwitchingRecLosses::Erec);
}

// Here the key is the forward current and the x row holds dIfdt, unlike the energy families, where
// Currents is the x row.
void CopyReverseRecoveryChargesRow(TDevice& Dst, const TDevice& Src, int DstRecord, int DstRow,
                                   int SrcRecord, int SrcRow) {
  if (!ValidIndex(DstRecord, Dst.SwitchingReverseRecoveryCharges.size()) ||
      !ValidIndex(SrcRecord, Src.SwitchingReverseRecoveryCharges.size()))
    return;
  CopySet(Dst.SwitchingReverseRecoveryCharges[DstRecord],
          Src.SwitchingReverseRecoveryCharges[SrcRecord], DstRow, SrcRow,
          &TSwitchingReverseRecoveryCharges::Currents, &TSwitchingReverseRecoveryCharges::dIfdt,
          &TSwitchingReverseRecoveryCharges::Qrr);
}

// ---------------------------------------------------------------- devices

void CopyDevice(const TDevice& Src, TDevice& Dst, bool CopyID) {
  // Without CopyID the target keeps its own GUID, so preset setups that refer to it stay attached
  // while the rest of its content is replaced. With CopyID both devices share one GUID, and
  // FindDeviceIndex then returns whichever comes first in the list.
  if (&Src == &Dst) return;
  const Guid keep = Dst.ID;
  Dst = Src;
  if (!CopyID) Dst.ID = keep;
}

// Takes over the data sheet side of a device: name, ratings, thermal values, curves and resistor
// data. ID, DeviceType, Identifier, gate resistors, dIfdt, MaxJunctionTemperature and the X/Y
// position of the target stay. The fields are listed by hand, so a new loss field in TDevice has
// to be added here as well.
void CopyDeviceLossData(const TDevice& Src, TDevice& Dst) {
  if (&Src == &Dst) return;
  Dst.CommentOnLossesData = Src.CommentOnLossesData;
  Dst.ConductionLossTrendlineMethod = Src.ConductionLossTrendlineMethod;
  Dst.Name = Src.Name;
  Dst.Manufacturer = Src.Manufacturer;
  Dst.Current = Src.Current;
  Dst.Voltage = Src.Voltage;
  Dst.NumberOfParallelChipsPerModule = Src.NumberOfParallelChipsPerModule;
  Dst.Chiparea = Src.Chiparea;
  Dst.Rth1 = Src.Rth1;
  Dst.Rth2 = Src.Rth2;
  Dst.Rth3 = Src.Rth3;
  Dst.Zth_r = Src.Zth_r;
  Dst.Zth_tau = Src.Zth_tau;
  Dst.OnResistance = Src.OnResistance;
  Dst.ConductionLosses = Src.ConductionLosses;
  Dst.SwitchingOnLosses = Src.SwitchingOnLosses;
  Dst.SwitchingOnRgLosses = Src.SwitchingOnRgLosses;
  Dst.SwitchingOffLosses = Src.SwitchingOffLosses;
  Dst.SwitchingOffRgLosses = Src.SwitchingOffRgLosses;
  Dst.SwitchingRecLosses = Src.SwitchingRecLosses;
  Dst.SwitchingRecRgLosses = Src.SwitchingRecRgLosses;
  Dst.SwitchingReverseRecoveryCharges = Src.SwitchingReverseRecoveryCharges;
  Dst.ResistorLosses = Src.ResistorLosses;
}

void CopyLossFraction(const TLossFraction& Src, TLossFraction& Dst, bool CopyID) {
  if (&Src == &Dst) return;
  const Guid keep = Dst.ID;
  Dst = Src;
  if (!CopyID) Dst.ID = keep;
}

// Device must point into the engine's own list, because the match is by address and not by GUID.
// Null or a pointer to a copy matches nothing, and the function returns before any preset is
// changed.
void DeleteDevice(PDevice Device) {
  auto& devices = Engine().Devices;
  size_t index = devices.size();
  for (size_t i = 0; i < devices.size(); ++i)
    if (&devices[i] == Device) {
      index = i;
      break;
    }
  if (index == devices.size()) return;

  // The setups go first, while Device still points to the record being deleted; after the move at
  // the end the same address may hold another device.
  const Guid id = Device->ID;
  for (TCircuitData& preset : Engine().CircuitData) {
    auto& setups = preset.DeviceSetups;
    for (size_t k = 0; k < setups.size(); ++k) {
      if (setups[k].DeviceID == id) {
        // The last setup fills the gap, so order is not kept: A, B, C without A becomes C, B. At
        // most one setup is removed per preset.
        if (k + 1 != setups.size()) setups[k] = setups.back();
        setups.pop_back();
        break;
      }
    }
  }

  // The last device moves into the gap, which changes its index and address. The test avoids
  // moving an element onto itself when the deleted device is the last one.
  if (index + 1 != devices.size()) devices[index] = std::move(devices.back());
  devices.pop_back();
}

// Linear search that returns the first match, or -1 when no device has this GUID.
int FindDeviceIndex(const Guid& ID) {
  const auto& devices = Engine().Devices;
  for (size_t i = 0; i < devices.size(); ++i)
    if (devices[i].ID == ID) return static_cast<int>(i);
  return -1;
}

// Orders each family by temperature, and the four families with several sets per record also by
// voltage or forward current. Points inside a curve are left alone, since the fits order them by x
// themselves.
void SortDeviceCurves(TDevice& Device) {
  SortRecordsByTemperature(Device.ConductionLosses);

  SortRecordsByTemperature(Device.SwitchingOnLosses);
  for (auto& r : Device.SwitchingOnLosses)
    SortSets(r, &TSwitchingOnLosses::Voltages, &TSwitchingOnLosses::Currents,
             &TSwitchingOnLosses::Eon);

  SortRecordsByTemperature(Device.SwitchingOnRgLosses);

  SortRecordsByTemperature(Device.SwitchingOffLosses);
  for (auto& r : Device.SwitchingOffLosses)
    SortSets(r, &TSwitchingOffLosses::Voltages, &TSwitchingOffLosses::Currents,
             &TSwitchingOffLosses::Eoff);

  SortRecordsByTemperature(Device.SwitchingOffRgLosses);

  SortRecordsByTemperature(Device.SwitchingRecLosses);
  for (auto& r : Device.SwitchingRecLosses)
    SortSets(r, &TSwitchingRecLosses::Voltages, &TSwitchingRecLosses::Currents,
             &TSwitchingRecLosses::Erec);

  SortRecordsByTemperature(Device.SwitchingRecRgLosses);

  SortRecordsByTemperature(Device.SwitchingReverseRecoveryCharges);
  for (auto& r : Device.SwitchingReverseRecoveryCharges)
    SortSets(r, &TSwitchingReverseRecoveryCharges::Currents,
             &TSwitchingReverseRecoveryCharges::dIfdt, &TSwitchingReverseRecoveryCharges::Qrr);
}

// An unset count of 0 is read as 1, which also keeps the division in CountedParallelChips away
// from zero.
double ChipsPerModule(const TDevice& Device) {
  return Device.NumberOfParallelChipsPerModule == 0 ? 1.0 : Device.NumberOfParallelChipsPerModule;
}

// With RealModules the count is rounded up to whole modules: 3 parallel chips at 2 chips per
// module give ceil(1.5) * 2 = 4. Otherwise Parallel is returned as it is, fractions included.
double CountedParallelChips(const TDevice& Device, double Parallel, bool RealModules) {
  if (!RealModules) return Parallel;
  const double n = ChipsPerModule(Device);
  return std::ceil(Parallel / n) * n;
}

// Empties the conduction and switching energy records together with the fits stored in them.
// Reverse-recovery charges, ratings, thermal values and resistor data stay.
void ClearLossCurves(TDevice& Device) {
  Device.ConductionLosses.clear();
  Device.SwitchingOnLosses.clear();
  Device.SwitchingOnRgLosses.clear();
  Device.SwitchingOffLosses.clear();
  Device.SwitchingOffRgLosses.clear();
  Device.SwitchingRecLosses.clear();
  Device.SwitchingRecRgLosses.clear();
}
