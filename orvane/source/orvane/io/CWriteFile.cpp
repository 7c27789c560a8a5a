// Write files over the framework's file streams, with and without upkeep of
// the file's dynamic checksum entry.
#include "orvane/io/CWriteFile.h"

#include "orvane/os.h"
#include "tbx/core/time.h"
#include "tbx/io/checksumRegistry.h"
#include "tbx/io/fileStream.h"

namespace orvane::io {

// A failed open, or a null or empty name, leaves mStream empty instead of throwing; the other
// methods test for that and then return zero, false or the plain name.
CWriteFile::CWriteFile(const char* name, bool append) : mFileName(name ? name : "") {
  mOpenTime = tbx::GetMilliseconds();
  if (mFileName.empty()) return;
  // Appending creates a missing file, as the C library's append mode does.
  const uint32_t flags =
      append ? (tbx::Write | tbx::Append | tbx::Create) : (tbx::Write | tbx::Create | tbx::Truncate);
  auto stream = std::make_unique<tbx::FileStream>();
  if (!stream->Open(mFileName.c_str(), flags)) {
    os::logf(ELL_ERROR, "Cannot open file %s", mFileName.c_str());
    return;
  }
  mStream = std::move(stream);
}

CWriteFile::~CWriteFile() { close(); }

void CWriteFile::close() { mStream.reset(); }

// The count returned can be below size. A failed write gives 0, the same as an empty one, so
// callers compare the result with size.
s32 CWriteFile::write(const void* buffer, u32 size) {
  if (!mStream || size == 0) return 0;
  const s32 n = mStream->Write(buffer, size);
  return n > 0 ? n : 0;
}

bool CWriteFile::seek(s32 position, bool relative) {
  if (!mStream) return false;
  return mStream->Seek(position, relative ? 1 : 0);
}

s32 CWriteFile::getPos() const { return mStream ? static_cast<s32>(mStream->Tell()) : 0; }

const char* CWriteFile::getFullPath() const { return mStream ? mStream->GetPath() : mFileName.c_str(); }

// Only a file started over gets its entry set back to zero here. An appended file keeps the entry
// it has, and later writes add to that.
CChecksumWriteFile::CChecksumWriteFile(const char* name, bool append) : CWriteFile(name, append) {
  if (!isOpen() || append) return;
  tbx::ChecksumRegistry::AddIfAbsent(mFileName.c_str(), 0, true);
  tbx::ChecksumRegistry::SetEntry(mFileName.c_str(), 0, true);
}

s32 CChecksumWriteFile::write(const void* buffer, u32 size) {
  const s32 n = CWriteFile::write(buffer, size);
  // Only the bytes the stream took are counted: if 60 of 100 were written, the first 60 go into
  // the entry.
  if (n > 0) tbx::ChecksumRegistry::Accumulate(mFileName.c_str(), buffer, static_cast<size_t>(n));
  return n;
}

IWriteFilePtr createWriteFile(const char* name, bool append, bool trackChecksum) {
  // The pointer owns the object before the open check, so a file that failed to open is released
  // on return.
  boost::intrusive_ptr<CWriteFile> file(trackChecksum ? new CChecksumWriteFile(name, append)
                                                      : new CWriteFile(name, append));
  if (!file->isOpen()) return nullptr;
  return file;
}

}  // namespace orvane::io
