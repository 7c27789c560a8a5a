// Level objects: the three constructors and their names, groups, display
// names, the object tree, ids and script owners, collision registration,
// visibility and freezing, and transforms with their undo records.
#include "LevelManager/LevelObject.h"

#include <utility>

#include <gtest/gtest.h>

#include "Components/StringManager.h"
#include "IO/MemoryStream.h"
#include "levelObjectFixture.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/ISceneNode.h"
#include "scopedStringTable.h"

namespace {

using lanthorn::test::LevelObjectFixture;
using lanthorn::test::PARTS_COLLISION;
using lanthorn::test::PARTS_GROUP;
using lanthorn::test::PARTS_ID;
using lanthorn::test::PARTS_NONE;
using lanthorn::test::PARTS_TRANSFORM;
using orvane::core::quaternion;
using orvane::core::vector3df;

// Adds nothing to the fixture and only gives these tests their own suite. The undo history,
// selection, collision registry and log they check are inherited, and level objects made in a test
// reach them without being handed a pointer.
class LevelObjectTest : public LevelObjectFixture {};

// ---- Construction and names ----

TEST_F(LevelObjectTest, RootIsIdZeroNamedRootWithOwnUserAndExportProperties) {
  // The constructor without arguments makes the root, which has no template and still allows
  // children, as groups do.
  CLevelObject root;
  EXPECT_TRUE(root.IsRoot());
  EXPECT_EQ(root.GetId(), 0);
  EXPECT_EQ(root.GetName(), "Root");
  EXPECT_EQ(root.GetObjectName(), "Root");
  EXPECT_EQ(root.GetTemplateNameProperty()->GetValue(), "Root");
  EXPECT_EQ(root.GetTemplate(), nullptr);
  EXPECT_EQ(root.GetTemplateName(), "");
  EXPECT_TRUE(root.AllowsChildren());
  ASSERT_NE(root.GetUserProperty(), nullptr);
  EXPECT_TRUE(root.GetUserProperty()->IsEnum());
  EXPECT_TRUE(root.GetUserProperty()->HasPropertyFlags(PROPERTY_USE_ENUM));
  wxString user;
  root.GetUserProperty()->GetValueString(user);
  EXPECT_EQ(user, "0");
  ASSERT_NE(root.GetExportToProperty(), nullptr);
  EXPECT_EQ(root.GetExportToProperty()->GetValue(), "");
  // The object's own properties belong to no component.
  EXPECT_EQ(root.GetObjectNameProperty()->GetComponentName(), "");
}

TEST_F(LevelObjectTest, TemplateConstructorTakesAPrivateCopyWithItsId) {
  CGameObjectTemplate* crate = AddTemplate("Crate", "", PARTS_ID | PARTS_TRANSFORM);
  CGameObjectTemplate* base = AddTemplate("Base", "", PARTS_NONE);
  // The last argument becomes the parent of the object's copied template, as checked below.
  CLevelObject object(12, crate, false, base);
  ASSERT_NE(object.GetTemplate(), nullptr);
  // The copy must be another object than the library template, or an edit to one placed object
  // would change the library.
  EXPECT_NE(object.GetTemplate(), crate);
  EXPECT_EQ(object.GetTemplateName(), "Crate");
  EXPECT_EQ(object.GetTemplate()->GetParent(), base);
  int syncId = 0;
  ASSERT_TRUE(object.GetTemplate()->GetSyncId(syncId));
  EXPECT_EQ(syncId, 12);
  // Starting from -5 shows that GetSyncId wrote the 0 checked below; a call that left the variable
  // alone would be noticed.
  int libraryId = -5;
  crate->GetSyncId(libraryId);
  EXPECT_EQ(libraryId, 0) << "the library template is not touched";
  EXPECT_FALSE(object.IsGroup());
  EXPECT_EQ(object.GetObjectName(), "Crate");
  EXPECT_EQ(object.GetTemplateNameProperty()->GetValue(), "Crate");
  EXPECT_EQ(object.GetName(), "12_Crate");
  // No ALLOW_CHILDREN: neither "User" nor "ExportTo".
  EXPECT_FALSE(object.AllowsChildren());
  EXPECT_EQ(object.GetUserProperty(), nullptr);
  EXPECT_EQ(object.GetExportToProperty(), nullptr);
}

// The object's own string properties are named, and described by the empty
// text, in the table of names as it is when they are made: also after the
// table was emptied since the last object was made.
TEST_F(LevelObjectTest, OwnPropertiesNameThemselvesAfterTheTableOfNamesWasEmptied) {
  CGameObjectTemplate* holder = AddTemplate("Holder", "ALLOW_CHILDREN", PARTS_NONE);
  { CLevelObject first(5, holder, false, nullptr); }
  // From here on names are looked up in a fresh table, so an id remembered while the first Holder
  // was made would no longer fit.
  lanthorn::test::ScopedStringTable texts;
  CStringManager* strings = CStringManager::GetSingleton();
  // These entries occupy the first places in the new table. A stale id would therefore point to
  // some other text instead of failing visibly.
  strings->AddString(STRING_PROPERTY_NAME, "taken first");
  strings->AddString(STRING_DESCRIPTION, "taken first");
  CLevelObject object(6, holder, false, nullptr);
  const std::pair<const CBaseProperty*, const char*> own[] = {{object.GetTemplateNameProperty(), "TemplateName"},
                                                             {object.GetObjectNameProperty(), "EditorName"},
                                                             {object.GetExportToProperty(), "ExportTo"}};
  for (const auto& [property, name] : own) {
    SCOPED_TRACE(name);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetName(), name);
    // Comparing the ids as well as the text shows that the property is registered in the table now
    // in force.
    EXPECT_EQ(property->GetNameId(), strings->FindString(STRING_PROPERTY_NAME, name));
    EXPECT_EQ(property->GetDescription(), "");
  }
  EXPECT_EQ(strings->FindString(STRING_DESCRIPTION, ""), 2u);
  EXPECT_EQ(object.GetTemplateNameProperty()->GetValue(), "Holder");
  EXPECT_EQ(object.GetObjectNameProperty()->GetValue(), "Holder");
}

