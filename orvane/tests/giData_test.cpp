// Global-illumination chunks: typed access inside the chunk only, the
// lightmap header, and the database's light and switch-colour tables.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/scene/CGIDatabase.h"
#include "support/giDataWriter.h"

namespace orvane::test {
namespace {

using scene::CGIDatabase;
using scene::SGIChunkView;
using scene::SGIProbe;

// The asserts are counted by this text, so it has to match the engine's asserted expression
// character for character, spaces included.
constexpr const char* kOutside = "offset >= 0 && offset + (int)sizeof(T) <= (int)HeaderChunk.Size";

// A zero-filled chunk whose first four bytes hold its own length. The size must be at least 4, or
// the copy would run over the buffer.
std::vector<u8> sizedChunk(u32 size) {
  std::vector<u8> bytes(size, 0);
  std::memcpy(bytes.data(), &size, sizeof size);
  return bytes;
}

TEST(GIChunk, AnAccessReadsOnlyWhatLiesWhollyInsideTheChunk) {
  const std::vector<u8> bytes = sizedChunk(200);
  const SGIChunkView chunk(bytes.data(), bytes.size());
  ASSERT_EQ(chunk.Size, 200u);
  // The bounds are inclusive and a probe takes 28 bytes: 172 + 28 = 200 still fits, 173 + 28 = 201
  // does not. From 145 the first of two probes ends at 173 and the second at 201. The large count
  // times 28 is 2^64 + 12, so a wrapped product would look like 12 harmless bytes. A count of 0 at
  // offset 200 touches nothing and gives a valid, empty array.
  const struct {
    const char* name;
    s64 offset;
    u64 count;
    bool inside;
  } cases[] = {
      {"a probe ending at the chunk's end", 200 - 28, 1, true},
      {"a probe one byte past it", 200 - 27, 1, false},
      {"a negative offset", -4, 1, false},
      {"an offset past a 32-bit int", 0x7FFFFFF0, 1, false},
      {"two probes of which the second runs past", 200 - 28 - 27, 2, false},
      {"a count whose bytes wrap 64 bits", 4, 0x0924924924924925ull, false},
      {"no probe at the very end", 200, 0, true},
  };
  for (const auto& row : cases) {
    // A fresh capture for each row keeps one row's report out of the next row's count.
    AssertCapture asserts;
    const scene::SGIArray<SGIProbe> probes = chunk.getArray<SGIProbe>(row.offset, row.count);
    EXPECT_EQ(bool(probes), row.inside) << row.name;
    // A refused access reports once however many records were asked for.
    EXPECT_EQ(asserts.count(kOutside), row.inside ? 0 : 1) << row.name;
    if (!row.inside) EXPECT_EQ(probes.size(), 0u) << row.name;
  }
}

TEST(GIChunk, AChunkClaimingMoreBytesThanItHasReadsAsEmpty) {
  std::vector<u8> bytes = sizedChunk(64);
  // Cutting the bytes after the size was written leaves a header that claims 64 bytes over a
  // buffer of 40.
  bytes.resize(40);
  AssertCapture asserts;
  const SGIChunkView chunk(bytes.data(), bytes.size());
  EXPECT_EQ(chunk.Size, 0u);
  EXPECT_FALSE(chunk.getArray<u8>(0));
  // Counted before the read below, so the two come from building the view and from the refused
  // access.
  EXPECT_EQ(asserts.reports().size(), 2u);
  scene::SGILightmapData data;
  EXPECT_FALSE(data.read(chunk, nullptr));
  EXPECT_EQ(data.ProbeCount, 0);
}

TEST(GIChunk, TheLightmapHeaderIsReadFromTheChunksStart) {
  CGIChunkWriter writer(sizeof(scene::SGILightmapHeader));
  scene::SGILightmapHeader header{};
  header.HighResWidth = 20;
  header.HighResHeight = 20;
  header.ProbeCount = 3;
  header.TexelEntriesPerTexel = 2;
  const std::vector<u8> bytes = writer.finish(header);
  // Left empty, since the test needs no more than its address.
  CGIDatabase database;
  scene::SGILightmapData data;
  ASSERT_TRUE(data.read(SGIChunkView(bytes.data(), bytes.size()), &database));
  // The test sets no size in the header: finish() fills it in, and no table was put behind the
  // header.
  EXPECT_EQ(data.Size, 80u);
  EXPECT_EQ(data.HighResWidth, 20);
  EXPECT_EQ(data.ProbeCount, 3);
  EXPECT_EQ(data.TexelEntriesPerTexel, 2);
  EXPECT_TRUE(data.hasHighRes());
  EXPECT_EQ(data.Database, &database);
}

// A database of `lights` lights and `colors` switch colours: light i holds
// the floats 100 i + j and the word -i, colour i the floats 10 i + j and
// the flag i odd.
std::vector<u8> databaseChunk(u32 lights, u32 colors, s32 gridSide = 4) {
  // Space for the header is reserved first, so the offsets that put() returns already count from
  // the chunk's start.
  CGIChunkWriter writer(sizeof(scene::SGIDatabaseHeader));
  std::vector<scene::SGILightRecord> lightRecords(lights);
  for (u32 i = 0; i < lights; ++i) {
    for (u32 j = 0; j < 11; ++j) lightRecords[i].Values[j] = f32(100 * i + j);
    lightRecords[i].Word = -s32(i);
  }
  std::vector<scene::SGISwitchColorRecord> colorRecords(colors);
  for (u32 i = 0; i < colors; ++i) {
    for (u32 j = 0; j < 5; ++j) colorRecords[i].Values[j] = f32(10 * i + j);
    colorRecords[i].Flag = s32(i % 2);
  }
  // The header is filled last because its offsets are known only once both tables have been put.
  scene::SGIDatabaseHeader header{};
  header.LightsOffset = writer.put(lightRecords);
  header.LightCount = s32(lights);
  header.SwitchColorsOffset = writer.put(colorRecords);
  header.SwitchColorCount = s32(colors);
  header.GridSide = gridSide;
  return writer.finish(header);
}

TEST(GIDatabase, LightsAndSwitchColoursPastTheTablesAreTheDefaults) {
  const std::vector<u8> bytes = databaseChunk(12, 16);
  const CGIDatabase database(SGIChunkView(bytes.data(), bytes.size()), scene::EDT_DATA);
  f32 light[11];
  // The start values here and for the flag below differ from the defaults, so a lookup that left
  // them alone would fail the test.
  s32 word = 7;
  // An index past the table still succeeds. The last valid ones are light 11 and colour 15, and
  // light 11 begins at 100 * 11 = 1100.
  ASSERT_TRUE(database.getLight(300, light, word));
  const f32 defaultLight[11] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  for (u32 j = 0; j < 11; ++j) EXPECT_EQ(light[j], defaultLight[j]) << j;
  EXPECT_EQ(word, 0);
  ASSERT_TRUE(database.getLight(11, light, word));
  EXPECT_EQ(light[0], 1100.f);
  EXPECT_EQ(light[10], 1110.f);
  EXPECT_EQ(word, -11);

  f32 color[5];
  bool flag = true;
  ASSERT_TRUE(database.getSwitchColor(20, color, flag));
  const f32 white[5] = {255, 255, 255, 1, 1};
  for (u32 j = 0; j < 5; ++j) EXPECT_EQ(color[j], white[j]) << j;
  EXPECT_FALSE(flag);
  ASSERT_TRUE(database.getSwitchColor(15, color, flag));
  EXPECT_EQ(color[0], 150.f);
  EXPECT_EQ(color[4], 154.f);
  EXPECT_TRUE(flag);

  EXPECT_EQ(database.getGridSide(), 4u);
  EXPECT_EQ(database.getGridCellCount(), 16u);
}

TEST(GIDatabase, WithoutTheDataTypeNothingIsRead) {
  const std::vector<u8> bytes = databaseChunk(12, 16);
  // The bytes are the same as in the test above and index 3 lies in both tables, so the missing
  // EDT_DATA bit alone causes the refusals.
  const CGIDatabase database(SGIChunkView(bytes.data(), bytes.size()), 0);
  AssertCapture asserts;
  f32 light[11] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  s32 word = 5;
  EXPECT_FALSE(database.getLight(3, light, word));
  f32 color[5] = {5, 5, 5, 5, 5};
  bool flag = true;
  EXPECT_FALSE(database.getSwitchColor(3, color, flag));
  EXPECT_EQ(asserts.count("Need EDT_DATA"), 2);
  for (f32 value : light) EXPECT_EQ(value, 5.f);
  for (f32 value : color) EXPECT_EQ(value, 5.f);
  EXPECT_EQ(word, 5);
  EXPECT_TRUE(flag);
}

// A table whose count says more records than the chunk holds.
TEST(GIDatabase, ARecordOutsideTheChunkIsRefusedAndWritesNothing) {
  std::vector<u8> bytes = databaseChunk(4, 2);
  scene::SGIDatabaseHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  // With this count index 999 passes as a table entry instead of falling back to the default
  // light, and the chunk's own bound has to stop it.
  header.LightCount = 1000;
  // Colour 0 would begin eight bytes before the chunk.
  header.SwitchColorsOffset = -8;
  std::memcpy(bytes.data(), &header, sizeof header);
  const CGIDatabase database(SGIChunkView(bytes.data(), bytes.size()), scene::EDT_DATA);
  AssertCapture asserts;
  f32 light[11] = {};
  s32 word = 9;
  EXPECT_TRUE(database.getLight(3, light, word));
  EXPECT_EQ(word, -3);
  // Reset after the good read, which left -3 here, so that a write by the refused call would show.
  word = 9;
  EXPECT_FALSE(database.getLight(999, light, word));
  EXPECT_EQ(word, 9);
  f32 color[5] = {};
  bool flag = true;
  EXPECT_FALSE(database.getSwitchColor(0, color, flag));
  EXPECT_EQ(asserts.count(kOutside), 2);
}

TEST(GIDatabase, ANegativeGridSideMakesNoCells) {
  const std::vector<u8> bytes = databaseChunk(1, 1, -3);
  const CGIDatabase database(SGIChunkView(bytes.data(), bytes.size()), scene::EDT_DATA);
  // A negative side reads as 0. Squaring the raw -3 would give 9 cells.
  EXPECT_EQ(database.getGridSide(), 0u);
  EXPECT_EQ(database.getGridCellCount(), 0u);
}

}  // namespace
}  // namespace orvane::test
