// Zip archives mounted in the engine file system: CZipReader reads the
// archive's directory once and opens its entries (stored or deflated; also the
// scrambled variant of the format), and CFolderArchive mounts a folder of the
// disk as if it were an archive.
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IReadFile.h"

namespace orvane::io {

class IFileSystem;

// The zip records' signatures, and those of the scrambled variant, whose
// other header fields (and, in a local header, the name's bytes) are XOR-ed
// with the masks below. Every writer of scrambled archives uses these.
constexpr u32 ZIP_END_OF_CENTRAL_DIRECTORY_SIGNATURE = 0x06054B50;
constexpr u32 ZIP_CENTRAL_DIRECTORY_SIGNATURE = 0x02014B50;
constexpr u32 ZIP_LOCAL_HEADER_SIGNATURE = 0x04034B50;
constexpr u32 ZIP_SCRAMBLED_CENTRAL_DIRECTORY_SIGNATURE = 0xF00D8BAD;
constexpr u32 ZIP_SCRAMBLED_LOCAL_HEADER_SIGNATURE = 0x8BADF00D;
constexpr u16 ZIP_SCRAMBLE_MASK16 = 0xA35C;
constexpr u32 ZIP_SCRAMBLE_MASK32 = 0x5C3AA3C5;
constexpr u8 ZIP_SCRAMBLE_NAME_MASK = 0x6B;

// The fields of a local file header (after unscrambling).
struct SZipFileHeader {
  u32 Sig = 0;
  u16 VersionToExtract = 0;
  u16 GeneralBitFlag = 0;
  u16 CompressionMethod = 0;
  u16 LastModFileTime = 0;
  u16 LastModFileDate = 0;
  u32 Crc32 = 0;
  u32 CompressedSize = 0;
  u32 UncompressedSize = 0;
  u16 FilenameLength = 0;
  u16 ExtraFieldLength = 0;
};

struct SZipFileEntry {
  std::string fullName;    // the stored name, lower-cased when ignoring case
  std::string lookupName;  // without its folder when ignoring paths
  std::string folder;      // the folder part of fullName with its final '/'
  u32 dataOffset = 0;
  SZipFileHeader header;
};

class CZipReader : public IReferenceCounted {
 public:
  enum EFlags : u32 {
    ZRF_IGNORE_CASE = 0x2,
    ZRF_IGNORE_PATHS = 0x4,
    ZRF_SKIP_DIRECTORIES = 0x8,
    ZRF_CACHE = 0x10,
  };

  // Reads the archive's directory. Records that do not fit the file (names,
  // offsets or sizes beyond its end) are left out of the table.
  CZipReader(const IReadFilePtr& file, bool ignoreCase, bool ignorePaths, bool skipDirectories = false,
             u32 cacheSize = 0);
  ~CZipReader() override;

  // Null when the archive has no such entry; the entry's data offset is
  // written to dataOffset when one is given.
  virtual IReadFilePtr openFile(const char* name, u32* dataOffset = nullptr);
  // Null for an index out of range, an unsupported method and a deflate
  // stream that does not inflate to the entry's size.
  IReadFilePtr openFile(s32 index);
  // The index of the entry, or -1.
  s32 findFile(const char* name) const;

  // False when the archive's end record was not found: the file is not a
  // zip archive (the table is then empty).
  bool isValid() const { return mValid; }

  // Whether the file begins with a zip local-file header; its position is
  // kept. A file of fewer than 4 bytes is no archive.
  static bool isZipFile(IReadFile* file);

  // The archive's read file's name; null without one.
  const char* getZipFileName() const;
  const IReadFilePtr& getFile() const { return mFile; }

  u32 getFileCount() const { return static_cast<u32>(mEntries.size()); }
  const SZipFileEntry& getEntry(u32 index) const { return mEntries[index]; }

  // Drops cached entries; the number dropped.
  u32 releaseCache();

 protected:
  // The name as the table holds it: lower-cased when ignoring case, without
  // its folder when ignoring paths.
  std::string prepareLookupName(const char* name) const;

  IReadFilePtr mFile;
  u32 mFlags = 0;
  std::vector<SZipFileEntry> mEntries;
  std::vector<IReadFilePtr> mCache;
  s32 mCacheCount = 0;
  bool mValid = false;

 private:
  void readDirectory();
  void readLocalHeader(u32 offset, u32 fileSize, const SZipFileHeader& central);
  IReadFilePtr openStored(const SZipFileEntry& entry);
  IReadFilePtr openDeflated(const SZipFileEntry& entry);
};

class CFolderArchive : public CZipReader {
 public:
  // The folder need not exist. Names are looked up below it; a name that
  // would lead outside it (".." or an absolute path) is never found. With
  // ignoreCase a name whose exact path is missing finds the one file whose
  // path matches it without regard to case.
  CFolderArchive(IFileSystem* fileSystem, const char* folder, bool ignoreCase, bool ignorePaths);

  IReadFilePtr openFile(const char* name, u32* dataOffset = nullptr) override;
  virtual IReadFilePtr openFileInFolder(const char* name);
  // 1 when the folder holds the name, else -1.
  s32 findFile(const char* name) const;

  // The folder with a final '/'.
  const std::string& getFolderPath() const { return mFolderPath; }
  IFileSystem* getFileSystem() const { return mFileSystem; }

 private:
  // The path of the file below the folder, or empty.
  std::string resolve(const char* name) const;

  IFileSystem* mFileSystem;
  std::string mFolderPath;
};

}  // namespace orvane::io
