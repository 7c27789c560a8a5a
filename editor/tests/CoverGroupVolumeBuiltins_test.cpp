// The cover, group and irradiance volume built-ins of level objects on a
// recording driver, and the irradiance volume's node: the cover nodes made
// from the "CoverPoints" array and the element properties that reach them,
// the group's child ids, and the volume's cyan box.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "IO/MemoryStream.h"
#include "LevelManager/BuiltinObjects/CoverObject.h"
#include "LevelManager/BuiltinObjects/GroupObject.h"
#include "LevelManager/BuiltinObjects/IrradianceVolumeObject.h"
#include "builtinFixture.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CTextSceneNode.h"

namespace cover_group_volume_test {

using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::video::SColor;

// Fixture for the cover tests: they build a template with CoverTemplate, create an object from it,
// change a property through the object's own template and then call OnPropertyChanged by hand, so
// a test decides exactly when the part hears of a change.
class CoverBuiltinTest : public lanthorn::test::CBuiltinFixture {
 protected:
  // A template whose "BuiltinCover" holds a "CoverPoints" array of that many
  // elements; each element has a position, both arc angles, "LeanLeft" and,
  // unless left out, "DistToCover" 0.5.
  CGameObjectTemplate* CoverTemplate(int elements, bool withDistance = true) {
    // PARTS_NONE adds no other part, so "BuiltinCover" is the one the tests add themselves.
    CGameObjectTemplate* tmpl = AddTemplate("CoverPoint", "", lanthorn::test::PARTS_NONE);
    AddComponent(tmpl, "BuiltinCover", true);
    // SetElementTemplate below gets a bare pointer, so the container belongs to the fixture
    // instead of a local that would end with this function. A second call replaces it and destroys
    // the first container, so a test calls CoverTemplate once.
    m_element = std::make_unique<CPropertiesContainer>("CoverPointElement");
    const auto add = [this](const char* name, const char* type, const char* value) {
      CBaseProperty* property = Make(name, type, value, "");
      // Element properties carry the element container's component name, while the array itself is
      // filed under "BuiltinCover".
      property->SetComponentName("CoverPointElement");
      m_element->AddProperty(property);
    };
    add("Position", "vector3d", "0, 0, 0");
    add("StartCoverAngle", "float", "0");
    add("EndCoverAngle", "float", "100");
    add("LeanLeft", "bool", "false");
    if (withDistance) add("DistToCover", "float", "0.5");
    CBaseProperty* points = Make("CoverPoints", "array", "0", "");
    // The element template goes in before the size is applied, because it says which properties an
    // element has. Sizing takes two steps, SetSize and then ApplySize, here and in the rebuild
    // test.
    points->SetElementTemplate(m_element.get());
    points->AsArrayProperty()->SetSize(elements);
    points->AsArrayProperty()->ApplySize();
    AddProperty(tmpl, points, "BuiltinCover");
    return tmpl;
  }
  // The object's own "CoverPoints" and the element property of an element.
  static CArrayProperty* Points(CLevelObject* object) {
    // The lookup result is used unchecked: the object's template must have "CoverPoints" under
    // "BuiltinCover", as CoverTemplate gives it.
    return object->GetTemplate()->FindProperty("CoverPoints", "BuiltinCover")->AsArrayProperty();
  }
  static CBaseProperty* ElementProperty(CLevelObject* object, int element, const char* name) {
    // No range check here: the element index has to be below the array's size.
    return Points(object)->GetElement(element)->FindProperty(name);
  }
  static CCoverObject* Cover(CLevelObject* object) {
    // Null when the object has no such part or it is of another class, which is why most tests
    // assert on the result before using it.
    return dynamic_cast<CCoverObject*>(object->GetBuiltinObject("BuiltinCover"));
  }
  // The text node below a cover node.
  static orvane::scene::CTextSceneNode* Label(CCoverSceneNode* node) {
    // Takes the first child that really is a text node, skipping others by the failed cast; null
    // if there is none.
    for (orvane::scene::ISceneNode& child : node->getChildren())
      if (auto* text = dynamic_cast<orvane::scene::CTextSceneNode*>(&child)) return text;
    return nullptr;
  }

