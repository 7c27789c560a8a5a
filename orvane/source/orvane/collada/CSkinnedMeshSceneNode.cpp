// The skinned mesh node: its world box and its rooted absolute transformation.
#include "orvane/collada/CSkinnedMeshSceneNode.h"

#include "orvane/collada/CModularMesh.h"
#include "orvane/collada/CSkinnedMesh.h"

namespace orvane::collada {

CSkinnedMeshSceneNode::CSkinnedMeshSceneNode(const scene::IMeshPtr& mesh, scene::ISceneNode* parent, s32 id,
                                             u32 type)
    : CMeshSceneNode(mesh, parent, id, type) {
  raiseFlags(scene::ESNF_POSITION_BY_BOX_CENTRE);
  setBatchAttributeMask(~((1u << 0) | (1u << 15)));
  // Its clip moves only the joints, yet each frame's animation step starts
  // the mesh's new skinning: a pass that leaves out nodes without work of
  // their own must not leave this one out.
  setAnimatesEveryFrame();
}

CSkinnedMeshSceneNode::~CSkinnedMeshSceneNode() = default;

void CSkinnedMeshSceneNode::onAnimate(f32 time) {
  raiseFlags(scene::ESNF_BOX_DIRTY);
  CMeshSceneNode::onAnimate(time);
  raiseFlags(scene::ESNF_BOX_DIRTY);
}

const core::aabbox3df& CSkinnedMeshSceneNode::getTransformedBoundingBox() {
  if ((getFlags() & scene::ESNF_BOX_DIRTY) == 0) return m_transformedBoundingBox;
  const scene::IMesh* mesh = getMesh();
  const core::aabbox3df box =
      mesh ? mesh->getBoundingBox() : core::aabbox3df(core::vector3df(0.0f, 0.0f, 0.0f));
  m_transformedBoundingBox = box;
  const bool empty = box.MaxCorner.X < box.MinCorner.X || box.MaxCorner.Y < box.MinCorner.Y ||
                     box.MaxCorner.Z < box.MinCorner.Z;
  if (!empty) getAbsoluteTransformation().transformBoxEx(m_transformedBoundingBox);
  dropFlags(scene::ESNF_BOX_DIRTY);
  return m_transformedBoundingBox;
}

const core::matrix4& CSkinnedMeshSceneNode::getAbsoluteTransformation() const {
  const core::matrix4& own = ISceneNode::getAbsoluteTransformation();
  const scene::IMesh* mesh = getMesh();
  // Skinned vertices are posed by the bones' absolute transformations, which
  // already hold the node's placement: taking the node's own transformation
  // again would draw (and box) them a second placement away.
  if (const auto* skinned = dynamic_cast<const CSkinnedMesh*>(mesh))
    mRootedAbsolute = skinned->isSkinnedDrawing() ? skinned->getRootTransformation()
                                                  : own * skinned->getRootTransformation();
  else if (const auto* modular = dynamic_cast<const CModularMesh*>(mesh))
    mRootedAbsolute = modular->isSkinnedDrawing() ? modular->getRootTransformation()
                                                  : own * modular->getRootTransformation();
  else
    mRootedAbsolute = own;
  return mRootedAbsolute;
}

}  // namespace orvane::collada
