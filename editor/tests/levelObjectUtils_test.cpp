// Level object bounds and property utilities, and the engine scene node they
// read: pivots, node and group boxes, template tests, component updates of
// the template copy, computed labels, animation labels and enumeration values.
#include <memory>

#include <gtest/gtest.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/ComponentTemplate.h"
#include "levelObjectFixture.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "typedSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/ISceneNode.h"
#include "quietAsserts.h"

namespace {

using lanthorn::test::LevelObjectFixture;
using lanthorn::test::PARTS_NONE;
using lanthorn::test::PARTS_TRANSFORM;
using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::scene::CEmptySceneNode;
using orvane::scene::CEmptySceneNodePtr;
using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;

// Adds two node builders to the shared fixture. The tests here give a level object a scene node
// and a place, then compare the box or pivot the object reports with numbers that can be worked
// out by hand. The settings and the level they change are fixture members.
class LevelObjectUtilsTest : public LevelObjectFixture {
 protected:
  // A node with a box of half size 1 around its origin, placed at position.
  static CEmptySceneNode* BoxNode(const vector3df& position) {
    // The node comes back as a raw pointer without a parent, and each caller hands it to
    // SetSceneNode instead of deleting it.
    auto* node = new CEmptySceneNode();
    node->setBoundingBox(aabbox3df(-1, -1, -1, 1, 1, 1));
    node->setPosition(position);
    return node;
  }
  // A collada mesh node under parent whose mesh is of the kind.
  static ISceneNode* AddMeshNode(ISceneNode* parent, const aabbox3df& box, unsigned kind) {
    // The kind goes straight to the mesh: 0 for the plain meshes below and 2 for the animated one,
    // whose box is read as world space.
    orvane::scene::IMeshPtr mesh(new orvane::scene::CSimpleMesh(kind));
    mesh->setBoundingBox(box);
    // The parent takes the node in the constructor and keeps it, so callers may ignore the
    // returned pointer.
    return new orvane::scene::CMeshSceneNode(mesh, parent);
  }
};

// ---- Scene nodes ----

TEST(SceneNode, ParentsHoldTheirChildrenAndFindThemByNameIgnoringCase) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  // Giving the parent to the constructor links the child at once, so the count below is 2: one
  // reference from this pointer and one from the parent's list.
  CEmptySceneNodePtr child(new CEmptySceneNode(7, root.get()));
  child->setName("Collide_Wall");
  // Only its parent holds the grandchild, so the raw pointer is valid as long as the grandchild
  // stays in that list.
  auto* grandchild = new CEmptySceneNode(-1, child.get());
  grandchild->setName("lod_1");
  EXPECT_EQ(child->getReferenceCount(), 2);
  EXPECT_EQ(child->getParent(), root.get());
  EXPECT_EQ(root->findNodeByName("collide_wall"), child);
  EXPECT_EQ(root->findNodeByName("LOD_1").get(), grandchild);
  // The search compares whole names, so a prefix such as lod does not find lod_1.
  EXPECT_EQ(root->findNodeByName("lod"), nullptr);

  // Moving a node takes it from its old parent; cycles are refused.
  CEmptySceneNodePtr other(new CEmptySceneNode());
  other->addChild(child.get());
  EXPECT_TRUE(root->getChildren().empty());
  EXPECT_EQ(child->getParent(), other.get());
  // other is the parent of child and child the parent of grandchild, so this link would close a
  // loop; other keeps its null parent.
  grandchild->addChild(other.get());
  EXPECT_EQ(other->getParent(), nullptr);
  // Leaving the parent gives back the parent's reference: the count drops from 2 to the 1 held by
  // the local pointer.
  child->remove();
  EXPECT_EQ(child->getReferenceCount(), 1);
}

