// constructScene of the harbour sample's meshes (samples/content/common/meshes)
// on the null driver, through a delegating factory that overrides nothing
// against the wrapped engine factory directly, in the same run. Compare the
// two in fresh processes, interleaved:
//   orvane_bench --benchmark_filter=SampleScenes
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchInstances.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CDelegatingColladaFactory.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CNullDriver.h"
#include "buildPaths.h"

namespace {

using namespace orvane;

// Beside the tests' data folder in the source tree.
const std::filesystem::path kMeshes =
    std::filesystem::path(LANTHORN_TEST_DATA_DIR) / ".." / ".." / "samples" / "content" / "common" / "meshes";

struct SampleWorld {
  boost::intrusive_ptr<collada::CResFileManager> manager;
  boost::intrusive_ptr<collada::CColladaAnimationStreamingManager> streaming;
  video::CNullDriverPtr driver;
  std::vector<std::string> files;

  SampleWorld() {
    // Another benchmark in the same process may have created the heap already; it is then used as
    // it stands.
    if (!core::CSharedStringHeap::exists()) core::CSharedStringHeap::create();
    manager = new collada::CResFileManager(io::IFileSystemPtr(new io::CTbxFileSystem));
    streaming = orvane::bench::StreamingManager();
    driver = new video::CNullDriver(nullptr);
    video::test::addFallbackShader(driver.get());
    // Only the folder itself is listed, not its subfolders, and in no specified order; both
    // benchmarks read this one list, so they build the scenes in the same order.
    for (const auto& entry : std::filesystem::directory_iterator(kMeshes))
      if (entry.path().extension() == ".bdae") files.push_back(entry.path().string());
  }
};

SampleWorld& GetSampleWorld() {
  // Built on the first call, before any timing, and never deleted, so no engine object in it is
  // torn down during static destruction at exit.
  static SampleWorld* world = new SampleWorld;
  return *world;
}

// Every sample scene built once per iteration through the factory.
void ConstructSampleScenes(benchmark::State& state, collada::CColladaFactory* factory) {
  SampleWorld& world = GetSampleWorld();
  if (world.files.empty()) {
    state.SkipWithError("no sample meshes found");
    return;
  }
  std::vector<collada::CColladaDatabase> databases;
  // Room for all of them up front, so that growing the vector never relocates a database already
  // opened.
  databases.reserve(world.files.size());
  // Each database is tied to its factory when opened, so every benchmark run opens its own set,
  // outside the timed loop: loading the files is not measured.
  for (const std::string& file : world.files) databases.emplace_back(file.c_str(), factory);
  size_t nodes = 0;
  for (auto _ : state) {
    for (collada::CColladaDatabase& database : databases) {
      // The root is released at the end of each pass, so the time covers tearing a scene down as
      // well as building it.
      collada::CRootSceneNodePtr root = database.constructScene(world.driver.get());
      // A scene that fails to build adds nothing; otherwise only the root's direct children count.
      nodes += root ? root->getChildren().size() : 0;
      benchmark::DoNotOptimize(root.get());
    }
  }
  state.counters["scenes"] = static_cast<double>(databases.size());
  benchmark::DoNotOptimize(nodes);
}

void BM_SampleScenesWrappedFactory(benchmark::State& state) {
  ConstructSampleScenes(state, collada::CColladaFactory::getDefault());
}
BENCHMARK(BM_SampleScenesWrappedFactory)->Unit(benchmark::kMicrosecond);

void BM_SampleScenesDelegatingFactory(benchmark::State& state) {
  // Lives in this frame because the databases are given a plain pointer to it; they are destroyed
  // when ConstructSampleScenes returns, before it goes.
  collada::CDelegatingColladaFactory delegating(collada::CColladaFactory::getDefault());
  ConstructSampleScenes(state, &delegating);
}
BENCHMARK(BM_SampleScenesDelegatingFactory)->Unit(benchmark::kMicrosecond);

}  // namespace
