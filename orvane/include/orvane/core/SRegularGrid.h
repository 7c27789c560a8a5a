// The regular grid of batch segments that the streaming package stores: its
// geometry, the two ways a segment is entered into cells (its triangles
// rasterised exactly, or the cells of its box), the location code that
// orders the segments' data, and the encoding of a cell's list of ids.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <boost/timer/progress_display.hpp>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/os.h"
#include "orvane/scene/CBatchMesh_impl.h"
#include "tbx/core/assert.h"

namespace orvane::core {

// Which source axis each grid axis takes; the first two form the plane of
// the exact rasterisation, the third is the grid's Z.
template <u32 Axis0 = 0, u32 Axis1 = 1, u32 Axis2 = 2>
struct SAxisMapping {
  static u32 map(u32 axis) {
    switch (axis) {
      case 0:
        return Axis0;
      case 1:
        return Axis1;
      case 2:
        return Axis2;
      default:
        TBX_ASSERT_MSG(false, "Should not be here");
        return 0;
    }
  }
  static f32 component(const vector3df& point, u32 axis) {
    const u32 source = map(axis);
    return source == 0 ? point.X : source == 1 ? point.Y : point.Z;
  }
  static vector3df mapPoint(const vector3df& point) {
    return vector3df(component(point, 0), component(point, 1), component(point, 2));
  }
  static aabbox3df mapBox(const aabbox3df& box) { return aabbox3df(mapPoint(box.MinCorner), mapPoint(box.MaxCorner)); }
};

struct SRegularGrid {
  // Cells a grid may have; more is refused (a configuration error, not a
  // level too large).
  static constexpr u64 MAX_CELL_TOTAL = u64(1) << 26;

  // A cell's coordinates, kept as 16-bit values offset by 32768.
  struct SCellCoord {
    SCellCoord() = default;
    SCellCoord(s32 x, s32 y) { set(x, y); }
    void set(s32 xValue, s32 yValue) {
      const s64 x = s64(xValue) + 32768;
      const s64 y = s64(yValue) + 32768;
      TBX_ASSERT(x >= 0 && x < 65536);
      TBX_ASSERT(y >= 0 && y < 65536);
      X = static_cast<u16>(x);
      Y = static_cast<u16>(y);
    }
    s32 getX() const { return s32(X) - 32768; }
    s32 getY() const { return s32(Y) - 32768; }

    u16 X = 32768;
    u16 Y = 32768;
  };

  // A vertex in grid space (X and Y; Z 0) with the cell it lies in held
  // inside the grid (-1 when the point is not a number), as makeGridVertex
  // fills it.
  struct SGridVertex {
    vector3df Point;
    s32 CellX;
    s32 CellY;
    // The source position is finite.
    bool Finite;
  };

  // Per row the smallest and largest X a triangle's outline touched, and the
  // rows touched; reset for every triangle.
  struct SRowSpans {
    explicit SRowSpans(s32 rowCount)
        : MinX(std::max(rowCount, 1), std::numeric_limits<s32>::max()), MaxX(std::max(rowCount, 1), 0) {}
    // Only the rows the last triangle touched hold values to clear: a grid
    // of many rows is not swept for every small triangle.
    void reset() {
      if (MinRow <= MaxRow) {
        std::fill(MinX.begin() + MinRow, MinX.begin() + MaxRow + 1, std::numeric_limits<s32>::max());
        std::fill(MaxX.begin() + MinRow, MaxX.begin() + MaxRow + 1, 0);
      }
      MinRow = std::numeric_limits<s32>::max();
      MaxRow = 0;
    }
    void addCell(s32 x, s32 row) {
      if (row < 0 || row >= static_cast<s32>(MinX.size())) return;
      MinRow = std::min(MinRow, row);
      MaxRow = std::max(MaxRow, row);
      MinX[row] = std::min(MinX[row], x);
      MaxX[row] = std::max(MaxX[row], x);
    }
    bool isTouched(s32 row) const { return MinX[row] <= MaxX[row]; }

    std::vector<s32> MinX;
    std::vector<s32> MaxX;
    s32 MinRow = std::numeric_limits<s32>::max();
    s32 MaxRow = 0;
    // The vertices of the segment being entered (addSegmentTriangles),
    // kept here so that each segment does not allocate its own.
    std::vector<SGridVertex> Vertices;
  };

