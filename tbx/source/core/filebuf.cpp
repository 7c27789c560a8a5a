// The standard stream buffer over io2 devices of the virtual file system and
// the streams built on it.
#include "tbx/std/filebuf.h"

#include "tbx/core/assert.h"
#include "tbx/core/inlines.h"

namespace tbx {

namespace {

// The standard library's open mode as the bits of the open-mode table.
uint32_t TableBits(std::ios_base::openmode mode) {
  uint32_t bits = 0;
  if (mode & std::ios_base::in) bits |= io2::kStdIn;
  if (mode & std::ios_base::out) bits |= io2::kStdOut;
  if (mode & std::ios_base::ate) bits |= io2::kStdAtEnd;
  if (mode & std::ios_base::app) bits |= io2::kStdAppend;
  if (mode & std::ios_base::trunc) bits |= io2::kStdTruncate;
  if (mode & std::ios_base::binary) bits |= io2::kStdBinary;
  return bits;
}

}  // namespace

FileStreamBuf::FileStreamBuf(fs2::FileSystem* fs) : mFileSystem(fs) {}

FileStreamBuf::~FileStreamBuf() = default;

FileStreamBuf* FileStreamBuf::open(const char* path, std::ios_base::openmode mode) {
  // A second open while a device is held fails and leaves that device in place, and so do a null
  // file system and a null path. Every failure returns null, which the stream constructors below
  // turn into failbit.
  if (mDevice || !mFileSystem || !path) return nullptr;
  const uint32_t ioMode = io2::ModeFromStdOpenMode(TableBits(mode));
  // A zero mode marks a combination of flags that the table does not accept, so nothing is opened
  // for it.
  if (ioMode == 0) return nullptr;
  intrusive_ptr<io2::File> file = mFileSystem->Open(fs2::Path(path), ioMode);
  if (!file) return nullptr;
  // mDevice is set only once the file is open, so a failed open leaves the buffer closed and open
  // can be tried again.
  mDevice = file;
  return this;
}

bool FileStreamBuf::is_open() const { return mDevice && mDevice->IsOpen(); }

std::streampos FileStreamBuf::GetSize() const {
  return mDevice ? std::streampos(static_cast<std::streamoff>(mDevice->GetSize())) : std::streampos(-1);
}

FileStreamBuf::int_type FileStreamBuf::underflow() {
  if (!mDevice) return traits_type::eof();
  // Each call overwrites mReadBuffer from its start, so it must run only when the get area is used
  // up, as uflow checks.
  const int64_t n = mDevice->Read(mReadBuffer, sizeof(mReadBuffer));
  if (n <= 0) return traits_type::eof();
  setg(mReadBuffer, mReadBuffer, mReadBuffer + n);
  // to_int_type keeps a byte such as 0xFF distinct from eof.
  return traits_type::to_int_type(mReadBuffer[0]);
}

std::streamsize FileStreamBuf::xsgetn(char_type* buffer, std::streamsize count) {
  if (!mDevice) return 0;
  // Block reads go from the device into the caller's memory without a copy through mReadBuffer.
  const int64_t n = mDevice->Read(buffer, count);
  // A failed transfer counts nothing: the stream sets its fail state.
  return n < 0 ? 0 : safe_conversion<std::streamsize>(n);
}

std::streamsize FileStreamBuf::xsputn(const char_type* buffer, std::streamsize count) {
  if (!mDevice) return 0;
  const int64_t n = mDevice->Write(buffer, count);
  // ostream::write sets badbit when this is less than the requested count.
  return n < 0 ? 0 : safe_conversion<std::streamsize>(n);
}

FileStreamBuf::pos_type FileStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                               std::ios_base::openmode) {
  if (!mDevice) return pos_type(off_type(-1));
  const int origin = direction == std::ios_base::beg ? 0 : direction == std::ios_base::cur ? 1 : 2;
  if (!mDevice->Seek(static_cast<int64_t>(offset), origin)) return pos_type(off_type(-1));
  // The new position is asked from the device because an offset from the current position or the
  // end does not give it: -10 from the end of 100 bytes yields 90.
  return pos_type(static_cast<off_type>(mDevice->Tell()));
}

FileStreamBuf::pos_type FileStreamBuf::seekpos(pos_type position, std::ios_base::openmode) {
  if (!mDevice || !mDevice->Seek(static_cast<int64_t>(static_cast<off_type>(position)), 0))
    return pos_type(off_type(-1));
  return position;
}

FileStreamBuf::int_type FileStreamBuf::overflow(int_type c) {
  // Block writes go through xsputn; this is reached by single characters that find no room in a
  // put area. With assertions off, the base class returns eof.
  TBX_ASSERT(false);
  return std::streambuf::overflow(c);
}

FileStreamBuf::int_type FileStreamBuf::pbackfail(int_type c) {
  TBX_ASSERT(false);
  return std::streambuf::pbackfail(c);
}

std::streamsize FileStreamBuf::showmanyc() {
  TBX_ASSERT(false);
  return std::streambuf::showmanyc();
}

std::streambuf* FileStreamBuf::setbuf(char_type* buffer, std::streamsize count) {
  TBX_ASSERT(false);
  return std::streambuf::setbuf(buffer, count);
}

int FileStreamBuf::sync() {
  TBX_ASSERT(false);
  return std::streambuf::sync();
}

// Character reads that empty the read buffer come here: refill it and hand
// out its first byte.
FileStreamBuf::int_type FileStreamBuf::uflow() {
  // Before the first read both pointers are null and thus equal, so the first call fills the
  // buffer too.
  if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof())) return traits_type::eof();
  const int_type c = traits_type::to_int_type(*gptr());
  gbump(1);
  return c;
}

FileIOStream::FileIOStream(const char* path, std::ios_base::openmode mode)
    : std::iostream(nullptr), mBuf(fs2::GetGlobalIfInit().get()) {
  // The base class is built before mBuf and so starts with a null buffer and badbit set. init
  // attaches the finished buffer and clears the state, so it must come before setstate, or the
  // failbit would be lost.
  init(&mBuf);
  if (!mBuf.open(path, mode)) setstate(std::ios_base::failbit);
}

FileIStream::FileIStream(fs2::FileSystem* fs, const char* path, std::ios_base::openmode mode)
    : std::istream(nullptr), mBuf(fs) {
  init(&mBuf);
  if (!mBuf.open(path, mode)) setstate(std::ios_base::failbit);
}

FileOStream::FileOStream(fs2::FileSystem* fs, const char* path, std::ios_base::openmode mode)
    : std::ostream(nullptr), mBuf(fs) {
  init(&mBuf);
  if (!mBuf.open(path, mode)) setstate(std::ios_base::failbit);
}

}  // namespace tbx
