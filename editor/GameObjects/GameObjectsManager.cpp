// The game-objects manager, as far as it exists: the single instance.
#include "GameObjects/GameObjectsManager.h"

#include "tbx/core/assert.h"

namespace {
CGameObjectsManager* sSingleton = nullptr;
}

CGameObjectsManager::CGameObjectsManager() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CGameObjectsManager::~CGameObjectsManager() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CGameObjectsManager* CGameObjectsManager::GetSingleton() { return sSingleton; }
