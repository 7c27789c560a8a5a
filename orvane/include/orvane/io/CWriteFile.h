// Write files over the framework's file streams; the checksum-tracking kind
// keeps the file's entry in the framework's dynamic checksum list up to date.
#pragma once

#include <memory>
#include <string>

#include "orvane/io/IWriteFile.h"

namespace tbx {
class FileStream;
}  // namespace tbx

namespace orvane::io {

class CWriteFile : public IWriteFile {
 public:
  // Opens the name for writing: appended to (created when missing), or
  // created or emptied. Logs "Cannot open file %s" when that fails.
  CWriteFile(const char* name, bool append);
  ~CWriteFile() override;

  bool isOpen() const { return mStream != nullptr; }

  s32 write(const void* buffer, u32 size) override;
  bool seek(s32 position, bool relative = false) override;
  s32 getPos() const override;
  const char* getFileName() const override { return mFileName.c_str(); }
  const char* getFullPath() const override;
  void close();

 protected:
  std::string mFileName;
  u64 mOpenTime = 0;  // the framework's clock in milliseconds when opened
  std::unique_ptr<tbx::FileStream> mStream;
};

class CChecksumWriteFile : public CWriteFile {
 public:
  // A file that is not appended to starts its dynamic checksum entry at 0.
  CChecksumWriteFile(const char* name, bool append);

  s32 write(const void* buffer, u32 size) override;
};

// The write file when it opened, else null.
IWriteFilePtr createWriteFile(const char* name, bool append, bool trackChecksum);

}  // namespace orvane::io
