// The process-wide table through which instances of one skinned or morphing
// mesh share their deformed buffers: the first instance of a configuration
// registers its per-buffer objects under a key describing it (the source
// file, the attributes each buffer's material reads, the names of the
// bound skeleton nodes), later instances with an equal key take them over,
// and the entry goes with the release of its last user.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "tbx/core/synchronization.h"

namespace orvane::collada {

class CColladaDatabase;

// A mesh-buffer record as the cache reads it: the deformed buffer's objects,
// the material drawing it, the record's own attribute mask and its
// attribute map. Released in the order vector, map, fourth, material (the
// material's release unlinks it from its owner's list when only the owner's
// reference remains), second, first.
struct SProcessBufferRecord {
  SProcessBufferRecord() = default;
  ~SProcessBufferRecord();
  SProcessBufferRecord(const SProcessBufferRecord&) = default;
  SProcessBufferRecord& operator=(const SProcessBufferRecord&) = default;

  boost::intrusive_ptr<IReferenceCounted> First;
  boost::intrusive_ptr<IReferenceCounted> Second;
  video::CMaterialPtr Material;
  boost::intrusive_ptr<IReferenceCounted> Fourth;
  u32 AttributeMask = 0;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
  std::vector<u8> Data;
};

// A target record: its index (-1: unbound), the bound object and its name,
// which is what the key takes from it.
struct SProcessBufferTarget {
  bool isBound() const { return Index >= 0 || Object; }
  s32 Index = -1;
  boost::intrusive_ptr<IReferenceCounted> Object;
  boost::intrusive_ptr<IReferenceCounted> Second;
  std::string Name;
  // Index -1 and both references null (the first released first).
  void reset();
};

struct SSharedProcessBufferKey {
  // The resource file's full identity; null: the mesh holds no key.
  const void* Resource = nullptr;
  // The mesh's own record in that file: other meshes of the file never
  // share its buffers (left out of the hash).
  const void* Mesh = nullptr;
  // Per buffer record: the attributes its material's current technique
  // reads AND the record's mask.
  std::vector<u32> AttributeMasks;
  // Per target record bound to an object: the hash of the object's name.
  std::vector<u32> TargetNameHashes;

  // The resource's identity folded to 32 bits, XOR every mask, XOR every
  // name hash.
  u32 hash() const;
  // Resource, mesh, masks and name hashes all equal.
  bool operator==(const SSharedProcessBufferKey& other) const = default;
};

// The shared part of one buffer record: its first, second and fourth objects
// and its attribute map (released in the reverse order).
struct SSharedProcessBuffer {
  SSharedProcessBuffer() = default;
  explicit SSharedProcessBuffer(const SProcessBufferRecord& record);
  ~SSharedProcessBuffer();
  SSharedProcessBuffer(const SSharedProcessBuffer&) = default;
  SSharedProcessBuffer& operator=(const SSharedProcessBuffer&) = default;

  boost::intrusive_ptr<IReferenceCounted> First;
  boost::intrusive_ptr<IReferenceCounted> Second;
  boost::intrusive_ptr<IReferenceCounted> Fourth;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
};

class CSharedProcessBufferCache {
 public:
  using Buffers = std::vector<SSharedProcessBuffer>;

  CSharedProcessBufferCache();
  ~CSharedProcessBufferCache();
  CSharedProcessBufferCache(const CSharedProcessBufferCache&) = delete;
  CSharedProcessBufferCache& operator=(const CSharedProcessBufferCache&) = delete;

  // The one table of the process.
  static CSharedProcessBufferCache& instance();

  // The key of a mesh's configuration; target records without a bound
  // object are left out.
  static SSharedProcessBufferKey makeKey(const void* resource, const void* mesh,
                                         const std::vector<SProcessBufferRecord>& records,
                                         const std::vector<SProcessBufferTarget>& targets);
  static SSharedProcessBufferKey makeKey(const void* resource,
                                         const std::vector<SProcessBufferRecord>& records,
                                         const std::vector<SProcessBufferTarget>& targets) {
    return makeKey(resource, nullptr, records, targets);
  }
  static SSharedProcessBufferKey makeKey(const CColladaDatabase& database, const void* mesh,
                                         const std::vector<SProcessBufferRecord>& records,
                                         const std::vector<SProcessBufferTarget>& targets);

  // The entry's buffers, with the caller counted as one more user; null
  // (nothing changed) for an unknown key, and for an entry of another
  // buffer count than `bufferCount` (error line: the caller builds its own).
  const Buffers* acquire(const SSharedProcessBufferKey& key, size_t bufferCount);
  // Registers the caller's records under the key with count 1, or, when
  // another user registered the key meanwhile, counts the caller as one
  // more user of that entry: either way the entry's buffers, which the
  // caller takes in place of its own. Null (error line) for a key without a
  // resource, and for an entry of another buffer count: the caller keeps
  // its own buffers and holds no key.
  const Buffers* insert(const SSharedProcessBufferKey& key, const std::vector<SProcessBufferRecord>& records);
  // One user fewer; the last one erases the entry and releases its
  // objects. An unknown key is refused with an error line.
  bool release(const SSharedProcessBufferKey& key);

  size_t getEntryCount() const;
  // 0 for an unknown key.
  s32 getUserCount(const SSharedProcessBufferKey& key) const;

 private:
  struct SKeyHash {
    size_t operator()(const SSharedProcessBufferKey& key) const { return key.hash(); }
  };
  struct SEntry {
    s32 Count = 0;
    Buffers Shared;
  };

  mutable tbx::Mutex Lock;
  std::unordered_map<SSharedProcessBufferKey, SEntry, SKeyHash> Entries;
};

}  // namespace orvane::collada
