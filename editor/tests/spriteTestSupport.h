// Sprite tests' support: a writer of binary sprite data from element lists
// (the test side's own, from the format's tables), a null driver that
// records the 2D quads sprites draw, and small TGA files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "orvane/core/SColor.h"
#include "orvane/core/rect.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/ITexture.h"

namespace sprite_test {

struct SModule {
  std::uint8_t Type = 0xFC;
  std::uint8_t Image = 0;
  std::uint32_t Color = 0;
  std::int16_t X = 0, Y = 0, Width = 0, Height = 0;
};
struct SFModule {
  std::uint16_t Target = 0;
  std::uint8_t Flags = 0;
  std::int16_t X = 0, Y = 0;
};
struct SFrame {
  std::uint8_t FModules = 0;
  std::uint16_t First = 0;
  std::uint8_t Rects = 0;
};
struct SRect {
  std::int16_t X = 0, Y = 0, Width = 0, Height = 0;
};
struct SAFrame {
  std::uint16_t Frame = 0;
  std::uint8_t Time = 0, Flags = 0;
  std::int16_t X = 0, Y = 0;
};
struct SAnim {
  std::uint8_t AFrames = 0;
  std::uint16_t First = 0;
};

// The element lists of one sprite, written as binary sprite data: the
// 16-byte header, the 25 arrays in table order, then the image count.
struct SSpriteData {
  std::uint16_t Magic = 0xA9D1;
  std::uint16_t Flags = 1;
  std::vector<SModule> Modules;
  std::vector<SFModule> FModules;
  std::vector<SFrame> Frames;
  std::vector<SRect> Rects;
  std::vector<SAFrame> AFrames;
  std::vector<SAnim> Anims;
  std::uint16_t ImageCount = 1;
  bool WriteImageCount = true;

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out;
    const auto u8 = [&out](unsigned value) { out.push_back(static_cast<std::uint8_t>(value)); };
    const auto u16 = [&u8](unsigned value) {
      u8(value & 0xFF);
      u8((value >> 8) & 0xFF);
    };
    const auto u32 = [&u16](std::uint32_t value) {
      u16(value & 0xFFFF);
      u16(value >> 16);
    };
    u16(Magic);
    u16(Flags);
    for (std::size_t count : {Modules.size(), FModules.size(), Frames.size(), Rects.size(), AFrames.size(),
                              Anims.size()})
      u16(static_cast<unsigned>(count));
    for (const SModule& m : Modules) u8(m.Type);
    for (const SModule& m : Modules) u8(m.Image);
    for (const SModule& m : Modules) u32(m.Color);
    for (const SModule& m : Modules) u16(static_cast<std::uint16_t>(m.X));
    for (const SModule& m : Modules) u16(static_cast<std::uint16_t>(m.Y));
    for (const SModule& m : Modules) u16(static_cast<std::uint16_t>(m.Width));
    for (const SModule& m : Modules) u16(static_cast<std::uint16_t>(m.Height));
    for (const SFModule& f : FModules) u16(f.Target);
    for (const SFModule& f : FModules) u8(f.Flags);
    for (const SFModule& f : FModules) u16(static_cast<std::uint16_t>(f.X));
    for (const SFModule& f : FModules) u16(static_cast<std::uint16_t>(f.Y));
    for (const SFrame& f : Frames) u8(f.FModules);
    for (const SFrame& f : Frames) u16(f.First);
    for (const SFrame& f : Frames) u8(f.Rects);
    for (const SRect& r : Rects) u16(static_cast<std::uint16_t>(r.X));
    for (const SRect& r : Rects) u16(static_cast<std::uint16_t>(r.Y));
    for (const SRect& r : Rects) u16(static_cast<std::uint16_t>(r.Width));
    for (const SRect& r : Rects) u16(static_cast<std::uint16_t>(r.Height));
    for (const SAFrame& a : AFrames) u16(a.Frame);
    for (const SAFrame& a : AFrames) u8(a.Time);
    for (const SAFrame& a : AFrames) u8(a.Flags);
    for (const SAFrame& a : AFrames) u16(static_cast<std::uint16_t>(a.X));
    for (const SAFrame& a : AFrames) u16(static_cast<std::uint16_t>(a.Y));
    for (const SAnim& a : Anims) u8(a.AFrames);
    for (const SAnim& a : Anims) u16(a.First);
    if (WriteImageCount) u16(ImageCount);
    return out;
  }

