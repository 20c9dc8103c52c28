// The PLECS import: the published files of tests/data/plecs (an IGBT taken
// over with the numbers of its tables, diodes and MOSFETs refused), and
// hand-made broken files.
#include "datafiles/plecsfile.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

#include "datafiles/xmlvalues.h"
#include "engine/defaults.h"
#include "platform/xml/xml.h"
#include "plecs_support.h"
#include "support.h"

using namespace testdata;

namespace {

// Goes one level down per name. Each name must exist, since the pointer is followed without a
// check. The result belongs to the document and is valid only as long as that lives.
const XmlElement& At(const XmlElement& e, std::initializer_list<const char*> path) {
  const XmlElement* p = &e;
  for (const char* name : path) p = p->Find(name);
  return *p;
}

// The children in file order, so index k is the row of the k-th temperature. The pointers belong
// to the document.
std::vector<const XmlElement*> Kids(const XmlElement& e) {
  std::vector<const XmlElement*> v;
  for (size_t i = 0; i < e.ChildCount(); ++i) v.push_back(&e.Child(i));
  return v;
}

// A device that already holds data, so that a test can tell what an import replaces, what it
// keeps, and whether a refused import left a trace.
TDevice Edited() {
  TDevice d = NewDevice(DeviceIGBT);
  d.Identifier = "T1";
  d.Rth1 = 0.07;
  TConductionLosses c;
  c.Temperature = 25;
  c.Currents = {0, 100};
  c.VoltageDrops = {0, 1};
  d.ConductionLosses.push_back(c);
  d.CommentOnLossesData = "alt";
  return d;
}

// A small IGBT file; `conduction` and `branch` replace those parts.
std::string SmallFile(const std::string& conduction, const std::string& branch =
                                                          "<Branch type=\"Foster\"><RTauElement R=\"0.01\" Tau=\"0.001\"/>"
                                                          "<RTauElement R=\"0.02\" Tau=\"0.01\"/></Branch>",
                      const std::string& root = "SemiconductorLibrary") {
  // The axes are fixed at three currents and two temperatures, so a valid conduction part needs
  // two rows of three values. The turn-on table has one row, whose energies are scaled by 0.001.
  // There is no turn-off table.
  return "<?xml version=\"1.0\"?>\n<" + root +
         " version=\"1.1\"><Package class=\"IGBT\" vendor=\"V\" partnumber=\"P1\"><SemiconductorData type=\"IGBT\">"
         "<ConductionLoss><CurrentAxis> 0 100 200</CurrentAxis><TemperatureAxis> 25 150</TemperatureAxis>"
         "<VoltageDrop scale=\"1\">" +
         conduction +
         "</VoltageDrop></ConductionLoss>"
         "<TurnOnLoss><CurrentAxis> 0 100 200</CurrentAxis><VoltageAxis> 600</VoltageAxis>"
         "<TemperatureAxis> 25</TemperatureAxis><Energy scale=\"0.001\"><Temperature><Voltage> 0 5 12</Voltage>"
         "</Temperature></Energy></TurnOnLoss></SemiconductorData><ThermalModel>" +
         branch + "</ThermalModel><Comment><Line>A</Line><Line>B</Line></Comment></Package></" + root + ">";
}

// Two rows of three values, which fit the axes of SmallFile. Cases that break another part use
// them so that the conduction table cannot be the cause of the refusal.
const char* const kGoodRows = "<Temperature> 0 1.1 1.6</Temperature><Temperature> 0 1.2 1.9</Temperature>";

}  // namespace

