// The dynamic-occlusion export: the file of the level's occluder boxes, which
// nodes count as occluders, the removal of a stale file, the export flag,
// refused files, and the line display drawn in parts.
#include "DynamicOcclusionBuilder/DynamicOcclusionBuilder.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "editorSceneFixture.h"
#include "exportSceneFixture.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IBuffer.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
using lanthorn::test::MeshNode;
using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;
using orvane::core::aabbox3df;
using orvane::core::vector3df;

namespace {

// Golden files are read from below here. exports/Town.docc is compared byte for byte in two tests,
// both of which export a box from (0, 0, 0) to (100, 200, 300), so those numbers and that file
// have to change together.
const fs::path kData = fs::path(LANTHORN_TEST_DATA_DIR);

// Tests put nodes into the fixture's scene with AddObject, export through the one shared builder,
// and then judge three results: the file on disk, the boxes kept for display and the entries in
// the log.
class DynamicOcclusionTest : public lanthorn::test::ExportSceneFixture {
 protected:
  // The builder is the process's: a test starts and ends outside export, with
  // nothing shown (a level without a file keeps what an earlier one showed).
  DynamicOcclusionTest() { Reset(); }
  ~DynamicOcclusionTest() override { Reset(); }
  // The order matters. The load call turns export mode off but may itself show the level's file,
  // so the display is cleared after it. When the destructor calls this, the base fixture is not
  // yet destroyed, so a file left by the test can still be found and loaded.
  static void Reset() {
    Builder()->LoadLevelOccluders(false);
    Builder()->ClearDisplay();
  }
  static CDynamicOcclusionBuilder* Builder() { return CDynamicOcclusionBuilder::GetInstance(); }
  // The export call takes no path, so this is the name the tests expect the builder to work out
  // from the level by itself.
  fs::path File() const { return Scene() / "Town.docc"; }
  // Parses the exported file with the builder's own reader, which makes its callers check writing
  // and reading together. The check inside is an EXPECT because a gtest ASSERT cannot be used in a
  // function that returns a value; after a failed read the list may be empty, so callers assert
  // its size before they index it.
  std::vector<SOccluderBox> Written() const {
    const std::string bytes = ReadAll(File());
    std::vector<SOccluderBox> boxes;
    wxString reason;
    EXPECT_TRUE(CDynamicOcclusionBuilder::ReadOcclusionData(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                            bytes.size(), boxes, reason))
        << reason;
    return boxes;
  }
};

TEST_F(DynamicOcclusionTest, OneBoxWritesTheGoldenFileAndShowsIt) {
  AddObject(Node("occluder_wall", aabbox3df(vector3df(0, 0, 0), vector3df(100, 200, 300))));
  EXPECT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  EXPECT_EQ(ReadAll(File()), ReadAll(kData / "exports" / "Town.docc"));
  ASSERT_EQ(Builder()->GetDisplayedBoxes().size(), 1u);
  // For a box that is not turned, corner 6 is the one with the largest X, Y and Z, so this also
  // pins the corner order.
  EXPECT_EQ(Builder()->GetDisplayedBoxes()[0].Corners[6], vector3df(100, 200, 300));
}

TEST_F(DynamicOcclusionTest, NodeTurnedAboutZKeepsItsTurnedCorners) {
  // The pillar hangs below the object's own node, which stands at the origin.
  MeshNode* node = Node("occluder_pillar", aabbox3df(vector3df(-50, -50, 0), vector3df(50, 50, 10)));
  orvane::core::matrix4 turn;
  turn.setRotationDegrees(vector3df(0, 0, 45));
  // The turn is relative to the parent. As the parent stands at the origin unturned, it is the
  // turn in the level too.
  node->setRelativeTransformation(turn);
  MeshNode* object = Node("pillar", aabbox3df(vector3df(0, 0, 0), vector3df(1, 1, 1)));
  object->addChild(node);
  AddObject(object);
  ASSERT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  const std::vector<SOccluderBox> boxes = Written();
  ASSERT_EQ(boxes.size(), 1u);
  // Turned by 45 degrees, every corner lies on an axis, 50 * sqrt(2) away:
  // the corners of the box are not boxed again.
  const float reach = 50.0f * std::sqrt(2.0f);
  // The corner (50, 50) goes to X = 50 * cos 45 - 50 * sin 45 = 0 and Y = 50 * sin 45 + 50 * cos
  // 45, about 70.71. Boxing the turned corners again would give (70.71, 70.71), where neither
  // coordinate is 0, and the first check below would fail.
  for (const vector3df& corner : boxes[0].Corners) {
    // Corners land on different axes and sides, so the smaller and the larger absolute coordinate
    // are compared instead of X and Y by name.
    const float onAxis = std::min(std::fabs(corner.X), std::fabs(corner.Y));
    const float away = std::max(std::fabs(corner.X), std::fabs(corner.Y));
    EXPECT_NEAR(onAxis, 0.0f, 1e-3f);
    EXPECT_NEAR(away, reach, 1e-3f);
  }
  // Corner 4 opens the second ring, the upper one. A turn about Z leaves its height at 10.
  EXPECT_NEAR(boxes[0].Corners[4].Z, 10.0f, 1e-4f);
}

// One candidate node and what is expected of it. The scene of a case holds no other possible
// occluder, so whether the file exists tells whether this node was counted.
struct SOccluderCase {
  const char* name;
  const char* nodeName;
  uint32_t type;
  bool emptyBox;
  // Passed on for the whole object, not for the single node: an object without collision rules out
  // the nodes below it as well.
  bool collides;
  bool occludes;
};

// Makes gtest print a case by its name in failure messages instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const SOccluderCase& c) { return out << c.name; }

class OccluderNodeTest : public DynamicOcclusionTest, public testing::WithParamInterface<SOccluderCase> {};

TEST_P(OccluderNodeTest, OnlyCollidableMeshNodesNamedOccluderCount) {
  const SOccluderCase& c = GetParam();
  // A box made from a single point has no extent, which is what the case with the empty box needs;
  // the other cases share a unit cube.
  const aabbox3df box =
      c.emptyBox ? aabbox3df(vector3df(5, 5, 5)) : aabbox3df(vector3df(0, 0, 0), vector3df(1, 1, 1));
  // Under a node that is no occluder: children are reached in any case.
  MeshNode* parent = Node("group", aabbox3df(vector3df(0, 0, 0), vector3df(1, 1, 1)));
  parent->addChild(Node(c.nodeName, box, c.type));
  AddObject(parent, c.collides);
  // The export is expected to succeed in every case, also when nothing counts and no file appears.
  // Its result therefore says nothing about occluders, and the file has to be looked at.
  EXPECT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  EXPECT_EQ(fs::exists(File()), c.occludes);
}

// The first five cases are accepted: three spellings of the prefix and two further mesh kinds. The
// other five each break one condition. The name "occluder" alone is refused, so the underscore is
// part of the prefix. The names given to the cases must be unique and made of letters, digits or
// underscores, because gtest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(
    Nodes, OccluderNodeTest,
    testing::Values(
        SOccluderCase{"LowerCase", "occluder_a", orvane::scene::ESNT_COLLADA_MESH, false, true, true},
        SOccluderCase{"MixedCase", "Occluder_B", orvane::scene::ESNT_COLLADA_MESH, false, true, true},
        SOccluderCase{"UpperCase", "OCCLUDER_c", orvane::scene::ESNT_COLLADA_MESH, false, true, true},
        SOccluderCase{"SkinKind", "occluder_s", orvane::scene::ESNT_COLLADA_SKIN_MESH, false, true, true},
        SOccluderCase{"VariantKind", "occluder_v", orvane::scene::ESNT_COLLADA_MESH_VARIANT, false, true,
                      true},
        SOccluderCase{"PrefixNotAtStart", "wall_occluder_x", orvane::scene::ESNT_COLLADA_MESH, false, true,
                      false},
        SOccluderCase{"NameShorterThanPrefix", "occluder", orvane::scene::ESNT_COLLADA_MESH, false, true,
                      false},
        SOccluderCase{"NotAMeshNode", "occluder_e", orvane::scene::ESNT_EMPTY, false, true, false},
        SOccluderCase{"EmptyBox", "occluder_p", orvane::scene::ESNT_COLLADA_MESH, true, true, false},
        SOccluderCase{"TemplateWithoutCollision", "occluder_n", orvane::scene::ESNT_COLLADA_MESH, false,
                      false, false}),
    [](const testing::TestParamInfo<SOccluderCase>& info) { return std::string(info.param.name); });

