// The sky box: its vertex table, which faces draw around the camera, the
// wrap mode of its textures, what an orthographic camera shows, its
// registration, box, materials and clones, and a driver without the
// built-in renderer.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "defaultEffectsFolder.h"
#include "logCapture.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSkyCubeSceneNode.h"
#include "primitiveSceneSupport.h"
#include "support/recordingRegisterer.h"

namespace orvane::scene {
namespace {

using test::CPrimitiveRecordingDriver;

// Exercises the sky box node against a driver that records draws instead of rendering them. The
// fixture builds a driver with the built-in programs, a scene manager on top of it and an active
// camera at (3, 4, 5). A test makes its node through add or addAll, then calls drawFrame, which
// empties the records, registers the scene and renders the lists, and reads back the recorded
// primitives or images. The driver and the manager refer to each other, so the destructor cuts
// that link before the members go.
class SkyCubeSceneNodeTest : public ::testing::Test {
 protected:
  SkyCubeSceneNodeTest()
      : driver(new CPrimitiveRecordingDriver),
        manager(new CSceneManager(nullptr, driver.get())),
        camera(new CCameraSceneNode(-1, core::vector3df(3, 4, 5), core::vector3df(3, 4, 100))) {
    // The programs have to be registered before a node is built, because a node looks for its
    // built-in renderer while it is constructed. A later test builds one on a driver that has just
    // the fallback shader and gets an unusable node.
    video::test::addFallbackShader(driver.get());
    video::test::registerBuiltinPrograms(driver.get());
    driver->SceneManager = manager.get();
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera);
    // Brings the camera's absolute position up to (3, 4, 5) by hand, since drawFrame makes no
    // update call of its own and the tests compare against that position.
    camera->updateAbsoluteTransformation();
  }
  // Members are destroyed in reverse order of declaration, so the manager goes before the driver.
  // The link is cleared here, while both still exist.
  ~SkyCubeSceneNodeTest() override { driver->SceneManager = nullptr; }

  // The 4 by 4 size is what the orthographic test later expects as the source rectangle (0, 0, 4,
  // 4).
  video::ITexturePtr texture(const char* name) {
    video::STextureDesc desc;
    desc.Width = desc.Height = 4;
    return driver->createTexture(name, desc);
  }
  // Faces left out are passed as null textures. The trailing 3 is the node's ID, which the clone
  // test reads back.
  CSkyCubeSceneNodePtr add(const video::ITexturePtr& top, const video::ITexturePtr& bottom = nullptr,
                           const video::ITexturePtr& left = nullptr,
                           const video::ITexturePtr& right = nullptr,
                           const video::ITexturePtr& front = nullptr,
                           const video::ITexturePtr& back = nullptr) {
    CSkyCubeSceneNodePtr node(new CSkyCubeSceneNode(driver.get(), top, bottom, left, right, front, back, 3));
    manager->getRootSceneNode()->addChild(node.get());
    return node;
  }
  // Six textures: front, left, back, right, top, bottom.
  std::vector<video::ITexturePtr> faces() {
    std::vector<video::ITexturePtr> out;
    // This order is the face index used by getMaterial and by the draws, so texture i belongs to
    // face i.
    for (const char* name : {"front", "left", "back", "right", "top", "bottom"}) out.push_back(texture(name));
    return out;
  }
  // The node's constructor takes top, bottom, left, right, front, back, which is not the face
  // order, so the indices are shuffled here. Face 1, the left one, goes in as the third texture.
  CSkyCubeSceneNodePtr addAll(const std::vector<video::ITexturePtr>& t) {
    return add(t[4], t[5], t[1], t[3], t[0], t[2]);
  }
  // Clearing first makes the counts those of a single frame, which matters to tests that draw
  // several times.
  void drawFrame() {
    driver->PrimitiveDraws.clear();
    driver->Images.clear();
    manager->registerSubtree(manager->getRootSceneNode());
    manager->renderLists(driver.get(), true);
  }

