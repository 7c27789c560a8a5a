/*
 * Gives indexed access to the triangles of a mesh buffer straight from its mapped index and vertex
 * buffers. The constructor first checks layout and index range, then maps both buffers, and
 * assigns the pointers and counts only once both mappings have data.
 */
#include "orvane/scene/SIndexedTriangleList.h"

#include <algorithm>

#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/SVertexStream.h"

namespace orvane::scene {

SIndexedTriangleList::SIndexedTriangleList(const CMeshBuffer* buffer)
    : mIndexMapping(nullptr), mVertexMapping(nullptr) {
  if (buffer == nullptr || !buffer->getVertexStreams()) return;
  const video::CPrimitiveStream& primitives = buffer->getPrimitiveStream();
  const video::SVertexStream& positions = buffer->getVertexStreams()->getPositionStream();
  if (primitives.getPrimitiveType() != video::EPT_TRIANGLES || primitives.getIndexType() != video::EIT_16BIT ||
      !primitives.getIndexBuffer() || !positions.getBuffer() || positions.getValueType() != video::EVAVT_FLOAT ||
      positions.getArraySize() != 3)
    return;
  const video::IBufferPtr& indexBuffer = primitives.getIndexBuffer();
  const video::IBufferPtr& vertexBuffer = positions.getBuffer();
  // Widened to 64 bits so that a large first index or count cannot wrap and slip past the size
  // check.
  const u64 firstByte = static_cast<u64>(primitives.getFirstIndex()) * 2u;
  if (firstByte + static_cast<u64>(primitives.getIndexCount()) * 2u > indexBuffer->getSize()) return;
  mStride = positions.getStride() != 0 ? positions.getStride() : 12u;
  const u64 vertexBytes = vertexBuffer->getSize();
  // The last vertex needs its 12 position bytes, not a full stride: 76 bytes at offset 0 and
  // stride 32 hold 64 / 32 + 1 = 3.
  const u64 held =
      vertexBytes < positions.getOffset() + 12u ? 0 : (vertexBytes - positions.getOffset() - 12u) / mStride + 1u;
  mIndexMapping.reset(indexBuffer);
  mVertexMapping.reset(vertexBuffer);
  if (mIndexMapping.getData() == nullptr || mVertexMapping.getData() == nullptr) return;
  mVertexCount = static_cast<u32>(std::min<u64>(held, 0xFFFFFFFFu));
  mIndexCount = primitives.getIndexCount();
  mPositions = static_cast<const u8*>(mVertexMapping.getData()) + positions.getOffset();
  mIndices = static_cast<const u8*>(mIndexMapping.getData()) + firstByte;
}

}  // namespace orvane::scene
