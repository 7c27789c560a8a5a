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

class IBatchCompiler;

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

  // The node being rendered, with its argument and key through the outputs
  // that are given; null outside a rendering.
  ISceneNode* getCurrentRenderedNode(u32* argument = nullptr, s32* key = nullptr) const;
  // Renders the truly visible nodes of the subtrees of the nodes (a null
  // entry stands for the root) into the batch compiler's driver, inside a
  // scene, asks it to draw its pending batch, then finalizes the compiler.
  // A stand-in until the render lists are built: no lists, no sorting.
  void compile(const SSceneNodeArray& nodes, IBatchCompiler* compiler);

 private:
  video::IVideoDriver* mDriver;
  std::vector<ICullerPtr> mCullers;
  ISceneNodePtr mRoot;
  CCameraSceneNodePtr mActiveCamera;
  ISceneNode* mCurrentNode = nullptr;
};

using CSceneManagerPtr = boost::intrusive_ptr<CSceneManager>;

}  // namespace orvane::scene
