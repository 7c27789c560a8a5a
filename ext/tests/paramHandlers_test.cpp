// Parameter handlers: the text forms of the basic types as one table, and the
// texture handler's file name, options and written form.
#include "cpputils/CParamHandlers.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "extTestSupport.h"
#include "logCapture.h"
#include "orvane/io/CTbxFileSystem.h"
#include "testSupport.h"
#include "tbx/io/fs.h"

namespace {

using cpputils::CParamMap;
using cpputils::IParamHandler;
using orvane::f32;
using orvane::s32;
using orvane::core::vector2df;
using orvane::core::vector3df;
using orvane::video::ITexturePtr;
using orvane::video::SColor;

// Asks each handler in turn with an empty tag and answers the first that accepts the type name, or
// null. parsed and formatted use the result unchecked, so they need a type name that exists.
IParamHandler* basic(const char* typeName) {
  IParamHandler* const* handlers = cpputils::getBasicParamHandlers();
  for (int i = 0; i < cpputils::BASIC_PARAM_HANDLER_COUNT; ++i)
    if (handlers[i]->canHandle(typeName, "")) return handlers[i];
  return nullptr;
}

// Parses the text with the handler of the type and answers what it stored.
template <class T>
T parsed(const char* typeName, const std::string& text) {
  // A fresh map for each call: a key that already holds another type would make parse refuse the
  // text.
  CParamMap map;
  const FixedString key("Value");
  // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
  // value. After a failure the default value is returned.
  EXPECT_TRUE(basic(typeName)->parse(text, map, key)) << typeName << " " << text;
  T value{};
  EXPECT_TRUE(map.tryGet(key, value));
  return value;
}

// The map remembers the C++ type it was given, so T must be the type that the named handler
// stores, such as s32 for "int" and f32 for "float".
template <class T>
std::string formatted(const char* typeName, const T& value) {
  CParamMap map;
  const FixedString key("Value");
  map.set(key, value);
  return basic(typeName)->format(map, map.find(key));
}

TEST(ParamHandlers, BasicTextForms) {
  orvane::test::LogCapture log;
  // The checks are lambdas without captures, which convert to plain function pointers and let one
  // table hold cases of different value types.
  struct Case {
    const char* name;
    void (*check)();
  };
  // Text that does not read is still a successful parse: the int handler stores 0xABAD1DEA and the
  // float handler 12345.6. In a vector, an empty first part gets 12345.6, while later parts that
  // are empty or left out become 0, and surplus parts are ignored.
  const Case cases[] = {
      {"int 12abc stores 12", [] { EXPECT_EQ(parsed<s32>("int", "12abc"), 12); }},
      {"int of letters stores 0xABAD1DEA",
       [] { EXPECT_EQ(parsed<s32>("int", "abc"), static_cast<s32>(0xABAD1DEAu)); }},
      {"int beyond 32 bits stores 0xABAD1DEA",
       [] { EXPECT_EQ(parsed<s32>("int", "99999999999"), static_cast<s32>(0xABAD1DEAu)); }},
      {"int after blanks: -7", [] { EXPECT_EQ(parsed<s32>("int", "  -7"), -7); }},
      {"int written in decimal", [] { EXPECT_EQ(formatted("int", s32(-42)), "-42"); }},
      {"float of letters stores 12345.6", [] { EXPECT_EQ(parsed<f32>("float", "x"), 12345.6f); }},
      {"float 0.25 and its text", [] {
         EXPECT_EQ(parsed<f32>("float", "0.25"), 0.25f);
         EXPECT_EQ(formatted("float", 0.25f), "0.25");
       }},
      {"float with six significant digits", [] { EXPECT_EQ(formatted("float", 3.14159265f), "3.14159"); }},
      {"very small and very large floats carry three exponent digits", [] {
         // The C library writes at least two exponent digits, commonly 1e-05, so the handler has
         // to bring the exponent to three digits itself.
         EXPECT_EQ(formatted("float", 1e-5f), "1e-005");
         EXPECT_EQ(formatted("float", 1.5e10f), "1.5e+010");
       }},
      {"vector3d 2.5 stores (2.5, 0, 0)",
       [] { EXPECT_EQ(parsed<vector3df>("vector3d", "2.5"), vector3df(2.5f, 0, 0)); }},
      {"vector3d empty stores (12345.6, 0, 0)",
       [] { EXPECT_EQ(parsed<vector3df>("vector3d", ""), vector3df(12345.6f, 0, 0)); }},
      {"vector3d 1,,3 stores (1, 0, 3)",
       [] { EXPECT_EQ(parsed<vector3df>("vector3d", "1,,3"), vector3df(1, 0, 3)); }},
      {"vector2d 1,2,3 stores (1, 2)", [] { EXPECT_EQ(parsed<vector2df>("vector2d", "1,2,3"), vector2df(1, 2)); }},
      {"vector3d written with commas",
       [] { EXPECT_EQ(formatted("vector3d", vector3df(1, 0.5f, -2)), "1,0.5,-2"); }},
      {"vector4d read and written", [] {
         const auto v = parsed<orvane::core::vector4df>("vector4d", "1,2,3,4");
         EXPECT_EQ(formatted("vector4d", v), "1,2,3,4");
       }},
      {"bool false, 0, yes and True are false; true is true", [] {
         // Only the exact lower-case word "true" counts, so even "1" and "True" read as false, and
         // no text is refused.
         for (const char* text : {"false", "0", "yes", "True", "1"}) EXPECT_FALSE(parsed<bool>("bool", text)) << text;
         EXPECT_TRUE(parsed<bool>("bool", "true"));
         EXPECT_EQ(formatted("bool", true), "true");
         EXPECT_EQ(formatted("bool", false), "false");
       }},
      {"colour FF102030 and back in lower case", [] {
         // The digits run alpha, red, green, blue, two for each.
         const SColor c = parsed<SColor>("color", "FF102030");
         EXPECT_EQ(c.getAlpha(), 0xFFu);
         EXPECT_EQ(c.getRed(), 0x10u);
         EXPECT_EQ(c.getGreen(), 0x20u);
         EXPECT_EQ(c.getBlue(), 0x30u);
         EXPECT_EQ(formatted("color", c), "ff102030");
       }},
      {"transparent black is the single digit 0", [] { EXPECT_EQ(formatted("color", SColor(0u)), "0"); }},
      {"string unchanged both ways", [] {
         // Blanks at both ends and the marks ; and : must survive, so the string handler may
         // neither trim nor split.
         EXPECT_EQ(parsed<orvane::core::stringc>("string", " a;b:c "), " a;b:c ");
         EXPECT_EQ(formatted("string", orvane::core::stringc("12:30")), "12:30");
       }},
  };
  for (const Case& c : cases) {
    // The lambdas share parsed and formatted, so a failure there would not tell which case it came
    // from; the trace adds the case name.
    SCOPED_TRACE(c.name);
    c.check();
  }
  // The warning carries the text and the key, here the "Value" that parsed uses. Reading "abc" as
  // an int in the table above produces it.
  EXPECT_GE(log.count("int value does not read: \"abc\"", "Value", orvane::ELL_WARNING), 1);
}

TEST(ParamHandlers, BasicHandlersRefuseTagsAndOtherTypes) {
  // Type names are matched with their case.
  EXPECT_EQ(basic("Float"), nullptr);
  IParamHandler* floatHandler = basic("float");
  ASSERT_NE(floatHandler, nullptr);
  // A tag such as TEX turns the basic handler away even when the type name fits.
  EXPECT_FALSE(floatHandler->canHandle("float", "TEX"));
  EXPECT_FALSE(floatHandler->canHandle("int", ""));
}

TEST(ParamHandlers, ValueOfAnotherTypeIsRefusedWithAWarning) {
  orvane::test::LogCapture log;
  CParamMap map;
  const FixedString key("Shared");
  map.set(key, s32(3));
  // Unlike unreadable text, a type clash makes parse return false, and the int 3 stays in the map.
  EXPECT_FALSE(basic("float")->parse("1.5", map, key));
  s32 value = 0;
  EXPECT_TRUE(map.tryGet(key, value));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(log.count("parameter holds type int, not type float", "Shared", orvane::ELL_WARNING), 1);
}

// Members are destroyed in reverse order: the handler before the driver whose pointer it holds,
// and the working directory is restored before the temporary folder is removed. The folder is the
// current one during a test, so the bare name rock.tga finds the file.
class TexHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    mDriver->getTextureManager()->setFileSystem(new orvane::io::CTbxFileSystem());
    // A 2x2 TGA file named in lower case, as the handler asks for it.
    std::string tga(18, '\0');
    // In the 18-byte TGA header, byte 2 selects uncompressed true colour, bytes 12 and 14 are the
    // low bytes of width and height, and byte 16 is the bits per pixel.
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 32;
    // 2 x 2 pixels of 4 bytes make 16. The tests look at names, wraps and filters, so the pixel
    // values do not matter.
    tga.append(16, '\x7F');
    lanthorn::test::WriteAll(mDir.path() / "rock.tga", tga);
  }

  tbx::Fs mFs;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-tex"};
  lanthorn::test::ScopedWorkingDirectory mWorking{mDir.path()};
  boost::intrusive_ptr<ext_test::CTestDriver> mDriver{new ext_test::CTestDriver};
  cpputils::CParamHandler_TEX mHandler{mDriver.get()};
  CParamMap mMap;
  FixedString mKey{"Diffuse"};
};

