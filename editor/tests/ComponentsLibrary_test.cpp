// The components library file: reading with its warnings, writing back in its
// fixed layout, and keeping the file safe when a load or save goes wrong.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "Orvane/CustomColladaFactory.h"
#include "bdaeWriter.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CTbxFileSystem.h"
#include "testSupport.h"

namespace {

using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

// Fixture that runs the real manager on files in a temporary folder. A test hands texts to Load,
// inspects the manager and the log entries, then compares what Save returns. Each TEST_F gets a
// fresh fixture, so components, log and files do not carry over from one test to the next, but
// inside one test they do.
class ComponentsLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    m_log.EnableConsole(false);
    // The built-in file is written before each test because every full load reads it after the
    // solution's files; without it a load of sound solution files would still fail. A test that
    // wants other built-in content has to write the file again itself, since changing m_builtin
    // after this point alters no file.
    std::filesystem::create_directories(m_dir.path() / "builtin");
    WriteAll(m_dir.path() / "builtin" / "builtin_object_components.xml", m_builtin);
  }

  std::string PathOf(const std::string& name) const { return (m_dir.path() / name).string(); }

  // Loads the texts as the solution's components files, in order.
  bool Load(const std::vector<std::string>& files) {
    // The files become lib0.xml, lib1.xml and so on, listed by bare name relative to the solution
    // folder. A second Load in the same test overwrites lib0.xml. The manager is not cleared here,
    // so a test that wants to start from nothing calls m_manager.Clear() first.
    SLibraryFiles library;
    library.solutionFolder = wxString::FromUTF8(m_dir.path().string());
    library.builtinFolder = wxString::FromUTF8((m_dir.path() / "builtin").string());
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string name = "lib" + std::to_string(i) + ".xml";
      WriteAll(m_dir.path() / name, files[i]);
      library.componentsFiles.push_back(name);
    }
    m_manager.SetLibraryFiles(library);
    // Clearing the log just before the load means that Warnings() and Errors() afterwards hold
    // entries of this load alone, which is what lets tests compare the whole list instead of
    // searching in it.
    m_log.Clear();
    return m_manager.LoadComponents();
  }

  // Collects the texts of one kind in the order the log lists them. The strings are copied out, so
  // a result stays usable after the log is cleared.
  std::vector<wxString> Entries(int kind) const {
    std::vector<wxString> texts;
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_kind == kind) texts.push_back(entry->m_text);
    return texts;
  }
  std::vector<wxString> Warnings() const { return Entries(SLogEntry::KIND_WARNING); }
  std::vector<wxString> Errors() const { return Entries(SLogEntry::KIND_ERROR); }

  // Saves under the given name in the temporary folder and returns the bytes written. The check is
  // EXPECT_TRUE because the ASSERT macros return without a value and so cannot be used in a
  // function that returns a string; after a failed save the test therefore goes on.
  std::string Save(const std::string& name = "saved.xml") {
    EXPECT_TRUE(m_manager.SaveComponentsLibrary(wxString::FromUTF8(PathOf(name))));
    return ReadAll(m_dir.path() / name);
  }

  // Declared before the manager, so it is constructed first and destroyed last. The manager is
  // never handed this object, yet the tests find its messages here, so a log has to exist for as
  // long as the manager may report something.
  CLogManager m_log;
  CGameObjectsManager m_manager;
  // Keeps the batch, resource and animation-stream settings of the library.
  CLevelManager m_level;
  lanthorn::test::ScopedTempDir m_dir{"lanthorn-components"};
  // Smallest sound built-in library: one component with one int property. Tests that need built-in
  // enums, arrays or an empty library assign another text and write the file again.
  std::string m_builtin =
      "<components><component name=\"Builtin\"><property type=\"int\" name=\"b\" value=\"1\"/>"
      "</component></components>";
};

// One malformed snippet with the single warning it must cause; what labels the case in a failure
// message.
struct SWarningCase {
  const char* what;
  const char* xml;
  const char* warning;
};

// Each snippet is loaded as the first part of a larger file and must cause exactly one warning.
// The list is compared whole, so an extra warning from the sound component or from the built-in
// file fails the case too. A malformed element does not make the load fail: it still returns true.
TEST_F(ComponentsLibrary, ReportsEachMalformedElementAndSkipsOnlyIt) {
  const SWarningCase cases[] = {
      {"component in component",
       "<components><component name=\"A\"><component name=\"B\"/></component></components>",
       "Load Components: Component \"B\" is inside component \"A"},
      {"component without name", "<components><component/></components>",
       "Load Components: Component without name"},
      {"same name twice", "<components><component name=\"A\"/><component name=\"A\"/></components>",
       "Load Components: Component \"A\" and component \"A\" have the same hash"},
      {"property outside component", "<components><property name=\"p\" type=\"int\"/></components>",
       "Load Components: Property \"p\" is outside component"},
      {"property without name",
       "<components><component name=\"A\"><property type=\"int\"/></component></components>",
       "Load Components: Property without name from component \"A\""},
      {"unknown property type",
       "<components><component name=\"A\"><property name=\"p\" type=\"integer\"/></component></components>",
       "Load Components: Invalid property type \"integer\" from component A\""},
      {"empty property type",
       "<components><component name=\"A\"><property name=\"p\"/></component></components>",
       "Load Components: Invalid property type \"\" from component A\""},
      {"enum in enum", "<enums><enum name=\"E\"><enum name=\"F\"/></enum></enums>",
       "Load Components: Enum \"F\" is inside enum \"E"},
      {"enum without name", "<enums><enum/></enums>", "Load Components: Enum without name"},
      {"value outside enum", "<enums><enumvalue value=\"x\"/></enums>",
       "Load Components: Enum value \"x\" is outside enum"},
      {"value without value", "<enums><enum name=\"E\"><enumvalue/></enum></enums>",
       "Load Components: Enum value without value in enum E"},
      {"constant missing",
       "<enums><enum name=\"E\" flags=\"WITH_CONST_VALUE\"><enumvalue value=\"x\"/></enum></enums>",
       "Load Components: Enum value \"x\" has no constvalue but with FLAG_WITH_CONST_VALUE flag"},
  };
  for (const SWarningCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases reuse the names A, E and Good. Without clearing, the second round would meet Good
    // from the first one and could report a clash that has nothing to do with its own snippet.
    m_manager.Clear();
    // A sound component after the broken element shows that reading went on.
    std::string xml = std::string("<lib>") + c.xml +
                      "<components><component name=\"Good\"><property type=\"int\" name=\"g\" value=\"3\"/>"
                      "</component></components></lib>";
    ASSERT_TRUE(Load({xml}));
    EXPECT_EQ(Warnings(), std::vector<wxString>{wxString::FromUTF8(c.warning)});
    // ASSERT rather than EXPECT, because the next line dereferences the result; a null pointer
    // would crash the run instead of failing the test.
    ASSERT_NE(m_manager.FindComponent("Good"), nullptr);
    EXPECT_EQ(m_manager.FindComponent("Good")->GetProperties().size(), 1u);
  }
}

