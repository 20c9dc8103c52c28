// Result table, result texts and data export of the benchmark, on a grid
// filled by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/benchmark_export.h"
#include "engine/benchmark_texts.h"
#include "engine/state.h"
#include "loss_fixtures.h"
#include "platform/calcerror.h"

namespace {

namespace fs = std::filesystem;

// One preset "Variante A" (a DC/DC stage, one phase), a switch, a diode and a
// resistor, and a grid of 2 power factors x 2 input voltages x 2 power steps.
class BenchmarkTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine().Reset();
    TCircuitData c = fixtures::Inverter("Variante A");
    TDCDC stage;
    stage.Description = "Hochsetzer";
    stage.fsw_dc_v = 20000;
    stage.Ldc_v = 0.001;
    stage.Iin = 10;
    c.DCDCs = {stage};
    c.DCAC.Uac_rms = 230;
    c.DCAC.Ugrid = 230;
    c.DCAC.fsw_ac = 16000;
    c.DCAC.Lac_v = 0.002;
    c.DCAC.Iac_rms = 14.5;
    // Zero for both leaves the preset without an input-current limit and without derating, so the
    // curve texts need one power line for all points.
    c.DCAC.Iinmax = 0;
    c.DCAC.Umppmax = 0;
    c.General.NrOfPhases = 1;
    TDevice s = fixtures::Igbt();
    s.NumberOfParallelChipsPerModule = 2;
    s.Chiparea = 10;
    TDevice d = fixtures::Diode();
    d.Chiparea = 5;
    TDevice r = fixtures::Resistor();
    // The arguments after the device are the number in series and the number in parallel: two and
    // three for the switch.
    c.DeviceSetups = {fixtures::SetupOf(s, 2, 3), fixtures::SetupOf(d)};  // none for the resistor
    Engine().CircuitData.push_back(c);
    Engine().Devices = {s, d, r};

    grid.resize(1);
    grid[0].resize(2);
    for (int ci = 0; ci < 2; ++ci) {
      grid[0][ci].resize(2);
      for (int u = 0; u < 2; ++u) {
        TScharValue& p = grid[0][ci][u];
        p.cosphi = ci == 0 ? 1.0 : 0.9;
        p.Uin = u == 0 ? 400 : 800;
        p.Pacmax = 10000;
        p.CircuitData = c;
        p.CalcValues.resize(2);
        p.CalcValues[0].Pac = 5000;
        p.CalcValues[1].Pac = 10000;
        p.CalcValues[0].Eta = 98;
        p.CalcValues[1].Eta = 98.5;
        // The first step's losses vary with the power factor and the second's with the voltage, so
        // exchanged indices show up in the texts.
        p.CalcValues[0].Ploss = 100 + ci;
        p.CalcValues[1].Ploss = 150 + u;
        // Gives 100, 101, 110 and 111 W. These are deliberately not the maxima of the step losses
        // above, so the table has to take this field and not work it out again.
        p.PlossMax = 100 + 10 * ci + u;
        p.EtaMax = 98.5;
        p.EuroEta = 97.25;
        p.CecEta = 97.125;
      }
    }
  }
  void TearDown() override { Engine().Reset(); }

  // circuit is the current preset, the one that an index of -1 stands for in a template.
  std::string Eval(const std::string& tpl, int circuit = 0) {
    return EvaluateExportString(tpl, circuit, grid, Engine().CircuitData, Engine().Devices, ',');
  }

  TScharValues grid;
};

using Lines = std::vector<std::string>;

