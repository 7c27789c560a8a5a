// The collision export: a ".bullet" and a ".mat" file per area of the world
// grid that holds collidable objects, the level's "_Collision.xml" index, the
// placement of objects in areas, the rejected and skipped geometry, the
// bullet materials chosen by diffuse colour, the export folder and the
// failures that fail the export. The ".bullet" files are read back with
// Bullet's own importer.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>
#include <gtest/gtest.h>

#include "LevelManager/LevelManager.h"
#include "bulletReader.h"
#include "exportSceneFixture.h"
#include "materialRendererTestSupport.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"

namespace collision_export_test {

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;
using orvane::core::vector3df;

// One mesh buffer of a test model: its triangles' corners, indices (empty:
// 0, 1, 2, ...) and diffuse colour.
struct SBuffer {
  // Declaring the other constructor removes the implicit default one, which
  // std::vector<SBuffer>(2) needs in the test that fills its buffers afterwards.
  SBuffer() = default;
  // Not explicit, so that a test can write {{Triangle()}} for a list of one buffer. Passing {} as
  // the second argument keeps the default indices while a colour is given.
  SBuffer(std::vector<vector3df> c, std::vector<uint16_t> i = {},
          orvane::video::SColorf diffuse = orvane::video::SColorf(0, 0, 0, 1))
      : corners(std::move(c)), indices(std::move(i)), colour(diffuse) {}
  std::vector<vector3df> corners;
  std::vector<uint16_t> indices;
  orvane::video::SColorf colour{0, 0, 0, 1};
};

// The corners of every triangle of a read-back shape, part by part.
struct SReadPart {
  std::vector<vector3df> vertices;
  // Held as int so that both 16-bit and 32-bit indices read from a file fit.
  std::vector<int> indices;
};

// Tests build nodes with Mesh() and Group(), hand them to the level with Place(), run Export() and
// then check the files through Out() and ReadBack(). A test that needs another solution body calls
// OpenSolution() before it places anything, because the collider template is made anew there.
class CollisionExportTest : public lanthorn::test::ExportSceneFixture {
 protected:
  CollisionExportTest() {
    // The materials' names and parameters are shared strings.
    if (!orvane::core::CSharedStringHeap::exists()) mOwnHeap = orvane::core::CSharedStringHeap::create();
    mDriver = new orvane::video::CNullDriver(nullptr);
    // The level's name is the prefix of each exported file, which is why the tests look for
    // "city_...".
    NameLevel("city");
    // The renderer has a single parameter, of the diffuse colour type. Mesh() looks it up by that
    // type and not by its name.
    mRenderer = orvane::video::test::defineRenderer(
        mDriver.get(), "collide_colour", nullptr, {{"main", 1, 900}},
        {{"diffuse", orvane::video::ESPT_DIFFUSE_COLOR, orvane::video::ESPVT_COLORF}});
  }
  // The order matters: the level and the kept nodes hold the materials, the materials use the
  // renderer, and their names live in the shared string heap, so the heap goes last. Leaving the
  // release to the member destructors would be too late, since they run after this body. A heap
  // that already existed is left to its owner.
  ~CollisionExportTest() override {
    mLevel.ClearLevel();
    mKept.clear();
    mRenderer = nullptr;
    mDriver = nullptr;
    if (mOwnHeap) orvane::core::CSharedStringHeap::destroy();
  }

