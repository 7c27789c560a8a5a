// Terrain tile sets loaded from tile-set documents written by the project's
// BDAE writer, on the engine's loader and texture manager over a null driver
// whose programs all link: tiles with their kinds, icons, bases and texture
// squares, the look-ups, the log messages and the bad input that is skipped;
// the terrain builder manager's tile-set cache; the nodes' object-properties
// text.
#include "TerrainBuilder/TileSet/TileSet.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogManager/LogManager.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileProperties.h"
#include "bdaeWriter.h"
#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "sampleMeshes.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexture.h"
#include "tbx/core/thread.h"
#include "testSupport.h"
#include "tileSetDriver.h"
#include "tileSetWriter.h"

namespace tileSetTest {
namespace {

namespace bdae = lanthorn::test::bdae;
using bdae::SquareTileQuad;
using bdae::TileQuad;
using bdae::TileSetNode;

// The texture every fixture's tiles share: 256 x 256, each pixel's red the
// column, green the row, blue their sum and alpha 255 minus the column.
constexpr orvane::u32 kTextureSize = 256;
// The sum wraps to a byte, so the pixel at column 200, row 100 has blue 44 (300 - 256). Within a
// 16 x 16 corner the four channels stay distinct enough to show a swapped axis or channel.
std::array<uint8_t, 4> TileSetPixel(uint32_t x, uint32_t y) {
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y),
          static_cast<uint8_t>(255 - x)};
}

// A square texture rectangle in texels of the 256 x 256 texture.
TileQuad Texels(float left, float top, float size) {
  // Dividing by 256 is exact in a float, so the tests can compare positions and sizes with whole
  // numbers. Texels(64, 0, 64) covers u 0.25 to 0.5 and v 0 to 0.25.
  return SquareTileQuad(left / 256.0f, top / 256.0f, (left + size) / 256.0f, (top + size) / 256.0f);
}

// The name ends up in the tile's m_BaseNames and the properties choose the list it goes to; the
// texture setting keeps the writer's default.
TileSetNode Base(const std::string& name, const std::string& properties, const TileQuad& quad) {
  TileSetNode base;
  base.name = name;
  base.properties = properties;
  base.quads = {quad};
  return base;
}

// A tile with a 4-texel icon in the texture's top-left corner.
TileSetNode Tile(const std::string& name, const std::string& properties, std::vector<TileSetNode> bases = {}) {
  // The tile's own quad is its icon and its children are its bases. Tests that need a tile with no
  // icon, or with two, edit quads on the returned node.
  TileSetNode tile;
  tile.name = name;
  tile.properties = properties;
  tile.quads = {Texels(0, 0, 4)};
  tile.children = std::move(bases);
  return tile;
}

// Sets up a fresh engine, device, driver, log and temporary directory for each test. Members are
// initialised in declaration order and destroyed in reverse, and several depend on an earlier one,
// so they cannot be reordered freely.
class TileSetTest : public ::testing::Test {
 protected:
  // The file system comes first because the resource manager is built on it and the driver's
  // texture manager is given it. The shared texture is written last, and a failure there is fatal,
  // so the test body does not run without it.
  void SetUp() override {
    m_log.EnableConsole(false);
    m_files = new orvane::io::CTbxFileSystem();
    m_resources = new orvane::collada::CResFileManager(m_files);
    m_streaming = new orvane::collada::CColladaAnimationStreamingManager;
    m_driver = new lanthorn::test::CTileSetDriver();
    m_driver->getTextureManager()->setFileSystem(m_files);
    orvane::video::test::addFallbackShader(m_driver.get());
    m_device.SetVideoDriver(m_driver);
    tbx::ThreadMgr::Get()->SetMainThread();
    ASSERT_TRUE(bdae::WriteFile(Path("tiles.tga"), bdae::TileSetTga(kTextureSize, TileSetPixel)));
  }
  void TearDown() override {
    // The observer is static and outlives the set that reported to it. The lambdas the tests
    // install capture their locals by reference, so one left in place would be called on dead
    // variables by the next test's load.
    CTileSet::SetProgressObserver(nullptr);
    m_device.SetVideoDriver(nullptr);
    // Resources and textures are let go while the fixture still holds the driver; its own
    // reference is dropped after them.
    if (m_resources) m_resources->unloadAll();
    m_driver->getTextureManager()->removeAll();
    m_driver = nullptr;
  }

  std::string Path(const std::string& name) const { return (m_dir.path() / name).string(); }
  // Lists tiles.tga as the document's one texture, by bare name. A failed write is an EXPECT
  // because gtest's ASSERT macros need a function returning void; the test then goes on and fails
  // at its load.
  std::string Write(const std::string& name, const std::vector<TileSetNode>& tiles) const {
    const std::string path = Path(name);
    EXPECT_TRUE(bdae::WriteFile(path, bdae::TileSetDocument(tiles, {"tiles.tga"})));
    return path;
  }

  // Counts exact matches of both text and kind, so a test can tell a message that is missing,
  // repeated or logged at another level from the one it wants.
  int Logged(const wxString& text, int kind) const {
    int count = 0;
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_text == text && entry->m_kind == kind) ++count;
    return count;
  }
  // Joins the entries one to a line, both as an explanation on failed checks and as text to search
  // when just part of a message is known.
  std::string LogText() const {
    std::string text;
    for (const SLogEntry* entry : m_log.GetEntries()) text += entry->m_text.utf8_string() + "\n";
    return text;
  }

  // Ties the engine's start and stop to a member's lifetime. As m_engine is the first member, the
  // engine starts before the others are built and stops after they are destroyed.
  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  };
  SEngine m_engine;
  lanthorn::test::ScopedTempDir m_dir{"lanthorn-tile-set"};
  // Built from m_dir's path, so it has to follow it. It lets tests name files relatively, as with
  // "late.bdae" or "./sub/../same.bdae".
  lanthorn::test::ScopedWorkingDirectory m_workingDirectory{m_dir.path()};
  // Eight letters and the terminating zero fill the nine bytes.
  char m_arg0[9] = "lanthorn";
  // Laid out like the arguments of main: one entry and a closing null, which the count of 1 given
  // to the device leaves out. Both arrays must stay above m_device, whose constructor receives
  // them.
  char* m_argv[2] = {m_arg0, nullptr};
  CMainOrvaneDevice m_device{1, m_argv};
  CLogManager m_log;
  orvane::test::LogCapture m_engineLog;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_files;
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_resources;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> m_streaming;
  boost::intrusive_ptr<lanthorn::test::CTileSetDriver> m_driver;
  CCustomColladaFactory m_colladaFactory{m_files.get()};
};

