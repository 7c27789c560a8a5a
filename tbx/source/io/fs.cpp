// The io layer's path authority: location roots, path resolution with alternate
// roots and the asset manifest, alternate data directories, and the Linux
// directory operations behind them.
#include "tbx/io/fs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/files.h"
#include "tbx/core/alloc.h"
#include "tbx/core/assert.h"
#include "developerCheck.h"
#include "tbx/core/inlines.h"
#include "tbx/core/strings.h"
#include "tbx/debug/console.h"
#include "tbx/debug/logger.h"
#include "tbx/fs2/fileSystem.h"
#include "tbx/io/archiveRegistry.h"
#include "tbx/io/checksumRegistry.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/paths.h"

namespace tbx {

namespace {

// The login whose runs report first-generation io use while fs2 is up.
constexpr const char* kDeveloperLogin = "tbxdev";

// Set by the Fs constructor and cleared by its destructor. The global forms at the end of the file
// test it and answer false, null or "" while there is no Fs.
Fs* sFs = nullptr;

// Only the first slot starts as "."; the others start as empty strings.
char gAlternateDataDirs[kAlternateDataDirCount][kAlternateDataDirLength] = {"."};
bool gAlternateDataDirsEnabled = true;

// Logical name -> stored name, filled by LoadManifest and never emptied.
std::map<std::string, std::string>& GetManifest() {
  // Built on first use. No lock guards the map, so a LoadManifest must not overlap a Resolve on
  // another thread.
  static std::map<std::string, std::string> manifest;
  return manifest;
}

// Location number: the location bits divided by 0x400.
uint32_t LocationOf(uint32_t flags) { return (flags & LocationMask) / 0x400; }

// The operating system's side of Fs on Linux.
class FsImplLinux : public Fs::Impl {
 public:
  bool MakeDir(const char* path) override { return platform::files::MakeDirectory(path); }

  bool RemoveDir(const char* path) override {
    // The folder is emptied before it is removed. The result of the emptying is dropped: only the
    // final removal decides the answer.
    RemoveDirContents(path);
    return platform::files::RemoveDirectory(path);
  }

  bool RemoveDirContents(const char* path) override { return RemoveFolderContents(path); }

  bool Exists(const char* path) override { return platform::files::Exists(path); }

  void GetCwd(size_t length, char* buffer) override {
    Strcpy(buffer, length, platform::files::GetCurrentDirectory().c_str());
  }

