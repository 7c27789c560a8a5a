// The regular grid of batch segments fed arbitrary grids and triangles: the
// grid's box and cell counts and every corner come from the input, floats as
// they are (NaN, infinities, huge values, inverted boxes). The exact fill
// must end, stay inside its cells and enter only the one id; every cell's
// list, encoded, must read back as its sorted distinct ids.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "orvane/core/SRegularGrid.h"

namespace {

using orvane::core::SCellListEncoder;
using orvane::core::SRegularGrid;
using orvane::core::aabbox3df;
using orvane::core::vector3df;

// Reads what SCellListEncoder wrote back into ids.
bool decodeGridCellList(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& ids) {
  size_t at = 0;
  bool first = true;
  uint32_t previous = 0;
  while (at < bytes.size()) {
    uint32_t number = bytes[at++];
    if (number == 0xFF) {
      if (at + 2 > bytes.size()) return false;
      const uint32_t high = bytes[at], low = bytes[at + 1];
      at += 2;
      if (high == 0xFF && low == 0xFF) {
        if (at + 4 > bytes.size()) return false;
        number = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                 bytes[at + 3];
        at += 4;
      } else {
        number = high << 8 | low;
      }
    }
    const uint32_t id = first ? number : previous + number + 1;
    ids.push_back(id);
    previous = id;
    first = false;
  }
  return true;
}

float readGridFloat(const uint8_t*& data, size_t& size) {
  float value = 0.f;
  if (size >= 4) {
    std::memcpy(&value, data, 4);
    data += 4;
    size -= 4;
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 + 24) return 0;
  const int countX = static_cast<int8_t>(data[0]);
  const int countY = static_cast<int8_t>(data[1]);
  const int countZ = data[2] % 4;
  const uint32_t id = data[3];
  data += 4;
  size -= 4;
  aabbox3df box;
  box.MinCorner.X = readGridFloat(data, size);
  box.MinCorner.Y = readGridFloat(data, size);
  box.MinCorner.Z = readGridFloat(data, size);
  box.MaxCorner.X = readGridFloat(data, size);
  box.MaxCorner.Y = readGridFloat(data, size);
  box.MaxCorner.Z = readGridFloat(data, size);
  const SRegularGrid grid(box, countX, countY, countZ);
  std::vector<std::vector<uint32_t>> cells = grid.makeCells();
  if (cells.empty()) return 0;

  std::vector<vector3df> corners;
  while (size >= 12) {
    const float x = readGridFloat(data, size);
    const float y = readGridFloat(data, size);
    const float z = readGridFloat(data, size);
    corners.emplace_back(x, y, z);
  }
  const uint32_t triangles = static_cast<uint32_t>(corners.size() / 3);
  SRegularGrid::SCellListWriter writer(cells, grid, id);
  SRegularGrid::SRowSpans spans(grid.CellCount[1]);
  grid.addTriangles(corners.data(), triangles, writer, spans);

  for (std::vector<uint32_t>& list : cells) {
    for (uint32_t entered : list)
      if (entered != id) std::abort();
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> expected = list;
    SCellListEncoder::encode(list, false, bytes);
    std::vector<uint32_t> decoded;
    if (!decodeGridCellList(bytes, decoded) || decoded != list) std::abort();
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    if (decoded != expected) std::abort();
  }

  // The encoder over arbitrary ids, sorted or said to be.
  std::vector<uint32_t> ids;
  for (const vector3df& corner : corners) {
    uint32_t value;
    std::memcpy(&value, &corner.X, 4);
    ids.push_back(value);
  }
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> unsorted = ids;
  SCellListEncoder::encode(ids, false, bytes);
  std::vector<uint32_t> decoded;
  if (!decodeGridCellList(bytes, decoded) || decoded != ids) std::abort();
  bytes.clear();
  SCellListEncoder::encode(unsorted, true, bytes);
  decoded.clear();
  if (!decodeGridCellList(bytes, decoded)) std::abort();
  for (size_t i = 1; i < decoded.size(); ++i)
    if (decoded[i] <= decoded[i - 1]) std::abort();
  return 0;
}
