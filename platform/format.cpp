/*
 * Writes numbers as text and reads them back, with the decimal separator passed in by the caller.
 * The three floating-point forms first sort out non-finite values and zero, then place separator,
 * zeros and sign around the rounded digits and the exponent from SignificantDigits. Reading goes
 * the other way: the text is checked by hand and copied into C form, and std::from_chars converts
 * the copy. The one piece of shared state is the user's separator, kept in an atomic.
 */
#include "platform/format.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Decimal digits of |value| rounded to `precision` significant digits, and the
// decimal exponent of the first digit. value must be finite and non-zero.
void SignificantDigits(double value, int precision, std::string& digits, int& exponent) {
  // Callers keep precision within 1..18, so the longest text, with a three-digit exponent, fits
  // easily.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                           precision - 1);
  *res.ptr = 0;
  // buf: d[.ddd]e[+-]xx
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p);
  // Read from the rounded text, so a carry is included: 9.96 at two digits gives "10" and exponent
  // 1.
  exponent = std::atoi(p + 1);
}

std::string ExponentText(int e, int expDigits, bool plusSign) {
  std::string s;
  if (e < 0) s.push_back('-');
  else if (plusSign) s.push_back('+');
  std::string d = std::to_string(e < 0 ? -e : e);
  while (static_cast<int>(d.size()) < expDigits) d.insert(d.begin(), '0');
  return s + d;
}

}  // namespace

std::optional<std::string> FormatNonFinite(double value) {
  if (std::isnan(value)) return std::string("NAN");
  if (std::isinf(value)) return std::string(value < 0 ? "-INF" : "INF");
  return std::nullopt;
}

std::string FormatInt(long long value) { return std::to_string(value); }

std::string FormatExponent(double value, int precision, int expDigits, char sep) {
  if (auto nf = FormatNonFinite(value)) return *nf;
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  std::string digits;
  int e = 0;
  if (value == 0) {
    // Zero has no first significant digit, so its digits are made here and the exponent stays 0.
    digits.assign(precision, '0');
  } else {
    SignificantDigits(value, precision, digits, e);
  }
  std::string s;
  if (std::signbit(value) && value != 0) s.push_back('-');
  s.push_back(digits[0]);
  if (precision > 1) {
    s.push_back(sep);
    s.append(digits, 1, std::string::npos);
  }
  s.push_back('E');
  s += ExponentText(e, expDigits, true);
  return s;
}

std::string FormatFixed(double value, int precision, int digits, char sep) {
  if (auto nf = FormatNonFinite(value)) return *nf;
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (digits < 0) digits = 0;
  if (digits > 18) digits = 18;
  if (value == 0) {
    std::string s = "0";
    if (digits > 0) s += sep + std::string(digits, '0');
    return s;
  }
  std::string sig;
  int e = 0;
  SignificantDigits(value, precision, sig, e);
  // The whole part would need more digits than are known. Below this line sig holds at least e + 1
  // digits, which the substr calls rely on.
  if (e >= precision) return FormatExponent(value, precision, 0, sep);
  // Place the significant digits, then round to `digits` decimals.
  // The number is 0.sig * 10^(e+1).
  std::string intPart, fracPart;
  if (e >= 0) {
    intPart = sig.substr(0, e + 1);
    fracPart = sig.substr(e + 1);
  } else {
    intPart = "0";
    // 0.0456 at three digits has sig "456" and e -2, so one zero goes in front: "0456".
    fracPart = std::string(-e - 1, '0') + sig;
  }
  // Round fracPart to `digits` places (halves away from zero, as the digit
  // string is already the value rounded to its precision).
  if (static_cast<int>(fracPart.size()) > digits) {
    bool up = fracPart[digits] >= '5';
    fracPart.resize(digits);
    if (up) {
      // Whole and decimal digits are joined so that a carry can cross the separator: 9.96 with
      // precision 3 and one decimal becomes "99", rolls over to "00", and the 1 put in front makes
      // it 10,0.
      std::string all = intPart + fracPart;
      int i = static_cast<int>(all.size()) - 1;
      while (i >= 0) {
        if (all[i] == '9') {
          all[i] = '0';
          --i;
        } else {
          ++all[i];
          break;
        }
      }
      if (i < 0) all.insert(all.begin(), '1');
      intPart = all.substr(0, all.size() - digits);
      fracPart = all.substr(all.size() - digits);
    }
  } else {
    fracPart.append(digits - fracPart.size(), '0');
  }
  bool allZero = true;
  for (char c : intPart + fracPart)
    if (c != '0') allZero = false;
  std::string s;
  // -0.04 with one decimal leaves only zeros and is written without a sign.
  if (value < 0 && !allZero) s.push_back('-');
  s += intPart;
  if (digits > 0) {
    s.push_back(sep);
    s += fracPart;
  }
  return s;
}

