// The engine file system over the framework's file layer: mounted zip, pak
// and folder archives first, the framework's files after them.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "orvane/io/CPakReader.h"
#include "orvane/io/CZipReader.h"
#include "orvane/io/IFileSystem.h"

namespace tbx {
class Fs;
class ReadWriteMutexLock;
}  // namespace tbx

namespace orvane::io {

class CTbxFileSystem : public IFileSystem {
 public:
  // The framework's io object is kept for derived file systems and not used
  // here. Clears the working directory shared by every file system.
  explicit CTbxFileSystem(tbx::Fs* frameworkFileSystem = nullptr);
  ~CTbxFileSystem() override;

  IReadFilePtr createAndOpenFile(const char* name) override;
  IReadFilePtr createMemoryReadFile(void* memory, u32 size, const char* name,
                                    bool deleteMemoryWhenDropped) override;
  IWriteFilePtr createAndWriteFile(const char* name, bool append = false,
                                   bool trackChecksum = false) override;
  IWriteFilePtr createTemporaryWriteFile(const char* suffix) override;

  bool addZipFileArchive(const char* name, bool ignoreCase = true, bool ignorePaths = true,
                         u32 cacheSize = 0) override;
  bool addFolderFileArchive(const char* folder, bool ignoreCase = true, bool ignorePaths = true) override;
  bool addPakFileArchive(const char* name, bool ignoreCase = true, bool ignorePaths = true) override;
  bool addFileList(const char* name, u8 key) override;
  bool removeFileArchive(const char* name) override;
  u32 getFileArchiveCount() const override;
  const char* getFileArchiveName(u32 index) const override;

  const char* getWorkingDirectory() const override;
  bool changeWorkingDirectoryTo(const char* path) override;
  std::string getAbsolutePath(const char* name) const override;
  std::string getFileDir(const char* path) const override;
  std::string getFileBasename(const char* path, bool keepExtension = true) const override;
  boost::intrusive_ptr<CFileList> createFileList() const override;

  using IFileSystem::existFile;
  bool existFile(const char* name) const override;

  boost::intrusive_ptr<IXMLReader> createXMLReader(const IReadFilePtr& file) override;
  boost::intrusive_ptr<IXMLReader> createXMLReader(const char* name) override;
  boost::intrusive_ptr<IXMLReaderUTF8> createXMLReaderUTF8(const IReadFilePtr& file) override;
  boost::intrusive_ptr<IXMLReaderUTF8> createXMLReaderUTF8(const char* name) override;
  IXMLWriterPtr createXMLWriter(const IWriteFilePtr& file) override;
  IXMLWriterPtr createXMLWriter(const char* name) override;
  boost::intrusive_ptr<CAttributes> createEmptyAttributes(video::ITextureLookup* driver = nullptr) override;

  void removeAllFileArchives() override;
  u32 releaseArchiveCache(const char* name) override;
  u32 releaseAllArchiveCaches() override;

  // The names read by addFileList: a list's second name to its first.
  static std::map<std::string, std::string> getFileNameMap();

 protected:
  // Guards the archive lists of every file system.
  static tbx::ReadWriteMutexLock& getArchiveLock();

  std::vector<boost::intrusive_ptr<CZipReader>> mZipArchives;
  std::vector<boost::intrusive_ptr<CPakReader>> mPakArchives;
  std::vector<boost::intrusive_ptr<CFolderArchive>> mFolderArchives;
  // Set, under the archive lock, when the first archive is added and never
  // cleared: until then an open looks at no list and takes no lock.
  std::atomic<bool> mHadArchives{false};
  tbx::Fs* mFrameworkFileSystem;
};

}  // namespace orvane::io
