// Zip archives: the directory is read once into a table sorted by lookup
// name; stored entries are read through a window onto the archive, deflated
// ones are inflated whole into memory. Folder archives mount a folder of the
// disk the same way.
#include "orvane/io/CZipReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <zlib.h>

#include "orvane/io/CLimitReadFile.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CTbxReadFile.h"
#include "orvane/io/IOUtils.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"
#include "tbx/io/fs.h"
#include "tbx/io/paths.h"

namespace orvane::io {

namespace {

// The names the assertion reports show.
constexpr u32 END_OF_CENTRAL_DIRECTORY_SIGN = ZIP_END_OF_CENTRAL_DIRECTORY_SIGNATURE;
constexpr u32 CENTRAL_DIRECTORY_FILE_HEADER = ZIP_CENTRAL_DIRECTORY_SIGNATURE;
constexpr u32 LOCAL_HEADER = ZIP_LOCAL_HEADER_SIGNATURE;

// The fixed parts of the three zip records in bytes, signature included; names, extra fields and
// comments follow them and vary in length.
constexpr u32 kEndRecordSize = 22;
constexpr u32 kCentralRecordSize = 46;
constexpr u32 kLocalHeaderSize = 30;
// Compared with >=, so the longest name taken is 999 bytes.
constexpr u32 kMaxNameLength = 1000;
// Deflate cannot expand fewer than one byte into more than 1032 bytes: an
// entry that claims more is corrupt, and its size is never allocated.
constexpr u64 kMaxDeflateRatio = 1032;
// Bit 3 of the general flags: the sizes and checksum follow the data instead of standing in the
// local header.
constexpr u16 kFlagDataDescriptor = 0x8;

// The category is built on the first call and shared by later ones, so it does not depend on the
// order in which static objects are constructed.
tbx::debugger::ProfilerCategory& ioCategory() {
  static tbx::debugger::ProfilerCategory category("orvane/IO", false);
  return category;
}

// Put together byte by byte, so neither the alignment of p nor the byte order of the machine
// matters: 0x34 0x12 gives 0x1234.
u16 get16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

// Each byte is widened to u32 before its shift; a plain int could overflow into the sign bit when
// the top byte is 0x80 or more.
u32 zipGet32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

// The mask's low byte goes to the first byte, matching the little-endian order get16 reads;
// applying the same mask twice restores the field.
void xor16(u8* p, u16 mask) {
  p[0] ^= static_cast<u8>(mask);
  p[1] ^= static_cast<u8>(mask >> 8);
}

void xor32(u8* p, u32 mask) {
  for (int i = 0; i < 4; ++i) p[i] ^= static_cast<u8>(mask >> (8 * i));
}

// The offsets of the 16- and 32-bit fields after the signature; the
// scrambled variant XORs each with its mask.
constexpr int kCentral16[] = {4, 6, 8, 10, 12, 14, 28, 30, 32, 34, 36};
// Together with the 16-bit offsets this covers bytes 4 to 45, the whole fixed record but its
// signature. A field listed twice would be XORed back to its scrambled value.
constexpr int kCentral32[] = {16, 20, 24, 38, 42};
constexpr int kLocal16[] = {4, 6, 8, 10, 12, 26, 28};
// With kLocal16 this covers bytes 4 to 29 of the local header.
constexpr int kLocal32[] = {14, 18, 22};

// Works in place, so it has to run once per record and before any field after the signature is
// read.
template <size_t N16, size_t N32>
void unscramble(u8* record, const int (&fields16)[N16], const int (&fields32)[N32]) {
  for (int offset : fields16) xor16(record + offset, ZIP_SCRAMBLE_MASK16);
  for (int offset : fields32) xor32(record + offset, ZIP_SCRAMBLE_MASK32);
}

// A short read counts as a failure, so callers never work on a half-filled buffer.
bool readExactly(IReadFile& file, void* buffer, u32 size) {
  return file.read(buffer, size) == static_cast<s32>(size);
}

// Changes ASCII letters alone, whatever the locale; bytes of multi-byte characters stay as they
// are. Table names and looked-up names both pass through here, which is what makes them
// comparable.
void zipLowerAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

struct SEndRecord {
  u32 Sig;
};

struct SCentralHeader {
  u32 Sig;
};

struct SLocalEntry {
  SZipFileHeader Header;
};

}  // namespace

// A null file is allowed: the flags are set, but no directory is read and the table stays empty.
// CFolderArchive builds its base this way.
CZipReader::CZipReader(const IReadFilePtr& file, bool ignoreCase, bool ignorePaths, bool skipDirectories,
                       u32 cacheSize)
    : mFile(file) {
  if (ignoreCase) mFlags |= ZRF_IGNORE_CASE;
  if (ignorePaths) mFlags |= ZRF_IGNORE_PATHS;
  if (skipDirectories) mFlags |= ZRF_SKIP_DIRECTORIES;
  if (cacheSize > 0) mFlags |= ZRF_CACHE;
  if (mFile) {
    readDirectory();
    // findFile searches by bisection, so the table must be ordered by the same comparison of
    // lookup names. An entry's index is its place after this sort; adding or reordering entries
    // later would invalidate indices already handed out.
    if (mEntries.size() > 1)
      std::sort(mEntries.begin(), mEntries.end(),
                [](const SZipFileEntry& a, const SZipFileEntry& b) { return a.lookupName < b.lookupName; });
  }
  if (cacheSize > 1) mCache.reserve(cacheSize - 1);
}

CZipReader::~CZipReader() = default;

// Without an end record mValid is not set and the table stays empty. Once the record is found the
// archive counts as valid, and a break further on keeps the entries read up to there.
void CZipReader::readDirectory() {
  const s32 size = mFile->getSize();
  // A negative size becomes 0, which fails the length check below instead of turning into a huge
  // unsigned number.
  const u32 fileSize = size > 0 ? static_cast<u32>(size) : 0;
  u8 end[kEndRecordSize] = {};
  SEndRecord eocd{0};
  // The end record is expected in exactly the last 22 bytes, its place when no archive comment
  // follows it. On a failed read the signature stays 0 and the check below rejects the file.
  if (fileSize >= kEndRecordSize && mFile->seek(static_cast<s32>(fileSize - kEndRecordSize)) &&
      readExactly(*mFile, end, kEndRecordSize))
    eocd.Sig = zipGet32(end);
  if (eocd.Sig != END_OF_CENTRAL_DIRECTORY_SIGN) {
    TBX_ASSERT(eocd.Sig == END_OF_CENTRAL_DIRECTORY_SIGN);
    return;
  }

  mValid = true;
  // The count is a 16-bit field of the format: read it unsigned, so that an
  // archive of more than 32767 entries is read whole.
  const u32 count = get16(end + 10);
  // Held in 64 bits so that adding record lengths cannot wrap around before the comparison with
  // the file size.
  u64 position = zipGet32(end + 16);
  for (u32 i = 0; i < count; ++i) {
    u8 record[kCentralRecordSize];
    // The bounds test comes first: fileSize came from a positive s32, so a position that passes it
    // also fits the cast for seek. The seek is needed in every round because readLocalHeader moves
    // the same file.
    if (position + kCentralRecordSize > fileSize || !mFile->seek(static_cast<s32>(position)) ||
        !readExactly(*mFile, record, kCentralRecordSize)) {
      os::logWithHint("Zip directory is cut short; the entries after it are left out.", getZipFileName(),
                      ELL_WARNING);
      return;
    }
    SCentralHeader cdHeader{zipGet32(record)};
    // Plain and scrambled records may be mixed, since each is judged by its own signature.
    // Unscrambling must precede the reads below, as the lengths and the local header's offset are
    // masked too.
    if (cdHeader.Sig == ZIP_SCRAMBLED_CENTRAL_DIRECTORY_SIGNATURE) {
      unscramble(record, kCentral16, kCentral32);
      cdHeader.Sig = ZIP_CENTRAL_DIRECTORY_SIGNATURE;
    }
    if (cdHeader.Sig != CENTRAL_DIRECTORY_FILE_HEADER) {
      // Without its signature the record's lengths cannot be trusted to find
      // the next one.
      TBX_ASSERT(cdHeader.Sig == CENTRAL_DIRECTORY_FILE_HEADER);
      return;
    }
    SZipFileHeader central;
    central.GeneralBitFlag = get16(record + 8);
    central.CompressionMethod = get16(record + 10);
    central.Crc32 = zipGet32(record + 16);
    central.CompressedSize = zipGet32(record + 20);
    central.UncompressedSize = zipGet32(record + 24);
    // An entry rejected in there is merely not added; the walk goes on with the next central
    // record.
    readLocalHeader(zipGet32(record + 42), fileSize, central);
    // The next record starts after this one's name, extra field and comment: with lengths 10, 4
    // and 0 it lies 46 + 14 = 60 bytes on.
    position +=
        kCentralRecordSize + static_cast<u64>(get16(record + 28)) + get16(record + 30) + get16(record + 32);
  }
}

// Turns one local header into a table entry, or adds nothing if a check fails. Name and data
// position come from the local header; the central record supplies just checksum and sizes when a
// data descriptor is used.
void CZipReader::readLocalHeader(u32 offset, u32 fileSize, const SZipFileHeader& central) {
  u8 record[kLocalHeaderSize];
  if (static_cast<u64>(offset) + kLocalHeaderSize > fileSize || !mFile->seek(static_cast<s32>(offset)) ||
      !readExactly(*mFile, record, kLocalHeaderSize)) {
    os::logWithHint("Zip entry's header lies beyond the end of the archive; the entry is left out.",
                    getZipFileName(), ELL_WARNING);
    return;
  }
  SLocalEntry entry{};
  entry.Header.Sig = zipGet32(record);
  bool scrambledName = false;
  if (entry.Header.Sig == ZIP_SCRAMBLED_LOCAL_HEADER_SIGNATURE) {
    unscramble(record, kLocal16, kLocal32);
    entry.Header.Sig = ZIP_LOCAL_HEADER_SIGNATURE;
    // The name lies outside the fixed header and has a mask of its own, so it is unscrambled
    // later, once it has been read.
    scrambledName = true;
  }
  if (entry.Header.Sig != LOCAL_HEADER) {
    TBX_ASSERT(entry.Header.Sig == LOCAL_HEADER);
    return;
  }
  SZipFileHeader& header = entry.Header;
  header.VersionToExtract = get16(record + 4);
  header.GeneralBitFlag = get16(record + 6);
  header.CompressionMethod = get16(record + 8);
  header.LastModFileTime = get16(record + 10);
  header.LastModFileDate = get16(record + 12);
  header.Crc32 = zipGet32(record + 14);
  header.CompressedSize = zipGet32(record + 18);
  header.UncompressedSize = zipGet32(record + 22);
  header.FilenameLength = get16(record + 26);
  header.ExtraFieldLength = get16(record + 28);

  // For a header at offset 100 with an 8-byte name, the name ends at 100 + 30 + 8 = 138.
  const u64 nameEnd = static_cast<u64>(offset) + kLocalHeaderSize + header.FilenameLength;
  if (header.FilenameLength >= kMaxNameLength || nameEnd > fileSize) {
    os::logWithHint(
        "Zip entry's name is too long or lies beyond the end of the archive; the entry is left out.",
        getZipFileName(), ELL_WARNING);
    return;
  }
  std::string name(header.FilenameLength, '\0');
  // No seek is needed: the file stands right behind the fixed header, where the name begins. An
  // empty name is let through and gives an entry with empty names.
  if (!name.empty() && !readExactly(*mFile, name.data(), header.FilenameLength)) return;
  if (scrambledName)
    for (char& c : name) c = static_cast<char>(c ^ ZIP_SCRAMBLE_NAME_MASK);
  // Names are handed on as C strings, which would end at the zero byte. The test comes after
  // unscrambling because the mask changes which bytes are zero.
  if (name.find('\0') != std::string::npos) {
    os::logWithHint("Zip entry's name holds a zero byte; the entry is left out.", getZipFileName(),
                    ELL_WARNING);
    return;
  }

  SZipFileEntry result;
  if (!name.empty()) {
    // Lowering the name before it is split affects fullName and folder as well. With case and
    // paths ignored, "Data/UI/Icon.png" gives lookup name "icon.png", folder "data/ui/" and full
    // name "data/ui/icon.png".
    if (mFlags & ZRF_IGNORE_CASE) zipLowerAscii(name);
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
      result.lookupName = name;
    } else {
      result.lookupName = name.substr(slash + 1);
      result.folder = name.substr(0, slash + 1);
    }
    // When paths count, the whole path is the key; the folder stays filled in either way.
    if (!(mFlags & ZRF_IGNORE_PATHS)) result.lookupName = name;
  }
  result.fullName = name;

