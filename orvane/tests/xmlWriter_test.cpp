// The engine XML writer's bytes: UTF-16LE with mark, CR LF, tab indentation,
// its escape table, checked byte for byte against golden files.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CWriteFile.h"
#include "orvane/io/CXMLWriter.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace {

using orvane::io::CXMLWriter;
using orvane::io::IWriteFile;
using orvane::io::IWriteFilePtr;

using orvane::io::CMemoryWriteFile;

// What the writer wrote into the memory file.
std::string xmlWriterBytes(const CMemoryWriteFile& file) {
  // getData may be null when nothing was written, so that case becomes an empty string. The length
  // comes from getSize and not from a terminator, because UTF-16LE text is full of zero bytes: "a"
  // is 61 00.
  const auto* data = reinterpret_cast<const char*>(file.getData());
  return data == nullptr ? std::string() : std::string(data, file.getSize());
}

// The engine's memory write file, counting the writes and flushes it gets.
class CCountingMemoryWriteFile : public CMemoryWriteFile {
 public:
  // Counts the call, then passes it on, so the bytes still land in the memory file and can be
  // compared.
  orvane::s32 write(const void* buffer, orvane::u32 size) override {
    ++writes;
    return CMemoryWriteFile::write(buffer, size);
  }
  // Only counts; the call is not handed on to the base class.
  void flush() override { ++flushes; }

  int flushes = 0;
  int writes = 0;
};

std::string golden(const char* name) {
  return lanthorn::test::ReadAll(std::string(LANTHORN_TEST_DATA_DIR) + "/xml/" + name);
}

