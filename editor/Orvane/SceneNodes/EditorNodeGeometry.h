// What the self-built editor nodes share: the 16-byte vertex (position, then
// colour), the vertex streams over one buffer of such vertices and the
// buffers they ask the video driver for.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/SVertexStream.h"

namespace orvane::scene {
class CMeshBuffer;
class ISceneNode;
}  // namespace orvane::scene
namespace orvane::video {
class IVideoDriver;
}

struct SColoredVertex {
  orvane::core::vector3df Position;
  orvane::video::SColor Color;
};
static_assert(sizeof(SColoredVertex) == 16, "editor node vertices are 16 bytes");

// One stream of vertices interleaved in a buffer: the attribute's values
// `offset` bytes into each vertex of `stride` bytes.
orvane::video::SVertexStream DescribeInterleavedStream(const orvane::video::IBufferPtr& buffer,
                                                       orvane::u32 offset, orvane::u16 valueType,
                                                       orvane::u8 components, orvane::u16 stride);

// Position and colour streams on `vertices`, a new vertex buffer of the
// driver (usage "None": the driver draws from the host copy) holding
// vertexCount vertices, or none when vertexCount is 0.
orvane::video::CVertexStreamsPtr CreateColoredVertexStreams(orvane::video::IVideoDriver& driver,
                                                            orvane::u32 vertexCount,
                                                            orvane::video::IBufferPtr& vertices);
// An empty buffer of that kind (EBK_VERTEX_DATA or EBK_INDEX_DATA), usage
// "None", for nodes that hand their buffers whole arrays.
orvane::video::IBufferPtr CreateEmptyBuffer(orvane::video::IVideoDriver& driver, orvane::u16 kind);
// Hands the buffer `size` bytes it takes over (allocated with new u8[]);
// none when size is 0.
void GiveBufferData(const orvane::video::IBufferPtr& buffer, orvane::u8* data, orvane::u32 size);
// The first count values of type T in the buffer, read through a mapping;
// none when the buffer cannot be read.
template <class T>
std::vector<T> ReadBufferValues(const orvane::video::IBufferPtr& buffer, orvane::u32 count) {
  std::vector<T> out;
  if (!buffer || count == 0) return out;
  orvane::video::SMappedConstBuffer mapping(buffer, 0, count * static_cast<orvane::u32>(sizeof(T)));
  const auto* data = static_cast<const T*>(mapping.getData());
  if (data != nullptr) out.assign(data, data + count);
  return out;
}
// A buffer of indexCount 16-bit indices.
orvane::video::IBufferPtr CreateIndexBuffer(orvane::video::IVideoDriver& driver, orvane::u32 indexCount);

// Material 0 ("Unlit Non Textured", the opaque list) and material 1 ("Unlit
// Non Textured Blend", the translucent list) of the self-built nodes.
void CreateEditorNodeMaterials(orvane::video::IVideoDriver& driver, orvane::video::CMaterialPtr materials[2]);
// Queues the node's non-empty lists with its scene manager while the node is
// truly visible: the opaque one with material 0 as buffer 1, the translucent
// one with material 1 as buffer 2.
void QueueEditorNodeLists(orvane::scene::ISceneNode& node, const orvane::video::CMaterialPtr materials[2],
                          const orvane::s32 indexCounts[2]);
// Draws one triangle list of 16-bit indices over vertexCount vertices with
// that material.
void DrawEditorNodeList(orvane::video::IVideoDriver& driver, const orvane::video::CMaterialPtr& material,
                        const orvane::video::CVertexStreams* streams,
                        const orvane::video::IBufferPtr& indices, orvane::s32 indexCount,
                        orvane::u32 vertexCount);

// The 24 vertices of a box standing on the origin, four a face (top, bottom,
// then the sides -X, +Y, +X, -Y), half width hx, half depth hy, height h, each
// face in its colour.
void WriteEditorBoxVertices(SColoredVertex* out, float hx, float hy, float h,
                            const orvane::video::SColor faceColors[6]);
// Appends each face's triangles to the opaque list (lists[0]) when its colour
// is opaque, else to the translucent one (lists[1]): mode 1 forward, 2
// reversed, 3 both (reversed first), anything else none. Each list must hold
// 12 more indices per face.
void WriteEditorBoxFaceIndices(orvane::u16* lists[2], orvane::s32 counts[2],
                               const orvane::video::SColor faceColors[6], const orvane::s32 faceModes[6]);

// A mesh buffer of the driver over copies of the coloured vertices and the
// 16-bit indices, drawing them as the primitive type (lines or triangles);
// null when the driver makes no buffers or there is nothing to draw. The
// indices must lie below the vertex count.
boost::intrusive_ptr<orvane::scene::CMeshBuffer> CreateColoredMeshBuffer(
    orvane::video::IVideoDriver& driver, const SColoredVertex* vertices, orvane::u32 vertexCount,
    const orvane::u16* indices, orvane::u32 indexCount, orvane::video::E_PRIMITIVE_TYPE type);
