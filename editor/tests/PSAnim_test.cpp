// Keyframe tracks (colour, size, direction) and the coordinate-system
// influences: evaluation, integration and their stored forms.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "effectPartsSupport.h"
#include "logCapture.h"

namespace psanim_test {

using cindel::CPSAnim_Color;
using cindel::CPSAnim_CSInfluences;
using cindel::CPSAnim_Dir;
using cindel::CPSAnim_Size;
using effect_parts_test::CManagerScope;
using effect_parts_test::Floats;
using effect_parts_test::ReadBack;
using orvane::core::vector2df;
using orvane::core::vector3df;
using orvane::video::SColorf;
using AttributesPtr = boost::intrusive_ptr<orvane::io::CAttributes>;

constexpr int kPosition = CPSAnim_CSInfluences::CHANNEL_POSITION;

// The colours stored in keys 0 and 1 never show here: evaluate puts the start colour in their
// place, so black keys still give (0, 100, 200, 255) up to 0.5. From there the blend runs to key
// 2. At 0.75 it is halfway, so r is 127.5, g falls from 100 to 50 and b from 200 to 100, while a
// is 255 at both ends.
TEST(PSAnim, ColourHoldsTheStartToHalfLifeThenBlendsToRed) {
  CPSAnim_Color track;
  track.setNumKeyFrames(3);
  track.setKeyFrame(0, 0.0f, 0, 0, 0, 0);
  track.setKeyFrame(1, 0.5f, 0, 0, 0, 0);
  track.setKeyFrame(2, 1.0f, 255, 0, 0, 255);
  const SColorf start(0, 100, 200, 255);
  struct SCase {
    float t;
    SColorf expected;
  };
  const SCase cases[] = {
      {0.0f, start},
      {0.25f, start},
      {0.5f, start},
      {0.75f, SColorf(127.5f, 50, 100, 255)},
      {1.0f, SColorf(255, 0, 0, 255)},
  };
  for (const SCase& c : cases) {
    SColorf out;
    track.evaluate(c.t, out, start);
    EXPECT_NEAR(out.r, c.expected.r, 1e-3f) << c.t;
    EXPECT_NEAR(out.g, c.expected.g, 1e-3f) << c.t;
    EXPECT_NEAR(out.b, c.expected.b, 1e-3f) << c.t;
    EXPECT_NEAR(out.a, c.expected.a, 1e-3f) << c.t;
  }
}

// Evaluation has to match bit for bit, hence EXPECT_EQ on floats. The slope is the value
// difference times 1 / step, and rewriting it as a division would change the last bits of some
// results.
TEST(PSAnim, ColourSlopeMultipliesByTheFloatReciprocal) {
  CPSAnim_Color track;
  track.setNumKeyFrames(4);
  track.setKeyFrame(0, 0.0f, 0, 0, 0, 0);
  track.setKeyFrame(1, 0.0f, 0, 0, 0, 0);
  track.setKeyFrame(2, 0.1f, 10, 0, 0, 0);
  track.setKeyFrame(3, 0.7f, 250, 0, 0, 0);
  // Find a time where multiplying by the reciprocal and dividing differ.
  int differing = 0;
  // The times run from just above 0.1 to about 0.699, so each one lies between key 2 and key 3,
  // and the start value plays no part.
  for (int i = 1; i < 600; ++i) {
    // Volatile makes each intermediate result a stored float, so the compiler can neither keep
    // extra precision nor merge or reorder the operations behind the expected value.
    volatile float t = 0.1f + i * 0.001f;
    volatile float step = 0.7f - 0.1f;
    volatile float into = t - 0.1f;
    volatile float inverse = 1.0f / step;
    volatile float slope = (250.0f - 10.0f) * inverse;
    volatile float byReciprocal = 10.0f + slope * into;
    volatile float product = (250.0f - 10.0f) * into;
    volatile float byDivision = 10.0f + product / step;
    SColorf out;
    track.evaluate(t, out, SColorf(0, 0, 0, 0));
    EXPECT_EQ(out.r, byReciprocal) << t;
    if (byReciprocal != byDivision) ++differing;
  }
  // At least one sampled time must separate the two formulas, or the exact comparisons above would
  // also pass for an evaluation that divides.
  EXPECT_GT(differing, 0);
}

// A single key stands for the start value, so its own (9, 9, 9) must not come out at any time,
// whether before, at or after the key's 0.2. A track without keys gives the start velocity as
// well.
TEST(PSAnim, OneKeyDirectionTrackGivesTheStartVelocity) {
  CPSAnim_Dir track;
  track.setNumKeyFrames(1);
  track.setKeyFrame(0, 0.2f, 9, 9, 9);
  for (float t : {-0.5f, 0.0f, 0.2f, 0.6f, 1.0f}) {
    vector3df out;
    track.evaluate(t, out, vector3df(1, 2, 3));
    EXPECT_EQ(out, vector3df(1, 2, 3)) << t;
  }
  CPSAnim_Dir empty;
  vector3df out;
  empty.evaluate(0.5f, out, vector3df(4, 5, 6));
  EXPECT_EQ(out, vector3df(4, 5, 6));
}

TEST(PSAnim, OldSizeTrackGainsKeyOneAsACopyOfKeyZero) {
  CManagerScope manager;
  manager->SetVersion(0x2000d);
  AttributesPtr attributes(new orvane::io::CAttributes());
  attributes->addBool("ParticleSizeAnim", true);
  attributes->addInt("NumKeyFrames", 2);
  attributes->addFloat("KFTime", 0.1f);
  attributes->addVector2d("KFValue", vector2df(0, 0));
  attributes->addFloat("KFTime", 1.0f);
  attributes->addVector2d("KFValue", vector2df(3, 4));
  CPSAnim_Size track;
  // The result is the index of the first attribute after the track: one flag, one count and two
  // time and value pairs make 6. The inserted key does not count, as it has no attributes of its
  // own.
  EXPECT_EQ(track.deserializeAttributes(0, attributes), 6);
  ASSERT_EQ(track.getNumKeyFrames(), 3);
  float time = -1, width = -1, height = -1;
  track.getKeyFrame(1, time, width, height);
  EXPECT_EQ(time, 0.1f);
  EXPECT_EQ(width, 0.0f);
  track.getKeyFrame(2, time, width, height);
  EXPECT_EQ(time, 1.0f);
  EXPECT_EQ(vector2df(width, height), vector2df(3, 4));

  // The same attributes read at the next version keep their two keys, so the version held by the
  // manager decides and not the look of the data.
  manager->SetVersion(0x2000e);
  CPSAnim_Size current;
  EXPECT_EQ(current.deserializeAttributes(0, attributes), 6);
  EXPECT_EQ(current.getNumKeyFrames(), 2);
}

// The attribute form keeps the start keys' values (the effects project is
// their only copy); the binary form writes them as zeros.
TEST(PSAnim, AttributeFormRoundTripsEveryKeyWithItsValue) {
  CPSAnim_Dir track;
  track.setNumKeyFrames(3);
  track.setKeyFrame(0, 0.0f, 5, 5, 5);
  track.setKeyFrame(1, 0.3f, 5, 5, 5);
  track.setKeyFrame(2, 1.0f, 0, 0, 0.2f);
  AttributesPtr attributes(new orvane::io::CAttributes());
  // The caller adds the leading flag, and serializeAttributes appends the count and the keys after
  // it. With the flag at index 0 and the count at 1, key k has its time at 2 + 2k and its value at
  // 3 + 2k: index 3 is the value of key 0 and index 7 that of key 2. Reading ends at 8.
  attributes->addBool("EmitterDirAnim", true);
  track.serializeAttributes(attributes);
  EXPECT_EQ(attributes->getAttributeAsInt("NumKeyFrames"), 3);
  EXPECT_EQ(attributes->getAttributeAsVector3d(3), vector3df(5, 5, 5));
  EXPECT_EQ(attributes->getAttributeAsVector3d(7), vector3df(0, 0, 0.2f));
  CPSAnim_Dir read;
  EXPECT_EQ(read.deserializeAttributes(0, attributes), 8);
  float time, x, y, z;
  read.getKeyFrame(1, time, x, y, z);
  EXPECT_EQ(time, 0.3f);
  EXPECT_EQ(vector3df(x, y, z), vector3df(5, 5, 5));
  read.getKeyFrame(2, time, x, y, z);
  EXPECT_EQ(vector3df(x, y, z), vector3df(0, 0, 0.2f));
}

// Unlike the tracks, the influences use the weights of keys 0 and 1 as they are set. Between the
// keys at 0 and 0.5 the weight falls from 1 to 0, so 0.25 gives 0.5. After the last key its weight
// is held.
TEST(PSAnim, InfluencesInterpolateThePositionWeight) {
  CPSAnim_CSInfluences influences;
  influences.setNumKeys(kPosition, 2);
  influences.setKeyTime(kPosition, 1, 0.5f);
  influences.setLocalWeight(kPosition, 0, 1.0f);
  influences.setLocalWeight(kPosition, 1, 0.0f);
  struct SCase {
    float t;
    float weight;
  };
  for (const SCase& c : {SCase{0.0f, 1.0f}, SCase{0.25f, 0.5f}, SCase{0.5f, 0.0f}, SCase{0.8f, 0.0f}, SCase{1.0f, 0.0f}}) {
    float weight = -1.0f;
    // Null outputs leave out the channels that are not wanted. The -1 set before the call lies
    // outside the weight range, so a weight that was not written would show.
    influences.evaluate(c.t, &weight, nullptr, nullptr);
    EXPECT_FLOAT_EQ(weight, c.weight) << c.t;
  }
}

// A new object already has one key in the channel, which is why a weight can be set on key 0
// without setNumKeys. With that key alone its weight holds at every time asked for; with no keys
// the output is still written, as 0.
TEST(PSAnim, InfluencesFallBackToFirstWeightsAndZeroWithoutKeys) {
  CPSAnim_CSInfluences influences;
  influences.setLocalWeight(kPosition, 0, 0.75f);
  float weight = -1.0f;
  influences.evaluate(0.5f, &weight, nullptr, nullptr);
  EXPECT_EQ(weight, 0.75f);
  influences.setNumKeys(kPosition, 0);
  influences.evaluate(0.5f, &weight, nullptr, nullptr);
  EXPECT_EQ(weight, 0.0f);
  // Setters clamp to 0..1 and ignore keys past the count.
  influences.setNumKeys(kPosition, 1);
  influences.setKeyTime(kPosition, 0, 1.5f);
  influences.setLocalWeight(kPosition, 0, -2.0f);
  influences.setLocalWeight(kPosition, 4, 0.5f);
  EXPECT_EQ(influences.getKeyTime(kPosition, 0), 1.0f);
  EXPECT_EQ(influences.getLocalWeight(kPosition, 0), 0.0f);
  EXPECT_EQ(influences.getNumKeys(kPosition), 1);
}

// The three channels start out differently: too many keys, no keys, and the right count with a
// non-zero weight. Reset has to shrink, grow and clear to bring them all to the same state.
TEST(PSAnim, InfluencesResetToOneZeroKeyInEveryChannel) {
  CPSAnim_CSInfluences influences;
  influences.setNumKeys(kPosition, 3);
  influences.setKeyTime(kPosition, 2, 0.5f);
  influences.setLocalWeight(kPosition, 2, 1.0f);
  influences.setNumKeys(CPSAnim_CSInfluences::CHANNEL_ROTATION, 0);
  influences.setLocalWeight(CPSAnim_CSInfluences::CHANNEL_SCALE, 0, 0.5f);
  influences.reset();
  for (int channel = 0; channel < CPSAnim_CSInfluences::CHANNEL_COUNT; ++channel) {
    EXPECT_EQ(influences.getNumKeys(channel), 1) << channel;
    EXPECT_EQ(influences.getKeyTime(channel, 0), 0.0f) << channel;
    EXPECT_EQ(influences.getLocalWeight(channel, 0), 0.0f) << channel;
  }
}

TEST(PSAnim, InfluencesRoundTripThroughBothForms) {
  CPSAnim_CSInfluences influences;
  influences.setNumKeys(kPosition, 2);
  influences.setKeyTime(kPosition, 1, 0.5f);
  influences.setLocalWeight(kPosition, 1, 0.25f);
  // Rotation is left at its default single key, so the three channels have different counts and a
  // mix-up between them would show.
  influences.setNumKeys(CPSAnim_CSInfluences::CHANNEL_SCALE, 3);
  influences.setLocalWeight(CPSAnim_CSInfluences::CHANNEL_SCALE, 2, 1.0f);
  CMemoryStream out(128);
  influences.serialize(out);
  // Counts 2, 1, 3 and two floats a key.
  EXPECT_EQ(out.GetSize(), 3 * 4 + 6 * 8);
  CPSAnim_CSInfluences read;
  EXPECT_TRUE(read.deserialize(*ReadBack(out)));
  // The influences are compared through their attribute form: a comes from the original, b from
  // the copy read back from binary, and c from the copy read back from a. The counts must match
  // first, or the loop could miss attributes at the end.
  AttributesPtr a(new orvane::io::CAttributes());
  AttributesPtr b(new orvane::io::CAttributes());
  influences.serializeAttributes(a);
  read.serializeAttributes(b);
  CPSAnim_CSInfluences fromAttributes;
  fromAttributes.deserializeAttributes(a);
  AttributesPtr c(new orvane::io::CAttributes());
  fromAttributes.serializeAttributes(c);
  ASSERT_EQ(a->getAttributeCount(), b->getAttributeCount());
  ASSERT_EQ(a->getAttributeCount(), c->getAttributeCount());
  for (orvane::s32 i = 0; i < static_cast<orvane::s32>(a->getAttributeCount()); ++i) {
    EXPECT_EQ(a->getAttributeAsFloat(i), b->getAttributeAsFloat(i)) << i;
    EXPECT_EQ(a->getAttributeAsFloat(i), c->getAttributeAsFloat(i)) << i;
  }
}

// Short tracks keep their keys in place and longer ones elsewhere: every
// count reads back, copies and resets the same way.
TEST(PSAnim, TracksAndInfluencesOfAnyLengthReadBackAndCopy) {
  // The channels get count, count + 1 and count + 2 keys, so one pass covers neighbouring lengths
  // and shows whether the channels keep separate storage.
  CManagerScope manager;
  for (const int32_t count : {0, 1, 2, 3, 8, 9, 40}) {
    SCOPED_TRACE(count);
    CPSAnim_Color track;
    track.setNumKeyFrames(count);
    CPSAnim_CSInfluences influences;
    for (int32_t channel = 0; channel < CPSAnim_CSInfluences::CHANNEL_COUNT; ++channel)
      influences.setNumKeys(channel, count + channel);
    for (int32_t key = 0; key < count; ++key) {
      // Sixty-fourths are exact in a float and stay below 1 for 40 keys, so neither rounding nor
      // the clamp to 0..1 disturbs the exact comparisons below.
      const float time = static_cast<float>(key) / 64.0f;
      track.setKeyFrame(key, time, 1.0f + key, 2.0f + key, 3.0f + key, 4.0f + key);
      for (int32_t channel = 0; channel < CPSAnim_CSInfluences::CHANNEL_COUNT; ++channel) {
        influences.setKeyTime(channel, key, time);
        influences.setLocalWeight(channel, key, 0.25f * static_cast<float>(channel));
      }
    }
    // Both objects share one stream and are read back in the order written. A track that read too
    // few or too many bytes would shift the influences behind it.
    CMemoryStream out(64);
    track.serialize(out);
    influences.serialize(out);
    const std::unique_ptr<CMemoryStream> in = ReadBack(out);
    CPSAnim_Color read;
    CPSAnim_CSInfluences readInfluences;
    ASSERT_TRUE(read.deserialize(*in));
    ASSERT_TRUE(readInfluences.deserialize(*in));
    CPSAnim_Color copy;
    copy.copyFrom(read);
    CPSAnim_CSInfluences copiedInfluences;
    copiedInfluences.copyFrom(readInfluences);
    for (const CPSAnim_Color* t : {&read, &copy}) {
      ASSERT_EQ(t->getNumKeyFrames(), count);
      for (int32_t key = 0; key < count; ++key) {
        float time = -1, r = -1, g = -1, b = -1, a = -1;
        t->getKeyFrame(key, time, r, g, b, a);
        EXPECT_EQ(time, static_cast<float>(key) / 64.0f) << key;
        // Keys 0 and 1 stand for the start value: stored as zeros.
        const float base = key < 2 ? 0.0f : static_cast<float>(key);
        // From key 2 on the values come back as set: key 5 gives r = 1 + 5 = 6 and a = 4 + 5 = 9.
        EXPECT_EQ(r, key < 2 ? 0.0f : 1.0f + base) << key;
        EXPECT_EQ(a, key < 2 ? 0.0f : 4.0f + base) << key;
      }
    }
    for (const CPSAnim_CSInfluences* i : {&readInfluences, &copiedInfluences}) {
      for (int32_t channel = 0; channel < CPSAnim_CSInfluences::CHANNEL_COUNT; ++channel) {
        ASSERT_EQ(i->getNumKeys(channel), count + channel);
        for (int32_t key = 0; key < count; ++key) {
          EXPECT_EQ(i->getKeyTime(channel, key), static_cast<float>(key) / 64.0f);
          EXPECT_EQ(i->getLocalWeight(channel, key), 0.25f * static_cast<float>(channel));
        }
        // Keys added by the count alone are time 0, weight 0.
        for (int32_t key = count; key < count + channel; ++key) {
          EXPECT_EQ(i->getKeyTime(channel, key), 0.0f);
          EXPECT_EQ(i->getLocalWeight(channel, key), 0.0f);
        }
      }
    }
    // Reset is tried from each length. With a count of 0 the first channel has to gain a key, and
    // with 40 the channels have to drop 39 or more.
    copiedInfluences.reset();
    for (int32_t channel = 0; channel < CPSAnim_CSInfluences::CHANNEL_COUNT; ++channel) {
      ASSERT_EQ(copiedInfluences.getNumKeys(channel), 1);
      EXPECT_EQ(copiedInfluences.getLocalWeight(channel, 0), 0.0f);
    }
  }
}

// Writing scales directions by 100 when ExportCm is set, and reading scales by 0.01 when FileInCm
// is set, so the two sides take their units from separate manager flags. Both axis flags are off,
// which leaves z where it is.
TEST(PSAnim, DirectionIsStoredInCentimetresFromKeyTwo) {
  CManagerScope manager;
  manager->ExportCm = true;
  manager->ZUp = false;
  CPSAnim_Dir track;
  track.setNumKeyFrames(3);
  track.setKeyFrame(0, 0.0f, 1, 1, 1);
  track.setKeyFrame(1, 0.5f, 1, 1, 1);
  track.setKeyFrame(2, 1.0f, 0, 0, 0.2f);
  CMemoryStream out(128);
  track.serialize(out);
  int32_t count;
  std::memcpy(&count, out.GetBuffer(), 4);
  EXPECT_EQ(count, 3);
  // The stream starts with the key count as an int, so the floats are read from byte 4.
  CMemoryStream values(out.GetBuffer() + 4, out.GetSize() - 4, false);
  // Each key is four floats, time first. Key 1 keeps its time 0.5 although its direction is
  // written as zeros; key 2 becomes 0.2 * 100 = 20 in z.
  EXPECT_EQ(Floats(values), (std::vector<float>{0, 0, 0, 0, 0.5f, 0, 0, 0, 1, 0, 0, 0.2f * 100.0f}));
  manager->FileInCm = true;
  manager->FileZUp = false;
  CPSAnim_Dir read;
  EXPECT_TRUE(read.deserialize(*ReadBack(out)));
  float time, x, y, z;
  read.getKeyFrame(2, time, x, y, z);
  // The expected value repeats the scaling up and down in the same order, since 0.2 taken through
  // two float multiplications need not return to exactly 0.2.
  EXPECT_EQ(vector3df(x, y, z), vector3df(0, 0, 0.2f * 100.0f * 0.01f));
}

// The second argument counts steps of 30 ms, and the result is velocity times milliseconds: 10
// steps at speed 1 give 300. A track without keys moves at the start velocity throughout.
TEST(PSAnim, IntegrateSumsThirtyMillisecondSteps) {
  CPSAnim_Dir track;
  // The output starts non-zero to show that integrate overwrites it instead of adding to it, even
  // for a life of 0 steps.
  vector3df out(7, 7, 7);
  track.integrate(out, 0, vector3df(1, 2, 3));
  EXPECT_EQ(out, vector3df(0, 0, 0));
  track.integrate(out, 10, vector3df(1, 0, 0));
  EXPECT_FLOAT_EQ(out.X, 300.0f);
  // A life of three million seconds in at most 10,000 longer steps: the
  // same displacement.
  track.integrate(out, 100000000, vector3df(1, 0, 0));
  EXPECT_NEAR(out.X, 3e9f, 3e9f * 1e-4f);
}

// The segment is chosen by key index, not by the latest time: the highest-numbered key with a time
// at or before t starts it, and the next index ends it. In the out of order case t = 0.9 gives key
// 4 (0.6), although key 2 (0.8) is nearer. At 0.3 the segment runs from key 1 to key 2, so x is 1
// + 9 * 0.3 / 0.8 = 4.375.
TEST(PSAnim, TheLastKeyAtOrBeforeTStartsTheSegmentInAnyOrderOfTimes) {
  // Keys 2, 3 and 4 hold (10, 20), (30, 40) and (50, 60); keys 0 and 1 stand
  // for the start (1, 2).
  struct SProbe {
    float t;
    vector2df expected;
  };
  struct SCase {
    const char* name;
    float times[5];
    std::vector<SProbe> probes;
  };
  // NaN is used both as a time to evaluate and as a key time. Each comparison with it is false, so
  // a NaN t finds no key and gives the start. A segment that ends at a NaN key gives that key's
  // value, here (10, 20).
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const vector2df start(1, 2);
  const SCase cases[] = {
      {"ascending",
       {0, 0, 0.2f, 0.6f, 0.8f},
       {{-0.1f, start}, {0.0f, start}, {0.1f, {5.5f, 11}}, {0.4f, {20, 30}}, {0.9f, {50, 60}}, {nan, start}}},
      {"two keys at one time", {0, 0, 0.5f, 0.5f, 1.0f}, {{0.25f, {5.5f, 11}}, {0.5f, {30, 40}}}},
      // Key 2 comes after keys 3 and 4 in time.
      {"out of order",
       {0, 0, 0.8f, 0.4f, 0.6f},
       {{0.3f, {4.375f, 8.75f}}, {0.5f, {40, 50}}, {0.7f, {50, 60}}, {0.9f, {50, 60}}}},
      // A NaN time is never at or before t; a step to it has no slope.
      {"a NaN time", {0, 0, nan, 0.5f, 0.7f}, {{0.1f, {10, 20}}, {0.6f, {40, 50}}}},
  };
  for (const SCase& c : cases) {
    CPSAnim_Size track;
    track.setNumKeyFrames(5);
    for (int key = 0; key < 5; ++key) {
      // Keys 0 and 1 store (0, 10), which differs from the start (1, 2). Were the stored values
      // used, the first halfway probe would give (5, 15) and not (5.5, 11).
      const float value = key < 2 ? 0.0f : 20.0f * static_cast<float>(key) - 30.0f;
      track.setKeyFrame(key, c.times[key], value, value + 10.0f);
    }
    for (const SProbe& probe : c.probes) {
      vector2df out;
      track.evaluate(probe.t, out, start);
      EXPECT_NEAR(out.X, probe.expected.X, 1e-4f) << c.name << " at " << probe.t;
      EXPECT_NEAR(out.Y, probe.expected.Y, 1e-4f) << c.name << " at " << probe.t;
    }
  }
}

// The times are compared by their bits and not with ==, under which 0.0 and -0.0 are equal. The
// key counts must match too, and two empty tracks share their times.
TEST(PSAnim, TracksShareKeyTimesOnlyBitForBit) {
  struct SCase {
    const char* name;
    std::vector<float> times;
    std::vector<float> otherTimes;
    bool shared;
  };
  const SCase cases[] = {
      {"the same times", {0, 0, 0.25f, 1}, {0, 0, 0.25f, 1}, true},
      {"no keys in either", {}, {}, true},
      {"one time apart", {0, 0, 0.25f, 1}, {0, 0, 0.5f, 1}, false},
      {"a zero of the other sign", {0, 0, 0.25f, 1}, {-0.0f, 0, 0.25f, 1}, false},
      {"fewer keys", {0, 0, 0.25f, 1}, {0, 0, 0.25f}, false},
  };
  for (const SCase& c : cases) {
    CPSAnim_Size track;
    CPSAnim_Dir other;
    track.setNumKeyFrames(static_cast<int32_t>(c.times.size()));
    // The two tracks differ in type and in their stored values, so only the times can decide, and
    // the answer must be the same from either side.
    for (size_t key = 0; key < c.times.size(); ++key) track.setKeyFrame(static_cast<int32_t>(key), c.times[key], 1, 2);
    other.setNumKeyFrames(static_cast<int32_t>(c.otherTimes.size()));
    for (size_t key = 0; key < c.otherTimes.size(); ++key) {
      other.setKeyFrame(static_cast<int32_t>(key), c.otherTimes[key], 1, 2, 3);
    }
    EXPECT_EQ(track.hasKeyTimesOf(other), c.shared) << c.name;
    EXPECT_EQ(other.hasKeyTimesOf(track), c.shared) << c.name;
  }
}

// An index outside the count, negative ones included, makes setKeyFrame do nothing and getKeyFrame
// leave its outputs as they were, which is why time stays -1. Setting a key does not grow the
// track, and a negative count becomes 0.
TEST(PSAnim, KeysPastTheCountAreIgnored) {
  CPSAnim_Color track;
  track.setNumKeyFrames(2);
  track.setKeyFrame(2, 0.5f, 1, 2, 3, 4);
  track.setKeyFrame(-1, 0.5f, 1, 2, 3, 4);
  float time = -1, r = -1, g = -1, b = -1, a = -1;
  track.getKeyFrame(5, time, r, g, b, a);
  EXPECT_EQ(time, -1.0f);
  EXPECT_EQ(track.getNumKeyFrames(), 2);
  track.setNumKeyFrames(-4);
  EXPECT_EQ(track.getNumKeyFrames(), 0);
}

// Failure comes in two kinds. A count that needs more bytes than remain leaves no keys: two keys
// take 32 bytes and the short body has 24. A NaN value also returns false, but both keys stay,
// with finite numbers throughout. A zero or negative count is a valid empty track.
TEST(PSAnim, DamagedBodiesAreRefusedWithoutKeysOrNonFiniteValues) {
  CManagerScope manager;
  orvane::test::LogCapture log;
  struct SCase {
    const char* name;
    std::vector<float> floats;  // after the count
    int32_t count;
    bool ok;
    int keys;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const SCase cases[] = {
      {"no keys", {}, 0, true, 0},
      {"negative count", {}, -3, true, 0},
      {"count beyond the data", {0, 1, 2, 3}, 0x7FFFFFFF, false, 0},
      {"keys cut short", {0, 1, 2, 3, 4, 5}, 2, false, 0},
      {"NaN value", {0, 0, 0, 0, 1, nan, 2, 3}, 2, false, 2},
  };
  for (const SCase& c : cases) {
    CMemoryStream body(256);
    body.WriteInt(c.count);
    for (float v : c.floats) body.WriteFloat(v);
    body.Seek(0);
    CPSAnim_Dir track;
    EXPECT_EQ(track.deserialize(body), c.ok) << c.name;
    EXPECT_EQ(track.getNumKeyFrames(), c.keys) << c.name;
    for (int key = 0; key < track.getNumKeyFrames(); ++key) {
      float time, x, y, z;
      track.getKeyFrame(key, time, x, y, z);
      EXPECT_TRUE(std::isfinite(time) && std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << c.name;
    }
  }
  for (int32_t count : {-5, 1000000}) {
    AttributesPtr attributes(new orvane::io::CAttributes());
    attributes->addBool("ParticleColorAnim", true);
    attributes->addInt("NumKeyFrames", count);
    attributes->addFloat("KFTime", 0.0f);
    CPSAnim_Color track;
    // A refused count still moves past the flag and the count, so the result is index 2, where the
    // lone KFTime stands.
    EXPECT_EQ(track.deserializeAttributes(0, attributes), 2) << count;
    EXPECT_EQ(track.getNumKeyFrames(), 0) << count;
  }
  EXPECT_EQ(log.count("keyframe track: 2147483647 keys do not fit in the 16 bytes left", orvane::ELL_ERROR), 1);
  EXPECT_EQ(log.count("NumKeyFrames -5 refused: 1 attributes follow", orvane::ELL_ERROR), 1);
  CMemoryStream body(64);
  // At 8 bytes a key this count needs 2^33 bytes, which wraps to 0 in 32-bit arithmetic. It is
  // refused only if the size check avoids that wrap.
  body.WriteInt(0x40000000);
  body.Seek(0);
  CPSAnim_CSInfluences influences;
  EXPECT_FALSE(influences.deserialize(body));
  // A refused read leaves the channel with no keys, not with the single default key of a new
  // object.
  EXPECT_EQ(influences.getNumKeys(kPosition), 0);
}

}  // namespace psanim_test
