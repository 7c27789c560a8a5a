// Keeping the templates library consistent: unique names, adding, renaming,
// relinking children to parents, configuration and enum look-ups, enums read
// from text files, and carrying a template edit to the level's objects.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/TemplatesLibrary.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "levelObjectFixture.h"
#include "messageBoxes.h"
#include "testSupport.h"

namespace pd = platform::dialogs;
using lanthorn::test::ScopedMessageBoxes;

namespace {

// Base for the template, rename, look-up and level-update tests. Tests fill mObjects with
// components first and templates second, because a template is built from components that are
// already loaded.
class TemplateMaintenanceTest : public lanthorn::test::LevelObjectFixture {
 protected:
  // The name and child-list tests below depend on which items the layout holds, so leftover
  // folders would change results such as "Crate1" or an empty child list.
  TemplateMaintenanceTest() { GetTemplatesLayout().Reset(); }

  // An ASSERT in a void helper leaves only the helper: on malformed XML nothing is loaded, yet the
  // calling test goes on and fails later at its look-ups. The document dies on return, so loaded
  // data must not point into it.
  void LoadComponents(const char* xml) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml));
    mObjects.LoadComponentsLibrary(document);
  }

  // Load the named components beforehand: FindComponent gives nullptr for an unknown name, and
  // that result goes to AddComponent unchecked. The new template is handed to mObjects and is not
  // deleted here.
  CGameObjectTemplate* AddWithComponents(const char* name, std::initializer_list<const char*> components) {
    auto* tmpl = new CGameObjectTemplate(name, "");
    for (const char* component : components) tmpl->AddComponent(mObjects.FindComponent(component));
    mObjects.AddTemplate(tmpl);
    return tmpl;
  }

  std::vector<wxString> EnumValues(const CEnumDefinition& definition) const { return definition.GetValues(); }
};

// A name is taken if any template has it or if an item below the given parent shows it. "Crate"
// clashes through the template although its item lies under Props; "Rope" has no template and
// clashes only through the item in Cargo.
TEST_F(TemplateMaintenanceTest, UniqueNameCountsTemplatesAndItemsBelowTheParent) {
  CTemplatesLayout& layout = GetTemplatesLayout();
  const int props = layout.AppendFolder(CTemplatesLayout::kRoot, "Props");
  const int cargo = layout.AppendFolder(CTemplatesLayout::kRoot, "Cargo");
  layout.AppendTemplate(props, "Crate");
  AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
  layout.AppendTemplate(cargo, "Rope");

  EXPECT_EQ(mObjects.MakeUniqueTemplateName("Crate", cargo), "Crate1");
  EXPECT_EQ(mObjects.MakeUniqueTemplateName("Rope", cargo), "Rope1");
  EXPECT_EQ(mObjects.MakeUniqueTemplateName("Barrel", cargo), "Barrel");
  // With both "Crate" and "Crate1" taken, the numbering has to move on to 2 instead of stopping at
  // the first suffix.
  AddTemplate("Crate1", "", lanthorn::test::PARTS_NONE);
  EXPECT_EQ(mObjects.MakeUniqueTemplateName("Crate", cargo), "Crate2");
}

TEST_F(TemplateMaintenanceTest, AddingAnExistingNameIsShownAndLoggedAndRefused) {
  CGameObjectTemplate* crate = AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
  CTemplatesLayout& layout = GetTemplatesLayout();
  const int folder = layout.AppendFolder(CTemplatesLayout::kRoot, "Cargo");

  // A refused template stays with the caller, which is why this one is deleted below, while the
  // accepted "Barrel" is left to mObjects.
  auto* duplicate = new CGameObjectTemplate("Crate", "");
  {
    // The scope must enclose the call, since it records the requested boxes and lets the test read
    // their caption, text and buttons.
    ScopedMessageBoxes boxes;
    EXPECT_FALSE(mObjects.AddTemplate(folder, duplicate));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].caption, "Error");
    EXPECT_EQ(boxes.Requests()[0].text, "Object Already Exists Crate !!!!");
    EXPECT_EQ(boxes.Requests()[0].buttons, pd::Buttons::Ok);
  }
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Object Already Exists Crate !!!!"));
  EXPECT_EQ(mObjects.FindTemplate("Crate"), crate);
  // The refusal must come before the layout is touched, otherwise the folder would list an item
  // for a template that was never added.
  EXPECT_TRUE(layout.GetChildren(folder).empty());
  delete duplicate;

  auto* barrel = new CGameObjectTemplate("Barrel", "");
  EXPECT_TRUE(mObjects.AddTemplate(folder, barrel));
  EXPECT_EQ(mObjects.FindTemplate("Barrel"), barrel);
  EXPECT_EQ(layout.FindItem(folder, "Barrel"), layout.GetChildren(folder).at(0));
}

