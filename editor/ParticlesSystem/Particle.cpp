// A particle's life: its start, its type switch and its update step.
#include "ParticlesSystem/Particle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ParticlesSystem/Animation/CPSAnim_CSInfluences.h"
#include "ParticlesSystem/Animation/CPSAnim_Color.h"
#include "ParticlesSystem/Animation/CPSAnim_Dir.h"
#include "ParticlesSystem/Animation/CPSAnim_Size.h"
#include "ParticlesSystem/CFpsParticleArray.h"
#include "ParticlesSystem/EmitterView.h"
#include "ParticlesSystem/ForceField.h"

namespace cindel {

void SParticle::init(IEmitterView* owner) {
  emitter = owner;
  alive = true;
  age = 0.0f;
  localWeight = 0.0f;
  if (meshNode) meshNode->setVisible(false);
}

void SParticle::setType(int newType) {
  if (newType != type && type == EPT_MESH && meshNode && emitter) {
    if (orvane::scene::ISceneNode* node = emitter->getEmitterNode()) node->removeChild(meshNode.get());
  }
  type = newType;
}

namespace {

// The colour of a particle that started with `start` at a point of the
// track: the track's channels cut to bytes as ColorChannelByte does, all
// four at once.
[[gnu::always_inline]] inline orvane::video::SColor ParticleColorAt(const CPSAnim_Color& colors,
                                                                    const CPSAnimTrack::SSegmentPoint& point,
                                                                    orvane::video::SColor start) {
#if defined(__SSE2__)
  // The stored word holds red, green, blue and alpha from its lowest byte up,
  // the track's lane order.
  const __m128i zero = _mm_setzero_si128();
  const __m128i startBytes = _mm_cvtsi32_si128(static_cast<int>(start.color));
  const __m128i startWords = _mm_unpacklo_epi8(startBytes, zero);
  const __m128 startLanes = _mm_cvtepi32_ps(_mm_unpacklo_epi16(startWords, zero));
  const __m128 result = colors.evaluateAt(point, startLanes);
  // The truncation answers 0x80000000 for NaNs, infinities and anything
  // beyond an int, whose low byte is 0 as ColorChannelByte's: every float of
  // 2^31 or more is a whole multiple of 256.
  const __m128i channels = _mm_and_si128(_mm_cvttps_epi32(result), _mm_set1_epi32(0xFF));
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(channels, zero), zero);
  return orvane::video::SColor(static_cast<uint32_t>(_mm_cvtsi128_si32(packed)));
#else
  const orvane::video::SColorf from(static_cast<float>(start.getRed()), static_cast<float>(start.getGreen()),
                                    static_cast<float>(start.getBlue()), static_cast<float>(start.getAlpha()));
  const CPSAnimTrack::SLanes4 result = colors.evaluateAt(point, CPSAnimTrack::SLanes4{from.r, from.g, from.b, from.a});
  return orvane::video::SColor(ColorChannelByte(result[3]), ColorChannelByte(result[0]), ColorChannelByte(result[1]),
                               ColorChannelByte(result[2]));
#endif
}

}  // namespace

SParticleStepSources SParticleStepSources::OfOneStep(IEmitterView* emitter) {
  SParticleStepSources sources;
  if (!emitter) return sources;
  sources.colors = emitter->getColorAnimation();
  sources.sizes = emitter->getSizeAnimation();
  sources.directions = emitter->getDirectionAnimation();
  sources.influences = emitter->getCSInfluences();
  const std::vector<IForceFieldPtr>& fields = emitter->getForceFields();
  sources.fields = fields.data();
  sources.fieldCount = fields.size();
  // Without a parent the motion is not stretched.
  const orvane::scene::ISceneNode* node = emitter->getEmitterNode();
  if (node && node->getParent()) sources.stretch = node->getParent()->getScale();
  sources.bounds = emitter;
  // Tracks of one set of key times find t's place once: a comparison of a
  // few floats against a search and a division per track.
  if (sources.colors) {
    sources.sizesShareSegments = sources.sizes && sources.sizes->hasKeyTimesOf(*sources.colors);
    sources.directionsShareSegments = sources.directions && sources.directions->hasKeyTimesOf(*sources.colors);
  } else if (sources.sizes) {
    sources.directionsShareSegments = sources.directions && sources.directions->hasKeyTimesOf(*sources.sizes);
  }
  return sources;
}

