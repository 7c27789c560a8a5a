// The binary record of a terrain tile and of the cliff faces of its sides,
// shared by the terrain file and the undo payloads of brush strokes.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainRecordReader.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTileSide.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileSet.h"

using orvane::core::vector3df;
using orvane::video::SColor;

namespace {

// Colours are stored with alpha in the lowest byte, then red, green, blue.
uint32_t PackRecordColour(SColor colour) {
  return colour.getAlpha() | colour.getRed() << 8 | colour.getGreen() << 16 | colour.getBlue() << 24;
}

// SColor keeps alpha in its top byte and then blue, green, red: the stored
// word turned by one byte.
SColor UnpackRecordColour(uint32_t value) { return SColor(std::rotr(value, 8)); }

// Infinities and NaNs, all exponent bits set, become 0.
float FiniteOrZero(float value) {
  return (std::bit_cast<uint32_t>(value) & 0x7F800000u) == 0x7F800000u ? 0.0f : value;
}

void LogRecordWarning(const wxString& text) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogWarning(text);
}

void LogRecordError(const wxString& text) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogError(text);
}

// What the reader logs as it refuses a record (the terrain file's look
// over its records logs the same).
void LogCutShort() { LogRecordError(L"Load terrain: a tile record is cut short."); }
void LogFaceSideBits(int column, int row, uint32_t bits) {
  LogRecordError(wxString::Format(
      L"Load terrain: a cliff face of tile (%d, %d) has side bits 0x%08X; the record is refused.", column, row,
      bits));
}
void LogPaintLayer(int column, int row, int layer) {
  LogRecordError(
      wxString::Format(L"Load terrain: tile (%d, %d) names paint layer %d; the record is refused.", column, row, layer));
}
void LogCornerMask(int column, int row, int mask) {
  LogRecordError(
      wxString::Format(L"Load terrain: tile (%d, %d) has corner mask %d; the record is refused.", column, row, mask));
}
void LogSideIndex(int side, int column, int row, int stored) {
  LogRecordError(wxString::Format(L"Load terrain: side %d of tile (%d, %d) is stored as side %d; the record is refused.",
                                  side, column, row, stored));
}
void LogSideLevels(int side, int column, int row, int count, int base) {
  LogRecordError(wxString::Format(
      L"Load terrain: side %d of tile (%d, %d) holds %d faces from level %d, outside -10..9; the record is refused.",
      side, column, row, count, base));
}
void LogLevelRange(int column, int row, int low, int high) {
  LogRecordError(wxString::Format(L"Load terrain: tile (%d, %d) has a level range %d..%d; the record is refused.",
                                  column, row, low, high));
}

template <typename Source>
bool RecordCutShort(const Source& stream) {
  if (!stream.HasError()) return false;
  LogCutShort();
  return true;
}

constexpr uint32_t kRecordSideBits = 0x3F000000u;

// The flags of every ground record of a ".terr" file the editor writes.
constexpr uint32_t kTerrainFileGroundFlags = 0xF85;

// Faces stand between levels: the top one at most reaches level 9.
bool SideLevelsFit(int base, int count) { return base >= kMinTileLevel && base + count <= kMaxTileLevel; }

// The six side records of a ground tile without faces, 18 bytes (side
// index, face count 0, base level for sides 0..5), taken as two 64-bit
// words and a 16-bit one: the indices and counts are compared at once, the
// bases byte by byte.
struct SSixSideRecords {
  uint64_t first;   // sides 0, 1 and the index and count of side 2
  uint64_t second;  // side 2's base, sides 3, 4 and side 5's index
  uint16_t last;    // side 5's count and base
};
constexpr uint64_t kSideFirstMask = 0xFFFF00FFFF00FFFFull;
constexpr uint64_t kSideFirstIndices = 0x0002000001000000ull;
constexpr uint64_t kSideSecondMask = 0xFF00FFFF00FFFF00ull;
constexpr uint64_t kSideSecondIndices = 0x0500000400000300ull;
constexpr bool kSideWordsFit = std::endian::native == std::endian::little;

SSixSideRecords SixSideRecordsAt(const unsigned char* at) {
  SSixSideRecords words;
  std::memcpy(&words.first, at, 8);
  std::memcpy(&words.second, at + 8, 8);
  std::memcpy(&words.last, at + 16, 2);
  return words;
}

// The words six faceless side records at these base levels make.
[[gnu::always_inline]] inline bool SixSideRecordsHold(const SSixSideRecords& words, const int8_t bases[6]) {
  auto base = [bases](int i) { return static_cast<uint64_t>(static_cast<uint8_t>(bases[i])); };
  return words.first == (kSideFirstIndices | base(0) << 16 | base(1) << 40) &&
         words.second == (kSideSecondIndices | base(2) | base(3) << 24 | base(4) << 48) &&
         words.last == static_cast<uint16_t>(base(5) << 8);
}

