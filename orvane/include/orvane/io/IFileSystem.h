// The engine's one door to files: opens names from mounted archives (zip, pak
// and folder archives) or from the framework's file layer, keeps the engine's
// working directory and creates the engine's XML readers and writers.
#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IReadFile.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/io/IXMLWriter.h"
#include "orvane/video/ITextureLookup.h"

namespace orvane::io {

class CAttributes;
class CFileList;

class IFileSystem : public IReferenceCounted {
 public:
  // Mounted folder archives are asked first, then zip and pak archives in the
  // order they were added, then the disk. Null when nothing holds the name.
  virtual IReadFilePtr createAndOpenFile(const char* name) = 0;
  // Null when memory is null. With deleteMemoryWhenDropped the file takes the
  // block, which must come from new[], and frees it with its last clone.
  virtual IReadFilePtr createMemoryReadFile(void* memory, u32 size, const char* name,
                                            bool deleteMemoryWhenDropped) = 0;
  // Null when the file cannot be opened. With trackChecksum the file keeps
  // its entry in the framework's dynamic checksum list up to date.
  virtual IWriteFilePtr createAndWriteFile(const char* name, bool append = false,
                                           bool trackChecksum = false) = 0;
  // A new file at a fresh name in the temporary folder.
  virtual IWriteFilePtr createTemporaryWriteFile(const char* suffix) = 0;

  // The archive file is itself opened through createAndOpenFile. False when
  // it cannot be opened.
  virtual bool addZipFileArchive(const char* name, bool ignoreCase = true, bool ignorePaths = true,
                                 u32 cacheSize = 0) = 0;
  // The folder need not exist.
  virtual bool addFolderFileArchive(const char* folder, bool ignoreCase = true, bool ignorePaths = true) = 0;
  virtual bool addPakFileArchive(const char* name, bool ignoreCase = true, bool ignorePaths = true) = 0;
  // Loads a scrambled list of file names and checksums with its ".crc" and
  // ".dyn.crc" side lists. False when the list is missing or not one.
  virtual bool addFileList(const char* name, u8 key) = 0;
  // Zip and pak archives by the name their file reports, folder archives by
  // their folder. False when none matches.
  virtual bool removeFileArchive(const char* name) = 0;
  virtual u32 getFileArchiveCount() const = 0;
  // Zip archives first, then pak archives, then folder archives.
  virtual const char* getFileArchiveName(u32 index) const = 0;

  virtual const char* getWorkingDirectory() const = 0;
  // False (and nothing changed) for a path that does not fit.
  virtual bool changeWorkingDirectoryTo(const char* path) = 0;
  // The name an archive holds the file under, or the file's absolute path
  // with '/' separators.
  virtual std::string getAbsolutePath(const char* name) const = 0;
  // The text before the last '/' or '\', "." when there is none.
  virtual std::string getFileDir(const char* path) const = 0;
  virtual std::string getFileBasename(const char* path, bool keepExtension = true) const = 0;
  // The entries of the working directory.
  virtual boost::intrusive_ptr<CFileList> createFileList() const = 0;

  virtual bool existFile(const std::string& name) const { return existFile(name.c_str()); }
  virtual bool existFile(const char* name) const = 0;

  // Null for a null file or a name that cannot be opened.
  virtual boost::intrusive_ptr<IXMLReader> createXMLReader(const IReadFilePtr& file) = 0;
  virtual boost::intrusive_ptr<IXMLReader> createXMLReader(const char* name) = 0;
  virtual boost::intrusive_ptr<IXMLReaderUTF8> createXMLReaderUTF8(const IReadFilePtr& file) = 0;
  virtual boost::intrusive_ptr<IXMLReaderUTF8> createXMLReaderUTF8(const char* name) = 0;
  // Null for a null file or a name that cannot be created.
  virtual IXMLWriterPtr createXMLWriter(const IWriteFilePtr& file) = 0;
  virtual IXMLWriterPtr createXMLWriter(const char* name) = 0;
  // An empty attribute set whose texture attributes resolve through the
  // driver's textures.
  virtual boost::intrusive_ptr<CAttributes> createEmptyAttributes(
      video::ITextureLookup* driver = nullptr) = 0;

  // Takes no lock: only while no other thread opens files.
  virtual void removeAllFileArchives() = 0;
  // The number of cached entries released.
  virtual u32 releaseArchiveCache(const char* name) = 0;
  virtual u32 releaseAllArchiveCaches() = 0;
};

using IFileSystemPtr = boost::intrusive_ptr<IFileSystem>;

}  // namespace orvane::io
