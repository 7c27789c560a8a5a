// Reading and moving the cells of the keyframe dialogs' grids. Numbers are
// read with a point whatever the user's locale; text that does not start
// with a number reads as 0.
#pragma once

#include <functional>
#include <vector>

#include <wx/dynarray.h>
#include <wx/grid.h>

// The keyframe grids' table: the texts as a string table holds them, and
// beside them each cell read as KeyCellFloat reads it, worked out when the
// cell is written (by the grid's editor or SetCellValue alike), so a dialog
// reads its keys without going through text.
class CKeyGridTable : public wxGridStringTable {
 public:
  CKeyGridTable(int rows, int cols);

  // The cell's number; 0 outside the table.
  float GetNumber(int row, int col) const {
    if (row < 0 || col < 0 || static_cast<size_t>(col) >= m_cols) return 0.0f;
    const size_t index = static_cast<size_t>(row) * m_cols + static_cast<size_t>(col);
    return index < m_numbers.size() ? m_numbers[index] : 0.0f;
  }

  void SetValue(int row, int col, const wxString& value) override;
  void Clear() override;
  bool InsertRows(size_t pos, size_t numRows) override;
  bool AppendRows(size_t numRows) override;
  bool DeleteRows(size_t pos, size_t numRows) override;
  bool InsertCols(size_t pos, size_t numCols) override;
  bool AppendCols(size_t numCols) override;
  bool DeleteCols(size_t pos, size_t numCols) override;

 private:
  // Works every number out again from the texts.
  void ReadAllNumbers();

  // Row by row, m_cols to a row.
  std::vector<float> m_numbers;
  size_t m_cols = 0;
};

// The grid's key table, or null when the grid has another table.
const CKeyGridTable* KeyGridTable(const wxGrid* grid);
// A text read as a key cell's number (see KeyCellFloat).
float KeyTextFloat(const wxString& text);

// The cell read as a base-10 integer, stopping at the first character that
// is not a digit (out-of-range values are held at the long's limits).
long KeyCellInt(const wxGrid* grid, int row, int col);
// The cell read as a floating-point number; "nan" reads as 0, numbers
// beyond a float as the largest float of their sign.
float KeyCellFloat(const wxGrid* grid, int row, int col);
// Exchanges the texts of columns first..last between two rows.
void SwapKeyCells(wxGrid* grid, int rowA, int rowB, int first, int last);
// Copies the texts of the first `cols` columns of one row into another.
void CopyKeyRow(wxGrid* grid, int from, int to, int cols);
// The grid's selected rows; when none is selected, the cursor's row, which
// is then selected.
wxArrayInt KeyRowsToEdit(wxGrid* grid);
// Appends rows until one free row follows the first `keys` rows.
void KeepFreeKeyRow(wxGrid* grid, int keys);

// The keyframe dialogs' row commands. They act on the selected rows (the
// cursor's row, then selected, when none is) in the selection's order,
// unsorted; rows 0 and 1 hold the two fixed keys, which never move or go,
// and row 0 is never cloned. Each row whose texts a command rewrote is
// handed to `rewritten` with whether it still holds a key.
using KeyRowRewritten = std::function<void(int row, bool holdsKey)>;
// Exchanges the value columns 1..lastColumn of each key row from 3 on with
// the row above (times stay), visiting the selection from its last entry to
// its first; the moved-to rows become the selection.
void MoveKeyRowsUp(wxGrid* grid, int keyCount, int lastColumn, const KeyRowRewritten& rewritten = {});
// The same downwards for each key row from 2 on but the last, visiting the
// selection from its first entry to its last or, with lastFirst, from its
// last to its first.
void MoveKeyRowsDown(wxGrid* grid, int keyCount, int lastColumn, bool lastFirst,
                     const KeyRowRewritten& rewritten = {});
// Deletes each key row from 2 on (the first `columns` columns of the rows
// below move up), visiting the selection from its last entry to its first;
// returns the key count left.
int DeleteKeyRows(wxGrid* grid, int keyCount, int columns, const KeyRowRewritten& rewritten = {});
// Clones each key row from 1 on into the row below it (the rows below move
// down), visiting the selection from its last entry to its first; a free
// row stays below the keys. Returns the key count.
int CloneKeyRows(wxGrid* grid, int keyCount, int columns, const KeyRowRewritten& rewritten = {});
// The rows from the top down to the first empty time cell.
int CountTimedKeyRows(const wxGrid* grid);
