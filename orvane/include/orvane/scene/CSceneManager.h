// The scene manager. So far it only keeps the active camera, through which
// the scene is seen.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/scene/CCameraSceneNode.h"

namespace orvane::scene {

class CSceneManager : public IReferenceCounted {
 public:
  CSceneManager() = default;
  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;

  // Null while there is none.
  const CCameraSceneNodePtr& getActiveCamera() const { return mActiveCamera; }
  void setActiveCamera(const CCameraSceneNodePtr& camera) { mActiveCamera = camera; }

 private:
  CCameraSceneNodePtr mActiveCamera;
};

using CSceneManagerPtr = boost::intrusive_ptr<CSceneManager>;

}  // namespace orvane::scene