TEST_F(BenchmarkTexts, TableAndTextsOfOnePreset) {
  const size_t setups = Engine().CircuitData[0].DeviceSetups.size();
  TBenchmarkResultTexts t;
  BeginResultTexts(t);
  EXPECT_FALSE(t.HeadRowFixed);
  ASSERT_TRUE(AppendPresetResults(t, 0, grid, Engine().CircuitData, Engine().Devices, ',', {}));
  // Building the texts adds no setup to the preset.
  EXPECT_EQ(Engine().CircuitData[0].DeviceSetups.size(), setups);

  using Row = std::array<std::string, 6>;
  // A blank row follows each power factor and four more close the preset, hence five at the end.
  const std::vector<Row> table = {
      {"cosφ", "Uin", "PlossMax", "EtaMax", "EuroEta", "CecEta"},
      {"Variante A", "", "", "", "", ""},
      {"1,00", "400 V", "100,000 W", "98,500 %", "97,250 %", "97,125 %"},
      {"1,00", "800 V", "101,000 W", "98,500 %", "97,250 %", "97,125 %"},
      {},
      {"0,90", "400 V", "110,000 W", "98,500 %", "97,250 %", "97,125 %"},
      {"0,90", "800 V", "111,000 W", "98,500 %", "97,250 %", "97,125 %"},
      {}, {}, {}, {}, {},
  };
  EXPECT_EQ(t.ResultGrid, table);
  EXPECT_TRUE(t.HeadRowFixed);

  // These lines are shared by the three memos. The DC/DC lines end in a tab, the AC lines do not.
  const Lines circuit = {"Uac_rms [V]\t230,00", "Ugrid [V]\t230,00", "fsw_ac [Hz]\t16000,00",
                         "DC/DC-Name\tHochsetzer\t", "fsw_dc [Hz]\t20000,00\t"};
  Lines memo1 = {"Benchmarkergebnisse für Copy&Paste nach Excel:", "", "Wirkungsgrad- und Verlustinformationen",
                 "Schaltungspreset: Variante A"};
  memo1.insert(memo1.end(), circuit.begin(), circuit.end());
  // For S1, 10 mm² × 3 in parallel × 2 in series is 60 mm² or 0,60 cm². Three parallel chips at
  // two per part need two parts, and two in series make 4 drivers. The diode needs no driver, and
  // the resistor gets no line at all.
  const Lines rest1 = {
      "",
      "\t\tcosφ=\t1,00\t\t\tcosφ=\t0,90\t\t",
      "Uin [V]\tPlossMax [W]\tEtaMax [%]\tEuroEta [%]\tCecEta [%]\tPlossMax [W]\tEtaMax [%]\tEuroEta [%]\tCecEta [%]\t",
      "400\t100,000\t98,500\t97,250\t97,125\t110,000\t98,500\t97,250\t97,125\t",
      "800\t101,000\t98,500\t97,250\t97,125\t111,000\t98,500\t97,250\t97,125\t",
      "",
      "",
      "Halbleiteraufwand",
      "Bezeichnung\tHersteller\tBauteil\tParallele Chips pro realem Bauteil\tVerwendete Parallelschaltung\t"
      "Verwendete Serienschaltung\tBerechnete Chipfläche [cm²]\tTreiberanzahl\tAnmerkungen",
      "S1\tMaker\tPart\t2\t3,000\t2\t0,60\t4\t-",
      "D1\tMaker\tPart\t1\t1,000\t1\t0,05\t0\t-",
      "",
      "",
      "Drosselvolumen",
      "Schaltungsteil\tBezeichnung\tInduktivität\tIdeales Volumen\tReales Volumen\tAnmerkungen",
      "DCDC1\tHochsetzer\t1,000 mH\t0,141\t0,254\tVolumen für einzelne Drossel",
      "DCAC\tPhase L1\t2,000 mH\t0,595\t0,695\tVolumen für einzelne Drossel",
      "",
      "",
  };
  memo1.insert(memo1.end(), rest1.begin(), rest1.end());
  EXPECT_EQ(t.Memo1, memo1);

  // Memo2 and Memo3 have the same layout and differ only in title and values. Their numbers appear
  // without padding zeros, 98 and 98,5, unlike the three decimals of the table.
  auto curves = [&](const char* title, bool losses) {
    Lines m = {"Benchmarkergebnisse für Copy&Paste nach Excel:", "", title, "Schaltungspreset: Variante A"};
    m.insert(m.end(), circuit.begin(), circuit.end());
    m.push_back("");
    m.push_back("\tPac [W]\tPac1\tPac2\t");
    m.push_back("cosφ\tUin [V]\t5000\t10000\t");  // one power line: no limit, no derating
    m.push_back(losses ? "1,00\t400\t100\t150\t" : "1,00\t400\t98\t98,5\t");
    m.push_back(losses ? "1,00\t800\t100\t151\t" : "1,00\t800\t98\t98,5\t");
    m.push_back(losses ? "0,90\t400\t101\t150\t" : "0,90\t400\t98\t98,5\t");
    m.push_back(losses ? "0,90\t800\t101\t151\t" : "0,90\t800\t98\t98,5\t");
    m.push_back("");
    m.push_back("");
    return m;
  };
  EXPECT_EQ(t.Memo2, curves("Wirkungsgradkurven", false));
  EXPECT_EQ(t.Memo3, curves("Verlustleistungskurven", true));

  // With an input-current limit every point line has its own power line.
  Engine().CircuitData[0].DCAC.Iinmax = 20;
  // Starts the texts anew; without it the second set of lines would follow the first and the
  // indices below would not fit.
  BeginResultTexts(t);
  AppendPresetResults(t, 0, grid, Engine().CircuitData, Engine().Devices, ',', {});
  // Two opening lines, eight lines of preset head, the line with the step names, a power line and
  // a value line for each of the four points, and two blank lines: 21 in all.
  ASSERT_EQ(t.Memo2.size(), 2 + 8 + 1 + 8 + 2u);
  EXPECT_EQ(t.Memo2[11], "cosφ\tUin [V]\t5000\t10000\t");
  EXPECT_EQ(t.Memo2[12], "1,00\t400\t98\t98,5\t");
  EXPECT_EQ(t.Memo2[13], "cosφ\tUin [V]\t5000\t10000\t");
}

