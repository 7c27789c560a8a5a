// The mesh scene node's forwarding operations.
#include "orvane/scene/CMeshSceneNode.h"

namespace orvane::scene {

CMeshSceneNode::CMeshSceneNode(const IMeshPtr& mesh, ISceneNode* parent, int id, uint32_t type)
    : ISceneNode(id), mMesh(mesh), Type(type) {
  if (parent != nullptr) parent->addChild(this);
}

void CMeshSceneNode::onAnimate(f32 time) {
  ISceneNode::onAnimate(time);
  if ((m_flags & ESNF_ACTIVE) != 0 && mMesh) mMesh->onAnimate(time);
}

const core::aabbox3df& CMeshSceneNode::getBoundingBox() const {
  static const core::aabbox3df none(core::vector3df(0.0f, 0.0f, 0.0f));
  return mMesh ? mMesh->getBoundingBox() : none;
}

u32 CMeshSceneNode::getMaterialCount() const { return mMesh ? mMesh->getMeshBufferCount() : 0; }

ISceneNodePtr CMeshSceneNode::clone() {
  boost::intrusive_ptr<CMeshSceneNode> copy(new CMeshSceneNode(mMesh, nullptr, getID(), Type));
  copy->cloneMembers(*this);
  copy->AutomaticCulling = AutomaticCulling;
  return copy;
}

IMesh* getNodeMesh(ISceneNode* node) {
  auto* meshNode = dynamic_cast<CMeshSceneNode*>(node);
  return meshNode != nullptr ? meshNode->getMesh() : nullptr;
}

}  // namespace orvane::scene
