// libFuzzer target of the KTX reader: see imageLoaderFuzz.h.
#include "imageLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageLoader(2, data, size, "fuzz.ktx");
}
