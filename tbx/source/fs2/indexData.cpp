// Directory indexes: adding entries, the look-ups (hash tables, file name,
// folder walk), status and open requests served from the index, and the
// "FsCd" index file, checked whole before it replaces anything.
#include "tbx/fs2/indexData.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "tbx/core/assert.h"
#include "tbx/core/strings.h"
#include "tbx/debug/logger.h"
#include "tbx/fs2/dirKinds.h"
#include "tbx/std/filebuf.h"

namespace tbx::fs2 {

// Computes the keys that AddEntry stores and FindByHash compares, so both must hash with the same
// case setting. The keys are also written to index files and not rebuilt on loading: another seed
// or another case folding would make look-ups in existing files miss.
uint32_t IndexHash(const char* text, size_t length, bool lowerCase) {
  uLong crc = 1;
  if (!lowerCase) return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(length)));
  unsigned char block[256];
  while (length > 0) {
    // Lower-casing goes through a fixed buffer, and the CRC of one block seeds the next. A text of
    // 600 bytes is taken as 256, 256 and 88 bytes, with the same result as one pass over the
    // lower-cased whole.
    const size_t n = std::min(length, sizeof(block));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    for (size_t i = 0; i < n; ++i) block[i] = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(text[i])));
    crc = crc32(crc, block, static_cast<uInt>(n));
    text += n;
    length -= n;
  }
  return static_cast<uint32_t>(crc);
}

namespace {

// Byte order, the shorter first on a common start.
int CompareNames(const LimitString& a, const char* b) { return a.Compare(LimitString(b)); }
int ICompareNames(const LimitString& a, const char* b) { return a.ICompare(LimitString(b)); }

// Keeps the rule that an entry's name is one step of a path. GetFullpath joins names with '/' and
// the look-ups split paths into elements, so a name with a separator, or a "." or "..", could not
// be found again. IsConsistent applies the same rule to loaded names.
bool IsSingleElementName(const char* name, size_t length) {
  if (length == 0) return false;
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) return false;
  return std::memchr(name, '/', length) == nullptr && std::memchr(name, '\\', length) == nullptr &&
         std::memchr(name, '\0', length) == nullptr;
}

// An object rather than a function, so the searches inline the comparison.
constexpr auto KeyLess = [](const IndexData::HashPair& a, const IndexData::HashPair& b) { return a.key < b.key; };

// The first pair whose key is not below `key` in pairs sorted by key. The
// keys are CRCs, spread evenly over 32 bits, so a few guesses from the key's
// value narrow the range before the bisection: a look-up in a large table
// touches a handful of places instead of one per halving.
std::vector<IndexData::HashPair>::const_iterator FindFirstKey(const std::vector<IndexData::HashPair>& pairs,
                                                              uint32_t key) {
  // Pairs before `low` have smaller keys, pairs from `high` on keys not below
  // `key`; the keys between lie within [lowKey, highKey].
  size_t low = 0;
  size_t high = pairs.size();
  uint64_t lowKey = 0;
  uint64_t highKey = 0xFFFFFFFFu;
  // Four guesses at most, so unevenly spread keys cost little before the bisection takes over; at
  // 16 pairs or fewer, guessing stops.
  for (int guesses = 0; guesses < 4 && high - low > 16; ++guesses) {
    // Places the key in proportion to its value. With 1000 pairs and key 0x80000000 the first
    // guess is 0x80000000 * 1000 / 0x100000000 = 500. The arithmetic is 64-bit, as the product
    // exceeds 32 bits, and the + 1 keeps the divisor above zero when both bounds are equal.
    size_t guess = low + static_cast<size_t>((key - lowKey) * (high - low) / (highKey - lowKey + 1));
    if (guess >= high) guess = high - 1;
    if (pairs[guess].key < key) {
      low = guess + 1;
      lowKey = pairs[guess].key;
    } else {
      high = guess;
      highKey = pairs[guess].key;
    }
  }
  // If no pair in the range qualifies, the result is the one at high, which is either a pair
  // already seen to be not below the key or the end.
  return std::lower_bound(pairs.begin() + static_cast<std::ptrdiff_t>(low),
                          pairs.begin() + static_cast<std::ptrdiff_t>(high), IndexData::HashPair{key, 0}, KeyLess);
}

}  // namespace

// Creates the root as entry 0 and folder 0, with an empty name and the parent 0xFFFF, so later
// folders have something to hang under. With kSources, the null source and the empty path take
// slot 0 of their tables.
IndexData::IndexData(const Path& path, uint32_t flags) : mFlags(flags) {
  if (flags & kPrefixed) mPrefix = path;
  AddDir(flags, 0xFFFF, "", nullptr, Path());
}

IndexData::~IndexData() = default;

Path IndexData::GetName() const { return Path("index." + mPrefix.GetString()); }

// Appends one element to each array that the flags switch on. The arrays run in parallel and are
// indexed by entry number, so an index must be filled with the same flags from the constructor on.
// The limits are tested before anything is appended: a refused entry leaves the arrays as they
// were.
int32_t IndexData::AddEntry(uint32_t flags, uint32_t parent, const char* name, FileSystem* source,
                            const Path& sourcePath) {
  Arrays& a = mArrays;
  size_t sourceAt = 0;
  size_t sourcePathAt = 0;
  if (flags & kSources) {
    // A source not seen before gives the table's size, which is the slot it gets when it is
    // appended below.
    sourceAt = std::find(a.sources.begin(), a.sources.end(), source) - a.sources.begin();
    sourcePathAt = a.sourcePaths.size();
    for (size_t i = 0; i < a.sourcePaths.size(); ++i) {
      if (a.sourcePaths[i] == sourcePath) {
        sourcePathAt = i;
        break;
      }
    }
    // The indexes are 8-bit: a 257th source would be stored as another one.
    if (sourceAt >= kMaxSources || sourcePathAt >= kMaxSources) {
      mFailed = true;
      return -1;
    }
  }
  // From here on the entry counts; nothing below returns early, so the arrays and the count stay
  // in step.
  const uint32_t entry = mEntryCount++;
  if (flags & kParents) a.parents.push_back(static_cast<uint16_t>(parent));
  if (flags & kSources) {
    if (sourceAt == a.sources.size()) a.sources.push_back(source);
    a.sourceIndex.push_back(static_cast<uint8_t>(sourceAt));
    if (sourcePathAt == a.sourcePaths.size()) a.sourcePaths.push_back(sourcePath);
    a.sourcePathIndex.push_back(static_cast<uint8_t>(sourcePathAt));
  }
  const size_t length = std::strlen(name);
  if (flags & kNames) {
    // The offset is where the name starts in the shared pool. The zero byte is stored with it, so
    // the names can be used as C strings.
    a.nameOffsets.push_back(static_cast<uint32_t>(a.names.size()));
    a.names.insert(a.names.end(), name, name + length + 1);
  }
  if (flags & kNameHashes)
    a.nameHashes.push_back({IndexHash(name, length, false), static_cast<uint32_t>(a.nameHashes.size())});
  if (flags & kLowerNameHashes)
    a.lowerNameHashes.push_back({IndexHash(name, length, true), static_cast<uint32_t>(a.lowerNameHashes.size())});
  if (flags & (kPathHashes | kLowerPathHashes)) {
    // GetFullpath reads the name and the parent of this entry, so both must have been appended by
    // now.
    const std::string full = GetFullpath(entry).GetString();
    if (flags & kPathHashes)
      a.pathHashes.push_back({IndexHash(full.data(), full.size(), false), static_cast<uint32_t>(a.pathHashes.size())});
    if (flags & kLowerPathHashes)
      a.lowerPathHashes.push_back(
          {IndexHash(full.data(), full.size(), true), static_cast<uint32_t>(a.lowerPathHashes.size())});
  }
  // -1 stands for an unknown size until AddFile stores one.
  if (flags & kSizes) a.sizes.push_back(-1);
  if (flags & kTypes) a.types.push_back(kTypeRegular);
  if (flags & kTimes) a.times.push_back(0);
  if (flags & kPermissions) a.permissions.push_back(7);
  return static_cast<int32_t>(entry);
}

