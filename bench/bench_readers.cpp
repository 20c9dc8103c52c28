// Opening projects whose lists the file makes long: 100,000 thermal terms,
// 100,000 device setups, and the memory of opening a 100 MB file.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "datafiles/projectfile.h"
#include "engine/state.h"

namespace {

const char kDevice[] = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

// Leaves the root element open, so a caller has to append the closing Zephalon tag.
std::string Head() {
  return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n<Zephalon>\r\n";
}

// One IGBT whose thermal impedance has `terms` Foster terms.
std::string ThermalProject(size_t terms) {
  std::string s = Head();
  s += "  <Devices>\r\n    <" + std::string(kDevice) + ">\r\n      <DeviceType>1</DeviceType>\r\n";
  // The count stands ahead of the terms and matches them, with indices from 0 to terms - 1.
  // Numbers carry a decimal comma.
  s += "      <Zth_count>" + std::to_string(terms) + "</Zth_count>\r\n";
  for (size_t i = 0; i < terms; ++i) {
    const std::string n = std::to_string(i);
    s += "      <Zth_r" + n + ">1,00000000000000000E-3</Zth_r" + n + ">\r\n";
    s += "      <Zth_tau" + n + ">2,50000000000000000E-2</Zth_tau" + n + ">\r\n";
  }
  s += "    </" + std::string(kDevice) + ">\r\n  </Devices>\r\n</Zephalon>\r\n";
  return s;
}

// One preset with `count` device setups.
std::string SetupProject(size_t count) {
  std::string s = Head();
  s += "  <CircuitData>\r\n    <A1B2C3D4-E5F6-4789-9ABC-DEF012345678>\r\n      <Description>Viele</Description>\r\n";
  s += "      <General>\r\n        <DeviceSetups>\r\n          <Count>" + std::to_string(count) + "</Count>\r\n";
  char id[40];
  for (size_t k = 0; k < count; ++k) {
    const std::string n = std::to_string(k);
    // Twelve padded hex digits keep the IDs distinct and equally long: k = 255 ends in
    // 0000000000FF. The 36 characters and the terminator fit the 40 bytes of id.
    std::snprintf(id, sizeof id, "3F2504E0-4F89-41D3-9A0C-%012zX", k);
    s += "          <ID" + n + ">" + id + "</ID" + n + ">\r\n";
    s += "          <UsedChipsInSerial" + n + ">1</UsedChipsInSerial" + n + ">\r\n";
    s += "          <UsedChipsInParallel" + n + ">1,00000000000000000E+0</UsedChipsInParallel" + n + ">\r\n";
    s += "          <JunctionTemperature" + n + ">125</JunctionTemperature" + n + ">\r\n";
  }
  s += "        </DeviceSetups>\r\n      </General>\r\n    </A1B2C3D4-E5F6-4789-9ABC-DEF012345678>\r\n";
  s += "  </CircuitData>\r\n</Zephalon>\r\n";
  return s;
}

// 100 MB of empty elements: more elements than the reader takes.
std::string EmptyElements(size_t bytes) {
  std::string s = "<Zephalon>";
  // The loop stops below `bytes` and the closing tag takes 11 more, so the string being filled
  // never has to grow. For 100,000,000 bytes this gives about 25 million elements.
  s.reserve(bytes + 16);
  while (s.size() + 4 < bytes) s += "<a/>";
  return s + "</Zephalon>";
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  // The process number keeps parallel runs apart. Cleanup builds the same name again, so both have
  // to change together.
  const auto dir = std::filesystem::temp_directory_path() / ("zp-bench-readers-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  // The temporary stream is closed at the end of this statement, so the file is flushed before its
  // path is handed out.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A value of /proc/self/status in kB ("VmHWM", "VmRSS").
double StatusKb(const char* key) {
  // Matches the key as a prefix of the line; stod skips the blanks after the colon and stops
  // before "kB". Gives 0 if no line starts with the key.
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(line.find(':') + 1));
  return 0;
}

// Starts a new peak of the resident set at the current size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Open(benchmark::State& state, const std::string& path) {
  // No reset between the iterations: each open starts from the state that the one before left.
  for (auto _ : state) OpenProjectFile(path);
  state.counters["fileMB"] = double(std::filesystem::file_size(path)) / 1e6;
}

void BM_OpenThermalTerms100k(benchmark::State& state) {
  // Static, so the file is generated once although the library may call this function several
  // times while it looks for an iteration count.
  static const std::string path = WriteTemp("zth100k.zpj", ThermalProject(100000));
  Open(state, path);
  // Read after the loop, this shows how many terms arrived, to compare with the 100,000 written.
  state.counters["terms"] = double(Engine().Devices.at(0).Zth_r.size());
}
BENCHMARK(BM_OpenThermalTerms100k)->Unit(benchmark::kMillisecond);

void BM_OpenDeviceSetups100k(benchmark::State& state) {
  static const std::string path = WriteTemp("setups100k.zpj", SetupProject(100000));
  Open(state, path);
  state.counters["setups"] = double(Engine().CircuitData.at(0).DeviceSetups.size());
}
BENCHMARK(BM_OpenDeviceSetups100k)->Unit(benchmark::kMillisecond);

// About 1 MB in shapes that once made reading slow: many attributes on one
// element, deep nesting, many empty devices (each reported), a long level list.
std::string Shape(int shape) {
  // The loops test the size before they append, so a text passes the target by at most one append
  // and the closing tags.
  const size_t target = 1000000;
  std::string s = Head();
  switch (shape) {
    case 0:
      s += "<Info";
      // The number makes each attribute name unique, as XML demands within one element.
      for (size_t i = 0; s.size() < target; ++i) s += " a" + std::to_string(i) + "=\"1\"";
      s += "/>";
      break;
    case 1:
      while (s.size() < target) {
        // One block is 250 levels deep and 1,750 bytes long (250 × 3 + 250 × 4). Blocks follow
        // each other as siblings, so the depth stays bounded while the size grows.
        for (int d = 0; d < 250; ++d) s += "<a>";
        for (int d = 0; d < 250; ++d) s += "</a>";
      }
      break;
    case 2: {
      s += "<Devices>";
      char id[48];
      for (size_t k = 0; s.size() < target; ++k) {
        // The brackets and the slash are part of the buffer here: 39 characters and the
        // terminator.
        std::snprintf(id, sizeof id, "<3F2504E0-4F89-41D3-9A0C-%012zX/>", k);
        s += id;
      }
      s += "</Devices>";
      break;
    }
    default:
      // The preset declares 2 levels, but the list goes on to about 34,000 voltages.
      s += "<CircuitData><A1B2C3D4-E5F6-4789-9ABC-DEF012345678><General><NumberOfVoltageLevels>2"
           "</NumberOfVoltageLevels><LevelVoltages>";
      for (size_t k = 0; s.size() < target; ++k) s += "<Voltage" + std::to_string(k) + ">0</Voltage" + std::to_string(k) + ">";
      s += "</LevelVoltages></General></A1B2C3D4-E5F6-4789-9ABC-DEF012345678></CircuitData>";
  }
  return s + "</Zephalon>\r\n";
}

void BM_Open1MBShapes(benchmark::State& state) {
  const std::string path = WriteTemp("shape" + std::to_string(state.range(0)) + ".zpj", Shape(int(state.range(0))));
  for (auto _ : state) {
    // The reset lies inside the timed loop, so releasing the previous project counts towards the
    // time.
    Engine().Reset();
    OpenProjectFile(path);
  }
  state.counters["fileMB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_Open1MBShapes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Peak memory above the resident set before the open, per byte of the file.
void PeakOfOpening(benchmark::State& state, const std::string& path, bool refused) {
  double peak = 0;
  for (auto _ : state) {
    Engine().Reset();
    malloc_trim(0);  // memory freed before does not hide the peak
    ResetPeak();
    // Taken after the trim and the peak reset, so that the difference below covers the opening
    // alone.
    const double before = StatusKb("VmRSS:");
    try {
      OpenProjectFile(path);
      // Either outcome can be the expected one: `refused` says whether the open has to throw, and
      // the other result marks the run as failed.
      if (refused) state.SkipWithError("opened");
    } catch (const std::exception&) {
      if (!refused) state.SkipWithError("refused");
    }
    peak = StatusKb("VmHWM:") - before;
  }
  const double mb = double(std::filesystem::file_size(path)) / 1e6;
  state.counters["fileMB"] = mb;
  state.counters["peakMB"] = peak / 1e3;
  // The status values are in kB, so dividing by 1e3 gives MB. A rise of 300,000 kB for a 100 MB
  // file yields 3.
  state.counters["peakPerFileByte"] = peak / 1e3 / mb;
  // Drops the large project so that it does not burden the benchmarks that follow.
  Engine().Reset();
}

void BM_PeakMemoryOpen100MBThermalTerms(benchmark::State& state) {
  // About 100 MB: 1,05 million terms of 95 bytes each.
  static const std::string path = WriteTemp("zth100mb.zpj", ThermalProject(1050000));
  PeakOfOpening(state, path, false);
}
// One iteration is enough, since the peak is overwritten by each pass and not averaged.
BENCHMARK(BM_PeakMemoryOpen100MBThermalTerms)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakMemoryOpen100MBEmptyElements(benchmark::State& state) {
  static const std::string path = WriteTemp("empty100mb.zpj", EmptyElements(100000000));
  PeakOfOpening(state, path, true);
}
BENCHMARK(BM_PeakMemoryOpen100MBEmptyElements)->Unit(benchmark::kMillisecond)->Iterations(1);

// The destructor of this static object runs at normal program exit, after the benchmarks, because
// the static paths are reused between calls.
struct Cleanup {
  ~Cleanup() {
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                ("zp-bench-readers-" + std::to_string(getpid())));
  }
} cleanup;

}  // namespace
