// The cube and sphere builders: counts, indices, the attributes the mask
// asks for, the cube's table placed by size and offset, the sphere's seam,
// poles and texture coordinates, counts that would overflow 16-bit indices,
// and buffers that cannot be mapped.
#include "orvane/scene/primitiveMeshes.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/scene/CSimpleMesh.h"
#include "support/recordingDriver.h"

namespace orvane::scene {
namespace {

// Builds cube and sphere meshes on a recording driver, copies their vertex and index bytes into an
// SReadBack, and compares these with values worked out by hand. The tests that read all four
// attributes build with this mask; another passes a smaller one to see the others left out. The
// sphere tests first ask getSphereCounts for the reduced counts and then hold the built mesh to
// them. The last test swaps in a driver whose buffers have no memory, so that the builders'
// failure path runs.
constexpr u32 FULL_MASK = 0x18003;

// What one built buffer holds, read back.
struct SReadBack {
  u32 vertexCount = 0;
  u32 stride = 0;
  std::vector<u16> indices;
  std::vector<u8> vertices;  // stride bytes a vertex
  // Byte offsets within one vertex. An absent attribute keeps offset 0, which is also a valid
  // offset, so the flags below tell the two apart.
  u32 positionOffset = 0, texCoordOffset = 0, normalOffset = 0, colourOffset = 0;
  bool hasTexCoord = false, hasNormal = false, hasColour = false;

