// The cache of conversion results: a key built from a conversion's options and
// inputs names a stored result that can stand in for running the converter
// again. Where the cache folders are configured is not part of this engine
// build yet, so both caches are off: nothing is ever found or kept.
#pragma once

#include <string>
#include <vector>

namespace orvane::io {

class CConversionCache {
 public:
  CConversionCache& addOption(const std::string& option);
  CConversionCache& addInputFile(const std::string& path);

  bool isLocalCacheEnabled() const { return false; }
  // Copies the cached result to the destination; false when there is none.
  bool fetch(const std::string& destination);
  // Keeps a freshly produced file under the key.
  void store(const std::string& source);

 private:
  std::vector<std::string> mOptions;
  std::vector<std::string> mInputs;
};

}  // namespace orvane::io
