// The base of the meshes built from a binary COLLADA document: the database
// they were built from, the object id and name of their geometry, and per
// mesh buffer a material and the vertex attribute map that binds the
// material's renderer to the buffer's streams.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/core/matrix4.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "tbx/core/assert.h"

namespace orvane::collada {

class IColladaMesh;
using IColladaMeshPtr = boost::intrusive_ptr<IColladaMesh>;

// One drawable part of a collada mesh. A new entry has only its mesh buffer;
// the database's material binding fills in the rest.
struct SMeshBufferEntry {
  scene::CMeshBufferPtr MeshBuffer;
  video::CMaterialPtr Material;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
};

// Stores the material and its map in entry `index`; nothing past the list's
// end. A map must come with a material of the map's renderer.
inline void setEntryMaterial(std::vector<SMeshBufferEntry>& entries, u32 index, const video::CMaterialPtr& material,
                             const video::CMaterialVertexAttributeMapPtr& map) {
  if (index >= entries.size()) return;
  if (map) {
    TBX_ASSERT_MSG(material, "an attribute map needs its material");
    TBX_ASSERT_MSG(!material || material->getMaterialRenderer() == map->getMaterialRenderer(),
                   "the attribute map was made for another material renderer");
  }
  entries[index].Material = material;
  entries[index].AttributeMap = map;
}

// How a collada mesh creates its vertex and index buffers: the buffer usage,
// and whether to bind a new buffer at once (with the bind argument).
struct SBufferCreationParams {
  u32 Usage = 4;
  bool BindNow = false;
  u32 BindArgument = 6;
};

// Kinds a collada mesh answers from getKind.
enum E_COLLADA_MESH_TYPE : u32 {
  ECMT_MESH = 0,
  ECMT_MORPHING = 1,
  ECMT_SKINNED = 2,
  ECMT_MODULAR = 3,
};

class IColladaMesh : public scene::IMesh {
 public:
  explicit IColladaMesh(const CColladaDatabase& database) : mDatabase(database) {}

  // A mesh of the same kind sharing this one's mesh buffers, materials and maps.
  virtual IColladaMeshPtr clone() = 0;
  scene::IMeshPtr cloneMesh() override { return clone(); }
  // Null past the buffer count.
  video::CMaterialPtr getMaterial(u32 index) const override = 0;
  video::CMaterialVertexAttributeMapPtr getMaterialVertexAttributeMap(u32 index) const override = 0;
  // A map must come with the material whose renderer it was made for.
  // Ignored past the buffer count.
  void setMaterial(u32 index, const video::CMaterialPtr& material,
                   const video::CMaterialVertexAttributeMapPtr& map) override = 0;
  // The loaded mesh record (SMesh) of the geometry, null when the mesh holds none.
  virtual const u8* getMeshRecord() const = 0;

  // The geometry's name; "" until set.
  const char* getName() const override { return mObjectName ? mObjectName : ""; }
  // The bit of the buffer in the per-buffer flags; none past bit 31.
  bool isBufferPrepared(u32 index) const override { return index < 32 && ((mBufferFlags >> index) & 1u) != 0; }

  // The geometry's id ("" until set) and name (null until set).
  const char* getObjectId() const { return mObjectId; }
  const char* getObjectName() const { return mObjectName; }
  const CColladaDatabase& getDatabase() const { return mDatabase; }

 protected:
  const char* mObjectId = "";
  const char* mObjectName = nullptr;
  CColladaDatabase mDatabase;
  // Per mesh buffer, one bit for the kinds that prepare buffers; and a second
  // flag word of theirs.
  u32 mBufferFlags = 0;
  u32 mFlags = 0;
};

}  // namespace orvane::collada
