// The looks of the particles: colour with its variation, atlas cells and
// mirroring, the texture and attribute tracks, and the spin step's angles,
// axes and pivots, driven as the particle system's scene node drives them.
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "particleSystemTestSupport.h"

namespace orvane::collada::ps::test {
namespace {

// Gives the system n newborn records, born in one update of 0.1 s.
void bear(CParticleSystemDriver& d, u32 n) {
  // Capacity is reserved before the count is set, as the count hands out records from it.
  CParticleSystemManager::getInstance().reserveCapacity(d.system, n);
  d.system->setParticleCount(n);
  d.system->time = 0.1f;
  d.system->deltaTime = 0.1f;
  // Spreads the births evenly over the step: 5 newborns come 0.02 s apart. n must be above 0,
  // since it divides.
  d.system->birthInterval = 0.1f / static_cast<f32>(n);
}

// Goes through the system's pointer table without checking i, which must be below the count given
// to bear.
SParticle& at(CParticleSystemDriver& d, u32 i) { return *d.system->particles[i]; }

// ---------------------------------------------------------------------------
// Colour.

TEST(ParticleColour, WithoutVariationNewbornsTakeTheBaseColourAndDrawNothing) {
  CParticleSystemDriver d;
  const u8 base[4] = {10, 200, 30, 40};
  std::memcpy(d.param<u8[4]>(28), base, 4);
  d.param<f32[4]>(31)[2] = 7.0f;
  bear(d, 5);
  // A copy of the generator in its state before the births. If its next value equals the system's
  // afterwards, initPColor drew nothing.
  CRandom before = d.system->random;
  d.system->initPColor(0, 5);
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_EQ(std::memcmp(at(d, i).color, base, 4), 0) << i;
    EXPECT_EQ(at(d, i).customVxAttribute[2], 7.0f) << i;
  }
  EXPECT_EQ(d.system->random.next(), before.next());
}

// The hue is in degrees from 0 to 360; saturation, value and alpha run from 0 to 1.
struct SHsvCase {
  u8 rgba[4];
  f32 hsva[4];
};

TEST(ParticleColour, HsvConversionFollowsTheSixSectors) {
  // Colour to HSV and back gives the colour again.
  const SHsvCase roundTrips[] = {
      {{255, 0, 0, 255}, {0, 1, 1, 1}},       {{0, 255, 0, 255}, {120, 1, 1, 1}},
      {{0, 0, 255, 255}, {240, 1, 1, 1}},     {{128, 128, 128, 255}, {0, 0, 128 / 255.0f, 1}},
      {{0, 0, 0, 255}, {0, 0, 0, 1}},         {{255, 255, 255, 128}, {0, 0, 1, 128 / 255.0f}},
      {{255, 0, 255, 255}, {300, 1, 1, 1}},   {{255, 255, 0, 0}, {60, 1, 1, 0}},
  };
  // Greys have no hue of their own and black no saturation either; both come out as 0 instead of a
  // division by zero. The way back must hit the bytes exactly, although the HSV values are
  // compared with a tolerance.
  for (const SHsvCase& c : roundTrips) {
    f32 hsva[4];
    toHsv(c.rgba, hsva);
    for (u32 k = 0; k < 4; ++k) EXPECT_NEAR(hsva[k], c.hsva[k], 1e-4f) << int(c.rgba[0]) << " " << k;
    u8 back[4];
    fromHsv(hsva, back);
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(back[k], c.rgba[k]) << int(c.rgba[0]) << " " << k;
  }
  // Hues between the primaries: f = 0.5 gives 255 × 0.5 truncated, 127.
  const SHsvCase fromHues[] = {
      {{127, 255, 0, 255}, {90, 1, 1, 1}},  {{0, 255, 127, 255}, {150, 1, 1, 1}},
      {{0, 127, 255, 255}, {210, 1, 1, 1}}, {{127, 0, 255, 255}, {270, 1, 1, 1}},
      {{255, 0, 127, 255}, {330, 1, 1, 1}}, {{255, 0, 0, 255}, {360, 1, 1, 1}},
      {{255, 127, 127, 127}, {0, 0.5f, 1, 0.5f}},
  };
  // Tested one way, since the truncated 127 does not lead back to exactly 90 degrees. Hue 360 must
  // give the same red as hue 0.
  for (const SHsvCase& c : fromHues) {
    u8 rgba[4];
    fromHsv(c.hsva, rgba);
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(rgba[k], c.rgba[k]) << c.hsva[0] << " " << k;
  }
}

TEST(ParticleColour, HueVariationIsLimitedNotWrapped) {
  CParticleSystemDriver d;
  // Hue 360 − 60 × 42/255, about 350.1.
  const u8 base[4] = {255, 0, 42, 255};
  std::memcpy(d.param<u8[4]>(28), base, 4);
  d.param<f32[4]>(29)[0] = 30.0f;
  bear(d, 2000);
  d.system->initPColor(0, 2000);
  // Counts hues held at 360, where blue is 0; truncation adds those within a quarter of a degree
  // below. The upper part of the draws is (30 - 9.9) / 60 = 0.335, so about 670 of 2000 are
  // expected, well between the two bounds.
  u32 limited = 0;
  for (u32 i = 0; i < 2000; ++i) {
    const u8* c = at(d, i).color;
    // Hues from 320 to 360 keep green at 0; a wrapped hue past 0 would not.
    EXPECT_EQ(c[1], 0) << i;
    EXPECT_EQ(c[0], 255) << i;
    limited += (c[2] == 0) ? 1 : 0;
  }
  // Draws above the middle by more than 9.9 of 30 end at 360: about a third.
  EXPECT_GT(limited, 500u);
  EXPECT_LT(limited, 840u);
}

TEST(ParticleColour, NotANumberVariationKeepsTheBaseColour) {
  CParticleSystemDriver d;
  const u8 base[4] = {0, 255, 0, 200};
  std::memcpy(d.param<u8[4]>(28), base, 4);
  // NaN spreads through sums and fails comparisons, so it would reach the colour if the variation
  // were simply added and limited. The four channels are set to it at once.
  for (f32& v : d.param<f32[4]>(29)) v = std::numeric_limits<f32>::quiet_NaN();
  bear(d, 3);
  d.system->initPColor(0, 3);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(at(d, i).color, base, 4), 0) << i;
}

