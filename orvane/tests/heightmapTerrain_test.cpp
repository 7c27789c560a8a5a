// The heightmap terrain node: grids loaded from TGA and PNG heightmaps (sizes,
// patches, levels, heights, orientation), smoothing, normals, texture scales,
// the transformation, attributes, levels of detail, stitched indices,
// drawing, cloning and refused heightmaps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "heightmapFileSupport.h"
#include "logCapture.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/io/CXMLAttributesReader.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CHeightmapTerrainSceneNode.h"
#include "attributesTestSupport.h"
#include "primitiveSceneSupport.h"
#include "support/recordingRegisterer.h"
#include "testSupport.h"

namespace orvane::scene {
namespace {

using test::SHeightmapPicture;

// The tests write small images into a temporary folder, load them into a terrain node and check
// the grid, vertex buffers and indices that it exposes. The source buffer holds the unscaled grid,
// while the render buffer holds what is drawn after scale, rotation, position and texture scales.
// Levels of detail are tested in two ways: through a camera and a registration pass, or by setting
// the patch levels by hand and calling buildIndices. Expected index lists are built from the
// node's own stitchedVertexIndex, whose snapping is checked against fixed numbers in tests of its
// own.
const video::SColor WHITE(255, 255, 255, 255);

// Joins a recording driver, a scene manager and a file system for one test. Googletest builds a
// new fixture for each test, so no node, camera or file carries over to the next.
class HeightmapTerrainTest : public ::testing::Test {
 protected:
  HeightmapTerrainTest()
      : driver(new test::CPrimitiveRecordingDriver),
        manager(new CSceneManager(nullptr, driver.get())),
        fileSystem(new io::CTbxFileSystem()) {
    driver->SceneManager = manager.get();
  }
  // Takes the camera from the manager and the manager from the driver while both are still alive;
  // the members are destroyed only after this body.
  ~HeightmapTerrainTest() override {
    manager->setActiveCamera(nullptr);
    driver->SceneManager = nullptr;
  }

  // The node joins the scene root without a heightmap, so its grid stays empty until load is
  // called. A patch side counts vertices: 17 means 16 quads along each edge.
  CHeightmapTerrainSceneNodePtr addNode(u32 mask = 0x4, s32 lodCount = 17, s32 patchSide = 17,
                                        const core::vector3df& position = core::vector3df(0, 0, 0),
                                        const core::quaternion& rotation = core::quaternion(),
                                        const core::vector3df& scale = core::vector3df(1, 1, 1)) {
    CHeightmapTerrainSceneNodePtr node(
        new CHeightmapTerrainSceneNode(fileSystem, -1, mask, lodCount, patchSide, position, rotation, scale));
    manager->getRootSceneNode()->addChild(node.get());
    return node;
  }
  // The extension picks the format, and writing a name again replaces the earlier file. The node
  // remembers the returned path as its heightmap name, and cloning or reading attributes opens it
  // again, so the file must still be there by then.
  std::string write(const SHeightmapPicture& picture, const std::string& name = "height.tga") {
    const std::filesystem::path path = folder.path() / name;
    if (path.extension() == ".png")
      EXPECT_TRUE(test::writeHeightmapPNG(path, picture));
    else
      test::writeHeightmapTGA(path, picture);
    return path.string();
  }
  // A file that cannot be opened is reported here and then passed on as null, which
  // buildFromHeightmap refuses by returning false.
  bool load(CHeightmapTerrainSceneNode& node, const std::string& path, s32 smoothing = 0) {
    io::IReadFilePtr file = fileSystem->createAndOpenFile(path.c_str());
    EXPECT_TRUE(file) << path;
    return node.buildFromHeightmap(file.get(), WHITE, smoothing);
  }
  // EXPECT is used because an ASSERT can only stand in a function that returns void; a failed load
  // is reported and the node is still returned.
  CHeightmapTerrainSceneNodePtr loaded(const SHeightmapPicture& picture, u32 mask = 0x4, s32 lodCount = 17,
                                       s32 patchSide = 17) {
    CHeightmapTerrainSceneNodePtr node = addNode(mask, lodCount, patchSide);
    EXPECT_TRUE(load(*node, write(picture)));
    return node;
  }
  // A camera at `position` looking at `target`, active, its frustum current.
  CCameraSceneNodePtr camera(const core::vector3df& position, const core::vector3df& target, f32 far = 3000.0f) {
    // The camera is not added to the scene graph, so its transformation and then its view and
    // frustum are refreshed by hand. moveCamera has to do the same after each change.
    CCameraSceneNodePtr camera(new CCameraSceneNode(-1, position, target));
    camera->setFarValue(far);
    camera->updateAbsoluteTransformation();
    camera->updateViewAndFrustum();
    manager->setActiveCamera(camera);
    return camera;
  }
  void moveCamera(CCameraSceneNode& camera, const core::vector3df& position, const core::vector3df& target) {
    camera.setPosition(position);
    camera.setTarget(target);
    camera.updateAbsoluteTransformation();
    camera.updateViewAndFrustum();
  }
  // With an active camera this pass also picks the patch levels and rewrites the indices. Several
  // tests call it just for that effect and ignore the returned entries.
  std::vector<CRecordingRegisterer::SEntry> registrations(ISceneNode& node) {
    return recordRegistrations(*manager, node);
  }
  // Levels come in patch order, row by row; 0 is the finest and -1 marks a culled patch.
  std::vector<s32> levels(const CHeightmapTerrainSceneNode& node) {
    std::vector<s32> out;
    for (const SHeightmapTerrainPatch& patch : node.getTerrainData().Patches) out.push_back(patch.LodLevel);
    return out;
  }
  // Changes the stored levels alone. The index buffer keeps its old content until buildIndices or
  // a registration pass runs.
  void setLevels(CHeightmapTerrainSceneNode& node, s32 level) {
    for (SHeightmapTerrainPatch& patch : node.getTerrainData().Patches) patch.LodLevel = level;
  }

