// The terrain export's image files on the render device's recording
// driver, whose texture manager reads and writes TGA files: rendered pages
// repacked into a packed page (strips turned, edge rows repeated), the
// pages beyond the full ones deleted, missing pages skipped, and a
// "textures" folder that cannot be made failing the export.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainExport.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "UndoRedo/UndoManager.h"
#include "editorSceneFixture.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CTextureManager.h"
#include "testSupport.h"

namespace terrainExportPagesTest {
namespace {

namespace fs = std::filesystem;
using orvane::video::CImage;
using orvane::video::CImagePtr;
using orvane::video::SColor;

const SColor kRed(255, 255, 0, 0);
const SColor kGreen(255, 0, 255, 0);
const SColor kBlue(255, 0, 0, 255);
const SColor kWhite(255, 255, 255, 255);
const SColor kBlack(255, 0, 0, 0);

class TerrainExportPagesTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  TerrainExportPagesTest() : m_undo(1u << 22) {
    m_log.EnableConsole(false);
    auto* grass = new CTile();
    grass->m_Name = "Grass";
    grass->m_Bases[15].push_back(new CTileBase(nullptr, grass, false));
    m_tileSet.m_Tiles.push_back(grass);
    m_terrain = std::make_unique<CTerrain>(7);
    m_terrain->SelectTileSet(&m_tileSet);
    m_place.folder = m_folder.path().string();
    m_place.levelName = "harbour";
    m_place.renderTextures = false;
  }
  ~TerrainExportPagesTest() override { m_terrain.reset(); }

  fs::path Textures() const { return m_folder.path() / "textures"; }
  fs::path Page(const std::string& suffix) const { return Textures() / ("harbour_RTT_" + suffix + ".tga"); }
  // A rendered page of one colour, as the render pass writes it.
  static void WritePage(const fs::path& path, SColor colour, int x = -1, int y = -1, SColor mark = kBlack) {
    CImagePtr page(new CImage(10, 1024, 1024));
    orvane::u8* data = page->getData();
    for (orvane::u32 row = 0; row < 1024; ++row)
      for (orvane::u32 column = 0; column < 1024; ++column) {
        const SColor c = static_cast<int>(column) == x && static_cast<int>(row) == y ? mark : colour;
        orvane::u8* p = data + row * page->getPitch() + column * 3;
        p[0] = static_cast<orvane::u8>(c.getRed());
        p[1] = static_cast<orvane::u8>(c.getGreen());
        p[2] = static_cast<orvane::u8>(c.getBlue());
      }
    ASSERT_TRUE(CTerrain::WriteImageFile(wxString::FromUTF8(path.string()), page));
  }
  std::string Entries() const {
    std::string text;
    for (const SLogEntry* entry : m_log.GetEntries()) text += entry->m_text.utf8_string() + "\n";
    return text;
  }
  static bool SameRgb(SColor a, SColor b) {
    return a.getRed() == b.getRed() && a.getGreen() == b.getGreen() && a.getBlue() == b.getBlue();
  }

