// The sprite model: binary sprite data read into its arrays, frame boxes,
// the three rectangle operations, texture binding and release, the refusal
// of broken data, and drawing on a driver that records the quads.
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "Lib2D/src/Lib2D/Sprite/SpriteLoad.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/debugger/profiler.h"
#include "spriteTestSupport.h"

namespace sprite_model_test {

using sprite_test::SSpriteData;

// The byte vector is gone when this returns, so whatever a test reads from the sprite afterwards
// has to come from storage the sprite keeps itself. Gives back the loader's code: 0 for success, a
// negative value for refused data.
int Load(CSprite& sprite, const SSpriteData& data) {
  const std::vector<std::uint8_t> bytes = data.Bytes();
  return sprite.LoadSpriteData(bytes.data(), bytes.size());
}

std::array<int, 4> Corners(const CSprite::Rect16& r) {
  return {r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y};
}

// Unlike Corners, the last two numbers are a width and a height: frame 1 of the shared sprite
// spans (-5, 1) to (18, 13) and comes out as -5, 1, 23, 12.
std::array<int, 4> Box(const CSprite& sprite, int frame) {
  int box[4];
  sprite.GetFrameBox(frame, box);
  return {box[0], box[1], box[2], box[3]};
}

// Eleven frames of three frame modules over four 8x8 modules: frame 0 holds
// modules 0 to 2 side by side, every later frame the frame before it 8 lower
// and modules 0 and 1; two animations run over the frames. Laid out in
// frame order, or with the runs stored backwards.
sprite_test::SSpriteData StackedFramesSprite(const std::vector<std::vector<sprite_test::SFModule>>& frames,
                                             bool backwards) {
  sprite_test::SSpriteData data;
  data.WriteImageCount = false;
  for (int m = 0; m < 4; ++m) data.Modules.push_back({0xFC, 0, 0, 0, 0, 8, 8});
  data.Frames.resize(frames.size());
  for (std::size_t n = 0; n < frames.size(); ++n) {
    // Only the order in which the runs are stored changes; each frame keeps its index, and its
    // start is the number of frame modules stored so far. With eleven runs of three, frame 1
    // starts at 3 going forwards, while backwards frame 10 starts at 0 and frame 0 at 30.
    const std::size_t f = backwards ? frames.size() - 1 - n : n;
    data.Frames[f] = {static_cast<std::uint8_t>(frames[f].size()), static_cast<std::uint16_t>(data.FModules.size()), 0};
    // Has to follow the line above, which takes the run's start from the size before the run is
    // added.
    data.FModules.insert(data.FModules.end(), frames[f].begin(), frames[f].end());
  }
  // Two animations over every frame, the second one backwards.
  data.Anims.resize(2);
  for (int n = 0; n < 2; ++n) {
    // The same for the animations: backwards, animation 1 is stored first. Whatever the storage
    // order, animation 0 plays the frames upwards and animation 1 downwards, so entry 0 of
    // animation 1 shows frame 10.
    const int a = backwards ? 1 - n : n;
    data.Anims[a] = {static_cast<std::uint8_t>(frames.size()), static_cast<std::uint16_t>(data.AFrames.size())};
    for (std::size_t i = 0; i < frames.size(); ++i)
      data.AFrames.push_back({static_cast<std::uint16_t>(a == 0 ? i : frames.size() - 1 - i), 1, 0, 0, 0});
  }
  return data;
}

std::vector<std::vector<sprite_test::SFModule>> StackedFrames() {
  // Flag 0x10 makes a frame module a hyper frame module, whose target is a frame and not a module.
  // Frame f therefore stands for a stack of f + 1 rows, 24 wide and 8 x (f + 1) high: frame 4 is
  // 40 high and frame 10 is 88.
  std::vector<std::vector<sprite_test::SFModule>> frames = {{{0, 0, 0, 0}, {1, 0, 8, 0}, {2, 0, 16, 0}}};
  for (int f = 1; f < 11; ++f)
    frames.push_back({{static_cast<std::uint16_t>(f - 1), 0x10, 0, 8}, {0, 0, 0, 0}, {1, 0, 8, 0}});
  return frames;
}

}  // namespace sprite_model_test

TEST(SpriteData, ZeroCountsLoadAnEmptySpriteWithAnEmptyBlock) {
  CSprite sprite;
  // A sprite without any element counts as sound data: the load returns 0 like any other success,
  // and with nothing to store the block is 0 bytes.
  sprite_test::SSpriteData empty;
  EXPECT_EQ(sprite_model_test::Load(sprite, empty), 0);
  EXPECT_EQ(sprite.GetModuleCount(), 0);
  EXPECT_EQ(sprite.GetFrameCount(), 0);
  EXPECT_EQ(sprite.GetAnimCount(), 0);
  EXPECT_EQ(sprite.GetDataSize(), 0u);
}

TEST(SpriteData, ArraysAreReadInPlaceWithSignedModulePositions) {
  sprite_test::SSpriteData data = sprite_test::ThreeFrameSprite();
  // The values need signed 16 bit reading: -300 does not fit a signed byte, and either number read
  // as unsigned would come out as a large positive one.
  data.Modules[2].X = -7;
  data.Modules[2].Y = -300;
  CSprite sprite;
  ASSERT_EQ(sprite_model_test::Load(sprite, data), 0);
  EXPECT_EQ(sprite.GetModuleCount(), 3);
  EXPECT_EQ(sprite.GetModuleWidth(0), 16);
  EXPECT_EQ(sprite.GetModuleHeight(1), 12);
  EXPECT_EQ(sprite.GetModuleColor(0), 0xFF00FF00u);
  EXPECT_EQ(sprite.GetModuleX(2), -7);
  EXPECT_EQ(sprite.GetModuleY(2), -300);
  EXPECT_EQ(sprite.GetFModuleOffsetX(1), -5);
  EXPECT_EQ(sprite.GetFModuleFlags(2), 0x10);
  EXPECT_EQ(sprite.GetFrameModuleCount(2), 2);
  EXPECT_EQ(sprite.GetAFrameFlags(0, 1), 1);
  EXPECT_EQ(sprite.GetAFrameOffsetX(0, 1), 3);
  EXPECT_EQ(sprite.GetAFrameOffsetY(0, 1), -4);
  EXPECT_EQ(sprite.GetAFrameTime(0, 1), 6);
  // First rectangles run over the frames' rectangle counts.
  EXPECT_EQ(sprite.GetFrameFirstRect(0), 0);
  // The data holds only rectangle counts, and the starts are their running sums. Frame 0 has no
  // rectangle, so frames 0 and 1 both start at 0; frame 1 has one, so frame 2 starts at 1.
  EXPECT_EQ(sprite.GetFrameFirstRect(1), 0);
  EXPECT_EQ(sprite.GetFrameFirstRect(2), 1);
  EXPECT_EQ(sprite.GetScaleX(), 1.0f);
  EXPECT_EQ(sprite.GetColor().color, 0xFFFFFFFFu);
}

