// The engine XML reader: encodings found from the byte-order mark, the node
// sequence of small documents, entities, attribute numbers, and truncated or
// hostile input that must end the nodes early without harm.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CXMLReader.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace {

using namespace orvane::io;

// The size passed on leaves out the extra byte, so its unset value is not part of the document.
// The string may hold zero bytes, as its length is used throughout.
orvane::io::IReadFilePtr memoryFile(const std::string& bytes) {
  auto* copy = new orvane::u8[bytes.size() + 1];
  std::memcpy(copy, bytes.data(), bytes.size());
  return createMemoryReadFile(copy, static_cast<orvane::u32>(bytes.size()), "memory.xml", true);
}

// The width is chosen at compile time. A plain if would not compile, because the two factories
// return pointers to different reader types and both returns would have to convert.
template <typename CharT>
boost::intrusive_ptr<IXMLReaderT<CharT>> makeReader(const IReadFilePtr& file) {
  if constexpr (sizeof(CharT) == 1)
    return createNarrowXMLReader(file);
  else
    return createWideXMLReader(file);
}

// Each call makes a new file and a new reader, so two readers over the same bytes do not affect
// each other's position.
template <typename CharT>
boost::intrusive_ptr<IXMLReaderT<CharT>> makeReader(const std::string& bytes) {
  return makeReader<CharT>(memoryFile(bytes));
}

// Text of the reader's width as UTF-8-free narrow text: characters up to 0x7F
// as they are, others as \u{hex}.
template <typename CharT>
std::string show(const CharT* text) {
  // A null text shows as "(null)", which keeps a missing value apart from an empty one in the
  // traces.
  std::string out;
  if (!text) return "(null)";
  for (; *text; ++text) {
    // Going through the unsigned type of the same width matters where char is signed: the byte
    // 0xE9 would otherwise print as ffffffe9.
    const auto c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<CharT>>(*text));
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // The longest form is three characters of prefix, eight hex digits, the brace and the final
      // zero, 13 in all.
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", c);
      out += buffer;
    }
  }
  return out;
}

// The whole node sequence in one line: "E:name[a=1,b=2]/" for an element
// start (the slash when empty), "e:name" an end, "T:", "C:", "D:" text,
// comment and CDATA, "U" the rest; nodes joined by "|".
template <typename CharT>
std::string trace(IXMLReaderT<CharT>& reader, int limit = 100000) {
  // Tracing uses the reader up: it starts from the current position and runs to the end, so a
  // second trace of the same reader would be empty.
  std::string out;
  for (int n = 0; reader.read(); ++n) {
    // Keeps a reader that does not stop from hanging the test; the marker then fails the
    // comparison.
    if (n == limit) return out + "|(no end)";
    if (!out.empty()) out += "|";
    switch (reader.getNodeType()) {
      case EXN_ELEMENT:
        out += "E:" + show(reader.getNodeName());
        if (reader.getAttributeCount() > 0) {
          out += "[";
          for (int32_t i = 0; i < reader.getAttributeCount(); ++i) {
            if (i > 0) out += ",";
            out += show(reader.getAttributeName(i)) + "=" + show(reader.getAttributeValue(i));
          }
          out += "]";
        }
        // An empty element still gets its own end node, so "<a/>" traces as "E:a/|e:a".
        if (reader.isEmptyElement()) out += "/";
        break;
      case EXN_ELEMENT_END:
        out += "e:" + show(reader.getNodeName());
        break;
      case EXN_TEXT:
        out += "T:" + show(reader.getNodeData());
        break;
      case EXN_COMMENT:
        out += "C:" + show(reader.getNodeData());
        break;
      case EXN_CDATA:
        out += "D:" + show(reader.getNodeData());
        break;
      case EXN_UNKNOWN:
        out += "U";
        break;
      // A successful read that leaves some other type, such as EXN_NONE, shows up as "?" and fails
      // the comparison.
      default:
        out += "?";
        break;
    }
  }
  return out;
}

