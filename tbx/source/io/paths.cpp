// Path folding and joining of the io layer, and the directory enumerator over
// the platform's folder listing.
#include "tbx/io/paths.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "tbx/core/assert.h"
#include "developerCheck.h"
#include "tbx/core/strings.h"
#include "tbx/io/fs.h"

namespace tbx {

namespace {

// Copies a finished result when it fits with its terminator; otherwise leaves
// an empty text, since a cut path names some other file.
bool CopyResult(char* dst, size_t length, const char* text, size_t size) {
  if (dst == nullptr || length == 0) return false;
  if (size >= length) {
    dst[0] = '\0';
    return false;
  }
  std::memcpy(dst, text, size);
  dst[size] = '\0';
  return true;
}

bool CopyResult(char* dst, size_t length, const std::string& result) {
  return CopyResult(dst, length, result.data(), result.size());
}

// The parts a join takes on the stack; more are rare.
constexpr int kJoinPartsOnStack = 8;

}  // namespace

size_t ResolvePath(char* dst, size_t dstLen, const char* src) {
  TBX_ASSERT_IO_DEVELOPER_CHECK();
  TBX_ASSERT(src != dst);
  if (dst) TBX_ASSERT(src < dst || src >= dst + dstLen);
  if (src == nullptr) src = "";
  if (src[0] == '\0') {
    if (dst) CopyResult(dst, dstLen, ".", 1);
    return 2;
  }

  // The folded path is never longer than the source (every kept component
  // and separator is one of its own), so it is built in place: in `dst` when
  // that has room, else on the stack or, for a long path, on the heap.
  const size_t sourceLength = std::strlen(src);
  char onStack[256];
  std::string onHeap;
  char* out = onStack;
  if (dst && dstLen > sourceLength) {
    out = dst;
  } else if (sourceLength >= sizeof(onStack)) {
    onHeap.resize(sourceLength + 1);
    out = onHeap.data();
  }

  size_t leadingSlashes = 0;
  if (src[0] == '/') leadingSlashes = (src[1] == '/' && src[2] != '/') ? 2 : 1;
  const bool relative = leadingSlashes == 0;
  std::memset(out, '/', leadingSlashes);
  // out[leadingSlashes, size) holds the kept components joined by '/'.
  size_t size = leadingSlashes;
  const auto append = [&](const char* text, size_t length) {
    if (size > leadingSlashes) out[size++] = '/';
    std::memcpy(out + size, text, length);
    size += length;
  };
  for (const char* p = src; *p;) {
    const char* end = std::strchr(p, '/');
    if (end == nullptr) end = p + std::strlen(p);
    const size_t length = static_cast<size_t>(end - p);
    if (length == 1 && p[0] == '.') {
      // dropped
    } else if (length == 2 && p[0] == '.' && p[1] == '.') {
      const bool any = size > leadingSlashes;
      size_t last = size;
      while (last > leadingSlashes && out[last - 1] != '/') --last;
      const bool lastIsParent = any && size - last == 2 && out[last] == '.' && out[last + 1] == '.';
      if ((relative && !any) || lastIsParent)
        append(p, length);
      else if (any)
        size = last > leadingSlashes ? last - 1 : leadingSlashes;
    } else if (length > 0) {
      append(p, length);
    }
    p = *end ? end + 1 : end;
  }
  TBX_ASSERT(size <= sourceLength);

  if (out == dst)
    dst[size] = '\0';
  else if (dst)
    CopyResult(dst, dstLen, out, size);
  return size + 1;
}

bool JoinPathList(char* dst, size_t length, const char* const* parts, int count) {
  TBX_ASSERT_IO_DEVELOPER_CHECK();
  if (count == 1 && parts[0] != nullptr) {
    // One part is the path itself, less a final '/' unless it is all there is.
    const char* part = parts[0];
    size_t size = std::strlen(part);
    if (size > 1 && part[size - 1] == '/') --size;
    return CopyResult(dst, length, part, size);
  }
  std::string result;
  int appended = 0;
  for (int i = 0; i < count; ++i) {
    const char* part = parts[i];
    if (part == nullptr || part[0] == '\0') continue;
    if (appended > 0) {
      const bool endsWithSlash = !result.empty() && result.back() == '/';
      const bool beginsWithSlash = part[0] == '/';
      if (endsWithSlash && beginsWithSlash)
        ++part;
      else if (!endsWithSlash && !beginsWithSlash)
        result += '/';
    }
    result += part;
    ++appended;
  }
  // A lone "/" is the root folder; dropping it would name the working directory.
  const char* last = count > 0 ? parts[count - 1] : nullptr;
  if (last && last[0] && result.size() > 1 && result.back() == '/') result.pop_back();
  return CopyResult(dst, length, result);
}

bool JoinPaths(char* dst, size_t length, int count, ...) {
  const int n = std::max(count, 0);
  const char* onStack[kJoinPartsOnStack];
  std::vector<const char*> onHeap(n > kJoinPartsOnStack ? static_cast<size_t>(n) : 0);
  const char** parts = n > kJoinPartsOnStack ? onHeap.data() : onStack;
  va_list args;
  va_start(args, count);
  for (int i = 0; i < n; ++i) parts[i] = va_arg(args, const char*);
  va_end(args);
  return JoinPathList(dst, length, parts, n);
}

void NormalizeSeparators(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

void NormalizeSeparators(char* path) {
  if (path == nullptr) return;
  for (; *path; ++path)
    if (*path == '\\') *path = '/';
}

void AppendPath(std::string& path, const std::string& part) {
  if (path.empty()) {
    path = part;
    return;
  }
  const bool endsWithSeparator = IsPathSeparator(path.back());
  const bool beginsWithSeparator = !part.empty() && IsPathSeparator(part[0]);
  if (endsWithSeparator && beginsWithSeparator) {
    path.append(part, 1, std::string::npos);
  } else {
    if (!endsWithSeparator && !beginsWithSeparator) path += '/';
    path += part;
  }
}

std::string JoinPath(const std::string& a) {
  std::string path;
  AppendPath(path, a);
  return path;
}

std::string JoinPath(const std::string& a, const std::string& b) {
  std::string path = JoinPath(a);
  AppendPath(path, b);
  return path;
}

std::string JoinPath(const std::string& a, const std::string& b, const std::string& c) {
  std::string path = JoinPath(a, b);
  AppendPath(path, c);
  return path;
}

bool RemoveFolderContents(const char* folder) {
  return folder != nullptr && platform::files::RemoveDirectoryContents(folder);
}

// ---------------------------------------------------------------------------
// DirectoryEnumerator

class DirectoryEnumerator::Search {
 public:
  explicit Search(DirectoryEnumerator* owner) : mOwner(owner) {}

  DirectoryEnumerator* mOwner;
  platform::files::DirectoryListing mListing;
  uint32_t mFlags = 0;
  std::string mDirectory;  // the folder actually listed
  platform::files::EntryInfo mCurrent;
};

DirectoryEnumerator::DirectoryEnumerator() = default;

DirectoryEnumerator::DirectoryEnumerator(const char* path, uint32_t flags) { FindFirst(path, flags); }

DirectoryEnumerator::DirectoryEnumerator(const DirectoryEnumerator& parent, const char* name,
                                         uint32_t flags) {
  FindFirstIn(parent, name, flags);
}

DirectoryEnumerator::~DirectoryEnumerator() { Close(); }

bool DirectoryEnumerator::FindFirst(const char* path, uint32_t flags) {
  TBX_ASSERT_IO_DEVELOPER_CHECK();
  if (path == nullptr) path = "";
  char resolved[2048];
  mFlags = ResolveLocation(path, flags, resolved, sizeof(resolved));
  mDirectory = path;
  return StartSearch(resolved);
}

bool DirectoryEnumerator::FindFirstIn(const DirectoryEnumerator& parent, const char* name, uint32_t flags) {
  // The parent may be this enumerator: take its folder before anything changes.
  std::string directory = name ? JoinPath(parent.mDirectory, name) : parent.mDirectory;
  char resolved[1024];
  mFlags = ResolveLocation(directory.c_str(), flags, resolved, sizeof(resolved));
  mDirectory = std::move(directory);
  return StartSearch(resolved);
}

bool DirectoryEnumerator::StartSearch(const char* resolved) {
  Close();
  if (!mSearch) mSearch = std::make_unique<Search>(this);
  mSearch->mFlags = mFlags;
  // An empty folder name lists the working directory, as a bare "*" pattern
  // did. Absolute paths stay absolute: on Linux "/" is the file system's root.
  mSearch->mDirectory = resolved[0] ? resolved : ".";
  if (!mSearch->mListing.Open(mSearch->mDirectory)) {
    mLastError = ErrorNotFound;
    return false;
  }
  if (!mSearch->mListing.Next(mSearch->mCurrent)) {
    mLastError = ErrorNoMoreEntries;
    return false;
  }
  return Accept();
}

bool DirectoryEnumerator::Accept() {
  const platform::files::EntryInfo& entry = mSearch->mCurrent;
  for (;;) {
    const bool dotEntry = entry.name == "." || entry.name == "..";
    const bool filtered = (entry.isDirectory && !(mFlags & ListDirectories)) ||
                          (!entry.isDirectory && !(mFlags & ListFiles)) ||
                          (entry.isHidden && !(mFlags & ListHidden));
    if (!dotEntry && !filtered) break;
    if (!mSearch->mListing.Next(mSearch->mCurrent)) {
      mLastError = ErrorNoMoreEntries;
      return false;
    }
  }
  mName = entry.name;
  mFullPath = JoinPath(mSearch->mDirectory, entry.name);
  mCreationTime = entry.creationTime;
  mLastWriteTime = entry.lastWriteTime;
  mLastAccessTime = entry.lastAccessTime;
  mSize = static_cast<uint32_t>(std::min<uint64_t>(entry.size, UINT32_MAX));
  mIsDirectory = entry.isDirectory;
  mIsHidden = entry.isHidden;
  return true;
}

bool DirectoryEnumerator::FindNext() {
  if (!mSearch || !mSearch->mListing.IsOpen()) {
    mLastError = ErrorNotOpened;
    return false;
  }
  if (!mSearch->mListing.Next(mSearch->mCurrent)) {
    mLastError = ErrorNoMoreEntries;
    return false;
  }
  return Accept();
}

void DirectoryEnumerator::Close() {
  if (mSearch && mSearch->mListing.IsOpen()) {
    mSearch->mListing.Close();
    mLastError = 0;
  }
}

}  // namespace tbx
