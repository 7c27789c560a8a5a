// Pinned name hashes: the multiply-by-13 hash and the golden-ratio combine.
#include "tbx/core/hash.h"

#include <gtest/gtest.h>

namespace {

// Reference values worked from the formula by hand: seed 0, then
// h ^= c + 0x9E3779B9 + (h << 6) + (h >> 2), c a signed byte.
TEST(Hash, StringHashCombinesSignedBytesFromZero) {
  struct Case {
    const char* text;
    uint32_t expected;
  };
  const Case cases[] = {
      {"", 0u},
      {"a", 0x9E377A1Au},       // 0x61 + 0x9E3779B9
      {"\xE9", 0x9E3779A2u},    // -23 + 0x9E3779B9
  };
  for (const Case& c : cases) EXPECT_EQ(tbx::ComputeStringHash(c.text), c.expected) << c.text;
}

TEST(Hash, StringHashOfLongerTextsFollowsTheFormula) {
  // "Lights" and "Fog", values the game's pooled names are stored under.
  EXPECT_EQ(tbx::ComputeStringHash("Lights"), 0x68B64017u);
  EXPECT_EQ(tbx::ComputeStringHash("Fog"), 0xFB51A91Eu);
  // Case is significant.
  EXPECT_NE(tbx::ComputeStringHash("fog"), tbx::ComputeStringHash("Fog"));
}

TEST(Hash, CombineIsOneStep) {
  EXPECT_EQ(tbx::HashCombine(0, 0), 0x9E3779B9u);
  uint32_t h = tbx::HashCombine(0, 'F');
  h = tbx::HashCombine(h, 'o');
  h = tbx::HashCombine(h, 'g');
  EXPECT_EQ(h, tbx::ComputeStringHash("Fog"));
}

}  // namespace
