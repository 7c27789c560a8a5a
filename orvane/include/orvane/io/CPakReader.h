// PAK archives mounted in the engine file system: a 12-byte header and a
// directory of 64-byte entries (name, data offset, data size).
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IReadFile.h"

namespace orvane::io {

struct SPakFileEntry {
  std::string name;        // as stored (lower-cased when ignoring case)
  std::string lookupName;  // without its folder when ignoring paths
  std::string folder;      // the folder part of the name with its final '/'
  u32 offset = 0;
  u32 size = 0;
};

class CPakReader : public IReferenceCounted {
 public:
  // Reads the directory; isValid tells whether the header was a PAK header.
  // Entries whose data lies beyond the end of the file are left out.
  CPakReader(const IReadFilePtr& file, bool ignoreCase, bool ignorePaths);

  bool isValid() const { return mValid; }
  // The index of the entry, or -1.
  s32 findFile(const char* name) const;
  // A window onto the entry's data, or null when the archive has no such entry.
  IReadFilePtr openFile(const char* name);
  IReadFilePtr openFile(s32 index);

  const char* getPakFileName() const;
  u32 getFileCount() const { return static_cast<u32>(mEntries.size()); }
  const SPakFileEntry& getEntry(u32 index) const { return mEntries[index]; }

 private:
  IReadFilePtr mFile;
  bool mIgnoreCase;
  bool mIgnorePaths;
  bool mValid = false;
  u32 mDirectoryOffset = 0;
  u32 mDirectorySize = 0;
  std::vector<SPakFileEntry> mEntries;
};

}  // namespace orvane::io
