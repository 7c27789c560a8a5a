// The terrain's ".terr" side file: its name in the level file's
// "terrain_data" element, the tiles written as one block of tile records and
// read back into the grid.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include <pugixml.hpp>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/progdlg.h>

#include "Application.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainRecordReader.h"
#include "TerrainBuilder/TerrainTile.h"
#include "Utils/Utils.h"
#include "platform/files.h"

namespace {

// Every part of a ground tile: levels, rotated layers, height, the upper
// offsets and colours, tile flags and export flags.
constexpr uint32_t kTerrainFileRecordFlags = 0xF85;

// How far down its column a walk over the tile records fetches the tile it
// reaches next but some.
constexpr int kRecordRowsAhead = 4;

// A ground record without paint layers or cliff faces and with one level
// step at its corner takes 73 bytes; painted layers add a few dozen.
constexpr int kUsualRecordBytes = 80;

// The longest file name the file systems take, in bytes.
constexpr size_t kMaxSideFileNameBytes = 255;

void LogTerrainFileError(const wxString& text, const wxString& path) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogError(text + " \"" + path + "\"");
}

// The load's progress dialog, shown only while an event loop runs.
class CTerrainFileProgress {
 public:
  CTerrainFileProgress() {
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (wxTheApp == nullptr || loop == nullptr || !loop->IsRunning()) return;
    m_dialog = std::make_unique<wxProgressDialog>(
        "Loading terrain...", "Loading terrain...", 100, wxTheApp->GetTopWindow(),
        wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME |
            wxPD_REMAINING_TIME);
  }
  void Update(int percent, const wxString& message = wxString()) {
    if (!m_dialog) return;
    if (message.empty())
      m_dialog->Update(std::clamp(percent, 0, 100));
    else
      m_dialog->Update(std::clamp(percent, 0, 100), message);
  }

 private:
  std::unique_ptr<wxProgressDialog> m_dialog;
};

// A character that no file name may hold on the systems the levels travel
// between: separators, the reserved punctuation and control characters.
bool IsRefusedInFileName(wxUniChar c) {
  const wxUniChar::value_type value = c.GetValue();
  return value < 0x20 || value == 0x7F || wxString("/\\:*?\"<>|").Find(c) != wxNOT_FOUND;
}

wxString FileNameSafe(const wxString& text) {
  wxString out;
  out.reserve(text.length());
  for (wxUniChar c : text) out += IsRefusedInFileName(c) ? wxUniChar('_') : c;
  return out;
}

// A name the loader may open inside the level's folder: no folder part, not
// "." or "..", nothing a file name cannot hold.
bool IsPlainTerrainFileName(const wxString& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (wxUniChar c : name)
    if (c == '/' || c == '\\' || c.GetValue() == 0) return false;
  return true;
}

}  // namespace

wxString CTerrain::SideFileName(const wxString& levelName, int objectId, const wxString& objectName) {
  wxString level = FileNameSafe(levelName);
  wxString object = FileNameSafe(objectName);
  const wxString middle = wxString::Format("_%d_", objectId);
  const wxString extension = ".terr";
  auto bytes = [&] { return std::string((level + middle + object + extension).utf8_str()).size(); };
  // The object's name gives way first, then the level's.
  while (bytes() > kMaxSideFileNameBytes && !object.empty()) object.RemoveLast();
  while (bytes() > kMaxSideFileNameBytes && !level.empty()) level.RemoveLast();
  return level + middle + object + extension;
}

void CTerrain::WriteTerrainBytes(CMemoryStream& stream) const {
  stream.WriteInt16(static_cast<short>(m_Width));
  stream.WriteInt16(static_cast<short>(m_Height));
  for (int c = 1; c <= m_Width; ++c)
    for (int r = 1; r <= m_Height; ++r) {
      PrefetchTile(c, r + kRecordRowsAhead);
      GetTile(c, r)->Write(stream, kTerrainFileRecordFlags);
    }
}

bool CTerrain::WriteTerrainFile(const wxString& path) const {
  // Room for the usual records from the start: grown from a small buffer,
  // the bytes of a large grid were copied a dozen times on their way.
  const long long usual = 4 + static_cast<long long>(m_Width) * m_Height * kUsualRecordBytes;
  CMemoryStream stream(static_cast<int>(std::clamp<long long>(usual, 1024, INT_MAX / 2)));
  WriteTerrainBytes(stream);
  if (!platform::files::ReplaceFile(SystemFilePath(path), stream.GetBuffer(),
                                    static_cast<size_t>(stream.GetSize()))) {
    const int code = platform::files::GetLastErrorCode();
    LogTerrainFileError("Save: Cannot create file", path);
    if (CLogManager* log = CLogManager::GetSingleton())
      log->LogError("Save: " + wxString::FromUTF8(platform::files::GetErrorText(code)) + " (" + path + ")");
    return false;
  }
  return true;
}