  // Appends the id of the segment being added to cells.
  struct SCellListWriter {
    SCellListWriter(std::vector<std::vector<u32>>& cells, const SRegularGrid& grid, u32 id = 0)
        : Cells(cells), Grid(grid), Id(id) {}
    void addCell(const SCellCoord& coord) { addCell(coord.getX(), coord.getY(), 0); }
    [[gnu::always_inline]] void addCell(s32 x, s32 y, s32 z) {
      if (!Grid.isCellInside(x, y, z)) return;
      // The encoding drops repeats anyway; the same cell entered again at
      // once (a segment of many small triangles in one cell) is dropped here
      // without reading the list, which in a large grid is rarely cached.
      const u32 cell = Grid.getCellIndex(x, y, z);
      if (cell == LastCell && Id == LastId) return;
      LastCell = cell;
      LastId = Id;
      Cells[cell].push_back(Id);
    }
    // The same for a cell of layer 0 known to lie inside the grid.
    [[gnu::always_inline]] void addInsideCell(s32 x, s32 y) {
      const u32 cell = static_cast<u32>(y) * static_cast<u32>(Grid.CellCount[0]) + static_cast<u32>(x);
      if (cell == LastCell && Id == LastId) return;
      LastCell = cell;
      LastId = Id;
      Cells[cell].push_back(Id);
    }
    // Asks the processor for the lists of the cells around a triangle's
    // corners (grid space), so that walking its outline hides the wait for
    // them: a large grid's lists are rarely in the cache, and the outline
    // walk leaves little room to wait on each list it then appends to.
    // Nothing changes; a triangle of more than a few rows or columns, or
    // reaching outside the grid, is left alone.
    void prefetchRectangle(const vector3df (&gridCorners)[3]) const {
      const f32 lowX = std::min({gridCorners[0].X, gridCorners[1].X, gridCorners[2].X});
      const f32 highX = std::max({gridCorners[0].X, gridCorners[1].X, gridCorners[2].X});
      const f32 lowY = std::min({gridCorners[0].Y, gridCorners[1].Y, gridCorners[2].Y});
      const f32 highY = std::max({gridCorners[0].Y, gridCorners[1].Y, gridCorners[2].Y});
      const f32 lowZ = std::min({gridCorners[0].Z, gridCorners[1].Z, gridCorners[2].Z});
      // Also false for NaN; inside the grid, so every corner's cell number
      // fits the conversion below.
      if (!(lowX >= 0.f && lowY >= 0.f && lowZ >= 0.f && highX < static_cast<f32>(Grid.CellCount[0]) &&
            highY < static_cast<f32>(Grid.CellCount[1]) && lowZ < static_cast<f32>(Grid.CellCount[2]) &&
            highX - lowX < 4.f && highY - lowY < 4.f))
        return;
      const s32 x0 = static_cast<s32>(lowX), y0 = static_cast<s32>(lowY), z = static_cast<s32>(lowZ);
      const s32 x1 = std::min(static_cast<s32>(highX), Grid.CellCount[0] - 1);
      const s32 y1 = std::min(static_cast<s32>(highY), Grid.CellCount[1] - 1);
      if (x0 > x1 || y0 > y1 || z >= Grid.CellCount[2]) return;
      // Two lists a step: a cache line holds at least two of them.
      for (s32 y = y0; y <= y1; ++y) {
        for (s32 x = x0; x < x1; x += 2) __builtin_prefetch(&Cells[Grid.getCellIndex(x, y, z)]);
        __builtin_prefetch(&Cells[Grid.getCellIndex(x1, y, z)]);
      }
    }
    // Cells first .. last of the row, both included.
    void addSpan(s32 row, s32 first, s32 last) {
      for (s32 x = first; x <= last; ++x) addCell(x, row, 0);
    }

    std::vector<std::vector<u32>>& Cells;
    const SRegularGrid& Grid;
    u32 Id;
    // The cell and id of the last entry made.
    u32 LastCell = 0xFFFFFFFFu;
    u32 LastId = 0;
  };

  struct SEdge {
    vector3df A;
    vector3df B;
  };

  // Grid-space coordinates far past the grid are held at +-2^40 cells, so
  // that every cell number of a walk fits 64 bits.
  static constexpr f32 FAR_CELLS = 1099511627776.f;
  // std::floor of a finite value within +-2^40, without a call: from 2^23 on
  // every float is a whole number, so truncation is exact there.
  [[gnu::always_inline]] static s64 floorCell(f32 value) {
    const s64 truncated = static_cast<s64>(value);
    return static_cast<f32>(truncated) > value ? truncated - 1 : truncated;
  }
  [[gnu::always_inline]] static s64 floorHeldCell(f32 value) {
    return floorCell(std::clamp(value, -FAR_CELLS, FAR_CELLS));
  }

  SRegularGrid() = default;
  // Counts below 1 count as 1; an axis without extent gets a single cell.
  SRegularGrid(const aabbox3df& box, s32 countX, s32 countY, s32 countZ) { reset(box, countX, countY, countZ); }

  void reset(const aabbox3df& box, s32 countX, s32 countY, s32 countZ) {
    Box = box;
    const s32 counts[3] = {countX, countY, countZ};
    const f32 extents[3] = {box.MaxCorner.X - box.MinCorner.X, box.MaxCorner.Y - box.MinCorner.Y,
                            box.MaxCorner.Z - box.MinCorner.Z};
    f32 sizes[3];
    static const char* const AXES = "XYZ";
    for (u32 axis = 0; axis < 3; ++axis) {
      CellCount[axis] = counts[axis];
      if (CellCount[axis] < 1) {
        os::logf(ELL_WARNING, "Grid: %d cells along %c count as 1", counts[axis], AXES[axis]);
        CellCount[axis] = 1;
      }
      if (!(extents[axis] > 0.f) || !std::isfinite(extents[axis])) {
        // Any size maps the one plane of points onto the single cell.
        if (extents[axis] != 0.f || CellCount[axis] != 1)
          os::logf(ELL_WARNING, "Grid: the box has no usable extent along %c; one cell along it", AXES[axis]);
        CellCount[axis] = 1;
        sizes[axis] = 1.f;
      } else {
        sizes[axis] = extents[axis] / static_cast<f32>(CellCount[axis]);
        if (!(sizes[axis] > 0.f)) sizes[axis] = extents[axis];
      }
    }
    CellSize.set(sizes[0], sizes[1], sizes[2]);
  }

  u64 getCellTotal() const { return u64(CellCount[0]) * u64(CellCount[1]) * u64(CellCount[2]); }
  // Empty lists, one a cell; none (logged) past MAX_CELL_TOTAL.
  std::vector<std::vector<u32>> makeCells() const {
    if (getCellTotal() > MAX_CELL_TOTAL) {
      os::logf(ELL_ERROR, "Grid: %d x %d x %d cells are more than %llu", CellCount[0], CellCount[1], CellCount[2],
               static_cast<unsigned long long>(MAX_CELL_TOTAL));
      return {};
    }
    return std::vector<std::vector<u32>>(static_cast<size_t>(getCellTotal()));
  }

