// The terrain part: its grid and settings, resizing about anchors, ray
// picking, and one undo record per brush stroke.
#include "TerrainBuilder/Terrain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/progdlg.h>

#include "Application.h"
#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTileSide.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "TerrainBuilder/TiledTerrainSceneNode.h"
#include "Utils/SceneChangeCount.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/files.h"

using orvane::core::aabbox3df;
using orvane::core::line3df;
using orvane::core::triangle3df;
using orvane::core::vector2di;
using orvane::core::vector3df;

namespace {

// With no log manager the message is dropped, so callers may report at any time, including before
// the manager exists.
void LogTerrainError(const wxString& text) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogError(text);
}

// The triangle a caller passes to say that the hit must not be snapped.
const triangle3df kNoSnapTriangle(vector3df(FLT_MAX, FLT_MAX, FLT_MAX), vector3df(FLT_MIN, FLT_MIN, FLT_MIN),
                                  vector3df(FLT_MAX, FLT_MIN, FLT_MAX));

// The comparison is exact, component by component, so a caller has to pass a copy of
// kNoSnapTriangle itself. Any other triangle asks RayPick to snap and to fill the triangle in.
bool IsNoSnapTriangle(const triangle3df& triangle) {
  return triangle.pointA == kNoSnapTriangle.pointA && triangle.pointB == kNoSnapTriangle.pointB &&
         triangle.pointC == kNoSnapTriangle.pointC;
}

// Start of the kept block in the new grid, its end and its start in the old
// grid along one axis.
struct SResizeSpan {
  int first;
  int end;
  int source;
};

// Anchor 0 keeps the low edge in place, 1 splits the difference between both edges and other
// values keep the high edge. Growing 10 to 14 with anchor 1 gives a shift of 2, so first is 3, end
// 13 and source 1: old places 1..10 land on 3..12. Shrinking 10 to 6 gives a shift of -2, so old
// places 3..8 land on 1..6. The end is exclusive and places count from 1.
SResizeSpan ResizeSpanFor(int oldSize, int newSize, int anchor) {
  const int difference = newSize - oldSize;
  const int shift = anchor == 0 ? 0 : anchor == 1 ? difference / 2 : difference;
  return {std::max(1 + shift, 1), std::min(oldSize + shift + 1, newSize + 1), std::max(1 - shift, 1)};
}

// The resize's progress dialog, shown only while an event loop runs.
class CResizeProgress {
 public:
  // Without an application or a running event loop m_dialog stays empty and Update does nothing,
  // so a resize works the same way outside the interactive editor.
  CResizeProgress() {
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (wxTheApp == nullptr || loop == nullptr || !loop->IsRunning()) return;
    m_dialog = std::make_unique<wxProgressDialog>(
        "Resizing terrain...", "", 100, wxTheApp->GetTopWindow(),
        wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME |
            wxPD_REMAINING_TIME);
  }
  void Update(int percent, const wxString& message) {
    if (m_dialog) m_dialog->Update(std::clamp(percent, 0, 100), message);
  }

 private:
  std::unique_ptr<wxProgressDialog> m_dialog;
};

}  // namespace

// One allocation holds all the tiles that a single resize makes. The memory starts raw: Make
// constructs tiles in it one after another, DestroyTile ends them one by one in whatever order,
// and the block itself goes with its last live tile.
struct CTerrain::STileBlock {
  // A block of many megabytes (a whole grid's tiles) starts on a large page
  // and asks for large pages: the passes over the grid visit a tile every
  // kilobyte, and with small pages nearly every few tiles missed the
  // processor's address cache.
  explicit STileBlock(size_t size)
      : alignment(size * sizeof(CTerrainTile) >= 2 * platform::files::kLargePageSize
                      ? platform::files::kLargePageSize
                      : alignof(CTerrainTile)),
        tiles(static_cast<CTerrainTile*>(
            ::operator new (size * sizeof(CTerrainTile), std::align_val_t{alignment}))),
        count(size) {
    if (alignment == platform::files::kLargePageSize)
      platform::files::AdviseLargePages(tiles, size * sizeof(CTerrainTile));
  }
  // Only the memory is released here; no tile destructor runs, so the tiles must have been ended
  // before. The alignment has to be the one given to operator new, which is why the block stores
  // it.
  ~STileBlock() { ::operator delete (tiles, std::align_val_t{alignment}); }
  STileBlock(const STileBlock&) = delete;
  STileBlock& operator=(const STileBlock&) = delete;
  // Makes the next tile of the block.
  CTerrainTile* Make(CTerrain* terrain, int column, int row) {
    // Nothing checks made against count, so the caller must ask for no more tiles than the block
    // was sized for. Resize computes that number beforehand.
    CTerrainTile* tile = new (tiles + made) CTerrainTile(terrain, column, row, true);
    ++made;
    ++live;
    // The back pointer is how DestroyTile tells a tile living in a block from one made with plain
    // new.
    tile->m_Block = this;
    return tile;
  }
  // This must stay declared before tiles: members are initialised in declaration order, and the
  // allocation for tiles already uses the alignment.
  size_t alignment;
  CTerrainTile* tiles;
  size_t count;
  // made only grows and gives the next free place. live falls as tiles are destroyed, so a place
  // that has been vacated is not used again.
  size_t made = 0;
  size_t live = 0;
};

// Ends a tile by the route that matches how it was made: delete for one without a block, a bare
// destructor call for one inside a block, whose memory can't be freed separately.
void CTerrain::DestroyTile(CTerrainTile* tile) {
  auto* block = static_cast<STileBlock*>(tile->m_Block);
  if (block == nullptr) {
    delete tile;
    return;
  }
  tile->~CTerrainTile();
  if (--block->live != 0) return;
  // Erasing the owning pointer frees the whole block. Resize makes all of a block's tiles before
  // it destroys any old ones, so a block can't reach zero while it is still being filled.
  m_TileBlocks.erase(
      std::find_if(m_TileBlocks.begin(), m_TileBlocks.end(),
                   [block](const std::unique_ptr<STileBlock>& held) { return held.get() == block; }));
}

