// Templates library files: the warnings of broken files, a byte-exact save and
// reload of a library, files that keep only their own templates, and saves
// that must leave the file on disk alone.
#include "GameObjects/TemplatesLibrary.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LogManager/LogManager.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

namespace {

// Source data of the tests. Tests read the golden library from here or copy files into their own
// temporary folder; saves go to that folder, so these files stay as they are.
const fs::path kGameObjectsData = fs::path(LANTHORN_TEST_DATA_DIR) / "gameobjects";

// A manager with the fixture components loaded and the given templates files
// (written into a temporary solution folder).
class TemplatesLibraryTest : public testing::Test {
 protected:
  // Copies both component files into the temporary folder, because Load points the solution folder
  // and the built-in folder there. A test that needs other components overwrites components.xml
  // with Write before it calls Load, which reads the file anew each time.
  TemplatesLibraryTest() {
    mLog.EnableConsole(false);
    fs::copy_file(kGameObjectsData / "components.xml", mDir.path() / "components.xml");
    fs::copy_file(kGameObjectsData / "builtin_object_components.xml",
                  mDir.path() / "builtin_object_components.xml");
  }

  // Loads the files in order, as a solution does; without finish, the
  // templates stay as the reader left them (properties in the order their
  // components were added, before the load's end sorts them).
  void Load(const std::vector<std::string>& files, bool finish = true) {
    // The position of a file in templatesFiles is its index from here on: LoadObjectTemplates
    // takes it below, and the tests pass the same index to SaveObjectTemplates. Load({"first.xml",
    // "second.xml"}) makes second.xml file 1.
    SLibraryFiles libraryFiles;
    libraryFiles.solutionFolder = wxString::FromUTF8(mDir.path().string());
    libraryFiles.builtinFolder = libraryFiles.solutionFolder;
    libraryFiles.componentsFiles.push_back("components.xml");
    for (const std::string& file : files) libraryFiles.templatesFiles.push_back(wxString::FromUTF8(file));
    // A test may call Load several times on the one manager, so the templates of the load before
    // are dropped first; otherwise a reload would meet its own names as duplicates.
    mManager.Clear();
    mManager.SetLibraryFiles(libraryFiles);
    // The components come before the templates, whose component and property names are looked up
    // among them. A failed ASSERT returns from Load alone: the calling test is marked failed but
    // runs on, which is why the tests check a found template for null before they use it.
    ASSERT_TRUE(mManager.LoadComponents());
    // Done once before the loop and not per file, so the files of one library share one run of
    // ids.
    mManager.ResetTemplateIds();
    for (size_t i = 0; i < files.size(); ++i) mManager.LoadObjectTemplates(static_cast<int>(i));
    if (finish) mManager.FinishTemplatesLoad();
  }

  // Replaces the whole file if it exists, so a test can swap the copied components.xml for its own
  // or write the same broken file again for the next row.
  void Write(const std::string& file, const std::string& text) { WriteAll(mDir.path() / file, text); }
  std::string Read(const std::string& file) const { return ReadAll(mDir.path() / file); }

  // Compares the kind and the whole text, not a part of it. A message that differs in one blank or
  // quote, or that was logged as an error instead of a warning, is not found.
  bool Logged(int kind, const wxString& text) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == kind && entry->m_text == text) return true;
    return false;
  }
  // The log as text, one entry per line, for the failure messages: when an expected entry is
  // missing, the output shows what was logged in its place.
  std::string Entries() const {
    std::string all;
    for (const SLogEntry* entry : mLog.GetEntries()) all += entry->m_text.utf8_string() + "\n";
    return all;
  }

  // Members are built in this order and destroyed in reverse, so the log is there before the
  // manager and outlives it. The folder goes first at the end, while the manager still exists; the
  // manager must therefore not need its files when it is destroyed.
  CLogManager mLog;
  CGameObjectsManager mManager;
  lanthorn::test::ScopedTempDir mDir;
};

// One row is a complete templates file and one message it must lead to. The key names the row in
// the failure trace.
struct SBrokenFile {
  const char* key;
  const char* xml;
  int kind;
  const char* message;  // "%s" stands for the file's path
};

constexpr int kWarning = SLogEntry::KIND_WARNING;
constexpr int kError = SLogEntry::KIND_ERROR;

// The messages are matched character for character, so their quotes, double blanks and trailing
// blanks are part of what is expected. In the T13 rows the array has one element (value 1), so
// index 0 is the single valid one and both 1 and -1 are refused.
const SBrokenFile kBrokenFiles[] = {
    {"T1", "<objects version=\"1\"><object name=\"A\"></objects>", kWarning,
     "Load Object Templates: invalid file \"%s\""},
    {"T2", "<objects><object name=\"A\" id=\"100\"/></objects>", kWarning,
     "Load Object Templates: invalid version"},
    {"T3", "<objects version=\"1\"><object name=\"A\"><object name=\"B\"/></object></objects>", kWarning,
     "Load Object Templates: Object template \"B\" is inside object template \"A"},
    {"T4", "<objects version=\"1\"><object id=\"5\"/></objects>", kWarning,
     "Load Object Templates: Object Template without name"},
    {"T5",
     "<objects version=\"1\"><object name=\"A\"/><group name=\"G\"><object name=\"A\"/></group></objects>",
     kError, "Object Already Exists A !!!!"},
    {"T6", "<objects version=\"1\"><group><object name=\"A\"/></group></objects>", kWarning,
     "Load Object Templates: Group without name"},
    {"T7", "<objects version=\"1\"><object name=\"A\"><component name=\"Nope\"/></object></objects>",
     kWarning, "Load Object Templates: Component \"Nope\" not defined "},
    {"T8", "<objects version=\"1\"><component name=\"Base\"/></objects>", kWarning,
     "Load Object Templates: Component \"Base\" is outside object template"},
    {"T9", "<objects version=\"1\"><setobject name=\"Kid\"/></objects>", kWarning,
     "Load Object Templates: SetObject \"Kid\" is outside object template"},
    {"T10",
     "<objects version=\"1\"><object name=\"A\"><component name=\"Base\"><p "
     "value=\"1\"/></component></object></objects>",
     kWarning, "Load Object Templates: SetProperty without name from object \"A\""},
    {"T11",
     "<objects version=\"1\"><object name=\"A\"><component name=\"Base\"><p name=\"speed\" "
     "value=\"1\"/></component>"
     "</object></objects>",
     kWarning, "Load Object Templates: SetProperty with name  \"speed\" without property"},
    {"T12",
     "<objects version=\"1\"><object name=\"A\"><component name=\"Nope\"><setproperty name=\"health\" "
     "value=\"1\"/>"
     "</component></object></objects>",
     kWarning, "Load Object Templates: SetProperty with name  \"health\" outside any component"},
    {"T13",
     "<objects version=\"1\"><object name=\"A\"><component name=\"Path\"><p name=\"points\" value=\"1\">"
     "<element_array index=\"1\"/></p></component></object></objects>",
     kWarning, "Load Object Templates: Invalid element array index \"1\"\" for property \"points\""},
    {"T13 negative",
     "<objects version=\"1\"><object name=\"A\"><component name=\"Path\"><p name=\"points\" value=\"1\">"
     "<element_array index=\"-1\"/></p></component></object></objects>",
     kWarning, "Load Object Templates: Invalid element array index \"-1\"\" for property \"points\""},
    {"T14",
     "<objects version=\"1\"><object name=\"A\"><component name=\"Path\"><p name=\"speed\" value=\"1\">"
     "<element_array index=\"0\"/></p></component></object></objects>",
     kWarning, "Load Object Templates: Element array outside property array"},
    {"T15",
     "<objects version=\"1\"><object name=\"A\"><property type=\"int\" value=\"1\"/></object></objects>",
     kWarning, "Load Object Templates: Property without name from object \"A\""},
    {"T16",
     "<objects version=\"1\"><object name=\"A\"><property type=\"long\" name=\"x\" "
     "value=\"1\"/></object></objects>",
     kWarning, "Load Object Templates: Invalid property type \"long\" from object A\""},
};

