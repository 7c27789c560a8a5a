// The editor nodes that show loaded mesh scenes, on a recording driver: the
// capsule assembled from the generated unit shapes, the radius sphere of
// level objects, and the sky drawn around the camera at the far end of the
// depth range with each mesh's own buffer preparation.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Camera/EditorCamera.h"
#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "LevelManager/LevelObject.h"
#include "Orvane/SceneNodes/CapsuleSceneNode.h"
#include "Orvane/SceneNodes/CustomSkyBoxSceneNode.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "ParticlesSystem/EmitterInstance.h"
#include "Utils/SceneChangeCount.h"
#include "animationPlaybackSupport.h"
#include "colladaLoading.h"
#include "editorSceneFixture.h"
#include "editorShapes.h"
#include "levelObjectFixture.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "primitiveRecordingDriver.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::quaternion;
using orvane::core::vector3df;
using orvane::scene::CEmptySceneNode;

// Lets a test of another fixture hold the level object fixture as a plain member. The empty
// TestBody makes the class complete enough to be created, and the using lines make the inherited
// members reachable from outside.
struct SMeshNodesWorld : lanthorn::test::LevelObjectFixture {
  void TestBody() override {}
  using LevelObjectFixture::AddTemplate;
  using LevelObjectFixture::Make;
  using LevelObjectFixture::mLevel;
  using LevelObjectFixture::mSettings;
};

// Compares axis by axis within 0.00001, since scales and rotations are computed in floats; the
// text tells which of several checks in a test failed.
void ExpectMeshNear(const vector3df& actual, const vector3df& expected, const char* what) {
  EXPECT_NEAR(actual.X, expected.X, 1e-5f) << what;
  EXPECT_NEAR(actual.Y, expected.Y, 1e-5f) << what;
  EXPECT_NEAR(actual.Z, expected.Z, 1e-5f) << what;
}

// Base of all tests here: a scene on a driver that records its draws, the shape files on disk, and
// a level object world beside it.
class MeshNodesTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  MeshNodesTest() : CEditorSceneFixture(lanthorn::test::MakePrimitiveRecordingDriver) {
    // The shape files are written to the working directory before a test body can build a capsule.
    // It is an EXPECT because the fatal checks of googletest return from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(lanthorn::test::bdae::WriteEditorShapeFiles("."));
  }
  ~MeshNodesTest() override {
    // The scene's nodes go while the streaming manager they give their
    // animation blocks back to is still there.
    m_scene->getRootSceneNode()->removeAll();
    // The loader is a static setting that outlives the test, so it is put back to the built-in one
    // for whichever test runs next.
    CCustomSkyBoxSceneNode::SetSceneLoader(nullptr);
  }
  lanthorn::test::CPrimitiveRecordingDriver& Driver() {
    // The cast holds because the constructor hands the base fixture the function that makes this
    // kind of driver.
    return static_cast<lanthorn::test::CPrimitiveRecordingDriver&>(*m_driver);
  }
  CCapsuleSceneNodePtr AddCapsule() {
    CCapsuleSceneNodePtr capsule(new CCapsuleSceneNode(-1));
    m_scene->getRootSceneNode()->addChild(capsule.get());
    // The parts are loaded here from the shape files, so a test that wants one missing has to
    // delete its file before calling AddCapsule.
    capsule->Init();
    return capsule;
  }

  // Element definitions outlive the templates that point at them.
  std::vector<std::unique_ptr<CPropertiesContainer>> m_definitions;
  // Built from the file system and driver of the base fixture, which are constructed earlier and
  // destroyed later than this member.
  lanthorn::test::SColladaLoading m_loading{m_colladaFileSystem.get(), m_driver.get()};
  // Declared after the definitions, so it is destroyed before them, and with it the templates that
  // point at them.
  SMeshNodesWorld m_world;
};

// ---- Capsule ----

class CapsuleOrderTest : public MeshNodesTest, public testing::WithParamInterface<bool> {};