// A folder's number is also its entry number, which holds only while no file has been added. The
// subfolders of one folder must be added one after another, since a folder keeps just the first
// number and a count.
int32_t IndexData::AddDir(uint32_t flags, uint32_t parent, const char* name, FileSystem* source,
                          const Path& sourcePath) {
  Arrays& a = mArrays;
  const bool isRoot = parent == 0xFFFF;
  if (!name || (!isRoot && !IsSingleElementName(name, std::strlen(name)))) {
    Log("fs2", 2, "index: folder name \"%s\" is not one path element", name ? name : "");
    mFailed = true;
    return -1;
  }
  // Folder numbers are 16-bit and 0xFFFF means none.
  if (a.folders.size() >= kMaxFolders || (!isRoot && parent >= a.folders.size())) {
    mFailed = true;
    return -1;
  }
  const uint32_t dirIdx = static_cast<uint32_t>(a.folders.size());
  a.folders.push_back(Folder());
  const int32_t entryIdx = AddEntry(flags, parent, name, source, sourcePath);
  if (entryIdx < 0) {
    // Takes the new folder back, so the folder numbers still match the entry numbers after a
    // refusal.
    a.folders.pop_back();
    return -1;
  }
  TBX_ASSERT(static_cast<uint32_t>(entryIdx) == dirIdx);
  if (flags & kTypes) a.types[static_cast<uint32_t>(entryIdx)] = kTypeDirectory;
  if (!isRoot) {
    // The reference is taken after push_back, which may have moved the folders.
    Folder& parentDir = a.folders[parent];
    if (parentDir.offsetToFolders == 0xFFFF) parentDir.offsetToFolders = static_cast<uint16_t>(dirIdx);
    // A folder whose subfolders start at 1 and number 2 can take only entry 3 next. A folder added
    // elsewhere in between would break the range.
    TBX_ASSERT(parentDir.offsetToFolders + parentDir.numFolders == dirIdx);
    ++parentDir.numFolders;
  }
  return entryIdx;
}

// Files follow the last folder. As with subfolders, a folder records only the first file and a
// count, so callers must add the files of one folder without others between them.
int32_t IndexData::AddFile(uint32_t flags, uint32_t parent, const char* name, FileSystem* source,
                           const Path& sourcePath, int64_t size) {
  Arrays& a = mArrays;
  if (!name || !IsSingleElementName(name, std::strlen(name))) {
    Log("fs2", 2, "index: file name \"%s\" is not one path element", name ? name : "");
    mFailed = true;
    return -1;
  }
  // The parent 0xFFFF is accepted and means that the file belongs to no folder; it then enters no
  // folder's range.
  if (parent != 0xFFFF && parent >= a.folders.size()) {
    mFailed = true;
    return -1;
  }
  const int32_t entry = AddEntry(flags, parent, name, source, sourcePath);
  if (entry < 0) return -1;
  if ((flags & (kParents | kFileRanges)) && parent != 0xFFFF) {
    Folder& folder = a.folders[parent];
    if (folder.offsetToFiles == -1) folder.offsetToFiles = entry;
    ++folder.numFiles;
  }
  // Sizes are 32-bit: a larger file keeps no size rather than a cut one.
  if ((flags & kSizes) && size >= 0 && size < 0xFFFFFFFFLL)
    a.sizes[static_cast<uint32_t>(entry)] = static_cast<int32_t>(static_cast<uint32_t>(size));
  return entry;
}

// Sorts the pairs inside each folder's own range and never across ranges. Until now a pair's
// position equals its entry number, so the entry ranges of the folders are also ranges of pairs,
// and FindByHash can bisect just the part that belongs to one folder.
void IndexData::SortFolderHashes(std::vector<HashPair>& hashes) const {
  if (hashes.empty()) return;
  for (const Folder& f : mArrays.folders) {
    // A range that runs past the pairs is left alone, so the iterators stay within the vector.
    if (f.numFiles > 0 && f.offsetToFiles >= 0 &&
        static_cast<size_t>(f.offsetToFiles) + f.numFiles <= hashes.size())
      std::sort(hashes.begin() + f.offsetToFiles, hashes.begin() + f.offsetToFiles + f.numFiles, KeyLess);
    if (f.numFolders > 0 && static_cast<size_t>(f.offsetToFolders) + f.numFolders <= hashes.size())
      std::sort(hashes.begin() + f.offsetToFolders, hashes.begin() + f.offsetToFolders + f.numFolders, KeyLess);
  }
}

