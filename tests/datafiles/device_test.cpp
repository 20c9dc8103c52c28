/*
 * Checks how device elements and curve families are read and written, using small XML texts built
 * in the tests. ReadDevice wraps child elements in a one-device document and passes its first
 * child to ReadDeviceXML; ReadFraction goes the same way for a single loss fraction. The mode
 * flags decide whether missing project values get defaults or keep what the target device already
 * holds. Reports collect in the shared Engine(), so the expected report counts add up over the
 * reads of a test.
 */
#include "datafiles/devicexml.h"

#include <gtest/gtest.h>

#include "datafiles/curvexml.h"
#include "datafiles/xmlvalues.h"
#include "support.h"

using namespace testdata;

namespace {

// Used both as element name and, parsed, as the expected id. It begins with a digit, which
// standard XML does not allow in a name, so the tests also depend on XmlDocument accepting it.
const char kId[] = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
const char kLf[] = "C0FFEE00-1111-4222-8333-444455556666";

// Reads a device element whose children are given as text.
TDevice ReadDevice(const std::string& children, bool deviceFileMode = false, TDevice d = {}) {
  // The start device d is taken by value, so a caller's target stays unchanged and the result can
  // be compared with it.
  XmlDocument doc;
  doc.LoadFromBytes("<Devices><" + std::string(kId) + ">" + children + "</" + kId + "></Devices>");
  // The third argument is the opposite of the fourth: a read here is either a project read or a
  // device-file read.
  ReadDeviceXML(d, doc.Root().Child(0), !deviceFileMode, deviceFileMode);
  return d;
}

// Reads in project mode, because device-file mode leaves the loss fractions alone. If the reader
// drops the fraction, at(0) throws instead of reading past the end.
TLossFraction ReadFraction(const std::string& children) {
  TDevice d = ReadDevice("<LossFractions><" + std::string(kLf) + ">" + children + "</" + kLf +
                         "></LossFractions>");
  return d.LossFractions.at(0);
}

}  // namespace

TEST(XmlValues, FloatsFlagsAndNames) {
  // One digit, the separator, 17 decimals, then an exponent with its sign and no padding. So many
  // digits show the binary value: 0.1 ends in 6 because the nearest double lies slightly above it.
  EXPECT_EQ(FloatText(50, ','), "5,00000000000000000E+1");
  EXPECT_EQ(FloatText(0, ','), "0,00000000000000000E+0");
  EXPECT_EQ(FloatText(0.1, ','), "1,00000000000000006E-1");
  EXPECT_EQ(FloatText(-230, '.'), "-2.30000000000000000E+2");

  // Flags: true when the low byte is all ones.
  struct FlagCase {
    // 511 is 0x1FF, whose low byte is 0xFF, so it counts as true; 254 is 0xFE and 1 is 0x01, so
    // both are false although they are not zero.
    const char* text;
    bool value;
  } flags[] = {{"255", true}, {"-1", true}, {"511", true}, {"0", false}, {"1", false}, {"254", false}};
  for (const auto& c : flags) {
    EXPECT_EQ(ReadFraction(std::string("<Inverted>") + c.text + "</Inverted>").Inverted, c.value) << c.text;
    // UseRth1 falls back to true when its text is no number, so the false rows also show that the
    // number was really used.
    EXPECT_EQ(ReadFraction(std::string("<UseRth1>") + c.text + "</UseRth1>").UseRth1, c.value) << c.text;
  }

  // A float written under either separator reads on any machine.
  EXPECT_EQ(ReadDevice("<ChipArea>1,25E+0</ChipArea>").Chiparea, 1.25);
  // Blanks around the number are allowed.
  EXPECT_EQ(ReadDevice("<ChipArea> 1.25E+0 </ChipArea>").Chiparea, 1.25);

  // Names in any case; the later of a repeated scalar counts.
  TDevice d = ReadDevice("<NAME>a</NAME><name>b</name><rth_1>2</rth_1><RTH_1>3</RTH_1>");
  // NAME and name are the same scalar, so b replaces a; likewise 3 replaces 2 for the two
  // spellings of rth_1.
  EXPECT_EQ(d.Name, "b");
  EXPECT_EQ(d.Rth1, 3);
}