SParticleStepSources SParticleStepSources::Of(IEmitterView* emitter) {
  // What a lone step reads, then the tables its frame shares.
  SParticleStepSources sources = OfOneStep(emitter);
  if (!emitter) return sources;
  static_assert(kMostInverseSteps == CPSAnimTrack::kMostInverseSteps, "the tables hold every segment a track fills");
  if (sources.colors) sources.hasColorInverseSteps = sources.colors->fillInverseSteps(sources.colorInverseSteps);
  if (sources.sizes) sources.hasSizeInverseSteps = sources.sizes->fillInverseSteps(sources.sizeInverseSteps);
  if (sources.directions) {
    sources.hasDirectionInverseSteps = sources.directions->fillInverseSteps(sources.directionInverseSteps);
  }
  static_assert(kMostLeadKeyTimes == CPSAnimTrack::kMostKeyTimes, "the lead's times fill the whole table");
  if (const CPSAnimTrack* lead = sources.colors ? static_cast<const CPSAnimTrack*>(sources.colors) : sources.sizes) {
    sources.hasLeadKeyTimes = lead->fillKeyTimes(sources.leadKeyTimes);
    if (sources.hasLeadKeyTimes) {
      // The lead's own point at each segment's key time, the way into it
      // left for the step; the reciprocals are those of the tables above.
      const float* inverseSteps = nullptr;
      if (sources.colors ? sources.hasColorInverseSteps : sources.hasSizeInverseSteps) {
        inverseSteps = sources.colors ? sources.colorInverseSteps : sources.sizeInverseSteps;
      }
      const int32_t keys = lead->getNumKeyFrames();
      for (int32_t c = -1; c < keys; ++c) {
        const float time = c < 0 ? 0.0f : sources.leadKeyTimes[c];
        const CPSAnimTrack::SSegmentPoint point = lead->pointIn(c, time, inverseSteps);
        sources.leadPoints[c + 1] = SLeadPoint{point.value, time, point.inverse};
      }
      sources.hasLeadPoints = true;
    }
  }
  if (sources.influences && !sources.influences->positionWeightVaries()) {
    sources.influences->evaluate(0.0f, &sources.fixedLocalWeight, nullptr, nullptr);
    sources.hasFixedLocalWeight = true;
    sources.influences = nullptr;
  }
  for (size_t f = 0; f < std::min(sources.fieldCount, kKnownFieldKinds); ++f) {
    const IForceField& field = *sources.fields[f];
    SKnownField& known = sources.knownFields[f];
    // The field's own settings, read without a virtual call.
    const auto takeWindow = [&]<typename TField>(const TField& typed, uint8_t kind) {
      sources.fieldKinds[f] = kind;
      known.start = typed.TField::isEnabled() ? typed.TField::getStartTime() : std::numeric_limits<float>::quiet_NaN();
      known.end = typed.TField::getEndTime();
    };
    if (typeid(field) == typeid(CFFGravity)) {
      const CFFGravity& gravity = static_cast<const CFFGravity&>(field);
      takeWindow(gravity, EFF_GRAVITY);
      const orvane::core::vector3df& pull = gravity.CFFGravity::getGravity();
      known.gravity[0] = pull.X;
      known.gravity[1] = pull.Y;
      known.gravity[2] = pull.Z;
    }
    if (typeid(field) == typeid(CFFSpin)) takeWindow(static_cast<const CFFSpin&>(field), EFF_SPIN);
  }
  sources.allFieldsKnown = sources.fieldCount <= kKnownFieldKinds &&
                           std::all_of(sources.fieldKinds, sources.fieldKinds + sources.fieldCount,
                                       [](uint8_t kind) { return kind != 0; });
  return sources;
}

// A lone step gathers only what it reads: the tables of Of pay for
// themselves over a frame's particles, not over one.
void SParticle::update(float dt) { update(dt, SParticleStepSources::OfOneStep(emitter)); }

namespace {

// The segment of t in the colour track, or without one in the size track:
// the last key at or before t.
[[gnu::always_inline]] inline int32_t LeadSegmentAt(const SParticleStepSources& sources, const CPSAnimTrack& lead,
                                                    float t) {
#if defined(__SSE2__)
  if (sources.hasLeadKeyTimes) {
    // A bit for each key at or before t (never a NaN's); the highest is the segment.
    const __m128 at = _mm_set1_ps(t);
    const int low = _mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(sources.leadKeyTimes), at));
    const int high = _mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(sources.leadKeyTimes + 4), at));
    const unsigned keys = static_cast<unsigned>(low | (high << 4));
    return keys == 0 ? -1 : 31 - __builtin_clz(keys);
  }
#else
  (void)sources;
#endif
  return lead.segmentAt(t);
}

using SLanes4 = CPSAnimTrack::SLanes4;

