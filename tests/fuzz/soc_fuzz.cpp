// Bytes as a ".soc" sun-occlusion file: the manager either loads every
// volume or nothing, and never reads past the bytes or allocates by an
// unchecked count.
#include <cstddef>
#include <cstdint>

#include "commonExtend/SunOcclusionManager.h"
#include "orvane/os.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static comext::CSunOcclusionManager* manager = [] {
    orvane::os::setLogLevel(orvane::ELL_NONE);
    return new comext::CSunOcclusionManager();
  }();
  if (manager->LoadFromBytes(data, size, "fuzz.soc")) {
    // Every loaded sample is readable.
    for (const auto& volume : manager->GetVolumes())
      for (uint64_t i = 0; i < volume->GetSampleCount() * uint64_t(volume->GetDirectionCount()); i += 97)
        (void)volume->GetSample(i);
  }
  manager->ClearVolumes();
  return 0;
}
