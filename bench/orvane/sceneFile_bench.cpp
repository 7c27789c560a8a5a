// The scene file: saving and loading a 10,000-node scene, beside pugixml
// parsing the same bytes.
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "benchInstances.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CSceneManager.h"
#include "tbx/io/fs.h"

namespace {

using namespace orvane;

// One scene is built and saved to memory once; saving then rewrites that scene, while loading and
// the pugixml parse start from the saved bytes. Each benchmark reports its rate over that same
// byte count, so the figures compare directly.
constexpr int kSceneFileNodes = 10000;

// Ten levels below the root, each node with a few children, named.
struct SSceneFileBench {
  SSceneFileBench() {
    manager = new scene::CSceneManager(nullptr, nullptr, fileSystem.get());
    std::vector<scene::ISceneNode*> parents = {nullptr};
    for (int i = 0; i < kSceneFileNodes; ++i) {
      // The list starts with one null, so node i is stored at index i + 1 and its parent is node i
      // / 4 - 1: nodes 0 to 3 get null, nodes 4 to 7 get node 0. The pointers are bare, so this
      // relies on the tree keeping the nodes alive.
      scene::ISceneNodePtr node = manager->addSceneNode("empty", parents[size_t(i) / 4]);
      node->setName(("node " + std::to_string(i)).c_str());
      node->setPosition(core::vector3df(f32(i), 1, 2));
      parents.push_back(node.get());
    }
    io::CMemoryWriteFilePtr file = new io::CMemoryWriteFile;
    manager->saveScene(io::IWriteFilePtr(file));
    bytes.assign(file->getData(), file->getData() + file->getSize());
  }
  const orvane::bench::CBenchFs fs;
  boost::intrusive_ptr<io::CTbxFileSystem> fileSystem = new io::CTbxFileSystem;
  scene::CSceneManagerPtr manager;
  std::vector<u8> bytes;
};

SSceneFileBench& sceneFileBench() {
  // Built on the first call, which each benchmark makes before its loop, so the set-up is never
  // timed.
  static SSceneFileBench bench;
  return bench;
}

void BM_SceneFileSave(benchmark::State& state) {
  SSceneFileBench& b = sceneFileBench();
  for (auto _ : state) {
    io::CMemoryWriteFilePtr file = new io::CMemoryWriteFile(b.bytes.size());
    benchmark::DoNotOptimize(b.manager->saveScene(io::IWriteFilePtr(file)));
    benchmark::DoNotOptimize(file->getSize());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(b.bytes.size()));
}
BENCHMARK(BM_SceneFileSave)->Unit(benchmark::kMillisecond);

void BM_SceneFileLoad(benchmark::State& state) {
  SSceneFileBench& b = sceneFileBench();
  for (auto _ : state) {
    scene::CSceneManagerPtr loaded = new scene::CSceneManager(nullptr, nullptr, b.fileSystem.get());
    // A fresh array each round leaves the shared bytes intact; it is not freed here but passed on
    // with true. The copying is timed as part of the load.
    u8* copy = new u8[b.bytes.size()];
    std::copy(b.bytes.begin(), b.bytes.end(), copy);
    benchmark::DoNotOptimize(
        loaded->loadScene(b.fileSystem->createMemoryReadFile(copy, u32(b.bytes.size()), "bench.xml", true)));
    // Dropping the loaded scene here keeps its teardown out of the time; left to the end of the
    // loop body, it would be counted.
    state.PauseTiming();
    loaded = nullptr;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(b.bytes.size()));
}
BENCHMARK(BM_SceneFileLoad)->Unit(benchmark::kMillisecond);

// The floor: pugixml parses the same UTF-16 bytes into its document.
void BM_SceneFilePugixmlParse(benchmark::State& state) {
  SSceneFileBench& b = sceneFileBench();
  for (auto _ : state) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(
        document.load_buffer(b.bytes.data(), b.bytes.size(), pugi::parse_default, pugi::encoding_utf16_le));
    benchmark::DoNotOptimize(document.first_child().first_child().name());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(b.bytes.size()));
}
BENCHMARK(BM_SceneFilePugixmlParse)->Unit(benchmark::kMillisecond);

}  // namespace