TEST_F(LevelObjectTest, TemplateWithAllowChildrenGetsUserAndExportTo) {
  // The ALLOW_CHILDREN text alone brings in both properties, since the template is made with no
  // parts.
  CLevelObject object(5, AddTemplate("Holder", "ALLOW_CHILDREN", PARTS_NONE), false, nullptr);
  EXPECT_TRUE(object.AllowsChildren());
  EXPECT_NE(object.GetUserProperty(), nullptr);
  EXPECT_NE(object.GetExportToProperty(), nullptr);
}

TEST_F(LevelObjectTest, GroupWithoutGroupTemplateIsNewGroupWithoutTemplate) {
  // No GroupObjects template is registered here, so a null template leaves nothing to copy and the
  // name falls back to NewGroup.
  CLevelObject group(7, nullptr, false, nullptr);
  EXPECT_TRUE(group.IsGroup());
  EXPECT_EQ(group.GetTemplate(), nullptr);
  EXPECT_EQ(group.GetObjectName(), "NewGroup");
  EXPECT_EQ(group.GetTemplateNameProperty()->GetValue(), "NewGroup");
  EXPECT_TRUE(group.AllowsChildren());
}

TEST_F(LevelObjectTest, GroupsCarryACopyOfGroupObjects) {
  CGameObjectTemplate* groupTemplate = AddTemplate("GroupObjects", "", PARTS_TRANSFORM);
  // The same null argument as in the test before now finds GroupObjects in the library and copies
  // it, so the two groups must come out alike.
  CLevelObject fromNull(7, nullptr, false, nullptr);
  CLevelObject fromTemplate(8, groupTemplate, false, nullptr);
  for (CLevelObject* group : {&fromNull, &fromTemplate}) {
    EXPECT_TRUE(group->IsGroup());
    ASSERT_NE(group->GetTemplate(), nullptr);
    EXPECT_NE(group->GetTemplate(), groupTemplate);
    EXPECT_EQ(group->GetTemplateName(), "GroupObjects");
    EXPECT_EQ(group->GetObjectName(), "GroupObjects");
  }
}

TEST_F(LevelObjectTest, NameConstructorMakesGroupsAndObjectsWithIdMinusOne) {
  AddTemplate("Crate", "", PARTS_NONE);
  // An empty template name asks for a group; any other name is looked up in the library.
  CLevelObject group("Things", "");
  EXPECT_TRUE(group.IsGroup());
  // This constructor takes no id, so the object has -1 until SetId gives it one.
  EXPECT_EQ(group.GetId(), -1);
  EXPECT_EQ(group.GetObjectName(), "Things");

  CLevelObject crate("MyCrate", "Crate");
  EXPECT_FALSE(crate.IsGroup());
  ASSERT_NE(crate.GetTemplate(), nullptr);
  EXPECT_EQ(crate.GetObjectName(), "MyCrate");
  EXPECT_EQ(crate.GetTemplateNameProperty()->GetValue(), "Crate");
  EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(LevelObjectTest, NameConstructorLogsAnUnknownTemplateAndKeepsNoTemplate) {
  // A failed lookup does not stop the construction: the error is logged, the template stays null
  // and the name asked for is kept in the template name property.
  CLevelObject object("Lost", "Ghost");
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Create Level Object: Object Template \"Ghost\" not found"));
  EXPECT_EQ(object.GetTemplate(), nullptr);
  EXPECT_EQ(object.GetId(), -1);
  // Having no template does not make it a group; that takes an empty name.
  EXPECT_FALSE(object.IsGroup());
  EXPECT_EQ(object.GetTemplateNameProperty()->GetValue(), "Ghost");
}

