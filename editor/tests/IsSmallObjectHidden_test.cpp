// The small-object distance test: a node is hidden when its box diagonal is
// shorter than the size setting (whole units) per cent of its distance from
// the camera, never within 100 units and never without automatic culling.
#include "Forms/IsSmallObjectHidden.h"

#include <string>

#include <gtest/gtest.h>

#include "MainWindow/EditorProperties.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/ISceneNode.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::scene::CEmptySceneNode;
using orvane::scene::CEmptySceneNodePtr;
using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;

struct SSmallCase {
  const char* name;
  float size;      // the "HideSmallObjectsSize" setting
  float distance;  // of the box centre from the camera, along x
  float diagonal;  // of the box, along x
  unsigned culling;
  bool hidden;
};

class SmallObjects : public ::testing::TestWithParam<SSmallCase> {
 protected:
  CEditorProperties m_settings;
};

TEST_P(SmallObjects, HiddenWhenSmallForItsDistance) {
  const SSmallCase& c = GetParam();
  m_settings.SetHideSmallObjectsSize(c.size);
  // The camera stands at (50, 7, -3); the node's box lies on the x axis
  // through it, its centre `distance` further.
  CEmptySceneNodePtr camera(new CEmptySceneNode());
  camera->setPosition(vector3df(50.0f, 7.0f, -3.0f));
  camera->refreshAbsoluteTransformation();
  CEmptySceneNodePtr node(new CEmptySceneNode());
  const float centre = 50.0f + c.distance;
  node->setBoundingBox(aabbox3df(centre - c.diagonal / 2, 7.0f, -3.0f, centre + c.diagonal / 2, 7.0f, -3.0f));
  node->setAutomaticCulling(c.culling);
  EXPECT_EQ(IsSmallObjectHidden(node.get(), camera.get()), c.hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmallObjects,
    ::testing::Values(SSmallCase{"UnderSizePerCentOfTheDistance", 10.0f, 200.0f, 19.5f, 2, true},
                      SSmallCase{"ExactlySizePerCent", 10.0f, 200.0f, 20.0f, 2, false},
                      SSmallCase{"AboveSizePerCent", 10.0f, 200.0f, 21.0f, 2, false},
                      SSmallCase{"WithinOneHundredUnits", 10.0f, 99.0f, 0.0f, 2, false},
                      SSmallCase{"AtOneHundredUnits", 10.0f, 100.0f, 0.0f, 2, false},
                      SSmallCase{"JustBeyondOneHundredUnits", 10.0f, 101.0f, 0.0f, 2, true},
                      SSmallCase{"CullingOff", 10.0f, 1000.0f, 0.0f, 0, false},
                      SSmallCase{"CullingBox", 10.0f, 1000.0f, 0.0f, 1, true},
                      SSmallCase{"FractionalSizeActsWhole", 5.9f, 200.0f, 10.0f, 2, false},
                      SSmallCase{"FractionalSizeWholePart", 5.9f, 200.0f, 9.5f, 2, true},
                      SSmallCase{"SizeZero", 0.0f, 1000.0f, 0.0f, 2, false}),
    [](const ::testing::TestParamInfo<SSmallCase>& info) { return std::string(info.param.name); });

TEST(SmallObjectsWithout, NodeCameraOrSettingsHidesNothing) {
  CEmptySceneNodePtr node(new CEmptySceneNode());
  node->setAutomaticCulling(2);
  node->setBoundingBox(aabbox3df(1000.0f, 0.0f, 0.0f, 1000.0f, 0.0f, 0.0f));
  CEmptySceneNodePtr camera(new CEmptySceneNode());
  EXPECT_FALSE(IsSmallObjectHidden(node.get(), camera.get()));  // no settings
  CEditorProperties settings;
  settings.SetHideSmallObjectsSize(10.0f);
  EXPECT_TRUE(IsSmallObjectHidden(node.get(), camera.get()));
  EXPECT_FALSE(IsSmallObjectHidden(nullptr, camera.get()));
  EXPECT_FALSE(IsSmallObjectHidden(node.get(), nullptr));
}

}  // namespace
