// Which primitives a draw takes from its vertex streams: the optional index
// buffer, the index and vertex ranges, the index type and the primitive type;
// the range checks a draw runs against its vertex buffers before it is
// submitted, and the conversion of primitives into triangle lists.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/primitiveCounts.h"
#include "tbx/core/assert.h"

namespace orvane::video {

class CVertexStreams;
struct SVertexStreamEntry;

enum E_PRIMITIVE_TYPE : u16 {
  EPT_POINTS = 0,
  EPT_LINE_STRIP = 1,
  EPT_LINE_LOOP = 2,
  EPT_LINES = 3,
  EPT_TRIANGLE_STRIP = 4,
  EPT_TRIANGLE_FAN = 5,
  EPT_TRIANGLES = 6,
  EPT_QUAD_STRIP = 7,
  EPT_QUADS = 8,
};

enum E_INDEX_TYPE : u16 {
  EIT_8BIT = 0,
  EIT_16BIT = 1,
  EIT_32BIT = 2,
  EIT_NONE = 255,
};

class CPrimitiveStream {
 public:
  CPrimitiveStream() = default;
  // An indexed stream.
  CPrimitiveStream(IBufferPtr indexBuffer, u32 firstIndex, u32 indexCount, u32 firstVertex, u32 vertexEnd,
                   E_INDEX_TYPE indexType, E_PRIMITIVE_TYPE primitiveType)
      : mIndexBuffer(std::move(indexBuffer)),
        mFirstIndex(firstIndex),
        mIndexCount(indexCount),
        mFirstVertex(firstVertex),
        mVertexEnd(vertexEnd),
        mIndexType(indexType),
        mPrimitiveType(primitiveType) {
    TBX_ASSERT_MSG(!mIndexBuffer || mIndexBuffer->getType() == EBK_INDEX_DATA,
                   "primitive stream over a buffer of vertex data");
  }
  // A stream without indices over the vertices [firstVertex, vertexEnd); its
  // count is the number of vertices.
  CPrimitiveStream(u32 firstVertex, u32 vertexEnd, E_PRIMITIVE_TYPE primitiveType)
      : mIndexCount(vertexEnd > firstVertex ? vertexEnd - firstVertex : 0),
        mFirstVertex(firstVertex),
        mVertexEnd(vertexEnd),
        mPrimitiveType(primitiveType) {}

  const IBufferPtr& getIndexBuffer() const { return mIndexBuffer; }
  E_PRIMITIVE_TYPE getType() const { return mPrimitiveType; }
  // Indices of an indexed stream, vertices of one without indices.
  u32 getCount() const { return mIndexCount; }
  u32 getPrimitiveCount() const;
  void setIndexRange(u32 firstIndex, u32 indexCount) {
    mFirstIndex = firstIndex;
    mIndexCount = indexCount;
  }
  void setVertexRange(u32 firstVertex, u32 vertexEnd) {
    mFirstVertex = firstVertex;
    mVertexEnd = vertexEnd;
  }
  u32 getFirstIndex() const { return mFirstIndex; }
  u32 getIndexCount() const { return mIndexCount; }
  u32 getFirstVertex() const { return mFirstVertex; }
  u32 getVertexEnd() const { return mVertexEnd; }
  E_INDEX_TYPE getIndexType() const { return mIndexType; }
  E_PRIMITIVE_TYPE getPrimitiveType() const { return mPrimitiveType; }
  bool isIndexed() const { return mIndexType != EIT_NONE; }
  // Types above EPT_LINES draw filled polygons.
  bool isTriangleKind() const { return mPrimitiveType > EPT_LINES; }

  // True when every vertex the stream draws, and every instance, lies inside
  // the buffers of the streams the mask selects: per-instance streams
  // (divisor not 0) at instance 0 and at the last instance; without indices
  // the per-vertex streams at the first and the last vertex; with indices
  // each index, which must also lie in [first vertex, vertex end). An index
  // buffer the driver cannot read back passes. A failure is reported
  // through the framework assertion and gives false.
  bool checkVertexStreams(const CVertexStreams& streams, u32 attributeMask, u32 instanceCount) const;

 private:
  IBufferPtr mIndexBuffer;
  u32 mFirstIndex = 0;
  u32 mIndexCount = 0;
  u32 mFirstVertex = 0;
  u32 mVertexEnd = 0;
  E_INDEX_TYPE mIndexType = EIT_NONE;
  E_PRIMITIVE_TYPE mPrimitiveType = EPT_TRIANGLES;
};

// Bytes of one index: 1, 2 or 4; 0 for none.
inline u32 getIndexTypeSize(u16 indexType) { return indexType == 0 ? 1 : indexType == 1 ? 2 : indexType == 2 ? 4 : 0; }

// Whether element `element` of the stream lies inside its buffer (a stream
// without a buffer, or whose buffer has neither a driver copy nor client
// data, passes). A stride of 0 means tightly packed elements, as OpenGL reads
// them. A failure is reported with the stream's description.
bool checkVertexStreamRange(u32 element, const SVertexStreamEntry& stream);
// checkVertexStreamRange on every stream of the set whose attribute is in
// the mask.
bool checkVertexStreamsAt(u32 element, const CVertexStreams& streams, u32 attributeMask);
// Whether index lies in [vertexStart, vertexEnd) and the masked streams hold
// it.
bool checkVertexIndex(u32 index, u32 vertexStart, u32 vertexEnd, const CVertexStreams& streams, u32 attributeMask);

// Triangles of primitives [first, end), three indices each, written `stride`
// bytes apart, every index the vertex number plus vertexOffset: a strip gives
// (k, k+1, k+2) for even k and, for odd k, (k, k+2, k+1) from vertex numbers
// but (v(k+1), v(k), v(k+2)) from indices; a fan (0, k+1, k+2); a list (3k,
// 3k+1, 3k+2); a quad strip the strip triangles 2k and 2k+1; quads (4k+1, 4k,
// 4k+2) and (4k+2, 4k, 4k+3). Points and lines give nothing; another type is
// reported. Answers the output position after the last triangle.
u16* appendTriangles16(u16 primitiveType, u32 first, u32 end, u16* out, u32 stride, u32 vertexOffset);
u32* appendTriangles32(u16 primitiveType, u32 first, u32 end, u32* out, u32 stride, u32 vertexOffset);
// The same from index data of the index type (0 8-bit, 1 16-bit, 2 32-bit)
// that starts at the stream's first index; another index type is reported
// and writes nothing.
u16* appendIndexedTriangles16(u16 primitiveType, u32 first, u32 end, u16 indexType, const void* indices, u16* out,
                              u32 stride, u32 vertexOffset);
u32* appendIndexedTriangles32(u16 primitiveType, u32 first, u32 end, u16 indexType, const void* indices, u32* out,
                              u32 stride, u32 vertexOffset);

}  // namespace orvane::video
