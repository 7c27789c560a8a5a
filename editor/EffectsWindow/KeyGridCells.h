// Reading and moving the cells of the keyframe dialogs' grids. Numbers are
// read with a point whatever the user's locale; text that does not start
// with a number reads as 0.
#pragma once

#include <wx/dynarray.h>

class wxGrid;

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
