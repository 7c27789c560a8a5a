// The billboard and light scene nodes on the null driver: sizes and boxes,
// the camera-facing vertex buffer, colours, light boxes, attributes, the
// node factory and the light's hand-over to the driver.
#include <cfloat>
#include <cstring>

#include <gtest/gtest.h>

#include "orvane/io/CAttributes.h"
#include "orvane/scene/CBillboardSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CNullDriver.h"

namespace orvane::scene {
namespace {

using video::SColor;

// The two shades differ in three of their four bytes, so a corner that takes the wrong shade fails
// its colour check.
constexpr SColor TOP(0xFF0000FFu);
constexpr SColor BOTTOM(0x8000FF00u);

// Shared setup for nodes rendered without a window: the null driver keeps vertex data in client
// memory, so a test can render a node and then read its quad back. A test that renders a billboard
// calls lookFrom first, because the corners are computed from the active camera, then billboard,
// then render, then vertex. No full scene pass runs here, so the helpers refresh the absolute
// transformations themselves.
class BillboardLightTest : public ::testing::Test {
 protected:
  // The manager takes the raw driver pointer, so the driver member has to be declared, and so
  // built, before it. Destruction runs the other way round and the driver outlives the manager.
  BillboardLightTest() : driver(new video::CNullDriver(nullptr, false)), manager(new CSceneManager(nullptr, driver.get())) {
    video::SDriverCaps caps;
    // Light slot 0 is read back in the factory test, so the driver needs room for at least one
    // dynamic light.
    caps.maxDynamicLights = 2;
    driver->init(caps);
  }

  // The camera joins the root node before its absolute transformation is computed, and that
  // happens before a render reads it. Without the explicit update the view would still be that of
  // an untransformed node.
  void lookFrom(const core::vector3df& position, const core::vector3df& target, const core::vector3df& up) {
    camera = new CCameraSceneNode(-1, position, target);
    camera->setUpVector(up);
    manager->getRootSceneNode()->addChild(camera.get());
    camera->updateAbsoluteTransformation();
    manager->setActiveCamera(camera);
  }

  // The node hangs under the root and is updated at once, so its world position equals the
  // position passed in. It starts with TOP and BOTTOM as its shades, which the colour checks rely
  // on.
  boost::intrusive_ptr<CBillboardSceneNode> billboard(const core::vector3df& position, const core::dimension2df& size) {
    boost::intrusive_ptr<CBillboardSceneNode> node =
        new CBillboardSceneNode(driver.get(), manager->getRootSceneNode(), position, size, TOP, BOTTOM);
    node->updateAbsoluteTransformation();
    return node;
  }

  // An unpacked copy of one corner for comparing; its member order is not the layout of the
  // buffer.
  struct SVertex {
    core::vector3df Position, Normal;
    SColor Color;
    f32 U, V;
  };
  // Reads corner i, which must be below 4, out of the three blocks of the buffer: position and
  // normal interleaved at 24 bytes a corner, then four colours from byte 96, then four texture
  // coordinate pairs from byte 112. Corner 2 has its position at 48, normal at 60, colour at 104,
  // U at 128 and V at 132. A change of the node's layout must be repeated here.
  static SVertex vertex(const CBillboardSceneNode& node, u32 i) {
    const u8* data = static_cast<const u8*>(node.getVertexBuffer()->getData());
    SVertex v;
    std::memcpy(&v.Position, data + 24 * i, 12);
    std::memcpy(&v.Normal, data + 24 * i + 12, 12);
    std::memcpy(&v.Color, data + 96 + 4 * i, 4);
    std::memcpy(&v.U, data + 112 + 8 * i, 4);
    std::memcpy(&v.V, data + 116 + 8 * i, 4);
    return v;
  }

