// The level manager: ids from the user's range, the object tree and its id
// map, objects made from the sample templates and built-in kinds, deleting
// whole subtrees, clearing the level and the tree walks.
#include "LevelManager/LevelManager.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "platform/dialogs.h"
#include "messageBoxes.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
namespace pd = platform::dialogs;

namespace {

// A missing property gives an empty text, so a failed lookup shows up as a mismatch in the calling
// check and not as a crash.
wxString ValueText(const CBaseProperty* property) {
  wxString text;
  if (property) property->GetValueString(text);
  return text;
}

// Goes two folders up from the test data folder: /a/tests/data gives /a/samples. A trailing slash
// on the data folder would use up one of the two steps.
const fs::path kManagerSamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

using lanthorn::test::RecordedBoxes;

// Each test gets fresh managers and an id range of 1000 to 1999, which is 1000 ids. The tests talk
// mostly to mLevel and then look at the log, the settings and the selection for its side effects.
class LevelManagerTest : public testing::Test {
 protected:
  LevelManagerTest() {
    mLog.EnableConsole(false);
    // This is the configured range, set before the level manager is made. The current range,
    // changed through SetIdRangeMin and SetIdRangeMax, is separate, and ClearLevel sets it back to
    // this one.
    mSettings.GetConfiguredIdMin() = 1000;
    mSettings.GetConfiguredIdMax() = 1999;
    mLevel = std::make_unique<CLevelManager>();
  }

  // The sample solution's components and templates, as a solution load
  // leaves them.
  void LoadSampleTemplates() {
    SLibraryFiles files;
    files.solutionFolder = wxString::FromUTF8(kManagerSamples.string());
    files.builtinFolder = files.solutionFolder;
    files.componentsFiles.push_back("libraries/harbour_components.xml");
    files.templatesFiles.push_back("libraries/harbour_objects.xml");
    mObjects.SetLibraryFiles(files);
    // Components are loaded before the templates. On failure the log's text becomes the message,
    // and the ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(mObjects.LoadComponents()) << Entries();
    mObjects.ResetTemplateIds();
    mObjects.LoadObjectTemplates(0);
    mObjects.FinishTemplatesLoad();
  }

  // An ASSERT cannot be used in a function that returns a value, so an unknown template name is
  // reported with EXPECT and the call still goes on.
  CLevelObject* Make(CLevelObject* parent, const char* templateName) {
    CGameObjectTemplate* libraryTemplate = mObjects.FindTemplate(templateName);
    EXPECT_NE(libraryTemplate, nullptr) << templateName;
    return mLevel->CreateObject(parent, libraryTemplate);
  }

  std::string Entries() const {
    std::string all;
    for (const SLogEntry* entry : mLog.GetEntries()) all += entry->m_text.utf8_string() + "\n";
    return all;
  }
  // Both the kind and the whole text must match; a line that merely contains the text is not
  // counted.
  int CountLogged(int kind, const wxString& text) const {
    return static_cast<int>(
        std::count_if(mLog.GetEntries().begin(), mLog.GetEntries().end(),
                      [&](const SLogEntry* e) { return e->m_kind == kind && e->m_text == text; }));
  }

  // The id map holds exactly the root and every object below it, each under
  // its own id.
  void ExpectMapMatchesTree() {
    // GetAllObjects leaves out the root, so it is added by hand. With no root the set stays empty,
    // and the map must then be empty too.
    std::set<CLevelObject*> inTree;
    if (CLevelObject* root = mLevel->GetRoot()) {
      inTree.insert(root);
      std::vector<CLevelObject*> all;
      mLevel->GetAllObjects(all, nullptr);
      inTree.insert(all.begin(), all.end());
    }
    std::set<CLevelObject*> inMap;
    for (const auto& [id, object] : mLevel->GetObjects()) {
      // Sets drop duplicates, so an object registered under two ids would go unseen in the
      // comparison below. It is caught here, because its own id can equal only one of the keys.
      EXPECT_EQ(object->GetId(), id);
      inMap.insert(object);
    }
    EXPECT_EQ(inMap, inTree);
  }