TEST_F(BenchmarkTexts, StopLeavesTheTextsAsFarAsWritten) {
  TBenchmarkResultTexts t;
  BeginResultTexts(t);
  // The callback asks for a stop at its first call, so the texts end at the earliest point where
  // they can.
  EXPECT_FALSE(AppendPresetResults(t, 0, grid, Engine().CircuitData, Engine().Devices, ',', [] { return true; }));
  EXPECT_EQ(t.ResultGrid.size(), 12u);  // the table has no checks
  ASSERT_EQ(t.Memo1.size(), 2 + 8u);   // lines 1 to 8
  EXPECT_EQ(t.Memo1.back(), "");
  // Only the two lines from BeginResultTexts; the efficiency curves were not begun.
  EXPECT_EQ(t.Memo2.size(), 2u);
}

TEST_F(BenchmarkTexts, ExportPlaceholders) {
  // A second stage-less preset for the index forms.
  Engine().CircuitData.push_back(fixtures::Inverter("B"));
  // Differs from the first preset's 16000 Hz, so %FA0% and %FA1% cannot be confused.
  Engine().CircuitData[1].DCAC.fsw_ac = 8000;
  // Powers come out in kW, so 101 W reads 0,101000. A grid value with an index out of range
  // becomes "n/a", while other placeholders that cannot be filled stay in the text as typed. %PS1%
  // stays because the grid has one preset, whereas %FA1% is filled because it looks at the preset
  // list, which has two. A lone %tb% is left alone, but beside a %TB% it is replaced as well.
  const struct {
    const char* tpl;
    const char* expect;
  } cases[] = {
      {"", ""},
      {"ohne Platzhalter", "ohne Platzhalter"},
      {"%PS-1%%TB%", "Variante A\t"},
      {"%PS0%|%PS1%", "Variante A|%PS1%"},  // x must be a grid preset
      {"%AS-1%;%AD-1%;%GT-1%", "0,600000;0,050000;4"},
      {"%PL-1,0,1%;%PL0,1,0%", "0,101000;0,110000"},
      {"%EE-1,1,1%;%CE-1,0,0%;%ME-1,0,0%", "97,250000;97,125000;98,500000"},
      {"%CP-1,1,0%;%UI-1,0,1%;%PM-1,0,0%", "0,900000;800,000000;10,000000"},
      {"%UI-1,0,2%;%PL-1,2,0%;%PL1,0,0%", "n/a;n/a;n/a"},
      {"%FA-1%;%FA1%;%FA2%", "16000,000000;8000,000000;%FA2%"},
      {"%FD-1,0%;%LD-1,0%;%LA-1%", "20000,000000;1,000000;2,000000"},
      {"%FD-1,1%;%LD1,0%", "%FD-1,1%;%LD1,0%"},
      {"%XY1%;%ps-1%", "%XY1%;%ps-1%"},
      {"%tb%", "%tb%"},
      {"%TB% %tb%", "\t \t"},
      {"a%b%TB%", "a%b%TB%"},
      {"95 % und %TB%", "95 % und %TB%"},
      {"%%%TB%", "%%\t"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.tpl), c.expect) << c.tpl;
  // Inserted text is not scanned again.
  Engine().CircuitData[0].Description = "A%TB%B";
  EXPECT_EQ(Eval("%PS-1%%TB%"), "A%TB%B\t");
  // Without a current preset the -1 forms are out of range.
  EXPECT_EQ(Eval("%PS-1%;%PL-1,0,0%;%FA-1%", -1), "%PS-1%;n/a;%FA-1%");
  // Before the first run only the preset values are filled.
  EXPECT_EQ(EvaluateExportString("%PL0,0,0%;%PS0%;%AS0%;%FA0%", 0, {}, Engine().CircuitData, Engine().Devices, ','),
            "n/a;%PS0%;%AS0%;16000,000000");
  // Two IGBTs of 10 mm², 4 in parallel and 2 in series, multipliers 1 and 3.
  TDevice a = fixtures::Igbt(), b = fixtures::Igbt();
  a.Chiparea = b.Chiparea = 10;
  b.lossmultiplicator = 3;
  Engine().Devices = {a, b};
  Engine().CircuitData[0].DeviceSetups = {fixtures::SetupOf(a, 2, 4), fixtures::SetupOf(b, 2, 4)};
  // Each setup has 10 mm² × 4 × 2 = 80 mm² = 0,8 cm². The multiplier weights the area: 0,8 × 1 +
  // 0,8 × 3 = 3,2.
  EXPECT_EQ(Eval("%AS0%"), "3,200000");
  // A switch of 3 chips in parallel with 2 per module, one in series.
  a.NumberOfParallelChipsPerModule = 2;
  Engine().Devices = {a};
  Engine().CircuitData[0].DeviceSetups = {fixtures::SetupOf(a, 1, 3)};
  // Three chips at two per module take two modules, rounded up, and with one in series that makes
  // two drivers.
  EXPECT_EQ(Eval("%GT0%"), "2");
  // Evaluating adds no setup to a preset.
  Engine().CircuitData[0].DeviceSetups.clear();
  // A switch without a setup is still counted, with one driver.
  EXPECT_EQ(Eval("%GT0%"), "1");
  EXPECT_TRUE(Engine().CircuitData[0].DeviceSetups.empty());
  // Indices that are no whole numbers.
  for (const char* bad : {"%PSa%", "%PL-1,0%", "%FD0%", "%UI0,0,x%"})
    EXPECT_THROW(Eval(bad), ConversionError) << bad;
}

