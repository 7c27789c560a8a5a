// A particle system of the engine: one emitter of a binary COLLADA archive,
// made of its steps over one shared state, advanced once a frame by its
// scene node with the level-of-detail rules of distance and update rate.
#pragma once

#include <vector>

#include <list>

#include "orvane/collada/particlesystem/particleSteps.h"
#include "tbx/core/synchronization.h"

namespace orvane::collada::ps {

class CParticleSystemManager;

class CColladaParticleSystem : public CSpinStep,
                               public CGenerationStep,
                               public CEmitterStep,
                               public CLifeStep,
                               public CSizeStep,
                               public CMotionStep,
                               public CColorStep,
                               public CRenderDataStep,
                               public CForcesStep {
 public:
  ~CColladaParticleSystem() override;

  void* getParameter(s32 id) override;
  // The same lookup under the name the batching code uses.
  void* getParameterPointer(s32 id) { return getParameter(id); }
  CColladaParticleSystem* getParticleSystem() override { return this; }

  // One frame of `dt` seconds.
  void update(f32 dt);
  // Restarts the system after its parameters were set and its tracks bound.
  void reset();

  bool isActive() const { return active != 0; }

  // The parameter lookup through the steps, without the offset table.
  void* findParameter(s32 id);

  // Moves the live particles (age below 1) to the front, gives the records
  // of the dead ones back and shrinks `particles` to the live count.
  void killOldParticles();

  // Held for the whole of `update`; the manager's reclaim tries it.
  tbx::SpinLock& getLock() { return lock; }

  std::list<CColladaParticleSystem*>::iterator listPosition;
  bool listed = false;
  u8 active = 0;
  // Particles the manager counts as granted to this system, until it takes
  // them back (also after the storage itself went elsewhere).
  u32 grantedParticles = 0;
  f32 accumulatedTime = 0.0f;
  f32 timeSinceTransformSnapshot = 0.0f;
  u8 needsRestart = 1;
  SParticleTrack updateRateLodTrack;  // 103

 private:
  friend class CParticleSystemManager;
  CColladaParticleSystem() = default;

  void copyTransformSnapshot();
  void updateLodDistance();

  tbx::SpinLock lock;
};

// The parameter offset table: byte offsets from the start of a system to
// each parameter, filled when the first system is created. Lookups use it
// only while it holds exactly one offset per parameter id (112).
bool isParameterTableFilled();
// Fills the table from the system's own lookup when it is still empty.
void fillParameterTable(CColladaParticleSystem& system);
// A copy of the table, and a replacement of it (for tests).
std::vector<s32> getParameterOffsetTable();
void setParameterOffsetTable(std::vector<s32> offsets);

}  // namespace orvane::collada::ps
