// Material renderers for tests, built the only way renderers are built: by
// the manager's definition sequence, on the null driver, from shaders whose
// parameter tables the test writes itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/IMaterialRendererFactory.h"
#include "orvane/video/IShader.h"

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

// A factory whose modified techniques the definer names itself.
class CExplicitFactory : public IMaterialRendererFactory {
 public:
  explicit CExplicitFactory(std::vector<std::string> modifiers) : mModifiers(std::move(modifiers)) {}
  u8 getTechniqueModifierCount() const override { return static_cast<u8>(mModifiers.size()); }
  const char* getTechniqueModifierName(u8 modifier) const override { return mModifiers[modifier].c_str(); }
  bool isUsingExplicitDefinitions() const override { return true; }
  bool getShader(u8, u8, u8, SRenderPassDesc&) const override { return false; }

 private:
  std::vector<std::string> mModifiers;
};

// A factory whose modified techniques the manager would generate.
class CGeneratingFactory : public CExplicitFactory {
 public:
  using CExplicitFactory::CExplicitFactory;
  bool isUsingExplicitDefinitions() const override { return false; }
};

// A renderer's description: each parameter is declared and bound, in every
// pass, to a vertex uniform of the same name and description.
struct SParameterSpec {
  const char* Name;
  u8 Type;
  u8 ValueType;
  u16 ArraySize = 1;
  // The uniform's flags (ESPF_INSTANCIABLE).
  u8 UniformFlags = 0;
};

struct STechniqueSpec {
  const char* Name;
  u8 PassCount;
  // Pass p's shader gets the id FirstShaderId + p.
  u16 FirstShaderId;
};

// With bindGlobal, every pass also has a uniform "sunDirection" bound to the
// driver's global parameter "sun".
inline CMaterialRendererPtr defineRenderer(IVideoDriver* driver, const char* name, IMaterialRendererFactory* factory,
                                           const std::vector<STechniqueSpec>& techniques,
                                           const std::vector<SParameterSpec>& parameters, bool bindGlobal = false) {
  CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
  CMaterialRendererManager::SCreationContext context;
  CMaterialRendererPtr existing = manager.beginMaterialRenderer(driver, name, factory, true, context);
  if (existing || !context.isValid()) return nullptr;
  std::vector<CMaterialRendererManager::SMaterialParameterDesc*> declared;
  for (const SParameterSpec& parameter : parameters)
    declared.push_back(context.addParameter(parameter.Name, parameter.Type, parameter.ValueType, parameter.ArraySize));
  std::vector<SUniform> uniforms;
  for (const SParameterSpec& parameter : parameters)
    uniforms.push_back({parameter.Name, parameter.Type, parameter.ValueType, parameter.ArraySize,
                        SShaderParameterDef::UNSET, parameter.UniformFlags});
  if (bindGlobal) uniforms.push_back({"sunDirection", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3});
  for (const STechniqueSpec& technique : techniques) {
    if (!context.beginTechnique(technique.Name, true)) return nullptr;
    for (u8 p = 0; p < technique.PassCount; ++p) {
      const std::string shaderName = std::string(name) + "/" + technique.Name + "/" + std::to_string(p);
      context.addRenderPass(
          makeShader(driver, static_cast<u16>(technique.FirstShaderId + p), shaderName.c_str(), uniforms),
          SRenderState());
    }
    CMaterialRendererManager::STechniqueBuilder* builder = context.endTechnique();
    for (u8 p = 0; p < technique.PassCount; ++p) {
      for (size_t i = 0; i < parameters.size(); ++i)
        context.bindParameter(declared[i], ESPT_UNKNOWN, builder, p, parameters[i].Name, ESS_VERTEX);
      if (bindGlobal) context.bindGlobalParameter("sun", ESPT_UNKNOWN, builder, p, "sunDirection", ESS_VERTEX, true);
    }
  }
  return manager.endMaterialRenderer(context);
}

}  // namespace orvane::video::test
