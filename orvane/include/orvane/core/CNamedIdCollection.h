// A registry of reference-counted objects by name and by 16-bit id: a hash
// set of entries keyed by name, and a vector of the same entries indexed by
// id, reusing the lowest free id first. Every operation holds the
// collection's spin lock while it reads or changes the two.
#pragma once

#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/CNameTable.h"
#include "orvane/core/orvaneAlloc.h"
#include "orvane/core/orvaneTypes.h"
#include "tbx/core/assert.h"
#include "tbx/core/hash.h"
#include "tbx/core/synchronization.h"

namespace orvane::core {

// T: the values (reference counted through intrusive pointers). TCompanion:
// when not void, every entry has a slot for one reference-counted companion
// object of its value (the shader collection keeps one per shader).
template <typename T, typename TCompanion = void>
class CNamedIdCollection {
 public:
  static constexpr u16 INVALID_ID = 0xFFFF;
  // The allocation hint of every entry block.
  static constexpr unsigned int ENTRY_ALLOCATION_HINT = 4096;

  using ValuePtr = boost::intrusive_ptr<T>;

  // The bucket count must be a power of two other than 0 (reported
  // otherwise, and rounded up to one).
  explicit CNamedIdCollection(u32 bucketCount) : mSet(bucketCount) {}
  ~CNamedIdCollection() {
    std::vector<SEntry*> entries;
    {
      Scope scope(mLock);
      for (SEntry* entry : mEntries)
        if (entry) entries.push_back(entry);
      mSet.clear();
      mEntries.clear();
    }
    for (SEntry* entry : entries) destroyEntry(entry);
  }
  CNamedIdCollection(const CNamedIdCollection&) = delete;
  CNamedIdCollection& operator=(const CNamedIdCollection&) = delete;

  // The id of the entry of that name; INVALID_ID when there is none.
  u16 find(std::string_view name) const {
    const u32 hash = Table::hashOf(name);
    Scope scope(mLock);
    const SEntry* found = mSet.find(name, hash);
    return found ? found->ID : INVALID_ID;
  }
  u16 find(const char* name) const { return name ? find(std::string_view(name)) : INVALID_ID; }

  // The value of the id; empty for an id past the vector or an empty slot.
  ValuePtr get(u16 id) const {
    Scope scope(mLock);
    return id < mEntries.size() && mEntries[id] ? mEntries[id]->Value : ValuePtr();
  }

  // Registers the value under the name and returns its id: the lowest free
  // id. The entry keeps its own copy of the name, unless ownsName is set: the
  // name was then allocated with new[] and the entry frees it with delete[].
  // A name that is already registered, a null name or value, or a full id
  // space are reported and give INVALID_ID.
  u16 insert(const char* name, const ValuePtr& value, bool ownsName = false) {
    TBX_ASSERT(name != nullptr && value != nullptr);
    if (!name || !value) return INVALID_ID;
    const std::string_view text(name);
    const size_t nameBytes = ownsName ? 0 : text.size() + 1;
    void* block = OrvaneAlloc(sizeof(SEntry) + nameBytes, ENTRY_ALLOCATION_HINT);
    if (!block) return INVALID_ID;
    auto* entry = new (block) SEntry();
    entry->Value = value;
    entry->OwnsName = ownsName ? 1 : 0;
    if (ownsName) {
      entry->Name = name;
    } else {
      char* copy = reinterpret_cast<char*>(entry + 1);
      std::memcpy(copy, text.data(), text.size() + 1);
      entry->Name = copy;
    }
    entry->Hash = Table::hashOf(text);

    u16 id = INVALID_ID;
    {
      Scope scope(mLock);
      const bool present = mSet.find(text, entry->Hash) != nullptr;
      TBX_ASSERT_MSG(!present, "\"%s\" is registered already", name);
      TBX_ASSERT(mNextFreeId <= mEntries.size());
      if (!present && mNextFreeId <= mEntries.size() && mNextFreeId != INVALID_ID) {
        id = mNextFreeId;
        entry->ID = id;
        mSet.insert(*entry);
        if (id == mEntries.size())
          mEntries.push_back(entry);
        else
          mEntries[id] = entry;
        mNextFreeId = static_cast<u16>(id + 1);
        while (mNextFreeId < mEntries.size() && mEntries[mNextFreeId]) ++mNextFreeId;
      }
    }
    if (id == INVALID_ID) {
      // The entry does not own the caller's name when it was refused.
      entry->OwnsName = 0;
      destroyEntry(entry);
    }
    return id;
  }

