// Where newborn particles start: the eight emitter shapes, their placement
// and the spreading of one update's births along the emitter's move, the
// sphere's direction table and the mesh shape's sampling.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/collada/particlesystem/emitterShapes.h"
#include "orvane/scene/CSimpleMesh.h"
#include "particleSystemTestSupport.h"
#include "tbx/core/msRandom.h"
#include "videoDriverTestSupport.h"

namespace orvane::collada::ps::test {
namespace {

using core::vector3df;

// The translation of these matrices sits in elements 12 to 14, which is where the tests write a
// move.
const f32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Resets a system of that shape kind (sizes A, B, C) and bears n particles
// placed by the driver's transform.
std::vector<vector3df> emit(CParticleSystemDriver& d, s32 kind, f32 a, f32 b, f32 c, u32 n) {
  // The kind and sizes are set before reset(), which makes the shape from them.
  d.param<s32>(40) = kind;
  d.param<f32>(41) = a;
  d.param<f32>(42) = b;
  d.param<f32>(43) = c;
  d.system->reset();
  // Room is reserved before the count is raised, and the births are then placed as the range from
  // 0 to n.
  CParticleSystemManager::getInstance().reserveCapacity(d.system, n);
  d.system->setParticleCount(n);
  d.system->initPPosition(0, n);
  std::vector<vector3df> out;
  // The positions are copied out, so the answer does not depend on what later happens to the
  // system's particles.
  for (const SParticle* p : d.system->particles) out.push_back(p->position);
  return out;
}

// Birth k of 4 lies at (k + 1) / 4 of the way from the old place to the new one, so the last one
// is born where the emitter is now. The reset comes before the move to fix the start at the
// origin; a system moved first and then reset has no way to spread its births over.
TEST(ParticleEmitterShapes, MovingPointSpreadsOneUpdatesBirthsAlongTheMove) {
  CParticleSystemDriver d;
  d.system->reset();
  d.moveTo(10, 0, 0);
  CParticleSystemManager::getInstance().reserveCapacity(d.system, 4);
  d.system->setParticleCount(4);
  d.system->initPPosition(0, 4);
  const f32 expected[] = {2.5f, 5.0f, 7.5f, 10.0f};
  for (u32 k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(d.system->particles[k]->position.X, expected[k]) << k;
}

TEST(ParticleEmitterShapes, ShapesLieWhereTheirSizesAndPlacementPutThem) {
  {
    CParticleSystemDriver d;
    vector3df low(1e9f, 1e9f, 1e9f);
    vector3df high(-1e9f, -1e9f, -1e9f);
    // The sizes map to the axes as A to z, B to x and C to y: 2, 4, 6 give half extents of 1 in z,
    // 2 in x and 3 in y.
    for (const vector3df& p : emit(d, 0, 2, 4, 6, 2000)) {
      low = vector3df(std::min(low.X, p.X), std::min(low.Y, p.Y), std::min(low.Z, p.Z));
      high = vector3df(std::max(high.X, p.X), std::max(high.Y, p.Y), std::max(high.Z, p.Z));
    }
    EXPECT_GE(low.X, -2.0f);
    EXPECT_LE(high.X, 2.0f);
    EXPECT_GE(low.Y, -3.0f);
    EXPECT_LE(high.Y, 3.0f);
    EXPECT_GE(low.Z, -1.0f);
    EXPECT_LE(high.Z, 1.0f);
    // The samples must also fill the box, not just stay inside it. If they are spread evenly,
    // about 50 of the 2000 lie below x = -1.9 and about 33 above y = 2.9.
    EXPECT_LT(low.X, -1.9f);
    EXPECT_GT(high.Y, 2.9f);
  }
  {
    // A line of 3 whose z axis is turned onto x, from an emitter at x = 5.
    CParticleSystemDriver d;
    // Elements 8 to 10 say where the z axis goes, here to (1, 0, 0), so a line from 0 to 3 along z
    // runs from x = 5 to x = 8.
    const f32 m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 0, 0, 1};
    std::memcpy(d.transform, m, sizeof(m));
    for (const vector3df& p : emit(d, 6, 3, 2, 2, 500)) {
      EXPECT_GE(p.X, 5.0f);
      EXPECT_LE(p.X, 8.0f);
      EXPECT_EQ(p.Y, 0.0f);
      EXPECT_EQ(p.Z, 0.0f);
    }
  }
  {
    // Gaussian of deviation 0: the centre.
    CParticleSystemDriver d;
    d.moveTo(1, 2, 3);
    // With no spread each sample is the placement itself. The move precedes the reset inside
    // emit(), so the 50 births are not strung out along it.
    for (const vector3df& p : emit(d, 4, 0, 2, 2, 50)) EXPECT_EQ(p, vector3df(1, 2, 3));
  }
  {
    // A cone with equal radii 1 and height 4: the radius at height y is
    // (4 − y)/4.
    CParticleSystemDriver d;
    for (const vector3df& p : emit(d, 5, 1, 1, 4, 1000)) {
      EXPECT_GE(p.Y, 0.0f);
      EXPECT_LE(p.Y, 4.0f);
      // The samples lie on the cone's surface, not within it, hence a near-equality and not an
      // upper bound: at y = 1 the radius is 0.75, at y = 4 it is 0.
      EXPECT_NEAR(std::hypot(p.X, p.Z), (4.0f - p.Y) / 4.0f, 1e-5f) << p.Y;
    }
  }
  {
    // A cylinder of radius 1 and height 2 along y.
    CParticleSystemDriver d;
    for (const vector3df& p : emit(d, 2, 1, 2, 2, 1000)) {
      EXPECT_LE(std::hypot(p.X, p.Z), 1.0f + 1e-5f);
      // The cylinder is centred on the emitter, half its height on either side, whereas the cone
      // above starts at y = 0.
      EXPECT_GE(p.Y, -1.0f);
      EXPECT_LE(p.Y, 1.0f);
    }
  }
}

// A scale of 2 turns the size 1.5 into a radius of 3. The samples are measured from the translated
// centre (4, 0, 0) and must come close to that radius as well as stay within it, which shows that
// the scale reaches them too.
TEST(ParticleEmitterShapes, SphereRadiusFollowsTheTransformScale) {
  const f32 size = 1.5f;
  CSphereEmitterShape sphere(&size);
  const f32 scaled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 0, 0, 1};
  sphere.setTransform(scaled);
  EXPECT_FLOAT_EQ(sphere.getEffectiveRadius(), 3.0f);
  CRandom random;
  f32 farthest = 0;
  for (int i = 0; i < 2000; ++i) {
    const f32 r = (sphere.samplePosition(random) - vector3df(4, 0, 0)).getLength();
    EXPECT_LE(r, 3.0f + 1e-5f);
    farthest = std::max(farthest, r);
  }
  EXPECT_GT(farthest, 2.9f);
}

TEST(ParticleEmitterShapes, KindsMakeTheirShapesAndUnknownKindsAPointWithAWarning) {
  // Kinds and shape types are two numberings that differ at 4 and 6: kind 4 makes type 6 and kind
  // 6 makes type 4. The unknown kinds 9 and -1 end as type 3, the point, which is also what kind 3
  // makes.
  const s32 kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, -1};
  const s32 types[] = {0, 1, 2, 3, 6, 5, 4, 7, 3, 3};
  const f32 sizes[3] = {2, 2, 2};
  for (u32 i = 0; i < std::size(kinds); ++i) {
    // A capture of its own for each kind, so that the count below is for this creation alone.
    orvane::test::LogCapture log;
    const std::unique_ptr<IEmitterShape> shape = createEmitterShape(kinds[i], sizes, nullptr);
    EXPECT_EQ(shape->getType(), types[i]) << kinds[i];
    const bool unknown = kinds[i] > 7 || kinds[i] < 0;
    EXPECT_EQ(log.recorder()->count("unknown emitter shape, using point emitter.", ELL_WARNING), unknown ? 1 : 0)
        << kinds[i];
  }
  // Once per creation: a system resets its shape, once each time.
  orvane::test::LogCapture log;
  // Two resets with an unknown kind build two shapes and so log the warning twice.
  CParticleSystemDriver d;
  d.param<s32>(40) = 9;
  d.system->reset();
  d.system->reset();
  EXPECT_EQ(d.system->getShape().getType(), 3);
  EXPECT_EQ(log.recorder()->count("unknown emitter shape, using point emitter."), 2);
}

