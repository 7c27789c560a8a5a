// What a bake material becomes for the game: the lightmap shader file its
// technique and flags choose, the textures and values the new material takes
// from the bake data, and the lightmap UVs with the scale-offset folded in.
#pragma once

#include <string>

#include "orvane/core/vector4d.h"

namespace orvane::scene {
class CMeshBuffer;
}
namespace orvane::video {
class CMaterial;
}
namespace vrel {
struct SMaterialUserData;
}

// The game's shader file for the bake material ("lightmap.bdae",
// "textured_blend.bdae", ...): the first row of the table that matches.
std::string ChooseLightmapShaderFile(const vrel::SMaterialUserData& data);

// Sets on `material` the textures and values of the bake data that the
// chosen shader file's material takes ("DiffuseMapSampler" only when the
// material has it). False when the bake material receives a lightmap and
// `material` has no "LightMapSampler"; the other parameters are set even so.
bool SetLightmapMaterialParameters(const vrel::SMaterialUserData& data, orvane::video::CMaterial& material);

// Why a buffer's lightmap UVs cannot be rewritten; empty when they can.
// The lightmap UVs are the second texture-coordinate set when there are
// two or more, else the first; they must be pairs of floats inside the one
// vertex buffer that holds all of the buffer's streams, and that vertex
// buffer must keep its data in memory.
std::string CheckLightmapUVs(const orvane::scene::CMeshBuffer& buffer);

// Gives the buffer a vertex buffer of its own (a copy of the data) and
// rewrites its lightmap UVs: u = u x X + Z, v = v x Y + W. The buffer must
// pass CheckLightmapUVs; false, nothing changed, when it does not.
bool RewriteLightmapUVs(orvane::scene::CMeshBuffer& buffer, const orvane::core::vector4df& scaleOffset);
