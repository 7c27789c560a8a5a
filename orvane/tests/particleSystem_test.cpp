// The particle system object: parameters by id, the update with its
// level-of-detail rules, the kill walk, track key times, generation, life,
// size and motion, driven as its scene node would drive it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/collada/CTimelineController.h"
#include "orvane/collada/CTimelineControllerProxy.h"
#include "orvane/scene/CSceneUpdateManager.h"
#include "orvane/video/driverTweakables.h"
#include "particleSystemTestSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::collada::ps::test {
namespace {

// The manager is one singleton for the whole test program, so its allocated and reserved counts
// and its time override carry over from test to test. Tests therefore read a count before they
// create a driver and compare against that baseline, and a test that sets the override puts it
// back to zero.
CParticleSystemManager& manager() { return CParticleSystemManager::getInstance(); }

// A system that keeps what it bears: long lives, room for `maximum`.
void setLongLived(CParticleSystemDriver& d, f32 rate, u32 maximum) {
  // Id 8 is the birth rate per second, 14 the most particles the system may hold and 76 the
  // lifetime in seconds. At 100 s nothing dies during the few short updates a test runs, so the
  // particle count shows births alone.
  d.param<f32>(8) = rate;
  d.param<u32>(14) = maximum;
  d.param<f32>(76) = 100.0f;
}

// ---------------------------------------------------------------------------
// Parameters.

TEST(ParticleParameters, EveryIdAnswersAndTheTableEqualsTheSlowPath) {
  CParticleSystemDriver d;
  // Creating the driver's system is what has to fill the table. If it were empty, both lookups
  // below would take the slow path and agree without testing anything.
  ASSERT_TRUE(isParameterTableFilled());
  for (s32 id = 0; id < kParticleParameterCount; ++id) {
    void* fast = d.system->getParameter(id);
    EXPECT_NE(fast, nullptr) << id;
    EXPECT_EQ(fast, d.system->findParameter(id)) << id;
  }
  // These four ids are tied to named members, because the loop above would also pass if both
  // lookups agreed on a wrong address.
  EXPECT_EQ(d.system->getParameter(103), &d.system->updateRateLodTrack);
  EXPECT_EQ(d.system->getParameter(14), &d.system->maximumParticles);
  EXPECT_EQ(d.system->getParameter(1), &d.system->forces);
  EXPECT_EQ(d.system->getParameter(102), d.system->lodRange);
}

// The ids lie just past the last parameter, far past it, below zero and at both ends of the
// integer range. An unchecked index into the table would read outside it for each of them.
TEST(ParticleParameters, IdsOutsideTheBlockAnswerNull) {
  CParticleSystemDriver d;
  for (const s32 id : {112, 200, -1, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()}) {
    EXPECT_EQ(d.system->getParameter(id), nullptr) << id;
    EXPECT_EQ(d.system->findParameter(id), nullptr) << id;
  }
}

// A table of exactly 112 entries answers for every id; one of 111 or 113 is
// not used, and neither is a negative entry: the parts answer instead. Ids
// that no part and no member of the system's own list (0, 3, 5, 6, 7, 39,
// 102, 103, 106 to 109) owns answer null either way.
TEST(ParticleParameters, OnlyATableOfExactly112EntriesIsUsed) {
  CParticleSystemDriver d;
  // A copy of the real table is kept to build the altered ones from and to restore at the end,
  // since the table is shared by every system.
  const std::vector<s32> filled = getParameterOffsetTable();
  ASSERT_EQ(filled.size(), 112u);
  // Id 14 pointed at parameter 15's storage shows when the table is read.
  std::vector<s32> marked = filled;
  marked[14] = filled[15];
  // A negative entry sends this one id to the slow path while the rest of the table stays in use.
  marked[20] = -1;
  void* const capacity = d.system->getParameter(15);
  struct SCase {
    size_t size;
    bool used;
  };
  for (const SCase& c : {SCase{112, true}, SCase{111, false}, SCase{113, false}}) {
    std::vector<s32> table = marked;
    // Shrinking to 111 drops the last entry; growing to 113 pads with a valid offset, so a refusal
    // can come from the size alone and not from a bad entry.
    table.resize(c.size, filled[0]);
    setParameterOffsetTable(table);
    EXPECT_EQ(d.system->getParameter(14), c.used ? capacity : &d.system->maximumParticles) << c.size;
    EXPECT_EQ(d.system->getParameter(20), d.system->findParameter(20)) << c.size;
    // With 113 entries id 112 has a slot in the table, and it still has to answer null.
    for (const s32 id : {-1, 112, 113})
      EXPECT_EQ(d.system->getParameter(id), nullptr) << c.size << " id " << id;
  }
  // Later tests read the same table, so the real one goes back before this test ends. The loop
  // then confirms that both lookups agree again.
  setParameterOffsetTable(filled);
  for (s32 id = 0; id < kParticleParameterCount; ++id) ASSERT_EQ(d.system->getParameter(id), d.system->findParameter(id));
}

// Run under ThreadSanitizer, this shows the table is filled once and read
// safely while other threads create systems.
TEST(ParticleParameters, ThreadsCreatingSystemsShareOneTable) {
  // ASSERT_EQ returns from the lambda when it fails, which ends the work of that one thread and
  // leaves the other running.
  auto work = [] {
    for (int i = 0; i < 20; ++i) {
      CParticleSystemDriver d;
      for (s32 id = 0; id < kParticleParameterCount; ++id) ASSERT_EQ(d.system->getParameter(id), d.system->findParameter(id));
    }
  };
  std::thread a(work);
  std::thread b(work);
  // Both threads must be joined before they go out of scope, because destroying a joinable
  // std::thread terminates the program.
  a.join();
  b.join();
}

// ---------------------------------------------------------------------------
// Update.

TEST(ParticleUpdate, AllDyingLeavesTheSystemEmptyInactiveAndThePoolWhole) {
  // Read before the driver exists, so the differences below count this system's records alone.
  const u32 allocated = manager().getAllocatedCount();
  CParticleSystemDriver d;
  d.param<f32>(8) = 80.0f;
  d.param<u32>(14) = 10;
  d.param<f32>(76) = 0.1f;
  d.system->reset();
  // 80 per second over 0.05 s makes exactly 4 births. The oldest is then 0.05 s old, short of the
  // 0.1 s lifetime, so none dies yet.
  d.system->update(0.05f);
  EXPECT_EQ(d.count(), 4u);
  EXPECT_TRUE(d.system->isActive());
  EXPECT_EQ(manager().getAllocatedCount(), allocated + 4);
  // With the rate at zero no newborn can replace the dead, and the 0.2 s step carries every age
  // past 0.1 s.
  d.param<f32>(8) = 0.0f;
  d.system->update(0.2f);
  EXPECT_EQ(d.count(), 0u);
  EXPECT_FALSE(d.system->isActive());
  EXPECT_EQ(manager().getAllocatedCount(), allocated);
}

// Activity is decided in update, not in reset. The reset drops the particles and their storage at
// once, but the flag keeps its old value until an update finds the system empty.
TEST(ParticleUpdate, AResetActiveSystemTurnsInactiveAtItsNextUpdate) {
  CParticleSystemDriver d;
  setLongLived(d, 100.0f, 10);
  d.system->reset();
  d.system->update(0.05f);
  ASSERT_TRUE(d.system->isActive());
  // The rate is cleared before the reset; otherwise the following update would bear particles
  // again and the system would stay active.
  d.param<f32>(8) = 0.0f;
  d.system->reset();
  EXPECT_TRUE(d.system->isActive()) << "reset leaves the flag to the next update";
  EXPECT_EQ(d.system->particles.capacity(), 0u) << "an active system gives its storage back";
  d.system->update(0.05f);
  EXPECT_FALSE(d.system->isActive());
}

TEST(ParticleUpdate, ParticlesBornDeadDieInTheirOwnUpdate) {
  // A long frame must not revive a particle born dead.
  for (const f32 lifetime : {0.0f, -1.0f}) {
    // At 10 per second these steps ask for 1, 10 and 15 births. That stays under the maximum of
    // 20, so the cap plays no part in the result.
    for (const f32 dt : {0.1f, 1.0f, 1.5f}) {
      const u32 allocated = manager().getAllocatedCount();
      CParticleSystemDriver d;
      d.param<f32>(8) = 10.0f;
      d.param<u32>(14) = 20;
      d.param<f32>(76) = lifetime;
      d.system->reset();
      d.system->update(dt);
      EXPECT_EQ(d.count(), 0u) << lifetime << " " << dt;
      EXPECT_FALSE(d.system->isActive()) << lifetime << " " << dt;
      // The records taken for the stillborn particles must be back in the pool within the same
      // update, or a system like this would drain it frame by frame.
      EXPECT_EQ(manager().getAllocatedCount(), allocated);
    }
  }
}

// The distance is mapped from the near to far range onto a fraction, with near giving 0. When both
// limits are equal that division would be by zero, so the result is fixed at 0 whatever the
// distance.
TEST(ParticleUpdate, LodDistanceFollowsTheCameraUnlessNearEqualsFar) {
  CParticleSystemDriver d;
  d.view[14] = -300.0f;  // the camera stands at (0, 0, 300)
  d.system->update(0.01f);
  // The emitter is at the origin, 300 units from the camera. With near at 50 and far at 500 this
  // gives 250 / 450, about 0.556.
  EXPECT_FLOAT_EQ(d.system->lodDistance, (300.0f - 50.0f) / (500.0f - 50.0f));
  d.view[14] = -10.0f;  // nearer than near: 0
  d.system->update(0.01f);
  EXPECT_EQ(d.system->lodDistance, 0.0f);

  CParticleSystemDriver same;
  same.system->lodRange[0] = 100.0f;
  same.system->lodRange[1] = 100.0f;
  // Both distances lie beyond the shared limit of 100, where a plain quotient would be infinite.
  for (const f32 z : {-300.0f, -1000.0f}) {
    same.view[14] = z;
    same.system->update(0.01f);
    EXPECT_EQ(same.system->lodDistance, 0.0f);
  }
}

// Short frames are added up and the system runs once the sum reaches the track's value. Frames of
// 0.04 s against a threshold of 0.1 sum to 0.04, 0.08 and 0.12, so the third and the sixth frame
// run.
TEST(ParticleUpdate, UpdateRateLodGathersFrameTimeUntilTheThreshold) {
  CParticleSystemDriver d;
  d.param<f32>(8) = 0.0f;
  // Both keys hold the same value, so the threshold does not depend on where along the track it is
  // read.
  auto track = makeFloatTrack({0, 1000}, {0.1f, 0.1f});
  d.bind(103, *track);
  d.system->reset();
  // The clock moves by the length of the frame that runs, not by the gathered sum: it gains 0.04
  // at frame 2 and again at frame 5, while deltaTime there is the whole 0.12.
  const f32 times[] = {0.0f, 0.0f, 0.04f, 0.04f, 0.04f, 0.08f};
  for (int frame = 0; frame < 6; ++frame) {
    d.system->update(0.04f);
    EXPECT_FLOAT_EQ(d.system->time, times[frame]) << "frame " << frame;
    if (frame == 2 || frame == 5) {
      EXPECT_FLOAT_EQ(d.system->deltaTime, 0.12f) << "frame " << frame;
    }
  }
}

// A rate value of 5 stops the update instead of acting as a threshold of 5 s: no time is gathered
// and the clock stands still. The system reads as inactive although it keeps its 4 particles, so
// inactive does not imply empty.
TEST(ParticleUpdate, UpdateRateLodOfFiveFreezesTheSystem) {
  CParticleSystemDriver d;
  setLongLived(d, 100.0f, 10);
  d.system->reset();
  // 100 per second over 0.04 s bears the 4 particles that have to survive the freeze.
  d.system->update(0.04f);
  ASSERT_TRUE(d.system->isActive());
  auto track = makeFloatTrack({0, 1000}, {5.0f, 5.0f});
  d.bind(103, *track);
  d.system->update(0.04f);
  EXPECT_FALSE(d.system->isActive());
  EXPECT_FLOAT_EQ(d.system->time, 0.04f);
  EXPECT_EQ(d.system->accumulatedTime, 0.0f);
  EXPECT_EQ(d.count(), 4u);
}

// A nonzero override stands in for the time passed to update, and zero turns it off. The clock
// shows which was used: 0.25 after the first update and 0.25 + 0.5 = 0.75 after the second, with
// the 0.01 s arguments ignored.
TEST(ParticleUpdate, TimeOverrideReplacesEveryFrameTime) {
  CParticleSystemDriver d;
  manager().setTimeOverride(0.25f);
  d.system->update(0.01f);
  // Turned off before the second half, so the 0.5 read there can have come from the debug setting
  // alone.
  manager().setTimeOverride(0.0f);
  EXPECT_FLOAT_EQ(d.system->time, 0.25f);

  // The debug setting reaches the manager too.
  video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  video::createDriverTweakables(driver.get());
  video::getDriverTweakables()->LoadFromText(
      "<attributes><float name=\"Simulated Update DT\" value=\"0.5\"/></attributes>");
  EXPECT_EQ(manager().getTimeOverride(), 0.5f);
  d.system->update(0.01f);
  EXPECT_FLOAT_EQ(d.system->time, 0.75f);
  // The value is cleared through the setting as well, which shows that zero passes along the same
  // path as any other step.
  video::getDriverTweakables()->LoadFromText(
      "<attributes><float name=\"Simulated Update DT\" value=\"0\"/></attributes>");
  EXPECT_EQ(manager().getTimeOverride(), 0.0f);
  video::destroyDriverTweakables();
  // The scene update manager is a singleton too, so its step is set to zero before the next test
  // runs.
  scene::CSceneUpdateManager::getInstance().setSimulatedUpdateTimeStep(0.0f);
}

// With no particles to compare against, the snapshot follows the emitter without waiting for the
// interval. The 0.001 s steps add up to far less than a thirtieth of a second, yet each position
// arrives.
TEST(ParticleUpdate, AnEmptySystemCopiesTheTransformAtEveryUpdate) {
  CParticleSystemDriver d;
  d.param<f32>(8) = 0.0f;
  for (const f32 x : {1.0f, 4.0f, -2.0f}) {
    d.moveTo(x, 2.0f, 3.0f);
    d.system->update(0.001f);
    EXPECT_EQ(d.system->transformSnapshot[12], x);
    EXPECT_EQ(d.system->transformSnapshot[13], 2.0f);
  }
}

TEST(ParticleUpdate, SnapshotIsTakenAtMostEveryThirtiethOfASecond) {
  struct Case {
    f32 dt;
    bool copied;
  };
  // The two steps are neighbouring floats around the limit. The smaller one leaves the snapshot
  // alone and the limit itself triggers the copy, so the comparison includes equality.
  const Case cases[] = {{std::nextafter(0.0333333351f, 0.0f), false}, {0.0333333351f, true}};
  for (const Case& c : cases) {
    CParticleSystemDriver d;
    setLongLived(d, 1000.0f, 100);
    d.system->reset();
    // This update bears 10 particles. An empty system would copy its transform at any step and
    // hide the limit.
    d.system->update(0.01f);
    // The timer is cleared by hand so that the next step alone decides whether the interval has
    // passed.
    d.system->timeSinceTransformSnapshot = 0.0f;
    d.moveTo(7.0f, 0.0f, 0.0f);
    d.system->update(c.dt);
    ASSERT_GT(d.count(), 0u);
    EXPECT_EQ(d.system->transformSnapshot[12], c.copied ? 7.0f : 0.0f) << c.dt;
    // A copy restarts the timer at zero; without one it keeps the time gathered so far.
    EXPECT_EQ(d.system->timeSinceTransformSnapshot == 0.0f, c.copied) << c.dt;
  }
}

// A dead particle's slot is filled with a live one from the back, so the walk needs no shifting
// but does not keep the order. Here slot 1 receives particle 4, and particle 2 stays where it was.
TEST(ParticleUpdate, KillWalkMovesLiveParticlesToTheFront) {
  const u32 allocated = manager().getAllocatedCount();
  CParticleSystemDriver d;
  manager().reserveCapacity(d.system, 5);
  d.system->setParticleCount(5);
  // The pointers are copied first because the walk reorders the system's own list.
  std::vector<SParticle*> p = d.system->particles;
  // The age of exactly 1.0 counts as dead, so a particle dies on reaching its lifetime and not
  // just after it.
  const f32 ages[] = {0.5f, 1.0f, 0.2f, 3.0f, 0.9f};  // L0, D1, L2, D3, L4
  for (int i = 0; i < 5; ++i) p[i]->age = ages[i];
  d.system->killOldParticles();
  EXPECT_EQ(d.system->particles, (std::vector<SParticle*>{p[0], p[4], p[2]}));
  // Two of the five records went back to the pool.
  EXPECT_EQ(manager().getAllocatedCount(), allocated + 3);
}

// A bad value must not settle in anything that carries over to the next update. One NaN in the
// clock or in the birth carry would spoil every later sum, so those are checked along with the
// particle limit.
TEST(ParticleUpdate, BrokenInputsKeepTheSystemFinite) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  struct Case {
    const char* name;
    s32 id;
    f32 value;
    f32 dt;
  };
  const Case cases[] = {
      {"rate NaN", 8, nan, 0.05f},        {"rate inf", 8, inf, 0.05f},
      {"rate -inf", 8, -inf, 0.05f},      {"multiplier inf", 11, inf, 0.05f},
      {"lifetime NaN", 76, nan, 0.05f},   {"lifetime inf", 76, inf, 0.05f},
      {"variation NaN", 77, nan, 0.05f},  {"rate frequency inf", 13, inf, 0.05f},
      {"life frequency NaN", 78, nan, 0.05f}, {"speed inf", 51, inf, 0.05f},
      {"frame NaN", 8, 100.0f, nan},      {"frame inf", 8, 100.0f, inf},
  };
  for (const Case& c : cases) {
    CParticleSystemDriver d;
    setLongLived(d, 100.0f, 50);
    // Written after the long-lived defaults, so it replaces the one of them that shares its id.
    d.param<f32>(c.id) = c.value;
    d.system->reset();
    // Several updates give a stored bad value the chance to feed back into later ones.
    for (int i = 0; i < 4; ++i) d.system->update(c.dt);
    EXPECT_LE(d.count(), 50u) << c.name;
    EXPECT_TRUE(std::isfinite(d.system->time)) << c.name;
    EXPECT_TRUE(std::isfinite(d.system->deltaTime)) << c.name;
    EXPECT_TRUE(std::isfinite(d.system->generationCarry)) << c.name;
  }
  for (const f32 broken : {nan, inf}) {
    CParticleSystemDriver d;
    setLongLived(d, 100.0f, 50);
    // The scale and the position are both broken, so the size, distance and placement calculations
    // all receive the bad number.
    d.transform[0] = broken;
    d.moveTo(broken, 0.0f, 0.0f);
    d.system->reset();
    for (int i = 0; i < 3; ++i) d.system->update(0.05f);
    EXPECT_TRUE(std::isfinite(d.system->lodDistance)) << broken;
    EXPECT_LE(d.count(), 50u);
  }
}

