/*
 * Runs whole files through the device file reader and writer and the loss export import. Device
 * files are read into an edited device, saved, read and saved again, so that both the values and
 * the written bytes are checked. An import replaces the families that the export carries for the
 * chosen kind and leaves the others. Reads that find nothing for their kind and imports that throw
 * must leave the device equal to a copy taken before.
 */
#include "datafiles/devicexml.h"

#include <gtest/gtest.h>

#include "datafiles/curvexml.h"
#include "support.h"

using namespace testdata;

namespace {

// The result of Parse is dereferenced unchecked, so pass only well-formed ids.
Guid G(const char* text) { return *Guid::Parse(text); }

// A device with project values that a device file must not touch.
TDevice EditedDevice(const char* id) {
  // The values differ from the defaults a project read fills in (5 or 0 for the gate resistors,
  // multiplier 1, limit 150), so a reset to defaults would be noticed as well as a value from the
  // file.
  TDevice d;
  d.ID = G(id);
  d.DeviceType = DeviceIGBT;
  d.Identifier = "X9";
  d.LossFractions.emplace_back().Description = "bleibt";
  d.GateOnResistor = 7;
  d.GateOffResistor = 8;
  d.GateRecResistor = 9;
  d.dIfdt = 1e8;
  d.lossmultiplicator = 4;
  d.MaxJunctionTemperature = 175;
  d.X = 11;
  d.Y = 12;
  return d;
}

void ExpectProjectValuesKept(const TDevice& d) {
  // These numbers repeat those of EditedDevice and must change together with them. The ASSERT
  // below leaves this helper, not the calling test.
  EXPECT_EQ(d.Identifier, "X9");
  ASSERT_EQ(d.LossFractions.size(), 1u);
  EXPECT_EQ(d.LossFractions[0].Description, "bleibt");
  EXPECT_EQ(d.GateOnResistor, 7);
  EXPECT_EQ(d.GateOffResistor, 8);
  EXPECT_EQ(d.GateRecResistor, 9);
  EXPECT_EQ(d.dIfdt, 1e8);
  EXPECT_EQ(d.lossmultiplicator, 4);
  EXPECT_EQ(d.MaxJunctionTemperature, 175);
  EXPECT_EQ(d.X, 11);
  EXPECT_EQ(d.Y, 12);
}

// Builds a set with points but without a fit; i and u are pairs by index.
TConductionLosses Conduction(int32_t t, std::vector<double> i, std::vector<double> u) {
  TConductionLosses r;
  r.Temperature = t;
  r.Currents = std::move(i);
  r.VoltageDrops = std::move(u);
  return r;
}

}  // namespace

