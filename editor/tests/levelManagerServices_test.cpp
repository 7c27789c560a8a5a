// The level manager's file path and what it collects of one object's model
// for the collision exports.
#include <filesystem>

#include <gtest/gtest.h>

#include "LevelManager/Collisions/CollisionGeometry.h"
#include "Orvane/EditorFileSystem.h"
#include "levelObjectFixture.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "testSupport.h"

namespace {

using lanthorn::test::LevelObjectFixture;
using lanthorn::test::PARTS_COLLISION;
using lanthorn::test::PARTS_NONE;
using orvane::core::triangle3df;
using orvane::core::vector3df;
namespace fs = std::filesystem;

// The empty subclass only gives these tests their own suite name; mLevel and AddTemplate come from
// LevelObjectFixture.
class LevelManagerServices : public LevelObjectFixture {};

TEST_F(LevelManagerServices, LevelPathIsMadeAbsoluteAndItsFolderBecomesTheWorkingDirectory) {
  lanthorn::test::ScopedTempDir dir{"lanthorn-level-path"};
  fs::create_directories(dir.path() / "levels");
  lanthorn::test::ScopedWorkingDirectory cwd(dir.path());
  // SetLevelPath moves the editor file system's working directory, so the old folder is kept here
  // and put back below. The checks in between are EXPECTs, which do not leave the test, so a
  // mismatch cannot skip that step.
  const std::string engineFolder = GetEditorFileSystem()->getWorkingDirectory();

  mLevel.SetLevelPath("levels/../levels/./harbour.lvl");
  // canonical() resolves symbolic links in the temporary folder's path, which the level path is
  // expected to have resolved too.
  const fs::path expected = fs::canonical(dir.path()) / "levels";
  EXPECT_EQ(fs::path(mLevel.GetLevelPath().utf8_string()), expected);
  EXPECT_EQ(fs::path(mLevel.GetLevelFullPath().utf8_string()), expected / "harbour.lvl");
  EXPECT_EQ(mLevel.GetLevelName(), "harbour");
  EXPECT_EQ(mLevel.GetLevelFileName(), "harbour.lvl");
  EXPECT_EQ(fs::path(GetEditorFileSystem()->getWorkingDirectory()), expected);
  GetEditorFileSystem()->changeWorkingDirectoryTo(engineFolder.c_str());

  mLevel.ClearLevelPath();
  EXPECT_TRUE(mLevel.GetLevelFullPath().empty());
  EXPECT_TRUE(mLevel.GetLevelName().empty());
}

// A model node whose one buffer holds the given triangles.
class ModelNode : public orvane::scene::CEmptySceneNode, public ICollisionMeshNode {
 public:
  uint32_t getType() const override { return orvane::scene::MakeNodeType('d', 'a', 'e', 'm'); }
  // Corners are not shared between triangles. Each index is taken before its corner is added, so
  // it equals that corner's place: two triangles give six positions and indices 0 to 5. Indices
  // are 16 bits wide, which covers 65536 corners.
  explicit ModelNode(const std::vector<triangle3df>& triangles) {
    for (const triangle3df& t : triangles)
      for (const vector3df& corner : {t.pointA, t.pointB, t.pointC}) {
        mBuffer.indices.push_back(static_cast<uint16_t>(mBuffer.positions.size()));
        mBuffer.positions.push_back(corner);
      }
  }
  int GetCollisionBufferCount() const override { return 1; }
  const SCollisionMeshBuffer& GetCollisionBuffer(int) const override { return mBuffer; }

 private:
  SCollisionMeshBuffer mBuffer;
};

TEST_F(LevelManagerServices, CollectObjectGeometryGivesACollidableModelInItsOwnSpace) {
  const triangle3df floor(vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(0, 0, 1));
  CLevelObject crate(1, AddTemplate("Crate", "", PARTS_COLLISION), false, nullptr);
  boost::intrusive_ptr<ModelNode> model(new ModelNode({floor, floor}));
  model->setPosition(vector3df(50, 0, 0));  // not applied: the lists are in the object's space
  // Brings the offset into the absolute transformation. If collecting applied it, pointB would
  // come out as (51, 0, 0) and not (1, 0, 0).
  model->refreshAbsoluteTransformation(true);
  crate.SetSceneNode(model.get());

  mLevel.CollectObjectGeometry(&crate);
  ASSERT_EQ(mLevel.GetGeometryTriangles().size(), 2u);
  EXPECT_EQ(mLevel.GetGeometryTriangles()[0].pointB, floor.pointB);
  // The type lists run parallel to the triangles, with one entry for each, even when two triangles
  // are identical.
  EXPECT_EQ(mLevel.GetGeometryCollisionTypes().size(), 2u);
  EXPECT_EQ(mLevel.GetGeometrySoundTypes().size(), 2u);

  // An object that does not collide empties the lists.
  CLevelObject plain(2, AddTemplate("Plain", "", PARTS_NONE), false, nullptr);
  // The same model is used again, so only the template's parts can make the result differ.
  plain.SetSceneNode(model.get());
  mLevel.CollectObjectGeometry(&plain);
  EXPECT_TRUE(mLevel.GetGeometryTriangles().empty());
  EXPECT_TRUE(mLevel.GetGeometryCollisionTypes().empty());
  mLevel.CollectObjectGeometry(nullptr);
  EXPECT_TRUE(mLevel.GetGeometrySoundTypes().empty());
}

}  // namespace
