// A read file that is a window onto part of another read file: the entries
// stored uncompressed in zip and pak archives are read through one.
#pragma once

#include <string>

#include "orvane/io/IReadFile.h"

namespace orvane::io {

class CLimitReadFile : public IReadFile {
 public:
  // A window of `size` bytes from the file's current position. The full path
  // is the file's full path, "/" and the name unless one is given. With
  // cloneFile the window reads through a clone of the file.
  CLimitReadFile(const IReadFilePtr& file, u32 size, const char* name, const char* fullName = nullptr,
                 bool cloneFile = false);

  s32 read(void* buffer, u32 size) override;
  // The offset is taken within the window; a request is cut to the window.
  // The completion is handed the underlying file.
  bool readAsync(void* buffer, u32 size, u32 offset, AsyncCallback callback, void* userData) override;
  using IReadFile::readAsync;
  // Positions stay inside the window: a target beyond its end fails, except
  // that a relative seek past the end stops at the end.
  bool seek(s32 position, bool relative = false) override;
  IReadFilePtr clone(bool keepPosition = true) override;
  s32 getSize() const override { return static_cast<s32>(mAreaEnd - mAreaStart); }
  s32 getPos() const override { return static_cast<s32>(mPosition - mAreaStart); }
  const char* getFileName() const override { return mFileName.c_str(); }
  void setFileName(const char* name) override { mFileName = name ? name : ""; }
  const char* getFullPath() const override { return mFullPath.c_str(); }

 private:
  CLimitReadFile(const IReadFilePtr& file, s64 areaStart, s64 areaEnd, s64 position, const std::string& name,
                 const std::string& fullPath);

  std::string mFileName;
  std::string mFullPath;
  s64 mAreaStart = 0;
  s64 mAreaEnd = 0;
  IReadFilePtr mFile;
  s64 mPosition = 0;  // absolute, in the underlying file
};

// A window of `size` bytes from the file's current position over a clone of
// the file, so the window and the file keep positions of their own.
IReadFilePtr createLimitReadFile(const IReadFilePtr& file, u32 size, const char* name);

}  // namespace orvane::io
