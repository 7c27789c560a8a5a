// Directory handles: the filtering every kind shares, and the recursive,
// merged and index listings.
#include <cstdio>
#include <cstring>

#include "tbx/fs2/dirKinds.h"
#include "tbx/fs2/indexData.h"

namespace tbx::fs2 {

// Only clears the entry. Virtual calls made from here would not reach the derived class, so a kind
// that must start on a wanted entry calls SkipFiltered in its own constructor, as IndexDir does.
Dir::Dir(FileSystem* owner, const Path& path, uint32_t flags, uint32_t extra)
    : mOwner(owner), mPath(path), mFlags(flags), mExtra(extra) {
  ClearEntry();
}

Dir::~Dir() = default;

void Dir::ClearEntry() {
  mEntry.name[0] = '\0';
  mEntry.status = FileStatus();
}

// MoveNext is the raw step of each kind; callers use Advance, which goes on to the next entry that
// passes the flags.
void Dir::Advance() {
  MoveNext();
  SkipFiltered();
}

// Stops with mEntry holding the accepted entry, or at the end. The tests add up: a "." of
// directory type needs both kDirDot and kDirDirectories to be kept.
void Dir::SkipFiltered() {
  while (IsValid()) {
    FetchEntry();
    const DirEntry& e = mEntry;
    const bool skip = (std::strcmp(e.name, ".") == 0 && !(mFlags & kDirDot)) ||
                      (std::strcmp(e.name, "..") == 0 && !(mFlags & kDirDotDot)) ||
                      (e.status.type == kTypeRegular && !(mFlags & kDirFiles)) ||
                      (e.status.type == kTypeDirectory && !(mFlags & kDirDirectories));
    if (!skip) return;
    MoveNext();
  }
}

// ---------------------------------------------------------------------------
// RecursiveDir

RecursiveDir::RecursiveDir(FileSystem* owner, const Path& path, uint32_t flags, uint32_t extra)
    : Dir(owner, path, flags, extra) {
  // The flags must come without kDirRecursive, which InnerOpenDir takes off; otherwise this
  // OpenDir would build another RecursiveDir without end.
  intrusive_ptr<Dir> first = owner->OpenDir(path, flags, extra);
  if (first && first->IsValid()) mStack.push_back(first);
}

const DirEntry* RecursiveDir::GetEntry() { return mStack.empty() ? &mEntry : mStack.back()->GetEntry(); }

bool RecursiveDir::IsValid() { return !mStack.empty() && mStack.back()->IsValid(); }

Path RecursiveDir::GetPath() { return mStack.empty() ? mPath : mStack.back()->GetPath(); }

FileSystem* RecursiveDir::GetFileSystem() { return mStack.empty() ? mOwner : mStack.back()->GetFileSystem(); }

void RecursiveDir::FetchEntry() {
  if (!mStack.empty()) mStack.back()->FetchEntry();
}

// Walks depth first: a directory is reported, then its contents, then its next sibling. The child
// goes on the stack before the parent steps, so the parent already stands on the sibling when the
// child is used up.
void RecursiveDir::MoveNext() {
  if (mStack.empty()) return;
  // A counted copy, because pushing the child may move the stack's elements.
  intrusive_ptr<Dir> top = mStack.back();
  const DirEntry* entry = top->GetEntry();
  // "." and ".." would walk the tree for ever.
  const bool isDot = std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0;
  if (entry->status.type == kTypeDirectory && !isDot) {
    FileSystem* fs = top->GetFileSystem();
    intrusive_ptr<Dir> child = fs->OpenDir(top->GetPath() / Path(entry->name), mFlags, mExtra);
    if (child && child->IsValid()) mStack.push_back(child);
  }
  // The raw step of the directory the entry came from; a child pushed above
  // already stands on its first entry.
  top->Advance();
  while (!mStack.empty() && !mStack.back()->IsValid()) mStack.pop_back();
}

// ---------------------------------------------------------------------------
// MergedDir

MergedDir::MergedDir(FileSystem* owner, const Path& path, uint32_t flags, uint32_t extra)
    : Dir(owner, path, flags, extra), mSearchPaths(owner->GetEffectiveSearchPaths()) {
  OpenNextMember();
}

// Goes to the first search path whose listing has an entry. Its record stays at the front of
// mSearchPaths while the member is open, since GetFileSystem reads the file system from there.
void MergedDir::OpenNextMember() {
  mMember.reset();
  while (!mSearchPaths.empty()) {
    const MountPoint& record = mSearchPaths.front();
    if (record.IsValid()) {
      intrusive_ptr<Dir> member = record.fs->InnerOpenDir(record.path / mPath, mFlags, mExtra);
      if (member && member->IsValid()) {
        mMember = member;
        return;
      }
    }
    mSearchPaths.erase(mSearchPaths.begin());
  }
}

const DirEntry* MergedDir::GetEntry() {
  if (!mMember) return &mEntry;
  const DirEntry* entry = mMember->GetEntry();
  mEntry.status = entry->status;
  // Names are given with the listed path in front: listing "a" reports "a/b" for an entry "b". A
  // name too long for the buffer is cut.
  const Path name = mPath / Path(entry->name);
  std::snprintf(mEntry.name, sizeof(mEntry.name), "%s", name.c_str());
  return &mEntry;
}

bool MergedDir::IsValid() { return mMember && mMember->IsValid(); }

Path MergedDir::GetPath() { return mMember ? mMember->GetPath() : mPath; }

FileSystem* MergedDir::GetFileSystem() { return mSearchPaths.empty() ? mOwner : mSearchPaths.front().fs.get(); }

void MergedDir::FetchEntry() {
  if (mMember) mMember->FetchEntry();
}

// Members are listed one after another without comparing names, so a name present in two search
// paths appears twice.
void MergedDir::MoveNext() {
  if (!mMember) return;
  mMember->Advance();
  if (mMember->IsValid()) return;
  // The used-up record must go first, or OpenNextMember would open the same directory again.
  mSearchPaths.erase(mSearchPaths.begin());
  OpenNextMember();
}

// ---------------------------------------------------------------------------
// IndexDir

IndexDir::IndexDir(FileSystem* owner, IndexData* index, uint16_t folder, const Path& path, uint32_t flags,
                   uint32_t extra)
    : Dir(owner, path, flags, extra), mFolder(folder), mIndex(index) {
  // IndexDir's own overrides are in effect by now, so this places the handle on the first wanted
  // entry.
  SkipFiltered();
}

// One position runs over the folders and then the files: with 2 folders and 3 files, 0 to 4 are
// valid.
bool IndexDir::IsValid() {
  const IndexData::Folder& f = mIndex->GetFolder(mFolder);
  return mPosition < static_cast<uint32_t>(f.numFolders) + f.numFiles;
}

void IndexDir::FetchEntry() {
  ClearEntry();
  if (!IsValid()) return;
  const IndexData::Folder& f = mIndex->GetFolder(mFolder);
  // With 2 folders from entry 10 and files from entry 40, position 1 gives 11, position 2 gives 40
  // and position 4 gives 42.
  const uint32_t entry =
      mPosition < f.numFolders ? mPosition + f.offsetToFolders : mPosition - f.numFolders + static_cast<uint32_t>(f.offsetToFiles);
  const uint32_t flags = mIndex->GetFlags();
  // Names, sizes, times and permissions are read only if the index says it has them; otherwise the
  // field keeps what ClearEntry left.
  if (flags & IndexData::kNames) std::snprintf(mEntry.name, sizeof(mEntry.name), "%s", mIndex->GetEntryName(entry));
  mEntry.status.type = mIndex->IsFolder(entry) ? kTypeDirectory : kTypeRegular;
  if (flags & IndexData::kSizes) mEntry.status.size = mIndex->GetEntrySize(entry);
  if (flags & IndexData::kTimes) {
    // ConvertTime takes kind 0 as kTimeFileTime.
    mEntry.status.timeKind = 0;
    mEntry.status.lastWriteTime = mIndex->GetEntryTime(entry);
  }
  if (flags & IndexData::kPermissions) mEntry.status.permissions = mIndex->GetEntryPermissions(entry);
}

}  // namespace tbx::fs2
