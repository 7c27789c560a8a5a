// Defaults of the stream interface and the logical size and position rules
// that file and memory streams share.
#include "tbx/io/stream.h"

namespace tbx {

int32_t Stream::Read(void*, uint32_t) { return 0; }

int32_t Stream::ReadAt(void*, uint32_t, uint32_t) { return 0; }

int32_t Stream::Write(const void*, uint32_t) { return 0; }

bool Stream::ReadASync(void*, uint32_t, uint32_t, AsyncReadCallback, void*) { return false; }

bool SeekableStream::Seek(int32_t, int) { return false; }

int32_t SeekableStream::Peek(void*, uint32_t) { return 0; }

// Zero and negative counts leave the position alone, so a failed read that returned -1 does not
// move it.
void SeekableStream::RecordRead(int32_t n) {
  if (n > 0) SetLogicalPosition(GetLogicalPosition() + static_cast<uint32_t>(n));
}

// The size grows only when the write ends past it: at position 8 of 10, writing 5 makes both 13,
// while writing 1 leaves the size at 10.
void SeekableStream::RecordWrite(int32_t n) {
  if (n <= 0) return;
  const uint32_t position = GetLogicalPosition() + static_cast<uint32_t>(n);
  SetLogicalPosition(position);
  if (position > GetLogicalSize()) SetLogicalSize(position);
}

void SeekableStream::RecordSeek(int32_t offset, int origin) {
  uint32_t position = GetLogicalPosition();
  if (origin == 0)
    position = 0;
  else if (origin == 2)
    position = GetLogicalSize();
  // Unsigned wraparound lets a negative offset step back: position 10 with offset -4 gives 6. The
  // result is not clamped to the size.
  SetLogicalPosition(position + static_cast<uint32_t>(offset));
}

}  // namespace tbx
