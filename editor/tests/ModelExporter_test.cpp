// The level's OBJ model: level 0 of every level-of-detail mesh node of the
// colliding objects, one group per mesh buffer named by the vertices written
// before it, world-space vertices with "%f", faces numbered over the whole
// file, CR LF line ends, and what is left out or refused.
#include "NavMeshManager/ModelExporter.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exportSceneFixture.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/ILodSelector.h"

namespace model_exporter_test {

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using orvane::core::vector3df;

struct SObjBuffer {
  std::vector<vector3df> positions;
  std::vector<uint16_t> indices;
};

class ModelExporterTest : public lanthorn::test::ExportSceneFixture {
 protected:
  ~ModelExporterTest() override {
    mLevel.ClearLevel();
    mKept.clear();
  }

  static orvane::scene::IMeshPtr ObjMesh(const std::vector<SObjBuffer>& buffers) {
    boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh());
    orvane::core::aabbox3df box;
    box.reset();
    for (const SObjBuffer& buffer : buffers) {
      mesh->addMeshBuffer(lanthorn::test::TriangleBuffer(buffer.positions, buffer.indices));
      for (const vector3df& position : buffer.positions) box.includePoint(position.X, position.Y, position.Z);
    }
    mesh->setBoundingBox(box);
    return mesh;
  }
  // A level-of-detail node of two levels with a mesh of the buffers per level
  // (an empty list: no mesh on that level).
  orvane::scene::ISceneNode* Lod(const std::vector<SObjBuffer>& level0, const std::vector<SObjBuffer>& level1,
                                 const vector3df& position = vector3df(0, 0, 0),
                                 const vector3df& scale = vector3df(1, 1, 1)) {
    const orvane::scene::ILodSelectorPtr selector(
        new orvane::scene::CRangeLodSelector(std::vector<float>{1000.0f}, std::vector<float>{100.0f}));
    boost::intrusive_ptr<orvane::scene::CLodMeshSceneNode> node(
        new orvane::scene::CLodMeshSceneNode(selector, nullptr, -1, position, orvane::core::quaternion(), scale));
    if (!level0.empty()) node->getLodMeshes(0).push_back(ObjMesh(level0));
    if (!level1.empty()) node->getLodMeshes(1).push_back(ObjMesh(level1));
    mKept.push_back(node);
    return node.get();
  }
  // An object whose node, at the position, holds the child nodes.
  CLevelObject* Holder(const std::vector<orvane::scene::ISceneNode*>& children,
                       const vector3df& position = vector3df(0, 0, 0), bool collides = true) {
    boost::intrusive_ptr<lanthorn::test::MeshNode> node(
        new lanthorn::test::MeshNode("model", orvane::scene::ESNT_COLLADA_NODE));
    for (orvane::scene::ISceneNode* child : children) node->addChild(child);
    mKept.push_back(node);
    CLevelObject* object = AddObject(node.get(), collides);
    // The object puts its node at its own place first.
    node->setPosition(position);
    return object;
  }
  static SObjBuffer Triangle(float z = 0) {
    return {{vector3df(0, 0, z), vector3df(1, 0, z), vector3df(0, 1, z)}, {0, 1, 2}};
  }
  static SObjBuffer Square(float z) {
    return {{vector3df(0, 0, z), vector3df(1, 0, z), vector3df(1, 1, z), vector3df(0, 1, z)}, {0, 1, 2, 0, 2, 3}};
  }
  fs::path File() const { return Scene() / "Town.obj"; }

  std::vector<orvane::scene::ISceneNodePtr> mKept;
};

TEST_F(ModelExporterTest, BuffersOfThreeAndFourVerticesAreGroupsM0AndM3InWorldSpace) {
  // The object moved and the node scaled: (x, y, z) -> (100 + 2x, 2y + 50, 2z).
  Holder({Lod({Triangle(), Square(1)}, {Triangle(7)}, vector3df(0, 50, 0), vector3df(2, 2, 2))},
         vector3df(100, 0, 0));
  EXPECT_TRUE(CModelExporter::GetInstance()->ExportObj()) << Entries();
  EXPECT_EQ(ReadAll(File()),
            "g m0\r\n"
            "v 100.000000 50.000000 0.000000\r\n"
            "v 102.000000 50.000000 0.000000\r\n"
            "v 100.000000 52.000000 0.000000\r\n"
            "f 1 2 3\r\n"
            "g m3\r\n"
            "v 100.000000 50.000000 2.000000\r\n"
            "v 102.000000 50.000000 2.000000\r\n"
            "v 102.000000 52.000000 2.000000\r\n"
            "v 100.000000 52.000000 2.000000\r\n"
            "f 4 5 6\r\n"
            "f 4 6 7\r\n");
}

