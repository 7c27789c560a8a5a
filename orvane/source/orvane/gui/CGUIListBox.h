// The GUI's list box: items with optional icons, selected by the mouse or
// the navigation keys, scrolled by its own scroll bar and the wheel; it
// tells its parent of new selections and of items selected again.
#pragma once

#include <vector>

#include "CGUIScrollBar.h"
#include "orvane/gui/IGUIListBox.h"

namespace orvane::gui {

class CGUIListBox : public IGUIListBox {
 public:
  // A click on the selected item this soon after the last selection is a
  // second selection, not a new one (engine milliseconds).
  static constexpr u32 SELECTED_AGAIN_MS = 500;

  CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
              bool clip = true, bool drawBack = false, bool moveOverSelect = false);
  ~CGUIListBox() override;

  u32 getItemCount() const override { return static_cast<u32>(mItems.size()); }
  const wchar_t* getListItem(u32 index) const override;
  u32 addItem(const wchar_t* text, s32 icon) override;
  using IGUIListBox::addItem;
  void removeItem(u32 index) override;
  s32 getIcon(u32 index) const override;
  void setSpriteBank(const IGUISpriteBankPtr& bank) override { mIconBank = bank; }
  void clear() override;
  s32 getSelected() const override { return mSelected; }
  void setSelected(s32 index) override;
  void setAutoScrollEnabled(bool scroll) override { mAutoScroll = scroll; }
  bool isAutoScrollEnabled() const override { return mAutoScroll; }

  bool OnEvent(const tbx::CoreEvent& event) override;
  void updateAbsoluteRect() override;
  void draw() override;

  s32 getItemHeight() const { return mItemHeight; }
  const boost::intrusive_ptr<CGUIScrollBar>& getScrollBar() const { return mScrollBar; }

 private:
  struct SItem {
    core::stringw Text;
    s32 Icon = -1;
  };

  void recalculateItemHeight();
  void widenIconColumn(s32 icon);
  void recalculateScrollPosition();
  void selectItemAt(s32 y);
  bool postToParent(s32 kind);

  std::vector<SItem> mItems;
  s32 mSelected = -1;
  s32 mItemHeight = 0;
  s32 mTotalItemHeight = 0;
  s32 mItemsIconWidth = 0;
  IGUIFontPtr mFont;
  IGUISpriteBankPtr mIconBank;
  boost::intrusive_ptr<CGUIScrollBar> mScrollBar;
  bool mSelecting = false;
  bool mDrawBack;
  bool mMoveOverSelect;
  u32 mSelectTime = 0;
  bool mAutoScroll = true;
};

}  // namespace orvane::gui
