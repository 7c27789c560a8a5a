// Atlas textures: creation through the texture manager and the per-level
// copy of a source texture into its rectangle.
#include "orvane/video/textureAtlas.h"

#include <algorithm>
#include <new>

#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "texturePixelConversion.h"

namespace orvane::video {

// Builds a fresh atlas in the first blit's pixel format, zeroes each level it can lock, then hands
// every blit to copyTextureToAtlas. Only the first blit's texture is checked here, because it
// supplies the format; a later null or mismatched one is refused by the copy, whose result is not
// looked at, so the atlas is still returned.
ITexturePtr createAtlasTexture(const std::vector<SAtlasBlit>& blits, u32 width, u32 height, const char* name,
                               IVideoDriver* driver) {
  if (blits.empty() || !blits.front().Texture || !driver || !driver->getTextureManager()) return nullptr;
  STextureDesc desc;
  desc.Type = ETT_2D;
  desc.PixelFormat = blits.front().Texture->getPixelFormat();
  desc.Width = width;
  desc.Height = height;
  desc.Depth = 1;
  desc.Layout = ETL_LINEAR;
  desc.HasMipmaps = 1;
  // A name that is taken gets a free variant: the atlas is always new.
  ITexturePtr atlas = driver->getTextureManager()->addTexture(name ? name : "atlas", desc, false);
  if (!atlas) return nullptr;
  // The texels are cleared level by level below: they need no clearing on
  // allocation as well.
  if (!atlas->getClientData())
    if (u8* texels = new (std::nothrow) u8[atlas->getDataSize()]) atlas->setClientData(texels, true, false);
  // This has to run before the blits: texels that no blit covers, and small levels the copy loop
  // stops short of, keep these zeros.
  for (u32 level = 0; level < atlas->getMipmapCount(); ++level) {
    if (void* data = atlas->lock(1, 0, level)) {
      std::fill_n(static_cast<u8*>(data), atlas->getLevelDataSize(level), u8(0));
      atlas->unlock();
    }
  }
  for (const SAtlasBlit& blit : blits) copyTextureToAtlas(blit, atlas.get());
  return atlas;
}

bool copyTextureToAtlas(const SAtlasBlit& blit, ITexture* atlas) {
  ITexture* source = blit.Texture.get();
  if (!source || !atlas) return false;
  const u32 sourceFormat = source->getPixelFormat();
  const u32 atlasFormat = atlas->getPixelFormat();
  const bool sourceCompressed = pixel_format::isCompressed(sourceFormat);
  const bool atlasCompressed = pixel_format::isCompressed(atlasFormat);
  if (sourceCompressed != atlasCompressed) {
    os::log("On the fly compression or decompression for atlassing is not yet supported...", ELL_ERROR);
    return false;
  }
  // Compressed data is moved as whole blocks, so both formats must be equal. Uncompressed formats
  // may differ, since the copy converts between them.
  if (sourceCompressed && sourceFormat != atlasFormat) {
    os::log("Trying to atlas textures that don't have the same compressed format...", ELL_ERROR);
    return false;
  }

  const SPixelFormatDesc& block = pixel_format::getDesc(atlasFormat);
  const s32 blockWidth = std::max<s32>(block.blockWidth, 1);
  const s32 blockHeight = std::max<s32>(block.blockHeight, 1);
  s32 sw = source->getWidth(), sh = source->getHeight();
  s32 aw = atlas->getWidth(), ah = atlas->getHeight();
  // X0 and Y0 count blocks, the copy functions take pixels: X0 = 16 with blocks 4 wide gives ox =
  // 64, then 32 and 16 on the next two levels.
  s32 ox = blit.X0 * blockWidth, oy = blit.Y0 * blockHeight;
  const bool sourceHasMipmaps = source->getMipmapCount() > 1;
  const u32 sourceFormatClient = source->getClientPixelFormat();
  const u32 atlasFormatClient = atlas->getClientPixelFormat();

  for (u32 level = 0; level < atlas->getMipmapCount(); ++level) {
    // A source level that does not exist is made from level 0. A source with its own chain
    // supplies its levels until they run out.
    const bool fromTop = level >= source->getMipmapCount() || !sourceHasMipmaps;
    const u32 sourceLevel = fromTop ? 0 : level;
    // The top level at its own size is a plain copy (also for compressed
    // formats, which cannot be scaled).
    const bool scaled = fromTop && (sw != source->getWidth() || sh != source->getHeight());
    void* target = atlas->lock(1, 0, level);
    // The source is locked only once the atlas level is, and each unlock below depends on its own
    // lock having succeeded.
    const void* from = target ? source->lock(1, 0, sourceLevel) : nullptr;
    if (target && from) {
      // aw and ah are halved without a lower bound and may reach 0, so the size passed on is kept
      // at 1 or more.
      const core::dimension2di atlasSize(std::max(aw, 1), std::max(ah, 1));
      if (scaled) {
        pixel_format::copyRectScaled(from, sourceFormatClient, static_cast<s32>(source->getPitch(0)),
                                     core::recti(0, 0, source->getWidth(), source->getHeight()), target,
                                     atlasFormatClient, static_cast<s32>(atlas->getPitch(level)), atlasSize,
                                     core::dimension2di(sw, sh), core::position2di(ox, oy), nullptr);
      } else {
        pixel_format::copyRect(from, sourceFormatClient, static_cast<s32>(source->getPitch(sourceLevel)),
                               core::dimension2di(sw, sh), target, atlasFormatClient,
                               static_cast<s32>(atlas->getPitch(level)), atlasSize, core::position2di(ox, oy));
      }
    }
    if (from) source->unlock();
    if (target) atlas->unlock();
    // Stops after the level where one side is down to a block. With 4x4 blocks, a 64x16 source
    // fills 64x16, 32x8 and 16x4, and nothing smaller.
    if (sw <= blockWidth || sh <= blockHeight) break;
    sw = std::max(sw / 2, 1);
    sh = std::max(sh / 2, 1);
    ox /= 2;
    oy /= 2;
    aw /= 2;
    ah /= 2;
  }
  return true;
}

}  // namespace orvane::video