// The cell a newborn shows on an atlas of that size.
u32 cellOf(const SParticle& p, s32 columns, s32 rows) {
  // Rounds instead of truncating, because a corner such as 2/7 times 7 may land just below 2. It
  // reads the first corner, so it fits cells that are not mirrored.
  const u32 column = static_cast<u32>(std::lround(p.uvRect[0] * static_cast<f32>(columns)));
  const u32 row = static_cast<u32>(std::lround(p.uvRect[1] * static_cast<f32>(rows)));
  // Cells are numbered row by row: on 4 columns, row 1 and column 2 is cell 6.
  return row * static_cast<u32>(columns) + column;
}

TEST(ParticleColour, SequencedCellsRunThroughTheAtlasAndRestartOnReset) {
  CParticleSystemDriver d;
  d.param<s32>(34) = 4;
  d.param<s32>(35) = 2;
  // Nine births on an atlas of 8 cells make the last newborn start over at cell 0.
  bear(d, 9);
  d.system->initPColor(0, 9);
  for (u32 i = 0; i < 9; ++i) {
    const SParticle& p = at(d, i);
    EXPECT_EQ(cellOf(p, 4, 2), i % 8) << i;
    EXPECT_FLOAT_EQ(p.uvRect[2] - p.uvRect[0], 0.25f) << i;
    EXPECT_FLOAT_EQ(p.uvRect[3] - p.uvRect[1], 0.5f) << i;
  }
  // The frame counter goes on from one call to the next. Without the reset the next newborn would
  // get cell 9 % 8 = 1.
  d.system->reset();
  bear(d, 1);
  d.system->initPColor(0, 1);
  EXPECT_EQ(cellOf(at(d, 0), 4, 2), 0u);
}

TEST(ParticleColour, RunningStripLeavesTheAtlas) {
  CParticleSystemDriver d;
  d.param<s32>(35) = 4;
  d.param<s32>(36) = 1;
  bear(d, 6);
  d.system->initPColor(0, 6);
  // The row is not taken modulo 4: newborn 5 has its top edge at 1.25 and its bottom edge at 1.5,
  // beyond the texture.
  for (u32 i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(at(d, i).uvRect[0], 0.0f) << i;
    EXPECT_FLOAT_EQ(at(d, i).uvRect[1], 0.25f * i) << i;
    EXPECT_FLOAT_EQ(at(d, i).uvRect[3], 0.25f * (i + 1)) << i;
  }
}

