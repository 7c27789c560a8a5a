// The programs of the engine's built-in effects, registered on a null driver
// under the keys the shader pak's variants give, as the GLSL manager would
// link them; a driver of the OpenGL family (type bits 3-5) then makes the
// built-in renderers from "./DefaultEffects.bdae".
#pragma once

#include <string>
#include <vector>

#include "orvane/video/ICodeShaderManager.h"
#include "testShaderSupport.h"
#include "video/builtinShaderVariants.h"

namespace orvane::video::test {

// One program per variant, in the variants' order; effects that differ only
// in render state share their program.
inline std::vector<IShaderPtr> registerBuiltinPrograms(IVideoDriver* driver) {
  std::vector<IShaderPtr> programs;
  ICodeShaderManager& shaders = *driver->getShaderManager();
  for (const SBuiltinShaderVariant& variant : BUILTIN_SHADER_VARIANTS) {
    const auto vertex = makeBuiltinDescription(BUILTIN_VERTEX_SOURCE, variant.VertexOptions);
    const auto fragment = makeBuiltinDescription(BUILTIN_FRAGMENT_SOURCE, variant.FragmentOptions);
    // A linked program lists every uniform in the vertex stage.
    std::vector<SUniform> uniforms = {
        {"WorldViewProjectionMatrix", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT_MATRIX_4}};
    if (fragment.Options.count("TEXTURE0"))
      uniforms.push_back({"DiffuseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D});
    const std::string key =
        ICodeShaderManager::makeProgramKey(vertex, fragment, variant.AlphaTest, variant.AlphaFunc);
    IShaderPtr program = shaders.findShader(key.c_str());
    if (!program) {
      program = makeShader(driver, shaders.getNextShaderId(), key.c_str(), uniforms);
      shaders.addShader(program);
    }
    programs.push_back(program);
  }
  return programs;
}

// The global-illumination baker's blend program: the built-in stages with
// TEXTURE0 in the vertex stage and GI_BLEND in the fragment stage.
inline IShaderPtr registerGIBlendProgram(IVideoDriver* driver) {
  ICodeShaderManager& shaders = *driver->getShaderManager();
  const std::string key =
      ICodeShaderManager::makeProgramKey(makeBuiltinDescription(BUILTIN_VERTEX_SOURCE, "TEXTURE0"),
                                         makeBuiltinDescription(BUILTIN_FRAGMENT_SOURCE, "GI_BLEND"), false, 7);
  IShaderPtr program = makeShader(driver, shaders.getNextShaderId(), key.c_str(),
                                  {{"WorldViewProjectionMatrix", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT_MATRIX_4},
                                   {"TextureA", ESPT_TEXTURE, ESPVT_SAMPLER_2D},
                                   {"TextureB", ESPT_TEXTURE, ESPVT_SAMPLER_2D},
                                   {"InterpolationFactor", ESPT_CONSTANT, ESPVT_FLOAT}});
  shaders.addShader(program);
  return program;
}

}  // namespace orvane::video::test
