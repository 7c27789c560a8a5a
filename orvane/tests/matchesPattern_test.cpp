// Wildcard matching of names with its escapes: each escape stands for one
// character, and an invalid one that the matcher reaches is logged once.
#include <string>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/core/matchesPattern.h"

namespace {

using orvane::core::decodePatternEscape;
using orvane::core::matchesPattern;
using orvane::test::LogCapture;

// The single %s takes the whole pattern, so the expected line quotes the pattern from its start
// and not from the escape that failed.
const char* const kInvalid = "orvane::core::matchesPattern:: invalid pattern - \"%s\"";

// Builds the expected line through kInvalid with the same kind of formatting as a log call. Text
// past 255 characters would be cut off; the patterns below are a few characters long.
std::string invalidLine(const std::string& pattern) {
  char line[256];
  std::snprintf(line, sizeof(line), kInvalid, pattern.c_str());
  return line;
}

TEST(MatchesPattern, WildcardsAndEscapes) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
    bool logged;
  };
  const Case cases[] = {
      {"*", "", true, false},
      {"*", "anything", true, false},
      {"box??", "box01", true, false},
      {"box?", "box01", false, false},
      {"b*x*1", "box01", true, false},
      {"*01", "box0101", true, false},
      {"Box01", "box01", false, false},
      {"a*", "", false, false},
      {"", "a", false, false},
      {"", "", true, false},
      {"a*", "a", true, false},
      {"a*", "abc", true, false},
      {"a*", "ba", false, false},
      {"*.tga", "rock.tga", true, false},
      {"*.tga", ".tga", true, false},
      {"*.tga", "rock.tga.bak", false, false},
      {"*.tga", "rock.TGA", false, false},
      {"?x*", "ax", true, false},
      {"?x*", "axyz", true, false},
      {"?x*", "x", false, false},
      {"a\\*b", "a*b", true, false},
      {"a\\*b", "ab", false, false},
      {"a\\*b", "axb", false, false},
      {"ABC", "abc", false, false},
      {"\\n", "\n", true, false},
      {"\\n", "n", false, false},
      {"\\r\\t", "\r\t", true, false},
      {"\\*", "*", true, false},
      {"\\*", "x", false, false},
      {"\\\\", "\\", true, false},
      {"\\?", "?", true, false},
      {"\\?", "x", false, false},
      {"x*\\?", "xab?", true, false},
      {"x*\\?", "xabc", false, false},
      // Invalid escapes: logged only when the matcher reaches them.
      {"\\q", "q", false, true},
      {"a\\", "ab", false, true},
      {"a\\", "a", false, false},
      {"b\\q", "aq", false, false},
      {"ab\\q", "ab", false, false},
      {"*\\q", "xq", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("pattern \"") + c.pattern + "\" text \"" + c.text + "\"");
    // A fresh capture per case keeps the lines of one case out of the count of the next.
    LogCapture log;
    EXPECT_EQ(matchesPattern(c.pattern, c.text), c.matches);
    const auto lines = log.lines();
    if (c.logged) {
      // Must be fatal, since the next checks read lines[0]. A failure here ends the whole test and
      // skips the remaining cases.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].text, invalidLine(c.pattern));
      EXPECT_EQ(lines[0].level, orvane::ELL_ERROR);
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

// The decoder gets the character already read and a cursor just past it. A plain character leaves
// the cursor alone; an escape moves it over the one character it uses.
TEST(MatchesPattern, DecoderMovesTheCursorOnlyForABackslash) {
  const char* pattern = "ab";
  const char* cursor = pattern + 1;
  EXPECT_EQ(decodePatternEscape('a', cursor), 'a');
  EXPECT_EQ(cursor, pattern + 1);

  const char* escaped = "\\t!";
  cursor = escaped + 1;
  EXPECT_EQ(decodePatternEscape('\\', cursor), '\t');
  EXPECT_EQ(cursor, escaped + 2);

  // The string is one backslash, so the cursor stands on the terminator. The null cursor, not the
  // returned '\0' alone, tells the caller that the escape was invalid.
  const char* bad = "\\";
  cursor = bad + 1;
  EXPECT_EQ(decodePatternEscape('\\', cursor), '\0');
  EXPECT_EQ(cursor, nullptr);
}

TEST(MatchesPattern, NullArgumentsAnswerFalse) {
  EXPECT_FALSE(matchesPattern(nullptr, "a"));
  EXPECT_FALSE(matchesPattern("a", nullptr));
}

}  // namespace
