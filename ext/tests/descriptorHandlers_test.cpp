// The descriptor handlers: setters, materials, parameter names, passes, pass
// results, token lists, patterns and render targets, as one parameter set
// reads them from descriptor strings.
#include "commonExtend/CDescriptorHandlers.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commonExtend/CRegexObject.h"
#include "cpputils/CParamSetFile.h"
#include "logCapture.h"

namespace {

using cpputils::CParamMap;
using cpputils::CParamSetFile;

void setterA(orvane::video::CMaterial*, orvane::u16, const FixedString*, void*) {}

class CSetterRegistry : public comext::IMaterialSetter {
 public:
  void registerSetter(const std::string& name, comext::MaterialSetterFunction function, void* user) override {
    setters[name] = {function, user};
  }
  comext::SMaterialSetter findSetter(const std::string& name) const override {
    const auto found = setters.find(name);
    return found == setters.end() ? comext::SMaterialSetter() : found->second;
  }
  std::map<std::string, comext::SMaterialSetter> setters;
};

class CRecordingCreater : public comext::IMaterialCreater {
 public:
  orvane::video::CMaterialPtr createMaterial(orvane::video::IVideoDriver*, const char* descriptor,
                                             const char* name) override {
    calls.emplace_back(name, descriptor);
    return nullptr;
  }
  std::vector<std::pair<std::string, std::string>> calls;
};

class DescriptorHandlersTest : public testing::Test {
 protected:
  DescriptorHandlersTest() {
    mRegistry.registerSetter("Compositor_getResult", &setterA, &mRegistry);
    mSet.addHandler(new comext::CParamHandler_MTL_SETTER(&mRegistry), true);
    comext::CParamHandler_MTL_Register materials(nullptr, &mCreater);
    materials.registerHandlers(&mSet);
    mSet.addHandler(new comext::CParamHandler_PASS, true);
    mSet.addHandler(new comext::CParamHandler_PRET, true);
    mSet.addHandler(new comext::CParamHandler_STR_TOKENS, true);
    mSet.addHandler(new comext::CParamHandler_REGEX, true);
    mSet.addHandler(new comext::CParamHandler_RTO, true);
  }

  // Reads "Value:string(<value>)" into a fresh map; false when refused.
  bool read(const std::string& value) {
    mMap.clear();
    return mSet.fillParamsFromDesc(mMap, "Value:string(" + value + ")") == 0;
  }
  CParamMap::Handle handle() const { return mMap.find(FixedString("Value")); }
  template <orvane::s32 Id>
  const typename cpputils::ParamValueOf<Id>::type* value() const {
    return mMap.getType(handle()) == Id ? mMap.getValue<Id>(handle()) : nullptr;
  }
  // The stored value written back by the handler of its type.
  std::string written() const {
    orvane::core::stringc typeName, tag;
    cpputils::getParamTypeNames(mMap.getType(handle()), typeName, tag);
    const cpputils::IParamHandler* handler = mSet.findHandler(typeName, tag);
    return handler ? handler->format(mMap, handle()) : std::string("(no handler)");
  }

  orvane::test::LogCapture mLog;
  CSetterRegistry mRegistry;
  CRecordingCreater mCreater;
  CParamSetFile mSet;
  CParamMap mMap;
};

TEST_F(DescriptorHandlersTest, MaterialSetterStoresItsSetterAndArguments) {
  ASSERT_TRUE(read("MTL_SETTER(Compositor_getResult, Bloom, Color)"));
  const auto* setter = value<cpputils::EPT_MTL_SETTER>();
  ASSERT_NE(setter, nullptr);
  EXPECT_EQ(setter->setter.function, &setterA);
  EXPECT_EQ(setter->setter.user, &mRegistry);
  EXPECT_EQ(setter->arguments[0], FixedString("Bloom"));
  EXPECT_EQ(setter->arguments[1], FixedString("Color"));
  EXPECT_TRUE(setter->arguments[2].IsEmpty());
  EXPECT_TRUE(setter->arguments[3].IsEmpty());
  EXPECT_EQ(written(), "MTL_SETTER(Compositor_getResult, Bloom, Color)");
}

TEST_F(DescriptorHandlersTest, RefusedDescriptorsStoreNothing) {
  const char* refused[] = {
      "MTL_SETTER(Compositor_getResult, a, b, c, d, e)",  // five arguments
      "MTL_SETTER(Nobody_registered, a)",
      "MTL(onlyname)",
      "PRET(Bloom)",
      "PRET(Bloom, Color, Extra)",
      "REGEX([z-a])",
      "RTO(_TEMP_, 100x64, RGBA8+D24)",  // width no power of two
      "RTO(_TEMP_, 0x64, RGBA8+D24)",
      "RTO(_TEMP_, 64x64, RGBA8)",
      "RTO(Other, 64x64, RGBA8+D24)",
  };
  for (const char* text : refused) {
    EXPECT_FALSE(read(text)) << text;
    EXPECT_EQ(handle(), CParamMap::INVALID_HANDLE) << text;
  }
  EXPECT_TRUE(mCreater.calls.empty());
  EXPECT_EQ(mLog.count("no material setter is registered under \"Nobody_registered\"", "Value",
                       orvane::ELL_WARNING),
            1);
}

TEST_F(DescriptorHandlersTest, MaterialNameAndDescriptorIgnoreBlanks) {
  ASSERT_TRUE(read("MTL(a,b.bdae)"));
  EXPECT_EQ(written(), "MTL(a,b.bdae)");
  ASSERT_TRUE(read("MTL(a, b.bdae)"));
  ASSERT_TRUE(read("MTL(glow, fx.bdae#Glow, HighQuality)"));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "b.bdae"}, {"a", "b.bdae"}, {"glow", "fx.bdae#Glow,HighQuality"}};
  EXPECT_EQ(mCreater.calls, expected);
  const auto* material = value<cpputils::EPT_MTL>();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->text, "MTL(glow, fx.bdae#Glow, HighQuality)");
}

