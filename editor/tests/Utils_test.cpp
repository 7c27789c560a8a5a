// The editor's shared helpers: units, paths, identifiers, library text
// parsers, debugger lines and the matrix inverse.
#include "Utils/Utils.h"

#include <cmath>
#include <string>

#include <vector>

#include <gtest/gtest.h>

using orvane::core::matrix4;

// Units 7 and -1 lie outside the table of names. They still get a usable name and a scale of 0,
// and ConvertUnits relies on that 0 to recognise an unknown unit.
TEST(Utils, UnitNamesAndScales) {
  const struct {
    int unit;
    const char* name;
    float metres;
  } cases[] = {
      {0, "Inches", 0.0254f},     {1, "Feet", 0.3048f},      {2, "Miles", 1609.3f},
      {3, "Millimeters", 0.001f}, {4, "Centimeters", 0.01f}, {5, "Meters", 1.0f},
      {6, "Kilometers", 1000.0f}, {7, "unit unknown", 0.0f}, {-1, "unit unknown", 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetUnitName(c.unit), c.name) << c.unit;
    // The cast turns -1 into 4294967295, so a negative unit reaches the scale lookup as a very
    // large one and must also end in 0.
    EXPECT_EQ(GetUnitScale(static_cast<unsigned int>(c.unit)), c.metres) << c.unit;
  }
}

// The result is value * source scale * source factor / (target scale * target factor). For the
// second case that is 2 * 1000 * 1 / (1 * 0.5) = 4000. A divisor of 0, from an unknown target or a
// zero factor, gives 1 instead of a division; an unknown source just multiplies by 0.
TEST(Utils, ConvertUnitsScalesByBothUnitsAndFactors) {
  EXPECT_FLOAT_EQ(ConvertUnits(1, 5, 4, 1, 1), 100.0f);  // a metre in centimetres
  EXPECT_FLOAT_EQ(ConvertUnits(2, 6, 5, 1, 0.5f), 4000.0f);
  EXPECT_FLOAT_EQ(ConvertUnits(3, 0, 1, 12, 1), 3.0f);  // 12-inch units to feet
  EXPECT_EQ(ConvertUnits(7, 5, 9, 1, 1), 1.0f);         // unknown target: divisor 0
  EXPECT_EQ(ConvertUnits(7, 5, 4, 1, 0), 1.0f);
  EXPECT_EQ(ConvertUnits(7, 9, 4, 1, 1), 0.0f);  // unknown source: 0 metres
}

TEST(Utils, GetMaxFloatPrefersTheFirstUnlessTheSecondIsGreater) {
  EXPECT_EQ(GetMaxFloat(1, 2), 2);
  EXPECT_EQ(GetMaxFloat(3, 2), 3);
  EXPECT_EQ(GetMaxFloat(-0.0f, 0.0f), -0.0f);
  // The two zeros compare equal, so the check above passes for either of them. Only the sign bit
  // shows that the first argument was returned on a tie.
  EXPECT_TRUE(std::signbit(GetMaxFloat(-0.0f, 0.0f)));
}

