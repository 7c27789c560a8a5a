// The terrain part of a level object: a grid of tiles with its heights,
// picking blocks, settings, rebuild lists and the undo capture of brush
// strokes.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <wx/string.h>

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "TerrainBuilder/TerrainTilePool.h"
#include "UndoRedo/UndoManager.h"
#include "orvane/core/SColor.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"

namespace pugi {
class xml_node;
}

class CBaseProperty;
class CMemoryStream;
class CTerrainRenderList;
class CTerrainTile;
class CTerrainTileSide;
class CTiledTerrainSceneNode;
class CTile;
class CTileSet;
struct STerrainExportBuffer;
struct STerrainExportPlace;
struct STerrainTileVertex;
namespace orvane::video {
class CImage;
class ITexture;
}  // namespace orvane::video

class CTerrain : public IBuiltinObject, public IUndoRedoObject {
 public:
  // The largest grid side the terrain accepts (the resize dialog's limit).
  static constexpr int kMaxSize = 512;
  static constexpr int kBlockSize = 16;

  explicit CTerrain(int ownerId);
  ~CTerrain() override;

  void OnPropertyChanged(CBaseProperty* property) override;
  orvane::scene::ISceneNodePtr GetSceneNode() const override { return m_SceneNode; }
  void SetOwner(CLevelObject* owner) override;
  void ApplyUndoRedo(int key, const void* data, int size) override;

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetFirstIndex() const { return 1; }
  // No bounds check: border cells give the border tile.
  CTerrainTile* GetTile(int column, int row) const {
    return m_Tiles[static_cast<size_t>(column) * m_TileColumnLength + static_cast<size_t>(row)];
  }
  CTerrainTile* GetBorderTile() const { return m_BorderTile; }
  // Asks the processor for every line of tile (column, row), when it is in
  // the grid: the walks over the grid's records read most of each tile.
  void PrefetchTile(int column, int row) const;
  CTerrainTile* GetPickedTile() const { return m_PickedTile; }
  float* GetHeightCell(int column, int row) {
    return &m_Heights[static_cast<size_t>(column) * m_HeightColumnLength + static_cast<size_t>(row)];
  }
  float GetTileSize() const { return m_TileSize; }
  float GetCliffHeightFactor() const { return m_CliffHeightFactor; }
  float GetCliffHeight() const { return m_TileSize * m_CliffHeightFactor; }
  int GetMaxCliffLevels() const { return m_MaxCliffLevels; }
  float GetMinHeight() const { return m_MinHeight; }
  float GetMaxHeight() const { return m_MaxHeight; }
  int GetGridDetail() const { return m_GridDetail; }
  bool IsWireframe() const { return m_Wireframe; }
  bool IsVertexPaintOnly() const { return m_VertexPaintOnly; }
  bool IsSnapToGrid() const { return m_SnapToGrid; }
  int GetShownTileFlag() const { return m_ShownTileFlag; }
  int GetGridStep() const { return m_GridStep; }
  orvane::video::SColor GetGridColour(int slot) const { return m_GridColours[slot & 3]; }
  // The terrain's scene node, which draws it; its render lists (null
  // without a node).
  CTiledTerrainSceneNode* GetTerrainNode() const;
  std::list<CTerrainRenderList*>* GetRenderLists() const;
  // Numbers every cliff face column by column from 0 (the export overlay's
  // quads); the face count.
  int AssignOverlayIndices();
  bool IsNormalWinding() const { return m_NormalWinding; }
  bool IsShowingMultiLayerCliffs() const { return m_ShowMultiLayerCliffs; }
  const std::vector<CTerrainTileSide*>& GetOverflowSides() const { return m_OverflowSides; }
  CTileSet* GetTileSet() const { return m_TileSet; }
  // The tile set's cliff tile type, or null.
  CTile* GetCliffTile() const;
  orvane::core::vector2di GetPlayableSize() const { return m_PlayableSize; }
  const orvane::core::vector3df& GetLightDirection() const { return m_LightDirection; }
  // Whether a vertex was ever built with a level offset reaching a quarter
  // tile across: until then a vertex can only coincide with vertices of the
  // tiles around its own grid vertex, which is all the lighting looks at.
  bool HasLooseVertexOffsets() const { return m_LooseVertexOffsets; }
  void NoteLooseVertexOffset() { m_LooseVertexOffsets = true; }
  orvane::video::SColor GetAmbientColor() const { return m_AmbientColor; }
  orvane::video::SColor GetDiffuseColor() const { return m_DiffuseColor; }
  orvane::core::vector2di GetMinimapResolution() const { return m_MinimapResolution; }
  bool IsAggressiveExport() const { return m_AggressiveExport; }
  bool HasCollisionsOutsidePlayable() const { return m_CollisionsOutsidePlayable; }
  bool IsRttDirty() const { return m_RttDirty; }
  void ClearRttDirty() { m_RttDirty = false; }
  bool IsReady() const { return m_Ready; }
  CTerrainTilePool* GetTilePool() const { return m_TilePool.get(); }
  const orvane::core::aabbox3df& GetBlockBox(int i, int j) const {
    return m_BlockBoxes[static_cast<size_t>(i)][static_cast<size_t>(j)];
  }
  int GetBlockColumns() const { return static_cast<int>(m_BlockBoxes.size()); }
  int GetBlockRows() const { return m_BlockBoxes.empty() ? 0 : static_cast<int>(m_BlockBoxes[0].size()); }
  const std::vector<CTerrainTile*>& GetRebuildTiles() const { return m_RebuildTiles; }
  const std::vector<CTerrainTile*>& GetGridTiles() const { return m_GridTiles; }
  const std::vector<CTerrainTile*>& GetUndoTiles() const { return m_UndoTiles; }

