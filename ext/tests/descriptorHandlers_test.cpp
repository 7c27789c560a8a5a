// The descriptor handlers: setters, materials, parameter names, passes, pass
// results, token lists, patterns, render-target attachments and render
// targets, as one parameter set reads them from descriptor strings.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/CRegexObject.h"
#include "commonExtend/RenderTargetEnums.h"
#include "cpputils/CParamSetFile.h"
#include "logCapture.h"

namespace {

using cpputils::CParamMap;
using cpputils::CParamSetFile;

// Does nothing when called. The test compares its address to see that the registered function is
// the one stored.
void setterA(orvane::video::CMaterial*, orvane::u16, const FixedString*, void*) {}

// Lives in an unnamed namespace, so it does not clash with the class of the same name in the
// compositor set's test when both are linked into one program.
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

// Returns null for every request, so the tests also show that an MTL value is stored when no
// material could be made. The pairs hold the name first and the descriptor second, the reverse of
// the parameter order.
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
    // The registry passes its own address as user, giving the setter test a known pointer to look
    // for.
    mRegistry.registerSetter("Compositor_getResult", &setterA, &mRegistry);
    mSet.addHandler(new comext::CParamHandler_MTL_SETTER(&mRegistry), true);
    // The material handlers are added through this delegate instead of directly. The null driver
    // is harmless because the recording creater ignores it.
    comext::CParamHandler_MTL_Register materials(nullptr, &mCreater);
    materials.registerHandlers(&mSet);
    mSet.addHandler(new comext::CParamHandler_PASS, true);
    mSet.addHandler(new comext::CParamHandler_PRET, true);
    mSet.addHandler(new comext::CParamHandler_STR_TOKENS, true);
    mSet.addHandler(new comext::CParamHandler_REGEX, true);
    mSet.addHandler(new comext::CParamHandler_RTA, true);
    mSet.addHandler(new comext::CParamHandler_RTO, true);
  }

  // Reads "Value:string(<value>)" into a fresh map; false when refused.
  bool read(const std::string& value) {
    // Emptied first, so that after a refusal handle() cannot find the value of an earlier read. A
    // return of 0 from fillParamsFromDesc counts as accepted. The value is declared as a string,
    // and the handler for its tag sets the final type: "RTA(glow)" ends up as EPT_RTA.
    mMap.clear();
    return mSet.fillParamsFromDesc(mMap, "Value:string(" + value + ")") == 0;
  }
  CParamMap::Handle handle() const { return mMap.find(FixedString("Value")); }
  template <orvane::s32 Id>
  const typename cpputils::ParamValueOf<Id>::type* value() const {
    // Null when the stored type is another one. The pointer leads into mMap, so it must not be
    // used after the next read().
    return mMap.getType(handle()) == Id ? mMap.getValue<Id>(handle()) : nullptr;
  }
  // The stored value written back by the handler of its type.
  std::string written() const {
    // The stored type number is turned into a type name and tag, and these find the handler that
    // formats it. The fallback text matches no expected string, so a missing handler shows up as a
    // failed comparison.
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
  // The first token names the setter and the rest fill four argument slots in order, leaving the
  // unused ones empty. A blank after a comma is harmless here, as a run of separators counts as
  // one.
  EXPECT_EQ(setter->arguments[0], FixedString("Bloom"));
  EXPECT_EQ(setter->arguments[1], FixedString("Color"));
  EXPECT_TRUE(setter->arguments[2].IsEmpty());
  EXPECT_TRUE(setter->arguments[3].IsEmpty());
  EXPECT_EQ(written(), "MTL_SETTER(Compositor_getResult, Bloom, Color)");
}

