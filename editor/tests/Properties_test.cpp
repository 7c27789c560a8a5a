// Typed properties: every scalar kind through one table, the text rules, the
// flags text, the registry, links, containers and malformed input.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "LogManager/LogManager.h"
#include "propertyTable.h"

namespace {

// Copies each float as it lies in memory, four bytes apiece, so the result has the byte order of
// the machine. On a little-endian one 1.0f gives 00 00 80 3F, and the sign of -0.0f survives as
// the top bit.
std::vector<unsigned char> Floats(std::initializer_list<float> values) {
  std::vector<unsigned char> bytes;
  for (float v : values) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
  }
  return bytes;
}

// Takes the low byte first by shifting, whatever the machine's byte order: -5 gives FB FF FF FF.
// The cast to uint32_t comes before the shift so that negative values shift as plain bits.
std::vector<unsigned char> Ints(std::initializer_list<int> values) {
  std::vector<unsigned char> bytes;
  for (int v : values) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(uint32_t(v) >> (8 * i)));
  }
  return bytes;
}

class ScalarPropertyTable : public testing::TestWithParam<SPropertyRow> {};

TEST_P(ScalarPropertyTable, RoundTrips) { RunPropertyRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScalarPropertyTable,
    testing::Values(
        SPropertyRow{"int", "-5", "", "-5", Ints({-5})},
        SPropertyRow{"int", " 12", "READONLY", "12", Ints({12})},
        SPropertyRow{"float", "2.5", "", "2.500", Floats({2.5f})},
        SPropertyRow{"float", "-0.0004", "", "0.000", Floats({-0.0004f})},
        SPropertyRow{"float", "-0.001", "DONT_EXPORT", "-0.001", Floats({-0.001f})},
        SPropertyRow{"float", "1", "", "1.000", Floats({1.0f})},
        SPropertyRow{"bool", "TRUE", "", "true", {1}}, SPropertyRow{"bool", "1", "", "false", {0}},
        SPropertyRow{"vector2d", "1, 2", "LABELS(u;v)", "1.000, 2.000", Floats({1, 2})},
        SPropertyRow{"vector2di", "3,-4", "", "3, -4", Ints({3, -4})},
        SPropertyRow{"vector3d", "1, 2, 3", "SYNC_POSITION", "1.000, 2.000, 3.000", Floats({1, 2, 3})},
        SPropertyRow{"vector4d", "1, 2, 3, -0.0001", "", "1.000, 2.000, 3.000, 0.000",
                     Floats({1, 2, 3, -0.0001f})},
        SPropertyRow{"quaternion", "", "", "0.000, 0.000, 0.000, 1.000", Floats({0, 0, 0, 1})},
        SPropertyRow{"quaternion", "0, 0, 0, 2", "", "0.000, 0.000, 0.000, 2.000", Floats({0, 0, 0, 2})},
        SPropertyRow{"color", "10, 20, 30, 40", "SYNC_FOG", "10, 20, 30, 40", {10, 20, 30, 40}},
        SPropertyRow{"color", "256, -1, 0, 255", "", "0, 255, 0, 255", {0, 255, 0, 255}},
        // Awkward values print as printf's "%d" and "%#.3f" print them, in
        // any locale (anything in (-0.001, 0] as 0.000).
        SPropertyRow{"int", "-2147483648", "", "-2147483648", Ints({INT_MIN})},
        SPropertyRow{"int", "2147483647", "", "2147483647", Ints({INT_MAX})},
        SPropertyRow{"int", "-0", "", "0", Ints({0})},
        SPropertyRow{"vector2di", "-2147483648, 2147483647", "", "-2147483648, 2147483647",
                     Ints({INT_MIN, INT_MAX})},
        SPropertyRow{"float", "-0", "", "0.000", Floats({-0.0f})},
        SPropertyRow{"float", "1e30", "", "1000000015047466219876688855040.000", Floats({1e30f})},
        SPropertyRow{"float", "-1e30", "", "-1000000015047466219876688855040.000", Floats({-1e30f})},
        SPropertyRow{"float", "1e-30", "", "0.000", Floats({1e-30f})},
        SPropertyRow{"float", "-0.0015", "", "-0.002", Floats({-0.0015f})},
        SPropertyRow{"float", "0.0005", "", "0.001", Floats({0.0005f})},
        SPropertyRow{"vector3d", "-1e30, -0, 1e-30", "", "-1000000015047466219876688855040.000, 0.000, 0.000",
                     Floats({-1e30f, -0.0f, 1e-30f})},
        SPropertyRow{"color", "0, 0, 0, 0", "", "0, 0, 0, 0", {0, 0, 0, 0}}));

