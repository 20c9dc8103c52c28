/*
 * Turns a number of seconds into a duration text that starts at its largest non-zero unit.
 */
#include "app/stubs/shell_stubs.h"

#include "platform/format.h"

namespace shellstub {

std::string SecondsToText(long long seconds) {
  if (seconds < 0) seconds = 0;
  // 90061 gives d = 1 and rest = 3661, hence 1 h, 1 min and 1 s.
  const long long d = seconds / 86400, rest = seconds % 86400;
  const long long h = rest / 3600, m = rest % 3600 / 60, s = rest % 60;
  auto n = [](long long v) { return FormatInt(v); };
  if (d > 0) return n(d) + " Tage " + n(h) + " h " + n(m) + " min " + n(s) + " s";
  if (h > 0) return n(h) + " h " + n(m) + " min " + n(s) + " s";
  if (m > 0) return n(m) + " min " + n(s) + " s";
  return n(s) + " s";
}

}  // namespace shellstub
