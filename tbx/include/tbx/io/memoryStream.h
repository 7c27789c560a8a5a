// A seekable stream over a byte buffer of fixed size: reads and overwrites
// bytes inside the buffer, never grows it, and can copy a whole readable stream.
#pragma once

#include <cstdint>

#include "tbx/io/stream.h"

namespace tbx {

class MemoryStream : public SeekableStream {
 public:
  MemoryStream() = default;
  MemoryStream(uint8_t* buffer, uint32_t size, bool takeOwnership) { Open(buffer, size, takeOwnership); }
  explicit MemoryStream(SeekableStream& source) { OpenFrom(source); }
  ~MemoryStream() override { Close(); }

  // Closes first. A null buffer still opens the stream, as an empty one; the
  // result tells whether a buffer is attached. An owned buffer is freed with
  // delete[] on Close.
  bool Open(uint8_t* buffer, uint32_t size, bool takeOwnership);
  // Copies the source from its current position, as far as one read gives;
  // a source that is closed, cannot read or is empty leaves this stream as it was.
  void OpenFrom(SeekableStream& source);
  void Close() override;

  int32_t Read(void* buffer, uint32_t size) override;
  // Overwrites inside the buffer only.
  int32_t Write(const void* buffer, uint32_t size) override;

  uint32_t GetSize() override { return GetLogicalSize(); }
  uint32_t Tell() override { return GetLogicalPosition(); }
  // Not clamped: a position past the end transfers nothing.
  bool Seek(int32_t offset, int origin) override;

  bool CanRead() override { return true; }
  // Writes work, yet the stream does not present itself as writable.
  bool CanWrite() override { return false; }
  bool CanSeek() override { return true; }

  const uint8_t* GetBuffer() const { return mBuffer; }

 private:
  uint32_t Remaining();

  bool mOwnsBuffer = false;
  uint8_t* mBuffer = nullptr;
};

}  // namespace tbx
