// The engine debugger's texture pictures on OpenGL under Xvfb, as a loopback
// client receives them: the 128 x 128 preview of a texture record drawn over
// the grey backdrop, and the tiles of a mip level read back pixel for pixel.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../tbx/tests/debuggerClient.h"
#include "glWindowSupport.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/debugger/debugger.h"

namespace engine_debugger_textures_gui_test {

using namespace orvane;
using namespace orvane::video;
using namespace orvane::video::test;
using tbx::debugger::PacketReader;
using tbx_test::Frame;

// The values go into the body in the order given, so {id, 0} puts the texture id first and the mip
// level after it.
std::vector<u8> commandWords(std::initializer_list<u32> values) {
  std::vector<u8> out;
  for (u32 value : values) tbx_test::PutLe32(out, value);
  return out;
}

// A texture of R8G8B8A8 texels given by texel(x, y); nearest sampling.
template <typename Texel>
ITexturePtr makePatternTexture(COpenGLDriver& driver, const char* name, u32 width, u32 height, Texel texel) {
  STextureDesc desc;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = width;
  desc.Height = height;
  ITexturePtr texture = driver.getTextureManager()->addTexture(name, desc, false);
  // A texture that could not be made is never locked; its null pointer ends in the same early
  // return as a failed lock, and the callers assert on the result.
  u8* texels = texture ? static_cast<u8*>(texture->lock(1, 0, 0)) : nullptr;
  if (!texels) return nullptr;
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) {
      const std::array<u8, 4> value = texel(x, y);
      // Rows follow each other without padding: in a texture 300 wide, texel (2, 1) starts at byte
      // 4 * (300 + 2) = 1208.
      std::memcpy(texels + 4 * (size_t(y) * width + x), value.data(), 4);
    }
  texture->unlock();
  // Nearest filters keep neighbouring texels from mixing into a sampled one, so exact comparisons
  // are possible. The tile test also expects this setting to be there after the read-back.
  texture->setMinFilter(ETFT_NEAREST);
  texture->setMagFilter(ETFT_NEAREST);
  return texture;
}

// The debugger over the window's driver, with a client that completed the
// handshake; the built-in renderers come from the shader pak.
struct SDebuggerOnWindow {
  explicit SDebuggerOnWindow(COpenGLDriver& driver) {
    // A failed EXPECT does not leave the constructor, so a missing pak is reported and the steps
    // below still run.
    EXPECT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    debugger.init(nullptr);
    debugger.useEngine(&driver, nullptr);
    tbx::debugger::Debugger::GetInstance()->CompleteHandshake();
  }
  // The result is whatever the exchange collected, which can include frames of other types, so a
  // caller picks out those it wants.
  std::vector<Frame> send(u32 command, const std::vector<u8>& body) {
    return tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", command, body)});
  }
  // Members are destroyed in reverse order: the debugger goes first, then the client, and the
  // sockets last.
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  debugger::CDebugger debugger;
};