// Each row is written to the same file name and loaded as a library of its own. Further log
// entries beside the expected one do not fail a row.
TEST_F(TemplatesLibraryTest, BrokenFilesAreReportedWithTheirWarnings) {
  for (const SBrokenFile& row : kBrokenFiles) {
    SCOPED_TRACE(row.key);
    // Without this, a message logged for an earlier row could satisfy a later one.
    mLog.Clear();
    Write("broken.xml", row.xml);
    Load({"broken.xml"});
    const wxString path = wxString::FromUTF8((mDir.path() / "broken.xml").string());
    wxString message = wxString::FromUTF8(row.message);
    // Puts the real path in place of the marker. Rows without the marker pass through unchanged.
    message.Replace("%s", path);
    EXPECT_TRUE(Logged(row.kind, message)) << Entries();
  }
}

// Compares the saved file with the golden bytes, so the order of attributes, the indentation and
// the line ends count as much as the values. A deliberate change of the writer's format needs a
// new golden templates.xml.
TEST_F(TemplatesLibraryTest, LibrarySavesBackByteForByteAndReloadsUnchanged) {
  const std::string golden = ReadAll(kGameObjectsData / "templates.xml");
  Write("templates.xml", golden);
  Load({"templates.xml"});
  EXPECT_EQ(mManager.GetTemplatesVersion(), 3);
  // An ASSERT, since the checks below take World, Guard and Lamp from these four and use some of
  // them without a null check.
  ASSERT_EQ(mManager.GetTemplates().size(), 4u);
  EXPECT_EQ(mManager.GetRootTemplate(), mManager.FindTemplate("World"));
  // The checks from here to the save look at the state in memory. A byte-equal save alone would
  // not show that an attribute was understood, as a reader and a writer could agree on a wrong
  // meaning.
  const CGameObjectTemplate* guard = mManager.FindTemplate("Guard");
  ASSERT_NE(guard, nullptr);
  EXPECT_EQ(guard->GetGroup(), "Actors");
  EXPECT_EQ(mManager.FindTemplate("Lamp")->GetGroup(), "Lights");
  EXPECT_EQ(guard->GetExportTarget(), "guards/*.bin");
  EXPECT_TRUE(guard->IsComponentGlobal(wxString("Logic")));
  // The global component's properties are locked, except those left out of exports.
  EXPECT_TRUE(guard->FindProperty("onInit", "Logic")->IsGlobal());
  // This property belongs to the same global component as onInit above but is left out of exports,
  // so it stays unlocked.
  EXPECT_FALSE(guard->FindProperty("level", "Logic")->IsGlobal());
  EXPECT_FALSE(guard->FindProperty("mesh", "Base")->IsVisible());

  // Saves over the file that was just loaded; the golden copy in the string is untouched by it.
  mManager.SaveObjectTemplates(0);
  EXPECT_EQ(Read("templates.xml"), golden);

  // The second round reads the file the manager wrote itself, in a manager that already held this
  // library. It catches state that survives the clear, such as doubled children or groups, which a
  // single load and save would not show.
  Load({"templates.xml"});
  mManager.SaveObjectTemplates(0);
  EXPECT_EQ(Read("templates.xml"), golden);
}

// The component defines a script function "Start" and the template gives another body for the same
// name. The template's body must replace the component's: were it appended, the count would be 2
// in the first round, and saving both could add more with each reload.
TEST_F(TemplatesLibraryTest, ScriptFunctionOfTheComponentIsKeptOnceOverSavesAndReloads) {
  Write("components.xml",
        "<?xml version=\"1.0\"?>\n<components>\n\t<component name=\"Logic\">\n"
        "\t\t<property type=\"script\" name=\"onInit\" value=\"\">"
        "<script name=\"Start\"><![CDATA[print(\"component\")]]></script></property>\n"
        "\t</component>\n</components>\n");
  Write("templates.xml",
        "<?xml version=\"1.0\"?>\n<objects version=\"1\"><object name=\"A\"><component name=\"Logic\">"
        "<p name=\"onInit\" value=\"1\"><script name=\"Start\"><![CDATA[print(\"template\")]]></script></p>"
        "</component></object></objects>\n");
  // Round 0 reads the text written above; rounds 1 and 2 read what the save of the round before
  // wrote, so growth over saves shows up here.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Load({"templates.xml"});
    const CGameObjectTemplate* a = mManager.FindTemplate("A");
    ASSERT_NE(a, nullptr);
    CBaseProperty* onInit = a->FindProperty("onInit", "Logic");
    ASSERT_NE(onInit, nullptr);
    // AsScript is used only after the property has shown that it is a script.
    ASSERT_TRUE(onInit->IsScript());
    const std::vector<SScriptFunction>& functions = onInit->AsScript()->GetFunctions();
    // Must hold before functions[0] is read. The body is checked as well, since one function with
    // the component's text would mean that the template's value was lost.
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_EQ(functions[0].GetName(), "Start");
    EXPECT_EQ(functions[0].GetScript(), "print(\"template\")");
    mManager.SaveObjectTemplates(0);
  }
}

// Odd but accepted spellings. The version takes the leading digits of "12abc", while the id "7x"
// is refused as a whole; "TRUE" counts as true; the two component flags run together without a
// separator and are both still found.
TEST_F(TemplatesLibraryTest, AttributeTextsReadAsTheFormatSays) {
  // The array has value 2, so index 1 is its last element. The long element name setproperty is
  // used outside and the short p inside; both are read alike, and the save writes the inner one as
  // p.
  Write("odd.xml",
        "<objects version=\"12abc\">"
        "<object name=\"A\" id=\"7x\" go_item_is_bold=\"TRUE\" go_item_color=\" 1, 2,3 ,4\" "
        "lo_item_color=\"1,2\">"
        "<component name=\"Path\" component_flags=\"MUST_EXPANDIS_GLOBAL\" speed=\"4\">"
        "<setproperty name=\"points\" value=\"2\"><element_array index=\"1\">"
        "<p name=\"wait\" value=\"9\"/></element_array></setproperty></component></object></objects>");
  Load({"odd.xml"});
  EXPECT_EQ(mManager.GetTemplatesVersion(), 12);
  const CGameObjectTemplate* a = mManager.FindTemplate("A");
  ASSERT_NE(a, nullptr);
  EXPECT_GE(a->GetId(), 0);  // "7x" is no id: a new one was given
  // The check above would also pass for 7, so this one rules out that the leading digit was taken
  // as the id.
  EXPECT_NE(a->GetId(), 7);
  const STemplateItemStyle& style = a->GetDisplayStyle();
  EXPECT_TRUE(style.goBold);
  EXPECT_EQ(style.goColour, wxColour(1, 2, 0, 4));  // "3 " has a trailing blank
  // "1,2" has one comma where a colour needs three, so the default, opaque black, is kept whole
  // instead of being filled in part.
  EXPECT_EQ(style.loColour, wxColour(0, 0, 0, 255));
  EXPECT_TRUE(a->IsComponentGlobal(wxString("Path")));
  EXPECT_TRUE(mManager.FindComponent("Path")->MustExpand());
  wxString speed;
  a->FindProperty("speed", "Path")->GetValueString(speed);
  // The value is shown with three decimals, whatever number of them was written.
  EXPECT_EQ(speed, "4.000");

  mManager.SaveObjectTemplates(0);
  const std::string saved = Read("odd.xml");
  // The save writes the flags in its own order and with a separator, not as they were read:
  // MUST_EXPAND came first in the file and comes second here.
  EXPECT_NE(saved.find("component_flags=\"IS_GLOBAL, MUST_EXPAND\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("<p name=\"wait\" value=\"9\" />"), std::string::npos) << saved;
}

