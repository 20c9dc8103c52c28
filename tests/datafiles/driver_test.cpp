// The headless driver end to end: a two-level three-phase inverter with
// straight-line device curves, checked against the closed-form sine-PWM losses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver_run.h"

namespace {

constexpr double kPi = std::numbers::pi;
const std::string kProject = std::string(ZEPHALON_TEST_DATA) + "/losses/sine_pwm.zpj";

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A copy of the project with each pair's first text replaced, in the test's
// temporary home.
std::string ProjectWithAll(const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string text = ReadAll(kProject);
  // The edits run in order on the text already changed, and each touches just the first match. A
  // text that is not found fails the test but the file is still written, so the message names the
  // edit that no longer fits the project.
  for (const auto& [from, to] : edits) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  const char* home = std::getenv("ZEPHALON_TEST_HOME");
  const std::string path = std::string(home ? home : "/tmp") + "/" + name;
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // driver is started on it. An older file of the same name is overwritten.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string ProjectWith(const std::string& name, const std::string& from, const std::string& to) {
  return ProjectWithAll(name, {{from, to}});
}

}  // namespace

// Losses are compared with the formulas within 0.5 %, since the driver need not reach them
// exactly. Sums and temperatures are compared with the driver's own figures within 1e-12, which
// also demands that the JSON carries nearly the full precision of a double.
TEST(Driver, SinePwmAgreesWithClosedForm) {
  const driver_test::Result r = driver_test::Run({"calc", kProject});
  ASSERT_EQ(r.status, 0) << r.err;
  const driver_test::Value j = driver_test::Parse(r.out);

  // The preset: 15 kW on three phases of 230 V, 700 V DC, 16 kHz, cos phi 1,
  // no AC inductance and no ripple.
  const double I = std::numbers::sqrt2 * 15000 / 3 / 230;          // Iac_peak
  // With I = 1.4142 * 15000 / 3 / 230 = 30.74 A, M comes to 2.4495 * 230 / 700 = 0.805. The
  // formulas below hold only without overmodulation, hence the check that M stays under 1.
  const double M = std::numbers::sqrt2 * std::numbers::sqrt3 * 230 / 700;  // Mac
  ASSERT_LT(M, 1);
  const double cosphi = 1, fsw = 16000;
  // Switch V = 0.9 V + 20 mOhm I, diode V = 0.7 V + 15 mOhm I;
  // Eon = 20 uJ/A, Eoff = 30 uJ/A, Erec = 10 uJ/A at 700 V.
  const double PT = 0.9 * I * (1 / (2 * kPi) + M * cosphi / 8) + 0.02 * I * I * (1.0 / 8 + M * cosphi / (3 * kPi));
  // The diode conducts for the rest of the period, so the terms with M change sign. In numbers, PT
  // is 7.19 + 3.98 = 11.17 W and PD is 1.26 + 0.56 = 1.82 W.
  const double PD = 0.7 * I * (1 / (2 * kPi) - M * cosphi / 8) + 0.015 * I * I * (1.0 / 8 - M * cosphi / (3 * kPi));
  // The energies grow in proportion to the current, and a half sine averaged over the full period
  // gives I / pi. So Pon = 16000 * 20e-6 * 30.74 / pi = 3.13 W, Poff is 4.70 W and Prec 1.57 W.
  const double Pon = fsw * 20e-6 * I / kPi, Poff = fsw * 30e-6 * I / kPi, Prec = fsw * 10e-6 * I / kPi;

  EXPECT_EQ(j["preset"].str(), "Sinus-PWM 3~ 15 kW");
  const auto& devices = j["devices"].arr();
  // Stops the test here if the count differs, as the next two lines index the array.
  ASSERT_EQ(devices.size(), 2u);
  const auto& T = devices[0];
  const auto& D = devices[1];
  EXPECT_EQ(T["id"].str(), "5A1D3C00-0001-4C1E-8A00-00000000E001");
  EXPECT_EQ(T["name"].str(), "IGBT linear");
  EXPECT_EQ(T["type"].num(), 1);
  EXPECT_EQ(D["type"].num(), 3);
  EXPECT_NEAR(T["conduction"].num(), PT, 0.005 * PT);
  EXPECT_NEAR(D["conduction"].num(), PD, 0.005 * PD);
  EXPECT_NEAR(T["switchOn"].num(), Pon, 0.005 * Pon);
  EXPECT_NEAR(T["switchOff"].num(), Poff, 0.005 * Poff);
  // Exactly zero, not merely small: recovery belongs to the diode and the switching energies to
  // the transistor, and neither may leak into the other.
  EXPECT_EQ(T["recovery"].num(), 0);
  EXPECT_NEAR(D["recovery"].num(), Prec, 0.005 * Prec);
  EXPECT_EQ(D["switchOn"].num() + D["switchOff"].num(), 0);

  // Junction: 80 degrees heatsink plus 0.5 K/W (Rth1 + Rth2) times the device's loss.
  auto sum = [](const driver_test::Value& d) {
    return d["conduction"].num() + d["switchOn"].num() + d["switchOff"].num() + d["recovery"].num();
  };
  // About 11.17 + 3.13 + 4.70 = 19.0 W for the transistor gives 89.5 degrees; the diode with 3.39
  // W reaches 81.7.
  EXPECT_NEAR(T["junctionTemperature"].num(), 80 + 0.5 * sum(T), 1e-12);
  EXPECT_NEAR(D["junctionTemperature"].num(), 80 + 0.5 * sum(D), 1e-12);
  EXPECT_NEAR(j["total"].num(), sum(T) + sum(D), 1e-12);

  // There are two devices and two rows, so a row's figures must equal those of its device to the
  // last bit.
  const auto& rows = j["rows"].arr();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["deviceId"].str(), T["id"].str());
  EXPECT_EQ(rows[0]["lossFractionId"].str(), "5A1D3C00-0011-4C1E-8A00-0000000F0011");
  EXPECT_EQ(rows[0]["lossFraction"].str(), "T1 leitet");
  EXPECT_EQ(rows[0]["conduction"].num(), T["conduction"].num());
  EXPECT_EQ(rows[1]["recovery"].num(), D["recovery"].num());
  EXPECT_EQ(rows[1]["lossMultiplier"].num(), 1);
  // The unchanged project must raise no report; the tests with edited projects rely on this when
  // they look for one.
  EXPECT_TRUE(j["reports"].arr().empty());
}

