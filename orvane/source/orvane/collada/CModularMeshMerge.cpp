// The buffer groups of a modular mesh: which module buffers share a group,
// the merged vertex and index buffers of a group (interleaved, 4-byte
// aligned, 16-bit indices), the skin attributes rewritten for one shared
// bone palette, the cache that shares merged buffers between meshes, and
// the per-frame skinning of merged groups.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "detail/ISkinTechnique.h"
#include "orvane/collada/CModularMesh.h"
#include "orvane/core/BatchUtils.h"
#include "orvane/os.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/materialCompatibility.h"
#include "orvane/video/primitiveCounts.h"
#include "tbx/app/app.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

constexpr u32 kSkinWeightsBit = 1u << video::EVA_SKIN_WEIGHTS;
constexpr u32 kSkinIndicesBit = 1u << video::EVA_SKIN_INDICES;
// Rewritten skin data needs both attributes, so assignPaletteBases does nothing unless a group
// copies the two together.
constexpr u32 kSkinBits = kSkinWeightsBit | kSkinIndicesBit;
// Position, normal, tangents and binormals: what skinning writes every frame.
constexpr u32 kSkinnedAttributes = 0x03FC8001;
// With 65535 vertices the highest index is 65534, which leaves the 16-bit value 0xFFFF unused.
constexpr u32 kMaxGroupVertices = 65535;
// A palette base and a skin index are bytes.
constexpr u32 kMaxMergedJoints = 255;
// The starting limit of a group's bone count. Groups without a palette keep it.
constexpr u32 kNoLimit = 0xFFFFFFFF;

// Rounds up to a multiple of 4: 13 becomes 16, while 0 and 16 stay as they are.
u32 align4(u32 value) { return (value + 3u) & ~3u; }

// Component k of an element as a float.
f32 readComponent(const u8* element, u16 type, u32 k) {
  // Integers are converted by value, not normalized: an unsigned byte of 255 becomes 255.0. The
  // wider types are read through memcpy because an element may lie at an address that is not
  // aligned for them.
  switch (type) {
    case video::EVAVT_BYTE:
      return static_cast<f32>(reinterpret_cast<const s8*>(element)[k]);
    case video::EVAVT_UBYTE:
      return static_cast<f32>(element[k]);
    case video::EVAVT_SHORT: {
      s16 v;
      std::memcpy(&v, element + 2 * k, 2);
      return static_cast<f32>(v);
    }
    case video::EVAVT_USHORT: {
      u16 v;
      std::memcpy(&v, element + 2 * k, 2);
      return static_cast<f32>(v);
    }
    // A float holds integers exactly up to 2^24. Larger 32-bit values are rounded, so 16777217
    // reads as 16777216.
    case video::EVAVT_INT: {
      s32 v;
      std::memcpy(&v, element + 4 * k, 4);
      return static_cast<f32>(v);
    }
    case video::EVAVT_UINT: {
      u32 v;
      std::memcpy(&v, element + 4 * k, 4);
      return static_cast<f32>(v);
    }
    case video::EVAVT_FLOAT: {
      f32 v;
      std::memcpy(&v, element + 4 * k, 4);
      return v;
    }
    default:
      return 0.0f;
  }
}

// Byte targets are clamped and then cut to an integer: 300 becomes 255, -5 becomes 0 in an
// unsigned byte, and 3.9 becomes 3. Without the clamp, a value outside the range would make the
// conversion undefined.
void writeComponent(u8* element, u16 type, u32 k, f32 value) {
  switch (type) {
    case video::EVAVT_FLOAT:
      std::memcpy(element + 4 * k, &value, 4);
      break;
    case video::EVAVT_UBYTE:
      element[k] = static_cast<u8>(std::clamp(value, 0.0f, 255.0f));
      break;
    case video::EVAVT_BYTE:
      reinterpret_cast<s8*>(element)[k] = static_cast<s8>(std::clamp(value, -128.0f, 127.0f));
      break;
    // For any other target type the component is filled with zeros and the value is dropped.
    default: {
      const u32 size = video::getVertexAttributeValueTypeSize(type);
      std::memset(element + size * k, 0, size);
      break;
    }
  }
}

// `Bytes` bytes of each element, strided on both sides.
template <u32 Bytes>
void copyModuleElements(const u8* in, u32 inStride, u8* out, u32 outStride, u32 count) {
  // The size is a compile-time constant here, so the compiler can turn memcpy into a few plain
  // moves.
  for (u32 v = 0; v < count; ++v, in += inStride, out += outStride) std::memcpy(out, in, Bytes);
}

// Picks a fixed-size copy for the common element sizes, such as 12 bytes for three floats. Other
// sizes take the general loop with the same result.
void copyModuleElements(const u8* in, u32 inStride, u8* out, u32 outStride, u32 count, u32 bytes) {
  switch (bytes) {
    case 4:
      copyModuleElements<4>(in, inStride, out, outStride, count);
      break;
    case 8:
      copyModuleElements<8>(in, inStride, out, outStride, count);
      break;
    case 12:
      copyModuleElements<12>(in, inStride, out, outStride, count);
      break;
    case 16:
      copyModuleElements<16>(in, inStride, out, outStride, count);
      break;
    default:
      for (u32 v = 0; v < count; ++v, in += inStride, out += outStride) std::memcpy(out, in, bytes);
      break;
  }
}

