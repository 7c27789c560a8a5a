// The scene manager. So far it keeps the root of the scene graph and the
// active camera, through which the scene is seen.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {

class CSceneManager : public IReferenceCounted {
 public:
  CSceneManager() : mRoot(new ISceneNode(nullptr, -1, ESNT_EMPTY)) {}
  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;

  // Every node of the scene hangs below this one.
  ISceneNode* getRootSceneNode() const { return mRoot.get(); }

  // Null while there is none.
  const CCameraSceneNodePtr& getActiveCamera() const { return mActiveCamera; }
  void setActiveCamera(const CCameraSceneNodePtr& camera) { mActiveCamera = camera; }

 private:
  ISceneNodePtr mRoot;
  CCameraSceneNodePtr mActiveCamera;
};

using CSceneManagerPtr = boost::intrusive_ptr<CSceneManager>;

}  // namespace orvane::scene
