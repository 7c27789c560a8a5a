// Animation playback: stepping many looping timelines with a listener
// against a bare loop that advances and wraps the same times, and the
// refresh of skinned output buffers on their second setup.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "collada/detail/ISkinTechnique.h"
#include "orvane/collada/CTimelineController.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CVertexStreams.h"
#include "sideBySide.h"

namespace {

using namespace orvane;

// Receives the intervals the controllers report during playback and adds them up, so that each
// report has a small, visible cost. One instance serves all the timelines. The sum is an f64
// because an f32 above about four million steps by 0.5 and would round an added 0.37.
class CSumListener : public collada::ITimelineListener {
 public:
  void onAdvance(f32 from, f32 to, f32, f32) override { Sum += to - from; }
  void onTimeSet() override {}
  f64 Sum = 0;
};

constexpr int kTimelines = 100000;
constexpr f32 kStart = 0.0f;
constexpr f32 kEnd = 10.0f;
// The range of 10 is not a whole multiple of this step: a timeline wraps after about 27 updates,
// so wrapping is part of the measured work.
constexpr f32 kDelta = 0.37f;

void BM_TimelineUpdate(benchmark::State& state) {
  // Both sides add up the intervals passed, as a listener that drives
  // tracks from them would read them.
  const boost::intrusive_ptr<CSumListener> listener(new CSumListener);
  f64 bareSum = 0;
  std::vector<collada::CTimelineControllerPtr> timelines;
  std::vector<f32> bare;
  for (int i = 0; i < kTimelines; ++i) {
    collada::CTimelineControllerPtr timeline(new collada::CTimelineController);
    timeline->setRange(kStart, kEnd, false);
    timeline->setListener(listener);
    // Start times run from 0 to 9.6 in steps of 0.1, inside the range, so the wraps are spread
    // over the passes instead of all falling in one.
    timeline->setTime(static_cast<f32>(i % 97) * 0.1f);
    timelines.push_back(timeline);
    // Read back from the controller, so both sides start from the same times.
    bare.push_back(timeline->getCurrentTime());
  }
  orvane::bench::sideBySide(
      state, "controllers",
      [&] {
        for (const collada::CTimelineControllerPtr& timeline : timelines) timeline->update(kDelta);
      },
      "bare",
      [&] {
        for (f32& time : bare) {
          f32 next = time + kDelta;
          // Exactly kEnd stays as it is; past it the excess is carried over: 9.8 + 0.37 = 10.17
          // becomes 0.17. The fmod also covers a step longer than the range.
          if (next > kEnd) next = kStart + std::fmod(next - kEnd, kEnd - kStart);
          bareSum += next - time;
          time = next;
        }
      });
  // Using both sums after the run keeps the additions from being optimised away.
  benchmark::DoNotOptimize(listener->Sum);
  benchmark::DoNotOptimize(bareSum);
}
BENCHMARK(BM_TimelineUpdate)->Unit(benchmark::kMillisecond)->Iterations(200);

video::IBufferPtr vertexBuffer(u32 size) {
  video::SBufferDescription description;
  description.Size = size;
  return new video::CNullBuffer(nullptr, description);
}

void BM_SkinnedOutputSecondSetup(benchmark::State& state) {
  constexpr int kBuffers = 1000;
  constexpr u32 kMask = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_NORMAL);
  collada::SSkinControllerData skin;
  skin.WeightsPerVertex = 4;
  skin.InfluenceBuffer = vertexBuffer(20 * 64 * kBuffers);
  std::vector<scene::CMeshBufferPtr> sources;
  std::vector<collada::detail::SSkinnedOutput> outputs(kBuffers);
  for (int i = 0; i < kBuffers; ++i) {
    scene::CMeshBufferPtr source = new scene::CMeshBuffer(kMask, video::CPrimitiveStream());
    video::CVertexStreams& streams = *source->getVertexStreams();
    streams.setVertexCount(64);
    const video::IBufferPtr vertices = vertexBuffer(64 * 32);
    // Three streams interleaved in one buffer: position at byte 0, normal at 12, texture
    // coordinates at 24, which fills the 32-byte stride.
    streams.setStreamAt(streams.find(video::EVA_POSITION), {vertices, 0, video::EVAVT_FLOAT, 3, 0, 32, 0});
    streams.setStreamAt(streams.find(video::EVA_NORMAL), {vertices, 12, video::EVAVT_FLOAT, 3, 0, 32, 0});
    streams.setStreamAt(streams.find(video::EVA_TEXCOORD0), {vertices, 24, video::EVAVT_FLOAT, 2, 0, 32, 0});
    // Each output gets its own 64 vertices: output 2 starts at 128, and the last ends at 64,000.
    outputs[static_cast<size_t>(i)].FirstVertex = 64 * i;
    // The first setup happens here, untimed; the loop below repeats it with the same source,
    // output and skin.
    collada::detail::ISkinTechnique::setupSkinnedOutputBuffer(*source, outputs[static_cast<size_t>(i)], skin);
    sources.push_back(source);
  }
  for (auto _ : state) {
    for (int i = 0; i < kBuffers; ++i)
      collada::detail::ISkinTechnique::setupSkinnedOutputBuffer(*sources[static_cast<size_t>(i)],
                                                                outputs[static_cast<size_t>(i)], skin);
  }
  // Inverted rate, so it reads as seconds per buffer: an iteration of 500 microseconds gives 0.5
  // microseconds.
  state.counters["per_buffer"] =
      benchmark::Counter(static_cast<double>(kBuffers), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkinnedOutputSecondSetup)->Unit(benchmark::kMicrosecond);

}  // namespace
