// The entries of one folder, listed through the framework's directory
// enumerator.
#include "orvane/io/CFileList.h"

#include <algorithm>

#include "tbx/io/paths.h"

namespace orvane::io {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
  });
}

}  // namespace

CFileList::CFileList(const char* path) : mPath(path ? path : "") {
  tbx::DirectoryEnumerator enumerator;
  if (enumerator.FindFirst(mPath.c_str(), tbx::ListDirectories | tbx::ListFiles | tbx::ListHidden)) {
    do {
      SEntry entry;
      entry.name = enumerator.GetName();
      entry.size = enumerator.GetSize();
      entry.isDirectory = enumerator.IsDirectory();
      mEntries.push_back(std::move(entry));
    } while (enumerator.FindNext());
  }
  if (mEntries.size() > 1)
    std::sort(mEntries.begin(), mEntries.end(), [](const SEntry& a, const SEntry& b) {
      if (a.isDirectory != b.isDirectory) return a.isDirectory;
      return lessIgnoringCase(a.name, b.name);
    });
}

const char* CFileList::getFileName(u32 index) const {
  return index < mEntries.size() ? mEntries[index].name.c_str() : nullptr;
}

const char* CFileList::getFullFileName(u32 index) {
  if (index >= mEntries.size()) return nullptr;
  SEntry& entry = mEntries[index];
  if (entry.fullName.empty()) {
    // One separator between folder and name, also after a short folder such
    // as "." (a rule of "longer than three characters" was meant for "C:/").
    entry.fullName = mPath;
    if (!mPath.empty() && mPath.back() != '/' && mPath.back() != '\\') entry.fullName += '/';
    entry.fullName += entry.name;
  }
  return entry.fullName.c_str();
}

bool CFileList::isDirectory(u32 index) const {
  return index < mEntries.size() && mEntries[index].isDirectory;
}

u32 CFileList::getFileSize(u32 index) const { return index < mEntries.size() ? mEntries[index].size : 0; }

}  // namespace orvane::io
