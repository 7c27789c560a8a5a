// The light and switch-colour tables of a level's global-illumination data,
// read from a database chunk, and the size of the baker's two grids.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/SGIChunkView.h"

namespace orvane::scene {

// The kinds of data a database holds.
enum E_GI_DATA_TYPE : u32 {
  EDT_DATA = 1u << 1,
};

// The header record of a database chunk.
struct SGIDatabaseHeader {
  u32 Size;
  s32 LightsOffset;
  s32 LightCount;
  s32 SwitchColorsOffset;
  s32 SwitchColorCount;
  // Cells along a side of the baker's square grids.
  s32 GridSide;
};
static_assert(sizeof(SGIDatabaseHeader) == 24, "the database header is 6 words");

// A light: eight bytes the tables do not read, eleven floats, a word.
struct SGILightRecord {
  u8 Unread[8];
  f32 Values[11];
  s32 Word;
};
static_assert(sizeof(SGILightRecord) == 56, "light records are 56 bytes");

// A switch colour: red, green, blue on 0-255, two factors, a flag word.
struct SGISwitchColorRecord {
  f32 Values[5];
  s32 Flag;
};
static_assert(sizeof(SGISwitchColorRecord) == 24, "switch-colour records are 24 bytes");

class CGIDatabase {
 public:
  CGIDatabase() : mHeader{} {}
  // The database in the chunk; `dataTypes` tells what was loaded. A chunk
  // that cannot hold the header reads as one without lights.
  CGIDatabase(const SGIChunkView& chunk, u32 dataTypes);

  u32 getDataTypes() const { return mDataTypes; }

  // Light `index`: its eleven floats and word. An index past the table gives
  // 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0 and 0. False, with nothing written,
  // without EDT_DATA or when the record lies outside the chunk.
  bool getLight(u32 index, f32 (&values)[11], s32& word) const;
  // Switch colour `index`; past the table 255, 255, 255, 1, 1 and false.
  bool getSwitchColor(u32 index, f32 (&values)[5], bool& flag) const;

  // The grids' side in cells (0 for a negative one) and their cell count.
  u32 getGridSide() const { return mHeader.GridSide > 0 ? u32(mHeader.GridSide) : 0; }
  u64 getGridCellCount() const { return u64(getGridSide()) * getGridSide(); }

 private:
  bool hasData() const;

  SGIChunkView mChunk;
  SGIDatabaseHeader mHeader;
  u32 mDataTypes = 0;
};

}  // namespace orvane::scene