TEST(DeviceFile, GoldenIgbtFile) {
  HostScope scope;
  const std::string dir = ScratchDir("igbt");
  TDevice d = EditedDevice("0B5E7A2C-9D41-4F3B-A6E8-1C2D3E4F5A6B");
  ASSERT_TRUE(ReadDeviceFile(Path("igbt.zpg"), d, DeviceFileKind::IGBT));
  ExpectProjectValuesKept(d);
  EXPECT_EQ(d.Name, "HB-1200-300");
  EXPECT_EQ(d.Rth3, 0.01);
  // Three terms, with r and tau matched by index.
  EXPECT_EQ(d.Zth_r, (std::vector<double>{0.01, 0.03, 0.05}));
  EXPECT_EQ(d.Zth_tau, (std::vector<double>{0.001, 0.01, 0.1}));
  // The literal is split before the C because a hex escape takes all hex digits that follow, and C
  // is one. The bytes are the UTF-8 forms of an ellipsis and a degree sign.
  EXPECT_EQ(d.CommentOnLossesData,
            "Werte aus Datenblatt, Tvj = 25 \xE2\x80\xA6 150 \xC2\xB0" "C");
  ASSERT_EQ(d.ConductionLosses.size(), 2u);
  EXPECT_EQ(d.ConductionLosses[1].Temperature, 150);
  EXPECT_EQ(d.ConductionLosses[1].VoltageDrops, (std::vector<double>{0.6, 1.4, 2.2}));
  ASSERT_EQ(d.SwitchingOnLosses.size(), 1u);
  EXPECT_EQ(d.SwitchingOnLosses[0].GateOnResistor, 3.3);
  EXPECT_EQ(d.SwitchingOnLosses[0].Eon[0], (std::vector<double>{0, 0.01, 0.025}));
  ASSERT_EQ(d.SwitchingOffLosses.size(), 1u);
  EXPECT_TRUE(d.SwitchingOffLosses[0].Voltages.empty());  // "Voltages" holding "0"
  EXPECT_EQ(d.SwitchingOffLosses[0].GateOffVoltage, -8);

  // Written back: the same bytes (fits aside), and stable from then on.
  const std::string out = dir + "/out.zpg";
  SaveDeviceFile(out, d, DeviceFileKind::IGBT, ',');
  const std::string first = Read(out);
  // The separator given to SaveDeviceFile has to be the one used in the golden file, or the bytes
  // would differ.
  EXPECT_EQ(WithoutFits(first), WithoutFits(Read(Path("igbt.zpg"))));
  // Starts from the same project values and id, so a difference between the two saves can only
  // come from what went through the file.
  TDevice again = EditedDevice("0B5E7A2C-9D41-4F3B-A6E8-1C2D3E4F5A6B");
  ASSERT_TRUE(ReadDeviceFile(out, again, DeviceFileKind::IGBT));
  SaveDeviceFile(out, again, DeviceFileKind::IGBT, ',');
  // This time the fits are compared too: the points read back must give the same fit texts as the
  // first save.
  EXPECT_EQ(Read(out), first);
}

TEST(DeviceFile, GoldenDiodeFileWithDecimalPoint) {
  HostScope scope;
  const std::string dir = ScratchDir("diode");
  TDevice d;
  // Reading keeps the device's own id, so the caller sets the one wanted for the byte comparison.
  d.ID = G("E1D2C3B4-A596-4877-8869-5A4B3C2D1E0F");
  ASSERT_TRUE(ReadDeviceFile(Path("diode.zpw"), d, DeviceFileKind::Diode));
  EXPECT_EQ(d.DeviceType, DeviceDiode);
  EXPECT_EQ(d.Chiparea, 0.5);
  EXPECT_EQ(d.ConductionLossTrendlineMethod, 0);
  ASSERT_EQ(d.SwitchingRecLosses.size(), 1u);
  EXPECT_EQ(d.SwitchingRecLosses[0].Voltages, (std::vector<uint16_t>{400, 600}));
  // Row 1 belongs to the second voltage, 600.
  EXPECT_EQ(d.SwitchingRecLosses[0].Erec[1], (std::vector<double>{0.003, 0.007, 0.01}));
  ASSERT_EQ(d.SwitchingReverseRecoveryCharges.size(), 1u);
  // The charge set itself is kept although it has no points.
  EXPECT_TRUE(d.SwitchingReverseRecoveryCharges[0].Currents.empty());

  const std::string out = dir + "/out.zpw";
  SaveDeviceFile(out, d, DeviceFileKind::Diode, '.');
  const std::string first = Read(out);
  EXPECT_EQ(WithoutFits(first), WithoutFits(Read(Path("diode.zpw"))));
  TDevice again;
  // Copied because the read does not take over the id from the file.
  again.ID = d.ID;
  ASSERT_TRUE(ReadDeviceFile(out, again, DeviceFileKind::Diode));
  SaveDeviceFile(out, again, DeviceFileKind::Diode, '.');
  EXPECT_EQ(Read(out), first);
}

TEST(DeviceFile, KeepsTheEditedDevicesIdAndIgnoresTheOtherKind) {
  HostScope scope;
  TDevice d = EditedDevice("00000000-0000-4000-8000-000000000001");
  d.Name = "vorher";
  const TDevice before = d;
  // A diode file read by the IGBT editor changes nothing.
  EXPECT_FALSE(ReadDeviceFile(Path("diode.zpw"), d, DeviceFileKind::IGBT));
  EXPECT_EQ(d, before);
  ASSERT_TRUE(ReadDeviceFile(Path("igbt.zpg"), d, DeviceFileKind::IGBT));
  EXPECT_EQ(d.ID, before.ID);
  EXPECT_EQ(d.Name, "HB-1200-300");
}

