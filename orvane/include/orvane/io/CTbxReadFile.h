// Read files over the framework's file streams: CTbxReadFile for a name the
// framework resolves, and CFolderReadFile, the same under a name of its own,
// which folder archives hand out.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "orvane/io/IReadFile.h"
#include "tbx/io/fileStreamImpl.h"

namespace tbx {
class FileStream;
}  // namespace tbx

namespace orvane::io {

class CTbxReadFile : public IReadFile {
 public:
  // Opens the name for reading; logs "Cannot open file %s" when that fails,
  // and the file is then left without a stream (see isOpen).
  explicit CTbxReadFile(const char* name);
  ~CTbxReadFile() override;

  bool isOpen() const { return mStream != nullptr; }

  s32 read(void* buffer, u32 size) override;
  bool readAsync(void* buffer, u32 size, u32 offset, AsyncCallback callback, void* userData) override;
  using IReadFile::readAsync;
  bool seek(s32 position, bool relative = false) override;
  // Opens the file again; the clone's position is 0 unless keepPosition.
  IReadFilePtr clone(bool keepPosition = true) override;
  s32 getSize() const override;
  s32 getPos() const override;
  const char* getFileName() const override { return mFileName.c_str(); }
  void setFileName(const char* name) override;
  const char* getFullPath() const override { return mFullPathIsName ? mFileName.c_str() : mFullPath.c_str(); }
  // A small file is read whole for it (see holdContents).
  const u8* viewContents(u32& size) override;
  void close() override;

  // True while an asynchronous read of this file is in flight.
  bool isAsyncPending() const { return mAsyncPending.load(std::memory_order_acquire); }

  // A record of the pool of asynchronous reads shared by every file.
  struct SAsyncRequest;

 protected:
  // Waits for the asynchronous reads still in flight: their completions are
  // handed this file, which must still be whole.
  void onPreDelete() override;

 private:
  static void onAsyncReadDone(s32 result, tbx::Stream* owner, void* userData);
  // Reads a small file whole at its first read, so that the readers' probes
  // of its header and its body are served from memory: one system call for
  // the file instead of one per probe. False for a large file, or when the
  // file could not be read whole.
  bool holdContents();
  bool servesFromContents();

  std::atomic<bool> mAsyncPending{false};
  std::unique_ptr<tbx::FileStream> mStream;
  std::string mFileName;
  std::string mFullPath;
  // The full path is the name as given (the common case): it is not copied.
  bool mFullPathIsName = false;
  // The whole file once holdContents has read it; mContentsTried says it was
  // tried, so that a large or unreadable file is not tried again.
  tbx::HeapBytes mContents;
  u32 mContentsSize = 0;
  // The position while the contents are held: reads and seeks then stay in
  // memory and leave the stream alone.
  u32 mPosition = 0;
  bool mContentsTried = false;
};

class CFolderReadFile : public CTbxReadFile {
 public:
  // Opens fullPath; the file answers to displayName.
  CFolderReadFile(const char* fullPath, const char* displayName);

  const char* getFileName() const override { return mDisplayName.c_str(); }
  void setFileName(const char* name) override { mDisplayName = name ? name : ""; }

 private:
  std::string mDisplayName;
};

// A CTbxReadFile for the name, or null when it cannot be opened.
IReadFilePtr createReadFile(const char* name);

}  // namespace orvane::io
