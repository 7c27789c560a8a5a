// Folders: listing their entries, reading an entry's kind, size and times, and
// removing folders with or without their contents. Paths are UTF-8 with '/'.
#pragma once

#include <cstdint>
#include <string>

namespace platform::files {

struct EntryInfo {
  std::string name;  // the entry's name within its folder
  bool isDirectory = false;
  // Linux has no hidden attribute: names beginning with "." are hidden.
  bool isHidden = false;
  // Only when links are not followed: the entry is a symbolic link.
  bool isLink = false;
  // Some write permission bit is set.
  bool isWritable = true;
  uint64_t size = 0;
  // Seconds since 1970. The creation time is the birth time where the file
  // system records one, else the last status change.
  int64_t creationTime = 0;
  int64_t lastWriteTime = 0;
  int64_t lastAccessTime = 0;
};

// Kind, size and times of the file or folder at path; false when nothing is
// there. With `followLinks` false a symbolic link is described as itself
// (isLink set, never a folder).
bool GetEntryInfo(const std::string& path, EntryInfo& info, bool followLinks = true);

// One pass over a folder's entries, "." and ".." included, in the order the
// file system gives them. A symbolic link is described by what it points to.
class DirectoryListing {
 public:
  DirectoryListing() = default;
  ~DirectoryListing() { Close(); }
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // Closes a running listing first; false when the path is not a readable
  // folder. With `followLinks` false, entries that are links are described as
  // themselves (isLink set, never folders).
  bool Open(const std::string& path, bool followLinks = true);
  // False at the end, and when no listing is open.
  bool Next(EntryInfo& info);
  // The next entry's name and whether it is a folder, "." and ".." left out:
  // taken from the listing itself, so that only links (and file systems
  // that give no kinds) cost a status call. A link that leads nowhere is no
  // folder.
  bool NextName(std::string& name, bool& isDirectory);
  void Close();
  bool IsOpen() const { return mHandle != nullptr; }

 private:
  void* mHandle = nullptr;
  bool mFollowLinks = true;
};

// Removes an empty folder.
bool RemoveDirectory(const std::string& path);
// Removes everything inside the folder and keeps it. Symbolic links are
// removed, never followed. False when the folder cannot be listed or any
// entry could not be removed (the others are removed all the same).
bool RemoveDirectoryContents(const std::string& path);

// Removes the new files that saves of `path` through ReplaceFile (files.h)
// left beside it when they were killed before their rename: regular files of
// its folder named "." + its name + "." and six letters or digits (a link's
// target is the file looked at, as ReplaceFile replaces it). Nothing else is
// touched. True when none is left; false also when the folder cannot be
// listed.
bool RemoveInterruptedReplacements(const std::string& path);

}  // namespace platform::files
