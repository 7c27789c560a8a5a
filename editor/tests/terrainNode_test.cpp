// The terrain's scene node on a recording driver: its buffer sizes, the lazy
// per-frame rebuild, tile-pool growth, render lists, and what each draw of a
// frame binds: the batches' layer textures, the grid's index counts and the
// overlays of the brush commands that show them.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBrushSceneNode.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTileSide.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "TerrainBuilder/TiledTerrainSceneNode.h"
#include "UndoRedo/UndoManager.h"
#include "buildPaths.h"
#include "editorSceneFixture.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/SShaderParameterDef.h"

namespace terrainNodeTest {
namespace {

namespace fs = std::filesystem;
using orvane::video::ITexturePtr;

// What one draw of the frame used.
struct STerrainDraw {
  // Holds whatever number getPrimitiveType returns. The tests compare it with the EPT_ names and,
  // for filled triangles, also with a plain 6.
  orvane::u32 primitive = 0;
  orvane::u32 indexCount = 0;
  orvane::u8 technique = 0;
  // Plain pointers kept for identity checks: they own nothing, so compare them while the textures
  // are still alive. They stand in parameter id order.
  std::vector<const orvane::video::ITexture*> textures;  // the material's texture parameters
};

// Snapshots each draw at the moment it is issued. The material's parameters can change between two
// draws, as the current-layer view does with its textures, so reading them after the frame would
// show just the last state.
class CTerrainDrawRecorder : public orvane::test::CSceneRecordingDriver {
 public:
  std::vector<STerrainDraw> Draws;

 protected:
  void drawImpl(const orvane::video::CVertexStreams* streams,
                const orvane::video::CPrimitiveStream& primitives, orvane::u32 instances,
                const orvane::video::CMaterialVertexAttributeMap* map) override {
    STerrainDraw draw;
    draw.primitive = primitives.getPrimitiveType();
    draw.indexCount = primitives.getIndexCount();
    draw.technique = getCurrentTechnique();
    // A draw without a current material is still recorded, with an empty texture list.
    if (const orvane::video::CMaterialPtr& material = getCurrentMaterial())
      for (orvane::u16 id = 0; id < material->getParameterCount(); ++id) {
        const orvane::video::SShaderParameterDef* def = material->getParameterDef(id);
        orvane::video::ITexture* texture = nullptr;
        // Parameters of other types and failed lookups are skipped without leaving a gap, so
        // textures[k] matches LayerMap k only when all four lookups succeed. That is why the tests
        // assert a size of 4 before they index the list.
        if (def != nullptr && def->Type == orvane::video::ESPT_TEXTURE &&
            material->getParameter(id, 0, texture))
          draw.textures.push_back(texture);
      }
    Draws.push_back(draw);
    // The base driver still receives the draw, so its own recording goes on beside this one.
    CSceneRecordingDriver::drawImpl(streams, primitives, instances, map);
  }
};

// Builds a terrain with four one-layer tile types on a driver that records draws. The terrain has
// no size until a test calls Resize, and PaintAll and Frame come after that.
class TerrainNodeTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  // The base constructor takes a factory for the driver because it runs before any member of this
  // class exists. Recorder() relies on this factory having made the driver.
  TerrainNodeTest()
      : CEditorSceneFixture(
            []() -> orvane::test::CSceneRecordingDriver* { return new CTerrainDrawRecorder(); }),
        m_undo(1u << 20) {
    m_log.EnableConsole(false);
    // The terrain builder's materials, from the generated effects file in
    // the working folder the fixture made.
    fs::copy_file(LANTHORN_TERRAIN_EFFECTS, fs::current_path() / "TerrainEffects.bdae");
    // The builder and its materials are set up before the first terrain is made further down. The
    // last test shows that a terrain made after a change of materials draws with the new ones.
    m_builder = std::make_unique<CTerrainBuilderManager>();
    m_builder->Init();
    // The recording driver builds no shaders of the file's effect: a
    // renderer of the same techniques and four texture parameters stands in.
    if (!m_builder->LoadEffects()) {
      using namespace orvane::video;
      // The order of the techniques matters, because the tests check their positions: 0 default, 1
      // layers, 2 vertex_color, 3 render_to_texture. The four LayerMap parameters are likewise in
      // layer order.
      const CMaterialRendererPtr renderer = test::defineRenderer(
          m_driver.get(), "Terrain", &m_factory,
          {{"default", 1, 900}, {"layers", 1, 901}, {"vertex_color", 1, 902}, {"render_to_texture", 1, 903}},
          {{"LayerMap0", ESPT_TEXTURE, ESPVT_SAMPLER_2D},
           {"LayerMap1", ESPT_TEXTURE, ESPVT_SAMPLER_2D},
           {"LayerMap2", ESPT_TEXTURE, ESPVT_SAMPLER_2D},
           {"LayerMap3", ESPT_TEXTURE, ESPVT_SAMPLER_2D}});
      // If no renderer could be defined, no material is installed here. The layer view test
      // asserts GetMaterial(0) for that reason before it looks at any draw.
      if (renderer) m_builder->UseMaterials({CMaterial::allocate(renderer, "Terrain")});
    }
    // One tile type per layer, each with a texture of its own name. The textures are therefore
    // four different objects, and comparing pointers is enough to tell which layer was bound.
    for (int layer = 0; layer < 4; ++layer) {
      auto* type = new CTile();
      type->m_Name = "Layer" + std::to_string(layer);
      type->m_Layer = layer;
      // Slot 15 is filled because PaintAll and the tests pass 15 to SetLayer with these types.
      type->m_Bases[15].push_back(new CTileBase(nullptr, type, false));
      type->m_Texture = m_driver->getTextureManager()->addTexture(4, 4, type->m_Name.c_str(), 13, false);
      m_tileSet.m_Tiles.push_back(type);
      // A second pointer to the tile already in the set, so that tests can name a type by its
      // layer number.
      m_types[layer] = type;
    }
    m_terrain = std::make_unique<CTerrain>(7);
    m_terrain->SelectTileSet(&m_tileSet);
  }
  // Terrain first, then builder, while the tile set, the log, the undo manager and the driver
  // still exist. Left to the members' reverse order, the tile set would be destroyed before the
  // builder.
  ~TerrainNodeTest() override {
    m_terrain.reset();
    m_builder.reset();
  }