  // Reopens the test solution with a body and the bullet-materials file.
  void OpenSolution(const std::string& levels, const std::string& materials) {
    mSolution.Close();
    WriteAll(mDir.path() / "materials.xml", lanthorn::test::ParamSetFile(materials));
    WriteAll(mDir.path() / "game.lvs", "<solution>" + levels +
                                           "<vrel><bullet_materials file=\"materials.xml\"/></vrel></solution>");
    // In a helper, a failed ASSERT returns from the helper only: the calling test goes on, with
    // mCollider still the template from before.
    ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((mDir.path() / "game.lvs").string()))) << Entries();
    // Opening a solution reads the libraries again: the test's templates come
    // after it.
    mCollider = AddTemplate("ReopenedCollider", "", lanthorn::test::PARTS_COLLISION);
  }

  // A mesh node of that name and kind with the buffers, each with its colour.
  orvane::scene::ISceneNode* Mesh(const std::string& name, const std::vector<SBuffer>& buffers,
                                  uint32_t type = orvane::scene::ESNT_COLLADA_MESH) {
    boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh());
    for (const SBuffer& buffer : buffers) {
      std::vector<uint16_t> indices = buffer.indices;
      // Without indices the corners are taken in order, three to a triangle. The cast to 16 bits
      // limits a buffer to 65,536 corners.
      if (indices.empty())
        for (size_t i = 0; i < buffer.corners.size(); ++i) indices.push_back(static_cast<uint16_t>(i));
      // Each buffer gets a material of its own, so that buffers of one mesh can differ in colour.
      orvane::video::CMaterialPtr material = orvane::video::CMaterial::allocate(mRenderer, "colour");
      material->setParameter(material->getMaterialRenderer()->findParameterOfType(
                                 orvane::video::ESPT_DIFFUSE_COLOR),
                             0, buffer.colour);
      mesh->addMeshBuffer(lanthorn::test::TriangleBuffer(buffer.corners, indices), material, nullptr);
    }
    // A fixed unit box that does not follow the corners, which often reach 10 units and more. A
    // test that depends on the bounds has to set them itself.
    mesh->setBoundingBox(orvane::core::aabbox3df(vector3df(-1, -1, -1), vector3df(1, 1, 1)));
    orvane::scene::ISceneNodePtr node(new orvane::scene::CMeshSceneNode(mesh, nullptr, -1, type));
    node->setName(name.c_str());
    // The caller gets a raw pointer, so this reference keeps the node alive after the local one is
    // gone, until the fixture is destroyed.
    mKept.push_back(node);
    return node.get();
  }
  // A node without geometry, used as a parent or as a collision node that lacks its mesh. The type
  // matters where the export looks at the kind of the parent node.
  orvane::scene::ISceneNode* Group(const std::string& name, const vector3df& position,
                                   uint32_t type = orvane::scene::ESNT_EMPTY) {
    boost::intrusive_ptr<lanthorn::test::MeshNode> node(new lanthorn::test::MeshNode(name, type));
    node->setPosition(position);
    mKept.push_back(node);
    return node.get();
  }
  // A collidable object whose node stands at the position.
  CLevelObject* Place(orvane::scene::ISceneNode* node, const vector3df& position, bool collides = true) {
    // The node is moved after the object is made, so the position given here is the one that
    // counts. No frame is drawn in these tests, so the absolute transformation is refreshed by
    // hand before the export can read it.
    CLevelObject* object = AddObject(node, collides);
    node->setPosition(position);
    node->refreshAbsoluteTransformation(true, true);
    return object;
  }
  // The legs are 10 units long, and some tests count on that: placed at X = 999995, the second
  // corner lands on 1000005, past the bound of 1000000.
  static std::vector<vector3df> Triangle(float z = 0) {
    return {vector3df(0, 0, z), vector3df(10, 0, z), vector3df(0, 10, z)};
  }

  bool Export() { return mLevel.ExportCollisions(); }
  // Without "export_lvc_path" the files go to the working folder, which the
  // level manager keeps on the level's folder.
  fs::path Out(const std::string& name) const { return mDir.path() / "levels" / name; }
  // Also for names too long for the file system.
  static bool Exists(const fs::path& path) {
    // The overload with an error code returns false where the other would throw, for example on a
    // name of 300 characters.
    std::error_code error;
    return fs::exists(path, error);
  }

  // The shapes of a ".bullet" file as Bullet reads it back.
  static std::vector<SReadPart> ReadBack(const fs::path& file, int* shapes = nullptr) {
    // The function returns a value, so ASSERT macros cannot be used here; failures are recorded
    // with EXPECT and followed by an early return with no parts. The vertices and indices are
    // copied out, so the result stays valid after the local importer is destroyed.
    lanthorn::test::CBulletReader importer;
    std::vector<SReadPart> parts;
    EXPECT_TRUE(importer.loadFile(file.string().c_str())) << file;
    // Set before the early returns, so the caller learns the count even when there is no shape to
    // read.
    if (shapes != nullptr) *shapes = importer.getNumCollisionShapes();
    if (importer.getNumCollisionShapes() < 1) return parts;
    auto* shape = dynamic_cast<btBvhTriangleMeshShape*>(importer.getCollisionShapeByIndex(0));
    EXPECT_NE(shape, nullptr);
    if (shape == nullptr) return parts;
    btStridingMeshInterface* mesh = shape->getMeshInterface();
    for (int p = 0; p < mesh->getNumSubParts(); ++p) {
      const unsigned char *vertexBase = nullptr, *indexBase = nullptr;
      int vertexCount = 0, vertexStride = 0, indexStride = 0, faces = 0;
      PHY_ScalarType vertexType, indexType;
      // Bullet hands out pointers into its own arrays here, one sub-part at a time; each lock is
      // paired with the unlock at the end of the loop body.
      mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, vertexStride, &indexBase,
                                             indexStride, faces, indexType, p);
      SReadPart part;
      for (int v = 0; v < vertexCount; ++v) {
        // The stride is in bytes and may be larger than three coordinates, so each vertex is found
        // from the base address instead of by indexing an array of floats.
        const unsigned char* at = vertexBase + static_cast<size_t>(v) * vertexStride;
        // Bullet can store coordinates in either precision; doubles are narrowed so that the tests
        // compare one type.
        if (vertexType == PHY_DOUBLE) {
          const double* xyz = reinterpret_cast<const double*>(at);
          part.vertices.emplace_back(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                                     static_cast<float>(xyz[2]));
        } else {
          const float* xyz = reinterpret_cast<const float*>(at);
          part.vertices.emplace_back(xyz[0], xyz[1], xyz[2]);
        }
      }
      for (int f = 0; f < faces; ++f)
        for (int c = 0; c < 3; ++c) {
          // The index stride covers a whole triangle, not one index: face f starts at f *
          // indexStride and its three indices follow each other. A type other than PHY_SHORT is
          // read as 32-bit.
          const unsigned char* at = indexBase + static_cast<size_t>(f) * indexStride;
          part.indices.push_back(indexType == PHY_SHORT ? reinterpret_cast<const uint16_t*>(at)[c]
                                                        : reinterpret_cast<const int32_t*>(at)[c]);
        }
      mesh->unLockReadOnlyVertexBase(p);
      parts.push_back(part);
    }
    return parts;
  }

  // True only if this fixture created the shared string heap, and so has to destroy it.
  bool mOwnHeap = false;
  boost::intrusive_ptr<orvane::video::CNullDriver> mDriver;
  orvane::video::CMaterialRendererPtr mRenderer;
  std::vector<orvane::scene::ISceneNodePtr> mKept;
};

