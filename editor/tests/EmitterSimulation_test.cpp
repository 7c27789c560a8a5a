// The emitter's per-frame step: emission counts and rates, start delay,
// system lifetime and restart, small and hidden steps, reverse time and
// positions spread along the emitter's path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ParticlesSystem/EmitterInstance.h"
#include "emitterTestSupport.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace emitter_simulation_test {

using cindel::CEmitterInstance;
using cindel::CEmitterInstancePtr;
using cindel::SParticle;
using orvane::core::aabbox3df;
using orvane::core::vector3df;

// An editor emitter under its effect's node, emitting from a point, its
// particles living a minute unless a case says otherwise.
struct SimulationFixture {
  // The members below are initialised before this body runs, so the emitter and its parent already
  // exist here. Giving both life times the same value leaves nothing to chance: a particle dies
  // only when a case wants it to.
  SimulationFixture() {
    emitter->setShape(cindel::IEmitterShapePtr(new cindel::CEmitter_Point(vector3df(0, 0, 0))));
    emitter->setMinLifeTime(60000);
    emitter->setMaxLifeTime(60000);
    parent->addChild(emitter.get());
  }
  void setRates(uint32_t min, uint32_t max) {
    emitter->setMinParticlesPerSecond(min);
    emitter->setMaxParticlesPerSecond(max);
  }
  // Frames of ms milliseconds each, through the scene's animation entry.
  void run(int frames, float ms) {
    for (int i = 0; i < frames; ++i) emitter->onAnimate(ms);
  }

  orvane::scene::CEmptySceneNodePtr parent{new orvane::scene::CEmptySceneNode()};
  CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
};

// The first step normally emits one particle at once. With zero rates even that must not happen,
// and no time may be saved up that would burst out when the rate is raised later.
TEST(EmitterSimulation, ZeroRatesNeverEmitAndKeepNothingAccumulated) {
  SimulationFixture f;
  f.setRates(0, 0);
  f.run(100, 16.0f);
  EXPECT_EQ(f.emitter->getParticleCount(), 0);
  EXPECT_EQ(f.emitter->getEmissionAccumulator(), 0.0f);
}

TEST(EmitterSimulation, FirstStepAfterConstructionOrRestartEmitsOne) {
  SimulationFixture f;
  f.setRates(10, 10);
  f.run(1, 1.0f);  // 1 ms at 10 a second is far below one particle
  EXPECT_EQ(f.emitter->getParticleCount(), 1);
  f.run(1, 1.0f);
  EXPECT_EQ(f.emitter->getParticleCount(), 1);

  // A restart drops the living particles and also brings back the immediate first emission, so the
  // next 1 ms step emits again although it is worth only 0.01 of a particle.
  f.emitter->restart(true);
  EXPECT_EQ(f.emitter->getParticleCount(), 0);
  f.run(1, 1.0f);
  EXPECT_EQ(f.emitter->getParticleCount(), 1);
}

TEST(EmitterSimulation, RateTenInSixteenMillisecondStepsEmitsAboutEveryHundredMilliseconds) {
  SimulationFixture f;
  f.setRates(10, 10);
  f.run(1, 16.0f);  // the first emits at once
  ASSERT_EQ(f.emitter->getParticleCount(), 1);
  // One second more: ten more particles, give or take the step's 16 ms.
  f.run(63, 16.0f);
  EXPECT_GE(f.emitter->getParticleCount(), 10);
  EXPECT_LE(f.emitter->getParticleCount(), 11);
  // The accumulator is time in seconds. What remains after a step is less than one period, 1 / 10
  // s, with a little room for rounding.
  EXPECT_LT(f.emitter->getEmissionAccumulator(), 0.1f + 1e-4f);
}

