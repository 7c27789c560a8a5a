// Sprite loading and drawing against their plain baselines in the same run:
// a 2,000-frame binary sprite read by the sprite loader against one fread of
// the same file; its text form parsed against tokenising it with an
// istringstream; 10,000 frames of 64 modules painted against as many quads
// drawn straight on the same recording driver.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../../editor/tests/spriteTestSupport.h"
#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "Lib2D/src/Lib2D/Sprite/SpriteLoad.h"
#include "Orvane/MainOrvaneDevice.h"
#include "benchSetUp.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CTextureManager.h"

namespace {

constexpr int kSpriteBenchFrames = 2000;
constexpr int kSpriteBenchModules = 200;
constexpr int kSpriteBenchFModulesPerFrame = 4;

// 200 modules, 2,000 frames of 4 frame modules (every tenth frame holding the
// frame before it), 100 animations of 20 frames; binary and text forms.
struct SSpriteBenchFiles {
  SSpriteBenchFiles() {
    sprite_test::SSpriteData data;
    std::ostringstream text;
    text << "VERSION 1\nIMAGE 0x0 \"sheet.png\"\nMODULES {\n";
    for (int m = 0; m < kSpriteBenchModules; ++m) {
      const auto x = static_cast<std::int16_t>((m % 16) * 16), y = static_cast<std::int16_t>((m / 16) * 16);
      data.Modules.push_back({0xFC, 0, 0, x, y, 16, 16});
      text << "  MD 0x" << std::hex << (0x1000 + m) << std::dec << " MD_IMAGE 0, " << x << ", " << y << ", 16, 16\n";
    }
    text << "}\n";
    for (int f = 0; f < kSpriteBenchFrames; ++f) {
      data.Frames.push_back({kSpriteBenchFModulesPerFrame, static_cast<std::uint16_t>(data.FModules.size()), 0});
      text << "FRAME \"f" << f << "\" { 0x" << std::hex << (0x2000 + f) << std::dec;
      for (int i = 0; i < kSpriteBenchFModulesPerFrame; ++i) {
        const bool hyper = i == 0 && f % 10 == 9;
        const int target = hyper ? f - 1 : (f * 3 + i) % kSpriteBenchModules;
        data.FModules.push_back({static_cast<std::uint16_t>(target), static_cast<std::uint8_t>(hyper ? 0x10 : i & 1),
                                 static_cast<std::int16_t>(i * 4), static_cast<std::int16_t>(-i)});
        text << " FM 0x" << std::hex << (hyper ? 0x2000 + target : 0x1000 + target) << std::dec << ' ' << i * 4 << ' '
             << -i << (hyper ? " +HYPER_FM" : (i & 1) != 0 ? " +FLIP_X" : "");
      }
      text << " }\n";
    }
    for (int a = 0; a < 100; ++a) {
      data.Anims.push_back({20, static_cast<std::uint16_t>(data.AFrames.size())});
      text << "ANIM \"a" << a << "\" { 0x" << std::hex << (0x3000 + a) << std::dec;
      for (int i = 0; i < 20; ++i) {
        const int frame = (a * 20 + i) % kSpriteBenchFrames;
        data.AFrames.push_back({static_cast<std::uint16_t>(frame), 2, 0, 1, 1});
        text << " AF 0x" << std::hex << (0x2000 + frame) << std::dec << " 2 1 1";
      }
      text << " }\n";
    }
    text << "SPRITE_END\n";
    Text = text.str();
    Binary = (Folder / "bench.bsprite").string();
    data.Write(Binary);
  }
  ~SSpriteBenchFiles() {
    std::error_code error;
    std::filesystem::remove_all(Folder, error);
  }

  std::filesystem::path Folder = [] {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "lanthorn-sprite-bench";
    std::filesystem::create_directories(folder);
    return folder;
  }();
  std::string Binary;
  std::string Text;
};

SSpriteBenchFiles& SpriteBenchFiles() {
  static SSpriteBenchFiles files;
  return files;
}

void BM_SpriteLoadBinary2000Frames(benchmark::State& state) {
  const std::string& path = SpriteBenchFiles().Binary;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> files(new orvane::io::CTbxFileSystem());
  for (auto _ : state) {
    orvane::io::IReadFilePtr file = files->createAndOpenFile(path.c_str());
    CSprite sprite;
    benchmark::DoNotOptimize(sprite.LoadSpriteData(file));
  }
}
BENCHMARK(BM_SpriteLoadBinary2000Frames);

// The baseline: the same file read whole by one fread.
void BM_SpriteFreadBinary2000Frames(benchmark::State& state) {
  const std::string& path = SpriteBenchFiles().Binary;
  std::vector<char> buffer(std::filesystem::file_size(path));
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
  }
}
BENCHMARK(BM_SpriteFreadBinary2000Frames);