  [[gnu::always_inline]] vector3df toGridSpace(const vector3df& point) const {
    return vector3df((point.X - Box.MinCorner.X) / CellSize.X, (point.Y - Box.MinCorner.Y) / CellSize.Y,
                     (point.Z - Box.MinCorner.Z) / CellSize.Z);
  }
  // Truncated toward zero, not clamped; values past the int range (and NaN,
  // as 0) are held inside it so the conversion stays defined.
  static s32 truncateToCell(f32 value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483520.f) return std::numeric_limits<s32>::max();
    if (value <= -2147483520.f) return std::numeric_limits<s32>::min();
    return static_cast<s32>(value);
  }
  void getCell(const vector3df& point, s32 (&cell)[3]) const {
    const vector3df grid = toGridSpace(point);
    cell[0] = truncateToCell(grid.X);
    cell[1] = truncateToCell(grid.Y);
    cell[2] = truncateToCell(grid.Z);
  }
  u32 getCellIndex(s32 x, s32 y, s32 z) const {
    return static_cast<u32>(z) * static_cast<u32>(CellCount[0]) * static_cast<u32>(CellCount[1]) +
           static_cast<u32>(y) * static_cast<u32>(CellCount[0]) + static_cast<u32>(x);
  }
  bool isCellInside(s32 x, s32 y, s32 z) const {
    return x >= 0 && y >= 0 && z >= 0 && x < CellCount[0] && y < CellCount[1] && z < CellCount[2];
  }

  // Records in the row spans every cell the 2D segment A -> B crosses,
  // coordinates clamped to the grid.
  void traverseLine(const vector3df& pointA, const vector3df& pointB, SRowSpans& spans) const {
    traverseGridLine(toGridSpace(pointA), toGridSpace(pointB), spans);
  }
  // The same for a segment whose ends are already in grid space.
  void traverseGridLine(const vector3df& gridA, const vector3df& gridB, SRowSpans& spans) const;
  // Appends the writer's id to every cell the triangle covers.
  void rasterizeTriangle(const SEdge (&edges)[3], SCellListWriter& writer, SRowSpans& spans) const;
  // The same for a triangle whose corners are already in grid space.
  void rasterizeGridTriangle(const vector3df (&gridCorners)[3], SCellListWriter& writer, SRowSpans& spans) const;
  // The same by the walk of its three edges and the spans they enclose,
  // whatever cells its corners lie in.
  void rasterizeGridOutline(const vector3df (&gridCorners)[3], SCellListWriter& writer, SRowSpans& spans) const;
  // Rasterises triangles given as three corners each; a triangle with a
  // non-finite corner is skipped. Answers the number skipped.
  u32 addTriangles(const vector3df* corners, u32 triangleCount, SCellListWriter& writer, SRowSpans& spans) const;
  // Fills the cells the row spans of one triangle's outline enclose.
  void fillSpans(SCellListWriter& writer, const SRowSpans& spans) const;
  // The fill of rows first .. last, each row's extent answered by
  // touched(r), lo(r) and hi(r), through addSpan(r, first x, last x): the
  // inner spans of the middle rows first, then row by row the left and
  // right runs; the first and last rows get their whole extent.
  template <class Touched, class Low, class High, class AddSpan>
  static void fillRows(s32 first, s32 last, Touched touched, Low lo, High hi, AddSpan addSpan);
  // Triangles whose corners (grid space) all lie in cells inside the grid,
  // fewer than SMALL_CELLS apart along X and along Y: the cells
  // rasterizeGridOutline marks, in the same order, with the outline kept in
  // a bit mask instead of the row spans. False, nothing marked, for any
  // other triangle.
  bool addSmallGridTriangle(const vector3df& a, const vector3df& b, const vector3df& c,
                            SCellListWriter& writer) const;
  static constexpr s32 SMALL_CELLS = 8;
  // The walk of traverseGridLine for a segment whose ends lie in cells
  // inside the grid: it visits only cells between those of its ends, so
  // nothing is held or clamped. Cell (x, y) sets bit
  // (y - originY) * SMALL_CELLS + x - originX of the answer.
  static u64 walkSmallGridLine(const vector3df& a, const vector3df& b, s32 originX, s32 originY);
  // The cell a grid-space coordinate lies in along a mapped axis, held
  // inside the grid; -1 for NaN.
  [[gnu::always_inline]] s32 heldCell(f32 value, u32 axis) const {
    if (std::isnan(value)) return -1;
    return static_cast<s32>(std::clamp<s64>(floorHeldCell(value), 0, CellCount[axis] - 1));
  }
  // The rasterisation fills layer 0 alone: the point's Z is left at 0.
  [[gnu::always_inline]] vector3df toGridPlane(const vector3df& point) const {
    return vector3df((point.X - Box.MinCorner.X) / CellSize.X, (point.Y - Box.MinCorner.Y) / CellSize.Y, 0.f);
  }
  [[gnu::always_inline]] void makeGridVertex(const vector3df& point, SGridVertex& vertex) const {
    vertex.Finite = std::isfinite(point.X) && std::isfinite(point.Y) && std::isfinite(point.Z);
    vertex.Point.set((point.X - Box.MinCorner.X) / CellSize.X, (point.Y - Box.MinCorner.Y) / CellSize.Y, 0.f);
    vertex.CellX = heldCell(vertex.Point.X, 0);
    vertex.CellY = heldCell(vertex.Point.Y, 1);
  }
  // A line walk only visits cells between those of its ends, and holding a
  // cell inside the grid keeps that order: a triangle whose three corners
  // lie in one held cell marks that cell alone, however far its corners
  // are outside. False (nothing marked) otherwise.
  [[gnu::always_inline]] static bool addSingleCellTriangle(const SGridVertex& a, const SGridVertex& b,
                                                           const SGridVertex& c, SCellListWriter& writer) {
    if (a.CellX < 0 || a.CellY < 0 || a.CellX != b.CellX || a.CellX != c.CellX || a.CellY != b.CellY ||
        a.CellY != c.CellY)
      return false;
    writer.addCell(a.CellX, a.CellY, 0);
    return true;
  }
  // Appends the writer's id to every cell of the box, X fastest.
  void addBoxCells(SCellListWriter& writer, const aabbox3df& box) const;

