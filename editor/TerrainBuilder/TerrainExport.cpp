// The terrain's block of the game's level export: the height map, the
// collision map with the regions its markers reach, the picking blocks, the
// materials and texture names, a record per tile and per exported cliff
// face and the two vertex lists; beside the level, the texture pages
// repacked from the rendered ones and the atlas of cliff and overlay
// textures.
#include "TerrainBuilder/TerrainExport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <wx/app.h>
#include <wx/progdlg.h>

#include "Application.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTilePool.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "TerrainBuilder/TiledTerrainSceneNode.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/directory.h"
#include "platform/files.h"

using orvane::core::dimension2du;
using orvane::core::position2di;
using orvane::core::recti;
using orvane::core::vector2df;
using orvane::core::vector3df;
using orvane::video::CImage;
using orvane::video::CImagePtr;

namespace {

// The application's main window, else the first main window open, or none.
MainWindow* ExportMainWindow() {
  auto* app = dynamic_cast<CMainApp*>(wxApp::GetInstance());
  if (app != nullptr && app->GetMainWindow() != nullptr) return app->GetMainWindow();
  // A main window made without the application's start-up.
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* main = dynamic_cast<MainWindow*>(window)) return main;
  return nullptr;
}

constexpr orvane::u32 kExportFormatR8G8B8 = 10;
constexpr orvane::u32 kExportFormatA8R8G8B8 = 13;
constexpr int kMaxExportMarkers = 63;
constexpr int kMaxExportListEntries = 65535;

orvane::video::CTextureManager* ExportTextureManager() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  return driver != nullptr ? driver->getTextureManager() : nullptr;
}

// Bytes a pixel of the uncompressed formats the pages and textures come in;
// 0 for the others.
int ExportBytesPerPixel(orvane::u32 format) {
  switch (format) {
    case 10:  // R8G8B8
    case 11:  // R8G8B8, sRGB
    case 12:  // B8G8R8
      return 3;
    case 13:  // A8R8G8B8
    case 14:  // B8G8R8A8
    case 15:  // R8G8B8A8
    case 16:  // R8G8B8A8, sRGB
    case 17:  // A8B8G8R8
    case 18:  // B8G8R8X8
      return 4;
    default:
      return 0;
  }
}

std::string ExportPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The first set bit of a playable side decides the grid side: that power of
// two when the side is one, else the next.
int ExportGridSide(int playable) {
  for (int b = 7; b >= 0; --b)
    if ((playable >> b & 1) != 0) return playable == 1 << b ? 1 << b : 1 << (b + 1);
  return 0;
}

// The smallest power of two from 4 to 1024 not below the root of the pixel
// count; `fallback` when none is.
int AtlasPageEdgeFor(long long pixels, int fallback) {
  for (int edge = 4; edge <= 1024; edge *= 2)
    if (static_cast<long long>(edge) * edge >= pixels) return edge;
  return fallback;
}

// Little-endian stores of the export's fields at a place in a buffer.
template <int Bytes>
void PutExportField(unsigned char* at, uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    const auto narrowed = static_cast<std::conditional_t<Bytes == 2, uint16_t, uint32_t>>(value);
    std::memcpy(at, &narrowed, Bytes);
  } else {
    for (int i = 0; i < Bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
  }
}
void PutExportU16(unsigned char* at, unsigned value) { PutExportField<2>(at, value); }
void PutExportU32(unsigned char* at, uint32_t value) { PutExportField<4>(at, value); }
void PutExportF32(unsigned char* at, float value) { PutExportField<4>(at, std::bit_cast<uint32_t>(value)); }

// A vertex's first 16 exported bytes: its position, then its colour as
// alpha, red, green, blue.
void PutExportVertexHead(unsigned char* out, const STerrainTileVertex& vertex) {
  PutExportF32(out, vertex.Pos.X);
  PutExportF32(out + 4, vertex.Pos.Y);
  PutExportF32(out + 8, vertex.Pos.Z);
  out[12] = static_cast<unsigned char>(vertex.Color.getAlpha());
  out[13] = static_cast<unsigned char>(vertex.Color.getRed());
  out[14] = static_cast<unsigned char>(vertex.Color.getGreen());
  out[15] = static_cast<unsigned char>(vertex.Color.getBlue());
}

// Fields packed into a small buffer that goes into the level's stream
// whenever it fills: the records and vertices are tens of thousands of short
// fields each, and a buffer that stays in the cache costs less to pass on
// than one the size of the whole list. The caller claims the bytes of one
// item and stores its fields there.
class CExportFields {
 public:
  static constexpr size_t kBytes = 16384;
  explicit CExportFields(CMemoryStream& stream) : m_stream(stream) {}
  ~CExportFields() { Flush(); }
  CExportFields(const CExportFields&) = delete;
  CExportFields& operator=(const CExportFields&) = delete;
  // The next n bytes (at most kBytes).
  unsigned char* Claim(size_t n) {
    if (kBytes - m_used < n) Flush();
    unsigned char* at = m_bytes.get() + m_used;
    m_used += n;
    return at;
  }
  void Flush() {
    if (m_used != 0) m_stream.Write(m_bytes.get(), static_cast<int>(m_used));
    m_used = 0;
  }

 private:
  CMemoryStream& m_stream;
  std::unique_ptr<unsigned char[]> m_bytes = std::make_unique_for_overwrite<unsigned char[]>(kBytes);
  size_t m_used = 0;
};

// The progress dialog of an export that runs under the GUI's event loop.
class CExportProgress {
 public:
  CExportProgress(const wxString& title, const wxString& message) {
    if (wxTheApp == nullptr || !wxTheApp->IsMainLoopRunning()) return;
    m_dialog = new wxProgressDialog(title, message, 100, ExportMainWindow(),
                                    wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH | wxPD_ELAPSED_TIME |
                                        wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME);
  }
  ~CExportProgress() {
    if (m_dialog != nullptr) m_dialog->Destroy();
  }
  CExportProgress(const CExportProgress&) = delete;
  CExportProgress& operator=(const CExportProgress&) = delete;
  void Update(int value, const wxString& message) {
    if (m_dialog != nullptr) m_dialog->Update(value, message);
  }

 private:
  wxProgressDialog* m_dialog = nullptr;
};

}  // namespace

// ---- Image files ----

