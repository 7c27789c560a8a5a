// The keyframe grids' cell helpers.
#include "EffectsWindow/KeyGridCells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <wx/grid.h>

#include "tbx/core/numberFormat.h"

// Keeps a number beside each grid text and provides the row commands that the keyframe dialogs
// share. Writes go through SetValue, which stores the text and its parsed number together, so
// KeyCellFloat can answer without parsing. Changes to the table's shape go to the base table first
// and then bring the numbers into line with it. The row commands work through the grid's cell
// calls, so they keep both forms in step, and they hand the new key count back to the caller where
// it changes.
CKeyGridTable::CKeyGridTable(int rows, int cols)
    : wxGridStringTable(rows, cols),
      m_numbers(static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(std::max(cols, 0)), 0.0f),
      m_cols(static_cast<size_t>(std::max(cols, 0))) {}

void CKeyGridTable::SetValue(int row, int col, const wxString& value) {
  wxGridStringTable::SetValue(row, col, value);
  if (row < 0 || col < 0 || static_cast<size_t>(col) >= m_cols) return;
  // With 4 columns, row 2, column 3 is entry 2 * 4 + 3 = 11.
  const size_t index = static_cast<size_t>(row) * m_cols + static_cast<size_t>(col);
  if (index < m_numbers.size()) m_numbers[index] = KeyTextFloat(value);
}

void CKeyGridTable::Clear() {
  wxGridStringTable::Clear();
  std::fill(m_numbers.begin(), m_numbers.end(), 0.0f);
}

// Rows below the insertion point shift, so the numbers are read again from the texts once the base
// table has its new shape.
bool CKeyGridTable::InsertRows(size_t pos, size_t numRows) {
  const bool done = wxGridStringTable::InsertRows(pos, numRows);
  ReadAllNumbers();
  return done;
}

bool CKeyGridTable::AppendRows(size_t numRows) {
  const bool done = wxGridStringTable::AppendRows(numRows);
  // New rows are empty, which reads as 0.
  m_numbers.resize(static_cast<size_t>(GetNumberRows()) * m_cols, 0.0f);
  return done;
}

bool CKeyGridTable::DeleteRows(size_t pos, size_t numRows) {
  const bool done = wxGridStringTable::DeleteRows(pos, numRows);
  ReadAllNumbers();
  return done;
}

// A new column count changes where each row starts in m_numbers, so m_cols and all the numbers
// must be renewed together.
bool CKeyGridTable::InsertCols(size_t pos, size_t numCols) {
  const bool done = wxGridStringTable::InsertCols(pos, numCols);
  ReadAllNumbers();
  return done;
}

bool CKeyGridTable::AppendCols(size_t numCols) {
  const bool done = wxGridStringTable::AppendCols(numCols);
  ReadAllNumbers();
  return done;
}

bool CKeyGridTable::DeleteCols(size_t pos, size_t numCols) {
  const bool done = wxGridStringTable::DeleteCols(pos, numCols);
  ReadAllNumbers();
  return done;
}

// Takes its sizes from the base table, so it must run after the base has changed.
void CKeyGridTable::ReadAllNumbers() {
  const int rows = GetNumberRows(), cols = GetNumberCols();
  m_cols = static_cast<size_t>(cols);
  m_numbers.assign(static_cast<size_t>(rows) * m_cols, 0.0f);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col)
      m_numbers[static_cast<size_t>(row) * m_cols + static_cast<size_t>(col)] =
          KeyTextFloat(GetValue(row, col));
}

const CKeyGridTable* KeyGridTable(const wxGrid* grid) {
  return dynamic_cast<const CKeyGridTable*>(grid->GetTable());
}

float KeyTextFloat(const wxString& text) {
  const float value = tbx::ParseFloat(text.utf8_string().c_str());
  // Keeps NaN and infinity out of the keys: NaN would defeat the comparisons used to clamp times,
  // and copysign keeps the sign of an infinite value.
  if (std::isnan(value)) return 0.0f;
  return std::isinf(value) ? std::copysign(std::numeric_limits<float>::max(), value) : value;
}

long KeyCellInt(const wxGrid* grid, int row, int col) {
  const std::string text = grid->GetCellValue(row, col).utf8_string();
  return std::strtol(text.c_str(), nullptr, 10);
}

