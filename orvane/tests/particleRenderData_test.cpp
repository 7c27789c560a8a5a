// The last pass of a particle update: camera distances, near and far fading,
// the bounding box and the drawing order, driven as the particle system's
// scene node drives them.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/scene/CSceneUpdateManager.h"
#include "orvane/video/driverTweakables.h"
#include "particleSystemTestSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::collada::ps::test {
namespace {

constexpr f32 kFloatMax = std::numeric_limits<f32>::max();
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// Gives the system one live particle per position, each of size (1, 1, 1)
// and full alpha.
void place(CParticleSystemDriver& d, const std::vector<core::vector3df>& positions) {
  const u32 n = static_cast<u32>(positions.size());
  CParticleSystemManager::getInstance().reserveCapacity(d.system, n);
  d.system->setParticleCount(n);
  for (u32 i = 0; i < n; ++i) {
    SParticle& p = *d.system->particles[i];
    p.position = positions[i];
    p.size.set(1, 1, 1);
    p.color[3] = 255;
  }
}

void setFades(CParticleSystemDriver& d, f32 nearStart, f32 nearEnd, f32 farStart, f32 farEnd) {
  d.param<f32>(98) = nearStart;
  d.param<f32>(99) = nearEnd;
  d.param<f32>(100) = farStart;
  d.param<f32>(101) = farEnd;
}

void applyAll(CParticleSystemDriver& d) { d.system->applyRenderData(0, d.count()); }

core::aabbox3df emptyBox() { return core::aabbox3df(kFloatMax, kFloatMax, kFloatMax, -kFloatMax, -kFloatMax, -kFloatMax); }

TEST(ParticleRenderData, DefaultsSortFarthestFirstWithoutFading) {
  CParticleSystemDriver d;
  EXPECT_EQ(d.param<s32>(2), 1);
  EXPECT_EQ(d.param<u8>(4), 1);
  EXPECT_EQ(d.param<u8>(94), 1);
  EXPECT_EQ(d.param<f32>(98), 0.0f);
  EXPECT_EQ(d.param<f32>(99), 0.0f);
  EXPECT_EQ(d.param<f32>(100), 1.8446743e19f);
  EXPECT_EQ(d.param<f32>(101), 1.8446743e19f);
  EXPECT_EQ(d.param<s32>(111), 10);
  EXPECT_EQ(d.param<u8>(110), 0);
  const s32* options = &d.param<s32>(95);
  EXPECT_EQ(options[0], 2);
  EXPECT_EQ(options[1], 2);
  EXPECT_EQ(options[2], 0);
  // The largest distance still has a finite square.
  EXPECT_TRUE(std::isfinite(1.8446743e19f * 1.8446743e19f));

  // Far away particles keep their alpha: no fade is configured.
  place(d, {{0, 0, 3}, {0, 0, 1e6f}, {4, 0, 0}, {0, 1, 0}});
  SParticle* const byDistance[] = {d.system->particles[1], d.system->particles[2], d.system->particles[0],
                                   d.system->particles[3]};
  applyAll(d);
  const f32 squares[] = {1e12f, 16.0f, 9.0f, 1.0f};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(d.system->particles[i], byDistance[i]) << i;
    EXPECT_EQ(d.system->particles[i]->cameraDistanceSq, squares[i]) << i;
    EXPECT_EQ(d.system->particles[i]->color[3], 255) << i;
  }
}

struct SFadeCase {
  f32 distance;
  u8 alpha;  // from 200, linear in the squared distance
};

