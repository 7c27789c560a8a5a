// The bake's lights as they reach the lightmapping library: the frame
// toolkit, level light objects by their templates' `Beast_` properties, the
// light builder's global sky and ambient lights, and lights changed in the
// live preview copied back into their objects.
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "LevelManager/LevelObject.h"
#include "LightBuilder/BeastException.h"
#include "LightBuilder/BeastJob.h"
#include "LightBuilder/BeastLights.h"
#include "LightBuilder/BeastMaterialExport.h"
#include "LightBuilder/LightBuilder.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Solution/Solution.h"
#include "buildPaths.h"
#include "levelObjectFixture.h"
#include "lightmapper/lightmapper.h"
#include "lightmapper/lightmapperTesting.h"
#include "lightmapperScene.h"
#include "orvane/engineStartCounting.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "testSupport.h"
#include "video/texturePixelFormat.h"

namespace beast_lights_test {

using orvane::core::quaternion;
using orvane::core::vector3df;

// Builds level objects and light-builder settings, hands them to `submitLevelLight` and
// `addGlobalLights`, and checks the outcome by reading the lightmapping library's own lights back
// through its query calls. Expected values thus come from the library's state and not from the
// wrapper objects. The read-back tests run the other way: a library light is set up or changed,
// `ApplyPreviewLight` copies it into an object, and the object's template, position and rotation
// are compared. The frame tests pin down the matrix layout that both directions depend on. Tests
// of one fixture share its library scene and log, so loops compare scene growth or clear the log
// for each case.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A property of a light template: component, name, kind, value, flags.
struct SLightProperty {
  const char* component;
  const char* name;
  const char* type;
  const char* value;
  const char* flags = "";
};

// The order of the names matters, since an enum's value is its zero-based place in the list: Point
// is 0, Spot 1, Directional 2, Area 3, Volume 4 and Sky 5. An integer such as 9 is therefore
// outside the list, which the bad-input test uses.
const char* const kLightTypes = "ENUM(Point;Spot;Directional;Area;Volume;Sky)";
const char* const kFalloffTypes = "ENUM(NONE;EXPONENT;MAX_RANGE;POLYNOMIAL)";

// What the library holds of a light, read through its own queries.
struct SLibraryLight {
  std::u16string name;
  // The -1 defaults are values that no successful query is expected to give, so a field that was
  // not filled stands out. `clampToOne` keeps its -1 for a max-range falloff, whose getter does
  // not return that setting.
  int32_t type = -1;
  ILBLinearRGB colour{};
  float intensity = 0;
  int32_t castShadows = -1;
  int32_t samples = -1;
  float direct = 0, indirect = 0;
  int32_t falloff = -1;
  float falloffValues[5]{};  // cutoff, then exponent or constant, linear, quadratic
  int32_t clampToOne = -1;
  uint32_t stats = 0;
  float shadowRadius = 0;
  // Cone angle, penumbra angle and penumbra exponent, in this order. The two angles are in radians
  // here, whereas the templates hold degrees.
  float cone[3]{};
  float shadowAngle = 0;
  ILBMatrix4x4 frame{};
};

// Takes over the string handle: it is released here, so the caller must not use it again. The
// length that the library reports includes the terminator, so "Beast_PointLight.17" with its 19
// characters reports 20, and the last element is cut off after the copy.
std::u16string LibraryText(ILBStringHandle text) {
  int32_t length = 0;
  EXPECT_EQ(ILBGetLength(text, &length), ILB_ST_SUCCESS);
  std::u16string value(static_cast<size_t>(length), u'\0');
  EXPECT_EQ(ILBCopy(text, value.data(), length), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBReleaseString(text), ILB_ST_SUCCESS);
  // The test for a positive length keeps a failed or zero-length query from turning 0 - 1 into a
  // huge size.
  value.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
  return value;
}

// Collects everything the tests compare in one pass. The checks are non-fatal, so a failing query
// is reported and the remaining ones still run, leaving that field at its default. It needs only
// the handle, so it also works for lights whose wrapper has already been destroyed.
SLibraryLight ReadLibraryLight(ILBLightHandle light) {
  SLibraryLight read;
  ILBStringHandle name = nullptr;
  EXPECT_EQ(ILBGetLightName(light, &name), ILB_ST_SUCCESS);
  read.name = LibraryText(name);
  EXPECT_EQ(ILBGetLightType(light, &read.type), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBGetLightColor(light, &read.colour), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBGetLightIntensity(light, &read.intensity), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBGetLightCastShadows(light, &read.castShadows), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBGetLightShadowSamples(light, &read.samples), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBGetLightIntensityScale(light, &read.direct, &read.indirect), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBGetLightFalloffType(light, &read.falloff), ILB_ST_SUCCESS);
  // The falloff type just read decides which getter may be asked, and the slots mean different
  // things for each. Slot 0 is the cutoff for all three kinds, slot 1 is the exponent for two of
  // them but the constant term for the polynomial, and slots 2 and 3 are filled by the polynomial
  // alone.
  float* v = read.falloffValues;
  if (read.falloff == ILB_FO_EXPONENT) {
    EXPECT_EQ(ILBGetLightExponentFalloff(light, &v[0], &v[1], &read.clampToOne), 0);
  }
  if (read.falloff == ILB_FO_MAX_RANGE) {
    EXPECT_EQ(ILBGetLightMaxRangeFalloff(light, &v[0], &v[1]), 0);
  }
  if (read.falloff == ILB_FO_POLYNOMIAL) {
    EXPECT_EQ(ILBGetLightPolynomialFalloff(light, &v[0], &v[1], &v[2], &v[3], &read.clampToOne), 0);
  }
  // The full mask asks for every flag at once, so a flag set by mistake would show up in the
  // comparison as well as a missing one.
  EXPECT_EQ(ILBGetLightStats(light, 0xFFFFFFFFu, &read.stats), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBGetShadowRadius(light, &read.shadowRadius), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBGetSpotlightCone(light, &read.cone[0], &read.cone[1], &read.cone[2]), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBGetShadowAngle(light, &read.shadowAngle), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBGetLightTransform(light, &read.frame), ILB_ST_SUCCESS);
  return read;
}

// Matrices are stored row by row, so one column's elements lie four apart: column 3, the
// translation, is m[3], m[7] and m[11]. The bottom row is left out.
vector3df Column(const ILBMatrix4x4& m, int column) { return {m.m[column], m.m[4 + column], m.m[8 + column]}; }

// A tolerance of 0 is allowed and demands equal components; some callers use it for positions that
// must arrive unchanged.
void ExpectNear(const vector3df& actual, const vector3df& expected, float tolerance) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

// `rows` must hold at least 16 values, written row by row as the matrix stores them. The index in
// the message leads back to the place: element 7 is row 1, column 3.
void ExpectMatrix(const ILBMatrix4x4& actual, const std::vector<float>& rows) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], rows[static_cast<size_t>(i)], 1e-6f) << "element " << i;
}

// Looks for NaN and infinity in all elements, because a bad rotation can spoil the axes while the
// translation column still looks right.
bool FrameIsFinite(const ILBMatrix4x4& frame) {
  for (const float value : frame.m)
    if (!std::isfinite(value)) return false;
  return true;
}

// Fixture for lights that come from level objects. `mJob` is built from the manager and scene of
// `mLibrary`, so `mLibrary` has to stay declared before it: members are constructed in declaration
// order and destroyed in reverse.
class BeastLightsTest : public lanthorn::test::LevelObjectFixture {
 protected:
  BeastLightsTest() { mRoot = mLevel.CreateRoot(); }