// Runs once for each order of the two setters. Each setter has to combine its value with the one
// already stored, so both orders must end in the same placement.
TEST_P(CapsuleOrderTest, RadiusAndHeightPlaceAndScaleTheUnitParts) {
  CCapsuleSceneNodePtr capsule = AddCapsule();
  ASSERT_NE(capsule->GetUpperHalfSphere(), nullptr);
  ASSERT_NE(capsule->GetLowerHalfSphere(), nullptr);
  ASSERT_NE(capsule->GetCylinder(), nullptr);
  if (GetParam()) {
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2.0f);
  } else {
    capsule->SetHeight(2.0f);
    capsule->SetRadius(0.5f);
  }
  // The radius scales X and Y and the height scales Z, so radius 0.5 and height 2 turn the unit
  // cylinder into (0.5, 0.5, 2).
  ExpectMeshNear(capsule->GetCylinder()->getScale(), vector3df(0.5f, 0.5f, 2.0f), "cylinder scale");
  ExpectMeshNear(capsule->GetUpperHalfSphere()->getScale(), vector3df(0.5f, 0.5f, 0.5f), "upper scale");
  ExpectMeshNear(capsule->GetLowerHalfSphere()->getScale(), vector3df(0.5f, 0.5f, 0.5f), "lower scale");
  // The half spheres sit at plus and minus half the height, 2 / 2 = 1. The height is thus that of
  // the cylinder alone, and the domes reach beyond it.
  ExpectMeshNear(capsule->GetUpperHalfSphere()->getPosition(), vector3df(0.0f, 0.0f, 1.0f), "upper position");
  ExpectMeshNear(capsule->GetLowerHalfSphere()->getPosition(), vector3df(0.0f, 0.0f, -1.0f), "lower position");
  // Turned 180 degrees about X: its dome (+Z) points down, Y is mirrored, X stays.
  const quaternion turned = capsule->GetLowerHalfSphere()->getRotation();
  ExpectMeshNear(turned * vector3df(0.0f, 0.0f, 1.0f), vector3df(0.0f, 0.0f, -1.0f), "dome");
  ExpectMeshNear(turned * vector3df(0.0f, 1.0f, 0.0f), vector3df(0.0f, -1.0f, 0.0f), "Y axis");
  ExpectMeshNear(turned * vector3df(1.0f, 0.0f, 0.0f), vector3df(1.0f, 0.0f, 0.0f), "X axis");
  ExpectMeshNear(capsule->GetUpperHalfSphere()->getRotation() * vector3df(0.0f, 0.0f, 1.0f), vector3df(0.0f, 0.0f, 1.0f),
             "the upper one is not turned");
  // The parts are children of the capsule, in the order upper, lower, cylinder.
  std::vector<orvane::scene::ISceneNode*> children;
  // Addresses are compared, so this pins the order as well as the number of children.
  for (orvane::scene::ISceneNode& child : capsule->getChildren()) children.push_back(&child);
  EXPECT_EQ(children, (std::vector<orvane::scene::ISceneNode*>{capsule->GetUpperHalfSphere(),
                                                               capsule->GetLowerHalfSphere(), capsule->GetCylinder()}));
  EXPECT_TRUE(capsule->getBoundingBox().isEmpty()) << "the capsule's own box stays empty";
}

INSTANTIATE_TEST_SUITE_P(Order, CapsuleOrderTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           // The name becomes part of the test's name, for which googletest
                           // accepts letters, digits and underscores.
                           return info.param ? std::string("RadiusFirst") : std::string("HeightFirst");
                         });

TEST_F(MeshNodesTest, WithoutTheCylinderFileTheHalfSpheresStillFollow) {
  // The deletion must succeed, or the capsule would load its cylinder and the test would check the
  // ordinary case.
  ASSERT_EQ(std::remove(lanthorn::test::bdae::kCylinderFileName), 0);
  CCapsuleSceneNodePtr capsule = AddCapsule();
  EXPECT_EQ(capsule->GetCylinder(), nullptr);
  ASSERT_NE(capsule->GetUpperHalfSphere(), nullptr);
  ASSERT_NE(capsule->GetLowerHalfSphere(), nullptr);
  capsule->SetHeight(4.0f);
  capsule->SetRadius(3.0f);
  // Half of the height 4 gives 2; the radius 3 set afterwards changes the scale but leaves the
  // position alone.
  ExpectMeshNear(capsule->GetUpperHalfSphere()->getPosition(), vector3df(0.0f, 0.0f, 2.0f), "upper position");
  ExpectMeshNear(capsule->GetLowerHalfSphere()->getPosition(), vector3df(0.0f, 0.0f, -2.0f), "lower position");
  ExpectMeshNear(capsule->GetLowerHalfSphere()->getScale(), vector3df(3.0f, 3.0f, 3.0f), "lower scale");
  // The missing part leaves no placeholder behind: only the two half spheres are children.
  EXPECT_EQ(capsule->getChildren().size(), 2u);
}

