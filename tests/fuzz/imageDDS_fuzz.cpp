// libFuzzer target of the DDS reader: see imageLoaderFuzz.h.
#include "imageLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageLoader(1, data, size, "fuzz.dds");
}