  CLogManager mLog;
  CEditorProperties mSettings;
  CSelectionManager mSelection;
  CCollisionManager mCollisions;
  CGameObjectsManager mObjects;
  // Declared last so that it is destroyed first: taking down the level also empties the selection,
  // which must still exist at that point.
  std::unique_ptr<CLevelManager> mLevel;
};

TEST_F(LevelManagerTest, NewLevelHasNoRootAndHandsOutTheRangeStart) {
  EXPECT_EQ(mLevel->GetRoot(), nullptr);
  EXPECT_TRUE(mLevel->GetObjects().empty());
  CLevelObject* root = mLevel->CreateRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(mLevel->CreateRoot(), root);
  EXPECT_TRUE(root->IsRoot());
  // The root is registered under id 0, outside the user's range, so making it uses up no id and
  // the first one handed out is still 1000.
  EXPECT_EQ(mLevel->GetObjectById(0), root);
  EXPECT_EQ(mLevel->GenerateObjectId(), 1000);
  EXPECT_EQ(mLevel->GenerateObjectId(), 1001);
}

TEST_F(LevelManagerTest, IdPastTheRangeEndIsHandedOutWithAWarningEveryTime) {
  RecordedBoxes boxes;
  // Uses up the whole range, whose end is inclusive: 1999 is still given without a warning.
  for (int id = 1000; id < 2000; ++id) ASSERT_EQ(mLevel->GenerateObjectId(), id);
  EXPECT_TRUE(mLog.GetEntries().empty());
  {
    lanthorn::test::ScopedEnv display("DISPLAY", ":level-test");
    pd::SetPresenter(&RecordedBoxes::Present, &boxes);
    pd::SetInteractive(true);
    // EXPECT and not ASSERT, since leaving the test here would skip the reset below and keep the
    // presenter pointing at the local boxes after they are gone.
    EXPECT_EQ(mLevel->GenerateObjectId(), 2000);
    EXPECT_EQ(mLevel->GenerateObjectId(), 2001);
    pd::SetInteractive(false);
    pd::SetPresenter(nullptr, nullptr);
  }
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_EQ(boxes.requests[0].caption, "Warning");
  EXPECT_EQ(boxes.requests[0].buttons, pd::Buttons::Ok);
  EXPECT_EQ(boxes.requests[0].text,
            "Ids range overflow: current id = 2000, your ids range is [ 1000, 1999 ]");
  EXPECT_EQ(boxes.requests[1].text,
            "Ids range overflow: current id = 2001, your ids range is [ 1000, 1999 ]");
  EXPECT_EQ(CountLogged(SLogEntry::KIND_ERROR,
                        "Ids range overflow: current id = 2000, your ids range is [ 1000, 1999 ]"),
            1);
  // One line for each id past the end: the one for 2000 counted above and one for 2001.
  EXPECT_EQ(mLog.GetEntries().size(), 2u);
}

// Many objects made in one go past the range end (a layout of a large model)
// give one warning box and one error line for the whole run, naming how
// many ids and which; a run that stays in the range says nothing, and a
// single id asked for afterwards warns as before.
TEST_F(LevelManagerTest, IdsPastTheRangeEndInOneRunGiveOneSummary) {
  lanthorn::test::ScopedMessageBoxes boxes;
  {
    // A run lasts as long as this object. These 100 ids lie inside the range, so its end reports
    // nothing.
    CLevelManager::CIdRun run(*mLevel);
    for (int id = 1000; id < 1100; ++id) ASSERT_EQ(mLevel->GenerateObjectId(), id);
  }
  EXPECT_TRUE(boxes.Requests().empty());
  EXPECT_TRUE(mLog.GetEntries().empty());
  // Takes the remaining ids up to 1999 outside any run, so that the next run starts exactly at the
  // first id past the end.
  for (int id = 1100; id < 2000; ++id) ASSERT_EQ(mLevel->GenerateObjectId(), id);
  {
    CLevelManager::CIdRun run(*mLevel);
    for (int id = 2000; id < 102000; ++id) ASSERT_EQ(mLevel->GenerateObjectId(), id);
    {
      // A run inside a run belongs to the outer one.
      CLevelManager::CIdRun inner(*mLevel);
      // The last id of the outer run. Together with the 100000 from the loop, 2000 to 102000 makes
      // 102000 - 2000 + 1 = 100001 ids, the number in the summary.
      EXPECT_EQ(mLevel->GenerateObjectId(), 102000);
    }
    // The inner run has ended by now, yet nothing is reported until the outer one ends as well.
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_TRUE(mLog.GetEntries().empty());
  }
  const std::string summary =
      "Ids range overflow: 100001 ids were handed out past your ids range [ 1000, 1999 ], from 2000 to 102000";
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].caption, "Warning");
  EXPECT_EQ(boxes.Requests()[0].buttons, pd::Buttons::Ok);
  EXPECT_EQ(boxes.Requests()[0].text, summary);
  ASSERT_EQ(mLog.GetEntries().size(), 1u);
  EXPECT_EQ(CountLogged(SLogEntry::KIND_ERROR, wxString::FromUTF8(summary)), 1);

  // With no run open, a single id past the end gives its own warning again, and numbering goes on
  // from where the run stopped.
  EXPECT_EQ(mLevel->GenerateObjectId(), 102001);
  ASSERT_EQ(boxes.Requests().size(), 2u);
  EXPECT_EQ(boxes.Requests()[1].text, "Ids range overflow: current id = 102001, your ids range is [ 1000, 1999 ]");
}