// Values no text sets (a record or the program can hold them) print as
// glibc's printf prints them with "%#.3f" ("nan", "-nan", "inf", "-inf").
TEST(ScalarPropertyText, NotANumberAndInfinitiesPrintAsPrintfPrintsThem) {
  // Negating the quiet NaN flips its sign bit, which is what tells "-nan" from "nan". The largest
  // float needs 39 digits before the point, 43 characters in all, so it also shows that long
  // results are not cut.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.000"},
  };
  for (const auto& c : cases) {
    CFloatProperty property("p", "", "");
    property.SetValue(c.value);
    wxString text;
    property.GetValueString(text);
    EXPECT_EQ(text, wxString(c.text)) << c.text;
    std::string bytes;
    // The value has two ways out, GetValueString into a wxString and AppendAsciiValue into plain
    // bytes. Both are compared with the same expected text so that they cannot drift apart.
    EXPECT_TRUE(property.AppendAsciiValue(bytes));
    EXPECT_EQ(bytes, c.text);
  }
}

// Integers print as "%d" prints them, whatever their number of digits.
TEST(ScalarPropertyText, IntegersPrintAsDecimalsOfEveryLength) {
  // The values sit on both sides of each change in length up to 9999 and 10000, with and without a
  // sign. 1005 has zeros inside the number, which a printer working in groups of digits would drop
  // if it did not pad them.
  const struct {
    int value;
    const char* text;
  } cases[] = {
      {0, "0"},           {7, "7"},       {10, "10"},       {99, "99"},         {100, "100"},
      {999, "999"},       {1000, "1000"}, {1005, "1005"},   {9999, "9999"},     {10000, "10000"},
      {123456, "123456"}, {-1, "-1"},     {-9999, "-9999"}, {-10000, "-10000"},
  };
  for (const auto& c : cases) {
    CIntProperty property("p", "", "");
    property.SetValue(c.value);
    std::string bytes;
    EXPECT_TRUE(property.AppendAsciiValue(bytes));
    EXPECT_EQ(bytes, c.text) << c.value;
    wxString text;
    property.GetValueString(text);
    EXPECT_EQ(text, wxString(c.text)) << c.value;
  }
}

// Thousandths exactly halfway go to the even neighbour, as printf's "%#.3f"
// rounds them; values too large for a 64-bit count of thousandths print in
// full.
TEST(ScalarPropertyText, HalfwayThousandthsGoToTheEvenOneAndLargeValuesPrintWhole) {
  // The ties are real ones, since these fractions are exact in binary: 0.0625 is 62.5 thousandths
  // and goes to 62, 0.1875 is 187.5 and goes to 188. The large values show that the float's own
  // value is printed, not the decimal it was written as: the float nearest to 1e13 is
  // 9999999827968.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0625f, "0.062"},           {0.1875f, "0.188"},        {0.3125f, "0.312"},
      {-0.0625f, "-0.062"},         {-0.4375f, "-0.438"},      {2.5625f, "2.562"},
      {1048576.125f, "1048576.125"}, {16777216.0f, "16777216.000"}, {-0.001f, "-0.001"},
      {0.001f, "0.001"},            {1e13f, "9999999827968.000"},   {-4e12f, "-3999999983616.000"},
  };
  for (const auto& c : cases) {
    CFloatProperty property("p", "", "");
    property.SetValue(c.value);
    std::string bytes;
    EXPECT_TRUE(property.AppendAsciiValue(bytes));
    EXPECT_EQ(bytes, c.text) << c.text;
  }
}

// Every float of a wide spread of magnitudes prints as the C library's
// "%.3f" prints it (anything in (-0.001, 0] as 0.000).
TEST(ScalarPropertyText, FloatsPrintAsTheCLibraryPrintsThem) {
  // The fixed start value makes every run test the same floats, so a failure can be repeated.
  uint32_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on.
    state = state * 1664525u + 1013904223u;
    // Exponents from 2^-20 to 2^50, either sign, any mantissa.
    const uint32_t exponent = 107u + (state >> 8) % 71u;
    // Puts a float together from its fields: the sign in bit 31, the biased exponent from bit 23
    // up, the mantissa in the low 23 bits. The exponent runs from 107 to 177 and so never reaches
    // 0 or 255, which keeps zeros, denormals, infinities and NaNs out. The mantissa comes from a
    // second multiplication so that it does not simply repeat the state bits that chose the
    // exponent.
    const uint32_t bits = (state & 0x80000000u) | (exponent << 23) | ((state * 2654435761u) & 0x7FFFFFu);
    float value;
    std::memcpy(&value, &bits, 4);
    char expected[64];
    // The C library would print -0.0004 as "-0.000" and -0.0007 as "-0.001", while the property
    // prints both as "0.000", so that range is replaced by a positive zero first. The bound
    // -0.001f itself is outside it and keeps its sign. The longest text here has 16 digits before
    // the point and fits the buffer easily.
    std::snprintf(expected, sizeof(expected), "%.3f", value > -0.001f && value <= 0.0f ? 0.0 : double(value));
    CFloatProperty property("p", "", "");
    property.SetValue(value);
    std::string bytes;
    // A fatal check, so that one wrong rule stops the loop at its first value instead of reporting
    // up to 200000 failures. The bits in the message below are enough to rebuild the float.
    ASSERT_TRUE(property.AppendAsciiValue(bytes));
    ASSERT_EQ(bytes, expected) << "bits " << bits;
  }
}