  // Asks the terrain each time instead of keeping the pointer, since a test may replace m_terrain
  // and with it the node.
  CTiledTerrainSceneNode* Node() const { return m_terrain->GetTerrainNode(); }
  CTerrainDrawRecorder& Recorder() const { return static_cast<CTerrainDrawRecorder&>(*m_driver); }
  CTerrainBrush& Brush() const { return *m_builder->GetBrush(); }
  // One frame's animate step, then the node's draw with the render value.
  std::vector<STerrainDraw> Frame(orvane::u32 renderValue = 1) {
    // The animate step comes first because the node rebuilds dirty tiles there. Clearing the
    // record after it leaves just the draws made by render.
    Node()->onAnimate(0.0f);
    Recorder().Draws.clear();
    Node()->render(orvane::scene::renderArgumentToContext(renderValue));
    return Recorder().Draws;
  }
  // Keeps the draws in the order they were issued, so the k-th result can be matched with the k-th
  // render list or overlay.
  std::vector<STerrainDraw> DrawsOf(const std::vector<STerrainDraw>& draws, orvane::u32 primitive) const {
    std::vector<STerrainDraw> out;
    for (const STerrainDraw& draw : draws)
      if (draw.primitive == primitive) out.push_back(draw);
    return out;
  }
  // Needs a resized terrain and at most four layers, the length of m_types. Columns and rows count
  // from 1 up to and including the size. Layer n of each tile gets type n, so all tiles end with
  // the same combination and share one render list.
  void PaintAll(int layers) {
    for (int c = 1; c <= m_terrain->GetWidth(); ++c)
      for (int r = 1; r <= m_terrain->GetHeight(); ++r)
        for (int layer = 0; layer < layers; ++layer)
          m_terrain->GetTile(c, r)->SetLayer(m_types[layer], 15, 0, layer, 0);
  }

