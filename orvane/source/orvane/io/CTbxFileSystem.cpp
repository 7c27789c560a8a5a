// The engine file system over the framework's file layer. One read-write
// lock guards the archive lists of every file system: archives read through
// one shared file whose position moves, so opening takes it exclusively.
#include "orvane/io/CTbxFileSystem.h"

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>

#include "orvane/io/CAttributes.h"
#include "orvane/io/CFileList.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CTbxReadFile.h"
#include "orvane/io/CWriteFile.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IOUtils.h"
#include "tbx/core/assert.h"
#include "tbx/core/readWriteMutexLock.h"
#include "tbx/io/checksumRegistry.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/fs.h"
#include "tbx/io/paths.h"
#include "tbx/io/stream.h"

namespace orvane::io {

namespace {

constexpr size_t kPathBufferSize = 1024;
// Set by the framework's resolution for a name that is not a platform path.
constexpr uint32_t kNotPlatformPath = 0x40000;

// Shared by every file system, as the archive lock is. Cleared whenever a
// file system is constructed.
char sWorkingDirectory[kPathBufferSize];

std::map<std::string, std::string>& fileNameMap() {
  static std::map<std::string, std::string> map;
  return map;
}

class WriteLockScope {
 public:
  explicit WriteLockScope(tbx::ReadWriteMutexLock& lock) : mLock(lock) { mLock.WriteLock(); }
  ~WriteLockScope() { mLock.WriteUnlock(); }
  WriteLockScope(const WriteLockScope&) = delete;
  WriteLockScope& operator=(const WriteLockScope&) = delete;

 private:
  tbx::ReadWriteMutexLock& mLock;
};

class ReadLockScope {
 public:
  explicit ReadLockScope(tbx::ReadWriteMutexLock& lock) : mLock(lock) { mLock.ReadLock(); }
  ~ReadLockScope() { mLock.ReadUnlock(); }
  ReadLockScope(const ReadLockScope&) = delete;
  ReadLockScope& operator=(const ReadLockScope&) = delete;

