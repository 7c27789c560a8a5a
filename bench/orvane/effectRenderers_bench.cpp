// 1,000 materials over 10 effects of a document built on a null driver of
// the OpenGL family (10 renderer builds, counted), beside defining the same
// 10 renderers directly through the creation state and allocating the same
// 1,000 materials with their colour set. The passes' programs are registered
// under their program keys, as a linked program would be.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bdaeWriter.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/IShader.h"
#include "orvane/video/SRenderPassDesc.h"

namespace {

using namespace orvane;
using namespace orvane::video;
namespace bdae = lanthorn::test::bdae;

// Shared by the document, the program registration and the direct loops, so all of them agree on
// which effects exist. Materials are dealt out by m % EFFECTS, which gives each effect 100 of the
// 1,000.
constexpr int EFFECTS = 10;
constexpr int MATERIALS = 1000;

class CEffectDriver : public CNullDriver {
 public:
  CEffectDriver() : CNullDriver(nullptr) {}
  u32 getDriverType() const override { return 32; }
};

// Counts the calls to getTechniqueMap and passes each on to the base class, so the work being
// timed stays the ordinary one. The database is given a pointer to it, so it has to be declared
// before the database and outlive it.
class CCountingFactory : public collada::CColladaFactory {
 public:
  void getTechniqueMap(collada::CColladaDatabase& database, const u8* effect, const u8* modifiers, void* map) override {
    ++builds;
    CColladaFactory::getTechniqueMap(database, effect, modifiers, map);
  }
  int builds = 0;
};

// Ties the engine's start and stop to a scope. The benchmarks declare it first, so it is destroyed
// last, after the drivers, databases and renderers declared below it.
struct SEngine {
  SEngine() { startEngine(); }
  ~SEngine() { stopEngine(); }
};

// The one description of an effect's pass, used for the document, for the program keys and for the
// direct renderers. The option E0 to E9 is what makes the ten fragment stages differ, and so their
// keys. A change made for one user only would leave the registered programs unmatched.
bdae::PassDescription pass(int effect) {
  bdae::PassDescription pass;
  pass.vertex.source = "DefaultVS.glsl";
  pass.vertex.options = {{"TEXTURE0", ""}};
  pass.fragment.source = "DefaultFS.glsl";
  pass.fragment.options = {{"COLOR_FILTER", ""}, {"E" + std::to_string(effect), ""}};
  // The numbers 0 and 1 match the order of newParams in document(), colour first and map second.
  pass.fragment.binds = {{"DiffuseColor", 0}, {"DiffuseMap", 1}};
  return pass;
}

ICodeShaderManager::SCodeDescription code(const bdae::PassStage& stage) {
  ICodeShaderManager::SCodeDescription code;
  code.SourceFile = stage.source;
  for (const auto& [name, value] : stage.options) code.Options[name] = value;
  return code;
}

// The programs of the 10 effects' passes, registered under their keys.
void registerPrograms(IVideoDriver* driver) {
  ICodeShaderManager& shaders = *driver->getShaderManager();
  for (int e = 0; e < EFFECTS; ++e) {
    const bdae::PassDescription p = pass(e);
    // The key is made from the same two stages that the document and the direct path describe, so
    // a renderer asking for that pass can find this program already registered.
    const std::string key = ICodeShaderManager::makeProgramKey(code(p.vertex), code(p.fragment), false, 7);
    IShaderPtr shader = new IShader(shaders.getNextShaderId(), key.c_str(), driver);
    // The linked flag is added to the flags the shader already has, since no real link happens on
    // the null driver.
    shader->setFlags(shader->getFlags() | IShader::FLAG_LINKED);
    std::vector<SShaderParameterDef> parameters;
    // These names have to equal the ones the passes bind, or the bindings would find no shader
    // parameter to attach to.
    parameters.emplace_back("DiffuseColor", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1, 0);
    parameters.emplace_back("DiffuseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 1);
    // Both parameters, the sampler included, are listed under the vertex stage, which is why the
    // direct path binds both with ESS_VERTEX.
    shader->setParameters(ESS_VERTEX, ESPS_MAIN, std::move(parameters), 0);
    shaders.addShader(shader);
  }
}

std::string document() {
  bdae::DocumentWriter doc;
  const bdae::Place effects = doc.library(bdae::format::kRootEffects, EFFECTS, bdae::format::kEffectSize);
  for (int e = 0; e < EFFECTS; ++e) {
    bdae::EffectDescription effect;
    effect.techniques = {{"main", {pass(e)}, 0}};
    bdae::NewParamDescription colour;
    colour.name = "DiffuseColor";
    colour.type = bdae::kFloat4;
    bdae::NewParamDescription map;
    map.name = "DiffuseMap";
    map.type = bdae::kSampler2D;
    effect.newParams = {colour, map};
    bdae::Effect(doc, effects.at(e * bdae::format::kEffectSize), "effect" + std::to_string(e), effect);
  }
  const bdae::Place materials = doc.library(bdae::format::kRootMaterials, MATERIALS, bdae::format::kMaterialSize);
  // Each material names its effect twice, by index and by URL, and both come from m % EFFECTS:
  // material 23 is "m23" with effect index 3 and "#effect3". The two must stay in step.
  for (int m = 0; m < MATERIALS; ++m)
    bdae::Material(doc, materials.at(m * bdae::format::kMaterialSize), "m" + std::to_string(m), m % EFFECTS,
                   {{"DiffuseColor", bdae::kFloat4, bdae::ParamValue::FromFloats({1, 0.5f, 0.25f, 1}, 1)}}, 255, "",
                   "#effect" + std::to_string(m % EFFECTS));
  return doc.finish();
}

void BM_MaterialsFromEffects(benchmark::State& state) {
  SEngine engine;
  // The process id in the name keeps two runs at the same time from writing over each other's
  // document.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lanthorn-effects-bench-" + std::to_string(getpid()) + ".bdae"))
                               .string();
  bdae::WriteFile(path, document());
  boost::intrusive_ptr<collada::CResFileManager> files = new collada::CResFileManager(new io::CTbxFileSystem());
  CCountingFactory factory;
  collada::CColladaDatabase database(path.c_str(), &factory);
  int builds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new driver for each iteration starts with no renderers, so every iteration pays for
    // building them again. The database is opened once and shared by all iterations.
    boost::intrusive_ptr<CEffectDriver> driver = new CEffectDriver;
    registerPrograms(driver.get());
    // Reset for each iteration, so the reported count is that of the last iteration and not a sum
    // over the run.
    factory.builds = 0;
    state.ResumeTiming();
    for (int m = 0; m < MATERIALS; ++m)
      benchmark::DoNotOptimize(database.constructMaterial(driver.get(), database.getMaterial(m), nullptr));
    state.PauseTiming();
    builds = factory.builds;
    // The driver is released while the clock is stopped, which keeps its teardown out of the
    // result.
    driver = nullptr;
    state.ResumeTiming();
  }
  state.counters["builds"] = builds;
  std::filesystem::remove(path);
}
BENCHMARK(BM_MaterialsFromEffects)->Unit(benchmark::kMillisecond);

// The 10 renderers defined directly, and (with materials) the 1,000 materials.
void directRenderers(benchmark::State& state, bool materials) {
  SEngine engine;
  for (auto _ : state) {
    state.PauseTiming();
    boost::intrusive_ptr<CEffectDriver> driver = new CEffectDriver;
    registerPrograms(driver.get());
    state.ResumeTiming();
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    std::vector<CMaterialRendererPtr> renderers;
    for (int e = 0; e < EFFECTS; ++e) {
      // Building the pass description and its strings falls inside the timed part, so the direct
      // figures include that cost.
      const bdae::PassDescription p = pass(e);
      SRenderPassDesc desc;
      desc.VertexStage = code(p.vertex);
      desc.FragmentStage = code(p.fragment);
      CMaterialRendererManager::SCreationContext context;
      // The context carries the unfinished renderer from here to endMaterialRenderer. Parameters
      // come first, then the technique with its pass; the bindings follow because they need the
      // pointers returned by both.
      manager.beginMaterialRenderer(driver.get(), ("effect" + std::to_string(e)).c_str(), nullptr, true, context);
      auto* colour = context.addParameter("DiffuseColor", 255, 255, 0xFFFF, false);
      auto* map = context.addParameter("DiffuseMap", 255, 255, 0xFFFF, false);
      context.beginTechnique("main", true);
      context.addRenderPass(desc);
      auto* technique = context.endTechnique(false, 0);
      context.bindParameter(colour, 255, technique, 0, "DiffuseColor", ESS_VERTEX);
      context.bindParameter(map, 255, technique, 0, "DiffuseMap", ESS_VERTEX);
      renderers.push_back(manager.endMaterialRenderer(context));
    }
    // With materials false the condition fails at once, and only the renderer definitions are
    // timed.
    for (int m = 0; materials && m < MATERIALS; ++m) {
      CMaterialPtr material = CMaterial::allocate(renderers[m % EFFECTS], ("m" + std::to_string(m)).c_str(), 0);
      // The identifier is looked up by name for every material, so 1,000 lookups are part of the
      // time.
      material->setParameter(material->getParameterID("DiffuseColor"), 0, core::vector4df(1, 0.5f, 0.25f, 1));
      benchmark::DoNotOptimize(material);
    }
    state.PauseTiming();
    // The renderers are let go before the driver they were made with, both off the clock.
    renderers.clear();
    driver = nullptr;
    state.ResumeTiming();
  }
}
void BM_MaterialsOfDirectRenderers(benchmark::State& state) { directRenderers(state, true); }
BENCHMARK(BM_MaterialsOfDirectRenderers)->Unit(benchmark::kMillisecond);
void BM_RenderersDirect(benchmark::State& state) { directRenderers(state, false); }
BENCHMARK(BM_RenderersDirect)->Unit(benchmark::kMillisecond);

// The 10 renderers built from the document's effects alone.
void BM_RenderersFromEffects(benchmark::State& state) {
  SEngine engine;
  // The "r" before the process id keeps this document apart from the one BM_MaterialsFromEffects
  // writes in the same process.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lanthorn-effects-bench-r" + std::to_string(getpid()) + ".bdae"))
                               .string();
  bdae::WriteFile(path, document());
  boost::intrusive_ptr<collada::CResFileManager> files = new collada::CResFileManager(new io::CTbxFileSystem());
  collada::CColladaDatabase database(path.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    boost::intrusive_ptr<CEffectDriver> driver = new CEffectDriver;
    registerPrograms(driver.get());
    state.ResumeTiming();
    // Each effect is asked for once on a driver that has none yet, so no material construction
    // enters the time.
    for (int e = 0; e < EFFECTS; ++e) benchmark::DoNotOptimize(database.constructEffectByIndex(driver.get(), e, nullptr));
    state.PauseTiming();
    driver = nullptr;
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_RenderersFromEffects)->Unit(benchmark::kMillisecond);

}  // namespace