TEST(ParticleColour, TheFrameCounterWrapsAsAnUnsignedValue) {
  CParticleSystemDriver d;
  d.param<s32>(34) = 7;
  // The largest unsigned value gives cell 3 on 7 columns, then the counter wraps to 0. Read as
  // signed it would be -1, and the remainder would be a negative cell.
  d.system->atlasFrameCounter = 0xFFFFFFFFu;
  bear(d, 2);
  d.system->initPColor(0, 2);
  EXPECT_EQ(cellOf(at(d, 0), 7, 1), 4294967295u % 7u);
  EXPECT_EQ(cellOf(at(d, 1), 7, 1), 0u);
}

TEST(ParticleColour, ARandomCellDrawOfOneTakesTheLastCell) {
  CParticleSystemDriver d;
  d.param<s32>(34) = 2;
  d.param<s32>(35) = 2;
  d.param<s32>(36) = -1;
  bear(d, 1);
  // From this seed the first 31-bit draw is all ones: uniform01 gives 1.
  d.system->random.seed(2259780714u);
  // Probing a copy leaves the system's own generator at the draw under test.
  CRandom probe = d.system->random;
  ASSERT_EQ(probe.uniform01(), 1.0f);
  d.system->initPColor(0, 1);
  // 1 × 4 cells would be index 4, one past the end, so it is held at 3: column 1 of row 1, whose
  // bottom edge is 1.
  EXPECT_EQ(cellOf(at(d, 0), 2, 2), 3u);
  EXPECT_FLOAT_EQ(at(d, 0).uvRect[3], 1.0f);
}

TEST(ParticleColour, BadAtlasSettingsStayInsideTheAtlas) {
  struct SCase {
    s32 columns, rows, mode;
  };
  // 50000 × 50000 and 46341 × 46341 exceed the largest s32, 2147483647, the second by just 4634,
  // so the cell count must not overflow. Modes 5 and -7 are unknown ones.
  const SCase cases[] = {{0, 0, 0},      {-5, 3, 0},          {50000, 50000, -1}, {46341, 46341, 0},
                         {3, 2, 5},      {2, 2, -7},          {-1, -1, -1},       {1, 70000, -1}};
  for (const SCase& c : cases) {
    CParticleSystemDriver d;
    orvane::test::LogCapture log;
    d.param<s32>(34) = c.columns;
    d.param<s32>(35) = c.rows;
    d.param<s32>(36) = c.mode;
    bear(d, 200);
    // Two calls on one system, so that the single message expected below also shows that an
    // unknown mode is reported once and not per call.
    d.system->initPColor(0, 200);
    d.system->initPColor(0, 200);
    // Counts below 1 are raised to 1 in the parameter itself: -5 × 3 becomes 1 × 3.
    EXPECT_EQ(d.param<s32>(34), std::max(c.columns, 1)) << c.columns;
    EXPECT_EQ(d.param<s32>(35), std::max(c.rows, 1)) << c.rows;
    for (u32 i = 0; i < 200; ++i) {
      const f32* r = at(d, i).uvRect;
      // The far edges get a small allowance for rounding. The last two comparisons make sure that
      // a cell keeps some width and height even on very fine atlases.
      EXPECT_TRUE(r[0] >= 0.0f && r[2] <= 1.000001f && r[1] >= 0.0f && r[3] <= 1.000001f && r[0] < r[2] && r[1] < r[3])
          << c.columns << "x" << c.rows << " mode " << c.mode << " particle " << i;
    }
    const bool unknown = c.mode != -1 && c.mode != 0 && c.mode != 1;
    EXPECT_EQ(log.recorder()->count("unknown atlas frame mode " + std::to_string(c.mode) + ", using the first cell"),
              unknown ? 1 : 0);
    if (unknown) {
      EXPECT_FLOAT_EQ(at(d, 0).uvRect[0], 0.0f);
    }
  }
}