  // Declared first and therefore destroyed last, so the image files outlive the node, the manager
  // and the file system.
  lanthorn::test::ScopedTempDir folder{"lanthorn-terrain"};
  // The driver must come before the manager, whose constructor takes its raw pointer. Destruction
  // runs the other way, so the manager is gone before the fixture lets go of the driver.
  boost::intrusive_ptr<test::CPrimitiveRecordingDriver> driver;
  CSceneManagerPtr manager;
  io::IFileSystemPtr fileSystem;
};

// Reads element `vertex` of the attribute's stream as `count` floats.
std::vector<f32> element(const CMeshBuffer& buffer, u32 attribute, u32 vertex, u32 count) {
  const video::SVertexStreamEntry* stream = buffer.getVertexStreams()->cfind(attribute);
  EXPECT_NE(buffer.getVertexStreams()->end(), stream);
  // The address is the start of the buffer plus the stream's offset plus one stride per vertex.
  // Widening the vertex number to 64 bits keeps the product from wrapping on large grids.
  const u8* data = static_cast<const u8*>(stream->Buffer->getData()) + stream->Offset + u64(vertex) * stream->Stride;
  std::vector<f32> out(count);
  std::memcpy(out.data(), data, count * sizeof(f32));
  return out;
}
core::vector3df vec(const std::vector<f32>& v) { return core::vector3df(v[0], v[1], v[2]); }
// The vertex before scale, rotation and position are applied: X is the grid row, Z the column and
// Y the height.
core::vector3df sourcePosition(const CHeightmapTerrainSceneNode& node, u32 vertex) {
  return vec(element(*node.getSourceBuffer(), video::EVA_POSITION, vertex, 3));
}
// The vertex as drawn, with the node's scale, rotation and position already worked into it.
core::vector3df renderPosition(const CHeightmapTerrainSceneNode& node, u32 vertex) {
  return vec(element(*node.getRenderBuffer(), video::EVA_POSITION, vertex, 3));
}

// The indices of the last pass.
std::vector<u32> writtenIndices(const CHeightmapTerrainSceneNode& node) {
  const video::CPrimitiveStream& primitives = node.getRenderBuffer()->getPrimitiveStream();
  const u8* data = static_cast<const u8*>(primitives.getIndexBuffer()->getData());
  std::vector<u32> out;
  // The buffer has room for each patch at its finest level, so the count of the last pass decides
  // where to stop; what lies beyond it does not belong to that pass. Both index widths are widened
  // to 32 bits so that lists compare alike.
  for (u32 i = 0; i < node.getWrittenIndexCount(); ++i)
    out.push_back(primitives.getIndexType() == video::EIT_32BIT ? reinterpret_cast<const u32*>(data)[i]
                                                                  : reinterpret_cast<const u16*>(data)[i]);
  return out;
}

TEST_F(HeightmapTerrainTest, IsOfTypeTerrAndHandsItselfToCullers) {
  struct SConsumer : ICullingDataConsumer {
    void consume(ISceneNode* node, u32 argument) override { Seen.push_back({node, argument}); }
    std::vector<std::pair<ISceneNode*, u32>> Seen;
  } consumer;
  CHeightmapTerrainSceneNodePtr node = addNode();
  // The bytes of this number, lowest first, are 74 65 72 72, the ASCII letters "terr".
  EXPECT_EQ(0x72726574u, node->getType());
  node->sendCullingData(consumer);
  EXPECT_EQ((std::vector<std::pair<ISceneNode*, u32>>{{node.get(), 0u}}), consumer.Seen);
}

TEST_F(HeightmapTerrainTest, GridPatchesIndexTypeAndRoomFollowTheHeightmapSize) {
  struct SCase {
    u32 Size;
    u32 Vertices;
    video::E_INDEX_TYPE IndexType;
    s32 PatchesPerSide;
    u32 IndexRoom;
  };
  // Patches per side are (size - 1) / 16 rounded down: 256 / 16 = 16, 128 / 16 = 8 and 99 / 16 =
  // 6. The 257 grid has 66049 vertices, more than 16-bit indices can address, so it needs 32-bit
  // ones. The room is six indices for each of a patch's 16 x 16 quads: 1536 x 256 patches =
  // 393216.
  const SCase cases[] = {
      {257, 66049, video::EIT_32BIT, 16, 393216},
      {129, 16641, video::EIT_16BIT, 8, 6 * 16 * 16 * 8 * 8},
      {100, 10000, video::EIT_16BIT, 6, 6 * 16 * 16 * 6 * 6},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.Size);
    CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(c.Size, c.Size));
    const SHeightmapTerrainData& grid = node->getTerrainData();
    EXPECT_EQ(s32(c.Size), grid.Size);
    EXPECT_EQ(c.Vertices, node->getRenderBuffer()->getVertexCount());
    EXPECT_EQ(c.Vertices, node->getSourceBuffer()->getVertexCount());
    const video::CPrimitiveStream& primitives = node->getRenderBuffer()->getPrimitiveStream();
    EXPECT_EQ(c.IndexType, primitives.getIndexType());
    EXPECT_EQ(video::EPT_TRIANGLES, primitives.getPrimitiveType());
    EXPECT_EQ(c.PatchesPerSide, grid.PatchesPerSide);
    EXPECT_EQ(size_t(c.PatchesPerSide * c.PatchesPerSide), grid.Patches.size());
    const u32 indexSize = c.IndexType == video::EIT_32BIT ? 4 : 2;
    EXPECT_EQ(c.IndexRoom * indexSize, primitives.getIndexBuffer()->getSize());
    EXPECT_EQ(4, grid.LodCount) << "17 levels asked for, cut to the patch size's 4";
    // The thresholds are squared distances: 17, 34, 68 and 85 units, the first being the patch
    // side.
    EXPECT_EQ((std::vector<f64>{289, 1156, 4624, 7225}), grid.LodThresholds);
  }
}

// Six patches of 16 quads cover rows and columns 0 to 96 of the 100. The last patch therefore
// starts at 5 x 16 = 80, and the node's box ends with the patches and not with the vertices.
TEST_F(HeightmapTerrainTest, RowsAndColumnsPastTheLastPatchBelongToNoPatch) {
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(100, 100));
  const core::aabbox3df& box = node->getBoundingBox();
  EXPECT_EQ(core::vector3df(0, 0, 0), box.MinCorner);
  EXPECT_EQ(core::vector3df(96, 0, 96), box.MaxCorner) << "rows and columns 97 to 99 are in no patch";
  EXPECT_EQ(core::aabbox3df(80, 0, 80, 96, 0, 96), node->getTerrainData().Patches.back().BoundingBox);
}

// In the rule below, q is the number of quads along a patch, its side less one. Side 11 gives q =
// 10 and 3 + 1 = 4 levels. Side 17 would get 5 by that rule but is held to 4. A request below the
// cap, such as 2, is kept as it is.
TEST_F(HeightmapTerrainTest, LevelCountIsCappedByThePatchSide) {
  struct SCase {
    s32 PatchSide;
    s32 Requested;
    s32 Expected;
  };
  // 9 to 129 as the engine always capped them; other sides at floor(log2 q) + 1.
  const SCase cases[] = {{9, 17, 3},  {17, 17, 4}, {33, 17, 5}, {65, 17, 6}, {129, 17, 7},
                         {17, 2, 2},  {11, 17, 4}, {5, 17, 3},  {2, 17, 1}, {100, 17, 7}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.PatchSide);
    CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(129, 129), 0x4, c.Requested, c.PatchSide);
    EXPECT_EQ(c.Expected, node->getTerrainData().LodCount);
    EXPECT_EQ(size_t(c.Expected), node->getTerrainData().LodThresholds.size());
  }
}