TEST(ParticleEmitterShapes, LocalSpaceSystemsPlaceTheShapeAtTheIdentity) {
  CParticleSystemDriver d;
  // Parameter 5 makes the system emit in its local space, so the move to (100, 50, 0) must not
  // show in the positions: a box of 2 still gives -1 to 1 in x and y.
  d.param<u8>(5) = 1;
  d.moveTo(100, 50, 0);
  for (const vector3df& p : emit(d, 0, 2, 2, 2, 200)) {
    EXPECT_LE(std::fabs(p.X), 1.0f);
    EXPECT_LE(std::fabs(p.Y), 1.0f);
  }
}

// The emitter's own share of the parameter lookup, without the other steps.
class CEmitterStepOnly : public CEmitterStep {
 public:
  // Ids outside the emitter's range come back as null instead of being passed on to another step.
  void* getParameter(s32 id) override { return getEmitterParameter(id); }
  // There is no system behind this step, so the test uses only what the step can do alone.
  CColladaParticleSystem* getParticleSystem() override { return nullptr; }
};

TEST(ParticleEmitterShapes, NewEmitterIsABoxOfTwoAndOwnsParameters40To47) {
  CEmitterStepOnly emitter;
  EXPECT_EQ(emitter.shapeKind, 0);
  EXPECT_EQ(emitter.getShape().getType(), 0);
  CRandom random;
  for (int i = 0; i < 500; ++i) {
    const vector3df p = emitter.getShape().samplePosition(random);
    for (const f32 c : {p.X, p.Y, p.Z}) {
      EXPECT_GE(c, -1.0f);
      EXPECT_LE(c, 1.0f);
    }
  }
  // In the order of their ids, so that entry id - 40 belongs to parameter id. Comparing addresses
  // shows that a parameter is the member itself and not a copy; reordering this list breaks the
  // test.
  void* const fields[] = {&emitter.shapeKind,  &emitter.shapeSize[0],         &emitter.shapeSize[1],
                          &emitter.shapeSize[2], &emitter.shapeMesh,          &emitter.interpolatePositions,
                          &emitter.useFixedBox,  &emitter.fixedBox};
  for (s32 id = 40; id <= 47; ++id) EXPECT_EQ(emitter.getParameter(id), fields[id - 40]) << id;
  EXPECT_EQ(emitter.getParameter(39), nullptr);
  EXPECT_EQ(emitter.getParameter(48), nullptr);
}

