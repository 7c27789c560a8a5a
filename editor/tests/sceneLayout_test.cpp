// The scene layout tool without its window: objects made from the tagged
// nodes of the level's meshes (loaded from binary COLLADA files), the group
// that gathers them, and the object excretion map file that remembers the
// processed sources and marks what is to be removed.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/SceneLayoutWindow.h"
#include "Solution/Solution.h"
#include "bdaeWriter.h"
#include "editorSceneFixture.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "levelObjectFixture.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace scenelayout_test {

namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;
namespace fs = std::filesystem;
using orvane::core::vector3df;

// The ship model: "hull" { "spawn_1" at (1, 2, 3) { "spawn_1_child" at
// (0, 0, 1) }, "mast" { "spawn_2" at (5, 0, 0) }, "spa" }.
std::string ShipDocument() {
  // Builds the file's bytes in memory. The writer hands out places for the records, which the code
  // then fills with ids, names and transforms. The nesting made here decides what the layout tool
  // finds, so changing a node or its position changes the expected positions in most tests below.
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place hull = doc.visualScene(scenes, "scene", 1);
  doc.node(hull, "hull", "hull");
  // The three children lie one after another and the place returned is the first one's, so the
  // second and third are one and two node sizes further on.
  const bdae::Place parts = doc.children(hull, 3);
  const bdae::Place spawn1 = parts, mast = parts.at(format::kNodeSize), short_ = parts.at(2 * format::kNodeSize);
  doc.node(spawn1, "spawn_1", "spawn_1");
  bdae::NodeTransform at;
  at.position[0] = 1;
  at.position[1] = 2;
  at.position[2] = 3;
  bdae::SetNodeTransform(doc, spawn1, at);
  // The child's transform is relative to its parent: (0, 0, 1) under (1, 2, 3) puts it at (1, 2,
  // 4) in the ship's own space, which is where the tests expect its object.
  const bdae::Place child = doc.children(spawn1, 1);
  doc.node(child, "spawn_1_child", "spawn_1_child");
  bdae::NodeTransform up;
  up.position[2] = 1;
  bdae::SetNodeTransform(doc, child, up);
  doc.node(mast, "mast", "mast");
  const bdae::Place spawn2 = doc.children(mast, 1);
  doc.node(spawn2, "spawn_2", "spawn_2");
  bdae::NodeTransform side;
  side.position[0] = 5;
  bdae::SetNodeTransform(doc, spawn2, side);
  // This name is the start of "spawn" but two letters short of it, so a comparison that stopped at
  // the end of the node's name would wrongly match it.
  doc.node(short_, "spa", "spa");
  // Refers by id to the visual scene named "scene" above; the two names have to agree.
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// Members are made in the order declared and destroyed in reverse, and several depend on that. The
// temporary folder comes first because the working directory lies in it, and the world comes
// before the references into it and before the solution. The constructor's body then fills the
// file managers and writes the ship model, so a test needs just Open and some ships before it
// applies a layout.
class SceneLayout : public lanthorn::test::CEditorSceneFixture {
 protected:
  SceneLayout() {
    mFileSystem = new orvane::io::CTbxFileSystem();
    mFiles = new orvane::collada::CResFileManager(mFileSystem);
    mStreaming = new orvane::collada::CColladaAnimationStreamingManager;
    mShipFile = (mDir.path() / "ship.bdae").string();
    // Not an ASSERT, which returns from the function it stands in and cannot be used in a
    // constructor.
    EXPECT_TRUE(bdae::WriteFile(mShipFile, ShipDocument()));
    // Opening a solution reads the editor's built-in components last.
    SLibraryFiles files;
    // Two folders up from the test data, then "samples": test data in /a/b/c gives /a/samples.
    files.builtinFolder = wxString::FromUTF8(
        (fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples").string());
    mObjects.SetLibraryFiles(files);
  }
  // The body runs before any member is destroyed, so the solution closes and the loaded files are
  // dropped while the level, the managers and the file system still exist.
  ~SceneLayout() override {
    mSolution.Close();
    if (mFiles) mFiles->unloadAll();
  }

  // A solution (with or without an export folder), the level "dock" beside
  // it and the templates "Ship" (the model) and "Marker" (no mesh).
  void Open(const char* exportPath = nullptr, bool withTemplates = true) {
    const fs::path file = mDir.path() / "game.lvs";
    // Null and an empty string make different files: null leaves out the levels element
    // altogether, while "" writes it with an empty export_lvc_path. The map path test needs both.
    lanthorn::test::WriteAll(file, exportPath ? std::string("<solution><levels export_lvc_path=\"") + exportPath +
                                                    "\"/></solution>"
                                              : std::string("<solution/>"));
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on without
    // a level path or templates.
    ASSERT_TRUE(mSolution.Open(wxString::FromUTF8(file.string()))) << mWorld.Entries();
    // No level file is written here: the tests build the level in memory. The path still matters,
    // because the map's name, dock_Excretion.xml, is taken from it.
    mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "dock.lv").string()));
    // Lets a test open several solutions in turn without adding the same two templates again.
    if (!withTemplates) return;
    AddTemplate("Ship", mShipFile.c_str());
    AddTemplate("Marker", nullptr);
  }
  void AddTemplate(const char* name, const char* mesh) {
    auto* tmpl = new CGameObjectTemplate(name, "");
    tmpl->AddProperty(CreateProperty("Position", "vector3d", "0, 0, 0", "SYNC_POSITION", "", "", ""));
    tmpl->AddProperty(CreateProperty("Rotation", "vector3d", "0, 0, 0", "SYNC_ROTATION", "", "", ""));
    tmpl->AddProperty(CreateProperty("Scale", "vector3d", "1, 1, 1", "SYNC_SCALE", "", "", ""));
    // Without a mesh, as for "Marker", an object has no nodes to search. The objects a layout
    // makes therefore add no tagged nodes of their own to the next Apply.
    if (mesh) tmpl->AddProperty(CreateProperty("Mesh", "string", mesh, "SYNC_MESHFILE", "", "", ""));
    mObjects.AddTemplate(tmpl);
  }
  // A ship at the position under the parent (the root by default), its
  // mesh loaded.
  CLevelObject* AddShip(const vector3df& position, CLevelObject* parent = nullptr) {
    // CreateRoot runs again for each ship added without a parent; tests with several ships rely on
    // the later calls keeping the root and what already hangs under it.
    CLevelObject* ship = mLevel.CreateObject(parent ? parent : mLevel.CreateRoot(), mObjects.FindTemplate("Ship"));
    // Recorded into the template, whose position a mesh load takes again.
    ship->SetPosition(position, false, true);
    // The layout tool reads the tagged nodes from the loaded mesh, so a ship without a scene node
    // would make later checks fail for a reason hard to see there.
    EXPECT_NE(ship->GetSceneNode(), nullptr);
    return ship;
  }
  // A ship whose mesh was never loaded: no scene node.
  CLevelObject* AddShipWithoutMesh(CLevelObject* parent) {
    CLevelObject* ship = mLevel.CreateObject(parent, mObjects.FindTemplate("Ship"));
    // The object keeps its template, and with it the mesh's file name, but has nothing loaded to
    // search. That sets it apart from a "Marker", which names no mesh at all.
    ship->SetSceneNode(nullptr);
    return ship;
  }
  // The root's children named name + "Group".
  std::vector<CLevelObject*> Groups(const wxString& tag) const {
    // Looks at direct children of the root and keeps their order. As a new group is added at the
    // end, index 0 is the oldest group and index 1 the one from the next Apply.
    std::vector<CLevelObject*> groups;
    for (CLevelObject* child : mLevel.GetRoot()->GetChildren())
      if (child->GetObjectName() == tag + "Group") groups.push_back(child);
    return groups;
  }
  // Keeps the order of the children, so the comparisons check the order in which the nodes were
  // visited as well as the places.
  static std::vector<vector3df> Positions(const CLevelObject* group) {
    std::vector<vector3df> positions;
    for (const CLevelObject* child : group->GetChildren()) positions.push_back(child->GetPosition());
    return positions;
  }
  // The tool's own path is the bare file name when the solution names no export folder; this is
  // the same file as an absolute path, as long as the fixture's folder is the working one.
  std::string MapPath() const { return (fs::current_path() / "dock_Excretion.xml").string(); }
  std::string MapText() const { return lanthorn::test::ReadAll(MapPath()); }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-scene-layout"};
  // A map without an export folder lies in the working directory.
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mDir.path()};
  // The level's singletons with the ids 1000..1999.
  lanthorn::test::SLevelWorld mWorld;
  // Shorthands into mWorld, which must therefore stay declared above them.
  CLevelManager& mLevel = mWorld.mLevel;
  CGameObjectsManager& mObjects = mWorld.mObjects;
  CSolution mSolution;
  // Declared before mFiles, which is built on it, so that the file system is released after the
  // resource manager.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> mFileSystem;
  boost::intrusive_ptr<orvane::collada::CResFileManager> mFiles;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> mStreaming;
  std::string mShipFile;
};

