// Files stored uncompressed inside zip archives: the name table of one archive
// (built from its local headers or from a prepared index file) and the
// process-wide registry that looks names up across the registered archives.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tbx/io/stream.h"

namespace tbx {

class FileStream;

// A zip local file header, 30 bytes little-endian on disk.
struct ZipLocalHeader {
  static constexpr uint32_t kSize = 30;
  static constexpr uint32_t kSignatureZip = 0x04034B50;  // "PK" 3 4
  static constexpr uint32_t kSignatureAlt = 0x05044C51;  // "QL" 4 5
  static constexpr uint16_t kFlagDataDescriptor = 0x8;

  uint32_t signature = 0;
  uint16_t versionNeeded = 0;
  uint16_t generalFlags = 0;
  uint16_t compressionMethod = 0;
  uint16_t modificationTime = 0;
  uint16_t modificationDate = 0;
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint16_t nameLength = 0;
  uint16_t extraLength = 0;

  void Decode(const uint8_t (&bytes)[kSize]);
  void Encode(uint8_t (&bytes)[kSize]) const;
};

struct ZipEntry {
  std::string fullName;
  std::string key;        // the full name, or the part after the last "/" in a flat index
  std::string directory;  // up to and including the last "/"; empty without one
  uint32_t dataOffset = 0;
  ZipLocalHeader header;
};

class ZipIndex {
 public:
  // Names longer than this are refused by the walk and by LoadIndex.
  static constexpr uint32_t kMaxNameLength = 1023;

  // The stream is not owned, yet the index closes it when destroyed. With
  // scanNow the local headers are read from the stream's position on.
  ZipIndex(SeekableStream* archive, const char* path, bool lowerCase, bool flat, bool scanNow);
  virtual ~ZipIndex();
  ZipIndex(const ZipIndex&) = delete;
  ZipIndex& operator=(const ZipIndex&) = delete;

  // Reads one local header with its name and skips its data; false at the
  // first header that is not one (or cannot be indexed).
  bool ReadNextHeader();
  // Reads an index file as SaveIndex writes it; stops at a short read or a
  // name too long.
  void LoadIndex(SeekableStream& stream);
  void SaveIndex(Stream& stream) const;

  uint32_t GetCount() const { return static_cast<uint32_t>(mEntries.size()); }
  const std::string& GetPath() const { return mPath; }
  const std::map<std::string, ZipEntry>& GetEntries() const { return mEntries; }

  // The data offset and size of a stored (not compressed) entry.
  virtual bool Find(const char* name, uint32_t* offset, uint32_t* size) const;
  // Appends the names below `prefix` (without it), directory entries left out.
  uint32_t List(const char* prefix, std::vector<std::string>& names) const;

 private:
  void Insert(std::string fullName, uint32_t dataOffset, const ZipLocalHeader& header);
  // Whether the entry's data lies inside the archive (always, without one).
  bool FitsArchive(uint32_t offset, const ZipLocalHeader& header) const;

  SeekableStream* mArchive;
  std::string mPath;
  bool mLowerCase;
  bool mFlat;
  std::map<std::string, ZipEntry> mEntries;
};

class ArchiveRegistry {
 public:
  // Lookups normalise their path into a buffer of this size.
  static constexpr size_t kPathBufferSize = 1024;

  ArchiveRegistry() = default;
  ~ArchiveRegistry() { Clear(); }
  ArchiveRegistry(const ArchiveRegistry&) = delete;
  ArchiveRegistry& operator=(const ArchiveRegistry&) = delete;

  // Opens the archive with Read plus `flags`. Without an index path its local
  // headers are walked now; with one, the index file is read (from Location3).
  bool AddArchive(const char* path, const char* indexPath, uint32_t flags);
  void RemoveArchive(const char* path);
  void Clear();

  uint32_t List(const char* path, std::vector<std::string>& names) const;
  bool Find(const char* path, uint32_t* offset, uint32_t* size, std::string* archivePath) const;
  bool Exists(const char* path) const { return Find(path, nullptr, nullptr, nullptr); }

  // Whether bare file names are asked for: the switch or the FlatName flag.
  bool IsFlat(uint32_t flags) const { return mFlatNames || (flags & FlatName) != 0; }
  void SetFlatNames(bool on) { mFlatNames = on; }
  uint32_t GetArchiveCount() const { return static_cast<uint32_t>(mArchives.size()); }

  // Skips leading "/", "\\", " " and ".", turns "\\" into "/"; a path too long
  // for the buffer gives "".
  static std::string NormalizePath(const char* path);

 private:
  bool mFlatNames = false;
  std::vector<std::pair<ZipIndex*, FileStream*>> mArchives;
};

// Created on first use.
ArchiveRegistry& GetArchiveRegistry();

}  // namespace tbx