// Paths are compared without regard to case or to the kind of separator, and the answer comes out
// in lower case with the target's own separators kept. In the first case "c:\data" is shared,
// "levels" costs one "..", and "textures/a.png" follows unchanged. With no common drive the whole
// target is returned. The target's last part counts as a file name, so "c:\data" seen from
// "c:\data\levels" shares only "c:" and needs two steps up.
TEST(Utils, MakeRelativePath) {
  const struct {
    const char* base;
    const char* target;
    const char* relative;
  } cases[] = {
      {"C:\\Data\\Levels", "c:/data/textures/a.png", "..\\textures/a.png"},
      {"c:\\data", "c:\\data\\a.png", ".\\a.png"},
      {"c:\\data", "d:\\Other\\A.png", "d:\\other\\a.png"},
      {"c:\\data", "c:\\data", "."},
      {"c:\\data\\levels\\city", "c:\\data\\tex\\b.tga", "..\\..\\tex\\b.tga"},
      // A trailing separator on the base does not change the answer.
      {"c:\\data\\", "c:\\data\\a.png", ".\\a.png"},
      {"c:\\data\\levels\\", "c:\\data\\tex\\b.tga", "..\\tex\\b.tga"},
      // A base that ends inside a folder name of the target is not its folder.
      {"c:\\dat", "c:\\data\\a.png", "..\\data\\a.png"},
      // The base below the target's folder.
      {"c:\\data\\levels", "c:\\data", "..\\..\\data"},
      // Folders written with "/" count like those written with "\".
      {"/home/u/Data/Levels/City", "/home/u/data/tex/b.tga", "..\\..\\tex/b.tga"},
      {"/home/u/data", "/home/u/data/levels/a.lv", "./levels/a.lv"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeRelativePath(c.base, c.target), c.relative) << c.base << " | " << c.target;
}

TEST(Utils, GetFileNameTakesTheTextAfterTheLastSeparator) {
  EXPECT_EQ(GetFileName("a/b\\c.txt"), "c.txt");
  EXPECT_EQ(GetFileName("a\\b/c.txt"), "c.txt");
  EXPECT_EQ(GetFileName("c.txt"), "c.txt");
  // A path that ends in a separator has no file name, so the result is empty rather than the
  // folder's name.
  EXPECT_EQ(GetFileName("folder\\"), "");
}

// The last part of the path is dropped and the rest is joined to the base with a backslash;
// separators inside the path stay as they were. A path with no folder has nothing to drop and is
// joined whole, file name included.
TEST(Utils, MakeFolderPathJoinsTheBaseAndThePathsFolder) {
  EXPECT_EQ(MakeFolderPath("c:\\work", "data\\tex\\a.tga"), "c:\\work\\data\\tex");
  EXPECT_EQ(MakeFolderPath("c:\\work", "data/tex/a.tga"), "c:\\work\\data/tex");
  EXPECT_EQ(MakeFolderPath("c:\\work", "a.tga"), "c:\\work\\a.tga");
}

// A capital gets an underscore before it unless it comes first, and a space becomes an underscore.
// Both apply in "Foo Bar", which is why it has two: one for the space and one for the B.
TEST(Utils, MakeIdentifier) {
  const struct {
    const char* text;
    const char* identifier;
  } cases[] = {
      {"fooBar", "FOO_BAR"},   {"my value", "MY_VALUE"}, {"ABC", "A_B_C"},
      {"Foo Bar", "FOO__BAR"}, {"speed2", "SPEED2"},     {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeIdentifier(c.text), c.identifier) << c.text;
}

TEST(Utils, ParseVector3ReadsThreeCommaSeparatedNumbers) {
  orvane::core::vector3df v(9, 9, 9);
  EXPECT_TRUE(ParseVector3(v, "1.5, -2,3e2"));
  EXPECT_EQ(v.X, 1.5f);
  EXPECT_EQ(v.Y, -2.0f);
  EXPECT_EQ(v.Z, 300.0f);
  EXPECT_TRUE(ParseVector3(v, "a,,7"));  // parts that are no number read as 0
  EXPECT_EQ(v.X, 0.0f);
  EXPECT_EQ(v.Y, 0.0f);
  EXPECT_EQ(v.Z, 7.0f);

  // Too few parts must leave the vector as it was, so it starts with values that no failed parse
  // would produce.
  orvane::core::vector3df kept(4, 5, 6);
  EXPECT_FALSE(ParseVector3(kept, "1,2"));
  EXPECT_FALSE(ParseVector3(kept, ""));
  EXPECT_EQ(kept, orvane::core::vector3df(4, 5, 6));
}

// The return value is the parsed value, not a success flag: "false" and unreadable text both
// return false. Text that isn't empty but can't be read also writes false to the output.
TEST(Utils, ParseBool) {
  const struct {
    const char* text;
    bool result;
    bool out;
  } cases[] = {
      {"TRUE", true, true},    {"true", true, true}, {"false", false, false},
      {" true", false, false}, {"1", false, false},  {"", false, true},  // empty: untouched
  };
  for (const auto& c : cases) {
    // Starting from true makes a written false visible, and so tells the empty text, which writes
    // nothing, from the others.
    bool out = true;
    EXPECT_EQ(ParseBool(c.text, out), c.result) << '"' << c.text << '"';
    EXPECT_EQ(out, c.out) << '"' << c.text << '"';
  }
}

// Leading blanks and a sign are accepted, but anything after the digits is refused, even one
// blank. Both ends of the 32-bit range pass, and 2147483648, one past the top, is refused instead
// of wrapping.
TEST(Utils, ParseIntAcceptsOnlyAWholeDecimalInteger) {
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"42", true, 42},
      {"  -7", true, -7},
      {"+3", true, 3},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"7 ", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"12abc", false, 0},
      {"0x10", false, 0},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    // 1234 is no case's value, so finding it afterwards proves that a refused text left the output
    // alone.
    int out = 1234;
    EXPECT_EQ(ParseInt(c.text, out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : 1234) << '"' << c.text << '"';
  }
}