TEST_F(SceneLayout, ApplyMakesOneObjectPerTaggedNodeAtItsWorldPositionInANewGroup) {
  Open();
  CLevelObject* ship = AddShip(vector3df(10, 0, 0));
  // The progress lines go to standard output. The capture ends before the first check, as a
  // failure message printed meanwhile would be swallowed and compared with them.
  testing::internal::CaptureStdout();
  // The call is static and is given no level: it works on the current one, which mWorld provides,
  // and needs no window.
  SceneLayoutWindow::ApplyLayout("spawn", "Marker");
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console,
            "Process Apply spawn & Marker in the Whole Scene. Please wait...\n"
            "Process Apply spawn & Marker in the Whole Scene Finished\n");

  const std::vector<CLevelObject*> groups = Groups("spawn");
  ASSERT_EQ(groups.size(), 1u);
  CLevelObject* group = groups[0];
  // The new group goes behind the ship, at the end of the root's children; Groups depends on this
  // for its order.
  EXPECT_EQ(mLevel.GetRoot()->GetChildren().back(), group);
  // "spawn_1" and its own child both match; "spa" is shorter than the tag.
  EXPECT_EQ(Positions(group),
            (std::vector<vector3df>{vector3df(11, 2, 3), vector3df(11, 2, 4), vector3df(15, 0, 0)}));
  // Collected in the order of the children, because the map has to list the made objects in that
  // same order.
  std::vector<int> ids;
  for (const CLevelObject* made : group->GetChildren()) {
    EXPECT_EQ(made->GetObjectName(), "spawn");
    EXPECT_EQ(made->GetTemplateName(), "Marker");
    // Being a child of the group is not enough: the object must also be found by its id, since ids
    // are all the map stores.
    EXPECT_EQ(mLevel.GetObjectById(made->GetId()), made);
    ids.push_back(made->GetId());
  }
  // The file nests three levels: the group, the source object whose nodes were used, and the
  // objects made from it. The ship has three matching nodes but one Object entry.
  const std::string expected = "<?xml version=\"1.0\"?>\n<ObjectExcretionMap>\n\t<ObjectExcretion GroupID=\"" +
                               std::to_string(group->GetId()) + "\" GroupFlag=\"U\">\n\t\t<Object ObjectID=\"" +
                               std::to_string(ship->GetId()) + "\" ObjectFlag=\"U\">\n" +
                               "\t\t\t<Excretion ExcretionID=\"" + std::to_string(ids[0]) + "\" />\n" +
                               "\t\t\t<Excretion ExcretionID=\"" + std::to_string(ids[1]) + "\" />\n" +
                               "\t\t\t<Excretion ExcretionID=\"" + std::to_string(ids[2]) + "\" />\n" +
                               "\t\t</Object>\n\t</ObjectExcretion>\n</ObjectExcretionMap>\n";
  EXPECT_EQ(MapText(), expected);
}