  // With a data descriptor the local header's sizes and checksum are left 0;
  // the central record holds them.
  if (header.GeneralBitFlag & kFlagDataDescriptor) {
    header.Crc32 = central.Crc32;
    header.CompressedSize = central.CompressedSize;
    header.UncompressedSize = central.UncompressedSize;
  }

  // The extra field's length must be the local one, as the central record's may differ. Continuing
  // the example of a name ending at 138, an extra field of 4 bytes puts the data at 142.
  const u64 dataOffset = nameEnd + header.ExtraFieldLength;
  // A stored entry is measured by its uncompressed size because that is the length openStored
  // gives its window.
  const u64 storedSize =
      header.CompressionMethod == 0 ? header.UncompressedSize : static_cast<u64>(header.CompressedSize);
  // The INT32_MAX limit keeps sizes within the signed 32-bit range file reads work with. For
  // deflate the claimed size is also held to the ratio: 2 compressed bytes allow at most 3 * 1032
  // = 3096.
  bool fits = dataOffset + storedSize <= fileSize && header.UncompressedSize <= static_cast<u32>(INT32_MAX);
  if (header.CompressionMethod == 8)
    fits =
        fits && header.UncompressedSize <= (static_cast<u64>(header.CompressedSize) + 1) * kMaxDeflateRatio;
  if (!fits) {
    os::logWithHint(
        "Zip entry's data lies beyond the end of the archive or its sizes are corrupt; the entry is "
        "left out.",
        result.fullName.c_str(), ELL_WARNING);
    return;
  }
  // The cast loses nothing, since the check above bounds the offset by the 32-bit file size.
  result.dataOffset = static_cast<u32>(dataOffset);
  result.header = header;