// Copies `count` elements of a member's stream from element `first` on into
// the group's stream at element `base`: the components both have, converted
// to the group's type (quantized values restored), and zeros for the group's
// further components. Skin indices are shifted by `paletteBase` (modulo 256).
// False, writing nothing, for a stream without data for those elements.
bool copyStream(const video::SVertexStreamEntry& from, const video::SScaleOffset* quantization,
                const video::SVertexStreamEntry& to, u8* groupData, u32 first, u32 count, u32 base,
                u32 paletteBase) {
  if (!from.Buffer || from.ValueType == video::EVAVT_NONE) return false;
  // The end of the last element must lie within the buffer. With offset 12, first 10, count 5,
  // stride 32 and an element of 12 bytes, that is 12 + 14 * 32 + 12 = 472 bytes. The sum is made
  // in 64 bits so that it cannot wrap at 32, and a count of 0 skips the test because first + count
  // - 1 would wrap for first 0.
  if (count && u64(from.Offset) + (u64(first) + count - 1) * from.Stride + from.getElementSize() >
                   from.Buffer->getSize())
    return false;
  const auto* source = static_cast<const u8*>(from.Buffer->map(video::EBA_READ, 0, from.Buffer->getSize()));
  if (!source) return false;
  // Only components present on both sides are converted. From three components into four, three
  // are copied and the fourth is zeroed at the end.
  const u32 shared = std::min<u32>(from.ArraySize, to.ArraySize);
  const u32 toSize = video::getVertexAttributeValueTypeSize(to.ValueType);
  const u32 inStride = from.Stride;
  const u32 outStride = to.Stride;
  const u8* in = source + from.Offset + size_t(first) * inStride;
  u8* out = groupData + to.Offset + size_t(base) * outStride;
  // Skin indices refer to bones of their own module. Adding the member's palette base makes them
  // refer to its part of the group's shared palette.
  if (to.AttributeId == video::EVA_SKIN_INDICES && from.ValueType == to.ValueType) {
    const auto shift = static_cast<u8>(paletteBase);
    if (shared == 4) {
      // Four bytes at once, each added modulo 256 (no carry into the next).
      const u32 add = 0x01010101u * shift;
      for (u32 v = 0; v < count; ++v, in += inStride, out += outStride) {
        u32 bytes;
        std::memcpy(&bytes, in, 4);
        // The low seven bits of each byte are added first, so no carry leaves the byte, and the
        // top bits are then put in by XOR. For a byte 0xFF and a shift of 2: 0x7F + 0x02 = 0x81,
        // the top bit of 0xFF ^ 0x02 is 0x80, and 0x81 ^ 0x80 = 0x01, which is 257 modulo 256.
        bytes = ((bytes & 0x7F7F7F7Fu) + (add & 0x7F7F7F7Fu)) ^ ((bytes ^ add) & 0x80808080u);
        std::memcpy(out, &bytes, 4);
      }
    } else {
      for (u32 v = 0; v < count; ++v, in += inStride, out += outStride)
        for (u32 k = 0; k < shared; ++k) out[k] = static_cast<u8>(in[k] + shift);
    }
  } else if (from.ValueType == to.ValueType && !quantization) {
    // With equal types and no quantization the bytes can be taken over as they are.
    copyModuleElements(in, inStride, out, outStride, count, shared * toSize);
  } else {
    for (u32 v = 0; v < count; ++v, in += inStride, out += outStride) {
      for (u32 k = 0; k < shared; ++k) {
        f32 value = readComponent(in, from.ValueType, k);
        // Scale and offset cover the first three components. A stored 100 with scale 0.5 and
        // offset 10 gives 60, and a fourth component passes through unscaled.
        if (quantization && k < 3) value = value * quantization->Scale[k] + quantization->Offset[k];
        writeComponent(out, to.ValueType, k, value);
      }
    }
  }
  // The source pointers have moved on by now, so the start is worked out afresh. For four floats
  // of which three are shared, the 4 bytes at position 12 of each element are cleared.
  if (to.ArraySize > shared) {
    u8* rest = groupData + to.Offset + size_t(base) * outStride + size_t(shared) * toSize;
    const size_t bytes = size_t(to.ArraySize - shared) * toSize;
    for (u32 v = 0; v < count; ++v, rest += outStride) std::memset(rest, 0, bytes);
  }
  from.Buffer->unmap();
  return true;
}

