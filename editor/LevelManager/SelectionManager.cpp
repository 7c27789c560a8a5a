// The selection manager, as far as it exists: the single instance.
#include "LevelManager/SelectionManager.h"

#include "tbx/core/assert.h"

namespace {
CSelectionManager* sSingleton = nullptr;
}

CSelectionManager::CSelectionManager() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CSelectionManager::~CSelectionManager() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CSelectionManager* CSelectionManager::GetSingleton() { return sSingleton; }

bool CSelectionManager::Exists() { return sSingleton != nullptr; }
