// The shared process-buffer table against a plain table doing the same, both
// sides timed alternately in one run (sideBySide.h): 1,000,000 acquire and
// release pairs spread over 8 threads, each pair on one of 16 keys of two
// buffers, against a std::unordered_map from the same keys to a count and a
// buffer vector under one std::mutex, whose pairs count and uncount the
// entry the same way (aim: within 1.5 times); and building the skinned
// buffers of the sample guard's 100th instance, which joins the entry the
// 99 others hold, against building those of a lone first instance, which
// makes the entry (aim: at least 10 times faster), on the null driver.
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "bdaeWriter.h"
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
    const boost::intrusive_ptr<collada::CColladaAnimationStreamingManager> streaming(
        new collada::CColladaAnimationStreamingManager);
    const video::CNullDriverPtr driver(new video::CNullDriver(nullptr));
    video::test::addFallbackShader(driver.get());
    collada::CColladaDatabase database(path.c_str());
    std::vector<collada::CRootSceneNodePtr> others;
    for (int i = 0; i < 99 && database.getResFile(); ++i)
      others.push_back(database.constructScene(driver.get()));
    const collada::CRootSceneNodePtr lone = database.constructScene(driver.get());
    collada::CSkinnedMesh* hundredth = guardSkin(lone);
    if (!hundredth || !guardSkin(others.back()) || !guardSkin(others.back())->isSharingProcessBuffers()) {
      state.SkipWithError("the guard's skins were not built sharing");
    } else {
      const collada::SSharedProcessBufferKey key = hundredth->getSharedProcessBufferKey();
      // The first: a skin of the same file whose configuration no one else
      // holds (its own file's copy).
      const std::string copy = (folder / "guard_copy.bdae").string();
      std::filesystem::copy_file(path, copy);
      collada::CColladaDatabase first(copy.c_str());
      const collada::CRootSceneNodePtr firstRoot = first.constructScene(driver.get());
      collada::CSkinnedMesh* firstSkin = guardSkin(firstRoot);
      bench::sideBySide(
          state, "first", [&] { firstSkin->initRenderBuffers(driver.get(), false, 4, 2); }, "hundredth",
          [&] { hundredth->initRenderBuffers(driver.get(), false, 4, 2); });
      state.counters["users"] = collada::CSharedProcessBufferCache::instance().getUserCount(key);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_HundredthSkinnedInstanceAgainstTheFirst)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