std::string FormatGeneral(double value, char sep, int precision) {
  if (auto nf = FormatNonFinite(value)) return *nf;
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (value == 0) return "0";
  std::string sig;
  int e = 0;
  SignificantDigits(value, precision, sig, e);
  while (sig.size() > 1 && sig.back() == '0') sig.pop_back();
  std::string s;
  if (value < 0) s.push_back('-');
  if (e < -5 || e >= precision) {
    s.push_back(sig[0]);
    if (sig.size() > 1) {
      s.push_back(sep);
      s.append(sig, 1, std::string::npos);
    }
    s.push_back('E');
    s += ExponentText(e, 0, false);
    return s;
  }
  if (e >= 0) {
    std::string intPart = sig.substr(0, std::min<size_t>(sig.size(), e + 1));
    // Puts back zeros dropped from sig: 1500000 has sig "15" and e 6, so five zeros follow.
    intPart.append(e + 1 - intPart.size(), '0');
    s += intPart;
    if (static_cast<int>(sig.size()) > e + 1) {
      s.push_back(sep);
      s.append(sig, e + 1, std::string::npos);
    }
  } else {
    s += "0";
    s.push_back(sep);
    s.append(-e - 1, '0');
    s += sig;
  }
  return s;
}

// Copies the number into a buffer while checking it, drops a leading plus, which from_chars
// rejects, and turns the separator into a point. Anything left over at the end makes the whole
// text invalid.
std::optional<double> ParseFloat(std::string_view text, std::string_view seps) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  // The number in C form; long texts fall back to the heap.
  char stack[64];
  std::string heap;
  char* norm = stack;
  // Room for each character of the text and the closing zero byte.
  if (e - b + 2 > sizeof stack) {
    heap.resize(e - b + 2);
    norm = heap.data();
  }
  size_t n = 0;
  auto put = [&](char c) { norm[n++] = c; };
  size_t i = b;
  if (i < e && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') put('-');
    ++i;
  }
  int nDigits = 0;
  bool sepSeen = false;
  for (; i < e; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      put(c);
      ++nDigits;
    } else if (!sepSeen && seps.find(c) != std::string_view::npos) {
      // A second separator fails the test above and ends the loop, so "1,5,2" is refused by the
      // check for leftover characters.
      sepSeen = true;
      put('.');
    } else {
      break;
    }
  }
  // Digits on either side count, so ",5" and "5," pass while a lone separator does not.
  if (nDigits == 0) return std::nullopt;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    put('e');
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) put(text[i++]);
    int expDigits = 0;
    for (; i < e && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) put(text[i]);
    if (expDigits == 0) return std::nullopt;
  }
  if (i != e) return std::nullopt;
  double v = 0;
  norm[n] = 0;
  const char* first = norm;
  const char* last = norm + n;
  auto res = std::from_chars(first, last, v);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow gives infinity, underflow zero.
    const char* ep = std::strchr(norm, 'e');
    bool negExp = ep && ep[1] == '-';
    bool neg = norm[0] == '-';
    if (negExp) return neg ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (res.ec != std::errc() || res.ptr != last) return std::nullopt;
  return v;
}

std::optional<long long> ParseInt(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  if (b < e && text[b] == '+') ++b;
  if (b == e) return std::nullopt;
  long long v = 0;
  auto res = std::from_chars(text.data() + b, text.data() + e, v);
  // Fails on overflow as well as on characters after the digits.
  if (res.ec != std::errc() || res.ptr != text.data() + e) return std::nullopt;
  return v;
}

namespace {
std::atomic<char> g_userSeparator{','};
}

// Relaxed order is enough, as the character stands alone and publishes no other data.
char UserDecimalSeparator() { return g_userSeparator.load(std::memory_order_relaxed); }
void SetUserDecimalSeparator(char sep) { g_userSeparator.store(sep, std::memory_order_relaxed); }
