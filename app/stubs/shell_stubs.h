#pragma once
// TEMPORARY stand-ins for engine functions that are being built elsewhere
// (time texts). Each is replaced by the engine's own function
// when it lands; callers use the shellstub:: names only.
#include <string>

namespace shellstub {

// A duration as "1 Tage 1 h 1 min 1 s", "1 h 2 min 5 s", "2 min 5 s", "59 s".
std::string SecondsToText(long long seconds);

}  // namespace shellstub
