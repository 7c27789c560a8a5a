// The scene node of a skinned collada mesh (type "daes"): a mesh node whose
// world box follows the posed mesh. While the mesh draws skinned, its
// vertices and box are already in world space (the bones' absolute
// transformations carry every placement above the skeleton), so the node
// draws them under the mesh's root transformation alone; otherwise under the
// root transformation and then the node's own.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/scene/CMeshSceneNode.h"

namespace orvane::collada {

class CSkinnedMeshSceneNode : public scene::CMeshSceneNode {
 public:
  // Positioned by its world box's centre; batches take every attribute of
  // its buffers but position and normal.
  explicit CSkinnedMeshSceneNode(const scene::IMeshPtr& mesh, scene::ISceneNode* parent = nullptr,
                                 s32 id = -1, u32 type = scene::ESNT_COLLADA_SKIN_MESH);

  // The box is recomputed after the mesh moved its bones.
  void onAnimate(f32 time) override;
  // The mesh's box under the absolute transformation; an empty box stays
  // empty.
  const core::aabbox3df& getTransformedBoundingBox() override;
  using CMeshSceneNode::getTransformedBoundingBox;
  // Skinned drawing on: the mesh's root transformation (the identity).
  // Off: the root transformation applied before the node's own.
  const core::matrix4& getAbsoluteTransformation() const override;

 protected:
  ~CSkinnedMeshSceneNode() override;

 private:
  mutable core::matrix4 mRootedAbsolute;
};

using CSkinnedMeshSceneNodePtr = boost::intrusive_ptr<CSkinnedMeshSceneNode>;

}  // namespace orvane::collada
