// Material renderers for tests, built the only way renderers are built: by
// the manager's definition sequence, on the null driver, from shaders whose
// parameter tables the test writes itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/IMaterialRendererFactory.h"
#include "orvane/video/IShader.h"
#include "testShaderSupport.h"

namespace orvane::video::test {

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

// A null driver with two dynamic lights (and the fog, ambient and colour
// matrix globals every driver registers), whose shader manager holds the
// fallback shader (its vertex stage with an engine-supplied matrix and a
// "diffuse_color"), with the engine's log lines and the framework's assertion
// reports kept; a test that provokes no assertion on purpose must raise none.
class CRendererTest : public ::testing::Test {
 public:
  using SContext = CMaterialRendererManager::SCreationContext;
  using STechniqueBuilder = CMaterialRendererManager::STechniqueBuilder;
  using SParameter = CMaterialRendererManager::SMaterialParameterDesc;

  CRendererTest() : driver(new CNullDriver(nullptr, false)) {
    SDriverCaps caps;
    caps.maxDynamicLights = 2;
    driver->init(caps);
    pink = addFallbackShader(driver.get());
  }
  void TearDown() override {
    if (!expectAsserts) {
      EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
    }
  }

  CMaterialRendererManager& manager() { return *driver->getMaterialRendererManager(); }
  CGlobalMaterialParameterManager& globals() { return *driver->getGlobalMaterialParameterManager(); }
  // A shader registered with the driver's shader manager under the next id.
  IShaderPtr shader(const char* name, const std::vector<SUniform>& vertex, const std::vector<SUniform>& fragment = {}) {
    ICodeShaderManager& shaders = *driver->getShaderManager();
    IShaderPtr made = makeShader(driver.get(), shaders.getNextShaderId(), name, vertex, fragment);
    shaders.addShader(made);
    return made;
  }
  // A renderer of one technique "main" of one pass of the shader, with no
  // parameters of its own; the shader's uniforms are bound at finalisation.
  CMaterialRendererPtr defineWith(const char* name, const IShaderPtr& passShader,
                                  const SRenderState& state = SRenderState()) {
    SContext context;
    manager().beginMaterialRenderer(driver.get(), name, nullptr, true, context);
    context.beginTechnique("main");
    context.addRenderPass(passShader, state);
    context.endTechnique();
    return manager().endMaterialRenderer(context);
  }
  // A renderer with a plain shader of one float uniform "alpha".
  CMaterialRendererPtr defineSimple(const char* name) {
    if (!mSimple) mSimple = shader("simple", {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT}});
    return defineWith(name, mSimple);
  }

  orvane::test::LogCapture log;
  orvane::test::AssertCapture asserts;
  bool expectAsserts = false;
  CNullDriverPtr driver;
  IShaderPtr pink;

 private:
  IShaderPtr mSimple;
};

}  // namespace orvane::video::test
