// Number texts as the original runtime printed them, and C-locale parsing,
// whatever the process locale.
#include "tbx/core/numberFormat.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

struct FormatCase {
  const char* conversion;
  double value;
  const char* expected;
};

// Exponents have at least three digits, so 1e-5 ends in e-005. With %g the form is chosen after
// rounding: 999999.5 rounds to 1000000 at six digits, which needs exponent 6 and so prints as
// 1e+006. Exact ties go to the even digit, so %.0f turns 0.5 into 0 and 1.5 into 2. Zero padding
// applies to finite numbers only; infinity is padded with spaces.
TEST(NumberFormat, PrintsTheWindowsForms) {
  const double inf = std::numeric_limits<double>::infinity();
  const FormatCase cases[] = {
      {"%g", 0.5, "0.5"},
      {"%g", 1.0, "1"},
      {"%g", -2.25, "-2.25"},
      {"%g", 0.0001, "0.0001"},
      {"%g", 0.00001, "1e-005"},
      {"%g", 1234567.0, "1.23457e+006"},
      {"%g", 1.5e10, "1.5e+010"},
      {"%g", 123456.0, "123456"},
      {"%g", 999999.5, "1e+006"},
      {"%g", 1e100, "1e+100"},
      {"%g", 1e-300, "1e-300"},
      {"%g", 0.0, "0"},
      {"%g", -0.0, "-0"},
      {"%g", static_cast<double>(1e-5f), "1e-005"},
      {"%.10g", static_cast<double>(0.1f), "0.1000000015"},
      {"%.10g", 2.5, "2.5"},
      {"%.3g", 1234.0, "1.23e+003"},
      {"%.0g", 0.5, "0.5"},
      {"%f", 0.5, "0.500000"},
      {"%f", -1.0 / 3.0, "-0.333333"},
      {"%.3f", 2.0 / 3.0, "0.667"},
      {"%.0f", 0.5, "0"},
      {"%.0f", 1.5, "2"},
      {"%f", 1e20, "100000000000000000000.000000"},
      {"%e", 1.5e10, "1.500000e+010"},
      {"%.2e", 9.999, "1.00e+001"},
      {"%e", 0.0, "0.000000e+000"},
      {"%E", 1e-5, "1.000000E-005"},
      {"%G", 1e-5, "1E-005"},
      {"%e", 1e-310, "1.000000e-310"},
      {"%10.2f", 3.14159, "      3.14"},
      {"%-10.2f", 3.14159, "3.14      "},
      {"%+g", 1.0, "+1"},
      {"% g", 1.0, " 1"},
      {"%08.2f", -1.5, "-0001.50"},
      {"%012g", 1e-5, "0000001e-005"},
      {"%#g", 1.0, "1.00000"},
      {"%#.0f", 2.0, "2."},
      {"%#.0e", 2.0, "2.e+000"},
      {"%lf", 0.25, "0.250000"},
      {"%g", inf, "inf"},
      {"%g", -inf, "-inf"},
      {"%G", inf, "INF"},
      {"%08g", inf, "     inf"},
      {"%g", std::nan(""), "nan"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(tbx::FormatNumber(c.conversion, c.value), c.expected) << c.conversion << " of " << c.value;
  }
}

// The C library's form (in the C locale) with the exponent widened to three digits.
std::string Reference(const char* conversion, double value) {
  // The longest text compared is %f of the largest double, with 309 digits, a point and six
  // decimals, so 512 bytes hold it uncut.
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), conversion, value);
  std::string text = buffer;
  const size_t e = text.find_first_of("eE");
  // Skipping two characters passes the letter and the sign, which printf always writes. In "1e-05"
  // the letter is at 1, two digits follow from index 3, and one zero inserted there gives
  // "1e-005". Exponents such as e+100 stay as they are.
  if (e != std::string::npos && e + 2 < text.size()) {
    const size_t digits = text.size() - (e + 2);
    if (digits < 3) text.insert(e + 2, 3 - digits, '0');
  }
  return text;
}