TEST_F(SceneLayout, MapIsWrittenInAscendingIdsWithoutEmptyEntries) {
  Open();
  // Keyed by group id, then source id, with the list of made ids inside. Group 1 has no sources
  // and group 3 has one with nothing made, so both are left out. Group 5 keeps source 8 and loses
  // source 6. Group 9 is given with source 4 before 2 and written with 2 before 4.
  const ObjectExcretionMap map = {
      {9, {{4, {40, 41}}, {2, {20}}}},
      {3, {{7, {}}}},
      {1, {}},
      {5, {{8, {80}}, {6, {}}}},
  };
  const wxString path = wxString::FromUTF8((mDir.path() / "golden.xml").string());
  ASSERT_TRUE(SceneLayoutWindow::SaveExcretionMap(&mLevel, path, map));
  EXPECT_EQ(lanthorn::test::ReadAll(path.utf8_string()),
            "<?xml version=\"1.0\"?>\n"
            "<ObjectExcretionMap>\n"
            "\t<ObjectExcretion GroupID=\"5\" GroupFlag=\"U\">\n"
            "\t\t<Object ObjectID=\"8\" ObjectFlag=\"U\">\n"
            "\t\t\t<Excretion ExcretionID=\"80\" />\n"
            "\t\t</Object>\n"
            "\t</ObjectExcretion>\n"
            "\t<ObjectExcretion GroupID=\"9\" GroupFlag=\"U\">\n"
            "\t\t<Object ObjectID=\"2\" ObjectFlag=\"U\">\n"
            "\t\t\t<Excretion ExcretionID=\"20\" />\n"
            "\t\t</Object>\n"
            "\t\t<Object ObjectID=\"4\" ObjectFlag=\"U\">\n"
            "\t\t\t<Excretion ExcretionID=\"40\" />\n"
            "\t\t\t<Excretion ExcretionID=\"41\" />\n"
            "\t\t</Object>\n"
            "\t</ObjectExcretion>\n"
            "</ObjectExcretionMap>\n");
  // Read back, the same entries.
  ObjectExcretionMap read;
  // None of these ids belongs to an object of the level, yet the entries come back: with the flag
  // "U", loading does not ask whether the objects exist.
  ASSERT_TRUE(SceneLayoutWindow::LoadExcretionMap(&mLevel, path, read));
  EXPECT_EQ(read, (ObjectExcretionMap{{5, {{8, {80}}}}, {9, {{2, {20}}, {4, {40, 41}}}}}));
}