TEST(ParticleColour, MirroringExchangesTheCellCorners) {
  CParticleSystemDriver d;
  // The one cell covers the whole texture, (0, 0) to (1, 1). Exchanging its u values gives (1, 0)
  // to (0, 1).
  d.param<s32>(37) = 1;
  bear(d, 1);
  d.system->initPColor(0, 1);
  const f32 flipped[4] = {1, 0, 0, 1};
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(at(d, 0).uvRect[k], flipped[k]) << k;

  CParticleSystemDriver random;
  // With -1 the choice is drawn for each newborn, here for v, so a mirrored one starts at v = 1.
  random.param<s32>(38) = -1;
  bear(random, 10000);
  random.system->initPColor(0, 10000);
  u32 mirrored = 0;
  for (u32 i = 0; i < 10000; ++i) mirrored += at(random, i).uvRect[1] == 1.0f ? 1 : 0;
  // For 10000 even draws the standard deviation is 50, so the bounds of 300 to either side are six
  // deviations wide.
  EXPECT_GT(mirrored, 4700u);
  EXPECT_LT(mirrored, 5300u);
}

// ---------------------------------------------------------------------------
// Tracks.

// A "_uv" track whose offset u runs from 0 to 1 over one second.
std::unique_ptr<orvane::test::CChannelImage> makeUvTrack() {
  orvane::test::SChannelDesc desc;
  desc.kind = 119;
  desc.timeType = 4;
  desc.timeBytes = orvane::test::bytesOf(std::vector<s32>{0, 1000});
  desc.perKey = 5;
  // Five floats of 4 bytes each make a key of 20 bytes; the stride has to agree with perKey.
  desc.stride = 20;
  // The values of a key are the offsets u and v, the angle and the scales for u and v, so the two
  // keys differ in the first value alone.
  desc.valueBytes = orvane::test::bytesOf(std::vector<f32>{0, 0, 0, 1, 1, 1, 0, 0, 1, 1});
  return std::make_unique<orvane::test::CChannelImage>(desc);
}

TEST(ParticleColour, UvTrackLoopsOverTheLoopTime) {
  struct SCase {
    f32 loopTime, age, offsetU;
  };
  // Lifetime 2 s: a loop of 0.5 s runs the track four times over the life.
  const SCase cases[] = {{0.5f, 0.3f, 0.2f}, {0.5f, 0.6f, 0.4f}, {0.5f, 0.875f, 0.5f},
                         {0.0f, 0.3f, 0.3f}, {-1.0f, 0.6f, 0.6f}};
  // Age is a fraction of the lifetime, not seconds. At age 0.3 four loops give 1.2, which leaves
  // 0.2 of the track; at 0.875 they give 3.5, which leaves 0.5. A loop time of 0 or less runs the
  // track once over the life, so 0.3 stays 0.3.
  for (const SCase& c : cases) {
    CParticleSystemDriver d;
    auto track = makeUvTrack();
    d.bind(24, *track);
    ASSERT_TRUE(d.param<SParticleTrack>(24).isBound());
    d.param<f32>(25) = c.loopTime;
    bear(d, 1);
    at(d, 0).lifetime = 2.0f;
    at(d, 0).age = c.age;
    d.system->applyPColor(0, 1);
    EXPECT_NEAR(at(d, 0).uvTransform[2], c.offsetU, 1e-4f) << c.loopTime << " " << c.age;
    EXPECT_FLOAT_EQ(at(d, 0).uvTransform[0], 1.0f);
  }
}

// A "_diffuse_color" track from (0, 0, 0, 0) to (200, 100, 50, 250) over
// one second.
std::unique_ptr<orvane::test::CChannelImage> makeColourTrack() {
  orvane::test::SChannelDesc desc;
  desc.kind = 118;
  desc.timeType = 4;
  desc.timeBytes = orvane::test::bytesOf(std::vector<s32>{0, 1000});
  desc.valueType = 1;
  desc.perKey = 4;
  desc.stride = 4;
  // One byte per channel, so a key takes 4 bytes. Halfway between the keys the colour is (100, 50,
  // 25, 125).
  desc.valueBytes = {0, 0, 0, 0, 200, 100, 50, 250};
  return std::make_unique<orvane::test::CChannelImage>(desc);
}

