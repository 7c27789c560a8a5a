// Attribute kinds and their text forms, the attribute set and its groups,
// enumeration and string-array attributes, and the shader parameter name
// tables.
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "attributesTestSupport.h"
#include "orvane/io/CAttributeImpl.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/IAttributeExchangingObject.h"
#include "orvane/video/shaderParameterNames.h"

namespace orvane::io {
namespace {

using test::FakeTexture;
using test::FakeTextureLookup;

// Checks how attribute values turn into wide and narrow text and back, how they convert between
// kinds, and how a CAttributes set finds, adds, replaces, removes and groups them. A table of
// KindCase rows drives the round trips: a row stores a value as "v", compares its texts, feeds the
// wide text into "t" and reads that back. Tests on the AttributeKinds fixture share a fake texture
// lookup that resolves texture text and records what it was asked. The later tests cover groups,
// object exchange, enumerations, string arrays and the shader parameter name tables.
core::matrix4 translation(f32 x, f32 y, f32 z) {
  core::matrix4 m;
  m.M[12] = x;
  m.M[13] = y;
  m.M[14] = z;
  return m;
}

// Sets the two ends of the diagonal and leaves the rest as the default constructor made it, an
// identity: matrix3Of(2, -1) is written as "2, 0, 0, 0, 1, 0, 0, 0, -1".
core::matrix3 matrix3Of(f32 first, f32 last) {
  core::matrix3 m;
  m.M[0] = first;
  m.M[8] = last;
  return m;
}

// One kind: how to add a value, its wide and narrow text, how to add the same
// kind from text, and what the text reads back as.
struct KindCase {
  // Shown in the failure trace only; the comparison of kinds uses the type strings of the
  // attributes themselves.
  const char* kind;
  std::function<void(CAttributes&)> addValue;  // as "v"
  // Serves twice: as the expected wide text of "v" and as the input of addText. A kind whose wide
  // text cannot be read back needs an addText that supplies its own.
  const wchar_t* text;
  // Null skips the narrow check, as in the second Color row.
  const char* narrowText;
  std::function<void(CAttributes&, const wchar_t*)> addText;  // as "t"
  // Must run after addText on the same set, since it looks up "t".
  std::function<bool(const CAttributes&)> parsedBack;         // reads "t"
};

// The common shape: add##Kind in both forms and getAttributeAs##Kind.
// clang-format off
#define KIND_CASE(Kind, value, text, narrowText, parsed)                                       \
  KindCase{#Kind, [](CAttributes& a) { a.add##Kind("v", value); }, text, narrowText,           \
           [](CAttributes& a, const wchar_t* t) { a.add##Kind("t", t); },                      \
           [](const CAttributes& a) { return a.getAttributeAs##Kind("t") == (parsed); }}
// clang-format on

class AttributeKinds : public ::testing::Test {
 protected:
  // The test framework builds a new fixture object for each test, so the lookup starts with no
  // textures and an empty request list.
  boost::intrusive_ptr<FakeTextureLookup> mTextures = new FakeTextureLookup();
};

TEST_F(AttributeKinds, TextFormsOfEveryKindAndWhatTheyParseBackTo) {
  // Registered before the rows run because the Texture row finds it by name, both to store it and
  // to compare what its text resolves to. Id 3 leads the lookup to the path that forms the part of
  // the text before the semicolon.
  mTextures->add("a.tga", "textures/a.tga", 3);
  // Static storage lets the lambdas without a capture use both arrays. The closing null marks the
  // end of the literal list.
  static const char* const kLevels[] = {"Low", "Medium", "High", nullptr};
  static const unsigned char kBytes[] = {0x00, 0x7F, 0xA0};

  // Values with commas in them stand in parentheses so that the macro takes them as one argument.
  // Color is the kind whose two texts differ in form: opaque red is "ffff0000" in wide text, alpha
  // first, and "1, 0, 0, 1" in narrow text, as red, green, blue and alpha from 0 to 1. Small and
  // large floats expect an exponent of three digits, as in "1e-005".
  const std::vector<KindCase> cases = {
      KIND_CASE(Int, -42, L"-42", "-42", -42),
      KIND_CASE(Float, 2.5f, L"2.5", "2.5", 2.5f),
      KIND_CASE(Float, 1e-5f, L"1e-005", "1e-005", 1e-5f),
      KIND_CASE(Float, 0.0001f, L"0.0001", "0.0001", 0.0001f),
      // Six significant digits: the text keeps less than the float held.
      KIND_CASE(Float, 1234567.0f, L"1.23457e+006", "1.23457e+006", 1234570.0f),
      KIND_CASE(Bool, true, L"true", "true", true),
      KIND_CASE(Bool, false, L"false", "false", false),
      KIND_CASE(Color, (video::SColor(255, 255, 0, 0)), L"ffff0000", "1, 0, 0, 1",
                (video::SColor(255, 255, 0, 0))),
      KIND_CASE(Color, (video::SColor(0x80, 0x12, 0xAB, 0x00)), L"8012ab00", nullptr,
                (video::SColor(0x80, 0x12, 0xAB, 0x00))),
      KIND_CASE(Colorf, (video::SColorf(1, 0.5f, 0, 1)), L"1, 0.5, 0, 1", "1, 0.5, 0, 1",
                (video::SColorf(1, 0.5f, 0, 1))),
      KIND_CASE(Vector2d, (core::vector2df(3, 4)), L"3, 4", "3, 4", (core::vector2df(3, 4))),
      KIND_CASE(Vector3d, (core::vector3df(1, 2.5f, -3)), L"1, 2.5, -3", "1, 2.5, -3",
                (core::vector3df(1, 2.5f, -3))),
      // The wide text carries 10 significant digits, enough to read the float back exactly.
      KIND_CASE(Vector3d, (core::vector3df(0.1f, 0, 0)), L"0.1000000015, 0, 0", "0.1, 0, 0",
                (core::vector3df(0.1f, 0, 0))),
      KIND_CASE(Vector4d, (core::vector4df(1, 2, 3, 4)), L"1, 2, 3, 4", "1, 2, 3, 4",
                (core::vector4df(1, 2, 3, 4))),
      KIND_CASE(Vector2di, (core::vector2di(-1, 2)), L"-1, 2", "-1, 2", (core::vector2di(-1, 2))),
      KIND_CASE(Vector3di, (core::vector3di(1, 2, 3)), L"1, 2, 3", "1, 2, 3", (core::vector3di(1, 2, 3))),
      KIND_CASE(Vector4di, (core::vector4di(1, 2, 3, -4)), L"1, 2, 3, -4", "1, 2, 3, -4",
                (core::vector4di(1, 2, 3, -4))),
      KIND_CASE(Rect, (core::rect<s32>(10, 20, 30, 40)), L"10, 20, 30, 40", "10, 20, 30, 40",
                (core::rect<s32>(10, 20, 30, 40))),
      KIND_CASE(Matrix2, (core::matrix2()), L"1, 0, 0, 1", "1, 0, 0, 1", (core::matrix2())),
      KIND_CASE(Matrix3, (matrix3Of(2, -1)), L"2, 0, 0, 0, 1, 0, 0, 0, -1", "2, 0, 0, 0, 1, 0, 0, 0, -1",
                (matrix3Of(2, -1))),
      KIND_CASE(Matrix, (translation(5, 0, -1.5f)), L"1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, -1.5, 1",
                "1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, -1.5, 1", (translation(5, 0, -1.5f))),
      KIND_CASE(Quaternion, (core::quaternion(0, 0, 0, 1)), L"0, 0, 0, 1", "0, 0, 0, 1",
                (core::quaternion(0, 0, 0, 1))),
      KIND_CASE(Box3d, (core::aabbox3df(-1, -2, -3, 1, 2, 3)), L"-1, -2, -3, 1, 2, 3", "-1, -2, -3, 1, 2, 3",
                (core::aabbox3df(-1, -2, -3, 1, 2, 3))),
      KIND_CASE(Plane, (core::plane3df(0, 1, 0, -2.5f)), L"0, 1, 0, -2.5", "0, 1, 0, -2.5",
                (core::plane3df(0, 1, 0, -2.5f))),
      KIND_CASE(
          Triangle,
          (core::triangle3df(core::vector3df(0, 0, 0), core::vector3df(1, 0, 0), core::vector3df(0, 1, 0))),
          L"0, 0, 0, 1, 0, 0, 0, 1, 0", "0, 0, 0, 1, 0, 0, 0, 1, 0",
          (core::triangle3df(core::vector3df(0, 0, 0), core::vector3df(1, 0, 0), core::vector3df(0, 1, 0)))),
      KIND_CASE(Line2d, (core::line2df(0, 1, 2, 3)), L"0, 1, 2, 3", "0, 1, 2, 3",
                (core::line2df(0, 1, 2, 3))),
      KIND_CASE(Line3d, (core::line3df(0, 1, 2, 3, 4, 5)), L"0, 1, 2, 3, 4, 5", "0, 1, 2, 3, 4, 5",
                (core::line3df(0, 1, 2, 3, 4, 5))),
      {"String", [](CAttributes& a) { a.addString("v", "a b;c"); }, L"a b;c", "a b;c",
       [](CAttributes& a, const wchar_t* t) { a.addString("t", t); },
       [](const CAttributes& a) { return a.getAttributeAsString("t") == "a b;c"; }},
      {"Enum", [](CAttributes& a) { a.addEnum("v", "High", kLevels); }, L"High", "High",
       // The text form has no literal list: the literal is kept as it is.
       [](CAttributes& a, const wchar_t* t) { a.addEnum("t", test::narrowAscii(t).c_str(), nullptr); },
       [](const CAttributes& a) { return std::strcmp(a.getAttributeAsEnumeration("t"), "High") == 0; }},
      {"Binary", [](CAttributes& a) { a.addBinary("v", kBytes, 3); }, L"007fa0", "007fa0",
       [](CAttributes& a, const wchar_t* t) { a.addBinary("t", t); },
       [](const CAttributes& a) {
         // Filled with ones because the first expected byte is 0x00: a buffer of zeros would match
         // there even if nothing had been written.
         unsigned char out[3] = {1, 1, 1};
         a.getAttributeAsBinaryData("t", out, 3);
         return std::memcmp(out, kBytes, 3) == 0;
       }},
      {"Texture", [this](CAttributes& a) { a.addTexture("v", mTextures->find("a.tga")); },
       L"textures/a.tga;a.tga", "textures/a.tga;a.tga",
       [](CAttributes& a, const wchar_t* t) { a.addTexture("t", t); },
       [this](const CAttributes& a) { return a.getAttributeAsTexture("t") == mTextures->find("a.tga"); }},
      // A light has no text that could name it: reading its text gives no light.
      {"Light", [](CAttributes& a) { a.addLight("v", new video::SLight()); }, L"light", "light",
       [](CAttributes& a, const wchar_t* t) { a.addLight("t", t); },
       [](const CAttributes& a) { return a.getAttributeAsLight("t") == nullptr; }},
      // A user pointer has a narrow text only.
      {"UserPointer", [](CAttributes& a) { a.addUserPointer("v", reinterpret_cast<void*>(6699)); }, L"",
       "0x1a2b", [](CAttributes& a, const wchar_t*) { a.addUserPointer("t", L"0x1a2b"); },
       [](const CAttributes& a) {
         // 0x1a2b is 4096 + 2560 + 32 + 11 = 6699, the same number the row stores as "v".
         return a.getAttributeAsUserPointer("t") == reinterpret_cast<void*>(6699);
       }},
  };

  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + test::narrowAscii(c.text));
    // A new set for each row keeps "v" and "t" unique; with repeated names the lookups by name
    // would keep answering from the first row's attributes.
    CAttributes attributes(mTextures);
    c.addValue(attributes);
    EXPECT_EQ(attributes.getAttributeAsStringW("v"), c.text);
    if (c.narrowText) {
      EXPECT_EQ(attributes.getAttributeAsString("v"), c.narrowText);
    }
    c.addText(attributes, c.text);
    // Adding from text has to give the same kind as adding the value, not a string attribute that
    // merely holds the same text.
    EXPECT_STREQ(attributes.getAttributeTypeString("t"), attributes.getAttributeTypeString("v"));
    EXPECT_TRUE(c.parsedBack(attributes));
  }
}

// Each attribute is named after its kind's type string, so the loop can check the type string
// against the attribute's own name. The order of the calls has to match expectedIds, and a new
// kind needs an entry in both places.
TEST_F(AttributeKinds, KindIdsAndTypeNames) {
  CAttributes a(mTextures);
  a.addInt("int", 0);
  a.addFloat("float", 0.0f);
  a.addString("string", "");
  a.addBool("bool", false);
  a.addEnum("enum", "", nullptr);
  a.addColor("color", video::SColor());
  a.addColorf("colorf", video::SColorf());
  a.addVector2d("vector2d", core::vector2df());
  a.addVector3d("vector3d", core::vector3df());
  a.addVector4d("vector4d", core::vector4df());
  a.addVector2di("vector2di", core::vector2di());
  a.addVector3di("vector3di", core::vector3di());
  a.addVector4di("vector4di", core::vector4di());
  a.addRect("rect", core::rect<s32>());
  a.addMatrix2("matrix2", core::matrix2());
  a.addMatrix3("matrix3", core::matrix3());
  a.addMatrix("matrix", core::matrix4());
  a.addQuaternion("quaternion", core::quaternion());
  a.addBox3d("box3d", core::aabbox3df());
  a.addPlane("plane", core::plane3df());
  a.addTriangle("triangle", core::triangle3df());
  a.addLine2d("line2d", core::line2df());
  a.addLine3d("line3d", core::line3df());
  a.addArray("stringwarray", {});
  a.addBinary("binary", nullptr, 0);
  a.addTexture("texture", video::ITexturePtr());
  a.addLight("light", video::SLightPtr());
  a.addUserPointer("userPointer", static_cast<void*>(nullptr));
  // The ids follow the order of the calls above, with a gap: the string array is 23 and the binary
  // attribute after it is 26.
  const std::vector<s32> expectedIds = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                        14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
  // Stops the test on a mismatch, since the loop below takes its bound from expectedIds and pairs
  // the two lists by index.
  ASSERT_EQ(a.getAttributeCount(), expectedIds.size());
  for (s32 i = 0; i < static_cast<s32>(expectedIds.size()); ++i) {
    EXPECT_EQ(a.getAttributeType(i), expectedIds[static_cast<size_t>(i)]) << a.getAttributeName(i);
    EXPECT_EQ(test::narrowAscii(a.getAttributeTypeString(i)), a.getAttributeName(i));
  }

  // The list kinds are built directly instead of through a set. The third argument chooses between
  // floats and integers, and with it the type and the type string.
  const boost::intrusive_ptr<CNumberListAttribute> floats = new CNumberListAttribute("f", 3, true, false);
  const boost::intrusive_ptr<CNumberListAttribute> ints = new CNumberListAttribute("i", 3, false, false);
  EXPECT_EQ(floats->getType(), EAT_FLOATARRAY);
  EXPECT_STREQ(floats->getTypeString(), L"floatlist");
  EXPECT_EQ(ints->getType(), EAT_INTARRAY);
  EXPECT_STREQ(ints->getTypeString(), L"intlist");
}

// The number-list parser: anything but "-" and digits is skipped, and a number
// is read at each "-" or digit.
TEST(NumberListText, ParserReadsNumbersWhereverTheyStart) {
  // The list under test has three elements, so expected holds three values, with 0 wherever the
  // text runs out of numbers.
  struct Case {
    bool isFloat;
    const char* text;
    std::vector<f32> expected;
  };
  // In "1.9, -2, 3" read as integers, 1 ends at the point, the point is skipped, 9 is read as a
  // number of its own and -2 takes the last place, so 3 is dropped. The eleven nines stop at the
  // largest 32-bit integer; as a float both that integer and the literal 2147483647.0f round to
  // 2147483648, so the two compare equal.
  const std::vector<Case> cases = {
      {true, "(1.5; 2; 3)", {1.5f, 2, 3}},
      {true, "4;5", {4, 5, 0}},
      {true, "x=-1 y=-2 z=.5", {-1, -2, 5}},  // the point before 5 is skipped
      {true, ".5", {5, 0, 0}},
      {true, "+3", {3, 0, 0}},
      {true, "1e3, 2", {1000, 2, 0}},
      {true, "", {0, 0, 0}},
      {true, "1, 2, 3, 4", {1, 2, 3}},
      // A "-" that starts no number reads as 0 and is met again for the next value.
      {true, "7 - 8", {7, 0, 0}},
      // In an integer list the point ends the first number.
      {false, "1.9, -2, 3", {1, 9, -2}},
      {false, "99999999999", {2147483647.0f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const boost::intrusive_ptr<CNumberListAttribute> list =
        new CNumberListAttribute("n", 3, c.isFloat, false);
    // The nines show that an element without a number in the text is reset to 0 rather than left
    // as it was: "4;5" must give 4, 5, 0 and not 4, 5, 9.
    list->setFloatList({9, 9, 9});
    list->setString(c.text);
    EXPECT_EQ(list->getFloatList(), c.expected);
  }
}

TEST(NumberListText, WideTextIsWhatTheNarrowSetterReads) {
  const boost::intrusive_ptr<CNumberListAttribute> list = new CNumberListAttribute("n", 2, true, false);
  // Set from wide text, yet read by the same rules as narrow text. On the way out the two differ
  // in precision: the float nearest to 3e-5 shows as 2.999999924e-005 with ten significant digits
  // and as 3e-005 with six.
  list->setString(L"-0.25, 3e-005");
  EXPECT_EQ(list->getFloatList(), (std::vector<f32>{-0.25f, 3e-5f}));
  EXPECT_EQ(list->getStringW(), L"-0.25, 2.999999924e-005");
  EXPECT_EQ(list->getString(), "-0.25, 3e-005");
}

TEST(NumberListValues, ListsConvertBetweenIntegersAndFloats) {
  const boost::intrusive_ptr<CNumberListAttribute> ints = new CNumberListAttribute("i", 3, false, false);
  // Fractions are cut toward zero, so 1.9 becomes 1 and -2.7 becomes -2, not -3. Two values for
  // three elements leave the last one reading 0.
  ints->setFloatList({1.9f, -2.7f});
  EXPECT_EQ(ints->getIntList(), (std::vector<s32>{1, -2, 0}));
  EXPECT_EQ(ints->getFloatList(), (std::vector<f32>{1, -2, 0}));
  EXPECT_EQ(ints->getStringW(), L"1, -2, 0");

  const boost::intrusive_ptr<CNumberListAttribute> floats = new CNumberListAttribute("f", 2, true, false);
  // The list keeps the size it was built with, so the third value, 6, is dropped.
  floats->setIntList({4, 5, 6});
  EXPECT_EQ(floats->getFloatList(), (std::vector<f32>{4, 5}));
  EXPECT_TRUE(floats->isNumberList());
  EXPECT_TRUE(floats->isFloat());
}

TEST_F(AttributeKinds, ScalarConversions) {
  CAttributes a(mTextures);
  a.addFloat("f", 2.5f);
  EXPECT_EQ(a.getAttributeAsInt("f"), 2);
  // Cut toward zero, -0.7 reads as 0; rounding down or to the nearest integer would both give -1.
  a.setAttribute("f", -0.7f);
  EXPECT_EQ(a.getAttributeAsInt("f"), 0);
  a.setAttribute("f", 3);
  EXPECT_EQ(a.getAttributeAsFloat("f"), 3.0f);

  a.addInt("i", 0);
  // Number text is read up to the first character that does not fit, so "12abc" gives 12, while
  // "abc" has no leading number and gives 0.
  a.setAttribute("i", "12abc");
  EXPECT_EQ(a.getAttributeAsInt("i"), 12);
  a.setAttribute("i", "abc");
  EXPECT_EQ(a.getAttributeAsInt("i"), 0);
  a.setAttribute("i", -3.9f);
  EXPECT_EQ(a.getAttributeAsInt("i"), -3);
  a.setAttribute("i", true);  // no effect on an integer
  EXPECT_EQ(a.getAttributeAsInt("i"), -3);
  EXPECT_TRUE(a.getAttributeAsBool("i"));

  a.addBool("b", true);
  // The attribute starts out true, so the false read back shows that the upper-case text was taken
  // as a value and not ignored. A string attribute, further down, does read "TRUE" as true.
  a.setAttribute("b", "TRUE");
  EXPECT_FALSE(a.getAttributeAsBool("b"));
  // NaN compares unequal to 0, which makes it true here; 0.0 is then read as false.
  a.setAttribute("b", std::nanf(""));
  EXPECT_TRUE(a.getAttributeAsBool("b"));
  a.setAttribute("b", 0.0f);
  EXPECT_FALSE(a.getAttributeAsBool("b"));
  EXPECT_EQ(a.getAttributeAsFloat("b"), 0.0f);

  a.addString("s", "TRUE");
  EXPECT_TRUE(a.getAttributeAsBool("s"));
  a.setAttribute("s", L"abc");
  EXPECT_EQ(a.getAttributeAsString("s"), "abc");
  // A string attribute takes a number as its decimal text and stays a string. Read as a float, it
  // uses the leading number of its text, so "3.5xyz" gives 3.5.
  a.setAttribute("s", -7);
  EXPECT_EQ(a.getAttributeAsString("s"), "-7");
  a.setAttribute("s", "3.5xyz");
  EXPECT_EQ(a.getAttributeAsFloat("s"), 3.5f);
}

TEST(StringAttribute, KeepsTheWidthItWasBuiltWith) {
  // The type of the constructor's text fixes the width. Narrow text written to a wide attribute is
  // converted on entry and isWide stays true; the accented letter is one wide character and the
  // two bytes C3 A9 in narrow text.
  const boost::intrusive_ptr<CStringAttribute> wide = new CStringAttribute("w", L"x", false);
  wide->setString("caf\xc3\xa9");  // UTF-8 in memory
  EXPECT_TRUE(wide->isWide());
  EXPECT_EQ(wide->getStringW(), L"caf\u00e9");
  EXPECT_EQ(wide->getString(), "caf\xc3\xa9");

  // The opposite direction: wide text is stored as UTF-8, and widening it again gives back the
  // same three characters.
  const boost::intrusive_ptr<CStringAttribute> narrow = new CStringAttribute("n", "x", false);
  narrow->setString(L"\u00e9t\u00e9");
  EXPECT_FALSE(narrow->isWide());
  EXPECT_EQ(narrow->getString(), "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(narrow->getStringW(), L"\u00e9t\u00e9");
}

// A narrow text widens as UTF-8: ASCII byte for byte, each well-formed
// sequence to its character (beyond the 16-bit range to its surrogate pair),
// and a byte of no well-formed sequence to the character of its value.
TEST(StringAttribute, NarrowTextWidensAsUtf8AndKeepsStrayBytes) {
  // The four-byte row encodes U+1F525. Less 0x10000 that is 0xF525, whose upper bits 0x3D give
  // D83D and whose lower ten bits 0x125 give DD25. In the cut sequence, C3 expects a continuation
  // byte but meets z, so C3 stands for itself and z is still read. The overlong row spells U+0000
  // in three bytes, which is not well formed, so its bytes are kept one by one.
  const struct {
    const char* name;
    const char* narrow;
    std::wstring wide;
  } cases[] = {
      {"empty", "", L""},
      {"ascii", "Emitter 7 <&>", L"Emitter 7 <&>"},
      {"two bytes", "caf\xC3\xA9", L"caf\u00E9"},
      {"three bytes", "\xE2\x9C\xA6!", L"\u2726!"},
      {"four bytes", "a\xF0\x9F\x94\xA5", std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDD25)}},
      {"stray continuation", "a\x80z", std::wstring{L'a', wchar_t(0x80), L'z'}},
      {"cut sequence", "\xC3z", std::wstring{wchar_t(0xC3), L'z'}},
      {"overlong form", "\xE0\x80\x80", std::wstring{wchar_t(0xE0), wchar_t(0x80), wchar_t(0x80)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const boost::intrusive_ptr<CStringAttribute> attribute = new CStringAttribute("n", c.narrow, false);
    EXPECT_EQ(attribute->getStringW(), c.wide);
  }
}

TEST(StringAttribute, BinaryAsHexadecimalText) {
  struct Case {
    const char* text;
    s32 size;
    std::vector<unsigned char> expected;
  };
  // Two digits make one byte, high digit first. A missing second digit counts as 0, so "7" gives
  // 0x70, and so does a character that is not a digit. The size asked for may differ from the
  // text's: five bytes from "007fa0" end in two zeros, and two bytes leave out 0xA0.
  const std::vector<Case> cases = {
      {"007fa0", 5, {0x00, 0x7F, 0xA0, 0x00, 0x00}},
      {"007fa0", 2, {0x00, 0x7F}},
      {"7", 1, {0x70}},
      {"GG", 1, {0x00}},
      {"AB", 1, {0x00}},  // upper-case digits count as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const boost::intrusive_ptr<CBinaryAttribute> binary = new CBinaryAttribute("b", nullptr, 0, false);
    binary->setString(c.text);
    // Filled with 0xEE so that a byte expected to be 0 must really have been written, including
    // those past the end of the text.
    std::vector<unsigned char> out(static_cast<size_t>(c.size), 0xEE);
    binary->getBinary(out.data(), c.size);
    EXPECT_EQ(out, c.expected);
  }
  const unsigned char bytes[] = {0x0A, 0xFF};
  const boost::intrusive_ptr<CBinaryAttribute> binary = new CBinaryAttribute("b", bytes, 2, false);
  EXPECT_EQ(binary->getString(), "0aff");
  // A size of 0 empties the attribute even though the pointer is not null.
  binary->setBinary(bytes, 0);
  EXPECT_EQ(binary->getString(), "");
}

TEST_F(AttributeKinds, ColourConversions) {
  CAttributes a(mTextures);
  a.addColor("red", video::SColor(255, 255, 0, 0));
  // As an integer a colour has alpha in the lowest byte, then red, green and blue. Opaque red is
  // therefore 0xFF + 0xFF00 = 65535.
  EXPECT_EQ(a.getAttributeAsInt("red"), 65535);
  EXPECT_EQ(a.getAttributeAsColorf("red"), video::SColorf(1, 0, 0, 1));
  // Text has the bytes the other way round from the integer form, alpha first: 80 is alpha, ff
  // red, 80 green and 00 blue.
  a.setAttribute("red", "80ff8000");
  EXPECT_EQ(a.getAttributeAsColor("red"), video::SColor(0x80, 0xFF, 0x80, 0x00));
  a.setAttribute("red", "ff");  // the fields that cannot be read count as 0
  EXPECT_EQ(a.getAttributeAsColor("red"), video::SColor(0xFF, 0, 0, 0));
  // The same layout read back: the lowest byte FF is alpha, 11 red, 22 green and 33 blue.
  a.setAttribute("red", static_cast<s32>(0x332211FF));
  EXPECT_EQ(a.getAttributeAsColor("red"), video::SColor(0xFF, 0x11, 0x22, 0x33));

  // 0.5 times 255 is 127.5, which is cut to 127 and not rounded up to 128.
  a.addColorf("half", video::SColorf(1, 0.5f, 0, 1));
  EXPECT_EQ(a.getAttributeAsColor("half"), video::SColor(255, 255, 127, 0));

  // Every byte survives the trip through floats in 0..1.
  for (u32 c = 0; c < 256; ++c) {
    // Because the conversion to bytes cuts fractions, a value that came back a hair below its
    // whole number would drop by one. All 256 values are tried for that reason, with green running
    // downwards and blue at half speed so that the channels differ.
    a.setAttribute("red", video::SColor(c, c, 255 - c, c / 2));
    ASSERT_EQ(a.getAttributeAsColor("red"), video::SColor(c, c, 255 - c, c / 2)) << c;
  }
}

TEST_F(AttributeKinds, VectorAndShapeConversions) {
  CAttributes a(mTextures);
  // Components the vector lacks count as 0 in the quaternion and the float colour. The rectangle
  // uses the point for both corners, and the integer is the first component.
  a.addVector2d("v2", core::vector2df(3, 4));
  EXPECT_EQ(a.getAttributeAsQuaternion("v2"), core::quaternion(3, 4, 0, 0));
  EXPECT_EQ(a.getAttributeAsColorf("v2"), video::SColorf(3, 4, 0, 0));
  EXPECT_EQ(a.getAttributeAsRect("v2"), core::rect<s32>(3, 4, 3, 4));
  EXPECT_TRUE(a.getAttributeAsBool("v2"));
  EXPECT_EQ(a.getAttributeAsInt("v2"), 3);
  core::matrix2 expected2;
  // The vector lands in the last two elements while the first two keep their identity values,
  // giving 1, 0, 3, 4.
  expected2.M[2] = 3;
  expected2.M[3] = 4;
  EXPECT_EQ(a.getAttributeAsMatrix2("v2"), expected2);

  // An integer vector converts to a float vector but not to a matrix, where it gives the identity.
  // The float vector below does become a translation.
  a.addVector3di("v3i", core::vector3di(1, 2, 3));
  EXPECT_EQ(a.getAttributeAsVector3d("v3i"), core::vector3df(1, 2, 3));
  EXPECT_EQ(a.getAttributeAsMatrix("v3i"), core::matrix4());
  a.addVector3d("v3", core::vector3df(1, 2, 3));
  EXPECT_EQ(a.getAttributeAsMatrix("v3"), translation(1, 2, 3));

  // The first two numbers, 10 and 20, form the point; the second corner is dropped.
  a.addRect("r", core::rect<s32>(10, 20, 30, 40));
  EXPECT_EQ(a.getAttributeAsVector2d("r"), core::vector2df(10, 20));

  // The identity rotation has to come out the same from both sides, matrix to quaternion and back.
  a.addMatrix("m", core::matrix4());
  EXPECT_EQ(a.getAttributeAsQuaternion("m"), core::quaternion(0, 0, 0, 1));
  a.addQuaternion("q", core::quaternion(0, 0, 0, 1));
  EXPECT_EQ(a.getAttributeAsMatrix("q"), core::matrix4());

  // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), and the plane passes
  // through the origin, so its distance is 0.
  a.addTriangle(
      "t", core::triangle3df(core::vector3df(0, 0, 0), core::vector3df(1, 0, 0), core::vector3df(0, 1, 0)));
  EXPECT_EQ(a.getAttributeAsPlane("t"), core::plane3df(0, 0, 1, 0));
  // Three equal points have no direction to give a normal. The result has to be a zero vector, not
  // the NaN that dividing by a zero length would produce.
  a.addTriangle("flat", core::triangle3df(core::vector3df(1, 1, 1), core::vector3df(1, 1, 1),
                                          core::vector3df(1, 1, 1)));
  EXPECT_EQ(a.getAttributeAsPlane("flat").Normal, core::vector3df(0, 0, 0));
}

TEST_F(AttributeKinds, TextureTextResolvesThroughTheTextureLookup) {
  const video::ITexturePtr registered = mTextures->add("a.tga", "textures/a.tga", 1);
  const video::ITexturePtr unregistered = new FakeTexture("loose");
  CAttributes a(mTextures);
  // An attribute without a texture is false and has empty text. Setting empty text keeps it null
  // without asking the lookup, which the empty request list confirms.
  a.addTexture("empty", video::ITexturePtr());
  EXPECT_EQ(a.getAttributeAsString("empty"), "");
  EXPECT_FALSE(a.getAttributeAsBool("empty"));
  a.setAttribute("empty", L"");
  EXPECT_EQ(a.getAttributeAsTexture("empty"), nullptr);
  EXPECT_TRUE(mTextures->requests.empty());

  // Text without a semicolon is passed on as both path and name.
  a.setAttribute("empty", L"a.tga");
  ASSERT_EQ(mTextures->requests.size(), 1u);
  EXPECT_EQ(mTextures->requests[0], (std::pair<std::string, std::string>("a.tga", "a.tga")));
  EXPECT_EQ(a.getAttributeAsTexture("empty"), registered);
  EXPECT_TRUE(a.getAttributeAsBool("empty"));

  // With a semicolon, the part before it is the path and the part after it the name. A failed
  // lookup replaces the texture held so far with null instead of keeping it.
  a.setAttribute("empty", "missing.tga;gone");
  EXPECT_EQ(mTextures->requests.back(), (std::pair<std::string, std::string>("missing.tga", "gone")));
  EXPECT_EQ(a.getAttributeAsTexture("empty"), nullptr);

  // This texture was never added to the lookup, so a placeholder takes the path's place in front
  // of the semicolon, and the name is still written.
  a.addTexture("loose", unregistered);
  EXPECT_EQ(a.getAttributeAsString("loose"), "<null>;loose");

  // Without a texture lookup the text names nothing.
  CAttributes plain;
  // The same texture that had a text above has an empty one here, since the path has to come from
  // a lookup.
  plain.addTexture("t", registered);
  EXPECT_EQ(plain.getAttributeAsString("t"), "");
  plain.setAttribute("t", "a.tga");
  EXPECT_EQ(plain.getAttributeAsTexture("t"), nullptr);
}

TEST(AttributeReferences, TexturesAndLightsAreHeldAndReleased) {
  const video::ITexturePtr texture = new FakeTexture("t");
  const video::SLightPtr light = new video::SLight();
  {
    // The inner scope ends the set's life before the last check, so that the release of the
    // texture by the destructor can be seen.
    CAttributes a;
    a.addTexture("t", texture);
    a.addLight("l", light);
    // One reference belongs to the local pointer and one to the set.
    EXPECT_EQ(texture->getReferenceCount(), 2);
    EXPECT_EQ(light->ReferenceCounter.load(), 2);
    EXPECT_EQ(a.getAttributeAsLight("l"), light);
    EXPECT_EQ(a.getAttributeAsString("l"), "light");
    // Putting in a null light gives up the old one at once. The narrow text stays "light" with or
    // without a light, whereas the wide text becomes empty.
    a.setAttribute("l", video::SLightPtr());
    EXPECT_EQ(light->ReferenceCounter.load(), 1);
    EXPECT_EQ(a.getAttributeAsString("l"), "light");
    EXPECT_EQ(a.getAttributeAsStringW("l"), L"");
  }
  EXPECT_EQ(texture->getReferenceCount(), 1);
}

TEST(UserPointerAttribute, ReadsOnlyItsOwnTextForm) {
  CAttributes a;
  a.addUserPointer("p", reinterpret_cast<void*>(6699));
  EXPECT_EQ(a.getAttributeAsString("p"), "0x1a2b");
  EXPECT_EQ(a.getAttributeAsInt("p"), 6699);
  // Text without the "0x" prefix is ignored, so the pointer keeps its value instead of becoming
  // 1234 or null.
  a.setAttribute("p", "1234");
  EXPECT_EQ(a.getAttributeAsUserPointer("p"), reinterpret_cast<void*>(6699));
  a.setAttribute("p", "0xff");
  EXPECT_EQ(a.getAttributeAsUserPointer("p"), reinterpret_cast<void*>(255));
  // A prefix with no digits after it is ignored too; the 255 set just before stays.
  a.setAttribute("p", "0x");
  EXPECT_EQ(a.getAttributeAsUserPointer("p"), reinterpret_cast<void*>(255));
}

// The attribute set

TEST(AttributeSet, SameNameAddsTwiceAndNameFormsUseTheFirst) {
  CAttributes a;
  a.addInt("x", 1);
  a.addInt("x", 2);
  // Names are case-sensitive: "X" is a third attribute and does not hide either "x".
  a.addInt("X", 3);
  EXPECT_EQ(a.getAttributeCount(), 3u);
  EXPECT_EQ(a.getAttributeAsInt("x"), 1);
  EXPECT_EQ(a.getAttributeAsInt("X"), 3);
  EXPECT_EQ(a.findAttribute("x"), 0);
  EXPECT_EQ(a.findAttribute("missing"), -1);
  // Setting by name changes the first match, at index 0, and leaves the second "x" at 2.
  a.setAttribute("x", 10);
  EXPECT_EQ(a.getAttributeAsInt(0), 10);
  EXPECT_EQ(a.getAttributeAsInt(1), 2);

  // Null text removes the first match. The second "x" then becomes the one found by name, so the
  // value read is 2. The cast is needed to choose the text overload.
  a.setAttribute("x", static_cast<const char*>(nullptr));
  EXPECT_EQ(a.getAttributeCount(), 2u);
  EXPECT_EQ(a.getAttributeAsInt("x"), 2);
  // Removing a name that does not exist does nothing; in particular it does not create an empty
  // attribute.
  a.setAttribute("absent", static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(a.getAttributeCount(), 2u);
}

TEST(AttributeSet, SetAttributeKeepsTheKindOrCreatesOne) {
  CAttributes a;
  a.addFloat("f", 1.5f);
  // An existing attribute converts the new value to its own kind: the integer 4 is stored as 4.0
  // and the type stays float.
  a.setAttribute("f", 4);
  EXPECT_EQ(a.getAttributeType("f"), EAT_FLOAT);
  EXPECT_EQ(a.getAttributeAsFloat("f"), 4.0f);

  a.addColor("c", video::SColor(255, 1, 2, 3));
  // Null text removes an attribute of another kind as well, not just a string.
  a.setAttribute("c", static_cast<const char*>(nullptr));
  EXPECT_FALSE(a.existsAttribute("c"));

  // A name not yet in the set creates an attribute, and the type of the value chooses its kind.
  a.setAttribute("new", core::vector3df(1, 2, 3));
  EXPECT_EQ(a.getAttributeType("new"), EAT_VECTOR3D);
  a.setAttribute("text", L"wide");
  EXPECT_EQ(a.getAttributeType("text"), EAT_STRING);

  // An index never creates anything, unlike a name. The three left are "f", "new" and "text", as
  // "c" was removed.
  a.setAttribute(99, 5);  // out of range: nothing
  EXPECT_EQ(a.getAttributeCount(), 3u);
}

TEST(AttributeSet, MissingValuesAreTheSetsOwn) {
  CAttributes a;
  // The values for a missing name are not those of a default-built object in every case: the
  // quaternion is (0, 1, 0, 0), not the identity (0, 0, 0, 1). The matrix, however, is the
  // identity.
  EXPECT_EQ(a.getAttributeAsQuaternion("q"), core::quaternion(0, 1, 0, 0));
  EXPECT_EQ(a.getAttributeAsPlane("p").Normal, core::vector3df(0, 1, 0));
  // Checks the sign bit because an equality test cannot tell -0 from 0.
  EXPECT_TRUE(std::signbit(a.getAttributeAsPlane("p").D));
  EXPECT_EQ(a.getAttributeAsMatrix("m"), core::matrix4());
  EXPECT_EQ(a.getAttributeAsColor("c"), video::SColor(0));
  // A missing float colour is opaque black, while a missing byte colour has alpha 0 too.
  EXPECT_EQ(a.getAttributeAsColorf("c"), video::SColorf(0, 0, 0, 1));
  EXPECT_EQ(a.getAttributeAsBox3d("b"), core::aabbox3df(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(a.getAttributeAsLine2d("l"), core::line2df(0, 0, 0, 0));
  EXPECT_EQ(a.getAttributeAsEnumeration("e"), nullptr);
  // The form without a list reports a missing enumeration as null, the form with a list as -1.
  EXPECT_EQ(a.getAttributeAsEnumeration("e", video::getShaderParameterTypeNames()), -1);
  EXPECT_EQ(a.getAttributeType(-1), EAT_UNKNOWN);
  EXPECT_STREQ(a.getAttributeTypeString("x"), L"unknown");
  // With one attribute present, index 1 is the first past the end, and the name read there is
  // null. The text at an index out of range is an empty string instead.
  a.addInt("x", 1);
  EXPECT_EQ(a.getAttributeName(1), nullptr);
  EXPECT_EQ(a.getAttributeAsString(-1), "");

  // Filled with z so that the empty string must come from a terminator written by the call. The
  // binary form below does the opposite and leaves the buffer untouched when the name is missing.
  char buffer[4] = {'z', 'z', 'z', 'z'};
  a.getAttributeAsString("absent", buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "");
  unsigned char bytes[2] = {7, 7};
  a.getAttributeAsBinaryData("absent", bytes, 2);
  EXPECT_EQ(bytes[0], 7);
}

TEST(AttributeSet, BufferFormsStopAtTheBufferSize) {
  CAttributes a;
  a.addString("s", "longer text");
  // Seven places hold six characters and the terminator, so "longer text" is cut to "longer".
  char narrowBuffer[7];
  a.getAttributeAsString("s", narrowBuffer, sizeof(narrowBuffer));
  EXPECT_STREQ(narrowBuffer, "longer");
  wchar_t wideBuffer[32];
  // The size of a wide buffer is counted in characters; sizeof would give bytes and overstate the
  // room.
  a.getAttributeAsStringW("s", wideBuffer, 32);
  EXPECT_STREQ(wideBuffer, L"longer text");
}

TEST(AttributeSet, GroupsAreFoundByNameAndScopeTheAttributes) {
  CAttributes a;
  a.addInt("outer", 1);
  // The number is appended to the name, so this group can be reopened below as plain "light3".
  a.beginGroup("light", 3);
  EXPECT_STREQ(a.getGroupName(), "light3");
  // A lookup does not fall back to the enclosing group: "outer" exists there with 1, yet reads as
  // 0 here.
  EXPECT_EQ(a.getAttributeAsInt("outer"), 0);
  a.setAttribute("outer", 5);  // a new attribute of this group
  a.endGroup();
  EXPECT_EQ(a.getAttributeAsInt("outer"), 1);
  a.beginGroup("light3");
  EXPECT_EQ(a.getAttributeAsInt("outer"), 5);
  a.endGroup();
  // A number alone gives a name made of "group" and that number, and a negative one keeps its
  // sign.
  a.beginGroup(0);
  EXPECT_STREQ(a.getGroupName(), "group0");
  a.endGroup();
  a.beginGroup(-2);
  EXPECT_STREQ(a.getGroupName(), "group-2");
  a.endGroup();
  // Group names are case-sensitive, so this opens a fourth group beside light3, group0 and
  // group-2.
  a.beginGroup("Light3");
  a.endGroup();
  EXPECT_EQ(a.getGroupCount(), 4u);
  EXPECT_STREQ(a.getGroupName(), "");

  // enterGroup goes by position, not by number in the name: position 1 is the second group
  // created, which is group0.
  a.enterGroup(1);
  EXPECT_STREQ(a.getGroupName(), "group0");
  a.enterGroup(5);  // out of range: stays
  EXPECT_STREQ(a.getGroupName(), "group0");
  a.endGroup();
  a.endGroup();  // at the root: stays
  EXPECT_STREQ(a.getGroupName(), "");

  a.beginGroup("a");
  a.beginGroup("b");
  // Called two groups deep, clear has to return to the root as well as drop the contents, or the
  // current group would be one that no longer exists.
  a.clear();
  EXPECT_STREQ(a.getGroupName(), "");
  EXPECT_EQ(a.getAttributeCount(), 0u);
  EXPECT_EQ(a.getGroupCount(), 0u);
}

TEST(AttributeSet, ReadingAnAbsentGroupLeavesItEmpty) {
  CAttributes a;
  // Opening a group creates it if it is absent, even when nothing but reads follow, so the count
  // ends at 1.
  a.beginGroup("never written");
  EXPECT_EQ(a.getAttributeAsInt("x"), 0);
  a.endGroup();
  EXPECT_EQ(a.getGroupCount(), 1u);
}

TEST(AttributeSet, TextFormAddsParseWithTheKindsTextForm) {
  CAttributes a;
  a.addInt("i", L"12");
  a.addBool("b", L"true");
  // Vector text goes by the number-list rules: any separator will do, and the third number, which
  // is missing, becomes 0.
  a.addVector3d("v", L"4;5");
  EXPECT_EQ(a.getAttributeAsInt("i"), 12);
  EXPECT_TRUE(a.getAttributeAsBool("b"));
  EXPECT_EQ(a.getAttributeAsVector3d("v"), core::vector3df(4, 5, 0));
}

TEST(AttributeSet, CreationFlagIsPassedThrough) {
  const boost::intrusive_ptr<CIntAttribute> flagged = new CIntAttribute("a", 1, true);
  EXPECT_TRUE(flagged->getCreationFlag());
  EXPECT_EQ(flagged->getName(), "a");
}

// An object that dumps itself into the current group and reads itself back.
class Lamp : public IAttributeExchangingObject {
 public:
  // Writes into whichever group is current, so the caller opens one first. "Debug" is added when
  // the bit of value 2 is set; null options count as no flags.
  void serializeAttributes(CAttributes* out, const SAttributeExchangeOptions* options) const override {
    out->addFloat("Range", range);
    if (options && (options->m_flags & 2)) out->addBool("Debug", true);
  }
  // Reads from the current group, so the caller must reopen the one used for writing. The options
  // are not looked at, which is why null will do.
  void deserializeAttributes(CAttributes* in, const SAttributeExchangeOptions*) override {
    range = in->getAttributeAsFloat("Range");
  }
  f32 range = 0.0f;
};

TEST(AttributeExchange, ObjectsDumpIntoTheCurrentGroupAndReadBack) {
  const boost::intrusive_ptr<Lamp> lamp = new Lamp();
  lamp->range = 12.5f;
  CAttributes a;
  a.beginGroup("Lamp");
  SAttributeExchangeOptions options;
  options.m_flags = 2;
  lamp->serializeAttributes(&a, &options);
  a.endGroup();
  // The root stays empty because both attributes went into the group.
  EXPECT_EQ(a.getAttributeCount(), 0u);

  // Starts with a range of 0, so the 12.5 at the end can only have come from the set.
  const boost::intrusive_ptr<Lamp> copy = new Lamp();
  a.beginGroup("Lamp");
  EXPECT_TRUE(a.getAttributeAsBool("Debug"));
  copy->deserializeAttributes(&a, nullptr);
  a.endGroup();
  EXPECT_EQ(copy->range, 12.5f);
}

// Enumerations and string arrays

TEST(EnumAttribute, PositionIgnoresCaseAndSettersFollowTheList) {
  static const char* const kLevels[] = {"Low", "Medium", "High", nullptr};
  struct Case {
    const char* value;
    s32 position;
    bool asBool;
  };
  // The bool follows the position, not the meaning of the literal: position 0 is false, and a
  // literal missing from the list is true because its position is -1. "high" matches "High" at 2
  // but keeps its own spelling as text.
  const std::vector<Case> cases = {{"high", 2, true}, {"Low", 0, false}, {"none", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const boost::intrusive_ptr<CEnumAttribute> e = new CEnumAttribute("e", c.value, kLevels, false);
    EXPECT_EQ(e->getInt(), c.position);
    EXPECT_EQ(e->getBool(), c.asBool);
    EXPECT_STREQ(e->getEnum(), c.value);
    EXPECT_EQ(e->getStringW(), test::widenAscii(c.value));
  }

  const boost::intrusive_ptr<CEnumAttribute> e = new CEnumAttribute("e", "Low", kLevels, false);
  struct SetCase {
    f32 position;
    const char* literal;
  };
  // Valid positions are 0 to 2; 3 and -1 lie outside and give an empty literal. Fractions are cut
  // toward zero, so 1.9 selects 1 and -0.5 selects 0 instead of falling out of range.
  for (const SetCase& s : {SetCase{1, "Medium"}, SetCase{3, ""}, SetCase{-1, ""}, SetCase{1.9f, "Medium"},
                           SetCase{-0.5f, "Low"}}) {
    e->setFloat(s.position);
    EXPECT_STREQ(e->getEnum(), s.literal) << s.position;
  }
}

TEST(EnumAttribute, WithoutListAndWithAppendedLists) {
  const boost::intrusive_ptr<CEnumAttribute> bare = new CEnumAttribute("e", "anything", nullptr, false);
  EXPECT_EQ(bare->getInt(), -1);
  EXPECT_EQ(bare->getString(), "anything");

  static const char* const kAB[] = {"A", "B", nullptr};
  const boost::intrusive_ptr<CEnumAttribute> e = new CEnumAttribute("e", "A", kAB, false);
  // Setting with a list appends it to the one already held, even if the two are the same. "B" then
  // stands at 1 and 3, and the first match counts.
  e->setEnum("B", kAB);
  EXPECT_EQ(e->getLiterals(), (std::vector<std::string>{"A", "B", "A", "B"}));
  EXPECT_EQ(e->getInt(), 1);
}

TEST(EnumAttribute, SetQueriesCompareExactly) {
  static const char* const kSizes[] = {"Small", "Big", nullptr};
  static const char* const kLower[] = {"small", "big", nullptr};
  static const char* const kABC[] = {"a", "b", "c", nullptr};
  CAttributes a;
  a.addEnum("size", "Big", kSizes);
  // The query compares with the list passed in, case included, so the lower-case list gives -1.
  // This differs from the attribute's own position, which ignores case.
  EXPECT_EQ(a.getAttributeAsEnumeration("size", kSizes), 1);
  EXPECT_EQ(a.getAttributeAsEnumeration("size", kLower), -1);
  EXPECT_EQ(a.getAttributeAsInt("size"), 1);
  EXPECT_EQ(a.getAttributeAsEnumeration(0, nullptr), -1);

  // Given a position instead of a literal, the attribute stores the literal found there; 5 lies
  // past the three entries and gives an empty one.
  a.addEnum("pos", 2, kABC);
  EXPECT_STREQ(a.getAttributeAsEnumeration("pos"), "c");
  a.addEnum("far", 5, kABC);
  EXPECT_STREQ(a.getAttributeAsEnumeration("far"), "");

  std::vector<std::string> literals;
  a.getAttributeEnumerationLiterals("size", literals);
  EXPECT_EQ(literals, (std::vector<std::string>{"Small", "Big"}));
  a.addInt("int", 1);
  // A query on an attribute that is no enumeration must leave the caller's vector as it is,
  // neither cleared nor extended.
  literals = {"kept"};
  a.getAttributeEnumerationLiterals("int", literals);
  EXPECT_EQ(literals, std::vector<std::string>{"kept"});

  // Changes the literal without supplying a list. The check passes its own list, so it depends on
  // the stored literal alone.
  a.setAttribute("size", "Small", nullptr);
  EXPECT_EQ(a.getAttributeAsEnumeration("size", kSizes), 0);
}

TEST(StringwarrayAttribute, HoldsItsItemsAndHasNoText) {
  CAttributes a;
  // The empty item in the middle must be kept, so that the items after it do not move up.
  const std::vector<std::wstring> items = {L"one", L"", L"three"};
  a.addArray("list", items);
  EXPECT_EQ(a.getAttributeAsArray("list"), items);
  EXPECT_EQ(a.getAttributeType("list"), EAT_STRINGWARRAY);
  EXPECT_EQ(a.getAttributeAsStringW("list"), L"");
  // There is no text form to read, so setting text leaves the items alone. Setting another array
  // replaces them all.
  a.setAttribute(0, "text");
  EXPECT_EQ(a.getAttributeAsArray(0), items);
  a.setAttribute("list", std::vector<std::wstring>{L"x"});
  EXPECT_EQ(a.getAttributeAsArray("list"), std::vector<std::wstring>{L"x"});
  a.addInt("int", 1);
  EXPECT_TRUE(a.getAttributeAsArray("int").empty());
}

// Shader parameter name tables

TEST(ShaderParameterNames, TablesEndWithNullAndServeAsLiteralLists) {
  const char* const* semantics = video::getShaderParameterSemanticNames();
  const char* const* types = video::getShaderParameterTypeNames();
  // Both calls must return the same table, since callers hold on to the pointer as a literal list.
  EXPECT_EQ(semantics, video::getShaderParameterSemanticNames());
  // Stops at the first null, because the name checks below index the table directly.
  for (u32 i = 0; i < video::SHADER_PARAMETER_SEMANTIC_COUNT; ++i) ASSERT_NE(semantics[i], nullptr) << i;
  // The entry after the last code, 114, is the null that ends the table when it is used as a
  // literal list. The type table ends in the same way after 22.
  EXPECT_EQ(semantics[115], nullptr);
  for (u32 i = 0; i < video::SHADER_PARAMETER_VALUE_TYPE_COUNT; ++i) ASSERT_NE(types[i], nullptr) << i;
  EXPECT_EQ(types[23], nullptr);

  // Names are compared character for character, so a change of spelling in the table has to be
  // made here and in the enumeration check below as well.
  const std::map<u32, const char*> someSemantics = {
      {0, "constant"},        {2, "texture"},
      {9, "emsission_color"}, {18, "pight_position_os"},
      {45, "texcoord_scale"}, {72, "model_view_projection_matrix"},
      {101, "time"},          {114, "gi_hotspot_color"}};
  for (const auto& [code, name] : someSemantics) EXPECT_STREQ(semantics[code], name) << code;
  const std::map<u32, const char*> someTypes = {{0, "ubyte"},     {8, "float"},        {11, "float4"},
                                                {14, "float4x4"}, {18, "samplerCUBE"}, {22, "light"}};
  for (const auto& [code, name] : someTypes) EXPECT_STREQ(types[code], name) << code;

  CAttributes a;
  // The table goes in as the literal list and 18 as the position; asking with the same table turns
  // the stored name back into 18.
  a.addEnum("Type", 18, semantics);
  a.addEnum("Value Type", 21, types);
  EXPECT_STREQ(a.getAttributeAsEnumeration("Type"), "pight_position_os");
  EXPECT_EQ(a.getAttributeAsEnumeration("Type", semantics), 18);
  EXPECT_STREQ(a.getAttributeAsEnumeration("Value Type"), "colorf");
}

}  // namespace
}  // namespace orvane::io
