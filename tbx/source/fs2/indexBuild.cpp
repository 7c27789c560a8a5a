// Building directory indexes from live file systems: one tree of a file
// system, or everything reachable through its search paths merged through a
// temporary tree of path information nodes that drops duplicates.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "perThread.h"
#include "tbx/core/assert.h"
#include "tbx/fs2/indexData.h"

namespace tbx::fs2 {

// A node of the merged tree that BuildIndex makes: the search paths are scanned into nodes keyed
// by their path below the scanned base, then the tree is sorted and copied into an index, folders
// first. PathInfoMap owns the nodes; the pointers here own nothing, so the map and the base paths
// must outlive the copying.
struct PathInfo {
  int32_t type = kTypeNone;
  std::string name;
  std::vector<PathInfo*> children;
  PathInfo* parent = nullptr;
  FileSystem* source = nullptr;
  const Path* sourcePath = nullptr;
  int64_t size = -1;
};

using PathInfoMap = std::map<Path, std::unique_ptr<PathInfo>>;

struct PathInfoScan {
  PathInfoMap* infos;
  const Path* base;

  void Add(FileSystem* fs, const Path& directory, const DirEntry& entry);
};

namespace {

// The path relative to the scanned base.
Path RelativeTo(const Path& path, const Path& base) {
  // The base itself becomes the empty path, the key under which BuildIndex stores the root node.
  if (path.GetString() == base.GetString()) return Path();
  return path.StripPrefix(base);
}

// The order is that of strcmp, which Finalize tests for, so an index filled from this tree can be
// searched by bisection.
void SortPathInfoChildren(PathInfo* node) {
  std::sort(node->children.begin(), node->children.end(),
            [](const PathInfo* a, const PathInfo* b) { return std::strcmp(a->name.c_str(), b->name.c_str()) < 0; });
  for (PathInfo* child : node->children)
    if (child->type == kTypeDirectory) SortPathInfoChildren(child);
}

// Adds the subfolders of a node side by side before going down, as AddDir requires. With folders a
// and b in the root and c in a, the numbers are a 1, b 2, c 3. The second run, for files, finds
// the same numbers again because it walks the children in the same order.
void FillIndexFromPathInfos(IndexData& index, uint32_t flags, const PathInfo* node, uint32_t folder, bool dirs) {
  for (const PathInfo* child : node->children) {
    if (dirs && child->type == kTypeDirectory)
      index.AddDir(flags, folder, child->name.c_str(), child->source, *child->sourcePath);
    else if (!dirs && child->type == kTypeRegular)
      index.AddFile(flags, folder, child->name.c_str(), child->source, *child->sourcePath, child->size);
    if (index.HasFailed()) return;
  }
  const IndexData::Folder& f = index.GetFolder(folder);
  uint32_t sub = f.offsetToFolders;
  for (const PathInfo* child : node->children) {
    if (child->type != kTypeDirectory) continue;
    if (sub >= index.GetFolderCount()) return;
    FillIndexFromPathInfos(index, flags, child, sub++, dirs);
    if (index.HasFailed()) return;
  }
}

}  // namespace

void PathInfoScan::Add(FileSystem* fs, const Path& directory, const DirEntry& entry) {
  const Path key = RelativeTo(fs->PreprocessPath(directory / Path(entry.name)), *base);
  // The first search path to supply a path wins. A folder found again keeps its first node, and
  // new entries below it still join that node.
  if (infos->count(key)) return;
  // The directory must already have its node, so a listing has to report a folder before what is
  // in it.
  const auto parentIt = infos->find(RelativeTo(fs->PreprocessPath(directory), *base));
  TBX_ASSERT(parentIt != infos->end());
  if (parentIt == infos->end()) return;
  PathInfo* parent = parentIt->second.get();
  std::unique_ptr<PathInfo> node(new PathInfo());
  node->type = entry.status.type;
  node->name = entry.name;
  node->size = entry.status.size;
  node->source = fs;
  // Points to the caller's base path, without a copy.
  node->sourcePath = base;
  node->parent = parent;
  parent->children.push_back(node.get());
  (*infos)[key] = std::move(node);
}

static void ScanDirectory(FileSystem* fs, const Path& directory, PathInfoScan& scan, uint32_t flags, uint32_t tag) {
  intrusive_ptr<Dir> dir = fs->OpenDir(directory, flags, tag);
  while (dir && dir->IsValid()) {
    // The file system and directory come from the listing, since a recursive one also reports
    // entries of lower directories.
    scan.Add(dir->GetFileSystem(), dir->GetPath(), *dir->GetEntry());
    dir->Advance();
  }
}

static void ScanIntoIndex(FileSystem* fs, const Path& base, IndexData& index, uint32_t flags, uint32_t folder,
                          const Path& directory, bool dirs) {
  intrusive_ptr<Dir> dir = fs->OpenDir(directory, dirs ? kDirDirectories : kDirFiles, 0);
  while (dir && dir->IsValid() && !index.HasFailed()) {
    const DirEntry* entry = dir->GetEntry();
    if (dirs)
      index.AddDir(flags, folder, entry->name, fs, base);
    else
      index.AddFile(flags, folder, entry->name, fs, base, entry->status.size);
    dir->Advance();
  }
  const IndexData::Folder& f = index.GetFolder(folder);
  // Copied out before the recursion: adding folders can move the array that f refers to.
  const uint32_t first = f.offsetToFolders;
  const uint32_t count = f.numFolders;
  for (uint32_t i = 0; i < count && !index.HasFailed(); ++i)
    ScanIntoIndex(fs, base, index, flags, first + i, directory / Path(index.GetEntryName(first + i)), dirs);
}

intrusive_ptr<IndexData> FileSystem::CreateIndex(const Path& path, uint32_t flags) {
  // An empty path reuses the first index already held, whatever flags are asked for now.
  if (!mIndexes.empty() && path.IsEmpty()) return mIndexes.front();
  intrusive_ptr<IndexData> index(new IndexData(path, flags));
  uint32_t folder = 0;
  Path sourcePath = path;
  if (!(flags & IndexData::kPrefixed)) {
    // The scanned folder hangs under the root, one folder per element, so
    // its entries' paths are root-relative and walk like any other.
    sourcePath = Path();
    // For "data/maps" this makes folder 1 "data" and folder 2 "maps"; the scan then fills folder
    // 2, and a file there has the full path "data/maps/a.txt".
    for (Path::Iterator it = path.Begin(), end = path.End(); it != end && !index->HasFailed(); ++it) {
      // AddDir would refuse these elements and fail the index. A ".." is not skipped, so it does
      // fail it.
      if (*it == "." || it->GetLength() == 0 || it->GetData()[0] == '/') continue;
      const int32_t added = index->AddDir(flags, folder, it->ToString().c_str(), this, sourcePath);
      if (added >= 0) folder = static_cast<uint32_t>(added);
    }
  }
  // The folders go in before the first file, because a folder's number must equal its entry
  // number.
  ScanIntoIndex(this, sourcePath, *index, flags, folder, path, true);
  ScanIntoIndex(this, sourcePath, *index, flags, folder, path, false);
  if (index->HasFailed()) return nullptr;
  index->Finalize();
  index->SetFlags(flags);
  std::printf("total size in heap %zu\n", index->GetHeapSize());
  mIndexes.push_back(index);
  return index;
}

intrusive_ptr<IndexData> FileSystem::BuildIndex(uint32_t flags) {
  LockScope<Mutex> lock(mSearchPathLock);
  // Read before the search path lists are emptied below.
  MountPointList records = GetEffectiveSearchPaths();
  mSharedSearchPaths.clear();
  MountPointList threadList;
  detail::PerThread* state = detail::GetPerThread();
  if (state) threadList.swap(state->searchPaths[mRecordId]);
  // Comes last, so entries from the search paths win over its own.
  records.push_back(MountPoint(this));

  intrusive_ptr<IndexData> index(new IndexData(Path(), flags));
  PathInfoMap infos;
  std::unique_ptr<PathInfo> root(new PathInfo());
  root->type = kTypeDirectory;
  root->source = this;
  root->sourcePath = &mRoot;
  PathInfo* rootNode = root.get();
  infos[Path()] = std::move(root);
  std::vector<Path> bases;
  // The scan and the nodes keep pointers to these elements. At most one is added per record, so
  // the vector never reallocates under them.
  bases.reserve(records.size() + 1);
  for (const MountPoint& record : records) {
    if (!record.IsValid()) continue;
    const Path r = MakeRootRelative(PreprocessPath(record.path));
    Path mapped;
    FileSystem* fs = FindMountPoint(r, mapped);
    if (fs) {
      bases.push_back(mapped);
    } else {
      fs = record.fs.get();
      bases.push_back(r);
    }
    PathInfoScan scan{&infos, &bases.back()};
    ScanDirectory(fs, bases.back(), scan, kDirDirectories | kDirFiles | 4 | kDirRecursive, 0);
  }
  SortPathInfoChildren(rootNode);
  FillIndexFromPathInfos(*index, flags, rootNode, 0, true);
  FillIndexFromPathInfos(*index, flags, rootNode, 0, false);
  // The thread gets its search paths back before either return below.
  if (state) state->searchPaths[mRecordId].swap(threadList);
  if (index->HasFailed()) return nullptr;
  index->Finalize();
  index->SetFlags(flags);
  mIndexes.push_back(index);
  return index;
}

}  // namespace tbx::fs2