TEST(ParticleColour, UvAndColourTracksActInOnePass) {
  CParticleSystemDriver d;
  auto uv = makeUvTrack();
  auto colour = makeColourTrack();
  d.bind(24, *uv);
  d.bind(26, *colour);
  ASSERT_TRUE(d.param<SParticleTrack>(26).isBound());
  d.param<f32>(25) = 0.5f;
  bear(d, 2);
  // Times four these are 2 and 1 whole loops, so u is 0 for both particles while the colours
  // differ. A loop applied to the colour track as well would show as black.
  const f32 ages[2] = {0.5f, 0.25f};
  for (u32 i = 0; i < 2; ++i) {
    at(d, i).lifetime = 2.0f;
    at(d, i).age = ages[i];
  }
  d.system->applyPColor(0, 2);
  // Colour over the whole life; "_uv" four times over it (ages 0.5 and 0.25
  // are at the start of a loop).
  const u8 expected[2][4] = {{100, 50, 25, 125}, {50, 25, 12, 62}};
  for (u32 i = 0; i < 2; ++i) {
    // A quarter of 50 is 12.5 and of 250 is 62.5; the allowance of 1 accepts rounding either way.
    for (u32 k = 0; k < 4; ++k) EXPECT_NEAR(at(d, i).color[k], expected[i][k], 1) << i << " " << k;
    EXPECT_NEAR(at(d, i).uvTransform[2], 0.0f, 1e-4f) << i;
  }
}

// An evaluator that samples nothing: it records the time and the cache
// record of each sample and, at its first sample, moves the track's last key
// from 1 s to 2 s, so that a key range read again for a later particle would
// show in that particle's time.
class CCountingTrackHandler : public CTrackHandler {
 public:
  CCountingTrackHandler(u8 components, u8* lastKeyTime) : CTrackHandler(1, components), mLastKeyTime(lastKeyTime) {}
  // The value itself does not matter to the test, so zeros of the right size are enough here and
  // in the other overrides.
  void getNeutralValue(void* out) const override { std::memset(out, 0, static_cast<size_t>(getValueSize())); }
  void blend(const void*, const f32*, int, void* out) const override { getNeutralValue(out); }
  void blendAdditive(const void*, const f32*, int, void* out) const override { getNeutralValue(out); }
  void getKeyValue(const STrack&, int, void* out) const override { getNeutralValue(out); }
  void interpolateKeys(const STrack&, int, int, f32, void* out) const override { getNeutralValue(out); }
  int applyValue(const void*, void*, const STrackTargetBinding*) const override { return 0; }
  void sample(const STrack& track, f32 time, void* out, bool) const override {
    // The list is empty at the first sample, and again after a test clears it; the second write
    // puts in the same 2000.
    if (samples.empty()) {
      const s32 moved = 2000;
      // The key times are held as raw bytes, so the new time is copied in and not assigned through
      // an s32 pointer.
      std::memcpy(mLastKeyTime, &moved, sizeof(moved));
    }
    samples.push_back({time, track.cache});
    getNeutralValue(out);
  }
  struct SSample {
    f32 time;
    const STrackSampleCache* cache;
  };
  // Mutable because sample is const and still has to record what it was given.
  mutable std::vector<SSample> samples;

 private:
  u8* mLastKeyTime;
};

TEST(ParticleColour, EachTrackReadsItsKeyRangeOncePerCallAndKeepsOneCacheRecord) {
  CParticleSystemDriver d;
  auto uv = makeUvTrack();
  auto colour = makeColourTrack();
  d.bind(24, *uv);
  d.bind(26, *colour);
  // Both tracks end at 1000 ms; the last key time is the second s32.
  CCountingTrackHandler uvCounter(5, uv->times() + 4);
  CCountingTrackHandler colourCounter(4, colour->times() + 4);
  // The handlers are exchanged after binding, so the tracks keep the key times and values they
  // were bound with.
  d.param<SParticleTrack>(24).handler = &uvCounter;
  d.param<SParticleTrack>(26).handler = &colourCounter;
  bear(d, 3);
  const f32 ages[3] = {0.1f, 0.4f, 0.7f};
  for (u32 i = 0; i < 3; ++i) {
    at(d, i).lifetime = 2.0f;
    at(d, i).age = ages[i];
  }
  // The handler shifts the last key during the first particle. If the range were read again, the
  // second particle would be sampled at 0.4 × 2000 = 800 instead of 400.
  d.system->applyPColor(0, 3);
  for (const CCountingTrackHandler* counter : {&uvCounter, &colourCounter}) {
    ASSERT_EQ(counter->samples.size(), 3u);
    for (u32 i = 0; i < 3; ++i) {
      // Age × the duration read before the pass: 1000 ms for every particle.
      EXPECT_NEAR(counter->samples[i].time, ages[i] * 1000.0f, 1e-3f) << i;
      // One cache record for the whole pass.
      EXPECT_NE(counter->samples[i].cache, nullptr);
      EXPECT_EQ(counter->samples[i].cache, counter->samples[0].cache) << i;
    }
  }
  // One record per track.
  EXPECT_NE(uvCounter.samples[0].cache, colourCounter.samples[0].cache);
  // The next call reads the moved range.
  uvCounter.samples.clear();
  // The range is kept for one call and not for the life of the track: 0.1 × 2000 gives 200 where
  // the first call gave 100.
  d.system->applyPColor(0, 1);
  ASSERT_EQ(uvCounter.samples.size(), 1u);
  EXPECT_NEAR(uvCounter.samples[0].time, ages[0] * 2000.0f, 1e-3f);
}

