// The emitter's drawing on the recording driver: buffer capacity in steps of
// 64, the order particles are written in, the quad index pattern, one draw
// call a frame by particle kind, buffers laid out again when the kind
// changes, registration, the projection to the screen and copies.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emitterDrawingFixture.h"

namespace emitter_rendering_test {

using cindel::SParticleVertex;
using orvane::core::vector3df;

// Bytes one vertex takes in the buffer, the base of the size checks: 64 quads of 4 vertices make
// 64 * 4 * 24 = 6144 bytes.
constexpr uint32_t kVertexBytes = 24;

class EmitterRendering : public lanthorn::test::CEmitterDrawingFixture {
 protected:
  // Places the particles one unit apart along X, so the X of a particle tells its index: the first
  // is at 0, the 65th at 64.
  void AddParticles(int count) {
    for (int i = 0; i < count; ++i) AddParticle(vector3df(static_cast<float>(i), 0.0f, 0.0f));
  }
  // The recorder keeps adding to its list, so it is emptied first; what EmitterDraws finds
  // afterwards belongs to this frame alone.
  void DrawFrame() {
    m_recorder->PrimitiveDraws.clear();
    m_scene->drawAll();
  }
  uint32_t VertexBufferBytes() const { return m_emitter->getVertexBuffer()->getSize(); }
  // Copies the index buffer out as 16-bit values. The length comes from the byte size, so it
  // covers the whole capacity and not just the particles drawn: 768 bytes give 384 indices. A
  // buffer without data gives an empty list.
  std::vector<orvane::u16> Indices() const {
    const auto* data = static_cast<const orvane::u16*>(m_emitter->getIndexBuffer()->getData());
    if (data == nullptr) return {};
    return std::vector<orvane::u16>(data,
                                    data + m_emitter->getIndexBuffer()->getSize() / sizeof(orvane::u16));
  }
};

// Capacity counts particles, not vertices. Each one has room for 4 vertices and 6 indices of 2
// bytes, so the streams, the vertex buffer and the index buffer must grow together.
TEST_F(EmitterRendering, CapacityStartsAtSixtyFourAndGrowsBySixtyFour) {
  ASSERT_TRUE(m_emitter->getMaterial(0));
  EXPECT_EQ(m_emitter->getBufferCapacity(), 64u);
  EXPECT_EQ(VertexBufferBytes(), 64u * 4 * kVertexBytes);
  EXPECT_EQ(m_emitter->getVertexStreams()->getVertexCount(), 64u * 4);
  EXPECT_EQ(m_emitter->getIndexBuffer()->getSize(), 64u * 6 * 2);

  AddParticles(64);
  DrawnVertices();
  EXPECT_EQ(m_emitter->getBufferCapacity(), 64u) << "64 particles still fit";
  // The 65th particle is the first that does not fit, and the room goes up by a whole step, from
  // 64 to 128, not to 65.
  AddParticles(1);
  DrawnVertices();
  EXPECT_EQ(m_emitter->getBufferCapacity(), 128u);
  EXPECT_EQ(VertexBufferBytes(), 128u * 4 * kVertexBytes);
  EXPECT_EQ(m_emitter->getVertexStreams()->getVertexCount(), 128u * 4);
  EXPECT_EQ(Indices().size(), 128u * 6);
}

TEST_F(EmitterRendering, TheHighestIndexFillsTheFirstVertices) {
  m_emitter->setDirectionalRotation(false);
  AddParticle(vector3df(0.0f, 0.0f, 0.0f));
  AddParticle(vector3df(5.0f, 0.0f, 0.0f));
  AddParticle(vector3df(10.0f, 0.0f, 0.0f));
  const std::vector<SParticleVertex> vertices = DrawnVertices();
  ASSERT_EQ(vertices.size(), 12u);
  const float expectedX[3] = {10.0f, 5.0f, 0.0f};
  for (int quad = 0; quad < 3; ++quad) {
    // Corners 0 and 2 lie opposite each other, so their midpoint is the quad's centre whatever its
    // size. Quad 0 must sit at X 10, the place of the particle added last.
    const vector3df centre = (vertices[4 * quad].position + vertices[4 * quad + 2].position) * 0.5f;
    EXPECT_FLOAT_EQ(centre.X, expectedX[quad]) << "vertices " << 4 * quad << "-" << 4 * quad + 3;
  }
}

TEST_F(EmitterRendering, EveryQuadUsesTheFirstToThirdCornerDiagonal) {
  // No particle is added in this test: the pattern is already there for the full capacity of 64
  // quads.
  const std::vector<orvane::u16> indices = Indices();
  ASSERT_EQ(indices.size(), 64u * 6);
  for (orvane::u16 quad = 0; quad < 64; ++quad) {
    // Quad 1 starts at vertex 4 and must read 4, 6, 5, 4, 7, 6. Both triangles share the diagonal
    // from corner 0 to corner 2.
    const orvane::u16 v = static_cast<orvane::u16>(4 * quad);
    const std::vector<orvane::u16> expected = {
        v, static_cast<orvane::u16>(v + 2), static_cast<orvane::u16>(v + 1),
        v, static_cast<orvane::u16>(v + 3), static_cast<orvane::u16>(v + 2)};
    ASSERT_EQ(std::vector<orvane::u16>(indices.begin() + 6 * quad, indices.begin() + 6 * quad + 6), expected)
        << "quad " << quad;
  }
}

// Three particles of the kind drawn by the scene: what the one draw takes.
struct SKindCase {
  const char* label;
  // A plain int, so that a value outside the known kinds, such as 9, can be tried as well.
  int kind;
  int draws;
  bool indexed;
  uint32_t count;  // indices when indexed, else vertices
  // One past the last vertex used: three quads end at 12, three triangles at 9.
  uint32_t vertexEnd;
};

class EmitterRenderingKinds : public EmitterRendering, public testing::WithParamInterface<SKindCase> {};

TEST_P(EmitterRenderingKinds, OneDrawCallAFrame) {
  // Three quads need 3 * 6 = 18 indices over 12 vertices; three triangles are drawn straight from
  // 9 vertices without an index buffer.
  const SKindCase& c = GetParam();
  m_emitter->ParticlesType = c.kind;
  AddParticles(3);
  DrawFrame();
  const auto draws = EmitterDraws();
  ASSERT_EQ(static_cast<int>(draws.size()), c.draws);
  // For kinds that draw nothing the list is empty, so draws[0] must not be touched.
  if (c.draws == 0) return;
  const auto& draw = draws[0];
  EXPECT_EQ(draw.Primitives.isIndexed(), c.indexed);
  EXPECT_EQ(draw.Primitives.getPrimitiveType(), orvane::video::EPT_TRIANGLES);
  EXPECT_EQ(draw.Primitives.getCount(), c.count);
  EXPECT_EQ(draw.Primitives.getFirstVertex(), 0u);
  EXPECT_EQ(draw.Primitives.getVertexEnd(), c.vertexEnd);
  if (c.indexed) {
    EXPECT_EQ(draw.Primitives.getIndexBuffer(), m_emitter->getIndexBuffer());
    EXPECT_EQ(draw.Primitives.getFirstIndex(), 0u);
  }
  EXPECT_TRUE(draw.World.isIdentity()) << "vertices are in world space";
  EXPECT_EQ(draw.Material, m_emitter->getMaterial(0));
}

INSTANTIATE_TEST_SUITE_P(Cases, EmitterRenderingKinds,
                         testing::Values(SKindCase{"FreeQuads", 0, 1, true, 18, 12},
                                         SKindCase{"Billboards", 1, 1, true, 18, 12},
                                         SKindCase{"AxisQuads", 2, 1, true, 18, 12},
                                         SKindCase{"Triangles", 4, 1, false, 9, 9},
                                         SKindCase{"MeshesDrawNothingFromTheBuffers", 6, 0, false, 0, 0},
                                         SKindCase{"UnknownKindDrawsNothing", 9, 0, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(EmitterRendering, BuffersAreLaidOutAgainWhenTheParticlesChangeTheirKind) {
  AddParticles(64);
  m_emitter->ParticlesType = cindel::EPT_TRIANGLE_BILLBOARD;
  DrawFrame();
  EXPECT_EQ(m_emitter->getBufferVerticesPerParticle(), 3);
  // Three vertices a particle give 64 * 3 * 24 = 4608 bytes, less than quads need for the same
  // number of particles.
  EXPECT_EQ(VertexBufferBytes(), 64u * 3 * kVertexBytes);

  // Quads now write four vertices each: 256 would not fit in room for 192.
  m_emitter->ParticlesType = cindel::EPT_QUAD_BILLBOARD;
  DrawFrame();
  // The room in particles has not changed, but in bytes it has, from 4608 to 6144. A check on
  // capacity alone would miss that the buffer is too small.
  EXPECT_EQ(m_emitter->getBufferCapacity(), 64u);
  EXPECT_EQ(VertexBufferBytes(), 64u * 4 * kVertexBytes);
  auto draws = EmitterDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_TRUE(draws[0].Primitives.isIndexed());
  EXPECT_EQ(draws[0].Primitives.getCount(), 64u * 6);
  // The last quad is number 63 and starts at vertex 4 * 63 = 252, so its indices show that the
  // pattern was written again up to the end.
  const std::vector<orvane::u16> indices = Indices();
  ASSERT_EQ(indices.size(), 64u * 6);
  EXPECT_EQ(std::vector<orvane::u16>(indices.end() - 6, indices.end()),
            (std::vector<orvane::u16>{252, 254, 253, 252, 255, 254}));

  // Meshes take no vertices from these buffers, so the layout drops to 0 per particle. Going back
  // to quads below then has to build it up again from that state.
  m_emitter->ParticlesType = cindel::EPT_MESH;
  DrawFrame();
  EXPECT_EQ(m_emitter->getBufferVerticesPerParticle(), 0);
  EXPECT_TRUE(EmitterDraws().empty());

  m_emitter->ParticlesType = cindel::EPT_QUAD_FREE;
  DrawFrame();
  EXPECT_EQ(VertexBufferBytes(), 64u * 4 * kVertexBytes);
  draws = EmitterDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].Primitives.getCount(), 64u * 6);
}

TEST_F(EmitterRendering, AnEmptyOrHiddenEmitterIsNotQueued) {
  // Visible but without particles: that alone is enough to be refused.
  EXPECT_FALSE(m_emitter->onRegisterSceneNode(nullptr));
  DrawFrame();
  EXPECT_TRUE(EmitterDraws().empty());
  // Drawn anyway, it writes and draws nothing.
  m_emitter->render(orvane::scene::renderArgumentToContext(1));
  EXPECT_TRUE(EmitterDraws().empty());

  // Now there is a particle to draw, so the refusal can only come from the emitter being hidden.
  AddParticles(1);
  m_emitter->setVisible(false);
  EXPECT_FALSE(m_emitter->onRegisterSceneNode(nullptr));
  DrawFrame();
  EXPECT_TRUE(EmitterDraws().empty());

  m_emitter->setVisible(true);
  DrawFrame();
  EXPECT_EQ(EmitterDraws().size(), 1u);
}

TEST_F(EmitterRendering, ProjectionToTheScreenRefusesPointsBehindTheEye) {
  AddParticles(1);
  DrawnVertices();
  // 7 is a marker that neither projected point gives; it is set again before the refused calls to
  // show that they leave the output alone.
  orvane::core::vector2df out(7.0f, 7.0f);
  // The camera at (0, -10, 0) looks at the origin: the middle of 800 x 600.
  ASSERT_TRUE(m_emitter->projectToScreen(vector3df(0.0f, 0.0f, 0.0f), out));
  EXPECT_NEAR(out.X, 400.0f, 1e-3f);
  EXPECT_NEAR(out.Y, 300.0f, 1e-3f);
  ASSERT_TRUE(m_emitter->projectToScreen(vector3df(0.0f, 0.0f, 1.0f), out));
  EXPECT_LT(out.Y, 300.0f) << "screen Y runs down";

  out = orvane::core::vector2df(7.0f, 7.0f);
  // The eye is at Y -10 and looks towards Y 0, so Y -20 lies behind it. At the eye itself the
  // depth is zero and there is nothing to divide by.
  EXPECT_FALSE(m_emitter->projectToScreen(vector3df(0.0f, -20.0f, 0.0f), out));
  EXPECT_FALSE(m_emitter->projectToScreen(vector3df(0.0f, -10.0f, 0.0f), out)) << "at the eye";
  EXPECT_EQ(out.X, 7.0f);
  EXPECT_EQ(out.Y, 7.0f);
}

TEST_F(EmitterRendering, ANewUVSetLaysTheBuffersOutAgainAtTheirCapacity) {
  AddParticles(65);
  DrawnVertices();
  ASSERT_EQ(m_emitter->getBufferCapacity(), 128u);
  // Vertex 4 opens the second quad, which belongs to particle 63 and so lies far from the origin.
  // This has to hold first, or the zero found after the new UV set would not prove that the vertex
  // data was replaced.
  ASSERT_NE(BufferVertices()[4].position, vector3df(0.0f, 0.0f, 0.0f));
  m_emitter->setUVSet(0, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f);
  // The new layout keeps the room already reached; it does not fall back to the starting 64.
  EXPECT_EQ(m_emitter->getBufferCapacity(), 128u);
  EXPECT_EQ(VertexBufferBytes(), 128u * 4 * kVertexBytes);
  EXPECT_EQ(BufferVertices()[4].position, vector3df(0.0f, 0.0f, 0.0f)) << "fresh vertex data";
  EXPECT_EQ(Indices().size(), 128u * 6);
}

// The copy has buffers and a material without ever being drawn, and shares none of them with the
// source, so laying out one emitter again cannot disturb the other.
TEST_F(EmitterRendering, ACloneMakesItsOwnRenderData) {
  const cindel::CEmitterInstancePtr copy = m_emitter->clone(false);
  EXPECT_EQ(copy->getBufferCapacity(), 64u);
  ASSERT_TRUE(copy->getVertexStreams());
  EXPECT_NE(copy->getVertexStreams(), m_emitter->getVertexStreams());
  EXPECT_NE(copy->getVertexBuffer(), m_emitter->getVertexBuffer());
  ASSERT_TRUE(copy->getMaterial(0));
  EXPECT_NE(copy->getMaterial(0), m_emitter->getMaterial(0));
}

TEST(EmitterRenderingWithoutDriver, AnEmitterOutsideAnyScenePreparesAndDrawsNothing) {
  const cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->createRenderData();
  EXPECT_EQ(emitter->getBufferCapacity(), 0u);
  EXPECT_FALSE(emitter->getVertexStreams());
  // With a particle present, the refusal at the end is not just the one an empty emitter gets.
  emitter->getParticles().add()->init(emitter.get());
  // This call and the draw after it have no result to check; the point is that both return without
  // a driver.
  emitter->ensureBufferCapacity(true, true);
  emitter->render(orvane::scene::renderArgumentToContext(1));
  EXPECT_FALSE(emitter->onRegisterSceneNode(nullptr));
}

}  // namespace emitter_rendering_test