TEST(Driver, ReportsOfTheCalculation) {
  // Without gate-resistor curves the switch-on energies are unscaled and warned about.
  const std::string path = ProjectWith("no_rg.zpj", "<SwitchOnRgLosses>", "<Unused>");
  std::string text = ReadAll(path);
  // ProjectWith renamed just the opening tag. The closing tag, 19 characters long, has to follow
  // or the XML would no longer be well formed.
  text.replace(text.find("</SwitchOnRgLosses>"), 19, "</Unused>");
  std::ofstream(path, std::ios::binary) << text;
  const driver_test::Result r = driver_test::Run({"calc", path, "--preset", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  const driver_test::Value j = driver_test::Parse(r.out);
  const auto& reports = j["reports"].arr();
  // An empty list has to stop the test here, because the first report is read next.
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0]["kind"].num(), 1);
  EXPECT_EQ(reports[0]["message"].str(), "Keine Verlustdaten für \"Eon(Rg)\" gefunden!");
  // The literal is split because a hex escape takes as many hex digits as follow: the f of
  // "fstand" would otherwise become part of \xBC.
  EXPECT_EQ(reports[0]["device"].str(), "T1 (Pr\xC3\xBC" "fstand IGBT linear)");
  EXPECT_EQ(reports[0]["lossFraction"].str(), "T1 leitet");
}

