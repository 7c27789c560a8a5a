// A read file over a block of memory that already holds a file's bytes; it
// may own the block, which then lives as long as the last clone using it.
#pragma once

#include <memory>
#include <string>

#include "orvane/io/IReadFile.h"

namespace orvane::io {

class CMemoryReadFile : public IReadFile {
 public:
  // With takeOwnership the block, which must come from new[], is freed with
  // the last file (or clone) over it.
  CMemoryReadFile(void* memory, u32 size, const char* name, bool takeOwnership);

  s32 read(void* buffer, u32 size) override;
  // Reads at once and calls the callback before answering true.
  bool readAsync(void* buffer, u32 size, u32 offset, AsyncCallback callback, void* userData) override;
  bool readAsync(void* buffer, u32 size, AsyncCallback callback, void* userData) override;
  // A target below 0 or beyond the size fails and keeps the position.
  bool seek(s32 position, bool relative = false) override;
  IReadFilePtr clone(bool keepPosition = true) override;
  s32 getSize() const override { return mSize; }
  s32 getPos() const override { return mPosition; }
  const char* getFileName() const override { return mFileName.c_str(); }
  void setFileName(const char* name) override { mFileName = name ? name : ""; }
  const char* getFullPath() const override { return mFileName.c_str(); }
  void* getMemory(s32* position = nullptr) override;
  bool isMemoryFile() const override { return true; }
  const u8* viewContents(u32& size) override {
    size = static_cast<u32>(mSize);
    return mMemory;
  }

 private:
  u8* mMemory;
  std::shared_ptr<u8[]> mOwner;
  s32 mSize;
  s32 mPosition = 0;
  std::string mFileName;
};

// A CMemoryReadFile, or null when memory is null.
IReadFilePtr createMemoryReadFile(void* memory, u32 size, const char* name, bool takeOwnership);

}  // namespace orvane::io
