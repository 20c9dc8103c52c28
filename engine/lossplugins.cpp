#include "engine/lossplugins.h"

namespace {
std::vector<std::shared_ptr<ILossPlugin>>& List() {
  static std::vector<std::shared_ptr<ILossPlugin>> list;
  return list;
}
}  // namespace

const std::vector<std::shared_ptr<ILossPlugin>>& LossPlugins() { return List(); }

void SetLossPlugins(std::vector<std::shared_ptr<ILossPlugin>> plugins) { List() = std::move(plugins); }