// One property name in two components and in an array's elements: each value
// lands in the property of the component (or element) it is written in,
// whichever template met the name first.
TEST_F(TemplatesLibraryTest, ValuesOfOneNameInSeveralComponentsLandInTheirOwnComponent) {
  // The name "value" exists three times: in A, in B and in the elements of B's list. A look-up by
  // name alone could therefore answer with the wrong property.
  Write("components.xml",
        "<?xml version=\"1.0\"?>\n<components>"
        "<component name=\"A\"><property type=\"int\" name=\"value\" value=\"0\"/></component>"
        "<component name=\"B\"><property type=\"int\" name=\"value\" value=\"0\"/>"
        "<property type=\"array\" name=\"list\" value=\"0\"><property type=\"int\" name=\"value\" "
        "value=\"0\"/></property></component></components>\n");
  // T1 opens A before B and T2 opens B before A, so a place remembered from T1 would be wrong in
  // T2. T2 also returns from an array element to a component, and then gives A a "list", which A
  // does not have.
  Write("same.xml",
        "<objects version=\"3\">"
        "<object name=\"T1\"><component name=\"A\"><p name=\"value\" value=\"1\"/></component>"
        "<component name=\"B\"><p name=\"value\" value=\"2\"/></component></object>"
        "<object name=\"T2\"><component name=\"B\"><p name=\"value\" value=\"3\"/>"
        "<p name=\"list\" value=\"2\"><element_array index=\"1\"><p name=\"value\" value=\"5\"/>"
        "</element_array></p></component>"
        "<component name=\"A\"><p name=\"value\" value=\"4\"/><p name=\"list\" value=\"7\"/></component>"
        "</object></objects>");
  Load({"same.xml"});
  struct SValueCase {
    const char* tmpl;
    const char* component;
    const char* expected;
  };
  // The four values differ, so a value that landed in the wrong component shows in the failure
  // text where it came from: a 2 under T1.A would be B's value.
  const SValueCase cases[] = {{"T1", "A", "1"}, {"T1", "B", "2"}, {"T2", "B", "3"}, {"T2", "A", "4"}};
  for (const SValueCase& c : cases) {
    const CGameObjectTemplate* tmpl = mManager.FindTemplate(c.tmpl);
    ASSERT_NE(tmpl, nullptr) << c.tmpl;
    const CBaseProperty* property = tmpl->FindProperty("value", c.component);
    ASSERT_NE(property, nullptr) << c.tmpl << "." << c.component;
    wxString value;
    property->GetValueString(value);
    EXPECT_EQ(value, c.expected) << c.tmpl << "." << c.component;
  }
  const CArrayProperty* list = mManager.FindTemplate("T2")->FindArrayProperty("list", "B");
  ASSERT_NE(list, nullptr);
  // The value 2 of the list is its element count. It must be right before element 1 is taken
  // below.
  ASSERT_EQ(list->GetElementCount(), 2);
  wxString element;
  // Element 1 got the 5. The value 3 of the component and the 5 of its element share a name, and
  // neither may overwrite the other.
  list->GetElement(1)->FindProperty("value")->GetValueString(element);
  EXPECT_EQ(element, "5");
  // A has no "list": that value is refused with the reader's warning.
  EXPECT_TRUE(Logged(kWarning, "Load Object Templates: SetProperty with name  \"list\" without property"))
      << Entries();
}

TEST_F(TemplatesLibraryTest, ValuesInArrayElementsLandInTheirElementTemplateAfterTemplate) {
  // The element's names are also a name of the component ("value") and are
  // met again in later templates, in another order and with a name the
  // element lacks.
  Write("components.xml",
        "<?xml version=\"1.0\"?>\n<components><component name=\"B\">"
        "<property type=\"int\" name=\"value\" value=\"0\"/>"
        "<property type=\"array\" name=\"list\" value=\"0\"><property type=\"int\" name=\"value\" "
        "value=\"0\"/><property type=\"string\" name=\"label\" value=\"none\"/></property>"
        "</component></components>\n");
  // T1 writes its elements in order and with value before label. T2 writes the elements as 2, 0,
  // 1, turns the two names round in element 2, leaves the label out in element 0, names an unknown
  // property in element 1, and gives the component's own value after the list, when the reader has
  // left the elements again.
  Write("elements.xml",
        "<objects version=\"3\">"
        "<object name=\"T1\"><component name=\"B\"><p name=\"value\" value=\"1\"/>"
        "<p name=\"list\" value=\"2\">"
        "<element_array index=\"0\"><p name=\"value\" value=\"10\"/><p name=\"label\" value=\"a\"/>"
        "</element_array>"
        "<element_array index=\"1\"><p name=\"value\" value=\"11\"/><p name=\"label\" value=\"b\"/>"
        "</element_array></p></component></object>"
        "<object name=\"T2\"><component name=\"B\"><p name=\"list\" value=\"3\">"
        "<element_array index=\"2\"><p name=\"label\" value=\"c\"/><p name=\"value\" value=\"12\"/>"
        "</element_array>"
        "<element_array index=\"0\"><p name=\"value\" value=\"20\"/></element_array>"
        "<element_array index=\"1\"><p name=\"nope\" value=\"1\"/></element_array></p>"
        "<p name=\"value\" value=\"2\"/></component></object></objects>");
  Load({"elements.xml"});
  // One element of a template's list with the texts its two properties must show.
  struct SElementCase {
    const char* tmpl;
    int element;
    const char* value;
    const char* label;
  };
  // T2's element 0 was given a value but no label, and its element 1 nothing but an unknown name,
  // so those keep the defaults "0" and "none" of the component. They must not show T1's 10 and "a"
  // or 11 and "b" from the same positions.
  const SElementCase cases[] = {{"T1", 0, "10", "a"},
                                {"T1", 1, "11", "b"},
                                {"T2", 0, "20", "none"},
                                {"T2", 1, "0", "none"},
                                {"T2", 2, "12", "c"}};
  for (const SElementCase& c : cases) {
    const CGameObjectTemplate* tmpl = mManager.FindTemplate(c.tmpl);
    ASSERT_NE(tmpl, nullptr) << c.tmpl;
    const CArrayProperty* list = tmpl->FindArrayProperty("list", "B");
    ASSERT_NE(list, nullptr) << c.tmpl;
    // Guards GetElement below against an index beyond the list. The order of the operands makes a
    // failure show the index first and then the count.
    ASSERT_LT(c.element, list->GetElementCount()) << c.tmpl;
    const CPropertiesContainer* element = list->GetElement(c.element);
    wxString value;
    wxString label;
    ASSERT_NE(element->FindProperty("value"), nullptr);
    ASSERT_NE(element->FindProperty("label"), nullptr);
    element->FindProperty("value")->GetValueString(value);
    element->FindProperty("label")->GetValueString(label);
    EXPECT_EQ(value, c.value) << c.tmpl << "[" << c.element << "]";
    EXPECT_EQ(label, c.label) << c.tmpl << "[" << c.element << "]";
  }
  // The component's own value is not taken by the elements' values.
  const SElementCase own[] = {{"T1", 0, "1", ""}, {"T2", 0, "2", ""}};
  // Reuses the struct for the component's own value; the element and label fields mean nothing in
  // these two rows.
  for (const SElementCase& c : own) {
    wxString value;
    mManager.FindTemplate(c.tmpl)->FindProperty("value", "B")->GetValueString(value);
    EXPECT_EQ(value, c.value) << c.tmpl;
  }
  // The unknown name inside an element gets the same warning as one directly in a component.
  EXPECT_TRUE(Logged(kWarning, "Load Object Templates: SetProperty with name  \"nope\" without property"))
      << Entries();
}

