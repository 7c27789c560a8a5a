// A write file over a growable buffer in memory.
#include "orvane/io/CMemoryWriteFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvane::io {

void CMemoryWriteFile::growTo(u64 end) {
  if (mBytes.capacity() >= end) return;
  mBytes.reserve(static_cast<size_t>(std::min<u64>(end * 2, MAX_SIZE)));
}

s32 CMemoryWriteFile::write(const void* buffer, u32 size) {
  if (buffer == nullptr || size == 0) return 0;
  if (size > static_cast<u32>(std::numeric_limits<s32>::max())) return 0;
  // 64-bit sums: a position near the limit plus a large count must not wrap.
  const u64 end = mPosition + static_cast<u64>(size);
  if (end > MAX_SIZE) return 0;
  growTo(end);
  // Bytes over the old end are appended: copied once, never zeroed first.
  // The position never passes the end (a seek past it grows the file).
  const auto* bytes = static_cast<const u8*>(buffer);
  const u64 overwritten = std::min<u64>(size, mBytes.size() - mPosition);
  if (overwritten > 0) std::memcpy(mBytes.data() + mPosition, bytes, static_cast<size_t>(overwritten));
  mBytes.insert(mBytes.end(), bytes + overwritten, bytes + size);
  mPosition = end;
  return static_cast<s32>(size);
}

bool CMemoryWriteFile::seek(s32 position, bool relative) {
  s64 target = relative ? static_cast<s64>(mPosition) + position : position;
  if (target < 0) target = 0;
  const u64 to = static_cast<u64>(target);
  if (to > mBytes.size()) {
    // The byte at the position itself is part of the file from now on.
    if (to + 1 > MAX_SIZE) return false;
    growTo(to + 1);
    mBytes.resize(static_cast<size_t>(to + 1), 0);
  }
  mPosition = to;
  return true;
}

}  // namespace orvane::io