TEST(SpriteData, EveryElementIsReadWhateverTheCountsFromMemoryAndFromAFile) {
  // Counts of modules, frame modules, frames, rectangles, animation frames
  // and animations: every remainder of four, so that arrays do and do not
  // end on four-byte boundaries.
  struct Case {
    int modules, fmodules, frames, rects, aframes, anims;
  };
  const Case cases[] = {{1, 1, 1, 1, 1, 1}, {3, 5, 2, 3, 6, 1}, {4, 8, 4, 4, 8, 4},
                        {6, 2, 7, 0, 3, 2}, {5, 0, 3, 2, 0, 0}, {2, 7, 1, 5, 9, 3}};
  // Rounds up to a multiple of four in whole numbers: 5 gives (5 + 3) / 4 * 4 = 8, while 4 stays 4
  // and 0 stays 0.
  const auto round4 = [](std::size_t bytes) { return (bytes + 3) / 4 * 4; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.modules) + " " + std::to_string(c.fmodules) + " " + std::to_string(c.frames) + " " +
                 std::to_string(c.rects) + " " + std::to_string(c.aframes) + " " + std::to_string(c.anims));
    sprite_test::SSpriteData data;
    data.ImageCount = 2;
    // Values differ from module to module, so that a read from the wrong place shows. Every third
    // type is 0xFD, images alternate between the two slots, and y falls below zero from module 4
    // on, where 1000 - 1200 is -200.
    for (int i = 0; i < c.modules; ++i)
      data.Modules.push_back({static_cast<std::uint8_t>(i % 3 == 2 ? 0xFD : 0xFC), static_cast<std::uint8_t>(i % 2),
                              0x01020304u * static_cast<std::uint32_t>(i + 1), static_cast<std::int16_t>(-7 * i - 1),
                              static_cast<std::int16_t>(1000 - 300 * i), static_cast<std::int16_t>(3 + i),
                              static_cast<std::int16_t>(5 + 2 * i)});
    // Flags are 0 or 1 and never 0x10, so each target is a module index, and the remainder by the
    // module count keeps it in range for every case.
    for (int k = 0; k < c.fmodules; ++k)
      data.FModules.push_back({static_cast<std::uint16_t>(k % c.modules), static_cast<std::uint8_t>(k % 2),
                               static_cast<std::int16_t>(3 * k - 10), static_cast<std::int16_t>(-k)});
    // Runs one after another; the last frame and animation take what is left.
    for (int f = 0, first = 0, rects = 0; f < c.frames; ++f) {
      // Whole-number division leaves a rest for the last frame: 5 frame modules over 2 frames are
      // split 2 and 3. With 2 over 7, the first six frames are empty and the last holds both.
      const int count = f + 1 < c.frames ? c.fmodules / c.frames : c.fmodules - first;
      const int rectCount = f + 1 < c.frames ? c.rects / c.frames : c.rects - rects;
      data.Frames.push_back({static_cast<std::uint8_t>(count), static_cast<std::uint16_t>(first),
                             static_cast<std::uint8_t>(rectCount)});
      first += count;
      rects += rectCount;
    }
    for (int r = 0; r < c.rects; ++r)
      data.Rects.push_back({static_cast<std::int16_t>(r), static_cast<std::int16_t>(-r), static_cast<std::int16_t>(10 + r),
                            static_cast<std::int16_t>(20 + r)});
    for (int k = 0; k < c.aframes; ++k)
      data.AFrames.push_back({static_cast<std::uint16_t>(k % c.frames), static_cast<std::uint8_t>(k + 1),
                              static_cast<std::uint8_t>(k % 4), static_cast<std::int16_t>(2 * k),
                              static_cast<std::int16_t>(-3 * k)});
    for (int a = 0, first = 0; a < c.anims; ++a) {
      const int count = a + 1 < c.anims ? c.aframes / c.anims : c.aframes - first;
      data.Anims.push_back({static_cast<std::uint8_t>(count), static_cast<std::uint16_t>(first)});
      first += count;
    }
    // The block: every array rounded up to four bytes (type, image; colour,
    // x, y, right, bottom; width, height; and so on).
    const std::size_t m = c.modules, fm = c.fmodules, f = c.frames, r = c.rects, af = c.aframes, a = c.anims;
    // For the first case, one of everything, modules take 36 bytes, frame modules 16, frames 24,
    // rectangles 16, animation frames 20 and animations 8, which is 120 in all. Each array is
    // rounded up by itself; rounding only the total would give 68.
    const std::size_t blockSize = 2 * round4(m) + 5 * 4 * m + 2 * round4(2 * m) + 3 * round4(2 * fm) + round4(fm) +
                                  2 * round4(f) + 2 * round4(2 * f) + 8 * f + 4 * round4(2 * r) + 3 * round4(2 * af) +
                                  2 * round4(af) + round4(a) + round4(2 * a);
    CSprite fromMemory, fromFile;
    ASSERT_EQ(sprite_model_test::Load(fromMemory, data), 0);
    // The image count after the arrays is read from where they end.
    ASSERT_EQ(sprite_test::LoadAsFile(fromFile, data, {"a.tga", "b.tga"}), 0);
    EXPECT_EQ(fromFile.GetImageCount(), 2);
    for (const CSprite* sprite : {&fromMemory, &fromFile}) {
      SCOPED_TRACE(sprite == &fromFile ? "from a file" : "from memory");
      EXPECT_EQ(sprite->GetDataSize(), blockSize);
      ASSERT_EQ(sprite->GetModuleCount(), c.modules);
      for (int i = 0; i < c.modules; ++i) {
        const sprite_test::SModule& e = data.Modules[i];
        EXPECT_EQ(sprite->GetModuleType(i), e.Type);
        EXPECT_EQ(sprite->GetModuleImage(i), e.Image);
        EXPECT_EQ(sprite->GetModuleColor(i), e.Color);
        EXPECT_EQ(sprite->GetModuleX(i), e.X);
        EXPECT_EQ(sprite->GetModuleY(i), e.Y);
        EXPECT_EQ(sprite->GetModuleWidth(i), e.Width);
        EXPECT_EQ(sprite->GetModuleHeight(i), e.Height);
        // Right and bottom wait for the textures.
        EXPECT_EQ(sprite->GetModuleRight(i), 0);
        EXPECT_EQ(sprite->GetModuleBottom(i), 0);
      }
      ASSERT_EQ(sprite->GetFModuleCount(), c.fmodules);
      for (int k = 0; k < c.fmodules; ++k) {
        const sprite_test::SFModule& e = data.FModules[k];
        EXPECT_EQ(sprite->GetFModuleTarget(k), e.Target);
        EXPECT_EQ(sprite->GetFModuleFlags(k), e.Flags);
        EXPECT_EQ(sprite->GetFModuleOffsetX(k), e.X);
        EXPECT_EQ(sprite->GetFModuleOffsetY(k), e.Y);
      }
      ASSERT_EQ(sprite->GetFrameCount(), c.frames);
      for (int i = 0, firstRect = 0; i < c.frames; ++i) {
        const sprite_test::SFrame& e = data.Frames[i];
        EXPECT_EQ(sprite->GetFrameModuleCount(i), e.FModules);
        EXPECT_EQ(sprite->GetFrameFirstFModule(i), e.First);
        EXPECT_EQ(sprite->GetFrameRectCount(i), e.Rects);
        EXPECT_EQ(sprite->GetFrameFirstRect(i), firstRect);
        firstRect += e.Rects;
      }
      ASSERT_EQ(sprite->GetRectCount(), c.rects);
      for (int i = 0; i < c.rects; ++i) {
        const sprite_test::SRect& e = data.Rects[i];
        int rect[4];
        sprite->GetReferenceRect(i, rect);
        EXPECT_EQ((std::array<int, 4>{rect[0], rect[1], rect[2], rect[3]}),
                  (std::array<int, 4>{e.X, e.Y, e.Width, e.Height}));
      }
      ASSERT_EQ(sprite->GetAFrameCount(), c.aframes);
      ASSERT_EQ(sprite->GetAnimCount(), c.anims);
      for (int n = 0; n < c.anims; ++n) {
        EXPECT_EQ(sprite->GetAnimFrameCount(n), data.Anims[n].AFrames);
        EXPECT_EQ(sprite->GetAnimFirstAFrame(n), data.Anims[n].First);
        for (int i = 0; i < data.Anims[n].AFrames; ++i) {
          const sprite_test::SAFrame& e = data.AFrames[data.Anims[n].First + i];
          EXPECT_EQ(sprite->GetAFrameFrame(n, i), e.Frame);
          EXPECT_EQ(sprite->GetAFrameTime(n, i), e.Time);
          EXPECT_EQ(sprite->GetAFrameFlags(n, i), e.Flags);
          EXPECT_EQ(sprite->GetAFrameOffsetX(n, i), e.X);
          EXPECT_EQ(sprite->GetAFrameOffsetY(n, i), e.Y);
        }
      }
    }
  }
}

