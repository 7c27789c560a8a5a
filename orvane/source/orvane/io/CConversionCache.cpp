// The conversion cache with both cache folders off: keys are collected, no
// result is ever found or kept.
#include "orvane/io/CConversionCache.h"

namespace orvane::io {

CConversionCache& CConversionCache::addOption(const std::string& option) {
  mOptions.push_back(option);
  return *this;
}

CConversionCache& CConversionCache::addInputFile(const std::string& path) {
  mInputs.push_back(path);
  return *this;
}

bool CConversionCache::fetch(const std::string& destination) {
  (void)destination;
  return false;
}

void CConversionCache::store(const std::string& source) { (void)source; }

}  // namespace orvane::io
