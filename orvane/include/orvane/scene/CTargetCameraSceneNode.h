// A camera that follows another scene node: at each registration it looks at
// the node's point (its box centre or its translation), or without one
// straight ahead along its own third axis.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/scene/CCameraSceneNode.h"

namespace orvane::scene {

constexpr u32 ESNT_TARGET_CAMERA = MakeNodeType('c', 'a', 'm', 'T');

class CTargetCameraSceneNode : public CCameraSceneNode {
 public:
  // Looks at (0, 0, 100) until its first registration.
  explicit CTargetCameraSceneNode(const ISceneNodePtr& target = nullptr,
                                  const core::vector3df& position = core::vector3df(0.0f, 0.0f, 0.0f),
                                  s32 id = -1);

  // Aims, then registers as a camera.
  bool onRegisterSceneNode(void* context) override;
  using CCameraSceneNode::setTarget;
  // The followed node, as a new reference (null without one).
  ISceneNodePtr getTargetNode() const override { return mTarget; }
  // Null stops following.
  void setTargetNode(const ISceneNodePtr& target) { mTarget = target; }
  u32 getType() const override { return ESNT_TARGET_CAMERA; }

  // Sets the look-at point from the target, or from the own transformation
  // without one.
  void aim();

 protected:
  ~CTargetCameraSceneNode() override;

 private:
  ISceneNodePtr mTarget;
};

using CTargetCameraSceneNodePtr = boost::intrusive_ptr<CTargetCameraSceneNode>;

}  // namespace orvane::scene
