// The game's lightmap materials made from bake materials: the shader file
// table, the parameters taken from the bake data, the lightmap UV rewrite.
#include "LightBuilder/BakeMaterialConversion.h"

#include <cstring>
#include <memory>

#include "LightBuilder/BakeMaterialData.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CVertexStreams.h"

namespace {

// Looks the parameter up by name on the material's renderer and sets it;
// nothing when the renderer lacks it.
template <class T>
bool SetNamedParameter(orvane::video::CMaterial& material, const char* name, const T& value) {
  const orvane::u16 id = material.getParameterID(name);
  if (id == SBeastClassicMaterialWrapper::ABSENT) return false;
  // False also when the renderer knows the name but setParameter refuses the value.
  return material.setParameter(id, 0, value);
}

// The stream of the buffer's lightmap UVs, or null without texture
// coordinates.
const orvane::video::SVertexStreamEntry* LightmapUVStream(const orvane::video::CVertexStreams& streams) {
  const orvane::u8 sets = streams.getTexCoordStreamCount();
  if (sets == 0) return nullptr;
  return &streams.getTexCoordStream(sets > 1 ? 1 : 0);
}

}  // namespace

// The tests run from the strongest condition down and the first hit wins: no lightmap, then the
// environment map, then the technique. IsTechnique compares whole names, so "Specular" does not
// catch "LayeredSpecular" and those two tests may stand in either order.
std::string ChooseLightmapShaderFile(const vrel::SMaterialUserData& data) {
  const bool transparent = data.IsTechnique("Transparent");
  if (!data.ReceivesLightmap()) {
    if (!transparent) return "textured.bdae";
    return data.UseVertexAnim() ? "textured_vc_vanim.bdae" : "textured_blend.bdae";
  }
  // The environment map outranks most techniques: a "Layered" material that uses one gets
  // "lightmap_env.bdae". With the "Transparent" technique and an alpha map the result is
  // "lightmap_env_transparent_alphamap.bdae".
  if (data.UseEnvMap()) {
    const std::string alphaMap = data.UseAlphaMap() ? "_alphamap" : "";
    if (transparent) return "lightmap_env_transparent" + alphaMap + ".bdae";
    if (data.IsTechnique("Specular")) return "lightmap_env_spec" + alphaMap + ".bdae";
    return "lightmap_env" + alphaMap + ".bdae";
  }
  if (data.IsTechnique("Default-2-Sided") || data.IsTechnique("2-Sided") || data.IsTechnique("DoubleSided"))
    return "lightmap_2-sided.bdae";
  if (data.IsTechnique("Layered")) return "lightmap_layered.bdae";
  if (transparent) return data.UseVertexAnim() ? "lightmap_transparent_vertexanim.bdae" : "lightmap_transparent.bdae";
  if (data.IsTechnique("TransparentSingleSided") || data.IsTechnique("Transparent-1-Sided"))
    return "lightmap_transparent_singlesided.bdae";
  if (data.IsTechnique("Specular")) return "lightmap_spec.bdae";
  if (data.IsTechnique("LayeredSpecular")) return "lightmap_layered_spec.bdae";
  if (data.IsTechnique("WaterFx")) return "lightmap_waterfx.bdae";
  return "lightmap.bdae";
}

bool SetLightmapMaterialParameters(const vrel::SMaterialUserData& data, orvane::video::CMaterial& material) {
  SetNamedParameter(material, "DiffuseMapSampler", data.GetDiffuseMapSampler());
  if (data.IsTechnique("Layered")) {
    SetNamedParameter(material, "DiffuseMapSampler1", data.GetDiffuseMapSampler1());
    SetNamedParameter(material, "DiffuseMapSampler2", data.GetDiffuseMapSampler2());
  }
  bool complete = true;
  // Only this parameter decides the result; a material that receives no lightmap counts as
  // complete without it.
  if (data.ReceivesLightmap()) complete = SetNamedParameter(material, "LightMapSampler", data.GetLightMapSampler());
  if (data.UseEnvMap()) {
    SetNamedParameter(material, "EnvMapSampler", data.GetEnvMapSampler());
    if (data.UseAlphaMap()) SetNamedParameter(material, "AlphaMapSampler", data.GetAlphaMapSampler());
  } else if (data.IsTechnique("WaterFx")) {
    // Reached only without an environment map flag, in step with ChooseLightmapShaderFile, which
    // gives a "WaterFx" material with that flag an environment map shader instead.
    SetNamedParameter(material, "EnvMapSampler", data.GetEnvMapSampler());
    // The water shader's own spelling.
    SetNamedParameter(material, "NormapMapSampler", data.GetNormalMapSampler());
    SetNamedParameter(material, "WaterColorGain", data.GetWaterColorGain());
    SetNamedParameter(material, "WaterColorOffset", data.GetWaterColorOffset());
    SetNamedParameter(material, "UVTile", data.GetUVTile());
    SetNamedParameter(material, "UVOffset", data.GetUVOffset());
    SetNamedParameter(material, "ReflDistortFactor", data.GetReflDistortFactor());
  }
  return complete;
}

