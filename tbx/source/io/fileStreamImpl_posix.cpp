// The file stream back end over the platform's positioned file calls: every
// transfer names its offset, so the reader thread's positioned reads and the
// stream's own reads never disturb each other's position.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "tbx/core/assert.h"
#include "tbx/io/fileStreamImpl.h"

namespace tbx {
namespace {

namespace pf = platform::files;

// Positions and sizes are 32-bit: larger files are refused rather than
// having their sizes cut.
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFu;

bool HasTrailingSpaces(const char* name) {
  const size_t length = std::strlen(name);
  return length > 0 && (name[0] == ' ' || name[length - 1] == ' ');
}

class PosixFileBackEnd : public FileStreamImpl::Impl {
 public:
  explicit PosixFileBackEnd(FileStreamImpl* owner) : Impl(owner) {}
  ~PosixFileBackEnd() override { Close(); }

  bool Open(const char* path, uint32_t flags) override {
    TBX_ASSERT_MSG(
        !HasTrailingSpaces(path),
        "%s: \"%s\" has trailing spaces. this might work on windows, but will most likely fail on device",
        "tbx::FileStreamImpl::Impl::Open", path);
    Close();
    uint32_t mode = 0;
    if (flags & tbx::Read) mode |= pf::kOpenRead;
    if (flags & tbx::Write) mode |= pf::kOpenWrite;
    if (flags & tbx::Create) mode |= pf::kOpenCreate;
    // Truncation empties an existing file as it is opened; it never deletes
    // one, so without Create a missing file fails and an existing one stays.
    if (flags & tbx::Truncate) mode |= pf::kOpenTruncate;
    int64_t size = 0;
    const bool readAhead = (flags & tbx::ReadAhead) && mode == pf::kOpenRead;
    const pf::FileHandle file = readAhead ? OpenReadingAhead(path, size) : pf::OpenFile(path, mode, size);
    if (file == pf::kInvalidFile) return false;
    if (size < 0 || static_cast<uint64_t>(size) > kMaxFileSize) {
      pf::CloseFile(file);
      DropHead();
      return false;
    }
    mFile = file;
    SetOwnerSize(static_cast<uint32_t>(size));
    mPosition = (flags & tbx::Append) ? static_cast<uint32_t>(size) : 0;
    return true;
  }

  void Close() override {
    if (mFile != pf::kInvalidFile) pf::CloseFile(mFile);
    mFile = pf::kInvalidFile;
    DropHead();
  }

  bool Seek(int32_t offset, int origin) override {
    int64_t position = offset;
    if (origin == 1)
      position += mPosition;
    else if (origin == 2)
      position += GetOwnerSize();
    mPosition = static_cast<uint32_t>(std::clamp<int64_t>(position, 0, kMaxFileSize));
    return true;
  }

  uint32_t Tell() override { return mPosition; }

  int32_t Read(void* buffer, uint32_t size) override {
    const int32_t n = ReadAt(buffer, size, mPosition);
    if (n > 0) mPosition += static_cast<uint32_t>(n);
    return n;
  }

  // Reads stop at the size the stream knows, as the original did.
  int32_t ReadAt(void* buffer, uint32_t size, uint32_t offset) override {
    if (mFile == pf::kInvalidFile) return -1;
    const uint32_t known = GetOwnerSize();
    const uint32_t count = offset >= known ? 0 : std::min(known - offset, size);
    if (count == 0) return 0;
    // What the read-ahead holds is copied; the rest is read from the file.
    uint32_t held = 0;
    if (offset < mHeadSize) {
      held = std::min(mHeadSize - offset, count);
      std::memcpy(buffer, mHead.get() + offset, held);
      if (held == count) return static_cast<int32_t>(held);
    }
    // One transfer answers at most 2^31 - 1 bytes: the count is signed.
    const int64_t n = pf::ReadFileAt(mFile, static_cast<uint8_t*>(buffer) + held,
                                     std::min<uint32_t>(count - held, INT32_MAX - held), offset + held);
    if (n < 0) return held > 0 ? static_cast<int32_t>(held) : -1;
    return static_cast<int32_t>(held + n);
  }

  HeapBytes TakeContents(uint32_t& size) override {
    size = 0;
    if (!mHeadWhole || !mHead) return nullptr;
    size = mHeadSize;
    mHeadSize = 0;
    mHeadWhole = false;
    return std::move(mHead);
  }

  int32_t Write(const void* buffer, uint32_t size) override {
    if (mFile == pf::kInvalidFile) return -1;
    if (size > INT32_MAX || uint64_t{mPosition} + size > kMaxFileSize) return -1;
    if (pf::WriteFileAt(mFile, buffer, size, mPosition) != static_cast<int64_t>(size)) return -1;
    mPosition += size;
    return static_cast<int32_t>(size);
  }

 private:
  // Opens for reading and reads the file's start into a new read-ahead
  // buffer, which is shrunk to what it holds when that is the whole file. A
  // short first read ends the file, so its size needs no call of its own.
  pf::FileHandle OpenReadingAhead(const char* path, int64_t& size) {
    DropHead();
    HeapBytes head(static_cast<uint8_t*>(std::malloc(kReadAheadSize)));
    if (!head) return pf::OpenFile(path, pf::kOpenRead, size);
    size_t count = 0;
    const pf::FileHandle file = pf::OpenFileReadingStart(path, head.get(), kReadAheadSize, count, size);
    if (file == pf::kInvalidFile || count == 0) return file;
    mHeadWhole = static_cast<int64_t>(count) == size;
    if (mHeadWhole) {
      // Shrinking keeps the bytes where they are.
      if (uint8_t* shrunk = static_cast<uint8_t*>(std::realloc(head.get(), count))) {
        head.release();
        head.reset(shrunk);
      }
    }
    mHead = std::move(head);
    mHeadSize = static_cast<uint32_t>(count);
    return file;
  }

  void DropHead() {
    mHead.reset();
    mHeadSize = 0;
    mHeadWhole = false;
  }

  pf::FileHandle mFile = pf::kInvalidFile;
  uint32_t mPosition = 0;
  // The file's first mHeadSize bytes, read as it opened (ReadAhead); all of
  // it when mHeadWhole.
  HeapBytes mHead;
  uint32_t mHeadSize = 0;
  bool mHeadWhole = false;
};

}  // namespace

FileStreamImpl::Impl* CreateFileStreamBackEnd(FileStreamImpl* owner) { return new PosixFileBackEnd(owner); }

}  // namespace tbx
