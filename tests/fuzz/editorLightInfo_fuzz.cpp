// libFuzzer target for the light-info file: the input is read into the light
// builder's registry, which is written; that text is read and written again.
// Both writings must be equal: what one save wrote, a load takes back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LightBuilder/LightBuilder.h"
#include "orvane/io/CMemoryReadFile.h"

namespace {

void ReadBytes(CLightBuilder& lights, const std::string& bytes) {
  lights.ReadLightInfo(orvane::io::createMemoryReadFile(const_cast<char*>(bytes.data()), static_cast<orvane::u32>(bytes.size()),
                                                        "city_LightInfo.xml", false));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CLightBuilder* lights = new CLightBuilder();
  ReadBytes(*lights, std::string(reinterpret_cast<const char*>(data), size));
  const std::string written = lights->ComposeLightInfo();
  ReadBytes(*lights, written);
  if (lights->ComposeLightInfo() != written) std::abort();
  return 0;
}