// Puts several broken elements beside sound ones in the same parent. Component A has a property
// without name, one of unknown type and a nested component, and must end with just the property
// "ok"; the nested component is not registered on its own either.
TEST_F(ComponentsLibrary, SkippedElementsLeaveTheirNeighboursIntact) {
  ASSERT_TRUE(
      Load({"<components><component name=\"A\"><property type=\"int\"/>"
            "<property name=\"x\" type=\"bogus\"/><property name=\"ok\" type=\"float\" value=\"2\"/>"
            "<component name=\"Inner\"/></component></components>"
            "<enums><enum name=\"E\" flags=\"WITH_CONST_VALUE\"><enumvalue value=\"a\" constvalue=\"12ab\"/>"
            "<enumvalue value=\"b\"/><enumvalue value=\"c\" constvalue=\"7\"/></enum></enums>"}));
  CComponentTemplate* a = m_manager.FindComponent("A");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetProperties().size(), 1u);
  EXPECT_EQ(a->GetProperties()[0]->GetName(), "ok");
  EXPECT_EQ(m_manager.FindComponent("Inner"), nullptr);
  CEnumDefinition* e = m_manager.FindEnum("E");
  ASSERT_NE(e, nullptr);
  // A bad or absent constant does not drop its value: all three stay in the enum. "12ab" is not
  // taken as 12 but gives 0, and so does the missing constant of "b", so a caller that must tell
  // an absent constant from a real zero has to ask HasConstValue.
  EXPECT_EQ(e->GetValueCount(), 3);
  EXPECT_EQ(e->GetConstValue("a"), 0);  // letters after the digits
  EXPECT_EQ(e->GetConstValue("b"), 0);
  EXPECT_FALSE(e->HasConstValue("b"));
  EXPECT_EQ(e->GetConstValue("c"), 7);
}

// The unreadable file stands between two good ones, which shows how far a load gets. What was read
// before it stays in the manager, nothing after it is read, the built-in file included, and
// AreComponentsLoaded() stays false. A caller must therefore not take the presence of some
// components as a sign of a complete load.
TEST_F(ComponentsLibrary, UnreadableFileStopsTheLoadWithTheParserReason) {
  struct SCase {
    const char* what;
    bool create;
    const char* text;
    // Text that pugixml gives for its parse status. The manager appends it unchanged to its own
    // message, so the expected string ends with it.
    const char* reason;
  } cases[] = {{"broken XML", true, "<components><component name=\"A\">", "Start-end tags mismatch"},
               {"missing file", false, "", "File was not found"}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_manager.Clear();
    SLibraryFiles library;
    library.solutionFolder = wxString::FromUTF8(m_dir.path().string());
    library.builtinFolder = wxString::FromUTF8((m_dir.path() / "builtin").string());
    library.componentsFiles = {"first.xml", "broken.xml", "last.xml"};
    WriteAll(m_dir.path() / "first.xml", "<components><component name=\"First\"/></components>");
    // The first case leaves a broken.xml behind, which the second one needs gone. Removing a file
    // that does not exist is no error for std::filesystem::remove, so the first round passes here
    // as well.
    std::filesystem::remove(m_dir.path() / "broken.xml");
    if (c.create) WriteAll(m_dir.path() / "broken.xml", c.text);
    WriteAll(m_dir.path() / "last.xml", "<components><component name=\"Last\"/></components>");
    m_manager.SetLibraryFiles(library);
    m_log.Clear();
    EXPECT_FALSE(m_manager.LoadComponents());
    const wxString path = library.solutionFolder + "/broken.xml";
    EXPECT_EQ(Errors(), std::vector<wxString>{"LOAD : CANNOT OPEN FILE " + path + " !!!" + c.reason});
    EXPECT_NE(m_manager.FindComponent("First"), nullptr);
    EXPECT_EQ(m_manager.FindComponent("Last"), nullptr);
    EXPECT_EQ(m_manager.FindComponent("Builtin"), nullptr);
    EXPECT_FALSE(m_manager.AreComponentsLoaded());
  }
}

// The built-in file is read last, so its failure comes when the solution's component is already in
// the manager. The load still returns false, with one error that names the built-in file. Load
// leaves this file alone, so the broken text written here is the one that gets read.
TEST_F(ComponentsLibrary, UnreadableBuiltinFileFailsAfterTheSolutionsComponents) {
  WriteAll(m_dir.path() / "builtin" / "builtin_object_components.xml", "<oops>");
  EXPECT_FALSE(Load({"<components><component name=\"Mine\"/></components>"}));
  EXPECT_NE(m_manager.FindComponent("Mine"), nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors()[0].Contains("builtin_object_components.xml !!!"));
}