  orvane::video::test::CExplicitFactory m_factory{{}};
  CLogManager m_log;
  CEditorProperties m_settings;
  CUndoManager m_undo;
  std::unique_ptr<CTerrainBuilderManager> m_builder;
  // Declared before m_terrain, which is given its address and must not outlive it.
  CTileSet m_tileSet;
  CTile* m_types[4] = {};
  std::unique_ptr<CTerrain> m_terrain;
};

TEST_F(TerrainNodeTest, GridCountsFollowTheSizeAndTheSameSizeKeepsTheBuffers) {
  ASSERT_TRUE(m_terrain->Resize({1, 1}));
  EXPECT_EQ(Node()->getType(), 0x7474766Eu);
  // The base grid covers one extra cell on each side, with 4 vertices a cell: (1 + 2) x (1 + 2) x
  // 4 = 36. Each tile adds 12 more, which gives 48 for a single tile.
  EXPECT_EQ(Node()->GetGridBaseVertexCount(), 36u);
  EXPECT_EQ(Node()->GetGridBaseIndexCount(), 36u);
  EXPECT_EQ(Node()->GetGridVertexCount(), 48u);
  EXPECT_EQ(Node()->GetGridIndexCount(), 48u);
  EXPECT_EQ(Node()->GetTileOverlayVertexCount(), 4u);
  EXPECT_EQ(Node()->GetTileOverlayIndexCount(), 6u);
  ASSERT_TRUE(Node()->GetGridVertexBuffer());
  // 16 bytes for each grid vertex.
  EXPECT_EQ(Node()->GetGridVertexBuffer()->getSize(), 48u * 16u);
  const orvane::video::IBuffer* grid = Node()->GetGridVertexBuffer().get();
  // Setting the terrain the node already has, at an unchanged size, must not allocate again; the
  // same buffer address proves it.
  Node()->SetTerrain(m_terrain.get());
  EXPECT_EQ(Node()->GetGridVertexBuffer().get(), grid);
  ASSERT_TRUE(m_terrain->Resize({3, 2}));
  // For 3 x 2 tiles: 5 x 4 cells with 4 vertices are 80, and 12 for each of the 6 tiles brings the
  // total to 152.
  EXPECT_EQ(Node()->GetGridBaseVertexCount(), 5u * 4u * 4u);
  EXPECT_EQ(Node()->GetGridVertexCount(), 5u * 4u * 4u + 12u * 6u);
  // The tile buffer follows the pool's capacity and not the number of tiles: 6 vertices of 48
  // bytes for each slot, spare slots included.
  EXPECT_EQ(Node()->GetTileVertexCount(), m_terrain->GetTilePool()->GetCapacity() * 6);
  EXPECT_EQ(Node()->GetTileVertexBuffer()->getSize(), Node()->GetTileVertexCount() * 48u);
}

TEST_F(TerrainNodeTest, AFrameWithoutEditsMapsNoBufferAndAnEditRebuildsOnlyItsTiles) {
  ASSERT_TRUE(m_terrain->Resize({4, 4}));
  PaintAll(1);
  // The first frame does the initial build, so that the count taken below starts from a settled
  // terrain.
  Frame();
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 4; ++r) EXPECT_TRUE(m_terrain->GetTile(c, r)->HasGeometry());
  // A running total that is not reset per frame, so the checks compare it before and after.
  const orvane::u32 maps = Node()->GetMapCount();
  Frame();
  EXPECT_EQ(Node()->GetMapCount(), maps);
  m_terrain->GetTile(2, 2)->MarkDirty();
  Frame();
  EXPECT_GT(Node()->GetMapCount(), maps);
  // Both queues must be empty after the frame; a tile left in one would still be waiting for work
  // in a frame without edits.
  EXPECT_TRUE(m_terrain->GetRebuildTiles().empty());
  EXPECT_TRUE(m_terrain->GetGridTiles().empty());
}

TEST_F(TerrainNodeTest, RenderListsGroupTilesByTheirTexturesAndDropEmptiedOnes) {
  ASSERT_TRUE(m_terrain->Resize({2, 2}));
  PaintAll(1);
  // A reference to the node's live list. The checks that follow run without a frame in between, so
  // the regrouping has to happen inside SetLayer and PaintLayer themselves.
  std::list<CTerrainRenderList*>& lists = Node()->GetRenderLists();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists.front()->GetTileCount(), 4u);
  // A second layer on one tile: a new combination, a new list.
  CTerrainTile* tile = m_terrain->GetTile(1, 2);
  tile->SetLayer(m_types[1], 15, 0, 1, 0);
  ASSERT_EQ(lists.size(), 2u);
  // New combinations are appended, so back() is the list just made and front() stays the one-layer
  // list.
  EXPECT_EQ(tile->GetRenderList(), lists.back());
  // Another tile of the same combination joins that list.
  m_terrain->GetTile(2, 2)->SetLayer(m_types[1], 15, 0, 1, 0);
  EXPECT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists.back()->GetTileCount(), 2u);
  // Both back to one layer: the emptied list goes.
  for (CTerrainTile* t : {tile, m_terrain->GetTile(2, 2)}) t->PaintLayer(nullptr, 15, 1);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists.front()->GetTileCount(), 4u);
  // Without paint a tile leaves its list and is not drawn.
  tile->PaintLayer(nullptr, 15, 0);
  EXPECT_EQ(tile->GetRenderList(), nullptr);
  EXPECT_EQ(lists.front()->GetTileCount(), 3u);
  const std::vector<STerrainDraw> draws = DrawsOf(Frame(), orvane::video::EPT_TRIANGLES);
  ASSERT_EQ(draws.size(), 1u);
  // 6 indices for each of the 3 tiles that still have paint, 18 in all.
  EXPECT_EQ(draws[0].indexCount, 3u * 6u);
}