  // A level object of a new bake-light template with these properties, at
  // the position with the rotation.
  CLevelObject* LightObject(const std::vector<SLightProperty>& properties, const vector3df& position = {},
                            const quaternion& rotation = {}) {
    // The counter gives each template a name of its own, Lamp1, Lamp2 and so on. A template per
    // object matters for the read-back tests, because the preview writes into the template and a
    // shared one would carry values from one case to the next.
    CGameObjectTemplate* tmpl =
        AddTemplate(("Lamp" + std::to_string(++mTemplates)).c_str(), "BEAST_LIGHT",
                    lanthorn::test::PARTS_ID | lanthorn::test::PARTS_TRANSFORM);
    for (const SLightProperty& p : properties) {
      CBaseProperty* property = Make(p.name, p.type, p.value, p.flags);
      // A non-fatal check plus `continue` is used because the fatal assertions of the test library
      // return without a value and so cannot be used in a function that returns an object.
      EXPECT_NE(property, nullptr) << p.name;
      if (property == nullptr) continue;
      // The component name is set before the property joins the template. The read-back tests look
      // properties up by name and component together, while submission goes by the name alone.
      property->SetComponentName(p.component);
      tmpl->AddProperty(property);
    }
    CLevelObject* object = mLevel.CreateObject(mRoot, tmpl);
    object->SetPosition(position, false, false);
    object->SetRotation(rotation, false, false);
    return object;
  }

  // Takes a new snapshot on each call, so a result kept from before a submission does not show the
  // light added by it.
  platform::lightmapper_testing::SceneInfo Scene() const {
    platform::lightmapper_testing::SceneInfo info;
    EXPECT_EQ(platform::lightmapper_testing::InspectScene(mLibrary.scene, info), ILB_ST_SUCCESS);
    return info;
  }
  // The lights the test's scene got beside the fixture's own first one.
  size_t SubmittedLights() const { return Scene().lights.size() - 1; }

  int WarningCount() const { return static_cast<int>(lanthorn::test::CountLogEntries(mLog, SLogEntry::KIND_WARNING)); }
  // Searches warnings only, by substring, so a short text can match a longer property name;
  // callers choose the text with that in mind.
  bool WarnedAbout(const std::string& text) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_WARNING && entry->m_text.utf8_string().find(text) != std::string::npos)
        return true;
    return false;
  }

  lanthorn::test::SLightmapperScene mLibrary;
  BeastJob mJob{mLibrary.manager, mLibrary.scene};
  CLevelObject* mRoot = nullptr;
  int mTemplates = 0;
};

// The template of every kind at its fullest.
std::vector<SLightProperty> BaseLight(const char* type) {
  // LightType has to stay the first entry, because one test removes it by erasing the beginning of
  // the list. The values differ on purpose: cutoffs of 10, 20 and 30 for the three falloffs, and
  // shadow radii of 0.5 and 0.75 for point and spot, so a value taken from the wrong property
  // gives a wrong number. FalloffType starts as NONE and is overridden through `With`.
  return {
      {"Light", "LightType", "enum", type, kLightTypes},
      {"Beast_BaseLight", "Color", "color", "255, 51, 0, 255"},
      {"Beast_BaseLight", "Intensity", "float", "2.5"},
      {"Beast_BaseLight", "CastShadows", "bool", "false"},
      {"Beast_BaseLight", "ShadowSample", "int", "4"},
      {"Beast_BaseLight", "IntensityScale", "vector2d", "0.5, 0.25"},
      {"Beast_BaseLight", "FalloffType", "enum", "NONE", kFalloffTypes},
      {"Beast_BaseLight", "Falloff_EXP_Cutoff", "float", "10"},
      {"Beast_BaseLight", "Falloff_EXP_Exponent", "float", "2"},
      {"Beast_BaseLight", "Falloff_EXP_ClampToOne", "bool", "true"},
      {"Beast_BaseLight", "Falloff_RANGE_Cutoff", "float", "20"},
      {"Beast_BaseLight", "Falloff_RANGE_Exponent", "float", "3"},
      {"Beast_BaseLight", "Falloff_POLY_Cutoff", "float", "30"},
      {"Beast_BaseLight", "Falloff_POLY_Constant", "float", "1.5"},
      {"Beast_BaseLight", "Falloff_POLY_Linear", "float", "0.5"},
      {"Beast_BaseLight", "Falloff_POLY_Quadratic", "float", "0.25"},
      {"Beast_BaseLight", "Falloff_POLY_ClampToOne", "bool", "true"},
      {"Beast_BaseLight", "Stat_VisibleForEye", "bool", "true"},
      {"Beast_BaseLight", "Stat_VisibleForReflection", "bool", "true"},
      {"Beast_BaseLight", "Stat_VisibleForRefraction", "bool", "true"},
      {"Beast_BaseLight", "Stat_VisibleForGI", "bool", "true"},
      {"Beast_PointLight", "ShadowRadius", "float", "0.5"},
      {"Beast_SpotLight", "ShadowRadius", "float", "0.75"},
      {"Beast_SpotLight", "ConeAngleDegrees", "float", "45"},
      {"Beast_SpotLight", "ConePenumbraAngleDegrees", "float", "9"},
      {"Beast_SpotLight", "ConePenumbraExponent", "float", "2"},
      {"Beast_DirectionalLight", "ShadowAngleDegree", "float", "3"},
      {"Beast_SkyLight", "VolumeType", "enum", "Box", "ENUM(Sphere;Box)"},
  };
}

// Works on its own copy and appends, so an override does not replace the earlier entry but follows
// it. This relies on the later of two properties with the same name winning, which has a test of
// its own.
std::vector<SLightProperty> With(std::vector<SLightProperty> properties, const std::vector<SLightProperty>& more) {
  properties.insert(properties.end(), more.begin(), more.end());
  return properties;
}

}  // namespace beast_lights_test

using beast_lights_test::BeastLightsTest;
using beast_lights_test::SLibraryLight;
using beast_lights_test::SLightProperty;
using orvane::core::quaternion;
using orvane::core::vector3df;

// ---------------------------------------------------------------------------
// Frames