// A vertex or index buffer of host memory of `size` bytes (zeros with `zero`).
video::IBufferPtr createHostBuffer(video::IVideoDriver* driver, video::E_BUFFER_KIND kind, u8 usage, u32 size,
                                   bool zero = true) {
  // Null is returned without a driver or when the driver cannot create the buffer. Pass `zero` as
  // false only if each byte is written afterwards, since the memory then starts with undefined
  // contents.
  if (!driver) return nullptr;
  video::SBufferDescription description;
  description.Kind = kind;
  description.Usage = usage;
  description.Size = size;
  u8* data = size ? (zero ? new u8[size]() : new u8[size]) : nullptr;
  description.ClientData = data;
  // On success the array belongs to the buffer. If creation fails, it is deleted here, and
  // deleting the null pointer of a zero size does nothing.
  description.TakeOwnership = data ? 1 : 0;
  video::IBufferPtr buffer;
  if (!driver->createBuffer(buffer, description) || !buffer) {
    delete[] data;
    return nullptr;
  }
  return buffer;
}

// Without a material or a renderer the mask is 0, meaning that no attribute is wanted.
u32 techniqueMaskOf(const video::CMaterial* material) {
  if (!material || !material->getMaterialRenderer()) return 0;
  return detail::getTechniqueAttributeMask(*material->getMaterialRenderer(), material->getTechnique());
}

}  // namespace

// A negative bone count is taken as 0, so that the sums of palette positions cannot run backwards.
u32 CModularMesh::jointCount(const CSkinnedMesh& module) const {
  const s32 bones = module.getSkin().BoneCount;
  return bones > 0 ? static_cast<u32>(bones) : 0u;
}

// A slot whose target buffer has an attachment is left out of the merged copies. The grouping, the
// merging, the palette bases and the software skinning all ask this question, and they must agree
// or the members' vertex positions would shift against each other.
bool CModularMesh::hasDynamicTarget(s32 slot) const {
  const scene::CMeshBuffer* target = getModuleTargetBuffer(static_cast<u32>(slot));
  return target && target->getAttachment();
}

// A key with a ResFile marks that this mesh holds a use in the cache. Clearing the key after the
// release makes a second call harmless, for example from the destructor after an earlier release.
void CModularMesh::releaseGroups() {
  if (mKey.ResFile) CModularMeshBufferCache::instance().release(mKey);
  mGroups.clear();
  mKey.clear();
}

