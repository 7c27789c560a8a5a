// The default atlas rules.
#include "orvane/scene/CDefaultAtlasRules.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

// Works out which texture slots of a material may be drawn from an atlas and appends the findings
// as SAtlasInfo records. collectAtlasInfos walks techniques and passes, joins a texture parameter
// with the scale and offset parameters of the same SubID, then judges the slot. Callback can veto
// first; after that either the mesh coordinates are scanned by isOutOfRange, or the slot must have
// both a scale and an offset parameter. The scan reads raw vertex memory through readComponent.
// Collecting has a side effect: an empty texture slot gets a default texture written into the
// material.
constexpr u16 NONE = 0xFFFF;

// Returns the stored number without normalising it: a UBYTE of 255 becomes 255.0, and scaling is
// left to the caller. The wider types go through memcpy because offset and stride may put them at
// addresses not aligned for their type. A type without its own case is read as a four-byte float,
// so the caller has to rule out unsuitable types first, as isOutOfRange does.
f32 readComponent(const u8* at, u16 type) {
  switch (type) {
    case video::EVAVT_BYTE: return static_cast<f32>(*reinterpret_cast<const s8*>(at));
    case video::EVAVT_UBYTE: return static_cast<f32>(*at);
    case video::EVAVT_SHORT: {
      s16 v;
      std::memcpy(&v, at, 2);
      return static_cast<f32>(v);
    }
    case video::EVAVT_USHORT: {
      u16 v;
      std::memcpy(&v, at, 2);
      return static_cast<f32>(v);
    }
    case video::EVAVT_INT: {
      s32 v;
      std::memcpy(&v, at, 4);
      return static_cast<f32>(v);
    }
    case video::EVAVT_UINT: {
      u32 v;
      std::memcpy(&v, at, 4);
      return static_cast<f32>(v);
    }
    default: {
      f32 v;
      std::memcpy(&v, at, 4);
      return v;
    }
  }
}

}  // namespace

// The texture, scale and offset parameters take no part in the order, so two slots of one pass
// that read the same attribute count as equivalent, and an ordered set would keep one of them.
// std::less is used because a plain < on pointers to unrelated objects has no guaranteed order.
bool operator<(const SAtlasInfo& a, const SAtlasInfo& b) {
  if (a.Material.get() != b.Material.get()) return std::less<const video::CMaterial*>()(a.Material.get(), b.Material.get());
  if (a.Technique != b.Technique) return a.Technique < b.Technique;
  if (a.Pass != b.Pass) return a.Pass < b.Pass;
  return a.TexCoordAttribute < b.TexCoordAttribute;
}

