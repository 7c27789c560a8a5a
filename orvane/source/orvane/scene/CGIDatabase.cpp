// Chunk views, the lightmap header and the database's light and
// switch-colour tables.
#include "orvane/scene/CGIDatabase.h"

#include "tbx/core/assert.h"

namespace orvane::scene {

// The first four bytes give the chunk's own length, and that length, not the caller's, becomes the
// bound. With 100 bytes passed and 64 written in them, Size is 64; a written 3 or 101 is refused,
// and Start and Size then keep their initial values.
SGIChunkView::SGIChunkView(const void* bytes, size_t length) {
  if (bytes == nullptr || length < sizeof(u32)) {
    TBX_ASSERT_MSG(false, "GI chunk of %zu bytes has no size", length);
    return;
  }
  u32 size = 0;
  std::memcpy(&size, bytes, sizeof size);
  if (size > length || size < sizeof(u32)) {
    TBX_ASSERT_MSG(false, "GI chunk says it holds %u bytes, %zu are there", size, length);
    return;
  }
  Start = static_cast<const u8*>(bytes);
  Size = size;
}

void SGIChunkView::reportOutside() {
  TBX_ASSERT_MSG(false, "offset >= 0 && offset + (int)sizeof(T) <= (int)HeaderChunk.Size");
}

// The old state is cleared before the header is fetched, so a failed read leaves a default header,
// an empty chunk and no database instead of a mix of two chunks.
bool SGILightmapData::read(const SGIChunkView& chunk, CGIDatabase* database) {
  static_cast<SGILightmapHeader&>(*this) = SGILightmapHeader{};
  Chunk = SGIChunkView();
  Database = nullptr;
  const SGIArray<SGILightmapHeader> header = chunk.getArray<SGILightmapHeader>(0);
  if (!header) return false;
  static_cast<SGILightmapHeader&>(*this) = header[0];
  Chunk = chunk;
  Database = database;
  return true;
}

CGIDatabase::CGIDatabase(const SGIChunkView& chunk, u32 dataTypes) : mHeader{}, mDataTypes(dataTypes) {
  const SGIArray<SGIDatabaseHeader> header = chunk.getArray<SGIDatabaseHeader>(0);
  if (!header) return;
  mChunk = chunk;
  mHeader = header[0];
}

bool CGIDatabase::hasData() const {
  if (mDataTypes & EDT_DATA) return true;
  TBX_ASSERT_MSG(false, "Need EDT_DATA");
  return false;
}

// An index past the table is answered with defaults and true; false means that EDT_DATA is not set
// or the record could not be had from the chunk. Testing for a count at or below 0 first keeps a
// negative LightCount from turning into a huge u32.
bool CGIDatabase::getLight(u32 index, f32 (&values)[11], s32& word) const {
  if (!hasData()) return false;
  if (mHeader.LightCount <= 0 || index >= u32(mHeader.LightCount)) {
    static constexpr f32 kDefault[11] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    std::memcpy(values, kDefault, sizeof values);
    word = 0;
    return true;
  }
  // Widening to 64 bits before multiplying keeps a large index from wrapping round to a small
  // offset.
  const SGIArray<SGILightRecord> record =
      mChunk.getArray<SGILightRecord>(s64(mHeader.LightsOffset) + s64(index) * s64(sizeof(SGILightRecord)));
  if (!record) return false;
  const SGILightRecord light = record[0];
  std::memcpy(values, light.Values, sizeof values);
  word = light.Word;
  return true;
}

bool CGIDatabase::getSwitchColor(u32 index, f32 (&values)[5], bool& flag) const {
  if (!hasData()) return false;
  if (mHeader.SwitchColorCount <= 0 || index >= u32(mHeader.SwitchColorCount)) {
    static constexpr f32 kWhite[5] = {255, 255, 255, 1, 1};
    std::memcpy(values, kWhite, sizeof values);
    flag = false;
    return true;
  }
  const SGIArray<SGISwitchColorRecord> record = mChunk.getArray<SGISwitchColorRecord>(
      s64(mHeader.SwitchColorsOffset) + s64(index) * s64(sizeof(SGISwitchColorRecord)));
  if (!record) return false;
  const SGISwitchColorRecord color = record[0];
  std::memcpy(values, color.Values, sizeof values);
  flag = color.Flag != 0;
  return true;
}

}  // namespace orvane::scene
