// The mesh scene node's forwarding operations.
#include "orvane/scene/CMeshSceneNode.h"

namespace orvane::scene {

void CMeshSceneNode::onAnimate(f32 time) {
  ISceneNode::onAnimate(time);
  if ((getFlags() & ESNF_ACTIVE) != 0 && mMesh) mMesh->onAnimate(time);
}

const core::aabbox3df& CMeshSceneNode::getBoundingBox() const {
  return mMesh ? mMesh->getBoundingBox() : ISceneNode::getBoundingBox();
}

u32 CMeshSceneNode::getMaterialCount() const { return mMesh ? mMesh->getMeshBufferCount() : 0; }

}  // namespace orvane::scene
