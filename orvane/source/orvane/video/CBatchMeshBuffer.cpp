// The batch ring's buffers: capacities, bytes used and the triangle list.
#include "orvane/video/CBatchMeshBuffer.h"

#include <algorithm>

#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {
IBufferPtr makeBuffer(IVideoDriver* driver, u16 kind, u8 usage, u32 size) {
  SBufferDescription description;
  description.Kind = kind;
  description.Usage = usage;
  description.Size = size;
  description.ClientData = new u8[size ? size : 1]();
  description.TakeOwnership = 1;
  IBufferPtr buffer;
  if (!driver || !driver->createBuffer(buffer, description)) delete[] static_cast<u8*>(description.ClientData);
  return buffer;
}
}  // namespace

CBatchMeshBuffer::CBatchMeshBuffer(u32 vertexCapacity, u32 indexCapacity, IVideoDriver* driver, u8 bufferUsage,
                                   u32 attributeMask, E_INDEX_TYPE indexType)
    : mVertexStreams(CVertexStreams::createFromMask(attributeMask)),
      mVertexCapacity(vertexCapacity),
      mIndexCapacity(indexCapacity),
      mIndexSize(std::max(1u, getIndexTypeSize(indexType))),
      mVertexBuffer(makeBuffer(driver, EBK_VERTEX_DATA, bufferUsage, vertexCapacity)),
      mIndexBuffer(makeBuffer(driver, EBK_INDEX_DATA, bufferUsage, indexCapacity)) {
  mPrimitives = CPrimitiveStream(mIndexBuffer, 0, 0, 0, 0, indexType, EPT_TRIANGLES);
  mIndexLimit = mIndexCapacity / mIndexSize;
}

void CBatchMeshBuffer::reportGrowth(u32 first, u32 used) {
  TBX_ASSERT_MSG(first == used, "batch buffer grown from %u where %u are used", first, used);
}

void CBatchMeshBuffer::finalizePrimitives() {
  mPrimitives.setIndexRange(0, getIndicesUsed());
  mPrimitives.setVertexRange(0, getVerticesUsed());
  mVertexStreams->setVertexCount(getVerticesUsed());
}

void CBatchMeshBuffer::reset() {
  mVerticesUsed = 0;
  mIndicesUsed = 0;
}

void CBatchMeshBuffer::unmapAll() {
  if (!WritePointers[0] && !WritePointers[1]) return;
  TBX_ASSERT(!mVertexBuffer || !mVertexBuffer->isMapped());
  TBX_ASSERT(!mIndexBuffer || !mIndexBuffer->isMapped());
  WritePointers[0] = WritePointers[1] = nullptr;
}

void CBatchMeshBuffer::setFormat(u32 vertexStride, std::vector<u8> signature) {
  TBX_ASSERT_MSG(mVerticesUsed == 0 || signature == mFormatSignature,
                 "batch buffer format changed while it holds vertices");
  mVertexStride = vertexStride;
  mVertexLimit = vertexStride ? mVertexCapacity / vertexStride : 0;
  mFormatSignature = std::move(signature);
}

}  // namespace orvane::video