TEST_F(TileSetTest, TilesLoadInOrderWithTheirKindsTextureAndBasesByCornerMask) {
  // Corners 1 to 4 set bits 0 to 3, so "1234" gives mask 1 + 2 + 4 + 8 = 15 and "1" gives mask 1.
  // Two bases share mask 15 to show that they are kept as variations in document order.
  const std::string path = Write(
      "harbour.bdae", {Tile("Ground01", "layer=0\r\ncliff=0\r\noverlay=0",
                            {Base("full", "corners=1234", Texels(64, 0, 64)),
                             Base("full-b", "corners=1234", Texels(128, 0, 64)),
                             Base("corner1", "corners=1", Texels(0, 64, 64))}),
                       Tile("Detail01", "layer=1"), Tile("Cliff01", "cliff=1"), Tile("Road", "overlay=1")});
  CTileSet set;
  ASSERT_TRUE(set.Load(path)) << LogText();
  ASSERT_EQ(set.m_Tiles.size(), 4u) << LogText();
  EXPECT_EQ(set.m_Tiles[0]->m_Name, "Ground01");
  EXPECT_EQ(set.m_Tiles[1]->m_Name, "Detail01");
  EXPECT_EQ(set.m_Tiles[1]->m_Layer, 1);
  EXPECT_EQ(set.m_Tiles[2]->m_Cliff, 1);
  EXPECT_EQ(set.m_Tiles[3]->m_Overlay, 1);
  EXPECT_EQ(set.m_FileName.GetFullPath(), wxString::FromUTF8(path));
  ASSERT_TRUE(set.m_Scene);

  const CTile* ground = set.m_Tiles[0];
  ASSERT_TRUE(ground->m_Texture);
  EXPECT_EQ(ground->m_Texture->getWidth(), 256);
  ASSERT_TRUE(ground->m_Material);
  ASSERT_TRUE(ground->m_Image);
  EXPECT_EQ(ground->m_Image->getPixelFormat(), 13u);
  // Compares pointers, so a second image with equal pixels would fail here.
  EXPECT_EQ(set.m_Tiles[1]->m_Image, ground->m_Image) << "one copy of the texture they share";
  ASSERT_NE(ground->m_Icon, nullptr);
  EXPECT_EQ(ground->m_Icon->m_Tile, ground);
  ASSERT_EQ(ground->m_Bases[15].size(), 2u);
  ASSERT_EQ(ground->m_Bases[1].size(), 1u);
  // The other fourteen lists must be empty, which catches a base filed under more than one mask.
  for (int mask = 0; mask < 16; ++mask)
    if (mask != 1 && mask != 15) {
      EXPECT_TRUE(ground->m_Bases[mask].empty()) << mask;
    }
  // m_BaseNames runs parallel to m_Bases: entry k of a mask's names belongs to entry k of its
  // bases. BasePropertiesGiveCornerAndLevelMasks relies on this to find a base by name.
  EXPECT_EQ(ground->m_BaseNames[15], (std::vector<std::string>{"full", "full-b"}));
  EXPECT_EQ(ground->m_BaseNames[1], (std::vector<std::string>{"corner1"}));
  // This is "full-b", whose rectangle starts at texel (128, 0).
  const CTileBase* second = ground->m_Bases[15][1];
  EXPECT_EQ(second->m_Tile, ground);
  EXPECT_EQ(second->m_Material, ground->m_Material) << "built after the icon";
  EXPECT_EQ(second->m_Position, orvane::core::vector2di(128, 0));
  EXPECT_EQ(second->m_Width, 64);
  EXPECT_EQ(second->m_Height, 64);
  EXPECT_EQ(ground->m_Bases[1][0]->m_Position, orvane::core::vector2di(0, 64));
}

TEST_F(TileSetTest, LoadingTheSameFileAgainRebuildsNothing) {
  const std::string path = Write("same.bdae", {Tile("Ground01", "layer=0")});
  CTileSet set;
  ASSERT_TRUE(set.Load(path));
  // The scene and the tile pointers are kept from the first load; equal names would not tell
  // reused tiles from rebuilt ones, but equal pointers do.
  const auto scene = set.m_Scene;
  const std::vector<CTile*> tiles = set.m_Tiles;
  ASSERT_TRUE(set.Load(path));
  EXPECT_EQ(set.m_Scene, scene);
  EXPECT_EQ(set.m_Tiles, tiles);
  // The same file named another way.
  ASSERT_TRUE(set.Load("./sub/../same.bdae"));
  // No directory named "sub" is made, so the path has to be reduced to its plain form before it is
  // compared with the loaded one.
  EXPECT_EQ(set.m_Scene, scene);
  EXPECT_EQ(set.m_Tiles, tiles);
}