  aabbox3df Box;
  s32 CellCount[3] = {1, 1, 1};
  vector3df CellSize = vector3df(1.f, 1.f, 1.f);
};

// One segment that takes part in the grid.
struct SGridRecord {
  u32 SegmentId = 0;
  u32 BatchIndex = 0;
  s32 VertexBytes = 0;
  s32 IndexBytes = 0;
  aabbox3df Box;
  u32 Location = 0;

  // The cell of the box's centre as interleaved bit pairs, Y higher, from
  // the most significant pair down, ending with a pair of set bits.
  void computeLocation(const SRegularGrid& grid) {
    const u64 c = static_cast<u64>(std::min(grid.CellCount[0], grid.CellCount[1]));
    s32 cell[3];
    grid.getCell(Box.getCenter(), cell);
    s64 a = cell[0];
    s64 b = cell[1];
    u32 code = 0;
    u32 bit = 0x40000000u;
    u32 shift = 1;
    for (u64 g = 1; g <= c && bit != 0; g *= 2) {
      const s64 h = shift < 64 ? static_cast<s64>(c >> shift) : 0;
      if (a >= h) {
        code |= bit;
        a -= h;
      }
      if (b >= h) {
        code |= bit * 2;
        b -= h;
      }
      bit >>= 2;
      ++shift;
    }
    Location = code;
  }
};

// Ascending by location code; records of one code in no defined order.
inline void sortGridRecords(std::vector<SGridRecord>& records) {
  std::sort(records.begin(), records.end(),
            [](const SGridRecord& a, const SGridRecord& b) { return a.Location < b.Location; });
}

// A cell's list as the package stores it: the first id, then each gap
// minus 1, every number in the escape encoding.
struct SCellListEncoder {
  static void encodeNumber(u32 number, std::vector<u8>& out) {
    if (number < 255) {
      out.push_back(static_cast<u8>(number));
    } else if (number < 65535) {
      out.insert(out.end(), {0xFF, static_cast<u8>(number >> 8), static_cast<u8>(number)});
    } else {
      out.insert(out.end(), {0xFF, 0xFF, 0xFF, static_cast<u8>(number >> 24), static_cast<u8>(number >> 16),
                             static_cast<u8>(number >> 8), static_cast<u8>(number)});
    }
  }
  // Sorts the list and drops repeats first unless it is said to be sorted;
  // then a smaller value than its predecessor is reported and skipped, an
  // equal one skipped silently.
  static void encode(std::vector<u32>& list, bool alreadySorted, std::vector<u8>& out) {
    if (!alreadySorted) {
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    bool first = true;
    u32 previous = 0;
    for (u32 value : list) {
      if (!first && value < previous) {
        std::printf("The data is not sorted in ascendant order!\n");
        continue;
      }
      if (!first && value == previous) continue;
      encodeNumber(first ? value : value - previous - 1, out);
      previous = value;
      first = false;
    }
  }
};

// ---- the grid's methods ----

inline void SRegularGrid::traverseGridLine(const vector3df& ga, const vector3df& gb, SRowSpans& spans) const {
  constexpr f32 FAR = FAR_CELLS;
  constexpr f32 NO_STEP = 3.4028235e38f;
  const f32 a[2] = {std::clamp(ga.X, -FAR, FAR), std::clamp(ga.Y, -FAR, FAR)};
  const f32 b[2] = {std::clamp(gb.X, -FAR, FAR), std::clamp(gb.Y, -FAR, FAR)};
  if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1])) return;
  const s64 count[2] = {CellCount[0], CellCount[1]};
  s64 cell[2] = {floorCell(a[0]), floorCell(a[1])};
  // The walk compares crossing times only with each other, so the direction
  // needs no normalising: the times are all scaled by the same length.
  const f32 d[2] = {b[0] - a[0], b[1] - a[1]};
  // The crossing times are kept in double: a walk that starts far from the
  // grid would otherwise lose the steps near it to float rounding.
  s64 step[2];
  s64 end[2];
  f64 tMax[2];
  f64 tDelta[2];
  for (u32 i = 0; i < 2; ++i) {
    step[i] = d[i] < 0.f ? -1 : 1;
    end[i] = floorCell(b[i]) + step[i];
    if (d[i] == 0.f) {
      tMax[i] = NO_STEP;
      tDelta[i] = NO_STEP;
    } else {
      tMax[i] = (static_cast<f64>(step[i] > 0 ? cell[i] + 1 : cell[i]) - a[i]) / d[i];
      tDelta[i] = static_cast<f64>(step[i]) / d[i];
    }
  }
  auto outside = [&](u32 i) { return cell[i] < 0 || cell[i] >= count[i]; };
  // Steps whose time lies at or before (inclusive) or before `limit`.
  auto stepsUntil = [&](u32 i, f64 limit, bool inclusive, s64 most) -> s64 {
    if (most <= 0 || d[i] == 0.f) return 0;
    const f64 first = tMax[i];
    if (first > limit || (!inclusive && first == limit)) return 0;
    const f64 span = (limit - first) / static_cast<f64>(tDelta[i]);
    s64 n = span >= static_cast<f64>(most) ? most : static_cast<s64>(std::floor(span)) + 1;
    if (!inclusive && n > 0 && first + static_cast<f64>(n - 1) * tDelta[i] >= limit) --n;
    return std::clamp<s64>(n, 0, most);
  };

  while (cell[0] != end[0] && cell[1] != end[1]) {
    if (outside(0) || outside(1)) {
      // Outside the grid the clamped cell stays the same until an axis comes
      // back into range or the walk ends: those steps are taken at once.
      s64 k[2];
      for (u32 i = 0; i < 2; ++i) {
        if (!outside(i)) {
          k[i] = 1;
          continue;
        }
        k[i] = (end[i] - cell[i]) * step[i];
        const bool toward = (cell[i] < 0 && step[i] > 0) || (cell[i] >= count[i] && step[i] < 0);
        if (toward) k[i] = std::min(k[i], cell[i] < 0 ? -cell[i] : cell[i] - (count[i] - 1));
      }
      const f64 event[2] = {
          d[0] == 0.f ? std::numeric_limits<f64>::infinity() : f64(tMax[0]) + f64(k[0] - 1) * tDelta[0],
          d[1] == 0.f ? std::numeric_limits<f64>::infinity() : f64(tMax[1]) + f64(k[1] - 1) * tDelta[1]};
      s64 n[2];
      if (event[0] < event[1]) {
        n[0] = k[0] - 1;
        n[1] = stepsUntil(1, event[0], true, k[1] - 1);
      } else {
        n[1] = k[1] - 1;
        n[0] = stepsUntil(0, event[1], false, k[0] - 1);
      }
      for (u32 i = 0; i < 2; ++i) {
        if (n[i] <= 0) continue;
        cell[i] += n[i] * step[i];
        tMax[i] += f64(n[i]) * tDelta[i];
      }
    }
    spans.addCell(static_cast<s32>(std::clamp<s64>(cell[0], 0, count[0] - 1)),
                  static_cast<s32>(std::clamp<s64>(cell[1], 0, count[1] - 1)));
    if (tMax[1] > tMax[0]) {
      cell[0] += step[0];
      tMax[0] += tDelta[0];
    } else {
      cell[1] += step[1];
      tMax[1] += tDelta[1];
    }
  }
}

