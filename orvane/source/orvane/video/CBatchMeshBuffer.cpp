// The batch ring's buffers: capacities, bytes used and the triangle list.
#include "orvane/video/CBatchMeshBuffer.h"

#include <algorithm>
#include <cstring>

#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {
// Manages one vertex and one index buffer of fixed byte capacity that are filled with batched
// triangles and then reused. The constructor creates both through makeBuffer, setFormat turns the
// vertex capacity into a vertex limit, and finalizePrimitives hands the used counts to the
// primitive and vertex streams. After that, reset sets the counts back to zero and keeps the
// buffers, their format and the record of zeroed bytes.
IBufferPtr makeBuffer(IVideoDriver* driver, u16 kind, u8 usage, u32 size, bool zeroed) {
  SBufferDescription description;
  description.Kind = kind;
  description.Usage = usage;
  description.Size = size;
  // Left as it comes, a large block is pages the system maps only when they
  // are first written.
  description.ClientData = zeroed ? new u8[size ? size : 1]() : new u8[size ? size : 1];
  description.TakeOwnership = 1;
  IBufferPtr buffer;
  // On success the buffer owns the block through TakeOwnership; otherwise it is freed here, as
  // nobody else holds it.
  if (!driver || !driver->createBuffer(buffer, description)) delete[] static_cast<u8*>(description.ClientData);
  return buffer;
}
}  // namespace

CBatchMeshBuffer::CBatchMeshBuffer(u32 vertexCapacity, u32 indexCapacity, IVideoDriver* driver,
                                   u8 bufferUsage, u32 attributeMask, E_INDEX_TYPE indexType,
                                   EBatchHostFill fill)
    : mVertexStreams(CVertexStreams::createFromMask(attributeMask)),
      mVertexCapacity(vertexCapacity),
      mIndexCapacity(indexCapacity),
      mIndexSize(std::max(1u, getIndexTypeSize(indexType))),
      mVertexBuffer(
          makeBuffer(driver, EBK_VERTEX_DATA, bufferUsage, vertexCapacity, fill == EBatchHostFill::Zeroed)),
      mIndexBuffer(
          makeBuffer(driver, EBK_INDEX_DATA, bufferUsage, indexCapacity, fill == EBatchHostFill::Zeroed)) {
  // The blocks were cleared at creation, so the marks start at full capacity and zeroUpTo has
  // nothing left to do.
  if (fill == EBatchHostFill::Zeroed) {
    mVertexBytesZeroed = vertexCapacity;
    mIndexBytesZeroed = indexCapacity;
  }
  mPrimitives = CPrimitiveStream(mIndexBuffer, 0, 0, 0, 0, indexType, EPT_TRIANGLES);
  // Counts whole indices only: 1001 bytes at 2 bytes each give 500. The size is kept at 1 or more,
  // so the division is always defined.
  mIndexLimit = mIndexCapacity / mIndexSize;
}

void CBatchMeshBuffer::reportGrowth(u32 first, u32 used) {
  TBX_ASSERT_MSG(first == used, "batch buffer grown from %u where %u are used", first, used);
}

void CBatchMeshBuffer::zeroUpTo(u64 vertexBytes, u64 indexBytes) {
  auto zero = [](const IBufferPtr& buffer, u32 capacity, u32& zeroed, u64 bytes) {
    // With capacity 4096 and 1024 bytes already zeroed, a request for 3000 clears 1976 bytes from
    // 1024 on; a request for 9000 is cut to 4096. The mark only moves up, so no byte is cleared
    // twice.
    const u32 end = static_cast<u32>(std::min<u64>(bytes, capacity));
    if (end <= zeroed) return;
    // A buffer the driver kept no host copy of has nothing to zero.
    if (u8* data = buffer ? static_cast<u8*>(buffer->getData()) : nullptr)
      std::memset(data + zeroed, 0, end - zeroed);
    zeroed = end;
  };
  zero(mVertexBuffer, mVertexCapacity, mVertexBytesZeroed, vertexBytes);
  zero(mIndexBuffer, mIndexCapacity, mIndexBytesZeroed, indexBytes);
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
  // Only forgets the write pointers. The buffers themselves must have been unmapped before, which
  // the assertions check.
  if (!WritePointers[0] && !WritePointers[1]) return;
  TBX_ASSERT(!mVertexBuffer || !mVertexBuffer->isMapped());
  TBX_ASSERT(!mIndexBuffer || !mIndexBuffer->isMapped());
  WritePointers[0] = WritePointers[1] = nullptr;
}

void CBatchMeshBuffer::setFormat(u32 vertexStride, std::vector<u8> signature) {
  TBX_ASSERT_MSG(mVerticesUsed == 0 || signature == mFormatSignature,
                 "batch buffer format changed while it holds vertices");
  mVertexStride = vertexStride;
  // Rounds down to whole vertices: 1000 bytes at stride 24 give 41. Stride 0 gives limit 0 instead
  // of a division by zero.
  mVertexLimit = vertexStride ? mVertexCapacity / vertexStride : 0;
  mFormatSignature = std::move(signature);
}

}  // namespace orvane::video