TEST(ParticleColour, UvValuesBecomeTextureTransforms) {
  const f32 half = std::numbers::pi_v<f32> / 2;
  struct SCase {
    f32 value[5];
    f32 transform[6];
  };
  // The result is two rows of three, with the offsets at 2 and 5. The rotation acts first and each
  // row is then scaled by its own factor: a quarter turn with scales 2 and 3 gives (0, -2) and (3,
  // 0).
  const SCase cases[] = {
      {{0.25f, 0.5f, 0, 1, 1}, {1, 0, 0.25f, 0, 1, 0.5f}},
      {{0.25f, 0.5f, 0, 2, 3}, {2, 0, 0.25f, 0, 3, 0.5f}},
      {{0.1f, 0.2f, half, 2, 3}, {0, -2, 0.1f, 3, 0, 0.2f}},
      {{0, 0, std::numbers::pi_v<f32>, 1, 1}, {-1, 0, 0, 0, -1, 0}},
  };
  for (const SCase& c : cases) {
    f32 transform[6];
    uvTransformOf(c.value, transform);
    // The cosine of a rounded half pi is not exactly 0, hence the tolerance.
    for (u32 k = 0; k < 6; ++k) EXPECT_NEAR(transform[k], c.transform[k], 1e-6f) << c.value[2] << " " << k;
  }
}

TEST(ParticleColour, CustomAttributeTrackActsOnlyWhileAnimated) {
  for (const s32 animated : {0, 1}) {
    CParticleSystemDriver d;
    auto track = makeFloatTrack({0, 1000}, {0, 0, 0, 4, 6, 8}, 3);
    d.bind(32, *track);
    d.param<s32>(33) = animated;
    bear(d, 1);
    // Gives the newborn the base attribute, (1, 1, 1) here, which has to remain when the track is
    // bound but param 33 is 0.
    d.system->initPColor(0, 1);
    at(d, 0).age = 0.5f;
    d.system->applyPColor(0, 1);
    // Halfway between (0, 0, 0) and (4, 6, 8) the track gives (2, 3, 4).
    const f32 expected[3] = {animated ? 2.0f : 1.0f, animated ? 3.0f : 1.0f, animated ? 4.0f : 1.0f};
    for (u32 k = 0; k < 3; ++k) EXPECT_NEAR(at(d, 0).customVxAttribute[k], expected[k], 1e-5f) << animated;
  }
}

TEST(ParticleColour, TracksActOnlyWithAnimationData) {
  CParticleSystemDriver d;
  auto track = makeUvTrack();
  d.bind(24, *track);
  // Cleared after the track is bound, so that the missing data and not a missing track stops the
  // pass. With data, u would be 0.5.
  d.system->animationData = nullptr;
  bear(d, 1);
  at(d, 0).age = 0.5f;
  d.system->applyPColor(0, 1);
  EXPECT_EQ(at(d, 0).uvTransform[2], 0.0f);
}

// ---------------------------------------------------------------------------
// Spin.

constexpr f32 kPi = std::numbers::pi_v<f32>;