TEST(DeviceFile, EmptyKindElementIsSkippedWithReport) {
  HostScope scope;
  const std::string dir = ScratchDir("empty-kind");
  // The kind matches here, but there is no device inside.
  Write(dir + "/e.zpg", "<ZephalonSemiconductorConfiguration><IGBT/></ZephalonSemiconductorConfiguration>");
  TDevice d = EditedDevice("00000000-0000-4000-8000-000000000001");
  const TDevice before = d;
  EXPECT_FALSE(ReadDeviceFile(dir + "/e.zpg", d, DeviceFileKind::IGBT));
  EXPECT_EQ(d, before);
  // Returning false is not enough in this case; the user is told once.
  EXPECT_EQ(Engine().Reports.size(), 1u);
}

TEST(LossExport, ImportsTheFamiliesOfItsKind) {
  HostScope scope;
  // A switch with curves of its own in every family.
  TDevice igbt;
  // The set at 100 must vanish in the import, since the export carries conduction curves.
  igbt.DeviceType = DeviceIGBT;
  igbt.ConductionLosses.push_back(Conduction(100, {1, 2}, {1, 2}));
  TSwitchingOnRgLosses rg;
  rg.Temperature = 100;
  rg.Resistors = {1, 2};
  rg.Eon = {3, 4};
  igbt.SwitchingOnRgLosses.push_back(rg);
  TSwitchingRecLosses rec;
  rec.Temperature = 100;
  rec.Voltages = {300};
  rec.Currents = {{1, 2}};
  rec.Erec = {{3, 4}};
  // One entry for the single voltage, as the import gives two for its two voltages below.
  rec.Coefficients.resize(1);
  igbt.SwitchingRecLosses.push_back(rec);
  const TDevice before = igbt;
  ImportLossExport(Path("lossexport.qvx"), igbt, DeviceFileKind::IGBT);
  // Replaced, not merged: the device's own set at 100 is gone and both sets come from the export.
  ASSERT_EQ(igbt.ConductionLosses.size(), 2u);
  EXPECT_EQ(igbt.ConductionLosses[0].Temperature, 25);  // sorted
  EXPECT_EQ(igbt.ConductionLosses[1].VoltageDrops, (std::vector<double>{0.9, 1.5, 2.1}));
  ASSERT_EQ(igbt.SwitchingOnLosses.size(), 1u);
  const auto& on = igbt.SwitchingOnLosses[0];
  EXPECT_EQ(on.Voltages, (std::vector<uint16_t>{350, 700}));  // sets sorted with their rows
  EXPECT_EQ(on.Eon[0], (std::vector<double>{0, 0.006, 0.015}));
  // One fit for each voltage.
  EXPECT_EQ(on.Coefficients.size(), 2u);
  EXPECT_EQ(igbt.SwitchingOffLosses[0].Eoff[0], (std::vector<double>{0.001, 0.016, 0.034}));
  // Families the export does not carry keep their points (their fits are redone).
  EXPECT_EQ(igbt.SwitchingOnRgLosses[0].Resistors, before.SwitchingOnRgLosses[0].Resistors);
  EXPECT_EQ(igbt.SwitchingOnRgLosses[0].Eon, before.SwitchingOnRgLosses[0].Eon);
  // Compared as a whole family, unlike the gate resistor family above, where only the points must
  // stay.
  EXPECT_EQ(igbt.SwitchingRecLosses, before.SwitchingRecLosses);

  TDevice diode;
  diode.DeviceType = DeviceDiode;
  // The export does carry turn-on curves, as the IGBT import showed, but a diode must not take
  // them.
  diode.SwitchingOnLosses = igbt.SwitchingOnLosses;
  TSwitchingReverseRecoveryCharges qrr;
  qrr.Temperature = 25;
  qrr.Voltage = 300;
  diode.SwitchingReverseRecoveryCharges.push_back(qrr);
  const TDevice diodeBefore = diode;
  ImportLossExport(Path("lossexport.qvx"), diode, DeviceFileKind::Diode);
  EXPECT_EQ(diode.ConductionLosses.size(), 2u);
  ASSERT_EQ(diode.SwitchingRecLosses.size(), 1u);
  EXPECT_EQ(diode.SwitchingRecLosses[0].Erec[0], (std::vector<double>{0.002, 0.01, 0.014}));
  EXPECT_EQ(diode.SwitchingOnLosses, diodeBefore.SwitchingOnLosses);  // a switch family
  // Keeps the comparison above from passing merely because both sides are empty.
  EXPECT_FALSE(diode.SwitchingOnLosses.empty());
  EXPECT_EQ(diode.SwitchingReverseRecoveryCharges, diodeBefore.SwitchingReverseRecoveryCharges);
}