// A node with nothing on level 0 writes nothing and the count goes on; only
// level-of-detail nodes of colliding objects count: collision and occluder
// meshes are left out.
TEST_F(ModelExporterTest, OnlyLevelZeroOfLodNodesOfCollidingObjectsIsWritten) {
  Holder({Lod({Triangle()}, {})});
  Holder({Lod({}, {Square(3)})});
  for (const char* name : {"collide_floor", "occluder_wall"})
    mKept.push_back(lanthorn::test::TriangleMeshNode(name, Triangle().positions));
  Holder({mKept[mKept.size() - 2].get(), mKept.back().get()});
  Holder({Lod({Square(5)}, {})}, vector3df(0, 0, 0), false);
  Holder({Lod({{{vector3df(12345678, 0.5f, -0.25f), vector3df(1, 0, 0), vector3df(0, 1, 0)}, {0, 1, 2}}}, {})});
  EXPECT_TRUE(CModelExporter::GetInstance()->ExportObj()) << Entries();
  EXPECT_EQ(ReadAll(File()),
            "g m0\r\n"
            "v 0.000000 0.000000 0.000000\r\n"
            "v 1.000000 0.000000 0.000000\r\n"
            "v 0.000000 1.000000 0.000000\r\n"
            "f 1 2 3\r\n"
            "g m3\r\n"
            "v 12345678.000000 0.500000 -0.250000\r\n"
            "v 1.000000 0.000000 0.000000\r\n"
            "v 0.000000 1.000000 0.000000\r\n"
            "f 4 5 6\r\n");
}

// Faces that name a vertex the buffer lacks are left out; their buffer's
// other faces and vertices stay.
TEST_F(ModelExporterTest, FacesPastTheVerticesAreLeftOut) {
  SObjBuffer broken = Triangle();
  broken.indices = {0, 1, 2, 0, 1, 3, 2, 1, 0};
  Holder({Lod({broken}, {})});
  EXPECT_TRUE(CModelExporter::GetInstance()->ExportObj()) << Entries();
  const std::string text = ReadAll(File());
  EXPECT_NE(text.find("f 1 2 3\r\nf 3 2 1\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("f 1 2 4"), std::string::npos) << text;
}

// The export says which file it wrote and what it holds; a level with no
// model to write says so and leaves no empty file.
TEST_F(ModelExporterTest, TheLogTellsTheFileWrittenOrThatThereIsNothingToWrite) {
  mKept.push_back(lanthorn::test::TriangleMeshNode("collide_floor", Triangle().positions));
  Holder({mKept.back().get()});
  Holder({Lod({}, {Square(3)})});
  EXPECT_TRUE(CModelExporter::GetInstance()->ExportObj()) << Entries();
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, "Export OBJ: the level has no model to export; no file is written."), 1)
      << Entries();

  Holder({Lod({Triangle(), Square(1)}, {})});
  EXPECT_TRUE(CModelExporter::GetInstance()->ExportObj()) << Entries();
  ASSERT_TRUE(fs::exists(File()));
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Exported scene to file \"" + wxString::FromUTF8(File().string()) +
                                               "\": 7 vertices, 3 faces"),
            1)
      << Entries();
}

TEST_F(ModelExporterTest, AFileThatCannotBeWrittenIsAnErrorAndAFailure) {
  Holder({Lod({Triangle()}, {})});
  fs::remove_all(Scene());
  EXPECT_FALSE(CModelExporter::GetInstance()->ExportObj());
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Export OBJ: Cannot write file \"" +
                                             wxString::FromUTF8((Scene() / "Town.obj").string()) + "\""),
            1)
      << Entries();
  mSolution.Close();
  EXPECT_FALSE(CModelExporter::GetInstance()->ExportObj());
  EXPECT_EQ(ErrorCount(), 2u) << Entries();
}

TEST_F(ModelExporterTest, WithoutALevelRootNothingIsDone) {
  ASSERT_EQ(mLevel.GetRoot(), nullptr);
  EXPECT_TRUE(CModelExporter::GetInstance()->ExportObj());
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ModelExporterTest, ALevelNameIsCopiedIntoTheFileName) {
  Holder({Lod({Triangle()}, {})});
  NameLevel("100%s%n");
  EXPECT_TRUE(CModelExporter::GetInstance()->ExportObj()) << Entries();
  EXPECT_TRUE(fs::exists(Scene() / "100%s%n.obj"));
}

}  // namespace model_exporter_test
