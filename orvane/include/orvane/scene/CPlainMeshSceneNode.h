// The plain mesh scene node: draws any engine mesh with the mesh's own
// materials, one draw per mesh buffer (or one instanced draw of several
// copies). The node factory makes it over the cube and sphere meshes and,
// for the type "mesh", without a mesh.
#pragma once

#include "orvane/scene/CMeshSceneNode.h"

namespace orvane::scene {

// Type code "mesh"; the COLLADA mesh node is "daem".
constexpr u32 ESNT_PLAIN_MESH = MakeNodeType('m', 'e', 's', 'h');

class CPlainMeshSceneNode : public IMeshSceneNode {
 public:
  explicit CPlainMeshSceneNode(const IMeshPtr& mesh, s32 id = -1,
                               const core::vector3df& position = core::vector3df(0.0f, 0.0f, 0.0f),
                               const core::quaternion& rotation = core::quaternion(),
                               const core::vector3df& scale = core::vector3df(1.0f, 1.0f, 1.0f));

  // Draws buffer (render data - 1) with its material and map; render data
  // outside 1 to the buffer count draws nothing.
  void render(void* context) override;
  // Files buffer i with render data i + 1 in the automatic pass, and a
  // shadow receiver's also in the shadow-receiver pass. Always true.
  bool onRegisterSceneNode(void* context) override;
  // The mesh's box; the point box at the origin while there is no mesh.
  const core::aabbox3df& getBoundingBox() const override;
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) override;
  // The mesh's buffer count; 0 without a mesh.
  u32 getMaterialCount() const override;
  void setAutomaticCulling(void* context, u32 mode) override {
    (void)context;
    mAutomaticCulling = mode;
  }
  u32 getAutomaticCulling(void* context = nullptr) const override {
    (void)context;
    return mAutomaticCulling;
  }
  using ISceneNode::setAutomaticCulling;
  u32 getType() const override { return ESNT_PLAIN_MESH; }
  // A node over the mesh's copy (none without a mesh) with this node's id and
  // transformation and the copied scene-node members; culling and the draw
  // count take their defaults.
  ISceneNodePtr clone() override;
  void setMesh(const IMeshPtr& mesh) override { mMesh = mesh; }
  IMesh* getMesh() const override { return mMesh.get(); }

  s32 getDrawCount() const { return mDrawCount; }

 protected:
  ~CPlainMeshSceneNode() override;

  IMeshPtr mMesh;
  // 2: "frustum_box".
  u32 mAutomaticCulling = 2;
  // Copies of each buffer drawn; from 2 on through one instanced draw.
  s32 mDrawCount = 1;
};

using CPlainMeshSceneNodePtr = boost::intrusive_ptr<CPlainMeshSceneNode>;

}  // namespace orvane::scene