// Text fields are compared with fixed strings, the tables with a second reading of the same file.
// That reading uses PlecsNumbers rather than the importer's own conversion, so a mistake there
// does not cancel itself out.
TEST(PlecsImport, PublishedIgbtWithTheNumbersOfItsTables) {
  const std::string file = PlecsFixture("Fuji_2MBI300XBE120-50_switch.xml");
  TDevice d = Edited();
  ImportPLECSFile(file, d);
  EXPECT_EQ(d.DeviceType, DeviceIGBT);
  EXPECT_EQ(d.Identifier, "S?");
  EXPECT_EQ(d.Name, "Fuji_2MBI300XBE120-50");
  EXPECT_EQ(d.Manufacturer, "Fuji Electric");
  EXPECT_EQ(d.NumberOfParallelChipsPerModule, 1);
  EXPECT_EQ(d.Rth1, 0.07);  // not in the file: kept
  EXPECT_EQ(d.Zth_r, std::vector<double>({0.00214, 0.01713, 0.02542, 0.0353}));
  EXPECT_EQ(d.Zth_tau, std::vector<double>({0.0005, 0.0049, 0.0351, 0.0566}));
  // The new comment starts with a line break, so the old text "alt" was replaced and not extended.
  EXPECT_EQ(d.CommentOnLossesData.substr(0, 2), "\r\n");
  EXPECT_NE(d.CommentOnLossesData.find("\r\nType: IGBT\r\n"), std::string::npos);

  XmlDocument doc;
  doc.LoadFromFile(file);
  const XmlElement& data = At(doc.Root(), {"Package", "SemiconductorData"});
  const XmlElement& cond = At(data, {"ConductionLoss"});
  const auto currents = PlecsNumbers(At(cond, {"CurrentAxis"}).Text());
  const auto temps = PlecsNumbers(At(cond, {"TemperatureAxis"}).Text());
  // Both lists are indexed by the same k below, so a different length has to stop the test.
  ASSERT_EQ(d.ConductionLosses.size(), temps.size());
  const auto rows = Kids(At(cond, {"VoltageDrop"}));
  for (size_t k = 0; k < temps.size(); ++k) {
    EXPECT_EQ(d.ConductionLosses[k].Temperature, temps[k]);
    EXPECT_EQ(d.ConductionLosses[k].Currents, currents);
    EXPECT_EQ(d.ConductionLosses[k].VoltageDrops, PlecsNumbers(rows[k]->Text()));
    // The tables offer no figure to compare Gamma with, so the test asks just that it is not zero.
    EXPECT_NE(d.ConductionLosses[k].Coefficients.Gamma, 0);
  }
  // Exactly one of the two pointers is set. The loop tests t.on to choose the member, which lets
  // turn-on and turn-off share the same checks although their types differ.
  struct Table {
    const char* name;
    const std::vector<TSwitchingOnLosses>* on;
    const std::vector<TSwitchingOffLosses>* off;
  };
  for (const Table t : {Table{"TurnOnLoss", &d.SwitchingOnLosses, nullptr},
                        Table{"TurnOffLoss", nullptr, &d.SwitchingOffLosses}}) {
    SCOPED_TRACE(t.name);
    const XmlElement& table = At(data, {t.name});
    const auto x = PlecsNumbers(At(table, {"CurrentAxis"}).Text());
    const auto tt = PlecsNumbers(At(table, {"TemperatureAxis"}).Text());
    const auto perT = Kids(At(table, {"Energy"}));
    const size_t sets = t.on ? t.on->size() : t.off->size();
    ASSERT_EQ(sets, tt.size());
    for (size_t k = 0; k < tt.size(); ++k) {
      const int32_t temperature = t.on ? (*t.on)[k].Temperature : (*t.off)[k].Temperature;
      const auto& volts = t.on ? (*t.on)[k].Voltages : (*t.off)[k].Voltages;
      const auto& xs = t.on ? (*t.on)[k].Currents : (*t.off)[k].Currents;
      const auto& es = t.on ? (*t.on)[k].Eon : (*t.off)[k].Eoff;
      EXPECT_EQ(temperature, tt[k]);
      // One voltage in each set, so index 0 here and Child(0) of the file's temperature element
      // cover the whole table.
      ASSERT_EQ(volts, std::vector<uint16_t>({600}));
      EXPECT_EQ(xs[0], x);
      const auto fileRow = PlecsNumbers(perT[k]->Child(0).Text());
      ASSERT_EQ(es[0].size(), fileRow.size());
      // The file's energies are multiplied by 0.001 on import. The product may differ in the last
      // bits, so the comparison allows a few units of rounding.
      for (size_t i = 0; i < fileRow.size(); ++i) EXPECT_DOUBLE_EQ(es[0][i], fileRow[i] * 0.001);
    }
  }
}

// Diodes and MOSFETs are refused before anything changes.
TEST(PlecsImport, OtherClassesAreRefused) {
  for (const char* name : {"Fuji_2MBI300XBE120-50_diode.xml", "sample_plecs_switch.xml", "C4D10120A.xml",
                           "CAB425M12XM3.xml", "CAB425M12XM3_bodydiode.xml"}) {
    SCOPED_TRACE(name);
    TDevice d = Edited();
    // The whole device is compared with this copy afterwards, so a change made before the refusal
    // would show in any field the comparison covers.
    const TDevice before = d;
    EXPECT_THROW(ImportPLECSFile(PlecsFixture(name), d), DataFileError);
    EXPECT_TRUE(d == before);
  }
}

