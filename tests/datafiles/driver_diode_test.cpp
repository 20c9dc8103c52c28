// zephalon-driver device --diode: a PLECS file read as the diode editor
// imports it (the recovery energies from the turn-off table, scales
// applied); switch files and Cauer chains refused with exit 1.
#include <gtest/gtest.h>

#include "driver_run.h"
#include "plecs_support.h"
#include "platform/xml/xml.h"

TEST(DriverDiode, PublishedDiodeHasTheNumbersOfItsTables) {
  const std::string file = PlecsFixture("Fuji_2MBI300XBE120-50_diode.xml");
  const driver_test::Result r = driver_test::Run({"device", "--diode", file});
  ASSERT_EQ(r.status, 0) << r.err;
  const driver_test::Value j = driver_test::Parse(r.out);
  EXPECT_EQ(j["type"].num(), 3);
  EXPECT_EQ(j["identifier"].str(), "D?");
  XmlDocument doc;
  doc.LoadFromFile(file);
  // For a diode the expected recovery energies are taken from TurnOffLoss, so the sets are
  // compared with that table and its temperatures.
  const XmlElement& off = *doc.Root().Find("Package")->Find("SemiconductorData")->Find("TurnOffLoss");
  const auto x = PlecsNumbers(off.Find("CurrentAxis")->Text());
  const auto temps = PlecsNumbers(off.Find("TemperatureAxis")->Text());
  const XmlElement& energy = *off.Find("Energy");
  const auto& sets = j["families"]["recovery"];
  ASSERT_EQ(sets.arr().size(), temps.size());
  for (size_t k = 0; k < temps.size(); ++k) {
    EXPECT_EQ(sets[k]["temperature"].num(), temps[k]);
    const auto& rows = sets[k]["rows"];
    // Each temperature has one row, at 600, so Child(0) below is the whole table for that
    // temperature.
    ASSERT_EQ(rows.arr().size(), size_t(1));
    EXPECT_EQ(rows[size_t(0)]["voltage"].num(), 600);
    const auto e = PlecsNumbers(energy.Child(k).Child(0).Text());
    const auto& points = rows[size_t(0)]["points"];
    ASSERT_EQ(points.arr().size(), x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_DOUBLE_EQ(points[i][size_t(0)].num(), x[i]);
      // The factor is written out here and not read from the file: a table value of 10 must come
      // out as 0.01.
      EXPECT_DOUBLE_EQ(points[i][size_t(1)].num(), e[i] * 0.001);
    }
  }
  // A diode import leaves the switch families empty.
  EXPECT_TRUE(j["families"]["switchOn"].arr().empty());
}

TEST(DriverDiode, SwitchFilesAndCauerChainsAreRefused) {
  for (const char* name : {"Fuji_2MBI300XBE120-50_switch.xml", "C4D10120A.xml"}) {
    const driver_test::Result r = driver_test::Run({"device", "--diode", PlecsFixture(name)});
    // Refusing the content of a file gives 1, with the reason in the error text.
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
  }
  // The calc command does not take --diode at all, so the status is 2, as for bad arguments, and
  // not 1.
  EXPECT_EQ(driver_test::Run({"calc", "--diode", PlecsFixture("C4D10120A.xml")}).status, 2);
}