TEST_F(TexHandlerTest, AsksForTheLowerCasedBaseNameAndAppliesItsOptions) {
  ASSERT_TRUE(mHandler.canHandle("string", "TEX"));
  EXPECT_FALSE(mHandler.canHandle("string", "tex"));
  // The folder is dropped and the name lower-cased, giving rock.tga with the texture name "rock".
  // Option names and values are accepted in lower case too.
  ASSERT_TRUE(mHandler.parse("Textures/Rock.TGA,wrap=clamp", mMap, mKey));
  ITexturePtr texture;
  ASSERT_TRUE(mMap.tryGet(mKey, texture));
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getName(), "rock");
  EXPECT_EQ(mDriver->getTextureManager()->getTextureFileName(texture->getID()), "rock.tga");
  // A single WRAP option sets all three axes.
  for (orvane::u32 axis = 0; axis < 3; ++axis) EXPECT_EQ(texture->getWrap(axis), orvane::video::ETC_CLAMP);
  EXPECT_EQ(texture->getMagFilter(), orvane::video::ETFT_LINEAR);
  EXPECT_EQ(texture->getMinFilter(), orvane::video::ETFT_LINEAR);
  // The written form uses the texture name without its extension, and names both options although
  // only the wrap was given.
  EXPECT_EQ(mHandler.format(mMap, mMap.find(mKey)), "TEX(rock,WRAP=CLAMP,FILTER=LINEAR)");
}