  void SetCwd(const char* path) override { platform::files::SetCurrentDirectory(path); }
};

// The state of the manifest scramble advances from the decoded byte, the key,
// the position and the two bytes decoded before it.
uint8_t NextScrambleState(uint8_t state, uint8_t decoded, uint8_t key, size_t position, uint8_t previous,
                          uint8_t beforePrevious) {
  // The sum is cut to its low eight bits. With state 7, decoded byte 65, key 7, position 0 and no
  // earlier bytes it is 35 + 65 + 7 = 107.
  return static_cast<uint8_t>(state * 5u + decoded + (key ^ beforePrevious) + (position & 0xFF) +
                              previous * 3u);
}

}  // namespace

bool IsTbxDevelopper() {
  const char* user = std::getenv("USER");
  return user != nullptr && std::strcmp(user, kDeveloperLogin) == 0;
}

// ---------------------------------------------------------------------------
// Fs::Impl: every operation but the copy needs the operating system.

bool Fs::Impl::MakeDir(const char*) { return false; }
bool Fs::Impl::RemoveDir(const char*) { return false; }
bool Fs::Impl::RemoveDirContents(const char*) { return false; }
bool Fs::Impl::Exists(const char*) { return false; }

// Leaves a terminated empty string, so a caller can read the buffer even when no system
// implementation filled it.
void Fs::Impl::GetCwd(size_t length, char* buffer) {
  if (buffer && length) buffer[0] = '\0';
}

void Fs::Impl::SetCwd(const char*) {}

bool Fs::Impl::CopyFile(const char* source, uint32_t sourceFlags, const char* destination,
                        uint32_t destinationFlags) {
  TBX_ASSERT_IO_DEVELOPER_CHECK();
  FileStream from(source, sourceFlags | Read);
  // The destination is truncated on opening: open it only when there is
  // something to copy, so a missing source does not wipe it.
  if (!from.IsOpened()) return false;
  FileStream to(destination, destinationFlags | Write | Create | Truncate);
  if (!to.IsOpened()) return false;
  char block[1024];
  // A source of 2500 bytes goes over as 1024, 1024 and 452, and the read that returns 0 ends the
  // copy. An empty source therefore succeeds and leaves an empty destination.
  for (;;) {
    const int32_t count = from.Read(block, sizeof(block));
    if (count == 0) return true;
    // The negative count is tested first, so it never reaches the cast to unsigned. A short write
    // counts as failure, and the blocks already written stay in the destination.
    if (count < 0 || to.Write(block, static_cast<uint32_t>(count)) != count) return false;
  }
}

// ---------------------------------------------------------------------------
// Fs

const char Fs::kManifestTrailer[7] = "@MFEnd";

Fs::Fs() {
  TBX_ASSERT(sFs == 0);
  sFs = this;
  // Adding and removing roots only reorders these pointers; the entries stay where they are in
  // mAlternateRoots.
  for (int i = 0; i < kMaxAlternateRoots; ++i) mAlternateRootOrder[i] = &mAlternateRoots[i];
  void* memory = Alloc(sizeof(FsImplLinux));
  if (memory) {
    mImpl = new (memory) FsImplLinux();
    mImpl->Init();
  }
}

Fs::~Fs() {
  // The object was built by placement new in memory from Alloc, so it is destroyed by hand and the
  // memory given back to Free; a plain delete would not match.
  if (mImpl) {
    mImpl->~Impl();
    Free(mImpl);
  }
  // An Fs that is not the registered one leaves the pointer to the other in place.
  if (sFs == this) sFs = nullptr;
}

// Location bits of 0x800 divide to 2, the temporary root; 0 and numbers without a case give the
// data root. No lock is taken and the pointer leads into the stored string, so it is good only
// until that root is set again. CopyRoot is the form to use when other threads may set roots.
const char* Fs::GetRoot(uint32_t flags) {
  switch (LocationOf(flags)) {
    case 1:
      return mHomeRoot.c_str();
    case 2:
      return mTempRoot.c_str();
    case 3:
      return mRoot3.c_str();
    case 4:
      return mRoot4.c_str();
    case 6: {
      char buffer[2048];
      // Without an implementation the answer is then an empty string, not whatever the stack held.
      buffer[0] = '\0';
      if (mImpl) mImpl->GetCwd(sizeof(buffer), buffer);
      // One copy per thread: loaders on several threads ask at once.
      thread_local std::string cwd;
      cwd = buffer;
      return cwd.c_str();
    }
    default:
      return mDataRoot.c_str();
  }
}

std::string Fs::CopyRoot(uint32_t flags) {
  // The working directory uses none of the guarded strings, so it needs no lock. For the others
  // the returned string is built before the lock is released.
  if (LocationOf(flags) == 6) return GetRoot(flags);
  std::lock_guard<std::mutex> lock(mRootsMutex);
  return GetRoot(flags);
}

void Fs::SetDataRoot(const char* path) { SetRoot(LocationData, path); }
void Fs::SetHomeRoot(const char* path) { SetRoot(LocationHome, path); }
void Fs::SetTempRoot(const char* path) { SetRoot(LocationTemp, path); }

void Fs::SetRoot(uint32_t flags, const char* path) {
  // Copied before any root is assigned, so the path may be a pointer that GetRoot returned.
  const std::string text = path ? path : "";
  std::lock_guard<std::mutex> lock(mRootsMutex);
  switch (LocationOf(flags)) {
    case 0:
      mDataRoot = text;
      break;
    case 1:
      mHomeRoot = text;
      break;
    case 2:
      mTempRoot = text;
      break;
    case 3:
      mRoot3 = text;
      break;
    case 4:
      mRoot4 = text;
      break;
    case 6:
      // Nothing is stored for this location: the working directory itself changes, and with it the
      // meaning of relative roots such as the default data root ".".
      if (mImpl) mImpl->SetCwd(text.c_str());
      break;
    default:
      break;
  }
}

// On Linux "APPDATA" becomes the XDG data folder ($XDG_DATA_HOME, else
// ~/.local/share) and "TEMP" the temporary folder ($TMPDIR, else /tmp). The
// Windows temporary folder belongs to one user while /tmp is shared, so the
// temporary root carries the user's name ($USER) after the program name.
void Fs::SetUpDefaultRoots(const char* programName, int platformFlags, const char* programFolder) {
  // This must come before the working directory is read below, because the fallback "home" and
  // "tmp" folders are placed under it. Bit 1 of platformFlags keeps the directory as it is.
  if ((platformFlags & 1) == 0 && programFolder && programFolder[0])
    platform::files::SetCurrentDirectory(programFolder);
  const std::string program = programName && programName[0] ? programName : "UnknownAppName";
  const std::string cwd = platform::files::GetCurrentDirectory();
  std::lock_guard<std::mutex> lock(mRootsMutex);
  mDataRoot = ".";

  const std::string appData = platform::files::GetAppDataFolder();
  // Bit 2 forces the local "home" folder, as bit 4 does for "tmp" below; an unknown system folder
  // has the same effect.
  if ((platformFlags & 2) || appData.empty())
    mHomeRoot = JoinPath(cwd, "home");
  else
    mHomeRoot = JoinPath(appData, "hollenby", program);

  const std::string temp = platform::files::GetTempFolder();
  if ((platformFlags & 4) || temp.empty()) {
    mTempRoot = JoinPath(cwd, "tmp");
  } else {
    const char* user = std::getenv("USER");
    // Program "demo" and user "u1" give "demo-u1" under the temporary folder. A name holding "/"
    // would add a folder level, so it is left out, as is an empty one.
    mTempRoot = JoinPath(temp, user && user[0] && !std::strchr(user, '/') ? program + "-" + user : program);
  }

  platform::files::MakeDirectories(mHomeRoot);
  platform::files::MakeDirectories(mTempRoot);
}

// Rewrites the path in stages: separators and case, then the manifest, then the root or an
// alternate root. The returned flags are the given ones plus whatever the manifest or the
// alternate root adds, so the caller should go on with the result and not with its own flags.
uint32_t Fs::Resolve(const char* path, uint32_t flags, char* buffer, size_t length) {
  TBX_ASSERT_IO_DEVELOPER_CHECK();
  // The buffer is cleared before the path is read, so the path must not point into it.
  if (buffer && length) buffer[0] = '\0';
  uint32_t result = flags;
  // A copy: another thread may set the root meanwhile.
  const std::string root = CopyRoot(flags);
  // The path as given is used as it is unless something below rewrites it;
  // a rewritten path is kept in "copy". Either way work.data() ends with a
  // terminator, as JoinPaths needs.
  std::string copy;
  std::string_view work = path ? path : "";
  // Paths from data and users may use "\": "/" is what reaches the OS.
  if (mLowerCase || work.find('\\') != std::string_view::npos) {
    copy = work;
    NormalizeSeparators(copy);
    if (mLowerCase)
      for (char& c : copy) c = ToLower(c);
    work = copy;
  }

  const auto& manifest = GetManifest();
  if (!manifest.empty()) {
    // The manifest is keyed by names without "./" or the root. With root "data", "data/gfx/a.png"
    // is looked up as "gfx/a.png"; the min covers a path equal to the root, which has no separator
    // after it. Only the lookup uses the shortened name.
    std::string_view logical = work;
    if (logical.starts_with("./")) logical.remove_prefix(2);
    if (!root.empty() && logical.starts_with(root))
      logical.remove_prefix(std::min(root.size() + 1, logical.size()));
    const auto found = manifest.find(std::string(logical));
    if (found != manifest.end()) {
      // Assigning to the copy may move its text, so the view is pointed at it again at once.
      copy = found->second;
      work = copy;
      result |= ScrambledHeader | VerifyChecksum;
    }
  }

  bool fits = true;
  // A path with a drive letter, or one that already begins with the root, is not joined to it
  // again. An empty root matches every path, so alternate roots are then not consulted.
  if ((work.size() >= 2 && work[1] == ':') || work.compare(0, root.size(), root) == 0) {
    fits = JoinPaths(buffer, length, 1, work.data());
  } else if (work.empty() || work[0] != '/') {
    // An empty path comes here too when the root is not empty, and so names the root itself.
    // CopyDataTree and RemoveCopiedData rely on this.
    fits = JoinPaths(buffer, length, 2, root.data(), work.data());
  } else {
    // "/name/rest": the first alternate root whose name begins with "name".
    std::optional<AlternateRoot> match;
    const size_t second = work.find('/', 1);
    // "/mus/a.ogg" has its second slash at 4, so the component is "mus", which matches a root
    // named "music", and the rest is "a.ogg". Requiring more than 1 rejects "//x", whose empty
    // component would match the first root.
    if (second != std::string_view::npos && second > 1) {
      const std::string_view component(work.data() + 1, second - 1);
      // The matching entry is copied whole, so the join below can run after the lock is released
      // even if another thread reuses the slot.
      std::lock_guard<std::mutex> lock(mRootsMutex);
      for (int i = 0; i < mAlternateRootCount && !match; ++i)
        if (std::string_view(mAlternateRootOrder[i]->name).starts_with(component))
          match = *mAlternateRootOrder[i];
    }
    if (match) {
      fits = JoinPaths(buffer, length, 3, root.data(), match->path.c_str(), work.data() + second + 1);
      result |= match->flags;
    } else {
      fits = JoinPaths(buffer, length, 1, work.data());
    }
  }
  if (!fits && buffer && length) Log("io", 2, "path too long to resolve: %s\n", work.data());
  return result;
}

bool Fs::AddAlternateRoot(const char* name, const char* path, uint32_t flags) {
  TBX_ASSERT_IO_DEVELOPER_CHECK();
  std::lock_guard<std::mutex> lock(mRootsMutex);
  if (mAlternateRootCount >= kMaxAlternateRoots || name == nullptr) return false;
  // Entries from the count upwards are spare and may hold the values of a removed root, so all
  // three fields are written. The name must come without a leading slash, since Resolve compares
  // it with the text after the slash.
  AlternateRoot* entry = mAlternateRootOrder[mAlternateRootCount++];
  entry->name = name;
  entry->path = path ? path : "";
  // Resolve fixes separators before it joins this path in, so they have to be right already.
  NormalizeSeparators(entry->path);
  entry->flags = flags;
  return true;
}

bool Fs::RemoveAlternateRoot(const char* name) {
  std::lock_guard<std::mutex> lock(mRootsMutex);
  if (mAlternateRootCount == 0) return false;
  // The answer is false only when there are no roots at all; a null or unknown name still gives
  // true.
  if (name == nullptr) return true;
  for (int i = 0; i < mAlternateRootCount; ++i) {
    if (mAlternateRootOrder[i]->name == name) {
      // Keeps the used pointers at the front and the freed entry just behind them for the next
      // add. Removing A from A, B, C leaves C, B, so the search order changes as well.
      std::swap(mAlternateRootOrder[i], mAlternateRootOrder[mAlternateRootCount - 1]);
      --mAlternateRootCount;
      break;
    }
  }
  return true;
}

// Needs the exact name, whereas Resolve accepts a beginning of it. The pointer leads into the
// entry and lasts until the slot is filled again.
const char* Fs::GetAlternateRoot(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < mAlternateRootCount; ++i)
    if (mAlternateRootOrder[i]->name == name) return mAlternateRootOrder[i]->path.c_str();
  return nullptr;
}

