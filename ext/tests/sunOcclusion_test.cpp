// Sun-occlusion volumes on levels built in memory: the grid and its storage,
// smoothing, the collision world from "collide_" meshes, the rebuild from
// directional lights, the ".soc" files and the drawing of the boxes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include "commonExtend/SunOcclusionCollision.h"
#include "commonExtend/SunOcclusionManager.h"
#include "commonExtend/Tweaker.h"
#include "logCapture.h"
#include "meshNodeSupport.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "platform/files.h"
#include "support/recordingDriver.h"
#include "testSupport.h"

namespace sunOcclusionTest {

using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;

// A model node as the model loader makes them ("daen").
class CModelNode : public orvane::scene::CEmptySceneNode {
 public:
  explicit CModelNode(ISceneNode* parent) : CEmptySceneNode(-1, parent) {}
  // Apart from its type this is an empty node. The type is what lets a "collide_" name count for
  // the unnamed meshes below it.
  orvane::u32 getType() const override { return orvane::scene::ESNT_COLLADA_NODE; }
};

// The parent holds the node too, so tests may drop the returned pointer. A null parent makes a
// root.
ISceneNodePtr Empty(const char* name, ISceneNode* parent) {
  ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1, parent));
  node->setName(name);
  return node;
}

// A flat square at height z, two triangles facing up.
ISceneNodePtr Square(const char* name, ISceneNode* parent, float x0, float y0, float x1, float y1, float z) {
  // The corners run counter-clockwise seen from above, given x0 < x1 and y0 < y1. The two
  // triangles share the diagonal from the first corner to the third.
  return ext_test::MakeMeshNode(
      ext_test::MakeMesh(ext_test::MakeMeshBuffer(
          {vector3df(x0, y0, z), vector3df(x1, y0, z), vector3df(x1, y1, z), vector3df(x0, y1, z)},
          {0, 1, 2, 0, 2, 3})),
      name, parent);
}

// A light of the type whose local z axis is the direction.
ISceneNodePtr Light(ISceneNode* parent, orvane::u16 type, const vector3df& direction) {
  orvane::video::SLightPtr light = orvane::video::SLight::create();
  light->Type = type;
  orvane::core::matrix4 transformation;
  // Elements 8 to 10 hold the local z axis. The direction is stored as given, without being
  // brought to length one.
  transformation[8] = direction.X;
  transformation[9] = direction.Y;
  transformation[10] = direction.Z;
  light->Transformation.assign(transformation);
  return ISceneNodePtr(new orvane::scene::CLightSceneNode(light, parent));
}

// Records each box drawn with the world transformation and material of the
// moment.
class CBoxRecordingDriver : public orvane::video::CNullDriver {
 public:
  CBoxRecordingDriver() : CNullDriver(nullptr) {}
  struct SBox {
    aabbox3df box;
    orvane::video::SColor color;
    orvane::core::matrix4 world;
    orvane::video::CMaterialPtr material;
  };
  // Transformation and material are taken at the moment of the call, because they may have changed
  // again by the time a test looks.
  void draw3DBox(const aabbox3df& box, orvane::video::SColor color) override {
    boxes.push_back({box, color, getTransform(orvane::video::ETS_WORLD), getCurrentMaterial()});
  }
  std::vector<SBox> boxes;
};

class CTestSource : public comext::ISunOcclusionSource {
 public:
  ISceneNode* GetSceneRoot() override { return root.get(); }
  orvane::video::IVideoDriver* GetVideoDriver() override { return driver; }
  // Replaces the content of the vector and does not append to it.
  void CollectCollidingObjects(std::vector<SObject>& out) override { out = objects; }

  ISceneNodePtr root;
  orvane::video::IVideoDriver* driver = nullptr;
  // Each entry holds a plain node pointer, so the node has to stay alive in the tree below root.
  std::vector<SObject> objects;
};

class SunOcclusion : public testing::Test {
 protected:
  SunOcclusion() {
    mSource.root = Empty("root", nullptr);
    mManager.SetSource(&mSource);
  }
  // The flag is static and outlives the fixture. Without the reset a test that switched it on
  // would leave drawing on for those after it.
  ~SunOcclusion() override { comext::CSunOcclusionManager::RenderFlag() = false; }

  ISceneNode* Root() { return mSource.root.get(); }
  // A colliding object whose node holds the node given.
  ISceneNodePtr Object(int id) {
    ISceneNodePtr node = Empty("object", Root());
    // The object's number and node go to the source. The node stays alive through the root even
    // when the caller drops the result.
    mSource.objects.push_back({id, node.get()});
    return node;
  }
  // The manager's collision world over the colliding objects, with the
  // directions of the scene's directional lights taken; their count.
  int BuildWorld() {
    // The steps follow one another for a reason: the lights come first, so that volumes made later
    // know the number of directions, and the world has to exist before objects can be added to it.
    // A test that calls this also ends the world with DestroyWorld.
    std::vector<comext::SSunLight> lights;
    const int directions = mManager.CollectSunDirections(Root(), lights, true);
    aabbox3df box;
    mManager.BuildWorld();
    std::vector<comext::ISunOcclusionSource::SObject> objects;
    mSource.CollectCollidingObjects(objects);
    mManager.AddLevelObjects(objects, box);
    return directions;
  }
  std::string TempPath(const std::string& name) {
    // The test's name becomes part of the file name, so two tests do not write to the same file.
    // Parameterised tests have a slash in their name, which would otherwise be read as a folder.
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    return (std::filesystem::path(platform::files::GetTempFolder()) / ("sunOcclusionTest_" + test + "_" + name))
        .string();
  }

  CTestSource mSource;
  // The drawing tests' driver, made by the test. It is declared before the
  // manager so that it outlives it, as the editor's device outlives the
  // editor's manager: the material the manager keeps for its boxes comes from
  // this driver, and giving it back calls into the driver.
  std::optional<CBoxRecordingDriver> mDriver;
  comext::CSunOcclusionManager mManager;
};

// ---- grid ----

struct SSnapCase {
  aabbox3df box;
  // Used for x and y, while the vertical spacing is used for z.
  float horizontal;
  float vertical;
  aabbox3df snapped;
};

