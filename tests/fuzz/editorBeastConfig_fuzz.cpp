// libFuzzer target for the lightmapper's configuration file: the input is read
// into a fresh settings record, which is written and read into a second one.
// Both must write the same file: what one save wrote, a load takes back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LightBuilder/BeastSettings.h"
#include "orvane/io/CMemoryReadFile.h"

namespace {

void LoadBytes(CBeastSettings& settings, std::string bytes) {
  settings.Load(orvane::io::createMemoryReadFile(bytes.data(), static_cast<orvane::u32>(bytes.size()),
                                                 "BeastSettings.xml", false));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBeastSettings first;
  LoadBytes(first, std::string(reinterpret_cast<const char*>(data), size));
  const std::string written = first.Compose();
  CBeastSettings second;
  LoadBytes(second, written);
  if (second.Compose() != written) std::abort();
  return 0;
}
