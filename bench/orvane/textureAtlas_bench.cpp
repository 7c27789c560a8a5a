// The texture atlas pass: packing 1,000 single textures of random
// power-of-two sizes (16 to 256) into 2,048 x 2,048 atlases (the number of
// atlases as a counter); and compiling a scene of 1,000 or 10,000 draws
// sharing 500 mipmapped 32 x 32 textures through the draw compiler with the atlas pass against
// the same compilation without it (time per draw in the counters).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include "atlasTestSupport.h"
#include "orvane/scene/CDefaultAtlasRules.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CTextureAtlasCompilePass.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "sideBySide.h"

namespace {

using namespace orvane;

void BM_PackThousandTextures(benchmark::State& state) {
  video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  std::mt19937 random(44);
  std::vector<video::ITexturePtr> textures;
  for (int i = 0; i < 1000; ++i) {
    const u32 w = 16u << (random() % 5), h = 16u << (random() % 5);
    textures.push_back(scene::atlas_test::makeTexture(driver.get(), ("t" + std::to_string(i)).c_str(), w, h));
  }
  scene::CDefaultAtlasRules rules(false);
  scene::CTextureAtlasCompilePass pass(driver.get(), &rules, 2048, 2048);
  size_t atlasCount = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<scene::STextureArray> arrays(textures.size());
    for (size_t i = 0; i < textures.size(); ++i) {
      arrays[i].Textures = {{textures[i], true}};
      arrays[i].LayerMask = 1;
    }
    std::vector<scene::SAtlas> atlases;
    state.ResumeTiming();
    pass.packArrays(arrays, atlases);
    atlasCount = atlases.size();
    benchmark::DoNotOptimize(atlases.data());
  }
  state.counters["atlases"] = static_cast<double>(atlasCount);
}
BENCHMARK(BM_PackThousandTextures)->Unit(benchmark::kMillisecond);

class CDrawsNode : public scene::CEmptySceneNode {
 public:
  explicit CDrawsNode(scene::ISceneNode* parent) : CEmptySceneNode(-1, parent) {}
  bool onRegisterSceneNode(void* context) override {
    video::CMaterialPtr none;
    getSceneManager()->registerNode(this, context, none, 0, scene::ESNRP_SOLID, nullptr, scene::NO_LAYER_OVERRIDE);
    return true;
  }
  void render(void*) override { Draw(); }
  std::function<void()> Draw;
};

// A scene of draws sharing 500 mipmapped 32 x 32 textures, compiled by the
// draw compiler with or without the atlas pass.
struct SCompileScene {
  explicit SCompileScene(u32 drawCount)
      : draws(drawCount),
        driver(new video::CNullDriver(nullptr)),
        sceneManager(new scene::CSceneManager(nullptr, driver.get())),
        rules(false),
        pass(driver.get(), &rules, 1024, 1024) {
    renderer = scene::atlas_test::defineAtlasRenderer(
        driver.get(), "Bench",
        {{{"DiffuseMap", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D, 0, video::EVA_TEXCOORD0},
          {"DiffuseScaleOffset", video::ESPT_TEXCOORD_SCALE_OFFSET, video::ESPVT_FLOAT_VECTOR_4, 0}}},
        800);
    for (int i = 0; i < 500; ++i) {
      // Mipmapped as loaded game textures are: each level is copied, not scaled.
      textures.push_back(
          scene::atlas_test::makeTexture(driver.get(), ("s" + std::to_string(i)).c_str(), 32, 32, 15, true));
      materials.push_back(video::CMaterial::allocate(renderer, "m"));
    }
    streams = video::CVertexStreams::createFromMask((1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0));
    streams->setVertexCount(3);
    node = new CDrawsNode(sceneManager->getRootSceneNode());
    pass.TextureMatcher = [](video::ITexturePtr a, video::ITexturePtr b) { return a == b; };
  }
  // The materials back on their own textures and a new compiler.
  void prepare(bool withPass) {
    for (size_t i = 0; i < materials.size(); ++i) materials[i]->setParameter(0, 0, textures[i]);
    compiler = new scene::SDrawCompiler(sceneManager.get(), driver);
    if (withPass) compiler->addPass(&pass);
    node->Draw = [this] {
      for (u32 d = 0; d < draws; ++d) {
        compiler->setMaterial(materials[d % materials.size()]);
        compiler->drawPrimitives(streams.get(), video::CPrimitiveStream(0, 3, video::EPT_TRIANGLES));
      }
    };
  }
  void compile() {
    compiler->compile(scene::SSceneNodeArray{nullptr});
    benchmark::DoNotOptimize(compiler->DrawInfos.data());
  }

  const u32 draws;
  video::CNullDriverPtr driver;
  const scene::CSceneManagerPtr sceneManager;
  video::CMaterialRendererPtr renderer;
  std::vector<video::ITexturePtr> textures;
  std::vector<video::CMaterialPtr> materials;
  video::CVertexStreamsPtr streams;
  boost::intrusive_ptr<CDrawsNode> node;
  scene::CDefaultAtlasRules rules;
  scene::CTextureAtlasCompilePass pass;
  scene::SDrawCompilerPtr compiler;
};

// withPass 0: the draw compiler alone; 1: with the atlas pass.
void BM_CompileScene(benchmark::State& state) {
  SCompileScene scene(static_cast<u32>(state.range(0)));
  const bool withPass = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.prepare(withPass);
    state.ResumeTiming();
    scene.compile();
  }
  state.counters["per draw"] = benchmark::Counter(static_cast<double>(scene.draws),
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompileScene)->Args({1000, 0})->Args({1000, 1})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// 10,000 draws compiled with the pass and without it alternately in one run:
// "ratio" is the compile with the pass over the one without (the aim is 3 or
// less).
void BM_CompileTenThousandDrawsPassRatio(benchmark::State& state) {
  SCompileScene scene(10000);
  std::vector<double> with, without;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    for (const bool withPass : {true, false}) {
      state.PauseTiming();
      scene.prepare(withPass);
      state.ResumeTiming();
      const auto start = Clock::now();
      scene.compile();
      (withPass ? with : without).push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  const double withMedian = orvane::bench::medianOf(with);
  const double withoutMedian = orvane::bench::medianOf(without);
  state.counters["with_pass_ms"] = withMedian;
  state.counters["without_pass_ms"] = withoutMedian;
  state.counters["ratio"] = withoutMedian > 0 ? withMedian / withoutMedian : 0;
}
BENCHMARK(BM_CompileTenThousandDrawsPassRatio)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
