// libFuzzer target of the PNG reader: see imageLoaderFuzz.h.
#include "imageLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageLoader(6, data, size, "fuzz.png");
}