TEST_F(MeshNodesTest, ValuesThatAreNotFiniteOrEnormousAreStoredWithoutHarm) {
  CCapsuleSceneNodePtr capsule = AddCapsule();
  // Each value goes into both setters and through a whole frame, so that the parts'
  // transformations are really computed from it. 3.0e38 is finite but near the largest float,
  // about 3.4e38, so doubling it would overflow.
  for (const float value : {std::nanf(""), INFINITY, -INFINITY, 3.0e38f}) {
    capsule->SetRadius(value);
    capsule->SetHeight(value);
    m_scene->drawAll();
  }
  // Only the last value can be compared like this: it is finite, whereas NaN is not equal even to
  // itself.
  EXPECT_EQ(capsule->GetHeight(), 3.0e38f);
}

TEST_F(MeshNodesTest, ALevelObjectShowsOneLoadedCapsulePerArrayElement) {
  CGameObjectTemplate* tmpl = m_world.AddTemplate("Guard", "", lanthorn::test::PARTS_NONE);
  // The container stays with the fixture, as the array property below receives only a raw pointer
  // to it as the description of its elements.
  m_definitions.push_back(std::make_unique<CPropertiesContainer>("Capsule"));
  CPropertiesContainer* element = m_definitions.back().get();
  element->AddProperty(CreateProperty("Radius", "float", "0.5", "", "", "", ""));
  element->AddProperty(CreateProperty("Height", "float", "2", "", "", "", ""));
  // The array starts with no elements, so the capsules seen later come from the change of its
  // size.
  CBaseProperty* capsules = CreateProperty("Capsules", "array", "0", "SYNC_CAPSULE", "", "", "");
  capsules->SetElementTemplate(element);
  tmpl->AddProperty(capsules);
  {
    // The object lives in a block of its own, so that it ends while the scene and the template are
    // still there.
    CLevelObject guard(1500, tmpl, true, nullptr);
    // The object gets its node, and the node its place in the scene, before the array grows, so
    // that the new capsules have somewhere to hang.
    guard.SetSceneNode(new CEmptySceneNode());
    m_scene->getRootSceneNode()->addChild(guard.GetSceneNode());
    // Setting the array's value sets its element count: "2" makes two elements, each with the
    // defaults 0.5 and 2, and one capsule node for each.
    guard.SetPropertyValue("Capsules", "", "2", false);
    ASSERT_EQ(guard.GetCapsuleNodes().size(), 2u);
    for (const CCapsuleSceneNodePtr& capsule : guard.GetCapsuleNodes()) {
      ASSERT_NE(capsule->GetCylinder(), nullptr);
      ExpectMeshNear(capsule->GetCylinder()->getScale(), vector3df(0.5f, 0.5f, 2.0f), "cylinder scale");
    }
    // The node leaves the scene before the object that made it is destroyed at the end of the
    // block.
    guard.GetSceneNode()->remove();
  }
}

// ---- Radius sphere ----

TEST_F(MeshNodesTest, ARadiusOfThreeShowsTheSphereScaledByThreeUnits) {
  // A unit other than 1 shows that the radius is multiplied by it: 3 x 2 = 6.
  m_world.mSettings.SetUnit(2.0f);
  CGameObjectTemplate* tmpl = m_world.AddTemplate("Lamp", "", lanthorn::test::PARTS_NONE);
  tmpl->AddProperty(SMeshNodesWorld::Make("Reach", "float", "1", "SYNC_RADIUS"));
  CLevelObject* lamp = m_world.mLevel.CreateObject(m_world.mLevel.CreateRoot(), tmpl);
  lamp->SetSceneNode(new CEmptySceneNode());
  m_scene->getRootSceneNode()->addChild(lamp->GetSceneNode());
  lamp->SetPropertyValue("Reach", "", "3", false);
  orvane::scene::ISceneNode* sphere = lamp->GetRadiusSphereNode();
  ASSERT_NE(sphere, nullptr);
  // The sphere hangs below the object's own node and so follows it when it moves.
  EXPECT_EQ(sphere->getParent(), lamp->GetSceneNode());
  EXPECT_TRUE(sphere->isVisible());
  ExpectMeshNear(sphere->getScale(), vector3df(6.0f, 6.0f, 6.0f), "3 x the unit 2");
  // A second value rescales the existing node, 0.5 x 2 = 1; the same address proves that no second
  // sphere was made.
  lamp->SetPropertyValue("Reach", "", "0.5", false);
  EXPECT_EQ(lamp->GetRadiusSphereNode(), sphere) << "loaded once";
  ExpectMeshNear(sphere->getScale(), vector3df(1.0f, 1.0f, 1.0f), "0.5 x the unit 2");
  // The level lets its objects go here, before the fixture's destructor empties the scene.
  m_world.mLevel.ClearLevel();
}