TEST_F(TileSetTest, ProgressFollowsEveryFifthChildThenDone) {
  std::vector<TileSetNode> tiles;
  for (int i = 0; i < 12; ++i) tiles.push_back(Tile("T" + std::to_string(i), "layer=0"));
  // With twelve children the reports fall on indices 0, 5 and 10, and the percentage is cut to a
  // whole number: 5 * 100 / 12 gives 41 and 10 * 100 / 12 gives 83. The closing 100 is a separate
  // report.
  const std::string path = Write("twelve.bdae", tiles);
  std::vector<std::pair<int, wxString>> steps;
  // The observer belongs to the class, not to a set, so it can be installed before the set exists.
  CTileSet::SetProgressObserver([&](int percent, const wxString& message) { steps.emplace_back(percent, message); });
  CTileSet set;
  ASSERT_TRUE(set.Load(path));
  EXPECT_EQ(set.m_Tiles.size(), 12u);
  const std::vector<std::pair<int, wxString>> expected = {
      {0, "Loading tile T0..."}, {41, "Loading tile T5..."}, {83, "Loading tile T10..."}, {100, "Done."}};
  EXPECT_EQ(steps, expected);
}

// Tile properties: keys without regard to case, values from their leading
// digits, the last of a repeated key.
TEST_F(TileSetTest, TilePropertiesGiveLayerCliffAndOverlay) {
  // A value without leading digits, such as "abc", counts as 0, and "12xy" as 12. An unknown key
  // such as "colour" is passed over without disturbing the pairs after it.
  struct Case {
    const char* properties;
    int layer, cliff, overlay;
  } cases[] = {
      {"LAYER=2", 2, 0, 0},
      {"layer=abc", 0, 0, 0},
      {"layer=7\r\nLayer=3", 3, 0, 0},
      {"cliff=1\nOverlay=4\r\nlayer=12xy", 12, 1, 4},
      {"colour=9\nlayer=5", 5, 0, 0},
  };
  std::vector<TileSetNode> tiles;
  // Tiles keep document order, so tile i can be checked against row i of the table.
  for (size_t i = 0; i < std::size(cases); ++i) tiles.push_back(Tile("T" + std::to_string(i), cases[i].properties));
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("properties.bdae", tiles)));
  ASSERT_EQ(set.m_Tiles.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].properties);
    EXPECT_EQ(set.m_Tiles[i]->m_Layer, cases[i].layer);
    EXPECT_EQ(set.m_Tiles[i]->m_Cliff, cases[i].cliff);
    EXPECT_EQ(set.m_Tiles[i]->m_Overlay, cases[i].overlay);
  }
}

// Base properties: each digit d of "corners" and "level" sets bit d - 1.
TEST_F(TileSetTest, BasePropertiesGiveCornerAndLevelMasks) {
  // "134" sets bits 0, 2 and 3: 1 + 4 + 8 = 13. A digit 0 sets nothing. Repeated keys add up here,
  // unlike a tile's layer: "12" and then "4" give 1 + 2 + 8 = 11. Level 8 sets bit 7, which reads
  // as -128 because the mask is a signed byte.
  struct Case {
    const char* properties;
    int corners, levels, overlay;
  } cases[] = {
      {"corners=134", 13, 0, 0},
      {"corners=0", 0, 0, 0},
      {"level=21", 0, 3, 0},
      {"CORNERS=12\ncorners=4", 11, 0, 0},
      {"corners=2\nlevel=8\noverlay=3", 2, -128, 3},
  };
  std::vector<TileSetNode> bases;
  for (size_t i = 0; i < std::size(cases); ++i)
    bases.push_back(Base("B" + std::to_string(i), cases[i].properties, Texels(0, 0, 64)));
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("masks.bdae", {Tile("Ground01", "layer=0", bases)})));
  ASSERT_EQ(set.m_Tiles.size(), 1u);
  // Gathers the bases from all the lists to show that none was lost, whatever mask it was filed
  // under.
  std::vector<const CTileBase*> read;
  for (const auto& list : set.m_Tiles[0]->m_Bases)
    for (const CTileBase* base : list) read.push_back(base);
  ASSERT_EQ(read.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const CTileBase* base = nullptr;
    // The list a base lands in depends on its corners, so the base is looked up by name through
    // the parallel name lists.
    for (int mask = 0; mask < 16; ++mask)
      for (size_t k = 0; k < set.m_Tiles[0]->m_BaseNames[mask].size(); ++k)
        if (set.m_Tiles[0]->m_BaseNames[mask][k] == "B" + std::to_string(i)) base = set.m_Tiles[0]->m_Bases[mask][k];
    SCOPED_TRACE(cases[i].properties);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->m_Corners, cases[i].corners);
    EXPECT_EQ(base->m_Levels, cases[i].levels);
    EXPECT_EQ(base->m_Overlay, cases[i].overlay);
  }
}

// The corners of a quad sorted top row first, left to right, the bottom two
// swapped: top-left, top-right, bottom-right, bottom-left; whatever the
// order of the vertices in the mesh.
TEST_F(TileSetTest, QuadCornersGiveTextureCoordinatesClockwiseFromTopLeft) {
  TileQuad listed;  // vertices at (0,1), (1,1), (0,0), (1,0)
  // Three floats per vertex, with y pointing up, so the vertices with y = 1 form the top row and
  // carry the smaller v, 0.5.
  listed.positions = {0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0};
  listed.uvs = {0.25f, 0.5f, 0.5f, 0.5f, 0.25f, 0.75f, 0.5f, 0.75f};
  listed.indices = {0, 2, 1, 1, 2, 3};
  TileQuad scrambled;  // the same corners listed (1,0), (0,0), (1,1), (0,1)
  scrambled.positions = {1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
  scrambled.uvs = {0.5f, 0.75f, 0.25f, 0.75f, 0.5f, 0.5f, 0.25f, 0.5f};
  scrambled.indices = {0, 1, 2, 2, 1, 3};
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("quads.bdae", {Tile("Ground01", "layer=0",
                                                 {Base("listed", "corners=1", listed),
                                                  Base("scrambled", "corners=2", scrambled)})})));
  ASSERT_EQ(set.m_Tiles.size(), 1u);
  // Sorting by rows gives (0,1), (1,1), (0,0), (1,0); swapping the last two makes the walk
  // clockwise. The coordinates then read (0.25, 0.5), (0.5, 0.5), (0.5, 0.75), (0.25, 0.75) for
  // both meshes.
  const orvane::core::vector2df expected[4] = {{0.25f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.75f}, {0.25f, 0.75f}};
  // "corners=1" and "corners=2" give masks 1 and 2, which keeps the two bases in lists of their
  // own.
  for (const int mask : {1, 2}) {
    SCOPED_TRACE(mask);
    ASSERT_EQ(set.m_Tiles[0]->m_Bases[mask].size(), 1u);
    const CTileBase* base = set.m_Tiles[0]->m_Bases[mask][0];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(base->m_UV[k], expected[k]) << "corner " << k;
    // The top-left coordinate times the texture size: 0.25 * 256 = 64 and 0.5 * 256 = 128.
    EXPECT_EQ(base->m_Position, orvane::core::vector2di(64, 128));
    EXPECT_EQ(base->m_Width, 64);
  }
}