bool CTerrain::SaveTerrain(pugi::xml_node& element, int objectId, const wxString& objectName,
                           bool writeFile) {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  const wxString levelName = levels != nullptr ? levels->GetLevelName() : wxString();
  const wxString folder = levels != nullptr ? levels->GetLevelPath() : wxString(".");
  // A file that failed to load is kept under its own name: writing the
  // tiles the grid holds instead would lose what it stores.
  const wxString name =
      m_UnreadFileName.empty() ? SideFileName(levelName, objectId, objectName) : m_UnreadFileName;
  pugi::xml_node data = element.append_child("terrain_data");
  data.append_attribute("path").set_value(name.utf8_str().data());
  if (!writeFile) return true;
  const wxString path = folder + "/" + name;
  if (!m_UnreadFileName.empty()) {
    LogTerrainFileError(
        "Save: The terrain file did not load, so it is kept as it was and the terrain is not saved", path);
    return true;
  }
  return WriteTerrainFile(path);
}

bool CTerrain::LoadTerrain(const pugi::xml_node& element) {
  const pugi::xml_attribute first = element.first_attribute();
  const wxString name = wxString::FromUTF8(first.value());
  if (!IsPlainTerrainFileName(name)) {
    LogTerrainFileError("Load terrain: The terrain file must be a file name in the level's folder", name);
    return false;
  }
  const CLevelManager* levels = CLevelManager::GetSingleton();
  const wxString folder = levels != nullptr ? levels->GetLevelPath() : wxString(".");
  m_UnreadFileName.clear();
  const bool loaded = LoadTerrainFile(folder + "/" + name);
  // Only a file that is there but could not be read is worth keeping.
  if (!loaded && wxFileExists(folder + "/" + name)) m_UnreadFileName = name;
  return loaded;
}

bool CTerrain::LoadTerrainFile(const wxString& path) {
  std::FILE* file = std::fopen(SystemFilePath(path).c_str(), "rb");
  if (file == nullptr) {
    LogTerrainFileError("Load terrain: Cannot open terrain file", path);
    return false;
  }
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  // The bytes are read over at once: a buffer zeroed first would be
  // written twice.
  std::unique_ptr<unsigned char[]> bytes;
  const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
  bool read = length >= 0 && length <= INT_MAX && std::fseek(file, 0, SEEK_SET) == 0;
  if (read) {
    bytes.reset(new unsigned char[std::max<size_t>(size, 1)]);
    read = std::fread(bytes.get(), 1, size, file) == size;
  }
  std::fclose(file);
  if (!read) {
    LogTerrainFileError("Load terrain: Error reading terrain file", path);
    return false;
  }
  return LoadTerrainBytes(bytes.get(), size, path);
}

