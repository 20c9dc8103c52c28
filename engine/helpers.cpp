/*
 * Turns numbers, durations, colours, axis positions and version or time texts into the forms the
 * rest of the program shows or stores. The functions are mostly independent; the larger ones build
 * on small ones here, such as ColorRamp3 on ColorRamp and the packing pair, or FormatEngineering
 * on the exponent split and prefix table. Unusable input mostly yields a fixed fallback value
 * instead of an exception. Only GetPlotColor asks the host for data.
 */
#include "engine/helpers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/host.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "platform/translation.h"

// Because -1 switches a bound off, a real limit of -1 cannot be expressed. A value that is no
// number fails both comparisons and comes back unchanged.
double LimitValue(double Value, double Min, double Max) {
  if (Value < Min && Min != -1) return Min;
  if (Value > Max && Max != -1) return Max;
  return Value;
}

// Unlike LimitValue, a value above Max falls back to Min: 12 in [0, 10] gives 0, not 10.
double LimitValueAboveToMin(double Value, double Min, double Max) {
  return (Min <= Value && Value <= Max) ? Value : Min;
}

double PositiveOrZero(double x) { return x >= 0 ? x : 0; }

uint8_t BoolToFlag(bool b) { return b ? 255 : 0; }

bool FlagToBool(int64_t n) { return (n & 0xFF) == 0xFF; }

// ---------------------------------------------------------------- FormatEngineering

namespace {

// A null result makes FormatEngineering write the exponent instead, for example for 15.
const char* SiPrefix(int e) {
  switch (e) {
    case -15: return "f";
    case -12: return "p";
    case -9: return "n";
    case -6: return "\xC2\xB5";  // µ
    case -3: return "m";
    case 3: return "k";
    case 6: return "M";
    case 9: return "G";
    case 12: return "T";
    default: return nullptr;
  }
}

// Mantissa and decimal exponent of x written with 18 significant digits.
void DecimalExponentForm(double x, double& m, int& f) {
  if (x == 0) {
    m = 0;
    f = 0;
    return;
  }
  char buf[64];
  // Mantissa and exponent are taken from the printed text, so no logarithm can be off by one near
  // a power of ten. 17 decimals plus the leading digit make the 18 digits, and the longest such
  // text fits the buffer easily.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 17);
  const char* end = res.ptr;
  const char* e = buf;
  while (e < end && *e != 'e') ++e;
  m = 0;
  std::from_chars(buf, e, m);
  f = 0;
  if (e < end) {
    const char* p = e + 1;
    // from_chars accepts a minus sign but no plus sign, so the plus is skipped by hand.
    if (p < end && *p == '+') ++p;
    std::from_chars(p, end, f);
  }
}

}  // namespace

std::string FormatEngineering(int Digits, bool UseExponent, double x, char DecimalSeparator) {
  if (auto nf = FormatNonFinite(x)) return *nf + " ";
  double v;
  int e;
  // The direct ranges hold positive values only; zero, negative values and very large or small
  // ones take the last branch.
  if (x >= 1 && x < 1e3) {
    v = x;
    e = 0;
  } else if (x >= 1e3 && x < 1e6) {
    v = x / 1e3;
    e = 3;
  } else if (x >= 1e6 && x < 1e9) {
    v = x / 1e6;
    e = 6;
  } else if (x >= 1e9 && x < 1e12) {
    v = x / 1e9;
    e = 9;
  } else if (x >= 1e-3 && x < 1) {
    v = x * 1e3;
    e = -3;
  } else if (x >= 1e-6 && x < 1e-3) {
    v = x * 1e6;
    e = -6;
  } else if (x >= 1e-9 && x < 1e-6) {
    v = x * 1e9;
    e = -9;
  } else {
    double m;
    int f;
    DecimalExponentForm(x, m, f);
    // Moves the exponent to the nearest multiple of 3 and the mantissa the opposite way. 2e13 has
    // remainder 1 and becomes 20 with exponent 12; 2e-13 becomes 0.2 with exponent -12; 2e14 has
    // remainder 2 and becomes 0.2 with exponent 15.
    const int rem = std::abs(f) % 3;
    if (rem == 0) {
      v = m;
      e = f;
    } else if (rem == 1) {
      v = f >= 0 ? 10 * m : m / 10;
      e = f >= 0 ? f - 1 : f + 1;
    } else {
      v = f >= 0 ? m / 10 : 10 * m;
      e = f >= 0 ? f + 1 : f - 1;
    }
  }
  const std::string V = FormatFixed(v, 15, Digits, DecimalSeparator);
  if (e == 0) return V + " ";
  const std::string exponent = FormatInt(e);
  if (UseExponent) return V + " E" + exponent + " ";
  if (const char* prefix = SiPrefix(e)) return V + " " + prefix;
  return V + " E" + exponent + " ";
}

std::string FormatEngineering(int Digits, bool UseExponent, double x, const NumberFormat& Format) {
  return FormatEngineering(Digits, UseExponent, x, Format.DecimalSeparator);
}

// ---------------------------------------------------------------- SecondsToText

std::string SecondsToText(int32_t Seconds) {
  const int32_t d = Seconds / 86400;
  const int32_t rest = Seconds % 86400;
  const int32_t h = rest / 3600;
  const int32_t m = rest % 3600 / 60;
  const int32_t s = rest % 60;
  const std::string tail = FormatInt(m) + " min " + FormatInt(s) + " s";
  // Only leading zero parts drop out: 86405 gives "1 Tage 0 h 0 min 5 s".
  if (d > 0) return FormatInt(d) + " Tage " + FormatInt(h) + " h " + tail;
  if (h > 0) return FormatInt(h) + " h " + tail;
  if (m > 0) return tail;
  return FormatInt(s) + " s";
}

