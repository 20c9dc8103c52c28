#pragma once
// Number to text and text to number with an explicit decimal separator. Nothing
// here goes through the C library's locale.
#include <optional>
#include <string>
#include <string_view>

// Fixed form: rounded to `precision` significant digits, then written with
// `digits` decimals; exponent form when the whole part has more than
// `precision` digits.
std::string FormatFixed(double value, int precision, int digits, char sep);

// Exponent form "d,ddddE+x": `precision` significant digits, "E", the sign of
// the exponent always, at least `expDigits` exponent digits (0: no leading zeros).
std::string FormatExponent(double value, int precision, int expDigits, char sep);

// General form: the shortest text of up to `precision` (default 15) significant
// digits, trailing zeros dropped; exponent form ("1E20", "1,5E-7") when the
// exponent is below -5 or not below the precision.
std::string FormatGeneral(double value, char sep, int precision = 15);

// Non-finite values in every form: "NAN", "INF", "-INF".
std::optional<std::string> FormatNonFinite(double value);

// Integer to decimal text.
std::string FormatInt(long long value);

// Strict conversion: blanks around, optional sign, digits with at most one
// separator, optional exponent (E/e, optional sign, digits). `seps` lists the
// accepted decimal separators (for example ",", "." or ",.").
std::optional<double> ParseFloat(std::string_view text, std::string_view seps);
// Strict whole-number conversion: blanks around, optional sign, digits.
std::optional<long long> ParseInt(std::string_view text);

// The user's decimal separator (regional settings): set by the main window at
// start, read by the engine's report texts and the data-file writers. ',' until set.
char UserDecimalSeparator();
void SetUserDecimalSeparator(char sep);