TEST_F(TileSetTest, TheSmallerExtentOfTheRectangleMakesTheSquare) {
  // 0.25 of the width, 0.5 of the height of 256 x 256.
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("extent.bdae", {Tile("Ground01", "layer=0",
                                                  {Base("tall", "corners=1", SquareTileQuad(0.5f, 0.25f, 0.75f,
                                                                                            0.75f))})})));
  ASSERT_EQ(set.m_Tiles[0]->m_Bases[1].size(), 1u);
  const CTileBase* base = set.m_Tiles[0]->m_Bases[1][0];
  // The rectangle measures 64 by 128 texels, and 64 is taken for both sides. The square stays at
  // the rectangle's top-left corner, (0.5 * 256, 0.25 * 256), and is not centred in it.
  EXPECT_EQ(base->m_Width, 64);
  EXPECT_EQ(base->m_Height, 64);
  EXPECT_EQ(base->m_Position, orvane::core::vector2di(128, 64));
}

TEST_F(TileSetTest, CornerCoordinatesAreLoggedAtWarningLevelBetweenEmptyLines) {
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("coords.bdae", {Tile("Ground01", "layer=0",
                                                  {Base("b", "corners=1",
                                                        SquareTileQuad(0.25f, 0.5f, 0.5f, 0.75f))})})));
  // These lines come from the engine's own log, captured by m_engineLog, and not from the entries
  // in m_log that Logged and LogText read.
  std::vector<std::string> lines;
  for (const auto& line : m_engineLog.lines())
    if (line.level == orvane::ELL_WARNING) lines.push_back(line.text);
  // The corners appear in the clockwise order of m_UV, with six decimals and two spaces between
  // the numbers.
  const std::vector<std::string> base = {"\n",
                                         "coords 0.250000  0.500000",
                                         "coords 0.500000  0.500000",
                                         "coords 0.500000  0.750000",
                                         "coords 0.250000  0.750000",
                                         "\n"};
  // The comparison below steps back six lines from the end, which is valid just when there are at
  // least that many.
  ASSERT_GE(lines.size(), base.size());
  // The icon's corners come first, then the base's.
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(base.size()), lines.end()), base);
}

TEST_F(TileSetTest, TheIconKeepsItsSquaresPixelsAsColoursAndAlpha) {
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("icon.bdae", {Tile("Ground01", "layer=0")})));
  const CTileBase* icon = set.m_Tiles.at(0)->m_Icon;
  ASSERT_NE(icon, nullptr);
  // The loop below uses 4 as the row length, so another width would make its indices meaningless;
  // hence the fatal check.
  ASSERT_EQ(icon->m_Width, 4);
  ASSERT_NE(icon->m_Colors, nullptr);
  ASSERT_NE(icon->m_Alpha, nullptr);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      // The icon starts at texel (0, 0), so its pixel (x, y) is the texture's. Colours take three
      // bytes a pixel and alpha one, row by row: pixel (1, 2) is number 9, with colours 1, 2, 3
      // from byte 27 and alpha 254 at byte 9.
      const auto expected = TileSetPixel(x, y);
      const size_t at = y * 4 + x;
      EXPECT_EQ(icon->m_Colors[at * 3], expected[0]) << x << "," << y;
      EXPECT_EQ(icon->m_Colors[at * 3 + 1], expected[1]) << x << "," << y;
      EXPECT_EQ(icon->m_Colors[at * 3 + 2], expected[2]) << x << "," << y;
      EXPECT_EQ(icon->m_Alpha[at], expected[3]) << x << "," << y;
    }
  // Bases keep no pixels.
  ASSERT_TRUE(set.Load(Write("icon-base.bdae", {Tile("G", "layer=0", {Base("b", "corners=1", Texels(0, 0, 8))})})));
  // The tile is fetched from the set again, because the second load replaced the tiles and the
  // icon pointer above belongs to the first.
  EXPECT_EQ(set.m_Tiles.at(0)->m_Bases[1].at(0)->m_Colors, nullptr);
  EXPECT_EQ(set.m_Tiles.at(0)->m_Bases[1].at(0)->m_Alpha, nullptr);
}

