// The process-wide table of node bindings, guarded by one mutex.
#include "orvane/scene/CNodeBindingsManager.h"

#include <algorithm>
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

std::vector<CSceneManager*>& sceneManagers() {
  static std::vector<CSceneManager*> managers;
  return managers;
}

}  // namespace

void CNodeBindingsManager::setSceneManager(CSceneManager* sceneManager) {
  TBX_ASSERT(sceneManager);
  if (!sceneManager) return;
  std::lock_guard<std::mutex> lock(tableMutex());
  if (std::find(sceneManagers().begin(), sceneManagers().end(), sceneManager) == sceneManagers().end())
    sceneManagers().push_back(sceneManager);
}

void CNodeBindingsManager::removeSceneManager(CSceneManager* sceneManager) {
  std::lock_guard<std::mutex> lock(tableMutex());
  std::erase(sceneManagers(), sceneManager);
}

bool CNodeBindingsManager::isSceneManagerRegistered(const CSceneManager* sceneManager) {
  std::lock_guard<std::mutex> lock(tableMutex());
  return std::find(sceneManagers().begin(), sceneManagers().end(), sceneManager) != sceneManagers().end();
}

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