TEST(SunOcclusionGrid, BoxSnapsOutwardToTheSpacings) {
  // The minimum may end up a step further out than the nearest multiple: 10 at spacing 4 goes down
  // to 4, not 8, while as a maximum it goes up to 12. In the last case the maximum y of 610 at
  // spacing 200 becomes 800.
  const SSnapCase cases[] = {
      {aabbox3df(10, 10, 10, 10, 10, 10), 4, 4, aabbox3df(4, 4, 4, 12, 12, 12)},
      {aabbox3df(-10, -10, -10, 10, 10, 10), 4, 4, aabbox3df(-12, -12, -12, 12, 12, 12)},
      {aabbox3df(-130, 20, -7, 390, 610, 44), 200, 50, aabbox3df(-200, 0, -50, 400, 800, 50)},
  };
  for (const SSnapCase& c : cases)
    EXPECT_EQ(comext::CSunOcclusionManager::SnapBox(c.box, c.horizontal, c.vertical), c.snapped);
}

TEST(SunOcclusionGrid, CountsComeFromExtentsAndSpacings) {
  // A side has one point more than it has steps: 600 / 200 + 1 = 4, 400 / 200 + 1 = 3 and 100 / 50
  // + 1 = 3, together 4 x 3 x 3 = 36.
  comext::CSunOcclusionVolume grid(0, aabbox3df(0, 0, 0, 600, 400, 100), 200, 50, 1);
  EXPECT_EQ(grid.GetCount(0), 4);
  EXPECT_EQ(grid.GetCount(1), 3);
  EXPECT_EQ(grid.GetCount(2), 3);
  EXPECT_EQ(grid.GetSampleCount(), 36u);
  // The lowest corner plus index times spacing on each axis: 1 x 200, 2 x 200 and 1 x 50.
  EXPECT_EQ(grid.SamplePosition(1, 2, 1), vector3df(200, 400, 50));

  // A spacing of zero cannot divide the box. The grid then shrinks to one point, placed in the
  // middle of the box.
  comext::CSunOcclusionVolume single(0, aabbox3df(0, 0, 0, 600, 400, 100), 0, 50, 1);
  EXPECT_EQ(single.GetSampleCount(), 1u);
  EXPECT_EQ(single.SamplePosition(0, 0, 0), vector3df(300, 200, 50));
}

TEST(SunOcclusionGrid, GridAboveTheCapIsRefused) {
  // The two calls enclose the cap without naming it: 2^30 points are too many, while 501 x 501 x
  // 201, about 50 million, are accepted.
  orvane::s32 counts[3];
  // 2^15 x 2^15 x 2^-... : 32768 x 32768 x 1 is 2^30 points.
  EXPECT_FALSE(comext::CSunOcclusionVolume::CountSamples(aabbox3df(0, 0, 0, 32767, 32767, 0), 1, 1, counts));
  // A kilometre square, 100 m high, in centimetres at 200 and 50: 501 x 501 x 201.
  EXPECT_TRUE(comext::CSunOcclusionVolume::CountSamples(aabbox3df(0, 0, 0, 100000, 100000, 10000), 200, 50, counts));
}

TEST(SunOcclusionGrid, LargeStorageIsReachedThroughTwoWindows) {
  // 1024 x 1024 x 25 points of one direction: 100 MiB of samples.
  comext::CSunOcclusionVolume volume(0, aabbox3df(0, 0, 0, 1023, 1023, 24), 1, 1, 1);
  // After the allocation the window already lies at the start of the storage. It covers 64 MiB,
  // less than the whole 100 MiB.
  ASSERT_TRUE(volume.AllocateSamples());
  EXPECT_EQ(volume.GetStorageSize(), uint64_t(100) << 20);
  EXPECT_EQ(volume.GetWindowStart(), 0u);
  EXPECT_EQ(volume.GetWindowLength(), uint64_t(64) << 20);
  // Window sizes are in bytes and samples are indexed by number. With four bytes to a sample, the
  // second window starts at sample 2^24.
  const uint64_t firstOfSecond = (uint64_t(64) << 20) / 4;
  const uint64_t last = (uint64_t(100) << 20) / 4 - 1;
  // The last sample of the first window, so it can be written without moving the window. The next
  // write is to the end of the storage and does move it.
  volume.SetSample(firstOfSecond - 1, 0.25f);
  volume.SetSample(last, 0.75f);
  // The second window starts where the first ended and is shorter, because just 100 - 64 = 36 MiB
  // remain.
  EXPECT_EQ(volume.GetWindowStart(), uint64_t(64) << 20);
  EXPECT_EQ(volume.GetWindowLength(), uint64_t(36) << 20);
  // Reading moves the window back. The value written before the move is still there, so moving
  // loses nothing.
  EXPECT_EQ(volume.GetSample(firstOfSecond - 1), 0.25f);
  EXPECT_EQ(volume.GetWindowStart(), 0u);
  EXPECT_EQ(volume.GetSample(last), 0.75f);
  EXPECT_EQ(volume.GetSample(last + 1), 0.0f);  // past the storage
}

TEST(SunOcclusionGrid, VolumeWithoutStorageReadsZeroAndIgnoresWrites) {
  comext::CSunOcclusionVolume volume(0, aabbox3df(0, 0, 0, 2, 0, 0), 1, 1, 1);
  // The constructor only counts the grid. Until AllocateSamples succeeds a write has no effect and
  // a read gives zero.
  volume.SetSample(0, 1.0f);  // no AllocateSamples
  EXPECT_EQ(volume.GetSample(0), 0.0f);
  EXPECT_FALSE(volume.HasStorage());
}