bool Fs::MakeDir(const char* path, uint32_t flags) {
  char resolved[2048];
  Resolve(path, flags, resolved, sizeof(resolved));
  return mImpl && resolved[0] && mImpl->MakeDir(resolved);
}

bool Fs::RemoveDir(const char* path, uint32_t flags) {
  char resolved[2048];
  Resolve(path, flags, resolved, sizeof(resolved));
  // The contents go with the folder. An empty path means the root of the location, so this can
  // delete a whole location; a path that resolves to nothing is refused.
  return mImpl && resolved[0] && mImpl->RemoveDir(resolved);
}

bool Fs::RemoveDirContents(const char* path, uint32_t flags) {
  char resolved[2048];
  Resolve(path, flags, resolved, sizeof(resolved));
  return mImpl && resolved[0] && mImpl->RemoveDirContents(resolved);
}

// With flat names (the registry's switch or FlatName in the flags) the
// archive registry is asked first; the disk answers for everything else.
bool Fs::Exists(const char* path, uint32_t flags) {
  char resolved[2048];
  // The resolved flags are the ones to ask with, because an alternate root may have added
  // FlatName.
  const uint32_t resolvedFlags = Resolve(path, flags, resolved, sizeof(resolved));
  if (resolved[0] && GetArchiveRegistry().IsFlat(resolvedFlags) && GetArchiveRegistry().Exists(resolved))
    return true;
  return mImpl && resolved[0] && mImpl->Exists(resolved);
}