TEST(PlecsImport, SmallFileWithScalesAxesAndComment) {
  const std::string dir = ScratchDir("plecs-small");
  // Tabs and line breaks between the values; axis values with decimals.
  std::string text = SmallFile("<Temperature>0\t1.1\n\n1.6</Temperature><Temperature>\n0 1.2   1.9\n</Temperature>");
  // The replaced lengths are those of the texts searched for, 4 and 24 characters. The longer one
  // includes both temperatures and thus hits the conduction axis, not the turn-on axis with its
  // single 25.
  text.replace(text.find(" 600<"), 4, " 599.5");
  text.replace(text.find("<TemperatureAxis> 25 150"), 24, "<TemperatureAxis> 24.5 150.2");
  Write(dir + "/a.xml", text);
  TDevice d = Edited();
  ImportPLECSFile(dir + "/a.xml", d);
  ASSERT_EQ(d.ConductionLosses.size(), 2u);
  // 24.5 becomes 24 while 599.5 becomes 600 below: a half goes to the even neighbour. Cutting off
  // would give 599, and rounding halves up would give 25.
  EXPECT_EQ(d.ConductionLosses[0].Temperature, 24);
  EXPECT_EQ(d.ConductionLosses[1].Temperature, 150);
  EXPECT_EQ(d.ConductionLosses[1].VoltageDrops, std::vector<double>({0, 1.2, 1.9}));
  ASSERT_EQ(d.SwitchingOnLosses.size(), 1u);
  EXPECT_EQ(d.SwitchingOnLosses[0].Voltages, std::vector<uint16_t>({600}));
  // The third value of the row, 12, times the scale 0.001.
  EXPECT_DOUBLE_EQ(d.SwitchingOnLosses[0].Eon[0][2], 0.012);
  // A table missing from the file is no error; its list is simply empty.
  EXPECT_TRUE(d.SwitchingOffLosses.empty());
  EXPECT_EQ(d.CommentOnLossesData, "\r\nA\r\nB");
}

// Broken files change nothing and say what is wrong.
TEST(PlecsImport, BrokenFilesAreRefused) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // Each text breaks one thing in an otherwise valid file. The short row has 2 values for 3
  // currents and the missing row leaves 1 row for 2 temperatures, and the message has to name the
  // count found. For a bad number it has to quote the text as it stands in the file.
  const std::vector<Case> cases = {
      {"short row", SmallFile("<Temperature> 0 1.1</Temperature><Temperature> 0 1.2 1.9</Temperature>"), "2 Werte"},
      {"missing row", SmallFile("<Temperature> 0 1.1 1.6</Temperature>"), "1 Temperaturen"},
      {"not a number", SmallFile("<Temperature> 0 1,1 1.6</Temperature><Temperature> 0 1.2 1.9</Temperature>"),
       "\"1,1\""},
      {"other root", SmallFile(kGoodRows, "<Branch type=\"Foster\"/>", "Library"), "SemiconductorLibrary"},
      {"Cauer chain", SmallFile(kGoodRows, "<Branch type=\"Cauer\"><RCElement R=\"0.1\" C=\"0.2\"/></Branch>"),
       "Cauer"},
      {"empty thermal model", SmallFile(kGoodRows, ""), "Wärmemodell"},
      {"negative R", SmallFile(kGoodRows, "<Branch type=\"Foster\"><RTauElement R=\"-1\" Tau=\"0.2\"/></Branch>"),
       "R = \"-1\""},
  };
  const std::string dir = ScratchDir("plecs-broken");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(dir + "/b.xml", c.text);
    TDevice d = Edited();
    const TDevice before = d;
    // EXPECT_THROW would not give access to the message, so the exception is caught by hand. An
    // accepted file is recorded as a failure, and the comparison with the copy still runs.
    try {
      ImportPLECSFile(dir + "/b.xml", d);
      ADD_FAILURE() << "accepted";
    } catch (const DataFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_TRUE(d == before);
  }
  // The elements are never closed, so this is not even XML. The test leaves the type of the
  // exception open and checks that the name is unchanged.
  Write(dir + "/c.xml", "<SemiconductorLibrary><Package>");
  TDevice d = Edited();
  EXPECT_ANY_THROW(ImportPLECSFile(dir + "/c.xml", d));
  EXPECT_EQ(d.Name, Edited().Name);
}
