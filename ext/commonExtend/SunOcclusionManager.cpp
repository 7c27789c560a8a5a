// The sun-occlusion manager, as far as it exists: the single instance.
#include "commonExtend/SunOcclusionManager.h"

#include "tbx/core/assert.h"

namespace comext {

namespace {
CSunOcclusionManager* sInstance = nullptr;
}

CSunOcclusionManager::CSunOcclusionManager() {
  TBX_ASSERT_MSG(sInstance == nullptr, "0 == Singleton");
  sInstance = this;
}

CSunOcclusionManager::~CSunOcclusionManager() {
  TBX_ASSERT_MSG(sInstance != nullptr, "Singleton");
  if (sInstance == this) sInstance = nullptr;
}

CSunOcclusionManager* CSunOcclusionManager::GetInstance() { return sInstance; }

}  // namespace comext
