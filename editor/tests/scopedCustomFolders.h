// The custom folders and the working directory of the editor's file system as
// a test found them, put back when the test ends: opening a solution mounts
// its content folders there, and a solution destroyed without a close leaves
// them mounted (the program is ending), which later tests of the process
// would find; loading a level makes its folder the working directory, a
// folder the test removes at its end.
#pragma once

#include <string>
#include <vector>

#include "Orvane/EditorFileSystem.h"

namespace lanthorn::test {

class ScopedCustomFolders {
 public:
  ScopedCustomFolders()
      : m_fileSystem(GetEditorFileSystem()),
        m_folders(m_fileSystem->GetCustomFolders()),
        m_workingDirectory(m_fileSystem->getWorkingDirectory()) {}
  ~ScopedCustomFolders() {
    // The file system's own record only: the process's working directory is
    // the test's to put back.
    m_fileSystem->orvane::io::CTbxFileSystem::changeWorkingDirectoryTo(m_workingDirectory.c_str());
    if (m_fileSystem->GetCustomFolders() == m_folders) return;
    for (const std::string& folder : m_fileSystem->GetCustomFolders()) m_fileSystem->removeFileArchive(folder.c_str());
    for (const std::string& folder : m_folders) m_fileSystem->AddCustomFolder(folder.c_str(), false);
  }
  ScopedCustomFolders(const ScopedCustomFolders&) = delete;
  ScopedCustomFolders& operator=(const ScopedCustomFolders&) = delete;

 private:
  // Not held: the process's own file system is never released.
  CEditorFileSystem* m_fileSystem;
  std::vector<std::string> m_folders;
  std::string m_workingDirectory;
};

}  // namespace lanthorn::test