TEST_F(LevelObjectTest, DisplayNameFollowsTheOrderOption) {
  CGameObjectTemplate* box = AddTemplate("Box", "", PARTS_NONE);
  CLevelObject object(12, box, false, nullptr);
  CLevelObject root;
  EXPECT_EQ(object.GetName(), "12_Box");
  // The option is static and shared by the objects, but names already built do not follow it by
  // themselves, hence the two UpdateEditorName calls.
  CLevelObject::SetDisplayNameFirst(true);
  object.UpdateEditorName(false, false);
  root.UpdateEditorName(false, false);
  EXPECT_EQ(object.GetName(), "Box_12");
  // The root's name carries no id, so the order makes no difference to it.
  EXPECT_EQ(root.GetName(), "Root");
  // The argument decides the order here, not the option, which is still set to name first.
  EXPECT_EQ(object.FormatDisplayName(false), "12_Box");
  object.SetObjectName("Lid", false, false);
  EXPECT_EQ(object.GetObjectName(), "Lid");
  EXPECT_EQ(object.GetName(), "Lid_12");
}

// A rename shows the order in force when it happened, also when the option
// changes before anyone reads the name; a copy carries the name it shows.
TEST_F(LevelObjectTest, TheDisplayNameKeepsTheOrderOfItsLastRename) {
  CGameObjectTemplate* box = AddTemplate("Box", "", PARTS_NONE);
  CLevelObject object(12, box, false, nullptr);
  CLevelObject::SetDisplayNameFirst(true);
  object.SetObjectName("Lid", false, false);
  // Changing the option leaves the stored name alone: Lid_12 stays until SetId rebuilds it in the
  // order now in force, as 13_Lid.
  CLevelObject::SetDisplayNameFirst(false);
  EXPECT_EQ(object.GetName(), "Lid_12");
  object.SetId(13);
  EXPECT_EQ(object.GetName(), "13_Lid");
  CMemoryStream stream(256);
  ASSERT_TRUE(object.Serialize(stream));
  // Back to the start, so that the copy reads what was just written.
  stream.Seek(0);
  // The copy begins as a root named Root, so the name checked below can come only from the stream.
  CLevelObject copy;
  ASSERT_TRUE(copy.Deserialize(stream));
  EXPECT_EQ(copy.GetName(), "13_Lid");
}

TEST_F(LevelObjectTest, BuiltinKindNamesAreExactAndCaseSensitive) {
  EXPECT_EQ(GetBuiltinKindNames().size(), 15u);
  EXPECT_TRUE(IsBuiltinKindName("BuiltinNavMeshAuto"));
  EXPECT_TRUE(IsBuiltinKindName("BuiltinGroup"));
  EXPECT_FALSE(IsBuiltinKindName("builtinbox"));
  // Names are not trimmed: one trailing space makes it a different name.
  EXPECT_FALSE(IsBuiltinKindName("BuiltinBox "));
}

// ---- Tree ----

TEST_F(LevelObjectTest, ChildrenAreListedOnceInOrderAndRemovedByIdentity) {
  // Locals are destroyed in reverse order, so the root outlives the children that still name it as
  // their parent at the end.
  CLevelObject root;
  CLevelObject a(1, nullptr, false, nullptr), b(2, nullptr, false, nullptr),
      stranger(3, nullptr, false, nullptr);
  root.AddChild(&a);
  root.AddChild(&b);
  // Adding a child twice must not list it twice, and null is skipped, so the size below stays 2.
  root.AddChild(&a);
  root.AddChild(nullptr);
  ASSERT_EQ(root.GetChildren().size(), 2u);
  EXPECT_EQ(root.GetChildren().front(), &a);
  EXPECT_EQ(a.GetParent(), &root);
  EXPECT_FALSE(root.RemoveChild(&stranger));
  EXPECT_EQ(root.GetChildren().size(), 2u);
  // RemoveChild and DetachChildren change the parent's list alone. SetParent(nullptr) is the call
  // that clears the child's side too, as the next test shows.
  EXPECT_TRUE(root.RemoveChild(&a));
  EXPECT_EQ(root.GetChildren().front(), &b);
  EXPECT_EQ(a.GetParent(), &root) << "RemoveChild leaves the child's parent";
  root.DetachChildren();
  EXPECT_TRUE(root.GetChildren().empty());
  EXPECT_EQ(b.GetParent(), &root);
}

TEST_F(LevelObjectTest, SetParentMovesTheObjectAndWritesTheGroupProperty) {
  CGameObjectTemplate* lamp = AddTemplate("Lamp", "", PARTS_GROUP);
  CLevelObject first(10, nullptr, false, nullptr), second(20, nullptr, false, nullptr);
  CLevelObject object(30, lamp, false, nullptr);
  // SetParent updates both sides of the link and also writes the parent's id into the group
  // property of the object's template: 10 for the first parent, 20 for the second.
  object.SetParent(&first);
  EXPECT_EQ(object.GetParent(), &first);
  wxString group;
  object.GetTemplate()->GetSyncGroupProperty()->GetValueString(group);
  EXPECT_EQ(group, "10");
  object.SetParent(&second);
  EXPECT_TRUE(first.GetChildren().empty());
  ASSERT_EQ(second.GetChildren().size(), 1u);
  object.GetTemplate()->GetSyncGroupProperty()->GetValueString(group);
  EXPECT_EQ(group, "20");
  object.SetParent(nullptr);
  EXPECT_TRUE(second.GetChildren().empty());
  EXPECT_EQ(object.GetParent(), nullptr) << "an object taken out of the tree keeps no parent";
}

