// The empty scene node.
#include "orvane/scene/CEmptySceneNode.h"

namespace orvane::scene {

CEmptySceneNode::CEmptySceneNode(s32 id, ISceneNode* parent)
    : ISceneNode(id), Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f) {
  if (parent != nullptr) parent->addChild(this);
}

// The constructor gives the copy the same id and no parent; Box is this class's own member and is
// copied separately.
ISceneNodePtr CEmptySceneNode::clone() {
  CEmptySceneNodePtr copy(new CEmptySceneNode(getID()));
  copy->cloneMembers(*this);
  copy->Box = Box;
  return copy;
}

}  // namespace orvane::scene