// ---- Sky box ----

// A mesh of buffers that notes its preparation calls: `prepared` tells which
// buffers count as prepared, `answers` what prepareBuffer gives per buffer.
class CPreparingMesh : public orvane::scene::CSimpleMesh {
 public:
  std::vector<bool> prepared;
  std::vector<orvane::u32> answers;
  // Not owned and null at first: it has to be set before the first draw, because the calls below
  // write through it unchecked. MeshNode points it at the fixture's log.
  std::vector<std::string>* log = nullptr;

  orvane::u32 prepareBuffer(orvane::u32 pass, orvane::video::IVideoDriver*, orvane::u32 index) override {
    log->push_back("prepare " + std::to_string(pass) + " " + std::to_string(index));
    // Buffers without a listed answer give 16, after which the sky draws the buffer and does not
    // release it.
    return index < answers.size() ? answers[index] : 16;
  }
  // A buffer without an entry counts as unprepared, so a mesh left as built has each of its
  // buffers prepared while drawing.
  bool isBufferPrepared(orvane::u32 index) const override { return index < prepared.size() && prepared[index]; }
  void releaseBuffer(orvane::video::IVideoDriver*, orvane::u32 index) override {
    log->push_back("release " + std::to_string(index));
  }
};

class SkyBoxTest : public MeshNodesTest {
 protected:
  // The sky scene the test loader hands out.
  static orvane::scene::ISceneNodePtr& Scene() {
    // The loader is a plain function pointer and cannot carry a fixture along, so the scene it
    // hands out lives in a static that both sides reach.
    static orvane::scene::ISceneNodePtr scene;
    return scene;
  }
  static orvane::scene::ISceneNodePtr TestLoader(const char*) { return Scene(); }

  SkyBoxTest() { CCustomSkyBoxSceneNode::SetSceneLoader(TestLoader); }
  // The static would otherwise keep this test's nodes alive after the driver and the log are gone.
  // This body runs before the members and the base fixture are destroyed.
  ~SkyBoxTest() override { Scene() = nullptr; }

  // A mesh node of `buffers` one-triangle buffers, each with a material of
  // its own, on the rendering layer, at the position.
  orvane::scene::ISceneNodePtr MeshNode(orvane::scene::ISceneNode* parent, int buffers, orvane::s32 layer,
                                        const vector3df& position, CPreparingMesh** meshOut = nullptr) {
    boost::intrusive_ptr<CPreparingMesh> mesh(new CPreparingMesh());
    mesh->log = &m_log;
    const SColoredVertex vertices[3] = {{vector3df(0, 0, 0), orvane::video::SColor(255, 255, 255, 255)},
                                        {vector3df(1, 0, 0), orvane::video::SColor(255, 255, 255, 255)},
                                        {vector3df(0, 1, 0), orvane::video::SColor(255, 255, 255, 255)}};
    const orvane::u16 indices[3] = {0, 1, 2};
    // The running number gives each material a name of its own (sky0, sky1 and so on) across all
    // meshes of a test. The tests then recognise a draw by its material.
    for (int b = 0; b < buffers; ++b)
      mesh->addMeshBuffer(CreateColoredMeshBuffer(*m_driver, vertices, 3, indices, 3, orvane::video::EPT_TRIANGLES),
                          orvane::test::makeTestMaterial(m_driver.get(), ("sky" + std::to_string(m_materials++)).c_str()),
                          nullptr);
    // Given a parent, the node hangs below it from the start; a test builds its tree by passing
    // earlier nodes.
    orvane::scene::ISceneNodePtr node(new orvane::scene::CMeshSceneNode(mesh, parent));
    node->setRenderingLayer(layer, false);
    node->setPosition(position);
    // The pointer handed out owns nothing: the mesh lives as long as the node that holds it.
    if (meshOut != nullptr) *meshOut = mesh.get();
    return node;
  }
  CCustomSkyBoxSceneNodePtr AddSky(const char* file = "sky.bdae") {
    // The constructor loads the sky, so Scene() has to be set before this call; a scene set later
    // would not be picked up.
    CCustomSkyBoxSceneNodePtr sky(new CCustomSkyBoxSceneNode(file, 7));
    m_scene->getRootSceneNode()->addChild(sky.get());
    return sky;
  }
  std::vector<lanthorn::test::SPrimitiveDraw> SkyDraws(const orvane::scene::ISceneNode* sky) {
    // Earlier frames are forgotten first, so the result holds the draws of exactly one frame.
    Driver().Primitives.clear();
    m_scene->drawAll();
    std::vector<lanthorn::test::SPrimitiveDraw> draws;
    // The driver notes which node was rendering. The sky draws its meshes itself, so their draws
    // carry the sky and not the mesh nodes.
    for (const lanthorn::test::SPrimitiveDraw& draw : Driver().Primitives)
      if (draw.Node == sky) draws.push_back(draw);
    return draws;
  }

