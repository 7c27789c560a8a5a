// The merged buffers of modular meshes, shared by every modular mesh that
// assembles the same modules of the same file with the same attribute masks:
// the buffer groups a modular mesh shows, the key an assembly is known by,
// and the process-wide cache that holds the shared buffers while any mesh
// uses them.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/IBuffer.h"

namespace orvane::collada {

class CResFile;

// One buffer of a module that a group draws: the module's slot and the
// buffer's index in that module.
struct SGroupMember {
  s32 Slot = -1;
  s32 Buffer = -1;
};

// One buffer a modular mesh reports. A merged group draws its members from
// one vertex buffer, one index buffer and one mesh buffer; a group that is
// not merged draws its single member's own buffer.
struct SBufferGroup {
  enum E_MODE : u32 {
    EGM_SOFTWARE = 0x1,  // merged; the members are skinned on the processor into it
    EGM_PALETTE = 0x2,   // merged; the members share the material's bone palette
  };

  video::IBufferPtr VertexBuffer;
  video::IBufferPtr IndexBuffer;
  video::CMaterialPtr Material;
  scene::CMeshBufferPtr MeshBuffer;
  // The OR of the members' buffers' vertex attributes.
  u32 AttributeMask = 0;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
  std::vector<SGroupMember> Members;
  u32 Mode = 0;

  bool isMerged() const { return (Mode & (EGM_SOFTWARE | EGM_PALETTE)) != 0; }
};

// What an assembly is known by: the file, per group the attributes it draws
// (the group's mask AND its material's technique mask), and per slot holding
// a module, in slot order, the hash of the module's object id.
struct SModularMeshKey {
  const void* ResFile = nullptr;
  std::vector<u32> Masks;
  std::vector<u32> ModuleIds;
  // The modules' object ids, in slot order; compared so that two assemblies
  // whose id hashes coincide, or whose modules sit in other slots (and so in
  // another palette order), never share buffers.
  std::vector<std::string> ModuleNames;

  bool isEmpty() const { return ResFile == nullptr && Masks.empty() && ModuleIds.empty(); }
  void clear() {
    ResFile = nullptr;
    Masks.clear();
    ModuleIds.clear();
    ModuleNames.clear();
  }
  // The file's address folded to 32 bits, XOR every mask, XOR every id hash.
  size_t hash() const;
  // The whole file address, the masks and the module ids in slot order.
  bool operator==(const SModularMeshKey& other) const;
};

struct SModularMeshKeyHash {
  size_t operator()(const SModularMeshKey& key) const { return key.hash(); }
};

// The buffers of one group of a cached assembly.
struct SSharedGroupBuffers {
  video::IBufferPtr VertexBuffer;
  video::IBufferPtr IndexBuffer;
  scene::CMeshBufferPtr MeshBuffer;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
};

using SSharedGroupBufferList = std::vector<SSharedGroupBuffers>;

// One process-wide object; every operation holds the mutex for its whole
// duration.
class CModularMeshBufferCache {
 public:
  struct SFound {
    bool Hit = false;
    std::shared_ptr<const SSharedGroupBufferList> Buffers;
  };

  static CModularMeshBufferCache& instance();

  // A hit counts one more user of the entry.
  SFound find(const SModularMeshKey& key);
  // A new entry with one user and the buffers of the groups, in order. A key
  // already present gains a user and keeps its buffers.
  void insert(const SModularMeshKey& key, const std::vector<SBufferGroup>& groups);
  // One user less; the last one removes the entry and releases its buffers.
  // False (reported) for a key that is not present.
  bool release(const SModularMeshKey& key);

  size_t size();
  // The entry's user count; 0 when absent.
  s32 getUseCount(const SModularMeshKey& key);

 private:
  struct SEntry {
    s32 UseCount = 0;
    std::shared_ptr<const SSharedGroupBufferList> Buffers;
  };

  CModularMeshBufferCache();

  std::mutex mMutex;
  std::unordered_map<SModularMeshKey, SEntry, SModularMeshKeyHash> mEntries;
};

// The module-id hash: the golden-ratio combine over the text's bytes taken
// as signed, from 0.
u32 hashModuleId(const char* id);

}  // namespace orvane::collada
