/*
 * Passes the main window's plug-in calls on to the engine's functions.
 */
#include "app/plugin_hooks.h"

#include "engine/plugins.h"

namespace PluginHooks {

void LoadPlugins(Tmainform& /*main*/) { ::LoadPlugins(); }
void UnloadPlugins(Tmainform& /*main*/) { ::UnloadPlugins(); }

}  // namespace PluginHooks
