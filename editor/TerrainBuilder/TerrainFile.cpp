// The terrain's ".terr" side file: its name in the level file's
// "terrain_data" element, the tiles written as one block of tile records and
// read back into the grid.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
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
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "Utils/Utils.h"
#include "platform/files.h"

namespace {

// Every part of a ground tile: levels, rotated layers, height, the upper
// offsets and colours, tile flags and export flags.
constexpr uint32_t kTerrainFileRecordFlags = 0xF85;

// How far down its column a walk over the tile records fetches the tile it
// reaches next but some.
constexpr int kRecordRowsAhead = 4;

// The longest file name the file systems take, in bytes.
constexpr size_t kMaxSideFileNameBytes = 255;

// A walk over a file's tile records that only looks: whether every record
// is where it belongs and whole, with nothing in it that the tiles' reader
// (CTerrainTile::Read) refuses, so that reading it cannot stop half way.
class CTerrainRecordScan {
 public:
  CTerrainRecordScan(const unsigned char* data, size_t size, const CTileSet* tileSet)
      : m_At(data), m_End(data + size), m_TileSet(tileSet) {}

  bool Grid(int width, int height) {
    for (int c = 1; c <= width; ++c)
      for (int r = 1; r <= height; ++r)
        if (!Record(c, r, -1)) return false;
    return true;
  }

 private:
  bool Take(size_t n) {
    if (static_cast<size_t>(m_End - m_At) < n) return false;
    m_At += n;
    return true;
  }
  bool Byte(int& value) {
    if (m_At == m_End) return false;
    value = *m_At++;
    return true;
  }
  bool Int(uint32_t& value) {
    if (m_End - m_At < 4) return false;
    value = static_cast<uint32_t>(m_At[0]) | static_cast<uint32_t>(m_At[1]) << 8 |
            static_cast<uint32_t>(m_At[2]) << 16 | static_cast<uint32_t>(m_At[3]) << 24;
    m_At += 4;
    return true;
  }
  // A level range (two signed bytes) and its entries of `entry` bytes.
  bool Range(size_t entry) {
    int low = 0;
    int high = 0;
    if (!Byte(low) || !Byte(high)) return false;
    const int count = static_cast<signed char>(high) - static_cast<signed char>(low) + 2;
    return count >= 0 && Take(static_cast<size_t>(count) * entry);
  }
  bool Layers(uint32_t flags) {
    int count = 0;
    if (!Byte(count)) return false;
    for (int n = 0; n < count; ++n) {
      int layer = 0;
      uint32_t length = 0;
      int mask = 0;
      if (!Byte(layer) || layer >= 4 || !Int(length)) return false;
      const unsigned char* name = m_At;
      if (static_cast<int32_t>(length) > 0 && !Take(length)) return false;
      if (!Byte(mask) || !Take((flags & TILE_RECORD_ROTATED_LAYERS) != 0 ? 3 : 1)) return false;
      // A corner mask past 15 is an overlay's cell; on a plain tile type the
      // record is refused.
      if (mask > 15 && m_TileSet != nullptr) {
        std::string text(static_cast<int32_t>(length) > 0 ? length / 2 : 0, '\0');
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(name[2 * i]);
        const CTile* type = m_TileSet->FindTile(text);
        if (type != nullptr && type->m_Overlay == 0) return false;
      }
    }
    return true;
  }
  // A ground record at (column, row), or a face record of side `side`.
  bool Record(int column, int row, int side) {
    if (m_End - m_At < 8) return false;
    const int storedColumn = static_cast<short>(m_At[0] | m_At[1] << 8);
    const int storedRow = static_cast<short>(m_At[2] | m_At[3] << 8);
    m_At += 4;
    uint32_t flags = 0;
    Int(flags);
    const bool face = side >= 0;
    if (face ? (flags & 0x3F000000u) != 1u << (24 + side) : storedColumn != column || storedRow != row)
      return false;
    if (((flags & TILE_RECORD_LEVELS) != 0 || face) && !Take(2)) return false;
    if ((flags & (TILE_RECORD_LAYERS | TILE_RECORD_ROTATED_LAYERS)) != 0 && !Layers(flags)) return false;
    if (!face) {
      if ((flags & TILE_RECORD_LEVELS) != 0)
        for (int index = 0; index < 6; ++index) {
          int stored = 0;
          int count = 0;
          int base = 0;
          if (!Byte(stored) || !Byte(count) || !Byte(base) || stored != index) return false;
          base = static_cast<signed char>(base);
          if (base < kMinTileLevel || base + count > kMaxTileLevel) return false;
          for (int k = 0; k < count; ++k)
            if (!Record(column, row, index)) return false;
        }
      if ((flags & TILE_RECORD_HEIGHT) != 0 && !Take(4)) return false;
      if ((flags & TILE_RECORD_LEVELS) != 0 && !Take(2)) return false;
      if ((flags & TILE_RECORD_OFFSETS) != 0 && !Take(kTileLevelCount * 12)) return false;
      if ((flags & TILE_RECORD_UPPER_OFFSETS) != 0 && !Range(12)) return false;
      if ((flags & TILE_RECORD_LOWER_OFFSETS) != 0 && !Range(12)) return false;
      if ((flags & TILE_RECORD_COLOUR) != 0 && !Take(4)) return false;
      if ((flags & TILE_RECORD_UPPER_COLOURS) != 0 && !Range(4)) return false;
      if ((flags & TILE_RECORD_LOWER_COLOURS) != 0 && !Range(4)) return false;
      if ((flags & TILE_RECORD_TILE_FLAGS) != 0 && !Take(1)) return false;
    }
    return (flags & TILE_RECORD_EXPORT_FLAGS) == 0 || Take(1);
  }