// A model file's geometry becomes an unnamed mesh node below the model's
// named node; a mesh node's own name, when it has one, decides. A holder that
// is not a model node lends no name.
struct SHeldMeshCase {
  const char* name;
  const char* holderName;
  // A model node or an empty node, neither of which is a mesh node. The holder can lend its name
  // but is not an occluder itself.
  uint32_t holderType;
  const char* meshName;
  bool occludes;
};

std::ostream& operator<<(std::ostream& out, const SHeldMeshCase& c) { return out << c.name; }

class HeldMeshNodeTest : public DynamicOcclusionTest, public testing::WithParamInterface<SHeldMeshCase> {};

TEST_P(HeldMeshNodeTest, AnUnnamedMeshNodeGoesByTheNameOfItsHolder) {
  const SHeldMeshCase& c = GetParam();
  // The holder's box is a unit cube while the mesh below it has the size of the golden file's box.
  // The comparison at the end thus proves that the exported corners come from the mesh and not
  // from the holder.
  MeshNode* holder =
      Node(c.holderName, aabbox3df(vector3df(0, 0, 0), vector3df(1, 1, 1)), c.holderType);
  holder->addChild(Node(c.meshName, aabbox3df(vector3df(0, 0, 0), vector3df(100, 200, 300))));
  AddObject(holder);
  EXPECT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  EXPECT_EQ(fs::exists(File()), c.occludes);
  if (c.occludes) {
    EXPECT_EQ(ReadAll(File()), ReadAll(kData / "exports" / "Town.docc"));
  }
}

