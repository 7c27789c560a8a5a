// The lightmapper configuration file ("ILConfig"), as far as the baker uses
// it: the values are read the way the editor writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::lightmapper {

struct BakeConfig {
  bool enableGI = true;
  uint32_t fgRays = 300;
  uint32_t edgeDilation = 5;
  int32_t minSampleRate = -2;
  int32_t maxSampleRate = 0;
  float bias = 0.005f;
  uint32_t minShadowRays = 0;
  uint32_t maxShadowRays = 4294967295u;
};

// Reads the values present in `text`; the others keep their defaults. False,
// with the parser's message in `error`, when the XML is malformed.
bool ParseBakeConfig(const char* text, size_t size, BakeConfig& config, std::string& error);
// A missing file gives the defaults; an unreadable or malformed one false.
bool ReadBakeConfig(const std::string& path, BakeConfig& config, std::string& error);

}  // namespace platform::lightmapper
