// The driver's table of global material parameters.
#include "orvane/video/CGlobalMaterialParameterManager.h"

#include <cstring>

#include "tbx/core/assert.h"

namespace orvane::video {

namespace {
// Ids travel with bit 15 set in material bindings, so they stay below it.
constexpr u32 MAX_PARAMETERS = 0x7FFF;
}  // namespace

CGlobalMaterialParameterManager::CGlobalMaterialParameterManager(IVideoDriver* driver, u32 initialCapacity)
    : mDriver(driver) {
  mDefs.reserve(initialCapacity);
}

u16 CGlobalMaterialParameterManager::getId(const char* name) const {
  if (!name || !*name) return INVALID_ID;
  for (size_t i = 0; i < mDefs.size(); ++i)
    if (mDefs[i].Name == name) return static_cast<u16>(i);
  return INVALID_ID;
}

u16 CGlobalMaterialParameterManager::addParameter(const char* name, u8 semantic, u8 valueType,
                                                  u16 arraySize) {
  if (!name || !*name) return INVALID_ID;
  const u16 existing = getId(name);
  if (existing != INVALID_ID) return mDefs[existing].ValueType == valueType ? existing : INVALID_ID;

  size_t slot = mDefs.size();
  for (size_t i = 0; i < mDefs.size(); ++i)
    if (mDefs[i].Name.empty()) {
      slot = i;
      break;
    }
  if (slot >= MAX_PARAMETERS) return INVALID_ID;
  if (slot == mDefs.size()) mDefs.emplace_back();
  mDefs[slot] = SGlobalParameterDef{name, semantic, valueType, arraySize};
  ++mCount;
  return static_cast<u16>(slot);
}

const SGlobalParameterDef* CGlobalMaterialParameterManager::getParameterDef(u16 id) const {
  return id < mDefs.size() && !mDefs[id].Name.empty() ? &mDefs[id] : nullptr;
}

bool CGlobalMaterialParameterManager::removeParameter(u16 id) {
  if (!getParameterDef(id)) return false;
  mDefs[id] = SGlobalParameterDef{};
  --mCount;
  return true;
}

void CGlobalMaterialParameterManager::addUse(u16 id) {
  TBX_ASSERT_MSG(getParameterDef(id) != nullptr, "no global material parameter %u", id);
  if (!getParameterDef(id)) return;
  tbx::LockScope<tbx::SpinLock> scope(mUseLock);
  if (id >= mUses.size()) mUses.resize(size_t(id) + 1, 0);
  ++mUses[id];
}

void CGlobalMaterialParameterManager::releaseUse(u16 id) {
  tbx::LockScope<tbx::SpinLock> scope(mUseLock);
  const bool used = id < mUses.size() && mUses[id] != 0;
  TBX_ASSERT_MSG(used, "global material parameter %u has no use to release", id);
  if (used) --mUses[id];
}

u32 CGlobalMaterialParameterManager::getUseCount(u16 id) const {
  tbx::LockScope<tbx::SpinLock> scope(mUseLock);
  return id < mUses.size() ? mUses[id] : 0;
}

}  // namespace orvane::video
