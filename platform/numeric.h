#pragma once
// Rounding and clamping conversions used everywhere a value is rounded or
// narrowed to a record field.
#include <cmath>
#include <cstdint>
#include <limits>

// Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4). Needs the default
// floating-point rounding mode, which the program never changes.
inline double RoundHalfEven(double x) { return std::nearbyint(x); }

// Clamps to [lo, hi] after rounding halves to even; NaN gives lo.
template <typename T>
inline T RoundClamped(double x, T lo = std::numeric_limits<T>::min(),
                      T hi = std::numeric_limits<T>::max()) {
  if (std::isnan(x)) return lo;
  const double r = RoundHalfEven(x);
  if (r <= static_cast<double>(lo)) return lo;
  if (r >= static_cast<double>(hi)) return hi;
  return static_cast<T>(r);
}

inline uint8_t RoundToByte(double x) { return RoundClamped<uint8_t>(x); }
inline uint16_t RoundToWord(double x) { return RoundClamped<uint16_t>(x); }
inline int32_t RoundToInt(double x) { return RoundClamped<int32_t>(x); }
inline int64_t RoundToInt64(double x) { return RoundClamped<int64_t>(x); }

// Whole-number keys narrowed to 8/16-bit fields: clamped, never wrapped.
inline uint8_t ClampToByte(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint8_t>(v); }
inline uint16_t ClampToWord(int64_t v) {
  return v < 0 ? 0 : v > 65535 ? 65535 : static_cast<uint16_t>(v);
}
inline int32_t ClampToInt(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}