// The first template meets the properties in the order of the components file, the second in the
// opposite order and the third picks three of them, so the reader may not rely on the next value
// belonging to the next property.
TEST_F(TemplatesLibraryTest, ValuesOfManyPropertiesLandInTheirPropertyInAnyOrder) {
  // Twelve properties; the templates name them in the file's order, reversed
  // and in part.
  constexpr int kCount = 12;
  std::string components = "<?xml version=\"1.0\"?>\n<components><component name=\"Many\">";
  for (int i = 0; i < kCount; ++i)
    components += "<property type=\"int\" name=\"n" + std::to_string(i) + "\" value=\"0\"/>";
  Write("components.xml", components + "</component></components>\n");
  std::string forward;
  std::string backward;
  // Forward gives property i the value 100 + i and Backward gives property j the value 200 + j.
  // With twelve properties, i = 0 writes n0 = 100 and n11 = 211. A wrong value thus tells both the
  // property and the template it was meant for.
  for (int i = 0; i < kCount; ++i) {
    forward += "<p name=\"n" + std::to_string(i) + "\" value=\"" + std::to_string(100 + i) + "\"/>";
    const int j = kCount - 1 - i;
    backward += "<p name=\"n" + std::to_string(j) + "\" value=\"" + std::to_string(200 + j) + "\"/>";
  }
  Write("many.xml",
        "<objects version=\"3\">"
        "<object name=\"Forward\"><component name=\"Many\">" +
            forward +
            "</component></object>"
            "<object name=\"Backward\"><component name=\"Many\">" +
            backward +
            "</component></object>"
            "<object name=\"Part\"><component name=\"Many\"><p name=\"n9\" value=\"39\"/>"
            "<p name=\"n2\" value=\"32\"/><p name=\"n11\" value=\"311\"/></component></object>"
            "</objects>");
  Load({"many.xml"});
  struct SCase {
    const char* tmpl;
    int property;
    const char* expected;
  };
  // Part writes n9, n2 and n11, so n0 and n10 must keep their default 0. The names n1, n10 and n11
  // begin alike, so a match on the beginning of a name would go wrong here.
  const SCase cases[] = {{"Forward", 0, "100"},   {"Forward", 7, "107"},  {"Forward", 8, "108"},
                         {"Forward", 11, "111"},  {"Backward", 0, "200"}, {"Backward", 5, "205"},
                         {"Backward", 11, "211"}, {"Part", 9, "39"},      {"Part", 2, "32"},
                         {"Part", 11, "311"},     {"Part", 0, "0"},       {"Part", 10, "0"}};
  for (const SCase& c : cases) {
    const CGameObjectTemplate* tmpl = mManager.FindTemplate(c.tmpl);
    ASSERT_NE(tmpl, nullptr) << c.tmpl;
    const wxString name = wxString::Format("n%d", c.property);
    const CBaseProperty* property = tmpl->FindProperty(name, "Many");
    ASSERT_NE(property, nullptr) << c.tmpl << "." << name;
    wxString value;
    property->GetValueString(value);
    EXPECT_EQ(value, c.expected) << c.tmpl << "." << name;
  }
  // Backward reaches n0 last and Part leaves it out; neither may lead to a report that the
  // property is missing.
  EXPECT_FALSE(Logged(kWarning, "Load Object Templates: SetProperty with name  \"n0\" without property"));
}

// Each value lands in the template's first property of its name in the open
// component, however the values are ordered: repeated, out of order, a name
// that begins another, a name no property has, a component opened twice, a
// component with two definitions of one name, names shared by components,
// values around an array's elements and a name beyond ASCII.
TEST_F(TemplatesLibraryTest, ValuesLandInTheFirstPropertyOfTheirNameInTheirComponentInAnyOrder) {
  // P holds "a" beside "ab" and repeats "a" and "b" inside its list's elements; Q shares "a" and
  // "b" with P; D defines "d" twice. The rows below depend on the order in which the properties
  // stand here.
  Write("components.xml",
        "<?xml version=\"1.0\"?>\n<components>"
        "<component name=\"P\"><property type=\"int\" name=\"a\" value=\"0\"/>"
        "<property type=\"int\" name=\"ab\" value=\"0\"/><property type=\"int\" name=\"b\" value=\"0\"/>"
        "<property type=\"array\" name=\"list\" value=\"0\"><property type=\"int\" name=\"a\" value=\"0\"/>"
        "<property type=\"int\" name=\"b\" value=\"0\"/></property>"
        "<property type=\"int\" name=\"\u00f1a\" value=\"0\"/><property type=\"int\" name=\"c\" value=\"0\"/>"
        "</component>"
        "<component name=\"Q\"><property type=\"int\" name=\"a\" value=\"0\"/>"
        "<property type=\"int\" name=\"b\" value=\"0\"/></component>"
        "<component name=\"D\"><property type=\"int\" name=\"d\" value=\"0\"/>"
        "<property type=\"int\" name=\"d\" value=\"0\"/><property type=\"int\" name=\"e\" value=\"0\"/>"
        "</component></components>\n");
  Write(
      "order.xml",
      "<objects version=\"3\">"
      "<object name=\"InOrder\"><component name=\"P\"><p name=\"a\" value=\"1\"/><p name=\"ab\" value=\"2\"/>"
      "<p name=\"b\" value=\"3\"/><p name=\"list\" value=\"1\"><element_array index=\"0\">"
      "<p name=\"b\" value=\"30\"/><p name=\"a\" value=\"31\"/></element_array></p>"
      "<p name=\"\u00f1a\" value=\"4\"/><p name=\"c\" value=\"5\"/></component></object>"
      "<object name=\"Shuffled\"><component name=\"P\"><p name=\"ab\" value=\"12\"/>"
      "<p name=\"a\" value=\"11\"/><p name=\"c\" value=\"16\"/><p name=\"b\" value=\"13\"/>"
      "<p name=\"bb\" value=\"14\"/><p name=\"c\" value=\"17\"/></component></object>"
      "<object name=\"Twice\"><component name=\"P\"><p name=\"a\" value=\"21\"/><p name=\"ab\" value=\"22\"/>"
      "</component><component name=\"P\"><p name=\"a\" value=\"23\"/><p name=\"ab\" value=\"24\"/>"
      "<p name=\"b\" value=\"25\"/></component></object>"
      "<object name=\"Doubled\"><component name=\"D\">"
      "<p name=\"d\" value=\"41\"/><p name=\"d\" value=\"42\"/><p name=\"e\" value=\"43\"/>"
      "</component></object>"
      "<object name=\"Shared\"><component name=\"Q\"><p name=\"b\" value=\"51\"/><p name=\"a\" value=\"52\"/>"
      "</component><component name=\"P\"><p name=\"a\" value=\"53\"/><p name=\"b\" value=\"54\"/>"
      "</component></object></objects>");
  // Left unfinished, because the end of a load sorts the properties. The rows for Twice and
  // Doubled tell the first property of a name from the second by position, which needs the order
  // in which they were added.
  Load({"order.xml"}, false);
  // A row lists every property of one name and component, so it pins both how many there are and
  // which of them took the value.
  struct SValuesCase {
    const char* tmpl;
    const char* component;
    const char* name;
    std::vector<std::string> values;  // of every property of that name and component, in order
  };
  // Opening P twice in Twice adds its properties twice, yet the values of both openings go to the
  // first set: "a" gets 21, then 23, and the second "a" stays 0. In Doubled, 41 and then 42 go to
  // the first "d". In Shuffled, "c" is written twice and the later 17 stands.
  const SValuesCase cases[] = {
      {"InOrder", "P", "a", {"1"}},     {"InOrder", "P", "ab", {"2"}},      {"InOrder", "P", "b", {"3"}},
      {"InOrder", "P", "list", {"1"}},  {"InOrder", "P", "\u00f1a", {"4"}}, {"InOrder", "P", "c", {"5"}},
      {"Shuffled", "P", "a", {"11"}},   {"Shuffled", "P", "ab", {"12"}},    {"Shuffled", "P", "b", {"13"}},
      {"Shuffled", "P", "c", {"17"}},   {"Twice", "P", "a", {"23", "0"}},   {"Twice", "P", "ab", {"24", "0"}},
      {"Twice", "P", "b", {"25", "0"}}, {"Doubled", "D", "d", {"42", "0"}}, {"Doubled", "D", "e", {"43"}},
      {"Shared", "Q", "a", {"52"}},     {"Shared", "Q", "b", {"51"}},       {"Shared", "P", "a", {"53"}},
      {"Shared", "P", "b", {"54"}},
  };
  for (const SValuesCase& c : cases) {
    const CGameObjectTemplate* tmpl = mManager.FindTemplate(c.tmpl);
    ASSERT_NE(tmpl, nullptr) << c.tmpl;
    std::vector<std::string> values;
    for (const CBaseProperty* property : tmpl->GetProperties()) {
      // The name is decoded as UTF-8 explicitly, since one row holds a letter beyond ASCII that a
      // plain conversion from char could read differently.
      if (property->GetName() != wxString::FromUTF8(c.name) || property->GetComponentName() != c.component)
        continue;
      wxString value;
      property->GetValueString(value);
      values.push_back(value.utf8_string());
    }
    // Comparing the whole vectors also fails when a property is missing or there is one too many,
    // not just on a wrong value.
    EXPECT_EQ(values, c.values) << c.tmpl << "." << c.component << "." << c.name;
  }
  const CArrayProperty* list = mManager.FindTemplate("InOrder")->FindArrayProperty("list", "P");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetElementCount(), 1);
  wxString a;
  wxString b;
  // The element was written with b = 30 before a = 31, against the order of the definition, and
  // its names are also names of P, whose own a = 1 and b = 3 are checked above.
  list->GetElement(0)->FindProperty("a")->GetValueString(a);
  list->GetElement(0)->FindProperty("b")->GetValueString(b);
  EXPECT_EQ(a, "31");
  EXPECT_EQ(b, "30");
  // "bb" begins with the name of a real property, "b", but must be refused and not land there: "b"
  // keeps 13.
  EXPECT_TRUE(Logged(kWarning, "Load Object Templates: SetProperty with name  \"bb\" without property"))
      << Entries();
}