// Everything the writer produces, in its order; reading it back and saving
// again gives the same bytes.
const char* const kGolden =
    "<?xml version=\"1.0\"?>\n"
    "<!-- Game components -->\n"
    "<!--second-->\n"
    "<config>\n"
    "\t<flag id=\"Fast\" value=\"false\" />\n"
    "\t<flag id=\"UseX\" value=\"true\" />\n"
    "\t<stateset id=\"1\" name=\"Idle\" />\n"
    "\t<stateset id=\"2\" name=\"Run\" />\n"
    "\t<resconfig filename=\"res.cfg\" />\n"
    "\t<batchconfig enabled=\"true\" batchFolder=\"batches\" vrelBatchFileProp=\"vrel\" meshComp=\"Mesh\" "
    "meshCanBatchProp=\"canBatch\" meshRmOnLowDeviceProp=\"lowRm\" objCompExclude=\"Light, Sound\" />\n"
    "\t<animstream animComponent=\"Anim\" animStreamProp=\"stream\" />\n"
    "</config>\n"
    "<config>\n"
    "\t<cinematic id=\"10\" name=\"Intro\" />\n"
    "</config>\n"
    "<enums>\n"
    "\t<enum name=\"Codes\" flags=\"DONT_EXPORT, WITH_CONST_VALUE\">\n"
    "\t\t<enumvalue value=\"Low\" constvalue=\"5\" />\n"
    "\t\t<enumvalue value=\"High\" constvalue=\"-40\" />\n"
    "\t</enum>\n"
    "\t<enum name=\"Colours\">\n"
    "\t\t<enumvalue value=\"Red\" />\n"
    "\t\t<enumvalue value=\"Green\" />\n"
    "\t</enum>\n"
    "</enums>\n"
    "<components>\n"
    "\t<component name=\"Health\">\n"
    "\t\t<property type=\"int\" name=\"hp\" value=\"100\" flags=\"READONLY\" description=\"Hit points\" />\n"
    "\t\t<property type=\"float\" name=\"regen\" value=\"0.500\" visible=\"0\" unit=\"hp/s\" />\n"
    "\t\t<property type=\"array\" name=\"slots\" value=\"2\" flags=\"ARRAY_LABELS(Slot)\">\n"
    "\t\t\t<property type=\"string\" name=\"item\" value=\"none\" />\n"
    "\t\t</property>\n"
    "\t</component>\n"
    "</components>\n";

// The source holds the same data as kGolden in another order and spelling. Saving sorts flags by
// id and state sets by number, puts cinematics in a config block of their own, places type before
// name, and normalises values: 0.5 becomes 0.500 and visible "false" becomes 0. The enum marked
// DONT_SAVE and the comment inside components disappear, while the comment inside the root element
// moves to the top.
TEST_F(ComponentsLibrary, SavesInTheFixedLayoutAndReloadsUnchanged) {
  // Out of order, with extra blanks and a comment inside "components" (not kept).
  const char* source =
      "<?xml version=\"1.0\"?>\n"
      "<!-- Game components -->\n"
      "<root><!--second-->\n"
      "<components><!-- dropped -->\n"
      " <component name=\"Health\">\n"
      "  <property name=\"hp\" type=\"int\" value=\"100\" flags=\" READONLY \" description=\"Hit points\"/>\n"
      "  <property name=\"regen\" type=\"float\" value=\"0.5\" visible=\"false\" unit=\"hp/s\"/>\n"
      "  <property name=\"slots\" type=\"array\" value=\"2\" flags=\"ARRAY_LABELS(Slot)\">\n"
      "   <property name=\"item\" type=\"string\" value=\"none\"/>\n"
      "  </property>\n"
      " </component>\n"
      "</components>\n"
      "<enums><enum name=\"Colours\"><enumvalue value=\"Red\"/><enumvalue value=\"Green\"/></enum>\n"
      " <enum name=\"Codes\" flags=\"WITH_CONST_VALUE ,DONT_EXPORT\"><enumvalue value=\"Low\" "
      "constvalue=\"5\"/>"
      "<enumvalue value=\"High\" constvalue=\"-40\"/></enum>\n"
      " <enum name=\"Hidden\" flags=\"DONT_SAVE\"><enumvalue value=\"h\"/></enum></enums>\n"
      "<config><flag id=\"UseX\" value=\"true\"/><flag id=\"Fast\" value=\"TRUE\"/><flag id=\"Gone\"/>\n"
      " <stateset id=\"2\" name=\"Run\"/><stateset id=\"1\" name=\"Idle\"/>\n"
      " <group><cinematic id=\"10\" name=\"Intro\"/></group>\n"
      " <resconfig filename=\"res.cfg\"/>\n"
      " <batchconfig enabled=\"True\" batchFolder=\"batches\" vrelBatchFileProp=\"vrel\" meshComp=\"Mesh\""
      " meshCanBatchProp=\"canBatch\" meshRmOnLowDeviceProp=\"lowRm\" objCompExclude=\" Light ,Sound \"/>\n"
      " <animstream animComponent=\"Anim\" animStreamProp=\"stream\"/>\n"
      "</config></root>\n";
  ASSERT_TRUE(Load({source}));
  EXPECT_TRUE(Warnings().empty());
  EXPECT_TRUE(m_level.IsResConfigEnabled());
  // The text " Light ,Sound " is split at the comma and each name is trimmed, which is why the
  // saved attribute reads "Light, Sound".
  EXPECT_EQ(m_level.GetExcludedComponents(), (std::vector<wxString>{"Light", "Sound"}));
  EXPECT_EQ(m_level.GetResConfigFileName(), "res.cfg");
  EXPECT_EQ(m_level.GetAnimStreamComponent(), "Anim");
  EXPECT_EQ(m_level.GetAnimStreamProperty(), "stream");
  // A config flag is on for the exact text "true": "TRUE" reads as false and is saved as false.
  // The enabled attribute of batchconfig is more lenient, as "True" switches it on in the same
  // source. A flag without a value is not stored at all, so it does not show up in the save.
  EXPECT_FALSE(m_manager.GetConfigFlag("Fast"));
  EXPECT_EQ(m_manager.GetConfigFlags().count("Gone"), 0u);

  // Drops the entries of the load, so that the one message counted below can only come from the
  // save.
  m_log.Clear();
  const std::string saved = Save();
  EXPECT_EQ(saved, kGolden);
  ASSERT_EQ(Entries(SLogEntry::KIND_MESSAGE).size(), 1u);
  EXPECT_EQ(Entries(SLogEntry::KIND_MESSAGE)[0],
            "SAVE: Saved \"" + wxString::FromUTF8(PathOf("saved.xml")) + "\"");

  // The saved text has config, enums and components side by side with no common root, unlike the
  // source, so this second load also shows that the reader accepts both shapes. The second save
  // goes to another name to leave the first file as it was.
  m_manager.Clear();
  ASSERT_TRUE(Load({saved}));
  EXPECT_EQ(Save("again.xml"), kGolden);
}

// The batch element as the library holds it, and what its load leaves.
struct SBatchConfigCase {
  // Also becomes the name of the generated test, so it must be unique in the table and made of
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  const char* element;
  bool enabled;
  // Attribute names as the warnings spell them, in the order they are reported. They are not all
  // the XML names: an empty meshCanBatchProp is reported as meshBatchDataProp.
  std::vector<const char*> warnings;
};

