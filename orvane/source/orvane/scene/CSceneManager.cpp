// The scene manager's root, active camera and culler list.
#include "orvane/scene/CSceneManager.h"

#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/IBatchCompiler.h"
#include "orvane/video/IVideoDriver.h"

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

ISceneNode* CSceneManager::getCurrentRenderedNode(u32* argument, s32* key) const {
  if (argument) *argument = 0;
  if (key) *key = 0;
  return mCurrentNode;
}

namespace {
void collectVisible(ISceneNode* node, std::vector<ISceneNode*>& out) {
  if (!node->isTrulyVisible()) return;
  if (!node->onRegisterThroughDelegate(nullptr)) return;
  out.push_back(node);
  for (ISceneNode& child : node->getChildren()) collectVisible(&child, out);
}
}  // namespace

void CSceneManager::compile(const SSceneNodeArray& nodes, IBatchCompiler* compiler) {
  video::IVideoDriver* driver = compiler->getVideoDriver();
  driver->beginScene(0);
  std::vector<ISceneNode*> visible;
  for (const ISceneNodePtr& node : nodes) collectVisible(node ? node.get() : mRoot.get(), visible);
  for (ISceneNode* node : visible) {
    mCurrentNode = node;
    node->renderThroughDelegate(nullptr);
  }
  mCurrentNode = nullptr;
  if (driver->getFlags(video::EDF_IN_SCENE)) driver->flushBatch(true);
  compiler->finalize();
  driver->endScene();
}

}  // namespace orvane::scene