TEST_F(LevelObjectTest, TheTreeRefusesCycles) {
  CLevelObject a(1, nullptr, false, nullptr), b(2, nullptr, false, nullptr);
  // b hangs below a from here on. Each of the next four calls would close a loop and must leave
  // both parent pointers and both child lists as they are.
  a.AddChild(&b);
  b.AddChild(&a);
  a.AddChild(&a);
  b.SetParent(&b);
  a.SetParent(&b);
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(b.GetParent(), &a);
  EXPECT_TRUE(b.GetChildren().empty());
  ASSERT_EQ(a.GetChildren().size(), 1u);
}

TEST_F(LevelObjectTest, DestroyedObjectsLeaveTheirParentAndReleaseTheirChildren) {
  CLevelObject root;
  CLevelObject child(2, nullptr, false, nullptr);
  // middle is on the heap so that it can be destroyed while its parent and its child are both
  // alive.
  auto* middle = new CLevelObject(1, nullptr, false, nullptr);
  root.AddChild(middle);
  middle->AddChild(&child);
  delete middle;
  EXPECT_TRUE(root.GetChildren().empty());
  // Children are not owned: the child survives, and its parent pointer is cleared so that it does
  // not dangle.
  EXPECT_EQ(child.GetParent(), nullptr);
}

TEST_F(LevelObjectTest, ObjectsAreReferenceCounted) {
  boost::intrusive_ptr<CLevelObject> held(new CLevelObject(1, nullptr, false, nullptr));
  EXPECT_EQ(held->getReferenceCount(), 1);
  // The count lives in the object, so the second pointer also raises the number read through the
  // first.
  boost::intrusive_ptr<CLevelObject> second = held;
  EXPECT_EQ(held->getReferenceCount(), 2);
}

// ---- Ids and script owners ----

TEST_F(LevelObjectTest, SetIdWritesTheTemplateAndBindsScriptOwners) {
  CGameObjectTemplate* door = AddTemplate("Door", "", PARTS_ID);
  door->AddProperty(Make("OnOpen", "script", "", ""));
  CBaseProperty* global = Make("OnGlobal", "script", "", "");
  // The global flag decides the script's owner. OnGlobal keeps the template's id, 1500, while
  // OnOpen follows the object's id, 1042.
  global->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  door->AddProperty(global);
  // The template gets its id before the object copies it, so 1500 is already known when SetId
  // binds the owners.
  door->SetId(1500);
  CLevelObject object(-1, door, false, nullptr);
  object.SetId(1042);
  EXPECT_EQ(object.GetId(), 1042);
  int syncId = 0;
  object.GetTemplate()->GetSyncId(syncId);
  EXPECT_EQ(syncId, 1042);
  EXPECT_EQ(object.GetName(), "1042_Door");
  EXPECT_EQ(object.GetTemplate()->FindProperty("OnOpen", "*")->AsScript()->GetOwnerId(), 1042);
  EXPECT_EQ(object.GetTemplate()->FindProperty("OnGlobal", "*")->AsScript()->GetOwnerId(), 1500);

  CLevelObject group(-1, nullptr, false, nullptr);
  group.SetId(1043);
  // Without a template there is no id property to write, but the display name is still rebuilt.
  EXPECT_EQ(group.GetName(), "1043_NewGroup");
}

TEST_F(LevelObjectTest, WriteBackCopiesValuesIntoTheLibraryTemplate) {
  CGameObjectTemplate* crate = AddTemplate("Crate", "", PARTS_TRANSFORM);
  crate->AddProperty(Make("Weight", "float", "1", ""));
  CLevelObject object(1, crate, false, nullptr);
  // The edit goes to the object's own copy, and the library template still holds 1 until the
  // write-back.
  object.GetTemplate()->SetPropertyValue("Weight", "*", "4.5");
  ASSERT_TRUE(object.WriteBackToLibraryTemplate());
  EXPECT_EQ(crate->FindProperty("Weight", "*")->AsFloat()->GetValue(), 4.5f);

  // An empty template name makes a group, and no GroupObjects template is registered, so there is
  // nothing to write back to.
  CLevelObject orphan("x", "");
  EXPECT_FALSE(orphan.WriteBackToLibraryTemplate());
}

