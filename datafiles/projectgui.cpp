/*
 * Holds the shared window settings and converts them into calculation settings.
 */
#include "datafiles/projectgui.h"

#include "platform/numeric.h"

TProjectGUI& ProjectGUI() {
  static TProjectGUI gui;
  return gui;
}

void ApplyProjectGUIToCalcSettings(const TProjectGUI& gui, TCalcSettings& s) {
  int32_t steps = RoundToInt(gui.IntegrationSteps);
  if (steps % 2 != 0) ++steps;
  s.IntegrationSteps = steps;
  s.GridFrequency = gui.GridFrequency;
  // 50 gives 0.02; the frequency must not be zero.
  s.GridPeriod = 1.0 / gui.GridFrequency;
  s.HeatsinkTemperature = RoundToInt(gui.HeatsinkTemperature);
}
