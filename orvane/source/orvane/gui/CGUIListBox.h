// The GUI's list box: items with optional icons and colours, selected by
// the mouse, the navigation keys or typing an item's first letters, scrolled by its own scroll bar and the wheel; it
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
  // Letters typed within this long of the previous one extend the search.
  static constexpr u32 TYPE_AHEAD_MS = 499;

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
  void setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind, video::SColor color) override;
  void setItemOverrideColor(u32 index, video::SColor color) override;
  void clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind) override;
  void clearItemOverrideColor(u32 index) override;
  bool hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind) const override;
  video::SColor getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind) const override;
  video::SColor getItemDefaultColor(EGUI_LISTBOX_COLOR colorKind) const override;
  void setItem(u32 index, const wchar_t* text, s32 icon) override;
  s32 insertItem(u32 index, const wchar_t* text, s32 icon) override;
  void swapItems(u32 indexA, u32 indexB) override;

  bool OnEvent(const tbx::CoreEvent& event) override;
  void updateAbsoluteRect() override;
  void draw() override;
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  s32 getItemHeight() const { return mItemHeight; }
  const boost::intrusive_ptr<CGUIScrollBar>& getScrollBar() const { return mScrollBar; }

 private:
  struct SOverrideColor {
    bool Use = false;
    video::SColor Color{0};
  };
  struct SItem {
    core::stringw Text;
    s32 Icon = -1;
    SOverrideColor OverrideColors[EGUI_LBC_COUNT];
  };

  static bool isColorKind(s32 kind) { return kind >= 0 && kind < EGUI_LBC_COUNT; }
  video::SColor itemColor(const SItem& item, EGUI_LISTBOX_COLOR kind) const;
  bool startsWithKeyBuffer(const SItem& item) const;
  void typeAhead(wchar_t c);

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
  core::stringw mKeyBuffer;
  u32 mLastKeyTime = 0;
};

}  // namespace orvane::gui