  std::vector<std::string> m_log;
  int m_materials = 0;
};

TEST_F(SkyBoxTest, LayersDrawSmallestFirstInSceneOrderAroundTheCamera) {
  orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
  // The tree puts the layer 3 node first and nests one layer 1 node in another. Scene order alone
  // would give far, first, second; sorting by layer while keeping scene order among equals gives
  // first, second, far.
  orvane::scene::ISceneNodePtr far = MeshNode(root.get(), 1, 3, vector3df(100, 0, 0));
  orvane::scene::ISceneNodePtr first = MeshNode(root.get(), 1, 1, vector3df(0, 200, 0));
  orvane::scene::ISceneNodePtr second = MeshNode(first.get(), 1, 1, vector3df(0, 0, 300));
  Scene() = root;
  CCustomSkyBoxSceneNodePtr sky = AddSky();
  orvane::scene::CCameraSceneNodePtr camera = AddCamera(vector3df(40, 50, 60), vector3df(0, 0, 0));
  // Brings the offsets into the absolute transformations. The second node then stands at (0, 200,
  // 300), so a draw centred on the camera shows that such offsets are left out.
  root->refreshAbsoluteTransformation(true);

  std::vector<lanthorn::test::SPrimitiveDraw> draws = SkyDraws(sky.get());
  ASSERT_EQ(draws.size(), 3u);
  auto* firstMesh = static_cast<orvane::scene::CMeshSceneNode*>(first.get())->getMesh();
  auto* secondMesh = static_cast<orvane::scene::CMeshSceneNode*>(second.get())->getMesh();
  auto* farMesh = static_cast<orvane::scene::CMeshSceneNode*>(far.get())->getMesh();
  EXPECT_EQ(draws[0].Material, firstMesh->getMaterial(0));
  EXPECT_EQ(draws[1].Material, secondMesh->getMaterial(0));
  EXPECT_EQ(draws[2].Material, farMesh->getMaterial(0));
  for (const lanthorn::test::SPrimitiveDraw& draw : draws) {
    ExpectMeshNear(draw.World.getTranslation(), vector3df(40, 50, 60), "centred on the camera");
    // Near and far are the same value, so the whole sky lands on one depth just short of the far
    // end, 1, behind ordinary geometry.
    EXPECT_FLOAT_EQ(draw.DepthNear, 0.999999f);
    EXPECT_FLOAT_EQ(draw.DepthFar, 0.999999f);
  }

  camera->setPosition(vector3df(-7, 8, -9));
  // Brings the new position into the camera's absolute transformation before the next frame is
  // drawn.
  camera->refreshAbsoluteTransformation(true);
  draws = SkyDraws(sky.get());
  ASSERT_EQ(draws.size(), 3u);
  for (const lanthorn::test::SPrimitiveDraw& draw : draws)
    ExpectMeshNear(draw.World.getTranslation(), vector3df(-7, 8, -9), "the sky moves with the camera");
}

