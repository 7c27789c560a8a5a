// The particle system manager: granting storage past the budget and the
// reclaim walk from the back of the list, the renumbering of pool entries,
// the records it hands out, the batching switch over all systems and the
// time-step override.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/scene/CDynamicBufferPool.h"
#include "particleSystemTestSupport.h"

namespace orvane::collada::ps::test::manager_test {
namespace {

CParticleSystemManager& manager() { return CParticleSystemManager::getInstance(); }

struct SListed {
  u32 capacity;
  bool active;
  bool busy;
};

TEST(ParticleSystemManager, GrantingPastTheBudgetReclaimsIdleSystemsFromTheBack) {
  struct Case {
    const char* name;
    // Front to back; all hold storage.
    std::vector<SListed> systems;
    u32 request;
    // Which of them still hold their storage after the grant.
    std::vector<bool> kept;
  };
  const Case cases[] = {
      {"1,400 granted, 300 asked: the back system frees 300", {{700, false, false}, {400, false, false}, {300, false, false}}, 300, {true, true, false}},
      {"the two at the back free 100 and 150", {{1150, false, false}, {150, false, false}, {100, false, false}}, 300, {true, false, false}},
      {"an active system at the back stops at once", {{700, false, false}, {500, false, false}, {200, true, false}}, 300, {true, true, true}},
      {"a busy system at the back is skipped", {{700, false, false}, {500, false, false}, {200, false, true}}, 300, {true, false, true}},
      {"within the budget nothing is reclaimed", {{500, false, false}, {500, false, false}}, 300, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(manager().getSystemCount(), 0u) << "systems left by another test";
    const u32 reserved = manager().getReservedCount();
    // Created back to front: each new system goes to the front.
    std::vector<std::unique_ptr<CParticleSystemDriver>> systems(c.systems.size());
    u32 total = 0;
    for (size_t i = c.systems.size(); i-- > 0;) {
      systems[i] = std::make_unique<CParticleSystemDriver>();
      if (c.systems[i].active) manager().activate(systems[i]->system);
      manager().reserveCapacity(systems[i]->system, c.systems[i].capacity);
      total += c.systems[i].capacity;
    }
    for (size_t i = 0; i < c.systems.size(); ++i)
      if (c.systems[i].busy) systems[i]->system->getLock().Lock();
    CParticleSystemDriver asking;
    manager().grantStorage(asking.system, c.request);
    for (size_t i = 0; i < c.systems.size(); ++i)
      if (c.systems[i].busy) systems[i]->system->getLock().Unlock();

    u32 kept = 0;
    for (size_t i = 0; i < c.systems.size(); ++i) {
      EXPECT_EQ(systems[i]->system->particles.capacity() > 0, c.kept[i]) << "system " << i;
      if (c.kept[i]) kept += c.systems[i].capacity;
    }
    EXPECT_GE(asking.system->particles.capacity(), c.request) << "granted whatever the reclaim freed";
    EXPECT_EQ(asking.param<u32>(15), c.request);
    EXPECT_EQ(manager().getReservedCount(), reserved + kept + c.request);
    (void)total;
    for (auto& system : systems) manager().releaseCapacity(system->system);
    manager().releaseCapacity(asking.system);
  }
}

TEST(ParticleSystemManager, ReclaimAnswersWhetherEnoughWasFreed) {
  ASSERT_EQ(manager().getSystemCount(), 0u) << "systems left by another test";
  // Each new system goes to the front.
  CParticleSystemDriver back, front;
  manager().reserveCapacity(front.system, 300);
  manager().reserveCapacity(back.system, 100);
  // The back system frees 100 of 250, the front one (first of the list)
  // the rest: enough, though the walk ended at the list's first element.
  EXPECT_TRUE(manager().reclaimCapacity(250));
  EXPECT_EQ(front.system->particles.capacity(), 0u);
  EXPECT_FALSE(manager().reclaimCapacity(1)) << "nothing left to free";
  manager().reserveCapacity(back.system, 100);
  EXPECT_FALSE(manager().reclaimCapacity(101));
  EXPECT_EQ(manager().getReservedCount(), 0u) << "the total never goes below 0";
}

TEST(ParticleSystemManager, RemovingAPoolEntryRenumbersTheLaterOnes) {
  struct Case {
    s32 held, expected;
  };
  const Case cases[] = {{3, 2}, {1, 1}, {0, 0}, {-1, -1}};
  std::vector<std::unique_ptr<CParticleSystemDriver>> systems;
  for (const Case& c : cases) {
    systems.push_back(std::make_unique<CParticleSystemDriver>());
    systems.back()->system->batching = 1;
    systems.back()->system->poolEntry = c.held;
  }
  manager().onPoolEntryRemoved(1);
  for (size_t i = 0; i < systems.size(); ++i) {
    EXPECT_EQ(systems[i]->system->poolEntry, cases[i].expected) << "held " << cases[i].held;
    // No entry of the pool is really held.
    systems[i]->system->poolEntry = -1;
  }
}

TEST(ParticleSystemManager, ARecordHandedOutAgainIsInitialisedEveryTime) {
  // The initial record word by word; kept words are those a birth writes.
  const f32 one = 1.0f;
  u32 oneBits;
  std::memcpy(&oneBits, &one, 4);
  const std::vector<u32> kept = {25, 26, 33, 34, 38, 39, 43, 47};
  std::vector<u32> expected(48, 0);
  for (u32 word : {9u, 11u, 15u, 19u, 20u}) expected[word] = oneBits;
  expected[10] = 0xFFFFFFFFu;  // opaque white
  for (int round = 0; round < 2; ++round) {
    SParticle* record = manager().allocateParticle();
    ASSERT_NE(record, nullptr);
    u32 words[48];
    std::memcpy(words, record, sizeof words);
    for (u32 w = 0; w < 48; ++w) {
      if (std::find(kept.begin(), kept.end(), w) != kept.end()) continue;
      EXPECT_EQ(words[w], expected[w]) << "round " << round << " word " << w;
    }
    if (round == 1)
      for (u32 w : kept) EXPECT_EQ(words[w], 0xA5A5A5A5u) << "kept word " << w;
    // Every word scribbled over before the record goes back.
    std::memset(static_cast<void*>(record), 0xA5, sizeof(SParticle));
    manager().freeParticle(record);
  }
}

// Records go through each thread's cache: taken on one thread and given
// back on another (the worker's update, the main thread's release), they
// all come back, no record is handed out twice at once, and the count in
// use, read meanwhile, ends where it began. Run under ThreadSanitizer.
TEST(ParticleSystemManager, RecordsTakenOnOneThreadAndGivenBackOnAnotherAllComeBack) {
  const u32 before = manager().getAllocatedCount();
  constexpr int kRounds = 200;
  constexpr u32 kEach = 150;  // more than a thread's cache holds
  std::vector<SParticle*> handedOver[2];
  std::vector<SParticle*> mine;
  std::thread worker([&] {
    for (int round = 0; round < kRounds; ++round) {
      std::vector<SParticle*> records;
      for (u32 i = 0; i < kEach; ++i) records.push_back(manager().allocateParticle());
      // Half given back here, half to the main thread.
      for (u32 i = 0; i < kEach / 2; ++i) manager().freeParticle(records[i]);
      if (round == kRounds - 1) handedOver[0].assign(records.begin() + kEach / 2, records.end());
      else
        for (u32 i = kEach / 2; i < kEach; ++i) manager().freeParticle(records[i]);
      (void)manager().getAllocatedCount();
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    for (u32 i = 0; i < kEach; ++i) mine.push_back(manager().allocateParticle());
    (void)manager().getAllocatedCount();
    for (SParticle* record : mine) manager().freeParticle(record);
    mine.clear();
  }
  worker.join();
  // Held at once, every record is a record of its own.
  for (u32 i = 0; i < kEach; ++i) mine.push_back(manager().allocateParticle());
  std::vector<SParticle*> held = mine;
  held.insert(held.end(), handedOver[0].begin(), handedOver[0].end());
  std::sort(held.begin(), held.end());
  EXPECT_EQ(std::adjacent_find(held.begin(), held.end()), held.end());
  EXPECT_EQ(manager().getAllocatedCount(), before + kEach + kEach / 2);
  for (SParticle* record : held) manager().freeParticle(record);
  EXPECT_EQ(manager().getAllocatedCount(), before);
}

TEST(ParticleSystemManager, TheBatchingSwitchSkipsStripSystemsAndTheTimeStepIsReadBack) {
  CParticleSystemDriver billboards, strip, meshes;
  billboards.param<s32>(3) = 0;
  strip.param<s32>(3) = 2;
  meshes.param<s32>(3) = 1;
  for (CParticleSystemDriver* d : {&billboards, &strip, &meshes}) d->param<u8>(94) = 0;
  manager().setSystemsFlag(true);
  EXPECT_EQ(billboards.param<u8>(94), 1);
  EXPECT_EQ(strip.param<u8>(94), 0);
  EXPECT_EQ(meshes.param<u8>(94), 1);
  manager().setSystemsFlag(false);
  EXPECT_EQ(billboards.param<u8>(94), 0);

  manager().setTimeOverride(0.04f);
  EXPECT_EQ(manager().getTimeOverride(), 0.04f);
  manager().setTimeOverride(0.0f);
}

// What the scene manager hands the pool after each registration: the
// milliseconds of a frame at the driver's frame rate, and 0 while that rate
// is 0 (one frame took more than a second).
TEST(DynamicBufferPoolFrameTime, MillisecondsPerFrameOfTheFrameRate) {
  const std::pair<u32, f32> cases[] = {{0, 0.0f}, {50, 20.0f}, {1000, 1.0f}, {60, 1000.0f / 60.0f}};
  for (const auto& [fps, milliseconds] : cases)
    EXPECT_EQ(scene::CDynamicBufferPool::millisecondsPerFrame(fps), milliseconds) << fps << " frames a second";
}

}  // namespace
}  // namespace orvane::collada::ps::test::manager_test