TEST_F(HeightmapTerrainTest, HeightsAreTheWeightedBrightnessOfTheTurnedImage) {
  // Image pixel (x, y) feeds grid row size - 1 - x, column y.
  SHeightmapPicture picture(4, 4);
  // With size 4, pixel (3, 0) goes to row 0, column 0, which is vertex 0, and (3, 1) to vertex 1.
  // Pixel (0, 2) goes to row 3, column 2, and (1, 3) to row 2, column 3. Swapped or mirrored axes
  // would move at least one of these heights.
  picture.set(3, 0, 255, 255, 255);
  picture.set(3, 1, 255, 0, 0);
  picture.set(0, 2, 0, 255, 0);
  picture.set(1, 3, 0, 0, 255);
  CHeightmapTerrainSceneNodePtr node = loaded(picture);
  EXPECT_EQ(255.0f, sourcePosition(*node, 0).Y) << "white";
  EXPECT_EQ(76.5f, sourcePosition(*node, 1).Y) << "pure red";
  // The weight is a float widened to double before the product, which is rounded to float once.
  // These comparisons are exact, so the expected value has to follow the same steps.
  EXPECT_EQ(f32(f64(0.59f) * 255.0), sourcePosition(*node, 3 * 4 + 2).Y) << "green";
  EXPECT_EQ(f32(f64(0.11f) * 255.0), sourcePosition(*node, 2 * 4 + 3).Y) << "blue";
  // Vertex 2 * 4 + 1 lies at row 2, column 1, which shows that X runs along the rows and Z along
  // the columns.
  EXPECT_EQ(core::vector3df(2, 0, 1), sourcePosition(*node, 2 * 4 + 1));
}

TEST_F(HeightmapTerrainTest, NonSquareImageReadsBlackBeyondItsHeight) {
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(4, 2, 255, 255, 255));
  ASSERT_EQ(4, node->getTerrainData().Size);
  // The image width sets the grid size. The columns come from the image's y, so with a height of 2
  // just columns 0 and 1 find pixels, and columns 2 and 3 get height 0.
  for (u32 r = 0; r < 4; ++r)
    for (u32 c = 0; c < 4; ++c) EXPECT_EQ(c < 2 ? 255.0f : 0.0f, sourcePosition(*node, r * 4 + c).Y) << r << c;
}

TEST_F(HeightmapTerrainTest, LoadsPngHeightmapsAndLogsTheGenerationTime) {
  test::LogCapture log;
  CHeightmapTerrainSceneNodePtr node = addNode();
  SHeightmapPicture picture(5, 5);
  picture.set(4, 0, 255, 0, 0);
  ASSERT_TRUE(load(*node, write(picture, "height.png")));
  EXPECT_EQ(76.5f, sourcePosition(*node, 0).Y);
  int found = 0;
  // Searching backwards from position 0 can match at the start alone, so this is a test for the
  // prefix.
  for (const auto& line : log.lines())
    if (line.text.rfind("Generated terrain data (5x5) in ", 0) == 0 && line.level == ELL_INFORMATION) {
      ++found;
      // For "0.0012 seconds" the point is at 1 and the space at 6, so 6 - 1 - 1 = 4 digits lie
      // between them.
      const std::string seconds = line.text.substr(std::strlen("Generated terrain data (5x5) in "));
      EXPECT_EQ(" seconds", seconds.substr(seconds.find(' ')));
      EXPECT_EQ(4u, seconds.find(' ') - seconds.find('.') - 1) << "four decimals: " << line.text;
    }
  EXPECT_EQ(1, found);
}

TEST_F(HeightmapTerrainTest, SmoothingAveragesInPlaceInsideTheBorder) {
  // Raised centres; a pass replaces each inner height by the mean of its four
  // neighbours, using the values already replaced in the same pass.
  SHeightmapPicture small(3, 3);
  small.set(1, 1, 200, 0, 0);
  small.set(1, 0, 100, 0, 0);
  CHeightmapTerrainSceneNodePtr node = addNode();
  // Pixel (1, 1) is the centre, vertex 4, at height 60, and pixel (1, 0) is vertex 3 at height 30.
  // The centre becomes (30 + 0 + 0 + 0) / 4 = 7.5; its own 60 does not count. Vertex 3 lies on the
  // border and keeps its 30.
  ASSERT_TRUE(load(*node, write(small), 1));
  const f32 top = f32(f64(0.3f) * 100.0);
  EXPECT_EQ(f32(0.25 * f64(top)), sourcePosition(*node, 4).Y);
  EXPECT_EQ(top, sourcePosition(*node, 3).Y) << "the border is kept";

  SHeightmapPicture wide(4, 4);
  wide.set(2, 1, 200, 0, 0);  // grid (1, 1)
  // Vertex (1, 1) starts at 60 with four neighbours at 0, so it drops to 0 first. Its neighbour
  // (1, 2) then reads that new 0. Averaging from a copy of the old heights would give it 60 / 4 =
  // 15 instead.
  ASSERT_TRUE(load(*node, write(wide, "wide.tga"), 1));
  const f32 raised = f32(f64(0.3f) * 200.0);
  EXPECT_EQ(0.0f, sourcePosition(*node, 1 * 4 + 1).Y);
  EXPECT_EQ(0.0f, sourcePosition(*node, 1 * 4 + 2).Y) << "(1, 2) saw the new (1, 1)";
  (void)raised;

  // Pixel (0, 0) lands on row 1, column 0, which is vertex 2. In a 2 x 2 grid each vertex is on
  // the border, so even three passes change nothing.
  SHeightmapPicture tiny(2, 2);
  tiny.set(0, 0, 200, 0, 0);
  ASSERT_TRUE(load(*node, write(tiny, "tiny.tga"), 3));
  EXPECT_EQ(raised, sourcePosition(*node, 2).Y) << "a 2 x 2 grid is not smoothed";
}

TEST_F(HeightmapTerrainTest, NormalsFollowTheUnscaledGrid) {
  const u32 mask = 0x4 | (1u << video::EVA_NORMAL);
  CHeightmapTerrainSceneNodePtr flat = loaded(SHeightmapPicture(5, 5, 90, 90, 90), mask);
  for (u32 v = 0; v < 25; ++v)
    EXPECT_EQ(core::vector3df(0, 1, 0), vec(element(*flat->getRenderBuffer(), video::EVA_NORMAL, v, 3))) << v;

  // Heights rising 3 a row: the plane y = 3x, normal (-3, 1, 0) / sqrt(10).
  SHeightmapPicture ramp(5, 5);
  // Red 10 * (4 - x) is weighted by 0.3 and lands on row 4 - x, so the height is 3 times the row
  // number.
  for (u32 x = 0; x < 5; ++x)
    for (u32 y = 0; y < 5; ++y) ramp.set(x, y, u8(10 * (4 - x)), 0, 0);
  CHeightmapTerrainSceneNodePtr tilted = loaded(ramp, mask);
  const core::vector3df expected(-3.0f / std::sqrt(10.0f), 1.0f / std::sqrt(10.0f), 0.0f);
  const auto normalsNear = [&](const CMeshBuffer& buffer) {
    // Two corners, a border vertex and the centre, so normals with fewer neighbouring quads are
    // checked too.
    for (u32 v : {0u, 2u, 12u, 24u}) {
      const core::vector3df n = vec(element(buffer, video::EVA_NORMAL, v, 3));
      EXPECT_NEAR(expected.X, n.X, 1e-5) << v;
      EXPECT_NEAR(expected.Y, n.Y, 1e-5) << v;
      EXPECT_NEAR(expected.Z, n.Z, 1e-5) << v;
    }
  };
  normalsNear(*tilted->getSourceBuffer());
  normalsNear(*tilted->getRenderBuffer());
  // An uneven scale and a turn would tilt a transformed normal. The drawn buffer is expected to
  // keep the normals of the unscaled grid after both.
  tilted->setScale(core::vector3df(2, 5, 0.5f));
  core::quaternion turn;
  turn.set(0.3f, 1.1f, 0.0f);
  tilted->setRotation(turn);
  normalsNear(*tilted->getRenderBuffer());
}