TEST_F(SkyBoxTest, DepthRangeComesBackAfterMixedPreparedBuffersAndAnswerFourIsReleased) {
  orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
  CPreparingMesh* mesh = nullptr;
  orvane::scene::ISceneNodePtr node = MeshNode(root.get(), 3, 0, vector3df(), &mesh);
  // One buffer is ready and two are not, so a single mesh takes both ways through the drawing
  // loop.
  mesh->prepared = {true, false, false};
  mesh->answers = {16, 4, 16};
  Scene() = root;
  CCustomSkyBoxSceneNodePtr sky = AddSky();
  AddCamera(vector3df(0, 0, 10), vector3df(0, 0, 0));
  // A range unlike the usual 0 to 1 tells putting the old range back apart from resetting it to
  // the default.
  m_driver->setDepthRange(0.25f, 0.75f);

  const std::vector<lanthorn::test::SPrimitiveDraw> draws = SkyDraws(sky.get());
  ASSERT_EQ(draws.size(), 3u);
  // The entries read "prepare pass index". The release stands between the two preparations, which
  // shows that buffers are handled one at a time and not all prepared up front.
  EXPECT_EQ(m_log, (std::vector<std::string>{"prepare 1 1", "release 1", "prepare 1 2"}))
      << "buffer 0 is prepared already; buffer 1 answers 4 and is released after its draw";
  for (orvane::u32 i = 0; i < 3; ++i) EXPECT_EQ(draws[i].Material, mesh->getMaterial(i)) << i;
  float zNear = 0.0f;
  float zFar = 0.0f;
  m_driver->getDepthRange(zNear, zFar);
  // An exact comparison is right here: 0.25 and 0.75 have exact float values and are only stored
  // and set back.
  EXPECT_EQ(zNear, 0.25f);
  EXPECT_EQ(zFar, 0.75f);
}

TEST_F(SkyBoxTest, ASceneWithoutMeshNodesChangesNoDriverState) {
  orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
  // The parent given to the constructor takes the new node into its children and keeps it alive,
  // so no pointer is needed here.
  new orvane::scene::CEmptySceneNode(-1, root.get());
  Scene() = root;
  CCustomSkyBoxSceneNodePtr sky = AddSky();
  AddCamera(vector3df(0, 0, 10), vector3df(0, 0, 0));
  m_driver->setDepthRange(0.25f, 0.75f);
  // Cleared after the setup, so that only the records of the frame below are looked at.
  m_driver->Records.clear();
  m_scene->drawAll();
  for (const orvane::test::SSceneRecord& record : m_driver->Records)
    EXPECT_NE(record.Node, sky.get()) << "no material, transformation or draw while the sky renders";
  float zNear = 0.0f;
  float zFar = 0.0f;
  m_driver->getDepthRange(zNear, zFar);
  EXPECT_EQ(zNear, 0.25f);
  EXPECT_EQ(zFar, 0.75f);
}

// Kept tables of the scene's boxes are told of a sky that enters the scene
// by itself, as of a level object's node: once at its loading, once when it
// hangs in the scene.
TEST_F(SkyBoxTest, ASkyAddedWithoutALevelObjectCountsAsASceneChange) {
  orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
  MeshNode(root.get(), 1, 0, vector3df(5, 0, 0));
  Scene() = root;
  const uint64_t beforeLoad = GetSceneChangeCount();
  // Built by hand and not through AddSky, because the count has to be read between loading the sky
  // and hanging it in the scene.
  CCustomSkyBoxSceneNodePtr sky(new CCustomSkyBoxSceneNode("sky.bdae", 7));
  const uint64_t loaded = GetSceneChangeCount();
  // Only growth is asked for: how many steps one change adds is left open.
  EXPECT_GT(loaded, beforeLoad) << "the loaded scene gives the node its box";
  m_scene->getRootSceneNode()->addChild(sky.get());
  EXPECT_GT(GetSceneChangeCount(), loaded) << "added under the scene's root";
}

TEST_F(SkyBoxTest, WithoutACameraNothingIsDrawn) {
  orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
  MeshNode(root.get(), 1, 0, vector3df());
  Scene() = root;
  CCustomSkyBoxSceneNodePtr sky = AddSky();
  // The sky takes its place from the active camera; without one it has to skip its drawing even
  // though its scene holds a mesh.
  EXPECT_TRUE(SkyDraws(sky.get()).empty());
}

