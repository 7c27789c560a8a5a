// Atlas textures: one texture made of several source textures, each copied
// level by level into its own rectangle.
#pragma once

#include <vector>

#include "orvane/video/ITexture.h"

namespace orvane::video {

class IVideoDriver;

// One source texture's place in an atlas. X0 and Y0 count blocks of the
// atlas's pixel format (texels for uncompressed formats, 4-texel blocks for
// DXT and ETC); X1 and Y1 close the rectangle and are not read by the copy.
struct SAtlasBlit {
  ITexturePtr Texture;
  s32 X0 = 0;
  s32 Y0 = 0;
  s32 X1 = 0;
  s32 Y1 = 0;
};

// A mipmapped 2D texture of width x height in the first blit's format,
// registered with the driver's texture manager under the name (or a free
// variant of it), cleared to zero and filled with every blit in order. Null
// for an empty list or when the texture cannot be made. A refused blit leaves
// its rectangle cleared.
ITexturePtr createAtlasTexture(const std::vector<SAtlasBlit>& blits, u32 width, u32 height, const char* name,
                               IVideoDriver* driver);

// Copies the blit's texture into its place on every level of the atlas,
// halving place and size per level and scaling the source's top level where
// the source has no level of its own; stops after the level on which the
// source is one block. Refuses (false, logged) a copy between a compressed
// and an uncompressed format or between two different compressed formats.
bool copyTextureToAtlas(const SAtlasBlit& blit, ITexture* atlas);

}  // namespace orvane::video