TEST_F(TileSetTest, LookUpsByNameFormerNameDefaultAndCliff) {
  CTileSet set;
  // The tiles are deliberately out of order: a layered tile comes before the first cliff, and both
  // come before the first plain ground tile, so a look-up that just returned the first tile would
  // fail.
  ASSERT_TRUE(set.Load(Write("lookups.bdae", {Tile("Detail01", "layer=1"), Tile("Cliff01", "cliff=1"),
                                               Tile("Ground01", "layer=0"), Tile("Cliff02", "cliff=2"),
                                               Tile("Ground02", "layer=0")})));
  ASSERT_EQ(set.m_Tiles.size(), 5u);
  EXPECT_EQ(set.FindTile("Ground02"), set.m_Tiles[4]);
  EXPECT_EQ(set.FindTile("ground02"), nullptr) << "names are compared byte for byte";
  // A name that no tile bears is translated to its present name and looked up again: "Object82"
  // leads to "Cliff01", "Object04" to "Ground01" and "Object05" to "Detail01".
  EXPECT_EQ(set.FindTile("Object82"), set.m_Tiles[1]);
  EXPECT_EQ(set.FindTile("Object04"), set.m_Tiles[2]);
  EXPECT_EQ(set.FindTile("Object05"), set.m_Tiles[0]);
  EXPECT_EQ(set.FindTile("Object06"), nullptr) << "its present name is not in the set";
  EXPECT_EQ(set.FindTile("Unknown"), nullptr);
  // The default is the first tile with neither layer nor cliff, which passes over "Detail01" and
  // "Cliff01". The cliff tile is the first with a cliff value, so "Cliff02" is not reached.
  EXPECT_EQ(set.GetDefaultTile(), set.m_Tiles[2]);
  EXPECT_EQ(set.GetCliffTile(), set.m_Tiles[1]);

  // A tile bearing a former name is found by it; present names never go
  // through the table.
  ASSERT_TRUE(set.Load(Write("former.bdae", {Tile("Object82", "cliff=1"), Tile("Detail09", "layer=2")})));
  // The direct match wins: translated first, the name would become "Cliff01", which this set
  // lacks. The next check shows that the table is not applied backwards either.
  EXPECT_EQ(set.FindTile("Object82"), set.m_Tiles[0]);
  EXPECT_EQ(set.FindTile("Cliff01"), nullptr);
  EXPECT_EQ(set.GetDefaultTile(), nullptr) << "every tile is layered or a cliff";
  EXPECT_EQ(set.GetCliffTile(), set.m_Tiles[0]);
}

TEST_F(TileSetTest, AnOverlayTileKeepsEveryBaseInListZeroWithAWarningForEachExtraOne) {
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("overlay.bdae", {Tile("Road", "overlay=1",
                                                   {Base("a", "corners=1", Texels(0, 0, 64)),
                                                    Base("b", "corners=2", Texels(64, 0, 64)),
                                                    Base("c", "corners=3", Texels(128, 0, 64))})})));
  const CTile* road = set.m_Tiles.at(0);
  // Corners 1, 2 and 3 would otherwise spread the bases over lists 1, 2 and 3; the tile's overlay
  // value sends them to list 0, still in document order. The first adds no warning and the two
  // after it add one each.
  EXPECT_EQ(road->m_Bases[0].size(), 3u);
  EXPECT_EQ(road->m_BaseNames[0], (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Logged("Load tileset: Overlay tile with more than 1 basetile - not supported - only the first basetile "
                   "will be considered! \"Road\"",
                   SLogEntry::KIND_WARNING),
            2);
}

// Variation indices are signed bytes: the 128th base of a mask is kept with
// the warning, those after it are dropped with it.
TEST_F(TileSetTest, BasesPastVariation127AreDroppedWithTheWarning) {
  std::vector<TileSetNode> bases;
  for (int i = 0; i < 500; ++i) bases.push_back(Base("v" + std::to_string(i), "corners=1", Texels(0, 64, 64)));
  // A base of another mask after the flood shows that the limit counts per mask and that dropping
  // bases does not end the tile.
  bases.push_back(Base("other", "corners=2", Texels(0, 0, 64)));
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("variations.bdae", {Tile("Ground01", "layer=0", bases)})));
  const CTile* tile = set.m_Tiles.at(0);
  // Indices 0 to 127 fit a signed byte, which makes 128 bases, "v0" to "v127". The warning comes
  // once for the last one kept and once for each of the 372 dropped, 373 in all.
  ASSERT_EQ(tile->m_Bases[1].size(), 128u);
  EXPECT_EQ(tile->m_BaseNames[1].back(), "v127");
  EXPECT_EQ(tile->m_Bases[2].size(), 1u);
  EXPECT_EQ(Logged("Load tileset: Tile with more than 127 variations - not supported! \"Ground01\"",
                   SLogEntry::KIND_WARNING),
            1 + (500 - 128));
}

TEST_F(TileSetTest, AMissingFileLeavesTheSetEmptyWithItsFormerName) {
  const std::string path = Write("kept.bdae", {Tile("Ground01", "layer=0")});
  CTileSet set;
  ASSERT_TRUE(set.Load(path));
  const std::string missing = Path("missing.bdae");
  EXPECT_FALSE(set.Load(missing));
  EXPECT_TRUE(set.m_Tiles.empty());
  EXPECT_FALSE(set.m_Scene);
  // The failed load clears the tiles and the scene but leaves the name of the last file that did
  // load.
  EXPECT_EQ(set.m_FileName.GetFullPath(), wxString::FromUTF8(path));
  EXPECT_EQ(Logged("Loading: Can not load file \"" + wxString::FromUTF8(missing) + "\" file", SLogEntry::KIND_ERROR),
            1)
      << LogText();
  // The former file is read again, not taken for loaded.
  ASSERT_TRUE(set.Load(path));
  // As the set still bears this file's name, a matching name alone cannot mean "already loaded";
  // taking it so would return success with no tiles.
  EXPECT_EQ(set.m_Tiles.size(), 1u);
  EXPECT_TRUE(set.m_Scene);
}