TEST_F(SkyBoxTest, AFileThatIsNotASceneDrawsNothingAndAnswersThePointBox) {
  // Null brings back the built-in loader, so the file is really opened and parsed.
  CCustomSkyBoxSceneNode::SetSceneLoader(nullptr);
  ASSERT_TRUE(lanthorn::test::bdae::WriteFile("junk.bdae", "this is not a scene"));
  CCustomSkyBoxSceneNodePtr sky = AddSky("junk.bdae");
  AddCamera(vector3df(0, 0, 10), vector3df(0, 0, 0));
  EXPECT_FALSE(sky->GetSkyScene());
  // Without a scene the box is the single point at the origin, so that code reading the box still
  // gets a valid one.
  EXPECT_EQ(sky->getBoundingBox(), aabbox3df(vector3df(0, 0, 0)));
  EXPECT_TRUE(SkyDraws(sky.get()).empty());
  // The node has no scene to animate, and the call has to return without touching one.
  sky->onAnimate(100.0f);
  CCustomSkyBoxSceneNodePtr missing = AddSky("no such sky.bdae");
  EXPECT_FALSE(missing->GetSkyScene());
}

TEST_F(SkyBoxTest, TheRealLoaderLoadsAShapeFileAndDrawsItsBuffer) {
  CCustomSkyBoxSceneNode::SetSceneLoader(nullptr);
  // The fixture's constructor has already written this shape file to the working directory.
  CCustomSkyBoxSceneNodePtr sky = AddSky(lanthorn::test::bdae::kSphereFileName);
  AddCamera(vector3df(0, 0, 10), vector3df(0, 0, 0));
  ASSERT_TRUE(sky->GetSkyScene());
  const std::vector<lanthorn::test::SPrimitiveDraw> draws = SkyDraws(sky.get());
  // The sphere file holds one buffer, hence one draw.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].Type, orvane::video::EPT_TRIANGLES);
}

TEST_F(SkyBoxTest, AnAnimatedSkyFileAdvancesWithOnAnimate) {
  CCustomSkyBoxSceneNode::SetSceneLoader(nullptr);
  // One node with two position keys: (0, 0, 0) at time 0 and (10, 20, 30) at time 1000.
  const orvane::test::SPlayedDocument played{
      {"cloud"},
      {orvane::test::Keyed("cloud", 1, 3, {0, 1000}, {0, 0, 0, 10, 20, 30})},
      {.start = 0, .end = 1000}};
  ASSERT_TRUE(lanthorn::test::bdae::WriteFile("clouds.bdae", orvane::test::PlayedDocument(played)));
  CCustomSkyBoxSceneNodePtr sky = AddSky("clouds.bdae");
  ASSERT_TRUE(sky->GetSkyScene());
  EXPECT_EQ(sky->GetSkyScene()->getAnimators().size(), 1u) << "the file's clips animate the scene";
  orvane::scene::ISceneNodePtr cloud = sky->GetSkyScene()->findNodeByName("cloud");
  ASSERT_NE(cloud, nullptr);
  // Time 500 is half of 1000, and linear blending between the keys gives (5, 10, 15). The call
  // goes to the sky, which has to pass the time on to its loaded scene.
  sky->onAnimate(500.0f);
  ExpectMeshNear(cloud->getPosition(), vector3df(5, 10, 15), "half way through the clip");
}

// No scene is set here: the answer is null whether or not the sky has loaded anything.
TEST_F(SkyBoxTest, ASkyIsNeverCopied) { EXPECT_FALSE(AddSky()->clone()); }

// The editor's scene leaves quiet subtrees out of its animation pass: the
// nodes whose onAnimate works at every frame (the sky following the camera,
// the selection's pulse, an emitter's particles, the camera's navigation)
// are never left out, changed or not.
TEST_F(SkyBoxTest, EditorNodesThatWorkEveryFrameAreNeverLeftOutOfTheAnimationPass) {
  const orvane::core::vector3df origin(0.0f, 0.0f, 0.0f), unit(1.0f, 1.0f, 1.0f);
  // The smart pointers take over the new nodes and keep them alive until the loop has asked each
  // one.
  const std::pair<const char*, orvane::scene::ISceneNodePtr> nodes[] = {
      {"sky box", AddSky()},
      {"selection", new CSelectionSceneNode(3)},
      {"emitter", new cindel::CEmitterInstance(false, 4, origin, origin, unit)},
      {"camera", new CEditorCamera()},
  };
  // The nodes are freshly made and nothing has moved them, so the answer cannot rest on a recent
  // change.
  for (const auto& [name, node] : nodes) EXPECT_TRUE(node->animatesEveryFrame()) << name;
}

}  // namespace
