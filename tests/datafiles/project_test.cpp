/*
 * Opens project files and checks that they fill the state shared through Engine() and
 * ProjectGUI(), and that saving this state writes it back without drift. A test first creates a
 * HostScope, which resets the state and installs a host that records labels, progress, messages
 * and the project path. It then opens a golden file or one it has written into a scratch folder,
 * and compares what arrived. SaveBytes saves the current state under one fixed name and returns
 * the bytes, so that a test can reopen that file and compare a second save with the first. The
 * order of calls matters, since an open changes what the next save writes.
 */
#include "datafiles/projectfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support.h"

using namespace testdata;

namespace {

// The result of Parse is dereferenced without a check, so pass only well-formed GUID text.
Guid G(const char* text) { return *Guid::Parse(text); }

// Searches by GUID, so the tests don't depend on the order in which devices are read. The
// reference points into Engine().Devices, so don't use it after another open or a reset has
// changed that list.
const TDevice& DeviceById(const char* id) {
  for (const auto& d : Engine().Devices)
    if (d.ID == G(id)) return d;
  // There is no device to return a reference to, so the search throws; GoogleTest reports the
  // exception as a failure of the running test, with the GUID as its text.
  throw std::runtime_error(id);
}

// Writes the engine's project and returns the bytes.
std::string SaveBytes(const std::string& dir, char sep) {
  // The name is the same on every call, so a save overwrites the one before. Tests rely on this
  // when they reopen out.zpj to read the latest save.
  const std::string path = dir + "/out.zpj";
  SaveProjectFile(path, sep);
  return Read(path);
}

}  // namespace