// A page of the flat view draws the tiles of its block of cells and no
// other, a list without one not at all; the next index pass of a dirty list
// draws the whole grid again.
TEST_F(TerrainNodeTest, IndicesWithinABlockDrawOnlyItsTilesUntilTheListsAreWrittenAgain) {
  ASSERT_TRUE(m_terrain->Resize({6, 5}));
  PaintAll(1);
  // Another combination on one column: a second list.
  for (int r = 1; r <= 5; ++r) m_terrain->GetTile(5, r)->SetLayer(m_types[1], 15, 0, 1, 0);
  // Column 5 holds 5 of the 30 tiles, so the lists have 25 and 5. This frame builds the geometry
  // that the block draws below take their indices from.
  ASSERT_EQ(DrawsOf(Frame(), orvane::video::EPT_TRIANGLES).size(), 2u);

  struct SCase {
    // Both ends are included, and counting starts at 1 as for GetTile.
    int firstColumn, lastColumn, firstRow, lastRow;
    std::vector<orvane::u32> indexCounts;  // per list, in the lists' order
  };
  // Columns 3..6 by rows 2..3 hold 8 tiles, 2 of them in column 5, which gives 6 and 2. Columns
  // 1..3 miss column 5, so the second list makes no draw. Columns 7..9 lie past the width of 6 and
  // draw nothing.
  const SCase cases[] = {
      {1, 6, 1, 5, {6u * 25, 6u * 5}}, {1, 3, 1, 3, {6u * 9}}, {3, 6, 2, 3, {6u * 6, 6u * 2}},
      {5, 5, 1, 5, {6u * 5}},          {7, 9, 1, 5, {}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(testing::Message() << "columns " << test.firstColumn << ".." << test.lastColumn << ", rows "
                                    << test.firstRow << ".." << test.lastRow);
    // Rendered directly and not through Frame, so that no animate step comes between writing the
    // block's indices and drawing them. The cases follow one another without a full rewrite: the
    // second leaves the second list empty and the third has to bring it back.
    Node()->WriteIndicesWithin(test.firstColumn, test.lastColumn, test.firstRow, test.lastRow);
    Recorder().Draws.clear();
    Node()->render(orvane::scene::renderArgumentToContext(1));
    std::vector<orvane::u32> counts;
    for (const STerrainDraw& draw : DrawsOf(Recorder().Draws, orvane::video::EPT_TRIANGLES))
      counts.push_back(draw.indexCount);
    EXPECT_EQ(counts, test.indexCounts);
  }
  // The last case left both lists without indices. Marking them dirty makes the next frame write
  // all 25 and 5 tiles again.
  Node()->MarkAllRenderListsDirty();
  std::vector<orvane::u32> counts;
  for (const STerrainDraw& draw : DrawsOf(Frame(), orvane::video::EPT_TRIANGLES))
    counts.push_back(draw.indexCount);
  EXPECT_EQ(counts, (std::vector<orvane::u32>{6u * 25, 6u * 5}));
}

TEST_F(TerrainNodeTest, ViewOnlyCurrentLayerBindsThatLayerAndBlankTexturesElsewhere) {
  ASSERT_TRUE(m_terrain->Resize({2, 2}));
  PaintAll(4);
  ASSERT_TRUE(m_builder->GetMaterial(0)) << "the terrain material from TerrainEffects.bdae";
  const ITexturePtr& blank = Node()->GetBlankTexture();
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->getWidth(), 2);

  std::vector<STerrainDraw> tiles = DrawsOf(Frame(), orvane::video::EPT_TRIANGLES);
  // All four tiles carry the same four layers, so they form one list and one draw.
  ASSERT_EQ(tiles.size(), 1u);
  ASSERT_EQ(tiles[0].textures.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(tiles[0].textures[k], m_types[k]->m_Texture.get()) << k;
  EXPECT_EQ(tiles[0].technique, 1);

  // For this command, bool value 0 turns the single-layer view on and int value 0 names the layer,
  // here 2.
  Brush().SetCommand(CTerrainBrush::kTilePaint);
  Brush().SetBoolValue(0, true);
  Brush().SetIntValue(0, 2);
  tiles = DrawsOf(Frame(), orvane::video::EPT_TRIANGLES);
  ASSERT_EQ(tiles.size(), 1u);
  ASSERT_EQ(tiles[0].textures.size(), 4u);
  for (int k : {0, 1, 3}) EXPECT_EQ(tiles[0].textures[k], blank.get()) << k;
  EXPECT_EQ(tiles[0].textures[2], m_types[2]->m_Texture.get());

  // Vertex paint only: technique 2, the textures left as they were.
  m_terrain->SetVertexPaintOnly(true);
  Brush().SetBoolValue(0, false);
  tiles = DrawsOf(Frame(), orvane::video::EPT_TRIANGLES);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0].technique, 2);
  // The single-layer view is already off here, so binding the layers anew would have put their own
  // textures back. Blank ones show that the vertex paint draw does not touch them.
  for (int k : {0, 1, 3}) EXPECT_EQ(tiles[0].textures[k], blank.get()) << k;

  // The render-to-texture pass's render value picks technique 3.
  m_terrain->SetVertexPaintOnly(false);
  // Render value 2 stands for the texture pass; Frame's default of 1 is the ordinary view.
  tiles = DrawsOf(Frame(2), orvane::video::EPT_TRIANGLES);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0].technique, 3);
}