TEST_F(CollisionExportTest, OneObjectAtTheOriginWritesTheFirstOfItsFourAreas) {
  // World positions are the index's bounds times its Measure of 100, so an area is 200 x 100 =
  // 20000 units wide and the grid starts at -1000000. The origin lies at 1000000 / 20000 = 50, on
  // the border of areas 49 and 50 on both axes; the lower one is taken. The ID is row x 100 +
  // column: 49 x 100 + 49 = 4949.
  Place(Mesh("collide_floor", {{Triangle()}}), vector3df(0, 0, 0));
  EXPECT_TRUE(Export()) << Entries();
  EXPECT_EQ(ReadAll(Out("city_Collision.xml")),
            "<?xml version=\"1.0\"?>\n"
            "<CollideAreas Measure=\"100\" MinBoundX=\"-10000\" MinBoundY=\"-10000\" MaxBoundX=\"10000\" "
            "MaxBoundY=\"10000\" MinFloor=\"-10\" MaxCeil=\"1000\" UnitSizeX=\"200\" UnitSizeY=\"200\" "
            "ObjectNum=\"1\">\n"
            "\t<CollideArea ID=\"4949\" BoundMinX=\"-200\" BoundMinY=\"-200\" BoundMaxX=\"0\" BoundMaxY=\"0\" "
            "ObjectNum=\"1\" BulletFile=\"city_49x49.bullet\" MaterialFile=\"city_49x49.mat\" />\n"
            "</CollideAreas>\n");
  const std::string bullet = ReadAll(Out("city_49x49.bullet"));
  // Bullet's files start with this word and a letter for the precision, "f" for single. The rest
  // of the header depends on the platform and the Bullet version, so it is not compared.
  EXPECT_EQ(bullet.substr(0, 7), "BULLETf");
  EXPECT_TRUE(fs::exists(Out("city_49x49.mat")));
  // These are the other three areas that touch the origin; the object must not be written to them
  // as well.
  for (const char* other : {"city_49x50.bullet", "city_50x49.bullet", "city_50x50.bullet"})
    EXPECT_FALSE(fs::exists(Out(other))) << other;
}

// The export says where it wrote the index and how many objects in how many
// areas it lists.
TEST_F(CollisionExportTest, TheLogTellsTheIndexWrittenWithItsObjectsAndAreas) {
  Place(Mesh("collide_a", {{Triangle()}}), vector3df(0, 0, 0));
  Place(Mesh("collide_b", {{Triangle()}}), vector3df(-10, -10, 0));
  // X = 30000 lies at 1030000 / 20000 = 51.5, in column 51, while the two objects before it share
  // the area 49x49: three objects in two areas.
  Place(Mesh("collide_c", {{Triangle()}}), vector3df(30000, 0, 0));
  EXPECT_TRUE(Export()) << Entries();
  ASSERT_TRUE(fs::exists(Out("city_Collision.xml")));
  // The message holds the full path. The working folder is the level's folder at this point, so
  // the path can be built from it.
  const wxString index = wxString::FromUTF8((fs::current_path() / "city_Collision.xml").string());
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Exported collisions to file \"" + index + "\": 3 objects in 2 areas"), 1)
      << Entries();
}

