#pragma once
// Small numeric, text and colour helpers used throughout the program. The
// numeric ones keep no state and may run on any thread.
#include <cstdint>
#include <string>
#include <string_view>

// Value limited to [Min, Max]; a bound of exactly -1 means no bound on that side.
double LimitValue(double Value, double Min, double Max);
// Value when Min <= Value <= Max, otherwise Min (also for a value that is no number).
double LimitValueAboveToMin(double Value, double Min, double Max);
// x when x >= 0, otherwise 0 (also for a value that is no number).
double PositiveOrZero(double x);

// Stored form of Booleans: true is 255, false 0; a number reads true when its
// lowest byte is 255 (so -1 is true and 1 false).
uint8_t BoolToFlag(bool b);
bool FlagToBool(int64_t n);

// The number format of the engine's texts.
struct NumberFormat {
  char DecimalSeparator = ',';
};

// x in engineering notation: scaled by a power of 1000 and written with Digits
// decimals, then a blank and the SI prefix (f p n µ m k M G T; nothing from 1
// to below 1000, "E<exponent> " outside the prefixes), or with UseExponent
// " E<exponent> ". So 1500 gives "1,50 k" and 5 gives "5,00 ". A value that
// is not finite gives "NAN ", "INF " or "-INF ". Never throws.
std::string FormatEngineering(int Digits, bool UseExponent, double x, char DecimalSeparator);
std::string FormatEngineering(int Digits, bool UseExponent, double x, const NumberFormat& Format);

// A duration as "d Tage h h m min s s", leading zero parts left out.
std::string SecondsToText(int32_t Seconds);

// Colours: red in the lowest byte, then green, then blue.
uint32_t PackRGB(uint8_t R, uint8_t G, uint8_t B);
void UnpackRGB(uint32_t Colour, uint8_t& R, uint8_t& G, uint8_t& B);

// Entry Index of the host's plot colours; 0xFF0000 (blue) outside the table.
uint32_t GetPlotColor(int Index);

// ColorA at KeyA, ColorB at KeyB, linear per channel in between and beyond;
// every channel times Brightness / 255, rounded halves to even and clamped to
// 0..255. Equal keys give ColorA.
uint32_t ColorRamp(int32_t KeyA, int32_t KeyB, int32_t Pos, uint32_t ColorA, uint32_t ColorB,
                   uint8_t Brightness);
// Color1 at Key1, Color2 at Key2, Color3 at Key3 (keys ascending); below Key2
// the ramp Color1-Color2, otherwise Color2-Color3. Key1 = Key3 gives Color1.
uint32_t ColorRamp3(int32_t Key1, int32_t Key2, int32_t Key3, int32_t Pos, uint32_t Color1,
                    uint32_t Color2, uint32_t Color3, uint8_t Brightness);

// The value at Pixel of a logarithmic axis from ValueAtStart (pixel 0) to
// ValueAtEnd (pixel Length); -1 when ValueAtStart <= 0, ValueAtEnd <= 0,
// ValueAtEnd <= ValueAtStart or Length <= 0.
double LogAxisValue(int32_t Pixel, int32_t Length, double ValueAtStart, double ValueAtEnd);

// The translated "Version" and major.minor.release of the running program
// (from the build). Only the program's own version is known on this platform,
// so FileName (the program file) is not read.
std::string GetVersionText(const std::string& FileName = {});
// The same for a version text "major.minor.release[.build]"; "NoVersionInfo"
// when it has no such form.
std::string VersionTextOf(std::string_view version);

// The build time of the running program in seconds since 1 January 1970 (UTC);
// 0 when unknown. FileName (the program file) is not read.
int64_t GetLinkDate(const std::string& FileName = {});
// Seconds since 1970 of a UTC time stamp "YYYY-MM-DD HH:MM:SS"; 0 when malformed.
int64_t TimeStampToUnix(std::string_view stamp);