  video::CNullDriverPtr driver;
  boost::intrusive_ptr<CSceneManager> manager;
  CCameraSceneNodePtr camera;
};

// The stored size has each zero replaced by 1, while the box is half (width + height) / 6 of the
// size as passed in. For {0, 4} that is 4 / 6; computed from the stored {1, 4} it would be 5 / 6,
// so the first row tells the two apart.
TEST_F(BillboardLightTest, SizeReplacesZeroesAndTheBoxFollowsTheSizeAsGiven) {
  struct Case {
    core::dimension2df given, stored;
    f32 half;
  };
  const Case cases[] = {
      {{0.f, 4.f}, {1.f, 4.f}, 4.f / 6.f},
      {{3.f, 0.f}, {3.f, 1.f}, 0.5f},
      {{2.f, 4.f}, {2.f, 4.f}, 1.f},
  };
  for (const Case& c : cases) {
    const auto node = billboard({0, 0, 0}, c.given);
    EXPECT_EQ(node->getSize(), c.stored);
    const core::aabbox3df& box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.MaxCorner.X, c.half);
    EXPECT_FLOAT_EQ(box.MaxCorner.Y, c.half);
    EXPECT_FLOAT_EQ(box.MaxCorner.Z, c.half);
    EXPECT_FLOAT_EQ(box.MinCorner.X, -c.half);
    EXPECT_FLOAT_EQ(box.MinCorner.Y, -c.half);
    EXPECT_FLOAT_EQ(box.MinCorner.Z, -c.half);
  }
}

// The camera stands on the positive Z axis and view works out as (0, 0, 1). With a size of 4 by 2
// the half vectors are h = (2, 0, 0) and v = (0, -1, 0), and the corners are centre + h + v, + h -
// v, - h + v and - h - v. Corner 0 is (1 + 2, 2 - 1, 3) = (3, 1, 3). Since v points down, the two
// corners with + v take the bottom shade.
TEST_F(BillboardLightTest, RenderFacesTheCameraInTheBufferLayout) {
  lookFrom({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
  const auto node = billboard({1, 2, 3}, {4, 2});
  ASSERT_TRUE(node->getVertexBuffer());
  // Four corners of 24 bytes, four colours of 4 and four coordinate pairs of 8 give 96 + 16 + 32 =
  // 144. The buffer exists before the first render.
  EXPECT_EQ(node->getVertexBuffer()->getSize(), 144u);
  node->render(nullptr);

  // h = up x view = (2, 0, 0); v = h x view = (0, -1, 0); normal = -view.
  const SVertex expected[4] = {
      {{3, 1, 3}, {0, 0, -1}, BOTTOM, 1, 1},
      {{3, 3, 3}, {0, 0, -1}, TOP, 1, 0},
      {{-1, 1, 3}, {0, 0, -1}, BOTTOM, 0, 1},
      {{-1, 3, 3}, {0, 0, -1}, TOP, 0, 0},
  };
  // Exact comparison works because the axes are unit vectors along the coordinate axes and the
  // half sizes are whole numbers, so no rounding enters.
  for (u32 i = 0; i < 4; ++i) {
    const SVertex v = vertex(*node, i);
    EXPECT_EQ(v.Position, expected[i].Position) << i;
    EXPECT_EQ(v.Normal, expected[i].Normal) << i;
    EXPECT_EQ(v.Color, expected[i].Color) << i;
    EXPECT_EQ(v.U, expected[i].U) << i;
    EXPECT_EQ(v.V, expected[i].V) << i;
  }

  // The streams name the same bytes.
  const video::CVertexStreams& streams = *node->getVertexStreams();
  EXPECT_EQ(streams.getVertexCount(), 4u);
  struct Stream {
    u32 attribute, offset;
    u16 valueType;
    u8 count;
    u16 stride;
  };
  // These offsets and strides must agree with the ones vertex() reads by hand: a draw goes by the
  // streams, the checks above by the raw bytes.
  const Stream layout[] = {{video::EVA_POSITION, 0, video::EVAVT_FLOAT, 3, 24},
                           {video::EVA_NORMAL, 12, video::EVAVT_FLOAT, 3, 24},
                           {video::EVA_COLOR0, 96, video::EVAVT_UBYTE, 4, 4},
                           {video::EVA_TEXCOORD0, 112, video::EVAVT_FLOAT, 2, 8}};
  for (const Stream& s : layout) {
    const video::SVertexStreamEntry* entry = streams.cfind(s.attribute);
    // A missing attribute comes back as end(), which must not be dereferenced, so the test stops
    // here.
    ASSERT_NE(entry, streams.end()) << s.attribute;
    EXPECT_EQ(entry->Offset, s.offset) << s.attribute;
    EXPECT_EQ(entry->ValueType, s.valueType) << s.attribute;
    EXPECT_EQ(entry->ArraySize, s.count) << s.attribute;
    EXPECT_EQ(entry->Stride, s.stride) << s.attribute;
    EXPECT_EQ(entry->Buffer, node->getVertexBuffer()) << s.attribute;
  }
}

// Looking straight down with an up vector on the same line makes up x view the zero vector, and a
// quad built from it would have no width. The node has to pick another horizontal axis, so the
// corners still span 4 along X and 2 along Z.
TEST_F(BillboardLightTest, AnUpVectorAlongTheViewStillGivesAQuad) {
  lookFrom({0, 10, 0}, {0, 0, 0}, {0, 1, 0});
  const auto node = billboard({0, 0, 0}, {4, 2});
  node->render(nullptr);
  // h from the swapped up components: (1, 0, 0) x 2; v = h x view = (0, 0, 1).
  EXPECT_EQ(vertex(*node, 0).Position, core::vector3df(2, 0, 1));
  EXPECT_EQ(vertex(*node, 1).Position, core::vector3df(2, 0, -1));
  EXPECT_EQ(vertex(*node, 2).Position, core::vector3df(-2, 0, 1));
  EXPECT_EQ(vertex(*node, 3).Position, core::vector3df(-2, 0, -1));
  EXPECT_EQ(vertex(*node, 0).Normal, core::vector3df(0, -1, 0));
}

// setColor changes the stored shades at once, but the vertex buffer keeps the old ones until
// render rewrites it. The check before the first render also shows that construction already
// filled the colours in.
TEST_F(BillboardLightTest, ColoursReachTheBufferAtTheNextRenderOnly) {
  lookFrom({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
  const auto node = billboard({0, 0, 0}, {1, 1});
  node->setColor(SColor(0xFF112233u), SColor(0xFF445566u));
  SColor top, bottom;
  node->getColor(top, bottom);
  EXPECT_EQ(top, SColor(0xFF112233u));
  EXPECT_EQ(bottom, SColor(0xFF445566u));
  EXPECT_EQ(vertex(*node, 1).Color, TOP) << "not before the render";
  node->render(nullptr);
  EXPECT_EQ(vertex(*node, 0).Color, SColor(0xFF445566u));
  EXPECT_EQ(vertex(*node, 1).Color, SColor(0xFF112233u));
  EXPECT_EQ(vertex(*node, 2).Color, SColor(0xFF445566u));
  EXPECT_EQ(vertex(*node, 3).Color, SColor(0xFF112233u));
  // With one argument the colour goes to the top corners too, and again not before the next
  // render.
  node->setColor(SColor(0xFFFFFFFFu));
  EXPECT_EQ(vertex(*node, 3).Color, SColor(0xFF112233u));
  node->render(nullptr);
  EXPECT_EQ(vertex(*node, 3).Color, SColor(0xFFFFFFFFu));
}

// Size, shades and position travel through the attributes. A clone keeps size, position and type
// but starts with white shades, so a caller who wants the original colours has to set them again.
TEST_F(BillboardLightTest, BillboardAttributesRoundTripAndCloneKeepsSizeWithWhiteShades) {
  const auto node = billboard({1, 2, 3}, {5, 6});
  io::CAttributes attributes;
  node->serializeAttributes(&attributes);
  EXPECT_EQ(attributes.getAttributeAsFloat("Width"), 5.f);
  EXPECT_EQ(attributes.getAttributeAsFloat("Height"), 6.f);
  EXPECT_EQ(attributes.getAttributeAsColor("Shade_Top"), TOP);
  EXPECT_EQ(attributes.getAttributeAsColor("Shade_Down"), BOTTOM);

  // Built with another size and position, so matching values afterwards must have come from the
  // attributes.
  const auto read = billboard({0, 0, 0}, {1, 1});
  read->deserializeAttributes(&attributes);
  EXPECT_EQ(read->getSize(), core::dimension2df(5, 6));
  SColor top, bottom;
  read->getColor(top, bottom);
  EXPECT_EQ(top, TOP);
  EXPECT_EQ(bottom, BOTTOM);
  EXPECT_EQ(read->getPosition(), core::vector3df(1, 2, 3));

  const auto copy = boost::static_pointer_cast<CBillboardSceneNode>(node->clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getSize(), core::dimension2df(5, 6));
  copy->getColor(top, bottom);
  EXPECT_EQ(top, SColor(0xFFFFFFFFu));
  EXPECT_EQ(bottom, SColor(0xFFFFFFFFu));
  EXPECT_EQ(copy->getPosition(), core::vector3df(1, 2, 3));
  EXPECT_EQ(copy->getMaterialCount(), 1u);
  EXPECT_EQ(copy->getType(), MakeNodeType('b', 'i', 'l', 'l'));
}

// A bounded point or spot light gets a box of half size radius * radius / 2: radius 10 gives 50
// and radius 2 gives 2. An unbounded point light has an empty box and a directional light a box of
// no extent around the origin; neither may be culled, so their culling becomes 0 while the bounded
// ones get 1.
TEST_F(BillboardLightTest, LightBoxesFollowTypeAndRadius) {
  struct Case {
    const char* label;
    u16 type;
    f32 radius;
    bool empty;
    f32 half;
    u32 culling;
  };
  const Case cases[] = {
      {"point radius 10", video::ELT_POINT, 10.f, false, 50.f, 1},
      {"spot radius 2", video::ELT_SPOT, 2.f, false, 2.f, 1},
      {"point unbounded", video::ELT_POINT, FLT_MAX, true, 0.f, 0},
      {"directional", video::ELT_DIRECTIONAL, 10.f, false, 0.f, 0},
  };
  for (const Case& c : cases) {
    boost::intrusive_ptr<CLightSceneNode> node = new CLightSceneNode();
    // A start value that is neither 0 nor 1, so the result below shows that the light itself
    // replaced it.
    node->setAutomaticCulling(nullptr, 5);
    node->setLightType(c.type);
    node->setLightRadius(c.radius);
    const core::aabbox3df& box = node->getBoundingBox();
    EXPECT_EQ(box.isEmpty(), c.empty) << c.label;
    // The corners of an empty box carry no meaning and are not compared.
    if (!c.empty) {
      EXPECT_EQ(box.MaxCorner, core::vector3df(c.half, c.half, c.half)) << c.label;
      EXPECT_EQ(box.MinCorner, core::vector3df(-c.half, -c.half, -c.half)) << c.label;
    }
    EXPECT_EQ(node->getAutomaticCulling(), c.culling) << c.label;
  }

  boost::intrusive_ptr<CLightSceneNode> node = new CLightSceneNode();
  node->setLightRadius(10.f);
  EXPECT_EQ(node->getBoundingBox().MaxCorner.X, 50.f);
  // 4 * 4 / 2 = 8; a box kept from radius 10 would still say 50.
  node->setLightRadius(4.f);
  EXPECT_EQ(node->getBoundingBox().MaxCorner.X, 8.f) << "a new radius gives a new box";

  // Reading the box leaves the node alone: a culling chosen afterwards stays.
  node->setAutomaticCulling(nullptr, 0);
  EXPECT_EQ(node->getBoundingBox().MaxCorner.X, 8.f);
  EXPECT_EQ(node->getAutomaticCulling(), 0u);

  // A new record and a record read from attributes give their own boxes.
  video::SLightPtr directional(new video::SLight());
  directional->Type = video::ELT_DIRECTIONAL;
  node->setLight(directional);
  EXPECT_EQ(node->getBoundingBox().MaxCorner, core::vector3df(0.f, 0.f, 0.f));
  EXPECT_EQ(node->getAutomaticCulling(), 0u);
  boost::intrusive_ptr<CLightSceneNode> spot = new CLightSceneNode();
  spot->setLightType(video::ELT_SPOT);
  spot->setLightRadius(6.f);
  io::CAttributes attributes;
  spot->serializeAttributes(&attributes);
  node->deserializeAttributes(&attributes);
  // 6 * 6 / 2 = 18. The culling was 0 until here, so the 1 below shows that reading attributes
  // sets it again for a bounded light.
  EXPECT_EQ(node->getBoundingBox().MaxCorner, core::vector3df(18.f, 18.f, 18.f));
  EXPECT_EQ(node->getAutomaticCulling(), 1u);
}

// The light's values are stored in a group of their own named "Light", beside the node's
// attributes such as the position. The fields are written straight into the record here, not
// through the node's setters.
TEST_F(BillboardLightTest, LightAttributesRoundTripInTheirGroupAndCloneCopiesTheRecord) {
  boost::intrusive_ptr<CLightSceneNode> node = new CLightSceneNode();
  node->getLight()->Type = video::ELT_SPOT;
  node->getLight()->Radius = 7.5f;
  node->getLight()->OuterConeAngle = 30.f;
  node->setPosition({1, 2, 3});
  io::CAttributes attributes;
  node->serializeAttributes(&attributes);
  attributes.beginGroup("Light");
  EXPECT_EQ(attributes.getAttributeAsFloat("Radius"), 7.5f);
  // Closed again so that the later read starts at the level the write started from.
  attributes.endGroup();

  boost::intrusive_ptr<CLightSceneNode> read = new CLightSceneNode();
  read->deserializeAttributes(&attributes);
  EXPECT_EQ(read->getLight()->Type, video::ELT_SPOT);
  EXPECT_EQ(read->getLight()->Radius, 7.5f);
  EXPECT_EQ(read->getLight()->OuterConeAngle, 30.f);
  EXPECT_EQ(read->getPosition(), core::vector3df(1, 2, 3));

  const auto copy = boost::static_pointer_cast<CLightSceneNode>(node->clone());
  ASSERT_TRUE(copy);
  // The clone owns a separate record, so changing one light's radius leaves the other alone.
  EXPECT_NE(copy->getLight(), node->getLight());
  EXPECT_EQ(copy->getLight()->Radius, 7.5f);
  EXPECT_EQ(copy->getPosition(), core::vector3df(1, 2, 3));
}

TEST_F(BillboardLightTest, FactoryMakesBothByTypeNameAndTheLightReachesTheDriver) {
  const ISceneNodePtr board = manager->addSceneNode("billBoard");
  ASSERT_TRUE(board);
  EXPECT_EQ(board->getType(), MakeNodeType('b', 'i', 'l', 'l'));
  const ISceneNodePtr light = manager->addSceneNode("light");
  ASSERT_TRUE(light);
  EXPECT_EQ(light->getType(), MakeNodeType('l', 'g', 'h', 't'));

  light->render(nullptr);
  // The driver holds the node's own record and not a copy: the pointers are equal.
  EXPECT_EQ(driver->getDynamicLight(0), static_cast<CLightSceneNode*>(light.get())->getLight());
}

}  // namespace
}  // namespace orvane::scene
