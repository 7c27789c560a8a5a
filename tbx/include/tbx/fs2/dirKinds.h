// Directory handles made by the resolving layer: the recursive listing of a
// tree, the listing merged over search paths, and the listing of one folder
// of a directory index.
#pragma once

#include <vector>

#include "tbx/fs2/fileSystem.h"

namespace tbx::fs2 {

// Depth first; a directory's own entry comes before its contents. Links to
// folders are listed, never entered (the back end reports them as files).
class RecursiveDir : public Dir {
 public:
  RecursiveDir(FileSystem* owner, const Path& path, uint32_t flags, uint32_t extra);

  const DirEntry* GetEntry() override;
  bool IsValid() override;
  Path GetPath() override;
  FileSystem* GetFileSystem() override;
  void MoveNext() override;
  void FetchEntry() override;

 private:
  std::vector<intrusive_ptr<Dir>> mStack;
};

// The same relative folder under each search path of the owner in turn;
// search paths that lack the folder are skipped.
class MergedDir : public Dir {
 public:
  MergedDir(FileSystem* owner, const Path& path, uint32_t flags, uint32_t extra);

  const DirEntry* GetEntry() override;
  bool IsValid() override;
  Path GetPath() override;
  FileSystem* GetFileSystem() override;
  void MoveNext() override;
  void FetchEntry() override;

 private:
  void OpenNextMember();

  intrusive_ptr<Dir> mMember;
  MountPointList mSearchPaths;
};

class IndexData;

// One folder of a directory index: its subfolders, then its files.
class IndexDir : public Dir {
 public:
  IndexDir(FileSystem* owner, IndexData* index, uint16_t folder, const Path& path, uint32_t flags, uint32_t extra);

  bool IsValid() override;
  void MoveNext() override { ++mPosition; }
  void FetchEntry() override;

 private:
  uint16_t mFolder;
  uint32_t mPosition = 0;
  intrusive_ptr<IndexData> mIndex;
};

}  // namespace tbx::fs2