TEST(SceneNode, AbsoluteTransformationAppliesTheParentAfterTheChild) {
  // Visibility propagates inside a scene.
  orvane::scene::CSceneManagerPtr sceneManager(new orvane::scene::CSceneManager());
  CEmptySceneNodePtr parent(new CEmptySceneNode(-1, sceneManager->getRootSceneNode()));
  parent->setPosition(vector3df(10, 0, 0));
  parent->setScale(vector3df(2, 2, 2));
  auto* child = new CEmptySceneNode(-1, parent.get());
  child->setPosition(vector3df(1, 0, 0));
  parent->refreshAbsoluteTransformation(true);
  // The child's offset is scaled first and shifted second: 1 * 2 + 10 = 12. The other order would
  // give (1 + 10) * 2 = 22.
  EXPECT_TRUE(child->getAbsolutePosition().equals(vector3df(12, 0, 0)));
  child->setVisible(true);
  parent->setVisible(false);
  // The child's own flag is on; the hidden parent alone makes the answer false.
  EXPECT_FALSE(child->isTrulyVisible());
}

// ---- Pivot and boxes ----

TEST_F(LevelObjectUtilsTest, PivotWithoutNodeIsThePositionWhateverTheSetting) {
  CLevelObject object(1, nullptr, false, nullptr);
  object.SetPosition(vector3df(3, 4, 5), true, false);
  for (bool selectBox : {false, true}) {
    mSettings.SetSelectBoundingBox(selectBox);
    vector3df pivot;
    EXPECT_EQ(object.GetPivot(pivot), vector3df(3, 4, 5));
  }
}

TEST_F(LevelObjectUtilsTest, PivotWithNodeIsItsPositionOrItsBoxCentre) {
  CLevelObject object(1, nullptr, false, nullptr);
  CEmptySceneNode* node = BoxNode(vector3df());
  // The box is off centre: its middle is (1, 2, 3) while the node's origin is 0, so the two
  // settings give different pivots.
  node->setBoundingBox(aabbox3df(0, 0, 0, 2, 4, 6));
  object.SetSceneNode(node);
  object.SetPosition(vector3df(1, 1, 1), true, false);
  vector3df pivot;
  mSettings.SetSelectBoundingBox(false);
  EXPECT_TRUE(object.GetPivot(pivot).equals(vector3df(1, 1, 1)));
  mSettings.SetSelectBoundingBox(true);
  // The position (1, 1, 1) plus the box centre (1, 2, 3) gives (2, 3, 4).
  EXPECT_TRUE(object.GetPivot(pivot).equals(vector3df(2, 3, 4)));
}

TEST_F(LevelObjectUtilsTest, NodeBoxIsTheWorldBoxOfTheNode) {
  CLevelObject object(1, nullptr, false, nullptr);
  aabbox3df box;
  object.SetPosition(vector3df(5, 0, 0), true, false);
  // Without a node the box shrinks to a single point at the object's position.
  EXPECT_EQ(object.GetNodeBoundingBox(box), aabbox3df(vector3df(5, 0, 0)));
  // The position was set before this node existed, yet the box below includes it: the object's
  // transform also reaches a node attached later.
  object.SetSceneNode(BoxNode(vector3df()));
  object.SetScale(vector3df(2, 1, 1), true, false);
  // Scale comes before position, so x runs from 5 - 2 = 3 to 5 + 2 = 7 while y and z keep -1 to 1.
  EXPECT_EQ(object.GetNodeBoundingBox(box), aabbox3df(3, -1, -1, 7, 1, 1));
}

