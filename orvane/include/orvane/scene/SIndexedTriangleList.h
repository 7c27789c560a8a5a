// Read access to the triangles of a mesh buffer drawn as a list of triangles
// with 16-bit indices and positions of three floats: the form that picking,
// collision and snapping understand. The buffers stay mapped while the view
// lives; every index is checked against the positions the vertex buffer
// really holds.
#pragma once

#include <cstring>

#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/IBuffer.h"

namespace orvane::scene {

class CMeshBuffer;

class SIndexedTriangleList {
 public:
  // An empty list for a null buffer, a buffer of another form, index bytes
  // past the index buffer, or buffers that cannot be mapped.
  explicit SIndexedTriangleList(const CMeshBuffer* buffer);

  bool isValid() const { return mIndices != nullptr; }
  // The positions that lie inside the vertex buffer.
  u32 getVertexCount() const { return mVertexCount; }
  u32 getIndexCount() const { return mIndexCount; }
  u32 getTriangleCount() const { return mIndexCount / 3; }
  // i < getIndexCount().
  u16 getIndex(u32 i) const {
    u16 index;
    std::memcpy(&index, mIndices + static_cast<size_t>(i) * 2u, 2u);
    return index;
  }
  // index < getVertexCount().
  core::vector3df getPosition(u32 index) const {
    f32 xyz[3];
    std::memcpy(xyz, mPositions + static_cast<size_t>(index) * mStride, sizeof(xyz));
    return core::vector3df(xyz[0], xyz[1], xyz[2]);
  }
  // The three corners of triangle t; false when an index passes the
  // vertices.
  bool getTriangle(u32 t, core::vector3df& a, core::vector3df& b, core::vector3df& c) const {
    const u16 ia = getIndex(t * 3);
    const u16 ib = getIndex(t * 3 + 1);
    const u16 ic = getIndex(t * 3 + 2);
    if (ia >= mVertexCount || ib >= mVertexCount || ic >= mVertexCount) return false;
    a = getPosition(ia);
    b = getPosition(ib);
    c = getPosition(ic);
    return true;
  }

 private:
  video::SMappedConstBuffer mIndexMapping;
  video::SMappedConstBuffer mVertexMapping;
  const u8* mIndices = nullptr;
  const u8* mPositions = nullptr;
  u32 mIndexCount = 0;
  u32 mVertexCount = 0;
  u32 mStride = 12;
};

}  // namespace orvane::scene