  std::unique_ptr<CPropertiesContainer> m_element;
};

TEST_F(CoverBuiltinTest, AnEmptyArrayLeavesTheAnchorWithoutChildren) {
  CLevelObject* object = CreateWithParts(CoverTemplate(0));
  CCoverObject* cover = Cover(object);
  ASSERT_NE(cover, nullptr);
  const orvane::scene::ISceneNodePtr anchor = cover->GetSceneNode();
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->getType(), orvane::scene::ESNT_EMPTY);
  // The anchor carries the object's id. The cover nodes and labels below it have -1 instead, as
  // the next test checks.
  EXPECT_EQ(anchor->getID(), object->GetId());
  EXPECT_TRUE(anchor->getChildren().empty());
  EXPECT_TRUE(cover->GetCoverNodes().empty());
}

TEST_F(CoverBuiltinTest, ThreeElementsGiveThreeNodesLabelledByTheirIndexInRed) {
  CLevelObject* object = CreateWithParts(CoverTemplate(3));
  CCoverObject* cover = Cover(object);
  ASSERT_NE(cover, nullptr);
  // An assertion that ends the test, since the loop indexes the list up to 2.
  ASSERT_EQ(cover->GetCoverNodes().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    CCoverSceneNode* node = cover->GetCoverNodes()[i];
    EXPECT_EQ(node->getParent(), cover->GetSceneNode().get());
    EXPECT_EQ(node->getID(), -1);
    EXPECT_EQ(node->GetDistToCover(), 0.5f);
    orvane::scene::CTextSceneNode* label = Label(node);
    ASSERT_NE(label, nullptr) << i;
    EXPECT_EQ(std::wstring(label->getText().c_str()), std::to_wstring(i));
    EXPECT_EQ(label->getTextColor(), SColor(255, 255, 0, 0));
    // The label stands 0.3 above its cover point, in the cover node's own space.
    EXPECT_EQ(label->getPosition(), vector3df(0.0f, 0.0f, 0.3f));
    EXPECT_EQ(label->getID(), -1);
  }

  // A rebuild starts again from an empty list: the old nodes leave the scene.
  CCoverSceneNodePtr first(cover->GetCoverNodes()[0]);
  // `first` still holds the old node, so its parent can be asked for after the part has let go of
  // it.
  Points(object)->SetSize(2);
  Points(object)->ApplySize();
  // Passing the array property itself, not one of an element, is what makes the part build its
  // nodes anew.
  cover->OnPropertyChanged(Points(object));
  EXPECT_EQ(first->getParent(), nullptr);
  ASSERT_EQ(cover->GetCoverNodes().size(), 2u);
  // Counts the anchor's children as well as the part's list: had the three old nodes stayed, there
  // would be 5 here.
  EXPECT_EQ(cover->GetSceneNode()->getChildren().size(), 2u);
  EXPECT_EQ(std::wstring(Label(cover->GetCoverNodes()[1])->getText().c_str()), L"1");
}

TEST_F(CoverBuiltinTest, AnElementsAngleReachesOnlyItsNode) {
  CLevelObject* object = CreateWithParts(CoverTemplate(3));
  CCoverObject* cover = Cover(object);
  ASSERT_NE(cover, nullptr);
  CBaseProperty* start = ElementProperty(object, 1, "StartCoverAngle");
  // 370 is past a full turn, and the node gets it wrapped: 370 - 360 = 10. The property's index,
  // 1, picks the node, so nodes 0 and 2 keep the template's 0.
  start->AsFloat()->SetValue(370.0f);
  EXPECT_EQ(CCoverObject::GetCoverPointIndex(start), 1);
  cover->OnPropertyChanged(start);
  EXPECT_EQ(cover->GetCoverNodes()[1]->GetStartCoverAngle(), 10.0f);
  EXPECT_EQ(cover->GetCoverNodes()[0]->GetStartCoverAngle(), 0.0f);
  EXPECT_EQ(cover->GetCoverNodes()[2]->GetStartCoverAngle(), 0.0f);

  // A position takes the same path: element 2's property moves node 2 without a rebuild.
  CBaseProperty* position = ElementProperty(object, 2, "Position");
  position->AsVector3d()->SetValue(vector3df(1, 2, 3));
  cover->OnPropertyChanged(position);
  EXPECT_EQ(cover->GetCoverNodes()[2]->getPosition(), vector3df(1, 2, 3));
}

