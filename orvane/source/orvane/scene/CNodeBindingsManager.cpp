// The process-wide table of node bindings, guarded by one mutex.
#include "orvane/scene/CNodeBindingsManager.h"

#include <mutex>

#include "tbx/core/assert.h"

namespace orvane::scene {
namespace {

std::mutex& tableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<CNodeBindingsManager::SBinding>& table() {
  static std::vector<CNodeBindingsManager::SBinding> bindings;
  return bindings;
}

}  // namespace

void CNodeBindingsManager::addBinding(const char* nodeId, const char* anchorId, f32 weight, bool flag) {
  TBX_ASSERT(nodeId && anchorId);
  if (!nodeId || !anchorId) return;
  std::lock_guard<std::mutex> lock(tableMutex());
  table().push_back({nodeId, anchorId, weight, flag});
}

std::vector<CNodeBindingsManager::SBinding> CNodeBindingsManager::getBindings() {
  std::lock_guard<std::mutex> lock(tableMutex());
  return table();
}

void CNodeBindingsManager::clearBindings() {
  std::lock_guard<std::mutex> lock(tableMutex());
  table().clear();
}

}  // namespace orvane::scene