// True means the texture must not be moved. That covers coordinates outside the unit square, but
// also a stream that is missing, has the wrong layout or ends too early.
bool CDefaultAtlasRules::isOutOfRange(const video::CVertexStreams& streams, u32 streamIndex) {
  const bool exists = streamIndex < streams.getStreamCount();
  TBX_ASSERT_MSG(exists, "texture coordinate stream %u of %u", streamIndex, streams.getStreamCount());
  if (!exists) return true;
  const video::SVertexStreamEntry& stream = streams.getStream(streamIndex);
  // Attributes 1 to 14 stand for sets 0 to 13. Attribute 0 would wrap to a huge set number, which
  // the test below turns down.
  const u32 set = static_cast<u32>(stream.AttributeId) - 1;
  const bool valid = stream.AttributeId >= 1 && stream.AttributeId <= 14 && stream.ArraySize == 2 &&
                     stream.ValueType <= video::EVAVT_FLOAT && set < streams.getTexCoordStreamCount();
  TBX_ASSERT_MSG(valid, "stream %u is no two-component texture coordinate set", streamIndex);
  if (!valid || !stream.Buffer) return true;

  const u32 count = streams.getVertexCount();
  if (count == 0) return false;
  const u32 size = stream.Buffer->getSize();
  const u64 element = stream.getElementSize();
  // A stride of 0 means tightly packed elements. With offset 12, stride 20, elements of 8 bytes
  // and 4 vertices, the last one ends at 12 + 60 + 8 = 80, so a buffer of 80 bytes passes and one
  // of 79 does not. The 64-bit types keep the product from wrapping.
  const u64 stride = stream.Stride ? stream.Stride : element;
  // Every vertex must lie inside the buffer: what cannot be read cannot be
  // vouched for.
  if (u64(stream.Offset) + stride * (count - 1) + element > size) return true;

  const video::SMappedConstBuffer mapping(stream.Buffer, 0, size);
  const u8* data = static_cast<const u8*>(mapping.getData());
  if (!data) return false;

  // A quantized set is decoded as raw * scale + offset: raw 16384 with scale 1/16384 and offset 0
  // gives 1.0. For other sets these defaults leave the number as stored, so an integer 2 is judged
  // as 2.0.
  f32 scaleX = 1.f, scaleY = 1.f, offsetX = 0.f, offsetY = 0.f;
  if (streams.isTexCoordQuantized(set)) {
    scaleX = streams.getTexCoordScale(set).X;
    scaleY = streams.getTexCoordScale(set).Y;
    offsetX = streams.getTexCoordOffset(set).X;
    offsetY = streams.getTexCoordOffset(set).Y;
  }
  const u32 componentSize = video::getVertexAttributeValueTypeSize(stream.ValueType);
  // The margin tolerates small rounding errors at the edges: 1.005 passes, 1.02 does not.
  constexpr f32 LOW = -0.01f;
  constexpr f32 HIGH = 1.01f;
  const u8* at = data + stream.Offset;
  for (u32 i = 0; i < count; ++i, at += stride) {
    const f32 u = readComponent(at, stream.ValueType) * scaleX + offsetX;
    const f32 v = readComponent(at + componentSize, stream.ValueType) * scaleY + offsetY;
    if (u < LOW || u > HIGH || v < LOW || v > HIGH) return true;
  }
  return false;
}

