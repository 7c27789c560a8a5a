// The driver's global material parameters: named values shared by every
// material (ids with bit 15 set in a material's bindings refer to them).
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class IVideoDriver;

struct SGlobalParameterDef {
  std::string Name;
  u8 Semantic = 0;
  u8 ValueType = 255;
  u16 ArraySize = 0;
};

class CGlobalMaterialParameterManager {
 public:
  static constexpr u16 INVALID_ID = 0xFFFF;

  CGlobalMaterialParameterManager(IVideoDriver* driver, u32 initialCapacity);
  CGlobalMaterialParameterManager(const CGlobalMaterialParameterManager&) = delete;
  CGlobalMaterialParameterManager& operator=(const CGlobalMaterialParameterManager&) = delete;

  IVideoDriver* getDriver() const { return mDriver; }

  // The id of the parameter; a name already known answers its id. INVALID_ID
  // for an empty name, a name known with another value type, or a full table.
  u16 addParameter(const char* name, u8 semantic, u8 valueType, u16 arraySize);
  // INVALID_ID when unknown.
  u16 getId(const char* name) const;
  // Null for an unknown or removed id.
  const SGlobalParameterDef* getParameterDef(u16 id) const;
  bool removeParameter(u16 id);
  u32 getParameterCount() const { return mCount; }

 private:
  IVideoDriver* mDriver;
  std::vector<SGlobalParameterDef> mDefs;  // removed entries keep an empty name
  u32 mCount = 0;
};

}  // namespace orvane::video