TEST(SpriteData, LongFrameListsCountTheirRunsAndRectangles) {
  // 21 frames over 2 modules: frame f holds f % 3 frame modules right after
  // the frame before's and f % 4 reference rectangles.
  const auto build = [] {
    sprite_test::SSpriteData data;
    data.WriteImageCount = false;
    data.Modules = {{0xFC, 0, 0, 0, 0, 8, 8}, {0xFC, 0, 0, 8, 0, 8, 8}};
    // Seven rounds of 0, 1, 2 store 21 frame modules, and the rectangle counts add up to 30. The
    // changes below work against those totals: frame 20 starts at 19, so a count of 3 would end at
    // 22, and one more rectangle on frame 5 makes 31 counted. Frame 9 holds nothing, yet a start
    // of 40 is still refused.
    for (int f = 0; f < 21; ++f) {
      data.Frames.push_back({static_cast<std::uint8_t>(f % 3), static_cast<std::uint16_t>(data.FModules.size()),
                             static_cast<std::uint8_t>(f % 4)});
      for (int i = 0; i < f % 3; ++i) data.FModules.push_back({static_cast<std::uint16_t>(i), 0, 0, 0});
      for (int r = 0; r < f % 4; ++r) data.Rects.push_back({static_cast<std::int16_t>(f), 0, 1, 1});
    }
    return data;
  };
  struct Case {
    const char* name;
    void (*change)(sprite_test::SSpriteData&);
    int expected;
  };
  const Case cases[] = {
      {"runs one after another", [](sprite_test::SSpriteData&) {}, 0},
      // Frame 10 starts one frame module early: its run still lies inside.
      {"a run starting one frame module early", [](sprite_test::SSpriteData& s) { s.Frames[10].First -= 1; }, 0},
      {"a run starting past the frame modules", [](sprite_test::SSpriteData& s) { s.Frames[9].First = 40; }, -3},
      {"a run ending past the frame modules", [](sprite_test::SSpriteData& s) { s.Frames[20].FModules = 3; }, -3},
      {"more rectangles counted than stored", [](sprite_test::SSpriteData& s) { s.Frames[5].Rects = 2; }, -3},
      // 292 runs of 255 one after another, their starts cut to 16 bits past
      // 65,535: the first already ends past the stored frame modules.
      {"long runs one after another past the frame modules",
       [](sprite_test::SSpriteData& s) {
         s.Frames.clear();
         // 257 x 255 is 65,535 and still fits 16 bits; frame 258 would start at 65,790, which is
         // stored as 254.
         for (int f = 0; f < 292; ++f) s.Frames.push_back({255, static_cast<std::uint16_t>(f * 255 % 65536), 0});
       },
       -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sprite_test::SSpriteData data = build();
    c.change(data);
    CSprite sprite;
    ASSERT_EQ(sprite_model_test::Load(sprite, data), c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(sprite.GetFrameCount(), 0);
      continue;
    }
    ASSERT_EQ(sprite.GetFrameCount(), 21);
    // First rectangles: the rectangle counts of the frames before.
    for (int f = 0, first = 0; f < 21; first += f % 4, ++f) {
      // The loop adds f % 4 before it raises f, so first holds the counts of the frames before
      // this one.
      EXPECT_EQ(sprite.GetFrameFirstRect(f), first) << f;
      EXPECT_EQ(sprite.GetFrameFirstFModule(f), data.Frames[f].First) << f;
    }
  }
}

TEST(SpriteData, FrameBoxesCoverTheirModulesAndHyperFrames) {
  CSprite sprite;
  // Frame 2 in numbers: its hyper frame module puts frame 1 at (10, 0), and module 2, 4 x 4, sits
  // at (0, 20). The two together reach from (0, 1) to (28, 24), which gives the size 28 x 23.
  ASSERT_EQ(sprite_model_test::Load(sprite, sprite_test::ThreeFrameSprite()), 0);
  // No frame module: the low 16 bits of the start values.
  EXPECT_EQ(sprite_model_test::Box(sprite, 0), (std::array<int, 4>{0, 0, 0, 0}));
  // (2, 3)-(18, 11) and (-5, 1)-(5, 13).
  EXPECT_EQ(sprite_model_test::Box(sprite, 1), (std::array<int, 4>{-5, 1, 23, 12}));
  // Frame 1's box moved to (5, 1)-(28, 13), and (0, 20)-(4, 24).
  EXPECT_EQ(sprite_model_test::Box(sprite, 2), (std::array<int, 4>{0, 1, 28, 23}));
}

TEST(SpriteData, IgnoredModulesAreLeftOutOfTheBoxWhateverTheFlags) {
  sprite_test::SSpriteData data;
  // Both modules are of the ignored type 0xFD, so nothing is left to measure and the box stays at
  // zeros, although the frame has two frame modules with offsets.
  data.Modules = {{0xFD, 0, 0, 0, 0, 16, 16}, {0xFD, 0, 0, 4, 4, 8, 8}};
  data.FModules = {{0, 0, 5, 5}, {1, 0, -3, 2}};
  data.Frames = {{2, 0, 0}};
  // Flags 1 tells that the module types are valid. With 0 the modules pass as image modules, yet
  // IsIgnoredModule and the empty box still follow the stored type, so the two questions must be
  // kept apart.
  for (const std::uint16_t flags : {1, 0}) {
    SCOPED_TRACE(flags);
    data.Flags = flags;
    CSprite sprite;
    ASSERT_EQ(sprite_model_test::Load(sprite, data), 0);
    EXPECT_EQ(sprite_model_test::Box(sprite, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(sprite.IsIgnoredModule(0));
    // With the types not valid every module counts as an image module.
    EXPECT_EQ(sprite.IsImageModule(0), flags == 0);
  }
}

TEST(SpriteData, RectanglesFollowTheFlipFlags) {
  CSprite sprite;
  ASSERT_EQ(sprite_model_test::Load(sprite, sprite_test::ThreeFrameSprite()), 0);
  enum Op { FMODULE, FRAME, AFRAME };
  struct Case {
    const char* name;
    Op op;
    // index and i change meaning with op: a frame and a frame module in it for FMODULE, a frame
    // alone for FRAME, an animation and an entry of its run for AFRAME. The FMODULE call takes no
    // offset, so ox and oy stay 0 there.
    int index, i, flags, ox, oy;
    std::array<int, 4> expected;
  };
  // All cases start at (100, 50). Unflipped, frame 1 begins at 100 - 5 = 95 and ends 23 later at
  // 118; flipped in x it begins at 100 + 5 - 23 = 82. An offset is taken off, not added: 4 and -2
  // move the left edge to 91 and the top to 53.
  const Case cases[] = {
      {"module 0 in frame 1", FMODULE, 1, 0, 0, 0, 0, {102, 53, 118, 61}},
      {"module 0 flipped in x", FMODULE, 1, 0, 1, 0, 0, {82, 53, 98, 61}},
      {"module 0 flipped in y", FMODULE, 1, 0, 2, 0, 0, {102, 39, 118, 47}},
      {"module 0 flipped both ways", FMODULE, 1, 0, 3, 0, 0, {82, 39, 98, 47}},
      // The hyper frame module's own flags orient the frame it names.
      {"hyper frame module flipped in x", FMODULE, 2, 0, 1, 0, 0, {85, 51, 108, 63}},
      {"module flipped by its frame module only", FMODULE, 2, 1, 0, 0, 0, {100, 70, 104, 74}},
      {"frame 1", FRAME, 1, 0, 0, 0, 0, {95, 51, 118, 63}},
      {"frame 1 flipped in x", FRAME, 1, 0, 1, 0, 0, {82, 51, 105, 63}},
      {"frame 1 flipped in y", FRAME, 1, 0, 2, 0, 0, {95, 37, 118, 49}},
      {"frame 1 with an offset", FRAME, 1, 0, 0, 4, -2, {91, 53, 114, 65}},
      {"animation frame flipped by its own flags", AFRAME, 0, 1, 0, 0, 0, {75, 47, 103, 70}},
      {"animation frame flips cancel", AFRAME, 0, 1, 1, 0, 0, {97, 47, 125, 70}},
  };
  // The hyper frame module's flip moves only its position: 100 - 10 = 90, then frame 1 unmirrored
  // from 85 to 108. The animation's entry 1 has flag 1 and offset (3, -4) on frame 2, which is 28
  // wide: 100 + 3 - 28 = 75. Called with flag 1 as well, the flips cancel and the offset changes
  // side, 100 - 3 = 97.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSprite::Rect16 r;
    if (c.op == FMODULE)
      sprite.GetFModuleRect(r, c.index, c.i, 100, 50, c.flags);
    else if (c.op == FRAME)
      sprite.GetFrameRect(r, c.index, 100, 50, c.flags, c.ox, c.oy);
    else
      sprite.GetAFrameRect(r, c.index, c.i, 100, 50, c.flags, c.ox, c.oy);
    EXPECT_EQ(sprite_model_test::Corners(r), c.expected);
  }
}

// Three codes are told apart: -1 for a wrong magic, -2 for data that ends too soon and -3 for an
// index or a run outside its range. A hyper frame module may name only an earlier frame; that rule
// keeps a frame from holding itself, so following nested frames always comes to an end.
TEST(SpriteData, BrokenDataIsRefusedWithItsCode) {
  struct Case {
    const char* name;
    void (*change)(sprite_test::SSpriteData&);
    size_t cut;  // bytes taken off the end
    int expected;
  };
  const Case cases[] = {
      {"wrong magic", [](sprite_test::SSpriteData& s) { s.Magic = 0xA9D2; }, 0, -1},
      {"header cut short", [](sprite_test::SSpriteData&) {}, 1000, -2},
      {"arrays cut short", [](sprite_test::SSpriteData&) {}, 4, -2},
      {"module target at the module count", [](sprite_test::SSpriteData& s) { s.FModules[0].Target = 3; }, 0, -3},
      {"frame run past the frame modules", [](sprite_test::SSpriteData& s) { s.Frames[2].FModules = 3; }, 0, -3},
      {"frame starting past the frame modules", [](sprite_test::SSpriteData& s) { s.Frames[1].First = 9; }, 0, -3},
      {"hyper frame module naming its own frame", [](sprite_test::SSpriteData& s) { s.FModules[2].Target = 2; }, 0,
       -3},
      {"hyper frame module naming a later frame", [](sprite_test::SSpriteData& s) { s.FModules[0] = {2, 0x10, 0, 0}; },
       0, -3},
      {"animation frame naming a missing frame", [](sprite_test::SSpriteData& s) { s.AFrames[1].Frame = 3; }, 0, -3},
      {"animation run past its frames", [](sprite_test::SSpriteData& s) { s.Anims[0].AFrames = 3; }, 0, -3},
      {"more rectangles than stored", [](sprite_test::SSpriteData& s) { s.Frames[2].Rects = 1; }, 0, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sprite_test::SSpriteData data = sprite_test::ThreeFrameSprite();
    // Without the image count the arrays are the last thing in the data, so taking four bytes off
    // the end cuts into them and not into the count.
    data.WriteImageCount = false;
    c.change(data);
    std::vector<std::uint8_t> bytes = data.Bytes();
    // A header cut short keeps its magic.
    bytes.resize(c.cut < bytes.size() ? bytes.size() - c.cut : 3);
    CSprite sprite;
    EXPECT_EQ(sprite.LoadSpriteData(bytes.data(), bytes.size()), c.expected);
    EXPECT_EQ(sprite.GetModuleCount(), 0);
    EXPECT_EQ(sprite.GetFrameCount(), 0);
    // The same through an engine read file.
    CSprite fromFile;
    EXPECT_EQ(fromFile.LoadSpriteData(sprite_test::MemoryFile(bytes)), c.expected);
  }
}

TEST(SpriteData, EveryFrameModuleOfLongSpritesIsChecked) {
  using Frames = std::vector<std::vector<sprite_test::SFModule>>;
  struct Case {
    const char* name;
    void (*change)(Frames&);
    int expected;
    // With -1 no animation frame is touched. Frame 11 is one past the last frame; entry 9 lies
    // inside the run stored first, and entry 21 is the last of the 2 x 11 stored.
    int missingAFrame = -1;  // an animation frame made to name frame 11
  };
  const Case cases[] = {
      {"sound", [](Frames&) {}, 0},
      {"module target at the module count in a middle frame", [](Frames& f) { f[4][1].Target = 4; }, -3},
      {"module target at the module count in the last frame", [](Frames& f) { f[10][2].Target = 4; }, -3},
      {"hyper frame module naming its own frame", [](Frames& f) { f[6][0].Target = 6; }, -3},
      {"hyper frame module naming a later frame", [](Frames& f) { f[3][0].Target = 9; }, -3},
      {"hyper frame module after an empty frame", [](Frames& f) { f[5].clear(); }, 0},
      {"hyper frame module naming the next frame after an empty one",
       [](Frames& f) {
         f[5].clear();
         f[6][0].Target = 7;
       },
       -3},
      {"animation frame naming a missing frame", [](Frames&) {}, -3, 9},
      {"last animation frame naming a missing frame", [](Frames&) {}, -3, 21},
  };
  // Both layouts are tried because a check that leans on runs following each other in frame order
  // could pass with one of them and fail with the other.
  for (const bool backwards : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (backwards ? ", runs stored backwards" : ""));
      Frames frames = sprite_model_test::StackedFrames();
      c.change(frames);
      sprite_test::SSpriteData data = sprite_model_test::StackedFramesSprite(frames, backwards);
      if (c.missingAFrame >= 0) data.AFrames[c.missingAFrame].Frame = 11;
      const std::vector<std::uint8_t> bytes = data.Bytes();
      CSprite sprite;
      EXPECT_EQ(sprite.LoadSpriteData(bytes.data(), bytes.size()), c.expected);
      EXPECT_EQ(sprite.GetFrameCount(), c.expected == 0 ? 11 : 0);
    }
  }
}

TEST(SpriteData, LongSpritesMeasureTheirFramesThroughHyperFrames) {
  for (const bool backwards : {false, true}) {
    SCOPED_TRACE(backwards);
    const std::vector<std::uint8_t> bytes =
        sprite_model_test::StackedFramesSprite(sprite_model_test::StackedFrames(), backwards).Bytes();
    CSprite sprite;
    ASSERT_EQ(sprite.LoadSpriteData(bytes.data(), bytes.size()), 0);
    // Frame 10 measured first: its box needs the nine below it.
    CSprite::Rect16 r;
    // Eleven rows of 8 give 88, so the bottom is at 50 + 88 = 138. No other box was asked for
    // before, so the frames below have to be measured on the way.
    sprite.GetFrameRect(r, 10, 100, 50, 0, 0, 0);
    EXPECT_EQ(sprite_model_test::Corners(r), (std::array<int, 4>{100, 50, 124, 138}));
    EXPECT_EQ(sprite_model_test::Box(sprite, 0), (std::array<int, 4>{0, 0, 24, 8}));
    EXPECT_EQ(sprite_model_test::Box(sprite, 4), (std::array<int, 4>{0, 0, 24, 40}));
    // Loaded again with frame 0 narrower: the boxes follow the new data.
    std::vector<std::vector<sprite_test::SFModule>> frames = sprite_model_test::StackedFrames();
    // Removes module 2 from frame 0 and with it the 8 pixels it added on the right. Frame 4 goes
    // from 24 to 16 wide through its chain of hyper frame modules, so boxes measured before the
    // second load may not be reused.
    frames[0].pop_back();
    const std::vector<std::uint8_t> narrower = sprite_model_test::StackedFramesSprite(frames, backwards).Bytes();
    ASSERT_EQ(sprite.LoadSpriteData(narrower.data(), narrower.size()), 0);
    EXPECT_EQ(sprite_model_test::Box(sprite, 0), (std::array<int, 4>{0, 0, 16, 8}));
    EXPECT_EQ(sprite_model_test::Box(sprite, 4), (std::array<int, 4>{0, 0, 16, 40}));
  }
}

TEST(SpriteData, TextureNamesCountTheImagesAndCheckTheModules) {
  struct Case {
    const char* name;
    std::uint16_t imageCount;
    std::uint8_t image;
    bool writeCount;
    int expected;
  };
  const Case cases[] = {
      {"one image", 1, 0, true, 0},
      {"count differs from the names", 2, 0, true, -3},
      {"module names an image past the slots", 1, 1, true, -3},
      {"count missing", 1, 0, false, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sprite_test::SSpriteData data = sprite_test::ThreeFrameSprite();
    data.ImageCount = c.imageCount;
    data.WriteImageCount = c.writeCount;
    data.Modules[1].Image = c.image;
    // SetTextureNames gets the same file object that LoadSpriteData has just read and takes the
    // image count from where the arrays ended. The two calls must come in this order on one file,
    // without a move of the position in between.
    const orvane::io::IReadFilePtr file = sprite_test::MemoryFile(data.Bytes());
    CSprite sprite;
    ASSERT_EQ(sprite.LoadSpriteData(file), 0);
    // A count that differs from the names, or a module whose image has no slot, gives -3; a count
    // that cannot be read gives -2. The names are kept in each case, and naming textures does not
    // yet count as using them.
    EXPECT_EQ(sprite.SetTextureNames(file, {"s.tga"}, true), c.expected);
    EXPECT_EQ(sprite.GetTextureNames(), std::vector<std::string>{"s.tga"});
    EXPECT_EQ(sprite.GetTextureUsers(), 0);
  }
}

namespace sprite_model_test {

// A sprite of the shared fixture with a texture of the null driver's
// texture manager.
class SpriteTexturesTest : public ::testing::Test {
 protected:
  // The sprite has a texture name but nothing bound, and the texture is registered with the
  // manager under that name. Two references exist from here on, the manager's and mTexture; the
  // tests on release count on that.
  void SetUp() override {
    ASSERT_EQ(sprite_test::LoadAsFile(mSprite, sprite_test::ThreeFrameSprite(), {"sheet.tga"}), 0);
    mTexture = mDriver->getTextureManager()->addTexture(32, 16, "sheet.tga", 13, false);
    ASSERT_TRUE(mTexture);
  }
  void TearDown() override { mDriver->getTextureManager()->removeAll(); }
  bool Registered() const { return bool(mDriver->getTextureManager()->getTexture("sheet.tga")); }

  // Declared first and so destroyed last: the sprite and mTexture let go of their textures while
  // the driver still lives.
  boost::intrusive_ptr<sprite_test::CSpriteRecordingDriver> mDriver{new sprite_test::CSpriteRecordingDriver()};
  orvane::video::ITexturePtr mTexture;
  CSprite mSprite;
};

}  // namespace sprite_model_test

using SpriteTexturesTest = sprite_model_test::SpriteTexturesTest;

TEST_F(SpriteTexturesTest, SecondBindCountsAndLeavesTheModuleCornersAlone) {
  EXPECT_EQ(mSprite.GetModuleRight(1), 0);
  // The first bind returns 0 and works out the corners from position and size: module 1 starts at
  // x = 16 and is 10 wide, so its right edge is 26.
  EXPECT_EQ(mSprite.BindTextures({mTexture}), 0);
  EXPECT_EQ(mSprite.GetModuleRight(1), 26);
  EXPECT_EQ(mSprite.GetModuleBottom(1), 12);
  EXPECT_EQ(mSprite.GetTexture(0).get(), mTexture.get());
  // With textures already bound, even an empty list is accepted: the call only raises the count of
  // users and returns 1.
  EXPECT_EQ(mSprite.BindTextures({}), 1);
  EXPECT_EQ(mSprite.GetModuleRight(1), 26);
  EXPECT_EQ(mSprite.GetTextureUsers(), 2);
}

TEST_F(SpriteTexturesTest, SecondUnloadReleasesTheTexturesThroughTheManager) {
  mSprite.BindTextures({mTexture});
  mSprite.BindTextures({mTexture});
  // Gives up the test's own reference. With only the manager and the sprite left, the last unload
  // decides whether the texture goes.
  mTexture = nullptr;
  mSprite.UnloadTextures();
  EXPECT_TRUE(mSprite.HasTextures());
  EXPECT_TRUE(Registered());
  mSprite.UnloadTextures();
  EXPECT_FALSE(mSprite.HasTextures());
  EXPECT_EQ(mSprite.GetTextureUsers(), 0);
  // Nobody else held it: the manager let it go.
  EXPECT_FALSE(Registered());
  // A further unload does nothing.
  mSprite.UnloadTextures();
  EXPECT_EQ(mSprite.GetTextureUsers(), 0);
}

TEST_F(SpriteTexturesTest, DestroyingASpriteWithThreeUsersReleasesAtOnce) {
  auto* sprite = new CSprite();
  ASSERT_EQ(sprite_test::LoadAsFile(*sprite, sprite_test::ThreeFrameSprite(), {"sheet.tga"}), 0);
  for (int i = 0; i < 3; ++i) sprite->BindTextures({mTexture});
  EXPECT_EQ(sprite->GetTextureUsers(), 3);
  // One for the manager, one for mTexture and a single one for the sprite: further users raise the
  // sprite's count, not the texture's. Deletion gives that one back without waiting for three
  // unloads.
  EXPECT_EQ(mTexture->getReferenceCount(), 3);
  delete sprite;
  EXPECT_EQ(mTexture->getReferenceCount(), 2);
}

namespace sprite_model_test {

// Drawing on the recording driver, as the render device's driver.
class SpriteDrawingTest : public SpriteTexturesTest {
 protected:
  // The base loads the sprite and makes the texture, so it runs first; the bind needs both.
  // TearDown goes the other way round and takes the driver from the device before the textures are
  // removed.
  void SetUp() override {
    SpriteTexturesTest::SetUp();
    mDevice.SetVideoDriver(mDriver);
    ASSERT_EQ(mSprite.BindTextures({mTexture}), 0);
  }
  void TearDown() override {
    mDevice.SetVideoDriver(nullptr);
    SpriteTexturesTest::TearDown();
  }
  // Destination, then source corners.
  std::vector<std::array<int, 8>> Quads() const {
    std::vector<std::array<int, 8>> out;
    for (const sprite_test::SQuad& q : mDriver->Quads)
      out.push_back({q.Destination.UpperLeftCorner.X, q.Destination.UpperLeftCorner.Y, q.Destination.LowerRightCorner.X,
                     q.Destination.LowerRightCorner.Y, q.Source.UpperLeftCorner.X, q.Source.UpperLeftCorner.Y,
                     q.Source.LowerRightCorner.X, q.Source.LowerRightCorner.Y});
    return out;
  }

  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice{1, mArgv};
  // Gives the drawing tests a known clip and puts the earlier one back when the fixture goes, so
  // the clip, which sprites share through static functions, does not leak into other tests.
  CSpriteClipScope mClip{1, orvane::core::rect<orvane::s32>(0, 0, 640, 480)};
};

}  // namespace sprite_model_test

using SpriteDrawingTest = sprite_model_test::SpriteDrawingTest;

TEST_F(SpriteDrawingTest, FramesDrawTheirModulesAsQuads) {
  using Quad = std::array<int, 8>;
  struct Case {
    const char* name;
    int frame, flags;
    std::vector<Quad> expected;
  };
  // Painting mirrors about the paint position. In frame 2 flipped, the hyper frame module moves to
  // 100 - 10 = 90 and hands the flip on, so module 0 lands at 90 - 2 - 16 = 72. Module 2's own
  // flip and the paint's cancel, hence its source runs left to right again.
  const Case cases[] = {
      {"a frame without modules", 0, 0, {}},
      // Exactly the modules' sizes at integer positions.
      {"frame 1", 1, 0, {{102, 53, 118, 61, 0, 0, 16, 8}, {95, 51, 105, 63, 16, 0, 26, 12}}},
      // Mirrored: offset 2 and width 16 put module 0 at 100 - 18, sampled
      // right to left.
      {"frame 1 flipped in x", 1, 1, {{82, 53, 98, 61, 16, 0, 0, 8}, {95, 51, 105, 63, 26, 0, 16, 12}}},
      {"frame 1 flipped in y", 1, 2, {{102, 39, 118, 47, 0, 8, 16, 0}, {95, 37, 105, 49, 16, 12, 26, 0}}},
      // The hyper frame module draws frame 1 at 110 with flags 0 ^ 0x10; the
      // frame module's own flip samples module 2 mirrored.
      {"frame 2",
       2,
       0,
       {{112, 53, 128, 61, 0, 0, 16, 8}, {105, 51, 115, 63, 16, 0, 26, 12}, {100, 70, 104, 74, 4, 8, 0, 12}}},
      // Flipped: frame 1 at 90 drawn with flags 1 ^ 0x10.
      {"frame 2 flipped in x",
       2,
       1,
       {{72, 53, 88, 61, 16, 0, 0, 8}, {85, 51, 95, 63, 26, 0, 16, 12}, {96, 70, 100, 74, 0, 8, 4, 12}}},
      {"a frame past the count", 3, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mDriver->Quads.clear();
    mSprite.PaintFrame(c.frame, 100, 50, c.flags, 255);
    EXPECT_EQ(Quads(), c.expected);
  }
}

TEST_F(SpriteDrawingTest, MirroredModuleLandsItsWidthAndOffsetToTheLeft) {
  sprite_test::SSpriteData data;
  // The module sits at (4, 2) in the texture, away from its corner, so the mirrored source has to
  // run from 4 + 16 = 20 back to 4 while the rows stay 2 to 10.
  data.Modules = {{0xFC, 0, 0, 4, 2, 16, 8}};
  data.FModules = {{0, 0, 10, 0}};
  data.Frames = {{1, 0, 0}};
  CSprite sprite;
  ASSERT_EQ(sprite_test::LoadAsFile(sprite, data, {"sheet.tga"}), 0);
  sprite.BindTextures({mTexture});
  sprite.PaintFrame(0, 100.0f, 40.0f, 1, 255);
  ASSERT_EQ(mDriver->Quads.size(), 1u);
  // x - 26, sampled from the module's right edge to its left.
  EXPECT_EQ(Quads()[0], (std::array<int, 8>{74, 40, 90, 48, 20, 2, 4, 10}));
}

TEST_F(SpriteDrawingTest, AlphaReplacesTheColoursAlphaAndPicksTheMaterial) {
  // An alpha of 200 in the sprite's colour tells replacing from multiplying: drawn at 128 the
  // corners must hold 128, where a product would be about 100. At 255 the opaque material is
  // chosen in spite of the 200.
  mSprite.SetColor(orvane::video::SColor(200, 10, 20, 30));
  struct Case {
    int alpha;
    bool opaque;
  };
  for (const Case& c : {Case{255, true}, Case{0, false}, Case{128, false}}) {
    SCOPED_TRACE(c.alpha);
    mDriver->Quads.clear();
    mSprite.DrawModule(0, 5.0f, 6.0f, 0, c.alpha);
    ASSERT_EQ(mDriver->Quads.size(), 1u);
    // The alpha replaced, red, green and blue kept, on all four corners.
    for (const orvane::video::SColor& corner : mDriver->Quads[0].Colors)
      EXPECT_EQ(corner, orvane::video::SColor(static_cast<orvane::u32>(c.alpha), 10, 20, 30));
    EXPECT_EQ(mDriver->Quads[0].Opaque, c.opaque);
    EXPECT_EQ(mDriver->Quads[0].Texture, mTexture.get());
  }
  // White stays white at 255.
  mSprite.SetColor(orvane::video::SColor(255, 255, 255, 255));
  mDriver->Quads.clear();
  mSprite.DrawModule(0, 5.0f, 6.0f, 0, 255);
  ASSERT_EQ(mDriver->Quads.size(), 1u);
  EXPECT_EQ(mDriver->Quads[0].Colors[0].color, 0xFFFFFFFFu);
}

TEST_F(SpriteDrawingTest, IgnoredAndNonImageModulesDrawNothing) {
  sprite_test::SSpriteData data;
  // Of these five types only 0xFC is drawn; the four others must leave no quad although the
  // texture is bound and they have a size.
  data.Modules = {{0xFD, 0, 0, 0, 0, 4, 4}, {0xFE, 0, 0, 0, 0, 4, 4}, {0xFA, 0, 0, 0, 0, 4, 4},
                  {0xF9, 0, 0, 0, 0, 4, 4}, {0xFC, 0, 0, 0, 0, 4, 4}};
  CSprite sprite;
  ASSERT_EQ(sprite_test::LoadAsFile(sprite, data, {"sheet.tga"}), 0);
  // Before the textures are bound nothing is drawn either.
  sprite.DrawModule(4, 0.0f, 0.0f, 0, 255);
  EXPECT_TRUE(mDriver->Quads.empty());
  sprite.BindTextures({mTexture});
  for (int module = 0; module < 5; ++module) sprite.DrawModule(module, 0.0f, 0.0f, 0, 255);
  EXPECT_EQ(mDriver->Quads.size(), 1u);
}

TEST_F(SpriteDrawingTest, ClipScopeSetsTheClipAndPutsItBack) {
  const orvane::core::rect<orvane::s32> outer = CSprite::GetClip();
  {
    CSpriteClipScope scope(1, orvane::core::rect<orvane::s32>(10, 20, 110, 220));
    EXPECT_EQ(CSprite::GetClip(), orvane::core::rect<orvane::s32>(10, 20, 110, 220));
    mSprite.DrawModule(0, 0.0f, 0.0f, 0, 255);
    ASSERT_EQ(mDriver->Quads.size(), 1u);
    EXPECT_TRUE(mDriver->Quads[0].Clipped);
    EXPECT_EQ(mDriver->Quads[0].Clip, orvane::core::rect<orvane::s32>(10, 20, 110, 220));
    {
      // With 0 as its first argument the scope changes nothing, either on entry or on leaving, so
      // the clip of the scope around it stays in force.
      CSpriteClipScope unchanged(0, orvane::core::rect<orvane::s32>(1, 1, 2, 2));
      EXPECT_EQ(CSprite::GetClip(), orvane::core::rect<orvane::s32>(10, 20, 110, 220));
    }
    EXPECT_EQ(CSprite::GetClip(), orvane::core::rect<orvane::s32>(10, 20, 110, 220));
  }
  EXPECT_EQ(CSprite::GetClip(), outer);
}

TEST_F(SpriteDrawingTest, TextShapeModulesAreNotImagesAndDrawNothing) {
  // Module types of a sprite text are positions in its type table: 0 IMAGE,
  // 1 RECT, 2 FILL_RECT, 3 ARC, 5 MARKER, 6 TRIANGLE. The colours' low
  // bytes are 0, the slot of the one texture, so a shape read as an image
  // would sample it.
  const std::string text = R"(VERSION 1
IMAGE 0x0 "sheet.png"
MODULES {
  MD 0x1000 MD_IMAGE 0, 0, 0, 16, 8
  MD 0x1001 MD_RECT 0xFF000000, 8, 8
  MD 0x1002 MD_FILL_RECT 0xFF00FF00 4 4
  MD 0x1003 MD_ARC 0x00000000, 6, 6, 0, 90
  MD 0x1004 MD_MARKER 0x11223300 2 2
  MD 0x1005 MD_TRIANGLE 0x0 1 2 3 4
}
FRAME "all" { 0x2000 FM 0x1000 0 0 FM 0x1001 1 1 FM 0x1002 2 2 FM 0x1003 3 3 FM 0x1004 4 4 FM 0x1005 5 5 }
SPRITE_END
)";
  CSpriteLoad load;
  ASSERT_EQ(load.LoadText(text.data(), text.size()), 0);
  CSprite sprite;
  ASSERT_EQ(sprite.LoadSpriteData(load), 0);
  // No file is passed, so there is no stored image count to compare with; the list of names alone
  // sets the number of images.
  ASSERT_EQ(sprite.SetTextureNames(nullptr, {"sheet.tga"}, false), 0);
  EXPECT_TRUE(sprite.IsImageModule(0));
  for (int module = 1; module < 6; ++module) {
    SCOPED_TRACE(module);
    EXPECT_FALSE(sprite.IsImageModule(module));
    // The shapes are not ignored modules either, so skipping the ignored ones alone would not keep
    // them from being drawn.
    EXPECT_FALSE(sprite.IsIgnoredModule(module));
  }
  ASSERT_EQ(sprite.BindTextures({mTexture}), 0);
  sprite.PaintFrame(0, 100.0f, 50.0f, 0, 255);
  for (int module = 1; module < 6; ++module) sprite.DrawModule(module, 0.0f, 0.0f, 0, 255);
  // Only the image module, at its own size.
  EXPECT_EQ(Quads(), (std::vector<std::array<int, 8>>{{100, 50, 116, 58, 0, 0, 16, 8}}));
}

TEST_F(SpriteDrawingTest, PositionsOffTheWholeNumbersAreTruncatedTowardZero) {
  using Quad = std::array<int, 8>;
  struct Case {
    const char* name;
    int frame;
    float x, y;
    int flags;
    std::vector<Quad> expected;
  };
  // The far corner is worked out from the uncut position and then cut by itself. Below zero this
  // makes a quad narrower: -8.5 and 7.5 become -8 and 7, 15 pixels for a module of 16.
  const Case cases[] = {
      // Module 0 at 102.5, 53.75 and module 1 at 95.5, 51.75: each corner cut.
      {"frame 1 at halves", 1, 100.5f, 50.75f, 0, {{102, 53, 118, 61, 0, 0, 16, 8}, {95, 51, 105, 63, 16, 0, 26, 12}}},
      // Mirrored: 100.5 - 2 - 16 = 82.5 and 100.5 + 5 - 10 = 95.5.
      {"frame 1 flipped at halves",
       1,
       100.5f,
       50.75f,
       1,
       {{82, 53, 98, 61, 16, 0, 0, 8}, {95, 51, 105, 63, 26, 0, 16, 12}}},
      // Below zero toward zero: -8.5 gives -8 and -8.5 + 16 gives 7.
      {"frame 1 below zero", 1, -10.5f, 0.0f, 0, {{-8, 3, 7, 11, 0, 0, 16, 8}, {-15, 1, -5, 13, 16, 0, 26, 12}}},
      // The hyper frame module draws frame 1 from 110.5 and 50.75 cut to 110
      // and 50; module 2 lands at 100.5, 70.75.
      {"frame 2 at halves",
       2,
       100.5f,
       50.75f,
       0,
       {{112, 53, 128, 61, 0, 0, 16, 8}, {105, 51, 115, 63, 16, 0, 26, 12}, {100, 70, 104, 74, 4, 8, 0, 12}}},
      // Far out, still whole numbers a float holds exactly.
      {"frame 1 far out",
       1,
       5000000.0f,
       0.0f,
       0,
       {{5000002, 3, 5000018, 11, 0, 0, 16, 8}, {4999995, 1, 5000005, 13, 16, 0, 26, 12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mDriver->Quads.clear();
    mSprite.PaintFrame(c.frame, c.x, c.y, c.flags, 255);
    EXPECT_EQ(Quads(), c.expected);
  }
}

TEST_F(SpriteDrawingTest, FramesFollowTheirTexturesAsTheyChange) {
  // Paints once so that anything the sprite keeps for repainting this frame refers to the first
  // texture; the later paints show whether it is dropped when the textures change.
  mSprite.PaintFrame(1, 100, 50, 0, 255);
  ASSERT_EQ(mDriver->Quads.size(), 2u);
  EXPECT_EQ(mDriver->Quads[0].Texture, mTexture.get());
  // Released: nothing to sample, nothing drawn.
  mSprite.UnloadTextures();
  mDriver->Quads.clear();
  mSprite.PaintFrame(1, 100, 50, 0, 255);
  EXPECT_TRUE(mDriver->Quads.empty());
  // Bound again to another texture: the frame samples that one.
  const orvane::video::ITexturePtr other = mDriver->getTextureManager()->addTexture(32, 16, "other.tga", 13, false);
  ASSERT_EQ(mSprite.BindTextures({other}), 0);
  mSprite.PaintFrame(1, 100, 50, 0, 255);
  ASSERT_EQ(mDriver->Quads.size(), 2u);
  EXPECT_EQ(mDriver->Quads[0].Texture, other.get());
  EXPECT_EQ(mDriver->Quads[1].Texture, other.get());
}

TEST_F(SpriteDrawingTest, EveryQuadSamplesItsOwnImageAsFramesAreDrawnAgain) {
  // Modules on images 0, 0, 1, 0, 1, 1: the quads change texture between
  // runs of one image.
  sprite_test::SSpriteData data;
  data.ImageCount = 2;
  // Neighbours 0 and 1, and 4 and 5, share an image; from 1 to 4 each step changes it. Both
  // staying on a texture and switching have to work.
  const int images[] = {0, 0, 1, 0, 1, 1};
  for (int m = 0; m < 6; ++m) {
    data.Modules.push_back({0xFC, static_cast<std::uint8_t>(images[m]), 0, static_cast<std::int16_t>(4 * m), 0, 4, 4});
    data.FModules.push_back({static_cast<std::uint16_t>(m), 0, static_cast<std::int16_t>(10 * m), 0});
  }
  data.Frames = {{6, 0, 0}};
  CSprite sprite;
  ASSERT_EQ(sprite_test::LoadAsFile(sprite, data, {"a.tga", "b.tga"}), 0);
  const orvane::video::ITexturePtr second = mDriver->getTextureManager()->addTexture(32, 16, "b.tga", 13, false);
  ASSERT_EQ(sprite.BindTextures({mTexture, second}), 0);
  const orvane::video::ITexture* textures[] = {mTexture.get(), second.get()};
  // Drawn twice, the second time after another drawer made the untextured
  // material current: each quad still samples its module's image.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    mDriver->Quads.clear();
    sprite.PaintFrame(0, 100, 50, 0, 255);
    ASSERT_EQ(mDriver->Quads.size(), 6u);
    for (int m = 0; m < 6; ++m) {
      EXPECT_EQ(mDriver->Quads[m].Texture, textures[images[m]]) << m;
      EXPECT_EQ(mDriver->Quads[m].Destination.UpperLeftCorner.X, 100 + 10 * m);
    }
    // Leaves a material behind that samples nothing, so the second pass fails if the sprite takes
    // its last material for still current.
    mDriver->get2DMaterial(nullptr, true);
  }
}

namespace sprite_model_test {

// The labels of the profiler scopes begun while it lives.
class SpriteScopeRecorder {
 public:
  // The profiler gets this object's address as its user pointer, which is why copying is deleted
  // and why the destructor takes the callbacks away before Labels is destroyed. It clears them
  // outright and restores nothing, so recorders must not overlap.
  SpriteScopeRecorder() {
    tbx::debugger::Profiler::GetInstance().SetCallbacks(
        [](const tbx::debugger::ProfilerEvent& event, int, void* user) {
          static_cast<SpriteScopeRecorder*>(user)->Labels.emplace_back(event.label);
        },
        [](int, void*) {}, this);
  }
  ~SpriteScopeRecorder() { tbx::debugger::Profiler::GetInstance().SetCallbacks(nullptr, nullptr, nullptr); }
  SpriteScopeRecorder(const SpriteScopeRecorder&) = delete;
  SpriteScopeRecorder& operator=(const SpriteScopeRecorder&) = delete;

  std::vector<std::string> Labels;
};

}  // namespace sprite_model_test

TEST_F(SpriteDrawingTest, ProfilerScopesNameEachFrameAndModuleDrawn) {
  tbx::debugger::ProfilerCategory& category = tbx::debugger::DefaultCategory();
  const bool wasEnabled = category.IsEnabled();
  category.SetEnabled(true);
  // Painted once before anyone looks, then again while scopes are seen.
  mSprite.PaintFrame(2, 100, 50, 0, 255);
  // The first paint lets the sprite keep what it wants for repainting; the second, with scopes
  // watched, must still open a scope for each frame and module and send the same quads.
  mDriver->Quads.clear();
  std::vector<std::string> labels;
  {
    sprite_model_test::SpriteScopeRecorder recorder;
    mSprite.PaintFrame(2, 100, 50, 0, 255);
    // Copied out while the recorder lives, since it and its list end with the block; the category
    // is then reset before the checks run.
    labels = recorder.Labels;
  }
  category.SetEnabled(wasEnabled);
  // Frame 2, the frame 1 its hyper frame module draws with its two modules,
  // then frame 2's own module.
  EXPECT_EQ(labels, (std::vector<std::string>{"CSprite::PaintFrame", "CSprite::PaintFrame", "CSprite::DrawModule",
                                              "CSprite::DrawModule", "CSprite::DrawModule"}));
  EXPECT_EQ(mDriver->Quads.size(), 3u);
}

// Frame 0 is one 2 x 2 module, frame 1 holds frame 0 255 times and frame 2
// holds frame 1 255 times: 255 x 255 quads.
static sprite_test::SSpriteData SpriteTestCrowdedData() {
  // 255 is the largest count a frame can store in its 8 bits, so two levels of nesting over one
  // module cannot give more quads. Frame 1's run starts at 1 and frame 2's at 256, which leaves
  // 511 frame modules in all.
  sprite_test::SSpriteData crowded;
  crowded.Modules = {{0xFC, 0, 0, 0, 0, 2, 2}};
  crowded.FModules.push_back({0, 0, 0, 0});
  crowded.Frames.push_back({1, 0, 0});
  for (int f = 1; f <= 2; ++f) {
    crowded.Frames.push_back({255, static_cast<std::uint16_t>(crowded.FModules.size()), 0});
    for (int i = 0; i < 255; ++i)
      crowded.FModules.push_back({static_cast<std::uint16_t>(f - 1), 0x10, static_cast<std::int16_t>(i), 0});
  }
  return crowded;
}

TEST_F(SpriteDrawingTest, DeepAndCrowdedHyperFramesDrawInFull) {
  using Quad = std::array<int, 8>;
  // 70 frames each holding the one before at 32,000 to the right: module 0
  // ends 70 x 32,000 = 2,240,000 to the right of the paint position.
  sprite_test::SSpriteData far;
  far.Modules = {{0xFC, 0, 0, 0, 0, 16, 8}};
  far.FModules.push_back({0, 0, 0, 0});
  far.Frames.push_back({1, 0, 0});
  for (int f = 1; f <= 70; ++f) {
    // A single offset of 32,000 still fits 16 bits but two of them do not, so the positions must
    // be summed in a wider type. Frame f's run is the single entry f, as entry 0 belongs to frame
    // 0.
    far.FModules.push_back({static_cast<std::uint16_t>(f - 1), 0x10, 32000, 0});
    far.Frames.push_back({1, static_cast<std::uint16_t>(f), 0});
  }
  CSprite farSprite;
  ASSERT_EQ(sprite_test::LoadAsFile(farSprite, far, {"sheet.tga"}), 0);
  ASSERT_EQ(farSprite.BindTextures({mTexture}), 0);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    mDriver->Quads.clear();
    farSprite.PaintFrame(70, 10, 20, 0, 255);
    EXPECT_EQ(Quads(), (std::vector<Quad>{{2240010, 20, 2240026, 28, 0, 0, 16, 8}}));
  }

  // Frame 3 holds frame 2 twice: 2 x 255 x 255 quads.
  sprite_test::SSpriteData crowded = SpriteTestCrowdedData();
  crowded.Frames.push_back({2, static_cast<std::uint16_t>(crowded.FModules.size()), 0});
  crowded.FModules.push_back({2, 0x10, 0, 0});
  crowded.FModules.push_back({2, 0x10, 0, 100});
  CSprite crowdedSprite;
  ASSERT_EQ(sprite_test::LoadAsFile(crowdedSprite, crowded, {"sheet.tga"}), 0);
  ASSERT_EQ(crowdedSprite.BindTextures({mTexture}), 0);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    mDriver->Quads.clear();
    crowdedSprite.PaintFrame(3, 0, 0, 0, 255);
    ASSERT_EQ(mDriver->Quads.size(), 2u * 255u * 255u);
    // The last: frame 2 at (0, 100), its last frame 1 at 254, that one's
    // last frame 0 at 254 + 254.
    EXPECT_EQ(Quads().back(), (Quad{508, 100, 510, 102, 0, 0, 2, 2}));
  }
}

// Twenty frames each drawing 255 x 255 quads: every paint draws them all,
// while what the sprite keeps for later paints stays within its bound.
TEST_F(SpriteDrawingTest, ManyCrowdedFramesKeepABoundedNumberOfQuads) {
  sprite_test::SSpriteData crowded = SpriteTestCrowdedData();
  for (int f = 0; f < 20; ++f) {
    crowded.Frames.push_back({1, static_cast<std::uint16_t>(crowded.FModules.size()), 0});
    // Each added frame holds frame 2 once, f pixels lower, so no two of the twenty have the same
    // quads.
    crowded.FModules.push_back({2, 0x10, 0, static_cast<std::int16_t>(f)});
  }
  CSprite sprite;
  ASSERT_EQ(sprite_test::LoadAsFile(sprite, crowded, {"sheet.tga"}), 0);
  ASSERT_EQ(sprite.BindTextures({mTexture}), 0);
  for (int pass = 0; pass < 2; ++pass) {
    for (int frame = 3; frame < 23; ++frame) {
      SCOPED_TRACE(frame);
      mDriver->Quads.clear();
      sprite.PaintFrame(frame, 0, 0, 0, 255);
      ASSERT_EQ(mDriver->Quads.size(), 255u * 255u);
    }
  }
  // Twenty frames of 65,025 quads make 1,300,500, more than the bound of 1,048,576, so the sprite
  // cannot keep them all. The first check makes sure that it keeps some, and the full counts above
  // that the rest are still drawn.
  EXPECT_GT(sprite.GetKeptPaintQuads(), 0u);
  EXPECT_LE(sprite.GetKeptPaintQuads(), std::size_t{1} << 20);
}

TEST_F(SpriteTexturesTest, TextModulesAtTheEndOfTheIntRangeKeepTheirCornersThere) {
  // The older dialect's "F" line: id, x, y, width, height. Positions past the
  // int range are read as its ends.
  const std::string text = "FRAMES { F 1 99999999999 -99999999999 3 5 F 2 10 20 3 5 }";
  CSpriteLoad load;
  ASSERT_EQ(load.LoadText(text.data(), text.size()), 0);
  CSprite sprite;
  ASSERT_EQ(sprite.LoadSpriteData(load), 0);
  ASSERT_EQ(sprite.BindTextures({mTexture}), 0);
  // The x read is the largest int, so adding the width of 3 would overflow; the right edge stops
  // at the same value. The bottom has room, as 5 above the smallest int is still in range. The
  // second module stays plain: 10 + 3 = 13 and 20 + 5 = 25.
  EXPECT_EQ(sprite.GetModuleX(0), std::numeric_limits<int>::max());
  EXPECT_EQ(sprite.GetModuleRight(0), std::numeric_limits<int>::max());
  EXPECT_EQ(sprite.GetModuleY(0), std::numeric_limits<int>::min());
  EXPECT_EQ(sprite.GetModuleBottom(0), std::numeric_limits<int>::min() + 5);
  EXPECT_EQ(sprite.GetModuleRight(1), 13);
  EXPECT_EQ(sprite.GetModuleBottom(1), 25);
}