CTerrain::CTerrain(int ownerId) : IBuiltinObject(ownerId) {
  m_LightDirection = vector3df(0.5f, 0.5f, 1.0f).normalize();
  // The node carries the owner's id, as every built-in part's node does.
  m_SceneNode = new CTiledTerrainSceneNode(ownerId);
  IBuiltinObject::AddToSceneRoot(m_SceneNode.get());
  m_TilePool = std::make_unique<CTerrainTilePool>(1);
  // The border tile has to exist before the grid is filled, because every cell of the starting
  // grid points to it.
  m_BorderTile = new CTerrainTile(this, 0, 0, false);
  m_BorderTile->CacheNeighbours();
  // Two columns of tiles and three of heights are what Resize gives a grid of width 0: width + 2
  // and width + 3.
  m_Tiles.assign(2 * m_TileColumnLength, m_BorderTile);
  m_Heights.assign(3 * m_HeightColumnLength, 0.0f);
  ClearRebuildList();
  ClearGridList();
  AllocateBlockBoxes();
}

CTerrain::~CTerrain() {
  // Clearing m_Ready makes CanRecordTileUndo answer false, so tearing the grid down is not taken
  // for an edit.
  m_Ready = false;
  // The cache may be gone already; tiles going away repaint nothing.
  m_TileSet = nullptr;
  // The grid goes before the border tile and the scene node, while the members that the tiles may
  // refer to still exist.
  FreeGrid();
  delete m_BorderTile;
  m_BorderTile = nullptr;
  if (m_SceneNode) m_SceneNode->remove();
  m_SceneNode = nullptr;
  delete m_UndoStream;
  m_UndoStream = nullptr;
  m_SizeProperty = nullptr;
  ForgetUndoObject();
}

// The loops cover only 1..m_Width and 1..m_Height. The outer ring of cells shares the single
// border tile, which the destructor deletes once by itself.
void CTerrain::FreeGrid() {
  for (int c = 1; c <= m_Width; ++c)
    for (int r = 1; r <= m_Height; ++r) DestroyTile(GetTile(c, r));
  m_Tiles.clear();
}

void CTerrain::SetOwner(CLevelObject* owner) {
  m_HasOwner = true;
  IBuiltinObject::SetOwner(owner);
  if (owner != nullptr)
    owner->SetTreeQuery([this](const vector3df& start, const vector3df& end, vector3df& hit, triangle3df& triangle) {
      // The query holds this terrain by plain pointer, so it may be called only while the terrain
      // lives. It goes through the world-space pick because its ray is not in the node's space.
      return RayPickInWorld(start, end, hit, triangle);
    });
}

CTile* CTerrain::GetCliffTile() const { return m_TileSet != nullptr ? m_TileSet->GetCliffTile() : nullptr; }

// Routes an edit by the property's name, so the strings below must match the registered names
// letter for letter, spelling included. Values that get refused or limited are written back into
// the property, so that the editor shows what is really in use.
void CTerrain::OnPropertyChanged(CBaseProperty* property) {
  // Edits are ignored until either undo can be recorded or SetOwner has been called.
  if (property == nullptr || (!CanRecordUndo() && !m_HasOwner)) return;
  const wxString& name = property->GetName();
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  auto notify = [&](CBaseProperty* changed) {
    if (selection != nullptr && GetOwner() != nullptr) selection->NotifyPropertyChanged(GetOwner(), changed, GetOwner());
  };
  if (name == L"Size") {
    CVector2diProperty* size = property->AsVector2di();
    if (size == nullptr) return;
    const bool resized = Resize(size->GetValue());
    // The first size property seen is remembered. Later edits may come from another property
    // object, and their text is copied to the remembered one, which is then the one announced.
    if (m_SizeProperty == nullptr) m_SizeProperty = property;
    // After a refused size the old grid still stands, so the property is set back to it before its
    // text is read.
    if (!resized) size->SetValue(vector2di(m_Width, m_Height));
    wxString text;
    property->GetValueString(text);
    m_SizeProperty->SetValueString(text);
    notify(m_SizeProperty);
  } else if (name == L"Tile size") {
    if (CFloatProperty* value = property->AsFloat()) SetTileSize(value->GetValue());
  } else if (name == L"Playable size") {
    CVector2diProperty* value = property->AsVector2di();
    if (value == nullptr) return;
    SetPlayableSize(value->GetValue());
    // SetPlayableSize may have limited the value, so the stored result goes back into the
    // property.
    value->SetValue(m_PlayableSize);
    notify(property);
  } else if (name == L"Tileset") {
    CLevelManager* level = CLevelManager::GetSingleton();
    // The level needs a name before a tile set is accepted, since the path shown further down is
    // made relative to the level's folder.
    const bool named = level != nullptr && !level->GetLevelName().empty();
    wxString path;
    property->GetValueString(path);
    if (named) {
      // An empty path is passed on as well, and that clears the tile set.
      SetTileSet(path);
    } else if (!path.empty() || m_TileSet != nullptr) {
      // Tile-set paths are kept relative to the level's folder.
      LogTerrainError(L"Please save the level BEFORE adding a terrain object.");
    }
    // The text shows the tile set in use, which a refused edit leaves as it was.
    wxString shown;
    if (m_TileSet != nullptr) {
      wxFileName file(m_TileSet->m_FileName);
      if (named) file.MakeRelativeTo(level->GetLevelPath());
      shown = file.GetFullPath();
    }
    property->SetValueString(shown);
    notify(property);
  } else if (name == L"Cliff height factor") {
    if (CFloatProperty* value = property->AsFloat()) SetCliffHeightFactor(value->GetValue());
  } else if (name == L"Max cliff levels") {
    if (CIntProperty* value = property->AsInt()) SetMaxCliffLevels(value->GetValue());
  } else if (name == L"Minimap resolution") {
    if (CVector2diProperty* value = property->AsVector2di()) m_MinimapResolution = value->GetValue();
  } else if (name == L"RTT texture size") {
    CIntProperty* value = property->AsInt();
    if (value == nullptr) return;
    // The page counts divide by it.
    if (value->GetValue() <= 0) {
      LogTerrainError(wxString::Format(L"Terrain: an RTT texture size of %d is refused; it stays %d.",
                                       value->GetValue(), m_RttTextureSize));
      value->SetValue(m_RttTextureSize);
      return;
    }
    m_RttTextureSize = value->GetValue();
    // The page texture is made again at the new size when pages are next
    // rendered.
    if (m_RttTexture) {
      CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
      orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
      // The texture manager has to let go of the texture while m_RttTexture still points to it;
      // after the reset there would be nothing left to name it by.
      if (driver != nullptr && driver->getTextureManager() != nullptr)
        driver->getTextureManager()->removeTexture(m_RttTexture.get());
      m_RttTexture.reset();
    }
    MarkRttDirty();
  } else if (name == L"RTT tile size") {
    CIntProperty* value = property->AsInt();
    if (value == nullptr) return;
    if (value->GetValue() <= 0) {
      LogTerrainError(wxString::Format(L"Terrain: an RTT tile size of %d is refused; it stays %d.", value->GetValue(),
                                       m_RttTileSize));
      value->SetValue(m_RttTileSize);
      return;
    }
    m_RttTileSize = value->GetValue();
    MarkRttDirty();
  } else if (name == L"Aggresive export optimizations") {
    if (CBoolProperty* value = property->AsBool()) m_AggressiveExport = value->GetValue();
  } else if (name == L"Collisions outside playable") {
    if (CBoolProperty* value = property->AsBool()) m_CollisionsOutsidePlayable = value->GetValue();
  } else if (name == L"Light direction") {
    CVector3dProperty* value = property->AsVector3d();
    if (value == nullptr) return;
    // The light direction is stored at unit length, as in the constructor, whatever length was
    // typed in.
    m_LightDirection = value->GetValue();
    m_LightDirection.normalize();
    MarkAllDirty();
    MarkRttDirty();
  } else if (name == L"Ambient color" || name == L"Diffuse color") {
    CColorProperty* value = property->AsColor();
    if (value == nullptr) return;
    (name == L"Ambient color" ? m_AmbientColor : m_DiffuseColor) = value->GetValue();
    MarkAllDirty();
    MarkRttDirty();
  }
}