// The look over a file's records: CTerrainTile::Read's walk through them,
// part by part and check by check in its order, taking nothing.
class CTerrainRecordScan {
 public:
  CTerrainRecordScan(const unsigned char* data, size_t size, const CTileSet* tileSet, STerrainRecordPlace& place)
      : m_At(data), m_End(data + size), m_TileSet(tileSet), m_Place(place) {}

  bool Grid(int width, int height) {
    for (int c = 1; c <= width; ++c)
      for (int r = 1; r <= height; ++r)
        if (!Ground(c, r)) return false;
    return true;
  }

 private:
  // Each read past the end leaves the walk cut short, as the stream's error
  // does; the reader looks at it at its checkpoints.
  const unsigned char* Take(size_t n) {
    if (m_Cut || static_cast<size_t>(m_End - m_At) < n) {
      m_Cut = true;
      m_At = m_End;
      return nullptr;
    }
    const unsigned char* at = m_At;
    m_At += n;
    return at;
  }
  uint32_t Value(size_t n) {
    const unsigned char* at = Take(n);
    if (at == nullptr) return 0;
    if (n == 1) return at[0];
    if (n == 2) return static_cast<uint32_t>(at[0] | at[1] << 8);
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
  }
  bool CutShort() {
    if (m_Cut) LogCutShort();
    return m_Cut;
  }
  bool Range(int column, int row, size_t entry) {
    const int low = static_cast<signed char>(Value(1));
    const int high = static_cast<signed char>(Value(1));
    const int count = high - low + 2;
    if (count < 0) {
      LogLevelRange(column, row, low, high);
      return false;
    }
    Take(static_cast<size_t>(count) * entry);
    return !CutShort();
  }
  bool Layers(int column, int row, uint32_t flags) {
    const int count = static_cast<int>(Value(1));
    for (int n = 0; n < count; ++n) {
      const int layer = static_cast<int>(Value(1));
      const int length = static_cast<int32_t>(Value(4));
      const unsigned char* name = length > 0 ? Take(static_cast<size_t>(length)) : nullptr;
      const int mask = static_cast<int>(Value(1));
      Value(1);
      if ((flags & TILE_RECORD_ROTATED_LAYERS) != 0) Value(2);
      if (CutShort()) return false;
      if (layer >= 4) {
        LogPaintLayer(column, row, layer);
        return false;
      }
      // Past 15 a mask is an overlay's cell; a plain tile type refuses it.
      if (mask > 15 && m_TileSet != nullptr) {
        std::string text(name != nullptr ? static_cast<size_t>(length) / 2 : 0, '\0');
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(name[2 * i]);
        if (const CTile* type = m_TileSet->FindTile(text); type != nullptr && type->m_Overlay == 0) {
          LogCornerMask(column, row, mask);
          return false;
        }
      }
    }
    return true;
  }
  // Whether the 18 bytes at `at` are the six side records of a ground
  // tile, in order, each without faces and with a base level that fits.
  static bool NoFaceSides(const unsigned char* at) {
    if constexpr (kSideWordsFit) {
      const SSixSideRecords words = SixSideRecordsAt(at);
      if ((words.first & kSideFirstMask) != kSideFirstIndices ||
          (words.second & kSideSecondMask) != kSideSecondIndices || (words.last & 0xFF) != 0)
        return false;
      // A base fits when it is 0..19 once -10 is taken off.
      unsigned out = 0;
      for (int i = 2; i < 18; i += 3)
        out |= static_cast<unsigned>(static_cast<uint8_t>(at[i] - kMinTileLevel) >= kTileLevelCount);
      return out == 0;
    }
    // Every difference ORed together, one test at the end.
    unsigned differs = 0;
    for (unsigned index = 0; index < 6; ++index, at += 3)
      differs |= (at[0] ^ index) | at[1] |
                 static_cast<unsigned>(static_cast<unsigned>(static_cast<signed char>(at[2]) - kMinTileLevel) >=
                                       static_cast<unsigned>(kTileLevelCount));
    return differs == 0;
  }
  // A face record of the side, or a ground record of the cell.
  bool Record(int column, int row, int side) {
    const bool face = side >= 0;
    Value(4);
    const uint32_t flags = Value(4);
    if (CutShort()) return false;
    if (face && (flags & kRecordSideBits) != 1u << (24 + side)) {
      LogFaceSideBits(column, row, flags & kRecordSideBits);
      return false;
    }
    if ((flags & TILE_RECORD_LEVELS) != 0 || face) Take(2);
    if ((flags & (TILE_RECORD_LAYERS | TILE_RECORD_ROTATED_LAYERS)) != 0 && !Layers(column, row, flags))
      return false;
    if (!face) {
      // Six side records without faces, the usual run, are looked at in one
      // go; any other run side by side below.
      if ((flags & TILE_RECORD_LEVELS) != 0 && !m_Cut && m_End - m_At >= 18 && NoFaceSides(m_At))
        m_At += 18;
      else if ((flags & TILE_RECORD_LEVELS) != 0)
        for (int index = 0; index < 6; ++index) {
          int stored = 0;
          int count = 0;
          int base = 0;
          // The three bytes at once where they are all there.
          if (!m_Cut && m_End - m_At >= 3) {
            stored = m_At[0];
            count = m_At[1];
            base = static_cast<signed char>(m_At[2]);
            m_At += 3;
          } else {
            stored = static_cast<int>(Value(1));
            count = static_cast<int>(Value(1));
            base = static_cast<signed char>(Value(1));
            if (CutShort()) return false;
          }
          if (stored != index) {
            LogSideIndex(index, column, row, stored);
            return false;
          }
          if (!SideLevelsFit(base, count)) {
            LogSideLevels(index, column, row, count, base);
            return false;
          }
          for (int k = 0; k < count; ++k)
            if (!Record(column, row, index)) return false;
        }
      if ((flags & TILE_RECORD_HEIGHT) != 0) Take(4);
      if ((flags & TILE_RECORD_LEVELS) != 0) Take(2);
      if ((flags & TILE_RECORD_OFFSETS) != 0) Take(kTileLevelCount * 12);
      if ((flags & TILE_RECORD_UPPER_OFFSETS) != 0 && !Range(column, row, 12)) return false;
      if ((flags & TILE_RECORD_LOWER_OFFSETS) != 0 && !Range(column, row, 12)) return false;
      if ((flags & TILE_RECORD_COLOUR) != 0) Take(4);
      if ((flags & TILE_RECORD_UPPER_COLOURS) != 0 && !Range(column, row, 4)) return false;
      if ((flags & TILE_RECORD_LOWER_COLOURS) != 0 && !Range(column, row, 4)) return false;
      if ((flags & TILE_RECORD_TILE_FLAGS) != 0) Take(1);
    }
    if ((flags & TILE_RECORD_EXPORT_FLAGS) != 0) Take(1);
    return !CutShort();
  }
  // The length of the ground record at m_At when it is of the shape the
  // editor writes for most tiles, flags 0xF85, paint layers of plain corner
  // masks and six sides without faces, and is whole; 0 for any other, which
  // Record then looks at part by part (and logs what it refuses).
  size_t UsualGroundLength() const {
    const unsigned char* at = m_At;
    const size_t left = static_cast<size_t>(m_End - m_At);
    // Place, flags, level and high sides, the layer count.
    if (left < 11) return 0;
    uint32_t flags;
    std::memcpy(&flags, at + 4, 4);
    if (flags != kTerrainFileGroundFlags) return 0;
    size_t n = 11;
    for (int layer = 0, count = at[10]; layer < count; ++layer) {
      // Layer index, name length, name, mask, variation, rotation.
      if (left < n + 5) return 0;
      int32_t length;
      std::memcpy(&length, at + n + 1, 4);
      if (at[n] >= 4 || length < 0 || static_cast<size_t>(length) > left - n - 5) return 0;
      n += 5 + static_cast<size_t>(length);
      if (left < n + 4 || at[n] > 15) return 0;
      n += 4;
    }
    // Six side records, height, ramp, then the two ranges' first bytes.
    if (left < n + 18 + 6 + 2 || !NoFaceSides(at + n)) return 0;
    n += 18 + 6;
    const int offsets = static_cast<signed char>(at[n + 1]) - static_cast<signed char>(at[n]) + 2;
    if (offsets < 0) return 0;
    n += 2 + static_cast<size_t>(offsets) * 12;
    if (left < n + 2) return 0;
    const int colours = static_cast<signed char>(at[n + 1]) - static_cast<signed char>(at[n]) + 2;
    if (colours < 0) return 0;
    // The entries, tile flags and export flags.
    n += 2 + static_cast<size_t>(colours) * 4 + 2;
    return left < n ? 0 : n;
  }
  // The terrain's load asks each ground record for its place first.
  bool Ground(int column, int row) {
    if (m_End - m_At < 4) {
      m_Cut = true;
      return false;
    }
    const int storedColumn = static_cast<short>(m_At[0] | m_At[1] << 8);
    const int storedRow = static_cast<short>(m_At[2] | m_At[3] << 8);
    if (storedColumn != column || storedRow != row) {
      m_Place = {storedColumn, storedRow, column, row};
      return false;
    }
    if (const size_t length = UsualGroundLength(); length != 0) {
      m_At += length;
      return true;
    }
    return Record(column, row, -1);
  }

