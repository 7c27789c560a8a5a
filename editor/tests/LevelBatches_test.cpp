// The batch settings the level manager keeps for the level exports, and the
// batches it builds from the level before each export: which groups become
// batches, which meshes join them with which state and placement, and what
// the resource configuration then lists.
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "IO/MemoryStream.h"
#include "levelObjectFixture.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/ILodSelector.h"
#include "orvane/scene/ISceneNodeAnimator.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

using lanthorn::test::PARTS_NONE;
using lanthorn::test::PARTS_TRANSFORM;
using orvane::core::quaternion;
using orvane::core::vector3df;

// A mesh with one buffer of that many triangle indices.
orvane::scene::IMeshPtr BatchTestMesh(unsigned indexCount) {
  // The primitive stream gets a null pointer and a count, so a test only chooses how much geometry
  // the mesh claims to have: 3 indices are one triangle, 0 an empty mesh.
  auto* mesh = new orvane::scene::CSimpleMesh(0);
  mesh->addMeshBuffer(new orvane::scene::CMeshBuffer(orvane::video::CPrimitiveStream(
      nullptr, 0, indexCount, 0, 3, orvane::video::EIT_16BIT, orvane::video::EPT_TRIANGLES)));
  return mesh;
}

// Does nothing when run. A node counts as animated because an animator is attached to it, whatever
// the animator does.
class IdleAnimator : public orvane::scene::ISceneNodeAnimator {
 public:
  void animateNode(orvane::scene::ISceneNode*, orvane::f32) override {}
};

