// The level file's text writer against pugixml: the same elements, written
// through the writer and built as a pugixml document that is then printed
// with the level file's format, give the same bytes.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "LevelManager/LevelTextWriter.h"

namespace {

struct SPrinted : pugi::xml_writer {
  std::string bytes;
  void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

std::string Printed(const pugi::xml_document& document) {
  SPrinted printed;
  document.save(printed, "\t", pugi::format_indent, pugi::encoding_utf8);
  return printed.bytes;
}

// Every byte from 1 to 127, then UTF-8 ("é" and U+1F600).
std::string EveryByte() {
  std::string text;
  for (int c = 1; c < 128; ++c) text.push_back(static_cast<char>(c));
  return text + "caf\xC3\xA9 \xF0\x9F\x98\x80";
}

struct STextValueCase {
  const char* name;
  std::string value;
};

class LevelTextWriterValues : public testing::TestWithParam<STextValueCase> {};

TEST_P(LevelTextWriterValues, AttributeValuesAreEscapedAsPugixmlPrintsThem) {
  const std::string& value = GetParam().value;
  pugi::xml_document document;
  pugi::xml_node p = document.append_child("level").append_child("p");
  p.append_attribute("name").set_value("n");
  p.append_attribute("value").set_value(value.c_str());

  std::string text;
  CLevelTextWriter out(text);
  out.Declaration();
  out.Open("level");
  out.Open("p");
  out.Attribute("name", "n");
  out.Attribute("value", value);
  out.Close();
  out.Close();
  EXPECT_EQ(text, Printed(document));
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelTextWriterValues,
                         testing::Values(STextValueCase{"Empty", ""}, STextValueCase{"Plain", "crate 12"},
                                         STextValueCase{"EveryByte", EveryByte()},
                                         STextValueCase{"MarkupOnly", "<&>\"'"},
                                         // Plain values around the writer's copy steps.
                                         STextValueCase{"Plain7", std::string(7, 'a')},
                                         STextValueCase{"Plain8", std::string(8, 'b')},
                                         STextValueCase{"Plain15", std::string(15, 'c')},
                                         STextValueCase{"Plain16", std::string(16, 'd')},
                                         STextValueCase{"Plain17", std::string(17, 'e')},
                                         STextValueCase{"Plain32", std::string(32, 'f')},
                                         STextValueCase{"Plain33", std::string(33, 'g')},
                                         // Plain values around and far past 192 bytes of attribute.
                                         STextValueCase{"Plain183", std::string(183, 'x')},
                                         STextValueCase{"Plain184", std::string(184, 'y')},
                                         STextValueCase{"Plain4000", std::string(4000, 'z')},
                                         // A C string ends at its first NUL.
                                         STextValueCase{"EndsAtNul", std::string("ab\0cd", 5)}),
                         [](const testing::TestParamInfo<STextValueCase>& info) { return info.param.name; });

// Nesting, elements without children, numbers, and nodes built as a document
// printed in place at the writer's depth (first child and among others).
TEST(LevelTextWriter, ElementsAndPrintedNodesIndentAsPugixmlPrintsThem) {
  pugi::xml_document kept;
  pugi::xml_node data = kept.append_child("navmesh_data");
  data.append_child("r").append_attribute("v").set_value("1, 2");
  data.append_child("script").append_child(pugi::node_cdata).set_value("a ]]> b");
  pugi::xml_node text = kept.append_child("note");
  text.append_child(pugi::node_pcdata).set_value("x < y");

  pugi::xml_document document;
  pugi::xml_node level = document.append_child("level");
  level.append_child("plugins");
  pugi::xml_node objects = level.append_child("objects");
  pugi::xml_node group = objects.append_child("group");
  group.append_attribute("name").set_value("");
  group.append_attribute("id").set_value(-2147483647 - 1);
  pugi::xml_node object = group.append_child("object");
  object.append_attribute("layer").set_value(7);
  object.append_copy(data);
  object.append_child("children");
  object.append_copy(text);
  objects.append_child("group").append_copy(data);

  std::string bytes;
  CLevelTextWriter out(bytes);
  out.Declaration();
  out.Open("level");
  out.Open("plugins");
  out.Close();
  out.Open("objects");
  out.Open("group");
  out.Attribute("name", "");
  out.Attribute("id", int64_t{-2147483647 - 1});
  out.Open("object");
  out.Attribute("layer", int64_t{7});
  out.Node(data);
  out.Open("children");
  out.Close();
  out.Node(text);
  out.Close();
  out.Close();
  out.Open("group");
  out.Node(data);
  out.Close();
  EXPECT_EQ(out.Depth(), 2u);
  out.Close();
  out.Close();
  EXPECT_EQ(bytes, Printed(document));
}

// A text written over the buffer of a longer one (the next save's text in
// the previous one's memory) keeps none of the older bytes, printed nodes
// included.
TEST(LevelTextWriter, TextWrittenOverALongerOneKeepsNoneOfIt) {
  pugi::xml_document kept;
  kept.append_child("note").append_child(pugi::node_pcdata).set_value("kept");
  pugi::xml_document document;
  pugi::xml_node level = document.append_child("level");
  level.append_child("p").append_attribute("value").set_value("1, 2, 3");
  level.append_copy(kept.first_child());

  std::string bytes(100000, 'x');
  CLevelTextWriter out(bytes, 0);
  out.Declaration();
  out.Open("level");
  out.Open("p");
  out.Attribute("value", "1, 2, 3");
  out.Close();
  out.Node(kept.first_child());
  out.Close();
  EXPECT_EQ(bytes, Printed(document));
}

}  // namespace