  const unsigned char* m_At;
  const unsigned char* m_End;
  const CTileSet* m_TileSet;
  STerrainRecordPlace& m_Place;
  bool m_Cut = false;
};

}  // namespace

bool ScanTerrainFileRecords(const unsigned char* data, size_t size, int width, int height,
                            const CTileSet* tileSet, STerrainRecordPlace& place) {
  place = STerrainRecordPlace();
  return CTerrainRecordScan(data, size, tileSet, place).Grid(width, height);
}

void CTerrainTile::WriteRange(CMemoryStream& stream, const CTerrainTile* owner, int low, int high,
                              bool colours) const {
  stream.WriteSChar(static_cast<signed char>(low));
  stream.WriteSChar(static_cast<signed char>(high));
  // Levels without an entry (above 9 or below -10) keep their place with zeros.
  for (int level = low; level <= high + 1; ++level) {
    const bool stored = IsTileLevel(level);
    if (colours) {
      stream.WriteUInt(stored ? PackRecordColour(owner->m_LevelColours[level - kMinTileLevel]) : 0u);
    } else {
      stream.WriteVector3(stored ? owner->m_LevelOffsets[level - kMinTileLevel] : vector3df(0, 0, 0));
    }
  }
}

// A range of a buffer that holds it whole (its two level bytes and its
// entries): the entries of levels -10..9 go into the owner's offsets or
// colours.
[[gnu::always_inline]] inline void CTerrainTile::StoreFileOffsets(CTerrainTile* owner, const unsigned char* range) {
  const int low = static_cast<signed char>(range[0]);
  const int first = std::max(low, kMinTileLevel);
  const int last = std::min(static_cast<signed char>(range[1]) + 1, kMaxTileLevel);
  const unsigned char* values = range + 2 + static_cast<size_t>(first - low) * 12;
  static_assert(sizeof(vector3df) == 12 && std::is_trivially_copyable_v<vector3df>);
  for (int level = first; level <= last; ++level, values += 12) {
    uint32_t words[3];
    std::memcpy(words, values, 12);
    vector3df& offset = owner->m_LevelOffsets[level - kMinTileLevel];
    // Infinities and NaNs (all exponent bits set) become 0.
    const uint32_t all = 0x7F800000u;
    if (((words[0] & all) == all) | ((words[1] & all) == all) | ((words[2] & all) == all)) {
      float xyz[3];
      std::memcpy(xyz, values, 12);
      offset.set(FiniteOrZero(xyz[0]), FiniteOrZero(xyz[1]), FiniteOrZero(xyz[2]));
    } else {
      std::memcpy(static_cast<void*>(&offset), values, 12);
    }
  }
}

