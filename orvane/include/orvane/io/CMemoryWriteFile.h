// A write file whose bytes go to a growable buffer in memory: writers that
// must hand on a whole document in one piece compose it here first.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <vector>

#include "orvane/io/IWriteFile.h"

namespace orvane::io {

class CMemoryWriteFile : public IWriteFile {
 public:
  CMemoryWriteFile() = default;

  // Writes at the current position (overwriting, then growing the buffer).
  s32 write(const void* buffer, u32 size) override;
  // False for a position before the start or past the end of the bytes.
  bool seek(s32 position, bool relative = false) override;
  s32 getPos() const override { return static_cast<s32>(mPosition); }
  // A memory file has no name.
  const char* getFileName() const override { return ""; }

  // Room for that many bytes in all, so that writing up to them moves nothing.
  void reserve(size_t bytes) { mBytes.reserve(bytes); }

  // The first byte; null while nothing has been written.
  const u8* getData() const { return mBytes.empty() ? nullptr : mBytes.data(); }
  // The number of bytes the buffer holds.
  u32 getSize() const { return static_cast<u32>(mBytes.size()); }

 private:
  std::vector<u8> mBytes;
  size_t mPosition = 0;
};

using CMemoryWriteFilePtr = boost::intrusive_ptr<CMemoryWriteFile>;

}  // namespace orvane::io