// An unchanged level returns early, which saves queueing the whole grid for nothing.
void CTerrain::SetGridDetail(int level) {
  if (level == m_GridDetail) return;
  m_GridDetail = level;
  QueueAllForGrid();
}

void CTerrain::SetGridColour(int slot, orvane::video::SColor colour) {
  // Slots 1 to 3 can be set; other slots are ignored without a message.
  if (slot < 1 || slot > 3 || m_GridColours[slot] == colour) return;
  m_GridColours[slot] = colour;
  QueueAllForGrid();
}

void CTerrain::SetTileSize(float size) {
  if (size == m_TileSize) return;
  // A NaN differs from every number, so it passes the equality test above and is caught here,
  // together with infinities, zero and negative sizes.
  if (!std::isfinite(size) || size <= 0.0f) {
    LogTerrainError(wxString::Format(L"Terrain: a tile size of %g is refused.", size));
    return;
  }
  m_TileSize = size;
  RebuildForNewScale(true);
}

// Recomputes everything that depends on the tile size or the cliff factor, with tile undo held off
// by m_Ready. Tile size changes pass true, as the rendered pages must be redone too; cliff factor
// changes pass false.
void CTerrain::RebuildForNewScale(bool renderedPages) {
  m_Ready = false;
  // This sets every block box back to zero height, so it must come before the tiles are rebuilt.
  // Heights recorded through ExtendHeightRange earlier than this would be lost.
  UpdateBlockBoxes();
  for (int c = 1; c <= m_Width; ++c)
    for (int r = 1; r <= m_Height; ++r) GetTile(c, r)->RebuildLevelOffsets(kMinTileLevel, kMaxTileLevel, false);
  UpdateNodeBox();
  MarkAllDirty();
  if (renderedPages) MarkRttDirty();
  m_Ready = true;
  NoteSceneChange();
}

void CTerrain::SetCliffHeightFactor(float factor) {
  if (factor == m_CliffHeightFactor) return;
  if (!std::isfinite(factor)) {
    LogTerrainError(L"Terrain: a cliff height factor that is not a number is refused.");
    return;
  }
  m_CliffHeightFactor = factor;
  RebuildForNewScale(false);
}

// Raising the limit leaves the tiles as they are. Lowering it runs three full passes in order:
// reapply the cliffs everywhere, resolve the sides that overflowed, then link the faces.
void CTerrain::SetMaxCliffLevels(int levels) {
  if (levels == m_MaxCliffLevels) return;
  m_Ready = false;
  const int old = m_MaxCliffLevels;
  m_MaxCliffLevels = levels;
  if (levels < old) {
    for (int c = 1; c <= m_Width; ++c)
      for (int r = 1; r <= m_Height; ++r) GetTile(c, r)->ReapplyCliffs();
    // Linking waits until the overflow is resolved, because resolving can still change the sides
    // whose faces are to be linked.
    ResolveOverflowSides();
    for (int c = 1; c <= m_Width; ++c)
      for (int r = 1; r <= m_Height; ++r) GetTile(c, r)->LinkAllSideFaces();
  }
  m_Ready = true;
}

// Each side is limited separately. On a grid 64 wide, a request for 100 becomes 64 and a request
// for 2 becomes 4.
void CTerrain::SetPlayableSize(const vector2di& size) {
  auto limit = [](int value, int most) { return value > most ? most : std::max(value, 4); };
  m_PlayableSize = vector2di(limit(size.X, m_Width), limit(size.Y, m_Height));
  QueueAllForGrid();
}