TEST(Driver, ExitStatus) {
  // Uin is 700 in this preset, so the divisor Uin-700 is zero. The formula itself is valid, which
  // is why the file loads and the failure comes from the calculation, with status 3.
  const std::string failing =
      ProjectWith("failing.zpj", "<SwitchingFrequency>fsw_ac</SwitchingFrequency>",
                  "<SwitchingFrequency>fsw_ac/(Uin-700)</SwitchingFrequency>");
  // Without its closing bracket the root tag is broken, so the file cannot be read as XML.
  const std::string notXml = ProjectWith("broken.zpj", "<Zephalon>", "<Zephalon");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"missing file", {"calc", "/nonexistent/none.zpj"}, 1},
      {"not a project", {"calc", notXml}, 1},
      {"no arguments", {}, 2},
      {"unknown command", {"solve", kProject}, 2},
      {"no file", {"calc"}, 2},
      {"preset not a number", {"calc", kProject, "--preset", "one"}, 2},
      {"preset without number", {"calc", kProject, "--preset"}, 2},
      {"preset beyond the list", {"calc", kProject, "--preset", "1"}, 2},
      {"negative preset", {"calc", kProject, "--preset", "-1"}, 2},
      {"extra argument", {"calc", kProject, "more"}, 2},
      {"division by zero", {"calc", failing}, 3},
  };
  // Status 1 stands for a file that cannot be used, 2 for a wrong command line and 3 for a failed
  // calculation. Presets count from 0: the reports test runs preset 0, while 1 is already beyond
  // the list. In each case the reason goes to standard error and standard output stays empty, so a
  // caller never gets half an answer.
  for (const auto& k : cases) {
    const driver_test::Result r = driver_test::Run(k.args);
    EXPECT_EQ(r.status, k.status) << k.name << ": " << r.err;
    EXPECT_FALSE(r.err.empty()) << k.name;
    EXPECT_TRUE(r.out.empty()) << k.name;
  }
}

