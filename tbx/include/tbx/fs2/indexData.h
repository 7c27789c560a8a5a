// Directory indexes: a flat, array-based snapshot of a directory tree that
// answers status, open and listing requests without the back end, its
// builders' entry points, and the binary index file ("FsCd").
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "tbx/fs2/fileSystem.h"

namespace tbx::fs2 {

class IndexData : public FileSystem {
 public:
  enum Flags : uint32_t {
    kNames = 0x1,
    kParents = 0x2,
    kFileRanges = 0x4,
    kSizes = 0x8,
    kSources = 0x10,
    kTimes = 0x10000,
    kPermissions = 0x20000,
    kFindByName = 0x40000,
    kCaseSensitive = 0x80000,
    kNameHashes = 0x100000,
    kLowerNameHashes = 0x200000,
    kPathHashes = 0x400000,
    kLowerPathHashes = 0x800000,
    kHashes = 0xF00000,
    kTypes = 0x1000000,
    kSorted = 0x20000000,
    kSortedNoCase = 0x40000000,
    kPrefixed = 0x80000000,
  };

  struct Folder {
    uint16_t numFolders = 0;
    uint16_t offsetToFolders = 0xFFFF;
    uint32_t numFiles = 0;
    int32_t offsetToFiles = -1;
  };

  struct HashPair {
    uint32_t key;
    uint32_t fileIdx;
  };

  static constexpr uint32_t kMagic = 0x64437346;  // "FsCd"
  static constexpr uint32_t kMaxFolders = 0xFFFF;
  static constexpr uint32_t kMaxSources = 256;

  IndexData(const Path& path, uint32_t flags);
  ~IndexData() override;

  Path GetName() const override;
  FileStatus GetStatusV(const Path& path) override;
  intrusive_ptr<io2::File> OpenV(const Path& path, uint32_t mode) override;
  intrusive_ptr<Dir> OpenDirV(const Path& path, uint32_t flags, uint32_t tag) override;

  // The entry (and folder) number; -1 when the index cannot take it (too
  // many folders or sources, a name that is no single element): the index is
  // then marked failed.
  int32_t AddDir(uint32_t flags, uint32_t parent, const char* name, FileSystem* source, const Path& sourcePath);
  int32_t AddFile(uint32_t flags, uint32_t parent, const char* name, FileSystem* source, const Path& sourcePath,
                  int64_t size = -1);
  void Finalize();
  void Reserve(uint32_t flags, uint32_t entries, uint32_t folders);
  // Frees the arrays of the flag bits given (the reference count's Release
  // stays reachable beside it).
  void Release(uint32_t bits);
  using FileSystem::Release;
  bool HasFailed() const { return mFailed; }

  int32_t Find(const Path& path);
  int32_t FindFolder(const Path& path);
  int32_t FindSubfolder(uint32_t folder, const LimitString& name) const;
  int32_t FindFile(uint32_t folder, const LimitString& name) const;

  const char* GetEntryName(uint32_t entry) const;
  Path GetFullpath(uint32_t entry) const;
  uint32_t GetSubfolder(uint32_t folder, uint32_t i) const { return mArrays.folders[folder].offsetToFolders + i; }
  uint16_t GetFolderParent(uint32_t folder) const { return GetEntryParent(folder); }
  uint16_t GetEntryParent(uint32_t entry) const {
    return entry < mArrays.parents.size() ? mArrays.parents[entry] : 0xFFFF;
  }
  bool IsFolder(uint32_t entry) const { return entry < mArrays.folders.size(); }
  int32_t GetEntryType(uint32_t entry) const;
  int32_t GetEntryPermissions(uint32_t entry) const;
  // The size, -1 when the index keeps none for the entry.
  int64_t GetEntrySize(uint32_t entry) const;
  int64_t GetEntryTime(uint32_t entry) const { return entry < mArrays.times.size() ? mArrays.times[entry] : -1; }
  FileSystem* GetSourceFileSystem(uint32_t entry) const;
  Path GetSourcePath(uint32_t entry) const;

  // Writes the index file through the file system; false when it could not be
  // written whole.
  bool Save(const Path& path, FileSystem* fs) const;
  // A missing file answers false too; any failure leaves the index unchanged.
  bool Load(const Path& path, FileSystem* fs);
  bool LoadFromStream(std::istream& in);
  // The index file's bytes; false (index unchanged) unless they hold a whole,
  // consistent index.
  bool LoadFromMemory(const char* data, size_t size);
  bool SaveToStream(std::ostream& out) const;
  static intrusive_ptr<IndexData> LoadFromFile(const Path& path, FileSystem* fs);
  void Dump(uint32_t folder, int width) const;
  size_t GetHeapSize() const;

  const Path& GetPrefix() const { return mPrefix; }
  uint32_t GetFlags() const { return mFlags; }
  void SetFlags(uint32_t flags) { mFlags = flags; }
  uint32_t GetEntryCount() const { return mEntryCount; }
  uint32_t GetFolderCount() const { return static_cast<uint32_t>(mArrays.folders.size()); }
  const Folder& GetFolder(uint32_t folder) const { return mArrays.folders[folder]; }

  // The arrays, for readers that check them whole.
  struct Arrays {
    std::vector<FileSystem*> sources;
    std::vector<Path> sourcePaths;
    std::vector<char> names;
    std::vector<uint8_t> sourceIndex;
    std::vector<uint8_t> sourcePathIndex;
    std::vector<uint32_t> nameOffsets;
    std::vector<Folder> folders;
    std::vector<uint16_t> parents;
    std::vector<int32_t> sizes;
    std::vector<uint8_t> types;
    std::vector<int64_t> times;
    std::vector<uint16_t> permissions;
    std::vector<HashPair> nameHashes;
    std::vector<HashPair> lowerNameHashes;
    std::vector<HashPair> pathHashes;
    std::vector<HashPair> lowerPathHashes;
  };

 private:
  int32_t AddEntry(uint32_t flags, uint32_t parent, const char* name, FileSystem* source, const Path& sourcePath);
  int32_t FindByHash(const Path& path) const;
  // Whether GetFullpath(entry) equals the path (letter case and doubled
  // separators ignored, or byte for byte), without building the full path.
  bool FullpathMatches(uint32_t entry, const Path& path, bool ignoreCase) const;
  int32_t FindByNameOnly(const Path& path) const;
  int32_t FindByWalk(const Path& path) const;
  void SortFolderHashes(std::vector<HashPair>& hashes) const;
  // With option bit 1: the assertion naming both names when they differ in case.
  void ReportCaseMismatch(const LimitString& name, const char* stored) const;

  Path mPrefix;
  uint32_t mFlags;
  uint32_t mEntryCount = 0;
  bool mFailed = false;
  Arrays mArrays;

 public:
  const Arrays& GetArrays() const { return mArrays; }
};

// The key of the hash tables: zlib's crc32 started from 1.
uint32_t IndexHash(const char* text, size_t length, bool lowerCase);

}  // namespace tbx::fs2
