// The mesh interface's default material answers and world transformation,
// and the plain mesh's materials.
#include "orvane/scene/IMesh.h"

#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

video::CMaterialPtr IMesh::getMaterial(u32) const { return nullptr; }

video::CMaterialVertexAttributeMapPtr IMesh::getMaterialVertexAttributeMap(u32) const { return nullptr; }

void IMesh::applyTransformation(video::IVideoDriver* driver, const core::matrix4& world, const core::aabbox3df&) {
  if (driver) driver->setTransform(video::ETS_WORLD, world);
}

struct CMesh::SMaterialSlot {
  video::CMaterialPtr Material;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
};

CMesh::CMesh(u32 kind) : mKind(kind), mBox(core::vector3df(0.0f, 0.0f, 0.0f)) {}

CMesh::~CMesh() = default;

void CMesh::addMeshBuffer(const CMeshBufferPtr& buffer) { addMeshBuffer(buffer, nullptr, nullptr); }

void CMesh::addMeshBuffer(const CMeshBufferPtr& buffer, const video::CMaterialPtr& material,
                          const video::CMaterialVertexAttributeMapPtr& attributeMap) {
  if (!buffer) return;
  mBuffers.push_back(buffer);
  mMaterials.push_back(SMaterialSlot{material, attributeMap});
}

video::CMaterialPtr CMesh::getMaterial(u32 index) const {
  return index < mMaterials.size() ? mMaterials[index].Material : nullptr;
}

video::CMaterialVertexAttributeMapPtr CMesh::getMaterialVertexAttributeMap(u32 index) const {
  return index < mMaterials.size() ? mMaterials[index].AttributeMap : nullptr;
}

}  // namespace orvane::scene
