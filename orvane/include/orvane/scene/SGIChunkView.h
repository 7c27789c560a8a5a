// Global-illumination data as it arrives: chunks of bytes whose first word
// is the chunk's size and whose header records give byte offsets of arrays
// inside the chunk. Chunks are not trusted: every access tests its whole
// range against the chunk in 64 bits and gives nothing outside it.
#pragma once

#include <cstddef>
#include <cstring>

#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class CGIDatabase;

// Elements of an array inside a chunk, read by copy (chunk arrays need not
// be aligned). Empty when the array does not lie inside its chunk.
template <class T>
class SGIArray {
 public:
  SGIArray() = default;
  SGIArray(const u8* data, u64 count) : mData(data), mCount(count) {}

  explicit operator bool() const { return mData != nullptr; }
  u64 size() const { return mCount; }
  // Element i; T() past the end.
  T operator[](u64 i) const {
    T value{};
    if (i < mCount) std::memcpy(&value, mData + i * sizeof(T), sizeof(T));
    return value;
  }
  const u8* bytes() const { return mData; }

 private:
  const u8* mData = nullptr;
  u64 mCount = 0;
};

struct SGIChunkView {
  SGIChunkView() = default;
  // The chunk at `bytes`, `length` of them readable. A chunk whose size word
  // is missing or claims more bytes than there are is reported and reads as
  // empty.
  SGIChunkView(const void* bytes, size_t length);

  const u8* Start = nullptr;
  u32 Size = 0;

  // Whether the bytes [offset, offset + length) lie inside the chunk.
  bool contains(s64 offset, u64 length) const {
    return offset >= 0 && u64(offset) <= Size && length <= Size - u64(offset);
  }
  // `count` elements of T from the offset on; reported and empty unless all
  // of them lie inside the chunk.
  template <class T>
  SGIArray<T> getArray(s64 offset, u64 count = 1) const {
    if (count <= u64(Size) / sizeof(T) && contains(offset, count * sizeof(T)))
      return SGIArray<T>(Start + offset, count);
    reportOutside();
    return SGIArray<T>();
  }

 private:
  static void reportOutside();
};

// The header record of a lightmap chunk: its size, then the fields the
// baker reads, little-endian 32-bit words in this order. Offsets are bytes
// from the chunk's start.
struct SGILightmapHeader {
  u32 Size;
  // The high-resolution lightmap, in texels; a product of 0: there is none.
  s32 HighResWidth;
  s32 HighResHeight;
  // Occlusion bytes per high-resolution texel in the stream (0 or 1).
  s32 AmbientOcclusionBytes;
  // One word a light; its low 8 bits count the stream bytes after the
  // occlusion byte of a texel lit by that light.
  s32 LightSkipTable;
  // One byte a 16 x 16 block: the length of its light list.
  s32 HighResBlockLightCounts;
  s32 HighResBlockCount;
  // The texels block after block: a light-list index (255: none), the
  // occlusion bytes, then the light's skip bytes.
  s32 HighResStream;
  // The blocks' light lists, one after the other (32-bit light indices).
  s32 HighResBlockLights;
  // Four directions, three floats each, one a lighting coefficient.
  s32 Basis;
  s32 CoefficientCount;
  // 28-byte probe records: position, normal, offset.
  s32 Probes;
  s32 ProbeCount;
  s32 LowResWidth;
  s32 LowResHeight;
  // One byte a tile.
  s32 TileFlags;
  s32 TileCount;
  s32 TileSize;
  // 16-bit entries, TexelEntriesPerTexel a texel, for the flagged tiles'
  // texels only.
  s32 TexelEntries;
  s32 TexelEntriesPerTexel;
};
static_assert(sizeof(SGILightmapHeader) == 80, "the lightmap header is 20 words");

// A light probe: its lit position is Position + Normal x Offset.
struct SGIProbe {
  f32 Position[3];
  f32 Normal[3];
  f32 Offset;
};
static_assert(sizeof(SGIProbe) == 28, "probe records are 28 bytes");

// A level's lightmap data: the chunk, its header and the light database.
struct SGILightmapData : SGILightmapHeader {
  SGIChunkView Chunk;
  CGIDatabase* Database = nullptr;

  SGILightmapData() : SGILightmapHeader{} {}
  // The header read from the chunk's start; false (and every field 0) when
  // the chunk cannot hold it.
  bool read(const SGIChunkView& chunk, CGIDatabase* database);
  bool hasHighRes() const { return s64(HighResWidth) * s64(HighResHeight) != 0; }
};

}  // namespace orvane::scene