// The id is the object's own: an object shown from the library (id 0)
// writes its edits back, never its id over the template's.
TEST_F(LevelObjectTest, WriteBackLeavesTheLibraryTemplatesIdAsItWas) {
  CGameObjectTemplate* barrel = AddTemplate("Barrel", "", PARTS_ID);
  // The library id is -1 while the preview's copy holds 0. A write-back that copied every property
  // would show up as a 0 in the library.
  barrel->SetPropertyValue("Id", "*", "-1");
  barrel->AddProperty(Make("Weight", "float", "1", ""));
  CLevelObject preview(0, barrel, true, nullptr);
  preview.GetTemplate()->SetPropertyValue("Weight", "*", "4.5");
  ASSERT_TRUE(preview.WriteBackToLibraryTemplate());
  EXPECT_EQ(barrel->FindProperty("Id", "*")->AsInt()->GetValue(), -1);
  EXPECT_EQ(barrel->FindProperty("Weight", "*")->AsFloat()->GetValue(), 4.5f);
  int syncId = 0;
  preview.GetTemplate()->GetSyncId(syncId);
  EXPECT_EQ(syncId, 0) << "the object keeps its own id";
}

TEST_F(LevelObjectTest, WriteBackReplacesScriptFunctionsAndBothChildLists) {
  CGameObjectTemplate* lid = AddTemplate("Lid", "", PARTS_NONE);
  CGameObjectTemplate* handle = AddTemplate("Handle", "", PARTS_NONE);
  CGameObjectTemplate* chest = AddTemplate("Chest", "", PARTS_NONE);
  CBaseProperty* script = Make("Events", "script", "", "");
  script->AsScript()->AddFunction("OnOpen", "print(1)");
  script->AsScript()->AddFunction("OnClose", "print(2)");
  chest->AddProperty(script);
  chest->AddChildName("Lid");
  // The children are kept twice, as names and as template pointers, and resolving fills the second
  // list from the first.
  chest->ResolveChildTemplates();
  ASSERT_EQ(chest->GetChildTemplates(), std::vector<CGameObjectTemplate*>{lid});

  CLevelObject object(1, chest, false, nullptr);
  CGameObjectTemplate* copy = object.GetTemplate();
  // The user deletes OnClose, edits OnOpen and swaps the child.
  const wxString sep{wxUniChar(CScriptProperty::kSeparator)};
  // A script's value text is the function name, the separator and the body. Setting it replaces
  // the whole list, so leaving out OnClose deletes that function from the copy.
  copy->SetPropertyValue("Events", "*", "OnOpen" + sep + "print(3)");
  copy->GetChildNames().Clear();
  copy->GetChildNames().Add("Handle");
  // Names and pointers are changed together by hand, because the copy is not resolved again here.
  copy->GetChildTemplates() = {handle};

  ASSERT_TRUE(object.WriteBackToLibraryTemplate());
  const std::vector<SScriptFunction>& functions = chest->FindProperty("Events", "*")->AsScript()->GetFunctions();
  // One function is left where the library had two. Merging by name would update OnOpen but leave
  // the deleted OnClose behind.
  ASSERT_EQ(functions.size(), 1u);
  EXPECT_EQ(functions[0].GetName(), "OnOpen");
  EXPECT_EQ(functions[0].GetScript(), "print(3)");
  ASSERT_EQ(chest->GetChildNames().size(), 1u);
  EXPECT_EQ(chest->GetChildNames()[0], "Handle");
  EXPECT_EQ(chest->GetChildTemplates(), std::vector<CGameObjectTemplate*>{handle});
}

// ---- Collisions ----

TEST_F(LevelObjectTest, CollidableObjectsRegisterWhileTheyLive) {
  CGameObjectTemplate* wall = AddTemplate("Wall", "", PARTS_COLLISION);
  CGameObjectTemplate* ghost = AddTemplate("Ghost", "", PARTS_NONE);
  {
    // The inner block ends the lives of these objects, so the last count is taken after their
    // destructors have run.
    CLevelObject solid(1, wall, false, nullptr);
    CLevelObject loose(2, ghost, false, nullptr);
    // The constructor that takes names must register the object just as the one that takes a
    // template does.
    CLevelObject named("w", "Wall");
    EXPECT_TRUE(solid.IsCollidable());
    EXPECT_FALSE(loose.IsCollidable());
    EXPECT_TRUE(mCollisions.IsRegistered(&solid));
    EXPECT_TRUE(mCollisions.IsRegistered(&named));
    EXPECT_FALSE(mCollisions.IsRegistered(&loose));
    // solid and named are counted; loose has no collision part and was not registered.
    EXPECT_EQ(mCollisions.GetObjectCount(), 2);
  }
  EXPECT_EQ(mCollisions.GetObjectCount(), 0);
}

// ---- Selection, visibility, freezing ----

