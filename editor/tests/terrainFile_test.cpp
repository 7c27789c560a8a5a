// The terrain's ".terr" side file: its byte layout, loading it back into a
// grid (and refusing files of another size, cut or with records out of
// place without changing a tile), the side file's name, and the level's
// save and load writing and reading it through the "terrain_data" element.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/stat.h>

#include "IO/MemoryStream.h"
#include "builtinFixture.h"
#include "terrainFixture.h"
#include "testSupport.h"

namespace terrainFileTest {
namespace {

namespace fs = std::filesystem;
using lanthorn::test::CTerrainFixture;
using lanthorn::test::ReadAll;
using lanthorn::test::ScopedTempDir;
using lanthorn::test::WriteAll;
using orvane::core::vector3df;

std::string BytesOf(const CTerrain& terrain) {
  CMemoryStream stream(1024);
  terrain.WriteTerrainBytes(stream);
  return {reinterpret_cast<const char*>(stream.GetBuffer()), static_cast<size_t>(stream.GetSize())};
}

wxString Wx(const fs::path& path) { return wxString::FromUTF8(path.string()); }

class TerrainFileTest : public CTerrainFixture {
 protected:
  TerrainFileTest() {
    m_grass = AddTileType("Grass", 0, 0, {{15, 2}});
    m_sand = AddTileType("Sand", 1, 0, {{15, 1}, {3, 1}});
    m_terrain->SelectTileSet(&m_tileSet);
  }

  // A terrain with paint on two layers, a raised tile with its cliff faces
  // and tile flags: every part of a record carries something.
  void Decorate(CTerrain& terrain) {
    const int width = terrain.GetWidth();
    const int height = terrain.GetHeight();
    for (int c = 1; c <= width; ++c)
      for (int r = 1; r <= height; ++r) terrain.GetTile(c, r)->PaintLayer(m_grass, 15, 0);
    terrain.GetTile(1, height)->PaintLayer(m_sand, 3, 1);
    if (width >= 2 && height >= 2) {
      ASSERT_TRUE(terrain.GetTile(2, 2)->RaiseCliffs(63, 1));
    }
    terrain.GetTile(width, 1)->SetTileFlag(0);
    terrain.GetTile(width, 1)->SetTileFlag(1);
  }

  fs::path Written(const CTerrain& terrain, const char* name) {
    const fs::path path = m_dir.path() / name;
    EXPECT_TRUE(terrain.WriteTerrainFile(Wx(path)));
    return path;
  }

  // The log's last error, as the level's log window shows it.
  wxString LastError() const {
    wxString text;
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_ERROR) text = entry->m_text;
    return text;
  }

  CTile* m_grass = nullptr;
  CTile* m_sand = nullptr;
  ScopedTempDir m_dir{"lanthorn-terrain-file"};
};

// Walks one ground record of the file as the format lays it out, checking
// the parts whose values the test knows; false when the bytes run out.
struct SRecordWalker {
  CMemoryStream& in;
  bool Skip(int n) {
    in.Advance(n);
    return !in.HasError();
  }
  // After the side records: height, ramp, the upper offsets and colours
  // (a range each), tile flags and export flags.
  bool SkipGroundTail() {
    if (!Skip(4 + 2)) return false;
    for (int bytesPerLevel : {12, 4}) {
      const int low = static_cast<signed char>(in.ReadChar());
      const int high = static_cast<signed char>(in.ReadChar());
      if (in.HasError() || high + 2 - low < 0 || !Skip((high - low + 2) * bytesPerLevel)) return false;
    }
    return Skip(2);
  }
};

TEST_F(TerrainFileTest, TwoByThreeWritesItsSizeThenUnpaintedRecordsColumnsOuter) {
  // Without a tile set the new tiles get no paint.
  m_terrain = std::make_unique<CTerrain>(7);
  Resize(2, 3);
  const fs::path path = Written(*m_terrain, "plain.terr");
  std::string bytes = ReadAll(path);
  CMemoryStream in(bytes.data(), static_cast<int>(bytes.size()), false);
  EXPECT_EQ(in.ReadShort(), 2);
  EXPECT_EQ(in.ReadShort(), 3);
  SRecordWalker walk{in};
  const std::pair<int, int> order[] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}};
  for (const auto& [column, row] : order) {
    SCOPED_TRACE(testing::Message() << "record (" << column << ", " << row << ")");
    EXPECT_EQ(in.ReadShort(), column);
    EXPECT_EQ(in.ReadShort(), row);
    EXPECT_EQ(static_cast<uint32_t>(in.ReadInt()), 0xF85u);
    EXPECT_EQ(in.ReadChar(), 0);  // level
    EXPECT_EQ(in.ReadChar(), 0);  // high sides
    EXPECT_EQ(in.ReadChar(), 0);  // no paint layer: no entries follow
    for (int side = 0; side < 6; ++side) {
      EXPECT_EQ(in.ReadChar(), side);
      EXPECT_EQ(in.ReadChar(), 0) << "faces of side " << side;
      in.ReadChar();
    }
    ASSERT_TRUE(walk.SkipGroundTail());
  }
  EXPECT_EQ(in.GetPosition(), in.GetSize()) << "nothing after the six records";
}

