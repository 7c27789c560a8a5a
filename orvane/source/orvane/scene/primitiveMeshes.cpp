// The cube and sphere builders and the buffer helpers they share.
#include "orvane/scene/primitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

// Builds cube and sphere meshes as indexed triangles in driver buffers. Both builders take the
// same path: makeIndexedMeshBuffer allocates the buffers and lays out the vertex streams, the
// indices are written through a mapping, SVertexWriter fills the vertices, and meshOf wraps the
// result. The output is cleared first and assigned last, so an early return leaves it null.
// Indices are 16-bit, which is why getSphereCounts lowers large sphere counts before anything is
// allocated.
struct SCubeVertex {
  f32 Position[3];
  f32 Normal[3];
  f32 TexCoord[2];
};

// Six faces of four vertices: -z, +x, +z, -x, +y, -y.
constexpr SCubeVertex CUBE_VERTICES[24] = {
    {{-0.5f, -0.5f, -0.5f}, {0, 0, -1}, {1, 1}}, {{-0.5f, 0.5f, -0.5f}, {0, 0, -1}, {1, 0}},
    {{0.5f, 0.5f, -0.5f}, {0, 0, -1}, {0, 0}},   {{0.5f, -0.5f, -0.5f}, {0, 0, -1}, {0, 1}},
    {{0.5f, -0.5f, -0.5f}, {1, 0, 0}, {1, 1}},   {{0.5f, 0.5f, -0.5f}, {1, 0, 0}, {1, 0}},
    {{0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0, 0}},     {{0.5f, -0.5f, 0.5f}, {1, 0, 0}, {0, 1}},
    {{0.5f, -0.5f, 0.5f}, {0, 0, 1}, {1, 1}},    {{0.5f, 0.5f, 0.5f}, {0, 0, 1}, {1, 0}},
    {{-0.5f, 0.5f, 0.5f}, {0, 0, 1}, {0, 0}},    {{-0.5f, -0.5f, 0.5f}, {0, 0, 1}, {0, 1}},
    {{-0.5f, -0.5f, 0.5f}, {-1, 0, 0}, {1, 1}},  {{-0.5f, 0.5f, 0.5f}, {-1, 0, 0}, {1, 0}},
    {{-0.5f, 0.5f, -0.5f}, {-1, 0, 0}, {0, 0}},  {{-0.5f, -0.5f, -0.5f}, {-1, 0, 0}, {0, 1}},
    {{0.5f, 0.5f, 0.5f}, {0, 1, 0}, {1, 1}},     {{0.5f, 0.5f, -0.5f}, {0, 1, 0}, {1, 0}},
    {{-0.5f, 0.5f, -0.5f}, {0, 1, 0}, {0, 0}},   {{-0.5f, 0.5f, 0.5f}, {0, 1, 0}, {0, 1}},
    {{-0.5f, -0.5f, -0.5f}, {0, -1, 0}, {1, 1}}, {{0.5f, -0.5f, -0.5f}, {0, -1, 0}, {1, 0}},
    {{0.5f, -0.5f, 0.5f}, {0, -1, 0}, {0, 0}},   {{-0.5f, -0.5f, 0.5f}, {0, -1, 0}, {0, 1}},
};

// Six faces of two triangles, three indices each.
constexpr u32 CUBE_INDEX_COUNT = 36;
constexpr u32 SPHERE_INDEX_LIMIT = 0x7FFF;
constexpr f64 INVERSE_PI = 0.3183098861837907;

// A new buffer of the kind with `size` bytes of new, owned memory.
bool createBufferWithMemory(video::IBufferPtr& out, video::IVideoDriver* driver, u16 kind, u8 usage,
                            u32 size) {
  video::SBufferDescription description;
  description.Kind = kind;
  description.Usage = usage;
  description.Size = size;
  // On success the buffer owns this memory through TakeOwnership; on failure it is deleted below,
  // so a createBuffer that fails must not have released it.
  description.ClientData = size != 0 ? new u8[size] : nullptr;
  description.TakeOwnership = 1;
  if (driver->createBuffer(out, description) && out) return true;
  delete[] static_cast<u8*>(description.ClientData);
  out = nullptr;
  return false;
}

