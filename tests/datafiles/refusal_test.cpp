// Files that must be refused, and what a refusal leaves: nothing changes.
#include <gtest/gtest.h>

#include "datafiles/devicexml.h"
#include "datafiles/projectfile.h"
#include "datafiles/xmlvalues.h"
#include "support.h"

using namespace testdata;

namespace {

// A small valid project; each case below breaks one thing in it.
const std::string kProject = R"(<?xml version="1.0" encoding="UTF-8"?>
<Zephalon>
  <Devices>
    <3F2504E0-4F89-41D3-9A0C-0305E82C3301>
      <DeviceType>1</DeviceType>
      <Name>Neu</Name>
      <Current>100</Current>
      <ChipArea>1.5</ChipArea>
      <Zth_count>1</Zth_count>
      <Zth_r0>0.1</Zth_r0>
      <Zth_tau0>0.01</Zth_tau0>
      <ConductionLosses>
        <25>
          <Currents><Current1>0</Current1><Current2>100</Current2></Currents>
          <Voltages><Voltage1>0.7</Voltage1><Voltage2>1.5</Voltage2></Voltages>
        </25>
      </ConductionLosses>
      <SwitchOnLosses>
        <125>
          <Voltages>
            <Voltage>600</Voltage>
            <Currents><Current1>0</Current1><Current2>100</Current2></Currents>
            <OnEnergies><Eon1>0</Eon1><Eon2>0.01</Eon2></OnEnergies>
          </Voltages>
        </125>
      </SwitchOnLosses>
      <LossFractions>
        <C0FFEE00-1111-4222-8333-444455556666>
          <TypeOfModulation>2</TypeOfModulation>
          <Inverted>0</Inverted>
        </C0FFEE00-1111-4222-8333-444455556666>
      </LossFractions>
      <LossMultiplication>1</LossMultiplication>
    </3F2504E0-4F89-41D3-9A0C-0305E82C3301>
  </Devices>
  <CircuitData>
    <A1B2C3D4-E5F6-4789-9ABC-DEF012345678>
      <Description>Neu</Description>
      <DCAC><Pac>10000</Pac><cosphi>1</cosphi></DCAC>
      <General><DeviceSetups><Count>0</Count></DeviceSetups></General>
    </A1B2C3D4-E5F6-4789-9ABC-DEF012345678>
  </CircuitData>
  <GUI><MainForm><GridFrequency>50</GridFrequency></MainForm></GUI>
</Zephalon>
)";

// The text with every `from` replaced by `to` (which must occur).
std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  // The text is taken by value, so the caller's string, usually kProject, stays intact for the
  // next case. The pattern must not be empty, as an empty one would match everywhere.
  size_t at = s.find(from);
  // Without this a case whose pattern no longer occurs would test the unbroken project and fail
  // for a misleading reason.
  if (at == std::string::npos) throw std::logic_error("no " + from);
  // The search goes on behind the inserted text. Several cases insert text that contains the
  // pattern itself, such as "<Inverted>0</Inverted>" followed by a border, and would otherwise
  // loop forever. Replacing every match also changes a GUID in the opening and the closing tag
  // together, so the XML stays well formed and only the name is wrong.
  for (; at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

// Patterns often stop before the closing tag: "<Current>100" to "<Current>70000" changes the value
// and leaves the rest of the element.
std::string Broken(const std::string& from, const std::string& to) { return Replaced(kProject, from, to); }

}  // namespace

