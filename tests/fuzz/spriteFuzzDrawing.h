// Sprite fuzz targets' drawing: a render device over a null driver, kept for
// the whole run, on which a loaded sprite is bound to a texture and painted,
// so that frames are drawn (and their quads kept) as the editor draws them.
#pragma once

#include <vector>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"

inline void SpriteFuzzPaintBound(CSprite& sprite) {
  static char arg0[9] = "lanthorn";
  static char* argv[2] = {arg0, nullptr};
  static CMainOrvaneDevice* device = [] {
    auto* made = new CMainOrvaneDevice(1, argv);
    made->SetVideoDriver(new orvane::video::CNullDriver(nullptr));
    return made;
  }();
  static const orvane::video::ITexturePtr texture =
      device->GetVideoDriver()->getTextureManager()->addTexture(16, 16, "fuzz.tga", 13, false);
  const std::vector<orvane::video::ITexturePtr> textures(static_cast<std::size_t>(sprite.GetImageCount()), texture);
  if (sprite.BindTextures(textures) < 0) return;
  const CSpriteClipScope clip(1, orvane::core::rect<orvane::s32>(0, 0, 64, 64));
  for (int frame = 0; frame < sprite.GetFrameCount(); ++frame) {
    // Twice at a whole position (the second from the kept quads), once off it.
    for (int flags = 0; flags < 4; ++flags) {
      sprite.PaintFrame(frame, 7, -3, flags, 255);
      sprite.PaintFrame(frame, 7, -3, flags, 255);
    }
    sprite.PaintFrame(frame, 0.5f, 2.25f, 1, 128);
  }
  sprite.UnloadTextures();
}
