// The range check a draw passes before the driver sends it when stream
// validation is on: the vertex range and every instance inside the streams'
// buffers, the index range inside the index buffer.
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

bool covers(const SVertexStreamEntry& stream, u32 first, u32 end) {
  // A stream without storage has nothing to read past.
  if (!stream.Buffer || (!stream.Buffer->getData() && stream.Buffer->getSize() == 0)) return true;
  if (stream.coversVertices(first, end)) return true;
  TBX_ASSERT_MSG(false, "vertex stream %s: elements %u to %u span out of buffer's range",
                 getVertexAttributeName(static_cast<u8>(stream.AttributeId)), first, end);
  return false;
}

}  // namespace

bool CPrimitiveStream::checkVertexStreams(const CVertexStreams* vertexStreams, u32 attributeMask,
                                          u32 instanceCount) const {
  if (!vertexStreams) return attributeMask == 0;
  for (const SVertexStreamEntry& stream : *vertexStreams) {
    if (stream.AttributeId >= 32 || !((attributeMask >> stream.AttributeId) & 1u)) continue;
    if (stream.Divisor != 0) {
      const u32 last = instanceCount > 0 ? (instanceCount - 1) / stream.Divisor : 0;
      if (!covers(stream, 0, last + 1)) return false;
    } else if (!covers(stream, mFirstVertex, mVertexEnd)) {
      return false;
    }
  }
  if (!mIndexBuffer || !isIndexed()) return true;
  const u64 end = (u64(mFirstIndex) + mIndexCount) * getIndexTypeSize(mIndexType);
  const bool inside = getIndexTypeSize(mIndexType) != 0 && end <= mIndexBuffer->getSize();
  TBX_ASSERT_MSG(inside, "indices %u to %u span out of the index buffer's range", mFirstIndex,
                 mFirstIndex + mIndexCount);
  return inside;
}

}  // namespace orvane::video
