// The baker base: atlas remap, own vertex streams, segmented 16-bit index
// patterns, the process-wide shared index buffers and the vertex mapping of
// a bake.
#include "orvane/collada/particlesystem/IParticleSystemBaker.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/os.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::collada::ps {

namespace {

// One shared index buffer and its users with their maximum particle counts.
struct SSharedIndexSlot {
  // The slot keeps one reference of its own, which unregisterSharedIndexBuffer counts on when it
  // compares the reference count with 2.
  video::IBufferPtr Buffer;
  // Systems are matched by address and not owned. Registering again overwrites the count, so a
  // system appears here at most once and stays until it is unregistered.
  std::vector<std::pair<const CColladaParticleSystem*, u32>> Users;

  u32 largestCount() const {
    u32 largest = 0;
    for (const auto& user : Users) largest = std::max(largest, user.second);
    return largest;
  }
  auto find(const CColladaParticleSystem* system) {
    return std::find_if(Users.begin(), Users.end(), [system](const auto& user) { return user.first == system; });
  }
};

// The slots are built on first use and shared by all bakers of the process. The key indexes the
// array directly, so callers compare it with ESIB_COUNT first.
SSharedIndexSlot& sharedSlot(u32 key) {
  static SSharedIndexSlot slots[IParticleSystemBaker::ESIB_COUNT];
  return slots[key];
}

// Bytes of an index pattern written for `count` particles; 0 when they
// would not fit a buffer's 32-bit size.
u32 patternBytes(u32 indicesPerParticle, u32 count) {
  // Two bytes per index, multiplied in 64 bits so the product cannot wrap before the test. 6
  // indices for 1000 particles give 12000 bytes; 6 for 400000000 give 4800000000, which is too
  // large and becomes 0. A count of 0 also gives 0, so callers look at the count to tell the two
  // apart.
  const u64 bytes = 2ull * indicesPerParticle * count;
  return bytes <= 0xFFFFFFFFull ? static_cast<u32>(bytes) : 0;
}

}  // namespace

IParticleSystemBaker::IParticleSystemBaker(CColladaParticleSystem*) {}

IParticleSystemBaker::~IParticleSystemBaker() = default;

// The flag is cleared first and set last, so each early return leaves the remap off.
void IParticleSystemBaker::prepareAtlasRemap(CColladaParticleSystem* system) {
  atlasRemap = false;
  if (!system || !system->material) return;
  const video::CMaterial& material = *system->material;
  const video::CMaterialRendererPtr& renderer = material.getMaterialRenderer();
  if (!renderer) return;
  const u16 id = renderer->findParameterOfType(video::ESPT_TEXTURE);
  if (id == video::CMaterialRenderer::INVALID_PARAMETER_ID) return;
  video::ITexture* texture = nullptr;
  if (!material.getParameter(id, 0, texture) || !texture) return;
  texture->getScaleAndOffset(atlasScale, atlasOffset);
  // A texture with a parent is a part of that parent, so the half texel is measured on the
  // parent's size: 1024 texels of width give 0.5 / 1024. A zero dimension gives 0 instead of a
  // division by zero.
  const video::ITexture* atlas = texture->getParent() ? texture->getParent().get() : texture;
  halfTexel[0] = atlas->getWidth() > 0 ? 0.5f / static_cast<f32>(atlas->getWidth()) : 0.0f;
  halfTexel[1] = atlas->getHeight() > 0 ? 0.5f / static_cast<f32>(atlas->getHeight()) : 0.0f;
  atlasRemap = texture->getParent() != nullptr;
}

void IParticleSystemBaker::createVertexStreams(CColladaParticleSystem* system, const scene::CMeshBuffer*, u32 attributeMask,
                                               video::CVertexStreamsPtr& holder) {
  holder = video::CVertexStreams::createFromMask(attributeMask);
  if (!holder) return;
  // One shared buffer without storage yet: the render data's dedicated
  // buffer or the driver's borrowed storage backs it.
  video::SBufferDescription description;
  video::IBufferPtr buffer;
  // Without a system or a driver the buffer stays null and the streams are set up on that null
  // buffer.
  if (video::IVideoDriver* driver = system ? system->videoDriver : nullptr) driver->createBuffer(buffer, description);
  holder->setupStreams(buffer, attributeMask);
}

