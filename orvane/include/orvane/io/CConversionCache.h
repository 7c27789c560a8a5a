// The cache of the outside converters' results (compressed textures, ".bdae"
// archives): a local folder and an optional shared network folder, named in
// "Registry.xml" of the engine configuration folder. An entry is named after
// the first input's file name and an MD5 digest of the options and inputs;
// entries are read-only once written.
#pragma once

#include <string>
#include <vector>

namespace orvane::io {

class MD5;

class CConversionCache {
 public:
  // Sets the cache folders up on the first use in the process.
  CConversionCache();

  // Both mark the digests stale.
  CConversionCache& addOption(const std::string& option);
  CConversionCache& addInputFile(const std::string& path);
  // True: the local entry is named after the inputs' contents, not their
  // modification times (the network entry always is).
  CConversionCache& setHashByContents(bool on);
  // False: the entry's base name is "TemporaryFileCached".
  CConversionCache& setNameFromInput(bool on);

  bool isLocalCacheEnabled() const { return mLocalEnabled; }
  bool isNetworkCacheEnabled() const { return mNetworkEnabled; }

  std::string getLocalEntryPath();
  std::string getNetworkEntryPath();
  // 32 hexadecimal digits; empty when an input cannot be read.
  const std::string& getContentDigest();
  const std::string& getTimeDigest();

  // The local entry exists, or was copied from the network cache.
  bool isCached();
  // Copies the cached result to the destination (writable); false without one.
  bool fetch(const std::string& destination);
  // Copies a freshly produced file into both caches, read-only.
  void store(const std::string& source);
  // Marks the local entry read-only and copies it to the network cache.
  void publish();

 private:
  // The entry's digest is empty: an input could not be read, so nothing
  // may be found or kept under that name.
  bool localKeyMissing();
  bool networkKeyMissing();
  const std::string& getBaseName();
  // MD5 over the options, then over each input as hashInput feeds it; empty
  // when an input cannot be read.
  std::string computeDigest(bool (*hashInput)(MD5&, const std::string&)) const;

  bool mHashByContents = false;
  bool mLocalEnabled = false;
  bool mNetworkEnabled = false;
  bool mNameFromInput = true;
  bool mContentDigestValid = false;
  std::string mContentDigest;
  bool mTimeDigestValid = false;
  std::string mTimeDigest;
  bool mBaseNameValid = false;
  std::string mBaseName;
  std::vector<std::string> mInputs;
  std::vector<std::string> mOptions;
};

// The cache folders (set up on first use); empty when disabled.
std::string getLocalCachePath();
std::string getNetworkCachePath();
// The value of a key of "Registry.xml" in the engine configuration folder:
// the text of the `string` element that is the first child of the first
// `key` element whose `id` is the key. False when there is none.
bool readRegistryValue(const std::string& key, std::string& value);
// Sets the cache folders up again from "Registry.xml" (a host that changed
// the configuration, tests).
void reinitializeConversionCaches();

}  // namespace orvane::io