TEST_F(TerrainFileTest, PaintedLayersAreListedByIndexWithTheirTypeNames) {
  m_terrain = std::make_unique<CTerrain>(7);
  Resize(1, 1);
  Tile(1, 1)->PaintLayer(m_sand, 3, 1);
  const int sandVariation = Tile(1, 1)->GetLayerVariation(1);
  std::string bytes = ReadAll(Written(*m_terrain, "painted.terr"));
  CMemoryStream in(bytes.data(), static_cast<int>(bytes.size()), false);
  in.Advance(4 + 8 + 2);
  ASSERT_EQ(in.ReadChar(), 1) << "one non-empty layer";
  EXPECT_EQ(in.ReadChar(), 1) << "its index";
  std::string name;
  in.ReadString(name);
  EXPECT_EQ(name, "Sand");
  EXPECT_EQ(in.ReadChar(), 3) << "corner mask";
  EXPECT_EQ(in.ReadChar(), sandVariation);
  EXPECT_EQ(in.ReadShort(), 0) << "rotation";
  EXPECT_FALSE(in.HasError());
}

TEST_F(TerrainFileTest, SavedTilesLoadIntoAFreshGridAndSaveAgainIdentically) {
  Resize(10, 10);
  Decorate(*m_terrain);
  const fs::path path = Written(*m_terrain, "round.terr");

  CTerrain copy(8);
  ASSERT_TRUE(copy.Resize({10, 10}));
  copy.SelectTileSet(&m_tileSet);
  m_log.Clear();
  ASSERT_TRUE(copy.LoadTerrainFile(Wx(path))) << LastError();
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(copy.GetTile(1, 10)->GetLayerTile(1), m_sand);
  EXPECT_EQ(copy.GetTile(2, 2)->GetLevel(), 1);
  EXPECT_EQ(copy.GetTile(10, 1)->GetTileFlags(), 3);
  EXPECT_EQ(BytesOf(copy), ReadAll(path));

  // The pool holds exactly the tiles read, faces included, plus a fifth of
  // the grid's tiles to spare.
  int tiles = 0;
  for (int c = 1; c <= 10; ++c)
    for (int r = 1; r <= 10; ++r) {
      tiles += 1;
      for (int side = 0; side < 6; ++side) tiles += copy.GetTile(c, r)->GetSide(side)->GetCount();
    }
  EXPECT_GT(tiles, 100);
  EXPECT_EQ(copy.GetTilePool()->GetCapacity(), static_cast<orvane::u32>(tiles + 100 / 5));
}

// Every side of every tile as "column,row side: base+count".
std::vector<std::string> SidesOf(const CTerrain& terrain) {
  std::vector<std::string> sides;
  for (int c = 1; c <= terrain.GetWidth(); ++c)
    for (int r = 1; r <= terrain.GetHeight(); ++r)
      for (int side = 0; side < 6; ++side) {
        const CTerrainTileSide* s = terrain.GetTile(c, r)->GetSide(side);
        sides.push_back(std::to_string(c) + "," + std::to_string(r) + " " + std::to_string(side) + ": " +
                        std::to_string(s->GetBase()) + "+" + std::to_string(s->GetCount()));
      }
  return sides;
}