// Writes the pattern for n particles of v vertices and k indices, starting at index position f
// with base vertex b. Returns how many particles were written, which can be fewer than n. The
// pattern is read k entries at a time, so k must equal getIndexCountPerParticle().
u32 IParticleSystemBaker::writeIndices(const video::IBufferPtr& buffer, u32 n, u32 v, u32 k, u32 b, u32 f,
                                       scene::CDynamicBuffer* dynamicBuffer) const {
  if (n == 0 || !buffer || !indexPattern || k == 0 || k != getIndexCountPerParticle()) return 0;
  // A particle of more vertices than a segment holds cannot be indexed in 16 bits.
  if (v == 0 || v > kSegmentVertices) return 0;
  const u64 size = buffer->getSize();
  if (2ull * f >= size) return 0;
  // Cuts n to the whole particles that fit behind f. With 120 bytes, f = 12 and k = 6 that is (120
  // - 24) / 12 = 8.
  n = static_cast<u32>(std::min<u64>(n, (size - 2ull * f) / (2ull * k)));
  if (n == 0) return 0;
  u16* out = static_cast<u16*>(buffer->map(video::EBA_WRITE, 2 * f, 2 * n * k, mapFlags));
  if (!out) return 0;
  // The caller makes the segment holding the first vertex current.
  u32 segment = dynamicBuffer ? dynamicBuffer->currentSegment() : 0;
  // Position of the last index written so far. With f = 0 it wraps to 0xFFFFFFFF, which is -1 once
  // cast to s32 and means no index yet; adding k = 6 wraps it back to 5.
  u32 last = f - 1;
  u32 base = b;
  const u16* pattern = indexPattern.get();
  for (u32 particle = 0; particle < n; ++particle) {
    // A particle never straddles two segments: if its vertices don't all fit, it starts at vertex
    // 0 of the next one. makeRoom() applies the same test to the vertices, so both sides must
    // split at the same particle. Change one and the other has to follow.
    if (base + v > kSegmentVertices) {
      base = 0;
      // A segment's last index is recorded when the loop leaves it; the segment that is current at
      // the end is not recorded here.
      if (dynamicBuffer) dynamicBuffer->setSegmentLastIndex(segment, static_cast<s32>(last));
      ++segment;
    }
    for (u32 i = 0; i < k; ++i) *out++ = static_cast<u16>(pattern[i] + base);
    last += k;
    base += v;
  }
  buffer->unmap();
  return n;
}

// The count is entered before the buffer is looked at, so largestCount() already includes this
// system. The registration stands even if the buffer cannot be made.
void IParticleSystemBaker::registerSharedIndexBuffer(u32 key, CColladaParticleSystem* system) {
  if (key >= ESIB_COUNT || !system) return;
  SSharedIndexSlot& slot = sharedSlot(key);
  const u32 count = system->maximumParticles;
  const auto found = slot.find(system);
  if (found != slot.Users.end())
    found->second = count;
  else
    slot.Users.emplace_back(system, count);

  if (!slot.Buffer) {
    video::IVideoDriver* driver = system->videoDriver;
    video::SBufferDescription description;
    description.Kind = video::EBK_INDEX_DATA;
    description.TakeOwnership = 1;
    description.HostBufferCount = 1;
    if (!driver || !driver->createBuffer(slot.Buffer, description) || !slot.Buffer) {
      os::logf(ELL_ERROR, "particle system \"%s\": no shared particle index buffer can be made.", system->name.c_str());
      slot.Buffer = nullptr;
      return;
    }
  }
  const u32 maximum = slot.largestCount();
  const u32 required = patternBytes(getIndexCountPerParticle(), maximum);
  // Zero bytes for a non-zero count means the size overflowed. The buffer then keeps its present
  // contents.
  if (required == 0 && maximum != 0) {
    os::logf(ELL_ERROR, "particle system \"%s\": %u particles need more indices than one buffer holds.",
             system->name.c_str(), maximum);
    return;
  }
  // The buffer only grows here. The pattern for fewer particles is a prefix of the longer one, so
  // with 6 indices a buffer for 100 particles (1200 bytes) also serves a system of 40 (480 bytes).
  if (slot.Buffer->getSize() < required) {
    slot.Buffer->reset(required, new u8[required](), true);
    writeIndices(slot.Buffer, maximum, getVertexCountPerParticle(), getIndexCountPerParticle(), 0, 0, nullptr);
  }
}

