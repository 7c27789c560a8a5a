// The animator blender against the work it wraps, both sides timed
// alternately in one run (sideBySide.h), over one 60-track clip: 1,000
// blends of two animator sets at 0.5/0.5 computed into a values buffer
// against the two sets computed alone into two samples plus a bare
// weighted-sum loop over the same values; and 1,000 blends with one active
// input against that input computed alone.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "animationPlaybackSupport.h"
#include "benchInstances.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CSceneNodeAnimatorBlender.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/core/processBuffer.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

constexpr int kBlends = 1000;
constexpr int kBlendTracks = 60;

// Track t has five keys of three components: at key k the value is (k, t, 2k). Track 7 at 250 ms,
// its second key, therefore holds (1, 7, 2), which makes a wrong track or time easy to spot in the
// output.
std::string writeBlendClip(const std::string& folder) {
  test::SPlayedDocument d;
  for (int t = 0; t < kBlendTracks; ++t) {
    const f32 v = static_cast<f32>(t);
    d.channels.push_back(test::Keyed("n" + std::to_string(t), 1, 3, {0, 250, 500, 750, 1000},
                                     {0, v, 0, 1, v, 2, 2, v, 4, 3, v, 6, 4, v, 8}));
  }
  d.header = {.start = 0, .end = 1000, .sharedKeyTimes = true};
  const std::string path = folder + "/blend.bdae";
  test::bdae::WriteFile(path, test::PlayedDocument(d));
  return path;
}