TEST_F(TerrainNodeTest, GridDetailPicksTheGridsIndexCount) {
  ASSERT_TRUE(m_terrain->Resize({3, 3}));
  PaintAll(1);
  struct SCase {
    int detail;
    int draws;
    orvane::u32 indices;
  };
  // For 3 x 3 tiles the base grid has 5 x 5 cells with 4 indices, 100 in all. Detail 3 adds 12 for
  // each of the 9 tiles and reaches 208, details 1 and 2 both draw just the base, and 0 draws no
  // lines.
  const SCase cases[] = {{0, 0, 0}, {1, 1, 5 * 5 * 4}, {2, 1, 5 * 5 * 4}, {3, 1, 5 * 5 * 4 + 12 * 9}};
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.detail);
    m_terrain->SetGridDetail(test.detail);
    const std::vector<STerrainDraw> lines = DrawsOf(Frame(), orvane::video::EPT_LINES);
    ASSERT_EQ(static_cast<int>(lines.size()), test.draws);
    // With detail 0 there is no lines[0] to look at.
    if (test.draws != 0) {
      EXPECT_EQ(lines[0].indexCount, test.indices);
      EXPECT_EQ(lines[0].technique, 2);
    }
  }
}

TEST_F(TerrainNodeTest, OverlaysAreDrawnOnlyForTheirCommands) {
  ASSERT_TRUE(m_terrain->Resize({3, 3}));
  PaintAll(1);
  // The raised tile provides cliff faces; on flat ground the face overlay would have nothing to
  // show.
  ASSERT_TRUE(m_terrain->GetTile(2, 2)->RaiseCliffs(63, 1));
  Node()->RebuildFaceOverlay();
  // AssignOverlayIndices returns the number of overlay faces, each drawn with 6 indices. The check
  // below keeps the last case from expecting an empty overlay.
  const orvane::u32 faceIndices = 6 * static_cast<orvane::u32>(m_terrain->AssignOverlayIndices());
  ASSERT_GT(faceIndices, 0u);
  struct SCase {
    int command;
    int editMode;
    std::vector<orvane::u32> overlayIndexCounts;  // after the tile batches
  };
  // The collision overlay covers all 9 tiles, 54 indices. The two kForceExport rows differ in edit
  // mode alone: the face overlay needs both the command and mode 3.
  const SCase cases[] = {
      {0, 3, {}},
      {CTerrainBrush::kPaintCollision, 1, {6 * 9}},
      {CTerrainBrush::kForceExport, 1, {}},
      {CTerrainBrush::kForceExport, 3, {faceIndices}},
  };
  const size_t batches = Node()->GetRenderLists().size();
  for (const SCase& test : cases) {
    SCOPED_TRACE(testing::Message() << "command " << test.command << ", edit mode " << test.editMode);
    Brush().SetCommand(test.command);
    m_settings.SetEditMode(test.editMode);
    const std::vector<STerrainDraw> triangles = DrawsOf(Frame(), orvane::video::EPT_TRIANGLES);
    // The exact total also catches an overlay that should not be there. Overlays come after the
    // tile batches, so overlay k is at batches + k.
    ASSERT_EQ(triangles.size(), batches + test.overlayIndexCounts.size());
    for (size_t k = 0; k < test.overlayIndexCounts.size(); ++k)
      EXPECT_EQ(triangles[batches + k].indexCount, test.overlayIndexCounts[k]);
  }
}