float KeyCellFloat(const wxGrid* grid, int row, int col) {
  if (const CKeyGridTable* table = KeyGridTable(grid)) return table->GetNumber(row, col);
  return KeyTextFloat(grid->GetCellValue(row, col));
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
    // Selecting the row also shows the user which key the command acts on; the selection is then
    // read again to return it.
    grid->SelectRow(grid->GetGridCursorRow(), false);
    rows = grid->GetSelectedRows();
  }
  return rows;
}

void KeepFreeKeyRow(wxGrid* grid, int keys) {
  // With 17 rows and 20 keys this adds 20 - 17 + 1 = 4 rows, giving 21; with a free row already
  // there it adds none.
  if (keys >= grid->GetNumberRows()) grid->AppendRows(keys - grid->GetNumberRows() + 1);
}

void MoveKeyRowsUp(wxGrid* grid, int keyCount, int lastColumn, const KeyRowRewritten& rewritten) {
  const wxArrayInt rows = KeyRowsToEdit(grid);
  bool first = true;
  for (size_t i = rows.size(); i-- > 0;) {
    const int row = rows[i];
    // Row 3 is the first that may move, since row 2 would change places with fixed key 1. Rows
    // from keyCount on hold no key.
    if (row < 3 || row >= keyCount) continue;
    SwapKeyCells(grid, row, row - 1, 1, lastColumn);
    if (rewritten) {
      rewritten(row - 1, true);
      rewritten(row, true);
    }
    // The first moved row replaces the old selection and later ones add to it. The loop is
    // unaffected, because rows is a copy.
    grid->SelectRow(row - 1, !first);
    first = false;
  }
  grid->ForceRefresh();
}

void MoveKeyRowsDown(wxGrid* grid, int keyCount, int lastColumn, bool lastFirst,
                     const KeyRowRewritten& rewritten) {
  const wxArrayInt rows = KeyRowsToEdit(grid);
  bool first = true;
  for (size_t n = 0; n < rows.size(); ++n) {
    const int row = rows[lastFirst ? rows.size() - 1 - n : n];
    // The last key has no key below it to change places with, so it stays.
    if (row < 2 || row >= keyCount - 1) continue;
    SwapKeyCells(grid, row, row + 1, 1, lastColumn);
    if (rewritten) {
      rewritten(row + 1, true);
      rewritten(row, true);
    }
    grid->SelectRow(row + 1, !first);
    first = false;
  }
  grid->ForceRefresh();
}

int DeleteKeyRows(wxGrid* grid, int keyCount, int columns, const KeyRowRewritten& rewritten) {
  const wxArrayInt rows = KeyRowsToEdit(grid);
  grid->ClearSelection();
  for (size_t i = rows.size(); i-- > 0;) {
    const int row = rows[i];
    if (row < 2 || row >= keyCount) continue;
    // With 5 keys, deleting row 3 copies row 4 to 3 and row 5 to 4. The free row 5 is what blanks
    // the old last key, so it must exist; row 4 is then reported as holding no key.
    for (int s = row; s < keyCount; ++s) {
      CopyKeyRow(grid, s + 1, s, columns);
      if (rewritten) rewritten(s, s < keyCount - 1);
    }
    --keyCount;
    // After the last key is deleted, the selection falls back to the new last key.
    grid->SelectRow(std::min(row, keyCount - 1), false);
  }
  grid->ForceRefresh();
  return keyCount;
}

int CloneKeyRows(wxGrid* grid, int keyCount, int columns, const KeyRowRewritten& rewritten) {
  const wxArrayInt rows = KeyRowsToEdit(grid);
  bool first = true;
  for (size_t i = rows.size(); i-- > 0;) {
    const int row = rows[i];
    if (row < 1 || row >= keyCount) continue;
    // The last key moves one row down: that row must exist.
    KeepFreeKeyRow(grid, keyCount);
    // Copies from the bottom up so that no row is overwritten before it has been copied. With 3
    // keys, cloning row 1 copies row 2 to 3, then row 1 to 2; the clone has the same time as its
    // source.
    for (int s = keyCount; s > row; --s) {
      CopyKeyRow(grid, s - 1, s, columns);
      if (rewritten) rewritten(s, true);
    }
    grid->SelectRow(row + 1, first);
    first = false;
    ++keyCount;
    KeepFreeKeyRow(grid, keyCount);
  }
  grid->ForceRefresh();
  return keyCount;
}

// The count stops at the grid's end when no time is empty; a gap in the times ends it even if
// later rows are filled.
int CountTimedKeyRows(const wxGrid* grid) {
  int count = 0;
  while (count < grid->GetNumberRows() && !grid->GetCellValue(count, 0).empty()) ++count;
  return count;
}