TEST_F(HeightmapTerrainTest, TextureScalesRewriteOnlyTheDrawnCoordinates) {
  const u32 mask = 0x6;  // two texture coordinates
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(9, 9), mask);
  // The first coordinate falls from 1 by scale / 8 per row, and the second rises from 0 by the
  // same step per column. The steps used here, 1/8, 2/8, 3/8 and 4/8, are exact in binary, so the
  // running sums can be compared strictly.
  const auto expectCoordinates = [&](const CMeshBuffer& buffer, u32 attribute, f32 scale) {
    const f32 u = scale / 8.0f;
    f32 row = 0.0f;
    for (u32 r = 0; r < 9; ++r, row += u) {
      f32 column = 0.0f;
      for (u32 c = 0; c < 9; ++c, column += u)
        EXPECT_EQ((std::vector<f32>{1.0f - row, column}), element(buffer, attribute, r * 9 + c, 2)) << r << c;
    }
  };
  expectCoordinates(*node->getRenderBuffer(), video::EVA_TEXCOORD0, 1.0f);
  expectCoordinates(*node->getRenderBuffer(), video::EVA_TEXCOORD0 + 1, 1.0f);

  // A second scale of 0 lets the second set follow the first, so both are drawn with 4. The source
  // buffer stays at scale 1, and each later change starts again from there.
  node->setTextureScales(4.0f, 0.0f);
  expectCoordinates(*node->getRenderBuffer(), video::EVA_TEXCOORD0, 4.0f);
  expectCoordinates(*node->getRenderBuffer(), video::EVA_TEXCOORD0 + 1, 4.0f);
  expectCoordinates(*node->getSourceBuffer(), video::EVA_TEXCOORD0, 1.0f);

  node->setTextureScales(2.0f, 3.0f);
  expectCoordinates(*node->getRenderBuffer(), video::EVA_TEXCOORD0, 2.0f);
  expectCoordinates(*node->getRenderBuffer(), video::EVA_TEXCOORD0 + 1, 3.0f);
  expectCoordinates(*node->getSourceBuffer(), video::EVA_TEXCOORD0 + 1, 1.0f);
  EXPECT_EQ(2.0f, node->getTextureScale1());
  EXPECT_EQ(3.0f, node->getTextureScale2());
}

TEST_F(HeightmapTerrainTest, PositionScaleAndRotationAboutTheBoxCentre) {
  SHeightmapPicture picture(5, 5);
  picture.set(4, 0, 255, 255, 255);
  core::quaternion rotation;
  rotation.set(0.0f, 1.5707964f, 0.0f);
  const core::vector3df position(10, 20, 30), scale(2, 0.5f, 3);
  CHeightmapTerrainSceneNodePtr node = addNode(0x4, 17, 5, position, rotation, scale);
  ASSERT_TRUE(load(*node, write(picture)));
  // The pivot is the centre of the scaled and moved grid before turning.
  const core::vector3df pivot(10 + 4, 20 + 127.5f * 0.5f, 30 + 6);
  const core::matrix4 m = rotation.getMatrix();
  for (u32 v : {0u, 7u, 24u}) {
    const core::vector3df s = sourcePosition(*node, v);
    // The scaled and moved vertex, taken relative to the pivot. It is turned in that frame, and
    // the pivot is added back in the comparisons below.
    const core::vector3df p = s * scale + (position - pivot);
    const core::vector3df expected(m[0] * p.X + m[1] * p.Y + m[2] * p.Z, m[4] * p.X + m[5] * p.Y + m[6] * p.Z,
                                   m[8] * p.X + m[9] * p.Y + m[10] * p.Z);
    const core::vector3df got = renderPosition(*node, v);
    EXPECT_NEAR(expected.X + pivot.X, got.X, 1e-4) << v;
    EXPECT_NEAR(expected.Y + pivot.Y, got.Y, 1e-4) << v;
    EXPECT_NEAR(expected.Z + pivot.Z, got.Z, 1e-4) << v;
  }
  EXPECT_EQ(position, node->getPosition());
  EXPECT_EQ(scale, node->getScale());

  // Moving the grid moves every patch box and the centre.
  CHeightmapTerrainSceneNodePtr plain = loaded(SHeightmapPicture(33, 33));
  camera(core::vector3df(16, 50, -40), core::vector3df(16, 0, 16));
  // The pass uses up the refresh left pending by the load, so that the one seen after setPosition
  // can come from the move alone.
  registrations(*plain);
  EXPECT_FALSE(plain->isLodRefreshPending());
  // This has to be a copy. getTerrainData returns a reference to the node's live data, which
  // setPosition changes.
  const SHeightmapTerrainData before = plain->getTerrainData();
  const core::vector3df delta(5, -2, 7);
  plain->setPosition(delta);
  EXPECT_TRUE(plain->isLodRefreshPending());
  const SHeightmapTerrainData& after = plain->getTerrainData();
  ASSERT_EQ(before.Patches.size(), after.Patches.size());
  for (size_t i = 0; i < after.Patches.size(); ++i) {
    EXPECT_EQ(before.Patches[i].BoundingBox.MinCorner + delta, after.Patches[i].BoundingBox.MinCorner) << i;
    EXPECT_EQ(before.Patches[i].BoundingBox.MaxCorner + delta, after.Patches[i].BoundingBox.MaxCorner) << i;
  }
  EXPECT_EQ(before.Center + delta, after.Center);
  EXPECT_EQ(after.Center, after.Pivot);
}

TEST_F(HeightmapTerrainTest, AttributesFollowTheNodesOwn) {
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(9, 9));
  io::CAttributes attributes;
  node->serializeAttributes(&attributes);
  // The node's own three attributes are counted from the end, so the test does not depend on how
  // many the base class writes before them.
  const u32 count = attributes.getAttributeCount();
  ASSERT_GE(count, 4u);
  EXPECT_STREQ("Heightmap", attributes.getAttributeName(s32(count) - 3));
  EXPECT_STREQ("TextureScale1", attributes.getAttributeName(s32(count) - 2));
  EXPECT_STREQ("TextureScale2", attributes.getAttributeName(s32(count) - 1));
  EXPECT_EQ(node->getHeightmapName(), attributes.getAttributeAsString("Heightmap"));
  EXPECT_STREQ("Type", attributes.getAttributeName(0));
}