TEST_F(LevelManagerTest, LevelOfSampleTemplatesAndBuiltinKindsTakesIdsFromTheRange) {
  LoadSampleTemplates();
  CLevelObject* root = mLevel->CreateRoot();
  CLevelObject* quay = Make(root, "Quay");         // a collision box built-in
  CLevelObject* stack = Make(root, "CargoStack");  // a group built-in that allows children
  CLevelObject* crate = Make(stack, "Crate");
  CLevelObject* barrel = Make(stack, "Barrel");
  CLevelObject* trigger = Make(root, "Trigger");  // a box built-in
  CLevelObject* point = Make(root, "PatrolPoint");
  // No template is passed, which makes a plain group.
  CLevelObject* group = mLevel->CreateObject(root);

  // Listed in the order of creation, because the loop expects the ids to follow it: quay has 1000,
  // point 1005 and group 1006.
  const std::vector<CLevelObject*> made = {quay, stack, crate, barrel, trigger, point, group};
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i]->GetId(), 1000 + static_cast<int>(i));
    EXPECT_EQ(mLevel->GetObjectById(made[i]->GetId()), made[i]);
  }
  EXPECT_EQ(crate->GetTemplateName(), "Crate");
  EXPECT_EQ(crate->GetParent(), stack);
  EXPECT_EQ(stack->GetChildren(), (CLevelObject::ChildList{crate, barrel}));
  EXPECT_EQ(ValueText(trigger->GetTemplate()->FindProperty("Size", "BuiltinBox")), "200.000, 200.000, 200.000");
  EXPECT_TRUE(group->IsGroup());
  EXPECT_EQ(group->GetParent(), root);
  ExpectMapMatchesTree();

  std::vector<CLevelObject*> all;
  mLevel->GetAllObjects(all, nullptr);
  // The walk goes depth first: crate and barrel come right after their parent stack, before its
  // sibling trigger.
  EXPECT_EQ(all, (std::vector<CLevelObject*>{quay, stack, crate, barrel, trigger, point, group}));
  // Seven objects were made and one is the plain group. CargoStack counts, although it has a group
  // built-in, because it comes from a template.
  EXPECT_EQ(mLevel->CountExportableObjects(root), 6);  // all but the root and the group
}

TEST_F(LevelManagerTest, ObjectMadeWithoutParentIsNeitherRegisteredNorAttached) {
  CLevelObject* root = mLevel->CreateRoot();
  CLevelObject* loose = mLevel->CreateObject(nullptr);
  // The object does have an id, but the map does not know it. The id cannot be 0 either, or this
  // lookup would return the root.
  EXPECT_EQ(mLevel->GetObjectById(loose->GetId()), nullptr);
  EXPECT_EQ(loose->GetParent(), nullptr);
  EXPECT_TRUE(root->GetChildren().empty());
  // DeleteObject also takes an object that is outside the tree; the map then still holds just the
  // root.
  mLevel->DeleteObject(loose);
  EXPECT_EQ(mLevel->GetObjects().size(), 1u);
}

TEST_F(LevelManagerTest, DeletedIdIsNeverHandedOutAgain) {
  CLevelObject* root = mLevel->CreateRoot();
  mLevel->CreateObject(root);
  CLevelObject* last = mLevel->CreateObject(root);
  ASSERT_EQ(last->GetId(), 1001);
  mLevel->DeleteObject(last);
  EXPECT_EQ(mLevel->GetObjectById(1001), nullptr);
  // The next id comes from a counter that only moves forward here, not from the highest id in use,
  // which is 1000 after the deletion.
  EXPECT_EQ(mLevel->CreateObject(root)->GetId(), 1002);
}

