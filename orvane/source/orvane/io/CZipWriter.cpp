// The zip archive writer: stored entries, every time and date 0.
#include "orvane/io/CZipWriter.h"

#include <zlib.h>

#include <array>
#include <climits>

#include "orvane/io/CZipReader.h"
#include "orvane/os.h"

namespace orvane::io {

namespace {

constexpr u32 ZIP_WRITER_LOCAL_HEADER_SIZE = 30;
constexpr u32 ZIP_WRITER_CENTRAL_RECORD_SIZE = 46;
constexpr u32 ZIP_WRITER_END_RECORD_SIZE = 22;
constexpr u16 ZIP_WRITER_VERSION = 10;

// Little-endian fields into a byte record.
class CZipRecordBytes {
 public:
  explicit CZipRecordBytes(u8* bytes) : mBytes(bytes) {}
  CZipRecordBytes& u16le(u16 value) {
    *mBytes++ = static_cast<u8>(value);
    *mBytes++ = static_cast<u8>(value >> 8);
    return *this;
  }
  CZipRecordBytes& u32le(u32 value) {
    for (int shift = 0; shift < 32; shift += 8) *mBytes++ = static_cast<u8>(value >> shift);
    return *this;
  }

 private:
  u8* mBytes;
};

// zlib's CRC-32: the standard one of zip, fed in blocks that fit its count.
u32 zipWriterCrc32(const void* data, u32 length) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* bytes = static_cast<const Bytef*>(data);
  while (length > 0) {
    const u32 block = length > static_cast<u32>(UINT_MAX) ? static_cast<u32>(UINT_MAX) : length;
    crc = crc32(crc, bytes, block);
    bytes += block;
    length -= block;
  }
  return static_cast<u32>(crc);
}

}  // namespace

CZipWriter::CZipWriter(const IWriteFilePtr& output) : mOutput(output) {}

CZipWriter::~CZipWriter() {
  if (!mFinished) finish();
}

bool CZipWriter::writeAll(const void* data, size_t size) {
  if (size == 0) return true;
  if (!mOutput) return false;
  return mOutput->write(data, static_cast<u32>(size)) == static_cast<s32>(size);
}

