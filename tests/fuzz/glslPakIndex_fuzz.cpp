// The shader pak's index "file.map" from arbitrary bytes: malformed lines are
// refused without reading past the text.
#include <cstdint>
#include <cstring>
#include <memory>

#include "orvane/video/ICodeShaderManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  orvane::video::ICodeShaderManagerPtr manager = new orvane::video::ICodeShaderManager(nullptr, false);
  std::unique_ptr<char[]> text(new char[size + 1]);
  std::memcpy(text.get(), data, size);
  text[size] = '\0';
  manager->setShaderPakText(std::move(text), static_cast<orvane::s32>(size), "GLSL/file.map");
  manager->findPakEntry("a", 0, "", "", false, 7);
  return 0;
}
