// The synchronized blender and the caching animator against the work they
// wrap, both sides timed alternately in one run (sideBySide.h), over four
// clips of 100 nodes x 30 float tracks with different lengths:
//  - one frame of a synchronized blender of 4 children at weights 0.1, 0.2,
//    0.3, 0.4, applied to the tracks' objects, against the 4 animator sets
//    computed at the same clip times into 4 samples and mixed into the
//    objects by a hand-written weighted sum;
//  - 3 consumers served by a caching animator over one animator set in one
//    frame, against one plain evaluation of that set plus three memcpy of
//    its buffer.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "animationPlaybackSupport.h"
#include "benchInstances.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CSceneNodeAnimatorCache.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "orvane/core/processBuffer.h"
#include "orvane/io/CTbxFileSystem.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

// Builds four animation clips on disk, loads them into one animation set and times the
// synchronized blender and the caching animator against hand-written equivalents. Each benchmark
// creates its own fixture, which writes the clips, compiles the set, binds each track to a float
// and removes the files at the end. The animators are locals declared after the fixture, so they
// are gone before it tears down the set and binding they use. Within an iteration the two sides
// run in a fixed order, and the second side advances the hand-kept time.
constexpr int kSyncNodes = 100;
constexpr int kSyncTracksPerNode = 30;
constexpr int kSyncTracks = kSyncNodes * kSyncTracksPerNode;
constexpr int kSyncChildren = 4;
constexpr f32 kSyncLengths[kSyncChildren] = {800, 1000, 1300, 2000};
constexpr f32 kSyncWeights[kSyncChildren] = {0.1f, 0.2f, 0.3f, 0.4f};

// Writes one clip and returns its path. Track names depend on node and track number but not on the
// clip, so the four clips animate the same kSyncTracks tracks; only lengths and values differ.
std::string writeSyncClip(const std::string& folder, int clip) {
  test::SPlayedDocument d;
  const auto length = static_cast<int32_t>(kSyncLengths[clip]);
  for (int n = 0; n < kSyncNodes; ++n)
    for (int t = 0; t < kSyncTracksPerNode; ++t) {
      const f32 v = static_cast<f32>(n + t + clip);
      // Five keys at quarters of the length rise to 2v and fall back: a length of 1300 gives keys
      // at 0, 325, 650, 975 and 1300. The first and last values are both 0, so a looping clip does
      // not jump.
      d.channels.push_back(test::Keyed("n" + std::to_string(n) + "t" + std::to_string(t), 36, 1,
                                       {0, length / 4, length / 2, 3 * length / 4, length},
                                       {0, v, 2 * v, v, 0}));
    }
  d.header = {.start = 0, .end = length, .sharedKeyTimes = true};
  const std::string path = folder + "/sync" + std::to_string(clip) + ".bdae";
  test::bdae::WriteFile(path, test::PlayedDocument(d));
  return path;
}