  CLogManager m_log;
  CUndoManager m_undo;
  CTileSet m_tileSet;
  std::unique_ptr<CTerrain> m_terrain;
  lanthorn::test::ScopedTempDir m_folder{"lanthorn-terrain-pages"};
  STerrainExportPlace m_place;
};

TEST_F(TerrainExportPagesTest, PartialPagesArePackedWithTurnedStripsAndEdgeRows) {
  // 40 x 40 with the defaults: one full page (0, 0); the strips of pages
  // (0, 1), (1, 0) and (1, 1) go to packed page 1 of 1024 pixels.
  ASSERT_TRUE(m_terrain->Resize({40, 40}));
  m_terrain->SetPlayableSize({32, 32});
  fs::create_directories(Textures());
  WritePage(Page("0_0"), kRed);
  WritePage(Page("0_1"), kGreen);
  // Tile (40, 1) has its square at (224, 0) of page (1, 0); its first pixel
  // is marked.
  WritePage(Page("1_0"), kBlue, 224, 0, kRed);
  WritePage(Page("1_1"), kWhite);
  ASSERT_TRUE(m_terrain->MarkRttDirty());
  CMemoryStream stream(1024);
  ASSERT_TRUE(m_terrain->ExportTo(stream, m_place)) << Entries();
  EXPECT_EQ(m_place.plan.L, 2);
  EXPECT_EQ(m_place.plan.J, 1024);

  // The pages beyond the full one were read and deleted; page (0, 0) stays.
  EXPECT_TRUE(fs::exists(Page("0_0")));
  for (const char* gone : {"0_1", "1_0", "1_1"})
    EXPECT_FALSE(fs::exists(Page(gone))) << gone << "\n" << Entries();
  const CImagePtr packed = CTerrain::ReadImageFile(wxString::FromUTF8(Page("1").string()));
  ASSERT_TRUE(packed);
  ASSERT_EQ(packed->getWidth(), 1024u);
  // Slot rows of 32 slots: the bottom strip's rows 33..40 (rows 0..7, from
  // page (0, 1)), the right strip turned (rows 8..15, page (1, 0)), its edge
  // row (16), the corner's edge row and its 8 rows of 8 tiles (17..25,
  // page (1, 1)); the rest stays cleared.
  struct SProbe {
    int x, y;
    SColor colour;
  };
  const SProbe probes[] = {
      {10, 10, kGreen},
      {1000, 250, kGreen},
      {10, 300, kBlue},
      {1000, 500, kBlue},
      {10, 520, kBlue},
      {1000, 540, kBlue},
      {10, 560, kWhite},
      {250, 790, kWhite},
      {600, 560, kBlack},
      {10, 900, kBlack},
      // Turned a quarter: source pixel (0, 0) of tile (40, 1), the first
      // tile of the right strip in slot (0, 8), lands at (0, 31) of the slot.
      {0, 256 + 31, kRed},
  };
  for (const SProbe& probe : probes)
    EXPECT_TRUE(SameRgb(
        packed->getPixel(static_cast<orvane::u32>(probe.x), static_cast<orvane::u32>(probe.y)), probe.colour))
        << probe.x << ", " << probe.y;
  // Without cliff faces the pages count as changed until an export with
  // faces: the next export renders them again.
  EXPECT_TRUE(m_terrain->IsRttDirty());
}

TEST_F(TerrainExportPagesTest, MissingPagesAreSkippedAndAnUnmakeableFolderFailsTheExport) {
  ASSERT_TRUE(m_terrain->Resize({40, 40}));
  m_terrain->SetPlayableSize({32, 32});
  ASSERT_TRUE(m_terrain->MarkRttDirty());
  {
    // No rendered pages at all: each is named in a warning, the packed page
    // is written cleared.
    CMemoryStream stream(1024);
    EXPECT_TRUE(m_terrain->ExportTo(stream, m_place));
    EXPECT_GT(stream.GetSize(), 0);
    int warnings = 0;
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_WARNING && entry->m_text.Contains("cannot read the image"))
        ++warnings;
    EXPECT_EQ(warnings, 4);
    EXPECT_TRUE(fs::exists(Page("1")));
  }
  {
    // "textures" is a file: nothing is written into the stream.
    fs::remove_all(Textures());
    lanthorn::test::WriteAll(Textures(), "not a folder");
    ASSERT_TRUE(m_terrain->MarkRttDirty());
    CMemoryStream stream(1024);
    EXPECT_FALSE(m_terrain->ExportTo(stream, m_place));
    EXPECT_EQ(stream.GetSize(), 0);
  }
}

TEST_F(TerrainExportPagesTest, OldPagesAreMatchedByNameAndALevelNamedWithAStarDeletesOnlyItsOwn) {
  fs::create_directories(Textures());
  const struct {
    const char* name;
    bool deleted;
  } files[] = {{"a*_RTT_0_0.tga", true},   {"a*_RTTE_0.tga", true},  {"a*_RTT_1.tga", true},
               {"abc_RTT_0_0.tga", false}, {"a_RTT_0_0.tga", false}, {"a*_RTT_0_0.png", false},
               {"a*_minimap.tga", false}};
  for (const auto& file : files) lanthorn::test::WriteAll(Textures() / file.name, "page");
  CTerrain::DeleteRenderedPages(Textures().string(), "a*");
  for (const auto& file : files) EXPECT_EQ(fs::exists(Textures() / file.name), !file.deleted) << file.name;
}

// A tile set whose cliff tile's square is the upper-left quarter of its
// 64 x 64 texture, written as "cliffs.tga" in the working folder.
class TerrainExportAtlasTest : public TerrainExportPagesTest {
 protected:
  TerrainExportAtlasTest() {
    m_cliff = new CTile();
    m_cliff->m_Name = "Cliff";
    m_cliff->m_Cliff = 1;
    auto* base = new CTileBase(nullptr, m_cliff, false);
    base->m_UV[0] = orvane::core::vector2df(0, 0);
    base->m_UV[1] = orvane::core::vector2df(0.5f, 0);
    base->m_UV[2] = orvane::core::vector2df(0.5f, 0.5f);
    base->m_UV[3] = orvane::core::vector2df(0, 0.5f);
    m_cliff->m_Bases[15].push_back(base);
    m_cliff->m_Texture = m_driver->getTextureManager()->addTexture(64, 64, "cliffs", 13, false);
    m_tileSet.m_Tiles.push_back(m_cliff);
    CImagePtr image(new CImage(13, 64, 64));
    image->fill(kGreen);
    EXPECT_TRUE(CTerrain::WriteImageFile("cliffs.tga", image));
    m_terrain = std::make_unique<CTerrain>(7);
    m_terrain->SelectTileSet(&m_tileSet);
  }
  CTile* m_cliff = nullptr;
};

