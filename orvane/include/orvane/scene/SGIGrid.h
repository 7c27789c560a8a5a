// A square lighting grid of the global-illumination baker as it is handed
// around: its cells (12 bytes each, three 32-bit values) and its size. The
// view owns nothing; SGIGridCells is a grid with cells of its own.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

struct SGIGrid {
  static constexpr u32 CELL_BYTES = 12;
  // side x side must fit the 16-bit cell count.
  static constexpr u32 MAX_SIDE = 255;

  u8* cells = nullptr;
  u16 side = 0;
  // side x side.
  u16 cellCount = 0;

  // Copies this view's cellCount cells from the source's cells (only those
  // of the source are read); the caller makes sure both hold that many.
  void copyCells(const SGIGrid& source) const {
    if (cellCount > 0) std::memcpy(cells, source.cells, size_t(cellCount) * CELL_BYTES);
  }
};

// A grid that owns its cells.
struct SGIGridCells {
  std::unique_ptr<u8[]> array;
  SGIGrid view;

  // Replaces the cells by side x side zero cells (none for side 0). A side
  // above SGIGrid::MAX_SIDE is refused: the grid is left empty and false
  // answered.
  bool reset(u32 side) {
    array.reset();
    view = SGIGrid();
    if (side > SGIGrid::MAX_SIDE) return false;
    const u32 count = side * side;
    if (count > 0) array = std::make_unique<u8[]>(size_t(count) * SGIGrid::CELL_BYTES);
    view = {array.get(), u16(side), u16(count)};
    return true;
  }
  // Cells of their own holding a copy of the source's.
  void copyFrom(const SGIGrid& source) {
    reset(source.side);
    view.copyCells(source);
  }
};

}  // namespace orvane::scene
