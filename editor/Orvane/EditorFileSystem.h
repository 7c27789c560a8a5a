// The editor's engine file system: custom folders indexed by file name and
// searched before the engine's archives, texture names redirected to the
// ".pvx" or ".tga" file of the same base name, and a working directory that
// must exist.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/io/CTbxFileSystem.h"

// One file found under a custom folder: its name lower-cased (ASCII letters
// only) and its full path with '/' separators.
struct SCustomFileEntry {
  std::string name;
  std::string path;
};

// A folder tree indexed by file name, sorted once per scan so that a name is
// found by binary search wherever it lies in the tree.
class CCustomFileReader : public orvane::IReferenceCounted {
 public:
  // Keeps the path as given and scans the tree at once.
  CCustomFileReader(orvane::io::IFileSystem* fileSystem, const char* folder);

  // Rebuilds the index from the disk. A folder reached twice (through a
  // symbolic link) is listed once; folders that cannot be read are skipped.
  void Rescan();
  // The index of the entry for the name (its folders and the case of ASCII
  // letters ignored), or -1. Of equal names the one met first in the scan
  // (breadth first) is found.
  int FindFile(const char* name) const;
  // The entry at an index FindFile gave, made from the index's storage.
  SCustomFileEntry GetEntry(int index) const;
  int GetEntryCount() const { return static_cast<int>(mEntries.size()); }
  // Null when the name is not indexed or its file can no longer be opened.
  orvane::io::IReadFilePtr OpenFile(const char* name) const;
  orvane::io::IReadFilePtr OpenEntry(int index) const;
  const std::string& GetFolder() const { return mFolder; }

 private:
  orvane::io::IFileSystem* mFileSystem;
  std::string mFolder;
  // A file of the tree: its folder and where its name lies in the name
  // texts. A scan of a large tree makes no allocation per file, and the
  // sort moves these small records only.
  struct SEntry {
    uint32_t folder;
    uint32_t offset;
    uint32_t length;
  };
  std::string_view LowerName(const SEntry& entry) const;
  // The full path of the entry, as a text.
  std::string PathOf(const SEntry& entry) const;
  // The folders listed, each with its trailing '/'.
  std::vector<std::string> mFolders;
  // The files' names as found, and lower-cased at the same offsets.
  std::string mNames;
  std::string mLowerNames;
  // Sorted by lower-cased name; equal names keep their scan order.
  std::vector<SEntry> mEntries;
};

using CCustomFileReaderPtr = boost::intrusive_ptr<CCustomFileReader>;

class CEditorFileSystem : public orvane::io::CTbxFileSystem {
 public:
  explicit CEditorFileSystem(tbx::Fs* frameworkFileSystem = nullptr);

  // Indexes the folder tree and puts it first or last among the custom
  // folders. A folder that does not exist is kept with nothing in it.
  bool AddCustomFolder(const char* folder, bool atFront);
  // Indexes every custom folder again, the last first.
  void RescanCustomFolders();
  // The custom folders' paths in search order, as they were added.
  std::vector<std::string> GetCustomFolders() const;

  // Texture names open the ".tga" file of their base name (export and
  // baking) or the ".pvx" file (editing, the default).
  void UseTgaTextures() { mTgaTextures = true; }
  void UsePvxTextures() { mTgaTextures = false; }
  bool IsUsingTgaTextures() const { return mTgaTextures; }

  // A name whose file extension is ".tga", ".png" or ".pvx", in any case;
  // the same letters elsewhere in the name ("rock.tga.bak", "a.png/x.bin")
  // do not count.
  static bool IsTextureName(const char* name);
  orvane::io::IReadFilePtr OpenTexture(const char* name);
  // The custom folders in order, then the engine's archives and the disk.
  orvane::io::IReadFilePtr OpenFromSearchList(const char* name);

  orvane::io::IReadFilePtr createAndOpenFile(const char* name) override;
  using orvane::io::CTbxFileSystem::existFile;
  bool existFile(const char* name) const override;
  std::string getAbsolutePath(const char* name) const override;
  // A custom folder is removed by the exact path it was added with.
  bool removeFileArchive(const char* name) override;
  void removeAllFileArchives() override;
  // Refuses a folder that does not exist (" Path: <path> cannot be found. "
  // in the log) before anything is recorded; otherwise records it as the
  // engine's working directory and makes it the process's current one.
  bool changeWorkingDirectoryTo(const char* path) override;

 private:
  // Guards the custom-folder list and the readers' indexes: the engine's
  // worker opens files while the GUI thread may change them.
  mutable std::shared_mutex mCustomLock;
  std::vector<CCustomFileReaderPtr> mCustomFolders;
  bool mTgaTextures = false;
};

// The render device's engine file system; before the device has one (tools
// and tests without a window), one of the process's own.
CEditorFileSystem* GetEditorFileSystem();