// ---------------------------------------------------------------------------
// Track key times.

TEST(ParticleTracks, KeyTimesFollowTheirEncoding) {
  struct Case {
    u32 code;
    std::vector<u8> times;
    s32 first;
    s32 last;
  };
  const Case cases[] = {
      {1, {1, 30}, 33, 999},
      {3, orvane::test::bytesOf(std::vector<u16>{1, 30}), 33, 999},
      {4, orvane::test::bytesOf(std::vector<s32>{-5, 1234}), -5, 1234},
  };
  // Codes 1 and 3 store frame numbers in one and two bytes, code 4 signed milliseconds. A frame
  // lasts a fractional number of milliseconds and the result is whole: frame 1 gives 33 and frame
  // 30 gives 999, neither 990 nor 1000.
  for (const Case& c : cases) {
    orvane::test::SChannelDesc desc;
    desc.kind = 36;
    desc.timeType = c.code;
    desc.timeBytes = c.times;
    desc.valueBytes = orvane::test::bytesOf(std::vector<f32>{1.0f, 2.0f});
    orvane::test::CChannelImage image(desc);
    SParticleTrack track;
    ASSERT_TRUE(track.bind(image.channel(), image.keySources(), "t")) << c.code;
    EXPECT_EQ(getKeyCount(track, 0), 2) << c.code;
    EXPECT_EQ(getKeyTime(track, 0, 0), c.first) << c.code;
    EXPECT_EQ(getKeyTime(track, 0, 1), c.last) << c.code;
    EXPECT_EQ(getLastKeyTime(track, 0), c.last) << c.code;
    // The duration runs from the first key, not from zero: 999 - 33 = 966 for the frame codes and
    // 1234 - (-5) = 1239 for milliseconds.
    EXPECT_EQ(getTrackDuration(track), static_cast<f32>(c.last - c.first)) << c.code;
  }
}