struct SSyncFixture {
  explicit SSyncFixture(benchmark::State& state) {
    folder = std::filesystem::temp_directory_path() / ("lanthorn-sync-bench-" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    fileSystem = new io::CTbxFileSystem();
    manager = new CResFileManager(fileSystem);
    streaming = orvane::bench::StreamingManager();
    core::initProcessBufferHeap(0x100000);
    set = new CAnimationSet;
    for (int c = 0; c < kSyncChildren; ++c) {
      databases.emplace_back(writeSyncClip(folder.string(), c).c_str(), 0, nullptr);
      set->addAnimationLibrary(databases.back());
    }
    // The libraries are added before compiling, and the track and clip counts are read only
    // afterwards.
    set->compile();
    // The weighted sum runs to kSyncTracks while the objects are sized by TrackCount, so the two
    // must agree. SkipWithError does not leave the constructor; it makes the timed loop run no
    // iterations.
    if (set->TrackCount != kSyncTracks || set->getClipCount() != kSyncChildren)
      state.SkipWithError("the clips did not load");
    binding = new CAnimationTarget(set);
    // Sized once before the addresses are taken: the binding keeps pointers into this vector, so
    // it must not be resized later.
    objects.assign(static_cast<size_t>(set->TrackCount), 0.0f);
    for (s32 t = 0; t < set->TrackCount; ++t) binding->setTarget(t, &objects[static_cast<size_t>(t)]);
  }
  // Released from the users down to what they use: binding, set, databases, then the managers. The
  // folder goes after them, and the error code keeps a failed removal from throwing out of the
  // destructor.
  ~SSyncFixture() {
    binding = nullptr;
    set = nullptr;
    databases.clear();
    streaming = nullptr;
    manager = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder;
  io::IFileSystemPtr fileSystem;
  boost::intrusive_ptr<CResFileManager> manager;
  boost::intrusive_ptr<CColladaAnimationStreamingManager> streaming;
  std::vector<CColladaDatabase> databases;
  CAnimationSetPtr set;
  CAnimationTargetPtr binding;
  std::vector<f32> objects;
};

void BM_SynchronizedBlenderFourChildren(benchmark::State& state) {
  SSyncFixture f(state);
  const CSceneNodeAnimatorSynchronizedBlenderPtr blender =
      new CSceneNodeAnimatorSynchronizedBlender(f.databases[0], f.set);
  blender->setAnimatorCount(kSyncChildren);
  blender->setBinding(f.binding);
  blender->onAttach(nullptr, f.binding);
  for (s32 c = 0; c < kSyncChildren; ++c) {
    // Child c plays clip c, the same pairing as the hand-made sets below, so weights and lengths
    // line up by index.
    blender->setChildAnimation(c, c, 0);
    blender->setWeight(c, kSyncWeights[c]);
  }
  // The hand-made side wraps its master time, so the blender has to loop as well to keep playing
  // over a long run.
  blender->getTimelineController()->setLooping(true);
  // The hand-made side: its own animator sets, a master time kept by hand.
  CSceneNodeAnimatorSetPtr sets[kSyncChildren];
  for (s32 c = 0; c < kSyncChildren; ++c) {
    sets[c] = new CSceneNodeAnimatorSet(f.set);
    sets[c]->setCurrentClip(c);
  }
  f32 total = 0;
  // The common cycle is the weighted mean of the lengths, as the weights add up to 1: 80 + 200 +
  // 390 + 800 = 1470.
  for (s32 c = 0; c < kSyncChildren; ++c) total += kSyncWeights[c] * kSyncLengths[c];
  const f32 delta = 1000.0f / 60.0f;
  f32 master = 0;
  bench::sideBySide(
      state, "synchronized", [&] { blender->applyAnimationValues(delta, f.binding); }, "sets_and_sum",
      [&] {
        master += delta;
        // One subtraction is enough because a step of about 16.7 is far shorter than the cycle of
        // 1470.
        if (master > total) master -= total;
        // One phase drives the clips at different speeds: a master time of 735 gives 0.5, so the
        // clip times are 400, 500, 650 and 1000.
        const f32 phase = master / total;
        // Created inside the timed side, so setting up the buffer counts towards the cost of the
        // hand-made version.
        CAnimationValuesBuffer layers(f.binding);
        layers.resize(kSyncChildren);
        for (s32 c = 0; c < kSyncChildren; ++c)
          sets[c]->computeAnimationValuesAt(phase * kSyncLengths[c], f.binding,
                                            SAnimationSlot{&layers, static_cast<u32>(c)});
        for (s32 t = 0; t < kSyncTracks; ++t) {
          // Relies on the four samples of a track lying next to each other: v[c] is the value clip
          // c gave for track t.
          const f32* v = reinterpret_cast<const f32*>(layers.value(0, t));
          f.objects[static_cast<size_t>(t)] = v[0] * kSyncWeights[0] + v[1] * kSyncWeights[1] +
                                              v[2] * kSyncWeights[2] + v[3] * kSyncWeights[3];
        }
        benchmark::DoNotOptimize(f.objects.data());
      });
}
BENCHMARK(BM_SynchronizedBlenderFourChildren)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CacheThreeConsumers(benchmark::State& state) {
  SSyncFixture f(state);
  const CSceneNodeAnimatorSetPtr inner = new CSceneNodeAnimatorSet(f.set);
  const CSceneNodeAnimatorCachePtr cache = new CSceneNodeAnimatorCache(f.set);
  cache->setAnimator(inner);
  cache->setBinding(f.binding);
  cache->onAttach(nullptr, f.binding);
  const CSceneNodeAnimatorSetPtr plain = new CSceneNodeAnimatorSet(f.set);
  CAnimationValuesBuffer consumers[3] = {CAnimationValuesBuffer(f.binding), CAnimationValuesBuffer(f.binding),
                                         CAnimationValuesBuffer(f.binding)};
  for (CAnimationValuesBuffer& consumer : consumers) consumer.resize(1);
  CAnimationValuesBuffer own(f.binding);
  own.resize(1);
  // With one sample per buffer, a single memcpy of this size starting at track 0 carries the
  // values of the whole set.
  const size_t bytes = f.binding->SampleSize;
  f32 time = 0;
  bench::sideBySide(
      state, "cache",
      [&] {
        // Raised once before the three requests, so they share one count and one time, as
        // consumers within a single frame do.
        ++f.binding->AnimateCount;
        for (CAnimationValuesBuffer& consumer : consumers)
          cache->computeAnimationValues(time, f.binding, SAnimationSlot{&consumer, 0});
        benchmark::DoNotOptimize(consumers[2].value(0, 0));
      },
      "plain_and_memcpy",
      [&] {
        plain->computeAnimationValues(time, f.binding, SAnimationSlot{&own, 0});
        for (CAnimationValuesBuffer& consumer : consumers)
          std::memcpy(consumer.value(0, 0), own.value(0, 0), bytes);
        benchmark::DoNotOptimize(consumers[2].value(0, 0));
        // Time moves only here, after both sides have used it, so the cache and the plain set
        // evaluate the same moment in each iteration. It wraps at the length of clip 0: 810
        // becomes 10.
        time += 1000.0f / 60.0f;
        if (time > kSyncLengths[0]) time -= kSyncLengths[0];
      });
}
// A minimum of two seconds gathers many iterations for the medians and minimums.
BENCHMARK(BM_CacheThreeConsumers)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
