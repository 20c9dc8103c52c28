#pragma once
// The engine's view of the main window: the preset box, the evaluator, the
// progress windows, messages, plot colours, plug-in items and the services of
// the editors and views.
#include "engine/host.h"

class Tmainform;

class TmainformHost : public IHost {
 public:
  explicit TmainformHost(Tmainform& main) : main_(main) {}

  FormulaParser& MainParser() override;

  int PresetBoxCount() const override;
  std::string PresetBoxItem(int index) const override;
  void PresetBoxAdd(const std::string& text) override;
  void PresetBoxSetItem(int index, const std::string& text) override;
  void PresetBoxDelete(int index) override;
  void PresetBoxClear() override;
  int PresetBoxItemIndex() const override;
  void PresetBoxSetItemIndex(int index) override;

  void CalcProgressStart(const std::string& frameCaption, const std::string& label) override;
  void CalcProgressSetLabel(const std::string& label) override;
  void CalcProgressUpdate(int bar1, int bar2) override;
  // Lets pending input reach the progress window first, so a press of its
  // button is seen by the running loop.
  bool CalcProgressCancelPressed() override;
  void CalcProgressResetCancel() override;
  void CalcProgressClose() override;

  void ProcessingProgressStart(const std::string& label) override;
  void ProcessingProgressSetLabel(const std::string& label) override;
  void ProcessingProgressUpdate(int percent) override;
  void ProcessingProgressClose() override;

  // Delivers pending user input and timers; remote-control requests and
  // handed-over files wait until the run has ended.
  void ProcessEvents() override;
  void ShowMessage(const std::string& text) override;
  void QueueMessage(const std::string& text) override;
  void TaskbarProgressReset() override;
  void TaskbarProgressIndeterminate() override;
  void TaskbarProgressValue(int percent) override;
  void LongRunBegin() override;
  void LongRunEnd() override;
  bool LongRunActive() const override;
  std::vector<uint32_t> ColorArray() const override;
  std::string PluginFolder() const override;
  void AddPluginRibbonItems(int index, const std::string& name) override;

  int AntiAliasMode() const override;
  bool LessMessages() const override;
  std::string IGBTDatabasePath() const override;
  std::string MOSFETDatabasePath() const override;
  std::string DiodeDatabasePath() const override;
  std::string CircuitDatabasePath() const override;
  std::string ProjectDatabasePath() const override;
  std::string CurrentProjectfile() const override;
  InputRange InputRangeEdits() const override;
  void UpdateReportButton() override;
  void SetCurrentProjectFile(const std::string& path) override;
  void ProjectSaveAs() override;

 private:
  Tmainform& main_;
  bool calcProgressBusy_ = false;
  bool processingBusy_ = false;
};