inline void SRegularGrid::rasterizeTriangle(const SEdge (&edges)[3], SCellListWriter& writer, SRowSpans& spans) const {
  spans.reset();
  for (const SEdge& edge : edges) traverseLine(edge.A, edge.B, spans);
  fillSpans(writer, spans);
}

inline void SRegularGrid::rasterizeGridTriangle(const vector3df (&gridCorners)[3], SCellListWriter& writer,
                                                SRowSpans& spans) const {
  SGridVertex corners[3];
  for (u32 c = 0; c < 3; ++c) {
    corners[c].CellX = heldCell(gridCorners[c].X, 0);
    corners[c].CellY = heldCell(gridCorners[c].Y, 1);
  }
  if (addSingleCellTriangle(corners[0], corners[1], corners[2], writer)) return;
  rasterizeGridOutline(gridCorners, writer, spans);
}

inline void SRegularGrid::rasterizeGridOutline(const vector3df (&gridCorners)[3], SCellListWriter& writer,
                                               SRowSpans& spans) const {
  spans.reset();
  traverseGridLine(gridCorners[0], gridCorners[1], spans);
  traverseGridLine(gridCorners[0], gridCorners[2], spans);
  traverseGridLine(gridCorners[1], gridCorners[2], spans);
  fillSpans(writer, spans);
}

inline void SRegularGrid::fillSpans(SCellListWriter& writer, const SRowSpans& spans) const {
  if (spans.MinRow > spans.MaxRow) return;
  fillRows(
      spans.MinRow, spans.MaxRow, [&](s32 r) { return spans.isTouched(r); }, [&](s32 r) { return spans.MinX[r]; },
      [&](s32 r) { return spans.MaxX[r]; }, [&](s32 r, s32 first, s32 last) { writer.addSpan(r, first, last); });
}

template <class Touched, class Low, class High, class AddSpan>
[[gnu::always_inline]] inline void SRegularGrid::fillRows(s32 first, s32 last, Touched touched, Low lo, High hi,
                                                          AddSpan addSpan) {
  // Rows the outline did not reach take their neighbours' extent.
  auto loAt = [&](s32 r) { return touched(r) ? lo(r) : std::numeric_limits<s32>::max(); };
  auto hiAt = [&](s32 r) { return touched(r) ? hi(r) : std::numeric_limits<s32>::min(); };
  for (s32 r = first + 1; r < last; ++r) {
    if (!touched(r)) continue;
    addSpan(r, std::max({loAt(r - 1), loAt(r + 1), lo(r) + 1}), std::min({hiAt(r - 1), hiAt(r + 1), hi(r) - 1}));
  }
  for (s32 r = first; r <= last; ++r) {
    if (!touched(r)) continue;
    if (r == first || r == last) {
      addSpan(r, lo(r), hi(r));
      continue;
    }
    const s32 leftEnd = std::max(std::max(loAt(r - 1), loAt(r + 1)) - 1, lo(r));
    addSpan(r, lo(r), std::min(leftEnd, hi(r)));
    const s32 rightStart = std::min(std::min(hiAt(r - 1), hiAt(r + 1)) + 1, hi(r));
    addSpan(r, std::max(rightStart, lo(r)), hi(r));
  }
}