TEST_F(DescriptorHandlersTest, SmallerDescriptorsReadAndWriteBack) {
  struct Case {
    const char* text;
    orvane::s32 type;
    const char* written;
  };
  const Case cases[] = {
      {"PARAM(DiffuseColor)", cpputils::EPT_PARAM, "PARAM(DiffuseColor)"},
      {"PASS(Bloom)", cpputils::EPT_STRING, "Bloom"},
      {"PRET(Bloom, Color)", cpputils::EPT_PRET, "PRET(Bloom, Color)"},
      {"STR_TOKENS(a, b,,c  d)", cpputils::EPT_STR_TOKENS, "STR_TOKENS(a,b,c,d)"},
      {"REGEX(PP_.*)", cpputils::EPT_REGEX, "REGEX(PP_.*)"},
      {"RTO(MainTarget)", cpputils::EPT_RTO, "RTO(MainTarget)"},
      {"RTO(_TEMP_, 256x128, RGBA8+D24, extra)", cpputils::EPT_RTO, "RTO(_TEMP_, 256x128, RGBA8+D24, extra)"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(read(c.text)) << c.text;
    EXPECT_EQ(mMap.getType(handle()), c.type) << c.text;
    EXPECT_EQ(written(), c.written) << c.text;
  }
}

TEST_F(DescriptorHandlersTest, ValuesHoldWhatTheirUsersRead) {
  ASSERT_TRUE(read("PARAM(DiffuseColor)"));
  EXPECT_EQ(value<cpputils::EPT_PARAM>()->name, "DiffuseColor");

  ASSERT_TRUE(read("PASS(Bloom)"));
  orvane::core::stringc pass;
  EXPECT_TRUE(mMap.tryGet(FixedString("Value"), pass));
  EXPECT_EQ(pass, "Bloom");

  ASSERT_TRUE(read("PRET(Bloom, Color)"));
  EXPECT_EQ(value<cpputils::EPT_PRET>()->pass, "Bloom");
  EXPECT_EQ(value<cpputils::EPT_PRET>()->component, FixedString("Color"));

  ASSERT_TRUE(read("STR_TOKENS(a, b,,c  d)"));
  EXPECT_EQ(*value<cpputils::EPT_STR_TOKENS>(), (cpputils::SParamStrTokens{"a", "b", "c", "d"}));

  ASSERT_TRUE(read("REGEX(PP_.*)"));
  EXPECT_EQ(value<cpputils::EPT_REGEX>()->regex->match("XPP_Bloom"), 1);

  ASSERT_TRUE(read("RTO(MainTarget)"));
  EXPECT_FALSE(value<cpputils::EPT_RTO>()->temporary);
  EXPECT_EQ(value<cpputils::EPT_RTO>()->name, FixedString("MainTarget"));

  ASSERT_TRUE(read("RTO(_TEMP_, 256x128, RGBA8+D24)"));
  const auto* target = value<cpputils::EPT_RTO>();
  EXPECT_TRUE(target->temporary);
  EXPECT_EQ(target->words[0], 256u);
  EXPECT_EQ(target->words[1], 128u);
  EXPECT_EQ(target->formats[0], "RGBA8");
  EXPECT_EQ(target->formats[1], "D24");
}

TEST(DescriptorTokens, SplitAtCommasAndBlanksWithRunsAsOne) {
  using Tokens = std::vector<std::string>;
  EXPECT_EQ(comext::splitDescriptorTokens("a, b"), (Tokens{"a", "b"}));
  EXPECT_EQ(comext::splitDescriptorTokens(" a"), (Tokens{"", "a"}));
  EXPECT_EQ(comext::splitDescriptorTokens("a,,  b"), (Tokens{"a", "b"}));
  EXPECT_EQ(comext::splitDescriptorTokens(""), (Tokens{""}));
}

}  // namespace
