// The entries of one folder (name, size, whether it is a folder), folders
// first, then files, each group ordered by name without regard to case.
#pragma once

#include <string>
#include <vector>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::io {

class CFileList : public IReferenceCounted {
 public:
  explicit CFileList(const char* path);

  u32 getFileCount() const { return static_cast<u32>(mEntries.size()); }
  // Null for an index out of range.
  const char* getFileName(u32 index) const;
  // The folder, a "/" unless the folder ends in a separator, and the name;
  // null for an index out of range.
  const char* getFullFileName(u32 index);
  bool isDirectory(u32 index) const;
  u32 getFileSize(u32 index) const;

 private:
  struct SEntry {
    std::string name;
    std::string fullName;  // built on first request
    u32 size = 0;
    bool isDirectory = false;
  };

  std::string mPath;
  std::vector<SEntry> mEntries;
};

}  // namespace orvane::io
