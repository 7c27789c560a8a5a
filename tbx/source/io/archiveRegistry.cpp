// The zip entry index and the archive registry: local-header walk, index files
// and name look-ups across the registered archives.
#include "tbx/io/archiveRegistry.h"

#include <algorithm>
#include <cstring>

#include "tbx/core/bytearray.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/memoryStream.h"

namespace tbx {

namespace {

// Finds files inside zip archives, so that a path can be turned into an archive, an offset and a
// size. A ZipIndex is filled either by walking the archive's local headers or by loading an index
// file in the layout SaveIndex writes; both ways check that an entry fits the archive and store it
// through Insert. ArchiveRegistry owns pairs of index and stream, normalizes paths and asks the
// indexes in the order they were added. Multi-byte numbers are little-endian throughout.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p) { return LoadLe32(p); }

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) { StoreLe32(p, v); }

// A size of zero passes without touching the stream; a short read or a negative result fails.
bool ReadExactly(Stream& stream, void* buffer, uint32_t size) {
  return size == 0 || stream.Read(buffer, size) == static_cast<int32_t>(size);
}

bool ReadUInt32(Stream& stream, uint32_t* value) {
  uint8_t bytes[4];
  if (!ReadExactly(stream, bytes, 4)) return false;
  *value = Get32(bytes);
  return true;
}

void LowerAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

// The fields are packed, with 32-bit values at offsets such as 14 and 22, so they are put together
// from bytes instead of laying a struct over the buffer. Encode must use the same offsets.
void ZipLocalHeader::Decode(const uint8_t (&b)[kSize]) {
  signature = Get32(b);
  versionNeeded = Get16(b + 4);
  generalFlags = Get16(b + 6);
  compressionMethod = Get16(b + 8);
  modificationTime = Get16(b + 10);
  modificationDate = Get16(b + 12);
  crc32 = Get32(b + 14);
  compressedSize = Get32(b + 18);
  uncompressedSize = Get32(b + 22);
  nameLength = Get16(b + 26);
  extraLength = Get16(b + 28);
}

void ZipLocalHeader::Encode(uint8_t (&b)[kSize]) const {
  Put32(b, signature);
  Put16(b + 4, versionNeeded);
  Put16(b + 6, generalFlags);
  Put16(b + 8, compressionMethod);
  Put16(b + 10, modificationTime);
  Put16(b + 12, modificationDate);
  Put32(b + 14, crc32);
  Put32(b + 18, compressedSize);
  Put32(b + 22, uncompressedSize);
  Put16(b + 26, nameLength);
  Put16(b + 28, extraLength);
}

// ---------------------------------------------------------------------------
// ZipIndex

ZipIndex::ZipIndex(SeekableStream* archive, const char* path, bool lowerCase, bool flat, bool scanNow)
    : mArchive(archive), mPath(path ? path : ""), mLowerCase(lowerCase), mFlat(flat) {
  if (scanNow && mArchive)
    while (ReadNextHeader()) {
    }
}

ZipIndex::~ZipIndex() {
  if (mArchive) mArchive->Close();
}

// Returns true after each entry it takes, which lets the constructor loop until the walk ends. Any
// other signature, such as that of the central directory after the last entry, ends it; entries
// already added stay.
bool ZipIndex::ReadNextHeader() {
  if (mArchive == nullptr) return false;
  uint8_t bytes[ZipLocalHeader::kSize] = {};
  mArchive->Read(bytes, sizeof(bytes));  // a short read leaves a zero signature
  ZipLocalHeader header;
  header.Decode(bytes);
  if (header.signature != ZipLocalHeader::kSignatureZip && header.signature != ZipLocalHeader::kSignatureAlt)
    return false;
  if (header.nameLength > kMaxNameLength) return false;
  std::string name(header.nameLength, '\0');
  if (!ReadExactly(*mArchive, name.data(), header.nameLength)) return false;
  mArchive->Seek(header.extraLength, 1);
  if (header.generalFlags & ZipLocalHeader::kFlagDataDescriptor) {
    uint8_t descriptor[12];
    if (!ReadExactly(*mArchive, descriptor, sizeof(descriptor))) return false;
    header.crc32 = Get32(descriptor);
    header.compressedSize = Get32(descriptor + 4);
    header.uncompressedSize = Get32(descriptor + 8);
  }
  const uint32_t offset = mArchive->Tell();
  // An entry whose data runs past the archive would answer look-ups with
  // bytes that are not there; the walk ends before it.
  if (!FitsArchive(offset, header)) return false;
  mArchive->Seek(static_cast<int32_t>(header.compressedSize), 1);
  Insert(std::move(name), offset, header);
  return true;
}

// A record is the name length, the name, the data offset and the encoded header. A record that is
// cut off stops the loading but keeps those before it.
void ZipIndex::LoadIndex(SeekableStream& stream) {
  uint32_t count = 0;
  if (!ReadUInt32(stream, &count)) return;
  // The count only bounds the loop: every entry must be read in full, so a
  // count from a broken file allocates nothing.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!ReadUInt32(stream, &length) || length > kMaxNameLength) return;
    std::string name(length, '\0');
    uint32_t offset = 0;
    uint8_t bytes[ZipLocalHeader::kSize];
    if (!ReadExactly(stream, name.data(), length) || !ReadUInt32(stream, &offset) ||
        !ReadExactly(stream, bytes, sizeof(bytes)))
      return;
    ZipLocalHeader header;
    header.Decode(bytes);
    // Unlike in the header walk, an entry that does not fit is just skipped, because the next
    // record's position does not depend on the data size.
    if (FitsArchive(offset, header)) Insert(std::move(name), offset, header);
  }
}

