// A node without geometry: the scene manager's root and the plain grouping
// node. Its box is the unit cube around its origin.
#pragma once

#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {

class CEmptySceneNode : public ISceneNode {
 public:
  // Made a child of parent when one is given.
  explicit CEmptySceneNode(s32 id = -1, ISceneNode* parent = nullptr);

  void render(void* context) override { (void)context; }
  const core::aabbox3df& getBoundingBox() const override { return Box; }
  u32 getType() const override { return ESNT_EMPTY; }
  // A new empty node with the same id, members and box (a new reference).
  ISceneNodePtr clone() override;

  void setBoundingBox(const core::aabbox3df& box) {
    Box = box;
    raiseFlags(ESNF_BOX_DIRTY);
  }

 private:
  core::aabbox3df Box;
};

using CEmptySceneNodePtr = boost::intrusive_ptr<CEmptySceneNode>;

}  // namespace orvane::scene
