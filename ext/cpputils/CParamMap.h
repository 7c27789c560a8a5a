// A parameter map: FixedString keys to typed values of the parameter types,
// kept in one growable buffer of slots and reached through stable handles.
#pragma once

#include <map>
#include <memory>

#include "cpputils/FixedString.h"
#include "cpputils/ParamTypes.h"
#include "tbx/core/assert.h"

namespace cpputils {

class CParamMap {
 public:
  // The byte offset of a slot in the buffer; -1 stands for no slot. Handles
  // stay valid while the buffer grows; addresses of values do not.
  using Handle = s32;
  static constexpr Handle INVALID_HANDLE = -1;
  // Keys in the order of their hashes as unsigned numbers: every iteration
  // (copying, clearing, writing files) runs in this order.
  using Index = std::map<FixedString, Handle>;

  CParamMap() = default;
  CParamMap(const CParamMap& other);
  CParamMap(CParamMap&& other) noexcept;
  CParamMap& operator=(const CParamMap& other);
  CParamMap& operator=(CParamMap&& other) noexcept;
  ~CParamMap();

  Handle find(const FixedString& key) const;
  // Adds a slot of the type under a key the map does not hold yet and
  // returns the address of its default value. Null (reported) for a key the
  // map holds already or an invalid type id.
  void* addSlot(const FixedString& key, s32 type);
  // The slot of the key, added when absent. Null (reported) when the key
  // holds another type: a key keeps its type for the life of the map.
  void* setSlot(const FixedString& key, s32 type);
  // The slot's type id; -1 for INVALID_HANDLE.
  s32 getType(Handle handle) const;
  // The handle must be a valid one (reported otherwise: null).
  void* getValuePtr(Handle handle);
  const void* getValuePtr(Handle handle) const;
  // The value of a slot known to hold the type, else null (reported).
  template <s32 Id>
  typename ParamValueOf<Id>::type* getValue(Handle handle);
  template <s32 Id>
  const typename ParamValueOf<Id>::type* getValue(Handle handle) const;

  // Stores the value under the key, adding a slot of the value's type when
  // the key is new. False, with the stored value unchanged, when the key
  // holds another type (a programming error, reported).
  template <class T>
  bool set(const FixedString& key, const T& value);
  // Copies the value of the slot out; false (reported) when the slot holds
  // another type.
  template <class T>
  bool get(Handle handle, T& value) const;
  // False when the key is absent; otherwise as get.
  template <class T>
  bool tryGet(const FixedString& key, T& value) const;
  // The key's value when the key holds a value of T's type, else the
  // fallback; nothing is reported.
  template <class T>
  T valueOr(const FixedString& key, const T& fallback) const;

  // Destroys every value and frees the buffer; the capacity is remembered
  // for the next slot.
  void clear();
  // Copies every entry of other under the same key, adding slots for new
  // keys; keys of this map that other lacks stay. An entry whose key holds
  // another type here is skipped (reported).
  void copyFrom(const CParamMap& other);

  const Index& getIndex() const { return mIndex; }
  Index::const_iterator begin() const { return mIndex.begin(); }
  Index::const_iterator end() const { return mIndex.end(); }
  size_t size() const { return mIndex.size(); }
  bool empty() const { return mIndex.empty(); }
  s32 getUsedBytes() const { return mUsed; }
  u32 getCapacity() const { return mCapacity; }

 private:
  // A slot: a 32-bit header whose low byte is the type id, padding to the
  // value alignment, then the value.
  static constexpr u32 HEADER_BYTES = PARAM_VALUE_ALIGNMENT;
  static constexpr u32 INITIAL_CAPACITY = 64;
  static u32 slotBytes(s32 type);

  bool isSlot(Handle handle) const { return handle >= 0 && handle + HEADER_BYTES <= static_cast<u32>(mUsed); }
  void reserve(u32 needed);
  void destroyAll();
  void* valueAt(Handle handle) { return mBuffer.get() + handle + HEADER_BYTES; }
  const void* valueAt(Handle handle) const { return mBuffer.get() + handle + HEADER_BYTES; }

  s32 mUsed = 0;
  u32 mCapacity = 0;
  // Capacity to allocate when the buffer is (re)created after clear.
  u32 mRememberedCapacity = INITIAL_CAPACITY;
  std::unique_ptr<std::byte[]> mBuffer;
  Index mIndex;
};

template <s32 Id>
typename ParamValueOf<Id>::type* CParamMap::getValue(Handle handle) {
  const bool matches = getType(handle) == Id;
  TBX_ASSERT_MSG(matches, "parameter slot holds another type");
  return matches ? static_cast<typename ParamValueOf<Id>::type*>(valueAt(handle)) : nullptr;
}

template <s32 Id>
const typename ParamValueOf<Id>::type* CParamMap::getValue(Handle handle) const {
  const bool matches = getType(handle) == Id;
  TBX_ASSERT_MSG(matches, "parameter slot holds another type");
  return matches ? static_cast<const typename ParamValueOf<Id>::type*>(valueAt(handle)) : nullptr;
}

template <class T>
bool CParamMap::set(const FixedString& key, const T& value) {
  static_assert(ParamTypeId<T>::value >= 0, "Type not allowed!");
  auto* slot = static_cast<T*>(setSlot(key, ParamTypeId<T>::value));
  if (!slot) return false;
  *slot = value;
  return true;
}

template <class T>
bool CParamMap::get(Handle handle, T& value) const {
  static_assert(ParamTypeId<T>::value >= 0, "Type not allowed!");
  const auto* slot = getValue<ParamTypeId<T>::value>(handle);
  if (!slot) return false;
  value = *slot;
  return true;
}

template <class T>
bool CParamMap::tryGet(const FixedString& key, T& value) const {
  const Handle handle = find(key);
  return handle != INVALID_HANDLE && get(handle, value);
}

template <class T>
T CParamMap::valueOr(const FixedString& key, const T& fallback) const {
  static_assert(ParamTypeId<T>::value >= 0, "Type not allowed!");
  const Handle handle = find(key);
  if (getType(handle) != ParamTypeId<T>::value) return fallback;
  return *static_cast<const T*>(valueAt(handle));
}

}  // namespace cpputils