TEST(ParticleRenderData, FadingFollowsTheSquaredDistanceAndItsEdges) {
  CParticleSystemDriver d;
  setFades(d, 2.0f, 4.0f, 10.0f, 20.0f);
  d.param<s32>(2) = 0;  // keep the order of the table
  // Squares: near 4 to 16, far 100 to 400.
  const SFadeCase cases[] = {
      {1.0f, 0},     // closer than the near start
      {2.0f, 0},     // exactly at the near start: (4 - 4) / 12 of 200
      {3.0f, 83},    // (9 - 4) / 12 of 200 = 83.3
      {4.0f, 200},   // exactly at the near end
      {7.0f, 200},   // between the fades
      {10.0f, 200},  // exactly at the far start
      {15.0f, 116},  // (225 - 400) / (100 - 400) of 200 = 116.7
      {20.0f, 0},    // exactly at the far end
      {25.0f, 0},    // beyond the far end
  };
  std::vector<core::vector3df> positions;
  for (const SFadeCase& c : cases) positions.emplace_back(c.distance, 0.0f, 0.0f);
  place(d, positions);
  for (SParticle* p : d.system->particles) p->color[3] = 200;
  applyAll(d);
  for (u32 i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(d.system->particles[i]->color[3], cases[i].alpha) << "distance " << cases[i].distance;
}

TEST(ParticleRenderData, NearRulesWinWhenTheFadesOverlap) {
  CParticleSystemDriver d;
  setFades(d, 0.0f, 10.0f, 2.0f, 20.0f);
  place(d, {{5, 0, 0}});
  d.system->particles[0]->color[3] = 100;
  applyAll(d);
  // Near fade in: 25 / 100 of 100, not the far fade's (25 - 400) / (4 - 400).
  EXPECT_EQ(d.system->particles[0]->color[3], 25);
}

TEST(ParticleRenderData, DistancesAreMeasuredFromTheEyeOfTheView) {
  CParticleSystemDriver d;
  // A view turned a quarter around z with its eye at (3, 4, 5): rotation
  // rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) and translation -eye x rotation.
  const f32 view[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, -3, -5, 1};
  std::copy(std::begin(view), std::end(view), d.view);
  place(d, {{3, 4, 5}, {3, 4, 8}, {0, 0, 5}});
  const std::vector<SParticle*> placed = d.system->particles;
  applyAll(d);
  EXPECT_FLOAT_EQ(placed[0]->cameraDistanceSq, 0.0f);
  EXPECT_FLOAT_EQ(placed[1]->cameraDistanceSq, 9.0f);
  EXPECT_FLOAT_EQ(placed[2]->cameraDistanceSq, 25.0f);
}

TEST(ParticleRenderData, TheBoxHoldsEveryParticleWithItsSize) {
  CParticleSystemDriver d;
  place(d, {{0, 0, 0}, {10, -4, 2}});
  d.system->particles[0]->size.set(2, 4, 6);
  d.system->particles[1]->size.set(1, 1, 1);
  applyAll(d);
  EXPECT_EQ(d.system->boundingBox, core::aabbox3df(-1, -4.5f, -3, 10.5f, 2, 3));
}

TEST(ParticleRenderData, AFixedBoxLeavesTheComputedOneEmpty) {
  CParticleSystemDriver d;
  d.param<u8>(46) = 1;
  place(d, {{1, 2, 3}});
  d.system->boundingBox = core::aabbox3df(0, 0, 0, 1, 1, 1);
  for (u32 update = 0; update < 2; ++update) {
    applyAll(d);
    EXPECT_EQ(d.system->boundingBox, emptyBox()) << update;
  }
}

TEST(ParticleRenderData, AnEmptyRangeKeepsTheBoxAndTheParticles) {
  CParticleSystemDriver d;
  place(d, {{1, 0, 0}, {5, 0, 0}});
  d.system->particles[0]->cameraDistanceSq = -1.0f;
  const core::aabbox3df before(7, 7, 7, 8, 8, 8);
  d.system->boundingBox = before;
  SParticle* const first = d.system->particles[0];
  d.system->applyRenderData(1, 1);
  EXPECT_EQ(d.system->boundingBox, before);
  EXPECT_EQ(d.system->particles[0], first);
  EXPECT_EQ(first->cameraDistanceSq, -1.0f);
}

TEST(ParticleRenderData, InTheEmittersFrameDistancesAreLocalAndTheBoxIsWorld) {
  CParticleSystemDriver d;
  d.param<u8>(5) = 1;
  // A quarter turn around z, then a move to (100, 0, 0): local (x, y, z)
  // lies at world (100 - y, x, z); the world origin is local (0, 100, 0).
  const f32 emitter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
  std::copy(std::begin(emitter), std::end(emitter), d.transform);
  place(d, {{0, 0, 0}, {0, 100, 0}});
  const std::vector<SParticle*> placed = d.system->particles;
  placed[0]->size.set(2, 4, 6);
  placed[1]->size.set(0, 0, 0);
  applyAll(d);
  EXPECT_FLOAT_EQ(placed[0]->cameraDistanceSq, 10000.0f);
  EXPECT_FLOAT_EQ(placed[1]->cameraDistanceSq, 0.0f);
  // Local box (-1, -2, -3) to (1, 100, 3) in world space.
  EXPECT_EQ(d.system->boundingBox, core::aabbox3df(0, -1, -3, 102, 1, 3));
}

TEST(ParticleRenderData, ASingularEmitterKeepsTheCameraWhereItIs) {
  CParticleSystemDriver d;
  d.param<u8>(5) = 1;
  std::fill(std::begin(d.transform), std::end(d.transform), 0.0f);
  d.view[14] = -2.0f;  // eye at (0, 0, 2)
  place(d, {{0, 0, 5}});
  applyAll(d);
  EXPECT_FLOAT_EQ(d.system->particles[0]->cameraDistanceSq, 9.0f);
}

struct SSortCase {
  s32 sortMode;
  u32 order[3];  // indices of the particles as placed
};

TEST(ParticleRenderData, SortModesOrderByDistanceByAgeOrNotAtAll) {
  // Placed: near and old, far and young, middle and middle-aged.
  const SSortCase cases[] = {
      {1, {1, 2, 0}},  // farthest first
      {2, {0, 2, 1}},  // oldest first
      {0, {0, 1, 2}},  // as they were
      {7, {0, 1, 2}},
  };
  for (const SSortCase& c : cases) {
    CParticleSystemDriver d;
    d.param<s32>(2) = c.sortMode;
    place(d, {{1, 0, 0}, {9, 0, 0}, {5, 0, 0}});
    const f32 ages[] = {0.9f, 0.1f, 0.5f};
    std::vector<SParticle*> placed = d.system->particles;
    for (u32 i = 0; i < 3; ++i) {
      placed[i]->age = ages[i];
      placed[i]->cameraDistanceSq = -1.0f;
    }
    applyAll(d);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(d.system->particles[i], placed[c.order[i]]) << c.sortMode << " " << i;
    // Without a fade only the distance order measures distances.
    EXPECT_EQ(placed[0]->cameraDistanceSq, c.sortMode == 1 ? 1.0f : -1.0f) << c.sortMode;
  }
}

TEST(ParticleRenderData, ResetClampsOnlyTheFarFadeAndStopsStripsBatching) {
  struct SClampCase {
    f32 set;
    f32 after;
  };
  const SClampCase cases[] = {
      {-1.0f, 1.8446743e19f}, {kNaN, 1.8446743e19f}, {3e19f, 1.8446743e19f}, {0.0f, 0.0f}, {50.0f, 50.0f},
  };
  for (const SClampCase& c : cases) {
    CParticleSystemDriver d;
    d.param<f32>(98) = -1.0f;
    d.param<f32>(99) = -2.0f;
    d.param<f32>(100) = c.set;
    d.param<f32>(101) = c.set;
    d.system->reset();
    EXPECT_EQ(d.param<f32>(100), c.after) << c.set;
    EXPECT_EQ(d.param<f32>(101), c.after) << c.set;
    EXPECT_EQ(d.param<f32>(98), -1.0f);
    EXPECT_EQ(d.param<f32>(99), -2.0f);
  }
  // Render kinds: billboards, geometry, strips.
  const u8 batchingAfterReset[] = {1, 1, 0};
  for (s32 kind = 0; kind < 3; ++kind) {
    CParticleSystemDriver d;
    d.param<s32>(3) = kind;
    d.system->reset();
    EXPECT_EQ(d.param<u8>(94), batchingAfterReset[kind]) << kind;
  }
}

TEST(ParticleRenderData, AnUnknownRenderKindIsReportedAtEveryReset) {
  struct SKindCase {
    s32 kind;
    int errors;
  };
  const SKindCase cases[] = {{-1, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 1}, {1000, 1}};
  for (const SKindCase& c : cases) {
    orvane::test::LogCapture log;
    CParticleSystemDriver d;
    d.param<s32>(3) = c.kind;
    d.system->reset();
    const std::string line =
        "unknown particle render kind " + std::to_string(c.kind) + ", the particle system is not drawn.";
    EXPECT_EQ(log.recorder()->count(line, ELL_ERROR), c.errors) << c.kind;
  }
}

TEST(ParticleRenderData, SwitchingBatchingForAllLeavesStripsAlone) {
  CParticleSystemDriver billboards;
  CParticleSystemDriver strips;
  strips.param<s32>(3) = 2;
  strips.system->reset();
  ASSERT_EQ(strips.param<u8>(94), 0);
  // A reset puts a far fade of -1 back to the largest distance.
  billboards.param<f32>(100) = -1.0f;
  strips.param<f32>(100) = -1.0f;

  CParticleSystemManager::getInstance().setSystemsFlag(false);
  EXPECT_EQ(billboards.param<u8>(94), 0);
  EXPECT_EQ(billboards.param<f32>(100), 1.8446743e19f);
  EXPECT_EQ(strips.param<f32>(100), -1.0f);

  // The driver's debug setting switches the same way.
  video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  video::createDriverTweakables(driver.get());
  const auto load = [](bool on) {
    video::getDriverTweakables()->LoadFromText(std::string("<attributes><bool name=\"Particle System batching\" value=\"") +
                                               (on ? "true" : "false") + "\"/></attributes>");
  };
  for (bool on : {false, true, false}) {
    load(on);
    EXPECT_EQ(billboards.param<u8>(94), on ? 1 : 0) << on;
    EXPECT_EQ(strips.param<u8>(94), 0) << on;
  }
  EXPECT_EQ(strips.param<f32>(100), -1.0f);
  load(true);
  video::destroyDriverTweakables();
  scene::CSceneUpdateManager::getInstance().setParticleSystemBatching(true);
}

TEST(ParticleRenderData, BrokenParticlesNeitherBreakTheSortNorTheBox) {
  CParticleSystemDriver d;
  d.param<f32>(100) = 10.0f;
  d.param<f32>(101) = 1000.0f;
  std::vector<core::vector3df> positions;
  for (u32 i = 0; i < 40; ++i)
    positions.emplace_back(i % 3 == 0 ? kNaN : static_cast<f32>(i), 0.0f, 0.0f);
  place(d, positions);
  d.system->particles[1]->size.set(kNaN, kNaN, kNaN);
  applyAll(d);
  // Finite distances come farthest first, the broken ones last.
  f32 previous = std::numeric_limits<f32>::infinity();
  u32 broken = 0;
  for (SParticle* p : d.system->particles) {
    if (std::isnan(p->cameraDistanceSq)) {
      ++broken;
      EXPECT_EQ(p->color[3], 255);
      continue;
    }
    EXPECT_EQ(broken, 0u) << "a finite distance after a broken one";
    EXPECT_LE(p->cameraDistanceSq, previous);
    previous = p->cameraDistanceSq;
  }
  EXPECT_EQ(broken, 14u);
  // Particles 2 to 38 not on a multiple of 3 bound the box (1 has no size).
  EXPECT_EQ(d.system->boundingBox, core::aabbox3df(1.5f, -0.5f, -0.5f, 38.5f, 0.5f, 0.5f));
}

}  // namespace
}  // namespace orvane::collada::ps::test