  // Copies 12 bytes, three floats, out of the byte array; memcpy avoids reading floats through a
  // pointer to bytes. With a stride of 12, vertex 23 starts at byte 276.
  core::vector3df vec3(u32 vertex, u32 offset) const {
    core::vector3df v;
    std::memcpy(&v, vertices.data() + vertex * stride + offset, 12);
    return v;
  }
  core::vector3df position(u32 vertex) const { return vec3(vertex, positionOffset); }
  core::vector3df normal(u32 vertex) const { return vec3(vertex, normalOffset); }
  f32 u(u32 vertex) const { return scalar(vertex, texCoordOffset); }
  // The second float of the pair, 4 bytes after u.
  f32 v(u32 vertex) const { return scalar(vertex, texCoordOffset + 4); }
  u32 colour(u32 vertex) const {
    u32 c;
    std::memcpy(&c, vertices.data() + vertex * stride + colourOffset, 4);
    return c;
  }
  f32 scalar(u32 vertex, u32 offset) const {
    f32 f;
    std::memcpy(&f, vertices.data() + vertex * stride + offset, 4);
    return f;
  }
  const u8* vertex(u32 i) const { return vertices.data() + i * stride; }
};

// Reads mesh buffer 0 only. Stride and data come from the position stream and serve the other
// attributes too, so this holds only for vertices interleaved in one buffer. The checks are EXPECT
// because ASSERT cannot return from a function with a result; a missing buffer gives an SReadBack
// with no vertices.
SReadBack readBack(const IMesh& mesh) {
  SReadBack out;
  const CMeshBuffer* buffer = mesh.getMeshBuffer(0);
  EXPECT_NE(nullptr, buffer);
  if (!buffer) return out;
  const video::CVertexStreamsPtr& streams = buffer->getVertexStreams();
  out.vertexCount = streams->getVertexCount();
  const video::SVertexStreamEntry& position = streams->getPositionStream();
  out.stride = position.Stride;
  out.positionOffset = position.Offset;
  // A missing attribute makes cfind return end(), which must not be dereferenced; the offset then
  // stays 0.
  const auto offsetOf = [&](u32 attribute, u32& offset, bool& present) {
    const video::SVertexStreamEntry* stream = streams->cfind(attribute);
    present = stream != streams->end();
    if (present) offset = stream->Offset;
  };
  offsetOf(video::EVA_TEXCOORD0, out.texCoordOffset, out.hasTexCoord);
  offsetOf(video::EVA_NORMAL, out.normalOffset, out.hasNormal);
  offsetOf(video::EVA_COLOR0, out.colourOffset, out.hasColour);
  const u8* data = static_cast<const u8*>(position.Buffer->getData());
  out.vertices.assign(data, data + out.stride * out.vertexCount);
  const video::CPrimitiveStream& primitives = buffer->getPrimitiveStream();
  EXPECT_EQ(video::EIT_16BIT, primitives.getIndexType());
  EXPECT_EQ(video::EPT_TRIANGLES, primitives.getPrimitiveType());
  const u16* indices = static_cast<const u16*>(primitives.getIndexBuffer()->getData());
  out.indices.assign(indices, indices + primitives.getCount());
  return out;
}

class PrimitiveMeshesTest : public ::testing::Test {
 protected:
  // Declared before the driver, so it is constructed first and outlives it.
  test::AssertCapture asserts;
  boost::intrusive_ptr<test::CSceneRecordingDriver> driver{new test::CSceneRecordingDriver};
};

TEST_F(PrimitiveMeshesTest, CubeOf24VerticesPlacedBySizeAndOffset) {
  IMeshPtr mesh;
  // The corner at (-0.5, -0.5, -0.5) of a unit cube is scaled by (2, 1, 1) and then moved by (0,
  // 5, 0), which gives the (-1, 4.5, -0.5) expected of vertex 0. Moving before scaling would give
  // the same here only because y is scaled by 1.
  buildCubeMesh(mesh, FULL_MASK, driver.get(), core::vector3df(2, 1, 1), core::vector3df(0, 5, 0),
                video::SColor(0x80402010), video::EBU_STATIC);
  ASSERT_NE(nullptr, mesh);
  ASSERT_EQ(1u, mesh->getMeshBufferCount());
  EXPECT_EQ(nullptr, mesh->getMaterial(0));
  const SReadBack cube = readBack(*mesh);
  ASSERT_EQ(24u, cube.vertexCount);
  ASSERT_EQ(36u, cube.indices.size());
  // Each face owns four vertices and splits into two triangles that share the diagonal from its
  // first to its third vertex. Face 4 therefore uses 16, 17, 18 and 16, 18, 19.
  for (u16 f = 0; f < 6; ++f) {
    const std::vector<u16> face(cube.indices.begin() + 6 * f, cube.indices.begin() + 6 * f + 6);
    EXPECT_EQ((std::vector<u16>{u16(4 * f), u16(4 * f + 1), u16(4 * f + 2), u16(4 * f), u16(4 * f + 2),
                                u16(4 * f + 3)}),
              face);
  }
  EXPECT_EQ(core::vector3df(-1.0f, 4.5f, -0.5f), cube.position(0));
  EXPECT_EQ(core::vector3df(0, 0, -1), cube.normal(0));
  EXPECT_EQ(1.0f, cube.u(0));
  EXPECT_EQ(1.0f, cube.v(0));
  // The +y face (vertices 16 to 19) and the last vertex of the table.
  EXPECT_EQ(core::vector3df(1.0f, 5.5f, 0.5f), cube.position(16));
  EXPECT_EQ(core::vector3df(0, 1, 0), cube.normal(16));
  EXPECT_EQ(core::vector3df(-1.0f, 4.5f, 0.5f), cube.position(23));
  EXPECT_EQ(core::vector3df(0, -1, 0), cube.normal(23));
  EXPECT_EQ(0.0f, cube.u(23));
  EXPECT_EQ(1.0f, cube.v(23));
  for (u32 i = 0; i < 24; ++i) EXPECT_EQ(0x80402010u, cube.colour(i)) << i;
  EXPECT_EQ(core::aabbox3df(-1.0f, 4.5f, -0.5f, 1.0f, 5.5f, 0.5f), mesh->getBoundingBox());
}

TEST_F(PrimitiveMeshesTest, APositionMaskWritesPositionsOnly) {
  IMeshPtr mesh;
  // A single edge length and no offset: edge 4 puts the corners at -2 and 2.
  buildCubeMesh(mesh, 0x1, driver.get(), 4.0f, video::SColor(0xFFFFFFFF), video::EBU_STATIC);
  ASSERT_NE(nullptr, mesh);
  const SReadBack cube = readBack(*mesh);
  EXPECT_FALSE(cube.hasTexCoord || cube.hasNormal || cube.hasColour);
  EXPECT_EQ(12u, cube.stride);
  EXPECT_EQ(core::vector3df(-2, -2, -2), cube.position(0));
  EXPECT_EQ(core::vector3df(-2, -2, 2), cube.position(23));
}

// One row of the sphere table. A ring has x + 1 vertices and the two poles come on top, so
// vertices = (x + 1) * y + 2 and indices = 6 * x * y; 16 by 16 gives 17 * 16 + 2 = 274 and 1536.
struct SSphereCase {
  u32 sectors, rings;
  u32 x, y;  // the counts built with
  u32 vertices, indices;
};

TEST_F(PrimitiveMeshesTest, SphereCountsIndicesSeamPolesAndTextureCoordinates) {
  // The 300 by 200 row loses sectors and the 100 by 400 row loses rings. At 200 rings, 162 sectors
  // make 32602 vertices, while 163 would make 32802, more than the 32768 that the last three rows
  // reach exactly. In the last row 0x10000 * 0x10000 is 2^32, which is 0 in a u32, so a test on
  // the wrapped product would let it through.
  const SSphereCase cases[] = {
      {16, 16, 16, 16, 274, 1536},
      {1, 1, 2, 2, 8, 24},
      {300, 200, 162, 200, 163 * 200 + 2, 162 * 200 * 6},
      {100, 400, 100, 324, 101 * 324 + 2, 100 * 324 * 6},
      // Counts whose product wraps in 32 bits or whose reduction leaves a
      // count below 2: both counts at least 2, every index within 16 bits.
      {20000, 19999, 2, 10922, 3 * 10922 + 2, 2 * 10922 * 6},
      {40000, 50000, 16382, 2, 16383 * 2 + 2, 16382 * 2 * 6},
      {0x10000, 0x10000, 16382, 2, 16383 * 2 + 2, 16382 * 2 * 6},
  };
  const f32 radius = 2.0f;
  const core::vector3df centre(1, -3, 5);
  for (const SSphereCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.sectors) + " x " + std::to_string(c.rings));
    u32 x = 0, y = 0;
    getSphereCounts(c.sectors, c.rings, x, y);
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
    IMeshPtr mesh;
    buildSphereMesh(mesh, FULL_MASK, driver.get(), radius, c.sectors, c.rings, video::EBU_STATIC, centre.X,
                    centre.Y, centre.Z, video::SColor(0xFF00FF00));
    ASSERT_NE(nullptr, mesh);
    const SReadBack sphere = readBack(*mesh);
    ASSERT_EQ(c.vertices, sphere.vertexCount);
    ASSERT_EQ(c.indices, sphere.indices.size());
    u32 outside = 0;
    // The comparison adds 1 for each index past the last vertex, so a bad mesh gives one failure
    // with a total.
    for (u16 index : sphere.indices) outside += index >= sphere.vertexCount;
    EXPECT_EQ(0u, outside);