[[gnu::always_inline]] inline void CTerrainTile::StoreFileColours(CTerrainTile* owner, const unsigned char* range) {
  const int low = static_cast<signed char>(range[0]);
  const int first = std::max(low, kMinTileLevel);
  const int last = std::min(static_cast<signed char>(range[1]) + 1, kMaxTileLevel);
  const unsigned char* values = range + 2 + static_cast<size_t>(first - low) * 4;
  for (int level = first; level <= last; ++level, values += 4) {
    uint32_t value;
    std::memcpy(&value, values, 4);
    owner->m_LevelColours[level - kMinTileLevel] = UnpackRecordColour(value);
  }
}

// In line in Read: a file's records hold two ranges each.
template <typename Source>
[[gnu::always_inline]] inline bool CTerrainTile::ReadRange(Source& stream, CTerrainTile* owner, bool colours) {
  if constexpr (std::is_same_v<Source, CTerrainRecordReader>) {
    // A whole range where it stands in the buffer: only the entries of
    // levels -10..9 are looked at, straight where they are.
    if (const unsigned char* at = stream.Peek(2); at != nullptr) {
      const int low = static_cast<signed char>(at[0]);
      const int high = static_cast<signed char>(at[1]);
      const int count = high - low + 2;
      const size_t entry = colours ? 4 : 12;
      if (count >= 0 && stream.Peek(2 + static_cast<size_t>(count) * entry) != nullptr) {
        stream.Skip(2 + static_cast<size_t>(count) * entry);
        if (owner->m_IsReal == 0) return true;
        if (colours)
          StoreFileColours(owner, at);
        else
          StoreFileOffsets(owner, at);
        return true;
      }
    }
  }
  const int low = static_cast<signed char>(stream.ReadChar());
  const int high = static_cast<signed char>(stream.ReadChar());
  const int count = high - low + 2;
  if (count < 0) {
    LogLevelRange(m_Column, m_Row, low, high);
    return false;
  }
  // The border tile's entries belong to every vertex of the grid's rim: they
  // are read and left as they are.
  const bool store = owner->m_IsReal != 0;
  for (int level = low; level <= high + 1; ++level) {
    const bool stored = store && IsTileLevel(level);
    if (colours) {
      const uint32_t value = static_cast<uint32_t>(stream.ReadInt());
      if (stored) owner->m_LevelColours[level - kMinTileLevel] = UnpackRecordColour(value);
    } else {
      vector3df value;
      stream.ReadVector3(value);
      if (stored)
        owner->m_LevelOffsets[level - kMinTileLevel].set(FiniteOrZero(value.X), FiniteOrZero(value.Y),
                                                         FiniteOrZero(value.Z));
    }
  }
  return !RecordCutShort(stream);
}

