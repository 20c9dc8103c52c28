/*
 * Gives the engine one global access point to its surroundings and implements the in-memory host
 * used when no other is installed. Host() returns the installed host or else a single built-in
 * HeadlessHost.
 */
#include "engine/host.h"

#include "engine/headless_host.h"
#include "platform/formula/parser.h"

std::vector<uint32_t> IHost::ColorArray() const {
  return {0xFF0000, 0x0000FF, 0x00FF00, 0xFF00FF, 0xFFFF00, 0x800000, 0x000080,
          0x008000, 0x800080, 0x808000, 0x008080, 0xC0DCC0, 0xF0CAA6, 0x808080};
}

namespace {
IHost* g_host = nullptr;
}

IHost& Host() {
  if (g_host) return *g_host;
  // Built on first need and kept until the program ends, so its presets and counters persist
  // between calls.
  static HeadlessHost headless;
  return headless;
}

// The pointer is not owned: the host must outlive its use, and nullptr brings back the built-in
// one. It is unsynchronised, so set it before other threads call Host().
void SetHost(IHost* host) { g_host = host; }

HeadlessHost::HeadlessHost() : parser_(std::make_unique<FormulaParser>()) {}
HeadlessHost::~HeadlessHost() = default;

FormulaParser& HeadlessHost::MainParser() { return *parser_; }

std::string HeadlessHost::PresetBoxItem(int index) const {
  if (index < 0 || index >= PresetBoxCount()) return {};
  return items_[index];
}

void HeadlessHost::PresetBoxSetItem(int index, const std::string& text) {
  if (index >= 0 && index < PresetBoxCount()) items_[index] = text;
}

void HeadlessHost::PresetBoxDelete(int index) {
  if (index < 0 || index >= PresetBoxCount()) return;
  items_.erase(items_.begin() + index);
  // Deleting the only entry leaves -1, no selection.
  if (index_ >= PresetBoxCount()) index_ = PresetBoxCount() - 1;
}

void HeadlessHost::PresetBoxSetItemIndex(int index) {
  index_ = (index >= 0 && index < PresetBoxCount()) ? index : -1;
}

void HeadlessHost::CalcProgressStart(const std::string&, const std::string&) {
  calcProgressOpen = true;
  calcProgressUpdates = 0;
  // Drops a cancel pressed before the start; cancelAfter can still cancel during the run.
  cancel_ = false;
}

void HeadlessHost::CalcProgressUpdate(int bar1, int bar2) {
  ++calcProgressUpdates;
  lastBar1 = bar1;
  lastBar2 = bar2;
}

bool HeadlessHost::CalcProgressCancelPressed() {
  if (cancelAfter && cancelAfter(calcProgressUpdates)) cancel_ = true;
  return cancel_;
}