TEST_F(CoverBuiltinTest, OtherElementPropertiesWaitForTheArrayToChange) {
  CLevelObject* object = CreateWithParts(CoverTemplate(2));
  CCoverObject* cover = Cover(object);
  ASSERT_NE(cover, nullptr);
  CBaseProperty* lean = ElementProperty(object, 0, "LeanLeft");
  lean->AsBool()->SetValue(true);
  // Unlike the angle and the position, a changed "LeanLeft" is not passed on by itself: the
  // property is already true, yet the node still says false.
  cover->OnPropertyChanged(lean);
  EXPECT_FALSE(cover->GetCoverNodes()[0]->GetLeanLeft());
  // The array's own change reads the elements again, so node 0 now leans left while node 1 keeps
  // its element's false.
  cover->OnPropertyChanged(Points(object));
  EXPECT_TRUE(cover->GetCoverNodes()[0]->GetLeanLeft());
  EXPECT_FALSE(cover->GetCoverNodes()[1]->GetLeanLeft());
}

TEST_F(CoverBuiltinTest, APositionOutsideTheArrayDoesNothing) {
  CGameObjectTemplate* tmpl = CoverTemplate(1);
  // Same name as an element's property but placed directly in the component, so it belongs to no
  // array element and its index is -1. The name alone must not be enough to move a node.
  CBaseProperty* loose = AddProperty(tmpl, Make("Position", "vector3d", "5, 5, 5", ""), "BuiltinCover");
  EXPECT_EQ(CCoverObject::GetCoverPointIndex(loose), -1);
  CLevelObject* object = CreateWithParts(tmpl);
  CCoverObject* cover = Cover(object);
  ASSERT_NE(cover, nullptr);
  CBaseProperty* own = object->GetTemplate()->FindProperty("Position", "BuiltinCover");
  ASSERT_NE(own, nullptr);
  // With 5, 5, 5 in hand the part must leave node 0 at the origin; using -1 as an index would
  // reach outside the list.
  cover->OnPropertyChanged(own);
  EXPECT_EQ(cover->GetCoverNodes()[0]->getPosition(), vector3df(0, 0, 0));
}

TEST_F(CoverBuiltinTest, AnElementWithoutADistanceKeepsTheNodesStartValue) {
  CLevelObject* object = CreateWithParts(CoverTemplate(1, false));
  CCoverObject* cover = Cover(object);
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->GetCoverNodes()[0]->GetDistToCover(), 0.0f);
  // The missing property does not stop the others from being read: the end angle still arrives as
  // 100.
  EXPECT_EQ(cover->GetCoverNodes()[0]->GetEndCoverAngle(), 100.0f);
}

TEST_F(CoverBuiltinTest, TheAnchorLeavesTheSceneWithThePart) {
  CLevelObject* object = CreateWithParts(CoverTemplate(2));
  // Keeps a hold on the anchor, so that it can still be questioned once the part is deleted.
  const orvane::scene::ISceneNodePtr anchor = Cover(object)->GetSceneNode();
  ASSERT_NE(anchor->getParent(), nullptr);
  object->DeleteBuiltinObjects();
  EXPECT_EQ(anchor->getParent(), nullptr);
}

// ---- Group ----

class GroupBuiltinTest : public lanthorn::test::CBuiltinFixture {
 protected:
  CGameObjectTemplate* GroupTemplate(const char* exported) {
    // The group's children in these tests are level objects created below it, hence the flag that
    // allows children.
    CGameObjectTemplate* tmpl = AddTemplate("Stack", "ALLOW_CHILDREN", lanthorn::test::PARTS_NONE);
    AddComponent(tmpl, "BuiltinGroup", true);
    AddProperty(tmpl, Make("Export", "bool", exported, ""), "BuiltinGroup");
    return tmpl;
  }
  static std::vector<int> Written(const CGroupObject& group) {
    CMemoryStream stream(64);
    group.WriteChildIds(stream);
    std::vector<int> out;
    // The write position marks the end of the data and has to be taken before Seek(0) moves it.
    // The loop then reads whole ints until it is reached.
    const int end = stream.GetPosition();
    stream.Seek(0);
    while (stream.GetPosition() < end) out.push_back(stream.ReadInt());
    return out;
  }
};

