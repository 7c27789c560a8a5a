// Atlas textures and region textures: where a source's levels land in an
// atlas, the refused format pairs, block positions of compressed atlases,
// and what a region of a parent answers about its coordinates and memory.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CSubTexture.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/textureAtlas.h"
#include "video/texturePixelFormat.h"

namespace orvane::video {
namespace {

using pixel_format::EPF_COMPRESSED_RGB_S3TC_DXT1;
using pixel_format::EPF_COMPRESSED_RGBA_S3TC_DXT5;
using pixel_format::EPF_R8G8B8A8;

// Every test builds its textures through one null driver's texture manager and reads results back
// by locking levels, so no graphics device is needed.
class TextureAtlas : public ::testing::Test {
 protected:
  TextureAtlas() : driver(new CNullDriver(nullptr)) {}

  CTextureManager& manager() { return *driver->getTextureManager(); }
  // The loops below call this again with a name already used and another format or mip map
  // setting, so they depend on each call giving a texture that matches its own description.
  ITexturePtr make(const char* name, u32 format, u32 width, u32 height, bool mipmaps) {
    STextureDesc desc;
    desc.PixelFormat = format;
    desc.Width = width;
    desc.Height = height;
    desc.HasMipmaps = mipmaps ? 1 : 0;
    return manager().addTexture(name, desc, false);
  }
  // Every texel of the level gets the colour (R8G8B8A8 bytes).
  static void fill(ITexture& texture, u32 level, const u8 (&rgba)[4]) {
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with an
    // unfilled level.
    u8* data = static_cast<u8*>(texture.lock(1, 0, level));
    ASSERT_NE(nullptr, data);
    // Dividing by 4 makes this right only for formats of four bytes a texel. A compressed level
    // has to be filled by hand, as the block test does.
    const u32 texels = texture.getLevelDataSize(level) / 4;
    for (u32 i = 0; i < texels; ++i) std::memcpy(data + 4 * i, rgba, 4);
    texture.unlock();
  }
  // The caller must keep x and y inside the level, since nothing here checks them. The 0xEE filler
  // is returned when the lock gives null, and it equals none of the colours the tests expect, so a
  // failed lock shows up as a mismatch.
  static std::vector<u8> texel(ITexture& texture, u32 level, s32 x, s32 y) {
    const u8* data = static_cast<const u8*>(texture.lock(1, 0, level));
    std::vector<u8> out(4, 0xEE);
    if (data) std::memcpy(out.data(), data + y * texture.getPitch(level) + 4 * x, 4);
    texture.unlock();
    return out;
  }

