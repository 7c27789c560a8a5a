// The back end of the virtual file system over POSIX: folders made, moved,
// copied and removed, status queries, io2 files and directory listings, the
// global file system's set-up and the program's folders.
#pragma once

#include "tbx/fs2/fileSystem.h"
#include "platform/directory.h"

namespace tbx::fs2 {

class FileSystemPosix : public FileSystem {
 public:
  explicit FileSystemPosix(const Path& root) : FileSystem(root) {}

  bool Mkdir(const Path& path) override;
  // Never replaces an existing target.
  bool Move(const Path& from, const Path& to) override;
  // Links are removed, never followed.
  bool Remove(const Path& path, bool recursive) override;
  bool Copy(const Path& from, const Path& to, bool recursive) override;
  FileStatus GetStatusV(const Path& path) override;
  intrusive_ptr<io2::File> OpenV(const Path& path, uint32_t mode) override;
  intrusive_ptr<Dir> OpenDirV(const Path& path, uint32_t flags, uint32_t tag) override;
  // The path handed to the system: root-relative paths joined with the root.
  std::string OsPath(const Path& path) const;

 protected:
  // Records the calling thread's errno for the operation.
  void RecordSystemError(const char* operation);
};

// A listing of one folder. Links are described as themselves (files), so a
// recursive walk never follows them.
class DirPosix : public Dir {
 public:
  DirPosix(FileSystem* owner, const Path& path, uint32_t flags, uint32_t extra);
  ~DirPosix() override;

  bool IsValid() override { return mValid; }
  void MoveNext() override;
  void FetchEntry() override;

 private:
  bool NextUsable();

  platform::files::DirectoryListing mListing;
  platform::files::EntryInfo mInfo;
  bool mValid = false;
};

// Installs a FileSystemPosix over the root as the global file system (the
// working directory becomes the root); a second call only logs.
void Init(const Path& root);
intrusive_ptr<FileSystem> CreateFileSystemPosix(const Path& root);
Path GetExecutablePath();
Path GetExecutableDir();
Path GetCurrentDir();
Path ChangeCurrentDir(const Path& path);
// "<application data>/hollenby/<program>" and "<temporary folder>/<program>-<user>",
// the home and temporary roots of Fs::SetUpDefaultRoots; not created here.
Path GetAppDataRoot();
Path GetTempRoot();
// The program name of an executable path: its file name before ".exe".
std::string GetProgramName(const Path& executable);

}  // namespace tbx::fs2