  void SetWireframe(bool on) { m_Wireframe = on; }
  void SetNormalWinding(bool on) { m_NormalWinding = on; }
  void SetVertexPaintOnly(bool on) { m_VertexPaintOnly = on; }
  void SetSnapToGrid(bool on) { m_SnapToGrid = on; }
  void SetShowMultiLayerCliffs(bool on) { m_ShowMultiLayerCliffs = on; }
  void SetShownTileFlag(int flag) { m_ShownTileFlag = flag; }
  void SetResizeAnchors(int x, int y) {
    m_ResizeAnchorX = x;
    m_ResizeAnchorY = y;
  }
  void SetGridDetail(int level);
  void SetGridColour(int slot, orvane::video::SColor colour);

  // False (with an error logged, the grid kept) for a size outside 0..512.
  bool Resize(const orvane::core::vector2di& size);
  void SetTileSize(float size);
  void SetTileSet(const wxString& path);
  // Selects a loaded tile set directly (the load through the builder
  // manager's cache is SetTileSet's).
  void SelectTileSet(CTileSet* tileSet);
  void SetCliffHeightFactor(float factor);
  void SetMaxCliffLevels(int levels);
  void SetPlayableSize(const orvane::core::vector2di& size);

  void QueueAllForRebuild();
  void QueueAllForGrid();
  void MarkAllDirty();
  // Queues the tile for the next geometry pass, noting whether the list is
  // still in grid order (ground tiles only, columns then rows).
  void AddToRebuildList(CTerrainTile* tile);
  void AddToGridList(CTerrainTile* tile) { m_GridTiles.push_back(tile); }
  void ClearRebuildList();
  void ClearGridList();
  // The geometry of every tile of the rebuild list into the tile vertex
  // buffer, then its lighting, tile by tile in the list's order; the list
  // is kept. False, with nothing lit, when the tile pool runs out.
  bool BuildQueuedGeometry(STerrainTileVertex* vertices);
  void ResizeTilePool(int count);
  void ExtendHeightRange(const CTerrainTile* tile, float height);
  // The same for the grid tile at (column, row): a height the box of its
  // block already spans lies in the overall range too (the boxes only grow
  // with it), so nothing changes and nothing more is looked at.
  [[gnu::always_inline]] void ExtendGridTileHeightRange(const CTerrainTile* tile, int column, int row,
                                                        float height) {
    const orvane::core::aabbox3df& box =
        m_BlockBoxes[static_cast<size_t>((column - 1) / kBlockSize)][static_cast<size_t>((row - 1) / kBlockSize)];
    if (height >= box.MinCorner.Z && height <= box.MaxCorner.Z) return;
    ExtendHeightRange(tile, height);
  }
  void UpdateBlockBoxes();

  // The overflow list of sides with more faces than the maximum.
  void AddOverflowSide(CTerrainTileSide* side);
  void RemoveOverflowSide(CTerrainTileSide* side);
  // Resolves the overflow list (at most 4 x the tile count passes).
  void ResolveOverflowSides();

  bool RayPick(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
               orvane::core::vector3df& hit, orvane::core::triangle3df& triangle);
  // RayPick of a segment in world space, through the owner node's placement.
  bool RayPickInWorld(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
                      orvane::core::vector3df& hit, orvane::core::triangle3df& triangle);
  CTerrainTile* PickTile(const orvane::core::line3df& segment, int& corner, orvane::core::vector3df& hit);

