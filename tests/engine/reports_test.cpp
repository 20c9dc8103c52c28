#include <gtest/gtest.h>

#include "engine/state.h"

class Reports : public ::testing::Test {
 protected:
  void SetUp() override { Engine().Reset(); }
  static void Add(const char* dev, const char* msg, uint8_t kind = 1, double t = 0) {
    AddReport(t, dev, "lf", "preset", "1,00", "400V", "1000W", msg, kind);
  }
};

TEST_F(Reports, RunOfIdenticalLeavesFour) {
  for (int i = 0; i < 5; ++i) Add("D", "m", 1, i * 0.1);
  EXPECT_EQ(Engine().Reports.size(), 4u);
}

TEST_F(Reports, RepeatCheckedOnlyAgainstLastThree) {
  Add("A", "m");
  Add("B", "m");
  Add("C", "m");
  Add("C", "m");  // three in the list: added
  EXPECT_EQ(Engine().Reports.size(), 4u);
  Add("C", "m");  // four in the list, matches: dropped
  EXPECT_EQ(Engine().Reports.size(), 4u);
  Add("A", "m");  // A is the fourth-last: added
  EXPECT_EQ(Engine().Reports.size(), 5u);
  Add("A", "m", 3);  // kind differs: added
  EXPECT_EQ(Engine().Reports.size(), 6u);
  EXPECT_EQ(Engine().Reports.back().MessageType, 3);
  EXPECT_EQ(Engine().Reports.back().Pac, "1000W");
}
