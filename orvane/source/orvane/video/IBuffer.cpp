// Buffers of vertex and index data: the host copy and its mappings.
#include "orvane/video/IBuffer.h"

#include <cstring>

#include "tbx/core/assert.h"

namespace orvane::video {

IBuffer::IBuffer(IVideoDriver* driver, const SBufferDescription& description)
    : mDriver(driver), mSize(description.Size), mKind(description.Kind), mUsage(description.Usage) {
  if (description.ClientData && description.TakeOwnership) {
    mClientData = static_cast<u8*>(description.ClientData);
  } else {
    mClientData = new u8[mSize ? mSize : 1]();
    if (description.ClientData) std::memcpy(mClientData, description.ClientData, mSize);
  }
  mOwnsClientData = true;
}

IBuffer::~IBuffer() {
  TBX_ASSERT_MSG(mMapNesting == 0, "buffer destroyed while mapped");
  if (mOwnsClientData) delete[] mClientData;
}

void* IBuffer::map(E_BUFFER_ACCESS access, u32 offset, u32 size, u32) {
  // 64-bit sum: offset + size must not wrap past the end.
  if (u64(offset) + size > mSize || mMapNesting >= MAX_MAP_NESTING) return nullptr;
  ++mMapNesting;
  if (access != EBA_READ) mDirty = true;
  return mClientData + offset;
}

void IBuffer::unmap() {
  TBX_ASSERT_MSG(mMapNesting > 0, "unmap of a buffer that is not mapped");
  if (mMapNesting > 0) --mMapNesting;
}

bool IBuffer::bind() {
  if (mBound && !mDirty) return true;
  if (!bindImpl()) return false;
  mBound = true;
  mDirty = false;
  return true;
}

void IBuffer::unbind() {
  if (!mBound) return;
  unbindImpl();
  mBound = false;
}

}  // namespace orvane::video
