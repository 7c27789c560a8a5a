// The driver's global material parameters: named values shared by every
// material (ids with bit 15 set in a material's bindings refer to them).
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "tbx/core/synchronization.h"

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

  // The renderer passes bound to a parameter: each renderer adds one use per
  // pass binding when it is built and takes it back when it goes. Unknown
  // ids are reported and ignored.
  void addUse(u16 id);
  void releaseUse(u16 id);
  u32 getUseCount(u16 id) const;

 private:
  IVideoDriver* mDriver;
  std::vector<SGlobalParameterDef> mDefs;  // removed entries keep an empty name
  u32 mCount = 0;
  // Renderers are built and destroyed on any thread: the use counts have a
  // lock of their own.
  mutable tbx::SpinLock mUseLock;
  std::vector<u32> mUses;
};

}  // namespace orvane::video