// Compares a stored project with literal values, from the devices through presets and settings to
// the progress window, so a field that is lost or mixed up in reading shows here by name.
TEST(ProjectFile, GoldenProjectReadsTheValuesWritten) {
  // Must come before the open: its constructor clears the engine and installs the recording host,
  // and its destructor undoes both when the test ends, even after a failed ASSERT.
  HostScope scope;
  OpenProjectFile(Path("project.zpj"));
  const auto& devices = Engine().Devices;
  ASSERT_EQ(devices.size(), 3u);

  const TDevice& t1 = DeviceById("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
  EXPECT_EQ(t1.DeviceType, DeviceIGBT);
  // Text is held as UTF-8: the bytes C3 B6 are one ö, and the ampersand arrives as a plain
  // character.
  EXPECT_EQ(t1.Manufacturer, "Muster & S\xC3\xB6hne");
  EXPECT_EQ(t1.Identifier, "T1");
  EXPECT_EQ(t1.Current, 600);
  EXPECT_EQ(t1.NumberOfParallelChipsPerModule, 2);
  // Doubles are compared with EXPECT_EQ, not EXPECT_NEAR: reading must give the very double that
  // the compiler makes of the literal.
  EXPECT_EQ(t1.Rth1, 0.05);
  EXPECT_EQ(t1.CommentOnLossesData, "Datenblatt Rev. 2\r\nSeite 3");
  EXPECT_EQ(t1.Zth_r, (std::vector<double>{0.01, 0.04}));
  EXPECT_EQ(t1.Zth_tau, (std::vector<double>{0.001, 0.05}));
  EXPECT_EQ(t1.ConductionLossTrendlineMethod, 1);
  // ASSERT leaves the test here if the count is wrong; with EXPECT the indexing below would run
  // past the end of a short list.
  ASSERT_EQ(t1.ConductionLosses.size(), 2u);
  EXPECT_EQ(t1.ConductionLosses[0].Temperature, 25);
  EXPECT_EQ(t1.ConductionLosses[1].Temperature, 125);
  EXPECT_EQ(t1.ConductionLosses[1].VoltageDrops, (std::vector<double>{0.6, 1.15, 1.8, 2.6}));
  ASSERT_EQ(t1.SwitchingOnLosses.size(), 1u);
  const auto& on = t1.SwitchingOnLosses[0];
  EXPECT_EQ(on.GateOffVoltage, -15);
  EXPECT_EQ(on.Voltages, (std::vector<uint16_t>{600, 800}));
  ASSERT_EQ(on.Eon.size(), 2u);
  EXPECT_EQ(on.Eon[1], (std::vector<double>{0.0015, 0.028, 0.07}));
  EXPECT_EQ(on.Coefficients.size(), 2u);  // one fit per voltage after the refit
  EXPECT_EQ(t1.SwitchingOffRgLosses[0].Eoff, (std::vector<double>{0.06, 0.065, 0.075}));
  EXPECT_TRUE(t1.SwitchingRecLosses.empty());
  ASSERT_EQ(t1.LossFractions.size(), 2u);
  const TLossFraction& f0 = t1.LossFractions[0];
  const TLossFraction& f1 = t1.LossFractions[1];
  EXPECT_EQ(f0.ID, G("C0FFEE00-1111-4222-8333-444455556666"));
  EXPECT_EQ(f1.ID, G("0D15EA5E-7777-4888-9999-AAAABBBBCCCC"));
  EXPECT_EQ(f0.TypeOfGating, 1);
  EXPECT_EQ(f0.DeviceCurrentOwnDCEquation, "0.6+0.4*sin(2*pi*150*t)");
  EXPECT_FALSE(f0.UseRth3);
  EXPECT_TRUE(f0.ScaleRth3);
  EXPECT_FALSE(f0.ScaleZth);
  // An exact comparison again: a border stored with too few digits would come back as a neighbour
  // of pi and fail.
  EXPECT_EQ(f0.IntegrationBorderR, std::numbers::pi);
  EXPECT_TRUE(f1.Inverted);
  EXPECT_TRUE(f1.DeviceCurrentUseOwnDCEquation);
  EXPECT_EQ(f1.DutyCycleScale, 0.5);
  EXPECT_EQ(f1.SwitchingFrequency, "fsw_dc1");
  EXPECT_TRUE(f1.UseZth);
  EXPECT_EQ(f1.IntegrationBorderR, 2 * std::numbers::pi);
  EXPECT_EQ(t1.GateOnResistor, 2.2);
  EXPECT_EQ(t1.lossmultiplicator, 1);
  EXPECT_EQ(t1.MaxJunctionTemperature, 150);
  EXPECT_EQ(t1.Y, 120);

  const TDevice& d1 = DeviceById("7A1C9E52-0B3D-4C8E-9F21-6D5E4B3A2C10");
  EXPECT_EQ(d1.DeviceType, DeviceDiode);
  EXPECT_TRUE(d1.CommentOnLossesData.empty());
  ASSERT_EQ(d1.SwitchingReverseRecoveryCharges.size(), 1u);
  const auto& qrr = d1.SwitchingReverseRecoveryCharges[0];
  EXPECT_EQ(qrr.Currents, (std::vector<uint16_t>{300, 600}));
  EXPECT_EQ(qrr.dIfdt[0], (std::vector<double>{1e9, 3e9, 5e9}));
  EXPECT_EQ(qrr.Qrr[1], (std::vector<double>{4.5e-5, 6e-5, 7e-5}));
  EXPECT_EQ(d1.SwitchingRecRgLosses[0].Erec, (std::vector<double>{0.035, 0.03, 0.022}));
  EXPECT_EQ(d1.LossFractions[0].DeviceCurrentScale, -1);
  EXPECT_EQ(d1.LossFractions[0].IntegrationBorderL, std::numbers::pi);
  EXPECT_EQ(d1.dIfdt, 6e8);

  const TDevice& r1 = DeviceById("1B2C3D4E-5F60-4718-8A9B-0C1D2E3F4A5B");
  EXPECT_EQ(r1.DeviceType, DeviceResistor);
  EXPECT_EQ(r1.Manufacturer, "");
  EXPECT_EQ(r1.ResistorLosses.Rho, 0.01678);
  EXPECT_EQ(r1.ResistorLosses.Temperature, 20);
  EXPECT_TRUE(r1.ResistorLosses.UseACLossEstimation);
  EXPECT_EQ(r1.lossmultiplicator, 3);
  EXPECT_EQ(r1.MaxJunctionTemperature, 120);

  const auto& presets = Engine().CircuitData;
  ASSERT_EQ(presets.size(), 2u);
  const TCircuitData& p0 = presets[0];
  const TCircuitData& p1 = presets[1];
  EXPECT_EQ(p0.ID, G("A1B2C3D4-E5F6-4789-9ABC-DEF012345678"));
  ASSERT_EQ(p0.DCDCs.size(), 1u);
  EXPECT_EQ(p0.DCDCs[0].ID, G("11111111-2222-4333-8444-555555555555"));
  EXPECT_EQ(p0.DCDCs[0].Ldc, "Uout1/(4*fsw_dc1*0.4*Pdc1/Uin_min)");
  EXPECT_EQ(p0.DCAC.Pacmax, 10000);
  EXPECT_EQ(p0.DCAC.Iinmax, 25);
  EXPECT_EQ(p0.General.NrOfVoltageLevels, 2);
  EXPECT_TRUE(p0.General.AutoCalcACInductor);
  // Levels are kept as text because an entry can be a formula name such as Uout1 as well as a
  // number.
  EXPECT_EQ(p0.General.LevelVoltages, (std::vector<std::string>{"0", "Uout1"}));
  EXPECT_EQ(p0.General.VariablesNames[2], "Drosselfaktor");
  EXPECT_EQ(p0.General.Variables[2], 1.25);
  EXPECT_EQ(p0.General.Variables[7], -2.5);
  ASSERT_EQ(p0.DeviceSetups.size(), 3u);
  // A setup refers to its device by GUID, not by position; the first one must lead to the T1 read
  // above.
  EXPECT_EQ(p0.DeviceSetups[0].DeviceID, t1.ID);
  EXPECT_EQ(p0.DeviceSetups[0].UsedChipsInParallel, 2.5);
  EXPECT_EQ(p0.DeviceSetups[2].JunctionTemperature, 80);
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // b and e of "ber" would become part of \xBC.
  EXPECT_EQ(p1.Description, "Zweistufig \xC3\xBC" "ber Boost & <3L>");
  ASSERT_EQ(p1.DCDCs.size(), 2u);
  EXPECT_EQ(p1.DCDCs[1].DCDCType, "buck");
  // Ldc is text, so the decimal comma and the trailing zero must survive; turning it into a number
  // and back would lose them.
  EXPECT_EQ(p1.DCDCs[0].Ldc, "0,000160");
  EXPECT_EQ(p1.DCAC.Lac, "0.0008");  // a formula that is a plain number stays
  EXPECT_EQ(p1.DCAC.cosphi, 0.9);
  EXPECT_TRUE(p1.DCAC.cosphi_cap);
  EXPECT_EQ(p1.General.LevelVoltages.size(), 2u);  // three levels: two entries
  EXPECT_EQ(p1.DeviceSetups[1].UsedChipsInSerial, 2);
  // Neither preset holds an inductance in the old data format, so no message may appear.
  // OlderProjectTakesDefaultsForMissingElements covers the opposite case.
  EXPECT_TRUE(scope.host.messages.empty());

  // Preset list, settings and path as the main window gets them.
  EXPECT_EQ(scope.host.PresetBoxCount(), 2);
  EXPECT_EQ(scope.host.PresetBoxItem(1), p1.Description);
  // Opening fills the list but leaves no preset selected.
  EXPECT_EQ(scope.host.PresetBoxItemIndex(), -1);
  EXPECT_EQ(scope.host.projectFile, Path("project.zpj"));
  const TProjectGUI& gui = ProjectGUI();
  EXPECT_EQ(gui.IntegrationSteps, 200);
  EXPECT_EQ(gui.GridFrequency, 60);
  EXPECT_EQ(gui.HeatsinkTemperature, 80);
  // Row 0 of a column is its heading and the values follow as text, so "1,00" in the next check
  // keeps its comma.
  EXPECT_EQ(gui.UinColumn, (std::vector<std::string>{"Uin [V]", "350", "400", "450"}));
  EXPECT_EQ(gui.CosphiColumn, (std::vector<std::string>{"cos\xCF\x86", "1,00", "0,90"}));
  EXPECT_EQ(gui.PacStepCount, 25);
  EXPECT_EQ(Engine().CalcSettings.IntegrationSteps, 200);
  // The file gives only the frequency; the period is derived from it, here 1/60 for 60 Hz.
  EXPECT_EQ(Engine().CalcSettings.GridPeriod, 1.0 / 60);
  EXPECT_EQ(Engine().CalcSettings.HeatsinkTemperature, 80);
  // Adds one failure per report instead of checking for an empty list, so the output shows the
  // text of each unexpected report.
  for (const auto& r : Engine().Reports)
    ADD_FAILURE() << r.CircuitDataDescription << ": " << r.Device << ": " << r.Messagetext;

  // Progress: one step per root child, labels for every device and preset.
  EXPECT_EQ(scope.host.positions, (std::vector<int>{0, 33, 67, 100}));
  EXPECT_FALSE(scope.host.processingProgressOpen);
  // RecordingHost collects the label of the start call and the later ones in one list, so this
  // checks their order as well as their text.
  const std::vector<std::string> labels = {
      "Projekt wird ge\xC3\xB6" "ffnet...XML wird dekodiert",
      "Projekt wird ge\xC3\xB6" "ffnet...Bauteil 1 von 3",
      "Projekt wird ge\xC3\xB6" "ffnet...Bauteil 2 von 3",
      "Projekt wird ge\xC3\xB6" "ffnet...Bauteil 3 von 3",
      "Projekt wird ge\xC3\xB6" "ffnet...Schaltungspreset 1 von 2",
      "Projekt wird ge\xC3\xB6" "ffnet...Schaltungspreset 2 von 2",
      "Projekt wird ge\xC3\xB6" "ffnet...Variablen"};
  EXPECT_EQ(scope.host.labels, labels);
}

// Two comparisons: the saved bytes against the golden file, then a second save against the first.
TEST(ProjectFile, GoldenProjectWritesBackTheSameBytes) {
  HostScope scope;
  const std::string dir = ScratchDir("golden-project");
  OpenProjectFile(Path("project.zpj"));
  // The golden file has decimal commas, so only a save with ',' can match it byte for byte.
  const std::string first = SaveBytes(dir, ',');
  // The fits are masked here because the golden file's coefficients need not equal those the refit
  // computes.
  EXPECT_EQ(WithoutFits(first), WithoutFits(Read(Path("project.zpj"))));
  OpenProjectFile(dir + "/out.zpj");
  // No masking this time: both saves hold computed coefficients, and refitting the same points
  // must give the same digits.
  EXPECT_EQ(SaveBytes(dir, ','), first);
}

TEST(ProjectFile, BenchmarkGridWithEmptyCellsRoundTrips) {
  // More rows than filled cells, an empty cell between filled ones and a blank.
  HostScope scope;
  const std::string dir = ScratchDir("grid-round-trip");
  // In turn: filled cells followed by empty rows, a gap before a value with a blank at the end,
  // empty cells only, and a heading alone.
  const std::vector<std::vector<std::string>> columns = {
      {"Uin [V]", "300", "", "", ""},
      {"Uin [V]", "", "450", "", " "},
      {"", "", ""},
      {"Uin [V]"},
  };
  for (const auto& column : columns) {
    // Set directly, without an open, so the first save starts from exactly these cells. Both
    // columns get the same cells, so both are tested with every shape.
    ProjectGUI().UinColumn = column;
    ProjectGUI().CosphiColumn = column;
    const std::string first = SaveBytes(dir, ',');
    OpenProjectFile(dir + "/out.zpj");
    // Only the size is compared directly. An empty line can come back as a cell with one space, as
    // shortGrid in SettingsDefaultsAndReports shows, so the contents are judged by the bytes they
    // are saved as.
    EXPECT_EQ(ProjectGUI().UinColumn.size(), column.size());
    const std::string second = SaveBytes(dir, ',');
    EXPECT_EQ(second, first) << column.size();
    // A second round catches a change that the first reading makes in memory and that only a later
    // save would show.
    OpenProjectFile(dir + "/out.zpj");
    EXPECT_EQ(SaveBytes(dir, ','), first) << column.size();
  }
}

TEST(ProjectFile, MovesBetweenDecimalSeparators) {
  HostScope scope;
  const std::string dir = ScratchDir("separators");
  OpenProjectFile(Path("project.zpj"));
  const std::string comma = SaveBytes(dir, ',');
  // Overwrites the comma version on disk, so the open below reads the file with points; the comma
  // version lives on only in the string.
  const std::string point = SaveBytes(dir, '.');
  EXPECT_NE(point.find("<GridFrequency>6.00000000000000000E+1</GridFrequency>"), std::string::npos);
  // Read with points, written with commas: the same file as before.
  OpenProjectFile(dir + "/out.zpj");
  EXPECT_EQ(SaveBytes(dir, ','), comma);
}

TEST(ProjectFile, EmptyNameRunsSaveAs) {
  HostScope scope;
  // Without a path there is nowhere to write, so the save is handed to the host's ProjectSaveAs,
  // which the recording host merely counts.
  SaveProjectFile("", ',');
  EXPECT_EQ(scope.host.saveAsCalls, 1);
}

TEST(ProjectFile, OlderProjectTakesDefaultsForMissingElements) {
  HostScope scope;
  const std::string dir = ScratchDir("old-project");
  // Neither value is a default (those are 95 and 100), so the checks near the end can tell
  // settings left alone from settings reset to defaults.
  ProjectGUI().HeatsinkTemperature = 70;
  Engine().CalcSettings.IntegrationSteps = 400;
  OpenProjectFile(Path("old_project.zpj"));
  ASSERT_EQ(Engine().Devices.size(), 2u);

  const TDevice& s1 = DeviceById("4D3C2B1A-0F9E-48D7-A6B5-C4D3E2F1A0B9");
  EXPECT_EQ(s1.DeviceType, DeviceIGBT);
  EXPECT_EQ(s1.Manufacturer, "Gr\xC3\xBCner & Co");  // Windows-1252 in the file
  // A missing element gives 1, while the zero stored for the diode below stays 0: absent and zero
  // must not be treated alike.
  EXPECT_EQ(s1.NumberOfParallelChipsPerModule, 1);
  EXPECT_TRUE(s1.Zth_r.empty());
  // Sorted on reading; items under other names read by position.
  ASSERT_EQ(s1.ConductionLosses.size(), 2u);
  EXPECT_EQ(s1.ConductionLosses[0].Temperature, 25);
  EXPECT_EQ(s1.ConductionLosses[1].Temperature, 150);
  EXPECT_EQ(s1.ConductionLosses[1].Currents, (std::vector<double>{0, 50, 100}));
  ASSERT_EQ(s1.SwitchingOnLosses.size(), 1u);
  EXPECT_EQ(s1.SwitchingOnLosses[0].Voltages, (std::vector<uint16_t>{300, 400}));
  EXPECT_EQ(s1.SwitchingOnLosses[0].Eon[0], (std::vector<double>{0, 0.002}));
  EXPECT_EQ(s1.SwitchingOnLosses[0].Eon[1], (std::vector<double>{0, 0.003}));
  // Project values of a new device.
  EXPECT_EQ(s1.GateOnResistor, 5.0);
  EXPECT_EQ(s1.GateOffResistor, 5.0);
  EXPECT_EQ(s1.GateRecResistor, 0.0);
  EXPECT_EQ(s1.lossmultiplicator, 1);
  EXPECT_EQ(s1.MaxJunctionTemperature, 150);
  // The loss fraction: stored defaults, flags as stored ("-1" true, "1" false),
  // and a new fraction's values for what the file lacks.
  ASSERT_EQ(s1.LossFractions.size(), 1u);
  const TLossFraction& f = s1.LossFractions[0];
  EXPECT_TRUE(f.UseRth1 && f.UseRth2 && f.UseRth3);
  EXPECT_FALSE(f.UseZth);
  EXPECT_TRUE(f.ScaleRth1 && f.ScaleRth2 && f.ScaleRth3 && f.ScaleZth);
  EXPECT_EQ(f.DeviceCurrentOwnDCEquation, "1");
  EXPECT_FALSE(f.DeviceCurrentUseOwnDCEquation);
  EXPECT_TRUE(f.AboveOneToZero);
  EXPECT_TRUE(f.CalcConductionLosses);
  EXPECT_FALSE(f.CalcSwitchingOnLosses);
  EXPECT_TRUE(f.CalcSwitchingOffLosses);
  EXPECT_EQ(f.DeviceCurrentScale, 1);
  EXPECT_EQ(f.DutyCycleScale, 1);
  EXPECT_EQ(f.ScaleConductionLosses, 1);
  EXPECT_EQ(f.ScaleSwitchingOffLosses, 1);
  EXPECT_EQ(f.IntegrationBorderL, 0);
  EXPECT_EQ(f.IntegrationBorderR, std::numbers::pi);

  const TDevice& d1 = DeviceById("8E7D6C5B-4A39-4281-9F0E-1D2C3B4A5968");
  EXPECT_EQ(d1.NumberOfParallelChipsPerModule, 0);  // a stored "0" is kept
  EXPECT_EQ(d1.Zth_r, (std::vector<double>{0.2, 0}));
  EXPECT_EQ(d1.Zth_tau, (std::vector<double>{0.01, 0}));
  EXPECT_EQ(d1.GateRecResistor, 5.0);
  EXPECT_EQ(d1.dIfdt, 6e8);
  EXPECT_EQ(d1.MaxJunctionTemperature, 150);
  EXPECT_EQ(d1.X, 50);
  EXPECT_EQ(d1.Y, 60);

  ASSERT_EQ(Engine().CircuitData.size(), 1u);
  const TCircuitData& p = Engine().CircuitData[0];
  EXPECT_EQ(p.DCAC.Lac, "Uin_max/(8*fsw_ac*(rac/100)*sqrt(2)*Iac_rms)");
  // Exactly one message: only the AC inductance is replaced by a formula, while the plain number
  // in Ldc below stays as text.
  ASSERT_EQ(scope.host.messages.size(), 1u);
  EXPECT_EQ(scope.host.messages[0],
            "Altes Datenformat f\xC3\xBCr AC-Induktivit\xC3\xA4t erkannt und durch Formel ersetzt. "
            "Bitte diese sofort \xC3\xBC" "berpr\xC3\xBC" "fen und ggfs. korrigieren.");
  EXPECT_EQ(p.DCDCs[0].Ldc, "0,0005");
  EXPECT_EQ(p.DCAC.Umppmax, 0);
  // Two levels: two entries; the derivation reads the empty boundary as "Uin".
  EXPECT_EQ(p.General.LevelVoltages, (std::vector<std::string>{"", "Uin"}));
  ASSERT_EQ(p.DeviceSetups.size(), 2u);
  EXPECT_EQ(p.DeviceSetups[0].UsedChipsInSerial, 1);
  EXPECT_EQ(p.DeviceSetups[0].UsedChipsInParallel, 1.0);
  EXPECT_EQ(p.DeviceSetups[0].JunctionTemperature, 140);
  EXPECT_EQ(p.DeviceSetups[1].UsedChipsInSerial, 2);
  EXPECT_EQ(p.DeviceSetups[1].UsedChipsInParallel, 1.5);
  EXPECT_EQ(p.DeviceSetups[1].JunctionTemperature, 125);

  // No "GUI": the settings stay as they were.
  EXPECT_EQ(ProjectGUI().HeatsinkTemperature, 70);
  EXPECT_EQ(Engine().CalcSettings.IntegrationSteps, 400);
  // Three root children this time, so the middle one stands at 50.
  EXPECT_EQ(scope.host.positions, (std::vector<int>{0, 50, 100}));

  // Written in today's form, then stable.
  const std::string first = SaveBytes(dir, ',');
  EXPECT_NE(first.find("<MaxJunctionTemperature>150</MaxJunctionTemperature>"), std::string::npos);
  // Reads the file just written, not the old one, so this checks that the converted form no longer
  // changes.
  OpenProjectFile(dir + "/out.zpj");
  EXPECT_EQ(SaveBytes(dir, ','), first);
}

TEST(ProjectFile, SettingsDefaultsAndReports) {
  HostScope scope;
  const std::string dir = ScratchDir("settings");
  // One form as XML, the settings expected after reading it and the number of reports it must
  // cause.
  struct Case {
    const char* what;
    const char* gui;
    TProjectGUI expected;
    size_t reports;
  };
  // The columns keep what TProjectGUI itself starts with; they are the headings and values
  // expected when a form has no grid.
  TProjectGUI defaults;
  defaults.IntegrationSteps = 100;
  defaults.GridFrequency = 50;
  defaults.HeatsinkTemperature = 95;
  defaults.PacStepCount = 50;
  TProjectGUI shortGrid = defaults;
  shortGrid.IntegrationSteps = 555;  // no "MainForm": the main window's values stay
  // Four rows but three lines: the empty third line becomes a cell with one space, and the fourth
  // row, which has no line, stays empty.
  shortGrid.UinColumn = {"Uin [V]", "300", " ", ""};
  // Three lines for two rows: the surplus "0,90" is dropped.
  shortGrid.CosphiColumn = {"cos\xCF\x86", "1,00"};
  // Each value is moved to the nearest limit: steps 3 to 10, frequency 0 to 0.01, heatsink -20 to
  // 1, Pac steps 100000 to 5000.
  TProjectGUI clamped = defaults;
  clamped.IntegrationSteps = 10;
  clamped.GridFrequency = 0.01;
  clamped.HeatsinkTemperature = 1;
  clamped.PacStepCount = 5000;
  // In the last case "viele", the empty heatsink element and the row count "x" make the three
  // reports; the grid frequency is missing altogether and takes its default without one.
  const Case cases[] = {
      {"empty forms take the defaults", "<MainForm/><benchmarkform/>", defaults, 0},
      {"grid lines fill the rows from the top",
       "<benchmarkform><UinRowCount>4</UinRowCount><UinValues>Uin [V]\r\n300\r\n\r\n</UinValues>"
       "<cosphiRowCount>2</cosphiRowCount><cosphiValues>cos&#x3c6;\n1,00\n0,90\n</cosphiValues></benchmarkform>",
       shortGrid, 0},
      {"values outside the edits' ranges are limited",
       "<MainForm><IntegrationSteps>3</IntegrationSteps><GridFrequency>0</GridFrequency>"
       "<HeatsinkTemperature>-20</HeatsinkTemperature></MainForm>"
       "<benchmarkform><PacStepCount>100000</PacStepCount></benchmarkform>",
       clamped, 0},
      {"no numbers: defaults and a report each",
       "<MainForm><IntegrationSteps>viele</IntegrationSteps><HeatsinkTemperature/></MainForm>"
       "<benchmarkform><UinRowCount>x</UinRowCount></benchmarkform>",
       defaults, 3},
  };
  for (const auto& c : cases) {
    Engine().Reports.clear();
    ProjectGUI() = TProjectGUI{};
    // Marker values that are no defaults: "alt" must go in every case, as each has a
    // benchmarkform, while 555 may stay only where MainForm is missing.
    ProjectGUI().UinColumn = {"alt"};
    ProjectGUI().IntegrationSteps = 555;
    Write(dir + "/p.zpj", std::string("<Zephalon><GUI>") + c.gui + "</GUI></Zephalon>");
    OpenProjectFile(dir + "/p.zpj");
    const TProjectGUI& g = ProjectGUI();
    EXPECT_EQ(g.IntegrationSteps, c.expected.IntegrationSteps) << c.what;
    EXPECT_EQ(g.GridFrequency, c.expected.GridFrequency) << c.what;
    EXPECT_EQ(g.HeatsinkTemperature, c.expected.HeatsinkTemperature) << c.what;
    EXPECT_EQ(g.UinColumn, c.expected.UinColumn) << c.what;
    EXPECT_EQ(g.CosphiColumn, c.expected.CosphiColumn) << c.what;
    EXPECT_EQ(g.PacStepCount, c.expected.PacStepCount) << c.what;
    EXPECT_EQ(Engine().Reports.size(), c.reports) << c.what;
  }
  // The calculation settings follow: steps even, period from the frequency.
  Write(dir + "/p.zpj", "<Zephalon><GUI><MainForm><IntegrationSteps>101</IntegrationSteps>"
                        "<GridFrequency>16,7</GridFrequency></MainForm></GUI></Zephalon>");
  OpenProjectFile(dir + "/p.zpj");
  // An odd step count goes up to the next even one, so 101 becomes 102.
  EXPECT_EQ(Engine().CalcSettings.IntegrationSteps, 102);
  // The comma in "16,7" is read as a decimal separator.
  EXPECT_EQ(Engine().CalcSettings.GridFrequency, 16.7);
  EXPECT_EQ(Engine().CalcSettings.GridPeriod, 1 / 16.7);
  EXPECT_EQ(Engine().CalcSettings.HeatsinkTemperature, 95);
}

TEST(ProjectFile, ShapesTheReaderCopesWith) {
  HostScope scope;
  const std::string dir = ScratchDir("shapes");
  const char* kDevice =
      "<3F2504E0-4F89-41D3-9A0C-0305E82C3301><DeviceType>64</DeviceType></3F2504E0-4F89-41D3-9A0C-0305E82C3301>";
  // Only "Devices": the bar stays at 0 without dividing by zero.
  Write(dir + "/a.zpj", std::string("<Zephalon><Devices>") + kDevice + "</Devices></Zephalon>");
  OpenProjectFile(dir + "/a.zpj");
  // The host gathers positions over all opens in its scope, so this check has to stand before the
  // next open.
  EXPECT_EQ(scope.host.positions, (std::vector<int>{0}));
  EXPECT_EQ(Engine().Devices.size(), 1u);
  EXPECT_EQ(scope.host.PresetBoxCount(), 0);

  // Two devices of one GUID are read, with a report; an empty device element
  // is skipped with a report.
  Engine().Reports.clear();
  Write(dir + "/b.zpj", std::string("<Zephalon><Devices>") + kDevice + kDevice +
                            "<11111111-2222-4333-8444-555555555555/></Devices></Zephalon>");
  OpenProjectFile(dir + "/b.zpj");
  EXPECT_EQ(Engine().Devices.size(), 2u);
  // One report is for the repeated GUID and one for the empty element.
  EXPECT_EQ(Engine().Reports.size(), 2u);

  // Reports are not added while reporting is off.
  Engine().Reports.clear();
  Engine().ReportingDisabled = true;
  OpenProjectFile(dir + "/b.zpj");
  // Switched back at once, so that reading after this point reports again.
  Engine().ReportingDisabled = false;
  EXPECT_TRUE(Engine().Reports.empty());
}