TEST(DeviceElement, ThermalTermsAndChipCount) {
  // Opened before the first read, since the counts below cover all reads of this test.
  HostScope scope;
  // Three terms, two present: the third is 0, 0.
  TDevice d = ReadDevice("<Zth_count>3</Zth_count><Zth_r0>1</Zth_r0><Zth_tau0>2</Zth_tau0>"
                         "<Zth_r1>3</Zth_r1><Zth_tau1>4</Zth_tau1>");
  // The count alone sets the length of both vectors; the number in the element name picks the
  // place, so Zth_r1 lands at index 1.
  EXPECT_EQ(d.Zth_r, (std::vector<double>{1, 3, 0}));
  EXPECT_EQ(d.Zth_tau, (std::vector<double>{2, 4, 0}));
  // A term that is no number takes 0, with a report.
  d = ReadDevice("<Zth_count>1</Zth_count><Zth_r0>x</Zth_r0><Zth_tau0>1</Zth_tau0>");
  EXPECT_EQ(d.Zth_r, (std::vector<double>{0}));
  // The total covers both reads so far: the missing third term added nothing, the text x added
  // one.
  EXPECT_EQ(Engine().Reports.size(), 1u);
  // A count that is no number counts as none, with a report.
  d = ReadDevice("<Zth_count>zwei</Zth_count>");
  EXPECT_TRUE(d.Zth_r.empty());
  // One more than before, from the unreadable count.
  EXPECT_EQ(Engine().Reports.size(), 2u);

  // A missing count gives 1, which the next check tells apart from a stored 0.
  EXPECT_EQ(ReadDevice("").NumberOfParallelChipsPerModule, 1);
  // A stored 0 is kept: the calculation reports it.
  EXPECT_EQ(ReadDevice("<NumberOfParallelChips>0</NumberOfParallelChips>").NumberOfParallelChipsPerModule, 0);
  EXPECT_EQ(ReadDevice("<NumberOfParallelChips>4</NumberOfParallelChips>").NumberOfParallelChipsPerModule, 4);
}

TEST(DeviceElement, LossFractionDefaults) {
  // Description is the one child given, so the values checked below, apart from the ID, are what
  // the reader fills in for missing elements.
  TLossFraction f = ReadFraction("<Description>x</Description>");
  // The ID comes from the name of the element, not from a child.
  EXPECT_EQ(f.ID, *Guid::Parse(kLf));
  EXPECT_TRUE(f.UseRth2);
  EXPECT_FALSE(f.UseZth);
  EXPECT_TRUE(f.ScaleZth);
  EXPECT_EQ(f.DeviceCurrentOwnDCEquation, "1");
  EXPECT_EQ(f.DeviceCurrentOwnEquation, "10*sin(2*pi*50*t)");
  EXPECT_EQ(f.DeviceCurrentScale, 1);
  EXPECT_EQ(f.DutyCycleScale, 1);
  EXPECT_EQ(f.ScaleConductionLosses, 1);
  EXPECT_EQ(f.ScaleSwitchingRecLosses, 1);
  EXPECT_TRUE(f.CalcConductionLosses);
  EXPECT_EQ(f.TypeOfModulation, 2);
  EXPECT_EQ(f.DeviceCurrentType, 4);
  EXPECT_EQ(f.SwitchingVoltage, "Uin");
  EXPECT_EQ(f.IntegrationBorderR, std::numbers::pi);
  // The lookup flags use their defaults when not a number, with a report.
  HostScope scope;
  // The words are not interpreted: nein still gives true, because both flags default to true. Each
  // flag adds one report.
  f = ReadFraction("<UseRth1>ja</UseRth1><ScaleZth>nein</ScaleZth>");
  EXPECT_TRUE(f.UseRth1);
  EXPECT_TRUE(f.ScaleZth);
  EXPECT_EQ(Engine().Reports.size(), 2u);
}