// Call it once the last entry is in: the bisections in FindByHash need the order made here. Path
// hashes are sorted as a whole, since a full path is looked up without knowing its folder, while
// name hashes stay grouped by folder.
void IndexData::Finalize() {
  Arrays& a = mArrays;
  std::sort(a.pathHashes.begin(), a.pathHashes.end(), KeyLess);
  std::sort(a.lowerPathHashes.begin(), a.lowerPathHashes.end(), KeyLess);
  SortFolderHashes(a.nameHashes);
  SortFolderHashes(a.lowerNameHashes);
  bool sorted = true;
  bool sortedNoCase = true;
  if (!a.nameOffsets.empty()) {
    for (const Folder& f : a.folders) {
      // Comparing neighbours is enough to prove a range sorted. The order matters only within one
      // folder's subfolders or files, as no search crosses them.
      for (uint32_t i = 1; i < f.numFolders; ++i) {
        const char* previous = GetEntryName(f.offsetToFolders + i - 1);
        const char* next = GetEntryName(f.offsetToFolders + i);
        // Once false, it stays false. The names "B", "a" are sorted by bytes but not without case,
        // so the two results can differ.
        sorted = sorted && std::strcmp(previous, next) <= 0;
        sortedNoCase = sortedNoCase && Stricmp(previous, next) <= 0;
      }
      for (uint32_t i = 1; i < f.numFiles; ++i) {
        const char* previous = GetEntryName(static_cast<uint32_t>(f.offsetToFiles) + i - 1);
        const char* next = GetEntryName(static_cast<uint32_t>(f.offsetToFiles) + i);
        sorted = sorted && std::strcmp(previous, next) <= 0;
        sortedNoCase = sortedNoCase && Stricmp(previous, next) <= 0;
      }
    }
  }
  // These bits let FindSubfolder and FindFile bisect; without them they compare the names one by
  // one.
  if (sorted) mFlags |= kSorted;
  if (sortedNoCase) mFlags |= kSortedNoCase;
}

// Affects capacity only, not contents. A folder count of 0xFFFF leaves the folders alone. The name
// pool is not reserved, as its size depends on the lengths of the names.
void IndexData::Reserve(uint32_t flags, uint32_t entries, uint32_t folders) {
  Arrays& a = mArrays;
  if (folders != 0xFFFF) a.folders.reserve(folders);
  if (flags & kParents) a.parents.reserve(entries);
  if (flags & kSources) {
    a.sourceIndex.reserve(entries);
    a.sourcePathIndex.reserve(entries);
  }
  if (flags & kNames) a.nameOffsets.reserve(entries);
  if (flags & kNameHashes) a.nameHashes.reserve(entries);
  if (flags & kLowerNameHashes) a.lowerNameHashes.reserve(entries);
  if (flags & kPathHashes) a.pathHashes.reserve(entries);
  if (flags & kLowerPathHashes) a.lowerPathHashes.reserve(entries);
  if (flags & kSizes) a.sizes.reserve(entries);
  if (flags & kTypes) a.types.reserve(entries);
  if (flags & kTimes) a.times.reserve(entries);
  if (flags & kPermissions) a.permissions.reserve(entries);
}

void IndexData::Release(uint32_t bits) {
  Arrays& a = mArrays;
  // An array is freed only if its bit is both set in the index and asked for.
  const uint32_t release = mFlags & bits;
  if (release & kNames) {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<char>().swap(a.names);
    std::vector<uint32_t>().swap(a.nameOffsets);
  }
  // The folder table serves both features, so it goes only when both bits are set and released in
  // the same call.
  if ((release & (kParents | kFileRanges)) == (kParents | kFileRanges)) std::vector<Folder>().swap(a.folders);
  if (release & kSizes) std::vector<int32_t>().swap(a.sizes);
  if (release & kTypes) std::vector<uint8_t>().swap(a.types);
  if (release & kPermissions) std::vector<uint16_t>().swap(a.permissions);
  if (release & kNameHashes) std::vector<HashPair>().swap(a.nameHashes);
  if (release & kLowerNameHashes) std::vector<HashPair>().swap(a.lowerNameHashes);
  if (release & kPathHashes) std::vector<HashPair>().swap(a.pathHashes);
  if (release & kLowerPathHashes) std::vector<HashPair>().swap(a.lowerPathHashes);
  // The bits are cleared with the arrays, so that Find does not choose a hash table that has been
  // emptied.
  mFlags &= ~bits;
}

// ---------------------------------------------------------------------------
// Entries

const char* IndexData::GetEntryName(uint32_t entry) const {
  const Arrays& a = mArrays;
  // An entry out of range, or an index without names, gives an empty string and never null, so
  // callers can compare it directly. The pointer leads into the name pool and is valid only until
  // the pool changes.
  if (entry >= a.nameOffsets.size() || a.nameOffsets[entry] >= a.names.size()) return "";
  return a.names.data() + a.nameOffsets[entry];
}

// Gathers the names from the entry up to the root, then joins them in reverse. For "a.txt" in
// "maps" in "data" the list is a.txt, maps, data and the result "data/maps/a.txt". The root's
// empty name is left out, so no path starts with '/'.
Path IndexData::GetFullpath(uint32_t entry) const {
  std::vector<const char*> names;
  // Parents always lie below their entry: the walk ends within the count.
  for (uint32_t steps = 0; entry < mEntryCount && steps <= mEntryCount; ++steps) {
    const char* name = GetEntryName(entry);
    if (name[0]) names.push_back(name);
    const uint16_t parent = GetEntryParent(entry);
    // A parent that is not below the entry ends the walk, which rules out a circle.
    if (parent == 0xFFFF || parent >= entry) break;
    entry = parent;
  }
  std::string text;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!text.empty()) text += '/';
    text += *it;
  }
  return Path(text);
}

int32_t IndexData::GetEntryType(uint32_t entry) const {
  if (IsFolder(entry)) return kTypeDirectory;
  return entry < mEntryCount ? kTypeRegular : kTypeNone;
}

// 0xFFFF means that no permissions are held for the entry.
int32_t IndexData::GetEntryPermissions(uint32_t entry) const {
  return entry < mArrays.permissions.size() ? mArrays.permissions[entry] : 0xFFFF;
}

int64_t IndexData::GetEntrySize(uint32_t entry) const {
  if (entry >= mArrays.sizes.size() || mArrays.sizes[entry] == -1) return -1;
  // Widened through unsigned, so sizes from 2 GiB up, stored as negative numbers, come back
  // positive.
  return static_cast<int64_t>(static_cast<uint32_t>(mArrays.sizes[entry]));
}

FileSystem* IndexData::GetSourceFileSystem(uint32_t entry) const {
  const Arrays& a = mArrays;
  // Null means no source is recorded. A table slot can hold null as well, so callers test the
  // result before use.
  if (entry >= a.sourceIndex.size() || a.sourceIndex[entry] >= a.sources.size()) return nullptr;
  return a.sources[a.sourceIndex[entry]];
}

