// The driver's global material parameters: named values shared by every
// material (the dynamic lights, fog, the ambient light...). Ids with bit 15
// set in a pass's bindings refer to them. Render thread only.
#pragma once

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

struct SGlobalParameterDef {
  std::string Name;
  u8 Semantic = 0;
  u8 ValueType = 255;
  u16 ArraySize = 0;
  // The light index of a light parameter; 255 for the others.
  u8 SubIndex = 255;
  // Set by the first write: a new parameter holds no value yet.
  bool HasValue = false;
  // Plain values, ArraySize elements of the value type's size.
  std::vector<u8> Data;
  // Lights and textures are held by reference, one per element.
  std::vector<SLightPtr> Lights;
  std::vector<ITexturePtr> Textures;
};

class CGlobalMaterialParameterManager {
 public:
  static constexpr u16 INVALID_ID = 0xFFFF;

  CGlobalMaterialParameterManager(IVideoDriver* driver, u32 initialCapacity);
  CGlobalMaterialParameterManager(const CGlobalMaterialParameterManager&) = delete;
  CGlobalMaterialParameterManager& operator=(const CGlobalMaterialParameterManager&) = delete;

  IVideoDriver* getDriver() const { return mDriver; }

  // The id of the parameter; a name already known answers its id. INVALID_ID
  // for an empty name, a name known with another value type, a value type
  // without storage, or a full table.
  u16 addParameter(const char* name, u8 semantic, u8 valueType, u16 arraySize, u8 subIndex = 255);
  // INVALID_ID when unknown.
  u16 getId(const char* name) const;
  // Null for an unknown or removed id.
  const SGlobalParameterDef* getParameterDef(u16 id) const;
  // The id is free again afterwards; false for an unknown id.
  bool removeParameter(u16 id);
  u32 getParameterCount() const { return mCount; }

  // Typed element writes: false (nothing written) when the id is unknown,
  // the index is past the array or the value type differs.
  bool setParameter(u16 id, u32 index, SLight* light);
  bool setParameter(u16 id, u32 index, const SLightPtr& light) { return setParameter(id, index, light.get()); }
  bool setParameter(u16 id, u32 index, SColor color);
  bool setParameter(u16 id, u32 index, const SColorf& color);
  bool setParameter(u16 id, u32 index, s32 value);
  bool setParameter(u16 id, u32 index, f32 value);
  bool setParameter(u16 id, u32 index, const core::vector3df& value);
  bool setParameter(u16 id, u32 index, const core::vector4df& value);
  bool setParameter(u16 id, u32 index, const core::matrix4& value);
  bool setParameter(u16 id, u32 index, ITexture* texture);

  // Typed element reads, false under the same conditions.
  bool getParameter(u16 id, u32 index, SLightPtr& light) const;
  bool getParameter(u16 id, u32 index, SColor& color) const;
  bool getParameter(u16 id, u32 index, SColorf& color) const;
  bool getParameter(u16 id, u32 index, s32& value) const;
  bool getParameter(u16 id, u32 index, f32& value) const;
  bool getParameter(u16 id, u32 index, core::vector2df& value) const;
  bool getParameter(u16 id, u32 index, core::vector3df& value) const;
  bool getParameter(u16 id, u32 index, core::vector4df& value) const;
  bool getParameter(u16 id, u32 index, core::matrix3& value) const;
  bool getParameter(u16 id, u32 index, core::matrix4& value) const;
  bool getParameter(u16 id, u32 index, ITexturePtr& texture) const;

  // One attribute per parameter, named after it (elements of an array as
  // "name[i]"), in id order; parameters without a value are left out.
  void writeAttributes(io::CAttributes& attributes) const;

  // The renderer passes bound to a parameter: each renderer adds one use per
  // pass binding when it is built and takes it back when it goes. Unknown
  // ids are reported and ignored.
  void addUse(u16 id);
  void releaseUse(u16 id);
  u32 getUseCount(u16 id) const;

 private:
  SGlobalParameterDef* element(u16 id, u32 index, u8 valueType);
  const SGlobalParameterDef* element(u16 id, u32 index, u8 valueType) const;
  bool writePlain(u16 id, u32 index, u8 valueType, const void* value, u32 size);
  bool readPlain(u16 id, u32 index, u8 valueType, void* value, u32 size) const;

  IVideoDriver* mDriver;
  std::vector<SGlobalParameterDef> mDefs;  // removed entries keep an empty name
  u32 mCount = 0;
  // Renderers are built and destroyed on any thread: the use counts have a
  // lock of their own.
  mutable tbx::SpinLock mUseLock;
  std::vector<u32> mUses;
};

}  // namespace orvane::video