  // Directories are recognised by the final '/' of their full name; their lookup name would be
  // empty when paths are ignored.
  if ((mFlags & ZRF_SKIP_DIRECTORIES) && !name.empty() && name.back() == '/') return;
  mEntries.push_back(std::move(result));
}

// Brings a requested name into the form the table's keys have, using the same flags; a null name
// becomes the empty string.
std::string CZipReader::prepareLookupName(const char* name) const {
  std::string prepared = name ? name : "";
  if (mFlags & ZRF_IGNORE_CASE) zipLowerAscii(prepared);
  if (mFlags & ZRF_IGNORE_PATHS) {
    // Requests may use either separator: with both flags set, "ui\Icon.PNG" becomes "icon.png".
    const size_t separator = prepared.find_last_of("/\\");
    if (separator != std::string::npos && separator != 0) prepared.erase(0, separator + 1);
  }
  return prepared;
}

bool CZipReader::isZipFile(IReadFile* file) {
  if (!file) return false;
  // The caller's position is remembered and put back whether or not the read succeeds, so the test
  // can be made on a file already in use.
  const s32 position = file->getPos();
  u8 signature[4] = {};
  const bool read = file->seek(0) && file->read(signature, 4) == 4;
  file->seek(position);
  const u32 value = static_cast<u32>(signature[0]) | static_cast<u32>(signature[1]) << 8 |
                    static_cast<u32>(signature[2]) << 16 | static_cast<u32>(signature[3]) << 24;
  return read && value == ZIP_LOCAL_HEADER_SIGNATURE;
}

