// A driver that keeps the GUI's 2D rectangles and texture draws, and an
// environment over it, for the GUI toolkit's tests.
#pragma once

#include <vector>

#include "orvane/gui/IGUIEnvironment.h"
#include "textureTestSupport.h"
#include "video/texturePixelFormat.h"

namespace orvane::gui::test {

class CGUIRecordingDriver : public video::test::CTextureTestDriver {
 public:
  struct SRectangle {
    core::rect<s32> Position;
    core::rect<s32> Clip;
    video::SColor Colors[4];  // left-up, right-up, left-down, right-down
  };
  struct STextureDraw {
    video::ITexture* Texture;
    core::position2d<s32> Position;
    core::rect<s32> Source;
    bool Clipped;
    video::SColor Color;
  };

  void draw2DRectangle(const core::rect<s32>& position, const core::rect<s32>& clip, video::SColor leftUp,
                       video::SColor rightUp, video::SColor leftDown, video::SColor rightDown) override {
    Rectangles.push_back({position, clip, {leftUp, rightUp, leftDown, rightDown}});
  }
  void draw2DTexture(video::ITexture* texture, const core::position2d<s32>& position,
                     const core::rect<s32>& source, const core::rect<s32>* clip, video::SColor color,
                     bool) override {
    Textures.push_back({texture, position, source, clip != nullptr, color});
  }
  // Keeps each batch's size; the base then hands its rectangles to
  // draw2DTexture one by one.
  void draw2DTextures(video::ITexture* texture, const core::position2d<s32>* positions,
                      const core::rect<s32>* sources, u32 count, const core::rect<s32>* clip,
                      video::SColor color, bool useAlpha) override {
    Batches.push_back({texture, count});
    video::test::CTextureTestDriver::draw2DTextures(texture, positions, sources, count, clip, color,
                                                    useAlpha);
  }
  struct SBatch {
    video::ITexture* Texture;
    u32 Count;
  };

  std::vector<SRectangle> Rectangles;
  std::vector<STextureDraw> Textures;
  std::vector<SBatch> Batches;
};

constexpr u32 UPPER_LEFT = 0xFFFF0000;   // red
constexpr u32 LOWER_RIGHT = 0xFF0000FF;  // blue
constexpr u32 BACKGROUND = 0xFF00FF00;   // green
constexpr u32 INK = 0xFFFFFFFF;

struct SMarker {
  u32 X, Y, Color;
};

// An image of the format whose pixels 0, 1 and 2 are the upper-left marker,
// the lower-right marker and the background, with more markers where given;
// the rest is ink.
inline video::CImagePtr markedImage(u32 format, u32 width, u32 height, const std::vector<SMarker>& markers) {
  video::CImagePtr argb = new video::CImage(video::EPF_A8R8G8B8, width, height);
  auto* pixels = reinterpret_cast<u32*>(argb->getData());
  for (u32 i = 0; i < width * height; ++i) pixels[i] = INK;
  pixels[0] = UPPER_LEFT;
  pixels[1] = LOWER_RIGHT;
  pixels[2] = BACKGROUND;
  for (const SMarker& m : markers) pixels[m.Y * width + m.X] = m.Color;
  if (format == video::EPF_A8R8G8B8) return argb;
  video::CImagePtr converted = new video::CImage(format, width, height);
  argb->copyTo(converted, core::position2di(0, 0));
  return converted;
}

}  // namespace orvane::gui::test