bool CZipWriter::addFile(const std::string& name, const void* data, u32 length) {
  if (mFinished) {
    os::logf(ELL_ERROR, "Cannot add \"%s\" to a zip archive: the archive is finished.", name.c_str());
    return false;
  }
  if (mBroken || !mOutput) {
    os::logf(ELL_ERROR, "Cannot add \"%s\" to a zip archive: an earlier write to it failed.", name.c_str());
    return false;
  }
  if (data == nullptr && length > 0) {
    os::logf(ELL_ERROR, "Cannot add \"%s\" to a zip archive: it has no bytes.", name.c_str());
    return false;
  }
  if (name.size() > MAX_NAME_LENGTH) {
    os::logf(ELL_ERROR, "Cannot add an entry to a zip archive: its name is %zu bytes long, more than %u.",
             name.size(), MAX_NAME_LENGTH);
    return false;
  }
  // Readers take names as text: one holding a zero byte is cut or left out.
  if (name.find('\0') != std::string::npos) {
    os::logf(ELL_ERROR, "Cannot add \"%s\" to a zip archive: its name holds a zero byte.", name.c_str());
    return false;
  }
  if (mNames.size() >= MAX_ENTRIES) {
    os::logf(ELL_ERROR, "Cannot add \"%s\" to a zip archive: it already holds %u entries.", name.c_str(),
             MAX_ENTRIES);
    return false;
  }
  const u32 nameLength = static_cast<u32>(name.size());
  const u64 nextLocalOffset =
      u64{mNextLocalOffset} + ZIP_WRITER_LOCAL_HEADER_SIZE + nameLength + static_cast<u64>(length);
  const u64 centralDirectorySize = u64{mCentralDirectorySize} + ZIP_WRITER_CENTRAL_RECORD_SIZE + nameLength;
  // The whole archive, directory and end record included, must fit 32-bit
  // offsets and sizes.
  if (nextLocalOffset + centralDirectorySize + ZIP_WRITER_END_RECORD_SIZE > MAX_ARCHIVE_SIZE) {
    os::logf(ELL_ERROR, "Cannot add \"%s\" to a zip archive: the archive would pass 4 GiB.", name.c_str());
    return false;
  }

  const u32 crc = zipWriterCrc32(data, length);
  std::array<u8, ZIP_WRITER_LOCAL_HEADER_SIZE> local{};
  CZipRecordBytes(local.data())
      .u32le(ZIP_LOCAL_HEADER_SIGNATURE)
      .u16le(ZIP_WRITER_VERSION)
      .u16le(0)  // flags
      .u16le(0)  // stored
      .u16le(0)  // time
      .u16le(0)  // date
      .u32le(crc)
      .u32le(length)
      .u32le(length)
      .u16le(static_cast<u16>(nameLength))
      .u16le(0);  // extra length

  const u32 localOffset = mNextLocalOffset;
  if (!writeAll(local.data(), local.size()) || !writeAll(name.data(), nameLength) || !writeAll(data, length)) {
    // Move back over what the output took, so that the directory follows
    // the last whole entry.
    if (localOffset > static_cast<u32>(INT_MAX) || !mOutput->seek(static_cast<s32>(localOffset))) mBroken = true;
    os::logf(ELL_ERROR, "Cannot add \"%s\" to a zip archive: the output \"%s\" did not take its bytes.",
             name.c_str(), mOutput->getFileName());
    return false;
  }

  std::vector<u8> central(ZIP_WRITER_CENTRAL_RECORD_SIZE);
  CZipRecordBytes(central.data())
      .u32le(ZIP_CENTRAL_DIRECTORY_SIGNATURE)
      .u16le(ZIP_WRITER_VERSION)  // made by
      .u16le(ZIP_WRITER_VERSION)  // needed
      .u16le(0)                   // flags
      .u16le(0)                   // stored
      .u16le(0)                   // time
      .u16le(0)                   // date
      .u32le(crc)
      .u32le(length)
      .u32le(length)
      .u16le(static_cast<u16>(nameLength))
      .u16le(0)  // extra length
      .u16le(0)  // comment length
      .u16le(0)  // disk number
      .u16le(0)  // internal attributes
      .u32le(0)  // external attributes
      .u32le(localOffset);
  mCentralEntries.push_back(std::move(central));
  mNames.push_back(name);
  mCentralDirectorySize = static_cast<u32>(centralDirectorySize);
  mNextLocalOffset = static_cast<u32>(nextLocalOffset);
  return true;
}

bool CZipWriter::finish() {
  if (mFinished) return mFinishResult;
  mFinished = true;
  if (!mOutput) return mFinishResult = false;
  bool written = !mBroken;
  for (size_t i = 0; i < mCentralEntries.size(); ++i) {
    written = writeAll(mCentralEntries[i].data(), mCentralEntries[i].size()) && written;
    written = writeAll(mNames[i].data(), mNames[i].size()) && written;
  }
  std::array<u8, ZIP_WRITER_END_RECORD_SIZE> end{};
  const u16 count = static_cast<u16>(mNames.size());
  CZipRecordBytes(end.data())
      .u32le(ZIP_END_OF_CENTRAL_DIRECTORY_SIGNATURE)
      .u16le(0)  // this disk
      .u16le(0)  // disk of the directory
      .u16le(count)
      .u16le(count)
      .u32le(mCentralDirectorySize)
      .u32le(mNextLocalOffset)
      .u16le(0);  // comment length
  written = writeAll(end.data(), end.size()) && written;
  mOutput->flush();
  if (!written) os::logf(ELL_ERROR, "The zip archive \"%s\" could not be written whole.", mOutput->getFileName());
  return mFinishResult = written;
}

}  // namespace orvane::io
