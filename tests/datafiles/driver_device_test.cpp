// zephalon-driver device: the published PLECS files as the IGBT editor reads
// them (the switch with the numbers of its tables, scales applied; diodes and
// MOSFETs refused with exit 1 and the reason), and device files.
#include <gtest/gtest.h>

#include <locale>
#include <sstream>

#include "driver_run.h"
#include "plecs_support.h"
#include "platform/xml/xml.h"

namespace {

// A table without a scale attribute counts as 1. An attribute that holds no number makes at(0)
// throw.
double ScaleOf(const XmlElement& e) {
  const std::string* s = e.Attribute("scale");
  return s ? PlecsNumbers(*s).at(0) : 1.0;
}

void ExpectPoints(const driver_test::Value& points, const std::vector<double>& x, const std::vector<double>& y,
                  double scale) {
  // The sizes are checked first because the loop indexes both vectors; a failed ASSERT ends this
  // helper only, and the calling test goes on.
  ASSERT_EQ(points.arr().size(), x.size());
  ASSERT_EQ(y.size(), x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    // The index is written size_t(0) because a plain 0 is also a null pointer constant, and Value
    // can be indexed by name as well. The scale applies to y alone; x is compared as the file
    // gives it.
    EXPECT_DOUBLE_EQ(points[i][size_t(0)].num(), x[i]);
    EXPECT_DOUBLE_EQ(points[i][size_t(1)].num(), y[i] * scale);
  }
}

}  // namespace

TEST(DriverDevice, PublishedIgbtHasTheNumbersOfItsTables) {
  const std::string file = PlecsFixture("Fuji_2MBI300XBE120-50_switch.xml");
  const driver_test::Result r = driver_test::Run({"device", file});
  ASSERT_EQ(r.status, 0) << r.err;
  const driver_test::Value j = driver_test::Parse(r.out);
  EXPECT_EQ(j["type"].num(), 1);
  EXPECT_EQ(j["name"].str(), "Fuji_2MBI300XBE120-50");
  EXPECT_EQ(j["manufacturer"].str(), "Fuji Electric");
  EXPECT_EQ(j["chipsPerModule"].num(), 1);

  XmlDocument doc;
  // The test reads the same file itself, so the expected numbers come from its tables and not from
  // constants kept here.
  doc.LoadFromFile(file);
  const XmlElement& package = *doc.Root().Find("Package");
  const XmlElement& branch = package.Find("ThermalModel")->Child(0);
  // Each child of the first branch is one thermal term, in the same order as in the output.
  ASSERT_EQ(j["foster"].arr().size(), branch.ChildCount());
  for (size_t i = 0; i < branch.ChildCount(); ++i) {
    EXPECT_DOUBLE_EQ(j["foster"][i]["r"].num(), PlecsNumbers(*branch.Child(i).Attribute("R")).at(0));
    EXPECT_DOUBLE_EQ(j["foster"][i]["tau"].num(), PlecsNumbers(*branch.Child(i).Attribute("Tau")).at(0));
  }
  const XmlElement& data = *package.Find("SemiconductorData");
  const XmlElement& cond = *data.Find("ConductionLoss");
  const auto x = PlecsNumbers(cond.Find("CurrentAxis")->Text());
  const auto temps = PlecsNumbers(cond.Find("TemperatureAxis")->Text());
  const XmlElement& drops = *cond.Find("VoltageDrop");
  const auto& sets = j["families"]["conduction"];
  ASSERT_EQ(sets.arr().size(), temps.size());
  // The child k of VoltageDrop is the curve at temperature k, and its numbers run along the
  // current axis.
  for (size_t k = 0; k < temps.size(); ++k) {
    EXPECT_EQ(sets[k]["temperature"].num(), temps[k]);
    ExpectPoints(sets[k]["points"], x, PlecsNumbers(drops.Child(k).Text()), ScaleOf(drops));
  }
  // Both energy tables have the same layout, so one loop serves them; the trace names the table
  // when a check fails.
  for (const auto& [table, family] : {std::pair{"TurnOnLoss", "switchOn"}, std::pair{"TurnOffLoss", "switchOff"}}) {
    SCOPED_TRACE(table);
    const XmlElement& t = *data.Find(table);
    const auto xs = PlecsNumbers(t.Find("CurrentAxis")->Text());
    const auto us = PlecsNumbers(t.Find("VoltageAxis")->Text());
    const auto ts = PlecsNumbers(t.Find("TemperatureAxis")->Text());
    const XmlElement& energy = *t.Find("Energy");
    const auto& f = j["families"][family];
    ASSERT_EQ(f.arr().size(), ts.size());
    for (size_t k = 0; k < ts.size(); ++k) {
      EXPECT_EQ(f[k]["temperature"].num(), ts[k]);
      ASSERT_EQ(f[k]["rows"].arr().size(), us.size());
      for (size_t l = 0; l < us.size(); ++l) {
        EXPECT_EQ(f[k]["rows"][l]["voltage"].num(), us[l]);
        // Energy is nested by temperature, then by voltage, and its innermost text runs along the
        // current axis: Child(k).Child(l) is the row for ts[k] and us[l].
        ExpectPoints(f[k]["rows"][l]["points"], xs, PlecsNumbers(energy.Child(k).Child(l).Text()), ScaleOf(energy));
      }
    }
  }
  // The family is present in the output even though it has no sets.
  EXPECT_TRUE(j["families"]["switchOnRg"].arr().empty());
}

TEST(DriverDevice, OtherClassesAreRefused) {
  for (const char* name : {"Fuji_2MBI300XBE120-50_diode.xml", "sample_plecs_switch.xml", "C4D10120A.xml",
                           "CAB425M12XM3.xml", "CAB425M12XM3_bodydiode.xml"}) {
    SCOPED_TRACE(name);
    const driver_test::Result r = driver_test::Run({"device", PlecsFixture(name)});
    EXPECT_EQ(r.status, 1);
    // A refusal writes its reason to the error stream and leaves the output empty, so a caller
    // parsing the output gets no half result.
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("keinen IGBT"), std::string::npos) << r.err;
  }
}

TEST(DriverDevice, DeviceFiles) {
  const std::string data = std::string(ZEPHALON_TEST_DATA) + "/datafiles/";
  const driver_test::Result igbt = driver_test::Run({"device", data + "igbt.zpg"});
  ASSERT_EQ(igbt.status, 0) << igbt.err;
  EXPECT_EQ(driver_test::Parse(igbt.out)["name"].str(), "HB-1200-300");
  const driver_test::Result diode = driver_test::Run({"device", data + "diode.zpw"});
  ASSERT_EQ(diode.status, 0) << diode.err;
  // No --diode is needed for a device file.
  EXPECT_EQ(driver_test::Parse(diode.out)["type"].num(), 3);
  // Status 2 stands for arguments the command does not accept, here --preset, although the file
  // itself reads well; the missing file below gives 1.
  EXPECT_EQ(driver_test::Run({"device", data + "diode.zpw", "--preset", "1"}).status, 2);
  EXPECT_EQ(driver_test::Run({"device", data + "weg.zpg"}).status, 1);
}
