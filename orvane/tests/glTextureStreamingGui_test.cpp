// DDS files streamed into OpenGL textures on a real context (Mesa's software
// renderer): a 2D file with its mip chain and a cube file, each level and
// face read back from OpenGL with the colour the file gave it.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glIsolatedRun.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/video/CTextureManager.h"
#include "video/texturePixelFormat.h"

namespace orvane::video::test {
namespace {

struct SRgba {
  u8 R, G, B, A;
};

// The colour of a face's level in the test files.
SRgba colourOf(u32 face, u32 level) { return {u8(10 + 40 * face), u8(5 + 30 * level), 200, 255}; }

void putU32(std::string& out, size_t offset, u32 value) {
  for (u32 i = 0; i < 4; ++i) out[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// A DDS of 32-bit texels with the usual A8R8G8B8 masks (a texel is the
// little-endian word 0xAARRGGBB), every level of every face one colour.
std::string makeDDS(u32 side, bool cube) {
  u32 levels = 1;
  while ((side >> (levels - 1)) > 1) ++levels;
  std::string out(128, '\0');
  out.replace(0, 4, "DDS ");
  putU32(out, 4, 124);
  putU32(out, 8, 0x1007 | 0x8 | 0x20000);  // caps, height, width, pixel format, pitch, mip count
  putU32(out, 12, side);
  putU32(out, 16, side);
  putU32(out, 20, side * 4);
  putU32(out, 28, levels);
  putU32(out, 76, 32);
  putU32(out, 80, 0x41);  // RGB with alpha
  putU32(out, 88, 32);
  putU32(out, 92, 0x00FF0000);
  putU32(out, 96, 0x0000FF00);
  putU32(out, 100, 0x000000FF);
  putU32(out, 104, 0xFF000000);
  putU32(out, 108, 0x1000 | 0x400000 | 0x8);
  putU32(out, 112, cube ? 0xFE00 : 0);
  for (u32 face = 0; face < (cube ? 6u : 1u); ++face)
    for (u32 level = 0; level < levels; ++level) {
      const SRgba c = colourOf(face, level);
      const u32 side2 = std::max(side >> level, 1u);
      for (u32 i = 0; i < side2 * side2; ++i) {
        out.push_back(char(c.B));
        out.push_back(char(c.G));
        out.push_back(char(c.R));
        out.push_back(char(c.A));
      }
    }
  return out;
}

// The DDS loader streams the file into a texture of the file's description.
ITexturePtr loadDDS(COpenGLDriver& driver, const std::string& bytes, const char* name) {
  u8* copy = new u8[bytes.size()];
  std::memcpy(copy, bytes.data(), bytes.size());
  io::IReadFilePtr file = io::createMemoryReadFile(copy, u32(bytes.size()), name, true);
  const IImageLoaderPtr loader = driver.getTextureManager()->findLoader(file.get());
  STextureDesc desc;
  if (!loader || !loader->loadTextureHeader(file.get(), desc)) return nullptr;
  ITexturePtr texture = driver.createTexture(name, desc);
  if (!texture) return nullptr;
  // A client copy first, as the texture manager makes one: the file then
  // goes into it in one mapping.
  texture->lock(1, 0, 0);
  texture->unlock();
  if (!loader->loadTextureData(file.get(), desc, texture.get())) return nullptr;
  return texture;
}

// Every texel of every face's level, read back from OpenGL as R8G8B8A8.
void expectColours(ITexture& texture, u32 side, u32 faces, u32 levels) {
  EXPECT_TRUE(texture.commit(0, 0));
  ASSERT_EQ(texture.getMipmapCount(), levels);
  for (u32 face = 0; face < faces; ++face)
    for (u32 level = 0; level < levels; ++level) {
      const u32 side2 = std::max(side >> level, 1u);
      std::vector<u8> back(size_t(side2) * side2 * 4, 0xEE);
      ASSERT_TRUE(texture.getImageData(EPF_R8G8B8A8, face, level, back.data())) << face << " " << level;
      const SRgba c = colourOf(face, level);
      size_t wrong = 0;
      for (size_t i = 0; i < back.size(); i += 4)
        wrong += back[i] != c.R || back[i + 1] != c.G || back[i + 2] != c.B || back[i + 3] != c.A;
      EXPECT_EQ(wrong, 0u) << "face " << face << " level " << level << ": first texel " << int(back[0]) << ","
                           << int(back[1]) << "," << int(back[2]) << "," << int(back[3]);
    }
}

TEST(GLTextureStreamingGui, DdsWithMipmapsGivesEachLevelItsColour) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, orvane::test::LogCapture& log) {
    const ITexturePtr texture = loadDDS(driver, makeDDS(16, false), "chain.dds");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getType(), ETT_2D);
    expectColours(*texture, 16, 1, 5);
    EXPECT_EQ(log.count("loading chain.dds: read error"), 0);
  });
}

TEST(GLTextureStreamingGui, CubeDdsGivesEachFaceAndLevelItsColour) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, orvane::test::LogCapture&) {
    const ITexturePtr texture = loadDDS(driver, makeDDS(16, true), "cube.dds");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getType(), ETT_CUBE_MAP);
    expectColours(*texture, 16, 6, 5);
  });
}

}  // namespace
}  // namespace orvane::video::test
