#pragma once
// The loss plug-ins as the loss calculation sees them: an ordered list of
// entries, each possibly enabled, each with some of the four loss entry
// points. The plug-in loader fills the list; tests install doubles.
//
// The list is not changed while calculations run; Enabled() may be toggled on
// the GUI thread at any time and is read without locks, so implementations
// keep it atomic. The entry points are called from several threads at once.
#include <memory>
#include <vector>

#include "engine/model.h"

enum class LossEntry { CalcPcond, CalcPswon, CalcPswoff, CalcPswrec };

class PluginRecords;

// The records of the plug-in calls of one loss fraction at one operating point,
// with their read-only C copies, built at the first call that needs them.
class PluginCallArgs {
 public:
  PluginCallArgs(const TCircuitData& Circuit, const TDevice& Device, const TLossFraction& LossFraction,
                 const TCalcSettings& Settings);
  ~PluginCallArgs();
  PluginCallArgs(const PluginCallArgs&) = delete;
  PluginCallArgs& operator=(const PluginCallArgs&) = delete;

  const TCircuitData& Circuit;
  const TDevice& Device;
  const TLossFraction& LossFraction;
  const TCalcSettings& Settings;
  const PluginRecords& Records();

 private:
  std::unique_ptr<PluginRecords> records_;
};

class ILossPlugin {
 public:
  virtual ~ILossPlugin() = default;
  virtual bool Enabled() const = 0;
  virtual bool Has(LossEntry entry) const = 0;
  // The conduction loss in W at t (CalcPcond) or the energy in J of the event
  // at t (the other three), for the whole device.
  virtual double Call(LossEntry entry, double t, const TCircuitData& Circuit, const TDevice& Device,
                      const TLossFraction& LossFraction, const TCalcSettings& Settings) = 0;
  // The same with the records of the call site; their copies are reused for
  // every call of that site.
  virtual double Call(LossEntry entry, double t, PluginCallArgs& Args) {
    return Call(entry, t, Args.Circuit, Args.Device, Args.LossFraction, Args.Settings);
  }
};

// The plug-ins in loading order.
const std::vector<std::shared_ptr<ILossPlugin>>& LossPlugins();
void SetLossPlugins(std::vector<std::shared_ptr<ILossPlugin>> plugins);
