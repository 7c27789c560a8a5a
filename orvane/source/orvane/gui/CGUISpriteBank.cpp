#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISpriteBank.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

CGUISpriteBank::CGUISpriteBank(IGUIEnvironment* environment)
    : mEnvironment(environment), mDriver(environment ? environment->getVideoDriver() : nullptr) {}

CGUISpriteBank::~CGUISpriteBank() = default;

video::ITexturePtr CGUISpriteBank::getTexture(u32 index) const {
  return index < mTextures.size() ? mTextures[index] : nullptr;
}

void CGUISpriteBank::setTexture(u32 index, const video::ITexturePtr& texture) {
  if (mTextures.size() <= index) mTextures.resize(static_cast<size_t>(index) + 1);
  mTextures[index] = texture;
}

u32 CGUISpriteBank::frameAt(const SGUISprite& sprite, u32 startTime, u32 currentTime, bool loop) {
  if (sprite.frameTime == 0) return 0;
  const u32 frame = (currentTime - startTime) / sprite.frameTime;
  const u32 count = static_cast<u32>(sprite.Frames.size());
  if (loop) return frame % count;
  return frame >= count ? count - 1 : frame;
}

void CGUISpriteBank::drawSprite(u32 index, const core::position2d<s32>& position, const core::rect<s32>* clip,
                                video::SColor color, u32 startTime, u32 currentTime, bool loop, bool center) {
  if (!mDriver || index >= mSprites.size() || mSprites[index].Frames.empty()) return;
  const SGUISpriteFrame& frame =
      mSprites[index].Frames[frameAt(mSprites[index], startTime, currentTime, loop)];
  if (frame.textureNumber >= mTextures.size() || !mTextures[frame.textureNumber]) return;
  if (frame.rectNumber >= mRectangles.size()) return;
  const core::rect<s32>& source = mRectangles[frame.rectNumber];
  core::position2d<s32> at = position;
  if (center) {
    at.X -= source.getWidth() / 2;
    at.Y -= source.getHeight() / 2;
  }
  mDriver->draw2DTexture(mTextures[frame.textureNumber].get(), at, source, clip, color, true);
}

}  // namespace orvane::gui