// An empty path selects no tile set. A missing manager is logged and also ends in none, so the
// earlier tile set does not stay selected after a failed load.
void CTerrain::SetTileSet(const wxString& path) {
  m_Ready = false;
  CTileSet* tileSet = nullptr;
  CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton();
  if (!path.empty() && manager == nullptr)
    LogTerrainError("Terrain: no tile-set cache to load \"" + path + "\" from.");
  else if (!path.empty())
    tileSet = manager->GetTileSet(std::string(path.utf8_str()));
  m_Ready = true;
  SelectTileSet(tileSet);
}

// Only tiles whose layer 0 is empty get the default ground, so switching from one tile set to
// another keeps what has been painted.
void CTerrain::SelectTileSet(CTileSet* tileSet) {
  m_Ready = false;
  m_TileSet = tileSet;
  // The object properties apply edits with undo recording suspended, so the
  // ground goes in whatever the recording state; a level's tile records,
  // read after its properties, replace it.
  if (m_TileSet != nullptr)
    for (int c = 1; c <= m_Width; ++c)
      for (int r = 1; r <= m_Height; ++r)
        if (GetTile(c, r)->GetLayerTile(0) == nullptr) PaintDefaultTile(GetTile(c, r));
  MarkAllDirty();
  MarkRttDirty();
  m_Ready = true;
  // The builder's palette shows the tiles of the terrain being edited.
  if (CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton();
      manager != nullptr && manager->GetTerrain() == this)
    manager->RefreshTilePalette();
}

void CTerrain::PaintDefaultTile(CTerrainTile* tile) {
  if (m_TileSet == nullptr) return;
  if (CTile* ground = m_TileSet->GetDefaultTile()) tile->PaintLayer(ground, 15, 0);
}

// Builds the new arrays beside the old ones, moves the kept tiles across, destroys the others and
// only then swaps. Returns true when the size already fits and false when it is refused, in which
// case nothing has changed.
bool CTerrain::Resize(const vector2di& size) {
  const int width = size.X;
  const int height = size.Y;
  if (width == m_Width && height == m_Height) return true;
  if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize) {
    LogTerrainError(wxString::Format(L"Terrain: a size of %d x %d is refused (each side 0..%d); it stays %d x %d.",
                                     width, height, kMaxSize, m_Width, m_Height));
    return false;
  }
  // m_Ready stays false until the new grid is complete, so the painting and cliff work below is
  // not recorded as tile edits.
  m_Ready = false;
  CResizeProgress progress;
  // These lists hold plain tile pointers, and some of the tiles are destroyed below, so they must
  // be emptied first.
  ClearGridList();
  ClearRebuildList();
  ClearUndoTiles();
  m_BlockBoxes.clear();

  const SResizeSpan columns = ResizeSpanFor(m_Width, width, m_ResizeAnchorX);
  const SResizeSpan rows = ResizeSpanFor(m_Height, height, m_ResizeAnchorY);
  auto kept = [&](int c, int r) { return c >= columns.first && c < columns.end && r >= rows.first && r < rows.end; };

  // The kept counts are held at zero or more, so an empty span can't make the product below go
  // wrong.
  const int keptColumns = std::max(columns.end - columns.first, 0);
  const int keptRows = std::max(rows.end - rows.first, 0);
  // This is exactly how often Make will be called. Going from 10 x 10 to 14 x 12 with everything
  // kept gives 168 - 100 = 68 new tiles.
  const size_t made = static_cast<size_t>(width) * static_cast<size_t>(height) -
                      static_cast<size_t>(keptColumns) * static_cast<size_t>(keptRows);
  STileBlock* block = nullptr;
  // A resize that only cuts tiles away makes none and needs no block.
  if (made > 0) block = m_TileBlocks.emplace_back(std::make_unique<STileBlock>(made)).get();

  progress.Update(0, L"Allocating new tiles...");
  const size_t tileColumn = static_cast<size_t>(height + 2);
  std::vector<CTerrainTile*> tiles(static_cast<size_t>(width + 2) * tileColumn);
  for (int c = 0; c < width + 2; ++c) {
    if (c % 20 == 0) progress.Update(c * 25 / (width + 2), L"Allocating new tiles...");
    for (int r = 0; r < height + 2; ++r) {
      // Cells are stored column by column, so (c, r) lies at c * (height + 2) + r.
      CTerrainTile*& cell = tiles[static_cast<size_t>(c) * tileColumn + static_cast<size_t>(r)];
      if (c == 0 || r == 0 || c == width + 1 || r == height + 1) {
        cell = m_BorderTile;
      } else if (kept(c, r)) {
        // GetTile still reads the old grid here. The kept tile itself moves across with its paint
        // and levels, and only its position is rewritten.
        cell = GetTile(columns.source + c - columns.first, rows.source + r - rows.first);
        cell->SetPosition(c, r);
      } else {
        cell = block->Make(this, c, r);
      }
    }
  }

  progress.Update(25, L"Deleting old tiles...");
  for (int c = 1; c <= m_Width; ++c) {
    if (c % 20 == 0) progress.Update(25 + c * 25 / (m_Width + 2), L"Deleting old tiles...");
    for (int r = 1; r <= m_Height; ++r) {
      // This is the kept test in old coordinates. Each old tile is therefore either moved above or
      // destroyed here, not both and not neither.
      const bool source = c >= columns.source && c < columns.source + keptColumns && r >= rows.source &&
                          r < rows.source + keptRows;
      if (!source) DestroyTile(GetTile(c, r));
    }
  }
  // The array and its column length must change together, because a cell can't be found with one
  // old and one new. From here on GetTile sees the new grid.
  m_Tiles = std::move(tiles);
  m_TileColumnLength = tileColumn;

  progress.Update(50, L"Copying height map...");
  // The height columns hold one cell more than the tile columns, and every cell that is not copied
  // from the kept block starts at 0.
  const size_t heightColumn = static_cast<size_t>(height + 3);
  std::vector<float> heights(static_cast<size_t>(width + 3) * heightColumn, 0.0f);
  for (int c = columns.first; c < columns.end; ++c)
    for (int r = 0; r < keptRows; ++r)
      heights[static_cast<size_t>(c) * heightColumn + static_cast<size_t>(rows.first + r)] =
          *GetHeightCell(columns.source + c - columns.first, rows.source + r);
  m_Heights = std::move(heights);
  m_HeightColumnLength = heightColumn;

  // The size changes only now, because the loop that destroys old tiles runs over the old width
  // and height.
  m_Width = width;
  m_Height = height;
  m_GridWidth = width + 2;
  m_GridHeight = height + 2;
  AllocateBlockBoxes();
  UpdateBlockBoxes();

  // Newly made tiles get the default ground once the grid is whole.
  if (m_TileSet != nullptr)
    for (int c = 1; c <= m_Width; ++c)
      for (int r = 1; r <= m_Height; ++r)
        if (!kept(c, r)) PaintDefaultTile(GetTile(c, r));

  progress.Update(70, L"Initializing neighbours...");
  // All tiles are done, not just the new ones: kept tiles at the rim may have had the border or a
  // destroyed tile as neighbour.
  for (int c = 1; c <= m_Width; ++c)
    for (int r = 1; r <= m_Height; ++r) GetTile(c, r)->CacheNeighbours();

  progress.Update(80, L"Reapplying cliffs...");
  // Only the outer rows and columns of the kept block can have new neighbours, so only they
  // reapply their cliffs. With nothing kept, rows.end - 1 would lie before rows.first, hence the
  // test.
  if (keptColumns > 0 && keptRows > 0) {
    for (int c = columns.first; c < columns.end; ++c) {
      GetTile(c, rows.first)->ReapplyCliffs();
      GetTile(c, rows.end - 1)->ReapplyCliffs();
    }
    for (int r = rows.first; r < rows.end; ++r) {
      GetTile(columns.first, r)->ReapplyCliffs();
      GetTile(columns.end - 1, r)->ReapplyCliffs();
    }
    ResolveOverflowSides();
  }

  progress.Update(90, L"Updating neighbours and render lists...");
  const bool link = CanRecordUndo();
  for (int c = 1; c <= m_Width; ++c) {
    if (c % 20 == 0) progress.Update(90 + c * 10 / (m_Width + 1), L"Updating neighbours and render lists...");
    for (int r = 1; r <= m_Height; ++r) {
      CTerrainTile* tile = GetTile(c, r);
      if (!kept(c, r)) {
        // New tiles build their offsets from scratch. Kept tiles already have them and only report
        // their heights to the fresh block boxes and join a render list again.
        tile->RebuildLevelOffsets(kMinTileLevel, kMaxTileLevel, false);
      } else {
        tile->ReportHeights();
        tile->JoinRenderList();
      }
      if (link) tile->LinkAllSideFaces();
    }
  }
  progress.Update(100, L"Done");
  if (CTiledTerrainSceneNode* node = GetTerrainNode()) node->SetTerrain(this);
  UpdateNodeBox();
  ResizeTilePool(m_Width * m_Height);
  m_Ready = true;
  MarkRttDirty();
  NoteSceneChange();
  return true;
}