// ---------------------------------------------------------------- colours

uint32_t PackRGB(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<uint32_t>(R) | static_cast<uint32_t>(G) << 8 | static_cast<uint32_t>(B) << 16;
}

void UnpackRGB(uint32_t Colour, uint8_t& R, uint8_t& G, uint8_t& B) {
  R = static_cast<uint8_t>(Colour & 0xFF);
  G = static_cast<uint8_t>(Colour >> 8 & 0xFF);
  B = static_cast<uint8_t>(Colour >> 16 & 0xFF);
}

uint32_t GetPlotColor(int Index) {
  const std::vector<uint32_t> colours = Host().ColorArray();
  if (Index >= 0 && static_cast<size_t>(Index) < colours.size()) return colours[Index];
  return 0xFF0000;
}

uint32_t ColorRamp(int32_t KeyA, int32_t KeyB, int32_t Pos, uint32_t ColorA, uint32_t ColorB,
                   uint8_t Brightness) {
  // Equal keys would divide by zero in the next step.
  if (KeyA == KeyB) return ColorA;
  // g is 1 at KeyA and 0 at KeyB. Keys 0 and 100 with Pos 25 give 0.75, so channels 200 and 100
  // mix to 175. The conversion to double comes before the subtraction, so distant keys cannot
  // overflow.
  const double g = (static_cast<double>(Pos) - KeyB) / (static_cast<double>(KeyA) - KeyB);
  uint8_t a[3], b[3], out[3];
  UnpackRGB(ColorA, a[0], a[1], a[2]);
  UnpackRGB(ColorB, b[0], b[1], b[2]);
  for (int i = 0; i < 3; ++i) {
    const double c = g * (static_cast<double>(a[i]) - b[i]) + b[i];
    out[i] = RoundToByte(Brightness * c / 255);
  }
  return PackRGB(out[0], out[1], out[2]);
}

uint32_t ColorRamp3(int32_t Key1, int32_t Key2, int32_t Key3, int32_t Pos, uint32_t Color1,
                    uint32_t Color2, uint32_t Color3, uint8_t Brightness) {
  if (Key1 == Key3) return Color1;
  // Pos equal to Key2 takes the upper ramp; both ramps reach Color2 there, so the colour has no
  // jump.
  if (Pos < Key2) return ColorRamp(Key2, Key1, Pos, Color2, Color1, Brightness);
  return ColorRamp(Key3, Key2, Pos, Color3, Color2, Brightness);
}

// ---------------------------------------------------------------- axes

double LogAxisValue(int32_t Pixel, int32_t Length, double ValueAtStart, double ValueAtEnd) {
  // The negated comparisons also reject bounds that are no number.
  if (!(ValueAtStart > 0) || !(ValueAtEnd > 0) || !(ValueAtEnd > ValueAtStart) || Length <= 0 ||
      !std::isfinite(ValueAtEnd))
    return -1;
  // From 1 to 1000 over 300 pixels there are 3 decades of 100 pixels each, so pixel 150 has
  // exponent 1.5 and a value of about 31.6.
  const double decades = std::log10(ValueAtEnd / ValueAtStart);
  const double pixelsPerDecade = Length / decades;
  const double exponent = Pixel / pixelsPerDecade;
  const double k = std::trunc(exponent);
  return ValueAtStart * std::pow(10.0, k) * std::pow(10.0, exponent - k);
}

// ---------------------------------------------------------------- version and build date

std::string VersionTextOf(std::string_view version) {
  std::vector<long long> parts;
  size_t start = 0;
  // The comparison includes the end so that an empty text or a trailing dot yields an empty piece,
  // which is then rejected.
  while (start <= version.size()) {
    size_t dot = version.find('.', start);
    if (dot == std::string_view::npos) dot = version.size();
    const std::string_view piece = version.substr(start, dot - start);
    bool digits = !piece.empty();
    for (char c : piece)
      if (c < '0' || c > '9') digits = false;
    if (!digits) return "NoVersionInfo";
    auto n = ParseInt(piece);
    if (!n || *n > 65535) return "NoVersionInfo";
    parts.push_back(*n);
    start = dot + 1;
  }
  // A fourth part is checked like the others but not shown.
  if (parts.size() < 3 || parts.size() > 4) return "NoVersionInfo";
  return zt("Version") + " " + FormatInt(parts[0]) + "." + FormatInt(parts[1]) + "." +
         FormatInt(parts[2]);
}

std::string GetVersionText(const std::string& /*FileName*/) { return VersionTextOf(ZEPHALON_VERSION); }

int64_t TimeStampToUnix(std::string_view s) {
  // "YYYY-MM-DD HH:MM:SS"
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' ||
      s[16] != ':')
    return 0;
  auto num = [&](size_t pos, size_t len, int& out) {
    out = 0;
    for (size_t i = pos; i < pos + len; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, se;
  if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) ||
      !num(17, 2, se))
    return 0;
  // Second 60 is accepted for leap seconds and counts as the first second of the next minute.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return 0;
  // Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
  const int yy = y - (mo <= 2 ? 1 : 0);
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last. An era is 400 years or 146097 days. For 1970-01-01, era is 4, yoe 369, doy 306 and
  // doe 135080; 584388 + 135080 - 719468 gives day 0.
  const int era = (yy >= 0 ? yy : yy - 399) / 400;
  const int yoe = yy - era * 400;
  const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
  return days * 86400 + h * 3600 + mi * 60 + se;
}

int64_t GetLinkDate(const std::string& /*FileName*/) { return TimeStampToUnix(ZEPHALON_BUILD_TIME); }
