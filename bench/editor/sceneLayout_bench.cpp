// The scene layout tool over a level of 5,000 objects holding 50,000 mesh
// nodes (ten each), 5,000 of them tagged: the walk that finds the tagged
// nodes of the sources the excretion map does not list, against a bare walk
// of the same objects and nodes comparing names (the creation of the new
// objects is not timed). The walk should stay within three times the bare
// one. A second Apply whose map lists every source (read from the file,
// walk, file written) should take under 50 ms.
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/SceneLayoutWindow.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "platform/files.h"
#include "sampleLevelSetUp.h"

namespace {

constexpr int kObjects = 5000;
constexpr int kNodesPerObject = 10;

struct SSceneLayoutLevel : lanthorn::bench::SSampleLevelSetUp {
  SSceneLayoutLevel() {
    CLevelObject* root = level->CreateRoot();
    CLevelObject* group = nullptr;
    for (int i = 0; i < kObjects; ++i) {
      if (i % 100 == 0) group = level->CreateObject(root);
      CLevelObject* object = level->CreateObject(group, templates[static_cast<size_t>(i) % templates.size()]);
      // A hull with nine parts in a chain of three levels; one part tagged.
      orvane::scene::ISceneNodePtr hull(new orvane::scene::CEmptySceneNode(-1, nullptr));
      hull->setName("hull");
      orvane::scene::ISceneNode* parent = hull.get();
      for (int n = 1; n < kNodesPerObject; ++n) {
        const orvane::scene::ISceneNodePtr part(new orvane::scene::CEmptySceneNode(-1, parent));
        part->setName(n == 7 ? "spawn_point" : "part_mesh");
        if (n % 3 == 0) parent = part.get();
      }
      object->SetSceneNode(hull.get());
    }
  }
};

SSceneLayoutLevel& SceneLayoutLevel() { return lanthorn::bench::KeptSetUp<SSceneLayoutLevel>(); }

void BareNodeWalk(orvane::scene::ISceneNode& node, std::string_view tag, int& found) {
  if (std::string_view(node.getName()).substr(0, tag.size()) == tag) ++found;
  for (orvane::scene::ISceneNode& child : node.getChildren()) BareNodeWalk(child, tag, found);
}

void BareObjectWalk(CLevelObject* object, std::string_view tag, int& found) {
  if (orvane::scene::ISceneNode* node = object->GetSceneNode()) BareNodeWalk(*node, tag, found);
  for (CLevelObject* child : object->GetChildren()) BareObjectWalk(child, tag, found);
}

void BM_SceneLayoutBareWalk(benchmark::State& state) {
  SSceneLayoutLevel& setUp = SceneLayoutLevel();
  for (auto _ : state) {
    int found = 0;
    BareObjectWalk(setUp.level->GetRoot(), "spawn", found);
    if (found != kObjects) state.SkipWithError("tagged nodes missing");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SceneLayoutBareWalk)->Unit(benchmark::kMillisecond);

void BM_SceneLayoutWalk(benchmark::State& state) {
  SSceneLayoutLevel& setUp = SceneLayoutLevel();
  const ObjectExcretionMap map;
  for (auto _ : state) {
    std::vector<SceneLayoutWindow::SExcretionSource> sources;
    SceneLayoutWindow::CollectExcretionSources(nullptr, setUp.level->GetRoot(), "spawn", map, sources);
    if (sources.size() != kObjects) state.SkipWithError("sources missing");
    benchmark::DoNotOptimize(sources.data());
  }
}
BENCHMARK(BM_SceneLayoutWalk)->Unit(benchmark::kMillisecond);

// The map of a first Apply (every object a source of one group) read, the
// level walked with it and written back.
void BM_SceneLayoutSecondApply(benchmark::State& state) {
  SSceneLayoutLevel& setUp = SceneLayoutLevel();
  ObjectExcretionMap recorded;
  std::vector<CLevelObject*> all;
  setUp.level->GetAllObjects(all, nullptr);
  int next = 900000000;
  for (CLevelObject* object : all)
    if (object->GetSceneNode()) recorded[1][object->GetId()] = {next++};
  const wxString path = wxString::FromUTF8(platform::files::GetTempFolder() + "/lanthorn-scene-layout-bench.xml");
  SceneLayoutWindow::SaveExcretionMap(setUp.level.get(), path, recorded);
  for (auto _ : state) {
    ObjectExcretionMap map;
    SceneLayoutWindow::LoadExcretionMap(setUp.level.get(), path, map);
    std::vector<SceneLayoutWindow::SExcretionSource> sources;
    SceneLayoutWindow::CollectExcretionSources(nullptr, setUp.level->GetRoot(), "spawn", map, sources);
    if (!sources.empty()) state.SkipWithError("a recorded source was walked");
    SceneLayoutWindow::SaveExcretionMap(setUp.level.get(), path, map);
  }
  platform::files::RemoveFile(path.utf8_string());
}
BENCHMARK(BM_SceneLayoutSecondApply)->Unit(benchmark::kMillisecond);

}  // namespace