 private:
  tbx::ReadWriteMutexLock& mLock;
};

// "\" becomes "/", then "." and ".." are folded out.
std::string normalizePath(const char* name) {
  const char* text = name ? name : "";
  const size_t length = std::strlen(text);
  char buffer[kPathBufferSize];
  if (length < kPathBufferSize) {
    // The separators turned on the stack: only the answer is a string.
    char separated[kPathBufferSize];
    std::memcpy(separated, text, length + 1);
    tbx::NormalizeSeparators(separated);
    if (tbx::ResolvePath(buffer, sizeof(buffer), separated) > sizeof(buffer)) return separated;
    return buffer;
  }
  std::string path = text;
  tbx::NormalizeSeparators(path);
  if (tbx::ResolvePath(buffer, sizeof(buffer), path.c_str()) > sizeof(buffer)) return path;
  return buffer;
}

// The folder with a final '/'; an empty folder is the working directory.
std::string folderWithSeparator(const char* folder) {
  std::string path = folder ? folder : "";
  if (path.empty()) return "./";
  if (path.back() == '\\')
    path.back() = '/';
  else if (path.back() != '/')
    path += '/';
  return path;
}

// The path as the framework resolves it, made absolute against the working
// directory of the process when the resolution leaves it relative.
// `normalized`: the path is normalizePath's answer already.
std::string absoluteForm(const std::string& path, bool normalized = false) {
  char resolved[kPathBufferSize];
  resolved[0] = '\0';
  const uint32_t flags = tbx::ResolveLocation(path.c_str(), tbx::Read, resolved, sizeof(resolved));
  if (flags & kNotPlatformPath) return path;
  std::string result = resolved[0] ? resolved : path;
  if (!result.empty() && result[0] != '/') {
    std::string base = tbx::GetCurrentDir();
    if (base.empty()) {
      std::error_code error;
      base = std::filesystem::current_path(error).string();
    }
    if (!base.empty()) result = base + "/" + result;
  }
  // Folding a normalised path again gives it back unchanged.
  if (normalized && result == path) return result;
  return normalizePath(result.c_str());
}

}  // namespace

tbx::ReadWriteMutexLock& CTbxFileSystem::getArchiveLock() {
  static tbx::ReadWriteMutexLock lock;
  return lock;
}

std::map<std::string, std::string> CTbxFileSystem::getFileNameMap() {
  WriteLockScope lock(getArchiveLock());
  return fileNameMap();
}

CTbxFileSystem::CTbxFileSystem(tbx::Fs* frameworkFileSystem) : mFrameworkFileSystem(frameworkFileSystem) {
  std::memset(sWorkingDirectory, 0, sizeof(sWorkingDirectory));
}

CTbxFileSystem::~CTbxFileSystem() { removeAllFileArchives(); }

IReadFilePtr CTbxFileSystem::createAndOpenFile(const char* name) {
  if (name == nullptr) return nullptr;
  if (mHadArchives.load(std::memory_order_acquire)) {
    WriteLockScope lock(getArchiveLock());
    for (const auto& archive : mFolderArchives)
      if (IReadFilePtr file = archive->openFileInFolder(name)) return file;
    for (const auto& archive : mZipArchives)
      if (IReadFilePtr file = archive->openFile(name)) return file;
    for (const auto& archive : mPakArchives)
      if (IReadFilePtr file = archive->openFile(name)) return file;
  }
  return createReadFile(name);
}

IReadFilePtr CTbxFileSystem::createMemoryReadFile(void* memory, u32 size, const char* name,
                                                  bool deleteMemoryWhenDropped) {
  return io::createMemoryReadFile(memory, size, name, deleteMemoryWhenDropped);
}

IWriteFilePtr CTbxFileSystem::createAndWriteFile(const char* name, bool append, bool trackChecksum) {
  return createWriteFile(name, append, trackChecksum);
}

IWriteFilePtr CTbxFileSystem::createTemporaryWriteFile(const char* suffix) {
  const std::string name = getTemporaryFileName(suffix ? suffix : "");
  if (name.empty()) return nullptr;
  return createWriteFile(name.c_str(), false, false);
}

bool CTbxFileSystem::addZipFileArchive(const char* filename, bool ignoreCase, bool ignorePaths,
                                       u32 cacheSize) {
  WriteLockScope lock(getArchiveLock());
  IReadFilePtr file = createAndOpenFile(filename);
  if (!file) return false;
  boost::intrusive_ptr<CZipReader> zr(new CZipReader(file, ignoreCase, ignorePaths, false, cacheSize));
  // A file without the end record is not a zip archive: nothing could be
  // read from it.
  if (!zr->isValid()) return false;
  if (tbx::AreAssertsEnabled())
    TBX_ASSERT_MSG(strcmp(filename, zr->getZipFileName()) == 0,
                   "Zip file archive added with a different path than the given one : \n\"%s\" given\n\"%s\" "
                   "actually used\nYou will not be able to remove with the same given path.",
                   filename, zr->getZipFileName());
  mZipArchives.push_back(zr);
  mHadArchives.store(true, std::memory_order_release);
  return true;
}

bool CTbxFileSystem::addFolderFileArchive(const char* folder, bool ignoreCase, bool ignorePaths) {
  WriteLockScope lock(getArchiveLock());
  mFolderArchives.push_back(new CFolderArchive(this, folder, ignoreCase, ignorePaths));
  mHadArchives.store(true, std::memory_order_release);
  return true;
}

bool CTbxFileSystem::addPakFileArchive(const char* filename, bool ignoreCase, bool ignorePaths) {
  WriteLockScope lock(getArchiveLock());
  IReadFilePtr file = createAndOpenFile(filename);
  if (!file) return false;
  boost::intrusive_ptr<CPakReader> zr(new CPakReader(file, ignoreCase, ignorePaths));
  if (!zr->isValid()) return false;
  if (tbx::AreAssertsEnabled())
    TBX_ASSERT_MSG(strcmp(filename, zr->getPakFileName()) == 0,
                   "Pak file archive added with a different path than the given one : \n\"%s\" given\n\"%s\" "
                   "actually used\nYou will not be able to remove with the same given path.",
                   filename, zr->getPakFileName());
  mPakArchives.push_back(zr);
  mHadArchives.store(true, std::memory_order_release);
  return true;
}

bool CTbxFileSystem::addFileList(const char* name, u8 key) {
  if (name == nullptr) return false;
  WriteLockScope lock(getArchiveLock());
  const std::string base = name;
  tbx::ChecksumRegistry::Load((base + ".crc").c_str(), false);
  tbx::ChecksumRegistry::Load((base + ".dyn.crc").c_str(), true);

  IReadFilePtr file = createAndOpenFile(name);
  if (!file) return false;
  const s32 size = file->getSize();
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (!text.empty() && (!file->seek(0) || file->read(text.data(), static_cast<u32>(size)) != size))
    return false;

  // The same scramble and end marker as the framework's manifests.
  tbx::Fs::DecodeManifest(text, key);
  const size_t markerLength = std::strlen(tbx::Fs::kManifestTrailer);
  if (text.size() < markerLength ||
      text.compare(text.size() - markerLength, markerLength, tbx::Fs::kManifestTrailer) != 0)
    return false;
  text.resize(text.size() - markerLength);

  std::istringstream records(text);
  std::string storedName, listedName, checksumText;
  while (records >> storedName >> listedName >> checksumText) {
    fileNameMap()[listedName] = storedName;
    uint32_t checksum = 0;
    if (tbx::ChecksumRegistry::Contains(listedName.c_str()) &&
        tbx::ChecksumRegistry::ParseChecksum(checksumText, checksum))
      tbx::ChecksumRegistry::SetEntry(listedName.c_str(), checksum, false);
  }
  return true;
}

bool CTbxFileSystem::removeFileArchive(const char* name) {
  if (name == nullptr) return false;
  WriteLockScope lock(getArchiveLock());
  for (auto it = mZipArchives.begin(); it != mZipArchives.end(); ++it) {
    const char* archiveName = (*it)->getZipFileName();
    if (archiveName && std::strcmp(archiveName, name) == 0) {
      mZipArchives.erase(it);
      return true;
    }
  }
  for (auto it = mPakArchives.begin(); it != mPakArchives.end(); ++it) {
    const char* archiveName = (*it)->getPakFileName();
    if (archiveName && std::strcmp(archiveName, name) == 0) {
      mPakArchives.erase(it);
      return true;
    }
  }
  const std::string folder = folderWithSeparator(name);
  for (auto it = mFolderArchives.begin(); it != mFolderArchives.end(); ++it) {
    if ((*it)->getFolderPath() == folder) {
      mFolderArchives.erase(it);
      return true;
    }
  }
  return false;
}

u32 CTbxFileSystem::getFileArchiveCount() const {
  return static_cast<u32>(mZipArchives.size() + mPakArchives.size() + mFolderArchives.size());
}

const char* CTbxFileSystem::getFileArchiveName(u32 index) const {
  if (index < mZipArchives.size()) return mZipArchives[index]->getZipFileName();
  index -= static_cast<u32>(mZipArchives.size());
  if (index < mPakArchives.size()) return mPakArchives[index]->getPakFileName();
  index -= static_cast<u32>(mPakArchives.size());
  if (index < mFolderArchives.size()) return mFolderArchives[index]->getFolderPath().c_str();
  TBX_ASSERT_MSG(false, "Invalid file archive id.");
  return "";
}

const char* CTbxFileSystem::getWorkingDirectory() const { return sWorkingDirectory; }

bool CTbxFileSystem::changeWorkingDirectoryTo(const char* path) {
  // A path that does not fit is refused rather than cut.
  if (path == nullptr || std::strlen(path) >= kPathBufferSize) return false;
  std::memset(sWorkingDirectory, 0, sizeof(sWorkingDirectory));
  std::strcpy(sWorkingDirectory, path);
  return true;
}

std::string CTbxFileSystem::getAbsolutePath(const char* name) const {
  const std::string normalized = normalizePath(name);
  {
    ReadLockScope lock(getArchiveLock());
    for (const auto& archive : mZipArchives) {
      const s32 index = archive->findFile(normalized.c_str());
      if (index >= 0) return archive->getEntry(static_cast<u32>(index)).lookupName;
    }
    for (const auto& archive : mPakArchives) {
      const s32 index = archive->findFile(normalized.c_str());
      if (index >= 0) return archive->getEntry(static_cast<u32>(index)).name;
    }
    for (const auto& archive : mFolderArchives)
      if (archive->findFile(normalized.c_str()) >= 0)
        return absoluteForm(archive->getFolderPath() + normalized);
  }
  return absoluteForm(normalized, true);
}

std::string CTbxFileSystem::getFileDir(const char* path) const {
  const std::string_view text = path ? path : "";
  const size_t separator = text.find_last_of("/\\");
  if (separator == std::string_view::npos) return ".";
  return std::string(text.substr(0, separator));
}

std::string CTbxFileSystem::getFileBasename(const char* path, bool keepExtension) const {
  std::string text = path ? path : "";
  const size_t separator = text.find_last_of("/\\");
  if (separator != std::string::npos) text.erase(0, separator + 1);
  if (!keepExtension) {
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos) text.erase(dot);
  }
  return text;
}

