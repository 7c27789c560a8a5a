// One cell of a terrain's grid, or one cliff face standing on a side of such
// a cell: its level, the offsets and colours of the grid vertex it owns, its
// paint layers, flags and sides, and its binary record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <boost/intrusive/list_hook.hpp>

#include "TerrainBuilder/TerrainTileSide.h"
#include "orvane/core/SColor.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"

class CMemoryStream;
class CTerrain;
class CTerrainRecordReader;
class CTerrainRenderList;
class CTile;
struct STerrainExportBuffer;
struct STerrainExportRecord;
struct STerrainLineVertex;
class CTileBase;
class CTileSet;
struct STerrainTileSlot;
struct STerrainTileVertex;

// Levels with offsets and colours run from kMinTileLevel to kMaxTileLevel.
inline constexpr int kMinTileLevel = -10;
inline constexpr int kMaxTileLevel = 9;
inline constexpr int kTileLevelCount = 20;
inline constexpr int NO_RAMP = -128;

// Parts of a tile record (the flags word).
enum ETileRecordFlags : uint32_t {
  TILE_RECORD_LEVELS = 0x001,
  TILE_RECORD_LAYERS = 0x002,
  TILE_RECORD_HEIGHT = 0x004,
  TILE_RECORD_OFFSETS = 0x008,
  TILE_RECORD_COLOUR = 0x010,
  TILE_RECORD_UPPER_OFFSETS = 0x020,
  TILE_RECORD_UPPER_COLOURS = 0x040,
  TILE_RECORD_LOWER_OFFSETS = 0x080,
  TILE_RECORD_LOWER_COLOURS = 0x100,
  TILE_RECORD_TILE_FLAGS = 0x200,
  TILE_RECORD_ROTATED_LAYERS = 0x400,
  TILE_RECORD_EXPORT_FLAGS = 0x800,
};

// Where a ground record of a ".terr" file says it stands, beside the cell it
// was met in.
struct STerrainRecordPlace {
  int column = 0;
  int row = 0;
  int cellColumn = 0;
  int cellRow = 0;
};
// Looks at the width x height ground records of a ".terr" file (the bytes
// after its size) as CTerrainTile::Read takes them into a grid over the
// tile set, without reading any: true when every record would be read
// whole. Otherwise false, with what Read would refuse logged as Read logs
// it, or with `place` naming a ground record met in another tile's cell.
bool ScanTerrainFileRecords(const unsigned char* data, size_t size, int width, int height,
                            const CTileSet* tileSet, STerrainRecordPlace& place);

// The side mask a brush quadrant (edge bits 1 -x, 2 +y, 4 +x, 8 -y) raises:
// its edges and the diagonal between two of them.
int SideMaskFromBrushQuadrant(int quadrant);

// The program-wide jitter of level offsets: a uniform value in [-4.5, 4.5)
// from MT19937 seeded 5489 at start; the reset puts the seed back.
float NextTerrainJitter();
void ResetTerrainJitter();

class CTerrainTile {
 public:
  using RenderListHook = boost::intrusive::list_member_hook<>;
  // A tile and one of its vertices (0..5).
  using VertexRef = std::pair<CTerrainTile*, int>;
  // A ground tile of the grid (isReal) or the terrain's border tile.
  CTerrainTile(CTerrain* terrain, int column, int row, bool isReal);
  // A face tile of the side at that level.
  CTerrainTile(CTerrainTileSide* side, int level);
  ~CTerrainTile();
  CTerrainTile(const CTerrainTile&) = delete;
  CTerrainTile& operator=(const CTerrainTile&) = delete;

