// The bake configuration reader: the fields the baker uses, found the way the
// editor's configuration file lays them out, with the file's conversion rules.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "config.h"

namespace lightmapper_config_test {

// Feeds XML text to the bake configuration reader and checks the fields that come back. The helper
// parses a string in memory and hands the filled config to the two tests that compare it field by
// field. The other two tests call the library directly, one because it needs a path with no file
// behind it, the other because it expects the parse to fail. Each parse fills a fresh BakeConfig,
// so nothing carries over between tests.
platform::lightmapper::BakeConfig ParseLightmapperConfig(const char* text) {
  platform::lightmapper::BakeConfig config;
  std::string error;
  // EXPECT and not ASSERT, since gtest's ASSERT macros need a function that returns void. After a
  // failed parse the caller still gets a config and its own checks run too.
  EXPECT_TRUE(platform::lightmapper::ParseBakeConfig(text, std::strlen(text), config, error)) << error;
  return config;
}

}  // namespace lightmapper_config_test

TEST(LightmapperConfig, DefaultsWhenTheFileIsMissing) {
  platform::lightmapper::BakeConfig config;
  std::string error;
  EXPECT_TRUE(platform::lightmapper::ReadBakeConfig("/nonexistent/BeastSettings.xml", config, error));
  EXPECT_TRUE(config.enableGI);
  EXPECT_EQ(config.fgRays, 300u);
  EXPECT_EQ(config.edgeDilation, 5u);
  EXPECT_EQ(config.minSampleRate, -2);
  EXPECT_EQ(config.maxSampleRate, 0);
  EXPECT_FLOAT_EQ(config.bias, 0.005f);
  EXPECT_EQ(config.minShadowRays, 0u);
  // 2^32 - 1, the same number that the text "-1" wraps to in the next test.
  EXPECT_EQ(config.maxShadowRays, 4294967295u);
}

TEST(LightmapperConfig, ReadsTheFieldsOfTheirGroupsInAnyCase) {
  const auto config = lightmapper_config_test::ParseLightmapperConfig(
      "<ILConfig>\r\n"
      "\t<RenderSettings>\r\n\t\t<bias>0.25</bias>\r\n\t\t<MAXSHADOWRAYS>-1</MAXSHADOWRAYS>\r\n"
      "\t\t<minShadowRays>3</minShadowRays>\r\n\t</RenderSettings>\r\n"
      "\t<aasettings><maxSampleRate>2</maxSampleRate><minSampleRate>-1</minSampleRate></aasettings>\r\n"
      "\t<GISettings><enableGI>false</enableGI><fgRays>64</fgRays></GISettings>\r\n"
      "\t<TextureBakeSettings><edgeDilation>0</edgeDilation></TextureBakeSettings>\r\n"
      "</ILConfig>\r\n");
  EXPECT_FLOAT_EQ(config.bias, 0.25f);
  EXPECT_EQ(config.maxShadowRays, 4294967295u);  // a minus sign wraps
  EXPECT_EQ(config.minShadowRays, 3u);
  EXPECT_EQ(config.maxSampleRate, 2);
  EXPECT_EQ(config.minSampleRate, -1);
  EXPECT_FALSE(config.enableGI);
  EXPECT_EQ(config.fgRays, 64u);
  EXPECT_EQ(config.edgeDilation, 0u);
}

TEST(LightmapperConfig, FieldsOutsideTheirGroupAreIgnoredAndBadTextGivesTheDefault) {
  // fgRays stands here three times: 7 at the root, 8 under RenderSettings, 9 under GISettings. A
  // reader taking the first match in the document would return 7.
  const auto config = lightmapper_config_test::ParseLightmapperConfig(
      "<ILConfig><fgRays>7</fgRays><RenderSettings><fgRays>8</fgRays><bias>x</bias></RenderSettings>"
      "<GISettings><enableGI>0</enableGI><fgRays>9</fgRays></GISettings>"
      "<Outer><TextureBakeSettings><edgeDilation>2</edgeDilation></TextureBakeSettings></Outer></ILConfig>");
  EXPECT_EQ(config.fgRays, 9u);
  EXPECT_FLOAT_EQ(config.bias, 0.005f);  // "x" does not convert
  EXPECT_TRUE(config.enableGI);          // only "true" and "false" convert
  EXPECT_EQ(config.edgeDilation, 2u);    // a group is found at any depth
}

TEST(LightmapperConfig, MalformedXmlIsAnErrorWithTheParsersMessage) {
  platform::lightmapper::BakeConfig config;
  std::string error;
  // GISettings is closed while fgRays is still open, so the tags do not nest.
  const char text[] = "<ILConfig><GISettings><fgRays>3</GISettings>";
  EXPECT_FALSE(platform::lightmapper::ParseBakeConfig(text, std::strlen(text), config, error));
  EXPECT_NE(error.find("offset"), std::string::npos) << error;
  EXPECT_FALSE(error.empty());
}
