// The editor's source for the sun-occlusion bake: the colliding objects it
// hands over are those whose template collides and that have a scene node,
// depth first; the children of an object that is not taken still count.
#include <vector>

#include <gtest/gtest.h>

#include "LevelManager/LevelObject.h"
#include "LevelManager/SunOcclusionSource.h"
#include "exportSceneFixture.h"

namespace sunOcclusionSourceTest {

class SunOcclusionSource : public lanthorn::test::ExportSceneFixture {};

TEST_F(SunOcclusionSource, CollidingObjectsAreTakenDepthFirstThroughObjectsThatAreNot) {
  orvane::scene::ISceneNode* plainNode = Node("plain", orvane::core::aabbox3df(0, 0, 0, 1, 1, 1));
  orvane::scene::ISceneNode* childNode = Node("collide_child", orvane::core::aabbox3df(0, 0, 0, 1, 1, 1));
  orvane::scene::ISceneNode* siblingNode = Node("collide_sibling", orvane::core::aabbox3df(0, 0, 0, 1, 1, 1));
  CLevelObject* plain = AddObject(plainNode, false);
  CLevelObject* child = mLevel.CreateObject(plain, mCollider);
  child->SetSceneNode(childNode);
  CLevelObject* withoutNode = mLevel.CreateObject(plain, mCollider);
  CLevelObject* sibling = AddObject(siblingNode);

  std::vector<comext::ISunOcclusionSource::SObject> objects;
  GetEditorSunOcclusionSource().CollectCollidingObjects(objects);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].id, child->GetId());
  EXPECT_EQ(objects[0].node, childNode);
  EXPECT_EQ(objects[1].id, sibling->GetId());
  EXPECT_EQ(objects[1].node, siblingNode);
  EXPECT_EQ(withoutNode->GetSceneNode(), nullptr);
}

TEST_F(SunOcclusionSource, WithoutTheRenderDeviceThereIsNoSceneToBake) {
  comext::CSunOcclusionManager manager;
  manager.SetSource(&GetEditorSunOcclusionSource());
  EXPECT_EQ(GetEditorSunOcclusionSource().GetSceneRoot(), nullptr);
  EXPECT_FALSE(manager.Rebuild(200, 50));
  EXPECT_TRUE(manager.GetVolumes().empty());
}

}  // namespace sunOcclusionSourceTest