TEST_F(BenchmarkTexts, ExportHelp) {
  const std::string help = ExportHelpText();
  // A prefix test: the text must open with the heading and the tab command.
  EXPECT_EQ(help.rfind("Mögliche Befehle:\n\n%TB% =      Tabulator einfügen\n", 0), 0u);
  EXPECT_NE(help.find("%MEx,y,z% = Maximales Eta in Prozent einfügen\n\n%CPx,y,z% = "), std::string::npos);
  EXPECT_NE(help.find("%LDx,y% =   DC-Drosselinduktivität in mH für DC/DC y einfügen\n\nx = "), std::string::npos);
  // The text ends with the explanation of z, without a line break after it.
  EXPECT_TRUE(help.ends_with("\ny = Index[0..y] des gewünschten cosphi\nz = Index[0..z] des gewünschten Uin")) << help;
}

// Adds a folder of its own and two more presets, so that the export can be followed through real
// files.
class BenchmarkExport : public BenchmarkTexts {
 protected:
  void SetUp() override {
    // Has to come first: it resets the engine and fills the preset and grid entry that are copied
    // below.
    BenchmarkTexts::SetUp();
    // Process number and test name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::path(testing::TempDir()) / ("export_" + std::to_string(::getpid()) + "_" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine().CircuitData.push_back(Engine().CircuitData[0]);
    // A description with a path separator and a step to the parent folder: it must reach the
    // exported line unchanged but not act as a path in the file name.
    Engine().CircuitData[1].Description = "../B";
    Engine().CircuitData.push_back(Engine().CircuitData[0]);
    Engine().CircuitData[2].Description = "C";
    grid.push_back(grid[0]);
    grid.push_back(grid[0]);
    // Gives each preset its own figure, 0,1, 2 and 3 kW, so the lines in the files show which
    // preset they came from.
    grid[1][0][0].PlossMax = 2000;
    grid[2][0][0].PlossMax = 3000;
    s.ExportToFile = true;
    s.Template = "%PS-1%%TB%%PL-1,0,0%";
    s.FileName = "%ZPJ%_Export";
  }
  void TearDown() override {
    fs::remove_all(dir);
    BenchmarkTexts::TearDown();
  }
  // One run over the three presets.
  void Run() {
    // One object serves all three presets because it carries the state of the run: with Append off
    // only its first preset restarts the file. A new object per preset would leave just the last
    // one in it.
    TExportRun run(s, (dir / "Projekt.zpj").string());
    for (int i = 0; i < 3; ++i) run.ExportPresetData(i, grid, Engine().CircuitData, Engine().Devices, ',');
  }
  std::string Read(const std::string& name) {
    // Binary mode keeps the line ends and any byte order mark as they are on disk.
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir;
  TExportSettings s;
};

TEST_F(BenchmarkExport, FileModes) {
  // The head is written when a file is created. It shows the template with its tab filled in but
  // the other placeholders left as column names.
  const std::string head = "Zephalon Datenexport\r\n\r\n%PS-1%\t%PL-1,0,0%\r\n";
  const std::string a = "Variante A\t0,100000\r\n", b = "../B\t2,000000\r\n", c = "C\t3,000000\r\n";
  // One file per preset; the description's path separators stay inside the name.
  Run();
  EXPECT_EQ(Read("Projekt_Export [Variante A].txt"), head + a);
  EXPECT_EQ(Read("Projekt_Export [.._B].txt"), head + b);
  EXPECT_FALSE(fs::exists(dir.parent_path() / "B].txt"));
  Run();
  // Append is on by default here: the second run adds its line and does not repeat the head.
  EXPECT_EQ(Read("Projekt_Export [.._B].txt"), head + b + b);

  // One file, appended to, with headers.
  s.FilePerPreset = false;
  s.InsertHeader = true;
  Run();
  const std::string cols = "%PS-1%\t%PL-1,0,0%\r\n";
  // In the common file each preset's line is preceded by its name and the column line, because the
  // file name no longer tells the presets apart.
  const std::string once = "Schaltungspreset 1: Variante A\r\n" + cols + a + "Schaltungspreset 2: ../B\r\n" + cols +
                           b + "Schaltungspreset 3: C\r\n" + cols + c;
  EXPECT_EQ(Read("Projekt_Export.txt"), head + once);
  // Overwrite: the run's first preset starts the file anew, the others are kept.
  s.Append = false;
  Run();
  // The content is the same as after the run before, although that file already existed, so it was
  // replaced and not extended.
  EXPECT_EQ(Read("Projekt_Export.txt"), head + once);
  s.InsertHeader = false;
  Run();
  EXPECT_EQ(Read("Projekt_Export.txt"), head + a + b + c);

  // A file of another encoding is read and written back as UTF-8.
  s.Append = true;
  {
    // The block closes the stream, so the bytes are in the file before the export opens it.
    std::ofstream out(dir / "Projekt_Export.txt", std::ios::binary);
    // The literal is split because a hex escape takes in as many hex digits as follow, and the a
    // of "alt" is one.
    out << "\xEF\xBB\xBF" "alt\xC3\xA4\r\n";
  }
  TExportRun(s, (dir / "Projekt.zpj").string()).ExportPresetData(2, grid, Engine().CircuitData, Engine().Devices, ',');
  // The byte order mark is gone, the old text is kept, and no head is added to a file that already
  // exists.
  EXPECT_EQ(Read("Projekt_Export.txt"), "alt\xC3\xA4\r\n" + c);
  {
    std::ofstream out(dir / "Projekt_Export.txt", std::ios::binary);
    // A lone E4 byte is not valid UTF-8. It has to come back as C3 A4, and the plain line feed as
    // CR LF.
    out << "alt\xE4\n";  // Windows-1252
  }
  TExportRun(s, (dir / "Projekt.zpj").string()).ExportPresetData(2, grid, Engine().CircuitData, Engine().Devices, ',');
  EXPECT_EQ(Read("Projekt_Export.txt"), "alt\xC3\xA4\r\n" + c);
}

TEST_F(BenchmarkExport, FileOffAndErrors) {
  s.ExportToFile = false;
  TExportRun off(s, (dir / "Projekt.zpj").string());
  // The evaluated line is returned even when no file is written, and it carries no line end.
  EXPECT_EQ(off.ExportPresetData(0, grid, Engine().CircuitData, Engine().Devices, ','), "Variante A\t0,100000");
  EXPECT_TRUE(fs::is_empty(dir));
  // No project file: "%ZPJ%" becomes empty.
  EXPECT_EQ(ExportBaseName("%zpj%_Export", ""), "_Export");
  // The project's folder is kept and its extension dropped, so exports land beside the project
  // file.
  EXPECT_EQ(ExportBaseName("%ZPJ%_Export", "/p/x.zpj"), "/p/x_Export");
  // A missing folder.
  s.ExportToFile = true;
  // The folder in between is never created, and the export must report this by an exception
  // instead of creating it.
  s.FileName = (dir / "fehlt" / "x").string();
  TExportRun bad(s, "");
  EXPECT_THROW(bad.ExportPresetData(0, grid, Engine().CircuitData, Engine().Devices, ','), ZephalonError);
  // Both kinds of slash and the tab become underscores, one for one.
  EXPECT_EQ(FileNamePart("a/b\\c\td"), "a_b_c_d");
}

}  // namespace
