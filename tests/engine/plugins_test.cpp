/*
 * Covers plug-in libraries from the folder scan to the losses they supply. The example libraries
 * are copied into a temporary folder and loaded through a headless host, which records messages
 * and ribbon items for the checks. Loaded entries then receive copies of the circuit, device and
 * loss fraction and answer with a power or an energy; the last group runs this through the whole
 * loss calculation. The plug-in list, the host and the engine are shared state, so the fixtures
 * unload the plug-ins while the host is still set and then detach it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "engine/headless_host.h"
#include "engine/losses.h"
#include "engine/plugin_records.h"
#include "engine/plugins.h"
#include "engine/state.h"

namespace fs = std::filesystem;

namespace {

// Entries are loaded in order of file name, so these three get rising indices in the order full,
// minimal, nan when installed under their own names. The tests address them by those numbers.
const char* kFull = "libzp_example_plugin_full.so";
const char* kMinimal = "libzp_example_plugin_minimal.so";
const char* kNan = "libzp_example_plugin_nan.so";

class Plugins : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the six X characters, so it needs a writable buffer
    // and the path is read back from tmpl afterwards.
    std::string tmpl = (fs::temp_directory_path() / "zp-plugins-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    host_.pluginFolder = (dir_ / "Plugins").string();
    SetHost(&host_);
  }
  void TearDown() override {
    // Unloading calls the destroy entry points, and the full form sends a message from there, so
    // the host has to stay set until this is done. The files are removed last.
    UnloadPlugins();
    SetHost(nullptr);
    fs::remove_all(dir_);
  }
  void MakeFolder() { fs::create_directories(host_.pluginFolder); }
  // The parameter as gives the copy another file name, which decides its place in the load order
  // or whether it is picked up at all. Installing the same name twice throws, because copy_file
  // does not overwrite by default.
  void Install(const char* library, const std::string& as = {}) {
    MakeFolder();
    fs::copy_file(fs::path(ZEPHALON_BIN_DIR) / library, fs::path(host_.pluginFolder) / (as.empty() ? library : as));
  }
  void WriteFile(const std::string& name, const std::string& text) {
    MakeFolder();
    std::ofstream(fs::path(host_.pluginFolder) / name) << text;
  }
  TZephalonPlugin& Plugin(size_t i) { return *ZephalonPlugins().at(i); }

  fs::path dir_;
  HeadlessHost host_;
};

TEST_F(Plugins, MissingOrEmptyFolderLoadsNothing) {
  LoadPlugins();
  EXPECT_TRUE(ZephalonPlugins().empty());
  MakeFolder();
  LoadPlugins();
  EXPECT_TRUE(ZephalonPlugins().empty());
  EXPECT_TRUE(host_.ribbonItems.empty());
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(Plugins, LoadsOnlyRegularVisibleLibrariesOfTheFolder) {
  Install(kFull);
  Install(kMinimal);
  // This is a working library, so only the leading dot keeps it out. Likewise link.so below points
  // to a working one and is skipped for being a link, and folder.so is skipped for being a
  // directory.
  Install(kFull, ".hidden.so");
  // A regular .so file that cannot be loaded still gets an entry, with handle 0 and an empty name,
  // so it takes index 0 here and moves the full form to 1.
  WriteFile("broken.so", "no library");
  WriteFile("notes.txt", "");
  fs::create_directories(fs::path(host_.pluginFolder) / "folder.so");
  fs::create_symlink(fs::path(ZEPHALON_BIN_DIR) / kNan, fs::path(host_.pluginFolder) / "link.so");
  LoadPlugins();

  ASSERT_EQ(ZephalonPlugins().size(), 3u);
  struct Expect {
    const char* file;
    bool loaded;
    const char* name;
  } table[] = {{"broken.so", false, ""}, {kFull, true, "Beispiel"}, {kMinimal, true, "Beispiel (minimal)"}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(table[i].file);
    const TZephalonPlugin& p = Plugin(i);
    EXPECT_EQ(p.FileName, (fs::path(host_.pluginFolder) / table[i].file).string());
    EXPECT_EQ(p.Handle != 0, table[i].loaded);
    EXPECT_EQ(p.Name, table[i].name);
    EXPECT_FALSE(p.Enabled);
    ASSERT_EQ(host_.ribbonItems.at(i), std::make_pair(static_cast<int>(i), std::string(table[i].name)));
  }
  EXPECT_EQ(host_.ribbonItems.size(), 3u);
  EXPECT_TRUE(host_.messages.empty());

  // Entry points: all of the full form, two of the minimal one, none of the file that is no library.
  const TZephalonPlugin& full = Plugin(1);
  EXPECT_TRUE(full.fct_Create && full.fct_Destroy && full.fct_Configure && full.fct_About &&
              full.fct_CalcPcond && full.fct_CalcPswon && full.fct_CalcPswoff && full.fct_CalcPswrec);
  EXPECT_EQ(full.fct_SendMessage, nullptr);
  const TZephalonPlugin& minimal = Plugin(2);
  EXPECT_TRUE(minimal.fct_CalcPcond);
  EXPECT_FALSE(minimal.fct_Create || minimal.fct_Destroy || minimal.fct_Configure || minimal.fct_About ||
               minimal.fct_CalcPswon || minimal.fct_CalcPswoff || minimal.fct_CalcPswrec);
  const TZephalonPlugin& broken = Plugin(0);
  EXPECT_FALSE(broken.fct_CalcPcond || broken.fct_Destroy);
}

TEST_F(Plugins, ErrorWhileLoadingOneFileIsShownAndLoadingGoesOn) {
  class FailingHost : public HeadlessHost {
   public:
    void AddPluginRibbonItems(int index, const std::string& name) override {
      // The host throws after the plug-in's name has been read, so entry 0 is filled up to that
      // point and stays in the list. Loading goes on with b.so, whose index 1 still matches its
      // ribbon item.
      if (index == 0) throw std::runtime_error("no ribbon");
      HeadlessHost::AddPluginRibbonItems(index, name);
    }
  } failing;
  failing.pluginFolder = host_.pluginFolder;
  SetHost(&failing);
  Install(kFull, "a.so");
  Install(kMinimal, "b.so");
  LoadPlugins();
  ASSERT_EQ(failing.messages.size(), 1u);
  EXPECT_EQ(failing.messages[0], "Fehler bei Laden von Plugin \"a.so\"");
  ASSERT_EQ(ZephalonPlugins().size(), 2u);  // the entry stays as far as it was filled
  EXPECT_EQ(Plugin(0).Name, "Beispiel");
  EXPECT_EQ(failing.ribbonItems, (std::vector<std::pair<int, std::string>>{{1, "Beispiel (minimal)"}}));
  // The local host is destroyed at the end of this test, so the plug-ins are unloaded while it can
  // still take their messages, and host_ is put back for TearDown.
  UnloadPlugins();
  SetHost(&host_);
}

TEST_F(Plugins, RelativeFolderIsRefused) {
  host_.pluginFolder = "Plugins";
  LoadPlugins();
  EXPECT_TRUE(ZephalonPlugins().empty());
}

TEST_F(Plugins, RibbonItemsConfigureAboutAndEnable) {
  Install(kFull);
  Install(kMinimal);
  LoadPlugins();
  ASSERT_EQ(ZephalonPlugins().size(), 2u);

  // Button names end in the list index. Config and About call into the plug-in and return no
  // value; Enabled returns the new state, true after the first click and false after the second.
  EXPECT_EQ(PluginRibbonBtnClick("PluginConfigRibbonBtn0"), std::nullopt);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "Pluginrückmeldung:\n\r\n\r  MSG: 7\n\rData1: \n\rData2: ");
  PluginRibbonBtnClick("PluginAboutRibbonBtn0");
  ASSERT_EQ(host_.messages.size(), 2u);
  EXPECT_EQ(host_.messages[1], "Pluginrückmeldung:\n\r\n\r  MSG: 8\n\rData1: Beispiel-Plugin\n\rData2: 2,5");

  // The minimal form has neither item's entry point; unknown names do nothing.
  for (const char* name : {"PluginConfigRibbonBtn1", "PluginAboutRibbonBtn1", "PluginConfigRibbonBtn2",
                           "pluginconfigribbonbtn0", "PluginAboutRibbonBtnA0", "PluginEnabledRibbonBtn"})
    EXPECT_EQ(PluginRibbonBtnClick(name), std::nullopt) << name;
  EXPECT_EQ(host_.messages.size(), 2u);

  EXPECT_EQ(PluginRibbonBtnClick("PluginEnabledRibbonBtn1"), true);
  EXPECT_TRUE(Plugin(1).Enabled);
  EXPECT_FALSE(Plugin(0).Enabled);
  EXPECT_EQ(PluginRibbonBtnClick("PluginEnabledRibbonBtn1"), false);
  EXPECT_FALSE(Plugin(1).Enabled);
}

TEST_F(Plugins, UnloadDestroysReleasesAndEmpties) {
  WriteFile("a.so", "no library");
  Install(kFull);
  LoadPlugins();
  ASSERT_EQ(ZephalonPlugins().size(), 2u);
  // The copied pointer keeps this entry alive after the list is emptied, so its cleared handle and
  // entry point can be checked.
  auto kept = ZephalonPlugins()[1];
  UnloadPlugins();
  EXPECT_TRUE(ZephalonPlugins().empty());
  ASSERT_EQ(host_.messages.size(), 1u);  // from the full form's DLLDestroy
  EXPECT_NE(host_.messages[0].find("MSG: 99"), std::string::npos);
  EXPECT_EQ(kept->Handle, 0u);
  EXPECT_EQ(kept->fct_CalcPcond, nullptr);
  UnloadPlugins();  // nothing left
  EXPECT_EQ(host_.messages.size(), 1u);
}

TEST_F(Plugins, MessagesFromOtherThreadsAreQueued) {
  Install(kFull);
  LoadPlugins();
  // A click from another thread must not reach the host's message display directly; the text waits
  // in the queue until TakeQueuedMessages fetches it. The join makes sure the call has finished
  // before either list is read.
  std::thread worker([] { PluginRibbonBtnClick("PluginAboutRibbonBtn0"); });
  worker.join();
  EXPECT_TRUE(host_.messages.empty());
  const auto queued = host_.TakeQueuedMessages();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_NE(queued[0].find("MSG: 8"), std::string::npos);
}

TEST(PluginVariantText, EachKind) {
  ZPVariant v{};
  EXPECT_EQ(PluginVariantText(nullptr, ','), "");
  v.Type = ZP_VARIANT_EMPTY;
  EXPECT_EQ(PluginVariantText(&v, ','), "");
  v.Type = ZP_VARIANT_NULL;
  EXPECT_EQ(PluginVariantText(&v, ','), "");
  v.Type = ZP_VARIANT_INTEGER;
  v.Value.Integer = -42;
  EXPECT_EQ(PluginVariantText(&v, ','), "-42");
  v.Type = ZP_VARIANT_REAL;
  v.Value.Real = 0.125;
  EXPECT_EQ(PluginVariantText(&v, ','), "0,125");
  EXPECT_EQ(PluginVariantText(&v, '.'), "0.125");
  v.Type = ZP_VARIANT_TEXT;
  v.Value.Text = {"abcdef", 3};  // the length counts, not the terminator
  EXPECT_EQ(PluginVariantText(&v, ','), "abc");
  v.Value.Text = {nullptr, 5};
  EXPECT_EQ(PluginVariantText(&v, ','), "");
  v.Type = ZP_VARIANT_BOOLEAN;
  v.Value.Integer = 0;
  v.Value.Boolean = 1;
  EXPECT_EQ(PluginVariantText(&v, ','), "True");
  v.Value.Boolean = 0;
  EXPECT_EQ(PluginVariantText(&v, ','), "False");
  v.Type = 77;
  EXPECT_EQ(PluginVariantText(&v, ','), "");
}

// ---------------------------------------------------------------- records and calls

TCircuitData SampleCircuit() {
  // The values are mostly distinct and unlike the defaults, so a field copied to the wrong place
  // shows. Iac_peak and t_cosphi also enter the expected current in
  // ExampleEntryPointsSeeTheCopiedRecords, so a change here must be carried over there.
  TCircuitData c;
  c.ID = Guid::New();
  c.Description = "Prüfschaltung";
  c.DCAC.Iac_peak = 20;
  c.DCAC.t_cosphi = 0.001;
  c.DCAC.Lac = "1,2e-3";
  c.DCAC.cosphi_cap = true;
  TDCDC stage;
  stage.ID = Guid::New();
  stage.DCDCType = "boost_ccm";
  stage.Ddc = 0.4;
  c.DCDCs.push_back(stage);
  c.General.LevelVoltages = {"", "Uin/2"};
  c.General.LevelVoltagesValues = {0, 350};
  c.General.Variables[7] = 8.5;
  c.General.VariablesNames[7] = "k";
  c.DeviceSetups.push_back({Guid::New(), 2, 1.5, 125});
  return c;
}

TDevice SampleDevice() {
  TDevice d;
  d.ID = Guid::New();
  d.DeviceType = DeviceIGBT;
  d.Identifier = "S1";
  d.OnResistance = 0.05;
  d.Zth_r = {0.1, 0.2};
  TSwitchingOnLosses on;
  on.Temperature = 125;
  on.Voltages = {300, 600};
  // The two sets have different lengths, three points and two, so the copy must carry a count for
  // each inner array.
  on.Currents = {{1, 2, 3}, {4, 5}};
  on.Eon = {{1e-3, 2e-3, 3e-3}, {4e-3, 5e-3}};
  on.Coefficients.resize(2);
  on.Coefficients[1].Gamma = 7;
  d.SwitchingOnLosses.push_back(on);
  TLossFraction lf;
  lf.Description = "eigene";
  d.LossFractions.push_back(lf);
  d.ResistorLosses.UseACLossEstimation = true;
  d.lossmultiplicator = 3;
  return d;
}

TLossFraction SampleFraction() {
  TLossFraction lf;
  lf.ID = Guid::New();
  lf.Description = "T1 Leitend";
  lf.DeviceCurrentType = 6;
  lf.DeviceCurrentScale = 0.5;
  lf.SwitchingVoltageValue = 400;
  lf.CalcSwitchingOnLosses = true;
  lf.UseZth = true;
  lf.IntegrationBorderR = 2 * std::numbers::pi;
  return lf;
}

std::string Str(const ZPString& s) {
  // An empty string also has a non-null pointer here, in contrast to empty arrays. EXPECT is used
  // because ASSERT is only allowed in functions that return void.
  EXPECT_NE(s.Text, nullptr);
  EXPECT_EQ(s.Text[s.Length], '\0');
  return std::string(s.Text, s.Length);
}

TEST(PluginRecordsTest, CopiesEveryLevel) {
  TCircuitData c = SampleCircuit();
  TDevice d = SampleDevice();
  TLossFraction lf = SampleFraction();
  TCalcSettings s;
  s.IntegrationSteps = 250;
  s.UseRealModules = true;
  // The records must hold their own strings and arrays at every depth; the edits below reach a
  // string, a flat array and an element of a nested one.
  const PluginRecords r(c, d, lf, s);

  // Change the sources: the copies stay as they were built.
  c.Description = "x";
  c.General.LevelVoltagesValues[1] = 0;
  d.SwitchingOnLosses[0].Eon[1][1] = 0;
  lf.Description.clear();

  const ZPCircuitData& zc = *r.Circuit();
  EXPECT_EQ(Str(zc.Description), "Prüfschaltung");
  const auto id = c.ID.ToBytes();
  EXPECT_EQ(zc.ID.Data1, c.ID.Data1);
  EXPECT_EQ(zc.ID.Data2, c.ID.Data2);
  EXPECT_EQ(zc.ID.Data3, c.ID.Data3);
  // Data4 holds bytes 8 to 15 of the identifier, so its last element is byte 15. The first three
  // parts are compared as numbers, independent of byte order.
  EXPECT_EQ(zc.ID.Data4[7], id[15]);
  EXPECT_EQ(zc.DCAC.Iac_peak, 20);
  EXPECT_EQ(Str(zc.DCAC.Lac), "1,2e-3");
  EXPECT_EQ(zc.DCAC.cosphi_cap, 1);
  ASSERT_EQ(zc.DCDCs.Count, 1u);
  EXPECT_EQ(Str(zc.DCDCs.Items[0].DCDCType), "boost_ccm");
  EXPECT_EQ(zc.DCDCs.Items[0].Ddc, 0.4);
  ASSERT_EQ(zc.General.LevelVoltages.Count, 2u);
  EXPECT_EQ(Str(zc.General.LevelVoltages.Items[0]), "");
  EXPECT_EQ(Str(zc.General.LevelVoltages.Items[1]), "Uin/2");
  EXPECT_EQ(zc.General.LevelVoltagesValues.Items[1], 350);
  EXPECT_EQ(zc.General.Variables[7], 8.5);
  EXPECT_EQ(Str(zc.General.VariablesNames[7]), "k");
  EXPECT_EQ(Str(zc.General.VariablesNames[0]), "");
  ASSERT_EQ(zc.DeviceSetups.Count, 1u);
  EXPECT_EQ(zc.DeviceSetups.Items[0].UsedChipsInSerial, 2);
  EXPECT_EQ(zc.DeviceSetups.Items[0].UsedChipsInParallel, 1.5);
  EXPECT_EQ(zc.DeviceSetups.Items[0].JunctionTemperature, 125);

  const ZPDevice& zd = *r.Device();
  EXPECT_EQ(zd.DeviceType, DeviceIGBT);
  EXPECT_EQ(Str(zd.Identifier), "S1");
  EXPECT_EQ(Str(zd.Name), "");
  ASSERT_EQ(zd.Zth_r.Count, 2u);
  EXPECT_EQ(zd.Zth_r.Items[1], 0.2);
  EXPECT_EQ(zd.Zth_tau.Count, 0u);
  // An empty array has count 0 and a null pointer, so a reader must go by the count before
  // touching Items.
  EXPECT_EQ(zd.Zth_tau.Items, nullptr);
  ASSERT_EQ(zd.SwitchingOnLosses.Count, 1u);
  const ZPSwitchingOnLosses& on = zd.SwitchingOnLosses.Items[0];
  EXPECT_EQ(on.Temperature, 125);
  ASSERT_EQ(on.Voltages.Count, 2u);
  EXPECT_EQ(on.Voltages.Items[1], 600);
  ASSERT_EQ(on.Eon.Count, 2u);
  ASSERT_EQ(on.Eon.Items[1].Count, 2u);
  EXPECT_EQ(on.Eon.Items[1].Items[1], 5e-3);
  EXPECT_EQ(on.Currents.Items[0].Items[2], 3);
  ASSERT_EQ(on.Coefficients.Count, 2u);
  EXPECT_EQ(on.Coefficients.Items[1].Gamma, 7);
  EXPECT_EQ(zd.ConductionLosses.Count, 0u);
  EXPECT_EQ(zd.ResistorLosses.UseACLossEstimation, 1);
  ASSERT_EQ(zd.LossFractions.Count, 1u);
  EXPECT_EQ(Str(zd.LossFractions.Items[0].Description), "eigene");
  EXPECT_EQ(zd.lossmultiplicator, 3);

  const ZPLossFraction& zl = *r.LossFraction();
  EXPECT_EQ(Str(zl.Description), "T1 Leitend");
  EXPECT_EQ(zl.DeviceCurrentType, 6);
  EXPECT_EQ(zl.SwitchingVoltageValue, 400);
  EXPECT_EQ(zl.CalcSwitchingOnLosses, 1);
  EXPECT_EQ(zl.CalcSwitchingOffLosses, 0);
  EXPECT_EQ(zl.UseZth, 1);
  EXPECT_EQ(zl.IntegrationBorderR, 2 * std::numbers::pi);

  EXPECT_EQ(r.Settings()->IntegrationSteps, 250);
  // GridFrequency and the last flag below were not set in s, so 50 and 1 are the defaults of
  // TCalcSettings.
  EXPECT_EQ(r.Settings()->GridFrequency, 50);
  EXPECT_EQ(r.Settings()->UseRealModules, 1);
  EXPECT_EQ(r.Settings()->SetSwitchOffLossToZeroOnZeroCurrent, 1);
}

TEST_F(Plugins, ExampleEntryPointsSeeTheCopiedRecords) {
  Install(kFull);
  Install(kMinimal);
  Install(kNan);
  LoadPlugins();
  ASSERT_EQ(ZephalonPlugins().size(), 3u);
  const TZephalonPlugin& full = Plugin(0);
  const TZephalonPlugin& minimal = Plugin(1);
  const TZephalonPlugin& nan = Plugin(2);

  const TCircuitData c = SampleCircuit();
  const TDevice d = SampleDevice();
  const TLossFraction lf = SampleFraction();
  const TCalcSettings s;
  const PluginRecords r(c, d, lf, s);
  // 0.006 s less the shift of 0.001 s is a quarter of a 50 Hz period, so the sine is 1 and i is 20
  // · 0.5 = 10 A. The expected conduction loss is then 0.05 · 100 = 5 W and the switch-on energy
  // 1e-6 · 10 · 400 = 4 mJ.
  const double t = 0.006;
  const double i = 20 * 0.5 * std::sin(2 * std::numbers::pi * 50 * (t - 0.001));
  EXPECT_NEAR(full.Call(full.fct_CalcPcond, t, r), 0.05 * i * i, 1e-12);
  EXPECT_NEAR(full.Call(full.fct_CalcPswon, t, r), 1e-6 * std::fabs(i) * 400, 1e-15);
  EXPECT_NEAR(full.Call(full.fct_CalcPswoff, t, r), 2e-6 * std::fabs(i) * 400, 1e-15);
  EXPECT_NEAR(full.Call(full.fct_CalcPswrec, t, r), 0.5e-6 * std::fabs(i) * 400, 1e-15);
  EXPECT_NEAR(minimal.Call(minimal.fct_CalcPcond, t, r), 0.05 * i * i, 1e-12);
  // The minimal form has no such entry point; the null pointer gives 0 instead of being called.
  EXPECT_EQ(minimal.Call(minimal.fct_CalcPswon, t, r), 0);
  EXPECT_TRUE(std::isnan(nan.Call(nan.fct_CalcPcond, t, r)));
}

TEST_F(Plugins, CalculationScopeFixesTheEnabledFlags) {
  Install(kFull);
  LoadPlugins();
  TZephalonPlugin& p = Plugin(0);
  EXPECT_FALSE(p.CalcEnabled());
  p.Enabled = true;
  EXPECT_TRUE(p.CalcEnabled());  // outside a calculation: the live flag
  {
    // The scope captures the flags when it opens, so switching the plug-in off during a run cannot
    // mix results with and without it.
    PluginCalculationScope run;
    p.Enabled = false;
    EXPECT_TRUE(p.CalcEnabled());
    {
      PluginCalculationScope nested;  // does not read the flags again
      EXPECT_TRUE(p.CalcEnabled());
    }
    // Leaving the inner scope must not end the outer one: the captured value still holds here, and
    // the live flag counts again only after the outer scope closes.
    EXPECT_TRUE(p.CalcEnabled());
  }
  EXPECT_FALSE(p.CalcEnabled());
}

// ---------------------------------------------------------------- through the loss calculation

class PluginLosses : public Plugins {
 protected:
  void SetUp() override {
    Plugins::SetUp();
    // The base class has set the host by now. The engine is then filled with one circuit and two
    // devices, switch before diode, and rows 0 and 1 of the results follow that order.
    Engine().Reset();
    TCircuitData& c = Engine().CircuitData.emplace_back();
    c.Description = "Plain";
    c.DCAC.Pacmax = 10000;
    c.DCAC.Pderate = 100;
    c.DCAC.Uin = c.DCAC.Uinmax = 800;
    c.DCAC.Uinmin = 400;
    c.DCAC.Uac_rms = 230;
    c.DCAC.fsw_ac = 3000;
    c.DCAC.Lac = "0";
    c.DCAC.rac = 20;
    c.DCAC.cosphi = 1;
    c.General.NrOfVoltageLevels = 2;
    c.General.NrOfPhases = 3;
    c.General.LevelVoltages = {"0", "Uin"};
    for (uint8_t type : {DeviceIGBT, DeviceDiode}) {
      TDevice& d = Engine().Devices.emplace_back();
      d.ID = Guid::New();
      d.DeviceType = type;
      d.Identifier = type == DeviceIGBT ? "S1" : "D1";
      d.NumberOfParallelChipsPerModule = 1;
      d.lossmultiplicator = 1;
      d.MaxJunctionTemperature = 150;
      d.OnResistance = 0.05;
      d.ConductionLosses.emplace_back().Temperature = 125;  // curves the plug-in stands in for
      TLossFraction& lf = d.LossFractions.emplace_back();
      lf.ID = Guid::New();
      lf.Description = "Plugin";
      lf.DeviceCurrentType = 6;
      lf.DeviceCurrentScale = 0.5;
      lf.CalcConductionLosses = lf.CalcSwitchingOnLosses = lf.CalcSwitchingOffLosses = lf.CalcSwitchingRecLosses =
          true;
      lf.SwitchingVoltage = "600";
      lf.SwitchingFrequency = "3000";
      lf.CurrentRipple = "20";
      lf.IntegrationBorderR = 2 * std::numbers::pi;
      c.DeviceSetups.push_back({d.ID, 1, 1.0, 125});
    }
  }
  void TearDown() override {
    Plugins::TearDown();
    Engine().Reset();
  }
  void Enable(size_t i) { Plugin(i).Enabled = true; }
  const TDeviceLosses& Row(size_t i) { return Engine().DeviceLosses.at(i); }

  // 3 phases, 10 kW at 230 V: the current's amplitude in the fraction.
  const double ipk = std::numbers::sqrt2 * 10000.0 / 3 / 230 * 0.5;
  // Conduction: the mean of R i² over the period. Switching: 3 kHz events,
  // the mean of |sin| being 2/pi.
  const double pcond = 0.05 * ipk * ipk / 2;
  // With ipk about 10.25 A, pcond is about 2.63 W and pon about 11.74 W: 1e-6 · 600 · 10.25 J at
  // the peak, times 3000 per second and 2/pi. The plug-in's switch-off energy is twice and its
  // recovery energy half the switch-on energy.
  const double pon = 3000 * 1e-6 * 600 * ipk * 2 / std::numbers::pi;
};

TEST_F(PluginLosses, ExamplePluginSuppliesConductionAndSwitchingLosses) {
  Install(kFull);
  LoadPlugins();
  CalcSystemLosses(Engine().CircuitData[0]);
  EXPECT_EQ(Row(0).ConductionLosses, 0.0);  // not enabled yet
  EXPECT_EQ(Row(0).SwitchOnLosses, 0.0);

  Enable(0);
  const double total = CalcSystemLosses(Engine().CircuitData[0]);
  EXPECT_NEAR(Row(0).ConductionLosses, pcond, 1e-9 * pcond);
  EXPECT_NEAR(Row(0).SwitchOnLosses, pon, 1e-3 * pon);
  EXPECT_NEAR(Row(0).SwitchOffLosses, 2 * pon, 2e-3 * pon);
  EXPECT_EQ(Row(0).SwitchRecLosses, 0.0);  // a switch asks for no recovery energy
  EXPECT_NEAR(Row(1).ConductionLosses, pcond, 1e-9 * pcond);
  EXPECT_EQ(Row(1).SwitchOnLosses, 0.0);  // a diode asks for the recovery energy only
  EXPECT_NEAR(Row(1).SwitchRecLosses, pon / 2, 1e-3 * pon);
  // Both devices conduct, and 3.5 is made up of 1 for switch-on, 2 for switch-off and 0.5 for
  // recovery, which gives about 46.4 W.
  EXPECT_NEAR(total, 2 * pcond + 3.5 * pon, 1e-3 * total);
  EXPECT_TRUE(Engine().Reports.empty());
}

TEST_F(PluginLosses, LastEnabledPluginDecides) {
  Install(kFull);
  Install(kMinimal);  // only DLLGetName and DLLCalcPcond
  LoadPlugins();
  // With both enabled, the one at the higher index wins as a whole: the calculation does not fall
  // back to index 0 for an entry point that index 1 lacks.
  Enable(0);
  Enable(1);
  CalcSystemLosses(Engine().CircuitData[0]);
  // Conduction from the minimal one (the same physics); its missing switching
  // entry points leave all three energies at 0.
  EXPECT_NEAR(Row(0).ConductionLosses, pcond, 1e-9 * pcond);
  EXPECT_EQ(Row(0).SwitchOnLosses, 0.0);
  EXPECT_EQ(Row(0).SwitchOffLosses, 0.0);
  EXPECT_EQ(Row(1).SwitchRecLosses, 0.0);
}

TEST_F(PluginLosses, NanResultCountsZeroWithAReport) {
  Install(kNan);  // the full form with a conduction loss that is no number
  LoadPlugins();
  Enable(0);
  CalcSystemLosses(Engine().CircuitData[0]);
  EXPECT_EQ(Row(0).ConductionLosses, 0.0);
  // Only the invalid value is replaced; the switching losses from the same plug-in stay in the
  // result.
  EXPECT_NEAR(Row(0).SwitchOnLosses, pon, 1e-3 * pon);
  ASSERT_FALSE(Engine().Reports.empty());
  EXPECT_EQ(Engine().Reports[0].Messagetext, "Plugin lieferte keinen gültigen Wert; es wird 0 verwendet.");
  EXPECT_EQ(Engine().Reports[0].Device.substr(0, 2), "S1");
}

}  // namespace
