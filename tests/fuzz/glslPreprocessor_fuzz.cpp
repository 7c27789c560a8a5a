// The uniform-properties preprocessor over arbitrary shader text: every
// replacement lies inside the text and its expansion is a define.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "video/shaderPreprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<orvane::video::SShaderSourceReplacement> replacements;
  orvane::video::preprocessShaderSource(text.c_str(), replacements);
  const char* begin = text.c_str();
  const char* end = begin + std::strlen(begin);
  for (const auto& replacement : replacements) {
    if (replacement.Start < begin || replacement.End > end || replacement.Start >= replacement.End) __builtin_trap();
    if (std::strncmp(replacement.Expansion, "#define ", 8) != 0) __builtin_trap();
  }
  orvane::video::releaseShaderSourceReplacements(replacements);
  return 0;
}