  // Removes the entry of the id when nothing but the entry references its
  // value, or when forced. The value (and companion) are dropped after the
  // lock is released, so their destructors may use the collection.
  bool remove(u16 id, bool force = false) {
    SEntry* removed = nullptr;
    {
      Scope scope(mLock);
      if (id < mEntries.size() && mEntries[id] && (force || mEntries[id]->Value->getReferenceCount() == 1)) {
        removed = mEntries[id];
        unlinkLocked(removed);
        trimLocked();
      }
    }
    if (!removed) return false;
    destroyEntry(removed);
    return true;
  }

  // remove on every entry, in hash order; the number removed.
  u16 removeAll(bool force = false) {
    std::vector<SEntry*> removed;
    {
      Scope scope(mLock);
      for (auto it = mSet.begin(); it != mSet.end();) {
        SEntry& entry = *it++;
        if (force || entry.Value->getReferenceCount() == 1) {
          removed.push_back(&entry);
          unlinkLocked(&entry);
        }
      }
      trimLocked();
    }
    for (SEntry* entry : removed) destroyEntry(entry);
    return static_cast<u16>(removed.size());
  }

  // Every registered value, in id order (a snapshot taken under the lock).
  std::vector<ValuePtr> getValues() const {
    std::vector<ValuePtr> values;
    Scope scope(mLock);
    for (const SEntry* entry : mEntries)
      if (entry) values.push_back(entry->Value);
    return values;
  }

  // The id the next insertion gets.
  u16 getNextFreeId() const {
    Scope scope(mLock);
    return mNextFreeId;
  }
  // The length of the id vector (ids below it may be free).
  u32 getIdRange() const {
    Scope scope(mLock);
    return static_cast<u32>(mEntries.size());
  }
  u32 getCount() const {
    Scope scope(mLock);
    return static_cast<u32>(mSet.size());
  }
  u32 getBucketCount() const {
    Scope scope(mLock);
    return static_cast<u32>(mSet.bucketCount());
  }

  // The companion slot (collections with a companion type only).
  template <typename C = TCompanion, typename = std::enable_if_t<!std::is_void_v<C>>>
  boost::intrusive_ptr<C> getCompanion(u16 id) const {
    Scope scope(mLock);
    return id < mEntries.size() && mEntries[id] ? mEntries[id]->Companion : boost::intrusive_ptr<C>();
  }
  // Puts the companion into the slot of the id unless the slot holds one
  // already; returns what the slot holds then (empty for an unknown id).
  template <typename C = TCompanion, typename = std::enable_if_t<!std::is_void_v<C>>>
  boost::intrusive_ptr<C> setCompanionIfEmpty(u16 id, const boost::intrusive_ptr<C>& companion) {
    Scope scope(mLock);
    if (id >= mEntries.size() || !mEntries[id]) return boost::intrusive_ptr<C>();
    if (!mEntries[id]->Companion) mEntries[id]->Companion = companion;
    return mEntries[id]->Companion;
  }
  // Empties every companion slot whose companion only the slot references;
  // returns how many were dropped.
  template <typename C = TCompanion, typename = std::enable_if_t<!std::is_void_v<C>>>
  u16 releaseUnusedCompanions() {
    std::vector<boost::intrusive_ptr<C>> released;
    {
      Scope scope(mLock);
      for (SEntry* entry : mEntries)
        if (entry && entry->Companion && entry->Companion->getReferenceCount() == 1)
          released.push_back(std::move(entry->Companion));
    }
    return static_cast<u16>(released.size());
  }

 private:
  using Scope = tbx::LockScope<tbx::SpinLock>;
  struct SNoCompanion {};
  using CompanionSlot =
      std::conditional_t<std::is_void_v<TCompanion>, SNoCompanion, boost::intrusive_ptr<TCompanion>>;

  struct SEntry : public CNameTableHook {
    [[no_unique_address]] CompanionSlot Companion;
    ValuePtr Value;
    const char* Name = nullptr;
    u32 Hash = 0;
    u8 OwnsName = 0;
    u16 ID = INVALID_ID;
  };

  using Table = CNameTable<SEntry>;

  void unlinkLocked(SEntry* entry) {
    mSet.erase(*entry);
    mEntries[entry->ID] = nullptr;
    if (entry->ID < mNextFreeId) mNextFreeId = entry->ID;
  }

  // No empty slots stay at the end of the vector.
  void trimLocked() {
    while (!mEntries.empty() && !mEntries.back()) mEntries.pop_back();
    if (mNextFreeId > mEntries.size()) mNextFreeId = static_cast<u16>(mEntries.size());
  }

  static void destroyEntry(SEntry* entry) {
    const char* ownedName = entry->OwnsName ? entry->Name : nullptr;
    entry->~SEntry();
    FreeMemory(entry);
    delete[] ownedName;
  }

  mutable tbx::SpinLock mLock;
  Table mSet;
  std::vector<SEntry*> mEntries;
  u16 mNextFreeId = 0;
};

}  // namespace orvane::core
