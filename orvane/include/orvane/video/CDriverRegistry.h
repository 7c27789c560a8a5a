// A registry of the concrete driver's shared API objects, keyed by a 32-bit
// value; entries that only the registry still references are dropped by
// removeUnused.
#pragma once

#include <unordered_map>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class IVideoDriver;

class CDriverRegistry {
 public:
  CDriverRegistry(IVideoDriver* driver, u32 initialCapacity);
  CDriverRegistry(const CDriverRegistry&) = delete;
  CDriverRegistry& operator=(const CDriverRegistry&) = delete;

  IVideoDriver* getDriver() const { return mDriver; }

  // Null when nothing is registered under the key.
  IReferenceCounted* find(u32 key) const;
  // Registers (or replaces) the entry; the registry holds one reference.
  void add(u32 key, IReferenceCounted* object);
  u32 getSize() const { return static_cast<u32>(mEntries.size()); }

  // Drops the entries whose only reference is the registry's; answers how many.
  u32 removeUnused();

 private:
  IVideoDriver* mDriver;
  std::unordered_map<u32, boost::intrusive_ptr<IReferenceCounted>> mEntries;
};

}  // namespace orvane::video