// The first case is the accepted one. The others change the holder's name, the mesh's name and the
// holder's kind in turn; the differing letter case of the prefix plays no part, as the suite above
// shows.
INSTANTIATE_TEST_SUITE_P(
    Nodes, HeldMeshNodeTest,
    testing::Values(
        SHeldMeshCase{"UnnamedUnderOccluder", "Occluder_Tower", orvane::scene::ESNT_COLLADA_NODE, "", true},
        SHeldMeshCase{"UnnamedUnderOther", "tower", orvane::scene::ESNT_COLLADA_NODE, "", false},
        SHeldMeshCase{"NamedUnderOccluder", "occluder_tower", orvane::scene::ESNT_COLLADA_NODE, "window", false},
        SHeldMeshCase{"UnnamedUnderNonModelHolder", "occluder_x", orvane::scene::ESNT_EMPTY, "", false}),
    [](const testing::TestParamInfo<SHeldMeshCase>& info) { return std::string(info.param.name); });

TEST_F(DynamicOcclusionTest, LevelWithoutOccludersRemovesTheEarlierFileAndClearsTheDisplay) {
  MeshNode* node = Node("occluder_wall", aabbox3df(vector3df(0, 0, 0), vector3df(1, 1, 1)));
  AddObject(node);
  ASSERT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  ASSERT_TRUE(fs::exists(File()));
  // Makes sure that there is something on display, as otherwise the check for an empty display at
  // the end would prove nothing.
  ASSERT_EQ(Builder()->GetDisplayedBoxes().size(), 1u);

  // Renaming the node in place changes nothing else in the scene, so the name alone decides the
  // second export.
  node->setName("wall");
  EXPECT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_TRUE(Builder()->GetDisplayedBoxes().empty());
  // Having no occluders may be worth a warning, but it must not be logged as an error.
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
}