// Builds the bytes of a document in a given format, with the mark in front except for the 8-bit
// form.
std::string encode(const std::u32string& text, ETEXT_FORMAT format) {
  std::string out;
  // Above 0xFFFF a character becomes two units. For U+1F600 the rest is 0xF600: its upper ten
  // bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
  auto unit16 = [&out](uint32_t u, bool big) {
    auto one = [&out, big](uint32_t v) {
      const char lo = static_cast<char>(v & 0xFF), hi = static_cast<char>((v >> 8) & 0xFF);
      out += big ? std::string{hi, lo} : std::string{lo, hi};
    };
    if (u > 0xFFFF) {
      one(0xD800 + ((u - 0x10000) >> 10));
      one(0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      one(u);
    }
  };
  auto unit32 = [&out](uint32_t u, bool big) {
    char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                 static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
    // Swapping the outer and the inner pair reverses the four bytes: U+1F600 is 00 F6 01 00 in
    // little-endian and 00 01 F6 00 in big-endian order.
    if (big) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
    out.append(b, 4);
  };
  switch (format) {
    case ETF_ASCII:
      for (char32_t c : text) out.push_back(static_cast<char>(c));
      break;
    case ETF_UTF8:
      out = "\xEF\xBB\xBF";
      // One byte per character without real UTF-8 encoding, so this fits ASCII texts. Cases with
      // higher bytes spell them out in their own literals.
      for (char32_t c : text) out.push_back(static_cast<char>(c));
      break;
    case ETF_UTF16_LE:
    case ETF_UTF16_BE:
      // The mark goes through the same function as the text, so its byte order matches: FF FE for
      // little-endian, FE FF for big-endian.
      unit16(0xFEFF, format == ETF_UTF16_BE);
      for (char32_t c : text) unit16(c, format == ETF_UTF16_BE);
      break;
    case ETF_UTF32_LE:
    case ETF_UTF32_BE:
      // In little-endian order the mark is FF FE 00 00, which begins like the UTF-16 one. A reader
      // has to look at all four bytes to tell them apart.
      unit32(0xFEFF, format == ETF_UTF32_BE);
      for (char32_t c : text) unit32(c, format == ETF_UTF32_BE);
      break;
  }
  return out;
}

// ---------------------------------------------------------------- encodings

struct EncodingCase {
  ETEXT_FORMAT format;
  // Becomes the suffix of the generated test's name, so it must be unique and made of letters and
  // digits.
  const char* name;
};

class XMLReaderEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(XMLReaderEncoding, ReadsTheSameDocumentInBothWidths) {
  const std::string bytes = encode(U"<a b='1'/>", GetParam().format);
  auto wide = makeReader<wchar_t>(bytes);
  auto narrow = makeReader<char>(bytes);
  ASSERT_TRUE(wide && narrow);
  // The source format tells what the file held, while the parser format depends on the reader's
  // width alone: a big-endian file still gives ETF_UTF16_LE in the wide reader.
  EXPECT_EQ(wide->getSourceFormat(), GetParam().format);
  EXPECT_EQ(narrow->getSourceFormat(), GetParam().format);
  EXPECT_EQ(wide->getParserFormat(), ETF_UTF16_LE);
  EXPECT_EQ(narrow->getParserFormat(), ETF_UTF8);
  // No node is current before the first read().
  EXPECT_EQ(wide->getNodeType(), EXN_NONE);

  ASSERT_TRUE(wide->read());
  EXPECT_EQ(wide->getNodeType(), EXN_ELEMENT);
  EXPECT_STREQ(wide->getNodeName(), L"a");
  EXPECT_TRUE(wide->isEmptyElement());
  EXPECT_EQ(wide->getAttributeCount(), 1);
  EXPECT_STREQ(wide->getAttributeValue(L"b"), L"1");
  // The second node of an empty element is its end. It repeats the name, but the attributes and
  // the empty flag belong to the start and are gone.
  ASSERT_TRUE(wide->read());
  EXPECT_EQ(wide->getNodeType(), EXN_ELEMENT_END);
  EXPECT_STREQ(wide->getNodeName(), L"a");
  EXPECT_FALSE(wide->isEmptyElement());
  EXPECT_EQ(wide->getAttributeCount(), 0);
  EXPECT_FALSE(wide->read());

  EXPECT_EQ(trace(*narrow), "E:a[b=1]/|e:a");
}

// Runs the test once per format, so a failure names the encoding that broke.
INSTANTIATE_TEST_SUITE_P(
    AllMarks, XMLReaderEncoding,
    ::testing::Values(EncodingCase{ETF_ASCII, "EightBit"}, EncodingCase{ETF_UTF8, "Utf8"},
                      EncodingCase{ETF_UTF16_LE, "Utf16LE"}, EncodingCase{ETF_UTF16_BE, "Utf16BE"},
                      EncodingCase{ETF_UTF32_LE, "Utf32LE"}, EncodingCase{ETF_UTF32_BE, "Utf32BE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XMLReader, ConvertsCharactersToItsWidthUnitByUnit) {
  struct Case {
    const char* name;
    // A std::string rather than a pointer, because the UTF-16 and UTF-32 forms are full of zero
    // bytes.
    std::string bytes;
    const char* wide;    // the nodes as the wide reader gives them
    const char* narrow;  // and as the narrow reader does
  };
  // U+0100, U+4E00, U+10000 and the low surrogate 0xDE00 have a zero low
  // byte; U+10000 also has zero low 16 bits. None of them ends the text: a
  // character that keeps nothing but zero bits becomes '?'.
  const std::u32string text = U"<t>\u00E9\u0100\u4E00\U0001F600\U00010000x</t>";
  const Case cases[] = {
      // 8-bit bytes widen as unsigned values; UTF-8 is not decoded.
      {"8-bit", "<t>\xE9t\xC3\xA9</t>", "E:t|T:\\u{e9}t\\u{c3}\\u{a9}|e:t", "E:t|T:\\u{e9}t\\u{c3}\\u{a9}|e:t"},
      {"UTF-8 with mark", "\xEF\xBB\xBF<t>\xE9t\xC3\xA9\xFF</t>", "E:t|T:\\u{e9}t\\u{c3}\\u{a9}\\u{ff}|e:t",
       "E:t|T:\\u{e9}t\\u{c3}\\u{a9}\\u{ff}|e:t"},
      // UTF-16 keeps its units, surrogates included; the narrow reader keeps
      // low bytes (0xD83D gives '=').
      {"UTF-16 LE", encode(text, ETF_UTF16_LE),
       "E:t|T:\\u{e9}\\u{100}\\u{4e00}\\u{d83d}\\u{de00}\\u{d800}\\u{dc00}x|e:t", "E:t|T:\\u{e9}?" "?=???x|e:t"},
      {"UTF-16 BE", encode(text, ETF_UTF16_BE),
       "E:t|T:\\u{e9}\\u{100}\\u{4e00}\\u{d83d}\\u{de00}\\u{d800}\\u{dc00}x|e:t", "E:t|T:\\u{e9}?" "?=???x|e:t"},
      // UTF-32 keeps the low 16 bits (wide) or the low byte (narrow).
      {"UTF-32 LE", encode(text, ETF_UTF32_LE), "E:t|T:\\u{e9}\\u{100}\\u{4e00}\\u{f600}?x|e:t",
       "E:t|T:\\u{e9}????x|e:t"},
      {"UTF-32 BE", encode(text, ETF_UTF32_BE), "E:t|T:\\u{e9}\\u{100}\\u{4e00}\\u{f600}?x|e:t",
       "E:t|T:\\u{e9}????x|e:t"},
      {"UTF-32 LE beyond 16 bits", encode(U"<t>\U0001F641x</t>", ETF_UTF32_LE), "E:t|T:\\u{f641}x|e:t",
       "E:t|T:Ax|e:t"},
      // A real zero character still ends the text.
      {"UTF-16 LE zero", encode(std::u32string(U"<t>a</t>") + U'\0' + U"<b/>", ETF_UTF16_LE), "E:t|T:a|e:t",
       "E:t|T:a|e:t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each width gets a reader of its own, and both start from the same bytes.
    EXPECT_EQ(trace(*makeReader<wchar_t>(c.bytes)), c.wide);
    EXPECT_EQ(trace(*makeReader<char>(c.bytes)), c.narrow);
  }
}

// ------------------------------------------------------------ node sequences

struct DocumentCase {
  // A plain C string, so a document in this table cannot hold a zero character; tests that need
  // one use std::string with a length.
  const char* document;
  // The expected nodes in the notation of trace(), the same for both widths.
  const char* nodes;
};

template <typename CharT>
void expectNodes(const DocumentCase& c) {
  // Names the document and the width, as the two instantiations otherwise fail with the same
  // message.
  SCOPED_TRACE(std::string("document: ") + c.document + (sizeof(CharT) == 1 ? " (narrow)" : " (wide)"));
  auto reader = makeReader<CharT>(std::string(c.document));
  // Leaves just this helper when it fails; the caller's loop goes on with the next document.
  ASSERT_TRUE(reader);
  EXPECT_EQ(trace(*reader), c.nodes);
  // The end stays the end.
  EXPECT_FALSE(reader->read());
}

TEST(XMLReader, GivesTheNodesOfSmallDocuments) {
  // Tags are not matched against each other: "</a >" alone gives an end node, with the space kept
  // in its name, and an unclosed "<a>" gives no end. "<!DOCTYPE x>" counts as a comment and loses
  // two characters at each end, just as the dashes are cut from a real one, which leaves "CTYPE".
  const DocumentCase cases[] = {
      {"<a b='1'/>", "E:a[b=1]/|e:a"},
      {"<a/>", "E:a/|e:a"},
      {"<a/ >", "E:a/|e:a"},
      {"<a b='1'/", "E:a[b=1]/|e:a"},
      {"<a v=\"1\" w = 'two' />", "E:a[v=1,w=two]/|e:a"},
      {"<a v=\"it's\" w='say \"hi\"'>", "E:a[v=it's,w=say \"hi\"]"},
      // White space: two characters are formatting, three or more are text.
      {"<r>\n</r>", "E:r|e:r"},
      {"<r>\n    </r>", "E:r|T:\n    |e:r"},
      {"<r>xy</r>", "E:r|T:xy|e:r"},
      // Text before the first tag is a node, text after the last one is not.
      {"lead<a/>tail", "T:lead|E:a/|e:a"},
      {"<!-- a <b> c -->", "C: a <b> c "},
      {"<!---->", "C:"},
      {"<!DOCTYPE x>", "C:CTYPE"},
      {"<![CDATA[<x>]]>", "D:<x>"},
      {"<![CDATA[a]b]]c]]>", "D:a]b]]c"},
      {"<?xml version=\"1.0\"?><a/>", "U|E:a/|e:a"},
      {"</a >", "e:a "},
      {"< >", "E:"},
  };
  for (const DocumentCase& c : cases) {
    expectNodes<wchar_t>(c);
    expectNodes<char>(c);
  }
}

TEST(XMLReader, ReplacesTheSevenEntitiesInTextAndAttributeValuesOnly) {
  // An entity needs its semicolon, so in "&lt;&lt" the first is replaced and the second stays. The
  // result is not scanned again: "&amp;lt;" ends as "&lt;", and any further unescaping is left to
  // the caller.
  const DocumentCase cases[] = {
      {"<t>a &lt; b &amp;&amp; c</t>", "E:t|T:a < b && c|e:t"},
      {"<t>&lt;x</t>", "E:t|T:<x|e:t"},
      {"<t>&amp;&lt;&gt;&quot;&apos;&#10;&#13;</t>", "E:t|T:&<>\"'\n\r|e:t"},
      // Unknown entities and other numeric references stay as written.
      {"<t>x&unknown;y</t>", "E:t|T:x&unknown;y|e:t"},
      {"<t>&#65;&#x41;</t>", "E:t|T:&#65;&#x41;|e:t"},
      {"<t>a&amp</t>", "E:t|T:a&amp|e:t"},
      {"<t>&lt;&lt</t>", "E:t|T:<&lt|e:t"},
      // Replaced once: a doubly escaped sign keeps one level.
      {"<t>&amp;lt;</t>", "E:t|T:&lt;|e:t"},
      {"<a x='&lt;&amp;&#10;'/>", "E:a[x=<&\n]/|e:a"},
      // Not in comments, CDATA or names.
      {"<!--&amp;--><![CDATA[&lt;]]><a&amp;/>", "C:&amp;|D:&lt;|E:a&amp;/|e:a&amp;"},
  };
  for (const DocumentCase& c : cases) {
    expectNodes<wchar_t>(c);
    expectNodes<char>(c);
  }
}

// Truncated and hostile documents: every one ends its nodes early and
// quietly. A tag cut off inside its attribute list keeps the previous node's
// name and the attributes read so far.
TEST(XMLReader, EndsTruncatedOrHostileDocumentsWithoutHarm) {
  // In "<p>x</p><a b=\"1" the last node still carries the name "p", and the attribute cut off in
  // its value is left out. In "<a b='1' " the attribute was complete and is kept. Text with no tag
  // after it gives no node. A comment without its ">" loses three characters at the end instead of
  // two, so " abcdef" gives " abc".
  const DocumentCase cases[] = {
      {"", ""},
      {"<", "E:"},
      {"<a", "E:"},
      {"<a ", "E:"},
      {"<a b", "E:"},
      {"<a b=", "E:"},
      {"<a b='", "E:"},
      {"<a b='1", "E:"},
      {"<a b='1' ", "E:[b=1]"},
      {"<a b c d>", "E:"},
      {"<p>x</p><a b=\"1", "E:p|T:x|e:p|E:p"},
      {"<!", "C:"},
      {"<!-", "C:"},
      {"<!>", "C:"},
      {"<!-->", "C:"},
      {"<!-- abcdef", "C: abc"},
      {"<![", "D:"},
      {"<![CDATA[", "D:"},
      {"<![CDATA[abc", "D:"},
      {"<![CDATA[abc]]", "D:"},
      {"<a>x</a><![CDA", "E:a|T:x|e:a|D:a"},
      {"</", "e:"},
      {"</a", "e:a"},
      {"<?", "U"},
      {"<?xml", "U"},
      {"&", ""},
      {"<a>&", "E:a"},
      {"<a>text", "E:a"},
      {"<<<<", "E:"},
      {">>>>", ""},
  };
  for (const DocumentCase& c : cases) {
    expectNodes<wchar_t>(c);
    expectNodes<char>(c);
  }
}

TEST(XMLReader, EndsTruncatedWideUnitsWithoutHarm) {
  // Complete documents, to which the cases below add stray bytes that do not fill a whole unit.
  const std::string utf16 = encode(U"<a/>", ETF_UTF16_LE);
  const std::string utf32le = encode(U"<a/>", ETF_UTF32_LE);
  const std::string utf32be = encode(U"<a/>", ETF_UTF32_BE);
  // A partial last unit reads as if zero-padded; nothing past it is touched.
  struct Case {
    // Literals with zero bytes are given their length: "<a>", the zero and "<b/>" make 8
    // characters. Without it the string would stop at the zero.
    std::string bytes;
    const char* nodes;
  };
  // A lone "<" byte after the UTF-16 text pads to a full "<" and starts a cut-off tag, which
  // reports the previous name; hence the second "E:a". A file holding nothing but its mark has no
  // nodes.
  const Case wideCases[] = {
      {std::string("\xFF\xFE", 2), ""},
      {std::string("\xFE\xFF", 2), ""},
      {std::string("\xFF\xFE\x00\x00", 4), ""},
      {std::string("\x00\x00\xFE\xFF", 4), ""},
      {utf16 + "x", "E:a/|e:a"},
      {utf32le + "x", "E:a/|e:a"},
      {utf32le + "x\x01", "E:a/|e:a"},
      {utf32le + "x\x01\x02", "E:a/|e:a"},
      {utf32be + "x", "E:a/|e:a"},
      {utf32be + std::string("\x00\x00\x00", 3), "E:a/|e:a"},
      {encode(U"<a>", ETF_UTF16_LE) + std::string(1, '<'), "E:a|E:a"},
      // A zero character ends the text wherever it stands.
      {std::string("<a>\0<b/>", 8), "E:a"},
      {encode(std::u32string(U"<a>\0<b/>", 8), ETF_UTF16_BE), "E:a"},
      {encode(std::u32string(U"<a>\0<b/>", 8), ETF_UTF32_LE), "E:a"},
  };
  for (const Case& c : wideCases) {
    // The size identifies the case, since the bytes themselves do not print well.
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(trace(*makeReader<wchar_t>(c.bytes)), c.nodes);
    EXPECT_EQ(trace(*makeReader<char>(c.bytes)), c.nodes);
  }
}

TEST(XMLReader, ReadsDeepAndWideDocumentsWithoutRecursion) {
  std::string deep;
  // 20000 nested starts without a single end; a reader that recursed per level could run out of
  // stack here.
  for (int i = 0; i < 20000; ++i) deep += "<a>";
  std::string wide = "<a";
  // Attribute i is named n<i> and has the value i, so a lookup by name and one by index can be
  // checked against the same number.
  for (int i = 0; i < 5000; ++i) wide += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
  wide += "/>";
  auto deepReader = makeReader<char>(deep);
  // Counting until the first failure also shows that the missing end tags do not stop the reader
  // early.
  int elements = 0;
  while (deepReader->readToNextElement()) ++elements;
  EXPECT_EQ(elements, 20000);

  auto wideReader = makeReader<wchar_t>(wide);
  ASSERT_TRUE(wideReader->read());
  EXPECT_EQ(wideReader->getAttributeCount(), 5000);
  EXPECT_STREQ(wideReader->getAttributeValue(L"n4999"), L"4999");
  // Index 4321 must give 4321, which shows that the attributes stay in document order.
  EXPECT_EQ(wideReader->getAttributeValueAsInt(4321), 4321);
}

// ------------------------------------------------------------- attributes

TEST(XMLReader, AnswersAttributeQueriesByNameAndIndex) {
  // "v" appears twice on purpose: both are counted, which makes three, but a lookup by name stops
  // at the first.
  auto reader = makeReader<char>(std::string("<a v=\"1\" w='two' v='3'/>"));
  ASSERT_TRUE(reader->read());
  EXPECT_EQ(reader->getAttributeCount(), 3);
  EXPECT_STREQ(reader->getAttributeValue("v"), "1");  // the first of the name
  EXPECT_STREQ(reader->getAttributeValue("w"), "two");
  EXPECT_EQ(reader->getAttributeValue("W"), nullptr);  // case matters
  EXPECT_EQ(reader->getAttributeValue("missing"), nullptr);
  // The Safe form gives an empty string where the plain one gives null, so its result can be used
  // without a check.
  EXPECT_STREQ(reader->getAttributeValueSafe("missing"), "");
  EXPECT_STREQ(reader->getAttributeValueSafe("w"), "two");
  EXPECT_STREQ(reader->getAttributeName(1), "w");
  // The valid indices are 0 to 2. One past the end and a negative one both give null instead of
  // reaching outside the list.
  EXPECT_EQ(reader->getAttributeName(3), nullptr);
  EXPECT_EQ(reader->getAttributeName(-1), nullptr);
  EXPECT_EQ(reader->getAttributeValue(3), nullptr);
  // nullptr converts to a pointer but not to an integer, so this calls the lookup by name.
  EXPECT_EQ(reader->getAttributeValue(nullptr), nullptr);
  EXPECT_EQ(reader->getAttributeValueAsInt("v"), 1);
  EXPECT_EQ(reader->getAttributeValueAsInt("missing"), 0);
  // Number queries on a missing attribute give zero, for a bad index as for an unknown name.
  EXPECT_EQ(reader->getAttributeValueAsFloat(7), 0.0f);
  ASSERT_TRUE(reader->read());
  // The end node has no attributes, even though the same name had three of them one read earlier.
  EXPECT_EQ(reader->getAttributeCount(), 0);
  EXPECT_EQ(reader->getAttributeValue("v"), nullptr);
}

TEST(XMLReader, ReadsAttributeNumbersLikeTheCLibrary) {
  // One value string with both expected readings. The integer follows from the floating-point one,
  // cut toward zero: "2.9" gives 2 and "-2.9" gives -2.
  struct Case {
    const char* value;
    int32_t asInt;
    float asFloat;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // In "  +3.5e1xyz" the blanks and the sign are accepted, the exponent counts and parsing stops
  // at "x", so the integer is 35; a plain integer parse would stop at 3. Text without a leading
  // number, such as "abc" or "--1", gives 0.
  const Case cases[] = {
      {"2.9", 2, 2.9f},
      {"-2.9", -2, -2.9f},
      {"  +3.5e1xyz", 35, 35.0f},
      {"0x10", 16, 16.0f},
      {".5", 0, 0.5f},
      {"abc", 0, 0.0f},
      {"", 0, 0.0f},
      {"--1", 0, 0.0f},
      // Out of the 32-bit range or not a number: held at the range's ends, 0.
      {"1e10", std::numeric_limits<int32_t>::max(), 1e10f},
      {"-1e10", std::numeric_limits<int32_t>::min(), -1e10f},
      {"1e400", std::numeric_limits<int32_t>::max(), inf},
      {"-1e400", std::numeric_limits<int32_t>::min(), -inf},
      {"1e-400", 0, 0.0f},
      {"nan", 0, std::numeric_limits<float>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The value goes between single quotes, so a case must not contain one.
    const std::string document = std::string("<a v='") + c.value + "'/>";
    auto narrow = makeReader<char>(document);
    auto wide = makeReader<wchar_t>(document);
    ASSERT_TRUE(narrow->read() && wide->read());
    EXPECT_EQ(narrow->getAttributeValueAsInt("v"), c.asInt);
    // The literal 0 is an exact match for the index overload, so this asks for the first attribute
    // and not for a null name.
    EXPECT_EQ(narrow->getAttributeValueAsInt(0), c.asInt);
    EXPECT_EQ(wide->getAttributeValueAsInt(L"v"), c.asInt);
    EXPECT_EQ(wide->getAttributeValueAsInt(0), c.asInt);
    // NaN is unequal to itself, so this case needs isnan instead of a comparison.
    if (std::isnan(c.asFloat)) {
      EXPECT_TRUE(std::isnan(narrow->getAttributeValueAsFloat("v")));
      EXPECT_TRUE(std::isnan(wide->getAttributeValueAsFloat(0)));
    } else {
      EXPECT_EQ(narrow->getAttributeValueAsFloat("v"), c.asFloat);
      EXPECT_EQ(narrow->getAttributeValueAsFloat(0), c.asFloat);
      EXPECT_EQ(wide->getAttributeValueAsFloat(L"v"), c.asFloat);
      EXPECT_EQ(wide->getAttributeValueAsFloat(0), c.asFloat);
    }
  }
  // A wide value is narrowed to its low bytes first: U+0132 reads as "2".
  auto wide = makeReader<wchar_t>(encode(U"<a v='\u0132'/>", ETF_UTF16_LE));
  ASSERT_TRUE(wide->read());
  EXPECT_EQ(wide->getAttributeValueAsInt(L"v"), 2);
}

// ------------------------------------------------------- files and lifetime

// A read file whose size or read fails, as a broken file would.
class BrokenReadFile : public IReadFile {
 public:
  // The size may be negative, to stand for a file whose length cannot be found.
  BrokenReadFile(int32_t size, bool readFails) : mSize(size), mReadFails(readFails) {}
  int32_t read(void* buffer, uint32_t size) override {
    // Zero bytes delivered, although getSize() promised more.
    if (mReadFails) return 0;
    // When reads work, the buffer is filled with tag openers, so a reader that wrongly parsed it
    // would produce nodes and fail the test.
    std::memset(buffer, '<', size);
    return static_cast<int32_t>(size);
  }
  // The remaining operations refuse or return fixed values; size and read are the two that the
  // test varies.
  bool readAsync(void*, uint32_t, uint32_t, AsyncCallback, void*) override { return false; }
  bool seek(int32_t, bool) override { return false; }
  IReadFilePtr clone(bool) override { return nullptr; }
  int32_t getSize() const override { return mSize; }
  int32_t getPos() const override { return 0; }
  const char* getFileName() const override { return "broken"; }
  void setFileName(const char*) override {}
  const char* getFullPath() const override { return "broken"; }

 private:
  int32_t mSize;
  bool mReadFails;
};

TEST(XMLReader, UnreadableFileGivesAReaderWithoutNodes) {
  // Two kinds of failure are tried per width: size -1 with working reads, where just the size is
  // wrong, and size 16 with failing reads, where just the data is missing.
  for (const bool wide : {false, true}) {
    for (const auto& file :
         {IReadFilePtr(new BrokenReadFile(-1, false)), IReadFilePtr(new BrokenReadFile(16, true))}) {
      // The two readers have no common type here, so each width needs its own branch.
      if (wide) {
        auto reader = createWideXMLReader(file);
        ASSERT_TRUE(reader);
        EXPECT_FALSE(reader->read());
        EXPECT_EQ(reader->getNodeType(), EXN_NONE);
        // Before any node the name is an empty string and not null, so it can be compared
        // directly.
        EXPECT_STREQ(reader->getNodeName(), L"");
      } else {
        auto reader = createNarrowXMLReader(file);
        ASSERT_TRUE(reader);
        EXPECT_FALSE(reader->read());
        EXPECT_FALSE(reader->readToNextElement());
      }
    }
  }
  // No file at all gives no reader, unlike a broken file, which gives one that has no nodes.
  // Callers have to check the pointer in this case.
  EXPECT_FALSE(createWideXMLReader(nullptr));
  EXPECT_FALSE(createNarrowXMLReader(nullptr));
}

TEST(XMLReader, KeepsNoReferenceToItsFile) {
  IReadFilePtr file = memoryFile("<a/>");
  auto reader = createWideXMLReader(file);
  // The count is back at the test's own reference, so the text has been loaded by the time the
  // reader is returned.
  EXPECT_EQ(file->getReferenceCount(), 1);
  EXPECT_EQ(reader->getReferenceCount(), 1);
  // Drops the last reference before the first read(); the nodes below can then come from nothing
  // but the reader's own copy.
  file.reset();
  EXPECT_EQ(trace(*reader), "E:a/|e:a");
}

// What the engine writer wrote reads back through the wide reader.
TEST(XMLReader, ReadsBackTheWritersGoldenFile) {
  const std::string bytes =
      lanthorn::test::ReadAll(std::string(LANTHORN_TEST_DATA_DIR) + "/xml/writerAllForms.xml");
  // Catches a missing or empty data file here, instead of as a confusing failure in the node
  // checks.
  ASSERT_FALSE(bytes.empty());
  auto reader = makeReader<wchar_t>(bytes);
  EXPECT_EQ(reader->getSourceFormat(), ETF_UTF16_LE);
  // From here on the calls follow the order of nodes in the file, so a node added to it or removed
  // from it shifts the checks after it. The first node is the XML declaration, which reads as
  // EXN_UNKNOWN.
  ASSERT_TRUE(reader->read());
  EXPECT_EQ(reader->getNodeType(), EXN_UNKNOWN);
  ASSERT_TRUE(reader->read());
  EXPECT_EQ(reader->getNodeType(), EXN_COMMENT);
  // Entities stay as written in comments, so the escaped form is expected here, while the
  // attribute values further down come back unescaped.
  EXPECT_STREQ(reader->getNodeData(), L"made by &lt;tests&gt; &amp; &quot;friends&quot;");
  // Skips everything that is not an element start, such as formatting text between the tags.
  ASSERT_TRUE(reader->readToNextElement());
  EXPECT_STREQ(reader->getNodeName(), L"attributes");
  ASSERT_TRUE(reader->readToNextElement());
  EXPECT_STREQ(reader->getAttributeValue(L"value"), L"a<b & \"c\"");
  ASSERT_TRUE(reader->readToNextElement());
  EXPECT_STREQ(reader->getAttributeValue(L"value"), L"it's\nline\r2>1");
  ASSERT_TRUE(reader->readToNextElement());
  EXPECT_STREQ(reader->getAttributeValueSafe(L"name"), L"inner");
  ASSERT_TRUE(reader->readToNextElement());
  EXPECT_EQ(reader->getAttributeCount(), 3);
  EXPECT_STREQ(reader->getAttributeName(2), L"fifth");
  ASSERT_TRUE(reader->readToNextElement());
  EXPECT_STREQ(reader->getNodeName(), L"list");
  ASSERT_TRUE(reader->readToNextElement());
  // A plain read() after moving onto the element, since readToNextElement() would pass over its
  // text.
  ASSERT_TRUE(reader->read());
  EXPECT_EQ(reader->getNodeType(), EXN_TEXT);
  // Written as two units because the wide reader keeps the surrogates D83D DE00 of U+1F600 apart,
  // even where wchar_t could hold the whole character.
  EXPECT_STREQ(reader->getNodeData(), L"caf\u00e9 \xD83D\xDE00 ok");
}

}  // namespace