TEST_F(DescriptorHandlersTest, RefusedDescriptorsStoreNothing) {
  // Most entries differ from a valid descriptor in a single point. 4294967296 is 2 to the power 32
  // and so a power of two itself, but cut to 32 bits it would become 0.
  const char* refused[] = {
      "MTL_SETTER(Compositor_getResult, a, b, c, d, e)",  // five arguments
      "MTL_SETTER(Nobody_registered, a)",
      "MTL(onlyname)",
      "PRET(Bloom)",
      "PRET(Bloom,Color,Extra)",
      "PRET(blur, Color)",  // the blank after the comma makes a third, empty piece
      "RTA()",
      "RTO()",
      "RTO(_TEMP_,300x256,ERTAT_TEXTURE+EPF_R8G8B8A8)",  // width no power of two
      "RTO(_TEMP_,0x64,ERTAT_TEXTURE+EPF_R8G8B8A8)",
      "RTO(_TEMP_,4294967296x64,ERTAT_TEXTURE+EPF_R8G8B8A8)",  // beyond 32 bits
      "RTO(_TEMP_,64,ERTAT_TEXTURE+EPF_R8G8B8A8)",
      "RTO(_TEMP_,64x64x64,ERTAT_TEXTURE+EPF_R8G8B8A8)",
      "RTO(_TEMP_,64x64,ERTAT_TEXTURE)",
      "RTO(_TEMP_,64x64,ERTAT_TEXTURE+EPF_R8G8B8A8,EPF_DEPTH16)",
      "RTO(_TEMP_,64x64)",
      "RTO(_TEMP_, 256x256, ERTAT_TEXTURE+EPF_R8G8B8A8)",  // blanks leave piece 1 empty
      "RTO(Other,64x64,ERTAT_TEXTURE+EPF_R8G8B8A8)",
  };
  for (const char* text : refused) {
    EXPECT_FALSE(read(text)) << text;
    // A refusal must leave no entry behind, not even an empty one, so that callers can test for
    // the parameter's presence.
    EXPECT_EQ(handle(), CParamMap::INVALID_HANDLE) << text;
  }
  // MTL(onlyname) is turned down before the creater is asked, so a malformed descriptor never
  // reaches material creation.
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
  // The first comma ends the name, and the rest is the descriptor with its blanks removed. Later
  // commas stay, so "fx.bdae#Glow, HighQuality" arrives as "fx.bdae#Glow,HighQuality". The stored
  // text, checked below, keeps the original blanks.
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
  // Writing back does not always give the input. PASS leaves a plain string without its wrapper,
  // and the comma and blank in "a, b" are two separators around an empty token, written as "a,,b".
  // The last RTO shows that a surplus piece is accepted and kept in the text.
  const Case cases[] = {
      {"PARAM(DiffuseColor)", cpputils::EPT_PARAM, "PARAM(DiffuseColor)"},
      {"PASS(Bloom)", cpputils::EPT_STRING, "Bloom"},
      {"PRET(blur,Color)", cpputils::EPT_PRET, "PRET(blur,Color)"},
      {"PRET(blur Color)", cpputils::EPT_PRET, "PRET(blur Color)"},
      {"STR_TOKENS(a,b,c)", cpputils::EPT_STR_TOKENS, "STR_TOKENS(a,b,c)"},
      {"STR_TOKENS(a, b)", cpputils::EPT_STR_TOKENS, "STR_TOKENS(a,,b)"},
      {"STR_TOKENS()", cpputils::EPT_STR_TOKENS, "STR_TOKENS()"},
      {"REGEX(^tex_.*)", cpputils::EPT_REGEX, "REGEX(^tex_.*)"},
      {"REGEX([z-a])", cpputils::EPT_REGEX, "REGEX([z-a])"},
      {"RTA(glow)", cpputils::EPT_RTA, "RTA(glow)"},
      {"RTO(Scene)", cpputils::EPT_RTO, "RTO(Scene)"},
      {"RTO(_TEMP_,256x256,ERTAT_TEXTURE+EPF_R8G8B8A8,ERTAT_RENDER_BUFFER+EPF_DEPTH16,extra)",
       cpputils::EPT_RTO,
       "RTO(_TEMP_,256x256,ERTAT_TEXTURE+EPF_R8G8B8A8,ERTAT_RENDER_BUFFER+EPF_DEPTH16,extra)"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(read(c.text)) << c.text;
    EXPECT_EQ(mMap.getType(handle()), c.type) << c.text;
    EXPECT_EQ(written(), c.written) << c.text;
  }
}

TEST_F(DescriptorHandlersTest, PassResultsAndTokenListsKeepTheirPieces) {
  struct Case {
    const char* text;
    const char* pass;
    const char* component;
  };
  for (const Case& c :
       {Case{"PRET(blur,Color)", "blur", "Color"}, Case{"PRET(blur Color)", "blur", "Color"}}) {
    ASSERT_TRUE(read(c.text)) << c.text;
    EXPECT_EQ(value<cpputils::EPT_PRET>()->pass, c.pass) << c.text;
    EXPECT_EQ(value<cpputils::EPT_PRET>()->component, FixedString(c.component)) << c.text;
    // Skips the five characters of "PRET(" and puts them back, so the stored text must equal the
    // input, with its comma or blank unchanged.
    EXPECT_EQ(value<cpputils::EPT_PRET>()->text, std::string("PRET(") + (c.text + 5)) << c.text;
  }
  EXPECT_FALSE(read("PRET(blur, Color)"));
  EXPECT_EQ(mLog.count("PRET needs a pass name and a component, written without blanks: \"blur, Color\"",
                       "Value", orvane::ELL_WARNING),
            1);

  struct TokenCase {
    const char* text;
    cpputils::SParamStrTokens tokens;
  };
  // An empty list still holds one empty token, not zero tokens, so code walking a list has to
  // expect empty names.
  const TokenCase tokenCases[] = {
      {"STR_TOKENS(a,b,c)", {"a", "b", "c"}},
      {"STR_TOKENS(a, b)", {"a", "", "b"}},
      {"STR_TOKENS()", {""}},
  };
  for (const TokenCase& c : tokenCases) {
    ASSERT_TRUE(read(c.text)) << c.text;
    EXPECT_EQ(*value<cpputils::EPT_STR_TOKENS>(), c.tokens) << c.text;
    // Written back and read again, the list is the same.
    const std::string again = written();
    ASSERT_TRUE(read(again)) << again;
    EXPECT_EQ(*value<cpputils::EPT_STR_TOKENS>(), c.tokens) << again;
  }
}

TEST_F(DescriptorHandlersTest, PatternsMatchAndABrokenPatternIsKeptMatchingNothing) {
  ASSERT_TRUE(read("REGEX(^tex_.*)"));
  ASSERT_NE(value<cpputils::EPT_REGEX>()->regex, nullptr);
  EXPECT_EQ(value<cpputils::EPT_REGEX>()->regex->getPattern(), "^tex_.*");
  // A match gives 0 and no match gives -1, so the result must not be used as a truth value. The
  // second text contains "tex_" but does not start with it, which the anchor requires.
  EXPECT_EQ(value<cpputils::EPT_REGEX>()->regex->match("tex_a"), 0);
  EXPECT_EQ(value<cpputils::EPT_REGEX>()->regex->match("a_tex_a"), -1);

  ASSERT_TRUE(read("REGEX([z-a])"));
  // This reference points into the map, so no other read() may come before the checks that use it.
  const auto& broken = value<cpputils::EPT_REGEX>()->regex;
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->isValid());
  EXPECT_EQ(broken->getPattern(), "[z-a]");
  EXPECT_EQ(broken->match("z"), -1);
  EXPECT_EQ(broken->match(""), -1);
  EXPECT_EQ(mLog.count("REGEX pattern does not compile and matches nothing: \"[z-a]\"", "Value",
                       orvane::ELL_WARNING),
            1);
}