  // The ".terr" side file with the tiles (TerrainFile.cpp). SaveTerrain
  // appends the "terrain_data" element naming it to the object's element
  // and, unless only the element is wanted, replaces the file beside the
  // level; false when the file could not be written. A terrain whose file
  // failed to load keeps that file: the element names it again and it is
  // not written over.
  bool SaveTerrain(pugi::xml_node& element, int objectId, const wxString& objectName, bool writeFile = true);
  // Reads the file the element names (its first attribute, a plain file
  // name) from the level's folder.
  bool LoadTerrain(const pugi::xml_node& element);
  // Reads the file into the present grid; on any failure the tiles are left
  // as they were.
  bool LoadTerrainFile(const wxString& path);
  // The same from the file's bytes; `path` names the file in messages.
  bool LoadTerrainBytes(const unsigned char* data, size_t size, const wxString& path);
  // Writes the tiles into the file (replaced in one step).
  bool WriteTerrainFile(const wxString& path) const;
  // The file's bytes: width and height, then the tile records.
  void WriteTerrainBytes(CMemoryStream& stream) const;
  // "<level>_<id>_<object>.terr", with the characters no file name may hold
  // replaced by "_" and the object's name shortened to fit a file name.
  static wxString SideFileName(const wxString& levelName, int objectId, const wxString& objectName);
  // The file a failed load left alone (kept at every save), or empty.
  const wxString& GetUnreadFileName() const { return m_UnreadFileName; }

  // The game's export (TerrainExport.cpp): the terrain's block at the
  // stream's position, after its pages and minimap are rendered; the pages
  // repacked and the cliff and overlay atlas beside the level. False, with
  // the error logged and nothing written, when the terrain cannot be
  // exported. The editor's geometry is rebuilt afterwards either way.
  bool Export(CMemoryStream& stream);
  // The same for a level folder, name and markers given.
  bool ExportTo(CMemoryStream& stream, STerrainExportPlace& place);
  // The pages (when the terrain changed since they were rendered) and the
  // minimap (TerrainRenderTextures.cpp); false when a file could not be
  // written.
  bool RenderTextures(const STerrainExportPlace& place);
  // Deletes the files of the folder named "<level>_RTT" ... ".tga" (pages,
  // packed and atlas pages), matched by name: no character of the level's
  // name is a pattern.
  static void DeleteRenderedPages(const std::string& folder, const std::string& level);
  // Reads the current render target's viewport back into the image (at
  // least that large) and writes it, without alpha, to the file.
  bool SaveFrameToImageFile(const boost::intrusive_ptr<orvane::video::CImage>& image, const wxString& path);
  // A tile's square of a rendered page into a slot of a packed page, turned
  // a quarter when rotated; the edge copy repeats its first line (first
  // column when rotated) over the slot. Both are clipped to the images.
  void CopyTileToPage(const boost::intrusive_ptr<orvane::video::CImage>& source, int sourceX, int sourceY,
                      const boost::intrusive_ptr<orvane::video::CImage>& page, int slotX, int slotY,
                      bool rotated) const;
  void CopyTileEdgeToPage(const boost::intrusive_ptr<orvane::video::CImage>& source, int sourceX, int sourceY,
                          const boost::intrusive_ptr<orvane::video::CImage>& page, int slotX, int slotY,
                          bool rotated) const;
  // Images through the engine's writers and loaders; a file is replaced in
  // one step. A missing or unreadable image gives null with a warning.
  static bool WriteImageFile(const wxString& path, const boost::intrusive_ptr<orvane::video::CImage>& image);
  static boost::intrusive_ptr<orvane::video::CImage> ReadImageFile(const wxString& path);
  // The progress values the last page rendering showed.
  const std::vector<int>& GetPageProgress() const { return m_PageProgress; }
  const boost::intrusive_ptr<orvane::video::ITexture>& GetRttTexture() const { return m_RttTexture; }
  const boost::intrusive_ptr<orvane::video::ITexture>& GetMinimapTexture() const { return m_MinimapTexture; }

  int GetRttTileSize() const { return m_RttTileSize; }
  int GetRttTextureSize() const { return m_RttTextureSize; }
  int GetRttTilesPerPage() const { return m_RttTextureSize / m_RttTileSize; }
  int GetRttPagesX() const;
  int GetRttPagesY() const;
  bool MarkRttDirty();

  // Undo of brush strokes.
  bool CanRecordTileUndo();
  void BeginUndoRecord(uint32_t flags);
  CMemoryStream* GetUndoStream() const { return m_UndoStream; }
  void AddUndoTile(CTerrainTile* tile) { m_UndoTiles.push_back(tile); }
  void DiscardUndoRecord();
  void CommitUndoRecord();
  // Once per frame: a stroke that starts opens the capture, the brush
  // applies its queued events, and a stroke that ends becomes one record.
  void UpdateStroke();
  // A "Size" property made for one change only (the resize dialog's) is
  // not kept as the one the terrain reports its size through.
  void ForgetSizeProperty(const CBaseProperty* property);
  // Shows or hides the owning object's selection display.
  void ShowOwnerSelection(bool shown);
  void StartStroke() { m_StrokeStarted = true; }
  void EndStroke() { m_StrokeEnded = true; }
  bool IsStrokeEnded() const { return m_StrokeEnded; }

