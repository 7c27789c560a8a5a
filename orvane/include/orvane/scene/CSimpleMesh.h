// The engine's plain mesh: an ordered list of mesh buffers, each with its
// material and material vertex-attribute map, and one bounding box.
#pragma once

#include <vector>

#include "orvane/scene/IMesh.h"

namespace orvane::scene {

// A mesh that simply holds its buffers.
class CSimpleMesh : public IMesh {
 public:
  explicit CSimpleMesh(u32 kind = 0);

  u32 getKind() const override { return mKind; }
  u32 getMeshBufferCount() const override { return static_cast<u32>(mBuffers.size()); }
  CMeshBuffer* getMeshBuffer(u32 index) const override {
    return index < mBuffers.size() ? mBuffers[index].get() : nullptr;
  }
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  void setBoundingBox(const core::aabbox3df& box) override { mBox = box; }

  // A null buffer is not added. The material and its map go with the buffer
  // (either may be null).
  void addMeshBuffer(const CMeshBufferPtr& buffer);
  void addMeshBuffer(const CMeshBufferPtr& buffer, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& attributeMap);
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
  boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 index) const override;

 protected:
  ~CSimpleMesh() override;

 private:
  struct SMaterialSlot;

  u32 mKind;
  std::vector<CMeshBufferPtr> mBuffers;
  // Parallel to the buffers.
  std::vector<SMaterialSlot> mMaterials;
  core::aabbox3df mBox;
};

}  // namespace orvane::scene