TEST_F(HeightmapTerrainTest, ReadingAttributesLoadsOnlyANewNameAndTakesZeroScalesAsOne) {
  test::LogCapture log;
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(9, 9));
  node->setTextureScales(2.0f, 2.0f);
  const std::vector<f32> before = element(*node->getRenderBuffer(), video::EVA_TEXCOORD0, 10, 2);
  // A load that succeeds logs its generation time, so an empty log after the call shows that the
  // unchanged name loaded nothing.
  log.clear();
  io::CAttributes same;
  same.addString("Heightmap", node->getHeightmapName().c_str());
  same.addFloat("TextureScale1", 2.0f);
  same.addFloat("TextureScale2", 2.0f);
  node->deserializeAttributes(&same);
  EXPECT_EQ(0, int(log.lines().size())) << "nothing loaded";
  EXPECT_EQ(before, element(*node->getRenderBuffer(), video::EVA_TEXCOORD0, 10, 2));

  io::CAttributes zero;
  zero.addString("Heightmap", node->getHeightmapName().c_str());
  // Here a first scale of 0 is read as 1, unlike a zero second scale in setTextureScales, which
  // takes over the first.
  zero.addFloat("TextureScale1", 0.0f);
  zero.addFloat("TextureScale2", 3.0f);
  node->deserializeAttributes(&zero);
  EXPECT_EQ(1.0f, node->getTextureScale1());
  EXPECT_EQ(3.0f, node->getTextureScale2());

  const std::string missing = (folder.path() / "missing.tga").string();
  io::CAttributes gone;
  gone.addString("Heightmap", missing.c_str());
  gone.addFloat("TextureScale1", 1.0f);
  gone.addFloat("TextureScale2", 3.0f);
  // A new name does start a load. When the file cannot be opened, the node logs it and keeps its 9
  // x 9 grid and its 81 vertices.
  node->deserializeAttributes(&gone);
  EXPECT_EQ(1, log.count("could not open heightmap", missing, ELL_INFORMATION));
  EXPECT_EQ(9, node->getTerrainData().Size) << "the old terrain is kept";
  EXPECT_EQ(81u, node->getRenderBuffer()->getVertexCount());
}

TEST_F(HeightmapTerrainTest, AttributeXmlRoundTripRebuildsTheSameGrid) {
  SHeightmapPicture picture(17, 17);
  // Since 7 and 17 have no common factor, each x marks a different y: x = 1 gives 7 and x = 3
  // gives 21 - 17 = 4. The red value grows with x, so the marked heights differ and a misplaced
  // row or column would show.
  for (u32 x = 0; x < 17; ++x) picture.set(x, (x * 7) % 17, u8(x * 15), 40, 7);
  CHeightmapTerrainSceneNodePtr node = loaded(picture);
  node->setTextureScales(2.0f, 5.0f);
  node->setPosition(core::vector3df(3, 4, 5));
  node->setScale(core::vector3df(2, 1, 2));

  io::CAttributes written;
  node->serializeAttributes(&written);
  const boost::intrusive_ptr<io::test::MemoryWriteFile> file = new io::test::MemoryWriteFile();
  {
    // The inner scope destroys the writer before the bytes are taken from the file.
    io::CXMLAttributesWriter writer(new io::CXMLWriter(file, false), true, L"attributes");
    ASSERT_TRUE(writer.write(&written));
  }
  const std::string bytes = file->bytes();
  // The block is handed to the memory file with its last argument true and is not freed in this
  // test.
  auto* memory = new u8[bytes.size()];
  std::memcpy(memory, bytes.data(), bytes.size());
  io::CAttributes read;
  io::CXMLAttributesReader reader(
      io::createWideXMLReader(io::createMemoryReadFile(memory, u32(bytes.size()), "terrain.xml", true)), false,
      L"attributes");
  ASSERT_TRUE(reader.read(&read));

  CHeightmapTerrainSceneNodePtr copy = addNode();
  // The attributes carry the heightmap's name and not its heights, so the copy reads the image
  // again from the temporary folder. The transform and texture scales are then applied to that
  // fresh grid, which is why source and drawn vertices are both compared.
  copy->deserializeAttributes(&read);
  ASSERT_EQ(17, copy->getTerrainData().Size);
  EXPECT_EQ(node->getPosition(), copy->getPosition());
  EXPECT_EQ(node->getScale(), copy->getScale());
  for (u32 v = 0; v < 17 * 17; ++v) {
    ASSERT_EQ(sourcePosition(*node, v), sourcePosition(*copy, v)) << v;
    ASSERT_EQ(renderPosition(*node, v), renderPosition(*copy, v)) << v;
    ASSERT_EQ(element(*node->getRenderBuffer(), video::EVA_TEXCOORD0, v, 2),
              element(*copy->getRenderBuffer(), video::EVA_TEXCOORD0, v, 2))
        << v;
  }
}

TEST_F(HeightmapTerrainTest, LevelsComeFromTheCameraDistanceAndStayWhileTheCameraIsStill) {
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(65, 65));
  // Patch 0's centre is (8, 0, 8); 68 above it is threshold[2] = 4624 away.
  CCameraSceneNodePtr eye = camera(core::vector3df(8, 68, 8), core::vector3df(8, 0, 40));
  const auto entries = registrations(*node);
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(1u, entries[0].Argument);
  EXPECT_EQ(u32(ESNRP_BY_MATERIAL), entries[0].Pass);
  EXPECT_EQ(2, levels(*node)[0]) << "a squared distance equal to threshold[2]";
  EXPECT_EQ(3, levels(*node)[15]);
  const std::vector<s32> first = levels(*node);

  // Small moves and turns keep the levels; the indices are still rebuilt.
  setLevels(*node, 1);
  moveCamera(*eye, core::vector3df(8 + 9.9f, 68, 8), core::vector3df(8 + 9.9f, 0, 40));
  registrations(*node);
  EXPECT_EQ(std::vector<s32>(16, 1), levels(*node));
  EXPECT_EQ(16u * 384u, node->getWrittenIndexCount());
  // 0.9 degrees in radians. The target stays 32 units ahead of the eye, so the next move turns the
  // heading by this angle.
  const f32 turn = 0.9f * 0.017453292f;
  moveCamera(*eye, core::vector3df(8, 68, 8), core::vector3df(8 + 32 * std::sin(turn), 0, 8 + 32 * std::cos(turn)));
  registrations(*node);
  EXPECT_EQ(std::vector<s32>(16, 1), levels(*node));

  // Ten units on one axis: recomputed.
  moveCamera(*eye, core::vector3df(8, 68, 8 - 10), core::vector3df(8, 0, 30));
  registrations(*node);
  EXPECT_NE(std::vector<s32>(16, 1), levels(*node));
}

TEST_F(HeightmapTerrainTest, WithoutACameraNothingRegisters) {
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(33, 33));
  // Without a camera there is no distance to pick levels from. The refresh has to stay pending, so
  // that the first pass with a camera still does the work.
  EXPECT_TRUE(registrations(*node).empty());
  EXPECT_TRUE(node->isLodRefreshPending());
  EXPECT_EQ(0u, node->getWrittenIndexCount());
}