TEST(ParticleEmitterShapes, LocalSpaceRestartLeavesThePlacementAlone) {
  CParticleSystemDriver d;
  // A point's sample is exactly its placement, so one sample tells where the shape stands.
  d.param<s32>(40) = 3;
  d.moveTo(10, 0, 0);
  d.system->reset();
  CRandom random;
  EXPECT_EQ(d.system->getShape().samplePosition(random), vector3df(10, 0, 0));
  // Emitting in local space now: a rebuild or restart keeps where the
  // shape was, births place it at the identity.
  d.param<u8>(5) = 1;
  d.moveTo(20, 0, 0);
  // The emitter is at x = 20 by now, but the shape keeps the 10 it got at the reset; only the
  // births further down place it anew.
  d.system->restartEmitter();
  EXPECT_EQ(d.system->getShape().samplePosition(random), vector3df(10, 0, 0));
  CParticleSystemManager::getInstance().reserveCapacity(d.system, 1);
  d.system->setParticleCount(1);
  d.system->initPPosition(0, 1);
  EXPECT_EQ(d.system->particles[0]->position, vector3df(0, 0, 0));
}

TEST(ParticleEmitterShapes, ChangedSizesReachTheShapeAtItsNextPlacement) {
  CParticleSystemDriver d;
  emit(d, 6, 1, 2, 2, 1);
  // Changed without a reset, so the old line of length 1 must pick up its new length when
  // initPPosition() places it. Without that no particle would get past z = 1; with it, about 50 of
  // 500 evenly spread ones lie beyond 9.
  d.param<f32>(41) = 10.0f;
  CParticleSystemManager::getInstance().reserveCapacity(d.system, 500);
  d.system->setParticleCount(500);
  d.system->initPPosition(0, 500);
  f32 farthest = 0;
  for (const SParticle* p : d.system->particles) farthest = std::max(farthest, p->position.Z);
  EXPECT_GT(farthest, 9.0f);
  EXPECT_LE(farthest, 10.0f);
}

