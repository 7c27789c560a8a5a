// What the tests of effects files share: a temporary folder the files are
// written to byte for byte, and the editor log whose error lines the readers
// and writers leave.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogManager/LogManager.h"
#include "testSupport.h"

namespace effects_files_test {

class CEffectsFilesFixture : public testing::Test {
 protected:
  explicit CEffectsFilesFixture(const char* folderPrefix) : m_folder(folderPrefix) { m_log.EnableConsole(false); }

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
};

}  // namespace effects_files_test
