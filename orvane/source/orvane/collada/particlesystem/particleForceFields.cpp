// The force fields' arithmetic over the particles of one update.
#include "orvane/collada/particlesystem/particleForceFields.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "tbx/core/msRandom.h"

namespace orvane::collada::ps {

namespace {

const f32 kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row `row` of a node matrix: 0 to 2 the axes, 3 the origin.
core::vector3df rowOf(const f32* m, int row) {
  return core::vector3df(m[4 * row], m[4 * row + 1], m[4 * row + 2]);
}

const f32* matrixOf(const f32* transform) { return transform ? transform : kIdentityMatrix; }

// Called for every particle by the vortex: kept inline so its operands stay
// in registers.
[[gnu::always_inline]] inline core::vector3df fieldNormalised(core::vector3df v) {
  const f32 length = v.getLength();
  if (length != 0.0f) v /= length;
  return v;
}

// How a point-or-axis field pushes: toward its origin, along its Z axis, or
// not at all.
enum class EFieldMode { Radial, Axis, None };

// The direction a field pushes a particle along and the distance its
// attenuation uses; false when there is no push. The mode is fixed for a
// whole loop, so it is not tested for every particle.
struct SFieldFrame {
  core::vector3df origin;
  core::vector3df axis;  // normalised Z axis, for the axis mode

