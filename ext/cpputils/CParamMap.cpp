// Parameter maps: slots appended to one aligned buffer, values constructed,
// moved and destroyed by their type (strings and shared pointers may point
// into themselves, so bytes are never copied blindly).
#include "cpputils/CParamMap.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace cpputils {

namespace {

constexpr u32 alignUp(u32 bytes) {
  return (bytes + PARAM_VALUE_ALIGNMENT - 1) & ~(PARAM_VALUE_ALIGNMENT - 1);
}

s32 readType(const std::byte* header) {
  // The header's low byte, read as a signed number.
  return static_cast<s32>(static_cast<signed char>(header[0]));
}

}  // namespace

u32 CParamMap::slotBytes(s32 type) { return HEADER_BYTES + alignUp(getParamValueSize(type)); }

CParamMap::CParamMap(const CParamMap& other) { copyFrom(other); }

CParamMap::CParamMap(CParamMap&& other) noexcept
    : mUsed(other.mUsed),
      mCapacity(other.mCapacity),
      mRememberedCapacity(other.mRememberedCapacity),
      mBuffer(std::move(other.mBuffer)),
      mIndex(std::move(other.mIndex)) {
  other.mUsed = 0;
  other.mCapacity = 0;
  other.mIndex.clear();
}

CParamMap& CParamMap::operator=(const CParamMap& other) {
  if (this == &other) return *this;
  clear();
  copyFrom(other);
  return *this;
}

CParamMap& CParamMap::operator=(CParamMap&& other) noexcept {
  if (this == &other) return *this;
  destroyAll();
  mUsed = other.mUsed;
  mCapacity = other.mCapacity;
  mRememberedCapacity = other.mRememberedCapacity;
  mBuffer = std::move(other.mBuffer);
  mIndex = std::move(other.mIndex);
  other.mUsed = 0;
  other.mCapacity = 0;
  other.mIndex.clear();
  return *this;
}

CParamMap::~CParamMap() { destroyAll(); }

CParamMap::Handle CParamMap::find(const FixedString& key) const {
  const auto found = mIndex.find(key);
  return found == mIndex.end() ? INVALID_HANDLE : found->second;
}

void CParamMap::reserve(u32 needed) {
  if (needed <= mCapacity && mBuffer) return;
  // 1.5 times what is needed, or the capacity a cleared map remembers.
  u32 capacity = needed + needed / 2;
  if (!mBuffer && mRememberedCapacity > capacity) capacity = mRememberedCapacity;
  capacity = alignUp(capacity);
  std::unique_ptr<std::byte[]> grown(new (std::nothrow) std::byte[capacity]);
  TBX_ASSERT_MSG(grown != nullptr, "parameter map cannot grow to %u bytes", capacity);
  if (!grown) return;
  // Headers are plain bytes; values move by their type into the new buffer.
  for (const auto& [key, handle] : mIndex) {
    const std::byte* header = mBuffer.get() + handle;
    std::memcpy(grown.get() + handle, header, HEADER_BYTES);
    moveParamValue(readType(header), mBuffer.get() + handle + HEADER_BYTES, grown.get() + handle + HEADER_BYTES);
  }
  mBuffer = std::move(grown);
  mCapacity = capacity;
  mRememberedCapacity = capacity;
}

void* CParamMap::addSlot(const FixedString& key, s32 type) {
  if (!isValidParamType(type)) {
    TBX_ASSERT_MSG(false, "invalid parameter type id %d", static_cast<int>(type));
    return nullptr;
  }
  if (mIndex.count(key) != 0) {
    TBX_ASSERT_MSG(false, "parameter '%s' has a slot already", key.GetString().c_str());
    return nullptr;
  }
  const u32 bytes = slotBytes(type);
  // Handles are signed 32-bit offsets.
  if (static_cast<std::uint64_t>(mUsed) + bytes > static_cast<std::uint64_t>(std::numeric_limits<s32>::max() / 2)) {
    TBX_ASSERT_MSG(false, "parameter map is full");
    return nullptr;
  }
  reserve(static_cast<u32>(mUsed) + bytes);
  if (!mBuffer || static_cast<u32>(mUsed) + bytes > mCapacity) return nullptr;
  const Handle handle = mUsed;
  std::byte* header = mBuffer.get() + handle;
  std::memset(header, 0, HEADER_BYTES);
  header[0] = static_cast<std::byte>(type);
  void* value = header + HEADER_BYTES;
  constructParamValue(type, value);
  mIndex.emplace(key, handle);
  mUsed += static_cast<s32>(bytes);
  return value;
}

void* CParamMap::setSlot(const FixedString& key, s32 type) {
  const Handle handle = find(key);
  if (handle == INVALID_HANDLE) return addSlot(key, type);
  const s32 held = getType(handle);
  if (held != type) {
    TBX_ASSERT_MSG(false, "parameter '%s' holds type %d, not %d", key.GetString().c_str(), static_cast<int>(held),
                   static_cast<int>(type));
    return nullptr;
  }
  return valueAt(handle);
}

s32 CParamMap::getType(Handle handle) const {
  if (!isSlot(handle)) return -1;
  return readType(mBuffer.get() + handle);
}

void* CParamMap::getValuePtr(Handle handle) {
  const bool valid = isSlot(handle);
  TBX_ASSERT_MSG(valid, "invalid parameter handle %d", static_cast<int>(handle));
  return valid ? valueAt(handle) : nullptr;
}

const void* CParamMap::getValuePtr(Handle handle) const {
  const bool valid = isSlot(handle);
  TBX_ASSERT_MSG(valid, "invalid parameter handle %d", static_cast<int>(handle));
  return valid ? valueAt(handle) : nullptr;
}

void CParamMap::destroyAll() {
  for (const auto& [key, handle] : mIndex) destroyParamValue(getType(handle), valueAt(handle));
  mIndex.clear();
  mBuffer.reset();
  mCapacity = 0;
  mUsed = 0;
}

void CParamMap::clear() { destroyAll(); }

void CParamMap::copyFrom(const CParamMap& other) {
  if (this == &other) return;
  for (const auto& [key, otherHandle] : other.mIndex) {
    const s32 type = other.getType(otherHandle);
    if (void* slot = setSlot(key, type)) copyParamValue(type, other.valueAt(otherHandle), slot);
  }
}

}  // namespace cpputils
