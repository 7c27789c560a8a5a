// The sun-occlusion manager, as far as it exists: the single instance, and
// the load, save and rebuild requests it cannot serve yet.
#include "commonExtend/SunOcclusionManager.h"

#include <string>

#include "orvane/os.h"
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

bool CSunOcclusionManager::Load(const char* path) {
  const std::string text =
      std::string("SunOcclusion: loading \"") + (path ? path : "") + "\" is not built yet.";
  orvane::os::log(text.c_str(), orvane::ELL_WARNING);
  return false;
}

bool CSunOcclusionManager::Save(const char* path) {
  const std::string text =
      std::string("SunOcclusion: saving \"") + (path ? path : "") + "\" is not built yet.";
  orvane::os::log(text.c_str(), orvane::ELL_WARNING);
  return false;
}

void CSunOcclusionManager::Rebuild(float distance, float step) {
  orvane::os::logf(orvane::ELL_WARNING, "SunOcclusion: rebuilding (%f, %f) is not built yet.",
                   static_cast<double>(distance), static_cast<double>(step));
}

}  // namespace comext