TEST_F(HeightmapTerrainTest, PatchesOutsideTheFrustumBoxAreCulledAndNeverSnapNeighbours) {
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(65, 65));
  // A short view from the corner reaches only the first patches.
  camera(core::vector3df(-5, 5, -5), core::vector3df(0, 0, 0), 12.0f);
  registrations(*node);
  const std::vector<s32> got = levels(*node);
  EXPECT_GE(got[0], 0);
  EXPECT_EQ(-1, got[15]);
  u32 visible = 0;
  for (s32 level : got) visible += level >= 0 ? 1 : 0;
  ASSERT_LT(visible, 16u);

  // Patch 0 at level 0 beside a culled patch 1 keeps its own edge.
  SHeightmapTerrainData& grid = node->getTerrainData();
  // Patch 1 is the next one along the row and patch 4 the one in the next row, so these two share
  // patch 0's far edges. Level -1 must not be taken as a level to snap to.
  grid.Patches[0].LodLevel = 0;
  grid.Patches[1].LodLevel = -1;
  grid.Patches[4].LodLevel = -1;
  // The arguments are patch column, patch row, patch number, and then the column and row offsets
  // inside the patch. The unsnapped result for patch 0 is offset column plus offset row times the
  // grid size of 65.
  for (s32 z = 0; z <= 16; ++z) EXPECT_EQ(u32(16 + z * 65), node->stitchedVertexIndex(0, 0, 0, 16, z)) << z;
  for (s32 x = 0; x <= 16; ++x) EXPECT_EQ(u32(x + 16 * 65), node->stitchedVertexIndex(0, 0, 0, x, 16)) << x;
  setLevels(*node, -1);
  grid.Patches[0].LodLevel = 0;
  node->buildIndices();
  EXPECT_EQ(1536u, node->getWrittenIndexCount()) << "culled patches write nothing";
}

TEST_F(HeightmapTerrainTest, IndexCountsPerPatchByLevel) {
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(65, 65));
  // A patch at level n takes steps of 2^n quads, so its 16 quads make 16, 8, 4 or 2 steps a side.
  // Squared and multiplied by six indices, that gives the four numbers here.
  const u32 perPatch[] = {1536, 384, 96, 24};
  for (s32 level = 0; level < 4; ++level) {
    setLevels(*node, level);
    node->buildIndices();
    EXPECT_EQ(16u * perPatch[level], node->getWrittenIndexCount()) << level;
    EXPECT_EQ(node->getWrittenIndexCount(), node->getRenderBuffer()->getPrimitiveStream().getIndexCount());
  }
}

TEST_F(HeightmapTerrainTest, FinerPatchSnapsItsSharedEdgeToTheCoarserNeighbour) {
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(65, 65));
  setLevels(*node, -1);
  SHeightmapTerrainData& grid = node->getTerrainData();
  grid.Patches[0].LodLevel = 0;  // (row 0, column 0)
  grid.Patches[1].LodLevel = 2;  // its right neighbour
  node->buildIndices();
  // Patches are written in patch order, so the first 1536 indices belong to patch 0 and the next
  // 96, from 4 x 4 steps of six, to patch 1.
  const std::vector<u32> indices = writtenIndices(*node);
  ASSERT_EQ(1536u + 96u, indices.size());
  // The shared edge is grid column 16, rows 0 to 16.
  const auto edge = [](const std::vector<u32>& part) {
    // An index divided by 65 gives the row, and the remainder gives the column. The rows are
    // collected in a set because neighbouring triangles repeat the same vertex.
    std::set<u32> rows;
    for (u32 index : part)
      if (index % 65 == 16 && index / 65 <= 16) rows.insert(index / 65);
    return rows;
  };
  const std::set<u32> fine = edge(std::vector<u32>(indices.begin(), indices.begin() + 1536));
  const std::set<u32> coarse = edge(std::vector<u32>(indices.begin() + 1536, indices.end()));
  EXPECT_EQ((std::set<u32>{0, 4, 8, 12, 16}), coarse) << "the coarser edge is unchanged";
  EXPECT_EQ(coarse, fine);
  // The neighbour at level 2 keeps each fourth row, so row 7 of the shared edge is drawn back to
  // row 4. Unless the finer edge used the same rows, the two patches could part along it.
  EXPECT_EQ(u32(16 + 4 * 65), node->stitchedVertexIndex(0, 0, 0, 16, 7));
  EXPECT_EQ(u32(15 + 7 * 65), node->stitchedVertexIndex(0, 0, 0, 15, 7)) << "inner vertices stay";
}

// What the index pass writes for the node's levels: for each drawn patch in
// row-major order, per step, i12 i11 i22 i22 i11 i21 of the stitched offsets.
std::vector<u32> stitchedIndices(const CHeightmapTerrainSceneNode& node) {
  const SHeightmapTerrainData& grid = node.getTerrainData();
  const s32 q = grid.QuadsPerPatch;
  const s32 side = grid.PatchesPerSide;
  std::vector<u32> expected;
  for (s32 pr = 0; pr < side; ++pr)
    for (s32 pc = 0; pc < side; ++pc) {
      const s32 p = pr * side + pc;
      if (grid.Patches[size_t(p)].LodLevel < 0) continue;
      const s32 step = 1 << grid.Patches[size_t(p)].LodLevel;
      // Where q is not a multiple of the step, the last step reaches past the patch: with q = 10
      // and step 4, x = 8 asks for 12, which stitchedVertexIndex takes as 10.
      for (s32 z = 0; z < q; z += step)
        for (s32 x = 0; x < q; x += step) {
          const u32 i11 = node.stitchedVertexIndex(pc, pr, p, x, z);
          const u32 i21 = node.stitchedVertexIndex(pc, pr, p, x + step, z);
          const u32 i12 = node.stitchedVertexIndex(pc, pr, p, x, z + step);
          const u32 i22 = node.stitchedVertexIndex(pc, pr, p, x + step, z + step);
          expected.insert(expected.end(), {i12, i11, i22, i22, i11, i21});
        }
    }
  return expected;
}

