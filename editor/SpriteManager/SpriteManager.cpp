// The sprite manager, as far as it exists: the single instance.
#include "SpriteManager/SpriteManager.h"

#include "tbx/core/assert.h"

namespace {
CSpriteManager* sSpriteManager = nullptr;
}

CSpriteManager::CSpriteManager() {
  TBX_ASSERT_MSG(sSpriteManager == nullptr, "0 == Singleton");
  sSpriteManager = this;
}

CSpriteManager::~CSpriteManager() {
  TBX_ASSERT_MSG(sSpriteManager != nullptr, "Singleton");
  if (sSpriteManager == this) sSpriteManager = nullptr;
}

CSpriteManager* CSpriteManager::GetSingleton() { return sSpriteManager; }
