// The animation streaming manager's instance; it caches no blocks yet.
#include "orvane/collada/CColladaAnimationStreamingManager.h"

#include <atomic>

namespace orvane::collada {
namespace {

std::atomic<CColladaAnimationStreamingManager*> sInstance{nullptr};

}  // namespace

CColladaAnimationStreamingManager* CColladaAnimationStreamingManager::getInst() { return sInstance.load(); }

CColladaAnimationStreamingManager::CColladaAnimationStreamingManager() { sInstance.store(this); }

CColladaAnimationStreamingManager::~CColladaAnimationStreamingManager() {
  CColladaAnimationStreamingManager* self = this;
  sInstance.compare_exchange_strong(self, nullptr);
}

void CColladaAnimationStreamingManager::removeFileData(const std::string& fileName) { (void)fileName; }

}  // namespace orvane::collada
