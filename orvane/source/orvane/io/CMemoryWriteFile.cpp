// A write file over a growable buffer in memory.
#include "orvane/io/CMemoryWriteFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace orvane::io {

CMemoryWriteFile::~CMemoryWriteFile() { std::free(mBytes); }

bool CMemoryWriteFile::reserve(size_t bytes) {
  if (bytes <= mCapacity) return true;
  void* grown = std::realloc(mBytes, bytes);
  if (grown == nullptr) return false;
  mBytes = static_cast<u8*>(grown);
  mCapacity = bytes;
  return true;
}

bool CMemoryWriteFile::growTo(u64 end) {
  if (mCapacity >= end) return true;
  // Twice what is needed when that can be had, else just what is needed.
  return reserve(static_cast<size_t>(std::min<u64>(end * 2, MAX_SIZE))) || reserve(static_cast<size_t>(end));
}

s32 CMemoryWriteFile::write(const void* buffer, u32 size) {
  if (buffer == nullptr || size == 0) return 0;
  if (size > static_cast<u32>(std::numeric_limits<s32>::max())) return 0;
  // 64-bit sums: a position near the limit plus a large count must not wrap.
  const u64 end = mPosition + static_cast<u64>(size);
  if (end > MAX_SIZE || !growTo(end)) return 0;
  // The position never passes the end (a seek past it grows the file).
  std::memcpy(mBytes + mPosition, buffer, size);
  mPosition = end;
  if (end > mSize) mSize = static_cast<size_t>(end);
  return static_cast<s32>(size);
}

bool CMemoryWriteFile::seek(s32 position, bool relative) {
  s64 target = relative ? static_cast<s64>(mPosition) + position : position;
  if (target < 0) target = 0;
  const u64 to = static_cast<u64>(target);
  if (to > mSize) {
    // The byte at the position itself is part of the file from now on.
    if (to + 1 > MAX_SIZE || !growTo(to + 1)) return false;
    std::memset(mBytes + mSize, 0, static_cast<size_t>(to + 1 - mSize));
    mSize = static_cast<size_t>(to + 1);
  }
  mPosition = to;
  return true;
}

}  // namespace orvane::io
