// The regular grid of batch segments fed arbitrary grids and triangles: the
// grid's box and cell counts and every corner come from the input, floats as
// they are (NaN, infinities, huge values, inverted boxes). The exact fill
// must end, stay inside its cells and enter only the one id; every cell's
// list, encoded, must read back as its sorted distinct ids. The same
// triangles drawn as segments of a batch mesh (one over its own vertices,
// one reaching back into them in reverse) must mark the cells the plain
// fill marks for them, and the fill of small triangles inside the grid
// must give the lists of the outline walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "orvane/core/SRegularGrid.h"
#include "orvane/video/CNullDriver.h"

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

using Cells = std::vector<std::vector<uint32_t>>;

// Each cell's distinct ids.
Cells distinctGridCells(Cells cells) {
  for (std::vector<uint32_t>& list : cells) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return cells;
}

orvane::video::IBufferPtr makeGridFuzzBuffer(orvane::video::IVideoDriver* driver, orvane::u16 kind, const void* data,
                                             orvane::u32 size) {
  orvane::video::SBufferDescription description;
  description.Kind = kind;
  description.Size = size;
  description.ClientData = new orvane::u8[size ? size : 1];
  if (size) std::memcpy(description.ClientData, data, size);
  description.TakeOwnership = 1;
  orvane::video::IBufferPtr buffer;
  driver->createBuffer(buffer, description);
  return buffer;
}

// Segment 0 draws the corners in order over its own vertices, segment 1
// (no vertices of its own) draws them again from the last index back; each
// must mark the cells the plain fill of the same corner order marks.
void compareSegmentFill(const SRegularGrid& grid, const std::vector<vector3df>& corners) {
  using namespace orvane;
  const u32 count = static_cast<u32>(corners.size() / 3 * 3);
  if (count == 0 || count > 0xFFFF) return;
  static const boost::intrusive_ptr<video::CNullDriver> driver = new video::CNullDriver(nullptr);
  std::vector<u16> indices;
  for (u32 i = 0; i < count; ++i) indices.push_back(static_cast<u16>(i));
  for (u32 i = count; i-- > 0;) indices.push_back(static_cast<u16>(i));
  video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
  streams->setupStreams(makeGridFuzzBuffer(driver.get(), video::EBK_VERTEX_DATA, corners.data(), count * 12), 1);
  streams->setVertexCount(count);
  std::vector<scene::SBatchDescription> descriptions(1);
  descriptions[0].MeshBuffer = new scene::CMeshBuffer(
      streams, video::CPrimitiveStream(makeGridFuzzBuffer(driver.get(), video::EBK_INDEX_DATA, indices.data(),
                                                          count * 4),
                                       0, count * 2, 0, count, video::EIT_16BIT, video::EPT_TRIANGLES));
  for (u32 s = 0; s < 2; ++s) {
    scene::SSegmentRecord record;
    record.Id = s;
    record.Info.VertexStart = 0;
    record.Info.VertexCount = s == 0 ? count : 0;
    record.Info.IndexStart = s * count;
    record.Info.IndexCount = count;
    record.Info.Flags = scene::ESF_ENABLED | scene::ESF_GRID;
    descriptions[0].Segments.push_back(record);
  }
  scene::CBatchMesh<> mesh;
  if (!mesh.buildBatches(descriptions, 2, driver.get(), scene::SBatchBufferConfig(0, 1, false))) std::abort();
  std::vector<vector3df> reversed(corners.begin(), corners.begin() + count);
  std::reverse(reversed.begin(), reversed.end());
  const std::vector<vector3df>* orders[2] = {&corners, &reversed};
  for (u32 s = 0; s < 2; ++s) {
    Cells plain = grid.makeCells(), segment = grid.makeCells();
    SRegularGrid::SRowSpans spans(grid.CellCount[1]);
    SRegularGrid::SCellListWriter plainWriter(plain, grid, s);
    grid.addTriangles(orders[s]->data(), count / 3, plainWriter, spans);
    SRegularGrid::SCellListWriter segmentWriter(segment, grid, s);
    if (!orvane::core::addSegmentTriangles(mesh, s, grid, segmentWriter, spans)) std::abort();
    if (distinctGridCells(plain) != distinctGridCells(segment)) std::abort();
  }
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
  compareSegmentFill(grid, corners);
  // Small triangles inside the grid take a path of their own: the lists
  // must be those of the outline walk over the row spans.
  {
    std::vector<std::vector<uint32_t>> walked = grid.makeCells();
    SRegularGrid::SCellListWriter walkWriter(walked, grid, id);
    for (uint32_t t = 0; t < triangles; ++t) {
      SRegularGrid::SGridVertex v[3];
      for (uint32_t c = 0; c < 3; ++c) grid.makeGridVertex(corners[t * 3 + c], v[c]);
      if (!v[0].Finite || !v[1].Finite || !v[2].Finite) continue;
      if (SRegularGrid::addSingleCellTriangle(v[0], v[1], v[2], walkWriter)) continue;
      const vector3df gridCorners[3] = {v[0].Point, v[1].Point, v[2].Point};
      grid.rasterizeGridOutline(gridCorners, walkWriter, spans);
    }
    if (walked != cells) std::abort();
  }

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