void CTerrainTile::Write(CMemoryStream& stream, uint32_t flags) const {
  if (!m_IsReal) return;
  const bool face = m_Side != nullptr;
  if (face) flags = (flags & ~(TILE_RECORD_LEVELS | TILE_RECORD_HEIGHT) & 0x00FFFFFFu) | 1u << (24 + m_Side->GetIndex());
  stream.WriteUShort(static_cast<unsigned short>(m_Column));
  stream.WriteUShort(static_cast<unsigned short>(m_Row));
  stream.WriteUInt(flags);
  if ((flags & TILE_RECORD_LEVELS) != 0 || face) {
    stream.WriteSChar(static_cast<signed char>(m_Level));
    stream.WriteUChar(m_HighSides);
  }
  if ((flags & (TILE_RECORD_LAYERS | TILE_RECORD_ROTATED_LAYERS)) != 0) {
    int count = 0;
    for (const CTile* tile : m_LayerTiles)
      if (tile != nullptr) ++count;
    stream.WriteUChar(static_cast<unsigned char>(count));
    for (int i = 0; i < 4; ++i) {
      if (m_LayerTiles[i] == nullptr) continue;
      stream.WriteUChar(static_cast<unsigned char>(i));
      stream.WriteString(m_LayerTiles[i]->m_Name);
      stream.WriteUChar(static_cast<unsigned char>(m_LayerMasks[i]));
      stream.WriteUChar(static_cast<unsigned char>(m_LayerVariations[i]));
      if ((flags & TILE_RECORD_ROTATED_LAYERS) != 0) stream.WriteInt16(m_LayerRotations[i]);
    }
  }
  if (!face) {
    if ((flags & TILE_RECORD_LEVELS) != 0)
      for (const CTerrainTileSide* side : m_Sides) side->Write(stream, flags);
    if ((flags & TILE_RECORD_HEIGHT) != 0) stream.WriteFloat(*GetHeightCell(0));
    if ((flags & TILE_RECORD_LEVELS) != 0) {
      stream.WriteSChar(static_cast<signed char>(m_RampLow));
      stream.WriteSChar(static_cast<signed char>(m_RampHigh));
    }
    if ((flags & TILE_RECORD_OFFSETS) != 0)
      for (const vector3df& offset : m_LevelOffsets) stream.WriteVector3(offset);
    int low = 0;
    int high = 0;
    if ((flags & (TILE_RECORD_UPPER_OFFSETS | TILE_RECORD_UPPER_COLOURS)) != 0) {
      low = GetMinCornerLevel();
      high = GetMaxCornerLevel();
    }
    // A record asking for both corners carries the lower corner's range in all four parts.
    if ((flags & (TILE_RECORD_LOWER_OFFSETS | TILE_RECORD_LOWER_COLOURS)) != 0) {
      low = GetMinLowerCornerLevel();
      high = GetMaxLowerCornerLevel();
    }
    const CTerrainTile* lower = GetNeighbour(8);
    if ((flags & TILE_RECORD_UPPER_OFFSETS) != 0) WriteRange(stream, this, low, high, false);
    if ((flags & TILE_RECORD_LOWER_OFFSETS) != 0) WriteRange(stream, lower, low, high, false);
    if ((flags & TILE_RECORD_COLOUR) != 0) stream.WriteUInt(PackRecordColour(GetCornerColour(0)));
    if ((flags & TILE_RECORD_UPPER_COLOURS) != 0) WriteRange(stream, this, low, high, true);
    if ((flags & TILE_RECORD_LOWER_COLOURS) != 0) WriteRange(stream, lower, low, high, true);
    if ((flags & TILE_RECORD_TILE_FLAGS) != 0) stream.WriteUChar(m_TileFlags);
  }
  if ((flags & TILE_RECORD_EXPORT_FLAGS) != 0) stream.WriteUChar(m_ExportFlags);
}

