// The mesh that draws one geometry of a binary COLLADA document. The first
// mesh of a geometry turns the loaded mesh record's vertex and index data into
// driver buffers (adopting the loaded blocks) and marks the record
// initialised; every later mesh reuses those buffers and, when sharing, the
// same mesh buffers. The record stays loaded while a mesh holds it.
#pragma once

#include <vector>

#include "orvane/collada/IColladaMesh.h"
#include "resOnDemand.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::collada {

class CColladaMesh;
using CColladaMeshPtr = boost::intrusive_ptr<CColladaMesh>;

class CColladaMesh : public IColladaMesh {
 public:
  // `geometry` is an SGeometry entry of the database's document. With
  // shareMeshBuffers the mesh buffers are kept in the record and shared by
  // every mesh of the geometry that shares; the flag goes to every mesh
  // buffer made. A group whose data is unsound (indices past its vertices or
  // their data, streams past the vertex data) is left out with an error line.
  CColladaMesh(const CColladaDatabase& database, video::IVideoDriver* driver, const u8* geometry,
               const SBufferCreationParams& vertexSettings, const SBufferCreationParams& indexSettings,
               bool shareMeshBuffers, u8 meshBufferFlag = 0);
  ~CColladaMesh() override;

  u32 getKind() const override { return ECMT_MESH; }
  u32 getMeshBufferCount() const override { return static_cast<u32>(mBuffers.size()); }
  scene::CMeshBuffer* getMeshBuffer(u32 index) const override;
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  void setBoundingBox(const core::aabbox3df& box) override { mBox = box; }

  IColladaMeshPtr clone() override;
  video::CMaterialPtr getMaterial(u32 index) const override;
  video::CMaterialVertexAttributeMapPtr getMaterialVertexAttributeMap(u32 index) const override;
  void setMaterial(u32 index, const video::CMaterialPtr& material,
                   const video::CMaterialVertexAttributeMapPtr& map) override;
  // Asserts for a clone, which holds no record.
  const u8* getMeshRecord() const override;

  const u8* getGeometry() const { return mGeometry; }
  const std::vector<SMeshBufferEntry>& getBuffers() const { return mBuffers; }

 private:
  struct SCloneTag {};
  CColladaMesh(const CColladaMesh& other, SCloneTag);

  std::vector<SMeshBufferEntry> mBuffers;
  res::onDemandPointer<SMesh> mRecord;
  const u8* mGeometry = nullptr;
  core::aabbox3df mBox;
};

}  // namespace orvane::collada