TEST_F(SceneLayout, MapLiesInTheSolutionsSceneFolderWhenItNamesAnExportFolder) {
  struct Case {
    const char* exportPath;
    std::string expected;
  };
  // The last case also serves the second half of the test: its solution is still open when Apply
  // runs, so "export" has to stay at the end. The map then goes to "scene" beside the solution
  // file, not into "export" itself.
  const Case cases[] = {
      {nullptr, "dock_Excretion.xml"},
      {"", "dock_Excretion.xml"},
      {"export", (mDir.path() / "scene" / "dock_Excretion.xml").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exportPath ? c.exportPath : "(none)");
    Open(c.exportPath, false);
    EXPECT_EQ(SceneLayoutWindow::GetExcretionMapPath(mLevel, *mSolution.GetSolutionFile()).utf8_string(),
              c.expected);
  }
  // Apply writes it there, making the folder.
  AddTemplate("Ship", mShipFile.c_str());
  AddTemplate("Marker", nullptr);
  AddShip(vector3df(0, 0, 0));
  SceneLayoutWindow::ApplyLayout("spawn", "Marker");
  EXPECT_TRUE(fs::exists(mDir.path() / "scene" / "dock_Excretion.xml"));
  EXPECT_FALSE(fs::exists(MapPath()));
}

