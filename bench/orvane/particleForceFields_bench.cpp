// Each force field over 100,000 particles beside a plain loop doing the same
// arithmetic on a flat array of positions and velocities ("ratio" is the
// plain loop's time over the force's; aim: at least 0.8), and the evenly
// spaced placement of 10,000 newborns on a box beside a plain loop calling
// the same shape (aim: at least 0.9).
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/collada/particlesystem/emitterShapes.h"
#include "orvane/collada/particlesystem/particleForceFields.h"
#include "sideBySide.h"

namespace {

using orvane::f32;
using orvane::u32;
using orvane::core::vector3df;
namespace ps = orvane::collada::ps;

// Every force benchmark builds one set of particles twice, as records reached through pointers and
// as a flat array, and hands both to a shared runner that times a hand-written lambda against the
// engine's force over the same step. The lambdas repeat the force's arithmetic inline, so a
// parameter changed in one benchmark must reach both sides. The placement benchmark at the end
// uses a live particle system instead and samples a matching box shape into a plain array.
constexpr u32 kForceParticles = 100000;
constexpr f32 kStep = 1.0f / 60.0f;

struct SFlat {
  vector3df position;
  vector3df velocity;
};

// The same particles as records behind pointers (as a system holds them)
// and as a flat array.
struct SForceParticles {
  std::vector<ps::SParticle> records;
  std::vector<ps::SParticle*> pointers;
  std::vector<SFlat> flat;
  f32 transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // Both vectors get their full size here and the records are not resized afterwards, since growth
  // would move them and leave the stored pointers dangling.
  SForceParticles() : records(kForceParticles), flat(kForceParticles) {
    ps::CRandom random;
    for (u32 i = 0; i < kForceParticles; ++i) {
      records[i].position = vector3df(random.uniform(-5, 5), random.uniform(-5, 5), random.uniform(-1, 1));
      // Speeds along z reach 60, so one step of 1/60 s covers up to 1 unit, the same as the z
      // range of the positions. Many particles can therefore cross the deflector's plane at z = 0
      // within a single step.
      records[i].velocity = vector3df(random.uniform(-1, 1), random.uniform(-1, 1), random.uniform(-60, 60));
      // Copied from the record rather than drawn again, so both sides start from identical values.
      flat[i] = SFlat{records[i].position, records[i].velocity};
      pointers.push_back(&records[i]);
    }
  }
  struct SRange {
    ps::SParticle* const* begin;
    ps::SParticle* const* end;
  };
  SRange range() const { return {pointers.data(), pointers.data() + pointers.size()}; }
};

// The plain side runs `plain` on each flat record, the force side `force`
// over the records.
template <class Plain, class Force>
void besidePlainLoop(benchmark::State& state, SForceParticles& field, Plain plain, Force force) {
  // Neither side is reset between iterations: each keeps changing its own copy, so positions and
  // velocities carry over from one step to the next.
  const SForceParticles::SRange range = field.range();
  orvane::bench::sideBySide(
      state, "plain",
      [&] {
        for (SFlat& p : field.flat) plain(p);
        benchmark::DoNotOptimize(field.flat.data());
      },
      "force", [&] { force(range.begin, range.end); });
  // Each iteration runs both sides over the full set, hence the factor 2.
  state.SetItemsProcessed(state.iterations() * 2 * kForceParticles);
}

void BM_AttractionBesidePlainLoop(benchmark::State& state) {
  SForceParticles field;
  ps::SAttractionForceParams params;
  params.transform = field.transform;
  params.strength = 0.001f;
  params.attenuation = 0.5f;
  const vector3df origin(0, 0, 0);
  // The plain side scales the strength by 1000, so 0.001 gives a magnitude of 1.
  const f32 m = params.strength * 1000.0f;
  besidePlainLoop(
      state, field,
      [&](SFlat& p) {
        vector3df d = origin - p.position;
        const f32 r = d.getLength();
        // A particle exactly at the origin has no direction, and dividing by its zero length would
        // spoil the velocity. Elsewhere the pull fades with distance: at r = 2 the factor is
        // exp(-1), about 0.37, which adds about 0.006 to the speed in one step.
        if (r == 0.0f) return;
        d /= r;
        p.velocity += d * (kStep * m * std::exp(-params.attenuation * r));
      },
      [&](ps::SParticle* const* begin, ps::SParticle* const* end) { ps::applyAttraction(params, begin, end, kStep); });
}
BENCHMARK(BM_AttractionBesidePlainLoop)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_WindBesidePlainLoop(benchmark::State& state) {
  SForceParticles field;
  ps::SWindForceParams params;
  params.transform = field.transform;
  params.strength = 0.001f;
  params.attenuation = 0.5f;
  const vector3df axis(0, 0, 1);
  const f32 m = params.strength * 1000.0f;
  besidePlainLoop(
      state, field,
      [&](SFlat& p) {
        // The fade depends on the distance along the axis only, equal on both sides of the plane
        // through the origin. Wind shifts the position directly and leaves the velocity alone, so
        // later steps see a new distance.
        const f32 r = std::fabs(p.position.dotProduct(axis));
        p.position += axis * (m * std::exp(-params.attenuation * r)) * kStep;
      },
      [&](ps::SParticle* const* begin, ps::SParticle* const* end) { ps::applyWind(params, begin, end, kStep); });
}
BENCHMARK(BM_WindBesidePlainLoop)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_DeflectorBesidePlainLoop(benchmark::State& state) {
  SForceParticles field;
  ps::SDeflectorForceParams params;
  params.transform = field.transform;
  params.width = 8.0f;
  params.height = 8.0f;
  params.friction = 0.3f;
  // Built once, outside the timed part, so only apply is measured.
  ps::CDeflectorKernel kernel(params);
  ps::CRandom random;
  const vector3df normal(0, 0, 1);
  // Each side bounces its copy back and forth through the plane at z = 0.
  besidePlainLoop(
      state, field,
      [&](SFlat& p) {
        const vector3df step = p.velocity * kStep;
        const f32 across = step.dotProduct(normal);
        if (across == 0.0f) return;
        // Fraction of the step at which the path meets the plane; only values above 0 and up to 1
        // count as a hit. From z = 0.25 at -30 a second the step is -0.5, so lambda is 0.5.
        const f32 lambda = -p.position.dotProduct(normal) / across;
        if (!(lambda > 0.0f && lambda <= 1.0f)) return;
        const vector3df h = p.position + step * lambda;
        // Half of the 8 by 8 plate is 4, so a and b run from -1 to 1 across it. Positions start as
        // far out as 5, so some crossings miss the plate.
        const f32 a = -h.Y / 4.0f;
        const f32 b = h.X / 4.0f;
        if (!(a >= -1.0f && a <= 1.0f && b >= -1.0f && b <= 1.0f)) return;
        // Splits the velocity into a part along the plane, scaled by friction, and a normal part
        // that is reversed: -30 along z becomes +30. Friction also receives the time left after
        // the hit.
        const f32 vn = -p.velocity.dotProduct(normal);
        const vector3df vt = p.velocity + normal * vn;
        p.velocity =
            vt * ps::deflectorFriction(params.friction, vn, vt.getLength(), (1.0f - lambda) * kStep) + normal * vn;
        // The particle ends just on the normal's side of the plane, not at the end of its step.
        p.position = h + normal * 0.001f;
      },
      [&](ps::SParticle* const* begin, ps::SParticle* const* end) { kernel.apply(begin, end, kStep, random); });
}
BENCHMARK(BM_DeflectorBesidePlainLoop)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_VortexBesidePlainLoop(benchmark::State& state) {
  SForceParticles field;
  ps::SVortexForceParams params;
  params.transform = field.transform;
  params.axialStrength = 1.0f;
  params.tangentialGain = 0.5f;
  params.tangentialRadius = 4.0f;
  params.centripetalMode = 1;
  params.centripetalRadius = 4.0f;
  const vector3df axis(0, 0, 1);
  const vector3df push = axis * (params.axialStrength * kStep);
  besidePlainLoop(
      state, field,
      [&](SFlat& p) {
        // Builds a frame around the axis: t is the tangent, in points straight at the axis and r
        // is the distance from it. A particle at (1.5, 2) gets t = (-0.8, 0.6), in = (-0.6, -0.8)
        // and r = 2.5, inside both radii of 4. On the axis both vectors stay zero.
        const vector3df g = -p.position;
        vector3df t = g.crossProduct(axis);
        const f32 tl = t.getLength();
        if (tl != 0.0f) t /= tl;
        vector3df in = axis.crossProduct(t);
        const f32 il = in.getLength();
        if (il != 0.0f) in /= il;
        const f32 r = g.dotProduct(in);
        vector3df& v = p.velocity;
        v += push;
        // The order matters: this gain works on the velocity after the push, and the inward pull
        // below sees the result.
        if (params.tangentialRadius >= r) v += t * (v.dotProduct(t) * params.tangentialGain * kStep);
        // The pull is sideways speed squared over r, so r = 0 has to be excluded.
        if (params.centripetalRadius >= r && r != 0.0f) {
          const f32 sideways = (v - axis * v.dotProduct(axis)).getLength();
          v += in * (sideways * sideways / r * kStep);
        }
      },
      [&](ps::SParticle* const* begin, ps::SParticle* const* end) { ps::applyVortex(params, begin, end, kStep); });
}
BENCHMARK(BM_VortexBesidePlainLoop)->Iterations(60)->Unit(benchmark::kMillisecond);

// Evenly spaced births of 10,000 particles on a box of a system beside the
// same box sampled at the same parameters into a flat array.
void BM_EvenBoxPlacementBesidePlainLoop(benchmark::State& state) {
  constexpr u32 kBorn = 10000;
  ps::CParticleSystemManager& manager = ps::CParticleSystemManager::getInstance();
  ps::CColladaParticleSystem* system = manager.createParticleSystem();
  f32 transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
  system->setEmitterTransform(transform);
  system->shapeKind = 0;
  system->reset();
  manager.reserveCapacity(system, kBorn);
  // The particles exist before timing starts, so each iteration places the same 10,000 again and
  // no allocation is timed here.
  system->setParticleCount(kBorn);
  const f32 sizes[3] = {2, 2, 2};
  ps::CBoxEmitterShape shape(&sizes[1], &sizes[2], &sizes[0]);
  shape.setTransform(transform);
  shape.restart();
  ps::CRandom random;
  std::vector<vector3df> flat(kBorn);
  orvane::bench::sideBySide(
      state, "plain",
      [&] {
        shape.setTransform(transform);
        const f32 step = 1.0f / static_cast<f32>(kBorn);
        // The parameter starts one step in, at 0.0001, and climbs to about 1 at the last particle.
        f32 t = step;
        for (vector3df& p : flat) {
          p = shape.samplePositionAt(random, t);
          t += step;
        }
        benchmark::DoNotOptimize(flat.data());
      },
      "initPPosition", [&] { system->initPPosition(0, kBorn); });
  state.SetItemsProcessed(state.iterations() * 2 * kBorn);
  // The manager has to let go of the system before it is deleted.
  manager.removeParticleSystem(system);
  delete system;
}
BENCHMARK(BM_EvenBoxPlacementBesidePlainLoop)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