// B is added before A and both list C, so the result tells name order from order of insertion: A
// wins. A template that nobody claims is its own parent, not a null one.
TEST_F(TemplateMaintenanceTest, TheFirstTemplateInNameOrderBecomesTheParentOfASharedChild) {
  CGameObjectTemplate* b = AddTemplate("B", "", lanthorn::test::PARTS_NONE);
  CGameObjectTemplate* a = AddTemplate("A", "", lanthorn::test::PARTS_NONE);
  CGameObjectTemplate* c = AddTemplate("C", "", lanthorn::test::PARTS_NONE);
  CGameObjectTemplate* d = AddTemplate("D", "", lanthorn::test::PARTS_NONE);
  b->AddChildName("C");
  a->AddChildName("C");
  // No template is called "Ghost", so linking has to cope with a child name that resolves to
  // nothing.
  d->AddChildName("Ghost");
  mObjects.FinishTemplatesLoad();

  mObjects.LinkTemplates();
  EXPECT_EQ(c->GetParent(), a);
  EXPECT_EQ(a->GetParent(), a);
  EXPECT_EQ(b->GetParent(), b);
  // A name no template has stays listed and makes no one's parent.
  EXPECT_EQ(d->GetChildNames().size(), 1u);
  EXPECT_EQ(d->GetChildNames()[0], "Ghost");
  EXPECT_TRUE(d->GetChildTemplates().empty());
  // C is the one template with a parent other than itself. The relinking mark must be cleared on
  // every template once the pass ends, including those that were never anyone's child.
  for (const auto& [name, tmpl] : mObjects.GetTemplates()) {
    if (tmpl != c) {
      EXPECT_EQ(tmpl->GetParent(), tmpl) << name;
    }
    EXPECT_FALSE(tmpl->IsRelinking()) << name;
  }
}

// One rename has to reach the template's own name, the look-up by name, the child list of "Stack"
// and the layout item. Pointer and item id stay valid, so both are read again after the call.
TEST_F(TemplateMaintenanceTest, RenamingATemplateRenamesItsListingsAndItsItem) {
  CGameObjectTemplate* stack = AddTemplate("Stack", "", lanthorn::test::PARTS_NONE);
  CGameObjectTemplate* crate = AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
  stack->AddChildName("Crate");
  CTemplatesLayout& layout = GetTemplatesLayout();
  const int folder = layout.AppendFolder(CTemplatesLayout::kRoot, "Cargo");
  const int item = layout.AppendTemplate(folder, "Crate");

  mObjects.RenameTemplate("Crate", "Box");
  EXPECT_EQ(crate->GetName(), "Box");
  EXPECT_EQ(mObjects.FindTemplate("Box"), crate);
  EXPECT_EQ(mObjects.FindTemplate("Crate"), nullptr);
  EXPECT_EQ(stack->GetChildNames()[0], "Box");
  EXPECT_EQ(layout.GetText(item), "Box");

  // An unknown old name is ignored: no "Other" appears and the count stays at 2.
  mObjects.RenameTemplate("Nothing", "Other");
  EXPECT_EQ(mObjects.GetTemplates().size(), 2u);
}

// Properties are looked up by property name plus component name, so after the rename "Count" must
// be reachable under "Load". The component object itself is kept, as the unchanged pointer shows.
TEST_F(TemplateMaintenanceTest, RenamingAComponentKeepsItsTemplatesFindingTheirProperties) {
  LoadComponents(R"(<components><component name="Cargo">
      <property type="int" name="Count" value="3"/></component></components>)");
  CGameObjectTemplate* crate = AddWithComponents("Crate", {"Cargo"});
  CComponentTemplate* cargo = mObjects.FindComponent("Cargo");

  mObjects.RenameComponent("Cargo", "Load");
  EXPECT_EQ(mObjects.FindComponent("Load"), cargo);
  EXPECT_EQ(mObjects.FindComponent("Cargo"), nullptr);
  EXPECT_EQ(cargo->GetName(), "Load");
  EXPECT_NE(crate->FindProperty("Count", "Load"), nullptr);
  EXPECT_EQ(crate->FindComponent("Load"), cargo);
}

