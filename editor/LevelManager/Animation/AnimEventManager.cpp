// The animation-event manager, as far as it exists: the single instance.
#include "LevelManager/Animation/AnimEventManager.h"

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
}

CAnimEventManager* CAnimEventManager::GetSingleton() { return sSingleton; }
