// The force fields that act on particle systems: attraction (toward a point
// or along an axis), wind with turbulence, a rectangular deflector and a
// vortex. Each reads its settings and its node's 4 x 4 matrix (rows 0 to 2
// the node's axes, row 3 its origin) once per update and changes the
// particles in place; the force scene nodes own the settings.
#pragma once

#include "orvane/collada/particlesystem/CRandom.h"
#include "orvane/collada/particlesystem/SParticle.h"
#include "orvane/collada/particlesystem/particleSteps.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada::ps {

struct SAttractionForceParams {
  const f32* transform = nullptr;
  f32 strength = 0.0f;
  f32 attenuation = 0.0f;
  s32 radial = 1;  // nonzero pulls toward the origin, 0 pushes along Z
};

struct SWindForceParams {
  const f32* transform = nullptr;
  f32 strength = 0.0f;
  f32 attenuation = 0.0f;
  f32 turbulence = 0.0f;
  f32 turbulenceScale = 0.0f;
  f32 unused = 0.0f;
  s32 mode = 0;  // 0 along the Z axis, 1 toward the origin
};

struct SDeflectorForceParams {
  const f32* transform = nullptr;
  f32 bounce = 1.0f;
  f32 bounceRandomness = 0.0f;
  f32 scatter = 0.0f;  // in half turns: 1 is +-90 degrees
  f32 friction = 0.0f;
  f32 carry = 0.0f;
  f32 width = 1.0f;
  f32 height = 1.0f;
};

struct SVortexForceParams {
  const f32* transform = nullptr;
  f32 axialStrength = 0.0f;
  f32 unused0[2] = {0, 0};
  f32 axialDamping = 0.0f;
  f32 tangentialGain = 0.0f;
  f32 tangentialRadius = 0.0f;
  f32 unused1[2] = {0, 0};
  s32 centripetalMode = 0;
  f32 centripetalReference = 0.0f;
  f32 centripetalRadius = 0.0f;
  f32 unused2[2] = {0, 0};
  u8 clockwise = 0;
};

// The share of the tangential speed a bounce keeps: c = 0 keeps all, c = 1
// none; a fast normal speed (vn >= 0.07 vt) keeps 1 - c, a slow one
// (vn < 0.035 vt) (1 - c)^t, and the band between blends the two. The
// coefficient comes from a file and is clamped to [0, 1].
f32 deflectorFriction(f32 c, f32 vn, f32 vt, f32 t);

// The kernels over an array of particle pointers, for `dt` seconds.
void applyAttraction(const SAttractionForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt);
// Turbulence draws from the program-wide rand() generator.
void applyWind(const SWindForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt);
void applyVortex(const SVortexForceParams& params, SParticle* const* begin, SParticle* const* end, f32 dt);

// The deflector remembers where its plane was one update ago, so that a
// moving plane carries the particles it deflects.
class CDeflectorKernel {
 public:
  explicit CDeflectorKernel(const SDeflectorForceParams& params);
  void apply(SParticle* const* begin, SParticle* const* end, f32 dt, CRandom& random);
  const f32* getPreviousTransform() const { return mPreviousTransform; }

 private:
  const SDeflectorForceParams& mParams;
  f32 mPreviousTransform[16];
};

// The fields as forces of a particle system; the settings stay the
// caller's and are read at every update.
template <typename Params, void (*Kernel)(const Params&, SParticle* const*, SParticle* const*, f32)>
class CFieldForce : public IParticleForce {
 public:
  explicit CFieldForce(const Params& params, s32 order = 0) : IParticleForce(&params, order), mParams(params) {}
  void apply(u32 first, u32 last, IColladaParticleSystem& system) override {
    Kernel(mParams, system.particles.data() + first, system.particles.data() + last, system.deltaTime);
  }

 private:
  const Params& mParams;
};

using CAttractionForce = CFieldForce<SAttractionForceParams, applyAttraction>;
using CWindForce = CFieldForce<SWindForceParams, applyWind>;
using CVortexForce = CFieldForce<SVortexForceParams, applyVortex>;

class CDeflectorForce : public IParticleForce {
 public:
  explicit CDeflectorForce(const SDeflectorForceParams& params, s32 order = 0)
      : IParticleForce(&params, order), mKernel(params) {}
  void apply(u32 first, u32 last, IColladaParticleSystem& system) override;

 private:
  CDeflectorKernel mKernel;
};

}  // namespace orvane::collada::ps
