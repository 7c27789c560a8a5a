// The keyframe grids' table: each cell's number follows its text through
// every write and through rows inserted, appended and deleted, read as the
// key cells are read (text that does not start with a number is 0, "nan" is
// 0, numbers beyond a float are the largest float of their sign).
#include <limits>

#include <gtest/gtest.h>

#include "EffectsWindow/KeyGridCells.h"

namespace {

TEST(KeyGridTable, ACellsNumberIsItsTextReadAsAKeyCell) {
  const float huge = std::numeric_limits<float>::max();
  const struct {
    const char* text;
    float number;
  } cases[] = {
      {"12.7", 12.7f}, {"-5", -5.0f},  {"1.5e2", 150.0f}, {"", 0.0f},     {"abc", 0.0f},
      {"nan", 0.0f},   {"1e40", huge}, {"-1e40", -huge},  {"33x", 33.0f},
  };
  CKeyGridTable table(2, 5);
  for (const auto& c : cases) {
    table.SetValue(1, 3, c.text);
    EXPECT_EQ(table.GetNumber(1, 3), c.number) << '"' << c.text << '"';
    EXPECT_EQ(table.GetNumber(1, 3), KeyTextFloat(c.text)) << '"' << c.text << '"';
  }
  // Outside the table there is nothing to read.
  EXPECT_EQ(table.GetNumber(2, 0), 0.0f);
  EXPECT_EQ(table.GetNumber(0, 5), 0.0f);
  EXPECT_EQ(table.GetNumber(-1, 0), 0.0f);
}

TEST(KeyGridTable, NumbersStayWithTheirRowsWhenRowsComeAndGo) {
  CKeyGridTable table(3, 2);
  for (int row = 0; row < 3; ++row) {
    table.SetValue(row, 0, wxString::Format("%d", row * 10));
    table.SetValue(row, 1, wxString::Format("%d.5", row));
  }
  table.InsertRows(1, 1);  // rows 0, new, 1, 2
  table.SetValue(1, 0, "99");
  table.AppendRows(2);  // ... then two empty rows
  ASSERT_EQ(table.GetNumberRows(), 6);
  const float afterInsert[6][2] = {{0, 0.5f}, {99, 0}, {10, 1.5f}, {20, 2.5f}, {0, 0}, {0, 0}};
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 2; ++col)
      EXPECT_EQ(table.GetNumber(row, col), afterInsert[row][col]) << row << col;
  table.DeleteRows(0, 2);  // rows 1, 2, empty, empty
  const float afterDelete[4][2] = {{10, 1.5f}, {20, 2.5f}, {0, 0}, {0, 0}};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 2; ++col)
      EXPECT_EQ(table.GetNumber(row, col), afterDelete[row][col]) << row << col;
  table.Clear();
  EXPECT_EQ(table.GetNumber(0, 0), 0.0f);
  EXPECT_EQ(table.GetNumber(1, 1), 0.0f);
}

}  // namespace
