// The button and table interfaces and the name tables the GUI writes its
// enumerations with.
#include <gtest/gtest.h>

#include "orvane/gui/IButtonElement.h"
#include "orvane/gui/ITableElement.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;

// The count stops at the closing null and leaves it out. A table without one would make the loop
// run past its end.
int countNames(const char* const* names) {
  int count = 0;
  while (names[count]) ++count;
  return count;
}

// The tables carry no length of their own, so a reader finds the end by the null alone. Adding an
// enumerator means adding its name at the same place and raising the count here.
TEST(GUINameTables, EachTableHoldsItsNamesAndAClosingNull) {
  struct Case {
    const char* table;
    const char* const* names;
    int count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"element types", getElementTypeNameTable(), 22, "button", "window"},
      {"alignments", getAlignmentNameTable(), 4, "upperLeft", "scale"},
      {"column ordering", getColumnOrderingNameTable(), 5, "none", "ascend_descend"},
      {"ordering modes", getOrderingModeNameTable(), 3, "none", "descending"},
  };
  for (const Case& c : cases) {
    // This must stop the test, because countNames reads through the pointer at once.
    ASSERT_NE(c.names, nullptr) << c.table;
    EXPECT_EQ(countNames(c.names), c.count) << c.table;
    EXPECT_STREQ(c.names[0], c.first) << c.table;
    // Checking the last name as well as the count catches a name that was swapped for another at
    // the end of the table.
    EXPECT_STREQ(c.names[c.count - 1], c.last) << c.table;
  }
  // The enumerators serve as indices into the tables. The two tables spell alike values
  // differently, "ascend" for a column's ordering and "ascending" for an ordering mode, so text
  // written with one cannot be read back with the other.
  EXPECT_STREQ(getColumnOrderingNameTable()[EGCO_ASCENDING], "ascend");
  EXPECT_STREQ(getColumnOrderingNameTable()[EGCO_DESCENDING], "descend");
  EXPECT_STREQ(getOrderingModeNameTable()[EGOM_ASCENDING], "ascending");
  EXPECT_STREQ(getElementTypeNameTable()[EGUIET_TABLE], "table");
}

// The empty bodies make the interface concrete so that it can be constructed; what the test reads
// comes from the base class.
class CTestButton : public IButtonElement {
 public:
  // No element type is passed on, so the type found later must have been set by IButtonElement
  // itself. The same goes for the table below.
  CTestButton(IGUIElement* parent, s32 id, const Rect& r) : IButtonElement(nullptr, parent, id, r) {}
  void setOverrideFont(const IGUIFontPtr&) override {}
  void setImage(const video::ITexturePtr&, const Rect&) override {}
  void setPressedImage(const video::ITexturePtr&, const Rect&) override {}
  void setSpriteBank(const IGUISpriteBankPtr&) override {}
  void setSprite(EGUIButtonState, s32, video::SColor, bool) override {}
  void setIsPushButton(bool) override {}
  bool isPushButton() const override { return false; }
  void setPressed(bool) override {}
  bool isPressed() const override { return false; }
  void setUseAlphaChannel(bool) override {}
  bool isAlphaChannelUsed() const override { return false; }
  void setDrawBorder(bool) override {}
  bool isDrawingBorder() const override { return false; }
  void setScaleImage(bool) override {}
  bool isScalingImage() const override { return false; }
};

// As with the button, these bodies answer with neutral values: -1 where no column or row is
// selected or active, 0 for counts and widths, and an empty text instead of null.
class CTestTable : public ITableElement {
 public:
  CTestTable(IGUIElement* parent, s32 id, const Rect& r) : ITableElement(nullptr, parent, id, r) {}
  void addColumn(const wchar_t*, s32) override {}
  void removeColumn(u32) override {}
  u32 getColumnCount() const override { return 0; }
  bool setActiveColumn(s32, bool) override { return false; }
  s32 getActiveColumn() const override { return -1; }
  EGUIOrderingMode getActiveColumnOrdering() const override { return EGOM_NONE; }
  void setColumnWidth(u32, u32) override {}
  void setResizableColumns(bool) override {}
  bool hasResizableColumns() const override { return false; }
  void setColumnOrdering(u32, EGUIColumnOrdering) override {}
  s32 getSelected() const override { return -1; }
  s32 getSelectedColumn() const override { return -1; }
  u32 getRowCount() const override { return 0; }
  u32 addRow(u32) override { return 0; }
  void removeRow(u32) override {}
  void clearRows() override {}
  void swapRows(u32, u32) override {}
  void orderRows(s32, EGUIOrderingMode) override {}
  void getCellAt(s32, s32, s32&, s32&) const override {}
  void setCellText(u32, u32, const wchar_t*, video::SColor) override {}
  void setCellText(u32, u32, const wchar_t*) override {}
  void setCellData(u32, u32, void*) override {}
  void setCellColor(u32, u32, video::SColor) override {}
  const wchar_t* getCellText(u32, u32) const override { return L""; }
  void* getCellData(u32, u32) const override { return nullptr; }
  void clear() override {}
  void setDrawFlags(s32) override {}
  s32 getDrawFlags() const override { return 0; }
  void setColumnSelection(bool) override {}
  bool hasColumnSelection() const override { return false; }
  void refreshLayout() override {}
  void updateScrollBars() override {}
  u32 getColumnWidth(u32) const override { return 0; }
  EGUIColumnOrdering getColumnOrdering(u32) const override { return EGCO_NONE; }
  void setSelected(s32) override {}
  bool isCellTextClipped(u32, u32) const override { return false; }
};

TEST(GUIButtonAndTable, StoreTheirElementTypeAndTheArgumentsUnchanged) {
  // The root has neither environment nor parent, which is enough for elements that are merely
  // stored and never drawn.
  IGUIElementPtr root(new IGUIElement(EGUIET_ELEMENT, nullptr, nullptr, 0, Rect(0, 0, 300, 200)));
  root->updateAbsoluteRect();
  const IGUIElementPtr button(new CTestButton(root.get(), 7, Rect(10, 20, 90, 40)));
  const IGUIElementPtr table(new CTestTable(root.get(), -3, Rect(5, 50, 250, 190)));

  // The type is compared with a bare number so that a shift in the enumeration shows up. It
  // doubles as the index into the name table, where "button" comes first.
  EXPECT_EQ(button->getType(), 0);
  EXPECT_STREQ(button->getTypeName(), "button");
  EXPECT_EQ(button->getID(), 7);
  EXPECT_EQ(button->getParent(), root.get());
  EXPECT_EQ(button->getRelativeRect(), Rect(10, 20, 90, 40));

  EXPECT_EQ(table->getType(), 19);
  EXPECT_STREQ(table->getTypeName(), "table");
  // A negative id is kept as it is and gets no special meaning.
  EXPECT_EQ(table->getID(), -3);
  EXPECT_EQ(table->getParent(), root.get());
  // The rectangle is relative to the parent and comes back exactly as given to the constructor.
  EXPECT_EQ(table->getRelativeRect(), Rect(5, 50, 250, 190));
  // Nothing here adds the children by hand: passing a parent to the constructor is what links an
  // element into the tree.
  EXPECT_EQ(root->getChildren().size(), 2u);
}

}  // namespace
}  // namespace orvane::gui