// Sorts the module buffers into groups by first fit: each buffer joins the first open group that
// matches in mode, bone room, vertex room and material, or else starts a new one. The members'
// order follows slots and buffers and later fixes their place in the merged data. No vertex data
// is made here; that is left to mergeGroup.
void CModularMesh::buildGroups() {
  releaseGroups();
  mStateFlags &= ~EMF_SOFTWARE_MERGED;
  const bool paletteLimit = (mStateFlags & EMF_PALETTE_LIMIT) != 0;
  // Running totals used during the grouping. The vector below runs parallel to mGroups, so both
  // must grow together.
  struct SGrouping {
    u32 Limit = kNoLimit;
    u32 Joints = 0;
    u32 Vertices = 0;
    bool Closed = false;
  };
  std::vector<SGrouping> grouping;
  for (u32 s = 0; s < mSlots.size(); ++s) {
    CSkinnedMesh* module = mSlots[s].Module.get();
    if (!module) continue;
    const bool moduleOwnStreams = module->anyBufferUsesOwnStreams();
    for (u32 b = 0; b < module->getMeshBufferCount(); ++b) {
      const video::CMaterialPtr material = module->getMaterial(b);
      const scene::CMeshBuffer* buffer = module->getMeshBuffer(b);
      if (!material || !material->getMaterialRenderer() || !buffer) {
        os::logf(ELL_ERROR, "database %s: buffer %u of module %s has no material or no buffer; not drawn",
                 mFileName.c_str(), b, module->getObjectId());
        continue;
      }
      const u32 bones = jointCount(*module);
      const video::CPrimitiveStream& primitives = buffer->getPrimitiveStream();
      // The count covers the vertex range that the primitives name, not the whole buffer.
      // mergeGroup and skinGroup use the same range.
      const u32 vertices = primitives.getVertexEnd() > primitives.getFirstVertex()
                               ? primitives.getVertexEnd() - primitives.getFirstVertex()
                               : 0;
      const bool software = module->bufferUsesOwnStreams(b);
      // A skin of more bones than a byte counts keeps a group of its own.
      const bool mergeable = bones <= kMaxMergedJoints;
      bool placed = false;
      // Without own streams in the module and without a palette limit there is nothing to gain
      // from a search, and the buffer gets its own group.
      if ((moduleOwnStreams || paletteLimit) && mergeable) {
        for (u32 g = 0; g < mGroups.size() && !placed; ++g) {
          SBufferGroup& group = mGroups[g];
          SGrouping& state = grouping[g];
          if (state.Closed || !group.isMerged()) continue;
          // Software and palette members are kept apart because software groups have their skinned
          // attributes written each frame, while palette groups copy them once.
          if (((group.Mode & SBufferGroup::EGM_SOFTWARE) != 0) != software) continue;
          // The shared palette must hold the bones of all members. With a limit of 64 and 40 bones
          // in use, a member of 30 would need 70 and looks further.
          if (!(group.Mode & SBufferGroup::EGM_SOFTWARE) && u64(state.Joints) + bones > state.Limit) continue;
          // Sixteen-bit indices: a member that would pass 65535 vertices opens a new group.
          if (u64(state.Vertices) + vertices > kMaxGroupVertices) continue;
          if (!video::areMaterialsCompatible(group.Material.get(), group.Material->getTechnique(),
                                             material.get(), material->getTechnique(),
                                             video::EMCO_IGNORE_SKINNING))
            continue;
          group.Members.push_back({static_cast<s32>(s), static_cast<s32>(b)});
          // Bones are counted per member, not per module: two buffers of one module in a group
          // take two ranges of the palette. mergeGroup and assignPaletteBases advance their bases
          // in the same way.
          if (!(group.Mode & SBufferGroup::EGM_SOFTWARE)) state.Joints += bones;
          state.Vertices += vertices;
          placed = true;
        }
      }
      if (placed) continue;
      SBufferGroup group;
      group.Members.push_back({static_cast<s32>(s), static_cast<s32>(b)});
      // Software skinning takes precedence over the palette. With neither, the mode is 0 and the
      // buffer is not merged.
      group.Mode = software ? SBufferGroup::EGM_SOFTWARE : paletteLimit ? SBufferGroup::EGM_PALETTE : 0u;
      group.Material = material;
      SGrouping state;
      state.Vertices = vertices;
      state.Closed = !mergeable;
      if (group.Mode & SBufferGroup::EGM_PALETTE) {
        const video::CMaterialRenderer& renderer = *material->getMaterialRenderer();
        const u16 id = renderer.findParameterOfType(video::ESPT_BONE_MATRICES);
        const video::SShaderParameterDef* def = id != 0xFFFF ? renderer.getParameterDef(id) : nullptr;
        // The limit is the array size of the renderer's bone-matrix parameter. Without a usable
        // size it is 0, so a group can then take further members only while neither side has
        // bones.
        state.Limit = def && def->ArraySize != 0xFFFF ? def->ArraySize : 0;
        state.Joints = bones;
      }
      if (group.Mode & SBufferGroup::EGM_SOFTWARE) mStateFlags |= EMF_SOFTWARE_MERGED;
      mGroups.push_back(std::move(group));
      grouping.push_back(state);
    }
  }
  // The masks are joined once the members are settled. An attribute that a single member has is
  // therefore in the group's mask, and mergeGroup fills it with zeros for the others. Members with
  // a dynamic target add nothing because their vertices are not copied.
  for (SBufferGroup& group : mGroups) {
    for (const SGroupMember& member : group.Members) {
      if (hasDynamicTarget(member.Slot)) continue;
      const CSkinnedMesh* module = getModuleMesh(static_cast<u32>(member.Slot));
      const scene::CMeshBuffer* buffer =
          module ? module->getMeshBuffer(static_cast<u32>(member.Buffer)) : nullptr;
      if (buffer && buffer->getVertexStreams())
        group.AttributeMask |= buffer->getVertexStreams()->getAttributeMask();
    }
  }
}

// Needs finished groups, since the masks come from them. Masks follow the group order, and ids and
// names follow the slot order with empty slots left out. A null ResFile makes the assembly one
// that is not cached.
void CModularMesh::makeKey(SModularMeshKey& key) const {
  key.clear();
  key.ResFile = mDatabase.getResFile().get();
  key.Masks.reserve(mGroups.size());
  key.ModuleIds.reserve(mSlots.size());
  key.ModuleNames.reserve(mSlots.size());
  for (const SBufferGroup& group : mGroups)
    key.Masks.push_back(group.AttributeMask & techniqueMaskOf(group.Material.get()));
  for (const SModuleSlot& slot : mSlots) {
    if (!slot.Module) continue;
    const char* id = slot.Module->getObjectId();
    key.ModuleIds.push_back(hashModuleId(id));
    key.ModuleNames.emplace_back(id ? id : "");
  }
}