TEST_F(LevelObjectTest, DestroyedObjectsLeaveTheSelection) {
  CLevelObject root;
  auto* object = new CLevelObject(1, nullptr, false, nullptr);
  // Put under the root and unfrozen, the object does not count as frozen when it is selected;
  // outside the tree it would.
  root.AddChild(object);
  object->SetFrozen(false);
  mSelection.Select(object);
  // The second Select must not add an entry that would remain after the destructor has taken the
  // object out.
  mSelection.Select(object);
  ASSERT_TRUE(object->IsSelected());
  delete object;
  EXPECT_EQ(mSelection.GetSelectionCount(), 0);
}

TEST_F(LevelObjectTest, HidingAParentHidesItsDescendantsFlagsButNotTheirNodes) {
  CLevelObject root, child(1, nullptr, false, nullptr), grandchild(2, nullptr, false, nullptr);
  root.AddChild(&child);
  child.AddChild(&grandchild);
  grandchild.SetSceneNode(new orvane::scene::CEmptySceneNode());
  // A descendant's visibility takes its ancestors into account. The grandchild's IsVisible turns
  // false, while its own user flag and its scene node's flag keep their values.
  root.SetVisible(false, true);
  EXPECT_FALSE(child.IsVisible());
  EXPECT_FALSE(grandchild.IsVisible());
  EXPECT_TRUE(grandchild.IsUserVisible());
  EXPECT_TRUE(grandchild.GetSceneNode()->isVisible());
  // The descendants' own flags were not touched, so showing the root again is enough to bring them
  // back.
  root.SetVisible(true, true);
  EXPECT_TRUE(grandchild.IsVisible());
}

TEST_F(LevelObjectTest, ObjectsOutsideTheTreeCountAsFrozen) {
  CLevelObject root, child(1, nullptr, false, nullptr), outside(2, nullptr, false, nullptr);
  root.AddChild(&child);
  root.SetFrozen(false);
  child.SetFrozen(false);
  EXPECT_FALSE(root.IsFrozen()) << "the root is in the tree";
  EXPECT_FALSE(child.IsFrozen());
  // The object's own flag is cleared here, but it has no parent and is not the root, so IsFrozen
  // still answers true.
  outside.SetFrozen(false);
  EXPECT_TRUE(outside.IsFrozen());
  root.SetFrozen(true);
  EXPECT_TRUE(child.IsFrozen()) << "its parent is frozen";
  EXPECT_FALSE(child.IsUserFrozen());
}

// ---- Transforms and undo ----

TEST_F(LevelObjectTest, RecordedMoveNeedsThePositionProperty) {
  CLevelObject object(1, AddTemplate("Plain", "", PARTS_NONE), false, nullptr);
  // The third argument asks for an undo record. The template has no position property to record,
  // so the whole move is refused; the same move without a record goes through.
  object.SetPosition(vector3df(1, 2, 3), true, true);
  EXPECT_EQ(object.GetPosition(), vector3df(0, 0, 0));
  object.SetPosition(vector3df(1, 2, 3), true, false);
  EXPECT_EQ(object.GetPosition(), vector3df(1, 2, 3));
  mUndo.Undo();
  EXPECT_EQ(object.GetPosition(), vector3df(1, 2, 3)) << "neither call left a record";
}

TEST_F(LevelObjectTest, UndoAfterAnObjectIsDestroyedSkipsItsRecords) {
  CLevelObject kept(1, AddTemplate("Crate", "", PARTS_TRANSFORM), false, nullptr);
  kept.SetPosition(vector3df(1, 0, 0), true, true);
  {
    // gone dies at the end of the block while the history still holds its action, so the replay
    // must find out that the object no longer exists.
    CLevelObject gone(2, AddTemplate("Barrel", "", PARTS_TRANSFORM), false, nullptr);
    gone.SetPosition(vector3df(2, 0, 0), true, true);
  }
  // The destroyed object's action replays nothing; the one before it still
  // undoes and redoes.
  EXPECT_TRUE(mUndo.Undo());
  // The first Undo used up the action of the destroyed object: it returned true, yet nothing
  // moved.
  EXPECT_EQ(kept.GetPosition(), vector3df(1, 0, 0));
  EXPECT_TRUE(mUndo.Undo());
  EXPECT_EQ(kept.GetPosition(), vector3df(0, 0, 0));
  // Redo starts with the oldest undone action, which is the move of kept, so x goes back to 1.
  EXPECT_TRUE(mUndo.Redo());
  EXPECT_EQ(kept.GetPosition(), vector3df(1, 0, 0));
}