TEST_F(TexHandlerTest, AnUnknownFilterValueAppliesNoFilter) {
  ITexturePtr texture = mDriver->getTextureManager()->getTexture("rock.tga", "rock");
  ASSERT_TRUE(texture);
  // Nearest is set beforehand so that a fallback to linear would show up; the parse then works on
  // this same, already loaded texture.
  texture->setMagFilter(orvane::video::ETFT_NEAREST);
  texture->setMinFilter(orvane::video::ETFT_NEAREST);
  // An unknown value does not fail the parse; the filters just stay as they were.
  ASSERT_TRUE(mHandler.parse("rock.tga,FILTER=X", mMap, mKey));
  EXPECT_EQ(texture->getMagFilter(), orvane::video::ETFT_NEAREST);
  EXPECT_EQ(texture->getMinFilter(), orvane::video::ETFT_NEAREST);
  EXPECT_EQ(mHandler.format(mMap, mMap.find(mKey)), "TEX(rock,WRAP=REPEAT,FILTER=NEAREST)");
}

TEST_F(TexHandlerTest, WrittenFormsFollowTheTextureState) {
  ITexturePtr texture = mDriver->getTextureManager()->getTexture("rock.tga", "rock");
  ASSERT_TRUE(texture);
  mMap.set(mKey, texture);
  texture->setWrap(0, orvane::video::ETC_REPEAT);
  texture->setWrap(1, orvane::video::ETC_REPEAT);
  texture->setMinFilter(orvane::video::ETFT_LINEAR);
  EXPECT_EQ(mHandler.format(mMap, mMap.find(mKey)), "TEX(rock,WRAP=REPEAT,FILTER=LINEAR)");
  // Axis 0 still repeats: one clamped axis is enough for the form to say CLAMP.
  texture->setWrap(1, orvane::video::ETC_CLAMP);
  EXPECT_EQ(mHandler.format(mMap, mMap.find(mKey)), "TEX(rock,WRAP=CLAMP,FILTER=LINEAR)");
  mMap.set(mKey, ITexturePtr());
  EXPECT_EQ(mHandler.format(mMap, mMap.find(mKey)), "TEX(texture-not-found)");
}

TEST_F(TexHandlerTest, MissingFileStoresNoTextureAndBadOptionsAreSkipped) {
  orvane::test::LogCapture log;
  ASSERT_TRUE(mHandler.parse("missing.tga,WRAP=CLAMP", mMap, mKey));
  // Starts from a real texture, so that the null seen afterwards must have come from the map and
  // not from an untouched variable.
  ITexturePtr texture = mDriver->makeTexture("placeholder");
  ASSERT_TRUE(mMap.tryGet(mKey, texture));
  EXPECT_FALSE(texture);
  const FixedString other("Other");
  // An option without an equals sign is skipped with a warning, and the parse still succeeds.
  ASSERT_TRUE(mHandler.parse("rock.tga,CLAMP", mMap, other));
  EXPECT_EQ(log.count("Option should be NAME=OPT: \"CLAMP\"", "Other", orvane::ELL_WARNING), 1);
  // Without a file name the parse fails and the key is not created, whereas a missing file leaves
  // a key holding a null texture.
  EXPECT_FALSE(mHandler.parse(",WRAP=CLAMP", mMap, FixedString("Third")));
  EXPECT_EQ(mMap.find(FixedString("Third")), CParamMap::INVALID_HANDLE);
}

// What a null texture is written as reads back as a null texture, and no
// file of that name is looked for: nothing is logged.
TEST_F(TexHandlerTest, WrittenNullTextureReadsBackAsNoneWithoutALogLine) {
  orvane::test::LogCapture log;
  mMap.set(mKey, ITexturePtr());
  const std::string written = mHandler.format(mMap, mMap.find(mKey));
  ASSERT_EQ(written, "TEX(texture-not-found)");
  const FixedString other("Other");
  // The handler is given just the text between the parentheses of the written form, without the
  // TEX tag.
  ASSERT_TRUE(mHandler.parse("texture-not-found", mMap, other));
  ITexturePtr texture = mDriver->makeTexture("placeholder");
  ASSERT_TRUE(mMap.tryGet(other, texture));
  EXPECT_FALSE(texture);
  // The message is evaluated only when the check fails, so lines()[0] is not touched on an empty
  // log.
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
}

}  // namespace
