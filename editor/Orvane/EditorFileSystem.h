// The editor's engine file system: the engine's file system with search
// folders that can be put in front of or behind the others, as the open
// solution's content folders need.
#pragma once

#include "orvane/io/CTbxFileSystem.h"

class CEditorFileSystem : public orvane::io::CTbxFileSystem {
 public:
  CEditorFileSystem() = default;

  // Adds a folder to the search folders that file look-ups try, first or
  // last. The folder is added even when it does not exist yet.
  bool AddSearchFolder(const char* folder, bool atFront);
  // The folder readers look their files up when asked, so there is no index
  // to rebuild; kept for callers that rescan after folders changed on disk.
  void RescanSearchFolders() {}
  // The folder paths in search order, each ending with '/'.
  std::vector<std::string> GetSearchFolders() const;

  // Changes the engine's working directory; a folder that does not exist is
  // reported (" Path: <path> cannot be found. ") and refused.
  bool changeWorkingDirectoryTo(const char* path) override;
};

// The editor's one engine file system, made on first use.
CEditorFileSystem* GetEditorFileSystem();