TEST_F(LevelObjectTest, PositionChangeUndoesAndRedoesExactly) {
  CLevelObject object(1, AddTemplate("Crate", "", PARTS_TRANSFORM), false, nullptr);
  // Values such as 0.1 and 1e-7 have no exact float form. The exact comparisons below pass if the
  // stored values are put back, but might not if they were recomputed from differences.
  const vector3df first(0.1f, -2.5f, 1e-7f), second(3.3f, 4.4f, -5.5f);
  object.SetPosition(first, true, true);
  object.SetPosition(second, true, true);
  vector3df mirrored;
  // The template copy holds the position as well, so undo has to restore two places, and both are
  // read after it.
  ASSERT_TRUE(object.GetTemplate()->GetSyncPosition(mirrored));
  EXPECT_EQ(mirrored, second);

  ASSERT_TRUE(mUndo.Undo());
  EXPECT_EQ(object.GetPosition(), first);
  object.GetTemplate()->GetSyncPosition(mirrored);
  EXPECT_EQ(mirrored, first);
  ASSERT_TRUE(mUndo.Undo());
  EXPECT_EQ(object.GetPosition(), vector3df(0, 0, 0));
  ASSERT_TRUE(mUndo.Redo());
  ASSERT_TRUE(mUndo.Redo());
  EXPECT_EQ(object.GetPosition(), second);
  // Both moves are redone, so there is nothing left ahead in the history.
  EXPECT_FALSE(mUndo.Redo());
}

TEST_F(LevelObjectTest, ScaleAndRotationUndoAndRedoExactly) {
  CLevelObject object(1, AddTemplate("Crate", "", PARTS_TRANSFORM), false, nullptr);
  quaternion turn;
  turn.fromAngleAxis(0.7f, vector3df(0, 1, 0));
  object.SetScale(vector3df(2, 3, 4), true, true);
  object.SetRotation(turn, true, true);
  // Undo works backwards: the rotation, set last, returns to identity first, and the scale must
  // stay at (2, 3, 4) until the next Undo takes it to (1, 1, 1).
  ASSERT_TRUE(mUndo.Undo());
  EXPECT_EQ(object.GetRotation(), quaternion());
  EXPECT_EQ(object.GetScale(), vector3df(2, 3, 4));
  ASSERT_TRUE(mUndo.Undo());
  EXPECT_EQ(object.GetScale(), vector3df(1, 1, 1));
  ASSERT_TRUE(mUndo.Redo());
  ASSERT_TRUE(mUndo.Redo());
  EXPECT_EQ(object.GetScale(), vector3df(2, 3, 4));
  EXPECT_EQ(object.GetRotation(), turn);
}

TEST_F(LevelObjectTest, MovingAGroupMovesItsSubtreeWithOneRecord) {
  CGameObjectTemplate* crate = AddTemplate("Crate", "", PARTS_TRANSFORM);
  CLevelObject group(1, nullptr, false, nullptr);
  CLevelObject child(2, crate, false, nullptr), grandchild(3, crate, false, nullptr);
  group.AddChild(&child);
  child.AddChild(&grandchild);
  // The children are placed without records, so the group's move is the one entry in the history.
  child.SetPosition(vector3df(5, 0, 0), true, false);
  grandchild.SetPosition(vector3df(7, 1, 0), true, false);

  // Children hold positions of their own rather than offsets from the parent, so the group passes
  // its change of (1, 0, 0) down the tree: x goes from 5 to 6 in the child and from 7 to 8 in the
  // grandchild.
  group.SetPosition(vector3df(1, 0, 0), true, true);
  EXPECT_EQ(group.GetPosition(), vector3df(1, 0, 0));
  EXPECT_EQ(child.GetPosition(), vector3df(6, 0, 0));
  EXPECT_EQ(grandchild.GetPosition(), vector3df(8, 1, 0));
  vector3df mirrored;
  grandchild.GetTemplate()->GetSyncPosition(mirrored);
  EXPECT_EQ(mirrored, vector3df(8, 1, 0));

  // Undoing the group's move carries the subtree back with it, although the record belongs to the
  // group alone.
  ASSERT_TRUE(mUndo.Undo());
  EXPECT_EQ(group.GetPosition(), vector3df(0, 0, 0));
  EXPECT_EQ(child.GetPosition(), vector3df(5, 0, 0));
  EXPECT_EQ(grandchild.GetPosition(), vector3df(7, 1, 0));
  EXPECT_FALSE(mUndo.Undo()) << "the children left no records of their own";
  // The children's moves must not be recorded, but if recording stayed off afterwards, later edits
  // could not be undone.
  EXPECT_TRUE(mUndo.CanRecord()) << "recording is on again after the children";
}

TEST_F(LevelObjectTest, ScalingAParentScalesAChildWithANodeAboutIt) {
  CGameObjectTemplate* crate = AddTemplate("Crate", "", PARTS_TRANSFORM);
  CLevelObject parent(1, nullptr, false, nullptr);
  CLevelObject child(2, crate, false, nullptr);
  // The scene node matters: this is the case in which a parent's scale is passed on to the child.
  child.SetSceneNode(new orvane::scene::CEmptySceneNode());
  parent.AddChild(&child);
  // This move is recorded too, so the history holds two actions and the single Undo below takes
  // back the scale alone.
  child.SetPosition(vector3df(1, 0, 0), true, true);
  parent.SetScale(vector3df(2, 2, 2), true, true);
  // The parent stands at the origin and its scale goes from 1 to 2. That ratio of 2 takes the
  // child's distance from 1 to 2 and its scale from 1 to 2.
  EXPECT_TRUE(child.GetPosition().equals(vector3df(2, 0, 0), 1e-5f));
  EXPECT_TRUE(child.GetScale().equals(vector3df(2, 2, 2), 1e-5f));
  ASSERT_TRUE(mUndo.Undo());
  EXPECT_TRUE(child.GetPosition().equals(vector3df(1, 0, 0), 1e-5f));
  EXPECT_TRUE(child.GetScale().equals(vector3df(1, 1, 1), 1e-5f));
}