void CTerrain::UpdateNodeBox() {
  if (CTiledTerrainSceneNode* node = GetTerrainNode()) node->UpdateBoundingBox();
}

// Gives null when there is no node or it is of another type, so callers test the result.
CTiledTerrainSceneNode* CTerrain::GetTerrainNode() const {
  return dynamic_cast<CTiledTerrainSceneNode*>(m_SceneNode.get());
}

std::list<CTerrainRenderList*>* CTerrain::GetRenderLists() const {
  CTiledTerrainSceneNode* node = GetTerrainNode();
  return node != nullptr ? &node->GetRenderLists() : nullptr;
}

// Each tile takes the next free index and returns the one after its own, so the indices run on
// through the grid and the result is the number following the last one used.
int CTerrain::AssignOverlayIndices() {
  int next = 0;
  for (int c = 1; c <= m_Width; ++c)
    for (int r = 1; r <= m_Height; ++r) next = GetTile(c, r)->AssignOverlayIndices(next);
  return next;
}

// The extra block in each direction holds the remainder of the division, and it also means that an
// empty grid still has one box.
void CTerrain::AllocateBlockBoxes() {
  m_BlockBoxes.assign(static_cast<size_t>(m_Width / kBlockSize + 1),
                      std::vector<aabbox3df>(static_cast<size_t>(m_Height / kBlockSize + 1)));
}

void CTerrain::UpdateBlockBoxes() {
  const float s = m_TileSize;
  for (size_t i = 0; i < m_BlockBoxes.size(); ++i) {
    for (size_t j = 0; j < m_BlockBoxes[i].size(); ++j) {
      // The grid is centred on the node's origin: with a width of 64, block 0 starts 32 tile sizes
      // to the negative side. Boxes start flat at height 0 and grow through ExtendHeightRange.
      const int x = static_cast<int>(i) * kBlockSize - m_Width / 2;
      const int y = static_cast<int>(j) * kBlockSize - m_Height / 2;
      m_BlockBoxes[i][j] = aabbox3df(static_cast<float>(x) * s, static_cast<float>(y) * s, 0.0f,
                                     static_cast<float>(x + kBlockSize) * s, static_cast<float>(y + kBlockSize) * s,
                                     0.0f);
    }
  }
}

void CTerrain::QueueAllForRebuild() {
  for (int c = 1; c <= m_Width; ++c)
    for (int r = 1; r <= m_Height; ++r) GetTile(c, r)->QueueForRebuild();
}

void CTerrain::QueueAllForGrid() {
  for (int c = 1; c <= m_Width; ++c)
    for (int r = 1; r <= m_Height; ++r) GetTile(c, r)->QueueForGrid();
}

void CTerrain::PrefetchTile(int column, int row) const {
  if (column < 1 || row < 1 || column > m_Width || row > m_Height) return;
  const char* tile = reinterpret_cast<const char*>(GetTile(column, row));
  // The step of 64 bytes touches each cache line of the tile once on common processors. A prefetch
  // is only a hint and changes no data.
  for (size_t offset = 0; offset < sizeof(CTerrainTile); offset += 64) __builtin_prefetch(tile + offset);
}