// A log for the test's lifetime, to see the error lines.
class PropertiesTest : public testing::Test {
 protected:
  // Searches all the entries logged so far in the test, not just the latest, and the match is
  // case-sensitive. The text looked for therefore has to be particular enough that an earlier
  // error in the same test cannot satisfy it.
  bool LoggedErrorContaining(const char* text) const {
    for (const SLogEntry* entry : mLog.GetEntries()) {
      if (entry->m_kind == SLogEntry::KIND_ERROR && entry->m_text.Contains(text)) return true;
    }
    return false;
  }
  // Takes ownership of the raw pointer CreateProperty returns. An unknown type name gives a null
  // pointer, so callers looping over a table check for it before using the property.
  std::unique_ptr<CBaseProperty> Make(const char* type, const char* value, const char* flags = "") {
    return std::unique_ptr<CBaseProperty>(CreateProperty("p", type, value, flags, "", "", ""));
  }
  // Gives the printed form, so a comparison with it sees three decimals of a float and no more.
  static wxString Text(const CBaseProperty& property) {
    wxString text;
    property.GetValueString(text);
    return text;
  }

  // GoogleTest builds a new fixture object for each test, so this log is a new one each time as
  // well.
  CLogManager mLog;
};

// The property is created from start, then given text. When accepted is false, result is start in
// its printed form, for example "1.5" comes back as "1.500".
struct STextCase {
  const char* type;
  const char* start;
  const char* text;
  bool accepted;
  const char* result;
};

TEST_F(PropertiesTest, ValueTextsFollowTheRulesAndRefusalsKeepTheValue) {
  // A number may have blanks before it but nothing after it, which is why "1 , 2" is refused while
  // "1, 2" is read. A list needs exactly as many numbers as the type has parts, and one bad part
  // refuses the whole list, leaving the earlier parts unchanged too. A bool refuses nothing here:
  // " true" is accepted and means false.
  const STextCase cases[] = {
      {"int", "7", "-5", true, "-5"},
      {"int", "7", " 12", true, "12"},
      {"int", "7", "12 ", false, "7"},
      {"int", "7", "12abc", false, "7"},
      {"int", "7", "0x10", false, "7"},
      {"int", "7", "", false, "7"},
      {"float", "1.5", "abc", false, "1.500"},
      {"float", "1.5", "1e2", true, "100.000"},
      {"float", "1.5", "nan", false, "1.500"},
      {"bool", "true", "True", true, "true"},
      {"bool", "true", " true", true, "false"},
      {"vector2d", "5, 6", "1.5", false, "5.000, 6.000"},
      {"vector2d", "5, 6", "1, 2, 3", false, "5.000, 6.000"},
      {"vector2d", "5, 6", "1 , 2", false, "5.000, 6.000"},
      {"vector3d", "5, 6, 7", "1,2", false, "5.000, 6.000, 7.000"},
      {"vector2di", "5, 6", "1, x", false, "5, 6"},
      {"color", "1, 2, 3, 4", "255, 0, 0", false, "1, 2, 3, 4"},
  };
  for (const STextCase& c : cases) {
    auto property = Make(c.type, c.start);
    ASSERT_NE(property, nullptr) << c.type;
    EXPECT_EQ(property->SetValueString(c.text), c.accepted) << c.type << " '" << c.text << "'";
    EXPECT_EQ(Text(*property), wxString(c.result)) << c.type << " '" << c.text << "'";
  }
  // The error line quotes the refused text, so a user can find it in the source data.
  EXPECT_TRUE(LoggedErrorContaining("12abc"));
}

