// A write file whose bytes stay in memory: writers that must hand on a whole
// document or package file in one piece compose it here first.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstddef>

#include "orvane/io/IWriteFile.h"

namespace orvane::io {

class CMemoryWriteFile : public IWriteFile {
 public:
  // The most bytes the file holds: its size must fit 32 bits.
  static constexpr u64 MAX_SIZE = 0xFFFFFFFFull;

  // Room for initialCapacity bytes is reserved at once.
  explicit CMemoryWriteFile(size_t initialCapacity = 0) { reserve(initialCapacity); }
  ~CMemoryWriteFile() override;
  CMemoryWriteFile(const CMemoryWriteFile&) = delete;
  CMemoryWriteFile& operator=(const CMemoryWriteFile&) = delete;

  // Copies the bytes at the position, over the bytes there and past the end,
  // and answers their count. Nothing is written (and 0 answered) for no
  // bytes, or when the file would pass MAX_SIZE or the count a signed
  // 32-bit answer can report.
  s32 write(const void* buffer, u32 size) override;
  // Moves to position (from the current one when relative); a position
  // before the start becomes 0. A position past the end grows the file with
  // zero bytes up to and including that position. False, moving nothing,
  // only when that would pass MAX_SIZE.
  bool seek(s32 position, bool relative = false) override;
  // Past 2 GiB the interface's signed position wraps; getPosition does not.
  s32 getPos() const override { return static_cast<s32>(mPosition); }
  u64 getPosition() const { return mPosition; }
  const char* getFileName() const override { return "<memory>"; }
  const char* getFullPath() const override { return "<memory>"; }

  // Room for that many bytes in all, so that writing up to them moves
  // nothing; false when the memory could not be had.
  bool reserve(size_t bytes);

  // The first byte; null while the file is empty.
  const u8* getData() const { return mSize == 0 ? nullptr : mBytes; }
  // The number of bytes the file holds.
  u32 getSize() const { return static_cast<u32>(mSize); }

 private:
  // Capacity for end bytes, doubled so that a run of writes grows the block
  // a few times only. The block is the C heap's: realloc moves the pages of
  // a large block instead of copying its bytes.
  bool growTo(u64 end);

  u8* mBytes = nullptr;
  size_t mSize = 0;
  size_t mCapacity = 0;
  u64 mPosition = 0;
};

using CMemoryWriteFilePtr = boost::intrusive_ptr<CMemoryWriteFile>;

}  // namespace orvane::io
