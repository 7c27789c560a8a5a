// The keyframe grids' cell helpers.
#include "EffectsWindow/KeyGridCells.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <wx/grid.h>

#include "tbx/core/numberFormat.h"

long KeyCellInt(const wxGrid* grid, int row, int col) {
  const std::string text = grid->GetCellValue(row, col).utf8_string();
  return std::strtol(text.c_str(), nullptr, 10);
}

float KeyCellFloat(const wxGrid* grid, int row, int col) {
  const std::string text = grid->GetCellValue(row, col).utf8_string();
  const float value = tbx::ParseFloat(text.c_str());
  if (std::isnan(value)) return 0.0f;
  return std::isinf(value) ? std::copysign(std::numeric_limits<float>::max(), value) : value;
}

void SwapKeyCells(wxGrid* grid, int rowA, int rowB, int first, int last) {
  for (int col = first; col <= last; ++col) {
    const wxString a = grid->GetCellValue(rowA, col);
    grid->SetCellValue(rowA, col, grid->GetCellValue(rowB, col));
    grid->SetCellValue(rowB, col, a);
  }
}

void CopyKeyRow(wxGrid* grid, int from, int to, int cols) {
  for (int col = 0; col < cols; ++col) grid->SetCellValue(to, col, grid->GetCellValue(from, col));
}

wxArrayInt KeyRowsToEdit(wxGrid* grid) {
  wxArrayInt rows = grid->GetSelectedRows();
  if (rows.empty()) {
    grid->SelectRow(grid->GetGridCursorRow(), false);
    rows = grid->GetSelectedRows();
  }
  return rows;
}

void KeepFreeKeyRow(wxGrid* grid, int keys) {
  if (keys >= grid->GetNumberRows()) grid->AppendRows(keys - grid->GetNumberRows() + 1);
}