TEST(EngineDebuggerTexturesGui, ThePreviewOfAHalfTransparentTextureBlendsOverTheGreyBackdrop) {
  // A failed ASSERT inside the lambda returns from the lambda alone; nothing follows the call in
  // the test, so that ends the checks.
  runOnGLWindow([](COpenGLDriver& driver, orvane::test::LogCapture&, CGLWindowWorld&) {
    SDebuggerOnWindow link(driver);
    // Half-transparent red.
    const ITexturePtr glass =
        makePatternTexture(driver, "glass", 4, 4, [](u32, u32) { return std::array<u8, 4>{255, 0, 0, 128}; });
    ASSERT_TRUE(glass);
    std::vector<u8> preview;
    for (const Frame& frame : link.send(0, commandWords({1}))) {
      if (frame.module != "ORVANE" || frame.type != 40) continue;
      // The fields have no tags, so each read must match the type and order in which the record
      // was written, including the reads whose values are dropped.
      PacketReader reader(frame.body.data(), u32(frame.body.size()));
      reader.ReadUInt32();
      reader.ReadUInt32();
      reader.ReadUInt8();
      reader.ReadUInt8();
      // The name comes after two words and two bytes. Records of other textures are left here,
      // before their pictures are looked at.
      if (reader.ReadString() != "glass") continue;
      reader.ReadString();
      for (int i = 0; i < 4; ++i) reader.ReadUInt32();
      reader.ReadUInt8();
      reader.ReadUInt32();
      reader.ReadString();
      reader.ReadString();
      reader.ReadUInt8();
      EXPECT_EQ(reader.ReadUInt32(), 128u);
      EXPECT_EQ(reader.ReadUInt32(), 128u);
      EXPECT_EQ(reader.ReadUInt32(), 4u);
      // Once the width, height and bytes per pixel are read, just the picture may remain: 128 *
      // 128 * 4 = 65536 bytes.
      ASSERT_EQ(reader.Available(), 128u * 128u * 4u);
      preview.resize(reader.Available());
      reader.Read(preview.data(), u32(preview.size()));
    }
    // With no record named "glass" the loop leaves the vector empty; this stops the test before
    // the pixel checks index into it.
    ASSERT_EQ(preview.size(), 128u * 128u * 4u);
    // Alpha 128 over 0x80 grey: red 255 x a + 128 x (1 - a), the others
    // 128 x (1 - a).
    const f32 a = 128.0f / 255.0f;
    // Here a is about 0.502, which gives 128 + 63.75 = 191.75 for red and 63.75 for green and
    // blue.
    const f32 red = 255.0f * a + 128.0f * (1.0f - a), other = 128.0f * (1.0f - a);
    // Two opposite corners and the centre: a picture that filled just part of the square would
    // show plain grey in at least one of them.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{64, 64}, std::pair{127, 127}}) {
      const u8* p = preview.data() + (size_t(y) * 128 + size_t(x)) * 4;
      // The margin of 3 allows for rounding in the blend and in the 8-bit target.
      EXPECT_NEAR(p[0], red, 3.0f) << x << "," << y;
      EXPECT_NEAR(p[1], other, 3.0f) << x << "," << y;
      EXPECT_NEAR(p[2], other, 3.0f) << x << "," << y;
    }
    saveScreenshot("EngineDebuggerTexturePreviewGui.ppm", 320, 240);
  });
}

TEST(EngineDebuggerTexturesGui, TilesOfA300By200TextureReadBackItsTexels) {
  runOnGLWindow([](COpenGLDriver& driver, orvane::test::LogCapture&, CGLWindowWorld&) {
    SDebuggerOnWindow link(driver);
    // Red wraps at 256, so columns 0 and 256 both have red 0; blue, 50 against 200, tells the two
    // tiles apart.
    const auto texel = [](u32 x, u32 y) { return std::array<u8, 4>{u8(x), u8(y), u8(x >= 256 ? 200 : 50), 255}; };
    const ITexturePtr wide = makePatternTexture(driver, "wide", 300, 200, texel);
    ASSERT_TRUE(wide);
    const std::vector<Frame> sent = link.send(12, commandWords({wide->getID(), 0}));
    // Tiles are at most 256 wide, so 300 columns split into 256 and 44, and the 200 rows fit in
    // one tile.
    ASSERT_EQ(sent.size(), 2u);
    for (const Frame& tile : sent) {
      PacketReader reader(tile.body.data(), u32(tile.body.size()));
      reader.ReadUInt32();  // id, level
      reader.ReadUInt32();
      reader.ReadUInt32();
      const s32 x0 = s32(reader.ReadUInt32()), y0 = s32(reader.ReadUInt32());
      const s32 tw = s32(reader.ReadUInt32()), th = s32(reader.ReadUInt32());
      EXPECT_EQ(reader.ReadUInt32(), 4u);
      // The payload has no row padding, which the offset computed from tw below relies on.
      ASSERT_EQ(reader.Available(), u32(tw * th * 4));
      std::vector<u8> pixels(reader.Available());
      reader.Read(pixels.data(), u32(pixels.size()));
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{tw - 1, 0}, std::pair{0, th - 1}, std::pair{tw / 2, th / 3}}) {
        // Positions in a tile are shifted by its origin: (0, 0) of the tile at x0 = 256 must hold
        // texel(256, 0) = {0, 0, 200, 255}.
        const std::array<u8, 4> expected = texel(u32(x0 + x), u32(y0 + y));
        const u8* p = pixels.data() + (size_t(y) * size_t(tw) + size_t(x)) * 4;
        // The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array<u8, 4>{p[0], p[1], p[2], p[3]}), expected) << "tile " << x0 << " at " << x << "," << y;
      }
    }
    // The driver's state is back: the sampler as before.
    EXPECT_EQ(wide->getMinFilter(), ETFT_NEAREST);
    // makePatternTexture sets no wrap mode, so this is the mode the texture started with.
    EXPECT_EQ(wide->getWrap(0), ETC_REPEAT);
    saveScreenshot("EngineDebuggerTextureTilesGui.ppm", 320, 240);
  });
}