void CTerrain::MarkAllDirty() {
  // Each tile's flags are read the first time here: asking for the tiles a
  // few rows down early overlaps the waits on memory.
  constexpr int kRowsAhead = 8;
  for (int c = 1; c <= m_Width; ++c)
    for (int r = 1; r <= m_Height; ++r) {
      __builtin_prefetch(GetTile(c, std::min(r + kRowsAhead, m_Height)));
      GetTile(c, r)->MarkDirty();
    }
}

// Adds the tile and keeps track of whether the list is still in grid order, column by column and
// then by row. Repeated tiles are not filtered out here.
void CTerrain::AddToRebuildList(CTerrainTile* tile) {
  // Rows run from 0 to the height + 1: a column's places fit in 32 bits.
  if (m_RebuildInGridOrder) {
    // The column fills the high half and the row the low half, so one comparison orders by column
    // first. Column 2, row 5 comes after column 1, row 900.
    const int64_t place =
        static_cast<int64_t>(tile->GetColumn()) << 32 | static_cast<uint32_t>(tile->GetRow());
    // A cliff face, a repeated tile or a step backwards clears the flag. It then stays false until
    // ClearRebuildList, because the surrounding test skips this part.
    m_RebuildInGridOrder = !tile->IsFace() && place > m_LastRebuildPlace;
    m_LastRebuildPlace = place;
  }
  m_RebuildTiles.push_back(tile);
}

void CTerrain::ClearRebuildList() {
  m_RebuildInGridOrder = true;
  // -1 lies below every real place, so the first tile of a new list counts as in order.
  m_LastRebuildPlace = -1;
  m_RebuildTiles.clear();
  m_RebuildTiles.reserve(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height));
}

void CTerrain::ClearGridList() {
  m_GridTiles.clear();
  m_GridTiles.reserve(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height));
}

// Slots first, then the tiles, then the buffer: geometry laid out for the old pool is invalidated
// before the node creates its buffer for the new one.
void CTerrain::ResizeTilePool(int count) {
  ResizeTileSlots(count);
  for (int c = 1; c <= m_Width; ++c)
    for (int r = 1; r <= m_Height; ++r) GetTile(c, r)->InvalidateGeometry();
  RemakeTileBuffer();
}

void CTerrain::ResizeTileSlots(int count) {
  // A count of 0 means the present capacity. A fifth of the grid is added as spare room: a count
  // of 10000 on a 100 x 100 grid gives 12000 slots.
  const int slots =
      (count != 0 ? count : static_cast<int>(m_TilePool->GetCapacity())) + m_Width * m_Height * 20 / 100;
  m_TilePool->Resize(static_cast<orvane::u32>(slots));
}

void CTerrain::RemakeTileBuffer() {
  if (CTiledTerrainSceneNode* node = GetTerrainNode()) {
    node->CreateTileBuffer();
    node->MarkAllRenderListsDirty();
  }
}

// Both ranges only widen. Lowering a hill leaves them larger than needed, which costs some picking
// time but misses nothing; UpdateBlockBoxes is what brings the block boxes back to zero.
void CTerrain::ExtendHeightRange(const CTerrainTile* tile, float height) {
  if (height < m_MinHeight || height > m_MaxHeight) {
    m_MinHeight = std::min(m_MinHeight, height);
    m_MaxHeight = std::max(m_MaxHeight, height);
    UpdateNodeBox();
  }
  // Tiles count from 1 and blocks from 0, hence the - 1.
  const int i = (tile->GetColumn() - 1) / kBlockSize;
  const int j = (tile->GetRow() - 1) / kBlockSize;
  if (i < 0 || j < 0 || i >= GetBlockColumns() || j >= GetBlockRows()) return;
  aabbox3df& box = m_BlockBoxes[static_cast<size_t>(i)][static_cast<size_t>(j)];
  box.MinCorner.Z = std::min(box.MinCorner.Z, height);
  box.MaxCorner.Z = std::max(box.MaxCorner.Z, height);
}

// The flag on the side mirrors its place in the list and saves a search. List and flag must change
// together, here and in RemoveOverflowSide, whose erase relies on finding the side.
void CTerrain::AddOverflowSide(CTerrainTileSide* side) {
  if (side->IsInOverflowList()) return;
  m_OverflowSides.push_back(side);
  side->SetInOverflowList(true);
}

void CTerrain::RemoveOverflowSide(CTerrainTileSide* side) {
  if (!side->IsInOverflowList()) return;
  m_OverflowSides.erase(std::find(m_OverflowSides.begin(), m_OverflowSides.end(), side));
  side->SetInOverflowList(false);
}

void CTerrain::ResolveOverflowSides() {
  if (m_OverflowSides.empty()) return;
  // The direction is taken once from the first side's owner and kept for all passes, so that later
  // sides do not pull the levels the other way.
  const bool raiseLower = m_OverflowSides.front()->GetOwner()->GetCliffsNotLower();
  // The limit ends the loop if sides keep pushing faces back and forth: a 10 x 10 grid gets 400
  // passes. The product is held at 1 or more for an empty grid.
  const long long most = 4LL * std::max(m_Width * m_Height, 1);
  for (long long pass = 0; !m_OverflowSides.empty(); ++pass) {
    if (pass >= most) {
      LogTerrainError(wxString::Format(L"Terrain: %d cliff sides still hold too many faces after %lld passes.",
                                       static_cast<int>(m_OverflowSides.size()), most));
      return;
    }
    // The front is read again on each pass, because resolving one side can take sides off the list
    // or add others.
    m_OverflowSides.front()->ResolveOverflow(raiseLower);
  }
}

