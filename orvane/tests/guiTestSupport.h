// A driver that keeps the GUI's 2D rectangles and texture draws, and an
// environment over it, for the GUI toolkit's tests.
#pragma once

#include <vector>

#include "orvane/gui/IGUIEnvironment.h"
#include "textureTestSupport.h"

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
  void draw2DTexture(video::ITexture* texture, const core::position2d<s32>& position, const core::rect<s32>& source,
                     const core::rect<s32>* clip, video::SColor color, bool) override {
    Textures.push_back({texture, position, source, clip != nullptr, color});
  }

  std::vector<SRectangle> Rectangles;
  std::vector<STextureDraw> Textures;
};

}  // namespace orvane::gui::test
