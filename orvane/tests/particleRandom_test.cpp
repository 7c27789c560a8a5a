// The particle systems' rand48 generator against boost's and the C
// library's, the fresh seed of seed 0, and the smooth-noise table and its
// reads at the wrap and for broken inputs.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <boost/random/linear_congruential.hpp>
#include <gtest/gtest.h>

#include "orvane/collada/particlesystem/CRandom.h"
#include "tbx/core/msRandom.h"

namespace orvane::collada::ps {
namespace {

// The seed becomes the high 32 bits of a 48-bit state in both references, so 0xFFFFFFFF works
// whether it arrives as -1 or as a large long. srand48 sets state shared by the whole process, so
// it must run again for each seed before lrand48 is compared.
TEST(ParticleRandom, DrawsTheRand48SequenceOfBoostAndTheCLibrary) {
  for (const u32 seed : {123456789u, 1u, 0xFFFFFFFFu, 4242u}) {
    CRandom random;
    random.seed(seed);
    boost::random::rand48 reference(static_cast<boost::int32_t>(seed));
    srand48(static_cast<long>(seed));
    for (int i = 0; i < 1000; ++i) {
      const u32 drawn = random.next();
      EXPECT_EQ(drawn, static_cast<u32>(reference())) << "seed " << seed << " draw " << i;
      EXPECT_EQ(drawn, static_cast<u32>(lrand48())) << "seed " << seed << " draw " << i;
    }
  }
}

TEST(ParticleRandom, UniformDrawsCoverTheClosedUnitRange) {
  CRandom random;
  random.seed(CRandom::kDefaultSeed);
  for (int i = 0; i < 10000; ++i) {
    const f32 u = random.uniform01();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    const f32 v = random.uniform(-2.0f, 3.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 3.0f);
  }
}

// MsSrand and the local MsRandom start from the same 77, so they stay in step only while each
// reseed takes exactly one shared draw and setSeed(0) takes none. The added 1 turns a draw of 0
// into seed 1.
TEST(ParticleRandom, SeedZeroDrawsAFreshSeedAtEveryReseedAndStaysZero) {
  tbx::MsSrand(77);
  tbx::MsRandom expected(77);
  CRandom random;
  random.setSeed(0);
  for (int round = 0; round < 3; ++round) {
    random.reseed();
    CRandom reference;
    reference.seed(static_cast<u32>(expected.Next()) + 1u);
    EXPECT_EQ(random.next(), reference.next()) << "round " << round;
    EXPECT_EQ(random.getSeed(), 0u);
  }
}

// The table as described: 200 rand48 control points from the seed
// 123456789, closed Catmull-Rom segments of 10 samples, scaled by
// 1 / (max - min) and then lowered by the minimum.
std::vector<f32> describedTable() {
  boost::random::rand48 generator(123456789);
  f32 p[200];
  // The product is formed in double and narrowed once; the largest draw, 2147483647, becomes 1.
  for (f32& point : p) point = static_cast<f32>(static_cast<u32>(generator()) * (1.0 / 2147483647.0));
  std::vector<f32> table(2000);
  f32 largest = FLT_MIN;
  f32 smallest = FLT_MAX;
  for (int k = 0; k < 200; ++k) {
    // Adding 199 instead of subtracting 1 keeps the index from going negative: for k = 0 the slope
    // is half of p[1] - p[199], which closes the curve.
    const f32 m0 = (p[(k + 1) % 200] - p[(k + 199) % 200]) * 0.5f;
    const f32 m1 = (p[(k + 2) % 200] - p[k]) * 0.5f;
    // t stops at 0.9 because the end point is the next segment's first sample; at j = 0 the sum is
    // just p[k].
    for (int j = 0; j < 10; ++j) {
      const f32 t = static_cast<f32>(j) / 10.0f;
      const f32 t2 = t * t;
      const f32 t3 = t2 * t;
      // At t = 0.5 this is -0.5, so b takes half of p[k] and subtracting c adds half of the next
      // point.
      const f32 h = 2.0f * t3 - 3.0f * t2;
      const f32 a = (t3 - 2.0f * t2 + t) * m0;
      const f32 b = (h + 1.0f) * p[k];
      const f32 c = h * p[(k + 1) % 200];
      const f32 d = (t3 - t2) * m1;
      const f32 v = a + b - c + d;
      table[10 * k + j] = v;
      largest = std::max(largest, v);
      smallest = std::min(smallest, v);
    }
  }
  const f32 factor = static_cast<f32>(1.0 / static_cast<f64>(largest - smallest));
  for (f32& v : table) {
    const f32 scaled = v * factor;
    v = scaled - smallest;
  }
  return table;
}

TEST(ParticleNoise, TableFollowsTheDescribedCurve) {
  const std::vector<f32> expected = describedTable();
  const f32* table = getNoiseTable();
  // Equality is exact, so regrouping the single-precision arithmetic in describedTable can fail
  // this test.
  for (u32 i = 0; i < kNoiseTableSize; ++i) ASSERT_EQ(table[i], expected[i]) << "entry " << i;
}

TEST(ParticleNoise, ReadsInterpolateAndWrapFromTheLastEntryToTheFirst) {
  const f32* table = getNoiseTable();
  CNoiseOffsets offsets;
  offsets.setOffset(0, 0.0f);
  // x = -0.25 lies between entries 1999 and 0, three quarters of the way.
  EXPECT_FLOAT_EQ(offsets.noise(0, 1.0f, -0.25f), table[1999] + (table[0] - table[1999]) * 0.75f);
  EXPECT_FLOAT_EQ(offsets.noise(0, 1.0f, 10.5f), table[10] + (table[11] - table[10]) * 0.5f);
  offsets.setOffset(3, 2003.0f);  // stored modulo 2000
  EXPECT_EQ(offsets.getOffset(3), 3.0f);
  EXPECT_EQ(offsets.noise(3, 1.0f, 0.0f), table[3]);
  // An amplitude of 2 maps a table value of 0 to -2, 0.5 to 0 and 1 to 2.
  EXPECT_FLOAT_EQ(offsets.signedNoise(3, 1.0f, 0.0f, 2.0f), 4.0f * table[3] - 2.0f);
}

TEST(ParticleNoise, BrokenOrHugeInputsStayInsideTheTable) {
  const f32* table = getNoiseTable();
  // Interpolating between two entries cannot leave the table's own extremes, so these bound every
  // valid read.
  const f32 lowest = *std::min_element(table, table + kNoiseTableSize);
  const f32 highest = *std::max_element(table, table + kNoiseTableSize);
  CNoiseOffsets offsets;
  offsets.setOffset(0, 0.0f);
  const f32 inf = std::numeric_limits<f32>::infinity();
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  for (const f32 t : {nan, inf, -inf}) EXPECT_EQ(offsets.noise(0, 1.0f, t), table[0]) << t;
  EXPECT_EQ(offsets.noise(0, nan, 1.0f), table[0]);
  // 3.0e9 exceeds a signed 32-bit integer, -12345.5 wraps to 1654.5, and 1999.9999 falls just
  // before the wrap to entry 0.
  for (const f32 t : {1e30f, -1e30f, 3.0e9f, -12345.5f, 1999.9999f}) {
    const f32 value = offsets.noise(0, 1.0f, t);
    EXPECT_GE(value, lowest) << t;
    EXPECT_LE(value, highest) << t;
  }
}

}  // namespace
}  // namespace orvane::collada::ps