// Opens a good project, changes it in memory, then tries each broken file against that state. An
// open must either take over a whole file or throw and leave devices, presets, settings, preset
// list, path and reports alone.
TEST(Refusals, AFailedOpenLeavesThePreviousProject) {
  HostScope scope;
  const std::string dir = ScratchDir("refusals");
  Write(dir + "/good.zpj", kProject);
  OpenProjectFile(dir + "/good.zpj");
  ASSERT_EQ(Engine().Devices.size(), 1u);
  Engine().Devices[0].Name = "im Speicher";  // an edit the failed opens must keep
  // The good file has no benchmarkform, so this value exists only in memory; a failed open that
  // reset or partly filled the settings would lose it.
  ProjectGUI().PacStepCount = 33;
  // These are copies. References would follow the engine and compare it with itself.
  const TDeviceList devices = Engine().Devices;
  const TCircuitList presets = Engine().CircuitData;
  const TCalcSettings settings = Engine().CalcSettings;

  // A case breaks one rule where it can, so its message can be checked. For example, 300 doesn't
  // fit a byte (at most 255), 70000 doesn't fit a 16-bit word (at most 65535), removing Voltage2
  // leaves two currents with one voltage, and a right border of 12.566 lies beyond 2π, about
  // 6.283.
  struct Case {
    const char* what;
    // A std::string rather than a char pointer, since the bytes are put together at run time and
    // may include a NUL.
    std::string bytes;
    const char* needle;  // part of the message
  } cases[] = {
      {"truncated", kProject.substr(0, kProject.size() / 2), "vorzeitig"},
      {"not XML", "Zephalon project", "Wurzelelement"},
      {"DTD", "<!DOCTYPE Zephalon SYSTEM \"x.dtd\">" + kProject.substr(kProject.find("<Zephalon>")), "DTD"},
      {"float", Broken("<ChipArea>1.5", "<ChipArea>1,5,0"), "1,5,0"},
      {"float with unit", Broken("<ChipArea>1.5", "<ChipArea>1.5 mm2"), "ChipArea"},
      {"overflowing float", Broken("<ChipArea>1.5", "<ChipArea>1E999"), "1E999"},
      {"non-finite", Broken("<ChipArea>1.5", "<ChipArea>NAN"), "NAN"},
      {"byte out of range", Broken("<DeviceType>1", "<DeviceType>300"), "300"},
      {"word out of range", Broken("<Current>100", "<Current>70000"), "70000"},
      {"negative word", Broken("<Current>100", "<Current>-1"), "-1"},
      {"flag no number", Broken("<Inverted>0", "<Inverted>nein"), "nein"},
      {"device name no GUID", Broken("3F2504E0-4F89-41D3-9A0C-0305E82C3301", "Bauteil1"), "Bauteil1"},
      {"loss fraction name no GUID", Broken("C0FFEE00-1111-4222-8333-444455556666", "C0FFEE00"), "C0FFEE00"},
      {"set name", Replaced(Broken("<25>", "<warm>"), "</25>", "</warm>"), "warm"},
      {"negative term count", Broken("<Zth_count>1", "<Zth_count>-1"), "-1"},
      {"term count beyond the element", Broken("<Zth_count>1", "<Zth_count>2000000000"), "2000000000"},
      {"curve lengths", Broken("<Voltage2>1.5</Voltage2>", ""), "ConductionLosses"},
      {"current rows", Broken("<Currents><Current1>0</Current1><Current2>100</Current2></Currents>\n            <OnEnergies>",
                              "<OnEnergies>"),
       "SwitchOnLosses"},
      {"energy row length", Broken("<Eon2>0.01</Eon2>", ""), "SwitchOnLosses"},
      {"preset name", Broken("A1B2C3D4-E5F6-4789-9ABC-DEF012345678", "Preset"), "Preset"},
      {"setup count", Broken("<Count>0", "<Count>-1"), "-1"},
      {"grid frequency", Broken("<GridFrequency>50", "<GridFrequency>50 Hz"), "50 Hz"},
      {"grid rows", Broken("<MainForm>", "</GUI><GUI><benchmarkform><UinRowCount>0</UinRowCount></benchmarkform><MainForm>"),
       "UinRowCount"},
      // Thermal values and borders: the message names device and field.
      {"negative time constant", Broken("<Zth_tau0>0.01", "<Zth_tau0>-0.01"), "Bauteil „Neu“: „Zth_tau0“ ist negativ"},
      {"negative thermal term", Broken("<Zth_r0>0.1", "<Zth_r0>-0.1"), "„Zth_r0“ ist negativ"},
      {"negative thermal resistance", Broken("<ChipArea>1.5</ChipArea>", "<ChipArea>1.5</ChipArea><Rth_2>-0.2</Rth_2>"),
       "„Rth_2“ ist negativ"},
      {"borders reversed", Broken("<Inverted>0</Inverted>", "<Inverted>0</Inverted><IntegrationBorderL>3.14159</IntegrationBorderL>"
                                  "<IntegrationBorderR>0</IntegrationBorderR>"),
       "IntegrationBorderL = 3,14159 und IntegrationBorderR = 0 liegen nicht in 0 ≤ L ≤ R ≤ 2π"},
      {"borders beyond a period", Broken("<Inverted>0</Inverted>", "<Inverted>0</Inverted><IntegrationBorderR>12.566</IntegrationBorderR>"),
       "IntegrationBorderR = 12,566"},
      {"border below zero", Broken("<Inverted>0</Inverted>", "<Inverted>0</Inverted><IntegrationBorderL>-1</IntegrationBorderL>"),
       "IntegrationBorderL = -1"},
      // Text: declared UTF-8 with a bad byte, NUL characters.
      {"declared utf-8, bad byte", Broken("<Name>Neu</Name>", "<Name>M\xFCller</Name>"), "Zeile 6: Die Datei enthält ungültige UTF-8"},
      {"nul in a text", Broken("<Name>Neu</Name>", std::string("<Name>N\0eu</Name>", 16)), "NUL"},
      {"nul reference", Broken("<Name>Neu</Name>", "<Name>N&#0;eu</Name>"), "NUL"},
      // A preset with the old inductance and a reported parallel count, then a
      // broken device: neither the message nor the report is kept.
      {"fails after reports",
       Replaced(Broken("<DCAC><Pac>10000</Pac>", "<DCAC><Lac>1,6E-4</Lac><Pac>10000</Pac>"),
                "<Count>0</Count>", "<Count>1</Count><ID0>3F2504E0-4F89-41D3-9A0C-0305E82C3301</ID0>"
                                    "<UsedChipsInParallel0>-2</UsedChipsInParallel0>") +
           "<!-- the broken device below -->",
       "Wurzelelement"},
  };
  // The last case's file holds a second root element after the project.
  cases[std::size(cases) - 1].bytes += "<Zweite/>";
  // Clears what the good open may have left, so that the checks for emptiness in the loop speak
  // only of the failed opens. The line above relies on the two-root case being the last one; add
  // new cases before it.
  Engine().Reports.clear();
  scope.host.messages.clear();
  for (const auto& c : cases) {
    // A marker the reader would never set: if a failed open passes its path to the host, the check
    // below sees it. It is set anew for each case, so one failure doesn't spread to the next.
    scope.host.projectFile = "unchanged";
    Write(dir + "/bad.zpj", c.bytes);
    try {
      OpenProjectFile(dir + "/bad.zpj");
      // ADD_FAILURE and not FAIL, so the state checks and the remaining cases still run.
      ADD_FAILURE() << c.what << ": opened";
    } catch (const ZephalonError& e) {
      // Any refusal throws, so the type alone would not show that the intended rule was hit; the
      // needle ties the message to the broken value or field.
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_EQ(Engine().Devices, devices) << c.what;
    EXPECT_EQ(Engine().CircuitData, presets) << c.what;
    // The period comes from the grid frequency, so a frequency taken over from a refused file
    // would show here.
    EXPECT_EQ(Engine().CalcSettings.GridPeriod, settings.GridPeriod) << c.what;
    EXPECT_EQ(ProjectGUI().PacStepCount, 33) << c.what;
    // Still the one preset of the good file: the list may not be emptied or refilled before the
    // whole file is accepted.
    EXPECT_EQ(scope.host.PresetBoxCount(), 1) << c.what;
    EXPECT_EQ(scope.host.projectFile, "unchanged") << c.what;
    // The progress window has to close on the path of the exception too.
    EXPECT_FALSE(scope.host.processingProgressOpen) << c.what;
    // No side effects: no message shown, no report of the lenient lookups kept.
    EXPECT_TRUE(scope.host.messages.empty()) << c.what << ": " << scope.host.messages.front();
    EXPECT_TRUE(Engine().Reports.empty()) << c.what << ": " << (Engine().Reports.empty() ? "" : Engine().Reports[0].Messagetext);
    // Starts the next case with an empty list, so a leftover report is blamed only on the case
    // that caused it.
    Engine().Reports.clear();
  }
  // A file that can't be opened raises XmlError, and it too must leave the devices alone.
  EXPECT_THROW(OpenProjectFile(dir + "/missing.zpj"), XmlError);
  EXPECT_EQ(Engine().Devices, devices);
}

// Counterpart to the last case above: the same old inductance and negative parallel count, but in
// a file that is otherwise valid. Here the corrections are kept, and the report and the message
// must come through.
TEST(Refusals, WhatTheReaderCorrectsIsReportedOnSuccess) {
  HostScope scope;
  const std::string dir = ScratchDir("corrections");
  // Three changes from the inside out: the old Lac value, one device setup with a parallel count
  // of -2, and zero parallel chips per module.
  Write(dir + "/p.zpj",
        Replaced(Replaced(Broken("<DCAC><Pac>10000</Pac>", "<DCAC><Lac>1,6E-4</Lac><Pac>10000</Pac>"), "<Count>0</Count>",
                          "<Count>1</Count><ID0>3F2504E0-4F89-41D3-9A0C-0305E82C3301</ID0>"
                          "<UsedChipsInParallel0>-2</UsedChipsInParallel0>"),
                 "<Current>100</Current>", "<Current>100</Current><NumberOfParallelChips>0</NumberOfParallelChips>"));
  OpenProjectFile(dir + "/p.zpj");
  // The parallel count is taken as the panel takes it, with a report; the old
  // inductance shows its message once the file is open.
  ASSERT_EQ(Engine().CircuitData.size(), 1u);
  EXPECT_EQ(Engine().CircuitData[0].DeviceSetups.at(0).UsedChipsInParallel, 0);
  int negativeReports = 0;
  // The comparison adds 1 for a matching report and 0 for another, so reports on other matters
  // don't disturb the count.
  for (const auto& r : Engine().Reports) negativeReports += r.Messagetext.find("-2 ist negativ; es gilt 0") != std::string::npos;
  EXPECT_EQ(negativeReports, 1);
  // Shown once, not once per lookup of the value.
  ASSERT_EQ(scope.host.messages.size(), 1u);
  EXPECT_NE(scope.host.messages[0].find("Altes Datenformat"), std::string::npos);
  // Zero chips per module stay as stored.
  EXPECT_EQ(Engine().Devices.at(0).NumberOfParallelChipsPerModule, 0);
}

// A project can hold many devices with several curve families, so the message must lead the user
// to the one that is wrong.
TEST(Refusals, CurveMessagesNameDeviceAndFamily) {
  HostScope scope;
  const std::string dir = ScratchDir("curve-message");
  // Gives the device a name and an identifier to look for, then removes one voltage so that two
  // currents face a single voltage.
  Write(dir + "/bad.zpj", Replaced(Broken("<Name>Neu</Name>", "<Name>Modul X</Name><Identifier>T7</Identifier>"),
                                   "<Voltage2>1.5</Voltage2>", ""));
  // Written as try and catch because EXPECT_THROW would not give access to the message text.
  try {
    OpenProjectFile(dir + "/bad.zpj");
    FAIL();
  } catch (const DataFileError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("T7 (Modul X)"), std::string::npos) << m;
    EXPECT_NE(m.find("ConductionLosses"), std::string::npos) << m;
    // The temperature of the broken set, taken from its element name.
    EXPECT_NE(m.find("25"), std::string::npos) << m;
  }
}

