/*
 * Checks how circuit presets are read from files and from single elements, and how they are
 * written back. Whole files go through the two readers, one taking the first preset of each list
 * and one taking them all, and a saved file must equal its source byte for byte. Single elements
 * go through ReadPreset, which wraps a fragment in a small document, so a case needs to spell out
 * just the fields it is about. Messages and reports are collected in the host and the engine, so a
 * test that counts them sets up a HostScope before it reads.
 */
#include "datafiles/presetxml.h"

#include <gtest/gtest.h>

#include "support.h"

using namespace testdata;

namespace {

// The formula expected in place of an old numeric inductance. The golden file carries it too, and
// there it has to pass through unchanged.
const char kDefaultLac[] = "Uin_max/(8*fsw_ac*(rac/100)*sqrt(2)*Iac_rms)";
// Serves as an element name as well as an ID. It starts with a digit, which standard XML does not
// allow in a name, so the loader has to accept more than the standard does.
const char kGuid[] = "0F0E0D0C-0B0A-4908-8706-050403020100";

// Reads one preset element given as text.
TCircuitData ReadPreset(const std::string& body, bool takeId = true) {
  // The document lives only within this function; the preset is returned by value. Fields missing
  // from the body keep what the reader or a new TCircuitData gives them.
  XmlDocument doc;
  doc.LoadFromBytes("<CircuitData><" + std::string(kGuid) + ">" + body + "</" + kGuid +
                    "></CircuitData>");
  TCircuitData p;
  ReadCircuitDataXML(p, doc.Root().Child(0), takeId);
  return p;
}

// The pointers refer to the elements of v, so v must stay alive and unchanged while they are used.
std::vector<const TCircuitData*> Pointers(const std::vector<TCircuitData>& v) {
  std::vector<const TCircuitData*> out;
  for (const auto& p : v) out.push_back(&p);
  return out;
}

}  // namespace

