// libFuzzer target for binary sprite data: the input is a sprite file (its
// header, arrays and image count). A loaded sprite is measured through every
// frame, frame module and animation frame, and every frame is walked as
// drawing walks it, without a render device and then bound and painted on one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "orvane/io/CMemoryReadFile.h"
#include "spriteFuzzDrawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  orvane::io::IReadFilePtr file(
      new orvane::io::CMemoryReadFile(bytes.data(), static_cast<orvane::u32>(bytes.size()), "fuzz.bsprite", false));
  CSprite sprite;
  if (sprite.LoadSpriteData(file) < 0) return 0;
  sprite.SetTextureNames(file, {"fuzz.tga"}, true);
  CSprite::Rect16 rect;
  for (int frame = 0; frame < sprite.GetFrameCount(); ++frame) {
    sprite.GetFrameRect(rect, frame, 0, 0, frame & 3, 1, -1);
    for (int i = 0; i < sprite.GetFrameModuleCount(frame); ++i) sprite.GetFModuleRect(rect, frame, i, 3, 4, 1);
    sprite.PaintFrame(frame, 0.0f, 0.0f, 3, 255);
  }
  for (int anim = 0; anim < sprite.GetAnimCount(); ++anim)
    for (int i = 0; i < sprite.GetAnimFrameCount(anim); ++i) sprite.GetAFrameRect(rect, anim, i, 0, 0, 1, 2, 3);
  SpriteFuzzPaintBound(sprite);
  return 0;
}
