// The engine's plain mesh: an ordered list of mesh buffers, each with its
// material and material vertex-attribute map, and one bounding box. The cube
// and sphere builders, particle nodes and plain mesh nodes hold their
// geometry in it.
#pragma once

#include <vector>

#include "orvane/scene/IMesh.h"

namespace orvane::scene {

class CSimpleMesh;
using CSimpleMeshPtr = boost::intrusive_ptr<CSimpleMesh>;

class CSimpleMesh : public IMesh {
 public:
  // One buffer with what draws it; the buffer is never null, the material
  // and the map may be.
  struct SMeshBufferEntry {
    CMeshBufferPtr Buffer;
    boost::intrusive_ptr<video::CMaterial> Material;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> AttributeMap;
  };

  // No buffers and an empty box (the minimum corner at the largest float,
  // the maximum at the lowest).
  explicit CSimpleMesh(u32 kind = 0);

  u32 getKind() const override { return mKind; }
  u32 getMeshBufferCount() const override { return static_cast<u32>(mEntries.size()); }
  CMeshBuffer* getMeshBuffer(u32 index) const override {
    return index < mEntries.size() ? mEntries[index].Buffer.get() : nullptr;
  }
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  void setBoundingBox(const core::aabbox3df& box) override { mBox = box; }

  // A null buffer is not added. The material and its map go with the buffer
  // (either may be null).
  void addMeshBuffer(const CMeshBufferPtr& buffer);
  void addMeshBuffer(const CMeshBufferPtr& buffer, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& attributeMap);
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
  boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(
      u32 index) const override;
  // Past the buffer count nothing changes. A map without a material, or of
  // another renderer than the material's, is reported and refused.
  void setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material,
                   const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& attributeMap) override;
  // A new mesh sharing the buffers, materials and maps, with the same box.
  IMeshPtr cloneMesh() override { return clone(); }
  CSimpleMeshPtr clone() const;

  // The union of the boxes of each buffer's vertices in its primitive
  // stream's vertex range; the point box at the origin for a mesh without
  // buffers (or whose positions cannot be read).
  void recalculateBoundingBox();

  const std::vector<SMeshBufferEntry>& getEntries() const { return mEntries; }

 protected:
  ~CSimpleMesh() override;

 private:
  u32 mKind;
  std::vector<SMeshBufferEntry> mEntries;
  core::aabbox3df mBox;
};

}  // namespace orvane::scene