// Characters as UTF-16LE bytes, for expectations written as plain text.
std::string utf16(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    // Low byte first, then high byte: U+00E9 becomes E9 00. Surrogates are not combined, so a pair
    // gives four bytes, unit by unit.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Each test gets a fresh fixture, so counts, mark and the writer's indentation start from zero.
// The file is declared before the writer because the writer's initializer uses it.
struct WriterFixture : ::testing::Test {
  boost::intrusive_ptr<CCountingMemoryWriteFile> file{new CCountingMemoryWriteFile};
  boost::intrusive_ptr<CXMLWriter> writer{new CXMLWriter(file, false)};
  // What was written since the last clearWritten.
  std::string written() const { return xmlWriterBytes(*file).substr(mark); }
  // Moves the mark only. The file keeps its bytes and the writer its open elements, so a test can
  // go on at the same depth and compare just the new output.
  void clearWritten() { mark = file->getSize(); }
  size_t mark = 0;
};

TEST_F(WriterFixture, WritesTheDocumentedSequenceByteForByte) {
  writer->writeXMLHeader();
  writer->writeElement(L"root", false);
  writer->writeLineBreak();
  writer->writeElement(L"item", true, L"x", L"1");
  writer->writeLineBreak();
  writer->writeClosingTag(L"root");
  writer->writeLineBreak();

  const std::string expected = golden("writerExample.xml");
  // Checked on its own, so an empty golden file is not mistaken for a difference in the writer's
  // output.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(xmlWriterBytes(*file), expected);
}

// The same bytes reach the disk through an engine write file.
TEST(XMLWriter, WritesTheGoldenBytesToAFileOnDisk) {
  lanthorn::test::ScopedTempDir folder;
  const std::string path = (folder.path() / "example.xml").string();
  {
    // The writer holds its own reference to the file, so both must be gone before the path is read
    // back. The last line break comes after the closing tag's flush and might not be on disk until
    // then.
    IWriteFilePtr file = orvane::io::createWriteFile(path.c_str(), false, false);
    ASSERT_TRUE(file);
    boost::intrusive_ptr<CXMLWriter> writer(new CXMLWriter(file, false));
    writer->writeXMLHeader();
    writer->writeElement(L"root", false);
    writer->writeLineBreak();
    writer->writeElement(L"item", true, L"x", L"1");
    writer->writeLineBreak();
    writer->writeClosingTag(L"root");
    writer->writeLineBreak();
  }
  EXPECT_EQ(lanthorn::test::ReadAll(path), golden("writerExample.xml"));
}

TEST_F(WriterFixture, WritesEveryFormEscapedAndIndentedByteForByte) {
  writer->writeXMLHeader();
  writer->writeComment(L"made by <tests> & \"friends\"");
  writer->writeLineBreak();
  writer->writeElement(L"attributes", false);
  writer->writeLineBreak();
  writer->writeElement(L"string", true, L"name", L"quote", L"value", L"a<b & \"c\"");
  writer->writeLineBreak();
  writer->writeElement(L"string", true, L"name", L"apostrophe", L"value", L"it's\nline\r2>1");
  writer->writeLineBreak();
  // Opened at depth one, so it gets one tab; what follows inside it gets two, until its closing
  // tag, which stands at one tab again.
  writer->writeElement(L"group", false, L"name", L"inner");
  writer->writeLineBreak();
  // Only the pairs with both a name and a value are written.
  writer->writeElement(L"pairs", true, L"first", L"1", nullptr, L"skipped", L"third", L"3", L"fourth",
                       nullptr, L"fifth", L"5");
  writer->writeLineBreak();
  // Three names and two values: two attributes.
  writer->writeElement(L"list", true, {L"count", L"value0", L"value1"}, {L"2", L"x"});
  writer->writeLineBreak();
  writer->writeElement(L"text", false);
  // A character beyond 16 bits goes out as its surrogate pair.
  writer->writeText(L"caf\u00e9 \U0001F600 ok");
  // The text before it keeps this closing tag on the same line without tabs, so no blank is added
  // to the element's content.
  writer->writeClosingTag(L"text");
  writer->writeLineBreak();
  writer->writeElement(L"empty", false, L"v", L"");
  writer->writeLineBreak();
  writer->writeClosingTag(L"empty");
  writer->writeLineBreak();
  writer->writeClosingTag(L"group");
  writer->writeLineBreak();
  writer->writeClosingTag(L"attributes");
  writer->writeLineBreak();

  const std::string expected = golden("writerAllForms.xml");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(xmlWriterBytes(*file), expected);
}

// What XML cannot carry is changed as little as possible: a blank between
// hyphens in comments and after a final one, U+FFFD for characters no XML 1.0
// document may hold.
struct WellFormedCase {
  const char* name;
  // Selects the writer call in WriteCase. For ATTRIBUTE the input is the value alone, while
  // expected holds the complete element around it.
  enum { COMMENT, TEXT, ATTRIBUTE } form;
  std::wstring input;
  std::u16string expected;
};

// Expected values are the whole output of one call. Three hyphens, for example, come out as
// hyphen, blank, three times over, so no two hyphens touch and the last does not run into the
// comment's end. The split literals in the control character case are needed: a hex escape takes
// every hex digit after it, so \x01 followed directly by b would be the single character 0x1B.
const WellFormedCase kWellFormedCases[] = {
    {"double hyphen in a comment", WellFormedCase::COMMENT, L"a--b", u"<!--a- -b-->"},
    {"comment of hyphens", WellFormedCase::COMMENT, L"---", u"<!--- - - -->"},
    {"comment ending in a hyphen", WellFormedCase::COMMENT, L"end-", u"<!--end- -->"},
    {"single hyphens in a comment stay", WellFormedCase::COMMENT, L"-a-b", u"<!---a-b-->"},
    {"control characters in a comment", WellFormedCase::COMMENT, L"x\x07y", u"<!--x\uFFFDy-->"},
    {"control characters in text", WellFormedCase::TEXT, L"a\x01" L"b\x0B\x0C\x1F" L"c\td",
     u"a\uFFFDb\uFFFD\uFFFD\uFFFDc\td"},
    {"noncharacters in a value", WellFormedCase::ATTRIBUTE, L"\xFFFE\xFFFFz", u"<e v=\"\uFFFD\uFFFDz\" />"},
    {"lone surrogates in text", WellFormedCase::TEXT, L"\xD800x\xDC00", u"\uFFFDx\uFFFD"},
    {"surrogates in the wrong order", WellFormedCase::TEXT, L"\xDE00\xD83D", u"\uFFFD\uFFFD"},
    {"a pair already in 16-bit units stays", WellFormedCase::TEXT, L"\xD83D\xDE00", u"\xD83D\xDE00"},
};

// Shared by the byte comparison and the xmllint test, so both judge the output of the same calls.
void WriteCase(CXMLWriter& writer, const WellFormedCase& c) {
  switch (c.form) {
    case WellFormedCase::COMMENT:
      writer.writeComment(c.input.c_str());
      break;
    case WellFormedCase::TEXT:
      writer.writeText(c.input.c_str());
      break;
    case WellFormedCase::ATTRIBUTE:
      writer.writeElement(L"e", true, L"v", c.input.c_str());
      break;
  }
}

TEST_F(WriterFixture, ReplacesWhatXmlCannotCarryWithTheLeastChange) {
  for (const WellFormedCase& c : kWellFormedCases) {
    SCOPED_TRACE(c.name);
    // One writer serves the whole table, so a case's output starts at the size the file had before
    // it. No case leaves an element open, which is why the expected strings hold no tabs.
    const size_t before = file->getSize();
    WriteCase(*writer, c);
    EXPECT_EQ(xmlWriterBytes(*file).substr(before), utf16(c.expected));
  }
}

TEST(XMLWriter, EveryDocumentItWritesIsWellFormedForAnOutsideReader) {
  // Without this check a missing xmllint would fail every case below as though its document were
  // malformed.
  ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0) << "xmllint (libxml2-utils) is needed";
  lanthorn::test::ScopedTempDir folder;
  for (const WellFormedCase& c : kWellFormedCases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder.path() / "case.xml").string();
    {
      // The scope releases writer and file before xmllint opens the path.
      IWriteFilePtr file = orvane::io::createWriteFile(path.c_str(), false, false);
      ASSERT_TRUE(file);
      boost::intrusive_ptr<CXMLWriter> writer(new CXMLWriter(file, false));
      writer->writeXMLHeader();
      // Text may not stand outside the root element in a well-formed document, so each case is
      // wrapped in one.
      writer->writeElement(L"root", false);
      WriteCase(*writer, c);
      writer->writeClosingTag(L"root");
      writer->writeLineBreak();
    }
    // The exit status is the verdict: xmllint returns 0 when the document parses. The quotes keep
    // a path with blanks in one piece.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0);
  }
}

