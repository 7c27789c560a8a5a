// The driver's global material parameters: named values shared by every
// material (the dynamic lights, fog, the ambient light...). Ids with bit 15
// set in a pass's bindings refer to them. Render thread only.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "orvane/core/SColor.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/vector4d.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/SLight.h"

#include "tbx/core/synchronization.h"

namespace orvane::io {
class CAttributes;
}

namespace orvane::video {

class IVideoDriver;

// A definition: the value of element e lies at Offset + e x the value type's
// stored size (getShaderParameterValueTypeSize) in the manager's value buffer.
struct SGlobalParameterDef {
  std::string Name;
  u8 Semantic = 0;
  u8 ValueType = 255;
  u16 ArraySize = 0;
  u32 Offset = 0;
  // Given at definition; the driver keeps a light parameter's light index
  // here (255 for the others).
  u32 UserValue = 255;
};

// What addParameter did: the parameter's id (INVALID_ID when refused) and
// whether this call defined it.
struct SGlobalParameterAddResult {
  u16 Id;
  bool Added;
};

// The values live in one buffer that only grows: numbers as they are,
// "float4x4" as a matrix-pool handle (0 reads as the identity), samplers as
// texture handles and lights as light handles (CMatrixPool.h,
// CHandleTable.h), each a 4-byte slot like a material's parameter block.
class CGlobalMaterialParameterManager {
 public:
  static constexpr u16 INVALID_ID = 0xFFFF;

  CGlobalMaterialParameterManager(IVideoDriver* driver, u32 initialCapacity);
  ~CGlobalMaterialParameterManager();
  CGlobalMaterialParameterManager(const CGlobalMaterialParameterManager&) = delete;
  CGlobalMaterialParameterManager& operator=(const CGlobalMaterialParameterManager&) = delete;

  IVideoDriver* getDriver() const { return mDriver; }

  // A name already defined answers (its id, false), whatever the other
  // arguments. An empty name, semantic 255, value type 255 (or none known) and
  // array size 0 are logged as errors and answer (INVALID_ID, false).
  SGlobalParameterAddResult addParameter(const char* name, u8 semantic, u8 valueType, u16 arraySize,
                                         u32 userValue = 255);
  // INVALID_ID when unknown.
  u16 getId(const char* name) const;
  // Null for an unknown or removed id.
  const SGlobalParameterDef* getParameterDef(u16 id) const;
  // Releases the values it holds; the id is free again afterwards (its slice
  // of the value buffer is not reused). False for an unknown id.
  bool removeParameter(u16 id);
  u32 getParameterCount() const { return static_cast<u32>(mOrder.size()); }

  // The value buffer: bytes in use and reserved.
  const u8* getValues() const { return mValues; }
  u32 getValueSize() const { return mValueSize; }
  u32 getValueCapacity() const { return mValueCapacity; }
  // Whether the buffer was exactly full after its last growth.
  bool wasExactlyFull() const { return mExactlyFull; }

  // Typed element writes: true when the id is defined, its value type is the
  // form's and the element is inside the array; otherwise nothing changes.
  bool setParameter(u16 id, u32 index, s32 value);
  bool setParameter(u16 id, u32 index, const core::vector2di& value);
  bool setParameter(u16 id, u32 index, const core::vector3di& value);
  bool setParameter(u16 id, u32 index, const core::vector4di& value);
  bool setParameter(u16 id, u32 index, f32 value);
  bool setParameter(u16 id, u32 index, const core::vector2df& value);
  bool setParameter(u16 id, u32 index, const core::vector3df& value);
  bool setParameter(u16 id, u32 index, const core::vector4df& value);
  bool setParameter(u16 id, u32 index, const core::matrix2& value);
  bool setParameter(u16 id, u32 index, const core::matrix3& value);
  bool setParameter(u16 id, u32 index, const core::matrix4& value);
  // Any sampler type; a texture only when its own kind is the parameter's
  // sampler type. Null is accepted for every sampler type.
  bool setParameter(u16 id, u32 index, ITexture* texture);
  bool setParameter(u16 id, u32 index, const ITexturePtr& texture) { return setParameter(id, index, texture.get()); }
  bool setParameter(u16 id, u32 index, SColor color);
  bool setParameter(u16 id, u32 index, const SColorf& color);
  bool setParameter(u16 id, u32 index, SLight* light);
  bool setParameter(u16 id, u32 index, const SLightPtr& light) { return setParameter(id, index, light.get()); }
  // The form of the given value type (4 to 22) over the value at the
  // address; false for any other type.
  bool setParameterByType(u16 id, u32 index, u8 valueType, const void* value);

