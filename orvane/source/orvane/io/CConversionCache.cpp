// The conversion cache: folders from "Registry.xml", entry names from MD5
// digests of options and inputs, and copies between the converter's output,
// the local folder and the network folder. No shell ever sees a path: folders
// are made through the platform's files, the network host is asked through
// ping started with an argument vector.
#include "orvane/io/CConversionCache.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "orvane/io/CTbxReadFile.h"
#include "orvane/io/IOUtils.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/io/MD5.h"
#include "orvane/os.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/paths.h"

namespace orvane::io {
namespace {

constexpr const char* kTemporaryBaseName = "TemporaryFileCached";
// Windows file times count 100-nanosecond ticks from 1601; the time digest
// hashes that count, as the entries were always named.
constexpr u64 kTicksFrom1601To1970 = 116444736000000000ull;

struct SCacheSetup {
  std::mutex Lock;
  bool Done = false;
  bool LocalEnabled = false;
  bool NetworkEnabled = false;
  std::string LocalFolder;
  std::string NetworkFolder;
};

SCacheSetup& setupState() {
  static SCacheSetup state;
  return state;
}

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string normalized(std::string path) {
  tbx::NormalizeSeparators(path);
  return path;
}

// The host of a UNC path: the characters after the two leading separators up
// to the next "\" (or "/" when there is no "\").
std::string uncHost(const std::string& path) {
  size_t end = path.find('\\', 2);
  if (end == std::string::npos) end = path.find('/', 2);
  return path.substr(2, end == std::string::npos ? std::string::npos : end - 2);
}

bool isUncPath(const std::string& path) {
  return path.size() > 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

// One echo request with a short wait; a host name that ping would take for an
// option is not asked.
bool hostAnswers(const std::string& host) {
  if (host.empty() || host[0] == '-') return false;
  return platform::process::Run("ping", {"-c", "1", "-W", "1", host}).Succeeded();
}

void runSetup(SCacheSetup& state) {
  state.LocalEnabled = state.NetworkEnabled = false;
  state.LocalFolder.clear();
  state.NetworkFolder.clear();

  std::string value;
  if (readRegistryValue("LocalCachePath", value)) {
    state.LocalEnabled = true;
    state.LocalFolder =
        platform::files::MakeAbsolutePath(normalized(tbx::JoinPath(getEngineConfigPath(), trimmed(value))));
    // May exist already; a folder that cannot be made shows as failed copies.
    platform::files::MakeDirectories(state.LocalFolder);
  }

  if (readRegistryValue("NetworkCachePath", value)) {
    value = trimmed(value);
    state.NetworkEnabled = true;
    // A share written the Windows way names its host, which must answer; a
    // folder where a share is mounted names none.
    if (isUncPath(value) && !hostAnswers(uncHost(value))) {
      os::logf(ELL_WARNING, "The network cache \"%s\" is disabled: its host does not answer.", value.c_str());
      state.NetworkEnabled = false;
    } else {
      state.NetworkFolder = platform::files::MakeAbsolutePath(normalized(value));
      platform::files::MakeDirectories(state.NetworkFolder);
    }
  }
  state.Done = true;
}

SCacheSetup& initializedState() {
  SCacheSetup& state = setupState();
  std::lock_guard<std::mutex> lock(state.Lock);
  if (!state.Done) runSetup(state);
  return state;
}

bool isFile(const std::string& path) {
  return platform::files::Exists(path) && !platform::files::IsDirectory(path);
}

// Copies with overwriting; the destination is complete or untouched.
bool copyOver(const std::string& from, const std::string& to) { return platform::files::CopyFile(from, to, true); }

bool hashContents(MD5& digest, const std::string& path) {
  tbx::FileStream stream;
  if (!stream.Open(path.c_str(), tbx::Read)) return false;
  const u32 size = stream.GetSize();
  constexpr u32 kChunk = 1u << 20;
  std::unique_ptr<u8[]> buffer(new u8[kChunk]);
  u32 done = 0;
  while (done < size) {
    const s32 got = stream.Read(buffer.get(), std::min(kChunk, size - done));
    if (got <= 0) return false;
    digest.update(buffer.get(), size_t(got));
    done += u32(got);
  }
  stream.Close();
  return true;
}

bool hashTime(MD5& digest, const std::string& path) {
  s64 nanoseconds = 0;
  if (!platform::files::GetModificationTime(path, nanoseconds)) return false;
  const u64 ticks = u64(nanoseconds / 100) + kTicksFrom1601To1970;
  u8 bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = u8(ticks >> (8 * i));
  digest.update(bytes, sizeof(bytes));
  return true;
}

}  // namespace

bool readRegistryValue(const std::string& key, std::string& value) {
  const std::string path = normalized(tbx::JoinPath(getEngineConfigPath(), "Registry.xml"));
  // A missing file only means no cache: nothing to report.
  if (!isFile(path)) return false;
  IReadFilePtr file = new CTbxReadFile(path.c_str());
  boost::intrusive_ptr<IXMLReaderUTF8> reader = createNarrowXMLReader(file);
  if (!reader) return false;
  while (reader->read()) {
    if (reader->getNodeType() != EXN_ELEMENT || std::strcmp(reader->getNodeName(), "key") != 0) continue;
    const char* id = reader->getAttributeValue("id");
    if (!id || key != id) continue;
    // The first element after the opening of the key decides.
    while (reader->read() && reader->getNodeType() != EXN_ELEMENT) {
    }
    if (reader->getNodeType() != EXN_ELEMENT || std::strcmp(reader->getNodeName(), "string") != 0 ||
        reader->isEmptyElement())
      return false;
    if (!reader->read() || reader->getNodeType() != EXN_TEXT) return false;
    value = reader->getNodeData();
    return true;
  }
  return false;
}

std::string getLocalCachePath() { return initializedState().LocalFolder; }

std::string getNetworkCachePath() { return initializedState().NetworkFolder; }

void reinitializeConversionCaches() {
  SCacheSetup& state = setupState();
  std::lock_guard<std::mutex> lock(state.Lock);
  runSetup(state);
}

CConversionCache::CConversionCache() {
  SCacheSetup& state = initializedState();
  mLocalEnabled = state.LocalEnabled;
  mNetworkEnabled = state.NetworkEnabled;
}

CConversionCache& CConversionCache::addOption(const std::string& option) {
  mOptions.push_back(option);
  mContentDigestValid = mTimeDigestValid = false;
  return *this;
}

CConversionCache& CConversionCache::addInputFile(const std::string& path) {
  mInputs.push_back(path);
  mContentDigestValid = mTimeDigestValid = mBaseNameValid = false;
  return *this;
}

CConversionCache& CConversionCache::setHashByContents(bool on) {
  mHashByContents = on;
  return *this;
}

CConversionCache& CConversionCache::setNameFromInput(bool on) {
  mNameFromInput = on;
  mBaseNameValid = false;
  return *this;
}

const std::string& CConversionCache::getBaseName() {
  if (mBaseNameValid) return mBaseName;
  mBaseName = kTemporaryBaseName;
  if (mNameFromInput && !mInputs.empty()) {
    const std::string& first = mInputs.front();
    // Either separator: a path written the Windows way names the same file.
    const size_t cut = first.find_last_of("/\\");
    mBaseName = cut == std::string::npos ? first : first.substr(cut);
  }
  mBaseNameValid = true;
  return mBaseName;
}

const std::string& CConversionCache::getContentDigest() {
  if (!mContentDigestValid) mContentDigest = computeDigest(hashContents);
  mContentDigestValid = true;
  return mContentDigest;
}

const std::string& CConversionCache::getTimeDigest() {
  if (!mTimeDigestValid) mTimeDigest = computeDigest(hashTime);
  mTimeDigestValid = true;
  return mTimeDigest;
}

std::string CConversionCache::computeDigest(bool (*hashInput)(MD5&, const std::string&)) const {
  MD5 digest;
  for (const std::string& option : mOptions) digest.update(option.data(), option.size());
  for (const std::string& input : mInputs)
    if (!hashInput(digest, normalized(input))) return "";
  digest.finalize();
  return digest.hexdigest();
}

std::string CConversionCache::getLocalEntryPath() {
  const std::string& digest = mHashByContents ? getContentDigest() : getTimeDigest();
  return normalized(tbx::JoinPath(getLocalCachePath(), getBaseName() + "_" + digest));
}

std::string CConversionCache::getNetworkEntryPath() {
  return normalized(tbx::JoinPath(getNetworkCachePath(), getBaseName() + "_" + getContentDigest()));
}

bool CConversionCache::localKeyMissing() {
  return (mHashByContents ? getContentDigest() : getTimeDigest()).empty();
}

bool CConversionCache::networkKeyMissing() { return getContentDigest().empty(); }

bool CConversionCache::isCached() {
  if (mLocalEnabled && !localKeyMissing() && isFile(getLocalEntryPath())) return true;
  if (!mLocalEnabled || !mNetworkEnabled || localKeyMissing() || networkKeyMissing()) return false;
  const std::string local = getLocalEntryPath();
  if (!copyOver(getNetworkEntryPath(), local)) return false;
  platform::files::SetReadOnly(local, true);
  return true;
}

bool CConversionCache::fetch(const std::string& destination) {
  if (mLocalEnabled && !localKeyMissing() && copyOver(getLocalEntryPath(), destination)) {
    platform::files::SetReadOnly(destination, false);
    return true;
  }
  if (!mNetworkEnabled || networkKeyMissing()) return false;
  const std::string network = getNetworkEntryPath();
  bool copied = false;
  if (mLocalEnabled && !localKeyMissing() && copyOver(network, getLocalEntryPath())) {
    platform::files::SetReadOnly(getLocalEntryPath(), true);
    copied = copyOver(getLocalEntryPath(), destination);
  } else {
    copied = copyOver(network, destination);
  }
  if (!copied) return false;
  platform::files::SetReadOnly(destination, false);
  return true;
}

void CConversionCache::store(const std::string& source) {
  if (mLocalEnabled && !localKeyMissing()) {
    const std::string local = getLocalEntryPath();
    if (copyOver(source, local)) platform::files::SetReadOnly(local, true);
  }
  if (mNetworkEnabled && !networkKeyMissing()) {
    const std::string network = getNetworkEntryPath();
    if (copyOver(source, network)) platform::files::SetReadOnly(network, true);
  }
}

void CConversionCache::publish() {
  if (!mLocalEnabled || localKeyMissing()) return;
  const std::string local = getLocalEntryPath();
  platform::files::SetReadOnly(local, true);
  if (!mNetworkEnabled || networkKeyMissing()) return;
  const std::string network = getNetworkEntryPath();
  if (copyOver(local, network)) platform::files::SetReadOnly(network, true);
}

}  // namespace orvane::io