TEST_F(WriterFixture, HeaderAndLineBreakHaveTheirFixedSizes) {
  writer->writeXMLHeader();
  // Two bytes of mark, 21 characters of declaration at two bytes each, and four bytes of CR LF: 2
  // + 42 + 4 = 48.
  ASSERT_EQ(written().size(), 2u + 2u * 21u + 4u);
  EXPECT_EQ(written().substr(0, 2), std::string("\xFF\xFE", 2));
  clearWritten();
  writer->writeLineBreak();
  EXPECT_EQ(written(), utf16(u"\r\n"));
}

// The mark belongs to writeXMLHeader; the first write of another kind does not add it.
TEST_F(WriterFixture, WritesNoMarkWithoutHeader) {
  writer->writeElement(L"a", true);
  EXPECT_EQ(written(), utf16(u"<a />"));
}

TEST_F(WriterFixture, IndentsByOpenElementsAndNotAfterText) {
  writer->writeElement(L"a", false);
  writer->writeElement(L"b", false);
  writer->writeLineBreak();
  writer->writeClosingTag(L"b");
  // An element is indented by the elements open before it: a gets no tab, b gets one. A closing
  // tag leaves its own level first, so the end of b has one tab again.
  EXPECT_EQ(written(), utf16(u"<a>\t<b>\r\n\t</b>"));

  clearWritten();
  writer->writeElement(L"e", false);
  writer->writeText(L"text");
  writer->writeClosingTag(L"e");
  EXPECT_EQ(written(), utf16(u"\t<e>text</e>"));
  // A comment counts as text too.
  clearWritten();
  writer->writeElement(L"c", false);
  writer->writeComment(L"x");
  writer->writeClosingTag(L"c");
  // The tab before c also shows that the text inside e no longer counts once e is closed; a is
  // still open, hence one tab.
  EXPECT_EQ(written(), utf16(u"\t<c><!--x--></c>"));
}

// The depth stays at zero after two surplus closing tags, so z is written without a tab.
TEST_F(WriterFixture, ClosingMoreTagsThanOpenedWritesNoIndentation) {
  writer->writeClosingTag(L"x");
  writer->writeClosingTag(L"y");
  writer->writeElement(L"z", true);
  EXPECT_EQ(written(), utf16(u"</x></y><z />"));
}