Path IndexData::GetSourcePath(uint32_t entry) const {
  const Arrays& a = mArrays;
  if (entry >= a.sourcePathIndex.size() || a.sourcePathIndex[entry] >= a.sourcePaths.size()) return Path();
  return a.sourcePaths[a.sourcePathIndex[entry]];
}

// ---------------------------------------------------------------------------
// Look-ups

int32_t IndexData::FindSubfolder(uint32_t folder, const LimitString& name) const {
  if (folder >= mArrays.folders.size()) return -1;
  const Folder& f = mArrays.folders[folder];
  if (f.numFolders == 0) return -1;
  const uint32_t first = f.offsetToFolders;
  // Sorted folders are matched byte for byte, and a miss is final: there is no second look without
  // case, as FindFile has. With subfolders a, b, c, d at entries 1 to 4, looking for "c" starts at
  // middle 2, which is entry 3, and hits at once.
  if (mFlags & kSorted) {
    uint32_t low = 0;
    uint32_t high = f.numFolders;
    while (low < high) {
      const uint32_t middle = low + (high - low) / 2;
      const int c = CompareNames(name, GetEntryName(first + middle));
      if (c == 0) return static_cast<int32_t>(first + middle);
      if (c < 0)
        high = middle;
      else
        low = middle + 1;
    }
    return -1;
  }
  // Without the order each name is compared in turn, and kCaseSensitive decides how. Among names
  // that differ only in case the lowest entry wins.
  for (uint32_t i = 0; i < f.numFolders; ++i) {
    const char* candidate = GetEntryName(first + i);
    const int c = (mFlags & kCaseSensitive) ? CompareNames(name, candidate) : ICompareNames(name, candidate);
    if (c == 0) return static_cast<int32_t>(first + i);
  }
  return -1;
}

// Only reports that a name was found under another spelling; the callers return the entry whether
// or not anything is reported. Equal spellings are passed over silently.
void IndexData::ReportCaseMismatch(const LimitString& name, const char* stored) const {
  if (!HasAllOptions(1) || CompareNames(name, stored) == 0) return;
  const std::string requested = name.ToString();
  TBX_ASSERT_MSG(false, "trying to opening file with different case.\nrequested:  %s\nfilesystem: %s\n",
                 requested.c_str(), stored);
}

// Looks up to three times: by bisection with exact case, by bisection without case, then name by
// name. An exact match found by the first look is thus preferred over one that differs in case.
int32_t IndexData::FindFile(uint32_t folder, const LimitString& name) const {
  if (folder >= mArrays.folders.size()) return -1;
  const Folder& f = mArrays.folders[folder];
  if (f.numFiles == 0 || f.offsetToFiles < 0) return -1;
  const uint32_t first = static_cast<uint32_t>(f.offsetToFiles);
  for (int pass = 0; pass < 2; ++pass) {
    const bool caseSensitive = pass == 0;
    // A pass is skipped when the files are not in its order, because bisection would miss names
    // that are there.
    if (!(mFlags & (caseSensitive ? kSorted : kSortedNoCase))) continue;
    uint32_t low = 0;
    uint32_t high = f.numFiles;
    while (low < high) {
      const uint32_t middle = low + (high - low) / 2;
      const char* candidate = GetEntryName(first + middle);
      const int c = caseSensitive ? CompareNames(name, candidate) : ICompareNames(name, candidate);
      if (c == 0) {
        if (!caseSensitive) ReportCaseMismatch(name, candidate);
        return static_cast<int32_t>(first + middle);
      }
      if (c < 0)
        high = middle;
      else
        low = middle + 1;
    }
    if (caseSensitive) continue;
    break;
  }
  // Reached when the bisections missed or could not run. With files "B", "a" only the byte order
  // holds: a search for "A" misses in the first pass, the second is skipped, and this loop finds
  // "a" unless kCaseSensitive is set.
  for (uint32_t i = 0; i < f.numFiles; ++i) {
    const char* candidate = GetEntryName(first + i);
    const int c = (mFlags & kCaseSensitive) ? CompareNames(name, candidate) : ICompareNames(name, candidate);
    if (c != 0) continue;
    if (mFlags & (kSorted | kSortedNoCase)) ReportCaseMismatch(name, candidate);
    return static_cast<int32_t>(first + i);
  }
  return -1;
}

bool IndexData::FullpathMatches(uint32_t entry, const Path& path, bool ignoreCase) const {
  // The names from the entry up, matched against the text from its end; the
  // root's empty name adds nothing.
  const std::string& text = path.GetString();
  // Counts the characters not matched yet. For "data/a.txt" it goes from 10 to 5 after "a.txt", to
  // 4 after the slash and to 0 after "data". Matching in place avoids building the full path of
  // the entry.
  size_t end = text.size();
  bool first = true;
  for (uint32_t current = entry;;) {
    const char* name = GetEntryName(current);
    const size_t length = std::strlen(name);
    if (length > 0) {
      if (!first) {
        // One '/' between two names; as paths, any run of separators.
        if (end == 0 || !(ignoreCase ? IsSeparator(text[end - 1]) : text[end - 1] == '/')) return false;
        --end;
        while (ignoreCase && end > 0 && IsSeparator(text[end - 1])) --end;
      }
      // Must come before the tail is computed, since end - length would wrap below zero.
      if (length > end) return false;
      const char* tail = text.data() + (end - length);
      if (ignoreCase ? Strnicmp(tail, name, length) != 0 : std::memcmp(tail, name, length) != 0) return false;
      end -= length;
      first = false;
    }
    const uint16_t parent = GetEntryParent(current);
    if (parent == 0xFFFF || parent >= current) break;
    current = parent;
  }
  // Text left over means that the path is longer than the entry's: "x/data/a.txt" does not match
  // "data/a.txt".
  return end == 0;
}