TEST(DeviceElement, DeviceFileModeLeavesProjectValues) {
  // The target's project values differ from the source's and from the defaults of a project read
  // (MaxJunctionTemperature 175 against 150, for example), so either kind of overwriting would
  // show.
  TDevice target;
  target.Identifier = "T1";
  target.LossFractions.emplace_back().Description = "bleibt";
  target.GateOnResistor = 3;
  target.dIfdt = 5;
  target.lossmultiplicator = 2;
  target.MaxJunctionTemperature = 175;
  target.X = 7;
  target.Y = 8;
  // Filled on purpose: the source has no thermal terms and no conduction sets, so these must be
  // empty after the read.
  target.Zth_r = {1, 2};
  target.Zth_tau = {1, 2};
  target.ConductionLosses.emplace_back();
  TDevice source;
  source.ID = *Guid::Parse(kId);
  source.Name = "Quelle";
  source.Identifier = "S9";
  source.LossFractions.emplace_back();
  source.GateOnResistor = 9;
  source.lossmultiplicator = 9;
  source.X = 99;
  XmlElement parent("IGBT");
  // The writer in device-file mode leaves out project values; the three lookups below check that
  // for the identifier, the fractions and the position.
  WriteDeviceXML(source, parent, true, ',');
  const XmlElement& e = parent.Child(0);
  EXPECT_EQ(e.Find("Identifier"), nullptr);
  EXPECT_EQ(e.Find("LossFractions"), nullptr);
  EXPECT_EQ(e.Find("PositionX"), nullptr);
  TDevice d = target;
  ReadDeviceXML(d, e, false, true);
  EXPECT_EQ(d.Name, "Quelle");
  // The element carries the source's ID, yet the target keeps its own.
  EXPECT_EQ(d.ID, target.ID);
  EXPECT_EQ(d.Identifier, "T1");
  EXPECT_EQ(d.LossFractions, target.LossFractions);
  EXPECT_EQ(d.GateOnResistor, 3);
  EXPECT_EQ(d.dIfdt, 5);
  EXPECT_EQ(d.lossmultiplicator, 2);
  EXPECT_EQ(d.MaxJunctionTemperature, 175);
  EXPECT_EQ(d.X, 7);
  EXPECT_EQ(d.Y, 8);
  // The thermal terms and the families always follow the file.
  EXPECT_TRUE(d.Zth_r.empty());
  EXPECT_TRUE(d.ConductionLosses.empty());
  // Even in device-file mode an "Identifier" in the file is not taken.
  d = ReadDevice("<Identifier>fremd</Identifier>", true, target);
  EXPECT_EQ(d.Identifier, "T1");
}