// Returns the first obstacle found, as the end of a sentence about the buffer. Each test guards
// the ones after it, and RewriteLightmapUVs relies on all of them before it copies memory.
std::string CheckLightmapUVs(const orvane::scene::CMeshBuffer& buffer) {
  const orvane::video::CVertexStreamsPtr& streams = buffer.getVertexStreams();
  if (!streams) return "it has no vertex streams";
  const orvane::video::SVertexStreamEntry* uvs = LightmapUVStream(*streams);
  if (uvs == nullptr) return "it has no texture coordinates";
  const orvane::video::IBuffer* held = nullptr;
  for (const orvane::video::SVertexStreamEntry& entry : *streams) {
    if (!entry.Buffer) continue;
    // Entries without a buffer are passed over. Positions in one buffer and UVs in another are
    // refused, because the rewrite clones a single buffer and points the streams at that clone.
    if (held != nullptr && entry.Buffer.get() != held) return "its vertex streams lie in more than one vertex buffer";
    held = entry.Buffer.get();
  }
  if (!uvs->Buffer) return "its lightmap texture coordinates have no vertex buffer";
  // The rewrite reads and writes exactly two floats per vertex.
  if (uvs->ValueType != orvane::video::EVAVT_FLOAT || uvs->ArraySize != 2)
    return "its lightmap texture coordinates are not pairs of floats";
  if (uvs->Buffer->getData() == nullptr) return "its vertex buffer keeps no data in memory";
  if (!uvs->coversVertices(0, buffer.getVertexCount()))
    return "its lightmap texture coordinates reach past its vertex buffer";
  return {};
}

bool RewriteLightmapUVs(orvane::scene::CMeshBuffer& buffer, const orvane::core::vector4df& scaleOffset) {
  if (!CheckLightmapUVs(buffer).empty()) return false;
  orvane::video::CVertexStreams& streams = *buffer.getVertexStreams();
  // Held as a pointer of its own: the loop below replaces the Buffer of the entry it was taken
  // from, yet still has to compare the other entries with the old buffer.
  const orvane::video::IBufferPtr shared = LightmapUVStream(streams)->Buffer;
  // A copy of the data that the buffer alone uses: meshes that shared the
  // vertex buffer keep their UVs.
  const orvane::u32 size = shared->getSize();
  std::unique_ptr<orvane::u8[]> data(new orvane::u8[size]);
  std::memcpy(data.get(), shared->getData(), size);
  const orvane::video::IBufferPtr own = shared->cloneOver(data.get(), true);
  if (!own) return false;
  // The clone now uses this memory, so the unique_ptr must give it up. When the clone fails, the
  // return above comes first and the unique_ptr frees the copy.
  data.release();
  // All streams in the old buffer move, not just the UVs, so positions and the rest stay with
  // them. Each entry is copied first, so only its buffer changes.
  for (orvane::video::SVertexStreamEntry& entry : streams) {
    if (entry.Buffer != shared) continue;
    orvane::video::SVertexStream moved = entry;
    moved.Buffer = own;
    streams.setStreamAt(&entry, moved);
  }
  // Looked up again after the move, so the mapping below writes into the new buffer and not the
  // shared one.
  const orvane::video::SVertexStreamEntry& uvs = *LightmapUVStream(streams);
  orvane::video::SMappedVertexStream mapped(&uvs, orvane::video::EBA_READ_WRITE);
  orvane::u8* first = mapped.get();
  if (first == nullptr) return false;
  // Stride steps from one vertex to the next across interleaved data, and memcpy avoids relying on
  // float alignment. With scaleOffset (0.5, 0.5, 0.25, 0) the pair (0.5, 1) becomes (0.5, 0.5).
  // The result replaces the input, so a second call would apply the scale and offset again.
  for (orvane::u32 v = 0; v < buffer.getVertexCount(); ++v) {
    float uv[2];
    std::memcpy(uv, first + static_cast<size_t>(v) * uvs.Stride, sizeof(uv));
    uv[0] = uv[0] * scaleOffset.X + scaleOffset.Z;
    uv[1] = uv[1] * scaleOffset.Y + scaleOffset.W;
    std::memcpy(first + static_cast<size_t>(v) * uvs.Stride, uv, sizeof(uv));
  }
  return true;
}
