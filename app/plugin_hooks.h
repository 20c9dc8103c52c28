#pragma once
// Loading and unloading of the loss plug-ins. The loader itself belongs to the
// engine; these are the main window's calls into it.
class Tmainform;

namespace PluginHooks {

// Loads every plug-in of the plug-in folder and adds its ribbon items.
void LoadPlugins(Tmainform& main);
// Releases every loaded plug-in.
void UnloadPlugins(Tmainform& main);

}  // namespace PluginHooks
