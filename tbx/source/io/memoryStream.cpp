// The memory stream: a fixed buffer read and overwritten through the logical
// size and position of the seekable stream.
#include "tbx/io/memoryStream.h"

#include <cstring>

namespace tbx {

bool MemoryStream::Open(uint8_t* buffer, uint32_t size, bool takeOwnership) {
  Close();
  mBuffer = buffer;
  mOwnsBuffer = takeOwnership;
  // Without a buffer the stream is an empty one, whatever size was given.
  SetLogicalSize(buffer ? size : 0);
  SetLogicalPosition(0);
  mOpened = true;
  return buffer != nullptr;
}

void MemoryStream::OpenFrom(SeekableStream& source) {
  if (!source.IsOpened() || !source.CanRead()) return;
  const uint32_t size = source.GetSize();
  if (size == 0) return;
  uint8_t* buffer = new uint8_t[size];
  const int32_t read = source.Read(buffer, size);
  // Keep only what the read gave: bytes past it were never filled.
  Open(buffer, read > 0 ? static_cast<uint32_t>(read) : 0, true);
}

void MemoryStream::Close() {
  if (mOwnsBuffer) delete[] mBuffer;
  mOwnsBuffer = false;
  mBuffer = nullptr;
  SetLogicalSize(0);
  SetLogicalPosition(0);
  mOpened = false;
}

uint32_t MemoryStream::Remaining() {
  const uint32_t size = GetLogicalSize();
  const uint32_t position = GetLogicalPosition();
  return position < size ? size - position : 0;
}

int32_t MemoryStream::Read(void* buffer, uint32_t size) {
  TBX_ASSERT(buffer);
  TBX_ASSERT(IsOpened());
  if (buffer == nullptr || mBuffer == nullptr) return 0;
  const uint32_t count = size < Remaining() ? size : Remaining();
  if (count == 0) return 0;
  std::memcpy(buffer, mBuffer + GetLogicalPosition(), count);
  RecordRead(static_cast<int32_t>(count));
  return static_cast<int32_t>(count);
}

int32_t MemoryStream::Write(const void* buffer, uint32_t size) {
  TBX_ASSERT(buffer);
  if (buffer == nullptr || mBuffer == nullptr) return 0;
  const uint32_t count = size < Remaining() ? size : Remaining();
  if (count == 0) return 0;
  std::memcpy(mBuffer + GetLogicalPosition(), buffer, count);
  RecordRead(static_cast<int32_t>(count));  // moves the position; the size stays
  return static_cast<int32_t>(count);
}

bool MemoryStream::Seek(int32_t offset, int origin) {
  RecordSeek(offset, origin);
  return true;
}

}  // namespace tbx
