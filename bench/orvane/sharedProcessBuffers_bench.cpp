// The shared process-buffer table against a plain table doing the same, both
// sides timed alternately in one run (sideBySide.h): 1,000,000 acquire and
// release pairs spread over 8 threads, each pair on one of 16 keys of two
// buffers, against a std::unordered_map from the same keys to a count and a
// buffer vector under one std::mutex, whose pairs count and uncount the
// entry the same way (aim: within 1.5 times); and the first build of the
// skinned buffers of the sample guard's 100th instance, which joins the
// entry the 99 others hold, against that of a first instance, whose
// configuration no entry holds, so that it builds them and makes the entry
// (aim: at least 10 times faster), on the null driver.
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "bdaeWriter.h"
#include "benchInstances.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSharedProcessBufferCache.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/video/CNullDriver.h"
#include "sampleMeshes.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

constexpr int kSpbThreads = 8;
constexpr int kSpbPairs = 1000000;
constexpr int kSpbKeys = 16;

struct SPlainKeyHash {
  size_t operator()(const SSharedProcessBufferKey& key) const { return key.hash(); }
};
struct SPlainEntry {
  int Count = 0;
  std::vector<SSharedProcessBuffer> Shared;
};

template <class Work>
void onThreads(Work work) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kSpbThreads; ++t) threads.emplace_back(work, t);
  for (std::thread& thread : threads) thread.join();
}

