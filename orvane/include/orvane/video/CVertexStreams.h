// Where the vertices of a mesh live: one stream per vertex attribute present,
// in ascending attribute order, each naming a buffer, an offset, a component
// type and count and a stride, with the scale and offset that decode
// quantized positions and texture coordinates. One allocation holds the set,
// its entries and its records.
#pragma once

#include <atomic>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/SVertexStream.h"
#include "tbx/core/assert.h"

namespace orvane::video {

class CVertexStreams;
using CVertexStreamsPtr = boost::intrusive_ptr<CVertexStreams>;

// A decoded value is Scale x stored value + Offset.
struct SScaleOffset {
  core::vector3df Scale;
  core::vector3df Offset;
};
static_assert(sizeof(SScaleOffset) == 24, "scale-and-offset records are 24 bytes");

enum E_VERTEX_STREAMS_FLAG : u16 {
  EVSF_SINGLE_BUFFER = 0x1,
  EVSF_ALL_CLIENT_DATA = 0x2,
  EVSF_QUANTIZED_POSITIONS = 0x4,
  EVSF_QUANTIZED_TEXCOORD0 = 0x8,  // set t: 0x8 << t
};

class CVertexStreams {
 public:
  // Position always, one texture-coordinate stream per texture-coordinate
  // bit of the mask, and the mask's attributes 15-29.
  static CVertexStreamsPtr createFromMask(u32 attributeMask);
  // Position, texture coordinates 0 to texCoordCount - 1 (whatever the mask
  // says about them) and the mask's attributes 15-29.
  static CVertexStreamsPtr createFromTexCoordCount(u8 texCoordCount, u32 attributeMask);
  // The attribute masks of the streams those two make.
  static u32 getMaskFromMask(u32 attributeMask);
  static u32 getMaskFromTexCoordCount(u8 texCoordCount, u32 attributeMask);
  // The general creator: entries copied from sourceEntries (their buffers
  // shared) or empty, records copied or zeroed. Empty when the allocation fails.
  static CVertexStreamsPtr create(u32 vertexCount, u32 attributeMask, u8 texCoordCount, u8 streamCount,
                                  const SVertexStreamEntry* sourceEntries, const SScaleOffset* sourceRecords);

  CVertexStreams(const CVertexStreams&) = delete;
  CVertexStreams& operator=(const CVertexStreams&) = delete;

  CVertexStreamsPtr clone() const;

  u32 getAttributeMask() const { return mAttributeMask; }
  bool hasAttribute(u32 attribute) const { return attribute < EVA_COUNT && ((mAttributeMask >> attribute) & 1u); }
  u32 getVertexCount() const { return mVertexCount; }
  void setVertexCount(u32 count) { mVertexCount = count; }
  u8 getStreamCount() const { return mStreamCount; }
  u8 getTexCoordStreamCount() const { return mTexCoordCount; }
  u16 getFlags() const { return mFlags; }

  // Entries by index (asserted below the stream count).
  SVertexStreamEntry& getStream(u32 index) {
    TBX_ASSERT_MSG(index < mStreamCount, "stream index %u of %u", index, mStreamCount);
    return entries()[index < mStreamCount ? index : 0];
  }
  const SVertexStreamEntry& getStream(u32 index) const { return const_cast<CVertexStreams*>(this)->getStream(index); }
  const SVertexStreamEntry& getPositionStream() const { return getStream(0); }
  const SVertexStreamEntry& getTexCoordStream(u32 index) const;
  const SVertexStreamEntry& getNormalStream() const;
  SVertexStreamEntry* begin() { return entries(); }
  SVertexStreamEntry* end() { return mEnd; }
  const SVertexStreamEntry* begin() const { return entries(); }
  const SVertexStreamEntry* end() const { return mEnd; }

  // The entry of the attribute in [first, end), or end() when absent.
  SVertexStreamEntry* find(u32 attribute, SVertexStreamEntry* first, SVertexStreamEntry* last);
  SVertexStreamEntry* find(u32 attribute) { return find(attribute, begin(), end()); }
  const SVertexStreamEntry* cfind(u32 attribute, const SVertexStreamEntry* first,
                                  const SVertexStreamEntry* last) const;
  const SVertexStreamEntry* cfind(u32 attribute) const { return cfind(attribute, begin(), end()); }
  // The index of the attribute's stream; 255 when absent.
  u8 getStreamIndex(u32 attribute) const;

  // Sets one stream; the buffer must hold vertex data.
  void setStream(u32 index, const SVertexStream& stream, bool keepFlagOff = false);
  void setStreamAt(SVertexStreamEntry* entry, const SVertexStream& stream, bool keepFlagOff = false);
  // Streams in entry order: the masked entries take theirs, the others are
  // cleared. Answers the mask applied (narrowed to the set's own).
  u32 setStreams(const SVertexStream* streams, u32 attributeMask, bool keepFlagOff = false);
  // Takes the other set's streams of the attributes both sets and the mask
  // share, offsets shifted by byteOffset. Answers the mask copied.
  u32 copyStreams(const CVertexStreams& other, u32 attributeMask, u32 byteOffset, bool keepFlagOff = false);
  // Lays the masked attributes out interleaved in one buffer in their default
  // formats; answers the common stride.
  u16 setupStreams(const IBufferPtr& buffer, u32 attributeMask, bool keepOthers = false, bool keepFlagOff = false);

