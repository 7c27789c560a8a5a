// File systems that a test makes over folders of its own. A search path or a
// mount point that names its own file system keeps that file system alive:
// the thread's search paths until the thread ends, the shared ones and the
// mount points to the end of the process. They are dropped when the test
// ends, so its file systems end with it.
#pragma once

#include <filesystem>
#include <vector>

#include "tbx/fs2/fileSystemPosix.h"

namespace tbx_test {

class MadeFileSystems {
 public:
  MadeFileSystems() = default;
  ~MadeFileSystems() {
    for (const tbx::intrusive_ptr<tbx::fs2::FileSystem>& fs : mMade) {
      fs->GetThreadSearchPaths()->Clear();
      fs->GetSharedSearchPaths()->Clear();
      while (!fs->GetMountPoints().empty())
        if (!fs->RemoveMountPoint(fs->GetMountPoints().front().alias)) break;
    }
  }
  MadeFileSystems(const MadeFileSystems&) = delete;
  MadeFileSystems& operator=(const MadeFileSystems&) = delete;

  tbx::intrusive_ptr<tbx::fs2::FileSystem> Posix(const std::filesystem::path& root) {
    mMade.push_back(tbx::fs2::CreateFileSystemPosix(tbx::fs2::Path(root.string())));
    return mMade.back();
  }

 private:
  std::vector<tbx::intrusive_ptr<tbx::fs2::FileSystem>> mMade;
};

}  // namespace tbx_test