// Each export says what became of the file: written with its occluders,
// not written, or an earlier one removed.
TEST_F(DynamicOcclusionTest, TheLogTellsWhatBecameOfTheFile) {
  // The log is not cleared between the three exports, so the counts below run over the whole test.
  const wxString path = wxString::FromUTF8(File().string());
  const wxString none = "Export dynamic occlusion: the level has no occluders; no file is written.";
  const wxString removed =
      "Export dynamic occlusion: the level has no occluders; the earlier file \"" + path + "\" is removed.";
  // The count covers both nodes, the renamed wall and the tower added before the second export.
  const wxString written = "Exported dynamic occlusion to file \"" + path + "\": 2 occluders";
  MeshNode* wall = Node("wall", aabbox3df(vector3df(0, 0, 0), vector3df(1, 1, 1)));
  AddObject(wall);
  EXPECT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, none), 1) << Entries();

  wall->setName("occluder_wall");
  MeshNode* tower = Node("occluder_tower", aabbox3df(vector3df(0, 0, 0), vector3df(2, 2, 2)));
  AddObject(tower);
  EXPECT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  ASSERT_TRUE(fs::exists(File()));
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, written), 1) << Entries();

  wall->setName("wall");
  tower->setName("tower");
  EXPECT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, removed), 1) << Entries();
  // Still 1, from the first export: when an earlier file is removed, the message about the removal
  // replaces this one and does not join it.
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, none), 1) << Entries();
}

TEST_F(DynamicOcclusionTest, ExportFlagWritesTheFileWithoutLoadingIt) {
  // Passing true switches the builder to export mode, which lasts until a later call passes false.
  Builder()->LoadLevelOccluders(true);
  AddObject(Node("occluder_wall", aabbox3df(vector3df(0, 0, 0), vector3df(100, 200, 300))));
  EXPECT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  EXPECT_TRUE(fs::exists(File()));
  // Without the flag the same export would have left one box on display, as the first test shows.
  EXPECT_TRUE(Builder()->GetDisplayedBoxes().empty());

  // Outside export the level load shows the file; a level without a file
  // keeps what was shown.
  Builder()->LoadLevelOccluders(false);
  EXPECT_EQ(Builder()->GetDisplayedBoxes().size(), 1u);
  // No file was exported under this level name. The box that stays on display is the one loaded
  // for the level before, which is why Reset clears the display explicitly.
  NameLevel("Village");
  Builder()->LoadLevelOccluders(false);
  EXPECT_EQ(Builder()->GetDisplayedBoxes().size(), 1u);
}

TEST_F(DynamicOcclusionTest, FileThatCannotBeWrittenIsAnErrorAndAFailure) {
  AddObject(Node("occluder_wall", aabbox3df(vector3df(0, 0, 0), vector3df(1, 1, 1))));
  // With the scene's directory gone the file cannot be created. File() still gives the path, since
  // it only joins names.
  fs::remove_all(Scene());
  EXPECT_FALSE(Builder()->ExportDynamicOcclusion());
  const wxString path = wxString::FromUTF8(File().string());
  EXPECT_EQ(
      Count(SLogEntry::KIND_ERROR,
            "[CDynamicOcclusionBuilder::ExportDynamicOcclusion()]can't open or create file " + path + "."),
      1)
      << Entries();
  // The wall was a valid occluder, but a failed write must not put its box on display.
  EXPECT_TRUE(Builder()->GetDisplayedBoxes().empty());
}