[[gnu::always_inline]] inline u64 SRegularGrid::walkSmallGridLine(const vector3df& a, const vector3df& b, s32 originX,
                                                                   s32 originY) {
  // Both ends lie at or above 0, where truncation is the floor.
  s32 cell[2] = {static_cast<s32>(a.X), static_cast<s32>(a.Y)};
  const s32 last[2] = {static_cast<s32>(b.X), static_cast<s32>(b.Y)};
  s32 bit = (cell[1] - originY) * SMALL_CELLS + cell[0] - originX;
  // Both ends in one cell: the walk marks it and ends with its first step,
  // whichever axis that is.
  if (cell[0] == last[0] && cell[1] == last[1]) return u64(1) << bit;
  // Otherwise the steps of traverseGridLine, in the same arithmetic.
  constexpr f32 NO_STEP = 3.4028235e38f;
  const f32 start[2] = {a.X, a.Y};
  const f32 d[2] = {b.X - a.X, b.Y - a.Y};
  s32 step[2];
  s32 end[2];
  f64 tMax[2];
  f64 tDelta[2];
  for (u32 i = 0; i < 2; ++i) {
    step[i] = d[i] < 0.f ? -1 : 1;
    end[i] = last[i] + step[i];
    if (d[i] == 0.f) {
      tMax[i] = NO_STEP;
      tDelta[i] = NO_STEP;
    } else {
      tMax[i] = (static_cast<f64>(step[i] > 0 ? cell[i] + 1 : cell[i]) - start[i]) / d[i];
      // A step along an axis whose ends share a cell ends the walk, so its
      // increment is never compared.
      tDelta[i] = cell[i] == last[i] ? 0.0 : static_cast<f64>(step[i]) / d[i];
    }
  }
  const s32 bitStep[2] = {step[0], step[1] * SMALL_CELLS};
  u64 mask = 0;
  while (cell[0] != end[0] && cell[1] != end[1]) {
    mask |= u64(1) << bit;
    if (tMax[1] > tMax[0]) {
      cell[0] += step[0];
      tMax[0] += tDelta[0];
      bit += bitStep[0];
    } else {
      cell[1] += step[1];
      tMax[1] += tDelta[1];
      bit += bitStep[1];
    }
  }
  return mask;
}

inline bool SRegularGrid::addSmallGridTriangle(const vector3df& a, const vector3df& b, const vector3df& c,
                                               SCellListWriter& writer) const {
  const f32 countX = static_cast<f32>(CellCount[0]), countY = static_cast<f32>(CellCount[1]);
  // False for NaN too. A float below the count's float is below the count,
  // so each corner's cell is inside the grid.
  auto inside = [&](const vector3df& p) { return (p.X >= 0.f) & (p.Y >= 0.f) & (p.X < countX) & (p.Y < countY); };
  if (!(inside(a) & inside(b) & inside(c))) return false;
  const s32 ax = static_cast<s32>(a.X), ay = static_cast<s32>(a.Y);
  const s32 bx = static_cast<s32>(b.X), by = static_cast<s32>(b.Y);
  const s32 cx = static_cast<s32>(c.X), cy = static_cast<s32>(c.Y);
  const s32 x0 = std::min({ax, bx, cx}), x1 = std::max({ax, bx, cx});
  const s32 y0 = std::min({ay, by, cy}), y1 = std::max({ay, by, cy});
  if (x1 - x0 >= SMALL_CELLS || y1 - y0 >= SMALL_CELLS) return false;
  // Corners in one cell: each walk marks that cell alone.
  if (x0 == x1 && y0 == y1) {
    writer.addInsideCell(x0, y0);
    return true;
  }
  // The cells' lists are rarely in the cache in a large grid: their heads
  // are asked for before the first walk, the ends the ids go to after it,
  // so that both arrive while the outline is walked. Two heads a step: a
  // cache line holds at least two of them.
  const u32 width = static_cast<u32>(CellCount[0]);
  std::vector<u32>* const lists = writer.Cells.data();
  for (s32 y = y0; y <= y1; ++y) {
    std::vector<u32>* row = lists + static_cast<u32>(y) * width;
    for (s32 x = x0; x < x1; x += 2) __builtin_prefetch(row + x);
    __builtin_prefetch(row + x1);
  }
  u64 mask = walkSmallGridLine(a, b, x0, y0);
  for (s32 y = y0; y <= y1; ++y) {
    std::vector<u32>* row = lists + static_cast<u32>(y) * width;
    for (s32 x = x0; x <= x1; ++x) __builtin_prefetch(row[x].data() + row[x].size(), 1);
  }
  mask |= walkSmallGridLine(a, c, x0, y0) | walkSmallGridLine(b, c, x0, y0);
  // Each walk marks at least the cell it starts in, so the mask is never 0.
  auto row = [&](s32 r) { return static_cast<u32>(mask >> ((r - y0) * SMALL_CELLS)) & 0xFFu; };
  fillRows(
      y0 + __builtin_ctzll(mask) / SMALL_CELLS, y0 + (63 - __builtin_clzll(mask)) / SMALL_CELLS,
      [&](s32 r) { return row(r) != 0; }, [&](s32 r) { return x0 + __builtin_ctz(row(r)); },
      [&](s32 r) { return x0 + 31 - __builtin_clz(row(r)); },
      [&](s32 r, s32 first, s32 last) {
        for (s32 x = first; x <= last; ++x) writer.addInsideCell(x, r);
      });
  return true;
}

inline u32 SRegularGrid::addTriangles(const vector3df* corners, u32 triangleCount, SCellListWriter& writer,
                                      SRowSpans& spans) const {
  u32 skipped = 0;
  for (u32 t = 0; t < triangleCount; ++t) {
    const vector3df* p = corners + u64(t) * 3;
    // Grid-space corners inside the grid have finite X and Y; Z must be
    // finite too, or the triangle is skipped below.
    if (std::isfinite(p[0].Z) && std::isfinite(p[1].Z) && std::isfinite(p[2].Z) &&
        addSmallGridTriangle(toGridPlane(p[0]), toGridPlane(p[1]), toGridPlane(p[2]), writer))
      continue;
    // Each corner is brought into grid space once for the two edges it ends.
    SGridVertex v[3];
    for (u32 c = 0; c < 3; ++c) makeGridVertex(p[c], v[c]);
    if (!v[0].Finite || !v[1].Finite || !v[2].Finite) {
      ++skipped;
      continue;
    }
    if (addSingleCellTriangle(v[0], v[1], v[2], writer)) continue;
    const vector3df gridCorners[3] = {v[0].Point, v[1].Point, v[2].Point};
    writer.prefetchRectangle(gridCorners);
    rasterizeGridOutline(gridCorners, writer, spans);
  }
  return skipped;
}

