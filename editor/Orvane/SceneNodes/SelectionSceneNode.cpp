// The selection mark of level objects.
#include "Orvane/SceneNodes/SelectionSceneNode.h"

CSelectionSceneNode::CSelectionSceneNode(orvane::s32 id) : orvane::scene::ISceneNode(id) {}

orvane::scene::ISceneNodePtr CSelectionSceneNode::clone() {
  CSelectionSceneNodePtr copy(new CSelectionSceneNode(getID()));
  copy->cloneMembers(*this);
  copy->m_target = m_target;
  return copy;
}