// Param 62 is left at its default, so the rate becomes 0 although param 59 asks for 90 degrees. A
// whole second then leaves the angle at 45 degrees, pi / 4.
TEST(ParticleSpin, ScaleZeroKeepsTheInitialAngle) {
  CParticleSystemDriver d;
  d.param<f32>(59) = 90.0f;
  d.param<f32>(65) = 45.0f;
  d.param<s32>(66) = 1;
  bear(d, 1);
  d.system->initPSpin(0, 1);
  EXPECT_NEAR(at(d, 0).angle, kPi / 4, 1e-6f);
  d.system->deltaTime = 1.0f;
  d.system->applyPSpin(0, 1);
  EXPECT_EQ(at(d, 0).spinRate, 0.0f);
  EXPECT_NEAR(at(d, 0).angle, kPi / 4, 1e-6f);
}

TEST(ParticleSpin, SpinAddsItsRateWithoutWrapping) {
  CParticleSystemDriver d;
  d.param<f32>(59) = 90.0f;
  d.param<f32>(62) = 1.0f;
  d.param<s32>(66) = 1;
  bear(d, 1);
  d.system->initPSpin(0, 1);
  // The rate is held in degrees per second, while the angle is in radians.
  EXPECT_EQ(at(d, 0).spinRate, 90.0f);
  d.system->deltaTime = 1.0f;
  // Six seconds at a quarter turn each reach 3 pi, beyond a full turn, which tells an angle that
  // keeps growing from one taken modulo 2 pi.
  for (int second = 1; second <= 6; ++second) {
    d.system->applyPSpin(0, 1);
    EXPECT_NEAR(at(d, 0).angle, second * kPi / 2, 1e-4f) << second;
  }
}

TEST(ParticleSpin, VelocityModeWithoutMotionKeepsTheSignedInitialAngle) {
  for (const f32 degrees : {-30.0f, 400.0f}) {
    CParticleSystemDriver d;
    d.param<f32>(65) = degrees;
    d.param<s32>(66) = 2;
    bear(d, 1);
    d.system->initPSpin(0, 1);
    // fmod keeps the sign of its first operand: -30 degrees stays -30 and does not become 330,
    // while 400 becomes 40.
    const f32 expected = std::fmod(degrees * kPi / 180, 2 * kPi);
    EXPECT_NEAR(at(d, 0).angle, expected, 1e-5f) << degrees;
    EXPECT_NEAR(at(d, 0).baseAngle, expected, 1e-5f) << degrees;
  }
}

TEST(ParticleSpin, AlignedParticlesFollowTheirScreenDirection) {
  CParticleSystemDriver d;
  d.param<f32>(65) = 10.0f;
  d.param<s32>(66) = 1;
  d.param<s32>(73) = 1;
  bear(d, 1);
  // Set before initPSpin, which already takes the direction of motion into the first angle.
  at(d, 0).velocity = core::vector3df(5, 0, 0);
  d.system->initPSpin(0, 1);
  const f32 base = 10.0f * kPi / 180;
  EXPECT_NEAR(at(d, 0).baseAngle, base, 1e-6f);
  // Motion to the right adds a quarter turn to the base angle of 10 degrees. baseAngle stays free
  // of that turn, so later updates can start from it.
  EXPECT_NEAR(at(d, 0).angle, base + kPi / 2, 1e-5f);
  d.system->deltaTime = 0.5f;
  // The angle is worked out anew from baseAngle at each update. Adding the turn to the last angle
  // would drift by 90 degrees per update.
  for (int update = 0; update < 5; ++update) {
    d.system->applyPSpin(0, 1);
    EXPECT_NEAR(at(d, 0).angle, base + kPi / 2, 1e-5f) << update;
  }
  // Moving up the screen: no turn; moving left: a quarter turn the other way.
  at(d, 0).velocity = core::vector3df(0, 3, 0);
  d.system->applyPSpin(0, 1);
  EXPECT_NEAR(at(d, 0).angle, base, 1e-5f);
  at(d, 0).velocity = core::vector3df(-3, 0, 0);
  d.system->applyPSpin(0, 1);
  EXPECT_NEAR(at(d, 0).angle, base - kPi / 2, 1e-5f);
}

