// Reading a mesh buffer's vertex streams and 16-bit indices back into plain
// arrays (the light builder's mesh export, the tile sets' quads).
#pragma once

#include <vector>

#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {
class CMeshBuffer;
}
namespace orvane::video {
class CVertexStreams;
struct SVertexStreamEntry;
}  // namespace orvane::video

// `components` floats of each of the first `count` elements of a stream
// (missing components 0, quantised streams scaled back); empty when the
// stream's buffer does not hold them all.
std::vector<float> ReadMeshVertexStream(const orvane::video::CVertexStreams& streams,
                                        const orvane::video::SVertexStreamEntry& stream, orvane::u32 components,
                                        orvane::u32 count);
// The 16-bit triangle indices of a buffer that its index buffer holds.
std::vector<orvane::u16> ReadMeshIndices16(const orvane::scene::CMeshBuffer& buffer);