// Sets up templates that each pass or fail a different condition for batching. A test adds objects
// with Add, calls BuildBatches and then compares the result through labels, so its expectations do
// not depend on the ids the manager hands out.
class LevelBatches : public lanthorn::test::LevelObjectFixture {
 protected:
  // The settings below refer to properties and components by name, so they have to match the names
  // given to the templates here: "vrel", "Mesh", "canBatch", "lowRm" and "Light".
  LevelBatches() {
    CGameObjectTemplate* group = AddTemplate("Zone", "ALLOW_CHILDREN", PARTS_NONE);
    // The value "old" lets a test tell a property the build left alone ("old") from one it emptied
    // ("") or filled with a batch name.
    group->AddProperty(Make("vrel", "string", "old", ""));
    // Has the property but takes no children: never a batch root.
    AddTemplate("Sign", "", PARTS_NONE)->AddProperty(Make("vrel", "string", "old", ""));
    // The counterpart of Sign: it takes children but lacks the batch-file property, so it is no
    // batch root either.
    AddTemplate("Plain", "ALLOW_CHILDREN", PARTS_NONE);
    // Rock, Pebble and Moss cover the mesh properties: batchable with "lowRm", batchable without
    // it, and not batchable.
    AddRock("Rock", true, true);
    AddRock("Pebble", true, false);
    AddRock("Moss", false, false);
    // Batchable, but without a mesh-file property.
    CGameObjectTemplate* ghost = AddTemplate("Ghost", "", PARTS_TRANSFORM);
    AddMeshProperty(ghost, Make("canBatch", "bool", "true", ""));
    // Lamp differs from Rock in its own mesh file and in listing the component "Light", which the
    // settings below exclude.
    CGameObjectTemplate* lamp = AddRock("Lamp", true, true);
    // The library owns its components; the template lists them.
    auto* light = new CComponentTemplate("Light", false);
    EXPECT_TRUE(mObjects.AddComponent(light));
    lamp->AddComponentEntry(light);
    // The file name without its extension goes into the batch names: "forest.lv" and a group with
    // the id 12 give "batches\forest_12.batch".
    mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "forest.lv").string()));
    // In order: the batch folder, the group's batch-file property, the component holding the mesh
    // properties, the property that allows batching, the one for low devices, and the excluded
    // components.
    mLevel.SetResConfig("batches", "vrel", "Mesh", "canBatch", "lowRm", "Light, Sound");
    mLevel.SetResConfigEnabled(true);
    mRoot = mLevel.CreateRoot();
  }

  // The component name has to be "Mesh", as in the settings and in SetLowDevice, because the
  // properties are looked up by name and component together.
  static void AddMeshProperty(CGameObjectTemplate* copy, CBaseProperty* property) {
    property->SetComponentName("Mesh");
    copy->AddProperty(property);
  }
  // The mesh file follows from the template's name: "Rock" gives "meshes\Rock.bdae". These
  // templates take children, so a test can hang one rock below another.
  CGameObjectTemplate* AddRock(const char* name, bool canBatch, bool withLowDevice) {
    CGameObjectTemplate* rock = AddTemplate(name, "ALLOW_CHILDREN", PARTS_TRANSFORM);
    AddMeshProperty(rock, Make("MeshFile", "string", (std::string("meshes\\") + name + ".bdae").c_str(),
                               "SYNC_MESHFILE"));
    AddMeshProperty(rock, Make("canBatch", "bool", canBatch ? "true" : "false", ""));
    // Without this the property is absent, which is a different case from present and false,
    // though both are expected to give state 1.
    if (withLowDevice) AddMeshProperty(rock, Make("lowRm", "bool", "false", ""));
    return rock;
  }

  // An object of the template below parent, shown by a mesh node with one
  // triangle (or none), remembered under its label.
  CLevelObject* Add(CLevelObject* parent, const char* templateName, const std::string& label,
                    unsigned indices = 3) {
    CLevelObject* object = mLevel.CreateObject(parent, mObjects.FindTemplate(templateName));
    EXPECT_NE(object, nullptr) << templateName;
    // The node has no parent node. The local pointer holds it until the object has taken it over.
    boost::intrusive_ptr<orvane::scene::CMeshSceneNode> node(
        new orvane::scene::CMeshSceneNode(BatchTestMesh(indices), nullptr));
    object->SetSceneNode(node.get());
    mLabels[object] = label;
    return object;
  }
  // Only for objects whose template has "lowRm", such as Rock; Pebble and Moss lack it. The tests
  // rely on a value set on one object not reaching another made from the same template.
  void SetLowDevice(CLevelObject* object, bool value) {
    object->GetTemplate()->FindProperty("lowRm", "Mesh")->AsBool()->SetValue(value);
  }
  // Only for groups whose template has the property: Zone and Sign, but not Plain.
  static wxString FileProperty(CLevelObject* group) {
    return group->GetTemplate()->FindProperty("vrel", "")->AsString()->GetValue();
  }

  // Each batch as its file name and its members' labels with their states.
  std::vector<std::string> Batches() {
    // One line per batch with the members in stored order, such as "batches\forest_12.batch: a/1
    // b/1". A batch without members ends at the colon.
    std::vector<std::string> all;
    for (const CLevelManager::SBatch& batch : mLevel.GetBatches()) {
      std::string text = batch.fileName + ":";
      for (const CLevelManager::CBatchMember& member : batch.members) {
        CLevelObject* object = mLevel.GetObjectById(member.id);
        // An id that no longer leads to an object shows as "?", so the comparison fails with a
        // readable text.
        text += " " + (object != nullptr ? mLabels[object] : std::string("?")) + "/" + std::to_string(member.state);
      }
      all.push_back(text);
    }
    return all;
  }
  // Reads the manager's separate list of batched ids, which leaves out members of state 2. As a
  // set, the result says nothing about order or repeated ids.
  std::set<std::string> BatchedLabels() {
    std::set<std::string> labels;
    for (int id : mLevel.GetBatchMemberIds()) labels.insert(mLabels[mLevel.GetObjectById(id)]);
    return labels;
  }

  // Naming the level makes its folder the working directory.
  lanthorn::test::ScopedWorkingDirectory mRestore{fs::current_path()};
  // Created before the constructor's body runs, which already needs the path to name the level.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-batches"};
  CLevelObject* mRoot = nullptr;
  std::map<CLevelObject*, std::string> mLabels;
};

// A row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores, as GoogleTest demands.
struct SBatchCase {
  const char* name;
  // Builds the level below the root; returns the groups whose batch-file
  // property the case checks, with the value expected after the build.
  std::function<std::map<CLevelObject*, wxString>(LevelBatches&, CLevelManager&, CLevelObject*)> build;
  // In the format of Batches(), in the order the build is expected to produce.
  std::vector<std::string> batches;
  // The labels expected from BatchedLabels(). It can be smaller than the members above, since
  // state 2 keeps an object out of it.
  std::set<std::string> batched;
};

// The helpers are protected in the base, so the using declarations make them public for Group12
// and the table's lambdas, which are not members.
class LevelBatchesTable : public LevelBatches, public testing::WithParamInterface<SBatchCase> {
 public:
  // Fixture helpers for the table's builders.
  using LevelBatches::Add;
  using LevelBatches::SetLowDevice;
};

