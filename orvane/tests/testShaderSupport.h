// Shaders for tests and benchmarks on the null driver: linked programs
// whose parameter tables the caller writes, registered with the driver's
// shader manager as the GLSL manager would register what it links.
#pragma once

#include <vector>

#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::video::test {

// One uniform of a test shader.
struct SUniform {
  const char* Name;
  u8 Type;
  u8 ValueType;
  u16 ArraySize = 1;
  u8 SubId = SShaderParameterDef::UNSET;
  u8 Flags = 0;
};

// A linked shader with the uniforms of each stage in the given order; the
// leading engine-supplied ones are the stage's automatic parameters.
inline IShaderPtr makeShader(IVideoDriver* driver, u16 id, const char* name, const std::vector<SUniform>& vertex,
                             const std::vector<SUniform>& fragment = {}) {
  IShaderPtr shader = new IShader(id, name, driver);
  shader->setFlags(shader->getFlags() | IShader::FLAG_LINKED);
  const std::vector<SUniform>* stages[ESS_COUNT] = {&vertex, &fragment};
  for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
    std::vector<SShaderParameterDef> parameters;
    u16 automatic = 0;
    for (const SUniform& uniform : *stages[stage]) {
      if (isEngineSuppliedType(uniform.Type) && automatic == parameters.size()) ++automatic;
      parameters.emplace_back(uniform.Name, uniform.Type, uniform.ValueType, uniform.ArraySize,
                              static_cast<s32>(parameters.size()), uniform.SubId, SShaderParameterDef::NO_EXTRA,
                              uniform.Flags);
    }
    shader->setParameters(stage, ESPS_MAIN, std::move(parameters), automatic);
  }
  return shader;
}

// Registers the shader a pink wireframe renderer draws with (the null driver
// has none of its own) under the shader manager's next id.
inline IShaderPtr addFallbackShader(IVideoDriver* driver) {
  ICodeShaderManager& shaders = *driver->getShaderManager();
  IShaderPtr made = makeShader(driver, shaders.getNextShaderId(), CMaterialRendererManager::FALLBACK_SHADER_NAME,
                               {{"WorldViewProjectionMatrix", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT_MATRIX_4},
                                {"PinkColor", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT_VECTOR_4}});
  shaders.addShader(made);
  return made;
}

}  // namespace orvane::video::test
