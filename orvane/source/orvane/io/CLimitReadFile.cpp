// A window onto part of another read file. Positions are kept as absolute
// offsets in the underlying file and never leave the window.
#include "orvane/io/CLimitReadFile.h"

#include <algorithm>

namespace orvane::io {

CLimitReadFile::CLimitReadFile(const IReadFilePtr& file, u32 size, const char* name, const char* fullName,
                               bool cloneFile)
    : mFileName(name ? name : "") {
  if (file) {
    mAreaStart = file->getPos();
    mFile = cloneFile ? file->clone(true) : file;
  }
  // Sizes and offsets are 32-bit signed in the interface: the window ends
  // where such a position can still address it.
  mAreaEnd = std::min<s64>(mAreaStart + size, INT32_MAX);
  mPosition = mAreaStart;
  if (fullName) {
    mFullPath = fullName;
  } else {
    mFullPath = file ? file->getFullPath() : "";
    mFullPath += "/";
    mFullPath += mFileName;
  }
}

CLimitReadFile::CLimitReadFile(const IReadFilePtr& file, s64 areaStart, s64 areaEnd, s64 position,
                               const std::string& name, const std::string& fullPath)
    : mFileName(name),
      mFullPath(fullPath),
      mAreaStart(areaStart),
      mAreaEnd(areaEnd),
      mFile(file),
      mPosition(position) {}

s32 CLimitReadFile::read(void* buffer, u32 size) {
  if (!mFile || mPosition >= mAreaEnd) return 0;
  if (mFile->getPos() != mPosition && !mFile->seek(static_cast<s32>(mPosition))) return 0;
  const s64 count = std::min<s64>(size, mAreaEnd - mPosition);
  const s32 n = mFile->read(buffer, static_cast<u32>(count));
  if (n > 0) mPosition += n;
  return n > 0 ? n : 0;
}

bool CLimitReadFile::readAsync(void* buffer, u32 size, u32 offset, AsyncCallback callback, void* userData) {
  if (!mFile) return false;
  const s64 start = mAreaStart + offset;
  if (start >= mAreaEnd) return false;
  const s64 count = std::min<s64>(size, mAreaEnd - start);
  mPosition = start + count;
  return mFile->readAsync(buffer, static_cast<u32>(count), static_cast<u32>(start), callback, userData);
}

bool CLimitReadFile::seek(s32 position, bool relative) {
  if (!mFile) return false;
  s64 target;
  if (relative) {
    // A window has no bytes before its start to move to.
    target = std::min(mPosition + position, mAreaEnd);
    if (target < mAreaStart) return false;
  } else {
    target = mAreaStart + position;
    if (position < 0 || target > mAreaEnd) return false;
  }
  if (!mFile->seek(static_cast<s32>(target))) return false;
  mPosition = target;
  return true;
}

IReadFilePtr CLimitReadFile::clone(bool keepPosition) {
  if (!mFile) return nullptr;
  IReadFilePtr copy = mFile->clone(true);
  if (!copy) return nullptr;
  return new CLimitReadFile(copy, mAreaStart, mAreaEnd, keepPosition ? mPosition : mAreaStart, mFileName,
                            mFullPath);
}

IReadFilePtr createLimitReadFile(const IReadFilePtr& file, u32 size, const char* name) {
  if (!file) return nullptr;
  return new CLimitReadFile(file, size, name, nullptr, true);
}

}  // namespace orvane::io
