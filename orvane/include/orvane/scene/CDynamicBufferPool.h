// The pool of dynamic geometry buffers that particles and other per-frame
// geometry write into. So far it only keeps the frame time the scene manager
// hands it each frame; it holds no buffers yet.
#pragma once

#include <atomic>

#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class CDynamicBufferPool {
 public:
  static CDynamicBufferPool& getInstance();

  // Once per frame, with the milliseconds a frame takes.
  void update(f32 millisecondsPerFrame) { mFrameTime.store(millisecondsPerFrame, std::memory_order_relaxed); }
  f32 getFrameTime() const { return mFrameTime.load(std::memory_order_relaxed); }

 private:
  CDynamicBufferPool() = default;
  std::atomic<f32> mFrameTime{0.0f};
};

}  // namespace orvane::scene
