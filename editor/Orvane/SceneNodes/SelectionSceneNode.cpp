// The selection marker node: target and visibility.
#include "Orvane/SceneNodes/SelectionSceneNode.h"

CSelectionSceneNode::CSelectionSceneNode(orvane::s32 id) : ISceneNode(id) {}

void CSelectionSceneNode::Init(orvane::scene::ISceneNode* target) { m_pTarget = target; }
