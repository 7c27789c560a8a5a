// The region texture: sizes of its own, pitches and memory of its parent.
#include "orvane/video/CSubTexture.h"

#include <algorithm>

#include "imageLevelReader.h"
#include "texturePixelFormat.h"

namespace orvane::video {

// Presents a box inside a parent texture as a texture of its own. Sizes in bytes are computed from
// the region's own dimensions, while pitches, locks and client memory come from the parent, so a
// pointer handed out here must be stepped with the parent's pitch. getRegionOffset turns the
// corner into a byte distance, and moved adds it to each pointer the parent returns. Without a
// parent the pitches are zero and the pointers null.
CSubTexture::CSubTexture(std::string name, const ITexturePtr& parent, s32 x, s32 y, s32 z, s32 width, s32 height,
                         u32 depth)
    : ITexture(std::move(name), parent, width, height, depth), mX(x), mY(y), mZ(z) {}

u32 CSubTexture::getLevelDataSize(u32 level) const {
  const u32 w = static_cast<u32>(getWidth()), h = static_cast<u32>(getHeight());
  // A level past the end of the chain counts as the last one: an 8x8 region has levels 0 to 3, so
  // level 6 gives the size of level 3.
  level = std::min(level, getFullChainLength(w, h, getDepth()) - 1);
  return pixel_format::computeMipLevelSize(getClientPixelFormat(), w, h, getDepth(), level, false);
}

u32 CSubTexture::getDataSize() const {
  const u32 w = static_cast<u32>(getWidth()), h = static_cast<u32>(getHeight());
  if (getMipmapCount() <= 1) return getLevelDataSize(0) * getFaceCount();
  const u8 levels = static_cast<u8>(getFullChainLength(w, h, getDepth()));
  return pixel_format::computeMipChainSize(getClientPixelFormat(), w, h, getDepth(), levels, false) * getFaceCount();
}

u32 CSubTexture::getFaceDataSize() const { return getDataSize() / getFaceCount(); }

u32 CSubTexture::getPitch(u32 level) const { return getParent() ? getParent()->getPitch(level) : 0; }
u32 CSubTexture::getPitch() const { return getParent() ? getParent()->getPitch() : 0; }
u32 CSubTexture::getSlicePitch(u32 level) const { return getParent() ? getParent()->getSlicePitch(level) : 0; }
u64 CSubTexture::getSlicePitch() const { return getParent() ? getParent()->getSlicePitch() : 0; }

// With 4-byte texels, a corner at (8, 2) and a pitch of 256, level 0 starts at 2 * 256 + 8 * 4 =
// 544. The corner is halved per level, so level 1 uses (4, 1) with that level's own pitch.
// Negative corners count as 0.
u64 CSubTexture::getRegionOffset(u32 level) const {
  const SPixelFormatDesc& desc = pixel_format::getDesc(getClientPixelFormat());
  const u32 blockWidth = std::max<u32>(desc.blockWidth, 1);
  const u32 blockHeight = std::max<u32>(desc.blockHeight, 1);
  const u64 x = static_cast<u32>(std::max(mX, 0)) >> level;
  const u64 y = static_cast<u32>(std::max(mY, 0)) >> level;
  const u64 z = static_cast<u32>(std::max(mZ, 0)) >> level;
  // Rows of compressed formats are rows of blocks.
  return z * getSlicePitch(level) + (y / blockHeight) * getPitch(level) + x * desc.bytesPerUnit / blockWidth;
}

u8* CSubTexture::moved(void* parentData, u32 level) const {
  // Null stays null, so a failed lock of the parent is not turned into a small bogus address.
  if (!parentData) return nullptr;
  return static_cast<u8*>(parentData) + getRegionOffset(level);
}

void* CSubTexture::lock(u32 mode, u32 face, u32 level) {
  if (!getParent()) return nullptr;
  return moved(getParent()->lock(mode, face, level), level);
}

void CSubTexture::unlockImpl() {
  if (getParent()) getParent()->unlockImpl();
}

void CSubTexture::getScaleAndOffset(f32 scale[3], f32 offset[3]) const {
  if (!getParent()) {
    ITexture::getScaleAndOffset(scale, offset);
    return;
  }
  const ITexture& parent = *getParent();
  parent.getScaleAndOffset(scale, offset);
  const f32 parentSize[3] = {static_cast<f32>(parent.getWidth()), static_cast<f32>(parent.getHeight()),
                             static_cast<f32>(parent.getDepth())};
  const f32 ownSize[3] = {static_cast<f32>(getWidth()), static_cast<f32>(getHeight()),
                          static_cast<f32>(getDepth())};
  const f32 origin[3] = {static_cast<f32>(mX), static_cast<f32>(mY), static_cast<f32>(mZ)};
  // The offset is moved before the scale shrinks, because the corner is measured in the parent's
  // scale. For a parent 256 wide with scale 1 and offset 0, a region at 64 that is 128 wide gets
  // offset 0.25 and scale 0.5.
  for (int i = 0; i < 3; ++i) {
    // The region's corner lands where the parent's own transform puts it.
    offset[i] += scale[i] * origin[i] / parentSize[i];
    scale[i] *= ownSize[i] / parentSize[i];
  }
}

void* CSubTexture::getClientData(u32 face, u32 level) const {
  return getParent() ? moved(getParent()->getClientData(face, level), level) : nullptr;
}

void* CSubTexture::getClientData(u32 level) const { return getClientData(0, level); }

void* CSubTexture::getClientData() const {
  return getParent() ? moved(getParent()->getClientData(), 0) : nullptr;
}

}  // namespace orvane::video
