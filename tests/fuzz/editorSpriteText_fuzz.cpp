// libFuzzer target for sprite text: the input is a sprite text file, parsed
// in either dialect and, when it parses, converted into a sprite that is
// measured, walked as drawing walks it, then bound and painted on a device.
#include <cstddef>
#include <cstdint>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "Lib2D/src/Lib2D/Sprite/SpriteLoad.h"
#include "spriteFuzzDrawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSpriteLoad load;
  if (load.LoadText(reinterpret_cast<const char*>(data), size) < 0) return 0;
  CSprite sprite;
  if (sprite.LoadSpriteData(load) < 0) return 0;
  CSprite::Rect16 rect;
  for (int frame = 0; frame < sprite.GetFrameCount(); ++frame) {
    sprite.GetFrameRect(rect, frame, 0, 0, 1, 0, 0);
    for (int i = 0; i < sprite.GetFrameModuleCount(frame); ++i) sprite.GetFModuleRect(rect, frame, i, 0, 0, 2);
    sprite.PaintFrame(frame, 0.0f, 0.0f, 1, 128);
  }
  for (int anim = 0; anim < sprite.GetAnimCount(); ++anim)
    for (int i = 0; i < sprite.GetAnimFrameCount(anim); ++i) sprite.GetAFrameRect(rect, anim, i, 0, 0, 0, 0, 0);
  SpriteFuzzPaintBound(sprite);
  return 0;
}