TEST_F(GroupBuiltinTest, TheObjectKeepsItsGroupPartWhichListsItsChildren) {
  CLevelObject* stack = CreateWithParts(GroupTemplate("true"));
  auto* group = dynamic_cast<CGroupObject*>(stack->GetBuiltinObject("BuiltinGroup"));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->IsExported());
  // A group has no scene node of its own, so callers of GetSceneNode must expect null.
  EXPECT_EQ(group->GetSceneNode(), nullptr);
  EXPECT_EQ(Written(*group), (std::vector<int>{0})) << "no children: a single 0";

  CGameObjectTemplate* crate = AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
  // The count comes first, then the ids in the order of creation: 3, id, id, id.
  std::vector<int> expected = {3};
  for (int i = 0; i < 3; ++i) expected.push_back(mLevel.CreateObject(stack, crate)->GetId());
  EXPECT_EQ(Written(*group), expected) << "16 bytes: the count and three ids";
}

TEST_F(GroupBuiltinTest, AGroupNotExportedStillListsItsChildren) {
  CLevelObject* stack = CreateWithParts(GroupTemplate("false"));
  auto* group = dynamic_cast<CGroupObject*>(stack->GetBuiltinObject("BuiltinGroup"));
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->IsExported());
  const int child = mLevel.CreateObject(stack, AddTemplate("Crate", "", lanthorn::test::PARTS_NONE))->GetId();
  // "Export" is a flag to be asked for through IsExported; WriteChildIds does not look at it and
  // writes the count 1 and the id as before.
  EXPECT_EQ(Written(*group), (std::vector<int>{1, child}));
}

// ---- Irradiance volume ----

class IrradianceVolumeTest : public lanthorn::test::CBuiltinFixture {
 protected:
  // The wireframe switch is static, shared beyond this fixture, so the destructor turns it off
  // again for the tests that follow. The 5 is the id the volume's node reports.
  IrradianceVolumeTest() : m_volume(5) { IWireframeBox::SetShowWireframe(true); }
  ~IrradianceVolumeTest() override { IWireframeBox::SetShowWireframe(false); }

  // The corners the 24 line vertices reach, and their colours.
  static aabbox3df LinesBox(const CIrradianceVolumeSceneNode& node) {
    // Relies on a default box that adds no extent of its own: one already larger than the lines
    // would hide a wrong vertex.
    aabbox3df box;
    for (const SColoredVertex& vertex : node.GetVertices()) box.includePoint(vertex.Position);
    return box;
  }

  CIrradianceVolumeObject m_volume;
};

