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

class ILossPlugin {
 public:
  virtual ~ILossPlugin() = default;
  virtual bool Enabled() const = 0;
  virtual bool Has(LossEntry entry) const = 0;
  // The conduction loss in W at t (CalcPcond) or the energy in J of the event
  // at t (the other three), for the whole device.
  virtual double Call(LossEntry entry, double t, const TCircuitData& Circuit, const TDevice& Device,
                      const TLossFraction& LossFraction, const TCalcSettings& Settings) = 0;
};

// The plug-ins in loading order.
const std::vector<std::shared_ptr<ILossPlugin>>& LossPlugins();
void SetLossPlugins(std::vector<std::shared_ptr<ILossPlugin>> plugins);