bool CTerrain::WriteImageFile(const wxString& path, const CImagePtr& image) {
  orvane::video::CTextureManager* textures = ExportTextureManager();
  if (textures == nullptr || !image) {
    LogTerrainExportError("Export terrain error: no image writer for \"" + path + "\"");
    return false;
  }
  const std::string file = path.utf8_string();
  for (const orvane::video::IImageWriterPtr& writer : textures->getWriters()) {
    if (!writer->canWriteFileExtension(file.c_str())) continue;
    // Room for the pixels and the header from the start: a page grown from
    // a small buffer was copied a dozen times.
    boost::intrusive_ptr<orvane::io::CMemoryWriteFile> bytes(
        new orvane::io::CMemoryWriteFile(std::max<orvane::u32>(image->getDataSize() + 1024, 1 << 16)));
    if (!writer->writeImage(bytes.get(), image, 0)) continue;
    if (platform::files::ReplaceFile(file, bytes->getData(), bytes->getSize())) return true;
    LogTerrainExportError("Export terrain error: cannot write \"" + path + "\"");
    return false;
  }
  LogTerrainExportError("Export terrain error: cannot write the image \"" + path + "\"");
  return false;
}

CImagePtr CTerrain::ReadImageFile(const wxString& path) {
  orvane::video::CTextureManager* textures = ExportTextureManager();
  const std::string file = path.utf8_string();
  CImagePtr image;
  // The file's bytes are read here: the engine's file system resolves
  // names against its own folders.
  int64_t size = 0;
  const platform::files::FileHandle handle =
      textures != nullptr ? platform::files::OpenFile(file, platform::files::kOpenRead, size)
                          : platform::files::kInvalidFile;
  if (handle != platform::files::kInvalidFile) {
    if (size > 0 && size < (int64_t{1} << 31)) {
      auto* bytes = new orvane::u8[static_cast<size_t>(size)];
      if (platform::files::ReadFileAt(handle, bytes, static_cast<size_t>(size), 0) == size) {
        boost::intrusive_ptr<orvane::io::CMemoryReadFile> memory(
            new orvane::io::CMemoryReadFile(bytes, static_cast<orvane::u32>(size), file.c_str(), true));
        image = textures->createImageFromFile(memory.get());
      } else {
        delete[] bytes;
      }
    }
    platform::files::CloseFile(handle);
  }
  if (!image || image->getLevelCount() == 0 || ExportBytesPerPixel(image->getPixelFormat()) == 0) {
    EditorLogWarning("Export terrain: cannot read the image \"" + path + "\"; its pixels are skipped.");
    return nullptr;
  }
  return image;
}

// An image of the square in the source's format: the tile's square turned a
// quarter (rotated) or one line of it repeated over every row (edge). Null
// when the source cannot give one.
static CImagePtr TileSquareOf(const CImagePtr& source, int x0, int y0, int size, bool rotated, bool edge) {
  const int bpp = ExportBytesPerPixel(source->getPixelFormat());
  if (bpp == 0 || size <= 0) return nullptr;
  CImagePtr square(
      new CImage(source->getPixelFormat(), static_cast<orvane::u32>(size), static_cast<orvane::u32>(size)));
  if (square->getLevelCount() == 0) return nullptr;
  const int width = static_cast<int>(source->getWidth());
  const int height = static_cast<int>(source->getHeight());
  const orvane::u8* from = source->getData();
  orvane::u8* to = square->getData();
  auto copy = [&](int sx, int sy, int dx, int dy) {
    // Pixels outside the source stay cleared.
    if (sx < 0 || sy < 0 || sx >= width || sy >= height) return;
    std::copy_n(from + static_cast<size_t>(sy) * source->getPitch() + static_cast<size_t>(sx) * bpp, bpp,
                to + static_cast<size_t>(dy) * square->getPitch() + static_cast<size_t>(dx) * bpp);
  };
  for (int v = 0; v < size; ++v)
    for (int u = 0; u < size; ++u) {
      if (edge) {
        // The first row, or the first column read from top to bottom.
        if (rotated)
          copy(x0, y0 + u, u, v);
        else
          copy(x0 + u, y0, u, v);
      } else {
        // Source (u, v) goes to (v, size - 1 - u).
        copy(x0 + u, y0 + v, v, size - 1 - u);
      }
    }
  return square;
}

void CTerrain::CopyTileToPage(const CImagePtr& source, int sourceX, int sourceY, const CImagePtr& page,
                              int slotX, int slotY, bool rotated) const {
  if (!source || !page) return;
  const int t = m_RttTileSize;
  if (!rotated) {
    source->copyTo(page, position2di(slotX, slotY), recti(sourceX, sourceY, sourceX + t, sourceY + t));
    return;
  }
  if (CImagePtr square = TileSquareOf(source, sourceX, sourceY, t, true, false))
    square->copyTo(page, position2di(slotX, slotY));
}

void CTerrain::CopyTileEdgeToPage(const CImagePtr& source, int sourceX, int sourceY, const CImagePtr& page,
                                  int slotX, int slotY, bool rotated) const {
  if (!source || !page) return;
  if (CImagePtr square = TileSquareOf(source, sourceX, sourceY, m_RttTileSize, rotated, true))
    square->copyTo(page, position2di(slotX, slotY));
}

void CTerrain::LogTerrainExportError(const wxString& text) { EditorLogError(text); }

// ---- Face textures and materials ----

void CompactFaceTextures(STerrainExportBuffer& buffer) {
  for (STerrainExportRecord& record : buffer.m_Faces) {
    for (int i = 0; i < 4; ++i) {
      if (record.m_Textures[i] != -1) continue;
      for (int j = i + 1; j < 4; ++j) {
        if (record.m_Textures[j] == -1) continue;
        record.m_Tile->SwapUvSets(i, j);
        record.m_Textures[i] = record.m_Textures[j];
        record.m_Textures[j] = -1;
        break;
      }
    }
  }
}

std::vector<std::array<int32_t, 4>> AssignFaceMaterials(STerrainExportBuffer& buffer, int pageMaterials) {
  std::vector<std::array<int32_t, 4>> tuples;
  for (STerrainExportRecord& record : buffer.m_Faces) {
    int found = -1;
    for (size_t t = 0; t < tuples.size() && found < 0; ++t)
      if (std::equal(tuples[t].begin(), tuples[t].end(), record.m_Textures)) found = static_cast<int>(t);
    for (size_t t = 0; t < tuples.size() && found < 0; ++t) {
      // A tuple whose ids the record holds in the same order, at slots no
      // earlier than the tuple's.
      const std::array<int32_t, 4>& tuple = tuples[t];
      int own = 0;
      int theirs = 0;
      for (int i = 0; i < 4; ++i) {
        own += record.m_Textures[i] != -1 ? 1 : 0;
        theirs += tuple[static_cast<size_t>(i)] != -1 ? 1 : 0;
      }
      if (own != theirs) continue;
      int cursor = 0;
      std::vector<std::pair<int, int>> moves;
      bool matches = true;
      for (int j = 0; j < 4 && matches; ++j) {
        const int32_t id = tuple[static_cast<size_t>(j)];
        if (id != -1) {
          int at = cursor;
          while (at < 4 && record.m_Textures[at] != id) ++at;
          if (at >= 4) {
            matches = false;
            break;
          }
          if (at != j) moves.emplace_back(at, j);
          cursor = at;
        }
        ++cursor;
      }
      if (!matches) continue;
      for (const auto& [from, to] : moves) {
        record.m_Tile->SwapUvSets(from, to);
        std::swap(record.m_Textures[from], record.m_Textures[to]);
      }
      found = static_cast<int>(t);
    }
    if (found < 0) {
      tuples.push_back(
          {record.m_Textures[0], record.m_Textures[1], record.m_Textures[2], record.m_Textures[3]});
      found = static_cast<int>(tuples.size()) - 1;
    }
    record.m_Material = pageMaterials + found;
  }
  return tuples;
}