TEST_F(IrradianceVolumeTest, AfterInitAUnitCubeOfCyanLinesCentredOnTheOrigin) {
  CIrradianceVolumeSceneNode* node = m_volume.GetVolumeNode();
  EXPECT_EQ(node->getType(), orvane::scene::MakeNodeType('i', 'r', 'r', 'v'));
  EXPECT_EQ(node->getID(), 5);
  EXPECT_EQ(node->getParent(), m_scene->getRootSceneNode());
  EXPECT_EQ(node->getBoundingBox(), aabbox3df(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
  const std::vector<SColoredVertex> vertices = node->GetVertices();
  // 12 edges of 2 vertices each: the top rectangle takes 0 to 7, the bottom 8 to 15 and the
  // uprights 16 to 23.
  ASSERT_EQ(vertices.size(), 24u);
  for (const SColoredVertex& vertex : vertices) EXPECT_EQ(vertex.Color, SColor(255, 0, 255, 255));
  // The top rectangle's first edge, the bottom's, then the first upright.
  EXPECT_EQ(vertices[0].Position, vector3df(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(vertices[1].Position, vector3df(0.5f, -0.5f, 0.5f));
  EXPECT_EQ(vertices[8].Position, vector3df(0.5f, 0.5f, -0.5f));
  EXPECT_EQ(vertices[16].Position, vector3df(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(vertices[17].Position, vector3df(0.5f, 0.5f, -0.5f));
  EXPECT_EQ(LinesBox(*node), node->getBoundingBox());
  EXPECT_TRUE(node->getMaterial(0));
  EXPECT_FALSE(node->getMaterial(1)) << "the second material stays null";
  EXPECT_EQ(node->getMaterialCount(), 2u);

  // One entry, drawn as a list of 24 line vertices, then the wireframe.
  AddCamera(vector3df(0.0f, -5.0f, 2.0f), vector3df(0.0f, 0.0f, 0.0f));
  // Drops what was recorded before, so the count below covers this one drawAll.
  m_driver->Records.clear();
  m_scene->drawAll();
  int draws = 0;
  for (const orvane::test::SSceneRecord& record : m_driver->recordsOf(orvane::test::SSceneRecord::DRAW))
    if (record.Node == node) {
      ++draws;
      EXPECT_EQ(record.Argument, 1u);
      EXPECT_EQ(record.Material, node->getMaterial(0));
    }
  // One draw for the lines and one for the wireframe, which is there because the fixture switched
  // it on; both use the first material.
  EXPECT_EQ(draws, 2);
}

TEST_F(IrradianceVolumeTest, SizeReachesTheBoxAndTheLinesFacesChangeNothingDrawn) {
  CIrradianceVolumeSceneNode* node = m_volume.GetVolumeNode();
  std::unique_ptr<CBaseProperty> size(Make("Size", "vector3d", "4, 2, 6", ""));
  // The property stands alone, in no template: the volume goes by its name and value. The box
  // reaches half the size each way from the centre, so 4, 2, 6 gives 2, 1, 3.
  m_volume.OnPropertyChanged(size.get());
  EXPECT_EQ(node->getBoundingBox(), aabbox3df(-2, -1, -3, 2, 1, 3));
  EXPECT_EQ(LinesBox(*node), node->getBoundingBox());
  // A copy from before the face changes, to compare with at the end.
  const std::vector<SColoredVertex> before = node->GetVertices();

  std::unique_ptr<CBaseProperty> side4(Make("FaceSide4Color", "color", "", ""));
  side4->AsColor()->SetValue(SColor(255, 9, 8, 7));
  m_volume.OnPropertyChanged(side4.get());
  // "FaceSide4Color" belongs to face 5, the last index, and "FaceTop" below to face 0. Faces not
  // set keep SColor(0).
  for (int face = 0; face < 6; ++face)
    EXPECT_EQ(node->GetFaceColor(face), face == 5 ? SColor(255, 9, 8, 7) : SColor(0));
  std::unique_ptr<CBaseProperty> mode(Make("FaceTop", "enum", "Both", "LABELS(None;Forward;Reversed;Both)"));
  m_volume.OnPropertyChanged(mode.get());
  // The mode is the label's place in the list counted from 0: None 0, Forward 1, Reversed 2, Both
  // 3.
  EXPECT_EQ(node->GetFaceMode(0), 3);
  // Faces run from 0 to 5; calls with 6 or -1 must leave the lines and the box as they are, and so
  // must a property the volume does not know, such as "Radius".
  node->SetFaceColor(6, SColor(255, 1, 1, 1));
  node->SetFaceColor(-1, SColor(255, 1, 1, 1));
  node->SetFaceMode(6, 2);
  std::unique_ptr<CBaseProperty> other(Make("Radius", "float", "9", ""));
  m_volume.OnPropertyChanged(other.get());

  const std::vector<SColoredVertex> after = node->GetVertices();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].Position, before[i].Position) << i;
    EXPECT_EQ(after[i].Color, SColor(255, 0, 255, 255)) << i;
  }
  EXPECT_EQ(node->getBoundingBox(), aabbox3df(-2, -1, -3, 2, 1, 3));
}

TEST_F(IrradianceVolumeTest, ATemplateWithTheComponentMakesTheVolume) {
  CGameObjectTemplate* tmpl = AddTemplate("IrradianceVolume", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinIrradianceVolume", true);
  // Here the size is in the template before the object exists, so the box must have it from
  // creation, without a call to OnPropertyChanged from the test.
  AddProperty(tmpl, Make("Size", "vector3d", "4, 2, 6", ""), "BuiltinIrradianceVolume");
  CLevelObject* object = CreateWithParts(tmpl);
  auto* volume = dynamic_cast<CIrradianceVolumeObject*>(object->GetBuiltinObject("BuiltinIrradianceVolume"));
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->GetVolumeNode()->getBoundingBox(), aabbox3df(-2, -1, -3, 2, 1, 3));
}

}  // namespace cover_group_volume_test