template <typename Source>
bool CTerrainTile::ReadLayers(Source& stream, uint32_t flags) {
  const int count = static_cast<unsigned char>(stream.ReadChar());
  m_LayerCount = 0;
  for (CTile*& tile : m_LayerTiles) tile = nullptr;
  LeaveRenderList();
  CTileSet* tileSet = m_Terrain->GetTileSet();
  for (int n = 0; n < count; ++n) {
    const int layer = static_cast<unsigned char>(stream.ReadChar());
    std::string name;
    stream.ReadString(name);
    int mask = static_cast<unsigned char>(stream.ReadChar());
    int variation = static_cast<unsigned char>(stream.ReadChar());
    const int rotation = (flags & TILE_RECORD_ROTATED_LAYERS) != 0 ? stream.ReadShort() : 0;
    if (RecordCutShort(stream)) return false;
    if (layer >= 4) {
      LogPaintLayer(m_Column, m_Row, layer);
      return false;
    }
    CTile* tile = tileSet != nullptr ? tileSet->FindTile(name) : nullptr;
    if (tile == nullptr) continue;
    if (tile->m_Overlay == 0) {
      if (mask > 15) {
        LogCornerMask(m_Column, m_Row, mask);
        return false;
      }
      if (tile->m_Bases[static_cast<size_t>(mask)].empty()) {
        LogRecordWarning(L"Load terrain: Trying to set a tile corner that's no longer in the tileset for tile \"" +
                         wxString::FromUTF8(tile->m_Name) + L"\".");
        mask = -1;
        for (int m = 0; m < CTile::kCornerMasks && mask < 0; ++m)
          if (!tile->m_Bases[static_cast<size_t>(m)].empty()) mask = m;
        if (mask < 0) continue;
        // The stored variation belonged to the lost group.
        if (static_cast<size_t>(variation) >= tile->m_Bases[static_cast<size_t>(mask)].size()) variation = 0;
      } else if (static_cast<size_t>(variation) >= tile->m_Bases[static_cast<size_t>(mask)].size()) {
        LogRecordWarning(
            L"Load terrain: Trying to set a tile variation that's no longer in the tileset for tile \"" +
            wxString::FromUTF8(tile->m_Name) + L"\".");
        variation = 0;
      }
    }
    SetLayer(tile, mask, variation, layer, rotation);
  }
  return true;
}

