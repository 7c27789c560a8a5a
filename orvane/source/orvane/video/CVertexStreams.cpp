// Vertex-stream sets: creation in one block, stream assignment, interleaved
// layout in one buffer, the single-buffer and client-data flags, and the
// bounding box of the positions; with the attribute and component names and
// the scoped stream mapping.
#include "orvane/video/CVertexStreams.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "orvane/video/SShaderVertexAttribute.h"
#include "orvane/video/vertexData.h"
#include "tbx/core/assert.h"

namespace orvane::video {

// ---- names, sizes, formats ----

namespace {
// Indexed by attribute number, so the order has to match the enumeration. The closing null lets
// the array from getVertexAttributeNames be walked without knowing its length.
const char* const kVertexAttributeNames[EVA_COUNT + 1] = {
    "position",   "texcoord0",  "texcoord1",    "texcoord2",    "texcoord3", "texcoord4",
    "texcoord5",  "texcoord6",  "texcoord7",    "texcoord8",    "texcoord9", "texcoord10",
    "texcoord11", "texcoord12", "texcoord13",   "normal",       "color0",    "color1",
    "tangent0",   "tangent1",   "tangent2",     "tangent3",     "binormal0", "binormal1",
    "binormal2",  "binormal3",  "skin_weights", "skin_indices", "custom",    "instance_id",
    nullptr};
}  // namespace

const char* getVertexAttributeName(u8 attribute) {
  return attribute < EVA_COUNT ? kVertexAttributeNames[attribute] : "unknown";
}

const char* const* getVertexAttributeNames() { return kVertexAttributeNames; }

// The value types and the shaders' component types are one numbering.
static_assert(u32(EVAVT_COUNT) == u32(EVCT_COUNT) && u32(EVAVT_FLOAT) == u32(EVCT_FLOAT));
// Passes the number straight on as a component type, which works only while the two numberings
// asserted above agree.
const char* getVertexAttributeValueTypeName(u16 valueType) {
  return valueType < EVAVT_COUNT ? getVertexComponentTypeName(static_cast<u8>(valueType)) : "unknown";
}

// The format setupStreams gives an attribute. Floats are assumed first, and the branches for
// colours, skin indices and instance ids switch to bytes. A position is thus three floats, a
// colour four bytes.
void getDefaultVertexAttributeFormat(u8 attribute, u16& valueType, u8& arraySize) {
  valueType = EVAVT_FLOAT;
  if (attribute == EVA_POSITION || attribute == EVA_NORMAL ||
      (attribute >= EVA_TANGENT0 && attribute <= EVA_BINORMAL3))
    arraySize = 3;
  else if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD13)
    arraySize = 2;
  else if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1 || attribute == EVA_SKIN_INDICES) {
    valueType = EVAVT_UBYTE;
    arraySize = 4;
  } else if (attribute == EVA_INSTANCE_ID) {
    valueType = EVAVT_UBYTE;
    arraySize = 1;
  } else {
    arraySize = 4;  // skin weights, custom
  }
}

// Counts the vertices whose element lies wholly inside the buffer. The last one needs only its
// element, not a full stride: with size 100, offset 4, element 12 and stride 24 the result is 84 /
// 24 + 1 = 4, the fourth element ending at byte 88.
u32 SVertexStream::getHeldVertexCount() const {
  if (!Buffer) return 0;
  const u64 size = Buffer->getSize();
  const u64 element = getElementSize();
  if (size < u64(Offset) + element) return 0;
  // With stride 0 every vertex reads the same element, so one element serves any number of them.
  if (Stride == 0) return 0xFFFFFFFFu;
  return static_cast<u32>((size - Offset - element) / Stride + 1);
}