// Builds the 12-byte file header by hand, lowest byte first whatever the machine's byte order: a
// count of 2 becomes the bytes 2, 0, 0, 0. The builder's writer is left out on purpose here, as
// these headers have to be wrong.
std::string Header(uint32_t magic, uint32_t version, uint32_t count) {
  std::string bytes;
  for (uint32_t value : {magic, version, count})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

struct SBadFileCase {
  const char* name;
  std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const SBadFileCase& c) { return out << c.name; }

class BadOcclusionFileTest : public DynamicOcclusionTest, public testing::WithParamInterface<SBadFileCase> {};

// A good export comes first, so that one box is on display and the refusal can be seen to leave it
// alone. The bad bytes then replace the very file that was just written.
TEST_P(BadOcclusionFileTest, IsRefusedWithAWarningAndTheDisplayKept) {
  AddObject(Node("occluder_wall", aabbox3df(vector3df(0, 0, 0), vector3df(1, 1, 1))));
  ASSERT_TRUE(Builder()->ExportDynamicOcclusion()) << Entries();
  ASSERT_EQ(Builder()->GetDisplayedBoxes().size(), 1u);
  WriteAll(File(), GetParam().bytes);
  // The export has logged entries of its own. Clearing them lets the check below demand exactly
  // one entry from the load.
  mLog.Clear();
  EXPECT_FALSE(Builder()->LoadOcclusionFile(wxString::FromUTF8(File().string())));
  ASSERT_EQ(mLog.GetEntries().size(), 1u);
  EXPECT_EQ(mLog.GetEntries()[0]->m_kind, SLogEntry::KIND_WARNING);
  // The cases fail for different reasons, so the test fixes just the common beginning of the text.
  EXPECT_TRUE(mLog.GetEntries()[0]->m_text.StartsWith("The occlusion file ")) << Entries();
  EXPECT_EQ(Builder()->GetDisplayedBoxes().size(), 1u);
}

// One box takes 96 bytes in the file: 8 corners of 3 floats, 4 bytes each. The contents do not
// matter to these cases, only the length.
const std::string kOneBox(96, '\0');

// Each case has a single defect. The first stops at 11 of the 12 header bytes. A count of 2 needs
// 192 bytes of boxes where 96 follow, and the cut box has 95. The huge count would need about 412
// GB, so the count has to be checked against the file's size before memory is reserved for it.
INSTANTIATE_TEST_SUITE_P(
    Files, BadOcclusionFileTest,
    testing::Values(SBadFileCase{"ShorterThanItsHeader", Header(0x43434F44u, 20131113u, 0).substr(0, 11)},
                    SBadFileCase{"WrongMagic", Header(0x43434F45u, 20131113u, 1) + kOneBox},
                    SBadFileCase{"WrongVersion", Header(0x43434F44u, 20131112u, 1) + kOneBox},
                    SBadFileCase{"CountPastTheEnd", Header(0x43434F44u, 20131113u, 2) + kOneBox},
                    SBadFileCase{"LastBoxCut", Header(0x43434F44u, 20131113u, 1) + kOneBox.substr(0, 95)},
                    SBadFileCase{"HugeCount", Header(0x43434F44u, 20131113u, 0xFFFFFFFFu) + kOneBox}),
    [](const testing::TestParamInfo<SBadFileCase>& info) { return std::string(info.param.name); });

// The display on a recording driver.
class OcclusionDisplayTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  // Registers a renderer on the recording driver under the built-in unlit material without depth,
  // borrowed from a test material, so that the display's lines have a material to be drawn with.
  OcclusionDisplayTest() {
    const orvane::video::CMaterialPtr material = orvane::test::makeTestMaterial(
        m_driver.get(),
        orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_NON_TEXTURED_NO_DEPTH),
        orvane::test::ETestMaterialKind::SOLID);
    m_driver->getMaterialRendererManager()->setBuiltinMaterialRenderer(
        orvane::video::EBMR_UNLIT_NON_TEXTURED_NO_DEPTH, material->getMaterialRenderer());
    Builder()->LoadLevelOccluders(false);
  }
  // The builder outlives the test and keeps its show flag. The drawing test expects the lines to
  // be hidden at its start.
  ~OcclusionDisplayTest() override { Builder()->SetShowOccluders(false); }
  static CDynamicOcclusionBuilder* Builder() { return CDynamicOcclusionBuilder::GetInstance(); }
  lanthorn::test::ScopedTempDir m_dir{"lanthorn-occlusion-display"};
};

