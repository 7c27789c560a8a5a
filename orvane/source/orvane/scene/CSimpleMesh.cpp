// The plain mesh: its buffers with their materials and attribute maps,
// copies that share them, and the box recomputed from the vertex data.
#include "orvane/scene/CSimpleMesh.h"

#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

// Holds a list of entries, each a buffer with an optional material and attribute map, and a
// bounding box over them. The box does not follow the list: after adding buffers or changing
// vertices, recalculateBoundingBox must be called. Lookups outside the list give null, and changes
// outside it are ignored.
CSimpleMesh::CSimpleMesh(u32 kind) : mKind(kind) {}

CSimpleMesh::~CSimpleMesh() = default;

void CSimpleMesh::addMeshBuffer(const CMeshBufferPtr& buffer) { addMeshBuffer(buffer, nullptr, nullptr); }

void CSimpleMesh::addMeshBuffer(const CMeshBufferPtr& buffer, const video::CMaterialPtr& material,
                                const video::CMaterialVertexAttributeMapPtr& attributeMap) {
  // Keeps every entry's buffer non-null, which recalculateBoundingBox relies on when it
  // dereferences them.
  if (!buffer) return;
  mEntries.push_back(SMeshBufferEntry{buffer, material, attributeMap});
}

video::CMaterialPtr CSimpleMesh::getMaterial(u32 index) const {
  return index < mEntries.size() ? mEntries[index].Material : nullptr;
}

video::CMaterialVertexAttributeMapPtr CSimpleMesh::getMaterialVertexAttributeMap(u32 index) const {
  return index < mEntries.size() ? mEntries[index].AttributeMap : nullptr;
}

void CSimpleMesh::setMaterial(u32 index, const video::CMaterialPtr& material,
                              const video::CMaterialVertexAttributeMapPtr& attributeMap) {
  if (attributeMap) {
    // A map is accepted only with a material of the same renderer; otherwise the entry keeps its
    // old pair. A null map goes with any material.
    const bool matching = material && material->getMaterialRenderer() == attributeMap->getMaterialRenderer();
    TBX_ASSERT_MSG(matching,
                   "CSimpleMesh::setMaterial: the attribute map is not one of the material's renderer");
    if (!matching) return;
  }
  if (index >= mEntries.size()) return;
  mEntries[index].Material = material;
  mEntries[index].AttributeMap = attributeMap;
}

CSimpleMeshPtr CSimpleMesh::clone() const {
  CSimpleMeshPtr copy(new CSimpleMesh(mKind));
  // Copies the pointers, so both meshes use the same buffers and materials, but setMaterial on one
  // does not change the other's entries.
  copy->mEntries = mEntries;
  copy->mBox = mBox;
  return copy;
}

void CSimpleMesh::recalculateBoundingBox() {
  bool first = true;
  for (const SMeshBufferEntry& entry : mEntries) {
    const video::CVertexStreamsPtr& streams = entry.Buffer->getVertexStreams();
    if (!streams || streams->getStreamCount() == 0) continue;
    const video::CPrimitiveStream& primitives = entry.Buffer->getPrimitiveStream();
    core::aabbox3df box;
    if (!streams->computeBoundingBox(primitives.getFirstVertex(), primitives.getVertexEnd(), box) ||
        box.isEmpty())
      continue;
    // The first usable box replaces the old one, so neither a stale box nor the origin is merged
    // in.
    if (first) {
      mBox = box;
      first = false;
    } else {
      // Including both corners of a box is enough to include all of it.
      mBox.includePoint(box.MaxCorner);
      mBox.includePoint(box.MinCorner);
    }
  }
  // Without any usable buffer the box becomes a single point at the origin.
  if (first) mBox.reset(0.0f, 0.0f, 0.0f);
}

}  // namespace orvane::scene