TEST_F(DescriptorHandlersTest, ASecondParseReplacesThePatternWhileCopiesKeepTheFirst) {
  const FixedString key("Value");
  // Calls fillParamsFromDesc directly because read() would empty the map first, and the test is
  // about replacing a value under an existing key.
  ASSERT_EQ(mSet.fillParamsFromDesc(mMap, "Value:string(REGEX(PP_.*))"), 0);
  const CParamMap first(mMap), second(mMap);
  const auto& firstObject = first.getValue<cpputils::EPT_REGEX>(first.find(key))->regex;
  // Three maps share one pattern object: mMap and its two copies. firstObject is a reference and
  // adds no owner. When mMap takes the new pattern the count falls to 2, and the copies keep
  // matching with the old one.
  EXPECT_EQ(firstObject.use_count(), 3);
  ASSERT_EQ(mSet.fillParamsFromDesc(mMap, "Value:string(REGEX(^tex_.*))"), 0);
  EXPECT_EQ(value<cpputils::EPT_REGEX>()->regex->getPattern(), "^tex_.*");
  EXPECT_EQ(firstObject.use_count(), 2);
  EXPECT_EQ(firstObject->getPattern(), "PP_.*");
  EXPECT_EQ(second.getValue<cpputils::EPT_REGEX>(second.find(key))->regex.get(), firstObject.get());
}

