// The steps of a particle system: generation, emitter placement, life,
// size, motion and forces, with each step's share of the parameter ids.
#include "orvane/collada/particlesystem/particleSteps.h"

#include <algorithm>
#include <cmath>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/core/profilerCategories.h"
#include "tbx/debugger/profiler.h"

namespace orvane::collada::ps {

using tbx::debugger::ProfilerScope;

namespace {

// Birth counts are capped here before they become integers.
constexpr f32 kLargestBirthCount = 16777216.0f;
// The emitter's displacement since the snapshot counts as covering 1/30 s.
constexpr f32 kSnapshotSeconds = 0.033333335f;

f32 floatAt(const SParticleTrack& track, f32 timeMs, STrackSampleCache& cache, f32 fallback) {
  f32 value = fallback;
  evaluateTrack(track, timeMs, &value, sizeof(value), &cache);
  return value;
}

// Each component divided (the vector's own operator multiplies by the
// reciprocal, which rounds differently).
core::vector3df dividedBy(const core::vector3df& v, f32 d) { return core::vector3df(v.X / d, v.Y / d, v.Z / d); }

core::vector3df normalised(const core::vector3df& v) {
  const f32 length = v.getLength();
  return length != 0.0f ? dividedBy(v, length) : v;
}

core::vector3df turned(const f32* m, const core::vector3df& d) {
  return core::vector3df(m[0] * d.X + m[4] * d.Y + m[8] * d.Z, m[1] * d.X + m[5] * d.Y + m[9] * d.Z,
                         m[2] * d.X + m[6] * d.Y + m[10] * d.Z);
}

core::vector3df timesEach(const core::vector3df& a, const core::vector3df& b) {
  return core::vector3df(a.X * b.X, a.Y * b.Y, a.Z * b.Z);
}

// An axis of zero extent (a flat particle mesh) counts as 1.
core::vector3df safeExtent(const core::vector3df& e) {
  return core::vector3df(e.X != 0.0f ? e.X : 1.0f, e.Y != 0.0f ? e.Y : 1.0f, e.Z != 0.0f ? e.Z : 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Generation.

void* CGenerationStep::getGenerationParameter(s32 id) {
  switch (id) {
    case 8:
      return &rate;
    case 9:
      return &rateTrack;
    case 10:
      return &keyedEmission;
    case 11:
      return &rateMultiplier;
    case 12:
      return &rateVariation;
    case 13:
      return &rateNoiseFrequency;
    case 14:
      return &maximumParticles;
    case 15:
      return &reservedCapacity;
    case 104:
      return &birthRateLodTrack;
    default:
      return nullptr;
  }
}

bool CGenerationStep::trackRate(f32* result) {
  if (!animatorTimeline) return false;
  const ITimelineController& timeline = *animatorTimeline;
  const f32 now = timeline.getCurrentTime();
  STrackSampleCache cache;
  if (!keyedEmission) return evaluateTrack(rateTrack, now, result, sizeof(f32), &cache);
  const f32 start = timeline.getStart();
  const f32 end = timeline.getEnd();
  f32 previous = now - deltaTime * 1000.0f;
  if (timeline.isLooping()) {
    // An empty range would divide by zero; a step back across the start
    // wraps to the range's end rather than staying before its start.
    if (end > start) {
      previous = std::fmod(previous - start, end - start);
      if (previous < 0.0f) previous += end - start;
      previous += start;
    } else {
      previous = start;
    }
  } else if (previous < start) {
    previous = start;
  }
  if (!std::isfinite(previous)) previous = start;
  const s32 keyNow = findTrackKey(rateTrack, now);
  const s32 keyPrevious = findTrackKey(rateTrack, previous);
  if (keyNow == keyPrevious) return evaluateTrack(rateTrack, now, result, sizeof(f32), &cache);
  f32 sum = 0.0f;
  auto addKeys = [&](s32 from, s32 to) {
    for (s32 k = from; k <= to; ++k) {
      f32 value = 0.0f;
      getTrackKeyValue(rateTrack, k, &value, sizeof(value));
      sum += value;
    }
  };
  if (previous > now) {
    addKeys(findTrackKey(rateTrack, start), keyNow);
    addKeys(keyPrevious, findTrackKey(rateTrack, end));
  } else {
    addKeys(keyPrevious, keyNow);
  }
  *result = sum;
  return true;
}

u32 CGenerationStep::generateParticles() {
  ProfilerScope scope("[Orvane] ps - generateParticles", nullptr, ParticleSystemCategory());
  const u32 current = static_cast<u32>(particles.size());
  if (emissionStopped) return current;
  if (rateTrack.isBound() && hasAnimationData()) {
    f32 evaluated = rate;
    if (!trackRate(&evaluated)) return current;
    rate = evaluated;
  }
  f32 lodFactor = 1.0f;
  if (birthRateLodTrack.isBound() && hasAnimationData()) {
    STrackSampleCache cache;
    lodFactor = floatAt(birthRateLodTrack, lodDistance * getTrackDuration(birthRateLodTrack), cache, 1.0f);
  }
  const f32 dtEff = deltaTime * lodFactor;
  const f32 u = rateNoiseFrequency == 0.0f ? random.uniform(-1.0f, 1.0f)
                                           : noiseOffsets.signedNoise(16, rateNoiseFrequency, time, 1.0f);
  const f32 variation = u * dtEff * rateVariation;
  f32 count = rate * dtEff * rateMultiplier + generationCarry + variation;
  // A broken rate or frame time must not turn into an absurd integer.
  const f32 limit = maximumParticles != 0 ? std::min(static_cast<f32>(maximumParticles), kLargestBirthCount)
                                          : kLargestBirthCount;
  if (std::isnan(count)) count = 0.0f;
  count = std::clamp(count, -kLargestBirthCount, limit);
  const s64 n = static_cast<s64>(count);
  generationCarry = count - static_cast<f32>(n);
  if (generationCarry < 0.0f) generationCarry = 0.0f;
  if (n <= 0) return current;

  u64 total = static_cast<u64>(current) + static_cast<u64>(n);
  if (maximumParticles != 0 && total > maximumParticles) total = maximumParticles;
  if (particles.capacity() == 0) {
    CParticleSystemManager& manager = CParticleSystemManager::getInstance();
    const u64 wanted = static_cast<u64>(manager.getReservedCount()) + maximumParticles;
    if (wanted > CParticleSystemManager::kBudget)
      manager.reclaimCapacity(static_cast<s64>(wanted - CParticleSystemManager::kBudget));
    // Goes ahead even when the reclaim fell short.
    manager.reserveCapacity(getParticleSystem(), maximumParticles);
  }
  setParticleCount(static_cast<u32>(total));
  return std::min({static_cast<u32>(total), current, static_cast<u32>(particles.size())});
}

// ---------------------------------------------------------------------------
// Emitter.

void CPointEmitterShape::setTransform(const f32* transform) {
  mPrevious = mCurrent;
  mCurrent = core::vector3df(transform[12], transform[13], transform[14]);
}

void* CEmitterStep::getEmitterParameter(s32 id) {
  switch (id) {
    case 40:
      return &shapeKind;
    case 41:
    case 42:
    case 43:
      return &shapeSize[id - 41];
    case 44:
      return &shapeMesh;
    case 45:
      return &interpolatePositions;
    case 46:
      return &useFixedBox;
    case 47:
      return &fixedBox;
    default:
      return nullptr;
  }
}

void CEmitterStep::restartEmitter() {
  if (!emitInLocalSpace && emitterTransform) mShape.setTransform(emitterTransform);
  mShape.restart();
}

void CEmitterStep::initPPosition(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPPosition", nullptr, ParticleSystemCategory());
  static const f32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (emitterTransform) mShape.setTransform(emitInLocalSpace ? kIdentity : emitterTransform);
  const f32 n = static_cast<f32>(last - first);
  for (u32 i = first; i < last; ++i) {
    const f32 t = interpolatePositions ? static_cast<f32>(i - first) / n : 1.0f;
    particles[i]->position = mShape.samplePositionAt(t);
  }
}

// ---------------------------------------------------------------------------
// Life.

void* CLifeStep::getLifeParameter(s32 id) {
  switch (id) {
    case 76:
      return &lifetime;
    case 77:
      return &lifetimeVariation;
    case 78:
      return &lifetimeNoiseFrequency;
    default:
      return nullptr;
  }
}

void CLifeStep::initPLife(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPLife", nullptr, ParticleSystemCategory());
  f32 t = time - deltaTime;
  f32 offset = birthInterval - deltaTime;
  for (u32 i = first; i < last; ++i) {
    SParticle& p = *particles[i];
    f32 spread;
    if (lifetimeNoiseFrequency == 0.0f) {
      spread = random.uniform01();
    } else {
      t += birthInterval;
      spread = noiseOffsets.noise(17, lifetimeNoiseFrequency, t);
    }
    p.lifetime = lifetime + (lifetimeVariation * spread - lifetimeVariation * 0.5f);
    p.age = 0.0f;
    if (p.lifetime != 0.0f) {
      p.age = offset / p.lifetime;
      offset += birthInterval;
    }
    if (!(p.lifetime > 0.0f)) {
      p.age = 2.0f;
      p.lifetime = -1.0f;
    }
  }
}

void CLifeStep::applyPLife(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyPLife", nullptr, ParticleSystemCategory());
  for (u32 i = first; i < last; ++i) {
    SParticle& p = *particles[i];
    // A particle born dead stays dead: a long frame must not age it back.
    if (p.lifetime > 0.0f)
      p.age += deltaTime / p.lifetime;
    else
      p.age = 2.0f;
  }
}

// ---------------------------------------------------------------------------
// Size.

void* CSizeStep::getSizeParameter(s32 id) {
  switch (id) {
    case 16:
      return &size;
    case 17:
      return &referenceExtent;
    case 18:
      return &uniformVariation;
    case 19:
      return &sizeVariation;
    case 20:
      return &sizeNoiseFrequency;
    case 21:
      return &birthMultiplier;
    case 22:
      return &sizeScaleTrack;
    case 23:
      return &sizeScaleEnabled;
    case 105:
      return &sizeLodTrack;
    default:
      return nullptr;
  }
}

void CSizeStep::resetSize() {
  referenceExtent = core::vector3df(1, 1, 1);
  const CColladaParticleSystem* system = getParticleSystem();
  const video::CVertexStreamsPtr& mesh = system->particleMesh;
  core::aabbox3df box;
  if (mesh && mesh->computeBoundingBox(0, mesh->getVertexCount(), box) && !box.isEmpty())
    referenceExtent = box.getExtent();
}

void CSizeStep::initPSize(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPSize", nullptr, ParticleSystemCategory());
  f32 t = time - deltaTime;
  const core::vector3df& frequency = sizeNoiseFrequency;
  const bool noisy = frequency.X != 0.0f || frequency.Y != 0.0f || frequency.Z != 0.0f;
  for (u32 i = first; i < last; ++i) {
    SParticle& p = *particles[i];
    core::vector3df base;
    if (uniformVariation != 0) {
      f32 v;
      if (frequency.X != 0.0f) {
        t += birthInterval;
        v = noiseOffsets.signedNoise(3, frequency.X, t, sizeVariation.X);
      } else {
        v = random.uniform(-sizeVariation.X, sizeVariation.X);
      }
      base = size + core::vector3df(v, v, v);
    } else {
      core::vector3df n;
      if (noisy) {
        t += birthInterval;
        n = core::vector3df(noiseOffsets.noise(3, frequency.X, t), noiseOffsets.noise(4, frequency.Y, t),
                            noiseOffsets.noise(5, frequency.Z, t));
      } else {
        n = random.uniformVector();
      }
      base.X = (size.X + (sizeVariation.X * n.X) * 2.0f) - sizeVariation.X;
      base.Y = (size.Y + (sizeVariation.Y * n.Y) * 2.0f) - sizeVariation.Y;
      base.Z = (size.Z + (sizeVariation.Z * n.Z) * 2.0f) - sizeVariation.Z;
    }
    if (scaleSizesByWorld) base = timesEach(base, worldScale);
    p.baseSize = base;
    p.size = timesEach(base, birthMultiplier);
  }
}

void CSizeStep::applyPSize(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyPSize", nullptr, ParticleSystemCategory());
  const bool lod = sizeLodTrack.isBound() && hasAnimationData();
  core::vector3df lodScale(1, 1, 1);
  if (lod) {
    STrackSampleCache cache;
    evaluateTrack(sizeLodTrack, lodDistance * getTrackDuration(sizeLodTrack), &lodScale, sizeof(lodScale), &cache);
  }
  const core::vector3df extent = safeExtent(referenceExtent);
  if (sizeScaleEnabled > 0 && sizeScaleTrack.isBound() && hasAnimationData()) {
    const f32 duration = getTrackDuration(sizeScaleTrack);
    STrackSampleCache cache;
    core::vector3df scale(0, 0, 0);
    for (u32 i = first; i < last; ++i) {
      SParticle& p = *particles[i];
      evaluateTrack(sizeScaleTrack, p.age * duration, &scale, sizeof(scale), &cache);
      p.size = lod ? timesEach(timesEach(p.baseSize / extent, scale), lodScale) : timesEach(p.baseSize, scale);
    }
  } else if (lod) {
    for (u32 i = first; i < last; ++i) {
      SParticle& p = *particles[i];
      p.size = timesEach(p.baseSize / extent, lodScale);
    }
  }
}

// ---------------------------------------------------------------------------
// Motion.

void* CMotionStep::getMotionParameter(s32 id) {
  switch (id) {
    case 48:
      return &emitDirection;
    case 49:
      return &emitDirectionVariation;
    case 50:
      return &emitDirectionNoiseFrequency;
    case 51:
      return &baseSpeed;
    case 52:
      return &speedVariation;
    case 53:
      return &speedNoiseFrequency;
    case 54:
      return &particleSpeedScale;
    case 55:
      return &particleSpeedScaleTrack;
    case 56:
      return &particleSpeedScaleAnimated;
    case 57:
      return &inheritEmitterVelocity;
    case 58:
      return &translateOnly;
    case 79:
      return &baseMotionRandomSpeed;
    case 80:
      return &motionRandomSpeedVariation;
    case 81:
      return &motionRandomScale;
    case 82:
      return &motionRandomScaleTrack;
    case 83:
      return &motionRandomScaleAnimated;
    case 84:
      return &motionRandomChangeTime;
    case 85:
      return &motionRandomChangeTimeTrack;
    case 86:
      return &motionRandomChangeTimeAnimated;
    case 87:
      return &motionRandomRandomness;
    case 88:
      return &motionRandomRandomnessTrack;
    case 89:
      return &motionRandomRandomnessAnimated;
    default:
      return nullptr;
  }
}

void CMotionStep::initPMotion(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPMotion", nullptr, ParticleSystemCategory());
  const f32 speedSpread = random.uniform01() * motionRandomSpeedVariation * 2.0f - motionRandomSpeedVariation;
  const bool turn = !emitInLocalSpace && !translateOnly && emitterTransform;
  core::vector3df emitterDirection(0, 0, 0);
  f32 emitterSpeed = 0.0f;
  if (inheritEmitterVelocity != 0.0f && deltaTime > 0.0f && emitterTransform) {
    const core::vector3df moved(emitterTransform[12] - transformSnapshot[12],
                                emitterTransform[13] - transformSnapshot[13],
                                emitterTransform[14] - transformSnapshot[14]);
    const f32 length = moved.getLength();
    emitterSpeed = length / kSnapshotSeconds;
    if (length != 0.0f) emitterDirection = dividedBy(moved, length);
  }
  const bool randomDirection = emitDirection == core::vector3df(0, 0, 0) &&
                               emitDirectionVariation == core::vector3df(0, 0, 0);
  const core::vector3df& frequency = emitDirectionNoiseFrequency;
  const bool noisyDirection = frequency.X != 0.0f || frequency.Y != 0.0f || frequency.Z != 0.0f;
  const core::vector3df half(0.5f, 0.5f, 0.5f);
  f32 t = time - deltaTime;
  f32 backTravel = birthInterval - deltaTime;
  for (u32 i = first; i < last; ++i) {
    SParticle& p = *particles[i];
    t += birthInterval;
    f32 dv = 0.0f;
    if (speedVariation != 0.0f)
      dv = speedNoiseFrequency != 0.0f ? noiseOffsets.signedNoise(6, speedNoiseFrequency, t, speedVariation)
                                       : random.uniform(-speedVariation, speedVariation);
    core::vector3df direction;
    if (randomDirection) {
      direction = normalised(random.uniformVector() - half);
    } else {
      core::vector3df dd;
      if (noisyDirection) {
        dd = noiseOffsets.vectorNoise(0, frequency, t, emitDirectionVariation);
      } else {
        dd.Z = random.uniform(-emitDirectionVariation.Z, emitDirectionVariation.Z);
        dd.Y = random.uniform(-emitDirectionVariation.Y, emitDirectionVariation.Y);
        dd.X = random.uniform(-emitDirectionVariation.X, emitDirectionVariation.X);
      }
      direction = emitDirection + dd;
      if (turn) direction = turned(emitterTransform, direction);
      direction = normalised(direction);
    }
    p.direction = direction;
    const f32 speed = baseSpeed + dv;
    core::vector3df velocity = direction * speed;
    if (inheritEmitterVelocity != 0.0f && emitterSpeed != 0.0f) {
      velocity = direction * speed + emitterDirection * (inheritEmitterVelocity * emitterSpeed);
      p.direction = normalised(velocity);
    }
    if (scaleVelocitiesByWorld) velocity = timesEach(velocity, worldScale);
    p.velocity = velocity;
    p.motionRandomSpeed = baseMotionRandomSpeed + speedSpread;
    p.motionRandomDirection = random.uniformVector() - half;
    p.position += velocity * backTravel;
    backTravel += birthInterval;
  }
}

void CMotionStep::applySpeedScale(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applySpeedScale", nullptr, ParticleSystemCategory());
  if (particleSpeedScaleAnimated > 0 && particleSpeedScaleTrack.isBound() && hasAnimationData()) {
    const f32 duration = getTrackDuration(particleSpeedScaleTrack);
    STrackSampleCache cache;
    for (u32 i = first; i < last; ++i) {
      SParticle& p = *particles[i];
      p.speedScale = floatAt(particleSpeedScaleTrack, p.age * duration, cache, p.speedScale);
    }
    return;
  }
  for (u32 i = first; i < last; ++i) particles[i]->speedScale = particleSpeedScale;
}

void CMotionStep::applyPMotion(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyPMotion", nullptr, ParticleSystemCategory());
  const bool animated = hasAnimationData();
  const bool changeTrack = animated && motionRandomChangeTimeAnimated > 0 && motionRandomChangeTimeTrack.isBound();
  const bool randomnessTrack =
      animated && motionRandomRandomnessAnimated > 0 && motionRandomRandomnessTrack.isBound();
  const bool scaleTrack = animated && motionRandomScaleAnimated > 0 && motionRandomScaleTrack.isBound();
  const bool randomMotion =
      motionRandomScale != 0.0f || (motionRandomScaleTrack.isBound() && motionRandomScaleAnimated > 0);
  const f32 changeDuration = getTrackDuration(motionRandomChangeTimeTrack);
  const f32 randomnessDuration = getTrackDuration(motionRandomRandomnessTrack);
  const f32 scaleDuration = getTrackDuration(motionRandomScaleTrack);
  STrackSampleCache changeCache;
  STrackSampleCache randomnessCache;
  STrackSampleCache scaleCache;
  const core::vector3df half(0.5f, 0.5f, 0.5f);
  for (u32 i = first; i < last; ++i) {
    SParticle& p = *particles[i];
    p.position += (p.velocity * deltaTime) * p.speedScale;
    if (!randomMotion) continue;
    const f32 change = changeTrack ? floatAt(motionRandomChangeTimeTrack, p.age * changeDuration, changeCache,
                                             motionRandomChangeTime)
                                   : motionRandomChangeTime;
    if (change != 0.0f) {
      const f32 ageSeconds = p.lifetime * p.age;
      if (std::trunc((ageSeconds - deltaTime) / change) != std::trunc(ageSeconds / change)) {
        const f32 weight = randomnessTrack ? floatAt(motionRandomRandomnessTrack, p.age * randomnessDuration,
                                                     randomnessCache, motionRandomRandomness)
                                           : motionRandomRandomness;
        const core::vector3df r = random.uniformVector() - half;
        p.motionRandomDirection = normalised(p.motionRandomDirection + r * weight);
      }
    }
    const f32 scale =
        scaleTrack ? floatAt(motionRandomScaleTrack, p.age * scaleDuration, scaleCache, motionRandomScale)
                   : motionRandomScale;
    p.position += ((p.motionRandomDirection * p.motionRandomSpeed) * scale) * deltaTime;
  }
}

// ---------------------------------------------------------------------------
// Colour, spin and render data: parameters only so far.

void* CColorStep::getColorParameter(s32 id) {
  switch (id) {
    case 24:
      return &uvTrack;
    case 25:
      return &uvLoopTime;
    case 26:
      return &diffuseColorTrack;
    case 27:
      return &diffuseColorLoopTime;
    case 28:
      return diffuseColor;
    case 29:
      return colorVariation;
    case 30:
      return colorNoiseFrequency;
    case 31:
      return particleCustomVxAttribute;
    case 32:
      return &particleCustomVxAttributeTrack;
    case 33:
      return &particleCustomVxAttributeAnimated;
    case 34:
      return &atlasColumns;
    case 35:
      return &atlasRows;
    case 36:
      return &atlasFrameMode;
    case 37:
      return &flipU;
    case 38:
      return &flipV;
    default:
      return nullptr;
  }
}

void CColorStep::initPColor(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPColor", nullptr, ParticleSystemCategory());
  (void)first;
  (void)last;
}

void CColorStep::applyPColor(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyPColor", nullptr, ParticleSystemCategory());
  (void)first;
  (void)last;
}

void* CSpinStep::getSpinParameter(s32 id) {
  switch (id) {
    case 59:
      return &baseSpinSpeed;
    case 60:
      return &spinSpeedVariation;
    case 61:
      return &spinSpeedNoiseFrequency;
    case 62:
      return &spinScale;
    case 63:
      return &spinScaleTrack;
    case 64:
      return &spinScaleAnimated;
    case 65:
      return &initialAngle;
    case 66:
      return &angleMode;
    case 67:
      return &initialAngleVariation;
    case 68:
      return &initialAngleNoiseFrequency;
    case 69:
      return &baseRotationAxis;
    case 70:
      return &rotationAxisVariation;
    case 71:
      return &rotationAxisNoiseFrequency;
    case 72:
      return &axisInEmitterSpace;
    case 73:
      return &alignToVelocity;
    case 74:
      return &pivot;
    case 75:
      return &pivotRelativeToSize;
    default:
      return nullptr;
  }
}

void CSpinStep::initPSpin(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPSpin", nullptr, ParticleSystemCategory());
  (void)first;
  (void)last;
}

void CSpinStep::applyPSpin(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyPSpin", nullptr, ParticleSystemCategory());
  (void)first;
  (void)last;
}

void* CRenderDataStep::getRenderDataParameter(s32 id) {
  static constexpr s32 kDrawSettingIds[11] = {2, 4, 95, 97, 98, 99, 100, 101, 110, 111, -1};
  switch (id) {
    case 90:
      return &particleMesh;
    case 91:
      return &texture;
    case 92:
      return &boundingBox;
    case 93:
      return &shareProcessBuffer;
    case 94:
      return &batching;
    case 96:
      return &vertexAttributeMask;
    default:
      for (u32 i = 0; i < 10; ++i)
        if (kDrawSettingIds[i] == id) return &drawSettings[i];
      return nullptr;
  }
}

void CRenderDataStep::applyRenderData(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyRenderData", nullptr, ParticleSystemCategory());
  (void)first;
  (void)last;
}

// ---------------------------------------------------------------------------
// Forces.

CForcesStep::~CForcesStep() {
  for (IParticleForce* force : forces) delete force;
}

u32 CForcesStep::addForce(IParticleForce* force) {
  tbx::SpinLock& lock = getParticleSystem()->getLock();
  lock.Lock();
  forces.push_back(force);
  forcesUnsorted = 1;
  const u32 count = static_cast<u32>(forces.size());
  lock.Unlock();
  return count;
}

void CForcesStep::removeForce(s32 index) {
  tbx::SpinLock& lock = getParticleSystem()->getLock();
  lock.Lock();
  IParticleForce* removed = nullptr;
  if (index >= 0 && static_cast<size_t>(index) < forces.size()) {
    removed = forces[static_cast<size_t>(index)];
    forces.erase(forces.begin() + index);
  }
  lock.Unlock();
  delete removed;
}

bool CForcesStep::removeForce(const IParticleForce* force) {
  tbx::SpinLock& lock = getParticleSystem()->getLock();
  lock.Lock();
  const auto found = std::find(forces.begin(), forces.end(), force);
  const bool held = found != forces.end();
  if (held) forces.erase(found);
  lock.Unlock();
  if (held) delete force;
  return held;
}

void CForcesStep::sortForces() {
  if (!forcesUnsorted) return;
  // Stable: forces of one order act in the order they were linked.
  std::stable_sort(forces.begin(), forces.end(),
                   [](const IParticleForce* a, const IParticleForce* b) { return a->getOrder() < b->getOrder(); });
  forcesUnsorted = 0;
}

void CForcesStep::applyPForces(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyPForces", nullptr, ParticleSystemCategory());
  sortForces();
  for (IParticleForce* force : forces) force->apply(first, last, *this);
}

}  // namespace orvane::collada::ps