// A file reader hands its UTF-8 texts over as they are: they read as the
// same texts widened would, refusals and their error lines included.
TEST_F(PropertiesTest, Utf8ValueTextsReadAsTheirWideForm) {
  // The rows with bytes above 0x7F check that multi-byte characters are handled as characters: an
  // Arabic-Indic digit is refused as a number, an accented letter makes a bool false, and a string
  // property keeps it unchanged.
  const STextCase cases[] = {
      {"int", "7", "-5", true, "-5"},
      {"int", "7", " 12", true, "12"},
      {"int", "7", "12abc", false, "7"},
      {"int", "7", "\xc3\xa9", false, "7"},
      {"int", "7", "", false, "7"},
      {"float", "1.5", "2.25", true, "2.250"},
      {"float", "1.5", "-0.0005", true, "0.000"},
      {"float", "1.5", ".5", true, "0.500"},
      {"float", "1.5", "3.", true, "3.000"},
      {"float", "1.5", "1e2", true, "100.000"},
      {"float", "1.5", "1,5", false, "1.500"},
      {"float", "1.5", "\xd9\xa1", false, "1.500"},
      {"bool", "false", "TRUE", true, "true"},
      {"bool", "true", " true", true, "false"},
      {"bool", "true", "tru\xc3\xa9", true, "false"},
      {"vector2d", "5, 6", "-1.25, 0.5", true, "-1.250, 0.500"},
      {"vector2di", "5, 6", "-1, 2", true, "-1, 2"},
      {"vector2di", "5, 6", "1, x", false, "5, 6"},
      {"vector3d", "5, 6, 7", "1.000, 2.000, 3.000", true, "1.000, 2.000, 3.000"},
      {"vector3d", "5, 6, 7", "1,2", false, "5.000, 6.000, 7.000"},
      {"vector3d", "5, 6, 7", "1, 2, 3, 4", false, "5.000, 6.000, 7.000"},
      {"vector3d", "5, 6, 7", "1, 2, \xc3\xa9", false, "5.000, 6.000, 7.000"},
      {"vector4d", "0, 0, 0, 0", "1, 2, 3, 4", true, "1.000, 2.000, 3.000, 4.000"},
      {"quaternion", "0, 0, 0, 1", "0.5, 0.5, 0.5, 0.5", true, "0.500, 0.500, 0.500, 0.500"},
      {"color", "1, 2, 3, 4", "256, 0, -1, 255", true, "0, 0, 255, 255"},
      {"color", "1, 2, 3, 4", "255, 0, 0", false, "1, 2, 3, 4"},
      {"string", "a", "caf\xc3\xa9", true, "caf\xc3\xa9"},
  };
  for (const STextCase& c : cases) {
    // Names the row in every failure reported below, so the checks need no message of their own.
    SCOPED_TRACE(std::string(c.type) + " '" + c.text + "'");
    auto property = Make(c.type, c.start);
    ASSERT_NE(property, nullptr);
    // Counted after the property is made, so that only lines logged by setting the text are
    // compared. The log keeps growing over the rows, hence a difference and not a total.
    const size_t logged = mLog.GetEntries().size();
    wxString scratch;
    EXPECT_EQ(property->SetValueUtf8(c.text, scratch), c.accepted);
    // The expected text is UTF-8 and has to be decoded as such. The plain wxString constructor
    // would go through the current locale and could change the accented letter of the last row.
    EXPECT_EQ(Text(*property), wxString::FromUTF8(c.result));
    // A refusal is reported once, as the wide text's would be.
    EXPECT_EQ(mLog.GetEntries().size(), logged + (c.accepted ? 0 : 1));
  }
  // A single number and a list have different messages, and each quotes the whole refused text,
  // not just the part that failed.
  EXPECT_TRUE(LoggedErrorContaining("'1,5' is not a number"));
  EXPECT_TRUE(LoggedErrorContaining("'1, 2, 3, 4' is not a list of numbers"));
}

TEST_F(PropertiesTest, FlagsTextSetsFlagsAndParameters) {
  // Blanks around a word are ignored and the empty item between the two commas is skipped. The
  // three words add up to 1 + 32 + 8 = 41.
  auto p = Make("int", "0", "READONLY , LIST,,DONT_EXPORT");
  EXPECT_EQ(p->GetPropertyFlags(), 1 | 32 | 8);
  // The words are case-sensitive, and one that is not known sets no flag.
  EXPECT_EQ(Make("int", "0", "readonly")->GetPropertyFlags(), 0);

  // One word can set several things: FILE sets its property flag, a sync flag, and the filter from
  // the text in its parentheses.
  auto file = Make("int", "0", "FILE(*.bdae)");
  EXPECT_EQ(file->GetPropertyFlags(), PROPERTY_FILE);
  EXPECT_TRUE(file->HasSync(SYNC_FILE));
  EXPECT_EQ(file->GetFileFilter(), "*.bdae");

  // Both words add to one list, in the order of the text: three labels from LABELS, then "first"
  // at index 3. The key for the array labels is the first entry of the whole list, "x", and not
  // the first one ARRAY_LABELS added.
  auto labels = Make("vector3d", "", "LABELS(x;y;z), ARRAY_LABELS(first)");
  ASSERT_EQ(labels->GetLabels().size(), 4u);
  EXPECT_EQ(labels->GetLabels()[3], "first");
  EXPECT_EQ(labels->GetArrayLabelsKey(), "x");
  EXPECT_EQ(labels->GetPropertyFlags(), PROPERTY_LABELS | PROPERTY_ARRAY_LABELS);

  // Sync words and property words share one text but end up in two separate masks, so each mask is
  // compared in full to show that neither leaks into the other.
  auto sync = Make("int", "0", "SYNC_POSITION, SYNC_MAIN_LIGHT, SYNC_BUILTIN, SOUND, OBJECT_PROP(Target)");
  EXPECT_EQ(sync->GetSyncFlags(), SYNC_POSITION | SYNC_MAIN_LIGHT);  // SYNC_BUILTIN is not a word of the text
  EXPECT_EQ(sync->GetPropertyFlags(), PROPERTY_SOUND | PROPERTY_OBJECT_PROP);
  EXPECT_EQ(sync->GetTypeParameter(), "Target");

  // A word whose parenthesis is never closed is dropped whole, with neither its flag nor its
  // labels, and reading goes on after the next comma. READONLY therefore still takes effect.
  auto missing = Make("int", "0", "LABELS(a;b, READONLY");
  EXPECT_EQ(missing->GetPropertyFlags(), PROPERTY_READONLY);
  EXPECT_TRUE(missing->GetLabels().empty());
  EXPECT_TRUE(LoggedErrorContaining("missing ')'"));

  // An enum name that is not known still sets the flag but adds no labels, which leaves the one
  // from LABELS.
  auto useEnum = Make("int", "0", "LABELS(a), USE_ENUM(NoSuchEnum)");
  EXPECT_EQ(useEnum->GetPropertyFlags(), PROPERTY_LABELS | PROPERTY_USE_ENUM);
  EXPECT_EQ(useEnum->GetLabels().size(), 1u);
}