// The failure table's messages, each ending in the quoted name.
TEST_F(TileSetTest, TileAndBaseProblemsAreReportedByName) {
  TileSetNode nested = Base("group", "", Texels(0, 0, 64));
  // Without a quad of its own the node serves as a group, and its children supply the properties
  // and the quad.
  nested.quads.clear();
  nested.children = {Base("inner", "corners=1", Texels(0, 64, 64)), Base("bare", "", Texels(0, 0, 64)),
                     Base("late", "corners=2", Texels(64, 64, 64))};
  TileSetNode withoutTexture = Tile("Untextured", "layer=0");
  // An index of -1 leaves the node without a texture. Such a tile is left out of the set, while
  // one that lacks just its icon stays in it with a null m_Icon.
  withoutTexture.texture = -1;
  TileSetNode withoutIcon = Tile("Iconless", "layer=0", {Base("b", "corners=1", Texels(0, 0, 64))});
  withoutIcon.quads.clear();
  // The top v, 0.5, is larger than the bottom v, 0.25. The base is still kept, with one warning;
  // corner 4 files it under mask 8.
  TileSetNode upsideDown = Base("flipped", "corners=4", SquareTileQuad(0.0f, 0.5f, 0.25f, 0.25f));
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("problems.bdae", {Tile("Bare", ""), withoutTexture, withoutIcon,
                                               Tile("Nested", "layer=0", {nested, upsideDown})})));
  // "Bare" and "Untextured" are gone, so "Iconless" moves up to index 0 and "Nested" to index 1.
  ASSERT_EQ(set.m_Tiles.size(), 2u) << LogText();
  EXPECT_EQ(set.m_Tiles[0]->m_Name, "Iconless");
  EXPECT_EQ(set.m_Tiles[0]->m_Icon, nullptr);
  EXPECT_EQ(set.m_Tiles[0]->m_Bases[1].size(), 1u);
  const CTile* nestedTile = set.m_Tiles[1];
  // The nested base read its first child and stopped at the bare one.
  ASSERT_EQ(nestedTile->m_Bases[1].size(), 1u);
  // The base is filed under the group's name, though its corners and its square at (0, 64) come
  // from the child "inner".
  EXPECT_EQ(nestedTile->m_BaseNames[1][0], "group");
  EXPECT_EQ(nestedTile->m_Bases[1][0]->m_Position, orvane::core::vector2di(0, 64));
  // Corners 1 and 2 together make mask 3, the list checked here.
  EXPECT_TRUE(nestedTile->m_Bases[3].empty()) << "\"late\" was not read";
  ASSERT_EQ(nestedTile->m_Bases[8].size(), 1u);

  EXPECT_EQ(Logged("Load tileset: Node without object properties \"Bare\"", SLogEntry::KIND_WARNING), 1);
  EXPECT_EQ(Logged("Load tileset: couldn't load tileset texture for node \"Untextured\"", SLogEntry::KIND_ERROR),
            1);
  EXPECT_EQ(Logged("Load tileset: Tile without icon \"Iconless\"", SLogEntry::KIND_WARNING), 1);
  // The same text has two levels: a warning for the tile "Bare", an error for the nested base
  // "bare". Names differing by case keep the two counts apart.
  EXPECT_EQ(Logged("Load tileset: Node without object properties \"bare\"", SLogEntry::KIND_ERROR), 1);
  EXPECT_EQ(Logged("Load tileset: Found tile with inverted tex coords - please make sure you exported using "
                   "UPPER_LEFT for tex coords.",
                   SLogEntry::KIND_WARNING),
            1);
}

// Bad quads and texture rectangles drop their base (or icon) with a warning
// naming the node; the tile keeps the rest.
TEST_F(TileSetTest, UnusableQuadsDropTheirBase) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TileQuad triangle;  // three distinct corners
  // The fourth vertex repeats the first, (0, 1), so the mesh has four vertices but three different
  // corners.
  triangle.positions = {0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0};
  triangle.uvs = {0, 0, 0.25f, 0, 0, 0.25f, 0, 0};
  triangle.indices = {0, 2, 1, 1, 2, 3};
  TileQuad pastEnd = SquareTileQuad(0, 0, 0.25f, 0.25f);
  // A quad has vertices 0 to 3, so index 9 points past them.
  pastEnd.indices = {0, 2, 1, 1, 2, 9};
  // A null warning means that the exact wording is left open; those rows are checked just for a
  // message ending in "base dropped" and the quoted name. NaN has a row of its own because
  // comparisons with it are false, so a range test can let it through.
  struct Case {
    const char* name;
    TileQuad quad;
    const char* warning;
  } cases[] = {
      {"triangle", triangle, "Load tileset: Quad with fewer than four corners - base dropped \"%s\""},
      {"past-end", pastEnd, nullptr},
      {"outside", SquareTileQuad(0.9f, 0.0f, 1.2f, 0.3f), nullptr},
      {"negative", SquareTileQuad(-0.25f, 0.0f, 0.0f, 0.25f), nullptr},
      {"nan", SquareTileQuad(nan, 0.0f, 0.25f, 0.25f),
       "Load tileset: Texture coordinates that are not numbers - base dropped \"%s\""},
  };
  // The good base has mask 15 and the bad ones mask 1, so an empty list 1 shows that the five bad
  // ones were dropped while their neighbour survived.
  std::vector<TileSetNode> bases = {Base("good", "corners=1234", Texels(0, 0, 64))};
  for (const Case& c : cases) bases.push_back(Base(c.name, "corners=1", c.quad));
  TileSetNode bigIcon = Tile("BigIcon", "layer=0");
  // Coordinates up to 2.0 ask for 512 texels of a 256-texel texture. The tile stays and loses its
  // icon.
  bigIcon.quads = {SquareTileQuad(0.0f, 0.0f, 2.0f, 2.0f)};
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("bad-quads.bdae", {Tile("Ground01", "layer=0", bases), bigIcon})));
  ASSERT_EQ(set.m_Tiles.size(), 2u);
  EXPECT_EQ(set.m_Tiles[0]->m_Bases[15].size(), 1u);
  EXPECT_TRUE(set.m_Tiles[0]->m_Bases[1].empty()) << LogText();
  EXPECT_EQ(set.m_Tiles[1]->m_Icon, nullptr) << "an icon larger than its texture";
  EXPECT_EQ(Logged("Load tileset: Tile without icon \"BigIcon\"", SLogEntry::KIND_WARNING), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.warning != nullptr) {
      EXPECT_EQ(Logged(wxString::Format(c.warning, c.name), SLogEntry::KIND_WARNING), 1);
    }
    // Every drop names its node.
    EXPECT_NE(LogText().find("base dropped \"" + std::string(c.name) + "\""), std::string::npos) << LogText();
  }
  // Either message will do for a bad index, but exactly one of the two must appear, and once.
  EXPECT_EQ(Logged("Load tileset: Quad with an index past its vertices - base dropped \"past-end\"",
                   SLogEntry::KIND_WARNING) +
                Logged("Load tileset: Quad without positions or texture coordinates - base dropped \"past-end\"",
                       SLogEntry::KIND_WARNING),
            1);
}