  bool IsReal() const { return m_IsReal != 0; }
  bool IsFace() const { return m_Side != nullptr; }
  int GetColumn() const { return m_Column; }
  int GetRow() const { return m_Row; }
  int GetLevel() const { return m_Level; }
  CTerrain* GetTerrain() const { return m_Terrain; }
  CTerrainTileSide* GetOwningSide() const { return m_Side; }
  CTerrainTileSide* GetSide(int index) const { return index >= 0 && index < 6 ? m_Sides[index] : nullptr; }
  int GetSideMask() const { return m_SideMask; }
  int GetHighSides() const { return m_HighSides; }
  bool GetCliffsNotLower() const { return m_CliffsNotLower != 0; }
  CTile* GetLayerTile(int layer) const { return layer >= 0 && layer < 4 ? m_LayerTiles[layer] : nullptr; }
  int GetLayerMask(int layer) const { return layer >= 0 && layer < 4 ? m_LayerMasks[layer] : 0; }
  int GetLayerVariation(int layer) const { return layer >= 0 && layer < 4 ? m_LayerVariations[layer] : 0; }
  int GetLayerRotation(int layer) const { return layer >= 0 && layer < 4 ? m_LayerRotations[layer] : 0; }
  int GetLayerCount() const { return m_LayerCount; }
  int GetTileFlags() const { return m_TileFlags; }
  bool HasTileFlag(int n) const { return (m_TileFlags >> n & 1) != 0; }
  void SetTileFlag(int n) { m_TileFlags = static_cast<uint8_t>(m_TileFlags | 1 << n); }
  void ClearTileFlag(int n) { m_TileFlags = static_cast<uint8_t>(m_TileFlags & ~(1 << n)); }
  int GetExportFlags() const { return m_ExportFlags; }
  void SetExportFlag(int n) { m_ExportFlags = static_cast<uint8_t>(m_ExportFlags | 1 << n); }
  void ClearExportFlag(int n) { m_ExportFlags = static_cast<uint8_t>(m_ExportFlags & ~(1 << n)); }
  bool HasRamp() const { return m_RampLow != NO_RAMP; }
  int GetRampLow() const { return m_RampLow; }
  int GetRampHigh() const { return m_RampHigh; }
  int GetUndoFlags() const { return m_UndoFlags; }
  bool IsQueuedForRebuild() const { return m_QueuedForRebuild != 0; }
  bool IsQueuedForGrid() const { return m_QueuedForGrid != 0; }
  // The offset and colour of the own corner at a level (clamped to -10..9).
  const orvane::core::vector3df& GetOwnLevelOffset(int level) const { return m_LevelOffsets[LevelIndex(level)]; }
  orvane::video::SColor GetOwnLevelColour(int level) const { return m_LevelColours[LevelIndex(level)]; }
  void SetOwnLevelColour(int level, orvane::video::SColor colour) { m_LevelColours[LevelIndex(level)] = colour; }

  float GetOriginX() const;
  float GetOriginY() const;

  // Neighbours by direction code (1 -x, 2 +y, 4 +x, 8 -y and their sums).
  CTerrainTile* GetNeighbour(int direction) const;
  CTerrainTile* GetSideNeighbour(int side) const;
  void CacheNeighbours();
  CTerrainTile* GetCachedNeighbour(int direction) const;
  CTerrainTile* GetCachedSlot(int slot) const { return slot >= 0 && slot < 6 ? m_Neighbours[slot] : nullptr; }

  float* GetHeightCell(int direction) const;
  orvane::core::vector3df GetCornerBase(int direction) const;
  orvane::core::vector3df* GetLevelOffset(int direction, int level) const;
  orvane::video::SColor* GetLevelColour(int direction, int level) const;
  int GetCornerOwnerDirection(int corner) const;
  CTerrainTile* GetCornerOwner(int corner) const { return GetNeighbour(GetCornerOwnerDirection(corner)); }
  float GetCornerHeight(int corner) const { return *GetHeightCell(GetCornerOwnerDirection(corner)); }
  orvane::core::vector3df GetCornerLevelOffset(int corner) const;
  orvane::video::SColor GetCornerColour(int corner) const;
  orvane::core::vector3df GetCornerPosition(int corner, bool withLevel) const;

  // Levels, ramps and heights.
  void RebuildLevelOffsets(int fromLevel, int toLevel, bool straighten);
  void SetRamp(int low, int high);
  void ClearRamp();
  void SmoothRampCorner();
  void ReportHeights();

  // Paint layers (tileType null erases).
  bool CanPaintLayer(CTile* tileType, int cornerMask, int layer) const;
  void PaintLayer(CTile* tileType, int cornerMask, int layer);
  void SetLayer(CTile* tileType, int mask, int variation, int layer, int rotation);
  void ClearCellLayer(int layer);
  bool IsLayer0Regular() const;

