// Which primitives a draw takes from its vertex streams: the optional index
// buffer, the index and vertex ranges, the index type and the primitive type.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/primitiveCounts.h"

namespace orvane::video {

class CVertexStreams;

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
        mPrimitiveType(primitiveType) {}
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

  // Whether the draw stays inside the buffers of the streams whose attribute
  // bits are in attributeMask, for every vertex and instance; the driver
  // skips a draw that does not (option EVDO_VALIDATE_PRIMITIVES).
  bool checkVertexStreams(const CVertexStreams* vertexStreams, u32 attributeMask, u32 instanceCount) const;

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
u32 getIndexTypeSize(u16 indexType);

// One triangle per primitive k in [first, end) of a triangle strip (even k:
// k, k+1, k+2; odd k: k, k+2, k+1), fan (0, k+1, k+2) or list (3k, 3k+1,
// 3k+2), each vertex number plus vertexOffset, written `stride` bytes apart.
// Nothing for other types. Answers the output position after the last triangle.
u16* generateTriangleList(u16 primitiveType, u32 first, u32 end, u16* out, u32 stride, u32 vertexOffset);
u32* generateTriangleList(u16 primitiveType, u32 first, u32 end, u32* out, u32 stride, u32 vertexOffset);
// The same triangles taken from indices of the input index type; a 16-bit
// list into 16-bit output with stride 6 and offset 0 is one block copy.
u16* convertToTriangleList(u16 primitiveType, u32 first, u32 end, u16 indexType, const void* in, u16* out, u32 stride,
                           u32 vertexOffset);
u32* convertToTriangleList(u16 primitiveType, u32 first, u32 end, u16 indexType, const void* in, u32* out, u32 stride,
                           u32 vertexOffset);

}  // namespace orvane::video