TEST(BeastLightFrames, TheToolkitBuildsRowMatricesWithTheTranslationInTheFourthColumn) {
  // The expected lists are written row by row. The translation therefore shows up as the last
  // number of each of the first three rows and not in the bottom row.
  beast_lights_test::ExpectMatrix(identityMatrix(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  beast_lights_test::ExpectMatrix(translationMatrix({1, 2, 3}), {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1});
  // Two translations simply add up, 1 + 10 = 11 and so on, and give the same result in either
  // order. The order of multiplication is settled by the rotated frame checked next.
  beast_lights_test::ExpectMatrix(multiplyMatrices(translationMatrix({1, 2, 3}), translationMatrix({10, 20, 30})),
                                  {1, 0, 0, 11, 0, 1, 0, 22, 0, 0, 1, 33, 0, 0, 0, 1});
  // a x b, not b x a: a translation after a rotation keeps its offset.
  const ILBMatrix4x4 turn = lookAtRotation({1, 0, 0}, {0, 0, 1});
  // The offset (5, 6, 7) must come through unrotated. With the factors swapped, the turn would be
  // applied to it and the fourth column would read (-6, -5, -7).
  beast_lights_test::ExpectMatrix(lightFrameMatrix({5, 6, 7}, {1, 0, 0}, {0, 0, 1}),
                                  {turn.m[0], turn.m[1], turn.m[2], 5, turn.m[4], turn.m[5], turn.m[6], 6, turn.m[8],
                                   turn.m[9], turn.m[10], 7, 0, 0, 0, 1});

  ILBMatrix4x4 matrix = identityMatrix();
  // Column 2 of a row-stored matrix is m[2], m[6] and m[10]. The bottom element of the column is
  // left as it was, here 0.
  setMatrixColumn(matrix, {7, 8, 9}, 2);
  beast_lights_test::ExpectMatrix(matrix, {1, 0, 7, 0, 0, 1, 8, 0, 0, 0, 9, 0, 0, 0, 0, 1});
  // One index past the last column and one before the first. Both must be refused, since they
  // would write to elements belonging to other places or outside the matrix.
  for (const int column : {4, -1}) {
    try {
      setMatrixColumn(matrix, {1, 1, 1}, column);
      ADD_FAILURE() << "column " << column;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Invalid matrix column");
    }
  }
}

// The result holds side, negated forward and true up in columns 0, 1 and 2. The forward vector is
// passed with length 2, and its column still has length 1, so the function normalises its input.
TEST(BeastLightFrames, LookAtRotationSetsSideNegatedForwardAndTrueUp) {
  // Forward (1, 0, 0), up (0, 0, 1): side = f x u = (0, -1, 0), true up =
  // f x side = (0, 0, -1).
  beast_lights_test::ExpectMatrix(lookAtRotation({2, 0, 0}, {0, 0, 1}),
                                  {0, -1, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
  // Parallel, opposite and zero forward vectors all make the cross product with the up vector
  // zero, so no side axis can be derived. The message is the same for each of them.
  for (const vector3df forward : {vector3df(0, 0, 1), vector3df(0, 0, -3), vector3df(0, 0, 0)}) {
    try {
      lookAtRotation(forward, {0, 0, 1});
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Up vector and forward vector parallel or close to parallel");
    }
  }
  // Choosing the up vector automatically solves the parallel case but not this one: a zero vector
  // has no direction to look along.
  EXPECT_THROW(lookAtAnyUp({0, 0, 0}), std::runtime_error);
}

// The axis picked here is the one least aligned with the input, which keeps the cross product in
// `lookAtAnyUp` well away from zero. For the sky, up (1, 0, 0) gives side (0, 0, 1) x (1, 0, 0) =
// (0, 1, 0) and true up (0, 0, 1) x (0, 1, 0) = (-1, 0, 0), which are columns 0 and 2 of the
// expected matrix.
TEST(BeastLightFrames, PerpendicularAxisIsTheAxisOfTheSmallestComponent) {
  // Size is compared without the sign: for (-1, 2, -3) the answer is X, although -3 is the lowest
  // number. On a tie the later axis wins, so (0, 0, 1) gives Y and (1, 1, 1) gives Z.
  const struct {
    vector3df in, out;
  } cases[] = {
      {{0, 0, 1}, {0, 1, 0}}, {{1, 2, 3}, {1, 0, 0}}, {{-1, 2, -3}, {1, 0, 0}},
      {{3, 1, 2}, {0, 1, 0}}, {{3, 2, 1}, {0, 0, 1}}, {{1, 1, 1}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    const vector3df axis = perpendicularAxis(c.in);
    EXPECT_EQ(axis, c.out) << c.in.X << ", " << c.in.Y << ", " << c.in.Z;
  }
  // The sky's frame: forward (0, 0, 1) with up (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
  beast_lights_test::ExpectMatrix(lookAtAnyUp({0, 0, 1}), {0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1});
}

// ---------------------------------------------------------------------------
// Level lights

TEST_F(BeastLightsTest, EachLightKindReachesTheLibraryWithItsTemplatesSettings) {
  // Templates state angles in degrees and the library holds radians: 45 degrees become 0.785398, 9
  // become about 0.15708 and 3 about 0.05236.
  const float kRad = 3.14159265f / 180.0f;
  const struct {
    const char* name;
    std::vector<SLightProperty> properties;
    int objectId;
    const char* libraryName;
    int32_t libraryType;
    // Holds the checks that apply to one kind only; what all kinds share is checked in the loop.
    // Some of the lambdas capture `kRad` by reference, so they may only be called while this test
    // runs.
    std::function<void(const SLibraryLight&)> check;
  } cases[] = {
      {"point, exponent falloff",
       beast_lights_test::With(beast_lights_test::BaseLight("Point"),
                               {{"Beast_BaseLight", "FalloffType", "enum", "EXPONENT", beast_lights_test::kFalloffTypes}}),
       17, "Beast_PointLight.17", ILB_LT_POINT,
       [](const SLibraryLight& l) {
         EXPECT_EQ(l.falloff, ILB_FO_EXPONENT);
         EXPECT_EQ(l.falloffValues[0], 10.0f);
         // 2 is Falloff_EXP_Exponent. A mix-up with the max-range settings, which are present in
         // the same template, would give 3.
         EXPECT_EQ(l.falloffValues[1], 2.0f);
         EXPECT_EQ(l.clampToOne, 1);
         EXPECT_EQ(l.shadowRadius, 0.5f);
       }},
      {"spot, max-range falloff",
       beast_lights_test::With(beast_lights_test::BaseLight("Spot"),
                               {{"Beast_BaseLight", "FalloffType", "enum", "MAX_RANGE", beast_lights_test::kFalloffTypes}}),
       18, "Beast_SpotLight.18", ILB_LT_SPOT,
       [&](const SLibraryLight& l) {
         EXPECT_EQ(l.falloff, ILB_FO_MAX_RANGE);
         EXPECT_EQ(l.falloffValues[0], 20.0f);
         EXPECT_EQ(l.falloffValues[1], 3.0f);
         EXPECT_EQ(l.shadowRadius, 0.75f);
         EXPECT_NEAR(l.cone[0], 0.785398f, 1e-6f);
         EXPECT_NEAR(l.cone[1], 9 * kRad, 1e-6f);
         EXPECT_EQ(l.cone[2], 2.0f);
       }},
      {"point, polynomial falloff",
       beast_lights_test::With(beast_lights_test::BaseLight("Point"),
                               {{"Beast_BaseLight", "FalloffType", "enum", "POLYNOMIAL", beast_lights_test::kFalloffTypes}}),
       19, "Beast_PointLight.19", ILB_LT_POINT,
       [](const SLibraryLight& l) {
         EXPECT_EQ(l.falloff, ILB_FO_POLYNOMIAL);
         EXPECT_EQ(std::vector<float>(l.falloffValues, l.falloffValues + 4), std::vector<float>({30, 1.5f, 0.5f, 0.25f}));
         EXPECT_EQ(l.clampToOne, 1);
       }},
      {"directional: its falloff is ignored",
       beast_lights_test::With(beast_lights_test::BaseLight("Directional"),
                               {{"Beast_BaseLight", "FalloffType", "enum", "MAX_RANGE", beast_lights_test::kFalloffTypes}}),
       20, "Beast_DirectionalLight.20", ILB_LT_DIRECTIONAL,
       [&](const SLibraryLight& l) {
         // The library's new-light falloff: exponent 0, no cutoff.
         EXPECT_EQ(l.falloff, ILB_FO_EXPONENT);
         EXPECT_EQ(l.falloffValues[1], 0.0f);
         EXPECT_NEAR(l.shadowAngle, 3 * kRad, 1e-6f);
       }},
      {"sky", beast_lights_test::BaseLight("Sky"), 2147418112, "Beast_SkyLight.2147418112", ILB_LT_SKY,
       [](const SLibraryLight& l) { EXPECT_EQ(l.falloff, ILB_FO_EXPONENT); }},
      {"falloff none: no falloff call", beast_lights_test::BaseLight("Point"), 21, "Beast_PointLight.21", ILB_LT_POINT,
       [](const SLibraryLight& l) {
         // The template still carries all its falloff values, yet none of them may arrive. The
         // light keeps what the library gives a new one: an exponent falloff with exponent 0 and
         // no clamping.
         EXPECT_EQ(l.falloff, ILB_FO_EXPONENT);
         EXPECT_EQ(l.falloffValues[1], 0.0f);
         EXPECT_EQ(l.clampToOne, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLevelObject* object = LightObject(c.properties, {1, 2, 3});
    // The id must be set before submission, because the library name is put together from the
    // component name and the id, as in "Beast_PointLight.17".
    object->SetId(c.objectId);
    // The scene is shared by all cases and lights pile up in it, so the test compares the growth
    // by one and not a fixed total.
    const size_t before = Scene().lights.size();
    const std::unique_ptr<BeastJob::Light> light = submitLevelLight(mJob, *object);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(Scene().lights.size(), before + 1);
    const SLibraryLight read = beast_lights_test::ReadLibraryLight(light->getHandle());
    EXPECT_EQ(read.name, ToBeastString(c.libraryName));
    EXPECT_EQ(read.type, c.libraryType);
    EXPECT_EQ(read.colour.r, 1.0f);
    // A colour channel is divided by 255 and nothing more: 51 becomes 0.2. A gamma curve applied
    // on the way would break this equality.
    EXPECT_EQ(read.colour.g, 51 / 255.0f);
    EXPECT_EQ(read.colour.b, 0.0f);
    EXPECT_EQ(read.intensity, 2.5f);
    EXPECT_EQ(read.castShadows, 0);
    EXPECT_EQ(read.samples, 4);
    EXPECT_EQ(read.direct, 0.5f);
    EXPECT_EQ(read.indirect, 0.25f);
    // With all four Stat_ properties true, the four visibility flags add up to 15.
    EXPECT_EQ(read.stats, 15u);
    // The sky's volume type is its template's; other kinds keep 0.
    EXPECT_EQ(Scene().lights.back().volumeType, c.libraryType == ILB_LT_SKY ? 1 : 0);
    // Runs last, on the same values that the shared checks used. For the sky, the volume type
    // compared just before is 1 because Box is the second name in ENUM(Sphere;Box).
    c.check(read);
  }
  EXPECT_EQ(WarningCount(), 0) << Entries();
}

// These kinds are left out silently: the result is null, nothing is added to the scene and no
// warning is logged. That differs from a number outside the list, which also sends nothing but
// does warn.
TEST_F(BeastLightsTest, LightTypesThreeFourOrNoneSendNothing) {
  for (const char* type : {"Area", "Volume", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(type ? type : "no LightType");
    std::vector<SLightProperty> properties = beast_lights_test::BaseLight(type ? type : "Point");
    // Relies on LightType being the first entry of `BaseLight`. Everything else stays, so only the
    // missing type can be the reason that no light is sent.
    if (type == nullptr) properties.erase(properties.begin());
    EXPECT_EQ(submitLevelLight(mJob, *LightObject(properties)), nullptr);
  }
  EXPECT_EQ(SubmittedLights(), 0u);
  EXPECT_EQ(WarningCount(), 0) << Entries();
}

// The four spot settings are supplied because their absence would log warnings; missing
// Beast_BaseLight properties are filled in silently. The defaults are white, intensity 1, both
// scales 1, shadows on with one sample, no falloff call and no visibility flag.
TEST_F(BeastLightsTest, MissingBaseLightPropertiesTakeTheDefaults) {
  CLevelObject* object = LightObject({{"Light", "LightType", "enum", "Spot", beast_lights_test::kLightTypes},
                                      {"Beast_SpotLight", "ShadowRadius", "float", "1"},
                                      {"Beast_SpotLight", "ConeAngleDegrees", "float", "30"},
                                      {"Beast_SpotLight", "ConePenumbraAngleDegrees", "float", "5"},
                                      {"Beast_SpotLight", "ConePenumbraExponent", "float", "1"}});
  const std::unique_ptr<BeastJob::Light> light = submitLevelLight(mJob, *object);
  ASSERT_NE(light, nullptr);
  const SLibraryLight read = beast_lights_test::ReadLibraryLight(light->getHandle());
  EXPECT_EQ(std::vector<float>({read.colour.r, read.colour.g, read.colour.b}), std::vector<float>({1, 1, 1}));
  EXPECT_EQ(read.intensity, 1.0f);
  EXPECT_EQ(read.direct, 1.0f);
  EXPECT_EQ(read.indirect, 1.0f);
  EXPECT_EQ(read.castShadows, 1);
  EXPECT_EQ(read.samples, 1);
  EXPECT_EQ(read.falloff, ILB_FO_EXPONENT);
  EXPECT_EQ(read.falloffValues[1], 0.0f);
  EXPECT_EQ(read.stats, 0u);
  EXPECT_EQ(WarningCount(), 0) << Entries();
}

// Intensity appears twice, and the second value, 3, must replace the first, 7. Color sits under a
// component called Other and is used all the same, which shows that the component name plays no
// part when a light is submitted.
TEST_F(BeastLightsTest, PropertiesAreFoundByNameAloneAndALaterOneWins) {
  CLevelObject* object = LightObject({{"Light", "LightType", "enum", "Point", beast_lights_test::kLightTypes},
                                      {"Lamp", "Intensity", "float", "7"},
                                      {"Beast_BaseLight", "Intensity", "float", "3"},
                                      {"Other", "Color", "color", "0, 255, 0, 255"},
                                      {"Beast_PointLight", "ShadowRadius", "float", "1"}});
  const std::unique_ptr<BeastJob::Light> light = submitLevelLight(mJob, *object);
  ASSERT_NE(light, nullptr);
  const SLibraryLight read = beast_lights_test::ReadLibraryLight(light->getHandle());
  EXPECT_EQ(read.intensity, 3.0f);
  EXPECT_EQ(std::vector<float>({read.colour.r, read.colour.g, read.colour.b}), std::vector<float>({0, 1, 0}));
}

TEST_F(BeastLightsTest, FramesPlaceAndAimTheLights) {
  const quaternion level;  // identity: forward (0, -1, 0)
  // A quarter turn about X takes the resting direction (0, -1, 0) to (0, 0, -1), and the opposite
  // turn takes it to (0, 0, 1). These are the awkward directions: a fixed up vector along Z would
  // be parallel to them and `lookAtRotation` would throw.
  quaternion down;
  down.fromAngleAxis(3.14159265f / 2, {1, 0, 0});
  quaternion up;
  up.fromAngleAxis(-3.14159265f / 2, {1, 0, 0});
  quaternion turned;
  // The axis is normalised because a quaternion built from an angle and an axis has unit length
  // only if the axis does.
  turned.fromAngleAxis(0.6f, vector3df(0.3f, 0.2f, 0.9f).normalize());
  const struct {
    const char* name;
    const char* type;
    quaternion rotation;
  } cases[] = {
      {"point", "Point", turned},           {"spot, level", "Spot", level},
      {"spot, turned", "Spot", turned},     {"spot, along -Z", "Spot", down},
      {"spot, along +Z", "Spot", up},       {"directional, along -Z", "Directional", down},
      {"directional, turned", "Directional", turned},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vector3df position(4, -5, 6);
    CLevelObject* object = LightObject(beast_lights_test::BaseLight(c.type), position, c.rotation);
    const std::unique_ptr<BeastJob::Light> light = submitLevelLight(mJob, *object);
    ASSERT_NE(light, nullptr);
    ILBMatrix4x4 frame{};
    ASSERT_EQ(ILBGetLightTransform(light->getHandle(), &frame), ILB_ST_SUCCESS);
    ASSERT_TRUE(beast_lights_test::FrameIsFinite(frame));
    beast_lights_test::ExpectNear(beast_lights_test::Column(frame, 3), position, 1e-6f);
    // A point light takes the position but not the rotation. Its object is turned here, yet the
    // first column stays exactly (1, 0, 0), and the checks on direction do not apply to it.
    if (std::string(c.type) == "Point") {
      beast_lights_test::ExpectNear(beast_lights_test::Column(frame, 0), {1, 0, 0}, 0);
      continue;
    }
    // The light shines along its frame's -Y: the rotated (0, -1, 0).
    const vector3df forward = object->GetRotation() * vector3df(0, -1, 0);
    beast_lights_test::ExpectNear(-beast_lights_test::Column(frame, 1), forward, 1e-6f);
    // A rotation: orthonormal columns.
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        EXPECT_NEAR(beast_lights_test::Column(frame, a).dotProduct(beast_lights_test::Column(frame, b)), a == b ? 1 : 0,
                    1e-6f);
  }
  EXPECT_EQ(WarningCount(), 0) << Entries();
}

// Three outcomes are told apart: a missing or wrongly typed setting falls back to a default, an
// unknown falloff type still lets the light through, and an unknown light type or a position or
// rotation with NaN in it drops the light. Each one must leave a warning, and none may throw.
TEST_F(BeastLightsTest, BadInputGivesDefaultsOrASkippedLightWithAWarning) {
  const struct {
    const char* name;
    std::vector<SLightProperty> properties;
    vector3df position;
    quaternion rotation;
    bool submitted;
    // One text for each expected warning. The number of entries is compared with the number of
    // warnings logged, so a case has to list all of them: a spot without its component has four
    // settings missing and gives four.
    std::vector<std::string> warnings;
  } cases[] = {
      {"spot without its per-kind component",
       {{"Light", "LightType", "enum", "Spot", beast_lights_test::kLightTypes}},
       {},
       {},
       true,
       {"Beast_SpotLight/ShadowRadius", "Beast_SpotLight/ConeAngleDegrees", "Beast_SpotLight/ConePenumbraAngleDegrees",
        "Beast_SpotLight/ConePenumbraExponent"}},
      {"point without ShadowRadius",
       {{"Light", "LightType", "enum", "Point", beast_lights_test::kLightTypes}},
       {},
       {},
       true,
       {"Beast_PointLight/ShadowRadius"}},
      {"directional without ShadowAngleDegree",
       {{"Light", "LightType", "enum", "Directional", beast_lights_test::kLightTypes}},
       {},
       {},
       true,
       {"Beast_DirectionalLight/ShadowAngleDegree"}},
      {"sky without VolumeType",
       {{"Light", "LightType", "enum", "Sky", beast_lights_test::kLightTypes}},
       {},
       {},
       true,
       {"Beast_SkyLight/VolumeType"}},
      {"a light type outside the list", {{"Light", "LightType", "int", "9"}}, {}, {}, false, {"LightType 9"}},
      {"a falloff type outside the list",
       beast_lights_test::With(beast_lights_test::BaseLight("Point"), {{"Beast_BaseLight", "FalloffType", "int", "7"}}),
       {},
       {},
       true,
       {"FalloffType"}},
      {"a property of another kind",
       beast_lights_test::With(beast_lights_test::BaseLight("Point"), {{"Beast_BaseLight", "Intensity", "string", "x"}}),
       {},
       {},
       true,
       {"Intensity"}},
      {"a position that is not a number", beast_lights_test::BaseLight("Point"), {beast_lights_test::kNaN, 0, 0}, {},
       false, {"skipped"}},
      {"a rotation that is not a number", beast_lights_test::BaseLight("Spot"), {}, {beast_lights_test::kNaN, 0, 0, 1},
       false, {"skipped"}},
      {"a directional light's rotation not a number", beast_lights_test::BaseLight("Directional"), {},
       {0, beast_lights_test::kNaN, 0, 1}, false, {"skipped"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without clearing, warnings from earlier cases would be counted for this one.
    mLog.Clear();
    const size_t before = Scene().lights.size();
    CLevelObject* object = LightObject(c.properties, c.position, c.rotation);
    // Declared outside the assertion so that the light outlives it and can be examined afterwards.
    std::unique_ptr<BeastJob::Light> light;
    ASSERT_NO_THROW(light = submitLevelLight(mJob, *object));
    EXPECT_EQ(light != nullptr, c.submitted);
    EXPECT_EQ(Scene().lights.size(), before + (c.submitted ? 1 : 0));
    // Lights sent with defaults must still have a usable frame, which is why finiteness is checked
    // even where only a setting was missing.
    if (light) {
      ILBMatrix4x4 frame{};
      ASSERT_EQ(ILBGetLightTransform(light->getHandle(), &frame), ILB_ST_SUCCESS);
      EXPECT_TRUE(beast_lights_test::FrameIsFinite(frame));
    }
    EXPECT_EQ(WarningCount(), static_cast<int>(c.warnings.size())) << Entries();
    for (const std::string& warning : c.warnings) {
      EXPECT_TRUE(WarnedAbout(warning)) << warning << "\n" << Entries();
      // The warning should also let a user find the object, so its name has to appear in the log.
      EXPECT_TRUE(WarnedAbout(object->GetName().utf8_string())) << Entries();
    }
  }
}

TEST_F(BeastLightsTest, ALibraryFailureThrowsItsStatus) {
  // Ending the scene first puts the library in a state where it refuses further lights. Each kind
  // must pass that status on in a `bex::Exception` and not return null, which is kept for lights
  // that are left out on purpose.
  ASSERT_EQ(ILBEndScene(mLibrary.scene), ILB_ST_SUCCESS);
  for (const char* type : {"Point", "Spot", "Directional", "Sky"}) {
    SCOPED_TRACE(type);
    try {
      submitLevelLight(mJob, *LightObject(beast_lights_test::BaseLight(type)));
      ADD_FAILURE() << "no exception";
    } catch (const bex::Exception& error) {
      EXPECT_EQ(error.GetStatus(), ILB_ST_INVALID_STATE);
    }
  }
}

// ---------------------------------------------------------------------------
// Read-back from the preview

TEST_F(BeastLightsTest, APreviewLightWritesItsValuesIntoTheTemplate) {
  // The template starts with values that differ from those set on the library light, for example
  // CastShadows false and ShadowSample 4, so an equal value afterwards proves that it was written.
  CLevelObject* object = LightObject(beast_lights_test::BaseLight("Point"));
  CGameObjectTemplate* tmpl = object->GetTemplate();
  ILBLightHandle light = mLibrary.AddChangedLight({0.5f, 0.25f, 1.0f}, 2.0f, 0.75f, 1.5f);
  ASSERT_NE(light, nullptr);
  ASSERT_EQ(ILBSetCastShadows(light, 1), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetShadowSamples(light, 9), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetShadowRadius(light, 0.125f), ILB_ST_SUCCESS);
  // The set operation replaces the flags with just these two. The template starts with all four
  // switched on, so the read-back has to clear reflection and refraction as well as keep the
  // others.
  ASSERT_EQ(ILBSetLightStats(light, ILB_LS_VISIBLE_FOR_EYE | ILB_LS_VISIBLE_FOR_GI, ILB_LSOP_SET), ILB_ST_SUCCESS);
  mLevel.ApplyPreviewLight(object, light);

  auto* colour = static_cast<CColorProperty*>(tmpl->FindProperty("Color", "Beast_BaseLight"));
  // Channels are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and becomes 127, and 0.25
  // gives 63.75 and becomes 63. The first argument is the alpha.
  EXPECT_EQ(colour->GetValue(), orvane::video::SColor(255, 127, 63, 255));
  EXPECT_EQ(static_cast<CFloatProperty*>(tmpl->FindProperty("Intensity", "Beast_BaseLight"))->GetValue(), 2.0f);
  const auto scale = static_cast<CVector2dProperty*>(tmpl->FindProperty("IntensityScale", "Beast_BaseLight"))->GetValue();
  // X holds the direct scale and Y the indirect one, the same order in which submission reads
  // them.
  EXPECT_EQ(scale.X, 0.75f);
  EXPECT_EQ(scale.Y, 1.5f);
  EXPECT_TRUE(static_cast<CBoolProperty*>(tmpl->FindProperty("CastShadows", "Beast_BaseLight"))->GetValue());
  EXPECT_EQ(static_cast<CIntProperty*>(tmpl->FindProperty("ShadowSample", "Beast_BaseLight"))->GetValue(), 9);
  EXPECT_EQ(static_cast<CFloatProperty*>(tmpl->FindProperty("ShadowRadius", "Beast_PointLight"))->GetValue(), 0.125f);
  const struct {
    const char* name;
    bool on;
  } stats[] = {{"Stat_VisibleForEye", true},
               {"Stat_VisibleForReflection", false},
               {"Stat_VisibleForRefraction", false},
               {"Stat_VisibleForGI", true}};
  for (const auto& s : stats)
    EXPECT_EQ(static_cast<CBoolProperty*>(tmpl->FindProperty(s.name, "Beast_BaseLight"))->GetValue(), s.on) << s.name;
  EXPECT_EQ(WarningCount(), 0) << Entries();
}

TEST_F(BeastLightsTest, APreviewLightsFalloffSelectsItsKindAndValues) {
  // Values of bool properties are given as 1 and 0.
  const struct {
    const char* name;
    std::function<ILBStatus(ILBLightHandle)> set;
    const char* kind;
    // Only the properties of the selected falloff are listed. Their numbers differ from those in
    // `BaseLight`, and the polynomial case also has to turn a clamp setting from true to false.
    std::vector<std::pair<const char*, float>> values;
  } cases[] = {
      {"exponent", [](ILBLightHandle l) { return ILBSetLightExponentFalloff(l, 4, 1.5f, 1); }, "EXPONENT",
       {{"Falloff_EXP_Cutoff", 4}, {"Falloff_EXP_Exponent", 1.5f}, {"Falloff_EXP_ClampToOne", 1}}},
      {"max range", [](ILBLightHandle l) { return ILBSetLightMaxRangeFalloff(l, 12, 0.5f); }, "MAX_RANGE",
       {{"Falloff_RANGE_Cutoff", 12}, {"Falloff_RANGE_Exponent", 0.5f}}},
      {"polynomial", [](ILBLightHandle l) { return ILBSetLightPolynomialFalloff(l, 8, 2, 0.5f, 0.25f, 0); },
       "POLYNOMIAL",
       {{"Falloff_POLY_Cutoff", 8},
        {"Falloff_POLY_Constant", 2},
        {"Falloff_POLY_Linear", 0.5f},
        {"Falloff_POLY_Quadratic", 0.25f},
        {"Falloff_POLY_ClampToOne", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLevelObject* object = LightObject(beast_lights_test::BaseLight("Point"));
    ILBLightHandle light = mLibrary.AddChangedLight({1, 1, 1}, 1, 1, 1);
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(c.set(light), ILB_ST_SUCCESS);
    mLevel.ApplyPreviewLight(object, light);
    wxString text;
    // The enum is compared as text, so the name behind the stored value is checked. Each template
    // starts at NONE, which means that the text has to change in every case.
    object->GetTemplate()->FindProperty("FalloffType", "Beast_BaseLight")->GetValueString(text);
    EXPECT_EQ(text, c.kind);
    for (const auto& [name, expected] : c.values) {
      const CBaseProperty* property = object->GetTemplate()->FindProperty(name, "Beast_BaseLight");
      // `static_cast` does not check the real type, so the property's kind has to be asked before
      // choosing the cast.
      if (property->GetType() == PROPERTY_BOOL)
        EXPECT_EQ(static_cast<const CBoolProperty*>(property)->GetValue(), expected != 0) << name;
      else
        EXPECT_EQ(static_cast<const CFloatProperty*>(property)->GetValue(), expected) << name;
    }
  }
}

// The kind is taken from the library light and not from the object's template. That is why the
// last part can pair a sky light with a point template and expect the step for that one kind to be
// left out.
TEST_F(BeastLightsTest, APreviewLightsKindDecidesItsOwnSettings) {
  // A spot's cone of 45 degrees comes back as 45.
  CLevelObject* spotObject = LightObject(beast_lights_test::BaseLight("Spot"));
  ILBLightHandle spot = nullptr;
  const ILBLinearRGB white{1, 1, 1};
  const ILBMatrix4x4 identity = identityMatrix();
  ASSERT_EQ(ILBCreateSpotLight(mLibrary.scene, u"Beast_SpotLight.5", &identity, &white, &spot), ILB_ST_SUCCESS);
  // Both angles go in as radians and come back as degrees: 0.785398 gives 45 and 0.1 gives about
  // 5.73. The exponent 3 is not an angle and must come back unconverted.
  ASSERT_EQ(ILBSetSpotlightCone(spot, 0.785398f, 0.1f, 3), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetShadowRadius(spot, 0.3f), ILB_ST_SUCCESS);
  mLevel.ApplyPreviewLight(spotObject, spot);
  CGameObjectTemplate* spotTemplate = spotObject->GetTemplate();
  EXPECT_NEAR(static_cast<CFloatProperty*>(spotTemplate->FindProperty("ConeAngleDegrees", "Beast_SpotLight"))->GetValue(),
              45.0f, 1e-4f);
  EXPECT_NEAR(
      static_cast<CFloatProperty*>(spotTemplate->FindProperty("ConePenumbraAngleDegrees", "Beast_SpotLight"))->GetValue(),
      0.1f * 180 / 3.14159265f, 1e-4f);
  EXPECT_EQ(static_cast<CFloatProperty*>(spotTemplate->FindProperty("ConePenumbraExponent", "Beast_SpotLight"))->GetValue(),
            3.0f);
  EXPECT_EQ(static_cast<CFloatProperty*>(spotTemplate->FindProperty("ShadowRadius", "Beast_SpotLight"))->GetValue(), 0.3f);

  // A directional light's shadow angle.
  CLevelObject* sunObject = LightObject(beast_lights_test::BaseLight("Directional"));
  ILBLightHandle sun = nullptr;
  ASSERT_EQ(ILBCreateDirectionalLight(mLibrary.scene, u"Beast_DirectionalLight.6", &identity, &white, &sun), 0);
  // Half a radian must be stored as about 28.65 degrees.
  ASSERT_EQ(ILBSetShadowAngle(sun, 0.5f), ILB_ST_SUCCESS);
  mLevel.ApplyPreviewLight(sunObject, sun);
  EXPECT_NEAR(static_cast<CFloatProperty*>(
                  sunObject->GetTemplate()->FindProperty("ShadowAngleDegree", "Beast_DirectionalLight"))
                  ->GetValue(),
              0.5f * 180 / 3.14159265f, 1e-4f);
  // Has to stand before the sky light is applied, because that step logs a warning of its own.
  EXPECT_EQ(WarningCount(), 0) << Entries();

  // A kind the read-back does not map: its own step is skipped.
  CLevelObject* skyObject = LightObject(beast_lights_test::BaseLight("Point"));
  ILBLightHandle sky = nullptr;
  ASSERT_EQ(ILBCreateSkyLight(mLibrary.scene, u"Beast_SkyLight.7", &identity, &white, &sky), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetLightIntensity(sky, 4), ILB_ST_SUCCESS);
  mLevel.ApplyPreviewLight(skyObject, sky);
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Unpropcessed light.")) << Entries();
  EXPECT_EQ(WarningCount(), 1) << Entries();
  // The shadow radius keeps the template's 0.5, since the step for the light's own kind did not
  // run. The intensity below it does change to 4, so the shared settings are still copied.
  EXPECT_EQ(static_cast<CFloatProperty*>(skyObject->GetTemplate()->FindProperty("ShadowRadius", "Beast_PointLight"))
                ->GetValue(),
            0.5f);
  EXPECT_EQ(static_cast<CFloatProperty*>(skyObject->GetTemplate()->FindProperty("Intensity", "Beast_BaseLight"))
                ->GetValue(),
            4.0f);
}

TEST_F(BeastLightsTest, APreviewLightMovesItsObjectInOneUndoStep) {
  const vector3df start(1, 1, 1);
  quaternion startRotation;
  // A starting rotation other than the identity is needed; otherwise an undo that merely reset the
  // rotation would pass.
  startRotation.fromAngleAxis(0.3f, {0, 0, 1});
  const struct {
    const char* name;
    vector3df forward;
  } cases[] = {{"tilted", {0.3f, -0.8f, -0.5f}}, {"level", {1, 0, 0}}, {"straight down", {0, 0, -1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLevelObject* object = LightObject(beast_lights_test::BaseLight("Spot"), start, startRotation);
    vector3df forward = c.forward;
    // The direction is compared with a rotated unit vector further down, so it must have length 1
    // itself.
    forward.normalize();
    // Translation times rotation is the same order that the submitted light frames use, so the
    // position arrives unrotated in the fourth column.
    const ILBMatrix4x4 frame = multiplyMatrices(translationMatrix({10, -20, 30}), lookAtAnyUp(forward));
    ILBLightHandle light = nullptr;
    const ILBLinearRGB white{1, 1, 1};
    ASSERT_EQ(ILBCreateSpotLight(mLibrary.scene, u"Beast_SpotLight.9", &frame, &white, &light), ILB_ST_SUCCESS);
    mLevel.ApplyPreviewLight(object, light);

    EXPECT_EQ(object->GetPosition(), vector3df(10, -20, 30));
    // Only the direction is compared. The up vector was picked automatically, so the roll around
    // the light's axis carries no meaning that could be checked.
    beast_lights_test::ExpectNear(object->GetRotation() * vector3df(0, -1, 0), forward, 1e-5f);
    // One undo step puts both back.
    ASSERT_TRUE(mUndo.Undo());
    EXPECT_EQ(object->GetPosition(), start);
    const quaternion back = object->GetRotation();
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped. A value of 1 means equal rotations.
    EXPECT_NEAR(std::fabs(back.dotProduct(startRotation)), 1.0f, 1e-5f);
  }
}

TEST_F(BeastLightsTest, ASubmittedLightReadBackKeepsItsForward) {
  quaternion turned;
  turned.fromAngleAxis(1.1f, vector3df(0.5f, -0.2f, 0.7f).normalize());
  CLevelObject* object = LightObject(beast_lights_test::BaseLight("Spot"), {3, 4, 5}, turned);
  // Taken before the object is moved, because the rotation it comes from is about to be reset.
  const vector3df forward = object->GetRotation() * vector3df(0, -1, 0);
  const std::unique_ptr<BeastJob::Light> light = submitLevelLight(mJob, *object);
  ASSERT_NE(light, nullptr);
  // Position and rotation are both cleared so that the values found afterwards can only have come
  // from the library light.
  object->SetPosition({0, 0, 0}, true, true);
  object->SetRotation({}, true, true);
  mLevel.ApplyPreviewLight(object, light->getHandle());
  beast_lights_test::ExpectNear(object->GetPosition(), {3, 4, 5}, 1e-5f);
  beast_lights_test::ExpectNear(object->GetRotation() * vector3df(0, -1, 0), forward, 1e-5f);
  const auto cone = static_cast<CFloatProperty*>(object->GetTemplate()->FindProperty("ConeAngleDegrees", "Beast_SpotLight"));
  // The angle has gone from degrees to radians and back, so it is compared with a small tolerance
  // and not for equality.
  EXPECT_NEAR(cone->GetValue(), 45.0f, 1e-4f);
}

TEST_F(BeastLightsTest, AReadBackIntoATemplateLackingAPropertySkipsItWithAWarning) {
  CLevelObject* object = LightObject({{"Light", "LightType", "enum", "Point", beast_lights_test::kLightTypes},
                                      {"Beast_BaseLight", "Intensity", "float", "1"}});
  ILBLightHandle light = mLibrary.AddChangedLight({1, 0, 0}, 6, 1, 1);
  ASSERT_NE(light, nullptr);
  // A missing property must not stop the copying: Intensity, which the template does have, still
  // has to receive its 6.
  ASSERT_NO_THROW(mLevel.ApplyPreviewLight(object, light));
  EXPECT_EQ(static_cast<CFloatProperty*>(object->GetTemplate()->FindProperty("Intensity", "Beast_BaseLight"))->GetValue(),
            6.0f);
  EXPECT_TRUE(WarnedAbout("Beast_BaseLight/Color")) << Entries();
  EXPECT_TRUE(WarnedAbout("Beast_PointLight/ShadowRadius")) << Entries();
  // The blank at the end matters. The template also lacks IntensityScale, and without the blank a
  // warning about that property would match as well.
  EXPECT_FALSE(WarnedAbout("Beast_BaseLight/Intensity ")) << Entries();
}

// ---------------------------------------------------------------------------
// Global lights

namespace beast_lights_test {

// Ties the engine's start and stop to the lifetime of a member. The fixture declares it first, so
// the engine runs before the device is built and stops after the device is gone.
struct SEngineStarted {
  SEngineStarted() { orvane::startEngine(); }
  ~SEngineStarted() { orvane::stopEngine(); }
};

// The light builder over a null driver, for its sky and ambient settings.
class BeastGlobalLightsTest : public lanthorn::test::LevelObjectFixture {
 protected:
  // The device is constructed from `mArgv`, so the argument members must stay declared before it.
  // The driver is a later member and can only be handed over in the body, and the light builder is
  // created once the driver is in place.
  BeastGlobalLightsTest() : mDevice(1, mArgv) {
    mDevice.SetVideoDriver(mDriver);
    mLights = std::make_unique<CLightBuilder>();
  }
  // Set-up is undone in reverse before any member is destroyed: first the light builder, then the
  // texture, then the device's hold on the driver. Left to the declaration order, `mDriver` would
  // go while the device still referred to it.
  ~BeastGlobalLightsTest() override {
    mLights.reset();
    mSkyTexture = nullptr;
    mDevice.SetVideoDriver(nullptr);
  }

  SEngineStarted mEngine;
  // Eight letters and the terminator. It is an array and not a literal because an argument list
  // needs writable characters.
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice;
  orvane::video::CNullDriverPtr mDriver{new orvane::video::CNullDriver(nullptr)};
  std::unique_ptr<CLightBuilder> mLights;
  orvane::video::ITexturePtr mSkyTexture;
};

}  // namespace beast_lights_test

using beast_lights_test::BeastGlobalLightsTest;

TEST_F(BeastGlobalLightsTest, SkyAndAmbientLightsCarryTheLightBuildersSettings) {
  mSkyTexture = mDriver->getTextureManager()->addTexture(
      "sky", orvane::video::CImagePtr(new orvane::video::CImage(orvane::video::EPF_R8G8B8A8, 4, 2)));
  mLights->SetSkyColor(orvane::video::SColor(255, 51, 102, 255));
  // The order is intensity, direct scale, indirect scale, as the checks further down show; the
  // three numbers differ so that a swap is noticed.
  mLights->SetSkyIntensity(1.5f, 0.5f, 0.25f);
  mLights->SetSkyTexture(mSkyTexture);
  mLights->SetSkyTextureFilterWidth(0.2f);
  mLights->SetAmbientColor(orvane::video::SColor(255, 255, 0, 51));
  mLights->SetAmbientIntensity(0.75f, 2.0f, 3.0f);
  // The first case leaves the texture switched on while the sky itself is off. Nothing may be
  // uploaded then, so the texture setting counts only together with the sky.
  const struct {
    const char* name;
    bool sky, skyTexture, ambient;
  } cases[] = {
      {"neither", false, true, false},
      {"sky without its texture", true, false, false},
      {"sky with its texture", true, true, false},
      {"ambient", false, false, true},
      {"both", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new library scene for each case, so the light and texture totals can be compared directly
    // with no lights left over from earlier cases.
    lanthorn::test::SLightmapperScene library;
    BeastJob job(library.manager, library.scene);
    mLights->SetUseSky(c.sky);
    mLights->SetUseSkyTexture(c.skyTexture);
    mLights->SetUseAmbient(c.ambient);
    // The wrappers are gone when this returns; the library lights stay.
    addGlobalLights(job, *mLights);

    platform::lightmapper_testing::SceneInfo info;
    ASSERT_EQ(platform::lightmapper_testing::InspectScene(library.scene, info), ILB_ST_SUCCESS);
    // The fixture scene's own light comes first.
    ASSERT_EQ(info.lights.size(), 1u + (c.sky ? 1 : 0) + (c.ambient ? 1 : 0));
    // Starts behind the fixture scene's own light and moves on only for lights that are present.
    // The sky is added before the ambient light: with both on, they are at 1 and 2, and with the
    // ambient light alone it is at 1.
    size_t next = 1;
    if (c.sky) {
      const auto& sky = info.lights[next++];
      EXPECT_EQ(sky.name, u"Beast_SkyLight.2147418112");
      EXPECT_EQ(sky.type, ILB_LT_SKY);
      const SLibraryLight read = beast_lights_test::ReadLibraryLight(sky.handle);
      EXPECT_EQ(std::vector<float>({read.colour.r, read.colour.g, read.colour.b}),
                std::vector<float>({51 / 255.0f, 102 / 255.0f, 1.0f}));
      EXPECT_EQ(read.intensity, 1.5f);
      EXPECT_EQ(read.direct, 0.5f);
      EXPECT_EQ(read.indirect, 0.25f);
      // At the origin, framed with up (1, 0, 0).
      beast_lights_test::ExpectMatrix(read.frame, {0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1});
      // No volume type is set for the global sky, so it stays 0, unlike a level sky light whose
      // template asks for Box.
      EXPECT_EQ(sky.volumeType, 0);
      EXPECT_EQ(sky.skyTexture, c.skyTexture ? u"sky" : u"");
      if (c.skyTexture) {
        EXPECT_EQ(sky.skyFilter, 0.2f);
      }
    }
    if (c.ambient) {
      const auto& ambient = info.lights[next++];
      EXPECT_EQ(ambient.name, u"Beast_AmbientLight.2147418113");
      EXPECT_EQ(ambient.type, ILB_LT_AMBIENT);
      const SLibraryLight read = beast_lights_test::ReadLibraryLight(ambient.handle);
      EXPECT_EQ(std::vector<float>({read.colour.r, read.colour.g, read.colour.b}),
                std::vector<float>({1.0f, 0.0f, 51 / 255.0f}));
      EXPECT_EQ(read.intensity, 0.75f);
      EXPECT_EQ(read.direct, 2.0f);
      EXPECT_EQ(read.indirect, 3.0f);
      // An ambient light has no direction, so its frame is the plain identity and not a look-at
      // frame like the sky's.
      beast_lights_test::ExpectMatrix(read.frame, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
      EXPECT_EQ(ambient.volumeType, 0);
    }
    // The sky's texture is uploaded only when it is used.
    EXPECT_EQ(info.textures.size(), c.sky && c.skyTexture ? 1u : 0u);
  }
}

// ---------------------------------------------------------------------------
// The sample solution

namespace beast_lights_test {

namespace fs = std::filesystem;

// Goes up two folders from the test data directory and into samples. That directory must be given
// without a slash at its end, because `parent_path` would then remove only the slash and stop one
// level too low.
const fs::path kBeastSample = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

class BeastSampleLightsTest : public BeastLightsTest {
 protected:
  // The built-in library folder points at the sample itself, while the level is loaded from a
  // recursive copy in a temporary folder, so whatever a test writes beside the level stays out of
  // the sample.
  BeastSampleLightsTest() {
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8(kBeastSample.string());
    mObjects.SetLibraryFiles(files);
    fs::copy(kBeastSample, mDir.path() / "harbour", fs::copy_options::recursive);
  }

  // Returns the first object whose template has this name, or null if there is none, which callers
  // must check. Objects without a template are passed over before their template name is asked
  // for.
  CLevelObject* ObjectOf(const char* templateName) const {
    std::vector<CLevelObject*> objects;
    mLevel.GetAllObjects(objects, nullptr);
    for (CLevelObject* object : objects)
      if (object->GetTemplate() != nullptr && object->GetTemplateName() == templateName) return object;
    return nullptr;
  }

  lanthorn::test::ScopedWorkingDirectory mCwd{fs::current_path()};
  lanthorn::test::ScopedTempDir mDir{"lanthorn-beast-sample"};
  CSolution mSolution;
};

}  // namespace beast_lights_test

using beast_lights_test::BeastSampleLightsTest;

TEST_F(BeastSampleLightsTest, TheHarbourLanternAndLighthouseSubmitTheirTemplatesLights) {
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "harbour" / "levels" / "harbour_day.lv").string()));
  ASSERT_TRUE(mLevel.Load(false)) << Entries();
  CLevelObject* lantern = ObjectOf("Lantern");
  CLevelObject* lighthouse = ObjectOf("Lighthouse");
  ASSERT_NE(lantern, nullptr);
  ASSERT_NE(lighthouse, nullptr);
  ASSERT_TRUE(lantern->GetTemplate()->IsBeastLight());
  ASSERT_TRUE(lighthouse->GetTemplate()->IsBeastLight());
  // Clears what loading may have logged, so the warning check at the end concerns the two
  // submissions only.
  mLog.Clear();

  const std::unique_ptr<BeastJob::Light> point = submitLevelLight(mJob, *lantern);
  ASSERT_NE(point, nullptr);
  const SLibraryLight p = beast_lights_test::ReadLibraryLight(point->getHandle());
  // The number is the object's id from the level file, so this name changes if the sample's
  // objects are renumbered.
  EXPECT_EQ(p.name, u"Beast_PointLight.1009");
  EXPECT_EQ(p.type, ILB_LT_POINT);
  EXPECT_EQ(std::vector<float>({p.colour.r, p.colour.g, p.colour.b}),
            std::vector<float>({1.0f, 220 / 255.0f, 160 / 255.0f}));
  EXPECT_EQ(p.intensity, 1.5f);
  EXPECT_EQ(p.falloff, ILB_FO_MAX_RANGE);
  EXPECT_EQ(p.falloffValues[0], 600.0f);
  EXPECT_EQ(p.falloffValues[1], 2.0f);
  EXPECT_EQ(p.shadowRadius, 10.0f);
  EXPECT_EQ(p.castShadows, 1);
  EXPECT_EQ(p.stats, 15u);
  beast_lights_test::ExpectNear(beast_lights_test::Column(p.frame, 3), {100, 100, 400}, 0);

  const std::unique_ptr<BeastJob::Light> spot = submitLevelLight(mJob, *lighthouse);
  ASSERT_NE(spot, nullptr);
  const SLibraryLight s = beast_lights_test::ReadLibraryLight(spot->getHandle());
  EXPECT_EQ(s.name, u"Beast_SpotLight.1010");
  EXPECT_EQ(s.type, ILB_LT_SPOT);
  EXPECT_EQ(std::vector<float>({s.colour.r, s.colour.g, s.colour.b}),
            std::vector<float>({1.0f, 250 / 255.0f, 230 / 255.0f}));
  EXPECT_EQ(s.intensity, 3.0f);
  EXPECT_EQ(s.samples, 4);
  EXPECT_EQ(s.falloff, ILB_FO_EXPONENT);
  EXPECT_EQ(s.falloffValues[1], 0.0f);
  EXPECT_EQ(s.shadowRadius, 5.0f);
  // The template's 30 and 5 degrees arrive as about 0.5236 and 0.0873 radians.
  EXPECT_NEAR(s.cone[0], 30 * 3.14159265f / 180, 1e-6f);
  EXPECT_NEAR(s.cone[1], 5 * 3.14159265f / 180, 1e-6f);
  EXPECT_EQ(s.cone[2], 2.0f);
  beast_lights_test::ExpectNear(beast_lights_test::Column(s.frame, 3), {-650, -250, 100}, 0);
  // Unrotated: it shines along -Y.
  beast_lights_test::ExpectNear(-beast_lights_test::Column(s.frame, 1), {0, -1, 0}, 1e-6f);
  EXPECT_EQ(WarningCount(), 0) << Entries();
}
