// The corona: its attributes, the camera-facing quad (its turn with the
// distance, its extent at any distance, its centre on the camera plane),
// the depth function around its draw, what it does without camera or
// driver, and the factory's corona from a document's library entry.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/SCollada.h"
#include "orvane/io/CAttributes.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CCoronaSceneNode.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/SRenderState.h"
#include "primitiveSceneSupport.h"

namespace orvane::scene {
namespace {

using test::CPrimitiveRecordingDriver;

// The quad's half axes and centre, from its four corners (Q + H - V,
// Q + H + V, Q - H - V, Q - H + V).
struct SQuad {
  core::vector3df h, v, centre;
};
// The result is a snapshot: it copies the positions, so a later render of the node does not change
// a quad already taken.
SQuad quadOf(const CCoronaSceneNode& node) {
  const CCoronaSceneNode::SVertex* vertices = node.getVertices();
  core::vector3df p[4];
  for (u32 i = 0; i < 4; ++i)
    p[i] = core::vector3df(vertices[i].Position[0], vertices[i].Position[1], vertices[i].Position[2]);
  // Adding and subtracting the corners cancels the other terms: p0 + p1 - p2 - p3 leaves 4H, p1 -
  // p0 + p3 - p2 leaves 4V, and the plain sum leaves 4Q. Hence the factor 0.25 in each.
  return {(p[0] + p[1] - p[2] - p[3]) * 0.25f, (p[1] - p[0] + p[3] - p[2]) * 0.25f,
          (p[0] + p[1] + p[2] + p[3]) * 0.25f};
}

// The expected vector comes first here, and swapping the two only misleads in the failure message.
void expectNear(const core::vector3df& expected, const core::vector3df& actual, f32 tolerance) {
  EXPECT_NEAR(expected.X, actual.X, tolerance);
  EXPECT_NEAR(expected.Y, actual.Y, tolerance);
  EXPECT_NEAR(expected.Z, actual.Z, tolerance);
}

class CoronaSceneNodeTest : public ::testing::Test {
 protected:
  CoronaSceneNodeTest()
      : driver(new CPrimitiveRecordingDriver),
        manager(new CSceneManager(new test::CSubtreeCuller, driver.get())),
        camera(new CCameraSceneNode(-1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100))),
        material(test::makeTestMaterial(driver.get(), "glow")) {
    // The driver is created before the manager, so its link to the manager can only be set here,
    // in the constructor body.
    driver->SceneManager = manager.get();
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera);
    // Tests that call render directly skip drawAll, so the camera's absolute transformation is
    // brought up to date here.
    camera->updateAbsoluteTransformation();
  }
  // Members are destroyed in reverse order, so the manager is released before the driver. The link
  // is cleared first so that the driver does not hold on to a manager that is gone.
  ~CoronaSceneNodeTest() override { driver->SceneManager = nullptr; }

  // Adds a corona of width 1 and height 0.5 under the root. The node is a child of the root as
  // well as the returned handle, so a caller may drop the result and still have it drawn.
  CCoronaSceneNodePtr add(const core::vector3df& position, f32 rate, f32 offset = 0.0f) {
    CCoronaSceneNodePtr node(new CCoronaSceneNode(nullptr, "corona", 1.0f, 0.5f, rate, offset, driver.get()));
    node->setPosition(position);
    node->setMaterial(material);
    manager->getRootSceneNode()->addChild(node.get());
    // This must follow setPosition, or a direct render would work from the old position.
    node->updateAbsoluteTransformation();
    return node;
  }

  // Declared first, so it is built before the other members and outlives them, covering their
  // construction and destruction too.
  test::AssertCapture asserts;
  // This has to stay ahead of manager and material, whose initialisers use the driver.
  boost::intrusive_ptr<CPrimitiveRecordingDriver> driver;
  CSceneManagerPtr manager;
  CCameraSceneNodePtr camera;
  video::CMaterialPtr material;
};