TEST_F(LevelObjectUtilsTest, ColladaRootBoxHoldsItsVisibleMeshesAndNotTheOrigin) {
  CLevelObject object(1, nullptr, false, nullptr);
  // The node reports the collada root type, for which the box is gathered from the meshes below
  // it.
  auto* root = new lanthorn::test::CTypedSceneNode(orvane::scene::ESNT_COLLADA_ROOT, nullptr, 1);
  AddMeshNode(root, aabbox3df(0, 0, 0, 2, 2, 2), 0);
  // A hidden mesh and a node that is no mesh add nothing.
  AddMeshNode(root, aabbox3df(-50, -50, -50, 50, 50, 50), 0)->setVisible(false);
  (new CEmptySceneNode(-1, root))->setBoundingBox(aabbox3df(-9, -9, -9, 9, 9, 9));
  object.SetSceneNode(root);
  object.SetPosition(vector3df(100, 0, 0), true, false);
  aabbox3df box;
  // The visible mesh alone counts, shifted by x = 100. Had the hidden one been joined in, x would
  // run from 50 to 150.
  EXPECT_EQ(object.GetNodeBoundingBox(box), aabbox3df(100, 0, 0, 102, 2, 2));

  // The pivot on a box centre follows the same box.
  vector3df pivot;
  mSettings.SetSelectBoundingBox(true);
  EXPECT_TRUE(object.GetPivot(pivot).equals(vector3df(101, 1, 1)));
  mSettings.SetSelectBoundingBox(false);
  EXPECT_TRUE(object.GetPivot(pivot).equals(vector3df(100, 0, 0)));

  // An animated mesh keeps its box in world space: it is not moved again.
  AddMeshNode(root, aabbox3df(110, 0, 0, 111, 1, 1), 2);
  root->refreshAbsoluteTransformation(true);
  // The box 100 to 102 joined with 110 to 111 gives 100 to 111. Shifting the second mesh by the
  // root's x as well would put its far end at 211.
  EXPECT_EQ(object.GetNodeBoundingBox(box), aabbox3df(100, 0, 0, 111, 2, 2));
}

TEST_F(LevelObjectUtilsTest, GroupBoxJoinsItsChildrenAndSkipsPointChildren) {
  CLevelObject group(1, nullptr, false, nullptr);
  CLevelObject a(2, nullptr, false, nullptr), b(3, nullptr, false, nullptr),
      point(4, nullptr, false, nullptr);
  a.SetSceneNode(BoxNode(vector3df()));
  b.SetSceneNode(BoxNode(vector3df()));
  b.SetPosition(vector3df(10, 0, 0), true, false);  // the object places its node
  point.SetPosition(vector3df(50, 50, 50), true, false);
  aabbox3df box;

  group.AddChild(&a);
  group.AddChild(&b);
  // a spans -1 to 1 on x and b, placed at 10, spans 9 to 11, so the union runs from -1 to 11.
  EXPECT_EQ(group.GetBoundingBox(box), aabbox3df(-1, -1, -1, 11, 1, 1));

  group.DetachChildren();
  group.AddChild(&a);
  group.AddChild(&point);
  EXPECT_EQ(group.GetBoundingBox(box), aabbox3df(-1, -1, -1, 1, 1, 1)) << "a point coming second is ignored";

  group.DetachChildren();
  // The reverse order is a case of its own: the first child starts the joined box, and a bare
  // point must give way to the first real box or the result would stretch to 50.
  group.AddChild(&point);
  group.AddChild(&a);
  EXPECT_EQ(group.GetBoundingBox(box), aabbox3df(-1, -1, -1, 1, 1, 1)) << "a point coming first is replaced";

  CLevelObject lonely(5, nullptr, false, nullptr);
  lonely.SetPosition(vector3df(1, 2, 3), true, false);
  EXPECT_EQ(lonely.GetBoundingBox(box), aabbox3df(vector3df(1, 2, 3)));
}

// ---- Template tests and component updates ----

