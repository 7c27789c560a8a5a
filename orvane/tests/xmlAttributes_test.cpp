// The XML form of attribute sets: written by CXMLAttributesWriter, read back
// by CXMLAttributesReader through the engine's XML writer and reader.
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "attributesTestSupport.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CXMLAttributesReader.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IXMLReader.h"

namespace orvane::io {
namespace {

using test::expectSameSet;
using test::FakeTextureLookup;
using test::MemoryWriteFile;

// Sets go out through the real writer into a memory file, and the raw bytes come back, byte-order
// mark included. A failed write is reported with EXPECT, because gtest's ASSERT macros need a
// function that returns void.
std::string writeXml(CAttributes& attributes, const wchar_t* elementName = L"attributes") {
  // Held by its own pointer, as the bytes are still needed after the writer has done its work.
  const boost::intrusive_ptr<MemoryWriteFile> file = new MemoryWriteFile();
  CXMLAttributesWriter writer(new CXMLWriter(file, false), true, elementName);
  EXPECT_TRUE(writer.write(&attributes));
  // The bytes are copied while the writer still exists, so whatever the test is to see must have
  // reached the file when write() returns.
  return file->bytes();
}

// UTF-16LE bytes as text, for comparing with a wide literal.
std::wstring decodeUtf16(const std::string& bytes) {
  std::wstring text;
  // Low byte first: E9 00 becomes 0x00E9. The casts to unsigned char keep a byte such as 0xE9 from
  // being sign-extended into the upper bits.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return text;
}

std::string encodeUtf16(const std::wstring& text) {
  // The little-endian mark comes first, since the XML reader picks the encoding from it.
  std::string bytes = "\xFF\xFE";
  // Two bytes per character, so the texts given here must stay at or below U+FFFF; higher bits
  // would be cut off where wchar_t is wider than 16 bits.
  for (wchar_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return bytes;
}

boost::intrusive_ptr<IXMLReader> readerOver(const std::string& bytes) {
  // The file gets its own copy of the bytes, so the string passed in need not outlive the reader.
  // Nothing here deletes the array; it is handed on to the memory file.
  auto* memory = new u8[bytes.size()];
  std::memcpy(memory, bytes.data(), bytes.size());
  return createWideXMLReader(
      createMemoryReadFile(memory, static_cast<u32>(bytes.size()), "memory.xml", true));
}

// With currentElementOnly false the outer element is searched for from the start of the document.
// elementName has to be the name the set was written under.
bool readXml(const std::string& bytes, CAttributes& attributes, bool currentElementOnly = false,
             const wchar_t* elementName = L"attributes") {
  CXMLAttributesReader reader(readerOver(bytes), currentElementOnly, elementName);
  return reader.read(&attributes);
}

// Checks the exact text, so a change in indentation, line ends, escaping or element order shows up
// here rather than in the round trip.
TEST(XMLAttributes, WritesOneElementPerAttributeAndNestsGroups) {
  CAttributes attributes;
  attributes.addInt("Id", 7);
  attributes.beginGroup("Light");
  attributes.addBool("On", true);
  attributes.addArray("Names", {L"a", L"b<"});
  attributes.endGroup();
  attributes.addString("Note", "x & \"y\"");

  // Attributes of a group come before its child groups: "Note" was added after the group "Light"
  // but stands ahead of it. An array spreads over count, value0, value1 and so on.
  EXPECT_EQ(decodeUtf16(writeXml(attributes)),
            L"\uFEFF<?xml version=\"1.0\"?>\r\n"
            L"<attributes>\r\n"
            L"\t<int name=\"Id\" value=\"7\" />\r\n"
            L"\t<string name=\"Note\" value=\"x &amp; &quot;y&quot;\" />\r\n"
            L"\t<group name=\"Light\">\r\n"
            L"\t\t<bool name=\"On\" value=\"true\" />\r\n"
            L"\t\t<stringwarray name=\"Names\" count=\"2\" value0=\"a\" value1=\"b&lt;\" />\r\n"
            L"\t</group>\r\n"
            L"</attributes>\r\n");
  // Writing descends into the groups, so the set must be back at its root afterwards, where it
  // stood before the call.
  EXPECT_STREQ(attributes.getGroupName(), "");
}

TEST(XMLAttributes, SetWithGroupsReadsBackEqual) {
  // Written and read sets share one lookup, so that a texture read back can be compared by pointer
  // with the one written.
  const boost::intrusive_ptr<FakeTextureLookup> textures = new FakeTextureLookup();
  textures->add("stone", "textures/stone.png", 4);
  // The null entry ends the list, as no length is passed with it. Index 2 stands for
  // "frustum_box", which is the name expected after reading.
  static const char* const kModes[] = {"false", "box", "frustum_box", nullptr};
  // The zero byte in the middle would cut the data short if it were handled as a C string.
  static const unsigned char kBytes[] = {0xDE, 0xAD, 0x00, 0x01};

  CAttributes written(textures);
  written.addInt("Id", -12);
  written.addFloat("Speed", 0.125f);
  written.addFloat("Tiny", 1e-5f);
  // Covers markup characters, line breaks, a two-byte UTF-8 character and U+1F642, which takes the
  // surrogate pair D83D DE42 in the file.
  written.addString("Name", "caf\xc3\xa9 <\"&'>\n\r\ttab \xf0\x9f\x99\x82");
  written.addString("Wide", L"wide \u00e9");
  written.addString("Empty", "");
  written.addBool("Visible", true);
  written.addEnum("AutomaticCulling", 2, kModes);
  written.addColor("Tint", video::SColor(0x80, 0x10, 0x20, 0xFF));
  written.addColorf("Glow", video::SColorf(0.1f, 0.2f, 0.3f, 1));
  written.beginGroup("Transform");
  written.addVector2d("UV", core::vector2df(0.3f, -7));
  written.addVector3d("Position", core::vector3df(1.5f, -2, 1e10f));
  written.addVector4d("V4", core::vector4df(1, 2, 3, 4));
  written.addVector2di("Cell", core::vector2di(-3, 4));
  written.addVector3di("Cell3", core::vector3di(1, 2, 3));
  // 2147483647 is the largest 32-bit value and has no exact float form; a detour through float
  // would turn it into 2147483648.
  written.addVector4di("Cell4", core::vector4di(1, 2, 3, 2147483647));
  written.addQuaternion("Rotation", core::quaternion(0.5f, 0.5f, 0.5f, 0.5f));
  // Opened inside "Transform", so two endGroup calls are needed before "Shapes" can start as its
  // sibling.
  written.beginGroup("Deeper");
  written.addMatrix("World", core::matrix4());
  written.addMatrix2("M2", core::matrix2());
  written.addMatrix3("M3", core::matrix3());
  written.endGroup();
  written.endGroup();
  written.beginGroup("Shapes");
  written.addRect("Area", core::rect<s32>(-1, 2, 30, 40));
  written.addBox3d("Box", core::aabbox3df(-1, -1, -1, 1, 1, 1));
  written.addPlane("Ground", core::plane3df(0, 1, 0, -0.5f));
  written.addTriangle("Face", core::triangle3df(core::vector3df(0, 0, 0), core::vector3df(1, 0, 0),
                                                core::vector3df(0, 1, 0)));
  written.addLine2d("L2", core::line2df(0, 0, 1, 2));
  written.addLine3d("L3", core::line3df(0, 0, 0, 1, 2, 3));
  // The empty string in the middle must keep its place; skipping it would move "th&ree" to index
  // 1.
  written.addArray("Tags", {L"one", L"", L"th&ree"});
  written.addArray("NoTags", {});
  written.addBinary("Blob", kBytes, 4);
  written.addTexture("Diffuse", textures->find("stone"));
  written.addTexture("NoTexture", video::ITexturePtr());
  written.addInt("Id", 2);  // the same name again, in order
  written.endGroup();
  // A group without any content must come back as a group too.
  written.beginGroup("Empty group");
  written.endGroup();

  CAttributes read(textures);
  read.addInt("stale", 1);  // reading starts from an empty set
  ASSERT_TRUE(readXml(writeXml(written), read));
  expectSameSet(written, read);

  EXPECT_STREQ(read.getAttributeAsEnumeration("AutomaticCulling"), "frustum_box");
  // beginGroup goes into the group that was read, as the texture found in it shows. Without the
  // matching endGroup, "Transform" would be looked for inside "Shapes" instead of at the root.
  read.beginGroup("Shapes");
  EXPECT_EQ(read.getAttributeAsTexture("Diffuse"), textures->find("stone"));
  // Zeroed first, so a call that fills in nothing fails the comparison below.
  unsigned char bytes[4] = {};
  read.getAttributeAsBinaryData("Blob", bytes, 4);
  EXPECT_EQ(std::memcmp(bytes, kBytes, 4), 0);
  read.endGroup();
  read.beginGroup("Transform");
  EXPECT_EQ(read.getAttributeAsVector3d("Position"), core::vector3df(1.5f, -2, 1e10f));
  read.endGroup();
}

TEST(XMLAttributes, LightsAndUserPointersDoNotPersist) {
  CAttributes written;
  written.addLight("Sun", new video::SLight());
  written.addUserPointer("Owner", reinterpret_cast<void*>(0x1234));
  written.addInt("Kept", 3);
  // The light appears with a fixed word instead of its data, and the pointer with an empty value,
  // so neither element holds enough to restore its attribute.
  const std::wstring text = decodeUtf16(writeXml(written));
  EXPECT_NE(text.find(L"<light name=\"Sun\" value=\"light\" />"), std::wstring::npos);
  EXPECT_NE(text.find(L"<userPointer name=\"Owner\" value=\"\" />"), std::wstring::npos);

  CAttributes read;
  ASSERT_TRUE(readXml(writeXml(written), read));
  // Three attributes were written, but the light and the pointer add nothing on reading.
  EXPECT_EQ(read.getAttributeCount(), 1u);
  EXPECT_EQ(read.getAttributeAsInt("Kept"), 3);
}

TEST(XMLAttributes, StringValuesAreUnescapedOnceMore) {
  // Older writers escaped text values before writing them: "&amp;lt;" in the
  // file is a "<", and so is a text that held "&lt;" itself.
  const std::string file = encodeUtf16(
      L"<attributes>"
      L"<string name=\"a\" value=\"1 &amp;lt; 2 &amp;amp; &amp;#47;x&amp;#10;\" />"
      L"<string name=\"b\" value=\"&#47;path&#13;\" />"
      L"</attributes>");
  // Two passes are at work: the XML reader turns "&amp;lt;" into "&lt;", then the attributes
  // reader turns that into "<". "&#47;" is not among the entities the XML reader replaces, so it
  // is the second pass that makes it a slash.
  CAttributes read;
  ASSERT_TRUE(readXml(file, read));
  EXPECT_EQ(read.getAttributeAsStringW("a"), L"1 < 2 & /x\n");
  EXPECT_EQ(read.getAttributeAsStringW("b"), L"/path\r");
}

TEST(XMLAttributes, CurrentElementOnlyNeedsTheOuterElement) {
  CAttributes written;
  written.addInt("x", 1);
  const std::string bytes = writeXml(written, L"settings");

  CAttributes read;
  {
    // A fresh XML reader stands before its first node, so there is no current element to match and
    // the read fails.
    CXMLAttributesReader reader(readerOver(bytes), true, L"settings");
    EXPECT_FALSE(reader.read(&read));
  }
  {
    // Kept in a local pointer, to move it onto the outer element first and to look at its position
    // after the set has been read.
    const boost::intrusive_ptr<IXMLReader> xml = readerOver(bytes);
    ASSERT_TRUE(xml->readToNextElement());
    CXMLAttributesReader reader(xml, true, L"settings");
    ASSERT_TRUE(reader.read(&read));
    EXPECT_EQ(read.getAttributeAsInt("x"), 1);
    // The reader stops at the outer closing tag.
    EXPECT_EQ(xml->getNodeType(), EXN_ELEMENT_END);
  }
  CAttributes other;
  // Without the restriction the same bytes need no positioning beforehand.
  ASSERT_TRUE(readXml(bytes, other, false, L"settings"));
  EXPECT_EQ(other.getAttributeAsInt("x"), 1);
}

TEST(XMLAttributes, MalformedGroupsAndCountsStayContained) {
  const std::string file = encodeUtf16(
      L"<attributes>"
      L"</group></group>"
      L"<int name=\"a\" value=\"1\" />"
      L"<group name=\"g\"><int name=\"b\" value=\"2\" /></group>"
      L"<stringwarray name=\"s\" count=\"2000000000\" value0=\"x\" />"
      L"<stringwarray name=\"n\" count=\"-4\" />"
      L"<unknown name=\"u\" value=\"1\" />"
      L"<group name=\"open\"><int name=\"c\" value=\"3\" />"
      L"</attributes>");
  CAttributes read;
  ASSERT_TRUE(readXml(file, read));
  // The stray closing tags left the root alone, and the unclosed group is
  // closed at the end.
  EXPECT_STREQ(read.getGroupName(), "");
  // "g" and "open" both count, although "open" has no closing tag of its own.
  EXPECT_EQ(read.getGroupCount(), 2u);
  EXPECT_EQ(read.getAttributeAsInt("a"), 1);
  EXPECT_FALSE(read.existsAttribute("u"));
  EXPECT_EQ(read.getAttributeAsArray("n").size(), 0u);
  const std::vector<std::wstring> items = read.getAttributeAsArray("s");
  // The count claims two billion items but one value is present. The bound shows that the size
  // follows the values found, not the number in the file.
  ASSERT_LE(items.size(), 4u);
  EXPECT_EQ(items[0], L"x");
  // Enters by index: group 0 is "g", the first in the file.
  read.enterGroup(0);
  EXPECT_EQ(read.getAttributeAsInt("b"), 2);
}

TEST(XMLAttributes, OnlyExactElementNamesAddAnAttribute) {
  // Names that differ from a kind by case, by a letter more or less, or by
  // sharing its first letters add nothing; the exact names each add one.
  const wchar_t* const kNearNames[] = {L"Float", L"floa", L"floats", L"i",       L"integer", L"vector3",
                                       L"vector", L"matri", L"matrix4", L"colo",  L"colorff", L"line",
                                       L"Group",  L"strin", L"strings", L"enums", L"attribute"};
  for (const wchar_t* name : kNearNames) {
    // Copying wide characters one by one into a narrow string is enough here, because the names
    // are plain ASCII.
    SCOPED_TRACE(testing::Message() << std::string(name, name + std::wcslen(name)));
    CAttributes read;
    ASSERT_TRUE(readXml(encodeUtf16(std::wstring(L"<attributes><") + name + L" name=\"x\" value=\"1\" />"
                                    L"</attributes>"),
                        read));
    EXPECT_EQ(read.getAttributeCount(), 0u);
  }
  // text is the expected string form. An empty one, as for matrix2, means that just the count and
  // the name are checked.
  const struct {
    const wchar_t* element;
    const wchar_t* value;
    const char* text;
  } kExact[] = {{L"float", L"1.5", "1.5"},       {L"int", L"-3", "-3"},          {L"bool", L"true", "true"},
                {L"string", L"a b", "a b"},      {L"enum", L"box", "box"},       {L"matrix2", L"1, 0, 0, 1", ""},
                {L"vector2d", L"1, 2", "1, 2"}, {L"vector2di", L"1, 2", "1, 2"}, {L"line2d", L"0, 0, 1, 1", "0, 0, 1, 1"}};
  for (const auto& c : kExact) {
    SCOPED_TRACE(testing::Message() << std::string(c.element, c.element + std::wcslen(c.element)));
    CAttributes read;
    ASSERT_TRUE(readXml(encodeUtf16(std::wstring(L"<attributes><") + c.element + L" name=\"x\" value=\"" + c.value +
                                    L"\" /></attributes>"),
                        read));
    // Has to hold before the name at index 0 is asked for.
    ASSERT_EQ(read.getAttributeCount(), 1u);
    EXPECT_STREQ(read.getAttributeName(0), "x");
    if (*c.text != '\0') {
      EXPECT_EQ(read.getAttributeAsString("x"), c.text);
    }
  }
}

}  // namespace
}  // namespace orvane::io