// Takes the path as the system sees it: no root, alternate root or manifest is applied, so a
// caller with a location must resolve first.
bool Fs::RemoveFile(const char* path) { return path && platform::files::RemoveFile(path); }

bool Fs::CopyFile(const char* source, uint32_t sourceFlags, const char* destination,
                  uint32_t destinationFlags) {
  return mImpl && mImpl->CopyFile(source, sourceFlags, destination, destinationFlags);
}

namespace {

// Expects the enumerator to stand on its first entry, with "found" telling whether there is one.
// Each folder is made before its children are copied, and a failed copy does not stop the walk.
void CopyTree(Fs& fs, DirectoryEnumerator& folder, bool found) {
  for (; found; found = folder.FindNext()) {
    const std::string path = JoinPath(folder.GetDirectory(), folder.GetName());
    if (folder.IsDirectory()) {
      fs.MakeDir(path.c_str(), Location4);
      Console::Print("dir: %s\n", path.c_str());
      DirectoryEnumerator child;
      // The argument is evaluated before the call, so the child is already on its first entry when
      // the recursion begins.
      CopyTree(fs, child, child.FindFirstIn(folder, folder.GetName().c_str(), folder.GetFlags()));
    } else {
      Console::Print("copy %s from data to home\n", path.c_str());
      fs.CopyFile(path.c_str(), LocationData, path.c_str(), Location4);
    }
  }
}

}  // namespace