TEST(PresetFile, GoldenFileImportsAndWritesBack) {
  HostScope scope;
  const std::string dir = ScratchDir("presets");
  // The import takes the first preset of each "CircuitData"; the takeover all.
  const auto first = ReadPresetFileForImport(Path("presets.zpk"));
  // The file holds two presets, so one result here against two below shows the difference between
  // the readers.
  ASSERT_EQ(first.size(), 1u);
  const auto all = ReadPresetFileAll(Path("presets.zpk"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(first[0], all[0]);
  // Reading appends nowhere: the project's presets and list stay as they are.
  EXPECT_TRUE(Engine().CircuitData.empty());
  EXPECT_EQ(scope.host.PresetBoxCount(), 0);

  const TCircuitData& a = all[0];
  EXPECT_EQ(a.ID, *Guid::Parse(kGuid));
  EXPECT_EQ(a.Description, "Einphasig ohne DC/DC");
  EXPECT_TRUE(a.DCDCs.empty());
  EXPECT_EQ(a.DCAC.Pacmax, 3680);
  EXPECT_EQ(a.DCAC.Lac, kDefaultLac);  // the default formula has no capital E: kept
  EXPECT_EQ(a.General.LevelVoltages, (std::vector<std::string>{"", "Uin"}));
  // The list of calculated values must have as many entries as the list of formulas, whether or
  // not anything was calculated yet.
  EXPECT_EQ(a.General.LevelVoltagesValues.size(), 2u);
  EXPECT_EQ(a.General.VariablesNames[0], "k_L");
  EXPECT_EQ(a.General.Variables[0], 1.1);
  EXPECT_EQ(a.General.VariablesNames[7], "");
  // The eighth variable has a value but no name: the two are kept independently of each other.
  EXPECT_EQ(a.General.Variables[7], 1e6);
  EXPECT_TRUE(a.DeviceSetups.empty());
  const TCircuitData& b = all[1];
  ASSERT_EQ(b.DCDCs.size(), 1u);
  EXPECT_EQ(b.DCDCs[0].ID, *Guid::Parse("7C7C7C7C-8D8D-4E9E-AFAF-B0B0B0B0B0B0"));
  EXPECT_EQ(b.DCDCs[0].Pdc, "Pac/2");
  EXPECT_EQ(b.DCAC.cosphi, 0.95);
  ASSERT_EQ(b.DeviceSetups.size(), 1u);
  EXPECT_EQ(b.DeviceSetups[0].UsedChipsInParallel, 3);
  EXPECT_TRUE(scope.host.messages.empty());

  SavePresetFile(dir + "/out.zpk", Pointers(all), ',');
  const std::string written = Read(dir + "/out.zpk");
  // Equality of the bytes also covers order, number format and line breaks, which a comparison of
  // the values would miss.
  EXPECT_EQ(written, Read(Path("presets.zpk")));
  // The vector returned by the reader is a temporary, but it lives until the save is done, so the
  // pointers into it stay valid.
  SavePresetFile(dir + "/again.zpk", Pointers(ReadPresetFileAll(dir + "/out.zpk")), ',');
  EXPECT_EQ(Read(dir + "/again.zpk"), written);
}

// The lists hold two, one and no presets, so the import yields 1 + 1 = 2 and the full reading 2 +
// 1 = 3. List names match in any case, other elements are passed over, and presets that share an
// ID are not merged.
TEST(PresetFile, EachCircuitDataGivesItsFirstPreset) {
  HostScope scope;
  const std::string dir = ScratchDir("two-lists");
  const std::string preset = "<" + std::string(kGuid) + "><Description>P</Description></" + kGuid + ">";
  Write(dir + "/p.zpk", "<ZephalonCircuitPresets><circuitdata>" + preset + preset +
                            "</circuitdata><Other/><CIRCUITDATA>" + preset +
                            "</CIRCUITDATA><CircuitData/></ZephalonCircuitPresets>");
  EXPECT_EQ(ReadPresetFileForImport(dir + "/p.zpk").size(), 2u);
  EXPECT_EQ(ReadPresetFileAll(dir + "/p.zpk").size(), 3u);
  // The empty "CircuitData" is skipped with a report each time.
  EXPECT_EQ(Engine().Reports.size(), 2u);
}

TEST(PresetElement, ListsAndDefaults) {
  HostScope scope;
  // No stages: "DCDCs" carries "0" and reads back empty; level items by position.
  TCircuitData p = ReadPreset(
      "<DCDCs>0</DCDCs><General><NumberOfVoltageLevels>5</NumberOfVoltageLevels>"
      "<LevelVoltages><A>0</A><B>Uin/2</B><C>Uin</C></LevelVoltages>"
      "<VariableName0>x</VariableName0><Variable9>9</Variable9><variablename2>zwei</variablename2>"
      "<VARIABLE2>2,5</VARIABLE2></General>");
  EXPECT_TRUE(p.DCDCs.empty());
  // The items have arbitrary names and count by position. Five levels need no more than these
  // three entries, so nothing is added.
  EXPECT_EQ(p.General.LevelVoltages, (std::vector<std::string>{"0", "Uin/2", "Uin"}));
  // Numbers in the file start at 1 and the arrays at 0, so variablename2 lands at index 1. Numbers
  // 0 and 9 lie outside the eight places and are ignored without an error. The names match in any
  // case, and "2,5" is read with a decimal comma.
  EXPECT_EQ(p.General.VariablesNames, (std::array<std::string, 8>{"", "zwei", "", "", "", "", "", ""}));
  EXPECT_EQ(p.General.Variables, (std::array<double, 8>{0, 2.5, 0, 0, 0, 0, 0, 0}));

  // The level list keeps every entry of the file, whatever the level count; a
  // shorter one takes the length the count implies.
  struct LevelCase {
    int levels;
    size_t entries;
  } levels[] = {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {8, 5}};
  // Four entries stay four for two to five levels, even where fewer would do. Eight levels imply
  // five, so one is added. The values follow in length, and the second entry shows that the
  // existing ones kept their place.
  for (const auto& c : levels) {
    TCircuitData q = ReadPreset("<General><NumberOfVoltageLevels>" + std::to_string(c.levels) +
                                "</NumberOfVoltageLevels><LevelVoltages><V>0</V><V>Uin</V><V>a</V><V>b</V>"
                                "</LevelVoltages></General>");
    EXPECT_EQ(q.General.LevelVoltages.size(), c.entries) << c.levels;
    EXPECT_EQ(q.General.LevelVoltagesValues.size(), c.entries) << c.levels;
    EXPECT_EQ(q.General.LevelVoltages[1], "Uin") << c.levels;
  }

  // A setup with only its ID: 1 in series, 1.0 in parallel, 140 °C.
  TCircuitData s = ReadPreset(
      "<General><DeviceSetups><Count>1</Count><ID0>3F2504E0-4F89-41D3-9A0C-0305E82C3301</ID0>"
      "</DeviceSetups></General>");
  ASSERT_EQ(s.DeviceSetups.size(), 1u);
  EXPECT_EQ(s.DeviceSetups[0].UsedChipsInSerial, 1);
  EXPECT_EQ(s.DeviceSetups[0].UsedChipsInParallel, 1.0);
  EXPECT_EQ(s.DeviceSetups[0].JunctionTemperature, 140);

  // The ID is taken from the name only when asked.
  TCircuitData keep;
  // The ID is set beforehand and differs from the element's name, so taking it over would be
  // noticed.
  keep.ID = Guid::New();
  const Guid own = keep.ID;
  XmlDocument doc;
  doc.LoadFromBytes("<r><" + std::string(kGuid) + "/></r>");
  ReadCircuitDataXML(keep, doc.Root().Child(0), false);
  EXPECT_EQ(keep.ID, own);
}

TEST(PresetElement, OldNumericAcInductance) {
  struct Case {
    const char* lac;
    const char* expected;
    size_t messages;
  } cases[] = {
      {"1,6E-4", kDefaultLac, 1},
      {"1.60000000000000013E-4", kDefaultLac, 1},
      {"2e-4", kDefaultLac, 1},
      {kDefaultLac, kDefaultLac, 0},
      {"0.0008", "0.0008", 0},                          // a plain number is a valid formula
      {"Uin_max/(2*Uac_rms*Ex)", "Uin_max/(2*Uac_rms*Ex)", 0},  // an "E" in a formula is no number
      {"", "", 0},
  };
  // A new HostScope for each case, so that the messages of one do not count for the next. A number
  // with an exponent is replaced by the default formula and reported once, whether it has a comma
  // or a point, a capital or a small e. Other formulas, plain decimals and an empty text stay as
  // they are, without a message.
  for (const auto& c : cases) {
    HostScope scope;
    TCircuitData p = ReadPreset(std::string("<DCAC><Lac>") + c.lac + "</Lac></DCAC>");
    EXPECT_EQ(p.DCAC.Lac, c.expected) << c.lac;
    EXPECT_EQ(scope.host.messages.size(), c.messages) << c.lac;
  }
}

TEST(PresetElement, RefusesBadValues) {
  HostScope scope;
  // The texts are well-formed XML, so the refusal must come from reading the values. 256 levels
  // and 70000 chips are proper numbers and fail for their size, while "10 kW" and "1,5,0" fail
  // because something is left over after a number. The ID in braces fails although the same ID
  // without them is accepted elsewhere.
  const char* cases[] = {
      "<DCAC><Pac>10 kW</Pac></DCAC>",
      "<DCAC><cosphi_cap>ja</cosphi_cap></DCAC>",
      "<General><NumberOfVoltageLevels>256</NumberOfVoltageLevels></General>",
      "<General><NumberOfPhases>-1</NumberOfPhases></General>",
      "<General><Variable3>x</Variable3></General>",
      "<DCDCs><Stufe1/></DCDCs>",
      "<General><DeviceSetups><Count>-1</Count></DeviceSetups></General>",
      "<General><DeviceSetups><Count>zwei</Count></DeviceSetups></General>",
      // Count beyond the elements that follow: refused before anything is allocated.
      "<General><DeviceSetups><Count>1000000000</Count></DeviceSetups></General>",
      // The second setup's ID is missing.
      "<General><DeviceSetups><Count>2</Count><ID0>3F2504E0-4F89-41D3-9A0C-0305E82C3301</ID0>"
      "<UsedChipsInSerial0>1</UsedChipsInSerial0></DeviceSetups></General>",
      "<General><DeviceSetups><Count>1</Count><ID0>{3F2504E0-4F89-41D3-9A0C-0305E82C3301}</ID0>"
      "</DeviceSetups></General>",
      "<General><DeviceSetups><Count>1</Count><ID0>3F2504E0-4F89-41D3-9A0C-0305E82C3301</ID0>"
      "<UsedChipsInSerial0>70000</UsedChipsInSerial0></DeviceSetups></General>",
      "<General><DeviceSetups><Count>1</Count><ID0>3F2504E0-4F89-41D3-9A0C-0305E82C3301</ID0>"
      "<UsedChipsInParallel0>1,5,0</UsedChipsInParallel0></DeviceSetups></General>",
  };
  // The body is printed on failure, as the cases have no names of their own.
  for (const char* body : cases) EXPECT_THROW(ReadPreset(body), ConversionError) << body;
}