TEST(NumberFormat, AgreesWithTheCLibraryApartFromTheExponentWidth) {
  const char* conversions[] = {"%g", "%.10g", "%.1g", "%.17g", "%f", "%.2f", "%e", "%.3e", "%G", "%.9E"};
  // The values include the smallest subnormal and the largest finite double. 9.5 is an exact tie
  // under %.1g, where rounding carries into a new exponent.
  const double values[] = {0.0,           1.0,  -1.0,       0.1,      1.0 / 3.0,   2.5e-7,
                           123456789.0,   1e15, 9.5,        0.05,     5e-324,      1.7976931348623157e308,
                           -65536.125,    1e-4, 9.99999e-5, 999999.4, 0.000123456, 3.0e38,
                           1.17549435e-38};
  for (const char* conversion : conversions) {
    for (double value : values) {
      EXPECT_EQ(tbx::FormatNumber(conversion, value), Reference(conversion, value))
          << conversion << " of " << value;
    }
  }
}

TEST(NumberFormat, BufferFormCutsLikeSnprintf) {
  char buffer[6];
  // The result is the full length of "1e-005", not the number of characters stored. Six bytes hold
  // five characters and the terminator, so a result equal to or above the buffer size means the
  // text was cut.
  EXPECT_EQ(tbx::FormatNumber(buffer, sizeof(buffer), "%g", 1e-5), 6);
  EXPECT_STREQ(buffer, "1e-00");
  EXPECT_EQ(tbx::FormatNumber(buffer, sizeof(buffer), "%g", 0.5), 3);
  EXPECT_STREQ(buffer, "0.5");
  EXPECT_EQ(tbx::FormatG(0.00001), "1e-005");
  EXPECT_EQ(tbx::FormatF(0.5), "0.500000");
  EXPECT_EQ(tbx::FormatE(1.5e10, 1), "1.5e+010");
  EXPECT_EQ(tbx::FormatG(static_cast<double>(0.1f), 10), "0.1000000015");
}

TEST(NumberFormat, FormatCTreatsEveryConversion) {
  EXPECT_EQ(tbx::FormatC("%d, %g, %s", -7, 1e-5, "x"), "-7, 1e-005, x");
  // 2.25 is exact in binary, so one decimal is a true tie and goes to the even digit, 2.2.
  EXPECT_EQ(tbx::FormatC("%5.1f|%-4d|%04x|%c|%%", 2.25, 3, 255u, 'q'), "  2.2|3   |00ff|q|%");
  // Each star takes an int argument ahead of the value it formats: 4 is the width for 7, 2 the
  // precision for 1.0 / 3.0, and 6 the left-aligned width for 0.5.
  EXPECT_EQ(tbx::FormatC("%*d|%.*f|%-*g|", 4, 7, 2, 1.0 / 3.0, 6, 0.5), "   7|0.33|0.5   |");
  // -5000000000 does not fit in 32 bits, so it prints correctly only if the ll modifier is
  // honoured when the argument is fetched.
  EXPECT_EQ(
      tbx::FormatC("%lld %zu %lu %hd", -5000000000LL, static_cast<size_t>(12), 9ul, static_cast<short>(3)),
      "-5000000000 12 9 3");
  const char* volatile missing = nullptr;  // volatile: no compile-time null warning
  EXPECT_EQ(tbx::FormatC("%s|%ls", missing, L"wide"), "(null)|wide");
  EXPECT_EQ(tbx::FormatC("%e %E", 1.0, 2.0), "1.000000e+000 2.000000E+000");
  EXPECT_EQ(tbx::FormatC("%Lg", static_cast<long double>(0.25)), "0.25");
  EXPECT_EQ(tbx::FormatC("no conversion"), "no conversion");
}

// The consumed count starts at the beginning of the text and includes leading white space. Zero
// means no number was found and the end pointer stays at the start.
struct ParseCase {
  const char* text;
  double expected;
  size_t consumed;
};