TEST_F(TileSetTest, LongTokensAreReadWholeAndFurtherIconMeshesIgnored) {
  // The value is ten thousand zeros and then a 3, so cutting it short would read 0. A key cut in
  // pieces would shift the pairing of the tokens after it, and the layer would be lost.
  TileSetNode twoIcons = Tile("TwoIcons", std::string(10000, 'k') + "=5\r\nlayer=" + std::string(10000, '0') + "3");
  // The second quad starts at (8, 8) and is 8 texels wide, so the position and width checked below
  // tell which mesh became the icon.
  twoIcons.quads.push_back(Texels(8, 8, 8));
  CTileSet set;
  ASSERT_TRUE(set.Load(Write("long.bdae", {twoIcons})));
  const CTile* tile = set.m_Tiles.at(0);
  EXPECT_EQ(tile->m_Layer, 3);
  ASSERT_NE(tile->m_Icon, nullptr);
  EXPECT_EQ(tile->m_Icon->m_Position, orvane::core::vector2di(0, 0)) << "the first mesh is the icon";
  EXPECT_EQ(tile->m_Icon->m_Width, 4);
  EXPECT_EQ(Logged("Load tileset: Tile with more than one icon - only the first is used \"TwoIcons\"",
                   SLogEntry::KIND_WARNING),
            1);
}

// Calls the parsing functions directly, without the fixture, as they need neither engine nor
// files.
TEST(TileProperties, TokensPairUpAcrossEverySeparator) {
  // "=", carriage return and line feed separate alike, and a run of them counts as one, so
  // "==layer\r\r2" still pairs "layer" with "2". A last key with no value is dropped.
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"layer=2", {{"layer", "2"}}},
      {"layer=2\r\ncliff=1\n", {{"layer", "2"}, {"cliff", "1"}}},
      {"==layer\r\r2\n\nkey", {{"layer", "2"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::pair<std::string, std::string>> read;
    for (const STileProperty& property : ParseTileProperties(c.text)) read.emplace_back(property.key, property.value);
    EXPECT_EQ(read, c.pairs);
  }
  // A null text gives no properties, the same as an empty one. A node without properties answers
  // null, as NodesAnswerTheirObjectPropertiesText shows.
  EXPECT_TRUE(ParseTileProperties(nullptr).empty());
  // A number too large for 32 bits is held at the largest value instead of wrapping. A leading
  // minus is accepted, and text that starts with a letter gives 0.
  EXPECT_EQ(TilePropertyValue("99999999999999999999"), std::numeric_limits<orvane::s32>::max());
  EXPECT_EQ(TilePropertyValue("-12x"), -12);
  EXPECT_EQ(TilePropertyValue("x12"), 0);
}

TEST_F(TileSetTest, TheHarbourSampleTileSetLoadsWithEveryIcon) {
  for (const bdae::SampleFile& file : bdae::SampleTileSetFiles()) {
    // Sample paths can hold directories, as "terrain/harbour_tiles.bdae" does, and these must
    // exist before a file is written into them.
    std::filesystem::create_directories(std::filesystem::path(Path(file.path)).parent_path());
    ASSERT_TRUE(bdae::WriteFile(Path(file.path), file.bytes));
  }
  CTileSet set;
  ASSERT_TRUE(set.Load(Path("terrain/harbour_tiles.bdae")));
  ASSERT_EQ(set.m_Tiles.size(), 4u) << LogText();
  // An empty log rules out warnings as well as errors, so a change to the sample that adds, say, a
  // second icon to a tile fails here.
  EXPECT_TRUE(m_log.GetEntries().empty()) << LogText();
  ASSERT_NE(set.GetCliffTile(), nullptr);
  EXPECT_EQ(set.GetCliffTile()->m_Name, "CliffDetail");
  ASSERT_NE(set.GetDefaultTile(), nullptr);
  EXPECT_EQ(set.GetDefaultTile()->m_Name, "Ground01");
  for (const CTile* tile : set.m_Tiles) {
    SCOPED_TRACE(tile->m_Name);
    ASSERT_NE(tile->m_Icon, nullptr);
    EXPECT_EQ(tile->m_Icon->m_Width, 16);
    EXPECT_NE(tile->m_Icon->m_Colors, nullptr);
    EXPECT_NE(tile->m_Icon->m_Alpha, nullptr);
  }
  const CTile* transitions = set.FindTile("Ground02");
  ASSERT_NE(transitions, nullptr);
  // One base for each mask from 1 to 15, that is for each combination of corners but the empty
  // one.
  for (int mask = 1; mask < 16; ++mask) EXPECT_EQ(transitions->m_Bases[mask].size(), 1u) << mask;
  const CTile* road = set.FindTile("Road01");
  ASSERT_NE(road, nullptr);
  EXPECT_NE(road->m_Overlay, 0);
  // The road is an overlay tile, so its base is looked for in list 0 whatever its corners say.
  EXPECT_EQ(road->m_Bases[0].size(), 1u);
}

// The manager keeps one tile set per file.
class TileSetCacheTest : public TileSetTest {
 protected:
  // The base class goes first, so the manager is created once the driver and the file systems are
  // in place.
  void SetUp() override {
    TileSetTest::SetUp();
    m_owner = std::make_unique<CTerrainBuilderManager>();
  }
  // The cached sets go before the driver they were loaded on.
  void TearDown() override {
    m_owner.reset();
    TileSetTest::TearDown();
  }
  // Held by pointer so that TearDown can destroy it. A plain member would last until the fixture's
  // destructor, which gtest runs after TearDown, when the driver has already been released.
  std::unique_ptr<CTerrainBuilderManager> m_owner;
  // Usable between SetUp and TearDown; outside them m_owner is empty.
  CTerrainBuilderManager& m_manager() { return *m_owner; }
};

TEST_F(TileSetCacheTest, OneTileSetPerFileWhateverItsPathSays) {
  std::filesystem::create_directories(m_dir.path() / "tiles");
  // The document names its texture without a directory, so a copy is placed beside it in "tiles".
  ASSERT_TRUE(bdae::WriteFile(Path("tiles/tiles.tga"), bdae::TileSetTga(kTextureSize, TileSetPixel)));
  Write("tiles/ground.bdae", {Tile("Ground01", "layer=0")});
  CTileSet* first = m_manager().GetTileSet("tiles/ground.bdae");
  ASSERT_NE(first, nullptr) << LogText();
  // Three spellings, relative, with a leading "./" and absolute, must give the same pointer, so
  // the cache compares resolved paths and not the text it is given. An empty path gives null.
  EXPECT_EQ(m_manager().GetTileSet("./tiles/ground.bdae"), first);
  EXPECT_EQ(m_manager().GetTileSet(Path("tiles/ground.bdae")), first);
  EXPECT_EQ(m_manager().GetTileSet(""), nullptr);
}

TEST_F(TileSetCacheTest, AFailedLoadIsNotCachedAndIsTriedAgain) {
  EXPECT_EQ(m_manager().GetTileSet("late.bdae"), nullptr);
  EXPECT_EQ(m_manager().GetTileSet("late.bdae"), nullptr);
  // Two errors for two calls show that the second went back to the disk and was not answered from
  // a remembered failure.
  EXPECT_EQ(Logged("Loading: Can not load file \"late.bdae\" file", SLogEntry::KIND_ERROR), 2);
  // The file appears after the failures, and the same call now succeeds.
  Write("late.bdae", {Tile("Ground01", "layer=0")});
  CTileSet* set = m_manager().GetTileSet("late.bdae");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->m_Tiles.size(), 1u);
}

