// Light descriptions (defaults, copies, their own transformation and their
// attributes), the blending of irradiance volumes at a point, the volumes
// found around a point and the provider answering from a set.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/io/CAttributes.h"
#include "orvane/scene/CIrradianceVolumeSet.h"
#include "orvane/video/CMatrixPool.h"
#include "orvane/video/SLight.h"

namespace orvane::test {
namespace {

using scene::CIrradianceVolumeSet;
using scene::SIrradianceSample;
using video::SLight;
using video::SLightPtr;

// Compares the four channels with exact equality, which suits values that are stored and read back
// rather than computed.
bool sameColor(const video::SColorf& a, const video::SColorf& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(Light, DefaultsAreThoseOfAPointLightCastingShadows) {
  const SLightPtr light = SLight::create();
  EXPECT_TRUE(sameColor(light->AmbientColor, {0, 0, 0, 1}));
  EXPECT_TRUE(sameColor(light->DiffuseColor, {1, 1, 1, 1}));
  EXPECT_TRUE(sameColor(light->SpecularColor, {1, 1, 1, 1}));
  EXPECT_EQ(light->Attenuation, core::vector3df(1, 0, 0));
  EXPECT_EQ(light->Radius, 5.3251162e18f);
  EXPECT_EQ(light->InnerConeAngle, 0.f);
  EXPECT_EQ(light->OuterConeAngle, 45.f);
  EXPECT_EQ(light->Falloff, 2.f);
  EXPECT_EQ(light->AspectRatio, 1.f);
  EXPECT_EQ(light->Type, video::ELT_POINT);
  EXPECT_TRUE(light->castsShadows());
  // Creation hands over exactly one reference, so the pointer held here is the sole owner and
  // dropping it releases the light.
  EXPECT_EQ(light->ReferenceCounter.load(), 1);
  // The transformation is a private identity.
  EXPECT_FALSE(light->Transformation.isEmpty());
  // Shared would mean a matrix borrowed through setShared; a new light must hold its own, or a
  // write could reach another object's matrix.
  EXPECT_FALSE(light->Transformation.isShared());
  EXPECT_TRUE(light->getTransformation().isIdentity());
}

// Each field gets a value other than its default. A field left out by either the writer or the
// reader would then come back as the default and fail its check.
TEST(Light, WrittenAndReadBackKeepsEveryField) {
  const SLightPtr light = SLight::create();
  light->Type = video::ELT_SPOT;
  light->AmbientColor = {0.1f, 0.2f, 0.3f, 0.4f};
  light->DiffuseColor = {0.5f, 0.6f, 0.7f, 0.8f};
  light->SpecularColor = {0.9f, 0.25f, 0.125f, 1.f};
  light->Attenuation.set(1.5f, 0.25f, 0.0625f);
  light->Radius = 120.f;
  light->InnerConeAngle = 10.f;
  light->OuterConeAngle = 30.f;
  light->Falloff = 3.5f;
  light->AspectRatio = 1.75f;
  light->setCastShadows(false);

  boost::intrusive_ptr<io::CAttributes> attributes = new io::CAttributes();
  light->serializeAttributes(attributes.get());
  // Pins both the names and the order in which the attributes are written, since the loop below
  // compares them by index. Renaming a key here means that data stored under the old name is no
  // longer matched.
  const std::vector<std::string> keys = {"Type",   "AmbientColor",   "DiffuseColor",   "SpecularColor",
                                         "Attenuation", "Radius", "InnerConeAngle", "OuterConeAngle",
                                         "Falloff", "AspectRatio", "CastShadows"};
  // Stops the test on a wrong count before the loop asks for attributes by index, and catches an
  // extra attribute that the name checks would not see.
  ASSERT_EQ(attributes->getAttributeCount(), keys.size());
  for (u32 i = 0; i < keys.size(); ++i) EXPECT_EQ(attributes->getAttributeName(s32(i)), keys[i]);
  // The type is readable as an enumeration name, not just as a number.
  EXPECT_STREQ(attributes->getAttributeAsEnumeration("Type"), "Spot");

  // Reading goes into a fresh light, so whatever matches below can only have come from the
  // attributes.
  const SLightPtr read = SLight::create();
  read->deserializeAttributes(attributes.get());
  EXPECT_EQ(read->Type, video::ELT_SPOT);
  EXPECT_TRUE(sameColor(read->AmbientColor, light->AmbientColor));
  EXPECT_TRUE(sameColor(read->DiffuseColor, light->DiffuseColor));
  EXPECT_TRUE(sameColor(read->SpecularColor, light->SpecularColor));
  EXPECT_EQ(read->Attenuation, light->Attenuation);
  EXPECT_EQ(read->Radius, 120.f);
  EXPECT_EQ(read->InnerConeAngle, 10.f);
  EXPECT_EQ(read->OuterConeAngle, 30.f);
  EXPECT_EQ(read->Falloff, 3.5f);
  EXPECT_EQ(read->AspectRatio, 1.75f);
  EXPECT_FALSE(read->castsShadows());
}

// Values equal to the defaults are written too, so a reader finds both keys even for an untouched
// light.
TEST(Light, ADefaultLightWritesPointAndCastShadows) {
  boost::intrusive_ptr<io::CAttributes> attributes = new io::CAttributes();
  SLight::create()->serializeAttributes(attributes.get());
  EXPECT_STREQ(attributes->getAttributeAsEnumeration("Type"), "Point");
  EXPECT_TRUE(attributes->getAttributeAsBool("CastShadows"));
}

TEST(Light, ACloneHasItsOwnTransformation) {
  // The count is taken first and later checks are relative to it, so blocks already in use
  // elsewhere do not matter.
  const u32 blocks = video::getLiveMatrixBlockCount();
  {
    // The inner scope ends the life of all three lights before the final count is read.
    const SLightPtr light = SLight::create();
    light->Transformation.getWritable()->setTranslation(core::vector3df(1, 2, 3));
    light->Type = video::ELT_DIRECTIONAL;
    // The clone takes the type but not the matrix: the source stands at (1, 2, 3) while the copy
    // starts at the identity. A caller that wants the same placement has to set it on the copy.
    const SLightPtr copy = light->clone();
    EXPECT_EQ(copy->Type, video::ELT_DIRECTIONAL);
    EXPECT_TRUE(copy->getTransformation().isIdentity()) << "the copy's transformation starts as the identity";
    EXPECT_EQ(light->getPosition(), core::vector3df(1, 2, 3));
    // One block for the source and one for the copy; a shared block would give blocks + 1.
    EXPECT_EQ(video::getLiveMatrixBlockCount(), blocks + 2);

    // A caller that takes the holder fills it: here with a matrix kept
    // elsewhere, which writing never touches.
    core::matrix4 node;
    // Declared before the light that borrows it, so it is destroyed after that light and the
    // borrowed pointer stays valid throughout.
    node.setTranslation(core::vector3df(4, 5, 6));
    core::CMatrixRef* holder = nullptr;
    const SLightPtr attached = SLight::create(&holder);
    // The holder handed out is the light's own member, not a separate object, so it may be used
    // only while the light lives.
    ASSERT_EQ(holder, &attached->Transformation);
    holder->setShared(&node);
    EXPECT_EQ(attached->getPosition(), core::vector3df(4, 5, 6));
    // Asking a sharing holder for a writable matrix ends the sharing first. The new translation
    // lands in the light's own matrix, and node keeps (4, 5, 6).
    holder->getWritable()->setTranslation(core::vector3df(7, 8, 9));
    EXPECT_FALSE(holder->isShared());
    EXPECT_EQ(node.getTranslation(), core::vector3df(4, 5, 6));
    EXPECT_EQ(attached->getPosition(), core::vector3df(7, 8, 9));
  }
  EXPECT_EQ(video::getLiveMatrixBlockCount(), blocks) << "every block goes back to the pool";
}

// ---- irradiance volumes ----

SIrradianceSample sampleOf(f32 value) {
  // Fills every coefficient, the direction and the colour with one number, so that a blend of
  // samples can be checked as a blend of plain numbers.
  SIrradianceSample sample;
  for (auto& channel : sample.Coefficients)
    for (f32& c : channel) c = value;
  sample.Direction = core::vector3df(value);
  sample.Color = core::vector3df(value);
  return sample;
}

// One coefficient is enough to stand for the sample, because sampleOf gives them all the same
// value.
f32 valueOf(const SIrradianceSample& sample) { return sample.Coefficients[0][0]; }

// A volume over the box whose one cell holds the sample everywhere.
CIrradianceVolumeSet::SVolume uniformVolume(const core::aabbox3df& box, f32 fade, const SIrradianceSample& sample) {
  // The cell size is the full extent of the box and the grid is 1 x 1 x 1, so the single cell
  // covers the whole volume and position inside it has no influence on the result.
  CIrradianceVolumeSet::SVolume volume{scene::CIrradianceVolume(box, box.MaxCorner - box.MinCorner, 1, 1, 1, fade)};
  // The layer has to be added before it can be fetched; index 0 is its only cell.
  volume.Volume.getLayer(volume.Volume.addLayer())[0] = sample;
  return volume;
}

// Unit boxes along x: volume i spans [3i, 3i + 1] on every axis with fade 2
// and the sample value 10 (i + 1); the default sample is 1.
CIrradianceVolumeSet makeSet(u32 flags, u32 count, f32 fade = 2.f) {
  // Volume 1, for example, runs from (3, 0, 0) to (4, 1, 1) and holds 20. Neighbours are 2 apart
  // along x, so a point between them has distances that add up to 2.
  CIrradianceVolumeSet set;
  set.setFlags(flags);
  set.setSearchDistance(5.f);
  set.setDefaultSample(sampleOf(1.f));
  for (u32 i = 0; i < count; ++i)
    set.addVolume(uniformVolume(core::aabbox3df(3.f * i, 0, 0, 3.f * i + 1, 1, 1), fade, sampleOf(10.f * (i + 1))));
  return set;
}

TEST(IrradianceBlending, WithoutBlendingTheContainingOrNearestVolumeIsTaken) {
  using scene::EIBF_ACCEPT_NEAR;
  // x = 3.5 lies inside volume 1, so its 20 is returned with no share of the default.
  EXPECT_EQ(valueOf(scene::evaluateIrradiance(makeSet(0, 2), {3.5f, 0.5f, 0.5f})), 20.f);
  EXPECT_EQ(valueOf(scene::evaluateIrradiance(makeSet(0, 2), {1.5f, 0.5f, 0.5f})), 1.f) << "near only with bit 3";
  // 0.5 from the first volume, fade 2: a quarter of the way to the default.
  EXPECT_FLOAT_EQ(valueOf(scene::evaluateIrradiance(makeSet(EIBF_ACCEPT_NEAR, 2), {1.5f, 0.5f, 0.5f})),
                  10.f * 0.75f + 1.f * 0.25f);
  // x = 20 is 16 away from the far face of volume 1 at x = 4, well over the search distance of 5.
  EXPECT_EQ(valueOf(scene::evaluateIrradiance(makeSet(EIBF_ACCEPT_NEAR, 2), {20.f, 0.5f, 0.5f})), 1.f)
      << "beyond the search distance";
}

TEST(IrradianceBlending, ModulateTakesTheContainingVolumeEvenWithOthersNear) {
  using namespace scene;
  // The capture must exist before the first evaluation, as the warnings are counted from here on.
  LogCapture log;
  const u32 flags = EIBF_BLENDING | EIBF_MODULATE | EIBF_ACCEPT_NEAR;
  // A fade of 10 puts all three volumes in reach: from x = 2 they are 1, 1 and 4 away.
  CIrradianceVolumeSet set = makeSet(flags, 3, 10.f);
  EXPECT_EQ(valueOf(evaluateIrradiance(set, {3.5f, 0.5f, 0.5f})), 20.f);
  // Between volumes 0 and 1: 1 from the first, 1 from the second (three are
  // within fade 10 of the point, so it cannot modulate).
  EXPECT_EQ(valueOf(evaluateIrradiance(set, {2.f, 0.5f, 0.5f})), 1.f);
  // The total covers both calls above, so the look-up inside volume 1 must not warn although its
  // neighbours are within their fade.
  EXPECT_EQ(log.count("Warning : can't modulate more than 2 volumes...", ELL_INFORMATION), 1);
  // Two near volumes: mixed by d0 / (d0 + d1) = 0.5 / 2.
  CIrradianceVolumeSet two = makeSet(flags, 2, 10.f);
  // The point is 0.5 from volume 0 and 1.5 from volume 1, so the nearer one keeps three quarters:
  // 7.5 + 5 = 12.5.
  EXPECT_FLOAT_EQ(valueOf(evaluateIrradiance(two, {1.5f, 0.5f, 0.5f})), 10.f * 0.75f + 20.f * 0.25f);
  // One near volume: faded towards the default.
  CIrradianceVolumeSet one = makeSet(flags, 1, 2.f);
  // A distance of 1 in a fade of 2 is half way to the default: 5 + 0.5 = 5.5.
  EXPECT_FLOAT_EQ(valueOf(evaluateIrradiance(one, {2.f, 0.5f, 0.5f})), 10.f * 0.5f + 1.f * 0.5f);
  // The count has not moved, so mixing two volumes or fading one gives no warning.
  EXPECT_EQ(log.count("Warning : can't modulate more than 2 volumes...", ELL_INFORMATION), 1);
}

// A volume weighs 1 - distance / fade, and the weighted sum is divided by the sum of weights when
// several take part. The default sample has no share: a lone volume at weight 0.5 gives 5, not the
// 5.5 that modulating gives at the same point.
TEST(IrradianceBlending, BlendEveryVolumeWeightsVolumesWithinTheirFade) {
  using namespace scene;
  const u32 flags = EIBF_BLENDING | EIBF_BLEND_EVERY_VOLUME | EIBF_ACCEPT_NEAR;
  // 1.5 from volume 0 (weight 1 - 1.5 / 2) and 0.5 from volume 1 (weight
  // 0.75): (10 x 0.25 + 20 x 0.75) / 1.
  EXPECT_FLOAT_EQ(valueOf(evaluateIrradiance(makeSet(flags, 2), {2.5f, 0.5f, 0.5f})), 17.5f);
  // On volume 1's face (inside, weight 1) and 2 from volume 0 with fade 4
  // (weight 0.5).
  EXPECT_FLOAT_EQ(valueOf(evaluateIrradiance(makeSet(flags, 2, 4.f), {3.f, 0.5f, 0.5f})), (20.f + 5.f) / 1.5f);
  // One volume alone is weighted, not divided.
  EXPECT_FLOAT_EQ(valueOf(evaluateIrradiance(makeSet(flags, 1), {2.f, 0.5f, 0.5f})), 5.f);
  // Without bit 3 only the containing volumes count.
  EXPECT_EQ(valueOf(evaluateIrradiance(makeSet(EIBF_BLENDING | EIBF_BLEND_EVERY_VOLUME, 2), {2.5f, .5f, .5f})), 1.f);
  // Blending with neither mode gives the default sample.
  EXPECT_EQ(valueOf(evaluateIrradiance(makeSet(EIBF_BLENDING, 2), {3.5f, 0.5f, 0.5f})), 1.f);
}

// With a fade of 0 the ratio distance / fade would be 0 / 0 on a volume and a division by zero
// outside it, so each mode is tried at a point inside and a point outside.
TEST(IrradianceBlending, FadeDistanceAndWeightsOfZeroNeverGiveNaN) {
  using namespace scene;
  struct Case {
    const char* name;
    u32 flags;
    core::vector3df point;
    f32 expected;
  };
  // The outer point is 0.5 from volume 0, which is already beyond a fade of 0, so the default of 1
  // is expected there; inside, the full 10 remains.
  const Case cases[] = {
      {"no blending, inside", EIBF_ACCEPT_NEAR, {0.5f, 0.5f, 0.5f}, 10.f},
      {"no blending, outside", EIBF_ACCEPT_NEAR, {1.5f, 0.5f, 0.5f}, 1.f},
      {"modulate, inside", EIBF_BLENDING | EIBF_MODULATE | EIBF_ACCEPT_NEAR, {0.5f, 0.5f, 0.5f}, 10.f},
      {"modulate, outside", EIBF_BLENDING | EIBF_MODULATE | EIBF_ACCEPT_NEAR, {1.5f, 0.5f, 0.5f}, 1.f},
      {"every volume, inside", EIBF_BLENDING | EIBF_BLEND_EVERY_VOLUME | EIBF_ACCEPT_NEAR, {0.5f, .5f, .5f}, 10.f},
      {"every volume, outside", EIBF_BLENDING | EIBF_BLEND_EVERY_VOLUME | EIBF_ACCEPT_NEAR, {1.5f, .5f, .5f}, 1.f},
  };
  for (const Case& c : cases) {
    const f32 value = valueOf(evaluateIrradiance(makeSet(c.flags, 2, 0.f), c.point));
    // A NaN would fail the equality below as well; this check makes the failure say what went
    // wrong.
    EXPECT_FALSE(std::isnan(value)) << c.name;
    EXPECT_EQ(value, c.expected) << c.name;
  }
  // Two volumes both exactly at the end of their fade: weights sum to 0.
  CIrradianceVolumeSet edge = makeSet(EIBF_BLENDING | EIBF_BLEND_EVERY_VOLUME | EIBF_ACCEPT_NEAR, 2, 1.f);
  // x = 2 is 1 away from both volumes and the fade is 1, so each weight is 1 - 1 / 1 = 0. Dividing
  // by their sum would give NaN; the default sample is returned instead.
  EXPECT_EQ(valueOf(evaluateIrradiance(edge, {2.f, 0.5f, 0.5f})), 1.f);
}

// ---- light-volume look-ups ----

// A set over the given boxes, each with the fade and the sample 10 (i + 1).
CIrradianceVolumeSet boxesSet(u32 flags, const std::vector<core::aabbox3df>& boxes, f32 fade) {
  // Sets no default sample, unlike makeSet, so tests built on this should look at the hits and not
  // at blended values.
  CIrradianceVolumeSet set;
  set.setFlags(flags);
  set.setSearchDistance(5.f);
  for (u32 i = 0; i < boxes.size(); ++i) set.addVolume(uniformVolume(boxes[i], fade, sampleOf(10.f * (i + 1))));
  return set;
}

// Reduces hits to pairs of volume and distance that can be compared as a list. With inside true, a
// hit must be marked Inside exactly when its distance is 0; with inside false, no hit may be
// marked so.
std::vector<std::pair<u32, f32>> hitsOf(const std::vector<CIrradianceVolumeSet::SHit>& hits, bool inside) {
  std::vector<std::pair<u32, f32>> out;
  for (const CIrradianceVolumeSet::SHit& hit : hits) {
    // EXPECT works in a function that returns a value, whereas ASSERT would need a void one.
    EXPECT_EQ(hit.Inside, inside && hit.Distance == 0.f) << hit.Volume;
    out.emplace_back(hit.Volume, hit.Distance);
  }
  return out;
}

TEST(LightVolumes, APointOnAFaceIsInsideAndWithoutBitThreeNothingOutsideIsFound) {
  const CIrradianceVolumeSet set = makeSet(0, 2);
  CIrradianceVolumeSet::SHit hit{};
  ASSERT_TRUE(set.findVolume({1.f, 0.5f, 0.5f}, hit));
  EXPECT_EQ(hit.Volume, 0u);
  EXPECT_TRUE(hit.Inside);
  // Only 0.01 past the face and well within the fade of 2, yet not found: without the near flag,
  // fade does not widen a volume.
  EXPECT_FALSE(set.findVolume({1.01f, 0.5f, 0.5f}, hit));
  std::vector<CIrradianceVolumeSet::SHit> hits;
  set.collectVolumes({1.01f, 0.5f, 0.5f}, hits);
  EXPECT_TRUE(hits.empty());
  set.collectContainingOrNear({1.01f, 0.5f, 0.5f}, hits);
  EXPECT_TRUE(hits.empty());
}

TEST(LightVolumes, OverlappingBoxesAreFoundEarlierFirstAndCollectedInListOrder) {
  // The boxes overlap between 1 and 2 on each axis, so the point at 1.5 is at distance 0 from both
  // and only list order can decide.
  const CIrradianceVolumeSet set =
      boxesSet(scene::EIBF_ACCEPT_NEAR, {core::aabbox3df(0, 0, 0, 2, 2, 2), core::aabbox3df(1, 1, 1, 3, 3, 3)}, 1.f);
  CIrradianceVolumeSet::SHit hit{};
  ASSERT_TRUE(set.findVolume({1.5f, 1.5f, 1.5f}, hit));
  EXPECT_EQ(hit.Volume, 0u);
  std::vector<CIrradianceVolumeSet::SHit> hits;
  set.collectVolumes({1.5f, 1.5f, 1.5f}, hits);
  EXPECT_EQ(hitsOf(hits, true), (std::vector<std::pair<u32, f32>>{{0, 0.f}, {1, 0.f}}));
}

// Volumes 0 and 1 a distance 1 away on either side of the point, within
// their fade of 2; volume 2 around the point.
TEST(LightVolumes, ContainingVolumesComeBeforeNearOnesOrAloneAsTheLookUpAsks) {
  const std::vector<core::aabbox3df> sides = {core::aabbox3df(0, 0, 0, 1, 1, 1), core::aabbox3df(3, 0, 0, 4, 1, 1)};
  const core::vector3df point(2.f, 0.5f, 0.5f);
  // The same vector serves all three look-ups. The second expects one hit after the first left
  // two, so a look-up must replace the old contents, not append to them.
  std::vector<CIrradianceVolumeSet::SHit> hits;

  CIrradianceVolumeSet near = boxesSet(scene::EIBF_ACCEPT_NEAR, sides, 2.f);
  near.collectContainingOrNear(point, hits);
  EXPECT_EQ(hitsOf(hits, false), (std::vector<std::pair<u32, f32>>{{0, 1.f}, {1, 1.f}}));

  std::vector<core::aabbox3df> three = sides;
  // Added last, so it has index 2; that lets the checks below tell sorting by containment from
  // plain list order.
  three.push_back(core::aabbox3df(1.5f, 0, 0, 2.5f, 1, 1));
  CIrradianceVolumeSet around = boxesSet(scene::EIBF_ACCEPT_NEAR, three, 2.f);
  around.collectContainingOrNear(point, hits);
  // Once a volume contains the point, the two near ones are left out altogether.
  EXPECT_EQ(hitsOf(hits, true), (std::vector<std::pair<u32, f32>>{{2, 0.f}}));
  // This look-up returns both kinds, the containing volume first although it is last in the list,
  // then the near ones in list order.
  around.collectVolumes(point, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].Volume, 2u);
  EXPECT_TRUE(hits[0].Inside);
  EXPECT_EQ(hits[1].Volume, 0u);
  EXPECT_FALSE(hits[1].Inside);
  EXPECT_EQ(hits[2].Volume, 1u);
  EXPECT_FALSE(hits[2].Inside);
}

TEST(LightVolumes, ClearTakesEveryVolumeAndKeepsTheModes) {
  CIrradianceVolumeSet set = makeSet(scene::EIBF_ACCEPT_NEAR, 3);
  set.clear();
  EXPECT_TRUE(set.getVolumes().empty());
  EXPECT_EQ(set.getFlags(), u32(scene::EIBF_ACCEPT_NEAR));
  // The point was inside volume 0 and would have given 10; the default set before the clear is
  // still there to answer.
  EXPECT_EQ(valueOf(scene::evaluateIrradiance(set, {0.5f, 0.5f, 0.5f})), 1.f) << "the default sample";
}

TEST(LightVolumes, LightingIsTheSampledCoefficientsAndTheirShaderVectors) {
  const CIrradianceVolumeSet set = makeSet(0, 2);
  scene::SSHLighting lighting;
  for (const auto& channel : lighting.Coefficients)
    for (f32 c : channel) EXPECT_EQ(c, 0.f) << "zero when made";
  scene::SIrradiance out;
  // One call fills both results, the raw coefficients and the shader constants; the second is
  // checked below against the constants made by evaluating directly.
  set.getLighting({3.5f, 0.5f, 0.5f}, lighting, out);
  for (const auto& channel : lighting.Coefficients)
    for (f32 c : channel) EXPECT_EQ(c, 20.f);
  scene::SIrradiance expected;
  scene::evaluateIrradiance(set, {3.5f, 0.5f, 0.5f}).getShaderConstants(expected);
  // The comparison is by bytes, so the two paths must agree exactly and not just within a
  // tolerance.
  EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);
}

TEST(LightVolumes, TheProviderAnswersTheInstalledSetAndZerosWithoutOne) {
  boost::intrusive_ptr<scene::CIrradianceProvider> provider(new scene::CIrradianceProvider(nullptr));
  const scene::SIrradiance zeros{};
  scene::SIrradiance out;
  provider->getIrradiance({0.5f, 0.5f, 0.5f}, out);
  EXPECT_EQ(std::memcmp(&out, &zeros, sizeof out), 0);

  boost::intrusive_ptr<CIrradianceVolumeSet> set(new CIrradianceVolumeSet(makeSet(0, 2)));
  provider->setVolumeSet(set.get());
  // One reference is the local pointer's and the other the provider's, so an installed set stays
  // alive even if the caller lets go.
  EXPECT_EQ(set->getReferenceCount(), 2);
  provider->getIrradiance({0.5f, 0.5f, 0.5f}, out);
  scene::SIrradiance expected;
  scene::evaluateIrradiance(*set, {0.5f, 0.5f, 0.5f}).getShaderConstants(expected);
  // Makes sure the expected answer is not itself all zeros; otherwise the next check would pass
  // for a provider that ignored its set.
  EXPECT_NE(std::memcmp(&expected, &zeros, sizeof out), 0);
  EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);

  provider->setVolumeSet(nullptr);
  EXPECT_EQ(set->getReferenceCount(), 1);
  // The result still holds the previous answer, so the provider has to write the zeros and may not
  // simply leave the output alone.
  provider->getIrradiance({0.5f, 0.5f, 0.5f}, out);
  EXPECT_EQ(std::memcmp(&out, &zeros, sizeof out), 0);
}

}  // namespace
}  // namespace orvane::test
