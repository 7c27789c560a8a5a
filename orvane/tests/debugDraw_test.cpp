// Debug drawing on a recording null driver: the vertex layouts read back from
// the debug buffers, the box's edges, the screen quad's matrices and flush,
// image clipping, and the temporary buffers for client data.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

// Copies the whole buffer out as elements of T, so comparing the result with an expected vector
// checks the buffer's size as well as its bytes. Bytes left over after the last whole element are
// dropped.
template <class T>
std::vector<T> contents(const IBufferPtr& buffer) {
  const T* data = static_cast<const T*>(buffer->getData());
  return std::vector<T>(data, data + buffer->getSize() / sizeof(T));
}

// Builds the bytes of one vertex, with the colour word before or after the floats. Three floats
// with the colour first give 16 bytes: colour at 0 to 3, floats at 4 to 15. Both parts are copied
// in the machine's own byte order, as they lie in memory.
std::vector<u8> bytesOf(std::initializer_list<f32> floats, SColor color, bool colorFirst) {
  std::vector<u8> out(4 + 4 * floats.size());
  const size_t colorAt = colorFirst ? 0 : 4 * floats.size();
  std::memcpy(out.data() + colorAt, &color, 4);
  std::memcpy(out.data() + (colorFirst ? 4 : 0), floats.begin(), 4 * floats.size());
  return out;
}

class DebugDrawTest : public testing::Test {
 protected:
  // googletest makes a new fixture object for each test, so every test starts with a new driver,
  // an empty list of draws and its own buffers.
  boost::intrusive_ptr<CRecordingDriver> mDriver = new CRecordingDriver();
};

TEST_F(DebugDrawTest, ALineIsTwoColourPositionVerticesOfSixteenBytes) {
  mDriver->draw3DLine(core::vector3df(1, 2, 3), core::vector3df(4, 5, 6), SColor(0x11223344), SColor(0x55667788));
  std::vector<u8> expected = bytesOf({1, 2, 3}, SColor(0x11223344), true);
  const std::vector<u8> second = bytesOf({4, 5, 6}, SColor(0x55667788), true);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(contents<u8>(mDriver->getPositionBuffer()), expected);
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  EXPECT_EQ(mDriver->Draws[0].Streams, mDriver->getLineStreams().get());
  EXPECT_EQ(mDriver->Draws[0].Primitives.getType(), EPT_LINES);
  EXPECT_EQ(mDriver->Draws[0].Primitives.getCount(), 2u);
  EXPECT_EQ(mDriver->getLineStreams()->getVertexCount(), 2u);
  // The position starts after the four bytes of colour.
  EXPECT_EQ(mDriver->getLineStreams()->cfind(EVA_POSITION)->Offset, 4u);
}

TEST_F(DebugDrawTest, TheQuadIsNinetySixBytesInTheirOrder) {
  // Four different colours, so that a colour given to the wrong corner changes the expected bytes.
  const SColor colors[4] = {SColor(1), SColor(2), SColor(3), SColor(4)};  // BL, TL, BR, TR
  mDriver->drawScreenQuad(colors, false);
  std::vector<u8> expected;
  const struct {
    f32 u, v;
    SColor color;
    f32 x, y;
  } vertices[] = {{1, 1, SColor(3), 1, -1}, {1, 0, SColor(4), 1, 1}, {0, 1, SColor(1), -1, -1}, {0, 0, SColor(2), -1, 1}};
  // Each vertex is 8 bytes of texture coordinates, 4 of colour and 12 of position, 24 in all and
  // 96 for the four. The strip runs bottom right, top right, bottom left, top left, so the colours
  // appear in the order 3, 4, 1, 2. The zero z is added here, since the table holds x and y alone.
  for (const auto& v : vertices) {
    const f32 uv[2] = {v.u, v.v};
    const f32 xyz[3] = {v.x, v.y, 0};
    expected.insert(expected.end(), reinterpret_cast<const u8*>(uv), reinterpret_cast<const u8*>(uv) + 8);
    expected.insert(expected.end(), reinterpret_cast<const u8*>(&v.color), reinterpret_cast<const u8*>(&v.color) + 4);
    expected.insert(expected.end(), reinterpret_cast<const u8*>(xyz), reinterpret_cast<const u8*>(xyz) + 12);
  }
  EXPECT_EQ(contents<u8>(mDriver->getPositionBuffer()), expected);
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  EXPECT_EQ(mDriver->Draws[0].Primitives.getType(), EPT_TRIANGLE_STRIP);
  EXPECT_EQ(mDriver->Draws[0].Primitives.getCount(), 4u);
  EXPECT_EQ(mDriver->getQuadStreams()->getVertexCount(), 4u);
}