// ReadDeviceFile fills a device the caller already holds, so on failure that device must keep its
// unsaved edits.
TEST(Refusals, AFailedDeviceFileReadLeavesTheEditedDevice) {
  HostScope scope;
  const std::string dir = ScratchDir("device-refusal");
  TDevice d;
  d.Name = "in Arbeit";
  // One curve set with only a temperature is enough to notice if the reader clears or appends to
  // the lists before it throws.
  d.ConductionLosses.emplace_back().Temperature = 99;
  const TDevice before = d;
  // Cuts the device element out of the project. The second argument of substr is a length, hence
  // the subtraction of the start.
  const std::string device = kProject.substr(kProject.find("<3F2504E0"),
                                             kProject.find("</Devices>") - kProject.find("<3F2504E0"));
  // A device file wraps the same device element in its own root and a group for the device kind,
  // which must agree with the kind passed to ReadDeviceFile below.
  const std::string head = "<ZephalonSemiconductorConfiguration><IGBT>";
  const std::string tail = "</IGBT></ZephalonSemiconductorConfiguration>";
  // The three cases fail at different depths: in the XML itself, at a single value (1e3 is a
  // number but not written as a whole one), and in the check of curve lengths after the values
  // have been read.
  const std::string cases[] = {
      head + device + "</IGBT>",                                       // truncated
      head + Replaced(device, "<Current>100", "<Current>1e3") + tail,  // no whole number
      head + Replaced(device, "<Voltage2>1.5</Voltage2>", "") + tail,  // curve lengths
  };
  for (const auto& bytes : cases) {
    Write(dir + "/bad.zpg", bytes);
    // Accepts ZephalonError and types derived from it, since the cases need not fail with the same
    // one.
    EXPECT_THROW(ReadDeviceFile(dir + "/bad.zpg", d, DeviceFileKind::IGBT), ZephalonError);
    // The same device goes through all the cases without being restored, so a change made by one
    // would also show in those after it.
    EXPECT_EQ(d, before);
  }
}
