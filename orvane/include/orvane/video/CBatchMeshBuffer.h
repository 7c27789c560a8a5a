// One buffer of the driver's batch ring: a vertex buffer and a 16-bit index
// buffer of fixed byte capacities, the vertex layout the batching object laid
// out in it, how much of each is used, and the triangle list that draws it.
#pragma once

#include <algorithm>
#include <vector>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

namespace orvane::video {

class IVideoDriver;

// How a batch buffer's host copies start out.
enum class EBatchHostFill : u8 {
  // Zeroed whole when the buffer is made.
  Zeroed,
  // Zeroed a range at a time, as appends first reach it (prepareAppend): a
  // large buffer of which a compile uses a little costs only that little.
  OnDemand
};

class CBatchMeshBuffer : public IReferenceCounted {
 public:
  // The buffers come from the driver's createBuffer with the capacities as
  // sizes and host copies that read as zero until written (the batching
  // object writes into those; with EBatchHostFill::OnDemand, once
  // prepareAppend has covered them); the vertex streams have every attribute
  // of the mask, all empty until a batching object lays its format out.
  CBatchMeshBuffer(u32 vertexCapacity, u32 indexCapacity, IVideoDriver* driver, u8 bufferUsage,
                   u32 attributeMask, E_INDEX_TYPE indexType, EBatchHostFill fill = EBatchHostFill::Zeroed);

  const CVertexStreamsPtr& getVertexStreams() const { return mVertexStreams; }
  CPrimitiveStream& getPrimitives() { return mPrimitives; }
  const CPrimitiveStream& getPrimitives() const { return mPrimitives; }
  const IBufferPtr& getVertexBuffer() const { return mVertexBuffer; }
  const IBufferPtr& getIndexBuffer() const { return mIndexBuffer; }

  u32 getVertexCapacity() const { return mVertexCapacity; }
  u32 getIndexCapacity() const { return mIndexCapacity; }
  u32 getVertexBytesUsed() const { return mVerticesUsed * mVertexStride; }
  u32 getIndexBytesUsed() const { return mIndicesUsed * mIndexSize; }
  u32 getVertexStride() const { return mVertexStride; }
  u32 getIndexSize() const { return mIndexSize; }
  u32 getVerticesUsed() const { return mVerticesUsed; }
  u32 getIndicesUsed() const { return mIndicesUsed; }
  // The division by 3 as a multiply: asked once per batched draw, where the
  // compiler has been seen to emit a slow divide for it.
  u32 triangleCount() const { return static_cast<u32>((u64(mIndicesUsed) * 0xAAAAAAABu) >> 33); }
  // What fits in an empty buffer: capacity over stride and index size.
  u32 getVertexLimit() const { return mVertexLimit; }
  u32 getIndexLimit() const { return mIndexLimit; }

  // Whether v more vertices and i more indices fit, the vertices also within
  // what the index type can address.
  bool hasRoom(u32 vertices, u32 indices) const {
    const u64 largestIndex = mIndexSize == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    return mVertexLimit - mVerticesUsed >= vertices && mIndexLimit - mIndicesUsed >= indices &&
           u64(vertices) + mVerticesUsed <= largestIndex;
  }
  // Both assert that first is the count used so far.
  void growVertices(u32 first, u32 count) {
    if (first != mVerticesUsed) reportGrowth(first, mVerticesUsed);
    mVerticesUsed = std::min(mVertexLimit, first + count);
  }
  void growIndices(u32 first, u32 count) {
    if (first != mIndicesUsed) reportGrowth(first, mIndicesUsed);
    mIndicesUsed = std::min(mIndexLimit, first + count);
  }
  // Before an append writes vertices up to vertexEnd and indices up to
  // indexEnd (counts from the start): zeroes what of the host copies up to
  // there no append has reached yet, so that the buffers hold what a zeroed
  // buffer would. Bytes reached before, by this batch or an earlier one, are
  // kept. Nothing to do for a buffer zeroed whole.
  void prepareAppend(u32 vertexEnd, u32 indexEnd) {
    const u64 vertexBytes = u64(vertexEnd) * mVertexStride;
    const u64 indexBytes = u64(indexEnd) * mIndexSize;
    if (vertexBytes > mVertexBytesZeroed || indexBytes > mIndexBytesZeroed) zeroUpTo(vertexBytes, indexBytes);
  }
  // The primitive stream covers what was written; the vertex streams' count
  // becomes the vertices used.
  void finalizePrimitives();
  void reset();
  // Clears the cached write pointers, asserting that nothing is still mapped.
  void unmapAll();

  // The layout a batching object set: streams laid out, stride and signature.
  void setFormat(u32 vertexStride, std::vector<u8> signature);
  const std::vector<u8>& getFormatSignature() const { return mFormatSignature; }
  bool sameFormat(const CBatchMeshBuffer& other) const { return mFormatSignature == other.mFormatSignature; }

  // Pointers into the buffers' data that a batching object caches while it
  // appends; null otherwise.
  void* WritePointers[2] = {nullptr, nullptr};

 private:
  static void reportGrowth(u32 first, u32 used);
  void zeroUpTo(u64 vertexBytes, u64 indexBytes);

  CVertexStreamsPtr mVertexStreams;
  CPrimitiveStream mPrimitives;
  // Counts rather than bytes: one append checks and grows them without
  // dividing by the stride.
  u32 mVertexCapacity;
  u32 mVerticesUsed = 0;
  u32 mIndexCapacity;
  u32 mIndicesUsed = 0;
  u32 mVertexStride = 0;
  u32 mIndexSize;
  u32 mVertexLimit = 0;
  u32 mIndexLimit = 0;
  IBufferPtr mVertexBuffer;
  IBufferPtr mIndexBuffer;
  // Bytes from the start of each host copy that hold zeros or written data.
  u32 mVertexBytesZeroed = 0;
  u32 mIndexBytesZeroed = 0;
  std::vector<u8> mFormatSignature;
};

using CBatchMeshBufferPtr = boost::intrusive_ptr<CBatchMeshBuffer>;

}  // namespace orvane::video