  // Interleaving in the streams' own formats: the masked streams, in entry
  // order, get consecutive offsets; answers the stride (the sum of their
  // element sizes). Every masked attribute must have a stream.
  u16 computeInterleavedLayout(u32 attributeMask);
  // Puts the masked streams on the vertex buffer: each takes a reference to
  // it, its offset grows by baseOffset and its stride becomes `stride`.
  void setStreamsBuffer(const IBufferPtr& buffer, u16 stride, u32 baseOffset, u32 attributeMask);
  // Takes the buffer back from the masked streams, which must all hold the
  // same buffer and stride: each is left without buffer and with stride 0.
  // Answers the buffer (and its stride when asked).
  IBufferPtr takeStreamsBuffer(u32 attributeMask, u16* stride = nullptr);

  void updateSingleBufferFlag(bool forceOff = false);
  void updateHomogeneity(bool forceOff = false);
  u32 getBufferedAttributeMask() const;

  // The box of the positions of vertices [first, end), decoded when the
  // positions are quantized. False (the box empty) when the positions cannot
  // be read: no stream, no readable buffer, or a range past the buffer.
  bool computeBoundingBox(u32 first, u32 end, core::aabbox3df& box) const;

  // Quantization records.
  const SScaleOffset& getPositionScaleOffset() const { return records()[0]; }
  void setPositionQuantization(const core::vector3df& scale, const core::vector3df& offset);
  bool isPositionQuantized() const { return (mFlags & EVSF_QUANTIZED_POSITIONS) != 0; }
  const core::vector3df& getTexCoordScale(u32 index) const;
  const core::vector3df& getTexCoordOffset(u32 index) const;
  void setTexCoordQuantization(u32 index, const core::vector3df& scale, const core::vector3df& offset);
  bool isTexCoordQuantized(u32 index) const { return index < 13 && ((mFlags >> (3 + index)) & 1u); }
  // The set's stored values are taken as they are again (the record stays).
  void clearTexCoordQuantization(u32 index) {
    if (index < 13) mFlags = static_cast<u16>(mFlags & ~(EVSF_QUANTIZED_TEXCOORD0 << index));
  }
  // The scale and offset that decode the attribute's stored values: the
  // positions' or a texture-coordinate set's record while that attribute is
  // quantized; null for every other attribute.
  const SScaleOffset* getAttributeScaleOffset(u32 attribute) const;
  // Decode data by attribute number (0 the position, 1 to the texture-
  // coordinate stream count the texture coordinates), as the driver folds
  // it into matrices and parameters: present when the attribute has a
  // record and its flag bit (attribute + 2) is set.
  bool hasDecodeData(s32 attribute) const {
    return attribute >= 0 && attribute <= s32(mTexCoordCount) && attribute + 2 < 16 &&
           ((mFlags >> (attribute + 2)) & 1u) != 0;
  }
  // The three scale and the three offset floats of the attribute's record,
  // whatever its flag says; an attribute past the records is asserted and
  // answers null.
  const f32* getDecodeScale(s32 attribute) const;
  const f32* getDecodeOffset(s32 attribute) const;

  s32 getReferenceCount() const { return mReferenceCount.load(std::memory_order_relaxed); }

 private:
  friend void intrusive_ptr_add_ref(const CVertexStreams* streams);
  friend void intrusive_ptr_release(const CVertexStreams* streams);

  CVertexStreams(u32 vertexCount, u32 attributeMask, u8 texCoordCount, u8 streamCount);
  ~CVertexStreams();

  SVertexStreamEntry* entries() const {
    return reinterpret_cast<SVertexStreamEntry*>(const_cast<CVertexStreams*>(this) + 1);
  }
  SScaleOffset* records() const { return reinterpret_cast<SScaleOffset*>(mEnd); }
  static void clearEntry(SVertexStreamEntry& entry);

  mutable std::atomic<s32> mReferenceCount{0};
  u32 mAttributeMask;
  u32 mVertexCount;
  u8 mTexCoordCount;
  u8 mStreamCount;
  u16 mFlags = EVSF_SINGLE_BUFFER | EVSF_ALL_CLIENT_DATA;
  SVertexStreamEntry* mEnd;
  // The entries and then texCoordCount + 1 records follow in the allocation.
};

void intrusive_ptr_add_ref(const CVertexStreams* streams);
void intrusive_ptr_release(const CVertexStreams* streams);

}  // namespace orvane::video