int32_t IndexData::FindByHash(const Path& path) const {
  const Arrays& a = mArrays;
  if (mFlags & (kPathHashes | kLowerPathHashes)) {
    // The exact hashes are preferred; the lower-case ones serve only when the exact ones are off.
    // The same choice sets how the names are compared, so the key and its confirmation agree on
    // case.
    const bool lower = !(mFlags & kPathHashes);
    const std::vector<HashPair>& hashes = lower ? a.lowerPathHashes : a.pathHashes;
    const std::string& text = path.GetString();
    const HashPair key{IndexHash(text.data(), text.size(), lower), 0};
    // A hit is confirmed by the path: a CRC shared by two paths is a miss.
    for (auto it = FindFirstKey(hashes, key.key); it != hashes.end() && it->key == key.key; ++it) {
      if (it->fileIdx < mEntryCount && FullpathMatches(it->fileIdx, path, lower))
        return static_cast<int32_t>(it->fileIdx);
    }
    // With path hashes on, this answer is final and the name hashes are not tried. The empty path
    // can be found here, since the root's own full path is empty.
    return -1;
  }
  const bool lower = !(mFlags & kNameHashes);
  const std::vector<HashPair>& hashes = lower ? a.lowerNameHashes : a.nameHashes;
  // Looks the name up among the pairs of one range, confirming by name.
  auto lookup = [&](uint32_t first, uint32_t count, const LimitString& name) -> int32_t {
    // Guards the iterators below against a range beyond the pairs.
    if (count == 0 || static_cast<size_t>(first) + count > hashes.size()) return -1;
    const HashPair key{IndexHash(name.GetData(), name.GetLength(), lower), 0};
    const auto begin = hashes.begin() + first;
    // Bisects only this folder's pairs, which SortFolderHashes has put in key order. Different
    // names can share a key, so the whole run of equal keys is tried.
    const auto range = std::equal_range(begin, begin + count, key, KeyLess);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->fileIdx >= mEntryCount) continue;
      const char* stored = GetEntryName(it->fileIdx);
      if ((lower ? ICompareNames(name, stored) : CompareNames(name, stored)) == 0)
        return static_cast<int32_t>(it->fileIdx);
    }
    return -1;
  };
  // Unlike the path hashes and FindByWalk, the name hashes give no entry for the empty path.
  if (path.IsEmpty() || a.folders.empty()) return -1;
  uint32_t folder = 0;
  for (Path::Iterator it = path.Begin(), end = path.End(); it != end;) {
    const LimitString element = *it;
    ++it;
    const Folder& f = a.folders[folder];
    // Subfolders are tried first, so a folder wins over a file with the same name. "." and ".."
    // get no special treatment here: they are hashed like names, and no entry has such a name.
    const int32_t sub = f.numFolders ? lookup(f.offsetToFolders, f.numFolders, element) : -1;
    if (sub >= 0 && static_cast<uint32_t>(sub) < a.folders.size()) {
      folder = static_cast<uint32_t>(sub);
      continue;
    }
    // An element that is no subfolder can only be a file, and a file can only end the path. In
    // "data/a.txt", "data" moves the walk to its folder and "a.txt" ends up here.
    if (it != end || f.numFiles == 0 || f.offsetToFiles < 0) return -1;
    return lookup(static_cast<uint32_t>(f.offsetToFiles), f.numFiles, element);
  }
  // Each element was a folder, so the path names the last one.
  return static_cast<int32_t>(folder);
}

// Ignores the directories in the path. Files with the same name in different folders are not told
// apart: the lowest entry is returned. The loop starts after the folders, so a folder is never
// found, and its cost grows with the number of files.
int32_t IndexData::FindByNameOnly(const Path& path) const {
  const Path name = path.GetFilename();
  for (size_t i = mArrays.folders.size(); i < mArrays.nameOffsets.size(); ++i)
    if (Path(GetEntryName(static_cast<uint32_t>(i))) == name) return static_cast<int32_t>(i);
  return -1;
}

// Follows the path folder by folder from the root, using names only. It is the one look-up here
// that resolves "." and "..". An empty path, or one that leads back to the start, gives the root,
// entry 0.
int32_t IndexData::FindByWalk(const Path& path) const {
  uint32_t current = 0;
  for (Path::Iterator it = path.Begin(), end = path.End(); it != end;) {
    const LimitString element = *it;
    ++it;
    if (element == ".") continue;
    if (element == "..") {
      if (current >= mArrays.folders.size()) return -1;
      const uint16_t parent = GetEntryParent(current);
      // A ".." at the root leads out of the index and is a miss, rather than staying at the root.
      if (parent == 0xFFFF) return -1;
      current = parent;
      continue;
    }
    const int32_t sub = FindSubfolder(current, element);
    if (sub >= 0) {
      current = static_cast<uint32_t>(sub);
      continue;
    }
    // Elements remain, so this one would have to be a folder, and none was found.
    if (it != end) return -1;
    return FindFile(current, element);
  }
  return static_cast<int32_t>(current);
}

// Hashes take precedence over the search by file name, and the folder walk is the fallback. The
// three differ in what they accept, so changing the flags of an index can change which paths are
// found.
int32_t IndexData::Find(const Path& path) {
  if (mEntryCount == 0) return -1;
  if (mFlags & kHashes) return FindByHash(path);
  if (mFlags & kFindByName) return FindByNameOnly(path);
  return FindByWalk(path);
}

int32_t IndexData::FindFolder(const Path& path) {
  const int32_t entry = Find(path);
  // Folders occupy the lowest entry numbers, so comparing with their count tells them from files.
  return entry >= 0 && static_cast<uint32_t>(entry) < mArrays.folders.size() ? entry : -1;
}

FileStatus IndexData::GetStatusV(const Path& path) {
  const int32_t found = Find(path);
  if (found < 0) return FileStatus();
  const uint32_t entry = static_cast<uint32_t>(found);
  FileStatus status;
  status.type = IsFolder(entry) ? kTypeDirectory : kTypeRegular;
  status.permissions = 0xFFFF;
  // Folders report 0. A file without a stored size reports -1, which means unknown and not empty.
  status.size = IsFolder(entry) ? 0 : GetEntrySize(entry);
  // The index holds one time per entry, the last write; the other two are marked as unknown with
  // -1.
  if (entry < mArrays.times.size()) {
    status.timeKind = 0;
    status.creationTime = -1;
    status.lastWriteTime = mArrays.times[entry];
    status.lastAccessTime = -1;
  }
  return status;
}

intrusive_ptr<io2::File> IndexData::OpenV(const Path& path, uint32_t mode) {
  const int32_t entry = Find(path);
  if (entry < 0) return nullptr;
  FileSystem* source = GetSourceFileSystem(static_cast<uint32_t>(entry));
  if (!source) return nullptr;
  // The path is rebuilt from the entry and not taken from the request, so the source gets the
  // stored spelling even after a match without case. An entry "data/a.txt" with the source path
  // "mods" is opened as "mods/data/a.txt".
  return source->OpenV(GetSourcePath(static_cast<uint32_t>(entry)) / GetFullpath(static_cast<uint32_t>(entry)), mode);
}

