// Feeds arbitrary text to the lightmapper's configuration reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::lightmapper::BakeConfig config;
  std::string error;
  platform::lightmapper::ParseBakeConfig(reinterpret_cast<const char*>(data), size, config, error);
  return 0;
}