// The fixed id makes the batch name predictable, and the mesh without triangles keeps the group
// from adding geometry of its own.
CLevelObject* Group12(LevelBatchesTable& test, CLevelObject* root) {
  CLevelObject* group = test.Add(root, "Zone", "group", 0);
  group->SetId(12);
  return group;
}

const SBatchCase kBatchCases[] = {
    {"BatchingOffBuildsNothingAndLeavesTheProperty",
     [](LevelBatches& t, CLevelManager& level, CLevelObject* root) {
       // The row type is declared before LevelBatchesTable and so takes the base class. The cast
       // holds because BuildsTheBatchesOfTheLevel, a test of the derived fixture, passes itself.
       auto& test = static_cast<LevelBatchesTable&>(t);
       // The rock below would be batched otherwise, so the empty result and the surviving "old"
       // come from this switch alone.
       level.SetResConfigEnabled(false);
       CLevelObject* group = Group12(test, root);
       test.Add(group, "Rock", "a");
       return std::map<CLevelObject*, wxString>{{group, "old"}};
     },
     {},
     {}},
    {"GroupWithNothingBatchableGetsAnEmptyProperty",
     [](LevelBatches& t, CLevelManager&, CLevelObject* root) {
       auto& test = static_cast<LevelBatchesTable&>(t);
       CLevelObject* group = Group12(test, root);
       // Moss has "canBatch" false. With batching on, the group's property is cleared from "old"
       // to "", unlike in the case before.
       test.Add(group, "Moss", "moss");
       return std::map<CLevelObject*, wxString>{{group, ""}};
     },
     {},
     {}},
    {"TwoMeshesMakeOneBatchNamedAfterLevelAndGroup",
     [](LevelBatches& t, CLevelManager&, CLevelObject* root) {
       auto& test = static_cast<LevelBatchesTable&>(t);
       CLevelObject* group = Group12(test, root);
       test.Add(group, "Rock", "a");
       test.Add(group, "Pebble", "b");
       return std::map<CLevelObject*, wxString>{{group, "batches\\forest_12.batch"}};
     },
     {"batches\\forest_12.batch: a/1 b/1"},
     {"a", "b"}},
    {"LowDevicePropertyGivesStateTwoAndKeepsTheIdOut",
     [](LevelBatches& t, CLevelManager&, CLevelObject* root) {
       auto& test = static_cast<LevelBatchesTable&>(t);
       CLevelObject* group = Group12(test, root);
       // True gives state 2; false and a missing property both give state 1. The object of state 2
       // is still listed in the batch, but its id is not among the batched ones.
       test.SetLowDevice(test.Add(group, "Rock", "low"), true);
       test.SetLowDevice(test.Add(group, "Rock", "high"), false);
       test.Add(group, "Pebble", "absent");
       return std::map<CLevelObject*, wxString>{};
     },
     {"batches\\forest_12.batch: low/2 high/1 absent/1"},
     {"high", "absent"}},
    {"ExcludedComponentLeavesTheObjectOutButNotItsChildren",
     [](LevelBatches& t, CLevelManager&, CLevelObject* root) {
       auto& test = static_cast<LevelBatchesTable&>(t);
       CLevelObject* group = Group12(test, root);
       // The lamp passes the other conditions, so only its "Light" component keeps it out. The
       // rock below it shows that the search still goes on into its children.
       CLevelObject* lamp = test.Add(group, "Lamp", "lamp");
       test.Add(lamp, "Rock", "under");
       return std::map<CLevelObject*, wxString>{};
     },
     {"batches\\forest_12.batch: under/1"},
     {"under"}},
    {"AnimatedEmptyAndMeshlessObjectsAreLeftOut",
     [](LevelBatches& t, CLevelManager&, CLevelObject* root) {
       auto& test = static_cast<LevelBatchesTable&>(t);
       CLevelObject* group = Group12(test, root);
       // Each object but the last fails for one reason: an animator, no triangles, no mesh-file
       // property, no scene node. The Pebble at the end shows that skipping them does not stop the
       // search.
       CLevelObject* animated = test.Add(group, "Rock", "animated");
       animated->GetSceneNode()->addAnimator(new IdleAnimator);
       test.Add(group, "Rock", "empty", 0);
       test.Add(group, "Ghost", "ghost");
       CLevelObject* bare = test.Add(group, "Rock", "bare");
       bare->SetSceneNode(nullptr);
       test.Add(group, "Pebble", "kept");
       return std::map<CLevelObject*, wxString>{{group, "batches\\forest_12.batch"}};
     },
     {"batches\\forest_12.batch: kept/1"},
     {"kept"}},
    {"MeshlessObjectsAloneStillNameTheBatch",
     [](LevelBatches& t, CLevelManager&, CLevelObject* root) {
       auto& test = static_cast<LevelBatchesTable&>(t);
       CLevelObject* group = Group12(test, root);
       // Ghost allows batching and has geometry but no mesh file. That is enough to create the
       // batch and name the group, yet leaves the batch without members; Moss, which does not
       // allow batching, leaves the property empty.
       test.Add(group, "Ghost", "ghost");
       return std::map<CLevelObject*, wxString>{{group, "batches\\forest_12.batch"}};
     },
     {"batches\\forest_12.batch:"},
     {}},
    {"LowerGroupsJoinTheirTopLevelGroupsBatch",
     [](LevelBatches& t, CLevelManager&, CLevelObject* root) {
       auto& test = static_cast<LevelBatchesTable&>(t);
       CLevelObject* group = Group12(test, root);
       // A Zone too, but not directly below the root, so it starts no batch and keeps "old". Its
       // rock comes before "near" because children are visited depth first, in the order they were
       // added.
       CLevelObject* inner = test.Add(group, "Zone", "inner", 0);
       test.Add(inner, "Rock", "deep");
       test.Add(group, "Rock", "near");
       return std::map<CLevelObject*, wxString>{{group, "batches\\forest_12.batch"}, {inner, "old"}};
     },
     {"batches\\forest_12.batch: deep/1 near/1"},
     {"deep", "near"}},
    {"OnlyTopLevelGroupsThatTakeChildrenAndHaveThePropertyAreRoots",
     [](LevelBatches& t, CLevelManager&, CLevelObject* root) {
       auto& test = static_cast<LevelBatchesTable&>(t);
       // Each object below the root misses a condition: Sign takes no children, while Plain and
       // the loose Rock have no batch-file property. The batchable rocks therefore end up in no
       // batch.
       CLevelObject* sign = test.Add(root, "Sign", "sign", 0);
       CLevelObject* plain = test.Add(root, "Plain", "plain", 0);
       test.Add(plain, "Rock", "r");
       test.Add(root, "Rock", "loose");
       return std::map<CLevelObject*, wxString>{{sign, "old"}};
     },
     {},
     {}},
    {"ALodMeshWithGeometryAtLevelZeroIsBatchable",
     [](LevelBatches& t, CLevelManager&, CLevelObject* root) {
       auto& test = static_cast<LevelBatchesTable&>(t);
       CLevelObject* group = Group12(test, root);
       CLevelObject* lodded = test.Add(group, "Rock", "lod");
       const orvane::scene::ILodSelectorPtr selector(new orvane::scene::CRangeLodSelector());
       boost::intrusive_ptr<orvane::scene::CLodMeshSceneNode> lod(new orvane::scene::CLodMeshSceneNode(
           selector, nullptr, -1, vector3df(0, 0, 0), quaternion(), vector3df(1, 1, 1)));
       // Level zero is the one filled here, and its single triangle is the only geometry of the
       // object once this node replaces the mesh node from Add.
       lod->getLodMeshes(0).push_back(BatchTestMesh(3));
       lodded->SetSceneNode(lod.get());
       // Geometry only below the object's node counts too.
       CLevelObject* holder = test.Add(group, "Pebble", "holder", 0);
       // The new node is attached to the holder's node through its parent argument. The holder's
       // own mesh is empty, so these 6 indices, two triangles, are what makes it batchable.
       new orvane::scene::CMeshSceneNode(BatchTestMesh(6), holder->GetSceneNode());
       return std::map<CLevelObject*, wxString>{};
     },
     {"batches\\forest_12.batch: lod/1 holder/1"},
     {"lod", "holder"}},
};