void IParticleSystemBaker::unregisterSharedIndexBuffer(u32 key, CColladaParticleSystem* system) {
  if (key >= ESIB_COUNT) return;
  SSharedIndexSlot& slot = sharedSlot(key);
  const auto found = slot.find(system);
  if (found == slot.Users.end()) return;
  // Copied out because the erase invalidates the iterator.
  const u32 removed = found->second;
  slot.Users.erase(found);
  if (!slot.Buffer) return;
  // One of the two references is the slot's, so at most one other holder is left. Dropping the
  // slot's reference doesn't take the buffer from that holder; the next registration makes a new
  // one.
  if (slot.Buffer->getReferenceCount() == 2 || slot.Users.empty()) {
    slot.Buffer = nullptr;
    return;
  }
  const u32 maximum = slot.largestCount();
  const u32 required = patternBytes(getIndexCountPerParticle(), maximum);
  // Rebuilds smaller only if the leaving system alone had the largest count. With 500, 200 and
  // 100, removing 500 shrinks the buffer to 200 particles, while removing 200 changes nothing. The
  // same buffer object is refilled, so its holders keep a valid reference.
  if (maximum < removed && maximum != 0 && required != 0) {
    slot.Buffer->reset(required, new u8[required](), true);
    writeIndices(slot.Buffer, maximum, getVertexCountPerParticle(), getIndexCountPerParticle(), 0, 0, nullptr);
  }
}

// Null for an unknown key, and also while no buffer has been made for the key.
video::IBufferPtr IParticleSystemBaker::getSharedIndexBuffer(u32 key) {
  return key < ESIB_COUNT ? sharedSlot(key).Buffer : nullptr;
}

u32 IParticleSystemBaker::getRegisteredCount(u32 key, const CColladaParticleSystem* system) {
  if (key >= ESIB_COUNT) return 0;
  SSharedIndexSlot& slot = sharedSlot(key);
  const auto found = slot.find(system);
  return found != slot.Users.end() ? found->second : 0;
}

u32 IParticleSystemBaker::getRegisteredSystemCount(u32 key) {
  return key < ESIB_COUNT ? static_cast<u32>(sharedSlot(key).Users.size()) : 0;
}

// ---------------------------------------------------------------------------
// The vertex writer.

namespace {

struct SSlotFormat {
  u32 Attribute;
  u16 ValueType;
  u8 ArraySize;
};

// Indexed by the writer's slot number, so the order must follow the slot constants. writeShared()
// copies 4 and 16 bytes for colour and custom data, which relies on the sizes given here.
constexpr SSlotFormat kSlotFormats[] = {
    {video::EVA_POSITION, video::EVAVT_FLOAT, 3}, {video::EVA_TEXCOORD0, video::EVAVT_FLOAT, 2},
    {video::EVA_COLOR0, video::EVAVT_UBYTE, 4},   {video::EVA_NORMAL, video::EVAVT_FLOAT, 3},
    {video::EVA_CUSTOM, video::EVAVT_FLOAT, 4},
};

}  // namespace

