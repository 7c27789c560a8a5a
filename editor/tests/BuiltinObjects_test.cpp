// The built-in parts of level objects on a recording driver: their creation
// from a template's built-in components, the properties that reach them, type
// colours and property ownership, the box family, the planes, the cylinder,
// the sky box, the waypoint box, and the navigation mesh and sky box made
// from the sample's mesh files.
#include "LevelManager/BuiltinObjects/BuiltinObject.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/ComponentTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/BuiltinObjects/BoxObject.h"
#include "LevelManager/BuiltinObjects/CylinderObject.h"
#include "LevelManager/BuiltinObjects/Effect.h"
#include "LevelManager/BuiltinObjects/NavMeshObject.h"
#include "LevelManager/BuiltinObjects/PlaneObject.h"
#include "LevelManager/BuiltinObjects/SkyBoxObject.h"
#include "LevelManager/BuiltinObjects/WaypointBoxObject.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "builtinFixture.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "buildPaths.h"

namespace {

using lanthorn::test::CBuiltinFixture;
using orvane::scene::ISceneNode;
using orvane::video::SColor;

// SColor takes alpha first, so all four are opaque. The tests compare whole colours, alpha
// included.
const SColor kRed(255, 255, 0, 0);
const SColor kGreen(255, 0, 255, 0);
const SColor kBlue(255, 0, 0, 255);
const SColor kGrey(255, 128, 128, 128);

// Tests built on this either let a level object create its parts from a template, or construct a
// part directly with an id and pass it properties through OnPropertyChanged.
class BuiltinObjectsTest : public CBuiltinFixture {
 protected:
  // The root's children of a type.
  int CountRootNodes(orvane::u32 type) const {
    // Only direct children of the root are counted; a node hanging below another object's node is
    // not.
    int count = 0;
    for (const ISceneNode& node : m_scene->getRootSceneNode()->getChildren())
      if (node.getType() == type) ++count;
    return count;
  }
};

// ---- Creation ----

TEST_F(BuiltinObjectsTest, BoxAndEffectComponentsGiveTwoPartsInComponentOrder) {
  CGameObjectTemplate* tmpl = AddTemplate("Thing", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinBox", true);
  // This one stands between the two built-in components but is not marked built-in. It must
  // neither give a part nor leave an empty place in the list.
  AddComponent(tmpl, "Movement", false);
  AddComponent(tmpl, "BuiltinEffect", true);
  CLevelObject* object = CreateWithParts(tmpl);

  const auto& parts = object->GetBuiltinObjects();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->GetComponentName(), "BuiltinBox");
  EXPECT_EQ(parts[1]->GetComponentName(), "BuiltinEffect");
  // Parts and their nodes carry the object's id, which ties a node in the scene to its level
  // object.
  for (const auto& part : parts) {
    EXPECT_EQ(part->GetOwnerId(), object->GetId());
    EXPECT_EQ(part->GetTemplate(), object->GetTemplate());
    ASSERT_TRUE(part->GetSceneNode());
    EXPECT_EQ(part->GetSceneNode()->getID(), object->GetId());
  }
  EXPECT_NE(dynamic_cast<CBoxObject*>(&*parts[0]), nullptr);
}

// The object has no node of its own making: the first part's node, under the scene root, becomes
// the object's node, and later parts hang below it. Component order in the template therefore
// decides which node moves the rest.
TEST_F(BuiltinObjectsTest, ObjectMadeInTheEditorTakesItsFirstPartsNodeAndHangsTheOthersBelowIt) {
  CGameObjectTemplate* tmpl = AddTemplate("Thing", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinBox", true);
  AddComponent(tmpl, "BuiltinEffect", true);
  CLevelObject* object = mLevel.CreateObject(mRoot, tmpl);

  const auto& parts = object->GetBuiltinObjects();
  ASSERT_EQ(parts.size(), 2u);
  for (const auto& part : parts) EXPECT_EQ(part->GetOwnerId(), object->GetId());
  EXPECT_EQ(parts[0]->GetOwner(), object);
  ISceneNode* node = object->GetSceneNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node, parts[0]->GetSceneNode().get());
  EXPECT_EQ(node->getParent(), m_scene->getRootSceneNode());
  EXPECT_EQ(parts[1]->GetSceneNode()->getParent(), node);
  ASSERT_NE(object->GetSelectionNode(), nullptr);
  // The selection node exists from the start but stays hidden on a newly created object.
  EXPECT_FALSE(object->GetSelectionNode()->isVisible());
}

// Rebuilding changes the order of the parent's child list, so code walking that list must not
// rebuild the children as it goes.
TEST_F(BuiltinObjectsTest, RebuildingAChildsPartsMovesItToTheEndOfItsParentsChildren) {
  CGameObjectTemplate* tmpl = AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinBox", true);
  AddColor(tmpl, "FaceTopColor", "BuiltinBox", kGreen);
  CLevelObject* first = mLevel.CreateObject(mRoot, tmpl);
  CLevelObject* second = mLevel.CreateObject(mRoot, tmpl);
  // The starting order is checked first: the later comparison would prove nothing if the object
  // had already been last.
  ASSERT_EQ(mRoot->GetChildren().front(), first);

  first->RebuildBuiltinObjects();
  EXPECT_EQ(mRoot->GetChildren(), (CLevelObject::ChildList{second, first}));
  EXPECT_EQ(first->GetParent(), mRoot);
  ASSERT_EQ(first->GetBuiltinObjects().size(), 1u);
  // The part is looked up afresh, since a pointer taken before the rebuild would belong to the
  // replaced part. Its colour shows that the template's properties were applied again to the new
  // box.
  auto* box = dynamic_cast<CBoxObject*>(first->GetBuiltinObject("BuiltinBox"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetBoxNode()->GetFaceColor(0), kGreen);
  EXPECT_EQ(first->GetSceneNode(), box->GetSceneNode().get());
  EXPECT_EQ(first->GetSceneNode()->getParent(), m_scene->getRootSceneNode());
  // The old box left the scene: one box node per object.
  EXPECT_EQ(CountRootNodes(ESNT_EDITOR_BOX), 2);
}

// Three things hang on an object's node: child nodes, attached effects and the animation. After a
// rebuild the effects are dropped, the animation is bound to the new node, and the old node has no
// children left.
TEST_F(BuiltinObjectsTest, RebuildingThePartsLeavesNothingOnTheOldNode) {
  CGameObjectTemplate* tmpl = AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinBox", true);
  AddProperty(tmpl, Make("AnimFile", "string", "", "SYNC_ANIMFILE"), "");
  CLevelObject* object = mLevel.CreateObject(mRoot, tmpl);
  object->LoadAnimation();
  ASSERT_NE(object->GetAnimatedObject(), nullptr);
  ASSERT_EQ(object->GetAnimatedObject()->GetNode(), object->GetSceneNode());
  auto* effect = new CEffectAttached(object->GetId());
  // The effect's node goes under the object's node and the effect into the object's list; the
  // rebuild has to undo both links.
  object->GetSceneNode()->addChild(effect->GetSceneNode().get());
  object->AddAttachedEffect(effect);
  // Holding a reference keeps the old node alive through the rebuild. Its children can then still
  // be read, and the new node cannot be given the same address, which would upset the comparison
  // below.
  const orvane::scene::ISceneNodePtr oldNode(object->GetSceneNode());

  object->RebuildBuiltinObjects();
  ASSERT_NE(object->GetSceneNode(), nullptr);
  EXPECT_NE(object->GetSceneNode(), oldNode.get());
  EXPECT_TRUE(object->GetAttachedEffects().empty());
  EXPECT_TRUE(oldNode->getChildren().empty());
  ASSERT_NE(object->GetAnimatedObject(), nullptr);
  EXPECT_EQ(object->GetAnimatedObject()->GetNode(), object->GetSceneNode());
}

// Serialize and Deserialize carry the object's data, while the parts are created again for the
// copy from the components the record refers to.
TEST_F(BuiltinObjectsTest, ObjectReadFromItsRecordBuildsItsPartsAnew) {
  // The record names its components by id: they come from the library.
  lanthorn::test::ScopedTempDir folder("lanthorn-builtin-record");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before LoadComponents reads it.
  std::ofstream(folder.path() / CGameObjectsManager::kBuiltinComponentsFile)
      << R"(<components><component name="BuiltinBox">)"
      << R"(<property type="color" name="FaceTopColor" value="0, 255, 0, 255"/></component></components>)";
  SLibraryFiles files;
  files.builtinFolder = wxString::FromUTF8(folder.path().string());
  mObjects.SetLibraryFiles(files);
  ASSERT_TRUE(mObjects.LoadComponents());
  CGameObjectTemplate* tmpl = AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
  // The component comes from the loaded library and not from the AddComponent helper, because
  // reading the record has to find the same one again.
  tmpl->AddComponent(mObjects.FindComponent("BuiltinBox"));
  CLevelObject* original = mLevel.CreateObject(mRoot, tmpl);
  CMemoryStream stream(256);
  ASSERT_TRUE(original->Serialize(stream));
  // Writing left the position behind the record; reading has to begin at its start.
  stream.Seek(0);

  boost::intrusive_ptr<CLevelObject> copy(new CLevelObject());
  ASSERT_TRUE(copy->Deserialize(stream));
  auto* box = dynamic_cast<CBoxObject*>(copy->GetBuiltinObject("BuiltinBox"));
  ASSERT_NE(box, nullptr);
  // The copy must have a box of its own. Were the part shared, the equal colours checked below
  // would mean nothing.
  EXPECT_NE(box, original->GetBuiltinObject("BuiltinBox"));
  const auto* originalBox = dynamic_cast<CBoxObject*>(original->GetBuiltinObject("BuiltinBox"));
  ASSERT_NE(originalBox, nullptr);
  EXPECT_EQ(box->GetBoxNode()->GetFaceColor(0), originalBox->GetBoxNode()->GetFaceColor(0));
  EXPECT_EQ(copy->GetSceneNode(), box->GetSceneNode().get());
}

// A component that must not produce a part; builtin is the mark it is added with.
struct SNoPartCase {
  const char* label;
  const char* component;
  bool builtin;
};

class BuiltinNoPartTest : public BuiltinObjectsTest, public testing::WithParamInterface<SNoPartCase> {};

// An object without parts is still a valid object: its list is empty and a lookup by component
// name answers null.
TEST_P(BuiltinNoPartTest, ComponentGivesNoPart) {
  CGameObjectTemplate* tmpl = AddTemplate("Thing", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, GetParam().component, GetParam().builtin);
  CLevelObject* object = CreateWithParts(tmpl);
  EXPECT_TRUE(object->GetBuiltinObjects().empty());
  EXPECT_EQ(object->GetBuiltinObject(GetParam().component), nullptr);
}

// Both the mark and the exact name are needed. The rows cover a built-in name that has no part, a
// right name without the mark, a name differing only in letter case, and a name nobody knows.
INSTANTIATE_TEST_SUITE_P(Components, BuiltinNoPartTest,
                         testing::Values(SNoPartCase{"NavMeshAuto", "BuiltinNavMeshAuto", true},
                                         SNoPartCase{"BuiltInMarkClear", "BuiltinBox", false},
                                         SNoPartCase{"OtherLetterCase", "builtinbox", true},
                                         SNoPartCase{"UnknownName", "BuiltinTeapot", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A property reaches a part only if its component name matches the part's. Matching ones are
// applied one after another, so the last value stays.
TEST_F(BuiltinObjectsTest, OnlyThePartsOwnPropertiesReachItInTemplateOrder) {
  CGameObjectTemplate* tmpl = AddTemplate("Thing", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinBox", true);
  AddColor(tmpl, "FaceTopColor", "BuiltinBox", kGreen);
  AddColor(tmpl, "FaceTopColor", "BuiltinBox", kBlue);
  // The grey value is added last on purpose: if component names were ignored, it would overwrite
  // the blue one.
  AddColor(tmpl, "FaceTopColor", "Paint", kGrey);
  CLevelObject* object = CreateWithParts(tmpl);

  auto* box = dynamic_cast<CBoxObject*>(object->GetBuiltinObject("BuiltinBox"));
  ASSERT_NE(box, nullptr);
  // The later of the box's two values wins; the other component's never came.
  EXPECT_EQ(box->GetBoxNode()->GetFaceColor(0), kBlue);
}

// ---- Type colours and ownership ----

TEST_F(BuiltinObjectsTest, TypeColourComesFromBuiltinColorsByTheValuesLabel) {
  CGameObjectTemplate* tmpl = AddTemplate("Thing", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinWaypointBox", true);
  AddType(tmpl, "Type", "BuiltinWaypointBox", "Walk");
  CLevelObject* object = CreateWithParts(tmpl);
  IBuiltinObject* part = object->GetBuiltinObject("BuiltinWaypointBox");
  ASSERT_NE(part, nullptr);
  CBaseProperty* objectType = object->GetTemplate()->FindProperty("Type", "BuiltinWaypointBox");

  // No "BuiltinColors" in the template: opaque red.
  EXPECT_EQ(part->GetTypeColor(objectType), kRed);

  // The colour is added after the part was created and is found all the same, so the lookup
  // happens at the call and is not kept from creation.
  AddColor(object->GetTemplate(), "Walk", "BuiltinColors", kGreen);
  EXPECT_EQ(part->GetTypeColor(objectType), kGreen);
  // A value outside the labels has no colour of its own.
  objectType->SetLabels({"Solid", "Water"});
  // "Walk" is not among the new labels, so the index is -1 and there is no label to search by. Red
  // comes back even though the template still holds a colour called "Walk".
  ASSERT_EQ(objectType->AsEnum()->GetValueIndex(), -1);
  EXPECT_EQ(part->GetTypeColor(objectType), kRed);
}

// Ownership is followed outwards: from a property to the element that contains it, then to the
// array, whose component name is the one that decides.
TEST_F(BuiltinObjectsTest, PropertiesInsideArrayElementsOfTheComponentAreOwned) {
  CGameObjectTemplate* tmpl = AddTemplate("Thing", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinBox", true);
  CLevelObject* object = CreateWithParts(tmpl);
  IBuiltinObject* part = object->GetBuiltinObject("BuiltinBox");
  ASSERT_NE(part, nullptr);

  std::unique_ptr<CBaseProperty> points(Make("Points", "array", "0", ""));
  points->SetComponentName("BuiltinBox");
  auto* element = new CPropertiesContainer("Point");
  // This link leads from the element back to its array. The inner property's component name is
  // "Point", so its own name cannot make it the box's.
  element->SetOwner(points.get());
  points->GetElements().push_back(element);
  CBaseProperty* inner = Make("Height", "float", "1", "");
  inner->SetComponentName("Point");
  element->AddProperty(inner);
  // It has the same name and type as the inner property but stands in no array and belongs to
  // another component, so only the place and the component can make the difference.
  std::unique_ptr<CBaseProperty> other(Make("Height", "float", "1", ""));
  other->SetComponentName("Paint");

  EXPECT_TRUE(part->OwnsProperty(points.get()));
  EXPECT_TRUE(part->OwnsProperty(inner));
  EXPECT_FALSE(part->OwnsProperty(other.get()));
}

// ---- Box family ----

TEST_F(BuiltinObjectsTest, BoxFaceSide2ColorColoursFaceThreeOnly) {
  CBoxObject box(7);
  CBoxSceneNode* node = box.GetBoxNode();
  // The starting colours are recorded instead of assumed, so the test holds whatever colours a new
  // box has.
  std::vector<SColor> before;
  for (int face = 0; face < CBoxSceneNode::FACE_COUNT; ++face) before.push_back(node->GetFaceColor(face));
  std::unique_ptr<CBaseProperty> color(Make("FaceSide2Color", "color", "", ""));
  color->AsColor()->SetValue(kGrey);
  box.OnPropertyChanged(color.get());
  // Faces are numbered top, bottom, then sides 1 to 4 as 2 to 5; side 2 is therefore face 3.
  for (int face = 0; face < CBoxSceneNode::FACE_COUNT; ++face)
    EXPECT_EQ(node->GetFaceColor(face), face == 3 ? kGrey : before[face]) << "face " << face;
}

// The index of the chosen label is used directly as the face mode: "Both" is the fourth label,
// index 3, mode 3. The order of the labels thus matters, not their wording.
TEST_F(BuiltinObjectsTest, BoxFacePropertiesChooseFaceModes) {
  CBoxObject box(7);
  std::unique_ptr<CBaseProperty> face(Make("FaceBottom", "enum", "Both", "LABELS(Hidden;Forward;Reversed;Both)"));
  ASSERT_EQ(face->AsEnum()->GetValueIndex(), 3);
  box.OnPropertyChanged(face.get());
  EXPECT_EQ(box.GetBoxNode()->GetFaceMode(1), 3);
  EXPECT_EQ(box.GetBoxNode()->GetFaceMode(0), 1);
}

// A collision box gets its look from its collision type. "Hidden" would be mode 0 and the colour
// grey, but the face keeps mode 1 and its old colour.
TEST_F(BuiltinObjectsTest, CollisionBoxIgnoresTheBoxsFaceProperties) {
  CCollisionBoxObject box(7);
  std::unique_ptr<CBaseProperty> face(Make("FaceTop", "enum", "Hidden", "LABELS(Hidden;Forward)"));
  std::unique_ptr<CBaseProperty> color(Make("FaceTopColor", "color", "", ""));
  color->AsColor()->SetValue(kGrey);
  box.OnPropertyChanged(face.get());
  box.OnPropertyChanged(color.get());
  EXPECT_EQ(box.GetBoxNode()->GetFaceMode(0), 1);
  EXPECT_NE(box.GetBoxNode()->GetFaceColor(0), kGrey);
}

// Changing "Type" writes the new value into all six face type properties, recolours the faces and
// the property rows, and tells the inspector about each face property.
TEST_F(BuiltinObjectsTest, CollisionBoxTypeSetsColoursAndAnnouncesAllSixFaceTypes) {
  CGameObjectTemplate* tmpl = AddTemplate("Wall", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinCollisionBox", true);
  // The order here is the order of face numbers; the loops below use one index for both the names
  // and the faces.
  const char* faces[] = {"FaceTopType",   "FaceBottomType", "FaceSide1Type",
                         "FaceSide2Type", "FaceSide3Type",  "FaceSide4Type"};
  for (const char* face : faces) AddType(tmpl, face, "BuiltinCollisionBox", "Solid");
  AddType(tmpl, "Type", "BuiltinCollisionBox", "Solid");
  AddColor(tmpl, "Water", "BuiltinColors", kBlue);
  CLevelObject* object = CreateWithParts(tmpl);
  auto* box = dynamic_cast<CCollisionBoxObject*>(object->GetBuiltinObject("BuiltinCollisionBox"));
  ASSERT_NE(box, nullptr);
  // "Solid" has no colour: opaque red on every face.
  for (int face = 0; face < CBoxSceneNode::FACE_COUNT; ++face) EXPECT_EQ(box->GetBoxNode()->GetFaceColor(face), kRed);

  // The inspector is created only after the object, so that changes made during creation are not
  // among the six counted below.
  CRecordingInspector inspector;
  CBaseProperty* type = object->GetTemplate()->FindProperty("Type", "BuiltinCollisionBox");
  type->SetValueString("Water");
  // Setting the value does not run the part's reaction by itself; the test makes the call that
  // passes the change on.
  box->OnPropertyChanged(type);

  // One change for each face property, in face order, and none for "Type" itself, which the caller
  // has already changed.
  ASSERT_EQ(inspector.changes.size(), 6u);
  for (int face = 0; face < CBoxSceneNode::FACE_COUNT; ++face) {
    CBaseProperty* faceType = object->GetTemplate()->FindProperty(faces[face], "BuiltinCollisionBox");
    wxString value;
    faceType->GetValueString(value);
    EXPECT_EQ(value, "Water") << faces[face];
    EXPECT_EQ(inspector.changes[face].property, faceType);
    EXPECT_EQ(inspector.changes[face].object, object);
    EXPECT_EQ(box->GetBoxNode()->GetFaceColor(face), kBlue);
    EXPECT_EQ(faceType->GetRowColour(), kBlue);
  }
  std::vector<orvane::core::triangle3df> triangles;
  std::vector<orvane::u8> faceTypes, boxTypes;
  box->GetBoxNode()->CollectTriangles(triangles, faceTypes, boxTypes, false);
  // The types reach the collision geometry too: "Water" arrives as 2 on both triangles of each of
  // the six faces, 12 in all.
  EXPECT_EQ(faceTypes, std::vector<orvane::u8>(12, 2));
}

// Only the top face has a type property here. The error checked for names the last face, so the
// loop must have gone on past the other missing ones, and the part is still created.
TEST_F(BuiltinObjectsTest, CollisionBoxTypeWithoutFaceTypesLogsAndKeepsGoing) {
  CGameObjectTemplate* tmpl = AddTemplate("Wall", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinCollisionBox", true);
  AddType(tmpl, "FaceTopType", "BuiltinCollisionBox", "Solid");
  AddType(tmpl, "Type", "BuiltinCollisionBox", "Solid");
  CLevelObject* object = CreateWithParts(tmpl);
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR,
                     "Template \"Wall\": component \"BuiltinCollisionBox\" has no property \"FaceSide4Type\""));
  EXPECT_NE(object->GetBuiltinObject("BuiltinCollisionBox"), nullptr);
}

// During construction the object cannot be found by its id yet. The box must still get at the
// object's template, or the faces would stay "Solid" and red.
TEST_F(BuiltinObjectsTest, CollisionBoxTypeReachesTheFacesOfAnObjectNotYetInTheLevel) {
  CGameObjectTemplate* tmpl = AddTemplate("Wall", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinCollisionBox", true);
  const char* faces[] = {"FaceTopType",   "FaceBottomType", "FaceSide1Type",
                         "FaceSide2Type", "FaceSide3Type",  "FaceSide4Type"};
  for (const char* face : faces) AddType(tmpl, face, "BuiltinCollisionBox", "Solid");
  AddType(tmpl, "Type", "BuiltinCollisionBox", "Water");
  AddColor(tmpl, "Water", "BuiltinColors", kBlue);
  // Unlike in the test above, the inspector is there before the object, so a change announced
  // during construction would be recorded.
  CRecordingInspector inspector;
  // The object is constructed directly and not through the level's CreateObject, which leaves its
  // id unknown to the level.
  boost::intrusive_ptr<CLevelObject> object(new CLevelObject(4321, tmpl, false, nullptr));
  ASSERT_EQ(mLevel.GetObjectById(4321), nullptr);

  auto* box = dynamic_cast<CCollisionBoxObject*>(object->GetBuiltinObject("BuiltinCollisionBox"));
  ASSERT_NE(box, nullptr);
  for (int face = 0; face < CBoxSceneNode::FACE_COUNT; ++face) {
    wxString value;
    object->GetTemplate()->FindProperty(faces[face], "BuiltinCollisionBox")->GetValueString(value);
    EXPECT_EQ(value, "Water") << faces[face];
    EXPECT_EQ(box->GetBoxNode()->GetFaceColor(face), kBlue) << faces[face];
  }
  // Nobody can be told about an object outside the level.
  EXPECT_TRUE(inspector.changes.empty());
}

// This box has an id but no object behind it, hence no template with face properties or colours.
// The change is dropped without an announcement.
TEST_F(BuiltinObjectsTest, CollisionBoxTypeOfAnObjectNotInTheLevelChangesNothing) {
  CCollisionBoxObject box(1999);
  std::unique_ptr<CBaseProperty> type(Make("Type", "enum", "Water", "LABELS(Solid;Water)"));
  CRecordingInspector inspector;
  box.OnPropertyChanged(type.get());
  EXPECT_TRUE(inspector.changes.empty());
  // Opaque yellow is the colour the box had from the start; not even the red used for types
  // without a colour is applied.
  EXPECT_EQ(box.GetBoxNode()->GetFaceColor(0), SColor(255, 255, 255, 0));
}

// ---- Planes ----

TEST_F(BuiltinObjectsTest, PlaneTakesSizeFaceAndColourButNoCollisionType) {
  CPlaneObject plane(7);
  std::unique_ptr<CBaseProperty> size(Make("Size", "vector2d", "10, 20", ""));
  std::unique_ptr<CBaseProperty> face(Make("Face", "enum", "Both", "LABELS(Up;Down;Both)"));
  std::unique_ptr<CBaseProperty> color(Make("PlaneColor", "color", "", ""));
  color->AsColor()->SetValue(kGreen);
  std::unique_ptr<CBaseProperty> type(Make("FaceType", "enum", "Water", "LABELS(Solid;Water)"));
  for (CBaseProperty* property : {size.get(), face.get(), color.get(), type.get()}) plane.OnPropertyChanged(property);

  CPlaneSceneNode* node = plane.GetPlaneNode();
  EXPECT_EQ(node->GetSize(), orvane::core::vector2d<float>(10.0f, 20.0f));
  // "Both" gives two triangles for each direction: 2 x 2 x 3 = 12 indices.
  EXPECT_EQ(node->GetIndexCount(), 12);
  EXPECT_EQ(node->GetColor(), kGreen);
  EXPECT_EQ(node->GetCollisionType(), 0);
  // The size is split around the origin, 10 by 20 giving -5 to 5 and -10 to 10. The flat plane
  // still gets a box one unit thick, half a unit to either side.
  EXPECT_EQ(node->getBoundingBox(), orvane::core::aabbox3df(-5.0f, -10.0f, -0.5f, 5.0f, 10.0f, 0.5f));
}

// Here the roles are the other way round: the type sets both the collision type and the colour,
// and the green "PlaneColor" must not show even though it belongs to the same component.
TEST_F(BuiltinObjectsTest, CollisionPlaneTakesTypeAndItsColourButNotPlaneColor) {
  CGameObjectTemplate* tmpl = AddTemplate("Floor", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinCollisionPlane", true);
  AddType(tmpl, "FaceType", "BuiltinCollisionPlane", "Water");
  AddColor(tmpl, "PlaneColor", "BuiltinCollisionPlane", kGreen);
  AddColor(tmpl, "Water", "BuiltinColors", kBlue);
  CLevelObject* object = CreateWithParts(tmpl);
  auto* plane = dynamic_cast<CCollisionPlaneObject*>(object->GetBuiltinObject("BuiltinCollisionPlane"));
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->GetPlaneNode()->GetCollisionType(), 2);
  EXPECT_EQ(plane->GetPlaneNode()->GetColor(), kBlue);
  // The property's row gets the type's colour as well, so the row and the plane match.
  EXPECT_EQ(object->GetTemplate()->FindProperty("FaceType", "BuiltinCollisionPlane")->GetRowColour(), kBlue);
}

// ---- Cylinder ----

TEST_F(BuiltinObjectsTest, CylinderSectorsEnabledAboveSectorsDrawsAllSectors) {
  CCylinderObject cylinder(7);
  std::unique_ptr<CBaseProperty> sectors(Make("Sectors", "int", "6", ""));
  std::unique_ptr<CBaseProperty> enabled(Make("SectorsEnabled", "int", "20", ""));
  cylinder.OnPropertyChanged(sectors.get());
  cylinder.OnPropertyChanged(enabled.get());
  CCylinderSceneNode* node = cylinder.GetCylinderNode();
  // The 20 enabled sectors are limited to the 6 that exist.
  EXPECT_EQ(node->GetEnabledSectors(), 6);
  EXPECT_EQ(node->GetVertexCount(), 38);
  // Six sectors of top, bottom and two side triangles, all opaque.
  EXPECT_EQ(node->GetIndexCount(CCylinderSceneNode::LIST_OPAQUE), 6 * 4 * 3);
}

// ---- Sky box ----

TEST_F(BuiltinObjectsTest, SkyBoxHasNoNodeUntilAMeshFileAndOneNodeAfterTwo) {
  {
    // This one is destroyed without ever having had a node, which its destructor has to cope with.
    CSkyBoxObject sky(7);
    EXPECT_FALSE(sky.GetSceneNode());
  }
  CSkyBoxObject sky(7);
  std::unique_ptr<CBaseProperty> mesh(Make("meshFile", "string", "sky.bdae", ""));
  sky.OnPropertyChanged(mesh.get());
  // Applying the property a second time must replace the node. If the first one stayed in the
  // scene, the count below would be 2.
  sky.OnPropertyChanged(mesh.get());
  EXPECT_EQ(CountRootNodes(ESNT_EDITOR_SKY_BOX), 1);
  ASSERT_TRUE(sky.GetSceneNode());
  EXPECT_EQ(sky.GetSceneNode()->getID(), 7);
  EXPECT_EQ(sky.GetSceneNode()->getParent(), m_scene->getRootSceneNode());
}

// ---- Built-in objects that load the sample's mesh files ----

// The editor's own COLLADA loading over the harbour sample's meshes.
class BuiltinMeshFilesTest : public BuiltinObjectsTest {
 protected:
  // The destructor body runs before the members and the base fixture are destroyed, so files are
  // unloaded while the file system, the manager and the scene still exist.
  ~BuiltinMeshFilesTest() override { m_files->unloadAll(); }

  // A template of one built-in component whose "meshFile" names the
  // sample's mesh file.
  CGameObjectTemplate* MeshFileTemplate(const char* component, const char* mesh) {
    CGameObjectTemplate* tmpl = AddTemplate(component, "", lanthorn::test::PARTS_NONE);
    AddComponent(tmpl, component, true);
    // Two levels up from the test data folder, then down into the samples, so the path does not
    // depend on the working directory.
    const std::filesystem::path file = std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() /
                                       "samples" / "content" / "common" / "meshes" / mesh;
    // AddProperty returns the property it added, which lets the path be set on it directly. This
    // happens before any object is created from the template.
    AddProperty(tmpl, Make("meshFile", "string", "", ""), component)->SetValueString(wxString::FromUTF8(file.string()));
    return tmpl;
  }

  // The order of these two members matters: the manager is constructed from the file system, so
  // that has to be declared first, and it is then also destroyed last.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_files{new orvane::collada::CResFileManager(m_fileSystem)};
};

TEST_F(BuiltinMeshFilesTest, NavMeshOfALevelObjectGeneratesFromTheSampleQuay) {
  CLevelObject* object = CreateWithParts(MeshFileTemplate("BuiltinNavMesh", "quay.bdae"));
  auto* nav = dynamic_cast<CNavMeshObject*>(object->GetBuiltinObject("BuiltinNavMesh"));
  ASSERT_NE(nav, nullptr);
  // The quay's hidden walkable floor: 1,600 x 800 units centred on the
  // quay, 5 below its walking surface a metre up, where no face of the
  // quay's own lies.
  ASSERT_FALSE(nav->GetCells().empty());
  // The corners are 800 either side in x and 400 in y; the height is 100 for the walking surface
  // less 5, which gives 95. They are searched for because the order of the vertices is not fixed
  // here.
  const std::vector<orvane::core::vector3df>& vertices = nav->GetVertices();
  for (const orvane::core::vector3df& corner :
       {orvane::core::vector3df(-800, -400, 95), orvane::core::vector3df(800, 400, 95),
        orvane::core::vector3df(-800, 400, 95), orvane::core::vector3df(800, -400, 95)})
    EXPECT_NE(std::find(vertices.begin(), vertices.end(), corner), vertices.end())
        << corner.X << " " << corner.Y << " " << corner.Z;
  EXPECT_GT(nav->GetGenerateTime(), 0);

  // The node shows every cell, filled and in lines, in a frame.
  auto* node = dynamic_cast<CNavMeshSceneNode*>(nav->GetSceneNode().get());
  ASSERT_NE(node, nullptr);
  // Cells are triangles, so the fill takes three indices for each of them.
  EXPECT_EQ(node->GetIndexCount(), static_cast<orvane::s32>(3 * nav->GetCells().size()));
  EXPECT_TRUE(node->getBoundingBox().isPointInside(orvane::core::vector3df(0, 0, 95)));
  AddCamera(orvane::core::vector3df(0, -2000, 1000), orvane::core::vector3df(0, 0, 95));
  // Only the records of the frame drawn next may count towards the two draws.
  m_driver->Records.clear();
  m_scene->drawAll();
  int draws = 0;
  for (const orvane::test::SSceneRecord& record : m_driver->recordsOf(orvane::test::SSceneRecord::DRAW))
    if (record.Node == node) ++draws;
  EXPECT_EQ(draws, 2) << "the fill and the lines";
}

TEST_F(BuiltinMeshFilesTest, SkyBoxOfALevelObjectLoadsTheSampleLighthouse) {
  CLevelObject* object = CreateWithParts(MeshFileTemplate("BuiltinSkyBox", "lighthouse.bdae"));
  auto* sky = dynamic_cast<CSkyBoxObject*>(object->GetBuiltinObject("BuiltinSkyBox"));
  ASSERT_NE(sky, nullptr);
  auto* node = dynamic_cast<CCustomSkyBoxSceneNode*>(sky->GetSceneNode().get());
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->GetSkyScene());
  // The tower and its lamp: mesh nodes with buffers to draw.
  int buffers = 0;
  // The loaded scene is walked with a stack of its own instead of recursion. The order of the
  // visit does not matter, as only the sum is used. The raw pointers stay valid because the node
  // holds the scene throughout.
  std::vector<ISceneNode*> pending{node->GetSkyScene().get()};
  while (!pending.empty()) {
    ISceneNode* current = pending.back();
    pending.pop_back();
    // A mesh node may have no mesh, so both the node's type and its mesh are checked before
    // buffers are counted.
    if (auto* mesh = dynamic_cast<orvane::scene::CMeshSceneNode*>(current); mesh && mesh->getMesh())
      buffers += static_cast<int>(mesh->getMesh()->getMeshBufferCount());
    for (ISceneNode& child : current->getChildren()) pending.push_back(&child);
  }
  EXPECT_GE(buffers, 2);
}

// ---- Waypoint box ----

TEST_F(BuiltinObjectsTest, WaypointBoxColoursAllFacesAlikeAndDrawsNoWireframe) {
  CGameObjectTemplate* tmpl = AddTemplate("Waypoint", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinWaypointBox", true);
  AddType(tmpl, "Type", "BuiltinWaypointBox", "Run");
  AddColor(tmpl, "Run", "BuiltinColors", kGreen);
  CLevelObject* object = CreateWithParts(tmpl);
  auto* box = dynamic_cast<CWaypointBoxObject*>(object->GetBuiltinObject("BuiltinWaypointBox"));
  ASSERT_NE(box, nullptr);
  for (int face = 0; face < CBoxSceneNode::FACE_COUNT; ++face) EXPECT_EQ(box->GetBoxNode()->GetFaceColor(face), kGreen);
  // The wireframe is switched off for this box itself, so the shared option has no say in it.
  EXPECT_FALSE(box->GetBoxNode()->IsWireframeVisible());

  std::unique_ptr<CBaseProperty> face(Make("FaceTop", "enum", "Hidden", "LABELS(Hidden;Forward)"));
  box->OnPropertyChanged(face.get());
  // "Hidden" would have given mode 0; the face keeps the mode it started with.
  EXPECT_EQ(box->GetBoxNode()->GetFaceMode(0), 1);
}

// ---- Removal ----

TEST_F(BuiltinObjectsTest, DeletedPartsTakeTheirNodesOutOfTheScene) {
  // The count is taken first, because the root may already have children that belong to the
  // fixture.
  const size_t before = m_scene->getRootSceneNode()->getChildren().size();
  {
    CBoxObject box(7);
    CPlaneObject plane(7);
    CCylinderObject cylinder(7);
    // One node for each of the three parts, all directly under the root, since no object is there
    // to hang them below one another.
    EXPECT_EQ(m_scene->getRootSceneNode()->getChildren().size(), before + 3);
  }
  EXPECT_EQ(m_scene->getRootSceneNode()->getChildren().size(), before);
}

}  // namespace