template <typename Source>
int CTerrainTile::Read(Source& stream) {
  constexpr bool kFromBuffer = std::is_same_v<Source, CTerrainRecordReader>;
  if (!m_IsReal) return 0;
  const bool face = m_Side != nullptr;
  // Steps over bytes looked at where they stand (only a buffer has them).
  auto skip = [&](size_t n) {
    if constexpr (kFromBuffer) stream.Skip(n);
  };
  uint32_t flags = 0;
  // The place and the flags at once where they are all there.
  const unsigned char* head = nullptr;
  if constexpr (kFromBuffer) head = stream.Peek(8);
  if (head != nullptr) {
    std::memcpy(&flags, head + 4, 4);
    skip(8);
  } else {
    stream.ReadShort();
    stream.ReadShort();
    flags = static_cast<uint32_t>(stream.ReadInt());
    if (RecordCutShort(stream)) return -1;
  }
  if (face && (flags & kRecordSideBits) != 1u << (24 + m_Side->GetIndex())) {
    LogFaceSideBits(m_Column, m_Row, flags & kRecordSideBits);
    return -1;
  }
  if ((flags & TILE_RECORD_LEVELS) != 0 || face) {
    const int level = static_cast<signed char>(stream.ReadChar());
    const int high = static_cast<unsigned char>(stream.ReadChar());
    // A face's level follows from its side.
    if (!face) {
      if (IsTileLevel(level)) {
        m_Level = level;
      } else {
        LogRecordWarning(wxString::Format(L"Load terrain: tile (%d, %d) has level %d outside -10..9; it is skipped.",
                                          m_Column, m_Row, level));
      }
      m_HighSides = static_cast<uint8_t>(high & 0x33);
    }
  }
  if ((flags & (TILE_RECORD_LAYERS | TILE_RECORD_ROTATED_LAYERS)) != 0) {
    // No layer stored: the reset that starts ReadLayers is all there is.
    const unsigned char* none = nullptr;
    if constexpr (kFromBuffer) none = stream.Peek(1);
    if (none != nullptr && none[0] == 0) {
      skip(1);
      m_LayerCount = 0;
      for (CTile*& tile : m_LayerTiles) tile = nullptr;
      if (m_RenderList != nullptr) LeaveRenderList();
    } else if (!ReadLayers(stream, flags)) {
      return -1;
    }
  }
  int faces = 0;
  if (!face) {
    if ((flags & TILE_RECORD_LEVELS) != 0) {
      // The usual side of a file holds no faces and meets a side that holds
      // none either: stepped over here, where reading it would only check it;
      // all six at once where all six are so, as most tiles' are.
      [[maybe_unused]] const bool facesAllowed = m_Terrain->GetMaxCliffLevels() >= 0;
      bool stepped = false;
      if constexpr (kFromBuffer) {
        if (const unsigned char* at = stream.Peek(18); at != nullptr && facesAllowed) {
          bool standing = true;
          if (m_SideMask == 0 && m_UnsettledSides == 0) {
            // No side holds faces, none awaits an overflow, every base
            // is a level: the tile's note of the bases is all there is to
            // compare, without reading the six side objects.
            if constexpr (kSideWordsFit) {
              standing = SixSideRecordsHold(SixSideRecordsAt(at), m_SideBases);
            } else {
              unsigned differs = 0;
              for (unsigned i = 0; i < 6; ++i)
                differs |= (at[3 * i] ^ i) | at[3 * i + 1] |
                           static_cast<uint8_t>(at[3 * i + 2] ^ static_cast<uint8_t>(m_SideBases[i]));
              standing = differs == 0;
            }
          } else {
            // A ground tile's sides are its own side store: no pointer to follow.
            for (int i = 0; i < 6; ++i) standing &= m_SideStore[i].side.StandsAsRecorded(at + 3 * i);
          }
          if (standing) {
            stream.Skip(18);
            stepped = true;
          }
        }
      }
      if (!stepped)
        for (CTerrainTileSide* side : m_Sides) {
          if constexpr (kFromBuffer) {
            const unsigned char* at = stream.Peek(3);
            if (at != nullptr && facesAllowed && side->StandsAsRecorded(at)) {
              stream.Skip(3);
              continue;
            }
          }
          const int count = side->Read(stream);
          if (count < 0) return -1;
          faces += count;
        }
    }
    auto storeHeight = [this](float height) __attribute__((always_inline)) {
      const float size = std::fabs(height);
      // A ground tile's own height cell.
      *m_Terrain->GetHeightCell(m_Column, m_Row) = size >= 1e-6f && size <= 100000.0f ? height : 0.0f;
    };
    auto storeRamp = [this](int low, int high) __attribute__((always_inline)) {
      if (low == NO_RAMP) {
        m_RampLow = NO_RAMP;
        m_RampHigh = NO_RAMP;
      } else if (IsTileLevel(low) && IsTileLevel(high)) {
        m_RampLow = low;
        m_RampHigh = high;
      } else {
        LogRecordWarning(wxString::Format(L"Load terrain: tile (%d, %d) has a ramp %d..%d outside -10..9; it is skipped.",
                                          m_Column, m_Row, low, high));
      }
    };
    if constexpr (kFromBuffer) {
      // The rest of a file's record (height, ramp, the lower corner's
      // offsets and colours, tile flags, export flags) taken where it
      // stands once its length is known to be there.
      if (flags == kTerrainFileGroundFlags)
        if (const unsigned char* at = stream.Peek(8); at != nullptr) {
          const int offsets = static_cast<signed char>(at[7]) - static_cast<signed char>(at[6]) + 2;
          const size_t coloursAt = 8 + static_cast<size_t>(std::max(offsets, 0)) * 12;
          const unsigned char* colours = offsets >= 0 ? stream.Peek(coloursAt + 2) : nullptr;
          const int colourCount = colours != nullptr ? static_cast<signed char>(at[coloursAt + 1]) -
                                                           static_cast<signed char>(at[coloursAt]) + 2
                                                     : -1;
          const size_t length = coloursAt + 2 + static_cast<size_t>(std::max(colourCount, 0)) * 4 + 2;
          if (colourCount >= 0 && stream.Peek(length) != nullptr) {
            float height;
            std::memcpy(&height, at, 4);
            storeHeight(height);
            storeRamp(static_cast<signed char>(at[4]), static_cast<signed char>(at[5]));
            CTerrainTile* lower = m_Terrain->GetTile(m_Column, m_Row - 1);
            if (lower->m_IsReal != 0) {
              StoreFileOffsets(lower, at + 6);
              StoreFileColours(lower, at + coloursAt);
            }
            m_TileFlags = at[length - 2];
            m_ExportFlags = at[length - 1];
            stream.Skip(length);
            // ReportHeights, in line for a tile without faces.
            if (m_SideMask == 0)
              m_Terrain->ExtendGridTileHeightRange(this, m_Column, m_Row,
                                                   static_cast<float>(m_Level) * m_Terrain->GetCliffHeight());
            else
              ReportHeights();
            return 1 + faces;
          }
        }
    }
    if ((flags & TILE_RECORD_HEIGHT) != 0) storeHeight(stream.ReadFloat());
    if ((flags & TILE_RECORD_LEVELS) != 0) {
      const int low = static_cast<signed char>(stream.ReadChar());
      const int high = static_cast<signed char>(stream.ReadChar());
      storeRamp(low, high);
    }
    if ((flags & TILE_RECORD_OFFSETS) != 0) {
      for (vector3df& offset : m_LevelOffsets) {
        vector3df value;
        stream.ReadVector3(value);
        offset.set(FiniteOrZero(value.X), FiniteOrZero(value.Y), FiniteOrZero(value.Z));
      }
    }
    // The -y neighbour (direction 8) of a ground tile.
    CTerrainTile* lower = m_Terrain->GetTile(m_Column, m_Row - 1);
    if ((flags & TILE_RECORD_UPPER_OFFSETS) != 0 && !ReadRange(stream, this, false)) return -1;
    if ((flags & TILE_RECORD_LOWER_OFFSETS) != 0 && !ReadRange(stream, lower, false)) return -1;
    if ((flags & TILE_RECORD_COLOUR) != 0) {
      const SColor colour = UnpackRecordColour(static_cast<uint32_t>(stream.ReadInt()));
      if (lower->m_IsReal) {
        const int level = m_Level + ((m_HighSides & 0x11) != 0 ? 1 : 0);
        if (IsTileLevel(level)) lower->m_LevelColours[level - kMinTileLevel] = colour;
      }
    }
    if ((flags & TILE_RECORD_UPPER_COLOURS) != 0 && !ReadRange(stream, this, true)) return -1;
    if ((flags & TILE_RECORD_LOWER_COLOURS) != 0 && !ReadRange(stream, lower, true)) return -1;
    if ((flags & TILE_RECORD_TILE_FLAGS) != 0) m_TileFlags = static_cast<uint8_t>(stream.ReadChar());
  }
  if ((flags & TILE_RECORD_EXPORT_FLAGS) != 0) m_ExportFlags = static_cast<uint8_t>(stream.ReadChar());
  if (RecordCutShort(stream)) return -1;
  if (!face && (flags & (TILE_RECORD_HEIGHT | TILE_RECORD_OFFSETS | TILE_RECORD_UPPER_OFFSETS |
                         TILE_RECORD_LOWER_OFFSETS)) != 0) {
    // ReportHeights of a ground tile without faces, in line.
    if (m_SideMask == 0)
      m_Terrain->ExtendHeightRange(this, static_cast<float>(m_Level) * m_Terrain->GetCliffHeight());
    else
      ReportHeights();
  }
  return 1 + faces;
}

