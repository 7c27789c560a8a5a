// The plain mesh: its buffers with their materials and attribute maps.
#include "orvane/scene/CSimpleMesh.h"

#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"

namespace orvane::scene {

struct CSimpleMesh::SMaterialSlot {
  video::CMaterialPtr Material;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
};

CSimpleMesh::CSimpleMesh(u32 kind) : mKind(kind), mBox(core::vector3df(0.0f, 0.0f, 0.0f)) {}

CSimpleMesh::~CSimpleMesh() = default;

void CSimpleMesh::addMeshBuffer(const CMeshBufferPtr& buffer) { addMeshBuffer(buffer, nullptr, nullptr); }

void CSimpleMesh::addMeshBuffer(const CMeshBufferPtr& buffer, const video::CMaterialPtr& material,
                          const video::CMaterialVertexAttributeMapPtr& attributeMap) {
  if (!buffer) return;
  mBuffers.push_back(buffer);
  mMaterials.push_back(SMaterialSlot{material, attributeMap});
}

video::CMaterialPtr CSimpleMesh::getMaterial(u32 index) const {
  return index < mMaterials.size() ? mMaterials[index].Material : nullptr;
}

video::CMaterialVertexAttributeMapPtr CSimpleMesh::getMaterialVertexAttributeMap(u32 index) const {
  return index < mMaterials.size() ? mMaterials[index].AttributeMap : nullptr;
}

}  // namespace orvane::scene