intrusive_ptr<Dir> IndexData::OpenDirV(const Path& path, uint32_t flags, uint32_t tag) {
  const int32_t entry = Find(path);
  if (entry < 0) return nullptr;
  FileSystem* source = GetSourceFileSystem(static_cast<uint32_t>(entry));
  if (!source) return nullptr;
  // The source lists the live directory, so the result can differ from what was there when the
  // index was built.
  return source->OpenDirV(GetSourcePath(static_cast<uint32_t>(entry)) / GetFullpath(static_cast<uint32_t>(entry)),
                          flags, tag);
}

// Prints a folder, then its subfolders by recursion, then its own files, each level four columns
// further in.
void IndexData::Dump(uint32_t folder, int width) const {
  if (folder >= mArrays.folders.size()) return;
  std::printf("%*c+%s\n", width, ' ', GetEntryName(folder));
  const Folder& f = mArrays.folders[folder];
  for (uint32_t i = 0; i < f.numFolders; ++i) {
    const uint32_t sub = f.offsetToFolders + i;
    // Subfolders always lie above their folder; anything else would loop.
    if (sub > folder) Dump(sub, width + 4);
  }
  for (uint32_t i = 0; i < f.numFiles && f.offsetToFiles >= 0; ++i)
    std::printf("%*c-%s\n", width + 4, ' ', GetEntryName(static_cast<uint32_t>(f.offsetToFiles) + i));
  std::fflush(stdout);
}

// An estimate: it adds up element counts times fixed sizes. Spare capacity in the vectors and
// memory held by the Path objects themselves are not counted.
size_t IndexData::GetHeapSize() const {
  const Arrays& a = mArrays;
  return a.names.size() + 4 * a.sources.size() + sizeof(Path) * a.sourcePaths.size() + a.sourceIndex.size() +
         a.sourcePathIndex.size() + 4 * a.nameOffsets.size() + 12 * a.folders.size() + 2 * a.parents.size() +
         4 * a.sizes.size() + a.types.size() + 2 * a.permissions.size() + 8 * a.times.size() +
         8 * (a.nameHashes.size() + a.lowerNameHashes.size() + a.pathHashes.size() + a.lowerPathHashes.size());
}

// ---------------------------------------------------------------------------
// The index file