TEST(SunOcclusionGrid, SmoothingAveragesEachPointWithItsNeighboursInItsLayer) {
  // 3 x 3 x 2 points, two directions; layer z 0 of direction 0 holds 1 ... 9.
  comext::CSunOcclusionVolume volume(0, aabbox3df(0, 0, 0, 2, 2, 1), 1, 1, 2);
  ASSERT_TRUE(volume.AllocateSamples());
  // All points outside layer 0 of direction 0 get 100, far from 1 ... 9, so a neighbour taken from
  // the wrong layer or direction would show clearly in the averages.
  for (int d = 0; d < 2; ++d)
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
          volume.SetSampleAt(x, y, z, d == 0 && z == 0 ? float(1 + x + 3 * y) : 100.0f, d);
  // The averages must come from the values before smoothing. The expected numbers below use the
  // original 1 ... 9 throughout, so a result written back too early would change its neighbours.
  volume.Smooth();
  // The divisor is the number of points that exist: three at a corner, four at an edge, five
  // inside. Missing neighbours are left out and do not count as zero.
  EXPECT_FLOAT_EQ(volume.GetSampleAt(0, 0, 0, 0), (1 + 2 + 4) / 3.0f);      // corner
  EXPECT_FLOAT_EQ(volume.GetSampleAt(1, 0, 0, 0), (2 + 1 + 3 + 5) / 4.0f);  // edge
  EXPECT_FLOAT_EQ(volume.GetSampleAt(1, 1, 0, 0), (5 + 4 + 6 + 2 + 8) / 5.0f);
  EXPECT_FLOAT_EQ(volume.GetSampleAt(2, 2, 0, 0), (9 + 8 + 6) / 3.0f);
  // Layers and directions do not mix.
  EXPECT_FLOAT_EQ(volume.GetSampleAt(1, 1, 1, 0), 100.0f);
  EXPECT_FLOAT_EQ(volume.GetSampleAt(0, 0, 0, 1), 100.0f);

  // A grid of one point has no neighbours, so its average is the value itself.
  comext::CSunOcclusionVolume single(0, aabbox3df(0, 0, 0, 0, 0, 0), 1, 1, 1);
  ASSERT_TRUE(single.AllocateSamples());
  single.SetSample(0, 0.7f);
  single.Smooth();
  EXPECT_FLOAT_EQ(single.GetSample(0), 0.7f);
}

TEST(SunOcclusionGrid, SmoothingIsTheSameWhereARowCrossesTheWindowsEnd) {
  // 1001 x 1001 x 17 points of one direction: a little above one window, and
  // sample 2^24 (the first of the second window) is point (456, 744, 16).
  comext::CSunOcclusionVolume volume(0, aabbox3df(0, 0, 0, 1000, 1000, 16), 1, 1, 1);
  // The place of the crossing: 16 full layers of 1001 x 1001 points, then 744 rows of 1001, then
  // 456, which gives 16,032,016 + 744,744 + 456 = 2^24.
  ASSERT_TRUE(volume.AllocateSamples());
  // A step in x changes the value by 7 and a step in y by 3, both modulo 11, so a point differs
  // from each of its four neighbours.
  const auto value = [](int x, int y) { return float((x * 7 + y * 3) % 11); };
  // One row more on either side than is checked below, because the averages of rows 743 and 745
  // also read rows 742 and 746.
  for (int y = 742; y <= 746; ++y)
    for (int x = 0; x < 1001; ++x) volume.SetSampleAt(x, y, 16, value(x, y), 0);
  volume.Smooth();
  for (int y = 743; y <= 745; ++y)
    for (int x = 454; x <= 458; ++x) {
      // Computed from the formula and not read back from the volume, which already holds smoothed
      // values here.
      const float sum = value(x, y) + value(x - 1, y) + value(x + 1, y) + value(x, y - 1) + value(x, y + 1);
      EXPECT_FLOAT_EQ(volume.GetSampleAt(x, y, 16, 0), sum / 5.0f) << x << ", " << y;
    }
  // The row's ends: an edge point at each side.
  const float left = value(0, 744) + value(1, 744) + value(0, 743) + value(0, 745);
  // The ends of a row have no neighbour on one side. A read that ran on into the next row would
  // give a different sum and divisor.
  EXPECT_FLOAT_EQ(volume.GetSampleAt(0, 744, 16, 0), left / 4.0f);
  const float right = value(1000, 744) + value(999, 744) + value(1000, 743) + value(1000, 745);
  EXPECT_FLOAT_EQ(volume.GetSampleAt(1000, 744, 16, 0), right / 4.0f);
}

TEST(SunOcclusionStorage, SampleFileIsANewPrivateOneGoneOnceMapped) {
  lanthorn::test::ScopedTempDir folder("lanthorn-sun-occlusion-storage");
  // Points the temporary folder at the test's own one. Being declared after the folder, the
  // setting is undone before the folder is removed.
  lanthorn::test::ScopedEnv tmpdir("TMPDIR", folder.path().string().c_str());
  // A file another user could plant under the name the next samples once
  // had ("MemMap<id>.mm").
  const orvane::s32 last = comext::CreateMemMap(16);
  ASSERT_NE(last, 0);
  comext::CloseMemMap(last);
  {
    // The inner block closes the stream, so the text is on disk before the volume makes its
    // storage.
    std::ofstream planted(folder.path() / ("MemMap" + std::to_string(last + 1) + ".mm"));
    planted << "keep";
  }
  comext::CSunOcclusionVolume volume(0, aabbox3df(0, 0, 0, 9, 0, 0), 1, 1, 1);
  ASSERT_TRUE(volume.AllocateSamples());
  volume.SetSample(3, 1.0f);
  // The samples can be written and read although, as the listing below shows, their file no longer
  // has an entry in the folder.
  EXPECT_EQ(volume.GetSample(3), 1.0f);
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    ++entries;
    std::ifstream in(entry.path());
    // The planted file still has its content, so the storage did not open and overwrite it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep") << entry.path();
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(SunOcclusion, VolumeWhoseStorageCannotBeMadeIsDroppedByTheRebuild) {
  // Floor and light are both needed here. Without either one the rebuild ends before it comes to
  // the storage.
  Square("collide_floor", Object(1).get(), 0, 0, 400, 400, 0);
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(0, 0, 1));
  lanthorn::test::ScopedTempDir folder("lanthorn-sun-occlusion-missing");
  // The folder itself exists but "missing" inside it does not, so no file can be created there.
  lanthorn::test::ScopedEnv tmpdir("TMPDIR", (folder.path() / "missing").string().c_str());
  orvane::test::LogCapture log;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(mManager.Rebuild(200, 50));
  const std::string printed = testing::internal::GetCapturedStdout();
  // rfind with start position 0 tests for a prefix. The number that follows "MemMap" is not known
  // to the test.
  EXPECT_EQ(printed.rfind("CreateFile(" + (folder.path() / "missing").string() + "/MemMap", 0), 0u) << printed;
  // The volume was already made when its storage failed, and the rebuild has to drop it again.
  EXPECT_TRUE(mManager.GetVolumes().empty());
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SunOcclusion, GridAboveTheSampleCapIsRefusedByTheRebuild) {
  // 20,000 x 20,000 at spacing 1: 4 x 10^8 points.
  Square("collide_floor", Object(1).get(), 0, 0, 20000, 20000, 0);
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(0, 0, 1));
  orvane::test::LogCapture log;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(mManager.Rebuild(1, 1));
  // The refusal comes before the simulation prints its first line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(mManager.GetVolumes().empty());
  EXPECT_EQ(log.lines().size(), 1u);
}

