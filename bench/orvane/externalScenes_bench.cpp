// constructScene of an asset that names 20 external files with 200 binding
// entries between them (10 a file, each moving one external node under a
// node of the asset) against constructing the same 21 scenes alone (the
// asset without its external-file table, then each external file), both
// sides timed alternately in one run (sideBySide.h) on the null driver.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bdaeWriter.h"
#include "benchInstances.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CNullDriver.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

constexpr uint32_t kExternalFiles = 20;
constexpr uint32_t kBindingsPerFile = 10;
// Has to be at least kBindingsPerFile, since the bindings name nodes 0 to 9 in both the external
// scene and the asset. With 12, two nodes of each external scene stay unbound.
constexpr uint32_t kNodesPerScene = 12;
// The external-file table's and the binding table's root fields.
constexpr uint32_t kExternalFileField = 212;
constexpr uint32_t kBindingField = 220;

// A scene of `prefix`-0 ... nodes with the external files and bindings.
std::string Document(const std::string& prefix, const std::vector<std::string>& externals,
                     const std::vector<std::pair<std::string, std::string>>& bindings) {
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place first = doc.visualScene(scenes, "scene", kNodesPerScene);
  for (uint32_t n = 0; n < kNodesPerScene; ++n) {
    // The prefix keeps the ids of different files apart, such as "prop3-7" and "host-7", so a
    // binding can name a node of either side without ambiguity.
    const std::string id = prefix + "-" + std::to_string(n);
    doc.node(first.at(n * format::kNodeSize), id, id);
  }
  // An empty list writes no table at all. That is the only difference between the asset with
  // external files and the one without.
  if (!externals.empty()) {
    const bdae::Place files = doc.library(kExternalFileField, static_cast<uint32_t>(externals.size()), 8);
    for (uint32_t i = 0; i < externals.size(); ++i) doc.image().text(files.at(i * 8), externals[i]);
  }
  if (!bindings.empty()) {
    // An entry is 16 bytes: the external node's id at 0 and the id of the asset's node at 8. Entry
    // 2 therefore has its texts at offsets 32 and 40.
    const bdae::Place table = doc.library(kBindingField, static_cast<uint32_t>(bindings.size()), 16);
    for (uint32_t i = 0; i < bindings.size(); ++i) {
      doc.image().text(table.at(i * 16), bindings[i].first);
      doc.image().text(table.at(i * 16 + 8), bindings[i].second);
    }
  }
  // The URL has to name the id given to the visual scene above.
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

void BM_ConstructWith20ExternalFiles(benchmark::State& state) {
  // The heap belongs to the whole process and another benchmark may have created it already.
  if (!core::CSharedStringHeap::exists()) core::CSharedStringHeap::create();
  // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
  char pattern[] = "/tmp/lanthorn-external-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  {
    // The inner block ends before the folder is removed, so the databases and the file manager are
    // gone by the time their files are deleted.
    const boost::intrusive_ptr<collada::CResFileManager> manager(
        new collada::CResFileManager(io::IFileSystemPtr(new io::CTbxFileSystem)));
    const boost::intrusive_ptr<collada::CColladaAnimationStreamingManager> streaming =
        orvane::bench::StreamingManager();
    const video::CNullDriverPtr driver(new video::CNullDriver(nullptr));
    video::test::addFallbackShader(driver.get());

    std::vector<std::string> externals;
    // File 3 binds "prop3-7" to "host-7". Every file uses the same ten host nodes, so each of
    // those receives 20 external nodes.
    for (uint32_t f = 0; f < kExternalFiles; ++f) {
      const std::string prefix = "prop" + std::to_string(f);
      std::vector<std::pair<std::string, std::string>> bindings;
      for (uint32_t b = 0; b < kBindingsPerFile; ++b)
        bindings.emplace_back(prefix + "-" + std::to_string(b), "host-" + std::to_string(b));
      externals.push_back(folder + "/" + prefix + ".bdae");
      // The bindings are stored in the external file and not in the asset. The alone side opens
      // these same files, so its scenes carry the binding tables too.
      bdae::WriteFile(externals.back(), Document(prefix, {}, bindings));
    }
    const std::string withExternals = folder + "/host.bdae";
    const std::string alone = folder + "/host-alone.bdae";
    bdae::WriteFile(withExternals, Document("host", externals, {}));
    bdae::WriteFile(alone, Document("host", {}, {}));

    // All 22 databases are opened before the comparison starts, so opening them here is not part
    // of either side.
    collada::CColladaDatabase host(withExternals.c_str());
    collada::CColladaDatabase hostAlone(alone.c_str());
    std::vector<collada::CColladaDatabase> scenes;
    for (const std::string& path : externals) scenes.emplace_back(path.c_str());
    size_t children = 0;
    bench::sideBySide(
        state, "bound",
        [&] {
          // The root is released at the end of the lambda, so taking the scene down counts for
          // this side just as it does for the other.
          const collada::CRootSceneNodePtr root = host.constructScene(driver.get());
          // A null root is recorded as 0 children, which makes a failed construction show in the
          // counter.
          children = root ? root->getChildren().size() : 0;
          benchmark::DoNotOptimize(root.get());
        },
        "alone",
        [&] {
          const collada::CRootSceneNodePtr root = hostAlone.constructScene(driver.get());
          benchmark::DoNotOptimize(root.get());
          // Each external scene is released before the next is constructed, while the bound side
          // holds them together under one root.
          for (collada::CColladaDatabase& scene : scenes) {
            const collada::CRootSceneNodePtr other = scene.constructScene(driver.get());
            benchmark::DoNotOptimize(other.get());
          }
        });
    // Each external root hangs under the asset's root beside its own nodes.
    state.counters["root_children"] = static_cast<double>(children);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ConstructWith20ExternalFiles)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