inline void SRegularGrid::addBoxCells(SCellListWriter& writer, const aabbox3df& box) const {
  s32 low[3];
  s32 high[3];
  getCell(box.MinCorner, low);
  getCell(box.MaxCorner, high);
  for (u32 axis = 0; axis < 3; ++axis) {
    low[axis] = std::clamp(low[axis], 0, CellCount[axis] - 1);
    high[axis] = std::clamp(high[axis], 0, CellCount[axis] - 1);
  }
  for (s32 z = low[2]; z <= high[2]; ++z)
    for (s32 y = low[1]; y <= high[1]; ++y)
      for (s32 x = low[0]; x <= high[0]; ++x) writer.addCell(x, y, z);
}

// ---- entering a batch mesh's segments ----

// The triangles of one segment of the mesh, read from its batch's buffers
// before the indices are made local to the segment. Positions are floats, or
// 16-bit integers decoded with the stream's scale and offset. False (logged,
// nothing entered) for data that cannot be read; triangles with a
// non-finite corner are skipped with one line for the segment.
inline bool addSegmentTriangles(const scene::CBatchMesh<>& mesh, u32 segmentId, const SRegularGrid& grid,
                                SRegularGrid::SCellListWriter& writer, SRegularGrid::SRowSpans& spans) {
  if (segmentId >= mesh.getTotalSegmentCount()) return false;
  const auto& [batchIndex, position] = mesh.getSegmentTable()[segmentId];
  const auto& batch = mesh.getBatch(batchIndex);
  const scene::SBatchMeshSegmentInternal& segment = batch.Segments[position];
  if (segment.getIndexCount() == 0) return true;
  const scene::CMeshBuffer* buffer = batch.MeshBuffer.get();
  const video::CVertexStreams* streams = buffer ? buffer->getVertexStreams().get() : nullptr;
  const video::SVertexStreamEntry* positions = streams ? streams->cfind(video::EVA_POSITION) : nullptr;
  if (!positions || positions == streams->end() || !positions->Buffer || !positions->Buffer->getData()) {
    os::logf(ELL_ERROR, "Grid: segment %u: its positions cannot be read", segmentId);
    return false;
  }
  const bool quantized = positions->ValueType == video::EVAVT_SHORT;
  if (positions->ValueType != video::EVAVT_FLOAT && !quantized) {
    os::logf(ELL_ERROR, "Grid: segment %u: positions of value type %u are neither floats nor 16-bit integers",
             segmentId, positions->ValueType);
    return false;
  }
  if (quantized && !streams->isPositionQuantized()) {
    os::logf(ELL_ERROR, "Grid: segment %u: 16-bit positions without a scale and offset", segmentId);
    return false;
  }
  if (positions->ArraySize < 3) {
    os::logf(ELL_ERROR, "Grid: segment %u: positions of %u components", segmentId, positions->ArraySize);
    return false;
  }
  const video::CPrimitiveStream& primitives = buffer->getPrimitiveStream();
  const u32 indexType = primitives.getIndexType();
  const u32 indexSize = video::getIndexTypeSize(indexType);
  const video::IBuffer* indexBuffer = primitives.getIndexBuffer().get();
  if (indexSize == 0 || !indexBuffer || !indexBuffer->getData()) {
    os::logf(ELL_ERROR, "Grid: segment %u: its indices cannot be read (index type %u)", segmentId, indexType);
    return false;
  }
  const u64 skipped = u64(primitives.getFirstIndex()) * indexSize;
  const u64 held = indexBuffer->getSize() > skipped ? (indexBuffer->getSize() - skipped) / indexSize : 0;
  if (segment.getIndexEnd() > held) {
    os::logf(ELL_ERROR, "Grid: segment %u: indices [%u, %u) pass its buffer", segmentId, segment.getIndexStart(),
             segment.getIndexEnd());
    return false;
  }
  const u8* indices = static_cast<const u8*>(indexBuffer->getData()) + skipped;
  const u8* vertexData = static_cast<const u8*>(positions->Buffer->getData()) + positions->Offset;
  const u32 vertexCount = positions->getHeldVertexCount();
  const video::SScaleOffset& decode = streams->getPositionScaleOffset();
  auto readPosition = [&](u32 v, vector3df & out) __attribute__((always_inline)) {
    const u8* element = vertexData + u64(v) * positions->Stride;
    f32 c[3];
    if (quantized) {
      for (u32 i = 0; i < 3; ++i) c[i] = video::readVertexComponent(element, positions->ValueType, i);
      c[0] = c[0] * decode.Scale.X + decode.Offset.X;
      c[1] = c[1] * decode.Scale.Y + decode.Offset.Y;
      c[2] = c[2] * decode.Scale.Z + decode.Offset.Z;
    } else {
      // Three floats the stream's held count vouches for.
      std::memcpy(c, element, sizeof c);
    }
    out = SAxisMapping<>::mapPoint(vector3df(c[0], c[1], c[2]));
  };

  // The corners of a segment's triangles are mostly shared: each vertex of
  // its own range is read and brought into grid space once, with its cell.
  // A corner outside that range (indices may reach any vertex the buffer
  // holds) is worked out where it is met.
  const u32 firstVertex = std::min(segment.getVertexStart(), vertexCount);
  const u32 endVertex = std::clamp(segment.getVertexEnd(), firstVertex, vertexCount);
  auto makeVertex = [&](u32 v, SRegularGrid::SGridVertex& vertex) __attribute__((always_inline)) {
    vector3df point;
    readPosition(v, point);
    grid.makeGridVertex(point, vertex);
  };
  // Made in place: a vertex built aside and copied in is read back across
  // the pieces it was stored in, which the processor cannot forward.
  std::vector<SRegularGrid::SGridVertex>& cached = spans.Vertices;
  cached.resize(endVertex - firstVertex);
  bool oneCell = endVertex > firstVertex;
  for (u32 v = firstVertex; v < endVertex; ++v) {
    SRegularGrid::SGridVertex& vertex = cached[v - firstVertex];
    makeVertex(v, vertex);
    oneCell = oneCell && vertex.Finite && vertex.CellX == cached[0].CellX && vertex.CellY == cached[0].CellY;
  }
  oneCell = oneCell && cached[0].CellX >= 0 && cached[0].CellY >= 0;

  u32 nonFinite = 0;
  u32 outOfRange = 0;
  const u32 triangles = segment.getIndexCount() / 3;
  const u32 firstIndex = segment.getIndexStart();
  // Every vertex of the segment's range in one held cell and every index in
  // that range: each triangle marks that cell alone, so the segment does,
  // without a walk over its triangles.
  if (oneCell && triangles > 0) {
    u32 low = 0xFFFFFFFFu, high = 0;
    if (indexType == video::EIT_16BIT) {
      const auto* typed = reinterpret_cast<const u16*>(indices) + firstIndex;
      for (u32 i = 0; i < triangles * 3; ++i) {
        u16 index;
        std::memcpy(&index, typed + i, 2);
        low = std::min<u32>(low, index);
        high = std::max<u32>(high, index);
      }
    } else {
      for (u32 i = 0; i < triangles * 3; ++i) {
        const u32 index = scene::readBatchIndex(indices, indexType, firstIndex + i);
        low = std::min(low, index);
        high = std::max(high, index);
      }
    }
    if (low >= firstVertex && high < endVertex) {
      writer.addCell(cached[0].CellX, cached[0].CellY, 0);
      return true;
    }
  }
  auto addTriangle = [&](const u32(&v)[3]) __attribute__((always_inline)) {
    SRegularGrid::SGridVertex met[3];
    const SRegularGrid::SGridVertex* corners[3];
    for (u32 c = 0; c < 3; ++c) {
      if (v[c] >= vertexCount) {
        ++outOfRange;
        return;
      }
      if (v[c] >= firstVertex && v[c] < endVertex) {
        corners[c] = &cached[v[c] - firstVertex];
      } else {
        makeVertex(v[c], met[c]);
        corners[c] = &met[c];
      }
    }
    if (!corners[0]->Finite || !corners[1]->Finite || !corners[2]->Finite) {
      ++nonFinite;
      return;
    }
    if (grid.addSmallGridTriangle(corners[0]->Point, corners[1]->Point, corners[2]->Point, writer)) return;
    if (SRegularGrid::addSingleCellTriangle(*corners[0], *corners[1], *corners[2], writer)) return;
    const vector3df gridCorners[3] = {corners[0]->Point, corners[1]->Point, corners[2]->Point};
    writer.prefetchRectangle(gridCorners);
    grid.rasterizeGridOutline(gridCorners, writer, spans);
  };
  if (indexType == video::EIT_16BIT) {
    const auto* typed = reinterpret_cast<const u16*>(indices) + firstIndex;
    for (u32 t = 0; t < triangles; ++t) {
      u16 read[3];
      std::memcpy(read, typed + u64(t) * 3, sizeof read);
      addTriangle({read[0], read[1], read[2]});
    }
  } else {
    for (u32 t = 0; t < triangles; ++t) {
      const u32 i = firstIndex + t * 3;
      addTriangle({scene::readBatchIndex(indices, indexType, i), scene::readBatchIndex(indices, indexType, i + 1),
                   scene::readBatchIndex(indices, indexType, i + 2)});
    }
  }
  if (nonFinite != 0)
    os::logf(ELL_WARNING, "Grid: segment %u: %u triangles with a non-finite corner skipped", segmentId, nonFinite);
  if (outOfRange != 0)
    os::logf(ELL_ERROR, "Grid: segment %u: %u triangles with vertices past its buffers skipped", segmentId, outOfRange);
  return outOfRange == 0;
}