  // Dirty marking.
  void QueueForRebuild();
  void QueueForGrid();
  void MarkDirty();
  void ForceMarkDirty();
  void MarkNeighbourhoodDirty();
  void InvalidateGeometry();
  void SetPosition(int column, int row);
  // Geometry (TerrainTileGeometry.cpp). `vertices` is the start of the
  // terrain's tile vertex buffer; a tile writes the six vertices from
  // GetVertexBase.
  bool AllocateSlot();
  uint32_t GetVertexBase() const;
  bool HasGeometry() const { return m_Vertices != nullptr; }
  // False only when the tile pool has no slot left.
  bool BuildGeometry(STerrainTileVertex* vertices);
  bool BuildSimpleGeometry(STerrainTileVertex* vertices);
  void SetLayerUvs(STerrainTileVertex* vertices, uint32_t base, int vertex, int uvCorner) const;
  // Appends the tile's six indices at indices[count] and advances count.
  void WriteIndices(uint32_t* indices, int32_t& count) const;
  orvane::core::vector3df GetNormal(int vertex) const;
  void ComputeLighting();
  // With a corner code (3, 6, 9, 12) only the ground vertices `other` has at
  // that corner are compared: the lighting's choice where no offset reaches
  // far enough for a vertex to meet another corner's. Its faces' vertices
  // are compared all the same.
  void CollectSharedVertices(CTerrainTile* other, int vertex, std::vector<VertexRef>& out, int corner = 0);
  // The number of vertices the tile uses: 6 on a split ground tile, else 4.
  int GetUsedVertexCount() const;
  orvane::video::SColor GetFaceColour(int vertex) const { return m_FaceColours[vertex % 6]; }
  int GetLitVertices() const { return m_LitVertices; }

  // Render lists.
  void JoinRenderList();
  void LeaveRenderList();
  CTerrainRenderList* GetRenderList() const { return m_RenderList; }

  // Grid lines and overlays: the scene node's line buffers.
  void BuildGridLines(STerrainLineVertex* vertices, uint32_t* indices);
  void BuildTileOverlay(STerrainLineVertex* vertices, uint32_t* indices) const;
  void BuildFaceOverlay(STerrainLineVertex* vertices, uint32_t* indices) const;
  int AssignOverlayIndices(int first);
  int GetOverlayIndex() const { return m_OverlayIndex; }

  // The brush cursor's corner highlight.
  int GetCornerVertexIndex(int corner, bool first) const;
  orvane::core::vector3df GetVertexPosition(int corner, bool first) const;
  void BuildCornerHighlight(STerrainLineVertex* vertices, uint32_t& vertexCount, uint16_t* indices,
                            uint32_t& indexCount, int corner) const;

  // Saves the parts named by flags that this tile has not saved yet in the
  // terrain's open undo record.
  void RecordUndo(uint32_t flags);
  void ResetUndoFlags() { m_UndoFlags = 0; }

  // Cliffs.
  bool RaiseCliffs(int sideMask, int level);
  bool SetSide(int side, int level, int mask);
  void NormaliseSides();
  void ReapplyCliffs();
  void ClearSides(int mask);
  void ReleaseSides();
  CTerrainTile* GetFace(int side, int level);
  bool IsSideOpenAt(int side, int level) const;
  CTerrainTile* FindFaceAcrossCorner(int a, int b, int s, int e, int g, int level, int fromDiagonal);
  void LinkSideFaces(int side);
  void LinkAllSideFaces();
  void RelinkFaces();
  int GetTopLevel() const;

  // The game's export (TerrainTileExport.cpp). The tile's geometry must be
  // built: the coordinate operations rewrite its vertices in place.
  // Whether the tile blocks movement; the collision flag counts unless
  // ignored.
  bool HasCollision(bool ignoreCollisionFlag) const;
  // The height of the tile's corner 9 in the export's height map.
  float GetExportHeight() const;
  // The same with HasCollision(true) of the tile, (-1, 0), (0, -1) and
  // (-1, -1) known.
  float GetExportHeight(const bool blocked[4]) const;
  // Appends the tile's vertex references and fills its record; a ground
  // tile then adds its exported faces under its record.
  void AddToExport(STerrainExportBuffer& buffer, int pageMaterials, STerrainExportRecord* parent);
  // Page coordinates of a ground tile; slotColumn -1: the page the tile was
  // rendered into, else a slot of a packed page of pagePixels.
  void SetLightmapUvs(STerrainExportBuffer& buffer, int page, int slotColumn, int slotRow, int pagePixels,
                      int slotsPerSide, bool rotated);
  // Maps a face's layer coordinates into an atlas page: without a base the
  // cliff layers from origin (texture coordinates), with one the layers
  // painted with it from origin (pixels).
  void RemapAtlasUvs(const orvane::core::vector2df& origin, const orvane::core::vector2df& destination,
                     int pageEdge, STerrainExportRecord& record, int textureId, const CTileBase* base);
  void SwapUvSets(int a, int b);
  // Points the neighbours' references of coinciding vertices at this
  // tile's.
  void ShareExportVertices(STerrainExportBuffer& buffer);
  // Points the tile and its faces at the buffer their built geometry
  // stands in (a mapping of the scene node's buffer).
  void UseExportVertices(STerrainTileVertex* vertices);
  // Equal position and equal first texture coordinates, exactly.
  static bool SameVertex(const CTerrainTile* a, int i, const CTerrainTile* b, int j);
  // The first of the tile's vertices in the buffer its geometry stands in;
  // null without geometry.
  const STerrainTileVertex* GetExportVertices() const;