// Rows go by Y, columns by X; an object on a border goes to the lower row
// and column; the index lists areas by ID, each with its objects counted.
TEST_F(CollisionExportTest, ObjectsGoToTheFirstAreaWhoseClosedBoxHoldsThem) {
  // Area names are row, then column. For (20001, 1, 0) the column is 1020001 / 20000, just over
  // 51, and the row is 1000001 / 20000, just over 50, so the area is 50x51. For (0, 20000, 0) both
  // values fall on a border, 50 and 51, and the lower areas give 50x49.
  const struct {
    vector3df position;
    const char* area;
  } cases[] = {
      {vector3df(-250, -650, 100), "city_49x49"},       {vector3df(1, 0, 0), "city_49x50"},
      {vector3df(0, 20000, 0), "city_50x49"},           {vector3df(20001, 1, 0), "city_50x51"},
      {vector3df(-1000000, -1000000, 0), "city_00x00"}, {vector3df(999990, 999990, 0), "city_99x99"},
  };
  for (const auto& c : cases) Place(Mesh("collide_floor", {{Triangle()}}), c.position);
  EXPECT_TRUE(Export()) << Entries();
  const std::string index = ReadAll(Out("city_Collision.xml"));
  EXPECT_NE(index.find("ObjectNum=\"6\">"), std::string::npos) << index;
  // Starting from 0 works for the first area too, because the XML declaration stands before it.
  // IDs are written without padding: area 00x00 has the ID 0.
  size_t previous = 0;
  for (const char* id : {"\"0\"", "\"4949\"", "\"4950\"", "\"5049\"", "\"5051\"", "\"9999\""}) {
    const size_t at = index.find(std::string("<CollideArea ID=") + id);
    ASSERT_NE(at, std::string::npos) << id << "\n" << index;
    EXPECT_GT(at, previous) << id;
    previous = at;
  }
  for (const auto& c : cases) {
    EXPECT_TRUE(fs::exists(Out(std::string(c.area) + ".bullet"))) << c.area;
    EXPECT_TRUE(fs::exists(Out(std::string(c.area) + ".mat"))) << c.area;
  }
}

TEST_F(CollisionExportTest, AnObjectOutsideTheGridIsLoggedOnceAndPlacedNowhere) {
  // One unit past the upper bound of 1000000. The NaN below is the other way out of the grid:
  // every comparison with it is false, so no area's box holds it.
  const CLevelObject* outside = Place(Mesh("collide_floor", {{Triangle()}}), vector3df(1000001, 0, 0));
  const CLevelObject* notANumber =
      Place(Mesh("collide_floor", {{Triangle()}}), vector3df(std::numeric_limits<float>::quiet_NaN(), 0, 0));
  EXPECT_TRUE(Export()) << Entries();
  for (const CLevelObject* object : {outside, notANumber})
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR,
                    wxString::Format("[EXPORT COLLISION]: Object'position Exceed BoundBox!\" (object %d)",
                                     object->GetId())),
              1)
        << Entries();
  const std::string index = ReadAll(Out("city_Collision.xml"));
  // With no areas the root element closes itself. The export still succeeds: an object that cannot
  // be placed is an error in the log, not a failure.
  EXPECT_NE(index.find("ObjectNum=\"0\" />"), std::string::npos) << index;
  EXPECT_EQ(index.find("<CollideArea "), std::string::npos) << index;
}

// A rejected vertex stops its node's buffers and prints one line; the
// object still counts in its area; a parent whose name holds "PIVOT" only
// prints its line.
TEST_F(CollisionExportTest, RejectedVerticesPrintTheirLineAndTheObjectStillCounts) {
  const CLevelObject* high = Place(Mesh("collide_tower", {{Triangle(100001)}}), vector3df(0, 0, 0));
  // The mixed case is deliberate: the parent's name is matched against "PIVOT" whatever its
  // letters' case.
  orvane::scene::ISceneNode* pivot = Group("Box_Pivot01", vector3df(0, 0, 0));
  pivot->addChild(Mesh("collide_box", {{Triangle()}}));
  const CLevelObject* pivoted = Place(pivot, vector3df(0, 0, 0));
  orvane::scene::ISceneNode* wide = Mesh("collide_wide", {{Triangle()}});
  // The object's own position is still inside the grid, so it is placed in an area; only the
  // corner 10 units further on, at 1000005, breaks the bound.
  const CLevelObject* far = Place(wide, vector3df(999995, 0, 0));
  const CLevelObject* broken = Place(
      Mesh("collide_nan", {{{vector3df(0, 0, std::numeric_limits<float>::infinity()), vector3df(1, 0, 0),
                             vector3df(0, 1, 0)}}}),
      vector3df(0, 0, 0));

  // The rejection lines go to standard output and not to the log, so they are captured. The
  // capture ends right after the export, before the checks print anything of their own.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Export()) << Entries();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string expected[] = {
      "[BuildCollideNode] obj( " + std::to_string(high->GetId()) +
          " ) Exception: collide_tower height exceed bound: 100001.000000 (-1000, 100000)\n",
      "[BuildCollideNode] obj( " + std::to_string(pivoted->GetId()) + " ) Exception: collide_box include PIVOT\n",
      "[BuildCollideNode] obj( " + std::to_string(far->GetId()) +
          " ) Exception: collide_wide area exceed bound: 1000005.000000 (-1000000, 1000000), "
          "0.000000(-1000000, 1000000)\n",
      // The infinite height makes every coordinate of the transformed
      // corner a NaN, which no bound holds.
      "[BuildCollideNode] obj( " + std::to_string(broken->GetId()) + " ) Exception: collide_nan area exceed bound: ",
  };
  // The text is searched, not compared whole, so other output may surround the lines. The last
  // entry stops before the numbers, as the way a NaN is printed differs between platforms.
  for (const std::string& line : expected) EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;

  const std::string index = ReadAll(Out("city_Collision.xml"));
  // The three objects at the origin are counted, whether or not their geometry was kept. The far
  // one belongs to another area, in column 99.
  EXPECT_NE(index.find("<CollideArea ID=\"4949\" BoundMinX=\"-200\" BoundMinY=\"-200\" BoundMaxX=\"0\" "
                       "BoundMaxY=\"0\" ObjectNum=\"3\""),
            std::string::npos)
      << index;
  // The pivoted box is the area's one part.
  const std::vector<SReadPart> parts = ReadBack(Out("city_49x49.bullet"));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].vertices.size(), 3u);
}

