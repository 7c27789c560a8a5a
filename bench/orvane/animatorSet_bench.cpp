// Animator sets against the bare track sampling they wrap, both sides timed
// alternately in one run (sideBySide.h): 1,000 animator sets over one
// 60-track clip whose channels share their key times, each applied for one
// frame, against a loop calling the track handlers' sampleAndApplyWithHint
// for the same tracks, targets and times.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "animationPlaybackSupport.h"
#include "benchInstances.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "sideBySide.h"
#include "tbx/io/fs.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

constexpr int kAnimators = 1000;
constexpr int kTracks = 60;

// Writes a clip with one channel for each track and returns its path. The folder must exist
// already.
std::string writeClip(const std::string& folder) {
  test::SPlayedDocument d;
  for (int t = 0; t < kTracks; ++t) {
    const f32 v = static_cast<f32>(t);
    // Five keys of three floats each. The first component climbs from 0 to 4, the second stays at
    // the track number and the third is twice the first, so track 7 has (2, 7, 4) at time 500.
    d.channels.push_back(test::Keyed("n" + std::to_string(t), 1, 3, {0, 250, 500, 750, 1000},
                                     {0, v, 0, 1, v, 2, 2, v, 4, 3, v, 6, 4, v, 8}));
  }
  // The shared key times hold because every channel above is given the same five.
  d.header = {.start = 0, .end = 1000, .sharedKeyTimes = true};
  const std::string path = folder + "/clip.bdae";
  test::bdae::WriteFile(path, test::PlayedDocument(d));
  return path;
}

// Times 1,000 animators applying one frame against direct handler calls for the same 60,000 track
// samples. All animators share one set and write to the same 60 nodes through one binding.
void BM_ApplyAnimatorSets1000x60Tracks(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lanthorn-animator-bench-" + std::to_string(std::rand()));
  std::filesystem::create_directories(folder);
  const std::string path = writeClip(folder.string());
  const orvane::bench::CBenchFs fs;
  io::IFileSystemPtr fileSystem(new io::CTbxFileSystem());
  boost::intrusive_ptr<CResFileManager> manager(new CResFileManager(fileSystem));
  boost::intrusive_ptr<CColladaAnimationStreamingManager> streaming = orvane::bench::StreamingManager();
  {
    // The inner scope lets go of the database and all that was built on it before the folder is
    // removed.
    CColladaDatabase database(path.c_str(), 0, nullptr);
    const CAnimationSetPtr set = new CAnimationSet;
    set->addAnimationLibrary(database);
    set->compile();
    // The bare side loops to kTracks and lays out its hints by it, so the compiled set must have
    // exactly that many tracks.
    if (set->TrackCount != kTracks) state.SkipWithError("the clip did not load");
    std::vector<scene::ISceneNodePtr> nodes;
    const CAnimationTargetPtr binding = new CAnimationTarget(set);
    for (s32 t = 0; t < set->TrackCount; ++t) {
      nodes.push_back(new scene::CEmptySceneNode());
      binding->setTarget(t, static_cast<scene::ISceneNode*>(nodes.back().get()));
    }
    std::vector<CSceneNodeAnimatorSetPtr> animators;
    for (int a = 0; a < kAnimators; ++a) animators.push_back(new CSceneNodeAnimatorSet(set));
    // The bare side borrows the key block of the first animator, which stays alive in animators
    // until both sides are done.
    const u8* keys = animators.front()->getAnimationBlock(0);
    // One hint for each animator and track, kept from frame to frame: animator 2, track 5 uses
    // entry 125. Sharing hints between animators would give the bare side less state to walk
    // through than 1,000 separate players have.
    std::vector<int> hints(static_cast<size_t>(kAnimators) * kTracks, 0);
    STrackSampleCache cache;
    f32 frame = 0;
    // Both sides draw on this one clock, so every call of either moves it on by 16.67. Past the
    // end it steps back by 1,000 and keeps the remainder, so 1,010 becomes 10.
    const auto nextTime = [&frame] {
      frame += 1000.0f / 60.0f;
      if (frame > 1000.0f) frame -= 1000.0f;
      return frame;
    };
    bench::sideBySide(
        state, "bare",
        [&] {
          const f32 time = nextTime();
          for (int a = 0; a < kAnimators; ++a)
            for (s32 t = 0; t < kTracks; ++t) {
              const SAnimationBinding& bound = set->getBinding(0, t);
              // The track description is cheap and made anew each time; what must last between
              // samples lives in the cache and the hints.
              STrack track;
              track.channel = static_cast<const u8*>(bound.Data);
              track.keySources = keys;
              track.cache = &cache;
              bound.Handler->sampleAndApplyWithHint(track, time, binding->getTarget(t),
                                                    &binding->getTargetParam(t),
                                                    &hints[static_cast<size_t>(a) * kTracks + t], true);
            }
        },
        "animators",
        [&] {
          const f32 time = nextTime();
          for (const CSceneNodeAnimatorSetPtr& animator : animators) animator->applyAnimation(time, binding);
        });
  }
  // With an error code remove_all reports a failure there instead of throwing, so leftover files
  // do not end the run.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ApplyAnimatorSets1000x60Tracks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