// A point in four lanes (the last 0) written with one store: a callee that
// reads it back in pieces of any width finds each piece inside that store,
// where pieces spanning two narrower stores wait for both to reach memory.
struct alignas(16) SPaddedPoint {
  orvane::core::vector3df point;
  float unused;
};
static_assert(sizeof(SPaddedPoint) == sizeof(SLanes4), "a padded point is four lanes");

// The point of t in the lead track, taken from the frame's table when it
// has one.
[[gnu::always_inline]] inline CPSAnimTrack::SSegmentPoint LeadPointAt(const SParticleStepSources& sources,
                                                                      const CPSAnimTrack& lead, float t,
                                                                      const float* inverseSteps) {
  const int32_t segment = LeadSegmentAt(sources, lead, t);
  if (sources.hasLeadPoints) {
    const SParticleStepSources::SLeadPoint& at = sources.leadPoints[segment + 1];
    return CPSAnimTrack::SSegmentPoint{segment, static_cast<CPSAnimTrack::SSegmentPoint::EValue>(at.value),
                                       at.inverse, t - at.time};
  }
  return lead.pointIn(segment, t, inverseSteps);
}

// One step of a record; inline in the update and in the pool's frame.
// `motion` is the stretch times dt x 1000, the same for every particle of a
// pass. Answers whether the particle lives on; `placed` then holds its new
// position in lanes X, Y, Z (the last 0).
[[gnu::always_inline]] inline bool StepParticleRecord(SParticle& particle, float dt,
                                                      const SParticleStepSources& sources,
                                                      const orvane::core::vector3df& motion, SLanes4& placed) {
  particle.age += dt;
  if (particle.age < 0.0f) {
    particle.alive = false;
    return false;
  }
  const float t = particle.age / particle.lifeTime;
  particle.lastPosition = particle.position;
  // The point of t in the colour track, or without one in the size track,
  // for the tracks that share its key times.
  CPSAnimTrack::SSegmentPoint lead;
  if (const CPSAnim_Color* colors = sources.colors) {
    lead = LeadPointAt(sources, *colors, t, sources.hasColorInverseSteps ? sources.colorInverseSteps : nullptr);
    particle.color = ParticleColorAt(*colors, lead, particle.startColor);
  }
  if (const CPSAnim_Size* sizes = sources.sizes) {
    CPSAnimTrack::SSegmentPoint point = lead;
    if (!sources.sizesShareSegments) {
      const float* inverseSteps = sources.hasSizeInverseSteps ? sources.sizeInverseSteps : nullptr;
      point = sources.colors ? sizes->pointIn(sizes->segmentAt(t), t, inverseSteps)
                             : LeadPointAt(sources, *sizes, t, inverseSteps);
      if (!sources.colors) lead = point;
    }
    orvane::core::vector2df size;
    sizes->evaluateAt(point, size, orvane::core::vector2df(particle.startWidth, particle.startHeight));
    particle.width = size.X;
    particle.height = size.Y;
  }
  // The velocity stays in registers from the direction track through the
  // gravities to the motion; the record holds it wherever a call may read it.
  orvane::core::vector3df velocity = particle.velocity;
  if (const CPSAnim_Dir* directions = sources.directions) {
    const CPSAnimTrack::SSegmentPoint point =
        sources.directionsShareSegments
            ? lead
            : directions->pointIn(directions->segmentAt(t), t,
                                  sources.hasDirectionInverseSteps ? sources.directionInverseSteps : nullptr);
    directions->evaluateAt(point, velocity, particle.startVelocity);
    particle.velocity = velocity;
  }
  if (const CPSAnim_CSInfluences* influences = sources.influences) {
    influences->evaluate(t, &particle.localWeight, nullptr, nullptr);
  } else if (sources.hasFixedLocalWeight) {
    particle.localWeight = sources.fixedLocalWeight;
  }
  // A gravity's or a spin's own step, inside its window of the life (none
  // for a disabled field).
  const auto stepKnown = [&](uint8_t kind, const SParticleStepSources::SKnownField& known,
                             orvane::core::vector3df& moving) {
    if (!(known.start <= t && t <= known.end)) return;
    if (kind == EFF_GRAVITY) {
      moving += orvane::core::vector3df(known.gravity[0], known.gravity[1], known.gravity[2]) * dt;
    } else {
      particle.spinAngle += particle.spinSpeed * dt;
    }
  };
  if (sources.allFieldsKnown) {
    for (size_t f = 0; f < sources.fieldCount; ++f) {
      stepKnown(sources.fieldKinds[f], sources.knownFields[f], velocity);
    }
  } else {
    // The record holds the velocity as it stands: the fields' own steps read
    // and change it there.
    for (size_t f = 0; f < sources.fieldCount; ++f) {
      const uint8_t kind = f < SParticleStepSources::kKnownFieldKinds ? sources.fieldKinds[f] : 0;
      if (kind == 0) {
        sources.fields[f]->apply(dt, t, particle);
      } else {
        stepKnown(kind, sources.knownFields[f], particle.velocity);
      }
    }
    velocity = particle.velocity;
  }
  particle.velocity = velocity;
  bool lives = true;
  if (particle.lifeTime < particle.age) {
    particle.alive = false;
    lives = false;
  } else {
    const orvane::core::vector3df moved = particle.position + velocity * motion;
    particle.position = moved;
    placed = SLanes4{moved.X, moved.Y, moved.Z, 0.0f};
    if (sources.bounds) {
      SPaddedPoint padded;
      std::memcpy(static_cast<void*>(&padded), &placed, sizeof(padded));
      sources.bounds->addToBoundingBox(padded.point);
    }
  }
  if (particle.type == EPT_MESH && particle.meshNode) particle.meshNode->setPosition(particle.position);
  return lives;
}

}  // namespace

