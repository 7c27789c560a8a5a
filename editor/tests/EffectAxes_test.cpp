// The effect data's version and the axis and unit conversions every effect
// body shares.
#include "ParticlesSystem/EffectAxes.h"

#include <gtest/gtest.h>

#include "effectPartsSupport.h"

namespace effect_axes_test {

using effect_parts_test::CManagerScope;
using effect_parts_test::Floats;
using effect_parts_test::ReadBack;
using orvane::core::vector3df;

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

TEST(EffectAxes, YUpCentimetrePositionIsWrittenSwappedNegatedAndReadBack) {
  CManagerScope manager;
  manager->ZUp = false;
  manager->ExportCm = true;
  cindel::CEmitter_Point point(vector3df(1, 2, 3));
  CMemoryStream out(64);
  point.serialize(out);
  EXPECT_EQ(Floats(out), (std::vector<float>{100, 300, -200}));

  manager->FileZUp = false;
  manager->FileInCm = true;
  cindel::CEmitter_Point read(vector3df(9, 9, 9));
  EXPECT_TRUE(read.deserialize(*ReadBack(out)));
  EXPECT_NEAR(read.getCenter().X, 1.0f, 1e-6f);
  EXPECT_NEAR(read.getCenter().Y, 2.0f, 1e-6f);
  EXPECT_NEAR(read.getCenter().Z, 3.0f, 1e-6f);
}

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

TEST(EffectAxes, DefaultsWriteValuesUnchanged) {
  CManagerScope manager;
  const cindel::SEffectWriteAxes axes = cindel::SEffectWriteAxes::Current();
  EXPECT_EQ(axes.position(vector3df(1, -2, 3)), vector3df(1, -2, 3));
  EXPECT_EQ(axes.size(vector3df(1, 2, 3)), vector3df(1, 2, 3));
  EXPECT_EQ(axes.length(2.5f), 2.5f);
}

TEST(EffectAxes, CentimetreFilesScaleByTheFloatOneHundredth) {
  CManagerScope manager;
  manager->FileInCm = true;
  const cindel::SEffectReadAxes axes = cindel::SEffectReadAxes::Current();
  EXPECT_EQ(axes.s, 0.01f);
  EXPECT_EQ(axes.length(250.0f), 250.0f * 0.01f);
}

TEST(EffectAxes, HeldVersionStaysUntilTheNextIsSet) {
  CManagerScope manager;
  manager->SetVersion(0x00020009);
  // An attraction of that version ends after its flags (20 bytes).
  CMemoryStream body(64);
  for (int i = 0; i < 4; ++i) body.WriteFloat(1.0f);
  for (int i = 0; i < 4; ++i) body.WriteUChar(1);
  body.Seek(0);
  cindel::CFFAttraction field(vector3df(), 1, true, true, true, true);
  EXPECT_TRUE(field.deserialize(body));
  EXPECT_EQ(body.GetPosition(), 20);
  EXPECT_EQ(manager->GetVersion(), 0x00020009);
  manager->SetVersion(0x00020015);
  EXPECT_EQ(manager->GetVersion(), 0x00020015);
}

}  // namespace effect_axes_test