// Returns a table index, or -1. lower_bound gives the first key not less than the wanted one, so
// equality still has to be checked; among equal keys the first in the table is taken.
s32 CZipReader::findFile(const char* name) const {
  const std::string prepared = prepareLookupName(name);
  const auto found = std::lower_bound(
      mEntries.begin(), mEntries.end(), prepared,
      [](const SZipFileEntry& entry, const std::string& key) { return entry.lookupName < key; });
  if (found == mEntries.end() || found->lookupName != prepared) return -1;
  return static_cast<s32>(found - mEntries.begin());
}

IReadFilePtr CZipReader::openFile(const char* name, u32* dataOffset) {
  const s32 index = findFile(name);
  if (index < 0) return nullptr;
  // Written only when the entry is found; otherwise the caller's variable keeps its value.
  if (dataOffset) *dataOffset = mEntries[index].dataOffset;
  return openFile(index);
}

IReadFilePtr CZipReader::openFile(s32 index) {
  if (!mFile || index < 0 || static_cast<size_t>(index) >= mEntries.size()) return nullptr;
  const SZipFileEntry& entry = mEntries[index];
  switch (entry.header.CompressionMethod) {
    case 0:
      return openStored(entry);
    case 8:
      return openDeflated(entry);
    default:
      os::logWithHint("file has unsupported compression method.", entry.lookupName.c_str(), ELL_ERROR);
      return nullptr;
  }
}