// A file read over tiles that hold other cliffs, the same ones or none:
// each side takes the base level and the faces its record holds, and the
// grid saves the file's bytes again.
TEST_F(TerrainFileTest, AFileReadOverOtherCliffsLeavesEverySideAsItsRecordHolds) {
  struct SRaise {
    int column;
    int row;
    int sides;
    int level;
  };
  struct SCase {
    const char* name;
    std::vector<SRaise> written;
    std::vector<SRaise> before;
  };
  const std::vector<SCase> cases = {
      {"faces go", {}, {{2, 2, 63, 1}, {4, 3, 1, 2}}},
      {"faces come", {{2, 2, 63, 1}, {4, 3, 1, 2}}, {}},
      {"the same faces", {{2, 2, 63, 1}}, {{2, 2, 63, 1}}},
      {"other faces", {{2, 2, 63, 1}}, {{2, 2, 63, 2}, {4, 3, 33, 1}}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    auto raised = [this](const std::vector<SRaise>& raises) {
      auto terrain = std::make_unique<CTerrain>(8);
      EXPECT_TRUE(terrain->Resize({6, 5}));
      terrain->SelectTileSet(&m_tileSet);
      for (const SRaise& raise : raises)
        EXPECT_TRUE(terrain->GetTile(raise.column, raise.row)->RaiseCliffs(raise.sides, raise.level));
      return terrain;
    };
    const std::unique_ptr<CTerrain> writer = raised(test.written);
    const fs::path path = Written(*writer, "over.terr");
    const std::unique_ptr<CTerrain> reader = raised(test.before);
    m_log.Clear();
    ASSERT_TRUE(reader->LoadTerrainFile(Wx(path))) << LastError();
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(SidesOf(*reader), SidesOf(*writer));
    for (int c = 1; c <= 6; ++c)
      for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(reader->GetTile(c, r)->GetSideMask(), writer->GetTile(c, r)->GetSideMask())
            << c << "," << r;
    EXPECT_EQ(BytesOf(*reader), ReadAll(path));
  }
}

// Sides without faces differ only in their base level, or in an overflow
// they still await: a load sets every side to the base its record holds
// and leaves no overflow behind, whatever the grid's sides held before.
TEST_F(TerrainFileTest, AFileReadOverFacelessSidesGivesEachSideItsRecordedBaseAndNoOverflow) {
  struct SSideLevels {
    int column;
    int row;
    int side;
    int base;
  };
  struct SCase {
    const char* name;
    std::vector<SSideLevels> written;
    std::vector<SSideLevels> before;
    // The reader's side set while the terrain allows no cliff level, so
    // that it awaits an overflow with no face.
    bool beforeAwaitsOverflow;
  };
  const std::vector<SCase> cases = {
      {"the grid's base moved", {}, {{2, 2, 0, 3}, {4, 3, 4, -1}}, false},
      {"the file's base moved", {{2, 2, 5, -2}, {1, 1, 2, 4}}, {}, false},
      {"both moved apart", {{3, 2, 1, 2}}, {{3, 2, 1, -3}}, false},
      {"the grid's base is no level", {}, {{3, 2, 1, 12}, {2, 3, 3, -11}}, false},
      {"an overflow awaited at the recorded base", {}, {{2, 2, 4, 0}}, true},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    auto made = [this](const std::vector<SSideLevels>& sides, bool awaitOverflow) {
      auto terrain = std::make_unique<CTerrain>(8);
      EXPECT_TRUE(terrain->Resize({4, 3}));
      terrain->SelectTileSet(&m_tileSet);
      if (awaitOverflow) terrain->SetMaxCliffLevels(-1);
      for (const SSideLevels& s : sides) terrain->GetTile(s.column, s.row)->GetSide(s.side)->SetLevels(s.base, 0);
      if (awaitOverflow) terrain->SetMaxCliffLevels(4);
      return terrain;
    };
    const std::unique_ptr<CTerrain> writer = made(test.written, false);
    const fs::path path = Written(*writer, "faceless.terr");
    const std::unique_ptr<CTerrain> reader = made(test.before, test.beforeAwaitsOverflow);
    if (test.beforeAwaitsOverflow) {
      ASSERT_TRUE(reader->GetTile(2, 2)->GetSide(4)->IsInOverflowList());
    }
    m_log.Clear();
    ASSERT_TRUE(reader->LoadTerrainFile(Wx(path))) << LastError();
    EXPECT_EQ(SidesOf(*reader), SidesOf(*writer));
    for (int c = 1; c <= 4; ++c)
      for (int r = 1; r <= 3; ++r)
        for (int side = 0; side < 6; ++side) {
          const CTerrainTileSide* s = reader->GetTile(c, r)->GetSide(side);
          EXPECT_EQ(s->GetOverflow(), 0) << c << "," << r << " side " << side;
          EXPECT_FALSE(s->IsInOverflowList()) << c << "," << r << " side " << side;
        }
    EXPECT_EQ(BytesOf(*reader), ReadAll(path));
    // Read again over itself: every side now stands as recorded.
    ASSERT_TRUE(reader->LoadTerrainFile(Wx(path))) << LastError();
    EXPECT_EQ(SidesOf(*reader), SidesOf(*writer));
  }
}

// The place of record (column, row)'s lower-corner offset range (its two
// level bytes) in a file of plain tiles: no faces, any paint layers.
size_t LowerOffsetRangeAt(const std::string& bytes, int height, int column, int row) {
  size_t at = 4;
  auto u8 = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  auto range = [&](size_t i, size_t entry) {
    return i + 2 + static_cast<size_t>(static_cast<signed char>(u8(i + 1)) - static_cast<signed char>(u8(i)) + 2) * entry;
  };
  const int index = (column - 1) * height + (row - 1);
  for (int k = 0;; ++k) {
    size_t n = at + 10;
    const int layers = u8(n++);
    for (int l = 0; l < layers; ++l) {
      int32_t length;
      std::memcpy(&length, bytes.data() + n + 1, 4);
      n += 1 + 4 + static_cast<size_t>(length) + 4;
    }
    n += 18 + 4 + 2;
    if (k == index) return n;
    at = range(range(n, 12), 4) + 2;
  }
}

// Offsets that are not numbers (all exponent bits set) load as 0, each
// component on its own; the others load as stored.
TEST_F(TerrainFileTest, LowerCornerOffsetsThatAreNotNumbersLoadAsZero) {
  Resize(2, 3);
  const fs::path path = Written(*m_terrain, "odd.terr");
  std::string bytes = ReadAll(path);
  const size_t range = LowerOffsetRangeAt(bytes, 3, 2, 3);
  const int low = static_cast<signed char>(bytes[range]);
  ASSERT_GE(static_cast<signed char>(bytes[range + 1]) - low + 2, 2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float stored[2][3] = {{nan, 2.5f, inf}, {-inf, -nan, 7.0f}};
  std::memcpy(bytes.data() + range + 2, stored, sizeof(stored));
  WriteAll(path, bytes);

  CTerrain copy(8);
  ASSERT_TRUE(copy.Resize({2, 3}));
  copy.SelectTileSet(&m_tileSet);
  ASSERT_TRUE(copy.LoadTerrainFile(Wx(path))) << LastError();
  // Record (2, 3) carries the corner of tile (2, 2).
  EXPECT_EQ(copy.GetTile(2, 2)->GetOwnLevelOffset(low), vector3df(0, 2.5f, 0));
  EXPECT_EQ(copy.GetTile(2, 2)->GetOwnLevelOffset(low + 1), vector3df(0, 0, 7.0f));
}

// A tile as a place in the grid: column, row, and for a face its side and
// level; "-" for none.
std::string PlaceOf(const CTerrainTile* tile) {
  if (tile == nullptr) return "-";
  std::string place = std::to_string(tile->GetColumn()) + "," + std::to_string(tile->GetRow());
  if (tile->IsFace())
    place += " side " + std::to_string(tile->GetOwningSide()->GetIndex()) + " level " +
             std::to_string(tile->GetLevel());
  return place;
}

// Every face of the grid with the places its six neighbour links lead to.
std::vector<std::string> FaceLinks(const CTerrain& terrain) {
  std::vector<std::string> links;
  for (int c = 1; c <= terrain.GetWidth(); ++c)
    for (int r = 1; r <= terrain.GetHeight(); ++r)
      for (int side = 0; side < 6; ++side) {
        const CTerrainTileSide* s = terrain.GetTile(c, r)->GetSide(side);
        for (int k = 0; k < s->GetCount(); ++k) {
          std::string line = PlaceOf(s->GetFaceAt(k)) + ":";
          for (int slot = 0; slot < 6; ++slot) line += " " + PlaceOf(s->GetFaceAt(k)->GetCachedSlot(slot));
          links.push_back(line);
        }
      }
  return links;
}

TEST_F(TerrainFileTest, ALoadLinksEveryFaceAsLinkingEveryTileDoesAndQueuesEveryTileOnce) {
  Resize(6, 5);
  Decorate(*m_terrain);
  // Cliffs that meet across corners and stand on each other.
  ASSERT_TRUE(m_terrain->GetTile(3, 2)->RaiseCliffs(63, 1));
  ASSERT_TRUE(m_terrain->GetTile(3, 3)->RaiseCliffs(63, 2));
  ASSERT_TRUE(m_terrain->GetTile(5, 4)->RaiseCliffs(63, 1));
  const fs::path path = Written(*m_terrain, "links.terr");
  // The links a walk over the whole grid gives, once every tile is in place.
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 5; ++r) m_terrain->GetTile(c, r)->LinkAllSideFaces();
  const std::vector<std::string> expected = FaceLinks(*m_terrain);
  ASSERT_GT(expected.size(), 12u);

  CTerrain copy(8);
  ASSERT_TRUE(copy.Resize({6, 5}));
  copy.SelectTileSet(&m_tileSet);
  copy.ClearRebuildList();
  copy.ClearGridList();
  ASSERT_TRUE(copy.LoadTerrainFile(Wx(path))) << LastError();
  EXPECT_EQ(FaceLinks(copy), expected);

  // The next pass rebuilds every ground tile and face, each once.
  std::vector<std::string> queued;
  for (const CTerrainTile* tile : copy.GetRebuildTiles()) queued.push_back(PlaceOf(tile));
  std::vector<std::string> all;
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 5; ++r) {
      all.push_back(PlaceOf(copy.GetTile(c, r)));
      for (int side = 0; side < 6; ++side)
        for (int k = 0; k < copy.GetTile(c, r)->GetSide(side)->GetCount(); ++k)
          all.push_back(PlaceOf(copy.GetTile(c, r)->GetSide(side)->GetFaceAt(k)));
    }
  std::sort(queued.begin(), queued.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(queued, all);
}

TEST_F(TerrainFileTest, AFileOfAnotherSizeChangesNoTile) {
  struct SCase {
    int width;
    int height;
  };
  const SCase cases[] = {{64, 64}, {-1, -1}, {32767, 32767}, {32, 31}};
  Resize(32, 32);
  Decorate(*m_terrain);
  const std::string before = BytesOf(*m_terrain);
  for (const SCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.width << " x " << test.height);
    CMemoryStream header(16);
    header.WriteInt16(static_cast<short>(test.width));
    header.WriteInt16(static_cast<short>(test.height));
    // What follows the header is never looked at.
    std::string bytes(reinterpret_cast<const char*>(header.GetBuffer()), 4);
    bytes += before.substr(4);
    const fs::path path = m_dir.path() / "other.terr";
    WriteAll(path, bytes);
    m_log.Clear();
    EXPECT_FALSE(m_terrain->LoadTerrainFile(Wx(path)));
    EXPECT_EQ(LastError(),
              "Load terrain: Trying to read a terrain of a different size than specified by the object "
              "properties \"" +
                  Wx(path) + "\"");
    EXPECT_EQ(BytesOf(*m_terrain), before);
  }
}