TEST_F(LevelObjectTest, ScalingFromAZeroComponentKeepsChildrenFinite) {
  CGameObjectTemplate* crate = AddTemplate("Crate", "", PARTS_TRANSFORM);
  CLevelObject parent(1, nullptr, false, nullptr);
  CLevelObject child(2, crate, false, nullptr);
  child.SetSceneNode(new orvane::scene::CEmptySceneNode());
  parent.AddChild(&child);
  child.SetPosition(vector3df(1, 1, 1), true, false);
  // The child's state after this step is simply the reference for the next one; the test does not
  // fix what it is.
  parent.SetScale(vector3df(0, 1, 1), true, false);
  const vector3df position = child.GetPosition();
  const vector3df scale = child.GetScale();
  const orvane::core::quaternion rotation = child.GetRotation();
  // On x the new scale over the old one would be 2 / 0, while y and z give 1 / 1.
  parent.SetScale(vector3df(2, 1, 1), true, false);
  // No ratio can be formed from 0: the child stays exactly as it was.
  EXPECT_TRUE(child.GetPosition().equals(position)) << "no NaN, no move";
  EXPECT_TRUE(child.GetScale().equals(scale));
  EXPECT_EQ(child.GetRotation().W, rotation.W);
  EXPECT_TRUE(std::isfinite(child.GetRotation().X));
  // The parent itself still takes its new scale; what is left out is passing it on to the child.
  EXPECT_EQ(parent.GetScale().X, 2.0f);
}

TEST_F(LevelObjectTest, CommittedChangesAreAnnouncedWithTheObjectAsSender) {
  // Stores the arguments of each call in three parallel lists, so the same index in all three
  // belongs to one announcement.
  struct SInspector : CLevelObjectInspector {
    void OnPropertyChanged(CLevelObject* object, CBaseProperty* property, const void* sender) override {
      objects.push_back(object);
      properties.push_back(property);
      senders.push_back(sender);
    }
    std::vector<CLevelObject*> objects;
    std::vector<CBaseProperty*> properties;
    std::vector<const void*> senders;
  } inspector;
  mSelection.AddInspector(&inspector);
  CLevelObject object(1, AddTemplate("Crate", "", PARTS_TRANSFORM), false, nullptr);
  object.SetPosition(vector3df(1, 0, 0), false, true);
  EXPECT_TRUE(inspector.objects.empty()) << "a step that is not the last says nothing";
  object.SetPosition(vector3df(2, 0, 0), true, true);
  ASSERT_EQ(inspector.objects.size(), 1u);
  EXPECT_EQ(inspector.objects[0], &object);
  EXPECT_EQ(inspector.properties[0], object.GetTemplate()->GetSyncPositionProperty());
  EXPECT_EQ(inspector.senders[0], &object);
  // The selection is a fixture member and outlives this local inspector, so the pointer must be
  // withdrawn before the scope ends.
  mSelection.RemoveInspector(&inspector);
}

TEST_F(LevelObjectTest, UndoPayloadsOfTheWrongSizeOrKeyAreIgnored) {
  CLevelObject object(1, AddTemplate("Crate", "", PARTS_TRANSFORM), false, nullptr);
  // Four floats are 16 bytes: enough for a rotation, and more than the 12 bytes of a position or a
  // scale.
  const float payload[4] = {9, 9, 9, 9};
  // Each of the four calls breaks one rule: 8 bytes for a position that needs 12, 12 bytes for a
  // rotation that needs 16, a key that is none of the three, and a null payload with the right
  // size for a scale.
  object.ApplyUndoRedo(CLevelObject::kUndoPosition, payload, 8);
  object.ApplyUndoRedo(CLevelObject::kUndoRotation, payload, 12);
  object.ApplyUndoRedo(7, payload, 16);
  object.ApplyUndoRedo(CLevelObject::kUndoScale, nullptr, 12);
  EXPECT_EQ(object.GetPosition(), vector3df(0, 0, 0));
  EXPECT_EQ(object.GetRotation(), quaternion());
  EXPECT_EQ(object.GetScale(), vector3df(1, 1, 1));
  // The same data with a matching key and size is accepted, so the refusals above came from the
  // size, the key or the null pointer and not from the values.
  object.ApplyUndoRedo(CLevelObject::kUndoPosition, payload, 12);
  EXPECT_EQ(object.GetPosition(), vector3df(9, 9, 9));
}

}  // namespace