// Typed writes into mapped streams at vertex i (each view may be unmapped).
struct SVertexWriter {
  video::SMappedVertexStream Position, TexCoord, Normal, Colour;

  // The offset is computed in 64 bits so that a large vertex number times the stride does not
  // wrap.
  static u8* at(const video::SMappedVertexStream& view, u32 vertex) {
    return view.isMapped() ? view.get() + u64(vertex) * view.getStream()->Stride : nullptr;
  }
  // Values for an unmapped stream are dropped, so callers can pass every attribute whatever the
  // mask holds. Copying bytes also spares the stream any alignment demand.
  static void put(const video::SMappedVertexStream& view, u32 vertex, const f32* values, u32 count) {
    if (u8* p = at(view, vertex)) std::memcpy(p, values, count * sizeof(f32));
  }
  void write(u32 vertex, const core::vector3df& position, f32 u, f32 v, const core::vector3df& normal,
             video::SColor colour) const {
    const f32 p[3] = {position.X, position.Y, position.Z};
    const f32 t[2] = {u, v};
    const f32 n[3] = {normal.X, normal.Y, normal.Z};
    put(Position, vertex, p, 3);
    put(TexCoord, vertex, t, 2);
    put(Normal, vertex, n, 3);
    if (u8* c = at(Colour, vertex)) std::memcpy(c, &colour, sizeof(colour));
  }
  // Succeeds once the positions are mapped; the other three streams are optional.
  bool map(const CMeshBuffer& buffer) {
    return mapMeshBufferStreams(buffer, Position, &TexCoord, &Normal, &Colour, video::EBA_WRITE);
  }
  void unmap() {
    Position.unmap();
    TexCoord.unmap();
    Normal.unmap();
    Colour.unmap();
  }
};

// The mesh of the one buffer, its box from the vertices.
IMeshPtr meshOf(const CMeshBufferPtr& buffer) {
  CSimpleMeshPtr mesh(new CSimpleMesh);
  mesh->addMeshBuffer(buffer);
  mesh->recalculateBoundingBox();
  return mesh;
}

}  // namespace

// The output stays null on every failure. Indices take two bytes each, so the caller must keep the
// vertex count within the 16-bit range.
bool makeIndexedMeshBuffer(CMeshBufferPtr& out, u32 vertexAttributeMask, video::IVideoDriver* driver,
                           u32 vertexCount, u32 indexCount, u8 usage) {
  out = nullptr;
  if (driver == nullptr) return false;
  video::IBufferPtr indices;
  if (!createBufferWithMemory(indices, driver, video::EBK_INDEX_DATA, usage, indexCount * 2)) return false;
  TBX_ASSERT_MSG(indices->getType() == video::EBK_INDEX_DATA, "the index buffer holds no index data");
  if (indices->getType() != video::EBK_INDEX_DATA) return false;

  // Positions are always there, whatever the mask says.
  const u32 mask = vertexAttributeMask | (1u << video::EVA_POSITION);
  video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(mask);
  if (!streams) return false;
  // The layout first, for the buffer's size.
  const u16 stride = streams->setupStreams(nullptr, mask);
  video::IBufferPtr vertices;
  if (!createBufferWithMemory(vertices, driver, video::EBK_VERTEX_DATA, usage, u32(stride) * vertexCount))
    return false;
  // The second call binds the same layout to the real buffer, which could not be sized until the
  // first call had returned the stride.
  streams->setupStreams(vertices, mask);
  streams->setVertexCount(vertexCount);

  out = new CMeshBuffer(streams, video::CPrimitiveStream(indices, 0, indexCount, 0, vertexCount,
                                                         video::EIT_16BIT, video::EPT_TRIANGLES));
  return true;
}