 private:
  void ClearUndoTiles();
  void UpdateNodeBox();
  // Boxes, level offsets and dirty marks after the tile size or the cliff
  // height changed; the rendered pages too when asked.
  void RebuildForNewScale(bool renderedPages);
  void AllocateBlockBoxes();
  void FreeGrid();
  bool WriteExport(CMemoryStream& stream, STerrainExportPlace& place);
  bool BuildAtlas(STerrainExportBuffer& buffer, STerrainExportPlace& place, int L, bool repack,
                  std::vector<boost::intrusive_ptr<orvane::video::CImage>>& packed, int lastPage,
                  int firstFree, std::vector<std::string>& textureNames);
  static void LogTerrainExportError(const wxString& text);
  void PaintDefaultTile(CTerrainTile* tile);
  // Ground tiles are made a resize's worth at a time in one block, in the
  // grid's column order, so that the passes over the grid and over a tile's
  // neighbours walk memory in order. A block goes when its last tile does.
  struct STileBlock;
  void DestroyTile(CTerrainTile* tile);
  // ResizeTilePool's steps: the slots, then (once every tile forgot its
  // slot) the node's vertex buffer for them.
  void ResizeTileSlots(int count);
  void RemakeTileBuffer();

  // The cells column by column, border included: (W + 2) columns of
  // H + 2 tiles, and (W + 3) columns of H + 3 heights. One look-up a cell,
  // where a column of its own would cost two.
  std::vector<CTerrainTile*> m_Tiles;
  size_t m_TileColumnLength = 2;
  std::vector<std::unique_ptr<STileBlock>> m_TileBlocks;
  std::vector<float> m_Heights;
  size_t m_HeightColumnLength = 3;
  CTerrainTile* m_BorderTile = nullptr;
  CTerrainTile* m_PickedTile = nullptr;
  float m_MinHeight = -0.5f;
  float m_MaxHeight = 0.5f;
  std::vector<std::vector<orvane::core::aabbox3df>> m_BlockBoxes;
  CTileSet* m_TileSet = nullptr;
  orvane::core::vector3df m_LightDirection;
  bool m_LooseVertexOffsets = false;
  orvane::video::SColor m_AmbientColor{255, 10, 10, 10};
  orvane::video::SColor m_DiffuseColor{255, 255, 255, 255};
  int m_MaxCliffLevels = 4;
  int m_Width = 0;
  int m_Height = 0;
  int m_GridWidth = 2;
  int m_GridHeight = 2;
  int m_ResizeAnchorX = 1;
  int m_ResizeAnchorY = 1;
  CBaseProperty* m_SizeProperty = nullptr;
  bool m_HasOwner = false;
  orvane::core::vector2di m_PlayableSize{0, 0};
  float m_TileSize = 200.0f;
  float m_CliffHeightFactor = 0.4f;
  orvane::scene::ISceneNodePtr m_SceneNode;
  bool m_Wireframe = false;
  bool m_VertexPaintOnly = false;
  bool m_SnapToGrid = false;
  bool m_ShowMultiLayerCliffs = false;
  int m_GridDetail = 0;
  orvane::video::SColor m_GridColours[4] = {};
  int m_GridStep = 4;
  std::vector<CTerrainTile*> m_RebuildTiles;
  // Whether m_RebuildTiles holds ground tiles only, each later in grid order
  // than the one before it; the last one's column and row as one number.
  bool m_RebuildInGridOrder = true;
  int64_t m_LastRebuildPlace = -1;
  std::vector<CTerrainTile*> m_GridTiles;
  bool m_StrokeStarted = false;
  bool m_StrokeEnded = false;
  std::vector<CTerrainTileSide*> m_OverflowSides;
  std::vector<CTerrainTile*> m_UndoTiles;
  CMemoryStream* m_UndoStream = nullptr;
  bool m_Ready = true;
  int m_RttTileSize = 32;
  int m_RttTextureSize = 1024;
  bool m_RttDirty = false;
  orvane::core::vector2di m_MinimapResolution{512, 512};
  bool m_AggressiveExport = true;
  bool m_CollisionsOutsidePlayable = false;
  std::unique_ptr<CTerrainTilePool> m_TilePool;
  bool m_NormalWinding = true;
  int m_ShownTileFlag = 0;
  wxString m_UnreadFileName;
  boost::intrusive_ptr<orvane::video::ITexture> m_RttTexture;
  boost::intrusive_ptr<orvane::video::ITexture> m_MinimapTexture;
  // The tiles' vertices of an export without a scene node.
  std::vector<STerrainTileVertex> m_ExportVertices;
  std::vector<int> m_PageProgress;
};