// Regroups the modules and gets the merged buffers from the cache or from mergeGroup. The result
// is 0 on success and also when no rebuild was requested; otherwise it is mergeGroup's error.
u32 CModularMesh::rebuild(bool processBuffer) {
  if (!(mStateFlags & EMF_REBUILD)) return 0;
  // The modules of one file share their source buffers, and merging maps
  // them, which changes their mapping state: meshes assembled on several
  // threads would map one buffer at once. One assembly at a time; a mesh of
  // an assembly that another thread has just merged then finds it cached.
  static std::mutex assembling;
  const std::lock_guard<std::mutex> lock(assembling);
  ++mRebuildCount;
  mBufferFlags = 0;
  // This gives back the old cache use before the lookup below, so an entry that this mesh alone
  // was using is gone by then.
  buildGroups();

  SModularMeshKey key;
  makeKey(key);
  const bool cacheable = key.ResFile != nullptr && !mGroups.empty();
  CModularMeshBufferCache& cache = CModularMeshBufferCache::instance();
  // A hit has already counted this mesh as a user, so each way out of here must either keep the
  // key in mKey or release it.
  CModularMeshBufferCache::SFound found = cacheable ? cache.find(key) : CModularMeshBufferCache::SFound{};
  if (found.Hit && (!found.Buffers || found.Buffers->size() != mGroups.size())) {
    os::logf(ELL_ERROR, "database %s: a cached modular-mesh assembly has another group count; merged anew",
             mFileName.c_str());
    // Gives back the use that find has just counted. With `found` emptied, the code below merges
    // as it does after a miss.
    cache.release(key);
    found = {};
  }
  if (found.Hit) {
    // Shared buffers are matched to groups by position, which works because equal keys come from
    // the same modules in the same slot order. The vertex and index buffers are shared, whereas
    // each mesh gets its own clone of the mesh buffer.
    for (size_t i = 0; i < mGroups.size(); ++i) {
      const SSharedGroupBuffers& shared = (*found.Buffers)[i];
      mGroups[i].VertexBuffer = shared.VertexBuffer;
      mGroups[i].IndexBuffer = shared.IndexBuffer;
      mGroups[i].AttributeMap = shared.AttributeMap;
      mGroups[i].MeshBuffer = shared.MeshBuffer ? shared.MeshBuffer->clone() : nullptr;
    }
  }
  mLastHit = found.Hit;
  // Cleared before the loop because mergeGroup sets EMF_TARGET_WRITTEN and EMF_MERGED_COPY again
  // for the members it meets.
  mStateFlags &= ~(EMF_DYNAMIC_MODULES | EMF_TARGET_WRITTEN | EMF_MERGED_COPY);

  for (u32 i = 0; i < mGroups.size(); ++i) {
    SBufferGroup& group = mGroups[i];
    if (!group.isMerged()) {
      // Drawn from its own buffer: its bones from the palette's start, its
      // own weights.
      for (const SGroupMember& member : group.Members) {
        if (CSkinnedMesh* module = getModuleMesh(static_cast<u32>(member.Slot))) {
          module->setPaletteBase(static_cast<u32>(member.Buffer), 0);
          module->setInfluenceOverride(static_cast<u32>(member.Buffer), 0xFF);
        }
      }
      continue;
    }
    const bool software = (group.Mode & SBufferGroup::EGM_SOFTWARE) != 0;
    const u32 techniqueMask = techniqueMaskOf(group.Material.get());
    // For a software group the attributes written by skinning are not copied but go to the fill
    // buffer. With technique and group masks of 0x8003, a software group copies 0x0002 and fills
    // 0x8001, while a palette group copies 0x8003 and fills nothing.
    const u32 copyMask = techniqueMask & group.AttributeMask & (software ? ~kSkinnedAttributes : ~0u);
    if (!found.Hit) {
      const u32 error = mergeGroup(group, copyMask, techniqueMask & ~copyMask);
      if (error) {
        // After a failure the mesh has no groups and draws nothing. The flag is cleared as well,
        // so the merge is not tried again each frame but at the next change that requests a
        // rebuild.
        mGroups.clear();
        mStateFlags &= ~EMF_REBUILD;
        return error;
      }
    }
    // Also needed after a cache hit: the shared buffers already hold shifted indices, but the
    // palette bases are set on this mesh's own modules.
    assignPaletteBases(group, copyMask);
    if (!processBuffer && software && i >= 32 && !mWarnedDynamicGroups) {
      // The per-buffer bit set has 32 bits: later groups keep their own streams.
      mWarnedDynamicGroups = true;
      os::logf(ELL_WARNING,
               "database %s: a modular mesh has %zu groups; those past 32 use no dynamic streams",
               mFileName.c_str(), mGroups.size());
    }
  }
  for (SModuleSlot& slot : mSlots)
    if (slot.Module) slot.Module->setStateBits2And4(slot.Module->isBufferPrepared(0));
  // The groups enter the cache when all of them are complete. The insertion must come before the
  // key is moved into mKey, from where releaseGroups later gives the use back.
  if (cacheable && !found.Hit) cache.insert(key, mGroups);
  if (cacheable) mKey = std::move(key);
  mStateFlags &= ~EMF_REBUILD;
  mStateFlags |= EMF_BOX_DIRTY;
  setStateBits2And4((mStateFlags & EMF_DYNAMIC_MODULES) != 0);
  return 0;
}

