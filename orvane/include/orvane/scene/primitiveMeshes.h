// The engine's primitive shapes as single-buffer simple meshes: a cube of 24
// vertices and a sphere of rings and sectors, each filling only the vertex
// attributes the caller's mask asks for (position always; first texture
// coordinate, normal and colour on request), with 16-bit indices. Also the
// two helpers they share: a mesh buffer with room for a number of vertices
// and indices, and the mapping of its usual streams in one call.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/SVertexStream.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

// A buffer of triangles with 16-bit indices: a new index buffer of
// indexCount indices and one new interleaved vertex buffer of vertexCount
// vertices for the mask's attributes, both of the usage given and both
// uninitialised. False, `out` empty, when the driver makes no buffer.
bool makeIndexedMeshBuffer(CMeshBufferPtr& out, u32 vertexAttributeMask, video::IVideoDriver* driver,
                           u32 vertexCount, u32 indexCount, u8 usage);

// Maps the position stream into `position` and, for each other view given,
// the buffer's first texture-coordinate, normal or colour stream when it has
// that attribute (a view whose stream is absent stays unmapped). Each view
// unmaps when it ends or maps again. False when the positions could not be
// mapped.
bool mapMeshBufferStreams(const CMeshBuffer& buffer, video::SMappedVertexStream& position,
                          video::SMappedVertexStream* texCoord, video::SMappedVertexStream* normal,
                          video::SMappedVertexStream* colour, video::E_BUFFER_ACCESS access);

// A cube centred on `offset`, `size` long on each axis; faces of four
// vertices, each with the face's normal and the corners of the texture.
// `out` stays empty when a buffer cannot be made or mapped.
void buildCubeMesh(IMeshPtr& out, u32 vertexAttributeMask, video::IVideoDriver* driver,
                   const core::vector3df& size, const core::vector3df& offset, video::SColor colour,
                   u8 usage);
// The factory's form: edge length e as size (e, e, e), no offset.
void buildCubeMesh(IMeshPtr& out, u32 vertexAttributeMask, video::IVideoDriver* driver, f32 edge,
                   video::SColor colour, u8 usage);

// The sector and ring counts a sphere is built with: at least 2 each, and
// few enough that every index fits 16 bits.
void getSphereCounts(u32 sectorCount, u32 ringCount, u32& sectors, u32& rings);

// A sphere around the centre: `rings` rings of `sectors` + 1 vertices (the
// first repeated at the seam with u = 1) and the two poles.
void buildSphereMesh(IMeshPtr& out, u32 vertexAttributeMask, video::IVideoDriver* driver, f32 radius,
                     u32 sectorCount, u32 ringCount, u8 usage, f32 centreX, f32 centreY, f32 centreZ,
                     video::SColor colour);

}  // namespace orvane::scene
