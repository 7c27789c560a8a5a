// The material parameter service: group selection by asset and effect
// patterns, the records of post-process materials and how they apply their
// values, colours read as HSV, global parameter registration, setters and
// custom updaters behind 32-bit handles.
#include "commonExtend/CMaterialParams.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extTestSupport.h"
#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"

namespace {

using comext::CMaterialParams;
using comext::SMaterialUserData;
using cpputils::CParamMap;
using orvane::f32;
using orvane::s32;
using orvane::u16;
using orvane::core::vector3df;
using orvane::core::vector4df;
using orvane::video::CMaterial;
using orvane::video::CMaterialPtr;
using orvane::video::CMaterialRenderer;
using orvane::video::CMaterialRendererPtr;
using orvane::video::SColor;

// A renderer of one technique and pass whose shader binds each parameter to a
// uniform of the same name.
CMaterialRendererPtr glowRenderer(orvane::video::IVideoDriver* driver, const char* name = "Glow") {
  using namespace orvane::video;
  // Label is declared as a float while kGroups stores a string for it, which is what makes apply
  // report an unsupported type. The number of parameters here also fixes the slot cache size of 5
  // that the apply test expects.
  return test::defineRenderer(driver, name, nullptr, {{"only", 1, 1}},
                              {{"Intensity", ESPT_CONSTANT, ESPVT_FLOAT},
                               {"Tint", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3},
                               {"Rim", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4},
                               {"Steps", ESPT_CONSTANT, ESPVT_INT},
                               {"Label", ESPT_CONSTANT, ESPVT_FLOAT}});
}

// An updater is a plain function without a user pointer, so its calls are recorded in file-level
// variables. The fixture does not reset them: a test must zero sUpdates before it counts.
int sUpdates = 0;
CMaterial* sUpdated = nullptr;
void countUpdate(CMaterial* material) {
  ++sUpdates;
  sUpdated = material;
}

// One entry for each setter call: the parameter id, then the first argument and the user text
// joined by a slash.
std::vector<std::pair<u16, std::string>> sSetterCalls;
// Reads arguments[0] without a count, so the setter text must carry at least one argument. The
// user pointer must be the zero-terminated string that init registers.
void recordSetter(CMaterial*, u16 id, const FixedString* arguments, void* user) {
  sSetterCalls.emplace_back(id, arguments[0].GetString() + "/" + static_cast<const char*>(user));
}

// Member order matters. The log capture is built first and destroyed last, so it covers the whole
// life of the other members, and mParams goes away before the driver it was initialised with.
class MaterialParamsTest : public testing::Test {
 protected:
  // Registers the Record setter and then loads the groups; an empty globalBody passes no globals
  // file at all. The ASSERT leaves only this helper, so after a failed init the calling test still
  // runs on.
  void init(const std::string& materialBody, const std::string& globalBody = std::string()) {
    // A string literal lives for the whole run, so the registered pointer stays valid. The
    // const_cast is needed only for the void pointer type; recordSetter just reads the text.
    const char* user = "user";
    mParams.registerSetter("Record", &recordSetter, const_cast<char*>(user));
    ASSERT_TRUE(mParams.init(mDriver.get(), ext_test::readFileOf(ext_test::paramSetFileOf(materialBody), "materials.xml"),
                             globalBody.empty() ? nullptr : ext_test::readFileOf(ext_test::paramSetFileOf(globalBody), "globals.xml"),
                             nullptr, nullptr, nullptr, nullptr));
  }
  // Answers null both when the material has no user data and when its user data is of another
  // type.
  static SMaterialUserData* recordOf(const CMaterialPtr& material) {
    return dynamic_cast<SMaterialUserData*>(material->getUserData());
  }

