// A mesh scene node holding several levels of detail, each a list of meshes.
// Its selector picks the level for the active camera once per engine frame;
// drawing and registration cover only that level, while registration through
// the delegate (the draw compiler's walk) covers every level. The mesh node's
// current mesh serves as a cursor: each per-mesh operation points it at the
// mesh in question and runs the mesh node's own operation.
#pragma once

#include <vector>

#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/ILodSelector.h"

namespace orvane::scene {

class CLodMeshSceneNode : public CMeshSceneNode {
 public:
  // One empty mesh list per level of the selector, which must not be null.
  // `source` is the unique id text, not owned (null: none).
  CLodMeshSceneNode(const ILodSelectorPtr& selector, const char* source, s32 id, const core::vector3df& position,
                    const core::quaternion& rotation, const core::vector3df& scale);

  // The creator's access to a level's meshes, in drawing order.
  std::vector<IMeshPtr>& getLodMeshes(u32 level) { return LodMeshes[level]; }
  const ILodSelectorPtr& getSelector() const { return Selector; }
  u32 getCurrentLod() const { return CurrentLod; }

  // The registration id packs the level (bits 24-31), the mesh's index in its
  // level (bits 16-23) and the buffer index + 1 (bits 0-15).
  static u32 makeRenderId(u32 level, u32 mesh, u32 buffer) { return (level << 24) | (mesh << 16) | (buffer + 1); }

  // An id outside the level lists draws nothing.
  void render(void* context) override;
  void renderThroughDelegate(void* context) override;
  // The current level's buffers, in the solid or transparent pass.
  bool onRegisterSceneNode(void* context) override;
  // Every level's buffers.
  bool onRegisterThroughDelegate(void* context) override;
  // Chooses the level once per engine frame, then animates its meshes.
  void onAnimate(f32 time) override;
  // The buffer's vertex count; 0 for an id outside the level lists.
  s32 reservedIndexQuery(u32 argument) override;
  // The current level's meshes' box, recomputed after a level choice.
  const core::aabbox3df& getBoundingBox() const override;
  // The current level's meshes and the children, in world space.
  const core::aabbox3df& getTransformedBoundingBox() override;
  using ISceneNode::getTransformedBoundingBox;
  const char* getUID() const override;
  u32 getType() const override { return ESNT_LOD_MESH; }
  // Shares the selector; the clone's level lists start empty.
  ISceneNodePtr clone() override;
  void onTrulyVisibleChanged(bool nowTrulyVisible) override;

 protected:
  ~CLodMeshSceneNode() override;

 private:
  // The selector's answer for the active camera; the current level without one.
  u32 chooseLod();
  // Points the cursor at the mesh the id names; false when there is none.
  bool selectMesh(u32 id);
  // Files buffer `buffer` of mesh `mesh` of `level` in its pass.
  void registerBuffer(void* context, const IMeshPtr& mesh, u32 level, u32 index, u32 buffer, bool receiver);

  ILodSelectorPtr Selector;
  u32 CurrentLod = 0;
  u32 LastSelectionFrame = 0xFFFFFFFF;
  mutable bool BoxDirty = true;
  mutable core::aabbox3df LodBox;
  std::vector<std::vector<IMeshPtr>> LodMeshes;
};

}  // namespace orvane::scene