// Adds the table row to the library fixture; TEST_P needs a class that provides GetParam(), and
// all helpers of the base stay available.
class ComponentsLibraryBatchConfig : public ComponentsLibrary,
                                     public ::testing::WithParamInterface<SBatchConfigCase> {};

// Checks one batchconfig element on its way through load and save. The names must come back as
// they were even when batching gets turned off, so that a user who left one field empty does not
// lose the others. The attribute enabled alone may change, because it is saved as the resulting
// state.
TEST_P(ComponentsLibraryBatchConfig, LoadsAndSavesTheElementBackUnchanged) {
  const SBatchConfigCase& row = GetParam();
  const std::string source = std::string("<root><config>") + row.element + "</config></root>";
  ASSERT_TRUE(Load({source}));
  EXPECT_EQ(m_level.IsResConfigEnabled(), row.enabled);
  std::vector<wxString> expected;
  for (const char* warning : row.warnings)
    expected.push_back(wxString("batchconfig: empty attribute ") + warning + "; batching is off.");
  EXPECT_EQ(Warnings(), expected);
  pugi::xml_document saved;
  // load_string makes its own copy of the text, so the temporary string returned by Save() may go
  // away at the end of this statement.
  ASSERT_TRUE(saved.load_string(Save().c_str()));
  pugi::xml_document read;
  ASSERT_TRUE(read.load_string(row.element));
  const pugi::xml_node written = saved.child("config").child("batchconfig");
  for (pugi::xml_attribute attribute : read.first_child().attributes()) {
    // Compared separately below, since the text may differ from the source: "TRUE" is saved as
    // "true", and "true" with an empty batch folder is saved as "false".
    if (std::string(attribute.name()) == "enabled") continue;
    EXPECT_STREQ(written.attribute(attribute.name()).value(), attribute.value()) << attribute.name();
  }
  EXPECT_STREQ(written.attribute("enabled").value(), row.enabled ? "true" : "false");
  // pugixml gives an empty value for an attribute that does not exist, so the comparison above
  // cannot tell an empty attribute from a missing one. This list can: all seven attributes must be
  // written, in this order, even for an element that had none.
  std::vector<std::string> names;
  for (pugi::xml_attribute attribute : written.attributes()) names.push_back(attribute.name());
  EXPECT_EQ(names, (std::vector<std::string>{"enabled", "batchFolder", "vrelBatchFileProp", "meshComp",
                                             "meshCanBatchProp", "meshRmOnLowDeviceProp", "objCompExclude"}));
}

// Builds "c0, c1, ..., c9999" with a comma and one blank between the names. That is the form the
// writer uses, so the test can compare the attribute text directly.
std::string ManyExcludedNames() {
  std::string names;
  for (int i = 0; i < 10000; ++i) names += (i > 0 ? ", c" : "c") + std::to_string(i);
  return names;
}

// The table below keeps a pointer into this string. Objects at namespace scope in one source file
// are initialised in order of definition, so the string has to stay above the table, and being
// const it never reallocates its text.
const std::string kManyExcluded =
    "<batchconfig enabled=\"true\" batchFolder=\"b\" vrelBatchFileProp=\"v\" meshComp=\"M\" "
    "meshCanBatchProp=\"c\" meshRmOnLowDeviceProp=\"l\" objCompExclude=\"" + ManyExcludedNames() + "\"/>";

// Four names are required while batching is enabled: batchFolder, vrelBatchFileProp, meshComp and
// meshCanBatchProp. Each one that is empty or missing gives a warning, and one is enough to turn
// batching off. The other two may be empty, as the first row shows. A disabled element is not
// checked, so it stays silent even without attributes.
const SBatchConfigCase kBatchConfigCases[] = {
    {"EnabledWithEveryNameKeepsBatchingOn",
     "<batchconfig enabled=\"TRUE\" batchFolder=\"b\" vrelBatchFileProp=\"v\" meshComp=\"M\" "
     "meshCanBatchProp=\"c\" meshRmOnLowDeviceProp=\"\" objCompExclude=\"\"/>",
     true,
     {}},
    {"EnabledWithEmptyNamesNamesEachAndTurnsBatchingOff",
     "<batchconfig enabled=\"true\" batchFolder=\"\" vrelBatchFileProp=\"\" meshComp=\"\" "
     "meshCanBatchProp=\"\" meshRmOnLowDeviceProp=\"l\" objCompExclude=\"x\"/>",
     false,
     {"batchFolder", "vrelBatchFileProp", "meshComp", "meshBatchDataProp"}},
    {"EnabledWithMissingAttributesTurnsBatchingOff",
     "<batchconfig enabled=\"true\" batchFolder=\"b\" meshComp=\"M\"/>",
     false,
     {"vrelBatchFileProp", "meshBatchDataProp"}},
    {"DisabledWithoutAttributesSaysNothing", "<batchconfig/>", false, {}},
    {"ExcludedCommasOnly",
     "<batchconfig enabled=\"false\" batchFolder=\"b\" vrelBatchFileProp=\"v\" meshComp=\"M\" "
     "meshCanBatchProp=\"c\" meshRmOnLowDeviceProp=\"l\" objCompExclude=\", , , \"/>",
     false,
     {}},
    {"TenThousandExcludedNames", kManyExcluded.c_str(), true, {}},
};

// ValuesIn copies the rows, and the lambda replaces the default numbering with each row's name, so
// a failure shows which case it was.
INSTANTIATE_TEST_SUITE_P(Cases, ComponentsLibraryBatchConfig, ::testing::ValuesIn(kBatchConfigCases),
                         [](const ::testing::TestParamInfo<SBatchConfigCase>& info) { return info.param.name; });

// A CDATA section cannot contain "]]>", so the script "x = 1 ]]> 2" has to be stored as two
// sections, cut between "]]" and ">". The load must join them into one script and the save must
// cut at the same place. A writer that emitted the text in one section would end it early and
// leave broken XML.
TEST_F(ComponentsLibrary, ScriptFunctionsOfAComponentPropertySurviveASave) {
  ASSERT_TRUE(
      Load({"<components><component name=\"Logic\"><property type=\"script\" name=\"s\" value=\"\">"
            "<script name=\"OnStart\"><![CDATA[x = 1 ]]]]><![CDATA[> 2]]></script>"
            "</property></component></components>"}));
  const std::string first = Save();
  EXPECT_NE(first.find("<script name=\"OnStart\"><![CDATA[x = 1 ]]]]><![CDATA[> 2]]></script>"),
            std::string::npos)
      << first;
  m_manager.Clear();
  ASSERT_TRUE(Load({first}));
  EXPECT_EQ(Save("again.xml"), first);
}