TEST_F(OcclusionDisplayTest, MoreThan8192BoxesAreDrawnInPartsOfGreenLines) {
  // 8192 boxes of 8 corners make 65536 vertices, as many as 16-bit indices can address. One box
  // more is the smallest count that needs a second mesh.
  std::vector<SOccluderBox> boxes(8193);
  // Each corner holds its box number in X and its corner number in Y, so a vertex found in a mesh
  // can be traced back to its source.
  for (size_t k = 0; k < boxes.size(); ++k)
    for (int c = 0; c < 8; ++c)
      boxes[k].Corners[c] = vector3df(static_cast<float>(k), static_cast<float>(c), 0);
  const std::vector<uint8_t> bytes = CDynamicOcclusionBuilder::WriteOcclusionData(boxes);
  const fs::path file = m_dir.path() / "many.docc";
  WriteAll(file, std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(Builder()->LoadOcclusionFile(wxString::FromUTF8(file.string())));

  const auto& meshes = Builder()->GetDisplayMeshes();
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0]->getVertexCount(), 65536u);
  // A box has 12 edges, and a line list takes two indices for each, hence 24.
  EXPECT_EQ(meshes[0]->getPrimitiveStream().getIndexCount(), 8192u * 24u);
  EXPECT_EQ(meshes[0]->getPrimitiveStream().getPrimitiveType(), orvane::video::EPT_LINES);
  EXPECT_EQ(meshes[1]->getVertexCount(), 8u);
  EXPECT_EQ(meshes[1]->getPrimitiveStream().getIndexCount(), 24u);

  // The second part starts its indices again at 0: the ring of corners 0-3,
  // the ring 4-7, then the edges joining them.
  {
    orvane::video::SMappedConstBuffer indices(meshes[1]->getPrimitiveStream().getIndexBuffer());
    ASSERT_NE(indices.getData(), nullptr);
    const auto* index = static_cast<const uint16_t*>(indices.getData());
    const std::vector<uint16_t> expected = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6,
                                            6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    EXPECT_EQ(std::vector<uint16_t>(index, index + 24), expected);
  }
  {
    const auto& positions = meshes[1]->getVertexStreams()->getPositionStream();
    orvane::video::SMappedConstBuffer vertices(positions.getBuffer());
    ASSERT_NE(vertices.getData(), nullptr);
    const auto* vertex = static_cast<const SColoredVertex*>(vertices.getData());
    // Vertex 3 of the second mesh is corner 3 of box 8192, counted from 0, so its position must be
    // (8192, 3, 0).
    EXPECT_EQ(vertex[3].Position, vector3df(8192, 3, 0));
    EXPECT_EQ(vertex[3].Color, orvane::video::SColor(255, 0, 200, 0));
  }

  // Drawn only when shown, 10 units above the level.
  Builder()->Render();
  EXPECT_TRUE(m_driver->recordsOf(orvane::test::SSceneRecord::DRAW).empty());
  Builder()->SetShowOccluders(true);
  Builder()->Render();
  const auto draws = m_driver->recordsOf(orvane::test::SSceneRecord::DRAW);
  // One draw for each of the two meshes, both from the second Render call, since the first
  // recorded none.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].Matrix.getTranslation(), vector3df(0, 0, 10));
}

TEST_F(OcclusionDisplayTest, DriverGoingDropsTheBoxesAndTheirMeshes) {
  const std::vector<uint8_t> bytes = CDynamicOcclusionBuilder::WriteOcclusionData({SOccluderBox{}});
  const fs::path file = m_dir.path() / "one.docc";
  WriteAll(file, std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(Builder()->LoadOcclusionFile(wxString::FromUTF8(file.string())));
  ASSERT_EQ(Builder()->GetDisplayMeshes().size(), 1u);
  // Meshes belong to the driver that made them. Taking the driver away must make the builder let
  // go of them, and of the boxes they were built from.
  m_device.SetVideoDriver(nullptr);
  EXPECT_TRUE(Builder()->GetDisplayMeshes().empty());
  EXPECT_TRUE(Builder()->GetDisplayedBoxes().empty());
}

}  // namespace