TEST(DeviceElement, ProjectValuesOfANewDeviceWhenMissing) {
  // The defaults depend on DeviceType: types 1 and 2 get 5 for turn-on and turn-off, type 3 gets 5
  // for recovery and a dIfdt of 6e8, and type 64 gets zeros. The multiplier 1 and the 150 limit
  // hold for all four.
  struct Case {
    int type;
    double gateOn, gateOff, gateRec, dIfdt;
  } cases[] = {{1, 5, 5, 0, 0}, {2, 5, 5, 0, 0}, {3, 0, 0, 5, 6e8}, {64, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    TDevice d = ReadDevice("<DeviceType>" + std::to_string(c.type) + "</DeviceType>");
    EXPECT_EQ(d.GateOnResistor, c.gateOn) << c.type;
    EXPECT_EQ(d.GateOffResistor, c.gateOff) << c.type;
    EXPECT_EQ(d.GateRecResistor, c.gateRec) << c.type;
    EXPECT_EQ(d.dIfdt, c.dIfdt) << c.type;
    EXPECT_EQ(d.lossmultiplicator, 1) << c.type;
    EXPECT_EQ(d.MaxJunctionTemperature, 150) << c.type;
  }
  // Present values, zero included, are taken as they are.
  TDevice d = ReadDevice("<DeviceType>1</DeviceType><GateOnResistor>0</GateOnResistor>"
                         "<LossMultiplication>0</LossMultiplication>");
  // Zero must not be mistaken for missing, which would give 5 here and 1 for the multiplier.
  EXPECT_EQ(d.GateOnResistor, 0);
  EXPECT_EQ(d.lossmultiplicator, 0);
}

TEST(DeviceElement, EmptyFamiliesAndRepeatedFamilies) {
  TDevice d;
  d.ID = *Guid::Parse(kId);
  XmlElement parent("Devices");
  WriteDeviceXML(d, parent, false, ',');
  const XmlElement& e = parent.Child(0);
  for (const char* f : {"ConductionLosses", "SwitchOnLosses", "SwitchOnRgLosses", "SwitchOffLosses",
                        "SwitchOffRgLosses", "SwitchRecLosses", "SwitchRecRgLosses", "SwitchQrrLosses"}) {
    // An empty family is still written, as an element without children or text. The ASSERT
    // protects the dereferences that follow.
    ASSERT_NE(e.Find(f), nullptr) << f;
    EXPECT_EQ(e.Find(f)->ChildCount(), 0u) << f;
    EXPECT_EQ(e.Find(f)->Text(), "") << f;
  }
  EXPECT_EQ(e.Find("LossFractions")->ChildCount(), 0u);

  // A family that occurs twice appends the sets of both.
  TDevice two = ReadDevice("<ConductionLosses><25/></ConductionLosses><conductionlosses><125/><150/>"
                           "</conductionlosses>");
  ASSERT_EQ(two.ConductionLosses.size(), 3u);
  // The order is 25, 125, 150: the second element, found despite its lower-case name, continues
  // the list of the first.
  EXPECT_EQ(two.ConductionLosses[2].Temperature, 150);
}

TEST(CurveFamilies, ReadersAppendAndStopAtABadSet) {
  XmlDocument doc;
  doc.LoadFromBytes(
      "<f><25><Currents><A>1</A><B>2</B><C>3</C></Currents><Voltages><X>4</X><Y>5</Y><Z>6</Z></Voltages>"
      "<Coefficients><Alpha>7</Alpha></Coefficients></25><-40/><abc/><150/></f>");
  TDevice d;
  // A set that is already there shows that the reader appends and does not clear the family first.
  d.ConductionLosses.emplace_back().Temperature = 99;
  // The name abc is no temperature, so the reader throws there and does not reach the 150 set. The
  // four sets left are 99, 25, -40 and the one begun for abc, which means a set is added before
  // its name is converted.
  EXPECT_THROW(ReadConductionLossesXML(d, doc.Root()), ConversionError);
  // The sets before the bad name stay, and the one being read (callers read
  // into a scratch copy and drop it).
  ASSERT_EQ(d.ConductionLosses.size(), 4u);
  // Values are taken by position; the child names A, B, C and X, Y, Z play no part.
  EXPECT_EQ(d.ConductionLosses[1].Currents, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(d.ConductionLosses[1].VoltageDrops, (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(d.ConductionLosses[1].Coefficients.Alpha, 0);  // fits are not read back
  EXPECT_EQ(d.ConductionLosses[2].Temperature, -40);
}

TEST(CurveFamilies, GroupedSetsAndGateResistorCoefficients) {
  XmlDocument doc;
  doc.LoadFromBytes(
      "<d><SwitchOnLosses><125><Voltages><Voltage>300</Voltage><Currents><a>1</a></Currents>"
      "<OnEnergies><a>2</a></OnEnergies><Coefficients/><Voltage>600</Voltage><Currents><a>3</a></Currents>"
      "<OnEnergies><a>4</a></OnEnergies></Voltages></125></SwitchOnLosses>"
      "<SwitchOffRgLosses><25><Coefficients><Alpha>1</Alpha><Beta>2</Beta><Gamma>3</Gamma><LeftX>4</LeftX>"
      "<dyLeft>5</dyLeft><dxLeft>6</dxLeft><RightX>7</RightX><dyRight>8</dyRight><dxRight>9</dxRight>"
      "</Coefficients></25></SwitchOffRgLosses>"
      "<SwitchOnRgLosses><25><Coefficients><Alpha>1</Alpha></Coefficients></25></SwitchOnRgLosses></d>");
  TDevice d;
  // The three families are picked by their position in the document, so the order of the elements
  // and these calls must match.
  ReadSwitchOnLossesXML(d, doc.Root().Child(0));
  ReadSwitchOffRgLossesXML(d, doc.Root().Child(1));
  ReadSwitchOnRgLossesXML(d, doc.Root().Child(2));
  const auto& on = d.SwitchingOnLosses.at(0);
  // One Voltages element holds a flat run of groups: each Voltage is followed by its Currents and
  // OnEnergies. Row i therefore belongs to voltage i: 300 V has current 1 and energy 2, 600 V has
  // 3 and 4.
  EXPECT_EQ(on.Voltages, (std::vector<uint16_t>{300, 600}));
  EXPECT_EQ(on.Currents, (std::vector<std::vector<double>>{{1}, {3}}));
  EXPECT_EQ(on.Eon, (std::vector<std::vector<double>>{{2}, {4}}));
  EXPECT_TRUE(on.Coefficients.empty());  // until the refit
  const TCoefficients& c = d.SwitchingOffRgLosses.at(0).Coefficients;
  // The fourth value, LeftX, stays 0 although the file says 4; the other eight are read.
  EXPECT_EQ(c, (TCoefficients{1, 2, 3, 0, 5, 6, 7, 8, 9}));  // LeftX is not read
  // Unlike the turn-off gate resistor family, this one ignores the stored Alpha of 1.
  EXPECT_EQ(d.SwitchingOnRgLosses.at(0).Coefficients.Alpha, 0);
}