  orvane::test::LogCapture mLog;
  boost::intrusive_ptr<ext_test::CTestDriver> mDriver{new ext_test::CTestDriver};
  CMaterialParams mParams;
  CParamMap mContext;
};

// B_rock is written before A_PP_glow on purpose of the order check: both match asset "rock" with
// effect "Glow", so file order and name order give different answers. Colours are written as
// alpha, red, green, blue in hex, and the last three are then read as hue, saturation and value.
const char kGroups[] =
    "<group name=\"B_rock\"><string name=\"bdae\" value=\"rock\" /><string name=\"material\" value=\".*\" /></group>"
    "<group name=\"A_PP_glow\"><string name=\"bdae\" value=\".*\" /><string name=\"material\" value=\"Glow\" />"
    "<float name=\"Intensity\" value=\"2.5\" /><color name=\"Tint\" value=\"ff00ffff\" />"
    "<color name=\"Rim\" value=\"8080ffff\" /><int name=\"Steps\" value=\"3\" />"
    "<string name=\"Label\" value=\"text\" /></group>";

TEST_F(MaterialParamsTest, GroupsAreChosenInNameOrderAndOnlyPostProcessMaterialsGetARecord) {
  init(kGroups);
  // Both groups match here. A_PP_glow sorts first and wins, although the file lists B_rock first.
  EXPECT_EQ(mParams.findMaterialGroup("rock", "Glow"), "A_PP_glow");
  EXPECT_EQ(mParams.findMaterialGroup("rock", "Stone"), "B_rock");
  // No group matches asset "tree" with effect "Stone": the answer is an empty name, not an error.
  EXPECT_EQ(mParams.findMaterialGroup("tree", "Stone"), "");

  CMaterialPtr glow = CMaterial::allocate(glowRenderer(mDriver.get()), "glow");
  mParams.onMaterialCreated("rock", mContext, glow);
  SMaterialUserData* record = recordOf(glow);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->group, "A_PP_glow");
  EXPECT_EQ(record->owner, &mParams);
  // The record holds a function that takes just the material, so a caller can apply the values
  // through the record, as the next tests do.
  EXPECT_EQ(record->apply, &CMaterialParams::applyMaterialParams);
  EXPECT_FALSE(record->hasBoneMatrices);

  CMaterialPtr stone = CMaterial::allocate(glowRenderer(mDriver.get(), "Stone"), "stone");
  mParams.onMaterialCreated("rock", mContext, stone);
  // Stone falls into B_rock, which is a match but not a post-process group, so no record is
  // attached.
  EXPECT_EQ(stone->getUserData(), nullptr);

  // A material that has user data already is left alone.
  mParams.onMaterialCreated("rock", mContext, glow);
  // The pointer is compared, not the contents: a second call must neither replace nor rebuild the
  // record, and it logs one error.
  EXPECT_EQ(recordOf(glow), record);
  EXPECT_EQ(mLog.count("material \"glow\" has user data already", orvane::ELL_ERROR), 1);
}

// Red is read as hue (0 to 255 spans 0 to 360 degrees), green as saturation and blue as value,
// while alpha passes through unchanged.
TEST(MaterialParamsColor, ColoursAreReadAsHueSaturationValue) {
  const SColor red = CMaterialParams::hsvToRgb(SColor(0xFF, 0, 255, 255));
  EXPECT_EQ(red, SColor(0xFF, 255, 0, 0));
  // Red 128: hue 128 / 255 x 360, about 180.7 degrees, just past cyan.
  const f32 hue = 128.0f / 255.0f * 360.0f;
  EXPECT_NEAR(hue, 180.7f, 0.01f);
  // Hue 180.7 lies in the fourth 60-degree sector: 180.7 / 60 = 3.012, so f is about 0.012, the
  // fraction into that sector. There red is 0, blue is full and green falls as 1 - f.
  const f32 f = hue / 60.0f - 3.0f;
  const SColor cyan = CMaterialParams::hsvToRgb(SColor(0x80, 128, 255, 255));
  // In exact numbers (1 - 3/255) x 255 is 252, right on an integer, so float rounding decides
  // whether the cast gives 251 or 252. The expected value is therefore computed with the same
  // expression instead of written as a number.
  EXPECT_EQ(cyan, SColor(0x80, 0, static_cast<orvane::u32>((1.0f - f) * 255.0f), 255));
  // Hue 360 wraps to 0.
  EXPECT_EQ(CMaterialParams::hsvToRgb(SColor(0xFF, 255, 255, 255)), SColor(0xFF, 255, 0, 0));
  // With saturation 0 the hue plays no part and each colour channel equals the value, 128.
  EXPECT_EQ(CMaterialParams::hsvToRgb(SColor(0, 0, 0, 128)), SColor(0, 128, 128, 128)) << "no saturation: grey";
}

