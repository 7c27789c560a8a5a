// The pattern matcher: matches, anchors, classes, quantifiers and the
// patterns that do not compile.
#include "cpputils/Pattern.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using cpputils::compilePattern;
using cpputils::findPattern;
using cpputils::freePattern;

// Owns the compiled pattern, so it is freed even when an ASSERT leaves the test early. Copying is
// deleted because two copies would free the same node.
struct SCompiled {
  explicit SCompiled(const char* text) : node(compilePattern(text)) {}
  ~SCompiled() { freePattern(node); }
  SCompiled(const SCompiled&) = delete;
  SCompiled& operator=(const SCompiled&) = delete;
  cpputils::SPatternNode* node;
};

TEST(Pattern, FindsTheFirstMatchingPosition) {
  struct Case {
    const char* pattern;
    const char* text;
    int position;
  };
  // Some rows depend on finer rules. In a+a the plus must give back one a, so "aa" matches and "a"
  // does not. A ^ that is not first is an ordinary character. In [!-]x the bracket ends the range
  // and closes the class: '!' to ']' includes ']' itself but not 'a' (0x61).
  const Case cases[] = {
      {"PP_.*", "PP_Bloom", 0},
      {"PP_.*", "XPP_Bloom", 1},
      {"^PP_.*", "XPP_Bloom", -1},
      {"^PP_.*", "PP_Bloom", 0},
      {"a+a", "a", -1},
      {"a+a", "aa", 0},
      {"[a-c]x", "zbx", 1},
      {"[^a-c]x", "zx", 0},
      {"[^a-c]x", "bx", -1},
      {"ab$", "xxab", 2},
      {"ab$", "abx", -1},
      {"\\^a", "x^a", 1},
      {"\\^a", "a", -1},
      {"$", "", 0},
      {"$", "abc", -1},
      {"x*", "", 0},
      {"a.c", "abc", 0},
      {"a.c", "ac", -1},
      {"[!-]x", "A]x", 1},
      {"[!-]x", "ax", -1},
      {"x^", "ax^", 1},
      {"[abc]+d", "zzcabd", 2},
      {"rock", "Rock", -1},
  };
  for (const Case& c : cases) {
    SCompiled compiled(c.pattern);
    ASSERT_NE(compiled.node, nullptr) << c.pattern;
    EXPECT_EQ(findPattern(compiled.node, c.text), c.position) << c.pattern << " in \"" << c.text << "\"";
  }
}

TEST(Pattern, RefusesPatternsWithSyntaxErrors) {
  const std::string longClass = "[" + std::string(40, 'a') + "]";
  const char* refused[] = {"[z-a]", "[]", "[abc", "x$y", "*a", "+a", "^*a", "^+", "a**", "a+*", "ab\\", "",
                           longClass.c_str()};
  for (const char* pattern : refused) {
    cpputils::SPatternNode* node = compilePattern(pattern);
    EXPECT_EQ(node, nullptr) << pattern;
    // Accepts the expected null, and frees the pattern if one compiled against expectation.
    freePattern(node);
  }
  EXPECT_EQ(compilePattern(nullptr), nullptr);
  // 21 ranges and the end byte fill the table exactly.
  std::string fits = "[";
  for (int i = 0; i < 21; ++i) fits += "a-b";
  fits += "]";
  SCompiled compiled(fits.c_str());
  EXPECT_NE(compiled.node, nullptr);
}

TEST(Pattern, ManyQuantifiersMatchWithoutBacktrackingBlowUp) {
  // 40 "a*" in a row against 2,000 a's and no final b: exhaustive
  // backtracking would try every split of the a's among the quantifiers.
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "a*";
  // The joined text is a temporary that dies with this statement, so the compiled pattern must not
  // point into it.
  SCompiled compiled((pattern + "b").c_str());
  ASSERT_NE(compiled.node, nullptr);
  EXPECT_EQ(findPattern(compiled.node, std::string(2000, 'a').c_str()), -1);
  EXPECT_EQ(findPattern(compiled.node, (std::string(2000, 'a') + "b").c_str()), 0);
  // Patterns of more than 255 elements do not compile.
  EXPECT_EQ(compilePattern(std::string(256, 'x').c_str()), nullptr);
  // The longest length that compiles, one below the refused 256.
  SCompiled longest(std::string(255, 'x').c_str());
  EXPECT_NE(longest.node, nullptr);
}

TEST(Pattern, NullTextMatchesNowhere) {
  SCompiled compiled("a");
  // A null text gives the same -1 as a text without a match, so callers cannot tell the two apart.
  EXPECT_EQ(findPattern(compiled.node, nullptr), -1);
  freePattern(nullptr);
}

}  // namespace
