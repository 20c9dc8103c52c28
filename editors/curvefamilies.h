/*
 * Presents a vector of curve records inside a device through one interface that works with set,
 * sub-set and field numbers. CurveFamilyBase reaches the vector by a member pointer and handles
 * what both kinds share, the temperature and the extra fields; SingleCurveFamily and
 * SubSetCurveFamily add how the points are stored. Edits go straight into the device's records,
 * and appending or removing a set can invalidate references got earlier from X and Y.
 */
#pragma once
// CurveFamilyAccess over the curve records of a device, by member pointers: one
// curve per set (conduction, energy over gate resistor) or one curve per
// sub-set of a set (energy over current per voltage, charges per current).
#include <functional>
#include <utility>
#include <vector>

#include "editors/curvefamilytab.h"
#include "platform/numeric.h"

template <class R>
struct CurveField {
  std::function<double(const R&)> get;
  std::function<void(R&, double)> set;
};

template <class R>
CurveField<R> DoubleCurveField(double R::*m) {
  return {[m](const R& r) { return r.*m; }, [m](R& r, double v) { r.*m = v; }};
}

// A 16-bit field: the nearest whole number, held within 0..65535.
template <class R>
CurveField<R> WordCurveField(uint16_t R::*m) {
  // The value read back can differ from the one set: 15.6 is held as 16 and 70000 as 65535.
  return {[m](const R& r) { return static_cast<double>(r.*m); }, [m](R& r, double v) { r.*m = RoundToWord(v); }};
}

template <class R>
class CurveFamilyBase : public CurveFamilyAccess {
 public:
  using Records = std::vector<R> TDevice::*;
  // The order of the fields fixes the number k that Field and SetField take, so callers have to
  // count in the same order.
  CurveFamilyBase(PDevice& device, Records records, std::vector<CurveField<R>> fields)
      : device_(device), records_(records), fields_(std::move(fields)) {}
  int SetCount() const override { return static_cast<int>(List().size()); }
  int32_t Temperature(int set) const override { return List()[set].Temperature; }
  void SetTemperature(int set, int32_t t) override { List()[set].Temperature = t; }
  void RemoveSet(int set) override { List().erase(List().begin() + set); }
  double Field(int set, int k) const override { return fields_[k].get(List()[set]); }
  void SetField(int set, int k, double value) override { fields_[k].set(List()[set], value); }

 protected:
  // Looks the vector up anew on each call through the referenced device handle, so after the
  // handle is pointed at another device the family works on that one. The handle has to outlive
  // the family.
  std::vector<R>& List() const { return (*device_).*records_; }
  PDevice& device_;
  Records records_;
  std::vector<CurveField<R>> fields_;
};

template <class R>
class SingleCurveFamily : public CurveFamilyBase<R> {
 public:
  using Points = std::vector<double> R::*;
  SingleCurveFamily(PDevice& device, typename CurveFamilyBase<R>::Records records, Points x, Points y,
                    std::vector<CurveField<R>> fields = {})
      : CurveFamilyBase<R>(device, records, std::move(fields)), x_(x), y_(y) {}
  // The unnamed sub-set value has no use here, as a set is one curve. The new set starts with six
  // points at zero in both lists.
  void AppendSet(int32_t temperature, uint16_t) override {
    R r;
    r.Temperature = temperature;
    (r.*x_).assign(6, 0.0);
    (r.*y_).assign(6, 0.0);
    this->List().push_back(std::move(r));
  }
  std::vector<double>& X(int set, int) override { return this->List()[set].*x_; }
  std::vector<double>& Y(int set, int) override { return this->List()[set].*y_; }
  TCoefficients Coefficients(int set, int) const override { return this->List()[set].Coefficients; }

 private:
  Points x_, y_;
};

template <class R>
class SubSetCurveFamily : public CurveFamilyBase<R> {
 public:
  using Values = std::vector<uint16_t> R::*;
  using Rows = std::vector<std::vector<double>> R::*;
  SubSetCurveFamily(PDevice& device, typename CurveFamilyBase<R>::Records records, Values values, Rows x, Rows y,
                    std::vector<CurveField<R>> fields = {})
      : CurveFamilyBase<R>(device, records, std::move(fields)), values_(values), x_(x), y_(y) {}
  void AppendSet(int32_t temperature, uint16_t subValue) override {
    R r;
    r.Temperature = temperature;
    // The record goes into the list first, because AppendSubSet finds it by index, which is now
    // the last one.
    this->List().push_back(std::move(r));
    AppendSubSet(this->SetCount() - 1, subValue);
  }
  // Sub-sets with a value and both point rows.
  int SubSetCount(int set) const override {
    const R& r = this->List()[set];
    // The shortest list counts: 3 values, 3 x rows and 2 y rows give 2, so X and Y stay in range
    // below this count.
    return static_cast<int>(std::min({(r.*values_).size(), (r.*x_).size(), (r.*y_).size()}));
  }
  uint16_t SubSetValue(int set, int sub) const override { return (this->List()[set].*values_)[sub]; }
  void SetSubSetValue(int set, int sub, uint16_t value) override { (this->List()[set].*values_)[sub] = value; }
  void AppendSubSet(int set, uint16_t value) override {
    R& r = this->List()[set];
    (r.*values_).push_back(value);
    (r.*x_).push_back(std::vector<double>(6, 0.0));
    (r.*y_).push_back(std::vector<double>(6, 0.0));
    r.Coefficients.resize((r.*values_).size());
  }
  void RemoveSubSet(int set, int sub) override {
    R& r = this->List()[set];
    // Tests the length of each list on its own, since they may differ, and leaves a list alone
    // that has no entry at this index.
    auto drop = [sub](auto& v) {
      if (sub < static_cast<int>(v.size())) v.erase(v.begin() + sub);
    };
    drop(r.*values_);
    drop(r.*x_);
    drop(r.*y_);
    drop(r.Coefficients);
  }
  std::vector<double>& X(int set, int sub) override { return (this->List()[set].*x_)[sub]; }
  std::vector<double>& Y(int set, int sub) override { return (this->List()[set].*y_)[sub]; }
  TCoefficients Coefficients(int set, int sub) const override {
    const R& r = this->List()[set];
    return sub < static_cast<int>(r.Coefficients.size()) ? r.Coefficients[sub] : TCoefficients{};
  }

 private:
  Values values_;
  Rows x_, y_;
};
