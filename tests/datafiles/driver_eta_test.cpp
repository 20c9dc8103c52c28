// The driver's weighted efficiencies against the same calculation in process.
#include <gtest/gtest.h>

#include <string>

#include "datafiles/projectfile.h"
#include "driver_run.h"
#include "engine/efficiency.h"
#include "engine/state.h"

namespace {

const std::string kProject = std::string(ZEPHALON_TEST_DATA) + "/losses/sine_pwm.zpj";

TEST(DriverEta, EuroAndCecOfAPreset) {
  const driver_test::Result r = driver_test::Run({"eta", kProject, "--preset", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  const driver_test::Value j = driver_test::Parse(r.out);

  // The engine state is shared by the whole process, so it is cleared before the project is opened
  // and again at the end, to keep later tests independent.
  Engine().Reset();
  OpenProjectFile(kProject);
  const double euro = CalcEuroEta(Engine().CircuitData[0]).value();
  const double cec = CalcCecEta(Engine().CircuitData[0]).value();
  // Both sides could agree on a wrong number; these bounds make sure the result is a plausible
  // percentage.
  EXPECT_GT(euro, 99);
  EXPECT_LT(euro, 100);
  EXPECT_DOUBLE_EQ(j["euro"].num(), euro);
  EXPECT_DOUBLE_EQ(j["cec"].num(), cec);
  Engine().Reset();
}

TEST(DriverEta, BadArguments) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"eta", kProject, "--preset", "1"}, {"eta"}, {"etas", kProject}}) {
    const driver_test::Result r = driver_test::Run(args);
    // The argument count printed on failure (4, 1 or 2) tells which case it was.
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