  template <EFieldMode kMode>
  bool directionAt(const core::vector3df& position, core::vector3df* d, f32* r) const {
    if constexpr (kMode == EFieldMode::None) {
      return false;
    } else if constexpr (kMode == EFieldMode::Radial) {
      *d = origin - position;
      *r = d->getLength();
      if (*r == 0.0f) return false;
      *d /= *r;
      return true;
    } else {
      *d = axis;
      *r = std::fabs((position - origin).dotProduct(axis));
      return true;
    }
  }
};

SFieldFrame fieldFrame(const f32* transform) {
  const f32* m = matrixOf(transform);
  return SFieldFrame{rowOf(m, 3), fieldNormalised(rowOf(m, 2))};
}

// The particles are records behind pointers, and the kernels wait on each
// record's first line: asking for the record a few pointers ahead hides most
// of that wait. The attraction and the wind do little arithmetic per record
// and wait on memory most: they read the record ahead, because records of
// 192 bytes reach a new 4 KiB page every 21 records and a prefetch into a
// page whose address is not translated yet may be dropped, while a read
// always looks the page up (the empty asm keeps the read, whose value is
// unused). The deflector and the vortex do more arithmetic per record and
// prefetch, which never holds up the instructions after it as a read still
// waiting on memory does.
constexpr std::ptrdiff_t kAheadDistance = 8;
inline void prefetchAhead(SParticle* const* it, SParticle* const* end) {
  if (end - it > kAheadDistance) __builtin_prefetch(it[kAheadDistance], 1);
}
inline void readAhead(SParticle* const* it, SParticle* const* end) {
#if defined(__x86_64__)
  if (end - it <= kAheadDistance) return;
  const f32 ahead = it[kAheadDistance]->position.X;
  asm volatile("" : : "x"(ahead));
#else
  prefetchAhead(it, end);
#endif
}

template <bool kAttenuated>
f32 attenuated(f32 magnitude, f32 attenuation, f32 r) {
  if constexpr (kAttenuated) return magnitude * std::exp(-attenuation * r);
  return magnitude;
}

// The settings are copied into locals before each loop: read through the
// reference, they would be read again after every particle written.
template <EFieldMode kMode, bool kAttenuated>
void attractionLoop(const SAttractionForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt) {
  const SFieldFrame frame = fieldFrame(params.transform);
  const f32 magnitude = params.strength * 1000.0f;
  const f32 attenuation = params.attenuation;
  for (SParticle* const* it = begin; it != end; ++it) {
    readAhead(it, end);
    SParticle& p = **it;
    core::vector3df d;
    f32 r;
    if (!frame.directionAt<kMode>(p.position, &d, &r)) continue;
    p.velocity += d * (dt * attenuated<kAttenuated>(magnitude, attenuation, r));
  }
}

template <EFieldMode kMode, bool kAttenuated, bool kTurbulent>
void windLoop(const SWindForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt) {
  const SFieldFrame frame = fieldFrame(params.transform);
  const f32 magnitude = params.strength * 1000.0f;
  const f32 attenuation = params.attenuation;
  const f32 noise = dt * params.turbulenceScale * params.turbulence;
  for (SParticle* const* it = begin; it != end; ++it) {
    readAhead(it, end);
    SParticle& p = **it;
    core::vector3df d;
    f32 r;
    core::vector3df w(0, 0, 0);
    if (frame.directionAt<kMode>(p.position, &d, &r)) w = d * attenuated<kAttenuated>(magnitude, attenuation, r);
    if constexpr (kTurbulent) {
      const f32 q1 = static_cast<f32>(tbx::MsRand()) / 32767.0f;
      const f32 q2 = static_cast<f32>(tbx::MsRand()) / 32767.0f;
      const f32 q3 = static_cast<f32>(tbx::MsRand()) / 32767.0f;
      w.X += q3 * noise;
      w.Y += q2 * noise;
      w.Z += q1 * noise;
    }
    p.position += w * dt;
  }
}

template <EFieldMode kMode, bool kAttenuated>
void windLoopFor(const SWindForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt) {
  if (params.turbulence > 0.0f)
    windLoop<kMode, kAttenuated, true>(params, begin, end, dt);
  else
    windLoop<kMode, kAttenuated, false>(params, begin, end, dt);
}

template <EFieldMode kMode>
void windLoopFor(const SWindForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt) {
  if (params.attenuation > 0.0f)
    windLoopFor<kMode, true>(params, begin, end, dt);
  else
    windLoopFor<kMode, false>(params, begin, end, dt);
}

}  // namespace

f32 deflectorFriction(f32 c, f32 vn, f32 vt, f32 t) {
  constexpr f32 kFast = 0.07f;
  constexpr f32 kBand = 0.035f;
  // A coefficient outside [0, 1] would take the logarithm of a negative
  // number or grow the speed.
  c = std::clamp(c, 0.0f, 1.0f);
  if (c == 0.0f) return 1.0f;
  if (c == 1.0f) return 0.0f;
  const f32 keep = 1.0f - c;
  if (vn >= kFast * vt) return keep;
  const f32 slow = std::exp(std::log(keep) * t);
  if (vn < kBand * vt) return slow;
  const f32 u = vn / vt / kBand - 1.0f;
  return slow * (1.0f - u) + u * keep;
}

void applyAttraction(const SAttractionForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt) {
  const bool attenuated = params.attenuation > 0.0f;
  if (params.radial != 0) {
    if (attenuated)
      attractionLoop<EFieldMode::Radial, true>(params, begin, end, dt);
    else
      attractionLoop<EFieldMode::Radial, false>(params, begin, end, dt);
  } else {
    if (attenuated)
      attractionLoop<EFieldMode::Axis, true>(params, begin, end, dt);
    else
      attractionLoop<EFieldMode::Axis, false>(params, begin, end, dt);
  }
}

void applyWind(const SWindForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt) {
  // Other modes than 0 and 1 give no direction; turbulence still blows.
  if (params.mode == 0)
    windLoopFor<EFieldMode::Axis>(params, begin, end, dt);
  else if (params.mode == 1)
    windLoopFor<EFieldMode::Radial>(params, begin, end, dt);
  else
    windLoopFor<EFieldMode::None>(params, begin, end, dt);
}

CDeflectorKernel::CDeflectorKernel(const SDeflectorForceParams& params) : mParams(params) {
  std::memcpy(mPreviousTransform, matrixOf(params.transform), sizeof(mPreviousTransform));
}

void CDeflectorKernel::apply(SParticle* const* begin, SParticle* const* end, f32 dt, CRandom& random) {
  const SDeflectorForceParams& s = mParams;
  const f32* m = matrixOf(s.transform);
  const core::vector3df xAxis = rowOf(m, 0);
  const core::vector3df yAxis = rowOf(m, 1);
  const core::vector3df origin = rowOf(m, 3);
  const core::vector3df normal = fieldNormalised(rowOf(m, 2));
  const f32 hw = xAxis.getLength() * s.width * 0.5f;
  const f32 hh = yAxis.getLength() * s.height * 0.5f;
  const f32 spread = s.bounceRandomness * s.bounce;
  // Copied: read through the reference, each would be read again after
  // every particle written.
  const f32 bounce = s.bounce;
  const f32 friction = s.friction;
  const f32 scatter = s.scatter;
  const f32 carry = s.carry;
  const core::vector3df previousX = rowOf(mPreviousTransform, 0);
  const core::vector3df previousY = rowOf(mPreviousTransform, 1);
  const core::vector3df previousOrigin = rowOf(mPreviousTransform, 3);

  for (SParticle* const* it = begin; it != end; ++it) {
    prefetchAhead(it, end);
    SParticle& p = **it;
    const core::vector3df v = p.velocity * p.speedScale;
    const core::vector3df step = v * dt;
    const f32 across = step.dotProduct(normal);
    if (across == 0.0f) continue;
    const f32 lambda = (origin - p.position).dotProduct(normal) / across;
    if (!(lambda > 0.0f && lambda <= 1.0f)) continue;
    const core::vector3df h = p.position + step * lambda - origin;
    const f32 a = h.dotProduct(-yAxis) / hh;
    const f32 b = h.dotProduct(xAxis) / hw;
    if (!(a >= -1.0f && a <= 1.0f && b >= -1.0f && b <= 1.0f)) continue;

    const f32 vn = -v.dotProduct(normal);
    const core::vector3df vt = v + normal * vn;
    const f32 k = spread != 0.0f ? random.uniform01() * spread - spread * 0.5f : 0.0f;
    const f32 bounced = (k + bounce) * vn;
    core::vector3df w = vt * deflectorFriction(friction, bounced, vt.getLength(), (1.0f - lambda) * dt) +
                        normal * bounced;

    if (scatter > 0.0f) {
      const f32 range = scatter * 180.0f;
      const f32 half = scatter * 90.0f;
      w.rotateAboutZ(random.uniform01() * range - half);
      w.rotateAboutX(random.uniform01() * range - half);
      w.rotateAboutY(random.uniform01() * range - half);
      const f32 wn = w.dotProduct(normal);
      if (wn < 0.0f) w -= normal * (2.0f * wn);
    }
    if (carry > 0.0f) {
      const core::vector3df was = previousX * (b * hw) + previousY * (a * hh) * -1.0f + previousOrigin;
      w += (origin + h - was) * carry;
    }
    p.position = origin + h + normal * 0.001f;
    p.velocity = w / p.speedScale;
  }
  std::memcpy(mPreviousTransform, m, sizeof(mPreviousTransform));
}

namespace {

// The vortex loop with its direction and centripetal mode fixed, so that
// neither is tested for every particle.
template <bool kClockwise, bool kSpeedMode>
void vortexLoop(const SVortexForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt) {
  const f32* m = matrixOf(params.transform);
  const core::vector3df origin = rowOf(m, 3);
  const core::vector3df axis = fieldNormalised(rowOf(m, 2));
  const core::vector3df axialPush = axis * (params.axialStrength * (1.0f - params.axialDamping) * dt);
  const f32 r0 = params.centripetalReference;
  const f32 tangentialRadius = params.tangentialRadius;
  const f32 tangentialStep = params.tangentialGain;
  const f32 centripetalRadius = params.centripetalRadius;
  for (SParticle* const* it = begin; it != end; ++it) {
    prefetchAhead(it, end);
    SParticle& p = **it;
    const core::vector3df g = origin - p.position;
    const core::vector3df tangent = fieldNormalised(kClockwise ? axis.crossProduct(g) : g.crossProduct(axis));
    const core::vector3df inward = fieldNormalised(kClockwise ? tangent.crossProduct(axis) : axis.crossProduct(tangent));
    const f32 radius = g.dotProduct(inward);
    core::vector3df v = p.velocity + axialPush;
    if (tangentialRadius >= radius) v += tangent * (v.dotProduct(tangent) * tangentialStep * dt);
    if (centripetalRadius >= radius) {
      // A particle on the axis (R = 0) or one not moving round it has no
      // centripetal push: the division would give infinity or NaN.
      f32 c = 0.0f;
      bool push;
      if (kSpeedMode) {
        push = radius != 0.0f;
        if (push) {
          const f32 across = (v - axis * v.dotProduct(axis)).getLength();
          c = across * across / radius;
        }
      } else {
        const f32 divisor = r0 == 0.0f ? 0.0f : std::fabs(v.dotProduct(tangent)) / r0;
        push = divisor != 0.0f;
        if (push) c = r0 * r0 / divisor - v.dotProduct(inward);
      }
      if (push && std::isfinite(c)) v += inward * (c * dt);
    }
    p.velocity = v;
  }
}

}  // namespace

void applyVortex(const SVortexForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt) {
  const bool clockwise = params.clockwise != 0;
  const bool speedMode = params.centripetalMode != 0;
  if (clockwise) {
    if (speedMode)
      vortexLoop<true, true>(params, begin, end, dt);
    else
      vortexLoop<true, false>(params, begin, end, dt);
  } else {
    if (speedMode)
      vortexLoop<false, true>(params, begin, end, dt);
    else
      vortexLoop<false, false>(params, begin, end, dt);
  }
}

void CDeflectorForce::apply(u32 first, u32 last, IColladaParticleSystem& system) {
  mKernel.apply(system.particles.data() + first, system.particles.data() + last, system.deltaTime, system.random);
}

}  // namespace orvane::collada::ps