TEST_F(TerrainFileTest, AFileCutAtAnyByteIsRefusedAndTheTilesStayAsTheyWere) {
  Resize(2, 2);
  Decorate(*m_terrain);
  const std::string whole = ReadAll(Written(*m_terrain, "whole.terr"));
  // The grid the cut files are read into holds other tiles.
  CTerrain target(9);
  ASSERT_TRUE(target.Resize({2, 2}));
  target.SelectTileSet(&m_tileSet);
  target.GetTile(1, 2)->PaintLayer(m_grass, 15, 0);
  ASSERT_TRUE(target.GetTile(1, 1)->RaiseCliffs(63, 2));
  const std::string before = BytesOf(target);
  const fs::path path = m_dir.path() / "cut.terr";
  for (size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(testing::Message() << size << " of " << whole.size() << " bytes");
    WriteAll(path, whole.substr(0, size));
    m_log.Clear();
    ASSERT_FALSE(target.LoadTerrainFile(Wx(path)));
    EXPECT_EQ(LastError(), "Load terrain: Error reading terrain file \"" + Wx(path) + "\"");
    ASSERT_EQ(BytesOf(target), before);
  }
  WriteAll(path, whole);
  EXPECT_TRUE(target.LoadTerrainFile(Wx(path)));
  EXPECT_EQ(BytesOf(target), whole);
}