// Only positions decide the result. A null optional view is skipped, while a view whose attribute
// the buffer lacks is unmapped, so a reused view does not keep an earlier mapping.
bool mapMeshBufferStreams(const CMeshBuffer& buffer, video::SMappedVertexStream& position,
                          video::SMappedVertexStream* texCoord, video::SMappedVertexStream* normal,
                          video::SMappedVertexStream* colour, video::E_BUFFER_ACCESS access) {
  const video::CVertexStreamsPtr& streams = buffer.getVertexStreams();
  if (!streams || streams->getStreamCount() == 0) return false;
  position.map(&streams->getPositionStream(), access);
  const auto mapOptional = [&](video::SMappedVertexStream* view, u32 attribute) {
    if (view == nullptr) return;
    const video::SVertexStreamEntry* stream = streams->cfind(attribute);
    if (stream != streams->end())
      view->map(stream, access);
    else
      view->unmap();
  };
  mapOptional(texCoord, video::EVA_TEXCOORD0);
  mapOptional(normal, video::EVA_NORMAL);
  mapOptional(colour, video::EVA_COLOR0);
  return position.isMapped();
}

// Uses 24 vertices instead of 8 because the three faces meeting at a corner need different normals
// and texture coordinates there.
void buildCubeMesh(IMeshPtr& out, u32 vertexAttributeMask, video::IVideoDriver* driver,
                   const core::vector3df& size, const core::vector3df& offset, video::SColor colour,
                   u8 usage) {
  out = nullptr;
  CMeshBufferPtr buffer;
  if (!makeIndexedMeshBuffer(buffer, vertexAttributeMask, driver, 24, CUBE_INDEX_COUNT, usage)) return;
  const video::IBufferPtr& indexBuffer = buffer->getPrimitiveStream().getIndexBuffer();
  auto* indices = static_cast<u8*>(indexBuffer->map(video::EBA_WRITE, 0, CUBE_INDEX_COUNT * 2));
  if (indices == nullptr) return;
  // Each face is two triangles sharing the diagonal from its first to its third vertex. Face 1
  // starts at vertex 4 and writes 4, 5, 6, 4, 6, 7 at byte 12, as the pointer counts bytes and six
  // indices take 12.
  for (u16 face = 0; face < 6; ++face) {
    const u16 f = u16(4 * face);
    const u16 quad[6] = {f, u16(f + 1), u16(f + 2), f, u16(f + 2), u16(f + 3)};
    std::memcpy(indices + 12 * face, quad, sizeof(quad));
  }
  indexBuffer->unmap();

  SVertexWriter writer;
  if (!writer.map(*buffer)) return;
  for (u32 i = 0; i < 24; ++i) {
    const SCubeVertex& v = CUBE_VERTICES[i];
    // The table spans -0.5 to 0.5, so size is the full edge length: with size 4 and offset 1, a
    // coordinate runs from -1 to 3.
    const core::vector3df position(static_cast<f32>(f64(v.Position[0]) * size.X + offset.X),
                                   static_cast<f32>(f64(v.Position[1]) * size.Y + offset.Y),
                                   static_cast<f32>(f64(v.Position[2]) * size.Z + offset.Z));
    writer.write(i, position, v.TexCoord[0], v.TexCoord[1],
                 core::vector3df(v.Normal[0], v.Normal[1], v.Normal[2]), colour);
  }
  writer.unmap();
  out = meshOf(buffer);
}

void buildCubeMesh(IMeshPtr& out, u32 vertexAttributeMask, video::IVideoDriver* driver, f32 edge,
                   video::SColor colour, u8 usage) {
  buildCubeMesh(out, vertexAttributeMask, driver, core::vector3df(edge, edge, edge), core::vector3df(0, 0, 0),
                colour, usage);
}