  const unsigned char* m_At;
  const unsigned char* m_End;
  const CTileSet* m_TileSet;
};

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
  CMemoryStream stream(1024);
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
  std::vector<unsigned char> bytes;
  bool read = length >= 0 && length <= INT_MAX && std::fseek(file, 0, SEEK_SET) == 0;
  if (read) {
    bytes.resize(static_cast<size_t>(length));
    read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  if (!read) {
    LogTerrainFileError("Load terrain: Error reading terrain file", path);
    return false;
  }
  return LoadTerrainBytes(bytes.data(), bytes.size(), path);
}

bool CTerrain::LoadTerrainBytes(const unsigned char* data, size_t size, const wxString& path) {
  if (size < 4 || size > static_cast<size_t>(INT_MAX)) {
    LogTerrainFileError("Load terrain: Error reading terrain file", path);
    return false;
  }
  CMemoryStream stream(const_cast<unsigned char*>(data), static_cast<int>(size), false);
  const int width = stream.ReadShort();
  const int height = stream.ReadShort();
  if (width != m_Width || height != m_Height) {
    LogTerrainFileError(
        "Load terrain: Trying to read a terrain of a different size than specified by the object properties",
        path);
    return false;
  }

  // A file whose every record reads is read straight into the tiles. Any
  // other is read with the tiles as they are kept aside, put back when the
  // file turns out to be cut or to hold a record that does not belong where
  // it stands; the reader names what it refused.
  const bool readable = CTerrainRecordScan(data + 4, size - 4, m_TileSet).Grid(m_Width, m_Height);
  CMemoryStream before(readable ? 0 : static_cast<int>(size));
  if (!readable) {
    // Sized like the file: the grid's own bytes are of the same order, and a
    // stream growing by doubling copies what it holds several times over. A
    // file too large for a second buffer of its size: the stream then starts
    // small and grows to what the grid needs, as any.
    if (before.GetCapacity() == 0) before.Reset(1024);
    WriteTerrainBytes(before);
  }

  CTerrainFileProgress progress;
  int filled = 0;
  bool failed = false;
  for (int c = 1; c <= m_Width && !failed; ++c) {
    if (c % 10 == 0) progress.Update(c * 80 / (m_Width + 1));
    for (int r = 1; r <= m_Height && !failed; ++r) {
      PrefetchTile(c, r + kRecordRowsAhead);
      const int at = stream.GetPosition();
      const int column = stream.ReadShort();
      const int row = stream.ReadShort();
      stream.Seek(at);
      if (stream.HasError()) {
        LogTerrainFileError("Load terrain: Error reading terrain file", path);
        failed = true;
      } else if (column != c || row != r) {
        LogTerrainFileError(
            wxString::Format("Load terrain: The record of tile (%d, %d) stands where tile (%d, %d) "
                             "belongs in terrain file",
                             column, row, c, r),
            path);
        failed = true;
      } else if (const int count = GetTile(c, r)->Read(stream); count < 0) {
        LogTerrainFileError("Load terrain: Error reading terrain file", path);
        failed = true;
      } else {
        filled += count;
      }
    }
  }
  if (failed && readable) {
    // The scan and the reader disagree: a fault of this program, whose
    // tiles now hold part of the file.
    LogTerrainFileError("Load terrain: the file was read in part after it had been found whole", path);
  } else if (failed) {
    before.Seek(4);
    filled = 0;
    for (int c = 1; c <= m_Width; ++c)
      for (int r = 1; r <= m_Height; ++r) filled += std::max(GetTile(c, r)->Read(before), 0);
  }

  // The pool is sized from the count read; every tile then forgets its
  // slot, which queues it for the next pass, and links its faces, in one
  // walk over the grid.
  ResizeTileSlots(filled);
  progress.Update(80, "Updating neighbours...");
  for (int c = 1; c <= m_Width; ++c) {
    if (c % 10 == 0) progress.Update(80 + c * 20 / (m_Width + 1));
    for (int r = 1; r <= m_Height; ++r) {
      // Only the tile's first fields are read here.
      __builtin_prefetch(GetTile(c, std::min(r + 2 * kRecordRowsAhead, m_Height)));
      CTerrainTile* tile = GetTile(c, r);
      tile->InvalidateGeometry();
      tile->LinkAllSideFaces();
    }
  }
  RemakeTileBuffer();
  progress.Update(100, "Done.");
  return !failed;
}
