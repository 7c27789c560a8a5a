// The global parameter that feeds a shader parameter: the driver's own
// globals (dynamic lights, fog, ambient light, colour matrix, frame buffers),
// found by the names the driver registers them under, and the "global_"
// parameters a shader names itself.
#include <cstdio>
#include <cstring>

#include "orvane/os.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::video {

u16 IVideoDriver::getGlobalParameterID(const IShader* shader, u16 index, u8 stage, u8 lightBase) {
  CGlobalMaterialParameterManager* globals = mGlobalParameterManager;
  if (!shader || !globals) return 0xFFFF;
  const SShaderParameterDef* parameter = shader->getParameter(index, stage, ESPS_MAIN);
  if (!parameter) return 0xFFFF;
  const u8 type = parameter->Type;
  // Numbered sets: sub id 255 (no number in the name) is the first.
  const u32 number = parameter->SubID == SShaderParameterDef::UNSET ? 0 : parameter->SubID;
  char name[64];
  if (type == ESPT_LIGHT || isPerLightType(type)) {
    const u32 lowest = shader->getLowestLightIndex() == 255 ? 0 : shader->getLowestLightIndex();
    s32 light = s32(number) - s32(lowest) - s32(lightBase);
    if (light < 0) {
      os::logf(ELL_WARNING, "%s: binding dynamic light with ID value less than IDs of lights in material instance",
               parameter->Name.text());
      light = 0;
    }
    std::snprintf(name, sizeof(name), "%s%d", "DynamicLight", light);
  } else if (type >= ESPT_FOG_COLOR && type <= ESPT_FOG_START_END) {
    static const char* const FOG_NAMES[] = {"FogColor", "FogDensity", "FogStartEnd"};
    std::snprintf(name, sizeof(name), "%s%u", FOG_NAMES[type - ESPT_FOG_COLOR], number);
  } else if (type == ESPT_SCENE_AMBIENT_LIGHT) {
    std::snprintf(name, sizeof(name), "%s", "SceneAmbientLight");
  } else if (type == ESPT_COLOR_MATRIX) {
    std::snprintf(name, sizeof(name), "%s", "ColorMatrix");
  } else if (type == ESPT_FRAMEBUFFER_COLOR || type == ESPT_FRAMEBUFFER_DEPTH) {
    std::snprintf(name, sizeof(name), "%s%u", type == ESPT_FRAMEBUFFER_COLOR ? "FramebufferColor" : "FramebufferDepth",
                  number);
  } else {
    static constexpr char PREFIX[] = "global_";
    const char* text = parameter->Name.text();
    if (std::strncmp(text, PREFIX, sizeof(PREFIX) - 1) != 0 || !text[sizeof(PREFIX) - 1]) return 0xFFFF;
    return globals->addParameter(text + sizeof(PREFIX) - 1, type, parameter->ValueType, parameter->ArraySize);
  }
  return globals->getId(name);
}

}  // namespace orvane::video