// With nothing to save, the enums element is still written, here as an empty one because its
// single enum is marked DONT_SAVE, whereas the components element is left out.
TEST_F(ComponentsLibrary, EmptyLibraryStillWritesItsEnumsAndConfig) {
  m_builtin = "<enums/>";
  WriteAll(m_dir.path() / "builtin" / "builtin_object_components.xml", m_builtin);
  ASSERT_TRUE(Load({"<enums><enum name=\"Only\" flags=\"DONT_SAVE\"/></enums>"}));
  const std::string saved = Save();
  EXPECT_NE(saved.find("<enums />"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("<components"), std::string::npos) << saved;
  // The first and the last match being at the same position means that there is no second config
  // block; cinematics would have opened one.
  EXPECT_EQ(saved.find("<config>"), saved.rfind("<config>"));  // no cinematics block
}

// The built-in mark has to reach every level: the component, its array property, and the
// properties inside each of the two elements that value="2" creates. The order numbers follow the
// reading order, so the solution's component comes before the built-in one.
TEST_F(ComponentsLibrary, BuiltinComponentsAreMarkedAndNeverWritten) {
  m_builtin =
      "<components><component name=\"Builtin\"><property type=\"array\" name=\"list\" value=\"2\">"
      "<property type=\"int\" name=\"n\" value=\"0\"/></property></component></components>";
  WriteAll(m_dir.path() / "builtin" / "builtin_object_components.xml", m_builtin);
  ASSERT_TRUE(
      Load({"<components><component name=\"Mine\"><property type=\"int\" name=\"m\" value=\"0\"/>"
            "</component></components>"}));
  CComponentTemplate* builtin = m_manager.FindComponent("Builtin");
  ASSERT_NE(builtin, nullptr);
  EXPECT_TRUE(builtin->IsBuiltin());
  CBaseProperty* list = builtin->GetProperties()[0];
  EXPECT_TRUE(list->HasSync(SYNC_BUILTIN));
  ASSERT_EQ(list->GetElements().size(), 2u);
  for (CPropertiesContainer* element : list->GetElements())
    EXPECT_TRUE(element->GetProperties()[0]->HasSync(SYNC_BUILTIN));
  CComponentTemplate* mine = m_manager.FindComponent("Mine");
  EXPECT_FALSE(mine->IsBuiltin());
  EXPECT_FALSE(mine->GetProperties()[0]->HasSync(SYNC_BUILTIN));
  EXPECT_LT(mine->GetOrder(), builtin->GetOrder());

  const std::string saved = Save();
  EXPECT_NE(saved.find("<component name=\"Mine\">"), std::string::npos);
  // Searches for the bare name in the whole text, so neither an element nor an attribute that
  // refers to the built-in component may appear in the save.
  EXPECT_EQ(saved.find("Builtin"), std::string::npos);
}

// The built-in file is read with every solution: its enums and its comments
// stay its own, and a save of the solution's library keeps only the
// solution's (enums added by the editor after the load included).
TEST_F(ComponentsLibrary, BuiltinEnumsAndCommentsAreNeverWritten) {
  m_builtin =
      "<!-- built-in header -->\n<enums><enum name=\"BuiltinKinds\"><enumvalue value=\"Solid\"/></enum></enums>"
      "<components><component name=\"Builtin\"><property type=\"enum\" name=\"k\" value=\"Solid\" "
      "flags=\"USE_ENUM(BuiltinKinds)\"/></component></components>";
  WriteAll(m_dir.path() / "builtin" / "builtin_object_components.xml", m_builtin);
  ASSERT_TRUE(Load({"<!-- solution header -->\n<enums><enum name=\"Mine\"><enumvalue value=\"A\"/></enum></enums>"}));
  ASSERT_NE(m_manager.FindEnum("BuiltinKinds"), nullptr) << "the built-in enum is there to use";
  // An enum made after the load did not come from any file, yet it counts as the solution's. The
  // test passes the raw pointer on and does not delete it.
  m_manager.AddEnum(new CEnumDefinition("Added"));

  const std::string saved = Save();
  EXPECT_NE(saved.find("<!-- solution header -->"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<enum name=\"Mine\">"), std::string::npos) << saved;
  // Searched without the closing bracket, because an enum that has no values is written as an
  // empty element, while "Mine" above has a value and so an opening tag that ends right after the
  // name.
  EXPECT_NE(saved.find("<enum name=\"Added\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("built-in header"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("BuiltinKinds"), std::string::npos) << saved;

  // The saved file, read back with the built-in file, gives the same enums.
  ASSERT_TRUE(Load({saved}));
  EXPECT_NE(m_manager.FindEnum("Mine"), nullptr);
  EXPECT_NE(m_manager.FindEnum("Added"), nullptr);
  EXPECT_NE(m_manager.FindEnum("BuiltinKinds"), nullptr);
  EXPECT_EQ(Save("again.xml"), saved);
}

// The id map has room for one component per id, so a clash keeps the first, "Ab", and warns about
// the second. Both ids are 8041 by the formula below. Lookup by name is not affected: both
// components are found, and code that must reach either of them should go by name.
TEST_F(ComponentsLibrary, CollidingIdsKeepTheFirstComponentInTheIdMap) {
  // "Ab" and "BU" hash alike: (42*13 + 'A')*13 + 'b' == (42*13 + 'B')*13 + 'U'.
  ASSERT_EQ(CComponentTemplate::ComputeId("Ab"), CComponentTemplate::ComputeId("BU"));
  ASSERT_TRUE(Load({"<components><component name=\"Ab\"/><component name=\"BU\"/></components>"}));
  EXPECT_EQ(Warnings(), std::vector<wxString>{
                            "Load Components: Component \"BU\" and component \"Ab\" have the same hash"});
  ASSERT_NE(m_manager.FindComponent("Ab"), nullptr);
  ASSERT_NE(m_manager.FindComponent("BU"), nullptr);
  EXPECT_EQ(m_manager.FindComponentById(CComponentTemplate::ComputeId("Ab")), m_manager.FindComponent("Ab"));
}

// Unlike two names that merely share an id, a repeated name replaces the earlier component. The id
// map must follow, or FindComponentById would keep returning the component that was replaced; the
// last check compares the two lookups for that reason.
TEST_F(ComponentsLibrary, SameNameReplacesTheEarlierComponentEverywhere) {
  ASSERT_TRUE(
      Load({"<components><component name=\"A\"><property type=\"int\" name=\"old\"/></component>"
            "<component name=\"A\"><property type=\"int\" name=\"new\"/></component></components>"}));
  CComponentTemplate* a = m_manager.FindComponent("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetProperties()[0]->GetName(), "new");
  EXPECT_EQ(m_manager.FindComponentById(a->GetId()), a);
}

TEST_F(ComponentsLibrary, ComponentIdIsTheSeededThirteenHash) {
  // Computes the id a second time, independently: start at 42, then multiply by 13 and add the
  // byte for each character. Unsigned arithmetic wraps without undefined behaviour, the cast keeps
  // bytes above 127 from turning negative, and the mask clears the top bit so that the id is never
  // negative. An empty name leaves the seed, 42.
  uint32_t h = 42;
  for (char c : std::string("Transform")) h = h * 13u + static_cast<unsigned char>(c);
  EXPECT_EQ(CComponentTemplate::ComputeId("Transform"), static_cast<int32_t>(h & 0x7FFFFFFFu));
  EXPECT_EQ(CComponentTemplate::ComputeId(""), 42);
}

// An array's element definition takes its name from the first entry of ARRAY_LABELS and is found
// by that name across the library, so names must not repeat. Each further "Row" gets one more
// underscore until it is free: Row, Row_, Row__. The numbering depends on the order in which the
// arrays are read.
TEST_F(ComponentsLibrary, ElementDefinitionsWithTheSameLabelGetUnderscores) {
  std::string xml = "<components><component name=\"A\">";
  for (const char* name : {"a", "b", "c"})
    xml += std::string("<property type=\"array\" name=\"") + name +
           "\" value=\"1\" flags=\"ARRAY_LABELS(Row; x)\"><property type=\"int\" name=\"v\"/></property>";
  xml += "<property type=\"array\" name=\"plain\" value=\"0\"><property type=\"int\" name=\"v\"/></property>";
  xml += "</component></components>";
  ASSERT_TRUE(Load({xml}));
  const auto& properties = m_manager.FindComponent("A")->GetProperties();
  ASSERT_EQ(properties.size(), 4u);
  EXPECT_EQ(properties[0]->GetElementTemplate()->GetName(), "Row");
  EXPECT_EQ(properties[1]->GetElementTemplate()->GetName(), "Row_");
  EXPECT_EQ(properties[2]->GetElementTemplate()->GetName(), "Row__");
  long number = -1;  // an automatic name: the container counter
  EXPECT_TRUE(properties[3]->GetElementTemplate()->GetName().ToLong(&number))
      << properties[3]->GetElementTemplate()->GetName();
  EXPECT_EQ(m_manager.FindElementDefinition("Row__"), properties[2]->GetElementTemplate());
  // value="1" is the element count, so the array starts with one element built from its
  // definition.
  EXPECT_EQ(properties[0]->GetElements().size(), 1u);
}

// Child properties have a meaning in an array alone, where they define the element. Under an int
// property the child is dropped with one warning; it must not slip into the component as a second
// property, which the size check would show.
TEST_F(ComponentsLibrary, NestedDefinitionsInANonArrayPropertyAreReportedNotMerged) {
  ASSERT_TRUE(
      Load({"<components><component name=\"A\"><property type=\"int\" name=\"n\">"
            "<property type=\"int\" name=\"stray\"/></property></component></components>"}));
  EXPECT_EQ(m_manager.FindComponent("A")->GetProperties().size(), 1u);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_TRUE(Warnings()[0].StartsWith("Load Components: Property \"stray\" is inside property \"n\""));
}

// After a failed load the manager holds part of the library, here component G without whatever
// broken.xml held. Writing that over an existing file would destroy data, so the save refuses both
// files, logs an error for each and leaves their bytes unchanged. The refusal covers good.xml too,
// although that file itself was read without trouble.
TEST_F(ComponentsLibrary, SaveAfterAFailedLoadLeavesTheFileAlone) {
  WriteAll(m_dir.path() / "broken.xml", "<components><component name=\"A\">");
  SLibraryFiles library;
  library.solutionFolder = wxString::FromUTF8(m_dir.path().string());
  // No built-in folder is set, which does not matter here: broken.xml ends the load before the
  // built-in file would be read.
  library.componentsFiles = {"good.xml", "broken.xml"};
  WriteAll(m_dir.path() / "good.xml", "<components><component name=\"G\"/></components>");
  m_manager.SetLibraryFiles(library);
  ASSERT_FALSE(m_manager.LoadComponents());
  m_log.Clear();

  for (const char* name : {"good.xml", "broken.xml"}) {
    const std::string before = ReadAll(m_dir.path() / name);
    EXPECT_FALSE(m_manager.SaveComponentsLibrary(wxString::FromUTF8(PathOf(name))));
    EXPECT_EQ(ReadAll(m_dir.path() / name), before);
  }
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_TRUE(Errors()[0].StartsWith("SAVE Component Templates Library  : "));
  // A new file loses nothing: it may be written.
  EXPECT_TRUE(m_manager.SaveComponentsLibrary(wxString::FromUTF8(PathOf("new.xml"))));
  EXPECT_NE(ReadAll(m_dir.path() / "new.xml").find("<component name=\"G\" />"), std::string::npos);
  // The refused saves must not leave the manager in a saving state, or later code would believe
  // that a save is still running.
  EXPECT_EQ(m_manager.GetSaveState(), ESS_NONE);
}

// The target folder does not exist and the save does not create it. A failed save must leave the
// manager usable: component A is still there and the save state is back to ESS_NONE, as after a
// successful one.
TEST_F(ComponentsLibrary, SaveThatCannotCreateTheFileReportsIt) {
  ASSERT_TRUE(Load({"<components><component name=\"A\"/></components>"}));
  m_log.Clear();
  EXPECT_FALSE(m_manager.SaveComponentsLibrary(wxString::FromUTF8(PathOf("no/such/folder/lib.xml"))));
  // The failure names the file and the system's reason.
  EXPECT_EQ(Errors(), std::vector<wxString>{"SAVE Component Templates Library  : CANNOT CREATE FILE!!! (" +
                                            wxString::FromUTF8(PathOf("no/such/folder/lib.xml")) +
                                            ": No such file or directory)"});
  EXPECT_NE(m_manager.FindComponent("A"), nullptr);
  EXPECT_EQ(m_manager.GetSaveState(), ESS_NONE);
}

// Without the constant flag a value's constant is its position, so "b" gives 1. The repeated "a"
// is found at its first position, 0. Unknown names and positions out of range give 0 or an empty
// text instead of failing, which means that a result of 0 does not prove that the value exists.
TEST(EnumDefinition, ConstantsFollowTheFlag) {
  CEnumDefinition plain("P");
  plain.AddValue("a");
  plain.AddValue("b");
  plain.AddValue("a");
  EXPECT_EQ(plain.IndexOfValue("a"), 0);
  EXPECT_EQ(plain.GetConstValue("b"), 1);
  EXPECT_EQ(plain.GetConstValue("zz"), 0);
  EXPECT_EQ(plain.GetConstValueAt(5), 0);
  EXPECT_EQ(plain.GetValue(-1), "");

  CEnumDefinition constants("C");
  // Blanks around the names are trimmed and an unknown name is skipped without affecting the flags
  // beside it.
  constants.ParseFlags(" WITH_CONST_VALUE , nonsense,USE_NODES");
  EXPECT_EQ(constants.GetFlags(), ENUM_WITH_CONST_VALUE | ENUM_USE_NODES);
  // Setting a constant for a value that the enum lacks adds the value, so the count goes from 0 to
  // 1.
  constants.SetConstValue("x", 9);
  EXPECT_EQ(constants.GetValueCount(), 1);
  EXPECT_EQ(constants.GetConstValueAt(0), 9);
  wxString text;
  // The flags are written in a fixed order that does not depend on how they were read, which keeps
  // repeated saves identical.
  constants.FormatFlags(text);
  EXPECT_EQ(text, "USE_NODES, WITH_CONST_VALUE");
}


// ---------------------------------------------------------------------------
// USE_ENUM: the enum's values as labels, the enum's name kept for the save

struct SUseEnumCase {
  const char* what;
  const char* flags;
  const char* value;
  // Labels the property must offer after the load, in the enum's order; empty when neither the
  // library nor the flags supply any.
  std::vector<wxString> labels;
  const char* enumName;  // the name the property keeps
  const char* after;     // the value afterwards
};

// When the enum is known, its values become the labels and the property's value is fitted to them:
// "Spot" stays, "2" counts from zero and picks Directional, and "Flood" falls back to the first
// entry, Point. When the enum is unknown, nothing is fitted, so "Far" survives even with no labels
// at all.
TEST_F(ComponentsLibrary, UseEnumTakesTheEnumsValuesAndKeepsItsName) {
  const SUseEnumCase cases[] = {
      {"known enum", "USE_ENUM(LightKind)", "Spot", {"Point", "Spot", "Directional"}, "LightKind", "Spot"},
      // An enumeration is fitted to the enum's values: a number picks the entry.
      {"number picks", "USE_ENUM(LightKind)", "2", {"Point", "Spot", "Directional"}, "LightKind", "Directional"},
      {"unknown text", "USE_ENUM(LightKind)", "Flood", {"Point", "Spot", "Directional"}, "LightKind", "Point"},
      // An enum the library lacks: the labels stay as they were, the name stays.
      {"unknown enum", "ENUM(Near;Far), USE_ENUM(Lamp)", "Far", {"Near", "Far"}, "Lamp", "Far"},
      {"unknown enum alone", "USE_ENUM(Lamp)", "Far", {}, "Lamp", "Far"},
  };
  for (const SUseEnumCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_manager.Clear();
    ASSERT_TRUE(Load({std::string("<enums><enum name=\"LightKind\"><enumvalue value=\"Point\"/>"
                                  "<enumvalue value=\"Spot\"/><enumvalue value=\"Directional\"/></enum></enums>"
                                  "<components><component name=\"Light\"><property type=\"enum\" name=\"Kind\" "
                                  "value=\"") +
                      c.value + "\" flags=\"" + c.flags + "\"/></component></components>"}));
    CBaseProperty* kind = m_manager.FindComponent("Light")->GetProperties().at(0);
    EXPECT_EQ(kind->GetLabels(), c.labels);
    EXPECT_EQ(kind->GetEnumName(), wxString::FromUTF8(c.enumName));
    wxString value;
    kind->GetValueString(value);
    EXPECT_EQ(value, wxString::FromUTF8(c.after));
    // An enum name that the library does not know is no reason for a warning; the property simply
    // keeps the name.
    EXPECT_TRUE(Warnings().empty());
  }
}

// The flag must be written back as a name and not expanded into the enum's values, also for
// LampKind, which the library lacks. In that case the value "Gas" is kept as well, so a solution
// whose enum is defined elsewhere loses nothing by a save.
TEST_F(ComponentsLibrary, UseEnumFlagsAreWrittenBackAsRead) {
  // A name with a control character is kept as it is.
  const std::string odd = "Odd&#1;Kind";
  const std::string source =
      "<enums><enum name=\"LightKind\"><enumvalue value=\"Point\"/><enumvalue value=\"Spot\"/></enum>"
      "<enum name=\"" + odd + "\"><enumvalue value=\"One\"/></enum></enums>"
      "<components><component name=\"Light\">"
      "<property type=\"enum\" name=\"Kind\" value=\"Spot\" flags=\"USE_ENUM(LightKind)\"/>"
      "<property type=\"enum\" name=\"Lamp\" value=\"Gas\" flags=\"USE_ENUM(LampKind)\"/>"
      "<property type=\"enum\" name=\"Strange\" value=\"One\" flags=\"USE_ENUM(" + odd + ")\"/>"
      "</component></components>";
  ASSERT_TRUE(Load({source}));
  // The label "One" shows that the name with the control character was matched against the enum.
  // In the save it reads &#01; instead of &#1;, which is the same character in pugixml's two-digit
  // form, so the second save gives equal bytes.
  EXPECT_EQ(m_manager.FindComponent("Light")->GetProperties().at(2)->GetLabels(), std::vector<wxString>{"One"});
  const std::string saved = Save();
  const char* const lines[] = {
      "\t\t<property type=\"enum\" name=\"Kind\" value=\"Spot\" flags=\"USE_ENUM(LightKind)\" />\n",
      "\t\t<property type=\"enum\" name=\"Lamp\" value=\"Gas\" flags=\"USE_ENUM(LampKind)\" />\n",
      "\t\t<property type=\"enum\" name=\"Strange\" value=\"One\" flags=\"USE_ENUM(Odd&#01;Kind)\" />\n",
  };
  for (const char* line : lines) EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
  // Read back, the library saves the same bytes.
  m_manager.Clear();
  ASSERT_TRUE(Load({saved}));
  EXPECT_EQ(Save("again.xml"), saved);
}

// ---------------------------------------------------------------------------
// USE_ANIMS: the animation names of the file the enum names

class ComponentsLibraryAnims : public ComponentsLibrary {
 protected:
  ComponentsLibraryAnims()
      : m_fileSystem(new orvane::io::CTbxFileSystem()),
        m_files(new orvane::collada::CResFileManager(m_fileSystem)) {}
  // The body of a destructor runs before the members are destroyed, so the loaded files are
  // released while the engine and the file system still exist.
  ~ComponentsLibraryAnims() override { m_files->unloadAll(); }

  // A document whose one clip is cut into the named animations, a second each.
  std::string WriteAnimations(const std::string& name, const std::vector<std::string>& animations) {
    namespace bdae = lanthorn::test::bdae;
    bdae::DocumentWriter doc;
    const bdae::Place scenes = doc.library(bdae::format::kRootVisualScenes, 1, bdae::format::kVisualSceneSize);
    doc.node(doc.visualScene(scenes, "scene", 1), "box", "box");
    bdae::SceneInstances(doc, {"#scene"});
    bdae::DocumentWriter::ClipHeader header;
    // Times are in milliseconds, and the clip ends where the last segment does. For idle, walk and
    // run the segments are 0 to 1000, 1000 to 2000 and 2000 to 3000, and the clip's end is 3000.
    header.end = static_cast<int32_t>(animations.size()) * 1000;
    for (size_t i = 0; i < animations.size(); ++i)
      header.segments.push_back({animations[i], static_cast<int32_t>(i) * 1000,
                                 static_cast<int32_t>(i + 1) * 1000, 0.0f});
    doc.clipHeader(header);
    const std::string path = PathOf(name);
    EXPECT_TRUE(bdae::WriteFile(path, doc.finish()));
    return path;
  }

  std::vector<wxString> ValuesOf(const char* name) const {
    std::vector<wxString> values;
    const CEnumDefinition* definition = m_manager.FindEnum(name);
    // A marker no test uses as a value, so that a missing enum and an enum without values, which
    // gives an empty list, cannot be mistaken for each other.
    if (definition == nullptr) return {"no enum"};
    for (int i = 0; i < definition->GetValueCount(); ++i) values.push_back(definition->GetValue(i));
    return values;
  }

  // Ties the engine's start and stop to the lifetime of a member, so that it also stops when a
  // test ends early on a failed assertion.
  struct SAnimsEngine {
    SAnimsEngine() { orvane::startEngine(); }
    ~SAnimsEngine() { orvane::stopEngine(); }
  };
  // The order of these members matters. The engine comes first so that it is started before the
  // file system and the file manager are made and stopped after they are gone; the file system
  // precedes the two members that are constructed from it.
  SAnimsEngine m_engine;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem;
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_files;
  CCustomColladaFactory m_colladaFactory{m_fileSystem.get()};
};

TEST_F(ComponentsLibraryAnims, AnEnumOverAnAnimationFileListsItsAnimationsInOrder) {
  const std::string file = WriteAnimations("guard.bdae", {"idle", "walk", "run"});
  ASSERT_TRUE(Load({"<enums><enum name=\"GuardAnims\" flags=\"USE_ANIMS\" value=\"" + file + "\"/></enums>"}));
  EXPECT_EQ(ValuesOf("GuardAnims"), (std::vector<wxString>{"idle", "walk", "run"}));
  EXPECT_TRUE(Warnings().empty());
  EXPECT_TRUE(Errors().empty());
  // The value text still names the file: a save writes it back, without the
  // names, which the next load reads from the file again.
  const std::string saved = Save();
  // The closing " />" right after the value proves that the animation names were not written as
  // child elements.
  EXPECT_NE(saved.find("<enum name=\"GuardAnims\" flags=\"USE_ANIMS\" value=\"" + file + "\" />"),
            std::string::npos)
      << saved;
  m_manager.Clear();
  ASSERT_TRUE(Load({saved}));
  EXPECT_EQ(ValuesOf("GuardAnims"), (std::vector<wxString>{"idle", "walk", "run"}));
}

// Three ways for the file to be unusable: absent, plain text, and a valid document cut in half.
// None of them fails the load. The enum is still defined, but empty, one warning names the file,
// and the enum after it is read normally.
TEST_F(ComponentsLibraryAnims, AFileThatCannotBeReadLeavesTheEnumEmptyWithOneLine) {
  WriteAll(m_dir.path() / "notes.bdae", "these are notes, not a document");
  const std::string whole = WriteAnimations("whole.bdae", {"idle", "walk", "run"});
  const std::string cut = ReadAll(whole);
  WriteAll(m_dir.path() / "cut.bdae", cut.substr(0, cut.size() / 2));
  for (const char* name : {"missing.bdae", "notes.bdae", "cut.bdae"}) {
    SCOPED_TRACE(name);
    m_manager.Clear();
    const std::string file = PathOf(name);
    ASSERT_TRUE(Load({"<enums><enum name=\"GuardAnims\" flags=\"USE_ANIMS\" value=\"" + file +
                      "\"/><enum name=\"After\"><enumvalue value=\"a\"/></enum></enums>"}));
    EXPECT_EQ(ValuesOf("GuardAnims"), std::vector<wxString>{});
    EXPECT_EQ(ValuesOf("After"), std::vector<wxString>{"a"});
    const std::vector<wxString> expected = {"Load Components: Enum \"GuardAnims\": cannot read the animations of \"" +
                                            wxString::FromUTF8(file) + "\""};
    EXPECT_EQ(Warnings(), expected);
  }
}

}  // namespace
