// What the self-built editor nodes share: the 16-byte vertex (position, then
// colour), the vertex streams over one buffer of such vertices and the
// buffers they ask the video driver for.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

namespace orvane::video {
class IVideoDriver;
}

struct SColoredVertex {
  orvane::core::vector3df Position;
  orvane::video::SColor Color;
};
static_assert(sizeof(SColoredVertex) == 16, "editor node vertices are 16 bytes");

// Position and colour streams on `vertices`, a new vertex buffer of the
// driver (usage "None": the driver draws from the host copy) holding
// vertexCount vertices, or none when vertexCount is 0.
orvane::video::CVertexStreamsPtr CreateColoredVertexStreams(orvane::video::IVideoDriver& driver,
                                                            orvane::u32 vertexCount,
                                                            orvane::video::IBufferPtr& vertices);
// A buffer of indexCount 16-bit indices.
orvane::video::IBufferPtr CreateIndexBuffer(orvane::video::IVideoDriver& driver, orvane::u32 indexCount);