// The window is laid over a clone, so mFile's own position is not moved here. It starts at the
// entry's data and is as long as the uncompressed size.
IReadFilePtr CZipReader::openStored(const SZipFileEntry& entry) {
  tbx::debugger::ProfilerScope scope("CZipReader::openFile0", nullptr, ioCategory());
  IReadFilePtr file = mFile->clone(false);
  if (!file || !file->seek(static_cast<s32>(entry.dataOffset))) return nullptr;
  return new CLimitReadFile(file, entry.header.UncompressedSize, entry.lookupName.c_str());
}

// Inflates in a single call, which works because the entry's size is known beforehand and the
// output block has exactly that size. Any failure returns null, and the smart pointers free both
// blocks.
IReadFilePtr CZipReader::openDeflated(const SZipFileEntry& entry) {
  const u32 uncompressedSize = entry.header.UncompressedSize;
  const u32 compressedSize = entry.header.CompressedSize;
  // An empty entry still gets a block, so that its memory file exists.
  std::unique_ptr<u8[]> output(new (std::nothrow) u8[uncompressedSize > 0 ? uncompressedSize : 1]);
  std::unique_ptr<u8[]> input(new (std::nothrow) u8[compressedSize > 0 ? compressedSize : 1]);
  if (!output || !input) {
    os::logWithHint("Not enough memory for decompressing", entry.lookupName.c_str(), ELL_ERROR);
    return nullptr;
  }

  // Only the main thread moves the shared archive file; others read through
  // a clone of their own.
  IReadFilePtr source = tbx::IsMainThread() ? mFile : mFile->clone(false);
  if (!source || !source->seek(static_cast<s32>(entry.dataOffset)) ||
      !readExactly(*source, input.get(), compressedSize)) {
    os::logWithHint("Error decompressing", entry.lookupName.c_str(), ELL_ERROR);
    return nullptr;
  }

  z_stream stream{};
  stream.next_in = input.get();
  stream.avail_in = compressedSize;
  stream.next_out = output.get();
  // The entry's size is given, not the block's: an empty entry has a one-byte block but room for 0
  // bytes, so a stream that yields anything does not pass.
  stream.avail_out = uncompressedSize;
  // Negative window bits select raw deflate data; zip entries carry no zlib header or trailer, and
  // a positive value would make inflate look for them.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    os::logWithHint("Error decompressing", entry.lookupName.c_str(), ELL_ERROR);
    return nullptr;
  }
  // Z_FINISH reports Z_STREAM_END only if the whole stream was consumed and fitted the output.
  // inflateEnd then runs on every outcome, so zlib's state is released before the result is
  // judged.
  const int result = inflate(&stream, Z_FINISH);
  const uLong produced = stream.total_out;
  inflateEnd(&stream);
  // A stream that is corrupt, cut short or longer than the entry's size must
  // not pass for the entry's bytes.
  if (result != Z_STREAM_END || produced != uncompressedSize) {
    os::logWithHint("Error decompressing", entry.lookupName.c_str(), ELL_ERROR);
    return nullptr;
  }
  // The compressed bytes are no longer needed; freeing them now lowers the memory held while the
  // file object is made.
  input.reset();
  return new CMemoryReadFile(output.release(), uncompressedSize, entry.fullName.c_str(), true);
}

const char* CZipReader::getZipFileName() const { return mFile ? mFile->getFileName() : nullptr; }

u32 CZipReader::releaseCache() {
  if (mCacheCount < 2) return 0;
  u32 released = 0;
  for (size_t i = static_cast<size_t>(mCacheCount - 1); i < mCache.size(); ++i) {
    if (mCache[i]) {
      mCache[i] = nullptr;
      ++released;
    }
  }
  return released;
}

// ---------------------------------------------------------------------------
// Folder archives