TEST_F(SceneLayout, SecondApplySkipsRecordedSourcesAndTakesOnlyNewOnes) {
  Open();
  AddShip(vector3df(0, 0, 0));
  SceneLayoutWindow::ApplyLayout("spawn", "Marker");
  ASSERT_EQ(Groups("spawn").size(), 1u);
  // Counts the ship, the group and the three made objects, so a group taken off the root but left
  // registered in the level would show up below.
  const size_t objects = mLevel.GetObjects().size();

  // Nothing new: the second group stays empty and goes.
  SceneLayoutWindow::ApplyLayout("spawn", "Marker");
  EXPECT_EQ(Groups("spawn").size(), 1u);
  EXPECT_EQ(mLevel.GetObjects().size(), objects);

  // A ship added since goes into a second group; the first is untouched.
  CLevelObject* late = AddShip(vector3df(0, 100, 0));
  SceneLayoutWindow::ApplyLayout("spawn", "Marker");
  const std::vector<CLevelObject*> groups = Groups("spawn");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->GetChildren().size(), 3u);
  EXPECT_EQ(Positions(groups[1]),
            (std::vector<vector3df>{vector3df(1, 102, 3), vector3df(1, 102, 4), vector3df(5, 100, 0)}));
  ObjectExcretionMap map;
  ASSERT_TRUE(SceneLayoutWindow::LoadExcretionMap(&mLevel, MapPath(), map));
  // The file is written anew by each Apply, so two entries mean that the first group's record was
  // read and carried over.
  ASSERT_EQ(map.size(), 2u);
  // Indexing would add an empty entry for an unknown group, and the count of 0 then fails the
  // check.
  EXPECT_EQ(map[groups[1]->GetId()].count(late->GetId()), 1u);
}

TEST_F(SceneLayout, AFlagOtherThanURemovesThatSourcesObjectsAndProcessesItAgain) {
  Open();
  CLevelObject* ship = AddShip(vector3df(0, 0, 0));
  CLevelObject* other = AddShip(vector3df(50, 0, 0));
  SceneLayoutWindow::ApplyLayout("spawn", "Marker");
  ASSERT_EQ(Groups("spawn").size(), 1u);
  CLevelObject* first = Groups("spawn")[0];
  std::vector<int> shipMade, otherMade;
  // The ships stand at x = 0 and x = 50, so their objects lie at 1, 1, 5 and at 51, 51, 55; 40
  // parts the two sets.
  for (const CLevelObject* made : first->GetChildren())
    (made->GetPosition().X < 40 ? shipMade : otherMade).push_back(made->GetId());
  ASSERT_EQ(shipMade.size(), 3u);

  // The user marks the first ship's entry.
  std::string text = MapText();
  // The closing quote after the id keeps one id from matching the beginning of a longer one.
  const std::string entry = "ObjectID=\"" + std::to_string(ship->GetId()) + "\" ObjectFlag=\"U\"";
  const size_t at = text.find(entry);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, entry.size(), "ObjectID=\"" + std::to_string(ship->GetId()) + "\" ObjectFlag=\"D\"");
  lanthorn::test::WriteAll(MapPath(), text);

  SceneLayoutWindow::ApplyLayout("spawn", "Marker");
  // Looked up by id because the objects are gone by now. The null answers also show that the
  // objects made by the second Apply did not take over the freed ids.
  for (int id : shipMade) EXPECT_EQ(mLevel.GetObjectById(id), nullptr) << id;
  for (int id : otherMade) EXPECT_NE(mLevel.GetObjectById(id), nullptr) << id;
  const std::vector<CLevelObject*> groups = Groups("spawn");
  ASSERT_EQ(groups.size(), 2u);
  // Six objects less the marked ship's three. The ship's new objects go into a second group
  // instead of refilling this one.
  EXPECT_EQ(groups[0]->GetChildren().size(), 3u);
  EXPECT_EQ(Positions(groups[1]),
            (std::vector<vector3df>{vector3df(1, 2, 3), vector3df(1, 2, 4), vector3df(5, 0, 0)}));
  EXPECT_NE(mLevel.GetObjectById(other->GetId()), nullptr);
}