TEST_P(LevelBatchesTable, BuildsTheBatchesOfTheLevel) {
  const SBatchCase& row = GetParam();
  // The level has to be complete before BuildBatches runs, since the build reads the objects,
  // their properties and their nodes as they are at that moment.
  const std::map<CLevelObject*, wxString> properties = row.build(*this, mLevel, mRoot);
  mLevel.BuildBatches();
  EXPECT_EQ(Batches(), row.batches);
  EXPECT_EQ(BatchedLabels(), row.batched);
  for (const auto& [group, value] : properties) EXPECT_EQ(FileProperty(group), value) << mLabels[group];
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelBatchesTable, testing::ValuesIn(kBatchCases),
                         [](const testing::TestParamInfo<SBatchCase>& info) { return info.param.name; });

TEST_F(LevelBatches, ABuildStartsFromNothing) {
  CLevelObject* group = Add(mRoot, "Zone", "group", 0);
  Add(group, "Rock", "a");
  mLevel.BuildBatches();
  // Makes sure there is something to clear; otherwise the empty results below would prove nothing.
  ASSERT_EQ(mLevel.GetBatches().size(), 1u);
  mLevel.SetResConfigEnabled(false);
  mLevel.BuildBatches();
  EXPECT_TRUE(mLevel.GetBatches().empty());
  EXPECT_TRUE(mLevel.GetBatchMemberIds().empty());
}

