/*
 * Checks small helper functions for limiting values, converting flags, formatting numbers and
 * durations, mixing colours, scaling a logarithmic axis and reading version and time stamps.
 * Tables of inputs and expected results are run in loops, with the input as the failure message,
 * so a new case usually needs just another row. The plot colours also depend on the registered
 * host, which that test removes again before it ends.
 */
#include "engine/helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/headless_host.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Helpers, LimitValues) {
  const struct {
    double v, lo, hi, limit, aboveToMin;
  } cases[] = {
      {1.3, 0, 1, 1, 0},     {-0.2, 0, 1, 0, 0},  {0.4, 0, 1, 0.4, 0.4}, {-5, -1, 10, -5, -1},
      {20, 0, -1, 20, 0},    {1.2, 0, 1, 1, 0},   {9, 2, 8, 8, 2},       {2, 2, 8, 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LimitValue(c.v, c.lo, c.hi), c.limit) << c.v;
    EXPECT_EQ(LimitValueAboveToMin(c.v, c.lo, c.hi), c.aboveToMin) << c.v;
  }
  // NaN compares false with everything, so it needs a defined result: the lower limit here, 0 in
  // PositiveOrZero.
  EXPECT_EQ(LimitValueAboveToMin(kNaN, 0, 1), 0);
  EXPECT_EQ(PositiveOrZero(-1e-300), 0);
  EXPECT_EQ(PositiveOrZero(2.5), 2.5);
  EXPECT_EQ(PositiveOrZero(kNaN), 0);
}

TEST(Helpers, Flags) {
  EXPECT_EQ(BoolToFlag(true), 255);
  EXPECT_EQ(BoolToFlag(false), 0);
  const struct {
    int64_t n;
    bool b;
  } cases[] = {{255, true}, {-1, true}, {511, true}, {1, false}, {0, false}, {254, false}, {256, false}};
  for (const auto& c : cases) EXPECT_EQ(FlagToBool(c.n), c.b) << c.n;
}

TEST(Helpers, FormatEngineeringWithBothSeparators) {
  // The text ends with the prefix, or with a space if there is none, so a unit can follow
  // directly. The prefix is chosen before rounding: 999.999 gives 1000,00 and not 1,00 k. The
  // number may also be below 1, as 2e14 gives 0,20 E15. The bytes C2 B5 are the micro sign in
  // UTF-8.
  const struct {
    int digits;
    bool exponent;
    double x;
    const char* comma;
    const char* point;
  } cases[] = {
      {2, false, 1500, "1,50 k", "1.50 k"},
      {2, false, 0.000047, "47,00 \xC2\xB5", "47.00 \xC2\xB5"},
      {2, false, 5, "5,00 ", "5.00 "},
      {2, false, 2e14, "0,20 E15 ", "0.20 E15 "},
      {2, false, -250, "-0,25 k", "-0.25 k"},
      {2, false, 0, "0,00 ", "0.00 "},
      {2, false, 999.999, "1000,00 ", "1000.00 "},
      {2, false, 1000, "1,00 k", "1.00 k"},
      {2, false, 1e12, "1,00 T", "1.00 T"},
      {2, false, 1e15, "1,00 E15 ", "1.00 E15 "},
      {2, false, 0.01234, "12,34 m", "12.34 m"},
      {1, false, 30000, "30,0 k", "30.0 k"},
      {3, false, 0.003928, "3,928 m", "3.928 m"},
      {1, false, 450000, "450,0 k", "450.0 k"},
      {2, false, 2.5e6, "2,50 M", "2.50 M"},
      {2, false, 7.5e9, "7,50 G", "7.50 G"},
      {2, false, 3.3e-9, "3,30 n", "3.30 n"},
      {2, false, 1e-10, "0,10 n", "0.10 n"},
      {2, false, 1e-13, "0,10 p", "0.10 p"},
      {2, false, 5e-16, "0,50 f", "0.50 f"},
      {2, false, 1e-18, "1,00 E-18 ", "1.00 E-18 "},
      {2, false, -0.05, "-50,00 m", "-50.00 m"},
      {2, false, -5, "-5,00 ", "-5.00 "},
      {2, false, -1e6, "-1,00 M", "-1.00 M"},
      {2, true, 1500, "1,50 E3 ", "1.50 E3 "},
      {2, true, 0.000047, "47,00 E-6 ", "47.00 E-6 "},
      {2, true, 5, "5,00 ", "5.00 "},
      {0, false, 1499, "1 k", "1 k"},
      {2, false, kNaN, "NAN ", "NAN "},
      {2, false, kInf, "INF ", "INF "},
      {2, true, -kInf, "-INF ", "-INF "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatEngineering(c.digits, c.exponent, c.x, ','), c.comma) << c.x;
    EXPECT_EQ(FormatEngineering(c.digits, c.exponent, c.x, '.'), c.point) << c.x;
    EXPECT_EQ(FormatEngineering(c.digits, c.exponent, c.x, NumberFormat{'.'}), c.point) << c.x;
  }
  // A default NumberFormat uses the comma.
  EXPECT_EQ(FormatEngineering(2, false, 1500, NumberFormat{}), "1,50 k");
  // Out-of-range digit counts and extreme values still give text.
  EXPECT_EQ(FormatEngineering(-3, false, 1400, ','), "1 k");
  EXPECT_FALSE(FormatEngineering(99, false, 1500, ',').empty());
  EXPECT_FALSE(FormatEngineering(2, false, std::numeric_limits<double>::max(), ',').empty());
  EXPECT_FALSE(FormatEngineering(2, false, std::numeric_limits<double>::denorm_min(), ',').empty());
}

