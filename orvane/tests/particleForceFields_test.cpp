// The force fields: attraction, wind, deflector (with its friction) and
// vortex, each over a few particles for one update.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/collada/particlesystem/particleForceFields.h"
#include "tbx/core/msRandom.h"

namespace orvane::collada::ps::particleForceFieldsTest {

// A node matrix with the given axes and origin (rows 0 to 3).
struct SNodeMatrix {
  // Starts as the identity, so a test sets just the rows it is about; the origin of row 3 lies in
  // elements 12 to 14.
  f32 m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Leaves the fourth element of the row alone, so the last column stays 0, 0, 0, 1.
  void setRow(int row, f32 x, f32 y, f32 z) {
    m[4 * row] = x;
    m[4 * row + 1] = y;
    m[4 * row + 2] = z;
  }
};

// Owns the records and the pointer table that the force functions take as their range. The
// pointers aim into this object's own records, so a copy of it would still point at the particles
// of the source.
struct SParticles {
  std::vector<SParticle> records;
  std::vector<SParticle*> pointers;
  SParticles(std::initializer_list<std::pair<core::vector3df, core::vector3df>> positionsAndVelocities) {
    for (const auto& pv : positionsAndVelocities) {
      SParticle p;
      p.position = pv.first;
      p.velocity = pv.second;
      records.push_back(p);
    }
    // The addresses are taken in a second loop because push_back may move the records while the
    // vector grows, which would leave earlier pointers dangling.
    for (SParticle& p : records) pointers.push_back(&p);
  }
  SParticle* const* begin() const { return pointers.data(); }
  SParticle* const* end() const { return pointers.data() + pointers.size(); }
};

void expectNear(const core::vector3df& actual, const core::vector3df& expected, const char* what) {
  EXPECT_NEAR(actual.X, expected.X, 1e-5f) << what;
  EXPECT_NEAR(actual.Y, expected.Y, 1e-5f) << what;
  EXPECT_NEAR(actual.Z, expected.Z, 1e-5f) << what;
}

// The direction to the node is a unit vector, so the distance does not change the pull unless
// attenuation is set.
TEST(ParticleForceFields, AttractionPullsByStrengthTimesThousandAndSparesTheOrigin) {
  SNodeMatrix node;
  SAttractionForceParams radial;
  radial.transform = node.m;
  radial.strength = 0.002f;
  radial.radial = 1;
  // dt 0.5: dt × strength × 1000 = 1 toward the origin at any distance.
  SParticles ps({{{3, 4, 0}, {0, 0, 0}}, {{0, 0, 100}, {1, 0, 0}}, {{0, 0, 0}, {0, 2, 0}}});
  applyAttraction(radial, ps.begin(), ps.end(), 0.5f);
  // (3, 4, 0) is 5 away, so the unit direction to the origin is (-0.6, -0.8, 0), times 1.
  expectNear(ps.records[0].velocity, {-0.6f, -0.8f, 0}, "near");
  expectNear(ps.records[1].velocity, {1, 0, -1}, "far");
  // There is no direction to normalise at the origin, and a division by the zero length would give
  // NaN. The velocity must come back untouched, hence the exact comparison.
  EXPECT_EQ(ps.records[2].velocity, core::vector3df(0, 2, 0)) << "at the origin";

  // Axis mode: along the normalised Z axis, attenuated by the distance along it.
  node.setRow(2, 0, 0, 3);
  // The copy is made after the Z row was stretched to 3 and keeps the pointer to node.m, so it
  // works with the long axis.
  SAttractionForceParams axis = radial;
  axis.strength = 0.001f;
  axis.attenuation = 1.0f;
  axis.radial = 0;
  SParticles along({{{5, 0, 2}, {0, 0, 0}}});
  applyAttraction(axis, along.begin(), along.end(), 1.0f);
  // The strength gives 0.001 × 1000 × 1 = 1. The distance along the unit axis is 2, with x = 5
  // ignored, so the factor is exp(-1 × 2). Without normalising, the distance would come out as 6.
  expectNear(along.records[0].velocity, {0, 0, std::exp(-2.0f)}, "axis");
}

TEST(ParticleForceFields, WindWithoutTurbulenceMovesEveryParticleAlike) {
  SNodeMatrix node;
  // An axis of length 2 and an origin away from zero are there to have no effect: the direction is
  // normalised, and in this mode the wind does not depend on where the particle is.
  node.setRow(2, 0, 0, 2);
  node.setRow(3, 7, 7, 7);
  SWindForceParams wind;
  wind.transform = node.m;
  wind.strength = 0.001f;
  wind.mode = 0;
  SParticles ps({{{0, 0, 0}, {1, 1, 1}}, {{-40, 3, 9}, {0, 0, 0}}});
  applyWind(wind, ps.begin(), ps.end(), 0.5f);
  // w = Z × 1, moved by w × dt; velocities stay.
  expectNear(ps.records[0].position, {0, 0, 0.5f}, "first");
  expectNear(ps.records[1].position, {-40, 3, 9.5f}, "second");
  // Wind moves positions directly, so the velocity must be bit for bit what it was.
  EXPECT_EQ(ps.records[0].velocity, core::vector3df(1, 1, 1));
}

TEST(ParticleForceFields, WindTurbulenceDrawsThreeRandValuesIntoZYX) {
  SNodeMatrix node;
  SWindForceParams wind;
  wind.transform = node.m;
  wind.turbulence = 2.0f;
  wind.turbulenceScale = 3.0f;
  // applyWind draws from the shared generator seeded here. The separate generator with the same
  // seed predicts its values without using them up.
  tbx::MsSrand(7);
  tbx::MsRandom expected(7);
  // A draw of 32767 maps to 1. The order of these three lines matters: the first draw goes to Z,
  // the second to Y and the third to X.
  const f32 q1 = static_cast<f32>(expected.Next()) / 32767.0f;
  const f32 q2 = static_cast<f32>(expected.Next()) / 32767.0f;
  const f32 q3 = static_cast<f32>(expected.Next()) / 32767.0f;
  SParticles ps({{{0, 0, 0}, {0, 0, 0}}});
  // The strength is left at its default, so the turbulence alone moves the particle: 3 × 0.5 = 1.5
  // for a draw of 1.
  applyWind(wind, ps.begin(), ps.end(), 0.5f);
  // s = dt × scale × turbulence = 3; moved by w × dt.
  expectNear(ps.records[0].position, {q3 * 1.5f, q2 * 1.5f, q1 * 1.5f}, "turbulence");
}

// Lambda is the fraction of this update's step at which the particle meets the plane: from z = 1
// at speed -2 the step is 1 long, so lambda is 1 and still a hit, while lambda 0 is not. A hit is
// placed at the contact point, 0.001 in front of the plane, with its velocity reflected. A miss
// keeps its position and velocity, as the kernel does not take the step itself.
TEST(ParticleForceFields, DeflectorCases) {
  struct Case {
    const char* name;
    core::vector3df position;
    core::vector3df velocity;
    f32 friction;
    core::vector3df wantPosition;
    core::vector3df wantVelocity;
  };
  // The plane z = 0 through the origin, 10 × 10, bounce 1; dt 0.5.
  const Case cases[] = {
      {"ends on the plane (lambda 1)", {0, 0, 1}, {0, 0, -2}, 0.0f, {0, 0, 0.001f}, {0, 0, 2}},
      {"starts on the plane (lambda 0)", {0, 0, 0}, {0, 0, -2}, 0.0f, {0, 0, 0}, {0, 0, -2}},
      {"parallel step", {0, 0, 1}, {3, 1, 0}, 0.0f, {0, 0, 1}, {3, 1, 0}},
      {"stops short", {0, 0, 2}, {0, 0, -2}, 0.0f, {0, 0, 2}, {0, 0, -2}},
      {"passes beside", {9, 0, 1}, {0, 0, -2}, 0.0f, {9, 0, 1}, {0, 0, -2}},
      // vn 2 >= 0.07 × |vt| 4: the tangential part keeps 1 - 0.3.
      {"friction 0.3", {0, 0, 1}, {4, 0, -2}, 0.3f, {2, 0, 0.001f}, {2.8f, 0, 2}},
  };
  // x = 9 misses because a width of 10 reaches 5 to either side. In the friction case x moves by 4
  // × 0.5 = 2 before the contact, and the tangential speed becomes 4 × 0.7 = 2.8.
  for (const Case& c : cases) {
    SNodeMatrix node;
    SDeflectorForceParams deflector;
    deflector.transform = node.m;
    deflector.width = 10.0f;
    deflector.height = 10.0f;
    deflector.friction = c.friction;
    // The kernel remembers the node's placement from one apply to the next, so each case gets a
    // kernel of its own.
    CDeflectorKernel kernel(deflector);
    CRandom random;
    SParticles ps({{c.position, c.velocity}});
    kernel.apply(ps.begin(), ps.end(), 0.5f, random);
    expectNear(ps.records[0].position, c.wantPosition, c.name);
    expectNear(ps.records[0].velocity, c.wantVelocity, c.name);
  }
}

// The kernel compares the node's present placement with the one it remembers to find how far the
// plane moved, so the node has to move between construction and apply.
TEST(ParticleForceFields, MovingDeflectorCarriesWhatItHitsAndScatterNeverPointsBehind) {
  SNodeMatrix node;
  SDeflectorForceParams deflector;
  deflector.transform = node.m;
  deflector.width = 10.0f;
  deflector.height = 10.0f;
  deflector.carry = 1.0f;
  CDeflectorKernel kernel(deflector);
  // The plane moved by (1, 0, 0) since the kernel took its placement.
  node.setRow(3, 1, 0, 0);
  CRandom random;
  // The particle starts at x = 1, over the centre of the moved plane, and reaches it at the end of
  // the step.
  SParticles ps({{{1, 0, 1}, {0, 0, -2}}});
  kernel.apply(ps.begin(), ps.end(), 0.5f, random);
  // The bounce gives z = 2 and the carry adds x = 1. That equals the displacement itself; dividing
  // it by dt 0.5 would give 2.
  expectNear(ps.records[0].velocity, {1, 0, 2}, "carried");
  // After apply the new placement is the remembered one, so the calls below see a plane at rest.
  EXPECT_EQ(kernel.getPreviousTransform()[12], 1.0f);

  deflector.carry = 0.0f;
  deflector.scatter = 1.0f;
  // One generator serves the 50 bounces, so they try different scatter directions.
  for (int i = 0; i < 50; ++i) {
    SParticles one({{{1, 0, 1}, {0, 0, -2}}});
    kernel.apply(one.begin(), one.end(), 0.5f, random);
    // The scattered direction stays on the side the particle came from, and the speed of 2 is
    // kept, since scatter turns the velocity without changing its length.
    EXPECT_GE(one.records[0].velocity.Z, 0.0f);
    EXPECT_NEAR(one.records[0].velocity.getLength(), 2.0f, 1e-4f);
  }
}

// Between 0.035 vt and 0.07 vt the factor blends linearly from (1 - c)^t to 1 - c. For vt = 10 the
// limits are 0.35 and 0.7, so vn = 0.525 gives u = 0.5 and (0.25 + 0.5) / 2 = 0.375.
TEST(ParticleForceFields, FrictionFactor) {
  struct Case {
    f32 c, vn, vt, t, want;
  };
  const Case cases[] = {
      {0.3f, 1.0f, 10.0f, 2.0f, 0.7f},             // vn >= 0.07 vt
      {0.0f, 0.0f, 10.0f, 2.0f, 1.0f},             // c = 0
      {1.0f, 0.0f, 10.0f, 2.0f, 0.0f},             // c = 1
      {0.5f, 0.0f, 10.0f, 2.0f, 0.25f},            // vn < 0.035 vt: (1 - c)^t
      {0.5f, 0.525f, 10.0f, 2.0f, 0.375f},         // u = 0.5: halfway
      {1.5f, 0.0f, 10.0f, 2.0f, 0.0f},             // clamped to 1
      {-0.5f, 0.0f, 10.0f, 2.0f, 1.0f},            // clamped to 0
  };
  for (const Case& c : cases)
    EXPECT_NEAR(deflectorFriction(c.c, c.vn, c.vt, c.t), c.want, 1e-5f) << c.c << " " << c.vn << " " << c.vt;
}

TEST(ParticleForceFields, VortexCases) {
  struct Case {
    const char* name;
    SVortexForceParams params;
    core::vector3df position;
    core::vector3df velocity;
    core::vector3df want;
  };
  SNodeMatrix node;
  // Radii of 0.5 lie below the tested distances from the axis, so the large tangential gain must
  // not show and the axial push of 0.5 remains. R is measured across the axis: (0, -2, 3) has R =
  // 2 whatever its z.
  SVortexForceParams pushOnly;
  pushOnly.transform = node.m;
  pushOnly.axialStrength = 2.0f;
  pushOnly.axialDamping = 0.5f;
  pushOnly.tangentialGain = 5.0f;
  pushOnly.tangentialRadius = 0.5f;
  pushOnly.centripetalMode = 1;
  pushOnly.centripetalRadius = 0.5f;
  // The negative tangential radius shuts out the tangential part, leaving the centripetal one: c =
  // 1 over dt 0.5 changes the velocity by -0.5 in x.
  SVortexForceParams inward;
  inward.transform = node.m;
  inward.centripetalMode = 1;
  inward.tangentialRadius = -1.0f;
  inward.centripetalRadius = 2.0f;
  // With radii of 1 the axis itself is in reach, but at R = 0 there is no direction inward or
  // around, so the axial push has to act alone without a division by zero.
  SVortexForceParams onAxis = pushOnly;
  onAxis.tangentialRadius = 1.0f;
  onAxis.centripetalRadius = 1.0f;
  // A particle moving along the axis gains nothing but the axial push here, although the
  // centripetal reference is not zero.
  SVortexForceParams reference = onAxis;
  reference.centripetalMode = 0;
  reference.centripetalReference = 1.0f;
  // dt 0.5; the axial push is A × 2 × (1 - 0.5) × 0.5.
  const Case cases[] = {
      {"radii below every R", pushOnly, {1, 0, 0}, {0, 1, 0}, {0, 1, 0.5f}},
      {"radii below R = 2", pushOnly, {0, -2, 3}, {1, 0, 0}, {1, 0, 0.5f}},
      // Moving round at speed 1 at R = 1: c = 1² / 1 toward the axis.
      {"centripetal", inward, {1, 0, 0}, {0, 1, 0}, {-0.5f, 1, 0}},
      {"on the axis", onAxis, {0, 0, 4}, {0, 1, 0}, {0, 1, 0.5f}},
      {"reference mode moving along the axis", reference, {1, 0, 0}, {0, 0, 1}, {0, 0, 1.5f}},
  };
  for (const Case& c : cases) {
    SParticles ps({{c.position, c.velocity}});
    applyVortex(c.params, ps.begin(), ps.end(), 0.5f);
    expectNear(ps.records[0].velocity, c.want, c.name);
  }
}

// A kernel over a long run of particles, where it reads records ahead of the
// one it works on, gives each particle exactly what it gives that particle
// alone: particles at the node's origin, on its axis, at the world origin,
// at rest and with -0 coordinates among others spread round the node, for
// every kind and mode, turbulence and the deflector's random bounce, scatter
// and carry included.
TEST(ParticleForceFields, LongRunsGiveEachParticleWhatItGetsAlone) {
  SNodeMatrix node;
  // The axes have different lengths, Z is tilted and the origin is off zero, so a slip in
  // normalising or in subtracting the origin cannot hide behind an identity matrix.
  node.setRow(0, 2, 0, 0);
  node.setRow(2, 0, 0.5f, 2);
  node.setRow(3, 0.5f, -1, 0.25f);
  SAttractionForceParams radialPull;
  radialPull.transform = node.m;
  radialPull.strength = 0.003f;
  radialPull.attenuation = 0.4f;
  SAttractionForceParams axisPull = radialPull;
  axisPull.radial = 0;
  axisPull.attenuation = 0.0f;
  SWindForceParams axisWind;
  axisWind.transform = node.m;
  axisWind.strength = 0.002f;
  axisWind.attenuation = 0.3f;
  SWindForceParams gustyRadialWind = axisWind;
  gustyRadialWind.mode = 1;
  gustyRadialWind.turbulence = 1.5f;
  gustyRadialWind.turbulenceScale = 2.0f;
  SDeflectorForceParams deflector;
  deflector.transform = node.m;
  deflector.width = 6.0f;
  deflector.height = 6.0f;
  deflector.bounce = 0.8f;
  deflector.bounceRandomness = 0.5f;
  deflector.scatter = 0.3f;
  deflector.friction = 0.2f;
  deflector.carry = 0.5f;
  SVortexForceParams speedVortex;
  speedVortex.transform = node.m;
  speedVortex.axialStrength = 1.5f;
  speedVortex.axialDamping = 0.25f;
  speedVortex.tangentialGain = 0.7f;
  speedVortex.tangentialRadius = 3.0f;
  speedVortex.centripetalMode = 1;
  speedVortex.centripetalRadius = 2.5f;
  SVortexForceParams referenceVortex = speedVortex;
  referenceVortex.centripetalMode = 0;
  referenceVortex.centripetalReference = 1.5f;
  referenceVortex.clockwise = 1;

  constexpr f32 dt = 0.25f;
  // Held by pointer because restart builds a new kernel before each run, which resets its
  // remembered placement.
  std::unique_ptr<CDeflectorKernel> deflectorKernel;
  CRandom random;
  using Range = std::function<void(SParticle* const*, SParticle* const*)>;
  struct Case {
    const char* name;
    Range apply;
  };
  // The lambdas capture by reference, so the deflector case uses whichever kernel restart made
  // last.
  const Case cases[] = {
      {"radial attraction", [&](auto b, auto e) { applyAttraction(radialPull, b, e, dt); }},
      {"axis attraction", [&](auto b, auto e) { applyAttraction(axisPull, b, e, dt); }},
      {"axis wind", [&](auto b, auto e) { applyWind(axisWind, b, e, dt); }},
      {"gusty radial wind", [&](auto b, auto e) { applyWind(gustyRadialWind, b, e, dt); }},
      {"deflector", [&](auto b, auto e) { deflectorKernel->apply(b, e, dt, random); }},
      {"speed vortex", [&](auto b, auto e) { applyVortex(speedVortex, b, e, dt); }},
      {"reference vortex", [&](auto b, auto e) { applyVortex(referenceVortex, b, e, dt); }},
  };
  // The generators and the deflector's previous placement start alike for
  // both runs.
  auto restart = [&] {
    tbx::MsSrand(11);
    random.seed(5);
    deflectorKernel = std::make_unique<CDeflectorKernel>(deflector);
  };

  std::vector<SParticle> start(5);
  start[0].position = {0.5f, -1, 0.25f};  // at the node's origin, at rest
  start[1].velocity = {0, 0, -8};         // at the world origin
  start[2].position = {0.5f, -0.5f, 2.25f};  // on the node's axis
  start[2].velocity = {0, 1, 0};
  start[3].position = {-0.0f, -0.0f, -0.0f};
  start[3].velocity = {-0.0f, 3, -0.0f};
  start[4].position = {0.5f, -1, 1};  // falling onto the deflector's centre
  start[4].velocity = {0, 0, -12};
  // The sines give spread positions and velocities that are the same from run to run; speedScale
  // goes through 1, 1.25 and 1.5.
  for (int i = 0; i < 60; ++i) {
    const f32 a = static_cast<f32>(i);
    SParticle p;
    p.position = {std::sin(a) * 3.0f, std::cos(a * 0.7f) * 3.0f, std::sin(a * 1.3f) * 2.0f};
    p.velocity = {std::cos(a * 0.3f) * 4.0f, std::sin(a * 0.9f) * 4.0f, -std::cos(a) * 20.0f};
    p.speedScale = 1.0f + 0.25f * static_cast<f32>(i % 3);
    start.push_back(p);
  }

  for (const Case& c : cases) {
    std::vector<SParticle> together = start, alone = start;
    std::vector<SParticle*> pointers;
    // The pointers are taken from the finished copy, which does not grow any more.
    for (SParticle& p : together) pointers.push_back(&p);
    restart();
    c.apply(pointers.data(), pointers.data() + pointers.size());
    restart();
    // The generators are not restarted between single particles, so the long run must also draw
    // its random values in particle order.
    for (SParticle& p : alone) {
      SParticle* one = &p;
      c.apply(&one, &one + 1);
    }
    int moved = 0;
    for (size_t i = 0; i < start.size(); ++i) {
      // Comparing bytes leaves no tolerance: even 0 and -0 count as different.
      EXPECT_EQ(std::memcmp(&together[i], &alone[i], sizeof(SParticle)), 0) << c.name << ", particle " << i;
      // A kernel that did nothing would pass the comparison, so at least one particle must differ
      // from its start.
      if (std::memcmp(&together[i], &start[i], sizeof(SParticle)) != 0) ++moved;
    }
    EXPECT_GT(moved, 0) << c.name << " changed nothing";
  }
}

}  // namespace orvane::collada::ps::particleForceFieldsTest
