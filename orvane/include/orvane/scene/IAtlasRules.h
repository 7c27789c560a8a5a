// What the texture atlas pass asks of its rules: the texture slots of a drawn
// material, one per texture parameter of each pass, with the verdict whether
// the slot's texture may move into an atlas; and the user's veto on single
// textures.
#pragma once

#include <vector>

#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/ITexture.h"

namespace orvane::scene {

// One texture slot of one material pass.
struct SAtlasInfo {
  video::CMaterialPtr Material;
  // The vertex attribute of the slot's coordinates (1 to 14: a texture
  // coordinate set); 255 when none is known.
  s32 TexCoordAttribute = 255;
  // Material parameters: the texture, and the scale and offset applied to
  // its coordinates when the material has them; 0xFFFF for none.
  u16 TextureParameter = 0xFFFF;
  u16 ScaleParameter = 0xFFFF;
  u16 OffsetParameter = 0xFFFF;
  bool Atlassable = false;
  u8 Technique = 255;
  u8 Pass = 0;
};

// Slots of one draw sort by material, technique, pass, then coordinates.
bool operator<(const SAtlasInfo& a, const SAtlasInfo& b);

class IAtlasRules {
 public:
  virtual ~IAtlasRules() = default;
  // Appends the slots of the material; attributeMap may be null.
  virtual void collectAtlasInfos(const video::CMaterialPtr& material, video::CMaterialVertexAttributeMap* attributeMap,
                                 const video::CVertexStreamsPtr& vertexStreams, std::vector<SAtlasInfo>& out) = 0;
};

class ITextureAtlasCallback {
 public:
  virtual ~ITextureAtlasCallback() = default;
  // Whether the texture (possibly null) may go into an atlas at all.
  virtual bool isAtlassable(const video::ITexturePtr& texture, bool useMeshTexCoords) = 0;
};

}  // namespace orvane::scene