void SParticle::update(float dt, const SParticleStepSources& sources) {
  SLanes4 placed;
  StepParticleRecord(*this, dt, sources, sources.stretch * (dt * 1000.0f), placed);
}

void StepParticles(CFpsParticleArray& pool, float dt, const SParticleStepSources& sources, const IEmitterView* owner,
                   orvane::core::aabbox3df& box) {
  // The corners stay in locals over the loop, each taking the larger or
  // smaller value as the box's own growing does: a NaN leaves them.
#if defined(__SSE2__)
  const auto lanesOf = [](const orvane::core::vector3df& v) { return _mm_setr_ps(v.X, v.Y, v.Z, 0.0f); };
  __m128 low = lanesOf(box.MinCorner);
  __m128 high = lanesOf(box.MaxCorner);
  const auto includeLanes = [&](__m128 p) {
    // The first operand when it compares so, else the second.
    high = _mm_max_ps(p, high);
    low = _mm_min_ps(p, low);
  };
  const auto include = [&](const orvane::core::vector3df& point) { includeLanes(lanesOf(point)); };
  const auto includePlaced = [&](const SLanes4& placed) { includeLanes(static_cast<__m128>(placed)); };
#else
  orvane::core::vector3df low = box.MinCorner;
  orvane::core::vector3df high = box.MaxCorner;
  const auto include = [&](const orvane::core::vector3df& point) {
    high.X = point.X > high.X ? point.X : high.X;
    low.X = point.X < low.X ? point.X : low.X;
    high.Y = point.Y > high.Y ? point.Y : high.Y;
    low.Y = point.Y < low.Y ? point.Y : low.Y;
    high.Z = point.Z > high.Z ? point.Z : high.Z;
    low.Z = point.Z < low.Z ? point.Z : low.Z;
  };
  const auto includePlaced = [&](const SLanes4& placed) {
    include(orvane::core::vector3df(placed[0], placed[1], placed[2]));
  };
#endif
  const orvane::core::vector3df motion = sources.stretch * (dt * 1000.0f);
  // The records stay where they are while the pool holds any.
  SParticle* const records = pool.getCount() > 0 ? &pool[0] : nullptr;
  for (int i = 0; i < pool.getCount();) {
    SParticle& particle = records[i];
    // The owner's particles hand back where they moved to, the others are
    // read from their records.
    SLanes4 placed;
    bool stepped = false;
    if (particle.emitter == owner) {
      stepped = StepParticleRecord(particle, dt, sources, motion, placed);
    } else {
      particle.update(dt);
    }
    if (!particle.alive) {
      pool.remove(i);
      continue;
    }
    if (particle.type == EPT_MESH) {
      if (particle.meshNode) {
        const orvane::core::aabbox3df& meshBox = particle.meshNode->getBoundingBox();
        include(meshBox.MaxCorner);
        include(meshBox.MinCorner);
      }
    } else if (stepped) {
      includePlaced(placed);
    } else {
      include(particle.position);
    }
    ++i;
  }
#if defined(__SSE2__)
  alignas(16) float corners[2][4];
  _mm_store_ps(corners[0], low);
  _mm_store_ps(corners[1], high);
  box.MinCorner = orvane::core::vector3df(corners[0][0], corners[0][1], corners[0][2]);
  box.MaxCorner = orvane::core::vector3df(corners[1][0], corners[1][1], corners[1][2]);
#else
  box.MinCorner = low;
  box.MaxCorner = high;
#endif
}

}  // namespace cindel
