// Bounded text operations, searches, comparisons and formatting.
#include "tbx/core/strings.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "recordingLogOutput.h"
#include "tbx/core/assert.h"

namespace {

// The buffer of 6 holds five characters and the terminator. "abc" + "def" needs six characters, so
// the last is dropped and the answer is 1; "abc" + "de" fits exactly and gives 0.
TEST(Strings, StrcatKeepsAtMostSizeMinusOneAndReportsTruncation) {
  struct Case {
    const char* start;
    const char* appended;
    const char* expected;
    int truncated;
  };
  const Case cases[] = {
      {"abc", "de", "abcde", 0}, {"abc", "def", "abcde", 1}, {"", "", "", 0},
      {"abcde", "", "abcde", 0}, {"abcde", "x", "abcde", 1},
  };
  for (const Case& c : cases) {
    char buffer[6];
    std::strcpy(buffer, c.start);
    EXPECT_EQ(tbx::Strcat(buffer, c.appended), c.truncated) << c.start << " + " << c.appended;
    EXPECT_STREQ(buffer, c.expected);
  }
}

TEST(Strings, StrcpyCutsToTheBufferAndAlwaysTerminates) {
  // Filled with 'x' so that the terminator can only come from Strcpy. Unlike Strcat, it answers 0
  // even when it cuts the text.
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(tbx::Strcpy(buffer, "abcdef"), 0);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(tbx::Strcpy(buffer, sizeof(buffer), "ab"), 0);
  EXPECT_STREQ(buffer, "ab");
}

// The result is the length plus one, held to the limit: "abc" needs 4, and a limit of 3 gives 3.
TEST(Strings, StrnsizeCountsTheTerminatorOnlyWhenInRange) {
  EXPECT_EQ(tbx::Strnsize("abc", 10), 4u);
  EXPECT_EQ(tbx::Strnsize("abc", 4), 4u);
  EXPECT_EQ(tbx::Strnsize("abc", 3), 3u);
  EXPECT_EQ(tbx::Strnsize("abc", 2), 2u);
}

TEST(Strings, StristrFindsPatternWithoutRegardToCase) {
  const char* text = "Console.log";
  // The result points into the text that was passed in; "Console." has eight characters before the
  // match.
  EXPECT_EQ(tbx::Stristr(text, "LOG"), text + 8);
  EXPECT_EQ(tbx::Stristr(text, "cOnSoLe"), text);
  EXPECT_EQ(tbx::Stristr(text, ""), text);
  // One character longer than the text, so the search has to stop at the terminator.
  EXPECT_EQ(tbx::Stristr(text, "Console.logs"), nullptr);
  EXPECT_EQ(tbx::Stristr(text, "lox"), nullptr);
  EXPECT_EQ(tbx::Stristr("", "a"), nullptr);
}

// `last` is included, and -1 stands for the end of the text. 4..100 is clipped to the six
// characters and answers 6. A start past the end lowers nothing: 7..9 answers 9 and 7..-1 answers
// 6.
TEST(Strings, ToLowerRangeClipsAndReturnsPositionAfterLastLowered) {
  struct Case {
    int first;
    int last;
    const char* expected;
    int position;
  };
  const Case cases[] = {
      {1, 3, "AbcdEF", 4}, {2, -1, "ABcdef", 6}, {4, 100, "ABCDef", 6},
      {0, 0, "aBCDEF", 1}, {7, 9, "ABCDEF", 9},  {7, -1, "ABCDEF", 6},
  };
  for (const Case& c : cases) {
    char text[] = "ABCDEF";
    EXPECT_EQ(tbx::ToLowerRange(text, c.first, c.last), c.position) << c.first << ".." << c.last;
    EXPECT_STREQ(text, c.expected);
    // The same rows run through the std::string overload, which must agree with the one for
    // character arrays.
    std::string object = "ABCDEF";
    EXPECT_EQ(tbx::ToLowerRange(object, c.first, c.last), c.position);
    EXPECT_EQ(object, c.expected);
  }
}

TEST(Strings, ToUpperAsciiChangesOnlyAsciiLowerCase) {
  EXPECT_EQ(tbx::ToUpperAscii('a'), 'A');
  EXPECT_EQ(tbx::ToUpperAscii('z'), 'Z');
  EXPECT_EQ(tbx::ToUpperAscii('A'), 'A');
  // '{' comes directly after 'z' and so checks the upper bound of the range.
  EXPECT_EQ(tbx::ToUpperAscii('{'), '{');
  EXPECT_EQ(tbx::ToUpperAscii(224), 224);
  EXPECT_EQ(tbx::ToUpperAscii(0x3B1), 0x3B1);
}

// The answers are exactly -1, 0 or 1, and a text that is the beginning of the other sorts first.
TEST(Strings, StricmpWideComparesUnitsAfterUpperCasing) {
  EXPECT_EQ(tbx::StricmpWide(u"abc", u"ABC"), 0);
  EXPECT_EQ(tbx::StricmpWide(u"abc", u"ABD"), -1);
  EXPECT_EQ(tbx::StricmpWide(u"ABD", u"abc"), 1);
  EXPECT_EQ(tbx::StricmpWide(u"ab", u"abc"), -1);
  // Units above 0x7FFF compare as unsigned.
  EXPECT_EQ(tbx::StricmpWide(u"\xFFFF", u"a"), 1);
}

TEST(Strings, CaseInsensitiveComparisonsOrderByLowerCaseBytes) {
  EXPECT_EQ(tbx::Stricmp("Hello", "hELLO"), 0);
  EXPECT_LT(tbx::Stricmp("abc", "ABD"), 0);
  EXPECT_GT(tbx::Stricmp("abd", "ABC"), 0);
  // The limit of 3 stops before the characters that differ; with 4 they are compared.
  EXPECT_EQ(tbx::Strnicmp("abcX", "ABCy", 3), 0);
  EXPECT_NE(tbx::Strnicmp("abcX", "ABCy", 4), 0);
  EXPECT_LT(tbx::Strcmp("a", "\xE0"), 0);  // unsigned bytes
}

TEST(Strings, SprintfCutsToSizeAndCountsWhatWasWritten) {
  char buffer[8];
  EXPECT_EQ(tbx::Sprintf(buffer, "%d-%s", 42, "ab"), 5);
  EXPECT_STREQ(buffer, "42-ab");
  // Counts what was stored, 7 characters, and not the 10 that the full text has, which is what the
  // standard snprintf would return.
  EXPECT_EQ(tbx::Sprintf(buffer, "%s", "0123456789"), 7);
  EXPECT_STREQ(buffer, "0123456");
  EXPECT_EQ(tbx::Sprintf(buffer, sizeof(buffer), "%s", ""), 0);
  EXPECT_STREQ(buffer, "");
}

// Vsnprintf takes a va_list, which only a variadic function can create. The result is stored so
// that va_end can run before returning.
int CallVsnprintf(char* buffer, size_t size, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = tbx::Vsnprintf(buffer, size, count, format, args);
  va_end(args);
  return result;
}

TEST(Strings, VsnprintfAnswersMinusOneWhenCut) {
  char buffer[16];
  EXPECT_EQ(CallVsnprintf(buffer, sizeof(buffer), 5, "%s", "abc"), 3);
  EXPECT_STREQ(buffer, "abc");
  // Five characters fill a count of 5 exactly and are not treated as cut. With six, the answer is
  // -1, but the first five stay in the buffer, terminated.
  EXPECT_EQ(CallVsnprintf(buffer, sizeof(buffer), 5, "%s", "abcde"), 5);
  EXPECT_EQ(CallVsnprintf(buffer, sizeof(buffer), 5, "%s", "abcdef"), -1);
  EXPECT_STREQ(buffer, "abcde");
  // A count not below the size is held to size - 1.
  EXPECT_EQ(CallVsnprintf(buffer, 4, 10, "%s", "abcdef"), -1);
  EXPECT_STREQ(buffer, "abc");
}

// The first row needs a second round: taking "ab" out of "aabb" leaves a new "ab", which is
// removed as well.
TEST(Strings, ReplaceAllRepeatsRoundsUntilNoneIsLeft) {
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {"aabb", "ab", "", ""},
      {"a.b.c", ".", "/", "a/b/c"},
      {"xyz", "q", "r", "xyz"},
      {"a\\\\b", "\\\\", "\\", "a\\b"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    tbx::ReplaceAll(text, c.search, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text;
  }
  std::string text = "one--two";
  // The length 2 limits the search text to "--"; the 'x' after it is ignored.
  tbx::ReplaceAll(text, "--x", 2, "+");
  EXPECT_EQ(text, "one+two");
}

// An empty search is found everywhere, and replacing "b" by "bb" creates new matches in every
// round. Both calls assert and leave the text as it was.
TEST(Strings, ReplaceAllRefusesSearchesThatWouldNeverEnd) {
  tbx_test::LogCapture capture;
  const int behaviour = tbx::GetAssertBehaviour();
  // Lets the expected asserts go to the log without opening a dialog. The previous setting is
  // restored before the checks, so it is back even if one fails.
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG);
  std::string text = "abc";
  tbx::ReplaceAll(text, "", "x");
  tbx::ReplaceAll(text, "b", "bb");
  tbx::SetAssertBehaviour(behaviour);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(capture.Asserts().size(), 2u);
}

}  // namespace