  // Declared first, so it is set up before everything else in the fixture and is torn down last.
  orvane::test::SDefaultEffectsFolder effects;
  // The asset database reads "./DefaultEffects.bdae" through it.
  boost::intrusive_ptr<collada::CResFileManager> resFiles{
      new collada::CResFileManager(new io::CTbxFileSystem())};
  // Stands ahead of the driver, manager and camera, so it is in place while they are built and
  // until they are destroyed.
  test::AssertCapture asserts;
  boost::intrusive_ptr<CPrimitiveRecordingDriver> driver;
  CSceneManagerPtr manager;
  CCameraSceneNodePtr camera;
};

TEST_F(SkyCubeSceneNodeTest, TheVertexBufferHoldsTheFaceTable) {
  auto node = add(nullptr);
  ASSERT_TRUE(node->isUsable());
  // The type is compared as a plain number, so a changed value fails here even if its constant
  // keeps its name.
  EXPECT_EQ(0x5F796B73u, node->getType());
  // Per face the (u, v; x, y, z) of its four vertices.
  const f32 table[24][5] = {
      {1, 1, -10, -10, -10}, {0, 1, 10, -10, -10},  {0, 0, 10, 10, -10},   {1, 0, -10, 10, -10},
      {1, 1, 10, -10, -10},  {0, 1, 10, -10, 10},   {0, 0, 10, 10, 10},    {1, 0, 10, 10, -10},
      {1, 1, 10, -10, 10},   {0, 1, -10, -10, 10},  {0, 0, -10, 10, 10},   {1, 0, 10, 10, 10},
      {1, 1, -10, -10, 10},  {0, 1, -10, -10, -10}, {0, 0, -10, 10, -10},  {1, 0, -10, 10, 10},
      {1, 1, 10, 10, -10},   {0, 1, 10, 10, 10},    {0, 0, -10, 10, 10},   {1, 0, -10, 10, -10},
      {0, 0, 10, -10, 10},   {1, 0, 10, -10, -10},  {1, 1, -10, -10, -10}, {0, 1, -10, -10, 10},
  };
  // 24 vertices of five 4-byte floats make 480 bytes. The comparison below is byte for byte, so
  // vertex order and the sign of each coordinate count.
  std::string golden(480, '\0');
  std::memcpy(golden.data(), table, sizeof(table));

  const video::CVertexStreamsPtr& streams = node->getVertexStreams();
  ASSERT_NE(nullptr, streams);
  EXPECT_EQ(24u, streams->getVertexCount());
  const video::SVertexStreamEntry& position = streams->getPositionStream();
  const video::SVertexStreamEntry& texCoord = streams->getTexCoordStream(0);
  // The two texture coordinates come first and take 8 bytes, then the position takes 12, giving
  // the stride of 20.
  EXPECT_EQ(8u, position.Offset);
  EXPECT_EQ(0u, texCoord.Offset);
  EXPECT_EQ(20u, position.Stride);
  EXPECT_EQ(20u, texCoord.Stride);
  EXPECT_EQ(position.Buffer, texCoord.Buffer);
  ASSERT_EQ(480u, position.Buffer->getSize());
  EXPECT_EQ(golden, std::string(static_cast<const char*>(position.Buffer->getData()), 480));
}

// Each face owns four consecutive vertices, so face 4 starts at 4 * 4 = 16 and ends before 20. The
// fan draws them without an index buffer.
TEST_F(SkyCubeSceneNodeTest, OnlyTheTopTextureDrawsFaceFourAroundTheCamera) {
  const video::ITexturePtr top = texture("top");
  auto node = add(top);
  node->updateAbsoluteTransformation();
  drawFrame();
  ASSERT_EQ(1u, driver->PrimitiveDraws.size());
  const test::SPrimitiveDraw& draw = driver->PrimitiveDraws[0];
  EXPECT_EQ(node->getVertexStreams().get(), draw.Streams);
  EXPECT_EQ(16u, draw.Primitives.getFirstVertex());
  EXPECT_EQ(20u, draw.Primitives.getVertexEnd());
  EXPECT_EQ(4u, draw.Primitives.getCount());
  EXPECT_EQ(video::EIT_NONE, draw.Primitives.getIndexType());
  EXPECT_EQ(video::EPT_TRIANGLE_FAN, draw.Primitives.getPrimitiveType());
  EXPECT_EQ(nullptr, draw.Primitives.getIndexBuffer());
  // The node itself was never moved. The translation is the camera's position, which keeps the
  // viewer at the centre of the box.
  EXPECT_EQ(core::vector3df(3, 4, 5), draw.World.getTranslation());
  EXPECT_EQ(node->getMaterial(4), draw.Material);
  EXPECT_EQ(draw.Material->getMaterialRenderer()->getName(),
            std::string(video::getBuiltinMaterialRendererName(video::EBMR_UNLIT_TEXTURED_ON_FAR)));
  EXPECT_NE(nullptr, draw.AttributeMap);
}

TEST_F(SkyCubeSceneNodeTest, GivenTexturesClampToTheirEdgesOnEveryAxis) {
  const std::vector<video::ITexturePtr> textures = faces();
  // Starts every axis at repeat, so the check after the node is built cannot pass on a value the
  // textures already had.
  for (const video::ITexturePtr& t : textures)
    for (u32 axis = 0; axis < 3; ++axis) t->setWrap(axis, video::ETC_REPEAT);
  addAll(textures);
  for (const video::ITexturePtr& t : textures)
    for (u32 axis = 0; axis < 3; ++axis)
      EXPECT_EQ(2u, u32(t->getWrap(axis))) << t->getName() << " axis " << axis;
  drawFrame();
  EXPECT_EQ(6u, driver->PrimitiveDraws.size());
}

TEST_F(SkyCubeSceneNodeTest, WithoutTexturesItRegistersEveryFrameAndDrawsNothing) {
  auto node = add(nullptr);
  CRecordingRegisterer registerer;
  // The recorder takes the place of the manager's own lists for two frames. The manager is put
  // back before drawFrame, which renders from those lists.
  manager->setNodeRegisterer(&registerer);
  for (int frame = 0; frame < 2; ++frame) manager->registerSubtree(manager->getRootSceneNode());
  manager->setNodeRegisterer(manager.get());
  using SEntry = CRecordingRegisterer::SEntry;
  std::vector<SEntry> own;
  // Other nodes of the scene may register too, so just the entries of the sky box are kept.
  for (size_t i = 0; i < registerer.Entries.size(); ++i)
    if (registerer.Nodes[i] == node.get()) own.push_back(registerer.Entries[i]);
  // One identical entry per frame: the absence of textures is dealt with when drawing, not when
  // registering.
  EXPECT_EQ((std::vector<SEntry>{{nullptr, 0, 2}, {nullptr, 0, 2}}), own);
  drawFrame();
  EXPECT_TRUE(driver->PrimitiveDraws.empty());
  EXPECT_TRUE(driver->Images.empty());
}

TEST_F(SkyCubeSceneNodeTest, AnOrthographicCameraShowsTheFaceItLooksAtOverTheTarget) {
  const std::vector<video::ITexturePtr> textures = faces();
  addAll(textures);
  // A 64 by 32 target, from which the destination below follows: the full size, shifted one pixel
  // to the left.
  driver->pushRenderTarget(driver->makeTarget(64, 32));
  camera->setOrthogonal(true);
  struct Case {
    core::vector3df direction;
    u32 face;
  };
  // The face follows the direction's largest component by magnitude. For (0, -2, 1) that is Y,
  // negative, so face 5; for (-3, 0, 1) it is X, negative, so face 2. In (1, 1, 0) X and Y tie and
  // X wins, giving face 0.
  for (const Case& c : {Case{{0, 0, 1}, 1}, Case{{1, 1, 0}, 0}, Case{{0, -2, 1}, 5}, Case{{-3, 0, 1}, 2}}) {
    SCOPED_TRACE(c.face);
    // The direction is added to the camera's position, because a target is a point and the camera
    // does not stand at the origin.
    camera->setTarget(camera->getAbsolutePosition() + c.direction);
    drawFrame();
    // Under an orthographic camera the face goes out as a flat image, so no primitive may appear.
    EXPECT_TRUE(driver->PrimitiveDraws.empty());
    ASSERT_EQ(1u, driver->Images.size());
    EXPECT_EQ(textures[c.face], driver->Images[0].Texture);
    EXPECT_EQ(core::rect<s32>(-1, 0, 63, 32), driver->Images[0].Destination);
    EXPECT_EQ(core::rect<s32>(0, 0, 4, 4), driver->Images[0].Source);
  }
}

TEST_F(SkyCubeSceneNodeTest, BoxMaterialsAndClones) {
  auto node = addAll(faces());
  EXPECT_EQ(core::aabbox3df(0, 0, 0, 0, 0, 0), node->getBoundingBox());
  EXPECT_EQ(6u, node->getMaterialCount());
  // One past the last face gives null rather than failing.
  EXPECT_EQ(nullptr, node->getMaterial(6));
  ISceneNodePtr cloned = node->clone();
  ASSERT_NE(nullptr, cloned);
  EXPECT_EQ(3, cloned->getID());
  EXPECT_EQ(ESNT_SKY_BOX, cloned->getType());
  // The pointers are equal, so a clone shares the materials of its original instead of copying
  // them.
  for (u32 face = 0; face < 6; ++face) EXPECT_EQ(node->getMaterial(face), cloned->getMaterial(face)) << face;
}

TEST_F(SkyCubeSceneNodeTest, WithoutTheBuiltInRendererItLogsAndDrawsNothing) {
  test::LogCapture log;
  boost::intrusive_ptr<CPrimitiveRecordingDriver> plain(new CPrimitiveRecordingDriver(0));
  video::test::addFallbackShader(plain.get());
  CSceneManagerPtr scene(new CSceneManager(nullptr, plain.get()));
  CSkyCubeSceneNodePtr node(
      new CSkyCubeSceneNode(plain.get(), texture("top"), nullptr, nullptr, nullptr, nullptr, nullptr));
  scene->getRootSceneNode()->addChild(node.get());
  scene->setActiveCamera(camera);
  EXPECT_FALSE(node->isUsable());
  int errors = 0;
  // The message has to begin with the class name, since find must return 0, and exactly one such
  // error is expected.
  for (const auto& line : log.lines())
    errors += line.level == ELL_ERROR && line.text.find("CSkyCubeSceneNode") == 0;
  EXPECT_EQ(1, errors);
  // Called directly, without registration, to show that render itself draws nothing on an unusable
  // node.
  node->render(nullptr);
  EXPECT_TRUE(plain->PrimitiveDraws.empty());
}

TEST_F(SkyCubeSceneNodeTest, ATextureItsMaterialRefusesIsLoggedAndNothingIsDrawn) {
  test::LogCapture log;
  video::STextureDesc desc;
  desc.Type = video::ETT_CUBE_MAP;
  desc.Width = desc.Height = 4;
  const video::ITexturePtr cube = driver->createTexture("cube map", desc);
  ASSERT_NE(nullptr, cube);
  // The top texture is fine and the bottom one is a cube map. One refused face makes the whole
  // node unusable, so the good face is not drawn either.
  auto node = add(texture("top"), cube);
  EXPECT_FALSE(node->isUsable());
  int errors = 0;
  for (const auto& line : log.lines())
    errors += line.level == ELL_ERROR && line.text.find("refuses its texture") != std::string::npos;
  EXPECT_EQ(1, errors);
  drawFrame();
  EXPECT_TRUE(driver->PrimitiveDraws.empty());
}

}  // namespace
}  // namespace orvane::scene