TEST_F(CoronaSceneNodeTest, AttributesAreWidthHeightAndTheFirstVertexColour) {
  auto node = add(core::vector3df(0, 0, 10), 0.0f);
  // The four characters c, r, n, s packed with the first in the lowest byte: 63, 72, 6E, 73. The
  // factory test below checks the same type through MakeNodeType.
  EXPECT_EQ(0x736E7263u, node->getType());
  io::CAttributes written;
  node->serializeAttributes(&written);
  ASSERT_EQ(3u, written.getAttributeCount());
  EXPECT_STREQ("Width", written.getAttributeName(0));
  EXPECT_STREQ("Height", written.getAttributeName(1));
  EXPECT_STREQ("VColor", written.getAttributeName(2));
  EXPECT_EQ(0xFFFFFFFFu, written.getAttributeAsColor("VColor").color);

  io::CAttributes read;
  // A width of 0 is replaced by 1, while the height of 5 is taken as given.
  read.addFloat("Width", 0.0f);
  read.addFloat("Height", 5.0f);
  read.addColor("VColor", video::SColor(0x11223344));
  node->deserializeAttributes(&read);
  EXPECT_EQ(1.0f, node->getWidth());
  EXPECT_EQ(5.0f, node->getHeight());
  EXPECT_EQ(0x11223344u, node->getVertices()[0].Colour.color);
  // The colour attribute reaches only the first vertex, and the other three stay white.
  for (u32 i = 1; i < 4; ++i) EXPECT_EQ(0xFFFFFFFFu, node->getVertices()[i].Colour.color) << i;
}

TEST_F(CoronaSceneNodeTest, RateOneTurnsAPointFiftyUnitsAwayByPi) {
  // With no offset the turn grows linearly with the distance: rate 1 gives pi at 50 units and pi /
  // 2 at 25, as the next test uses. A half turn negates both half axes and leaves the centre where
  // it was.
  auto turning = add(core::vector3df(0, 0, 50), 1.0f);
  auto still = add(core::vector3df(0, 0, 50), 0.0f);
  manager->drawAll();
  const SQuad a = quadOf(*turning), b = quadOf(*still);
  // Without this guard two collapsed quads would pass, since zero equals its own negative.
  ASSERT_GT(b.h.getLength(), 0.1f);
  expectNear(-b.h, a.h, 1e-3f);
  expectNear(-b.v, a.v, 1e-3f);
  expectNear(b.centre, a.centre, 1e-4f);
  for (u32 i = 0; i < 4; ++i) {
    const f32* n = still->getVertices()[i].Normal;
    // The camera sits at the origin and looks along positive z, so a normal of (0, 0, -1) points
    // back at it.
    expectNear(core::vector3df(0, 0, -1), core::vector3df(n[0], n[1], n[2]), 1e-6f);
  }
}

TEST_F(CoronaSceneNodeTest, ANegativeAngleTurnsAboutTheOppositeViewDirection) {
  // -pi/2 about -n is +pi/2 about n.
  auto negative = add(core::vector3df(0, 0, 25), -1.0f);
  auto positive = add(core::vector3df(0, 0, 25), 1.0f);
  auto still = add(core::vector3df(0, 0, 25), 0.0f);
  manager->drawAll();
  const SQuad a = quadOf(*negative), b = quadOf(*positive), c = quadOf(*still);
  expectNear(b.h, a.h, 1e-3f);
  expectNear(b.v, a.v, 1e-3f);
  // The first two checks would also hold if the rate were ignored. This one shows that the quads
  // really turned, by a right angle to the unturned one.
  EXPECT_NEAR(0.0f, a.h.dotProduct(c.h), 1e-3f) << "a quarter turn";
}

TEST_F(CoronaSceneNodeTest, TheQuadsExtentDoesNotDependOnTheDistance) {
  auto near = add(core::vector3df(0, 0, 10), 0.0f);
  auto far = add(core::vector3df(0, 0, 1000), 0.0f);
  manager->drawAll();
  const SQuad a = quadOf(*near), b = quadOf(*far);
  ASSERT_GT(a.h.getLength(), 0.1f);
  // The tolerance is relative, a thousandth of the near quad's length, because the far centre has
  // larger coordinates and so coarser rounding.
  EXPECT_NEAR(a.h.getLength(), b.h.getLength(), 1e-3f * a.h.getLength());
  EXPECT_NEAR(a.v.getLength(), b.v.getLength(), 1e-3f * a.v.getLength());
}

