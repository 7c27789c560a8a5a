// Textures cut into rectangles and timed sequences of them (sprites), drawn
// at a position. Fonts keep their glyphs in one; the skin draws its icons
// from one.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/SColor.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/position2d.h"
#include "orvane/core/rect.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::gui {

class IGUIEnvironment;

struct SGUISpriteFrame {
  u32 textureNumber = 0;
  u32 rectNumber = 0;
};

struct SGUISprite {
  std::vector<SGUISpriteFrame> Frames;
  // Milliseconds per frame; 0 is not animated.
  u32 frameTime = 0;
};

class IGUISpriteBank : public virtual IReferenceCounted {
 public:
  virtual std::vector<core::rect<s32>>& getRectangles() = 0;
  virtual std::vector<SGUISprite>& getSpriteArray() = 0;
  virtual u32 getTextureCount() const = 0;
  // Null past the end.
  virtual video::ITexturePtr getTexture(u32 index) const = 0;
  virtual void addTexture(const video::ITexturePtr& texture) = 0;
  // Grows the array with empty entries up to the index first.
  virtual void setTexture(u32 index, const video::ITexturePtr& texture) = 0;
  // The sprite's frame at now - start (looping or stopping at the last);
  // centred, the position is the middle of the frame's rectangle.
  virtual void drawSprite(u32 index, const core::position2d<s32>& position, const core::rect<s32>* clip,
                          video::SColor color, u32 startTime = 0, u32 currentTime = 0, bool loop = true,
                          bool center = false) = 0;
};

using IGUISpriteBankPtr = boost::intrusive_ptr<IGUISpriteBank>;

class CGUISpriteBank : public IGUISpriteBank {
 public:
  explicit CGUISpriteBank(IGUIEnvironment* environment);
  ~CGUISpriteBank() override;

  std::vector<core::rect<s32>>& getRectangles() override { return mRectangles; }
  std::vector<SGUISprite>& getSpriteArray() override { return mSprites; }
  u32 getTextureCount() const override { return static_cast<u32>(mTextures.size()); }
  video::ITexturePtr getTexture(u32 index) const override;
  void addTexture(const video::ITexturePtr& texture) override { mTextures.push_back(texture); }
  void setTexture(u32 index, const video::ITexturePtr& texture) override;
  void drawSprite(u32 index, const core::position2d<s32>& position, const core::rect<s32>* clip,
                  video::SColor color, u32 startTime = 0, u32 currentTime = 0, bool loop = true,
                  bool center = false) override;

  // The frame number shown at now - start.
  static u32 frameAt(const SGUISprite& sprite, u32 startTime, u32 currentTime, bool loop);

 private:
  std::vector<SGUISprite> mSprites;
  std::vector<core::rect<s32>> mRectangles;
  std::vector<video::ITexturePtr> mTextures;
  // The bank's owner, kept as the environment hands it in; nothing reads it
  // yet, which the compiler reports where the whole class meets it at once.
  [[maybe_unused]] IGUIEnvironment* mEnvironment;
  boost::intrusive_ptr<video::IVideoDriver> mDriver;
};

}  // namespace orvane::gui