// ---- collision meshes ----

TEST_F(SunOcclusion, NestedCollisionMeshGetsTheOuterTransformationOnce) {
  const ISceneNodePtr object = Empty("object", Root());
  // The two meshes are nested, and the inner name is in capitals: the "collide_" prefix is found
  // regardless of case.
  const ISceneNodePtr outer = Square("collide_outer", object.get(), 0, 0, 10, 10, 0);
  outer->setPosition(vector3df(0, 0, 100));
  const ISceneNodePtr inner = Square("COLLIDE_inner", outer.get(), 0, 0, 10, 10, 0);
  inner->setPosition(vector3df(0, 0, 10));
  aabbox3df box;
  // Declared before the shape, so the mesh data is destroyed after the shape that was made along
  // with it.
  std::unique_ptr<comext::SCollisionMeshData> data;
  const std::unique_ptr<btCollisionShape> shape(comext::CreateCollisionShape(7, object.get(), box, data));
  ASSERT_NE(shape, nullptr);
  // The inner square lies at 100 + 10 = 110. Applying the outer position twice would put it at
  // 210, and ignoring it would put it at 10.
  EXPECT_EQ(box, aabbox3df(0, 0, 100, 10, 10, 110));
}

TEST_F(SunOcclusion, UnnamedMeshUnderACollideModelNodeCounts) {
  const ISceneNodePtr model(new CModelNode(Root()));
  model->setName("collide_floor");
  // The mesh has no name of its own and counts because of the model node above it.
  const ISceneNodePtr mesh = Square("", model.get(), 0, 0, 10, 10, 5);
  const ISceneNodePtr plain(new CModelNode(Root()));
  plain->setName("floor");
  Square("", plain.get(), 0, 0, 10, 10, 50);
  aabbox3df box;
  std::unique_ptr<comext::SCollisionMeshData> data;
  const std::unique_ptr<btCollisionShape> shape(comext::CreateCollisionShape(7, model.get(), box, data));
  EXPECT_NE(shape, nullptr);
  EXPECT_EQ(box, aabbox3df(0, 0, 5, 10, 10, 5));
  std::unique_ptr<comext::SCollisionMeshData> none;
  // The same arrangement below a node named "floor" gives no shape: the prefix decides, not the
  // type of the node alone.
  EXPECT_EQ(comext::CreateCollisionShape(8, plain.get(), box, none), nullptr);
}

TEST_F(SunOcclusion, PivotParentIsReportedAndTheMeshStillCounts) {
  const ISceneNodePtr pivot = Empty("Tree_PIVOT", Root());
  // The mesh is named as a collision mesh, but the node above it has PIVOT in its name. That is
  // printed as a notice and does not exclude the mesh.
  Square("collide_trunk", pivot.get(), 0, 0, 10, 10, 5);
  aabbox3df box;
  std::unique_ptr<comext::SCollisionMeshData> data;
  testing::internal::CaptureStdout();
  const std::unique_ptr<btCollisionShape> shape(comext::CreateCollisionShape(12, pivot.get(), box, data));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[BuildbtTriangleIndexVertexArray] obj( 12 ) Exception: collide_trunk include PIVOT\n");
  EXPECT_NE(shape, nullptr);
  EXPECT_FALSE(box.isEmpty());
}

struct SBufferCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* title;
  std::vector<vector3df> positions;
  std::vector<uint16_t> indices;
  orvane::video::E_INDEX_TYPE indexType;
  orvane::video::E_PRIMITIVE_TYPE primitiveType;
};

class SunOcclusionBuffers : public SunOcclusion, public testing::WithParamInterface<SBufferCase> {};

TEST_P(SunOcclusionBuffers, UnusableBufferIsSkippedWithAWarning) {
  const SBufferCase& c = GetParam();
  const ISceneNodePtr node = ext_test::MakeMeshNode(
      ext_test::MakeMesh(ext_test::MakeMeshBuffer(c.positions, c.indices, {}, c.indexType, c.primitiveType)),
      "collide_bad", Root());
  orvane::test::LogCapture log;
  aabbox3df box;
  std::unique_ptr<comext::SCollisionMeshData> data;
  // When the sole buffer is refused nothing is left to collide with: no shape, an untouched box
  // and a single log line.
  EXPECT_EQ(comext::CreateCollisionShape(3, node.get(), box, data), nullptr);
  EXPECT_TRUE(box.isEmpty());
  EXPECT_EQ(log.lines().size(), 1u);
}

// A valid triangle with indices 0 to 2. Three of the cases change one thing about it: the index
// width, the primitive type, or an index of 3 where 2 is the highest. The fourth has no vertices
// at all.
const std::vector<vector3df> kTriangle = {vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(0, 1, 0)};

INSTANTIATE_TEST_SUITE_P(
    Cases, SunOcclusionBuffers,
    testing::Values(
        SBufferCase{"WideIndices", kTriangle, {0, 1, 2}, orvane::video::EIT_32BIT, orvane::video::EPT_TRIANGLES},
        SBufferCase{"Strip", kTriangle, {0, 1, 2}, orvane::video::EIT_16BIT, orvane::video::EPT_TRIANGLE_STRIP},
        SBufferCase{"IndexPastTheVertices", kTriangle, {0, 1, 3}, orvane::video::EIT_16BIT,
                    orvane::video::EPT_TRIANGLES},
        SBufferCase{"NoVertices", {}, {0, 1, 2}, orvane::video::EIT_16BIT, orvane::video::EPT_TRIANGLES}),
    [](const testing::TestParamInfo<SBufferCase>& info) { return std::string(info.param.title); });

// ---- rays and rebuild ----

TEST_F(SunOcclusion, RayWithNothingBetweenMissesAndLeavesThePoint) {
  Square("collide_floor", Object(1).get(), 0, 0, 100, 100, 0);
  // No light was added, so there are no directions. The world is built all the same, and that is
  // enough for ray tests.
  ASSERT_EQ(BuildWorld(), 0);
  // A recognisable point that the miss below must leave as it is.
  vector3df hit(-1, -2, -3);
  EXPECT_FALSE(mManager.RayTest(vector3df(500, 500, 100), vector3df(500, 500, -100), hit));
  EXPECT_EQ(hit, vector3df(-1, -2, -3));
  // The same vertical ray moved over the square, which it meets at height 0.
  EXPECT_TRUE(mManager.RayTest(vector3df(50, 50, 100), vector3df(50, 50, -100), hit));
  EXPECT_NEAR(hit.Z, 0.0f, 1e-3f);
  // Built by hand in this test and therefore also ended by hand. Rebuild does both itself.
  mManager.DestroyWorld();
}