TEST_F(TerrainExportAtlasTest, CliffFacesGetAnAtlasPageTheirMaterialAndAtlasCoordinates) {
  ASSERT_TRUE(m_terrain->Resize({16, 16}));
  m_terrain->SetPlayableSize({16, 16});
  ASSERT_TRUE(m_terrain->GetTile(6, 6)->RaiseCliffs(63, 1));
  CTerrainTile* face = m_terrain->GetTile(6, 6)->GetSide(0)->GetFaceAt(0);
  ASSERT_NE(face, nullptr);
  ASSERT_EQ(face->GetLayerTile(0), m_cliff);
  ASSERT_NE(face->GetRenderList(), nullptr);
  ASSERT_TRUE(m_terrain->MarkRttDirty());
  CMemoryStream stream(1024);
  ASSERT_TRUE(m_terrain->ExportTo(stream, m_place)) << Entries();
  // 16 x 16 fills no page: one page of 1024 unpacked, L = 1; the cliff
  // square (a quarter of the texture) needs P x P / 4 pixels: one atlas
  // page of 512, texture id 1.
  EXPECT_FALSE(m_place.plan.repack);
  EXPECT_EQ(m_place.plan.L, 1);
  EXPECT_FALSE(m_terrain->IsRttDirty());
  const CImagePtr atlas =
      CTerrain::ReadImageFile(wxString::FromUTF8((Textures() / "harbour_RTTE_0.tga").string()));
  ASSERT_TRUE(atlas) << Entries();
  EXPECT_EQ(atlas->getWidth(), 512u);
  // The square's 32 x 32 pixels at the page's top left, the rest cleared.
  EXPECT_TRUE(SameRgb(atlas->getPixel(0, 0), kGreen));
  EXPECT_TRUE(SameRgb(atlas->getPixel(31, 31), kGreen));
  EXPECT_TRUE(SameRgb(atlas->getPixel(32, 32), kBlack));

  // The block: two materials (the page, then the faces' (1, none, none,
  // none)), the atlas named after the page.
  stream.Seek(0);
  EXPECT_EQ(stream.ReadShort(), 0);
  const int gx = stream.ReadShort();
  const int gy = stream.ReadShort();
  ASSERT_EQ(gx, 16);
  std::vector<unsigned char> skip(static_cast<size_t>((gx + 1) * (gy + 1) * 4 + gx * gy + 3 + 2 * 2 * 24));
  stream.Read(skip.data(), static_cast<int>(skip.size()));
  EXPECT_EQ(stream.ReadShort(), 2);
  EXPECT_EQ(stream.ReadShort(), 1);
  std::vector<int> materials;
  for (int k = 0; k < 8; ++k) materials.push_back(stream.ReadShort());
  EXPECT_EQ(materials, (std::vector<int>{0, -1, -1, -1, 1, -1, -1, -1}));
  ASSERT_EQ(stream.ReadShort(), 2);
  std::string names[2];
  stream.ReadString(names[0]);
  stream.ReadString(names[1]);
  EXPECT_EQ(names[0], "harbour_RTT_0_0.tga");
  EXPECT_EQ(names[1], "harbour_RTTE_0.tga");
}

TEST_F(TerrainExportAtlasTest, ABaseLargerThanAnyAtlasPageFailsTheExport) {
  ASSERT_TRUE(m_terrain->Resize({16, 16}));
  m_terrain->SetPlayableSize({16, 16});
  ASSERT_TRUE(m_terrain->GetTile(6, 6)->RaiseCliffs(63, 1));
  // A second layer of a huge square on one face.
  auto* huge = new CTile();
  huge->m_Name = "Huge";
  auto* base = new CTileBase(nullptr, huge, false);
  base->m_Width = 4096;
  base->m_Height = 4096;
  huge->m_Bases[15].push_back(base);
  huge->m_Texture = m_driver->getTextureManager()->addTexture(64, 64, "huge", 13, false);
  m_tileSet.m_Tiles.push_back(huge);
  m_terrain->GetTile(6, 6)->GetSide(0)->GetFaceAt(0)->SetLayer(huge, 15, 0, 1, 0);
  ASSERT_TRUE(m_terrain->MarkRttDirty());
  CMemoryStream stream(1024);
  EXPECT_FALSE(m_terrain->ExportTo(stream, m_place));
  EXPECT_EQ(stream.GetSize(), 0);
  EXPECT_NE(
      Entries().find("Export terrain error: Cannot create cliff texture atlas - remove some cliff overlays "
                     "please and try again\""),
      std::string::npos)
      << Entries();
  EXPECT_TRUE(m_terrain->IsRttDirty());
}

}  // namespace
}  // namespace terrainExportPagesTest
