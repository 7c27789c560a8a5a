// Binary vertex and index blocks of the batch-streaming package: a vertex-stream
// set written as one interleaved vertex array and a primitive stream's indices
// converted to a target width, each with an optional layout header, a range,
// big-endian output and rebased indices. The game reads these bytes.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::io {

// Flags shared by both writers.
enum E_STREAM_WRITE_FLAG : u8 {
  ESWF_SWAP = 0x01,         // every multi-byte value big-endian
  ESWF_HEADER = 0x02,       // write the header
  ESWF_LAYOUT_ONLY = 0x04,  // no vertex or index data; the primitive header's counts are 0
  ESWF_REBASE = 0x08,       // indices minus the smallest index of the written range
};

// A range bound meaning "from the start" (first) or "to the end" (last).
constexpr u32 STREAM_RANGE_ALL = 0xFFFFFFFFu;
// What the writers answer when the file did not take every byte, or when the
// source cannot be read (a range past a buffer, a failed mapping); the reason
// is logged. What was written by then stays in the file.
constexpr u32 STREAM_WRITE_FAILED = 0xFFFFFFFFu;

// Writes vertices [first, last) of the set interleaved: each stream at the end
// of the previous one rounded up to 4 bytes, the stride the end of the last
// rounded up to 4. A first above last is an empty range. Answers the header
// bytes written (4 + 12 N + 24 + 24 T + 4 with ESWF_HEADER, else 0) or
// STREAM_WRITE_FAILED.
u32 writeVertexStreams(const video::CVertexStreamsPtr& streams, const IWriteFilePtr& file, u8 flags,
                       u32 first = STREAM_RANGE_ALL, u32 last = STREAM_RANGE_ALL);

// The bytes writeVertexStreams gives each vertex of the set (its stride);
// 0 for a set without streams or with an unknown component type.
u32 getWrittenVertexSize(const video::CVertexStreams& streams);

// Writes indices [first, last) of the stream's index buffer (counted from the
// buffer's start) at the index width of `target`. Answers 24 with ESWF_HEADER,
// else 0, or STREAM_WRITE_FAILED (nothing written when the index buffer
// cannot be read).
u32 writePrimitiveStream(const video::CPrimitiveStream& stream, const video::CPrimitiveStream& target,
                         const IWriteFilePtr& file, u8 flags, u32 first = STREAM_RANGE_ALL,
                         u32 last = STREAM_RANGE_ALL);

// Indices [first, last) of `indices` converted from Source to Target (low
// bytes kept when narrowing), rebased and swapped as the flags say. False when
// the file did not take them.
template <class Source, class Target>
bool writeIndices(IWriteFile* file, const void* indices, u32 first, u32 last, u8 flags);

// Writes `count` elements of `size` bytes (1, 2, 4 or 8) from `source`,
// each byte-reversed when `swap` is set, then advances `source` by `stride`.
// False when the file did not take them.
bool writeArray(IWriteFile* file, const u8*& source, u32 count, u32 size, bool swap, u32 stride);

}  // namespace orvane::io
