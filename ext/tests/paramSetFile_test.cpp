// Parameter-set files: the bytes `save` writes, reading with and without the
// flat and prefixed options, tagged values reaching their handlers, round
// trips, and hostile files that load what they can with one warning each.
#include "cpputils/CParamSetFile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extTestSupport.h"
#include "logCapture.h"

namespace {

using cpputils::CParamMap;
using cpputils::CParamSetFile;
using ext_test::readFileOf;
using ext_test::utf16le;
using orvane::f32;
using orvane::s32;
using orvane::core::stringc;
using orvane::core::vector3df;

// Saves into memory and returns the exact bytes. A failed save is recorded without stopping, so
// the caller's comparison still runs and shows how far the writing got.
std::string saved(const CParamSetFile& set) {
  boost::intrusive_ptr<ext_test::CMemoryWriteFile> file(new ext_test::CMemoryWriteFile);
  EXPECT_TRUE(set.save(file));
  return file->bytes();
}

// Records the texts handed to the tag's handler.
class CRecordingHandler : public cpputils::IParamHandler {
 public:
  explicit CRecordingHandler(std::string tag) : mTag(std::move(tag)) {}
  // Both parts must match exactly, so an untagged string never reaches this handler, nor does a
  // string with another tag.
  bool canHandle(const std::string& typeName, const std::string& tag) const override {
    return typeName == "string" && tag == mTag;
  }
  // Stores the text with the tag in front, so a value that went through the handler differs from a
  // plain string. The result of set is passed on, which lets the caller learn that the key already
  // has another type.
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override {
    texts.push_back(text);
    return map.set(key, stringc(mTag + ":" + text));
  }
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override {
    stringc value;
    map.get(handle, value);
    return value;
  }

  // Public so that a test can read, after loading, which texts arrived and in which order.
  std::vector<std::string> texts;

