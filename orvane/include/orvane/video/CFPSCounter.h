// Frame-rate counter of one window: frames and primitives per second,
// recomputed once enough time has passed since the last sample.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// The six counters one frame produces: primitives drawn, four draw-call
// counters by kind and one more counter.
struct SFrameStatistics {
  u32 Counters[6] = {};

  void reset() {
    for (u32& counter : Counters) counter = 0;
  }
};

class CFPSCounter {
 public:
  // Values are resampled no more often than this.
  static constexpr u32 SAMPLE_INTERVAL_MS = 1500;

  // time in milliseconds; statistics of the frame that just ended.
  void registerFrame(u32 time, const SFrameStatistics& statistics);

  u32 getFPS() const { return mFramesPerSecond; }
  u32 getPrimitivesDrawnLastFrame() const { return mLastFrame.Counters[0]; }
  u32 getPrimitivesPerSecond() const { return mPrimitivesPerSecond; }
  u32 getPrimitivesSinceStart() const { return mPrimitivesSinceStart; }
  const SFrameStatistics& getLastFrame() const { return mLastFrame; }

 private:
  u32 mLastSampleTime = 0;
  bool mSampling = false;  // a sample was started
  u32 mFramesPerSecond = 60;
  u32 mFramesSinceSample = 0;
  u32 mPrimitivesSinceSample = 0;
  u32 mPrimitivesPerSecond = 0;
  u32 mPrimitivesSinceStart = 0;
  SFrameStatistics mLastFrame;
};

}  // namespace orvane::video