    // Vertices per ring: the first one is repeated at the end so that the texture can close with u
    // = 1 where it began with u = 0.
    const u32 p = x + 1;
    for (u32 j = 0; j < y; ++j) {
      // The seam vertex must equal the ring's first vertex byte for byte once that copy's u is set
      // to 1. Any difference in position, normal, colour or v would show as a crack or a shading
      // edge.
      std::vector<u8> seam(sphere.vertex(j * p + x), sphere.vertex(j * p + x) + sphere.stride);
      std::vector<u8> first(sphere.vertex(j * p), sphere.vertex(j * p) + sphere.stride);
      const f32 one = 1.0f;
      std::memcpy(first.data() + sphere.texCoordOffset, &one, 4);
      ASSERT_EQ(first, seam) << "ring " << j;
      // Ring 0 is the reference for the u values of the other rings.
      if (j == 0) continue;
      for (u32 k = 0; k <= x; ++k)
        ASSERT_EQ(sphere.u(k), sphere.u(j * p + k)) << "ring " << j << " vertex " << k;
    }
    // The poles follow the rings, top before bottom: 272 and 273 for 16 by 16.
    const u32 top = p * y;
    EXPECT_EQ(core::vector3df(0, radius, 0) + centre, sphere.position(top));
    EXPECT_EQ(0.0f, sphere.v(top));
    EXPECT_EQ(core::vector3df(0, 1, 0), sphere.normal(top));
    EXPECT_EQ(core::vector3df(0, -radius, 0) + centre, sphere.position(top + 1));
    EXPECT_EQ(1.0f, sphere.v(top + 1));
    EXPECT_EQ(0xFF00FF00u, sphere.colour(top + 1));
  }
}