TEST_F(TerrainNodeTest, AnExhaustedPoolGrowsAndTheGeometryPassRunsAgain) {
  ASSERT_TRUE(m_terrain->Resize({6, 6}));
  PaintAll(1);
  Frame();
  const orvane::u32 before = m_terrain->GetTilePool()->GetCapacity();
  // Cliffs all round four tiles: more faces than the spare fifth of the pool.
  for (int c : {2, 4})
    for (int r : {2, 4}) ASSERT_TRUE(m_terrain->GetTile(c, r)->RaiseCliffs(63, 2));
  // A single frame has to notice the shortage, enlarge the pool and finish the geometry. If the
  // pass did not run again after growing, some tiles would be left without any.
  Frame();
  EXPECT_GT(m_terrain->GetTilePool()->GetCapacity(), before);
  EXPECT_EQ(Node()->GetTileVertexCount(), m_terrain->GetTilePool()->GetCapacity() * 6);
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 6; ++r) {
      // Tiles that were not raised are checked too, because the enlarged buffer has to hold the
      // geometry of the whole terrain again.
      const CTerrainTile* tile = m_terrain->GetTile(c, r);
      EXPECT_TRUE(tile->HasGeometry()) << c << ", " << r;
      for (int side = 0; side < 6; ++side)
        for (int f = 0; f < tile->GetSide(side)->GetCount(); ++f)
          EXPECT_TRUE(tile->GetSide(side)->GetFaceAt(f)->HasGeometry());
    }
  EXPECT_TRUE(m_terrain->GetRebuildTiles().empty());
}

// A view from above: canvas point (x, y) looks down on world (x, y).
class CTerrainNodeTopView : public ITerrainBuilderView {
 public:
  bool IsCtrlDown() const override { return false; }
  void SendCameraEvent(const tbx::CoreEvent&) override {}
  // Canvas point (120, 40) gives a vertical line from (120, 40, 5000) to (120, 40, -5000). It
  // returns true for any point, so a position off the terrain still has a ray, one that hits no
  // tile.
  bool GetPickRay(int x, int y, orvane::core::line3df& ray) const override {
    ray = orvane::core::line3df(
        orvane::core::vector3df(static_cast<float>(x), static_cast<float>(y), 5000.0f),
        orvane::core::vector3df(static_cast<float>(x), static_cast<float>(y), -5000.0f));
    return true;
  }
  bool GetCameraPosition(orvane::core::vector3df& position) const override {
    position = orvane::core::vector3df(0.0f, 0.0f, 1000.0f);
    return true;
  }
};

TEST_F(TerrainNodeTest, TheBrushNodeDrawsTheOutlineUnderTheTerrainAndKeepsItWhileNoTileIsHovered) {
  ASSERT_TRUE(m_terrain->Resize({4, 4}));
  PaintAll(1);
  CTerrainNodeTopView view;
  m_builder->SetView(&view);
  m_builder->SetCurrentTerrain(m_terrain.get());
  m_builder->StartEditing();
  // A borrowed pointer. The brush holds the node, which is why it can still be asked for its
  // parent after StopEditing has detached it.
  auto* outline = dynamic_cast<CTerrainBrushSceneNode*>(Brush().GetNode().get());
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->getID(), 1234);
  EXPECT_EQ(outline->getParent(), Node()) << "attached under the terrain's node";

  const CTerrainTile* tile = m_terrain->GetTile(2, 2);
  // Halfway between corners 3 and 12 is the middle of the tile. The cast to whole canvas units
  // moves the point by less than one unit, so it stays well inside.
  const orvane::core::vector3df centre =
      (tile->GetCornerPosition(3, false) + tile->GetCornerPosition(12, false)) * 0.5f;
  Brush().SetMousePosition(static_cast<int>(centre.X), static_cast<int>(centre.Y));
  // SetMousePosition alone does not refresh the outline; the hovered tile and the node's buffers
  // are checked after this step.
  outline->onAnimate(0.0f);
  ASSERT_EQ(Brush().GetHoveredTile(), tile);
  std::vector<STerrainBrushOutlineVertex> vertices;
  std::vector<uint16_t> indices;
  orvane::core::aabbox3df box;
  // Builds the outline a second time straight from the brush, as the expected value for what the
  // node stored in its animate step.
  Brush().BuildOutline(vertices, indices, box);
  ASSERT_FALSE(indices.empty());
  EXPECT_EQ(outline->GetVertexCount(), vertices.size());
  EXPECT_EQ(outline->GetIndexCount(), indices.size());
  EXPECT_EQ(outline->getBoundingBox().MinCorner, box.MinCorner);
  EXPECT_EQ(outline->getBoundingBox().MaxCorner, box.MaxCorner);

  // Draws the outline node by itself and without animating it, so the record holds none of the
  // terrain's draws.
  auto drawOutline = [&] {
    Recorder().Draws.clear();
    outline->render(orvane::scene::renderArgumentToContext(1));
    return Recorder().Draws;
  };
  std::vector<STerrainDraw> draws = drawOutline();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].primitive, 6u) << "filled triangles";
  EXPECT_EQ(draws[0].indexCount, indices.size());
  EXPECT_EQ(draws[0].technique, 2);

  // Off the terrain nothing is hovered, and the last outline stays.
  Brush().SetMousePosition(-100000, -100000);
  outline->onAnimate(0.0f);
  EXPECT_EQ(Brush().GetHoveredTile(), nullptr);
  EXPECT_EQ(outline->GetIndexCount(), indices.size());
  draws = drawOutline();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].indexCount, indices.size());

  m_builder->StopEditing();
  EXPECT_EQ(outline->getParent(), nullptr) << "detached when editing stops";
  // The view is a local of this test while the builder lives until the fixture is destroyed, so
  // its pointer must be taken back before the test returns.
  m_builder->SetView(nullptr);
}

