// Text-level path tools of the io layer (folding "." and "..", joining parts)
// and the directory enumerator that lists a folder named by a framework path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace tbx {

// Enumeration filters, carried in the same flag word as the location bits.
enum ListFlags : uint32_t {
  ListDirectories = 0x80,
  ListFiles = 0x100,
  ListHidden = 0x200,
};

// Folds "." and ".." out of a "/"-separated path ("\" is an ordinary
// character here) and writes it to dst. Returns the length of the result plus
// one; with a null dst only that size is computed. A result that does not fit
// dstLen is not written (dst gets an empty text when dstLen > 0): callers
// compare the answer with their size.
size_t ResolvePath(char* dst, size_t dstLen, const char* src);

// Joins `count` C texts (null and empty ones are skipped) with one "/" between
// them and drops a final "/". Writes at most `length` bytes, terminator
// included; when the result does not fit, dst gets an empty text and the
// answer is false, so that a cut path is never used.
bool JoinPaths(char* dst, size_t length, int count, ...);
bool JoinPathList(char* dst, size_t length, const char* const* parts, int count);

// Array form: the parts are given without a count.
template <size_t N, typename... Parts>
requires(sizeof...(Parts) > 0 && (std::is_convertible_v<const Parts&, const char*> &&
                                  ...)) inline bool JoinPaths(char (&dst)[N], const Parts&... parts) {
  const char* list[] = {static_cast<const char*>(parts)...};
  return JoinPathList(dst, N, list, static_cast<int>(sizeof...(Parts)));
}

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Turns every "\" into "/". Paths read from files or typed by a user pass
// through here before they meet the operating system.
void NormalizeSeparators(std::string& path);
void NormalizeSeparators(char* path);

// Appends a part to a path with one separator ("/" or "\") between them.
void AppendPath(std::string& path, const std::string& part);
std::string JoinPath(const std::string& a);
std::string JoinPath(const std::string& a, const std::string& b);
std::string JoinPath(const std::string& a, const std::string& b, const std::string& c);

// Deletes everything inside the folder and keeps the folder. Symbolic links
// are removed, never followed. False when the folder could not be listed or
// something in it could not be removed.
bool RemoveFolderContents(const char* folder);

// Lists the entries of a folder given as a framework path plus location bits
// (resolved through Fs), filtered by the List* bits of the same flag word.
// "." and ".." are never listed; hidden entries (names beginning with ".")
// only with ListHidden.
class DirectoryEnumerator {
 public:
  enum Error : int32_t {
    ErrorNotFound = 2,        // the search could not be started
    ErrorNotOpened = 10,      // FindNext without a search
    ErrorNoMoreEntries = 12,  // the search is exhausted
  };

  DirectoryEnumerator();
  DirectoryEnumerator(const char* path, uint32_t flags);
  DirectoryEnumerator(const DirectoryEnumerator& parent, const char* name, uint32_t flags);
  ~DirectoryEnumerator();
  DirectoryEnumerator(const DirectoryEnumerator&) = delete;
  DirectoryEnumerator& operator=(const DirectoryEnumerator&) = delete;

  bool FindFirst(const char* path, uint32_t flags);
  // Searches the parent's directory joined with `name` (the parent's directory
  // itself when name is null).
  bool FindFirstIn(const DirectoryEnumerator& parent, const char* name, uint32_t flags);
  bool FindNext();
  void Close();

  int32_t GetLastError() const { return mLastError; }
  uint32_t GetFlags() const { return mFlags; }

  const std::string& GetName() const { return mName; }
  const std::string& GetFullPath() const { return mFullPath; }
  // The folder as the caller named it (not resolved).
  const std::string& GetDirectory() const { return mDirectory; }
  uint32_t GetSize() const { return mSize; }
  // Seconds since 1970 as the platform reports them.
  int64_t GetCreationTime() const { return mCreationTime; }
  int64_t GetLastWriteTime() const { return mLastWriteTime; }
  int64_t GetLastAccessTime() const { return mLastAccessTime; }
  bool IsDirectory() const { return mIsDirectory; }
  bool IsHidden() const { return mIsHidden; }

 private:
  class Search;

  bool StartSearch(const char* resolved);
  // Skips entries the filters exclude; false when the search ran out.
  bool Accept();

  std::string mName;
  std::string mFullPath;
  int64_t mCreationTime = 0;
  int64_t mLastWriteTime = 0;
  int64_t mLastAccessTime = 0;
  uint32_t mSize = 0;
  bool mIsDirectory = false;
  bool mIsHidden = false;
  int32_t mLastError = 0;
  std::string mDirectory;
  uint32_t mFlags = 0;
  std::unique_ptr<Search> mSearch;
};

}  // namespace tbx