void BM_SharedProcessBufferPairsOnEightThreads(benchmark::State& state) {
  static int resources[kSpbKeys];
  std::vector<SSharedProcessBufferKey> keys;
  std::vector<SProcessBufferRecord> records(2);
  for (int k = 0; k < kSpbKeys; ++k)
    keys.push_back(CSharedProcessBufferCache::makeKey(&resources[k], records, {}));
  CSharedProcessBufferCache cache;
  // Each key keeps one user, so a pair never erases its entry.
  for (const SSharedProcessBufferKey& key : keys) cache.insert(key, records);
  std::mutex mutex;
  std::unordered_map<SSharedProcessBufferKey, SPlainEntry, SPlainKeyHash> plain(11);
  plain.max_load_factor(1.0f);
  for (const SSharedProcessBufferKey& key : keys) {
    SPlainEntry& entry = plain[key];
    entry.Count = 1;
    for (const SProcessBufferRecord& record : records) entry.Shared.emplace_back(record);
  }
  constexpr int kPerThread = kSpbPairs / kSpbThreads;
  bench::sideBySide(
      state, "cache",
      [&] {
        onThreads([&](int t) {
          for (int i = 0; i < kPerThread; ++i) {
            const SSharedProcessBufferKey& key = keys[static_cast<size_t>((t * 7 + i) % kSpbKeys)];
            benchmark::DoNotOptimize(cache.acquire(key, 2));
            cache.release(key);
          }
        });
      },
      "unordered_map",
      [&] {
        onThreads([&](int t) {
          for (int i = 0; i < kPerThread; ++i) {
            const SSharedProcessBufferKey& key = keys[static_cast<size_t>((t * 7 + i) % kSpbKeys)];
            {
              std::lock_guard<std::mutex> lock(mutex);
              const auto found = plain.find(key);
              if (found != plain.end() && found->second.Shared.size() == 2) ++found->second.Count;
              benchmark::DoNotOptimize(&found->second.Shared);
            }
            std::lock_guard<std::mutex> lock(mutex);
            const auto found = plain.find(key);
            if (found != plain.end()) --found->second.Count;
          }
        });
      });
  for (const SSharedProcessBufferKey& key : keys) cache.release(key);
}
BENCHMARK(BM_SharedProcessBufferPairsOnEightThreads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

collada::CSkinnedMesh* guardSkin(const collada::CRootSceneNodePtr& root) {
  if (!root) return nullptr;
  const scene::ISceneNodePtr node = root->findNodeByType(scene::MakeNodeType('d', 'a', 'e', 's'));
  return node ? dynamic_cast<collada::CSkinnedMesh*>(scene::getNodeMesh(node.get())) : nullptr;
}

// The guard's skin as a scene's construction has it just before it builds
// the skin's buffers: made from its controller into a root of its own, with
// the materials bound to it (those of `like`) and sharing on.
struct SBareSkin {
  collada::CRootSceneNodePtr Root;
  collada::CSkinnedMeshPtr Skin;
};
SBareSkin bareGuardSkin(collada::CColladaDatabase& database, video::IVideoDriver* driver,
                        const collada::CSkinnedMesh& like) {
  SBareSkin bare;
  bare.Root = new collada::CRootSceneNode(database);
  bare.Skin = dynamic_cast<collada::CSkinnedMesh*>(
      database.constructControllerById(driver, "guard_skinned-skin", bare.Root.get()).get());
  if (!bare.Skin) return bare;
  for (u32 i = 0; i < like.getMeshBufferCount(); ++i) bare.Skin->setMaterial(i, like.getMaterial(i), nullptr);
  bare.Skin->setProcessBufferSharing(true);
  return bare;
}

void BM_HundredthSkinnedInstanceAgainstTheFirst(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lanthorn-shared-skin-bench-" + std::to_string(std::rand()));
  std::filesystem::create_directories(folder);
  std::string path;
  for (const lanthorn::test::bdae::SampleFile& file : lanthorn::test::bdae::SampleMeshFiles())
    if (file.path == "meshes/guard_skinned.bdae") {
      path = (folder / "guard_skinned.bdae").string();
      lanthorn::test::bdae::WriteFile(path, file.bytes);
    }
  {
    const boost::intrusive_ptr<collada::CResFileManager> manager(
        new collada::CResFileManager(io::IFileSystemPtr(new io::CTbxFileSystem)));
    const boost::intrusive_ptr<collada::CColladaAnimationStreamingManager> streaming =
        orvane::bench::StreamingManager();
    const video::CNullDriverPtr driver(new video::CNullDriver(nullptr));
    video::test::addFallbackShader(driver.get());
    collada::CSharedProcessBufferCache& cache = collada::CSharedProcessBufferCache::instance();
    collada::CColladaDatabase database(path.c_str());
    std::vector<collada::CRootSceneNodePtr> others;
    for (int i = 0; i < 99 && database.getResFile(); ++i)
      others.push_back(database.constructScene(driver.get()));
    collada::CSkinnedMesh* held = others.empty() ? nullptr : guardSkin(others.back());
    if (!held || !held->isSharingProcessBuffers()) {
      state.SkipWithError("the guard's skins were not built sharing");
    } else {
      const collada::SSharedProcessBufferKey key = held->getSharedProcessBufferKey();
      // The first instance's file: a copy, a resource of its own, so no
      // instance holds its configuration; the entry its skin makes goes with
      // the skin after each round.
      const std::string copy = (folder / "guard_copy.bdae").string();
      std::filesystem::copy_file(path, copy);
      collada::CColladaDatabase first(copy.c_str());
      // Both sides time the same call on a skin whose buffers were never
      // built; each round's skins are made and dropped untimed.
      SBareSkin firstSkin = bareGuardSkin(first, driver.get(), *held);
      SBareSkin hundredth;
      bool faithful = firstSkin.Skin != nullptr;
      bool afterFirst = true;
      bench::sideBySide(
          state, "first", [&] { firstSkin.Skin->initRenderBuffers(driver.get(), false, 4, 2); }, "hundredth",
          [&] { hundredth.Skin->initRenderBuffers(driver.get(), false, 4, 2); },
          [&] {
            if (afterFirst) {
              // It made the entry of its configuration: nobody held it.
              faithful = faithful && firstSkin.Skin->isSharingProcessBuffers() &&
                         firstSkin.Skin->getSharedProcessBufferKey() != key &&
                         cache.getUserCount(firstSkin.Skin->getSharedProcessBufferKey()) == 1;
              firstSkin = {};
              hundredth = bareGuardSkin(database, driver.get(), *held);
              faithful = faithful && hundredth.Skin;
            } else {
              // It joined the 99 others.
              faithful = faithful && hundredth.Skin->getSharedProcessBufferKey() == key &&
                         hundredth.Skin->getMeshBuffer(0) == held->getMeshBuffer(0) &&
                         cache.getUserCount(key) == 100;
              hundredth = {};
              firstSkin = bareGuardSkin(first, driver.get(), *held);
              faithful = faithful && firstSkin.Skin;
            }
            afterFirst = !afterFirst;
          });
      if (!faithful)
        state.SkipWithError("a round's first skin joined an entry, or its hundredth made its own");
      state.counters["users"] = cache.getUserCount(key);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_HundredthSkinnedInstanceAgainstTheFirst)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
