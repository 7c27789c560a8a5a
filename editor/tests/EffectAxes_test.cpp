// The effect data's version and the axis and unit conversions every effect
// body shares.
#include "ParticlesSystem/EffectAxes.h"

#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effectPartsSupport.h"

namespace effect_axes_test {

using effect_parts_test::CManagerScope;
using effect_parts_test::Floats;
using effect_parts_test::ReadBack;
using orvane::core::vector3df;

// The conversions take their settings from the manager that CManagerScope provides. ZUp and
// ExportCm steer writing, FileZUp and FileInCm steer reading, and all four start out meaning Z up
// in metres.
TEST(EffectAxes, ManagerStartsAtTheCurrentVersionZUpInMetres) {
  CManagerScope manager;
  EXPECT_EQ(manager->GetVersion(), 0x00020015);
  EXPECT_TRUE(manager->ZUp);
  EXPECT_FALSE(manager->ExportCm);
  EXPECT_TRUE(manager->FileZUp);
  EXPECT_FALSE(manager->FileInCm);
  manager->SetVersion(0x00020009);
  EXPECT_EQ(manager->GetVersion(), 0x00020009);
}

// Writing swaps Y and Z, negates the new third component and multiplies by 100: (1, 2, 3) becomes
// (1, 3, -2), then (100, 300, -200). Reading has to undo all three steps.
TEST(EffectAxes, YUpCentimetrePositionIsWrittenSwappedNegatedAndReadBack) {
  CManagerScope manager;
  manager->ZUp = false;
  manager->ExportCm = true;
  cindel::CEmitter_Point point(vector3df(1, 2, 3));
  CMemoryStream out(64);
  point.serialize(out);
  EXPECT_EQ(Floats(out), (std::vector<float>{100, 300, -200}));

  // The reading side has flags of its own. Left at their defaults, the stored numbers would be
  // taken as Z-up metres and come back as (100, 300, -200).
  manager->FileZUp = false;
  manager->FileInCm = true;
  // Starts from 9s, so a component that deserialize left alone would show up in the checks below.
  cindel::CEmitter_Point read(vector3df(9, 9, 9));
  EXPECT_TRUE(read.deserialize(*ReadBack(out)));
  // Compared with a tolerance because the way back multiplies by 0.01f, which is not exactly a
  // hundredth.
  EXPECT_NEAR(read.getCenter().X, 1.0f, 1e-6f);
  EXPECT_NEAR(read.getCenter().Y, 2.0f, 1e-6f);
  EXPECT_NEAR(read.getCenter().Z, 3.0f, 1e-6f);
}

// A position is a point and changes sign with its axis, but a size is a length along the axis, and
// a negated one would turn the box inside out. ExportCm stays off, so no factor hides the swap.
TEST(EffectAxes, YUpSizeIsSwappedNeverNegated) {
  CManagerScope manager;
  manager->ZUp = false;
  manager->FileZUp = false;
  cindel::CEmitter_Box box(orvane::core::aabbox3df(vector3df(0, 0, 0), vector3df(1, 2, 3)));
  CMemoryStream out(64);
  box.serialize(out);
  // Centre (0.5, 1, 1.5) as a Y-up position, then the extent (1, 3, 2).
  EXPECT_EQ(Floats(out), (std::vector<float>{0.5f, 1.5f, -1.0f, 1, 3, 2}));
  cindel::CEmitter_Box read(orvane::core::aabbox3df(vector3df(0, 0, 0)));
  EXPECT_TRUE(read.deserialize(*ReadBack(out)));
  EXPECT_EQ(read.getBox().getExtent(), vector3df(1, 2, 3));
}

// With the default flags the write conversion is the identity, checked with a negative Y so that a
// stray sign change would show.
TEST(EffectAxes, DefaultsWriteValuesUnchanged) {
  CManagerScope manager;
  const cindel::SEffectWriteAxes axes = cindel::SEffectWriteAxes::Current();
  EXPECT_EQ(axes.position(vector3df(1, -2, 3)), vector3df(1, -2, 3));
  EXPECT_EQ(axes.size(vector3df(1, 2, 3)), vector3df(1, 2, 3));
  EXPECT_EQ(axes.length(2.5f), 2.5f);
}

// Pins the factor as the float 0.01f. Dividing by 100 or scaling in double precision could differ
// in the last bit, and these comparisons are exact.
TEST(EffectAxes, CentimetreFilesScaleByTheFloatOneHundredth) {
  CManagerScope manager;
  manager->FileInCm = true;
  const cindel::SEffectReadAxes axes = cindel::SEffectReadAxes::Current();
  EXPECT_EQ(axes.s, 0.01f);
  EXPECT_EQ(axes.length(250.0f), 250.0f * 0.01f);
}

TEST(EffectAxes, HeldVersionStaysUntilTheNextIsSet) {
  CManagerScope manager;
  // The version held by the manager decides how much of a body is read, so it has to be set before
  // deserialize is called.
  manager->SetVersion(0x00020009);
  // An attraction of that version ends after its flags (20 bytes).
  CMemoryStream body(64);
  // Four floats make 16 bytes and four flag bytes make 20, which is all the body holds. A reader
  // that expected the fields of a later version would run past the end.
  for (int i = 0; i < 4; ++i) body.WriteFloat(1.0f);
  for (int i = 0; i < 4; ++i) body.WriteUChar(1);
  body.Seek(0);
  cindel::CFFAttraction field(vector3df(), 1, true, true, true, true);
  EXPECT_TRUE(field.deserialize(body));
  EXPECT_EQ(body.GetPosition(), 20);
  // Reading a body neither raises nor resets the version, so the bodies that follow are read by
  // the same rules.
  EXPECT_EQ(manager->GetVersion(), 0x00020009);
  manager->SetVersion(0x00020015);
  EXPECT_EQ(manager->GetVersion(), 0x00020015);
}

// Reading floats in one go gives, for every bit pattern, what reading them
// one by one gives: finite values bit for bit (negative zero and the
// smallest subnormal included), infinities and NaNs as +0 with the body
// marked damaged.
TEST(EffectAxes, FloatsReadInOneGoMatchTheOneByOneReading) {
  // One row: the bit patterns stored, the patterns expected back and whether the reader still
  // reports the body as good. The two vectors have the same length, because they are compared
  // index by index.
  struct SCase {
    const char* name;
    std::vector<uint32_t> stored;
    std::vector<uint32_t> read;
    bool ok;
  };
  const SCase cases[] = {
      {"none", {}, {}, true},
      {"ordinary values", {0x3F800000u, 0xC0490FDBu, 0x00000000u}, {0x3F800000u, 0xC0490FDBu, 0x00000000u}, true},
      {"negative zero and subnormals", {0x80000000u, 0x00000001u, 0x807FFFFFu},
       {0x80000000u, 0x00000001u, 0x807FFFFFu}, true},
      {"largest finite", {0x7F7FFFFFu, 0xFF7FFFFFu}, {0x7F7FFFFFu, 0xFF7FFFFFu}, true},
      {"infinities", {0x3F800000u, 0x7F800000u, 0xFF800000u, 0x40000000u},
       {0x3F800000u, 0u, 0u, 0x40000000u}, false},
      {"NaNs", {0x7FC00000u, 0x7F800001u, 0xFFFFFFFFu, 0x3F000000u}, {0u, 0u, 0u, 0x3F000000u}, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryStream body(256);
    // Written as integers so that the exact pattern is stored. Passed through a float, a
    // signalling NaN could change on the way.
    for (uint32_t bits : c.stored) body.WriteUInt(bits);
    // A marker after the floats: reading 77 afterwards proves that exactly n floats were consumed,
    // also when some of them were bad.
    body.WriteInt(77);
    const int n = static_cast<int>(c.stored.size());

    body.Seek(0);
    cindel::CEffectBodyReader together(body);
    // Prefilled with -1, which no row expects, so an element that was never written fails the
    // comparison. In the first row the vector is empty and n is 0.
    std::vector<float> inOneGo(c.stored.size(), -1.0f);
    together.ReadFloats(inOneGo.data(), n);
    EXPECT_EQ(together.Ok(), c.ok);
    EXPECT_EQ(body.GetPosition(), 4 * n);
    EXPECT_EQ(together.ReadInt(), 77);

    body.Seek(0);
    // A second reader over the rewound bytes keeps its own Ok state, so the result of reading one
    // by one doesn't depend on the first pass.
    cindel::CEffectBodyReader single(body);
    for (int i = 0; i < n; ++i) {
      // The bits are compared, not the floats, because -0 equals +0 as a float and only the
      // pattern tells them apart.
      EXPECT_EQ(std::bit_cast<uint32_t>(inOneGo[i]), c.read[i]) << i;
      EXPECT_EQ(std::bit_cast<uint32_t>(single.ReadFloat()), c.read[i]) << i;
    }
    EXPECT_EQ(single.Ok(), c.ok);
  }
}

// Floats past the end of the data read as they do one by one: those there,
// then zeros, the stream in error.
TEST(EffectAxes, FloatsCutShortReadAsFarAsTheDataGoes) {
  // With 0 extra bytes the data ends exactly after the second float. With 2 it ends in the middle
  // of the third, whose partial bytes must not leak into the result.
  for (const int extraBytes : {0, 2}) {
    SCOPED_TRACE(extraBytes);
    CMemoryStream body(64);
    body.WriteFloat(1.5f);
    body.WriteFloat(-2.0f);
    for (int i = 0; i < extraBytes; ++i) body.WriteUChar(0x40);
    body.Seek(0);
    cindel::CEffectBodyReader reader(body);
    // The 9s make sure that the zeros expected in the last two places were written by the reader.
    float read[4] = {9, 9, 9, 9};
    reader.ReadFloats(read, 4);
    EXPECT_EQ(read[0], 1.5f);
    EXPECT_EQ(read[1], -2.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(read[2]), 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(read[3]), 0u);
    EXPECT_TRUE(body.HasError());
    EXPECT_FALSE(reader.Ok());
  }
}

// Keys are handed over in order with their own values, however many there
// are beside the reader's working room.
TEST(EffectAxes, KeysAreHandedOverInOrderWithTheirValues) {
  // The sizes cover no keys, one key and many, with keys of a few floats and of 64. A value is key
  // * 100 + k with k at most 63, so none occurs twice: key 3, float 5 is 305, and a value handed
  // over at the wrong place is noticed.
  for (const int perKey : {2, 5, 64}) {
    for (const int32_t count : {0, 1, 12, 13, 40}) {
      SCOPED_TRACE(testing::Message() << perKey << " floats a key, " << count << " keys");
      CMemoryStream body(64);
      for (int32_t key = 0; key < count; ++key)
        for (int k = 0; k < perKey; ++k) body.WriteFloat(static_cast<float>(key * 100 + k));
      body.Seek(0);
      cindel::CEffectBodyReader reader(body);
      // Serves as the expected key and as the number of calls. With a count of 0 the function must
      // not be called, and it stays 0.
      int32_t next = 0;
      reader.ReadKeys(count, perKey, [&](int32_t key, const float* values) {
        EXPECT_EQ(key, next++);
        for (int k = 0; k < perKey; ++k) EXPECT_EQ(values[k], static_cast<float>(key * 100 + k)) << key;
      });
      EXPECT_EQ(next, count);
      // The whole body has been consumed and nothing beyond it was asked for, so what follows the
      // keys would be read from the right place.
      EXPECT_EQ(body.GetPosition(), body.GetSize());
      EXPECT_TRUE(reader.Ok());
    }
  }
}

}  // namespace effect_axes_test