  // The binary record.
  void Write(CMemoryStream& stream, uint32_t flags) const;
  // Reads one record into the tile: 1 plus the face records its sides
  // announced; 0 on the border tile, -1 when the record is refused. The
  // source is a CMemoryStream or a CTerrainRecordReader.
  template <typename Source>
  int Read(Source& stream);
  int GetMinCornerLevel() const;
  int GetMaxCornerLevel() const;
  int GetMinLowerCornerLevel() const;
  int GetMaxLowerCornerLevel() const;

  // The hit of the segment (with its length, unit direction and box) with
  // the tile's two triangles and then its cliff faces, when nearer than
  // bestDistance, which then becomes the hit's distance.
  bool Pick(const orvane::core::line3df& segment, float length, const orvane::core::vector3df& direction,
            const orvane::core::aabbox3df& segmentBox, orvane::core::vector3df& hit, float& bestDistance,
            orvane::core::triangle3df& triangle) const;

 private:
  friend class CTerrainTileSide;
  static int LevelIndex(int level) {
    return level < kMinTileLevel ? 0 : level > kMaxTileLevel ? kTileLevelCount - 1 : level - kMinTileLevel;
  }
  static bool IsTileLevel(int level) { return level >= kMinTileLevel && level <= kMaxTileLevel; }
  void InitCommon();
  int CornerLevel(int corner) const;
  int RangeOver(int d0, int d1, int d2, bool top) const;
  template <typename Source>
  bool ReadLayers(Source& stream, uint32_t flags);
  template <typename Source>
  bool ReadRange(Source& stream, CTerrainTile* owner, bool colours);
  // The entries of levels -10..9 of a range held whole where `range` points
  // (its two level bytes first) into the owner's offsets or colours.
  static void StoreFileOffsets(CTerrainTile* owner, const unsigned char* range);
  static void StoreFileColours(CTerrainTile* owner, const unsigned char* range);
  void WriteRange(CMemoryStream& stream, const CTerrainTile* owner, int low, int high, bool colours) const;
  // Geometry helpers: the positions (with levels), corners and levels of
  // the used vertices.
  int LayoutVertices(int corners[6], int levels[6]) const;
  orvane::core::vector3df VertexPositionAt(int corner, int level) const;
  int LayoutPositions(orvane::core::vector3df positions[6]) const;
  bool PickTriangles(const orvane::core::line3df& segment, float length,
                     const orvane::core::vector3df& direction, const orvane::core::aabbox3df& segmentBox,
                     orvane::core::vector3df& hit, float& bestDistance,
                     orvane::core::triangle3df& triangle) const;
  void WriteOverlayQuad(STerrainLineVertex* vertices, uint32_t* indices, uint32_t quad,
                        orvane::video::SColor colour) const;
  // BuildGeometry but for the tile's own two plane normals and their sum
  // (a ground tile's faces get theirs), which ComputeNormals then works out
  // from the vertices written.
  bool BuildVertices(STerrainTileVertex* vertices);
  void ComputeNormals();
  // ComputeNormals of the real ones of several built tiles.
  static void ComputeNormals(CTerrainTile* const* tiles, size_t count);
  // What the lighting takes from the terrain: its light direction and the
  // shares of its diffuse and ambient colours.
  struct SLightingTerms {
    orvane::core::vector3df light;
    bool lit = false;
    float diffuseShare[4] = {};
    int ambientPart[4] = {};
  };
  static SLightingTerms LightingTermsOf(const CTerrain& terrain);
  void ComputeLighting(const SLightingTerms& terms);
  // The pass over every grid tile, `tiles` holding them in grid order
  // (column by column, each from row 1): builds each column and then lights
  // the one before it, whose neighbours are all built by then.
  static bool BuildWholeGrid(CTerrain& terrain, CTerrainTile* const* tiles, STerrainTileVertex* vertices,
                             const SLightingTerms& terms);
  // CollectSharedVertices for a vertex at a known position.
  static void CollectAt(const orvane::core::vector3df& position, CTerrainTile* other, int corner,
                        std::vector<VertexRef>& out);
  // Asks the processor for the fields the geometry pass and the lighting
  // read of the tile one column on, a few rows down.
  void PrefetchColumnAhead() const;
  // Those fields of `ahead`, its level offset and colour at `level`.
  static void PrefetchForPass(const CTerrainTile* ahead, int level);
  // The rest of a plain tile's build once its four corners are written:
  // a new slot's colours, the layer corners, the tile marked built and unlit.
  void FinishPlainVertices(STerrainTileVertex* vertices, uint32_t base, bool newSlot);
  // The same for the vertices the lighting compares.
  void PrefetchVerticesAhead() const;