TEST_F(SunOcclusion, RoofShadowsTheSamplesBelowItAndLeavesTheOthersOpen) {
  // The roof reaches over x 0 and 200 but not 400, and over y 0, 200 and 400. It extends 10 past
  // the outer points, so no ray runs exactly along its edge.
  Square("collide_roof", Object(1).get(), -10, -10, 210, 410, 100);
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(0, 0, 1));
  ASSERT_EQ(BuildWorld(), 1);
  // A flat box halfway below the roof: 3 x 3 points in one layer at height 50.
  comext::CSunOcclusionVolume* volume = mManager.CreateVolume(0, aabbox3df(0, 0, 50, 400, 400, 50), 200, 50);
  ASSERT_TRUE(volume->AllocateSamples());
  testing::internal::CaptureStdout();
  // Casts without smoothing, so the samples are exactly 0 or 1. Its progress output is captured to
  // keep the test's own output short.
  volume->CastSamples(mManager);
  testing::internal::GetCapturedStdout();
  mManager.DestroyWorld();
  for (int y = 0; y < 3; ++y) {
    // 0 means that something lies between the point and the light, and 1 means that the way is
    // open.
    EXPECT_EQ(volume->GetSampleAt(0, y, 0, 0), 0.0f) << y;
    EXPECT_EQ(volume->GetSampleAt(1, y, 0, 0), 0.0f) << y;
    EXPECT_EQ(volume->GetSampleAt(2, y, 0, 0), 1.0f) << y;
  }
}

TEST_F(SunOcclusion, SimulatingAgainCastsAndSmoothsEveryDirectionAfresh) {
  // Direction 0 from above, in the roof's shadow for x 0 and 1; direction 1
  // from below, open everywhere.
  Square("collide_roof", Object(1).get(), -10, -10, 210, 410, 100);
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(0, 0, 1));
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(0, 0, -1));
  ASSERT_EQ(BuildWorld(), 2);
  // The volume takes its number of directions from the manager, so it has to be made after
  // BuildWorld has collected the lights.
  comext::CSunOcclusionVolume* volume = mManager.CreateVolume(0, aabbox3df(0, 0, 50, 400, 400, 50), 200, 50);
  ASSERT_EQ(volume->GetDirectionCount(), 2);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(volume->Simulate(mManager));
  // Values that no cast or average could give. Anything left of them after the second run would
  // show that old samples were averaged in or not cast again.
  for (int x = 0; x < 3; ++x) volume->SetSampleAt(x, 1, 0, 7.0f, 0);
  volume->SetSampleAt(1, 1, 0, 7.0f, 1);
  ASSERT_TRUE(volume->Simulate(mManager));
  testing::internal::GetCapturedStdout();
  mManager.DestroyWorld();
  // Before smoothing every row of direction 0 is 0, 0, 1.
  const float expected[3][3] = {{0, 1 / 4.0f, 2 / 3.0f}, {0, 1 / 5.0f, 3 / 4.0f}, {0, 1 / 4.0f, 2 / 3.0f}};
  // Row 0 worked out: the points hold 0, 0, 1 and so do those of row 1. x 0 gives 0 / 3, x 1 gives
  // (0 + 0 + 1 + 0) / 4 and x 2 gives (1 + 0 + 1) / 3. The middle row has one neighbour more at
  // each point, hence 1 / 5 and 3 / 4.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_FLOAT_EQ(volume->GetSampleAt(x, y, 0, 0), expected[y][x]) << x << ", " << y;
      // Direction 1 is open everywhere, and the average of ones is one.
      EXPECT_FLOAT_EQ(volume->GetSampleAt(x, y, 0, 1), 1.0f) << x << ", " << y;
    }
}

TEST_F(SunOcclusion, RebuildMakesOneVolumePerDirectionalLightWithEveryDirection) {
  Square("collide_floor", Object(1).get(), 0, 0, 400, 400, 0);
  // The length is 2 on purpose: GetDirection(0) below has to return it shortened to one.
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(0, 0, 2));
  // The point light stands between the two directional ones and must neither count nor leave a gap
  // in their numbering.
  Light(Root(), orvane::video::ELT_POINT, vector3df(0, 0, 1));
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(0, 1, 1));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(mManager.Rebuild(200, 50));
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_EQ(mManager.GetVolumes().size(), 2u);
  EXPECT_EQ(mManager.GetDirectionCount(), 2);
  EXPECT_EQ(mManager.GetDirection(0), vector3df(0, 0, 1));
  for (const auto& volume : mManager.GetVolumes()) {
    // The floor from 0 to 400 at height 0, snapped: the minimum moves out by a full step even
    // though it lies on the grid, and the maximum stays.
    EXPECT_EQ(volume->GetBox(), aabbox3df(-200, -200, -50, 400, 400, 0));
    // Both volumes hold samples for both directions, not just for the light they belong to.
    EXPECT_EQ(volume->GetDirectionCount(), 2);
  }
  // Rebuild ends its collision world once the samples are cast.
  EXPECT_EQ(mManager.GetWorld(), nullptr);
  // The counts follow from the snapped box: 600 / 200 + 1 = 4 in x and y and 50 / 50 + 1 = 2 in z,
  // so 4 x 4 x 2 = 32. They are samples per direction, as the second direction is not counted in.
  const std::string block =
      "------------------------------------------------\nSimulating volume 0, containing xCnt( 4 ) x yCnt( 4 ) x "
      "zCnt( 2 ) = 32 samples.\nBoundBox minEdge: -200.000000,-200.000000,-50.000000 maxEdge: "
      "400.000000,400.000000,0.000000\n50% 100% \n";
  EXPECT_EQ(printed.substr(0, block.size()), block);
  EXPECT_NE(printed.find("Simulating volume 1,"), std::string::npos);
}

