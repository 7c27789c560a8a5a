// libFuzzer target for the object-properties text of tile-set nodes: the
// input is the text; every pair is read as the tile and base readers read it
// (values, corner and level masks), and the masks stay within their bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TerrainBuilder/TileSet/TileProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  orvane::u8 corners = 0;
  orvane::u8 levels = 0;
  for (const STileProperty& property : ParseTileProperties(text.c_str())) {
    if (property.key.empty() || property.value.empty()) std::abort();
    (void)TilePropertyValue(property.value);
    if (IsTilePropertyKey(property.key, "corners")) AddTilePropertyDigits(property.value, 4, corners);
    if (IsTilePropertyKey(property.key, "level")) AddTilePropertyDigits(property.value, 8, levels);
  }
  if (corners > 15) std::abort();
  return 0;
}