// Finds the stream of each wanted slot. A missing or unfit stream is skipped if optional and fails
// the call if required. The entries point into `streams`, which must stay alive while the writer
// is used. Both masks are kept so that continueInNextSegment() can repeat the selection on other
// streams.
bool IParticleSystemBaker::SVertexWriter::select(const video::CVertexStreams& streams, u32 wanted, u32 required,
                                                 const char* baker) {
  unmap();
  Wanted = wanted;
  Required = required;
  Slots = 0;
  for (u32 slot = 0; slot < SLOT_COUNT; ++slot) {
    Entry[slot] = nullptr;
    if (!(wanted & (1u << slot))) continue;
    const SSlotFormat& format = kSlotFormats[slot];
    const video::SVertexStreamEntry* entry = streams.cfind(format.Attribute);
    if (entry == streams.end()) entry = nullptr;
    const bool fits = entry && entry->ValueType == format.ValueType && entry->ArraySize == format.ArraySize &&
                      entry->Stride >= entry->getElementSize();
    if (!fits) {
      if (required & (1u << slot)) {
        os::logf(ELL_ERROR, "%s: the particle vertices have no \"%s\" stream of the expected format.", baker,
                 video::getVertexAttributeName(static_cast<u8>(format.Attribute)));
        return false;
      }
      continue;
    }
    Entry[slot] = entry;
    Slots |= 1u << slot;
  }
  return true;
}

// The shortest selected stream sets the limit: with 400 and 300 vertices held, first = 100 leaves
// 200 and first = 350 leaves 0. With no stream selected there is no limit.
u32 IParticleSystemBaker::SVertexWriter::heldFrom(u32 first) const {
  u32 held = 0xFFFFFFFFu;
  for (u32 slot = 0; slot < SLOT_COUNT; ++slot) {
    if (!Entry[slot]) continue;
    const u32 count = Entry[slot]->getHeldVertexCount();
    held = std::min(held, count > first ? count - first : 0);
  }
  return held;
}

// Maps up to `count` vertices from `first`. The range is cut at the end of the segment and of the
// shortest stream, so Count can be lower than asked for and has to be checked before writing.
bool IParticleSystemBaker::SVertexWriter::map(u32 first, u32 count, u32 flags) {
  unmap();
  if (first >= kSegmentVertices) return false;
  count = std::min({count, kSegmentVertices - first, heldFrom(first)});
  if (count == 0) return false;
  for (u32 slot = 0; slot < SLOT_COUNT; ++slot) {
    if (!Entry[slot]) continue;
    // The byte range of every selected stream on this buffer.
    video::IBuffer* buffer = Entry[slot]->Buffer.get();
    // Streams that share a buffer ask for one common range. Position at offset 0 and colour at
    // offset 12 with stride 24, first = 10 and count = 5, span bytes 240 to 352; the colour
    // pointer is then base + 12. The buffer is mapped once per slot, and unmap() releases it once
    // per slot to match.
    u64 begin = ~0ull;
    u64 end = 0;
    for (u32 other = 0; other < SLOT_COUNT; ++other) {
      const video::SVertexStreamEntry* entry = Entry[other];
      if (!entry || entry->Buffer.get() != buffer) continue;
      const u64 start = entry->Offset + u64(first) * entry->Stride;
      begin = std::min(begin, start);
      end = std::max(end, start + u64(count - 1) * entry->Stride + entry->getElementSize());
    }
    u8* base = static_cast<u8*>(
        buffer->map(video::EBA_WRITE, static_cast<u32>(begin), static_cast<u32>(end - begin), flags));
    // Slots mapped before the failing one are released again.
    if (!base) {
      unmap();
      return false;
    }
    MappedBuffer[slot] = buffer;
    Ptr[slot] = base + (Entry[slot]->Offset + u64(first) * Entry[slot]->Stride - begin);
    Stride[slot] = Entry[slot]->Stride;
  }
  First = first;
  Count = count;
  return true;
}

// Clearing the pointers makes a second call do nothing. The entries stay, so map() can follow
// without a new select().
void IParticleSystemBaker::SVertexWriter::unmap() {
  for (u32 slot = 0; slot < SLOT_COUNT; ++slot) {
    if (MappedBuffer[slot]) MappedBuffer[slot]->unmap();
    MappedBuffer[slot] = nullptr;
    Ptr[slot] = nullptr;
  }
  Count = 0;
}

void IParticleSystemBaker::SVertexWriter::writeShared(u32 vertex, u32 k, const SParticle& p) const {
  if (has(COLOR))
    for (u32 i = 0; i < k; ++i) std::memcpy(bytes(COLOR, vertex + i), p.color, 4);
  if (has(CUSTOM))
    for (u32 i = 0; i < k; ++i) std::memcpy(floats(CUSTOM, vertex + i), p.customVxAttribute, 16);
}