// Two limits apply to one step. At 12 a second, 5 s would be worth 60 particles, but a step emits
// no more than the maximum rate, so g ends with 1 + 12. The pool holds 500: f already has 495, so
// of the 12 allowed only 5 find a place.
TEST(EmitterSimulation, OneLongStepEmitsAtMostTheMaximumRateAndTheFreePlaces) {
  SimulationFixture f;
  f.setRates(494, 494);
  f.run(1, 1.0f);
  f.run(1, 1000.0f);
  ASSERT_EQ(f.emitter->getParticleCount(), 495);

  SimulationFixture g;
  g.setRates(12, 12);
  g.run(1, 1.0f);
  g.run(1, 5000.0f);
  EXPECT_EQ(g.emitter->getParticleCount(), 1 + 12);

  f.setRates(12, 12);
  f.run(1, 5000.0f);
  EXPECT_EQ(f.emitter->getParticleCount(), 500);
}

// The step is 1e6 s at 4e9 a second, or 4e15 particles, far more than a 32-bit count can hold. The
// life time of about 4.29e6 s outlasts the step, so the first particle is still there and 499
// places get filled.
TEST(EmitterSimulation, AHugeAccumulatedTimeEmitsOnlyTheFreePlaces) {
  SimulationFixture f;
  f.setRates(4000000000u, 4000000000u);
  f.emitter->setMinLifeTime(4294967295u);
  f.emitter->setMaxLifeTime(4294967295u);
  f.run(1, 1.0f);
  f.run(1, 1.0e9f);
  EXPECT_EQ(f.emitter->getParticleCount(), 500);
}

TEST(EmitterSimulation, StartDelayHoldsEmissionAndSystemAgeingForItsLength) {
  SimulationFixture f;
  f.setRates(10, 10);
  f.emitter->setStartDelay(1000);
  f.run(62, 16.0f);  // 992 ms
  EXPECT_EQ(f.emitter->getParticleCount(), 0);
  EXPECT_EQ(f.emitter->getSystemAge(), 0u);
  // The delay of 1000 ms runs out within these two frames, which end at 1024 ms. Emission then
  // starts with the usual single particle, and the system's age counts from there, not from the
  // first frame.
  f.run(2, 16.0f);
  EXPECT_EQ(f.emitter->getParticleCount(), 1);
  EXPECT_GT(f.emitter->getSystemAge(), 0u);
}

TEST(EmitterSimulation, AFiniteSystemStopsEmittingAndFinishesWithItsLastParticle) {
  SimulationFixture f;
  f.setRates(10, 10);
  f.emitter->setMinLifeTime(500);
  f.emitter->setMaxLifeTime(500);
  f.emitter->setSysMinLifeTime(2000);
  f.emitter->setSysMaxLifeTime(2000);
  // The system's life time is settled when the timers are reset, so this call has to follow the
  // setters.
  f.emitter->resetTimers();
  f.run(126, 16.0f);  // 2016 ms: the system has just expired
  const int atExpiry = f.emitter->getParticleCount();
  EXPECT_GT(atExpiry, 0);
  // Expiry only stops the emission. The system counts as finished once its last particle is gone
  // as well, here no more than 500 ms later.
  EXPECT_FALSE(f.emitter->isFinished());
  f.run(40, 16.0f);  // 640 ms: every particle has outlived its 500 ms
  EXPECT_EQ(f.emitter->getParticleCount(), 0);
  EXPECT_TRUE(f.emitter->isFinished());
  // A finished system with no restart time stays empty however long it is stepped.
  f.run(100, 16.0f);
  EXPECT_EQ(f.emitter->getParticleCount(), 0);
}

