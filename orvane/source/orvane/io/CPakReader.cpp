// PAK archives: a header ("PA", directory offset and size) and a directory
// of 64-byte entries, sorted by lookup name once read.
#include "orvane/io/CPakReader.h"

#include <algorithm>
#include <cstring>

#include "orvane/io/CLimitReadFile.h"

namespace orvane::io {

namespace {

constexpr u32 kHeaderSize = 12;
constexpr u32 kEntrySize = 64;
constexpr u32 kNameSize = 56;

u32 get32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

void lowerPakName(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

CPakReader::CPakReader(const IReadFilePtr& file, bool ignoreCase, bool ignorePaths)
    : mFile(file), mIgnoreCase(ignoreCase), mIgnorePaths(ignorePaths) {
  if (!mFile) return;
  const s32 size = mFile->getSize();
  const u64 fileSize = size > 0 ? static_cast<u64>(size) : 0;
  u8 header[kHeaderSize];
  if (!mFile->seek(0) || mFile->read(header, kHeaderSize) != static_cast<s32>(kHeaderSize)) return;
  if (header[0] != 'P' || header[1] != 'A') return;
  mValid = true;
  mDirectoryOffset = get32(header + 4);
  mDirectorySize = get32(header + 8);
  // A directory that runs past the end of the file is read as far as it goes.
  const u64 directoryEnd = std::min<u64>(static_cast<u64>(mDirectoryOffset) + mDirectorySize, fileSize);
  if (mDirectoryOffset >= directoryEnd || !mFile->seek(static_cast<s32>(mDirectoryOffset))) return;
  const u64 count = (directoryEnd - mDirectoryOffset) / kEntrySize;
  for (u64 i = 0; i < count; ++i) {
    u8 record[kEntrySize];
    if (mFile->read(record, kEntrySize) != static_cast<s32>(kEntrySize)) break;
    SPakFileEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(record),
                      strnlen(reinterpret_cast<const char*>(record), kNameSize));
    entry.offset = get32(record + kNameSize);
    entry.size = get32(record + kNameSize + 4);
    if (static_cast<u64>(entry.offset) + entry.size > fileSize) continue;
    if (mIgnoreCase) lowerPakName(entry.name);
    const size_t slash = entry.name.rfind('/');
    const std::string filePart = slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
    if (slash != std::string::npos) entry.folder = entry.name.substr(0, slash + 1);
    entry.lookupName = mIgnorePaths ? filePart : entry.name;
    mEntries.push_back(std::move(entry));
  }
  if (mEntries.size() > 1)
    std::sort(mEntries.begin(), mEntries.end(),
              [](const SPakFileEntry& a, const SPakFileEntry& b) { return a.lookupName < b.lookupName; });
}

s32 CPakReader::findFile(const char* name) const {
  std::string prepared = name ? name : "";
  if (mIgnoreCase) lowerPakName(prepared);
  if (mIgnorePaths) {
    const size_t separator = prepared.find_last_of("/\\");
    if (separator != std::string::npos) prepared.erase(0, separator + 1);
  }
  const auto found = std::lower_bound(
      mEntries.begin(), mEntries.end(), prepared,
      [](const SPakFileEntry& entry, const std::string& key) { return entry.lookupName < key; });
  if (found == mEntries.end() || found->lookupName != prepared) return -1;
  return static_cast<s32>(found - mEntries.begin());
}

IReadFilePtr CPakReader::openFile(const char* name) { return openFile(findFile(name)); }

IReadFilePtr CPakReader::openFile(s32 index) {
  if (!mFile || index < 0 || static_cast<size_t>(index) >= mEntries.size()) return nullptr;
  const SPakFileEntry& entry = mEntries[index];
  if (!mFile->seek(static_cast<s32>(entry.offset))) return nullptr;
  return createLimitReadFile(mFile, entry.size, entry.lookupName.c_str());
}

const char* CPakReader::getPakFileName() const { return mFile ? mFile->getFileName() : nullptr; }

}  // namespace orvane::io