TEST_F(MaterialParamsTest, ApplyWritesTheGroupsValuesAndLooksNamesUpOnce) {
  init(kGroups);
  CMaterialPtr glow = CMaterial::allocate(glowRenderer(mDriver.get()), "glow");
  // Registering the same function twice must give the same handle. The handle may not be 0, since
  // 0 is the answer for a null updater.
  const s32 handle = comext::registerMaterialUpdater(&countUpdate);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(comext::registerMaterialUpdater(&countUpdate), handle);
  // The updater travels in the creation context as a 32-bit handle, with its data beside it. Both
  // must be set before onMaterialCreated, which resolves the handle into the function stored in
  // the record.
  mContext.set(FixedString("CustomMaterialUpdater"), handle);
  mContext.set(FixedString("CustomMaterialUpdaterUD"), s32(77));
  mParams.onMaterialCreated("rock", mContext, glow);
  SMaterialUserData* record = recordOf(glow);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->customUpdater, &countUpdate);
  EXPECT_EQ(record->customUpdaterData, 77);

  sUpdates = 0;
  record->apply(glow.get());
  f32 intensity = 0;
  vector3df tint;
  vector4df rim;
  s32 steps = 0;
  EXPECT_TRUE(glow->getParameter(glow->getParameterID("Intensity"), 0, intensity));
  EXPECT_EQ(intensity, 2.5f);
  EXPECT_TRUE(glow->getParameter(glow->getParameterID("Tint"), 0, tint));
  // Tint ff00ffff has hue 0 at full saturation and value, which is pure red. The parameter has
  // three floats, so the alpha is dropped.
  EXPECT_EQ(tint, vector3df(1, 0, 0));
  EXPECT_TRUE(glow->getParameter(glow->getParameterID("Rim"), 0, rim));
  EXPECT_EQ(rim.X, 0.0f);
  // The tolerance is just over one colour step, because green may be truncated to 251 or 252.
  EXPECT_NEAR(rim.Y, 252.0f / 255.0f, 1.01f / 255.0f) << "hue 180.7: a touch of green left";
  EXPECT_EQ(rim.Z, 1.0f);
  // Rim has four floats, so its fourth takes the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(rim.W, 128.0f / 255.0f, 1e-6f);
  EXPECT_TRUE(glow->getParameter(glow->getParameterID("Steps"), 0, steps));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(mLog.count("Unsupport Material Type!", orvane::ELL_ERROR), 1) << "the string Label";
  EXPECT_EQ(sUpdates, 1);
  EXPECT_EQ(sUpdated, glow.get());
  // One slot for each renderer parameter, Label included, even though its value could not be
  // written.
  EXPECT_EQ(record->slotCache.size(), 5u);

  // A value added to the group later is not looked up again: the second
  // apply uses the cached slots only.
  CParamMap* group = mParams.getMaterialSet().findParams("A_PP_glow");
  ASSERT_NE(group, nullptr);
  // The cache keeps where a value is, not the value itself, so a change under an existing name
  // reaches the material at the next apply.
  group->set(FixedString("Intensity"), 4.0f);
  // Marks Steps as absent and clears the material's own value. If apply searched by name again it
  // would find the group's 3 and overwrite the 0.
  record->slotCache[glow->getParameterID("Steps")] = CParamMap::INVALID_HANDLE;
  glow->setParameter(glow->getParameterID("Steps"), 0, s32(0));
  record->apply(glow.get());
  EXPECT_TRUE(glow->getParameter(glow->getParameterID("Intensity"), 0, intensity));
  EXPECT_EQ(intensity, 4.0f);
  EXPECT_TRUE(glow->getParameter(glow->getParameterID("Steps"), 0, steps));
  EXPECT_EQ(steps, 0) << "a slot cached as absent is never looked up again";
  // The custom updater runs at each apply, not only at the first.
  EXPECT_EQ(sUpdates, 2);
}

TEST_F(MaterialParamsTest, SetterValuesCallTheirSetter) {
  init("<group name=\"PP_bloom\"><string name=\"bdae\" value=\".*\" /><string name=\"material\" value=\".*\" />"
       "<string name=\"Intensity\" value=\"MTL_SETTER(Record, Bloom)\" /></group>");
  // Intensity is a float parameter given a string. The MTL_SETTER form routes it to the registered
  // setter instead of the unsupported type error.
  CMaterialPtr glow = CMaterial::allocate(glowRenderer(mDriver.get()), "glow");
  mParams.onMaterialCreated("any", mContext, glow);
  ASSERT_NE(recordOf(glow), nullptr);
  sSetterCalls.clear();
  CMaterialParams::applyMaterialParams(glow.get());
  // Comparing the whole list also proves that there was a single call: the renderer's other
  // parameters have no value in this group and reach no setter. The blank before Bloom is gone
  // from the argument.
  EXPECT_EQ(sSetterCalls, (std::vector<std::pair<u16, std::string>>{{glow->getParameterID("Intensity"), "Bloom/user"}}));
}

