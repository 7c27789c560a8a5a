// The shared state of one particle system: what every step of the system
// reads and writes, the parameter lookup by id, and the particle list whose
// records come from the particle system manager's pool.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/ITimelineController.h"
#include "orvane/collada/particlesystem/CRandom.h"
#include "orvane/collada/particlesystem/SParticle.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane::collada::ps {

class CColladaParticleSystem;

// Every setting of a system has an id below this.
inline constexpr s32 kParticleParameterCount = 112;

class IColladaParticleSystem {
 public:
  IColladaParticleSystem();
  virtual ~IColladaParticleSystem() = default;
  IColladaParticleSystem(const IColladaParticleSystem&) = delete;
  IColladaParticleSystem& operator=(const IColladaParticleSystem&) = delete;

  // The storage of parameter `id`, or null for an id no part owns.
  virtual void* getParameter(s32 id) = 0;
  virtual CColladaParticleSystem* getParticleSystem() = 0;

  // Makes `particles` hold n entries, or as many as its capacity allows;
  // removed entries give their records back to the pool, added ones get
  // fresh records. Never enlarges the capacity.
  void setParticleCount(u32 n);

  // The scene node's emitter transform and camera view (16 floats in rows,
  // translation in elements 12 to 14); the node owns both.
  void setEmitterTransform(const f32* transform) { emitterTransform = transform; }
  void setCameraView(const f32* view) { cameraView = view; }
  // The timeline that the node's animator plays; keyed emission reads it.
  void setAnimatorTimeline(const ITimelineControllerPtr& timeline) { animatorTimeline = timeline; }

  s32 orientationMode = 0;                                   // 106
  core::vector3df orientationAxis0{0.5f, 0.0f, 0.0f};        // 108
  core::vector3df orientationAxis1{0.0f, 0.5f, 0.0f};        // 109
  u8 orientationInEmitterFrame = 0;                          // 107
  std::vector<SParticle*> particles;
  s32 reservedWords[2] = {0, 0};
  f32 time = 0.0f;
  f32 previousTime = 0.0f;
  f32 deltaTime = 0.0f;
  f32 birthInterval = 0.0f;
  u8 emitInLocalSpace = 0;                                   // 5
  u8 scaleSizesByWorld = 0;                                  // 6
  u8 scaleVelocitiesByWorld = 0;                             // 7
  core::vector3df worldScale{1.0f, 1.0f, 1.0f};
  boost::intrusive_ptr<IReferenceCounted> animationData;     // 0
  f32 lodRange[2] = {50.0f, 500.0f};                         // 102: near, far
  f32 lodDistance = 0.0f;
  CRandom random;
  CNoiseOffsets noiseOffsets;
  const f32* emitterTransform = nullptr;
  f32 transformSnapshot[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const f32* cameraView = nullptr;
  s32 renderKind = 0;                                        // 3
  ITimelineControllerPtr animatorTimeline;
  std::string name;                                          // 39

 protected:
  // The share of the shared state in the parameter lookup.
  void* getSharedParameter(s32 id);
  bool hasAnimationData() const { return animationData != nullptr; }
};

}  // namespace orvane::collada::ps