// Maps the whole buffer and answers the address of vertex 0, so callers step to other vertices by
// the stride themselves. An earlier mapping of this object is ended first. A stream without a
// buffer gives null before the assertion, which therefore fires only when the mapping itself
// fails.
u8* SMappedVertexStream::map(const SVertexStream* stream, E_BUFFER_ACCESS access, u32 flags) {
  unmap();
  if (!stream || !stream->Buffer) return nullptr;
  u8* base = static_cast<u8*>(stream->Buffer->map(access, 0, stream->Buffer->getSize(), flags));
  if (base) {
    // Only the address of the stream is kept, and unmap reaches the buffer through it. The stream
    // has to outlive the mapping and keep the same buffer until then.
    Stream = stream;
    Ptr = base + stream->Offset;
  }
  TBX_ASSERT_MSG(this->Ptr != 0, "Failed to map the buffer in %s access.", access == EBA_READ ? "read" : "write");
  return Ptr;
}

// Maps just the bytes from element first to the end of the last element wanted, and unlike map
// answers the address of element first, not of vertex 0. With offset 4, stride 24, element 12,
// first 2 and count 3 it maps 2 * 24 + 12 = 60 bytes from byte 52.
u8* SMappedVertexStream::mapElements(const SVertexStream* stream, E_BUFFER_ACCESS access, u32 first, u32 count,
                                     u32 flags) {
  unmap();
  // The sum is tested in 64 bits so that first + count cannot wrap in the call that follows.
  // Stride 0 is refused, as there are no separate elements to map.
  if (!stream || count == 0 || stream->Stride == 0 || u64(first) + count > 0xFFFFFFFFu ||
      !stream->coversVertices(first, first + count))
    return nullptr;
  const u64 offset = stream->Offset + u64(first) * stream->Stride;
  const u64 size = u64(count - 1) * stream->Stride + stream->getElementSize();
  u8* base = static_cast<u8*>(stream->Buffer->map(access, static_cast<u32>(offset), static_cast<u32>(size), flags));
  if (base) {
    Stream = stream;
    Ptr = base;
  }
  return Ptr;
}

// Does nothing when no mapping is held, which lets map and mapElements call it unconditionally.
// Both fields are cleared so that a second call cannot unmap the buffer twice.
void SMappedVertexStream::unmap() {
  if (Stream && Ptr) Stream->Buffer->unmap();
  Stream = nullptr;
  Ptr = nullptr;
}

