/*
 * Tests turning numbers into text with a chosen decimal separator and reading them back. The
 * table-driven cases fix the exact output for exponent, fixed and general notation, and which
 * texts the strict parsers refuse. One test joins both directions by parsing what FormatExponent
 * wrote.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

struct ExpCase {
  double v;
  const char* comma;
  const char* point;
};

TEST(FormatExponent, EighteenDigitsBothSeparators) {
  // 18 digits means one before the separator and 17 after it. That is enough to show that the
  // double nearest 0.1 lies slightly above it, hence the final 6.
  const ExpCase cases[] = {
      {50, "5,00000000000000000E+1", "5.00000000000000000E+1"},
      {0, "0,00000000000000000E+0", "0.00000000000000000E+0"},
      {0.1, "1,00000000000000006E-1", "1.00000000000000006E-1"},
      {-230, "-2,30000000000000000E+2", "-2.30000000000000000E+2"},
      {1e300, "1,00000000000000005E+300", "1.00000000000000005E+300"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatExponent(c.v, 18, 0, ','), c.comma) << c.v;
    EXPECT_EQ(FormatExponent(c.v, 18, 0, '.'), c.point) << c.v;
  }
  EXPECT_EQ(FormatExponent(12.34, 4, 0, ','), "1,234E+1");
  EXPECT_EQ(FormatExponent(std::numeric_limits<double>::infinity(), 18, 0, ','), "INF");
  EXPECT_EQ(FormatExponent(-std::numeric_limits<double>::infinity(), 18, 0, ','), "-INF");
  EXPECT_EQ(FormatExponent(std::nan(""), 18, 0, ','), "NAN");
}

TEST(FormatFixed, DecimalsAndPrecision) {
  struct Case {
    double v;
    // p limits the significant digits, d sets the decimals. 1234567 needs more than p = 3 digits,
    // so it switches to 1,23E+6, and -0.001 rounds to zero at two decimals and loses its minus
    // sign.
    int p, d;
    const char* out;
  } cases[] = {
      {0.000123, 7, 5, "0,00012"}, {1.5, 15, 2, "1,50"},     {-0.25, 15, 2, "-0,25"},
      {999.999, 15, 2, "1000,00"}, {2.345, 15, 0, "2"},      {0, 15, 2, "0,00"},
      {-0.001, 15, 2, "0,00"},     {1234567, 3, 0, "1,23E+6"}, {0.996, 2, 2, "1,00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.v, c.p, c.d, ','), c.out) << c.v;
  EXPECT_EQ(FormatFixed(1.5, 15, 2, '.'), "1.50");
}

TEST(FormatGeneral, ShortestUpTo15Digits) {
  struct Case {
    double v;
    const char* out;
  } cases[] = {
      {1.5, "1,5"},     {100, "100"},  {0.1, "0,1"},     {1e20, "1E20"}, {1.5e-7, "1,5E-7"},
      {-2.25, "-2,25"}, {0, "0"},      {0.00001, "0,00001"}, {1.0 / 3, "0,333333333333333"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.v, ','), c.out) << c.v;
}

TEST(ParseFloat, StrictForms) {
  struct Case {
    const char* text;
    // Every character listed here is accepted as the decimal separator.
    const char* seps;
    bool ok;
    double v;
  } cases[] = {
      {"5,00000000000000000E+1", ",", true, 50},
      {" -2,5 ", ",", true, -2.5},
      {"1.5e-3", ".", true, 1.5e-3},
      {"1,5", ".", false, 0},
      {"1,5", ",.", true, 1.5},
      {"1.5", ",.", true, 1.5},
      {"", ",", false, 0},
      {"abc", ",", false, 0},
      {"1,2,3", ",", false, 0},
      {"1e", ".", false, 0},
      {",5", ",", true, 0.5},
      {"+7", ".", true, 7},
      {"INF", ".", false, 0},
  };
  for (const auto& c : cases) {
    auto r = ParseFloat(c.text, c.seps);
    EXPECT_EQ(r.has_value(), c.ok) << c.text;
    // A mismatch is already reported above; this keeps an empty result from being dereferenced.
    if (r && c.ok) {
      EXPECT_DOUBLE_EQ(*r, c.v) << c.text;
    }
  }
}

TEST(ParseFloat, ExponentRoundTripIsExact) {
  for (double v : {0.1, 1.0 / 3, 2.718281828459045, 6.02214076e23, 1.602e-19, -123.456}) {
    auto r = ParseFloat(FormatExponent(v, 18, 0, ','), ",");
    ASSERT_TRUE(r);
    // Exact comparison is justified because 17 significant digits already identify a double, and
    // 18 are written.
    EXPECT_EQ(*r, v);
  }
}

TEST(ParseInt, Strict) {
  EXPECT_EQ(ParseInt(" 42 "), 42);
  EXPECT_EQ(ParseInt("-1"), -1);
  EXPECT_EQ(ParseInt("+3"), 3);
  EXPECT_FALSE(ParseInt("4.2"));
  EXPECT_FALSE(ParseInt(""));
  EXPECT_FALSE(ParseInt("12a"));
}