boost::intrusive_ptr<CFileList> CTbxFileSystem::createFileList() const {
  return new CFileList(sWorkingDirectory[0] ? sWorkingDirectory : ".");
}

bool CTbxFileSystem::existFile(const char* name) const {
  if (name == nullptr) return false;
  ReadLockScope lock(getArchiveLock());
  for (const auto& archive : mZipArchives)
    if (archive->findFile(name) >= 0) return true;
  for (const auto& archive : mPakArchives)
    if (archive->findFile(name) >= 0) return true;
  for (const auto& archive : mFolderArchives)
    if (archive->findFile(name) >= 0) return true;
  if (tbx::FileExists(name, tbx::Read)) return true;
  // The disk file is looked for as createReadFile opens it: with no
  // framework file system, in the alternate data folders and by its bare
  // name among flat archives too. A file that opens so is there.
  tbx::FileStream probe;
  return probe.Open(name, tbx::Read);
}

boost::intrusive_ptr<IXMLReader> CTbxFileSystem::createXMLReader(const IReadFilePtr& file) {
  if (!file) return nullptr;
  return createWideXMLReader(file);
}

boost::intrusive_ptr<IXMLReader> CTbxFileSystem::createXMLReader(const char* name) {
  IReadFilePtr file = createAndOpenFile(name);
  if (!file) return nullptr;
  return createXMLReader(file);
}