// "Guard" is a template's name and also the group of "Crate". The name match takes precedence, so
// the group member is left out.
TEST_F(TemplateMaintenanceTest, TemplatesByNameOrGroup) {
  CGameObjectTemplate* guard = AddTemplate("Guard", "", lanthorn::test::PARTS_NONE);
  CGameObjectTemplate* merchant = AddTemplate("Merchant", "", lanthorn::test::PARTS_NONE);
  CGameObjectTemplate* crate = AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
  guard->SetGroup("Characters");
  merchant->SetGroup("Characters");
  crate->SetGroup("Guard");

  std::vector<CGameObjectTemplate*> found;
  mObjects.GetTemplatesByNameOrGroup("Guard", found);
  EXPECT_EQ(found, std::vector<CGameObjectTemplate*>{guard});
  // The same vector is reused without clearing, so each call must replace its content: two entries
  // here, and none for "Nobody".
  mObjects.GetTemplatesByNameOrGroup("Characters", found);
  EXPECT_EQ(found, (std::vector<CGameObjectTemplate*>{guard, merchant}));
  mObjects.GetTemplatesByNameOrGroup("Nobody", found);
  EXPECT_TRUE(found.empty());
}

// Ids are looked up as text, and an absent state set or cinematic gives an empty string, an absent
// flag false.
TEST_F(TemplateMaintenanceTest, ConfigurationAndEnumLookups) {
  LoadComponents(R"(<config><stateset id="0" name="Idle"/><cinematic id="10" name="Intro"/>
      <flag id="On" value="true"/><flag id="Off" value="false"/></config>)");
  EXPECT_EQ(mObjects.GetStateSetConfig("0"), "Idle");
  EXPECT_TRUE(mObjects.GetStateSetConfig("7").empty());
  EXPECT_EQ(mObjects.GetCinematicConfig("10"), "Intro");
  EXPECT_TRUE(mObjects.GetCinematicConfig("11").empty());
  EXPECT_TRUE(mObjects.GetConfigFlag("On"));
  EXPECT_FALSE(mObjects.GetConfigFlag("Off"));
  EXPECT_FALSE(mObjects.GetConfigFlag("Absent"));

  // With no templates the maximum is -1. The larger id is then set first, so returning the last
  // one, 1050, would fail the check for 1200.
  EXPECT_EQ(mObjects.GetMaxTemplateId(), -1);
  AddTemplate("A", "", lanthorn::test::PARTS_NONE)->SetId(1200);
  AddTemplate("B", "", lanthorn::test::PARTS_NONE)->SetId(1050);
  EXPECT_EQ(mObjects.GetMaxTemplateId(), 1200);

  // Adding an enum under an existing name replaces it: values and flags come from the second call
  // alone, with nothing merged from "Point" and "Spot".
  mObjects.AddEnum("Kind", {"Point", "Spot"}, ENUM_CANNOT_EDIT);
  CEnumDefinition* second = mObjects.AddEnum("Kind", {"Sun"}, 0);
  EXPECT_EQ(mObjects.FindEnum("Kind"), second);
  EXPECT_EQ(EnumValues(*second), std::vector<wxString>{"Sun"});
  EXPECT_EQ(second->GetFlags(), 0);
  mObjects.ClearEnums();
  EXPECT_EQ(mObjects.FindEnum("Kind"), nullptr);
}

// ---------------------------------------------------------------------------
// Enum values from text files

struct EnumFileCase {
  // Also used as the test name suffix, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  const char* text;
  // An empty or invalid expression switches to splitting the text at white space, and the index
  // then plays no part.
  const char* pattern;
  // 0 selects the whole match, 1 and up the bracketed groups; a value outside the match gives an
  // empty result.
  int index;
  std::vector<wxString> values;
};

// Lets the test framework print a case by its name in failure messages rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const EnumFileCase& c) { return out << c.name; }

class EnumFileValues : public testing::TestWithParam<EnumFileCase> {};

TEST_P(EnumFileValues, AreReadAsTheCaseSays) {
  const EnumFileCase& c = GetParam();
  std::vector<wxString> values;
  ReadEnumFileValues(c.text, c.pattern, c.index, values);
  EXPECT_EQ(values, c.values);
}

