// A test driver that plays a particle system's scene node: creates the
// system through the manager, sets parameters by id, holds the emitter
// transform and camera view, binds test tracks and destroys the system.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "channelTestSupport.h"
#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/scene/CDynamicBufferPool.h"

namespace orvane::collada::ps::test {

// Animation data: the tracks are only read while a system has some.
class CAnimationData : public IReferenceCounted {};

// A track with one component per key of `componentsPerKey` floats, keys at
// `times` (milliseconds, encoding 4) holding `values`.
inline std::unique_ptr<orvane::test::CChannelImage> makeFloatTrack(const std::vector<s32>& times,
                                                                   const std::vector<f32>& values,
                                                                   u32 componentsPerKey = 1) {
  orvane::test::SChannelDesc d;
  // Kind 36 is a single float; kind 1 (a translation) three floats.
  d.kind = componentsPerKey == 1 ? 36 : 1;
  d.timeType = 4;
  d.timeBytes = orvane::test::bytesOf(times);
  d.valueType = 6;
  d.perKey = componentsPerKey;
  d.stride = static_cast<u16>(4 * componentsPerKey);
  d.valueBytes = orvane::test::bytesOf(values);
  return std::make_unique<orvane::test::CChannelImage>(d);
}

class CParticleSystemDriver {
 public:
  CParticleSystemDriver() : system(CParticleSystemManager::getInstance().createParticleSystem()) {
    system->setEmitterTransform(transform);
    system->setCameraView(view);
    // Tests emit from a point unless they choose a shape; it takes effect
    // at the first reset.
    system->shapeKind = 3;
  }
  ~CParticleSystemDriver() {
    CParticleSystemManager::getInstance().removeParticleSystem(system);
    delete system;
  }
  CParticleSystemDriver(const CParticleSystemDriver&) = delete;
  CParticleSystemDriver& operator=(const CParticleSystemDriver&) = delete;

  template <typename T>
  T& param(s32 id) {
    return *static_cast<T*>(system->getParameter(id));
  }
  // Binds a track to parameter `id` and gives the system animation data.
  void bind(s32 id, orvane::test::CChannelImage& image) {
    param<SParticleTrack>(id).bind(image.channel(), image.keySources(), "test");
    system->animationData = new CAnimationData;
  }
  void moveTo(f32 x, f32 y, f32 z) {
    transform[12] = x;
    transform[13] = y;
    transform[14] = z;
  }
  u32 count() const { return static_cast<u32>(system->particles.size()); }

  f32 transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  f32 view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CColladaParticleSystem* system;
};

// One frame of systems as the scene side plays it: the batched ones
// register with the pool, the pool is sized for the frame's demand as the
// scene manager's update does, then each that can draw bakes and, batched,
// submits and flushes (an entry draws at its last writer's flush, or at once
// for the systems in `drawnAtOnce`, as before an item that is no batched
// particle system). Answers whether every system baked.
inline bool drawParticleFrame(const std::vector<CRenderDataStep*>& systems,
                              const std::vector<CRenderDataStep*>& drawnAtOnce = {}) {
  for (CRenderDataStep* step : systems) {
    if (!step->batching) continue;
    step->poolSubIndex = 0;
    step->ensurePoolEntry();
    step->countForFrame();
    step->reserveInPool();
  }
  scene::CDynamicBufferPool::getInstance().update(0.0f);
  bool all = true;
  for (CRenderDataStep* step : systems) {
    bool baked = false;
    if (step->beginDraw() == CRenderDataStep::kDrawable) {
      baked = step->bakeForDraw();
      if (step->batching) {
        const bool atOnce = std::find(drawnAtOnce.begin(), drawnAtOnce.end(), step) != drawnAtOnce.end();
        step->submitToPool(atOnce, baked);
        step->flushPool();
      }
    }
    step->endDraw();
    all = all && baked;
  }
  return all;
}

}  // namespace orvane::collada::ps::test
