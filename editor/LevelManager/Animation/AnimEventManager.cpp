// The animation-event manager: the shared event sets by template name.
#include "LevelManager/Animation/AnimEventManager.h"

#include "LevelManager/Animation/AnimEvent.h"
#include "tbx/core/assert.h"

namespace {
CAnimEventManager* sSingleton = nullptr;
}

CAnimEventManager::CAnimEventManager() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CAnimEventManager::~CAnimEventManager() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
  for (auto& [key, set] : m_sets) delete set;
}

CAnimEventManager* CAnimEventManager::GetSingleton() { return sSingleton; }

CAnimEventSet* CAnimEventManager::Find(const wxString& key) const {
  const auto found = m_sets.find(key);
  return found == m_sets.end() ? nullptr : found->second;
}

CAnimEventSet* CAnimEventManager::Register(const wxString& key, CAnimEventSet* set) {
  if (key.empty()) return nullptr;
  if (!set) set = new CAnimEventSet;
  CAnimEventSet*& entry = m_sets[key];
  if (entry != set) ++m_generation;
  if (entry && entry != set) delete entry;
  entry = set;
  return set;
}

void CAnimEventManager::Remove(const wxString& key) {
  const auto found = m_sets.find(key);
  if (found == m_sets.end()) return;
  delete found->second;
  m_sets.erase(found);
  ++m_generation;
}