TEST_F(MaterialParamsTest, GlobalValuesAreRegisteredWhenUnknownAndWritten) {
  // A global the driver already knows with four floats takes the colour with
  // its alpha; unknown names are registered from the stored type.
  orvane::video::CGlobalMaterialParameterManager* globals = mDriver->getGlobalMaterialParameterManager();
  // Sky must be known before init runs; otherwise it would be registered from its stored colour,
  // as Haze is, with three floats and no alpha.
  const u16 sky = globals->addParameter("Sky", 0, orvane::video::ESPVT_FLOAT_VECTOR_4, 1).Id;
  ASSERT_NE(sky, orvane::video::CGlobalMaterialParameterManager::INVALID_ID);
  init("", "<int name=\"Quality\" value=\"2\" /><string name=\"Skipped\" value=\"x\" />"
           "<float name=\"Exposure\" value=\"1.5\" />"
           "<color name=\"Haze\" value=\"ff00ffff\" /><color name=\"Sky\" value=\"8000ffff\" />");
  const u16 id = globals->getId("Quality");
  ASSERT_NE(id, orvane::video::CGlobalMaterialParameterManager::INVALID_ID);
  const orvane::video::SGlobalParameterDef* def = globals->getParameterDef(id);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Semantic, 0);
  // Value types are compared as plain numbers: the int registers as 4, the float below as 8 and
  // the colour as 10. Renumbering the types breaks these checks.
  EXPECT_EQ(def->ValueType, 4);
  EXPECT_EQ(def->ArraySize, 1);
  s32 quality = 0;
  EXPECT_TRUE(globals->getParameter(id, 0, quality));
  EXPECT_EQ(quality, 2);
  // A string global is passed over: its name is not even registered.
  EXPECT_EQ(globals->getId("Skipped"), orvane::video::CGlobalMaterialParameterManager::INVALID_ID);

  const u16 exposure = globals->getId("Exposure");
  ASSERT_NE(exposure, orvane::video::CGlobalMaterialParameterManager::INVALID_ID);
  EXPECT_EQ(globals->getParameterDef(exposure)->ValueType, 8);
  f32 exposureValue = 0;
  EXPECT_TRUE(globals->getParameter(exposure, 0, exposureValue));
  EXPECT_EQ(exposureValue, 1.5f);

  // Hue 0, full saturation and value: red.
  const u16 haze = globals->getId("Haze");
  ASSERT_NE(haze, orvane::video::CGlobalMaterialParameterManager::INVALID_ID);
  EXPECT_EQ(globals->getParameterDef(haze)->ValueType, 10);
  vector3df hazeValue;
  EXPECT_TRUE(globals->getParameter(haze, 0, hazeValue));
  EXPECT_EQ(hazeValue, vector3df(1, 0, 0));

  vector4df skyValue;
  // The id is unchanged, so init wrote into the existing definition.
  EXPECT_EQ(globals->getId("Sky"), sky);
  EXPECT_TRUE(globals->getParameter(sky, 0, skyValue));
  EXPECT_EQ(skyValue, vector4df(1, 0, 0, 128.0f / 255.0f));
}

TEST_F(MaterialParamsTest, SecondInitAndBadPatternsAreReported) {
  // The range in "[z-a]" runs backwards, so the pattern does not compile. Q_missing lacks its
  // "material" string; it is reported as an error, yet init as a whole still succeeds.
  init("<group name=\"PP_any\"><string name=\"bdae\" value=\"[z-a]\" /><string name=\"material\" value=\"Glow\" />"
       "</group><group name=\"Q_missing\"><string name=\"bdae\" value=\"x\" /></group>");
  EXPECT_EQ(mParams.findMaterialGroup("whatever", "Glow"), "PP_any") << "a pattern that does not compile matches all";
  EXPECT_EQ(mLog.count("a \"bdae\" or \"material\" pattern does not compile and matches every name", "PP_any",
                       orvane::ELL_WARNING),
            1);
  EXPECT_EQ(mLog.count("material parameter group \"Q_missing\" needs the strings \"bdae\" and \"material\"",
                       orvane::ELL_ERROR),
            1);
  // A second init on the same object fails and leaves it as the singleton.
  EXPECT_FALSE(mParams.init(mDriver.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(mLog.count("Already initialized.", orvane::ELL_ERROR), 1);
  EXPECT_EQ(CMaterialParams::getSingleton(), &mParams);
}

TEST(MaterialUpdaters, HandlesAreSmallAndUnknownOnesFindNothing) {
  EXPECT_EQ(comext::findMaterialUpdater(0), nullptr);
  EXPECT_EQ(comext::findMaterialUpdater(-3), nullptr);
  // Far above the number of updaters these tests register, so the lookup must check its upper
  // bound as well as zero and negative handles.
  EXPECT_EQ(comext::findMaterialUpdater(1 << 20), nullptr);
  EXPECT_EQ(comext::registerMaterialUpdater(nullptr), 0);
}

}  // namespace