TEST_F(TerrainFileTest, AFileCutInAnyColumnLeavesEveryColumnAsItWasAndThePoolSizedForIt) {
  Resize(4, 3);
  Decorate(*m_terrain);
  const std::string whole = ReadAll(Written(*m_terrain, "whole.terr"));
  // Cliffs and paint in the first and the last columns of the grid read into.
  CTerrain target(9);
  ASSERT_TRUE(target.Resize({4, 3}));
  target.SelectTileSet(&m_tileSet);
  target.GetTile(4, 3)->PaintLayer(m_sand, 15, 0);
  ASSERT_TRUE(target.GetTile(1, 1)->RaiseCliffs(63, 2));
  ASSERT_TRUE(target.GetTile(3, 2)->RaiseCliffs(63, 1));
  const std::string before = BytesOf(target);
  // The pool a load of the grid's own tiles sizes: one slot a tile and face.
  ASSERT_TRUE(target.LoadTerrainFile(Wx(Written(target, "own.terr"))));
  const orvane::u32 capacity = target.GetTilePool()->GetCapacity();
  const fs::path path = m_dir.path() / "cut.terr";
  for (const size_t size : {size_t{10}, whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(testing::Message() << size << " of " << whole.size() << " bytes");
    WriteAll(path, whole.substr(0, size));
    ASSERT_FALSE(target.LoadTerrainFile(Wx(path)));
    EXPECT_EQ(BytesOf(target), before);
    EXPECT_EQ(target.GetTilePool()->GetCapacity(), capacity);
  }
}

// A record may carry more than the editor writes: here the first one every
// level's offset (part 0x8), which no record of the grid saved keeps. The
// file is cut in its last record, so the load is refused: the offsets of
// the first tile stay as they were at every level, not only at those the
// terrain's own records hold.
TEST_F(TerrainFileTest, ARefusedFileLeavesEveryPartOfEveryTileAsItWas) {
  Resize(2, 2);
  CMemoryStream file(1024);
  file.WriteShort(2);
  file.WriteShort(2);
  Tile(1, 1)->GetLevelOffset(0, 5)->set(7, 8, 9);
  Tile(1, 1)->Write(file, 0xF85 | TILE_RECORD_OFFSETS);
  for (const auto& [c, r] : {std::pair{1, 2}, {2, 1}, {2, 2}}) Tile(c, r)->Write(file, 0xF85);
  std::string bytes(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetSize()) - 1);

  // The grid read into holds other offsets.
  CTerrain target(9);
  ASSERT_TRUE(target.Resize({2, 2}));
  std::vector<vector3df> before;
  for (int level = kMinTileLevel; level <= kMaxTileLevel; ++level) {
    target.GetTile(1, 1)->GetLevelOffset(0, level)->set(static_cast<float>(level), 1, 2);
    before.push_back(*target.GetTile(1, 1)->GetLevelOffset(0, level));
  }
  const fs::path path = m_dir.path() / "cut.terr";
  WriteAll(path, bytes);
  ASSERT_FALSE(target.LoadTerrainFile(Wx(path)));
  EXPECT_EQ(LastError(), "Load terrain: Error reading terrain file \"" + Wx(path) + "\"");
  for (int level = kMinTileLevel; level <= kMaxTileLevel; ++level)
    EXPECT_EQ(*target.GetTile(1, 1)->GetLevelOffset(0, level), before[static_cast<size_t>(level - kMinTileLevel)])
        << "level " << level;
}

