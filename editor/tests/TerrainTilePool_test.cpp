// The terrain tile pool: slots handed out first in first out, taken back,
// resized, and the programming errors that stop the program.
#include "TerrainBuilder/TerrainTilePool.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace terrainTilePoolTest {
namespace {

// One step: acquire into holder h (the slot it should give, or -1 for
// none), release holder h, or resize to n (every holder then forgets its
// slot).
struct SPoolStep {
  enum { ACQUIRE, RELEASE, RESIZE } kind;
  int value;     // holder, or the new slot count
  int expected;  // ACQUIRE: the slot index, -1 for none
};

struct SPoolCase {
  const char* name;
  orvane::u32 slots;
  std::vector<SPoolStep> steps;
  orvane::u32 capacity;
};

const SPoolCase kPoolCases[] = {
    {"HandsOutInOrderThenNone",
     3,
     {{SPoolStep::ACQUIRE, 0, 0}, {SPoolStep::ACQUIRE, 1, 1}, {SPoolStep::ACQUIRE, 2, 2}, {SPoolStep::ACQUIRE, 3, -1}},
     3},
    {"ReleasedSlotsComeBackInTheOrderReleased",
     3,
     {{SPoolStep::ACQUIRE, 0, 0},
      {SPoolStep::ACQUIRE, 1, 1},
      {SPoolStep::ACQUIRE, 2, 2},
      {SPoolStep::RELEASE, 1, 0},
      {SPoolStep::RELEASE, 0, 0},
      {SPoolStep::ACQUIRE, 3, 1},
      {SPoolStep::ACQUIRE, 4, 0},
      {SPoolStep::ACQUIRE, 5, -1}},
     3},
    {"AReleasedSlotWaitsBehindTheFreeOnes",
     4,
     {{SPoolStep::ACQUIRE, 0, 0}, {SPoolStep::RELEASE, 0, 0}, {SPoolStep::ACQUIRE, 1, 1}, {SPoolStep::ACQUIRE, 2, 2},
      {SPoolStep::ACQUIRE, 3, 3}, {SPoolStep::ACQUIRE, 4, 0}},
     4},
    {"GrowingFreesEverySlot",
     3,
     {{SPoolStep::ACQUIRE, 0, 0},
      {SPoolStep::ACQUIRE, 1, 1},
      {SPoolStep::RESIZE, 5, 0},
      {SPoolStep::ACQUIRE, 2, 0},
      {SPoolStep::ACQUIRE, 3, 1},
      {SPoolStep::ACQUIRE, 4, 2},
      {SPoolStep::ACQUIRE, 5, 3},
      {SPoolStep::ACQUIRE, 6, 4},
      {SPoolStep::ACQUIRE, 7, -1}},
     5},
    {"ShrinkingDropsTheHighestSlots",
     5,
     {{SPoolStep::ACQUIRE, 0, 0},
      {SPoolStep::RESIZE, 2, 0},
      {SPoolStep::ACQUIRE, 1, 0},
      {SPoolStep::ACQUIRE, 2, 1},
      {SPoolStep::ACQUIRE, 3, -1}},
     2},
    {"AnEmptyPoolHasNoSlot", 0, {{SPoolStep::ACQUIRE, 0, -1}}, 0},
};

class TerrainTilePoolSteps : public ::testing::TestWithParam<SPoolCase> {};

TEST_P(TerrainTilePoolSteps, GiveTheExpectedSlots) {
  const SPoolCase& c = GetParam();
  CTerrainTilePool pool(c.slots);
  std::vector<STerrainTileSlot*> holders(8, nullptr);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const SPoolStep& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    if (step.kind == SPoolStep::ACQUIRE) {
      STerrainTileSlot*& holder = holders[static_cast<size_t>(step.value)];
      const bool acquired = pool.Acquire(holder);
      EXPECT_EQ(acquired, step.expected >= 0);
      if (step.expected >= 0) {
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->index, static_cast<orvane::u32>(step.expected));
      } else {
        EXPECT_EQ(holder, nullptr);
      }
    } else if (step.kind == SPoolStep::RELEASE) {
      STerrainTileSlot*& holder = holders[static_cast<size_t>(step.value)];
      pool.Release(holder);
      EXPECT_EQ(holder, nullptr);
    } else {
      pool.Resize(static_cast<orvane::u32>(step.value));
      for (STerrainTileSlot*& holder : holders) holder = nullptr;
    }
  }
  EXPECT_EQ(pool.GetCapacity(), c.capacity);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerrainTilePoolSteps, ::testing::ValuesIn(kPoolCases),
                         [](const ::testing::TestParamInfo<SPoolCase>& info) { return std::string(info.param.name); });

TEST(TerrainTilePoolDeathTest, AcquiringIntoAHeldSlotStops) {
  EXPECT_DEATH(
      {
        CTerrainTilePool pool(2);
        STerrainTileSlot* holder = nullptr;
        pool.Acquire(holder);
        pool.Acquire(holder);
      },
      "Acquire into a holder that already has a slot");
}

TEST(TerrainTilePoolDeathTest, ReleasingANullHolderStops) {
  EXPECT_DEATH(
      {
        CTerrainTilePool pool(2);
        STerrainTileSlot* holder = nullptr;
        pool.Release(holder);
      },
      "Release of a holder without a slot");
}

// A slot given back through a second holder of it, once it is free, would be
// linked a second time.
TEST(TerrainTilePoolDeathTest, ReleasingAFreeSlotAgainStops) {
  EXPECT_DEATH(
      {
        CTerrainTilePool pool(2);
        STerrainTileSlot* holder = nullptr;
        pool.Acquire(holder);
        STerrainTileSlot* copy = holder;
        pool.Release(holder);
        pool.Release(copy);
      },
      "Release of a slot that is already free");
}

}  // namespace
}  // namespace terrainTilePoolTest