bool ZipIndex::FitsArchive(uint32_t offset, const ZipLocalHeader& header) const {
  if (mArchive == nullptr) return true;  // nothing to check against
  const uint32_t size = mArchive->GetSize();
  if (offset > size) return false;
  // Look-ups of a stored entry answer its uncompressed size: both must fit.
  const uint32_t extent = header.compressionMethod == 0 && header.uncompressedSize > header.compressedSize
                              ? header.uncompressedSize
                              : header.compressedSize;
  // Comparing with the space left avoids overflow in offset + extent. In an archive of 1000 bytes,
  // a stored entry at 900 with sizes 50 and 200 has an extent of 200, more than the 100 left, and
  // is refused.
  return extent <= size - offset;
}

void ZipIndex::SaveIndex(Stream& stream) const {
  uint8_t word[4];
  Put32(word, GetCount());
  stream.Write(word, 4);
  for (const auto& [key, entry] : mEntries) {
    Put32(word, static_cast<uint32_t>(entry.fullName.size()));
    stream.Write(word, 4);
    stream.Write(entry.fullName.data(), static_cast<uint32_t>(entry.fullName.size()));
    Put32(word, entry.dataOffset);
    stream.Write(word, 4);
    uint8_t bytes[ZipLocalHeader::kSize];
    entry.header.Encode(bytes);
    stream.Write(bytes, sizeof(bytes));
  }
}

// "ui/a.png" gets the directory "ui/" and the key "a.png" when flat, or the whole name otherwise.
// A later entry with the same key replaces the earlier one, so a flat index keeps only one of
// "ui/a.png" and "hud/a.png".
void ZipIndex::Insert(std::string fullName, uint32_t dataOffset, const ZipLocalHeader& header) {
  if (header.nameLength == 0) return;
  if (mLowerCase) LowerAscii(fullName);
  ZipEntry entry;
  entry.dataOffset = dataOffset;
  entry.header = header;
  // An index file can hold a name whose length differs from the header's, so the slash search
  // stays within both. The test for zero below keeps end - 1 from wrapping.
  const size_t end = std::min<size_t>(header.nameLength, fullName.size());
  const size_t slash = end == 0 ? std::string::npos : fullName.rfind('/', end - 1);
  if (slash == std::string::npos) {
    entry.key = fullName;
  } else {
    entry.directory = fullName.substr(0, slash + 1);
    entry.key = mFlat ? fullName.substr(slash + 1) : fullName;
  }
  entry.fullName = std::move(fullName);
  std::string key = entry.key;
  mEntries[key] = std::move(entry);
}

// Compressed entries count as not found, because the caller gets a raw offset and size into the
// archive. The outputs are written only on a hit.
bool ZipIndex::Find(const char* name, uint32_t* offset, uint32_t* size) const {
  if (name == nullptr) return false;
  std::string key = name;
  if (mFlat) {
    const size_t cut = key.find_last_of("/\\");
    if (cut != std::string::npos) key.erase(0, cut + 1);
  }
  if (mLowerCase) LowerAscii(key);
  const auto found = mEntries.find(key);
  if (found == mEntries.end() || found->second.header.compressionMethod != 0) return false;
  if (offset) *offset = found->second.dataOffset;
  if (size) *size = found->second.header.uncompressedSize;
  return true;
}