TEST_F(PrimitiveMeshesTest, SphereTextureCoordinatesOfTheFirstRing) {
  IMeshPtr mesh;
  buildSphereMesh(mesh, FULL_MASK, driver.get(), 1.0f, 4, 4, video::EBU_STATIC, 0, 0, 0,
                  video::SColor(0xFFFFFFFF));
  ASSERT_NE(nullptr, mesh);
  const SReadBack sphere = readBack(*mesh);
  // Sectors at 0, 90, 180 and 270 degrees: u = acos(x) / (2 pi), mirrored
  // where z < 0; v = the ring's angle / pi.
  EXPECT_FLOAT_EQ(0.0f, sphere.u(0));
  EXPECT_FLOAT_EQ(0.25f, sphere.u(1));
  EXPECT_FLOAT_EQ(0.5f, sphere.u(2));
  // acos(0) / (2 pi) is 0.25 at 270 degrees as well as at 90; mirroring turns it into 1 - 0.25 =
  // 0.75.
  EXPECT_FLOAT_EQ(0.75f, sphere.u(3));
  EXPECT_FLOAT_EQ(1.0f, sphere.u(4));
  EXPECT_FLOAT_EQ(0.25f, sphere.v(0));
  // Five vertices a ring make vertex 5 the start of the second ring, halfway down.
  EXPECT_FLOAT_EQ(0.5f, sphere.v(5));
}

// Buffers whose memory never reaches them: no mapping can succeed.
class CUnmappableDriver : public test::CSceneRecordingDriver {
 public:
  // Creation reports success, so the failure appears only when the buffer is mapped. With
  // TakeOwnership set, the caller has handed its array over, and it must be freed here before the
  // pointer is cleared or it would leak.
  bool createBuffer(video::IBufferPtr& out, const video::SBufferDescription& description) override {
    video::SBufferDescription empty = description;
    if (empty.TakeOwnership) delete[] static_cast<u8*>(empty.ClientData);
    empty.ClientData = nullptr;
    out = new video::test::CRecordingBuffer(this, empty);
    return true;
  }
};

TEST_F(PrimitiveMeshesTest, AFailedMappingLeavesNoMesh) {
  boost::intrusive_ptr<CUnmappableDriver> unmappable(new CUnmappableDriver);
  IMeshPtr cube, sphere;
  buildCubeMesh(cube, FULL_MASK, unmappable.get(), 1.0f, video::SColor(0xFFFFFFFF), video::EBU_STATIC);
  buildSphereMesh(sphere, FULL_MASK, unmappable.get(), 1.0f, 8, 8, video::EBU_STATIC, 0, 0, 0,
                  video::SColor(0xFFFFFFFF));
  EXPECT_EQ(nullptr, cube);
  EXPECT_EQ(nullptr, sphere);

  CMeshBufferPtr buffer;
  // This must succeed, or the mapping below would not be reached.
  ASSERT_TRUE(makeIndexedMeshBuffer(buffer, FULL_MASK, unmappable.get(), 4, 6, video::EBU_STATIC));
  video::SMappedVertexStream position, normal;
  EXPECT_FALSE(mapMeshBufferStreams(*buffer, position, nullptr, &normal, nullptr, video::EBA_WRITE));
  // A failed call must not leave a stream mapped, whichever stream it failed on.
  EXPECT_FALSE(position.isMapped());
  // The capture covers the whole test, so the two builders may have added reports; hence at least
  // one and no exact number.
  EXPECT_GE(asserts.count("Failed to map the buffer in write access."), 1);
}

}  // namespace
}  // namespace orvane::scene