TEST_F(TemplatesLibraryTest, ItemColoursTakeEachPartsLowByteAndKeepTheDefaultWithoutThreeCommas) {
  struct SColourCase {
    const char* text;
    wxColour expected;
  };
  // Each part keeps its low byte: 256 gives 0, 257 gives 1, -1 gives 255 and 511 gives 255. A part
  // that is no number gives 0 and leaves the other parts as they are. "9, 9, 9" has two commas, so
  // the default stays. The last row differs from the default in the alpha alone, which shows that
  // a written 0 is really taken.
  const SColourCase cases[] = {
      {"0, 0, 0, 255", wxColour(0, 0, 0, 255)},
      {"1, 2, 3, 4", wxColour(1, 2, 3, 4)},
      {"256, 257, -1, 511", wxColour(0, 1, 255, 255)},
      {"a, 2, 3, 4", wxColour(0, 2, 3, 4)},
      {"9, 9, 9", wxColour(0, 0, 0, 255)},
      {"", wxColour(0, 0, 0, 255)},
      {"0, 0, 0, 0", wxColour(0, 0, 0, 0)},
  };
  std::string xml = "<objects version=\"3\">";
  // Puts the same text in both colour attributes of a template named after the row's index, C0, C1
  // and so on, so one load covers the table and both attributes must read alike.
  for (size_t i = 0; i < std::size(cases); ++i)
    xml += "<object name=\"C" + std::to_string(i) + "\" go_item_color=\"" + cases[i].text +
           "\" lo_item_color=\"" + cases[i].text + "\"/>";
  Write("colours.xml", xml + "</objects>");
  Load({"colours.xml"});
  for (size_t i = 0; i < std::size(cases); ++i) {
    const CGameObjectTemplate* tmpl = mManager.FindTemplate(wxString::Format("C%zu", i));
    ASSERT_NE(tmpl, nullptr) << cases[i].text;
    EXPECT_EQ(tmpl->GetDisplayStyle().goColour, cases[i].expected) << cases[i].text;
    EXPECT_EQ(tmpl->GetDisplayStyle().loColour, cases[i].expected) << cases[i].text;
  }
}

