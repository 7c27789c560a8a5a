// The editor's engine file system: custom folders indexed by name, texture
// redirection, and a working directory that must exist.
#include "Orvane/EditorFileSystem.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "LogManager/LogManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/CTbxDevice.h"
#include "orvane/core/orvaneString.h"
#include "orvane/io/CTbxReadFile.h"
#include "platform/directory.h"
#include "tbx/io/paths.h"

namespace {

// The path with '/' separators and "." and ".." folded out.
std::string ResolvedPath(std::string path) {
  tbx::NormalizeSeparators(path);
  const size_t size = tbx::ResolvePath(nullptr, 0, path.c_str());
  std::string resolved(size, '\0');
  if (size == 0 || tbx::ResolvePath(resolved.data(), size, path.c_str()) != size) return path;
  resolved.resize(size - 1);
  return resolved;
}

// The folder as the file system knows it after links are followed; a folder
// that cannot be resolved stands for itself.
std::string FolderIdentity(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(folder, error);
  return error ? folder : real.string();
}

}  // namespace

// ---------------------------------------------------------------------------
// CCustomFileReader

CCustomFileReader::CCustomFileReader(orvane::io::IFileSystem* fileSystem, const char* folder)
    : mFileSystem(fileSystem), mFolder(folder ? folder : "") {
  Rescan();
}

void CCustomFileReader::Rescan() {
  mFolders.clear();
  mNames.clear();
  mLowerNames.clear();
  mEntries.clear();
  if (mFolder.empty()) return;
  // Breadth first: a folder's own files come before its sub-folders' files,
  // so that of two equal names the shallower one is found. Folders are
  // resolved once; their entries' paths are made from them when asked for.
  std::deque<std::string> queue{ResolvedPath(mFolder)};
  std::set<std::string> visited;
  std::string name;
  while (!queue.empty()) {
    std::string folder = std::move(queue.front());
    queue.pop_front();
    // A link back up the tree would queue the same folders for ever.
    if (!visited.insert(FolderIdentity(folder)).second) continue;
    // The listing's own entry kinds: no status call per file, which would
    // make a scan of a large tree several times slower than the listing.
    // Folders that cannot be read are skipped.
    platform::files::DirectoryListing listing;
    if (!listing.Open(folder)) continue;
    if (folder.back() != '/') folder += '/';
    const auto folderIndex = static_cast<uint32_t>(mFolders.size());
    bool isDirectory = false;
    while (listing.NextName(name, isDirectory)) {
      if (!isDirectory) {
        mEntries.push_back({folderIndex, static_cast<uint32_t>(mNames.size()), static_cast<uint32_t>(name.size())});
        mNames += name;
        for (const char c : name) mLowerNames += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      } else if (name[0] != '.' || name == ".native_textures") {
        queue.push_back(folder + name);
      }
    }
    mFolders.push_back(std::move(folder));
  }
  // Names compare as unsigned bytes; of equal names the earlier in the scan
  // (the smaller offset) stays first.
  std::sort(mEntries.begin(), mEntries.end(), [this](const SEntry& a, const SEntry& b) {
    const int order = LowerName(a).compare(LowerName(b));
    return order < 0 || (order == 0 && a.offset < b.offset);
  });
}

std::string_view CCustomFileReader::LowerName(const SEntry& entry) const {
  return std::string_view(mLowerNames).substr(entry.offset, entry.length);
}

std::string CCustomFileReader::PathOf(const SEntry& entry) const {
  const std::string& folder = mFolders[entry.folder];
  std::string path;
  path.reserve(folder.size() + entry.length);
  path.append(folder).append(mNames, entry.offset, entry.length);
  return path;
}

SCustomFileEntry CCustomFileReader::GetEntry(int index) const {
  const SEntry& entry = mEntries[static_cast<size_t>(index)];
  return {std::string(LowerName(entry)), PathOf(entry)};
}

int CCustomFileReader::FindFile(const char* name) const {
  if (name == nullptr || mEntries.empty()) return -1;
  std::string key(name);
  orvane::core::makeLower(key);
  size_t slash = key.rfind('/');
  if (slash == std::string::npos) slash = key.rfind('\\');
  if (slash != std::string::npos) key.erase(0, slash + 1);
  const auto found = std::lower_bound(mEntries.begin(), mEntries.end(), std::string_view(key),
                                      [this](const SEntry& entry, std::string_view k) { return LowerName(entry) < k; });
  if (found == mEntries.end() || LowerName(*found) != key) return -1;
  return static_cast<int>(found - mEntries.begin());
}

orvane::io::IReadFilePtr CCustomFileReader::OpenFile(const char* name) const {
  const int index = FindFile(name);
  return index < 0 ? nullptr : OpenEntry(index);
}

orvane::io::IReadFilePtr CCustomFileReader::OpenEntry(int index) const {
  if (index < 0 || index >= GetEntryCount()) return nullptr;
  return orvane::io::createReadFile(PathOf(mEntries[static_cast<size_t>(index)]).c_str());
}