// Works in passes over the same member list: totals, stream layout, buffer creation, indices, then
// attributes. Members lie one after the other in list order, and each pass must advance by the
// same counts. The result is 1 if a needed buffer could not be made, otherwise 0.
u32 CModularMesh::mergeGroup(SBufferGroup& group, u32 copyMask, u32 fillMask) {
  // Count the members drawn from the merged buffers.
  u32 vertexTotal = 0;
  u32 indexTotal = 0;
  // What one member contributes. A null Buffer marks a member that is skipped, and the later
  // passes test for that.
  struct SMemberRange {
    const CSkinnedMesh* Module = nullptr;
    const scene::CMeshBuffer* Buffer = nullptr;
    u32 First = 0;
    u32 Count = 0;
    u32 Primitives = 0;
    u32 Joints = 0;
  };
  std::vector<SMemberRange> members;
  for (const SGroupMember& member : group.Members) {
    SMemberRange range;
    if (hasDynamicTarget(member.Slot)) {
      mStateFlags |= EMF_TARGET_WRITTEN;
      members.push_back(range);
      continue;
    }
    range.Module = getModuleMesh(static_cast<u32>(member.Slot));
    range.Buffer = range.Module ? range.Module->getMeshBuffer(static_cast<u32>(member.Buffer)) : nullptr;
    if (!range.Buffer || !range.Buffer->getVertexStreams()) {
      members.push_back(SMemberRange{});
      continue;
    }
    const video::CPrimitiveStream& primitives = range.Buffer->getPrimitiveStream();
    range.First = primitives.getFirstVertex();
    range.Count = primitives.getVertexEnd() > range.First ? primitives.getVertexEnd() - range.First : 0;
    // Triangle strips and fans are written out as single triangles, three indices each: 8
    // triangles take 24 indices, or 48 bytes. Other primitive kinds add no indices, though their
    // vertices are still counted and copied.
    range.Primitives = primitives.isTriangleKind()
                           ? video::getPrimitiveCount(primitives.getType(), primitives.getCount())
                           : 0;
    range.Joints = jointCount(*range.Module);
    vertexTotal += range.Count;
    indexTotal += 3 * range.Primitives;
    mStateFlags |= EMF_MERGED_COPY;
    members.push_back(range);
  }
  TBX_ASSERT_MSG(vertexTotal <= kMaxGroupVertices, "a merged group of %u vertices", vertexTotal);

  video::IVideoDriver* driver = mDriver;
  const u8 usage = mSettings.first == 4 ? video::EBU_NONE : video::EBU_STATIC;
  const video::CMaterialRendererPtr& renderer = group.Material->getMaterialRenderer();

  // The streams: the copied attributes interleaved in one buffer, 4-byte
  // aligned in stream order; the filled ones in a buffer of their own.
  group.MeshBuffer = new scene::CMeshBuffer(copyMask | fillMask, video::CPrimitiveStream(), 1);
  video::CVertexStreams& streams = *group.MeshBuffer->getVertexStreams();
  streams.setVertexCount(vertexTotal);
  // The widest member decides the number of components, so none are lost. If one member has three
  // and another four, the group gets four and copyStream sets the missing one to zero.
  u8 widths[video::EVA_COUNT] = {};
  for (const SMemberRange& range : members) {
    if (!range.Buffer) continue;
    for (const video::SVertexStreamEntry& stream : *range.Buffer->getVertexStreams())
      if (stream.AttributeId < video::EVA_COUNT && ((copyMask >> stream.AttributeId) & 1u))
        widths[stream.AttributeId] = std::max(widths[stream.AttributeId], stream.ArraySize);
  }
  u32 size = 0;
  for (video::SVertexStreamEntry* stream = streams.begin(); stream != streams.end(); ++stream) {
    if (stream->AttributeId >= video::EVA_COUNT || !((copyMask >> stream->AttributeId) & 1u)) continue;
    u16 type = video::EVAVT_FLOAT;
    u8 defaultWidth = 0;
    video::getDefaultVertexAttributeFormat(static_cast<u8>(stream->AttributeId), type, defaultWidth);
    const u8 width = widths[stream->AttributeId] ? widths[stream->AttributeId] : defaultWidth;
    stream->ValueType = type;
    // Skin indices get four components whatever the members have, which lets copyStream shift the
    // usual four bytes in one step.
    stream->ArraySize = stream->AttributeId == video::EVA_SKIN_INDICES ? 4 : width;
    // Each stream starts at a multiple of 4. Elements of 12, 6 and 4 bytes get the offsets 0, 12
    // and 20, and the stride is 24. They fill 22 bytes, so the two bytes of padding call for
    // zeroed memory.
    stream->Offset = align4(size);
    size = stream->Offset + stream->ArraySize * video::getVertexAttributeValueTypeSize(type);
  }
  const u32 stride = align4(size);
  // Every element of every copied stream is written below; only bytes
  // between them (alignment) need zeros first.
  u32 packed = 0;
  for (const video::SVertexStreamEntry& stream : streams)
    if (stream.AttributeId < video::EVA_COUNT && ((copyMask >> stream.AttributeId) & 1u))
      packed += stream.getElementSize();
  group.VertexBuffer = copyMask ? createHostBuffer(driver, video::EBK_VERTEX_DATA, usage,
                                                   stride * vertexTotal, packed != stride)
                                : nullptr;
  group.IndexBuffer = createHostBuffer(driver, video::EBK_INDEX_DATA, usage, 2 * indexTotal);
  // A group may do without copied attributes and so without a vertex buffer, but it needs its
  // index buffer.
  if ((copyMask && !group.VertexBuffer) || !group.IndexBuffer) {
    os::logf(ELL_ERROR, "database %s: the buffers of a merged modular-mesh group could not be made",
             mFileName.c_str());
    group.MeshBuffer = nullptr;
    return 1;
  }
  for (video::SVertexStreamEntry* stream = streams.begin(); stream != streams.end(); ++stream) {
    if (stream->AttributeId >= video::EVA_COUNT || !((copyMask >> stream->AttributeId) & 1u)) continue;
    stream->Buffer = group.VertexBuffer;
    stream->Stride = static_cast<u16>(stride);
  }
  // Holds what the technique reads but the group does not copy: attributes no member has, which
  // stay zero, and in a software group the ones that skinGroup writes. It is apart from the copied
  // data so that the writing each frame does not touch that.
  if (fillMask & streams.getAttributeMask()) {
    u32 fillStride = 0;
    for (const video::SVertexStreamEntry& stream : streams) {
      if (stream.AttributeId >= video::EVA_COUNT || !((fillMask >> stream.AttributeId) & 1u)) continue;
      u16 type = 0;
      u8 width = 0;
      video::getDefaultVertexAttributeFormat(static_cast<u8>(stream.AttributeId), type, width);
      fillStride += width * video::getVertexAttributeValueTypeSize(type);
    }
    const video::IBufferPtr fill =
        createHostBuffer(driver, video::EBK_VERTEX_DATA, video::EBU_NONE, fillStride * vertexTotal);
    if (fill) streams.setupStreams(fill, fillMask & streams.getAttributeMask(), true);
  }
  // The flag and the attribute map depend on the streams, so both wait until the buffers, offsets
  // and strides are set.
  streams.updateSingleBufferFlag();
  group.AttributeMap = renderer ? video::CMaterialVertexAttributeMap::create(renderer, streams) : nullptr;

  // Indices, rebased onto the group's vertices.
  video::CPrimitiveStream merged(group.IndexBuffer, 0, indexTotal, 0, vertexTotal, video::EIT_16BIT,
                                 video::EPT_TRIANGLES);
  u32 base = 0;
  u32 primitives = 0;
  for (const SMemberRange& range : members) {
    if (!range.Buffer) continue;
    // Indices are moved from the member's vertex range to its place in the group. For a range
    // starting at 20 and a group base of 100, index 25 becomes 105. `base` advances even if the
    // member has no triangles, because its vertices still take up room.
    if (range.Primitives)
      core::appendTriangles(range.Buffer->getPrimitiveStream(), 0, range.Primitives, merged, primitives,
                            base - range.First);
    base += range.Count;
    primitives += range.Primitives;
  }
  merged.setIndexRange(0, 3 * primitives);
  merged.setVertexRange(0, vertexTotal);
  group.MeshBuffer->setPrimitiveStream(merged);

  // Attributes, with the skin indices shifted by each member's palette base.
  if (copyMask && group.VertexBuffer) {
    auto* data =
        static_cast<u8*>(group.VertexBuffer->map(video::EBA_WRITE, 0, group.VertexBuffer->getSize()));
    if (data) {
      u32 at = 0;
      u32 paletteBase = 0;
      // The order and the skipped members are the same as in the index pass, so `at` meets the
      // base that the indices were shifted to.
      for (const SMemberRange& range : members) {
        if (!range.Buffer) continue;
        const video::CVertexStreams& from = *range.Buffer->getVertexStreams();
        for (const video::SVertexStreamEntry& stream : streams) {
          if (stream.AttributeId >= video::EVA_COUNT || !((copyMask >> stream.AttributeId) & 1u)) continue;
          const video::SVertexStreamEntry* source = from.cfind(stream.AttributeId);
          if (source == from.end() ||
              !copyStream(*source, from.getAttributeScaleOffset(stream.AttributeId), stream, data,
                          range.First, range.Count, at,
                          stream.AttributeId == video::EVA_SKIN_INDICES ? paletteBase : 0)) {
            // An attribute the member lacks is zero.
            u8* out = data + stream.Offset + size_t(at) * stream.Stride;
            for (u32 v = 0; v < range.Count; ++v, out += stream.Stride)
              std::memset(out, 0, stream.getElementSize());
          }
        }
        at += range.Count;
        // The next member's bones follow directly. Members of 30 and 25 bones get the bases 0 and
        // 30, and index 4 of the second one is stored as 34.
        paletteBase += range.Joints;
      }
      group.VertexBuffer->unmap();
    }
  }
  return 0;
}

