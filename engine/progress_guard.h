#pragma once
// The calculation progress window of a long run on the GUI thread, opened by
// the constructor and closed, with the taskbar progress reset, by the
// destructor, however the run ends.
#include <string>

#include "engine/host.h"

class CalcProgressGuard {
 public:
  CalcProgressGuard(const std::string& frameCaption, const std::string& label) {
    Host().CalcProgressStart(frameCaption, label);
  }
  ~CalcProgressGuard() {
    try {
      Host().CalcProgressClose();
      Host().TaskbarProgressReset();
    } catch (...) {
      // Closing a window must not end the program while an error unwinds.
    }
  }
  CalcProgressGuard(const CalcProgressGuard&) = delete;
  CalcProgressGuard& operator=(const CalcProgressGuard&) = delete;
};