namespace {

// The search resumes one character after each hit, so overlapping hits count as well: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace

// Input that once gave impossible numbers: the file is refused (1), the
// calculation fails (3), or it runs with the report that says what happened;
// never a negative loss, a value that is no number or an efficiency above 100 %.
TEST(Driver, HostileInputGivesAnErrorOrAReport) {
  // The project is read in binary, so the line break and the indentation between the two elements
  // must match the file byte for byte. Taking both borders as one text makes sure that a pair
  // belonging together is replaced.
  const std::string firstBorders =
      "<IntegrationBorderL>0,00000000000000000E+0</IntegrationBorderL>\r\n"
      "          <IntegrationBorderR>3,14159265358979312E+0</IntegrationBorderR>";
  // An empty err or report switches its check off; reports matters only where report has text.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    int status;
    const char* err;     // in standard error ("" for none expected)
    const char* report;  // in the calculation's reports, counted
    size_t reports;
  } cases[] = {
      {"borders reversed",
       {{firstBorders, "<IntegrationBorderL>3,14159265358979312E+0</IntegrationBorderL>"
                       "<IntegrationBorderR>0</IntegrationBorderR>"}},
       1, "IntegrationBorderL = 3,14159265358979 und IntegrationBorderR = 0", "", 0},
      {"borders over two periods",
       {{firstBorders, "<IntegrationBorderL>0</IntegrationBorderL><IntegrationBorderR>12,566370614359172</IntegrationBorderR>"}},
       1, "IntegrationBorderR = 12,5663706143592", "", 0},
      {"negative time constant",
       {{"<Zth_count>0</Zth_count>", "<Zth_count>1</Zth_count><Zth_r0>0,1</Zth_r0><Zth_tau0>-0,01</Zth_tau0>"},
        {"<UseZth>0</UseZth>", "<UseZth>255</UseZth>"}},
       1, "„Zth_tau0“ ist negativ", "", 0},
      {"negative thermal resistance", {{"<Rth_2>1,00000000000000006E-1</Rth_2>", "<Rth_2>-1</Rth_2>"}}, 1,
       "„Rth_2“ ist negativ", "", 0},
      {"thermal impedance beyond any number",
       {{"<Zth_count>0</Zth_count>",
         "<Zth_count>2</Zth_count><Zth_r0>1E308</Zth_r0><Zth_tau0>1</Zth_tau0><Zth_r1>1E308</Zth_r1><Zth_tau1>1</Zth_tau1>"},
        {"<UseZth>0</UseZth>", "<UseZth>255</UseZth>"}},
       3, "Sperrschichttemperatur ist kein endlicher Wert für T1 / T1 leitet", "", 0},
      {"negative chips in parallel",
       {{"<UsedChipsInParallel0>1,00000000000000000E+0", "<UsedChipsInParallel0>-2"}}, 0,
       "report 1: <Unbekannt>: Die Anzahl paralleler Chips -2 ist negativ; es gilt 0", "", 0},
      {"negative chips in series", {{"<UsedChipsInSerial0>1", "<UsedChipsInSerial0>-1"}}, 1, "-1", "", 0},
      {"zero chips per module", {{"<NumberOfParallelChips>1", "<NumberOfParallelChips>0"}}, 0, "",
       "Anzahl der Chips pro Modul ist 0; es wird mit 1 gerechnet.", 1},
      {"one level", {{"<NumberOfVoltageLevels>2", "<NumberOfVoltageLevels>1"}, {"<Voltage1>Uin</Voltage1>", ""}}, 0, "",
       "Das Schaltungspreset hat weniger als zwei Spannungslevel; das Tastverhältnis ist 0.", 2},
      {"one level, one fraction always on",
       {{"<NumberOfVoltageLevels>2", "<NumberOfVoltageLevels>1"}, {"<Voltage1>Uin</Voltage1>", ""},
        {"<TypeOfModulation>2", "<TypeOfModulation>0"}},
       0, "",
       "Das Schaltungspreset hat weniger als zwei Spannungslevel; das Tastverhältnis ist 0.", 1},
  };
  // Each case writes over the same file, so the cases must run one after the other.
  for (const auto& k : cases) {
    const std::string path = ProjectWithAll("hostile.zpj", k.edits);
    const driver_test::Result r = driver_test::Run({"calc", path});
    EXPECT_EQ(r.status, k.status) << k.name << ": " << r.err;
    if (*k.err) {
      EXPECT_NE(r.err.find(k.err), std::string::npos) << k.name << ": " << r.err;
    }
    // A refused file or a failed calculation must not print a result, and there is nothing more to
    // check for it.
    if (r.status != 0) {
      EXPECT_TRUE(r.out.empty()) << k.name;
      continue;
    }
    // Searched in the raw text, so a null in a field not read below is caught too.
    EXPECT_EQ(r.out.find("null"), std::string::npos) << k.name << ": " << r.out;
    if (*k.report) {
      // The number must match exactly, so a message repeated too often fails as well. With one
      // voltage level it is expected twice, but once when the first TypeOfModulation is changed
      // from 2 to 0.
      EXPECT_EQ(Count(r.out, k.report), k.reports) << k.name << ": " << r.out;
    }
    const driver_test::Value j = driver_test::Parse(r.out);
    EXPECT_GE(j["total"].num(), 0) << k.name;
    for (const auto& d : j["devices"].arr()) {
      for (const char* f : {"conduction", "switchOn", "switchOff", "recovery"})
        EXPECT_GE(d[f].num(), 0) << k.name << " " << f;
      EXPECT_GE(d["junctionTemperature"].num(), 80) << k.name;  // never below the heatsink
    }
    // The same file goes through the efficiency command. It may fail with 3 although the losses
    // could be calculated, but no other failure is accepted, and a result must stay within 100 %.
    const driver_test::Result eta = driver_test::Run({"eta", path});
    if (eta.status == 0) {
      const driver_test::Value e = driver_test::Parse(eta.out);
      EXPECT_LE(e["euro"].num(), 100) << k.name;
      EXPECT_LE(e["cec"].num(), 100) << k.name;
    } else {
      EXPECT_EQ(eta.status, 3) << k.name << ": " << eta.err;
    }
  }
}