TEST(ParticleEmitterShapes, SphereTableCoversTheSphereEvenly) {
  CParticleSystemManager::getInstance();
  const vector3df* table = getSphereDirectionTable();
  u32 octants[8] = {};
  for (u32 i = 0; i < kSphereDirectionCount; ++i) {
    ASSERT_NEAR(table[i].getLength(), 1.0f, 1e-5f) << i;
    // Each negative coordinate adds its own bit, 1 for x, 2 for y and 4 for z, giving one slot per
    // octant; (-, +, -) goes to 5. The bounds below allow 100 entries either side of 1250.
    octants[(table[i].X < 0 ? 1 : 0) + (table[i].Y < 0 ? 2 : 0) + (table[i].Z < 0 ? 4 : 0)]++;
  }
  for (u32 o = 0; o < 8; ++o) {
    EXPECT_GE(octants[o], 1150u) << o;
    EXPECT_LE(octants[o], 1350u) << o;
  }
}

// The table's generator is seeded again from the C library's rand() + 1.
// In a process of its own, where the table is not built yet: with rand()
// seeded with 5, its first answer is (5 × 214013 + 2531011) >> 16 & 0x7FFF
// = 54, so the second seed is 55.
TEST(ParticleEmitterShapes, SphereTableTakesItsSecondSeedFromRand) {
  // The threadsafe style runs the test program anew for the child, whereas the fast style would
  // fork this process together with a table that earlier tests may have built.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child answers with its exit code: 0 for a match, 2 if the seed arithmetic is off, 3 or 4
  // if entry 0 or 1 differs. _Exit() ends it at once, without running destructors or exit
  // handlers.
  EXPECT_EXIT(
      {
        tbx::MsSrand(5);
        const vector3df* table = getSphereDirectionTable();
        const u32 secondSeed = ((5u * 214013u + 2531011u) >> 16 & 0x7FFFu) + 1u;
        if (secondSeed != 55u) std::_Exit(2);
        CRandom random;
        random.seed(secondSeed);
        // Entries 0 and 1 (a = 0, b = 0 and 1), from u = r1 × 0.01 and
        // w = (b + r2) × 0.01.
        for (u32 b = 0; b < 2; ++b) {
          // Each entry takes two draws, r1 before r2. Swapping them, or drawing once more, would
          // shift the numbers for the entry after it.
          const f32 r1 = random.uniform01();
          const f32 r2 = random.uniform01();
          const f32 u = r1 * 0.01f;
          const f32 w = (static_cast<f32>(b) + r2) * 0.01f;
          // This makes cos(theta) equal to 1 - 2u, so even steps of u cut the sphere into bands of
          // equal area. With a = 0, u stays within 0.01, and both entries lie near the +z pole
          // with z of at least about 0.98.
          const f32 theta = 2.0f * std::acos(std::sqrt(1.0f - u));
          const f32 phi = w * 6.2831855f;
          const vector3df expected(std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta));
          if (!table[b].equals(expected, 1e-6f)) std::_Exit(3 + static_cast<int>(b));
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Takes the components of 20000 vectors together, 60000 values. The mean of so many has a standard
// error of about 2 / 245 = 0.008, so a tolerance of 0.05 leaves ample room for chance. As the mean
// is close to 0, the root of the mean square serves as the deviation.
TEST(ParticleEmitterShapes, GaussianSpreadHasItsDeviation) {
  CRandom random;
  f64 sum = 0;
  f64 squares = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const vector3df v = random.gaussianVector(2.0f);
    for (const f32 c : {v.X, v.Y, v.Z}) {
      sum += c;
      squares += c * c;
    }
  }
  EXPECT_NEAR(sum / (3 * n), 0.0, 0.05);
  EXPECT_NEAR(std::sqrt(squares / (3 * n)), 2.0, 0.05);
}

// ---------------------------------------------------------------------------
// Mesh.

class ParticleMeshShape : public ::testing::Test {
 protected:
  // Makes a mesh of one buffer, the only number of buffers that the shape accepts.
  boost::intrusive_ptr<scene::IMesh> makeMesh(const std::vector<vector3df>& positions, const std::vector<u16>& indices) {
    boost::intrusive_ptr<scene::CSimpleMesh> mesh(new scene::CSimpleMesh);
    mesh->addMeshBuffer(video::test::makeTriangleListBuffer(&driver, positions, indices));
    return mesh;
  }
  // A small triangle near the origin and a large one far along x.
  const std::vector<vector3df> twoTriangles{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {100, 0, 0}, {200, 0, 0}, {100, 100, 0}};

  // A member of the fixture, so it outlives the meshes and shapes that a test body declares.
  video::test::CRecordingDriver driver;
  CRandom random;
};

// The triangles' areas are 0.5 and 5000, so a choice by area would send only about 2 of the 20000
// samples to the small one. An even choice gives about 10000 with a deviation of about 71, and the
// bounds lie 400 away.
TEST_F(ParticleMeshShape, EveryTriangleIsEquallyLikelyWhateverItsArea) {
  CMeshEmitterShape shape;
  shape.setMesh(makeMesh(twoTriangles, {0, 1, 2, 3, 4, 5}));
  ASSERT_TRUE(shape.getMesh());
  // Samples of a mesh are taken between beginSampling() and endSampling(), which map and unmap its
  // buffers.
  shape.beginSampling();
  u32 small = 0;
  for (int i = 0; i < 20000; ++i) {
    const vector3df p = shape.samplePosition(random);
    // The gap from x = 1 to x = 100 tells the triangles apart. In each, X + Y is bounded by the
    // slanted edge, at 1 for the small one and 200 for the large one.
    if (p.X <= 1.0f) {
      ++small;
      EXPECT_LE(p.X + p.Y, 1.0f + 1e-5f);
    } else {
      EXPECT_GE(p.X, 100.0f - 1e-3f);
      EXPECT_LE(p.X + p.Y, 200.0f + 1e-3f);
    }
  }
  shape.endSampling();
  EXPECT_GT(small, 9600u);
  EXPECT_LT(small, 10400u);
}

// Setting the mesh maps nothing; the index and position buffers are mapped during the batch and
// stay so from one sample to the next, until endSampling() releases both.
TEST_F(ParticleMeshShape, BuffersStayMappedForTheWholeBatchOnly) {
  CMeshEmitterShape shape;
  const auto mesh = makeMesh(twoTriangles, {0, 1, 2, 3, 4, 5});
  shape.setMesh(mesh);
  const scene::CMeshBuffer* buffer = mesh->getMeshBuffer(0);
  const video::IBufferPtr& indices = buffer->getPrimitiveStream().getIndexBuffer();
  const video::IBufferPtr& vertices = buffer->getVertexStreams()->getPositionStream().getBuffer();
  EXPECT_FALSE(indices->isMapped());
  shape.beginSampling();
  for (int i = 0; i < 10; ++i) {
    shape.samplePositionAt(random, 0.5f);
    EXPECT_TRUE(indices->isMapped());
    EXPECT_TRUE(vertices->isMapped());
  }
  shape.endSampling();
  EXPECT_FALSE(indices->isMapped());
  EXPECT_FALSE(vertices->isMapped());
}

TEST_F(ParticleMeshShape, PlacementAndInterpolationMoveTheSamples) {
  CMeshEmitterShape shape;
  // All three corners are at the origin, so a sample shows the placement alone, whatever point of
  // the triangle is drawn.
  shape.setMesh(makeMesh({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 1, 2}));
  f32 m[16];
  std::memcpy(m, kIdentity, sizeof(m));
  m[12] = 10;
  shape.setTransform(m);
  m[12] = 20;
  // The second transform makes the first one the previous placement. A plain sample uses the
  // newest, 20, and a fraction of 0.5 lies halfway between them: 10 + 0.5 × (20 - 10) = 15.
  shape.setTransform(m);
  shape.beginSampling();
  EXPECT_EQ(shape.samplePosition(random), vector3df(20, 0, 0));
  EXPECT_EQ(shape.samplePositionAt(random, 0.5f), vector3df(15, 0, 0));
  shape.endSampling();
}

// These meshes are all kept by setMesh(), and it is the sampling that copes with them. Without a
// whole triangle, or with indices past the vertices, it answers the origin; of seven indices the
// first six make two triangles and the last is left over.
TEST_F(ParticleMeshShape, UnsuitableMeshesSampleTheOrigin) {
  struct SCase {
    const char* name;
    std::vector<u16> indices;
    bool kept;
  };
  // Six positions; indices past them, counts not a multiple of 3.
  const SCase cases[] = {
      {"no index", {}, true},
      {"two indices", {3, 4}, true},
      {"seven indices", {3, 4, 5, 3, 4, 5, 0}, true},
      {"past the vertices", {40, 41, 42}, true},
  };
  for (const SCase& c : cases) {
    CMeshEmitterShape shape;
    shape.setMesh(makeMesh(twoTriangles, c.indices));
    EXPECT_EQ(static_cast<bool>(shape.getMesh()), c.kept) << c.name;
    shape.beginSampling();
    for (int i = 0; i < 200; ++i) {
      const vector3df p = shape.samplePosition(random);
      // Both whole triangles use vertices 3 to 5, so the samples lie at x = 100 or beyond and the
      // origin would be a wrong answer.
      if (c.indices.size() == 7) {
        EXPECT_GE(p.X, 100.0f - 1e-3f) << c.name;
      } else {
        EXPECT_EQ(p, vector3df(0, 0, 0)) << c.name;
      }
    }
    shape.endSampling();
  }
}

TEST_F(ParticleMeshShape, RefusedMeshesLogAndSampleTheOrigin) {
  const std::string notOwned =
      "a mesh used as an emitter's shape doesn't own its geometry. This emitter will not work. Override "
      "CColladaFactory::isSharingProcessBuffer for controllers to correct this.";
  {
    // Positions without a client copy: the streams share a processing buffer.
    orvane::test::LogCapture log;
    const auto mesh = makeMesh(twoTriangles, {0, 1, 2});
    video::CVertexStreams& streams = *mesh->getMeshBuffer(0)->getVertexStreams();
    // A copy of the stream's description in which only the buffer changes; it has to be set back
    // on the streams to take effect.
    video::SVertexStream position = streams.getPositionStream();
    position.Buffer = video::test::makeDataBuffer(&driver, video::EBK_VERTEX_DATA, nullptr, 0);
    streams.setStream(0, position);
    streams.updateHomogeneity(false);
    CMeshEmitterShape shape;
    shape.setMesh(mesh);
    EXPECT_FALSE(shape.getMesh());
    EXPECT_EQ(log.recorder()->count(notOwned, ELL_ERROR), 1);
    // A refused mesh leaves the shape usable: a batch can still be opened and closed, and its
    // samples are the origin.
    shape.beginSampling();
    EXPECT_EQ(shape.samplePosition(random), vector3df(0, 0, 0));
    shape.endSampling();
  }
  {
    // Two buffers, and one buffer of 32-bit indices.
    orvane::test::LogCapture log;
    boost::intrusive_ptr<scene::CSimpleMesh> two(new scene::CSimpleMesh);
    two->addMeshBuffer(video::test::makeTriangleListBuffer(&driver, twoTriangles, {0, 1, 2}));
    two->addMeshBuffer(video::test::makeTriangleListBuffer(&driver, twoTriangles, {3, 4, 5}));
    CMeshEmitterShape shape;
    shape.setMesh(two);
    EXPECT_FALSE(shape.getMesh());
    const auto wide = makeMesh(twoTriangles, {0, 1, 2});
    scene::CMeshBuffer& buffer = *wide->getMeshBuffer(0);
    const video::CPrimitiveStream& old = buffer.getPrimitiveStream();
    // The index buffer stays the same and is only described as 32-bit: its three 16-bit indices
    // take 6 bytes, room for one 32-bit index. The new stream is complete before it replaces the
    // one that old refers to.
    buffer.setPrimitiveStream(video::CPrimitiveStream(old.getIndexBuffer(), 0, 1, 0, 6, video::EIT_32BIT,
                                                      video::EPT_TRIANGLES));
    shape.setMesh(wide);
    EXPECT_FALSE(shape.getMesh());
    // One line for each refusal, the two buffers and the wide indices.
    EXPECT_EQ(log.lines().size(), 2u);
  }
}

TEST(ParticleEmitterShapes, AMeshSystemSamplesItsMesh) {
  video::test::CRecordingDriver driver;
  boost::intrusive_ptr<scene::CSimpleMesh> mesh(new scene::CSimpleMesh);
  mesh->addMeshBuffer(video::test::makeTriangleListBuffer(&driver, {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {0, 1, 2}));
  CParticleSystemDriver d;
  // The parameter holds a pointer to the reference-counted base, so it is set through that type
  // and not as a mesh pointer.
  d.param<boost::intrusive_ptr<IReferenceCounted>>(44) = mesh;
  // The test opens no batch itself and relies on initPPosition() for that. A fall back to the
  // origin would give x = 0 and fail the first check.
  for (const vector3df& p : emit(d, 7, 2, 2, 2, 100)) {
    EXPECT_GE(p.X, 5.0f - 1e-5f);
    EXPECT_LE(p.X + p.Y, 6.0f + 1e-5f);
  }
}

}  // namespace
}  // namespace orvane::collada::ps::test