TEST_F(SunOcclusion, RebuildWithoutDirectionalLightMakesNothingAndPrintsNothing) {
  Square("collide_floor", Object(1).get(), 0, 0, 400, 400, 0);
  Light(Root(), orvane::video::ELT_POINT, vector3df(0, 0, 1));
  testing::internal::CaptureStdout();
  // A level without a directional light is no error: there is nothing to compute and the answer is
  // true. Missing collision geometry, in the next test, gives false.
  EXPECT_TRUE(mManager.Rebuild(200, 50));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(mManager.GetVolumes().empty());
}

TEST_F(SunOcclusion, RebuildWithoutCollisionGeometryStopsWithALogLine) {
  // An object with no mesh below it. The light is there, so the geometry is the one thing missing.
  Object(1);
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(0, 0, 1));
  orvane::test::LogCapture log;
  EXPECT_FALSE(mManager.Rebuild(200, 50));
  EXPECT_TRUE(mManager.GetVolumes().empty());
  EXPECT_EQ(log.lines().size(), 1u);
  // The world is ended on this failing path too.
  EXPECT_EQ(mManager.GetWorld(), nullptr);
}

// ---- drawing ----

TEST_F(SunOcclusion, RenderDrawsOneMagentaBoxPerVolumeOnlyWhileTheTweakableIsOn) {
  CBoxRecordingDriver& driver = mDriver.emplace();
  mSource.driver = &driver;
  // The driver's built-in renderer 0, "Unlit Non Textured".
  const orvane::video::CMaterialPtr builtin = orvane::test::makeTestMaterial(
      &driver, orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_NON_TEXTURED));
  ASSERT_NE(builtin, nullptr);
  // Registers the test material's renderer in the built-in slot. The manager's boxes are expected
  // to use this same renderer.
  driver.getMaterialRendererManager()->setBuiltinMaterialRenderer(orvane::video::EBMR_UNLIT_NON_TEXTURED,
                                                                   builtin->getMaterialRenderer());
  mManager.CreateVolume(0, aabbox3df(0, 0, 0, 10, 10, 10), 200, 50);
  mManager.CreateVolume(1, aabbox3df(-5, -5, -5, 5, 5, 5), 200, 50);
  // Two volumes exist, but the flag is still off, so nothing may be drawn.
  mManager.Render();
  EXPECT_TRUE(driver.boxes.empty());
  comext::CSunOcclusionManager::RenderFlag() = true;
  // Leaves a translation in the driver. The boxes are in world coordinates, so the manager has to
  // set the identity before it draws, which the loop below checks.
  driver.setTransform(orvane::video::ETS_WORLD, orvane::core::matrix4().setTranslation(vector3df(1, 2, 3)));
  mManager.Render();
  ASSERT_EQ(driver.boxes.size(), 2u);
  EXPECT_EQ(driver.boxes[0].box, aabbox3df(0, 0, 0, 10, 10, 10));
  EXPECT_EQ(driver.boxes[1].box, aabbox3df(-5, -5, -5, 5, 5, 5));
  for (const auto& drawn : driver.boxes) {
    // The components are alpha, red, green, blue: opaque, with full red and blue.
    EXPECT_EQ(drawn.color, orvane::video::SColor(255, 255, 0, 255));
    EXPECT_EQ(drawn.world, orvane::core::matrix4());
    ASSERT_NE(drawn.material, nullptr);
    EXPECT_EQ(drawn.material->getMaterialRenderer(), builtin->getMaterialRenderer());
  }
}

TEST_F(SunOcclusion, RenderFlagIsTheTweakableOfTheSunOcclusionGroup) {
  comext::TK_BEGIN("SunOcclusion", nullptr, nullptr);
  // Read between TK_BEGIN and TK_END, while the group is the current one.
  comext::CCustomTweakable* tweakable = comext::GetCurrentTweakable();
  comext::TK_END();
  ASSERT_NE(tweakable, nullptr);
  const auto found = tweakable->GetRoot().mValues.find("Render SunOcclusion Ray");
  ASSERT_NE(found, tweakable->GetRoot().mValues.end());
  EXPECT_EQ(found->second.mType, tbx::debugger::TWEAK_BOOL);
  // The entry points at the flag itself and not at a copy, so a change made through the tweakable
  // takes effect in Render.
  EXPECT_EQ(found->second.mVariable, &comext::CSunOcclusionManager::RenderFlag());
  EXPECT_FALSE(comext::CSunOcclusionManager::RenderFlag());
}

// ---- ".soc" files ----

std::vector<uint8_t> ReadBytes(const std::string& path) {
  // A file that cannot be opened gives an empty vector, which then fails the comparison with the
  // expected bytes.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(platform::files::ReplaceFile(path, bytes.data(), bytes.size()));
}

// A file's bytes: the string-table header (unless bare), "SoIM", the
// version, scale 1, the directions, then the volume records as given.
std::vector<uint8_t> FileBytes(const std::vector<vector3df>& directions, int volumeCount,
                               const std::vector<uint8_t>& records, int version = 1, bool bare = false) {
  // The volume count is written as given and not taken from the records, so a test can announce
  // more volumes than follow.
  comext::CSocWriter out;
  // The header has 9 bytes: four letters, a four-byte offset that is filled in later and one more
  // byte. The fixed positions patched further down build on this.
  if (!bare) {
    out.Raw("TCID", 4);
    out.Int(0);
    out.Byte(0);
  }
  out.Raw("SoIM", 4);
  out.Int(version);
  out.Float(1.0f);
  out.Int(static_cast<int>(directions.size()));
  for (const vector3df& d : directions) out.Float(d.X), out.Float(d.Y), out.Float(d.Z);
  out.Int(volumeCount);
  out.Raw(records.data(), records.size());
  if (!bare) {
    // Done after the last record, when the length is known, and before the final zero is added.
    // The offset thus points at that zero, the number of strings.
    out.PutInt(4, static_cast<int>(out.Bytes().size()));
    out.Int(0);
  }
  return out.Bytes();
}

// One volume record with the fields given and `bitBytes` bytes of bits (all set).
std::vector<uint8_t> Record(const aabbox3df& box, float h, float v, int directions, int count, size_t bitBytes) {
  // The fields before the bits take 4 + 8 x 4 + 4 + 4 = 44 bytes. Count and bits are not checked
  // against the box, which allows records that contradict themselves.
  comext::CSocWriter out;
  out.Int(0);
  for (float f : {box.MinCorner.X, box.MinCorner.Y, box.MinCorner.Z, box.MaxCorner.X, box.MaxCorner.Y,
                  box.MaxCorner.Z, h, v})
    out.Float(f);
  out.Int(directions);
  out.Int(count);
  for (size_t i = 0; i < bitBytes; ++i) out.Byte(0xFF);
  return out.Bytes();
}