namespace {

// A tile's pick answers for its cliff faces as well: the part whose hit it
// took, the tile or one of its faces, is the tile the ray hit.
CTerrainTile* TerrainPartHit(CTerrainTile* tile, const line3df& segment, float length,
                             const vector3df& direction, const aabbox3df& segmentBox, float before,
                             float best) {
  // Repeats the pick on each face from the distance known before the tile's own pick. A face that
  // arrives at exactly the same best distance supplied the hit; if none does, the tile itself did.
  for (int s = 0; s < 6; ++s) {
    const CTerrainTileSide* side = tile->GetSide(s);
    if (side == nullptr) continue;
    for (int f = 0; f < side->GetCount(); ++f) {
      CTerrainTile* face = side->GetFaceAt(f);
      float distance = before;
      vector3df point;
      triangle3df half;
      if (face != nullptr && face->Pick(segment, length, direction, segmentBox, point, distance, half) &&
          distance == best)
        return face;
    }
  }
  return tile;
}

}  // namespace

// Works in the node's space and finds the nearest hit. The triangle goes both ways: on entry it
// says whether to snap, and it is overwritten with the hit triangle only when snapping was not
// declined.
bool CTerrain::RayPick(const vector3df& start, const vector3df& end, vector3df& hit, triangle3df& triangle) {
  const bool snap = !IsNoSnapTriangle(triangle);
  const line3df segment(start, end);
  const float length = start.getDistanceFrom(end);
  vector3df direction = end - start;
  direction.normalize();
  float best = 3.4028235e38f;
  hit.set(0, 0, 0);
  aabbox3df segmentBox(start);
  segmentBox.addInternalPoint(end);
  CTerrainTile* bestTile = nullptr;
  for (int i = 0; i < GetBlockColumns(); ++i) {
    for (int j = 0; j < GetBlockRows(); ++j) {
      // Blocks whose box the segment misses are skipped whole, so a box that was too small would
      // hide its tiles from picking.
      if (!m_BlockBoxes[static_cast<size_t>(i)][static_cast<size_t>(j)].intersectsWithLine(segment)) continue;
      const int lastColumn = std::clamp(kBlockSize * i + 17, 1, m_Width);
      const int lastRow = std::clamp(kBlockSize * j + 17, 1, m_Height);
      for (int c = std::clamp(kBlockSize * i + 1, 1, m_Width); c <= lastColumn; ++c) {
        for (int r = std::clamp(kBlockSize * j + 1, 1, m_Height); r <= lastRow; ++r) {
          CTerrainTile* tile = GetTile(c, r);
          vector3df point;
          triangle3df half;
          // Pick lowers best when it finds something nearer, so the earlier value is saved for
          // TerrainPartHit to repeat the pick from.
          const float before = best;
          if (!tile->Pick(segment, length, direction, segmentBox, point, best, half)) continue;
          bestTile = TerrainPartHit(tile, segment, length, direction, segmentBox, before, best);
          hit = point;
          if (snap) triangle = half;
        }
      }
    }
  }
  if (bestTile != nullptr && m_SnapToGrid && snap)
    hit = (bestTile->GetCornerPosition(3, true) + bestTile->GetCornerPosition(12, true)) * 0.5f;
  // Set on a miss as well, to null, so an earlier pick does not linger. PickTile relies on this.
  m_PickedTile = bestTile;
  return bestTile != nullptr;
}

// Carries the segment into the node's space, picks there and carries the hit and triangle back. A
// transformation without an inverse counts as a miss.
bool CTerrain::RayPickInWorld(const vector3df& start, const vector3df& end, vector3df& hit, triangle3df& triangle) {
  // The grid is laid out around the owner's origin, in the node's space.
  if (!m_SceneNode) return RayPick(start, end, hit, triangle);
  const orvane::core::matrix4& toWorld = m_SceneNode->getAbsoluteTransformation();
  orvane::core::matrix4 toLocal;
  if (!toWorld.getInverse(toLocal)) return false;
  vector3df localStart;
  vector3df localEnd;
  toLocal.transformVect(localStart, start);
  toLocal.transformVect(localEnd, end);
  if (!RayPick(localStart, localEnd, hit, triangle)) return false;
  toWorld.transformVect(hit);
  toWorld.transformVect(triangle.pointA);
  toWorld.transformVect(triangle.pointB);
  toWorld.transformVect(triangle.pointC);
  return true;
}

// On a hit, corner becomes the code of the corner nearest to it. On a miss the result is null and
// corner keeps the caller's value.
CTerrainTile* CTerrain::PickTile(const line3df& segment, int& corner, vector3df& hit) {
  m_PickedTile = nullptr;
  triangle3df triangle = kNoSnapTriangle;
  if (!RayPick(segment.start, segment.end, hit, triangle)) return m_PickedTile;
  float nearest = FLT_MAX;
  for (int code : {3, 6, 9, 12}) {
    // Squared distances order the corners just as real ones do and save the square roots.
    const float distance = m_PickedTile->GetCornerPosition(code, true).getDistanceFromSQ(hit);
    if (distance < nearest) {
      nearest = distance;
      corner = code;
    }
  }
  return m_PickedTile;
}

// Rounds up, so a partly filled page counts. With 100 tiles of 64 pixels and a 1024-pixel texture,
// 6400 / 1024 is 6 with 256 left over, giving 7 pages.
int CTerrain::GetRttPagesX() const {
  const int pixels = m_Width * m_RttTileSize;
  return pixels / m_RttTextureSize + (pixels % m_RttTextureSize != 0 ? 1 : 0);
}

int CTerrain::GetRttPagesY() const {
  const int pixels = m_Height * m_RttTileSize;
  return pixels / m_RttTextureSize + (pixels % m_RttTextureSize != 0 ? 1 : 0);
}

// The pages are marked only while undo can be recorded, and the result tells the caller whether
// they were.
bool CTerrain::MarkRttDirty() {
  const bool can = CanRecordUndo();
  if (can) m_RttDirty = true;
  return can;
}

bool CTerrain::CanRecordTileUndo() { return m_Ready && CanRecordUndo(); }

// The leading integer is the flag mask that ApplyUndoRedo reads first. A record still open is
// thrown away.
void CTerrain::BeginUndoRecord(uint32_t flags) {
  delete m_UndoStream;
  m_UndoStream = new CMemoryStream(4096);
  m_UndoStream->WriteInt(static_cast<int>(flags));
}