void Fs::CopyDataTree() {
  MakeDir("", Location4);
  DirectoryEnumerator data;
  CopyTree(*this, data,
           data.FindFirst(".", static_cast<uint32_t>(LocationData) | ListDirectories | ListFiles));
}

// Deletes everything under the root of Location4, including files that CopyDataTree did not put
// there.
void Fs::RemoveCopiedData() { RemoveDir("", Location4); }

// The state advances from the plain byte, which DecodeManifest recovers, so both sides run through
// the same states. With key 7, bytes 65 and 66 become 72 and 173, the second state being 107. The
// trailer is not added here: the text must already end with it.
void Fs::EncodeManifest(std::string& bytes, uint8_t key) {
  uint8_t state = key;
  uint8_t previous = 0;
  uint8_t beforePrevious = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t plain = static_cast<uint8_t>(bytes[i]);
    bytes[i] = static_cast<char>(static_cast<uint8_t>(plain + state));
    state = NextScrambleState(state, plain, key, i, previous, beforePrevious);
    // The older byte has to be moved first, or both would hold the current one.
    beforePrevious = previous;
    previous = plain;
  }
}

void Fs::DecodeManifest(std::string& bytes, uint8_t key) {
  uint8_t state = key;
  uint8_t previous = 0;
  uint8_t beforePrevious = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The subtraction wraps at 256: stored 3 with state 250 gives 9. A wrong byte also disturbs
    // the state for those after it, which is why a trailer at the very end can tell a bad key or
    // damaged text.
    const uint8_t plain = static_cast<uint8_t>(static_cast<uint8_t>(bytes[i]) - state);
    bytes[i] = static_cast<char>(plain);
    state = NextScrambleState(state, plain, key, i, previous, beforePrevious);
    beforePrevious = previous;
    previous = plain;
  }
}

