// Collada cameras and target cameras: settings from the document's camera
// record and up axis, values the camera cannot use refused, the document kept
// loaded, cameras built by scene construction, and where a target camera looks.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CColladaCameraSceneNode.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CTargetCameraSceneNode.h"
#include "orvane/video/CNullDriver.h"

namespace orvane::test {
namespace {

using collada::CColladaCameraSceneNode;
using collada::CColladaDatabase;
namespace format = bdae::format;

// Defaults of the engine camera the record's values replace.
const scene::CCameraSceneNode& Plain() {
  // Built on first use and then shared. Tests compare with this camera instead of literal numbers,
  // so they hold whatever defaults the engine camera has.
  static const scene::CCameraSceneNodePtr plain = new scene::CCameraSceneNode;
  return *plain;
}

// Each test writes a small document, builds the camera from it and reads the settings back; mLog
// shows what was refused on the way.
class ColladaCameraTest : public ColladaTest {
 protected:
  // One camera "camera-a" with the settings; the asset's up axis unless -1.
  std::string CameraDocument(const std::string& name, const bdae::CameraDescription& camera,
                             s32 upAxis = -1) {
    // The description's values are, in order, the projection (0 perspective, 1 orthographic), the
    // field of view or the orthographic size, the aspect, near and far.
    bdae::DocumentWriter doc;
    bdae::Camera(doc, doc.library(format::kRootCameras, 1, format::kCameraSize), "camera-a", camera);
    // With -1 no up axis is written at all, which differs from writing a number that is not an
    // axis.
    if (upAxis != -1) bdae::AssetUpAxis(doc, upAxis);
    return Write(name, doc.finish());
  }

  // The database is local and gone when this returns, so tests work with a camera that has
  // outlived its builder. The result takes its own reference before the handle lets go, and is
  // null if the factory made no camera of this class.
  boost::intrusive_ptr<CColladaCameraSceneNode> Build(const std::string& path) {
    CColladaDatabase database(path.c_str());
    const collada::ISceneNodeHandle node =
        database.getFactory()->createCameraSceneNode(database, database.findCamera("camera-a"));
    return dynamic_cast<CColladaCameraSceneNode*>(node.get());
  }