// A corner range around level 9 covers level 10 as well, which has no
// offset or colour: its entry is read past, the entries of levels 8 and 9
// land at the corner, and the record's next part is read where it stands.
TEST_F(TerrainFileTest, ARangeReachingLevelTenStoresLevelsEightAndNineAndReadsOnInStep) {
  struct SCase {
    const char* name;
    uint32_t ranges;  // the offsets' and the colours' range parts
    int recordRow;    // the record carrying them; the corner is tile (1, 1)'s
  };
  const SCase cases[] = {
      {"own corner", TILE_RECORD_UPPER_OFFSETS | TILE_RECORD_UPPER_COLOURS, 1},
      {"lower corner", TILE_RECORD_LOWER_OFFSETS | TILE_RECORD_LOWER_COLOURS, 2},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    CMemoryStream file(1024);
    file.WriteShort(1);
    file.WriteShort(2);
    for (int row = 1; row <= 2; ++row) {
      const bool carrier = row == test.recordRow;
      file.WriteUShort(1);
      file.WriteUShort(static_cast<unsigned short>(row));
      file.WriteUInt((carrier ? test.ranges : 0u) | TILE_RECORD_EXPORT_FLAGS);
      if (carrier) {
        file.WriteSChar(8);
        file.WriteSChar(9);
        for (float v : {1.0f, 4.0f, 7.0f}) file.WriteVector3(vector3df(v, v + 1, v + 2));
        file.WriteSChar(8);
        file.WriteSChar(9);
        for (unsigned int colour : {0x04030201u, 0x08070605u, 0x0C0B0A09u}) file.WriteUInt(colour);
      }
      file.WriteUChar(static_cast<unsigned char>(row));
    }
    const fs::path path = m_dir.path() / "level-ten.terr";
    WriteAll(path, std::string(reinterpret_cast<const char*>(file.GetBuffer()),
                               static_cast<size_t>(file.GetSize())));

    CTerrain target(9);
    ASSERT_TRUE(target.Resize({1, 2}));
    const CTerrainTile* corner = target.GetTile(1, 1);
    m_log.Clear();
    ASSERT_TRUE(target.LoadTerrainFile(Wx(path))) << LastError();
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(corner->GetOwnLevelOffset(8), vector3df(1, 2, 3));
    EXPECT_EQ(corner->GetOwnLevelOffset(9), vector3df(4, 5, 6));
    // Alpha in the lowest byte, then red, green and blue.
    EXPECT_EQ(corner->GetOwnLevelColour(8), orvane::video::SColor(1, 2, 3, 4));
    EXPECT_EQ(corner->GetOwnLevelColour(9), orvane::video::SColor(5, 6, 7, 8));
    EXPECT_EQ(target.GetTile(1, 1)->GetExportFlags(), 1);
    EXPECT_EQ(target.GetTile(1, 2)->GetExportFlags(), 2);
  }
}

TEST_F(TerrainFileTest, ARecordWhosePlaceIsNotItsCellIsRefused) {
  struct SCase {
    const char* name;
    int recordIndex;  // in file order: (1,1), (1,2), (2,1), (2,2)
    short column;
    short row;
  };
  const SCase cases[] = {
      {"swapped column and row", 1, 2, 1},
      {"a column outside the grid", 2, 3, 1},
      {"the border", 0, 0, 0},
      {"a negative row", 3, 2, -4},
  };
  Resize(2, 2);
  const std::string whole = BytesOf(*m_terrain);  // four records of equal size
  const size_t recordSize = (whole.size() - 4) / 4;
  Decorate(*m_terrain);
  const std::string before = BytesOf(*m_terrain);
  const fs::path path = m_dir.path() / "misplaced.terr";
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::string bytes = whole;
    const size_t at = 4 + recordSize * static_cast<size_t>(test.recordIndex);
    bytes[at] = static_cast<char>(test.column & 0xFF);
    bytes[at + 1] = static_cast<char>((test.column >> 8) & 0xFF);
    bytes[at + 2] = static_cast<char>(test.row & 0xFF);
    bytes[at + 3] = static_cast<char>((test.row >> 8) & 0xFF);
    WriteAll(path, bytes);
    m_log.Clear();
    EXPECT_FALSE(m_terrain->LoadTerrainFile(Wx(path)));
    EXPECT_TRUE(LastError().StartsWith("Load terrain: ")) << LastError();
    EXPECT_TRUE(LastError().EndsWith(" \"" + Wx(path) + "\"")) << LastError();
    EXPECT_EQ(BytesOf(*m_terrain), before);
  }
}

TEST_F(TerrainFileTest, ALayerOfARemovedTileTypeLoadsEmpty) {
  Resize(2, 2);
  Decorate(*m_terrain);
  const fs::path path = Written(*m_terrain, "removed.terr");
  // The same set without "Sand".
  CTileSet smaller;
  auto* grass = new CTile();
  grass->m_Name = "Grass";
  for (int v = 0; v < 2; ++v) grass->m_Bases[15].push_back(new CTileBase(nullptr, grass, false));
  smaller.m_Tiles.push_back(grass);
  CTerrain copy(10);
  ASSERT_TRUE(copy.Resize({2, 2}));
  copy.SelectTileSet(&smaller);
  ASSERT_TRUE(copy.LoadTerrainFile(Wx(path))) << LastError();
  EXPECT_EQ(copy.GetTile(1, 2)->GetLayerTile(1), nullptr);
  EXPECT_EQ(copy.GetTile(1, 2)->GetLayerTile(0), grass);
  EXPECT_EQ(copy.GetTile(2, 2)->GetLevel(), 1);
  copy.SelectTileSet(nullptr);
}

TEST_F(TerrainFileTest, AMissingFileCannotBeOpenedAndNothingChanges) {
  Resize(3, 3);
  Decorate(*m_terrain);
  const std::string before = BytesOf(*m_terrain);
  const fs::path path = m_dir.path() / "absent.terr";
  EXPECT_FALSE(m_terrain->LoadTerrainFile(Wx(path)));
  EXPECT_EQ(LastError(), "Load terrain: Cannot open terrain file \"" + Wx(path) + "\"");
  EXPECT_EQ(BytesOf(*m_terrain), before);
}