// Converts the stored number as it is, without normalising: an unsigned byte of 255 reads as
// 255.0, not 1.0. Wider types are copied out with memcpy because an element may start at an
// address not aligned for them.
f32 readVertexComponent(const u8* element, u16 valueType, u32 component) {
  const u8* p = element + component * getVertexAttributeValueTypeSize(valueType);
  switch (valueType) {
    case EVAVT_BYTE:
      return static_cast<f32>(static_cast<s8>(*p));
    case EVAVT_UBYTE:
      return static_cast<f32>(*p);
    case EVAVT_SHORT: {
      s16 v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case EVAVT_USHORT: {
      u16 v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case EVAVT_INT: {
      s32 v;
      std::memcpy(&v, p, 4);
      // A float has 24 significant bits, so integers beyond 16777216 in magnitude may be rounded
      // here and in the unsigned case.
      return static_cast<f32>(v);
    }
    case EVAVT_UINT: {
      u32 v;
      std::memcpy(&v, p, 4);
      return static_cast<f32>(v);
    }
    case EVAVT_FLOAT: {
      f32 v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default:
      return 0.f;
  }
}

// With no vertices the box stays as reset leaves it, which computeBoundingBox later recognises as
// empty. Otherwise the six numbers arrive as the minimum x, y, z followed by the maximum x, y, z.
void computeComponentBox(const u8* first, u16 valueType, u8 componentCount, u32 stride, u32 count,
                         core::aabbox3df& box) {
  box.reset();
  if (count == 0) return;
  f32 corners[6];
  computeVertexBoundingBoxUnchecked(first, valueType, componentCount, stride, count, corners);
  box.MinCorner.set(corners[0], corners[1], corners[2]);
  box.MaxCorner.set(corners[3], corners[4], corners[5]);
}

// ---- the set ----

static_assert(sizeof(CVertexStreams) % alignof(SVertexStreamEntry) == 0, "entries follow the set");
// The set, its entries and its scale/offset records lie back to back in one allocation with no
// padding computed between them. These two conditions are what keeps each part aligned.
static_assert(alignof(SVertexStreamEntry) % alignof(SScaleOffset) == 0, "records follow the entries");

// Fills in only the set's own fields. The entries behind it are raw memory at this point, and
// create constructs them afterwards, so nothing here may read them.
CVertexStreams::CVertexStreams(u32 vertexCount, u32 attributeMask, u8 texCoordCount, u8 streamCount)
    : mAttributeMask(attributeMask),
      mVertexCount(vertexCount),
      mTexCoordCount(texCoordCount),
      mStreamCount(streamCount),
      mEnd(entries() + streamCount) {}

// The entries were constructed in place by create, so no compiler-made code destroys them. Without
// this loop the buffers they refer to would never be let go.
CVertexStreams::~CVertexStreams() {
  for (SVertexStreamEntry* entry = begin(); entry != end(); ++entry) entry->~SVertexStreamEntry();
}

// Relaxed order is enough, because whoever adds a reference already reaches the set through an
// existing one.
void intrusive_ptr_add_ref(const CVertexStreams* streams) {
  streams->mReferenceCount.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(const CVertexStreams* streams) {
  // fetch_sub answers the old value, hence the extra - 1. The acquire and release order makes what
  // other threads did with the set before their release visible to the thread that destroys it.
  const s32 count = streams->mReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  TBX_ASSERT_MSG(count >= 0, "vertex streams released more often than taken");
  if (count != 0) return;
  CVertexStreams* set = const_cast<CVertexStreams*>(streams);
  // The block came from malloc and the set was constructed inside it, so the destructor is called
  // by hand and the memory goes to free. A plain delete would not match the allocation.
  set->~CVertexStreams();
  std::free(set);
}

// Only the number of texture-coordinate bits (1 to 14) matters, not which ones are set. A mask of
// 0xA, texcoord0 and texcoord2, counts 2 and yields a set with texcoord0 and texcoord1.
CVertexStreamsPtr CVertexStreams::createFromMask(u32 attributeMask) {
  return createFromTexCoordCount(static_cast<u8>(std::popcount(attributeMask & 0x7FFEu)), attributeMask);
}

// Makes a set with no vertices and no buffers, to be filled by the stream setters. The position is
// added whatever the mask says, so such a set has at least one stream.
CVertexStreamsPtr CVertexStreams::createFromTexCoordCount(u8 texCoordCount, u32 attributeMask) {
  texCoordCount = std::min<u8>(texCoordCount, 14);
  const u32 mask = getMaskFromTexCoordCount(texCoordCount, attributeMask);
  return create(0, mask, texCoordCount, static_cast<u8>(std::popcount(mask)), nullptr, nullptr);
}

// Answers the mask a set from createFromMask would have, without creating one.
u32 CVertexStreams::getMaskFromMask(u32 attributeMask) {
  return getMaskFromTexCoordCount(static_cast<u8>(std::popcount(attributeMask & 0x7FFEu)), attributeMask);
}

u32 CVertexStreams::getMaskFromTexCoordCount(u8 texCoordCount, u32 attributeMask) {
  texCoordCount = std::min<u8>(texCoordCount, 14);
  // Position in bit 0, then texCoordCount consecutive bits from bit 1, then whatever the caller
  // asked for from the normal (bit 15) to the instance id (bit 29). Two sets with 0x8000 give 1 |
  // 0x6 | 0x8000 = 0x8007. Keeping the texture coordinates without holes is what lets
  // getTexCoordStream and getNormalStream compute an index instead of searching.
  return 1u | (((1u << texCoordCount) - 1u) << 1) | (attributeMask & 0x3FFF8000u);
}

// Allocates the set and everything behind it in one block. Source entries, when given, must number
// as many as the bits in the mask and be in ascending attribute order; source records must number
// texCoordCount + 1. Answers null when memory runs out.
CVertexStreamsPtr CVertexStreams::create(u32 vertexCount, u32 attributeMask, u8 texCoordCount, u8 streamCount,
                                         const SVertexStreamEntry* sourceEntries, const SScaleOffset* sourceRecords) {
  TBX_ASSERT_MSG(streamCount == std::popcount(attributeMask) && streamCount <= EVA_COUNT,
                 "vertex streams of %u entries for mask 0x%x", streamCount, attributeMask);
  // The mask decides the number of entries, whatever was passed, so that the size below and the
  // loop agree with it.
  streamCount = static_cast<u8>(std::min<int>(std::popcount(attributeMask), EVA_COUNT));
  // One record more than there are texture-coordinate sets: record 0 belongs to the position and
  // record 1 + n to set n.
  const size_t size = sizeof(CVertexStreams) + streamCount * sizeof(SVertexStreamEntry) +
                      (texCoordCount + 1u) * sizeof(SScaleOffset);
  void* block = std::malloc(size);
  if (!block) return nullptr;
  auto* set = new (block) CVertexStreams(vertexCount, attributeMask, texCoordCount, streamCount);
  u32 remaining = attributeMask;
  for (u32 i = 0; i < streamCount; ++i) {
    SVertexStreamEntry* entry = new (set->entries() + i) SVertexStreamEntry();
    if (sourceEntries) {
      *entry = sourceEntries[i];
    } else {
      // Takes the lowest attribute left, so entries come out in ascending order: 0x8007 gives 0,
      // 1, 2, 15. The early stop in find depends on this order.
      entry->AttributeId = static_cast<u16>(std::countr_zero(remaining));
    }
    // Clears the lowest set bit, moving on to the next attribute.
    remaining &= remaining - 1;
  }
  if (sourceRecords)
    std::memcpy(static_cast<void*>(set->records()), sourceRecords, (texCoordCount + 1u) * sizeof(SScaleOffset));
  else
    std::memset(static_cast<void*>(set->records()), 0, (texCoordCount + 1u) * sizeof(SScaleOffset));
  return set;
}

// The copy has entries and records of its own but refers to the same buffers, so vertex data is
// not duplicated. The flags are copied separately because create does not take them, and without
// them quantized attributes would no longer be decoded.
CVertexStreamsPtr CVertexStreams::clone() const {
  CVertexStreamsPtr copy =
      create(mVertexCount, mAttributeMask, mTexCoordCount, mStreamCount, entries(), records());
  if (copy) copy->mFlags = mFlags;
  return copy;
}

// Relies on the position being entry 0 and the texture coordinates following it without holes.
const SVertexStreamEntry& CVertexStreams::getTexCoordStream(u32 index) const {
  TBX_ASSERT_MSG(index < mTexCoordCount, "texture-coordinate stream %u of %u", index, mTexCoordCount);
  return getStream(1 + index);
}

const SVertexStreamEntry& CVertexStreams::getNormalStream() const {
  // The normal is the first attribute after the texture coordinates: with two sets it is entry 3.
  // This holds only for a set that has normals, which the assertion checks.
  const SVertexStreamEntry& entry = getStream(1u + mTexCoordCount);
  TBX_ASSERT(entry.AttributeId == EVA_NORMAL);
  return entry;
}

// Walks forward and can stop at the first entry not below the attribute, since entries are in
// ascending order. Failure is reported as the end of the whole set even when a narrower range was
// searched, so compare the result with end(), not with last.
SVertexStreamEntry* CVertexStreams::find(u32 attribute, SVertexStreamEntry* first, SVertexStreamEntry* last) {
  while (first < last && first->AttributeId < attribute) ++first;
  return first < last && first->AttributeId == attribute ? first : end();
}

const SVertexStreamEntry* CVertexStreams::cfind(u32 attribute, const SVertexStreamEntry* first,
                                                const SVertexStreamEntry* last) const {
  // The casts only let the const version share one search; find changes nothing.
  return const_cast<CVertexStreams*>(this)->find(attribute, const_cast<SVertexStreamEntry*>(first),
                                                 const_cast<SVertexStreamEntry*>(last));
}

// 255 means the set has no such stream. It cannot be mistaken for an index, as a set holds at most
// EVA_COUNT entries.
u8 CVertexStreams::getStreamIndex(u32 attribute) const {
  const SVertexStreamEntry* entry = cfind(attribute);
  return entry == end() ? 255 : static_cast<u8>(entry - begin());
}

// Empties the stream but keeps its attribute, because the entry's place in the ascending order and
// its bit in the mask both depend on it.
void CVertexStreams::clearEntry(SVertexStreamEntry& entry) {
  const u16 attribute = entry.AttributeId;
  static_cast<SVertexStream&>(entry) = SVertexStream();
  entry.AttributeId = attribute;
}

namespace {
// Takes over buffer, offset, stride and format, while the entry keeps its own attribute whatever
// the source was used for.
void takeStream(SVertexStreamEntry& entry, const SVertexStream& stream) {
  TBX_ASSERT_MSG(!stream.Buffer || stream.Buffer->getType() == EBK_VERTEX_DATA,
                 "vertex stream over a buffer of index data");
  const u16 attribute = entry.AttributeId;
  static_cast<SVertexStream&>(entry) = stream;
  entry.AttributeId = attribute;
}
}  // namespace

void CVertexStreams::setStream(u32 index, const SVertexStream& stream, bool keepFlagOff) {
  TBX_ASSERT_MSG(index < mStreamCount, "stream index %u of %u", index, mStreamCount);
  if (index >= mStreamCount) return;
  setStreamAt(entries() + index, stream, keepFlagOff);
}

void CVertexStreams::setStreamAt(SVertexStreamEntry* entry, const SVertexStream& stream, bool keepFlagOff) {
  // An entry outside the set is ignored, so the end() that find answers for a missing attribute
  // can be passed in directly.
  if (entry < begin() || entry >= end()) return;
  takeStream(*entry, stream);
  updateSingleBufferFlag(keepFlagOff);
}

// The array runs parallel to the set's entries and is not packed by the mask. In a set of
// position, texcoord0 and normal, asking for position and normal reads streams[0] and streams[2].
// Entries not asked for are emptied, and the answer is the part of the mask the set really has.
u32 CVertexStreams::setStreams(const SVertexStream* streams, u32 attributeMask, bool keepFlagOff) {
  attributeMask &= mAttributeMask;
  for (u32 i = 0; i < mStreamCount; ++i) {
    SVertexStreamEntry& entry = entries()[i];
    if ((attributeMask >> entry.AttributeId) & 1u)
      takeStream(entry, streams[i]);
    else
      clearEntry(entry);
    updateSingleBufferFlag(keepFlagOff);
  }
  return attributeMask;
}

// Pairs streams by attribute, so the two sets may have different layouts. Unlike setStreams it
// leaves the other entries as they were. The answer is the mask of attributes copied, 0 when the
// sets have none in common.
u32 CVertexStreams::copyStreams(const CVertexStreams& other, u32 attributeMask, u32 byteOffset, bool keepFlagOff) {
  const u32 applied = other.mAttributeMask & mAttributeMask & attributeMask;
  if (!applied) return 0;
  for (u32 attribute = 0; attribute < EVA_COUNT; ++attribute) {
    if (!((applied >> attribute) & 1u)) continue;
    SVertexStreamEntry* mine = find(attribute);
    const SVertexStreamEntry* theirs = other.cfind(attribute);
    TBX_ASSERT(mine != end() && theirs != other.end());
    if (mine == end() || theirs == other.end()) continue;
    takeStream(*mine, *theirs);
    // Has to follow takeStream, which overwrites the offset. It serves data that was moved as a
    // whole: an offset of 12 with byteOffset 1000 becomes 1012.
    mine->Offset = theirs->Offset + byteOffset;
  }
  updateSingleBufferFlag(keepFlagOff);
  return applied;
}

// Lays the chosen attributes out one after another in their default formats. Position, texcoord0
// and color0 get offsets 0, 12 and 20 and a common stride of 24, which is also the answer. A null
// buffer is accepted and yields the layout alone.
u16 CVertexStreams::setupStreams(const IBufferPtr& buffer, u32 attributeMask, bool keepOthers, bool keepFlagOff) {
  TBX_ASSERT_MSG(!buffer || buffer->getType() == EBK_VERTEX_DATA, "vertex streams over a buffer of index data");
  u32 offset = 0;
  for (SVertexStreamEntry* entry = begin(); entry != end(); ++entry) {
    if ((attributeMask >> entry->AttributeId) & 1u) {
      entry->Buffer = buffer;
      entry->Offset = offset;
      getDefaultVertexAttributeFormat(static_cast<u8>(entry->AttributeId), entry->ValueType, entry->ArraySize);
      entry->Flags = 0;
      entry->Stride = 0;
      offset += entry->getElementSize();
    } else if (!keepOthers) {
      clearEntry(*entry);
    }
  }
  // A second pass is needed because the stride is the sum of all elements, known only once the
  // first pass has ended.
  for (SVertexStreamEntry* entry = begin(); entry != end(); ++entry)
    if ((attributeMask >> entry->AttributeId) & 1u) entry->Stride = static_cast<u16>(offset);
  // When the other entries were emptied, the streams left all use the one buffer, so the flag is
  // set without comparing them.
  if (keepOthers)
    updateSingleBufferFlag(keepFlagOff);
  else
    mFlags |= EVSF_SINGLE_BUFFER;
  return static_cast<u16>(offset);
}

// Packs the chosen streams in their present formats, changing only the offsets. Buffer and stride
// are left to setStreamsBuffer, which takes the stride answered here.
u16 CVertexStreams::computeInterleavedLayout(u32 attributeMask) {
  u32 stride = 0;
  for (SVertexStreamEntry* entry = begin(); entry != end() && attributeMask; ++entry) {
    const u32 bit = 1u << entry->AttributeId;
    if (entry->AttributeId >= EVA_COUNT || !(attributeMask & bit)) continue;
    entry->Offset = stride;
    stride += entry->getElementSize();
    // Struck off once placed, so the loop can end early and whatever remains names the attributes
    // the set lacks.
    attributeMask &= ~bit;
  }
  TBX_ASSERT_MSG(attributeMask == 0, "no stream for the attributes 0x%x", attributeMask);
  return static_cast<u16>(stride);
}

// Places streams already laid out by computeInterleavedLayout into a buffer. The base is added to
// the present offset, 12 with a base of 4096 giving 4108, so a second call moves the streams again
// unless the layout is computed anew.
void CVertexStreams::setStreamsBuffer(const IBufferPtr& buffer, u16 stride, u32 baseOffset, u32 attributeMask) {
  TBX_ASSERT_MSG(buffer && buffer->getType() == EBK_VERTEX_DATA, "vertex streams need a buffer of vertex data");
  if (!buffer || buffer->getType() != EBK_VERTEX_DATA) return;
  for (SVertexStreamEntry* entry = begin(); entry != end() && attributeMask; ++entry) {
    const u32 bit = 1u << entry->AttributeId;
    if (entry->AttributeId >= EVA_COUNT || !(attributeMask & bit)) continue;
    entry->Buffer = buffer;
    entry->Offset += baseOffset;
    entry->Stride = stride;
    attributeMask &= ~bit;
  }
  TBX_ASSERT_MSG(attributeMask == 0, "no stream for the attributes 0x%x", attributeMask);
  updateSingleBufferFlag();
}

// The counterpart of setStreamsBuffer: detaches the chosen streams and hands their shared buffer
// to the caller. Offsets and formats stay. With no matching stream the buffer is null and the
// stride 0.
IBufferPtr CVertexStreams::takeStreamsBuffer(u32 attributeMask, u16* stride) {
  IBufferPtr buffer;
  u16 first = 0;
  bool found = false;
  for (SVertexStreamEntry* entry = begin(); entry != end() && attributeMask; ++entry) {
    const u32 bit = 1u << entry->AttributeId;
    if (entry->AttributeId >= EVA_COUNT || !(attributeMask & bit)) continue;
    // The first chosen stream sets the buffer and stride that the rest are checked against. The
    // local pointer also keeps the buffer alive while the entries drop theirs.
    if (!found) {
      buffer = entry->Buffer;
      first = entry->Stride;
      found = true;
    }
    TBX_ASSERT_MSG(entry->Buffer == buffer && entry->Stride == first,
                   "the streams do not share one buffer and stride");
    entry->Buffer = nullptr;
    entry->Stride = 0;
    attributeMask &= ~bit;
  }
  updateSingleBufferFlag();
  if (stride) *stride = first;
  return buffer;
}

void CVertexStreams::updateSingleBufferFlag(bool forceOff) {
  // Cleared before anything else, so each early return below leaves the flag off.
  mFlags &= ~EVSF_SINGLE_BUFFER;
  if (forceOff) return;
  TBX_ASSERT(mStreamCount > 0);
  for (const SVertexStreamEntry* entry = begin() + 1; entry < end(); ++entry)
    if (entry->Buffer && entry[-1].Buffer && entry->Buffer != entry[-1].Buffer) return;
  mFlags |= EVSF_SINGLE_BUFFER;
}

void CVertexStreams::updateHomogeneity(bool forceOff) {
  // Both flags start on, unless forceOff holds the first one down, and the loop can only take them
  // away. A set with no buffers therefore keeps the client-data flag.
  mFlags = static_cast<u16>((mFlags & ~(EVSF_SINGLE_BUFFER | EVSF_ALL_CLIENT_DATA)) |
                            (forceOff ? 0 : EVSF_SINGLE_BUFFER) | EVSF_ALL_CLIENT_DATA);
  for (const SVertexStreamEntry* entry = begin(); entry < end(); ++entry) {
    // One buffer without client data is enough to drop the flag; entries without a buffer have no
    // say.
    if (entry->Buffer && !entry->Buffer->getData()) mFlags &= ~EVSF_ALL_CLIENT_DATA;
    if (entry > begin() && entry->Buffer && entry[-1].Buffer && entry->Buffer != entry[-1].Buffer)
      mFlags &= ~EVSF_SINGLE_BUFFER;
  }
}

u32 CVertexStreams::getBufferedAttributeMask() const {
  u32 mask = 0;
  for (const SVertexStreamEntry* entry = begin(); entry < end(); ++entry)
    if (entry->Buffer) mask |= 1u << entry->AttributeId;
  return mask;
}

// Covers the vertices from first up to but not including last, reading entry 0 as the position.
// The box is reset before any check, so a failed call does not leave old corners behind. An empty
// range inside the buffer succeeds with an empty box.
bool CVertexStreams::computeBoundingBox(u32 first, u32 last, core::aabbox3df& box) const {
  box.reset();
  TBX_ASSERT_MSG(mStreamCount > 0, "bounding box of vertex streams without streams");
  if (mStreamCount == 0) return false;
  const SVertexStreamEntry& positions = getStream(0);
  // Positions past the buffer are never read.
  if (!positions.coversVertices(first, last)) return false;
  SMappedVertexStream mapped(&positions, EBA_READ);
  if (!mapped.isMapped()) return false;
  // The mapping points at vertex 0, so the vertices before first are stepped over here, in 64 bits
  // because stride times index may exceed 32.
  computeComponentBox(mapped.get() + u64(positions.Stride) * first, positions.ValueType, positions.ArraySize,
                      positions.Stride, last > first ? last - first : 0, box);
  // Decoding the two corners is enough, since scale and offset act on each axis alone. Stored
  // values 1 to 4 with scale -2 and offset 10 give 8 and 2, which the rebuilt box orders as 2 to
  // 8. An empty box is skipped because its corners are no real positions.
  if (isPositionQuantized() && !box.isEmpty()) {
    const SScaleOffset& record = records()[0];
    box.MinCorner = box.MinCorner * record.Scale + record.Offset;
    box.MaxCorner = box.MaxCorner * record.Scale + record.Offset;
    // A negative scale swaps the corners.
    core::aabbox3df decoded(box.MinCorner);
    decoded.includePoint(box.MaxCorner);
    box = decoded;
  }
  return true;
}

// Only records how stored positions are to be decoded; the vertices in the buffer are not
// converted. The flag is what makes computeBoundingBox and getAttributeScaleOffset use record 0.
void CVertexStreams::setPositionQuantization(const core::vector3df& scale, const core::vector3df& offset) {
  records()[0] = {scale, offset};
  mFlags |= EVSF_QUANTIZED_POSITIONS;
}

// Null means the stored values need no decoding, which covers unquantized attributes, sets beyond
// the count and attributes that have no record at all.
const SScaleOffset* CVertexStreams::getAttributeScaleOffset(u32 attribute) const {
  if (attribute == EVA_POSITION) return isPositionQuantized() ? &records()[0] : nullptr;
  if (attribute < EVA_TEXCOORD0 || attribute > EVA_TEXCOORD13) return nullptr;
  const u32 set = attribute - EVA_TEXCOORD0;
  return set < mTexCoordCount && isTexCoordQuantized(set) ? &records()[1 + set] : nullptr;
}

// Takes a record index, which equals the attribute number for the position (0) and the texture
// coordinates (from 1). The quantization flags are not consulted: a record that was never set
// reads as the zeros create wrote. The answer points at the X of the vector.
const f32* CVertexStreams::getDecodeScale(s32 attribute) const {
  const bool inTable = attribute >= 0 && attribute <= s32(mTexCoordCount);
  TBX_ASSERT_MSG(inTable, "decode record %d of %u", attribute, u32(mTexCoordCount) + 1);
  return inTable ? &records()[attribute].Scale.X : nullptr;
}

const f32* CVertexStreams::getDecodeOffset(s32 attribute) const {
  const bool inTable = attribute >= 0 && attribute <= s32(mTexCoordCount);
  TBX_ASSERT_MSG(inTable, "decode record %d of %u", attribute, u32(mTexCoordCount) + 1);
  return inTable ? &records()[attribute].Offset.X : nullptr;
}

const core::vector3df& CVertexStreams::getTexCoordScale(u32 index) const {
  TBX_ASSERT(index < mTexCoordCount);
  // A reference has to refer to something, so an index out of range falls back to record 0, the
  // position's.
  return records()[index < mTexCoordCount ? 1 + index : 0].Scale;
}

const core::vector3df& CVertexStreams::getTexCoordOffset(u32 index) const {
  TBX_ASSERT(index < mTexCoordCount);
  return records()[index < mTexCoordCount ? 1 + index : 0].Offset;
}

void CVertexStreams::setTexCoordQuantization(u32 index, const core::vector3df& scale,
                                             const core::vector3df& offset) {
  TBX_ASSERT(index < mTexCoordCount);
  if (index >= mTexCoordCount) return;
  records()[1 + index] = {scale, offset};
  // Each set has its own flag bit, counted up from the one for set 0, so quantizing one set leaves
  // the others as they were.
  mFlags |= static_cast<u16>(EVSF_QUANTIZED_TEXCOORD0 << index);
}

}  // namespace orvane::video