TEST_F(CollisionExportTest, TheDiffuseColourChoosesTheBulletMaterialOfEachPart) {
  OpenSolution("",
               "<group name=\"Stone\"><vector3d name=\"RGB\" value=\"255,127,0\" />"
               "<int name=\"real\" value=\"7\" /></group>\r\n"
               "<group name=\"Ice\"><vector3d name=\"RGB\" value=\"0,0,255\" /><int name=\"real\" value=\"3\" />"
               "</group>\r\n");
  // (1.0, 0.5, 0.0) is the key (255, 127, 0); (0.2, 0.2, 0.2) names no
  // material.
  Place(Mesh("collide_quay",
             {{lanthorn::test::FloorCorners(0, 0, 10, 10), {}, orvane::video::SColorf(1.0f, 0.5f, 0.0f, 1.0f)},
              {Triangle(), {}, orvane::video::SColorf(0.2f, 0.2f, 0.2f, 1.0f)},
              {Triangle(), {}, orvane::video::SColorf(0.0f, 0.0f, 1.0f, 1.0f)}}),
        vector3df(0, 0, 0));
  EXPECT_TRUE(Export()) << Entries();
  // The group's "real" value ends up in pad0: 7 for the first part and 3 for the third, while the
  // colour without a group gets 0. The channel 0.5 x 255 = 127.5 has to be cut to 127, not rounded
  // up, to match the first group. Each part has its own line, numbered in buffer order.
  EXPECT_EQ(ReadAll(Out("city_49x49.mat")),
            "<?xml version=\"1.0\"?>\n"
            "<materials>\n"
            "\t<material id=\"0\" triangles=\"2\" friction=\"0\" restitution=\"0\" pad0=\"7\" pad1=\"0\" />\n"
            "\t<material id=\"1\" triangles=\"1\" friction=\"0\" restitution=\"0\" pad0=\"0\" pad1=\"0\" />\n"
            "\t<material id=\"2\" triangles=\"1\" friction=\"0\" restitution=\"0\" pad0=\"3\" pad1=\"0\" />\n"
            "</materials>\n");
}

TEST_F(CollisionExportTest, AnAreaWithoutCollisionNodesIsListedButGetsNoFiles) {
  // The name lacks "collide", so the mesh is not collision geometry, yet its object still counts.
  // The index names both files all the same, which is why the test checks separately that they do
  // not exist.
  Place(Mesh("floor", {{Triangle()}}), vector3df(0, 0, 0));
  // An object whose template does not collide counts nowhere.
  Place(Mesh("collide_floor", {{Triangle()}}), vector3df(0, 0, 0), false);
  EXPECT_TRUE(Export()) << Entries();
  const std::string index = ReadAll(Out("city_Collision.xml"));
  EXPECT_NE(index.find("ObjectNum=\"1\" BulletFile=\"city_49x49.bullet\" MaterialFile=\"city_49x49.mat\""),
            std::string::npos)
      << index;
  EXPECT_FALSE(fs::exists(Out("city_49x49.bullet")));
  EXPECT_FALSE(fs::exists(Out("city_49x49.mat")));
}