// The prefix is matched as plain text and cut off: "data/" turns "data/ui/a.png" into "ui/a.png",
// while "data" leaves "/ui/a.png". Results are appended to names.
uint32_t ZipIndex::List(const char* prefix, std::vector<std::string>& names) const {
  const std::string start = prefix ? prefix : "";
  uint32_t added = 0;
  for (const auto& [key, entry] : mEntries) {
    if (entry.fullName.compare(0, start.size(), start) != 0 || entry.fullName.size() < start.size()) continue;
    // A name ending in a slash equals its own directory, which marks a folder and not a file.
    if (entry.fullName == entry.directory) continue;
    names.push_back(entry.fullName.substr(start.size()));
    ++added;
  }
  return added;
}

// ---------------------------------------------------------------------------
// ArchiveRegistry

std::string ArchiveRegistry::NormalizePath(const char* path) {
  if (path == nullptr) return std::string();
  while (*path == '/' || *path == '\\' || *path == ' ' || *path == '.') ++path;
  std::string normalized = path;
  if (normalized.size() >= kPathBufferSize) return std::string();
  // Zip names use forward slashes: "./data\a.txt" has lost its "./" above and becomes "data/a.txt"
  // here.
  std::replace(normalized.begin(), normalized.end(), '\\', '/');
  return normalized;
}

bool ArchiveRegistry::AddArchive(const char* path, const char* indexPath, uint32_t flags) {
  FileStream* stream = new FileStream(path, Read | flags);
  if (!stream->IsOpened()) {
    delete stream;
    return false;
  }
  // With both flags false, names must match in case and full path. Given an index path, the header
  // walk is left out.
  ZipIndex* index = new ZipIndex(stream, path, false, false, indexPath == nullptr);
  if (indexPath) {
    FileStream indexFile(indexPath, Read | Location3);
    if (indexFile.IsOpened()) {
      MemoryStream memory(indexFile);
      index->LoadIndex(memory);
      indexFile.Close();
    }
  }
  mArchives.emplace_back(index, stream);
  return true;
}

void ArchiveRegistry::RemoveArchive(const char* path) {
  if (path == nullptr) return;
  for (auto it = mArchives.begin(); it != mArchives.end(); ++it) {
    if (it->first->GetPath() != path) continue;
    // The index goes first, since its destructor still closes the stream.
    delete it->first;
    delete it->second;
    mArchives.erase(it);
    return;
  }
}

void ArchiveRegistry::Clear() {
  for (auto& [index, stream] : mArchives) {
    delete index;
    delete stream;
  }
  mArchives.clear();
}

uint32_t ArchiveRegistry::List(const char* path, std::vector<std::string>& names) const {
  if (mArchives.empty()) return 0;
  const std::string normalized = NormalizePath(path);
  uint32_t added = 0;
  for (const auto& archive : mArchives) {
    std::vector<std::string> found;
    archive.first->List(normalized.c_str(), found);
    for (std::string& name : found) {
      // Names the caller already had in the list count as duplicates too, so the result is the
      // number newly added.
      if (std::find(names.begin(), names.end(), name) != names.end()) continue;
      names.push_back(std::move(name));
      ++added;
    }
  }
  return added;
}

bool ArchiveRegistry::Find(const char* path, uint32_t* offset, uint32_t* size, std::string* archivePath) const {
  if (mArchives.empty()) return false;
  const std::string normalized = NormalizePath(path);
  for (const auto& archive : mArchives) {
    // The first archive added that holds the file uncompressed wins. A miss leaves offset and size
    // alone, so they come from the archive that matched.
    if (!archive.first->Find(normalized.c_str(), offset, size)) continue;
    if (archivePath) *archivePath = archive.first->GetPath();
    return true;
  }
  return false;
}

ArchiveRegistry& GetArchiveRegistry() {
  // Never destroyed: file streams may still be in use while statics go.
  static ArchiveRegistry* registry = new ArchiveRegistry;
  return *registry;
}

}  // namespace tbx