TEST_F(DescriptorHandlersTest, RenderTargetsHoldNamesSizesAndCodes) {
  ASSERT_TRUE(read("RTA(glow)"));
  EXPECT_EQ(value<cpputils::EPT_RTA>()->name, FixedString("glow"));
  EXPECT_EQ(value<cpputils::EPT_RTA>()->text, "RTA(glow)");

  using Words = std::vector<orvane::u32>;
  struct Case {
    const char* text;
    const char* name;
    bool temporary;
    Words words;  // width, height, colour type, depth type, colour format, depth format
  };
  // A named target carries no size and unknown codes, 3 for types and 62 for formats, since its
  // name is all it needs. A temporary has an empty name instead. For example, R8G8B8A8 colour with
  // a DEPTH16 render buffer gives types 1 and 0, then formats 15 and 53.
  const Case cases[] = {
      {"RTO(Scene)", "Scene", false, {0, 0, 3, 3, 62, 62}},
      {"RTO(_TEMP_,256x256,ERTAT_TEXTURE+EPF_R8G8B8A8)", "", true, {256, 256, 1, 3, 15, 62}},
      {"RTO(_TEMP_,256x256,ERTAT_TEXTURE+EPF_R8G8B8A8,ERTAT_RENDER_BUFFER+EPF_DEPTH16)",
       "",
       true,
       {256, 256, 1, 0, 15, 53}},
      {"RTO(_TEMP_,1024x64,ERTAT_UNKNOWN+EPF_UNKNOWN,ERTAT_TEXTURE+EPF_DEPTH24)",
       "",
       true,
       {1024, 64, 3, 1, 62, 55}},
      // All families share one table: a clamp name read as a pixel format.
      {"RTO(_TEMP_,8x8,ERTAT_TEXTURE+ETC_REPEAT)", "", true, {8, 8, 1, 3, 0, 62}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(read(c.text)) << c.text;
    const auto* target = value<cpputils::EPT_RTO>();
    if (*c.name)
      EXPECT_EQ(target->name, FixedString(c.name)) << c.text;
    else
      EXPECT_TRUE(target->name.IsEmpty()) << c.text;
    EXPECT_EQ(target->temporary, c.temporary) << c.text;
    EXPECT_EQ(Words(target->words, target->words + 6), c.words) << c.text;
  }
  EXPECT_EQ(mLog.count("Unbound Enum-String pair!"), 0);
}

TEST_F(DescriptorHandlersTest, AnUnknownEnumNameReadsAsZeroWithAWarning) {
  ASSERT_TRUE(read("RTO(_TEMP_,16x16,ERTAT_TEXTURE+EPF_MADE_UP)"));
  // Word 4 is the colour format. An unknown enum name does not refuse the descriptor, unlike a
  // wrong shape such as a missing format. As 0 is also a real value in the table, the warning is
  // what reveals the mistake.
  EXPECT_EQ(value<cpputils::EPT_RTO>()->words[4], 0u);
  EXPECT_EQ(mLog.count("Unbound Enum-String pair!", "EPF_MADE_UP", orvane::ELL_WARNING), 1);
  // Counted once more without the name, to show that ERTAT_TEXTURE in the same piece raised no
  // warning.
  EXPECT_EQ(mLog.count("Unbound Enum-String pair!", orvane::ELL_WARNING), 1);
}

TEST(RenderEnumTable, NamesGiveTheEngineValues) {
  const std::pair<const char*, orvane::s32> names[] = {
      {"ETC_REPEAT", 0},         {"ETC_CLAMP_TO_EDGE", 2},
      {"ETFT_NEAREST", 0},       {"ETFT_LINEAR", 1},
      {"EPF_R8G8B8", 10},        {"EPF_R8G8B8A8", 15},
      {"EPF_DEPTH24", 55},       {"EPF_DEPTH16", 53},
      {"EPF_UNKNOWN", 62},       {"ERTAT_RENDER_BUFFER", 0},
      {"ERTAT_TEXTURE", 1},      {"ERTAT_UNKNOWN", 3},
      {"EST_FixedSize", 0},      {"EST_ScreenSize", 1},
      {"EST_HalfScreenSize", 2}, {"EST_QuarterScreenSize", 3},
  };
  for (const auto& [name, expected] : names) {
    // Both checks are needed: an unknown name also reads as 0, so the value alone would not prove
    // that ETC_REPEAT or ETFT_NEAREST is in the table.
    EXPECT_TRUE(comext::isRenderEnumName(name)) << name;
    EXPECT_EQ(comext::getRenderEnumValue(name), expected) << name;
  }
  EXPECT_FALSE(comext::isRenderEnumName("etc_repeat"));
}

TEST(DescriptorTokens, SplitAtCommasAndBlanksWithRunsAsOne) {
  using Tokens = std::vector<std::string>;
  EXPECT_EQ(comext::splitDescriptorTokens("a, b"), (Tokens{"a", "b"}));
  // A leading separator still opens an empty first token, although runs elsewhere collapse. The
  // empty string gives one empty token.
  EXPECT_EQ(comext::splitDescriptorTokens(" a"), (Tokens{"", "a"}));
  EXPECT_EQ(comext::splitDescriptorTokens("a,,  b"), (Tokens{"a", "b"}));
  EXPECT_EQ(comext::splitDescriptorTokens(""), (Tokens{""}));
}

TEST(DescriptorTokens, ListsSplitAtEverySeparatorKeepingEmptyPieces) {
  using Tokens = std::vector<std::string>;
  EXPECT_EQ(comext::splitDescriptorList("a,b"), (Tokens{"a", "b"}));
  EXPECT_EQ(comext::splitDescriptorList("a b"), (Tokens{"a", "b"}));
  // This is where the two splitters differ: the comma and the blank each end a piece here, so an
  // empty one lies between them, while splitDescriptorTokens gives just a and b.
  EXPECT_EQ(comext::splitDescriptorList("a, b"), (Tokens{"a", "", "b"}));
  EXPECT_EQ(comext::splitDescriptorList(",a,"), (Tokens{"", "a", ""}));
  EXPECT_EQ(comext::splitDescriptorList(""), (Tokens{""}));
}

}  // namespace
