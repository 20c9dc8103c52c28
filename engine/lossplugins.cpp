/*
 * Keeps the process-wide plug-in list and builds a call site's records on first use, without a
 * lock; the returned reference lives as long as its PluginCallArgs.
 */
#include "engine/lossplugins.h"

#include "engine/plugin_records.h"

PluginCallArgs::PluginCallArgs(const TCircuitData& Circuit, const TDevice& Device,
                               const TLossFraction& LossFraction, const TCalcSettings& Settings)
    : Circuit(Circuit), Device(Device), LossFraction(LossFraction), Settings(Settings) {}

// Defined here because destroying records_ needs the complete PluginRecords, which the header only
// forward-declares.
PluginCallArgs::~PluginCallArgs() = default;

const PluginRecords& PluginCallArgs::Records() {
  if (!records_) records_ = std::make_unique<PluginRecords>(Circuit, Device, LossFraction, Settings);
  return *records_;
}

namespace {
std::vector<std::shared_ptr<ILossPlugin>>& List() {
  static std::vector<std::shared_ptr<ILossPlugin>> list;
  return list;
}
}  // namespace

const std::vector<std::shared_ptr<ILossPlugin>>& LossPlugins() { return List(); }

void SetLossPlugins(std::vector<std::shared_ptr<ILossPlugin>> plugins) { List() = std::move(plugins); }