TEST_F(CoronaSceneNodeTest, DrawsWithTheDepthTestAlwaysPassingAndPutsTheFunctionBack) {
  add(core::vector3df(0, 0, 20), 0.0f);
  // Setting the material first gives the driver a defined depth function to compare with after the
  // draw.
  driver->setMaterial(material);
  const u32 before = driver->getDepthFunction();
  // If the starting function were already the always-passing one, the check that it is restored
  // would prove nothing.
  ASSERT_NE(u32(video::ECF_ALWAYS), before);
  manager->drawAll();
  ASSERT_EQ(1u, driver->PrimitiveDraws.size());
  const test::SPrimitiveDraw& draw = driver->PrimitiveDraws[0];
  EXPECT_EQ(u32(video::ECF_ALWAYS), draw.DepthFunction);
  EXPECT_EQ(video::EPT_TRIANGLE_STRIP, draw.Primitives.getPrimitiveType());
  // Four corners in a strip make the two triangles of the quad.
  EXPECT_EQ(4u, draw.Primitives.getCount());
  EXPECT_EQ(material, draw.Material);
  // The world matrix is the identity because the vertices already contain the node's position, and
  // applying its transformation again would move the quad twice.
  EXPECT_EQ(core::matrix4(), draw.World);
  EXPECT_EQ(before, driver->getDepthFunction());
  // Both flags must be raised after the draw, so that the next draw applies its state again rather
  // than relying on what was set before the corona.
  EXPECT_TRUE(driver->isRenderStateDirty());
  EXPECT_TRUE(driver->isPassStateDirty());
}

TEST_F(CoronaSceneNodeTest, WithoutCameraOrDriverNothingHappens) {
  auto node = add(core::vector3df(0, 0, 20), 0.0f);
  manager->setActiveCamera(nullptr);
  node->render(renderArgumentToContext(1));
  EXPECT_TRUE(driver->PrimitiveDraws.empty());
  // A zero half axis shows that render returned before building any corners, not just before
  // drawing.
  EXPECT_EQ(core::vector3df(0, 0, 0), quadOf(*node).h);

  CSceneManagerPtr driverless(new CSceneManager(nullptr, nullptr));
  CCoronaSceneNodePtr lone(new CCoronaSceneNode(nullptr, "lone", 1.0f, 1.0f, 0.0f, 0.0f));
  driverless->getRootSceneNode()->addChild(lone.get());
  // This manager does get a camera, so the absent driver is the only thing left to stop the draw.
  driverless->setActiveCamera(camera);
  lone->render(renderArgumentToContext(1));
  EXPECT_EQ(nullptr, lone->getVertexStreams());
  EXPECT_TRUE(driver->PrimitiveDraws.empty());
}

TEST_F(CoronaSceneNodeTest, SizesThatAreNotANumberOrNegativeKeepAFiniteQuad) {
  auto node = add(core::vector3df(1, 2, 30), 0.3f);
  io::CAttributes read;
  // Every ordered comparison with NaN is false, so a plain test for width <= 0 would let it
  // through. It has to end up as 1, like a width of 0, while the negative height loses its sign.
  read.addFloat("Width", std::nanf(""));
  read.addFloat("Height", -3.0f);
  read.addColor("VColor", video::SColor(0xFFFFFFFF));
  node->deserializeAttributes(&read);
  EXPECT_EQ(1.0f, node->getWidth());
  EXPECT_EQ(3.0f, node->getHeight());
  manager->drawAll();
  // The draw is required first, since corners that were never computed would be finite as well.
  ASSERT_EQ(1u, driver->PrimitiveDraws.size());
  for (u32 i = 0; i < 4; ++i)
    for (f32 c : node->getVertices()[i].Position) EXPECT_TRUE(std::isfinite(c)) << i;
}

TEST_F(CoronaSceneNodeTest, APointOnTheCameraPlaneDrawsNothingThatFrame) {
  auto node = add(core::vector3df(1, 1, 0), 0.0f);
  camera->updateAbsoluteTransformation();
  node->updateAbsoluteTransformation();
  // Projection and view the identity: the projected third component is z.
  const core::matrix4 identity;
  driver->setTransform(video::ETS_PROJECTION, identity);
  driver->setTransform(video::ETS_VIEW, identity);
  // Calling render directly keeps the identity transforms set just above in force for the corona.
  node->render(renderArgumentToContext(1));
  EXPECT_TRUE(driver->PrimitiveDraws.empty());
  for (u32 i = 0; i < 4; ++i)
    for (f32 c : node->getVertices()[i].Position) EXPECT_EQ(0.0f, c);

  // The same node draws again once it is in front of the camera, so skipping a frame leaves no
  // lasting state.
  node->setPosition(core::vector3df(1, 1, 5));
  node->updateAbsoluteTransformation();
  node->render(renderArgumentToContext(1));
  EXPECT_EQ(1u, driver->PrimitiveDraws.size());
}

}  // namespace
}  // namespace orvane::scene

