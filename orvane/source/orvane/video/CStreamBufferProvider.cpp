// Transient vertex buffers shared by interleaved streams.
#include "orvane/video/CStreamBufferProvider.h"

#include <new>

#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

// Lends one growing vertex buffer to interleaved streams. prepare makes the buffer on first use,
// enlarges it when the layout needs more bytes, points the streams at it and records the vertex
// count and attribute mask. reuse lays streams over the same memory without allocating, as long as
// the request fits that record. release takes the buffer back from the streams, empties it and
// zeroes the recorded capacity, so vertices need a new prepare before the next reuse.
u32 CStreamBufferProvider::prepare(u32 vertexCount, u32 attributeMask, CVertexStreams& streams, u8 usage,
                                   u8 copies) {
  const bool clientMemory = (usage & EBU_KIND_MASK) == EBU_NONE;
  if (clientMemory) copies = 1;
  TBX_ASSERT_MSG(copies != 0, "a stream buffer needs at least one copy");
  if (vertexCount == 0 || attributeMask == 0 || copies == 0) return FAILED;
  if (!mBuffer) {
    SBufferDescription description;
    description.Kind = EBK_VERTEX_DATA;
    description.Usage = usage;
    description.HostBufferCount = copies;
    IBufferPtr buffer;
    if (!mDriver || !mDriver->createBuffer(buffer, description) || !buffer) return FAILED;
    mBuffer = buffer;
  }
  const u16 stride = streams.computeInterleavedLayout(attributeMask);
  // Multiplied in 64 bits because the size handed to reset is 32 bits wide: a stride of 32 with
  // 134217728 vertices gives 4294967296 and is refused.
  const u64 size = u64(stride) * vertexCount;
  if (stride == 0 || size > 0xFFFFFFFFu) return FAILED;
  // The memory grows and is then kept: a smaller request lays its streams over the larger block.
  if (mBuffer->getSize() < size) {
    u8* block = nullptr;
    if (clientMemory) {
      block = new (std::nothrow) u8[size];
      if (!block) return FAILED;
    }
    mBuffer->reset(static_cast<u32>(size), block, true);
    if (!clientMemory) {
      mBuffer->bind();
      // A driver that could not make its copy keeps its state bit without
      // the bound bit.
      if ((mBuffer->getFlags() & (EBF_BOUND | EBF_DRIVER_STATE)) == EBF_DRIVER_STATE) return FAILED;
    }
  }
  streams.setStreamsBuffer(mBuffer, stride, 0, attributeMask);
  mCapacity = vertexCount;
  mAttributeMask = attributeMask;
  return OK;
}

u32 CStreamBufferProvider::reuse(u32 vertexCount, u32 attributeMask, CVertexStreams& streams) {
  if (!mBuffer) return NO_BUFFER;
  // Fewer vertices than were prepared still fit, but the mask must match exactly, since the stride
  // and offsets are computed from it.
  if (vertexCount > mCapacity || attributeMask != mAttributeMask) return LAYOUT_MISMATCH;
  TBX_ASSERT_MSG(mBuffer->getSize() != 0, "a laid-out stream buffer without size");
  TBX_ASSERT_MSG((mBuffer->getUsage() & EBU_KIND_MASK) != EBU_NONE || mBuffer->getData(),
                 "a client-memory stream buffer without its block");
  const u16 stride = streams.computeInterleavedLayout(attributeMask);
  TBX_ASSERT_MSG(u64(stride) * vertexCount <= mBuffer->getSize(), "the stream buffer is too small for the layout");
  streams.setStreamsBuffer(mBuffer, stride, 0, attributeMask);
  return OK;
}

void CStreamBufferProvider::release(CVertexStreams& streams, u32 attributeMask) {
  const IBufferPtr buffer = streams.takeStreamsBuffer(attributeMask);
  TBX_ASSERT_MSG(!buffer || buffer == mBuffer, "the streams hold another buffer");
  if (mBuffer) mBuffer->reset(0, nullptr, false);
  // An emptied buffer holds no layout: the next user prepares again.
  mCapacity = 0;
}

}  // namespace orvane::video