// Results are added behind whatever out already holds, by technique, then pass, then coordinate
// attribute. Slots found unfit are added too, with Atlassable false.
void CDefaultAtlasRules::collectAtlasInfos(const video::CMaterialPtr& material,
                                           video::CMaterialVertexAttributeMap* attributeMap,
                                           const video::CVertexStreamsPtr& vertexStreams,
                                           std::vector<SAtlasInfo>& out) {
  if (!material) return;
  const video::CMaterialRendererPtr renderer = material->getMaterialRenderer();
  if (!renderer) return;
  // Keeps a map made here alive until the function returns, since attributeMap is then just a raw
  // pointer to it.
  video::CMaterialVertexAttributeMapPtr created;
  if (!attributeMap && vertexStreams) {
    created = video::CMaterialVertexAttributeMap::create(renderer, *vertexStreams);
    attributeMap = created.get();
  }
  video::IVideoDriver* driver = renderer->getVideoDriver();
  video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  const u16 parameterCount = renderer->getParameterCount();

  std::vector<SAtlasInfo> slots;
  std::vector<std::pair<u8, SAtlasInfo>> groups;
  for (u8 t = 0; t < renderer->getTechniqueCount(); ++t) {
    for (u8 p = 0; p < renderer->getPassCount(t); ++p) {
      const video::SRenderPass& pass = renderer->getPass(t, p);
      // By group index, ascending.
      groups.clear();
      // Finds the group of a SubID or inserts it at its sorted place. An insertion can move the
      // elements, so the returned reference must be used before group is called for another index.
      const auto group = [&](u8 index) -> SAtlasInfo& {
        auto at = std::lower_bound(groups.begin(), groups.end(), index,
                                   [](const std::pair<u8, SAtlasInfo>& g, u8 i) { return g.first < i; });
        if (at == groups.end() || at->first != index) at = groups.insert(at, {index, SAtlasInfo()});
        return at->second;
      };
      const u16* bound = pass.DefinitionList;
      const u16 boundCount = bound ? pass.getDefinitionCount() : 0;
      for (u16 k = 0; k < boundCount; ++k) {
        const u16 i = bound[k];
        if (i >= parameterCount) continue;
        const video::SShaderParameterDef* def = renderer->getParameterDef(i);
        if (!def) continue;
        switch (def->Type) {
          case video::ESPT_TEXTURE: {
            SAtlasInfo& slot = group(def->SubID);
            slot.TextureParameter = i;
            if (def->Extra != video::SShaderParameterDef::NO_EXTRA) slot.TexCoordAttribute = def->Extra;
            break;
          }
          case video::ESPT_TEXCOORD_SCALE_OFFSET:
            group(def->SubID).ScaleParameter = i;
            group(def->SubID).OffsetParameter = i;
            break;
          case video::ESPT_TEXCOORD_SCALE:
            group(def->SubID).ScaleParameter = i;
            break;
          case video::ESPT_TEXCOORD_OFFSET:
            group(def->SubID).OffsetParameter = i;
            break;
          default:
            break;
        }
      }

      slots.clear();
      for (auto& [index, slot] : groups) {
        // A group of coordinate parameters without a texture has no texture
        // to move, and no parameter to give a default texture to.
        if (slot.TextureParameter == NONE) continue;
        slot.Material = material;
        slot.Technique = t;
        slot.Pass = p;
        video::ITexturePtr texture;
        material->getParameter(slot.TextureParameter, 0, texture);
        // The default texture is written into the material itself. This has to precede the
        // callback below, which fetches the texture again and so gets to see the default.
        if (!texture && textures) {
          const video::SShaderParameterDef* def = renderer->getParameterDef(slot.TextureParameter);
          const bool cube = def && def->ValueType == video::ESPVT_SAMPLER_CUBE;
          const video::ITexturePtr fallback = textures->getDefaultTexture(0, cube ? video::ETT_CUBE_MAP : video::ETT_2D);
          material->setParameter(slot.TextureParameter, 0, fallback);
        }
        slots.push_back(slot);
      }

      for (SAtlasInfo& slot : slots) {
        slot.Atlassable = false;
        if (Callback) {
          video::ITexturePtr texture;
          material->getParameter(slot.TextureParameter, 0, texture);
          // A refusal skips the remaining tests and leaves Atlassable false.
          if (!Callback->isAtlassable(texture, UseMeshTexCoords)) continue;
        }
        if (UseMeshTexCoords && slot.TexCoordAttribute >= 1 && slot.TexCoordAttribute <= 14) {
          // The coordinates the technique's first pass reads.
          const u8 stream = attributeMap ? attributeMap->getStreamIndex(renderer->getBatchPassIndex(t, 0),
                                                                        static_cast<u8>(slot.TexCoordAttribute))
                                         : video::CMaterialVertexAttributeMap::UNUSED;
          // Coordinates the draw does not feed cannot be vouched for.
          slot.Atlassable = vertexStreams && stream != video::CMaterialVertexAttributeMap::UNUSED &&
                            !isOutOfRange(*vertexStreams, stream);
        } else {
          // Here the remapping rests on shader parameters, so a slot with a scale but no offset is
          // unfit. Attributes outside 1 to 14 end up here even when UseMeshTexCoords is set.
          slot.Atlassable = slot.ScaleParameter != NONE && slot.OffsetParameter != NONE;
        }
      }
      // std::sort is not stable, so slots that share an attribute may come out in either order.
      std::sort(slots.begin(), slots.end(),
                [](const SAtlasInfo& a, const SAtlasInfo& b) { return a.TexCoordAttribute < b.TexCoordAttribute; });
      out.insert(out.end(), slots.begin(), slots.end());
    }
  }
}

}  // namespace orvane::scene