// Rotation rows scaled by x, y and z, the position in elements 12-14: the
// object's own placement, whatever its parents'.
TEST_F(LevelBatches, TransformIsTheObjectsOwnScaledRotationAndPosition) {
  CLevelObject* group = Add(mRoot, "Zone", "group", 0);
  // A large offset on the parent makes a mix-up visible: with the group's placement included,
  // element 12 would be 1010 instead of 10.
  group->SetPosition(vector3df(1000, 0, 0), true, false);
  CLevelObject* rock = Add(group, "Rock", "a");
  quaternion rotation;
  rotation.fromAngleAxis(0.5f, vector3df(0, 0, 1));
  rock->SetRotation(rotation, true, false);
  rock->SetScale(vector3df(2, 3, 4), true, false);
  rock->SetPosition(vector3df(10, 20, 30), true, false);
  mLevel.BuildBatches();
  ASSERT_EQ(mLevel.GetBatches().size(), 1u);
  ASSERT_EQ(mLevel.GetBatches()[0].members.size(), 1u);
  // Points into the manager's batches, so no further build may run while it is in use.
  const float* m = mLevel.GetBatches()[0].members[0].transform;
  const orvane::core::matrix4 turn = rock->GetRotation().getMatrix();
  const float scale[3] = {2, 3, 4};
  // Element row * 4 + column, so 0 to 11. Each row has one factor: row 1 is multiplied by the y
  // scale, 3. Elements 12 to 15 are checked separately below.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_NEAR(m[row * 4 + column], turn[row * 4 + column] * scale[row], 1e-5f) << row << "," << column;
  // A turn about z keeps the third row (0, 0, 1) before scaling.
  EXPECT_NEAR(m[10], 4.0f, 1e-5f);
  // The first row is the cosine and sine of the angle, each times the x scale 2, so the squares
  // add up to 4 whatever the sign of the sine.
  EXPECT_NEAR(m[1] * m[1] + m[0] * m[0], 4.0f, 1e-4f);
  EXPECT_EQ((std::vector<float>{m[12], m[13], m[14], m[15]}), (std::vector<float>{10, 20, 30, 1}));
  EXPECT_EQ(mLevel.GetBatches()[0].members[0].meshFile, "meshes\\Rock.bdae");
}

// The batched objects' files are loaded with their batches: "meshes_used"
// lists only the others, among them those of state 2.
TEST_F(LevelBatches, ResourceConfigurationListsTheBatchesAndLeavesBatchedMeshesOut) {
  // A mesh that cannot be batched and whose file no other template uses, so its entry in the list
  // of used meshes can only come from this object.
  AddRock("Tree", false, false);
  CLevelObject* group = Add(mRoot, "Zone", "group", 0);
  group->SetId(12);
  Add(group, "Pebble", "batched");
  // State 2: the mesh is expected twice, as a batch member and among the used meshes, while the
  // Pebble's file appears only in the batch.
  SetLowDevice(Add(group, "Rock", "low"), true);
  Add(mRoot, "Tree", "single");
  const fs::path config = mDir.path() / "res.xml";
  mLevel.SetResConfigFileName(wxString::FromUTF8(config.string()));
  // Before the export, because the list of used meshes depends on which objects are already
  // batched.
  mLevel.BuildBatches();
  CMemoryStream stream(1024);
  // The export has to run between opening and closing the string table.
  stream.BeginStringTable(false);
  ASSERT_TRUE(mLevel.ExportToStream(stream, nullptr)) << Entries();
  stream.EndStringTable();
  ASSERT_TRUE(mLevel.WriteResConfig(""));

  pugi::xml_document document;
  ASSERT_TRUE(document.load_file(config.c_str()));
  pugi::xml_node level = document.child("resconfig").child("level");
  EXPECT_STREQ(level.attribute("name").value(), "forest");
  std::vector<std::string> used;
  for (pugi::xml_node f : level.child("meshes_used").children("f")) used.push_back(f.text().get());
  EXPECT_EQ(used, (std::vector<std::string>{"meshes\\Rock.bdae", "meshes\\Tree.bdae"}));
  pugi::xml_node batch = level.child("batches").child("batch");
  EXPECT_STREQ(batch.attribute("name").value(), "batches\\forest_12.batch");
  std::vector<std::string> members;
  for (pugi::xml_node obj : batch.children("obj"))
    members.push_back(mLabels[mLevel.GetObjectById(obj.attribute("id").as_int())] + "/" +
                      obj.attribute("state").value() + " " + obj.child("mesh").text().get() + " " +
                      obj.child("transf").text().get());
  // The placement is written as 16 numbers, row by row, with the position in the last four before
  // the end's 1. Nothing was moved, turned or scaled, so both are the identity.
  EXPECT_EQ(members, (std::vector<std::string>{"batched/1 meshes\\Pebble.bdae 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
                                               "low/2 meshes\\Rock.bdae 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"}));
  EXPECT_EQ(FileProperty(group), "batches\\forest_12.batch");
}