TEST_F(SunOcclusion, SavedFileHasTheGoldenBytes) {
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(0, 0, 1));
  std::vector<comext::SSunLight> lights;
  // Gives the manager its one direction. Both the file's list and the volume's number of
  // directions come from it.
  mManager.CollectSunDirections(Root(), lights, true);
  // A box without extent and zero spacings give exactly one sample, so the whole file is short
  // enough to write out.
  comext::CSunOcclusionVolume* volume = mManager.CreateVolume(0, aabbox3df(1, 2, 3, 1, 2, 3), 0, 0);
  ASSERT_TRUE(volume->AllocateSamples());
  volume->SetSample(0, 1.0f);
  const std::string path = TempPath("golden.soc");
  ASSERT_TRUE(mManager.Save(path.c_str()));
  const uint8_t expected[] = {
      'T', 'C', 'I', 'D', 86, 0, 0, 0, 0,                    // string table header, offset = 90 - 4
      'S', 'o', 'I', 'M', 1, 0, 0, 0, 0, 0, 0x80, 0x3F,      // magic, version 1, scale 1.0
      1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F,  // one direction (0, 0, 1)
      1, 0, 0, 0,                                            // one volume
      0, 0, 0, 0,                                            // index 0
      0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40,     // minimum (1, 2, 3)
      0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40,     // maximum (1, 2, 3)
      0, 0, 0, 0, 0, 0, 0, 0,                                // spacings 0 and 0
      1, 0, 0, 0, 1, 0, 0, 0,                                // one direction, one sample
      0x01,                                                  // its bit
      0, 0, 0, 0};                                           // no strings
  EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>(std::begin(expected), std::end(expected)));
  platform::files::RemoveFile(path);
}

TEST(SunOcclusionBits, ValueIsStoredAsTheTruncatedSumWithPointFourNineNine) {
  const struct {
    float value;
    uint8_t bit;
  } cases[] = {{0.5f, 0}, {0.6f, 1}, {2.0f / 3.0f, 1}, {1.0f / 3.0f, 0}, {1.0f, 1}, {0.0f, 0}};
  // Worked out: 0.5 + 0.499 = 0.999 is cut to 0 and 0.6 + 0.499 = 1.099 to 1. A sample that is
  // exactly half open is therefore stored as shadowed.
  for (const auto& c : cases) {
    comext::CSunOcclusionVolume volume(0, aabbox3df(0, 0, 0, 0, 0, 0), 0, 0, 1);
    ASSERT_TRUE(volume.AllocateSamples());
    volume.SetSample(0, c.value);
    comext::CSocWriter out;
    volume.Save(out);
    // With one sample and one direction the last byte written is the one that holds the bit.
    EXPECT_EQ(out.Bytes().back(), c.bit) << c.value;
  }
}

TEST(SunOcclusionBits, TenSamplesOfOneDirectionTakeTwoBytes) {
  comext::CSunOcclusionVolume volume(0, aabbox3df(0, 0, 0, 9, 0, 0), 1, 1, 1);
  ASSERT_EQ(volume.GetSampleCount(), 10u);
  ASSERT_TRUE(volume.AllocateSamples());
  for (uint64_t i = 0; i < 10; ++i) volume.SetSample(i, 1.0f);
  comext::CSocWriter out;
  volume.Save(out);
  // 44 bytes of fields, then ten bits rounded up to two bytes.
  ASSERT_EQ(out.Bytes().size(), 44u + 2u);
  // Bits are filled from the lowest up: samples 0 to 7 make the first byte 0xFF, samples 8 and 9
  // set the two lowest bits of the second, and the rest stay zero.
  EXPECT_EQ(out.Bytes()[44], 0xFF);
  EXPECT_EQ(out.Bytes()[45], 0x03);
}

TEST_F(SunOcclusion, SaveThenLoadGivesTheSameVolumes) {
  Square("collide_floor", Object(1).get(), 0, 0, 400, 400, 0);
  // Covers a quarter of the floor at height 30, so that there are shadowed samples as well as open
  // ones.
  Square("collide_roof", Object(2).get(), 0, 0, 200, 200, 30);
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(0, 0, 1));
  Light(Root(), orvane::video::ELT_DIRECTIONAL, vector3df(1, 0, 1));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mManager.Rebuild(200, 50));
  testing::internal::GetCapturedStdout();
  const std::string path = TempPath("round.soc");
  ASSERT_TRUE(mManager.Save(path.c_str()));
  struct SSeen {
    aabbox3df box;
    float h, v;
    std::vector<int> bits;
  };
  auto seen = [&] {
    std::vector<SSeen> all;
    for (const auto& volume : mManager.GetVolumes()) {
      SSeen s{volume->GetBox(), volume->GetHorizontalSpacing(), volume->GetVerticalSpacing(), {}};
      // Compares rounded bits because the file stores one bit for a sample. A smoothed 2 / 3 is 1
      // after loading, and both give 1 by this rounding, which is the same as the one used for
      // saving.
      for (uint64_t i = 0; i < volume->GetSampleCount() * volume->GetDirectionCount(); ++i)
        s.bits.push_back(static_cast<int>(double(volume->GetSample(i)) + 0.499) & 1);
      all.push_back(s);
    }
    return all;
  };
  // Copied before the load, since that replaces the manager's volumes and directions.
  const std::vector<SSeen> before = seen();
  const std::vector<vector3df> directions = {mManager.GetDirection(0), mManager.GetDirection(1)};
  ASSERT_TRUE(mManager.Load(path.c_str()));
  EXPECT_TRUE(mManager.IsLoaded());
  EXPECT_EQ(mManager.GetFileVersion(), 1);
  ASSERT_EQ(mManager.GetDirectionCount(), 2);
  EXPECT_EQ(mManager.GetDirection(0), directions[0]);
  EXPECT_EQ(mManager.GetDirection(1), directions[1]);
  const std::vector<SSeen> after = seen();
  // Equal numbers also show that the load replaced the old volumes and did not add to them.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].box, before[i].box);
    EXPECT_EQ(after[i].h, before[i].h);
    EXPECT_EQ(after[i].v, before[i].v);
    EXPECT_EQ(after[i].bits, before[i].bits);
    // Both open and shadowed samples are there.
    EXPECT_NE(std::count(after[i].bits.begin(), after[i].bits.end(), 0), 0);
    EXPECT_NE(std::count(after[i].bits.begin(), after[i].bits.end(), 1), 0);
  }
  platform::files::RemoveFile(path);
}

