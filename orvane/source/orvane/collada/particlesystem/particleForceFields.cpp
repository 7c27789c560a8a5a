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

core::vector3df normalised(core::vector3df v) {
  const f32 length = v.getLength();
  if (length != 0.0f) v /= length;
  return v;
}

// The direction a point-or-axis field pushes a particle along and the
// distance its attenuation uses; false when there is no push.
struct SFieldFrame {
  core::vector3df origin;
  core::vector3df axis;  // normalised Z axis, for the axis mode
  bool radial;
  bool none;

  bool directionAt(const core::vector3df& position, core::vector3df* d, f32* r) const {
    if (none) return false;
    if (radial) {
      *d = origin - position;
      *r = d->getLength();
      if (*r == 0.0f) return false;
      *d /= *r;
      return true;
    }
    *d = axis;
    *r = std::fabs((position - origin).dotProduct(axis));
    return true;
  }
};

SFieldFrame fieldFrame(const f32* transform, bool radial, bool none) {
  const f32* m = matrixOf(transform);
  return SFieldFrame{rowOf(m, 3), normalised(rowOf(m, 2)), radial, none};
}

// The particles are records behind pointers, and the kernels wait on each
// record's first line: asking for a record a few pointers ahead hides most
// of that wait.
constexpr std::ptrdiff_t kPrefetchDistance = 8;
inline void prefetchAhead(SParticle* const* it, SParticle* const* end) {
  if (end - it > kPrefetchDistance) __builtin_prefetch(it[kPrefetchDistance], 1);
}

f32 attenuated(f32 magnitude, f32 attenuation, f32 r) {
  return attenuation > 0.0f ? magnitude * std::exp(-attenuation * r) : magnitude;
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
  const SFieldFrame frame = fieldFrame(params.transform, params.radial != 0, false);
  const f32 magnitude = params.strength * 1000.0f;
  for (SParticle* const* it = begin; it != end; ++it) {
    prefetchAhead(it, end);
    SParticle& p = **it;
    core::vector3df d;
    f32 r;
    if (!frame.directionAt(p.position, &d, &r)) continue;
    p.velocity += d * (dt * attenuated(magnitude, params.attenuation, r));
  }
}

void applyWind(const SWindForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt) {
  // Other modes than 0 and 1 give no direction; turbulence still blows.
  const SFieldFrame frame = fieldFrame(params.transform, params.mode == 1, params.mode != 0 && params.mode != 1);
  const f32 magnitude = params.strength * 1000.0f;
  const f32 noise = dt * params.turbulenceScale * params.turbulence;
  for (SParticle* const* it = begin; it != end; ++it) {
    prefetchAhead(it, end);
    SParticle& p = **it;
    core::vector3df d;
    f32 r;
    core::vector3df w(0, 0, 0);
    if (frame.directionAt(p.position, &d, &r)) w = d * attenuated(magnitude, params.attenuation, r);
    if (params.turbulence > 0.0f) {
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

CDeflectorKernel::CDeflectorKernel(const SDeflectorForceParams& params) : mParams(params) {
  std::memcpy(mPreviousTransform, matrixOf(params.transform), sizeof(mPreviousTransform));
}

void CDeflectorKernel::apply(SParticle* const* begin, SParticle* const* end, f32 dt, CRandom& random) {
  const SDeflectorForceParams& s = mParams;
  const f32* m = matrixOf(s.transform);
  const core::vector3df xAxis = rowOf(m, 0);
  const core::vector3df yAxis = rowOf(m, 1);
  const core::vector3df origin = rowOf(m, 3);
  const core::vector3df normal = normalised(rowOf(m, 2));
  const f32 hw = xAxis.getLength() * s.width * 0.5f;
  const f32 hh = yAxis.getLength() * s.height * 0.5f;
  const f32 spread = s.bounceRandomness * s.bounce;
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
    const f32 bounced = (k + s.bounce) * vn;
    core::vector3df w = vt * deflectorFriction(s.friction, bounced, vt.getLength(), (1.0f - lambda) * dt) +
                        normal * bounced;

    if (s.scatter > 0.0f) {
      const f32 range = s.scatter * 180.0f;
      const f32 half = s.scatter * 90.0f;
      w.rotateAboutZ(random.uniform01() * range - half);
      w.rotateAboutX(random.uniform01() * range - half);
      w.rotateAboutY(random.uniform01() * range - half);
      const f32 wn = w.dotProduct(normal);
      if (wn < 0.0f) w -= normal * (2.0f * wn);
    }
    if (s.carry > 0.0f) {
      const core::vector3df was = previousX * (b * hw) + previousY * (a * hh) * -1.0f + previousOrigin;
      w += (origin + h - was) * s.carry;
    }
    p.position = origin + h + normal * 0.001f;
    p.velocity = w / p.speedScale;
  }
  std::memcpy(mPreviousTransform, m, sizeof(mPreviousTransform));
}

void applyVortex(const SVortexForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt) {
  const f32* m = matrixOf(params.transform);
  const core::vector3df origin = rowOf(m, 3);
  const core::vector3df axis = normalised(rowOf(m, 2));
  const bool clockwise = params.clockwise != 0;
  const core::vector3df axialPush = axis * (params.axialStrength * (1.0f - params.axialDamping) * dt);
  const f32 r0 = params.centripetalReference;
  for (SParticle* const* it = begin; it != end; ++it) {
    SParticle& p = **it;
    const core::vector3df g = origin - p.position;
    const core::vector3df tangent = normalised(clockwise ? axis.crossProduct(g) : g.crossProduct(axis));
    const core::vector3df inward = normalised(clockwise ? tangent.crossProduct(axis) : axis.crossProduct(tangent));
    const f32 radius = g.dotProduct(inward);
    core::vector3df& v = p.velocity;
    v += axialPush;
    if (params.tangentialRadius >= radius) v += tangent * (v.dotProduct(tangent) * params.tangentialGain * dt);
    if (params.centripetalRadius >= radius) {
      // A particle on the axis (R = 0) or one not moving round it has no
      // centripetal push: the division would give infinity or NaN.
      f32 c;
      if (params.centripetalMode != 0) {
        if (radius == 0.0f) continue;
        const f32 across = (v - axis * v.dotProduct(axis)).getLength();
        c = across * across / radius;
      } else {
        const f32 divisor = r0 == 0.0f ? 0.0f : std::fabs(v.dotProduct(tangent)) / r0;
        if (divisor == 0.0f) continue;
        c = r0 * r0 / divisor - v.dotProduct(inward);
      }
      if (std::isfinite(c)) v += inward * (c * dt);
    }
  }
}

void CDeflectorForce::apply(u32 first, u32 last, IColladaParticleSystem& system) {
  mKernel.apply(system.particles.data() + first, system.particles.data() + last, system.deltaTime, system.random);
}

}  // namespace orvane::collada::ps