// Textures are forced on while a tile set loads: the texture manager's flag
// 1 set, the driver's bit 1 and the resource factory's switch cleared; all
// three are back afterwards, whatever they were.
TEST_F(TileSetCacheTest, TheTextureSwitchesAreForcedDuringTheLoadAndBackAfterwards) {
  // Two files are needed because the manager would answer a second request for the same one from
  // its cache, with no load and no progress report.
  Write("a.bdae", {Tile("Ground01", "layer=0")});
  Write("b.bdae", {Tile("Ground01", "layer=0")});
  orvane::video::CTextureManager* textures = m_driver->getTextureManager();
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before);
    // The first pass starts with the three switches opposite to what the load needs, the second
    // with them already right. A load that restored fixed values in place of the former ones would
    // fail one of the passes.
    textures->setFlag(1, before);
    m_driver->setOption(1, !before);
    GetCustomResFactory().SetDisabled(!before);
    std::vector<bool> during;
    // The observer is the way to look at the switches while the load is running. It refers to this
    // pass's vector, so the next pass installs its own before loading anything.
    CTileSet::SetProgressObserver([&](int, const wxString&) {
      during = {textures->getOption(1), m_driver->getOption(1), GetCustomResFactory().IsDisabled()};
    });
    ASSERT_NE(m_manager().GetTileSet(before ? "b.bdae" : "a.bdae"), nullptr);
    EXPECT_EQ(during, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(textures->getOption(1), before);
    EXPECT_EQ(m_driver->getOption(1), !before);
    EXPECT_EQ(GetCustomResFactory().IsDisabled(), !before);
  }
  // The factory is reached through a free function and is not a member of the fixture, so its
  // switch is left off explicitly for the tests that follow.
  GetCustomResFactory().SetDisabled(false);
}

// The text a node's record holds at its object-properties slot.
TEST_F(TileSetTest, NodesAnswerTheirObjectPropertiesText) {
  TileSetNode plain = Tile("Plain", "");
  // With neither quads nor property text, this node shows that empty properties are answered as
  // null and not as an empty string.
  plain.quads.clear();
  const std::string path = Write("properties-text.bdae", {Tile("Ground01", "layer=2\r\ncliff=0"), plain});
  const auto root = LoadColladaScene(path.c_str());
  ASSERT_TRUE(root);
  const auto ground = root->findNodeByName("Ground01");
  ASSERT_TRUE(ground);
  ASSERT_NE(ground->getObjectProperties(), nullptr);
  // The text comes back as written, line break included; splitting it into pairs is left to
  // ParseTileProperties.
  EXPECT_STREQ(ground->getObjectProperties(), "layer=2\r\ncliff=0");
  EXPECT_EQ(root->findNodeByName("Plain")->getObjectProperties(), nullptr);
  // The mesh node is searched for beneath the tile's node, which does have the text, so the null
  // below shows that a child does not take it over from its parent.
  const auto mesh = ground->findNodeByType(orvane::scene::ESNT_COLLADA_MESH);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->getObjectProperties(), nullptr) << "only collada nodes have the text";
  EXPECT_EQ(root->getObjectProperties(), nullptr);
}

}  // namespace
}  // namespace tileSetTest
