// The lightmapper's status check and the light values read back from a light
// of the live preview into the light builder's light settings.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "LightBuilder/BeastException.h"
#include "LightBuilder/LightReadBack.h"
#include "lightmapperScene.h"
#include "lightmapper/lightmapper.h"

namespace light_read_back_test {

using SLightScene = lanthorn::test::SLightmapperScene;

ILBStatus FailingIntensity(ILBLightHandle, float* intensity) {
  *intensity = 99.0f;
  return ILB_ST_INVALID_PARAMETER;
}
ILBStatus FailingIntensityScale(ILBLightHandle, float* direct, float* indirect) {
  *direct = *indirect = 99.0f;
  return ILB_ST_INVALID_PARAMETER;
}

// The settings as a test leaves them before a read: values no light has.
SLightReadBackSettings MarkedSettings() {
  SLightReadBackSettings settings;
  settings.SetLightColor(orvane::video::SColor(1, 2, 3, 4));
  settings.SetLightIntensity(-7.0f, -8.0f, -9.0f);
  return settings;
}

}  // namespace light_read_back_test

TEST(BeastException, ThrowOnErrorPassesZeroAndThrowsTheStatus) {
  EXPECT_NO_THROW(bex::ThrowOnError(0));
  for (const int32_t status : {1, -1, 7, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(status);
    try {
      bex::ThrowOnError(status);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Beast exception");
      const auto* beast = dynamic_cast<const bex::Exception*>(&error);
      ASSERT_NE(beast, nullptr);
      EXPECT_EQ(beast->GetStatus(), status);
      const bex::Exception copy(*beast);
      EXPECT_EQ(copy.GetStatus(), status);
      EXPECT_STREQ(copy.what(), "Beast exception");
    }
  }
}

TEST(LightReadBack, MakeOpaqueColorClampsComponents) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    float r, g, b;
    orvane::video::SColor expected;
  } cases[] = {
      {"in range, truncated", 1.0f, 0.5f, 0.0f, {255, 255, 127, 0}},
      {"above 1 and below 0", 7.0f, -1.0f, 1.5f, {255, 255, 0, 255}},
      {"NaN as 0", nan, 1.0f, nan, {255, 0, 255, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeOpaqueColor(c.r, c.g, c.b), c.expected);
  }
}

TEST(LightReadBack, StoresColourIntensityAndScalesOfALight) {
  light_read_back_test::SLightScene lights;
  // The light as the preview changed it, set through the library's calls.
  ILBLightHandle light = lights.AddChangedLight({1.0f, 0.5f, 0.0f}, 2.5f, 0.5f, 0.75f);
  ASSERT_NE(light, nullptr);

  SLightReadBackSettings settings = light_read_back_test::MarkedSettings();
  ReadLightColorAndIntensity(light, settings);
  EXPECT_EQ(settings.lightColor, orvane::video::SColor(255, 255, 127, 0));
  EXPECT_EQ(settings.intensity, 2.5f);
  EXPECT_EQ(settings.directScale, 0.5f);
  EXPECT_EQ(settings.indirectScale, 0.75f);
}

TEST(LightReadBack, AFailedCallStopsBeforeStoringMore) {
  light_read_back_test::SLightScene lights;
  const orvane::video::SColor white(255, 255, 255, 255);
  const orvane::video::SColor marked(1, 2, 3, 4);

  // A null light: the colour call fails, nothing is stored.
  SLightReadBackSettings settings = light_read_back_test::MarkedSettings();
  EXPECT_THROW(ReadLightColorAndIntensity(nullptr, settings), bex::Exception);
  EXPECT_EQ(settings.lightColor, marked);
  EXPECT_EQ(settings.intensity, -7.0f);

  // The intensity or the scale call fails: the colour stays stored, the
  // intensities as they were.
  SLightQueries intensityFails;
  intensityFails.getIntensity = &light_read_back_test::FailingIntensity;
  SLightQueries scaleFails;
  scaleFails.getIntensityScale = &light_read_back_test::FailingIntensityScale;
  for (const SLightQueries& queries : {intensityFails, scaleFails}) {
    settings = light_read_back_test::MarkedSettings();
    try {
      ReadLightColorAndIntensity(lights.light, settings, queries);
      ADD_FAILURE() << "no exception";
    } catch (const bex::Exception& error) {
      EXPECT_EQ(error.GetStatus(), ILB_ST_INVALID_PARAMETER);
    }
    EXPECT_EQ(settings.lightColor, white);
    EXPECT_EQ(settings.intensity, -7.0f);
    EXPECT_EQ(settings.directScale, -8.0f);
    EXPECT_EQ(settings.indirectScale, -9.0f);
  }
}
