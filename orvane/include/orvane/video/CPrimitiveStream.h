// Which primitives a draw takes from its vertex streams: the optional index
// buffer, the index and vertex ranges, the index type and the primitive type.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IBuffer.h"

namespace orvane::video {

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
  // A stream without indices over the vertices [firstVertex, vertexEnd).
  CPrimitiveStream(u32 firstVertex, u32 vertexEnd, E_PRIMITIVE_TYPE primitiveType)
      : mFirstVertex(firstVertex), mVertexEnd(vertexEnd), mPrimitiveType(primitiveType) {}

  const IBufferPtr& getIndexBuffer() const { return mIndexBuffer; }
  u32 getFirstIndex() const { return mFirstIndex; }
  u32 getIndexCount() const { return mIndexCount; }
  u32 getFirstVertex() const { return mFirstVertex; }
  u32 getVertexEnd() const { return mVertexEnd; }
  E_INDEX_TYPE getIndexType() const { return mIndexType; }
  E_PRIMITIVE_TYPE getPrimitiveType() const { return mPrimitiveType; }
  bool isIndexed() const { return mIndexType != EIT_NONE; }
  // Types above EPT_LINES draw filled polygons.
  bool isTriangleKind() const { return mPrimitiveType > EPT_LINES; }

 private:
  IBufferPtr mIndexBuffer;
  u32 mFirstIndex = 0;
  u32 mIndexCount = 0;
  u32 mFirstVertex = 0;
  u32 mVertexEnd = 0;
  E_INDEX_TYPE mIndexType = EIT_NONE;
  E_PRIMITIVE_TYPE mPrimitiveType = EPT_TRIANGLES;
};

}  // namespace orvane::video