void BM_SpriteParseText2000Frames(benchmark::State& state) {
  const std::string& text = SpriteBenchFiles().Text;
  for (auto _ : state) {
    CSpriteLoad load;
    benchmark::DoNotOptimize(load.LoadText(text.data(), text.size()));
  }
}
BENCHMARK(BM_SpriteParseText2000Frames);

// The baseline: the same text split into whitespace-separated words.
void BM_SpriteTokeniseTextIstringstream(benchmark::State& state) {
  const std::string& text = SpriteBenchFiles().Text;
  for (auto _ : state) {
    std::istringstream in(text);
    std::string word;
    std::size_t words = 0;
    while (in >> word) ++words;
    benchmark::DoNotOptimize(words);
  }
}
BENCHMARK(BM_SpriteTokeniseTextIstringstream);

// The render device with a recording driver that keeps nothing, and one
// frame of 64 modules bound to a texture.
struct SSpritePaintSetUp : lanthorn::bench::SBenchSetUp {
  SSpritePaintSetUp() {
    Driver->Recording = false;
    Device.SetVideoDriver(Driver);
    sprite_test::SSpriteData data;
    for (int m = 0; m < 64; ++m) {
      data.Modules.push_back({0xFC, 0, 0, static_cast<std::int16_t>(m % 8 * 8), static_cast<std::int16_t>(m / 8 * 8), 8, 8});
      data.FModules.push_back({static_cast<std::uint16_t>(m), static_cast<std::uint8_t>(m & 1),
                               static_cast<std::int16_t>(m), static_cast<std::int16_t>(m / 2)});
    }
    data.Frames.push_back({64, 0, 0});
    // Read as a sprite file is, with the image count after the data.
    sprite_test::LoadAsFile(Sprite, data, {"sheet.tga"});
    Texture = Driver->getTextureManager()->addTexture(64, 64, "sheet.tga", 13, false);
    Sprite.BindTextures({Texture});
    // The frame must draw its 64 quads, or the timing measures nothing.
    Driver->Recording = true;
    Sprite.PaintFrame(0, 100.0f, 100.0f, 0, 255);
    Draws = Driver->Quads.size() == 64;
    Driver->Quads.clear();
    Driver->Recording = false;
  }
  ~SSpritePaintSetUp() { Device.SetVideoDriver(nullptr); }

  char Arg0[9] = "lanthorn";
  char* Argv[2] = {Arg0, nullptr};
  CMainOrvaneDevice Device{1, Argv};
  boost::intrusive_ptr<sprite_test::CSpriteRecordingDriver> Driver{new sprite_test::CSpriteRecordingDriver()};
  orvane::video::ITexturePtr Texture;
  CSprite Sprite;
  bool Draws = false;
  CSpriteClipScope Clip{1, orvane::core::rect<orvane::s32>(0, 0, 1024, 768)};
};

void BM_SpritePaintFrame64Modules10000(benchmark::State& state) {
  SSpritePaintSetUp& setUp = lanthorn::bench::KeptSetUp<SSpritePaintSetUp>();
  if (!setUp.Draws) {
    state.SkipWithError("the frame draws no quads");
    return;
  }
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) setUp.Sprite.PaintFrame(0, 100.0f, 100.0f, i & 1, 255);
}
BENCHMARK(BM_SpritePaintFrame64Modules10000)->Unit(benchmark::kMillisecond);

// The baseline: the same 64 quads a frame, drawn straight on the driver.
void BM_SpriteDirectQuads64x10000(benchmark::State& state) {
  SSpritePaintSetUp& setUp = lanthorn::bench::KeptSetUp<SSpritePaintSetUp>();
  const orvane::video::SColor white(255, 255, 255, 255);
  const orvane::video::SColor colors[4] = {white, white, white, white};
  const orvane::core::rect<orvane::s32>& clip = CSprite::GetClip();
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      for (int m = 0; m < 64; ++m) {
        const orvane::s32 x = 100 + m, y = 100 + m / 2;
        setUp.Driver->get2DMaterial(setUp.Texture.get(), true);
        setUp.Driver->draw2DImageQuad(orvane::core::rect<orvane::s32>(x, y, x + 8, y + 8),
                                      orvane::core::rect<orvane::s32>(m % 8 * 8, m / 8 * 8, m % 8 * 8 + 8, m / 8 * 8 + 8),
                                      colors, &clip);
      }
    }
  }
}
BENCHMARK(BM_SpriteDirectQuads64x10000)->Unit(benchmark::kMillisecond);

}  // namespace
