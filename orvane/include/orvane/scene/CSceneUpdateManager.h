// The process-wide scene update settings the driver's tweakables write: the
// simulated update time step and the particle batching switch. Nothing reads
// them until the scene update pass exists.
#pragma once

#include <atomic>

#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class CSceneUpdateManager {
 public:
  static CSceneUpdateManager& getInstance() {
    static CSceneUpdateManager instance;
    return instance;
  }

  // 0 runs updates with the real frame time.
  void setSimulatedUpdateTimeStep(f32 seconds) { mSimulatedTimeStep = seconds; }
  f32 getSimulatedUpdateTimeStep() const { return mSimulatedTimeStep; }
  void setParticleSystemBatching(bool on) { mParticleBatching = on; }
  bool getParticleSystemBatching() const { return mParticleBatching; }

 private:
  CSceneUpdateManager() = default;
  std::atomic<f32> mSimulatedTimeStep{0.0f};
  std::atomic<bool> mParticleBatching{true};
};

}  // namespace orvane::scene