// The first line ends in "\r\n", so the carriage return must be dropped for "$" to match after the
// digits. "not a pair" never matches. "=3" matches with an empty first group, which is skipped for
// index 1, while index 2 still yields "3".
const std::string kPairs = "alpha=1\r\nbeta=22\nnot a pair\n=3\n";

// The expression has two groups, so a match has three parts, 0 to 2. Index 3 is the first one past
// the end, and 9 and -1 check further out on both sides.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnumFileValues,
    testing::Values(
        EnumFileCase{"EmptyPatternTakesEveryWord", "alpha beta\n\tgamma  \n", "", 1, {"alpha", "beta", "gamma"}},
        EnumFileCase{"BadPatternTakesEveryWord", "one two", "([", 1, {"one", "two"}},
        EnumFileCase{"FirstSubMatch", kPairs.c_str(), "^([a-z]*)=([0-9]+)$", 1, {"alpha", "beta"}},
        EnumFileCase{"SecondSubMatch", kPairs.c_str(), "^([a-z]*)=([0-9]+)$", 2, {"1", "22", "3"}},
        EnumFileCase{"WholeMatch", kPairs.c_str(), "^([a-z]*)=([0-9]+)$", 0, {"alpha=1", "beta=22", "=3"}},
        EnumFileCase{"IndexAtTheMatchCountGivesNothing", kPairs.c_str(), "^([a-z]*)=([0-9]+)$", 3, {}},
        EnumFileCase{"IndexPastTheMatchCountGivesNothing", kPairs.c_str(), "^([a-z]*)=([0-9]+)$", 9, {}},
        EnumFileCase{"NegativeIndexGivesNothing", kPairs.c_str(), "^([a-z]*)=([0-9]+)$", -1, {}}),
    [](const testing::TestParamInfo<EnumFileCase>& info) { return std::string(info.param.name); });

// 2100 characters split into 1022 + 1022 + 56, and each piece is matched as a line of its own.
// "xy" fails the expression, so there is no fourth value.
TEST(EnumFileValuesLongLines, AreMatchedInPiecesOf1022Characters) {
  const std::string line(2100, 'x');
  std::vector<wxString> values;
  ReadEnumFileValues(line + "\nxy\n", "^(x+)$", 1, values);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].length(), 1022u);
  EXPECT_EQ(values[1].length(), 1022u);
  EXPECT_EQ(values[2].length(), 56u);
}

TEST_F(TemplateMaintenanceTest, EnumFileIsReadFromTheSolutionFolder) {
  lanthorn::test::ScopedTempDir folder("lanthorn-enum-file");
  std::filesystem::create_directories(folder.path() / "data");
  lanthorn::test::WriteAll(folder.path() / "data" / "names.txt", "Gull Crab\nSeal\n");
  SLibraryFiles files;
  files.solutionFolder = wxString::FromUTF8(folder.path().string());
  mObjects.SetLibraryFiles(files);

  CEnumDefinition definition("Animals");
  definition.AddValue("old");
  // The backslash path is resolved against the solution folder with forward slashes. With an empty
  // pattern "Gull Crab" gives two values, and the earlier "old" is replaced rather than extended.
  mObjects.LoadEnumFromFile("data\\names.txt", "", "", &definition);
  EXPECT_EQ(definition.GetValues(), (std::vector<wxString>{"Gull", "Crab", "Seal"}));

  // The values may be cleared only once the file has been opened: a missing file logs an error and
  // leaves the previous three in place.
  mObjects.LoadEnumFromFile("data\\missing.txt", "", "", &definition);
  const wxString path = files.solutionFolder + "/data/missing.txt";
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Load Enum From File: Cannot open file\"" + path + "\""));
  EXPECT_EQ(definition.GetValues(), (std::vector<wxString>{"Gull", "Crab", "Seal"}));
}

// ---------------------------------------------------------------------------
// Level update

class LevelUpdateTest : public TemplateMaintenanceTest {
 protected:
  // Components come first, then the templates built from them, then the objects. Three objects
  // share the crate template; the barrel object is the control that an update of the crate must
  // not reach.
  LevelUpdateTest() {
    LoadComponents(R"(<components>
        <component name="Base"><property type="int" name="Health" value="10"/></component>
        <component name="Cargo"><property type="int" name="Count" value="3"/></component>
        <component name="Sound"><property type="float" name="Volume" value="1"/></component>
      </components>)");
    mCrate = AddWithComponents("Crate", {"Base", "Cargo"});
    mBarrel = AddWithComponents("Barrel", {"Base"});
    mRoot = mLevel.CreateRoot();
    for (int i = 0; i < 3; ++i) mCrates.push_back(mLevel.CreateObject(mRoot, mCrate));
    mOther = mLevel.CreateObject(mRoot, mBarrel);
  }

