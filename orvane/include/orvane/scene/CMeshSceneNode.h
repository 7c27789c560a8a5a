// A scene node that draws a mesh: it answers its mesh's box and buffer count,
// passes the animation time to the mesh, and keeps its automatic-culling
// mode in a member of its own. Its type code tells which kind of COLLADA mesh
// node it is.
#pragma once

#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {

class CMeshSceneNode : public ISceneNode {
 public:
  // Made a child of parent when one is given.
  explicit CMeshSceneNode(const IMeshPtr& mesh, ISceneNode* parent = nullptr, int id = -1,
                          uint32_t type = ESNT_MESH);

  // The animators first, then the mesh, both only while the node is active.
  void onAnimate(f32 time) override;
  // The mesh's box; a point box at the origin while the node has no mesh.
  const core::aabbox3df& getBoundingBox() const override;
  // The mesh's buffer count; 0 without a mesh.
  u32 getMaterialCount() const override;
  // The mode lives in the node's member; the flag word keeps its own bits.
  void setAutomaticCulling(void* context, u32 mode) override {
    (void)context;
    AutomaticCulling = mode;
  }
  u32 getAutomaticCulling(void* context = nullptr) const override {
    (void)context;
    return AutomaticCulling;
  }
  using ISceneNode::setAutomaticCulling;
  u32 getType() const override { return Type; }
  // A node of the same type over the same mesh.
  ISceneNodePtr clone() override;

  IMesh* getMesh() const { return mMesh.get(); }
  void setMesh(const IMeshPtr& mesh) {
    mMesh = mesh;
    m_flags |= ESNF_BOX_DIRTY;
  }

 private:
  IMeshPtr mMesh;
  // 2: "frustum_box".
  u32 AutomaticCulling = 2;
  // The COLLADA mesh node kinds share this class until they have their own.
  u32 Type;
};

// The mesh a node draws: that of a mesh scene node, null for every other.
IMesh* getNodeMesh(ISceneNode* node);

}  // namespace orvane::scene