TEST_F(LevelManagerTest, DeletingAnObjectDeletesItsWholeSubtree) {
  CLevelObject* root = mLevel->CreateRoot();
  CLevelObject* keep = mLevel->CreateObject(root);
  CLevelObject* group = mLevel->CreateObject(root);
  CLevelObject* inner = mLevel->CreateObject(group);
  mLevel->CreateObject(inner);
  mLevel->CreateObject(inner);
  mLevel->CreateObject(group);
  // The root, keep, group, inner, the two objects in inner and the second child of group. Deleting
  // group takes five of them and leaves the root and keep.
  ASSERT_EQ(mLevel->GetObjects().size(), 7u);

  // Read before the deletion, since inner points to a destroyed object afterwards.
  const int innerId = inner->GetId();
  mLevel->DeleteObject(group);
  EXPECT_EQ(root->GetChildren(), (CLevelObject::ChildList{keep}));
  EXPECT_EQ(mLevel->GetObjects().size(), 2u);
  EXPECT_EQ(mLevel->GetObjectById(innerId), nullptr);
  ExpectMapMatchesTree();
}

TEST_F(LevelManagerTest, DeletingTheRootKeepsItAndEmptiesTheLevelBelowIt) {
  CLevelObject* root = mLevel->CreateRoot();
  CLevelObject* group = mLevel->CreateObject(root);
  mLevel->CreateObject(group);
  mLevel->CreateObject(root);

  // The root is the exception to whole subtree deletion: the same object stays, still under id 0,
  // and only what lies below it goes.
  mLevel->DeleteObject(root);
  EXPECT_EQ(mLevel->GetRoot(), root);
  EXPECT_TRUE(root->GetChildren().empty());
  EXPECT_EQ(mLevel->GetObjects().size(), 1u);
  EXPECT_EQ(mLevel->GetObjectById(0), root);
  ExpectMapMatchesTree();
}

TEST_F(LevelManagerTest, DeletingASelectedSubtreeLeavesNoSelectionEntry) {
  CLevelObject* root = mLevel->CreateRoot();
  CLevelObject* group = mLevel->CreateObject(root);
  CLevelObject* child = mLevel->CreateObject(group);
  CLevelObject* other = mLevel->CreateObject(root);
  mSelection.Select(child);
  // Selecting an object twice makes two entries, which is why the count is 3. Deleting must remove
  // both of them.
  mSelection.Select(child);
  mSelection.Select(other);
  ASSERT_EQ(mSelection.GetSelectionCount(), 3);

  // The parent is deleted, not the selected child, so the selection has to be cleaned for objects
  // further down the subtree as well.
  mLevel->DeleteObject(group);
  EXPECT_EQ(mSelection.GetSelectionCount(), 1);
  EXPECT_EQ(mSelection.GetFirstSelected(), other);
}

TEST_F(LevelManagerTest, DeepChainIsDeletedWhole) {
  // The chain takes ids 1000 to 2999, so the current range is widened to keep the warnings for ids
  // past 1999 out of this test.
  mSettings.SetIdRangeMax(100000);
  CLevelObject* parent = mLevel->CreateRoot();
  // Each object becomes the parent of the next, which gives a tree 2000 levels deep with one
  // object on each level.
  for (int i = 0; i < 2000; ++i) parent = mLevel->CreateObject(parent);
  mLevel->DeleteObject(mLevel->GetRoot());
  EXPECT_EQ(mLevel->GetObjects().size(), 1u);
}

TEST_F(LevelManagerTest, ClearLevelRestartsIdsEmptiesTheSelectionAndKeepsAPlainRoot) {
  CLevelObject* root = mLevel->CreateRoot();
  CLevelObject* object = mLevel->CreateObject(root);
  mLevel->CreateObject(object);
  mSelection.Select(object);
  // A level load may have shifted the current range to another user's.
  mSettings.SetIdRangeMin(5000);
  // Only the current range has changed; the configured one is still 1000 to 1999, and that is what
  // clearing must bring back.
  mSettings.SetIdRangeMax(5999);

  mLevel->ClearLevel();
  EXPECT_EQ(mSettings.GetIdRangeMin(), 1000);
  EXPECT_EQ(mSettings.GetIdRangeMax(), 1999);
  EXPECT_EQ(mLevel->GetNextObjectId(), 1000);
  EXPECT_EQ(mSelection.GetSelectionCount(), 0);
  // Clearing keeps the root object itself, so pointers to it stay valid, while those to the
  // objects below it do not.
  EXPECT_EQ(mLevel->GetRoot(), root);
  EXPECT_FALSE(root->IsSelected());
  EXPECT_TRUE(root->GetChildren().empty());
  EXPECT_EQ(mLevel->GetObjects().size(), 1u);
  EXPECT_FALSE(mLevel->IsLinkMode());
  EXPECT_FALSE(mLevel->IsAlignMode());
}

