// Camera settings records: their saved form in "config.xml", loading, and
// values that come back unusable.
#include "MainWindow/CameraProperties.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "LogManager/LogManager.h"
#include "MainWindow/SettingsXml.h"

namespace {

// The record's element as "config.xml" holds it, with the default values.
const char* const kDefaultLevelRecord =
    "<CameraLevel scheme=\"6\">\n"
    "    <FOV min=\"0.000000\" max=\"180.000000\" value=\"90.000000\" logarithmicScale=\"0\" />\n"
    "    <FarClip min=\"0.000000\" max=\"10000.000000\" value=\"10000.000000\" logarithmicScale=\"0\" />\n"
    "    <ZNear min=\"1.000000\" max=\"1.000000\" value=\"1.000000\" logarithmicScale=\"0\" />\n"
    "    <PanSensitivity min=\"0.000000\" max=\"100.000000\" value=\"8.000000\" logarithmicScale=\"0\" />\n"
    "    <ZoomSensitivity min=\"0.000000\" max=\"100.000000\" value=\"50.000000\" logarithmicScale=\"0\" />\n"
    "    <RotateSensitivity min=\"1.000000\" max=\"100.000000\" value=\"10.000000\" logarithmicScale=\"0\" />\n"
    "</CameraLevel>\n";

std::string SavedCamera(const CCameraProperties& record) {
  TiXmlDocument document;
  TiXmlElement* root = new TiXmlElement("Config");
  document.LinkEndChild(root);
  record.Save(root);
  TiXmlDocument only;
  only.InsertEndChild(*root->FirstChildElement());
  return settings_xml::PrintDocument(only);
}

// Loads the element text into the record; the record's answer.
bool LoadCameraText(CCameraProperties& record, const char* text) {
  TiXmlDocument document;
  document.Parse(text);
  return record.Load(document.RootElement());
}

void ExpectValue(const LimitedValueFloat& value, float min, float max, float current) {
  SCOPED_TRACE(value.GetName());
  EXPECT_FLOAT_EQ(value.GetMin(), min);
  EXPECT_FLOAT_EQ(value.GetMax(), max);
  EXPECT_FLOAT_EQ(value.GetValue(), current);
}

TEST(CameraProperties, DefaultRecordSavesSchemeAndSixValuesInTableOrder) {
  EXPECT_EQ(SavedCamera(CCameraProperties("CameraLevel")), kDefaultLevelRecord);
}

TEST(CameraProperties, SavedRecordLoadsBackUnchanged) {
  CCameraProperties record("CameraLevel");
  record.SetScheme(2);
  record.GetFov().SetValue(33.0f);
  record.GetPanSensitivity().SetLogarithmicScale(true);
  record.GetFarClip().SetMax(20000.0f);
  ASSERT_FALSE(LoadCameraText(record, kDefaultLevelRecord));
  EXPECT_EQ(SavedCamera(record), kDefaultLevelRecord);
  EXPECT_FALSE(record.GetPanSensitivity().IsLogarithmic());
}

TEST(CameraProperties, ValuesLoadInAnyOrderWithoutNotifying) {
  CCameraProperties record("CameraGOL");
  int notified = 0;
  CallbackHolderViewer<SClampedVal> view([&](const SClampedVal&) { ++notified; });
  record.GetZNear().AttachView(&view);
  ASSERT_FALSE(LoadCameraText(record,
                        "<CameraGOL><RotateSensitivity min=\"2\" max=\"20\" value=\"4\" logarithmicScale=\"1\" />"
                        "<ZNear min=\"0.5\" max=\"5\" value=\"2\" /><Unknown value=\"3\" />"
                        "<FOV min=\"10\" max=\"120\" value=\"60\" logarithmicScale=\"0\" /></CameraGOL>"));
  ExpectValue(record.GetRotateSensitivity(), 2, 20, 4);
  EXPECT_TRUE(record.GetRotateSensitivity().IsLogarithmic());
  ExpectValue(record.GetZNear(), 0.5f, 5, 2);
  ExpectValue(record.GetFov(), 10, 120, 60);
  ExpectValue(record.GetPanSensitivity(), 0, 100, 8);
  EXPECT_EQ(notified, 0);
}

struct SSchemeCase {
  const char* name;
  const char* element;
  bool taken;
  int scheme;
};

class CameraPropertiesScheme : public ::testing::TestWithParam<SSchemeCase> {};

TEST_P(CameraPropertiesScheme, LoadsByExactNameAndKeepsOutOfRangeSchemes) {
  const SSchemeCase& c = GetParam();
  CCameraProperties record("CameraLevel");
  record.SetScheme(3);
  EXPECT_EQ(LoadCameraText(record, c.element), !c.taken);
  EXPECT_EQ(record.GetScheme(), c.scheme);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CameraPropertiesScheme,
    ::testing::Values(SSchemeCase{"InRange", "<CameraLevel scheme=\"5\" />", true, 5},
                      SSchemeCase{"NineKeepsThePrevious", "<CameraLevel scheme=\"9\" />", true, 3},
                      SSchemeCase{"NegativeKeepsThePrevious", "<CameraLevel scheme=\"-1\" />", true, 3},
                      SSchemeCase{"TextThatIsNoNumberIsZero", "<CameraLevel scheme=\"abc\" />", true, 0},
                      SSchemeCase{"MissingKeeps", "<CameraLevel />", true, 3},
                      SSchemeCase{"LowerCaseNameIsSkipped", "<cameralevel scheme=\"1\" />", false, 3},
                      SSchemeCase{"OtherRecordIsSkipped", "<CameraGOL scheme=\"1\" />", false, 3}),
    [](const ::testing::TestParamInfo<SSchemeCase>& info) { return std::string(info.param.name); });

TEST(CameraProperties, SchemeChangesReachTheSchemeViews) {
  CCameraProperties record("CameraLevel");
  std::vector<int> seen;
  CallbackHolderViewer<int> view([&](const int& scheme) { seen.push_back(scheme); });
  record.GetSchemeModel().AttachView(&view);
  record.SetScheme(4);
  record.SetScheme(7);
  record.SetScheme(0);
  EXPECT_EQ(seen, (std::vector<int>{4, 0}));
}

struct SBadValueCase {
  const char* name;
  const char* element;
  float min, max, value;
  bool warned;
};

class CameraPropertiesBadValues : public ::testing::TestWithParam<SBadValueCase> {};

TEST_P(CameraPropertiesBadValues, LoadFiniteAndInsideTheirBounds) {
  const SBadValueCase& c = GetParam();
  CLogManager log;
  log.EnableConsole(false);
  CCameraProperties record("CameraLevel");
  ASSERT_FALSE(LoadCameraText(record, c.element));
  ExpectValue(record.GetFarClip(), c.min, c.max, c.value);
  EXPECT_EQ(!log.GetEntries().empty(), c.warned);
}

// FarClip defaults to 0..10000, value 10000.
INSTANTIATE_TEST_SUITE_P(
    Config, CameraPropertiesBadValues,
    ::testing::Values(
        SBadValueCase{"NotANumberKeepsTheDefault",
                      "<CameraLevel><FarClip min=\"0\" max=\"nan\" value=\"NaN\" /></CameraLevel>", 0, 10000, 10000,
                      true},
        SBadValueCase{"InfinityKeepsTheDefault",
                      "<CameraLevel><FarClip min=\"-inf\" max=\"1e39\" value=\"500\" /></CameraLevel>", 0, 10000, 500,
                      true},
        SBadValueCase{"InvertedBoundsAreSwapped",
                      "<CameraLevel><FarClip min=\"9000\" max=\"100\" value=\"500\" /></CameraLevel>", 100, 9000, 500,
                      false},
        SBadValueCase{"ValueOutsideIsClamped",
                      "<CameraLevel><FarClip min=\"10\" max=\"100\" value=\"-5\" /></CameraLevel>", 10, 100, 10,
                      false},
        SBadValueCase{"MissingAttributesReadZero", "<CameraLevel><FarClip /></CameraLevel>", 0, 0, 0, false}),
    [](const ::testing::TestParamInfo<SBadValueCase>& info) { return std::string(info.param.name); });

}  // namespace
