// The mark of a selected level object in the 3D views, following its target
// node. This build keeps the target and the node's place in the scene only:
// the corner brackets and the footprint are not drawn yet.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/aabbox3d.h"
#include "orvane/scene/ISceneNode.h"

class CSelectionSceneNode : public orvane::scene::ISceneNode {
 public:
  explicit CSelectionSceneNode(orvane::s32 id);

  // Stores the target; called again whenever the object reloads its mesh.
  void Init(orvane::scene::ISceneNode* target) { m_target = target; }
  // A new target (the object's scene node was replaced).
  void SetTarget(orvane::scene::ISceneNode* target) { m_target = target; }
  orvane::scene::ISceneNode* GetTarget() const { return m_target.get(); }

  void render(void* context) override { (void)context; }
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  // A new mark with the same id and target.
  orvane::scene::ISceneNodePtr clone() override;

 private:
  orvane::scene::ISceneNodePtr m_target;
  orvane::core::aabbox3df m_box;
};

using CSelectionSceneNodePtr = boost::intrusive_ptr<CSelectionSceneNode>;
