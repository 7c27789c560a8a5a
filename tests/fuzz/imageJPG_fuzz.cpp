// libFuzzer target of the JPG reader: see imageLoaderFuzz.h.
#include "imageLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageLoader(4, data, size, "fuzz.jpg");
}