int TerrainGridSide(int playable) { return ExportGridSide(playable); }

// ---- Export ----

bool CTerrain::Export(CMemoryStream& stream) {
  STerrainExportPlace place;
  if (CLevelManager* level = CLevelManager::GetSingleton()) {
    place.folder = level->GetLevelPath().utf8_string();
    place.levelName = level->GetLevelName().utf8_string();
    for (const auto& [id, object] : level->GetObjects()) {
      if (object == nullptr || object->GetTemplate() == nullptr) continue;
      CGameObjectTemplate* copy = object->GetTemplate();
      if (copy->GetName() != "Vrelmarker") continue;
      vector3df position;
      if (copy->GetSyncPosition(position)) place.lastMarker = position;
      place.markers.push_back(place.lastMarker);
    }
  }
  return ExportTo(stream, place);
}

bool CTerrain::ExportTo(CMemoryStream& stream, STerrainExportPlace& place) {
  const bool written = WriteExport(stream, place);
  // The editor's own geometry comes back on every path.
  MarkAllDirty();
  return written;
}

bool CTerrain::WriteExport(CMemoryStream& stream, STerrainExportPlace& place) {
  const int W = m_Width;
  const int H = m_Height;
  const int T = m_RttTileSize;
  const int P = m_RttTextureSize;
  if (W <= 0 || H <= 0) {
    LogTerrainExportError("Export terrain error: the terrain has no tiles.");
    return false;
  }
  if (T <= 0 || P < T) {
    LogTerrainExportError(wxString::Format(
        "Export terrain error: an RTT tile size of %d does not fit a page of %d pixels.", T, P));
    return false;
  }
  if (m_PlayableSize.X < 1 || m_PlayableSize.Y < 1 || m_PlayableSize.X > 255 || m_PlayableSize.Y > 255) {
    LogTerrainExportError(wxString::Format(
        "Export terrain error: a playable size of %d x %d is not exported; each side must be 1 to 255 tiles.",
        m_PlayableSize.X, m_PlayableSize.Y));
    return false;
  }
  if (!place.levelName.empty()) {
    for (const char* folder : {"textures", "sprites"}) {
      const std::string path = ExportPath(place.folder, folder);
      if (!platform::files::IsDirectory(path) && !platform::files::MakeDirectories(path)) {
        LogTerrainExportError("Export terrain error: cannot create the folder \"" + wxString::FromUTF8(path) +
                              "\"");
        return false;
      }
    }
  }
  const std::string texturesFolder = ExportPath(place.folder, "textures");
  const std::string& level = place.levelName;
  auto pageName = [&level](const std::string& suffix) { return level + "_RTT_" + suffix + ".tga"; };
  auto pagePath = [&](const std::string& name) {
    return wxString::FromUTF8(ExportPath(texturesFolder, name));
  };

  if (place.renderTextures && !RenderTextures(place)) return false;

  CExportProgress progress("Exporting level...", "Restoring terrain vertex buffer...");

  // Page planning.
  const int D = P / T;
  const int pagesX = GetRttPagesX();
  const int pagesY = GetRttPagesY();
  const int E = (W * T) / P;
  const int F = (H * T) / P;
  const int S = ((H + 1 - F * D) * (E + 1) + (W + 1 - E * D) * F) * D;
  const int I = S / (D * D);
  const int R = S % (D * D);
  int lastSlots = D * D;
  while (R != 0 && lastSlots != 0 && R <= lastSlots / 4) lastSlots /= 4;
  int J = P;
  if (lastSlots != 0 && lastSlots != D * D) {
    const double edge = std::sqrt(static_cast<double>(lastSlots)) * T;
    for (int k = 9; k >= 1; --k)
      if ((1 << k) < edge && edge <= (1 << (k + 1))) {
        J = 1 << (k + 1);
        break;
      }
  }
  const int packedPages = I + (R != 0 ? 1 : 0);
  const bool repack = pagesX * pagesY != E * F + packedPages || J != D * D;
  const int L = repack ? E * F + packedPages : pagesX * pagesY;
  place.plan = {E, F, S, I, R, J, L, repack};

  // The vertices the tiles export, built fresh into the node's buffer (or
  // a buffer of the terrain's own without a node).
  CTiledTerrainSceneNode* node = GetTerrainNode();
  const orvane::video::IBufferPtr tileBuffer = node != nullptr ? node->GetTileVertexBuffer() : nullptr;
  STerrainTileVertex* vertices = nullptr;
  if (tileBuffer && tileBuffer->getSize() >= GetTilePool()->GetCapacity() * 6 * sizeof(STerrainTileVertex))
    vertices = static_cast<STerrainTileVertex*>(tileBuffer->map(orvane::video::EBA_READ_WRITE, 0));
  struct SUnmap {
    const orvane::video::IBufferPtr& buffer;
    bool mapped;
    ~SUnmap() {
      if (mapped) buffer->unmap();
    }
  } unmap{tileBuffer, vertices != nullptr};
  // Only the node's buffer holds what the frames built; the terrain's own
  // buffer is filled anew.
  const bool freshBuffer = vertices == nullptr;
  if (vertices == nullptr) {
    const size_t needed = static_cast<size_t>(GetTilePool()->GetCapacity()) * 6;
    if (m_ExportVertices.size() != needed) m_ExportVertices.assign(needed, STerrainTileVertex{});
    vertices = m_ExportVertices.data();
  }
  // Tiles whose geometry stands in the buffer (the frame built it and
  // nothing changed since) are only pointed at it; the others are built.
  std::vector<CTerrainTile*> built;
  // Each tile is read for the first time here: the tiles a few rows down are
  // asked for early, which overlaps the waits on memory.
  constexpr int kTilesAhead = 8;
  for (int c = 1; c <= W; ++c)
    for (int r = 1; r <= H; ++r) {
      __builtin_prefetch(GetTile(c, std::min(r + kTilesAhead, H)));
      CTerrainTile* tile = GetTile(c, r);
      if (!freshBuffer && tile->HasGeometry() && !tile->IsQueuedForRebuild()) {
        tile->UseExportVertices(vertices);
        continue;
      }
      if (!tile->BuildGeometry(vertices)) {
        LogTerrainExportError("Export terrain error: the tile pool has no room for the terrain's geometry.");
        return false;
      }
      built.push_back(tile);
    }
  for (CTerrainTile* tile : built) tile->ComputeLighting();

  progress.Update(5, "Building export buffer...");
  STerrainExportBuffer buffer;
  buffer.m_Records.resize(static_cast<size_t>(W) * static_cast<size_t>(H));
  // Four or six references a ground tile.
  buffer.m_GroundVertices.reserve(static_cast<size_t>(W) * static_cast<size_t>(H) * 6);
  // A tile's page follows from its place alone without repacking, and for
  // the tiles of the full pages with it: it is assigned in the same walk.
  const int fullColumns = E * D;
  const int fullRows = F * D;
  // The same walk reads what the collision and height maps ask of every
  // tile into grids with a ring of border places (column and row 0 and one
  // past the last): faces (1), a ramp (2), a ground tile of the grid (4),
  // and the tile flags. Nothing in the export changes them.
  constexpr uint8_t kFactFaces = 1;
  constexpr uint8_t kFactRamp = 2;
  constexpr uint8_t kFactGround = 4;
  const size_t ringColumn = static_cast<size_t>(H + 2);
  std::vector<uint8_t> facts(static_cast<size_t>(W + 2) * ringColumn,
                             GetBorderTile()->HasRamp() ? kFactRamp : uint8_t{0});
  std::vector<uint8_t> tileFlags(static_cast<size_t>(W + 2) * ringColumn, 0);
  // The height-map grid and where the tiles start in it.
  const int GX = ExportGridSide(m_PlayableSize.X);
  const int GY = ExportGridSide(m_PlayableSize.Y);
  const int ox = static_cast<int>(std::ceil((GX - W) / 2.0));
  const int oy = static_cast<int>(std::ceil((GY - H) / 2.0));
  const int firstX = std::max(ox, 0);
  const int endX = std::min(ox + W, GX);
  const int firstTile = std::max(1 - ox, 1);
  const int firstY = std::max(oy, 0);
  const int endY = std::min(oy + H, GY);
  const int firstRow = std::max(1 - oy, 1);
  // The collision facts of a column are known once the walk has added the
  // column after it, and a column's heights once its own and the one before
  // are: both follow the walk a column behind, on tiles still in the cache.
  // HasCollision and GetExportHeight only read what the export does not
  // change.
  // Every tile's HasCollision(true) once, the border's at column and row 0.
  std::vector<uint8_t> blocked(static_cast<size_t>(W + 1) * static_cast<size_t>(H + 1));
  const bool borderBlocked = GetBorderTile()->HasCollision(true);
  // A ground tile without faces of its own blocks only with faces on an edge
  // neighbour or a ramp at one of its corners: the grid of facts settles most
  // tiles without visiting them; the others take the full test.
  auto ringAt = [&](int c, int r) {
    return facts[static_cast<size_t>(c) * ringColumn + static_cast<size_t>(r)];
  };
  auto blockColumn = [&](int c) {
    for (int r = 0; r <= H; ++r) {
      bool value = borderBlocked;
      if (c != 0 && r != 0) {
        if ((ringAt(c, r) & (kFactGround | kFactFaces)) == kFactGround &&
            ((ringAt(c - 1, r) | ringAt(c + 1, r) | ringAt(c, r - 1) | ringAt(c, r + 1)) & kFactFaces) == 0 &&
            ((ringAt(c, r) | ringAt(c + 1, r) | ringAt(c, r - 1) | ringAt(c + 1, r - 1)) & kFactRamp) == 0)
          value = false;
        else
          value = GetTile(c, r)->HasCollision(true);
      }
      blocked[static_cast<size_t>(c * (H + 1) + r)] = value ? 1 : 0;
    }
  };
  auto blockedAt = [&](int c, int r) { return blocked[static_cast<size_t>(c * (H + 1) + r)] != 0; };
  // The heights are worked out down the grid's columns, as the tiles lie in
  // memory, and written along its rows.
  const size_t heightRow = static_cast<size_t>(GX) + 1;
  std::vector<float> heightGrid(heightRow * (static_cast<size_t>(GY) + 1), 0.0f);
  auto heightColumn = [&](int c) {
    const int x = c - firstTile + firstX;
    if (x < firstX || x >= endX) return;
    for (int y = firstY; y < endY; ++y) {
      const int r = firstRow + y - firstY;
      const bool around[4] = {blockedAt(c, r), blockedAt(c - 1, r), blockedAt(c, r - 1),
                              blockedAt(c - 1, r - 1)};
      heightGrid[static_cast<size_t>(y) * heightRow + static_cast<size_t>(x)] =
          GetTile(c, r)->GetExportHeight(around);
    }
  };
  // Vertex sharing compares ground vertices' positions and page
  // coordinates and rewrites ground references only; the atlas step after
  // this walk touches faces alone. When the walk gives every tile its page,
  // a column shares as soon as the column after it has been added, while
  // its tiles and vertices are still in the cache.
  const bool shareInWalk = !repack || (fullColumns >= W && fullRows >= H);
  STerrainExportGrid grid;
  grid.width = W;
  grid.height = H;
  grid.vertices.assign(static_cast<size_t>(W + 2) * ringColumn, nullptr);
  grid.sideMasks.assign(static_cast<size_t>(W + 2) * ringColumn, 0);
  auto shareColumn = [&](int c) {
    for (int r = 1; r <= H; ++r) ShareExportVertices(buffer, grid, c, r);
  };
  // The written ground vertices are the references that sharing leaves, in
  // order; the table gives each reference's index among them. A column's
  // references are final once the column after it has shared, and nothing
  // after this walk changes a ground vertex: with sharing in the walk the
  // vertices are packed two columns behind it, still in the cache.
  const size_t groundCapacity = static_cast<size_t>(W) * static_cast<size_t>(H) * 6;
  constexpr size_t kGroundVertexBytes = 24;
  std::vector<uint16_t> groundTable(groundCapacity);
  const auto groundBytes =
      std::make_unique_for_overwrite<unsigned char[]>(groundCapacity * kGroundVertexBytes);
  std::vector<size_t> columnEnds(static_cast<size_t>(W) + 1, 0);
  size_t groundPacked = 0;
  int groundKept = 0;
  auto packGround = [&](size_t end) {
    const std::vector<int32_t>& refs = buffer.m_GroundVertices;
    unsigned char* out = groundBytes.get() + static_cast<size_t>(groundKept) * kGroundVertexBytes;
    for (size_t e = groundPacked; e < end; ++e) {
      // Past 65535 the export fails; the table's entries no longer matter.
      groundTable[e] = static_cast<uint16_t>(groundKept);
      if (refs[e] == -1) continue;
      const STerrainTileVertex& vertex = vertices[refs[e]];
      PutExportVertexHead(out, vertex);
      PutExportF32(out + 16, vertex.UV[0].X);
      PutExportF32(out + 20, vertex.UV[0].Y);
      out += kGroundVertexBytes;
      ++groundKept;
    }
    groundPacked = end;
  };
  // The walk goes down a column; the records of a column lie a row of the
  // terrain apart, too far for the processor to guess, and each tile's
  // vertices are a look-up away: both are asked for a few tiles ahead.
  constexpr int kRecordsAhead = 8;
  constexpr int kVerticesAhead = 4;
  // A ground tile's first vertex goes into the grid when it is asked for.
  auto gridVertices = [&](int c, int r) {
    const CTerrainTile* tile = GetTile(c, r);
    const STerrainTileVertex* first = tile->IsReal() && !tile->IsFace() ? tile->GetExportVertices() : nullptr;
    grid.vertices[static_cast<size_t>(c) * ringColumn + static_cast<size_t>(r)] = first;
    return first;
  };
  for (int c = 1; c <= W; ++c) {
    for (int r = 1; r <= std::min(kVerticesAhead, H); ++r) gridVertices(c, r);
    for (int r = 1; r <= H; ++r) {
      if (r + kRecordsAhead <= H) {
        const auto* record = reinterpret_cast<const char*>(
            &buffer.m_Records[static_cast<size_t>((c - 1) + (r - 1 + kRecordsAhead) * W)]);
        __builtin_prefetch(record, 1);
        __builtin_prefetch(record + sizeof(STerrainExportRecord) - 1, 1);
        __builtin_prefetch(GetTile(c, r + kRecordsAhead));
      }
      if (r + kVerticesAhead <= H)
        if (const STerrainTileVertex* ahead = gridVertices(c, r + kVerticesAhead)) {
          const auto* first = reinterpret_cast<const char*>(ahead);
          for (size_t line = 0; line < 4 * sizeof(STerrainTileVertex); line += 64)
            __builtin_prefetch(first + line, 1);
        }
      CTerrainTile* tile = GetTile(c, r);
      tile->AddToExport(buffer, L, nullptr);
      if (!repack)
        tile->SetLightmapUvs(buffer, ((c - 1) / D) * pagesY + (r - 1) / D, -1, -1, -1, -1, false);
      else if (c <= fullColumns && r <= fullRows)
        tile->SetLightmapUvs(buffer, ((c - 1) / D) * F + (r - 1) / D, -1, -1, -1, -1, false);
      const size_t at = static_cast<size_t>(c) * ringColumn + static_cast<size_t>(r);
      facts[at] = static_cast<uint8_t>((tile->GetSideMask() != 0 ? kFactFaces : 0) |
                                       (tile->HasRamp() ? kFactRamp : 0) |
                                       (tile->IsReal() && !tile->IsFace() ? kFactGround : 0));
      tileFlags[at] = static_cast<uint8_t>(tile->GetTileFlags());
      grid.sideMasks[at] = static_cast<uint8_t>(tile->GetSideMask());
    }
    columnEnds[static_cast<size_t>(c)] = buffer.m_GroundVertices.size();
    blockColumn(c - 1);
    heightColumn(c - 1);
    if (shareInWalk && c > 1) shareColumn(c - 1);
    if (shareInWalk && c > 2) packGround(columnEnds[static_cast<size_t>(c - 2)]);
  }
  blockColumn(W);
  heightColumn(W);
  if (shareInWalk) {
    shareColumn(W);
    packGround(buffer.m_GroundVertices.size());
  }
  if (buffer.m_FaceCountOverflow) {
    LogTerrainExportError("Export terrain error: a tile holds more than 255 exported cliff faces.");
    return false;
  }
  progress.Update(10, "Collapsing verteces...");

  // Page assignment.
  std::vector<std::string> textureNames;
  std::vector<CImagePtr> packed;
  int lastPage = 0;
  int firstFree = 0;
  if (!repack) {
    for (int i = 0; i < pagesX; ++i)
      for (int j = 0; j < pagesY; ++j)
        textureNames.push_back(pageName(std::to_string(i) + "_" + std::to_string(j)));
  } else {
    for (int i = 0; i < E; ++i)
      for (int j = 0; j < F; ++j)
        textureNames.push_back(pageName(std::to_string(i) + "_" + std::to_string(j)));
    for (int n = 0; n < L - E * F; ++n) textureNames.push_back(pageName(std::to_string(E * F + n)));
    std::vector<CImagePtr> rendered;
    if (m_RttDirty) {
      for (int n = 0; n < I; ++n)
        packed.emplace_back(
            new CImage(kExportFormatR8G8B8, static_cast<orvane::u32>(P), static_cast<orvane::u32>(P)));
      if (R != 0)
        packed.emplace_back(
            new CImage(kExportFormatA8R8G8B8, static_cast<orvane::u32>(J), static_cast<orvane::u32>(J)));
      for (int i = 0; i < pagesX; ++i)
        for (int j = 0; j < pagesY; ++j) {
          const wxString path = pagePath(pageName(std::to_string(i) + "_" + std::to_string(j)));
          rendered.push_back(ReadImageFile(path));
          if ((i >= E || j >= F) && rendered.back()) platform::files::RemoveFile(path.utf8_string());
        }
    }

    int s = 0;
    int r = 0;
    int k = 0;
    int q = I == 0 ? J / T : D;
    bool overrun = false;
    auto advance = [&] {
      if (++s >= q) {
        s = 0;
        if (++r >= q) {
          r = 0;
          if (++k == I) q = J / T;
        }
      }
    };
    auto square = [&](int x, int y) -> const CImagePtr* {
      if (x < 1 || y < 1 || x > W || y > H) return nullptr;
      const size_t index = static_cast<size_t>(((x - 1) / D) * pagesY + (y - 1) / D);
      return index < rendered.size() && rendered[index] ? &rendered[index] : nullptr;
    };
    auto place = [&](int x, int y, bool rotated) {
      if (k >= packedPages) {
        overrun = true;
        return;
      }
      GetTile(x, y)->SetLightmapUvs(buffer, E * F + k, s, r, T * q, q, rotated);
      if (m_RttDirty)
        if (const CImagePtr* from = square(x, y))
          CopyTileToPage(*from, ((x - 1) % D) * T, ((y - 1) % D) * T, packed[static_cast<size_t>(k)], s * T,
                         r * T, rotated);
    };
    auto placeEdge = [&](int x, int y, bool rotated) {
      if (k >= packedPages) return;
      if (m_RttDirty)
        if (const CImagePtr* from = square(x, y))
          CopyTileEdgeToPage(*from, ((x - 1) % D) * T, ((y - 1) % D) * T, packed[static_cast<size_t>(k)],
                             s * T, r * T, rotated);
    };
    // Bottom strip.
    for (int c = 0; c < E; ++c) {
      const int x0 = c * D + 1;
      const int x1 = (c + 1) * D;
      const int y0 = F * D + 1;
      const bool empty = y0 > H;
      if (c > 0 && r + 1 < q && !empty) {
        for (int x = x0; x <= x1; ++x) {
          placeEdge(x, y0, false);
          ++s;
        }
        s = 0;
        ++r;
      }
      for (int y = y0; y <= H; ++y)
        for (int x = x0; x <= x1; ++x) {
          place(x, y, false);
          advance();
        }
    }
    // Right strip, turned a quarter.
    for (int c = 0; c < F; ++c) {
      const int x0 = E * D + 1;
      const int y0 = c * D + 1;
      const int y1 = (c + 1) * D;
      const bool empty = x0 > W;
      for (int x = W; x >= x0; --x)
        for (int y = y0; y <= y1; ++y) {
          place(x, y, true);
          advance();
        }
      if (r + 1 < q && !empty) {
        for (int y = y0; y <= y1; ++y) {
          placeEdge(x0, y, true);
          ++s;
        }
        s = 0;
        ++r;
      }
    }
    // Corner.
    {
      const int x0 = E * D + 1;
      const int y0 = F * D + 1;
      const int w = W - x0 + 1;
      const int h = H - y0 + 1;
      int here = h;
      if (q - r - 1 < h) here = q - r - 1;
      for (int x = x0; x <= W; ++x) {
        placeEdge(x, y0, false);
        ++s;
      }
      s = 0;
      ++r;
      for (int y = y0; y < y0 + here && r < q; ++y)
        for (int x = x0; x <= W && r < q; ++x) {
          place(x, y, false);
          if (++s >= w) {
            s = 0;
            ++r;
          }
        }
      if (s != 0) overrun = true;
      if (here < h) {
        if (r >= q) {
          r = 0;
          s = 0;
          if (++k == I) q = J / T;
        }
        for (int y = y0 + std::max(here, 0); y <= H; ++y) {
          s = 0;
          for (int x = x0; x <= W; ++x) {
            place(x, y, false);
            ++s;
          }
          ++r;
        }
        s = 0;
      }
    }
    if (overrun) {
      LogTerrainExportError("Export terrain error: Problem atlassing terrain tiles");
      return false;
    }
    lastPage = T * q;
    firstFree = (r + 1) * T;
    if (m_RttDirty)
      for (int n = 0; n <= k && n < packedPages; ++n)
        if (!WriteImageFile(pagePath(pageName(std::to_string(E * F + n))), packed[static_cast<size_t>(n)]))
          return false;
  }

  // Atlas of cliff and overlay textures, and the face materials.
  std::vector<std::array<int32_t, 4>> tuples;
  if (!buffer.m_Faces.empty()) {
    if (!BuildAtlas(buffer, place, L, repack, packed, lastPage, firstFree, textureNames)) {
      progress.Update(100, "Error.");
      return false;
    }
    CompactFaceTextures(buffer);
    tuples = AssignFaceMaterials(buffer, L);
    m_RttDirty = false;
  }

  // Vertex sharing, when the walk could not.
  if (!shareInWalk) {
    for (int c = 1; c <= W; ++c) shareColumn(c);
    packGround(buffer.m_GroundVertices.size());
  }

  progress.Update(15, "Updating indeces...");
  // The records take their indices from the tables as they are written.
  // The face list likewise.
  auto remap = [](const std::vector<int32_t>& refs, std::vector<uint16_t>& table, size_t& kept) {
    table.resize(refs.size());
    int counter = 0;
    for (size_t e = 0; e < refs.size(); ++e) {
      if (counter > kMaxExportListEntries) return false;
      table[e] = static_cast<uint16_t>(counter);
      counter += refs[e] != -1 ? 1 : 0;
    }
    kept = static_cast<size_t>(counter);
    return counter <= kMaxExportListEntries;
  };
  std::vector<uint16_t> faceTable;
  size_t faceKept = 0;
  if (groundKept > kMaxExportListEntries) {
    LogTerrainExportError("Export terrain error: Too many verteces - optimize the export");
    return false;
  }
  if (!remap(buffer.m_FaceVertices, faceTable, faceKept)) {
    LogTerrainExportError("Export terrain error: Too many verteces used for cliffs - optimize the export");
    return false;
  }
  if (buffer.m_Faces.size() > static_cast<size_t>(kMaxExportListEntries) ||
      L + tuples.size() > static_cast<size_t>(kMaxExportListEntries) ||
      textureNames.size() > static_cast<size_t>(kMaxExportListEntries)) {
    LogTerrainExportError("Export terrain error: more than 65535 cliff faces, materials or textures.");
    return false;
  }
  progress.Update(25, "Removing unused verteces...");

  // Nothing fails past this point: the block goes straight into the level's
  // stream, which may keep the names in its string table.
  const long long gx = ExportGridSide(m_PlayableSize.X);
  const long long gy = ExportGridSide(m_PlayableSize.Y);
  const long long blockBytes =
      19 + (gx + 1) * (gy + 1) * 4 + gx * gy +
      static_cast<long long>(W / kBlockSize + 1) * (H / kBlockSize + 1) * 24 +
      static_cast<long long>(L + tuples.size()) * 8 + static_cast<long long>(textureNames.size()) * 4 +
      static_cast<long long>(buffer.m_Records.size() + buffer.m_Faces.size()) * 19 +
      static_cast<long long>(groundKept) * 24 + static_cast<long long>(faceKept) * 48;
  stream.Reserve(static_cast<int>(std::min<long long>(blockBytes, 1 << 30)));
  CMemoryStream& block = stream;
  CMemoryStream& tail = stream;
  progress.Update(30, "Writing heightmap...");
  place.grid = {GX, GY, firstX, firstY, firstTile, firstRow};
  block.WriteUShort(0);
  block.WriteUShort(static_cast<unsigned short>(GX));
  block.WriteUShort(static_cast<unsigned short>(GY));
  if constexpr (std::endian::native == std::endian::little) {
    block.Write(heightGrid.data(), static_cast<int>(heightGrid.size() * sizeof(float)));
  } else {
    CExportFields heights(block);
    for (float height : heightGrid) PutExportF32(heights.Claim(4), height);
  }

  progress.Update(40, "Writing collisions...");
  std::vector<uint8_t> cells(static_cast<size_t>(GX) * static_cast<size_t>(GY));
  const int mx = static_cast<int>(std::ceil((GX - m_PlayableSize.X) / 2.0));
  const int my = static_cast<int>(std::ceil((GY - m_PlayableSize.Y) / 2.0));
  for (int y = 0; y < GY; ++y)
    for (int x = 0; x < GX; ++x) {
      const bool outside = m_CollisionsOutsidePlayable ? x < mx || x >= GX - mx || y < my || y >= GY - my
                                                       : x < firstX || x >= endX || y < firstY || y >= endY;
      const int column = firstTile + x - firstX;
      const int row = firstRow + y - firstY;
      uint8_t value = 3;
      // A cell without a tile under it counts as outside.
      if (!outside && column >= 1 && column <= W && row >= 1 && row <= H) {
        const uint8_t flags = tileFlags[static_cast<size_t>(column) * ringColumn + static_cast<size_t>(row)];
        // HasCollision(false): the collision flag or what blocks without it.
        const bool blocks = (flags & 1) != 0 || blockedAt(column, row);
        value = static_cast<uint8_t>((blocks ? 1 : 0) | flags);
      }
      cells[static_cast<size_t>(GX * y + x)] = value;
    }
  if (place.markers.empty()) {
    EditorLogWarning("Couldn't find Vrelmarker object - skipping collision map fill step.");
  } else {
    if (place.markers.size() > static_cast<size_t>(kMaxExportMarkers))
      EditorLogWarning(
          wxString::Format("Export terrain: %d Vrelmarker objects; only the first %d give collision regions, "
                           "the others are ignored.",
                           static_cast<int>(place.markers.size()), kMaxExportMarkers));
    const size_t used = std::min(place.markers.size(), static_cast<size_t>(kMaxExportMarkers));
    for (size_t k = 0; k < used; ++k) {
      const vector3df& p = place.markers[k];
      // The tile under the marker, then its grid cell.
      const int column = std::clamp(static_cast<int>(p.X / m_TileSize + W / 2), 0, W - 1) + 1;
      const int row = std::clamp(static_cast<int>(p.Y / m_TileSize + H / 2), 0, H - 1) + 1;
      std::deque<std::pair<int, int>> queue{{column - firstTile + firstX, row - firstRow + firstY}};
      const uint8_t region = static_cast<uint8_t>((k + 1) * 4);
      while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        if (x < 0 || y < 0 || x >= GX || y >= GY) continue;
        uint8_t& value = cells[static_cast<size_t>(GX * y + x)];
        if ((value & 0xFD) != 0) continue;
        value = static_cast<uint8_t>(value | region);
        queue.emplace_back(x + 1, y);
        queue.emplace_back(x - 1, y);
        queue.emplace_back(x, y + 1);
        queue.emplace_back(x, y - 1);
      }
    }
    for (uint8_t& value : cells)
      if ((value & 0xFC) == 0) value = static_cast<uint8_t>(value | 3);
  }
  block.Write(cells.data(), static_cast<int>(cells.size()));

  block.WriteUChar(static_cast<unsigned char>(kBlockSize));
  const int BX = W / kBlockSize + 1;
  const int BY = H / kBlockSize + 1;
  block.WriteUChar(static_cast<unsigned char>(BX));
  block.WriteUChar(static_cast<unsigned char>(BY));
  for (int j = 0; j < BY; ++j)
    for (int i = 0; i < BX; ++i) {
      const orvane::core::aabbox3df& box = GetBlockBox(i, j);
      for (float value : {box.MinCorner.X, box.MinCorner.Y, box.MinCorner.Z, box.MaxCorner.X, box.MaxCorner.Y,
                          box.MaxCorner.Z})
        block.WriteFloat(value);
    }

  progress.Update(50, "Writing materials...");
  block.WriteUShort(static_cast<unsigned short>(L + static_cast<int>(tuples.size())));
  block.WriteUShort(static_cast<unsigned short>(L));
  for (int m = 0; m < L; ++m) {
    block.WriteUShort(static_cast<unsigned short>(m));
    for (int n = 0; n < 3; ++n) block.WriteUShort(0xFFFF);
  }
  for (const std::array<int32_t, 4>& tuple : tuples)
    for (int32_t id : tuple) block.WriteUShort(id < 0 ? 0xFFFF : static_cast<unsigned short>(id));
  block.WriteUShort(static_cast<unsigned short>(textureNames.size()));
  for (const std::string& name : textureNames) stream.WriteString(name);

  progress.Update(60, "Writing tile info...");
  tail.WriteUShort(static_cast<unsigned short>(buffer.m_Faces.size()));
  {
    constexpr size_t kRecordBytes = 19;
    CExportFields records(tail);
    auto writeRecord = [&records](STerrainExportRecord& record, const std::vector<uint16_t>& table) {
      for (int n = 0; n < 6; ++n) record.m_Indices[n] = table[static_cast<size_t>(record.m_VertexRefs[n])];
      unsigned char* at = records.Claim(kRecordBytes);
      PutExportU16(at, static_cast<unsigned short>(record.m_Material));
      at[2] = record.m_FaceCount;
      PutExportU32(at + 3, static_cast<uint32_t>(record.m_FirstFace));
      for (int n = 0; n < 6; ++n) PutExportU16(at + 7 + 2 * n, record.m_Indices[n]);
    };
    // Tile row outer and column inner: the order m_Records holds them in.
    for (STerrainExportRecord& record : buffer.m_Records) writeRecord(record, groundTable);
    for (STerrainExportRecord& record : buffer.m_Faces) writeRecord(record, faceTable);
  }

  progress.Update(80, "Writing vertex buffer...");
  // Position, colour (alpha, red, green, blue) and the UV sets.
  auto writeVertices = [&tail, vertices](const std::vector<int32_t>& refs, size_t kept, int uvSets) {
    CExportFields fields(tail);
    PutExportU32(fields.Claim(4), static_cast<uint32_t>(kept));
    const size_t vertexBytes = static_cast<size_t>(16 + 8 * uvSets);
    for (int32_t at : refs) {
      if (at == -1) continue;
      const STerrainTileVertex& vertex = vertices[at];
      unsigned char* out = fields.Claim(vertexBytes);
      PutExportVertexHead(out, vertex);
      for (int n = 0; n < uvSets; ++n) {
        PutExportF32(out + 16 + 8 * n, vertex.UV[n].X);
        PutExportF32(out + 20 + 8 * n, vertex.UV[n].Y);
      }
    }
  };
  tail.WriteInt(groundKept);
  tail.Write(groundBytes.get(), groundKept * static_cast<int>(kGroundVertexBytes));
  writeVertices(buffer.m_FaceVertices, faceKept, 4);

  progress.Update(100, "Done.");
  return true;
}

