// What the self-built editor nodes share: the 16-byte vertex (position, then
// colour), the vertex streams over one buffer of such vertices and the
// buffers they ask the video driver for.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/SVertexStream.h"

#include "orvane/video/CMaterial.h"

namespace orvane::scene {
class CMeshBuffer;
class ISceneNode;
}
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
orvane::video::SVertexStream DescribeInterleavedStream(const orvane::video::IBufferPtr& buffer, orvane::u32 offset,
                                                       orvane::u16 valueType, orvane::u8 components,
                                                       orvane::u16 stride);

// Position and colour streams on `vertices`, a new vertex buffer of the
// driver (usage "None": the driver draws from the host copy) holding
// vertexCount vertices, or none when vertexCount is 0.
orvane::video::CVertexStreamsPtr CreateColoredVertexStreams(orvane::video::IVideoDriver& driver,
                                                            orvane::u32 vertexCount,
                                                            orvane::video::IBufferPtr& vertices);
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
                        const orvane::video::CVertexStreams* streams, const orvane::video::IBufferPtr& indices,
                        orvane::s32 indexCount, orvane::u32 vertexCount);

// A mesh buffer of the driver over copies of the coloured vertices and the
// 16-bit indices, drawing them as the primitive type (lines or triangles);
// null when the driver makes no buffers or there is nothing to draw. The
// indices must lie below the vertex count.
boost::intrusive_ptr<orvane::scene::CMeshBuffer> CreateColoredMeshBuffer(orvane::video::IVideoDriver& driver,
                                                                         const SColoredVertex* vertices,
                                                                         orvane::u32 vertexCount,
                                                                         const orvane::u16* indices,
                                                                         orvane::u32 indexCount,
                                                                         orvane::video::E_PRIMITIVE_TYPE type);