// The corners are transformed by the chain of relative transformations from
// the object's node down to the collision node, and the indices kept.
TEST_F(CollisionExportTest, TheBulletFileHoldsTheTransformedCornersAndTheOriginalIndices) {
  // The offset and the scale sit on the middle node, the extra height on the mesh and the world
  // position on the root, so leaving out any level of the chain changes the result.
  orvane::scene::ISceneNode* group = Group("Frame", vector3df(10, 0, 0));
  group->setScale(vector3df(2, 2, 2));
  orvane::scene::ISceneNode* mesh =
      Mesh("collide_ramp", {{{vector3df(1, 0, 0), vector3df(0, 1, 0), vector3df(0, 0, 1), vector3df(1, 1, 1)},
                             {0, 1, 2, 3, 2, 1}},
                            {Triangle()}});
  mesh->setPosition(vector3df(0, 0, 5));
  group->addChild(mesh);
  orvane::scene::ISceneNode* root = Group("Model", vector3df(0, 0, 0));
  root->addChild(group);
  // X = 1000 and Y = 2000 lie inside row and column 50, away from the borders, so the file is
  // city_50x50.
  Place(root, vector3df(1000, 2000, 0));
  EXPECT_TRUE(Export()) << Entries();

  int shapes = 0;
  const std::vector<SReadPart> parts = ReadBack(Out("city_50x50.bullet"), &shapes);
  // The two buffers do not become two shapes: an area is written as one shape with a part per
  // buffer.
  EXPECT_EQ(shapes, 1);
  ASSERT_EQ(parts.size(), 2u);
  // (x, y, z) -> (1000, 2000, 0) + (10, 0, 0) + 2 x ((x, y, z) + (0, 0, 5)).
  const std::vector<vector3df> ramp = {vector3df(1012, 2000, 10), vector3df(1010, 2002, 10),
                                       vector3df(1010, 2000, 12), vector3df(1012, 2002, 12)};
  ASSERT_EQ(parts[0].vertices.size(), ramp.size());
  for (size_t v = 0; v < ramp.size(); ++v) {
    EXPECT_FLOAT_EQ(parts[0].vertices[v].X, ramp[v].X) << v;
    EXPECT_FLOAT_EQ(parts[0].vertices[v].Y, ramp[v].Y) << v;
    EXPECT_FLOAT_EQ(parts[0].vertices[v].Z, ramp[v].Z) << v;
  }
  EXPECT_EQ(parts[0].indices, (std::vector<int>{0, 1, 2, 3, 2, 1}));
  // Indices count from 0 again in each part; they are not shifted by the four vertices of the part
  // before.
  EXPECT_EQ(parts[1].indices, (std::vector<int>{0, 1, 2}));
  // The corner (10, 0, 0) of the second buffer is doubled by the group's scale and then moved by
  // 10 and by 1000, which gives 1030.
  EXPECT_FLOAT_EQ(parts[1].vertices[1].X, 1000 + 10 + 2 * 10);
}

// A model's geometry is an unnamed mesh node under the model's node: the
// model node's name makes it collision geometry.
TEST_F(CollisionExportTest, AnUnnamedMeshNodeGoesByItsModelNodesName) {
  // The cases vary one thing at a time: the letters' case of the holder's name does not matter, a
  // holder without "collide" does not count, a mesh with a name of its own goes by that name, and
  // a holder of another node type lends no name.
  const struct {
    const char* holder;
    uint32_t holderType;
    const char* mesh;
    bool exported;
  } cases[] = {
      {"collide_crate", orvane::scene::ESNT_COLLADA_NODE, "", true},
      {"Collide_Crate", orvane::scene::ESNT_COLLADA_NODE, "", true},
      {"crate", orvane::scene::ESNT_COLLADA_NODE, "", false},
      {"collide_crate", orvane::scene::ESNT_COLLADA_NODE, "lid", false},
      {"collide_crate", orvane::scene::ESNT_EMPTY, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.holder) + "/" + c.mesh);
    mLevel.ClearLevel();
    // An area without collision nodes writes no file, so one left from the case before would look
    // like an export of this case.
    fs::remove(Out("city_49x49.bullet"));
    orvane::scene::ISceneNode* holder = Group(c.holder, vector3df(0, 0, 0), c.holderType);
    holder->addChild(Mesh(c.mesh, {{Triangle()}}));
    Place(holder, vector3df(0, 0, 0));
    EXPECT_TRUE(Export()) << Entries();
    EXPECT_EQ(fs::exists(Out("city_49x49.bullet")), c.exported);
  }
}

