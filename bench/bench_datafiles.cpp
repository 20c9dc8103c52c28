// Reading and writing a project of 50 devices with datasheet-sized curves.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "datafiles/projectfile.h"
#include "engine/state.h"

namespace {

// Times opening a project file, saving it, and building its XML document in memory. The first call
// of Shared fills the engine state with 50 generated devices and three presets and writes them to
// a temporary file, which all three benchmarks then load. The calls to Shared stand before the
// timed loops, so generating the project is not measured. The engine state is global, so the
// saving and document benchmarks load the file first instead of relying on what ran before.
std::vector<double> Points(int n, double scale) {
  std::vector<double> v(static_cast<size_t>(n));
  // The offset of 0.1 keeps the first value above zero, and the values rise evenly without
  // reaching the scale: 12 points at 600 run from 5 to 555.
  for (int i = 0; i < n; ++i) v[size_t(i)] = scale * (0.1 + i) / n;
  return v;
}

TDevice MakeDevice(int k) {
  TDevice d;
  d.ID = Guid::New();
  // Even k gives an IGBT and odd k a diode, so 50 devices are 25 of each.
  d.DeviceType = k % 2 ? DeviceDiode : DeviceIGBT;
  d.Name = "Modul " + std::to_string(k);
  d.Manufacturer = "Hersteller";
  d.Identifier = "T" + std::to_string(k);
  d.Current = 300;
  d.Voltage = 1200;
  d.NumberOfParallelChipsPerModule = 1;
  d.Zth_r = Points(4, 0.1);
  d.Zth_tau = Points(4, 0.01);
  d.ConductionLossTrendlineMethod = 1;
  for (int t : {25, 125, 150}) {
    TConductionLosses c;
    c.Temperature = t;
    c.Currents = Points(12, 600);
    c.VoltageDrops = Points(12, 2.5);
    d.ConductionLosses.push_back(c);
    TSwitchingOnLosses on;
    on.Temperature = t;
    TSwitchingOffLosses off;
    off.Temperature = t;
    TSwitchingRecLosses rec;
    rec.Temperature = t;
    // Voltages, currents and energies are parallel lists: the same index in each belongs to one
    // curve, so they must grow together.
    for (uint16_t u : {300, 600, 800}) {
      on.Voltages.push_back(u);
      on.Currents.push_back(Points(12, 600));
      on.Eon.push_back(Points(12, 0.05));
      off.Voltages.push_back(u);
      off.Currents.push_back(Points(12, 600));
      off.Eoff.push_back(Points(12, 0.06));
      rec.Voltages.push_back(u);
      rec.Currents.push_back(Points(12, 600));
      rec.Erec.push_back(Points(12, 0.02));
    }
    // All three loss records are filled for each temperature, but only those that fit the device
    // type are kept.
    if (d.DeviceType == DeviceIGBT) {
      d.SwitchingOnLosses.push_back(on);
      d.SwitchingOffLosses.push_back(off);
      TSwitchingOffRgLosses rg;
      rg.Temperature = t;
      rg.Resistors = Points(8, 20);
      rg.Eoff = Points(8, 0.06);
      d.SwitchingOffRgLosses.push_back(rg);
    } else {
      d.SwitchingRecLosses.push_back(rec);
    }
  }
  for (int f = 0; f < 2; ++f) {
    TLossFraction lf;
    lf.ID = Guid::New();
    lf.Description = "Anteil " + std::to_string(f);
    lf.SwitchingVoltage = "Uin";
    lf.SwitchingFrequency = "fsw_ac";
    lf.CurrentRipple = "rac";
    d.LossFractions.push_back(lf);
  }
  d.lossmultiplicator = 1;
  d.MaxJunctionTemperature = 150;
  return d;
}

struct Fixture {
  std::string dir, file;
  Fixture() {
    // The process number in the folder name keeps benchmark processes running at the same time out
    // of each other's files, which matters because the destructor deletes the whole folder.
    dir = (std::filesystem::temp_directory_path() / ("zp-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    file = dir + "/p50.zpj";
    Engine().Reset();
    for (int k = 0; k < 50; ++k) Engine().Devices.push_back(MakeDevice(k));
    for (int p = 0; p < 3; ++p) {
      TCircuitData c;
      c.ID = Guid::New();
      c.Description = "Preset " + std::to_string(p);
      c.DCDCs.resize(1);
      c.General.NrOfVoltageLevels = 2;
      c.General.LevelVoltages = {"0", "Uout1"};
      // Setups refer to devices by ID, so the devices must be in the engine before the presets are
      // built. Each preset gets 50 setups.
      for (const auto& d : Engine().Devices) c.DeviceSetups.push_back({d.ID, 1, 1.0, 125});
      Engine().CircuitData.push_back(c);
    }
    SaveProjectFile(file, ',');
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

// The static object is built on the first call and destroyed at program exit, when its folder goes
// too.
Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_OpenProject50(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) OpenProjectFile(f.file);
  state.counters["bytes"] = double(std::filesystem::file_size(f.file));
}
BENCHMARK(BM_OpenProject50)->Unit(benchmark::kMillisecond);

void BM_SaveProject50(benchmark::State& state) {
  Fixture& f = Shared();
  OpenProjectFile(f.file);
  // A separate output name leaves the shared input file as the fixture wrote it.
  const std::string out = f.dir + "/out.zpj";
  for (auto _ : state) SaveProjectFile(out, ',');
}
BENCHMARK(BM_SaveProject50)->Unit(benchmark::kMillisecond);

void BM_BuildProjectDocument50(benchmark::State& state) {
  Fixture& f = Shared();
  OpenProjectFile(f.file);
  for (auto _ : state) {
    XmlDocument doc;
    WriteProjectXML(doc, Engine().Devices, Engine().CircuitData, ProjectGUI(), ',');
    benchmark::DoNotOptimize(doc.SaveToBytes());
  }
}
BENCHMARK(BM_BuildProjectDocument50)->Unit(benchmark::kMillisecond);

}  // namespace