  // Typed element reads, false under the same conditions.
  bool getParameter(u16 id, u32 index, s32& value) const;
  bool getParameter(u16 id, u32 index, f32& value) const;
  bool getParameter(u16 id, u32 index, core::vector2df& value) const;
  bool getParameter(u16 id, u32 index, core::vector3df& value) const;
  bool getParameter(u16 id, u32 index, core::vector4df& value) const;
  bool getParameter(u16 id, u32 index, core::matrix3& value) const;
  // The identity for an element never set.
  bool getParameter(u16 id, u32 index, core::matrix4& value) const;
  bool getParameter(u16 id, u32 index, SColor& color) const;
  bool getParameter(u16 id, u32 index, SColorf& color) const;
  bool getParameter(u16 id, u32 index, ITexture*& texture) const;
  bool getParameter(u16 id, u32 index, ITexturePtr& texture) const;
  bool getParameter(u16 id, u32 index, SLightPtr& light) const;

  // Empties the values that hold references (matrix blocks back to the pool,
  // textures and lights dropped); numbers stay.
  void clearParameter(u16 id);
  void clearAllParameters();

  // The driver's dump, inside its "Global parameters" group: a
  // "Definitions" group and a "Content" group, or only the content into the
  // current group when the options have the bit of value 2.
  void serializeDefinitions(io::CAttributes& attributes, const u32* options = nullptr) const;
  // Per definition a group named after it with its id, types, array size and
  // one attribute per element ("value", or "[i]" for an array).
  void serializeContent(io::CAttributes& attributes) const;

  // The renderer passes bound to a parameter: each renderer grabs once per
  // pass binding when it is built and drops when it goes. Unknown ids and a
  // drop below zero are reported and ignored.
  void grabParameter(u16 id);
  void dropParameter(u16 id);
  u32 getUseCount(u16 id) const;

 private:
  struct SNode {
    SGlobalParameterDef Def;
    u16 Id;
    u32 Uses = 0;
  };

  // Copies of the definitions in definition order and of the value buffer,
  // taken under the lock, for the dumps.
  std::vector<SNode> snapshot(std::vector<u8>& values) const;
  static void serializeContent(io::CAttributes& attributes, const std::vector<SNode>& nodes,
                               const std::vector<u8>& values);
  // The node of an id, without the lock: the drawing thread asks for one per
  // bound parameter and draw (see mIdChunks).
  SNode* node(u16 id) const;
  // Publishes the node (null: none) of an id for node(); the caller holds
  // the lock.
  void publishLocked(u16 id, SNode* n);
  // The same with the lock already held by the caller.
  SNode* nodeLocked(u16 id) const { return id < mIds.size() ? mIds[id] : nullptr; }
  // The id of a name, INVALID_ID when unknown; the caller holds the lock.
  u16 findLocked(const char* name) const;
  u8* slot(u16 id, u32 index, u8 valueType);
  const u8* slot(u16 id, u32 index, u8 valueType) const;
  bool writePlain(u16 id, u32 index, u8 valueType, const void* value, u32 size);
  bool readPlain(u16 id, u32 index, u8 valueType, void* value, u32 size) const;
  // Enters a definition under the next free id; INVALID_ID for a name
  // already defined. The caller holds the lock.
  u16 registerDefinition(const SGlobalParameterDef& def);
  void grow(u32 size);
  u32 bucketOf(const char* name) const;
  void rehash(u32 bucketCount);

  IVideoDriver* mDriver;
  // Names to nodes; a bucket lists nodes in definition order.
  std::vector<std::vector<SNode*>> mBuckets;
  // Definitions in definition order (the order of the dump).
  std::vector<SNode*> mOrder;
  // Nodes by id; removed ids are null.
  std::vector<SNode*> mIds;
  // The same for lock-free reading: chunks of 256 ids, made under the lock
  // when the first id of the chunk is defined and kept to the end, so a
  // reader never sees storage move.
  static constexpr u32 ID_CHUNK_SIZE = 256;
  std::atomic<std::atomic<SNode*>*> mIdChunks[0x10000 / ID_CHUNK_SIZE] = {};
  u16 mNextId = 0;
  u8* mValues = nullptr;
  u32 mValueSize = 0;
  u32 mValueCapacity = 0;
  bool mTracking = true;
  bool mExactlyFull = true;
  // Definitions and use counts may change on any thread that builds
  // renderers; values belong to the render thread.
  mutable tbx::SpinLock mLock;
};

}  // namespace orvane::video