bool CTerrain::LoadTerrainBytes(const unsigned char* data, size_t size, const wxString& path) {
  if (size < 4 || size > static_cast<size_t>(INT_MAX)) {
    LogTerrainFileError("Load terrain: Error reading terrain file", path);
    return false;
  }
  CTerrainRecordReader stream(data, size);
  const int width = stream.ReadShort();
  const int height = stream.ReadShort();
  if (width != m_Width || height != m_Height) {
    LogTerrainFileError(
        "Load terrain: Trying to read a terrain of a different size than specified by the object properties",
        path);
    return false;
  }

  // The records are looked at before any is read: a file the tiles' reader
  // would refuse somewhere is refused whole, and no tile changes.
  STerrainRecordPlace misplaced;
  if (!ScanTerrainFileRecords(data + 4, size - 4, m_Width, m_Height, m_TileSet, misplaced)) {
    if (misplaced.column != misplaced.cellColumn || misplaced.row != misplaced.cellRow)
      LogTerrainFileError(wxString::Format("Load terrain: The record of tile (%d, %d) stands where tile (%d, %d) "
                                           "belongs in terrain file",
                                           misplaced.column, misplaced.row, misplaced.cellColumn, misplaced.cellRow),
                          path);
    else
      LogTerrainFileError("Load terrain: Error reading terrain file", path);
    return false;
  }

  CTerrainFileProgress progress;
  int filled = 0;
  bool failed = false;
  // Each tile forgets its slot (the pool is sized from the count read
  // below), which queues it for the next pass, as soon as it is read: the
  // grid is far larger than the caches, and a second walk over it would
  // fetch every tile again. Only the tiles with cliff faces are visited
  // again, to link their faces once all their neighbours are read.
  std::vector<CTerrainTile*> sided;
  auto forget = [this, &sided](CTerrainTile* tile) __attribute__((always_inline)) {
    if (tile->m_SideMask != 0) {
      tile->InvalidateGeometry();
      sided.push_back(tile);
      return;
    }
    // InvalidateGeometry of a tile without faces, in line.
    tile->m_PoolSlot = nullptr;
    tile->m_VertexBase = 0;
    tile->m_Vertices = nullptr;
    // AddToRebuildList of a ground tile.
    if (m_RebuildInGridOrder) {
      const int64_t place = static_cast<int64_t>(tile->m_Column) << 32 | static_cast<uint32_t>(tile->m_Row);
      m_RebuildInGridOrder = place > m_LastRebuildPlace;
      m_LastRebuildPlace = place;
    }
    m_RebuildTiles.push_back(tile);
    AddToGridList(tile);
    tile->m_QueuedForRebuild = 1;
    tile->m_QueuedForGrid = 1;
  };
  // A record of a tile without faces reads the tile's lines that hold its
  // level, its layers and render list, and its ramp, flags and note of its
  // sides, and the level offsets and colours about the level of the tile
  // below it; the lines of a tile's normals, links and side objects stay
  // where they are. The levels are asked for once the tile's first line,
  // asked for earlier, has arrived.
  auto prefetchRecordLines = [this](int column, int row) {
    if (row > m_Height) return;
    const CTerrainTile* tile = GetTile(column, row);
    __builtin_prefetch(tile);
    __builtin_prefetch(&tile->m_LayerTiles[0]);
    __builtin_prefetch(&tile->m_RenderList);
    __builtin_prefetch(&tile->m_RampLow);
    __builtin_prefetch(&tile->m_UnsettledSides);
  };
  auto prefetchLevelLines = [this](int column, int row) {
    if (row > m_Height) return;
    const CTerrainTile* tile = GetTile(column, row);
    const int level = std::clamp(tile->m_Level, kMinTileLevel, kMaxTileLevel) - kMinTileLevel;
    const int below = std::max(level - 1, 0);
    const int above = std::min(level + 2, kTileLevelCount - 1);
    __builtin_prefetch(&tile->m_LevelOffsets[below]);
    __builtin_prefetch(&tile->m_LevelOffsets[above]);
    __builtin_prefetch(&tile->m_LevelColours[below]);
    __builtin_prefetch(&tile->m_LevelColours[above]);
  };
  int failedColumn = 0;
  int failedRow = 0;
  for (int c = 1; c <= m_Width && !failed; ++c) {
    if (c % 10 == 0) progress.Update(c * 80 / (m_Width + 1));
    for (int r = 1; r <= m_Height; ++r) {
      prefetchRecordLines(c, r + kRecordRowsAhead);
      prefetchLevelLines(c, r + kRecordRowsAhead / 2);
      CTerrainTile* tile = GetTile(c, r);
      const int count = tile->Read(stream);
      if (count < 0) {
        // The look and the reader disagree: a fault of this program, whose
        // tiles now hold part of the file.
        LogTerrainFileError("Load terrain: the file was read in part after it had been found whole", path);
        failed = true;
        failedColumn = c;
        failedRow = r;
        break;
      }
      filled += count;
      forget(tile);
    }
  }
  // The tiles from the one refused on forget their slots all the same.
  if (failed)
    for (int c = failedColumn; c <= m_Width; ++c)
      for (int r = c == failedColumn ? failedRow : 1; r <= m_Height; ++r) forget(GetTile(c, r));

  ResizeTileSlots(filled);
  progress.Update(80, "Updating neighbours...");
  // The tiles with faces stand in the grid's order: the dialog moves on
  // column by column as a walk over the whole grid would move it.
  auto next = sided.begin();
  for (int c = 1; c <= m_Width; ++c) {
    if (c % 10 == 0) progress.Update(80 + c * 20 / (m_Width + 1));
    for (; next != sided.end() && (*next)->GetColumn() == c; ++next) (*next)->LinkAllSideFaces();
  }
  for (; next != sided.end(); ++next) (*next)->LinkAllSideFaces();
  RemakeTileBuffer();
  progress.Update(100, "Done.");
  return !failed;
}