TEST_F(TerrainFileTest, AFileThatCannotBeCreatedIsReportedAndTheOldOneKept) {
  Resize(2, 2);
  const fs::path folder = m_dir.path() / "missing" / "folder";
  const fs::path path = folder / "x.terr";
  m_log.Clear();
  EXPECT_FALSE(m_terrain->WriteTerrainFile(Wx(path)));
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Save: Cannot create file \"" + Wx(path) + "\""));
  EXPECT_FALSE(fs::exists(path));
}

TEST(TerrainSideFileName, IsTheLevelTheIdAndTheObjectWithRefusedCharactersReplaced) {
  struct SCase {
    const char* level;
    int id;
    const char* object;
    const char* name;
  };
  const SCase cases[] = {
      {"Arena", 57, "Ground", "Arena_57_Ground.terr"},
      {"Arena", 3, "a/b\\c", "Arena_3_a_b_c.terr"},
      {"Arena", 4, "..", "Arena_4_...terr"},
      {"Arena", 5, "x:y*?\"<>|", "Arena_5_x_y______.terr"},
  };
  for (const SCase& test : cases)
    EXPECT_EQ(CTerrain::SideFileName(test.level, test.id, test.object), test.name) << test.object;

  // A name too long for a file name is shortened to fit 255 bytes.
  const wxString longName = CTerrain::SideFileName("Arena", 9, wxString('n', 300));
  EXPECT_EQ(std::string(longName.utf8_str()).size(), 255u);
  EXPECT_TRUE(longName.StartsWith("Arena_9_nnn"));
  EXPECT_TRUE(longName.EndsWith("n.terr"));
}

// ---- In the level file ----

class TerrainLevelFileTest : public lanthorn::test::CBuiltinFixture {
 protected:
  TerrainLevelFileTest() : m_cwd(m_dir.path()) {
    m_ground = AddTemplate("Ground", "TERRAIN", 0);
    AddProperty(m_ground, Make("Id", "int", "0", "SYNC_ID"), "");
    AddComponent(m_ground, "BuiltinTerrain", true);
    AddProperty(m_ground, Make("Size", "vector2di", "4, 3", "LABELS(width; height)"), "BuiltinTerrain")
        ->MarkBuiltin();
    m_levelFile = m_dir.path() / "Arena.lv";
    mLevel.SetLevelPath(Wx(m_levelFile));
  }

  CLevelObject* PlaceGround(const wxString& name) {
    CLevelObject* object = CreateWithParts(m_ground);
    if (object != nullptr) object->SetObjectName(name, false, false);
    return object;
  }
  static CTerrain* TerrainOf(CLevelObject* object) {
    return object != nullptr ? dynamic_cast<CTerrain*>(object->GetBuiltinObject(BUILTIN_TERRAIN)) : nullptr;
  }
  // The "terrain_data" element's path in the saved level file.
  std::string ElementPath() const {
    pugi::xml_document document;
    if (!document.load_file(m_levelFile.c_str())) return "<no level file>";
    return document.select_node("//terrain_data").node().attribute("path").value();
  }
  CLevelObject* LoadedGround() {
    mLevel.ClearLevel();
    mRoot = nullptr;
    mLevel.SetLevelPath(Wx(m_levelFile));
    if (!mLevel.Load(false)) return nullptr;
    for (CLevelObject* object : mLevel.GetRoot()->GetChildren())
      if (TerrainOf(object) != nullptr) return object;
    return nullptr;
  }
  wxString Entries() const {
    wxString text;
    for (const SLogEntry* entry : mLog.GetEntries()) text += entry->m_text + "\n";
    return text;
  }

  ScopedTempDir m_dir{"lanthorn-terrain-level"};
  lanthorn::test::ScopedWorkingDirectory m_cwd;
  CGameObjectTemplate* m_ground = nullptr;
  fs::path m_levelFile;
};

TEST_F(TerrainLevelFileTest, SaveWritesTheSideFileItsElementNamesAndALoadReadsItBack) {
  CLevelObject* ground = PlaceGround("Ground");
  CTerrain* terrain = TerrainOf(ground);
  ASSERT_NE(terrain, nullptr);
  ASSERT_EQ(terrain->GetWidth(), 4);
  ASSERT_TRUE(terrain->GetTile(2, 2)->RaiseCliffs(63, 1));
  terrain->GetTile(4, 3)->SetTileFlag(1);
  ASSERT_TRUE(mLevel.Save(false)) << Entries();

  const std::string name = "Arena_" + std::to_string(ground->GetId()) + "_Ground.terr";
  EXPECT_EQ(ElementPath(), name);
  const fs::path side = m_dir.path() / name;
  ASSERT_TRUE(fs::exists(side)) << Entries();
  const std::string level = ReadAll(m_levelFile);
  const std::string tiles = ReadAll(side);
  EXPECT_EQ(tiles, BytesOf(*terrain));
  // The autosave copy names the file but does not write it again.
  fs::remove(side);
  ASSERT_TRUE(mLevel.Save(true)) << Entries();
  EXPECT_FALSE(fs::exists(side));
  WriteAll(side, tiles);

  CLevelObject* loaded = LoadedGround();
  ASSERT_NE(loaded, nullptr) << Entries();
  CTerrain* copy = TerrainOf(loaded);
  ASSERT_EQ(copy->GetWidth(), 4) << Entries();
  ASSERT_EQ(copy->GetHeight(), 3);
  EXPECT_EQ(copy->GetTile(2, 2)->GetLevel(), 1);
  EXPECT_EQ(copy->GetTile(4, 3)->GetTileFlags(), 2);
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  EXPECT_EQ(ReadAll(side), tiles);
  EXPECT_EQ(ReadAll(m_levelFile), level);
}