// At one particle a second, the 200 ms run can show only its immediate first particle, and that
// one dies after 100 ms. A particle seen later therefore marks a restart.
TEST(EmitterSimulation, ARestartingSystemRestartsAboutItsWaitAfterExpiryAndEmitsOneAtOnce) {
  SimulationFixture f;
  f.setRates(1, 1);  // one a second: only the first emission of a run shows
  f.emitter->setMinLifeTime(100);
  f.emitter->setMaxLifeTime(100);
  f.emitter->setSysMinLifeTime(200);
  f.emitter->setSysMaxLifeTime(200);
  f.emitter->setRestartTimeMin(500);
  f.emitter->setRestartTimeMax(500);
  f.emitter->resetTimers();
  f.run(1, 10.0f);
  ASSERT_EQ(f.emitter->getParticleCount(), 1);
  // Expired after 200 ms; then waiting 500 ms. 600 ms in, no new particle.
  f.run(59, 10.0f);
  EXPECT_EQ(f.emitter->getParticleCount(), 0);
  EXPECT_FALSE(f.emitter->isFinished());  // it restarts itself
  int step = 0;
  // Counts 10 ms frames until a particle appears. The limit of 100 lets the loop end, and the
  // checks below fail, if no restart ever comes.
  while (f.emitter->getParticleCount() == 0 && step < 100) {
    f.run(1, 10.0f);
    ++step;
  }
  // Expiry at 210 ms plus the 500 ms wait: the restart comes near 720 ms.
  const int restartedAtMs = 600 + 10 * step;
  EXPECT_GE(restartedAtMs, 700);
  EXPECT_LE(restartedAtMs, 740);
  EXPECT_EQ(f.emitter->getParticleCount(), 1);
}

// The variants are a step of 5e-7 s, a hidden emitter and a paused one. The latter two get frames
// of a whole second, which would otherwise emit more particles and age everything visibly.
TEST(EmitterSimulation, TinyStepsAndHiddenOrPausedEmittersChangeNothing) {
  for (const int variant : {0, 1, 2}) {
    SimulationFixture f;
    f.setRates(10, 10);
    f.emitter->setStartDelay(100);
    f.run(10, 16.0f);  // past the delay, one particle
    ASSERT_EQ(f.emitter->getParticleCount(), 1);
    // The state is noted while the emitter is running, with one particle alive, and compared for
    // exact equality afterwards: a skipped step may not add even a tiny amount.
    const uint32_t age = f.emitter->getSystemAge();
    const int32_t delay = f.emitter->getStartDelayTimer();
    const float particleAge = f.emitter->getParticles()[0].age;
    const float accumulated = f.emitter->getEmissionAccumulator();
    float ms = 1000.0f;
    if (variant == 0) ms = 0.0005f;  // 5e-7 s
    if (variant == 1) f.emitter->setVisible(false);
    if (variant == 2) f.emitter->setPaused(true);
    f.run(5, ms);
    EXPECT_EQ(f.emitter->getSystemAge(), age) << variant;
    EXPECT_EQ(f.emitter->getStartDelayTimer(), delay) << variant;
    EXPECT_EQ(f.emitter->getParticles()[0].age, particleAge) << variant;
    EXPECT_EQ(f.emitter->getEmissionAccumulator(), accumulated) << variant;
    EXPECT_EQ(f.emitter->getParticleCount(), 1) << variant;
  }
}

// Time runs backwards here, so a particle enters at age 0.3 s, at the place where its life would
// end, and is taken out once its age falls below 0. There is no immediate first emission in this
// direction: after 112 ms only the particle of the first 100 ms period exists.
TEST(EmitterSimulation, InReverseTimeAParticleIsBornAtTheEndOfItsLifeAndDiesBelowAgeZero) {
  SimulationFixture f;
  f.setRates(10, 10);
  f.emitter->setMinLifeTime(300);
  f.emitter->setMaxLifeTime(300);
  f.emitter->setDirection(vector3df(0.001f, 0, 0));
  cindel::g_ReverseTime = true;
  f.run(7, 16.0f);  // 112 ms: a period of 100 ms has passed
  ASSERT_EQ(f.emitter->getParticleCount(), 1);
  const cindel::SParticle& born = f.emitter->getParticles()[0];
  // Born at 0.3 s and aged backwards by one 16 ms step.
  EXPECT_NEAR(born.age, 0.3f - 0.016f, 1e-4f);
  // Placed where its 300 ms of motion along x would end, then one step back.
  EXPECT_NEAR(born.position.X, 0.3f - 0.016f, 1e-3f);
  // With the rates at zero no new births can hide the death. The particle has 284 ms left and the
  // frames go back 320 ms.
  f.emitter->setMinParticlesPerSecond(0);
  f.emitter->setMaxParticlesPerSecond(0);
  f.run(20, 16.0f);  // 320 ms further back
  EXPECT_EQ(f.emitter->getParticleCount(), 0);
  cindel::g_ReverseTime = false;
}

