// Writes a zip archive of stored (uncompressed) entries to a write file: each
// entry's local header, name and bytes as it is added, and the central
// directory and end record when the archive is finished. CZipReader reads
// such archives back.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IWriteFile.h"

namespace orvane::io {

class CZipWriter : public IReferenceCounted {
 public:
  // The format's limits: 16-bit name lengths and entry counts, 32-bit
  // offsets and sizes.
  static constexpr u32 MAX_NAME_LENGTH = 0xFFFF;
  static constexpr u32 MAX_ENTRIES = 0xFFFF;
  static constexpr u64 MAX_ARCHIVE_SIZE = 0xFFFFFFFFull;

  explicit CZipWriter(const IWriteFilePtr& output);
  // Finishes the archive when finish has not run.
  ~CZipWriter() override;

  // Writes one stored entry under name, as is (no path conversion). False,
  // with an error line and nothing written, for a name longer than
  // MAX_NAME_LENGTH or holding a zero byte, a 65,536th entry, an archive
  // that would pass MAX_ARCHIVE_SIZE, or a finished archive; false also
  // when the output took fewer bytes than asked: the entry is then left out
  // and the output moved back to where it began, so that the archive stays
  // readable.
  bool addFile(const std::string& name, const void* data, u32 length);
  // Writes the central directory and the end record, then flushes the
  // output. False when a write failed (here or in an earlier addFile whose
  // bytes could not be taken back); a second call writes nothing and
  // answers as the first.
  bool finish();

  bool isFinished() const { return mFinished; }
  u32 getEntryCount() const { return static_cast<u32>(mNames.size()); }

 private:
  bool writeAll(const void* data, size_t size);

  IWriteFilePtr mOutput;
  bool mFinished = false;
  // A write failed and could not be undone: the output's bytes no longer
  // match the offsets.
  bool mBroken = false;
  bool mFinishResult = false;
  u32 mNextLocalOffset = 0;
  u32 mCentralDirectorySize = 0;
  // 46-byte central directory records and the names that follow them.
  std::vector<std::vector<u8>> mCentralEntries;
  std::vector<std::string> mNames;
};

using CZipWriterPtr = boost::intrusive_ptr<CZipWriter>;

}  // namespace orvane::io
