// The steps of a particle system: generation, emitter placement, life,
// size, motion and forces, with each step's share of the parameter ids.
#include "orvane/collada/particlesystem/particleSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CColladaParticleSystemBillboardBaker.h"
#include "orvane/collada/particlesystem/CColladaParticleSystemGeometryBaker.h"
#include "orvane/collada/particlesystem/CColladaParticleSystemStripBaker.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/processBuffer.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/os.h"
#include "tbx/debugger/profiler.h"

namespace orvane::collada::ps {

using tbx::debugger::ProfilerScope;

namespace {

// Birth counts are capped here before they become integers.
constexpr f32 kLargestBirthCount = 16777216.0f;
// The emitter's displacement since the snapshot counts as covering 1/30 s.
constexpr f32 kSnapshotSeconds = 0.033333335f;

// The sampling call's result is ignored on purpose: the fallback is loaded first, so it is what
// comes back when the track writes nothing.
f32 floatAt(const SParticleTrack& track, f32 timeMs, STrackSampleCache& cache, f32 fallback) {
  f32 value = fallback;
  evaluateTrack(track, timeMs, &value, sizeof(value), &cache);
  return value;
}

// Each component divided (the vector's own operator multiplies by the
// reciprocal, which rounds differently).
core::vector3df dividedBy(const core::vector3df& v, f32 d) { return core::vector3df(v.X / d, v.Y / d, v.Z / d); }

// A zero vector comes back as it went in instead of turning into NaN, so a caller can still
// receive a direction of length zero.
core::vector3df normalised(const core::vector3df& v) {
  const f32 length = v.getLength();
  return length != 0.0f ? dividedBy(v, length) : v;
}

// Applies the nine axis elements of the matrix and leaves out the translation in elements 12 to
// 14, as befits a direction. Any scale in the matrix stays in the result, so initPMotion
// normalises after turning.
core::vector3df turned(const f32* m, const core::vector3df& d) {
  return core::vector3df(m[0] * d.X + m[4] * d.Y + m[8] * d.Z, m[1] * d.X + m[5] * d.Y + m[9] * d.Z,
                         m[2] * d.X + m[6] * d.Y + m[10] * d.Z);
}

core::vector3df timesEach(const core::vector3df& a, const core::vector3df& b) {
  return core::vector3df(a.X * b.X, a.Y * b.Y, a.Z * b.Z);
}

// An axis of zero extent (a flat particle mesh) counts as 1.
core::vector3df safeExtent(const core::vector3df& e) {
  // applyPSize divides by this extent: a flat mesh of (2, 0, 4) gives (2, 1, 4), so its flat axis
  // keeps the base size instead of becoming infinite.
  return core::vector3df(e.X != 0.0f ? e.X : 1.0f, e.Y != 0.0f ? e.Y : 1.0f, e.Z != 0.0f ? e.Z : 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Generation.

void* CGenerationStep::getGenerationParameter(s32 id) {
  // Maps an id to the address of the live member, so a write through the pointer changes the
  // setting at once. The pointer carries no type: the caller has to know that, for instance, one
  // id leads to a float and another to a track. An id of another step gives null.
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

// Finds the birth rate for this update. Unkeyed, the track is sampled at the current time; keyed,
// the values of the keys between the previous update and now are added up, so a long frame does
// not skip the keys it ran over. False means no rate was found, and generateParticles then creates
// nothing.
bool CGenerationStep::trackRate(f32* result) {
  if (!animatorTimeline) return false;
  const ITimelineController& timeline = *animatorTimeline;
  const f32 now = timeline.getCurrentTime();
  STrackSampleCache cache;
  if (!keyedEmission) return evaluateTrack(rateTrack, now, result, sizeof(f32), &cache);
  const f32 start = timeline.getStart();
  const f32 end = timeline.getEnd();
  // Timeline times are in milliseconds and deltaTime is in seconds, hence the factor of 1000.
  f32 previous = now - deltaTime * 1000.0f;
  if (timeline.isLooping()) {
    // An empty range would divide by zero; a step back across the start
    // wraps to the range's end rather than staying before its start.
    if (end > start) {
      // With a range of 0 to 1000, now at 10 and a frame of 0.033 s, previous is -23. fmod keeps
      // the sign and leaves -23, the next line makes it 977, and being later than now it marks the
      // step as wrapped.
      previous = std::fmod(previous - start, end - start);
      if (previous < 0.0f) previous += end - start;
      previous += start;
    } else {
      previous = start;
    }
  } else if (previous < start) {
    // Without looping nothing was played before the start, so the first update looks back no
    // further than that.
    previous = start;
  }
  // An infinite or NaN frame time would otherwise reach the key search below.
  if (!std::isfinite(previous)) previous = start;
  const s32 keyNow = findTrackKey(rateTrack, now);
  const s32 keyPrevious = findTrackKey(rateTrack, previous);
  // No key boundary was crossed, so there is nothing to add up and the track is sampled at the
  // current time as in the unkeyed case.
  if (keyNow == keyPrevious) return evaluateTrack(rateTrack, now, result, sizeof(f32), &cache);
  f32 sum = 0.0f;
  // Both ends are included: from key 2 to key 4 three values are added. When from is larger than
  // to, nothing is.
  auto addKeys = [&](s32 from, s32 to) {
    for (s32 k = from; k <= to; ++k) {
      f32 value = 0.0f;
      getTrackKeyValue(rateTrack, k, &value, sizeof(value));
      sum += value;
    }
  };
  // The timeline wrapped during this step, so the keys passed lie in two pieces: from the range's
  // start to now, and from the previous time to the range's end. One run from keyPrevious to
  // keyNow would go backwards and add nothing.
  if (previous > now) {
    addKeys(findTrackKey(rateTrack, start), keyNow);
    addKeys(keyPrevious, findTrackKey(rateTrack, end));
  } else {
    addKeys(keyPrevious, keyNow);
  }
  *result = sum;
  return true;
}

// Works out how many particles this update gives birth to, grows the system to hold them and
// returns the index of the first newborn. The newborns are then the records from that index to the
// end; when nothing is born the index equals the current count. The init methods of the other
// steps take such a range.
u32 CGenerationStep::generateParticles() {
  ProfilerScope scope("[Orvane] ps - generateParticles", nullptr, ParticleSystemCategory());
  const u32 current = static_cast<u32>(particles.size());
  if (emissionStopped) return current;
  if (rateTrack.isBound() && hasAnimationData()) {
    f32 evaluated = rate;
    // An update whose rate cannot be read has no births, and the fraction carried from earlier
    // updates is left alone. The sampled value replaces the rate setting itself.
    if (!trackRate(&evaluated)) return current;
    rate = evaluated;
  }
  f32 lodFactor = 1.0f;
  if (birthRateLodTrack.isBound() && hasAnimationData()) {
    STrackSampleCache cache;
    // lodDistance is multiplied by the track's duration, so 0 reads the track's start and 1 its
    // end. Without a value the factor stays 1.
    lodFactor = floatAt(birthRateLodTrack, lodDistance * getTrackDuration(birthRateLodTrack), cache, 1.0f);
  }
  // The detail factor shrinks or stretches the time in which births happen, so it acts on the rate
  // and on its variation alike.
  const f32 dtEff = deltaTime * lodFactor;
  const f32 u = rateNoiseFrequency == 0.0f ? random.uniform(-1.0f, 1.0f)
                                           : noiseOffsets.signedNoise(16, rateNoiseFrequency, time, 1.0f);
  const f32 variation = u * dtEff * rateVariation;
  // Adding the carry lets low rates work at short frames. With a rate of 50, a frame of 0.033 s,
  // multiplier 1, no variation and a carry of 0.4 the count is 2.05: two are born and 0.05 is
  // carried on.
  f32 count = rate * dtEff * rateMultiplier + generationCarry + variation;
  // A broken rate or frame time must not turn into an absurd integer.
  const f32 limit = maximumParticles != 0 ? std::min(static_cast<f32>(maximumParticles), kLargestBirthCount)
                                          : kLargestBirthCount;
  // This has to come before the clamp, which would hand a NaN through, and converting a NaN to an
  // integer is undefined.
  if (std::isnan(count)) count = 0.0f;
  count = std::clamp(count, -kLargestBirthCount, limit);
  const s64 n = static_cast<s64>(count);
  // The conversion dropped the fraction, which is kept for the next update. A count cut down to
  // the limit is whole and leaves no carry, so births refused at the limit are not made up later.
  generationCarry = count - static_cast<f32>(n);
  // A negative variation can push the count below zero; that debt is forgotten rather than held
  // against the next update.
  if (generationCarry < 0.0f) generationCarry = 0.0f;
  if (n <= 0) return current;

  u64 total = static_cast<u64>(current) + static_cast<u64>(n);
  // The sum is made in 64 bits so that it cannot wrap before being held to the maximum.
  if (maximumParticles != 0 && total > maximumParticles) total = maximumParticles;
  // Storage is asked for when the vector has none at all: at the first birth, and again after
  // ensurePoolEntry has given the storage back.
  if (particles.capacity() == 0) CParticleSystemManager::getInstance().grantStorage(getParticleSystem(), maximumParticles);
  setParticleCount(static_cast<u32>(total));
  // The smallest of the three keeps the first newborn's index within the system when a lowered
  // maximum shrinks it, or when fewer records than asked for are there after setParticleCount.
  return std::min({static_cast<u32>(total), current, static_cast<u32>(particles.size())});
}

// ---------------------------------------------------------------------------
// Emitter.

CEmitterStep::CEmitterStep() : mShape(createEmitterShape(shapeKind, shapeSize, shapeMesh)) {}

CEmitterStep::~CEmitterStep() = default;

void* CEmitterStep::getEmitterParameter(s32 id) {
  switch (id) {
    case 40:
      return &shapeKind;
    case 41:
    case 42:
    case 43:
      // Ids 41, 42 and 43 are the shape's three sizes in order, so 42 gives shapeSize[1].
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

namespace {

// Stands in for the emitter's transform when particles live in local space, and for the view when
// initPSpin has no camera.
const f32 kStepIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

// Builds the shape anew from the kind, size and mesh settings. Writing those through
// getEmitterParameter does not touch the existing shape, so this has to run for a change to take
// hold.
void CEmitterStep::resetEmitter() {
  mShape = createEmitterShape(shapeKind, shapeSize, shapeMesh);
  restartEmitter();
}

void CEmitterStep::restartEmitter() {
  // In local space the shape keeps its placement; initPPosition places it
  // at the identity when particles are born.
  if (emitterTransform && !emitInLocalSpace) mShape->setTransform(emitterTransform);
  mShape->restart();
}

// Sets the newborns' positions outright. It has to run before initPMotion, which adds each
// particle's offset along its velocity to the position found here.
void CEmitterStep::initPPosition(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPPosition", nullptr, ParticleSystemCategory());
  // The transform is handed over again at each call because the emitter may have moved. Under the
  // identity the samples come out in the emitter's own space, and the matrix is applied to the
  // results later, as applyRenderData does for the bounding box.
  if (emitterTransform) mShape->setTransform(emitInLocalSpace ? kStepIdentity : emitterTransform);
  mShape->beginSampling();
  if (interpolatePositions) {
    // The k-th of n newborns (from 1) starts k/n of the way along the move;
    // the parameter grows by single-precision steps, so the last gets 1 up
    // to rounding.
    const f32 step = last > first ? 1.0f / static_cast<f32>(last - first) : 1.0f;
    // Four newborns get 0.25, 0.5, 0.75 and 1, which spreads them along the emitter's path instead
    // of bunching them where it ended up.
    f32 t = step;
    for (u32 i = first; i < last; ++i, t += step) particles[i]->position = mShape->samplePositionAt(random, t);
  } else {
    for (u32 i = first; i < last; ++i) particles[i]->position = mShape->samplePosition(random);
  }
  // Closes what beginSampling opened; there is no return in between, and one added there would
  // have to close it too.
  mShape->endSampling();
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

// Draws a lifetime for each newborn and staggers the ages as if the births were spread over the
// frame. Age is a fraction of the lifetime, not seconds: 0 is birth and 1 is the end of life.
void CLifeStep::initPLife(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPLife", nullptr, ParticleSystemCategory());
  f32 t = time - deltaTime;
  // With three births 0.01 s apart in a frame of 0.03 s the offsets are -0.02, -0.01 and 0. When
  // applyPLife then adds the whole frame, the particles are 0.01, 0.02 and 0.03 s old.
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
    // The variation is the full width of the band, not its half: a lifetime of 2 with variation 1
    // runs from 1.5 to 2.5, and a spread of 0.25 gives 1.75.
    p.lifetime = lifetime + (lifetimeVariation * spread - lifetimeVariation * 0.5f);
    p.age = 0.0f;
    if (p.lifetime != 0.0f) {
      p.age = offset / p.lifetime;
      offset += birthInterval;
    }
    // Put as a negation so that a NaN lifetime is caught along with zero and negative ones. The
    // age of 2 lies past the end of life, and the lifetime of -1 is what applyPLife later
    // recognises the particle by.
    if (!(p.lifetime > 0.0f)) {
      p.age = 2.0f;
      p.lifetime = -1.0f;
    }
  }
}

// Advances the ages and nothing else: particles past the end of their life stay in the array, and
// removing them is not done here.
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

// Takes the reference extent from the particle mesh, replacing whatever was written through id 17.
// Without a mesh, or when its box cannot be computed or is empty, the extent is 1 on each axis and
// dividing by it changes nothing.
void CSizeStep::resetSize() {
  referenceExtent = core::vector3df(1, 1, 1);
  const CColladaParticleSystem* system = getParticleSystem();
  const video::CVertexStreams* mesh = system->particleMesh ? system->particleMesh->getVertexStreams().get() : nullptr;
  core::aabbox3df box;
  if (mesh && mesh->computeBoundingBox(0, mesh->getVertexCount(), box) && !box.isEmpty())
    referenceExtent = box.getExtent();
}

// Chooses each newborn's base size and first size. initPSpin reads both for the pivot, so it has
// to come after this.
void CSizeStep::initPSize(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPSize", nullptr, ParticleSystemCategory());
  f32 t = time - deltaTime;
  const core::vector3df& frequency = sizeNoiseFrequency;
  const bool noisy = frequency.X != 0.0f || frequency.Y != 0.0f || frequency.Z != 0.0f;
  for (u32 i = first; i < last; ++i) {
    SParticle& p = *particles[i];
    core::vector3df base;
    // Uniform variation draws one number and adds it to all three axes, using the X parts of the
    // variation and the frequency. The other branch varies each axis by itself and so can change
    // the proportions.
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
      // Turns a draw between 0 and 1 into a change of plus or minus the variation: size 10,
      // variation 2 and a draw of 0.75 give 10 + 3 - 2 = 11.
      base.X = (size.X + (sizeVariation.X * n.X) * 2.0f) - sizeVariation.X;
      base.Y = (size.Y + (sizeVariation.Y * n.Y) * 2.0f) - sizeVariation.Y;
      base.Z = (size.Z + (sizeVariation.Z * n.Z) * 2.0f) - sizeVariation.Z;
    }
    if (scaleSizesByWorld) base = timesEach(base, worldScale);
    // The base size is kept apart from the birth multiplier because applyPSize starts from it
    // again at each update.
    p.baseSize = base;
    p.size = timesEach(base, birthMultiplier);
  }
}

// Computes sizes from the base size rather than from the last size, so the scales do not pile up
// over the updates. As soon as either track is in use the birth multiplier no longer counts; with
// neither, the size from birth stays.
void CSizeStep::applyPSize(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyPSize", nullptr, ParticleSystemCategory());
  const bool lod = sizeLodTrack.isBound() && hasAnimationData();
  core::vector3df lodScale(1, 1, 1);
  if (lod) {
    STrackSampleCache cache;
    // The detail scale is the same for the whole range, so it is read once, before the loops. It
    // starts at 1 on each axis for a track that gives no value.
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
      // The mesh's extent is divided out when the detail track takes part, and not otherwise. A
      // base size of 4, extent 2, scale 0.5 and detail scale 1 give 1; without the detail track
      // the same particle gets 2.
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

// Gives each newborn its direction, velocity and random wander, then shifts its position to suit
// its moment of birth. Positions must already be set by initPPosition, and initPSpin needs the
// velocities written here.
void CMotionStep::initPMotion(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPMotion", nullptr, ParticleSystemCategory());
  // Drawn once per call, so particles born in one update share the same offset to their wander
  // speed.
  const f32 speedSpread = random.uniform01() * motionRandomSpeedVariation * 2.0f - motionRandomSpeedVariation;
  // Local particles are turned with the emitter's matrix anyway, so turning their direction here
  // would count the rotation twice. With translateOnly the direction stays in world axes.
  const bool turn = !emitInLocalSpace && !translateOnly && emitterTransform;
  core::vector3df emitterDirection(0, 0, 0);
  f32 emitterSpeed = 0.0f;
  if (inheritEmitterVelocity != 0.0f && deltaTime > 0.0f && emitterTransform) {
    const core::vector3df moved(emitterTransform[12] - transformSnapshot[12],
                                emitterTransform[13] - transformSnapshot[13],
                                emitterTransform[14] - transformSnapshot[14]);
    const f32 length = moved.getLength();
    // A move of 0.5 units since the snapshot thus counts as 15 units per second, whatever the
    // length of this frame.
    emitterSpeed = length / kSnapshotSeconds;
    if (length != 0.0f) emitterDirection = dividedBy(moved, length);
  }
  // A direction and variation that are both zero leave nothing to aim with; this is read as a
  // request to emit at random in all directions.
  const bool randomDirection = emitDirection == core::vector3df(0, 0, 0) &&
                               emitDirectionVariation == core::vector3df(0, 0, 0);
  const core::vector3df& frequency = emitDirectionNoiseFrequency;
  const bool noisyDirection = frequency.X != 0.0f || frequency.Y != 0.0f || frequency.Z != 0.0f;
  const core::vector3df half(0.5f, 0.5f, 0.5f);
  f32 t = time - deltaTime;
  // The same staggering as in initPLife, here used as travel time. The values run from negative up
  // to about zero, so earlier births begin further behind their sampled position.
  f32 backTravel = birthInterval - deltaTime;
  for (u32 i = first; i < last; ++i) {
    SParticle& p = *particles[i];
    // The noise time moves on by one birth interval per particle, whether or not noise is used, so
    // neighbours in a batch sample different points of it.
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
        // The components are drawn from Z to X. Each draw advances the shared generator, so
        // another order would give other directions from the same seed.
        dd.Z = random.uniform(-emitDirectionVariation.Z, emitDirectionVariation.Z);
        dd.Y = random.uniform(-emitDirectionVariation.Y, emitDirectionVariation.Y);
        dd.X = random.uniform(-emitDirectionVariation.X, emitDirectionVariation.X);
      }
      direction = emitDirection + dd;
      if (turn) direction = turned(emitterTransform, direction);
      // Normalised after the turn, so neither the variation nor a scaled emitter changes the
      // speed, which comes from baseSpeed alone.
      direction = normalised(direction);
    }
    p.direction = direction;
    const f32 speed = baseSpeed + dv;
    core::vector3df velocity = direction * speed;
    if (inheritEmitterVelocity != 0.0f && emitterSpeed != 0.0f) {
      velocity = direction * speed + emitterDirection * (inheritEmitterVelocity * emitterSpeed);
      // The stored direction follows the combined motion, so a particle shed by a fast emitter
      // points where it really goes and not where it was aimed.
      p.direction = normalised(velocity);
    }
    if (scaleVelocitiesByWorld) velocity = timesEach(velocity, worldScale);
    p.velocity = velocity;
    p.motionRandomSpeed = baseMotionRandomSpeed + speedSpread;
    p.motionRandomDirection = random.uniformVector() - half;
    // Added to the position, not assigned. With a velocity of 10 and a travel time of -0.02 s the
    // particle starts 0.2 back, and a following applyPMotion carries it forward again.
    p.position += velocity * backTravel;
    backTravel += birthInterval;
  }
}

// Writes the factor that applyPMotion and the deflector multiply the velocity by. The velocity
// itself is untouched, so the factor can change over a life without building up.
void CMotionStep::applySpeedScale(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applySpeedScale", nullptr, ParticleSystemCategory());
  if (particleSpeedScaleAnimated > 0 && particleSpeedScaleTrack.isBound() && hasAnimationData()) {
    const f32 duration = getTrackDuration(particleSpeedScaleTrack);
    STrackSampleCache cache;
    for (u32 i = first; i < last; ++i) {
      SParticle& p = *particles[i];
      // A track that gives no value leaves the particle's last factor in place, not the constant
      // setting.
      p.speedScale = floatAt(particleSpeedScaleTrack, p.age * duration, cache, p.speedScale);
    }
    return;
  }
  for (u32 i = first; i < last; ++i) particles[i]->speedScale = particleSpeedScale;
}

// Moves the particles along their velocity and then adds the random wander. The wander acts on the
// position alone, so forces working on the velocity do not see it.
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
    // Without wander the loop ends here for the particle and takes nothing from the random
    // generator.
    if (!randomMotion) continue;
    const f32 change = changeTrack ? floatAt(motionRandomChangeTimeTrack, p.age * changeDuration, changeCache,
                                             motionRandomChangeTime)
                                   : motionRandomChangeTime;
    if (change != 0.0f) {
      const f32 ageSeconds = p.lifetime * p.age;
      // A new wander direction is due when the age has passed a multiple of the change time in
      // this frame. With a change time of 0.5 and a frame of 0.03, an age of 0.51 compares 0 from
      // 0.48 with 1 from 0.51 and redraws. Passing several multiples at once still redraws once.
      if (std::trunc((ageSeconds - deltaTime) / change) != std::trunc(ageSeconds / change)) {
        const f32 weight = randomnessTrack ? floatAt(motionRandomRandomnessTrack, p.age * randomnessDuration,
                                                     randomnessCache, motionRandomRandomness)
                                           : motionRandomRandomness;
        const core::vector3df r = random.uniformVector() - half;
        // The weight sets how sharply the path bends: 0 keeps the heading, and a large one lets
        // the random part decide it. Normalising also removes the uneven length the direction had
        // at birth.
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
// Colour.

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
      // Arrays are returned without the address sign, which yields the same kind of pointer: the
      // address of their first element.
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

namespace {

// A component plus its variation, kept in [low, high]; a variation that is
// not a number leaves the component as it was.
f32 varied(f32 base, f32 delta, f32 low, f32 high) {
  if (std::isnan(delta)) return base;
  return std::clamp(base + delta, low, high);
}

}  // namespace

// Writes hue in degrees and saturation, value and alpha from 0 to 1. initPColor varies a colour in
// this form, so a change of hue does not disturb its brightness.
void toHsv(const u8* rgba, f32* hsva) {
  const f32 r = rgba[0] / 255.0f;
  const f32 g = rgba[1] / 255.0f;
  const f32 b = rgba[2] / 255.0f;
  const f32 largest = std::max({r, g, b});
  const f32 smallest = std::min({r, g, b});
  const f32 d = largest - smallest;
  f32 hue = 0.0f;
  if (d != 0.0f) {
    // The exact comparison holds because largest is a copy of one of the three components. The
    // chosen component decides which third of the colour circle the hue is measured in.
    if (r == largest)
      hue = 60.0f * ((g - b) / d);
    else if (g == largest)
      hue = 60.0f * ((b - r) / d + 2.0f);
    else
      hue = 60.0f * ((r - g) / d + 4.0f);
    // A red leaning to blue comes out negative: for (255, 0, 128) the formula gives about -30,
    // which becomes 330.
    if (hue < 0.0f) hue += 360.0f;
  }
  hsva[0] = hue;
  // Black has no largest component to divide by, so its saturation is set to 0.
  hsva[1] = largest != 0.0f ? d / largest : 0.0f;
  hsva[2] = largest;
  hsva[3] = rgba[3] / 255.0f;
}

void fromHsv(const f32* hsva, u8* rgba) {
  // A hue of 360 is the same red as 0 and would otherwise start a seventh sector.
  const f32 hue = hsva[0] >= 360.0f ? 0.0f : std::max(hsva[0], 0.0f);
  const f32 s = std::clamp(hsva[1], 0.0f, 1.0f);
  const f32 v = std::clamp(hsva[2], 0.0f, 1.0f);
  // Hue 90 lies in sector 1 with f at 0.5; at full saturation and value that gives (0.5, 1, 0),
  // stored as 127, 255 and 0.
  const f32 sectorFloor = std::floor(hue / 60.0f);
  const f32 f = hue / 60.0f - sectorFloor;
  const f32 p = v * (1.0f - s);
  const f32 q = v * (1.0f - f * s);
  const f32 u = v * (1.0f - (1.0f - f) * s);
  f32 c[3];
  switch (std::clamp(static_cast<s32>(sectorFloor), 0, 5)) {
    case 0: c[0] = v; c[1] = u; c[2] = p; break;
    case 1: c[0] = q; c[1] = v; c[2] = p; break;
    case 2: c[0] = p; c[1] = v; c[2] = u; break;
    case 3: c[0] = p; c[1] = q; c[2] = v; break;
    case 4: c[0] = u; c[1] = p; c[2] = v; break;
    default: c[0] = v; c[1] = p; c[2] = q; break;
  }
  // The conversion cuts off instead of rounding, so a colour that went through toHsv can come back
  // one step darker in a component.
  for (u32 i = 0; i < 3; ++i) rgba[i] = static_cast<u8>(c[i] * 255.0f);
  rgba[3] = static_cast<u8>(std::clamp(hsva[3], 0.0f, 1.0f) * 255.0f);
}

// Writes the texture rectangle of one atlas cell as left, top, right and bottom. In an atlas of 4
// by 2 cells, cell 6 is column 2 of row 1, which gives 0.5, 0.5, 0.75 and 1.
void CColorStep::pickAtlasCell(SParticle& p, s64 columns, s64 rows, f32 cw, f32 ch) {
  // Both factors must be at least 1, since the cases below divide by the columns and by the
  // product. initPColor raises smaller settings to 1 before calling.
  const u64 cells = static_cast<u64>(columns) * static_cast<u64>(rows);
  u64 column = 0;
  u64 row = 0;
  switch (atlasFrameMode) {
    case -1: {
      // The draw reaches 1; the last cell takes it.
      const u64 n = std::min(static_cast<u64>(static_cast<f64>(random.uniform01()) * static_cast<f64>(cells)),
                             cells - 1);
      column = n % static_cast<u64>(columns);
      row = n / static_cast<u64>(columns);
      break;
    }
    case 0: {
      // The counter belongs to the step, not to the particle, so successive births take successive
      // cells and start over after the last.
      const u64 k = atlasFrameCounter % cells;
      ++atlasFrameCounter;
      column = k % static_cast<u64>(columns);
      row = k / static_cast<u64>(columns);
      break;
    }
    // Runs along one line of the atlas: across the first row, or down when there is a single
    // column.
    case 1:
      // Not wrapped: the sampler's wrapping decides what lies past the atlas.
      if (columns == 1)
        row = atlasFrameCounter;
      else
        column = atlasFrameCounter;
      ++atlasFrameCounter;
      break;
    default:
      // Settings come from archives: an unknown mode is reported, not fatal.
      if (!mUnknownFrameModeReported) {
        os::logf(ELL_WARNING, "unknown atlas frame mode %d, using the first cell", atlasFrameMode);
        // Remembered so that the warning comes once and not with each birth.
        mUnknownFrameModeReported = true;
      }
      break;
  }
  p.uvRect[0] = static_cast<f32>(column) * cw;
  p.uvRect[1] = static_cast<f32>(row) * ch;
  p.uvRect[2] = static_cast<f32>(column + 1) * cw;
  p.uvRect[3] = static_cast<f32>(row + 1) * ch;
}

bool CColorStep::flips(s32 mode) {
  if (mode == 1) return true;
  // Draws below 0.5 become 0 and the rest 1, or 2 for a draw of exactly 1, so about half the
  // particles are flipped. The other modes take nothing from the generator.
  if (mode == -1) return static_cast<s32>(random.uniform01() * 2.0f) != 0;
  return false;
}

// Sets each newborn's texture rectangle, colour and custom attribute. applyPColor may later
// replace the colour and the attribute from their tracks.
void CColorStep::initPColor(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPColor", nullptr, ParticleSystemCategory());
  // The settings themselves are corrected, because the cell sizes below divide by them.
  if (atlasColumns <= 0) atlasColumns = 1;
  if (atlasRows <= 0) atlasRows = 1;
  const f32 cw = static_cast<f32>(1.0 / atlasColumns);
  const f32 ch = static_cast<f32>(1.0 / atlasRows);
  const bool atlas = atlasColumns > 1 || atlasRows > 1;
  const bool variation = colorVariation[0] != 0.0f || colorVariation[1] != 0.0f || colorVariation[2] != 0.0f ||
                         colorVariation[3] != 0.0f;
  const bool noisy = colorNoiseFrequency[0] != 0.0f || colorNoiseFrequency[1] != 0.0f ||
                     colorNoiseFrequency[2] != 0.0f || colorNoiseFrequency[3] != 0.0f;
  f32 base[4];
  // The base colour is the same for the whole batch and is converted once, outside the loop.
  toHsv(diffuseColor, base);
  f32 t = time - deltaTime;
  for (u32 i = first; i < last; ++i) {
    SParticle& p = *particles[i];
    t += birthInterval;
    if (atlas) pickAtlasCell(p, atlasColumns, atlasRows, cw, ch);
    if (flips(flipU)) std::swap(p.uvRect[0], p.uvRect[2]);
    if (flips(flipV)) std::swap(p.uvRect[1], p.uvRect[3]);
    if (!variation) {
      // The bytes are copied straight over, which keeps the colour exact; the way through hue and
      // back may lose a step.
      std::memcpy(p.color, diffuseColor, 4);
    } else {
      f32 r[4];
      if (noisy) {
        for (u32 c = 0; c < 4; ++c) r[c] = noiseOffsets.noise(12 + c, colorNoiseFrequency[c], t);
      } else {
        r[3] = random.uniform01();
        r[2] = random.uniform01();
        r[1] = random.uniform01();
        r[0] = random.uniform01();
      }
      f32 hsva[4];
      for (u32 c = 0; c < 4; ++c) {
        const f32 amplitude = colorVariation[c];
        // The variation is in the component's own unit, degrees for hue and a fraction of 1 for
        // the rest. Base hue 350 with variation 30 and a draw of 0.9 gives a delta of 24; the sum
        // of 374 is held at 360, not wrapped to 14, and fromHsv shows it as pure red.
        const f32 delta = (r[c] * 2.0f * amplitude) - amplitude;
        hsva[c] = varied(base[c], delta, 0.0f, c == 0 ? 360.0f : 1.0f);
      }
      fromHsv(hsva, p.color);
    }
    std::memcpy(p.customVxAttribute, particleCustomVxAttribute, sizeof(p.customVxAttribute));
  }
}

namespace {

// Where in a track of that duration a particle of that age and lifetime is,
// the track running once per loop time (once per life when that is 0 or less).
f32 loopedTrackTime(const SParticle& p, f32 loopTime, f32 duration) {
  f32 phase = p.age;
  if (loopTime > 0.0f) {
    // A particle with a lifetime of 4 s at age 0.8 has lived 3.2 s. With a loop time of 1.5 s that
    // is 2.133 loops, so it reads the track at 0.133 of its duration.
    const f32 x = p.lifetime * p.age / loopTime;
    phase = x - std::trunc(x);
  }
  return phase * duration;
}

}  // namespace

// Turns offset, angle and scale into the two rows of a texture transform. A coordinate is rotated
// first, then scaled, then shifted, so the scale acts along the texture's axes and not along the
// turned ones.
void uvTransformOf(const f32* value, f32* transform) {
  const f32 ou = value[0], ov = value[1], angle = value[2], su = value[3], sv = value[4];
  // Unrotated is the plain case and gives the same matrix without the sine and cosine.
  if (angle == 0.0f) {
    const f32 plain[6] = {su, 0.0f, ou, 0.0f, sv, ov};
    std::memcpy(transform, plain, sizeof(plain));
    return;
  }
  const f32 c = std::cos(angle);
  const f32 s = std::sin(angle);
  const f32 turned[6] = {su * c, -su * s, ou, sv * s, sv * c, ov};
  std::memcpy(transform, turned, sizeof(turned));
}

// Overwrites colour, texture transform and custom attribute from their tracks. It belongs before
// applyRenderData, which fades the alpha left in the colour.
void CColorStep::applyPColor(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyPColor", nullptr, ParticleSystemCategory());
  if (!hasAnimationData()) return;
  const bool uv = uvTrack.isBound();
  const bool colour = diffuseColorTrack.isBound();
  if (uv || colour) {
    const f32 uvDuration = uv ? getTrackDuration(uvTrack) : 0.0f;
    const f32 colourDuration = colour ? getTrackDuration(diffuseColorTrack) : 0.0f;
    STrackSampleCache uvCache;
    STrackSampleCache colourCache;
    for (u32 i = first; i < last; ++i) {
      SParticle& p = *particles[i];
      if (uv) {
        // No offset, no rotation and a scale of 1: a track that writes nothing leaves the texture
        // coordinates unchanged.
        f32 value[5] = {0, 0, 0, 1, 1};
        evaluateTrack(uvTrack, loopedTrackTime(p, uvLoopTime, uvDuration), value, sizeof(value), &uvCache);
        uvTransformOf(value, p.uvTransform);
      }
      if (colour)
        evaluateTrack(diffuseColorTrack, loopedTrackTime(p, diffuseColorLoopTime, colourDuration), p.color,
                      sizeof(p.color), &colourCache);
    }
  }
  // This track has no loop time of its own and runs once over the particle's life.
  if (particleCustomVxAttributeTrack.isBound() && particleCustomVxAttributeAnimated != 0) {
    const f32 duration = getTrackDuration(particleCustomVxAttributeTrack);
    STrackSampleCache cache;
    for (u32 i = first; i < last; ++i) {
      SParticle& p = *particles[i];
      evaluateTrack(particleCustomVxAttributeTrack, p.age * duration, p.customVxAttribute,
                    sizeof(p.customVxAttribute), &cache);
    }
  }
}

// ---------------------------------------------------------------------------
// Spin.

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

namespace {

// The angle and spin settings are in degrees, while the angles kept in a particle are in radians.
constexpr f32 kDegreesToRadians = 0.017453292f;
constexpr f32 kTwoPi = 6.2831855f;
constexpr f32 kNearZero = 0.001f;

bool nearZero(f32 v) { return v >= -kNearZero && v <= kNearZero; }

// The angle on screen of a velocity seen through the view (with the view's
// translation when asked); false when it barely moves on screen.
bool screenAngle(const f32* view, const core::vector3df& v, bool withTranslation, f32* angle) {
  f32 x = view[0] * v.X + view[4] * v.Y + view[8] * v.Z;
  f32 y = view[1] * v.X + view[5] * v.Y + view[9] * v.Z;
  // Adding the translation treats the vector as a point and not as a direction; initPSpin asks for
  // this in angle mode 2, and the alignment to velocity does not.
  if (withTranslation) {
    x += view[12];
    y += view[13];
  }
  // Below this length the heading is mostly noise, and at exactly zero the division further down
  // would give NaN. The angle is left unwritten.
  if (std::fabs(x) <= kNearZero && std::fabs(y) <= kNearZero) return false;
  // Rounding can carry the ratio just past 1.
  const f32 ratio = std::clamp(y / std::sqrt(x * x + y * y), -1.0f, 1.0f);
  // The angle is counted from the screen's upward axis: up is 0, (1, 1) is a quarter of pi and
  // (-1, 1) is minus that. The arc cosine cannot tell left from right, so the sign is taken from
  // x.
  const f32 phi = std::acos(ratio);
  *angle = x <= 0.0f ? -phi : phi;
  return true;
}

}  // namespace

core::vector3df CSpinStep::pivotOffsetOf(const SParticle& p, const core::vector3df& pivotVector) const {
  // Here the pivot is a fraction of the particle: a size of 2 and a pivot of 0.5 give an offset of
  // 1.
  if (pivotRelativeToSize) return timesEach(p.size, pivotVector);
  // A base size of almost nothing on all axes has no usable ratio to the present size, so the
  // pivot is taken unscaled.
  if (nearZero(p.baseSize.X) && nearZero(p.baseSize.Y) && nearZero(p.baseSize.Z)) return pivotVector;
  // An absolute pivot grows with the particle: swelling from a base size of 2 to 3 moves a pivot
  // of 1 out to 1.5.
  return core::vector3df(p.size.X / p.baseSize.X * pivotVector.X, p.size.Y / p.baseSize.Y * pivotVector.Y,
                         p.size.Z / p.baseSize.Z * pivotVector.Z);
}

// Sets each newborn's spin, pivot, starting angle and rotation axis. It reads the velocity and
// both sizes, so initPMotion and initPSize have to come first.
void CSpinStep::initPSpin(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - initPSpin", nullptr, ParticleSystemCategory());
  f32 view[16];
  std::memcpy(view, cameraView ? cameraView : kStepIdentity, sizeof(view));
  const core::vector3df pivotVector = scaleSizesByWorld ? timesEach(pivot, worldScale) : pivot;
  const core::vector3df& axisFrequency = rotationAxisNoiseFrequency;
  const bool axisNoise = axisFrequency.X != 0.0f || axisFrequency.Y != 0.0f || axisFrequency.Z != 0.0f;
  f32 t = time - deltaTime;
  for (u32 i = first; i < last; ++i) {
    SParticle& p = *particles[i];
    t += birthInterval;
    p.spinSpeed = baseSpinSpeed;
    if (spinSpeedVariation != 0.0f) {
      const f32 r = spinSpeedNoiseFrequency != 0.0f ? noiseOffsets.noise(7, spinSpeedNoiseFrequency, t)
                                                     : random.uniform01();
      // The draw is spread evenly about the base speed: a variation of 30 and a draw of 0.75 add
      // 15.
      p.spinSpeed += r * 2.0f * spinSpeedVariation - spinSpeedVariation;
    }
    p.spinRate = spinScale * p.spinSpeed;
    p.pivotOffset = pivotOffsetOf(p, pivotVector);
    f32 theta = initialAngle;
    if (initialAngleVariation != 0.0f) {
      const f32 r = initialAngleNoiseFrequency != 0.0f ? noiseOffsets.noise(8, initialAngleNoiseFrequency, t)
                                                        : random.uniform01();
      theta += r * 2.0f * initialAngleVariation - initialAngleVariation;
    }
    theta *= kDegreesToRadians;
    f32 phi = 0.0f;
    // In this mode the starting angle follows the motion on screen, while baseAngle keeps the part
    // without the heading. Without a camera the initial angle is used alone.
    if (angleMode == 2) {
      const bool onScreen = cameraView && screenAngle(cameraView, p.velocity, true, &phi);
      p.angle = std::fmod(onScreen ? phi + theta : theta, kTwoPi);
      p.baseAngle = std::fmod(theta, kTwoPi);
    } else {
      // Mode 0 takes any angle of the full turn and ignores the initial angle and its variation;
      // mode 1 uses them.
      if (angleMode == 0)
        p.angle = std::fmod(random.uniform01() * kTwoPi, kTwoPi);
      else if (angleMode == 1)
        p.angle = std::fmod(theta, kTwoPi);
      if (alignToVelocity > 0) {
        // The angle chosen above becomes a fixed offset to the heading. applyPSpin adds the new
        // heading to it at each update, so it must be saved before the angle is overwritten.
        p.baseAngle = p.angle;
        if (screenAngle(view, p.velocity, false, &phi)) p.angle = phi + p.baseAngle;
      }
    }
    core::vector3df r;
    if (axisNoise)
      r = core::vector3df(noiseOffsets.noise(9, axisFrequency.X, t), noiseOffsets.noise(10, axisFrequency.Y, t),
                          noiseOffsets.noise(11, axisFrequency.Z, t));
    else
      r = random.uniformVector();
    const core::vector3df& a = rotationAxisVariation;
    // Each component is shifted by up to plus or minus its variation: base 0, variation 0.2 and a
    // draw of 0.75 give 0.1. With no variation the base axis is used for all particles.
    core::vector3df axis(baseRotationAxis.X + (r.X * a.X * 2.0f - a.X), baseRotationAxis.Y + (r.Y * a.Y * 2.0f - a.Y),
                         baseRotationAxis.Z + (r.Z * a.Z * 2.0f - a.Z));
    axis = normalised(axis);
    if (axisInEmitterSpace && emitterTransform) axis = turned(emitterTransform, axis);
    p.rotationAxis = axis;
  }
}

// Works in one of two ways: aligned particles get their angle afresh from the screen heading and
// do not spin, while the others add their spin to the last angle. It should follow applyPSize, as
// the pivot offset depends on the current size.
void CSpinStep::applyPSpin(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyPSpin", nullptr, ParticleSystemCategory());
  const core::vector3df pivotVector = scaleSizesByWorld ? timesEach(pivot, worldScale) : pivot;
  if (alignToVelocity >= 1) {
    // Alignment needs a view to find the heading in; without one the angles and pivot offsets keep
    // their last values.
    if (!cameraView) return;
    f32 view[16];
    std::memcpy(view, cameraView, sizeof(view));
    for (u32 i = first; i < last; ++i) {
      SParticle& p = *particles[i];
      p.pivotOffset = pivotOffsetOf(p, pivotVector);
      f32 phi = 0.0f;
      // A particle that barely moves on screen falls back to its offset angle instead of turning
      // to a heading that means little.
      const f32 angle = screenAngle(view, p.velocity, false, &phi) ? p.baseAngle + phi : p.baseAngle;
      p.angle = std::fmod(angle, kTwoPi);
    }
    return;
  }
  const bool track = hasAnimationData() && spinScaleAnimated > 0 && spinScaleTrack.isBound();
  const f32 duration = track ? getTrackDuration(spinScaleTrack) : 0.0f;
  STrackSampleCache cache;
  for (u32 i = first; i < last; ++i) {
    SParticle& p = *particles[i];
    p.pivotOffset = pivotOffsetOf(p, pivotVector);
    const f32 scale = track ? floatAt(spinScaleTrack, p.age * duration, cache, spinScale) : spinScale;
    p.spinRate = p.spinSpeed * scale;
    // The rate is in degrees per second: 90 over a frame of 0.033 s adds 2.97 degrees, about 0.052
    // radians.
    if (p.spinRate != 0.0f) p.angle += p.spinRate * kDegreesToRadians * deltaTime;
  }
}

// ---------------------------------------------------------------------------
// Render data.

void* CRenderDataStep::getRenderDataParameter(s32 id) {
  switch (id) {
    case 2:
      return &sortMode;
    case 4:
      return &skipTransparentParticles;
    case 90:
      return &particleMesh;
    case 91:
      return &material;
    case 92:
      return &boundingBox;
    case 93:
      return &shareProcessBuffer;
    case 94:
      return &batching;
    case 95:
      return &dedicatedBufferOptions;
    case 96:
      return &vertexAttributeMask;
    case 97:
      return &baker;
    case 98:
      return &nearFadeStart;
    case 99:
      return &nearFadeEnd;
    case 100:
      return &farFadeStart;
    case 101:
      return &farFadeEnd;
    case 110:
      return &singleRibbon;
    case 111:
      return &trailLength;
    default:
      return nullptr;
  }
}

namespace {

// The pool's lock, which guards the entry indices the render data hold.
struct SPoolLock {
  // Accepts a null pool and then locks nothing. It is also taken nested: setCapacity holds it
  // while calling releasePoolEntry, which takes it again, so this relies on a lock its owning
  // thread may take twice.
  explicit SPoolLock(scene::CDynamicBufferPool* pool) : mPool(pool) {
    if (mPool) mPool->getLock().Lock();
  }
  ~SPoolLock() {
    if (mPool) mPool->getLock().Unlock();
  }
  // A copy would unlock a second time when it is destroyed.
  SPoolLock(const SPoolLock&) = delete;
  SPoolLock& operator=(const SPoolLock&) = delete;
  scene::CDynamicBufferPool* mPool;
};

}  // namespace

CRenderDataStep::~CRenderDataStep() = default;

void CRenderDataStep::resetRenderData() {
  // Dropped first, so that a system that cannot be drawn is left with no baker. The pool and
  // drawing methods take a null baker as the sign to do nothing.
  baker.reset();
  videoDriver = material && material->getMaterialRenderer() ? material->getMaterialRenderer()->getVideoDriver()
                                                            : nullptr;
  if (renderKind < 0 || renderKind > 2)
    os::logf(ELL_ERROR, "unknown particle render kind %d, the particle system is not drawn.", renderKind);
  else if (!videoDriver)
    os::logf(ELL_ERROR, "particle system \"%s\" has no material with a video driver, it is not drawn.", name.c_str());
  CColladaParticleSystem* system = getParticleSystem();
  // Render kind 0 draws billboards, 1 draws copies of a mesh and 2 draws strips. Another kind, or
  // no driver, leaves the baker null.
  if (videoDriver && renderKind == 0)
    baker = std::make_unique<CParticleSystemBillboardBaker>(system, ((vertexAttributeMask >> video::EVA_NORMAL) & 1u) != 0);
  else if (videoDriver && renderKind == 1)
    baker = std::make_unique<CParticleSystemGeometryBaker>(system);
  else if (videoDriver && renderKind == 2)
    baker = std::make_unique<CParticleSystemStripBaker>(system);
  {
    // A release on another thread renumbers the entries of every batched
    // system under the pool's lock, reading these.
    SPoolLock lock(&scene::CDynamicBufferPool::getInstance());
    // Strips are not batched, so the setting is switched off here, before the pool is chosen.
    if (renderKind == 2) batching = 0;
    if (batching) {
      pool = &scene::CDynamicBufferPool::getInstance();
      pendingEntry = -1;
      flushOwnEntry = false;
    }
  }
  if (baker) {
    baker->buildIndexPattern(particleMesh.get());
    baker->setMapFlags(batching && videoDriver->queryFeature(13) ? 5 : 1);
  }
  // Written this way a NaN distance is replaced too.
  if (!(farFadeStart >= 0.0f && farFadeStart <= kMaxDistance)) farFadeStart = kMaxDistance;
  if (!(farFadeEnd >= 0.0f && farFadeEnd <= kMaxDistance)) farFadeEnd = kMaxDistance;
}

void CRenderDataStep::releasePoolEntry() {
  if (!pool) return;
  SPoolLock lock(pool);
  // Tested under the lock, since a release on another thread may be renumbering this index.
  if (poolEntry < 0) return;
  const s32 held = poolEntry;
  // Cleared before the manager passes the removal on, so onPoolEntryRemoved does not shift an
  // index that this system no longer holds.
  poolEntry = -1;
  // The others are told when the pool reports that the entry itself went, for then the entries
  // behind it move down.
  if (pool->release(held)) CParticleSystemManager::getInstance().onPoolEntryRemoved(held);
}

// Keeps the held indices in step with the pool: after entry 2 is erased, 4 becomes 3 and 1 stays.
// It takes no lock of its own; releasePoolEntry calls the manager with the pool's lock held.
void CRenderDataStep::onPoolEntryRemoved(s32 erased) {
  if (!batching) return;
  if (poolEntry > erased) --poolEntry;
  // An entry the pool named to be drawn moves with the others.
  if (pendingEntry == erased)
    pendingEntry = -1;
  else if (pendingEntry > erased)
    --pendingEntry;
}

// Gets a pool entry for a batched system that has none and gives up its particles in doing so, so
// the system begins again empty.
void CRenderDataStep::ensurePoolEntry() {
  if (!baker || !batching || !pool) return;
  SPoolLock lock(pool);
  if (poolEntry >= 0) return;
  pool->acquire(getParticleSystem(), poolEntry);
  // The records go back to the manager's pool, not only the pointers.
  CParticleSystemManager::getInstance().freeParticles(particles.data(), static_cast<u32>(particles.size()));
  // Swapping with an empty vector frees the storage, which clear would keep. generateParticles
  // takes the zero capacity as its cue to ask for storage again.
  std::vector<SParticle*>().swap(particles);
}

void CRenderDataStep::countForFrame() {
  if (!pool) return;
  SPoolLock lock(pool);
  if (poolEntry >= 0) pool->countRegistration(poolEntry, poolSubIndex);
}

// Announces room for the maximum number of particles, not the number now alive, so births later on
// do not outgrow it.
void CRenderDataStep::reserveInPool() {
  if (!pool || !baker) return;
  SPoolLock lock(pool);
  if (poolEntry >= 0)
    pool->addDemand(poolEntry, getParticleSystem()->maximumParticles, baker->getVertexCountPerParticle(),
                    baker->getIndexCountPerParticle());
}

void CRenderDataStep::submitToPool(bool forceFlush, bool baked) {
  // Kept until flushPool, which draws the system's own entry when this is set and then clears it.
  flushOwnEntry = forceFlush;
  if (!pool) return;
  SPoolLock lock(pool);
  if (poolEntry >= 0) pool->submit(poolEntry, poolSubIndex, material, pendingEntry, flushOwnEntry, baked);
}

void CRenderDataStep::flushPool() {
  if (!pool) return;
  SPoolLock lock(pool);
  if (poolEntry < 0) return;
  // The pending entry is drawn before the system's own, and each mark is cleared once drawn so
  // that a second call does not draw it again.
  if (pendingEntry != -1) {
    pool->drawPending(pendingEntry, poolSubIndex);
    pendingEntry = -1;
  }
  if (flushOwnEntry) {
    pool->drawPending(poolEntry, poolSubIndex);
    flushOwnEntry = false;
  }
  pool->finishSystem(poolEntry, poolSubIndex);
}

// Appends the system's vertices and indices behind what earlier systems wrote to the shared
// buffer. The lock is held throughout, since the entry index and the write positions must not
// change in between. False means there is nothing of this system to draw.
bool CRenderDataStep::bakeIntoPool() {
  if (!baker || !pool) return false;
  SPoolLock lock(pool);
  scene::CDynamicBuffer* dynamic = pool->getDynamicBuffer(poolEntry);
  if (!dynamic) return false;
  video::CPrimitiveStream& range = dynamic->currentRange();
  if (pool->getSubmittedCount(poolEntry, poolSubIndex) == 0)
    baker->setMapFlags(1);
  else if (videoDriver && videoDriver->queryFeature(13))
    baker->setMapFlags(5);
  video::CVertexStreamsPtr streams = dynamic->currentSegmentStreams();
  if (!streams) return false;
  const u32 firstIndex = range.getIndexCount();
  u32 firstVertex = streams->getVertexCount();
  // A segment filled to its end: this system starts in the next one, and
  // the filled one's indices end where this system's begin.
  if (firstVertex >= IParticleSystemBaker::kSegmentVertices) {
    if (!dynamic->advanceSegment()) return false;
    // If 600 indices are already laid out, the filled segment ends at index 599 and this system's
    // begin at 600.
    dynamic->setSegmentLastIndex(dynamic->currentSegment() - 1, static_cast<s32>(firstIndex) - 1);
    streams = dynamic->currentSegmentStreams();
    firstVertex = 0;
  }
  // Baking can run on into later segments, so the starting one is noted for laying out the
  // indices.
  const u32 startSegment = dynamic->currentSegment();
  pool->setWriteMarks(poolEntry, firstVertex, firstIndex, false);
  const u32 n = baker->bake(getParticleSystem(), particleMesh.get(), streams.get(), firstVertex, dynamic);
  const u32 endSegment = dynamic->currentSegment();
  // The indices are laid out from the segment the vertices started in.
  dynamic->setCurrentSegment(startSegment);
  // By now the buffer is back on the starting segment, so a system that baked nothing does not
  // leave it moved on.
  if (n == 0) return false;
  const u32 k = baker->getVertexCountPerParticle();
  const u32 indicesPerParticle = baker->getIndexCountPerParticle();
  const u32 indexed =
      baker->writeIndices(range.getIndexBuffer(), n, k, indicesPerParticle, firstVertex, firstIndex, dynamic);
  // The next system has to continue where the vertices ended, not where they started.
  dynamic->setCurrentSegment(endSegment);
  // Multiplied in 64 bits, as the vertices per particle times the particles might not fit 32. An
  // end past one segment has its particles shared out by the pool; otherwise the segment's vertex
  // count just grows.
  const u64 end = u64(k) * n + firstVertex;
  if (end > IParticleSystemBaker::kSegmentVertices)
    pool->distributeItems(poolEntry, firstVertex, n, k);
  else
    streams->setVertexCount(static_cast<u32>(end));
  // The range keeps its first index and grows to take in this system: 600 indices before it and
  // 100 particles of 6 make 1200.
  range.setIndexRange(range.getFirstIndex(), firstIndex + indicesPerParticle * indexed);
  return indexed != 0;
}

// Provides the buffers to draw from. A batched system gets an entry in the pool; another one gets
// its own streams and, unless it borrows memory for each draw, a buffer for its maximum number of
// particles.
void CRenderDataStep::setCapacity() {
  if (!baker) return;
  CColladaParticleSystem* system = getParticleSystem();
  if (batching) {
    if (!pool) return;
    SPoolLock lock(pool);
    // An entry that still fits the vertex attributes is kept; changing it would renumber other
    // systems for nothing.
    if (poolEntry >= 0 && pool->isEntryCompatible(vertexAttributeMask, poolEntry)) return;
    releasePoolEntry();
    pool->acquire(system, poolEntry);
    return;
  }
  baker->bindIndexBuffer(system, particleMesh.get(), primitiveStream);
  IParticleSystemBaker::createVertexStreams(system, particleMesh.get(), vertexAttributeMask, vertexStreams);
  dedicatedBuffer = nullptr;
  if (shareProcessBuffer || !vertexStreams) return;
  const u32 k = baker->getVertexCountPerParticle();
  const u32 maximum = system->maximumParticles;
  u32 count = maximum;
  if (k != 0 && u64(k) * count > IParticleSystemBaker::kSegmentVertices) {
    // Whole division, so the last particle that fits is complete.
    count = IParticleSystemBaker::kSegmentVertices / k;
    if (!mCapReported)
      os::logf(ELL_WARNING, "particle system \"%s\": without batching only %u of its %u particles are drawn.",
               name.c_str(), count, maximum);
    mCapReported = true;
  }
  const video::SVertexStreamEntry& positions = vertexStreams->getPositionStream();
  const u32 bytes = k * count * positions.Stride;
  if (bytes == 0 || !positions.Buffer) return;
  dedicatedBuffer = positions.Buffer;
  dedicatedBuffer->setUsage(video::EBU_DYNAMIC);
  // The empty brackets zero the memory. Nothing in this step deletes the array: it goes with the
  // buffer, unlike the block borrowed in beginDraw, which endDraw gives back itself.
  dedicatedBuffer->reset(bytes, new u8[bytes](), true);
}

void CRenderDataStep::releaseResources() {
  // Has to come first: it needs the vertex streams to take the borrowed block out of the buffer,
  // and they are dropped below.
  endDraw();
  dedicatedBuffer = nullptr;
  vertexStreams = nullptr;
  if (batching) releasePoolEntry();
}

// Makes memory ready for one draw. Systems with a dedicated buffer or a pool entry already have
// it; the others borrow a block that stays theirs until endDraw. A result of 0 means do not draw.
u32 CRenderDataStep::beginDraw() {
  if (dedicatedBuffer || batching) return kDrawable;
  // A block still held means that a draw is open, and a second one would lose the first block.
  if (!shareProcessBuffer || !baker || !vertexStreams || mBorrowedBlock) return 0;
  const video::SVertexStreamEntry& positions = vertexStreams->getPositionStream();
  const u32 k = baker->getVertexCountPerParticle();
  if (k == 0 || !positions.Buffer) return 0;
  // Dividing and multiplying by k rounds the limit down to whole particles: with a limit of 100
  // and 6 vertices each, 96 are used.
  const u64 vertices = std::min<u64>(u64(k) * particles.size(), IParticleSystemBaker::kSegmentVertices / k * k);
  const u32 bytes = static_cast<u32>(vertices * positions.Stride);
  if (bytes == 0) return 0;
  mBorrowedBlock = core::allocProcessBuffer(bytes);
  if (!mBorrowedBlock) return 0;
  positions.Buffer->reset(bytes, mBorrowedBlock, false);
  return kDrawable;
}

// Ends what beginDraw started. The buffer is unmapped and emptied before the block goes back, or
// it would still point at memory someone else may be using. Without a block it does nothing, so an
// extra call does no harm.
void CRenderDataStep::endDraw() {
  if (!mBorrowedBlock) return;
  if (vertexStreams) {
    const video::IBufferPtr& buffer = vertexStreams->getPositionStream().Buffer;
    while (buffer && buffer->isMapped()) buffer->unmap();
    if (buffer) buffer->reset(0, nullptr, false);
  }
  core::releaseProcessBuffer(mBorrowedBlock);
  mBorrowedBlock = nullptr;
}

bool CRenderDataStep::bakeForDraw() {
  if (batching) return bakeIntoPool();
  if (!baker || !vertexStreams) return false;
  vertexStreams->updateSingleBufferFlag();
  const u32 n = baker->bake(getParticleSystem(), particleMesh.get(), vertexStreams.get(), 0, nullptr);
  // The vertex and index ranges are left as they were, so the caller must not draw after a false
  // result.
  if (n == 0) return false;
  const u32 vertices = baker->getVertexCountPerParticle() * n;
  vertexStreams->setVertexCount(vertices);
  primitiveStream.setVertexRange(0, vertices);
  primitiveStream.setIndexRange(0, baker->getIndexCountPerParticle() * n);
  return true;
}

// Finds the eye in the space the particle positions are in, so that distances can be taken
// directly. Without a view the eye sits at the origin.
core::vector3df CRenderDataStep::cameraPositionForParticles() const {
  core::vector3df eye(0.0f, 0.0f, 0.0f);
  if (cameraView) {
    // The view's translation carried back through its transposed rotation.
    const core::matrix4 transposed = core::matrix4(cameraView).getTransposed();
    // A view that shifts by (0, 0, -10) without turning puts the eye at (0, 0, 10). The transposed
    // matrix stands for the inverse rotation, which holds for a view without scale.
    eye.set(-cameraView[12], -cameraView[13], -cameraView[14]);
    transposed.transformVect(eye);
  }
  if (emitInLocalSpace && emitterTransform) {
    core::matrix4 inverse(core::EM4CONST_NOTHING);
    // An emitter matrix without an inverse, such as one scaled to zero, leaves the eye in world
    // space.
    if (core::matrix4(emitterTransform).getInverse(inverse)) inverse.transformVect(eye);
  }
  return eye;
}

namespace {

// A NaN key sorts as the smallest one: compared raw it would break the
// ordering the sort relies on.
f32 sortKey(f32 value) { return std::isnan(value) ? -std::numeric_limits<f32>::infinity() : value; }

}  // namespace

// Mode 1 orders by camera distance with the farthest first, as blending needs; mode 2 puts the
// oldest first. Mode 1 relies on the distances applyRenderData has just measured.
void CRenderDataStep::sortForDrawing(u32 first, u32 last) {
  if (sortMode != 1 && sortMode != 2) return;
  ProfilerScope scope(sortMode == 1 ? "[Orvane] ps - applyRenderData - alpha sort"
                                    : "[Orvane] ps - applyRenderData - age sort",
                      nullptr, ParticleSystemCategory());
  // The keys sit beside the pointers, so the sort does not chase every
  // pointer to a record at each comparison.
  mSortKeys.resize(last - first);
  for (u32 i = first; i < last; ++i) {
    const SParticle* p = particles[i];
    mSortKeys[i - first] = {sortKey(sortMode == 1 ? p->cameraDistanceSq : p->age), particles[i]};
  }
  // Largest key first, so NaN keys end up last. The sort is not stable, and particles with equal
  // keys may come out in either order.
  std::sort(mSortKeys.begin(), mSortKeys.end(),
            [](const SSortKey& a, const SSortKey& b) { return a.key > b.key; });
  // Only the pointers change places; the records stay where they are in memory.
  for (u32 i = first; i < last; ++i) particles[i] = mSortKeys[i - first].particle;
}

void CRenderDataStep::applyRenderData(u32 first, u32 last) {
  ProfilerScope scope("[Orvane] ps - applyRenderData", nullptr, ParticleSystemCategory());
  last = std::min(last, static_cast<u32>(particles.size()));
  // With no particles the method stops before the reset below, so the bounding box keeps its last
  // value.
  if (first >= last) return;

  const core::vector3df eye = cameraPositionForParticles();
  // The fixed-box switch belongs to the emitter step, so it is reached through its parameter id
  // and read as a byte.
  const u8* fixedBox = static_cast<const u8*>(getParameter(46));
  // With a fixed box the scene side ignores this one, which stays empty.
  const bool computeBox = !(fixedBox && *fixedBox);
  boundingBox.reset();

  // At their resting values, a near end of 0 and a far start at the greatest distance, neither
  // fade can act and the work is left out.
  const bool fade = nearFadeEnd > 0.0f || kMaxDistance > farFadeStart;
  const bool measure = fade || sortMode == 1;
  const char* label = measure ? "[Orvane] ps - applyRenderData - update distances + bbox"
                              : "[Orvane] ps - applyRenderData - update bbox";
  {
    ProfilerScope pass(label, nullptr, ParticleSystemCategory());
    // Comparing squares avoids a square root per particle, but it also makes the fade linear in
    // the squared distance. Fading in from 2 to 4, a particle at distance 3 gets (9 - 4) / 12,
    // about 0.42 of its alpha and not half.
    const auto square = [](f32 d) { return static_cast<f32>(static_cast<f64>(d) * d); };
    const f32 nearStartSq = square(nearFadeStart);
    const f32 nearEndSq = square(nearFadeEnd);
    const f32 farStartSq = square(farFadeStart);
    const f32 farEndSq = square(farFadeEnd);
    // Equal start and end distances make this infinite, but then no distance lies between them and
    // the branch that multiplies by it is not reached.
    const f64 inverseNear = 1.0 / (static_cast<f64>(nearEndSq) - nearStartSq);
    const f64 inverseFar = 1.0 / (static_cast<f64>(farStartSq) - farEndSq);
    for (u32 i = first; i < last; ++i) {
      SParticle& p = *particles[i];
      if (measure) {
        const f64 dx = static_cast<f32>(p.position.X - eye.X);
        const f64 dy = static_cast<f32>(p.position.Y - eye.Y);
        const f64 dz = static_cast<f32>(p.position.Z - eye.Z);
        p.cameraDistanceSq = static_cast<f32>(dx * dx + dy * dy + dz * dz);
      }
      if (computeBox) {
        const core::vector3df half = p.size * 0.5f;
        boundingBox.includePoint(p.position - half);
        boundingBox.includePoint(p.position + half);
      }
      if (!fade) continue;
      const f32 s = p.cameraDistanceSq;
      const f64 a = p.color[3];
      if (s < nearStartSq || s > farEndSq)
        p.color[3] = 0;
      else if (s < nearEndSq)
        p.color[3] = static_cast<u8>((static_cast<f64>(s) - nearStartSq) * a * inverseNear);
      else if (s > farStartSq)
        p.color[3] = static_cast<u8>((static_cast<f64>(s) - farEndSq) * a * inverseFar);
    }
  }

  // Local positions give a local box, which is carried into world space here. An empty box has no
  // corners to transform.
  if (emitInLocalSpace && emitterTransform && !boundingBox.isEmpty())
    core::matrix4(emitterTransform).transformBoxEx(boundingBox);
  sortForDrawing(first, last);
}

// ---------------------------------------------------------------------------
// Forces.

CForcesStep::~CForcesStep() {
  // The step owns its forces: those handed to addForce are deleted here unless they were removed
  // before.
  for (IParticleForce* force : forces) delete force;
}

u32 CForcesStep::addForce(IParticleForce* force) {
  tbx::SpinLock& lock = getParticleSystem()->getLock();
  lock.Lock();
  forces.push_back(force);
  // Sorting is put off until the next applyPForces, so adding several forces costs one sort.
  forcesUnsorted = 1;
  const u32 count = static_cast<u32>(forces.size());
  lock.Unlock();
  return count;
}

// The index refers to the present order, which sorting may have changed since the force was added.
// An index out of range removes nothing.
void CForcesStep::removeForce(s32 index) {
  tbx::SpinLock& lock = getParticleSystem()->getLock();
  lock.Lock();
  IParticleForce* removed = nullptr;
  if (index >= 0 && static_cast<size_t>(index) < forces.size()) {
    removed = forces[static_cast<size_t>(index)];
    forces.erase(forces.begin() + index);
  }
  lock.Unlock();
  // Deleted after the lock is released, so the force's destructor does not run while others wait.
  // Deleting null does nothing.
  delete removed;
}

bool CForcesStep::removeForce(const IParticleForce* force) {
  tbx::SpinLock& lock = getParticleSystem()->getLock();
  lock.Lock();
  const auto found = std::find(forces.begin(), forces.end(), force);
  // Worked out before the erase, which makes the iterator unusable.
  const bool held = found != forces.end();
  if (held) forces.erase(found);
  lock.Unlock();
  // A force this step does not hold is left alone and still belongs to the caller.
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
  // The forces act one after another on the same records, so each sees the velocities and
  // positions the earlier ones left; that is why their order matters.
  for (IParticleForce* force : forces) force->apply(first, last, *this);
}

}  // namespace orvane::collada::ps
