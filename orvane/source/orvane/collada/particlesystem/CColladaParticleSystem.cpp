// The particle system object: parameter lookup, the per-frame update with
// its level-of-detail rules, and reset.
#include "orvane/collada/particlesystem/CColladaParticleSystem.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/core/profilerCategories.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/profiler.h"

namespace orvane::collada::ps {

using tbx::debugger::ProfilerScope;

namespace {

// Byte offsets from the start of a system to each parameter, -1 for one
// not cached. Written under the manager's list lock before its size is
// published; read only while the published size is the parameter count.
std::vector<s32> sParameterOffsets;
// The release store that follows a write of the offsets pairs with the acquire loads, so a thread
// that sees the full count also sees the offsets behind it.
std::atomic<u32> sTableSize{0};

// The emitter transform snapshot is refreshed at most this often.
constexpr f32 kSnapshotInterval = 0.0333333351f;

// Length of the three floats from index 4 * row, so row 1 reads m[4] to m[6]. For the emitter
// transform this is the scale along one axis.
f32 rowLength(const f32* m, int row) {
  const f32 x = m[4 * row];
  const f32 y = m[4 * row + 1];
  const f32 z = m[4 * row + 2];
  return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared state.

IColladaParticleSystem::IColladaParticleSystem() {
  // New systems start from the same seed, and reset() reseeds later.
  random.setSeed(CRandom::kDefaultSeed);
}

// The count is capped at the capacity, so resizing never reallocates the pointer array. With
// capacity 100 and 40 particles, a request for 150 ends at 100 and fills slots 40 to 99. When
// shrinking, the particles go back to the manager before their pointers are dropped; when growing,
// the slots must exist before the manager fills them.
void IColladaParticleSystem::setParticleCount(u32 n) {
  CParticleSystemManager& manager = CParticleSystemManager::getInstance();
  const u32 count = std::min<u32>(n, static_cast<u32>(particles.capacity()));
  const u32 current = static_cast<u32>(particles.size());
  if (count < current) {
    manager.freeParticles(particles.data() + count, current - count);
    particles.resize(count);
  } else if (count > current) {
    particles.resize(count);
    manager.allocateParticles(particles.data() + current, count - current);
  }
}

void* IColladaParticleSystem::getSharedParameter(s32 id) {
  switch (id) {
    case 0:
      return &animationData;
    case 3:
      return &renderKind;
    case 5:
      return &emitInLocalSpace;
    case 6:
      return &scaleSizesByWorld;
    case 7:
      return &scaleVelocitiesByWorld;
    case 39:
      return &name;
    case 102:
      return lodRange;
    case 106:
      return &orientationMode;
    case 107:
      return &orientationInEmitterFrame;
    case 108:
      return &orientationAxis0;
    case 109:
      return &orientationAxis1;
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Parameters.

bool isParameterTableFilled() { return sTableSize.load(std::memory_order_acquire) == kParticleParameterCount; }

// Does nothing once a table of any size above 0 is published. Offsets are measured from this one
// system and later added to the address of others, so each parameter must be stored inside the
// system object itself.
void fillParameterTable(CColladaParticleSystem& system) {
  if (sTableSize.load(std::memory_order_acquire) != 0) return;
  const u8* start = reinterpret_cast<const u8*>(&system);
  std::vector<s32> offsets(kParticleParameterCount, -1);
  for (s32 id = 0; id < kParticleParameterCount; ++id) {
    const u8* address = static_cast<const u8*>(system.findParameter(id));
    TBX_ASSERT_MSG(address != nullptr, "particle parameter %d has no storage", id);
    if (!address) tbx::BreakIntoDebugger();
    // An id without an address keeps -1, which sends getParameter to the full lookup.
    if (address) offsets[static_cast<size_t>(id)] = static_cast<s32>(address - start);
  }
  sParameterOffsets = std::move(offsets);
  sTableSize.store(static_cast<u32>(sParameterOffsets.size()), std::memory_order_release);
}

// Returns a copy, or an empty vector while nothing is published.
std::vector<s32> getParameterOffsetTable() {
  return sTableSize.load(std::memory_order_acquire) != 0 ? sParameterOffsets : std::vector<s32>();
}

void setParameterOffsetTable(std::vector<s32> offsets) {
  // Zero is published first, so a lookup that starts during the exchange goes through
  // findParameter. A table of another length than the parameter count is stored but not used by
  // getParameter.
  sTableSize.store(0, std::memory_order_release);
  sParameterOffsets = std::move(offsets);
  sTableSize.store(static_cast<u32>(sParameterOffsets.size()), std::memory_order_release);
}

// The first group that answers for an id wins, and the shared parameters are asked last, so the
// order decides if two groups know the same id.
void* CColladaParticleSystem::findParameter(s32 id) {
  if (id < 0 || id >= kParticleParameterCount) return nullptr;
  void* found = getGenerationParameter(id);
  if (!found) found = getEmitterParameter(id);
  if (!found) found = getLifeParameter(id);
  if (!found) found = getSizeParameter(id);
  if (!found) found = getMotionParameter(id);
  if (!found) found = getForcesParameter(id);
  if (!found) found = getSpinParameter(id);
  if (!found) found = getColorParameter(id);
  if (!found) found = getRenderDataParameter(id);
  if (!found && id == 103) found = &updateRateLodTrack;
  if (!found) found = getSharedParameter(id);
  return found;
}

void* CColladaParticleSystem::getParameter(s32 id) {
  // The table counts only at its full size; a negative entry is not cached.
  if (isParameterTableFilled()) {
    // The range is tested before the id is used as an index.
    if (id < 0 || id >= kParticleParameterCount) return nullptr;
    const s32 offset = sParameterOffsets[static_cast<size_t>(id)];
    if (offset >= 0) return reinterpret_cast<u8*>(this) + offset;
  }
  return findParameter(id);
}

// ---------------------------------------------------------------------------
// Life cycle.

CColladaParticleSystem::~CColladaParticleSystem() {
  CParticleSystemManager& manager = CParticleSystemManager::getInstance();
  // The scene node takes the system out of the list first; a system
  // destroyed without that must not stay listed.
  if (listed) manager.removeParticleSystem(this);
  manager.releaseCapacity(this);
}

void CColladaParticleSystem::copyTransformSnapshot() {
  if (emitterTransform) std::memcpy(transformSnapshot, emitterTransform, sizeof(transformSnapshot));
}

// Returns the system to its start without restarting the emitter; needsRestart leaves that to the
// next update.
void CColladaParticleSystem::reset() {
  CParticleSystemManager& manager = CParticleSystemManager::getInstance();
  random.reseed();
  // The manager takes the particles back before clear() drops the only pointers to them held here.
  manager.freeParticles(particles.data(), static_cast<u32>(particles.size()));
  particles.clear();
  previousTime = 0.0f;
  time = 0.0f;
  accumulatedTime = 0.0f;
  timeSinceTransformSnapshot = 0.0f;
  needsRestart = 1;
  if (active) manager.releaseCapacity(this);
  // These draws come from the generator reseeded above, so the loop has to stay after reseed().
  for (u32 channel = 0; channel < 18; ++channel)
    noiseOffsets.setOffset(channel, static_cast<f32>(random.next() % kNoiseTableSize));
  resetGeneration();
  resetSize();
  resetColor();
  resetEmitter();
  resetMotion();
  resetForces();
  resetSpin();
  resetLife();
  resetRenderData();
}

// ---------------------------------------------------------------------------
// Update.

void CColladaParticleSystem::updateLodDistance() {
  const f32 nearDistance = lodRange[0];
  const f32 farDistance = lodRange[1];
  // Equal limits turn the distance off and would also make the division below one by zero.
  if (nearDistance == farDistance || !cameraView) return;
  const f32* v = cameraView;
  const f32 tx = v[12];
  const f32 ty = v[13];
  const f32 tz = v[14];
  f32 camera[3];
  // Recovers the camera's position from the view matrix by turning the negated translation back
  // through the rotation, which holds for a view without scale. With no rotation and v[14] = -10,
  // the camera's z is 10.
  for (int j = 0; j < 3; ++j) camera[j] = -(tx * v[4 * j] + ty * v[4 * j + 1] + tz * v[4 * j + 2]) + v[4 * j + 3];
  const f32 dx = camera[0] - emitterTransform[12];
  const f32 dy = camera[1] - emitterTransform[13];
  const f32 dz = camera[2] - emitterTransform[14];
  const f32 d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // 0 at the near limit and 1 at the far one, with no upper cap: for limits 10 and 50, d = 30
  // gives 0.5 and d = 90 gives 2.
  f32 distance = (d - nearDistance) / (farDistance - nearDistance);
  if (distance < 0.0f) distance = 0.0f;
  // A broken transform or camera keeps the last distance.
  if (std::isfinite(distance)) lodDistance = distance;
}

void CColladaParticleSystem::killOldParticles() {
  ProfilerScope scope("[Orvane] ps - kill old particles", nullptr, ParticleSystemCategory());
  SParticle** front = particles.data();
  SParticle** back = front + particles.size();
  // Live particles (age < 1) to the front; their order is not kept.
  while (front < back) {
    if ((*front)->age < 1.0f) {
      ++front;
      continue;
    }
    // Looks from the end for a live particle to fill the gap. Ages 0.2, 1.1, 0.5 become 0.2, 0.5,
    // 1.1 with two live. An age that is not a number counts as dead.
    --back;
    while (front < back && !((*back)->age < 1.0f)) --back;
    if (front == back) break;
    // Swapped rather than overwritten, because the dead pointers must still be in the tail when it
    // is given back to the manager.
    std::swap(*front, *back);
    ++front;
  }
  const u32 live = static_cast<u32>(front - particles.data());
  if (particles.capacity() > 0) {
    ProfilerScope resize("[Orvane] ps - resize", nullptr, ParticleSystemCategory());
    CParticleSystemManager::getInstance().freeParticles(particles.data() + live,
                                                         static_cast<u32>(particles.size()) - live);
    particles.resize(live);
  }
}

void CColladaParticleSystem::update(f32 dt) {
  ProfilerScope scope("[Orvane] ps - update", nullptr, ParticleSystemCategory());
  CParticleSystemManager& manager = CParticleSystemManager::getInstance();
  const f32 override = manager.getTimeOverride();
  // Zero means no override; another value replaces the frame time.
  if (override != 0.0f) dt = override;
  // A broken frame time must not poison the system's clocks for good.
  if (!std::isfinite(dt)) dt = 0.0f;

  // Held to the end of the update; the guard below releases it on the early returns too.
  lock.Lock();
  struct SUnlock {
    tbx::SpinLock& held;
    ~SUnlock() { held.Unlock(); }
  } unlock{lock};

  if (needsRestart) {
    needsRestart = 0;
    restartEmitter();
    // The snapshot then starts at the emitter's present place, not where it was before the reset.
    copyTransformSnapshot();
  }

  if (emitterTransform) {
    worldScale = core::vector3df(rowLength(emitterTransform, 0), rowLength(emitterTransform, 1),
                                 rowLength(emitterTransform, 2));
    // Reads emitterTransform without testing it, so the call belongs inside this check.
    updateLodDistance();
  }

  // Stays below any accumulated time that is not negative, so a system without this track updates
  // every frame.
  f32 threshold = -1.0f;
  if (updateRateLodTrack.isBound() && hasAnimationData()) {
    STrackSampleCache cache;
    // The distance is scaled to the track's length: 0.5 on a track of duration 4 samples it at 2.
    // The result is the least time between updates, and 5 or more stops the system.
    evaluateTrack(updateRateLodTrack, lodDistance * getTrackDuration(updateRateLodTrack), &threshold,
                  sizeof(threshold), &cache);
  }
  if (threshold >= 5.0f) {
    if (active) manager.deactivate(this);
    // Leaves before the clocks move, so the stopped time is not made up later.
    return;
  }

  accumulatedTime += dt;
  timeSinceTransformSnapshot += dt;
  // With a threshold of 0.1 and frames of 0.04, two frames are skipped and the third runs with a
  // deltaTime of 0.12.
  if (threshold > accumulatedTime) return;

  previousTime = time;
  time += dt;
  deltaTime = accumulatedTime;
  accumulatedTime = 0.0f;

  // The result is the index of the first new particle; the new ones fill the range from there to
  // the end.
  const u32 born = generateParticles();
  if (particles.empty()) {
    copyTransformSnapshot();
    restartShape();
    // A system reset while active has no particles left to settle this at
    // the end of the update.
    if (active) manager.deactivate(this);
    return;
  }
  const u32 end = static_cast<u32>(particles.size());
  const u32 bornCount = end - born;
  // Five births in 0.1 give an interval of 0.02; without births the whole step is used, which
  // avoids dividing by zero.
  birthInterval = bornCount == 0 ? deltaTime : deltaTime / static_cast<f32>(bornCount);
  if (bornCount > 0) {
    initPLife(born, end);
    initPColor(born, end);
    initPSize(born, end);
    initPPosition(born, end);
    initPMotion(born, end);
    initPSpin(born, end);
  }
  // Life covers old and new particles and must come before the removal, which reads their ages.
  // The removal reorders and shortens the array, so born and end no longer hold after it.
  applyPLife(0, end);
  killOldParticles();

  // Tells the manager only when having particles and being active disagree.
  if (!particles.empty() && !active)
    manager.activate(this);
  else if (particles.empty() && active)
    manager.deactivate(this);

  if (!particles.empty()) {
    // Counted again because particles may just have been removed.
    const u32 live = static_cast<u32>(particles.size());
    applyPColor(0, live);
    applyPSize(0, live);
    applySpeedScale(0, live);
    applyPForces(0, live);
    applyPMotion(0, live);
    applyPSpin(0, live);
    applyRenderData(0, live);
  }

  // Skipped frames count towards the interval as well. With steps of 0.02 the snapshot is taken on
  // every second update, at 0.04.
  if (emitterTransform && timeSinceTransformSnapshot >= kSnapshotInterval) {
    copyTransformSnapshot();
    timeSinceTransformSnapshot = 0.0f;
  }
}

}  // namespace orvane::collada::ps