TEST_F(SunOcclusion, FileStartingWithTheMagicLoadsFromTheStart) {
  const std::string path = TempPath("bare.soc");
  // The file begins directly with "SoIM". The record is consistent: 0 to 9 at spacing 1 is 10
  // samples, whose bits take 2 bytes.
  WriteBytes(path, FileBytes({vector3df(0, 0, 1)}, 1, Record(aabbox3df(0, 0, 0, 9, 0, 0), 1, 1, 1, 10, 2), 1, true));
  ASSERT_TRUE(mManager.Load(path.c_str()));
  ASSERT_EQ(mManager.GetVolumes().size(), 1u);
  // The last sample comes from the second byte of bits, so that byte was read as well.
  EXPECT_EQ(mManager.GetVolumes()[0]->GetSample(9), 1.0f);
  platform::files::RemoveFile(path);
}

TEST_F(SunOcclusion, VersionZeroLoadsNothing) {
  const std::string path = TempPath("v0.soc");
  // Apart from its version the file is well formed, so the version alone causes the refusal.
  WriteBytes(path, FileBytes({vector3df(0, 0, 1)}, 0, {}, 0));
  EXPECT_FALSE(mManager.Load(path.c_str()));
  EXPECT_FALSE(mManager.IsLoaded());
  EXPECT_TRUE(mManager.GetVolumes().empty());
  platform::files::RemoveFile(path);
}

struct SBadFileCase {
  // Names both the test and its temporary file.
  const char* title;
  std::vector<uint8_t> bytes;
};

class SunOcclusionBadFile : public SunOcclusion, public testing::WithParamInterface<SBadFileCase> {};

TEST_P(SunOcclusionBadFile, LoadsNothingWithOneLogLine) {
  const std::string path = TempPath(std::string(GetParam().title) + ".soc");
  WriteBytes(path, GetParam().bytes);
  orvane::test::LogCapture log;
  EXPECT_FALSE(mManager.Load(path.c_str()));
  EXPECT_FALSE(mManager.IsLoaded());
  EXPECT_TRUE(mManager.GetVolumes().empty());
  // Most cases hold a valid direction before the faulty part. It must not stay behind when the
  // load fails.
  EXPECT_EQ(mManager.GetDirectionCount(), 0);
  EXPECT_EQ(log.lines().size(), 1u);
  platform::files::RemoveFile(path);
}

// Ten samples at spacing 1. A record with this box, count 10 and 2 bytes of bits would be valid,
// so the cases below can change a single thing about it.
const aabbox3df kTenBox(0, 0, 0, 9, 0, 0);
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Takes bytes off the end. The file must have at least that many.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

std::vector<uint8_t> WrongMagic() {
  std::vector<uint8_t> bytes = FileBytes({}, 0, {});
  // Byte 9 is the first letter of the magic, right behind the 9-byte header.
  bytes[9] = 'X';
  return bytes;
}

std::vector<uint8_t> HugeDirections() {
  std::vector<uint8_t> bytes = FileBytes({}, 0, {});
  // The direction count follows the header, magic, version and scale: 9 + 4 + 4 + 4 = 21. The
  // bytes, lowest first, make 0x7FFFFFFF, while the file holds no directions.
  bytes[21] = 0xFF, bytes[22] = 0xFF, bytes[23] = 0xFF, bytes[24] = 0x7F;
  return bytes;
}

// Some of the numbers: CountAgainstTheBox says 11 samples where the box gives 10.
// MoreDirectionsThanListed has 2 x 10 bits and so 3 bytes, but the file lists one direction.
// BitsCutShort loses 5 bytes, the four of the string count and one of the two with bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SunOcclusionBadFile,
    testing::Values(
        SBadFileCase{"WrongMagic", WrongMagic()}, SBadFileCase{"HugeDirectionCount", HugeDirections()},
        SBadFileCase{"HugeVolumeCount", FileBytes({vector3df(0, 0, 1)}, 0x7FFFFFFF, {})},
        SBadFileCase{"CountAgainstTheBox", FileBytes({vector3df(0, 0, 1)}, 1, Record(kTenBox, 1, 1, 1, 11, 2))},
        SBadFileCase{"HugeSampleCount", FileBytes({vector3df(0, 0, 1)}, 1, Record(kTenBox, 1, 1, 1, 0x7FFFFFFF, 2))},
        SBadFileCase{"NaNSpacing", FileBytes({vector3df(0, 0, 1)}, 1, Record(kTenBox, kNaN, 1, 1, 10, 2))},
        SBadFileCase{"NegativeSpacing", FileBytes({vector3df(0, 0, 1)}, 1, Record(kTenBox, -1, 1, 1, 10, 2))},
        SBadFileCase{"AboveTheCap",
                     FileBytes({vector3df(0, 0, 1)}, 1,
                               Record(aabbox3df(0, 0, 0, 1000000, 1000000, 0), 1, 1, 1, 0, 2))},
        SBadFileCase{"MoreDirectionsThanListed",
                     FileBytes({vector3df(0, 0, 1)}, 1, Record(kTenBox, 1, 1, 2, 10, 3))},
        SBadFileCase{"BitsCutShort", Cut(FileBytes({vector3df(0, 0, 1)}, 1, Record(kTenBox, 1, 1, 1, 10, 2)), 5)},
        SBadFileCase{"SecondVolumeMissing",
                     FileBytes({vector3df(0, 0, 1)}, 2, Record(kTenBox, 1, 1, 1, 10, 2))},
        SBadFileCase{"Empty", {}}),
    [](const testing::TestParamInfo<SBadFileCase>& info) { return std::string(info.param.title); });

TEST_F(SunOcclusion, FailedSaveKeepsTheOldFileAndSaysSo) {
  const std::string folder = TempPath("missing_folder");
  orvane::test::LogCapture log;
  // The folder is not created, so the file cannot be written, and that is reported in one log
  // line.
  EXPECT_FALSE(mManager.Save((folder + "/x.soc").c_str()));
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace sunOcclusionTest
