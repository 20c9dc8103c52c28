#pragma once
// Loss plug-ins: shared libraries in the program's plug-in folder that supply
// the losses of loss fractions with current type 6 (plugin_api.h is their
// interface). Loaded once on the GUI thread when the main window is created,
// unloaded when it closes. A plug-in runs inside the program with its rights.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/lossplugins.h"
#include "engine/plugin_api.h"
#include "platform/plugin/shared_library.h"

class PluginRecords;

struct TZephalonPlugin {
  std::string FileName;  // absolute path of the library file
  uintptr_t Handle = 0;  // 0: the library could not be loaded
  std::string Name;      // from "DLLGetName"; empty when it has none
  // Ticked by the user ("Verwende Plugin"); false after loading. Toggled on
  // the GUI thread, read by calculations through CalcEnabled().
  std::atomic<bool> Enabled{false};

  ZPCreateFn fct_Create = nullptr;
  ZPProcedureFn fct_Destroy = nullptr;
  ZPProcedureFn fct_Configure = nullptr;
  ZPProcedureFn fct_About = nullptr;
  ZPCalcFn fct_CalcPcond = nullptr;
  ZPCalcFn fct_CalcPswon = nullptr;
  ZPCalcFn fct_CalcPswoff = nullptr;
  ZPCalcFn fct_CalcPswrec = nullptr;
  void* fct_SendMessage = nullptr;  // looked up, never called

  // Whether the plug-in takes part in the calculation under way: the value of
  // Enabled when the outermost PluginCalculationScope began, or Enabled itself
  // outside every scope.
  bool CalcEnabled() const;

  // The entry point's result for the prepared records (NaN passes through);
  // 0 when the plug-in lacks the entry point.
  double Call(ZPCalcFn fn, double t, const PluginRecords& Records) const;
  // The loss entry point, nullptr when the library lacks it.
  ZPCalcFn EntryPoint(LossEntry entry) const;

  SharedLibrary Library;
  std::atomic<bool> calcEnabled_{false};
};

// The loaded plug-ins in loading order; index i is the plug-in number in the
// names of its ribbon items. Changed only by LoadPlugins and UnloadPlugins,
// which also hand the list to the loss calculation (LossPlugins()).
std::vector<std::shared_ptr<TZephalonPlugin>>& ZephalonPlugins();

// Unloads what was loaded, then loads every "*.so" regular, non-hidden file of
// Host().PluginFolder() (an absolute path) in name order: looks up the entry
// points, reads the name, calls "DLLCreate" with PluginMessageCallback and asks
// the host for the plug-in's ribbon items. A file that is no loadable library
// gives an entry without handle and no message; an error while loading one
// file shows "Fehler bei Laden von Plugin "<file name>"" and loading goes on.
void LoadPlugins();

// For every entry with a handle: "DLLDestroy" when present, then the library is
// released. The list is emptied.
void UnloadPlugins();

// The click on a plug-in ribbon item, by the item's component name
// ("PluginConfigRibbonBtn" i, "PluginAboutRibbonBtn" i, "PluginEnabledRibbonBtn"
// i). Configure and about call the plug-in's entry point when it has one; the
// enable item toggles Enabled and returns its new state (the item's down
// state). Other names do nothing.
std::optional<bool> PluginRibbonBtnClick(const std::string& ComponentName);

// The callback every plug-in receives in "DLLCreate". Shows the plug-in's
// message in a message box; from a thread other than the GUI thread the
// message is queued to the GUI thread.
extern "C" void PluginMessageCallback(uint16_t Msg, const ZPVariant* Data1, const ZPVariant* Data2);

// The text that box shows, and the text form of one value (empty for none).
std::string PluginMessageText(uint16_t Msg, const ZPVariant* Data1, const ZPVariant* Data2);
std::string PluginVariantText(const ZPVariant* Value, char DecimalSeparator);

// Fixes the plug-ins' enabled flags for one calculation or run: the outermost
// scope reads every Enabled once; nested scopes, also those of the workers of a
// run, use those values.
class PluginCalculationScope {
 public:
  PluginCalculationScope();
  ~PluginCalculationScope();
  PluginCalculationScope(const PluginCalculationScope&) = delete;
  PluginCalculationScope& operator=(const PluginCalculationScope&) = delete;
};
