// The sprite manager, as far as it exists: the single instance.
#include "SpriteManager/SpriteManager.h"

#include "tbx/core/assert.h"

namespace {
CSpriteManager* sSingleton = nullptr;
}

CSpriteManager::CSpriteManager() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CSpriteManager::~CSpriteManager() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CSpriteManager* CSpriteManager::GetSingleton() { return sSingleton; }