void IParticleSystemBaker::texCorners(const SParticle& p, f32& ua, f32& va, f32& ub, f32& vb) const {
  // Two rows of three: u' = t0 * u + t1 * v + t2, and likewise for v'. A scale of 0.5 with offset
  // 0.25 turns the rectangle (0, 0, 1, 1) into the corners (0.25, 0.25) and (0.75, 0.75).
  const f32* t = p.uvTransform;
  const f32* r = p.uvRect;
  ua = t[0] * r[0] + t[1] * r[1] + t[2];
  va = t[3] * r[0] + t[4] * r[1] + t[5];
  remapTexCoord(ua, va, 1.0f);
  ub = t[0] * r[2] + t[1] * r[3] + t[2];
  vb = t[3] * r[2] + t[4] * r[3] + t[5];
  remapTexCoord(ub, vb, -1.0f);
}

// The order matters. Replacing Held may release the streams the entries point into, so the writer
// is unmapped before and selects anew after. On false nothing is mapped.
bool IParticleSystemBaker::continueInNextSegment(SVertexWriter& writer, scene::CDynamicBuffer* dynamicBuffer,
                                                 u32 vertices) const {
  writer.unmap();
  if (!dynamicBuffer || !dynamicBuffer->advanceSegment()) return false;
  writer.Held = dynamicBuffer->currentSegmentStreams();
  if (!writer.Held || !writer.select(*writer.Held, writer.Wanted, writer.Required, "particle baker")) return false;
  return writer.map(0, vertices, mapFlags);
}

// Success means that some vertices are mapped, not that all particles fit; makeRoom() handles the
// rest during the bake. A first vertex beyond the segment starts at vertex 0 of the next one, as
// writeIndices() does.
bool IParticleSystemBaker::beginBake(SVertexWriter& writer, scene::CDynamicBuffer* dynamicBuffer, u32 firstVertex,
                                     u32 k, size_t particles) const {
  const u32 total = static_cast<u32>(std::min<u64>(u64(k) * particles, 0xFFFFFFFFull));
  if (dynamicBuffer && firstVertex >= kSegmentVertices) return continueInNextSegment(writer, dynamicBuffer, total);
  return writer.map(firstVertex, total, mapFlags);
}

// Called before a particle's k vertices are written at w, which counts from the start of the
// mapped range. False means the bake must stop, and w is then unchanged.
bool IParticleSystemBaker::makeRoom(SVertexWriter& writer, scene::CDynamicBuffer* dynamicBuffer, u32& w, u32 k,
                                    size_t remaining) const {
  if (u64(w) + k <= writer.Count) return true;
  // Tells a full segment from a buffer that is simply too short; only the first can go on in
  // another segment.
  const bool segmentFull = dynamicBuffer && u64(writer.First) + w + k > kSegmentVertices;
  const u32 rest = static_cast<u32>(std::min<u64>(u64(k) * remaining, kSegmentVertices));
  if (!segmentFull || !continueInNextSegment(writer, dynamicBuffer, rest) || k > writer.Count) return false;
  w = 0;
  return true;
}

void IParticleSystemBaker::bindSharedIndexBuffer(u32 key, CColladaParticleSystem*& registered,
                                                 CColladaParticleSystem* system, video::CPrimitiveStream& primitives,
                                                 video::E_PRIMITIVE_TYPE type) {
  if (!system) return;
  // A baker counts for one system at a time, so the former one is unregistered before the new one
  // enters. `registered` belongs to the caller and remembers whom to unregister later.
  if (registered && registered != system) unregisterSharedIndexBuffer(key, registered);
  registered = system;
  registerSharedIndexBuffer(key, system);
  // Fetched after the registration, which may have just created the buffer. It is null if that
  // failed, and the primitive stream is then made without a buffer.
  video::IBufferPtr shared = getSharedIndexBuffer(key);
  if (shared && shared->getType() != video::EBK_INDEX_DATA) shared = nullptr;
  primitives = video::CPrimitiveStream(shared, 0, 0, 0, 0, video::EIT_16BIT, type);
}

}  // namespace orvane::collada::ps