TEST_F(DebugDrawTest, TheBoxHasTwelveEdgesInOrderEvenWhenDegenerate) {
  // Pairs of corner numbers: four edges round the odd corners, four round the even ones, then four
  // joining each odd corner to the even one below it in number.
  const u16 edges[24] = {5, 1, 1, 3, 3, 7, 7, 5, 0, 2, 2, 6, 6, 4, 4, 0, 1, 0, 3, 2, 7, 6, 5, 4};
  struct Case {
    core::aabbox3df box;
    std::vector<f32> corner5;  // max x, max y, min z
  };
  // The second box is a single point. Its eight corners coincide, yet it must still give all 24
  // indices and 8 positions.
  const Case cases[] = {{core::aabbox3df(0, 0, 0, 2, 4, 6), {2, 4, 0}}, {core::aabbox3df(1, 1, 1, 1, 1, 1), {1, 1, 1}}};
  for (const Case& c : cases) {
    // The driver is shared by both cases, so the draws of the previous one are dropped before
    // counting.
    mDriver->Draws.clear();
    mDriver->draw3DBox(c.box, SColor(7));
    EXPECT_EQ(contents<u16>(mDriver->getIndexBuffer()), std::vector<u16>(edges, edges + 24));
    const std::vector<f32> positions = contents<f32>(mDriver->getPositionBuffer());
    ASSERT_EQ(positions.size(), 24u);
    // Corner 5 takes floats 15 to 17, three for each of the five corners before it.
    EXPECT_EQ(std::vector<f32>(positions.begin() + 15, positions.begin() + 18), c.corner5);
    EXPECT_EQ(contents<u32>(mDriver->getColorBuffer()), std::vector<u32>(8, 7u));
    ASSERT_EQ(mDriver->Draws.size(), 1u);
    EXPECT_EQ(mDriver->Draws[0].Primitives.getCount(), 24u);
    EXPECT_EQ(mDriver->Draws[0].Primitives.getType(), EPT_LINES);
  }
}

TEST_F(DebugDrawTest, AnOutlinedTriangleIsThreeLines) {
  mDriver->draw3DTriangle(core::triangle3df(core::vector3df(0, 0, 0), core::vector3df(1, 0, 0), core::vector3df(0, 1, 0)),
                          SColor(9), false);
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  EXPECT_EQ(mDriver->Draws[0].Primitives.getType(), EPT_LINES);
  // Three corners are shared by index: each ends one edge and starts the next, and the last pair
  // closes the outline.
  EXPECT_EQ(contents<u16>(mDriver->getIndexBuffer()), (std::vector<u16>{0, 1, 1, 2, 2, 0}));
  mDriver->draw3DTriangle(core::triangle3df(core::vector3df(0, 0, 0), core::vector3df(1, 0, 0), core::vector3df(0, 1, 0)),
                          SColor(9), true);
  EXPECT_EQ(mDriver->Draws[1].Primitives.getType(), EPT_TRIANGLES);
  EXPECT_EQ(mDriver->Draws[1].Primitives.getCount(), 3u);
}

