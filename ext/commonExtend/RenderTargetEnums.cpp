// The shared table of render-target enum names.
#include "commonExtend/RenderTargetEnums.h"

#include <string>

#include "orvane/os.h"

namespace comext {

namespace {

struct SRenderEnumName {
  std::string_view name;
  orvane::s32 value;
};

constexpr SRenderEnumName RENDER_ENUM_NAMES[] = {
    {"ETC_REPEAT", 0},    {"ETC_CLAMP_TO_EDGE", 2},   {"ETFT_NEAREST", 0},       {"ETFT_LINEAR", 1},
    {"EPF_R8G8B8", 10},   {"EPF_R8G8B8A8", 15},       {"EPF_DEPTH24", 55},       {"EPF_DEPTH16", 53},
    {"EPF_UNKNOWN", 62},  {"ERTAT_RENDER_BUFFER", 0}, {"ERTAT_TEXTURE", 1},      {"ERTAT_UNKNOWN", 3},
    {"EST_FixedSize", 0}, {"EST_ScreenSize", 1},      {"EST_HalfScreenSize", 2}, {"EST_QuarterScreenSize", 3},
};

const SRenderEnumName* findRenderEnum(std::string_view name) {
  for (const SRenderEnumName& entry : RENDER_ENUM_NAMES)
    if (entry.name == name) return &entry;
  return nullptr;
}

}  // namespace

orvane::s32 getRenderEnumValue(std::string_view name) {
  if (const SRenderEnumName* entry = findRenderEnum(name)) return entry->value;
  // The name is the hint, so the line reads the same for every name.
  orvane::os::logWithHint("Unbound Enum-String pair!", std::string(name).c_str(), orvane::ELL_WARNING);
  return 0;
}

bool isRenderEnumName(std::string_view name) { return findRenderEnum(name) != nullptr; }

}  // namespace comext
