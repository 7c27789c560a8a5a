// The shared process-buffer table: keys of mesh configurations, entries of
// shared buffer objects with their user counts, under one lock.
#include "orvane/collada/CSharedProcessBufferCache.h"

#include <cstdint>

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaMeshBase.h"
#include "orvane/os.h"
#include "tbx/core/hash.h"

namespace orvane::collada {
namespace {

// Holds the table's lock for a scope.
class CCacheLock {
 public:
  explicit CCacheLock(tbx::Mutex& mutex) : Mutex(mutex) { Mutex.Lock(); }
  ~CCacheLock() { Mutex.Unlock(); }
  CCacheLock(const CCacheLock&) = delete;
  CCacheLock& operator=(const CCacheLock&) = delete;

 private:
  // Held by reference, so the mutex has to outlive the scope.
  tbx::Mutex& Mutex;
};

}  // namespace

SProcessBufferRecord::~SProcessBufferRecord() {
  Data.clear();
  AttributeMap = nullptr;
  Fourth = nullptr;
  Material = nullptr;
  Second = nullptr;
  First = nullptr;
}

// Name keeps its value; makeKey() asks isBound() before it reads a name.
void SProcessBufferTarget::reset() {
  Object = nullptr;
  Index = -1;
  Second = nullptr;
}

// XOR ignores order, and equal values cancel out: two masks of 3 add nothing. Mesh is not mixed
// in, so keys that differ only there get the same hash and are left to the key comparison.
u32 SSharedProcessBufferKey::hash() const {
  const auto identity = static_cast<u64>(reinterpret_cast<uintptr_t>(Resource));
  u32 h = static_cast<u32>(identity) ^ static_cast<u32>(identity >> 32);
  for (const u32 mask : AttributeMasks) h ^= mask;
  for (const u32 name : TargetNameHashes) h ^= name;
  return h;
}

// The record's material, attribute mask and Data are not carried over into the shared entry.
SSharedProcessBuffer::SSharedProcessBuffer(const SProcessBufferRecord& record)
    : First(record.First), Second(record.Second), Fourth(record.Fourth), AttributeMap(record.AttributeMap) {}

SSharedProcessBuffer::~SSharedProcessBuffer() {
  AttributeMap = nullptr;
  Fourth = nullptr;
  Second = nullptr;
  First = nullptr;
}

CSharedProcessBufferCache::CSharedProcessBufferCache() : Entries(11) { Entries.max_load_factor(1.0f); }

CSharedProcessBufferCache::~CSharedProcessBufferCache() = default;

// Created at the first call and shared by the whole process.
CSharedProcessBufferCache& CSharedProcessBufferCache::instance() {
  static CSharedProcessBufferCache cache;
  return cache;
}

SSharedProcessBufferKey CSharedProcessBufferCache::makeKey(const void* resource, const void* mesh,
                                                           const std::vector<SProcessBufferRecord>& records,
                                                           const std::vector<SProcessBufferTarget>& targets) {
  SSharedProcessBufferKey key;
  // Resource and Mesh are stored as bare addresses that serve as identity; the key does not keep
  // their objects alive.
  key.Resource = resource;
  key.Mesh = mesh;
  key.AttributeMasks.reserve(records.size());
  // Only attributes that the technique reads and the mesh also has count: 0x7 against 0x5 gives
  // 0x5. Meshes that differ merely in attributes the technique ignores can therefore get equal
  // masks.
  for (const SProcessBufferRecord& record : records)
    key.AttributeMasks.push_back(getTechniqueAttributeMask(record.Material.get()) & record.AttributeMask);
  key.TargetNameHashes.reserve(targets.size());
  for (const SProcessBufferTarget& target : targets)
    if (target.isBound()) key.TargetNameHashes.push_back(tbx::ComputeStringHash(target.Name));
  return key;
}

SSharedProcessBufferKey CSharedProcessBufferCache::makeKey(const CColladaDatabase& database, const void* mesh,
                                                           const std::vector<SProcessBufferRecord>& records,
                                                           const std::vector<SProcessBufferTarget>& targets) {
  // The resource file stands for the database, so two databases over the same file object give the
  // same Resource.
  return makeKey(database.getResFile().get(), mesh, records, targets);
}

const CSharedProcessBufferCache::Buffers* CSharedProcessBufferCache::acquire(
    const SSharedProcessBufferKey& key, size_t bufferCount) {
  // A non-null result adds one user, which the caller must give back with one release(). Null, for
  // an unknown key or a different buffer count, adds none. The returned pointer is used after the
  // lock is gone and holds as long as the caller remains a user, since release() erases an entry
  // only at a count of zero.
  CCacheLock lock(Lock);
  const auto found = Entries.find(key);
  if (found == Entries.end()) return nullptr;
  if (found->second.Shared.size() != bufferCount) {
    os::logf(ELL_ERROR,
             "shared process buffers: the entry holds %zu buffers, the mesh has %zu; the mesh builds its own",
             found->second.Shared.size(), bufferCount);
    return nullptr;
  }
  ++found->second.Count;
  return &found->second.Shared;
}

const CSharedProcessBufferCache::Buffers* CSharedProcessBufferCache::insert(
    const SSharedProcessBufferKey& key, const std::vector<SProcessBufferRecord>& records) {
  if (!key.Resource) {
    os::logf(ELL_ERROR, "shared process buffers: a key without a resource file is not entered");
    return nullptr;
  }
  CCacheLock lock(Lock);
  // Another mesh may have entered the same key since the caller's acquire() missed. Its entry then
  // wins and the caller's records are not used, so the caller must take its buffers from the
  // returned list.
  const auto [at, added] = Entries.try_emplace(key);
  SEntry& entry = at->second;
  if (added) {
    entry.Shared.reserve(records.size());
    for (const SProcessBufferRecord& record : records) entry.Shared.emplace_back(record);
  } else if (entry.Shared.size() != records.size()) {
    os::logf(ELL_ERROR,
             "shared process buffers: the entry holds %zu buffers, the mesh has %zu; the mesh keeps its own",
             entry.Shared.size(), records.size());
    return nullptr;
  }
  ++entry.Count;
  return &entry.Shared;
}

bool CSharedProcessBufferCache::release(const SSharedProcessBufferKey& key) {
  Buffers released;
  {
    CCacheLock lock(Lock);
    const auto found = Entries.find(key);
    if (found == Entries.end() || found->second.Count <= 0) {
      os::logf(ELL_ERROR, "shared process buffers: release of a key without users, refused");
      return false;
    }
    // With two users the first release leaves 1 and keeps the entry; the second reaches 0 and goes
    // on to remove it.
    if (--found->second.Count > 0) return true;
    // Swapping moves the objects out, so that erasing the entry under the lock destroys just an
    // empty list.
    released.swap(found->second.Shared);
    Entries.erase(found);
  }
  // The objects go outside the lock: their destructors may release meshes.
  while (!released.empty()) released.pop_back();
  return true;
}

size_t CSharedProcessBufferCache::getEntryCount() const {
  CCacheLock lock(Lock);
  return Entries.size();
}

s32 CSharedProcessBufferCache::getUserCount(const SSharedProcessBufferKey& key) const {
  // The count is a snapshot: other threads may change it as soon as the lock is released.
  CCacheLock lock(Lock);
  const auto found = Entries.find(key);
  return found == Entries.end() ? 0 : found->second.Count;
}

}  // namespace orvane::collada
