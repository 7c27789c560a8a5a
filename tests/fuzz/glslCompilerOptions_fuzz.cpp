// The parser of "#define NAME value" option lines over arbitrary text: it
// always moves forward and stops inside the text.
#include <cstdint>
#include <cstring>
#include <string>

#include "tbx/core/assert.h"
#include "video/CGLSLShaderManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    tbx::SetAssertsEnabled(false);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* end = text.c_str() + std::strlen(text.c_str());
  std::string name;
  std::string value;
  const char* position = text.c_str();
  while (const char* next = orvane::video::parseGLSLCompilerOption(position, name, value)) {
    if (next <= position || next > end) __builtin_trap();
    position = next;
  }
  return 0;
}