TEST_F(PropertiesTest, RegistryKnowsExactTypeNames) {
  // The ids are compared as plain numbers because records begin with them. Renumbering the types
  // would make existing records read as other kinds.
  EXPECT_EQ(GetPropertyType("int"), 0);
  EXPECT_EQ(GetPropertyType("curve"), 16);
  EXPECT_EQ(GetPropertyType("Int"), -1);
  EXPECT_FALSE(IsPropertyType(""));
  EXPECT_EQ(GetPropertyTypeName(17), "");
  EXPECT_EQ(GetPropertyTypeName(11), "color");
  EXPECT_EQ(CreateProperty("p", "Int", "1", "", "", "", ""), nullptr);
  EXPECT_TRUE(LoggedErrorContaining("unknown type 'Int'"));
  // The id is enough for the refusal: no source property is needed to get null back for an unknown
  // one.
  EXPECT_EQ(CloneProperty(17, nullptr, false), nullptr);

  // The last argument hides the property when it says "TRUE"; an empty text leaves it visible.
  std::unique_ptr<CBaseProperty> hidden(CreateProperty("p", "int", "1", "", "", "", "TRUE"));
  EXPECT_FALSE(hidden->IsVisible());
  std::unique_ptr<CBaseProperty> shown(CreateProperty("p", "int", "1", "", "", "", ""));
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_EQ(shown->GetRowColour().color, orvane::video::SColor(255, 255, 255, 255).color);
}

TEST_F(PropertiesTest, LinkedCopiesReadTextsThroughTheirTemplate) {
  // Declared first so that it is destroyed last: the linked copies below hold a pointer to it and
  // do not own it.
  std::unique_ptr<CBaseProperty> definition(
      CreateProperty("Speed", "float", "2", "READONLY", "m/s", "How fast", ""));
  std::unique_ptr<CBaseProperty> linked(CloneProperty(PROPERTY_FLOAT, definition.get(), true));
  // Has no visible effect, since a linked copy answers with the name of its template.
  linked->SetName("Other");
  EXPECT_EQ(linked->GetName(), "Speed");
  EXPECT_EQ(linked->GetUnit(), "m/s");
  EXPECT_EQ(linked->GetTemplateProperty(), definition.get());
  EXPECT_EQ(Text(*linked), "2.000");
  EXPECT_TRUE(linked->IsReadOnly());

  // A copy of a linked property points at the original definition even when no link is asked for,
  // and not at the copy it was made from. Links thus stay one level deep, and the middle copy need
  // not outlive this one.
  std::unique_ptr<CBaseProperty> copyOfLinked(CloneProperty(PROPERTY_FLOAT, linked.get(), false));
  EXPECT_EQ(copyOfLinked->GetTemplateProperty(), definition.get());

  std::unique_ptr<CBaseProperty> unlinked(CloneProperty(PROPERTY_FLOAT, definition.get(), false));
  // Without a link the copy holds its own texts, so renaming it works and leaves the definition
  // alone.
  unlinked->SetName("Own");
  EXPECT_EQ(unlinked->GetName(), "Own");
  EXPECT_EQ(unlinked->GetTemplateProperty(), nullptr);

  // A copy of another kind keeps its default value.
  std::unique_ptr<CBaseProperty> otherKind(CloneProperty(PROPERTY_QUATERNION, definition.get(), false));
  EXPECT_EQ(Text(*otherKind), "0.000, 0.000, 0.000, 1.000");
}

