// The scene manager. So far it keeps the root of the scene graph, the video
// driver it draws with, the active camera through which the scene is seen,
// and its cullers, which it tells when the active camera changes and which
// its nodes tell of their changes.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/ICuller.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

class CSceneManager : public IReferenceCounted {
 public:
  // The culler becomes the first of the list. The engine's default culler is
  // not built yet: without one the list starts empty.
  explicit CSceneManager(const ICullerPtr& culler = nullptr, video::IVideoDriver* driver = nullptr);
  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;
  ~CSceneManager() override;

  // Every node of the scene hangs below this one.
  ISceneNode* getRootSceneNode() const { return mRoot.get(); }
  // Null without one; not referenced.
  video::IVideoDriver* getVideoDriver() const { return mDriver; }

  // Null while there is none.
  const CCameraSceneNodePtr& getActiveCamera() const { return mActiveCamera; }
  // Tells every culler, in list order, when the camera changes.
  void setActiveCamera(const CCameraSceneNodePtr& camera);

  const std::vector<ICullerPtr>& getCullers() const { return mCullers; }
  // Replaces the culler at an index below the list's size; false otherwise
  // or for a null culler.
  bool setCuller(u32 index, const ICullerPtr& culler);

 private:
  video::IVideoDriver* mDriver;
  std::vector<ICullerPtr> mCullers;
  ISceneNodePtr mRoot;
  CCameraSceneNodePtr mActiveCamera;
};

using CSceneManagerPtr = boost::intrusive_ptr<CSceneManager>;

}  // namespace orvane::scene