// Buffers Bullet cannot read safely are skipped with a line naming the
// object and the node; the node's other buffers and the export go on.
TEST_F(CollisionExportTest, BadBuffersAreSkippedWithALineAndTheRestIsExported) {
  using namespace orvane::video;
  const std::vector<vector3df> corners = Triangle();
  // Indices past the three vertices.
  SBuffer pastTheEnd{corners, {0, 1, 3}};
  // The second buffer is the good one. Two more bad ones are added below, so the node ends up with
  // four buffers, of which one may be exported.
  orvane::scene::ISceneNode* node = Mesh("collide_mixed", {pastTheEnd, {Triangle()}});
  auto* mesh = dynamic_cast<orvane::scene::IMeshSceneNode*>(node)->getMesh();
  // A strip and a buffer of 32-bit indices.
  const uint32_t wide[] = {0, 1, 2};
  // The added buffers share the good buffer's vertices, so the width of the indices and the kind
  // of primitive are the only reasons to skip them.
  CVertexStreamsPtr streams = mesh->getMeshBuffer(1)->getVertexStreams();
  boost::intrusive_ptr<orvane::scene::CSimpleMesh> simple(static_cast<orvane::scene::CSimpleMesh*>(mesh));
  simple->addMeshBuffer(orvane::scene::CMeshBufferPtr(new orvane::scene::CMeshBuffer(
                            streams, CPrimitiveStream(lanthorn::test::ClientBuffer(EBK_INDEX_DATA, wide, sizeof wide),
                                                      0, 3, 0, 3, EIT_32BIT, EPT_TRIANGLES))),
                        nullptr, nullptr);
  const uint16_t narrow[] = {0, 1, 2};
  simple->addMeshBuffer(
      orvane::scene::CMeshBufferPtr(new orvane::scene::CMeshBuffer(
          streams, CPrimitiveStream(lanthorn::test::ClientBuffer(EBK_INDEX_DATA, narrow, sizeof narrow), 0, 3, 0,
                                    3, EIT_16BIT, EPT_TRIANGLE_STRIP))),
      nullptr, nullptr);
  const CLevelObject* object = Place(node, vector3df(0, 0, 0));
  // A collision node that holds no mesh.
  orvane::scene::ISceneNode* empty = Group("collide_nothing", vector3df(0, 0, 0), orvane::scene::ESNT_COLLADA_MESH);
  const CLevelObject* hollow = Place(empty, vector3df(0, 0, 0));

  EXPECT_TRUE(Export()) << Entries();
  const wxString prefix = wxString::Format("[EXPORT COLLISION] object %d: a buffer of the collision node "
                                           "\"collide_mixed\" is skipped: ",
                                           object->GetId());
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, prefix + "an index passes its 3 vertices."), 1) << Entries();
  // Counted twice, because the strip and the 32-bit buffer are turned down with the same message.
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING,
                  prefix + "it is not a list of triangles with 16-bit indices over float positions."),
            2)
      << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING,
                  wxString::Format("[EXPORT COLLISION] object %d: the collision node \"collide_nothing\" has no "
                                   "mesh; it is skipped.",
                                   hollow->GetId())),
            1)
      << Entries();
  const std::vector<SReadPart> parts = ReadBack(Out("city_49x49.bullet"));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].indices, (std::vector<int>{0, 1, 2}));
}

TEST_F(CollisionExportTest, ThreeHundredBuffersInOneAreaAreThreeHundredParts) {
  // 300 is more than a single byte can count, so a part number cut to 8 bits would show up here.
  // Numbering starts at 0, which makes 299 the last material.
  std::vector<SBuffer> buffers(300, SBuffer{Triangle()});
  Place(Mesh("collide_rubble", buffers), vector3df(0, 0, 0));
  EXPECT_TRUE(Export()) << Entries();
  EXPECT_EQ(ReadBack(Out("city_49x49.bullet")).size(), 300u);
  const std::string materials = ReadAll(Out("city_49x49.mat"));
  EXPECT_NE(materials.find("<material id=\"299\" triangles=\"1\""), std::string::npos);
}

// A shape past the 10 MiB a fixed serializer buffer holds is written whole.
TEST_F(CollisionExportTest, AnAreaLargerThanTenMebibytesIsWrittenWhole) {
  std::vector<SBuffer> buffers(2);
  for (SBuffer& buffer : buffers) {
    // A grid of 251 x 251 vertices: 125,000 triangles.
    for (int y = 0; y < 251; ++y)
      for (int x = 0; x < 251; ++x) buffer.corners.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
    for (int y = 0; y < 250; ++y)
      for (int x = 0; x < 250; ++x) {
        // Vertices are numbered row by row. The last one, at (250, 250), is 250 x 251 + 250 =
        // 63000, which still fits a 16-bit index; that is why the size is reached with two buffers
        // and not with one larger grid.
        const auto at = [](int cx, int cy) { return static_cast<uint16_t>(cy * 251 + cx); };
        // Each cell is split along its diagonal into two triangles, so 250 x 250 cells give
        // 125,000 of them.
        buffer.indices.insert(buffer.indices.end(),
                              {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)});
      }
  }
  Place(Mesh("collide_terrain", buffers), vector3df(0, 0, 0));
  EXPECT_TRUE(Export()) << Entries();
  // 10 x 1024 x 1024 = 10485760. The check makes sure that the test really passes the limit; the
  // reading back that follows shows that the end of the file is there.
  EXPECT_GT(fs::file_size(Out("city_49x49.bullet")), 10485760u);
  const std::vector<SReadPart> parts = ReadBack(Out("city_49x49.bullet"));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].indices.size(), 3u * 125000u);
  EXPECT_EQ(parts[1].vertices.size(), 251u * 251u);
}