// Attributes come in an order other than the writer's, with the name of the template last and the
// value of the property before its name. The reader must have all attributes of an element before
// it acts on them.
TEST_F(TemplatesLibraryTest, AttributesReadInAnyOrderAndAGroupNamedAgainJoinsItsFolder) {
  // Between the two groups "Crates" stands a template of the same name in another group. Looking
  // up the second group's text may find a folder or a template, and only the folder may take Tin.
  Write("order.xml",
        "<objects version=\"3\"><group name=\"Crates\">"
        "<object lo_item_color=\"5, 6, 7, 8\" id=\"300\" go_item_is_bold=\"true\" flags=\"ALLOW_CHILDREN\" "
        "name=\"Box\"><component name=\"Path\"><p visible=\"false\" value=\"2.5\" name=\"speed\"/>"
        "</component></object></group>"
        "<group name=\"Other\"><object name=\"Crates\" id=\"302\"/></group>"
        "<group name=\"Crates\"><object id=\"301\" name=\"Tin\"/></group></objects>");
  Load({"order.xml"});
  const CGameObjectTemplate* box = mManager.FindTemplate("Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetId(), 300);
  EXPECT_TRUE(box->GetDisplayStyle().goBold);
  EXPECT_EQ(box->GetDisplayStyle().loColour, wxColour(5, 6, 7, 8));
  const CBaseProperty* speed = box->FindProperty("speed", "Path");
  ASSERT_NE(speed, nullptr);
  wxString value;
  speed->GetValueString(value);
  // The value and the visibility stand before the name in the file, and both must still reach the
  // property.
  EXPECT_EQ(value, "2.500");
  EXPECT_FALSE(speed->IsVisible());

  // The second "Crates" group is the folder the first one made (not the
  // template of that name): both crates are written in one group.
  mManager.SaveObjectTemplates(0);
  const std::string saved = Read("order.xml");
  const size_t group = saved.find("<group name=\"Crates\">");
  ASSERT_NE(group, std::string::npos) << saved;
  // Searching on from just behind the first hit finds a second group of the name, should the save
  // have written one.
  EXPECT_EQ(saved.find("<group name=\"Crates\">", group + 1), std::string::npos) << saved;
  // This text also fixes the order in which the save writes name, flags and id, which the file
  // above gave as id, flags, name.
  const size_t boxAt = saved.find("name=\"Box\" flags=\"ALLOW_CHILDREN\" id=\"300\"");
  const size_t tinAt = saved.find("name=\"Tin\"");
  const size_t otherAt = saved.find("<group name=\"Other\">");
  // Box and Tin must stand between the openings of the groups Crates and Other. A text that is not
  // found gives npos, the largest size_t, so a lost Box or Tin fails the comparison that follows
  // its own.
  EXPECT_LT(group, boxAt) << saved;
  EXPECT_LT(boxAt, tinAt) << saved;
  EXPECT_LT(tinAt, otherAt) << saved;
}

// FindItem answers the first item below the start in depth-first order,
// whatever order the items were made in, and follows renames.
TEST(TemplatesLayout, FindItemAnswersTheFirstItemBelowTheStartDepthFirst) {
  // The tree is Props with Barrel and a folder Cargo that holds Crate, followed by a top-level
  // Cargo with its own Barrel. The Barrel in Cargo is made before the one in Props, so the order
  // of making and the depth-first order disagree on purpose.
  CTemplatesLayout layout;
  const int root = CTemplatesLayout::kRoot;
  const int props = layout.AppendFolder(root, "Props");
  const int cargo = layout.AppendFolder(root, "Cargo");
  const int cargoBarrel = layout.AppendTemplate(cargo, "Barrel");
  const int propsBarrel = layout.AppendTemplate(props, "Barrel");
  const int shelf = layout.AppendFolder(props, "Cargo");
  const int crate = layout.AppendTemplate(shelf, "Crate");
  struct SCase {
    int start;
    const char* text;
    int expected;
  };
  // The same text can have different answers from different starts, so an index by text has to
  // take the start into account and cannot keep one item per text.
  const SCase cases[] = {
      {root, "Cargo", shelf},         // inside "Props", which comes first
      {root, "Barrel", propsBarrel},  // made after the other barrel
      {cargo, "Barrel", cargoBarrel},
      {cargo, "Crate", CTemplatesLayout::kNone},  // only below "Props"
      {props, "Crate", crate},
      {root, "Objects", CTemplatesLayout::kNone},  // the start itself is not below it
      {root, "Missing", CTemplatesLayout::kNone},
      {crate, "Crate", CTemplatesLayout::kNone},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(layout.FindItem(c.start, c.text), c.expected) << c.start << " " << c.text;

  // With the nested folder renamed, its old text falls to the top-level Cargo, which was hidden
  // behind it until now.
  layout.SetText(shelf, "Shelf");
  EXPECT_EQ(layout.FindItem(root, "Cargo"), cargo);
  EXPECT_EQ(layout.FindItem(root, "Shelf"), shelf);
  // Now two items are called Crate. From the root the one below Props comes first; from cargo the
  // renamed barrel is the answer. Barrel is left with the one item in Props.
  layout.SetText(cargoBarrel, "Crate");
  EXPECT_EQ(layout.FindItem(root, "Crate"), crate);
  EXPECT_EQ(layout.FindItem(cargo, "Crate"), cargoBarrel);
  EXPECT_EQ(layout.FindItem(root, "Barrel"), propsBarrel);
  // The earliest item of a text leaving it: the later one answers alone.
  layout.SetText(cargoBarrel, "Barrel");
  EXPECT_EQ(layout.FindItem(root, "Crate"), crate);
  EXPECT_EQ(layout.FindItem(cargo, "Crate"), CTemplatesLayout::kNone);
  EXPECT_EQ(layout.FindItem(cargo, "Barrel"), cargoBarrel);
  EXPECT_EQ(layout.FindItem(root, "Barrel"), propsBarrel);
  // Two items of one text, the earlier one leaving and coming back.
  const int spareCrate = layout.AppendTemplate(cargo, "Crate");
  // Taking the text from the earlier item must uncover the later one, and giving it back must
  // cover it again: the answer depends on the place in the tree, not on which item got the text
  // last.
  layout.SetText(crate, "Box");
  EXPECT_EQ(layout.FindItem(root, "Crate"), spareCrate);
  layout.SetText(crate, "Crate");
  EXPECT_EQ(layout.FindItem(root, "Crate"), crate);
  EXPECT_EQ(layout.FindItem(cargo, "Crate"), spareCrate);
  EXPECT_EQ(layout.FindItem(root, "Box"), CTemplatesLayout::kNone);

  // After a reset the old texts are gone, and a new Props folder starts empty: the Barrel that
  // stood below the former Props must not turn up under it.
  layout.Reset();
  EXPECT_EQ(layout.FindItem(root, "Props"), CTemplatesLayout::kNone);
  EXPECT_EQ(layout.FindItem(layout.AppendFolder(root, "Props"), "Barrel"), CTemplatesLayout::kNone);
}

// Enough texts that the index grows several times and texts share slots:
// each is still found after its neighbours were renamed away and back, and
// items refilled after a reset start without children or notes.
TEST(TemplatesLayout, ManyTextsStayFoundThroughRenamesAndAReset) {
  CTemplatesLayout layout;
  const int root = CTemplatesLayout::kRoot;
  constexpr int kFolders = 5;
  constexpr int kTemplates = 600;
  std::vector<int> folders;
  for (int f = 0; f < kFolders; ++f) folders.push_back(layout.AppendFolder(root, wxString::Format("F%d", f)));
  std::vector<int> items;
  // Template t goes into folder t % 5, so neighbours in the order of making lie in different
  // folders. T7, for example, is in F2.
  for (int t = 0; t < kTemplates; ++t)
    items.push_back(layout.AppendTemplate(folders[t % kFolders], wxString::Format("T%d", t)));
  // Renames 200 of the 600 templates, T0 to R0, T3 to R3 and so on, which takes many texts out of
  // the index and puts as many new ones in.
  for (int t = 0; t < kTemplates; t += 3) layout.SetText(items[t], wxString::Format("R%d", t));
  for (int t = 0; t < kTemplates; ++t) {
    const bool renamed = t % 3 == 0;
    EXPECT_EQ(layout.FindItem(root, wxString::Format("T%d", t)), renamed ? CTemplatesLayout::kNone : items[t])
        << t;
    EXPECT_EQ(layout.FindItem(root, wxString::Format("R%d", t)), renamed ? items[t] : CTemplatesLayout::kNone)
        << t;
    // The same text asked for from the next folder must find nothing, as the item exists but does
    // not lie below that start.
    EXPECT_EQ(layout.FindItem(folders[(t + 1) % kFolders], wxString::Format(renamed ? "R%d" : "T%d", t)),
              CTemplatesLayout::kNone)
        << t;
  }
  // Back to the old texts, so the index has to take in again texts it has dropped once. The R
  // texts must be gone afterwards.
  for (int t = 0; t < kTemplates; t += 3) layout.SetText(items[t], wxString::Format("T%d", t));
  for (int t = 0; t < kTemplates; ++t) {
    EXPECT_EQ(layout.FindItem(folders[t % kFolders], wxString::Format("T%d", t)), items[t]) << t;
    EXPECT_EQ(layout.FindItem(root, wxString::Format("R%d", t)), CTemplatesLayout::kNone) << t;
  }

  // Leaves a note with the number 7 on an item. The same 7 is asked for after the reset, so a note
  // that outlived the reset on a reused item would be noticed.
  layout.NoteTemplate(items[1], nullptr, 7);
  layout.Reset();
  EXPECT_TRUE(layout.GetChildren(root).empty());
  EXPECT_EQ(layout.GetText(root), "Objects");
  // The texts are swapped against the first fill: the folder is called T1 and the template F0.
  // Kinds, parents, children or texts left over from before the reset would therefore contradict
  // the checks below.
  const int folder = layout.AppendFolder(root, "T1");
  const int tmpl = layout.AppendTemplate(folder, "F0");
  EXPECT_EQ(layout.GetChildren(root), std::vector<int>{folder});
  EXPECT_EQ(layout.GetChildren(folder), std::vector<int>{tmpl});
  EXPECT_TRUE(layout.GetChildren(tmpl).empty());
  EXPECT_EQ(layout.GetParent(tmpl), folder);
  EXPECT_TRUE(layout.IsFolder(folder));
  EXPECT_FALSE(layout.IsFolder(tmpl));
  CGameObjectTemplate* noted = nullptr;
  // Both new items are asked, since either may stand where the noted item stood before.
  EXPECT_FALSE(layout.FindNotedTemplate(folder, 7, noted));
  EXPECT_FALSE(layout.FindNotedTemplate(tmpl, 7, noted));
  EXPECT_EQ(layout.FindItem(root, "T1"), folder);
  EXPECT_EQ(layout.FindItem(root, "F0"), tmpl);
  // T2 and F1 were in the layout before the reset and were not made again, so finding them would
  // mean that the index kept old entries.
  EXPECT_EQ(layout.FindItem(root, "T2"), CTemplatesLayout::kNone);
  EXPECT_EQ(layout.FindItem(root, "F1"), CTemplatesLayout::kNone);
}

// The first item below start, depth-first, whose text is text: FindItem's
// answer by its definition, walked over the whole tree.
int FirstItemBelow(const CTemplatesLayout& layout, int start, const wxString& text) {
  // A child is compared before anything below it, and its whole subtree is searched before the
  // next child. It uses just GetChildren and GetText, not the look-up under test, so the two
  // answers are reached independently.
  for (int child : layout.GetChildren(start)) {
    if (layout.GetText(child) == text) return child;
    const int found = FirstItemBelow(layout, child, text);
    if (found != CTemplatesLayout::kNone) return found;
  }
  return CTemplatesLayout::kNone;
}

// Look-ups made while items are still being appended, as a library read makes
// them (a group's text looked up after the templates before it), answer what
// a walk of the tree answers: a template made before a folder of its text
// comes first, a group later named like a template finds the template, and
// renames, resets and a second library read after the first keep it so.
TEST(TemplatesLayout, LookUpsBetweenAppendsAnswerAsTheWalkOfTheTree) {
  const int root = CTemplatesLayout::kRoot;
  // The lambdas in build capture nothing and so convert to plain function pointers; each fills a
  // fresh layout by itself.
  struct SCase {
    const char* what;
    void (*build)(CTemplatesLayout& layout);
    const char* text;
    bool folderExpected;         // the answer is a folder (false: a template, or none)
    const char* expectedParent;  // the answer's parent's text; null for none
  };
  // In the first two rows the template lies under Props, which comes before the top-level folder
  // of the same text, so the template is the answer although a folder was asked for in spirit by
  // the group's name.
  const SCase cases[] = {
      {"a group named like a template before it",
       [](CTemplatesLayout& layout) {
         const int props = layout.AppendFolder(CTemplatesLayout::kRoot, "Props");
         layout.AppendTemplate(props, "Crates");
         layout.AppendFolder(CTemplatesLayout::kRoot, "Crates");
       },
       "Crates", false, "Props"},
      {"a template named like a later group",
       [](CTemplatesLayout& layout) {
         const int props = layout.AppendFolder(CTemplatesLayout::kRoot, "Props");
         layout.AppendTemplate(layout.AppendFolder(props, "Inner"), "Late");
         layout.AppendFolder(CTemplatesLayout::kRoot, "Late");
       },
       "Late", false, "Inner"},
      {"a folder before a template of its text",
       [](CTemplatesLayout& layout) {
         const int props = layout.AppendFolder(CTemplatesLayout::kRoot, "Props");
         layout.AppendFolder(props, "Box");
         layout.AppendTemplate(layout.AppendFolder(CTemplatesLayout::kRoot, "Other"), "Box");
       },
       "Box", true, "Props"},
      {"a template renamed before any look-up",
       [](CTemplatesLayout& layout) {
         const int props = layout.AppendFolder(CTemplatesLayout::kRoot, "Props");
         const int item = layout.AppendTemplate(props, "Old");
         layout.AppendTemplate(props, "Other");
         // Renamed before anything was looked up, so a layout that puts off its indexing until the
         // first look-up must index the new text and not the one the item was made with.
         layout.SetText(item, "New");
         layout.AppendFolder(CTemplatesLayout::kRoot, "New");
       },
       "New", false, "Props"},
      {"the old text of a renamed template",
       [](CTemplatesLayout& layout) {
         const int item = layout.AppendTemplate(layout.AppendFolder(CTemplatesLayout::kRoot, "Props"), "Old");
         layout.SetText(item, "New");
       },
       "Old", false, nullptr},
      {"templates of a reset layout",
       [](CTemplatesLayout& layout) {
         layout.AppendTemplate(layout.AppendFolder(CTemplatesLayout::kRoot, "Props"), "Gone");
         // Reset before any look-up: items still waiting to be indexed must be dropped together
         // with the tree.
         layout.Reset();
         layout.AppendTemplate(layout.AppendFolder(CTemplatesLayout::kRoot, "Again"), "Kept");
       },
       "Gone", false, nullptr},
      {"a template made again after a reset",
       [](CTemplatesLayout& layout) {
         layout.AppendTemplate(layout.AppendFolder(CTemplatesLayout::kRoot, "Props"), "Crate");
         layout.Reset();
         // After the reset the folder Crate is made first and stands directly below the root, so
         // it is the answer. The template of the first fill came first then, but no longer counts.
         layout.AppendFolder(CTemplatesLayout::kRoot, "Crate");
         layout.AppendTemplate(layout.AppendFolder(CTemplatesLayout::kRoot, "Cargo"), "Crate");
       },
       "Crate", true, "Objects"},
      {"a second library's group named like the first's template",
       [](CTemplatesLayout& layout) {
         const int first = layout.AppendFolder(CTemplatesLayout::kRoot, "First");
         layout.AppendTemplate(first, "Shared");
         (void)layout.FindItem(CTemplatesLayout::kRoot, "Second");  // the second library's group
         // The look-up above ran when Second did not exist yet. Items appended after such a miss
         // must still be found, and First's template stays ahead of the folder Shared made here.
         const int second = layout.AppendFolder(CTemplatesLayout::kRoot, "Second");
         layout.AppendTemplate(second, "Other");
         layout.AppendFolder(second, "Shared");
       },
       "Shared", false, "First"},
  };
  for (const SCase& c : cases) {
    CTemplatesLayout layout;
    c.build(layout);
    const int found = layout.FindItem(root, c.text);
    // Checked twice over: against the walk of the tree, and below against a parent and kind
    // written out by hand, so an error in the walk itself would not go unnoticed.
    EXPECT_EQ(found, FirstItemBelow(layout, root, c.text)) << c.what;
    // A row without a parent expects no item. It ends here, because the text and kind of kNone
    // must not be asked for.
    if (c.expectedParent == nullptr) {
      EXPECT_EQ(found, CTemplatesLayout::kNone) << c.what;
      continue;
    }
    ASSERT_NE(found, CTemplatesLayout::kNone) << c.what;
    EXPECT_EQ(layout.IsFolder(found), c.folderExpected) << c.what;
    EXPECT_EQ(layout.GetText(layout.GetParent(found)), c.expectedParent) << c.what;
  }
}

// A library read's pattern at scale: many templates, a group looked up
// between each run of them. Every look-up, and every text afterwards, answers
// as the walk of the tree.
TEST(TemplatesLayout, GroupLookUpsAmongManyTemplatesAnswerAsTheWalkOfTheTree) {
  CTemplatesLayout layout;
  const int root = CTemplatesLayout::kRoot;
  constexpr int kGroups = 20;
  constexpr int kPerGroup = 50;
  // Collects the texts of groups and templates alike, to ask for them again once the tree is
  // complete.
  std::vector<wxString> texts;
  // With 50 templates per group, g = 4 gives the group text T150, the first template of group 3.
  // The same holds for groups 9, 14 and 19. Their look-up finds the template, which is no folder,
  // so a folder with that text is appended after it.
  for (int g = 0; g < kGroups; ++g) {
    // Every fifth group is named like a template made before it.
    const wxString group =
        g % 5 == 4 ? wxString::Format("T%d", (g - 1) * kPerGroup) : wxString::Format("G%d", g);
    texts.push_back(group);
    // Asked before this group's templates are added, so look-ups and appends alternate, with 50
    // new items between one look-up and the next.
    const int found = layout.FindItem(root, group);
    EXPECT_EQ(found, FirstItemBelow(layout, root, group)) << group;
    const int folder =
        found != CTemplatesLayout::kNone && layout.IsFolder(found) ? found : layout.AppendFolder(root, group);
    // The numbers run on over the groups, from T0 to T999, so no two templates share a text and
    // the doubles are exactly the groups named like templates.
    for (int t = 0; t < kPerGroup; ++t) {
      texts.push_back(wxString::Format("T%d", g * kPerGroup + t));
      layout.AppendTemplate(folder, texts.back());
    }
  }
  // Asks again with everything in place. T150 is in the list twice, as a template and as a group,
  // and both times the template is the answer, since its group stands earlier.
  for (const wxString& text : texts)
    EXPECT_EQ(layout.FindItem(root, text), FirstItemBelow(layout, root, text)) << text;
}

// A template's flags attribute reads as the template reads a flags text: a
// name alone, several, trimmed, case-sensitive, EXPORT_TO only with its target.
TEST_F(TemplatesLibraryTest, FlagsAttributeReadsAsTheTemplatesFlagsText) {
  // A name must match in full: "ALLOW_CHILDREN_" and the lower-case spelling set nothing, and
  // "EXPORT" is not taken for the beginning of EXPORT_TO. EXPORT_TO without a target in brackets
  // sets no flag either, so a template with that flag has a target.
  const struct {
    const char* text;
    uint32_t flags;
    const char* exportTarget;
  } cases[] = {
      {"ALLOW_CHILDREN", TEMPLATE_ALLOW_CHILDREN, ""},
      {"DONT_SAVE", TEMPLATE_DONT_SAVE, ""},
      {"", 0, ""},
      {"EXPORT_TO", 0, ""},
      {"EXPORT_TO(out/*.bin)", TEMPLATE_EXPORT_TO, "out/*.bin"},
      {"IS_ROOT, COLLISION", TEMPLATE_IS_ROOT | TEMPLATE_COLLISION, ""},
      {" NAV_MESH ", TEMPLATE_NAV_MESH, ""},
      {"allow_children", 0, ""},
      {"ALLOW_CHILDREN_", 0, ""},
      {"EXPORT", TEMPLATE_EXPORT, ""},
  };
  std::string xml = "<objects version=\"3\">";
  // Names the templates F0, F1 and so on after their row, as the flags texts cannot serve as
  // names: one is empty and one has blanks around it.
  for (size_t i = 0; i < std::size(cases); ++i)
    xml += "<object name=\"F" + std::to_string(i) + "\" flags=\"" + cases[i].text + "\"/>";
  Write("flags.xml", xml + "</objects>");
  Load({"flags.xml"});
  for (size_t i = 0; i < std::size(cases); ++i) {
    const CGameObjectTemplate* tmpl = mManager.FindTemplate(wxString::Format("F%zu", i));
    ASSERT_NE(tmpl, nullptr) << cases[i].text;
    // Compares the whole set of flags, so a flag set by mistake beside the right one fails as
    // well.
    EXPECT_EQ(tmpl->GetFlags(), cases[i].flags) << cases[i].text;
    EXPECT_EQ(tmpl->GetExportTarget(), cases[i].exportTarget) << cases[i].text;
  }
}

// A name met again: the later template takes the name, the earlier is gone,
// and the reader says so once.
TEST_F(TemplatesLibraryTest, ALaterTemplateOfTheSameNameTakesTheNameAndIsReported) {
  // The two templates called A differ in id, group and properties, so the checks can tell which of
  // them is left.
  Write("twice.xml",
        "<objects version=\"3\"><object name=\"A\" id=\"100\"/><object name=\"B\" id=\"101\"/>"
        "<group name=\"G\"><object name=\"A\" id=\"200\"><component name=\"Base\">"
        "<p name=\"health\" value=\"3\"/></component></object></group></objects>");
  Load({"twice.xml"});
  // Three objects are written and two remain, the earlier A having given way.
  ASSERT_EQ(mManager.GetTemplates().size(), 2u);
  const CGameObjectTemplate* a = mManager.FindTemplate("A");
  ASSERT_NE(a, nullptr);
  // The id, the group and the component's value must all be the later template's. A mixture, such
  // as id 100 with health 3, would mean that the two were merged.
  EXPECT_EQ(a->GetId(), 200);
  EXPECT_EQ(a->GetGroup(), "G");
  wxString health;
  ASSERT_NE(a->FindProperty("health", "Base"), nullptr);
  a->FindProperty("health", "Base")->GetValueString(health);
  EXPECT_EQ(health, "3");
  EXPECT_EQ(mManager.FindTemplate("B")->GetId(), 101);
  // Logged would be content with one entry or several, so the reports are counted here.
  int reports = 0;
  for (const SLogEntry* entry : mLog.GetEntries())
    if (entry->m_text == "Object Already Exists A !!!!") ++reports;
  EXPECT_EQ(reports, 1) << Entries();
}

TEST_F(TemplatesLibraryTest, EachFileKeepsOnlyItsOwnTemplatesInTheirGroups) {
  // Both files have a group called Shared, which becomes one folder in the library, and each has a
  // group of its own. The save therefore has to go by the file a template came from, not by its
  // folder.
  Write("first.xml",
        "<objects version=\"1\"><group name=\"Shared\"><object name=\"A\" id=\"100\"/></group>"
        "<group name=\"OnlyFirst\"><object name=\"B\" id=\"101\"/></group></objects>");
  Write("second.xml",
        "<objects version=\"1\"><group name=\"Shared\"><object name=\"C\" id=\"102\"/></group>"
        "<group name=\"Empty\"/></objects>");
  Load({"first.xml", "second.xml"});
  // Writes second.xml alone. Of the shared group it may take C but not A, which was read from
  // first.xml.
  mManager.SaveObjectTemplates(1);
  const std::string saved = Read("second.xml");
  EXPECT_NE(saved.find("<group name=\"Shared\">"), std::string::npos) << saved;
  EXPECT_NE(saved.find("name=\"C\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("name=\"A\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("OnlyFirst"), std::string::npos) << saved;
  // A group without templates is not written, even when the file saved had it before: Empty comes
  // from second.xml itself.
  EXPECT_EQ(saved.find("Empty"), std::string::npos) << saved;
}

// Child names that name no template stay in the order the file gives them, so
// saving and reading the library again leaves their order as it was.
TEST_F(TemplatesLibraryTest, UnresolvedChildNamesKeepTheirOrderOverSavesAndReloads) {
  // The one resolvable child stands between unresolved ones. A reload puts Known first and the
  // others behind it in the order of the file, which is why the expected list differs from the
  // order written here.
  Write("kids.xml",
        "<objects version=\"1\"><object name=\"Known\" id=\"100\"/>"
        "<object name=\"Box\" id=\"101\"><setobject name=\"GoneA\"/><setobject name=\"Known\"/>"
        "<setobject name=\"GoneB\"/><setobject name=\"GoneC\"/></object></objects>");
  const std::vector<wxString> expected = {"Known", "GoneA", "GoneB", "GoneC"};
  std::string firstSave;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Each round must log its own warning, so that of the round before is removed.
    mLog.Clear();
    Load({"kids.xml"});
    const CGameObjectTemplate* box = mManager.FindTemplate("Box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetChildNames().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(box->GetChildNames()[i], expected[i]) << i;
    // Four child names but one child template: names without a template stay in the list of names
    // and have no counterpart here, so the two lists cannot be matched by index.
    ASSERT_EQ(box->GetChildTemplates().size(), 1u);
    EXPECT_EQ(box->GetChildTemplates()[0], mManager.FindTemplate("Known"));
    EXPECT_TRUE(Logged(kWarning, "Template [Box] have unresolved reference(s): GoneA, GoneB, GoneC.")) << Entries();

    mManager.SaveObjectTemplates(0);
    const std::string saved = Read("kids.xml");
    // The names must be written although they lead to no template; dropping them would lose the
    // reference as soon as the library is saved.
    const size_t a = saved.find("<setobject name=\"GoneA\"");
    const size_t b = saved.find("<setobject name=\"GoneB\"");
    const size_t c = saved.find("<setobject name=\"GoneC\"");
    ASSERT_NE(a, std::string::npos) << saved;
    EXPECT_LT(a, b) << saved;
    EXPECT_LT(b, c) << saved;
    // The first save is the measure for the later ones, not the text written by the test, whose
    // layout and child order the save does not keep. Rounds 1 and 2 must then give the same bytes.
    if (round == 0) firstSave = saved;
    EXPECT_EQ(saved, firstSave);
  }
}

// The good file is loaded first and leaves templates in the library, so there is something to save
// when file 1 is refused. Writing it would replace the text the user still has to mend by an
// incomplete library.
TEST_F(TemplatesLibraryTest, SavingALibraryThatFailedToLoadLeavesTheFile) {
  const std::string broken = "<objects version=\"1\"><object name=\"A\">";
  Write("good.xml", "<objects version=\"1\"><object name=\"G\" id=\"100\"/></objects>");
  Write("broken.xml", broken);
  Load({"good.xml", "broken.xml"});
  // The version is -1 after the broken file, although the good file before it has version 1.
  EXPECT_EQ(mManager.GetTemplatesVersion(), -1);
  // The templates still count as loaded, so the refusal below is a different one from that of a
  // cleared manager.
  EXPECT_TRUE(mManager.AreTemplatesLoaded());
  // Cleared so that the last entry below comes from the save and not from the failed load.
  mLog.Clear();
  mManager.SaveObjectTemplates(1);
  EXPECT_EQ(Read("broken.xml"), broken);
  // back() on an empty list is undefined, so the test has to stop here if the save logged nothing.
  ASSERT_FALSE(mLog.GetEntries().empty());
  EXPECT_EQ(mLog.GetEntries().back()->m_kind, kError);
}

TEST_F(TemplatesLibraryTest, SaveRefusesWithoutLoadedTemplatesOrAWritableFile) {
  Write("lib.xml", "<objects version=\"1\"><object name=\"G\" id=\"100\"/></objects>");
  Load({"lib.xml"});
  // Empties the manager after a good load, so the save has nothing loaded while the file is still
  // in place. Its text must stay as written by the test, which the save would not reproduce byte
  // for byte.
  mManager.Clear();
  mManager.SaveObjectTemplates(0);  // T18: a message box only
  EXPECT_EQ(Read("lib.xml"), "<objects version=\"1\"><object name=\"G\" id=\"100\"/></objects>");

  Load({"lib.xml"});
  // Takes a copy, points its one file into a folder that does not exist and hands it back. The
  // templates from lib.xml remain loaded, so the save gets as far as creating the file and fails
  // there.
  SLibraryFiles files = mManager.GetLibraryFiles();
  files.templatesFiles[0] = "missing/lib.xml";
  mManager.SetLibraryFiles(files);
  // Drops the entries of the load, so the error found below is the one of this save.
  mLog.Clear();
  mManager.SaveObjectTemplates(0);
  // The failure names the file and the system's reason.
  EXPECT_TRUE(Logged(kError, "SAVE Game Objects Library  : CANNOT CREATE FILE!!! (" +
                                 mManager.GetTemplatesLibraryPath(0) + ": No such file or directory)"))
      << Entries();
}

// The path is asked from the manager rather than put together here, so the message must name the
// file just as the manager itself gives it, between quotes.
TEST_F(TemplatesLibraryTest, SaveLogsThePathItWrote) {
  Write("lib.xml", "<objects version=\"1\"><object name=\"G\" id=\"100\"/></objects>");
  Load({"lib.xml"});
  mManager.SaveObjectTemplates(0);
  const wxString path = mManager.GetTemplatesLibraryPath(0);
  EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE, "SAVE: Saved \"" + path + "\"")) << Entries();
}

}  // namespace