bool Fs::LoadManifest(const char* path, uint8_t key) {
  if (path == nullptr) return false;
  const std::string base = path;
  // The results are not looked at: a manifest loads without these lists, and what they added stays
  // even if the manifest is then refused.
  ChecksumRegistry::Load((base + ".crc").c_str(), false);
  ChecksumRegistry::Load((base + ".dyn.crc").c_str(), true);

  std::string text;
  {
    FileStream stream(path, Read);
    if (!stream.IsOpened()) return false;
    text.resize(stream.GetSize());
    // A folder opens on Linux but cannot be read.
    if (!text.empty() &&
        stream.Read(text.data(), static_cast<uint32_t>(text.size())) != static_cast<int32_t>(text.size()))
      return false;
  }
  DecodeManifest(text, key);
  const size_t trailerLength = sizeof(kManifestTrailer) - 1;
  // The length test keeps the subtraction from wrapping and also refuses an empty file. Nothing
  // has been added to the manifest map yet at this point.
  if (text.size() < trailerLength ||
      text.compare(text.size() - trailerLength, trailerLength, kManifestTrailer) != 0)
    return false;
  text.resize(text.size() - trailerLength);

  // Records of three tokens: stored name, logical name, checksum.
  std::vector<std::pair<std::string, uint32_t>> tokens;
  ChecksumRegistry::Parse(text.data(), text.size(), false, tokens);
  auto& manifest = GetManifest();
  // Adding to the index avoids a size minus 2 that would wrap for short lists. Of seven tokens,
  // records start at 0 and 3 and the last token is ignored.
  for (size_t i = 0; i + 2 < tokens.size(); i += 3) {
    uint32_t checksum = 0;
    // A malformed checksum ends the reading; the records before it stay and the load still counts
    // as done.
    if (!ChecksumRegistry::ParseChecksum(tokens[i + 2].first, checksum)) break;
    const std::string& stored = tokens[i].first;
    const std::string& logical = tokens[i + 1].first;
    // A repeated logical name takes the latest stored name, also across several manifests. Names
    // are kept as written, so they must have the form Resolve looks up: "/" separators, no root,
    // and lower case if that is switched on.
    manifest[logical] = stored;
    ChecksumRegistry::SetEntry(logical.c_str(), checksum, false);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Global forms

Fs* GetFs() { return sFs; }

bool MakeDir(const char* path, uint32_t flags) { return sFs && sFs->MakeDir(path, flags); }

bool AddAlternateRoot(const char* name, const char* path, uint32_t flags) {
  return sFs && sFs->AddAlternateRoot(name, path, flags);
}

// Without an Fs only the separators are fixed: no root is joined and the flags come back
// unchanged.
uint32_t ResolveLocation(const char* path, uint32_t flags, char* buffer, size_t length) {
  if (sFs) return sFs->Resolve(path, flags, buffer, length);
  TBX_ASSERT_IO_DEVELOPER_CHECK();
  std::string work = path ? path : "";
  NormalizeSeparators(work);
  JoinPaths(buffer, length, 1, work.c_str());
  return flags;
}

bool RemoveAlternateRoot(const char* name) { return sFs && sFs->RemoveAlternateRoot(name); }
const char* GetAlternateRoot(const char* name) { return sFs ? sFs->GetAlternateRoot(name) : nullptr; }
const char* GetHomeDir() { return sFs ? sFs->GetHomeRoot() : ""; }
const char* GetTempDir() { return sFs ? sFs->GetTempRoot() : ""; }
// The text belongs to the calling thread and is overwritten by its next request for the working
// directory.
const char* GetCurrentDir() { return sFs ? sFs->GetRoot(LocationCwd) : ""; }
bool RemoveFile(const char* path) { return sFs && sFs->RemoveFile(path); }
bool FileExists(const char* path) { return FileExists(path, LocationData); }
bool FileExists(const char* path, uint32_t flags) { return sFs && sFs->Exists(path, flags); }

void SetLowerCasePaths(bool lowerCase) {
  if (sFs) sFs->SetLowerCasePaths(lowerCase);
}

bool GetLowerCasePaths() { return sFs && sFs->GetLowerCasePaths(); }

void SetAlternateDataDir(int idx, const char* dir) {
  TBX_ASSERT_IO_DEVELOPER_CHECK();
  TBX_ASSERT(idx >= 0 && idx < TBX_ASIZEOF(gAlternateDataDirs));
  if (dir == nullptr) dir = "";
  TBX_ASSERT_MSG(std::strlen(dir) < sizeof(gAlternateDataDirs[0]),
                 "strlen(dir) < TBX_ASIZEOF(gAlternateDataDirs[0])");
  // The limits are tested again for the case where the asserts do not stop the program. A text as
  // long as the slot is refused, as the terminator needs a place; the slot then keeps its old
  // value.
  if (idx < 0 || idx >= kAlternateDataDirCount || std::strlen(dir) >= kAlternateDataDirLength) return;
  Strcpy(gAlternateDataDirs[idx], dir);
}

const char* GetAlternateDataDir(int idx) {
  if (idx < 0 || idx >= kAlternateDataDirCount) return "";
  return gAlternateDataDirs[idx];
}

// Switching off only makes the count 0, so loops over it do nothing; the slots keep their texts
// and can still be read by index.
int GetAlternateDataDirCount() { return gAlternateDataDirsEnabled ? kAlternateDataDirCount : 0; }
void SetAlternateDataDirsEnabled(bool enabled) { gAlternateDataDirsEnabled = enabled; }
bool AreAlternateDataDirsEnabled() { return gAlternateDataDirsEnabled; }

}  // namespace tbx
