// The cache of merged modular-mesh buffers: the key's hash and equality, and
// the entries counted by the meshes that use them.
#include "orvane/collada/CModularMeshBufferCache.h"

#include <cstdint>
#include <cstring>

#include "orvane/os.h"
#include "tbx/core/hash.h"

namespace orvane::collada {

// A null id hashes to 0, matching the empty name that makeKey stores for it.
u32 hashModuleId(const char* id) { return id ? tbx::ComputeStringHash(id) : 0u; }

// XOR ignores order and lets equal values cancel: masks 5 and 5 add nothing. Different assemblies
// can therefore share a hash, and operator== has to tell them apart.
size_t SModularMeshKey::hash() const {
  const auto address = reinterpret_cast<std::uintptr_t>(ResFile);
  u32 h = static_cast<u32>(address) ^ static_cast<u32>(static_cast<u64>(address) >> 32);
  for (const u32 mask : Masks) h ^= mask;
  for (const u32 id : ModuleIds) h ^= id;
  return h;
}

// The names are compared besides their hashes, so two ids with the same hash do not make two
// assemblies equal.
bool SModularMeshKey::operator==(const SModularMeshKey& other) const {
  return ResFile == other.ResFile && Masks == other.Masks && ModuleIds == other.ModuleIds &&
         ModuleNames == other.ModuleNames;
}

CModularMeshBufferCache::CModularMeshBufferCache() { mEntries.reserve(11); }

CModularMeshBufferCache& CModularMeshBufferCache::instance() {
  // Made before main runs (a static of this file uses it) and destroyed at exit.
  static CModularMeshBufferCache cache;
  return cache;
}

namespace {
[[maybe_unused]] CModularMeshBufferCache& gModularMeshBufferCache = CModularMeshBufferCache::instance();
}

// A hit counts as a use, and the caller owes one release for it. The returned shared pointer keeps
// the buffer list alive after the lock is gone.
CModularMeshBufferCache::SFound CModularMeshBufferCache::find(const SModularMeshKey& key) {
  const std::lock_guard<std::mutex> lock(mMutex);
  const auto found = mEntries.find(key);
  if (found == mEntries.end()) return {};
  ++found->second.UseCount;
  return {true, found->second.Buffers};
}

// The list is built before the lock is taken to keep the locked part short. The caller gets one
// use and must release it with an equal key.
void CModularMeshBufferCache::insert(const SModularMeshKey& key, const std::vector<SBufferGroup>& groups) {
  auto buffers = std::make_shared<SSharedGroupBufferList>();
  buffers->reserve(groups.size());
  for (const SBufferGroup& group : groups)
    buffers->push_back({group.VertexBuffer, group.IndexBuffer, group.MeshBuffer, group.AttributeMap});
  const std::lock_guard<std::mutex> lock(mMutex);
  SEntry& entry = mEntries[key];
  // If the key is already present, the stored buffers stay and the caller is merely counted as one
  // more user.
  if (entry.UseCount == 0) entry.Buffers = std::move(buffers);
  ++entry.UseCount;
}

// Gives back one use. The entry is erased with the last one: with two users, the first call leaves
// a count of 1 and the second removes it. False means that the key was not found.
bool CModularMeshBufferCache::release(const SModularMeshKey& key) {
  std::shared_ptr<const SSharedGroupBufferList> released;
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mEntries.find(key);
    if (found == mEntries.end()) {
      os::log("CModularMeshBufferCache::release: the assembly is not in the cache", ELL_ERROR);
      return false;
    }
    if (--found->second.UseCount > 0) return true;
    released = std::move(found->second.Buffers);
    mEntries.erase(found);
  }
  // The buffers go outside the lock: their release may reach the driver.
  released.reset();
  return true;
}

size_t CModularMeshBufferCache::size() {
  const std::lock_guard<std::mutex> lock(mMutex);
  return mEntries.size();
}

s32 CModularMeshBufferCache::getUseCount(const SModularMeshKey& key) {
  const std::lock_guard<std::mutex> lock(mMutex);
  const auto found = mEntries.find(key);
  return found == mEntries.end() ? 0 : found->second.UseCount;
}

}  // namespace orvane::collada
