#pragma once
// Read-only C copies of the records a loss plug-in receives (plugin_api.h),
// built once per loss fraction and operating point. The copies own all their
// texts and arrays; the program's records are never handed out.
#include <memory>
#include <vector>

#include "engine/model.h"
#include "engine/plugin_api.h"

class PluginRecords {
 public:
  PluginRecords(const TCircuitData& Circuit, const TDevice& Device, const TLossFraction& LossFraction,
                const TCalcSettings& Settings);
  ~PluginRecords();
  PluginRecords(const PluginRecords&) = delete;
  PluginRecords& operator=(const PluginRecords&) = delete;

  const ZPCircuitData* Circuit() const { return &circuit_; }
  const ZPDevice* Device() const { return &device_; }
  const ZPLossFraction* LossFraction() const { return &lossFraction_; }
  const ZPCalcSettings* Settings() const { return &settings_; }

 private:
  struct Store;
  std::unique_ptr<Store> store_;
  ZPCircuitData circuit_{};
  ZPDevice device_{};
  ZPLossFraction lossFraction_{};
  ZPCalcSettings settings_{};
};