// The clip loaded, two animator sets over it and a binding whose tracks all
// have a node; the managers live as long as the fixture.
struct SBlendFixture {
  // The order matters: the clip must be on disk before the database opens it, and the set is
  // compiled before its track count is read and the binding is made from it.
  explicit SBlendFixture(benchmark::State& state) {
    folder = std::filesystem::temp_directory_path() / ("lanthorn-blend-bench-" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    const std::string path = writeBlendClip(folder.string());
    fileSystem = new io::CTbxFileSystem();
    manager = new CResFileManager(fileSystem);
    streaming = orvane::bench::StreamingManager();
    core::initProcessBufferHeap(0x10000);
    set = new CAnimationSet;
    set->addAnimationLibrary(CColladaDatabase(path.c_str(), 0, nullptr));
    set->compile();
    // The hand-written sum loop visits kBlendTracks tracks whatever the set holds, so a different
    // count is reported as an error.
    if (set->TrackCount != kBlendTracks) state.SkipWithError("the clip did not load");
    binding = new CAnimationTarget(set);
    for (s32 t = 0; t < set->TrackCount; ++t) {
      nodes.push_back(new scene::CEmptySceneNode());
      binding->setTarget(t, static_cast<scene::ISceneNode*>(nodes.back().get()));
    }
    // Both sets share the clip and the binding, but each gets a timeline controller of its own.
    for (int i = 0; i < 2; ++i) {
      inputs[i] = new CSceneNodeAnimatorSet(set);
      inputs[i]->setTimelineController(new CLoopingTimelineController);
      inputs[i]->setBinding(binding);
    }
  }
  // Members are destroyed only after this body has run, so the animation objects are released by
  // hand, users before what they use, to have them gone before the folder is deleted.
  ~SBlendFixture() {
    inputs[0] = inputs[1] = nullptr;
    binding = nullptr;
    set = nullptr;
    nodes.clear();
    streaming = nullptr;
    manager = nullptr;
    // With an error code, remove_all reports a failed deletion instead of throwing, which would
    // end the program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // Steps one 60 Hz frame in milliseconds and wraps at the clip's end, keeping the remainder: 990
  // becomes 1006.67, then 6.67. Both timed sides advance the same counter, so a call on one side
  // moves the time the other side sees next.
  f32 nextTime() {
    frame += 1000.0f / 60.0f;
    if (frame > 1000.0f) frame -= 1000.0f;
    return frame;
  }

  std::filesystem::path folder;
  io::IFileSystemPtr fileSystem;
  boost::intrusive_ptr<CResFileManager> manager;
  boost::intrusive_ptr<CColladaAnimationStreamingManager> streaming;
  CAnimationSetPtr set;
  CAnimationTargetPtr binding;
  std::vector<scene::ISceneNodePtr> nodes;
  CSceneNodeAnimatorSetPtr inputs[2];
  f32 frame = 0;
};

// The blender side: kBlends evaluations into the slot at the next frame.
void computeBlends(SBlendFixture& f, CSceneNodeAnimatorBlender& blender, const SAnimationSlot& slot) {
  // Taken once per call, so all kBlends evaluations work at the same instant.
  const f32 time = f.nextTime();
  for (int b = 0; b < kBlends; ++b) blender.computeAnimationValues(time, f.binding, slot);
  benchmark::DoNotOptimize(slot.buffer->value(slot.index, 0));
}

void BM_BlendTwoSets60Tracks(benchmark::State& state) {
  SBlendFixture f(state);
  const CSceneNodeAnimatorBlenderPtr blender = new CSceneNodeAnimatorBlender;
  blender->addAnimator(f.inputs[0]);
  blender->addAnimator(f.inputs[1]);
  blender->setWeight(0, 0.5f);
  blender->setWeight(1, 0.5f);
  CAnimationValuesBuffer out(f.binding);
  out.resize(1);
  // The slot points at the buffer above it, which must be sized first and outlive the slot.
  const SAnimationSlot slot{&out, 0};
  const f32 weights[2] = {0.5f, 0.5f};
  // Three floats per track, 180 in all; track t starts at index 3t.
  std::vector<f32> mixed(static_cast<size_t>(kBlendTracks) * 3);
  bench::sideBySide(
      state, "blender", [&] { computeBlends(f, *blender, slot); }, "sets_and_sum",
      [&] {
        const f32 time = f.nextTime();
        for (int b = 0; b < kBlends; ++b) {
          // Made anew for each blend, so the cost of the temporary buffer counts towards this
          // side.
          CAnimationValuesBuffer layers(f.binding);
          layers.resize(2);
          f.inputs[0]->computeAnimationValues(time, f.binding, SAnimationSlot{&layers, 0});
          f.inputs[1]->computeAnimationValues(time, f.binding, SAnimationSlot{&layers, 1});
          for (s32 t = 0; t < kBlendTracks; ++t) {
            // The sum relies on a track's samples lying side by side: slot 0's three floats come
            // first and slot 1's follow, hence v[3 + c]. At equal times and weights of 0.5 the
            // inputs (1, 7, 2) and (1, 7, 2) give (1, 7, 2) again.
            const f32* v = reinterpret_cast<const f32*>(layers.value(0, t));
            f32* o = &mixed[static_cast<size_t>(t) * 3];
            for (int c = 0; c < 3; ++c) o[c] = v[c] * weights[0] + v[3 + c] * weights[1];
          }
        }
        benchmark::DoNotOptimize(mixed.data());
      });
}
BENCHMARK(BM_BlendTwoSets60Tracks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BlendOneActiveInput60Tracks(benchmark::State& state) {
  SBlendFixture f(state);
  const CSceneNodeAnimatorBlenderPtr blender = new CSceneNodeAnimatorBlender;
  blender->addAnimator(f.inputs[0]);
  blender->addAnimator(f.inputs[1]);
  // The second input is added but given no weight here, so the case depends on an input staying
  // inactive until its weight is set.
  blender->setWeight(0, 0.4f);
  CAnimationValuesBuffer out(f.binding);
  out.resize(1);
  const SAnimationSlot slot{&out, 0};
  bench::sideBySide(
      state, "blender", [&] { computeBlends(f, *blender, slot); }, "input_alone",
      [&] {
        const f32 time = f.nextTime();
        // Writes to the same slot as the blender and needs no temporary buffer, so the difference
        // between the sides is the blender's own overhead.
        for (int b = 0; b < kBlends; ++b) f.inputs[0]->computeAnimationValues(time, f.binding, slot);
        benchmark::DoNotOptimize(out.value(0, 0));
      });
}
BENCHMARK(BM_BlendOneActiveInput60Tracks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