void CTerrainTileSide::Write(CMemoryStream& stream, uint32_t flags) const {
  stream.WriteUChar(static_cast<unsigned char>(m_Index));
  stream.WriteUChar(static_cast<unsigned char>(m_Count));
  stream.WriteSChar(static_cast<signed char>(m_Base));
  for (int k = 0; k < m_Count; ++k) m_Faces[static_cast<size_t>(k)]->Write(stream, flags & ~5u);
}

template <typename Source>
int CTerrainTileSide::Read(Source& stream) {
  const int index = static_cast<unsigned char>(stream.ReadChar());
  const int count = static_cast<unsigned char>(stream.ReadChar());
  const int base = static_cast<signed char>(stream.ReadChar());
  if (RecordCutShort(stream)) return -1;
  const int column = m_Owner->GetColumn();
  const int row = m_Owner->GetRow();
  if (index != m_Index) {
    LogSideIndex(m_Index, column, row, index);
    return -1;
  }
  if (!SideLevelsFit(base, count)) {
    LogSideLevels(m_Index, column, row, count, base);
    return -1;
  }
  // A side read as it stands (a file loaded again) has nothing to change.
  if (base != m_Base || count != m_Count || m_Overflow != 0 || m_InOverflowList ||
      count > m_Owner->GetTerrain()->GetMaxCliffLevels())
    SetLevels(base, count);
  for (int k = 0; k < count; ++k)
    if (m_Faces[static_cast<size_t>(k)]->Read(stream) < 0) return -1;
  return count;
}

template int CTerrainTile::Read(CMemoryStream& stream);
template int CTerrainTile::Read(CTerrainRecordReader& stream);