// To be placed at the end of its life, a particle with a direction track has to be moved along the
// track for about 4.29e6 s. At 16 ms a step that would be some 268 million steps, so the number of
// steps must have a bound for the test to end in reasonable time.
TEST(EmitterSimulation, AReversedParticleOfTheLongestLifeFollowsItsDirectionTrackInBoundedSteps) {
  SimulationFixture f;
  f.setRates(10, 10);
  f.emitter->setMinLifeTime(4294967295u);
  f.emitter->setMaxLifeTime(4294967295u);
  f.emitter->createDirAnim()->setNumKeyFrames(2);
  cindel::g_ReverseTime = true;
  f.run(7, 16.0f);
  // The flag is global and would carry over into later tests. It is put back before the ASSERT
  // below, which leaves the function at once when it fails.
  cindel::g_ReverseTime = false;
  ASSERT_EQ(f.emitter->getParticleCount(), 1);
  // Floats of this size lie 0.5 apart, so the step of 0.016 s is lost in rounding and the
  // tolerance has to be wider than one such gap.
  EXPECT_NEAR(f.emitter->getParticles()[0].age, 4294967.295f - 0.016f, 1.0f);
  EXPECT_TRUE(std::isfinite(f.emitter->getParticles()[0].position.X));
}

TEST(EmitterSimulation, GeneratedPositionsSpreadAlongTheEmittersPathSinceTheLastStep) {
  SimulationFixture f;
  f.setRates(8, 8);
  f.emitter->setDirection(vector3df(0, 0, 0));
  f.emitter->setGenerateInterpPos(true);
  // This step also uses up the immediate first emission, so that after clearing the pool the
  // one-second step gives exactly 8 particles.
  f.run(1, 1.0f);  // the first particle; the last position is the origin
  f.emitter->clearParticles();
  f.emitter->setPosition(vector3df(10, 0, 0));
  f.run(1, 1000.0f);
  const int n = f.emitter->getParticleCount();
  ASSERT_EQ(n, 8);
  for (int i = 0; i < n; ++i) {
    // Particle i sits at the node's new place less i/n of the move.
    const float expected = 10.0f - 10.0f * static_cast<float>(i) / static_cast<float>(n);
    EXPECT_NEAR(f.emitter->getParticles()[i].position.X, expected, 1e-4f) << i;
    EXPECT_NEAR(f.emitter->getParticles()[i].position.Y, 0.0f, 1e-6f) << i;
  }
}

TEST(EmitterSimulation, BadSettingsNeitherTrapNorOverrun) {
  SimulationFixture f;
  f.setRates(50, 5);  // maximum below minimum: the minimum rate, capped by the maximum
  f.emitter->setMinLifeTime(3000);
  f.emitter->setMaxLifeTime(1000);
  f.emitter->setSysMinLifeTime(5000);
  f.emitter->setSysMaxLifeTime(10);
  f.emitter->setTextureCoordinatesSets(0);
  // The NaN values and the reversed or negative ranges from here on are not checked one by one.
  // They are there to show that emission still gives the right count, life and texture set.
  f.emitter->setDirection(vector3df(std::nanf(""), 0, 0));
  f.emitter->setParticleWidth(std::nanf(""));
  f.emitter->setSizeVariation(-20);
  f.emitter->setInitialRotMin(90);
  f.emitter->setInitialRotMax(-90);
  f.emitter->setSpeedVariation(50);
  f.emitter->setMaxAngleDegXY(-30);
  f.emitter->resetTimers();
  // With the maximum below the minimum the minimum is taken, for the system's life here and for
  // the particles' 3 s below.
  EXPECT_EQ(f.emitter->getSystemLifeTime(), 5000u);
  f.run(1, 1.0f);
  f.run(1, 1000.0f);
  // The rate used is the minimum of 50 a second, but one step may emit only the maximum of 5, in
  // addition to the particle of the first step.
  ASSERT_EQ(f.emitter->getParticleCount(), 1 + 5);
  for (int i = 0; i < f.emitter->getParticleCount(); ++i) {
    EXPECT_FLOAT_EQ(f.emitter->getParticles()[i].lifeTime, 3.0f);
    EXPECT_EQ(f.emitter->getParticles()[i].uvSet, 0);
  }
}

