// The node that marks a selected level object in the 3D views. It follows
// one scene node, its target, and is shown only while the object is
// selected. Its outline drawing is not built yet: the node keeps its target
// and visibility and draws nothing.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/scene/ISceneNode.h"

class CSelectionSceneNode : public orvane::scene::ISceneNode {
 public:
  // Level objects pass -1. The node sits at the origin with the identity
  // placement; nothing moves it.
  explicit CSelectionSceneNode(orvane::s32 id);

  // Stores the target; the drawing resources are not made yet.
  void Init(orvane::scene::ISceneNode* target);
  // A new target (the object's scene node was replaced).
  void SetTarget(orvane::scene::ISceneNode* target) { m_pTarget = target; }
  orvane::scene::ISceneNode* GetTarget() const { return m_pTarget; }

  void render(void* context) override { (void)context; }
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  // Not copied: the node itself.
  orvane::scene::ISceneNodePtr clone() override { return this; }

 private:
  // Not held: the level object keeps both nodes alive.
  orvane::scene::ISceneNode* m_pTarget = nullptr;
  orvane::core::aabbox3df m_box;
};

using CSelectionSceneNodePtr = boost::intrusive_ptr<CSelectionSceneNode>;