boost::intrusive_ptr<IXMLReaderUTF8> CTbxFileSystem::createXMLReaderUTF8(const IReadFilePtr& file) {
  if (!file) return nullptr;
  return createNarrowXMLReader(file);
}

boost::intrusive_ptr<IXMLReaderUTF8> CTbxFileSystem::createXMLReaderUTF8(const char* name) {
  IReadFilePtr file = createAndOpenFile(name);
  if (!file) return nullptr;
  return createXMLReaderUTF8(file);
}

IXMLWriterPtr CTbxFileSystem::createXMLWriter(const IWriteFilePtr& file) {
  // A writer over no file would drop everything written to it.
  if (!file) return nullptr;
  return new CXMLWriter(file, false);
}

IXMLWriterPtr CTbxFileSystem::createXMLWriter(const char* name) {
  return createXMLWriter(createAndWriteFile(name, false, false));
}

boost::intrusive_ptr<CAttributes> CTbxFileSystem::createEmptyAttributes(video::ITextureLookup* driver) {
  return new CAttributes(video::ITextureLookupPtr(driver));
}

void CTbxFileSystem::removeAllFileArchives() {
  mZipArchives.clear();
  mPakArchives.clear();
  mFolderArchives.clear();
}

u32 CTbxFileSystem::releaseArchiveCache(const char* name) {
  if (name == nullptr) return 0;
  WriteLockScope lock(getArchiveLock());
  for (const auto& archive : mZipArchives) {
    const char* archiveName = archive->getZipFileName();
    if (archiveName && std::strcmp(archiveName, name) == 0) return archive->releaseCache();
  }
  return 0;
}

u32 CTbxFileSystem::releaseAllArchiveCaches() {
  WriteLockScope lock(getArchiveLock());
  u32 released = 0;
  for (const auto& archive : mZipArchives) released += archive->releaseCache();
  return released;
}

}  // namespace orvane::io