TEST(Helpers, SecondsToText) {
  // Leading units that are zero are left out, but after the first one shown all smaller units
  // follow: 3600 gives 1 h 0 min 0 s. 200000 is 2 days, and the remaining 27200 seconds are 7 h,
  // 33 min and 20 s.
  const struct {
    int32_t s;
    const char* text;
  } cases[] = {
      {3725, "1 h 2 min 5 s"},     {59, "59 s"},
      {90061, "1 Tage 1 h 1 min 1 s"}, {0, "0 s"},
      {60, "1 min 0 s"},           {3600, "1 h 0 min 0 s"},
      {86400, "1 Tage 0 h 0 min 0 s"}, {200000, "2 Tage 7 h 33 min 20 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsToText(c.s), c.text) << c.s;
}

TEST(Helpers, PackAndUnpackColours) {
  // Red is in the lowest byte and blue in the third, so 0xFF0000 is pure blue in all colour values
  // below.
  EXPECT_EQ(PackRGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(PackRGB(0, 0, 255), 0xFF0000u);
  uint8_t r, g, b;
  UnpackRGB(0x12C0DCC0, r, g, b);  // the fourth byte is ignored
  EXPECT_EQ(r, 0xC0);
  EXPECT_EQ(g, 0xDC);
  EXPECT_EQ(b, 0xC0);
}

class ColourHost : public HeadlessHost {
 public:
  std::vector<uint32_t> ColorArray() const override { return {0x123456, 0x654321}; }
};

TEST(Helpers, PlotColours) {
  const struct {
    int index;
    // Indices outside 0 to 13 give the same colour as index 0.
    uint32_t colour;
  } defaults[] = {{0, 0xFF0000}, {1, 0x0000FF}, {5, 0x800000}, {6, 0x000080},
                  {12, 0xF0CAA6}, {13, 0x808080}, {-1, 0xFF0000}, {14, 0xFF0000}};
  for (const auto& c : defaults) EXPECT_EQ(GetPlotColor(c.index), c.colour) << c.index;

  ColourHost host;
  SetHost(&host);
  EXPECT_EQ(GetPlotColor(1), 0x654321u);
  // The host supplies two colours, so index 2 is out of range and gives the fallback colour.
  EXPECT_EQ(GetPlotColor(2), 0xFF0000u);
  // The host is a local object and must be unregistered before it goes out of scope.
  SetHost(nullptr);
}

TEST(Helpers, ColorRampBlendsClampsAndRoundsHalvesToEven) {
  const uint32_t red = PackRGB(255, 0, 0), blue = PackRGB(0, 0, 255);
  const struct {
    // Colour a belongs to keyA and b to keyB, whichever key is larger. Brightness scales the
    // result, with 255 as full: red at 128 becomes 128.
    int32_t keyA, keyB, pos;
    uint32_t a, b;
    uint8_t brightness;
    uint32_t want;
  } cases[] = {
      {100, 0, 0, red, blue, 255, blue},
      {100, 0, 100, red, blue, 255, red},
      {100, 0, 50, red, blue, 255, PackRGB(128, 0, 128)},  // 127.5 -> 128
      {100, 0, 150, red, blue, 255, red},                   // extrapolated, clamped
      {100, 0, -50, red, blue, 255, blue},
      {100, 0, 100, red, blue, 128, PackRGB(128, 0, 0)},
      {2, 0, 1, PackRGB(5, 0, 0), 0, 255, PackRGB(2, 0, 0)},  // 2.5 -> 2
      {2, 0, 3, PackRGB(5, 0, 0), 0, 255, PackRGB(8, 0, 0)},  // 7.5 -> 8
      {7, 7, 99, red, blue, 128, red},                       // equal keys: ColorA as it is
      {0, 100, 25, red, blue, 255, PackRGB(191, 0, 64)},     // 191.25, 63.75
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColorRamp(c.keyA, c.keyB, c.pos, c.a, c.b, c.brightness), c.want) << c.pos;
}

TEST(Helpers, ColorRamp3) {
  const uint32_t red = PackRGB(255, 0, 0), yellow = PackRGB(255, 255, 0), lime = PackRGB(0, 255, 0);
  const struct {
    int32_t pos;
    // The middle key joins two ramps: position 25 lies halfway between red and yellow, so green is
    // 127.5 and becomes 128. Positions outside the keys keep the end colour.
    uint32_t want;
  } cases[] = {{0, red},   {25, PackRGB(255, 128, 0)}, {50, yellow},
               {75, PackRGB(128, 255, 0)}, {100, lime}, {-10, red}, {130, lime}};
  for (const auto& c : cases)
    EXPECT_EQ(ColorRamp3(0, 50, 100, c.pos, red, yellow, lime, 255), c.want) << c.pos;
  EXPECT_EQ(ColorRamp3(0, 50, 100, 100, red, yellow, lime, 0), 0u);
  // With equal keys the first colour comes back as it is, and the brightness 10 is ignored.
  EXPECT_EQ(ColorRamp3(5, 5, 5, 100, red, yellow, lime, 10), red);
}

TEST(Helpers, LogAxisValue) {
  // The value is start * (end / start) ^ (pixel / length): a quarter of the way from 1 to 1e4 is
  // 10. Pixels outside the axis extrapolate, so -50 of 100 gives 0.1. The result is -1 if the
  // length is 0, a limit is not positive or the end is not above the start.
  const struct {
    int32_t pixel, length;
    double start, end, want;
  } cases[] = {
      {50, 100, 1, 100, 10},      {0, 100, 1, 100, 1},        {100, 100, 1, 100, 100},
      {25, 100, 1, 1e4, 10},      {-50, 100, 1, 100, 0.1},    {300, 300, 1, 1e300, 1e300},
      {10, 40, 2e-9, 2e-5, 2e-8}, {50, 100, 0, 100, -1},      {50, 100, 100, 100, -1},
      {50, 100, 100, 10, -1},     {50, 0, 1, 100, -1},        {50, 100, -1, 100, -1},
      {50, 100, 1, -100, -1},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(LogAxisValue(c.pixel, c.length, c.start, c.end), c.want, 1e-12 * std::fabs(c.want))
        << c.pixel << " " << c.start << " " << c.end;
}

TEST(Helpers, VersionText) {
  // Three or four numeric parts are accepted and the fourth is dropped. Too few or too many parts,
  // empty parts, letters and the oversized 99999 give NoVersionInfo.
  const struct {
    const char* version;
    const char* text;
  } cases[] = {
      {"2.0.0.10", "Version 2.0.0"}, {"1.12.3.4", "Version 1.12.3"}, {"1.0.0", "Version 1.0.0"},
      {"1.0", "NoVersionInfo"},      {"", "NoVersionInfo"},          {"a.b.c", "NoVersionInfo"},
      {"1.2.3.4.5", "NoVersionInfo"}, {"1..3", "NoVersionInfo"},     {"1.2.99999", "NoVersionInfo"},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionTextOf(c.version), c.text) << c.version;
  // rfind with position 0 can match only at the start, so this checks the prefix and not the
  // version itself, which may change.
  EXPECT_EQ(GetVersionText().rfind("Version ", 0), 0u) << GetVersionText();
}

TEST(Helpers, BuildDate) {
  // Unreadable text gives 0, the same value as the epoch itself, so the two cannot be told apart.
  // Earlier times are negative, and the T separator is not accepted.
  const struct {
    const char* stamp;
    int64_t seconds;
  } cases[] = {
      {"1970-01-01 00:00:00", 0},          {"2000-03-01 12:00:00", 951912000},
      {"2024-02-29 23:59:59", 1709251199}, {"2100-03-01 00:00:00", 4107542400},
      {"1969-12-31 23:59:59", -1},         {"2024-13-01 00:00:00", 0},
      {"2024-01-01T00:00:00", 0},          {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeStampToUnix(c.stamp), c.seconds) << c.stamp;
  EXPECT_GT(GetLinkDate(), TimeStampToUnix("2024-01-01 00:00:00"));
}

}  // namespace