TEST_F(LevelManagerTest, TreeWalksStartWhereAsked) {
  CLevelObject* root = mLevel->CreateRoot();
  CLevelObject* group = mLevel->CreateObject(root);
  CLevelObject* a = mLevel->CreateObject(group);
  CLevelObject* b = mLevel->CreateObject(group);

  std::vector<CLevelObject*> list;
  // The starting object is not part of its own walk, so one without children adds nothing. The
  // list is therefore still empty for the next call.
  mLevel->GetAllObjects(list, a);
  EXPECT_TRUE(list.empty());
  mLevel->GetAllObjects(list, group);
  EXPECT_EQ(list, (std::vector<CLevelObject*>{a, b}));
  // A null start counts as nothing, unlike in GetAllObjects, where null stands for the whole
  // level.
  EXPECT_EQ(mLevel->CountExportableObjects(nullptr), 0);
  // Only the root and groups are not exported.
  EXPECT_EQ(mLevel->CountExportableObjects(root), 0);
}

TEST_F(LevelManagerTest, ResetSingularityClearsTheFlagOnOtherObjects) {
  LoadSampleTemplates();
  CLevelObject* root = mLevel->CreateRoot();
  CLevelObject* quay = Make(root, "Quay");
  CLevelObject* crate = Make(root, "Crate");
  CLevelObject* crate2 = Make(root, "Crate");
  CLevelObject* guard = Make(root, "Guard");
  // A property of no component, as a template's own properties are.
  for (CLevelObject* object : {quay, crate, crate2})
    object->GetTemplate()->AddProperty(CreateProperty("Solo", "bool", "true", "", "", "", ""));
  // Reads the value from the object's own template. Two objects made from Crate can differ in it,
  // as the checks on crate and crate2 show.
  auto value = [](CLevelObject* object, const char* name, const char* component) {
    return ValueText(object->GetTemplate()->FindProperty(name, component));
  };

  // Without a component name only the named template's objects change.
  mLevel->ResetSingularity("Crate", "Solo", "", crate->GetId());
  // The id passed last names the object that keeps its value. Crate2 shares the template name and
  // is reset, while quay comes from another template and stays true.
  EXPECT_EQ(value(crate, "Solo", ""), "true");
  EXPECT_EQ(value(crate2, "Solo", ""), "false");
  EXPECT_EQ(value(quay, "Solo", ""), "true");

  // With one, every object whose template has the property.
  for (CLevelObject* object : {quay, crate, crate2, guard})
    ASSERT_EQ(value(object, "CastShadows", "Mesh"), "true") << object->GetTemplateName();
  // Crate is passed as the template name, yet the object that keeps its value is a Guard and the
  // Quay is reset too: with a component name given, the template name does not limit the change.
  mLevel->ResetSingularity("Crate", "CastShadows", "Mesh", guard->GetId());
  EXPECT_EQ(value(guard, "CastShadows", "Mesh"), "true");
  EXPECT_EQ(value(quay, "CastShadows", "Mesh"), "false");
  EXPECT_EQ(value(crate, "CastShadows", "Mesh"), "false");
}

TEST_F(LevelManagerTest, DestroyingTheManagerReleasesTheWholeLevel) {
  LoadSampleTemplates();
  CLevelObject* root = mLevel->CreateRoot();
  CLevelObject* stack = Make(root, "CargoStack");
  // The selected object lies two levels below the root, so the selection entry has to go along
  // with a nested object.
  mSelection.Select(Make(stack, "Crate"));
  Make(root, "Quay");
  // Destroys the manager ahead of the fixture. The pointers root and stack must not be used from
  // here on, so the checks look only at the singleton and the selection.
  mLevel.reset();
  EXPECT_EQ(CLevelManager::GetSingleton(), nullptr);
  EXPECT_EQ(mSelection.GetSelectionCount(), 0);
}

}  // namespace