 private:
  std::string mTag;
};

// A missing group or parameter is recorded as a failure and the value-initialised T is returned,
// for example 0 for s32. It uses EXPECT because the ASSERT macros return without a value and so
// work only in void functions.
template <class T>
T valueOf(const CParamSetFile& set, const std::string& group, const char* name) {
  T value{};
  const CParamMap* map = set.findParams(group);
  EXPECT_NE(map, nullptr) << group;
  if (map) {
    EXPECT_TRUE(map->tryGet(FixedString(name), value)) << group << " " << name;
  }
  return value;
}

// Unlike valueOf, this records no failure, so it can also test for absence. A missing group counts
// as a missing parameter: the null check comes first and find is not called.
bool holds(const CParamSetFile& set, const std::string& group, const char* name) {
  const CParamMap* map = set.findParams(group);
  return map && map->find(FixedString(name)) != CParamMap::INVALID_HANDLE;
}

TEST(ParamSetFile, SaveWritesGroupsInByteOrderAndParametersInHashOrder) {
  CParamSetFile set;
  CParamMap& lights = set.getParams("Lights");
  // Set in the order Count, Scale, Ambient but expected in the file as Ambient, Scale, Count, the
  // order of their hashes.
  lights.set(FixedString("Count"), s32(3));
  lights.set(FixedString("Scale"), 0.5f);
  lights.set(FixedString("Ambient"), vector3df(0.5f, 0.25f, 1));
  CParamMap& ungrouped = set.getParams(CParamSetFile::UNGROUPED);
  ungrouped.set(FixedString("Title"), stringc("12:30; C:\\maps"));
  ungrouped.set(FixedString("Enabled"), true);
  CParamMap& fog = set.getParams("fog");
  fog.set(FixedString("Tint"), orvane::video::SColor(0xFF, 0x10, 0x20, 0x30));
  fog.set(FixedString("Density"), 1e-5f);
  // A range read from a file is written back.
  ASSERT_TRUE(set.read(readFileOf(ext_test::paramSetFileOf("<group name=\"Lights\"><float name=\"Scale\" value=\"0.5\" "
                                          "range=\"0..1\" /></group>"))));

  // Hashes: Ambient 0x0B797679 < Scale 0x73EEDA70 < Count 0xC16BBF3C;
  // Enabled 0x613114EC < Title 0x7148B78C; Density 0x10CC215F < Tint 0x4A2A86F6.
  const std::string expected = utf16le(
      "<?xml version=\"1.0\"?>\r\n"
      "<attributes>\r\n"
      "\t<group name=\"Lights\">\r\n"
      "\t\t<vector3d name=\"Ambient\" value=\"0.5,0.25,1\" />\r\n"
      "\t\t<float name=\"Scale\" value=\"0.5\" range=\"0..1\" />\r\n"
      "\t\t<int name=\"Count\" value=\"3\" />\r\n"
      "\t</group>\r\n"
      "\t<bool name=\"Enabled\" value=\"true\" />\r\n"
      "\t<string name=\"Title\" value=\"12:30; C:\\maps\" />\r\n"
      "\t<group name=\"fog\">\r\n"
      "\t\t<float name=\"Density\" value=\"1e-005\" />\r\n"
      "\t\t<color name=\"Tint\" value=\"ff102030\" />\r\n"
      "\t</group>\r\n"
      "</attributes>\r\n",
      true);
  EXPECT_EQ(saved(set), expected);
}

TEST(ParamSetFile, ReadingOptionsPlaceParametersByGroup) {
  // Parameters stand before, inside and after the group, so the cases also show that leaving a
  // group returns to the ungrouped parameters. The element is written GROUP to show that its case
  // does not matter.
  const std::string file = ext_test::paramSetFileOf(
      "<float name=\"Before\" value=\"1\" />\r\n"
      "<GROUP name=\"Bake\"><int name=\"Passes\" value=\"4\" /></GROUP>\r\n"
      "<float name=\"After\" value=\"2\" />\r\n");
  struct Case {
    const char* name;
    orvane::u32 options;
    std::vector<std::pair<std::string, const char*>> present;
    std::vector<std::pair<std::string, const char*>> absent;
  };
  const std::string U = CParamSetFile::UNGROUPED;
  // Each row lists where a parameter must be and where it must not be. With no option Passes stays
  // in Bake, flat moves it to the ungrouped parameters under its own name, and prefixed moves it
  // there as Bake_Passes.
  const Case cases[] = {
      {"no option", 0, {{U, "Before"}, {U, "After"}, {"Bake", "Passes"}}, {{U, "Passes"}}},
      {"flat", CParamSetFile::ERO_FLAT, {{U, "Before"}, {U, "After"}, {U, "Passes"}}, {{"Bake", "Passes"}}},
      {"prefixed", CParamSetFile::ERO_PREFIXED, {{U, "Before"}, {U, "After"}, {U, "Bake_Passes"}}, {{U, "Passes"}}},
      {"flat wins over prefixed", CParamSetFile::ERO_FLAT | CParamSetFile::ERO_PREFIXED, {{U, "Passes"}},
       {{U, "Bake_Passes"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CParamSetFile set;
    ASSERT_TRUE(set.load(readFileOf(file, "bake.xml"), c.options));
    EXPECT_EQ(set.getFileName(), "bake.xml");
    for (const auto& [group, name] : c.present) EXPECT_TRUE(holds(set, group, name)) << group << " " << name;
    for (const auto& [group, name] : c.absent) EXPECT_FALSE(holds(set, group, name)) << group << " " << name;
  }
}

// The second element with the same name replaces the parameters of the first but leaves the ranges
// alone. First is therefore gone while its range 0-9 can still be asked for.
TEST(ParamSetFile, GroupMetTwiceKeepsItsLastParametersAndAllRanges) {
  CParamSetFile set;
  ASSERT_TRUE(set.load(readFileOf(ext_test::paramSetFileOf(
      "<group name=\"G\"><int name=\"First\" value=\"1\" range=\"0-9\" /></group>"
      "<group name=\"G\"><int name=\"Second\" value=\"2\" range=\"1-5\" /></group>"))));
  EXPECT_FALSE(holds(set, "G", "First"));
  EXPECT_EQ(valueOf<s32>(set, "G", "Second"), 2);
  EXPECT_EQ(set.getRange("First", "G"), "0-9");
  EXPECT_EQ(set.getRange("Second", "G"), "1-5");
  // Ranges are kept per group: Second has one in G, and asking for it in H gives an empty text
  // instead of the one from G.
  EXPECT_EQ(set.getRange("Second", "H"), "");
  ASSERT_NE(set.findParams(CParamSetFile::UNGROUPED), nullptr) << "the ungrouped group always exists";
}

TEST(ParamSetFile, ElementNamesAreLowerCasedAndReadsMerge) {
  CParamSetFile set;
  set.getParams(CParamSetFile::UNGROUPED).set(FixedString("Kept"), s32(9));
  const std::string file = ext_test::paramSetFileOf("<Vector3D name=\"Dir\" value=\"1,2,3\" /><Float name=\"Speed\" value=\"2\" />");
  // Two reads into the same set: the first adds Dir and Speed = 2 beside Kept, the second changes
  // Speed to 3. That leaves three parameters, not four.
  ASSERT_TRUE(set.read(readFileOf(file)));
  ASSERT_TRUE(set.read(readFileOf(ext_test::paramSetFileOf("<float name=\"Speed\" value=\"3\" />"))));
  const std::string U = CParamSetFile::UNGROUPED;
  EXPECT_EQ(valueOf<vector3df>(set, U, "Dir"), vector3df(1, 2, 3));
  EXPECT_EQ(valueOf<f32>(set, U, "Speed"), 3.0f);
  EXPECT_EQ(valueOf<s32>(set, U, "Kept"), 9) << "read merges; only load empties the groups";
  EXPECT_EQ(set.findParams(U)->size(), 3u);
}

TEST(ParamSetFile, TaggedValuesReachTheirHandlerWithTheInnerTextOnly) {
  orvane::test::LogCapture log;
  CParamSetFile set;
  // The test keeps the raw pointer to look at the recorded texts. It never deletes the handler
  // itself and reads it only while set is alive.
  auto* tex = new CRecordingHandler("TEX");
  set.addHandler(tex, true);
  // The four values take different ways: the first goes to the TEX handler, a(b) reads as tag a
  // and has no handler, TEX(rock lacks its closing parenthesis, and the last has no parentheses
  // and is stored as a plain string.
  ASSERT_TRUE(set.load(readFileOf(ext_test::paramSetFileOf(
      "<string name=\"Diffuse\" value=\"TEX(Textures/Rock.tga,FILTER=NEAREST)\" />"
      "<string name=\"Label\" value=\"a(b)\" />"
      "<string name=\"Open\" value=\"TEX(rock\" />"
      "<string name=\"Plain\" value=\"no parentheses\" />"))));
  EXPECT_EQ(tex->texts, std::vector<std::string>{"Textures/Rock.tga,FILTER=NEAREST"});
  const std::string U = CParamSetFile::UNGROUPED;
  EXPECT_FALSE(holds(set, U, "Label"));
  EXPECT_FALSE(holds(set, U, "Open"));
  EXPECT_EQ(valueOf<stringc>(set, U, "Plain"), "no parentheses");
  // The warning names the tag, the parameter and the file. No name is passed to readFileOf here,
  // so set.xml is its default.
  EXPECT_EQ(log.count("no handler for the tag \"a\": value dropped (parameter \"Label\")", "set.xml",
                      orvane::ELL_WARNING),
            1);
  EXPECT_EQ(log.count("Bad TypeValueStr \"TEX(rock\" (parameter \"Open\")", "set.xml", orvane::ELL_WARNING), 1);
}

// The names and the title go through UTF-16 and back. They are looked up with the same literals,
// so they must return with the same bytes or the keys would not match. The title also holds a
// colon, a semicolon and a backslash, which must not be taken for syntax.
TEST(ParamSetFile, SaveThenLoadGivesEqualSetsWithNamesOutsideAscii) {
  CParamSetFile set;
  CParamMap& group = set.getParams("Écran");
  group.set(FixedString("Luminosité"), 0.75f);
  group.set(FixedString("Titre"), stringc("Été 12:30; C:\\cartes ✓"));
  group.set(FixedString("Couleur"), orvane::video::SColor(0x80, 1, 2, 3));
  set.getParams(CParamSetFile::UNGROUPED).set(FixedString("Count"), s32(-4));
  const std::string bytes = saved(set);

  CParamSetFile loaded;
  ASSERT_TRUE(loaded.load(readFileOf(bytes)));
  EXPECT_EQ(valueOf<f32>(loaded, "Écran", "Luminosité"), 0.75f);
  EXPECT_EQ(valueOf<stringc>(loaded, "Écran", "Titre"), "Été 12:30; C:\\cartes ✓");
  EXPECT_EQ(valueOf<orvane::video::SColor>(loaded, "Écran", "Couleur"), orvane::video::SColor(0x80, 1, 2, 3));
  EXPECT_EQ(valueOf<s32>(loaded, CParamSetFile::UNGROUPED, "Count"), -4);
  // Saving the loaded set must give the same bytes, which covers order and number format as well
  // as the four values checked above.
  EXPECT_EQ(saved(loaded), bytes);
}

TEST(ParamSetFile, HostileFilesLoadWhatTheyCanWithOneWarningPerElement) {
  struct Case {
    const char* name;
    std::string body;
    int warnings;
    std::vector<std::pair<std::string, const char*>> loaded;
  };
  const std::string U = CParamSetFile::UNGROUPED;
  // A bad element costs one warning and reading goes on, which the Ok after it proves. An
  // out-of-range number still creates its parameter. An inner group is ignored: Deep lands in
  // Outer, and the inner closing tag does not end Outer, since Late lands there too. In a type
  // clash the key from the first element remains.
  const Case cases[] = {
      {"missing name", "<int value=\"1\" /><int name=\"Ok\" value=\"2\" />", 1, {{U, "Ok"}}},
      {"missing value", "<int name=\"NoValue\" /><int name=\"Ok\" value=\"2\" />", 1, {{U, "Ok"}}},
      {"unknown element", "<widget name=\"W\" value=\"1\" /><int name=\"Ok\" value=\"2\" />", 1, {{U, "Ok"}}},
      {"number out of range", "<int name=\"Big\" value=\"123456789012\" /><int name=\"Ok\" value=\"2\" />", 1,
       {{U, "Big"}, {U, "Ok"}}},
      {"group without name", "<group><int name=\"Inside\" value=\"1\" /></group><int name=\"Ok\" value=\"2\" />", 1,
       {{U, "Inside"}, {U, "Ok"}}},
      {"nested groups",
       "<group name=\"Outer\"><group name=\"Inner\"><int name=\"Deep\" value=\"1\" /></group>"
       "<int name=\"Late\" value=\"2\" /></group>",
       1, {{"Outer", "Deep"}, {"Outer", "Late"}}},
      {"type clash with an earlier value", "<int name=\"Twice\" value=\"1\" /><float name=\"Twice\" value=\"2\" />", 1,
       {{U, "Twice"}}},
      {"truncated inside a group", "<group name=\"Cut\"><int name=\"Seen\" value=\"1\" />", 0, {{"Cut", "Seen"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orvane::test::LogCapture log;
    CParamSetFile set;
    std::string bytes = ext_test::paramSetFileOf(c.body);
    // This case builds its own bytes so that the text really stops after the int, with neither the
    // group nor the attributes element closed. Reaching the end that way causes no warning.
    if (std::string(c.name) == "truncated inside a group") bytes = utf16le("<attributes>" + c.body, true);
    ASSERT_TRUE(set.load(readFileOf(bytes)));
    int warnings = 0;
    // Only warnings count, so messages of other levels do not disturb the expected number.
    for (const auto& line : log.lines())
      if (line.level == orvane::ELL_WARNING) ++warnings;
    EXPECT_EQ(warnings, c.warnings);
    for (const auto& [group, name] : c.loaded) EXPECT_TRUE(holds(set, group, name)) << group << " " << name;
  }
}

TEST(ParamSetFile, GarbageAndEmptyFilesLoadNothingAndDoNotCrash) {
  // The explicit length keeps three bytes: the UTF-16 byte order mark and then a single byte, half
  // a code unit. The last text ends inside a tag, before its closing bracket.
  for (const std::string& bytes : {std::string(), std::string("\xFF\xFE<", 3), std::string("not xml at all"),
                                   utf16le("<attributes><int name=\"A\" value=\"1\"", true)}) {
    CParamSetFile set;
    // Content that cannot be understood is not a failure: load still returns true and the
    // ungrouped group exists. Of the inputs here, only the null file makes it return false.
    EXPECT_TRUE(set.load(readFileOf(bytes)));
    EXPECT_NE(set.findParams(CParamSetFile::UNGROUPED), nullptr);
  }
  CParamSetFile set;
  EXPECT_FALSE(set.load(nullptr));
}

TEST(ParamSetFile, DescriptorStringsKeepTheirGrammar) {
  orvane::test::LogCapture log;
  CParamSetFile set;
  auto* tex = new CRecordingHandler("TEX");
  set.addHandler(tex, true);
  CParamMap map;
  // Entries are separated by semicolons, and the empty one between the two after Speed is skipped
  // without being counted. Speed, Name and Diffuse are accepted although refused entries follow: a
  // bad entry does not undo the others.
  const orvane::u32 refused = set.fillParamsFromDesc(
      map, "Speed:float(2.5);;Name:string(hero);Diffuse:string(TEX(a.tga,WRAP=CLAMP));Bad;Also:bad:x;"
           "NoParen:int;Odd:string(a(b);");
  EXPECT_EQ(refused, 4u) << "Bad, Also, NoParen and the tag a";
  f32 speed = 0;
  EXPECT_TRUE(map.tryGet(FixedString("Speed"), speed));
  EXPECT_EQ(speed, 2.5f);
  stringc name;
  EXPECT_TRUE(map.get(map.find(FixedString("Name")), name));
  EXPECT_EQ(name, "hero");
  // The value is nested, string(TEX(...)), and both layers are removed before the handler sees the
  // text.
  EXPECT_EQ(tex->texts, std::vector<std::string>{"a.tga,WRAP=CLAMP"});
  // No file was loaded into this set, so the warning carries an empty file name.
  EXPECT_EQ(log.count("The format should be <paramName>:<TYPE(value)>: \"Bad\"", "", orvane::ELL_WARNING), 1);
  EXPECT_EQ(log.count("Bad TypeValueStr \"int\" (parameter \"NoParen\")", "", orvane::ELL_WARNING), 1);
}

TEST(ParamSetFile, SaveSkipsASlotWithoutHandlerWithAWarning) {
  orvane::test::LogCapture log;
  CParamSetFile set;
  CParamMap& map = set.getParams(CParamSetFile::UNGROUPED);
  // No handler for STR_TOKENS is registered, so the slot has no text form. The save warns, leaves
  // the slot out and still succeeds with Count, so a later load would not bring Tokens back.
  map.setSlot(FixedString("Tokens"), cpputils::EPT_STR_TOKENS);
  map.set(FixedString("Count"), s32(1));
  const std::string bytes = saved(set);
  EXPECT_EQ(bytes, utf16le("<?xml version=\"1.0\"?>\r\n<attributes>\r\n\t<int name=\"Count\" value=\"1\" />\r\n"
                           "</attributes>\r\n",
                           true));
  EXPECT_EQ(log.count("no handler for a string STR_TOKENS value: not saved (parameter \"Tokens\")", "",
                      orvane::ELL_WARNING),
            1);
}

}  // namespace
