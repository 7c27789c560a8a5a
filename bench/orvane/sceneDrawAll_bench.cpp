// The scene manager's frame over many registered mesh nodes, drawn into the
// recording null driver: the time per node should stay flat from 1,000 to
// 10,000 nodes. Beside it, the solid list's in-place heap sort against
// std::sort of the same entries under the same order.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/scene/CSceneManager.h"
#include "sideBySide.h"
#include "support/recordingDriver.h"

namespace {

using namespace orvane;
using orvane::test::CSceneRecordingDriver;
using orvane::test::CSubtreeCuller;
using orvane::test::CTestSceneNode;

struct SScene {
  explicit SScene(int nodeCount) : Driver(new CSceneRecordingDriver(4)) {
    Driver->Recording = false;
    Manager = new scene::CSceneManager(new CSubtreeCuller, Driver.get());
    scene::CCameraSceneNodePtr camera(new scene::CCameraSceneNode());
    Manager->getRootSceneNode()->addChild(camera.get());
    Manager->setActiveCamera(camera);
    std::vector<video::CMaterialPtr> materials;
    for (int i = 0; i < 8; ++i)
      materials.push_back(orvane::test::makeTestMaterial(Driver.get(), ("bench " + std::to_string(i)).c_str()));
    std::mt19937 random(7);
    for (int i = 0; i < nodeCount; ++i) {
      boost::intrusive_ptr<CTestSceneNode> node(
          new CTestSceneNode("mesh", scene::ESNRP_SOLID, materials[random() % materials.size()]));
      node->setPosition(core::vector3df(static_cast<f32>(random() % 200), 0.0f, -static_cast<f32>(random() % 200)));
      node->setRenderingLayer(static_cast<s32>(random() % 3), false);
      node->ReservedIndex = static_cast<s32>(random() % 64);
      Manager->getRootSceneNode()->addChild(node.get());
    }
    Manager->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
  }
  ~SScene() { Manager->getRootSceneNode()->removeAll(); }

  boost::intrusive_ptr<CSceneRecordingDriver> Driver;
  scene::CSceneManagerPtr Manager;
};

void BM_DrawAllMeshNodes(benchmark::State& state) {
  SScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.Manager->drawAll();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns_per_node"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawAllMeshNodes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Both sizes alternately in one run, the same number of nodes each side (one
// frame of 10,000 against ten of 1,000): "ratio" is the time per node at
// 10,000 over the time per node at 1,000 (the aim is 1.2 or less).
void BM_DrawAllPerNodeRatio(benchmark::State& state) {
  SScene large(10000);
  SScene small(1000);
  orvane::bench::sideBySide(
      state, "10000_nodes", [&] { large.Manager->drawAll(); }, "10_x_1000_nodes",
      [&] {
        for (int i = 0; i < 10; ++i) small.Manager->drawAll();
      });
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_DrawAllPerNodeRatio)->Iterations(300)->Unit(benchmark::kMillisecond);

// The solid list of a drawn scene, kept unsorted in registration order.
std::vector<scene::SRenderMaterialEntry> solidEntries(SScene& scene) {
  scene.Manager->drawInit(scene.Driver.get());
  scene.Manager->setupCamera();
  scene.Manager->registerSceneNodes(static_cast<scene::ISceneNode*>(nullptr));
  std::vector<scene::SRenderMaterialEntry> entries = scene.Manager->getSolidList();
  std::shuffle(entries.begin(), entries.end(), std::mt19937(11));
  return entries;
}

// The same shuffled entries sorted each iteration by the given sort.
template <class Sort>
void sortSolidEntries(benchmark::State& state, Sort sort) {
  SScene scene(static_cast<int>(state.range(0)));
  const std::vector<scene::SRenderMaterialEntry> entries = solidEntries(scene);
  std::vector<scene::SRenderMaterialEntry> list;
  list.reserve(entries.size());
  for (auto _ : state) {
    state.PauseTiming();
    list = entries;
    state.ResumeTiming();
    sort(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortSolidList(benchmark::State& state) { sortSolidEntries(state, scene::CSceneManager::sortSolidList); }
BENCHMARK(BM_SortSolidList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StdSortSolidList(benchmark::State& state) {
  sortSolidEntries(state, [](std::vector<scene::SRenderMaterialEntry>& list) {
    std::sort(list.begin(), list.end(), scene::CSceneManager::isMaterialEntryBefore);
  });
}
BENCHMARK(BM_StdSortSolidList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