TEST_F(LevelObjectUtilsTest, CinematicNeedsChildrenAndTheExactComponentName) {
  CComponentTemplate cinematic("Cinematic", false), lower("cinematic", false);
  CGameObjectTemplate* director = AddTemplate("Director", "ALLOW_CHILDREN", PARTS_NONE);
  director->AddComponent(&cinematic);
  CGameObjectTemplate* camera = AddTemplate("Camera", "", PARTS_NONE);
  camera->AddComponent(&cinematic);
  CGameObjectTemplate* other = AddTemplate("Other", "ALLOW_CHILDREN", PARTS_NONE);
  other->AddComponent(&lower);
  // Director has both the children flag and the component. Camera lacks the flag, and Other has
  // the component name in the wrong case.
  EXPECT_TRUE(CLevelObject(1, director, false, nullptr).HasCinematic());
  EXPECT_FALSE(CLevelObject(2, camera, false, nullptr).HasCinematic());
  EXPECT_FALSE(CLevelObject(3, other, false, nullptr).HasCinematic());
  EXPECT_FALSE(CLevelObject(4, nullptr, false, nullptr).HasCinematic());
  EXPECT_TRUE(CLevelObject(5, nullptr, false, nullptr).IsTemplateShown());
}

TEST_F(LevelObjectUtilsTest, ComponentUpdatesCloneTheCopyOnlyWhenSomethingIsRemoved) {
  CComponentTemplate lock("Lock", false), hinge("Hinge", false);
  lock.AddProperty(Make("Code", "int", "1", ""));
  hinge.AddProperty(Make("Angle", "float", "90", ""));
  CGameObjectTemplate* door = AddTemplate("Door", "", PARTS_NONE);
  door->AddComponent(&lock);
  CLevelObject object(1, door, false, nullptr);
  // The address is kept to tell an update in place from a replacement by a clone; it is compared
  // and not dereferenced.
  const CGameObjectTemplate* before = object.GetTemplate();

  door->AddComponent(&hinge);
  // Sorting comes before the update because the loop below compares the copy and the library
  // template position by position.
  door->SortComponentsAndProperties();
  object.UpdateTemplateComponents(door, door, {&hinge}, {});
  EXPECT_EQ(object.GetTemplate(), before);
  ASSERT_NE(object.GetTemplate()->FindProperty("Angle", "*"), nullptr);
  const auto& own = object.GetTemplate()->GetProperties();
  ASSERT_EQ(own.size(), door->GetProperties().size());
  for (size_t i = 0; i < own.size(); ++i) {
    const CBaseProperty* library = door->GetProperties()[i];
    EXPECT_EQ(own[i]->GetName(), library->GetName());
    // A library property may itself point to a template property. The copy's property must then
    // point to that same one, and otherwise to the library property.
    const CBaseProperty* names = library->GetTemplateProperty() ? library->GetTemplateProperty() : library;
    EXPECT_EQ(own[i]->GetTemplateProperty(), names);
  }

  // A removal takes the other route: the object gets a new copy, so pointers and references into
  // the old one, such as own, must not be used after the update.
  door->RemoveComponent(&lock);
  object.UpdateTemplateComponents(door, door, {}, {&lock});
  EXPECT_NE(object.GetTemplate(), before);
  EXPECT_EQ(object.GetTemplate()->FindProperty("Code", "*"), nullptr);
  EXPECT_EQ(object.GetTemplate()->GetProperties().size(), door->GetProperties().size());
}

// ---- Property utilities ----