// The editor's scene skips, in its animation pass, the nodes without work
// of their own; both terrain-editing nodes work every frame: the brush's
// outline follows the mouse, and the terrain applies the stroke's queued
// events and rebuilds what they changed, in that one place.
TEST_F(TerrainNodeTest, TheScenesAnimationPassFollowsTheMouseAndAppliesTheStrokeEveryFrame) {
  ASSERT_TRUE(m_terrain->Resize({4, 4}));
  PaintAll(1);
  CTerrainNodeTopView view;
  m_builder->SetView(&view);
  m_builder->SetCurrentTerrain(m_terrain.get());
  m_builder->StartEditing();
  auto* outline = dynamic_cast<CTerrainBrushSceneNode*>(Brush().GetNode().get());
  ASSERT_NE(outline, nullptr);
  // Puts the terrain's node into the scene so that update reaches it, and through it the outline
  // attached below.
  m_scene->getRootSceneNode()->addChild(Node());
  // Frames without a change let the pass settle on the nodes with work.
  for (int i = 0; i < 3; ++i) m_scene->update(16.0f, false);
  // No mouse position has been set yet, so there is neither a hovered tile nor an outline.
  EXPECT_EQ(Brush().GetHoveredTile(), nullptr);
  EXPECT_EQ(outline->GetIndexCount(), 0u);

  // Two different tiles, so that a hover that is found once and then kept would fail at the
  // second.
  struct Case {
    int column, row;
  } cases[] = {{3, 1}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
    const CTerrainTile* tile = m_terrain->GetTile(c.column, c.row);
    const orvane::core::vector3df centre =
        (tile->GetCornerPosition(3, false) + tile->GetCornerPosition(12, false)) * 0.5f;
    Brush().SetMousePosition(static_cast<int>(centre.X), static_cast<int>(centre.Y));
    m_scene->update(16.0f, false);
    EXPECT_EQ(Brush().GetHoveredTile(), tile);
    EXPECT_GT(outline->GetIndexCount(), 0u);
  }

  // A stroke of one event raises the hovered corner at the next pass, by
  // 1.5 x s x 0.02 at radius 0, and ends as one undo record.
  Brush().SetCommand(1);
  Brush().SetRadius(0);
  Brush().SetIntValue(0, 100);
  // Still the tile of the loop's last case, column 2 and row 2, since the mouse has not moved.
  const CTerrainTile* hovered = Brush().GetHoveredTile();
  const int corner = Brush().GetHoveredCorner();
  ASSERT_NE(hovered, nullptr);
  const float before = hovered->GetCornerHeight(corner);
  // The stroke is opened and closed before the scene updates. Its queued event is applied in the
  // next pass and must still count as part of that stroke for the undo.
  m_terrain->StartStroke();
  Brush().QueueEvent(true);
  m_terrain->EndStroke();
  m_scene->update(16.0f, false);
  EXPECT_EQ(Brush().GetQueuedEventCount(), 0u);
  // With a tile size of 200, for example, the corner rises by 1.5 x 200 x 0.02 = 6.
  EXPECT_FLOAT_EQ(hovered->GetCornerHeight(corner), before + 1.5f * m_terrain->GetTileSize() * 0.02f);
  ASSERT_TRUE(m_undo.Undo());
  EXPECT_FLOAT_EQ(hovered->GetCornerHeight(corner), before);

  // Takes the node out of the scene before the fixture destroys the terrain it belongs to.
  Node()->remove();
  m_builder->StopEditing();
  m_builder->SetView(nullptr);
}

