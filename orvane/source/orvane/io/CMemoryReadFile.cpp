// A read file over a block of memory, owned or borrowed.
#include "orvane/io/CMemoryReadFile.h"

#include <algorithm>
#include <cstring>

namespace orvane::io {

CMemoryReadFile::CMemoryReadFile(void* memory, u32 size, const char* name, bool takeOwnership)
    : mMemory(static_cast<u8*>(memory)),
      mSize(static_cast<s32>(size > static_cast<u32>(INT32_MAX) ? INT32_MAX : size)),
      mFileName(name ? name : "") {
  if (takeOwnership && memory) mOwner.reset(mMemory);
}

s32 CMemoryReadFile::read(void* buffer, u32 size) {
  const s64 count = std::min<s64>(size, static_cast<s64>(mSize) - mPosition);
  if (count <= 0) return 0;
  std::memcpy(buffer, mMemory + mPosition, static_cast<size_t>(count));
  mPosition += static_cast<s32>(count);
  return static_cast<s32>(count);
}

bool CMemoryReadFile::readAsync(void* buffer, u32 size, AsyncCallback callback, void* userData) {
  const s32 n = read(buffer, size);
  if (callback) callback(static_cast<u32>(n), static_cast<u32>(n) != size, this, userData);
  return true;
}

bool CMemoryReadFile::readAsync(void* buffer, u32 size, u32 offset, AsyncCallback callback, void* userData) {
  // An offset beyond the block reads nothing.
  if (offset > static_cast<u32>(mSize) || !seek(static_cast<s32>(offset))) mPosition = mSize;
  return readAsync(buffer, size, callback, userData);
}

bool CMemoryReadFile::seek(s32 position, bool relative) {
  const s64 target = static_cast<s64>(position) + (relative ? mPosition : 0);
  if (target < 0 || target > mSize) return false;
  mPosition = static_cast<s32>(target);
  return true;
}

IReadFilePtr CMemoryReadFile::clone(bool keepPosition) {
  boost::intrusive_ptr<CMemoryReadFile> copy(
      new CMemoryReadFile(mMemory, static_cast<u32>(mSize), mFileName.c_str(), false));
  copy->mOwner = mOwner;
  copy->mPosition = keepPosition ? mPosition : 0;
  return copy;
}

void* CMemoryReadFile::getMemory(s32* position) {
  if (position) *position = mPosition;
  return mMemory;
}

IReadFilePtr createMemoryReadFile(void* memory, u32 size, const char* name, bool takeOwnership) {
  if (memory == nullptr) return nullptr;
  return new CMemoryReadFile(memory, size, name, takeOwnership);
}

}  // namespace orvane::io