// Tells each member's module where its bones start in the shared palette. The bases must follow
// the same member order as the index shift in mergeGroup, or vertices would be moved by bones of
// another module. Groups that do not copy both skin attributes keep their modules' settings.
void CModularMesh::assignPaletteBases(SBufferGroup& group, u32 copyMask) {
  if ((copyMask & kSkinBits) != kSkinBits || !group.MeshBuffer) return;
  const video::CVertexStreams& streams = *group.MeshBuffer->getVertexStreams();
  const video::SVertexStreamEntry* weights = streams.cfind(video::EVA_SKIN_WEIGHTS);
  if (weights == streams.end()) return;
  // The merged weights have the width of the widest member, so each module is told to use that
  // number of influences in place of its own.
  const u8 n = weights->ArraySize;
  u32 base = 0;
  for (const SGroupMember& member : group.Members) {
    if (hasDynamicTarget(member.Slot)) continue;
    CSkinnedMesh* module = getModuleMesh(static_cast<u32>(member.Slot));
    if (!module) continue;
    module->setInfluenceOverride(static_cast<u32>(member.Buffer), n);
    module->setPaletteBase(static_cast<u32>(member.Buffer), static_cast<u8>(base));
    base += jointCount(*module);
  }
}

// Brings one group up to date before it is drawn. A pending rebuild comes first, because it can
// change the number of groups and thus whether the index is valid. Without skinned drawing nothing
// is skinned.
u32 CModularMesh::prepareBuffer(u32 pass, video::IVideoDriver* driver, u32 index) {
  if (mStateFlags & EMF_REBUILD) rebuild((mStateFlags & EMF_PROCESS_BUFFER) != 0);
  if (index >= mGroups.size()) return 16;
  if (driver) mDriver = driver;
  const SBufferGroup& group = mGroups[index];
  if (!isSkinnedDrawing()) return 16;
  // The bones of a group without software skinning are written in pass 1 alone. A software group
  // is skinned at each call, whatever the pass, and its vertices move, so the box is marked too.
  if (!(group.Mode & SBufferGroup::EGM_SOFTWARE)) {
    if (pass == 1) skinGroup(index, pass, false);
    return 16;
  }
  skinGroup(index, pass, false);
  mStateFlags |= EMF_BOX_DIRTY;
  return 16;
}