TEST_F(DebugDrawTest, TwoDimensionalLinesDeclareTheVerticesWritten) {
  const core::position2d<s32> points[3] = {{1, 2}, {3, 4}, {5, 6}};
  // Four lines over three points. The eight indices would suggest eight vertices, but the draw
  // must declare the three that exist.
  const u16 indices[8] = {0, 1, 1, 2, 2, 0, 0, 2};
  const SColor colors[3] = {SColor(1), SColor(2), SColor(3)};
  mDriver->draw2DLines(points, indices, colors, 3, 4);
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  EXPECT_EQ(mDriver->Draws[0].Primitives.getVertexEnd(), 3u) << "three points written, not twice the line count";
  EXPECT_EQ(mDriver->getListStreams()->getVertexCount(), 3u);
  EXPECT_EQ(contents<f32>(mDriver->getPositionBuffer()), (std::vector<f32>{1, 2, 0, 3, 4, 0, 5, 6, 0}));

  orvane::test::AssertCapture asserts;
  // Index 3 is the first one outside three points numbered 0 to 2, so this checks the exact
  // boundary.
  const u16 outside[2] = {0, 3};
  mDriver->draw2DLines(points, outside, colors, 3, 1);
  EXPECT_EQ(mDriver->Draws.size(), 1u) << "an index past the points draws nothing";
}

TEST_F(DebugDrawTest, TheScreenQuadRestoresTheMatricesAndFlushesFirst) {
  // Each matrix is changed in a different element, so one put back in the place of another does
  // not compare equal.
  core::matrix4 world, view, projection;
  world[12] = 1;
  view[13] = 2;
  projection[0] = 3;
  mDriver->setTransform(ETS_WORLD, world);
  mDriver->setTransform(ETS_VIEW, view);
  mDriver->setTransform(ETS_PROJECTION, projection);
  ASSERT_TRUE(mDriver->beginScene(0));
  // Forgets the calls made by the setup above, so the flush counted first below belongs to the
  // quad.
  mDriver->Calls.clear();
  const SColor colors[4] = {};
  mDriver->drawScreenQuad(colors, true);
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  // The matrix recorded at the draw differs from the world set above, which shows it was replaced
  // for the draw and not just left alone.
  EXPECT_TRUE(mDriver->Draws[0].World.isIdentity());
  EXPECT_EQ(mDriver->getTransform(ETS_WORLD), world);
  EXPECT_EQ(mDriver->getTransform(ETS_VIEW), view);
  EXPECT_EQ(mDriver->getTransform(ETS_PROJECTION), projection);
  const std::vector<std::string> names = mDriver->callNames();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "flush") << "a pending batch is drawn before the matrices change";
  // Three transforms, each changed for the quad and then put back, make the six.
  EXPECT_EQ(mDriver->callsNamed("flush").size(), 6u) << "after each of the six matrix changes";
  mDriver->endScene();
}

