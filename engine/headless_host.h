#pragma once
// IHost for the driver, tests and benchmarks: a preset list in memory, its own
// evaluator, progress calls counted so tests can see them.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/host.h"

class HeadlessHost : public IHost {
 public:
  HeadlessHost();
  ~HeadlessHost() override;

  FormulaParser& MainParser() override;

  int PresetBoxCount() const override { return static_cast<int>(items_.size()); }
  std::string PresetBoxItem(int index) const override;
  void PresetBoxAdd(const std::string& text) override { items_.push_back(text); }
  void PresetBoxSetItem(int index, const std::string& text) override;
  void PresetBoxDelete(int index) override;
  void PresetBoxClear() override {
    items_.clear();
    index_ = -1;
  }
  int PresetBoxItemIndex() const override { return index_; }
  void PresetBoxSetItemIndex(int index) override;

  void CalcProgressStart(const std::string& caption, const std::string& label) override;
  void CalcProgressUpdate(int bar1, int bar2) override;
  bool CalcProgressCancelPressed() override;
  void CalcProgressResetCancel() override { cancel_ = false; }
  void CalcProgressClose() override { calcProgressOpen = false; }
  void ProcessingProgressStart(const std::string&) override { processingProgressOpen = true; }
  void ProcessingProgressUpdate(int percent) override { processingProgressLast = percent; }
  void ProcessingProgressClose() override { processingProgressOpen = false; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::string PluginFolder() const override { return pluginFolder; }
  void QueueMessage(const std::string& text) override {
    std::lock_guard lock(queueMutex_);
    queuedMessages_.push_back(text);
  }
  void TaskbarProgressReset() override { ++taskbarResets; }
  void AddPluginRibbonItems(int index, const std::string& name) override {
    ribbonItems.emplace_back(index, name);
  }

  // Test hooks.
  void PressCancel() { cancel_ = true; }
  // Called with the number of CalcProgressUpdate calls so far, before each
  // cancel poll; returning true presses cancel.
  std::function<bool(int)> cancelAfter;
  bool calcProgressOpen = false;
  int calcProgressUpdates = 0;
  int lastBar1 = 0, lastBar2 = 0;
  bool processingProgressOpen = false;
  int processingProgressLast = 0;
  std::vector<std::string> messages;
  std::string pluginFolder;
  int taskbarResets = 0;
  std::vector<std::pair<int, std::string>> ribbonItems;
  // The messages queued so far, taken out of the queue.
  std::vector<std::string> TakeQueuedMessages() {
    std::lock_guard lock(queueMutex_);
    return std::exchange(queuedMessages_, {});
  }

 private:
  std::unique_ptr<FormulaParser> parser_;
  std::vector<std::string> items_;
  int index_ = -1;
  bool cancel_ = false;
  std::mutex queueMutex_;
  std::vector<std::string> queuedMessages_;
};
