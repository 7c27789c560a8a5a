// The editor's engine file system: search folders in front of or behind the
// others, and a working directory that must exist.
#include "Orvane/EditorFileSystem.h"

#include <filesystem>
#include <string>

#include "LogManager/LogManager.h"
#include "tbx/core/readWriteMutexLock.h"

bool CEditorFileSystem::AddSearchFolder(const char* folder, bool atFront) {
  if (folder == nullptr) return false;
  boost::intrusive_ptr<orvane::io::CFolderArchive> archive(
      new orvane::io::CFolderArchive(this, folder, true, true));
  tbx::ReadWriteMutexLock& lock = getArchiveLock();
  lock.WriteLock();
  if (atFront)
    mFolderArchives.insert(mFolderArchives.begin(), archive);
  else
    mFolderArchives.push_back(archive);
  lock.WriteUnlock();
  return true;
}

std::vector<std::string> CEditorFileSystem::GetSearchFolders() const {
  std::vector<std::string> folders;
  tbx::ReadWriteMutexLock& lock = getArchiveLock();
  lock.ReadLock();
  for (const auto& archive : mFolderArchives) folders.push_back(archive->getFolderPath());
  lock.ReadUnlock();
  return folders;
}

bool CEditorFileSystem::changeWorkingDirectoryTo(const char* path) {
  std::error_code error;
  if (path == nullptr || !std::filesystem::is_directory(path, error)) {
    if (CLogManager* log = CLogManager::GetSingleton())
      log->LogWarning(wxString(" Path: ") + wxString::FromUTF8(path ? path : "") + " cannot be found. ");
    return false;
  }
  return CTbxFileSystem::changeWorkingDirectoryTo(path);
}

CEditorFileSystem* GetEditorFileSystem() {
  // Left alive to the end of the process: engine code may look files up
  // while other static objects are destroyed.
  static CEditorFileSystem* fileSystem = new CEditorFileSystem;
  return fileSystem;
}