// Keyed emission asks for the key alone: at a key's own time it is that key,
// past the last key it is the last.
TEST(ParticleTracks, TheKeyAtAKeyTimeIsThatKey) {
  orvane::test::SChannelDesc desc;
  desc.kind = 36;
  desc.timeType = 4;
  desc.timeBytes = orvane::test::bytesOf(std::vector<s32>{0, 100, 200, 300, 400});
  desc.valueBytes = orvane::test::bytesOf(std::vector<f32>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
  orvane::test::CChannelImage image(desc);
  SParticleTrack track;
  ASSERT_TRUE(track.bind(image.channel(), image.keySources(), "t"));
  // Between keys the earlier one is chosen, not the nearest: 399 still belongs to the key at 300.
  const std::pair<f32, s32> cases[] = {{0, 0},   {100, 1}, {200, 2}, {300, 3}, {400, 4},
                                       {150, 1}, {399, 3}, {450, 4}, {1e6f, 4}};
  for (const auto& [time, key] : cases) EXPECT_EQ(findTrackKey(track, time), key) << time;
}

// A track that fails to bind must say so once, by name, and leave the system running as if it had
// no track.
TEST(ParticleTracks, ArchiveTracksThatCannotBeReadStayUnbound) {
  struct Case {
    const char* name;
    u32 code;
    std::vector<u8> times;
    std::vector<f32> values;
    bool noSampler = false;
  };
  const Case cases[] = {
      {"code 2", 2, {1, 2}, {1.0f, 2.0f}},
      {"code 0", 0, {1, 2}, {1.0f, 2.0f}},
      {"no keys", 4, {}, {}},
      {"too few values", 4, orvane::test::bytesOf(std::vector<s32>{0, 10, 20}), {1.0f}},
      {"no sampler", 4, orvane::test::bytesOf(std::vector<s32>{0, 10}), {1.0f, 2.0f}, true},
  };
  for (const Case& c : cases) {
    orvane::test::SChannelDesc desc;
    desc.kind = 36;
    desc.timeType = c.code;
    desc.timeBytes = c.times;
    desc.valueBytes = orvane::test::bytesOf(c.values);
    orvane::test::CChannelImage image(desc);
    // The sampler field is zeroed in the finished image, since the description has no way of its
    // own here to leave it out.
    if (c.noSampler) std::memset(image.channel() + SAnimationChannel::kSamplers, 0, 4);
    orvane::test::LogCapture log;
    CParticleSystemDriver d;
    setLongLived(d, 10.0f, 100);
    EXPECT_FALSE(d.param<SParticleTrack>(9).bind(image.channel(), image.keySources(), "emitter_rate_value"))
        << c.name;
    EXPECT_FALSE(d.param<SParticleTrack>(9).isBound()) << c.name;
    int errors = 0;
    for (const auto& line : log.lines())
      errors += line.level == ELL_ERROR && line.text.find("emitter_rate_value") != std::string::npos;
    EXPECT_EQ(errors, 1) << c.name;
    // An unbound rate track leaves the plain rate in charge.
    d.system->animationData = new CAnimationData;
    d.system->update(0.1f);
    EXPECT_EQ(d.count(), 1u) << c.name;
  }
}

class CTestBlock : public IAnimationBlock {
 public:
  explicit CTestBlock(bool holds) : mHolds(holds) {}
  bool holdsKeys(const u8*) const override { return mHolds; }

 private:
  bool mHolds;
};

TEST(ParticleTracks, StreamedAnimationIsReported) {
  auto image = makeFloatTrack({0, 100}, {1.0f, 2.0f});
  SParticleTrack track;
  ASSERT_TRUE(track.bind(image->channel(), image->keySources(), "t"));
  const char* text = "It seems that animation data is streamed but this feature is not supported by particle system :(";
  {
    orvane::test::AssertCapture asserts;
    // The block says it does not hold the keys, which is how streamed data shows itself to the
    // check.
    const CTestBlock streamed(false);
    checkAnimationNotStreamed(track, &streamed);
    EXPECT_EQ(asserts.count(text), 1);
    EXPECT_EQ(asserts.count("false"), 1);
  }
  {
    orvane::test::AssertCapture asserts;
    const CTestBlock resident(true);
    checkAnimationNotStreamed(track, &resident);
    // No block at all is treated like a resident one: nothing is reported.
    checkAnimationNotStreamed(track, nullptr);
    EXPECT_TRUE(asserts.empty());
  }
}

// ---------------------------------------------------------------------------
// Generation.

TEST(ParticleGeneration, RateTenAtFiftyMillisecondsBearsEveryOtherUpdate) {
  // Each update earns 10 × 0.05 = 0.5 of a particle. The fraction is carried over, so the sums
  // 0.5, 1.0, 1.5 and so on give whole births at every second update.
  CParticleSystemDriver d;
  setLongLived(d, 10.0f, 100);
  d.system->reset();
  const u32 counts[] = {0, 1, 1, 2, 2, 3};
  for (const u32 expected : counts) {
    d.system->update(0.05f);
    EXPECT_EQ(d.count(), expected);
  }
}

// Once a rate track is bound it replaces the plain rate, even when there is no timeline to read it
// by. The rate of 10 would have borne 3 particles in these updates.
TEST(ParticleGeneration, RateTrackWithoutAnimatorBearsNothing) {
  CParticleSystemDriver d;
  setLongLived(d, 10.0f, 100);
  auto track = makeFloatTrack({0, 1000}, {100.0f, 100.0f});
  d.bind(9, *track);
  d.system->reset();
  for (int i = 0; i < 3; ++i) d.system->update(0.1f);
  EXPECT_EQ(d.count(), 0u);
  // An animator without a timeline is the same.
  d.system->setAnimatorTimeline(nullptr);
  d.system->update(0.1f);
  EXPECT_EQ(d.count(), 0u);
}

TEST(ParticleGeneration, KeyedEmissionSumsTheKeysStepped) {
  // Keys every 100 ms from 0 to 1000 with values 1, 2, 4, ... 1024.
  std::vector<s32> times;
  std::vector<f32> values;
  for (int k = 0; k <= 10; ++k) {
    times.push_back(100 * k);
    // Powers of two make each sum unique, so the rate tells exactly which keys were counted.
    values.push_back(static_cast<f32>(1 << k));
  }
  auto track = makeFloatTrack(times, values);
  CTimelineControllerPtr host = new CTimelineController();
  host->setRange(0.0f, 1000.0f, true);
  // Looping is needed for the wrapped case: at 50 ms a step of 100 ms goes back to -50, which is
  // 950 in the range of 0 to 1000.
  host->setLooping(true);
  struct Case {
    const char* name;
    f32 now;
    f32 dt;
    f32 rate;
  };
  const Case cases[] = {
      // 950 -> 50 wraps: keys of 0..50 (key 0) and of 950..1000 (keys 9, 10).
      {"wrapped", 50.0f, 0.1f, 1.0f + 512.0f + 1024.0f},
      {"two keys", 550.0f, 0.1f, 16.0f + 32.0f},
      // One segment: the track's value at 520 ms.
      {"one segment", 520.0f, 0.01f, 32.0f + 32.0f * 0.2f},
  };
  // The same cases run through a proxy, which has to report the host's time, range and looping for
  // the previous time to come out alike.
  for (const bool throughProxy : {false, true}) {
    for (const Case& c : cases) {
      CParticleSystemDriver d;
      setLongLived(d, 0.0f, 1000);
      // Parameter 10 switches from reading the track as a rate to summing its keys. For the
      // two-key case the step goes from 450, in key 4, to 550, in key 5, which gives 16 + 32 = 48.
      d.param<s32>(10) = 1;
      d.bind(9, *track);
      d.system->setAnimatorTimeline(throughProxy ? ITimelineControllerPtr(new CTimelineControllerProxy(host))
                                                 : ITimelineControllerPtr(host));
      d.system->reset();
      // The host's time is set before the update, which reads it as the current time and steps
      // back from it by the frame time.
      host->setTime(c.now);
      d.system->update(c.dt);
      EXPECT_FLOAT_EQ(d.system->rate, c.rate) << c.name << (throughProxy ? " through a proxy" : "");
    }
  }
  // An empty looping range takes the start as the previous time.
  CParticleSystemDriver d;
  setLongLived(d, 0.0f, 1000);
  d.param<s32>(10) = 1;
  d.bind(9, *track);
  d.system->setAnimatorTimeline(host);
  // The range has no length, so wrapping a time into it would divide by zero.
  host->setRange(500.0f, 500.0f, true);
  d.system->reset();
  d.system->update(0.1f);
  EXPECT_TRUE(std::isfinite(d.system->rate));
}

TEST(ParticleGeneration, AFullSystemBearsNothing) {
  CParticleSystemDriver d;
  setLongLived(d, 1000.0f, 5);
  d.system->reset();
  // The rate asks for 10 births, and the maximum cuts them to 5.
  d.system->update(0.01f);
  ASSERT_EQ(d.count(), 5u);
  // The result is 5 although nothing was born, so it must not be taken for the number of new
  // particles.
  EXPECT_EQ(d.system->generateParticles(), 5u);
  EXPECT_EQ(d.count(), 5u);
}

TEST(ParticleGeneration, ALoweredMaximumDropsTheSurplusAtTheNextBirth) {
  const u32 allocated = manager().getAllocatedCount();
  CParticleSystemDriver d;
  setLongLived(d, 1000.0f, 10);
  d.system->reset();
  d.system->update(0.01f);
  ASSERT_EQ(d.count(), 10u);
  // Lowering the parameter removes nothing by itself. The next update that wants births first
  // trims the list from 10 to 4, and the 6 surplus records return to the pool.
  d.param<u32>(14) = 4;
  d.system->update(0.01f);
  EXPECT_EQ(d.count(), 4u);
  EXPECT_EQ(manager().getAllocatedCount(), allocated + 4);
}

TEST(ParticleGeneration, FirstBirthReservesTheMaximumAndReclaimsFromIdleSystems) {
  const u32 reserved = manager().getReservedCount();
  CParticleSystemDriver idle;
  idle.param<f32>(8) = 1000.0f;
  idle.param<u32>(14) = 1400;
  idle.param<f32>(76) = 0.001f;  // everything dies at once
  idle.system->reset();
  // A reset reserves nothing; storage is claimed when the first particle is about to be born.
  EXPECT_EQ(idle.system->particles.capacity(), 0u);
  idle.system->update(0.01f);
  ASSERT_FALSE(idle.system->isActive());
  // All 10 newborns have died, but the storage for 1400 stays with the idle system and still
  // counts as reserved.
  EXPECT_GE(idle.system->particles.capacity(), 1400u);
  EXPECT_EQ(idle.param<u32>(15), 1400u);
  EXPECT_EQ(manager().getReservedCount(), reserved + 1400);

  // An idle system in the middle of its own update keeps its storage, and
  // the reservation goes ahead past the budget.
  CParticleSystemDriver busy;
  setLongLived(busy, 1000.0f, 200);
  busy.system->reset();
  // Holding the lock makes the idle system look as if it were updating. The reservation has to
  // pass it over without waiting, since a wait on this same thread would never end.
  idle.system->getLock().Lock();
  busy.system->update(0.01f);
  idle.system->getLock().Unlock();
  EXPECT_GE(idle.system->particles.capacity(), 1400u);
  EXPECT_EQ(manager().getReservedCount(), reserved + 1600);
  EXPECT_EQ(busy.count(), 10u);

  // With its lock free, the idle system gives its storage back.
  CParticleSystemDriver large;
  setLongLived(large, 1000.0f, 2000);
  large.system->reset();
  large.system->update(0.01f);
  EXPECT_EQ(idle.system->particles.capacity(), 0u);
  // The 1400 of the idle system are released and 2000 are added: 1600 - 1400 + 2000 = 2200. The
  // busy system is active and keeps its 200.
  EXPECT_EQ(manager().getReservedCount(), reserved + 2200);
  EXPECT_EQ(large.count(), 10u);
}

// ---------------------------------------------------------------------------
// Life and size.

// Four newborn records as an update of 0.1 s that bore them sets them up.
void bearFour(CParticleSystemDriver& d) {
  // Capacity comes before the count, the order used wherever these tests fill a system by hand.
  // The three times below are what an update would have set, with 0.1 s / 4 births = 0.025 s
  // between births, so a single stage can be run alone.
  manager().reserveCapacity(d.system, 4);
  d.system->setParticleCount(4);
  d.system->time = 0.1f;
  d.system->deltaTime = 0.1f;
  d.system->birthInterval = 0.025f;
}

TEST(ParticleLife, FourBirthsInOneUpdateSpreadTheirAges) {
  CParticleSystemDriver d;
  d.param<f32>(76) = 1.0f;
  bearFour(d);
  // The starting age is (k + 1) × interval - deltaTime, for example 0.025 - 0.1 = -0.075 for the
  // first. It is negative because the life stage then adds the whole frame to every particle,
  // newborns included, which brings that one to 0.025.
  d.system->initPLife(0, 4);
  const f32 before[] = {-0.075f, -0.05f, -0.025f, 0.0f};
  const f32 after[] = {0.025f, 0.05f, 0.075f, 0.1f};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(d.system->particles[k]->age, before[k], 1e-6f) << k;
  d.system->applyPLife(0, 4);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(d.system->particles[k]->age, after[k], 1e-6f) << k;
}

TEST(ParticleLife, LifetimesSpreadEvenlyAroundTheMean) {
  CParticleSystemDriver d;
  d.param<f32>(76) = 2.0f;
  // The variation is the full width of the spread, not a distance to each side: 2 with a variation
  // of 1 gives 1.5 to 2.5.
  d.param<f32>(77) = 1.0f;
  manager().reserveCapacity(d.system, 500);
  d.system->setParticleCount(500);
  d.system->deltaTime = 0.5f;
  d.system->birthInterval = 0.001f;
  d.system->initPLife(0, 500);
  // Both start outside the expected range, so the first lifetime replaces them.
  f32 lowest = 10.0f;
  f32 highest = 0.0f;
  for (const SParticle* p : d.system->particles) {
    lowest = std::min(lowest, p->lifetime);
    highest = std::max(highest, p->lifetime);
  }
  EXPECT_GE(lowest, 1.5f);
  EXPECT_LE(highest, 2.5f);
  // With 500 even draws it is practically certain that some fall within 0.1 of each end. This
  // catches a spread that is too narrow, which the two bounds above would let through.
  EXPECT_LT(lowest, 1.6f);
  EXPECT_GT(highest, 2.4f);
}

TEST(ParticleSize, UniformVariationIsAlikeOnAllAxes) {
  CParticleSystemDriver d;
  d.param<core::vector3df>(16) = core::vector3df(1, 2, 3);
  // Only x is given a variation. In uniform mode its one draw is added to the other axes as well,
  // though their own variation is zero.
  d.param<core::vector3df>(19) = core::vector3df(0.5f, 0, 0);
  d.param<s32>(18) = 1;
  bearFour(d);
  d.system->initPSize(0, 4);
  for (const SParticle* p : d.system->particles) {
    const f32 v = p->baseSize.X - 1.0f;
    EXPECT_LE(std::fabs(v), 0.5f);
    EXPECT_FLOAT_EQ(p->baseSize.Y, 2.0f + v);
    EXPECT_FLOAT_EQ(p->baseSize.Z, 3.0f + v);
  }
}

TEST(ParticleSize, EmitterScaleWidensNewParticlesWhenAsked) {
  for (const u8 scaled : {u8(0), u8(1)}) {
    CParticleSystemDriver d;
    setLongLived(d, 100.0f, 10);
    // Parameter 6 turns the emitter's scale on for particle size. The scale acts per axis, so y
    // stays at 1.
    d.param<u8>(6) = scaled;
    d.transform[0] = 2.0f;  // the emitter is twice as wide along x
    d.system->reset();
    d.system->update(0.05f);
    ASSERT_GT(d.count(), 0u);
    for (const SParticle* p : d.system->particles) {
      EXPECT_EQ(p->size.X, scaled ? 2.0f : 1.0f);
      EXPECT_EQ(p->size.Y, 1.0f);
    }
  }
}

TEST(ParticleSize, TheParticleMeshExtentScalesTheLodPaths) {
  video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  struct Case {
    const char* name;
    f32 meshDepth;  // the mesh runs from -1 to 1 on x and y
    bool lod;
    bool sizeScale;
    core::vector3df size;
  };
  // The size is divided by the mesh's extent when the level-of-detail track is bound: a width of 2
  // gives 0.5. An axis with no extent keeps its size, because dividing by zero would make it
  // infinite.
  const Case cases[] = {
      {"lod", 1.0f, true, false, {0.5f, 0.5f, 0.5f}},
      {"lod and size scale", 1.0f, true, true, {0.5f, 0.5f, 0.5f}},
      {"size scale alone", 1.0f, false, true, {1.0f, 1.0f, 1.0f}},
      {"flat mesh", 0.0f, true, false, {0.5f, 0.5f, 1.0f}},
  };
  // Both tracks hold ones, so any size other than 1 comes from the mesh and not from a track.
  auto ones = makeFloatTrack({0, 1000}, {1, 1, 1, 1, 1, 1}, 3);
  for (const Case& c : cases) {
    // Two opposite corners are enough to set the extent on each axis.
    f32 positions[] = {-1, -1, -c.meshDepth, 1, 1, c.meshDepth};
    video::SBufferDescription description;
    description.Kind = video::EBK_VERTEX_DATA;
    description.Size = sizeof(positions);
    description.ClientData = positions;
    video::IBufferPtr buffer;
    driver->createBuffer(buffer, description);
    video::CVertexStreamsPtr mesh = video::CVertexStreams::createFromMask(1u);
    // Three floats per vertex, packed with a stride of 12 bytes to match the array above.
    mesh->setStream(0, video::SVertexStream{buffer, 0, video::EVAVT_FLOAT, 3, 0, 12});
    mesh->setVertexCount(2);

    CParticleSystemDriver d;
    setLongLived(d, 100.0f, 10);
    d.param<scene::CMeshBufferPtr>(90) = new scene::CMeshBuffer(mesh, video::CPrimitiveStream(0, 2, video::EPT_POINTS));
    if (c.lod) d.bind(105, *ones);
    if (c.sizeScale) d.bind(22, *ones);
    d.system->reset();
    d.system->update(0.05f);
    ASSERT_GT(d.count(), 0u) << c.name;
    for (const SParticle* p : d.system->particles) EXPECT_EQ(p->size, c.size) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Motion.

void launchAlongX(CParticleSystemDriver& d, f32 speed, f32 speedScale) {
  setLongLived(d, 100.0f, 100);
  // Id 48 is the launch direction, 51 the speed along it and 54 a factor on how far that speed
  // carries a particle.
  d.param<core::vector3df>(48) = core::vector3df(1, 0, 0);
  d.param<f32>(51) = speed;
  d.param<f32>(54) = speedScale;
}

std::vector<f32> sortedX(const CParticleSystemDriver& d) {
  std::vector<f32> x;
  for (const SParticle* p : d.system->particles) x.push_back(p->position.X);
  // Sorting makes the comparison independent of the order in which the system holds its particles.
  std::sort(x.begin(), x.end());
  return x;
}

TEST(ParticleMotion, BirthsOfOneUpdateSpreadAlongTheirPath) {
  CParticleSystemDriver d;
  launchAlongX(d, 10.0f, 1.0f);
  d.system->reset();
  // Three births come 0.01 s apart, so they have flown for 0.01, 0.02 and 0.03 s. At speed 10 that
  // puts them at 0.1, 0.2 and 0.3 instead of in one clump.
  d.system->update(0.03f);
  const std::vector<f32> x = sortedX(d);
  ASSERT_EQ(x.size(), 3u);
  EXPECT_NEAR(x[0], 0.1f, 1e-5f);
  EXPECT_NEAR(x[1], 0.2f, 1e-5f);
  EXPECT_NEAR(x[2], 0.3f, 1e-5f);
}

// The move is measured against the snapshot's interval of a thirtieth of a second and not against
// the frame: 0.1 × 30 = 3 for every frame time tried.
TEST(ParticleMotion, InheritedEmitterVelocityCountsTheMoveSinceTheSnapshot) {
  for (const f32 dt : {0.01f, 0.02f, 0.05f}) {
    CParticleSystemDriver d;
    launchAlongX(d, 0.0f, 1.0f);
    // No births yet, so the first update leaves the system empty; the rate is restored after the
    // move. Launch speed is zero, which leaves the emitter's motion as the sole source of
    // velocity.
    d.param<f32>(8) = 0.0f;
    d.param<f32>(57) = 1.0f;
    d.system->reset();
    d.system->update(dt);  // empty: the snapshot is the origin
    d.moveTo(0.1f, 0.0f, 0.0f);
    d.param<f32>(8) = 100.0f;
    d.system->update(dt);
    ASSERT_GT(d.count(), 0u) << dt;
    for (const SParticle* p : d.system->particles) {
      EXPECT_NEAR(p->velocity.X, 3.0f, 1e-5f) << dt;
      EXPECT_EQ(p->velocity.Y, 0.0f) << dt;
    }
  }
}

TEST(ParticleMotion, SpeedScaleZeroLeavesTheBirthOffsetAndTheRandomMotion) {
  CParticleSystemDriver d;
  launchAlongX(d, 10.0f, 0.0f);
  d.system->reset();
  d.system->update(0.03f);
  // Moved back along the path by (k + 1) × 0.01 − 0.03 s of velocity.
  const std::vector<f32> x = sortedX(d);
  ASSERT_EQ(x.size(), 3u);
  EXPECT_NEAR(x[0], -0.2f, 1e-5f);
  EXPECT_NEAR(x[1], -0.1f, 1e-5f);
  EXPECT_NEAR(x[2], 0.0f, 1e-5f);
  // Without new births the two position lists hold the same particles and can be compared exactly.
  d.param<f32>(8) = 0.0f;
  d.system->update(0.03f);
  EXPECT_EQ(sortedX(d), x);

  CParticleSystemDriver wandering;
  launchAlongX(wandering, 10.0f, 0.0f);
  wandering.param<f32>(79) = 1.0f;  // random motion at 1 unit/s
  wandering.system->reset();
  wandering.system->update(0.03f);
  wandering.param<f32>(8) = 0.0f;
  std::vector<core::vector3df> before;
  for (const SParticle* p : wandering.system->particles) before.push_back(p->position);
  wandering.system->update(0.03f);
  // Nothing is born and nothing dies in the second update, so an index refers to the same particle
  // before and after it.
  for (size_t i = 0; i < before.size(); ++i) {
    const SParticle* p = wandering.system->particles[i];
    const core::vector3df expected = before[i] + p->motionRandomDirection * 0.03f;
    EXPECT_NEAR(p->position.X, expected.X, 1e-6f);
    EXPECT_NEAR(p->position.Y, expected.Y, 1e-6f);
    EXPECT_NEAR(p->position.Z, expected.Z, 1e-6f);
  }
}

TEST(ParticleMotion, RandomMotionTurnsOnlyWhenTheAgePassesTheChangeTime) {
  CParticleSystemDriver d;
  // A maximum of one keeps a single particle to follow, although the rate asks for 12 in the first
  // update.
  setLongLived(d, 100.0f, 1);
  d.param<f32>(76) = 10.0f;
  // Parameter 84 is the time between changes of direction. The turns happen as the age crosses
  // multiples of 0.5 s, not at every update.
  d.param<f32>(84) = 0.5f;
  d.param<f32>(87) = 1.0f;
  d.system->reset();
  std::vector<int> turns;
  core::vector3df last;
  for (int update = 1; update <= 14; ++update) {
    d.system->update(0.12f);
    ASSERT_EQ(d.count(), 1u);
    const core::vector3df now = d.system->particles[0]->motionRandomDirection;
    // The first update has no earlier direction to compare with, so it is not counted as a turn.
    if (update > 1 && now != last) turns.push_back(update);
    last = now;
  }
  // Ages 0.6, 1.08 and 1.56 s are the first past 0.5, 1 and 1.5 s.
  EXPECT_EQ(turns, (std::vector<int>{5, 9, 13}));
}

// The random speed is drawn once for the group born in an update, not per particle. A mean of 2
// and a variation of 1 keep it between 1 and 3.
TEST(ParticleMotion, NewbornsOfOneUpdateShareTheirRandomSpeed) {
  CParticleSystemDriver d;
  setLongLived(d, 100.0f, 100);
  d.param<f32>(79) = 2.0f;
  d.param<f32>(80) = 1.0f;
  d.system->reset();
  d.system->update(0.05f);
  ASSERT_EQ(d.count(), 5u);
  const f32 speed = d.system->particles[0]->motionRandomSpeed;
  EXPECT_GE(speed, 1.0f);
  EXPECT_LE(speed, 3.0f);
  for (const SParticle* p : d.system->particles) EXPECT_EQ(p->motionRandomSpeed, speed);
}

}  // namespace
}  // namespace orvane::collada::ps::test