bool CTerrain::BuildAtlas(STerrainExportBuffer& buffer, STerrainExportPlace& place, int L, bool repack,
                          std::vector<CImagePtr>& packed, int lastPage, int firstFree,
                          std::vector<std::string>& textureNames) {
  const int P = m_RttTextureSize;
  const std::string texturesFolder = ExportPath(place.folder, "textures");
  // The union of the cliff tiles' squares.
  bool haveRect = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (m_TileSet != nullptr)
    for (const CTile* tile : m_TileSet->m_Tiles) {
      if (tile == nullptr || tile->m_Cliff == 0) continue;
      for (const std::vector<CTileBase*>& group : tile->m_Bases)
        for (const CTileBase* base : group) {
          if (base == nullptr) continue;
          const float ax = base->m_UV[0].X, ay = base->m_UV[0].Y, bx = base->m_UV[2].X, by = base->m_UV[2].Y;
          if (!haveRect) {
            if ((bx - ax) * (by - ay) == 0) continue;
            x0 = ax, y0 = ay, x1 = bx, y1 = by;
            haveRect = true;
          } else {
            x0 = std::min({x0, ax, bx}), y0 = std::min({y0, ay, by});
            x1 = std::max({x1, ax, bx}), y1 = std::max({y1, ay, by});
          }
        }
    }
  const double area = static_cast<double>(x1 - x0) * (y1 - y0);
  const double w = x1 - x0;
  const double h = y1 - y0;
  const double cliffPixels = static_cast<double>(P) * (static_cast<double>(P) * area);
  long long M0 = static_cast<long long>(cliffPixels);
  long long M = M0;
  bool overlays = false;
  for (const auto& [base, uses] : buffer.m_OverlayUses)
    if (base->m_Tile != nullptr && base->m_Tile->m_Cliff == 0) overlays = true;
  if (overlays) {
    M = static_cast<long long>(static_cast<double>(P) * (static_cast<double>(P) * ((1 - w) * h / 2)) +
                               static_cast<double>(M0));
    for (const auto& [base, uses] : buffer.m_OverlayUses)
      if (base->m_Tile != nullptr && base->m_Tile->m_Cliff == 0)
        M += static_cast<long long>(base->m_Width) * base->m_Height;
  }
  const bool shared = repack && !packed.empty() && P * h < lastPage - firstFree;
  if (repack && P * h < lastPage - firstFree) {
    M -= static_cast<long long>(lastPage - firstFree) * lastPage;
    M = static_cast<long long>((1 - w) * (h / 2) * lastPage * lastPage + static_cast<double>(M));
    if (M < 0) M = 0;
  }
  const int firstAtlasId = repack && P * h < lastPage - firstFree ? L - 1 : L;
  // Page sizes.
  std::vector<int> edges;
  if (shared) edges.push_back(lastPage);
  const long long whole = static_cast<long long>(P) * P;
  for (long long n = 0; n < M / whole; ++n) edges.push_back(P);
  long long rest = M % whole;
  long long n = rest == 0 ? 0 : whole;
  while (rest != 0 && n != 0 && rest <= n / 4) n /= 4;
  int previous = P;
  while (rest > 0 && rest < n * 2 / 4 && static_cast<double>(n / 4) > cliffPixels) {
    n /= 4;
    previous = AtlasPageEdgeFor(n, previous);
    edges.push_back(previous);
    rest -= n;
  }
  if (rest <= 0) n = 0;
  if (n != 0) edges.push_back(n == whole ? P : AtlasPageEdgeFor(n, previous));
  // The atlas images: a shared first page is the last packed page.
  std::vector<CImagePtr> pages;
  for (size_t a = 0; a < edges.size(); ++a) {
    if (a == 0 && shared) {
      pages.push_back(packed.back());
      continue;
    }
    const auto edge = static_cast<orvane::u32>(edges[a]);
    pages.emplace_back(m_RttDirty ? new CImage(kExportFormatA8R8G8B8, edge, edge) : nullptr);
  }
  auto overflow = []() {
    LogTerrainExportError(
        "Export terrain error: Cannot create cliff texture atlas - remove some cliff overlays please and try "
        "again\"");
    return false;
  };
  size_t a = 0;
  int x = 0;
  int y = shared ? firstFree : 0;
  int u = 0;
  int pageEdge = shared ? lastPage : edges.empty() ? 0 : edges[0];
  auto textureImage = [&](const CTile* tile) -> CImagePtr {
    if (!m_RttDirty || tile == nullptr || !tile->m_Texture) return nullptr;
    return ReadImageFile(wxString::FromUTF8(tile->m_Texture->getName() + ".tga"));
  };

  // The cliff block.
  for (const auto& [base, uses] : buffer.m_OverlayUses) {
    const CTile* tile = base->m_Tile;
    if (tile == nullptr || tile->m_Cliff == 0) continue;
    if (edges.empty()) return overflow();
    CImagePtr image = textureImage(tile);
    int tw = image ? static_cast<int>(image->getWidth()) : tile->m_Texture ? tile->m_Texture->getWidth() : 0;
    int th = image             ? static_cast<int>(image->getHeight())
             : tile->m_Texture ? tile->m_Texture->getHeight()
                               : 0;
    const recti source(static_cast<int>(x0 * tw), static_cast<int>(y0 * th), static_cast<int>(x1 * tw),
                       static_cast<int>(y1 * th));
    if (image && pages[a]) image->copyTo(pages[a], position2di(x, y), source);
    for (STerrainExportRecord& record : buffer.m_Faces)
      record.m_Tile->RemapAtlasUvs(vector2df(x0, y0), vector2df(static_cast<float>(x), static_cast<float>(y)),
                                   pageEdge, record, firstAtlasId, nullptr);
    x += source.getWidth();
    u += source.getHeight();
    break;
  }
  // The overlay bases.
  for (const auto& [base, uses] : buffer.m_OverlayUses) {
    const CTile* tile = base->m_Tile;
    if (tile == nullptr || tile->m_Cliff != 0) continue;
    const int bw = base->m_Width;
    const int bh = base->m_Height;
    if (x + bw > pageEdge) {
      x = 0;
      y += u;
      u = 0;
    }
    if (y + bh > pageEdge) {
      y = 0;
      u = 0;
      if (++a >= edges.size()) return overflow();
      pageEdge = edges[a];
    }
    if (bw > pageEdge || bh > pageEdge) return overflow();
    if (CImagePtr image = textureImage(tile); image && pages[a])
      image->copyTo(
          pages[a], position2di(x, y),
          recti(base->m_Position.X, base->m_Position.Y, base->m_Position.X + bw, base->m_Position.Y + bh));
    for (const auto& [face, index] : uses)
      face->RemapAtlasUvs(
          vector2df(static_cast<float>(base->m_Position.X), static_cast<float>(base->m_Position.Y)),
          vector2df(static_cast<float>(x), static_cast<float>(y)), pageEdge,
          buffer.m_Faces[static_cast<size_t>(index)], firstAtlasId + static_cast<int>(a), base);
    x += bw;
    u = std::max(u, bh);
  }
  // The names and files.
  int unshared = 0;
  for (size_t page = 0; page < pages.size(); ++page) {
    std::string name;
    if (page == 0 && shared) {
      name = place.levelName + "_RTT_" + std::to_string(L - 1) + ".tga";
    } else {
      name = place.levelName + "_RTTE_" + std::to_string(unshared++) + ".tga";
      textureNames.push_back(name);
    }
    if (m_RttDirty && !WriteImageFile(wxString::FromUTF8(ExportPath(texturesFolder, name)), pages[page]))
      return false;
  }
  return true;
}
