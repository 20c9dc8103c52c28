#pragma once
// Helpers of the data-file tests: test data paths, a scratch folder, a host
// that records what the readers show, and file comparisons.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/projectgui.h"
#include "engine/headless_host.h"
#include "engine/state.h"

namespace testdata {

inline std::string Path(const std::string& name) {
  return std::string(ZEPHALON_TEST_DATA) + "/datafiles/" + name;
}

inline std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void Write(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

// A fresh folder for files a test writes.
inline std::string ScratchDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() / ("zp-datafiles-" + std::to_string(getpid())) / name;
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d.string();
}

// The fitted coefficients are recomputed by every read; comparisons of a
// hand-written file with what the program writes back leave them out.
inline std::string WithoutFits(const std::string& s) {
  static const std::regex fit("<(Alpha|Beta|Gamma)>[^<]*</");
  return std::regex_replace(s, fit, "<$1>*</");
}

// Records the progress window, messages and the project path.
class RecordingHost : public HeadlessHost {
 public:
  void ProcessingProgressStart(const std::string& label) override {
    HeadlessHost::ProcessingProgressStart(label);
    labels.push_back(label);
  }
  void ProcessingProgressSetLabel(const std::string& label) override { labels.push_back(label); }
  void ProcessingProgressUpdate(int percent) override {
    HeadlessHost::ProcessingProgressUpdate(percent);
    positions.push_back(percent);
  }
  void SetCurrentProjectFile(const std::string& path) override { projectFile = path; }
  void ProjectSaveAs() override { ++saveAsCalls; }

  std::vector<std::string> labels;
  std::vector<int> positions;
  std::string projectFile;
  int saveAsCalls = 0;
};

// Installs a RecordingHost and a clean engine state for one test.
struct HostScope {
  RecordingHost host;
  HostScope() {
    Engine().Reset();
    ProjectGUI() = TProjectGUI{};
    SetHost(&host);
  }
  ~HostScope() {
    SetHost(nullptr);
    Engine().Reset();
    ProjectGUI() = TProjectGUI{};
  }
};

}  // namespace testdata