// Gives at least two sectors and two rings, and keeps moderate counts as they are. For 200 sectors
// and 300 rings the product 60000 is too large, so the rings drop to 32767 / 201 = 163, giving 201
// * 163 = 32763 ring vertices with the seam included.
void getSphereCounts(u32 sectorCount, u32 ringCount, u32& sectors, u32& rings) {
  // In 64 bits: the product of two large counts does not wrap.
  u64 x = std::max<u64>(sectorCount, 2);
  u64 y = std::max<u64>(ringCount, 2);
  // The test leaves out the seam column. With at least two sectors, a product below 0x8000 means
  // at most 16383 rings, so seam and poles bring the total to no more than 49152, still within 16
  // bits.
  if (x * y >= 0x8000) {
    if (y >= x)
      y = SPHERE_INDEX_LIMIT / (x + 1);
    else
      x = SPHERE_INDEX_LIMIT / y - 1;
  }
  // Counts the reduction took below 2 (a thin ring or a lone sector would
  // leave the closing quad without room) are raised back, and the other
  // count shrinks so that the vertices still fit 16-bit indices.
  if (y < 2) {
    // For example, 40000 sectors and 50000 rings first give 32767 / 40001 = 0 rings; two rings
    // then allow 32767 / 2 - 1 = 16382 sectors.
    y = 2;
    x = std::min<u64>(x, SPHERE_INDEX_LIMIT / y - 1);
  }
  if (x < 2) {
    x = 2;
    y = std::min<u64>(y, SPHERE_INDEX_LIMIT / (x + 1));
  }
  sectors = static_cast<u32>(x);
  rings = static_cast<u32>(y);
}