TEST_F(LevelObjectUtilsTest, ArrayLabelsAreTheFirstTextOfEachElement) {
  CLevelObject object(1, nullptr, false, nullptr);
  auto* element = new CPropertiesContainer("Wave");
  element->AddProperty(Make("Count", "int", "4", ""));
  // Count stands first in the element but is an int, so the label comes from Name, the string
  // after it.
  element->AddProperty(Make("Name", "string", "Item", ""));
  std::unique_ptr<CBaseProperty> array(Make("Waves", "array", "0", "ARRAY_LABELS(Name)"));
  array->SetElementTemplate(element);

  // No elements: the element template's text is the only label.
  array->AsArrayProperty()->SetLabelsDirty(true);
  object.RefreshArrayElementLabels(array.get());
  EXPECT_EQ(array->GetLabels(), std::vector<wxString>({"Item"}));
  EXPECT_FALSE(array->AsArrayProperty()->AreLabelsDirty());

  // An array's value text is its element count. The two new elements start as copies of the
  // element template, so both are named Item until the second is renamed.
  ASSERT_TRUE(array->SetValueString("2"));
  array->GetElements()[1]->GetProperties()[1]->SetValueString("Boss");
  object.RefreshArrayElementLabels(array.get());
  EXPECT_EQ(array->GetLabels(), std::vector<wxString>({"Item"})) << "labels not marked stale stay";
  // The refresh cleared the mark, so it must be set again before the rename to Boss can show.
  array->AsArrayProperty()->SetLabelsDirty(true);
  object.RefreshArrayElementLabels(array.get());
  EXPECT_EQ(array->GetLabels(), std::vector<wxString>({"Item", "Boss"}));
  // The array goes first because it points to the element template without owning it; the test
  // deletes the template itself.
  array.reset();
  delete element;
}

TEST_F(LevelObjectUtilsTest, AnimationLabelsFillAnEmptyAnimationFromTheLevelList) {
  CLevelObject object(1, nullptr, false, nullptr);
  std::unique_ptr<CBaseProperty> animation(Make("Anim", "string", "", "SYNC_ANIMATION"));
  std::unique_ptr<CBaseProperty> plain(Make("Plain", "string", "", ""));
  // The second label names this list in the level, and its entry is the value an empty animation
  // receives.
  mLevel.GetEnumValues("crate_anims").Add("idle");
  const std::vector<wxString> labels = {"anim_labels", "crate_anims"};

  object.SetAnimationLabels(plain.get(), labels);
  // Without the SYNC_ANIMATION tag the property takes no labels.
  EXPECT_TRUE(plain->GetLabels().empty());
  object.SetAnimationLabels(animation.get(), labels);
  EXPECT_EQ(animation->GetLabels(), labels);
  EXPECT_EQ(animation->AsString()->GetValue(), "") << "only while loading an empty animation";
  object.SetFillingEmptyAnimation(true);
  object.SetAnimationLabels(animation.get(), labels);
  EXPECT_EQ(animation->AsString()->GetValue(), "idle");

  lanthorn::test::QuietAsserts quiet;
  object.SetAnimationLabels(animation.get(), {"wrong"});
  EXPECT_EQ(animation->GetLabels(), labels) << "a malformed list changes nothing";
}

TEST_F(LevelObjectUtilsTest, EnumIndexOfComputedListsAndPlainEnumerations) {
  CLevelObject object(1, nullptr, false, nullptr);
  std::unique_ptr<CBaseProperty> target(Make("Target", "enum", "Nobody", "OBJECT_LIST(Crate)"));
  EXPECT_EQ(object.GetEnumIndex(target->AsEnum()), -1);
  object.SetEnumIndex(target->AsEnum(), 5);  // outside the computed list: entry 0
  // Entry 0 of the computed list is the empty text, so the fallback clears the value, and looking
  // that value up gives 0 where Nobody gave -1.
  EXPECT_EQ(target->AsEnum()->GetValue(), "");
  EXPECT_EQ(object.GetEnumIndex(target->AsEnum()), 0);

  std::unique_ptr<CBaseProperty> colour(Make("Colour", "enum", "red", "ENUM(red;green;blue)"));
  // red, green and blue are entries 0, 1 and 2. The value is stored as text, and both lookups turn
  // it back into 2.
  object.SetEnumIndex(colour->AsEnum(), 2);
  EXPECT_EQ(colour->AsEnum()->GetValue(), "blue");
  EXPECT_EQ(object.GetEnumIndex(colour->AsEnum()), 2);
  EXPECT_EQ(object.GetEnumValueIndex(colour->AsEnum()), 2);
}

}  // namespace
