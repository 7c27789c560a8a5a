// The collision manager, as far as it exists: the single instance.
#include "LevelManager/Collisions/CollisionManager.h"

#include "tbx/core/assert.h"

namespace {
CCollisionManager* sSingleton = nullptr;
}

CCollisionManager::CCollisionManager() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CCollisionManager::~CCollisionManager() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CCollisionManager* GetCollisionManager() { return sSingleton; }