  // An edited copy of the crate with other components.
  CGameObjectTemplate* Edited(std::initializer_list<const char*> components) {
    // The copy bears the same name but is never added to mObjects, so the fixture owns it. Call
    // this once per test, as mEdited holds a single copy.
    mEdited = new CGameObjectTemplate("Crate", "");
    for (const char* component : components) mEdited->AddComponent(mObjects.FindComponent(component));
    mEdited->SortComponentsAndProperties();
    return mEdited;
  }
  // UpdateLevelObjects must not take over or delete the edited template, since it is freed here.
  // Deleting null is harmless for tests that made no copy.
  ~LevelUpdateTest() override { delete mEdited; }

  CGameObjectTemplate* mCrate = nullptr;
  CGameObjectTemplate* mBarrel = nullptr;
  CGameObjectTemplate* mEdited = nullptr;
  CLevelObject* mRoot = nullptr;
  std::vector<CLevelObject*> mCrates;
  CLevelObject* mOther = nullptr;
};

// "Sound" is the only difference between the lists, so a warning with no question is enough. One
// box for three crates shows it belongs to the update, not to each object.
TEST_F(LevelUpdateTest, AddedComponentsAreAnnouncedOnceAndReachEveryObjectOfTheTemplate) {
  CGameObjectTemplate* edited = Edited({"Base", "Cargo", "Sound"});
  {
    ScopedMessageBoxes boxes;
    EXPECT_TRUE(mObjects.UpdateLevelObjects(mCrate, edited));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].caption, "Warning");
    EXPECT_EQ(boxes.Requests()[0].text,
              "Template was modified ! Please contact a programmer for a new game executable !");
  }
  for (CLevelObject* crate : mCrates) {
    EXPECT_NE(crate->GetTemplate()->FindComponent("Sound"), nullptr);
    EXPECT_NE(crate->GetTemplate()->FindProperty("Volume", "Sound"), nullptr);
  }
  EXPECT_EQ(mOther->GetTemplate()->FindComponent("Sound"), nullptr);
}

// Dropping "Cargo" erases its "Count" values in the level, so the answer decides before anything
// changes. After No the result is false and every crate still has the property.
TEST_F(LevelUpdateTest, RemovedComponentsAskFirstAndNoChangesNothing) {
  CGameObjectTemplate* edited = Edited({"Base"});
  {
    ScopedMessageBoxes boxes(pd::Answer::No);
    EXPECT_FALSE(mObjects.UpdateLevelObjects(mCrate, edited));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].caption, "Template modified");
    EXPECT_EQ(boxes.Requests()[0].buttons, pd::Buttons::YesNo);
    EXPECT_EQ(boxes.Requests()[0].text,
              "Components were removed from template, all their corresponding data will be ERASED from all level "
              "objects having this template !!!\n Are you sure you want this?\nIf you choose Yes, please contact "
              "a programmer for a new game executable !");
  }
  for (CLevelObject* crate : mCrates) EXPECT_NE(crate->GetTemplate()->FindProperty("Count", "Cargo"), nullptr);

  {
    // The same edited copy is passed again, so the refused attempt must have left it usable. This
    // time Yes lets the component and its property go.
    ScopedMessageBoxes boxes(pd::Answer::Yes);
    EXPECT_TRUE(mObjects.UpdateLevelObjects(mCrate, edited));
  }
  for (CLevelObject* crate : mCrates) {
    EXPECT_EQ(crate->GetTemplate()->FindComponent("Cargo"), nullptr);
    EXPECT_EQ(crate->GetTemplate()->FindProperty("Count", "Cargo"), nullptr);
  }
}

// True means the update was not refused, not that something changed: equal component lists return
// it too, without a box.
TEST_F(LevelUpdateTest, AnUnchangedComponentListShowsNothing) {
  CGameObjectTemplate* edited = Edited({"Base", "Cargo"});
  ScopedMessageBoxes boxes;
  EXPECT_TRUE(mObjects.UpdateLevelObjects(mCrate, edited));
  EXPECT_TRUE(boxes.Requests().empty());
}

}  // namespace