void CModularMesh::skinGroup(u32 index, u32 pass, bool targetsOnly) {
  (void)pass;
  mStateFlags |= 0x20;
  SBufferGroup& group = mGroups[index];
  // Members share one material, and each fills its own part of the palette, so together they leave
  // it complete for a single draw.
  if (!(group.Mode & SBufferGroup::EGM_SOFTWARE)) {
    // Every member writes its bones into the group material's palette at its base.
    for (const SGroupMember& member : group.Members)
      if (CSkinnedMesh* module = getModuleMesh(static_cast<u32>(member.Slot)))
        module->skinBuffer(static_cast<u32>(member.Buffer), group.Material);
    return;
  }
  if (!group.MeshBuffer) return;
  // Each member is skinned straight into the merged streams: its output
  // streams are pointed at the group's, shifted by its first vertex.
  video::CVertexStreams& destination = *group.MeshBuffer->getVertexStreams();
  const u32 redirected[] = {video::EVA_POSITION, video::EVA_NORMAL, video::EVA_TANGENT0,
                            video::EVA_BINORMAL0};
  // Must advance as `base` did in mergeGroup, with the same members skipped, or the skinned
  // vertices would not match the merged indices.
  u32 vertexBase = 0;
  for (const SGroupMember& member : group.Members) {
    CSkinnedMesh* module = getModuleMesh(static_cast<u32>(member.Slot));
    scene::CMeshBuffer* buffer = module ? module->getMeshBuffer(static_cast<u32>(member.Buffer)) : nullptr;
    if (!buffer || !buffer->getVertexStreams() || hasDynamicTarget(member.Slot)) continue;
    const video::CPrimitiveStream& primitives = buffer->getPrimitiveStream();
    const u32 first = primitives.getFirstVertex();
    const u32 count = primitives.getVertexEnd() > first ? primitives.getVertexEnd() - first : 0;
    if (targetsOnly) {
      vertexBase += count;
      continue;
    }
    video::CVertexStreams& own = *buffer->getVertexStreams();
    // Remembers the member's own output streams. They are redirected for the duration of one
    // skinBuffer call and must be put back after it.
    std::vector<std::pair<video::SVertexStreamEntry*, video::SVertexStream>> kept;
    for (const u32 attribute : redirected) {
      video::SVertexStreamEntry* to = destination.find(attribute);
      video::SVertexStreamEntry* from = own.find(attribute);
      // An attribute that is missing on either side, or has no buffer in the group, is not
      // redirected.
      if (to == destination.end() || from == own.end() || !to->Buffer) continue;
      kept.emplace_back(from, *from);
      // With a group base of 100, a first vertex of 20 and a stride of 32, the offset grows by 80
      // * 32 = 2560. The member's vertex 20 then lands at 640 + 2560 = 3200, which is element 100
      // of the group.
      video::SVertexStream shifted = *to;
      // The member writes its elements from `first` on: shift so that they
      // land at the group's vertexBase.
      shifted.Offset = to->Offset + (vertexBase - first) * to->Stride;
      own.setStreamAt(from, shifted);
    }
    module->skinBuffer(static_cast<u32>(member.Buffer));
    // Without this the module would keep pointing into the group's buffer, and its next use on its
    // own or the next rebuild would read the wrong streams.
    for (auto& [entry, stream] : kept) own.setStreamAt(entry, stream);
    vertexBase += count;
  }
}

}  // namespace orvane::collada
