#pragma once
// What the engine needs of the main window, behind one interface. The main
// window implements it; HeadlessHost implements it for the driver, tests and
// benchmarks. Every method has a harmless default so a host overrides what it has.
#include <cstdint>
#include <string>
#include <vector>

class FormulaParser;

class IHost {
 public:
  virtual ~IHost() = default;

  // The formula evaluator of the GUI thread.
  virtual FormulaParser& MainParser() = 0;

  // The preset list box: one item per entry of CircuitData, same order; the
  // selected index names the current preset (-1: none).
  virtual int PresetBoxCount() const = 0;
  virtual std::string PresetBoxItem(int index) const = 0;
  virtual void PresetBoxAdd(const std::string& text) = 0;
  virtual void PresetBoxSetItem(int index, const std::string& text) = 0;
  virtual void PresetBoxDelete(int index) = 0;
  virtual void PresetBoxClear() = 0;
  virtual int PresetBoxItemIndex() const = 0;
  virtual void PresetBoxSetItemIndex(int index) = 0;

  // Calculation progress window (two bars, cancel button).
  virtual void CalcProgressStart(const std::string& /*frameCaption*/, const std::string& /*label*/) {}
  virtual void CalcProgressSetLabel(const std::string& /*label*/) {}
  // Bars in whole percent; the labels show them followed by "%", the taskbar
  // the overall (second) bar; then the window is refreshed.
  virtual void CalcProgressUpdate(int /*bar1*/, int /*bar2*/) {}
  virtual bool CalcProgressCancelPressed() { return false; }
  virtual void CalcProgressResetCancel() {}
  virtual void CalcProgressClose() {}

  // Processing progress window (one bar, no cancel), used while a project opens.
  virtual void ProcessingProgressStart(const std::string& /*label*/) {}
  virtual void ProcessingProgressSetLabel(const std::string& /*label*/) {}
  virtual void ProcessingProgressUpdate(int /*percent*/) {}
  virtual void ProcessingProgressClose() {}

  // Lets pending user input (the cancel button) through during a long run.
  virtual void ProcessEvents() {}

  // A message box with an OK button.
  virtual void ShowMessage(const std::string& /*text*/) {}

  // ---- efficiency, chip optimisation, plug-ins
  // A message box asked for by a thread other than the GUI thread (a plug-in's
  // message): the host shows it later on the GUI thread. Any thread may call it.
  virtual void QueueMessage(const std::string& /*text*/) {}
  // Taskbar progress back to none; called when a long run ends, however it ends.
  virtual void TaskbarProgressReset() {}
  // Taskbar progress of a run: busy without a value, or a value 0 to 100.
  virtual void TaskbarProgressIndeterminate() {}
  virtual void TaskbarProgressValue(int /*percent*/) {}
  // A long run begins or ends (the benchmark): while one is under way the
  // commands that change devices, presets, settings or the project are
  // disabled and closing is refused. Calls nest.
  virtual void LongRunBegin() {}
  virtual void LongRunEnd() {}
  virtual bool LongRunActive() const { return false; }

  // Plot colours (RGB packed red-lowest), the main window's ColorArray.
  virtual std::vector<uint32_t> ColorArray() const;

  // Folder of the loss plug-ins (absolute path).
  virtual std::string PluginFolder() const { return {}; }
  // Adds the ribbon items of plug-in `index` ("Konfiguration...", "Info...",
  // "Verwende Plugin") under its name.
  virtual void AddPluginRibbonItems(int /*index*/, const std::string& /*name*/) {}

  // ---- Main window services for the editors and views (shell).
  // Supersampling factor of the diagrams: 2 with antialiasing, else 1.
  virtual int AntiAliasMode() const { return 2; }
  // While set, the editors skip their explanatory hint boxes.
  virtual bool LessMessages() const { return false; }
  // Device database folders, absolute, with a trailing "/".
  virtual std::string IGBTDatabasePath() const { return {}; }
  virtual std::string MOSFETDatabasePath() const { return {}; }
  virtual std::string DiodeDatabasePath() const { return {}; }
  virtual std::string CircuitDatabasePath() const { return {}; }
  virtual std::string ProjectDatabasePath() const { return {}; }
  // Path of the open project; empty when it has no file yet.
  virtual std::string CurrentProjectfile() const { return {}; }
  // The preset panel's input-range edits as shown (read by the operating-area
  // view at every paint): V, V, A, kW, V, %.
  struct InputRange {
    double Uinmin = 0, Uinmax = 0, Iinmax = 0, Pout = 0, Umppmax = 0, Pderate = 0;
  };
  virtual InputRange InputRangeEdits() const { return {}; }
  // Shows the status bar's report button exactly when the report list is not empty.
  virtual void UpdateReportButton() {}

  // ---- data files
  // A project was opened from `path`: the main window keeps it as the path of
  // the open project and shows it in its status bar.
  virtual void SetCurrentProjectFile(const std::string& /*path*/) {}
  // Saving a project that has no file yet: runs the "save as" command, which
  // asks for a name and saves under it.
  virtual void ProjectSaveAs() {}
};

// The host of the running program; a HeadlessHost until the main window sets its own.
IHost& Host();
void SetHost(IHost* host);  // nullptr: back to the built-in headless host
