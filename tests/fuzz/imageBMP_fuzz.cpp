// libFuzzer target of the BMP reader: see imageLoaderFuzz.h.
#include "imageLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageLoader(3, data, size, "fuzz.bmp");
}
