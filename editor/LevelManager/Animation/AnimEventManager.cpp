// The animation-event manager: the shared event sets by template name.
#include "LevelManager/Animation/AnimEventManager.h"

#include "LevelManager/Animation/AnimEvent.h"
#include "tbx/core/assert.h"

namespace {
CAnimEventManager* sAnimEventManager = nullptr;
// Generations are drawn from one count for every manager: a manager made
// where an earlier one lived never repeats that one's generation, so a set
// found earlier is never taken for one of the new manager's.
unsigned sAnimEventManagerGenerations = 0;
}

CAnimEventManager::CAnimEventManager() {
  TBX_ASSERT_MSG(sAnimEventManager == nullptr, "0 == Singleton");
  sAnimEventManager = this;
  m_generation = ++sAnimEventManagerGenerations;
}

CAnimEventManager::~CAnimEventManager() {
  TBX_ASSERT_MSG(sAnimEventManager != nullptr, "Singleton");
  if (sAnimEventManager == this) sAnimEventManager = nullptr;
  for (auto& [key, set] : m_sets) delete set;
}

CAnimEventManager* CAnimEventManager::GetSingleton() { return sAnimEventManager; }

CAnimEventSet* CAnimEventManager::Find(const wxString& key) const {
  const auto found = m_sets.find(key);
  return found == m_sets.end() ? nullptr : found->second;
}

CAnimEventSet* CAnimEventManager::Register(const wxString& key, CAnimEventSet* set) {
  if (key.empty()) return nullptr;
  if (!set) set = new CAnimEventSet;
  CAnimEventSet*& entry = m_sets[key];
  if (entry != set) m_generation = ++sAnimEventManagerGenerations;
  if (entry && entry != set) delete entry;
  entry = set;
  return set;
}

void CAnimEventManager::Remove(const wxString& key) {
  const auto found = m_sets.find(key);
  if (found == m_sets.end()) return;
  delete found->second;
  m_sets.erase(found);
  m_generation = ++sAnimEventManagerGenerations;
}
