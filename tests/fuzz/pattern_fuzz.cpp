// libFuzzer target for the name pattern matcher: the input up to its first
// NUL byte is the pattern, the rest the text it is matched against; a found
// position must lie inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cpputils/Pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string pattern = input.substr(0, split);
  const std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
  cpputils::SPatternNode* compiled = cpputils::compilePattern(pattern.c_str());
  if (compiled) {
    const int position = cpputils::findPattern(compiled, text.c_str());
    if (position < -1 || (position >= 0 && static_cast<size_t>(position) > std::strlen(text.c_str()))) std::abort();
    cpputils::freePattern(compiled);
  }
  return 0;
}