// Parsing takes the longest valid prefix. "1e+" gives back the unfinished exponent and consumes
// one character, "0x" without hex digits is just the zero, and "1.5e1.5" stops at the second point
// with 15. Overflow gives a signed infinity and still consumes the whole number.
TEST(NumberParse, ReadsLikeStrtodInTheCLocale) {
  const double inf = std::numeric_limits<double>::infinity();
  const ParseCase cases[] = {
      {"1.5", 1.5, 3},        {"  1.5xyz", 1.5, 5},
      {"\t\n-2", -2.0, 4},    {"+3", 3.0, 2},
      {".5", 0.5, 2},         {"5.", 5.0, 2},
      {"1e3", 1000.0, 3},     {"1E-2", 0.01, 4},
      {"1e", 1.0, 1},         {"1e+", 1.0, 1},
      {"abc", 0.0, 0},        {"", 0.0, 0},
      {"--1", 0.0, 0},        {"+-1", 0.0, 0},
      {"-", 0.0, 0},          {".", 0.0, 0},
      {"0x10", 16.0, 4},      {"0x1p3", 8.0, 5},
      {"-0x.8", -0.5, 5},     {"0x", 0.0, 1},
      {"0xg", 0.0, 1},        {"inf", inf, 3},
      {"-Infinity", -inf, 9}, {"INFx", inf, 3},
      {"1e400", inf, 5},      {"-1e400", -inf, 6},
      {"1e-400", 0.0, 6},     {"1,5", 1.0, 1},
      {"007", 7.0, 3},        {"1.5e1.5", 15.0, 5},
      {"0.1", 0.1, 3},        {"123456789012345678901234567890", 123456789012345678901234567890.0, 30},
  };
  for (const ParseCase& c : cases) {
    const char* end = nullptr;
    const double value = tbx::ParseDouble(c.text, &end);
    EXPECT_EQ(value, c.expected) << c.text;
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
    // The C library agrees (this process runs in the C locale here).
    char* cEnd = nullptr;
    const double cValue = std::strtod(c.text, &cEnd);
    EXPECT_EQ(value, cValue) << c.text;
    EXPECT_EQ(end, cEnd) << c.text;
  }
  const char* end = nullptr;
  // NaN never equals itself, so it can't go through the table's equality check.
  EXPECT_TRUE(std::isnan(tbx::ParseDouble("nan(123)", &end)));
  EXPECT_EQ(*end, '\0');
  EXPECT_EQ(tbx::ParseDouble(nullptr), 0.0);
  // Negative zero compares equal to 0.0, so only the sign bit shows that underflow kept the sign.
  EXPECT_TRUE(std::signbit(tbx::ParseDouble("-1e-400")));
  EXPECT_EQ(tbx::ParseFloat("0.1"), 0.1f);
  EXPECT_EQ(tbx::ParseFloat("3.5xyz"), 3.5f);
}

// Switches the process locale for one test and restores the C locale.
class ProcessLocale {
 public:
  // The locale is shared by the whole process, and the comparisons with snprintf and strtod above
  // hold only in the C locale, so it must be restored even when a test ends early.
  ~ProcessLocale() { std::setlocale(LC_ALL, "C"); }
  bool Set(const char* name) { return std::setlocale(LC_ALL, name) != nullptr; }
};

TEST(NumberFormat, OutputNeverDependsOnTheProcessLocale) {
  // Comma locales first; whichever of these the machine has is used.
  const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8",  "fr_FR.UTF-8", "ru_RU.UTF-8",
                           "nl_NL.UTF-8", "en_US.UTF-8", "C.UTF-8",     "POSIX"};
  int tried = 0;
  ProcessLocale locale;
  for (const char* name : locales) {
    // setlocale returns null for a locale the machine lacks and leaves the current one in place,
    // so that name is skipped.
    if (!locale.Set(name)) continue;
    ++tried;
    SCOPED_TRACE(name);
    EXPECT_EQ(tbx::FormatNumber("%g", 1.5), "1.5");
    EXPECT_EQ(tbx::FormatNumber("%f", -2.25), "-2.250000");
    EXPECT_EQ(tbx::FormatNumber("%e", 1234.5), "1.234500e+003");
    EXPECT_EQ(tbx::FormatC("%g;%.2f;%d", 0.5, 1234567.891, 1234567), "0.5;1234567.89;1234567");
    const char* end = nullptr;
    // A parser that followed a comma locale would stop at the point and return 2. Here the point
    // must be accepted and the comma must end the number.
    EXPECT_EQ(tbx::ParseDouble("2.5,7", &end), 2.5);
    EXPECT_EQ(*end, ',');
  }
  // Without this check the test would pass with nothing verified if every locale were skipped.
  EXPECT_GT(tried, 0);
}

}  // namespace
