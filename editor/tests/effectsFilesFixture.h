// What the tests of effects files share: a temporary folder the files are
// written to byte for byte, and the editor log whose error lines the readers
// and writers leave.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogManager/LogManager.h"
#include "Orvane/EditorFileSystem.h"
#include "scopedCustomFolders.h"
#include "testSupport.h"

namespace effects_files_test {

class CEffectsFilesFixture : public testing::Test {
 protected:
  explicit CEffectsFilesFixture(const char* folderPrefix) : m_folder(folderPrefix) {
    m_log.EnableConsole(false);
    // Reading a project moves the editor file system's working directory,
    // and the process's, to the project's folder and back to the one the
    // file system had: the tests start from none, whatever folder an earlier
    // test left there (a solution's, removed since), so the process never
    // stays in the test's folder once it is removed.
    GetEditorFileSystem()->orvane::io::CTbxFileSystem::changeWorkingDirectoryTo("");
  }

  std::string WriteFile(const std::vector<unsigned char>& bytes, const char* name) const {
    const std::string path = (m_folder.path() / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  bool LoggedError(const wxString& text) const {
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_ERROR && entry->m_text == text) return true;
    return false;
  }

  CLogManager m_log;
  lanthorn::test::ScopedTempDir m_folder;
  // Both working directories are put back before the folder is removed.
  lanthorn::test::ScopedWorkingDirectory m_processFolder{std::filesystem::current_path()};
  lanthorn::test::ScopedCustomFolders m_fileSystemFolders;
};

}  // namespace effects_files_test