// Pass after pass with the levels changing (patches of the same levels and
// neighbours recurring in later passes, new ones appearing, many finest
// patches each beside other coarser neighbours), on 16- and 32-bit grids,
// patch sides with few and with many levels, and a new heightmap of another
// size in the same node: every pass writes the stitched indices of the
// levels it sees.
TEST_F(HeightmapTerrainTest, EveryPassWritesTheStitchedIndicesOfTheLevelsItSees) {
  struct SCase {
    u32 Size;
    s32 PatchSide;
    u32 ReloadSize;  // the size loaded into the node halfway
    bool MostlyFinest;  // two patches in three at level 0
  };
  // The reloads from 65 to 257 and from 257 to 33 also change the index type, from 16 to 32 bits
  // and back. Side 11 gives ten quads, where steps do not divide evenly, and side 257 gives very
  // large patches with many levels.
  const SCase cases[] = {{33, 17, 65, false},  {65, 17, 257, false}, {257, 17, 33, false}, {31, 11, 41, false},
                         {129, 33, 65, false}, {33, 17, 49, true},   {513, 257, 33, false}};
  // A fixed seed and wrapping 32-bit arithmetic make each run draw the same levels. The seed runs
  // on through the cases, so changing or reordering a case also changes the levels of those after
  // it.
  u32 seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Size << " by patch side " << c.PatchSide);
    CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(c.Size, c.Size), 0x4, 17, c.PatchSide);
    std::vector<std::vector<s32>> passes;
    for (s32 pass = 0; pass < 8; ++pass) {
      SCOPED_TRACE(pass);
      // Loading into the same node checks that nothing kept from the passes on the old grid leaks
      // into the indices of the new one.
      if (pass == 4) ASSERT_TRUE(load(*node, write(SHeightmapPicture(c.ReloadSize, c.ReloadSize), "other.tga")));
      // Taken anew in each pass, after the reload, because the patch count and the level count may
      // have changed.
      SHeightmapTerrainData& grid = node->getTerrainData();
      // Levels from -1 to the last; the fourth pass on each grid repeats the
      // levels of its second.
      std::vector<s32> levels;
      if (pass % 4 == 3) {
        // At pass 3 three lists are stored, so index 1, the second pass, is used. At pass 7 there
        // are seven, and index 5 is the second pass on the reloaded grid, so the patch count
        // matches.
        levels = passes[passes.size() - 2];
      } else {
        // With four levels the draw is 0 to 4, less one: -1 to 3. In the mostly finest case one
        // patch in three on average goes on to that second draw, which may also give 0 or -1.
        for (size_t p = 0; p < grid.Patches.size(); ++p)
          levels.push_back(c.MostlyFinest && next() % 3 != 0 ? 0 : s32(next() % u32(grid.LodCount + 1)) - 1);
      }
      passes.push_back(levels);
      for (size_t p = 0; p < grid.Patches.size(); ++p) grid.Patches[p].LodLevel = levels[p];
      node->buildIndices();
      const std::vector<u32> expected = stitchedIndices(*node);
      EXPECT_EQ(expected, writtenIndices(*node));
      EXPECT_EQ(u32(expected.size()), node->getRenderBuffer()->getPrimitiveStream().getIndexCount());
    }
  }
}

TEST_F(HeightmapTerrainTest, IndexPassWritesTwoTrianglesPerStepOfEveryDrawnPatch) {
  // Patch side 11 (ten quads, not a power of two) with mixed levels: each
  // drawn patch gives, per step in row-major order, i12 i11 i22 i22 i11 i21
  // of the stitched offsets, those past the patch taken as its last.
  struct SCase {
    s32 PatchSide;
    std::vector<s32> Levels;
  };
  const SCase cases[] = {{11, {0, 2, 1, 3, -1, 2, 0, 1, 2}}, {17, {3, 0, 1, 2, 0, 3, -1, 1, 0}}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.PatchSide);
    // Three patches a side need 3 * (side - 1) + 1 vertices, since neighbours share their border:
    // 31 for side 11 and 49 for side 17.
    CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(3 * (c.PatchSide - 1) + 1, 3 * (c.PatchSide - 1) + 1),
                                                0x4, 17, c.PatchSide);
    SHeightmapTerrainData& grid = node->getTerrainData();
    ASSERT_EQ(9u, grid.Patches.size());
    // Levels past the grid's last one are cut down to it, so the table stays valid if a patch side
    // has fewer levels.
    for (size_t i = 0; i < 9; ++i) grid.Patches[i].LodLevel = std::min(c.Levels[i], grid.LodCount - 1);
    node->buildIndices();
    std::vector<u32> expected;
    const s32 q = grid.QuadsPerPatch;
    for (s32 pr = 0; pr < 3; ++pr)
      for (s32 pc = 0; pc < 3; ++pc) {
        const s32 p = pr * 3 + pc;
        if (grid.Patches[size_t(p)].LodLevel < 0) continue;
        const s32 step = 1 << grid.Patches[size_t(p)].LodLevel;
        // At level 3 the step is 8, so q = 10 gives x = 0 and x = 8. The second step asks for 16,
        // which is taken as 10; the patch then has 2 x 2 steps and 24 indices.
        for (s32 z = 0; z < q; z += step)
          for (s32 x = 0; x < q; x += step) {
            const u32 i11 = node->stitchedVertexIndex(pc, pr, p, x, z);
            const u32 i21 = node->stitchedVertexIndex(pc, pr, p, x + step, z);
            const u32 i12 = node->stitchedVertexIndex(pc, pr, p, x, z + step);
            const u32 i22 = node->stitchedVertexIndex(pc, pr, p, x + step, z + step);
            expected.insert(expected.end(), {i12, i11, i22, i22, i11, i21});
          }
      }
    EXPECT_EQ(expected, writtenIndices(*node));
    EXPECT_EQ(u32(expected.size()), node->getRenderBuffer()->getPrimitiveStream().getIndexCount());
  }
}

TEST_F(HeightmapTerrainTest, DrawsTheWholeTerrainWithMaterialZeroForRenderDataOne) {
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(33, 33));
  const video::CMaterialPtr material = test::makeTestMaterial(driver.get(), "terrain material");
  const auto map = video::CMaterialVertexAttributeMap::create(material->getMaterialRenderer());
  node->getMesh()->setMaterial(0, material, map);
  node->render(renderArgumentToContext(1));
  EXPECT_TRUE(driver->PrimitiveDraws.empty()) << "no active camera";

  camera(core::vector3df(16, 40, -30), core::vector3df(16, 0, 16));
  const auto entries = registrations(*node);
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(material.get(), entries[0].Material);
  // Registration uses argument 1, and that is the render data that draws; 0 must draw nothing even
  // with a camera and indices in place.
  node->render(renderArgumentToContext(0));
  EXPECT_TRUE(driver->PrimitiveDraws.empty());
  EXPECT_TRUE(driver->getTransform(video::ETS_WORLD).isIdentity());

  // A leftover world transform is set on purpose. The drawn vertices already contain the node's
  // position, so render has to put the identity in its place or the terrain would be moved twice.
  driver->setTransform(video::ETS_WORLD, core::matrix4().setTranslation(core::vector3df(1, 2, 3)));
  node->render(renderArgumentToContext(1));
  ASSERT_EQ(1u, driver->PrimitiveDraws.size());
  const test::SPrimitiveDraw& draw = driver->PrimitiveDraws[0];
  EXPECT_EQ(material, draw.Material);
  EXPECT_EQ(map, draw.AttributeMap);
  EXPECT_TRUE(draw.World.isIdentity());
  EXPECT_EQ(node->getWrittenIndexCount(), draw.Primitives.getIndexCount());
  EXPECT_GT(node->getWrittenIndexCount(), 0u);
}

