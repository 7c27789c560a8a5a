// A particle system for the particle benchmarks: identity emitter, a camera
// 50 units back, and `count` live particles of size 1 scattered in a cube of
// 40 units by a fixed linear congruential sequence.
#pragma once

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"

namespace orvane::bench {

class CScatteredParticles {
 public:
  explicit CScatteredParticles(u32 count)
      : system(collada::ps::CParticleSystemManager::getInstance().createParticleSystem()) {
    system->setEmitterTransform(mTransform);
    system->setCameraView(mView);
    collada::ps::CParticleSystemManager::getInstance().reserveCapacity(system, count);
    system->setParticleCount(count);
    for (collada::ps::SParticle* p : system->particles) {
      p->position.set(next(), next(), next());
      p->size.set(1, 1, 1);
    }
  }
  ~CScatteredParticles() {
    collada::ps::CParticleSystemManager::getInstance().removeParticleSystem(system);
    delete system;
  }
  CScatteredParticles(const CScatteredParticles&) = delete;
  CScatteredParticles& operator=(const CScatteredParticles&) = delete;

  // The next value of the sequence, in [-20, 20).
  f32 next() {
    mSeed = mSeed * 1664525u + 1013904223u;
    return static_cast<f32>(mSeed >> 8) / static_cast<f32>(1u << 24) * 40.0f - 20.0f;
  }

  collada::ps::CColladaParticleSystem* system;

 private:
  const f32 mTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const f32 mView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -2, -50, 1};
  u32 mSeed = 12345;
};

}  // namespace orvane::bench
