// The built editor's navigation-mesh, dynamic-occlusion and collision switches
// on a copy of the sample solution, with and without a display: each exits 0
// and leaves the files of both levels in the solution's "scene" folder. The sample's quay,
// at the origin, holds a walkable "collide_" floor from (-800, -400) to
// (800, 400) at height 95, so its tiles are those of grid columns and rows 49
// and 50 (tiles of 20000 units from -1000000); the lighthouse, at
// (-650, -250, 100) in both levels, holds an "occluder_" box from
// (-80, -80, 0) to (80, 80, 480). These runs and the level export print only
// what the user must know: loading the levels (and their models' materials)
// raises no assertion, so no assertion text reaches standard output or error.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <gtest/gtest.h>

#include "bdaeWriter.h"
#include "bulletReader.h"
#include "childProcess.h"
#include "platform/dialogs.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProgramSamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";
const char* const kHarbourLevels[] = {"harbour_day", "harbour_night"};
const char* const kTiles[] = {"49x49", "49x50", "50x49", "50x50"};

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}

float LeFloat(const std::string& bytes, size_t at) {
  const uint32_t bits = Le32(bytes, at);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Every level's tiles, each a Detour version-4 tile with polygons, listed by
// file name alone in the level's list.
void CheckNavigationTiles(const fs::path& scene, const std::string& level) {
  const std::string list = lanthorn::test::ReadAll(scene / (level + "_NavMesh.xml"));
  EXPECT_NE(list.find("<nav_mesh_files>"), std::string::npos) << list;
  for (const char* tile : kTiles) {
    const std::string name = level + "_" + tile + ".nav";
    SCOPED_TRACE(name);
    const std::string bytes = lanthorn::test::ReadAll(scene / name);
    ASSERT_GE(bytes.size(), 96u);
    EXPECT_EQ(bytes.substr(0, 4), "VAND");
    EXPECT_EQ(Le32(bytes, 4), 4u);
    EXPECT_GE(Le32(bytes, 20), 1u) << "the floor gives the tile polygons";
    EXPECT_NE(list.find("<nv_file file_name=\"" + name + "\" />"), std::string::npos) << list;
  }
}

// Every level's one occluder: the lighthouse's box at the lighthouse.
void CheckOcclusionFile(const fs::path& scene, const std::string& level) {
  const std::string bytes = lanthorn::test::ReadAll(scene / (level + ".docc"));
  ASSERT_EQ(bytes.size(), 12u + 96u);
  EXPECT_EQ(bytes.substr(0, 4), "DOCC");
  EXPECT_EQ(Le32(bytes, 4), 20131113u);
  EXPECT_EQ(Le32(bytes, 8), 1u);
  const float first[3] = {-730.0f, -330.0f, 100.0f}, opposite[3] = {-570.0f, -170.0f, 580.0f};
  for (size_t axis = 0; axis < 3; ++axis) {
    EXPECT_FLOAT_EQ(LeFloat(bytes, 12 + 4 * axis), first[axis]) << "corner 0, axis " << axis;
    EXPECT_FLOAT_EQ(LeFloat(bytes, 12 + 6 * 12 + 4 * axis), opposite[axis]) << "corner 6, axis " << axis;
  }
}

// A part of the one shape of a ".bullet" file, as Bullet reads it back: the
// box of its vertices and its triangles.
struct SBulletPart {
  btVector3 low{1e9f, 1e9f, 1e9f};
  btVector3 high{-1e9f, -1e9f, -1e9f};
  int triangles = 0;
};

std::vector<SBulletPart> BulletParts(const fs::path& file) {
  std::vector<SBulletPart> parts;
  lanthorn::test::CBulletReader importer;
  if (!importer.loadFile(file.string().c_str()) || importer.getNumCollisionShapes() != 1) {
    ADD_FAILURE() << file << " does not hold one shape";
    return parts;
  }
  auto* shape = dynamic_cast<btBvhTriangleMeshShape*>(importer.getCollisionShapeByIndex(0));
  if (shape == nullptr) {
    ADD_FAILURE() << file << " holds no triangle mesh shape";
    return parts;
  }
  btStridingMeshInterface* mesh = shape->getMeshInterface();
  for (int p = 0; p < mesh->getNumSubParts(); ++p) {
    const unsigned char *vertices = nullptr, *indices = nullptr;
    int count = 0, stride = 0, indexStride = 0;
    PHY_ScalarType vertexType, indexType;
    SBulletPart& part = parts.emplace_back();
    mesh->getLockedReadOnlyVertexIndexBase(&vertices, count, vertexType, stride, &indices, indexStride,
                                           part.triangles, indexType, p);
    for (int v = 0; v < count && vertexType == PHY_FLOAT; ++v) {
      const float* xyz = reinterpret_cast<const float*>(vertices + static_cast<size_t>(v) * stride);
      part.low.setMin(btVector3(xyz[0], xyz[1], xyz[2]));
      part.high.setMax(btVector3(xyz[0], xyz[1], xyz[2]));
    }
    mesh->unLockReadOnlyVertexBase(p);
  }
  return parts;
}

// Every level's collision index names the area of the quay and the
// lighthouse (row 49, column 49: both stand within (-20000, -20000) to
// (0, 0)), and that area's shape holds the quay's floor.
void CheckCollisionFiles(const fs::path& scene, const std::string& level) {
  const std::string index = lanthorn::test::ReadAll(scene / (level + "_Collision.xml"));
  EXPECT_NE(index.find("<CollideArea ID=\"4949\" BoundMinX=\"-200\" BoundMinY=\"-200\" BoundMaxX=\"0\" "
                       "BoundMaxY=\"0\""),
            std::string::npos)
      << index;
  EXPECT_NE(index.find("BulletFile=\"" + level + "_49x49.bullet\" MaterialFile=\"" + level + "_49x49.mat\""),
            std::string::npos)
      << index;
  EXPECT_NE(lanthorn::test::ReadAll(scene / (level + "_49x49.mat")).find("<material id=\"0\""), std::string::npos);
  bool floorFound = false;
  for (const SBulletPart& part : BulletParts(scene / (level + "_49x49.bullet")))
    floorFound = floorFound || (part.low == btVector3(-800, -400, 95) && part.high == btVector3(800, 400, 95));
  EXPECT_TRUE(floorFound) << "no part holds the quay's floor";
}

struct SSwitchCase {
  const char* name;
  const char* flag;
  // The files the switch leaves in "scene" for one level.
  std::vector<std::string> (*files)(const std::string& level);
  void (*check)(const fs::path& scene, const std::string& level);
};

std::ostream& operator<<(std::ostream& out, const SSwitchCase& c) { return out << c.name; }

std::vector<std::string> NavigationFiles(const std::string& level) {
  std::vector<std::string> files;
  for (const char* tile : kTiles) files.push_back(level + "_" + tile + ".nav");
  files.push_back(level + "_NavMesh.xml");
  return files;
}

std::vector<std::string> OcclusionFiles(const std::string& level) { return {level + ".docc"}; }

std::vector<std::string> CollisionFiles(const std::string& level) {
  return {level + "_Collision.xml", level + "_49x49.bullet", level + "_49x49.mat"};
}

const SSwitchCase kSwitches[] = {
    {"NavMesh", "-enav", &NavigationFiles, &CheckNavigationTiles},
    {"DynamicOcclusion", "-edoc", &OcclusionFiles, &CheckOcclusionFile},
    {"Collisions", "-ecol", &CollisionFiles, &CheckCollisionFiles},
};

// Runs the switch on a copy of the sample (never on the repository's own
// files) in the folder, with the display removed or kept: it exits 0, finds
// every mesh and prints no assertion. Answers the copy's folder.
fs::path RunOnTheSample(const char* flag, bool display, const lanthorn::test::ScopedTempDir& folder) {
  const fs::path copy = folder.path() / "harbour";
  fs::copy(kProgramSamples, copy, fs::copy_options::recursive);
  std::map<std::string, std::optional<std::string>> environment{{"XDG_CONFIG_HOME", folder.path().string()}};
  if (!display) {
    environment["DISPLAY"] = std::nullopt;
    environment["WAYLAND_DISPLAY"] = std::nullopt;
  }
  std::string out, err;
  const std::optional<int> status =
      lanthorn::test::RunEditor({flag, (copy / "harbour.lvs").string()}, folder.path(), environment, &out, &err);
  EXPECT_EQ(status, 0) << out << err;
  for (const std::string* text : {&out, &err}) {
    EXPECT_EQ(text->find("Cannot load mesh"), std::string::npos) << *text;
    const size_t at = text->find("assert failed");
    EXPECT_EQ(at, std::string::npos) << text->substr(at == std::string::npos ? 0 : at, 300);
    EXPECT_EQ(text->find("Press BREAK to debug"), std::string::npos);
  }
  return copy;
}

// Runs the switch on the sample and checks the files it leaves in "scene".
void RunSwitchOnTheSample(const SSwitchCase& c, bool display) {
  lanthorn::test::ScopedTempDir folder("lanthorn-scene-batch");
  const fs::path copy = RunOnTheSample(c.flag, display, folder);

  std::vector<std::string> expected, written;
  for (const char* level : kHarbourLevels)
    for (const std::string& file : c.files(level)) expected.push_back(file);
  for (const fs::directory_entry& entry : fs::directory_iterator(copy / "scene"))
    if (entry.path().filename() != ".gitignore" && entry.path().filename() != "README.txt")
      written.push_back(entry.path().filename().string());
  std::sort(expected.begin(), expected.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, expected);
  for (const char* level : kHarbourLevels) {
    SCOPED_TRACE(level);
    c.check(copy / "scene", level);
  }
}

class SceneExportProgram : public testing::TestWithParam<SSwitchCase> {};

TEST_P(SceneExportProgram, WithoutADisplayTheSwitchExitsZeroAndWritesItsFiles) {
  RunSwitchOnTheSample(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Switches, SceneExportProgram, testing::ValuesIn(kSwitches),
                         [](const testing::TestParamInfo<SSwitchCase>& info) { return std::string(info.param.name); });

// A collision file that cannot be written fails the run: it exits 1 and
// says which file.
TEST(CollisionExportProgram, AFileThatCannotBeWrittenMakesTheRunExitOne) {
  lanthorn::test::ScopedTempDir folder("lanthorn-scene-batch");
  const fs::path copy = folder.path() / "harbour";
  fs::copy(kProgramSamples, copy, fs::copy_options::recursive);
  fs::create_directories(copy / "scene" / "harbour_night_49x49.bullet");
  std::string out, err;
  const std::optional<int> status = lanthorn::test::RunEditor(
      {"-ecol", (copy / "harbour.lvs").string()}, folder.path(),
      {{"XDG_CONFIG_HOME", folder.path().string()}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
      &out, &err);
  EXPECT_EQ(status, 1) << out << err;
  EXPECT_NE((out + err).find("[EXPORT COLLISION] Cannot create BulletFile \"harbour_night_49x49.bullet\""),
            std::string::npos)
      << out << err;
  EXPECT_TRUE(fs::is_regular_file(copy / "scene" / "harbour_day_49x49.bullet"));
}

// A small model: the node "collide_pad", a square of 200 units a side about
// its origin, flat, in two triangles.
std::string CollisionPadModel() {
  namespace bdae = lanthorn::test::bdae;
  bdae::DocumentWriter doc;
  bdae::MeshDescription mesh;
  mesh.sources.push_back({});
  mesh.vertexChunk =
      doc.rawChunk(bdae::Floats({-100, -100, 0, 100, -100, 0, 100, 100, 0, -100, 100, 0}), false);
  bdae::MeshGroup group;
  group.lastVertex = 3;
  group.indexCount = 6;
  group.indexChunk = doc.rawChunk(bdae::Indices16({0, 1, 2, 0, 2, 3}), false);
  mesh.groups.push_back(group);
  doc.geometry(doc.library(bdae::format::kRootGeometries, 1, bdae::format::kGeometrySize), "pad", "Pad",
               bdae::DescribedMeshChunk(doc, mesh, false));
  const bdae::Place scene =
      doc.visualScene(doc.library(bdae::format::kRootVisualScenes, 1, bdae::format::kVisualSceneSize), "scene", 1);
  doc.node(scene, "collide_pad", "collide_pad");
  doc.instance(doc.instances(scene, 1), bdae::kGeometry, bdae::GeometryInstance(doc, "#pad", {}, 0, true));
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// Runs "-ecol" on a copy of the sample whose day-level lighthouse, at
// (-650, -250, 100), has the pad model in the property given (the model
// file, or the collision model beside its own model); answers the triangles
// of the parts of its area's shape that lie where the pad stands: from
// (-750, -350) to (-550, -150) at height 100.
int PadTrianglesExported(const std::string& property) {
  lanthorn::test::ScopedTempDir folder("lanthorn-scene-batch");
  const fs::path copy = folder.path() / "harbour";
  fs::copy(kProgramSamples, copy, fs::copy_options::recursive);
  EXPECT_TRUE(lanthorn::test::bdae::WriteFile((copy / "content" / "common" / "meshes" / "pad.bdae").string(),
                                              CollisionPadModel()));
  const fs::path level = copy / "levels" / "harbour_day.lv";
  std::string text = lanthorn::test::ReadAll(level);
  const std::string lighthouse = "editorname=\"Lighthouse\"";
  const std::string empty = "<p name=\"" + property + "\" value=\"";
  const size_t at = text.find(empty, text.find(lighthouse));
  EXPECT_NE(text.find(lighthouse), std::string::npos);
  EXPECT_NE(at, std::string::npos) << property;
  if (at == std::string::npos) return -1;
  const size_t value = at + empty.size();
  text.replace(value, text.find('"', value) - value, "meshes\\pad.bdae");
  lanthorn::test::WriteAll(level, text);

  std::string out, err;
  const std::optional<int> status = lanthorn::test::RunEditor(
      {"-ecol", (copy / "harbour.lvs").string()}, folder.path(),
      {{"XDG_CONFIG_HOME", folder.path().string()}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
      &out, &err);
  EXPECT_EQ(status, 0) << out << err;
  EXPECT_EQ((out + err).find("Cannot load mesh"), std::string::npos) << out << err;

  int triangles = 0;
  for (const SBulletPart& part : BulletParts(copy / "scene" / "harbour_day_49x49.bullet"))
    if (part.low == btVector3(-750, -350, 100) && part.high == btVector3(-550, -150, 100)) triangles += part.triangles;
  return triangles;
}

// The pad as the lighthouse's own model: its "collide_" node is exported,
// both triangles where the lighthouse stands.
TEST(CollisionExportProgram, ACollideNodeOfAnObjectsModelIsExportedWhereTheObjectStands) {
  EXPECT_EQ(PadTrianglesExported("MeshFile"), 2);
}

// The pad as the lighthouse's collision model, beside its own model: its
// "collide_" node is exported in the same place, though the collision model
// hangs under the scene's root rather than in the object's node tree.
TEST(CollisionExportProgram, ACollideNodeOfAnObjectsCollisionModelIsExportedWhereTheObjectStands) {
  EXPECT_EQ(PadTrianglesExported("CollisionMesh"), 2);
}

// The level export loads both levels of the sample and their models.
TEST(LevelExportProgram, WithoutADisplayTheExportPrintsNoAssertion) {
  lanthorn::test::ScopedTempDir folder("lanthorn-scene-batch");
  RunOnTheSample("-elvs", false, folder);
}

// An export run with a display shows no window, but its levels load their
// models all the same.
class SceneExportProgramGui : public testing::TestWithParam<SSwitchCase> {};

TEST_P(SceneExportProgramGui, WithADisplayTheSwitchExitsZeroAndWritesItsFiles) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  RunSwitchOnTheSample(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Switches, SceneExportProgramGui, testing::ValuesIn(kSwitches),
                         [](const testing::TestParamInfo<SSwitchCase>& info) { return std::string(info.param.name); });

}  // namespace