 private:
  // The fields the geometry pass and the lighting read of every tile and of
  // its neighbours come first, close together: the pass visits tens of
  // thousands of tiles, each one's own allocation.
  CTerrain* m_Terrain;
  STerrainTileVertex* m_Vertices = nullptr;
  STerrainTileSlot* m_PoolSlot = nullptr;
  CTerrainTileSide* m_Side = nullptr;
  uint8_t m_QueuedForRebuild = 0;
  uint8_t m_QueuedForGrid = 0;
  uint8_t m_IsReal;
  uint8_t m_SideMask = 0;
  uint8_t m_HighSides = 0;
  uint8_t m_LitVertices = 0;
  int32_t m_Column;
  int32_t m_Row;
  int32_t m_Level = 0;
  // m_PoolSlot's index x 6 while it is set, else 0: GetVertexBase without
  // a read through the slot.
  uint32_t m_VertexBase = 0;
  orvane::core::vector3df m_Normals[2];
  // The normalised sum of m_Normals, worked out where they are: GetNormal's
  // answer for most tiles, which the lighting asks for several times.
  orvane::core::vector3df m_NormalSum;
  orvane::video::SColor m_FaceColours[6];
  CTile* m_LayerTiles[4] = {};
  int8_t m_LayerMasks[4] = {};
  int8_t m_LayerVariations[4] = {};
  int16_t m_LayerRotations[4] = {};
  int32_t m_LayerCount = 0;
  int32_t m_UndoFlags = 0;
  CTerrainRenderList* m_RenderList = nullptr;
  CTerrainTileSide* m_Sides[6] = {};
  CTerrainTile* m_Neighbours[6] = {};
  orvane::core::vector3df m_LevelOffsets[kTileLevelCount];
  orvane::video::SColor m_LevelColours[kTileLevelCount];
  int32_t m_RampLow = NO_RAMP;
  int32_t m_RampHigh = NO_RAMP;
  uint8_t m_TileFlags = 0;
  uint8_t m_ExportFlags = 0;
  int32_t m_OverlayIndex = 0;
  uint8_t m_CliffsNotLower = 0;
  // What a ground tile's sides hold as a file's side records see it, kept
  // by the sides (CTerrainTileSide::NoteInOwner): each side's base level,
  // and a bit for each side that awaits an overflow or whose base lies
  // outside -10..9. With m_SideMask a record's six sides are checked here,
  // in a line the read takes anyway, instead of in the six side objects.
  int8_t m_SideBases[6] = {};
  uint8_t m_UnsettledSides = 0;
  // A ground tile's six sides live in the tile (m_Sides points at them):
  // one allocation a tile, and a side read where its tile is. Face tiles
  // leave them unmade.
  union SSideStore {
    SSideStore() {}
    ~SSideStore() {}
    CTerrainTileSide side;
  };
  SSideStore m_SideStore[6];
  // The terrain's block of ground tiles this one was made in, or null for a
  // tile made on its own (CTerrain::DestroyTile gives it back).
  friend class CTerrain;
  void* m_Block = nullptr;

 public:
  // The render list's link; only CTerrainRenderList uses it.
  RenderListHook m_RenderListHook;
};
