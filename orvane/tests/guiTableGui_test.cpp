// The table on a real window of the engine device under a window manager:
// filled, saved to a GUI file and read back, its header clicked through the
// framework's event manager, and the sorted rows read back from the frame,
// which is saved as a screenshot with the header and both scroll bars.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/CGUITable.h"
#include "guiWindowTestSupport.h"
#include "orvane/gui/IGUIScrollBar.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/gui/IGUITable.h"
#include "testSupport.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using video::SColor;
using video::test::CGLWindowWorld;

// Text pixels of the rectangle drawn in a reddish or a bluish ink: a channel
// well above the other.
struct SInk {
  int Red = 0;
  int Blue = 0;
};

SInk inkIn(const std::vector<u32>& pixels, const Rect& r) {
  SInk ink;
  for (s32 y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
    for (s32 x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x) {
      const u32 rgb = test::rgbAt(pixels, x, y);
      const int red = static_cast<int>(rgb >> 16), blue = static_cast<int>(rgb & 0xFF);
      if (red > blue + 60) ++ink.Red;
      if (blue > red + 60) ++ink.Blue;
    }
  return ink;
}

TEST(GUITableGui, AHeaderClickSortsTheTableAndTheFirstRowShowsTheTextThatSortsFirst) {
  test::runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    lanthorn::test::ScopedTempDir folder("lanthorn-gui-table");
    const std::string file = (folder.path() / "table.xml").string();
    const SColor red(255, 220, 0, 0), blue(255, 0, 0, 220), gray(255, 90, 90, 90);
    {
      IGUITablePtr table = environment->addTable(Rect(40, 40, 340, 220), nullptr, 30, true);
      table->addColumn(L"Harbour");
      table->addColumn(L"Berths");
      table->setColumnOrdering(0, EGCO_FLIP_ASCENDING_DESCENDING);
      const wchar_t* harbours[] = {L"zebra quay", L"anchor bay", L"mole", L"kelp point", L"lighthouse",
                                   L"ferry dock", L"quayside", L"tug basin", L"crane yard", L"buoy reach"};
      for (u32 i = 0; i < 10; ++i) {
        const u32 row = table->addRow(table->getRowCount());
        table->setCellText(row, 0, harbours[i], i == 0 ? blue : i == 1 ? red : gray);
        table->setCellText(row, 1, std::to_wstring(10 + i).c_str(), gray);
      }
      // Wider than the table: both scroll bars show.
      table->setColumnWidth(0, 200);
      table->setColumnWidth(1, 200);
      ASSERT_TRUE(environment->saveGUI(file.c_str()));
      environment->clear();
    }
    ASSERT_TRUE(environment->loadGUI(file.c_str()));
    auto* table = dynamic_cast<CGUITable*>(environment->findElementById(30).get());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getRowCount(), 10u);
    ASSERT_EQ(table->getColumnOrdering(0), EGCO_FLIP_ASCENDING_DESCENDING);
    EXPECT_STREQ(table->getCellText(0, 0), L"zebra quay");
    ASSERT_TRUE(table->getVerticalScrollBar()->isVisible());
    ASSERT_TRUE(table->getHorizontalScrollBar()->isVisible());

    const s32 rowHeight = table->getItemHeight();
    ASSERT_GT(rowHeight, 0);
    // Row 0 is drawn below the header, inside column 0's paddings.
    const s32 firstRowTop = 40 + 1 + rowHeight + 1;
    const Rect firstRow(41 + 5, firstRowTop, 41 + 200 - 5, firstRowTop + rowHeight);
    const std::vector<u32> before = test::drawControlsFrame(driver, environment, "GUITableGui.UnsortedTable.ppm");
    const SInk unsorted = inkIn(before, firstRow);
    EXPECT_GT(unsorted.Blue, 10) << "zebra quay, in blue, comes first as added";
    EXPECT_EQ(unsorted.Red, 0);

    test::CGuiEventLog events;
    const s32 headerY = 40 + 1 + rowHeight / 2;
    test::sendMouse(tbx::IET_MOUSE_MOVED, 120, headerY);
    test::sendMouse(tbx::IET_MOUSE_BTN_DOWN, 120, headerY);
    test::sendMouse(tbx::IET_MOUSE_BTN_UP, 120, headerY);
    EXPECT_EQ(table->getActiveColumnOrdering(), EGOM_ASCENDING);
    EXPECT_STREQ(table->getCellText(0, 0), L"anchor bay");
    EXPECT_STREQ(table->getCellText(9, 0), L"zebra quay");
    EXPECT_EQ(events.count(EGEK_TABLE_CHANGED), 0) << "a header click selects no row";

    const std::vector<u32> after =
        test::drawControlsFrame(driver, environment, "GUITableGui.SortedTableWithHeaderAndScrollBars.ppm");
    const SInk sorted = inkIn(after, firstRow);
    EXPECT_GT(sorted.Red, 10) << "anchor bay, in red, sorts first";
    EXPECT_EQ(sorted.Blue, 0);
    const Rect vertical = table->getVerticalScrollBar()->getAbsoluteRect();
    const Rect horizontal = table->getHorizontalScrollBar()->getAbsoluteRect();
    EXPECT_EQ(vertical.LowerRightCorner.X, 340 - 1);
    EXPECT_EQ(horizontal.LowerRightCorner.Y, 220 - 1);
    EXPECT_EQ(test::drawnIn(after, vertical), vertical.getArea()) << "the vertical bar is drawn";
    EXPECT_EQ(test::drawnIn(after, horizontal), horizontal.getArea()) << "the horizontal bar is drawn";
    // The header: a pane over the captions, which differ from the clear colour.
    EXPECT_GT(test::drawnIn(after, Rect(41, 41, 339, 41 + rowHeight)), 0);
  });
}

}  // namespace
}  // namespace orvane::gui
