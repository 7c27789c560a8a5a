// The C runtime's rand() generator: its known sequence and per-thread state.
#include "tbx/core/msRandom.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(MsRandom, SeedOneGivesTheRuntimeSequence) {
  tbx::MsRandom generator(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(generator.Next(), value);
}

TEST(MsRandom, RawStateAdvancesByTheLinearCongruence) {
  tbx::MsRandom generator(1);
  EXPECT_EQ(generator.NextState(), 1u * 214013u + 2531011u);
  generator.Seed(0xFFFFFFFFu);
  // Modulo 2^32: 0xFFFFFFFF * 214013 + 2531011 wraps.
  EXPECT_EQ(generator.NextState(), static_cast<uint32_t>(0xFFFFFFFFull * 214013u + 2531011u));
  generator.Seed(1);
  EXPECT_EQ(generator.Next(), 41);
  // One step from 1 gives 214013 + 2531011 = 2745024. GetState returns all of it, while the 41
  // that Next returned is that state shifted right by 16 bits.
  EXPECT_EQ(generator.GetState(), 2745024u);
}

TEST(MsRandom, RandIsPerThreadAndStartsFromSeedOne) {
  tbx::MsSrand(1);
  EXPECT_EQ(tbx::MsRand(), 41);
  int otherFirst = -1;
  std::thread([&otherFirst] { otherFirst = tbx::MsRand(); }).join();
  EXPECT_EQ(otherFirst, 41);
  // The other thread never called MsSrand, yet it drew 41 as if seeded with one. Getting the
  // second value here shows that its draw did not advance this thread's state.
  EXPECT_EQ(tbx::MsRand(), 18467);
  tbx::MsSrand(1);
  EXPECT_EQ(tbx::MsRand(), 41);
}

}  // namespace