// The exact method: for each record, its segment's triangles and those of
// the segments linked to it (links[segment id], when given) enter the
// record's id; then its location code is computed. Progress goes to the
// standard output. False when a segment's data could not be read (logged):
// its cells then miss it.
inline bool fillCellsExact(const scene::CBatchMesh<>& mesh, std::vector<SGridRecord>& records,
                           const std::vector<std::vector<u32>>* links, const SRegularGrid& grid,
                           std::vector<std::vector<u32>>& cells) {
  bool readable = true;
  std::printf("Building the grid cells using the precise method, this may take a while!\n");
  std::fflush(stdout);
  boost::timer::progress_display progress(records.size());
  SRegularGrid::SRowSpans spans(grid.CellCount[1]);
  for (SGridRecord& record : records) {
    SRegularGrid::SCellListWriter writer(cells, grid, record.SegmentId);
    readable = addSegmentTriangles(mesh, record.SegmentId, grid, writer, spans) && readable;
    if (links && record.SegmentId < links->size()) {
      for (u32 linked : (*links)[record.SegmentId])
        readable = addSegmentTriangles(mesh, linked, grid, writer, spans) && readable;
    }
    record.computeLocation(grid);
    ++progress;
  }
  return readable;
}

// The box method: every cell of each record's box, then its location code.
inline void fillCellsByBoxes(std::vector<SGridRecord>& records, const SRegularGrid& grid,
                             std::vector<std::vector<u32>>& cells) {
  for (SGridRecord& record : records) {
    SRegularGrid::SCellListWriter writer(cells, grid, record.SegmentId);
    grid.addBoxCells(writer, record.Box);
    record.computeLocation(grid);
  }
}

}  // namespace orvane::core
