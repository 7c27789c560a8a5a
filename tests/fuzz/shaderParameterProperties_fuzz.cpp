// libFuzzer target for uniform property strings and the steps that finish a
// parameter list: each input line is one uniform (its first byte picks the
// value type, the rest is the name as the driver reports it, property string
// included); the lines are parsed, given texture units, partitioned and bound
// to texture-coordinate attributes. Everything must end quietly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "orvane/engineStartCounting.h"
#include "orvane/video/shaderParameterProperties.h"

using namespace orvane;
using namespace orvane::video;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<SShaderVertexAttribute> attributes;
  attributes.emplace_back("position", EVA_POSITION, EVCT_FLOAT, 3, 0);
  attributes.emplace_back("texcoord0", EVA_TEXCOORD0, EVCT_FLOAT, 2, 1);
  attributes.emplace_back("uv", EVA_TEXCOORD0 + 1, EVCT_FLOAT, 2, 2);

  std::vector<SShaderParameterDef> defs;
  size_t start = 0;
  while (start < size && defs.size() < 32) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    if (end > start) {
      // The 23 value types, and 255 for a uniform type the driver does not map.
      const u8 pick = static_cast<u8>(data[start] % (ESPVT_COUNT + 1));
      const u8 valueType = pick == ESPVT_COUNT ? u8(ESPVT_UNKNOWN) : pick;
      // The name as a program reports it: a C text, cut at the first NUL.
      std::string name(reinterpret_cast<const char*>(data + start + 1), end - start - 1);
      name = name.c_str();
      const char* properties = cutParameterProperties(name.data());
      SShaderParameterDef def(name.c_str(), ESPT_UNKNOWN, valueType, 1, static_cast<s32>(defs.size()));
      parseShaderParameterProperties(def, properties, attributes.data(), static_cast<u32>(attributes.size()),
                                     (data[start] & 0x80) ? name.c_str() : nullptr);
      defs.push_back(def);
    }
    start = end + 1;
  }
  const u32 count = static_cast<u32>(defs.size());
  assignTextureUnits(defs.data(), count);
  std::vector<SShaderParameterDef> copy = defs;
  partitionShaderParameters(defs.data(), count, isEngineSuppliedParameter);
  partitionShaderParameters(copy.data(), count, isEngineSuppliedOrTexCoordParameter);
  bindTexCoordModifiers(defs.data(), count, attributes.data(), static_cast<u32>(attributes.size()));
  return 0;
}