TEST(Utils, ParseColorReadsFourComponents) {
  wxColour colour(1, 2, 3, 4);
  EXPECT_TRUE(ParseColor("255,128,0,255", colour));
  EXPECT_EQ(colour, wxColour(255, 128, 0, 255));
  // 300 - 256 = 44, so a component out of range wraps and is neither clamped nor refused.
  EXPECT_TRUE(ParseColor(" 1, 2, 3, 300", colour));  // the low byte of each
  EXPECT_EQ(colour, wxColour(1, 2, 3, 44));
  EXPECT_TRUE(ParseColor("10,x,30,40", colour));  // a part that is no number is 0
  EXPECT_EQ(colour, wxColour(10, 0, 30, 40));

  wxColour kept(5, 6, 7, 8);
  EXPECT_FALSE(ParseColor("255,128,0", kept));
  EXPECT_FALSE(ParseColor("", kept));
  EXPECT_EQ(kept, wxColour(5, 6, 7, 8));
}

TEST(Utils, DebugOutputLinesEndInOneLineFeed) {
  // A line feed already in the text isn't doubled.
  EXPECT_EQ(FormatDebugOutput("ready\n"), "ready\n");
  EXPECT_EQ(FormatDebugOutput("%s  :   m_size %d", "CIntProperty", 24), "CIntProperty  :   m_size 24\n");
  EXPECT_EQ(FormatDebugOutput("%s", ""), "\n");
  // The exponent has three digits, where many C libraries print 1e-05, so the expected text
  // doesn't depend on the platform's own printf style.
  EXPECT_EQ(FormatDebugOutput("%g", 1e-5), "1e-005\n");
  // Long lines are cut, not refused: 3000 characters become 1021, and the line feed is still added
  // after the cut.
  const std::string longLine = FormatDebugOutput("%s", std::string(3000, 'x').c_str());
  EXPECT_EQ(longLine, std::string(1021, 'x') + "\n");
  DebugOutput("sent to an attached debugger only: %d", 1);
}

TEST(Utils, DebugOutputListenerHearsEachLineUntilItIsTakenAway) {
  std::vector<std::string> heard;
  // The listener holds a reference to the local vector, so it has to be taken away before this
  // test returns; a later DebugOutput would otherwise write to a dead object.
  SetDebugOutputListener([&heard](const std::string& line) { heard.push_back(line); });
  DebugOutput("File not found %s !!!\n", "ui/hud.bsprite");
  DebugOutput("count %d", 3);
  SetDebugOutputListener(nullptr);
  DebugOutput("not heard");
  EXPECT_EQ(heard, (std::vector<std::string>{"File not found ui/hud.bsprite !!!\n", "count 3\n"}));
}

namespace {

// Row by column product. The sums are built up with +=, so the result has to start as all zeros.
matrix4 Product(const matrix4& a, const matrix4& b) {
  matrix4 p(orvane::core::EM4CONST_ZERO);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) p(r, c) += a(r, k) * b(k, c);
  return p;
}

}  // namespace

TEST(Utils, InvertMatrixGivesTheInverse) {
  // The first matrix scales and moves and the third turns and moves. The second has no such
  // structure, so a shortcut that holds only for affine matrices would fail on it.
  const float elements[][16] = {
      {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1},
      {1, 2, 3, 4, 0, 1, 5, 6, 7, 0, 1, 2, 3, 4, 0, 1},
      {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, -20, 30, 1},
  };
  for (const auto& e : elements) {
    matrix4 m(orvane::core::EM4CONST_NOTHING);
    for (unsigned int i = 0; i < 16; ++i) m[i] = e[i];
    matrix4 inverse(orvane::core::EM4CONST_ZERO);
    // A refused matrix leaves the output unwritten, so going on after a failure would only compare
    // a product with zeros.
    ASSERT_TRUE(InvertMatrix(m, inverse));
    const matrix4 identity = Product(m, inverse);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(identity(r, c), r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;
  }
}

TEST(Utils, InvertMatrixRefusesANearlySingularMatrix) {
  matrix4 m;         // identity
  m(0, 0) = 1e-10f;  // determinant 1e-10
  matrix4 out(orvane::core::EM4CONST_ZERO);
  // The mark at (1, 2) and the zero at (0, 0) show that a refusal writes nothing, neither a
  // partial inverse nor an identity.
  out(1, 2) = 42;
  EXPECT_FALSE(InvertMatrix(m, out));
  EXPECT_EQ(out(1, 2), 42);
  EXPECT_EQ(out(0, 0), 0);

  // The determinant here is exactly 0, while the one above is merely too small to divide by.
  matrix4 singular(orvane::core::EM4CONST_ZERO);
  EXPECT_FALSE(InvertMatrix(singular, out));
}