TEST_F(TerrainLevelFileTest, TheLoaderTakesTheFirstAttributeWhateverItsName) {
  CLevelObject* ground = PlaceGround("Ground");
  TerrainOf(ground)->GetTile(3, 1)->SetTileFlag(0);
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string name = ElementPath();
  std::string level = ReadAll(m_levelFile);
  const std::string element = "<terrain_data path=\"" + name + "\"";
  const size_t at = level.find(element);
  ASSERT_NE(at, std::string::npos) << level;
  level.replace(at, element.size(), "<terrain_data file=\"" + name + "\" path=\"elsewhere.terr\"");
  WriteAll(m_levelFile, level);
  CLevelObject* loaded = LoadedGround();
  ASSERT_NE(loaded, nullptr) << Entries();
  EXPECT_EQ(TerrainOf(loaded)->GetTile(3, 1)->GetTileFlags(), 1) << Entries();
}

TEST_F(TerrainLevelFileTest, AFileThatDidNotLoadIsKeptAtTheNextSave) {
  struct SCase {
    const char* name;
    std::string (*spoil)(const std::string& bytes);
  };
  const SCase cases[] = {
      {"cut", [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }},
      {"another size", [](const std::string& bytes) { return std::string("\x05\x00", 2) + bytes.substr(2); }},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    mLevel.ClearLevel();
    mRoot = mLevel.CreateRoot();
    mLevel.SetLevelPath(Wx(m_levelFile));
    CLevelObject* ground = PlaceGround("Ground");
    TerrainOf(ground)->GetTile(1, 1)->SetTileFlag(0);
    ASSERT_TRUE(mLevel.Save(false)) << Entries();
    const fs::path side = m_dir.path() / ElementPath();
    const std::string spoilt = test.spoil(ReadAll(side));
    WriteAll(side, spoilt);

    CLevelObject* loaded = LoadedGround();
    ASSERT_NE(loaded, nullptr) << Entries();
    EXPECT_EQ(TerrainOf(loaded)->GetUnreadFileName(), side.filename().string());
    // Renamed, the object still names the file that was not read.
    loaded->SetObjectName("Renamed", false, false);
    mLog.Clear();
    ASSERT_TRUE(mLevel.Save(false)) << Entries();
    EXPECT_EQ(ReadAll(side), spoilt);
    EXPECT_EQ(ElementPath(), side.filename().string());
    EXPECT_TRUE(Logged(
        SLogEntry::KIND_ERROR,
        "Save: The terrain file did not load, so it is kept as it was and the terrain is not saved \"" +
            Wx(side) + "\""))
        << Entries();
  }
}

TEST_F(TerrainLevelFileTest, ElementPathsThatAreNotPlainFileNamesAreNotOpened) {
  // A file the bad paths could reach, outside the level's folder.
  const fs::path outside = m_dir.path() / "outside";
  fs::create_directories(outside / "levels");
  const fs::path reachable = outside / "x.terr";
  CLevelObject* ground = PlaceGround("Ground");
  TerrainOf(ground)->GetTile(1, 1)->SetTileFlag(0);
  WriteAll(reachable, BytesOf(*TerrainOf(ground)));
  TerrainOf(ground)->GetTile(1, 1)->ClearTileFlag(0);
  m_levelFile = outside / "levels" / "Arena.lv";
  mLevel.SetLevelPath(Wx(m_levelFile));
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string saved = ReadAll(m_levelFile);
  const std::string element = "path=\"" + ElementPath() + "\"";

  for (const std::string& bad : {std::string("../x.terr"), Wx(reachable).utf8_string(), std::string(".."),
                                 std::string("sub/x.terr"), std::string("..\\x.terr"), std::string("")}) {
    SCOPED_TRACE(bad);
    std::string level = saved;
    level.replace(level.find(element), element.size(), "path=\"" + bad + "\"");
    WriteAll(m_levelFile, level);
    mLog.Clear();
    CLevelObject* loaded = LoadedGround();
    ASSERT_NE(loaded, nullptr) << Entries();
    EXPECT_EQ(TerrainOf(loaded)->GetTile(1, 1)->GetTileFlags(), 0);
    EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR,
                       "Load terrain: The terrain file must be a file name in the level's folder \"" +
                           wxString::FromUTF8(bad) + "\""))
        << Entries();
  }
}

TEST_F(TerrainLevelFileTest, ATerrainFileThatCannotBeWrittenFailsTheSave) {
  PlaceGround("Ground");
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string level = ReadAll(m_levelFile);
  const fs::path side = m_dir.path() / ElementPath();
  // The side file's place is taken by a folder.
  fs::remove(side);
  fs::create_directories(side / "inside");
  mLog.Clear();
  EXPECT_FALSE(mLevel.Save(false));
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Save: Cannot create file \"" + Wx(side) + "\"")) << Entries();
  EXPECT_EQ(ReadAll(m_levelFile), level);
}

}  // namespace
}  // namespace terrainFileTest