TEST_F(CollisionExportTest, WithAnExportPathTheFilesGoToTheScenesFolder) {
  // The fixture's own solution has no export path, so it is reopened with one before the object is
  // placed.
  OpenSolution("<levels export_lvc_path=\"export\"/>", "");
  Place(Mesh("collide_floor", {{Triangle()}}), vector3df(0, 0, 0));
  EXPECT_TRUE(Export()) << Entries();
  for (const char* name : {"city_Collision.xml", "city_49x49.bullet", "city_49x49.mat"}) {
    EXPECT_TRUE(fs::exists(Scene() / name)) << name;
    // The files have to move, not to be written twice, so the level's folder is checked as well.
    EXPECT_FALSE(fs::exists(Out(name))) << name;
  }
}

// A file that cannot be written is logged and fails the export; the other
// files are still written.
TEST_F(CollisionExportTest, AFileThatCannotBeWrittenFailsTheExport) {
  Place(Mesh("collide_floor", {{Triangle()}}), vector3df(0, 0, 0));
  // X = 30000 puts the second object in 49x51. Its files are never blocked, which lets the test
  // see that the export goes on after a failure.
  Place(Mesh("collide_floor", {{Triangle()}}), vector3df(30000, 0, 0));
  const struct {
    const char* blocked;
    wxString logged;
  } cases[] = {
      {"city_49x49.bullet", "[EXPORT COLLISION] Cannot create BulletFile \"city_49x49.bullet\""},
      {"city_49x49.mat", "[EXPORT COLLISION] Cannot create MaterialFile \"city_49x49.mat\""},
      {"city_Collision.xml", "[EXPORT COLLISION] save file failed. \"city_Collision.xml\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    mLog.Clear();
    // Everything from the case before is removed, so the checks at the end can only find files
    // written by this export.
    for (const char* name : {"city_Collision.xml", "city_49x49.bullet", "city_49x49.mat", "city_49x51.bullet",
                             "city_49x51.mat"})
      fs::remove_all(Out(name));
    // A folder that bears the file's name makes the file impossible to create, whatever rights the
    // test runs with.
    fs::create_directory(Out(c.blocked));
    EXPECT_FALSE(Export());
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, c.logged), 1) << Entries();
    EXPECT_TRUE(fs::is_regular_file(Out("city_49x51.bullet")));
    EXPECT_TRUE(fs::is_regular_file(Out("city_49x51.mat")));
    fs::remove_all(Out(c.blocked));
  }
}

// Level names become file names: what they hold is copied, never read as a
// format, and a name that cannot be a file fails the export.
TEST_F(CollisionExportTest, LevelNamesStayInsideTheExportFolder) {
  Place(Mesh("collide_floor", {{Triangle()}}), vector3df(0, 0, 0));
  // A level name of ".." gives the ordinary file name ".._Collision.xml", since the suffix is
  // joined to it without a separator. 300 characters are more than the 255 that common file
  // systems allow for a name, so nothing can be created and the export fails.
  const struct {
    std::string level;
    bool exported;
  } cases[] = {
      {"100%s%n", true},
      {"..", true},
      {std::string(300, 'a'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level.substr(0, 20));
    mLog.Clear();
    NameLevel(c.level.c_str());
    EXPECT_EQ(Export(), c.exported) << Entries();
    EXPECT_EQ(Exists(Out(c.level + "_Collision.xml")), c.exported);
    EXPECT_EQ(Exists(Out(c.level + "_49x49.bullet")), c.exported);
  }
  // The whole temporary folder is searched, because a name taken as a path could put a file in a
  // place that the checks above do not look at.
  for (const auto& entry : fs::recursive_directory_iterator(mDir.path())) {
    if (entry.path().extension() == ".bullet") {
      EXPECT_EQ(entry.path().parent_path(), mDir.path() / "levels") << entry.path();
    }
  }
}

TEST_F(CollisionExportTest, WithoutASolutionNothingIsWritten) {
  Place(Mesh("collide_floor", {{Triangle()}}), vector3df(0, 0, 0));
  // Closed only after the object is placed, so there is geometry to export and the missing
  // solution is what makes the export fail.
  mSolution.Close();
  EXPECT_FALSE(Export());
  EXPECT_FALSE(fs::exists(Out("city_Collision.xml")));
}

}  // namespace collision_export_test