// Long values and texts, escaped and beyond the 16-bit range many times over,
// come out whole, each call's bytes handed to the file in one write.
TEST_F(WriterFixture, LongValuesAndTextsComeOutWholeInOneWriteEach) {
  std::wstring value;
  std::u16string escaped;
  // One round adds 33 UTF-16 units to the escaped form: 1 + 5 + 4 + 4 + 6 + 5 + 5 + 1 + 2, the
  // last being a surrogate pair. 3000 rounds make 99000 units, or 198000 bytes, for a single
  // value.
  for (int i = 0; i < 3000; ++i) {
    value += L"a&<>\"\n\r\u00E9\U0001F525";
    escaped += u"a&amp;&lt;&gt;&quot;&#10;&#13;\u00E9\U0001F525";
  }
  writer->writeElement(L"root", false);
  writer->writeElement(L"e", true, L"v", value.c_str());
  // One write for root and one for e, however long the value is.
  EXPECT_EQ(file->writes, 2);
  writer->writeElement(L"f", true, std::vector<std::wstring>{L"v", L"w"}, std::vector<std::wstring>{value, L"1"});
  EXPECT_EQ(file->writes, 3);
  // Text is escaped as values are, quotes and line ends included, so the same expected string
  // serves for both.
  writer->writeText(value.c_str());
  EXPECT_EQ(file->writes, 4);
  writer->writeClosingTag(L"root");
  EXPECT_EQ(file->writes, 5);
  EXPECT_EQ(written(), utf16(u"<root>\t<e v=\"" + escaped + u"\" />\t<f v=\"" + escaped + u"\" w=\"1\" />" +
                               escaped + u"</root>"));
}

TEST_F(WriterFixture, ClosingTagFlushesTheFile) {
  writer->writeElement(L"a", false);
  // Opening an element does not flush; only the closing tag below raises the count.
  EXPECT_EQ(file->flushes, 0);
  writer->writeClosingTag(L"a");
  EXPECT_EQ(file->flushes, 1);
}

TEST_F(WriterFixture, EmptyArgumentsWriteNothing) {
  writer->writeElement(nullptr, false);
  writer->writeElement(L"", true, L"a", L"b");
  // The vector types are spelled out because a one-item brace list could also initialize a plain
  // string pointer and reach the other overload.
  writer->writeElement(nullptr, false, std::vector<std::wstring>{L"a"}, std::vector<std::wstring>{L"b"});
  writer->writeText(nullptr);
  writer->writeComment(nullptr);
  writer->writeClosingTag(nullptr);
  EXPECT_TRUE(written().empty());
  // Nothing was opened: the next element is not indented.
  writer->writeElement(L"a", false);
  EXPECT_EQ(written(), utf16(u"<a>"));
}

// The test passes when every call returns; there is no output to compare.
TEST(XMLWriter, WithoutAFileEveryCallDoesNothing) {
  boost::intrusive_ptr<CXMLWriter> writer(new CXMLWriter(nullptr, false));
  writer->writeXMLHeader();
  writer->writeElement(L"a", false, L"b", L"c");
  writer->writeElement(L"a", false, std::vector<std::wstring>{L"b"}, std::vector<std::wstring>{L"c"});
  writer->writeText(L"t");
  writer->writeComment(L"t");
  writer->writeClosingTag(L"a");
  writer->writeLineBreak();
  SUCCEED();
}

TEST(XMLWriter, HoldsItsOwnFileReferenceAndStartsCountAsAsked) {
  boost::intrusive_ptr<CMemoryWriteFile> file(new CMemoryWriteFile);
  EXPECT_EQ(file->getReferenceCount(), 1);
  {
    boost::intrusive_ptr<CXMLWriter> writer(new CXMLWriter(file, false));
    EXPECT_EQ(writer->getReferenceCount(), 1);
    // One reference is the test's, the other the writer's; the writer gives its own back when
    // destroyed.
    EXPECT_EQ(file->getReferenceCount(), 2);
  }
  EXPECT_EQ(file->getReferenceCount(), 1);

  // With true the count starts at one, owned by the caller, so the raw pointer must be released
  // with drop. With false it is the intrusive_ptr that takes the first reference.
  CXMLWriter* owned = new CXMLWriter(file, true);
  EXPECT_EQ(owned->getReferenceCount(), 1);
  // drop returns true when it destroyed the object, which also returns the writer's file
  // reference.
  EXPECT_TRUE(owned->drop());
  EXPECT_EQ(file->getReferenceCount(), 1);
}

}  // namespace
