// A write file over a growable buffer in memory.
#include "orvane/io/CMemoryWriteFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvane::io {

s32 CMemoryWriteFile::write(const void* buffer, u32 size) {
  if (buffer == nullptr || size == 0) return 0;
  // The position is reported as a signed 32-bit count: the buffer stops there.
  const size_t limit = static_cast<size_t>(std::numeric_limits<s32>::max());
  if (mPosition >= limit) return 0;
  const size_t count = std::min<size_t>(size, limit - mPosition);
  // Bytes over the old end are appended: copied once, never zeroed first.
  const auto* bytes = static_cast<const u8*>(buffer);
  const size_t overwritten = std::min(count, mBytes.size() - mPosition);
  if (overwritten > 0) std::memcpy(mBytes.data() + mPosition, bytes, overwritten);
  mBytes.insert(mBytes.end(), bytes + overwritten, bytes + count);
  mPosition += count;
  return static_cast<s32>(count);
}

bool CMemoryWriteFile::seek(s32 position, bool relative) {
  const long long target = relative ? static_cast<long long>(mPosition) + position : position;
  if (target < 0 || target > static_cast<long long>(mBytes.size())) return false;
  mPosition = static_cast<size_t>(target);
  return true;
}

}  // namespace orvane::io