// Vertices are stored ring by ring from the top, each ring holding x vertices plus a seam vertex,
// followed by the top and bottom poles. The index code relies on this order.
void buildSphereMesh(IMeshPtr& out, u32 vertexAttributeMask, video::IVideoDriver* driver, f32 radius,
                     u32 sectorCount, u32 ringCount, u8 usage, f32 centreX, f32 centreY, f32 centreZ,
                     video::SColor colour) {
  out = nullptr;
  u32 x = 0, y = 0;
  getSphereCounts(sectorCount, ringCount, x, y);
  const u32 p = x + 1;
  // With x = 4 and y = 3 there are 5 * 3 + 2 = 17 vertices. The two bands take 48 indices and the
  // two caps 24, which together is 4 * 3 * 6 = 72.
  const u32 vertexCount = p * y + 2;
  const u32 indexCount = x * y * 6;
  CMeshBufferPtr buffer;
  if (!makeIndexedMeshBuffer(buffer, vertexAttributeMask, driver, vertexCount, indexCount, usage)) return;

  const video::IBufferPtr& indexBuffer = buffer->getPrimitiveStream().getIndexBuffer();
  auto* indices = static_cast<u16*>(indexBuffer->map(video::EBA_WRITE, 0, indexCount * 2));
  if (indices == nullptr) return;
  u16* next = indices;
  const auto triangle = [&next](u32 a, u32 b, u32 c) {
    next[0] = u16(a);
    next[1] = u16(b);
    next[2] = u16(c);
    next += 3;
  };
  // Joins ring r to the ring below it, hence one band fewer than there are rings.
  for (u32 r = 0; r + 1 < y; ++r) {
    const u32 level = r * p;
    for (u32 k = 0; k + 1 < x; ++k) {
      const u32 c = level + k;
      triangle(c + p, c, c + 1);
      triangle(c + p, c + 1, c + 1 + p);
    }
    // The last quad of the band ends on the seam vertex level + x, not on the ring's first vertex,
    // so its texture runs on to u = 1 instead of back to 0.
    triangle(level + x - 1 + p, level + x - 1, level + x);
    triangle(level + x - 1 + p, level + x, level + x + p);
  }
  const u32 top = p * y, bottom = top + 1, last = p * (y - 1);
  // The caps list their ring vertices in opposite directions because one is seen from above and
  // the other from below.
  for (u32 k = 0; k + 1 < x; ++k) {
    triangle(top, k + 1, k);
    triangle(last + k, last + k + 1, bottom);
  }
  triangle(top, x, x - 1);
  triangle(last + x - 1, last, bottom);
  indexBuffer->unmap();

  SVertexWriter writer;
  if (!writer.map(*buffer)) return;
  const u32 stride = writer.Position.getStream()->Stride;
  const core::vector3df centre(centreX, centreY, centreZ);
  // The single-precision 2 pi and pi, widened.
  const f64 ax = 6.2831854820251465 / x;
  const f64 ay = 3.1415927410125732 / y;
  f64 a = 0.0;
  for (u32 j = 0; j < y; ++j) {
    // The angle advances before use, so the first ring lies one step below the top pole and the
    // last one reaches pi. With y = 4 the rings are at pi/4, pi/2, 3pi/4 and pi.
    a += ay;
    const f64 s = std::sin(a);
    f64 b = 0.0;
    for (u32 k = 0; k < x; ++k) {
      const u32 i = j * p + k;
      const core::vector3df position(static_cast<f32>(radius * std::cos(b) * s),
                                     static_cast<f32>(radius * std::cos(a)),
                                     static_cast<f32>(radius * std::sin(b) * s));
      // Taken before the centre is added, so it points away from the sphere's middle. A zero
      // radius keeps the zero vector instead of dividing by its length.
      core::vector3df normal = position;
      if (normal.getLengthSQ() != 0.0f) normal.normalize();
      f32 u = 0.5f;
      // Only the first ring computes u; later rings copy it from the vertex above, which keeps
      // each column's value identical. Without a texture stream u stays 0.5 and is dropped on
      // writing.
      if (j == 0) {
        // A first ring so close to the pole that its normal rounds to straight up keeps u = 0.5.
        if (normal.Y != -1.0f && normal.Y != 1.0f) {
          // Dividing by s undoes the ring's narrowing and leaves cos(b); the clamp keeps rounding
          // errors out of acos, which would return NaN. As acos covers half a turn, negative Z is
          // mirrored: at b = 3pi/2 it gives 0.25, which becomes 0.75.
          u = static_cast<f32>(std::acos(std::clamp(normal.X / s, -1.0, 1.0)) * 0.5 * INVERSE_PI);
          if (normal.Z < 0.0f) u = 1.0f - u;
        }
      } else if (const u8* above = SVertexWriter::at(writer.TexCoord, i - p)) {
        std::memcpy(&u, above, sizeof(u));
      }
      writer.write(i, position + centre, u, static_cast<f32>(a * INVERSE_PI), normal, colour);
      b += ax;
    }
    // The seam repeats the ring's first vertex with u = 1.
    u8* first = SVertexWriter::at(writer.Position, j * p);
    // Copies a whole stride from the position on, carrying along the attributes interleaved with
    // it, so this relies on the position opening the vertex. Only u is then overwritten.
    std::memcpy(first + u64(x) * stride, first, stride);
    if (u8* seam = SVertexWriter::at(writer.TexCoord, j * p + x)) {
      const f32 one = 1.0f;
      std::memcpy(seam, &one, sizeof(one));
    }
  }
  // Each pole is one vertex shared by its whole cap, so it has a single u, set to the middle of
  // the texture.
  writer.write(top, core::vector3df(0.0f, radius, 0.0f) + centre, 0.5f, 0.0f, core::vector3df(0, 1, 0),
               colour);
  writer.write(bottom, core::vector3df(0.0f, -radius, 0.0f) + centre, 0.5f, 1.0f, core::vector3df(0, -1, 0),
               colour);
  writer.unmap();
  // Runs after the last write because the mesh's box is computed from the finished vertices.
  out = meshOf(buffer);
}

}  // namespace orvane::scene
