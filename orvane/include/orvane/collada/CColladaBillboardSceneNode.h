// A node of a collada scene that turns to face the active camera (type
// "daeb"): freely, or only about an axis its billboard data gives. Its box
// is made symmetric about the node so that no turn leaves it.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CColladaSceneNode.h"

namespace orvane::collada {

constexpr u32 ESNT_COLLADA_BILLBOARD = scene::MakeNodeType('d', 'a', 'e', 'b');

class CColladaBillboardSceneNode : public CColladaSceneNode {
 public:
  // `description` is an SNode record with billboard data (hasBillboardData).
  CColladaBillboardSceneNode(const CColladaDatabase& database, const u8* description);

  // Whether the node record has billboard data the node can read.
  static bool hasBillboardData(const CColladaDatabase& database, const u8* description);

  u32 getType() const override { return ESNT_COLLADA_BILLBOARD; }
  // The base box made symmetric: r is the larger length of its corners; a
  // billboard turning about a main axis keeps its extent along it and gets
  // [-r, r] across, any other gets [-r, r] on every axis.
  const core::aabbox3df& getBoundingBox() const override;
  // The box under the parent's absolute transformation.
  const core::aabbox3df& getTransformedBoundingBox() override;
  using CColladaSceneNode::getTransformedBoundingBox;
  // With an active camera the node's rotation faces it; without one the
  // ordinary update.
  bool updateAbsoluteTransformation() override;

  s32 getKind() const { return mKind; }
  s32 getFacing() const { return mFacing; }
  const core::vector3df& getAxis() const { return mAxis; }

 protected:
  ~CColladaBillboardSceneNode() override;

 private:
  s32 mKind = 0;
  s32 mFacing = 0;
  core::vector3df mAxis{0.0f, 1.0f, 0.0f};
  mutable core::aabbox3df mLocalBox;
};

using CColladaBillboardSceneNodePtr = boost::intrusive_ptr<CColladaBillboardSceneNode>;

}  // namespace orvane::collada
