// The regular grid of batch segments: triangles rasterised into cells, the
// cells of boxes, location codes, cell coordinates, the encoding of cell
// lists, and what the grid does with input it cannot use.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "batchMeshTestSupport.h"
#include "logCapture.h"
#include "orvane/core/SRegularGrid.h"
#include "tbx/core/msRandom.h"
#include "tableRendererSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::core::test {
namespace {

using orvane::test::AssertCapture;
using orvane::test::LogCapture;
using Cells = std::vector<std::vector<u32>>;

// A corner in the XY plane; rasterizeGridTriangle supplies the Z.
struct SGridPoint {
  f32 X;
  f32 Y;
};

// The cells (x, y) holding `id` after each list is sorted and deduplicated.
std::vector<std::pair<s32, s32>> gridCellsWith(const SRegularGrid& grid, Cells cells, u32 id) {
  // Filled row by row, with x running fastest. Expected lists are compared in order, so they have
  // to be written that way too: {2, 1} comes before {1, 2}. Only the layer z = 0 is looked at.
  std::vector<std::pair<s32, s32>> out;
  for (s32 y = 0; y < grid.CellCount[1]; ++y) {
    for (s32 x = 0; x < grid.CellCount[0]; ++x) {
      // Refers into the parameter, which was passed by value, so sorting here leaves the caller's
      // lists untouched.
      std::vector<u32>& list = cells[grid.getCellIndex(x, y, 0)];
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
      if (std::find(list.begin(), list.end(), id) != list.end()) out.emplace_back(x, y);
    }
  }
  return out;
}

// Puts one triangle into fresh cells through addTriangles, the public way in, with all corners at
// Z 0.5. The default id 3 is the one the callers look for.
Cells rasterizeGridTriangle(const SRegularGrid& grid, SGridPoint a, SGridPoint b, SGridPoint c, u32 id = 3) {
  Cells cells = grid.makeCells();
  SRegularGrid::SCellListWriter writer(cells, grid, id);
  // The row spans are sized by the number of rows along Y.
  SRegularGrid::SRowSpans spans(grid.CellCount[1]);
  const vector3df corners[3] = {{a.X, a.Y, 0.5f}, {b.X, b.Y, 0.5f}, {c.X, c.Y, 0.5f}};
  grid.addTriangles(corners, 1, writer, spans);
  return cells;
}

std::string gridBytes(const std::vector<u8>& bytes) {
  std::string text;
  // Just large enough for a space, two hex digits and the terminator. The first byte gets no space
  // before it, so the text has no leading blank.
  char hex[4];
  for (u8 b : bytes) {
    std::snprintf(hex, sizeof(hex), "%s%02X", text.empty() ? "" : " ", b);
    text += hex;
  }
  return text;
}

using CellList = std::vector<std::pair<s32, s32>>;

TEST(RegularGrid, TrianglesMarkTheCellsTheyCover) {
  struct Case {
    const char* name;
    SGridPoint a, b, c;
    CellList expected;
  };
  // A 4 x 4 grid of unit cells.
  const SRegularGrid grid(aabbox3df(0, 0, 0, 4, 4, 1), 4, 4, 1);
  // Where c repeats a, the triangle is a line walked out and back. In the case clamped to the
  // border, the way out from (1, 1) goes over (1, 2), (2, 2) and (2, 3) to (3, 3), and the way
  // back over (3, 2), (2, 2) and (2, 1); together these are the seven cells expected.
  const Case cases[] = {
      {"inside one cell", {1.2f, 1.2f}, {1.8f, 1.3f}, {1.5f, 1.7f}, {{1, 1}}},
      {"horizontal edge walks one row", {0.5f, 2.5f}, {3.5f, 2.5f}, {0.5f, 2.5f}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
      {"vertical edge walks one column", {1.5f, 0.5f}, {1.5f, 3.5f}, {1.5f, 0.5f}, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
      {"degenerate", {2.5f, 1.5f}, {2.5f, 1.5f}, {2.5f, 1.5f}, {{2, 1}}},
      {"edge leaving the grid", {2.5f, 2.5f}, {10.5f, 2.5f}, {2.5f, 2.6f}, {{2, 2}, {3, 2}}},
      // Ties step Y: the edge walked each way leaves a staircase of its own.
      {"far outside, clamped to the border", {1.5f, 1.5f}, {1000.5f, 1000.5f}, {1.5f, 1.5f},
       {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}},
      {"past the range of cell numbers", {1.5f, 1.5f}, {1e30f, 1e30f}, {1.5f, 1.5f},
       {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}},
      {"on the maximum corner", {4.f, 4.f}, {4.f, 4.f}, {4.f, 4.f}, {{3, 3}}},
      {"outside, every corner clamped to one cell", {-5.f, 1.2f}, {-3.f, 1.5f}, {-4.f, 1.8f}, {{0, 1}}},
      {"past the range of cell numbers over two rows", {6e16f, 0.5f}, {6e16f, 1.5f}, {6e16f, 0.5f}, {{3, 0}, {3, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cells cells = rasterizeGridTriangle(grid, c.a, c.b, c.c);
    EXPECT_EQ(gridCellsWith(grid, cells, 3), c.expected);
    size_t total = 0;
    for (const std::vector<u32>& list : cells) total += list.size();
    // Counts the raw entries, repeats included, as the lists need not be free of them before
    // gridCellsWith cleans its copy. Hence at least the number of cells, not exactly.
    EXPECT_GE(total, c.expected.size());
  }
}

// Each triangle by the outline walk over the row spans, never by the path
// for small triangles inside the grid: the lists addTriangles must match.
void fillByOutlineWalk(const SRegularGrid& grid, const std::vector<vector3df>& corners,
                       SRegularGrid::SCellListWriter& writer, SRegularGrid::SRowSpans& spans) {
  for (size_t t = 0; t + 2 < corners.size(); t += 3) {
    SRegularGrid::SGridVertex v[3];
    // Converts the corner to grid space and records whether it is finite. The steps below work on
    // the converted corners only.
    for (u32 c = 0; c < 3; ++c) grid.makeGridVertex(corners[t + c], v[c]);
    // Triangles with a corner that is not finite are left out here as well, since addTriangles
    // skips them and the lists are to match.
    if (!v[0].Finite || !v[1].Finite || !v[2].Finite) continue;
    // A true answer means the triangle has been entered already, so walking its outline as well
    // would enter it a second time.
    if (SRegularGrid::addSingleCellTriangle(v[0], v[1], v[2], writer)) continue;
    const vector3df gridCorners[3] = {v[0].Point, v[1].Point, v[2].Point};
    grid.rasterizeGridOutline(gridCorners, writer, spans);
  }
}

TEST(RegularGrid, SmallTrianglesInsideTheGridGetTheListsOfTheOutlineWalk) {
  struct Case {
    const char* name;
    aabbox3df box;
    s32 countX, countY;
    // Corners on the lattice of `lattice` points a cell (0: anywhere), at
    // most `reach` cells from the first corner.
    s32 lattice;
    // Bounds the size of a triangle, in cells along each axis. It is measured in grid space, so it
    // means the same for unit cells and uneven ones.
    f32 reach;
  };
  const Case cases[] = {
      {"unit cells, corners anywhere", aabbox3df(0, 0, 0, 16, 16, 1), 16, 16, 0, 9.f},
      {"unit cells, corners on cell edges and centres", aabbox3df(0, 0, 0, 16, 16, 1), 16, 16, 2, 9.f},
      {"unit cells, corners on cell edges", aabbox3df(0, 0, 0, 16, 16, 1), 16, 16, 1, 3.f},
      {"uneven cells, corners anywhere", aabbox3df(-3.7f, 1.3f, 0, 20.1f, 9.9f, 1), 13, 7, 0, 9.f},
      {"uneven cells, corners on cell edges", aabbox3df(-3.7f, 1.3f, 0, 20.1f, 9.9f, 1), 13, 7, 4, 9.f},
  };
  // The seed is fixed, so each run tests the same triangles and a failure can be repeated.
  tbx::MsRandom random(151);
  auto unit = [&] { return static_cast<f32>(random.Next()) / tbx::MsRandom::kMax; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SRegularGrid grid(c.box, c.countX, c.countY, 1);
    const f32 sizeX = grid.CellSize.X, sizeY = grid.CellSize.Y;
    // Grid-space coordinates a little past the grid on every side, so that
    // triangles reaching outside and across the small path's limit of
    // cells take the outline walk in addTriangles too.
    auto coordinate = [&](f32 low, f32 high) {
      // With a lattice of 2 a drawn 1.3 becomes round(2.6) / 2 = 1.5, the middle of a cell, and
      // with 1 it becomes a whole number, a cell edge. Corners exactly on edges are where two ways
      // of walking would most easily disagree.
      const f32 value = low + unit() * (high - low);
      return c.lattice == 0 ? value : std::round(value * c.lattice) / c.lattice;
    };
    std::vector<vector3df> corners;
    for (u32 t = 0; t < 3000; ++t) {
      // The first corner may lie up to one cell outside the grid on each side; the other two are
      // offsets from it and can reach further out.
      const f32 x = coordinate(-1.f, f32(c.countX) + 1.f), y = coordinate(-1.f, f32(c.countY) + 1.f);
      corners.emplace_back(c.box.MinCorner.X + x * sizeX, c.box.MinCorner.Y + y * sizeY, 0.5f);
      for (u32 k = 0; k < 2; ++k) {
        const f32 dx = coordinate(-c.reach, c.reach), dy = coordinate(-c.reach, c.reach);
        // Every third triangle has a horizontal or a vertical edge.
        const bool flat = t % 3 == 0;
        // For a flat triangle the second corner keeps the first one's x and the third keeps its y.
        // Scaling by the cell size and adding the box's minimum turns grid coordinates into the
        // world positions addTriangles takes.
        corners.emplace_back(c.box.MinCorner.X + (x + (flat && k == 0 ? 0.f : dx)) * sizeX,
                             c.box.MinCorner.Y + (y + (flat && k == 1 ? 0.f : dy)) * sizeY, 0.5f);
      }
    }
    // One id a triangle, and one id for them all (entries repeated at once
    // are dropped across triangles then).
    for (bool oneId : {false, true}) {
      SCOPED_TRACE(oneId ? "one id" : "an id a triangle");
      Cells filled = grid.makeCells(), walked = grid.makeCells();
      // Each way has its own spans, reused for all 3000 triangles, so a row left over from one
      // triangle would show up in the lists of a later one.
      SRegularGrid::SRowSpans spans(grid.CellCount[1]), walkSpans(grid.CellCount[1]);
      SRegularGrid::SCellListWriter filledWriter(filled, grid, 1), walkedWriter(walked, grid, 1);
      for (u32 t = 0; t < corners.size() / 3; ++t) {
        // Both writers get the same id before each triangle. With one shared id, an entry that
        // repeats the last one in a cell is dropped even when it comes from another triangle, and
        // both ways have to agree on that too.
        filledWriter.Id = walkedWriter.Id = oneId ? 1 : t;
        // Triangles go in one at a time, because the id can change between them.
        const std::vector<vector3df> triangle(corners.begin() + t * 3, corners.begin() + t * 3 + 3);
        grid.addTriangles(triangle.data(), 1, filledWriter, spans);
        fillByOutlineWalk(grid, triangle, walkedWriter, walkSpans);
      }
      // The lists are compared as they are, without sorting or removing repeats, so the order of
      // the entries has to match as well. The first cell that differs ends the test.
      for (u32 i = 0; i < filled.size(); ++i) ASSERT_EQ(filled[i], walked[i]) << "cell " << i;
    }
  }
}

TEST(RegularGrid, AWiderMiddleRowIsCoveredOnceAndUntouchedCellsStayEmpty) {
  // Rows 0 and 2 reach cells 3 and 4, row 1 reaches 0 to 4.
  const SRegularGrid grid(aabbox3df(0, 0, 0, 8, 3, 1), 8, 3, 1);
  // The upper edge runs from (4.5, 0.9) to (0.5, 1.5) and crosses y = 1 at x = 4.5 - 4 * 0.1 /
  // 0.6, about 3.83. Row 0 therefore reaches only cells 3 and 4, and row 2 mirrors it. Row 1 holds
  // the corner at x = 0.5 and so spans cells 0 to 4.
  const Cells cells = rasterizeGridTriangle(grid, {4.5f, 0.9f}, {0.5f, 1.5f}, {4.5f, 2.1f}, 7);
  for (s32 y = 0; y < 3; ++y) {
    for (s32 x = 0; x < 8; ++x) {
      SCOPED_TRACE(testing::Message() << "cell " << x << ", " << y);
      const bool covered = y == 1 ? x <= 4 : (x == 3 || x == 4);
      // A copy of the cell's list for the encoder to work on. Encoding drops repeats, so the check
      // asks whether id 7 is in the cell, not how often it was entered, and an empty list gives no
      // bytes.
      std::vector<u32> list = cells[grid.getCellIndex(x, y, 0)];
      std::vector<u8> encoded;
      SCellListEncoder::encode(list, false, encoded);
      EXPECT_EQ(gridBytes(encoded), covered ? "07" : "");
    }
  }
}

TEST(RegularGrid, APointOnTheMaximumCornerLandsInTheLastCellByBoxesToo) {
  const SRegularGrid grid(aabbox3df(0, 0, 0, 4, 4, 2), 4, 4, 2);
  Cells cells = grid.makeCells();
  SRegularGrid::SCellListWriter writer(cells, grid, 5);
  // A box without extent on the grid's maximum corner. Divided by the cell size, 4 would be cell
  // 4, one past the last, so it has to be brought back to cell 3, and along Z from 2 to 1.
  grid.addBoxCells(writer, aabbox3df(4, 4, 2, 4, 4, 2));
  for (u32 i = 0; i < cells.size(); ++i)
    EXPECT_EQ(cells[i], i == grid.getCellIndex(3, 3, 1) ? std::vector<u32>{5} : std::vector<u32>{}) << i;

  Cells boxCells = grid.makeCells();
  SRegularGrid::SCellListWriter boxWriter(boxCells, grid, 6);
  // Spans cells 0 to 1 along X, 2 to 3 along Y and 0 to 1 along Z, eight cells in all.
  grid.addBoxCells(boxWriter, aabbox3df(0.5f, 2.5f, 0.5f, 1.5f, 3.5f, 1.5f));
  // Built with x innermost and z outermost. The marked cells are collected by rising index, so the
  // two lists match only if getCellIndex runs fastest along x, then y, then z.
  std::vector<u32> expected;
  for (s32 z : {0, 1})
    for (s32 y : {2, 3})
      for (s32 x : {0, 1}) expected.push_back(grid.getCellIndex(x, y, z));
  std::vector<u32> marked;
  for (u32 i = 0; i < boxCells.size(); ++i)
    if (!boxCells[i].empty()) marked.push_back(i);
  EXPECT_EQ(marked, expected);
}

TEST(RegularGrid, LocationCodesInterleaveTheCentresCell) {
  struct Case {
    const char* name;
    s32 count;
    aabbox3df box;
    u32 expected;
  };
  // In 0x9C000000 the top four bits, 1001, are y = 2 (10) and x = 1 (01) interleaved with y's bit
  // first, and 11 comes after them. A 1 x 1 grid needs no coordinate bits, so there 11 comes
  // first, giving 0xC0000000. The last two boxes differ in size, but both centres lie in cell (1,
  // 2), so the codes are equal.
  const Case cases[] = {
      {"1 x 1 grid", 1, aabbox3df(0.2f, 0.2f, 0, 0.4f, 0.9f, 1), 0xC0000000u},
      {"cell (1, 2) of 4 x 4", 4, aabbox3df(1.1f, 2.1f, 0, 1.9f, 2.9f, 1), 0x9C000000u},
      {"another record in cell (1, 2)", 4, aabbox3df(1.4f, 2.5f, 0, 1.6f, 2.6f, 1), 0x9C000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SRegularGrid grid(aabbox3df(0, 0, 0, f32(c.count), f32(c.count), 1), c.count, c.count, 1);
    SGridRecord record;
    record.Box = c.box;
    record.computeLocation(grid);
    EXPECT_EQ(record.Location, c.expected);
  }

  // Two of the three codes have the top bit set. Compared as signed numbers they would be negative
  // and sort ahead of 0x10000000, so both checks below would fail.
  std::vector<SGridRecord> records(3);
  records[0].Location = 0xC0000000u;
  records[1].Location = 0x10000000u;
  records[2].Location = 0x9C000000u;
  sortGridRecords(records);
  EXPECT_EQ(records[0].Location, 0x10000000u);
  EXPECT_EQ(records[2].Location, 0xC0000000u) << "unsigned order";
}

TEST(RegularGrid, CellCoordinatesOutsideTheirRangeAreReported) {
  AssertCapture asserts;
  // The two ends of the signed 16-bit range. They pass a check for 0 to 65535, so the value is
  // checked after it has been shifted up by 32768.
  const SRegularGrid::SCellCoord inside(-32768, 32767);
  EXPECT_EQ(inside.getX(), -32768);
  EXPECT_EQ(inside.getY(), 32767);
  EXPECT_TRUE(asserts.empty());
  // Shifted, 32768 becomes 65536, one past the range. Construction still goes on after the report:
  // the low 16 bits of 65536 are 0, which reads back as 0 - 32768 = -32768.
  const SRegularGrid::SCellCoord outsideX(32768, 0);
  EXPECT_EQ(asserts.count("x >= 0 && x < 65536"), 1);
  // Shifted, -32769 becomes -1, just below the range.
  const SRegularGrid::SCellCoord outsideY(0, -32769);
  EXPECT_EQ(asserts.count("y >= 0 && y < 65536"), 1);
  EXPECT_EQ(outsideX.getX(), -32768) << "the low 16 bits are kept";
}

TEST(RegularGrid, CellListsAreEncodedAsTheFirstIdAndTheGapsMinusOne) {
  struct Case {
    std::vector<u32> list;
    const char* bytes;
  };
  // Values up to 254 take one byte. FF announces a two-byte value and FF FF FF a four-byte one,
  // high byte first, so 255 and 65535 have to move up to the next size. The last row is sorted and
  // loses its repeated 9: 7, then 9 - 7 - 1 = 1, then 300 - 9 - 1 = 290, which is 01 22 after an
  // FF.
  const Case cases[] = {
      {{254}, "FE"},
      {{255}, "FF 00 FF"},
      {{65534}, "FF FF FE"},
      {{65535}, "FF FF FF 00 00 FF FF"},
      {{5, 6, 7}, "05 00 00"},
      {{9, 7, 9, 300}, "07 01 FF 01 22"},
  };
  // Taken by value, so encode gets a list of its own to work on and the table stays as written.
  for (Case c : cases) {
    std::vector<u8> out;
    SCellListEncoder::encode(c.list, false, out);
    EXPECT_EQ(gridBytes(out), c.bytes);
  }
}

TEST(RegularGrid, AnUnsortedListPassedAsSortedSkipsTheValueWithAMessage) {
  // With true the encoder relies on the order as given. 5 is written, 3 lies below it and is
  // skipped with the message, the second 5 is a repeat and is dropped silently, and 7 gives 7 - 5
  // - 1 = 1.
  std::vector<u32> list = {5, 3, 5, 7};
  std::vector<u8> out;
  testing::internal::CaptureStdout();
  SCellListEncoder::encode(list, true, out);
  const std::string printed = testing::internal::GetCapturedStdout();
  // The whole output is compared, so this also shows that the message is printed only once.
  EXPECT_EQ(printed, "The data is not sorted in ascendant order!\n");
  EXPECT_EQ(gridBytes(out), "05 01");
}

TEST(RegularGrid, UnusableGridsAreMadeUsableWithALine) {
  struct Case {
    const char* name;
    aabbox3df box;
    s32 counts[3];
    s32 expected[3];
    const char* line;
  };
  // Only the axis at fault falls back to one cell; the other keeps the count it was given.
  const Case cases[] = {
      {"no extent along X", aabbox3df(2, 0, 0, 2, 4, 1), {4, 4, 1}, {1, 4, 1},
       "Grid: the box has no usable extent along X; one cell along it"},
      {"no extent along Y", aabbox3df(0, 3, 0, 4, 3, 1), {4, 4, 1}, {4, 1, 1},
       "Grid: the box has no usable extent along Y; one cell along it"},
      {"no cells along X", aabbox3df(0, 0, 0, 4, 4, 1), {0, 4, 1}, {1, 4, 1}, "Grid: 0 cells along X count as 1"},
      {"negative cells along Y", aabbox3df(0, 0, 0, 4, 4, 1), {4, -2, 1}, {4, 1, 1},
       "Grid: -2 cells along Y count as 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to exist before the grid, because the constructor is what writes the warning.
    LogCapture log;
    const SRegularGrid grid(c.box, c.counts[0], c.counts[1], c.counts[2]);
    EXPECT_EQ(log.count(c.line, ELL_WARNING), 1);
    for (u32 axis = 0; axis < 3; ++axis) EXPECT_EQ(grid.CellCount[axis], c.expected[axis]) << axis;
    // Every point of the box lands in a cell, none divides by zero.
    const Cells cells = rasterizeGridTriangle(grid, {c.box.MinCorner.X, c.box.MinCorner.Y},
                                              {c.box.MaxCorner.X, c.box.MaxCorner.Y},
                                              {c.box.MinCorner.X, c.box.MaxCorner.Y});
    EXPECT_FALSE(gridCellsWith(grid, cells, 3).empty());
    SGridRecord record;
    record.Box = c.box;
    record.computeLocation(grid);
  }
}

TEST(RegularGrid, TrianglesWithANonFiniteCornerAreSkipped) {
  const SRegularGrid grid(aabbox3df(0, 0, 0, 4, 4, 1), 4, 4, 1);
  Cells cells = grid.makeCells();
  SRegularGrid::SCellListWriter writer(cells, grid, 1);
  SRegularGrid::SRowSpans spans(4);
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  // Three triangles of three corners each. The bad corner is the first one in one triangle and the
  // second in the other, and the good triangle comes last, so a skipped triangle must not end the
  // loop.
  const vector3df corners[] = {
      {nan, 1, 0}, {1, 1, 0}, {2, 2, 0},  // NaN
      {0.5f, 0.5f, 0}, {inf, 1, 0}, {1, 2, 0},  // infinite
      {0.5f, 0.5f, 0}, {0.6f, 0.5f, 0}, {0.5f, 0.6f, 0},  // fine
  };
  // The 3 counts triangles, not corners, and the result is the number of triangles skipped.
  EXPECT_EQ(grid.addTriangles(corners, 3, writer, spans), 2u);
  EXPECT_EQ(gridCellsWith(grid, cells, 1), (CellList{{0, 0}}));
}

// ---- from a batch mesh ----

class RegularGridMeshTest : public testing::Test {
 protected:
  void SetUp() override {
    // A recording driver stands in for a real one, and the buffers and the renderer of these tests
    // are made through it.
    mDriver = new video::test::CRecordingDriver(true);
    // The shader reads one attribute, a position of three floats, which matches the position
    // streams the helpers below set up.
    video::IShaderPtr shader = video::test::makeTableShader(
        7, "grid", {}, {video::SShaderVertexAttribute("position", video::EVA_POSITION, video::EVCT_FLOAT, 3, 0)});
    mRenderer = video::test::makeTableRenderer(mDriver.get(), "opaque", {{"t", {{shader}}}});
  }
  // Lets go of the renderer while mDriver still holds the driver it was made with.
  void TearDown() override { mRenderer = nullptr; }

  video::IBufferPtr buffer(u16 kind, const void* data, u32 size) {
    return video::test::makeBatchTestBuffer(mDriver.get(), kind, data, size);
  }
  // One segment a triangle, built into a batch mesh.
  bool build(scene::CBatchMesh<>& mesh, const video::CVertexStreamsPtr& streams, u32 triangles) {
    // The indices simply count up, so triangle t uses vertices 3t to 3t + 2 and no vertex is
    // shared between segments.
    std::vector<u16> indices;
    // The counter is 16 bits wide, so triangles * 3 has to stay at 65535 or below, that is at most
    // 21845 triangles. Beyond that the counter would wrap to 0 and the loop would not end.
    for (u16 i = 0; i < triangles * 3; ++i) indices.push_back(i);
    std::vector<scene::SBatchDescription> descriptions(1);
    descriptions[0].Material = video::CMaterial::allocate(mRenderer, "m");
    descriptions[0].MeshBuffer = new scene::CMeshBuffer(
        streams, video::CPrimitiveStream(buffer(video::EBK_INDEX_DATA, indices.data(), u32(indices.size() * 2)), 0,
                                         u32(indices.size()), 0, triangles * 3, video::EIT_16BIT,
                                         video::EPT_TRIANGLES));
    for (u32 t = 0; t < triangles; ++t) {
      scene::SSegmentRecord record;
      record.Id = t;
      // Segment t covers three vertices and three indices, both starting at 3t, and its id is its
      // place in the batch.
      record.Info.VertexStart = t * 3;
      record.Info.VertexCount = 3;
      record.Info.IndexStart = t * 3;
      record.Info.IndexCount = 3;
      record.Info.Flags = scene::ESF_ENABLED | scene::ESF_GRID;
      // Each record needs a box allocated for it before the next line can write one through the
      // pointer.
      record.Info.BoundingBox = scene::allocateSegmentBox();
      *record.Info.BoundingBox = aabbox3df(0, 0, 0, 1, 1, 1);
      descriptions[0].Segments.push_back(record);
    }
    return mesh.buildBatches(descriptions, triangles, mDriver.get(), scene::SBatchBufferConfig(0, 1, false));
  }
  // Positions as tightly packed floats: four bytes a value and three values a vertex.
  video::CVertexStreamsPtr floatStreams(const std::vector<f32>& xyz) {
    video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
    streams->setupStreams(buffer(video::EBK_VERTEX_DATA, xyz.data(), u32(xyz.size() * 4)), 1);
    streams->setVertexCount(u32(xyz.size() / 3));
    return streams;
  }
  // Positions as three 16-bit numbers, so six bytes from one vertex to the next. No scale is set
  // here; a test that wants the positions to be decoded sets it on the returned streams.
  video::CVertexStreamsPtr shortStreams(const std::vector<s16>& xyz) {
    video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
    video::SVertexStream position{.Buffer = buffer(video::EBK_VERTEX_DATA, xyz.data(), u32(xyz.size() * 2)),
                                  .ValueType = video::EVAVT_SHORT,
                                  .ArraySize = 3,
                                  .Stride = 6};
    streams->setStream(0, position);
    streams->setVertexCount(u32(xyz.size() / 3));
    return streams;
  }

  // Declared before the renderer, so it is destroyed after it.
  boost::intrusive_ptr<video::test::CRecordingDriver> mDriver;
  video::CMaterialRendererPtr mRenderer;
};

TEST_F(RegularGridMeshTest, TheExactMethodEntersALinkedSegmentsTrianglesUnderTheRecordsId) {
  // Segment 0 lies in cell (0, 0), segment 1 (linked to 0) in cell (3, 2),
  // and segment 2 has a NaN corner.
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  scene::CBatchMesh<> mesh;
  ASSERT_TRUE(build(mesh,
                    floatStreams({0.2f, 0.2f, 0, 0.8f, 0.2f, 0, 0.2f, 0.8f, 0,  //
                                  3.2f, 2.2f, 0, 3.8f, 2.2f, 0, 3.2f, 2.8f, 0,  //
                                  nan, 1, 0, 1, 1, 0, 1, 2, 0}),
                    3));
  const SRegularGrid grid(aabbox3df(0, 0, 0, 4, 4, 1), 4, 4, 1);
  Cells cells = grid.makeCells();
  // Records exist for segments 0 and 2 only. Segment 1 has none and can reach the cells only
  // through the link from segment 0.
  std::vector<SGridRecord> records(2);
  records[0].SegmentId = 0;
  records[0].Box = aabbox3df(0.2f, 0.2f, 0, 0.8f, 0.8f, 0);
  records[1].SegmentId = 2;
  records[1].Box = aabbox3df(1, 1, 0, 1, 2, 0);
  // Indexed by segment id: segment 0 brings segment 1 along, the other two bring nothing.
  const std::vector<std::vector<u32>> links = {{1}, {}, {}};
  LogCapture log;
  testing::internal::CaptureStdout();
  fillCellsExact(mesh, records, &links, grid, cells);
  const std::string printed = testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 can match only at the very start, so this checks what the
  // output begins with and lets more text follow.
  EXPECT_EQ(printed.rfind("Building the grid cells using the precise method, this may take a while!\n", 0), 0u);
  // Cell (3, 2) holds segment 1's triangle, entered under the id of the record that links to it.
  EXPECT_EQ(gridCellsWith(grid, cells, 0), (CellList{{0, 0}, {3, 2}}));
  EXPECT_TRUE(gridCellsWith(grid, cells, 2).empty());
  EXPECT_EQ(log.count("Grid: segment 2: 1 triangles with a non-finite corner skipped", ELL_WARNING), 1);
  // Filling the cells also gives the records their location codes, taken from the centre of the
  // box, here (0.5, 0.5).
  EXPECT_EQ(records[0].Location, 0x0C000000u) << "cell (0, 0) of a 4 x 4 grid";
}

TEST_F(RegularGridMeshTest, IndicesReachingPastTheSegmentsOwnVerticesEnterThoseVerticesCells) {
  // Segment 0 owns vertices 0-2, a triangle over cells 0 to 2 of row 0, and
  // also draws segment 1's vertices 3-5, which lie in cell (3, 2). Segment 2
  // owns vertices 6-8 in cell (1, 3) and draws only segment 1's vertices.
  // Segment 3 owns vertices 9-12, three in cell (1, 3) and a NaN one it
  // never draws.
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  // Fifteen indices for five triangles: two for segment 0 and one for each of the others. The run
  // 3, 4, 5 appears three times, since segments 0, 1 and 2 all draw those vertices.
  const std::vector<u32> indices = {0, 1, 2, 3, 4, 5, 3, 4, 5, 3, 4, 5, 9, 10, 11};
  // Segment 0 owns three vertices but has six indices, and segment 3 owns four vertices but draws
  // three. The vertex range therefore does not tell which vertices a segment uses; only the
  // indices do.
  const u32 vertexStarts[4] = {0, 3, 6, 9}, vertexCounts[4] = {3, 3, 3, 4}, indexStarts[4] = {0, 6, 9, 12},
            indexCounts[4] = {6, 3, 3, 3};
  for (const video::E_INDEX_TYPE type : {video::EIT_16BIT, video::EIT_32BIT}) {
    SCOPED_TRACE(type == video::EIT_16BIT ? "16-bit indices" : "32-bit indices");
    std::vector<u8> bytes;
    for (u32 index : indices) {
      const u8* at = reinterpret_cast<const u8*>(&index);
      // Taking the first two bytes gives the 16-bit index because the low half of a number comes
      // first on a little-endian machine. The indices stay far below 65536, so nothing is lost.
      bytes.insert(bytes.end(), at, at + (type == video::EIT_16BIT ? 2 : 4));
    }
    std::vector<scene::SBatchDescription> descriptions(1);
    descriptions[0].Material = video::CMaterial::allocate(mRenderer, "m");
    descriptions[0].MeshBuffer = new scene::CMeshBuffer(
        floatStreams({0.5f, 0.5f, 0, 2.5f, 0.6f, 0, 0.6f, 0.9f, 0,  //
                      3.2f, 2.2f, 0, 3.8f, 2.2f, 0, 3.2f, 2.8f, 0,  //
                      1.2f, 3.2f, 0, 1.8f, 3.2f, 0, 1.2f, 3.8f, 0,  //
                      1.2f, 3.2f, 0, 1.8f, 3.2f, 0, 1.2f, 3.8f, 0, nan, 3.5f, 0}),
        video::CPrimitiveStream(buffer(video::EBK_INDEX_DATA, bytes.data(), u32(bytes.size())), 0, 15, 0, 13, type,
                                video::EPT_TRIANGLES));
    for (u32 s = 0; s < 4; ++s) {
      scene::SSegmentRecord record;
      record.Id = s;
      record.Info.VertexStart = vertexStarts[s];
      record.Info.VertexCount = vertexCounts[s];
      record.Info.IndexStart = indexStarts[s];
      record.Info.IndexCount = indexCounts[s];
      record.Info.Flags = scene::ESF_ENABLED | scene::ESF_GRID;
      record.Info.BoundingBox = scene::allocateSegmentBox();
      *record.Info.BoundingBox = aabbox3df(0, 0, 0, 4, 4, 0);
      descriptions[0].Segments.push_back(record);
    }
    scene::CBatchMesh<> mesh;
    ASSERT_TRUE(mesh.buildBatches(descriptions, 4, mDriver.get(), scene::SBatchBufferConfig(0, 1, false)));
    const SRegularGrid grid(aabbox3df(0, 0, 0, 4, 4, 1), 4, 4, 1);
    Cells cells = grid.makeCells();
    // One set of row spans, four rows for the four cells along Y, is reused for all the segments,
    // while each segment gets a writer with its own id.
    SRegularGrid::SRowSpans spans(4);
    LogCapture log;
    for (u32 s = 0; s < 4; ++s) {
      SRegularGrid::SCellListWriter writer(cells, grid, s);
      EXPECT_TRUE(addSegmentTriangles(mesh, s, grid, writer, spans));
    }
    EXPECT_EQ(gridCellsWith(grid, cells, 0), (CellList{{0, 0}, {1, 0}, {2, 0}, {3, 2}}));
    EXPECT_EQ(gridCellsWith(grid, cells, 1), (CellList{{3, 2}}));
    EXPECT_EQ(gridCellsWith(grid, cells, 2), (CellList{{3, 2}})) << "not the cell of its own vertices";
    // Checked on the raw list, without sorting or removing repeats: the ids stand in the order in
    // which the segments were added.
    EXPECT_EQ(cells[grid.getCellIndex(3, 2, 0)], (std::vector<u32>{0, 1, 2})) << "one entry a segment";
    EXPECT_EQ(gridCellsWith(grid, cells, 3), (CellList{{1, 3}}));
    EXPECT_EQ(log.count("Grid: segment 3: 1 triangles with a non-finite corner skipped", ELL_WARNING), 0)
        << "the NaN vertex is never drawn";
  }
}

TEST_F(RegularGridMeshTest, SixteenBitPositionsAreDecodedWithTheirScaleAndRefusedWithoutOne) {
  const SRegularGrid grid(aabbox3df(0, 0, 0, 4, 4, 1), 4, 4, 1);
  for (bool withScale : {true, false}) {
    SCOPED_TRACE(withScale ? "with a scale" : "without a scale");
    // With the scale of 0.25 and no offset, the corners 10 and 12 become 2.5 and 3. The 3 lies on
    // a cell edge and counts as cell 3. The long side passes through (2.75, 2.75), so cell (3, 3)
    // is not touched.
    video::CVertexStreamsPtr streams = shortStreams({10, 10, 0, 12, 10, 0, 10, 12, 0});
    if (withScale) streams->setPositionQuantization(vector3df(0.25f, 0.25f, 1), vector3df(0, 0, 0));
    scene::CBatchMesh<> mesh;
    ASSERT_TRUE(build(mesh, streams, 1));
    Cells cells = grid.makeCells();
    SRegularGrid::SCellListWriter writer(cells, grid, 0);
    SRegularGrid::SRowSpans spans(4);
    LogCapture log;
    // Without a scale the stored numbers cannot be turned into positions, so the call answers
    // false, logs an error and enters nothing into the cells.
    EXPECT_EQ(addSegmentTriangles(mesh, 0, grid, writer, spans), withScale);
    if (withScale) {
      EXPECT_EQ(gridCellsWith(grid, cells, 0), (CellList{{2, 2}, {3, 2}, {2, 3}})) << "(2.5, 2.5) to (3, 3)";
    } else {
      EXPECT_EQ(log.count("Grid: segment 0: 16-bit positions without a scale and offset", ELL_ERROR), 1);
      EXPECT_TRUE(gridCellsWith(grid, cells, 0).empty());
    }
  }
}

}  // namespace
}  // namespace orvane::core::test