  int Errors() const {
    int n = 0;
    // The comparison adds 1 or 0. Lines of other levels do not count.
    for (const auto& line : mLog.lines()) n += line.level == ELL_ERROR;
    return n;
  }
};

TEST_F(ColladaCameraTest, APerspectiveRecordGivesFieldOfViewAspectNearAndFar) {
  // The later checks compare exactly, since the record's floats should arrive in the camera
  // unchanged.
  const auto camera = Build(CameraDocument("perspective.bdae", {0, 0.75f, 2.5f, 3.0f, 700.0f}));
  ASSERT_TRUE(camera);
  EXPECT_FALSE(camera->isOrthogonal());
  EXPECT_EQ(camera->getFOV(), 0.75f);
  EXPECT_EQ(camera->getAspectRatio(), 2.5f);
  EXPECT_EQ(camera->getNearValue(), 3.0f);
  EXPECT_EQ(camera->getFarValue(), 700.0f);
  EXPECT_STREQ(camera->getUID(), "camera-a");
  EXPECT_EQ(camera->getType(), 0x63656164u);
  EXPECT_EQ(camera->getID(), 0);
  EXPECT_FALSE(camera->getTargetNode());
  EXPECT_EQ(Errors(), 0);
}

// Hung into a scene, by hand or with the scene it came with, the camera keeps
// the aspect its record gives; an engine camera takes the scene's.
TEST_F(ColladaCameraTest, TheRecordsAspectOutlivesEnteringAScene) {
  const auto camera = Build(CameraDocument("aspect.bdae", {0, 0.75f, 2.5f, 3.0f, 700.0f}));
  ASSERT_TRUE(camera);
  const scene::CSceneManagerPtr sceneManager(new scene::CSceneManager());
  const scene::ISceneNodePtr holder(new scene::CEmptySceneNode());
  // The camera is hung under the holder before the holder enters the scene, so it arrives as part
  // of a subtree and not as the node being added.
  holder->addChild(camera.get());
  sceneManager->getRootSceneNode()->addChild(holder.get());
  EXPECT_EQ(camera->getAspectRatio(), 2.5f);
  // In a perspective matrix element 5 is the vertical scale and element 0 is that scale divided by
  // the aspect, so their quotient is the aspect, here 2.5.
  const f32 horizontal = camera->getProjectionMatrix()[5] / camera->getProjectionMatrix()[0];
  EXPECT_NEAR(horizontal, 2.5f, 1e-5f) << "the projection is made with it";

  // The counterpart: an engine camera given the same 2.5 loses it on entering the scene. The
  // scene's aspect here equals the default of a camera outside a scene, which is what the check
  // compares with.
  const scene::CCameraSceneNodePtr plain(new scene::CCameraSceneNode());
  plain->setAspectRatio(2.5f);
  sceneManager->getRootSceneNode()->addChild(plain.get());
  EXPECT_EQ(plain->getAspectRatio(), Plain().getAspectRatio());
}

TEST_F(ColladaCameraTest, AnOrthographicRecordSetsTheSizeAndKeepsTheFieldOfView) {
  // The record has one field for both projections. Here its 10 becomes the half height, and the
  // field of view must stay at the default instead of turning into 10.
  const auto camera = Build(CameraDocument("orthographic.bdae", {1, 10.0f, 2.0f, 1.0f, 50.0f}));
  ASSERT_TRUE(camera);
  EXPECT_TRUE(camera->isOrthogonal());
  EXPECT_EQ(camera->getOrthoHalfHeight(), 10.0f);
  EXPECT_EQ(camera->getFOV(), Plain().getFOV());
  EXPECT_EQ(camera->getFarValue(), 50.0f);
}

TEST_F(ColladaCameraTest, TheAssetsUpAxisGivesTheUpVector) {
  // Axes 0, 1 and 2 select X, Y and Z. Numbers outside that range, and a missing record, leave the
  // engine's up vector in place.
  struct Case {
    s32 upAxis;  // -1: no asset record
    core::vector3df up;
  } cases[] = {
      {0, {1, 0, 0}},
      {1, {0, 1, 0}},
      {2, {0, 0, 1}},
      {3, Plain().getUpVector()},
      {-7, Plain().getUpVector()},
      {-1, Plain().getUpVector()},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A file name per case, up-0.bdae to up-5.bdae, keeps a case from being given the document of
    // an earlier one.
    const auto camera = Build(CameraDocument("up-" + std::to_string(n++) + ".bdae", {}, c.upAxis));
    ASSERT_TRUE(camera) << c.upAxis;
    EXPECT_EQ(camera->getUpVector(), c.up) << c.upAxis;
  }
}

// The record's values reach the projection only when the camera can use
// them; the others keep the defaults and are logged, so no projection is
// ever made of a NaN.
TEST_F(ColladaCameraTest, ValuesTheCameraCannotUseKeepTheDefaults) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  // A record with its refused values beside the settings the camera should end with. Each value is
  // judged by itself: an aspect of 0 falls back to the default while the near and far planes of
  // the same record are still taken.
  struct Case {
    const char* label;
    bdae::CameraDescription record;
    f32 fovOrSize, aspect, zNear, zFar;  // what the camera ends with
    // One error is expected per refused value, so two bad planes give 2. Far has to be greater
    // than near: with near at 5, a far of 5 is refused just as 4 is.
    int errors;
  } cases[] = {
      {"not-a-number field of view", {0, nan, 2.0f, 1.5f, 90.0f}, Plain().getFOV(), 2.0f, 1.5f, 90.0f, 1},
      {"infinite orthographic size",
       {1, inf, 2.0f, 1.5f, 90.0f},
       Plain().getOrthoHalfHeight(),
       2.0f,
       1.5f,
       90.0f,
       1},
      {"aspect 0", {0, 0.5f, 0.0f, 1.5f, 90.0f}, 0.5f, Plain().getAspectRatio(), 1.5f, 90.0f, 1},
      {"negative aspect", {0, 0.5f, -1.0f, 1.5f, 90.0f}, 0.5f, Plain().getAspectRatio(), 1.5f, 90.0f, 1},
      {"near 0", {0, 0.5f, 2.0f, 0.0f, 90.0f}, 0.5f, 2.0f, Plain().getNearValue(), 90.0f, 1},
      {"far at near", {0, 0.5f, 2.0f, 5.0f, 5.0f}, 0.5f, 2.0f, 5.0f, Plain().getFarValue(), 1},
      {"far below near", {0, 0.5f, 2.0f, 5.0f, 4.0f}, 0.5f, 2.0f, 5.0f, Plain().getFarValue(), 1},
      {"not-a-number planes",
       {0, 0.5f, 2.0f, nan, nan},
       0.5f,
       2.0f,
       Plain().getNearValue(),
       Plain().getFarValue(),
       2},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Cleared for each case, as Errors() counts the lines in the log and would add up those of
    // earlier cases.
    mLog.clear();
    const auto camera = Build(CameraDocument("refused-" + std::to_string(n++) + ".bdae", c.record));
    ASSERT_TRUE(camera) << c.label;
    // The projection decides which of the two settings the record's second value went to. A NaN
    // that got through would fail here, because NaN equals nothing, itself included.
    EXPECT_EQ(camera->isOrthogonal() ? camera->getOrthoHalfHeight() : camera->getFOV(), c.fovOrSize)
        << c.label;
    EXPECT_EQ(camera->getAspectRatio(), c.aspect) << c.label;
    EXPECT_EQ(camera->getNearValue(), c.zNear) << c.label;
    EXPECT_EQ(camera->getFarValue(), c.zFar) << c.label;
    EXPECT_EQ(Errors(), c.errors) << c.label;
    // Makes the matrix from the settings just checked; a NaN or infinite setting would show up in
    // its elements.
    camera->recalculateProjectionMatrix();
    for (u32 i = 0; i < 16; ++i)
      EXPECT_TRUE(std::isfinite(camera->getProjectionMatrix()[i])) << c.label << " " << i;
  }
}

TEST_F(ColladaCameraTest, TheCameraKeepsTheDocumentLoaded) {
  const std::string path = CameraDocument("kept.bdae", {0, 0.75f, 2.5f, 3.0f, 700.0f});
  const auto camera = Build(path);
  ASSERT_TRUE(camera);
  // The database that built it is gone; the camera's copy holds the file.
  ASSERT_TRUE(camera->getDatabase().getResFile());
  EXPECT_STREQ(camera->getUID(), "camera-a");
  // The same address from both means the camera points into the loaded file and not at a copy of
  // the record. Reading 0.75 through it then needs that file still in memory.
  EXPECT_EQ(camera->getRecord(), camera->getDatabase().findCamera("camera-a"));
  EXPECT_EQ(res::readF32(camera->getRecord() + collada::SCamera::kFovOrSize), 0.75f);
}

TEST_F(ColladaCameraTest, SceneConstructionBuildsTheCameraOfAnInstance) {
  bdae::DocumentWriter doc;
  bdae::Camera(doc, doc.library(format::kRootCameras, 1, format::kCameraSize), "camera-a",
               {0, 0.5f, 2.0f, 4.0f, 80.0f});
  // Up axis 2 is Z, which is checked at the end, so the asset record must reach a camera built
  // with a scene too.
  bdae::AssetUpAxis(doc, 2);
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place node = doc.visualScene(scenes, "scene", 1);
  doc.node(node, "holder", "Holder");
  // The instance names the camera by URL, and scene construction has to resolve it to the entry in
  // the camera library.
  doc.instance(doc.instances(node, 1), bdae::kCamera, doc.urlRecord(16, "#camera-a"));
  bdae::SceneInstances(doc, {"#scene"});
  const video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  CColladaDatabase database(Write("scene.bdae", doc.finish()).c_str());
  const collada::CRootSceneNodePtr root = database.constructScene(driver.get());
  ASSERT_TRUE(root);
  const scene::ISceneNodePtr found = root->findNodeByType(collada::ESNT_COLLADA_CAMERA);
  // A borrowed pointer; `found` and the root keep the node alive for the checks.
  auto* camera = dynamic_cast<CColladaCameraSceneNode*>(found.get());
  ASSERT_NE(camera, nullptr);
  EXPECT_STREQ(camera->getUID(), "camera-a");
  // The camera hangs below the node that holds the instance and does not replace it.
  EXPECT_STREQ(camera->getParent()->getName(), "Holder");
  EXPECT_EQ(camera->getUpVector(), core::vector3df(0, 0, 1));
  EXPECT_EQ(camera->getNearValue(), 4.0f);
}

// A node at (10, 0, 0) whose box (1, 1, 1)-(3, 3, 3) is centred at (12, 2, 2)
// in world space.
scene::ISceneNodePtr BoxNode(bool byBoxCentre) {
  auto* node = new scene::CEmptySceneNode;
  node->setBoundingBox(core::aabbox3df(1, 1, 1, 3, 3, 3));
  node->setPosition(core::vector3df(10, 0, 0));
  // Selects the point a camera aims at: the centre of the box when true, the node's translation
  // when false.
  node->setPositionByBoxCentre(byBoxCentre);
  // The node is in no scene that would update it, so its world transform is computed here from the
  // position just set.
  node->updateAbsoluteTransformation();
  return node;
}

TEST(TargetCamera, LooksAtItsTargetsPoint) {
  struct Case {
    const char* label;
    bool byBoxCentre;
    core::vector3df expected;
  } cases[] = {
      {"box centre (flag 0x800)", true, {12, 2, 2}},
      {"translation", false, {10, 0, 0}},
  };
  for (const Case& c : cases) {
    const scene::ISceneNodePtr target = BoxNode(c.byBoxCentre);
    const scene::CTargetCameraSceneNodePtr camera =
        new scene::CTargetCameraSceneNode(target, core::vector3df(0, 0, 5), 7);
    // The target given at construction is not applied yet. The camera still has its starting
    // point, and registering it is what aims it.
    EXPECT_EQ(camera->getTarget(), core::vector3df(0, 0, 100)) << c.label;
    EXPECT_TRUE(camera->onRegisterSceneNode(nullptr)) << c.label;
    EXPECT_EQ(camera->getTarget(), c.expected) << c.label;
    // The node's rotation: the difference taken as Euler angles, as kept.
    const core::quaternion rotation(c.expected - core::vector3df(0, 0, 5));
    EXPECT_FLOAT_EQ(camera->getRotation().X, rotation.X) << c.label;
    EXPECT_FLOAT_EQ(camera->getRotation().Y, rotation.Y) << c.label;
    EXPECT_FLOAT_EQ(camera->getRotation().Z, rotation.Z) << c.label;
    EXPECT_FLOAT_EQ(camera->getRotation().W, rotation.W) << c.label;
    EXPECT_EQ(camera->getType(), 0x546D6163u) << c.label;
  }
}

TEST(TargetCamera, WithoutATargetLooksAheadAlongItsThirdAxis) {
  const scene::CTargetCameraSceneNodePtr still = new scene::CTargetCameraSceneNode;
  still->aim();
  // With no target node the point lies 100 units down the negative Z axis from the camera.
  EXPECT_EQ(still->getTarget(), core::vector3df(0, 0, -100));
  const scene::CTargetCameraSceneNodePtr moved =
      new scene::CTargetCameraSceneNode(nullptr, core::vector3df(1, 2, 3));
  // Brings the world transform up to date with the constructor's position before aiming. The point
  // is again 100 units ahead: z = 3 - 100 = -97, with x and y unchanged.
  moved->updateAbsoluteTransformation();
  moved->aim();
  EXPECT_EQ(moved->getTarget(), core::vector3df(1, 2, -97));
}

TEST(TargetCamera, GetTargetNodeAddsAReference) {
  const scene::ISceneNodePtr target = BoxNode(false);
  const scene::CTargetCameraSceneNodePtr camera = new scene::CTargetCameraSceneNode(target);
  // Taken once the camera holds the target, so its own reference is already counted and only the
  // one added by getTargetNode() shows as a difference.
  const int32_t held = target->getReferenceCount();
  {
    // The smart pointer owns the added reference and gives it back at the end of the block, which
    // returns the count to its old value.
    const scene::ISceneNodePtr again = camera->getTargetNode();
    EXPECT_EQ(again, target);
    EXPECT_EQ(target->getReferenceCount(), held + 1);
  }
  EXPECT_EQ(target->getReferenceCount(), held);
}

}  // namespace
}  // namespace orvane::test
