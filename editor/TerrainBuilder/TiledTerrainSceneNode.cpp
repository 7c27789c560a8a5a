// The terrain's scene node: buffers, the per-frame lazy rebuild and the
// batch-by-batch draw.
#include "TerrainBuilder/TiledTerrainSceneNode.h"

#include <cstring>
#include <vector>

#include "MainWindow/EditorProperties.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "TerrainBuilder/TerrainTile.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SShaderParameterDef.h"

using orvane::u32;
using orvane::video::IBufferPtr;

namespace {

// Keeps a terrain's vertex and index buffers in step with its tiles and draws them. SetTerrain
// sizes the grid and tile overlay buffers; CreateTileBuffer and RebuildFaceOverlay make the others
// and do nothing until a terrain is set. Edits arrive through the terrain's queues: onAnimate runs
// the stroke, writes grid lines, tile geometry and overlays for the queued tiles, then rewrites
// the indices of dirty render lists. render draws what those passes left in the buffers and picks
// the overlays by the brush's current command.
orvane::video::IVideoDriver* TerrainNodeDriver(const orvane::scene::CSceneManager* scene) {
  if (scene != nullptr && scene->getVideoDriver() != nullptr) return scene->getVideoDriver();
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

// A buffer of the kind with `bytes` of new data (none for 0).
IBufferPtr MakeTerrainBuffer(orvane::video::IVideoDriver* driver, orvane::u16 kind, u32 bytes) {
  // No driver gives a null buffer, which Map turns into a null pointer, so the passes that write
  // geometry skip it without a check of their own.
  if (driver == nullptr) return nullptr;
  orvane::video::SBufferDescription description;
  description.Kind = kind;
  description.Usage = orvane::video::EBU_DYNAMIC;
  IBufferPtr buffer;
  if (!driver->createBuffer(buffer, description) || !buffer) return nullptr;
  // The new bytes are not initialised; a caller that may draw before writing has to clear them, as
  // SetTerrain does for the grid.
  if (bytes != 0) buffer->reset(bytes, new orvane::u8[bytes], true);
  return buffer;
}

// Streams of the attribute mask over a new vertex buffer of `count` vertices.
IBufferPtr MakeTerrainVertexBuffer(orvane::video::IVideoDriver* driver, u32 mask, u32 count,
                                   orvane::video::CVertexStreamsPtr& streams) {
  // The streams are handed out even when the buffer then fails, so valid streams do not prove that
  // there is a buffer behind them.
  streams = orvane::video::CVertexStreams::createFromMask(mask);
  IBufferPtr buffer = MakeTerrainBuffer(driver, orvane::video::EBK_VERTEX_DATA, 0);
  if (!streams || !buffer) return nullptr;
  // The stride is known once the streams are set up, which is why the buffer starts empty and gets
  // its count * stride bytes afterwards.
  const u32 stride = streams->setupStreams(buffer, mask);
  streams->setVertexCount(count);
  if (count != 0) buffer->reset(count * stride, new orvane::u8[count * stride], true);
  return buffer;
}

CTerrainBrush* TerrainNodeBrush() {
  const CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton();
  return manager != nullptr ? manager->GetBrush() : nullptr;
}

}  // namespace

CTiledTerrainSceneNode::CTiledTerrainSceneNode(orvane::s32 id) : ISceneNode(id) {
  // Its frame step owns the stroke and the rebuild of what it changed,
  // which move no node: it runs every frame, even in a pass that leaves
  // quiet nodes out.
  setAnimatesEveryFrame();
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver =
      device != nullptr && device->GetSceneManager() ? device->GetSceneManager()->getVideoDriver() : nullptr;
  orvane::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
  if (textures == nullptr) return;
  m_BlankTexture = textures->addTexture(2, 2, "BlankTexture", 13, true);
  if (!m_BlankTexture) return;
  // The 16 bytes cover 2 x 2 texels at four bytes each. render binds this all-zero texture for a
  // layer that has no texture or is masked out.
  if (void* texels = m_BlankTexture->lock(1)) {
    std::memset(texels, 0, 16);
    m_BlankTexture->unlock();
  }
}

// The node owns its render lists and deletes them here; the terrain is merely pointed to and is
// left alone.
CTiledTerrainSceneNode::~CTiledTerrainSceneNode() {
  DropBuffers();
  m_BlankTexture = nullptr;
  for (CTerrainRenderList* list : m_RenderLists) delete list;
  m_RenderLists.clear();
}

// Counts and streams stay as they were. SetTerrain makes new grid and tile overlay buffers right
// after this; the tile vertices and the face overlay come back through CreateTileBuffer and
// RebuildFaceOverlay.
void CTiledTerrainSceneNode::DropBuffers() {
  m_GridVertexBuffer = nullptr;
  m_GridIndexBuffer = nullptr;
  m_TileOverlayVertexBuffer = nullptr;
  m_TileOverlayIndexBuffer = nullptr;
  m_FaceOverlayVertexBuffer = nullptr;
  m_FaceOverlayIndexBuffer = nullptr;
  m_TileVertexBuffer = nullptr;
}

// Returns null for a missing or empty buffer as well as for a failed map. A caller must unmap
// exactly when it got a pointer, which is why the passes test each pointer before unmapping.
void* CTiledTerrainSceneNode::Map(const IBufferPtr& buffer) {
  if (!buffer || buffer->getSize() == 0) return nullptr;
  ++m_MapCount;
  return buffer->map(orvane::video::EBA_READ_WRITE, 0);
}

void CTiledTerrainSceneNode::SetTerrain(CTerrain* terrain) {
  if (terrain == nullptr) return;
  const u32 width = static_cast<u32>(terrain->GetWidth());
  const u32 height = static_cast<u32>(terrain->GetHeight());
  // Four line vertices for each cell of the grid, with a border of one cell on every side: 64 x 64
  // tiles give 66 * 66 * 4 = 17424.
  const u32 base = (width + 2) * (height + 2) * 4;
  if (m_Terrain != nullptr && m_GridBaseVertexCount == base && m_GridVertexBuffer) return;
  DropBuffers();
  m_Terrain = terrain;
  orvane::video::IVideoDriver* driver = TerrainNodeDriver(m_sceneManager);
  if (CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton())
    m_TerrainMaterial = manager->GetMaterial(0);
  // Made once and kept when the terrain changes, since it depends on the driver alone.
  if (driver != nullptr && !m_BaseMaterial)
    if (orvane::video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager())
      m_BaseMaterial =
          renderers->createMaterialInstance(driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0, nullptr);

  m_GridBaseVertexCount = base;
  m_GridBaseIndexCount = base;
  // Each inner tile adds 12 vertices, or six lines, behind the base block. For 64 x 64 tiles that
  // is 17424 + 49152 = 66576. The base lines must stay in front, because render draws just that
  // prefix at the lower grid details.
  m_GridVertexCount = base + 12 * width * height;
  m_GridIndexCount = m_GridVertexCount;
  m_GridVertexBuffer = MakeTerrainVertexBuffer(driver, kLineAttributes, m_GridVertexCount, m_GridStreams);
  m_GridIndexBuffer = MakeTerrainBuffer(driver, orvane::video::EBK_INDEX_DATA, m_GridIndexCount * 4);
  // Lines nothing has written yet stay out of sight.
  if (void* lines = Map(m_GridVertexBuffer)) {
    std::memset(lines, 0, m_GridVertexBuffer->getSize());
    m_GridVertexBuffer->unmap();
  }
  // Zeroed indices all name vertex 0, so a line not yet written has no length.
  if (void* indices = Map(m_GridIndexBuffer)) {
    std::memset(indices, 0, m_GridIndexBuffer->getSize());
    m_GridIndexBuffer->unmap();
  }

  // One quad a tile, without the border: four corners and two triangles of three indices.
  m_TileOverlayVertexCount = 4 * width * height;
  m_TileOverlayIndexCount = 6 * width * height;
  m_TileOverlayVertexBuffer =
      MakeTerrainVertexBuffer(driver, kLineAttributes, m_TileOverlayVertexCount, m_TileOverlayStreams);
  m_TileOverlayIndexBuffer =
      MakeTerrainBuffer(driver, orvane::video::EBK_INDEX_DATA, m_TileOverlayIndexCount * 4);
  UpdateBoundingBox();
}

// Allocates six vertices for every slot of the tile pool. Nothing is carried over from the former
// buffer, so the tiles have to write their geometry again before the next draw shows anything
// meaningful.
void CTiledTerrainSceneNode::CreateTileBuffer() {
  if (m_Terrain == nullptr) return;
  m_TileVertexBuffer = nullptr;
  m_TileVertexCount = m_Terrain->GetTilePool()->GetCapacity() * 6;
  m_TileVertexBuffer = MakeTerrainVertexBuffer(TerrainNodeDriver(m_sceneManager), kTileAttributes,
                                               m_TileVertexCount, m_TileStreams);
}

// Writes nothing itself: the index pass of the next onAnimate does the work, so several calls
// within a frame cost one rewrite.
void CTiledTerrainSceneNode::MarkAllRenderListsDirty() {
  for (CTerrainRenderList* list : m_RenderLists) list->MarkDirty();
}

void CTiledTerrainSceneNode::RebuildFaceOverlay() {
  if (m_Terrain == nullptr) return;
  m_FaceOverlayVertexBuffer = nullptr;
  m_FaceOverlayIndexBuffer = nullptr;
  // Has to come first: it numbers the faces, and the returned count sizes both buffers the tiles
  // then write into. Ten faces need 40 vertices and 60 indices; with no faces the buffers stay
  // empty, Map returns null and render skips the overlay.
  const u32 faces = static_cast<u32>(m_Terrain->AssignOverlayIndices());
  m_FaceOverlayVertexCount = 4 * faces;
  m_FaceOverlayIndexCount = 6 * faces;
  orvane::video::IVideoDriver* driver = TerrainNodeDriver(m_sceneManager);
  m_FaceOverlayVertexBuffer =
      MakeTerrainVertexBuffer(driver, kLineAttributes, m_FaceOverlayVertexCount, m_FaceOverlayStreams);
  m_FaceOverlayIndexBuffer =
      MakeTerrainBuffer(driver, orvane::video::EBK_INDEX_DATA, m_FaceOverlayIndexCount * 4);
  auto* vertices = static_cast<STerrainLineVertex*>(Map(m_FaceOverlayVertexBuffer));
  auto* indices = static_cast<uint32_t*>(Map(m_FaceOverlayIndexBuffer));
  if (vertices != nullptr && indices != nullptr)
    for (int c = 1; c <= m_Terrain->GetWidth(); ++c)
      for (int r = 1; r <= m_Terrain->GetHeight(); ++r)
        m_Terrain->GetTile(c, r)->BuildFaceOverlay(vertices, indices);
  if (vertices != nullptr) m_FaceOverlayVertexBuffer->unmap();
  if (indices != nullptr) m_FaceOverlayIndexBuffer->unmap();
}

// Centres the box on the origin in X and Y, with heights along Z: 64 x 64 tiles of size 100 span
// -3200 to 3200 both ways. onAnimate later refreshes just the Z range.
void CTiledTerrainSceneNode::UpdateBoundingBox() {
  if (m_Terrain == nullptr) return;
  const float s = m_Terrain->GetTileSize();
  const int width = m_Terrain->GetWidth();
  const int height = m_Terrain->GetHeight();
  m_Box = orvane::core::aabbox3df(static_cast<float>(-width / 2) * s, static_cast<float>(-height / 2) * s,
                                  m_Terrain->GetMinHeight(), static_cast<float>(width / 2) * s,
                                  static_cast<float>(height / 2) * s, m_Terrain->GetMaxHeight());
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
}

void CTiledTerrainSceneNode::BuildFlatGeometry() {
  if (m_Terrain == nullptr) return;
  for (int attempt = 0; attempt <= kMaxPoolGrowths; ++attempt) {
    // Mapped afresh on every attempt, because growing the pool can put another buffer into the
    // member.
    auto* vertices = static_cast<STerrainTileVertex*>(Map(m_TileVertexBuffer));
    if (vertices == nullptr) return;
    bool built = true;
    // Stops at the first tile that finds no room in the pool; the whole grid is then built again
    // after the pool has grown, up to nine passes in all.
    for (int c = 1; c <= m_Terrain->GetWidth() && built; ++c)
      for (int r = 1; r <= m_Terrain->GetHeight() && built; ++r)
        built = m_Terrain->GetTile(c, r)->BuildSimpleGeometry(vertices);
    m_TileVertexBuffer->unmap();
    if (built) return;
    // Growing queues every tile, so the old entries go first and are not left in the list beside
    // the new ones.
    m_Terrain->ClearRebuildList();
    m_Terrain->ResizeTilePool(0);
  }
}

void CTiledTerrainSceneNode::WriteIndicesWithin(int firstColumn, int lastColumn, int firstRow, int lastRow) {
  for (CTerrainRenderList* list : m_RenderLists) {
    IBufferPtr& buffer = list->IndexBuffer();
    // A list the index pass has not sized for its members keeps its indices.
    if (!buffer || buffer->getSize() / 4 / 6 < list->GetTileCount()) continue;
    auto* indices = static_cast<uint32_t*>(Map(buffer));
    if (indices == nullptr) continue;
    // WriteIndices moves this count forward as it goes, so it has to start from zero. A list with
    // no tile in the range ends at zero and render passes over it.
    list->IndexCount() = 0;
    for (const CTerrainTile& tile : list->GetMembers())
      if (tile.GetColumn() >= firstColumn && tile.GetColumn() <= lastColumn && tile.GetRow() >= firstRow &&
          tile.GetRow() <= lastRow)
        tile.WriteIndices(indices, list->IndexCount());
    buffer->unmap();
  }
}

// False means one thing, that the pool ran out. An empty queue or a buffer that cannot be mapped
// counts as done; otherwise onAnimate would keep growing the pool for a problem that growth cannot
// cure.
bool CTiledTerrainSceneNode::BuildQueuedGeometry() {
  if (m_Terrain->GetRebuildTiles().empty()) return true;
  auto* vertices = static_cast<STerrainTileVertex*>(Map(m_TileVertexBuffer));
  if (vertices == nullptr) return true;
  const bool built = m_Terrain->BuildQueuedGeometry(vertices);
  m_TileVertexBuffer->unmap();
  return built;
}

void CTiledTerrainSceneNode::onAnimate(orvane::f32 time) {
  ISceneNode::onAnimate(time);
  if (m_Terrain == nullptr) return;
  // Runs before the passes so that what the stroke changes in this step is already queued when
  // they look, and shows in the same frame.
  m_Terrain->UpdateStroke();

  if (!m_Terrain->GetGridTiles().empty()) {
    auto* vertices = static_cast<STerrainLineVertex*>(Map(m_GridVertexBuffer));
    auto* indices = static_cast<uint32_t*>(Map(m_GridIndexBuffer));
    if (vertices != nullptr && indices != nullptr)
      for (CTerrainTile* tile : m_Terrain->GetGridTiles()) tile->BuildGridLines(vertices, indices);
    if (vertices != nullptr) m_GridVertexBuffer->unmap();
    if (indices != nullptr) m_GridIndexBuffer->unmap();
    m_Terrain->ClearGridList();
    // The tiles' heights may have moved with the grid lines, so the box takes the terrain's new
    // range; its sides depend on the size alone and stay.
    m_Box.MinCorner.Z = m_Terrain->GetMinHeight();
    m_Box.MaxCorner.Z = m_Terrain->GetMaxHeight();
    raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  }

  // A pool that runs out grows (which queues every tile) and the pass runs
  // again, a bounded number of times.
  for (int attempt = 0; !BuildQueuedGeometry(); ++attempt) {
    m_Terrain->ClearRebuildList();
    // After the ninth failed pass the frame ends here with an empty queue. The render lists are
    // not reached and keep their dirty flags for a later frame.
    if (attempt == kMaxPoolGrowths) return;
    m_Terrain->ResizeTilePool(0);
  }

  // The overlays follow the same queue as the geometry, so it must not be cleared before they are
  // written. After a growth it holds every tile.
  const std::vector<CTerrainTile*>& queued = m_Terrain->GetRebuildTiles();
  if (!queued.empty()) {
    auto* vertices = static_cast<STerrainLineVertex*>(Map(m_TileOverlayVertexBuffer));
    auto* indices = static_cast<uint32_t*>(Map(m_TileOverlayIndexBuffer));
    if (vertices != nullptr && indices != nullptr)
      for (CTerrainTile* tile : queued) tile->BuildTileOverlay(vertices, indices);
    if (vertices != nullptr) m_TileOverlayVertexBuffer->unmap();
    if (indices != nullptr) m_TileOverlayIndexBuffer->unmap();
    const CTerrainBrush* brush = TerrainNodeBrush();
    // The face overlay is kept current just while its command is active, whereas the tile overlay
    // is written for every queued tile. Switching to this command therefore needs
    // RebuildFaceOverlay to catch up.
    if (brush != nullptr && brush->GetCommandId() == CTerrainBrush::kForceExport) {
      auto* faceVertices = static_cast<STerrainLineVertex*>(Map(m_FaceOverlayVertexBuffer));
      auto* faceIndices = static_cast<uint32_t*>(Map(m_FaceOverlayIndexBuffer));
      if (faceVertices != nullptr && faceIndices != nullptr)
        for (CTerrainTile* tile : queued) tile->BuildFaceOverlay(faceVertices, faceIndices);
      if (faceVertices != nullptr) m_FaceOverlayVertexBuffer->unmap();
      if (faceIndices != nullptr) m_FaceOverlayIndexBuffer->unmap();
    }
  }
  m_Terrain->ClearRebuildList();

  orvane::video::IVideoDriver* driver = TerrainNodeDriver(m_sceneManager);
  for (CTerrainRenderList* list : m_RenderLists) {
    if (!list->IsDirty()) continue;
    const u32 members = static_cast<u32>(list->GetTileCount());
    // A reference into the list: the buffer made below is stored there and serves later frames
    // too.
    IBufferPtr& buffer = list->IndexBuffer();
    if (!buffer) buffer = MakeTerrainBuffer(driver, orvane::video::EBK_INDEX_DATA, 0);
    // The list stays dirty, so the next frame tries again.
    if (!buffer) continue;
    // Room for twice the members, so that painting seldom reallocates.
    if (buffer->getSize() / 4 / 6 < members) {
      buffer->reset(0, nullptr, false);
      // 48 bytes a member is 2 * 6 indices * 4 bytes: ten members get 480 bytes, room for twenty.
      buffer->reset(members * 48, new orvane::u8[members * 48], true);
    }
    auto* indices = static_cast<uint32_t*>(Map(buffer));
    // Reset even when nothing can be mapped. A list that lost its last tile may have an empty
    // buffer, and a count left over from before would make render draw tiles that are gone.
    list->IndexCount() = 0;
    if (indices != nullptr)
      for (const CTerrainTile& tile : list->GetMembers()) tile.WriteIndices(indices, list->IndexCount());
    list->ClearDirty();
    if (indices != nullptr) buffer->unmap();
  }
}

orvane::video::CMaterialPtr CTiledTerrainSceneNode::getMaterial(u32 index) {
  return index == 0 ? m_TerrainMaterial : m_BaseMaterial;
}

// Registers the node for one draw under the base material; render then chooses its own materials
// and draws all the parts in that single call.
bool CTiledTerrainSceneNode::onRegisterSceneNode(void* context) {
  if (m_sceneManager != nullptr && isTrulyVisible(context)) {
    orvane::video::CMaterialPtr material = getMaterial(1);
    m_sceneManager->drawNodeBuffer(this, context, material, 1, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                                   0x7FFFFFFF);
  }
  return ISceneNode::onRegisterSceneNode(context);
}

void CTiledTerrainSceneNode::render(void* context) {
  orvane::video::IVideoDriver* driver = TerrainNodeDriver(m_sceneManager);
  if (driver == nullptr) return;
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  if (m_Terrain == nullptr) return;
  const u32 renderValue = orvane::scene::renderArgumentFromContext(context);
  const CTerrainBrush* brush = TerrainNodeBrush();
  const int command = brush != nullptr ? brush->GetCommandId() : 0;

  orvane::video::CMaterialPtr material = getMaterial(0);
  if (material && m_TileStreams) {
    const bool vertexPaint = m_Terrain->IsVertexPaintOnly();
    // The built-in stand-in for a missing terrain effect has technique 0 only.
    const orvane::u8 technique = vertexPaint ? 2 : renderValue == 2 ? 3 : 1;
    // A material with a single technique fails this test for 1, 2 and 3 alike and keeps the one it
    // has.
    if (technique < material->getBaseTechniqueCount()) material->setBaseTechnique(technique);
    // -1 shows all layers. While painting or erasing with the brush's first flag on, it names the
    // one layer to show: with 2, slots 0, 1 and 3 get the blank texture.
    int selected = -1;
    if (brush != nullptr && (command == CTerrainBrush::kTilePaint || command == CTerrainBrush::kEraseTile) &&
        brush->GetBoolValue(0))
      selected = brush->GetIntValue(0);
    // The material's texture parameters, in order: one per layer.
    std::vector<orvane::u16> slots;
    // Collects parameter ids, which need not be consecutive: textures at ids 1 and 3 give slots 1
    // and 3 for layers 0 and 1. It stops at four, the number of layers a list combines.
    for (orvane::u16 id = 0; id < material->getParameterCount() && slots.size() < 4; ++id) {
      const orvane::video::SShaderParameterDef* def = material->getParameterDef(id);
      if (def != nullptr && def->Type == orvane::video::ESPT_TEXTURE) slots.push_back(id);
    }
    for (CTerrainRenderList* list : m_RenderLists) {
      if (!list->IndexBuffer() || list->GetIndexCount() == 0) continue;
      if (!vertexPaint)
        for (size_t k = 0; k < slots.size(); ++k) {
          const auto& texture = list->GetTexture(static_cast<int>(k));
          const bool blank = !texture || (selected >= 0 && selected != static_cast<int>(k));
          material->setParameter(slots[k], 0, blank ? m_BlankTexture : texture);
        }
      // All lists share this material instance, so it is set again after its textures were changed
      // for the list about to be drawn.
      driver->setMaterial(material);
      // Remembered and put back after the draw, so that wireframe stays with the tiles and does
      // not reach the grid, the overlays or other nodes.
      const u32 mode = driver->getPolygonModeFront();
      if (m_Terrain->IsWireframe()) driver->setPolygonModeFront(1);
      driver->drawPrimitives(m_TileStreams.get(),
                             orvane::video::CPrimitiveStream(
                                 list->IndexBuffer(), 0, static_cast<u32>(list->GetIndexCount()), 0,
                                 m_TileVertexCount, orvane::video::EIT_32BIT, orvane::video::EPT_TRIANGLES));
      if (m_Terrain->IsWireframe()) driver->setPolygonModeFront(mode);
    }
  }

  if (m_Terrain->GetGridDetail() > 0 && material && m_GridStreams && m_GridIndexBuffer) {
    // Technique 2 is also what the vertex paint view uses. The tile pass chooses its technique
    // anew in each render, so changing the shared material here does not carry over to the next
    // frame's tiles.
    if (material->getBaseTechniqueCount() > 2) material->setBaseTechnique(2);
    driver->setMaterial(material);
    // Detail 3 draws the whole buffer, any other the base block in front: 66576 or 17424 indices
    // for 64 x 64 tiles, two to a line.
    const u32 count = m_Terrain->GetGridDetail() == 3 ? m_GridIndexCount : m_GridBaseIndexCount;
    driver->drawPrimitives(m_GridStreams.get(), orvane::video::CPrimitiveStream(
                                                    m_GridIndexBuffer, 0, count, 0, m_GridVertexCount,
                                                    orvane::video::EIT_32BIT, orvane::video::EPT_LINES));
  }

  orvane::video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager();
  // Draws an overlay's quads blended over what is already there, which is why the calls come after
  // the tiles and the grid. Missing buffers or a count of zero draw nothing.
  auto overlay = [&](const orvane::video::CVertexStreamsPtr& streams, const IBufferPtr& indices,
                     u32 vertexCount, u32 indexCount) {
    if (!streams || !indices || indexCount == 0 || renderers == nullptr) return;
    const orvane::video::CMaterialPtr blended =
        renderers->createMaterialInstance(driver, orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND, 0, nullptr);
    if (!blended) return;
    driver->setMaterial(blended);
    driver->drawPrimitives(streams.get(), orvane::video::CPrimitiveStream(
                                              indices, 0, indexCount, 0, vertexCount,
                                              orvane::video::EIT_32BIT, orvane::video::EPT_TRIANGLES));
  };
  if (command == CTerrainBrush::kPaintCollision)
    overlay(m_TileOverlayStreams, m_TileOverlayIndexBuffer, m_TileOverlayVertexCount,
            m_TileOverlayIndexCount);
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (command == CTerrainBrush::kForceExport && settings != nullptr && settings->GetEditMode() == 3)
    overlay(m_FaceOverlayStreams, m_FaceOverlayIndexBuffer, m_FaceOverlayVertexCount,
            m_FaceOverlayIndexCount);
}