// ---------------------------------------------------------------------------
// CEditorFileSystem

CEditorFileSystem::CEditorFileSystem(tbx::Fs* frameworkFileSystem) : CTbxFileSystem(frameworkFileSystem) {}

bool CEditorFileSystem::AddCustomFolder(const char* folder, bool atFront) {
  if (folder == nullptr) return false;
  // Scanned before the lock: lookups go on meanwhile.
  CCustomFileReaderPtr reader(new CCustomFileReader(this, folder));
  std::unique_lock lock(mCustomLock);
  if (atFront)
    mCustomFolders.insert(mCustomFolders.begin(), reader);
  else
    mCustomFolders.push_back(reader);
  return true;
}

void CEditorFileSystem::RescanCustomFolders() {
  std::unique_lock lock(mCustomLock);
  for (auto it = mCustomFolders.rbegin(); it != mCustomFolders.rend(); ++it) (*it)->Rescan();
}

std::vector<std::string> CEditorFileSystem::GetCustomFolders() const {
  std::shared_lock lock(mCustomLock);
  std::vector<std::string> folders;
  for (const auto& reader : mCustomFolders) folders.push_back(reader->GetFolder());
  return folders;
}

bool CEditorFileSystem::IsTextureName(const char* name) {
  if (name == nullptr) return false;
  const std::string_view path(name);
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("/\\");
  // A dot in a folder's name is no extension of the file's.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  std::string extension(path.substr(dot));
  orvane::core::makeLower(extension);
  return extension == ".tga" || extension == ".png" || extension == ".pvx";
}

orvane::io::IReadFilePtr CEditorFileSystem::OpenTexture(const char* name) {
  const std::string base = getFileBasename(name, false);
  const std::string substitute = base + (mTgaTextures ? ".tga" : ".pvx");
  // Only a substitute that is there is opened: a failed open is logged as
  // an error, and the name as given is tried next.
  if (!existFile(substitute.c_str())) return nullptr;
  return OpenFromSearchList(substitute.c_str());
}

orvane::io::IReadFilePtr CEditorFileSystem::OpenFromSearchList(const char* name) {
  {
    std::shared_lock lock(mCustomLock);
    for (const auto& reader : mCustomFolders)
      if (orvane::io::IReadFilePtr file = reader->OpenFile(name)) return file;
  }
  return CTbxFileSystem::createAndOpenFile(name);
}

orvane::io::IReadFilePtr CEditorFileSystem::createAndOpenFile(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  if (IsTextureName(name))
    if (orvane::io::IReadFilePtr file = OpenTexture(name)) return file;
  return OpenFromSearchList(name);
}

bool CEditorFileSystem::existFile(const char* name) const {
  {
    std::shared_lock lock(mCustomLock);
    for (const auto& reader : mCustomFolders)
      if (reader->FindFile(name) >= 0) return true;
  }
  return CTbxFileSystem::existFile(name);
}

std::string CEditorFileSystem::getAbsolutePath(const char* name) const {
  {
    std::shared_lock lock(mCustomLock);
    for (const auto& reader : mCustomFolders) {
      const int index = reader->FindFile(name);
      if (index >= 0) return reader->GetEntry(index).path;
    }
  }
  return CTbxFileSystem::getAbsolutePath(name);
}

bool CEditorFileSystem::removeFileArchive(const char* name) {
  if (name == nullptr) return false;
  {
    std::unique_lock lock(mCustomLock);
    const auto found = std::find_if(mCustomFolders.begin(), mCustomFolders.end(),
                                    [&](const CCustomFileReaderPtr& reader) { return reader->GetFolder() == name; });
    if (found != mCustomFolders.end()) {
      mCustomFolders.erase(found);
      return true;
    }
  }
  return CTbxFileSystem::removeFileArchive(name);
}

void CEditorFileSystem::removeAllFileArchives() {
  {
    std::unique_lock lock(mCustomLock);
    mCustomFolders.clear();
  }
  CTbxFileSystem::removeAllFileArchives();
}

bool CEditorFileSystem::changeWorkingDirectoryTo(const char* path) {
  std::error_code error;
  if (path == nullptr || !std::filesystem::is_directory(path, error)) {
    if (CLogManager* log = CLogManager::GetSingleton())
      log->LogWarning(wxString(" Path: ") + wxString::FromUTF8(path ? path : "") + " cannot be found. ");
    return false;
  }
  if (!CTbxFileSystem::changeWorkingDirectoryTo(path)) return false;
  std::filesystem::current_path(path, error);
  return !error;
}

CEditorFileSystem* GetEditorFileSystem() {
  if (const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton())
    if (device->GetDevice())
      if (auto* fileSystem = dynamic_cast<CEditorFileSystem*>(device->GetDevice()->getFileSystem()))
        return fileSystem;
  // Left alive to the end of the process: engine code may look files up
  // while other static objects are destroyed.
  static CEditorFileSystem* fileSystem = new CEditorFileSystem;
  return fileSystem;
}