  void Write(const std::filesystem::path& file) const {
    const std::vector<std::uint8_t> bytes = Bytes();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
};

// An engine read file over a copy of the bytes (the caller's may go first).
inline orvane::io::IReadFilePtr MemoryFile(const std::vector<std::uint8_t>& bytes) {
  auto* copy = new std::uint8_t[bytes.size() + 1];
  std::copy(bytes.begin(), bytes.end(), copy);
  return new orvane::io::CMemoryReadFile(copy, static_cast<orvane::u32>(bytes.size()), "s.bsprite", true);
}

// The data read as a sprite file is: the sprite data, then the image count
// that follows it, with the given texture names. The first negative result,
// or 0.
inline int LoadAsFile(CSprite& sprite, const SSpriteData& data, const std::vector<std::string>& names) {
  const orvane::io::IReadFilePtr file = MemoryFile(data.Bytes());
  const int loaded = sprite.LoadSpriteData(file);
  return loaded < 0 ? loaded : sprite.SetTextureNames(file, names, true);
}

// The fixture most tests share: three 16 x 8 / 10 x 12 / 4 x 4 modules on
// one texture, frame 0 with no frame module, frame 1 of two modules (one at
// (2, 3), one at (-5, 1)), frame 2 holding frame 1 as a hyper frame module
// at (10, 0) plus module 2 at (0, 20) flipped in X, and one animation of
// frames 1 and 2.
inline SSpriteData ThreeFrameSprite() {
  SSpriteData s;
  s.Modules = {{0xFC, 0, 0xFF00FF00u, 0, 0, 16, 8}, {0xFC, 0, 0, 16, 0, 10, 12}, {0xFC, 0, 0, 0, 8, 4, 4}};
  s.FModules = {{0, 0, 2, 3}, {1, 0, -5, 1}, {1, 0x10, 10, 0}, {2, 0x01, 0, 20}};
  s.Frames = {{0, 0, 0}, {2, 0, 1}, {2, 2, 0}};
  s.Rects = {{1, 2, 3, 4}};
  s.AFrames = {{1, 5, 0, 0, 0}, {2, 6, 1, 3, -4}};
  s.Anims = {{2, 0}};
  return s;
}

// A true-colour uncompressed TGA of width x height texels, each of
// color(x, y) with y from the top (stored as bottom-up rows of blue, green,
// red, alpha).
template <class ColorAt>
void WriteTgaPixels(const std::filesystem::path& file, int width, int height, ColorAt color) {
  std::vector<std::uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  bytes.push_back(static_cast<std::uint8_t>(width & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(width >> 8));
  bytes.push_back(static_cast<std::uint8_t>(height & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(height >> 8));
  bytes.push_back(32);
  bytes.push_back(8);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const orvane::video::SColor c = color(x, y);
      bytes.push_back(static_cast<std::uint8_t>(c.getBlue()));
      bytes.push_back(static_cast<std::uint8_t>(c.getGreen()));
      bytes.push_back(static_cast<std::uint8_t>(c.getRed()));
      bytes.push_back(static_cast<std::uint8_t>(c.getAlpha()));
    }
  }
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The same of one colour.
inline void WriteTga(const std::filesystem::path& file, int width, int height, orvane::video::SColor color) {
  WriteTgaPixels(file, width, height, [color](int, int) { return color; });
}

// One 2D quad a sprite drew.
struct SQuad {
  orvane::video::ITexture* Texture = nullptr;
  bool Opaque = false;
  orvane::core::rect<orvane::s32> Destination, Source, Clip;
  bool Clipped = false;
  orvane::video::SColor Colors[4];
};

// The null driver keeping the 2D materials asked for and the quads drawn.
class CSpriteRecordingDriver : public orvane::video::CNullDriver {
 public:
  CSpriteRecordingDriver() : CNullDriver(nullptr) {}
  orvane::video::CMaterialPtr get2DMaterial(orvane::video::ITexture* texture, bool opaque) override {
    mTexture = texture;
    mOpaque = opaque;
    return nullptr;
  }
  void draw2DImageQuad(const orvane::core::rect<orvane::s32>& destination, const orvane::core::rect<orvane::s32>& source,
                       const orvane::video::SColor (&colors)[4], const orvane::core::rect<orvane::s32>* clip) override {
    if (!Recording) return;
    SQuad quad;
    quad.Texture = mTexture;
    quad.Opaque = mOpaque;
    quad.Destination = destination;
    quad.Source = source;
    quad.Clipped = clip != nullptr;
    if (clip != nullptr) quad.Clip = *clip;
    for (int i = 0; i < 4; ++i) quad.Colors[i] = colors[i];
    Quads.push_back(quad);
  }

  std::vector<SQuad> Quads;
  bool Recording = true;

 private:
  orvane::video::ITexture* mTexture = nullptr;
  bool mOpaque = false;
};

}  // namespace sprite_test
