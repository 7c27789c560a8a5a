// Positioned reads of the on-demand reader over an engine read file.
#include "orvane/collada/COnDemandFileSource.h"

#include "tbx/core/assert.h"

namespace orvane::collada {

s32 COnDemandFileSource::readAt(u32 count, u32 position, void* buffer, u32 flags, void* userData) {
  (void)flags;
  (void)userData;
  return readAt(count, position, buffer);
}

s32 COnDemandFileSource::readAt(u32 count, u32 position, void* buffer) {
  // The text of the file handle's own check.
  TBX_ASSERT_MSG(mFile, "px != 0");
  if (!mFile || position > static_cast<u32>(INT32_MAX) || !mFile->seek(static_cast<s32>(position))) return 0;
  const s32 got = mFile->read(buffer, count);
  return got < 0 ? 0 : got;
}

}  // namespace orvane::collada