namespace {

// Builds the file in memory, low byte first, so its contents do not depend on the host's byte
// order. The number 0x1234 as U16 becomes the bytes 34 12. Reader is its counterpart, and the
// widths must match on both sides.
class Writer {
 public:
  void U8(uint8_t v) { mBytes.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    for (int i = 0; i < 2; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  // The length comes first and no zero byte is written, so the text may contain anything.
  void String(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    mBytes.insert(mBytes.end(), text.begin(), text.end());
  }
  const std::string& Bytes() const { return mBytes; }

 private:
  std::string mBytes;
};

// Reads from a buffer; every read checks what is left, so no count in the
// file can make it allocate or read more than the file holds.
class Reader {
 public:
  // Keeps the pointer without copying, so the buffer must outlive the reader.
  Reader(const char* data, size_t size) : mData(reinterpret_cast<const unsigned char*>(data)), mSize(size) {}
  bool Ok() const { return mOk; }
  // The first failure sticks: later reads give zero or false without moving on, which lets
  // LoadFromMemory test once after many reads. Comparing with mSize - mPos cannot wrap, as mPos
  // never passes mSize, whereas mPos + bytes could.
  bool Need(uint64_t bytes) {
    if (!mOk || bytes > mSize - mPos) mOk = false;
    return mOk;
  }
  uint64_t Value(int width) {
    if (!Need(static_cast<uint64_t>(width))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(mData[mPos + static_cast<size_t>(i)]) << (8 * i);
    mPos += static_cast<size_t>(width);
    return v;
  }
  uint32_t U32() { return static_cast<uint32_t>(Value(4)); }
  bool String(std::string& text) {
    const uint32_t length = U32();
    if (!Need(length)) return false;
    text.assign(reinterpret_cast<const char*>(mData + mPos), length);
    mPos += length;
    return true;
  }
  // The size is checked before the resize, so a false count cannot cause a huge allocation. The
  // product is 64-bit: in 32 bits, 0x40000001 elements of 4 bytes would wrap to 4 and pass.
  template <typename T>
  bool Array(std::vector<T>& out, int width) {
    const uint32_t count = U32();
    if (!Need(static_cast<uint64_t>(count) * static_cast<uint64_t>(width))) return false;
    out.resize(count);
    if (kLittleEndian && sizeof(T) == static_cast<size_t>(width)) return Bulk(out.data(), count * sizeof(T));
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<T>(Value(width));
    return mOk;
  }
  // The fields take 2 + 2 + 4 + 4 = 12 bytes. The single copy relies on the struct having this
  // field order and no padding; a change to Folder must keep that or leave the copy unused.
  bool Folders(std::vector<IndexData::Folder>& out) {
    const uint32_t count = U32();
    if (!Need(static_cast<uint64_t>(count) * 12)) return false;
    out.resize(count);
    if (kLittleEndian && sizeof(IndexData::Folder) == 12) return Bulk(out.data(), count * size_t{12});
    for (IndexData::Folder& f : out) {
      f.numFolders = static_cast<uint16_t>(Value(2));
      f.offsetToFolders = static_cast<uint16_t>(Value(2));
      f.numFiles = static_cast<uint32_t>(Value(4));
      f.offsetToFiles = static_cast<int32_t>(static_cast<uint32_t>(Value(4)));
    }
    return mOk;
  }
  // As with the folders, the single copy needs the struct to match the file, the key first and the
  // entry number second.
  bool Pairs(std::vector<IndexData::HashPair>& out) {
    const uint32_t count = U32();
    if (!Need(static_cast<uint64_t>(count) * 8)) return false;
    out.resize(count);
    if (kLittleEndian && sizeof(IndexData::HashPair) == 8) return Bulk(out.data(), count * size_t{8});
    for (IndexData::HashPair& p : out) {
      p.key = static_cast<uint32_t>(Value(4));
      p.fileIdx = static_cast<uint32_t>(Value(4));
    }
    return mOk;
  }

 private:
  // The file's little-endian layout is the arrays' own on such hosts: one
  // copy per array.
  static constexpr bool kLittleEndian = std::endian::native == std::endian::little;
  // Does not check what is left: callers must have passed Need for the same number of bytes. The
  // test for zero keeps memcpy from getting a null pointer from an empty vector.
  bool Bulk(void* out, size_t bytes) {
    if (bytes > 0) std::memcpy(out, mData + mPos, bytes);
    mPos += bytes;
    return true;
  }

  const unsigned char* mData;
  size_t mSize;
  size_t mPos = 0;
  bool mOk = true;
};

template <typename T>
void WriteArray(Writer& w, const std::vector<T>& values, int width) {
  w.U32(static_cast<uint32_t>(values.size()));
  for (const T& v : values) {
    // Goes through the unsigned type of the same width, so -1 in a 32-bit array becomes 0xFFFFFFFF
    // and is not extended to 64 bits.
    const uint64_t bits = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
    for (int i = 0; i < width; ++i) w.U8(static_cast<uint8_t>(bits >> (8 * i)));
  }
}

void WritePairs(Writer& w, const std::vector<IndexData::HashPair>& pairs) {
  w.U32(static_cast<uint32_t>(pairs.size()));
  for (const IndexData::HashPair& p : pairs) {
    w.U32(p.key);
    w.U32(p.fileIdx);
  }
}

// Every per-entry array either is off (empty) or holds one element per entry.
template <typename T>
bool SizeFits(const std::vector<T>& values, uint32_t flags, uint32_t flag, uint32_t entries) {
  return values.size() == ((flags & flag) ? entries : 0);
}

// No two of the ranges (first, count) share an element. Folders that share a
// subfolder would make the dump and the walks visit it once per claim, and
// those claims multiply down the tree.
bool AreDisjoint(std::vector<std::pair<uint64_t, uint64_t>>& ranges) {
  // After sorting by start, an overlap shows up between neighbours. (1, 2) and (3, 1) pass, as 1 +
  // 2 = 3; (1, 3) and (3, 1) fail, as the first reaches up to 4.
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].first < ranges[i - 1].first + ranges[i - 1].second) return false;
  return true;
}

// The cross-references of a loaded index, checked before it is used.
bool IsConsistent(const IndexData::Arrays& a, uint32_t flags, uint32_t entries) {
  const uint32_t folders = static_cast<uint32_t>(a.folders.size());
  // The root must exist, and each folder is also an entry, so there cannot be more folders than
  // entries.
  if (entries == 0 || folders == 0 || folders > entries || folders > IndexData::kMaxFolders) return false;
  // Entries beyond the folders are held only by the per-entry arrays: with
  // none of them, the count is not backed by the file, and look-ups over
  // the files it claims would run as long as the count says.
  constexpr uint32_t kPerEntryArrays = IndexData::kNames | IndexData::kParents | IndexData::kSizes |
                                       IndexData::kSources | IndexData::kTimes | IndexData::kPermissions |
                                       IndexData::kHashes | IndexData::kTypes;
  if (entries > folders && !(flags & kPerEntryArrays)) return false;
  // The accessors and look-ups index these arrays by entry number, so a length that disagrees with
  // the flags is refused.
  if (!SizeFits(a.nameOffsets, flags, IndexData::kNames, entries) ||
      !SizeFits(a.parents, flags, IndexData::kParents, entries) ||
      !SizeFits(a.sizes, flags, IndexData::kSizes, entries) ||
      !SizeFits(a.sourceIndex, flags, IndexData::kSources, entries) ||
      !SizeFits(a.sourcePathIndex, flags, IndexData::kSources, entries) ||
      !SizeFits(a.types, flags, IndexData::kTypes, entries) || !SizeFits(a.times, flags, IndexData::kTimes, entries) ||
      !SizeFits(a.permissions, flags, IndexData::kPermissions, entries) ||
      !SizeFits(a.nameHashes, flags, IndexData::kNameHashes, entries) ||
      !SizeFits(a.lowerNameHashes, flags, IndexData::kLowerNameHashes, entries) ||
      !SizeFits(a.pathHashes, flags, IndexData::kPathHashes, entries) ||
      !SizeFits(a.lowerPathHashes, flags, IndexData::kLowerPathHashes, entries))
    return false;
  if (!(flags & IndexData::kNames) && !a.names.empty()) return false;
  // The final zero byte makes each name end inside the pool, whatever offset it starts from.
  if (!a.names.empty() && a.names.back() != '\0') return false;
  // No name holds a separator: one look over the whole pool. Then each name
  // (up to its zero byte, which the pool ends with) is checked by its first
  // bytes: empty for the root only, never "." or "..".
  if (!a.names.empty() &&
      (std::memchr(a.names.data(), '/', a.names.size()) || std::memchr(a.names.data(), '\\', a.names.size())))
    return false;
  for (uint32_t i = 0; i < a.nameOffsets.size(); ++i) {
    if (a.nameOffsets[i] >= a.names.size()) return false;
    const char* name = a.names.data() + a.nameOffsets[i];
    const bool empty = name[0] == '\0';
    // Reads the next byte only when the one before was a dot, so it never goes past the closing
    // zero byte.
    const bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    if (i == 0 ? !empty : (empty || dots)) return false;
  }
  for (uint32_t i = 0; i < a.parents.size(); ++i) {
    // A parent below its entry makes every walk towards the root end, and being a folder makes the
    // number usable in the folder table. Only the root has no parent.
    if (i == 0 ? a.parents[i] != 0xFFFF : (a.parents[i] >= i || a.parents[i] >= folders)) return false;
  }
  std::vector<std::pair<uint64_t, uint64_t>> subfolderRanges;
  std::vector<std::pair<uint64_t, uint64_t>> fileRanges;
  for (uint32_t f = 0; f < folders; ++f) {
    const IndexData::Folder& folder = a.folders[f];
    if (folder.numFolders > 0) {
      // Subfolders must lie above their folder, so going down the tree always ends; the range must
      // also stay within the folders.
      if (folder.offsetToFolders <= f || static_cast<uint32_t>(folder.offsetToFolders) + folder.numFolders > folders)
        return false;
      subfolderRanges.emplace_back(folder.offsetToFolders, folder.numFolders);
    }
    if (folder.numFiles > 0) {
      // Files must lie after the last folder, since the entry number alone tells a folder from a
      // file. The sum is 64-bit so that it cannot wrap.
      if (folder.offsetToFiles < 0 || static_cast<uint32_t>(folder.offsetToFiles) < folders ||
          static_cast<uint64_t>(folder.offsetToFiles) + folder.numFiles > entries)
        return false;
      fileRanges.emplace_back(static_cast<uint64_t>(folder.offsetToFiles), folder.numFiles);
    }
  }
  if (!AreDisjoint(subfolderRanges) || !AreDisjoint(fileRanges)) return false;
  for (const auto* hashes : {&a.nameHashes, &a.lowerNameHashes, &a.pathHashes, &a.lowerPathHashes})
    for (const IndexData::HashPair& p : *hashes)
      if (p.fileIdx >= entries) return false;
  for (uint8_t s : a.sourceIndex)
    if (s >= a.sources.size()) return false;
  for (uint8_t s : a.sourcePathIndex)
    if (s >= a.sourcePaths.size()) return false;
  for (uint8_t t : a.types)
    if (t != kTypeRegular && t != kTypeDirectory) return false;
  return true;
}

}  // namespace

// The order of the fields is the file format: LoadFromMemory reads them in exactly this order, and
// a change here needs the same change there. Everything is gathered in memory and goes out in one
// write.
bool IndexData::SaveToStream(std::ostream& out) const {
  const Arrays& a = mArrays;
  Writer w;
  w.U32(kMagic);
  w.U32(0);
  w.String(mPrefix.GetString());
  // Includes the order bits set by Finalize, and the hash pairs below are written as they are
  // sorted. Loading does not sort, so finalize an index before saving it.
  w.U32(mFlags);
  w.U32(mEntryCount);
  w.U32(static_cast<uint32_t>(a.sources.size()));
  // The count covers slot 0 but its name is not written; on loading, that slot gets the global
  // file system. Three sources give the count 3 followed by two names.
  for (size_t i = 1; i < a.sources.size(); ++i) w.String(a.sources[i] ? a.sources[i]->GetName().GetString() : "");
  w.U32(static_cast<uint32_t>(a.sourcePaths.size()));
  for (const Path& p : a.sourcePaths) w.String(p.GetString());
  WriteArray(w, a.names, 1);
  WriteArray(w, a.sourceIndex, 1);
  WriteArray(w, a.sourcePathIndex, 1);
  WriteArray(w, a.nameOffsets, 4);
  w.U32(static_cast<uint32_t>(a.folders.size()));
  for (const Folder& f : a.folders) {
    w.U16(f.numFolders);
    w.U16(f.offsetToFolders);
    w.U32(f.numFiles);
    w.U32(static_cast<uint32_t>(f.offsetToFiles));
  }
  WriteArray(w, a.parents, 2);
  WriteArray(w, a.sizes, 4);
  WriteArray(w, a.types, 1);
  WriteArray(w, a.times, 8);
  WriteArray(w, a.permissions, 2);
  WritePairs(w, a.nameHashes);
  WritePairs(w, a.lowerNameHashes);
  WritePairs(w, a.pathHashes);
  WritePairs(w, a.lowerPathHashes);
  out.write(w.Bytes().data(), static_cast<std::streamsize>(w.Bytes().size()));
  return static_cast<bool>(out);
}

// Opening truncates an existing file, so its old contents are gone even if the write then fails.
// False means no file system, a failed open or a failed write.
bool IndexData::Save(const Path& path, FileSystem* fs) const {
  if (!fs) return false;
  FileOStream out(fs, path.c_str(), std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
  if (!out.is_open()) return false;
  return SaveToStream(out);
}

bool IndexData::LoadFromStream(std::istream& in) {
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LoadFromMemory(bytes.data(), bytes.size());
}

// Reads into local arrays and replaces the members only after the checks have passed, so a refused
// file leaves the index as it was.
bool IndexData::LoadFromMemory(const char* data, size_t size) {
  Reader r(data, size);
  const uint32_t magic = r.U32();
  if (!r.Ok() || (magic != kMagic && magic != __builtin_bswap32(kMagic))) return false;
  r.U32();  // version, not checked
  std::string prefix;
  r.String(prefix);
  const uint32_t flags = r.U32();
  const uint32_t entries = r.U32();
  Arrays a;
  const uint32_t sourceCount = r.U32();
  // Slot 0 must be there, and the source slots of the entries are 8-bit, which limits the table.
  if (!r.Ok() || sourceCount == 0 || sourceCount > kMaxSources) return false;
  a.sources.push_back(GetGlobalIfInit().get());
  for (uint32_t i = 1; i < sourceCount; ++i) {
    std::string name;
    if (!r.String(name)) return false;
    // Sources are bound by name at load time, so what an entry opens depends on the file systems
    // known by then.
    a.sources.push_back(FindFileSystem(name).get());
  }
  const uint32_t pathCount = r.U32();
  if (!r.Ok() || pathCount > kMaxSources) return false;
  for (uint32_t i = 0; i < pathCount; ++i) {
    std::string text;
    if (!r.String(text)) return false;
    a.sourcePaths.push_back(Path(text));
  }
  // The results are not tested one by one, because a failed read makes the rest fail too and Ok()
  // below reports it.
  r.Array(a.names, 1);
  r.Array(a.sourceIndex, 1);
  r.Array(a.sourcePathIndex, 1);
  r.Array(a.nameOffsets, 4);
  r.Folders(a.folders);
  r.Array(a.parents, 2);
  r.Array(a.sizes, 4);
  r.Array(a.types, 1);
  r.Array(a.times, 8);
  r.Array(a.permissions, 2);
  r.Pairs(a.nameHashes);
  r.Pairs(a.lowerNameHashes);
  r.Pairs(a.pathHashes);
  r.Pairs(a.lowerPathHashes);
  // IsConsistent relies on complete arrays, so the reader's state is tested first.
  if (!r.Ok() || !IsConsistent(a, flags, entries)) return false;
  mPrefix = Path(prefix);
  mFlags = flags;
  mEntryCount = entries;
  // The new contents replace the old ones whole, so an earlier failure to add an entry no longer
  // applies.
  mFailed = false;
  mArrays = std::move(a);
  return true;
}

bool IndexData::Load(const Path& path, FileSystem* fs) {
  if (!fs) return false;
  FileIStream in(fs, path.c_str(), std::ios_base::in | std::ios_base::binary);
  if (!in.is_open()) return false;
  // One block read of the whole file.
  const std::streamoff size = in.GetSize();
  if (size < 0) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), size);
  // A short read is refused here; otherwise the zero bytes the buffer was filled with would be
  // parsed as data.
  if (in.gcount() != size) return false;
  return LoadFromMemory(bytes.data(), bytes.size());
}

intrusive_ptr<IndexData> IndexData::LoadFromFile(const Path& path, FileSystem* fs) {
  // Starts with an empty index whose flags, prefix and root are replaced by those of the file. On
  // failure it is dropped and the caller gets null.
  intrusive_ptr<IndexData> index(new IndexData(Path(), 0));
  if (!index->Load(path, fs)) return nullptr;
  return index;
}

}  // namespace tbx::fs2
