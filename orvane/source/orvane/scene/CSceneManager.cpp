// The scene manager's root, active camera and culler list.
#include "orvane/scene/CSceneManager.h"

#include "orvane/scene/CEmptySceneNode.h"

namespace orvane::scene {

CSceneManager::CSceneManager(const ICullerPtr& culler, video::IVideoDriver* driver)
    : mDriver(driver), mRoot(new CEmptySceneNode(-1)) {
  if (culler) mCullers.push_back(culler);
  mRoot->setSceneManager(this);
}

CSceneManager::~CSceneManager() {
  mActiveCamera = nullptr;
  // The nodes outlive the manager only through outside references: they
  // must not call back into it.
  mRoot->setSceneManager(nullptr);
}

void CSceneManager::setActiveCamera(const CCameraSceneNodePtr& camera) {
  if (camera == mActiveCamera) return;
  mActiveCamera = camera;
  for (const ICullerPtr& culler : std::vector<ICullerPtr>(mCullers)) culler->onActiveCameraChanged(this);
}

bool CSceneManager::setCuller(u32 index, const ICullerPtr& culler) {
  if (!culler || index >= mCullers.size()) return false;
  mCullers[index] = culler;
  return true;
}

}  // namespace orvane::scene