  // Members are built in this order and destroyed in reverse, so both captures exist before the
  // driver starts and outlast its shutdown.
  orvane::test::AssertCapture asserts;
  orvane::test::LogCapture log;
  CNullDriverPtr driver;
};

TEST_F(TextureAtlas, SourceLevelsLandAtHalvedOffsetsUntilTheOneTexelLevel) {
  struct Case {
    const char* name;
    bool sourceMipmaps;
  };
  for (const Case& c : {Case{"full chain: level by level", true}, Case{"no mip maps: scaled into each level", false}}) {
    SCOPED_TRACE(c.name);
    const ITexturePtr source = make("source", EPF_R8G8B8A8, 64, 64, c.sourceMipmaps);
    const ITexturePtr atlas = make("atlas", EPF_R8G8B8A8, 1024, 1024, true);
    // 1024 halves ten times before it reaches 1, which with the full-size level makes 11 levels.
    ASSERT_EQ(11u, atlas->getMipmapCount());
    // Red carries the level number, so a texel in the atlas tells which source level it came from.
    // Without mip maps the source has level 0 alone, and red stays 10 in every atlas level.
    for (u32 level = 0; level < source->getMipmapCount(); ++level) fill(*source, level, {u8(10 + level), 20, 30, 255});
    for (u32 level = 0; level < atlas->getMipmapCount(); ++level) fill(*atlas, level, {0, 0, 0, 0});

    // The four numbers are left, top, right and bottom edges, with right and bottom exclusive. 128
    // to 192 and 0 to 64 give a 64 x 64 place, the size of the source, so level 0 needs no
    // scaling.
    ASSERT_TRUE(copyTextureToAtlas(SAtlasBlit{source, 128, 0, 192, 64}, atlas.get()));

    const std::vector<u8> empty{0, 0, 0, 0};
    for (u32 level = 0; level <= 6; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      // Position and size halve together: level 3 has x = 16 and size 8, and level 6 has x = 2 and
      // size 1, the last level where the place still covers a whole texel.
      const s32 x = 128 >> level, size = 64 >> level;
      const std::vector<u8> expected{u8(c.sourceMipmaps ? 10 + level : 10), 20, 30, 255};
      EXPECT_EQ(expected, texel(*atlas, level, x, 0));
      EXPECT_EQ(expected, texel(*atlas, level, x + size - 1, size - 1));
      EXPECT_EQ(empty, texel(*atlas, level, x - 1, 0)) << "left of the place";
      EXPECT_EQ(empty, texel(*atlas, level, x + size, 0)) << "right of the place";
      // Keeps the row below the place inside the level. It holds at each level here, because the
      // atlas is sixteen times as high as the place.
      if (size < (1024 >> level)) {
        EXPECT_EQ(empty, texel(*atlas, level, x, size)) << "below the place";
      }
    }
    // At level 7 the left edge would be 128 >> 7 = 1 but the size 64 >> 7 = 0, so texel (1, 0) is
    // where one copy too many would land.
    EXPECT_EQ(empty, texel(*atlas, 7, 1, 0)) << "the copy stops after the 1 x 1 level";
    EXPECT_EQ(empty, texel(*atlas, 7, 0, 0));
  }
}

TEST_F(TextureAtlas, CompressionMismatchesAreRefusedWithTheirMessages) {
  struct Case {
    const char* name;
    u32 sourceFormat;
    u32 atlasFormat;
    const char* message;
  };
  // The first two cases pair a compressed with an uncompressed format, one in each direction, and
  // share a message. The third has two compressed formats that differ, which is reported
  // separately.
  const Case cases[] = {
      {"DXT1 into R8G8B8A8", EPF_COMPRESSED_RGB_S3TC_DXT1, EPF_R8G8B8A8,
       "On the fly compression or decompression for atlassing is not yet supported..."},
      {"R8G8B8A8 into DXT5", EPF_R8G8B8A8, EPF_COMPRESSED_RGBA_S3TC_DXT5,
       "On the fly compression or decompression for atlassing is not yet supported..."},
      {"DXT1 into DXT5", EPF_COMPRESSED_RGB_S3TC_DXT1, EPF_COMPRESSED_RGBA_S3TC_DXT5,
       "Trying to atlas textures that don't have the same compressed format..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing per case is needed because two cases expect the same text, and the count of 1 must
    // belong to the current copy.
    log.clear();
    const ITexturePtr source = make("source", c.sourceFormat, 16, 16, false);
    const ITexturePtr atlas = make("atlas", c.atlasFormat, 64, 64, false);
    EXPECT_FALSE(copyTextureToAtlas(SAtlasBlit{source, 0, 0, 4, 4}, atlas.get()));
    EXPECT_EQ(1, log.count(c.message, ELL_ERROR));
  }
}

TEST_F(TextureAtlas, CompressedEntryPositionsCountBlocks) {
  const ITexturePtr source = make("source", EPF_COMPRESSED_RGBA_S3TC_DXT5, 8, 8, false);
  const ITexturePtr atlas = make("atlas", EPF_COMPRESSED_RGBA_S3TC_DXT5, 32, 32, false);
  u8* blocks = static_cast<u8*>(source->lock(1, 0, 0));
  ASSERT_NE(nullptr, blocks);
  // 8 x 8 texels are 2 x 2 blocks of 16 bytes, so the 64 bytes get the values 1 to 64 and any byte
  // found in the atlas names its source position.
  for (u32 i = 0; i < source->getLevelDataSize(0); ++i) blocks[i] = u8(i + 1);
  source->unlock();

  // For compressed formats the edges are in blocks, not texels: 2 to 4 and 3 to 5 span the
  // source's 2 x 2 blocks.
  ASSERT_TRUE(copyTextureToAtlas(SAtlasBlit{source, 2, 3, 4, 5}, atlas.get()));

  // Block (2, 3) is texel (8, 12): the fourth row of 16-byte blocks, the third block.
  const u8* data = static_cast<const u8*>(atlas->lock(1, 0, 0));
  ASSERT_NE(nullptr, data);
  const u32 pitch = atlas->getPitch(0);
  // 32 texels are 8 blocks across, and 8 x 16 bytes give 128 for one row of blocks.
  EXPECT_EQ(128u, pitch);
  EXPECT_EQ(0, std::memcmp(data + 3 * pitch + 2 * 16, std::vector<u8>{1, 2, 3, 4}.data(), 4));
  // A source row of blocks is 2 x 16 = 32 bytes, so its second row starts with the value 33.
  EXPECT_EQ(33, data[4 * pitch + 2 * 16]) << "the source's second row of blocks";
  EXPECT_EQ(0, data[3 * pitch + 1 * 16]) << "the block before stays clear";
  atlas->unlock();
}

TEST_F(TextureAtlas, RegionMapsCoordinatesAndMemoryIntoItsParent) {
  const ITexturePtr parent = make("parent", EPF_R8G8B8A8, 1024, 512, true);
  const ITexturePtr region = manager().createVirtualTexture("region", parent, 256, 128, 128, 64);
  ASSERT_NE(nullptr, region);
  EXPECT_EQ(128, region->getWidth());
  EXPECT_EQ(64, region->getHeight());

  f32 scale[3], offset[3];
  region->getScaleAndOffset(scale, offset);
  // Scale is the region's size over the parent's, 128 / 1024 and 64 / 512. Offset is its corner
  // over the parent's size, 256 / 1024 and 128 / 512.
  EXPECT_FLOAT_EQ(0.125f, scale[0]);
  EXPECT_FLOAT_EQ(0.125f, scale[1]);
  EXPECT_FLOAT_EQ(0.25f, offset[0]);
  EXPECT_FLOAT_EQ(0.25f, offset[1]);

  fill(*parent, 1, {1, 2, 3, 4});
  const u8* parentLevel1 = static_cast<const u8*>(parent->getClientData(1));
  ASSERT_NE(nullptr, parentLevel1);
  // At level 1 the corner (256, 128) halves to (128, 64), so the region's data begins 64 parent
  // rows down and 128 texels of 4 bytes in. It is the parent's own memory, not a copy.
  EXPECT_EQ(parentLevel1 + 64 * parent->getPitch(1) + 128 * 4, region->getClientData(1));
  // Rows of the region lie a whole parent row apart, so code that walks them must step by this
  // pitch and not by the region's width.
  EXPECT_EQ(parent->getPitch(1), region->getPitch(1));
  // Locking the region locks the parent's level, moved to the region.
  EXPECT_EQ(parentLevel1 + 64 * parent->getPitch(1) + 128 * 4, region->lock(1, 0, 1));
  EXPECT_TRUE(parent->isLocked());
  region->unlock();
  EXPECT_FALSE(parent->isLocked());
}

TEST_F(TextureAtlas, RegionTexturesTakeFreeNamesAndStayInsideTheirParent) {
  const ITexturePtr parent = make("parent", EPF_R8G8B8A8, 64, 64, false);
  const ITexturePtr first = manager().createVirtualTexture("wall_virtual", parent, 0, 0, 32, 32);
  // This region ends at 32 + 32 = 64, exactly on the parent's edge, which is still allowed. Its
  // name is taken, so a letter is appended.
  const ITexturePtr second = manager().createVirtualTexture("wall_virtual", parent, 32, 0, 32, 32);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ("wall_virtual", first->getName());
  EXPECT_EQ("wall_virtualA", second->getName());
  // With the last argument true a taken name returns the existing texture, and the rectangle
  // passed is not applied: (0, 32) still yields the region made at (0, 0).
  EXPECT_EQ(first, manager().createVirtualTexture("wall_virtual", parent, 0, 32, 32, 32, true)) << "look-up";
  // 48 + 32 = 80 passes the parent's width of 64, so the region is refused rather than clipped.
  EXPECT_EQ(nullptr, manager().createVirtualTexture("outside", parent, 48, 0, 32, 32));
  EXPECT_EQ(nullptr, manager().createVirtualTexture("no base", nullptr, 0, 0, 1, 1));
}

TEST_F(TextureAtlas, AtlasTexturesAreNewClearedAndFilledInListOrder) {
  EXPECT_EQ(nullptr, createAtlasTexture({}, 64, 64, "atlas", driver.get())) << "no entries, no atlas";

  const ITexturePtr red = make("red", EPF_R8G8B8A8, 32, 32, false);
  const ITexturePtr blue = make("blue", EPF_R8G8B8A8, 32, 32, false);
  fill(*red, 0, {255, 0, 0, 255});
  fill(*blue, 0, {0, 0, 255, 255});
  const std::vector<SAtlasBlit> blits{{red, 0, 0, 32, 32}, {blue, 32, 0, 64, 32}};
  const ITexturePtr first = createAtlasTexture(blits, 64, 64, "atlas", driver.get());
  const ITexturePtr second = createAtlasTexture(blits, 64, 64, "atlas", driver.get());
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first, second) << "an atlas of a taken name is a new texture";
  EXPECT_EQ("atlasA", second->getName());
  EXPECT_EQ(EPF_R8G8B8A8, first->getPixelFormat());
  // The atlas gets a full chain, 64 down to 1, although neither source has mip maps. Its lower
  // levels are scaled from their level 0.
  EXPECT_EQ(7u, first->getMipmapCount());
  // Texel (31, 31) is the last one of red and (32, 0) the first of blue, so an edge that is off by
  // one would show here.
  EXPECT_EQ((std::vector<u8>{255, 0, 0, 255}), texel(*first, 0, 31, 31));
  EXPECT_EQ((std::vector<u8>{0, 0, 255, 255}), texel(*first, 0, 32, 0));
  EXPECT_EQ((std::vector<u8>{0, 0, 0, 0}), texel(*first, 0, 0, 32)) << "cleared";
  // Level 5 of the atlas is 2 x 2, and blue's left edge is 32 >> 5 = 1.
  EXPECT_EQ((std::vector<u8>{0, 0, 255, 255}), texel(*first, 5, 1, 0)) << "the 1 x 1 level of blue";
}

}  // namespace
}  // namespace orvane::video
