// The io layer's path authority: one root folder per location, resolution of
// framework paths (locations, alternate roots, the asset manifest), the
// alternate data directories and the platform's directory operations.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace tbx {

namespace fs2 {
// Whether the virtual file system is initialised (tbx/fs2/fileSystem.h). It
// never is in the editor.
bool IsInit();
}  // namespace fs2

// True when the user running the program is the framework's developer login.
// Read from the environment at every call ("USER" on Linux, where the
// original read "USERNAME").
bool IsTbxDevelopper();

class Fs {
 public:
  static constexpr int kMaxAlternateRoots = 16;

  // Platform object: the directory operations of the operating system.
  class Impl {
   public:
    virtual ~Impl() = default;
    virtual void Init() {}
    virtual bool MakeDir(const char* path);
    // Removes the folder with its contents.
    virtual bool RemoveDir(const char* path);
    // Removes what is inside the folder and keeps the folder.
    virtual bool RemoveDirContents(const char* path);
    virtual bool Exists(const char* path);
    virtual void GetCwd(size_t length, char* buffer);
    virtual void SetCwd(const char* path);
    // Copies through file streams. False when either file cannot be opened or
    // a block cannot be read or written.
    virtual bool CopyFile(const char* source, uint32_t sourceFlags, const char* destination,
                          uint32_t destinationFlags);
  };

  // Registers itself as the single instance and initialises its platform object.
  Fs();
  ~Fs();
  Fs(const Fs&) = delete;
  Fs& operator=(const Fs&) = delete;

  // The root of the location bits of `flags`; for the current-directory
  // location the working directory, read anew at every call. The text is
  // the root's until the root is set again; resolution (any thread) works on
  // a copy of its own.
  const char* GetRoot(uint32_t flags);
  // For the current-directory location the working directory is changed.
  void SetRoot(uint32_t flags, const char* path);
  const char* GetDataRoot() const { return mDataRoot.c_str(); }
  void SetDataRoot(const char* path);
  // Leaves the root as it is when path is null.
  void SetDataRootIfGiven(const char* path) {
    if (path) SetDataRoot(path);
  }
  const char* GetHomeRoot() const { return mHomeRoot.c_str(); }
  void SetHomeRoot(const char* path);
  const char* GetTempRoot() const { return mTempRoot.c_str(); }
  void SetTempRoot(const char* path);

  // Sets the roots as the application's platform layer does at start-up:
  // unless platformFlags has the value 1, a non-empty programFolder becomes
  // the working directory first; data "."; home and temporary as below, both
  // folders created. Value 2 puts home under the working directory, value 4
  // the temporary root.
  void SetUpDefaultRoots(const char* programName, int platformFlags, const char* programFolder = nullptr);

  // Turns a framework path and the location bits of `flags` into the path to
  // open, written to buffer (length bytes, terminator included). Returns the
  // flags to open with: resolution may add ScrambledHeader and VerifyChecksum
  // (manifest) and the flags of an alternate root. A result that does not fit
  // leaves buffer empty.
  uint32_t Resolve(const char* path, uint32_t flags, char* buffer, size_t length);

  // False when all entries are in use.
  bool AddAlternateRoot(const char* name, const char* path, uint32_t flags);
  // False only when no entry is in use.
  bool RemoveAlternateRoot(const char* name);
  // Null when no entry has the name.
  const char* GetAlternateRoot(const char* name) const;

  bool MakeDir(const char* path, uint32_t flags);
  bool RemoveDir(const char* path, uint32_t flags);
  bool RemoveDirContents(const char* path, uint32_t flags);
  bool Exists(const char* path, uint32_t flags = 0);
  // Deletes the file named exactly by path, without resolution.
  bool RemoveFile(const char* path);
  bool CopyFile(const char* source, uint32_t sourceFlags, const char* destination, uint32_t destinationFlags);

  // Copies the data tree into Location4's root, folders before their files.
  void CopyDataTree();
  // Removes Location4's root with everything in it.
  void RemoveCopiedData();

  void SetLowerCasePaths(bool lowerCase) { mLowerCase = lowerCase; }
  bool GetLowerCasePaths() const { return mLowerCase; }

  // Loads "<path>.crc" and "<path>.dyn.crc" into the checksum registry, then
  // the manifest at path, scrambled with `key`: afterwards its logical names
  // resolve to their stored names with header unscrambling and checksum
  // checking. False when the manifest cannot be read or is not one.
  bool LoadManifest(const char* path, uint8_t key);

  // The manifest's byte scramble. Decode undoes Encode with the same key; the
  // tool that writes manifests uses Encode.
  static void EncodeManifest(std::string& bytes, uint8_t key);
  static void DecodeManifest(std::string& bytes, uint8_t key);
  // Six characters that end every decoded manifest.
  static const char kManifestTrailer[7];

 private:
  // A copy of the root of the location bits, taken under the roots' lock.
  std::string CopyRoot(uint32_t flags);

  struct AlternateRoot {
    std::string name;
    std::string path;
    uint32_t flags = 0;
  };

  std::atomic<bool> mLowerCase{false};
  // Guards the root texts and the alternate roots: resolution runs on the
  // loading threads while the application may set a root.
  std::mutex mRootsMutex;
  std::string mDataRoot;
  std::string mHomeRoot;
  std::string mTempRoot;
  std::string mRoot4;
  std::string mRoot3;
  AlternateRoot mAlternateRoots[kMaxAlternateRoots];
  int mAlternateRootCount = 0;
  // The first mAlternateRootCount references are the live entries in table
  // order; removal exchanges references, so entries never move.
  AlternateRoot* mAlternateRootOrder[kMaxAlternateRoots];
  Impl* mImpl = nullptr;
};

// The one Fs; null while none exists.
Fs* GetFs();

// These reach the one Fs. Without one, paths resolve to themselves and the
// operations that need roots fail.
bool MakeDir(const char* path, uint32_t flags);
bool AddAlternateRoot(const char* name, const char* path, uint32_t flags);
uint32_t ResolveLocation(const char* path, uint32_t flags, char* buffer, size_t length);
bool RemoveAlternateRoot(const char* name);
const char* GetAlternateRoot(const char* name);
const char* GetHomeDir();
const char* GetTempDir();
const char* GetCurrentDir();
bool RemoveFile(const char* path);
bool FileExists(const char* path);
bool FileExists(const char* path, uint32_t flags);
void SetLowerCasePaths(bool lowerCase);
bool GetLowerCasePaths();

// Alternate data directories: 8 folders of fewer than 64 characters in which
// the file streams look for data before its own path. Entry 0 is "." at start.
constexpr int kAlternateDataDirCount = 8;
constexpr int kAlternateDataDirLength = 64;
// Refuses (after an assertion) a bad index or a text of 64 characters or more.
void SetAlternateDataDir(int idx, const char* dir);
// An empty text for an index out of range.
const char* GetAlternateDataDir(int idx);
// 8 while enabled, else 0.
int GetAlternateDataDirCount();
void SetAlternateDataDirsEnabled(bool enabled);
bool AreAlternateDataDirsEnabled();

}  // namespace tbx