TEST_F(SceneLayout, ObjectsWithoutTemplateOrSceneNodeStillHaveTheirChildrenVisited) {
  Open();
  // Builds the chain root, object without template, ship without scene node, object without
  // template, loaded ship. Three objects in the result mean that the search passed through all the
  // links and that the unloaded ship gave none.
  CLevelObject* plainGroup = mLevel.CreateObject(mLevel.CreateRoot());
  CLevelObject* unloaded = AddShipWithoutMesh(plainGroup);
  mLevel.CreateObject(unloaded, nullptr);
  AddShip(vector3df(0, 0, 7), unloaded->GetChildren().front());
  SceneLayoutWindow::ApplyLayout("spawn", "Marker");
  ASSERT_EQ(Groups("spawn").size(), 1u);
  // The ship's (0, 0, 7) added to the nodes' places: (1, 2, 3) becomes (1, 2, 10).
  EXPECT_EQ(Positions(Groups("spawn")[0]),
            (std::vector<vector3df>{vector3df(1, 2, 10), vector3df(1, 2, 11), vector3df(5, 0, 7)}));
}

TEST_F(SceneLayout, NoTaggedNodeLeavesNoGroupButStillWritesTheMap) {
  Open();
  AddShip(vector3df(0, 0, 0));
  const size_t objects = mLevel.GetObjects().size();
  SceneLayoutWindow::ApplyLayout("nothing_", "Marker");
  EXPECT_TRUE(Groups("nothing_").empty());
  EXPECT_EQ(mLevel.GetObjects().size(), objects);
  // An empty map is still a complete file with its root element, which a later Apply can read.
  EXPECT_EQ(MapText(), "<?xml version=\"1.0\"?>\n<ObjectExcretionMap />\n");
}

TEST_F(SceneLayout, MapThatCannotBeWrittenIsLoggedAndTheObjectsStay) {
  Open();
  AddShip(vector3df(0, 0, 0));
  // A folder where the map file should be.
  fs::create_directory(MapPath());
  // The folder cannot be read as a map either, so this also shows that Apply goes on without an
  // earlier map.
  SceneLayoutWindow::ApplyLayout("spawn", "Marker");
  ASSERT_EQ(Groups("spawn").size(), 1u);
  EXPECT_EQ(Groups("spawn")[0]->GetChildren().size(), 3u);
  const std::string log = mWorld.Entries();
  EXPECT_NE(log.find("The object excretion map dock_Excretion.xml could not be written"), std::string::npos) << log;
}

