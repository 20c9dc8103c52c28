#include "app/plugin_hooks.h"

// TEMPORARY: the plug-in loader is built by a later step; until then no
// plug-in is loaded.

namespace PluginHooks {

void LoadPlugins(Tmainform& /*main*/) {}
void UnloadPlugins(Tmainform& /*main*/) {}

}  // namespace PluginHooks