void CTerrain::ClearUndoTiles() {
  m_UndoTiles.clear();
  m_UndoTiles.reserve(1500);
}

void CTerrain::DiscardUndoRecord() {
  // The flags on the tiles say what the record already holds, so they must be cleared along with
  // it, or the next stroke would start with stale ones.
  for (CTerrainTile* tile : m_UndoTiles) tile->ResetUndoFlags();
  ClearUndoTiles();
  delete m_UndoStream;
  m_UndoStream = nullptr;
  m_StrokeStarted = false;
}

// The stream already holds the tiles as they were before the stroke. The same tiles are now
// written with the same flags as they are, so both halves of the record cover the same parts.
void CTerrain::CommitUndoRecord() {
  if (m_UndoStream == nullptr) return;
  m_UndoStream->Seek(0);
  const int first = m_UndoStream->ReadInt();
  CMemoryStream after(std::max(m_UndoStream->GetSize(), 4));
  after.WriteInt(first);
  for (CTerrainTile* tile : m_UndoTiles) {
    // Write needs the undo flags, so they are reset only afterwards.
    tile->Write(after, static_cast<uint32_t>(tile->GetUndoFlags()));
    tile->ResetUndoFlags();
  }
  // The stream's own buffer is handed over here, so the stream must not be deleted before this
  // call.
  AddUndoRecord(1, m_UndoStream->GetBuffer(), m_UndoStream->GetSize(), after.GetBuffer(), after.GetSize());
  EndUndoGroup();
  m_StrokeEnded = false;
  // The record is in the history: the next stroke starts a new one.
  ClearUndoTiles();
  delete m_UndoStream;
  m_UndoStream = nullptr;
}

// The order matters: an unfinished record is dropped first, the brush then handles its events and
// may end the stroke, and only after that is the stroke committed.
void CTerrain::UpdateStroke() {
  if (m_StrokeStarted) DiscardUndoRecord();
  if (CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton())
    if (CTerrainBrush* brush = manager->GetBrush(); brush != nullptr && brush->GetTerrain() == this)
      brush->ProcessEvents();
  if (m_StrokeEnded) {
    CommitUndoRecord();
    // A stroke that changed nothing leaves nothing to commit later.
    m_StrokeEnded = false;
  }
}

void CTerrain::ForgetSizeProperty(const CBaseProperty* property) {
  // The pointer is dropped only when it is the property going away, so OnPropertyChanged won't
  // write to one that no longer exists.
  if (m_SizeProperty == property) m_SizeProperty = nullptr;
}

void CTerrain::ShowOwnerSelection(bool shown) {
  if (GetOwner() == nullptr) return;
  if (orvane::scene::ISceneNode* mark = GetOwner()->GetSelectionNode()) mark->setVisible(shown);
}

// Restores one side of a record in two passes: all tiles are read back first, then their
// surroundings are refreshed. Undo and redo differ only in the data passed in.
void CTerrain::ApplyUndoRedo(int /*key*/, const void* data, int size) {
  // Parts whose change the neighbours' geometry shows: levels and sides,
  // heights, offsets and colours of the corners.
  constexpr uint32_t kNeighbourhoodParts = 0x1ED;
  if (data == nullptr || size < 4) return;
  CMemoryStream stream(const_cast<void*>(data), size, false);
  uint32_t mask = static_cast<uint32_t>(stream.ReadInt());
  std::vector<CTerrainTile*> remembered;
  while (stream.GetPosition() < size && !stream.HasError()) {
    // The position, flags and perhaps a level are read ahead to find the target. The stream then
    // returns to this start, because the tile's Read takes the record from its beginning.
    const int start = stream.GetPosition();
    const int column = stream.ReadShort();
    const int row = stream.ReadShort();
    const uint32_t flags = static_cast<uint32_t>(stream.ReadInt());
    if (stream.HasError()) break;
    mask |= flags;
    if (column < 1 || column > m_Width || row < 1 || row > m_Height) {
      // Records cannot be stepped over unread; the rest of the payload goes with it.
      LogTerrainError(wxString::Format(
          L"Terrain undo: tile (%d, %d) lies outside the %d x %d grid; the rest of the record is skipped.", column,
          row, m_Width, m_Height));
      break;
    }
    CTerrainTile* ground = GetTile(column, row);
    CTerrainTile* target = ground;
    if ((flags & 0xFF000000u) != 0) {
      // The top byte marks the side of a cliff face, and the lowest set bit names it: 0x04000000
      // gives 4, so side 2. A top byte of zero means the ground tile itself.
      const uint32_t sides = flags >> 24;
      int side = 0;
      while (side < 6 && (sides >> side & 1) == 0) ++side;
      // The cast to signed char keeps negative levels negative on platforms where plain char is
      // unsigned.
      const int level = static_cast<signed char>(stream.ReadChar());
      target = side < 6 ? ground->GetFace(side, level) : nullptr;
      if (target == nullptr) {
        LogTerrainError(wxString::Format(
            L"Terrain undo: tile (%d, %d) has no cliff face at level %d; the rest of the record is skipped.", column,
            row, level));
        break;
      }
    }
    stream.Seek(start);
    if (target->Read(stream) < 0) break;
    target->MarkDirty();
    // The ground tile is remembered even when a face was restored, since the second pass works on
    // ground tiles.
    if ((mask & kNeighbourhoodParts) != 0) remembered.push_back(ground);
  }
  if ((mask & kNeighbourhoodParts) != 0) {
    // This waits until every tile has been restored, because relinking next to a neighbour still
    // in its old state would give the wrong faces.
    for (CTerrainTile* tile : remembered) {
      if ((mask & 1) != 0) {
        tile->RelinkFaces();
        tile->RebuildLevelOffsets(tile->GetLevel(), tile->GetLevel(), false);
      }
      if ((mask & (kNeighbourhoodParts & ~TILE_RECORD_LEVELS)) != 0) tile->MarkNeighbourhoodDirty();
    }
  }
  NoteSceneChange();
}
