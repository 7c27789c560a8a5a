// The concrete driver's registry of shared API objects.
#include "orvane/video/CDriverRegistry.h"

namespace orvane::video {

// Keeps shared reference-counted objects under u32 keys: add stores or replaces an entry, find
// answers a plain pointer or null, and removeUnused drops entries held by nobody else.
CDriverRegistry::CDriverRegistry(IVideoDriver* driver, u32 initialCapacity) : mDriver(driver) {
  mEntries.reserve(initialCapacity);
}

IReferenceCounted* CDriverRegistry::find(u32 key) const {
  const auto it = mEntries.find(key);
  return it != mEntries.end() ? it->second.get() : nullptr;
}

void CDriverRegistry::add(u32 key, IReferenceCounted* object) { mEntries[key] = object; }

u32 CDriverRegistry::removeUnused() {
  u32 removed = 0;
  for (auto it = mEntries.begin(); it != mEntries.end();) {
    // At a count of 1 only the registry's own reference is left.
    if (!it->second || it->second->getReferenceCount() == 1) {
      it = mEntries.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

}  // namespace orvane::video