TEST_F(PropertiesTest, LabelsAndFlagTables) {
  auto p = Make("int", "0");
  // Labels are trimmed but empty ones are kept, unlike empty items in a flags text. Positions
  // matter here: dropping the third label would move "c" from index 3 to 2.
  p->ParseLabels(" a ; b ;;c");
  ASSERT_EQ(p->GetLabels().size(), 4u);
  EXPECT_EQ(p->GetLabels()[0], "a");
  EXPECT_EQ(p->GetLabels()[1], "b");
  EXPECT_EQ(p->GetLabels()[2], "");
  EXPECT_EQ(p->GetLabels()[3], "c");

  // The two readers differ on refusal: the integer one sets its result to 0, the float one below
  // leaves it as it was. Callers that want to keep an old integer must hold on to it themselves.
  int i = 5;
  EXPECT_FALSE(StringToInt("12x", i));
  EXPECT_EQ(i, 0);
  float f = 3.0f;
  EXPECT_FALSE(StringToFloat("", f));
  EXPECT_EQ(f, 3.0f);

  EXPECT_EQ(GetPropertyFlagValue("IS_GLOBAL"), 0x10000000);
  EXPECT_EQ(GetPropertyFlagValue("FRAMES"), -1);
  // The constant is shifted as a 64-bit number because bit 36 does not fit in a 32-bit int.
  EXPECT_EQ(GetSyncFlagValue("SYNC_ANIMS"), int64_t(1) << 36);
  // The flags text accepts this word, yet the lookup by name does not know it and gives -1, as it
  // does for an unknown name.
  EXPECT_EQ(GetSyncFlagValue("SYNC_MAIN_LIGHT"), -1);
}