namespace orvane::test {
namespace {

namespace format = bdae::format;
// The size is used to reserve the entry, to look it up and to check its bounds. The fields written
// below begin at 0, 8, 16, 20, 24, 28 and 32.
constexpr u32 CORONA_ENTRY_SIZE = 48;

class CoronaFactory : public ColladaDriverTest {
 protected:
  // A material "glow" and one corona entry "halo" that names it.
  std::string WriteDocument() {
    bdae::DocumentWriter doc;
    const bdae::Place effects = doc.library(format::kRootEffects, 1, format::kEffectSize);
    doc.effect(effects, "effect");
    const bdae::Place materials = doc.library(format::kRootMaterials, 1, format::kMaterialSize);
    doc.material(materials, "glow", 0);
    const bdae::Place corona = doc.library(collada::SCollada::kLibrary196, 1, CORONA_ENTRY_SIZE);
    // Entry layout as the tests read it back: id at 0, node name at 8, width at 16, height at 20,
    // rotation rate at 24, rotation offset at 28 and material name at 32. The height is 0 on
    // purpose, to exercise the replacement by 1.
    bdae::ImageWriter& image = doc.image();
    image.text(corona, "halo");
    image.text(corona.at(8), "Halo Node");
    image.putF32(corona.at(16), 3.0f);
    image.putF32(corona.at(20), 0.0f);
    image.putF32(corona.at(24), 0.5f);
    image.putF32(corona.at(28), 0.25f);
    image.text(corona.at(32), "glow");
    return Write("corona.bdae", doc.finish());
  }
};

TEST_F(CoronaFactory, ALibraryEntryGivesACoronaWithTheRootsMaterial) {
  collada::CColladaDatabase db(WriteDocument().c_str());
  const collada::CRootSceneNodePtr root(new collada::CRootSceneNode(db));
  // The material is taken from the root before the corona exists, so the pointer comparison at the
  // end shows that the node shares this very object and did not build a second one.
  const video::CMaterialPtr glow = root->getMaterial(db.getMaterial(0), mDriver.get());
  ASSERT_NE(nullptr, glow);
  const u8* entry = db.findInLibrary(collada::SCollada::kLibrary196, CORONA_ENTRY_SIZE, 0, "halo");
  ASSERT_NE(nullptr, entry);

  const collada::ISceneNodeHandle node =
      collada::CColladaFactory::getDefault()->createLibrary196Node(db, entry, root.get(), nullptr);
  // The cast gives null for any other node type, so it is asserted before the corona is used.
  auto* corona = dynamic_cast<scene::CCoronaSceneNode*>(node.get());
  ASSERT_NE(nullptr, corona);
  EXPECT_EQ(scene::MakeNodeType('c', 'r', 'n', 's'), corona->getType());
  EXPECT_STREQ("Halo Node", corona->getName());
  EXPECT_EQ(3.0f, corona->getWidth());
  EXPECT_EQ(1.0f, corona->getHeight()) << "a height of 0 becomes 1";
  EXPECT_EQ(0.5f, corona->getRotationRate());
  EXPECT_EQ(0.25f, corona->getRotationOffset());
  EXPECT_EQ(glow, corona->getMaterial(0));
}

TEST_F(CoronaFactory, AnEntryCutShortGivesNoNodeAndAnError) {
  collada::CColladaDatabase db(WriteDocument().c_str());
  const collada::CRootSceneNodePtr root(new collada::CRootSceneNode(db));
  const u8* entry = db.findInLibrary(collada::SCollada::kLibrary196, CORONA_ENTRY_SIZE, 0, "halo");
  ASSERT_NE(nullptr, entry);
  // The span is the block of the document that holds the entry, and its end is needed to place an
  // entry that runs past it.
  const res::span* image = db.getView().spanOf(entry, CORONA_ENTRY_SIZE);
  ASSERT_NE(nullptr, image);
  // Messages from loading the document are dropped, so that only those of the factory call are
  // counted.
  mLog->clear();
  // The entry pointer is put 16 bytes before the end of the block. A corona entry needs 48, so 32
  // of them would lie outside and the factory must refuse before reading them.
  const collada::ISceneNodeHandle node =
      collada::CColladaFactory::getDefault()->createLibrary196Node(db, image->end - 16, root.get(), nullptr);
  EXPECT_EQ(nullptr, node);
  int errors = 0;
  for (const auto& line : mLog.lines())
    errors += line.level == ELL_ERROR && line.text.find("cut short") != std::string::npos;
  // Exactly one message is expected: none would hide the failure, and a second would report it
  // twice.
  EXPECT_EQ(1, errors);
}

}  // namespace
}  // namespace orvane::test