TEST(ParticleSpin, ScreenAnglesStayNumbersForNearlyVerticalMotion) {
  CParticleSystemDriver d;
  d.param<s32>(66) = 1;
  d.param<s32>(73) = 1;
  bear(d, 1);
  // Beside 1e10 these x values vanish in rounding, so a cosine could come out slightly above 1 and
  // its arc cosine as NaN. The square of 3e-38 is too small for a float and becomes 0.
  for (const f32 x : {1e-3f, 1.5e-3f, -2e-3f, 3e-38f}) {
    at(d, 0).velocity = core::vector3df(x, 1e10f, 0);
    d.system->applyPSpin(0, 1);
    EXPECT_TRUE(std::isfinite(at(d, 0).angle)) << x;
  }
}

TEST(ParticleSpin, RotationAxes) {
  {
    CParticleSystemDriver d;
    bear(d, 3);
    d.system->initPSpin(0, 3);
    // With no axis set there is nothing to normalise; the zero vector has to stay zero and not
    // turn into NaN.
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(at(d, i).rotationAxis, core::vector3df(0, 0, 0)) << i;
  }
  {
    // Without an emitter transform the axis stays in the particles' space:
    // (3, 0, 0) normalised.
    CParticleSystemDriver d;
    d.system->setEmitterTransform(nullptr);
    d.param<core::vector3df>(69) = core::vector3df(3, 0, 0);
    d.param<s32>(72) = 1;
    bear(d, 1);
    d.system->initPSpin(0, 1);
    EXPECT_EQ(at(d, 0).rotationAxis, core::vector3df(1, 0, 0));
  }
  {
    // An emitter scaled by 2 and turned a quarter about z: the unit axis x
    // becomes (0, 2, 0), not normalised again.
    CParticleSystemDriver d;
    // The first row, (0, 2, 0), is where the x axis goes. The origin (5, 6, 7) must not appear in
    // the result, as an axis is a direction and not a point.
    const f32 m[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    std::memcpy(d.transform, m, sizeof(m));
    d.param<core::vector3df>(69) = core::vector3df(3, 0, 0);
    d.param<s32>(72) = 1;
    bear(d, 1);
    d.system->initPSpin(0, 1);
    EXPECT_NEAR(at(d, 0).rotationAxis.X, 0.0f, 1e-6f);
    EXPECT_NEAR(at(d, 0).rotationAxis.Y, 2.0f, 1e-6f);
    EXPECT_NEAR(at(d, 0).rotationAxis.Z, 0.0f, 1e-6f);
  }
}

TEST(ParticleSpin, PivotOffsets) {
  // A relative pivot is multiplied by the size. Otherwise it follows size / baseSize, or stays as
  // it is when baseSize is 0: (1, 2, 3) with size (4, 1, 2) over base (2, 2, 2) gives (2, 1, 3).
  // World scaling multiplies on top: in the last case 2 × 2 × 2 = 8 for y.
  struct SCase {
    u8 relative;
    u8 worldScaled;
    core::vector3df baseSize, size, offset;
  };
  // Pivot (1, 2, 3); world scale (2, 2, 2).
  const SCase cases[] = {
      {0, 0, {0, 0, 0}, {4, 4, 4}, {1, 2, 3}},
      {1, 0, {0, 0, 0}, {4, 5, 6}, {4, 10, 18}},
      {0, 0, {2, 2, 2}, {4, 1, 2}, {2, 1, 3}},
      {0, 1, {0, 0, 0}, {4, 4, 4}, {2, 4, 6}},
      {1, 1, {1, 1, 1}, {1, 2, 3}, {2, 8, 18}},
  };
  for (const SCase& c : cases) {
    CParticleSystemDriver d;
    d.param<core::vector3df>(74) = core::vector3df(1, 2, 3);
    d.param<u8>(75) = c.relative;
    d.param<u8>(6) = c.worldScaled;
    d.system->worldScale = core::vector3df(2, 2, 2);
    bear(d, 1);
    at(d, 0).baseSize = c.baseSize;
    at(d, 0).size = c.size;
    d.system->initPSpin(0, 1);
    EXPECT_EQ(at(d, 0).pivotOffset, c.offset) << int(c.relative) << int(c.worldScaled);
    // Cleared so that the second check passes just if applyPSpin computes the offset itself and
    // does not rely on the one from initPSpin.
    at(d, 0).pivotOffset = core::vector3df(0, 0, 0);
    d.system->applyPSpin(0, 1);
    EXPECT_EQ(at(d, 0).pivotOffset, c.offset) << int(c.relative) << int(c.worldScaled);
  }
}

}  // namespace
}  // namespace orvane::collada::ps::test