// In the scene, under the terrain's node, the outline is drawn with the
// terrain's own draws: filled triangles of vertex colour (technique 2).
TEST_F(TerrainNodeTest, TheSceneDrawsTheOutlineWithTheTerrain) {
  ASSERT_TRUE(m_terrain->Resize({4, 4}));
  PaintAll(1);
  CTerrainNodeTopView view;
  m_builder->SetView(&view);
  m_builder->SetCurrentTerrain(m_terrain.get());
  m_builder->StartEditing();
  auto* outline = dynamic_cast<CTerrainBrushSceneNode*>(Brush().GetNode().get());
  ASSERT_NE(outline, nullptr);
  m_scene->getRootSceneNode()->addChild(Node());
  AddCamera(orvane::core::vector3df(0.0f, -900.0f, 900.0f), orvane::core::vector3df(0.0f, 0.0f, 0.0f));
  const CTerrainTile* tile = m_terrain->GetTile(2, 2);
  const orvane::core::vector3df centre =
      (tile->GetCornerPosition(3, false) + tile->GetCornerPosition(12, false)) * 0.5f;
  Brush().SetMousePosition(static_cast<int>(centre.X), static_cast<int>(centre.Y));
  // The updates place the outline under the mouse before anything is drawn; the record is cleared
  // afterwards so that it holds drawAll's draws alone.
  for (int i = 0; i < 2; ++i) m_scene->update(16.0f, false);
  ASSERT_GT(outline->GetIndexCount(), 0u);
  Recorder().Draws.clear();
  m_scene->drawAll();
  // After the tiles it lies on.
  int outlineAt = -1;
  int lastTiles = -1;
  // Lists the frame as primitive/technique/index count for the failure messages; the 16 tiles in
  // one batch with technique 1 would read "6/1/96".
  std::string order;
  for (size_t i = 0; i < Recorder().Draws.size(); ++i) {
    const STerrainDraw& draw = Recorder().Draws[i];
    order += std::to_string(draw.primitive) + "/" + std::to_string(draw.technique) + "/" +
             std::to_string(draw.indexCount) + " ";
    // The recorder does not know which node issued a draw, so the outline is recognised by its
    // primitive, technique and index count together. Any other filled triangles count as tiles,
    // and the last of them must come earlier.
    if (draw.primitive == 6 && draw.indexCount == outline->GetIndexCount() && draw.technique == 2)
      outlineAt = static_cast<int>(i);
    else if (draw.primitive == 6)
      lastTiles = static_cast<int>(i);
  }
  EXPECT_GE(outlineAt, 0) << order;
  EXPECT_GT(outlineAt, lastTiles) << order;
  Node()->remove();
  m_builder->StopEditing();
  m_builder->SetView(nullptr);
}

// Without a usable "TerrainEffects.bdae" the builder says so and falls back
// to the engine's built-in material 0, so the terrain is still drawn.
TEST_F(TerrainNodeTest, UnusableTerrainEffectsLogAnErrorAndFallBackToBuiltinMaterialZero) {
  struct SCase {
    const char* name;
    bool present;  // false: the file is removed; true: it is left empty
  };
  const SCase cases[] = {{"missing file", false}, {"file holding no effect", true}};
  // Fetched up front so that the builder's fallback material can be compared with it by address.
  const orvane::video::CMaterialRendererPtr builtin =
      m_driver->getMaterialRendererManager()->getBuiltinMaterialRenderer(m_driver.get(), 0);
  ASSERT_TRUE(builtin);
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    const fs::path effects = fs::current_path() / "TerrainEffects.bdae";
    // Removing a file that is already gone is no error, so the second case can start without one.
    // Opening the stream then creates it empty, and the temporary closes it at the end of the
    // statement.
    fs::remove(effects);
    if (test.present) std::ofstream(effects, std::ios::binary).flush();
    // Entries from the constructor or from the previous case may name the same file, so the search
    // starts at the first new one.
    const size_t logged = m_log.GetEntries().size();
    EXPECT_FALSE(m_builder->LoadEffects());
    bool named = false;
    for (size_t i = logged; i < m_log.GetEntries().size(); ++i) {
      const SLogEntry* entry = m_log.GetEntries()[i];
      if (entry->m_kind == SLogEntry::KIND_ERROR && entry->m_text.Contains("TerrainEffects.bdae"))
        named = true;
    }
    EXPECT_TRUE(named) << "an error naming the effects file";
    const orvane::video::CMaterialPtr material = m_builder->GetMaterial(0);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getMaterialRenderer().get(), builtin.get());

    // A terrain made now draws its painted tiles with that material.
    m_terrain = std::make_unique<CTerrain>(8);
    m_terrain->SelectTileSet(&m_tileSet);
    ASSERT_TRUE(m_terrain->Resize({2, 2}));
    PaintAll(1);
    const std::vector<STerrainDraw> tiles = DrawsOf(Frame(), 6);
    // Needed because the loop below would pass without checking anything if no tile were drawn.
    EXPECT_FALSE(tiles.empty()) << "the tiles are drawn";
    for (const STerrainDraw& draw : tiles)
      EXPECT_EQ(draw.technique, 0) << "the built-in material's only technique";
  }
}

}  // namespace
}  // namespace terrainNodeTest
