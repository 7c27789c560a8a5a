// What each object of an opened level costs the editor beyond the headless
// load: its model scene and the nodes the level object hangs in the scene.
//   BM_ObjectSceneSteps/N: N times, alternating the sample's crate and
//     barrel models as the generated level does, the steps a level object
//     takes for its mesh file when a render device exists: the model loaded
//     as a COLLADA scene (the editor's loader, its factory and the resource
//     manager's cache), the scene added under the scene root and placed, and
//     the selection node made, added under the root and bound to it. The
//     driver records draws instead of making them (no display, no window);
//     the models' textures are found in the sample's texture folder. The
//     scenes and nodes of a round are released outside the timing.
//   BM_HeadlessLevelLoad/N: the floor, the headless load of a level of N
//     more objects generated in the sample's format (`levelfile_roundtrip
//     load`, a fresh process, as the level-open benchmark runs it).
// Both report the seconds per object; the scene steps' per-object time over
// the headless load's per-object time is what the editor adds per object
// before its first draw.
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "Orvane/CustomColladaFactory.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "editorProcess.h"
#include "generatedLevel.h"
#include "levelViewBench.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CTextureManager.h"

namespace fs = std::filesystem;

namespace {

const fs::path kModels = fs::path(LANTHORN_SAMPLES_DIR) / "content" / "common";

struct SObjectScenesBench : SLevelViewBench {
  SObjectScenesBench() : SLevelViewBench(nullptr, 1) {
    // The editor finds textures by file name in the folders its file system
    // knows.
    files->addFolderFileArchive((kModels / "textures").string().c_str(), true, true);
    driver->getTextureManager()->setFileSystem(files);
    models[0] = (kModels / "meshes" / "crate.bdae").string();
    models[1] = (kModels / "meshes" / "barrel.bdae").string();
  }
  ~SObjectScenesBench() {
    resources->unloadAll();
    driver->getTextureManager()->removeAll();
  }

  boost::intrusive_ptr<orvane::io::CTbxFileSystem> files{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> resources{
      new orvane::collada::CResFileManager(files)};
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> streaming{
      new orvane::collada::CColladaAnimationStreamingManager};
  CCustomColladaFactory colladaFactory{files.get()};
  std::string models[2];
};

struct SObjectNodes {
  orvane::scene::ISceneNodePtr model;
  CSelectionSceneNodePtr selection;
};

void BM_ObjectSceneSteps(benchmark::State& state) {
  SObjectScenesBench& bench = lanthorn::bench::KeptSetUp<SObjectScenesBench>();
  const int count = static_cast<int>(state.range(0));
  orvane::scene::ISceneNode* root = bench.scene->getRootSceneNode();
  std::vector<SObjectNodes> objects;
  objects.reserve(count);
  // The first scene of each model turns its records into buffers once; held
  // to the end, as the level's other objects hold theirs, it keeps the files
  // loaded between rounds.
  boost::intrusive_ptr<orvane::collada::CRootSceneNode> firstScenes[2];
  for (int i = 0; i < 2; ++i)
    if (!(firstScenes[i] = LoadColladaScene(bench.models[i].c_str()))) {
      state.SkipWithError("the sample's models did not load");
      return;
    }
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      SObjectNodes nodes;
      nodes.model = LoadColladaScene(bench.models[i % 2].c_str()).get();
      root->addChild(nodes.model.get());
      nodes.model->setID(2000 + i);
      nodes.model->setPosition(orvane::core::vector3df(static_cast<float>(i % 300) * 12.0f,
                                                       static_cast<float>(i / 300) * 12.0f, 100.0f));
      nodes.model->refreshAbsoluteTransformation(false);
      nodes.selection = new CSelectionSceneNode(-1);
      nodes.selection->setIsDebugObject(true);
      root->addChild(nodes.selection.get());
      nodes.selection->Init(nodes.model.get());
      nodes.selection->SetTarget(nodes.model.get());
      nodes.selection->setVisible(false);
      objects.push_back(std::move(nodes));
    }
    state.PauseTiming();
    for (SObjectNodes& nodes : objects) {
      nodes.model->remove();
      nodes.selection->remove();
    }
    objects.clear();
    state.ResumeTiming();
  }
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObjectSceneSteps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_HeadlessLevelLoad(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const fs::path work =
      fs::temp_directory_path() / ("lanthorn-object-scenes-bench-" + std::to_string(getpid()));
  const fs::path level = lanthorn::bench::MakeGeneratedLevel(work / std::to_string(count), count);
  if (level.empty()) {
    state.SkipWithError("the sample level has no crate or barrel to copy");
    fs::remove_all(work);
    return;
  }
  for (auto _ : state) {
    const pid_t pid =
        lanthorn::bench::SpawnQuiet({LANTHORN_LEVEL_ROUNDTRIP, "load", level.string()},
                                    lanthorn::bench::EnvironmentWith({}, {}), level.parent_path().string());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the headless load failed");
      break;
    }
  }
  // The sample's own objects load too.
  state.counters["per_object"] =
      benchmark::Counter(lanthorn::bench::ObjectsIn(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  fs::remove_all(work);
}
BENCHMARK(BM_HeadlessLevelLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
