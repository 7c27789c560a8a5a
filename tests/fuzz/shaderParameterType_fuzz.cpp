// libFuzzer target for what a uniform's name says: its type (with and without
// suffixes, and guessed), its light and its sub id for every type. Any bytes
// must end quietly without reading past the name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orvane/engineStartCounting.h"
#include "orvane/video/shaderParameterNames.h"

using namespace orvane;
using namespace orvane::video;

// Keeps the look-ups from being optimised away.
volatile size_t gSink;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // The view form reads exactly the given bytes; the C-text forms read to the
  // NUL of a copy.
  const std::string_view view(reinterpret_cast<const char*>(data), size);
  const std::string text(view);
  size_t sink = getShaderParameterTypeFromName(view, false);
  sink += getShaderParameterTypeFromName(view, true);
  sink += getShaderParameterTypeFromName(text.c_str(), false);
  SShaderParameterDef def(text.c_str(), ESPT_UNKNOWN, size ? data[0] % ESPVT_COUNT : ESPVT_FLOAT, 1, 0);
  sink += guessShaderParameterType(def, size > 1 && (data[1] & 1) ? text.c_str() + 1 : nullptr);
  sink += getParameterLightName(text.c_str()).view().size();
  for (unsigned type = 0; type < 256; type += 1) sink += getParameterSubID(text.c_str(), static_cast<u8>(type));
  gSink = sink;
  return 0;
}