// ---------------------------------------------------------------------------
// The settings

TEST_F(LevelBatches, ExcludedNamesAreTrimmedAndWrittenBackJoined) {
  struct SRow {
    const char* text;
    std::vector<wxString> stored;
    const char* written;
  };
  // Commas split the text and blanks around a name are dropped. An empty text still gives one
  // empty name, and ",," gives three, which joined with ", " become ", , ".
  const SRow rows[] = {
      {" a , b ", {"a", "b"}, "a, b"},
      {"", {""}, ""},
      {",,", {"", "", ""}, ", , "},
      {"Light", {"Light"}, "Light"},
  };
  for (const SRow& row : rows) {
    mLevel.SetResConfig("f", "p", "m", "c", "l", row.text);
    EXPECT_EQ(mLevel.GetExcludedComponents(), row.stored) << row.text;
    pugi::xml_document document;
    pugi::xml_node config = document.append_child("config");
    mLevel.SaveBatchConfig(config);
    EXPECT_STREQ(config.child("batchconfig").attribute("objCompExclude").value(), row.written) << row.text;
  }
}

TEST_F(LevelBatches, AnEmptyExcludedNameMatchesNoComponent) {
  // Replaces the fixture's exclusions with an empty text, which is stored as one empty name. If
  // that matched, the rock would be left out.
  mLevel.SetResConfig("batches", "vrel", "Mesh", "canBatch", "lowRm", "");
  CLevelObject* group = Add(mRoot, "Zone", "group", 0);
  Add(group, "Rock", "a");
  mLevel.BuildBatches();
  EXPECT_EQ(BatchedLabels(), (std::set<std::string>{"a"}));
}

// Compares whole lines, so the order of the elements and of their attributes counts as well as
// their values.
TEST_F(LevelBatches, SavedElementsCarryEverySettingInOrder) {
  // The blank stands before the comma here, yet the list is written as "Light, Sound": it is
  // rebuilt from the trimmed names, not copied.
  mLevel.SetResConfig("batches", "vrel", "Mesh", "canBatch", "lowRm", "Light ,Sound");
  mLevel.SetResConfigFileName("..\\export\\res.cfg");
  mLevel.SetAnimStreamConfig("Anim", "Stream");
  pugi::xml_document document;
  pugi::xml_node config = document.append_child("config");
  mLevel.SaveBatchConfig(config);
  std::vector<std::string> written;
  for (pugi::xml_node element : config.children()) {
    std::string line = element.name();
    for (pugi::xml_attribute attribute : element.attributes())
      line += std::string(" ") + attribute.name() + "=" + attribute.value();
    written.push_back(line);
  }
  EXPECT_EQ(written, (std::vector<std::string>{
                         "resconfig filename=..\\export\\res.cfg",
                         "batchconfig enabled=true batchFolder=batches vrelBatchFileProp=vrel meshComp=Mesh "
                         "meshCanBatchProp=canBatch meshRmOnLowDeviceProp=lowRm objCompExclude=Light, Sound",
                         "animstream animComponent=Anim animStreamProp=Stream"}));
}

}  // namespace