// Damaged and hostile maps: nothing crashes, and nothing outside the groups
// the map records (an excretion under its own group, a group directly under
// the root) is deleted.
TEST_F(SceneLayout, DamagedMapsNeverDeleteOutsideTheirGroups) {
  Open();
  CLevelObject* ship = AddShip(vector3df(0, 0, 0));
  // Sits directly under the root, as a real group does, with a child made from the same template.
  // A damaged entry that was wrongly accepted could therefore really delete something here.
  CLevelObject* bystanderGroup = mLevel.CreateObject(mLevel.GetRoot());
  CLevelObject* bystander = mLevel.CreateObject(bystanderGroup, mObjects.FindTemplate("Marker"));
  const int root = mLevel.GetRoot()->GetId();
  const std::string shipId = std::to_string(ship->GetId());
  const std::string groupId = std::to_string(bystanderGroup->GetId());
  const std::string bystanderId = std::to_string(bystander->GetId());
  struct Case {
    const char* name;
    std::string text;
    // What LoadExcretionMap answers. True means that the XML and its root element could be read;
    // entries inside may still be skipped.
    bool readable;
  };
  // Repeats one entry until the text reaches 10u << 20, that is 10,485,760 bytes. Group 77777 is
  // not in the level and its flags are "U", so the case is about size alone.
  const std::string tenMegabytes = [] {
    std::string text = "<ObjectExcretionMap>";
    while (text.size() < 10u << 20) text += "<ObjectExcretion GroupID=\"77777\" GroupFlag=\"U\"><Object ObjectID=\"1\" ObjectFlag=\"U\"><Excretion ExcretionID=\"2\"/></Object></ObjectExcretion>";
    return text + "</ObjectExcretionMap>";
  }();
  // Several cases name the bystanders so that a lenient reader would delete them. The id with an
  // "x" behind it or a space before it would still give the group's number if parsed loosely, and
  // 99999999999999 does not fit a 32-bit int. The Object without an id lists a true child of its
  // group. In "unrelated objects" the entry for source 2 keeps the group's record from becoming
  // empty, which would remove the group.
  const std::vector<Case> cases = {
      {"truncated", "<ObjectExcretionMap><ObjectExcretion GroupID=\"" + groupId + "\" GroupFlag=\"X\"><Obj", false},
      {"no root", "<Other/>", false},
      {"no id attributes",
       "<ObjectExcretionMap><ObjectExcretion GroupFlag=\"X\"/><ObjectExcretion GroupID=\"" + groupId +
           "\" GroupFlag=\"U\"><Object ObjectFlag=\"X\"><Excretion ExcretionID=\"" + bystanderId +
           "\"/></Object><Object ObjectID=\"5\" ObjectFlag=\"U\"><Excretion/></Object></ObjectExcretion></ObjectExcretionMap>",
       true},
      {"comments and text",
       "<ObjectExcretionMap><!-- x -->text<ObjectExcretion GroupID=\"" + groupId +
           "\" GroupFlag=\"U\">more<!-- y --><Object ObjectID=\"" + shipId +
           "\" ObjectFlag=\"U\"><!-- z -->t<Excretion ExcretionID=\"1500\"/></Object></ObjectExcretion></ObjectExcretionMap>",
       true},
      {"non-numeric ids",
       "<ObjectExcretionMap><ObjectExcretion GroupID=\"" + groupId + "x\" GroupFlag=\"X\"/><ObjectExcretion GroupID=\" " +
           groupId + "\" GroupFlag=\"X\"/><ObjectExcretion GroupID=\"99999999999999\" GroupFlag=\"X\"/>"
           "<ObjectExcretion GroupID=\"\" GroupFlag=\"X\"/></ObjectExcretionMap>",
       true},
      {"the root's id", "<ObjectExcretionMap><ObjectExcretion GroupID=\"" + std::to_string(root) +
                            "\" GroupFlag=\"X\"><Object ObjectID=\"1\" ObjectFlag=\"X\"><Excretion ExcretionID=\"" +
                            groupId + "\"/></Object></ObjectExcretion></ObjectExcretionMap>",
       true},
      {"unrelated objects", "<ObjectExcretionMap><ObjectExcretion GroupID=\"" + shipId +
                                "\" GroupFlag=\"X\"><Object ObjectID=\"1\" ObjectFlag=\"X\"><Excretion ExcretionID=\"" +
                                bystanderId + "\"/></Object></ObjectExcretion><ObjectExcretion GroupID=\"" + groupId +
                                "\" GroupFlag=\"U\"><Object ObjectID=\"1\" ObjectFlag=\"X\"><Excretion ExcretionID=\"" +
                                shipId + "\"/></Object><Object ObjectID=\"2\" ObjectFlag=\"U\"><Excretion "
                                "ExcretionID=\"3\"/></Object></ObjectExcretion></ObjectExcretionMap>",
       true},
      {"10 MB", tenMegabytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lanthorn::test::WriteAll(MapPath(), c.text);
    // A new map for each case, so that no entries carry over to the next.
    ObjectExcretionMap map;
    EXPECT_EQ(SceneLayoutWindow::LoadExcretionMap(&mLevel, MapPath(), map), c.readable);
    EXPECT_EQ(mLevel.GetObjectById(ship->GetId()), ship);
    EXPECT_EQ(mLevel.GetObjectById(bystanderGroup->GetId()), bystanderGroup);
    EXPECT_EQ(mLevel.GetObjectById(bystander->GetId()), bystander);
    // The remaining cases and the part after the loop need the root, so losing it ends the test.
    ASSERT_NE(mLevel.GetRoot(), nullptr);
  }
  // A real group of the map with a marked entry next to a bystander: only
  // the group's own child goes.
  fs::remove(MapPath());
  // Works on a level without a map file: the 10 MB one left by the last case was removed just
  // before.
  SceneLayoutWindow::ApplyLayout("spawn", "Marker");
  CLevelObject* made = Groups("spawn").at(0);
  const int madeId = made->GetChildren().front()->GetId();
  lanthorn::test::WriteAll(MapPath(), "<ObjectExcretionMap><ObjectExcretion GroupID=\"" + std::to_string(made->GetId()) +
                                          "\" GroupFlag=\"U\"><Object ObjectID=\"" + shipId +
                                          "\" ObjectFlag=\"X\"><Excretion ExcretionID=\"" + std::to_string(madeId) +
                                          "\"/><Excretion ExcretionID=\"" + bystanderId +
                                          "\"/></Object></ObjectExcretion></ObjectExcretionMap>");
  ObjectExcretionMap map;
  // Loading is more than reading: it deletes the objects of marked entries from the level itself,
  // with no Apply needed.
  EXPECT_TRUE(SceneLayoutWindow::LoadExcretionMap(&mLevel, MapPath(), map));
  // The map lists just one of the group's three children. The other two go because the group does.
  EXPECT_EQ(mLevel.GetObjectById(madeId), nullptr);
  EXPECT_EQ(mLevel.GetObjectById(bystander->GetId()), bystander);
  // The group's entry was empty afterwards: the group went with it.
  EXPECT_TRUE(Groups("spawn").empty());
  EXPECT_TRUE(map.empty());
}

// The level's objects by the file name of their mesh, as the model layout
// tool looks its own model up.
class MeshFileLookup : public SceneLayout {};

TEST_F(MeshFileLookup, FolderAndCaseOfTheGivenPathDoNotMatter) {
  Open();
  CLevelObject* group = mLevel.CreateObject(mLevel.CreateRoot());
  CLevelObject* first = AddShip(vector3df(0, 0, 0), group);
  // Made after the first and also later in the tree, so the expected order holds whether the
  // search follows the tree or the order of creation.
  CLevelObject* second = AddShip(vector3df(1, 0, 0));
  // A ship whose mesh is not loaded shows nothing: never found.
  AddShipWithoutMesh(mLevel.GetRoot());
  mLevel.CreateObject(mLevel.GetRoot(), mObjects.FindTemplate("Marker"));
  struct Case {
    const char* path;
    size_t found;
  };
  // The last part of the path is compared whole and without regard to case, with both slashes as
  // separators. "ship.bda" is a mere beginning and "models/ship.bdae/x" ends in "x", so neither
  // matches; an empty path does not match the "Marker" without a mesh.
  const Case cases[] = {
      {"ship.bdae", 2},          {"models/ship.bdae", 2}, {"C:\\data\\ship.bdae", 2},
      {"SHIP.bdae", 2},          {"Ship.BDAE", 2},        {"ship.bda", 0},
      {"models/ship.bdae/x", 0}, {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<CLevelObject*> found;
    EXPECT_EQ(mLevel.FindObjectsByMeshFile(c.path, found), static_cast<int>(c.found));
    if (c.found == 2) {
      EXPECT_EQ(found, (std::vector<CLevelObject*>{first, second}));
    }
  }
  // Objects already in the list count too.
  std::vector<CLevelObject*> found{nullptr};
  // The answer is the length of the list, not the number added: the null already there and the two
  // ships make 3.
  EXPECT_EQ(mLevel.FindObjectsByMeshFile("ship.bdae", found), 3);
}

TEST_F(MeshFileLookup, ALevelOfItsRootAloneFindsNothing) {
  Open();
  std::vector<CLevelObject*> found;
  // The "Ship" template names this very file, but no object was made from it, and templates do not
  // count.
  EXPECT_EQ(mLevel.FindObjectsByMeshFile("ship.bdae", found), 0);
  EXPECT_TRUE(found.empty());
}

}  // namespace scenelayout_test
