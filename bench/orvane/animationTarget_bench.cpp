// Animation targets against the plain work they stand for, both sides timed
// alternately in one run (sideBySide.h): building a target for a scene of
// 2,000 named nodes and 5,000 node tracks against looking the same names up
// in a std::unordered_map of the nodes; and refreshTrackLists over 5,000
// tracks with a mask and a motion state against a plain loop building the
// same three lists from the same masks.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "animationPlaybackSupport.h"
#include "orvane/collada/CAnimationTarget.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

constexpr int kTargetBenchNodes = 2000;
constexpr int kTargetBenchTracks = 5000;

// A set of node-position tracks over the names, without handlers.
CAnimationSetPtr targetBenchSet(const std::vector<std::string>& names) {
  // The four arrays of the set run in parallel by track index, so every pass pushes one entry to
  // each of them.
  const CAnimationSetPtr set = new CAnimationSet;
  for (const std::string& name : names) {
    STrackTarget target;
    target.name = name.c_str();
    target.type = 1;
    set->TrackTargets.push_back(target);
    // A null handler is stored rather than left out, which keeps the handler array as long as the
    // others.
    set->TrackHandlers.push_back(nullptr);
    // The offset is taken before this track's size is pushed, so it counts only the tracks before
    // it: 0, 12, 24 and so on.
    set->ValueOffsets.push_back(static_cast<u32>(set->ValueSizes.size()) * 12);
    set->ValueSizes.push_back(12);
  }
  // The count is set by hand because the set is filled directly and never compiled.
  set->TrackCount = static_cast<s32>(names.size());
  return set;
}

// Times building a target from the root and the set against filling a map from the same nodes and
// looking up every track name. Nodes, names and set are made once beforehand, so neither side is
// charged for them.
void BM_BuildTarget2000Nodes5000Tracks(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lanthorn-target-bench-" + std::to_string(std::rand()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "scene.bdae").string();
  // A root node is built from a database, so a default document is written for it to open. The
  // 2,000 nodes do not come from that document but are hung under the root by hand.
  test::bdae::WriteFile(path, test::PlayedDocument(test::SPlayedDocument{}));
  io::IFileSystemPtr fileSystem(new io::CTbxFileSystem());
  boost::intrusive_ptr<CResFileManager> manager(new CResFileManager(fileSystem));
  {
    // The inner scope ends the database, the root and the nodes before the folder holding the
    // document is removed.
    CColladaDatabase database(path.c_str(), 0, nullptr);
    const CRootSceneNodePtr root(new CRootSceneNode(database));
    std::vector<std::string> nodeNames;
    std::vector<scene::ISceneNodePtr> nodes;
    for (int n = 0; n < kTargetBenchNodes; ++n) {
      nodeNames.push_back("node-" + std::to_string(n));
      nodes.push_back(new scene::CEmptySceneNode());
      nodes.back()->setName(nodeNames.back().c_str());
      root->addChild(nodes.back().get());
    }
    std::vector<std::string> trackNames;
    // 7 and 2,000 share no factor, so each run of 2,000 tracks visits every node once, out of
    // order: track 286 gives 2,002 % 2,000, node 2. Over 5,000 tracks each name is used two or
    // three times.
    for (int t = 0; t < kTargetBenchTracks; ++t) trackNames.push_back(nodeNames[(t * 7) % kTargetBenchNodes]);
    const CAnimationSetPtr set = targetBenchSet(trackNames);
    // Sized ahead of the timing, so the map side pays for its lookups and not for this array.
    std::vector<void*> found(kTargetBenchTracks);
    bench::sideBySide(
        state, "target",
        [&] {
          const CAnimationTargetPtr target = new CAnimationTarget(root.get(), set);
          benchmark::DoNotOptimize(target->getTarget(kTargetBenchTracks - 1));
        },
        "map",
        [&] {
          // The map is built anew on each call, as the target is on the other side.
          std::unordered_map<std::string, scene::ISceneNode*> byName;
          for (const scene::ISceneNodePtr& node : nodes) byName.emplace(node->getName(), node.get());
          for (int t = 0; t < kTargetBenchTracks; ++t) {
            const auto it = byName.find(trackNames[static_cast<size_t>(t)]);
            found[static_cast<size_t>(t)] = it == byName.end() ? nullptr : it->second;
          }
          benchmark::DoNotOptimize(found.data());
        });
    for (const scene::ISceneNodePtr& node : nodes) root->removeChild(node.get());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildTarget2000Nodes5000Tracks)->Unit(benchmark::kMillisecond)->Iterations(40);

// Times the target's list rebuild against a loop that sorts the same tracks by the same two masks.
void BM_RefreshTrackLists5000Tracks(benchmark::State& state) {
  std::vector<std::string> names(kTargetBenchTracks, "n");
  const CAnimationSetPtr set = targetBenchSet(names);
  const CAnimationTargetPtr target = new CAnimationTarget(set);
  const u32 count = kTargetBenchTracks;
  const CTrackMaskPtr mask = new CTrackMask(count);
  const CTrackMaskPtr motion = new CTrackMask(count);
  for (s32 t = 0; t < kTargetBenchTracks; ++t) {
    // The mask loses tracks 0, 3, 6 and so on, and the motion mask every track that is not a
    // multiple of 4. Track 3 is thus left out altogether, and track 5 stays in the mask but is
    // cleared from the motion.
    if (t % 3 == 0) mask->clear(t);
    if (t % 4 != 0) motion->clear(t);
  }
  target->setMotionState(new CAnimationMotionState(motion));
  std::vector<u16> all, moving, sampled;
  // Room for all tracks is reserved once. clear() keeps that capacity, so the loop never allocates
  // while it is timed.
  all.reserve(count);
  moving.reserve(count);
  sampled.reserve(count);
  bench::sideBySide(
      state, "target",
      [&] {
        // Each side rebuilds: the mask is set afresh, which makes the lists
        // stale.
        target->setMask(nullptr);
        target->setMask(mask);
        target->refreshTrackLists();
        benchmark::DoNotOptimize(target->getSampledTracks().data());
      },
      "loop",
      [&] {
        all.clear();
        moving.clear();
        sampled.clear();
        for (s32 t = 0; t < kTargetBenchTracks; ++t) {
          // A track outside the mask enters none of the three lists; one inside it enters all and
          // exactly one of the other two.
          if (!mask->test(t)) continue;
          // The narrowing to 16 bits loses nothing, as the highest track is 4,999.
          all.push_back(static_cast<u16>(t));
          (motion->test(t) ? moving : sampled).push_back(static_cast<u16>(t));
        }
        benchmark::DoNotOptimize(sampled.data());
      });
}
BENCHMARK(BM_RefreshTrackLists5000Tracks)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