TEST(ClipImageRect, ClipsTextureCoordinatesAndColoursWithTheRectangle) {
  struct Case {
    const char* name;
    core::rect<s32> destination, clip;
    bool drawn;
    core::rect<s32> clipped;
    // Left, top, right and bottom texture coordinates expected after clipping.
    f32 texture[4];
    u32 corner0Red;
  };
  // In "left half" the clip removes 5 of 10 units, so the left coordinate becomes 0.5 and the left
  // red 127.5, cut to 127. In "touching" the rectangle shrinks to zero width at x 20 and still
  // counts as drawn, with the left corners now at coordinate 1 and red 255. Where false is
  // expected, the rectangle, coordinates and colours must come back unchanged.
  const Case cases[] = {
      {"inside", {10, 10, 20, 20}, {0, 0, 100, 100}, true, {10, 10, 20, 20}, {0, 0, 1, 1}, 0},
      {"disjoint", {10, 10, 20, 20}, {30, 0, 40, 100}, false, {10, 10, 20, 20}, {0, 0, 1, 1}, 0},
      {"touching", {10, 10, 20, 20}, {20, 0, 40, 100}, true, {20, 10, 20, 20}, {1, 0, 1, 1}, 255},
      {"right half", {0, 0, 10, 10}, {0, 0, 5, 10}, true, {0, 0, 5, 10}, {0, 0, 0.5f, 1}, 0},
      {"left half", {0, 0, 10, 10}, {5, 0, 10, 10}, true, {5, 0, 10, 10}, {0.5f, 0, 1, 1}, 127},
      {"clip inverted", {0, 0, 10, 10}, {5, 0, 0, 10}, false, {0, 0, 10, 10}, {0, 0, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    // clipImageRect changes its rectangle, coordinates and colours in place, so each case works on
    // fresh copies.
    core::rect<s32> destination = c.destination;
    f32 texture[4] = {0, 0, 1, 1};
    // Red 0 on the left corners, 255 on the right ones.
    SColor colors[4] = {SColor(255, 0, 0, 0), SColor(255, 0, 0, 0), SColor(255, 255, 0, 0), SColor(255, 255, 0, 0)};
    EXPECT_EQ(IVideoDriver::clipImageRect(destination, texture, c.clip, colors), c.drawn) << c.name;
    EXPECT_EQ(destination, c.clipped) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(texture[i], c.texture[i]) << c.name << " " << i;
    EXPECT_EQ(colors[0].getRed(), c.corner0Red) << c.name;
  }
}

TEST_F(DebugDrawTest, TemporaryBuffersComeFromThePoolOrTheClientDataDrawer) {
  EXPECT_EQ(mDriver->getTemporaryBufferPoolSize(), 1u);
  CVertexStreamsPtr streams;
  IBufferPtr held;
  const u32 mask = (1u << EVA_POSITION) | (1u << EVA_COLOR0);
  // The vertices from 2 up to but not including 6 are asked for, which makes four.
  EXPECT_EQ(mDriver->acquireTemporaryBuffer(0, 2, 6, mask, streams, held), 4u);
  ASSERT_TRUE(streams);
  EXPECT_EQ(streams->getVertexCount(), 4u);
  EXPECT_EQ(held->getSize(), 4u * 16u) << "position and colour: 16 bytes a vertex";
  // The driver starts with one pooled buffer; it leaves the pool while held and comes back on
  // release.
  EXPECT_EQ(mDriver->getTemporaryBufferPoolSize(), 0u);
  CVertexStreamsPtr again;
  EXPECT_EQ(mDriver->acquireTemporaryBuffer(0, 0, 4, mask, again, held), 16u) << "the held buffer has data";
  mDriver->releaseTemporaryBuffer(0, streams, mask, held);
  EXPECT_EQ(mDriver->getTemporaryBufferPoolSize(), 1u);

  CVertexStreamsPtr client;
  IBufferPtr none;
  EXPECT_EQ(mDriver->acquireTemporaryBuffer(1, 0, 3, mask, client, none), 0u);
  ASSERT_TRUE(client);
  EXPECT_EQ(client->getVertexCount(), 3u);
  CVertexStreamsPtr held2;
  EXPECT_EQ(mDriver->acquireTemporaryBuffer(1, 0, 3, mask, held2, none), 5u);
  // Two requests for client data share one buffer object, although each is given its own stream
  // handle to fill.
  EXPECT_EQ(held2->getPositionStream().Buffer, client->getPositionStream().Buffer);
  mDriver->releaseTemporaryBuffer(1, client, mask, none);
  EXPECT_EQ(mDriver->acquireTemporaryBuffer(7, 0, 3, mask, held2, none), 4u);
}

TEST(CopyStrided16, CopiesSixteenByteElementsBetweenStrides) {
  u8 source[3 * 20];
  // The source bytes are 0 to 59, all different, so a copy from a wrong offset cannot match.
  for (u32 i = 0; i < sizeof(source); ++i) source[i] = u8(i);
  u8 destination[3 * 24] = {};
  IVideoDriver::copyStrided16(destination, 24, source, 20, 3);
  for (u32 e = 0; e < 3; ++e) {
    EXPECT_EQ(std::memcmp(destination + 24 * e, source + 20 * e, 16), 0);
    // The byte after each copied element must keep its zero. The source byte there is 16, 36 or
    // 56, so copying a whole 20-byte stride would show.
    EXPECT_EQ(destination[24 * e + 16], 0);
  }
}

}  // namespace
}  // namespace orvane::video::test
