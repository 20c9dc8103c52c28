/*
 * Provokes four reports in a fixed order while the English catalogue is active and compares their
 * device and message texts. The calls are chosen for their warnings; their numeric results are
 * ignored.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/curves.h"
#include "engine/lookups.h"
#include "engine/state.h"
#include "platform/translation.h"

namespace {

// The report texts are catalogue keys: under the English catalogue they come out in English.
TEST(CurveReportTexts, TranslateWithTheEnglishCatalogue) {
  auto cat = std::make_shared<MoCatalogue>();
  ASSERT_TRUE(cat->Load(std::string(ZEPHALON_BIN_DIR) + "/locale/en/LC_MESSAGES/default.mo"));
  SetActiveCatalogue(cat);
  Engine().Reset();
  int32_t u, l;
  GetSurroundingConductionCurves(TDevice{}, 25, u, l);
  TCoefficients c;
  // With no support range set, x = 5 lies outside and the value is -1, so this one call yields two
  // reports: range first, then negative energy.
  c.Alpha = -1;
  CalcEnergy(c, 5);
  TStuetzpunkte p;
  p.Count = 1;
  p.X = {1};
  p.Y = {1};
  FitLogarithmicTrendline(p);
  // Switched off before the texts are read, so they must have been translated when the report was
  // made.
  SetActiveCatalogue(nullptr);
  std::vector<std::string> texts;
  for (const TReport& r : Engine().Reports) texts.push_back(r.Device + " | " + r.Messagetext);
  Engine().Reset();
  EXPECT_EQ(texts, (std::vector<std::string>{
                       " ( ) | No loss data for \"Uce(Ic)\" found!",
                       "<Unknown> | The value to be calculated lies outside the stored support "
                       "points, so the coefficient calculation may become unstable. A correction "
                       "was applied.",
                       "<Unknown> | Negative switching energy detected! The switching energy was "
                       "set to 0 for this point automatically!",
                       "<Unknown> | The logarithmic curve fit did not converge! A straight line "
                       "through the origin was fitted instead.",
                   }));
}

}  // namespace
