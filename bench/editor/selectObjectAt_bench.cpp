// A click in a level of 10,000 box objects, all in view (a 100 x 100 lattice
// seen from high above): the level manager's SelectObjectAt (frustum
// collection, hit gathering on the boxes' triangles, hit choice) against a
// plain loop that tests the same picking segment on the objects' world boxes
// and sorts the hits. The aim is at most three times the plain loop. The
// level keeps its objects' world boxes between clicks; the third benchmark
// moves an object before each click, so the boxes are taken again.
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "Utils/Utils.h"
#include "levelViewBench.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::line3df;
using orvane::core::vector3df;

constexpr int kSide = 100;
constexpr float kSpacing = 20.0f;

struct SLevel : SLevelViewBench {
  SLevel() : SLevelViewBench("lanthorn-select-bench", kSide * kSide) {
    auto* crate = new CGameObjectTemplate("Crate", "");
    objects.AddTemplate(crate);
    const vector3df middle(kSide * kSpacing / 2, kSide * kSpacing / 2, 0.0f);
    Look(middle + vector3df(0.0f, 0.0f, 3000.0f), middle, 5000.0f);
    for (int row = 0; row < kSide; ++row) {
      for (int column = 0; column < kSide; ++column) {
        CLevelObject* object = level.CreateObject(root, crate);
        CBoxSceneNodePtr box(new CBoxSceneNode(-1));
        scene->getRootSceneNode()->addChild(box.get());
        box->Init();
        box->SetSize(vector3df(10.0f, 10.0f, 10.0f));
        object->SetSceneNode(box.get());
        object->SetPosition(vector3df(column * kSpacing, row * kSpacing, 0.0f), true, false);
        aabbox3df world;
        GetSceneNodeBox(box.get(), world);
        worldBoxes.push_back(world);
      }
    }
    ray = scene->getSceneCollisionManager()->getRayFromScreen(orvane::core::position2di(400, 300));
  }

  std::vector<aabbox3df> worldBoxes;
  line3df ray;
};

// Made once for the benchmarks of this file.
SLevel& SelectionLevel() { return lanthorn::bench::KeptSetUp<SLevel>(); }

void BM_SelectObjectAt(benchmark::State& state) {
  SLevel& level = SelectionLevel();
  for (auto _ : state) {
    level.level.SelectObjectAt(400, 300, false);
    benchmark::DoNotOptimize(level.level.GetPickHits().data());
  }
  state.counters["hits"] = static_cast<double>(level.level.GetPickHits().size());
}
BENCHMARK(BM_SelectObjectAt)->Unit(benchmark::kMicrosecond);

// A click right after an object moved: the kept table of world boxes is
// made again first.
void BM_SelectObjectAtAfterAMove(benchmark::State& state) {
  SLevel& level = SelectionLevel();
  CLevelObject* moved = level.root->GetChildren().front();
  const vector3df home = moved->GetPosition();
  float step = 0.0f;
  for (auto _ : state) {
    step = step == 0.0f ? 1.0f : 0.0f;
    moved->SetPosition(home + vector3df(step, 0.0f, 0.0f), true, false);
    level.level.SelectObjectAt(400, 300, false);
    benchmark::DoNotOptimize(level.level.GetPickHits().data());
  }
  moved->SetPosition(home, true, false);
}
BENCHMARK(BM_SelectObjectAtAfterAMove)->Unit(benchmark::kMicrosecond);

void BM_PlainRayLoop(benchmark::State& state) {
  SLevel& level = SelectionLevel();
  std::vector<std::pair<float, int>> hits;
  for (auto _ : state) {
    hits.clear();
    for (size_t i = 0; i < level.worldBoxes.size(); ++i)
      if (level.worldBoxes[i].intersectsSegment(level.ray))
        hits.emplace_back(level.worldBoxes[i].getCenter().getDistanceFromSQ(level.ray.start), static_cast<int>(i));
    std::sort(hits.begin(), hits.end());
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_PlainRayLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