// Whole texts read as decimal 32-bit integers, as strtol reads them in the
// C locale (leading blanks and a sign allowed, nothing after the digits).
TEST(AsciiNumbers, IntegersAreWholeDecimalTextsInTheIntRange) {
  // The rows around the limits matter most: -2147483648 is accepted although its digits alone
  // exceed the largest int, so a reader cannot collect them in an int and negate at the end. One
  // step further on either side is refused.
  const struct {
    const char* text;
    bool accepted;
    int value;
  } cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"007", true, 7},
      {"123456789", true, 123456789},
      {"-123456789", true, -123456789},
      {"1234567890", true, 1234567890},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {" 12", true, 12},
      {"   -45", true, -45},
      {" 2147483648", false, 0},
      {"\t3", true, 3},
      {" ", false, 0},
      {" - 3", false, 0},
      {"+7", true, 7},
      {"12 ", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"--1", false, 0},
      {"0x10", false, 0},
      {"1e3", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value no row expects, so a refusal has to write the 0 and cannot pass by leaving
    // the variable alone.
    int value = 99;
    EXPECT_EQ(AsciiToInt(c.text, value), c.accepted) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// Decimal texts read as the nearest double narrowed to float, as strtod in
// the C locale reads them; short ones ("1.000") and long ones alike.
TEST(AsciiNumbers, DecimalsReadAsTheNearestDoubleNarrowedToFloat) {
  const struct {
    const char* text;
    float value;
  } exact[] = {
      {"1.000", 1.0f}, {"-2.5", -2.5f},    {" 0.125", 0.125f}, {"+.5", 0.5f},     {"3.", 3.0f},
      {"0", 0.0f},     {"007.250", 7.25f}, {"1e2", 100.0f},    {"-0.000", -0.0f}, {"65536.0", 65536.0f},
  };
  for (const auto& c : exact) {
    float value = 99.0f;
    EXPECT_TRUE(AsciiToFloat(c.text, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    // -0.0f and 0.0f compare equal, so the check above cannot see a lost minus sign and the sign
    // bit is compared apart.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
  }
  // Texts whose nearest float is no short binary fraction, up to and past
  // fifteen digits, and ties between two floats.
  const char* const rounded[] = {"0.1",
                                 "0.3",
                                 "2.675",
                                 "1.001",
                                 "-123.456",
                                 "16777217",
                                 "16777219.000",
                                 "0.000000000000001",
                                 "999999999999999",
                                 "123456789012345.6",
                                 "9007199254740993",
                                 "3.4028235e38",
                                 "1e-40",
                                 "0.30000000000000004441",
                                 "\t-0.001",
                                 "123456789012345",
                                 "0.123456789012345",
                                 "000000000000001.5",
                                 "1234567890123456789",
                                 "0.1234567890123456789",
                                 "2.5E-1"};
  // The expected value goes through double first, and so must the reader's. "16777217" lies midway
  // between the floats 16777216 and 16777218 and goes to the first, whose mantissa is even;
  // "16777219.000" goes up to 16777220 by the same rule. strtod follows the locale of the process,
  // so this comparison needs one with a point as decimal sign.
  for (const char* text : rounded) {
    float value = 99.0f;
    EXPECT_TRUE(AsciiToFloat(text, value)) << text;
    EXPECT_EQ(value, static_cast<float>(std::strtod(text, nullptr))) << text;
  }
  // strtod itself would take some of these, such as "0x10", "inf" and "nan", and would stop
  // quietly after the "12" of "12 ". Here each is refused and, unlike with AsciiToInt, the result
  // keeps its old value.
  for (const char* text :
       {"", " ", ".", "-", "1.2.3", "1 ", "12 ", "1,5", "1e", "0x10", "abc", "- 1", "inf", "nan"}) {
    float value = 99.0f;
    EXPECT_FALSE(AsciiToFloat(text, value)) << text;
    EXPECT_EQ(value, 99.0f) << text;
  }
}

TEST_F(PropertiesTest, ContainersCopyFindAndRoundTrip) {
  // The counter is shared by all containers and gives nameless ones their names. Without the reset
  // the names checked below would depend on which tests ran before.
  CPropertiesContainer::ResetIdCounter();
  CPropertiesContainer first;
  CPropertiesContainer second;
  EXPECT_EQ(first.GetName(), "0");
  EXPECT_EQ(second.GetName(), "1");

  CPropertiesContainer box("Box");
  // The raw pointer stays usable after AddProperty, but the container then owns the property, so
  // the test does not delete it.
  CBaseProperty* size = CreateProperty("Size", "vector3d", "1, 2, 3", "SYNC_SCALE", "", "", "");
  // FindProperty compares the component text as well as the name. It is set here and left unset
  // for Pos, which can then be found by name alone.
  size->SetComponentName("Box");
  box.AddProperty(size);
  CBaseProperty* pos = CreateProperty("Pos", "vector3d", "4, 5, 6", "SYNC_POSITION", "", "", "");
  box.AddProperty(pos);
  EXPECT_EQ(size->GetOwner(), &box);
  EXPECT_EQ(box.FindProperty("Size"), size);
  EXPECT_EQ(box.FindProperty("Pos"), nullptr);  // its component text differs
  EXPECT_EQ(box.FindPropertyByName("Pos"), pos);
  EXPECT_EQ(box.FindPropertyByName(""), nullptr);
  EXPECT_EQ(box.FindPropertyWithFlags(uint32_t(SYNC_POSITION), 0), pos);

  CPropertiesContainer copy(box);
  ASSERT_EQ(copy.GetProperties().size(), 2u);
  EXPECT_EQ(copy.GetSerial(), box.GetSerial());
  // Copying fills in the component text: Pos had none in the original and has the container's name
  // in the copy. FindProperty can therefore find in a copy what it misses in the source.
  EXPECT_EQ(copy.GetProperties()[1]->GetComponentName(), "Box");
  EXPECT_EQ(Text(*copy.GetProperties()[1]), "4.000, 5.000, 6.000");

  CMemoryStream record(512);
  CPropertiesContainer::ResetIdCounter();
  // Each container is destroyed at once but has used up a number, so the counter stands at 40 when
  // the record is written.
  for (int i = 0; i < 40; ++i) CPropertiesContainer counted;
  box.Serialize(record);
  // Starts again from 0 to show that the 40 comes out of the record. The nameless container below
  // takes "0" first; reading then moves the counter to 40, and the next one is named "40" instead
  // of repeating a number already given out.
  CPropertiesContainer::ResetIdCounter();
  record.Seek(0);
  CPropertiesContainer read;
  ASSERT_TRUE(read.Deserialize(record));
  EXPECT_EQ(CPropertiesContainer::GetIdCounter(), 40);
  CPropertiesContainer next;
  EXPECT_EQ(next.GetName(), "40");
  EXPECT_EQ(read.GetName(), "Box");
  ASSERT_EQ(read.GetProperties().size(), 2u);
  EXPECT_EQ(Text(*read.FindProperty("Size")), "1.000, 2.000, 3.000");
  EXPECT_TRUE(read.FindPropertyByName("Pos")->HasSync(SYNC_POSITION));
}

// What was derived from properties holds while the edit count stands: every
// way of changing what a reader finds moves it, reading does not.
TEST_F(PropertiesTest, EveryEditMovesTheEditCountAndReadingDoesNot) {
  // Serves as the model for the array's elements and is declared before the array, so it outlives
  // it. Start is property 0 and Value is property 1, an order the two lambdas below depend on.
  CPropertiesContainer element("Key");
  element.AddProperty(CreateProperty("Start", "int", "0", "", "", "", ""));
  element.AddProperty(CreateProperty("Value", "vector3d", "0, 0, 0", "", "", "", ""));
  std::unique_ptr<CBaseProperty> keys(CreateProperty("Keys", "array", "0", "", "", "", ""));
  keys->SetElementTemplate(&element);
  CArrayProperty* array = keys->AsArrayProperty();
  // The size text creates the elements, so the element template has to be in place before it.
  ASSERT_TRUE(array->SetValueString("3"));
  ASSERT_EQ(array->GetElementCount(), 3);
  // Looks the property up anew on each call. The edits insert, move and remove elements, so a
  // pointer kept from earlier could belong to another key or to none.
  const auto start = [&](int key) { return array->GetElement(key)->GetProperties()[0]; };
  const auto value = [&](int key) { return array->GetElement(key)->GetProperties()[1]; };

  struct SEdit {
    const char* what;
    std::function<void()> edit;
  };
  wxString scratch;
  CMemoryStream record(256);
  // The edits run in this order and build on each other: three elements become four by the
  // insertion, three by the removal and one by the size text, after which only element 0 is used.
  // The property removed near the end is the one added just before it.
  const std::vector<SEdit> edits = {
      {"int set", [&] { start(0)->AsInt()->SetValue(5); }},
      {"int text", [&] { start(1)->SetValueString("7"); }},
      {"vector text as UTF-8", [&] { value(0)->SetValueUtf8("1, 2, 3", scratch); }},
      {"vector set", [&] { value(1)->AsVector3d()->SetValue(orvane::core::vector3df(4, 5, 6)); }},
      {"record read",
       [&] {
         // Writes the first key's 5 and reads it over the second key's 7. Serialize puts the type
         // id in front, which ReadProperty consumes to choose the kind; Deserialize on an existing
         // property expects it to be gone already.
         record.Seek(0);
         start(0)->Serialize(record);
         record.Seek(0);
         record.ReadInt();  // the type id ahead of the record
         start(1)->Deserialize(record);
       }},
      {"renamed", [&] { start(2)->SetName("Begin"); }},
      {"element inserted", [&] { array->InsertElement(0); }},
      {"element moved", [&] { array->MoveElementDown(0); }},
      {"element removed", [&] { array->RemoveElement(1); }},
      {"size text", [&] { array->SetValueString("1"); }},
      {"property added", [&] { array->GetElement(0)->AddProperty(CreateProperty("End", "int", "1", "", "", "", "")); }},
      {"property removed",
       [&] {
         CBaseProperty* end = array->GetElement(0)->FindPropertyByName("End");
         // On failure this leaves the lambda before the delete, so a property the container still
         // owns is not freed twice. After a successful removal the caller owns it and has to
         // delete it.
         ASSERT_TRUE(array->GetElement(0)->RemoveProperty(end));
         delete end;
       }},
      {"property made", [&] { std::unique_ptr<CBaseProperty>(CreateProperty("Spare", "float", "1", "", "", "", "")); }},
  };
  for (const SEdit& e : edits) {
    const uint64_t before = CBaseProperty::GetEditCount();
    e.edit();
    // Checks only that the count differs, since one edit may move it by more than one step.
    EXPECT_NE(CBaseProperty::GetEditCount(), before) << e.what;
  }

  const uint64_t before = CBaseProperty::GetEditCount();
  // Through a pointer to const only const members can be called, so the loop below cannot pick an
  // overload meant for editing.
  const CArrayProperty* reader = array;
  int sum = 0;
  for (const CPropertiesContainer* key : reader->GetElements())
    for (const CBaseProperty* property : key->GetProperties()) {
      // The sum gives the results of the reads a use; the check that it is above 0 also proves
      // that the loop visited some property.
      if (property->GetNameId() == kNoStringId) ++sum;
      wxString text;
      property->GetValueString(text);
      sum += static_cast<int>(text.length());
    }
  EXPECT_NE(reader->GetElement(0)->FindPropertyByName("Start"), nullptr);
  EXPECT_GT(sum, 0);
  EXPECT_EQ(CBaseProperty::GetEditCount(), before);
}

TEST_F(PropertiesTest, MalformedRecordsAreRefusedWithALogLine) {
  // A record starts with its type id, so these four bytes are all ReadProperty needs in order to
  // refuse it.
  CMemoryStream unknown(16);
  unknown.WriteInt(99);
  unknown.Seek(0);
  EXPECT_EQ(ReadProperty(unknown), nullptr);
  EXPECT_TRUE(LoggedErrorContaining("unknown type id 99"));

  auto p = Make("vector3d", "1, 2, 3", "LABELS(a;b)");
  CMemoryStream record(256);
  p->Serialize(record);
  // The cuts fall in three different places: right after the four-byte type id, in the middle of
  // the record, and one byte short, where just the last value is incomplete. Each must give null
  // and not a half-filled property.
  for (int cut : {4, record.GetSize() / 2, record.GetSize() - 1}) {
    CMemoryStream truncated(record.GetBuffer(), cut, false);
    EXPECT_EQ(ReadProperty(truncated), nullptr) << cut;
  }

  // Elements without a known element template cannot be created.
  CMemoryStream elements(256);
  // An int is used because its value takes exactly the last four bytes. The count is the two bytes
  // before them, low byte first, so setting the byte six from the end turns 0 into 1.
  auto q = Make("int", "3");
  q->Serialize(elements);
  // The element count sits right before the 4 value bytes: make it 1.
  elements.GetBuffer()[elements.GetSize() - 6] = 1;
  // Writing left the position at the end, and changing the buffer directly does not move it.
  elements.Seek(0);
  EXPECT_EQ(ReadProperty(elements), nullptr);
  EXPECT_TRUE(LoggedErrorContaining("without an element template"));
}

}  // namespace