namespace {

// The folder with a final '/'; an empty folder is the working directory.
std::string zipFolderWithSeparator(const char* folder) {
  // "./" rather than an empty string, because names are appended directly and an empty prefix
  // would give no folder to list.
  if (!folder || folder[0] == '\0') return "./";
  std::string path;
  return makeDirectoryPath(folder, path) ? path : std::string(folder);
}

// Folds ASCII letters only, like zipLowerAscii, but without changing or copying the names.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The one entry of the folder whose name matches without regard to case;
// empty when there is none or more than one.
std::string findSingleCaseInsensitiveMatch(const std::string& folder, const std::string& name) {
  std::string listed = folder;
  // The listing takes the folder without its final '/'; the length test keeps the root "/" from
  // becoming empty.
  if (listed.size() > 1 && listed.back() == '/') listed.pop_back();
  tbx::DirectoryEnumerator enumerator;
  std::string match;
  // Matches are counted rather than stopping at the first: with "A.txt" and "a.txt" both present,
  // a request for "A.TXT" is ambiguous and finds nothing instead of depending on listing order.
  int matches = 0;
  if (enumerator.FindFirst(listed.c_str(), tbx::ListFiles | tbx::ListDirectories | tbx::ListHidden)) {
    do {
      if (equalsIgnoringCase(enumerator.GetName(), name)) {
        match = enumerator.GetName();
        ++matches;
      }
    } while (enumerator.FindNext());
  }
  return matches == 1 ? match : std::string();
}

}  // namespace

// The base gets no archive file, so its table stays empty; lookups by name go to the disk through
// resolve instead.
CFolderArchive::CFolderArchive(IFileSystem* fileSystem, const char* folder, bool ignoreCase, bool ignorePaths)
    : CZipReader(nullptr, ignoreCase, ignorePaths),
      mFileSystem(fileSystem),
      mFolderPath(zipFolderWithSeparator(folder)) {}

// Gives the path on disk for a name, or an empty string when it is refused or nothing matches. The
// disk is asked on every call, so files added or removed later are noticed.
std::string CFolderArchive::resolve(const char* name) const {
  if (name == nullptr || name[0] == '\0') return {};
  std::string relative = name;
  tbx::NormalizeSeparators(relative);
  // Names come from data: they stay inside the folder.
  if (relative[0] == '/') return {};
  std::vector<std::string> parts;
  // Running up to and including the size lets the last part be taken and ends the loop for it: in
  // "a/b" the parts start at 0 and 2, and the next start, 4, is past the size 3.
  for (size_t start = 0; start <= relative.size();) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    // Refused wherever it stands, so even "a/../b", which would stay inside the folder, is not
    // found.
    if (part == "..") return {};
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  if (parts.empty()) return {};

  // The exact path is tried first, sparing the folder listings; it also settles which file is
  // meant when several names differ only in case.
  const std::string exact = mFolderPath + relative;
  if (tbx::FileExists(exact.c_str())) return exact;
  if (!(mFlags & ZRF_IGNORE_CASE)) return {};

  // The original ran on a file system that ignores case: walk the name part
  // by part, taking the one entry that matches where the exact one is missing.
  std::string path = mFolderPath;
  // For folder "data/" holding "ui/icon.png", the name "UI/Icon.png" first turns path into
  // "data/ui/" and then into "data/ui/icon.png". Each part is looked for in the folder found so
  // far, so one missing part ends the search.
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string candidate = path + parts[i];
    if (!tbx::FileExists(candidate.c_str())) {
      const std::string match = findSingleCaseInsensitiveMatch(path, parts[i]);
      if (match.empty()) return {};
      candidate = path + match;
    }
    path = candidate;
    // The '/' goes between parts only, so the next round can append to path directly and the
    // result has no trailing separator.
    if (i + 1 < parts.size()) path += '/';
  }
  return path;
}

// The 1 just says that the name exists; it is no place in the table, which a folder archive does
// not fill.
s32 CFolderArchive::findFile(const char* name) const { return resolve(name).empty() ? -1 : 1; }

IReadFilePtr CFolderArchive::openFile(const char* name, u32* dataOffset) {
  // Each file stands by itself on the disk, so its data starts at 0; this is set even when the
  // file is not found.
  if (dataOffset) *dataOffset = 0;
  return openFileInFolder(name);
}

IReadFilePtr CFolderArchive::openFileInFolder(const char* name) {
  const std::string path = resolve(name);
  if (path.empty()) return nullptr;
  // The resolved path is what gets opened, while the name goes along as the caller wrote it. The
  // smart pointer takes the object at once, so one that fails to open is released on return.
  boost::intrusive_ptr<CFolderReadFile> file(new CFolderReadFile(path.c_str(), name));
  if (!file->isOpen()) return nullptr;
  return file;
}

}  // namespace orvane::io