TEST_F(HeightmapTerrainTest, CloneLoadsTheSameHeightmapWithFourLevelsOfSeventeen) {
  SHeightmapPicture picture(33, 33);
  picture.set(5, 6, 200, 100, 50);
  // Patch side 9 and two levels differ from what the clone is expected to have, 17 and 4, so the
  // test shows that those settings are not carried over.
  CHeightmapTerrainSceneNodePtr node = addNode(0x6, 2, 9, core::vector3df(1, 2, 3));
  ASSERT_TRUE(load(*node, write(picture)));
  node->setTextureScales(3.0f, 5.0f);
  const video::CMaterialPtr material = test::makeTestMaterial(driver.get(), "terrain material");
  node->getMesh()->setMaterial(0, material, nullptr);

  ISceneNodePtr copy = node->clone();
  ASSERT_TRUE(copy);
  auto& terrain = static_cast<CHeightmapTerrainSceneNode&>(*copy);
  EXPECT_EQ(nullptr, copy->getParent());
  EXPECT_EQ(17, terrain.getTerrainData().PatchSide);
  EXPECT_EQ(4, terrain.getTerrainData().LodCount);
  EXPECT_EQ(node->getHeightmapName(), terrain.getHeightmapName());
  EXPECT_EQ(33, terrain.getTerrainData().Size);
  // Pixel (5, 6) lands on row 33 - 1 - 5 = 27, column 6, the one raised vertex. A flat or
  // differently turned grid in the clone would differ there.
  EXPECT_EQ(sourcePosition(*node, (33 - 1 - 5) * 33 + 6), sourcePosition(terrain, (33 - 1 - 5) * 33 + 6));
  EXPECT_EQ(3.0f, terrain.getTextureScale1());
  EXPECT_EQ(5.0f, terrain.getTextureScale2());
  EXPECT_EQ(material, terrain.getMaterial(0));
  EXPECT_EQ(core::vector3df(1, 2, 3), terrain.getPosition());
  // The lowest bit was not in the mask asked for; the node adds it itself.
  EXPECT_EQ(0x6u | 1u, terrain.getRenderBuffer()->getVertexStreams()->getAttributeMask());
}

// ---- refused heightmaps ----

TEST_F(HeightmapTerrainTest, BadHeightmapsAreRefusedAndLeaveTheNodeAsItWas) {
  test::LogCapture log;
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(17, 17, 10, 10, 10));
  const core::vector3df kept = sourcePosition(*node, 5);
  const std::string name = node->getHeightmapName();

  const std::string good = lanthorn::test::ReadAll(write(SHeightmapPicture(9, 9), "good.png"));
  struct SCase {
    const char* Name;
    std::string Bytes;
  };
  // The TGA entry gives its length, 3, because the zero bytes at its start would otherwise end the
  // string at once.
  const SCase cases[] = {
      {"corrupt.png", "\x89PNG\r\n\x1a\n" + std::string(40, '\x7f')},
      {"truncated.png", good.substr(0, good.size() / 2)},
      {"corrupt.tga", std::string("\0\0\x07", 3) + std::string(40, '\x01')},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path path = folder.path() / c.Name;
    lanthorn::test::WriteAll(path, c.Bytes);
    // Cleared for each case, so the count below is that of this one refusal. The size, a sample
    // vertex and the name are then checked, since a failed load must not leave the grid half
    // replaced.
    log.clear();
    EXPECT_FALSE(load(*node, path.string()));
    EXPECT_EQ(1, log.count("Unable to load heightmap.", ELL_INFORMATION));
    EXPECT_EQ(17, node->getTerrainData().Size);
    EXPECT_EQ(kept, sourcePosition(*node, 5));
    EXPECT_EQ(name, node->getHeightmapName());
  }
  EXPECT_FALSE(node->buildFromHeightmap(nullptr, WHITE, 0));
}

TEST_F(HeightmapTerrainTest, GridsTooNarrowOrTooLargeForABufferAreRefused) {
  test::LogCapture log;
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(9, 9));
  // One texel wide: texture coordinates would step by 1 / 0. 70,000 wide:
  // 4.9 billion vertices, past what a buffer counts.
  for (const u32 width : {1u, 70000u}) {
    SCOPED_TRACE(width);
    log.clear();
    // PNG: a TGA header holds no width past 65,535.
    EXPECT_FALSE(load(*node, write(SHeightmapPicture(width, 1, 255, 255, 255), "odd.png")));
    EXPECT_EQ(1, log.count("Unable to load heightmap.", ELL_INFORMATION));
    EXPECT_EQ(9, node->getTerrainData().Size);
    EXPECT_EQ(81u, node->getRenderBuffer()->getVertexCount());
  }
}

TEST_F(HeightmapTerrainTest, PatchSideBelowTwoLeavesTheNodeEmpty) {
  test::LogCapture log;
  // A patch side of 1 leaves no quads between its vertices. The constructor logs this once, and
  // the load is refused although the image itself is good.
  CHeightmapTerrainSceneNodePtr node = addNode(0x4, 17, 1);
  EXPECT_EQ(1, int(log.lines().size()));
  EXPECT_FALSE(load(*node, write(SHeightmapPicture(9, 9))));
  EXPECT_EQ(0, node->getTerrainData().Size);
  EXPECT_TRUE(node->getTerrainData().Patches.empty());
  // With an active camera a pass would pick levels and write indices, so this checks that the pass
  // copes with a node that has no patches.
  camera(core::vector3df(0, 10, -10), core::vector3df(0, 0, 0));
  registrations(*node);
  EXPECT_EQ(0u, node->getWrittenIndexCount());
}

TEST_F(HeightmapTerrainTest, PositionStreamOtherThanThreeFloatsRefusesTheLoad) {
  test::LogCapture log;
  CHeightmapTerrainSceneNodePtr node = loaded(SHeightmapPicture(9, 9));
  // The stream is changed through a reference into the node's own source buffer, so the next load
  // meets a position format it does not handle. It must refuse before it replaces the 9 x 9 grid.
  node->getSourceBuffer()->getVertexStreams()->getStream(0).ValueType = video::EVAVT_SHORT;
  log.clear();
  EXPECT_FALSE(load(*node, write(SHeightmapPicture(17, 17), "other.tga")));
  ASSERT_EQ(1, int(log.lines().size()));
  EXPECT_EQ(ELL_ERROR, log.lines()[0].level);
  EXPECT_NE(std::string::npos, log.lines()[0].text.find("fatal"));
  EXPECT_EQ(9, node->getTerrainData().Size);
}

TEST(HeightmapTerrainAngles, DirectionsBecomeHeadingAndPitchInDegrees) {
  // Straight ahead along +Z is zero on both axes. The heading, in Y, grows towards +X, and the
  // pitch, in X, grows as the direction points down.
  EXPECT_EQ(core::vector3df(0, 0, 0), directionToAngles(core::vector3df(0, 0, 1)));
  const core::vector3df right = directionToAngles(core::vector3df(1, 0, 0));
  EXPECT_NEAR(90.0f, right.Y, 1e-4);
  const core::vector3df down = directionToAngles(core::vector3df(0, -1, 1));
  EXPECT_NEAR(45.0f, down.X, 1e-4);
  // Angles run from 0 upwards and not below zero: looking 45 degrees up gives 315 instead of -45,
  // and -X gives a heading of 270.
  EXPECT_NEAR(315.0f, directionToAngles(core::vector3df(0, 1, 1)).X, 1e-4);
  EXPECT_NEAR(270.0f, directionToAngles(core::vector3df(-1, 0, 0)).Y, 1e-4);
}

}  // namespace
}  // namespace orvane::scene