TEST(EngineDebuggerTexturesGui, EveryTileOfALevelOfManyTilesReadsBackItsOwnTexels) {
  runOnGLWindow([](COpenGLDriver& driver, orvane::test::LogCapture&, CGLWindowWorld&) {
    SDebuggerOnWindow link(driver);
    // 4400 x 3 is 18 tiles in a row, 17 of 256 x 3 and the last 48 x 3 (a
    // low level keeps the packets small). Each tile's texels name it, so a
    // tile drawn or read at another's place shows; the alpha of 128 comes
    // back as it is.
    constexpr u32 WIDTH = 4400, HEIGHT = 3, TILES = 18;
    // Green carries the tile number and tops out at 13 * 17 = 221, so it never wraps in a byte;
    // blue gives the row as 0, 60 or 120.
    const auto texel = [](u32 x, u32 y) { return std::array<u8, 4>{u8(x), u8(13 * (x / 256)), u8(60 * y), 128}; };
    const ITexturePtr row = makePatternTexture(driver, "row", WIDTH, HEIGHT, texel);
    ASSERT_TRUE(row);
    const std::vector<Frame> sent = link.send(12, commandWords({row->getID(), 0}));
    // The count must be asserted, since the loop indexes the frames by tile number.
    ASSERT_EQ(sent.size(), TILES);
    for (u32 index = 0; index < TILES; ++index) {
      const Frame& tile = sent[index];
      ASSERT_EQ(tile.type, 58u);
      PacketReader reader(tile.body.data(), u32(tile.body.size()));
      reader.ReadUInt32();  // id, level
      EXPECT_EQ(reader.ReadUInt32(), WIDTH);
      EXPECT_EQ(reader.ReadUInt32(), HEIGHT);
      const s32 x0 = s32(reader.ReadUInt32()), y0 = s32(reader.ReadUInt32());
      const s32 tw = s32(reader.ReadUInt32()), th = s32(reader.ReadUInt32());
      // This fixes the order of the frames as well as their contents: frame 3 has to start at
      // column 768.
      EXPECT_EQ(x0, s32(index * 256));
      EXPECT_EQ(y0, 0);
      EXPECT_EQ(tw, index + 1 == TILES ? 48 : 256);
      EXPECT_EQ(th, s32(HEIGHT));
      EXPECT_EQ(reader.ReadUInt32(), 4u);
      ASSERT_EQ(reader.Available(), u32(tw * th * 4));
      std::vector<u8> pixels(reader.Available());
      reader.Read(pixels.data(), u32(pixels.size()));
      // The last pair samples the middle row. In the 48 wide tile it is (24, 1), column 4376 of
      // the texture, so {24, 221, 60, 128} is expected.
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{tw - 1, 0}, std::pair{0, th - 1}, std::pair{tw - 1, th - 1},
                                 std::pair{tw / 2, 1}}) {
        const std::array<u8, 4> expected = texel(u32(x0 + x), u32(y0 + y));
        const u8* p = pixels.data() + (size_t(y) * size_t(tw) + size_t(x)) * 4;
        EXPECT_EQ((std::array<u8, 4>{p[0], p[1], p[2], p[3]}), expected) << "tile " << index << " at " << x << "," << y;
      }
    }
    saveScreenshot("EngineDebuggerTextureManyTilesGui.ppm", 320, 240);
  });
}

}  // namespace engine_debugger_textures_gui_test
