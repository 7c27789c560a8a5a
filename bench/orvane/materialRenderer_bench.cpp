// Defining and finalising material renderers of 2 techniques x 2 passes x 8
// parameters with 1,000 and 10,000 renderers registered already, beside
// building the same techniques, passes and parameters as plain std::vectors
// registered in a std::map.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/engineStartCounting.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/IShader.h"

namespace {

using namespace orvane;
using namespace orvane::video;

// Times the building of one renderer shape in two ways: through the driver's material renderer
// manager and through standard containers. Both benchmarks start the engine, make a null driver
// and four shaders, and fill their registry with as many renderers as the benchmark argument says.
// Each timed iteration then adds 100 further names, which are taken out again while the clock is
// paused, so the next iteration meets a registry of the starting size. Items processed count
// renderers, so the two rates compare directly.
constexpr int BATCH = 100;
// These names serve as shader parameters, renderer parameters and binding names alike, so a lookup
// from one side finds its partner on the other.
const char* const UNIFORMS[8] = {"diffuse", "specular", "gloss", "tint", "fresnel", "scale", "offset", "rim"};

IShaderPtr makeShader(IVideoDriver* driver, u16 id) {
  IShaderPtr shader = new IShader(id, ("bench" + std::to_string(id)).c_str(), driver);
  std::vector<SShaderParameterDef> parameters;
  for (int i = 0; i < 8; ++i) parameters.emplace_back(UNIFORMS[i], ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1, i);
  // Parameters are set for the vertex stage only, so both builders bind against ESS_VERTEX alone.
  shader->setParameters(ESS_VERTEX, ESPS_MAIN, std::move(parameters), 0);
  return shader;
}

// Ties the engine's running time to a scope. Both benchmarks declare it first, so it is destroyed
// last, after the driver, shaders and registry have been released.
struct SEngine {
  SEngine() { startEngine(); }
  ~SEngine() { stopEngine(); }
};

// Technique t takes shaders 2t and 2t + 1, so the vector must hold at least four. Each of the 8
// parameters is bound in both passes of both techniques, 32 bindings in all.
CMaterialRendererPtr define(IVideoDriver* driver, const char* name, const std::vector<IShaderPtr>& shaders) {
  CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
  CMaterialRendererManager::SCreationContext context;
  manager.beginMaterialRenderer(driver, name, nullptr, true, context);
  CMaterialRendererManager::SMaterialParameterDesc* parameters[8];
  for (int i = 0; i < 8; ++i) parameters[i] = context.addParameter(UNIFORMS[i], ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1);
  for (int t = 0; t < 2; ++t) {
    context.beginTechnique(t == 0 ? "Lit" : "Unlit");
    context.addRenderPass(shaders[2 * t], SRenderState());
    context.addRenderPass(shaders[2 * t + 1], SRenderState());
    // The bindings need the builder returned here, so they follow after both passes have been
    // added.
    CMaterialRendererManager::STechniqueBuilder* technique = context.endTechnique();
    for (u8 p = 0; p < 2; ++p)
      for (int i = 0; i < 8; ++i) context.bindParameter(parameters[i], ESPT_UNKNOWN, technique, p, UNIFORMS[i], ESS_VERTEX);
  }
  return manager.endMaterialRenderer(context);
}

void BM_DefineRenderer(benchmark::State& state) {
  SEngine engine;
  const CNullDriverPtr driver = new CNullDriver(nullptr);
  std::vector<IShaderPtr> shaders;
  for (u16 s = 0; s < 4; ++s) shaders.push_back(makeShader(driver.get(), s));
  for (int i = 0; i < state.range(0); ++i) define(driver.get(), ("Registered" + std::to_string(i)).c_str(), shaders);
  // Names are formatted ahead of the loop to keep string building out of the measured time.
  std::vector<std::string> names;
  for (int i = 0; i < BATCH; ++i) names.push_back("Bench" + std::to_string(i));
  std::vector<u16> ids(BATCH);
  CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
  for (auto _ : state) {
    for (int i = 0; i < BATCH; ++i) ids[i] = define(driver.get(), names[i].c_str(), shaders)->getID();
    state.PauseTiming();
    for (u16 id : ids) manager.removeMaterialRenderer(id);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_DefineRenderer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same renderer as plain containers: parameters, techniques, passes with
// one binding per shader parameter found by name, default values, and a
// std::map from names to renderers.
struct SPlainPass {
  SRenderState RenderState;
  IShaderPtr Shader;
  // Indexed by the shader's parameter index; the value is an index into the renderer's Parameters,
  // and 0xFFFF means unbound.
  std::vector<u16> Bindings;
};
struct SPlainTechnique {
  std::string Name;
  std::vector<SPlainPass> Passes;
};
struct SPlainParameter {
  std::string Name;
  u8 Type;
  u8 ValueType;
  u16 ArraySize;
  // Byte position of the value in Defaults, 16 bytes for each four-float vector: parameter 3
  // starts at 48.
  u32 Offset;
};
struct SPlainRenderer {
  std::string Name;
  std::vector<SPlainParameter> Parameters;
  std::vector<SPlainTechnique> Techniques;
  std::vector<u8> Defaults;
};

void buildPlain(std::map<std::string, std::unique_ptr<SPlainRenderer>>& registry, const std::string& name,
                const std::vector<IShaderPtr>& shaders) {
  auto renderer = std::make_unique<SPlainRenderer>();
  renderer->Name = name;
  std::map<std::string, u16> byName;
  for (int i = 0; i < 8; ++i) {
    byName.emplace(UNIFORMS[i], static_cast<u16>(i));
    renderer->Parameters.push_back({UNIFORMS[i], ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1, static_cast<u32>(16 * i)});
  }
  for (int t = 0; t < 2; ++t) {
    // The reference holds only until the next emplace_back, which may move the elements; it is not
    // used beyond its own pass of the loop.
    SPlainTechnique& technique = renderer->Techniques.emplace_back();
    technique.Name = t == 0 ? "Lit" : "Unlit";
    for (int p = 0; p < 2; ++p) {
      SPlainPass& pass = technique.Passes.emplace_back();
      pass.Shader = shaders[2 * t + p];
      pass.Bindings.assign(pass.Shader->getParameterCount(ESS_VERTEX, ESPS_MAIN), 0xFFFF);
      for (int i = 0; i < 8; ++i) {
        const core::SSharedString uniform = core::SSharedString::find(UNIFORMS[i]);
        const u16 index = pass.Shader->findParameter(uniform, ESS_VERTEX);
        // Both indices are used unchecked, which relies on the shader and byName having been
        // filled from the same UNIFORMS array.
        pass.Bindings[index] = byName.find(UNIFORMS[i])->second;
      }
    }
  }
  renderer->Defaults.assign(8 * 16, 0);
  // emplace keeps an existing entry and the new renderer is then dropped, so a name must be erased
  // before it is built again.
  registry.emplace(name, std::move(renderer));
}

void BM_BuildPlainRenderer(benchmark::State& state) {
  SEngine engine;
  const CNullDriverPtr driver = new CNullDriver(nullptr);
  std::vector<IShaderPtr> shaders;
  for (u16 s = 0; s < 4; ++s) shaders.push_back(makeShader(driver.get(), s));
  std::map<std::string, std::unique_ptr<SPlainRenderer>> registry;
  for (int i = 0; i < state.range(0); ++i) buildPlain(registry, "Registered" + std::to_string(i), shaders);
  std::vector<std::string> names;
  for (int i = 0; i < BATCH; ++i) names.push_back("Bench" + std::to_string(i));
  for (auto _ : state) {
    for (int i = 0; i < BATCH; ++i) buildPlain(registry, names[i], shaders);
    state.PauseTiming();
    for (const std::string& name : names) registry.erase(name);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_BuildPlainRenderer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