TEST(LossExport, ImportedCurvesWriteBackStably) {
  HostScope scope;
  const std::string dir = ScratchDir("lossexport");
  TDevice d;
  d.DeviceType = DeviceIGBT;
  d.NumberOfParallelChipsPerModule = 1;
  ImportLossExport(Path("lossexport.qvx"), d, DeviceFileKind::IGBT);
  SaveDeviceFile(dir + "/a.zpg", d, DeviceFileKind::IGBT, ',');
  TDevice again;
  // The id is not taken from the file, so it is set by hand before the second save.
  again.ID = d.ID;
  ASSERT_TRUE(ReadDeviceFile(dir + "/a.zpg", again, DeviceFileKind::IGBT));
  SaveDeviceFile(dir + "/b.zpg", again, DeviceFileKind::IGBT, ',');
  // Compares a save straight from the import with one after a reread, fits included.
  EXPECT_EQ(Read(dir + "/b.zpg"), Read(dir + "/a.zpg"));
}

TEST(LossExport, AFailedImportLeavesTheDevice) {
  HostScope scope;
  const std::string dir = ScratchDir("lossexport-bad");
  TDevice d;
  d.DeviceType = DeviceIGBT;
  d.ConductionLosses.push_back(Conduction(100, {1, 2}, {1, 2}));
  const TDevice before = d;
  // Each body breaks one rule: a set name that is no temperature, a number with a unit, two
  // currents against one voltage drop, two voltages with a single row, and 70000, which does not
  // fit the uint16_t voltages (at most 65535). In the first, a set at 25 comes before the bad
  // name, so a partly applied import would show.
  struct Case {
    const char* what;
    const char* body;
  } cases[] = {
      {"set name", "<ConductionLosses><25><Currents><C>1</C></Currents></25><abc/></ConductionLosses>"},
      {"number", "<ConductionLosses><25><GateVoltage>15 V</GateVoltage></25></ConductionLosses>"},
      {"lengths", "<ConductionLosses><25><Currents><C>1</C><C>2</C></Currents><Voltages><V>1</V></Voltages>"
                  "</25></ConductionLosses>"},
      {"rows", "<SwitchOnLosses><25><Voltages><Voltage>300</Voltage><Voltage>600</Voltage><Currents/>"
               "<OnEnergies/></Voltages></25></SwitchOnLosses>"},
      {"voltage range", "<SwitchOnLosses><25><Voltages><Voltage>70000</Voltage></Voltages></25></SwitchOnLosses>"},
  };
  for (const auto& c : cases) {
    Write(dir + "/x.qvx", std::string("<X>") + c.body + "</X>");
    // The type of exception is left open, since the causes differ; what counts is that the device
    // is unchanged afterwards.
    EXPECT_ANY_THROW(ImportLossExport(dir + "/x.qvx", d, DeviceFileKind::IGBT)) << c.what;
    // The same device serves all cases, so it must also be intact for the next one.
    EXPECT_EQ(d, before) << c.what;
  }
}
