// Frame-rate counter of one window.
#include "orvane/video/CFPSCounter.h"

namespace orvane::video {

namespace {
// ceil(count * 1000 / elapsed) without overflowing 32 bits.
u32 perSecond(u32 count, u32 elapsedMs) {
  return static_cast<u32>((u64(count) * 1000u + elapsedMs - 1) / elapsedMs);
}
}  // namespace

void CFPSCounter::registerFrame(u32 time, const SFrameStatistics& statistics) {
  const u32 primitives = statistics.Counters[0];
  mLastFrame = statistics;
  ++mFramesSinceSample;
  mPrimitivesSinceSample += primitives;
  mPrimitivesSinceStart += primitives;

  // The first frame starts the first sample: before it there is no time to
  // measure from, and the rate stays at its initial value.
  if (!mSampling) {
    mSampling = true;
    mLastSampleTime = time;
    mFramesSinceSample = 0;
    mPrimitivesSinceSample = 0;
    return;
  }
  // Unsigned difference: the millisecond counter may wrap.
  const u32 elapsed = time - mLastSampleTime;
  if (elapsed < SAMPLE_INTERVAL_MS) return;
  mFramesPerSecond = perSecond(mFramesSinceSample, elapsed);
  mPrimitivesPerSecond = perSecond(mPrimitivesSinceSample, elapsed);
  mLastSampleTime = time;
  mFramesSinceSample = 0;
  mPrimitivesSinceSample = 0;
}

}  // namespace orvane::video