TEST(EmitterSimulation, ParticlesDrawTheirTextureSetAmongThoseInUse) {
  SimulationFixture f;
  f.setRates(400, 400);
  f.emitter->setTextureCoordinatesSets(3);
  f.run(1, 1.0f);
  f.run(1, 1000.0f);
  bool seen[3] = {false, false, false};
  for (int i = 0; i < f.emitter->getParticleCount(); ++i) {
    const int set = f.emitter->getParticles()[i].uvSet;
    // These two are ASSERTs because the value indexes an array of three right after them.
    ASSERT_GE(set, 0);
    ASSERT_LT(set, 3);
    seen[set] = true;
  }
  // With some 400 particles drawing among three sets, an even draw practically cannot miss one of
  // them.
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// A frame's step as each record taking its own update, then the dead taken
// out (the last record moved into the gap), then the box of the survivors
// (their positions from the emitter's origin, or from its place in the
// world for world-space particles, brought back into the emitter's space).
struct SReferenceStep {
  std::vector<SParticle> records;
  aabbox3df box;
};

// Must be called before the emitter's own frame, since it starts from the records as they stand.
// It works on copies, so the pool itself is left as it was for onAnimate to step.
SReferenceStep ReferenceStep(CEmitterInstance& emitter, float dt) {
  SReferenceStep step;
  cindel::CFpsParticleArray& pool = emitter.getParticles();
  for (int i = 0; i < pool.getCount(); ++i) step.records.push_back(pool[i]);
  for (SParticle& record : step.records) record.update(dt);
  // The index stays put after a removal, because the record moved into the gap has not been looked
  // at yet. If B is dead in A, B, C, D, the result is A, D, C. The order counts, as the test
  // compares records by index.
  for (size_t i = 0; i < step.records.size();) {
    if (step.records[i].alive) {
      ++i;
      continue;
    }
    step.records[i] = step.records.back();
    step.records.pop_back();
  }
  const orvane::core::matrix4& absolute = emitter.getAbsoluteTransformation();
  // The box starts from this one point and not from the first particle, so it includes the
  // emitter's origin and is well defined with no survivors at all.
  step.box.reset(emitter.getGlobalParticles() ? absolute.getTranslation() : vector3df(0, 0, 0));
  for (const SParticle& record : step.records) step.box.addInternalPoint(record.position);
  if (emitter.getGlobalParticles()) {
    orvane::core::matrix4 inverse;
    // If the transformation has no inverse, the box stays in world coordinates.
    if (absolute.getInverse(inverse)) inverse.transformBoxEx(step.box);
  }
  return step;
}

// Compares for exact equality, component by component, so that a failure names the axis as well as
// the quantity.
void ExpectSameVector(const vector3df& actual, const vector3df& expected, const char* what) {
  EXPECT_EQ(actual.X, expected.X) << what;
  EXPECT_EQ(actual.Y, expected.Y) << what;
  EXPECT_EQ(actual.Z, expected.Z) << what;
}

// Compares the emitter's frame with ReferenceStep for exact equality, over 120 frames and four
// mixes of tracks, force fields and spaces. The emitter may arrange its work differently inside,
// but it has to give the same floats and the same order of records.
TEST(EmitterSimulation, AFrameStepsEveryRecordThenRemovesTheDeadThenBoundsTheSurvivors) {
  // Force fields by bit: 1 gravity, 2 spin, 4 attraction, 8 rotation.
  struct SCase {
    const char* name;
    bool tracks;
    bool influences;
    unsigned fields;
    bool global;
    vector3df parentScale;
    // Whether to add a record that has no emitter, and so no tracks or force fields to look up.
    bool strayRecord;
  };
  const SCase cases[] = {
      {"tracks, gravity and spin under a stretching parent", true, false, 1 | 2, false, vector3df(2, 3, 1), false},
      {"attraction and rotation in world space", false, false, 4 | 8, true, vector3df(1, 1, 1), false},
      {"everything with a record of no emitter", true, true, 1 | 2 | 4 | 8, false, vector3df(1, 0.5f, 2), true},
      {"bare", false, false, 0, true, vector3df(1, 1, 1), true},
  };
  for (const SCase& c : cases) {
    orvane::scene::CEmptySceneNodePtr parent(new orvane::scene::CEmptySceneNode());
    parent->setScale(c.parentScale);
    const CEmitterInstancePtr emitter(
        new CEmitterInstance(true, -1, vector3df(3, 1, -2), vector3df(0, 0.5f, 0), vector3df(1, 1, 1)));
    parent->addChild(emitter.get());
    emitter->setShape(cindel::IEmitterShapePtr(
        new cindel::CEmitter_Box(orvane::core::aabbox3df(-5.0f, -1.0f, -4.0f, 5.0f, 1.0f, 4.0f))));
    emitter->setGlobalParticles(c.global);
    emitter->setDirection(vector3df(0.001f, 0.002f, -0.0005f));
    emitter->setMaxAngleDegXY(40);
    emitter->setMinLifeTime(1000);
    emitter->setMaxLifeTime(4000);
    emitter->setMinParticlesPerSecond(300);
    emitter->setMaxParticlesPerSecond(300);
    if (c.tracks) {
      cindel::CPSAnim_Color* colours = emitter->createColorAnim();
      // Keys 2 and 3 share the time 0.3, so the stretch between them has length zero. The colour
      // has to be found there without dividing by that length.
      colours->setNumKeyFrames(5);
      colours->setKeyFrame(2, 0.3f, 255, 40, 0, 200);
      colours->setKeyFrame(3, 0.3f, 10, 250, 30, 100);  // two keys at one time
      colours->setKeyFrame(4, 0.9f, 0, 0, 255, 0);
      cindel::CPSAnim_Size* sizes = emitter->createSizeAnim();
      sizes->setNumKeyFrames(4);
      sizes->setKeyFrame(1, 0.1f, 0, 0);
      sizes->setKeyFrame(2, 0.5f, 3, 0.5f);
      sizes->setKeyFrame(3, 0.8f, 0.25f, 4);
      cindel::CPSAnim_Dir* directions = emitter->createDirAnim();
      directions->setNumKeyFrames(5);
      for (int key = 2; key < 5; ++key) {
        directions->setKeyFrame(key, 0.2f * static_cast<float>(key), 0.001f * static_cast<float>(key), -0.002f,
                                0.0005f);
      }
    }
    if (c.influences) {
      cindel::CPSAnim_CSInfluences* influences = emitter->createCSInfluences();
      constexpr int kPosition = cindel::CPSAnim_CSInfluences::CHANNEL_POSITION;
      influences->setNumKeys(kPosition, 3);
      influences->setKeyTime(kPosition, 1, 0.4f);
      influences->setLocalWeight(kPosition, 1, 1.0f);
      influences->setKeyTime(kPosition, 2, 0.7f);
      influences->setLocalWeight(kPosition, 2, 0.3f);
    }
    if (c.fields & 1) emitter->addForceField(emitter->createGravity(vector3df(0, -0.004f, 0.001f), 0.2f, 0.8f));
    if (c.fields & 2) emitter->addForceField(emitter->createSpin(-90, 270, 0.0f, 1.0f));
    if (c.fields & 4) {
      emitter->addForceField(emitter->createAttraction(vector3df(1, 2, 3), 0.5f, true, true, false, true));
    }
    if (c.fields & 8) {
      emitter->addForceField(
          emitter->createRotation(vector3df(0, 0, 30), vector3df(10, 0, 90), vector3df(1, 0, 0), 0.1f, 0.9f));
    }
    emitter->onAnimate(1.0f);
    // Gives about 300 particles whose ages spread from 0 to 1 s and whose lives run from 1 to 4 s,
    // so deaths are scattered over the compared frames instead of falling together.
    emitter->onAnimate(1000.0f);
    // No more births: the frames below only step, remove and bound.
    emitter->setMinParticlesPerSecond(0);
    emitter->setMaxParticlesPerSecond(0);
    if (c.strayRecord) {
      SParticle& stray = *emitter->getParticles().add();
      // The record is initialised first, without an emitter, and then given its life and motion.
      // It goes straight into the pool, which has room for it beside the roughly 300 others.
      stray.init(nullptr);
      stray.lifeTime = 0.5f;
      stray.position = vector3df(40, -30, 20);
      stray.velocity = vector3df(0.01f, 0, 0);
    }
    const int start = emitter->getParticleCount();
    ASSERT_GT(start, 250) << c.name;

    const float ms = 16.0f;
    // The reference needs the step in seconds as exactly the float the emitter works with, since
    // ages and positions are compared without tolerance.
    const float dt = ms * 0.001f;
    for (int frame = 0; frame < 120; ++frame) {
      // The order matters: onAnimate changes the pool in place, so the expected result has to be
      // worked out first.
      const SReferenceStep expected = ReferenceStep(*emitter, dt);
      emitter->onAnimate(ms);
      const cindel::CFpsParticleArray& pool = emitter->getParticles();
      // An ASSERT, because the loop below uses the pool's count to index the expected records.
      ASSERT_EQ(pool.getCount(), static_cast<int>(expected.records.size())) << c.name << ", frame " << frame;
      for (int i = 0; i < pool.getCount(); ++i) {
        SCOPED_TRACE(testing::Message() << c.name << ", frame " << frame << ", record " << i);
        const SParticle& actual = pool[i];
        const SParticle& wanted = expected.records[i];
        EXPECT_EQ(actual.age, wanted.age);
        ExpectSameVector(actual.position, wanted.position, "position");
        ExpectSameVector(actual.lastPosition, wanted.lastPosition, "last position");
        ExpectSameVector(actual.velocity, wanted.velocity, "velocity");
        EXPECT_EQ(actual.color.color, wanted.color.color);
        EXPECT_EQ(actual.width, wanted.width);
        EXPECT_EQ(actual.height, wanted.height);
        EXPECT_EQ(actual.spinAngle, wanted.spinAngle);
        EXPECT_EQ(actual.localWeight, wanted.localWeight);
        // Stops at the first record that differs. Errors carry over from frame to frame, and the
        // rest would bury the one that tells where it began.
        if (testing::Test::HasFailure()) return;
      }
      ExpectSameVector(emitter->getBoundingBox().MinCorner, expected.box.MinCorner, "box minimum");
      ExpectSameVector(emitter->getBoundingBox().MaxCorner, expected.box.MaxCorner, "box maximum");
    }
    // Lives of 1 to 4 s, 2.92 s of them spent at the end: the frames saw deaths, and
    // the stray record's half second ran out.
    EXPECT_LT(emitter->getParticleCount(), start) << c.name;
    // Survivors at the end mean that the comparison had records to work on through all the frames.
    EXPECT_GT(emitter->getParticleCount(), 0) << c.name;
  }
}

}  // namespace emitter_simulation_test
